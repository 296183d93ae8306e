// The ten symbol tables of an AC1009 drawing written from DXF group pairs:
// one fixed-size record per table record, each closed by its CRC.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/cad_error.h"
#include "io/dwg/r12/table_sections.h"

namespace kestrand {

// Block name -> offset of the block's BLOCK record in the block section.
using R12BlockOffsets = std::vector<std::pair<std::string, std::uint32_t>>;

// The record size and the concatenated record bytes of one table.
struct R12TableBytes {
  std::uint16_t record_size = 0;
  std::vector<std::uint8_t> bytes;
};

CadResult<R12TableBytes> write_r12_table_records(R12TableKind kind, const std::vector<R12TableRecord>& records,
                                                 const R12TableIndexes& indexes, const R12BlockOffsets& blocks,
                                                 std::string_view code_page_name);

// All ten tables in table order; the first error ends the write.
CadResult<std::array<R12TableBytes, kR12TableCount>> write_r12_tables(const R12TableLists& lists,
                                                                      const R12BlockOffsets& blocks,
                                                                      std::string_view code_page_name);

// The range checks of stored table fields: "AC1009 {field} exceeds byte range"
// and "AC1009 {field} exceeds signed-short range".
CadResult<std::uint8_t> check_r12_byte_range(std::int32_t value, std::string_view field);
CadResult<std::int16_t> check_r12_short_range(std::int32_t value, std::string_view field);

}  // namespace kestrand
