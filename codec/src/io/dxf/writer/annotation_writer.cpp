// Text values, attributes, splines, dimensions and hatches.
#include <algorithm>
#include <cmath>

#include "geometry/dimension_transform.h"
#include "io/dxf/writer/entity_writer_p.h"

namespace kestrand {
namespace {

// The longest piece, counted in bytes and not in characters, that write_long_text puts into one
// pair.
constexpr std::size_t kTextPiece = 250;

// False for 0x80 to 0xBF, the continuation bytes of UTF-8; true for ASCII and for the first byte
// of a longer character.
bool begins_character(unsigned char byte) { return byte < 0x80 || byte > 0xBF; }

// The two-byte break goes first, so that it counts as one paragraph; taken singly, its '\r' and
// '\n' would make two. What is left then is lone '\r' and '\n', one paragraph each.
std::string with_paragraphs(std::string_view text) {
  return replace_byte_with_paragraph(replace_byte_with_paragraph(replace_crlf(text), '\r'), '\n');
}

}  // namespace

// Gives the number of bytes to cut off the front without splitting a UTF-8 character. With limit
// 250, a character that starts at byte 249 and runs on into byte 250 gives 249, so it moves whole
// into the next piece. The limit must be at least 1, or the caller's loop would not move on.
std::size_t text_piece_length(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return text.size();
  // At most three continuation bytes follow a character start in UTF-8; when
  // none of the bytes there starts a character the text is not UTF-8 and is cut
  // at the limit, so the loop of the caller always moves on.
  for (std::size_t n = limit; n + 4 > limit && n > 0; --n) {
    // Looks at the first byte after the cut, since that one has to start a character. The index is
    // in range even for n == limit, because the text is longer than the limit here.
    if (begins_character(static_cast<unsigned char>(text[n]))) return n;
  }
  return limit;
}

// Writes full pieces under code 3 and the rest under code 1, which ends the text: 600 ASCII bytes
// give 250 and 250 under 3 and 100 under 1. A text of up to 250 bytes, the empty one included, is
// a single code 1 pair.
void write_long_text(DxfGroupWriter& w, std::string_view text) {
  std::string converted;
  // Breaks are converted before the cutting, because the conversion can change the length and a
  // cut could otherwise part a '\r' from its '\n'.
  if (text.find_first_of("\r\n") != std::string_view::npos) {
    converted = with_paragraphs(text);
    // From here on `text` views `converted`, which is declared outside the block so that it
    // outlives the loop.
    text = converted;
  }
  while (text.size() > kTextPiece) {
    const std::size_t n = text_piece_length(text, kTextPiece);
    w.write_string(3, text.substr(0, n));
    text.remove_prefix(n);
  }
  w.write_string(1, text);
}

void write_attribute_text(DxfGroupWriter& w, bool multi_line, std::string_view text, const MText* mtext) {
  // The MTEXT's own text takes the place of the caller's; without an MTEXT the caller's text
  // stays, even when multi_line is set.
  if (multi_line && mtext != nullptr) text = mtext->text;
  if (text.find_first_of("\r\n") != std::string_view::npos) {
    // A raw line break would end the value in a text DXF, and the rest of the text would be taken
    // for the next group code. The text goes out as one pair here, not cut into pieces as in
    // write_long_text.
    w.write_string(1, replace_line_breaks(replace_crlf(text)));
  } else {
    w.write_string(1, text);
  }
}

// Codes 71, 72 and 11 occur on both sides of the 101 pair with different meanings, so the order of
// the writes is what tells a reader which is which and has to stay as it is.
void write_embedded_mtext(DxfGroupWriter& w, std::uint16_t mtext_flag, const Vector3& alignment_point,
                          const MText* mtext, std::string_view text, double rotation, double height,
                          const Vector3& insertion_point, const Vector3& normal, std::string_view style_name) {
  // Stands in when the attribute has no MTEXT. It is declared at function level because `mtext`
  // and `m` refer to it down to the last write.
  MText built;
  if (mtext == nullptr) {
    built = MText::make(text, insertion_point);
    built.height = height;
    built.rotation = rotation;
    built.normal = normal;
    built.style_name = std::string(style_name);
    mtext = &built;
  }
  const MText& m = *mtext;
  // Up to the 101 pair the values belong to the attribute; after it they describe the MTEXT.
  w.write_i16(71, mtext_flag);
  w.write_i16(72, 0);
  w.write_point3d(11, alignment_point);
  w.write_string(101, "Embedded Object");
  w.write_point3d(10, m.insertion_point);
  w.write_double(40, m.height);
  w.write_double(41, m.reference_width);
  // An MTEXT without a defined height is written with 0.
  w.write_double(46, m.defined_height.value_or(0.0));
  w.write_i16(71, m.attachment_point);
  w.write_i16(72, m.drawing_direction);
  write_long_text(w, m.text);
  w.write_string(7, m.style_name);
  write_extrusion(w, m.normal);
  if (m.rotation != 0.0) {
    Vector3 direction{std::cos(m.rotation), std::sin(m.rotation), 0.0};
    // The stored axis is used only while its angle equals the rotation exactly, and then keeps its
    // own length and z: axis (2, 2, 0) with rotation pi/4 goes out as (2, 2, 0). If the two
    // disagree, the rotation wins and the unit vector from its cosine and sine is written.
    // std::atan2 answers within -pi..pi, so a rotation outside that range takes the unit vector
    // too.
    if (m.x_axis_direction && std::atan2(m.x_axis_direction->y, m.x_axis_direction->x) == m.rotation) {
      direction = *m.x_axis_direction;
    }
    w.write_point3d(11, direction);
  }
  // A width or height of 0 or less is left out, not written as 0.
  if (m.horizontal_width > 0.0) w.write_double(42, m.horizontal_width);
  if (m.vertical_height > 0.0) w.write_double(43, m.vertical_height);
  if (m.rotation != 0.0) w.write_double(50, m.rotation * kDegreesPerRadian);
  w.write_i16(73, m.line_spacing_style);
  w.write_double(44, m.line_spacing_factor);
}

// The parts follow in a fixed order: common groups, text part, attribute part, embedded MTEXT and,
// last, the extended data.
void write_attrib(SectionWriterContext& c, const Attrib& e, std::uint64_t owner) {
  DxfGroupWriter& w = c.writer;
  // The embedded form exists for AC1032 alone; for other versions the attribute goes out without
  // the embedded part, whatever it holds.
  const bool multi_line = c.version == DwgVersion::AC1032 && (e.embedded_mtext.has_value() || e.is_multiline);
  w.write_string(0, "ATTRIB");
  write_common_entity_groups(c, e.common, owner);
  write_attribute_text_part(w, e, multi_line);
  w.write_string(100, "AcDbAttribute");
  // Two pairs of this part share code 280 and are told apart by their place: this one right after
  // the marker, from AC1024 on, and the lock position further down, from AC1021 on. Output for
  // AC1021 thus has the second one alone.
  if (c.at_least(DwgVersion::AC1024)) w.write_byte(280, 0);
  w.write_string(2, e.tag);
  w.write_i16(70, e.attribute_flags());
  w.write_i16(73, e.field_length);
  w.write_i16(74, e.vertical_alignment);
  if (c.at_least(DwgVersion::AC1021)) w.write_byte(280, e.lock_position);
  if (multi_line) {
    // An attribute may be marked multi-line without holding an MTEXT; its own text, height,
    // rotation and style are passed along so that one can be built from them.
    write_embedded_mtext(w, 2, e.alignment_point, e.embedded_mtext.get(), e.text, e.rotation, e.height,
                         e.insertion_point, e.normal, e.style_name);
  }
  write_xdata(c, e.common.extended_data);
}

std::uint16_t pack_spline_flags(const Spline& spline) { return spline.dxf_flags(); }

// The counts under 72, 73 and 74 come before the lists and are taken from the same vectors that
// the loops below walk. A change to what a loop writes has to change its count as well.
void write_spline_groups(DxfGroupWriter& w, const Spline& s) {
  w.write_string(100, "AcDbSpline");
  write_extrusion(w, s.normal);
  w.write_i16(70, pack_spline_flags(s));
  w.write_i16(71, s.degree);
  w.write_i16(72, static_cast<std::int64_t>(s.knots.size()));
  w.write_i16(73, static_cast<std::int64_t>(s.control_points.size()));
  w.write_i16(74, static_cast<std::int64_t>(s.fit_points.size()));
  w.write_double(42, s.knot_tolerance);
  w.write_double(43, s.control_tolerance);
  w.write_double(44, s.fit_tolerance);
  // An all-zero tangent stands for "not given", and its pair is left out.
  const auto set = [](const Vector3& v) { return !(v.x == 0.0 && v.y == 0.0 && v.z == 0.0); };
  if (set(s.start_tangent)) w.write_point3d(12, s.start_tangent);
  if (set(s.end_tangent)) w.write_point3d(13, s.end_tangent);
  for (double knot : s.knots) w.write_double(40, knot);
  for (std::size_t i = 0; i < s.control_points.size(); ++i) {
    w.write_point3d(10, s.control_points[i]);
    // The weight follows its own control point. When a rational spline has fewer weights than
    // points the rest get 1.0: three points with weights 2 and 0.5 are written with 2, 0.5 and 1.
    if (s.rational) w.write_double(41, i < s.weights.size() ? s.weights[i] : 1.0);
  }
  for (const Vector3& point : s.fit_points) w.write_point3d(11, point);
}

// -- Dimensions ---------------------------------------------------------------

namespace {

// Writes the pairs that the dimension kinds share. The caller writes the 0 pair before it and the
// kind's own subclass marker after it, and picks what goes under code 10 and which type number the
// flags in 70 are added to.
void write_dimension_common(SectionWriterContext& c, const CadEntityCommon& common, const DimensionData& d,
                            const Vector3& definition_point, std::int32_t type_code, std::uint64_t owner) {
  DxfGroupWriter& w = c.writer;
  write_common_entity_groups(c, common, owner);
  w.write_string(100, "AcDbDimension");
  if (!d.block_name.empty()) w.write_string(2, d.block_name);
  w.write_point3d(10, definition_point);
  w.write_point3d(11, d.text_middle_point);
  // A point at the exact origin counts as not set and is left out.
  if (!(d.insertion_point.x == 0.0 && d.insertion_point.y == 0.0 && d.insertion_point.z == 0.0)) {
    w.write_point3d(12, d.insertion_point);
  }
  // Bit 32: the dimension's block belongs to this dimension alone, as every
  // dimension's anonymous block does.
  w.write_i16(70, type_code + (d.block_name.empty() ? 0 : 32) + (d.user_text_position ? 128 : 0));
  w.write_double(42, d.measurement);
  w.write_double(53, d.text_rotation * kDegreesPerRadian);
  // This angle, the line spacing and the normal below are written only where they differ from 0, 1
  // and (0, 0, 1) by more than a small tolerance, so tiny rounding errors do not bring the pairs
  // into the file.
  if (std::fabs(d.horizontal_direction) > 1e-12) w.write_double(51, d.horizontal_direction * kDegreesPerRadian);
  w.write_i16(71, d.attachment_point);
  w.write_i16(72, d.line_spacing_style);
  w.write_string(3, d.style_name);
  // The user's text wins over `text` by being present, not by having content: an empty user text
  // still writes its empty pair, whereas an empty `text` writes none.
  if (d.user_text) {
    w.write_string(1, *d.user_text);
  } else if (!d.text.empty()) {
    w.write_string(1, d.text);
  }
  if (std::fabs(d.line_spacing_factor - 1.0) > 1e-10) w.write_double(41, d.line_spacing_factor);
  if (std::fabs(d.normal.x) > 1e-12 || std::fabs(d.normal.y) > 1e-12 || std::fabs(d.normal.z - 1.0) > 1e-12) {
    w.write_point3d(210, d.normal);
  }
}

// Takes radians and writes degrees; an angle of practically 0 is left out.
void oblique(DxfGroupWriter& w, double angle) {
  if (std::fabs(angle) > 1e-12) w.write_double(52, angle * kDegreesPerRadian);
}

}  // namespace

// The branch is picked at compile time from the alternative the variant holds. There is no final
// else, so an alternative added to the variant without a branch here compiles and writes nothing.
void write_dimension(SectionWriterContext& c, const Dimension& dimension, std::uint64_t owner) {
  DxfGroupWriter& w = c.writer;
  std::visit(
      [&](const auto& kind) {
        using T = std::decay_t<decltype(kind)>;
        if constexpr (std::is_same_v<T, DimensionAligned>) {
          w.write_string(0, "DIMENSION");
          write_dimension_common(c, kind.common, kind.data, kind.dimension_line_point, 1, owner);
          w.write_string(100, "AcDbAlignedDimension");
          w.write_point3d(13, kind.first_point);
          w.write_point3d(14, kind.second_point);
          oblique(w, kind.oblique_angle);
        } else if constexpr (std::is_same_v<T, DimensionLinear>) {
          w.write_string(0, "DIMENSION");
          // Type 0, where the aligned kind has 1. Both write the AcDbAlignedDimension part; the
          // linear one adds its rotation there.
          write_dimension_common(c, kind.common, kind.data, kind.dimension_line_point, 0, owner);
          w.write_string(100, "AcDbAlignedDimension");
          w.write_point3d(13, kind.first_point);
          w.write_point3d(14, kind.second_point);
          w.write_double(50, kind.rotation * kDegreesPerRadian);
          oblique(w, kind.oblique_angle);
          // Comes after the rotation and oblique pairs and has no pairs of its own; it is what
          // marks the dimension as a rotated one.
          w.write_string(100, "AcDbRotatedDimension");
        } else if constexpr (std::is_same_v<T, DimensionRadius>) {
          w.write_string(0, "DIMENSION");
          write_dimension_common(c, kind.common, kind.data, kind.center, 4, owner);
          w.write_string(100, "AcDbRadialDimension");
          w.write_point3d(15, kind.chord_point);
          w.write_double(40, kind.leader_length);
        } else if constexpr (std::is_same_v<T, DimensionDiameter>) {
          w.write_string(0, "DIMENSION");
          // Code 10 holds the far end of the diameter here, while the radius kind puts its center
          // there; code 15 is the chord point in both.
          write_dimension_common(c, kind.common, kind.data, kind.far_chord_point, 3, owner);
          w.write_string(100, "AcDbDiametricDimension");
          w.write_point3d(15, kind.chord_point);
          w.write_double(40, kind.leader_length);
        } else if constexpr (std::is_same_v<T, DimensionAngular2Line>) {
          w.write_string(0, "DIMENSION");
          // The end of the second line travels as the definition point under code 10, and the
          // other three line ends under 13, 14 and 15. That leaves the arc point for 16, whereas
          // the three-point kind below has its arc point under 10 and its vertex under 15.
          write_dimension_common(c, kind.common, kind.data, kind.second_line_end, 2, owner);
          w.write_string(100, "AcDb2LineAngularDimension");
          w.write_point3d(13, kind.first_line_start);
          w.write_point3d(14, kind.first_line_end);
          w.write_point3d(15, kind.second_line_start);
          w.write_point3d(16, kind.arc_point);
        } else if constexpr (std::is_same_v<T, DimensionAngular3Point>) {
          w.write_string(0, "DIMENSION");
          write_dimension_common(c, kind.common, kind.data, kind.arc_point, 5, owner);
          w.write_string(100, "AcDb3PointAngularDimension");
          w.write_point3d(13, kind.first_point);
          w.write_point3d(14, kind.second_point);
          w.write_point3d(15, kind.vertex);
        } else if constexpr (std::is_same_v<T, DimensionOrdinate>) {
          w.write_string(0, "DIMENSION");
          // A copy, because the measurement is worked out afresh for the output and the dimension
          // itself is const and must keep its stored value.
          DimensionData data = kind.data;
          data.measurement = ordinate_dimension_measurement(kind);
          // The 64 for an X ordinate is added to the type before the shared flags: with a block
          // and a user-placed text, 70 becomes 6 + 64 + 32 + 128 = 230.
          write_dimension_common(c, kind.common, data, kind.origin, 6 + (kind.x_type ? 64 : 0), owner);
          w.write_string(100, "AcDbOrdinateDimension");
          w.write_point3d(13, kind.feature_point);
          w.write_point3d(14, kind.leader_end);
        } else if constexpr (std::is_same_v<T, ArcDimension>) {
          w.write_string(0, "ARC_DIMENSION");
          // An arc length dimension is typed as an angular (three-point) one, as the
          // DXF twins of the samples are.
          write_dimension_common(c, kind.common, kind.data, kind.arc_point, 5, owner);
          w.write_string(100, "AcDbArcDimension");
          w.write_point3d(13, kind.first_point);
          w.write_point3d(14, kind.second_point);
          w.write_point3d(15, kind.arc_center);
          // After this marker code 70 is the partial flag and 71 the leader flag; the 70 and 71
          // written with the shared pairs were the type and the attachment point.
          w.write_bool(70, kind.is_partial);
          w.write_double(40, kind.arc_start);
          w.write_double(41, kind.arc_end);
          w.write_bool(71, kind.has_leader);
          w.write_point3d(16, kind.leader_point1);
          w.write_point3d(17, kind.leader_point2);
        } else if constexpr (std::is_same_v<T, LargeRadialDimension>) {
          w.write_string(0, "LARGE_RADIAL_DIMENSION");
          // Shares type 4 with the plain radius kind; the entity name and the subclass marker tell
          // the two apart.
          write_dimension_common(c, kind.common, kind.data, kind.center, 4, owner);
          w.write_string(100, "AcDbRadialDimensionLarge");
          // The record's own groups (13 override centre, 14 jog point, 15 chord point, 40
          // leader length), the ones the reader takes: the other order came back with the
          // three points swapped, and 40 is the leader length the DWG record carries too.
          w.write_point3d(13, kind.override_center);
          w.write_point3d(14, kind.jog_point);
          w.write_point3d(15, kind.chord_point);
          w.write_double(40, kind.leader_length);
        }
      },
      dimension.value);
}

// -- Hatches ------------------------------------------------------------------

void write_hatch_pattern_lines(DxfGroupWriter& w, const std::vector<HatchPatternLine>& lines) {
  // The count comes first, then for each line its angle in degrees, base point, offset and dashes.
  w.write_i16(78, static_cast<std::int64_t>(lines.size()));
  for (const HatchPatternLine& line : lines) {
    w.write_double(53, line.angle * kDegreesPerRadian);
    w.write_double(43, line.base_point.x);
    w.write_double(44, line.base_point.y);
    w.write_double(45, line.offset.x);
    w.write_double(46, line.offset.y);
    // A line without dashes writes 0 here and no 49 pairs.
    w.write_i16(79, static_cast<std::int64_t>(line.dashes.size()));
    for (double dash : line.dashes) w.write_double(49, dash);
  }
}

// The meaning of code 72 depends on the path. For the four edge kinds it is the edge type, 1 to 4;
// for a polyline it tells whether bulges follow. A reader needs the path flags under 92 to know
// which applies, so those have to match the edges.
void write_hatch_path_element(DxfGroupWriter& w, DwgVersion version, const HatchEdge& edge) {
  std::visit(
      [&](const auto& e) {
        using T = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<T, LineEdge>) {
          w.write_i16(72, 1);
          w.write_point2d(10, e.start.x, e.start.y);
          w.write_point2d(11, e.end.x, e.end.y);
        } else if constexpr (std::is_same_v<T, CircularArcEdge>) {
          w.write_i16(72, 2);
          w.write_point2d(10, e.center.x, e.center.y);
          w.write_double(40, e.radius);
          w.write_double(50, e.start_angle * kDegreesPerRadian);
          w.write_double(51, e.end_angle * kDegreesPerRadian);
          w.write_i16(73, e.counter_clockwise ? 1 : 0);
        } else if constexpr (std::is_same_v<T, EllipticArcEdge>) {
          w.write_i16(72, 3);
          w.write_point2d(10, e.center.x, e.center.y);
          w.write_point2d(11, e.major_axis_end.x, e.major_axis_end.y);
          w.write_double(40, e.minor_ratio);
          w.write_double(50, e.start_angle);
          w.write_double(51, e.end_angle);
          w.write_i16(73, e.counter_clockwise ? 1 : 0);
        } else if constexpr (std::is_same_v<T, SplineEdge>) {
          w.write_i16(72, 4);
          w.write_i32(94, e.degree);
          w.write_i16(73, e.rational ? 1 : 0);
          w.write_i16(74, e.periodic ? 1 : 0);
          w.write_i32(95, static_cast<std::int64_t>(e.knots.size()));
          w.write_i32(96, static_cast<std::int64_t>(e.control_points.size()));
          for (double knot : e.knots) w.write_double(40, knot);
          for (const HatchSplineControlPoint& point : e.control_points) {
            w.write_point2d(10, point.x, point.y);
            if (e.rational) w.write_double(42, point.weight);
          }
          // Versions before AC1024 get no fit data, not even the count. DwgVersion values are
          // compared by their underlying numbers, so the enumerators have to stay in release
          // order.
          if (static_cast<std::uint8_t>(version) >= static_cast<std::uint8_t>(DwgVersion::AC1024)) {
            w.write_i32(97, static_cast<std::int64_t>(e.fit_points.size()));
            // The tangents depend on the fit points: without any, the part is just 97 with 0.
            if (!e.fit_points.empty()) {
              for (const Point2d& point : e.fit_points) w.write_point2d(11, point.x, point.y);
              w.write_point2d(12, e.start_tangent.x, e.start_tangent.y);
              w.write_point2d(13, e.end_tangent.x, e.end_tangent.y);
            }
          }
        } else if constexpr (std::is_same_v<T, PolylineEdge>) {
          // The flag is written ahead of the vertices, so it takes a pass of its own. Once one
          // vertex has a bulge, every vertex gets a 42 pair: bulges 0, 1, 0 give 72 = 1 and three
          // 42 pairs, zeros included. Bulges up to 1e-10 count as straight.
          bool has_bulge = false;
          for (const HatchPolylineVertex& vertex : e.vertices) {
            if (std::fabs(vertex.bulge) > 1e-10) has_bulge = true;
          }
          w.write_i16(72, has_bulge ? 1 : 0);
          w.write_i16(73, e.closed ? 1 : 0);
          w.write_i32(93, static_cast<std::int64_t>(e.vertices.size()));
          for (const HatchPolylineVertex& vertex : e.vertices) {
            w.write_point2d(10, vertex.x, vertex.y);
            if (has_bulge) w.write_double(42, vertex.bulge);
          }
        }
      },
      edge);
}

