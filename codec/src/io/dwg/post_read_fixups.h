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
// LEADER entities get the hook vertex their file leaves implied (the point
// where the hook meets the leader, before the end at the annotation); when the
// file stores no annotation box (AC1024 and later), a leader to an MTEXT takes
// that text's height and width as its annotation size.
void complete_dwg_leaders(CadDocument& document, bool box_size_stored);

}  // namespace kestrand
