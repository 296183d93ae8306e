// Legacy viewport extended data.
#include "support/viewport_xdata.h"

#include <algorithm>
#include <unordered_set>

#include "document/cad_document.h"
#include "support/legacy_viewport_xdata.h"
#include "vorn/base/text.h"
#include "kestrand/core/angle_units.h"

namespace kestrand {

namespace {

// Flattens a viewport's view settings and frozen layers into one nested brace group of typed
// items, then merges that group into the viewport's "ACAD" record. The group is built completely
// first, and only then is the existing record looked up, matching the application name without
// regard to ASCII case. The viewport and document are only read; the caller gets a new record and
// must store it itself.
bool is_acad(std::string_view name) { return vorn::equals_ignoring_ascii_case(name, "ACAD"); }

}  // namespace

// The settings carry no labels, so the order of the pushes is the layout: moving, adding or
// dropping one shifts the meaning of those after it.
ExtendedDataRecord build_legacy_viewport_xdata(const Viewport& v, const CadDocument& document) {
  using Item = ExtendedDataItem;
  const auto flag = [&v](std::size_t bit) { return v.status_flags[bit] ? 1 : 0; };
  const auto i16 = [](int value) { return Item::int16(static_cast<std::int16_t>(value)); };
  std::vector<Item> group;
  // 31 items are fixed, so nine frozen layer names fit before the vector has to grow.
  group.reserve(40);
  group.push_back(Item::string("MVIEW"));
  group.push_back(Item::open_brace());
  group.push_back(i16(16));
  group.push_back(Item::point_value(v.view_target));
  group.push_back(Item::point_value(v.view_direction));
  // Angles are held in radians but written in degrees: a quarter turn of pi/2 becomes 90.
  group.push_back(Item::real_value(v.twist_angle * kDegreesPerRadian));
  group.push_back(Item::real_value(v.view_height));
  group.push_back(Item::real_value(v.view_center.x));
  group.push_back(Item::real_value(v.view_center.y));
  group.push_back(Item::real_value(v.lens_length));
  group.push_back(Item::real_value(v.front_clip));
  group.push_back(Item::real_value(v.back_clip));
  // Packs five flags into one integer; perspective with back clipping, for example, gives 1 + 4 =
  // 5.
  group.push_back(i16(flag(viewport_status::kPerspective) + 2 * flag(viewport_status::kFrontClip) + 4 * flag(viewport_status::kBackClip) + 8 * flag(viewport_status::kUcsFollow) +
                      16 * flag(viewport_status::kFrontNotAtEye)));
  group.push_back(i16(v.circle_zoom));
  group.push_back(i16(flag(viewport_status::kFastZoom)));
  group.push_back(i16(flag(viewport_status::kUcsIcon) + 2 * flag(viewport_status::kUcsAtOrigin)));
  group.push_back(i16(flag(viewport_status::kSnap)));
  group.push_back(i16(flag(viewport_status::kGrid)));
  group.push_back(i16(flag(viewport_status::kIsometricSnap)));
  // The right isopair wins if both bits are set: 2 for right, otherwise 1 for top, otherwise 0.
  group.push_back(i16(v.status_flags[viewport_status::kIsopairRight] ? 2 : flag(viewport_status::kIsopairTop)));
  group.push_back(Item::real_value(v.snap_angle * kDegreesPerRadian));
  group.push_back(Item::real_value(v.snap_base.x));
  group.push_back(Item::real_value(v.snap_base.y));
  group.push_back(Item::real_value(v.snap_spacing.x));
  group.push_back(Item::real_value(v.snap_spacing.y));
  group.push_back(Item::real_value(v.grid_spacing.x));
  group.push_back(Item::real_value(v.grid_spacing.y));
  group.push_back(i16(flag(viewport_status::kHideInPlot)));
  // The inner braces are written even when no layer is frozen, leaving an empty list.
  group.push_back(Item::open_brace());
  // Repeated handles collapse here, and a handle that matches no layer in the table adds no name.
  const std::unordered_set<std::uint64_t> frozen(v.frozen_layers.begin(), v.frozen_layers.end());
  for (const auto& [key, layer] : document.layers.entries()) {
    if (frozen.count(layer.handle) != 0) group.push_back(Item::layer_name(layer.name));
  }
  group.push_back(Item::close_brace());
  group.push_back(Item::close_brace());

  const auto existing = std::find_if(v.common.extended_data.begin(), v.common.extended_data.end(),
                                     [](const ExtendedDataRecord& r) { return is_acad(r.application); });
  if (existing == v.common.extended_data.end()) return ExtendedDataRecord("ACAD", std::move(group));
  // Works on a copy, so the record's other items and its spelling of the name survive.
  ExtendedDataRecord record = *existing;
  std::vector<Item>& items = record.items;
  if (const auto found = find_mview_group(items)) {
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(found->first),
                items.begin() + static_cast<std::ptrdiff_t>(found->second));
    // The position is computed afresh because erasing invalidates iterators; the offset still
    // marks where the old group began.
    items.insert(items.begin() + static_cast<std::ptrdiff_t>(found->first), group.begin(), group.end());
    return record;
  }
  items.insert(items.end(), group.begin(), group.end());
  return record;
}

}  // namespace kestrand
