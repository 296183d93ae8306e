// The JSON payloads the program keeps about tables in its own extended data:
// the cell styles of a table style (after "CELLSTYLES" on a TABLESTYLE
// object), and, on a table entity, the cell styles its table style is to have
// (after "TABLECELLS") and the table's extras: row styles, per-cell settings,
// break settings and data link (after "TABLEX").
//
// Each decoder takes the whole payload text and gives the record or a failure
// (whose text nobody shows). Records read from an object (members by name,
// unknown ones skipped even when repeated, a repeated field fails) or from an
// array of member values in declaration order. Texts are kept as written:
// trimming, limits and the version test belong to the readers that apply the
// records.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vorn/base/result.h"
#include "vorn/doc/json_read.h"
#include "vorn/doc/payloads.h"
#include "vorn/doc/table_style.h"

namespace vorn::io {

// {"v", "styles"}: the cell styles of one table style, in order.
struct CellStylesPayload {
  std::uint32_t v = 0;
  std::vector<doc::CellStyle> styles;
};

// {"v", "style", "styles"}: the table style named "style" is to have these
// cell styles.
struct TableCellsPayload {
  std::uint32_t v = 0;
  std::string style;
  std::vector<doc::CellStyle> styles;
};

// One "cells" entry [row, column, cell style name, second text or null].
struct TableExtraCell {
  std::uint64_t row = 0;
  std::uint64_t column = 0;
  std::string style;
  std::optional<std::string> text;
  friend bool operator==(const TableExtraCell&, const TableExtraCell&) = default;
};

// One "aligns" entry [row, column, alignment].
struct TableExtraAlign {
  std::uint64_t row = 0;
  std::uint64_t column = 0;
  std::uint8_t alignment = 0;
  friend bool operator==(const TableExtraAlign&, const TableExtraAlign&) = default;
};

// One "heights" entry [row, column, text height].
struct TableExtraHeight {
  std::uint64_t row = 0;
  std::uint64_t column = 0;
  double height = 0.0;
  friend bool operator==(const TableExtraHeight&, const TableExtraHeight&) = default;
};

// {"v", "rows", "cells", "aligns", "heights", "breaks", "link"}.
struct TableExtra {
  std::uint32_t v = 0;
  std::vector<std::string> rows;
  std::vector<TableExtraCell> cells;
  std::vector<TableExtraAlign> aligns;
  std::vector<TableExtraHeight> heights;
  std::optional<doc::TableBreak> breaks;
  std::optional<doc::DataLink> link;

  // The position of a member of the JSON form ("v" 0, "rows" 1, "cells" 2,
  // "aligns" 3, "heights" 4, "breaks" 5, "link" 6); none for a member to skip.
  static std::optional<std::size_t> field_from_name(std::string_view name);
};

Result<CellStylesPayload> cell_styles_payload_from_json(std::string_view text);
Result<TableCellsPayload> table_cells_payload_from_json(std::string_view text);
Result<TableExtra> table_extra_from_json(std::string_view text);

// Value readers used by the decoders.
// "right", "left" or "down", as a string or as {"name": null}.
Result<doc::TableBreakDirection> break_direction_from_json(const doc::Json& value);
// null gives none; anything else is read as a TableBreak whose missing members
// take enabled false, direction right, repeatTop true, repeatBottom false,
// height 0, no heights, spacing 0.5 and no offsets.
Result<std::optional<doc::TableBreak>> table_break_from_json(const doc::Json& value);
// null gives none; anything else is a DataLink (path "", startRow 0 by default).
Result<std::optional<doc::DataLink>> data_link_from_json(const doc::Json& value);

}  // namespace vorn::io
