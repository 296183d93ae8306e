// Entity records of AC1009 drawings: the variable-length records of the
// entity, block and extra sections, checked by their framing and CRC and
// turned into the entity's DXF name and DXF group pairs in text form.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/cad_error.h"
#include "io/dwg/r12/table_sections.h"
#include "io/r12_values.h"

namespace kestrand {

// Record names by table position: layers, linetypes, text styles, blocks,
// dimension styles, application names.
using R12TableNames = R12TableIndexes;

// One record as DXF groups.
struct R12EntityRecord {
  std::string type_name;  // the DXF name; group 0 is not repeated in the pairs
  R12PairList pairs;
  std::optional<std::uint32_t> spare_address;
  std::optional<std::uint32_t> file_address;
  std::optional<std::int16_t> entry_word;
  std::optional<std::uint16_t> viewport_index;
  std::optional<std::uint8_t> style_index;  // SHAPE only
};

// One record of a section, in section order.
struct R12EntitySlot {
  std::optional<R12EntityRecord> record;  // none for a deleted record
  std::optional<std::uint32_t> jump_target;
  std::optional<std::uint32_t> sequence_owner;
  std::uint32_t section_offset = 0;
  std::uint32_t file_address = 0;
  std::uint16_t record_length = 0;
};

// The checksum every AC1009 record and block ends with.
std::uint16_t r12_crc16(std::span<const std::uint8_t> bytes);

// The DXF name of a type code (1 to 24), or none.
std::optional<std::string_view> r12_entity_type_name(std::uint8_t code);

// Every record of one section; the first failure fails the whole section.
CadResult<std::vector<R12EntitySlot>> read_r12_entities(std::span<const std::uint8_t> section,
                                                        std::uint32_t section_start, const R12TableNames& names,
                                                        std::string_view code_page_name);

// The first pair of the code read as a decimal integer or real; the fallback
// when it is missing or its trimmed text is not such a number.
std::int32_t group_value_int(const R12PairList& pairs, std::int32_t code, std::int32_t fallback);
double group_value_real(const R12PairList& pairs, std::int32_t code, double fallback);

// The text of the first pair of the code, or none.
const std::string* r12_group_text(const R12PairList& pairs, std::int32_t code);

}  // namespace kestrand
