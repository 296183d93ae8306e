/*
 * Turns the bytes of the ten symbol tables into records of group pairs, and refuses the whole set
 * at the first error. read_r12_tables runs two passes: the first cuts each table out of the file
 * and gathers record names, the second decodes the records. Two passes are needed because a LAYER
 * record names its linetype by position while LTYPE comes later in header order. Each record goes
 * through a size check, a CRC check, a shared head and then one field function per table. The
 * look-ups at the end of the chain turn positions into names and names back into positions, so
 * both directions have to agree on the reserved values.
 */
#include "io/dwg/r12/table_sections.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include "core/code_page.h"
#include "io/dwg/dwg_crc.h"
#include "io/dwg/r12/tables.h"
#include "vorn/base/text.h"

namespace kestrand {

namespace {

using R12Bytes = std::span<const std::uint8_t>;

// Derives an end sentinel from its begin at compile time, so only the begin bytes have to be kept
// right. The operator ~ works on a promoted int, hence the cast back to one byte: 0xDB gives 0x24.
constexpr R12Sentinel complement_of_r12_sentinel(const R12Sentinel& sentinel) {
  R12Sentinel out{};
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<std::uint8_t>(~sentinel[i]);
  return out;
}

constexpr R12Sentinel kR12BlockBegin = {0xDB, 0xEF, 0xB3, 0xF0, 0xC7, 0x3E, 0x6D, 0xA6,
                                        0xC9, 0xB6, 0x24, 0x5C, 0x4C, 0x6F, 0x32, 0xCB};
constexpr R12Sentinel kR12LayerBegin = {0x0E, 0xC4, 0x64, 0x6F, 0xBB, 0x1D, 0xD3, 0x8B,
                                        0x00, 0x49, 0xC2, 0xEF, 0x18, 0xEA, 0x6F, 0xFB};
constexpr R12Sentinel kR12StyleBegin = {0xE2, 0x3E, 0xC1, 0x82, 0x43, 0x9F, 0x61, 0x77,
                                        0x50, 0xAB, 0xC7, 0x66, 0x96, 0x00, 0x06, 0x18};
constexpr R12Sentinel kR12LtypeBegin = {0xAC, 0x90, 0x1A, 0xCA, 0x1C, 0xBD, 0x95, 0x15,
                                        0x16, 0x16, 0x4C, 0x14, 0xCE, 0x18, 0x88, 0xAF};
constexpr R12Sentinel kR12ViewBegin = {0xC1, 0x3C, 0xAA, 0x56, 0x68, 0xF4, 0xB4, 0x1E,
                                       0x4B, 0x74, 0xF4, 0x08, 0x42, 0x4D, 0xBF, 0xA5};
constexpr R12Sentinel kR12UcsBegin = {0x60, 0x4A, 0xFA, 0x3D, 0x84, 0x90, 0xCC, 0x5B,
                                      0xEF, 0xE7, 0xD6, 0xA5, 0x7F, 0x1E, 0x61, 0xCD};
constexpr R12Sentinel kR12VportBegin = {0xF6, 0xED, 0x44, 0x61, 0x2A, 0xDC, 0xE4, 0x7B,
                                        0x4E, 0xB9, 0x2B, 0xBB, 0x66, 0x60, 0x63, 0x8D};
constexpr R12Sentinel kR12AppidBegin = {0xE1, 0x25, 0xC2, 0x50, 0x36, 0x68, 0x6C, 0x0C,
                                        0x3B, 0xD3, 0x5D, 0x56, 0xC1, 0x79, 0x1C, 0x3A};
constexpr R12Sentinel kR12DimstyleBegin = {0xB4, 0x18, 0x3E, 0x42, 0xC9, 0x9F, 0xFF, 0xE5,
                                           0xB6, 0xE2, 0xCB, 0xB3, 0x75, 0xC3, 0xC3, 0xB0};
// The VX pair is the one pair whose end is not the complement of its begin.
constexpr R12Sentinel kR12VxBegin = {0xE0, 0xCA, 0x36, 0x7C, 0xCE, 0xE7, 0x58, 0x6F,
                                     0x2B, 0x7D, 0x74, 0x55, 0x05, 0xF1, 0x44, 0x7F};
constexpr R12Sentinel kR12VxEnd = {0x1F, 0x35, 0xC9, 0x83, 0x11, 0x8A, 0x79, 0x0D,
                                   0x48, 0x28, 0x8B, 0xAA, 0xFA, 0x0E, 0xBB, 0x80};

// Indexed by the value of R12TableKind, so the rows must keep the order of that enum and of
// kR12TableNames. Each size is head, fields and CRC together: LAYER is 35 + 4 + 2 = 41, BLOCK is
// 35 + 8 + 2 = 45. A changed field function needs the matching size here, or every record of that
// table is refused.
constexpr std::array<R12TableTraits, kR12TableCount> kR12Traits = {{
    {"BLOCK", 45, kR12BlockBegin, complement_of_r12_sentinel(kR12BlockBegin)},
    {"LAYER", 41, kR12LayerBegin, complement_of_r12_sentinel(kR12LayerBegin)},
    {"STYLE", 198, kR12StyleBegin, complement_of_r12_sentinel(kR12StyleBegin)},
    {"LTYPE", 191, kR12LtypeBegin, complement_of_r12_sentinel(kR12LtypeBegin)},
    {"VIEW", 153, kR12ViewBegin, complement_of_r12_sentinel(kR12ViewBegin)},
    {"UCS", 109, kR12UcsBegin, complement_of_r12_sentinel(kR12UcsBegin)},
    {"VPORT", 253, kR12VportBegin, complement_of_r12_sentinel(kR12VportBegin)},
    {"APPID", 37, kR12AppidBegin, complement_of_r12_sentinel(kR12AppidBegin)},
    {"DIMSTYLE", 324, kR12DimstyleBegin, complement_of_r12_sentinel(kR12DimstyleBegin)},
    {"VX", 43, kR12VxBegin, kR12VxEnd},
}};

// Flags byte, 32-byte name and the kept short before the table fields; the
// CRC after them.
constexpr std::uint16_t kR12RecordHeadSize = 35;
constexpr std::uint16_t kR12RecordCrcSize = 2;
// 37 bytes, which is exactly an APPID record: a head and a CRC with no fields between.
constexpr std::uint16_t kR12SmallestRecord = kR12RecordHeadSize + kR12RecordCrcSize;
constexpr std::uint64_t kR12NameWidth = 32;

// A name that yields no code page falls back to Windows-1252 instead of failing the read.
CodePage r12_record_code_page(std::string_view code_page_name) {
  // Records never hold UTF-8: a UTF-8 drawing's tables are read as Windows-1252.
  return code_page_from_name(code_page_name).value_or(CodePage::windows_1252());
}

// A match at any place in the file counts; the position is not compared with the table's offset.
// The empty file is answered first, so the search is not handed a null pointer.
bool r12_file_contains(R12Bytes file, const R12Sentinel& sentinel) {
  // The C library's search runs over the whole file at memory speed.
  if (file.empty()) return false;
  return ::memmem(file.data(), file.size(), sentinel.data(), sentinel.size()) != nullptr;
}

// The three push helpers read first and push second, so a failed read leaves no pair behind and
// its error goes up to the caller.
CadResult<void> push_r12_u8(R12TableRecordReader& reader, R12PairList& pairs, std::int32_t code) {
  pairs.push_byte(code, KESTRAND_TRY(reader.read_u8()));
  return {};
}

CadResult<void> push_r12_i16(R12TableRecordReader& reader, R12PairList& pairs, std::int32_t code) {
  pairs.push_i16(code, KESTRAND_TRY(reader.read_i16()));
  return {};
}

CadResult<void> push_r12_text(R12TableRecordReader& reader, R12PairList& pairs, std::int32_t code,
                              std::uint64_t width) {
  pairs.push_string(code, KESTRAND_TRY(reader.read_fixed_string(width)));
  return {};
}

// The address word is kept twice: whole, as an unsigned decimal in group 90, and its top byte,
// still in place, in block_address_flags. A word of 0x40000123 gives the text 1073742115 and the
// flags 0x40000000.
CadResult<void> read_r12_block_fields(R12TableRecordReader& reader, R12TableRecord& record) {
  const std::uint32_t word = KESTRAND_TRY(reader.read_u32());
  record.pairs.push_back({90, std::to_string(word)});
  record.block_address_flags = word & 0xFF000000u;
  KESTRAND_TRY(push_r12_i16(reader, record.pairs, 91));
  return push_r12_i16(reader, record.pairs, 92);
}

// The linetype is stored as a position but pushed as a name, so the LTYPE names must already be in
// the indexes. A position outside that list fails the record.
CadResult<void> read_r12_layer_fields(R12TableRecordReader& reader, R12TableRecord& record,
                                      const R12TableIndexes& indexes) {
  KESTRAND_TRY(push_r12_i16(reader, record.pairs, 62));
  const std::int16_t linetype = KESTRAND_TRY(reader.read_i16());
  record.pairs.push_linetype_name(KESTRAND_TRY(r12_linetype_reference(indexes, linetype)));
  return {};
}

// As in the other field functions, the order of the calls is the order of the bytes. Moving one
// call misreads all fields after it, and the final position check would not notice, since the
// total stays 161 bytes.
CadResult<void> read_r12_style_fields(R12TableRecordReader& reader, R12PairList& pairs) {
  KESTRAND_TRY(reader.push_double(pairs, 40));
  KESTRAND_TRY(reader.push_double(pairs, 41));
  KESTRAND_TRY(reader.push_angle_degrees(pairs, 50));
  KESTRAND_TRY(push_r12_u8(reader, pairs, 71));
  KESTRAND_TRY(reader.push_double(pairs, 42));
  KESTRAND_TRY(push_r12_text(reader, pairs, 3, 64));
  return push_r12_text(reader, pairs, 4, 64);
}

// The field area has a fixed length of 154 bytes whatever the dash count: 48 of text, two single
// bytes, one double and twelve dash slots of 8 bytes.
CadResult<void> read_r12_ltype_fields(R12TableRecordReader& reader, R12PairList& pairs) {
  constexpr std::size_t kDashSlots = 12;
  KESTRAND_TRY(push_r12_text(reader, pairs, 3, 48));
  KESTRAND_TRY(push_r12_u8(reader, pairs, 72));
  const std::uint8_t dash_count = KESTRAND_TRY(reader.read_u8());
  // Has to come before the loop and the skip: with a count of 13 the loop would read past the
  // slots, and 12 - 13 would wrap to a huge unsigned number.
  if (dash_count > kDashSlots) return CadError::invalid_format("Invalid AC1009 linetype dash count");
  pairs.push_byte(73, dash_count);
  KESTRAND_TRY(reader.push_double(pairs, 40));
  for (std::size_t slot = 0; slot < dash_count; ++slot)
    pairs.push_double(49, KESTRAND_TRY(reader.read_f64()));
  // Unused slots hold whatever the writing program left there, not always a
  // finite number: they are passed over unchecked.
  constexpr std::uint64_t kDashWidth = 8;
  // Moves the reader to the end of the twelve slots, which the layout check needs. With 3 dashes,
  // 24 bytes were read and 8 x 9 = 72 are skipped.
  return reader.skip(kDashWidth * (kDashSlots - dash_count));
}

// 14 doubles and two shorts, 116 bytes, which with head and CRC make the 153 of the traits.
CadResult<void> read_r12_view_fields(R12TableRecordReader& reader, R12PairList& pairs) {
  KESTRAND_TRY(reader.push_double(pairs, 40));
  KESTRAND_TRY(reader.push_doubles(pairs, 10, 2));
  KESTRAND_TRY(reader.push_double(pairs, 41));
  KESTRAND_TRY(reader.push_doubles(pairs, 11, 3));
  KESTRAND_TRY(push_r12_i16(reader, pairs, 90));
  KESTRAND_TRY(reader.push_doubles(pairs, 12, 3));
  KESTRAND_TRY(push_r12_i16(reader, pairs, 71));
  KESTRAND_TRY(reader.push_double(pairs, 42));
  KESTRAND_TRY(reader.push_double(pairs, 43));
  KESTRAND_TRY(reader.push_double(pairs, 44));
  return reader.push_angle_degrees(pairs, 50);
}

CadResult<void> read_r12_ucs_fields(R12TableRecordReader& reader, R12PairList& pairs) {
  KESTRAND_TRY(reader.push_doubles(pairs, 10, 3));
  KESTRAND_TRY(reader.push_doubles(pairs, 11, 3));
  return reader.push_doubles(pairs, 12, 3);
}

// 25 doubles and eight shorts, 216 bytes, which with head and CRC make the 253 of the traits.
CadResult<void> read_r12_vport_fields(R12TableRecordReader& reader, R12PairList& pairs) {
  KESTRAND_TRY(reader.push_doubles(pairs, 10, 2));
  KESTRAND_TRY(reader.push_doubles(pairs, 11, 2));
  KESTRAND_TRY(reader.push_doubles(pairs, 17, 3));
  KESTRAND_TRY(reader.push_doubles(pairs, 16, 3));
  KESTRAND_TRY(reader.push_angle_degrees(pairs, 51));
  KESTRAND_TRY(reader.push_double(pairs, 40));
  KESTRAND_TRY(reader.push_doubles(pairs, 12, 2));
  KESTRAND_TRY(reader.push_double(pairs, 41));
  KESTRAND_TRY(reader.push_double(pairs, 42));
  KESTRAND_TRY(reader.push_double(pairs, 43));
  KESTRAND_TRY(reader.push_double(pairs, 44));
  // Eight shorts stored in a row, one for each code from 71 to 78. The exchange for 74 undoes
  // itself when applied twice, and other values, such as 0 or 3, pass through unchanged.
  for (std::int32_t code = 71; code <= 78; ++code) {
    std::int16_t value = KESTRAND_TRY(reader.read_i16());
    // Group 74 is stored with 1 and 2 exchanged.
    if (code == 74 && (value == 1 || value == 2)) value = static_cast<std::int16_t>(3 - value);
    pairs.push_i16(code, value);
  }
  KESTRAND_TRY(reader.push_angle_degrees(pairs, 50));
  KESTRAND_TRY(reader.push_doubles(pairs, 13, 2));
  KESTRAND_TRY(reader.push_doubles(pairs, 14, 2));
  return reader.push_doubles(pairs, 15, 2);
}

// The codes do not rise evenly because they follow the stored order. The widths add up to 120 + 14
// + 64 + 66 + 6 + 1 + 16 = 287 bytes, which with head and CRC make 324.
CadResult<void> read_r12_dimstyle_fields(R12TableRecordReader& reader, R12PairList& pairs) {
  constexpr std::int32_t kRealCodes[] = {40, 41, 42, 43, 44, 45, 46, 47, 48, 140, 141, 142, 143, 144, 145};
  constexpr std::int32_t kSettingCodes[] = {71, 72, 73, 74, 75, 76, 77, 78, 170, 171, 172, 173, 174, 175};
  for (const std::int32_t code : kRealCodes) KESTRAND_TRY(reader.push_double(pairs, code));
  // These settings take one byte each, unlike codes 176 to 178 below, which are two-byte shorts.
  for (const std::int32_t code : kSettingCodes) KESTRAND_TRY(push_r12_u8(reader, pairs, code));
  for (std::int32_t code = 3; code <= 6; ++code) KESTRAND_TRY(push_r12_text(reader, pairs, code, 16));
  KESTRAND_TRY(push_r12_text(reader, pairs, 7, 66));
  for (std::int32_t code = 176; code <= 178; ++code) KESTRAND_TRY(push_r12_i16(reader, pairs, code));
  KESTRAND_TRY(push_r12_u8(reader, pairs, 288));
  KESTRAND_TRY(reader.push_double(pairs, 146));
  return reader.push_double(pairs, 147);
}

CadResult<void> read_r12_vx_fields(R12TableRecordReader& reader, R12PairList& pairs) {
  // Read as a signed short but kept unsigned, because the value is an address word: 0x9000 would
  // otherwise be written as -28672 instead of 36864.
  const auto address = static_cast<std::uint16_t>(KESTRAND_TRY(reader.read_i16()));
  pairs.push_back({90, std::to_string(address)});
  KESTRAND_TRY(push_r12_i16(reader, pairs, 91));
  return push_r12_i16(reader, pairs, 92);
}

// Called with the reader just past the 35-byte head. Only BLOCK and LAYER need more than the pair
// list: BLOCK also sets a field of the record, and LAYER looks up a linetype name.
CadResult<void> read_r12_table_fields(R12TableKind kind, R12TableRecordReader& reader, R12TableRecord& record,
                                      const R12TableIndexes& indexes) {
  switch (kind) {
    case R12TableKind::Block:
      return read_r12_block_fields(reader, record);
    case R12TableKind::Layer:
      return read_r12_layer_fields(reader, record, indexes);
    case R12TableKind::Style:
      return read_r12_style_fields(reader, record.pairs);
    case R12TableKind::Ltype:
      return read_r12_ltype_fields(reader, record.pairs);
    case R12TableKind::View:
      return read_r12_view_fields(reader, record.pairs);
    case R12TableKind::Ucs:
      return read_r12_ucs_fields(reader, record.pairs);
    case R12TableKind::Vport:
      return read_r12_vport_fields(reader, record.pairs);
    case R12TableKind::Appid:
      // The head is the whole record here, so the reader already stands at the end of the body.
      return {};
    case R12TableKind::Dimstyle:
      return read_r12_dimstyle_fields(reader, record.pairs);
    case R12TableKind::Vx:
      return read_r12_vx_fields(reader, record.pairs);
  }
  return {};
}

// The names of a table's records, read from the name field only.
std::vector<std::string> read_r12_record_names(R12Bytes table, std::uint16_t record_size,
                                               CodePage code_page) {
  std::vector<std::string> names;
  // An empty table may carry an entry size of 0, which would divide by zero in the reserve and
  // keep the loop from advancing.
  if (record_size == 0) return names;
  names.reserve(table.size() / record_size);
  for (std::size_t at = 0; at + record_size <= table.size(); at += record_size) {
    // Starts one byte into the record to step over the flags. With 41-byte records the first name
    // lies at bytes 1 to 32 and the second at 42 to 73. The caller must have checked that a record
    // has at least 37 bytes.
    R12TableRecordReader reader(table.subspan(at + 1, kR12NameWidth), code_page);
    // A 32-byte field of a record of at least 37 bytes cannot fall short.
    auto name = reader.read_fixed_string(kR12NameWidth);
    // An entry is added even when the text cannot be read, because the place in the list is the
    // position that records refer to.
    names.push_back(name.ok() ? std::move(name).value() : std::string());
  }
  return names;
}

}  // namespace

// The kind is used as an index without a range check, so it must be one of the ten enumerators.
const R12TableTraits& r12_table_traits(R12TableKind kind) {
  return kR12Traits[static_cast<std::size_t>(kind)];
}

// Matches the names of the traits, so "BLOCK" is found but "BLOCK_RECORD", the name that BLOCK
// records carry, is an error.
CadResult<R12TableKind> r12_table_kind_from_name(std::string_view name) {
  for (std::size_t i = 0; i < kR12Traits.size(); ++i) {
    if (vorn::equals_ignoring_ascii_case(kR12Traits[i].name, name)) return static_cast<R12TableKind>(i);
  }
  return CadError::invalid_format(fmt::format("Unknown AC1009 table {}", name));
}

std::vector<std::string> r12_record_names(std::span<const R12TableRecord> records) {
  std::vector<std::string> names;
  names.reserve(records.size());
  for (const R12TableRecord& record : records) {
    const auto name = std::find_if(record.pairs.begin(), record.pairs.end(),
                                   [](const R12Pair& pair) { return pair.code == 2; });
    // A record without a name still takes its place as an empty string; leaving it out would shift
    // the positions of all later records.
    names.push_back(name == record.pairs.end() ? std::string() : name->value);
  }
  return names;
}

std::optional<std::size_t> R12TableIndexes::first_position(const std::vector<std::string>& list,
                                                            std::string_view name) const {
  // The order and number of these lists fix which slot of `positions` belongs to which list. A new
  // list must be added here and the size of that array raised with it.
  const std::array<const std::vector<std::string>*, 6> lists{&layers, &linetypes, &styles,
                                                             &blocks, &dimstyles, &appids};
  // Compared by address, not by content: a copy of one of the lists is not recognised and takes
  // the linear scan below.
  const auto slot = std::find(lists.begin(), lists.end(), &list);
  if (slot == lists.end()) {
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (vorn::equals_ignoring_ascii_case(list[i], name)) return i;
    }
    return std::nullopt;
  }
  // The look-up is const but fills this mutable map, so calls on one object from several threads
  // need a lock around them.
  NamePositions& map = positions[static_cast<std::size_t>(slot - lists.begin())];
  // A list shorter than what was mapped has lost names, so the map is dropped and rebuilt from
  // position 0. A list that grew from 3 to 5 names only has positions 3 and 4 added.
  if (map.mapped > list.size()) map = {};
  // try_emplace keeps the first position of a name.
  for (; map.mapped < list.size(); ++map.mapped) map.first.try_emplace(list[map.mapped], map.mapped);
  const auto found = map.first.find(name);
  if (found == map.first.end()) return std::nullopt;
  return found->second;
}

