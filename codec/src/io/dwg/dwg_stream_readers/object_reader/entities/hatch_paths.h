// The boundary-path readers of HATCH and MPOLYGON, shared with the reader of a
// hatch's annotation-scale context data.
#pragma once

#include "io/dwg/dwg_stream_readers/merged_reader.h"
#include "io/dwg/dwg_stream_readers/object_reader/entities/entity_records.h"
#include "io/dwg/version_class.h"

namespace kestrand {

// One HATCH boundary path whose type word `flags` the caller has read; with
// `with_object_count` the path ends with its boundary-object count.
HatchPathRecord read_hatch_boundary_path(MergedReader& reader, DwgVersionClass version_class, std::uint32_t flags,
                                         bool with_object_count);
// One MPOLYGON loop, always a closed polyline path; the loops of the second
// list start with two unused bits instead of one.
HatchPathRecord read_mpolygon_loop(MergedReader& reader, bool two_leading_bits);
// A BS count (checked against the bits left) and that many pattern lines:
// angle, base point, offset and a BS-counted list of dash lengths.
std::vector<HatchPatternLine> read_hatch_pattern_lines(MergedReader& reader);

}  // namespace kestrand
