// Legacy viewport extended data: the MVIEW group read back into a VIEWPORT,
// and the group prepared for the AC1009 writer.
#include "support/legacy_viewport_xdata.h"

#include <cmath>

#include "document/cad_document.h"
#include "support/viewport_xdata.h"
#include "tables/name_key.h"
#include "vorn/base/text.h"
#include "kestrand/core/angle_units.h"

namespace kestrand {

namespace {

using Item = ExtendedDataItem;
using Kind = ExtendedDataItem::Kind;

// Items of the group from its "{" through the "{" of the frozen layers.
constexpr std::size_t kFixedItems = 28;
constexpr std::size_t kShortestGroup = 30;

bool is_brace(const Item& item, char brace) {
  return item.kind == Kind::ControlString && item.text.size() == 1 && item.text[0] == brace;
}

const ExtendedDataRecord* acad_record(const Viewport& viewport) {
  for (const ExtendedDataRecord& record : viewport.common.extended_data.records) {
    if (record.application.size() == 4 && vorn::equals_ignoring_ascii_case(record.application, "ACAD")) {
      return &record;
    }
  }
  return nullptr;
}

// The kinds the group must have, item by item from its "{": version 16 and
// the two braces are checked apart.
bool group_is_well_formed(const std::vector<Item>& s) {
  if (!is_brace(s[0], '{') || s[1].kind != Kind::Int16 || s[1].integer != 16) return false;
  const auto all_of = [&s](std::size_t first, std::size_t last, Kind kind) {
    for (std::size_t k = first; k <= last; ++k) {
      if (s[k].kind != kind) return false;
    }
    return true;
  };
  return all_of(2, 3, Kind::Point) && all_of(4, 10, Kind::Real) && all_of(11, 18, Kind::Int16) &&
         all_of(19, 25, Kind::Real) && s[26].kind == Kind::Int16 && is_brace(s[27], '{');
}

// The group of the viewport's "ACAD" record, from its "{" to its end, when it
// is long enough and well formed.
std::optional<std::vector<Item>> mview_slice(const Viewport& viewport) {
  const ExtendedDataRecord* record = acad_record(viewport);
  if (record == nullptr) return std::nullopt;
  const auto group = find_mview_group(record->items);
  if (!group) return std::nullopt;
  const auto first = record->items.begin() + static_cast<std::ptrdiff_t>(group->first + 1);
  const auto last = record->items.begin() + static_cast<std::ptrdiff_t>(group->second);
  if (static_cast<std::size_t>(last - first) < kShortestGroup) return std::nullopt;
  std::vector<Item> slice(first, last);
  if (!group_is_well_formed(slice)) return std::nullopt;
  return slice;
}

template <class FindLayer>
void apply_slice(Viewport& v, const std::vector<Item>& s, double angle_scale, FindLayer&& find_layer) {
  v.view_target = s[2].point;
  v.view_direction = s[3].point;
  v.twist_angle = s[4].real * angle_scale;
  v.view_height = s[5].real;
  // The viewport keeps no scale factor of its own: its scale is its paper
  // height over this view height, so there is no stored scale to update.
  v.view_center = Vector3{s[6].real, s[7].real, 0.0};
  v.lens_length = s[8].real;
  v.front_clip = s[9].real;
  v.back_clip = s[10].real;

  const auto view_mode = static_cast<std::int16_t>(s[11].integer);
  const std::array<bool, 18> status = viewport_status_from_bits(static_cast<std::int32_t>(view_mode) | 0x8000);
  for (std::size_t i = 0; i < status.size(); ++i) v.status_flags[i] = status[i];
  v.circle_zoom = static_cast<std::int16_t>(s[12].integer);
  v.status_flags[viewport_status::kFastZoom] = s[13].integer != 0;
  // The viewport has no UCS-icon fields apart from its status flags 5 and 6,
  // so the icon item goes to those two flags.
  const auto icon = static_cast<std::uint8_t>(s[14].integer & 0xFF);
  v.status_flags[viewport_status::kUcsIcon] = (icon & 1) != 0;
  v.status_flags[viewport_status::kUcsAtOrigin] = (icon & 2) != 0;
  v.status_flags[viewport_status::kSnap] = s[15].integer != 0;
  v.status_flags[viewport_status::kGrid] = s[16].integer != 0;
  v.status_flags[viewport_status::kIsometricSnap] = s[17].integer != 0;
  v.status_flags[viewport_status::kIsopairTop] = s[18].integer == 1;
  v.status_flags[viewport_status::kIsopairRight] = s[18].integer == 2;
  v.snap_angle = s[19].real * angle_scale;
  v.snap_base = Vector3{s[20].real, s[21].real, 0.0};
  v.snap_spacing = Vector3{s[22].real, s[23].real, 0.0};
  v.grid_spacing = Vector3{s[24].real, s[25].real, 0.0};
  v.status_flags[viewport_status::kHideInPlot] = s[26].integer != 0;

  std::vector<std::uint64_t> frozen;
  for (std::size_t k = kFixedItems; k < s.size(); ++k) {
    if (is_brace(s[k], '}')) break;
    if (s[k].kind != Kind::LayerName) continue;
    if (const std::optional<std::uint64_t> handle = find_layer(s[k].text)) frozen.push_back(*handle);
  }
  v.frozen_layers = std::move(frozen);
}

void apply_by_layer_table(Viewport& viewport, const Table<LayerRecord>& layers) {
  const std::optional<std::vector<Item>> slice = mview_slice(viewport);
  if (!slice) return;
  apply_slice(viewport, *slice, 1.0, [&layers](const std::string& name) -> std::optional<std::uint64_t> {
    const LayerRecord* layer = layers.get(name);
    return layer != nullptr ? std::optional<std::uint64_t>(layer->handle) : std::nullopt;
  });
}

}  // namespace

std::optional<std::pair<std::size_t, std::size_t>> find_mview_group(const std::vector<ExtendedDataItem>& items) {
  // One pass pairs every "{" with the "}" that brings its depth back to zero,
  // so a long run of groups that never close is not rescanned once per "MVIEW".
  constexpr std::size_t kUnclosed = static_cast<std::size_t>(-1);
  std::vector<std::size_t> close_of(items.size(), kUnclosed);
  std::vector<std::size_t> open;
  for (std::size_t j = 0; j < items.size(); ++j) {
    if (is_brace(items[j], '{')) {
      open.push_back(j);
    } else if (is_brace(items[j], '}') && !open.empty()) {
      close_of[open.back()] = j;
      open.pop_back();
    }
  }
  for (std::size_t i = 0; i + 2 < items.size(); ++i) {
    if (items[i].kind != Kind::String || items[i].text != "MVIEW" || !is_brace(items[i + 1], '{')) continue;
    if (close_of[i + 1] != kUnclosed) return std::pair<std::size_t, std::size_t>{i, close_of[i + 1] + 1};
  }
  return std::nullopt;
}

std::array<bool, 18> viewport_status_from_bits(std::int32_t bits) {
  const auto word = static_cast<std::uint32_t>(bits);
  std::array<bool, 18> flags{};
  for (std::size_t i = 0; i < flags.size(); ++i) flags[i] = ((word >> i) & 1u) != 0;
  return flags;
}

void apply_legacy_viewport_xdata_dxf(Viewport& viewport, const Table<LayerRecord>& layers) {
  apply_by_layer_table(viewport, layers);
}

void apply_legacy_viewport_xdata_r12(Viewport& viewport, const Table<LayerRecord>& layers) {
  apply_by_layer_table(viewport, layers);
}

std::unordered_map<std::string, std::uint64_t> layer_handles_by_folded_name(
    const std::unordered_map<std::uint64_t, std::string>& layer_names) {
  // ASCII letters folded; of two layers whose names fold alike the first in
  // the map's order is kept, as a search of the map in that order finds it.
  std::unordered_map<std::string, std::uint64_t> by_folded_name;
  by_folded_name.reserve(layer_names.size());
  for (const auto& [handle, layer] : layer_names) by_folded_name.emplace(vorn::ascii_uppercase(layer), handle);
  return by_folded_name;
}

void apply_legacy_viewport_xdata_dwg(Viewport& viewport,
                                     const std::unordered_map<std::string, std::uint64_t>& layers_by_folded_name) {
  const std::optional<std::vector<Item>> slice = mview_slice(viewport);
  if (!slice) return;
  apply_slice(viewport, *slice, kRadiansPerDegree,
              [&layers_by_folded_name](const std::string& name) -> std::optional<std::uint64_t> {
                const auto found = layers_by_folded_name.find(vorn::ascii_uppercase(name));
                if (found == layers_by_folded_name.end()) return std::nullopt;
                return found->second;
              });
}

bool has_legacy_viewport_xdata(const Viewport& viewport) { return mview_slice(viewport).has_value(); }

ExtendedDataRecord legacy_viewport_xdata_for_r12(const Viewport& viewport, const CadDocument& document) {
  ExtendedDataRecord record = build_legacy_viewport_xdata(viewport, document);
  if (const auto group = find_mview_group(record.items)) {
    const std::size_t i = group->first;
    if (i + 20 < record.items.size()) {
      record.items[i + 5] = Item::real_value(viewport.twist_angle);
      record.items[i + 20] = Item::real_value(viewport.snap_angle);
    }
  }
  return record;
}

}  // namespace kestrand
