// The typed value of a table cell, a custom-data entry or a field, and the
// format block of table content (content format, margins and borders), as
// the DWG readers return them. Shared by the ACAD_TABLE and TABLECONTENT
// readers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/cad_color.h"
#include "core/vector3.h"

namespace kestrand {

// One typed value. Data-type words: 0 untyped, 1 long, 2 double, 4 string,
// 8 date, 16 2D point, 32 3D point, 64 object handle, 128 buffer, 256 result
// buffer, 512 general. Both the raw words and the kinds derived from them are
// kept: the DXF writer writes the raw word while its kind still matches.
struct CellValue {
  std::optional<std::uint64_t> object_handle;  // data type 64
  std::string text;                            // data types 4 and 512
  std::string format;                          // from AC1021
  std::string value_text;                      // from AC1021
  std::vector<std::uint8_t> bytes;             // data type 8
  double number = 0.0;                         // data types 0, 1 and 2
  Vector3 point;                               // data types 16 (Z = 0) and 32
  std::uint8_t unit_kind = 0;   // 1, 2, 4, 8, 16 or 32; anything else 0
  std::uint16_t data_kind = 0;  // the single-bit data type read, else 0
  std::uint32_t raw_data_type = 0;
  std::uint32_t raw_unit_type = 0;
  std::uint32_t flags = 0;      // from AC1021
  std::int32_t data_size = 0;   // data types 8, 16 and 32
  friend bool operator==(const CellValue&, const CellValue&) = default;
};

// One border of a table format.
struct GridFormat {
  std::optional<std::uint64_t> line_type;
  double double_line_spacing = 0.0;
  std::uint16_t line_weight_kind = 0;  // 0 ByLayer, 1 ByBlock, 2 Default, 3 explicit
  std::int16_t line_weight = 0;        // the word as read
  CadColor color = CadColor::by_block();
  std::uint32_t property_overrides = 0;
  std::uint16_t border_type = 1;  // 1 single, 2 double
  bool invisible = false;
  friend bool operator==(const GridFormat&, const GridFormat&) = default;
};

// A border of an edge other than the four sides (edge flags 16 and 32).
struct EdgeBorder {
  std::uint32_t edge = 0;
  GridFormat format;
  friend bool operator==(const EdgeBorder&, const EdgeBorder&) = default;
};

// The format of a table, a row, a column or a cell.
struct TableFormatRecord {
  std::uint8_t style_type = 1;  // 1-5
  std::uint32_t property_overrides = 0;
  std::uint32_t merge_flags = 0;
  CadColor background_color = CadColor::by_block();
  bool background_fill = false;
  std::uint32_t content_layout_flags = 0;
  std::uint32_t content_property_overrides = 0;
  std::uint32_t content_property_flags = 0;
  std::uint32_t value_data_type = 0;
  std::uint32_t value_unit_type = 0;
  std::string value_format;
  double rotation = 0.0;
  double block_scale = 1.0;
  std::uint32_t alignment = 0;
  CadColor content_color = CadColor::by_block();
  std::optional<std::uint64_t> text_style;
  std::string text_style_name;  // not stored in DWG; filled from DXF
  double text_height = 0.18;
  std::uint16_t margin_overrides = 0;  // bit 0: the margins were read
  double vertical_margin = 0.06;
  double horizontal_margin = 0.06;
  double bottom_margin = 0.06;
  double right_margin = 0.06;
  double horizontal_spacing = 0.0;
  double vertical_spacing = 0.0;
  GridFormat top_border;
  GridFormat right_border;
  GridFormat bottom_border;
  GridFormat left_border;
  std::vector<EdgeBorder> extra_borders;
  std::uint32_t edges_present = 0;  // OR of the edge flags of the borders read
  friend bool operator==(const TableFormatRecord&, const TableFormatRecord&) = default;
};

}  // namespace kestrand
