// The entity writer: one dispatch over the entity kinds. Each kind writes its
// type name, the common entity groups, its subclass markers and its own groups;
// polylines and block references add their dependent VERTEX, ATTRIB and SEQEND
// records. The caller writes the extended data afterwards, except for the kinds
// that place it themselves.
#include <cmath>

#include "io/dxf/writer/entity_writer_p.h"

namespace kestrand {

namespace {

// Like the other body writers below, this one starts at the subclass marker: write_entity has
// already written the type name and the common groups, and the body must follow them directly.
void write_point(SectionWriterContext& c, const Point& e) {
  DxfGroupWriter& w = c.writer;
  w.write_string(100, "AcDbPoint");
  w.write_point3d(10, e.location);
  // Zero thickness is left out because DXF takes 0 as the default of group 39, so a reader ends up
  // with the same value.
  if (e.thickness != 0.0) w.write_double(39, e.thickness);
  write_extrusion(w, e.normal);
  // The record holds radians (as read from DWG); group 50 is in degrees.
  if (e.x_axis_angle != 0.0) w.write_double(50, e.x_axis_angle * kDegreesPerRadian);
}

void write_line(SectionWriterContext& c, const Line& e) {
  DxfGroupWriter& w = c.writer;
  w.write_string(100, "AcDbLine");
  w.write_point3d(10, e.start);
  w.write_point3d(11, e.end);
  if (e.thickness != 0.0) w.write_double(39, e.thickness);
  write_extrusion(w, e.normal);
}

// CIRCLE and ARC share this body, so it takes loose values instead of one of the two records. For
// an arc, write_entity adds the AcDbArc marker and the angles afterwards.
void write_circle_body(DxfGroupWriter& w, const Vector3& center, double radius, double thickness, const Vector3& normal) {
  w.write_string(100, "AcDbCircle");
  w.write_point3d(10, center);
  w.write_double(40, radius);
  if (thickness != 0.0) w.write_double(39, thickness);
  write_extrusion(w, normal);
}

void write_ellipse(SectionWriterContext& c, const Ellipse& e) {
  DxfGroupWriter& w = c.writer;
  w.write_string(100, "AcDbEllipse");
  w.write_point3d(10, e.center);
  // DXF defines group 11 of an ellipse as the end of the major axis relative to the centre, so the
  // vector goes out without adding the centre.
  w.write_point3d(11, e.major_axis);
  w.write_double(40, e.ratio);
  write_extrusion(w, e.normal);
  // Ellipse parameters are in radians in DXF too, so they are not scaled to degrees the way the
  // arc angles are.
  w.write_double(41, e.start_parameter);
  w.write_double(42, e.end_parameter);
}

void write_solid(SectionWriterContext& c, const Solid& e) {
  DxfGroupWriter& w = c.writer;
  // SOLID and TRACE carry this same marker; they differ in the type name that write_entity picks
  // from is_trace.
  w.write_string(100, "AcDbTrace");
  // The corners go out in stored order and must not be sorted around the outline: in DXF the edge
  // of a solid runs 10, 11, 13, 12, so swapping the last two would turn a rectangle into a bow
  // tie.
  w.write_point3d(10, e.corner1);
  w.write_point3d(11, e.corner2);
  w.write_point3d(12, e.corner3);
  w.write_point3d(13, e.corner4);
  if (e.thickness != 0.0) w.write_double(39, e.thickness);
  write_extrusion(w, e.normal);
}

void write_face(SectionWriterContext& c, const Face3D& e) {
  DxfGroupWriter& w = c.writer;
  w.write_string(100, "AcDbFace");
  // The loop index is added to the code, so the four corners land under 10, 11, 12 and 13.
  for (int i = 0; i < 4; ++i) w.write_point3d(10 + i, e.corners[static_cast<std::size_t>(i)]);
  // The mask keeps the four low bits, one for each edge, so 21 goes out as 5. The test looks at
  // the unmasked value: a record with just bit 16 set still writes the group, with 0.
  if (e.invisible_edges != 0) w.write_i16(70, e.invisible_edges & 15);
}

void write_shape(SectionWriterContext& c, const Shape& e) {
  DxfGroupWriter& w = c.writer;
  // Values within this distance of their default count as the default. Rounding noise such as a
  // rotation of 1e-12 then adds no group, where the exact comparisons in the other writers would
  // write one.
  constexpr double tolerance = 1e-10;
  w.write_string(100, "AcDbShape");
  if (std::fabs(e.thickness) > tolerance) w.write_double(39, e.thickness);
  w.write_point3d(10, e.insertion_point);
  w.write_double(40, e.size);
  w.write_string(2, e.shape_name);
  if (std::fabs(e.rotation) > tolerance) w.write_double(50, e.rotation * kDegreesPerRadian);
  if (std::fabs(e.width_factor - 1.0) > tolerance) w.write_double(41, e.width_factor);
  if (std::fabs(e.oblique_angle) > tolerance) w.write_double(51, e.oblique_angle * kDegreesPerRadian);
  // The normal is compared with (0, 0, 1) component by component under the same tolerance; one
  // component that differs is enough to write the whole vector.
  if (std::fabs(e.normal.x) > tolerance || std::fabs(e.normal.y) > tolerance ||
      std::fabs(e.normal.z - 1.0) > tolerance) {
    w.write_point3d(210, e.normal);
  }
}

void write_helix(SectionWriterContext& c, const Helix& e) {
  DxfGroupWriter& w = c.writer;
  // A helix is stored in DXF as a spline with an extra subclass, so the spline groups come first,
  // through the same function SPLINE uses, and the helix's own groups follow their marker. Codes
  // such as 10, 11 and 40 mean something else after that marker.
  write_spline_groups(w, e.spline);
  w.write_string(100, "AcDbHelix");
  w.write_i32(90, e.major_release);
  w.write_i32(91, e.maintenance_release);
  w.write_point3d(10, e.axis_base_point);
  w.write_point3d(11, e.start_point);
  w.write_point3d(12, e.axis_vector);
  w.write_double(40, e.radius);
  w.write_double(41, e.turns);
  w.write_double(42, e.turn_height);
  w.write_bool(290, e.handedness);
  w.write_byte(280, e.constraint);
}

void write_block_entity(SectionWriterContext& c, const Block& e) {
  DxfGroupWriter& w = c.writer;
  w.write_string(100, "AcDbBlockBegin");
  w.write_string(2, e.name);
  w.write_i16(70, 0);
  w.write_point3d(10, e.base_point);
  // BLOCK carries its name twice, under 2 and again under 3, so a rename has to reach both; taking
  // both from the same field ensures that.
  w.write_string(3, e.name);
  if (!e.xref_path.empty()) w.write_string(1, e.xref_path);
  if (!e.description.empty()) w.write_string(4, e.description);
}

void write_text(SectionWriterContext& c, const Text& e) {
  DxfGroupWriter& w = c.writer;
  w.write_string(100, "AcDbText");
  if (e.thickness != 0.0) w.write_double(39, e.thickness);
  w.write_point3d(10, e.insertion_point);
  w.write_double(40, e.height);
  w.write_string(1, e.text);
  // The record holds radians and DXF wants degrees: a stored rotation of pi/2 goes out as 90. The
  // oblique angle below is converted in the same way.
  if (e.rotation != 0.0) w.write_double(50, e.rotation * kDegreesPerRadian);
  if (e.width_factor != 1.0) w.write_double(41, e.width_factor);
  if (e.oblique_angle != 0.0) w.write_double(51, e.oblique_angle * kDegreesPerRadian);
  w.write_string(7, e.style_name);
  if (e.generation_flags != 0) w.write_i16(71, e.generation_flags);
  w.write_i16(72, e.horizontal_alignment);
  // The second alignment point is optional in the record, and without one no group 11 is written,
  // rather than a point at the origin.
  if (e.alignment_point) w.write_point3d(11, *e.alignment_point);
  write_extrusion(w, e.normal);
  // TEXT has the AcDbText marker twice by definition of the format. The vertical alignment belongs
  // to the second section, so group 73 has to stay behind this marker.
  w.write_string(100, "AcDbText");
  w.write_i16(73, e.vertical_alignment);
}

void write_attdef(SectionWriterContext& c, const AttDef& e) {
  DxfGroupWriter& w = c.writer;
  // Computed once because it steers both the text part and the embedded MTEXT at the end, which
  // have to agree. Before AC1032 the result is false even for a multi-line definition, which then
  // goes out with the single-line groups.
  const bool multi_line = c.version == DwgVersion::AC1032 && (e.embedded_mtext.has_value() || e.is_multiline);
  write_attribute_text_part(w, e, multi_line);
  w.write_string(100, "AcDbAttributeDefinition");
  // Two groups with code 280 can appear in this section: this 0 before the prompt from AC1024 on,
  // and the lock flag after group 74 from AC1021 on. A reader can tell them apart just by
  // position, so their places must not change. An AC1021 file gets the second one alone.
  if (c.at_least(DwgVersion::AC1024)) w.write_byte(280, 0);
  w.write_string(3, e.prompt);
  w.write_string(2, e.tag);
  w.write_i16(70, e.attribute_flags());
  w.write_i16(73, e.field_length);
  w.write_i16(74, e.vertical_alignment);
  if (c.at_least(DwgVersion::AC1021)) w.write_byte(280, e.lock_position ? 1 : 0);
  if (multi_line) {
    // The embedded MTEXT can be absent here, when is_multiline alone made the case true. The
    // definition's own text, rotation, height, position and style are therefore passed along with
    // the pointer.
    write_embedded_mtext(w, 4, e.alignment_point, e.embedded_mtext.get(), e.text, e.rotation, e.height,
                         e.insertion_point, e.normal, e.style_name);
  }
}

// Gives the column count for both the embedded object and the older column groups. Type 2 without
// automatic height has one stored height per column, so there the list length is the count: with 3
// heights and a column_count of 5 the result is 3. Otherwise column_count itself is used.
std::int32_t mtext_column_count(const MText& e) {
  // The clamp keeps the result inside a signed 16-bit group: -1 becomes 0 and 40000 becomes 32767.
  if (e.column_type != 2 || e.column_auto_height) return std::clamp<std::int32_t>(e.column_count, 0, 32767);
  return static_cast<std::int32_t>(std::min<std::size_t>(e.column_heights.size(), 32767));
}

void write_mtext(SectionWriterContext& c, const MText& e) {
  DxfGroupWriter& w = c.writer;
  w.write_string(100, "AcDbMText");
  w.write_point3d(10, e.insertion_point);
  w.write_double(40, e.height);
  w.write_double(41, e.reference_width);
  w.write_i16(71, e.attachment_point);
  w.write_i16(72, e.drawing_direction);
  write_long_text(w, e.text);
  w.write_string(7, e.style_name);
  // A stored axis direction takes precedence over the rotation angle. Without one the direction is
  // the unit vector of the angle, so a rotation of pi/2 gives (0, 1, 0) up to rounding.
  const Vector3 direction =
      e.x_axis_direction ? *e.x_axis_direction : Vector3{std::cos(e.rotation), std::sin(e.rotation), 0.0};
  w.write_point3d(11, direction);
  if (e.horizontal_width > 0.0) w.write_double(42, e.horizontal_width);
  if (e.vertical_height > 0.0) w.write_double(43, e.vertical_height);
  w.write_i16(73, e.line_spacing_style);
  w.write_double(44, e.line_spacing_factor);
  if (e.defined_height) w.write_double(46, *e.defined_height);
  // The fill groups stand or fall together: with flags of 0 the scale, colour and transparency are
  // dropped even if the record holds values for them.
  if (e.background_fill_flags != 0) {
    w.write_i32(90, e.background_fill_flags);
    w.write_double(45, e.background_scale);
    // One colour group is written, not both: a true colour as its 24-bit value under 421, any
    // other as a colour number under 63.
    if (e.background_color.is_rgb()) {
      w.write_i32(421, e.background_color.rgb24());
    } else {
      w.write_i16(63, inline_color_number(e.background_color));
    }
    if (e.background_transparency != 0) w.write_i32(441, e.background_transparency);
  }
  // True just for column type 2 without automatic height, the same condition under which
  // mtext_column_count takes the count from the height list. Keep the two in step, or the count
  // will not match the heights written after it.
  const bool dynamic_heights = !(e.column_type != 2 || e.column_auto_height);
  if (e.column_type != 0) {
    const std::int32_t count = mtext_column_count(e);
    // In AC1032 the columns live in an embedded object after group 101. The extrusion belongs to
    // the MTEXT itself and so has to come before that marker, and the return at the end of this
    // branch keeps it from being written again, inside the embedded object.
    if (c.version == DwgVersion::AC1032) {
      write_extrusion(w, e.normal);
      w.write_string(101, "Embedded Object");
      // The codes start over inside the embedded object with other meanings: 70 is now the
      // attachment point, 10 the direction and 11 the insertion point, while in the main groups 10
      // is the insertion point and 11 the direction.
      w.write_i16(70, e.attachment_point);
      w.write_point3d(10, Vector3{std::cos(e.rotation), std::sin(e.rotation), 0.0});
      w.write_point3d(11, e.insertion_point);
      w.write_double(40, e.reference_width);
      // The embedded object has a fixed sequence, so a missing defined height is written as 0
      // here, while the main groups leave out 46 altogether.
      w.write_double(41, e.defined_height.value_or(0.0));
      w.write_double(42, e.horizontal_width);
      w.write_double(43, e.vertical_height);
      w.write_i16(71, e.column_type);
      w.write_i16(72, count);
      w.write_double(44, e.column_width);
      w.write_double(45, e.column_gutter);
      w.write_i16(73, e.column_auto_height ? 1 : 0);
      w.write_i16(74, e.column_flow_reversed ? 1 : 0);
      if (dynamic_heights) {
        for (double height : e.column_heights) w.write_double(46, height);
      }
      return;
    }
    // Releases other than AC1032 carry the columns as plain groups of the MTEXT, with the heights
    // under 50 instead of 46. Control then falls through to the extrusion at the end.
    w.write_i16(75, e.column_type);
    w.write_i16(76, count);
    w.write_i16(78, e.column_flow_reversed ? 1 : 0);
    w.write_i16(79, e.column_auto_height ? 1 : 0);
    w.write_double(48, e.column_width);
    w.write_double(49, e.column_gutter);
    if (dynamic_heights && count != 0) {
      // The count is capped at 32767 and the loop follows that cap, so the number of heights
      // written equals the count already announced under 76.
      const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(count), e.column_heights.size());
      for (std::size_t i = 0; i < n; ++i) w.write_double(50, e.column_heights[i]);
    }
  }
  write_extrusion(w, e.normal);
}

void write_tolerance(SectionWriterContext& c, const Tolerance& e) {
  DxfGroupWriter& w = c.writer;
  w.write_string(100, "AcDbFcf");
  w.write_string(3, e.dimension_style_name);
  w.write_point3d(10, e.insertion_point);
  w.write_point3d(210, e.normal);
  w.write_point3d(11, e.x_direction);
  w.write_string(1, e.text);
}

void write_insert(SectionWriterContext& c, const Insert& e) {
  DxfGroupWriter& w = c.writer;
  // write_entity uses the same test to choose the type name ACDBVIEWREPBLOCKREFERENCE. The two
  // must stay alike, or the name and the AcDbViewRepBlockReference section below would disagree.
  const bool view_rep = e.view_rep_handle && *e.view_rep_handle != 0;
  // Two or more rows or columns make an array insert, and is_minsert keeps that marker for a 1 by
  // 1 array. In that case groups 70 and 71 are left out below, and their default of 1 applies.
  w.write_string(100, e.column_count >= 2 || e.row_count >= 2 || e.is_minsert ? "AcDbMInsertBlock"
                                                                              : "AcDbBlockReference");
  // Group 66 tells the reader that ATTRIB records follow up to a SEQEND. It depends on the same
  // list that decides the early return below, so the flag and the records appear together.
  if (!e.attributes.empty()) w.write_i16(66, 1);
  w.write_string(2, e.block_name);
  w.write_point3d(10, e.insertion_point);
  // The scales are tested one by one against their default of 1, so a scale of (2, 1, 1) writes
  // group 41 alone.
  if (e.scale_factors.x != 1.0) w.write_double(41, e.scale_factors.x);
  if (e.scale_factors.y != 1.0) w.write_double(42, e.scale_factors.y);
  if (e.scale_factors.z != 1.0) w.write_double(43, e.scale_factors.z);
  if (e.rotation != 0.0) w.write_double(50, e.rotation * kDegreesPerRadian);
  if (e.column_count > 1) w.write_i16(70, e.column_count);
  if (e.row_count > 1) w.write_i16(71, e.row_count);
  if (e.column_spacing != 0.0) w.write_double(44, e.column_spacing);
  if (e.row_spacing != 0.0) w.write_double(45, e.row_spacing);
  write_extrusion(w, e.normal);
  if (view_rep) {
    w.write_string(100, "AcDbViewRepBlockReference");
    w.write_handle(330, *e.view_rep_handle);
  }
  // The extended data has to be written here and not by the caller: the first ATTRIB ends the
  // INSERT record, and data written after this function would attach to the SEQEND.
  write_xdata(c, e.common.extended_data);
  if (e.attributes.empty()) return;
  for (const Attrib& attrib : e.attributes) {
    // An attribute without a handle gets a new one on a copy, because the entity is const here.
    // The drawing in memory therefore keeps its 0, and another write would draw a handle again.
    if (attrib.common.handle == 0) {
      Attrib copy = attrib;
      copy.common.handle = c.take_handle();
      write_attrib(c, copy, e.common.handle);
    } else {
      write_attrib(c, attrib, e.common.handle);
    }
  }
  // A SEQEND read with the drawing keeps its handle, so the file's own record is not lost.
  write_seqend(c, c.handle_or_new(e.seqend_handle.value_or(0)), e.common.handle, e.common.layer);
}

void write_leader(SectionWriterContext& c, const Leader& e) {
  DxfGroupWriter& w = c.writer;
  w.write_string(100, "AcDbLeader");
  w.write_string(3, e.dimension_style);
  w.write_i16(71, e.arrowhead_enabled ? 1 : 0);
  w.write_i16(72, e.spline_path ? 1 : 0);
  w.write_i16(73, e.creation_type);
  w.write_i16(74, e.hookline_on_x_direction ? 1 : 0);
  w.write_i16(75, e.has_hookline ? 1 : 0);
  w.write_double(40, e.text_height);
  w.write_double(41, e.text_width);
  // The vertex count precedes the points and comes from the same list the loop walks, so the two
  // cannot differ.
  w.write_i16(76, static_cast<std::int64_t>(e.vertices.size()));
  for (const Vector3& vertex : e.vertices) w.write_point3d(10, vertex);
  w.write_point3d(210, e.normal);
  w.write_point3d(211, e.horizontal_direction);
  w.write_point3d(212, e.block_offset);
  w.write_point3d(213, e.annotation_offset);
  if (e.annotation_handle != 0) w.write_handle(340, e.annotation_handle);
  // Group 77 holds a colour number, so a true colour leaves the group out instead of being reduced
  // to a nearby number.
  if (!e.leader_color.is_rgb()) w.write_i16(77, inline_color_number(e.leader_color));
}

void write_mline(SectionWriterContext& c, const MLine& e) {
  DxfGroupWriter& w = c.writer;
  w.write_string(100, "AcDbMline");
  w.write_string(2, e.mline_style_name);
  // This group is written even without a style handle, as 0; the style name under 2 then remains
  // as the reference.
  w.write_handle(340, e.style_handle.value_or(0));
  w.write_double(40, e.scale_factor);
  w.write_i16(70, e.justification);
  w.write_i16(71, e.dxf_flags());
  w.write_i16(72, static_cast<std::int64_t>(e.vertices.size()));
  // The element count comes from the record, while the loops below walk the lists of each vertex.
  // Code that changes the elements has to keep element_count equal to the number of parameter
  // lists per vertex, since a reader uses it to split the groups.
  w.write_i16(73, static_cast<std::int64_t>(e.element_count));
  w.write_point3d(10, e.start_point);
  w.write_point3d(210, e.normal);
  for (const MLineVertex& vertex : e.vertices) {
    w.write_point3d(11, vertex.position);
    w.write_point3d(12, vertex.direction);
    w.write_point3d(13, vertex.miter);
    // Each element writes its line parameters and then its fill parameters, both led by a count.
    // Parameters {0, 2.5} without fills give 74 2, 41 0, 41 2.5, 75 0; the zero count must be
    // written so that the next element starts at the right place.
    for (const MLineElementParameters& element : vertex.element_parameters) {
      w.write_i16(74, static_cast<std::int64_t>(element.parameters.size()));
      for (double value : element.parameters) w.write_double(41, value);
      w.write_i16(75, static_cast<std::int64_t>(element.fill_parameters.size()));
      for (double value : element.fill_parameters) w.write_double(42, value);
    }
  }
}

void write_mesh(SectionWriterContext& c, const Mesh& e) {
  DxfGroupWriter& w = c.writer;
  w.write_string(100, "AcDbSubDMesh");
  w.write_i16(71, e.version);
  w.write_i16(72, e.blend_crease ? 1 : 0);
  w.write_i32(91, e.subdivision_level);
  // The counts 92 to 95 are 32-bit groups: a 16-bit write would cut the
  // counts of a mesh with more than 32767 vertices, faces or edges.
  w.write_i32(92, static_cast<std::int64_t>(e.vertices.size()));
  for (const Vector3& vertex : e.vertices) w.write_point3d(10, vertex);
  // Group 93 announces the length of the flattened face list, not the number of faces: each face
  // adds its indices plus one entry for its own count. Two quads make 2 * (1 + 4) = 10.
  std::size_t face_list = 0;
  for (const MeshFace& face : e.faces) face_list += 1 + face.indices.size();
  w.write_i32(93, static_cast<std::int64_t>(face_list));
  for (const MeshFace& face : e.faces) {
    w.write_i32(90, static_cast<std::int64_t>(face.indices.size()));
    for (std::uint64_t index : face.indices) w.write_i32(90, static_cast<std::int64_t>(index));
  }
  // This count is in edges, not in entries: 94 with 3 is followed by six groups 90, a start and an
  // end index for each edge.
  w.write_i32(94, static_cast<std::int64_t>(e.edges.size()));
  for (const MeshEdge& edge : e.edges) {
    w.write_i32(90, static_cast<std::int64_t>(edge.start));
    w.write_i32(90, static_cast<std::int64_t>(edge.end));
  }
  // Creases are matched to edges by position, so every edge gets a value and a missing crease goes
  // out as 0. Skipping one would shift the creases of all later edges.
  w.write_i32(95, static_cast<std::int64_t>(e.edges.size()));
  for (const MeshEdge& edge : e.edges) w.write_double(140, edge.crease.value_or(0.0));
  // The closing count of sub-entities with overridden properties: 0 tells the reader that no
  // overrides follow.
  w.write_i32(90, 0);
}

// Images and wipeouts have the same fields, so one template serves both record types. The flag
// changes the subclass marker and lets a wipeout write its clip mode.
template <typename Image>
void write_image_body(SectionWriterContext& c, const Image& e, bool wipeout) {
  DxfGroupWriter& w = c.writer;
  w.write_string(100, wipeout ? "AcDbWipeout" : "AcDbRasterImage");
  w.write_i32(90, e.class_version);
  w.write_point3d(10, e.insertion_point);
  w.write_point3d(11, e.u_vector);
  w.write_point3d(12, e.v_vector);
  w.write_point2d(13, e.width, e.height);
  if (e.image_def_handle) w.write_handle(340, *e.image_def_handle);
  w.write_i16(70, e.display_flags);
  w.write_byte(280, e.clipping ? 1 : 0);
  w.write_byte(281, e.brightness);
  w.write_byte(282, e.contrast);
  w.write_byte(283, e.fade);
  if (e.image_def_reactor_handle) w.write_handle(360, *e.image_def_reactor_handle);
  // The clip mode goes out for wipeouts from AC1024 on; an image, or an older target, gets no
  // group 290 here.
  if (wipeout && c.at_least(DwgVersion::AC1024)) w.write_bool(290, e.clip_mode);
  w.write_i16(71, e.clip_boundary_type);
  // Group 91 is written even when the boundary is empty, as 0, and no group 14 follows it.
  w.write_i32(91, static_cast<std::int64_t>(e.clip_boundary.size()));
  for (const Point2d& vertex : e.clip_boundary) w.write_point2d(14, vertex.x, vertex.y);
}

void write_underlay(SectionWriterContext& c, const Underlay& e) {
  DxfGroupWriter& w = c.writer;
  w.write_string(100, "AcDbUnderlayReference");
  w.write_handle(340, e.definition_handle);
  w.write_point3d(10, e.insertion_point);
  w.write_double(41, e.scale_x);
  w.write_double(42, e.scale_y);
  w.write_double(43, e.scale_z);
  w.write_double(50, e.rotation * kDegreesPerRadian);
  w.write_point3d(210, e.normal);
  w.write_byte(280, e.dxf_flags());
  w.write_byte(281, e.contrast);
  w.write_byte(282, e.fade);
  // No count precedes the clip boundary: a reader collects the repeated groups 11. An empty
  // boundary writes nothing.
  for (const Point2d& vertex : e.clip_boundary) w.write_point2d(11, vertex.x, vertex.y);
}

// The number the paper-space pass gave the viewport with this handle, if any.
std::optional<std::int16_t> lookup_viewport_id(const SectionWriterContext& c, std::uint64_t handle) {
  // Uses find because the context is const and a missing viewport must not be added to the table.
  // The empty result lets the caller choose its own fallback.
  const auto found = c.viewport_ids.find(handle);
  if (found == c.viewport_ids.end()) return std::nullopt;
  return found->second;
}

// The stored status booleans as the 90 flag word, bits 0 to 21 in every
// release: AC1015 and AC1018 drawings hold the grid bits 18 to 21 too, and
// dropping them before AC1021 would lose them.
std::int32_t pack_viewport_status_flags(const Viewport& e) {
  std::int32_t flags = 0;
  for (std::size_t i = 0; i < e.status_flags.size(); ++i) {
    // Flag i becomes bit i: with flags 15 and 17 set the word is 32768 + 131072 = 163840. The
    // shift is done in int, so the flag list has to stay below 31 entries.
    if (e.status_flags[i]) flags |= 1 << i;
  }
  return flags;
}

void write_viewport(SectionWriterContext& c, const Viewport& e) {
  DxfGroupWriter& w = c.writer;
  w.write_string(100, "AcDbViewport");
  w.write_point3d(10, e.center);
  w.write_double(40, e.width);
  w.write_double(41, e.height);
  std::int16_t number = e.viewport_id;
  // The viewport's own number wins; 0 counts as not set and asks the table filled by the
  // paper-space pass. If that has no entry either, the number stays 0.
  if (number == 0) number = lookup_viewport_id(c, e.common.handle).value_or(0);
  std::int64_t status = 0;
  // A stored status is written unchanged. Without one it is derived: flag 15 set and flag 17, the
  // DXF bit for a viewport that is off, clear gives the viewport number, or -1 if it is off
  // screen. Number 3 thus gives 68 3, and with flag 17 also set it gives 68 0.
  if (e.status) {
    status = *e.status;
  } else if (e.status_flags[15] && !e.status_flags[17]) {
    status = e.off_screen ? -1 : number;  // a viewport kept off the screen is -1
  }
  w.write_i16(68, status);
  w.write_i16(69, number);
  w.write_i32(90, pack_viewport_status_flags(e));
  w.write_point2d(12, e.view_center.x, e.view_center.y);
  w.write_point2d(13, e.snap_base.x, e.snap_base.y);
  w.write_point2d(14, e.snap_spacing.x, e.snap_spacing.y);
  w.write_point2d(15, e.grid_spacing.x, e.grid_spacing.y);
  w.write_point3d(16, e.view_direction);
  w.write_point3d(17, e.view_target);
  w.write_double(42, e.lens_length);
  w.write_double(43, e.front_clip);
  w.write_double(44, e.back_clip);
  w.write_double(45, e.view_height);
  w.write_double(50, e.snap_angle * kDegreesPerRadian);
  w.write_double(51, e.twist_angle * kDegreesPerRadian);
  w.write_i16(72, e.circle_zoom);
  for (std::uint64_t layer : e.frozen_layers) {
    // A handle of 0 names no layer, so such entries are skipped instead of being written as empty
    // references.
    if (layer != 0) w.write_handle(331, layer);
  }
  if (e.clip_boundary != 0) w.write_handle(340, e.clip_boundary);
  w.write_byte(281, e.render_mode);
  if (e.ucs_per_viewport) w.write_i16(71, 1);
  // A UCS vector is left out when all its components are zero. The three are tested separately, so
  // a zero origin does not suppress axes that are set.
  const auto nonzero = [](const Vector3& v) { return v.x != 0.0 || v.y != 0.0 || v.z != 0.0; };
  if (nonzero(e.ucs_origin)) w.write_point3d(110, e.ucs_origin);
  if (nonzero(e.ucs_x_axis)) w.write_point3d(111, e.ucs_x_axis);
  if (nonzero(e.ucs_y_axis)) w.write_point3d(112, e.ucs_y_axis);
  if (e.elevation != 0.0) w.write_double(146, e.elevation);
  if (e.grid_major != 0) w.write_i16(61, e.grid_major);
  // Group 170 goes out for targets from AC1018 on, even when the mode is 0.
  if (c.at_least(DwgVersion::AC1018)) w.write_i16(170, e.shade_plot_mode);
}

void write_ole2frame(SectionWriterContext& c, const Ole2Frame& e) {
  DxfGroupWriter& w = c.writer;
  w.write_string(100, "AcDbOle2Frame");
  w.write_i16(70, e.version);
  if (!e.description.empty()) w.write_string(3, e.description);
  w.write_point3d(10, e.first_corner);
  w.write_point3d(11, e.second_corner);
  w.write_i16(71, e.object_type);
  w.write_i16(72, e.tile_mode[0] ? 1 : 0);
  w.write_i16(73, e.group_73);
  // The frame header inside the data repeats the corners: it is rebuilt from
  // the frame's own corners, which a move or transform may have changed, as the
  // DWG writer does, so the 310 data never contradicts groups 10 and 11. Kept
  // as read where the corners differ only by the rounding of their DXF text:
  // an unmoved frame then writes back the bytes it was read with.
  const std::vector<std::uint8_t> payload =
      build_ole2frame_payload(with_frame_corners(e.payload, e.first_corner, e.second_corner));
  // The byte count under 90 must come before the 310 pieces, and it is the size of the rebuilt
  // payload, not of the stored one. An empty payload writes neither group.
  if (!payload.empty()) {
    w.write_i32(90, static_cast<std::int64_t>(payload.size()));
    w.write_binary_pieces(310, payload);
  }
  // DXF closes the OLE data with this string, so it has to come last; it is written even when
  // there was no payload.
  w.write_string(1, "OLE");
}

void write_light(SectionWriterContext& c, const Light& e) {
  DxfGroupWriter& w = c.writer;
  w.write_string(100, "AcDbLight");
  w.write_i32(90, e.light_version);
  w.write_string(1, e.light_name);
  w.write_i16(70, e.light_type);
  w.write_bool(290, e.is_on);
  w.write_color(63, e.light_color);
  // Unlike the MTEXT background, a true colour is written twice here: group 63 goes out in any
  // case and 421 adds the exact value.
  if (e.light_color.is_rgb()) w.write_i32(421, e.light_color.rgb24());
  w.write_bool(291, e.plot_glyph);
  w.write_double(40, e.intensity);
  w.write_point3d(10, e.position);
  w.write_point3d(11, e.target);
  w.write_i16(72, e.attenuation_type);
  w.write_bool(292, e.use_attenuation_limits);
  w.write_double(41, e.attenuation_start);
  w.write_double(42, e.attenuation_end);
  // The cone angles go out as stored: the DXF reader keeps them as read, so a
  // light read from DXF writes back the same values.
  w.write_double(50, e.hotspot_angle);
  w.write_double(51, e.falloff_angle);
  w.write_bool(293, e.cast_shadows);
  w.write_i16(73, e.shadow_type);
  w.write_i32(91, e.shadow_map_size);
  w.write_i16(280, e.shadow_softness);
  // Three cases are kept apart: without has_web nothing is written, with has_web but no data group
  // 295 is false and ends the entity, and with data 295 is true and the web groups follow.
  if (e.has_web) {
    w.write_bool(295, e.web.has_value());
    if (e.web) {
      const LightWebData& web = *e.web;
      // From here on the codes repeat those of the light itself, such as 290, 40, 41 and 50. A
      // reader can assign them just by their place after 295, so this sequence must keep its
      // order.
      w.write_bool(290, web.flag_290);
      w.write_string(300, web.web_file);
      w.write_i16(70, web.int_70);
      w.write_double(40, web.real_40);
      w.write_double(41, web.real_41);
      w.write_i16(71, web.int_71);
      w.write_double(42, web.real_42);
      w.write_i16(72, web.int_72);
      w.write_double(43, web.web_vector.x);
      w.write_double(53, web.web_vector.y);
      w.write_double(63, web.web_vector.z);
      w.write_i16(73, web.int_73);
      w.write_double(46, web.real_46);
      w.write_double(47, web.real_47);
      w.write_double(48, web.real_48);
      w.write_i16(74, web.int_74);
      w.write_i16(75, web.int_75);
      w.write_i16(76, web.int_76);
      w.write_double(49, web.real_49);
      w.write_double(50, web.real_50);
      w.write_double(51, web.real_51);
      w.write_double(52, web.real_52);
      // Code 53 already carried the y component of the web vector above; the order of the groups
      // is what separates the two.
      w.write_double(53, web.real_53);
      w.write_double(54, web.real_54);
      w.write_i16(77, web.int_77);
    }
  }
}

void write_drawing_view(SectionWriterContext& c, const DrawingView& e) {
  DxfGroupWriter& w = c.writer;
  w.write_string(100, "AcDbViewBorder");
  w.write_i16(70, e.flags);
  // Both corners use code 10, so the minimum has to come first.
  w.write_point2d(10, e.border_min.x, e.border_min.y);
  w.write_point2d(10, e.border_max.x, e.border_max.y);
  w.write_handle(330, e.handle_330);
  // Four values in a row share code 40: view scale, rotation, then x and y of the reference point.
  // Nothing but their order identifies them, so none may be skipped, even when it is 0.
  w.write_double(40, e.view_scale);
  w.write_double(40, e.rotation);
  w.write_double(40, e.reference_point.x);
  w.write_double(40, e.reference_point.y);
  w.write_handle(340, e.handle_340);
}

void write_section_line(SectionWriterContext& c, const SectionLine& e) {
  DxfGroupWriter& w = c.writer;
  w.write_string(100, "AcDbViewSymbol");
  // Group 70 appears three times in this entity, twice in this subclass and once after
  // AcDbSectionSymbol. The first two are told apart by the handles and the scale between them.
  w.write_i16(70, e.symbol_flags_1);
  w.write_handle(340, e.style_handle);
  w.write_double(40, e.symbol_scale);
  w.write_handle(330, e.view_handle);
  w.write_i16(70, e.symbol_flags_2);
  w.write_string(100, "AcDbSectionSymbol");
  w.write_i16(70, e.section_flags);
  w.write_i32(90, e.int_value_1);
  w.write_i32(90, e.int_value_2);
  // The third group 90 announces the vertices but comes from the record, not from the list. Code
  // that adds or removes vertices has to update vertex_count as well, or the count will not match
  // the groups below.
  w.write_i32(90, e.vertex_count);
  for (const SectionLineVertex& vertex : e.vertices) {
    w.write_point3d(10, vertex.position);
    w.write_double(40, vertex.vertex_value);
    w.write_string(1, vertex.label);
    w.write_point3d(11, vertex.offset);
    w.write_byte(280, vertex.vertex_flag);
  }
}

}  // namespace

