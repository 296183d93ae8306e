// LWPOLYLINE reader: the vertex list follows the order of the pairs alone (a
// 10 X then its 20 Y appends a vertex); the announced count is not used.
#include "io/dxf/reader/section_reader/entity_reader_loop.h"
#include "io/dxf/reader/section_reader/entity_readers.h"

namespace kestrand {

CadResult<LwPolyline> read_lwpolyline_entity(DxfPairStream& stream) {
  LwPolyline polyline;
  std::optional<double> pending_x;
  PointAccumulator normal;
  auto last_vertex = [&polyline]() -> LwPolylineVertex* {
    return polyline.vertices.empty() ? nullptr : &polyline.vertices.back();
  };
  KESTRAND_TRY(read_entity_pairs(stream, polyline.common, [&](const DxfPair& pair) {
    switch (pair.code) {
      case 8: polyline.common.layer = std::string_view(pair.text); return true;
      case 10:
        if (const auto x = pair_as_real(pair)) pending_x = *x;
        return true;
      case 20:
        if (const auto y = pair_as_real(pair); y && pending_x) {
          LwPolylineVertex vertex;
          vertex.x = *pending_x;
          vertex.y = *y;
          polyline.vertices.push_back(vertex);
        }
        pending_x.reset();
        return true;
      case 38: take_real(pair, polyline.elevation); return true;
      case 39: take_real(pair, polyline.thickness); return true;
      case 40:
        if (LwPolylineVertex* vertex = last_vertex()) take_real(pair, vertex->start_width);
        return true;
      case 41:
        if (LwPolylineVertex* vertex = last_vertex()) take_real(pair, vertex->end_width);
        return true;
      case 42:
        if (LwPolylineVertex* vertex = last_vertex()) take_real(pair, vertex->bulge);
        return true;
      case 43: take_real(pair, polyline.constant_width); return true;
      case 62:
        if (const auto color = color_of_pair(pair)) polyline.common.color = *color;
        return true;
      case 70:
        if (const auto flags = pair_as_int16(pair)) {
          polyline.closed = (*flags & 1) != 0;
          polyline.plinegen = (*flags & 128) != 0;
        }
        return true;
      case 91:
        if (const auto id = pair_as_int32(pair); id && last_vertex()) last_vertex()->id = *id;
        return true;
      case 210: case 220: case 230: normal.accept(pair); return true;
      case 370:
        if (const auto weight = line_weight_of_pair(pair)) polyline.common.line_weight = *weight;
        return true;
      default: return false;
    }
  }));
  store_point(normal, polyline.normal);
  return polyline;
}

}  // namespace kestrand
