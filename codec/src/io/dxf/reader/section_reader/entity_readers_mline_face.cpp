// MLINE and 3DFACE readers.
#include <vector>

#include "io/dxf/reader/section_reader/entity_reader_loop.h"
#include "io/dxf/reader/section_reader/entity_readers.h"
#include "io/dxf/reader/section_reader/object_entity_routines.h"

namespace kestrand {
namespace {

// The vertex being read and its open segment.
struct PendingMLineVertex {
  // Set by a readable 11. Until then the other position, direction and miter groups have no vertex
  // to join and are dropped.
  bool pending = false;
  PointAccumulator position;
  PointAccumulator direction;
  PointAccumulator miter;
  std::vector<MLineElementParameters> segments;
  std::vector<double> parameters;
  std::vector<double> fill_parameters;
  bool segment_open = false;
  // The two switches decide which list a 41 goes to: 74 turns the first on and the second off, and
  // 75 turns the second on.
  bool parameter_switch = false;
  bool fill_switch = false;

  // Hands the collected data to finish_mline_vertex and then resets every member, switches
  // included, so nothing carries over to the next vertex. It does nothing while no vertex is
  // pending, which covers the first 11 and an MLINE without vertices.
  void close(std::vector<MLineVertex>& vertices) {
    if (!pending) return;
    finish_mline_vertex(vertices, position, direction, miter, segments, parameters, fill_parameters, segment_open);
    *this = PendingMLineVertex{};
  }
};

}  // namespace

// The vertex list comes from the order of the pairs: 11 starts a vertex, 74 a segment within it,
// and 41 and 42 add values to that segment.
CadResult<MLine> read_mline(DxfPairStream& stream) {
  MLine mline;
  mline.element_count = 0;  // group 73 gives it
  PointAccumulator start;
  PointAccumulator normal;
  PendingMLineVertex vertex;
  KESTRAND_TRY(read_entity_pairs(stream, mline.common, [&](const DxfPair& pair) {
    switch (pair.code) {
      case 2: mline.mline_style_name = pair.text; return true;
      case 8: mline.common.layer = std::string_view(pair.text); return true;
      case 10: case 20: case 30: start.accept(pair); return true;
      case 11:
        if (pair_as_real(pair)) {
          // The earlier vertex has to be closed before the new one is marked pending, since
          // closing resets the whole struct. An unreadable X never gets here and leaves the
          // current vertex open.
          vertex.close(mline.vertices);
          vertex.pending = true;
          vertex.position.accept(pair);
        }
        return true;
      case 21: case 31:
        if (vertex.pending) vertex.position.accept(pair);
        return true;
      case 12: case 22: case 32:
        if (vertex.pending) vertex.direction.accept(pair);
        return true;
      case 13: case 23: case 33:
        if (vertex.pending) vertex.miter.accept(pair);
        return true;
      case 40: take_real(pair, mline.scale_factor); return true;
      case 41:
        if (const auto value = pair_as_real(pair)) {
          // Tested first, because parameter_switch stays on after a 75. The pairs 74, 41 (1.0), 41
          // (2.0), 75, 41 (0.5) give the parameters {1.0, 2.0} and the fill parameters {0.5}. A 41
          // before the vertex's first 74 or 75 is dropped.
          if (vertex.fill_switch) {
            vertex.fill_parameters.push_back(*value);
          } else if (vertex.parameter_switch) {
            vertex.parameters.push_back(*value);
          }
        }
        return true;
      case 42:
        // Unlike 41, this goes to the fill list whatever the switches say.
        if (const auto value = pair_as_real(pair)) vertex.fill_parameters.push_back(*value);
        return true;
      case 62:
        if (const auto color = color_of_pair(pair)) mline.common.color = *color;
        return true;
      case 70:
        // 0 and 2 are kept, and any other readable value becomes 1.
        if (const auto value = pair_as_int16(pair)) mline.justification = *value == 0 || *value == 2 ? *value : 1;
        return true;
      case 71:
        // Keeps the low four bits, so 18 becomes 2.
        if (const auto value = pair_as_int16(pair)) mline.mline_flags = static_cast<std::uint16_t>(*value & 0x0F);
        return true;
      case 73:
        if (const auto value = pair_as_int16(pair)) mline.element_count = static_cast<std::uint64_t>(*value);
        return true;
      case 74:
        // A 74 ends the segment before it. The first one of a vertex has nothing to store, and the
        // clearing below then drops values that came ahead of it.
        if (vertex.segment_open) vertex.segments.push_back({std::move(vertex.parameters), std::move(vertex.fill_parameters)});
        vertex.parameters.clear();
        vertex.fill_parameters.clear();
        vertex.segment_open = true;
        vertex.parameter_switch = true;
        vertex.fill_switch = false;
        return true;
      case 75: vertex.fill_switch = true; return true;
      case 210: case 220: case 230: normal.accept(pair); return true;
      case 340:
        if (const auto handle = untrimmed_handle(pair.text)) mline.style_handle = *handle;
        return true;
      case 370:
        if (const auto weight = line_weight_of_pair(pair)) mline.common.line_weight = *weight;
        return true;
      default: return false;
    }
  }));
  // No 11 follows the last vertex, so it would be lost without this call.
  vertex.close(mline.vertices);
  store_point(start, mline.start_point);
  store_point(normal, mline.normal);
  return mline;
}

// Layer, colour and line weight are held back and written after the loop, so they replace what the
// loop itself put into the common data.
CadResult<Face3D> read_3dface(DxfPairStream& stream) {
  Face3D face;
  PointAccumulator corners[4];
  std::optional<std::string> layer;
  CadColor color = CadColor::by_layer();
  LineWeight weight = LineWeight::by_layer();
  KESTRAND_TRY(read_entity_pairs(stream, face.common, [&](const DxfPair& pair) {
    switch (pair.code) {
      case 8: layer = pair.text; return true;
      case 10: case 20: case 30: corners[0].accept(pair); return true;
      case 11: case 21: case 31: corners[1].accept(pair); return true;
      case 12: case 22: case 32: corners[2].accept(pair); return true;
      case 13: case 23: case 33: corners[3].accept(pair); return true;
      case 62:
        if (const auto c = color_of_pair(pair)) color = *c;
        return true;
      case 70:
        // Keeps the low four bits, so 21 becomes 5.
        if (const auto edges = pair_as_int16(pair)) face.invisible_edges = static_cast<std::uint8_t>(*edges & 0x0F);
        return true;
      case 370:
        if (const auto w = line_weight_of_pair(pair)) weight = *w;
        return true;
      default: return false;
    }
  }));
  for (std::size_t i = 0; i < 3; ++i) store_point(corners[i], face.corners[i]);
  // Must follow the loop over the first three corners, because it falls back on the third. A face
  // without a complete fourth corner becomes a triangle whose last two corners coincide.
  face.corners[3] = corners[3].finish().value_or(face.corners[2]);
  face.common.layer = layer ? std::string_view(*layer) : std::string_view("0");
  face.common.line_weight = weight;
  merge_held_color(face.common, color);
  return face;
}

}  // namespace kestrand
