// What a drawing holds about tables beyond a table entity's geometry: the
// table styles of TABLESTYLE objects, and the program's table payloads kept
// in its own extended data ("CELLSTYLES", "TABLEX", "TABLECELLS").
//
// None of these report anything: a missing marker, a payload over 8 MiB, JSON
// that does not decode or a version other than 1 leave the record as if it
// had no payload.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dxf/entities/record_helpers_p.h"
#include "vorn/doc/payloads.h"
#include "vorn/doc/table_style.h"

namespace vorn::io {

// The longest payload text read from extended data (8 MiB, inclusive).
inline constexpr std::size_t kMaxTablePayloadBytes = 8'388'608;

// The text of the payload after `marker` in the record's own extended data
// ("VORN", else "TOLVERIN"): the 1000 strings after the first 1000 string
// that equals the marker once trimmed, joined as written, up to the next
// "CELLSTYLES", "TABLEX" or "TABLECELLS" marker (tags of other codes passed
// over). None without the marker or when the text would exceed 8 MiB.
std::optional<std::string> table_payload_text(Tags tags, std::string_view marker);

// A TABLESTYLE object as the table style `name`: margins, title and header
// flags and the "Data", "Header" and "Title" cell styles from its groups, or
// the cell styles of its CELLSTYLES payload (version 1) instead. Never fails.
doc::TableStyle read_table_style(std::string_view name, Tags tags);

// Applies the TABLEX payload of a table entity's record (version 1) to the
// table built from its groups: row styles, per-cell style names, second
// texts, alignment and text-height overrides, break settings and data link.
// Without a usable payload the table stays unchanged.
void read_table_extra(Tags tags, doc::Table& table);

// The TABLECELLS payload of a table entity's record (version 1, a table style
// name that is not blank): the style name as written and its first 64 cell
// styles, not yet limited (TableStyle::add_cell_style does that).
std::optional<std::pair<std::string, std::vector<doc::CellStyle>>> read_table_cells(Tags tags);

}  // namespace vorn::io
