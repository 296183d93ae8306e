// The frame of the DWG classes section around the encoded class records.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "document/dwg_version.h"

namespace kestrand {

// The classes-section frame around encoded class data: sentinels, size (and a
// zero word for AC1032, and AC1024/AC1027 above maintenance 3), CRC-16 from
// 0xC0C1, and eight zero bytes from AC1018 on.
std::vector<std::uint8_t> frame_classes_section(DwgVersion version, std::uint8_t maintenance_version,
                                                std::span<const std::uint8_t> class_data);

}  // namespace kestrand
