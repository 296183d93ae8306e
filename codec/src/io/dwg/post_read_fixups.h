// Fix-ups after reading a drawing of AC1015 or earlier, whose gradient hatch
// settings and MTEXT background fills may survive only as extended data and a
// round-trip XRECORD: they move those properties back into the entities.
#pragma once

#include <cstddef>

#include "document/cad_document.h"

namespace kestrand {

// Solid hatches with gradient colour extended data become gradient hatches;
// returns how many changed.
std::size_t apply_gradient_hatch_xdata(CadDocument& document);
// MTEXT entities get the background fill their "ACAD" round-trip data holds.
void apply_mtext_roundtrip_xdata(CadDocument& document);

}  // namespace kestrand
