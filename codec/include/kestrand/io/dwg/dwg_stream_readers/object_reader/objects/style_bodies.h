// The records of the table-style and multileader-style readers.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kestrand/core/cad_color.h"
#include "kestrand/core/line_weight.h"

namespace kestrand {

// One border slot of a row cell style.
struct RowBorder {
  // Matters for a double border (border_type 2); the default border is single and leaves it at 0.
  double spacing = 0.0;  // double-line spacing
  LineWeight line_weight = LineWeight::by_block();
  CadColor color = CadColor::by_block();
  std::uint32_t overrides = 0;
  std::uint16_t border_type = 1;  // 1 single, 2 double
  // The opposite sense of TableCellStyleBorder::visible, so converting between the two needs a
  // negation. The defaults differ as well: a default RowBorder is shown, a default
  // TableCellStyleBorder is not.
  bool hidden = false;
  friend bool operator==(const RowBorder&, const RowBorder&) = default;
};

// The cell style of one row kind (data, title, header) of a table style.
struct RowCellStyle {
  // Empty when no style was set, whereas TableCellStyle::text_style is a plain integer that starts
  // at 0; a conversion has to map one form to the other.
  std::optional<std::uint64_t> text_style;  // 7
  double text_height = 0.18;                // 140
  // The values count through a three-by-three grid from top left to bottom right, so the default 5
  // is middle centre.
  std::uint16_t alignment = 5;              // 170, 1 to 9
  CadColor text_color = CadColor::by_block();  // 62
  // A colour is present even when no background is wanted, so background_enabled decides whether
  // it applies.
  CadColor fill_color = CadColor::index(7);    // 63
  bool background_enabled = false;             // 283
  // Top, horizontal inside, bottom, left, vertical inside, right.
  std::array<RowBorder, 6> borders{};
  std::int32_t data_type = 512;  // 90
  std::int32_t unit_type = 0;    // 91
  std::string format;            // 1

  // The member initialisers above are the one source of these defaults. Changing one changes this
  // result and also the data, title and header styles of a default TableStyleBody.
  static RowCellStyle make_default() { return RowCellStyle{}; }
  friend bool operator==(const RowCellStyle&, const RowCellStyle&) = default;
};

struct TableCellStyleBorder {
  std::uint64_t line_type = 0;
  double spacing = 0.0;
  LineWeight line_weight = LineWeight::by_block();
  CadColor color = CadColor::by_block();
  std::uint32_t overrides = 0;
  std::uint16_t border_type = 1;  // 1 single, 2 double
  bool visible = false;
  std::uint32_t edge_flags = 0;
  friend bool operator==(const TableCellStyleBorder&, const TableCellStyleBorder&) = default;
};

// A cell style in the layout of AC1024 and later table styles and of
// CELLSTYLEMAP entries.
struct TableCellStyle {
  static constexpr std::size_t kMaxBorders = 6;

  std::int32_t style_type = 0;
  // Test this before relying on the cell data below: at 0 those fields hold the defaults given
  // here, not values from the file.
  std::int16_t data_flags = 0;  // 0: no further cell data stored
  std::uint32_t property_overrides = 0;
  std::uint32_t merge_flags = 0;
  CadColor background_color = CadColor::by_layer();
  std::uint32_t content_layout_flags = 0;
  std::uint32_t content_property_overrides = 0;
  std::uint32_t content_property_flags = 0;
  std::int32_t value_data_type = 512;
  std::int32_t value_unit_type = 0;
  std::string value_format;
  double rotation = 0.0;
  double block_scale = 1.0;
  std::int32_t alignment = 5;
  CadColor content_color = CadColor::by_block();
  std::uint64_t text_style = 0;
  double text_height = 0.18;
  // Kept apart from the six margin values, which start at 0. In that array index 2 is the bottom
  // margin and index 5 the vertical spacing.
  std::int16_t margin_overrides = 0;
  // Vertical, horizontal, bottom, right margins, horizontal and vertical spacing.
  std::array<double, 6> margins{};
  // The vector does not enforce its limit, so code that appends has to check the size against
  // kMaxBorders first.
  std::vector<TableCellStyleBorder> borders;  // at most kMaxBorders
  // With eight borders stored, six are kept and this becomes 2. A value above 0 means that writing
  // the style back from borders alone loses some.
  std::uint32_t dropped_borders = 0;          // stored past the limit, read and left out
  std::int32_t id = 0;
  std::int32_t class_id = 0;
  std::string name;
  friend bool operator==(const TableCellStyle&, const TableCellStyle&) = default;
};

struct TableStyleBody {
  static constexpr std::size_t kMaxCellStyleEntries = 64;

