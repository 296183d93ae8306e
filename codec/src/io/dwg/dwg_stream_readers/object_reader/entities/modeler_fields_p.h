// Helpers the ACIS block reader and the modeler data reader share.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "entities/acis_data.h"
#include "io/dwg/dwg_stream_readers/bit_reader.h"
#include "io/dwg/dwg_stream_readers/merged_reader.h"
#include "support/acis_sab.h"

namespace kestrand::modeler_fields {

// Undoes the character substitution of stored SAT text and keeps the text up
// to its end marker.
std::string decode_sat_bytes(std::vector<std::uint8_t> bytes);
// Whether the bytes start with an SAB header text.
bool has_sab_header(const std::vector<std::uint8_t>& bytes);
// The bytes an SAB parse consumed, or none when it fails.
std::optional<std::size_t> sab_consumed(const std::vector<std::uint8_t>& bytes);

// SAB data parsed over a window of the `available` bytes at `data_start` that
// doubles while the parse ran into the window's end, so an accepted block costs
// about its own size to copy and gives what a parse of all the bytes gives.
// The reader is left after the last window read.
struct SabWindowRead {
  std::vector<std::uint8_t> bytes;          // the last window copied
  std::optional<std::size_t> end_position;  // where the SAB data ends, when it parsed
  std::uint64_t copied = 0;                 // bytes copied over all windows
};
SabWindowRead read_sab_window(BitReader& main, std::int64_t data_start, std::uint64_t available);
// Bits from the main position to `end_bit` (0 when past it).
std::uint64_t bits_before(const BitReader& main, std::int64_t end_bit);

// What the refused SAB blocks of one record may copy in all (also the inline
// body profiles of a solid-history node). Blocks whose
// header is sound but whose data runs past the record can follow one another
// (a loft's profile lists); without a bound each would copy the rest of the
// record, quadratic in its size. Past the budget such blocks are refused
// without a copy.
struct AcisCopyBudget {
  std::uint64_t left = 0;
  void spend(std::uint64_t bytes) { left = bytes >= left ? 0 : left - bytes; }
};
// Twice the record's remaining main bytes, and at least 1 MiB.
AcisCopyBudget acis_copy_budget(const MergedReader& reader);
// The ACIS block reader; refused SAB blocks spend `copy_budget` when given.
std::optional<AcisData> read_acis_data_within(MergedReader& reader, int mode, std::int64_t end_bit,
                                              AcisCopyBudget* copy_budget);

}  // namespace kestrand::modeler_fields
