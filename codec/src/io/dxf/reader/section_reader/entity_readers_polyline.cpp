// POLYLINE reader: the POLYLINE record, its VERTEX records and the closing
// SEQEND become one entity whose kind the polyline flags choose: a polyface
// mesh (64), a polygon mesh (16), a 3-D polyline (8) or a 2-D polyline.
#include <array>
#include <vector>

#include "io/dxf/reader/section_reader/entity_reader_loop.h"
#include "io/dxf/reader/section_reader/entity_readers.h"
#include "io/dxf/reader/section_reader/record_sections.h"

namespace kestrand {
namespace {

// One VERTEX record as read.
struct PendingVertex {
  // A vertex without group 8 lies on layer "0".
  std::string layer = "0";
  PointAccumulator location;
  double start_width = 0.0;
  double end_width = 0.0;
  double bulge = 0.0;
  double tangent_direction = 0.0;
  std::uint64_t handle = 0;
  std::int16_t flags = 0;
  // These two flags tell a width written as 0 from one that is missing. For a 2-D polyline a
  // missing width takes the polyline's default, while a written 0 stays 0.
  bool start_width_given = false;
  bool end_width_given = false;
  // Used for the faces of a polyface mesh; the other kinds do not take a color from their
  // vertices.
  std::optional<CadColor> color;
  std::array<std::int16_t, 4> indices{};