// Turns a colour into the number used by groups such as 63 and 77, where 256 stands for ByLayer
// and 0 for ByBlock. A true colour has no exact number there, so callers that can write 421 test
// is_rgb first.
std::int16_t inline_color_number(CadColor color) {
  switch (color.kind) {
    case CadColor::Kind::ByLayer: return 256;
    case CadColor::Kind::Special: return 257;
    case CadColor::Kind::ByBlock: return 0;
    case CadColor::Kind::Index: return color.index_value();
    case CadColor::Kind::Rgb: return cad_color_to_number(color);
  }
  // Reached when the kind holds a value outside the cases above; the colour then falls back to
  // ByLayer.
  return 256;
}

// Ends a list of dependent records. It writes its few common groups itself because it has no
// entity record to take them from; write_insert, for example, passes the insert's handle as owner
// and the insert's layer.
void write_seqend(SectionWriterContext& c, std::uint64_t handle, std::uint64_t owner, std::string_view layer) {
  DxfGroupWriter& w = c.writer;
  w.write_string(0, "SEQEND");
  w.write_handle(5, handle);
  w.write_handle(330, owner);
  w.write_string(100, "AcDbEntity");
  // Model space is the default in DXF, so group 67 is written for paper space alone.
  if (c.paper_space) w.write_i16(67, 1);
  w.write_string(8, layer);
}

