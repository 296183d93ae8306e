// Stand-in for the R12 codec's writer of whole AC1009 files until it lands.
#pragma once

#include <cstdint>
#include <vector>

#include "core/cad_error.h"
#include "document/cad_document.h"

namespace kestrand {

CadResult<std::vector<std::uint8_t>> placeholder_write_r12_dwg(const CadDocument& document);

}  // namespace kestrand
