// TEXT, ATTDEF, ATTRIB, INSERT and DIMENSION records of release 12 output.
#include <cmath>
#include <limits>

#include "io/dxf/writer/r12/r12_writer_p.h"
#include "kestrand/core/angle_units.h"

namespace kestrand {
namespace {

// Writes the release 12 records for texts, attribute definitions, attributes, block inserts and
// dimensions. Every writer opens its record with a 0 group, adds the common groups and then its
// own, leaving out many values that equal the format's default. Block, style and dimension style
// names go through the context's name maps, so a reference matches the name its table or block was
// given. An insert writes its attributes and a SEQEND right behind itself. A dimension first asks
// for its kind, and writes nothing when release 12 has no such kind.
void write_r12_degrees_unless_zero(TextWriter& w, std::int32_t code, double radians) {
  if (radians != 0.0) w.write_double(code, radians * kDegreesPerRadian);
}

// Besides the default 1.0, zero and negative factors are dropped, and so is NaN, which fails the
// second comparison. The reader then falls back to 1.0.
void write_r12_width_factor(TextWriter& w, double width_factor) {
  if (width_factor != 1.0 && width_factor > 0.0) w.write_double(41, width_factor);
}

// Packs the four switches into the bits of group 70: invisible and verify together give 1 + 4 = 5.
std::int16_t r12_attribute_flags(bool invisible, bool constant, bool verify, bool preset) {
  return static_cast<std::int16_t>((invisible ? 1 : 0) + (constant ? 2 : 0) + (verify ? 4 : 0) + (preset ? 8 : 0));
}

// Compares exactly, without a tolerance. Callers use an all-zero point to mean that the point was
// not set.
bool any_nonzero(const Vector3& p) { return p.x != 0.0 || p.y != 0.0 || p.z != 0.0; }

// The definition point (10/20/30), the type number (70) and the kind groups of
// a dimension kind release 12 has; none for the arc-length kind.
struct R12DimensionKind {
  Vector3 definition;
  // The bare type number; write_r12_dimension adds 128 for a text placed by the user.
  std::int16_t type = 0;
};

// Picks the point for group 10 and the type number. Each std::get has to name the alternative that
// belongs to its kind, as a mismatch throws. A new kind needs a case both here and in
// write_r12_dimension_kind_groups.
std::optional<R12DimensionKind> r12_dimension_kind(const Dimension& dimension) {
  switch (dimension.kind()) {
    case Dimension::Kind::Aligned:
      return R12DimensionKind{std::get<DimensionAligned>(dimension.value).dimension_line_point, 1};
    case Dimension::Kind::Linear:
      return R12DimensionKind{std::get<DimensionLinear>(dimension.value).dimension_line_point, 0};
    case Dimension::Kind::Radius: return R12DimensionKind{std::get<DimensionRadius>(dimension.value).center, 4};
    case Dimension::Kind::LargeRadial:
      // A large radial dimension goes out as an ordinary radius dimension, with the same type 4.
      return R12DimensionKind{std::get<LargeRadialDimension>(dimension.value).center, 4};
    case Dimension::Kind::Diameter:
      // Group 10 is the far chord point, as in later releases and for the reader.
      return R12DimensionKind{std::get<DimensionDiameter>(dimension.value).far_chord_point, 3};
    case Dimension::Kind::Angular2Line:
      // Group 10 takes the end of the second line. The other three line points and the arc point
      // follow in 13 to 16, so all five points survive.
      return R12DimensionKind{std::get<DimensionAngular2Line>(dimension.value).second_line_end, 2};
    case Dimension::Kind::Angular3Point:
      return R12DimensionKind{std::get<DimensionAngular3Point>(dimension.value).arc_point, 5};
    case Dimension::Kind::Ordinate: {
      const auto& ordinate = std::get<DimensionOrdinate>(dimension.value);
      // An ordinate along x gives 6 + 64 = 70, one along y gives 6.
      return R12DimensionKind{ordinate.origin, static_cast<std::int16_t>(6 + (ordinate.x_type ? 64 : 0))};
    }
    case Dimension::Kind::Arc: return std::nullopt;
  }
  return std::nullopt;
}

// Writes the points and measures that differ by kind, into the DIMENSION record the caller has
// open. Their codes mean different things from kind to kind: 15 is a chord point for a radius but
// the vertex for a three-point angle.
void write_r12_dimension_kind_groups(TextWriter& w, const Dimension& dimension) {
  switch (dimension.kind()) {
    case Dimension::Kind::Aligned: {
      const auto& d = std::get<DimensionAligned>(dimension.value);
      w.write_point3d(13, d.first_point);
      w.write_point3d(14, d.second_point);
      break;
    }
    case Dimension::Kind::Linear: {
      const auto& d = std::get<DimensionLinear>(dimension.value);
      w.write_point3d(13, d.first_point);
      w.write_point3d(14, d.second_point);
      // The rotation is written even when zero, while the oblique angle is left out then.
      w.write_double(50, d.rotation * kDegreesPerRadian);
      write_r12_degrees_unless_zero(w, 52, d.oblique_angle);
      break;
    }
    case Dimension::Kind::Radius: {
      const auto& d = std::get<DimensionRadius>(dimension.value);
      w.write_point3d(15, d.chord_point);
      w.write_double(40, d.leader_length);
      break;
    }
    case Dimension::Kind::LargeRadial: {
      const auto& d = std::get<LargeRadialDimension>(dimension.value);
      w.write_point3d(15, d.chord_point);
      w.write_double(40, d.leader_length);
      break;
    }
    case Dimension::Kind::Diameter: {
      const auto& d = std::get<DimensionDiameter>(dimension.value);
      w.write_point3d(15, d.chord_point);
      w.write_double(40, d.leader_length);
      break;
    }
    case Dimension::Kind::Angular2Line: {
      const auto& d = std::get<DimensionAngular2Line>(dimension.value);
      w.write_point3d(13, d.first_line_start);
      w.write_point3d(14, d.first_line_end);
      w.write_point3d(15, d.second_line_start);
      w.write_point3d(16, d.arc_point);
      break;
    }
    case Dimension::Kind::Angular3Point: {
      const auto& d = std::get<DimensionAngular3Point>(dimension.value);
      w.write_point3d(13, d.first_point);
      w.write_point3d(14, d.second_point);
      w.write_point3d(15, d.vertex);
      break;
    }
    case Dimension::Kind::Ordinate: {
      const auto& d = std::get<DimensionOrdinate>(dimension.value);
      w.write_point3d(13, d.feature_point);
      w.write_point3d(14, d.leader_end);
      break;
    }
    // The caller has already returned for this kind; the case keeps the switch complete.
    case Dimension::Kind::Arc: break;
  }
}

}  // namespace

void write_r12_text(R12WriterContext& context, const Text& text, bool in_paper_space) {
  TextWriter& w = context.writer;
  w.write_string(0, "TEXT");
  write_r12_common_groups(context, text.common, in_paper_space);
  w.write_point3d(10, text.insertion_point);
  w.write_double(40, text.height);
  w.write_string(1, text.text);
  write_r12_degrees_unless_zero(w, 50, text.rotation);
  write_r12_width_factor(w, text.width_factor);
  write_r12_degrees_unless_zero(w, 51, text.oblique_angle);
  w.write_string(7, r12_text_style_name(context, text.style_name));
  if (text.generation_flags != 0) w.write_i16(71, text.generation_flags);
  // Without an alignment point of its own, the text is aligned on its insertion point.
  const Vector3 alignment = text.alignment_point.value_or(text.insertion_point);
  // Group 11 goes out when either alignment is set. Horizontal 0 with vertical 2 gives 11 here and
  // 73 = 2 below, without a 72; with both zero there is neither, and group 10 alone places the
  // text.
  if (text.horizontal_alignment != 0) {
    w.write_i16(72, text.horizontal_alignment);
    w.write_point3d(11, alignment);
  } else if (text.vertical_alignment != 0) {
    w.write_point3d(11, alignment);
  }
  if (text.thickness != 0.0) w.write_double(39, text.thickness);
  write_r12_extrusion(w, text.normal);
  // TEXT keeps its vertical alignment in 73. Attributes use 74 for it, as their 73 is the field
  // length.
  if (text.vertical_alignment != 0) w.write_i16(73, text.vertical_alignment);
}

// The part ATTDEF and ATTRIB have in common, written into the record the caller has open. The
// caller adds the extrusion afterwards, so an early return here skips the alignment groups and
// nothing else.
void write_r12_attribute_text_props(R12WriterContext& context, const Vector3& insertion_point,
                                    const Vector3& alignment_point, std::string_view style_name, double rotation,
                                    double width_factor, double oblique, std::int16_t generation_flags,
                                    std::uint8_t horizontal_alignment, std::uint8_t vertical_alignment) {
  TextWriter& w = context.writer;
  write_r12_degrees_unless_zero(w, 50, rotation);
  write_r12_width_factor(w, width_factor);
  write_r12_degrees_unless_zero(w, 51, oblique);
  w.write_string(7, r12_text_style_name(context, style_name));
  if (generation_flags != 0) w.write_i16(71, generation_flags);
  if (horizontal_alignment != 0) {
    w.write_i16(72, horizontal_alignment);
  } else if (vertical_alignment == 0) {
    // Both alignments are at their default, so no alignment point is needed.
    return;
  }
  // The point is a plain vector with no unset state, so all zeros count as unset: insertion (5, 2,
  // 0) with alignment (0, 0, 0) writes (5, 2, 0).
  w.write_point3d(11, any_nonzero(alignment_point) ? alignment_point : insertion_point);
  if (vertical_alignment != 0) w.write_i16(74, vertical_alignment);
}

void write_r12_attdef(R12WriterContext& context, const AttDef& attdef, bool in_paper_space) {
  TextWriter& w = context.writer;
  w.write_string(0, "ATTDEF");
  write_r12_common_groups(context, attdef.common, in_paper_space);
  w.write_point3d(10, attdef.insertion_point);
  w.write_double(40, attdef.height);
  w.write_string(1, attdef.text);
  w.write_string(3, attdef.prompt);
  // The tag is cleaned directly instead of looked up, as it is not a table name. write_r12_attrib
  // must treat it the same way, or an attribute would no longer match its definition.
  w.write_string(2, sanitize_r12_name(attdef.tag));
  w.write_i16(70, r12_attribute_flags(attdef.invisible, attdef.constant, attdef.verify, attdef.preset));
  if (attdef.field_length != 0) w.write_i16(73, attdef.field_length);
  write_r12_attribute_text_props(context, attdef.insertion_point, attdef.alignment_point, attdef.style_name,
                                 attdef.rotation, attdef.width_factor, attdef.oblique_angle, attdef.generation_flags,
                                 attdef.horizontal_alignment, attdef.vertical_alignment);
  write_r12_extrusion(w, attdef.normal);
}

// Follows write_r12_attdef without the prompt. When it belongs to an insert, the insert must have
// announced it with group 66, and a SEQEND must come after the last one.
void write_r12_attrib(R12WriterContext& context, const Attrib& attrib, bool in_paper_space) {
  TextWriter& w = context.writer;
  w.write_string(0, "ATTRIB");
  write_r12_common_groups(context, attrib.common, in_paper_space);
  w.write_point3d(10, attrib.insertion_point);
  w.write_double(40, attrib.height);
  w.write_string(1, attrib.text);
  w.write_string(2, sanitize_r12_name(attrib.tag));
  w.write_i16(70, r12_attribute_flags(attrib.invisible, attrib.constant, attrib.verify, attrib.preset));
  if (attrib.field_length != 0) w.write_i16(73, attrib.field_length);
  write_r12_attribute_text_props(context, attrib.insertion_point, attrib.alignment_point, attrib.style_name,
                                 attrib.rotation, attrib.width_factor, attrib.oblique_angle, attrib.generation_flags,
                                 attrib.horizontal_alignment, attrib.vertical_alignment);
  write_r12_extrusion(w, attrib.normal);
}

// Both reasons to leave the insert out are tested before the first write, because groups already
// sent cannot be taken back. An insert that is left out takes its attributes with it.
void write_r12_insert(R12WriterContext& context, const Insert& insert, bool in_paper_space) {
  const std::optional<std::string> block = mapped_r12_name(context.block_names, insert.block_name);
  // With no name in the block map the reference would point at nothing.
  if (!block) return;
  // Column and row counts are 16-bit groups: an array they cannot hold is left out.
  constexpr std::uint16_t kLimit = std::numeric_limits<std::int16_t>::max();
  if (insert.column_count > kLimit || insert.row_count > kLimit) return;
  TextWriter& w = context.writer;
  w.write_string(0, "INSERT");
  write_r12_common_groups(context, insert.common, in_paper_space);
  // Announces that ATTRIB records follow. It must agree with the loop at the end, or a reader
  // would take the next entity for an attribute.
  if (!insert.attributes.empty()) w.write_i16(66, 1);
  w.write_string(2, *block);
  w.write_point3d(10, insert.insertion_point);
  if (insert.scale_factors.x != 1.0) w.write_double(41, insert.scale_factors.x);
  if (insert.scale_factors.y != 1.0) w.write_double(42, insert.scale_factors.y);
  if (insert.scale_factors.z != 1.0) w.write_double(43, insert.scale_factors.z);
  write_r12_degrees_unless_zero(w, 50, insert.rotation);
  // A count of 0 or 1 is a single column, so neither count nor spacing is written; the rows below
  // work alike.
  if (insert.column_count > 1) {
    w.write_i16(70, insert.column_count);
    w.write_double(44, insert.column_spacing);
  }
  if (insert.row_count > 1) {
    w.write_i16(71, insert.row_count);
    w.write_double(45, insert.row_spacing);
  }
  write_r12_extrusion(w, insert.normal);
  if (insert.attributes.empty()) return;
  for (const Attrib& attrib : insert.attributes) write_r12_attrib(context, attrib, in_paper_space);
  // The closing record takes the insert's layer and space, not those of the last attribute.
  write_r12_seqend(context, insert.common.layer.view(), in_paper_space);
}

// Returns false with nothing written when the kind has no release 12 form, which leaves the caller
// free to handle the entity otherwise.
bool write_r12_dimension(R12WriterContext& context, const Dimension& dimension, bool in_paper_space) {
  const std::optional<R12DimensionKind> kind = r12_dimension_kind(dimension);
  if (!kind) return false;
  TextWriter& w = context.writer;
  const DimensionData& data = dimension.data();
  w.write_string(0, "DIMENSION");
  write_r12_common_groups(context, dimension.common(), in_paper_space);
  // An unmapped block name is written as it is, whereas an unmapped dimension style below becomes
  // STANDARD.
  w.write_string(2, mapped_r12_name(context.block_names, data.block_name).value_or(data.block_name));
  w.write_point3d(10, kind->definition);
  w.write_point3d(11, data.text_middle_point);
  if (any_nonzero(data.insertion_point)) w.write_point3d(12, data.insertion_point);
  // Adds the user-position bit to the type: an x ordinate with moved text gives 70 + 128 = 198.
  w.write_i16(70, kind->type + (data.user_text_position ? 128 : 0));
  // The user's text wins over the plain text. It is written even when empty, as long as it is
  // present; plain text has to be non-empty.
  if (data.user_text) {
    w.write_string(1, *data.user_text);
  } else if (!data.text.empty()) {
    w.write_string(1, data.text);
  }
  w.write_string(3, mapped_r12_name(context.dimstyle_names, data.style_name).value_or("STANDARD"));
  write_r12_dimension_kind_groups(w, dimension);
  write_r12_degrees_unless_zero(w, 53, data.text_rotation);
  // The tolerance, in radians, keeps rounding noise around zero from becoming a group.
  if (std::fabs(data.horizontal_direction) > 1e-12) {
    w.write_double(51, data.horizontal_direction * kDegreesPerRadian);
  }
  write_r12_extrusion(w, data.normal);
  return true;
}

}  // namespace kestrand
