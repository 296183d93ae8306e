// Fixed properties of the sections of an AC1021 DWG file, by section name:
// encoding value, hash code and page size. Names compare byte for byte.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace kestrand {

std::optional<uint32_t> ac21_section_encoding(std::string_view name);
std::optional<uint32_t> ac21_section_hash(std::string_view name);
std::optional<uint32_t> ac21_section_page_size(std::string_view name);

}  // namespace kestrand
