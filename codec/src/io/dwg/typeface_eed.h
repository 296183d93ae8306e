// The typeface of a TrueType text style as DWG keeps it: two extended-data
// items of the application "ACAD" after the style record, the font family
// name (a string item) and the font flags (a 32-bit integer item).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kestrand {

// The two items: the name (UTF-16 when `unicode`, i.e. AC1021 and later;
// else at most 255 bytes with code page 0) and the flags.
std::vector<std::uint8_t> build_typeface_eed(bool unicode, std::string_view family_name, std::int32_t flags);

// The first string item and the last 32-bit integer item (34 without one) of
// the raw items; none when there is no string item or the items are damaged.
std::optional<std::pair<std::string, std::int32_t>> parse_typeface_eed(std::span<const std::uint8_t> data,
                                                                       bool unicode);

// The annotative flag of a style's "AcadAnnotative" data: the last 16-bit
// integer item (0: not annotative); none without one or when damaged.
std::optional<bool> annotative_flag_from_eed(std::span<const std::uint8_t> data, bool unicode);

}  // namespace kestrand
