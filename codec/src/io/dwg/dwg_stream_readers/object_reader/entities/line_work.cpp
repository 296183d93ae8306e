// Bodies of the plain line-work entities: LINE, ARC, CIRCLE, POINT, ELLIPSE,
// SOLID/TRACE, 3DFACE and SHAPE.
#include "io/dwg/dwg_stream_readers/object_reader.h"
#include "io/dwg/dwg_stream_readers/object_reader/entities/entity_fields_p.h"

namespace kestrand {

using entity_fields::bd3;
using entity_fields::flag;
using entity_fields::vec;

void DwgObjectReader::read_line(Line& out, MergedReader& reader, DwgVersionClass version_class) {
  if (version_class == 1) {
    out.start = bd3(reader);
    out.end = bd3(reader);
  } else {
    // From AC1015 the end point is stored against the start point and the Z
    // pair may be left out altogether.
    const bool z_is_zero = flag(reader);
    out.start.x = reader.read_raw_double();
    out.end.x = reader.read_bit_double_with_default(out.start.x);
    out.start.y = reader.read_raw_double();
    out.end.y = reader.read_bit_double_with_default(out.start.y);
    if (z_is_zero) {
      out.start.z = 0.0;
      out.end.z = 0.0;
    } else {
      out.start.z = reader.read_raw_double();
      out.end.z = reader.read_bit_double_with_default(out.start.z);
    }
  }
  out.thickness = reader.read_bit_thickness();
  out.normal = vec(reader.read_bit_extrusion());
}

void DwgObjectReader::read_arc(Arc& out, MergedReader& reader) {
  out.center = bd3(reader);
  out.radius = reader.read_bit_double();
  out.thickness = reader.read_bit_thickness();
  out.normal = vec(reader.read_bit_extrusion());
  out.start_angle = reader.read_bit_double();
  out.end_angle = reader.read_bit_double();
}

void DwgObjectReader::read_circle(Circle& out, MergedReader& reader) {
  out.center = bd3(reader);
  out.radius = reader.read_bit_double();
  out.thickness = reader.read_bit_thickness();
  out.normal = vec(reader.read_bit_extrusion());
}

void DwgObjectReader::read_point(Point& out, MergedReader& reader) {
  out.location = bd3(reader);
  out.thickness = reader.read_bit_thickness();
  out.normal = vec(reader.read_bit_extrusion());
  out.x_axis_angle = reader.read_bit_double();
}

void DwgObjectReader::read_ellipse(Ellipse& out, MergedReader& reader) {
  out.center = bd3(reader);
  out.major_axis = bd3(reader);
  out.normal = bd3(reader);  // always three BD, never the short extrusion form
  out.ratio = reader.read_bit_double();
  out.start_parameter = reader.read_bit_double();
  out.end_parameter = reader.read_bit_double();
}

void DwgObjectReader::read_solid(Solid& out, MergedReader& reader) {
  out.thickness = reader.read_bit_thickness();
  const double elevation = reader.read_bit_double();
  Vector3* corners[] = {&out.corner1, &out.corner2, &out.corner3, &out.corner4};
  for (Vector3* corner : corners) {
    const auto xy = reader.read_2rd();
    *corner = Vector3{xy[0], xy[1], elevation};
  }
  out.normal = vec(reader.read_bit_extrusion());
}

void DwgObjectReader::read_3dface(Face3D& out, MergedReader& reader, DwgVersionClass version_class) {
  if (version_class == 1) {
    for (Vector3& corner : out.corners) corner = bd3(reader);
    out.invisible_edges = static_cast<std::uint8_t>(reader.read_bit_short());
    return;
  }
  const bool no_flags = flag(reader);
  const bool z_is_zero = flag(reader);
  Vector3& first = out.corners[0];
  first.x = reader.read_raw_double();
  first.y = reader.read_raw_double();
  first.z = z_is_zero ? 0.0 : reader.read_raw_double();
  // Each further corner is stored against the one before it, Z included.
  for (std::size_t i = 1; i < out.corners.size(); ++i) {
    const Vector3& previous = out.corners[i - 1];
    Vector3& corner = out.corners[i];
    corner.x = reader.read_bit_double_with_default(previous.x);
    corner.y = reader.read_bit_double_with_default(previous.y);
    corner.z = reader.read_bit_double_with_default(previous.z);
  }
  // The BS keeps its low byte: the entity's edge flags are a byte, and only
  // bits 0-3 (one per edge) mean anything.
  out.invisible_edges = no_flags ? 0 : static_cast<std::uint8_t>(reader.read_bit_short());
}

void DwgObjectReader::read_shape(Shape& out, MergedReader& reader) {
  out.insertion_point = bd3(reader);
  out.size = reader.read_bit_double();
  out.rotation = reader.read_bit_double();
  out.width_factor = reader.read_bit_double();
  out.oblique_angle = reader.read_bit_double();
  out.thickness = reader.read_bit_double();  // a plain BD in every release
  out.shape_number = static_cast<std::uint16_t>(reader.read_bit_short());
  out.normal = bd3(reader);
  out.style_handle = reader.read_handle_reference();
}

}  // namespace kestrand
