// Completes the HEADER section of written DXF text with the drawing settings
// the viewer's import reads and the writer may have left out.
#pragma once

#include <cstdint>
#include <vector>

#include "kestrand/document/cad_document.h"

namespace vorn::dwg {

// Adds $ANGBASE, $ANGDIR, $FILLETRAD, $CHAMFERA, $CHAMFERB, $ELEVATION and
// $THICKNESS, each only when the section lacks it, just before the section's
// ENDSEC; text that does not open with the HEADER section comes back unchanged.
std::vector<std::uint8_t> add_missing_header_variables(std::vector<std::uint8_t> text,
                                                       const kestrand::CadDocument& document);

}  // namespace vorn::dwg
