/*
 * Encodes the symbol tables as runs of fixed-size records. write_r12_tables builds the shared
 * indexes and has write_r12_table_records encode one table after another: each record gets a
 * common start, the fields its kind selects through put_table_fields, a length check and a CRC.
 * The field functions append without offsets, so the order of their calls is the layout of the
 * file. A missing group is written as a fallback value, while a value that does not fit ends the
 * whole write with an error and returns no tables.
 */
#include "io/dwg/r12/writer_tables.h"

#include <fmt/format.h>

#include <array>
#include <limits>
#include <string>
#include <unordered_map>

#include "core/code_page.h"
#include "io/dwg/r12/entities.h"
#include "io/dwg/r12/tables.h"
#include "vorn/base/numbers.h"
#include "vorn/base/text.h"

namespace kestrand {

namespace {

using TableWriter = R12TableRecordWriter;

// A value outside 0 to 255 is an error and not a wrapped byte. The fallback passes through the
// same check, and the field name serves only the error text.
CadResult<void> put_byte_group(TableWriter& w, const R12PairList& pairs, std::int32_t code, std::int32_t fallback,
                               std::string_view field) {
  w.write_u8(KESTRAND_TRY(check_r12_byte_range(group_value_int(pairs, code, fallback), field)));
  return {};
}

CadResult<void> put_short_group(TableWriter& w, const R12PairList& pairs, std::int32_t code, std::int32_t fallback,
                                std::string_view field) {
  w.write_i16(KESTRAND_TRY(check_r12_short_range(group_value_int(pairs, code, fallback), field)));
  return {};
}

// The view points into the pair list and must not outlive it. A missing group and an empty one
// look the same to the caller.
std::string_view first_text(const R12PairList& pairs, std::int32_t code) {
  const std::string* text = r12_group_text(pairs, code);
  return text == nullptr ? std::string_view() : std::string_view(*text);
}

// Block name (ASCII letter case aside) -> offset of the first block of that
// name: one look-up per block record instead of a scan of the blocks.
using BlockOffsetIndex =
    std::unordered_map<std::string, std::uint32_t, vorn::AsciiCaseInsensitiveHash, vorn::AsciiCaseInsensitiveEqual>;

// The first block of a name wins: DOOR at 100 followed by door at 900 gives 100 for either
// spelling.
BlockOffsetIndex index_block_offsets(const R12BlockOffsets& blocks) {
  BlockOffsetIndex index;
  index.reserve(blocks.size());
  for (const auto& [block_name, block_offset] : blocks) {
    index.try_emplace(block_name, block_offset);
  }
  return index;
}

// The offset found under the block's name takes precedence. Group 90 serves only a record whose
// name is not among the blocks, and a record with neither gets offset 0.
CadResult<void> put_block_fields(TableWriter& w, const R12TableRecord& record, std::size_t position,
                                 const BlockOffsetIndex& blocks) {
  const std::string_view name = first_text(record.pairs, 2);
  std::int64_t offset = group_value_int(record.pairs, 90, 0);
  const auto found = blocks.find(std::string_view(name));
  if (found != blocks.end()) offset = found->second;
  if (offset < 0 || offset > std::numeric_limits<std::int32_t>::max()) {
    return CadError::invalid_format("AC1009 block offset exceeds 30-bit section address");
  }
  // The top byte comes from the kept address word if there is one, else it is 0x40. A kept word of
  // 0x80001234 and an offset of 0x500 are written as 0x80000500; the kept low bytes are ignored,
  // since the block may have moved.
  const std::uint32_t top = record.block_address_flags ? (*record.block_address_flags & 0xFF000000u) : 0x40000000u;
  w.write_u32(static_cast<std::uint32_t>(offset) | top);
  // Without group 91 the record's position in the table is written. The limit of 32767 records per
  // table keeps that position within a signed short.
  KESTRAND_TRY(put_short_group(w, record.pairs, 91, static_cast<std::int32_t>(std::min<std::size_t>(position, 0x7FFFFFFF)),
                               "block entity index"));
  return put_short_group(w, record.pairs, 92, 0, "block secondary flags");
}

CadResult<void> put_style_fields(TableWriter& w, const R12PairList& pairs) {
  KESTRAND_TRY(w.write_double_pair(pairs, 40, 0.0));
  KESTRAND_TRY(w.write_double_pair(pairs, 41, 1.0));
  KESTRAND_TRY(w.write_angle_pair(pairs, 50));
  KESTRAND_TRY(put_byte_group(w, pairs, 71, 0, "text generation flags"));
  KESTRAND_TRY(w.write_double_pair(pairs, 42, 0.2));
  const std::string_view font = first_text(pairs, 3);
  // An empty font name is replaced just like a missing one, while the second name, group 4, may
  // stay empty.
  KESTRAND_TRY(w.write_fixed_string(font.empty() ? "txt" : font, 64));
  return w.write_fixed_string(first_text(pairs, 4), 64);
}

// Gathers the dashes before writing, because their count and the fallback for the pattern length
// come ahead of them in the record.
CadResult<void> put_linetype_fields(TableWriter& w, const R12PairList& pairs) {
  std::size_t scan = 0;
  if (find_complex_linetype_element(pairs, scan)) {
    return CadError::unsupported_version("Complex linetypes are unavailable in R12 DWG");
  }
  std::vector<double> dashes;
  double total = 0.0;
  for (const R12Pair& pair : pairs) {
    if (pair.code != 49) continue;
    // The whole text is the number: blanks around it make it no dash.
    const auto dash = vorn::parse_real(pair.value);
    if (!dash) return CadError::invalid_format("Invalid AC1009 linetype dash");
    dashes.push_back(*dash);
    // Gaps are negative, so absolute values are summed: dashes of 0.5 and -0.25 give a length of
    // 0.75. This total is used only if group 40 is missing.
    total += std::abs(*dash);
  }
  // The record has room for exactly 12 dashes. The limit also keeps the count within its byte.
  if (dashes.size() > 12) return CadError::invalid_format("AC1009 linetypes support at most 12 dashes");
  KESTRAND_TRY(w.write_fixed_string(first_text(pairs, 3), 48));
  KESTRAND_TRY(put_byte_group(w, pairs, 72, 65, "linetype alignment"));
  w.write_u8(static_cast<std::uint8_t>(dashes.size()));
  KESTRAND_TRY(w.write_double_pair(pairs, 40, total));
  // Writes all 12 slots whatever the dash count, with 0.0 in the unused ones, since the record
  // size is fixed.
  for (std::size_t i = 0; i < 12; ++i) KESTRAND_TRY(w.write_real(i < dashes.size() ? dashes[i] : 0.0));
  return {};
}

// Each fallback stands in for its own group alone. A record with none of them gets its centre and
// target at the origin and the direction 0, 0, 1.
CadResult<void> put_view_fields(TableWriter& w, const R12PairList& pairs) {
  static constexpr std::array<double, 2> kCentre = {0.0, 0.0};
  static constexpr std::array<double, 3> kDirection = {0.0, 0.0, 1.0};
  static constexpr std::array<double, 3> kTarget = {0.0, 0.0, 0.0};
  KESTRAND_TRY(w.write_double_pair(pairs, 40, 1.0));
  KESTRAND_TRY(w.write_point_pairs(pairs, 10, kCentre));
  KESTRAND_TRY(w.write_double_pair(pairs, 41, 1.0));
  KESTRAND_TRY(w.write_point_pairs(pairs, 11, kDirection));
  KESTRAND_TRY(put_short_group(w, pairs, 90, 0, "view 3D flags"));
  KESTRAND_TRY(w.write_point_pairs(pairs, 12, kTarget));
  KESTRAND_TRY(put_short_group(w, pairs, 71, 0, "view mode"));
  KESTRAND_TRY(w.write_double_pair(pairs, 42, 50.0));
  KESTRAND_TRY(w.write_double_pair(pairs, 43, 0.0));
  KESTRAND_TRY(w.write_double_pair(pairs, 44, 0.0));
  return w.write_angle_pair(pairs, 50);
}

// Without any of its groups, a UCS is written as the world axes at the origin.
CadResult<void> put_ucs_fields(TableWriter& w, const R12PairList& pairs) {
  static constexpr std::array<double, 3> kOrigin = {0.0, 0.0, 0.0};
  static constexpr std::array<double, 3> kXAxis = {1.0, 0.0, 0.0};
  static constexpr std::array<double, 3> kYAxis = {0.0, 1.0, 0.0};
  KESTRAND_TRY(w.write_point_pairs(pairs, 10, kOrigin));
  KESTRAND_TRY(w.write_point_pairs(pairs, 11, kXAxis));
  return w.write_point_pairs(pairs, 12, kYAxis);
}

// The calls follow the order of the file and not of the group codes: 17 and 16 come before 12, and
// 13 to 15 close the record. Swapping two fields of equal width would keep the record size, so the
// length check in write_r12_table_records would not notice it.
CadResult<void> put_vport_fields(TableWriter& w, const R12PairList& pairs) {
  static constexpr std::array<double, 2> kZero2 = {0.0, 0.0};
  static constexpr std::array<double, 2> kOne2 = {1.0, 1.0};
  static constexpr std::array<double, 3> kZero3 = {0.0, 0.0, 0.0};
  static constexpr std::array<double, 3> kUp = {0.0, 0.0, 1.0};
  static constexpr std::array<double, 2> kHalf2 = {0.5, 0.5};
  static constexpr std::array<std::int32_t, 8> kSettingDefaults = {0, 100, 1, 3, 0, 0, 0, 0};
  KESTRAND_TRY(w.write_point_pairs(pairs, 10, kZero2));
  KESTRAND_TRY(w.write_point_pairs(pairs, 11, kOne2));
  KESTRAND_TRY(w.write_point_pairs(pairs, 17, kZero3));
  KESTRAND_TRY(w.write_point_pairs(pairs, 16, kUp));
  KESTRAND_TRY(w.write_angle_pair(pairs, 51));
  KESTRAND_TRY(w.write_double_pair(pairs, 40, 1.0));
  KESTRAND_TRY(w.write_point_pairs(pairs, 12, kZero2));
  KESTRAND_TRY(w.write_double_pair(pairs, 41, 1.0));
  KESTRAND_TRY(w.write_double_pair(pairs, 42, 50.0));
  KESTRAND_TRY(w.write_double_pair(pairs, 43, 0.0));
  KESTRAND_TRY(w.write_double_pair(pairs, 44, 0.0));
  for (std::int32_t i = 0; i < 8; ++i) {
    // Setting i comes from group 71 + i, so the defaults belong to groups 71 to 78; a missing
    // group 72, for example, gives 100.
    std::int32_t value = group_value_int(pairs, 71 + i, kSettingDefaults[static_cast<std::size_t>(i)]);
    // The file keeps the two values of group 74 exchanged.
    if (i == 3 && (value == 1 || value == 2)) value = 3 - value;
    w.write_i16(KESTRAND_TRY(check_r12_short_range(value, "viewport setting")));
  }
  KESTRAND_TRY(w.write_angle_pair(pairs, 50));
  KESTRAND_TRY(w.write_point_pairs(pairs, 13, kZero2));
  KESTRAND_TRY(w.write_point_pairs(pairs, 14, kHalf2));
  return w.write_point_pairs(pairs, 15, kHalf2);
}

CadResult<void> put_dimstyle_fields(TableWriter& w, const R12PairList& pairs) {
  // The order of the entries here and in the byte table below is the order in the file, so a new
  // or moved entry shifts the fields behind it.
  static constexpr std::array<std::pair<std::int32_t, double>, 15> kReals = {{
      {40, 1.0}, {41, 0.18}, {42, 0.0625}, {43, 0.38}, {44, 0.18}, {45, 0.0}, {46, 0.0}, {47, 0.0},
      {48, 0.0}, {140, 0.18}, {141, 0.09}, {142, 0.0}, {143, 25.4}, {144, 1.0}, {145, 0.0}}};
  static constexpr std::array<std::pair<std::int32_t, std::int32_t>, 14> kBytes = {{
      {71, 0}, {72, 0}, {73, 1}, {74, 1}, {75, 0}, {76, 0}, {77, 0}, {78, 0},
      {170, 0}, {171, 2}, {172, 0}, {173, 0}, {174, 0}, {175, 0}}};
  for (const auto& [code, fallback] : kReals) KESTRAND_TRY(w.write_double_pair(pairs, code, fallback));
  for (const auto& [code, fallback] : kBytes) KESTRAND_TRY(put_byte_group(w, pairs, code, fallback, "dimension setting"));
  // Groups 3 to 6 take 16 bytes each and group 7 takes 66. A missing text still fills its field,
  // which keeps the later ones in place.
  for (std::int32_t code = 3; code <= 6; ++code) KESTRAND_TRY(w.write_fixed_string(first_text(pairs, code), 16));
  KESTRAND_TRY(w.write_fixed_string(first_text(pairs, 7), 66));
  for (std::int32_t code = 176; code <= 178; ++code) KESTRAND_TRY(put_short_group(w, pairs, code, 0, "dimension color"));
  KESTRAND_TRY(put_byte_group(w, pairs, 288, 0, "dimension cursor placement"));
  KESTRAND_TRY(w.write_double_pair(pairs, 146, 1.0));
  return w.write_double_pair(pairs, 147, 0.09);
}

CadResult<void> put_vx_fields(TableWriter& w, const R12PairList& pairs) {
  const std::int32_t address = group_value_int(pairs, 90, 0);
  // The address is an unsigned word, so it has its own range check; put_short_group would reject
  // 32768 to 65535.
  if (address < 0 || address > 0xFFFF) return CadError::invalid_format("Invalid AC1009 viewport entity address");
  w.write_u16(static_cast<std::uint16_t>(address));
  KESTRAND_TRY(put_short_group(w, pairs, 91, -1, "viewport index"));
  return put_short_group(w, pairs, 92, -1, "previous viewport index");
}

// Writes what follows the common start of a record. An APPID has nothing more than that start, and
// a LAYER is short enough to be written here.
CadResult<void> put_table_fields(R12TableKind kind, TableWriter& w, const R12TableRecord& record,
                                 std::size_t position, const R12TableIndexes& indexes,
                                 const BlockOffsetIndex& blocks) {
  const R12PairList& pairs = record.pairs;
  switch (kind) {
    case R12TableKind::Block: return put_block_fields(w, record, position, blocks);
    case R12TableKind::Layer:
      KESTRAND_TRY(put_short_group(w, pairs, 62, 7, "layer color"));
      // A layer stores its linetype as a number, so the name in group 6 is resolved through the
      // indexes; a failure to resolve it fails the table.
      w.write_i16(KESTRAND_TRY(resolve_r12_linetype(indexes, first_text(pairs, 6))));
      return {};
    case R12TableKind::Style: return put_style_fields(w, pairs);
    case R12TableKind::Ltype: return put_linetype_fields(w, pairs);
    case R12TableKind::View: return put_view_fields(w, pairs);
    case R12TableKind::Ucs: return put_ucs_fields(w, pairs);
    case R12TableKind::Vport: return put_vport_fields(w, pairs);
    case R12TableKind::Appid: return {};
    case R12TableKind::Dimstyle: return put_dimstyle_fields(w, pairs);
    case R12TableKind::Vx: return put_vx_fields(w, pairs);
  }
  return {};
}

}  // namespace

CadResult<std::uint8_t> check_r12_byte_range(std::int32_t value, std::string_view field) {
  if (value < 0 || value > 255) return CadError::invalid_format(fmt::format("AC1009 {} exceeds byte range", field));
  return static_cast<std::uint8_t>(value);
}

// Tests before narrowing: 40000 is reported as an error, where a bare cast would give -25536.
CadResult<std::int16_t> check_r12_short_range(std::int32_t value, std::string_view field) {
  if (value < -32768 || value > 32767) {
    return CadError::invalid_format(fmt::format("AC1009 {} exceeds signed-short range", field));
  }
  return static_cast<std::int16_t>(value);
}

// An empty list gives no bytes but still reports the record size of its kind.
CadResult<R12TableBytes> write_r12_table_records(R12TableKind kind, const std::vector<R12TableRecord>& records,
                                                 const R12TableIndexes& indexes, const R12BlockOffsets& blocks,
                                                 std::string_view code_page_name) {
  const R12TableTraits& traits = r12_table_traits(kind);
  if (records.size() > 32767) {
    return CadError::invalid_format(fmt::format("AC1009 {} table exceeds 32767 records", traits.name));
  }
  // An unknown code page name does not fail the write; the text is then encoded as Windows-1252.
  const CodePage code_page = code_page_from_name(code_page_name).value_or(CodePage::windows_1252());
  R12TableBytes out;
  out.record_size = traits.record_size;
  out.bytes.reserve(records.size() * traits.record_size);
  // Only the Block kind looks up offsets, so the other kinds get an empty index and skip the cost
  // of building one.
  const BlockOffsetIndex block_index =
      kind == R12TableKind::Block ? index_block_offsets(blocks) : BlockOffsetIndex();
  for (std::size_t position = 0; position < records.size(); ++position) {
    const R12TableRecord& record = records[position];
    // A new writer for each record makes the length check and the CRC cover that record alone.
    TableWriter w(code_page);
    w.write_u8(KESTRAND_TRY(check_r12_byte_range(group_value_int(record.pairs, 70, 0), "table flags")));
    KESTRAND_TRY(w.write_fixed_string(first_text(record.pairs, 2), 32));
    w.write_i16(record.preserved_short.value_or(-1));
    KESTRAND_TRY(put_table_fields(kind, w, record, position, indexes, block_index));
    // The CRC is not written yet, hence the 2 added to the length. An APPID has 1 + 32 + 2 = 35
    // bytes at this point and 37 with its CRC. A field added or left out in one of the put
    // functions shows up here as an error.
    if (w.bytes().size() + 2 != traits.record_size) {
      return CadError::invalid_format(fmt::format("AC1009 {} layout does not match record size (got {}, expected {})",
                                                  traits.name, w.bytes().size() + 2, traits.record_size));
    }
    w.write_u16(r12_crc16(w.bytes()));
    out.bytes.insert(out.bytes.end(), w.bytes().begin(), w.bytes().end());
  }
  return out;
}

// The indexes are taken from all the lists before any table is written, because a layer refers to
// linetypes, whose table comes after it.
CadResult<std::array<R12TableBytes, kR12TableCount>> write_r12_tables(const R12TableLists& lists,
                                                                      const R12BlockOffsets& blocks,
                                                                      std::string_view code_page_name) {
  const R12TableIndexes indexes = r12_table_indexes(lists);
  std::array<R12TableBytes, kR12TableCount> out;
  for (std::size_t t = 0; t < kR12TableCount; ++t) {
    out[t] = KESTRAND_TRY(
        write_r12_table_records(static_cast<R12TableKind>(t), lists[t], indexes, blocks, code_page_name));
  }
  return out;
}

}  // namespace kestrand
