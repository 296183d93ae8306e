// OLE property set streams (summary information inside embedded compound
// files): parsing the sections and typed values, with capped counts, and
// writing the stream anew from the parsed values.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "kestrand/entities/property_set_records.h"

namespace kestrand {

std::optional<PropertySetStream> parse_property_set(std::span<const std::uint8_t> bytes);
PropertyValue parse_property_value(std::span<const std::uint8_t> span);
std::pair<PropertyValue, std::uint64_t> parse_typed_value(std::uint32_t type, std::span<const std::uint8_t> bytes);
PropertyValue parse_property_dictionary(std::span<const std::uint8_t> span);
std::optional<std::uint16_t> property_code_page(const PropertyValue& value);
void decode_property_strings(PropertyValue& value, std::uint16_t code_page);
// Text of a code page as VBA text is decoded (byte order marks first), with
// code page 1200 as UTF-16LE.
std::string decode_code_page_text(std::span<const std::uint8_t> bytes, std::uint16_t code_page);

std::vector<std::uint8_t> write_property_set(const PropertySetStream& stream);
std::pair<std::uint32_t, std::vector<std::uint8_t>> write_property_value(const PropertyValue& value);
std::vector<std::uint8_t> write_property_dictionary(const PropertyDictionary& dictionary);

}  // namespace kestrand
