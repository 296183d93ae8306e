// The DWG encodings of a VISUALSTYLE's property list (AC1024 and later), in
// index order, shared by the record reader and writer: L BL, D BD, C colour,
// B bit, T text. The first 28 are always stored, the rest from AC1027.
#pragma once

#include <cstddef>
#include <string_view>

namespace kestrand {

inline constexpr std::string_view kVisualStylePropertyCodes =
    "LLLLDDCLLCCLLDLCDLLLCLLLBLDLBBBBBBBBBLDDLCLLCBLLLBLCDLTBDD";
inline constexpr std::size_t kVisualStyleBaseProperties = 28;
static_assert(kVisualStylePropertyCodes.size() == 58);

}  // namespace kestrand
