// MLEADERSTYLE records: the leader, landing, text and block-content settings
// of a multileader style, with the attachment fields from AC1024 and one
// more flag from AC1027.
#include "io/dwg/dwg_stream_writers/object_writer/data_item_values.h"
#include "io/dwg/dwg_stream_writers/object_writer/object_record_writers.h"

namespace kestrand {

namespace {

// The style keeps the values it does not model as group-coded items, which
// win over the model's defaults when present.
bool style_flag(const MLeaderStyle& style, std::int32_t code, bool fallback) {
  const DataItem* item = first_item(style.extra.items, code);
  return item ? item_as_integer(*item, 0) != 0 : fallback;
}

std::int16_t style_short(const MLeaderStyle& style, std::int32_t code, std::int16_t fallback) {
  return static_cast<std::int16_t>(item_integer(style.extra.items, code, fallback));
}

}  // namespace

void write_mleader_style_record(DwgObjectWriter& writer, const MLeaderStyle& style) {
  write_object_common(writer, class_type_code(*writer.document, "MLEADERSTYLE", 123), style.common);
  BitWriter& m = writer.main();
  BitWriter& t = writer.text();
  BitWriter& h = writer.handles();
  const bool ac1024 = writer.version_class >= 5;
  if (ac1024) m.write_bit_short(2);
  m.write_bit_short(style.content_type);
  m.write_bit_short(style.draw_order);
  m.write_bit_short(style_short(style, 172, 0));
  m.write_bit_long(style.max_points);
  m.write_bit_double(style.first_segment_angle);
  m.write_bit_double(style.second_segment_angle);
  m.write_bit_short(style.leader_type);
  write_object_color(writer, style.leader_line_color);
  h.write_handle_reference(5, style.leader_line_type.value_or(0));
  m.write_bit_long(item_integer(style.extra.items, 92, style.leader_line_weight.to_dxf()));
  m.write_bit(style_flag(style, 290, style.landing_enabled));
  m.write_bit_double(style.landing_gap);
  m.write_bit(style_flag(style, 291, style.dogleg_enabled));
  m.write_bit_double(style.dogleg_length);
  t.write_variable_text(style.description);
  h.write_handle_reference(5, style.arrow_head.value_or(0));
  m.write_bit_double(style.arrow_size);
  const DataItem* text = first_item(style.extra.items, 300);
  const std::string* stored_text = text ? std::get_if<std::string>(&text->value) : nullptr;
  t.write_variable_text(stored_text ? *stored_text : style.default_text);
  h.write_handle_reference(5, style.text_style.value_or(0));
  m.write_bit_short(style.text_left_attachment);
  m.write_bit_short(style.text_right_attachment);
  m.write_bit_short(style.text_angle_type);
  m.write_bit_short(style.text_alignment);
  write_object_color(writer, style.text_color);
  m.write_bit_double(style.text_height);
  m.write_bit(style_flag(style, 292, style.frame_text));
  m.write_bit(style_flag(style, 297, false));
  m.write_bit_double(style.align_space);
  h.write_handle_reference(5, style.block_content.value_or(0));
  write_object_color(writer, style.block_color);
  m.write_bd_point(style.block_scale_x, style.block_scale_y, style.block_scale_z);
  m.write_bit(style_flag(style, 293, true));
  m.write_bit_double(style.block_rotation);
  m.write_bit(style_flag(style, 294, true));
  m.write_bit_short(style.block_connection);
  m.write_bit_double(style.scale);
  // Annotative first, then property changed, as the reader takes them.
  m.write_bit(style_flag(style, 296, style.annotative));
  m.write_bit(style_flag(style, 295, false));
  m.write_bit_double(style.break_gap);
  if (ac1024) {
    // The reader takes the top attachment (273) before the bottom one (272).
    m.write_bit_short(style.text_attachment_direction);
    m.write_bit_short(style_short(style, 273, 1));
    m.write_bit_short(style_short(style, 272, 1));
  }
  if (version_at_least(writer.version, DwgVersion::AC1027)) m.write_bit(style_flag(style, 298, false));
  finish_object_record(writer, style.common.handle);
}

void write_plot_settings_record(DwgObjectWriter& writer, const PlotSettings& settings) {
  write_object_common(writer, class_type_code(*writer.document, "PLOTSETTINGS", 122), settings.common);
  write_plot_settings_fields(writer, settings.plot, settings.plot.layout_flags);
  finish_object_record(writer, settings.common.handle);
}

}  // namespace kestrand
