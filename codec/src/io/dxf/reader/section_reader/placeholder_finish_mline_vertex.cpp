/*
 * Builds one multiline vertex from its collected points and segments and empties the working lists
 * for the next one.
 */
#include "io/dxf/reader/section_reader/placeholder_finish_mline_vertex.h"

namespace kestrand {

void finish_mline_vertex(std::vector<MLineVertex>& vertices, const PointAccumulator& position,
                         const PointAccumulator& direction, const PointAccumulator& miter,
                         std::vector<MLineElementParameters>& segments, std::vector<double>& parameters,
                         std::vector<double>& fill_parameters, bool& segment_open) {
  if (segment_open) {
    segments.push_back({std::move(parameters), std::move(fill_parameters)});
    // A moved-from vector has no specified content, so it is cleared before reuse.
    parameters.clear();
    fill_parameters.clear();
  }
  MLineVertex vertex;
  vertex.element_parameters = std::move(segments);
  segments.clear();
  // A point lacking x or y counts as absent and takes the default. The accumulators are const, so
  // resetting them is the caller's task.
  vertex.position = position.finish().value_or(Vector3{});
  vertex.direction = direction.finish().value_or(Vector3{1.0, 0.0, 0.0});
  vertex.miter = miter.finish().value_or(Vector3{0.0, 1.0, 0.0});
  vertices.push_back(std::move(vertex));
  segment_open = false;
}

}  // namespace kestrand
