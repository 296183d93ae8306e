// Table-style round-trip records for DWG releases older than AC1024, under
// the names the DWG format uses: the cell-style list in a CELLSTYLEMAP
// ("ACAD_ROUNDTRIP_2008_TABLESTYLE_CELLSTYLEMAP") and, for AC1018 and older,
// the data type, unit type and format of the three row styles in a run of
// "ACAD_XREC_ROUNDTRIP". The restore puts them back into table styles read
// without cell styles.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kestrand/document/cad_document.h"

namespace kestrand {

inline constexpr const char* kTableStyleCellStyleMapKey = "ACAD_ROUNDTRIP_2008_TABLESTYLE_CELLSTYLEMAP";
inline constexpr const char* kRoundtripXRecordKey = "ACAD_XREC_ROUNDTRIP";
inline constexpr const char* kTableStyleRunMarker = "ACAD_ROUNDTRIP_PRE2007_TABLESTYLE";

// Data type, unit type and format of one row style.
struct RowStyleFormat {
  std::int32_t data_type = 512;
  std::int32_t unit_type = 0;
  std::string format;
  friend bool operator==(const RowStyleFormat&, const RowStyleFormat&) = default;
};

struct TableStyleRoundtripEntry {
  std::uint64_t handle = 0;
  std::vector<CellStyle> cell_styles;
  std::array<RowStyleFormat, 3> rows;  // row styles 1 to 3: data, title, header
};

// The model keeps the row styles as data, header, title; the records number
// them data, title, header.
inline constexpr std::array<std::size_t, 3> kRowStyleSlots = {0, 2, 1};

// An entry for a TABLESTYLE with at least one cell style; none otherwise.
std::optional<TableStyleRoundtripEntry> table_style_roundtrip_entry(std::uint64_t handle, const CadObject& object);

// Writes the records for the document's release (AC1021 and older) in place.
void build_table_style_roundtrip_records(CadDocument& document);

// Whether a table style with cell styles lacks a CELLSTYLEMAP under the
// round-trip key that holds the same cell styles.
bool cell_style_maps_needed(const CadDocument& document);

// Gives every table style with cell styles a CELLSTYLEMAP with them under the
// round-trip key, for any release (an existing map is refilled). A DXF
// TABLESTYLE holds only the three row styles, so the DXF writer files the
// named cell styles this way.
void build_cell_style_maps(CadDocument& document);

// Gives table styles without cell styles the cell styles and row formats
// their records hold.
void restore_table_style_roundtrip(CadDocument& document);

}  // namespace kestrand