  std::string description;       // 3
  bool flow_bottom_to_top = false;  // 70
  std::uint16_t flags = 0;       // 71
  double horizontal_margin = 0.06;  // 40
  double vertical_margin = 0.06;    // 41
  bool title_suppressed = false;    // 280
  bool header_suppressed = false;   // 281
  RowCellStyle data_style;
  RowCellStyle title_style;
  RowCellStyle header_style;
  // The AC1024 form only.
  std::uint8_t leading_byte = 0;
  std::int32_t raw_flags = 0;
  std::int32_t second_word = 0;
  std::uint64_t style_handle = 0;
  TableCellStyle table_cell_style;
  // A vector of pairs, not a map: order is kept, the numbers may repeat, and finding one takes a
  // linear search.
  std::vector<std::pair<std::int32_t, TableCellStyle>> cell_styles;  // at most kMaxCellStyleEntries
  // With 70 entries stored, 64 are kept and this becomes 6. Dropped borders are read past, but
  // these entries are not, so the read position does not end up behind them.
  std::uint32_t dropped_cell_styles = 0;  // stored past the limit, left unread
  friend bool operator==(const TableStyleBody&, const TableStyleBody&) = default;
};

// Most numbers start at 0 and not at a usable style, so a default record is a blank to be filled.
struct MLeaderStyleBody {
  std::int16_t content_type = 0;           // 170
  std::int16_t mleader_draw_order = 0;     // 171
  std::int16_t leader_draw_order = 0;      // 172
  std::int32_t max_leader_points = 0;      // 90
  double first_segment_angle = 0.0;        // 40
  double second_segment_angle = 0.0;       // 41
  std::int16_t leader_line_type = 0;       // 173
  CadColor leader_line_color = CadColor::by_block();  // 91
  std::uint64_t leader_linetype = 0;       // 340
  // A raw integer, unlike MLeaderLine::line_weight, which is a LineWeight; moving a value between
  // them needs a conversion.
  std::int32_t leader_line_weight = 0;     // 92
  bool landing_enabled = false;            // 290
  double landing_gap = 0.0;                // 42
  bool dogleg_enabled = false;             // 291
  double dogleg_length = 0.0;              // 43
  std::string description;                 // 3
  std::uint64_t arrowhead = 0;             // 341
  double arrowhead_size = 0.0;             // 44
  std::string default_text;                // 300
  std::uint64_t text_style = 0;            // 342
  std::int16_t left_attachment = 0;        // 174
  // The group numbers differ from those of MLeaderContextData: there the right attachment is 175,
  // here it is 178 and 175 is the text angle type.
  std::int16_t right_attachment = 0;       // 178
  std::int16_t text_angle_type = 0;        // 175
  std::int16_t text_alignment_type = 0;    // 176
  CadColor text_color = CadColor::by_block();  // 93
  double text_height = 0.0;                // 45
  bool text_frame = false;                 // 292
  bool always_align_text_left = false;     // 297
  double align_space = 0.0;                // 46
  std::uint64_t block = 0;                 // 343
  CadColor block_color = CadColor::by_block();  // 94
  // The three scales start at 0, while MLeaderBlockContent starts at 1, 1, 1. Used unfilled, they
  // would shrink the block to nothing.
  double block_scale_x = 0.0;              // 47
  double block_scale_y = 0.0;              // 49
  double block_scale_z = 0.0;              // 140
  bool block_scale_enabled = false;        // 293
  double block_rotation = 0.0;             // 141
  bool block_rotation_enabled = false;     // 294
  std::int16_t block_connection_type = 0;  // 177
  double scale_factor = 0.0;               // 142
  bool property_changed = false;           // 295
  bool annotative = false;                 // 296
  double break_size = 0.0;                 // 143
  std::int16_t attachment_direction = 0;   // 271
  // Starts at 0, as does the bottom attachment, whereas both start at 9 in MLeaderContextData, so
  // the two defaults are not interchangeable.
  std::int16_t top_attachment = 0;         // 273
  std::int16_t bottom_attachment = 0;      // 272
  bool ac1027_flag = false;
  friend bool operator==(const MLeaderStyleBody&, const MLeaderStyleBody&) = default;
};

}  // namespace kestrand