// Builds the indexes from tables that are already decoded, where read_r12_tables takes the names
// from the raw bytes. Tables that records do not refer to by position are left out.
R12TableIndexes r12_table_indexes(const R12TableLists& lists) {
  const auto names_of = [&lists](R12TableKind kind) {
    return r12_record_names(lists[static_cast<std::size_t>(kind)]);
  };
  return R12TableIndexes{
      .layers = names_of(R12TableKind::Layer),
      .linetypes = names_of(R12TableKind::Ltype),
      .styles = names_of(R12TableKind::Style),
      .blocks = names_of(R12TableKind::Block),
      .dimstyles = names_of(R12TableKind::Dimstyle),
      .appids = names_of(R12TableKind::Appid),
  };
}

// The reserved values are tested before the range, since -1 and -2 would otherwise be refused as
// negative and 32766 and 32767 taken as positions. With 3 linetypes, 0 to 2 give a name, and 3 or
// -3 is an error.
CadResult<std::string> r12_linetype_reference(const R12TableIndexes& indexes, std::int16_t value) {
  if (value == 32767 || value == -1) return std::string("BYLAYER");
  if (value == 32766 || value == -2) return std::string("BYBLOCK");
  if (value < 0 || static_cast<std::size_t>(value) >= indexes.linetypes.size()) {
    return CadError::invalid_format(fmt::format("Invalid AC1009 linetype index {}", value));
  }
  return indexes.linetypes[static_cast<std::size_t>(value)];
}