  // A vertex without any location groups falls on the origin.
  Vector3 point() const { return location.finish().value_or(Vector3{}); }
};

// The POLYLINE record's own values.
struct PolylineHead {
  CadEntityCommon common;
  // Chooses the entity kind in build_polyline, and during reading decides how each VERTEX is
  // sorted.
  std::int16_t flags = 0;
  std::int16_t counts[4] = {0, 0, 0, 0};  // 71-74: M and N counts, M and N densities
  std::int16_t smooth_surface = 0;
  double elevation = 0.0;
  double thickness = 0.0;
  double start_width = 0.0;
  double end_width = 0.0;
  PointAccumulator normal;
};

// A VERTEX's location takes the X, Y and Z groups one by one, each of its
// own (no slot binding beyond the location's).
CadResult<PendingVertex> read_vertex(DxfPairStream& stream) {
  PendingVertex vertex;
  while (true) {
    PairResult next = stream.next_group_pair();
    if (!next.ok()) return std::move(next).error();
    if (!next.value()) return vertex;
    DxfPair& pair = *next.value();
    switch (pair.code) {
      // The code 0 pair opens the next record. It goes back to the stream so that
      // read_polyline_entity can see whether it is another VERTEX, the SEQEND or something else.
      case 0: stream.push_back(std::move(pair)); return vertex;
      case 5:
        if (const auto handle = pair_handle_value(pair)) vertex.handle = *handle;
        break;
      case 8: vertex.layer = std::move(pair.text); break;
      case 10: case 20: case 30: vertex.location.accept(pair); break;
      case 40:
        if (const auto width = pair_as_real(pair)) {
          vertex.start_width = *width;
          vertex.start_width_given = true;
        }
        break;
      case 41:
        if (const auto width = pair_as_real(pair)) {
          vertex.end_width = *width;
          vertex.end_width_given = true;
        }
        break;
      case 42: take_real(pair, vertex.bulge); break;
      case 50: take_degrees(pair, vertex.tangent_direction); break;
      case 62:
        if (const auto color = color_of_pair(pair)) vertex.color = *color;
        break;
      case 70:
        if (const auto flags = pair_as_int16(pair)) vertex.flags = *flags;
        break;
      case 71: case 72: case 73: case 74:
        // The code gives the slot, 71 the first and 74 the fourth; slots without a pair stay 0.
        if (const auto index = pair_as_int16(pair)) vertex.indices[static_cast<std::size_t>(pair.code - 71)] = *index;
        break;
      case 420:
        // Accepts a 32-bit value written either signed or unsigned and keeps its low 24 bits, so
        // -1 and 4294967295 both give 0xFFFFFF. Groups 62 and 420 set the same field, and the
        // later one wins.
        if (const auto value = pair.value.as_int(); value && *value >= -2147483648LL && *value <= 4294967295LL) {
          vertex.color = CadColor::from_rgb24(static_cast<std::uint32_t>(*value) & 0xFFFFFFu);
        }
        break;
      default: break;  // vertex owners, markers and extended data are not kept
    }
  }
}

// Smooth-surface types other than quadratic (5), cubic (6) and Bezier (8) are none.
std::int16_t smooth_surface_type(std::int16_t value) { return value == 5 || value == 6 || value == 8 ? value : 0; }

// The kind bits are tested in the order 64, 16, 8, so flags 80 (64 + 16) give a polyface mesh.
// Each branch moves the common data out of head and returns, so no later branch sees an emptied
// record. The vertex lists a kind does not use are dropped.
CadEntity build_polyline(PolylineHead head, std::vector<PendingVertex> plain, std::vector<PolyfaceVertex> face_vertices,
                         std::vector<PolyfaceFaceRecord> faces) {
  const Vector3 normal = head.normal.finish().value_or(Vector3{0.0, 0.0, 1.0});
  const std::int16_t smooth = smooth_surface_type(head.smooth_surface);
  if ((head.flags & 64) != 0) {
    PolyfaceMesh mesh = PolyfaceMesh::new_default();
    mesh.common = std::move(head.common);
    mesh.flags = static_cast<std::uint16_t>(head.flags & 0xFF);
    mesh.elevation = head.elevation;
    mesh.vertices = std::move(face_vertices);
    mesh.faces = std::move(faces);
    return CadEntity(std::move(mesh));
  }
  if ((head.flags & 16) != 0) {
    PolygonMesh mesh;
    mesh.common = std::move(head.common);
    // Clears the 3-D and polyface bits, so flags 24 (16 + 8) are stored as 16.
    mesh.flags = static_cast<std::int16_t>(head.flags & ~(8 | 64));
    mesh.curve_type = smooth;
    // Counts are stored as read and are not compared with the number of vertices collected.
    mesh.m_vertex_count = head.counts[0];
    mesh.n_vertex_count = head.counts[1];
    mesh.m_density = head.counts[2];
    mesh.n_density = head.counts[3];
    mesh.elevation = head.elevation;
    mesh.normal = normal;
    mesh.vertices.reserve(plain.size());
    for (PendingVertex& vertex : plain) {
      MeshVertex out;
      out.common.layer = std::string_view(vertex.layer);
      out.common.handle = vertex.handle;
      // The handle is taken from the mesh because head.common has already been moved into it.
      out.common.owner_handle = mesh.common.handle;
      out.location = vertex.point();
      out.flags = vertex.flags;
      mesh.vertices.push_back(std::move(out));
    }
    return CadEntity(std::move(mesh));
  }
  if ((head.flags & 8) != 0) {
    Polyline3D polyline = Polyline3D::new_default();
    polyline.common = std::move(head.common);
    // The flags are split into separate fields: 137 is 128 + 8 + 1, a closed 3-D polyline with
    // plinegen set. The polygon and polyface fields are fixed at false because those bits were
    // handled by the branches above.
    polyline.closed = (head.flags & 1) != 0;
    polyline.spline_fit = (head.flags & 4) != 0;
    polyline.polyline_3d = true;
    polyline.polygon_mesh = false;
    polyline.closed_n = (head.flags & 32) != 0;
    polyline.polyface_mesh = false;
    polyline.plinegen = (head.flags & 128) != 0;
    polyline.curve_type = static_cast<std::uint8_t>(smooth);
    polyline.start_width = head.start_width;
    polyline.end_width = head.end_width;
    polyline.elevation = head.elevation;
    polyline.normal = normal;
    polyline.vertices.reserve(plain.size());
    for (PendingVertex& vertex : plain) {
      polyline.vertices.push_back(Vertex3D{std::move(vertex.layer), vertex.handle, vertex.point(), vertex.flags});
    }
    return CadEntity(std::move(polyline));
  }
  Polyline2D polyline;
  polyline.common = std::move(head.common);
  polyline.flags = head.flags;
  polyline.curve_type = static_cast<std::uint8_t>(smooth);
  polyline.thickness = head.thickness;
  polyline.elevation = head.elevation;
  polyline.normal = normal;
  bool vertex_widths = false;
  polyline.vertices.reserve(plain.size());
  for (const PendingVertex& vertex : plain) {
    Vertex2D out;
    out.location = vertex.point();
    // With a polyline default of 0.5, a vertex without group 40 gets 0.5 and a vertex with group
    // 40 of 0 keeps 0.
    out.start_width = vertex.start_width_given ? vertex.start_width : head.start_width;
    out.end_width = vertex.end_width_given ? vertex.end_width : head.end_width;
    out.bulge = vertex.bulge;
    out.tangent_direction = vertex.tangent_direction;
    out.flags = static_cast<std::uint8_t>(vertex.flags & 0xFF);
    // One width on one vertex is enough to set this. The defaults can then be zeroed below without
    // loss, since vertices lacking a width have already received a copy here.
    vertex_widths = vertex_widths || vertex.start_width_given || vertex.end_width_given;
    polyline.vertices.push_back(out);
  }
  // Widths of their own on the vertices replace the polyline's defaults.
  polyline.start_width = vertex_widths ? 0.0 : head.start_width;
  polyline.end_width = vertex_widths ? 0.0 : head.end_width;
  return CadEntity(std::move(polyline));
}

}  // namespace

// Loops over several records, not just one: head values until the first code 0, then each VERTEX,
// up to SEQEND or a foreign record. Nothing is built before the end, because the kind and the
// defaults apply to all vertices together.
CadResult<CadEntity> read_polyline_entity(DxfPairStream& stream) {
  PolylineHead head;
  std::vector<PendingVertex> plain;
  std::vector<PolyfaceVertex> face_vertices;
  std::vector<PolyfaceFaceRecord> faces;
  while (true) {
    PairResult next = stream.next_group_pair();
    if (!next.ok()) return std::move(next).error();
    if (!next.value()) break;
    DxfPair& pair = *next.value();
    if (pair.code == 0) {
      if (pair.text == "VERTEX") {
        // Vertices are sorted by the flags read so far, so group 70 of the polyline has to come
        // before its first VERTEX.
        const std::int16_t polyline_flags = head.flags;
        PendingVertex vertex = KESTRAND_TRY(read_vertex(stream));
        const bool polyface = (polyline_flags & 64) != 0;
        // Bit 64 is tested before bit 128: a record with 192 is a mesh vertex with a location, and
        // one with 128 alone is a face whose indices matter.
        if (polyface && (vertex.flags & 64) != 0) {
          PolyfaceVertex out;
          out.location = vertex.point();
          // Clears bit 4, so 196 is stored as 192; the faces below are treated the same way.
          out.flags = static_cast<std::int16_t>(vertex.flags & ~4);
          face_vertices.push_back(std::move(out));
        } else if (polyface && (vertex.flags & 128) != 0) {
          PolyfaceFaceRecord face;
          face.color = vertex.color;
          face.flags = static_cast<std::int16_t>(vertex.flags & ~4);
          face.vertex_indices = vertex.indices;
          faces.push_back(std::move(face));
        } else {
          plain.push_back(std::move(vertex));
        }
        // The vertex reader has left the next code 0 pair in the stream, which the next turn picks
        // up.
        continue;
      }
      if (pair.text == "SEQEND") {
        // Skips the pairs of SEQEND itself, whose layer or handle would otherwise be taken for the
        // polyline's own.
        KESTRAND_TRY(skip_to_next_record(stream));
        break;
      }
      // A polyline without SEQEND ends at the next other record, which is put back for the caller.
      stream.push_back(std::move(pair));
      break;
    }
    switch (pair.code) {
      case 8: head.common.layer = std::string_view(pair.text); continue;
      // Of the location groups only 30 has a case here, as the elevation; 10 and 20 go on to the
      // common reader.
      case 30: take_real(pair, head.elevation); continue;
      case 39: take_real(pair, head.thickness); continue;
      case 40: take_real(pair, head.start_width); continue;
      case 41: take_real(pair, head.end_width); continue;
      case 62:
        if (const auto color = color_of_pair(pair)) head.common.color = *color;
        continue;
      case 70:
        if (const auto flags = pair_as_int16(pair)) head.flags = *flags;
        continue;
      case 71: case 72: case 73: case 74:
        if (const auto count = pair_as_int16(pair)) head.counts[pair.code - 71] = *count;
        continue;
      case 75:
        if (const auto type = pair_as_int16(pair)) head.smooth_surface = *type;
        continue;
      case 210: case 220: case 230: head.normal.accept(pair); continue;
      case 370:
        if (const auto weight = line_weight_of_pair(pair)) head.common.line_weight = *weight;
        continue;
      default: break;
    }
    // Reached only through the default branch, since the cases above continue the loop. The bool
    // result is not looked at, so a pair unknown here as well is dropped, while an error ends the
    // read.
    CadResult<bool> common = read_common_entity_pair(stream, pair, head.common);
    if (!common.ok()) return std::move(common).error();
  }
  return build_polyline(std::move(head), std::move(plain), std::move(face_vertices), std::move(faces));
}

}  // namespace kestrand
