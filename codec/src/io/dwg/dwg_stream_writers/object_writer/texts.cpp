// The text-like entity records (TEXT, MTEXT, ATTRIB, ATTDEF, with the
// embedded MTEXT of multiline attributes) and the block references that
// carry attributes (INSERT and MINSERT with their ATTRIB and SEQEND records).
#include <cmath>

#include "io/dwg/dwg_stream_writers/object_writer/entity_writers.h"

namespace kestrand {

namespace {

void put_text_point(BitWriter& main, const Vector3& p) { main.write_bd_point(p.x, p.y, p.z); }

// Looks the style up by name in the document's text styles. A name that is not found gives handle
// 0, which the callers write as the style reference instead of failing.
std::uint64_t style_handle_of(const DwgObjectWriter& writer, std::string_view name) {
  const TextStyleRecord* style = writer.document->text_styles.get(name);
  return style ? style->handle : 0;
}

// The fields that TEXT, ATTRIB and ATTDEF have in common, gathered so that one function can encode
// all three. The text is only a view, so the entity it came from must outlive this struct.
// Attributes leave alignment_given at true; write_text_record sets it from the optional point.
struct TextData {
  Vector3 insertion;
  Vector3 alignment;
  bool alignment_given = true;
  Vector3 normal;
  double thickness = 0.0;
  std::string_view text;
  double oblique = 0.0;
  double rotation = 0.0;
  double height = 0.0;
  double width_factor = 1.0;
  std::int16_t generation = 0;
  std::uint8_t horizontal = 0;
  std::uint8_t vertical = 0;
};

// Encodes the shared part of a text-like record in one of two layouts. Up to version class 1 every
// field is written in full; later classes start with a byte of flags that tells which fields are
// left out. The style reference is not written here, so each caller adds it afterwards.
void write_text_data(DwgObjectWriter& writer, const TextData& d) {
  BitWriter& m = writer.main();
  // A missing alignment point becomes the zero point. The older layout writes those zeros, the
  // newer one then sets flag 0x02 and leaves the point out.
  const Vector3 alignment = d.alignment_given ? d.alignment : Vector3{0.0, 0.0, 0.0};
  if (writer.version_class <= 1) {
    m.write_bit_double(d.insertion.z);
    m.write_2rd(d.insertion.x, d.insertion.y);
    m.write_2rd(alignment.x, alignment.y);
    put_text_point(m, d.normal);
    m.write_bit_double(d.thickness);
    m.write_bit_double(d.oblique);
    m.write_bit_double(d.rotation);
    m.write_bit_double(d.height);
    m.write_bit_double(d.width_factor);
    writer.text().write_variable_text(d.text);
    m.write_bit_short(d.generation);
    m.write_bit_short(d.horizontal);
    m.write_bit_short(d.vertical);
    return;
  }
  // A set bit means that the field is left out and holds its default, which is 1.0 for the width
  // factor and zero for the others. A text at z 0 with no alignment, rotation 0.5 and defaults
  // elsewhere gives 0xF7: only bit 0x08 is clear, so of the optional fields only the rotation
  // follows. Each test here must match the condition on its write below, or the reader loses its
  // place in the record.
  std::uint8_t absent = 0;
  if (d.insertion.z == 0.0) absent |= 0x01;
  if (alignment.x == 0.0 && alignment.y == 0.0 && alignment.z == 0.0) absent |= 0x02;
  if (d.oblique == 0.0) absent |= 0x04;
  if (d.rotation == 0.0) absent |= 0x08;
  if (d.width_factor == 1.0) absent |= 0x10;
  if (d.generation == 0) absent |= 0x20;
  if (d.horizontal == 0) absent |= 0x40;
  if (d.vertical == 0) absent |= 0x80;
  m.write_raw_char(absent);
  if (!(absent & 0x01)) m.write_raw_double(d.insertion.z);
  m.write_2rd(d.insertion.x, d.insertion.y);
  if (!(absent & 0x02)) {
    // The insertion point serves as the default for the alignment, so it has to be written first.
    // The alignment's z is not written in either layout.
    m.write_bit_double_with_default(alignment.x, d.insertion.x);
    m.write_bit_double_with_default(alignment.y, d.insertion.y);
  }
  m.write_bit_extrusion(d.normal.x, d.normal.y, d.normal.z);
  m.write_bit_thickness(d.thickness);
  if (!(absent & 0x04)) m.write_raw_double(d.oblique);
  if (!(absent & 0x08)) m.write_raw_double(d.rotation);
  // The height has no flag bit, so it is written whatever its value.
  m.write_raw_double(d.height);
  if (!(absent & 0x10)) m.write_raw_double(d.width_factor);
  writer.text().write_variable_text(d.text);
  if (!(absent & 0x20)) m.write_bit_short(d.generation);
  if (!(absent & 0x40)) m.write_bit_short(d.horizontal);
  if (!(absent & 0x80)) m.write_bit_short(d.vertical);
}

// Picks the text direction so that the rotation wins over the stored vector. A stored (0, 2, 0)
// with a rotation equal to its angle is returned as it is, length included; a stored (1, 0, 0)
// with a rotation of a quarter turn is replaced by about (0, 1, 0).
Vector3 mtext_x_axis(const MText& mtext) {
  if (mtext.x_axis_direction) {
    const Vector3& d = *mtext.x_axis_direction;
    // The comparison is exact on purpose of keeping the stored vector unchanged: any difference at
    // all falls through to a unit vector with z 0 built from the rotation.
    if (std::atan2(d.y, d.x) == mtext.rotation) return d;
  }
  return {std::cos(mtext.rotation), std::sin(mtext.rotation), 0.0};
}

// Column type 0 ends the data after the type itself. The other types add count, width, gutter and
// two bits, and type 2 without automatic height also adds one height for each column.
void write_mtext_columns(BitWriter& m, const MText& mtext) {
  m.write_bit_short(mtext.column_type);
  if (mtext.column_type == 0) return;
  const bool dynamic = mtext.column_type == 2;
  const bool auto_height = mtext.column_auto_height;
  // When heights follow, the count is taken from their list, so that it always equals the number
  // of values written below. With type 2, no automatic height, heights 5 and 3 and a column_count
  // of 4, the count written is 2.
  const std::int32_t count =
      dynamic && !auto_height ? static_cast<std::int32_t>(mtext.column_heights.size()) : mtext.column_count;
  m.write_bit_long(count);
  m.write_bit_double(mtext.column_width);
  m.write_bit_double(mtext.column_gutter);
  m.write_bit(auto_height);
  m.write_bit(mtext.column_flow_reversed);
  // This must stay the same condition as the one that chose the count.
  if (dynamic && !auto_height) {
    for (double height : mtext.column_heights) m.write_bit_double(height);
  }
}

// The flag word is written in every case, while scale, colour and transparency depend on it. Bit
// 0x01 brings them in for any caller, bit 0x10 only when with_frame_only is true: flags of 0x10
// alone write just the word if it is false.
void write_background(DwgObjectWriter& writer, const MText& mtext, bool with_frame_only) {
  BitWriter& m = writer.main();
  m.write_bit_long(mtext.background_fill_flags);
  const bool block = (mtext.background_fill_flags & 0x01) != 0 ||
                     (with_frame_only && (mtext.background_fill_flags & 0x10) != 0);
  if (block) {
    m.write_bit_double(mtext.background_scale);
    m.write_cmc_color(mtext.background_color);
    m.write_bit_long(mtext.background_transparency);
  }
}

}  // namespace

// The MTEXT inside a multiline attribute, with its short entity header.
void write_embedded_mtext(DwgObjectWriter& writer, const MText& mtext) {
  // These bits become part of the attribute's own record. That is why the header is written by
  // hand here, with no call to write_common_entity_data or finish_object_record.
  BitWriter& m = writer.main();
  BitWriter& refs = writer.handles();
  m.write_bb(0);
  refs.write_handle_reference(4, 0);
  m.write_bit_long(0);
  m.write_bit(true);
  m.write_bit(false);
  m.write_color(mtext.common.color, mtext.common.transparency, false);
  m.write_bit_double(mtext.common.linetype_scale);
  m.write_bb(0);
  m.write_bb(0);
  m.write_raw_char(mtext.common.shadow_flags);
  m.write_bb(0);
  m.write_bit(false);
  m.write_bit(false);
  m.write_bit(false);
  m.write_bit_short(mtext.common.invisible ? 1 : 0);
  m.write_raw_char(line_weight_dwg_index(mtext.common.line_weight));
  // A layer name that is not in the table is written as handle 0.
  const LayerRecord* layer = writer.document->layers.get(mtext.common.layer.view());
  refs.write_handle_reference(5, layer ? layer->handle : 0);

  // Computed once and used for both copies of the placement, so that the two agree.
  const Vector3 x_axis = mtext_x_axis(mtext);
  put_text_point(m, mtext.insertion_point);
  put_text_point(m, mtext.normal);
  put_text_point(m, x_axis);
  m.write_bit_double(mtext.reference_width);
  m.write_bit_double(mtext.defined_height.value_or(0.0));
  m.write_bit_double(mtext.height);
  m.write_bit_short(mtext.attachment_point);
  m.write_bit_short(mtext.drawing_direction);
  m.write_bit_double(mtext.horizontal_width);
  m.write_bit_double(mtext.vertical_height);
  writer.text().write_variable_text(mtext.text);
  refs.write_handle_reference(5, style_handle_of(writer, mtext.style_name));
  m.write_bit_short(mtext.line_spacing_style);
  m.write_bit_double(mtext.line_spacing_factor);
  m.write_bit(false);
  write_background(writer, mtext, writer.version == DwgVersion::AC1032);
  // The model keeps no annotative state of an MTEXT: it is written as not
  // annotative, with its placement repeated.
  m.write_bit(true);
  m.write_bit_short(4);
  m.write_bit(true);
  refs.write_handle_reference(5, 0);
  m.write_bit_long(mtext.attachment_point);
  put_text_point(m, x_axis);
  put_text_point(m, mtext.insertion_point);
  m.write_bit_double(mtext.reference_width);
  m.write_bit_double(mtext.defined_height.value_or(0.0));
  m.write_bit_double(mtext.horizontal_width);
  m.write_bit_double(mtext.vertical_height);
  write_mtext_columns(m, mtext);
}

namespace {

// Works for both Attrib and AttDef, which share these field names. The alignment point is passed
// on as it is, and a zero point is then recognised by its value in write_text_data. The thickness
// is written as zero.
template <class Attribute>
TextData attribute_text_data(const Attribute& a) {
  TextData d;
  d.insertion = a.insertion_point;
  d.alignment = a.alignment_point;
  d.normal = a.normal;
  d.thickness = 0.0;
  d.text = a.text;
  d.oblique = a.oblique_angle;
  d.rotation = a.rotation;
  d.height = a.height;
  d.width_factor = a.width_factor;
  d.generation = a.generation_flags;
  d.horizontal = a.horizontal_alignment;
  d.vertical = a.vertical_alignment;
  return d;
}

// Writes what ATTRIB and ATTDEF have in common, between the common entity data and the end of the
// record, both of which are left to the caller. The lock state is a parameter because the two
// types store it differently: one caller has to compare it with 0 first.
template <class Attribute>
void write_attribute_body(DwgObjectWriter& writer, const Attribute& a, bool lock_position) {
  BitWriter& m = writer.main();
  write_text_data(writer, attribute_text_data(a));
  writer.handles().write_handle_reference(5, style_handle_of(writer, a.style_name));
  if (writer.version_class >= 5) m.write_raw_char(0);
  if (writer.version == DwgVersion::AC1032) {
    // Either sign of a multiline attribute is enough. If there is no embedded MTEXT to write, one
    // is built from the attribute's own text and placement, because the type byte written next
    // announces it.
    if (a.embedded_mtext || a.is_multiline) {
      // A stored flag of 3 or more is kept; lower values become 2, since 1 is what the single-line
      // branch writes.
      m.write_raw_char(a.mtext_flag >= 3 ? a.mtext_flag : 2);
      if (a.embedded_mtext) {
        write_embedded_mtext(writer, *a.embedded_mtext);
      } else {
        MText built = MText::make(a.text, a.insertion_point);
        built.normal = a.normal;
        // The rotation is enough to set the direction, since mtext_x_axis lets it win over any
        // stored vector.
        built.rotation = a.rotation;
        built.height = a.height;
        built.style_name = a.style_name;
        // The attribute's layer, colour and line weight, not a new entity's.
        built.common = a.common;
        write_embedded_mtext(writer, built);
      }
      m.write_bit_short(0);
    } else {
      m.write_raw_char(1);
    }
  }
  writer.text().write_variable_text(a.tag);
  m.write_bit_short(a.field_length);
  // Packs the switches into one byte: an invisible, preset attribute gives 1 + 8 = 9. Bits 32 and
  // 64 are never set.
  m.write_raw_char(static_cast<std::uint8_t>((a.invisible ? 1 : 0) | (a.constant ? 2 : 0) | (a.verify ? 4 : 0) |
                                             (a.preset ? 8 : 0) | (a.flag_bit4 ? 16 : 0) | (a.flag_bit7 ? 128 : 0)));
  if (writer.version_class >= 4) m.write_bit(lock_position);
}

}  // namespace

void write_text_record(DwgObjectWriter& writer, const Text& text) {
  write_common_entity_data(writer, 1, text.common);
  TextData d;
  d.insertion = text.insertion_point;
  d.alignment_given = text.alignment_point.has_value();
  if (text.alignment_point) d.alignment = *text.alignment_point;
  d.normal = text.normal;
  d.thickness = text.thickness;
  d.text = text.text;
  d.oblique = text.oblique_angle;
  d.rotation = text.rotation;
  d.height = text.height;
  d.width_factor = text.width_factor;
  d.generation = text.generation_flags;
  d.horizontal = text.horizontal_alignment;
  d.vertical = text.vertical_alignment;
  write_text_data(writer, d);
  writer.handles().write_handle_reference(5, style_handle_of(writer, text.style_name));
  finish_object_record(writer, text.common.handle);
}

// The record grows with the version class, so each condition has to stay at its place in the
// sequence. The direction is computed once because AC1032 repeats the placement after the
// background data.
void write_mtext_record(DwgObjectWriter& writer, const MText& mtext) {
  write_common_entity_data(writer, 44, mtext.common);
  BitWriter& m = writer.main();
  const Vector3 x_axis = mtext_x_axis(mtext);
  put_text_point(m, mtext.insertion_point);
  put_text_point(m, mtext.normal);
  put_text_point(m, x_axis);
  m.write_bit_double(mtext.reference_width);
  if (writer.version_class >= 4) m.write_bit_double(mtext.defined_height.value_or(0.0));
  m.write_bit_double(mtext.height);
  m.write_bit_short(mtext.attachment_point);
  m.write_bit_short(mtext.drawing_direction);
  m.write_bit_double(mtext.vertical_height);
  m.write_bit_double(mtext.horizontal_width);
  writer.text().write_variable_text(mtext.text);
  writer.handles().write_handle_reference(5, style_handle_of(writer, mtext.style_name));
  if (writer.version_class >= 2) {
    m.write_bit_short(mtext.line_spacing_style);
    m.write_bit_double(mtext.line_spacing_factor);
    m.write_bit(false);
  }
  if (writer.version_class >= 3) write_background(writer, mtext, false);
  if (writer.version == DwgVersion::AC1032) {
    // Not annotative (the model keeps no annotative state of an MTEXT).
    m.write_bit(true);
    m.write_bit_short(4);
    m.write_bit(true);
    writer.handles().write_handle_reference(5, 0);
    m.write_bit_long(mtext.attachment_point);
    put_text_point(m, x_axis);
    put_text_point(m, mtext.insertion_point);
    m.write_bit_double(mtext.reference_width);
    m.write_bit_double(mtext.defined_height.value_or(0.0));
    m.write_bit_double(0.0);
    m.write_bit_double(0.0);
    write_mtext_columns(m, mtext);
  }
  finish_object_record(writer, mtext.common.handle);
}

// Uses the common data passed in, not attrib.common. write_insert_record hands over a copy with
// the final handle and owner, and the record must be finished under that same handle.
void write_attrib_record(DwgObjectWriter& writer, const Attrib& attrib, const CadEntityCommon& common) {
  write_common_entity_data(writer, 2, common);
  write_attribute_body(writer, attrib, attrib.lock_position != 0);
  finish_object_record(writer, common.handle);
}

void write_attdef_record(DwgObjectWriter& writer, const AttDef& attdef) {
  write_common_entity_data(writer, 3, attdef.common);
  write_attribute_body(writer, attdef, attdef.lock_position);
  if (writer.version_class >= 5) writer.main().write_raw_char(0);
  writer.text().write_variable_text(attdef.prompt);
  finish_object_record(writer, attdef.common.handle);
}

// Writes the block reference and then, if it has attributes, one ATTRIB record for each and a
// closing SEQEND. The handles of all of them are settled before the insert's record is finished,
// because that record refers to them.
void write_insert_record(DwgObjectWriter& writer, const Insert& insert) {
  const bool multiple = insert.is_multiple();
  std::int16_t type_code = multiple ? 8 : 7;
  // A view representation handle overrides the choice between 7 and 8, and its reference is added
  // after the block's.
  if (insert.view_rep_handle) type_code = class_type_code(*writer.document, "ACDBVIEWREPBLOCKREFERENCE", 7);
  write_common_entity_data(writer, type_code, insert.common);
  BitWriter& m = writer.main();
  BitWriter& refs = writer.handles();
  put_text_point(m, insert.insertion_point);
  const Vector3& s = insert.scale_factors;
  if (writer.version_class <= 1) {
    m.write_bit_double(s.x);
    m.write_bit_double(s.y);
    m.write_bit_double(s.z);
  } else if (s.x == 1.0 && s.y == 1.0 && s.z == 1.0) {
    m.write_bb(3);
  } else if (s.x == 1.0) {
    m.write_bb(1);
    m.write_bit_double_with_default(s.y, 1.0);
    m.write_bit_double_with_default(s.z, 1.0);
  } else if (s.x == s.y && s.x == s.z) {
    m.write_bb(2);
    m.write_raw_double(s.x);
  } else {
    m.write_bb(0);
    m.write_raw_double(s.x);
    m.write_bit_double_with_default(s.y, s.x);
    m.write_bit_double_with_default(s.z, s.x);
  }
  m.write_bit_double(insert.rotation);
  put_text_point(m, insert.normal);
  const bool has_attributes = !insert.attributes.empty();
  m.write_bit(has_attributes);
  std::vector<std::uint64_t> attribute_handles;
  std::uint64_t seqend = 0;
  if (has_attributes) {
    for (const Attrib& attrib : insert.attributes) {
      // An attribute without a handle takes the next free one, which advances the writer's
      // counter. The result is kept in this list since the insert is const, and the records below
      // must use the same numbers.
      attribute_handles.push_back(attrib.common.handle != 0 ? attrib.common.handle : writer.next_free_handle++);
    }
    seqend = insert.seqend_handle && *insert.seqend_handle != 0 ? *insert.seqend_handle : writer.next_free_handle++;
    if (writer.version_class >= 3) m.write_bit_long(static_cast<std::int32_t>(attribute_handles.size()));
  }
  // A block name that is not found is written as handle 0.
  const BlockRecord* block = writer.document->block_records.get(insert.block_name);
  refs.write_handle_reference(5, block ? block->handle : 0);
  if (insert.view_rep_handle) refs.write_handle_reference(4, *insert.view_rep_handle);
  if (multiple) {
    // A count below 2 is written as 1, so zero or negative counts do not reach the record.
    m.write_bit_short(static_cast<std::int16_t>(insert.column_count < 2 ? 1 : insert.column_count));
    m.write_bit_short(static_cast<std::int16_t>(insert.row_count < 2 ? 1 : insert.row_count));
    m.write_bit_double(insert.column_spacing);
    m.write_bit_double(insert.row_spacing);
  }
  if (has_attributes) {
    // Up to version class 2 only the first and last attributes are named, and the ones between are
    // reached through the neighbour links set below. A single attribute is therefore written
    // twice. Later classes list every handle, matching the count written above.
    if (writer.version_class <= 2) {
      refs.write_handle_reference(4, attribute_handles.front());
      refs.write_handle_reference(4, attribute_handles.back());
    } else {
      for (std::uint64_t handle : attribute_handles) refs.write_handle_reference(3, handle);
    }
    refs.write_handle_reference(3, seqend);
  }
  // The insert's record is closed before the first attribute's begins, as they all go through the
  // same writer.
  finish_object_record(writer, insert.common.handle);
  if (!has_attributes) return;

  // The neighbour links are shared state on the writer and at this point belong to the insert's
  // own sequence. They are borrowed for the attributes and put back at the end.
  const std::optional<std::uint64_t> saved_previous = writer.previous_entity;
  const std::optional<std::uint64_t> saved_next = writer.next_entity;
  const std::size_t n = insert.attributes.size();
  for (std::size_t i = 0; i < n; ++i) {
    // The attributes form a chain of their own. With A, B and C, A has no previous entity, B has A
    // and C, and C has no next one.
    writer.previous_entity = i > 0 ? std::optional<std::uint64_t>(attribute_handles[i - 1]) : std::nullopt;
    writer.next_entity = i + 1 < n ? std::optional<std::uint64_t>(attribute_handles[i + 1]) : std::nullopt;
    // A copy, so that the settled handle and the insert as owner can be filled in without touching
    // the document.
    CadEntityCommon common = insert.attributes[i].common;
    common.handle = attribute_handles[i];
    common.owner_handle = insert.common.handle;
    // The attribute's extension dictionary is written later, owned by the
    // handle the attribute got here.
    if (common.extension_dictionary && *common.extension_dictionary != 0) {
      writer.owner_substitutes[*common.extension_dictionary] = attribute_handles[i];
    }
    write_attrib_record(writer, insert.attributes[i], common);
  }
  // SEQEND stands outside the attribute chain, so it gets no neighbours. Without the reset it
  // would keep the last attribute's previous link.
  writer.previous_entity.reset();
  writer.next_entity.reset();
  CadEntityCommon seqend_common;
  seqend_common.handle = seqend;
  seqend_common.owner_handle = insert.common.handle;
  // SEQEND follows the insert's layer and colour, while its linetype is set to by-layer.
  seqend_common.layer = insert.common.layer;
  seqend_common.color = insert.common.color;
  seqend_common.linetype = SharedName::by_layer();
  write_common_entity_data(writer, 6, seqend_common);
  finish_object_record(writer, seqend);
  // The caller finds the links as it left them, whatever number of attributes was written in
  // between.
  writer.previous_entity = saved_previous;
  writer.next_entity = saved_next;
}

}  // namespace kestrand
