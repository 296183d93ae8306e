// Small routines that entity readers call: the close of an MLINE vertex, the
// cell a TABLE reader applies cell groups to, and the data type of a cell
// value.
#pragma once

#include <cstdint>
#include <vector>

#include "entities/annotation_entities.h"
#include "entities/table_entity.h"
#include "io/dxf/reader/section_reader/group_values.h"

namespace kestrand {

// Appends the vertex being collected: the open element's parameter lists (then
// emptied) join its element list, and the position, segment direction and
// miter direction come from their accumulators, or (0,0,0), (1,0,0) and
// (0,1,0) when one gives no point. The element list is emptied and the
// element-open flag cleared.
void finish_mline_vertex(std::vector<MLineVertex>& vertices, const PointAccumulator& position,
                         const PointAccumulator& direction, const PointAccumulator& miter,
                         std::vector<MLineElementParameters>& elements, std::vector<double>& parameters,
                         std::vector<double>& fill_parameters, bool& element_open);

// Appends one default cell when the list is empty.
void ensure_table_cell(std::vector<TableCell>& cells);

// The value when it is one of the single-bit data types 1 to 512, else 0.
std::uint32_t cell_value_data_type_kind(std::uint32_t value);

}  // namespace kestrand
