// The AcDb:Classes section of a DWG file: sentinel, size, the class records as
// bit-coded data (texts in their own stream from AC1021 on) and a CRC.
#pragma once

#include <cstdint>
#include <span>

#include "core/cad_error.h"
#include "core/code_page.h"
#include "document/classes.h"
#include "document/dwg_version.h"

namespace kestrand {

// The classes in file order. Only the framing can fail; class data that ends
// early or holds an out-of-range class number just ends the list.
CadResult<ClassCollection> read_dwg_classes_section(std::span<const std::uint8_t> bytes, DwgVersion version,
                                                    std::uint8_t maintenance_version, CodePage code_page);

}  // namespace kestrand