// The reverse of r12_linetype_reference, except that it gives 32767 and 32766 and not the -1 and
// -2 which that function also accepts. The two reserved names are tested first, so a table entry
// with such a name is not looked up.
CadResult<std::int16_t> resolve_r12_linetype(const R12TableIndexes& indexes, std::string_view name) {
  if (name.empty()) return std::int16_t{0};
  if (vorn::equals_ignoring_ascii_case(name, "BYBLOCK")) return std::int16_t{32766};
  if (vorn::equals_ignoring_ascii_case(name, "BYLAYER")) return std::int16_t{32767};
  // When several linetypes share a name, the first one is the one referred to.
  const std::optional<std::size_t> found = indexes.first_position(indexes.linetypes, name);
  if (!found) return CadError::invalid_format(fmt::format("AC1009 record references missing linetype {}", name));
  const std::size_t position = *found;
  // Positions 32766 and 32767 are the stored values of BYBLOCK and BYLAYER:
  // a linetype there would read back as one of them.
  if (position >= 32766) return CadError::invalid_format("AC1009 linetype index exceeds 32765");
  return static_cast<std::int16_t>(position);
}

CadResult<std::span<const std::uint8_t>> locate_r12_table(std::span<const std::uint8_t> file,
                                                          const R12TableDescriptor& descriptor,
                                                          R12TableKind kind) {
  // Returns before the sentinel and bounds checks, so the offset of an empty table is not looked
  // at.
  if (descriptor.entry_count == 0) return R12Bytes();
  const R12TableTraits& traits = r12_table_traits(kind);
  if (kind != R12TableKind::Vx &&
      (!r12_file_contains(file, traits.begin) || !r12_file_contains(file, traits.end))) {
    return CadError::invalid_format(fmt::format("Invalid AC1009 {} table sentinels", traits.name));
  }
  // Widened before the multiplication, and the sum below is 64-bit too, so neither can wrap. Three
  // LAYER records take 41 x 3 = 123 bytes, and at offset 1000 the file must hold at least 1123.
  const std::uint64_t length = std::uint64_t{descriptor.entry_size} * descriptor.entry_count;
  if (descriptor.offset + length > file.size())
    return CadError::invalid_format("AC1009 table exceeds file bounds");
  // A view into the file and not a copy, so the file's bytes must outlive the result.
  return file.subspan(descriptor.offset, static_cast<std::size_t>(length));
}

