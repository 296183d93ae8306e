// The MULTILEADER record and the multileader context data it carries: leader
// roots with their lines and break groups, the text or block content and the
// content plane.
#include <algorithm>
#include <array>

#include "io/dwg/dwg_stream_writers/object_writer/entity_writers.h"

namespace kestrand {

namespace {

// Serializes a multileader entity by appending its fields in fixed order to the parallel streams
// of one writer: numbers, points and flags to the main stream, references to the handle stream and
// strings to the text stream. The record function writes the common entity data, passes the nested
// context to the context function, then adds the entity's own properties and frames the record.
// The context function walks roots, their lines and the breaks of each, then writes one kind of
// content and the plane. Nothing is tagged, so each count or presence bit must match exactly what
// follows it.
void put_mleader_point(BitWriter& main, const Vector3& p) { main.write_bd_point(p.x, p.y, p.z); }

// Folds the symbolic weights into negative numbers so that one signed field holds both cases:
// ByLayer gives -1, while an explicit value of 25 passes through as 25. The switch has no default
// branch; Value leaves it by the break and reaches the final return.
std::int32_t mleader_line_weight(LineWeight weight) {
  switch (weight.kind) {
    case LineWeight::Kind::ByLayer: return -1;
    case LineWeight::Kind::ByBlock: return -2;
    case LineWeight::Kind::Default: return -3;
    case LineWeight::Kind::Value: break;
  }
  return weight.value;
}

// Writes the count first, then two points for each pair. A count of zero writes just that number
// and never touches the pointer, so an empty vector's data() may be passed.
void write_point_pairs(BitWriter& m, const PointPair* pairs, std::size_t count) {
  m.write_bit_long(static_cast<std::int32_t>(count));
  for (std::size_t i = 0; i < count; ++i) {
    put_mleader_point(m, pairs[i].start);
    put_mleader_point(m, pairs[i].end);
  }
}

// The line's break groups as stored; without any, its breaks form one group
// of the line's segment. A group never claims more pairs than are left.
void write_break_groups(BitWriter& m, const MultiLeaderLine& line) {
  if (line.break_groups.empty()) {
    if (line.breaks.empty()) {
      m.write_bit_long(0);
      return;
    }
    // Here the flat break list stands for a single group: group count 1, then the segment, then
    // the pairs. This keeps the same layout as the stored groups below, so the two branches differ
    // only in where the numbers come from.
    m.write_bit_long(1);
    m.write_bit_long(line.break_segment);
    write_point_pairs(m, line.breaks.data(), line.breaks.size());
    return;
  }
  m.write_bit_long(static_cast<std::int32_t>(line.break_groups.size()));
  std::size_t next = 0;
  for (const auto& [segment, count] : line.break_groups) {
    // The groups share one flat break list, and next marks where the current group starts in it.
    // With 5 breaks and groups asking for 2 and 4, the first takes 2 and the second min(4, 3) = 3.
    // Because next never passes the list size, the unsigned subtraction cannot wrap, and a group
    // arriving after the list is used up is written with zero pairs.
    const std::size_t taken = std::min<std::size_t>(count, line.breaks.size() - next);
    m.write_bit_long(segment);
    write_point_pairs(m, line.breaks.data() + next, taken);
    next += taken;
  }
}

// Line fields come in two parts: geometry, breaks and index for every version, then the line's own
// appearance from version class 5 on. A field added to the second part must stay inside the
// version test, or older output shifts by its bits.
void write_leader_line(DwgObjectWriter& writer, const MultiLeaderLine& line) {
  BitWriter& m = writer.main();
  m.write_bit_long(static_cast<std::int32_t>(line.vertices.size()));
  for (const Vector3& vertex : line.vertices) put_mleader_point(m, vertex);
  write_break_groups(m, line);
  m.write_bit_long(line.line_index);
  if (writer.version_class >= 5) {
    m.write_bit_short(line.leader_type);
    m.write_color_by_version(line.line_color);
    // An absent handle is still written, as a zero reference. Handles sit in their own stream
    // without labels, so leaving one out would make each later reference of the record be taken
    // for the wrong field.
    writer.handles().write_handle_reference(5, line.linetype_handle.value_or(0));
    m.write_bit_long(mleader_line_weight(line.line_weight));
    m.write_bit_double(line.arrow_size);
    writer.handles().write_handle_reference(5, line.arrowhead_handle.value_or(0));
    m.write_bit_long(line.override_flags);
  }
}

// The two leading bits are stored values and do not gate the points after them: both points are
// written even when the bits are false. The attachment direction belongs to the root but follows
// all of its lines, so it cannot be moved up beside the other root fields.
void write_leader_root(DwgObjectWriter& writer, const MultiLeaderRoot& root) {
  BitWriter& m = writer.main();
  m.write_bit(root.has_last_line_point);
  m.write_bit(root.has_dogleg_vector);
  put_mleader_point(m, root.connection_point);
  put_mleader_point(m, root.dogleg_direction);
  write_point_pairs(m, root.breaks.data(), root.breaks.size());
  m.write_bit_long(root.branch_index);
  m.write_bit_double(root.dogleg_length);
  m.write_bit_long(static_cast<std::int32_t>(root.lines.size()));
  for (const MultiLeaderLine& line : root.lines) write_leader_line(writer, line);
  if (writer.version_class >= 5) m.write_bit_short(root.attachment_direction);
}

// Called only when the context has text. The string goes through text(), which is the main stream
// before AC1021, so in older output its position among these calls decides where it lands in the
// record; later versions collect it in the string stream.
void write_text_content(DwgObjectWriter& writer, const MultiLeaderContext& c) {
  BitWriter& m = writer.main();
  writer.text().write_variable_text(c.text);
  put_mleader_point(m, c.text_normal);
  writer.handles().write_handle_reference(5, c.text_style_handle.value_or(0));
  put_mleader_point(m, c.text_location);
  put_mleader_point(m, c.text_direction);
  m.write_bit_double(c.text_rotation);
  m.write_bit_double(c.text_width);
  m.write_bit_double(c.text_defined_height);
  m.write_bit_double(c.line_spacing_factor);
  m.write_bit_short(c.line_spacing_style);
  m.write_color_by_version(c.text_color);
  m.write_bit_short(c.text_attachment);
  m.write_bit_short(c.flow_direction);
  m.write_color_by_version(c.background_color);
  m.write_bit_double(c.background_scale);
  m.write_bit_long(c.background_transparency);
  m.write_bit(c.background_color_on);
  m.write_bit(c.background_fill_on);
  m.write_bit_short(c.column_type);
  m.write_bit(c.column_auto_height);
  m.write_bit_double(c.column_width);
  m.write_bit_double(c.column_gutter);
  m.write_bit(c.column_flow_reversed);
  // The column sizes are counted by the vector itself; the column type and the automatic-height
  // flag do not affect whether they are written.
  m.write_bit_long(static_cast<std::int32_t>(c.column_sizes.size()));
  for (double size : c.column_sizes) m.write_bit_double(size);
  m.write_bit(c.word_break);
  // The flag after the word break is not kept by the model.
  m.write_bit(false);
}

void write_block_content(DwgObjectWriter& writer, const MultiLeaderContext& c) {
  BitWriter& m = writer.main();
  writer.handles().write_handle_reference(4, c.block_handle.value_or(0));
  put_mleader_point(m, c.block_normal);
  put_mleader_point(m, c.block_location);
  put_mleader_point(m, c.block_scale);
  m.write_bit_double(c.block_rotation);
  m.write_color_by_version(c.block_color);
  static constexpr std::array<double, 16> kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  // Sixteen doubles go out in either case, without a presence bit. A block content that has no
  // stored transform therefore gets the identity matrix.
  for (double value : c.block_transform.value_or(kIdentity)) m.write_bit_double(value);
}

// Looks up the drawing's current linetype by the name in the header. A name with no entry in the
// linetype table gives 0, which the caller writes as a null reference.
std::uint64_t current_linetype_handle(const CadDocument& document) {
  const LineTypeRecord* record = document.line_types.get(document.header.celtype);
  return record ? record->handle : 0;
}

}  // namespace

// Shared by the multileader entity and the object-context record, so a change to the field order
// here alters both. It neither opens nor frames a record; the caller must have written the header
// fields before it and must finish the record afterwards.
void write_mleader_context_data(DwgObjectWriter& writer, const MultiLeaderContext& context, bool /*entity_form*/) {
  BitWriter& m = writer.main();
  // The model keeps no compact root count, so both forms give the count as BL.
  m.write_bit_long(static_cast<std::int32_t>(context.roots.size()));
  for (const MultiLeaderRoot& root : context.roots) write_leader_root(writer, root);
  m.write_bit_double(context.content_scale);
  put_mleader_point(m, context.content_base_point);
  m.write_bit_double(context.text_height);
  m.write_bit_double(context.arrowhead_size);
  m.write_bit_double(context.landing_gap);
  m.write_bit_short(context.text_left_attachment);
  m.write_bit_short(context.text_right_attachment);
  m.write_bit_short(context.text_align_type);
  m.write_bit_short(context.block_attachment);
  m.write_bit(context.has_text);
  // Text takes precedence. With has_text set, the block bit is not written at all, even if
  // has_block is also true; with it clear, the block bit follows and decides whether block fields
  // come next. A context with neither costs two zero bits here.
  if (context.has_text) {
    write_text_content(writer, context);
  } else {
    m.write_bit(context.has_block);
    if (context.has_block) write_block_content(writer, context);
  }
  put_mleader_point(m, context.plane_origin);
  put_mleader_point(m, context.plane_x_axis);
  put_mleader_point(m, context.plane_y_axis);
  m.write_bit(context.plane_normal_reversed);
  if (writer.version_class >= 5) {
    // The model keeps no text top and bottom attachments of the context: the
    // multileader's defaults (centre of the text).
    m.write_bit_short(9);
    m.write_bit_short(9);
  }
}

// The common entity data has to come first and the framing call last, since framing empties the
// streams for the next record. The entity's own arrowhead, text and block properties are written
// in addition to the similar values inside the context, and are taken from separate fields of the
// model.
void write_multileader_record(DwgObjectWriter& writer, const MultiLeader& leader) {
  write_common_entity_data(writer, entity_class_code(writer, "MULTILEADER", 0xFFFD), leader.common);
  BitWriter& m = writer.main();
  BitWriter& h = writer.handles();
  if (writer.version_class >= 5) m.write_bit_short(leader.version);
  write_mleader_context_data(writer, leader.context, true);
  h.write_handle_reference(5, leader.style_handle.value_or(0));
  m.write_bit_long(leader.property_override_flags);
  m.write_bit_short(leader.leader_line_type);
  m.write_color_by_version(leader.leader_line_color);
  // A stored handle of 0 is treated like a missing one: both fall back to the header's current
  // linetype. Individual leader lines have no such fallback and write 0.
  const std::uint64_t linetype = leader.leader_linetype_handle.value_or(0);
  h.write_handle_reference(5, linetype != 0 ? linetype : current_linetype_handle(*writer.document));
  m.write_bit_long(mleader_line_weight(leader.leader_line_weight));
  m.write_bit(leader.landing_enabled);
  m.write_bit(leader.dogleg_enabled);
  m.write_bit_double(leader.dogleg_length);
  h.write_handle_reference(5, leader.arrowhead_handle.value_or(0));
  m.write_bit_double(leader.arrowhead_size);
  m.write_bit_short(leader.content_type);
  h.write_handle_reference(5, leader.text_style_handle.value_or(0));
  m.write_bit_short(leader.text_left_attachment);
  m.write_bit_short(static_cast<std::int16_t>(leader.text_right_attachment));
  m.write_bit_short(leader.text_angle_type);
  m.write_bit_short(leader.text_alignment_type);
  m.write_color_by_version(leader.text_color);
  m.write_bit(leader.text_frame);
  h.write_handle_reference(5, leader.block_handle.value_or(0));
  m.write_color_by_version(leader.block_color);
  put_mleader_point(m, leader.block_scale);
  m.write_bit_double(leader.block_rotation);
  m.write_bit_short(leader.block_connection_type);
  m.write_bit(leader.annotative_scale_enabled);
  // This list and the per-line fields are mutually exclusive by version: up to class 4 the
  // arrowhead overrides are listed here, while from class 5 each leader line carries its own
  // arrowhead handle.
  if (writer.version_class <= 4) {
    m.write_bit_long(static_cast<std::int32_t>(leader.arrowhead_overrides.size()));
    for (const MultiLeaderArrowheadOverride& arrowhead : leader.arrowhead_overrides) {
      // The model keeps no is-default flag: an override without a handle is the default one.
      m.write_bit(!arrowhead.handle.has_value());
      h.write_handle_reference(5, arrowhead.handle.value_or(0));
    }
  }
  // Each attribute spreads over three outputs: its definition handle, its text, and its index and
  // width. An attribute without a definition keeps its place with a zero handle.
  m.write_bit_long(static_cast<std::int32_t>(leader.block_attributes.size()));
  for (const MultiLeaderBlockAttribute& attribute : leader.block_attributes) {
    h.write_handle_reference(5, attribute.attdef_handle.value_or(0));
    writer.text().write_variable_text(attribute.text);
    m.write_bit_short(attribute.index);
    m.write_bit_double(attribute.width);
  }
  m.write_bit(leader.text_direction_negative);
  m.write_bit_short(leader.text_align_in_ipe);
  m.write_bit_short(leader.text_attachment_point);
  m.write_bit_double(leader.scale_factor);
  if (writer.version_class >= 5) {
    m.write_bit_short(leader.text_attachment_direction);
    // Bottom before top, in the order the reader takes them.
    m.write_bit_short(leader.text_bottom_attachment);
    m.write_bit_short(leader.text_top_attachment);
  }
  // This last bit is tested against the exact version, not the version class used above, because
  // it starts at AC1027.
  if (version_at_least(writer.version, DwgVersion::AC1027)) m.write_bit(leader.extend_leader_to_text);
  finish_object_record(writer, leader.common.handle);
}

}  // namespace kestrand
