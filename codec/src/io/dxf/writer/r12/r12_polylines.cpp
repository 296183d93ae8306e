// POLYLINE records of release 12 output: every polyline and mesh kind, and the
// curves release 12 lacks (ELLIPSE, SPLINE, HELIX) as polylines through their
// sampled points.
#include <cmath>
#include <limits>

#include "geometry/explode_primitives.h"
#include "io/dxf/writer/r12/r12_curve_sampling.h"
#include "io/dxf/writer/r12/r12_writer_p.h"
#include "kestrand/core/angle_units.h"

namespace kestrand {
namespace {

// Turns one entity at a time into a POLYLINE record, its vertex records and a closing SEQEND.
// write_r12_polyline_entity picks the writer by entity type; curves are sampled into points first
// and go through write_r12_polyline_from_points. The order inside a writer matters: groups written
// after the header and before the first vertex belong to the POLYLINE, later ones to the vertex
// just opened. Nothing here returns an error, so callers must ask the shared TextWriter for its
// status.
constexpr std::size_t kR12CountLimit = std::numeric_limits<std::int16_t>::max();

// Both widths go out if either is non-zero, so a taper from 0 to 2 keeps its zero start; two zeros
// write nothing.
void write_r12_widths(TextWriter& w, double start_width, double end_width) {
  if (start_width != 0.0 || end_width != 0.0) {
    w.write_double(40, start_width);
    w.write_double(41, end_width);
  }
}

// Always written as a 3D polyline. The mask 0x85 keeps closed (1), spline-fit (4) and continuous
// linetype (128), then 8 marks it 3D: flags 0x83 become 0x81, then 0x89. Elevation is 0 because
// each vertex carries its own z.
void write_r12_plain_polyline(R12WriterContext& context, const Polyline& polyline, bool paper) {
  TextWriter& w = context.writer;
  const std::string_view layer = polyline.common.layer.view();
  write_r12_polyline_header(context, polyline.common, paper, static_cast<std::int16_t>((polyline.flags & 0x85) | 8),
                            0.0);
  for (const PolylineVertex& vertex : polyline.vertices) {
    write_r12_vertex(context, layer, paper, vertex.location);
    // The mask drops bit 2, which announces a tangent direction, as no group 50 is written here;
    // 32 marks a 3D polyline vertex and has to agree with the 8 in the header.
    w.write_i16(70, (vertex.flags & 0x19) | 32);
  }
  write_r12_seqend(context, layer, paper);
}

void write_r12_polyline_2d(R12WriterContext& context, const Polyline2D& polyline, bool paper) {
  TextWriter& w = context.writer;
  const std::string_view layer = polyline.common.layer.view();
  // Keeps closed, curve-fit, spline-fit and continuous linetype (1, 2, 4, 128). The 3D and mesh
  // bits are cleared, since they would make a reader take the vertices for another kind.
  write_r12_polyline_header(context, polyline.common, paper, static_cast<std::int16_t>(polyline.flags & 0x87),
                            polyline.elevation);
  write_r12_widths(w, polyline.start_width, polyline.end_width);
  if (polyline.thickness != 0.0) w.write_double(39, polyline.thickness);
  write_r12_extrusion(w, polyline.normal);
  for (const Vertex2D& vertex : polyline.vertices) {
    write_r12_vertex(context, layer, paper, vertex.location);
    write_r12_widths(w, vertex.start_width, vertex.end_width);
    if (vertex.bulge != 0.0) w.write_double(42, vertex.bulge);
    w.write_i16(70, vertex.flags & 0x1B);
    // Bit 2 in the vertex flags says that a tangent follows, so group 50 is written exactly when
    // that bit is set, converted from radians to degrees.
    if ((vertex.flags & 2) != 0) w.write_double(50, vertex.tangent_direction * kDegreesPerRadian);
  }
  write_r12_seqend(context, layer, paper);
}

void write_r12_polyline_3d(R12WriterContext& context, const Polyline3D& polyline, bool paper) {
  TextWriter& w = context.writer;
  const std::string_view layer = polyline.common.layer.view();
  // Built from separate booleans as distinct bits, so adding equals or-ing: closed with a
  // continuous linetype gives 1 + 128 + 8 = 137.
  const int flags = (polyline.closed ? 1 : 0) + (polyline.spline_fit ? 4 : 0) + (polyline.plinegen ? 128 : 0) + 8;
  write_r12_polyline_header(context, polyline.common, paper, static_cast<std::int16_t>(flags), 0.0);
  for (const Vertex3D& vertex : polyline.vertices) {
    write_r12_vertex(context, layer, paper, vertex.location);
    w.write_i16(70, (vertex.flags & 0x19) | 32);
  }
  write_r12_seqend(context, layer, paper);
}

void write_r12_lwpolyline(R12WriterContext& context, const LwPolyline& polyline, bool paper) {
  TextWriter& w = context.writer;
  const std::string_view layer = polyline.common.layer.view();
  write_r12_polyline_header(context, polyline.common, paper, polyline.dxf_flags(), polyline.elevation);
  // Becomes the default start and end width of the whole polyline; a vertex with no widths of its
  // own writes none and takes this one.
  if (polyline.constant_width != 0.0) write_r12_widths(w, polyline.constant_width, polyline.constant_width);
  if (polyline.thickness != 0.0) w.write_double(39, polyline.thickness);
  write_r12_extrusion(w, polyline.normal);
  for (const LwPolylineVertex& vertex : polyline.vertices) {
    // The source vertices are 2D, so the shared elevation is repeated as z in each one, matching
    // the header's.
    write_r12_vertex(context, layer, paper, {vertex.x, vertex.y, polyline.elevation});
    write_r12_widths(w, vertex.start_width, vertex.end_width);
    if (vertex.bulge != 0.0) w.write_double(42, vertex.bulge);
    w.write_i16(70, 0);
  }
  write_r12_seqend(context, layer, paper);
}

// Writes all locations first and then the faces, because faces refer to vertices by their 1-based
// position in this sequence.
void write_r12_polyface_mesh(R12WriterContext& context, const PolyfaceMesh& mesh, bool paper) {
  // Release 12 counts vertices and faces in 16-bit groups: a mesh whose counts
  // do not fit is left out rather than written with counts that disagree with
  // its records.
  if (mesh.vertices.size() > kR12CountLimit || mesh.faces.size() > kR12CountLimit) return;
  TextWriter& w = context.writer;
  const std::string_view layer = mesh.common.layer.view();
  write_r12_polyline_header(context, mesh.common, paper, 64, mesh.elevation);
  // The casts cannot overflow, as larger meshes have already returned above.
  w.write_i16(71, static_cast<std::int16_t>(mesh.vertices.size()));
  w.write_i16(72, static_cast<std::int16_t>(mesh.faces.size()));
  write_r12_extrusion(w, mesh.normal);
  for (const PolyfaceVertex& vertex : mesh.vertices) {
    write_r12_vertex(context, layer, paper, vertex.location);
    // 128 + 64 marks a location vertex; the face records below carry 128 alone, which is how a
    // reader tells the two apart.
    w.write_i16(70, 192);
  }
  for (const PolyfaceFaceRecord& face : mesh.faces) {
    // A face is stored as a vertex record whose location has no meaning, hence the zeros.
    write_r12_vertex(context, layer, paper, {0.0, 0.0, 0.0});
    // Any other colour kind is left out, and the face then has no colour group of its own.
    if (face.color && (face.color->is_by_block() || face.color->is_index() || face.color->is_rgb())) {
      w.write_color(62, *face.color);
    }
    w.write_i16(70, 128);
    for (int i = 0; i < 4; ++i) {
      const std::int16_t index = face.vertex_indices[static_cast<std::size_t>(i)];
      // Index 0 means an unused corner: a triangle 1, 2, 3, 0 writes groups 71 to 73 only.
      // Negative indices, which mark invisible edges, pass through with their sign.
      if (index != 0) w.write_i16(71 + i, index);
    }
  }
  write_r12_seqend(context, layer, paper);
}

void write_r12_polygon_mesh(R12WriterContext& context, const PolygonMesh& mesh, bool paper) {
  TextWriter& w = context.writer;
  const std::string_view layer = mesh.common.layer.view();
  // Keeps closed in M (1), spline-fit (4) and closed in N (32), and forces the mesh bit 16: flags
  // 0x21 become 0x31.
  write_r12_polyline_header(context, mesh.common, paper, static_cast<std::int16_t>((mesh.flags & 0x25) | 16),
                            mesh.elevation);
  w.write_i16(71, mesh.m_vertex_count);
  w.write_i16(72, mesh.n_vertex_count);
  if (mesh.m_density != 0 || mesh.n_density != 0) {
    w.write_i16(73, mesh.m_density);
    w.write_i16(74, mesh.n_density);
  }
  write_r12_extrusion(w, mesh.normal);
  for (const MeshVertex& vertex : mesh.vertices) {
    write_r12_vertex(context, layer, paper, vertex.location);
    w.write_i16(70, 64);
  }
  write_r12_seqend(context, layer, paper);
}

void write_r12_ellipse(R12WriterContext& context, const Ellipse& ellipse, bool paper) {
  std::vector<Vector3> points = ellipse_polyline_points(ellipse);
  std::int16_t flags = 0;
  // A full ellipse repeats its first point at the end. That copy is dropped and the closed flag
  // draws the last segment instead, so five points become four vertices with flag 1. Two
  // coincident points are left alone.
  if (points.size() > 2 && points.back().distance(points.front()) <= 1e-9) {
    points.pop_back();
    flags = 1;
  }
  write_r12_polyline_from_points(context, ellipse.common, paper, points, flags, ellipse.normal);
}

}  // namespace

void write_r12_polyline_header(R12WriterContext& context, const CadEntityCommon& common, bool in_paper_space,
                               std::int16_t flags, double elevation) {
  TextWriter& w = context.writer;
  w.write_string(0, "POLYLINE");
  write_r12_common_groups(context, common, in_paper_space);
  w.write_i16(66, 1);
  // Only z has meaning here: it is the elevation, and x and y are zero by rule of the format.
  w.write_point3d(10, 0.0, 0.0, elevation);
  w.write_i16(70, flags);
}

// Chooses between a flat and a 3D polyline. It is flat only if the normal is +Z and all points
// share one z, both within 1e-9; then that z becomes the elevation. Otherwise bit 8 is added and
// each vertex gets 32, so a closed tilted ellipse has flags 9. The normal is only tested, not
// written, so a tilted curve has to take the 3D path. Fewer than two points write nothing.
void write_r12_polyline_from_points(R12WriterContext& context, const CadEntityCommon& common, bool in_paper_space,
                                    const std::vector<Vector3>& points, std::int16_t flags, const Vector3& normal) {
  if (points.size() < 2) return;
  const double nz = normal.z - 1.0;
  bool planar = std::sqrt(normal.x * normal.x + normal.y * normal.y + nz * nz) < 1e-9;
  for (std::size_t i = 1; planar && i < points.size(); ++i) {
    planar = std::fabs(points[i].z - points[0].z) < 1e-9;
  }
  const std::int16_t vertex_flags = planar ? 0 : 32;
  write_r12_polyline_header(context, common, in_paper_space, planar ? flags : static_cast<std::int16_t>(flags | 8),
                            planar ? points[0].z : 0.0);
  const std::string_view layer = common.layer.view();
  for (const Vector3& point : points) {
    write_r12_vertex(context, layer, in_paper_space, point);
    context.writer.write_i16(70, vertex_flags);
  }
  write_r12_seqend(context, layer, in_paper_space);
}

// True means the kind belongs to this family, not that a record was written: an oversized polyface
// mesh or a curve with fewer than two points still gives true. False leaves the entity to the
// caller.
bool write_r12_polyline_entity(R12WriterContext& context, const CadEntity& entity, bool in_paper_space) {
  if (const auto* ellipse = entity.get_if<Ellipse>()) {
    write_r12_ellipse(context, *ellipse, in_paper_space);
  } else if (const auto* polyline = entity.get_if<Polyline>()) {
    write_r12_plain_polyline(context, *polyline, in_paper_space);
  } else if (const auto* polyline_2d = entity.get_if<Polyline2D>()) {
    write_r12_polyline_2d(context, *polyline_2d, in_paper_space);
  } else if (const auto* polyline_3d = entity.get_if<Polyline3D>()) {
    write_r12_polyline_3d(context, *polyline_3d, in_paper_space);
  } else if (const auto* lwpolyline = entity.get_if<LwPolyline>()) {
    write_r12_lwpolyline(context, *lwpolyline, in_paper_space);
  } else if (const auto* spline = entity.get_if<Spline>()) {
    write_r12_polyline_from_points(context, spline->common, in_paper_space, spline_polyline_points(*spline), 0,
                                   spline->normal);
  } else if (const auto* helix = entity.get_if<Helix>()) {
    // A normal other than +Z fails the flat test, so a helix is always written as a 3D polyline.
    write_r12_polyline_from_points(context, helix->common, in_paper_space, spline_polyline_points(helix->spline), 0,
                                   {1.0, 0.0, 0.0});
  } else if (const auto* polyface = entity.get_if<PolyfaceMesh>()) {
    write_r12_polyface_mesh(context, *polyface, in_paper_space);
  } else if (const auto* mesh = entity.get_if<PolygonMesh>()) {
    write_r12_polygon_mesh(context, *mesh, in_paper_space);
  } else {
    return false;
  }
  return true;
}

}  // namespace kestrand
