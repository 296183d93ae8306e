// A table cell's overrides as the grid form before AC1024 holds them: one
// override word with one value per set bit, kept at the cell. A cell read from
// that form brings its word back; a cell read from table content carries its
// overrides in its format and its first content's format instead.
#include <algorithm>

#include "io/dwg/dwg_stream_writers/object_writer/acad_table_writer.h"

namespace kestrand {

namespace {

// Format property bits and the grid override bits they become.
struct PropertyBit {
  std::uint32_t property;
  std::uint32_t override_bit;
};
constexpr PropertyBit kPropertyBits[] = {
    {0x10u, 0x1u},   // alignment
    {0x20u, 0x8u},   // content colour
    {0x40u, 0x10u},  // text style
    {0x80u, 0x20u},  // text height
    {0x200u, 0x4u},  // background colour
};

}  // namespace

LegacyCellOverrides legacy_cell_overrides_of(const TableCell& cell) {
  LegacyCellOverrides out;
  out.alignment = cell.alignment;
  out.background_color = &cell.background_color;
  out.content_color = &cell.content_color;
  out.text_style_handle = &cell.text_style_handle;
  out.text_style = &cell.text_style;
  out.text_height = cell.text_height;
  out.borders = &cell.borders;
  out.flags = static_cast<std::uint32_t>(cell.override_flags);
  if (out.flags != 0) return out;

  const std::uint32_t cell_properties = cell.format ? static_cast<std::uint32_t>(cell.format->property_flags) : 0u;
  const CellContent* first = cell.contents.empty() ? nullptr : &cell.contents.front();
  const std::uint32_t content_properties = first ? first->format_override_flags & 0xE0u : 0u;
  for (const PropertyBit& bit : kPropertyBits) {
    if ((cell_properties | content_properties) & bit.property) out.flags |= bit.override_bit;
  }
  // The first content's own format wins over the cell's for what both set.
  if (content_properties & 0x20u) out.content_color = &first->content_color;
  if (content_properties & 0x40u) {
    out.text_style_handle = &first->text_style_handle;
    out.text_style = &first->text_style;
  }
  if (content_properties & 0x80u) out.text_height = first->text_height;
  if (cell.format) {
    // A border the format overrides or hides keeps its colour, weight and
    // visibility.
    const std::size_t sides = std::min<std::size_t>(cell.format->entries.size(), 4);
    for (std::size_t side = 0; side < sides; ++side) {
      const TableFormatEntry& entry = cell.format->entries[side];
      if (entry.flags != 0 || !entry.visible) out.flags |= (0x40u | 0x400u) << side;
    }
  }
  return out;
}

}  // namespace kestrand
