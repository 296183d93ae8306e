#include "support/visual_style_roundtrip.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>

#include "core/cad_color.h"
#include "objects/stub_objects/visual_style_properties.h"

namespace kestrand {
namespace {

constexpr std::size_t kFirstExtended = 28;
constexpr std::size_t kLastExtended = 57;
constexpr std::size_t kOperationCount = 63;
constexpr std::string_view kPropertyOp = "RTVSPropertyOp";
constexpr std::string_view kPost2010PropOp = "RTVSPost2010PropOp";
constexpr std::string_view kPost2010Prop = "RTVSPost2010Prop";

DataItem name_item(std::string_view prefix, std::size_t index, std::string_view suffix = {}) {
  std::string name(prefix);
  name += std::to_string(index);
  name += suffix;
  return DataItem{102, std::move(name)};
}

void append_value_items(std::vector<DataItem>& out, std::size_t index, const VisualStyleProperty::Value& value) {
  std::visit(
      [&](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, CadColor>) {
          out.push_back(name_item(kPost2010Prop, index, "ColorIndex"));
          out.push_back(DataItem{90, std::int32_t{cad_color_to_number(v)}});
          out.push_back(name_item(kPost2010Prop, index, "ColorRGB"));
          // Any colour that is not a true colour carries the "no RGB" mark.
          const std::int32_t rgb = v.is_rgb() ? static_cast<std::int32_t>(v.rgb24()) : std::int32_t{-16777216};
          out.push_back(DataItem{90, rgb});
        } else {
          out.push_back(name_item(kPost2010Prop, index));
          if constexpr (std::is_same_v<T, std::int16_t> || std::is_same_v<T, std::int32_t>) {
            out.push_back(DataItem{90, static_cast<std::int32_t>(v)});
          } else if constexpr (std::is_same_v<T, double>) {
            out.push_back(DataItem{140, v});
          } else if constexpr (std::is_same_v<T, bool>) {
            out.push_back(DataItem{280, static_cast<std::uint8_t>(v ? 1 : 0)});
          } else {
            out.push_back(DataItem{1, v});
          }
        }
      },
      value);
}

bool is_rtvs_name(const DataItem& item) {
  const auto* text = std::get_if<std::string>(&item.value);
  return item.code == 102 && text != nullptr && text->size() >= 4 && text->compare(0, 4, "RTVS") == 0;
}

// The number a value stands for: reals, 16- and 32-bit integers, 8-bit
// unsigned integers and booleans.
std::optional<double> number_of(const DataItem::Value& value) {
  if (const auto* v = std::get_if<double>(&value)) return *v;
  if (const auto* v = std::get_if<std::int16_t>(&value)) return *v;
  if (const auto* v = std::get_if<std::int32_t>(&value)) return *v;
  if (const auto* v = std::get_if<std::uint8_t>(&value)) return *v;
  if (const auto* v = std::get_if<bool>(&value)) return *v ? 1.0 : 0.0;
  return std::nullopt;
}

template <class Int>
Int saturate(double number) {
  if (std::isnan(number)) return 0;
  if (number <= static_cast<double>(std::numeric_limits<Int>::min())) return std::numeric_limits<Int>::min();
  if (number >= static_cast<double>(std::numeric_limits<Int>::max())) return std::numeric_limits<Int>::max();
  return static_cast<Int>(number);
}

// Digits (at least one) with an optional leading "+" when allowed; none for
// anything else or a value past 64 bits.
std::optional<std::uint64_t> parse_index(std::string_view text, bool plus_allowed) {
  if (plus_allowed && !text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

// The value of a "RTVSPost2010Prop{}" item converted to the property's type.
bool set_property_value(VisualStyleProperty& property, const DataItem::Value& value) {
  const std::optional<double> number = number_of(value);
  if (std::holds_alternative<std::int32_t>(property.value)) {
    if (!number) return false;
    property.value = saturate<std::int32_t>(*number);
    return true;
  }
  if (std::holds_alternative<double>(property.value)) {
    if (!number) return false;
    property.value = *number;
    return true;
  }
  if (std::holds_alternative<bool>(property.value)) {
    if (!number) return false;
    property.value = *number != 0.0;
    return true;
  }
  if (std::holds_alternative<std::string>(property.value)) {
    const auto* text = std::get_if<std::string>(&value);
    if (text == nullptr) return false;
    property.value = *text;
    return true;
  }
  return false;  // 16-bit integers and colours are not set by value
}

// What a walk set: per candidate index, bit 1 its value, bit 2 its operation.
constexpr std::uint8_t kValueSet = 1;
constexpr std::uint8_t kOperationSet = 2;

// Applies the named values to the candidate list; true when something was set.
// `touched` gets one mark per candidate for what the walk set there.
bool apply_roundtrip_values(std::vector<VisualStyleProperty>& candidates, const std::vector<DataItem>& values,
                            std::vector<std::uint8_t>& touched) {
  const std::size_t n = candidates.size();
  touched.assign(n, 0);
  bool changed = false;
  std::optional<std::int32_t> pending_color;
  for (std::size_t i = 0; i + 1 < values.size(); ++i) {
    const auto* text = std::get_if<std::string>(&values[i].value);
    if (text == nullptr) continue;
    const std::string_view name = *text;
    const DataItem::Value& next = values[i + 1].value;

    std::optional<std::uint64_t> op_index;
    if (name.starts_with(kPost2010PropOp)) {
      op_index = parse_index(name.substr(kPost2010PropOp.size()), true);
      if (!op_index) continue;
    } else if (name.starts_with(kPropertyOp)) {
      op_index = parse_index(name.substr(kPropertyOp.size()), true);
      if (!op_index) continue;
    }
    if (op_index) {
      const auto* op = std::get_if<std::int16_t>(&next);
      if (op != nullptr && *op_index < n) {
        candidates[*op_index].flag = *op;
        touched[*op_index] |= kOperationSet;
        changed = true;
      }
      continue;
    }

    if (!name.starts_with(kPost2010Prop)) continue;
    std::string_view rest = name.substr(kPost2010Prop.size());
    std::size_t digits = 0;
    while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') ++digits;
    const std::optional<std::uint64_t> index = parse_index(rest.substr(0, digits), false);
    if (!index || *index >= n) continue;
    const std::string_view suffix = rest.substr(digits);
    VisualStyleProperty& property = candidates[*index];
    if (suffix.empty()) {
      if (set_property_value(property, next)) {
        touched[*index] |= kValueSet;
        changed = true;
      }
    } else if (suffix == "ColorIndex") {
      if (const auto number = number_of(next)) pending_color = saturate<std::int16_t>(*number);
    } else if (suffix == "ColorRGB") {
      const auto number = number_of(next);
      if (!number) continue;
      const std::int64_t rgb = saturate<std::int64_t>(*number);
      if (pending_color && *pending_color != 0 && *pending_color != 256 && *pending_color != 257 &&
          (rgb & 0xFF000000LL) == 0) {
        property.value = CadColor::from_rgb24(static_cast<std::uint32_t>(rgb & 0xFFFFFF));
      } else {
        property.value = cad_color_from_number(pending_color.value_or(256));
      }
      pending_color.reset();
      touched[*index] |= kValueSet;
      changed = true;
    }
  }
  return changed;
}

// The handle of the round-trip record of a visual style with exactly 24
// properties: the XRECORD named by the first entry "ACAD_XREC_ROUNDTRIP"
// (byte for byte) of its extension dictionary; none in any other case.
std::optional<std::uint64_t> roundtrip_record_of(const CadDocument& document, const CadObject& object) {
  const auto* style = object.as<VisualStyle>();
  if (style == nullptr || style->properties.size() != 24 || !style->common.extension_dictionary) return std::nullopt;
  const auto* dictionary = document.objects.find_as<Dictionary>(*style->common.extension_dictionary);
  if (dictionary == nullptr) return std::nullopt;
  for (const DictionaryEntry& entry : dictionary->entries) {
    if (entry.name != kXrecRoundtripKey) continue;
    if (document.objects.find_as<XRecord>(entry.handle) == nullptr) return std::nullopt;
    return entry.handle;
  }
  return std::nullopt;
}

// The kind of each candidate's value, which alone decides how a walk treats it.
std::vector<std::size_t> value_kinds(const std::vector<VisualStyleProperty>& candidates) {
  std::vector<std::size_t> kinds;
  kinds.reserve(candidates.size());
  for (const VisualStyleProperty& candidate : candidates) kinds.push_back(candidate.value.index());
  return kinds;
}

// One walk of a record's values for candidates of given kinds: the candidates
// after it, what it set, and whether it set anything. A walk overwrites what
// it sets whatever was there, so its outcome holds for every style whose
// candidates have the same kinds.
struct WalkOutcome {
  std::vector<std::size_t> kinds;
  std::vector<VisualStyleProperty> candidates;
  std::vector<std::uint8_t> touched;
  bool changed = false;
};

}  // namespace

std::vector<DataItem> visual_style_roundtrip_items(const std::vector<VisualStyleProperty>& properties) {
  std::vector<DataItem> items;
  const std::size_t last = std::min(properties.size(), kLastExtended + 1);
  items.reserve((last > kFirstExtended ? (last - kFirstExtended) * 6 : 0) + kOperationCount * 2);
  for (std::size_t i = kFirstExtended; i < last; ++i) {
    append_value_items(items, i, properties[i].value);
    items.push_back(name_item(kPost2010PropOp, i));
    items.push_back(DataItem{70, properties[i].flag});
  }
  for (std::size_t i = 0; i < kOperationCount; ++i) {
    items.push_back(name_item(kPropertyOp, i));
    items.push_back(DataItem{70, i < properties.size() ? properties[i].flag : std::int16_t{1}});
  }
  return items;
}

void build_visual_style_roundtrip_records(CadDocument& document) {
  if (document.version != DwgVersion::AC1018 && document.version != DwgVersion::AC1021) return;
  std::vector<std::pair<std::uint64_t, std::vector<DataItem>>> selected;
  for (const auto& [handle, object] : document.objects) {
    const auto* style = object.as<VisualStyle>();
    if (style == nullptr || style->properties.size() <= kLastExtended) continue;
    selected.emplace_back(handle, visual_style_roundtrip_items(style->properties));
  }
  std::sort(selected.begin(), selected.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  // Per record, the style written into it last. Every style's items are
  // RTVS pairs that the next style's write removes again, so a record shared
  // by several styles ends as its other values and the last style's items:
  // it is rewritten once, not once per style over all its values.
  std::vector<std::uint64_t> records;
  std::unordered_map<std::uint64_t, std::size_t> last_style_of_record;
  for (std::size_t at = 0; at < selected.size(); ++at) {
    const std::uint64_t handle = selected[at].first;
    // The document's own name for the "set extension record" service.
    const std::uint64_t record_handle = document.ensure_extension_record(handle, kXrecRoundtripKey);
    // A style that had no dictionary now refers to the one just made, as the
    // extension-dictionary service promises its callers for every record.
    if (auto* style = document.objects.find_mut_as<VisualStyle>(handle)) {
      if (!style->common.extension_dictionary || *style->common.extension_dictionary == 0) {
        style->common.extension_dictionary = document.extension_dictionary_handle(handle);
      }
    }
    if (document.objects.find_as<XRecord>(record_handle) == nullptr) continue;
    const auto [slot, first] = last_style_of_record.try_emplace(record_handle, at);
    if (first) {
      records.push_back(record_handle);
    } else {
      slot->second = at;
    }
  }
  for (const std::uint64_t record_handle : records) {
    std::vector<DataItem>& items = selected[last_style_of_record.at(record_handle)].second;
    auto* record = document.objects.find_mut_as<XRecord>(record_handle);
    std::vector<DataItem> kept;
    kept.reserve(record->items.size() + items.size());
    for (std::size_t i = 0; i < record->items.size(); ++i) {
      if (is_rtvs_name(record->items[i])) {
        ++i;  // the value that belongs to the name goes with it
        continue;
      }
      kept.push_back(std::move(record->items[i]));
    }
    for (DataItem& item : items) kept.push_back(std::move(item));
    record->items = std::move(kept);
    record->modified = true;
  }
}

std::optional<std::pair<std::uint64_t, std::vector<DataItem>>> visual_style_roundtrip_values(
    const CadDocument& document, std::uint64_t handle, const CadObject& object) {
  const std::optional<std::uint64_t> record = roundtrip_record_of(document, object);
  if (!record) return std::nullopt;
  return std::make_pair(handle, document.objects.find_as<XRecord>(*record)->items);
}

void restore_visual_style_roundtrip(CadDocument& document) {
  // Styles and their records by handle: a copy of the values per style would
  // cost the memory of every copy at once when many styles share one record.
  std::vector<std::pair<std::uint64_t, std::uint64_t>> selected;
  for (const auto& [handle, object] : document.objects) {
    if (const std::optional<std::uint64_t> record = roundtrip_record_of(document, object)) {
      selected.emplace_back(handle, *record);
    }
  }
  // Styles sharing a record are walked once per kind layout, not once each:
  // a hostile file naming one large record from many styles stays linear.
  std::vector<WalkOutcome> walks;
  std::unordered_map<std::uint64_t, std::vector<std::size_t>> walks_of_record;
  for (const auto& [handle, record_handle] : selected) {
    const auto* style = document.objects.find_as<VisualStyle>(handle);
    const auto* record = document.objects.find_as<XRecord>(record_handle);
    if (style == nullptr || record == nullptr || style->properties.size() != 24 || record->items.size() < 2) continue;
    std::vector<VisualStyleProperty> candidates = visual_style_properties(*style);
    std::vector<VisualStyleProperty> extended = visual_style_extended_properties(*style);
    candidates.insert(candidates.end(), extended.begin(), extended.end());
    std::vector<std::size_t> kinds = value_kinds(candidates);
    const WalkOutcome* outcome = nullptr;
    for (const std::size_t at : walks_of_record[record_handle]) {
      if (walks[at].kinds == kinds) outcome = &walks[at];
    }
    if (outcome == nullptr) {
      WalkOutcome walk{std::move(kinds), candidates, {}, false};
      walk.changed = apply_roundtrip_values(walk.candidates, record->items, walk.touched);
      walks_of_record[record_handle].push_back(walks.size());
      walks.push_back(std::move(walk));
      outcome = &walks.back();
    }
    if (!outcome->changed) continue;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
      if (outcome->touched[i] & kValueSet) candidates[i].value = outcome->candidates[i].value;
      if (outcome->touched[i] & kOperationSet) candidates[i].flag = outcome->candidates[i].flag;
    }
    document.objects.find_mut_as<VisualStyle>(handle)->properties = std::move(candidates);
  }
}

}  // namespace kestrand
