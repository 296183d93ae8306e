// The polyline records: LWPOLYLINE as one record, and the heavy polylines as
// a POLYLINE record, its VERTEX (and face) records and a SEQEND, with the
// handles of the owned records and the links of the chain.
#include <functional>

#include "io/dwg/dwg_stream_writers/object_writer/entity_writers.h"

namespace kestrand {

namespace {

void put_polyline_point(BitWriter& main, const Vector3& p) { main.write_bd_point(p.x, p.y, p.z); }

// Returns the counter's value and then advances it: with the counter at 80 the caller gets 80 and
// the next call gives 81. Handle numbers therefore follow the order of the calls.
std::uint64_t take_new_handle(DwgObjectWriter& writer) { return writer.next_free_handle++; }

// Zero stands for no handle and draws a new one. A nonzero handle is kept and the counter does not
// move.
std::uint64_t own_or_new_handle(DwgObjectWriter& writer, std::uint64_t own) {
  return own != 0 ? own : take_new_handle(writer);
}

// The common data of a VERTEX or SEQEND that the polyline owns.
CadEntityCommon owned_record_common(const CadEntityCommon& polyline, std::uint64_t handle) {
  // Fields not set below keep their defaults. The linetype is by layer, whatever linetype the
  // polyline itself has.
  CadEntityCommon common;
  common.handle = handle;
  common.owner_handle = polyline.handle;
  common.layer = polyline.layer;
  common.color = polyline.color;
  common.linetype = SharedName::by_layer();
  return common;
}

// One owned record of the chain: its common data, its fields and framing.
struct OwnedRecord {
  std::int16_t type_code = 0;
  CadEntityCommon common;
  // Called after the common data is written and before the record is finished, so it must write
  // just the type's own fields.
  std::function<void(DwgObjectWriter&)> fields;
};

// Writes the polyline's record, then the owned records in list order, then the SEQEND. The
// polyline's record refers to all of them by handle, so each handle must be settled before this is
// called; header adds the fields special to the polyline type.
void write_polyline_chain(DwgObjectWriter& writer, std::int16_t type_code, const CadEntityCommon& polyline,
                          const std::function<void(BitWriter&)>& header, std::vector<OwnedRecord>& owned,
                          std::uint64_t seqend_handle) {
  write_common_entity_data(writer, type_code, polyline);
  BitWriter& m = writer.main();
  header(m);
  BitWriter& refs = writer.handles();
  // From version class 3 on the record gives a count and a hard-owner reference to each owned
  // record. Below that it gives soft pointers to the first and last only, both 0 for an empty
  // list. With vertices 81, 82 and 83 the older form names 81 and 83, and 82 is reached through
  // the links set further down.
  if (writer.version_class >= 3) {
    m.write_bit_long(static_cast<std::int32_t>(owned.size()));
  } else {
    refs.write_handle_reference(4, owned.empty() ? 0 : owned.front().common.handle);
    refs.write_handle_reference(4, owned.empty() ? 0 : owned.back().common.handle);
  }
  if (writer.version_class >= 3) {
    for (const OwnedRecord& record : owned) refs.write_handle_reference(3, record.common.handle);
  }
  refs.write_handle_reference(3, seqend_handle);
  // Closes the polyline's record before the first owned one starts, as they all go through the
  // same writer.
  finish_object_record(writer, polyline.handle);

  // These hold the polyline's own neighbours among the drawing's entities. The loop reuses the
  // fields for the links inside the chain, so they are put back at the end for the caller.
  const std::optional<std::uint64_t> saved_previous = writer.previous_entity;
  const std::optional<std::uint64_t> saved_next = writer.next_entity;
  for (std::size_t i = 0; i < owned.size(); ++i) {
    // Links stay inside the chain: the first record has no previous and the last has no next. In
    // the chain 81, 82, 83 the middle record gets 81 and 83.
    writer.previous_entity = i > 0 ? std::optional<std::uint64_t>(owned[i - 1].common.handle) : std::nullopt;
    writer.next_entity = i + 1 < owned.size() ? std::optional<std::uint64_t>(owned[i + 1].common.handle) : std::nullopt;
    write_common_entity_data(writer, owned[i].type_code, owned[i].common);
    owned[i].fields(writer);
    finish_object_record(writer, owned[i].common.handle);
  }
  // The SEQEND takes no part in the links, so the last record's neighbours must not leak into its
  // common data.
  writer.previous_entity.reset();
  writer.next_entity.reset();
  // Must use the handle already given as a reference in the polyline's record.
  write_common_entity_data(writer, 6, owned_record_common(polyline, seqend_handle));
  finish_object_record(writer, seqend_handle);
  writer.previous_entity = saved_previous;
  writer.next_entity = saved_next;
}

// Shared by both 3-D polyline writers. Vertices keep their stored handles where they have one, but
// take layer and colour from the polyline.
void write_vertex_3d_records(DwgObjectWriter& writer, const CadEntityCommon& common, const std::vector<Vertex3D>& vertices,
                             std::uint8_t curve_type, std::uint8_t flags) {
  std::vector<OwnedRecord> owned;
  owned.reserve(vertices.size());
  for (const Vertex3D& vertex : vertices) {
    OwnedRecord record{11, owned_record_common(common, own_or_new_handle(writer, vertex.handle)), nullptr};
    // The fields are written later, inside the chain writer, so the closure holds its own copy
    // instead of a reference to the loop variable.
    const Vertex3D copy = vertex;
    record.fields = [copy](DwgObjectWriter& w) {
      w.main().write_raw_char(static_cast<std::uint8_t>(copy.flags));
      put_polyline_point(w.main(), copy.location);
    };
    owned.push_back(std::move(record));
  }
  // Drawn after the vertices' handles. With the counter at 80 and two vertices lacking handles,
  // they get 80 and 81 and the SEQEND gets 82.
  const std::uint64_t seqend = take_new_handle(writer);
  write_polyline_chain(
      writer, 16, common,
      [&](BitWriter& m) {
        m.write_raw_char(curve_type);
        m.write_raw_char(flags);
      },
      owned, seqend);
}

// Turns the smoothing type into the record's own code: 5 (quadratic B-spline) gives 1, 6 (cubic
// B-spline) gives 2, and anything else counts as unsmoothed.
std::uint8_t smooth_curve_type(std::uint8_t smooth) { return smooth == 5 ? 1 : smooth == 6 ? 2 : 0; }

}  // namespace

// The flags tell a reader which optional fields and lists are present, so each flag bit and the
// write it governs have to change together.
void write_lwpolyline_record(DwgObjectWriter& writer, const LwPolyline& polyline) {
  const auto& vertices = polyline.vertices;
  bool bulges = false;
  bool widths = false;
  bool ids = false;
  // A single vertex with a nonzero value switches the list on for all of them, since a list has
  // one entry per vertex.
  for (const LwPolylineVertex& vertex : vertices) {
    bulges = bulges || vertex.bulge != 0.0;
    widths = widths || vertex.start_width != 0.0 || vertex.end_width != 0.0;
    ids = ids || vertex.id != 0;
  }
  // Clearing ids here drops the flag bit, the count and the list together for version classes
  // below 5.
  ids = ids && writer.version_class >= 5;
  const Vector3& n = polyline.normal;
  // Exact comparison: only a normal of precisely (0, 0, 1) is left out of the record.
  const bool extruded = !(n.x == 0.0 && n.y == 0.0 && n.z == 1.0);
  // A closed polyline with a bulge and a thickness, and nothing else set, gets 512 + 16 + 2 = 530.
  std::int16_t flags = 0;
  if (extruded) flags |= 1;
  if (polyline.thickness != 0.0) flags |= 2;
  if (polyline.constant_width != 0.0) flags |= 4;
  if (polyline.elevation != 0.0) flags |= 8;
  if (bulges) flags |= 16;
  if (widths) flags |= 32;
  if (polyline.plinegen) flags |= 256;
  if (polyline.closed) flags |= 512;
  if (ids) flags |= 1024;
  write_common_entity_data(writer, 77, polyline.common);
  BitWriter& m = writer.main();
  m.write_bit_short(flags);
  // The optional fields do not follow the order of their bits: width (4), elevation (8), thickness
  // (2), then normal (1).
  if (flags & 4) m.write_bit_double(polyline.constant_width);
  if (flags & 8) m.write_bit_double(polyline.elevation);
  if (flags & 2) m.write_bit_double(polyline.thickness);
  if (flags & 1) put_polyline_point(m, n);
  const auto count = static_cast<std::int32_t>(vertices.size());
  // The counts of all the lists come before any point, in the order bulges, ids, widths. The lists
  // after the points keep that same order.
  m.write_bit_long(count);
  if (bulges) m.write_bit_long(count);
  if (ids) m.write_bit_long(count);
  if (widths) m.write_bit_long(count);
  for (std::size_t i = 0; i < vertices.size(); ++i) {
    // The first point has no predecessor and is stored in full, as is every point up to version
    // class 1. Later points are coded against the one before: from (0, 0) to (10, 0) the y equals
    // its default and needs no coordinate bytes.
    if (writer.version_class <= 1 || i == 0) {
      m.write_2rd(vertices[i].x, vertices[i].y);
    } else {
      m.write_bit_double_with_default(vertices[i].x, vertices[i - 1].x);
      m.write_bit_double_with_default(vertices[i].y, vertices[i - 1].y);
    }
  }
  if (bulges) {
    for (const LwPolylineVertex& vertex : vertices) m.write_bit_double(vertex.bulge);
  }
  if (ids) {
    for (const LwPolylineVertex& vertex : vertices) m.write_bit_long(vertex.id);
  }
  if (widths) {
    for (const LwPolylineVertex& vertex : vertices) {
      m.write_bit_double(vertex.start_width);
      m.write_bit_double(vertex.end_width);
    }
  }
  finish_object_record(writer, polyline.common.handle);
}

// Every vertex gets a new handle here, unlike in the 3-D and mesh writers, which keep stored ones.
void write_polyline_2d_record(DwgObjectWriter& writer, const Polyline2D& polyline) {
  std::vector<OwnedRecord> owned;
  owned.reserve(polyline.vertices.size());
  const bool with_id = writer.version_class >= 5;
  for (const Vertex2D& vertex : polyline.vertices) {
    OwnedRecord record{10, owned_record_common(polyline.common, take_new_handle(writer)), nullptr};
    const Vertex2D copy = vertex;
    record.fields = [copy, with_id](DwgObjectWriter& w) {
      BitWriter& m = w.main();
      m.write_raw_char(copy.flags);
      put_polyline_point(m, copy.location);
      // Equal nonzero widths are folded into one negative number: 0.5 and 0.5 become -0.5, and no
      // end width follows. Zero widths take the other branch, because a negated zero does not
      // compare as negative and a reader would still expect the second value.
      if (copy.start_width != 0.0 && copy.start_width == copy.end_width) {
        m.write_bit_double(-copy.start_width);
      } else {
        m.write_bit_double(copy.start_width);
        m.write_bit_double(copy.end_width);
      }
      m.write_bit_double(copy.bulge);
      if (with_id) m.write_bit_long(copy.id);
      m.write_bit_double(copy.tangent_direction);
    };
    owned.push_back(std::move(record));
  }
  const std::uint64_t seqend = take_new_handle(writer);
  write_polyline_chain(
      writer, 15, polyline.common,
      [&](BitWriter& m) {
        m.write_bit_short(polyline.flags);
        m.write_bit_short(polyline.curve_type);
        m.write_bit_double(polyline.start_width);
        m.write_bit_double(polyline.end_width);
        m.write_bit_thickness(polyline.thickness);
        m.write_bit_double(polyline.elevation);
        m.write_bit_extrusion(polyline.normal.x, polyline.normal.y, polyline.normal.z);
      },
      owned, seqend);
}

// The curve type is translated to the record's code, while the flags are narrowed to the single
// byte the record has for them.
void write_polyline_3d_record(DwgObjectWriter& writer, const Polyline3D& polyline) {
  write_vertex_3d_records(writer, polyline.common, polyline.vertices, smooth_curve_type(polyline.curve_type),
                          static_cast<std::uint8_t>(polyline.dxf_flags()));
}

// Written as a 3-D polyline with flags 1 (closed) or 0 and no smoothing, as the
// POLYLINE_3D record rules give it; the VERTEX records take the polyline's layer.
void write_polyline_as_3d_record(DwgObjectWriter& writer, const Polyline& polyline) {
  // Just the location and flags are carried over; the other fields stay at the defaults of
  // Vertex3D.
  std::vector<Vertex3D> vertices;
  vertices.reserve(polyline.vertices.size());
  for (const PolylineVertex& vertex : polyline.vertices) {
    Vertex3D converted;
    converted.location = vertex.location;
    converted.flags = vertex.flags;
    vertices.push_back(std::move(converted));
  }
  // Keeps the closed bit alone, so flags of 9 are written as 1 and flags of 8 as 0.
  write_vertex_3d_records(writer, polyline.common, vertices, 0, (polyline.flags & 1) != 0 ? 1 : 0);
}

// Of a vertex's own common data only the handle is used; layer and colour come from the mesh.
void write_polygon_mesh_record(DwgObjectWriter& writer, const PolygonMesh& mesh) {
  std::vector<OwnedRecord> owned;
  owned.reserve(mesh.vertices.size());
  for (const MeshVertex& vertex : mesh.vertices) {
    OwnedRecord record{12, owned_record_common(mesh.common, own_or_new_handle(writer, vertex.common.handle)), nullptr};
    const Vector3 location = vertex.location;
    const std::int16_t flags = vertex.flags;
    record.fields = [location, flags](DwgObjectWriter& w) {
      w.main().write_raw_char(static_cast<std::uint8_t>(flags));
      put_polyline_point(w.main(), location);
    };
    owned.push_back(std::move(record));
  }
  const std::uint64_t seqend = take_new_handle(writer);
  write_polyline_chain(
      writer, 30, mesh.common,
      [&](BitWriter& m) {
        m.write_bit_short(mesh.flags);
        m.write_bit_short(mesh.curve_type);
        m.write_bit_short(mesh.m_vertex_count);
        m.write_bit_short(mesh.n_vertex_count);
        m.write_bit_short(mesh.m_density);
        m.write_bit_short(mesh.n_density);
      },
      owned, seqend);
}

// Vertices and faces share one owned list, vertices first, so the links run from the last vertex
// on to the first face.
void write_polyface_mesh_record(DwgObjectWriter& writer, const PolyfaceMesh& mesh) {
  std::vector<OwnedRecord> owned;
  owned.reserve(mesh.vertices.size() + mesh.faces.size());
  for (const PolyfaceVertex& vertex : mesh.vertices) {
    // The vertex keeps its own layer, colour and other common data. Only a missing handle is
    // filled in, and the owner is set to the mesh.
    CadEntityCommon common = vertex.common;
    common.handle = own_or_new_handle(writer, vertex.common.handle);
    common.owner_handle = mesh.common.handle;
    const Vector3 location = vertex.location;
    const std::int16_t flags = vertex.flags;
    owned.push_back({13, std::move(common), [location, flags](DwgObjectWriter& w) {
                       w.main().write_raw_char(static_cast<std::uint8_t>(flags));
                       put_polyline_point(w.main(), location);
                     }});
  }
  for (const PolyfaceFaceRecord& face : mesh.faces) {
    CadEntityCommon common = face.common;
    common.handle = own_or_new_handle(writer, face.common.handle);
    common.owner_handle = mesh.common.handle;
    const std::array<std::int16_t, 4> indices = face.vertex_indices;
    owned.push_back({14, std::move(common), [indices](DwgObjectWriter& w) {
                       // All four indices are written, whatever their values, as the record has no
                       // count for them.
                       for (std::int16_t index : indices) w.main().write_bit_short(index);
                     }});
  }
  // A stored SEQEND handle is reused when it is present and nonzero; otherwise a new one is drawn
  // after those of the vertices and faces.
  const std::uint64_t seqend = mesh.seqend_handle && *mesh.seqend_handle != 0 ? *mesh.seqend_handle
                                                                               : take_new_handle(writer);
  write_polyline_chain(
      writer, 29, mesh.common,
      [&](BitWriter& m) {
        // These two counts show where the owned list changes from vertices to faces.
        m.write_bit_short(static_cast<std::int16_t>(mesh.vertices.size()));
        m.write_bit_short(static_cast<std::int16_t>(mesh.faces.size()));
      },
      owned, seqend);
}

}  // namespace kestrand