CadResult<std::vector<R12TableRecord>> read_r12_table_records(
    std::string_view table_name, std::span<const std::uint8_t> table, std::uint16_t record_size,
    std::uint16_t record_count, const R12TableIndexes& indexes, std::string_view code_page_name) {
  // The name is checked before the count, so an unknown table is an error even when it has no
  // records.
  const R12TableKind kind = KESTRAND_TRY(r12_table_kind_from_name(table_name));
  if (record_count == 0) return std::vector<R12TableRecord>();
  const R12TableTraits& traits = r12_table_traits(kind);
  // The field functions read one fixed layout per table, so any other size is refused before a
  // byte is decoded.
  if (record_size != traits.record_size) {
    return CadError::invalid_format(
        fmt::format("Unsupported AC1009 {} record size {}", traits.name, record_size));
  }
  // Makes the subspan of every record in the loop lie within the table. read_r12_tables cuts its
  // spans to this length; a direct caller has to do the same.
  if (table.size() != std::uint64_t{record_size} * record_count) {
    return CadError::invalid_format(fmt::format("AC1009 {} table length mismatch", traits.name));
  }
  const CodePage code_page = r12_record_code_page(code_page_name);
  const std::size_t body_size = record_size - kR12RecordCrcSize;
  std::vector<R12TableRecord> records;
  records.reserve(record_count);
  for (std::size_t index = 0; index < record_count; ++index) {
    const R12Bytes bytes = table.subspan(index * record_size, record_size);
    const R12Bytes body = bytes.first(body_size);
    // The CRC is stored low byte first: the bytes 0x34 0x12 give 0x1234. It covers everything
    // before it, flags and name included.
    const auto stored_crc = static_cast<std::uint16_t>(bytes[body_size] | (bytes[body_size + 1] << 8));
    // Checked before any field is decoded, so a damaged record is reported as a CRC mismatch and
    // not as some odd field value.
    if (dwg_crc16(body, kR12RecordCrcSeed) != stored_crc) {
      return CadError::invalid_format(fmt::format("AC1009 {} record {} CRC mismatch", traits.name, index));
    }
    R12TableRecord& record = records.emplace_back();
    record.table_name = kind == R12TableKind::Block ? "BLOCK_RECORD" : std::string(traits.name);
    R12TableRecordReader reader(body, code_page);
    const std::uint8_t flags = KESTRAND_TRY(reader.read_u8());
    // The flags come first in the file but second in the pairs: group 2 is pushed before group 70.
    record.pairs.push_string(2, KESTRAND_TRY(reader.read_fixed_string(kR12NameWidth)));
    record.pairs.push_byte(70, flags);
    // Kept outside the pairs, so it does not appear among the group codes.
    record.preserved_short = KESTRAND_TRY(reader.read_i16());
    KESTRAND_TRY(read_r12_table_fields(kind, reader, record, indexes));
    // Ties the field functions to the traits: a field added, dropped or read with the wrong width
    // leaves the reader short of the end of the body or past it.
    if (reader.position() != body_size) {
      return CadError::invalid_format(fmt::format("AC1009 {} record layout mismatch", traits.name));
    }
  }
  return records;
}

