// Table styles: built-in cell styles, cell-style lookup, cleaning and storing;
// multileader kind conversions to and from DXF values.
#include "vorn/doc/table_style.h"

#include <algorithm>
#include <cmath>

#include "style_text_p.h"

namespace vorn::doc {

namespace st = style_text;

CellStyle CellStyle::standard_data() { return CellStyle{}; }

// The built-in cell style lookup, named as the table-style readers of the import know it.
std::optional<CellStyle> TableStyle::builtin_cell_style(const TableStyle& style, std::string_view name) {
  CellStyle cell = CellStyle::standard_data();
  cell.textHeight = style.text_height;
  cell.marginH = style.cell_margin;
  cell.marginV = style.cell_margin;
  if (equals_ignoring_ascii_case(name, "data")) {
    cell.name = "Data";
    return cell;
  }
  if (equals_ignoring_ascii_case(name, "header")) {
    cell.name = "Header";
    cell.align = 5;
    return cell;
  }
  if (equals_ignoring_ascii_case(name, "title")) {
    cell.name = "Title";
    cell.textHeight = 1.4 * style.text_height;
    cell.align = 5;
    cell.merge = true;
    return cell;
  }
  return std::nullopt;
}

CellStyle TableStyle::cell_style(const TableStyle& style, std::string_view name) {
  for (const CellStyle& cell : style.cell_styles) {
    if (equals_ignoring_ascii_case(cell.name, name)) return cell;
  }
  if (std::optional<CellStyle> builtin = builtin_cell_style(style, name)) return *builtin;
  for (const CellStyle& cell : style.cell_styles) {
    if (equals_ignoring_ascii_case(cell.name, "data")) return cell;
  }
  return *builtin_cell_style(style, "Data");
}

CellStyle sanitize_cell_style(CellStyle cell) {
  if (std::isfinite(cell.textHeight) && cell.textHeight > 0) {
    cell.textHeight = std::min(cell.textHeight, 1e9);
  } else {
    cell.textHeight = 0.18;
  }
  for (double* margin : {&cell.marginH, &cell.marginV}) {
    if (std::isfinite(*margin) && *margin >= 0) {
      *margin = std::min(*margin, 1e9);
    } else {
      *margin = 0.0;
    }
  }
  if (cell.align < 1 || cell.align > 9) cell.align = 4;
  if (cell.precision > 8) cell.precision = 8;
  cell.name = st::trim_and_cut(cell.name, 255);
  if (trim_unicode_space(cell.textStyle).empty()) cell.textStyle = "Standard";
  return cell;
}

namespace {

// Equal in every field but the name.
bool same_but_name(const CellStyle& a, const CellStyle& b) {
  CellStyle renamed = a;
  renamed.name = b.name;
  return renamed == b;
}

}  // namespace

void TableStyle::add_cell_style(TableStyle& style, CellStyle cell) {
  CellStyle cleaned = sanitize_cell_style(std::move(cell));
  std::erase_if(style.cell_styles, [&](const CellStyle& stored) {
    return equals_ignoring_ascii_case(stored.name, cleaned.name);
  });
  if (std::optional<CellStyle> builtin = builtin_cell_style(style, cleaned.name)) {
    if (same_but_name(cleaned, *builtin)) return;
  }
  if (style.cell_styles.size() < kMaxCellStyles) style.cell_styles.push_back(std::move(cleaned));
}

std::optional<MleaderContent> mleader_content_from_dxf(std::int64_t value) {
  switch (value) {
    case 2:
      return MleaderContent::MText;
    case 1:
      return MleaderContent::Block;
    case 0:
      return MleaderContent::None;
    default:
      return std::nullopt;
  }
}

std::int64_t mleader_content_to_dxf(MleaderContent value) {
  switch (value) {
    case MleaderContent::MText:
      return 2;
    case MleaderContent::Block:
      return 1;
    case MleaderContent::None:
      return 0;
  }
  return 2;
}

std::optional<MleaderLineType> mleader_line_type_from_dxf(std::int64_t value) {
  switch (value) {
    case 1:
      return MleaderLineType::Straight;
    case 2:
      return MleaderLineType::Spline;
    case 0:
      return MleaderLineType::Invisible;
    default:
      return std::nullopt;
  }
}

std::int64_t mleader_line_type_to_dxf(MleaderLineType value) {
  switch (value) {
    case MleaderLineType::Straight:
      return 1;
    case MleaderLineType::Spline:
      return 2;
    case MleaderLineType::Invisible:
      return 0;
  }
  return 1;
}

}  // namespace vorn::doc
