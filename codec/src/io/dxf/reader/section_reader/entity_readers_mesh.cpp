// MESH reader: the count groups 92-95 only switch the section the following
// pairs belong to (vertices, faces, edges, creases); they bound nothing.
// Under the "AcDbEntity" marker 92 (or 160) and 310 are the mesh's proxy
// graphics instead, which it keeps: they draw its grid where the mesh itself
// is not drawn.
#include <algorithm>
#include <cmath>
#include <vector>

#include "io/dxf/reader/section_reader/entity_reader_loop.h"
#include "io/dxf/reader/section_reader/entity_readers.h"

namespace kestrand {

// Reads a MESH as a small state machine: a count group selects the section, and the codes 10 to
// 30, 90 and 140 are then taken only where that section expects them. Vertices, faces and edges
// are appended as soon as their last value arrives. Creases are gathered in a list of their own
// and matched to the edges by position after the loop.
CadResult<Mesh> read_mesh_entity(DxfPairStream& stream) {
  // The order is fixed by the cast below, which subtracts 91 from the code: 92 gives 1 (Vertices)
  // and 95 gives 4 (Creases).
  enum class Section : std::uint8_t { Header, Vertices, Faces, Edges, Creases };
  Mesh mesh = Mesh::new_default();
  Section section = Section::Header;
  std::optional<double> x;
  std::optional<double> y;
  bool face_open = false;
  std::int32_t face_count = 0;
  std::vector<std::uint64_t> face_indices;
  std::vector<std::uint64_t> edge_pending;
  std::vector<double> creases;
  bool entity_part = false;
  ProxyGraphicsPairs proxy;
  KESTRAND_TRY(read_entity_pairs(stream, mesh.common, [&](const DxfPair& pair) {
    if (pair.code == 100) {
      entity_part = pair.text == "AcDbEntity";
      return true;
    }
    // Must run before the switch, or a 92 holding the size of the proxy graphics would start the
    // vertex section.
    if (entity_part && proxy.take(pair)) return true;
    switch (pair.code) {
      case 8: mesh.common.layer = std::string_view(pair.text); return true;
      case 62:
        if (const auto color = color_of_pair(pair)) mesh.common.color = *color;
        return true;
      case 370:
        if (const auto weight = line_weight_of_pair(pair)) mesh.common.line_weight = *weight;
        return true;
      case 71:
        if (const auto version = pair_as_int16(pair)) mesh.version = *version;
        return true;
      case 72:
        if (const auto blend = pair_as_int16(pair)) mesh.blend_crease = *blend != 0;
        return true;
      case 91:
        // Accepted only before the first count group; later 91 pairs are ignored.
        if (const auto level = pair_as_int32(pair); level && section == Section::Header) mesh.subdivision_level = *level;
        return true;
      case 92: case 93: case 94: case 95:
        // The count only has to be readable; its value is not used.
        if (pair_as_int32(pair)) section = static_cast<Section>(pair.code - 91);
        return true;
      case 10: case 20:
        if (section == Section::Vertices) {
          if (const auto value = pair_as_real(pair)) (pair.code == 10 ? x : y) = *value;
        }
        return true;
      case 30:
        // The Z pair completes a vertex, and only if X and Y were both read since the last one. An
        // unreadable Z counts as 0. The reset keeps a coordinate from leaking into the next
        // vertex.
        if (section == Section::Vertices && x && y) {
          mesh.vertices.push_back({*x, *y, pair_as_real(pair).value_or(0.0)});
          x.reset();
          y.reset();
        }
        return true;
      case 90: {
        const auto value = pair_as_int32(pair);
        if (!value) return true;
        if (section == Section::Faces) {
          // The first 90 of a face is its number of indices and the rest are the indices: 3, 0, 1,
          // 2, 4 gives the face {0, 1, 2} and opens another of four.
          if (!face_open) {
            face_open = true;
            face_count = *value;
            face_indices.clear();
          } else {
            face_indices.push_back(static_cast<std::uint64_t>(static_cast<std::int64_t>(*value)));
            if (face_indices.size() == static_cast<std::size_t>(std::max(face_count, 0)) && face_count > 0) {
              mesh.faces.push_back({std::move(face_indices)});
              // A moved-from vector has no specified content, so it is emptied before the next
              // face uses it.
              face_indices.clear();
              face_open = false;
            }
          }
        } else if (section == Section::Edges) {
          edge_pending.push_back(static_cast<std::uint64_t>(static_cast<std::int64_t>(*value)));
          // Indices pair up in order, so 0, 1, 1, 2 gives two edges. A lone last index adds none.
          if (edge_pending.size() == 2) {
            mesh.edges.push_back({edge_pending[0], edge_pending[1], std::nullopt});
            edge_pending.clear();
          }
        }
        return true;
      }
      case 140:
        if (const auto crease = pair_as_real(pair); crease && section == Section::Creases) creases.push_back(*crease);
        return true;
      default: return false;
    }
  }));
  // Crease i belongs to edge i, and surplus creases are ignored. With creases 0, 2.5 and three
  // edges, only the second edge gets one; the others stay empty.
  for (std::size_t i = 0; i < creases.size() && i < mesh.edges.size(); ++i) {
    // A NaN compares unequal to zero and counts as a crease.
    if (creases[i] != 0.0) mesh.edges[i].crease = creases[i];
  }
  proxy.finish(mesh.common);
  return mesh;
}

}  // namespace kestrand
