// Table styles from TABLESTYLE objects and the program's table payloads on
// table styles and table entities.
#include "dxf/tables/table_reads_p.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "dxf/driver/section_steps_p.h"
#include "dxf/payloads/table_payloads_p.h"
#include "vorn/base/text.h"
#include "vorn/base/utf8.h"

namespace vorn::io {
namespace {

constexpr std::size_t kMaxPayloadCellStyles = 64;
constexpr std::size_t kMaxStyleNameChars = 255;
constexpr std::size_t kMaxSecondTextChars = 1024;
constexpr std::size_t kMaxBreakEntries = 1000;
// Counted in bytes, while the two text limits above count code points.
constexpr std::size_t kMaxLinkPathBytes = 4096;

// The tag's text without a copy when it holds stored text.
std::string_view text_of(const dxf::DxfTag& tag, std::string& scratch) {
  // The view points into the tag or into `scratch`, so it must be used before the same scratch is
  // passed in again.
  if (tag.value.has_stored_text()) return tag.stored_text();
  scratch = tag.text();
  return scratch;
}

// Any of these names ends the payload before it, so a new kind of payload has to be added here, or
// its text would be joined to the preceding one.
bool is_table_marker(std::string_view trimmed) {
  return trimmed == "CELLSTYLES" || trimmed == "TABLEX" || trimmed == "TABLECELLS";
}

// The byte length of the first `max_chars` code points (an ill-formed byte
// counts as one character).
std::size_t prefix_bytes(std::string_view text, std::size_t max_chars) {
  std::size_t pos = 0, count = 0;
  while (pos < text.size() && count < max_chars) {
    char32_t cp = 0;
    const std::size_t len = utf8_decode_at(text, pos, cp);
    // A decoded length of 0 still moves on one byte, which keeps the loop from standing still on
    // ill-formed input.
    pos += len == 0 ? 1 : len;
    ++count;
  }
  return pos;
}

// Cuts between code points, so a multi-byte character is not split.
std::string cut_chars(std::string_view text, std::size_t max_chars) {
  return std::string(text.substr(0, prefix_bytes(text, max_chars)));
}

// The count stops at the limit, so a long text is not walked to its end.
bool at_most_chars(std::string_view text, std::size_t max_chars) {
  return prefix_bytes(text, max_chars) == text.size();
}

// --- TABLESTYLE groups ---------------------------------------------------------

// The first tag of each group code within one part of the body.
class FirstTags {
 public:
  // Holds a view, not a copy: the tags must outlive this object.
  explicit FirstTags(Tags tags) : m_tags(tags) {}
  const dxf::DxfTag* get(std::int32_t code) const { return first_tag(m_tags, code); }

