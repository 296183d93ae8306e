// Stand-ins for the table cell value and table format readers of the entity
// readers, which the table-content reader calls. Until those land, a value is
// not read (the record is marked damaged, so nothing after it is misread) and
// a format is read only as far as its presence: an absent format is handled
// exactly; a present one marks the record damaged.
//
// Swapping in the real readers means changing the two aliases and the two
// functions below; the table-content reader itself stays as it is.
#pragma once

#include <cstdint>
#include <optional>

#include "io/dwg/dwg_stream_readers/merged_reader.h"

namespace kestrand {

struct PlaceholderCellValue {
  friend bool operator==(const PlaceholderCellValue&, const PlaceholderCellValue&) = default;
};

struct PlaceholderTableFormat {
  std::uint8_t style_type = 1;
  friend bool operator==(const PlaceholderTableFormat&, const PlaceholderTableFormat&) = default;
};

using TableContentValue = PlaceholderCellValue;
using TableContentFormat = PlaceholderTableFormat;

// One cell value in the given release form (data type 512 kept as text).
TableContentValue placeholder_read_cell_value(MergedReader& r, DwgVersionClass version_class);
// No format when its data flags are 0.
std::optional<TableContentFormat> placeholder_read_table_format(MergedReader& r);

}  // namespace kestrand
