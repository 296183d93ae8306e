// Typed table values and table formats, read for ACAD_TABLE cells, the
// columns, rows and cells of table content, and fields. The caller positions
// the streams and chooses the release form.
#include <algorithm>

#include "io/dwg/dwg_stream_readers/object_reader.h"

namespace kestrand {

namespace {

// Subtracting 1 flips the lowest set bit and those below it, so the AND is zero only for a power
// of two: 8 & 7 is 0, but 6 & 5 is 4. Zero is refused separately, and so is a bit above the
// highest one allowed.
bool is_single_bit(std::uint32_t value, std::uint32_t highest) {
  return value != 0 && value <= highest && (value & (value - 1)) == 0;
}

// A zero reference becomes an empty optional, so callers need not test for zero themselves.
std::optional<std::uint64_t> nonzero_handle(MergedReader& r) {
  const std::uint64_t handle = r.read_handle_reference();
  return handle != 0 ? std::optional<std::uint64_t>(handle) : std::nullopt;
}

// The low 16 bits of a line weight word: -1 ByLayer, -2 ByBlock, -3 Default.
void set_line_weight(GridFormat& border, std::int32_t word) {
  // Only the low 16 bits count, so a word of 65534 and one of -2 both become -2, ByBlock. Any
  // value but the three special ones, 25 for example, is explicit.
  border.line_weight = static_cast<std::int16_t>(static_cast<std::uint32_t>(word) & 0xFFFFu);
  switch (border.line_weight) {
    case -1: border.line_weight_kind = 0; break;
    case -2: border.line_weight_kind = 1; break;
    case -3: border.line_weight_kind = 2; break;
    default: border.line_weight_kind = 3; break;
  }
}

GridFormat read_border(MergedReader& r) {
  GridFormat border;
  border.property_overrides = static_cast<std::uint32_t>(r.read_bit_long());
  // Only the low half of the word is compared, and every value other than 2 is taken as a single
  // border.
  border.border_type = (static_cast<std::uint32_t>(r.read_bit_long()) & 0xFFFFu) == 2 ? 2 : 1;
  border.color = r.read_color();
  set_line_weight(border, r.read_bit_long());
  border.line_type = nonzero_handle(r);
  border.invisible = r.read_bit_long() != 0;
  border.double_line_spacing = r.read_bit_double();
  return border;
}

}  // namespace

// The count is in bytes in both forms, also where the text is UTF-16. A count of zero or less
// gives an empty string.
std::string DwgObjectReader::read_value_string(MergedReader& r, DwgVersionClass release_class) {
  const std::int32_t count = r.read_checked_count();
  if (count <= 0) return {};
  const std::vector<std::uint8_t> bytes = r.read_bytes(static_cast<std::uint64_t>(count));
  const auto n = static_cast<std::size_t>(count);
  if (release_class < 4) {
    // The length is bounded by the bytes actually returned. One trailing zero is dropped if
    // present: the three bytes 41 42 00 in hex leave two to decode.
    std::size_t take = std::min(n, bytes.size());
    if (take > 0 && bytes[take - 1] == 0) --take;
    return decode_dwg_text_bytes(r.main().code_page(), std::span(bytes.data(), take));
  }
  // UTF-16 units without their two-byte terminator; an odd last byte is ignored.
  std::size_t take = n >= 2 ? std::min(n - 2, bytes.size()) : 0;
  // Clearing the lowest bit makes the length even. A count of 7 leaves 5 bytes after the
  // terminator is taken off and then 4, which is two units.
  take &= ~std::size_t{1};
  return decode_utf16le_units(std::span(bytes.data(), take), true);
}

// Before class 4 a value is just a type word and its payload. From class 4 on, flags come first,
// and the unit type, format and text follow.
CellValue DwgObjectReader::read_table_content_data(MergedReader& r, DwgVersionClass release_class,
                                                   bool general_as_text) {
  CellValue value;
  const bool current_form = release_class >= 4;
  if (current_form) value.flags = static_cast<std::uint32_t>(r.read_bit_long());
  value.raw_data_type = static_cast<std::uint32_t>(r.read_bit_long());
  std::uint32_t dispatch = value.raw_data_type;
  // The raw word keeps the general bit; only the dispatch loses it. With the bit dropped, 516 is
  // read as type 4, a string. With general_as_text set, 516 stays two bits, so its data kind is 0
  // and no payload is read.
  if (!general_as_text) dispatch &= ~512u;
  if (is_single_bit(dispatch, 512)) value.data_kind = static_cast<std::uint16_t>(dispatch);

  // In the current form, bit 0 of the flags means that no payload is stored, though the unit type
  // and strings after it still are. The earlier form has no flags and always goes on to the
  // payload.
  if (!current_form || (value.flags & 1u) == 0) {
    switch (dispatch) {
      case 0:
      case 1: value.number = static_cast<double>(r.read_bit_long()); break;
      case 2: value.number = r.read_bit_double(); break;
      case 4:
      case 512: value.text = read_value_string(r, release_class); break;
      case 8:
        value.data_size = r.read_bit_long();
        if (value.data_size > 0) value.bytes = r.read_bytes(static_cast<std::uint64_t>(value.data_size));
        break;
      case 16:
        value.data_size = r.read_bit_long();
        // For points the size only tells whether coordinates follow; any positive size reads the
        // same number of doubles.
        if (value.data_size > 0) {
          const auto p = r.read_2rd();
          value.point = {p[0], p[1], 0.0};
        }
        break;
      case 32:
        value.data_size = r.read_bit_long();
        if (value.data_size > 0) {
          const double x = r.read_raw_double();
          const double y = r.read_raw_double();
          value.point = {x, y, r.read_raw_double()};
        }
        break;
      case 64: value.object_handle = r.read_handle_reference(); break;
      default: break;
    }
  }
  if (!current_form) return value;

  value.raw_unit_type = static_cast<std::uint32_t>(r.read_bit_long());
  if (is_single_bit(value.raw_unit_type, 32)) value.unit_kind = static_cast<std::uint8_t>(value.raw_unit_type);
  value.format = r.read_text();
  // The unit word 12 has no value text after its format, so reading one would take the data that
  // comes next. As 12 is 8 + 4 and not a single bit, its unit kind is 0 too.
  if (value.raw_unit_type != 12) value.value_text = r.read_text();
  return value;
}

std::optional<TableFormat> DwgObjectReader::read_table_format(MergedReader& r) {
  TableFormat format;
  const std::int32_t style_type = r.read_bit_long();
  format.style_type = style_type >= 2 && style_type <= 5 ? static_cast<std::uint8_t>(style_type) : 1;
  // A zero here means that the format has no body: only the style type and this word are consumed,
  // and the caller gets an empty optional.
  if (r.read_bit_short() == 0) return std::nullopt;

  format.property_overrides = static_cast<std::uint32_t>(r.read_bit_long());
  format.merge_flags = static_cast<std::uint32_t>(r.read_bit_long());
  format.background_color = r.read_color();
  // The fill is not stored on its own; it is derived from the colour, where ByBlock stands for no
  // fill.
  format.background_fill = !format.background_color.is_by_block();
  format.content_layout_flags = static_cast<std::uint32_t>(r.read_bit_long());
  format.content_property_overrides = static_cast<std::uint32_t>(r.read_bit_long());
  format.content_property_flags = static_cast<std::uint32_t>(r.read_bit_long());
  format.value_data_type = static_cast<std::uint32_t>(r.read_bit_long());
  format.value_unit_type = static_cast<std::uint32_t>(r.read_bit_long());
  format.value_format = r.read_text();
  format.rotation = r.read_bit_double();
  format.block_scale = r.read_bit_double();
  format.alignment = static_cast<std::uint32_t>(r.read_bit_long());
  format.content_color = r.read_color();
  format.text_style = nonzero_handle(r);
  format.text_height = r.read_bit_double();
  format.margin_override_flags = static_cast<std::uint16_t>(r.read_bit_short());
  // The six distances are stored only when bit 0 is set; otherwise the border count follows
  // directly and the format keeps its initial margins.
  if (format.margin_override_flags & 1u) {
    format.vertical_margin = r.read_bit_double();
    format.horizontal_margin = r.read_bit_double();
    format.bottom_margin = r.read_bit_double();
    format.right_margin = r.read_bit_double();
    format.horizontal_spacing = r.read_bit_double();
    format.vertical_spacing = r.read_bit_double();
  }

  const std::int32_t borders = r.read_checked_count();
  for (std::int32_t i = 0; i < borders && !r.any_failed(); ++i) {
    const auto edge = static_cast<std::uint32_t>(r.read_bit_long());
    // An entry for no single known edge consists of its edge word alone.
    if (!is_single_bit(edge, 32)) continue;
    // The mask collects the edges read so far: a top border (1) and a left one (8) give 9.
    format.border_mask |= edge;
    GridFormat border = read_border(r);
    // A repeated side overwrites the earlier border, while edges 16 and 32 add one entry each time
    // they occur.
    switch (edge) {
      case 1: format.top_border = border; break;
      case 2: format.right_border = border; break;
      case 4: format.bottom_border = border; break;
      case 8: format.left_border = border; break;
      default: format.extra_borders.push_back({edge, border}); break;
    }
  }
  return format;
}

}  // namespace kestrand
