// Normalisation of table cells for the DWG table records.
#include "entities/table_cell_normalise.h"

namespace kestrand {

// Works on a copy of the cell: it merges the override masks, pushes the selected text height, text
// style and colour into each content, sets the border flags, and finally clears what has been
// pushed down. The cleared apply flag means that normalising the result again leaves it unchanged.
NormalizedTableCell normalize_table_cell_for_dwg(const TableCell& cell) {
  if (!cell.style_override || cell.style_override->apply_flag == 0) return NormalizedTableCell::unchanged(cell);

  TableCell copy = cell;
  CellStyleOverride& style = *copy.style_override;
  std::uint32_t mask = style.content_mask;
  // With apply flag 2, content mask 0x20 and cell mask 0x40 the mask becomes 0x60, so both colour
  // and text style are pushed down.
  if ((style.apply_flag & 0x01) == 0) mask |= style.cell_mask;

  for (CellContent& content : copy.contents) {
    if (content.value_type == 0) {
      if (!content.value.text.empty() || content.has_block_reference != 0) {
        content.value_type = 4;
        content.format_override_flags |= 0x03;
      } else {
        content.value_type = 512;
      }
    }
    if (mask & 0x80) {
      content.format_override_flags |= 0x80;
      content.text_height = style.text_height;
    }
    if (mask & 0x40) {
      content.format_override_flags |= 0x40;
      content.text_style_handle = style.text_style_handle;
      content.text_style = style.text_style;
    }
    if (mask & 0x20) {
      content.format_override_flags |= 0x20;
      content.content_color = style.content_color;
    }
  }

  if ((mask & 0x200) != 0 && style.background_flag == 0) style.background_color = CadColor::by_block();

  // Each border takes 0x08 from its low cell-mask bit and 0x12 from its high one.
  struct BorderBits {
    std::uint32_t low;
    std::uint32_t high;
    std::uint8_t presence;
  };
  constexpr BorderBits kBorderBits[4] = {{0x40, 0x400, 1}, {0x80, 0x800, 2}, {0x100, 0x1000, 4}, {0x200, 0x2000, 8}};
  // Borders follow the cell mask alone, read before it is overwritten below. A mask of 0x440 gives
  // the first border flags 0x1A and presence bit 1.
  const std::uint32_t cell_mask = style.cell_mask;
  for (std::size_t i = 0; i < 4; ++i) {
    const BorderBits& bits = kBorderBits[i];
    if (cell_mask & bits.low) style.borders[i].flags |= 0x08;
    if (cell_mask & bits.high) style.borders[i].flags |= 0x12;
    if (cell_mask & (bits.low | bits.high)) style.border_presence |= bits.presence;
  }

  // Drops 0x20, 0x40 and 0x80, which the contents now carry, and the bits above 0x40000.
  style.cell_mask = mask & 0x7FF1F;
  style.content_mask = 0;
  style.apply_flag = 0;
  return NormalizedTableCell::adjusted(std::move(copy));
}

}  // namespace kestrand
