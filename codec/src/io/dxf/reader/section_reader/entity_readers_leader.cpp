// LEADER reader.
#include <vector>

#include "io/dxf/reader/section_reader/entity_reader_loop.h"
#include "io/dxf/reader/section_reader/entity_readers.h"

namespace kestrand {

// Collects a LEADER from its pairs, building the vertex list from repeated 10, 20, 30 groups as
// they arrive. The other points gather in accumulators of their own and are stored after the loop,
// since their coordinates come as separate pairs. The origin is not read but taken from the first
// finished vertex.
CadResult<Leader> read_leader_entity(DxfPairStream& stream) {
  Leader leader = new_leader();
  leader.creation_type = 3;
  // The vertex being assembled: every 10 starts one.
  std::optional<PointAccumulator> vertex;
  // Ends the current vertex, if there is one, and appends it only when the accumulator yields a
  // point. Called with no open vertex it does nothing, so the first 10 needs no special case.
  auto close_vertex = [&]() {
    if (vertex) {
      if (const auto point = vertex->finish()) leader.vertices.push_back(*point);
    }
    vertex.reset();
  };
  PointAccumulator normal;
  PointAccumulator horizontal;
  PointAccumulator block_offset;
  PointAccumulator annotation_offset;
  KESTRAND_TRY(read_entity_pairs(stream, leader.common, [&](const DxfPair& pair) {
    switch (pair.code) {
      case 3: leader.dimension_style = pair.text; return true;
      case 8: leader.common.layer = std::string_view(pair.text); return true;
      case 10:
        // The previous vertex must be closed before emplace replaces its accumulator. With 10, 20,
        // 10, 20 the first vertex closes at the second 10 and the second one after the loop.
        close_vertex();
        vertex.emplace();
        vertex->accept(pair);
        return true;
      case 20: case 30:
        // A Y or Z before the first 10 has no vertex to join and is dropped.
        if (vertex) vertex->accept(pair);
        return true;
      case 40: take_real(pair, leader.text_height); return true;
      case 41: take_real(pair, leader.text_width); return true;
      case 62:
        if (const auto color = color_of_pair(pair)) leader.common.color = *color;
        return true;
      case 71:
        // 71 and 75 count every non-zero value as true, while 72 and 74 want exactly 1: a 2
        // switches the arrowhead on but the spline path off.
        if (const auto value = pair_as_int16(pair)) leader.arrowhead_enabled = *value != 0;
        return true;
      case 72:
        if (const auto value = pair_as_int16(pair)) leader.spline_path = *value == 1;
        return true;
      case 73:
        if (const auto value = pair_as_int16(pair)) {
          // The range is tested before the narrowing cast, so 256 becomes 3 instead of wrapping to
          // 0.
          leader.creation_type = *value >= 0 && *value <= 2 ? static_cast<std::uint8_t>(*value) : 3;
        }
        return true;
      case 74:
        if (const auto value = pair_as_int16(pair)) leader.hookline_on_x_direction = *value == 1;
        return true;
      case 75:
        if (const auto value = pair_as_int16(pair)) leader.has_hookline = *value != 0;
        return true;
      case 77:
        if (const auto color = color_of_pair(pair)) leader.leader_color = *color;
        return true;
      case 210: case 220: case 230: normal.accept(pair); return true;
      case 211: case 221: case 231: horizontal.accept(pair); return true;
      case 212: case 222: case 232: block_offset.accept(pair); return true;
      case 213: case 223: case 233: annotation_offset.accept(pair); return true;
      case 340:
        if (const auto handle = untrimmed_handle(pair.text)) leader.annotation_handle = *handle;
        return true;
      case 370:
        if (const auto weight = line_weight_of_pair(pair)) leader.common.line_weight = *weight;
        return true;
      default: return false;
    }
  }));
  // No further 10 follows the last vertex, so it is closed here. This must come before the origin
  // is taken, or a leader with a single vertex would get none.
  close_vertex();
  if (!leader.vertices.empty()) leader.origin = leader.vertices.front();
  store_point(normal, leader.normal);
  store_point(horizontal, leader.horizontal_direction);
  store_point(block_offset, leader.block_offset);
  store_point(annotation_offset, leader.annotation_offset);
  return leader;
}

}  // namespace kestrand
