// Placeholder for the multiline vertex routine that the object helper builds.
// Replaced at merge.
#pragma once

#include <vector>

#include "entities/cad_entity.h"
#include "io/dxf/reader/section_reader/group_values.h"

namespace kestrand {

// Closes the pending vertex: an open segment joins its segment list (the fill
// list is emptied), the vertex (position, else the origin; direction, else
// (1, 0, 0); miter, else (0, 1, 0)) joins `vertices`; no segment stays open.
void finish_mline_vertex(std::vector<MLineVertex>& vertices, const PointAccumulator& position,
                         const PointAccumulator& direction, const PointAccumulator& miter,
                         std::vector<MLineElementParameters>& segments, std::vector<double>& parameters,
                         std::vector<double>& fill_parameters, bool& segment_open);

}  // namespace kestrand
