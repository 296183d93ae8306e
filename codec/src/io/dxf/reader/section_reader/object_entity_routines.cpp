// MLINE vertex close, TABLE cell guarantee and cell data type check.
#include "io/dxf/reader/section_reader/object_entity_routines.h"

#include <utility>

namespace kestrand {

// These stateless helpers work on lists and flags that the calling reader owns. Closing a vertex
// moves the collected lists into it and empties them for the next one, while the three
// accumulators are const here and are not reset.
void finish_mline_vertex(std::vector<MLineVertex>& vertices, const PointAccumulator& position,
                         const PointAccumulator& direction, const PointAccumulator& miter,
                         std::vector<MLineElementParameters>& elements, std::vector<double>& parameters,
                         std::vector<double>& fill_parameters, bool& element_open) {
  if (element_open) {
    elements.push_back(MLineElementParameters{std::move(parameters), std::move(fill_parameters)});
    // A moved-from vector has an unspecified state, so the clear is what guarantees that the next
    // element starts empty.
    parameters.clear();
    fill_parameters.clear();
  }
  MLineVertex vertex;
  vertex.element_parameters = std::move(elements);
  elements.clear();
  vertex.position = position.finish().value_or(Vector3{0.0, 0.0, 0.0});
  vertex.direction = direction.finish().value_or(Vector3{1.0, 0.0, 0.0});
  vertex.miter = miter.finish().value_or(Vector3{0.0, 1.0, 0.0});
  vertices.push_back(std::move(vertex));
  element_open = false;
}

void ensure_table_cell(std::vector<TableCell>& cells) {
  if (!cells.empty()) return;
  TableCell cell;
  cell.text_height = 0.18;
  cells.push_back(std::move(cell));
}

std::uint32_t cell_value_data_type_kind(std::uint32_t value) {
  // Clearing the lowest set bit leaves 0 for a power of two: 8 & 7 is 0, but 12 & 11 is 8, so 12
  // gives 0.
  const bool single_bit = value != 0 && (value & (value - 1)) == 0;
  return single_bit && value <= 512 ? value : 0;
}

}  // namespace kestrand