// Writes one entity with its dependent records. The result is the context's status at the end,
// except that a failed class-based entity returns its own error at once.
CadResult<void> write_entity(SectionWriterContext& c, const CadEntity& entity, std::uint64_t owner) {
  DxfGroupWriter& w = c.writer;
  // Group 0 starts a new record, so this must run before the body of the entity. Cases that pass
  // `owner` to a writer, such as the polylines and dimensions, do not call it here and leave the
  // start of the record to that writer.
  const auto head = [&](std::string_view type_name, const CadEntityCommon& common) {
    w.write_string(0, type_name);
    write_common_entity_groups(c, common, owner);
  };
  // Each case dereferences get_if without a test, which relies on kind() naming the type the
  // entity really holds. A new kind has to keep to that pairing.
  switch (entity.kind()) {
    case EntityKind::Point: {
      const Point& e = *entity.get_if<Point>();
      head("POINT", e.common);
      write_point(c, e);
      break;
    }
    case EntityKind::Line: {
      const Line& e = *entity.get_if<Line>();
      head("LINE", e.common);
      write_line(c, e);
      break;
    }
    case EntityKind::Circle: {
      const Circle& e = *entity.get_if<Circle>();
      head("CIRCLE", e.common);
      write_circle_body(w, e.center, e.radius, e.thickness, e.normal);
      break;
    }
    case EntityKind::Arc: {
      const Arc& e = *entity.get_if<Arc>();
      head("ARC", e.common);
      write_circle_body(w, e.center, e.radius, e.thickness, e.normal);
      // The circle part must come first: ARC consists of the AcDbCircle section followed by this
      // one, which adds the two angles, converted from radians.
      w.write_string(100, "AcDbArc");
      w.write_double(50, e.start_angle * kDegreesPerRadian);
      w.write_double(51, e.end_angle * kDegreesPerRadian);
      break;
    }
    case EntityKind::Ellipse: {
      const Ellipse& e = *entity.get_if<Ellipse>();
      head("ELLIPSE", e.common);
      write_ellipse(c, e);
      break;
    }
    // The polyline kinds go to writers of their own with the owner, since these entities can bring
    // dependent records along.
    case EntityKind::Polyline: write_polyline(c, *entity.get_if<Polyline>(), owner); break;
    case EntityKind::Polyline2D: write_polyline_2d(c, *entity.get_if<Polyline2D>(), owner); break;
    case EntityKind::Polyline3D: write_polyline_3d(c, *entity.get_if<Polyline3D>(), owner); break;
    case EntityKind::LwPolyline: write_lwpolyline(c, *entity.get_if<LwPolyline>(), owner); break;
    case EntityKind::PolyfaceMesh: write_polyface_mesh(c, *entity.get_if<PolyfaceMesh>(), owner); break;
    case EntityKind::PolygonMesh: write_polygon_mesh(c, *entity.get_if<PolygonMesh>(), owner); break;
    case EntityKind::Text: {
      const Text& e = *entity.get_if<Text>();
      head("TEXT", e.common);
      write_text(c, e);
      break;
    }
    case EntityKind::MText: {
      const MText& e = *entity.get_if<MText>();
      head("MTEXT", e.common);
      write_mtext(c, e);
      break;
    }
    case EntityKind::Spline: {
      const Spline& e = *entity.get_if<Spline>();
      head("SPLINE", e.common);
      write_spline_groups(c.writer, e);
      break;
    }
    case EntityKind::Helix: {
      const Helix& e = *entity.get_if<Helix>();
      head("HELIX", e.common);
      write_helix(c, e);
      break;
    }
    case EntityKind::Dimension: write_dimension(c, *entity.get_if<Dimension>(), owner); break;
    case EntityKind::Hatch: {
      const Hatch& e = *entity.get_if<Hatch>();
      head(e.is_mpolygon ? "MPOLYGON" : "HATCH", e.common);
      write_hatch(c, e);
      break;
    }
    case EntityKind::Solid: {
      const Solid& e = *entity.get_if<Solid>();
      head(e.is_trace ? "TRACE" : "SOLID", e.common);
      write_solid(c, e);
      break;
    }
    case EntityKind::Face3D: {
      const Face3D& e = *entity.get_if<Face3D>();
      head("3DFACE", e.common);
      write_face(c, e);
      break;
    }
    case EntityKind::Insert: {
      const Insert& e = *entity.get_if<Insert>();
      // A reference handle of 0 counts as none, so such an insert goes out under the plain name,
      // just as write_insert then leaves out the view section.
      head(e.view_rep_handle && *e.view_rep_handle != 0 ? "ACDBVIEWREPBLOCKREFERENCE" : "INSERT", e.common);
      write_insert(c, e);
      break;
    }
    case EntityKind::Block: {
      const Block& e = *entity.get_if<Block>();
      head("BLOCK", e.common);
      write_block_entity(c, e);
      break;
    }
    case EntityKind::BlockEnd: {
      head("ENDBLK", entity.get_if<BlockEnd>()->common);
      w.write_string(100, "AcDbBlockEnd");
      break;
    }
    case EntityKind::Ray: {
      const Ray& e = *entity.get_if<Ray>();
      head("RAY", e.common);
      w.write_string(100, "AcDbRay");
      w.write_point3d(10, e.base_point);
      w.write_point3d(11, e.direction);
      break;
    }
    case EntityKind::XLine: {
      const XLine& e = *entity.get_if<XLine>();
      head("XLINE", e.common);
      w.write_string(100, "AcDbXline");
      w.write_point3d(10, e.base_point);
      w.write_point3d(11, e.direction);
      break;
    }
    case EntityKind::Viewport: {
      const Viewport& e = *entity.get_if<Viewport>();
      head("VIEWPORT", e.common);
      write_viewport(c, e);
      break;
    }
    case EntityKind::AttDef: {
      const AttDef& e = *entity.get_if<AttDef>();
      head("ATTDEF", e.common);
      write_attdef(c, e);
      break;
    }
    // The owner here is the one given for this entity. Attributes held by an insert take the other
    // path, through write_insert, and get the insert's handle as owner.
    case EntityKind::Attrib: write_attrib(c, *entity.get_if<Attrib>(), owner); break;
    case EntityKind::Leader: {
      const Leader& e = *entity.get_if<Leader>();
      head("LEADER", e.common);
      write_leader(c, e);
      break;
    }
    case EntityKind::MultiLeader: {
      const MultiLeader& e = *entity.get_if<MultiLeader>();
      head("MULTILEADER", e.common);
      write_multileader(c, e);
      break;
    }
    case EntityKind::MLine: {
      const MLine& e = *entity.get_if<MLine>();
      head("MLINE", e.common);
      write_mline(c, e);
      break;
    }
    case EntityKind::Mesh: {
      const Mesh& e = *entity.get_if<Mesh>();
      head("MESH", e.common);
      write_mesh(c, e);
      break;
    }
    case EntityKind::RasterImage: {
      const RasterImage& e = *entity.get_if<RasterImage>();
      head("IMAGE", e.common);
      write_image_body(c, e, false);
      break;
    }
    case EntityKind::Wipeout: {
      const Wipeout& e = *entity.get_if<Wipeout>();
      head("WIPEOUT", e.common);
      write_image_body(c, e, true);
      break;
    }
    case EntityKind::Solid3D:
    case EntityKind::Region:
    case EntityKind::Body:
    // The four modeler kinds share one writer, so it gets the whole entity instead of one unpacked
    // record.
    case EntityKind::Surface: write_modeler_entity(c, entity, owner); break;
    case EntityKind::TableEntity: {
      const TableEntity& e = *entity.get_if<TableEntity>();
      head("ACAD_TABLE", e.common);
      write_table_entity(c, e);
      break;
    }
    case EntityKind::Tolerance: {
      const Tolerance& e = *entity.get_if<Tolerance>();
      head("TOLERANCE", e.common);
      write_tolerance(c, e);
      break;
    }
    case EntityKind::Shape: {
      const Shape& e = *entity.get_if<Shape>();
      head("SHAPE", e.common);
      write_shape(c, e);
      break;
    }
    case EntityKind::Underlay: {
      const Underlay& e = *entity.get_if<Underlay>();
      static constexpr const char* kNames[] = {"PDFUNDERLAY", "DWFUNDERLAY", "DGNUNDERLAY"};
      // A kind outside 0-2 would index past the table; it goes out as a PDF underlay.
      head(kNames[e.kind < 3 ? e.kind : 0], e.common);
      write_underlay(c, e);
      break;
    }
    // A SEQEND that is an entity of its own has common data, so it goes through the usual head;
    // write_seqend serves the lists that have to be closed without such a record.
    case EntityKind::Seqend: head("SEQEND", entity.get_if<Seqend>()->common); break;
    case EntityKind::Ole2Frame: {
      const Ole2Frame& e = *entity.get_if<Ole2Frame>();
      head("OLE2FRAME", e.common);
      write_ole2frame(c, e);
      break;
    }
    case EntityKind::Light: {
      const Light& e = *entity.get_if<Light>();
      head("LIGHT", e.common);
      write_light(c, e);
      break;
    }
    case EntityKind::SectionLine: {
      const SectionLine& e = *entity.get_if<SectionLine>();
      head("SECTIONLINE", e.common);
      write_section_line(c, e);
      break;
    }
    case EntityKind::DrawingView: {
      const DrawingView& e = *entity.get_if<DrawingView>();
      head("DRAWINGVIEW", e.common);
      write_drawing_view(c, e);
      break;
    }
    case EntityKind::ExtendedEntity:
    case EntityKind::UnknownEntity: {
      auto result = write_class_based_entity(c, entity, owner);
      // The error is passed on here because the shared return at the end reports the context's
      // status, not this result.
      if (!result.ok()) return result;
      break;
    }
  }
  // The body writers above return nothing, so a failure recorded in the context while they ran
  // reaches the caller through this status.
  return c.status();
}

}  // namespace kestrand
