/*
 * Reads a table format only as far as its presence flag and a cell value not at all, recording an
 * error on the main stream wherever data would be left unread.
 */
#include "io/dwg/dwg_stream_readers/object_reader/objects/table_value_placeholders.h"

namespace kestrand {

TableContentValue placeholder_read_cell_value(MergedReader& r, DwgVersionClass /*version_class*/) {
  r.main().record_error("DWG table cell values are not decoded yet");
  return {};
}

std::optional<TableContentFormat> placeholder_read_table_format(MergedReader& r) {
  const std::int32_t style_type = r.read_bit_long();
  if (r.read_bit_short() == 0) return std::nullopt;
  r.main().record_error("DWG table formats are not decoded yet");
  PlaceholderTableFormat format;
  // Types 2 to 5 are kept; others, such as 0 or 7, become 1.
  format.style_type = style_type >= 2 && style_type <= 5 ? static_cast<std::uint8_t>(style_type) : 1;
  return format;
}

}  // namespace kestrand
