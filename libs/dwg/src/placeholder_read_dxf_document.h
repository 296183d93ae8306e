// Stand-in for the codec's DXF document reader until it lands: refuses every
// text with a clear error.
#pragma once

#include <string_view>

#include "kestrand/core/cad_error.h"
#include "kestrand/document/cad_document.h"

namespace vorn::dwg {

kestrand::CadResult<kestrand::CadDocument> placeholder_read_dxf_document(std::string_view text);

}  // namespace vorn::dwg
