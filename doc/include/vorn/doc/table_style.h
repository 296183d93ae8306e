// Table styles with their cell styles, the built-in "Data", "Header" and
// "Title" cell styles, and multileader styles.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vorn/color/color.h"
#include "vorn/doc/lineweight.h"

namespace vorn::doc {

enum class CellFormat : std::uint8_t { General = 0, Decimal = 1, Percent = 2, Text = 3 };

// Visible flag, colour, then line weight: the declared order, which is also
// the order of a border's members in the array form of its JSON payload.
struct CellBorder {
  bool visible = true;
  color::Color color = color::Color::by_block();
  Lineweight lineweight = Lineweight::by_block();

  friend bool operator==(const CellBorder&, const CellBorder&) = default;
};

// The six borders in the order of the DXF border groups.
struct CellBorders {
  CellBorder top;
  CellBorder insideH;
  CellBorder bottom;
  CellBorder left;
  CellBorder insideV;
  CellBorder right;

  friend bool operator==(const CellBorders&, const CellBorders&) = default;
};

// One cell style; the member names are those of its JSON form and the member
// initialisers are the built-in "Data" style.
struct CellStyle {
  std::string name = "Data";
  std::string textStyle = "Standard";
  double textHeight = 0.18;
  color::Color textColor = color::Color::by_block();
  std::optional<color::Color> fill;  // none: no fill
  std::uint8_t align = 4;            // 1..9, row-major from top left
  double marginH = 0.06;
  double marginV = 0.06;
  CellBorders borders;
  CellFormat format = CellFormat::General;
  std::uint8_t precision = 2;
  bool merge = false;

  static CellStyle standard_data();
  // The position of a member of the JSON form ("name" 0 ... "merge" 11); none
  // for a member name the record does not have (such members are skipped).
  static std::optional<std::size_t> field_from_name(std::string_view name);

  friend bool operator==(const CellStyle&, const CellStyle&) = default;
};

// The most cell styles a table style keeps.
inline constexpr std::size_t kMaxCellStyles = 64;

struct TableStyle {
  std::string name = "Standard";
  std::vector<CellStyle> cell_styles;
  double text_height = 0.18;
  double cell_margin = 0.06;
  bool show_title = true;
  bool show_header = true;

  // The built-in cell style of a name ("data", "header" or "title", ASCII
  // case ignored) sized by this style; none for other names.
  static std::optional<CellStyle> builtin_cell_style(const TableStyle& style, std::string_view name);
  // The cell style to draw a cell of that name with; always a style.
  static CellStyle cell_style(const TableStyle& style, std::string_view name);
  // Cleans the cell style and stores it, unless it equals the built-in style
  // of its name (then lookups give the built-in one) or 64 are stored already.
  static void add_cell_style(TableStyle& style, CellStyle cell);

  friend bool operator==(const TableStyle&, const TableStyle&) = default;
};

// Repairs the fields of a cell style that must be in range (sizes, margins,
// alignment, precision, name, text style).
CellStyle sanitize_cell_style(CellStyle cell);

// What a multileader carries. The numbering differs from the DXF 170 values.
enum class MleaderContent : std::uint8_t { MText = 0, Block = 1, None = 2 };
// How leader lines are drawn. The numbering differs from the DXF 173 values.
enum class MleaderLineType : std::uint8_t { Straight = 0, Spline = 1, Invisible = 2 };

// DXF 170 (2 MText, 1 Block, 0 None) to the kind and back; other values none.
std::optional<MleaderContent> mleader_content_from_dxf(std::int64_t value);
std::int64_t mleader_content_to_dxf(MleaderContent value);
// DXF 173 (1 Straight, 2 Spline, 0 Invisible) to the kind and back.
std::optional<MleaderLineType> mleader_line_type_from_dxf(std::int64_t value);
std::int64_t mleader_line_type_to_dxf(MleaderLineType value);

// A multileader style; the member initialisers are the imperial "Standard".
struct MleaderStyle {
  std::string name = "Standard";
  std::string text_style = "Standard";
  std::string block_name;
  double arrow_size = 0.18;
  double text_height = 0.18;
  double landing_gap = 0.09;
  double dogleg_length = 0.36;
  std::int64_t max_leader_points = 2;
  double first_segment_angle = 0.0;
  double second_segment_angle = 0.0;
  bool annotative = false;
  bool landing_enabled = true;
  bool dogleg_enabled = true;
  MleaderContent content_type = MleaderContent::MText;
  MleaderLineType leader_line_type = MleaderLineType::Straight;

  friend bool operator==(const MleaderStyle&, const MleaderStyle&) = default;
};

}  // namespace vorn::doc
