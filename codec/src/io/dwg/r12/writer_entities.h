// Entity records of AC1009 drawings written from DXF group pairs: the type
// code, the stored-field flags and option word chosen from the groups present,
// table names turned into positions, the extended data, and the length and
// CRC that close every record.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "core/cad_error.h"
#include "io/dwg/r12/entities.h"
#include "io/r12_values.h"

namespace kestrand {

// A handle text: white space trimmed, an optional "+", then 1 to 16
// hexadecimal digits of either case; none for anything else.
std::optional<std::uint64_t> r12_parse_handle_text(std::string_view text);

// The bytes of an extended-data binary chunk's hexadecimal text, read two
// bytes at a time (a single byte left at the end is not looked at); the
// InvalidFormat error "Invalid R12 binary hex string" at the first pair that
// is neither two hexadecimal digits nor a plus sign and one digit.
CadResult<std::vector<std::uint8_t>> decode_r12_binary_hex(std::string_view text);

// The position of a name in a table list of `names` (0 for an empty name),
// ignoring ASCII case; the first match wins.
CadResult<std::int16_t> r12_table_index_of(const R12TableNames& names, const std::vector<std::string>& list,
                                           std::string_view name);

// The records of one section in list order, the first at `section_start`.
CadResult<std::vector<std::uint8_t>> write_r12_entities(const std::vector<R12EntityRecord>& records,
                                                        const R12TableNames& names, std::uint32_t section_start,
                                                        std::string_view code_page_name);

// One record; the sequence owner is written by SEQEND only.
CadResult<std::vector<std::uint8_t>> encode_r12_entity(const R12EntityRecord& record, const R12TableNames& names,
                                                       std::uint32_t sequence_owner, std::string_view code_page_name);

// The type fields after the common part, under the given option word.
CadResult<void> encode_r12_entity_fields(const R12EntityRecord& record, R12RecordBuffer& output,
                                         std::uint16_t options, const R12TableNames& names,
                                         std::uint32_t sequence_owner);

}  // namespace kestrand
