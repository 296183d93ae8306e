// The MTEXT body, the MTEXT record with its two AC1032 layouts of a frame-only
// background, and the MTEXT stored inside attributes and position markers.
#include "io/dwg/dwg_stream_readers/object_reader.h"
#include "io/dwg/dwg_stream_readers/object_reader/entities/entity_fields_p.h"

namespace kestrand {

using entity_fields::bd3;
using entity_fields::flag;

namespace {

// Which optional parts of the body a release (or the embedded form) carries.
struct MTextForm {
  bool reference_height = true;
  bool line_spacing = true;
  bool background = true;
  // Whether a frame-only background (flag 0x10 without 0x01) carries the
  // scale, colour and transparency.
  bool frame_only_fields = false;
  bool context_block = false;
  bool swapped_extents = false;
};

void read_background(MTextRecord& out, MergedReader& reader, bool frame_only_fields) {
  out.background_flags = reader.read_bit_long();
  const bool fill = (out.background_flags & 0x01) != 0;
  const bool frame = (out.background_flags & 0x10) != 0;
  if (!fill && !(frame && frame_only_fields)) return;
  out.background_scale = reader.read_bit_double();
  out.background_color = reader.read_color_with_names().color;
  out.background_transparency = reader.read_bit_long();
}

// The AC1032 context block: a repeat of the placement, then the columns.
void read_context_block(MTextRecord& out, MergedReader& reader) {
  if (!flag(reader)) {
    out.no_context = true;
    return;
  }
  reader.read_bit_short();          // context version
  flag(reader);                     // default flag
  reader.read_handle_reference();   // registered application
  reader.read_bit_long();           // attachment
  reader.read_3bd();                // X-axis direction
  reader.read_3bd();                // insertion point
  for (int i = 0; i < 4; ++i) reader.read_bit_double();  // rectangle and extents
  out.column_type = static_cast<std::uint16_t>(reader.read_bit_short());
  if (out.column_type == 0) return;
  out.column_count = reader.read_checked_count();
  out.column_width = reader.read_bit_double();
  out.column_gutter = reader.read_bit_double();
  out.column_auto_height = flag(reader);
  out.column_flow_reversed = flag(reader);
  if (out.column_type == 2 && !out.column_auto_height && out.column_count > 0) {
    entity_fields::read_list(reader, out.column_heights, out.column_count, 2,
                             [&] { return reader.read_bit_double(); });
  }
}

void read_body(MTextRecord& out, MergedReader& reader, const MTextForm& form) {
  out = MTextRecord{};
  out.insertion_point = bd3(reader);
  out.extrusion = bd3(reader);
  out.x_axis_direction = bd3(reader);
  out.reference_width = reader.read_bit_double();
  if (form.reference_height) out.reference_height = reader.read_bit_double();
  out.text_height = reader.read_bit_double();
  out.attachment = static_cast<std::uint16_t>(reader.read_bit_short());
  out.drawing_direction = static_cast<std::uint16_t>(reader.read_bit_short());
  const double first = reader.read_bit_double();
  const double second = reader.read_bit_double();
  out.extents_first = form.swapped_extents ? second : first;
  out.extents_second = form.swapped_extents ? first : second;
  out.text = reader.read_text();
  out.style_handle = reader.read_handle_reference();
  if (form.line_spacing) {
    out.line_spacing_style = static_cast<std::uint16_t>(reader.read_bit_short());
    out.line_spacing_factor = reader.read_bit_double();
    out.spare_flag = flag(reader);
  }
  if (form.background) read_background(out, reader, form.frame_only_fields);
  if (form.context_block) read_context_block(out, reader);
}

}  // namespace

void DwgObjectReader::read_mtext_body(MTextRecord& out, MergedReader& reader, DwgVersionClass version_class,
                                      DwgVersion version, int layout) {
  MTextForm form;
  form.reference_height = version_class >= 4;
  form.line_spacing = version_class >= 2;
  form.background = version_class >= 3;
  form.frame_only_fields = layout == 1;
  form.context_block = version_at_least(version, DwgVersion::AC1032);
  read_body(out, reader, form);
}

void DwgObjectReader::read_mtext(MTextRecord& out, MergedReader& reader, DwgVersionClass version_class,
                                 DwgVersion version) {
  if (!version_at_least(version, DwgVersion::AC1032)) {
    read_mtext_body(out, reader, version_class, version, 0);
    return;
  }
  // AC1032 files store a frame-only background in one of two layouts; the one
  // that consumes the main data exactly and cleanly is taken.
  const MergedReader entry = reader;
  read_mtext_body(out, reader, version_class, version, 0);
  const bool frame_only = (out.background_flags & 0x10) != 0 && (out.background_flags & 0x01) == 0;
  if (!frame_only) return;
  if (!reader.any_failed() && reader.main_bits_remaining() == 0) return;
  MergedReader retry = entry;
  MTextRecord second;
  read_mtext_body(second, retry, version_class, version, 1);
  if (!retry.any_failed() && retry.main_bits_remaining() == 0) {
    out = std::move(second);
    reader = std::move(retry);
    return;
  }
  reader.main().record_error("Invalid frame-only MTEXT layout");
}

void DwgObjectReader::read_embedded_mtext(MTextRecord& out, MergedReader& reader, DwgVersion version) {
  // An abbreviated common entity part, read past and not kept.
  const std::uint8_t mode = reader.read_2bits();
  if (mode == 0) reader.read_handle_reference();  // owner
  const std::int32_t reactors = reader.read_checked_count();
  for (std::int32_t i = 0; i < reactors; ++i) reader.read_handle_reference();
  if (!flag(reader)) reader.read_handle_reference();  // extension dictionary
  flag(reader);                                       // spare bit
  // The colour is the entity form ENC, so read_enc_color (read_cmc_color reads the object form CMC).
  const EncColor color = reader.read_enc_color();
  if (color.book) reader.read_handle_reference();
  reader.read_bit_double();        // linetype scale
  reader.read_handle_reference();  // layer
  if (reader.read_2bits() == 3) reader.read_handle_reference();  // linetype
  if (reader.read_2bits() == 3) reader.read_handle_reference();  // material
  reader.read_raw_char();                                        // shadow flags
  if (reader.read_2bits() == 3) reader.read_handle_reference();  // plot style
  for (int i = 0; i < 3; ++i) {
    if (flag(reader)) reader.read_handle_reference();  // visual styles
  }
  reader.read_bit_short();  // invisibility
  reader.read_raw_char();   // line weight

  MTextForm form;
  form.frame_only_fields = version_at_least(version, DwgVersion::AC1032);
  form.context_block = true;
  form.swapped_extents = true;
  read_body(out, reader, form);
}

}  // namespace kestrand