namespace {

// Like the other record writers these return nothing: a failed group write stays in the group
// writer as its first error and the document writer then discards the whole output.
void write_hatch_boundary_path(SectionWriterContext& c, const HatchBoundaryPath& path) {
  DxfGroupWriter& w = c.writer;
  w.write_i32(92, path.flags);
  // Bit 2 marks a polyline path. Its element writes a 93 of its own with the number of vertices,
  // so an edge count here would be a second 93 with another meaning.
  if ((path.flags & 2) == 0) w.write_i32(93, static_cast<std::int64_t>(path.edges.size()));
  for (const HatchEdge& edge : path.edges) write_hatch_path_element(w, c.version, edge);
  // An empty exported set means that no filter applies, and the handles go out as stored.
  // Otherwise the list is filtered first and counted afterwards, so that 97 matches the 330 pairs
  // that follow.
  const std::vector<std::uint64_t> sources =
      c.exported_handles.empty() ? path.boundary_handles : filter_exported_handles(path.boundary_handles, c);
  w.write_i32(97, static_cast<std::int64_t>(sources.size()));
  for (std::uint64_t handle : sources) w.write_handle(330, handle);
}

// A hatch without a gradient gets none of these pairs. The gradient angle goes out as stored,
// without the degree factor that write_pattern_block applies to the pattern angle.
void write_hatch_gradient(DxfGroupWriter& w, const Hatch& h) {
  if (!h.is_gradient) return;
  w.write_i32(450, 1);
  w.write_i32(451, h.gradient_reserved);
  w.write_double(460, h.gradient_angle);
  w.write_double(461, h.gradient_shift);
  w.write_i32(452, h.single_color_gradient ? 1 : 0);
  w.write_double(462, h.gradient_tint);
  w.write_i32(453, static_cast<std::int64_t>(h.gradient_colors.size()));
  for (const GradientColor& color : h.gradient_colors) {
    w.write_double(463, color.value);
    w.write_color(63, color.color);
    // Colors that are not RGB have the 63 pair alone.
    if (color.color.is_rgb()) w.write_i32(421, color.color.rgb24());
  }
  w.write_string(470, h.gradient_name);
}

// One boundary object that goes into the output is enough. write_hatch uses the answer for its
// associative flag, so that a hatch whose boundary objects are all left out is not marked as tied
// to them.
bool hatch_has_associated_boundary(const SectionWriterContext& c, const Hatch& h) {
  for (const HatchBoundaryPath& path : h.boundary_paths) {
    for (std::uint64_t handle : path.boundary_handles) {
      if (c.exported_handles.empty()) return true;
      if (handle != 0 && c.exported_handles.count(handle) != 0) return true;
    }
  }
  return false;
}

// The hatch writers call this for pattern fills only; a solid fill has no angle, scale or lines in
// the file.
void write_pattern_block(DxfGroupWriter& w, const Hatch& h) {
  w.write_double(52, h.pattern_angle * kDegreesPerRadian);
  w.write_double(41, h.pattern_scale);
  w.write_i16(77, h.pattern_double ? 1 : 0);
  write_hatch_pattern_lines(w, h.pattern_lines);
}

}  // namespace

