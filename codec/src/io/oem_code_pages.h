// Static byte-to-Unicode tables of the OEM code pages the codec reads itself.
#pragma once

#include <array>
#include <cstdint>

namespace kestrand {

// The 128 entries for the bytes 0x80-0xFF of one OEM page (437, 850, 852, 855,
// 857, 860, 861, 863, 864, 865, 869); 0 marks an undefined byte. Null for any
// other number.
const std::array<char16_t, 128>* oem_code_page_table(std::uint16_t number);

}  // namespace kestrand
