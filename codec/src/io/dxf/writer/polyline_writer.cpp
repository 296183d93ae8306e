// Polyline kinds: the classic POLYLINE record with its VERTEX run and SEQEND,
// and LWPOLYLINE.
#include "io/dxf/writer/entity_writer_p.h"

namespace kestrand {
namespace {

// Turns the polyline family of entities into DXF group runs on the context's writer. The classic
// kinds open with polyline_head, add their own flags and counts, then write extended data, one
// VERTEX record per vertex and a closing SEQEND, all pointing back to the polyline by its handle.
// write_lwpolyline, and write_polyline_2d when the entity is simple enough, put the vertices
// inside one LWPOLYLINE record instead. Group order carries meaning: a 0 group starts a new
// record, so whatever belongs to the polyline must go out before its first vertex. Handles are
// drawn from the context in output order.
void polyline_head(SectionWriterContext& c, const CadEntityCommon& common, std::uint64_t owner,
                   std::string_view marker, double elevation) {
  DxfGroupWriter& w = c.writer;
  w.write_string(0, "POLYLINE");
  write_common_entity_groups(c, common, owner);
  w.write_string(100, marker);
  w.write_i16(66, 1);
  w.write_point3d(10, 0.0, 0.0, elevation);
}

// Writes the start of a VERTEX record and leaves it open, so the caller adds location and flags
// straight after. The handle in 330 is the polyline's, not that of the block holding it. A null
// owner_color means no colour group at all; a by-layer colour is left out too, as absence already
// says that.
void vertex_head(SectionWriterContext& c, std::uint64_t handle, std::uint64_t owner, std::string_view layer,
                 const CadColor* owner_color, std::string_view marker) {
  DxfGroupWriter& w = c.writer;
  w.write_string(0, "VERTEX");
  w.write_handle(5, handle);
  w.write_handle(330, owner);
  w.write_string(100, "AcDbEntity");
  w.write_string(8, layer);
  if (owner_color != nullptr && !owner_color->is_by_layer()) w.write_color(62, *owner_color);
  w.write_string(100, "AcDbVertex");
  w.write_string(100, marker);
}

}  // namespace

void write_polyline(SectionWriterContext& c, const Polyline& e, std::uint64_t owner) {
  DxfGroupWriter& w = c.writer;
  polyline_head(c, e.common, owner, "AcDb3dPolyline", 0.0);
  // Keeps the closed bit alone and adds the 3D polyline bit: flags 5 give (5 & 1) | 8 = 9, flags 4
  // give 8.
  w.write_i16(70, (e.flags & 1) | 8);
  // Extended data has to precede the loop; after the first VERTEX it would attach to that vertex.
  write_xdata(c, e.common.extended_data);
  for (const PolylineVertex& vertex : e.vertices) {
    vertex_head(c, c.take_handle(), e.common.handle, e.common.layer, &e.common.color, "AcDb3dPolylineVertex");
    w.write_point3d(10, vertex.location);
    w.write_i16(70, 32);
  }
  write_seqend(c, c.take_handle(), e.common.handle, e.common.layer);
}

void write_polyline_2d(SectionWriterContext& c, const Polyline2D& e, std::uint64_t owner) {
  DxfGroupWriter& w = c.writer;
  // The mask lets through bits 1 and 128 alone: flags 129 & 0xFF7E is 0 and stays lightweight,
  // while flags 4 leave 4 and force the classic record. Curve fitting, or an output version before
  // AC1015, forces it as well.
  bool lightweight = c.at_least(DwgVersion::AC1015) && (e.flags & 0xFF7E) == 0 && e.curve_type == 0;
  for (const Vertex2D& vertex : e.vertices) {
    // One vertex with flags is enough to lose the compact form, since LWPOLYLINE has no group for
    // vertex flags.
    if (vertex.flags != 0) lightweight = false;
  }
  if (lightweight) {
    w.write_string(0, "LWPOLYLINE");
    write_common_entity_groups(c, e.common, owner);
    w.write_string(100, "AcDbPolyline");
    // The count must equal the number of 10 groups that follow, so both come from the same vector.
    w.write_i32(90, static_cast<std::int64_t>(e.vertices.size()));
    w.write_i16(70, e.flags);
    w.write_double(38, e.elevation);
    if (e.thickness != 0.0) w.write_double(39, e.thickness);
    for (const Vertex2D& vertex : e.vertices) {
      // Group 10 opens a vertex; the 40, 41, 42 and 91 after it belong to that vertex until the
      // next 10.
      w.write_point2d(10, vertex.location.x, vertex.location.y);
      // A zero vertex width takes the polyline's default: with a default of 0.5, a vertex width of
      // 0 is written as 0.5 and one of 0.2 stays 0.2. The record has no separate group for
      // differing default widths.
      w.write_double(40, vertex.start_width != 0.0 ? vertex.start_width : e.start_width);
      w.write_double(41, vertex.end_width != 0.0 ? vertex.end_width : e.end_width);
      w.write_double(42, vertex.bulge);
      if (vertex.id != 0) w.write_i32(91, vertex.id);
    }
    write_extrusion(w, e.normal);
    write_xdata(c, e.common.extended_data);
    return;
  }
  // The classic form keeps the elevation as the z of the head's dummy point instead of in group
  // 38.
  polyline_head(c, e.common, owner, "AcDb2dPolyline", e.elevation);
  w.write_i16(70, e.flags);
  if (e.thickness != 0.0) w.write_double(39, e.thickness);
  // Default widths for the vertices; an absent group reads as 0, so zero is not written.
  if (e.start_width != 0.0) w.write_double(40, e.start_width);
  if (e.end_width != 0.0) w.write_double(41, e.end_width);
  write_extrusion(w, e.normal);
  write_xdata(c, e.common.extended_data);
  for (const Vertex2D& vertex : e.vertices) {
    vertex_head(c, c.take_handle(), e.common.handle, e.common.layer, &e.common.color, "AcDb2dVertex");
    w.write_point3d(10, vertex.location);
    // A vertex width equal to the polyline's default width is left to the
    // default, as the reader gives it back; writing it would make the reader
    // drop the default widths of the polyline.
    if (vertex.start_width != e.start_width) w.write_double(40, vertex.start_width);
    if (vertex.end_width != e.end_width) w.write_double(41, vertex.end_width);
    if (vertex.bulge != 0.0) w.write_double(42, vertex.bulge);
    w.write_i16(70, vertex.flags);
    // Stored in radians, written in degrees: a direction of pi/2 goes out as 90.
    w.write_double(50, vertex.tangent_direction * kDegreesPerRadian);
  }
  write_seqend(c, c.take_handle(), e.common.handle, e.common.layer);
}

void write_polyline_3d(SectionWriterContext& c, const Polyline3D& e, std::uint64_t owner) {
  DxfGroupWriter& w = c.writer;
  polyline_head(c, e.common, owner, "AcDb3dPolyline", e.elevation);
  w.write_i16(70, e.dxf_flags());
  if (e.curve_type != 0) w.write_i16(75, e.curve_type);
  write_xdata(c, e.common.extended_data);
  for (const Vertex3D& vertex : e.vertices) {
    // A vertex here has its own handle and layer, which are passed on, but it still takes the
    // polyline's colour.
    vertex_head(c, c.handle_or_new(vertex.handle), e.common.handle, vertex.layer, &e.common.color,
                "AcDb3dPolylineVertex");
    w.write_point3d(10, vertex.location);
    w.write_i16(70, vertex.flags);
  }
  write_seqend(c, c.take_handle(), e.common.handle, e.common.layer);
}

void write_lwpolyline(SectionWriterContext& c, const LwPolyline& e, std::uint64_t owner) {
  DxfGroupWriter& w = c.writer;
  w.write_string(0, "LWPOLYLINE");
  write_common_entity_groups(c, e.common, owner);
  w.write_string(100, "AcDbPolyline");
  w.write_i32(90, static_cast<std::int64_t>(e.vertices.size()));
  // The flags come from dxf_flags() and not from a raw field, so a change to the flag mapping
  // belongs there.
  w.write_i16(70, e.dxf_flags());
  w.write_double(38, e.elevation);
  if (e.thickness != 0.0) w.write_double(39, e.thickness);
  // One width for the whole polyline, left out when zero; the per-vertex widths below are written
  // either way.
  if (e.constant_width != 0.0) w.write_double(43, e.constant_width);
  for (const LwPolylineVertex& vertex : e.vertices) {
    w.write_point2d(10, vertex.x, vertex.y);
    w.write_double(40, vertex.start_width);
    w.write_double(41, vertex.end_width);
    w.write_double(42, vertex.bulge);
    if (vertex.id != 0) w.write_i32(91, vertex.id);
  }
  write_extrusion(w, e.normal);
}

void write_polyface_mesh(SectionWriterContext& c, const PolyfaceMesh& e, std::uint64_t owner) {
  DxfGroupWriter& w = c.writer;
  polyline_head(c, e.common, owner, "AcDbPolyFaceMesh", e.elevation);
  w.write_i16(70, e.flags);
  // Location vertices and faces are counted apart, although both go out as VERTEX records. The
  // loops below must keep vertices first, because faces refer to them by position.
  w.write_i16(71, static_cast<std::int64_t>(e.vertices.size()));
  w.write_i16(72, static_cast<std::int64_t>(e.faces.size()));
  write_xdata(c, e.common.extended_data);
  for (const PolyfaceVertex& vertex : e.vertices) {
    // The null colour keeps the polyline's colour off these vertices.
    vertex_head(c, c.handle_or_new(vertex.common.handle), e.common.handle, vertex.common.layer, nullptr,
                "AcDbPolyFaceMeshVertex");
    w.write_point3d(10, vertex.location);
    // Adds 64 and 128, the mark of a location vertex: flags 0 become 192. Face records carry 128
    // without 64, which is how a reader tells the two apart.
    w.write_i16(70, vertex.flags | 192);
  }
  for (const PolyfaceFaceRecord& face : e.faces) {
    // Spelled out instead of calling vertex_head, because a face record has no AcDbVertex marker
    // and carries a colour of its own.
    w.write_string(0, "VERTEX");
    w.write_handle(5, c.handle_or_new(face.common.handle));
    w.write_handle(330, e.common.handle);
    w.write_string(100, "AcDbEntity");
    w.write_string(8, face.common.layer);
    if (face.color) {
      // A true colour needs the 24-bit group 420; other colours go out as a number in 62.
      if (face.color->is_rgb()) {
        w.write_i32(420, face.color->rgb24());
      } else {
        w.write_i16(62, inline_color_number(*face.color));
      }
    }
    w.write_string(100, "AcDbFaceRecord");
    // A face has no place of its own, so the point is a dummy at the origin.
    w.write_point3d(10, 0.0, 0.0, 0.0);
    w.write_i16(70, face.flags | 128);
    for (std::size_t i = 0; i < 4; ++i) {
      // The fourth corner is written only when the face has one.
      if (i == 3 && face.vertex_indices[3] == 0) break;
      // Corners use codes 71 to 74: indices 1, 2, 3, 0 give 71, 72 and 73 and stop. A zero in one
      // of the first three is still written.
      w.write_i16(71 + static_cast<std::int32_t>(i), face.vertex_indices[i]);
    }
  }
  // A missing stored handle is passed as 0, the value that stands for no handle.
  write_seqend(c, c.handle_or_new(e.seqend_handle.value_or(0)), e.common.handle, e.common.layer);
}

void write_polygon_mesh(SectionWriterContext& c, const PolygonMesh& e, std::uint64_t owner) {
  DxfGroupWriter& w = c.writer;
  polyline_head(c, e.common, owner, "AcDbPolygonMesh", 0.0);
  // Adds the polygon mesh bit whatever the entity holds: flags 1 become 17.
  w.write_i16(70, e.flags | 16);
  // The grid size is taken from the entity and not checked against the vertex list, so whoever
  // builds the mesh must keep the two in step.
  w.write_i16(71, e.m_vertex_count);
  w.write_i16(72, e.n_vertex_count);
  w.write_i16(73, e.m_density);
  w.write_i16(74, e.n_density);
  w.write_i16(75, e.curve_type);
  write_extrusion(w, e.normal);
  write_xdata(c, e.common.extended_data);
  for (const MeshVertex& vertex : e.vertices) {
    vertex_head(c, c.handle_or_new(vertex.common.handle), e.common.handle, vertex.common.layer, &e.common.color,
                "AcDbPolygonMeshVertex");
    w.write_point3d(10, vertex.location);
    if (vertex.flags != 0) w.write_i16(70, vertex.flags);
  }
  write_seqend(c, c.take_handle(), e.common.handle, e.common.layer);
}

}  // namespace kestrand
