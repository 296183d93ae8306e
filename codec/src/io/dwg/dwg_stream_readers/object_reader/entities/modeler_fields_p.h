// Helpers the ACIS block reader and the modeler data reader share.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "io/dwg/dwg_stream_readers/bit_reader.h"
#include "support/acis_sab.h"

namespace kestrand::modeler_fields {

// Undoes the character substitution of stored SAT text and keeps the text up
// to its end marker.
std::string decode_sat_bytes(std::vector<std::uint8_t> bytes);
// Whether the bytes start with an SAB header text.
bool has_sab_header(const std::vector<std::uint8_t>& bytes);
// The bytes an SAB parse consumed, or none when it fails.
std::optional<std::size_t> sab_consumed(const std::vector<std::uint8_t>& bytes);

// Whether a parse of the first `size` bytes of SAB data may have stopped only
// because the bytes ended there (a parse of more bytes could differ).
bool sab_parse_reached_end(const vorn::Result<SabReadResult, SabReadError>& parsed, std::size_t size);
// Bits from the main position to `end_bit` (0 when past it).
std::uint64_t bits_before(const BitReader& main, std::int64_t end_bit);

}  // namespace kestrand::modeler_fields
