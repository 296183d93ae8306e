// Typed reads of group-coded items for the object writers.
#include "io/dwg/dwg_stream_writers/object_writer/data_item_values.h"

#include <type_traits>

namespace kestrand {

// Looks up a group code in a flat item list and converts the value found to the type a record
// field needs. The item_ functions taking a code search through first_item, where the earliest
// match wins and later duplicates are ignored, then hand the item to the matching item_as_
// conversion. A missing code and a value of an unsuitable type normally both end in the fallback.
const DataItem* first_item(std::span<const DataItem> items, std::int32_t code) {
  for (const DataItem& item : items) {
    if (item.code == code) return &item;
  }
  return nullptr;
}

const DataItem* procedural_item(const ProceduralMap& texture, std::int32_t code) {
  const auto* items = std::get_if<std::vector<DataItem>>(&texture.source);
  return items ? first_item(*items, code) : nullptr;
}

// Integers and reals both convert; text, points and handles yield the fallback.
double item_as_double(const DataItem& item, double fallback) {
  return std::visit(
      [&](const auto& value) -> double {
        using T = std::decay_t<decltype(value)>;
        if constexpr (std::is_arithmetic_v<T>) {
          return static_cast<double>(value);
        } else {
          return fallback;
        }
      },
      item.value);
}

// Reals are not rounded: an item holding 2.7 returns the fallback. A handle gives its numeric
// value.
std::int64_t item_as_integer(const DataItem& item, std::int64_t fallback) {
  return std::visit(
      [&](const auto& value) -> std::int64_t {
        using T = std::decay_t<decltype(value)>;
        if constexpr (std::is_integral_v<T>) {
          return static_cast<std::int64_t>(value);
        } else if constexpr (std::is_same_v<T, HandleValue>) {
          return static_cast<std::int64_t>(value.value);
        } else {
          return fallback;
        }
      },
      item.value);
}

// A lone number becomes the x coordinate, so 4.5 gives (4.5, 0, 0); text gives the zero point.
Vector3 item_as_point(const DataItem& item) {
  if (const Vector3* point = std::get_if<Vector3>(&item.value)) return *point;
  return {item_as_double(item, 0.0), 0.0, 0.0};
}

double item_double(std::span<const DataItem> items, std::int32_t code, double fallback) {
  const DataItem* item = first_item(items, code);
  return item ? item_as_double(*item, fallback) : fallback;
}

std::int32_t item_integer(std::span<const DataItem> items, std::int32_t code, std::int32_t fallback) {
  const DataItem* item = first_item(items, code);
  return item ? static_cast<std::int32_t>(item_as_integer(*item, fallback)) : fallback;
}

bool item_flag(std::span<const DataItem> items, std::int32_t code) { return item_integer(items, code, 0) != 0; }

std::string item_text(std::span<const DataItem> items, std::int32_t code) {
  const DataItem* item = first_item(items, code);
  if (item == nullptr) return {};
  if (const std::string* text = std::get_if<std::string>(&item->value)) return *text;
  return {};
}

// The fallback serves only a missing code. An item that is present but holds no point goes through
// item_as_point and can come back as zero.
Vector3 item_point(std::span<const DataItem> items, std::int32_t code, Vector3 fallback) {
  const DataItem* item = first_item(items, code);
  return item ? item_as_point(*item) : fallback;
}

}  // namespace kestrand
