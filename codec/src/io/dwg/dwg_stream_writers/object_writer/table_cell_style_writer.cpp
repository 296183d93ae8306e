// The cell-style block: one description for table styles, cell style maps and
// the formats of table content, in the order the readers take it.
#include "io/dwg/dwg_stream_writers/object_writer/table_cell_style_writer.h"

#include <algorithm>

namespace kestrand {

// Fields go to three writers: plain values to main(), the format string to text(), the text-style
// and linetype handles to handles(). Each keeps its own sequence, so a field added, dropped or
// moved shifts what follows it in that writer.
void write_table_cell_style_format(DwgObjectWriter& writer, const TableCellStyle& style) {
  BitWriter& m = writer.main();
  BitWriter& refs = writer.handles();
  m.write_bit_long(style.style_type);
  m.write_bit_short(style.data_flags);
  // The type and flags are already out at this point, so a style with zero flags consists of those
  // two fields and its other members are not written.
  if ((static_cast<std::uint16_t>(style.data_flags)) == 0) return;
  m.write_bit_long(static_cast<std::int32_t>(style.property_overrides));
  m.write_bit_long(static_cast<std::int32_t>(style.merge_flags));
  m.write_cmc_color(style.background_color);
  m.write_bit_long(static_cast<std::int32_t>(style.content_layout_flags));
  m.write_bit_long(static_cast<std::int32_t>(style.content_property_overrides));
  m.write_bit_long(static_cast<std::int32_t>(style.content_property_flags));
  m.write_bit_long(style.value_data_type);
  m.write_bit_long(style.value_unit_type);
  writer.text().write_variable_text(style.value_format);
  m.write_bit_double(style.rotation);
  m.write_bit_double(style.block_scale);
  m.write_bit_long(style.alignment);
  m.write_cmc_color(style.content_color);
  refs.write_handle_reference(5, style.text_style);
  m.write_bit_double(style.text_height);
  m.write_bit_short(style.margin_overrides);
  // The override word goes out even when it is zero; the margins follow just when it is not.
  if (style.margin_overrides != 0) {
    for (double margin : style.margins) m.write_bit_double(margin);
  }
  // The readers keep six borders; more would not come back.
  const std::size_t count = std::min(style.borders.size(), TableCellStyle::kMaxBorders);
  m.write_bit_long(static_cast<std::int32_t>(count));
  for (std::size_t i = 0; i < count; ++i) {
    const TableCellStyleBorder& border = style.borders[i];
    m.write_bit_long(static_cast<std::int32_t>(border.edge_flags));
    // A border without edge bits still counts but writes its edge word alone: edges 1 and 0 give
    // count 2, one full record and one bare 0.
    if (border.edge_flags == 0) continue;
    m.write_bit_long(static_cast<std::int32_t>(border.overrides));
    // Type 2 stays 2; any other value, such as 0, goes out as 1.
    m.write_bit_long(border.border_type == 2 ? 2 : 1);
    m.write_cmc_color(border.color);
    m.write_bit_long(border.line_weight.to_dxf());
    refs.write_handle_reference(5, border.line_type);
    // The word written means invisible, so the flag is inverted: a visible border writes 0.
    m.write_bit_long(border.visible ? 0 : 1);
    m.write_bit_double(border.spacing);
  }
}

// The id, class and name follow even when the format part stopped after its flags.
void write_table_cell_style(DwgObjectWriter& writer, const TableCellStyle& style) {
  write_table_cell_style_format(writer, style);
  writer.main().write_bit_long(style.id);
  writer.main().write_bit_long(style.class_id);
  writer.text().write_variable_text(style.name);
}

}  // namespace kestrand
