// TABLEFORMAT and CONTENTFORMAT blocks: style type, background, content
// format, margins and the grid formats of the borders.
#include <vector>

#include "io/dxf/reader/section_reader/object_pair_values.h"
#include "io/dxf/reader/section_reader/table_content/table_content_readers.h"

namespace kestrand {
namespace {

// Reads the formatting blocks of a table by recursive descent. A format reader starts just after
// its opening pair, loops over next_object_pair and returns at its own 309 end marker or when no
// pair is left. The same group codes mean different things at different depths, so a nested block
// has to be consumed by its own reader before the outer loop goes on. read_table_format is the
// outermost level and copies the nested content format, margins and grids into one TableFormat.
// Numbers that cannot be read fall back to a fixed default and do not fail the read.
std::int32_t format_int32(const DxfPair& pair) { return pair_as_int32(pair).value_or(0); }
std::int16_t format_int16(const DxfPair& pair) { return pair_as_int16(pair).value_or(0); }

// A 16-bit colour number (or a flag's byte) by the colour-number rule; ByBlock otherwise.
CadColor format_color(const DxfPair& pair) {
  const auto v = pair_as_int16(pair);
  return v ? cad_color_from_number(*v) : CadColor::by_block();
}

// Comparing the marker text as well as the code keeps a reader from stopping at the end marker of
// another block.
bool is_format_block_end(const DxfPair& pair, std::string_view marker) { return pair.code == 309 && pair.text == marker; }

// Reads one border's format up to GRIDFORMAT_END. The block does not say which edge it belongs to;
// the caller knows that from the 95 pair before it.
CadResult<GridFormat> read_grid_format(DxfPairStream& stream) {
  GridFormat grid;
  grid.line_weight_kind = 0;
  while (true) {
    const std::optional<DxfPair> pair = KESTRAND_TRY(next_object_pair(stream));
    if (!pair || is_format_block_end(*pair, "GRIDFORMAT_END")) return grid;
    switch (pair->code) {
      case 40: grid.double_line_spacing = pair_as_real(*pair).value_or(0.0); break;
      case 62: grid.color = format_color(*pair); break;
      case 90: grid.property_overrides = static_cast<std::uint32_t>(format_int32(*pair)); break;
      // Only 2 is kept as a border type. Any other number, or an unreadable one, becomes 1.
      case 91: grid.border_type = pair_as_int32(*pair) == 2 ? 2 : 1; break;
      case 92: {
        const auto v = pair_as_int32(*pair);
        // The three negative codes select a kind and carry no weight, so the weight is cleared
        // first. For example, -3 gives kind 2 with weight 0, and 25 gives kind 3 with weight 25.
        grid.line_weight = 0;
        if (!v || *v == -1) grid.line_weight_kind = 0;
        else if (*v == -2) grid.line_weight_kind = 1;
        else if (*v == -3) grid.line_weight_kind = 2;
        else {
          grid.line_weight_kind = 3;
          grid.line_weight = static_cast<std::int16_t>(*v);
        }
        break;
      }
      case 93: {
        // The flag byte: an integer 0..255 (or a flag) as its byte.
        const auto v = pair_as_int32(*pair);
        // Values outside the byte range count as visible: 1 hides the border, 0 and 256 do not.
        grid.invisible = v && *v >= 0 && *v <= 255 && *v != 0;
        break;
      }
      case 340: {
        const std::uint64_t h = parse_hex_u64(pair->text);
        // Handle 0 means no line type, so it is stored as none and not as a reference.
        grid.line_type = h != 0 ? std::optional<std::uint64_t>(h) : std::nullopt;
        break;
      }
      default: break;
    }
  }
}

// Collects the margins in stream order, because their position is their only identity. An
// unreadable number still adds 0.0, so the values after it keep their places.
CadResult<std::vector<double>> read_margin_block(DxfPairStream& stream) {
  std::vector<double> values;
  while (true) {
    const std::optional<DxfPair> pair = KESTRAND_TRY(next_object_pair(stream));
    if (!pair || is_format_block_end(*pair, "CELLMARGIN_END")) return values;
    if (pair->code == 40) values.push_back(pair_as_real(*pair).value_or(0.0));
  }
}

}  // namespace

CadResult<ContentFormat> read_content_format(DxfPairStream& stream) {
  ContentFormat format;
  while (true) {
    const std::optional<DxfPair> pair = KESTRAND_TRY(next_object_pair(stream));
    if (!pair || is_format_block_end(*pair, "CONTENTFORMAT_END")) return format;
    switch (pair->code) {
      case 7: format.text_style_name = pair->text; break;
      case 40: format.rotation = pair_as_real(*pair).value_or(0.0); break;
      case 62: format.color = format_color(*pair); break;
      case 90: format.override_flags = format_int32(*pair); break;
      case 91: format.property_flags = format_int32(*pair); break;
      case 92: format.value_data_type = format_int32(*pair); break;
      case 93: format.value_unit_type = format_int32(*pair); break;
      case 94: format.alignment = format_int32(*pair); break;
      // A scale that cannot be read becomes 1.0, which leaves the size unchanged, where most other
      // numbers here fall back to 0.
      case 140: format.block_scale = pair_as_real(*pair).value_or(1.0); break;
      case 144: format.text_height = pair_as_real(*pair).value_or(0.18); break;
      case 300: format.value_format = pair->text; break;
      case 340: {
        const std::uint64_t h = parse_hex_u64(pair->text);
        format.text_style = h != 0 ? std::optional<std::uint64_t>(h) : std::nullopt;
        break;
      }
      default: break;
    }
  }
}

CadResult<std::optional<TableFormat>> read_table_format(DxfPairStream& stream) {
  TableFormat format;
  bool has_data = false;
  std::uint32_t edge_flags = 0;
  while (true) {
    const std::optional<DxfPair> pair = KESTRAND_TRY(next_object_pair(stream));
    if (!pair || is_format_block_end(*pair, "TABLEFORMAT_END")) break;
    switch (pair->code) {
      case 62:
        format.background_color = format_color(*pair);
        // The fill has no pair of its own here; it follows from the colour. An unreadable 62 gives
        // ByBlock and so no fill.
        format.background_fill = !format.background_color.is_by_block() &&
                                 format.background_color.kind != CadColor::Kind::Special;
        break;
      case 90: {
        const std::int32_t v = format_int32(*pair);
        // Style types run from 1 to 5; 0, 6 or an unreadable number becomes 1.
        format.style_type = v >= 1 && v <= 5 ? static_cast<std::uint8_t>(v) : 1;
        break;
      }
      case 91: format.property_overrides = static_cast<std::uint32_t>(format_int32(*pair)); break;
      case 92: format.merge_flags = static_cast<std::uint32_t>(format_int32(*pair)); break;
      case 93: format.content_layout_flags = static_cast<std::uint32_t>(format_int32(*pair)); break;
      // Names the edges for the GRIDFORMAT block that follows, and stays in force until the next
      // 95.
      case 95: edge_flags = static_cast<std::uint32_t>(format_int32(*pair)); break;
      case 170: has_data = format_int16(*pair) != 0; break;
      case 171: format.margin_override_flags = static_cast<std::uint16_t>(format_int16(*pair)); break;
      case 300:
        if (pair->text == "CONTENTFORMAT") {
          const ContentFormat content = KESTRAND_TRY(read_content_format(stream));
          // The nested result is flattened into the table format, whose names differ in places:
          // color becomes content_color, since the background has a colour of its own.
          format.content_property_overrides = static_cast<std::uint32_t>(content.override_flags);
          format.content_property_flags = static_cast<std::uint32_t>(content.property_flags);
          format.value_data_type = static_cast<std::uint32_t>(content.value_data_type);
          format.value_unit_type = static_cast<std::uint32_t>(content.value_unit_type);
          format.alignment = static_cast<std::uint32_t>(content.alignment);
          format.value_format = content.value_format;
          format.rotation = content.rotation;
          format.block_scale = content.block_scale;
          format.content_color = content.color;
          format.text_style = content.text_style;
          format.text_style_name = content.text_style_name;
          format.text_height = content.text_height;
        }
        break;
      case 301:
        if (pair->text == "MARGIN") {
          const std::vector<double> values = KESTRAND_TRY(read_margin_block(stream));
          double* const targets[] = {&format.vertical_margin,  &format.horizontal_margin, &format.bottom_margin,
                                     &format.right_margin,     &format.horizontal_spacing, &format.vertical_spacing};
          // Values are matched to the targets by index. Two values set only the vertical and
          // horizontal margins and leave the other four at their defaults; a seventh value is
          // ignored.
          for (std::size_t i = 0; i < values.size() && i < 6; ++i) *targets[i] = values[i];
        }
        break;
      case 302:
        if (pair->text == "GRIDFORMAT") {
          GridFormat grid = KESTRAND_TRY(read_grid_format(stream));
          // The mask gathers the edges of all grids read so far: edges 1 and then 8 give 9. A
          // single known bit selects a named border, while a combination such as 3 is kept whole
          // in extra_borders.
          format.border_mask |= edge_flags;
          switch (edge_flags) {
            case 1: format.top_border = grid; break;
            case 2: format.right_border = grid; break;
            case 4: format.bottom_border = grid; break;
            case 8: format.left_border = grid; break;
            default: format.extra_borders.push_back(EdgeBorder{edge_flags, grid}); break;
          }
        }
        break;
      default: break;
    }
  }
  // Decided only after the loop, so the block is consumed in full even when the format is dropped,
  // and the 170 pair may stand anywhere in it.
  if (!has_data) return std::optional<TableFormat>{};
  return std::optional<TableFormat>{std::move(format)};
}

}  // namespace kestrand
