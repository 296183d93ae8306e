// The ten symbol tables of an AC1009 drawing read from the file: arrays of
// fixed-size records framed by 16-byte sentinels, each record checked by its
// CRC and turned into DXF group pairs, and the index helpers that map the
// table positions stored in records to names.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/cad_error.h"
#include "io/dwg/r12/table_locators.h"
#include "io/r12_values.h"
#include "vorn/base/text.h"

namespace kestrand {

// The tables in header order.
enum class R12TableKind : std::uint8_t { Block, Layer, Style, Ltype, View, Ucs, Vport, Appid, Dimstyle, Vx };

using R12Sentinel = std::array<std::uint8_t, 16>;

// The fixed layout facts of one table.
struct R12TableTraits {
  std::string_view name;
  std::uint16_t record_size = 0;  // CRC included
  R12Sentinel begin;
  R12Sentinel end;
};

const R12TableTraits& r12_table_traits(R12TableKind kind);
// The kind of a table name, ignoring ASCII case; "Unknown AC1009 table {}" else.
CadResult<R12TableKind> r12_table_kind_from_name(std::string_view name);

// The seed of the record CRC (CRC-16, reflected polynomial 0xA001).
inline constexpr std::uint16_t kR12RecordCrcSeed = 0xC0C1;

// One table record as group pairs.
struct R12TableRecord {
  std::string table_name;  // "BLOCK_RECORD" for the BLOCK table
  R12PairList pairs;
  std::optional<std::int16_t> preserved_short;
  std::optional<std::uint32_t> block_address_flags;  // top byte of the BLOCK address word
};

using R12TableLists = std::array<std::vector<R12TableRecord>, kR12TableCount>;

// Record names by position, for the tables whose positions records refer to.
struct R12TableIndexes {
  std::vector<std::string> layers;
  std::vector<std::string> linetypes;
  std::vector<std::string> styles;
  std::vector<std::string> blocks;
  std::vector<std::string> dimstyles;
  std::vector<std::string> appids;

  // The first position of the name in `list` (ASCII case ignored), none when
  // no name matches. A list of these indexes is mapped on first use and again
  // only for names appended since (names are not changed in place once
  // looked up), so a writer that looks up names per record makes one look-up
  // each; any other list is scanned.
  std::optional<std::size_t> first_position(const std::vector<std::string>& list, std::string_view name) const;

  struct NamePositions {
    std::size_t mapped = 0;  // how many names of the list the map holds
    std::unordered_map<std::string, std::size_t, vorn::AsciiCaseInsensitiveHash, vorn::AsciiCaseInsensitiveEqual>
        first;
  };
  mutable std::array<NamePositions, 6> positions{};
};

// The text of each record's first group-2 pair (empty when it has none).
std::vector<std::string> r12_record_names(std::span<const R12TableRecord> records);
R12TableIndexes r12_table_indexes(const R12TableLists& lists);

// A stored linetype reference as a name: 32767 or -1 "BYLAYER", 32766 or -2
// "BYBLOCK", otherwise a position in the LTYPE list.
CadResult<std::string> r12_linetype_reference(const R12TableIndexes& indexes, std::int16_t value);
// The stored linetype reference of a name (0 for an empty one).
CadResult<std::int16_t> resolve_r12_linetype(const R12TableIndexes& indexes, std::string_view name);

// The bytes of one table (empty when it has no records), after its sentinels
// are found in the file (not needed for VX) and its extent is checked.
CadResult<std::span<const std::uint8_t>> locate_r12_table(std::span<const std::uint8_t> file,
                                                          const R12TableDescriptor& descriptor,
                                                          R12TableKind kind);

// The records of one table from its bytes.
CadResult<std::vector<R12TableRecord>> read_r12_table_records(
    std::string_view table_name, std::span<const std::uint8_t> table, std::uint16_t record_size,
    std::uint16_t record_count, const R12TableIndexes& indexes, std::string_view code_page_name);

// All ten tables of a file, in header order; the first error ends the read.
CadResult<R12TableLists> read_r12_tables(std::span<const std::uint8_t> file,
                                         std::span<const R12TableDescriptor, kR12TableCount> descriptors,
                                         std::string_view code_page_name);

}  // namespace kestrand
