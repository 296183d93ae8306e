// The single-line text data of TEXT, ATTRIB and ATTDEF, and those three bodies.
#include "io/dwg/dwg_stream_readers/object_reader.h"
#include "io/dwg/dwg_stream_readers/object_reader/entities/entity_fields_p.h"

namespace kestrand {

using entity_fields::bd3;
using entity_fields::flag;
using entity_fields::vec;

namespace {

// Decodes the single-line text fields from the merged stream into a TextDataRecord, then the
// attribute fields that build on them. Version class 1 stores its fields in full, with one
// elevation ahead of both points; the other classes use the packed layout, whose first byte tells
// which fields are left out. read_text adds the style handle after either layout, and
// read_attribute starts from read_text, so ATTRIB and ATTDEF differ only in what follows it. The
// fields carry no tags: a read that is skipped, added or moved shifts the ones after it.
void read_text_data_r13(TextDataRecord& out, MergedReader& reader) {
  const double elevation = reader.read_bit_double();
  const auto insertion = reader.read_2rd();
  const auto alignment = reader.read_2rd();
  out.insertion_point = {insertion[0], insertion[1], elevation};
  out.alignment_point = {alignment[0], alignment[1], elevation};
  out.extrusion = bd3(reader);
  out.thickness = reader.read_bit_double();
  out.oblique_angle = reader.read_bit_double();
  out.rotation = reader.read_bit_double();
  out.height = reader.read_bit_double();
  out.width_factor = reader.read_bit_double();
  out.text = reader.read_text();
  out.generation_flags = static_cast<std::uint16_t>(reader.read_bit_short());
  out.horizontal_alignment = static_cast<std::uint16_t>(reader.read_bit_short());
  out.vertical_alignment = static_cast<std::uint16_t>(reader.read_bit_short());
}

// From AC1015 a data-flags byte leaves out fields at their usual value: a set
// bit means the field is absent.
void read_text_data_packed(TextDataRecord& out, MergedReader& reader) {
  // For example 0x5B has bits 0x01, 0x02, 0x08, 0x10 and 0x40 set: elevation, alignment point,
  // rotation, width factor and horizontal alignment are absent, and the rest is read.
  const std::uint8_t absent = reader.read_raw_char();
  const double elevation = (absent & 0x01) ? 0.0 : reader.read_raw_double();
  const auto insertion = reader.read_2rd();
  out.insertion_point = {insertion[0], insertion[1], elevation};
  if (absent & 0x02) {
    // An absent alignment point becomes the origin at the text's elevation, not a copy of the
    // insertion point.
    out.alignment_point = {0.0, 0.0, elevation};
  } else {
    // The insertion point is the default for each coordinate, so it has to be read first.
    const double x = reader.read_bit_double_with_default(insertion[0]);
    const double y = reader.read_bit_double_with_default(insertion[1]);
    out.alignment_point = {x, y, elevation};
  }
  out.extrusion = vec(reader.read_bit_extrusion());
  out.thickness = reader.read_bit_thickness();
  out.oblique_angle = (absent & 0x04) ? 0.0 : reader.read_raw_double();
  out.rotation = (absent & 0x08) ? 0.0 : reader.read_raw_double();
  out.height = reader.read_raw_double();
  // The usual width factor is 1.0, while the other fields governed by the byte fall back to zero.
  out.width_factor = (absent & 0x10) ? 1.0 : reader.read_raw_double();
  out.text = reader.read_text();
  out.generation_flags = (absent & 0x20) ? 0 : static_cast<std::uint16_t>(reader.read_bit_short());
  out.horizontal_alignment = (absent & 0x40) ? 0 : static_cast<std::uint16_t>(reader.read_bit_short());
  out.vertical_alignment = (absent & 0x80) ? 0 : static_cast<std::uint16_t>(reader.read_bit_short());
}

// What ATTRIB and ATTDEF share after the text data.
void read_attribute(AttributeRecord& out, MergedReader& reader, DwgVersionClass version_class,
                    DwgVersion version) {
  DwgObjectReader::read_text(out.data, reader, version_class);
  out.version = version_class >= 5 ? reader.read_raw_char() : 0;
  // Before AC1032 no type byte is stored, and 1 keeps the multi-line branch below from running.
  out.attribute_type = version_at_least(version, DwgVersion::AC1032) ? reader.read_raw_char() : 1;
  // Clears an MTEXT left over in a reused record.
  out.embedded_mtext.reset();
  if (out.attribute_type >= 2) {
    // A multi-line attribute: its value is the embedded MTEXT's text.
    MTextRecord& mtext = out.embedded_mtext.emplace();
    DwgObjectReader::read_embedded_mtext(mtext, reader, DwgVersion::AC1032);
    const std::int16_t annotation_size = reader.read_bit_short();
    // The sign test must come before the cast: a size of -1 would otherwise turn into a huge
    // unsigned length. Without a positive size, the bytes, the handle and the short are all taken
    // as not stored.
    if (annotation_size > 0) {
      reader.read_bytes(static_cast<std::uint64_t>(annotation_size));
      reader.read_handle_reference();
      reader.read_bit_short();
    }
    out.data.text = mtext.text;
  }
  out.tag = reader.read_text();
  out.field_length = reader.read_bit_short();
  out.flags = reader.read_raw_char();
  out.lock_position = version_class >= 4 ? flag(reader) : false;
}

}  // namespace

void DwgObjectReader::read_text_data(TextDataRecord& out, MergedReader& reader, DwgVersionClass version_class) {
  if (version_class == 1) {
    read_text_data_r13(out, reader);
  } else {
    read_text_data_packed(out, reader);
  }
}

void DwgObjectReader::read_text(TextDataRecord& out, MergedReader& reader, DwgVersionClass version_class) {
  read_text_data(out, reader, version_class);
  out.style_handle = reader.read_handle_reference();
}

void DwgObjectReader::read_attrib(AttributeRecord& out, MergedReader& reader, DwgVersionClass version_class,
                                  DwgVersion version) {
  read_attribute(out, reader, version_class, version);
  // No prompt is read for an ATTRIB, so one left in a reused record is removed.
  out.prompt.clear();
}

void DwgObjectReader::read_attdef(AttributeRecord& out, MergedReader& reader, DwgVersionClass version_class,
                                  DwgVersion version) {
  read_attribute(out, reader, version_class, version);
  if (version_class >= 5) reader.read_raw_char();  // a second version byte
  out.prompt = reader.read_text();
}

}  // namespace kestrand