 private:
  Tags m_tags;
};

// A colour group: outside the signed 16-bit range counts as 256; 0 by block,
// 1..255 the index, anything else by layer.
doc::Color color_from_group(const dxf::DxfTag& tag) {
  std::int64_t v = tag.as_int();
  // 70000 becomes 256 and so by layer, as do negative numbers.
  if (v < std::numeric_limits<std::int16_t>::min() || v > std::numeric_limits<std::int16_t>::max()) v = 256;
  if (v == 0) return doc::Color::by_block();
  if (v >= 1 && v <= 255) return doc::Color::index(static_cast<std::uint8_t>(v));
  return doc::Color::by_layer();
}

// A lineweight group: outside the signed 16-bit range by block; -3 default,
// -2 by block, 0..211 hundredths of a millimetre, anything else by layer.
doc::Lineweight lineweight_from_group(const dxf::DxfTag& tag) {
  const std::int64_t v = tag.as_int();
  // Unlike layer_lineweight, which keeps the low 16 bits, this rejects large values: 65533 is by
  // block here, not the default weight.
  if (v < std::numeric_limits<std::int16_t>::min() || v > std::numeric_limits<std::int16_t>::max()) {
    return doc::Lineweight::by_block();
  }
  if (v == -3) return doc::Lineweight::default_weight();
  if (v == -2) return doc::Lineweight::by_block();
  if (v >= 0 && v <= 211) return doc::Lineweight::value(static_cast<std::int16_t>(v));
  return doc::Lineweight::by_layer();
}

// The index is also the offset added to groups 274, 284 and 64 in cell_group_style, so this order
// must match the order of those codes.
doc::CellBorder* border_at(doc::CellBorders& borders, int j) {
  switch (j) {
    case 0: return &borders.top;
    case 1: return &borders.insideH;
    case 2: return &borders.bottom;
    case 3: return &borders.left;
    case 4: return &borders.insideV;
    default: return &borders.right;
  }
}

// Starts from the built-in cell style of that name and overwrites what the group gives. The result
// of the lookup is dereferenced unchecked, so the name must be one the lookup knows.
doc::CellStyle cell_group_style(const doc::TableStyle& style, std::string_view name, const FirstTags& group,
                                std::optional<double> vertical_margin) {
  doc::CellStyle cell = *doc::TableStyle::builtin_cell_style(style, name);
  if (vertical_margin) cell.marginV = *vertical_margin;
  std::string scratch;
  if (const dxf::DxfTag* t = group.get(7)) {
    const std::string_view text_style = trim_unicode_space(text_of(*t, scratch));
    if (!text_style.empty()) cell.textStyle = std::string(text_style);
  }
  if (const dxf::DxfTag* t = group.get(140)) {
    const double v = t->as_real();
    // A height that differs only by rounding keeps the built-in value. For heights below 1 the
    // tolerance is 1e-9, so 0.18 plus 1e-12 stays 0.18.
    if (v > 0.0 && std::abs(v - cell.textHeight) > 1e-9 * std::max(cell.textHeight, 1.0)) cell.textHeight = v;
  }
  if (const dxf::DxfTag* t = group.get(170)) {
    const std::int64_t a = t->as_int();
    if (a >= 1 && a <= 9) cell.align = static_cast<std::uint8_t>(a);
  }
  if (const dxf::DxfTag* t = group.get(62)) cell.textColor = color_from_group(*t);
  const dxf::DxfTag* fill = group.get(283);
  // A missing or zero 283 removes even the built-in fill; a fill without a group 63 gets colour 7.
  if (fill && fill->as_int() != 0) {
    const dxf::DxfTag* fill_color = group.get(63);
    cell.fill = fill_color ? color_from_group(*fill_color) : doc::Color::index(7);
  } else {
    cell.fill.reset();
  }
  for (int j = 0; j < 6; ++j) {
    doc::CellBorder* border = border_at(cell.borders, j);
    if (const dxf::DxfTag* t = group.get(274 + j)) border->lineweight = lineweight_from_group(*t);
    if (const dxf::DxfTag* t = group.get(284 + j)) border->visible = t->as_int() != 0;
    if (const dxf::DxfTag* t = group.get(64 + j)) border->color = color_from_group(*t);
  }
  return cell;
}

}  // namespace

// A payload is split over several 1000 strings after its marker, and this joins them up to the
// next marker. A missing marker or too much text gives nothing, while a marker with no strings
// after it gives an empty text.
std::optional<std::string> table_payload_text(Tags tags, std::string_view marker) {
  const Tags own = own_app_xdata(tags);
  std::string scratch;
  std::size_t i = 0;
  while (i < own.size() && !(own[i].code == 1000 && trim_unicode_space(text_of(own[i], scratch)) == marker))
    ++i;
  if (i == own.size()) return std::nullopt;
  std::string text;
  for (++i; i < own.size(); ++i) {
    if (own[i].code != 1000) continue;
    const std::string_view part = text_of(own[i], scratch);
    if (is_table_marker(trim_unicode_space(part))) break;
    // Comparing with the room left avoids a sum that could overflow; the joined text stays within
    // the limit, so the subtraction cannot wrap.
    if (part.size() > kMaxTablePayloadBytes - text.size()) return std::nullopt;
    // Added untrimmed, since blanks at the edge of a part may belong to a JSON string cut there.
    text.append(part);
  }
  return text;
}

// Builds the style in layers: preset values, then the head groups, then the cell groups, and last
// the program's payload.
doc::TableStyle read_table_style(std::string_view name, Tags tags) {
  doc::TableStyle style;
  style.name = std::string(name);
  style.cell_styles.clear();
  style.text_height = 0.18;
  style.cell_margin = 0.06;
  style.show_title = true;
  style.show_header = true;

  // The body: from the AcDbTableStyle marker (or the first tag) up to the
  // extended data.
  std::size_t begin = 0;
  while (begin < tags.size() && !(tags[begin].code == 100 && tags[begin].stored_text() == "AcDbTableStyle")) ++begin;
  // Without the marker the whole record up to the extended data is the body.
  if (begin == tags.size()) begin = 0;
  std::size_t end = begin;
  while (end < tags.size() && tags[end].code < 1000) ++end;
  const Tags body = tags.subspan(begin, end - begin);

  // The head and up to three cell groups, each starting at a group 7.
  std::array<std::size_t, 5> cuts{};
  // Up to four cuts are noted although three groups are used, because a fourth group 7 ends the
  // third group. Cuts at 5, 20, 35 and 50 give groups 5 to 19, 20 to 34 and 35 to 49.
  std::size_t found = 0;
  for (std::size_t k = 0; k < body.size() && found < 4; ++k) {
    if (body[k].code == 7) cuts[found++] = k;
  }
  const std::size_t head_end = found > 0 ? cuts[0] : body.size();
  const FirstTags head(body.first(head_end));
  std::vector<FirstTags> groups;
  for (std::size_t g = 0; g < std::min<std::size_t>(found, 3); ++g) {
    const std::size_t group_end = g + 1 < found ? cuts[g + 1] : body.size();
    groups.emplace_back(body.subspan(cuts[g], group_end - cuts[g]));
  }

  if (const dxf::DxfTag* t = head.get(40)) {
    const double v = t->as_real();
    style.cell_margin = v >= 0.0 ? v : 0.06;
  }
  // Groups 280 and 281 suppress the title and header, so 0 means shown.
  if (const dxf::DxfTag* t = head.get(280)) style.show_title = t->as_int() == 0;
  if (const dxf::DxfTag* t = head.get(281)) style.show_header = t->as_int() == 0;
  std::optional<double> vertical_margin;
  if (const dxf::DxfTag* t = head.get(41)) {
    if (const double v = t->as_real(); v >= 0.0) vertical_margin = v;
  }
  if (!groups.empty()) {
    // Set from the data group before the loop below, which passes the style to the built-in
    // lookup.
    if (const dxf::DxfTag* t = groups[0].get(140); t && t->as_real() > 0.0) style.text_height = t->as_real();
  }

  // Files keep the row styles as data, title, header (the title holds the taller text).
  static constexpr std::array<std::string_view, 3> kGroupNames = {"Data", "Title", "Header"};
  for (std::size_t g = 0; g < groups.size(); ++g) {
    doc::TableStyle::add_cell_style(style, cell_group_style(style, kGroupNames[g], groups[g], vertical_margin));
  }

  // Cell styles of the program's own payload replace those of the groups.
  if (auto text = table_payload_text(tags, "CELLSTYLES")) {
    auto payload = cell_styles_payload_from_json(*text);
    // The group styles are cleared only once the payload has decoded with version 1, so a bad
    // payload leaves them in place.
    if (payload.ok() && payload->v == 1) {
      style.cell_styles.clear();
      const std::size_t n = std::min(payload->styles.size(), kMaxPayloadCellStyles);
      for (std::size_t k = 0; k < n; ++k) {
        doc::CellStyle& cell = payload->styles[k];
        // A blank name is skipped but still uses up one of the 64 places.
        if (trim_unicode_space(cell.name).empty()) continue;
        doc::TableStyle::add_cell_style(style, std::move(cell));
      }
    }
  }
  return style;
}

// The rows and cells must already be in the table: entries are matched by position, and one
// outside the table is ignored. A payload that is missing, fails to decode or has another version
// leaves the table as it was.
void read_table_extra(Tags tags, doc::Table& table) {
  const auto text = table_payload_text(tags, "TABLEX");
  if (!text) return;
  auto decoded = table_extra_from_json(*text);
  if (!decoded.ok() || decoded->v != 1) return;
  TableExtra& extra = decoded.value();

  // The JSON text is well-formed UTF-8, so counting lead bytes counts characters.
  table.row_styles = cut_names_to_255(extra.rows, table.rows.size());

  auto cell_at = [&](std::uint64_t r, std::uint64_t c) -> doc::TableCell* {
    if (r >= table.rows.size() || c >= table.rows[r].size()) return nullptr;
    return &table.rows[r][c];
  };
  for (TableExtraCell& entry : extra.cells) {
    doc::TableCell* cell = cell_at(entry.row, entry.column);
    if (!cell) continue;
    cell->style = cut_chars(entry.style, kMaxStyleNameChars);
    // A second text over 1024 characters is dropped whole, not shortened as the style name is.
    if (entry.text && at_most_chars(*entry.text, kMaxSecondTextChars)) {
      cell->format = std::move(entry.text);
    } else {
      cell->format.reset();
    }
  }
  // The cell keeps an override only while it applies, so an override that is
  // off is stored as none rather than as a value with its flag off.
  for (const TableExtraAlign& entry : extra.aligns) {
    doc::TableCell* cell = cell_at(entry.row, entry.column);
    if (!cell) continue;
    if (entry.alignment >= 1 && entry.alignment <= 9) {
      cell->alignment = entry.alignment;
    } else {
      cell->alignment.reset();
    }
  }
  for (const TableExtraHeight& entry : extra.heights) {
    doc::TableCell* cell = cell_at(entry.row, entry.column);
    if (!cell) continue;
    // Zero, negative and non-finite heights clear the override.
    if (std::isfinite(entry.height) && entry.height > 0.0) {
      cell->text_height = entry.height;
    } else {
      cell->text_height.reset();
    }
  }

  // Replaces the table's breaks even when the payload has none. The two lists are cut separately,
  // so their lengths may differ.
  table.breaks = std::move(extra.breaks);
  if (table.breaks) {
    if (table.breaks->heights.size() > kMaxBreakEntries) table.breaks->heights.resize(kMaxBreakEntries);
    if (table.breaks->offsets.size() > kMaxBreakEntries) table.breaks->offsets.resize(kMaxBreakEntries);
  }

  // Cleared first, so a link with a blank or overlong path leaves no link instead of the previous
  // one.
  table.link.reset();
  if (extra.link && !trim_unicode_space(extra.link->path).empty() &&
      extra.link->path.size() <= kMaxLinkPathBytes) {
    table.link = std::move(extra.link);
  }
}

// Returns the style name with its cell styles; a blank name counts as no payload, though an empty
// list of styles is accepted.
std::optional<std::pair<std::string, std::vector<doc::CellStyle>>> read_table_cells(Tags tags) {
  const auto text = table_payload_text(tags, "TABLECELLS");
  if (!text) return std::nullopt;
  auto decoded = table_cells_payload_from_json(*text);
  if (!decoded.ok() || decoded->v != 1 || trim_unicode_space(decoded->style).empty()) return std::nullopt;
  TableCellsPayload& payload = decoded.value();
  // The test ensures that resize only shortens the list and does not fill it up with default
  // styles.
  if (payload.styles.size() > kMaxPayloadCellStyles) payload.styles.resize(kMaxPayloadCellStyles);
  return std::pair{std::move(payload.style), std::move(payload.styles)};
}

}  // namespace vorn::io
