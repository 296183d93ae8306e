// The legacy "MVIEW" extended data of a paper-space viewport: its view
// settings as a brace group in the "ACAD" application's record.
#pragma once

#include "entities/extended_data.h"
#include "entities/frame_entities.h"

namespace kestrand {

class CadDocument;

// The "ACAD" record of the viewport with its MVIEW group built anew (replacing
// an earlier closed group, or appended); the frozen layers are named in the
// order of the document's layer table.
ExtendedDataRecord build_legacy_viewport_xdata(const Viewport& viewport, const CadDocument& document);

}  // namespace kestrand