// Writes the hatch's own part from its subclass marker on; the 0 pair and the common entity groups
// are not written here and are up to the caller.
void write_hatch(SectionWriterContext& c, const Hatch& h) {
  DxfGroupWriter& w = c.writer;
  // One path with bit 4 among its flags is enough to have the pixel size written under 47 after
  // the pattern.
  bool derived = false;
  for (const HatchBoundaryPath& path : h.boundary_paths) {
    if ((path.flags & 4) != 0) derived = true;
  }
  // The polygon form has its own order of pairs and returns early: fill color and x direction
  // follow the pattern, and there is no pixel size or seed list.
  if (h.is_mpolygon) {
    w.write_string(100, "AcDbMPolygon");
    w.write_i16(75, h.hatch_style);
    // The hatch is flat, so this point carries nothing but the elevation in its z; x and y are 0.
    w.write_point3d(10, 0.0, 0.0, h.elevation);
    w.write_point3d(210, h.normal);
    w.write_string(2, h.pattern_name);
    w.write_i16(70, h.solid_fill ? 1 : 0);
    // A polygon's boundary objects are not checked against the exported set.
    const bool associated = std::any_of(h.boundary_paths.begin(), h.boundary_paths.end(), [](const HatchBoundaryPath& p) {
      return std::any_of(p.boundary_handles.begin(), p.boundary_handles.end(), [](std::uint64_t x) { return x != 0; });
    });
    // Both conditions have to hold: the hatch is associative and at least one path names a
    // boundary handle other than 0.
    w.write_i16(71, h.associative && associated ? 1 : 0);
    w.write_i32(91, static_cast<std::int64_t>(h.boundary_paths.size()));
    for (const HatchBoundaryPath& path : h.boundary_paths) write_hatch_boundary_path(c, path);
    w.write_i16(75, h.hatch_style);
    w.write_i16(76, h.pattern_type);
    if (!h.solid_fill) write_pattern_block(w, h);
    w.write_color(62, h.fill_color);
    w.write_point2d(11, h.x_direction.x, h.x_direction.y);
    w.write_i32(99, 0);
    write_hatch_gradient(w, h);
    return;
  }
  w.write_string(100, "AcDbHatch");
  w.write_point3d(10, 0.0, 0.0, h.elevation);
  w.write_point3d(210, h.normal);
  w.write_string(2, h.pattern_name);
  w.write_i16(70, h.solid_fill ? 1 : 0);
  // An associative hatch is written as 0 when none of its boundary objects is exported.
  w.write_i16(71, h.associative && hatch_has_associated_boundary(c, h) ? 1 : 0);
  w.write_i32(91, static_cast<std::int64_t>(h.boundary_paths.size()));
  for (const HatchBoundaryPath& path : h.boundary_paths) write_hatch_boundary_path(c, path);
  w.write_i16(75, h.hatch_style);
  w.write_i16(76, h.pattern_type);
  if (!h.solid_fill) write_pattern_block(w, h);
  if (derived) w.write_double(47, h.pixel_size);
  // Written even when there are no seed points, then as 0. The seeds use code 10 again, as the
  // elevation point and the edges do, and are recognized by following this count.
  w.write_i32(98, static_cast<std::int64_t>(h.seed_points.size()));
  for (const Point2d& seed : h.seed_points) w.write_point2d(10, seed.x, seed.y);
  write_hatch_gradient(w, h);
}

}  // namespace kestrand
