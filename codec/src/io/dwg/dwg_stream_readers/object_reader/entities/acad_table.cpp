// ACAD_TABLE: the block reference of the table's graphics, then either the
// legacy grid (up to AC1021) or a whole table content with break settings
// (AC1024 on).
#include <algorithm>
#include <limits>

#include "io/dwg/dwg_stream_readers/object_reader.h"
#include "io/dwg/dwg_stream_readers/object_reader/entities/entity_fields_p.h"
#include "support/codec_lookups.h"

namespace kestrand {

using entity_fields::bd3;
using entity_fields::flag;
using entity_fields::read_list;

namespace {

std::optional<std::uint64_t> nonzero_handle(MergedReader& r) {
  const std::uint64_t handle = r.read_handle_reference();
  return handle != 0 ? std::optional<std::uint64_t>(handle) : std::nullopt;
}

TableLineWeightOverride line_weight_of(std::int16_t word) {
  switch (word) {
    case -1: return {0, word};
    case -2: return {1, word};
    case -3: return {2, word};
    default: return {3, word};
  }
}

// A border's line weight and visibility words of a cell override.
void read_border_weight(GridFormat& border, MergedReader& r) {
  const TableLineWeightOverride weight = line_weight_of(r.read_bit_short());
  border.line_weight_kind = weight.kind;
  border.line_weight = weight.value;
  border.invisible = r.read_bit_short() == 0;
}

// The overrides of a legacy cell, by bit of its override word `q`.
TableFormat read_cell_overrides(MergedReader& r, std::uint32_t q) {
  TableFormat format;
  std::uint32_t property = 0;
  if (q & 0x1u) property |= 0x10u;
  if (q & 0x8u) property |= 0x20u;
  if (q & 0x10u) property |= 0x40u;
  if (q & 0x20u) property |= 0x80u;
  if (q & 0x6u) property |= 0x200u;
  format.property_overrides = property;
  if (q & 0x1u) format.alignment = static_cast<std::uint16_t>(r.read_bit_short());
  if (q & 0x2u) format.background_fill = !flag(r);
  if (q & 0x4u) format.background_color = r.read_color_without_names();
  if (q & 0x8u) format.content_color = r.read_color_without_names();
  if (q & 0x10u) format.text_style = nonzero_handle(r);
  if (q & 0x20u) format.text_height = r.read_bit_double();
  GridFormat* const borders[] = {&format.top_border, &format.right_border, &format.bottom_border,
                                 &format.left_border};
  for (std::uint32_t side = 0; side < 4; ++side) {
    if (q & (0x40u << side)) borders[side]->color = r.read_color_without_names();
    if (q & (0x400u << side)) read_border_weight(*borders[side], r);
  }
  return format;
}

LegacyTableCell read_legacy_cell(MergedReader& r, DwgVersionClass version_class, DwgVersion version) {
  LegacyTableCell cell;
  const std::int16_t type = r.read_bit_short();
  cell.content_kind = type == 2 ? 2 : 1;
  cell.edge_flags = r.read_raw_char();
  cell.merged = flag(r);
  cell.autofit = flag(r);
  cell.merged_width = static_cast<std::uint32_t>(r.read_bit_long());
  cell.merged_height = static_cast<std::uint32_t>(r.read_bit_long());
  cell.rotation = r.read_bit_double();
  cell.content_handle = nonzero_handle(r);
  if (type == 1 && !cell.content_handle && !version_at_least(version, DwgVersion::AC1021)) {
    LegacyCellContent content;
    content.value = owned_bytes_record(r.read_text());
    cell.contents.push_back(std::move(content));
  } else if (type == 2) {
    LegacyCellContent content;
    content.is_block = true;
    content.block_scale = r.read_bit_double();
    if (flag(r)) {
      const std::int32_t count = r.checked_array_count(r.read_bit_short());
      // An attribute starts with a handle (a byte of the handle stream at
      // least) and takes some 50 bytes: storage follows what that stream holds.
      content.attributes.reserve(static_cast<std::size_t>(
          std::min<std::uint64_t>(static_cast<std::uint64_t>(count), r.handle_bits_remaining() / 8)));
      for (std::int32_t i = 0; i < count && !r.any_failed(); ++i) {
        TableBlockAttribute attribute;
        attribute.definition = r.read_handle_reference();
        attribute.index = r.read_bit_short();
        attribute.text = r.read_text();
        content.attributes.push_back(std::move(attribute));
      }
    }
    cell.contents.push_back(std::move(content));
  }
  if (flag(r)) {
    cell.override_flags = static_cast<std::uint32_t>(r.read_bit_long());
    cell.virtual_edge_flags = r.read_raw_char();
    cell.format = read_cell_overrides(r, cell.override_flags);
  }
  if (version_class == 4) {
    cell.value_flags = static_cast<std::uint32_t>(r.read_bit_long());
    LegacyCellContent content;
    content.value = DwgObjectReader::read_table_content_data(r, 4, true);
    cell.contents.push_back(std::move(content));
  }
  return cell;
}

TableOverridesRecord read_table_overrides(MergedReader& r) {
  TableOverridesRecord overrides;
  const auto p = static_cast<std::uint32_t>(r.read_bit_long());
  overrides.flags = p;
  if (p & 0x1u) overrides.title_suppressed = flag(r);
  if (p & 0x2u) overrides.header_suppressed = flag(r);
  if (p & 0x4u) overrides.flow_direction = r.read_bit_short();
  if (p & 0x8u) overrides.horizontal_cell_margin = r.read_bit_double();
  if (p & 0x10u) overrides.vertical_cell_margin = r.read_bit_double();
  // Three bits per property: title, header and data rows.
  for (std::uint32_t bit = 0x20u; bit <= 0x80u; bit <<= 1) {
    if (p & bit) overrides.row_colors.push_back(r.read_color_without_names());
  }
  for (std::uint32_t bit = 0x100u; bit <= 0x400u; bit <<= 1) {
    if (p & bit) overrides.row_fill_none.push_back(flag(r));
  }
  for (std::uint32_t bit = 0x800u; bit <= 0x2000u; bit <<= 1) {
    if (p & bit) overrides.row_fill_colors.push_back(r.read_color_without_names());
  }
  for (std::uint32_t bit = 0x4000u; bit <= 0x10000u; bit <<= 1) {
    if (p & bit) overrides.row_alignments.push_back(r.read_bit_short());
  }
  for (std::uint32_t bit = 0x20000u; bit <= 0x80000u; bit <<= 1) {
    if (p & bit) overrides.row_text_styles.push_back(r.read_handle_reference());
  }
  for (std::uint32_t bit = 0x100000u; bit <= 0x400000u; bit <<= 1) {
    if (p & bit) overrides.row_text_heights.push_back(r.read_bit_double());
  }
  return overrides;
}

// A B, then when set a BL of flags and one item per set bit 0-17.
template <class ReadItem>
std::uint32_t read_border_overrides(MergedReader& r, ReadItem&& read_item) {
  if (!flag(r)) return 0;
  const auto flags = static_cast<std::uint32_t>(r.read_bit_long());
  for (std::uint32_t bit = 0; bit < 18; ++bit) {
    if (flags & (1u << bit)) read_item();
  }
  return flags;
}

void read_legacy_form(AcadTableRecord& out, MergedReader& r, DwgVersionClass version_class, DwgVersion version) {
  out.value_flag_word = r.read_bit_short();
  out.horizontal_direction = bd3(r);
  std::int32_t columns = r.read_checked_count();
  std::int32_t rows = r.read_checked_count();
  // Every cell needs bits of its own: a grid the record cannot hold is empty.
  const std::int64_t cells = std::int64_t{columns} * std::int64_t{rows};
  const auto checked_cells = static_cast<std::int32_t>(
      std::min<std::int64_t>(cells, std::numeric_limits<std::int32_t>::max()));
  if (r.checked_array_count(checked_cells) != cells) columns = rows = 0;

  // The count checks allow one record bit per column, row or cell, but a width
  // or height takes at least two main bits and a cell body at least 19: once a
  // stream has run out no further item is made, so a grid the data does not
  // hold costs no memory beyond what was really read (the record is dropped
  // for its overrun anyway).
  read_list(r, out.columns, columns, 2, [&] {
    TableColumn column;
    column.width = r.read_bit_double();
    return column;
  });
  read_list(r, out.legacy_rows, rows, 2, [&] {
    LegacyTableRow row;
    row.height = r.read_bit_double();
    return row;
  });
  out.table_style = r.read_handle_reference();
  constexpr std::uint64_t kMinCellBits = 19;
  for (LegacyTableRow& row : out.legacy_rows) {
    if (r.any_failed()) break;
    row.cells.reserve(static_cast<std::size_t>(
        std::min<std::uint64_t>(static_cast<std::uint64_t>(columns), r.main_bits_remaining() / kMinCellBits)));
    for (std::int32_t c = 0; c < columns && !r.any_failed(); ++c) {
      row.cells.push_back(read_legacy_cell(r, version_class, version));
    }
  }

  if (flag(r)) out.legacy_overrides = read_table_overrides(r);
  out.border_color_flags =
      read_border_overrides(r, [&] { out.border_colors.push_back(r.read_color_without_names()); });
  out.border_line_weight_flags =
      read_border_overrides(r, [&] { out.border_line_weights.push_back(line_weight_of(r.read_bit_short())); });
  out.border_visibility_flags =
      read_border_overrides(r, [&] { out.border_visibilities.push_back(r.read_bit_short() != 0); });
}

void read_content_form(AcadTableRecord& out, MergedReader& r, DwgVersion version) {
  out.header_byte = r.read_raw_char();
  out.header_handle = r.read_handle_reference();
  out.header_words[0] = static_cast<std::uint32_t>(r.read_bit_long());
  if (version == DwgVersion::AC1024) {
    out.header_words[1] = flag(r) ? 1 : 0;
  } else if (version_at_least(version, DwgVersion::AC1027)) {
    out.header_words[1] = static_cast<std::uint32_t>(r.read_bit_long());
  }

  TableContentData content = DwgObjectReader::read_table_content(r, 5);
  out.name = std::move(content.name);
  out.description = std::move(content.description);
  out.table_format = std::move(content.table_format);
  out.columns = std::move(content.columns);
  out.rows = std::move(content.rows);
  out.content_handles = std::move(content.object_handles);
  out.merged_ranges = std::move(content.merged_ranges);
  out.table_style = content.table_style;

  out.content_word = static_cast<std::uint16_t>(r.read_bit_short());
  out.horizontal_direction = bd3(r);
  if (r.read_bit_long() == 1) {
    out.break_flags = static_cast<std::uint32_t>(r.read_bit_long());
    out.break_option_flags = static_cast<std::uint32_t>(r.read_bit_long());
    out.break_spacing = r.read_bit_double();
    r.read_bit_long();
    r.read_bit_long();
    // Each break height and row range takes at least ten main bits: storage
    // is reserved for no more than the main data can hold.
    read_list(r, out.break_heights, r.read_checked_count(), 10, [&] {
      TableBreakHeight height;
      height.position = bd3(r);
      height.height = r.read_bit_double();
      height.flags = static_cast<std::uint32_t>(r.read_bit_long());
      return height;
    });
  }
  read_list(r, out.break_row_ranges, r.read_checked_count(), 10, [&] {
    TableBreakRowRange range;
    range.position = bd3(r);
    range.start_row = r.read_bit_long();
    range.end_row = r.read_bit_long();
    return range;
  });
}

}  // namespace

void DwgObjectReader::read_acad_table(AcadTableRecord& out, MergedReader& r, DwgVersionClass version_class,
                                      DwgVersion version) {
  read_insert(out.block_reference, r, version_class);
  if (version_class <= 4) {
    read_legacy_form(out, r, version_class, version);
  } else {
    read_content_form(out, r, version);
  }
}

}  // namespace kestrand