CadResult<R12TableLists> read_r12_tables(std::span<const std::uint8_t> file,
                                         std::span<const R12TableDescriptor, kR12TableCount> descriptors,
                                         std::string_view code_page_name) {
  const CodePage code_page = r12_record_code_page(code_page_name);
  // First pass: every table is located and sized, and the names of the tables
  // that records refer to by position are collected.
  std::array<R12Bytes, kR12TableCount> tables;
  std::array<std::vector<std::string>, kR12TableCount> names;
  for (std::size_t i = 0; i < kR12TableCount; ++i) {
    const auto kind = static_cast<R12TableKind>(i);
    const R12TableDescriptor& descriptor = descriptors[i];
    tables[i] = KESTRAND_TRY(locate_r12_table(file, descriptor, kind));
    // Must stand before the names are read, which takes 33 bytes from the start of each record.
    // The exact size for the table is checked in the second pass.
    if (descriptor.entry_size < kR12SmallestRecord && descriptor.entry_count != 0) {
      return CadError::invalid_format(fmt::format("Invalid AC1009 {} record size", kR12Traits[i].name));
    }
    // These six are the lists of R12TableIndexes; the other tables keep an empty entry in `names`.
    // The names are taken before any CRC is checked, but a bad record still fails the second pass,
    // so they do not outlive it.
    if (kind == R12TableKind::Layer || kind == R12TableKind::Ltype || kind == R12TableKind::Style ||
        kind == R12TableKind::Block || kind == R12TableKind::Dimstyle || kind == R12TableKind::Appid) {
      names[i] = read_r12_record_names(tables[i], descriptor.entry_size, code_page);
    }
  }
  // Moves the list out, so each kind can be taken only once.
  const auto take_names = [&names](R12TableKind kind) {
    return std::move(names[static_cast<std::size_t>(kind)]);
  };
  const R12TableIndexes indexes{
      .layers = take_names(R12TableKind::Layer),
      .linetypes = take_names(R12TableKind::Ltype),
      .styles = take_names(R12TableKind::Style),
      .blocks = take_names(R12TableKind::Block),
      .dimstyles = take_names(R12TableKind::Dimstyle),
      .appids = take_names(R12TableKind::Appid),
  };
  // Second pass: the records themselves, now that linetype positions resolve.
  R12TableLists lists;
  for (std::size_t i = 0; i < kR12TableCount; ++i) {
    const R12TableDescriptor& descriptor = descriptors[i];
    // All tables pass through the same function in header order, so lists[i] matches the
    // enumerator with value i, as r12_table_indexes expects.
    lists[i] = KESTRAND_TRY(read_r12_table_records(kR12Traits[i].name, tables[i], descriptor.entry_size,
                                                   descriptor.entry_count, indexes, code_page_name));
  }
  return lists;
}

}  // namespace kestrand
