// LWPOLYLINE reader: the vertex list follows the order of the pairs alone (a
// 10 X then its 20 Y appends a vertex); the announced count is not used.
#include <array>
#include <cstddef>
#include <vector>

#include "io/dxf/reader/section_reader/entity_reader_loop.h"
#include "io/dxf/reader/section_reader/entity_readers.h"

namespace kestrand {

namespace {

// The vertices of one polyline as they are read: the first few in place, the
// rest in the polyline's own list. A short polyline then gets its list in one
// allocation of its exact size instead of growing it vertex by vertex.
class LwVertexBuffer {
 public:
  explicit LwVertexBuffer(std::vector<LwPolylineVertex>& list) : m_list(list) {}

  void push_back(const LwPolylineVertex& vertex) {
    if (m_count < m_first.size()) {
      m_first[m_count++] = vertex;
      return;
    }
    if (m_list.empty()) m_list.assign(m_first.begin(), m_first.end());
    m_list.push_back(vertex);
  }
  LwPolylineVertex* last() {
    if (!m_list.empty()) return &m_list.back();
    return m_count == 0 ? nullptr : &m_first[m_count - 1];
  }
  // Moves the vertices kept in place to the list.
  void finish() {
    if (m_list.empty()) m_list.assign(m_first.begin(), m_first.begin() + static_cast<std::ptrdiff_t>(m_count));
  }

 private:
  std::vector<LwPolylineVertex>& m_list;
  std::array<LwPolylineVertex, 16> m_first;
  std::size_t m_count = 0;
};

}  // namespace

CadResult<LwPolyline> read_lwpolyline_entity(DxfPairStream& stream) {
  LwPolyline polyline;
  std::optional<double> pending_x;
  PointAccumulator normal;
  LwVertexBuffer vertices(polyline.vertices);
  auto last_vertex = [&vertices]() -> LwPolylineVertex* { return vertices.last(); };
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
          vertices.push_back(vertex);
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
  vertices.finish();
  store_point(normal, polyline.normal);
  return polyline;
}

}  // namespace kestrand
