// Values of group-coded items kept by objects the codec does not model field
// by field: the first item of a code, read as the type its record needs.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "objects/cad_object.h"

namespace kestrand {

const DataItem* first_item(std::span<const DataItem> items, std::int32_t code);
// The first item of a code in the data of a procedural texture's value, none
// when the texture holds no item list.
const DataItem* procedural_item(const ProceduralMap& texture, std::int32_t code);
double item_double(std::span<const DataItem> items, std::int32_t code, double fallback);
std::int32_t item_integer(std::span<const DataItem> items, std::int32_t code, std::int32_t fallback);
bool item_flag(std::span<const DataItem> items, std::int32_t code);
std::string item_text(std::span<const DataItem> items, std::int32_t code);
Vector3 item_point(std::span<const DataItem> items, std::int32_t code, Vector3 fallback = {});

// A number of any numeric item type as a double, a flag or a point as-is.
double item_as_double(const DataItem& item, double fallback);
std::int64_t item_as_integer(const DataItem& item, std::int64_t fallback);
Vector3 item_as_point(const DataItem& item);

}  // namespace kestrand
