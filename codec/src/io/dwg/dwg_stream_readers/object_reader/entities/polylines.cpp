// Bodies of the old-style POLYLINE headers, their VERTEX and face records, and
// of LWPOLYLINE. A POLYLINE record holds only its header values; its vertices
// are records of their own that the document builder joins to it.
#include <algorithm>

#include "io/dwg/dwg_stream_readers/object_reader.h"
#include "io/dwg/dwg_stream_readers/object_reader/entities/entity_fields_p.h"

namespace kestrand {

using entity_fields::bd3;
using entity_fields::coded_bd;
using entity_fields::vec;

namespace {

// The number of vertex handles that follow, stored from AC1018 on.
std::int32_t owned_count(MergedReader& reader, DwgVersionClass version_class) {
  return version_class >= 3 ? reader.read_bit_long() : 0;
}

}  // namespace

void DwgObjectReader::read_vertex_2d(Vertex2DRecord& out, MergedReader& reader, DwgVersionClass version_class) {
  Vertex2D& vertex = out.vertex;
  vertex.flags = reader.read_raw_char();
  vertex.location = bd3(reader);
  // A negative start width stored as a full double stands for both widths.
  const auto start = coded_bd(reader);
  if (start.code == 0 && start.value < 0.0) {
    vertex.start_width = -start.value;
    vertex.end_width = -start.value;
  } else {
    vertex.start_width = start.value;
    vertex.end_width = reader.read_bit_double();
  }
  vertex.bulge = reader.read_bit_double();
  vertex.id = version_class >= 5 ? reader.read_bit_long() : 0;
  vertex.tangent_direction = reader.read_bit_double();
}

void DwgObjectReader::read_vertex_3d(Vertex3DRecord& out, MergedReader& reader) {
  out.flags = reader.read_raw_char();
  out.point = bd3(reader);
}

void DwgObjectReader::read_pface_face(PfaceFaceRecord& out, MergedReader& reader) {
  for (std::int16_t& index : out.vertex_indices) index = reader.read_bit_short();
}

void DwgObjectReader::read_polyline_2d(Polyline2DRecord& out, MergedReader& reader, DwgVersionClass version_class) {
  out.flags = static_cast<std::uint16_t>(reader.read_bit_short());
  out.curve_type = static_cast<std::uint16_t>(reader.read_bit_short());
  out.start_width = reader.read_bit_double();
  out.end_width = reader.read_bit_double();
  out.thickness = reader.read_bit_thickness();
  out.elevation = reader.read_bit_double();
  out.extrusion = vec(reader.read_bit_extrusion());
  out.owned_count = owned_count(reader, version_class);
}

Polyline3DRecord DwgObjectReader::read_polyline_3d(MergedReader& reader, DwgVersionClass version_class) {
  Polyline3DRecord out;
  out.spline_type = reader.read_raw_char();
  out.closed_flags = reader.read_raw_char();
  out.owned_count = owned_count(reader, version_class);
  return out;
}

PolylinePfaceRecord DwgObjectReader::read_polyline_pface(MergedReader& reader, DwgVersionClass version_class) {
  PolylinePfaceRecord out;
  out.vertex_count = static_cast<std::uint16_t>(reader.read_bit_short());
  out.face_count = static_cast<std::uint16_t>(reader.read_bit_short());
  out.owned_count = owned_count(reader, version_class);
  return out;
}

void DwgObjectReader::read_polyline_mesh(PolylineMeshRecord& out, MergedReader& reader,
                                         DwgVersionClass version_class) {
  out.flags = static_cast<std::uint16_t>(reader.read_bit_short());
  out.curve_type = static_cast<std::uint16_t>(reader.read_bit_short());
  out.m_vertex_count = static_cast<std::uint16_t>(reader.read_bit_short());
  out.n_vertex_count = static_cast<std::uint16_t>(reader.read_bit_short());
  out.m_density = static_cast<std::uint16_t>(reader.read_bit_short());
  out.n_density = static_cast<std::uint16_t>(reader.read_bit_short());
  out.owned_count = owned_count(reader, version_class);
}

void DwgObjectReader::read_lwpolyline(LwPolylineRecord& out, MergedReader& reader, DwgVersionClass version_class,
                                      bool embedded) {
  out.vertices.clear();
  out.flags = static_cast<std::uint16_t>(reader.read_bit_short());
  out.constant_width = (out.flags & 0x4) ? reader.read_bit_double() : 0.0;
  out.elevation = (out.flags & 0x8) ? reader.read_bit_double() : 0.0;
  out.thickness = (out.flags & 0x2) ? reader.read_bit_double() : 0.0;
  out.normal = (out.flags & 0x1) ? bd3(reader) : Vector3{0.0, 0.0, 1.0};

  // From AC1015 the points after the first are stored against the one before;
  // a point then takes at least 4 bits, a plain 2RD point 128.
  const bool plain = version_class == 1 || embedded;
  const std::int64_t n = reader.checked_count_per_item(reader.read_bit_long(), plain ? 128 : 4);
  const std::int64_t bulges = (out.flags & 0x10) ? reader.read_checked_count() : 0;
  const std::int64_t ids = (out.flags & 0x400) ? reader.read_checked_count() : 0;
  const std::int64_t widths = (out.flags & 0x20) ? reader.read_checked_count() : 0;

  const std::int64_t point_bits = plain ? 128 * n : (n > 0 ? 128 + 4 * (n - 1) : 0);
  (void)reader.checked_count_per_item((bulges + ids) * 2 + widths * 4 + point_bits, 1);
  if (bulges > n || ids > n || widths > n) {
    reader.main().record_error("LWPOLYLINE optional array exceeds vertex count");
  }
  // The surplus message fails the main stream like any other, and a failed
  // stream reads only zeros, so the vertex list is left empty then too.
  if (reader.any_failed()) return;

  out.vertices.resize(static_cast<std::size_t>(n));
  for (std::size_t i = 0; i < out.vertices.size(); ++i) {
    LwPolylineVertex& vertex = out.vertices[i];
    if (plain || i == 0) {
      vertex.x = reader.read_raw_double();
      vertex.y = reader.read_raw_double();
    } else {
      vertex.x = reader.read_bit_double_with_default(out.vertices[i - 1].x);
      vertex.y = reader.read_bit_double_with_default(out.vertices[i - 1].y);
    }
  }
  for (std::int64_t i = 0; i < std::min(bulges, n); ++i) {
    out.vertices[static_cast<std::size_t>(i)].bulge = reader.read_bit_double();
  }
  // Vertex ids past the vertex count are still read, so later fields line up.
  for (std::int64_t i = 0; i < ids; ++i) {
    const std::int32_t id = reader.read_bit_long();
    if (i < n) out.vertices[static_cast<std::size_t>(i)].id = id;
  }
  for (std::int64_t i = 0; i < std::min(widths, n); ++i) {
    LwPolylineVertex& vertex = out.vertices[static_cast<std::size_t>(i)];
    vertex.start_width = reader.read_bit_double();
    vertex.end_width = reader.read_bit_double();
  }
}

}  // namespace kestrand
