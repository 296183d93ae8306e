// Shared step of the complex line-style readers.
#pragma once

#include "io/dwg/dwg_stream_readers/merged_reader.h"
#include "io/dwg/dwg_stream_readers/object_reader/objects/linetype_style_bodies.h"

namespace kestrand {

// The pattern block of component types 3 and 6.
LinetypePatternBlock read_linetype_pattern_block(MergedReader& r);

}  // namespace kestrand
