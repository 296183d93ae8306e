// The table content model in DXF: typed cell values, content formats, table
// formats with their margins and borders, cell contents, the TABLECONTENT
// object with its COLUMN, ROW and CELL blocks, and the table-wide override
// groups of ACAD_TABLE entities.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "io/dxf/writer/entity_writer_p.h"

namespace kestrand {
namespace {

// Accepts exactly one set bit from 1 to 512. `type & (type - 1)` clears the lowest set bit, so 4
// gives 4 & 3 = 0 and passes, while 6 gives 6 & 5 = 4 and fails. Zero needs its own test because
// it would pass the bit trick.
constexpr bool is_value_type_code(std::uint32_t type) {
  return type != 0 && type <= 512 && (type & (type - 1)) == 0;
}

// Only the single bits 1 to 32 count as known units. A combined value such as 12 is not one of
// them, which lets write_table_cell_value pass a raw 12 through.
constexpr bool is_unit_type_code(std::uint32_t unit) {
  return unit == 1 || unit == 2 || unit == 4 || unit == 8 || unit == 16 || unit == 32;
}

// A number as a 32-bit integer: truncated toward zero, saturated, 0 for NaN.
std::int32_t content_long(double value) {
  // NaN must be caught first: both range comparisons below are false for it, and it would reach
  // the cast, which is undefined for NaN.
  if (std::isnan(value)) return 0;
  // Range checks come before the cast because converting an out-of-range double to an integer is
  // undefined. For example, 3e9 becomes 2147483647, and -3.7 passes both checks and becomes -3.
  if (value >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  if (value <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(std::trunc(value));
}

// Caps a container size at 2147483647 so that a count never turns negative in a signed 32-bit
// group.
std::int64_t count_of(std::size_t n) {
  return static_cast<std::int64_t>(std::min<std::size_t>(n, std::numeric_limits<std::int32_t>::max()));
}

// Kinds 0, 1 and 2 become the negative codes -1, -2 and -3, and the stored line_weight is ignored
// for them. Any other kind writes line_weight as it stands.
std::int32_t grid_line_weight(const GridFormat& border) {
  switch (border.line_weight_kind) {
    case 0: return -1;
    case 1: return -2;
    case 2: return -3;
    default: return border.line_weight;
  }
}

// The fields of a content format, from a table format or from a cell content.
struct ContentFormatView {
  std::int64_t override_flags;
  std::int64_t property_flags;
  std::int64_t value_data_type;
  std::int64_t value_unit_type;
  std::string_view value_format;
  double rotation;
  double block_scale;
  std::int64_t alignment;
  CadColor color;
  std::optional<std::uint64_t> text_style;
  std::string_view text_style_name;
  double text_height;
};

// Shared by table formats and cell contents so that both produce the same group sequence. Group
// 300 occurs twice, first as the block's title and then as the value format, so only the order
// tells them apart.
void write_content_format_block(DxfGroupWriter& w, const ContentFormatView& f) {
  w.write_string(300, "CONTENTFORMAT");
  w.write_string(1, "CONTENTFORMAT_BEGIN");
  w.write_i32(90, f.override_flags);
  w.write_i32(91, f.property_flags);
  w.write_i32(92, f.value_data_type);
  w.write_i32(93, f.value_unit_type);
  w.write_string(300, f.value_format);
  w.write_double(40, f.rotation);
  w.write_double(140, f.block_scale);
  w.write_i32(94, f.alignment);
  w.write_color(62, f.color);
  // Exactly one text style group is written. A handle wins over a name, a name alone goes out as
  // group 7, and with neither a null handle keeps the place filled.
  if (f.text_style) {
    w.write_handle(340, *f.text_style);
  } else if (!f.text_style_name.empty()) {
    w.write_string(7, f.text_style_name);
  } else {
    w.write_handle(340, 0);
  }
  w.write_double(144, f.text_height);
  w.write_string(309, "CONTENTFORMAT_END");
}

// The entry has no begin or end marker of its own. Its extent follows from this fixed sequence and
// from the count that write_table_content_cell writes ahead of the list.
void write_content_geometry(DxfGroupWriter& w, const CellContentGeometry& g) {
  w.write_point3d(10, g.first[0], g.first[1], g.first[2]);
  w.write_point3d(11, g.second[0], g.second[1], g.second[2]);
  w.write_double(43, g.values[0]);
  w.write_double(44, g.values[1]);
  w.write_double(45, g.values[2]);
  w.write_double(46, g.values[3]);
  w.write_i32(95, g.word);
}

// ---- Table-wide overrides of ACAD_TABLE -------------------------------------

// Which overrides a table holds values for: a flag bit whose value the table
// does not carry is cleared, so the flag words never announce a value the
// file then lacks. Bits the writer has no group for stay as they are.

// Size of the value list behind a group of three row bits of the table word
// (bits 5-22), or of a single bit (bits 0-4): 1 when held, else 0.
std::size_t table_word_values(const TableOverrides* o, int bit) {
  // Without an override set no bit has a value behind it, so held_table_bits clears all of bits 0
  // to 22.
  if (o == nullptr) return 0;
  // Bits 0 and 1 stand for plain fields that exist whenever the override set does, unlike the
  // optional values behind bits 2 to 4.
  if (bit <= 1) return 1;
  if (bit == 2) return o->flow_direction ? 1 : 0;
  if (bit == 3) return o->horizontal_margin ? 1 : 0;
  if (bit == 4) return o->vertical_margin ? 1 : 0;
  // Three consecutive bits share one list: bit 12 gives (12 - 5) / 3 = 2, the background colors,
  // and bits 20 to 22 give 5 and fall to the text heights.
  switch ((bit - 5) / 3) {
    case 0: return o->content_colors.size();
    case 1: return o->fill_enabled.size();
    case 2: return o->background_colors.size();
    case 3: return o->alignments.size();
    // A text style can come from either list at the same index, so the longer one decides how many
    // bits are covered. write_table_overrides makes the same choice between name and handle.
    case 4: return std::max(o->text_style_names.size(), o->text_style_handles.size());
    default: return o->text_heights.size();
  }
}

// Walks the bits from low to high and lets each set bit of a three-bit group claim the next value
// of that group's list. With bits 5 and 7 set and one content color, bit 5 keeps it and bit 7 is
// cleared. This order must match the one in which write_table_overrides consumes the lists.
std::uint32_t held_table_bits(const TableEntity& table, std::uint32_t word) {
  const TableOverrides* o = table.overrides ? &*table.overrides : nullptr;
  // Starting from the whole word is what preserves bits 23 and up, which the loop never visits.
  std::uint32_t out = word;
  std::size_t used[6] = {};
  for (int bit = 0; bit < 23; ++bit) {
    const std::uint32_t mask = 1u << bit;
    if ((word & mask) == 0) continue;
    // Bits 0 to 4 borrow slot 0 only to bind the reference. Their branch neither reads nor
    // advances it, so the content colors still start counting at zero.
    std::size_t& index = used[bit < 5 ? 0 : (bit - 5) / 3];
    const std::size_t available = table_word_values(o, bit);
    if (bit < 5) {
      if (available == 0) out &= ~mask;
    } else if (index < available) {
      ++index;
    } else {
      out &= ~mask;
    }
  }
  return out;
}

// Keeps the first `available` set bits among the low 18 and clears the later ones, since list
// values belong to set bits in order and not to bit positions. Word 0b1011 with two values becomes
// 0b0011. Bits 18 and up are left alone.
std::uint32_t held_border_bits(std::uint32_t word, std::size_t available) {
  std::uint32_t out = word;
  std::size_t index = 0;
  for (int bit = 0; bit < 18; ++bit) {
    const std::uint32_t mask = 1u << bit;
    if ((word & mask) == 0) continue;
    if (index < available) {
      ++index;
    } else {
      out &= ~mask;
    }
  }
  return out;
}

// An absent list counts as empty, so held_border_bits then clears every border bit it examines.
template <class T>
std::size_t list_size(const std::optional<std::vector<T>>& list) {
  return list ? list->size() : 0;
}

// Returns the next list value and always advances the index, even past the end, where the fallback
// is used. The cast turns the proxy element of a std::vector<bool> into a real bool.
template <class T>
T element_or(const std::vector<T>& list, std::size_t& index, T fallback) {
  const std::size_t k = index++;
  return k < list.size() ? static_cast<T>(list[k]) : fallback;
}

// The geometry of every content that carries one, in content order.
std::vector<const CellContentGeometry*> collect_cell_content_geometry(const std::vector<TableCellContent>& contents) {
  // The pointers refer into the caller's contents, so that vector must stay unchanged while the
  // result is in use.
  std::vector<const CellContentGeometry*> geometries;
  for (const TableCellContent& content : contents) {
    if (content.geometry) geometries.push_back(&*content.geometry);
  }
  return geometries;
}

}  // namespace

// ---- Cell values and content formats ------------------------------------------

void write_table_cell_value(DxfGroupWriter& w, DwgVersion version, const CellValue& value, bool with_point_size) {
  // Releases before AC1021 get only the type and its value. The flags, unit, format and display
  // text groups are tied to this test.
  const bool modern = static_cast<std::uint8_t>(version) >= static_cast<std::uint8_t>(DwgVersion::AC1021);
  if (modern) w.write_i32(93, value.flags);
  std::uint32_t type = value.data_kind;
  // A raw type is used only when data_kind is 0 and the raw code is not a known one. Raw 3 is
  // therefore passed through, while raw 4 beside data_kind 0 still goes out as type 0.
  if (type == 0 && !is_value_type_code(value.raw_data_type)) type = value.raw_data_type;
  // A general value keeps its type and text in every release: written as
  // type 0 its text would be lost, and files of the older releases carry 512 too.
  w.write_i32(90, static_cast<std::int32_t>(type));
  // In newer releases bit 0 of the flags suppresses the value groups. Older releases carry no
  // flags group, so there the value is written whatever that bit says.
  if (!modern || (value.flags & 1u) == 0) {
    switch (type) {
      case 0:
      case 1:
        w.write_i32(91, content_long(value.number));
        break;
      case 2:
        w.write_double(140, value.number);
        break;
      case 4:
      case 512:
        w.write_string(1, value.text);
        break;
      case 8:
        w.write_i32(92, count_of(value.bytes.size()));
        w.write_binary_pieces(310, value.bytes);
        break;
      case 16:
        // The size group precedes the point only on request. A stored size of 0 is replaced by 16
        // here and by 24 for the 3D point below.
        if (with_point_size) w.write_i32(92, value.data_size != 0 ? value.data_size : 16);
        w.write_point2d(11, value.point.x, value.point.y);
        break;
      case 32:
        if (with_point_size) w.write_i32(92, value.data_size != 0 ? value.data_size : 24);
        w.write_point3d(11, value.point);
        break;
      case 64:
        w.write_handle(330, value.object_handle.value_or(0));
        break;
      // A type passed through from raw data has no known value layout, so only its code is
      // written.
      default:
        break;
    }
  }
  if (!modern) return;
  std::uint32_t unit = value.unit_kind;
  // Follows the same rule as the data type: an unknown raw unit survives, a known one beside
  // unit_kind 0 does not.
  if (unit == 0 && !is_unit_type_code(value.raw_unit_type)) unit = value.raw_unit_type;
  w.write_i32(94, static_cast<std::int32_t>(unit));
  w.write_string(300, value.format);
  // Unit 12 can arrive through unit_kind or as a passed-through raw code. In both cases the
  // display text group is left out.
  if (unit != 12) w.write_string(302, value.value_text);
}

// Compares each field with its default, and write_cell_content omits the whole format block when
// nothing differs. A field added to ContentFormat needs a test here as well, or a content that
// changes only that field would lose it on writing.
bool content_format_differs(const TableCellContent& content) {
  const ContentFormat& f = content.format;
  if (f.override_flags != 0 || f.property_flags != 0 || f.value_data_type != 0 || f.value_unit_type != 0) return true;
  if (!f.value_format.empty()) return true;
  if (!(f.rotation == 0.0)) return true;  // NaN differs too
  if (!(f.block_scale == 1.0)) return true;
  if (f.alignment != 0 || !f.color.is_by_block() || f.text_style || !f.text_style_name.empty()) return true;
  // The comparison is exact, so even a height of 0.1800001 causes the format to be written.
  return !(f.text_height == 0.18);
}

// The brace list is positional. Neighbors such as rotation and block_scale share a type, so
// swapping them would still compile and put the values under each other's groups.
void write_table_content_format(DxfGroupWriter& w, const TableFormat& format) {
  write_content_format_block(
      w, {format.content_property_overrides, format.content_property_flags, format.value_data_type,
          format.value_unit_type, format.value_format, format.rotation, format.block_scale, format.alignment,
          format.content_color, format.text_style, format.text_style_name, format.text_height});
}

void write_cell_content_format(DxfGroupWriter& w, const TableCellContent& content) {
  const ContentFormat& f = content.format;
  write_content_format_block(w, {f.override_flags, f.property_flags, f.value_data_type, f.value_unit_type,
                                 f.value_format, f.rotation, f.block_scale, f.alignment, f.color, f.text_style,
                                 f.text_style_name, f.text_height});
}

// The content's kind and block are the table content model's `content_type` and
// `block_record`, and a format's kind its `style_type`, as the readers fill them.
void write_cell_content(DxfGroupWriter& w, DwgVersion version, const TableCellContent& content) {
  w.write_string(302, "CONTENT");
  w.write_string(1, "CELLCONTENT_BEGIN");
  w.write_i32(90, content.content_type);
  // The content type selects the payload: a bracketed value, a field handle or a block handle.
  // Other types write none, and the attribute count follows directly.
  switch (content.content_type) {
    case 1:
      w.write_string(300, "VALUE");
      write_table_cell_value(w, version, content.value, true);
      w.write_string(304, "ACVALUE_END");
      break;
    case 2:
      // A missing field is written as a null handle so that the group is still present for this
      // type.
      w.write_handle(340, content.field.value_or(0));
      break;
    case 4:
      w.write_handle(340, content.block_record.value_or(0));
      break;
    default:
      break;
  }
  w.write_i32(91, count_of(content.attributes.size()));
  for (const ContentAttribute& attribute : content.attributes) {
    w.write_handle(330, attribute.definition);
    w.write_string(301, attribute.value);
    w.write_i32(92, attribute.index);
  }
  w.write_string(309, "CELLCONTENT_END");
  w.write_string(1, "FORMATTEDCELLCONTENT_BEGIN");
  // Group 170 announces whether a CONTENTFORMAT block follows, so the flag and the block must
  // depend on the same result.
  const bool own_format = content_format_differs(content);
  w.write_i16(170, own_format ? 1 : 0);
  if (own_format) write_cell_content_format(w, content);
  w.write_string(309, "FORMATTEDCELLCONTENT_END");
}

// ---- Table formats and borders --------------------------------------------------

void write_grid_format(DxfGroupWriter& w, std::uint32_t edge, const GridFormat& border) {
  // The edge stands ahead of the GRIDFORMAT block and says which border it describes: a single bit
  // for the four fixed borders, the stored edge value for extra ones.
  w.write_i32(95, edge);
  w.write_string(302, "GRIDFORMAT");
  w.write_string(1, "GRIDFORMAT_BEGIN");
  w.write_i32(90, border.property_overrides);
  w.write_i32(91, border.border_type);
  w.write_color(62, border.color);
  w.write_i32(92, grid_line_weight(border));
  w.write_handle(340, border.line_type.value_or(0));
  w.write_bool(93, border.invisible);
  w.write_double(40, border.double_line_spacing);
  w.write_string(309, "GRIDFORMAT_END");
}

// `kind` is used only when there is no format; an existing format writes its own style_type
// instead. The callers pass 1 for cells, 2 for rows, 3 for columns and 4 for the whole table.
void write_table_format(DxfGroupWriter& w, const std::optional<TableFormat>& format, std::uint8_t kind) {
  w.write_string(1, "TABLEFORMAT_BEGIN");
  // An absent format still yields a closed block, with 0 in group 170 to say that no fields
  // follow.
  if (!format) {
    w.write_i32(90, kind);
    w.write_i16(170, 0);
    w.write_string(309, "TABLEFORMAT_END");
    return;
  }
  const TableFormat& f = *format;
  w.write_i32(90, f.style_type);
  w.write_i16(170, 1);
  w.write_i32(91, f.property_overrides);
  w.write_i32(92, f.merge_flags);
  w.write_color(62, f.background_color);
  w.write_i32(93, f.content_layout_flags);
  write_table_content_format(w, f);
  w.write_i16(171, f.margin_override_flags);
  // With no margin flags the MARGIN block is left out entirely, and the 0 just written in group
  // 171 signals that.
  if (f.margin_override_flags != 0) {
    w.write_string(301, "MARGIN");
    w.write_string(1, "CELLMARGIN_BEGIN");
    // All six margins share group 40, so their order alone identifies them.
    for (double margin : {f.vertical_margin, f.horizontal_margin, f.bottom_margin, f.right_margin,
                          f.horizontal_spacing, f.vertical_spacing}) {
      w.write_double(40, margin);
    }
    w.write_string(309, "CELLMARGIN_END");
  }
  // The array order matches the bits of border_mask: index 2 is the bottom border, bit 2, and edge
  // value 4.
  const GridFormat* fixed[4] = {&f.top_border, &f.right_border, &f.bottom_border, &f.left_border};
  std::size_t borders = f.extra_borders.size();
  // The count goes out before the borders, so it must use the same mask test as the loop that
  // writes them. Mask 0b0101 with one extra border gives 3: the top with edge 1, the bottom with
  // edge 4, then the extra one.
  for (std::uint32_t k = 0; k < 4; ++k) borders += (f.border_mask & (1u << k)) != 0 ? 1 : 0;
  w.write_i32(94, count_of(borders));
  for (std::uint32_t k = 0; k < 4; ++k) {
    if ((f.border_mask & (1u << k)) != 0) write_grid_format(w, 1u << k, *fixed[k]);
  }
  for (const EdgeBorder& border : f.extra_borders) write_grid_format(w, border.edge, border.format);
  w.write_string(309, "TABLEFORMAT_END");
}

// ---- TABLECONTENT -----------------------------------------------------------------

void write_table_custom_data(DxfGroupWriter& w, DwgVersion version, const std::vector<CustomDataItem>& items) {
  // An empty list still writes the whole DATAMAP with a count of 0. Cells, columns and rows all
  // rely on this for their custom data.
  w.write_string(301, "CUSTOMDATA");
  w.write_string(1, "DATAMAP_BEGIN");
  w.write_i32(90, count_of(items.size()));
  for (const CustomDataItem& item : items) {
    w.write_string(300, item.name);
    w.write_string(301, "DATAMAP_VALUE");
    write_table_cell_value(w, version, item.value, true);
    w.write_string(304, "ACVALUE_END");
  }
  w.write_string(309, "DATAMAP_END");
}

// Writes three blocks in a row: the linked data with the contents, the cell's format, and the
// style with the geometry. The contents are used in the first block and may be used again in the
// third as a source of geometry.
void write_table_content_cell(DxfGroupWriter& w, DwgVersion version, const TableContentCell& cell) {
  w.write_string(300, "CELL");
  w.write_string(1, "LINKEDTABLEDATACELL_BEGIN");
  w.write_i32(90, cell.state_flags);
  w.write_string(300, cell.tooltip);
  w.write_i32(91, cell.custom_data);
  write_table_custom_data(w, version, cell.custom_items);
  w.write_i32(92, cell.has_linked_data ? 1 : 0);
  // The link groups appear only after a 1 in group 92, so the condition has to match the flag
  // written above.
  if (cell.has_linked_data) {
    w.write_handle(340, cell.data_link.value_or(0));
    w.write_i32(93, cell.link_rows);
    w.write_i32(94, cell.link_columns);
    w.write_i32(96, cell.link_value);
  }
  w.write_i32(95, count_of(cell.contents.size()));
  for (const TableCellContent& content : cell.contents) write_cell_content(w, version, content);
  w.write_string(309, "LINKEDTABLEDATACELL_END");

  w.write_string(1, "FORMATTEDTABLEDATACELL_BEGIN");
  w.write_string(300, "CELLTABLEFORMAT");
  write_table_format(w, cell.format, 1);
  w.write_string(309, "FORMATTEDTABLEDATACELL_END");

  w.write_string(1, "TABLECELL_BEGIN");
  w.write_i32(90, cell.style_id);
  // The cell's geometry list, else its first geometry, else the geometries
  // its contents carry, in content order.
  std::vector<const CellContentGeometry*> geometries;
  if (!cell.geometry.empty()) {
    geometries.reserve(cell.geometry.size());
    for (const CellContentGeometry& g : cell.geometry) geometries.push_back(&g);
  } else if (cell.first_geometry) {
    geometries.push_back(&*cell.first_geometry);
  } else {
    geometries = collect_cell_content_geometry(cell.contents);
  }
  // The geometry part is also written when only a size, flag word or object handle is set, in
  // which case its list count is 0. The negated comparisons make a NaN width or height count as
  // set.
  const bool has_geometry = !geometries.empty() || cell.geometry_object || cell.geometry_flags != 0 ||
                            !(cell.geometry_width == 0.0) || !(cell.geometry_height == 0.0);
  w.write_i32(91, has_geometry ? 1 : 0);
  if (has_geometry) {
    // Group 91 comes twice in a row, first as the presence flag and then as the geometry flags.
    // The second may only follow a 1 in the first.
    w.write_i32(91, cell.geometry_flags);
    w.write_double(40, cell.geometry_width);
    w.write_double(41, cell.geometry_height);
    w.write_handle(330, cell.geometry_object.value_or(0));
    w.write_i32(92, count_of(geometries.size()));
    for (const CellContentGeometry* g : geometries) write_content_geometry(w, *g);
  }
  w.write_string(309, "TABLECELL_END");
}

// Emits the subclass sections in a fixed order: the linked data with its columns, rows and
// handles, then the table-wide format with the merged ranges, and the table style last. Each list
// is preceded by its count.
void write_table_content(SectionWriterContext& c, const TableContent& object, const TableContentData& data) {
  DxfGroupWriter& w = c.writer;
  const DwgVersion version = c.version;
  write_extended_object_header(w, object.common, "TABLECONTENT", "");
  w.write_string(100, "AcDbLinkedData");
  w.write_string(1, data.name);
  w.write_string(300, data.description);
  w.write_string(100, "AcDbLinkedTableData");
  w.write_i32(90, count_of(data.columns.size()));
  for (const TableColumn& column : data.columns) {
    w.write_string(300, "COLUMN");
    w.write_string(1, "LINKEDTABLEDATACOLUMN_BEGIN");
    w.write_string(300, column.name);
    w.write_i32(91, column.custom_data);
    write_table_custom_data(w, version, column.custom_items);
    w.write_string(309, "LINKEDTABLEDATACOLUMN_END");
    w.write_string(1, "FORMATTEDTABLEDATACOLUMN_BEGIN");
    w.write_string(300, "COLUMNTABLEFORMAT");
    write_table_format(w, column.format, 3);
    w.write_string(309, "FORMATTEDTABLEDATACOLUMN_END");
    w.write_string(1, "TABLECOLUMN_BEGIN");
    w.write_i32(90, column.style_id);
    w.write_double(40, column.width);
    w.write_string(309, "TABLECOLUMN_END");
    // Checked after each column, so a failed writer stops the work early instead of running
    // through the remaining table.
    if (w.failed()) return;
  }
  w.write_i32(91, count_of(data.rows.size()));
  for (const TableRow& row : data.rows) {
    w.write_string(301, "ROW");
    w.write_string(1, "LINKEDTABLEDATAROW_BEGIN");
    w.write_i32(90, count_of(row.cells.size()));
    for (const TableContentCell& cell : row.cells) {
      write_table_content_cell(w, version, cell);
      // Returning here leaves the row's block without its end marker, so the output is complete
      // only if the writer has not failed.
      if (w.failed()) return;
    }
    // The row's own data follows its cells, inside the same LINKEDTABLEDATAROW block, unlike a
    // column, which has no nested cells.
    w.write_i32(91, row.custom_data);
    write_table_custom_data(w, version, row.custom_items);
    w.write_string(309, "LINKEDTABLEDATAROW_END");
    w.write_string(1, "FORMATTEDTABLEDATAROW_BEGIN");
    w.write_string(300, "ROWTABLEFORMAT");
    write_table_format(w, row.format, 2);
    w.write_string(309, "FORMATTEDTABLEDATAROW_END");
    w.write_string(1, "TABLEROW_BEGIN");
    w.write_i32(90, row.style_id);
    w.write_double(40, row.height);
    w.write_string(309, "TABLEROW_END");
  }
  w.write_i32(92, count_of(data.object_handles.size()));
  for (std::uint64_t handle : data.object_handles) w.write_handle(360, handle);
  w.write_string(100, "AcDbFormattedTableData");
  w.write_string(300, "TABLEFORMAT");
  write_table_format(w, data.table_format, 4);
  w.write_i32(90, count_of(data.merged_ranges.size()));
  for (const CellRange& range : data.merged_ranges) {
    // The range bounds are kept 64-bit; a bound past the 32-bit group is capped, not wrapped negative.
    w.write_i32(91, static_cast<std::int64_t>(std::min<std::uint64_t>(range.top_row, 0x7FFFFFFF)));
    w.write_i32(92, static_cast<std::int64_t>(std::min<std::uint64_t>(range.left_column, 0x7FFFFFFF)));
    w.write_i32(93, static_cast<std::int64_t>(std::min<std::uint64_t>(range.bottom_row, 0x7FFFFFFF)));
    w.write_i32(94, static_cast<std::int64_t>(std::min<std::uint64_t>(range.right_column, 0x7FFFFFFF)));
  }
  w.write_string(100, "AcDbTableContent");
  w.write_handle(340, data.table_style);
}

// ---- ACAD_TABLE overrides -----------------------------------------------------------

// Each word is the flag word of its override set when the table carries that
// set, else the table's stored on/off flag, 0 or 1. A border set is carried as
// its value list, with its flag word beside it, and its switch is the stored
// flag; the table-wide stored flag is whether its override word is non-zero.
TableOverrideFlags table_override_flag_words(const TableEntity& table) {
  // The test is whether the list is present, not whether it has elements: a present but empty list
  // still yields its stored flag word. The cast keeps the bit pattern of a negative word.
  const auto border = [](const auto& list, std::int32_t flags, bool on) {
    return list ? static_cast<std::uint32_t>(flags) : (on ? 1u : 0u);
  };
  // The order is table word, colors, line weights, visibilities. held_table_override_flag_words
  // and write_table_overrides index the result by these positions 0 to 3.
  return {table.overrides ? table.overrides->flags : (table.override_flags != 0 ? 1u : 0u),
          border(table.border_colors, table.border_color_override_flags, table.border_color_override),
          border(table.border_lineweights, table.border_lineweight_override_flags, table.border_lineweight_override),
          border(table.border_visibilities, table.border_visibility_override_flags, table.border_visibility_override)};
}

// Trims each word to the values the table holds. A border switch that is on without a list starts
// as word 1, finds 0 values and ends as 0; the same happens to the table word when there is no
// override set.
TableOverrideFlags held_table_override_flag_words(const TableEntity& table) {
  const TableOverrideFlags words = table_override_flag_words(table);
  return {held_table_bits(table, words[0]), held_border_bits(words[1], list_size(table.border_colors)),
          held_border_bits(words[2], list_size(table.border_lineweights)),
          held_border_bits(words[3], list_size(table.border_visibilities))};
}

// Writes the values only, not the flag words; the caller supplies the words that select them. With
// words from held_table_override_flag_words each selected list entry has a value, while untrimmed
// words make the fallbacks fill the gaps. Bits above 22 in the first word and above 17 in the
// others produce no group.
void write_table_overrides(SectionWriterContext& c, const TableEntity& table,
                           const TableOverrideFlags& flags) {
  DxfGroupWriter& w = c.writer;
  // Static, so the reference below can bind to it when the table has no override set.
  static const TableOverrides kDefaults;
  const TableOverrides& o = table.overrides ? *table.overrides : kDefaults;
  const std::uint32_t word = flags[0];
  const auto on = [word](int bit) { return (word & (1u << bit)) != 0; };
  if (on(0)) w.write_bool(280, o.title_suppressed);
  if (on(1)) w.write_bool(281, o.header_suppressed);
  if (on(2)) w.write_i16(70, o.flow_direction.value_or(0));
  if (on(3)) w.write_double(40, o.horizontal_margin.value_or(0.0));
  if (on(4)) w.write_double(41, o.vertical_margin.value_or(0.0));
  // The index counts set bits, not positions: with bits 5 and 7 set, bit 7 takes element 1. It
  // returns to 0 before each group because each group has its own list.
  std::size_t index = 0;
  for (int bit = 5; bit <= 7; ++bit) {
    if (on(bit)) w.write_i16(64, cad_color_to_number(element_or(o.content_colors, index, CadColor::by_block())));
  }
  index = 0;
  for (int bit = 8; bit <= 10; ++bit) {
    if (on(bit)) w.write_bool(283, element_or<bool>(o.fill_enabled, index, false));
  }
  index = 0;
  for (int bit = 11; bit <= 13; ++bit) {
    if (on(bit)) w.write_i16(63, cad_color_to_number(element_or(o.background_colors, index, CadColor::by_block())));
  }
  index = 0;
  for (int bit = 14; bit <= 16; ++bit) {
    // The type is spelled out because the literal 0 would otherwise deduce int and conflict with
    // the list's element type.
    if (on(bit)) w.write_i16(170, element_or<std::int16_t>(o.alignments, index, 0));
  }
  index = 0;
  for (int bit = 17; bit <= 19; ++bit) {
    if (!on(bit)) continue;
    // The index is taken before choosing between name and handle, so both lists advance together
    // whichever one supplies the style.
    const std::size_t k = index++;
    if (k < o.text_style_names.size()) {
      w.write_string(7, o.text_style_names[k]);
      continue;
    }
    // Without a name the style handle is looked up in the context's table. A handle it does not
    // know, or an index past both lists, ends in "Standard".
    const auto name = k < o.text_style_handles.size() ? c.text_style_names.find(o.text_style_handles[k])
                                                      : c.text_style_names.end();
    w.write_string(7, name != c.text_style_names.end() ? std::string_view(name->second) : std::string_view("Standard"));
  }
  index = 0;
  for (int bit = 20; bit <= 22; ++bit) {
    if (on(bit)) w.write_double(140, element_or(o.text_heights, index, 0.0));
  }

  // Named empty vectors make both branches of the conditionals below lvalues, so the references
  // bind without copying a list.
  static const std::vector<CadColor> kNoColors;
  static const std::vector<LineWeight> kNoWeights;
  static const std::vector<bool> kNoVisibilities;
  // Indexed by m % 6, so the 18 bits form three runs of the same six codes. Bit 9 gives 9 % 6 = 3
  // and thus group 63. The codes are not consecutive, hence a table rather than an offset.
  constexpr std::int32_t kBorderColorCodes[6] = {64, 65, 66, 63, 68, 69};
  const std::vector<CadColor>& colors = table.border_colors ? *table.border_colors : kNoColors;
  index = 0;
  for (int m = 0; m < 18; ++m) {
    if ((flags[1] & (1u << m)) == 0) continue;
    w.write_i16(kBorderColorCodes[m % 6], cad_color_to_number(element_or(colors, index, CadColor::by_block())));
  }
  const std::vector<LineWeight>& weights = table.border_lineweights ? *table.border_lineweights : kNoWeights;
  index = 0;
  for (int m = 0; m < 18; ++m) {
    if ((flags[2] & (1u << m)) == 0) continue;
    // Line weights use consecutive groups from 274, so bit 9 goes to 277. A set bit without a
    // value falls back to by-layer, whereas colors fall back to by-block.
    w.write_i16(274 + m % 6, element_or(weights, index, LineWeight::by_layer()).to_dxf());
  }
  const std::vector<bool>& visibilities = table.border_visibilities ? *table.border_visibilities : kNoVisibilities;
  index = 0;
  for (int m = 0; m < 18; ++m) {
    if ((flags[3] & (1u << m)) == 0) continue;
    // Visibilities use groups 284 to 289 in the same pattern. A missing value counts as true.
    w.write_bool(284 + m % 6, element_or<bool>(visibilities, index, true));
  }
}

}  // namespace kestrand
