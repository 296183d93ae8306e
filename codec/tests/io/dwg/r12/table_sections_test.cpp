// AC1009 symbol tables read from a file: the section map of the header
// descriptors, the records as group pairs, and the refusals of damaged tables.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <numbers>

#include "io/dwg/dwg_crc.h"
#include "io/dwg/r12/table_sections.h"
#include "vorn/testing/sample_drawings.h"

namespace kestrand {
namespace {

using R12FixtureBytes = std::vector<std::uint8_t>;

// Little-endian field writers for hand-made records.
void r12fx_u8(R12FixtureBytes& out, std::uint8_t v) { out.push_back(v); }
// The cast to unsigned before the shift makes the high byte a plain bit pattern, so -3 is stored
// as 0xFD 0xFF. The damage cases write the same two bytes by hand.
void r12fx_i16(R12FixtureBytes& out, std::int16_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(v) >> 8));
}
void r12fx_u32(R12FixtureBytes& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
// The double is stored by its IEEE bit pattern, low byte first, so NaN, infinity and -0 pass into
// the record exactly as given.
void r12fx_f64(R12FixtureBytes& out, double v) {
  const auto bits = std::bit_cast<std::uint64_t>(v);
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
}
// Always adds exactly `width` bytes. After the insert the size already includes the text, so
// adding `width - text.size()` lands on the old size plus `width`: "mm" in a 16-byte field is
// followed by 14 zeros, a text of full width gets no NUL, and a longer one is cut.
void r12fx_text(R12FixtureBytes& out, std::string_view text, std::size_t width) {
  out.insert(out.end(), text.begin(), text.end());
  out.resize(out.size() + width - text.size(), 0);
}
void r12fx_reals(R12FixtureBytes& out, std::initializer_list<double> values) {
  for (const double v : values) r12fx_f64(out, v);
}

// Builds the 35 bytes that open each record here: flags at 0, the name at 1 to 32, the preserved
// short at 33. Body fields therefore start at offset 35, which is the base of the offsets given to
// `patch`. With a two-byte CRC and no body this makes the 37-byte APPID record.
R12FixtureBytes r12fx_head(std::string_view name, std::uint8_t flags = 0, std::int16_t preserved = -1) {
  R12FixtureBytes out;
  r12fx_u8(out, flags);
  r12fx_text(out, name, 32);
  r12fx_i16(out, preserved);
  return out;
}

// Must be the last step on a record, and done once, because the CRC covers all bytes present at
// the call and is then appended low byte first. A field added later would sit behind the CRC and
// outside it.
void r12fx_seal(R12FixtureBytes& record) {
  const std::uint16_t crc = dwg_crc16(record, kR12RecordCrcSeed);
  record.push_back(static_cast<std::uint8_t>(crc));
  record.push_back(static_cast<std::uint8_t>(crc >> 8));
}

// A file holding a few records of every kind of table, each table framed by
// its sentinels (except VX, stored without them) and described by a
// descriptor; VIEW is empty and points nowhere.
struct R12FixtureFile {
  R12FixtureBytes bytes;
  std::array<R12TableDescriptor, kR12TableCount> descriptors{};

  // Plain arithmetic on the descriptor with no bounds check, so the table must hold the record.
  // With 41-byte layers, record 2 starts 82 bytes after the table's offset. The offset points at
  // the first record, past any begin sentinel.
  std::size_t record_at(R12TableKind kind, std::size_t index) const {
    const R12TableDescriptor& d = descriptors[static_cast<std::size_t>(kind)];
    return d.offset + index * d.entry_size;
  }
  // Stores new bytes at a field of a record and renews the record's CRC.
  void patch(R12TableKind kind, std::size_t index, std::size_t field, const R12FixtureBytes& value) {
    const std::size_t at = record_at(kind, index);
    // Overwrites in place, so the value has to fit inside the record before its last two bytes.
    // Anything written over those two is replaced by the new CRC below.
    std::copy(value.begin(), value.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at + field));
    const std::size_t size = descriptors[static_cast<std::size_t>(kind)].entry_size;
    // Takes the record without its old CRC, since `r12fx_seal` appends a fresh one. This is what
    // lets a damaged field get past the CRC check, so that a test reaches the check on the field
    // itself.
    R12FixtureBytes record(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                           bytes.begin() + static_cast<std::ptrdiff_t>(at + size - 2));
    r12fx_seal(record);
    std::copy(record.begin(), record.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
  }
  // The code page is fixed to Windows-1252 here; a test that needs another one calls
  // `read_r12_tables` itself with the same bytes and descriptors.
  CadResult<R12TableLists> read() const { return read_r12_tables(bytes, descriptors, "ANSI_1252"); }
};

// The flags 64 and preserved short 12 differ from the defaults of `r12fx_head`, so a reader that
// dropped or swapped them would be noticed. The body is one 32-bit word and two shorts, 45 bytes
// in all with the CRC.
R12FixtureBytes r12fx_block(std::string_view name, std::uint32_t word) {
  R12FixtureBytes r = r12fx_head(name, 64, 12);
  r12fx_u32(r, word);
  r12fx_i16(r, 3);
  r12fx_i16(r, -4);
  return r;
}

// Colour sits at offset 35 and the linetype index at 37, the offset that the damage cases patch.
// With the CRC the record is 41 bytes.
R12FixtureBytes r12fx_layer(std::string_view name, std::int16_t colour, std::int16_t linetype) {
  R12FixtureBytes r = r12fx_head(name);
  r12fx_i16(r, colour);
  r12fx_i16(r, linetype);
  return r;
}

// Offsets that matter to the tests: description at 35, the byte 65 at 83, the dash count at 84,
// the pattern length at 85 and twelve dash slots from 93. The record has the same size whatever
// the number of dashes, and at most 12 fit.
R12FixtureBytes r12fx_ltype(std::string_view name, std::initializer_list<double> dashes, double pattern) {
  R12FixtureBytes r = r12fx_head(name);
  r12fx_text(r, "Dashed __ __", 48);
  r12fx_u8(r, 65);
  r12fx_u8(r, static_cast<std::uint8_t>(dashes.size()));
  r12fx_f64(r, pattern);
  r12fx_reals(r, dashes);
  // Unused slots keep junk, here a NaN, as real files do.
  for (std::size_t i = dashes.size(); i < 12; ++i) r12fx_f64(r, std::numeric_limits<double>::quiet_NaN());
  return r;
}

R12FixtureBytes r12fx_style() {
  R12FixtureBytes r = r12fx_head("STANDARD");
  // The third real is an angle in radians at offset 35 + 16; it comes back in degrees as group 50.
  r12fx_reals(r, {2.5, 0.75, std::numbers::pi / 6});
  r12fx_u8(r, 4);
  r12fx_f64(r, 0.2);
  r12fx_text(r, "txt", 64);
  r12fx_text(r, "", 64);
  return r;
}

R12FixtureBytes r12fx_ucs() {
  R12FixtureBytes r = r12fx_head("TILTED");
  r12fx_reals(r, {1, 2, 3, 0, 1, 0, -1, 0, 0});
  return r;
}

R12FixtureBytes r12fx_vport() {
  R12FixtureBytes r = r12fx_head("*ACTIVE");
  // Eighteen reals in stored order. The eleventh, pi / 2, is the angle that reads back as 90 under
  // group 51, and the last two, 2.5 and -4, differ so that groups 43 and 44 can't be swapped
  // unseen.
  r12fx_reals(r, {0, 0, 1, 1, 0, 0, 0, 0, 0, 1, std::numbers::pi / 2, 35.5, 31.25, 17.5, 1.75, 50, 2.5, -4});
  for (const std::int16_t v : {0, 100, 1, 2, 1, 0, 0, 0}) r12fx_i16(r, v);  // 74 stored as 2
  r12fx_reals(r, {0, 0, 0, 0.25, 0.25, 0.5, 0.5});
  return r;
}

R12FixtureBytes r12fx_dimstyle() {
  R12FixtureBytes r = r12fx_head("STANDARD");
  // Value 25.4 is the thirteenth real, which the test looks up by position as group 143.
  r12fx_reals(r, {1, 0.18, 0.0625, 0.38, 0.18, 0, 0, 0, 0, 0.18, 0.09, 0, 25.4, 1, 0});
  for (const std::uint8_t v : {0, 0, 1, 1, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0}) r12fx_u8(r, v);
  for (const char* text : {"", "mm", "", ""}) r12fx_text(r, text, 16);
  // This text field is 66 bytes wide, unlike the four 16-byte ones before it. A wrong width would
  // shift the shorts and reals that follow.
  r12fx_text(r, "ARROWS", 66);
  for (const std::int16_t v : {1, 2, 3}) r12fx_i16(r, v);
  r12fx_u8(r, 0);
  r12fx_reals(r, {1, 0.09});
  return r;
}

R12FixtureBytes r12fx_vx() {
  R12FixtureBytes r = r12fx_head("");
  // All bits set tells the two readings of a short apart: this one comes back unsigned as 65535
  // under group 90, while the -1 two fields later has the same bits and comes back signed under
  // group 92.
  r12fx_i16(r, static_cast<std::int16_t>(0xFFFF));
  r12fx_i16(r, 1);
  r12fx_i16(r, -1);
  return r;
}

R12FixtureFile r12fx_file() {
  std::array<std::vector<R12FixtureBytes>, kR12TableCount> tables;
  const auto at = [&tables](R12TableKind kind) -> std::vector<R12FixtureBytes>& {
    return tables[static_cast<std::size_t>(kind)];
  };
  at(R12TableKind::Block) = {r12fx_block("BLOCK1", 0x40000123)};
  // The three layers cover the kinds of linetype index: 32767 reads as BYLAYER, 1 is the position
  // of DASHED in the linetype list below, and -2 reads as BYBLOCK. The numbers depend on the order
  // of the Ltype records.
  at(R12TableKind::Layer) = {r12fx_layer("0", 7, 32767), r12fx_layer("WALLS", -3, 1),
                             r12fx_layer("DOORS", 2, -2)};
  at(R12TableKind::Style) = {r12fx_style()};
  // CONTINUOUS has no dashes, so all twelve of its slots are junk and the reader must stop at the
  // count. DASHED uses three, the last a zero-length dash that still has to yield a pair.
  at(R12TableKind::Ltype) = {r12fx_ltype("CONTINUOUS", {}, 0), r12fx_ltype("DASHED", {0.5, -0.25, 0}, 0.75)};
  at(R12TableKind::Ucs) = {r12fx_ucs()};
  at(R12TableKind::Vport) = {r12fx_vport()};
  at(R12TableKind::Appid) = {r12fx_head("ACAD")};
  at(R12TableKind::Dimstyle) = {r12fx_dimstyle()};
  at(R12TableKind::Vx) = {r12fx_vx()};

  R12FixtureFile file;
  file.bytes.assign(64, 0);  // stands in for the file header
  // Tables are laid out in the order of the kind values, so VX, the last, ends the file with no
  // sentinel behind it. LAYER comes before LTYPE, so layers refer to names stored further on.
  for (std::size_t i = 0; i < kR12TableCount; ++i) {
    const auto kind = static_cast<R12TableKind>(i);
    const R12TableTraits& traits = r12_table_traits(kind);
    R12TableDescriptor& d = file.descriptors[i];
    d.entry_size = traits.record_size;
    d.entry_count = static_cast<std::uint16_t>(tables[i].size());
    if (tables[i].empty()) {
      // Far past the end of the file, so a reader that looked for sentinels or records of an empty
      // table would fail on it.
      d.offset = 0xFFFFFFF0u;
      continue;
    }
    if (kind != R12TableKind::Vx)
      file.bytes.insert(file.bytes.end(), traits.begin.begin(), traits.begin.end());
    // Taken after the begin sentinel is written, because the descriptor points at the first record
    // and not at the sentinel.
    d.offset = static_cast<std::uint32_t>(file.bytes.size());
    for (R12FixtureBytes& record : tables[i]) {
      // Compares before sealing, hence the 2 for the CRC. If a builder above and the table's
      // declared size drift apart, this names the table, where a later read would only show some
      // refusal.
      EXPECT_EQ(record.size() + 2, traits.record_size) << traits.name;
      r12fx_seal(record);
      file.bytes.insert(file.bytes.end(), record.begin(), record.end());
    }
    if (kind != R12TableKind::Vx) file.bytes.insert(file.bytes.end(), traits.end.begin(), traits.end.end());
  }
  return file;
}

R12PairList r12fx_pairs(std::initializer_list<std::pair<std::int32_t, const char*>> list) {
  R12PairList out;
  for (const auto& [code, text] : list) out.push_back({code, text});
  return out;
}

// The size check is an ASSERT, which leaves this helper but not the calling test. It keeps the
// loop from indexing past the shorter list; `what` tells which record failed.
void expect_r12_pairs(const R12PairList& actual, const R12PairList& expected, std::string_view what) {
  ASSERT_EQ(actual.size(), expected.size()) << what;
  for (std::size_t i = 0; i < actual.size(); ++i) {
    EXPECT_EQ(actual[i].code, expected[i].code) << what << " pair " << i;
    EXPECT_EQ(actual[i].value, expected[i].value) << what << " pair " << i;
  }
}

// Returns a reference into `lists`, so the read result that owns them must outlive its use.
const std::vector<R12TableRecord>& r12fx_list(const R12TableLists& lists, R12TableKind kind) {
  return lists[static_cast<std::size_t>(kind)];
}

TEST(R12TableSections, SectionMapFromDescriptors) {
  std::array<R12TableDescriptor, kR12TableCount> descriptors{};
  for (std::size_t i = 0; i < descriptors.size(); ++i) {
    // Each table gets its own offset and count, so an entry filed under the wrong name shows up:
    // table 3, for instance, must give offset 1003 and length 41 * 3 = 123.
    descriptors[i] = {static_cast<std::uint32_t>(1000 + i), 41, static_cast<std::uint16_t>(i), 0};
  }
  // The largest size and count give 65535 * 65535 = 4,294,836,225, which still fits in 32 unsigned
  // bits but not in a signed int. The offset points nowhere, yet it is passed on unchecked: the
  // map only describes, and bounds are the table reader's concern.
  descriptors[9] = {0xFFFFFFFFu, 65535, 65535, 7};
  const R12SectionMap map = collect_r12_table_locators(descriptors);
  ASSERT_EQ(map.size(), 10u);
  for (std::size_t i = 0; i < 9; ++i) {
    const std::string name(kR12TableNames[i]);
    ASSERT_TRUE(map.contains(name)) << name;
    EXPECT_EQ(map.at(name), (R12TableLocator{static_cast<std::uint32_t>(1000 + i), 41u * i})) << name;
  }
  EXPECT_EQ(map.at("BLOCK").length, 0u);  // empty table, still present
  EXPECT_EQ(map.at("VX"), (R12TableLocator{0xFFFFFFFFu, 4'294'836'225u}));
  // Keys of the map are matched by exact case, unlike the names given to
  // `r12_table_kind_from_name`, which accepts "dimStyle".
  EXPECT_FALSE(map.contains("Block"));
  EXPECT_FALSE(map.contains("layer"));
}

TEST(R12TableSections, TableNames) {
  EXPECT_EQ(r12_table_kind_from_name("dimStyle").value(), R12TableKind::Dimstyle);
  EXPECT_EQ(r12_table_kind_from_name("VX").value(), R12TableKind::Vx);
  EXPECT_EQ(r12_table_kind_from_name("BLOCK_RECORD").error().text(), "Unknown AC1009 table BLOCK_RECORD");
  EXPECT_EQ(r12_table_kind_from_name("").error().text(), "Unknown AC1009 table ");
  for (std::size_t i = 0; i < kR12TableCount; ++i) {
    const R12TableTraits& traits = r12_table_traits(static_cast<R12TableKind>(i));
    EXPECT_EQ(traits.name, kR12TableNames[i]);
    // Each byte of an end sentinel is the complement of the same byte of the begin sentinel. The
    // bound on `i` leaves out VX, the tenth table, whose records stand without sentinels.
    for (std::size_t b = 0; b < 16 && i < 9; ++b)
      EXPECT_EQ(traits.end[b], static_cast<std::uint8_t>(~traits.begin[b]));
  }
}

TEST(R12TableSections, RecordsAsGroupPairs) {
  const auto read = r12fx_file().read();
  ASSERT_TRUE(read.ok()) << read.error().message();
  const R12TableLists& lists = read.value();

  const R12TableRecord& block = r12fx_list(lists, R12TableKind::Block).at(0);
  EXPECT_EQ(block.table_name, "BLOCK_RECORD");
  EXPECT_EQ(block.preserved_short, std::optional<std::int16_t>(12));
  // The word 0x40000123 is split two ways: its top byte is kept here as 0x40000000, while group 90
  // still shows the whole word, 1073741824 + 291 = 1073742115.
  EXPECT_EQ(block.block_address_flags, std::optional<std::uint32_t>(0x40000000u));
  expect_r12_pairs(block.pairs,
                   r12fx_pairs({{2, "BLOCK1"}, {70, "64"}, {90, "1073742115"}, {91, "3"}, {92, "-4"}}),
                   "BLOCK");

  const auto& layers = r12fx_list(lists, R12TableKind::Layer);
  ASSERT_EQ(layers.size(), 3u);
  EXPECT_EQ(layers[0].table_name, "LAYER");
  EXPECT_EQ(layers[0].block_address_flags, std::nullopt);
  // Group 6 carries a name and not the stored index: the reader resolves 32767 to BYLAYER here and
  // 1 to DASHED for the next layer.
  expect_r12_pairs(layers[0].pairs, r12fx_pairs({{2, "0"}, {70, "0"}, {62, "7"}, {6, "BYLAYER"}}), "LAYER 0");
  expect_r12_pairs(layers[1].pairs, r12fx_pairs({{2, "WALLS"}, {70, "0"}, {62, "-3"}, {6, "DASHED"}}),
                   "LAYER 1");
  EXPECT_EQ(layers[2].pairs.back().value, "BYBLOCK");

  // The count of three yields exactly three 49 groups; the nine NaN slots behind them must neither
  // appear nor fail the read.
  expect_r12_pairs(r12fx_list(lists, R12TableKind::Ltype).at(1).pairs,
                   r12fx_pairs({{2, "DASHED"},
                                {70, "0"},
                                {3, "Dashed __ __"},
                                {72, "65"},
                                {73, "3"},
                                {40, "0.75"},
                                {49, "0.5"},
                                {49, "-0.25"},
                                {49, "0"}}),
                   "LTYPE");
  // The angle pi / 6 becomes 29.999999999999996 and not 30: the value is written with the digits
  // needed to restore the double, without rounding. An empty text still gives its pair, here group
  // 4.
  expect_r12_pairs(r12fx_list(lists, R12TableKind::Style).at(0).pairs,
                   r12fx_pairs({{2, "STANDARD"},
                                {70, "0"},
                                {40, "2.5"},
                                {41, "0.75"},
                                {50, "29.999999999999996"},
                                {71, "4"},
                                {42, "0.2"},
                                {3, "txt"},
                                {4, ""}}),
                   "STYLE");
  expect_r12_pairs(r12fx_list(lists, R12TableKind::Ucs).at(0).pairs,
                   r12fx_pairs({{2, "TILTED"},
                                {70, "0"},
                                {10, "1"},
                                {20, "2"},
                                {30, "3"},
                                {11, "0"},
                                {21, "1"},
                                {31, "0"},
                                {12, "-1"},
                                {22, "0"},
                                {32, "0"}}),
                   "UCS");
  expect_r12_pairs(r12fx_list(lists, R12TableKind::Vx).at(0).pairs,
                   r12fx_pairs({{2, ""}, {70, "0"}, {90, "65535"}, {91, "1"}, {92, "-1"}}), "VX");

  const R12PairList& vport = r12fx_list(lists, R12TableKind::Vport).at(0).pairs;
  // The sum follows the runs of fields in the record, led by the name and flags: 35 pairs for 33
  // body fields.
  ASSERT_EQ(vport.size(), 2u + 2 + 2 + 3 + 3 + 1 + 1 + 2 + 4 + 8 + 1 + 6);
  // Gives the value of the first pair with this code. "absent" can't be mistaken for a number, so
  // a missing group fails with a readable message.
  const auto vport_value = [&vport](std::int32_t code) {
    for (const R12Pair& pair : vport) {
      if (pair.code == code) return pair.value;
    }
    return std::string("absent");
  };
  EXPECT_EQ(vport_value(74), "1");  // stored as 2
  EXPECT_EQ(vport_value(73), "1");
  EXPECT_EQ(vport_value(51), "90");
  EXPECT_EQ(vport_value(12), "31.25");
  EXPECT_EQ(vport_value(41), "1.75");
  EXPECT_EQ(vport_value(15), "0.5");
  // Every field lands under its own code, in the file's order: the front and
  // back clip distances (43, 44) stay apart.
  expect_r12_pairs(vport,
                   r12fx_pairs({{2, "*ACTIVE"}, {70, "0"},   {10, "0"},     {20, "0"},     {11, "1"},    {21, "1"},
                                {17, "0"},      {27, "0"},   {37, "0"},     {16, "0"},     {26, "0"},    {36, "1"},
                                {51, "90"},     {40, "35.5"}, {12, "31.25"}, {22, "17.5"},  {41, "1.75"}, {42, "50"},
                                {43, "2.5"},    {44, "-4"},  {71, "0"},     {72, "100"},   {73, "1"},    {74, "1"},
                                {75, "1"},      {76, "0"},   {77, "0"},     {78, "0"},     {50, "0"},    {13, "0"},
                                {23, "0"},      {14, "0.25"}, {24, "0.25"}, {15, "0.5"},   {25, "0.5"}}),
                   "VPORT");

  const R12PairList& dim = r12fx_list(lists, R12TableKind::Dimstyle).at(0).pairs;
  // The terms are name and flags, 15 reals, 14 bytes, 5 texts, 3 shorts, 1 byte and 2 reals. The
  // indexes below reuse these terms: `2 + 15 + 9` is the tenth byte, stored as 2 and filed under
  // group 171.
  ASSERT_EQ(dim.size(), 2u + 15 + 14 + 5 + 3 + 1 + 2);
  EXPECT_EQ(dim[2 + 12].code, 143);
  EXPECT_EQ(dim[2 + 12].value, "25.4");
  EXPECT_EQ(dim[2 + 15 + 9].code, 171);
  EXPECT_EQ(dim[2 + 15 + 9].value, "2");
  EXPECT_EQ(dim[2 + 15 + 14 + 1].code, 4);
  EXPECT_EQ(dim[2 + 15 + 14 + 1].value, "mm");
  EXPECT_EQ(dim[2 + 15 + 14 + 4].value, "ARROWS");
  EXPECT_EQ(dim[2 + 15 + 14 + 5 + 2].code, 178);
  EXPECT_EQ(dim.back().code, 147);

  EXPECT_EQ(r12fx_list(lists, R12TableKind::Appid).at(0).pairs.size(), 2u);
  EXPECT_TRUE(r12fx_list(lists, R12TableKind::View).empty());
}

struct R12DamageCase {
  const char* what;
  std::function<void(R12FixtureFile&)> damage;
  const char* error;  // nullptr: the read still succeeds
};

// Every case starts from a fresh sound file and makes one change, so the error text shows which
// check caught it. Changes to record fields go through `patch`, which renews the CRC; the two CRC
// cases write to `bytes` directly so that the stored CRC no longer fits.
TEST(R12TableSections, DamagedTables) {
  const auto layer_size = [](R12FixtureFile& f, std::uint16_t size) {
    f.descriptors[static_cast<std::size_t>(R12TableKind::Layer)].entry_size = size;
  };
  const auto remove_sentinel = [](R12FixtureFile& f, const R12Sentinel& sentinel) {
    // Sentinels are found by content because descriptors hold no position for them. Spoiling one
    // byte of the match is enough, and leaves all sizes and offsets as they were, so only the
    // sentinel check can object.
    const auto at = std::search(f.bytes.begin(), f.bytes.end(), sentinel.begin(), sentinel.end());
    ASSERT_NE(at, f.bytes.end());
    *at ^= 0xFF;
  };
  const R12DamageCase cases[] = {
      {"one changed byte", [](R12FixtureFile& f) { f.bytes[f.record_at(R12TableKind::Layer, 1) + 3] ^= 1; },
       "AC1009 LAYER record 1 CRC mismatch"},
      {"changed stored CRC",
       [](R12FixtureFile& f) { f.bytes[f.record_at(R12TableKind::Appid, 0) + 36] ^= 0x80; },
       "AC1009 APPID record 0 CRC mismatch"},
      {"begin sentinel missing",
       [&](R12FixtureFile& f) { remove_sentinel(f, r12_table_traits(R12TableKind::Ltype).begin); },
       "Invalid AC1009 LTYPE table sentinels"},
      {"end sentinel missing",
       [&](R12FixtureFile& f) { remove_sentinel(f, r12_table_traits(R12TableKind::Dimstyle).end); },
       "Invalid AC1009 DIMSTYLE table sentinels"},
      {"empty table points outside the file",
       [](R12FixtureFile& f) {
         // The counterpart is the UCS case below with the same offset: that table has one record
         // and is refused, while VIEW has none and is accepted.
         f.descriptors[static_cast<std::size_t>(R12TableKind::View)].offset = 0xFFFFFFFFu;
       },
       nullptr},
      {"file truncated inside the last table", [](R12FixtureFile& f) { f.bytes.resize(f.bytes.size() - 1); },
       "AC1009 table exceeds file bounds"},
      {"count beyond the file",
       [](R12FixtureFile& f) {
         // 65535 records of 45 bytes would need 2,949,075 bytes, far more than the fixture holds.
         // Nothing should be read before the whole extent is checked.
         f.descriptors[static_cast<std::size_t>(R12TableKind::Block)].entry_count = 65535;
       },
       "AC1009 table exceeds file bounds"},
      {"offset at the 32-bit limit",
       [](R12FixtureFile& f) {
         // The offset plus the 109 bytes of the record would wrap round to a small number in 32
         // bits and seem to lie inside the file, so the sum has to be made in a wider type or
         // avoided.
         f.descriptors[static_cast<std::size_t>(R12TableKind::Ucs)].offset = 0xFFFFFFFFu;
       },
       "AC1009 table exceeds file bounds"},
      {"record size below the head and CRC", [&](R12FixtureFile& f) { layer_size(f, 36); },
       "Invalid AC1009 LAYER record size"},
      {"record size zero", [&](R12FixtureFile& f) { layer_size(f, 0); }, "Invalid AC1009 LAYER record size"},
      {"record size not the table's", [&](R12FixtureFile& f) { layer_size(f, 40); },
       "Unsupported AC1009 LAYER record size 40"},
      {"dash count above 12", [](R12FixtureFile& f) { f.patch(R12TableKind::Ltype, 0, 84, {13}); },
       "Invalid AC1009 linetype dash count"},
      {"dash count 12 reads the junk slots",
       [](R12FixtureFile& f) { f.patch(R12TableKind::Ltype, 0, 84, {12}); },
       "Non-finite AC1009 table number"},
      {"linetype index past the list",
       [](R12FixtureFile& f) {
         // Index 2 is the first one past the two linetypes of the fixture, at offset 37 of the
         // DOORS layer.
         f.patch(R12TableKind::Layer, 2, 37, {2, 0});
       },
       "Invalid AC1009 linetype index 2"},
      {"negative linetype index",
       [](R12FixtureFile& f) {
         // The bytes are -3 in little-endian order. Of the negative values, -1 and -2 have
         // meanings, so -3 is the nearest one that must be refused.
         f.patch(R12TableKind::Layer, 0, 37, {0xFD, 0xFF});
       },
       "Invalid AC1009 linetype index -3"},
      {"infinite real",
       [](R12FixtureFile& f) {
         // The pattern is positive infinity, written over the second real of the body.
         f.patch(R12TableKind::Ucs, 0, 35 + 8, {0, 0, 0, 0, 0, 0, 0xF0, 0x7F});
       },
       "Non-finite AC1009 table number"},
      {"angle too large for degrees",
       [](R12FixtureFile& f) {
         // This is the largest finite double. It passes a check on the stored value, but
         // multiplying by 180 / pi, about 57.3, overflows to infinity, so the result in degrees
         // must be checked too.
         f.patch(R12TableKind::Style, 0, 35 + 16, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xEF, 0x7F});
       },
       "Non-finite AC1009 table number"},
  };
  for (const R12DamageCase& c : cases) {
    R12FixtureFile file = r12fx_file();
    c.damage(file);
    const auto read = file.read();
    if (c.error == nullptr) {
      // The message is streamed only when the expectation fails, so `error()` isn't called on a
      // successful result.
      EXPECT_TRUE(read.ok()) << c.what << ": " << read.error().message();
    } else {
      ASSERT_FALSE(read.ok()) << c.what;
      EXPECT_EQ(read.error().kind(), CadErrorKind::InvalidFormat) << c.what;
      EXPECT_EQ(read.error().text(), c.error) << c.what;
    }
  }
}

TEST(R12TableSections, OneTableDirectly) {
  // Records other than layers need no linetype names, so an empty index is enough for the tables
  // read here.
  const R12TableIndexes none;
  R12FixtureBytes appid = r12fx_head("ACAD");
  r12fx_seal(appid);
  const auto read = [&](std::string_view name, std::span<const std::uint8_t> bytes, std::uint16_t size,
                        std::uint16_t count) {
    return read_r12_table_records(name, bytes, size, count, none, "utf-8");
  };
  EXPECT_EQ(read("appid", appid, 37, 1).value().at(0).table_name, "APPID");
  EXPECT_TRUE(read("APPID", {}, 37, 0).value().empty());
  // Two records of 37 bytes need 74, but 37 are given. When a table is read by itself the span
  // must match size times count; sentinels and file bounds play no part.
  EXPECT_EQ(read("APPID", appid, 37, 2).error().text(), "AC1009 APPID table length mismatch");
  EXPECT_EQ(read("XREF", appid, 37, 1).error().text(), "Unknown AC1009 table XREF");

  // A 32-byte name without NUL reads whole; UTF-8 drawings' records are Windows-1252.
  R12FixtureBytes full = r12fx_head(std::string(31, 'N') + "\xE9");
  r12fx_seal(full);
  EXPECT_EQ(read("APPID", full, 37, 1).value().at(0).pairs[0].value, std::string(31, 'N') + "\xC3\xA9");
  // Other drawings' records are read in the drawing's own code page: 0xC0 0xE1 are
  // the Cyrillic letters U+0410 and U+0431 in Windows-1251.
  R12FixtureBytes cyrillic = r12fx_head("\xC0\xE1");
  r12fx_seal(cyrillic);
  const auto cyrillic_read = read_r12_table_records("APPID", cyrillic, 37, 1, none, "ANSI_1251");
  ASSERT_TRUE(cyrillic_read.ok()) << cyrillic_read.error().message();
  EXPECT_EQ(cyrillic_read.value().at(0).pairs[0].value, "\xD0\x90\xD0\xB1");

  // A VIEW record: every field in its stored order, the twist in degrees.
  R12FixtureBytes view = r12fx_head("PLAN");
  // The body holds 7 reals, a short, 3 reals, a short and 4 reals. That is 14 * 8 + 2 * 2 = 116
  // bytes, and 35 + 116 + 2 gives the 153 checked below.
  r12fx_reals(view, {12.5, 3, 4, 20, 0, 0, 1});
  r12fx_i16(view, 1);
  r12fx_reals(view, {5, 6, 7});
  r12fx_i16(view, 2);
  r12fx_reals(view, {50, 1.5, -2.5, std::numbers::pi / 2});
  r12fx_seal(view);
  ASSERT_EQ(view.size(), 153u);
  const auto views = read("VIEW", view, 153, 1);
  ASSERT_TRUE(views.ok()) << views.error().message();
  expect_r12_pairs(views.value().at(0).pairs,
                   r12fx_pairs({{2, "PLAN"}, {70, "0"}, {40, "12.5"}, {10, "3"}, {20, "4"}, {41, "20"},
                                {11, "0"}, {21, "0"}, {31, "1"}, {90, "1"}, {12, "5"}, {22, "6"},
                                {32, "7"}, {71, "2"}, {42, "50"}, {43, "1.5"}, {44, "-2.5"}, {50, "90"}}),
                   "VIEW");
}

// DIMSTYLE and BLOCK records with every field distinct (bytes past 127, words
// past 255, an address word with every top bit in use): each value comes back
// under its own group, in the stored order.
TEST(R12TableSections, DimensionStyleAndBlockFieldsAtFullWidth) {
  R12FixtureBytes record = r12fx_head("ARCH", 16);
  r12fx_reals(record, {1.25, 2.25, 3.25, 4.25, 5.25, 6.25, 7.25, 8.25, 9.25, 10.5, 11.5, 12.5, 13.5, 14.5, 15.5});
  // The values run from 130 to 143, above the signed byte range: a reader that took them as signed
  // would give -126 for the first.
  for (std::uint8_t v = 0; v < 14; ++v) r12fx_u8(record, static_cast<std::uint8_t>(130 + v));
  for (const char* text : {"<>mm", "[]in", "ARROW1", "ARROW2"}) r12fx_text(record, text, 16);
  r12fx_text(record, "BLOCKNAME", 66);
  // 300 and 256 need the high byte, and 256 has a zero low byte, so reading one byte only, or in
  // the wrong order, gives a different number.
  for (const std::int16_t v : {300, -2, 256}) r12fx_i16(record, v);
  r12fx_u8(record, 201);
  r12fx_reals(record, {16.75, 17.75});
  r12fx_seal(record);
  ASSERT_EQ(record.size(), 324u);
  const auto read = read_r12_table_records("DIMSTYLE", record, 324, 1, R12TableIndexes{}, "ANSI_1252");
  ASSERT_TRUE(read.ok()) << read.error().message();
  expect_r12_pairs(read.value().at(0).pairs,
                   r12fx_pairs({{2, "ARCH"},   {70, "16"},   {40, "1.25"},  {41, "2.25"},   {42, "3.25"},
                                {43, "4.25"},  {44, "5.25"}, {45, "6.25"},  {46, "7.25"},   {47, "8.25"},
                                {48, "9.25"},  {140, "10.5"}, {141, "11.5"}, {142, "12.5"}, {143, "13.5"},
                                {144, "14.5"}, {145, "15.5"}, {71, "130"},   {72, "131"},   {73, "132"},
                                {74, "133"},   {75, "134"},  {76, "135"},   {77, "136"},    {78, "137"},
                                {170, "138"},  {171, "139"}, {172, "140"},  {173, "141"},   {174, "142"},
                                {175, "143"},  {3, "<>mm"},  {4, "[]in"},   {5, "ARROW1"},  {6, "ARROW2"},
                                {7, "BLOCKNAME"}, {176, "300"}, {177, "-2"}, {178, "256"},  {288, "201"},
                                {146, "16.75"}, {147, "17.75"}}),
                   "DIMSTYLE");
  EXPECT_EQ(read.value().at(0).preserved_short, std::optional<std::int16_t>(-1));

  R12FixtureBytes block = r12fx_head("DOOR", 0x41, 700);
  // The top bit is set, so the word must stay unsigned to print as 2271560481; as a signed number
  // it would be negative.
  r12fx_u32(block, 0x87654321u);
  r12fx_i16(block, 300);
  r12fx_i16(block, -500);
  r12fx_seal(block);
  const auto blocks = read_r12_table_records("BLOCK", block, 45, 1, R12TableIndexes{}, "ANSI_1252");
  ASSERT_TRUE(blocks.ok()) << blocks.error().message();
  expect_r12_pairs(blocks.value().at(0).pairs,
                   r12fx_pairs({{2, "DOOR"}, {70, "65"}, {90, "2271560481"}, {91, "300"}, {92, "-500"}}), "BLOCK");
  // Only the top eight bits of the address word are kept as its flags.
  EXPECT_EQ(blocks.value().at(0).block_address_flags, std::optional<std::uint32_t>(0x87000000u));
  EXPECT_EQ(blocks.value().at(0).preserved_short, std::optional<std::int16_t>(700));
}

TEST(R12TableSections, LinetypeReferences) {
  R12TableIndexes indexes;
  indexes.linetypes = {"CONTINUOUS", "Dashed"};
  EXPECT_EQ(r12_linetype_reference(indexes, 1).value(), "Dashed");
  EXPECT_EQ(r12_linetype_reference(indexes, -1).value(), "BYLAYER");
  // BYLAYER and BYBLOCK each have two stored forms, -1 or 32767 and -2 or 32766. These are
  // recognised before the list is consulted, so they work with any number of linetypes.
  EXPECT_EQ(r12_linetype_reference(indexes, 32766).value(), "BYBLOCK");
  EXPECT_EQ(r12_linetype_reference(indexes, 2).error().text(), "Invalid AC1009 linetype index 2");
  EXPECT_EQ(r12_linetype_reference(indexes, -3).error().text(), "Invalid AC1009 linetype index -3");

  // The reverse direction, from name to index, ignores case, and an empty name means position 0.
  // For the two special names it returns the positive forms, 32767 and 32766.
  EXPECT_EQ(resolve_r12_linetype(indexes, "").value(), 0);
  EXPECT_EQ(resolve_r12_linetype(indexes, "ByLayer").value(), 32767);
  EXPECT_EQ(resolve_r12_linetype(indexes, "byblock").value(), 32766);
  EXPECT_EQ(resolve_r12_linetype(indexes, "DASHED").value(), 1);
  EXPECT_EQ(resolve_r12_linetype(indexes, "HIDDEN").error().text(),
            "AC1009 record references missing linetype HIDDEN");
  // With 32767 names the last one is at position 32766. The entries between are empty, so "LAST"
  // is found only there.
  indexes.linetypes.resize(32767);
  indexes.linetypes.back() = "LAST";
  // Position 32766 would read back as BYBLOCK.
  EXPECT_EQ(resolve_r12_linetype(indexes, "LAST").error().text(), "AC1009 linetype index exceeds 32765");

  R12TableLists lists;
  // A record without a group 2 still takes its place in the index as an empty name. Skipping it
  // would move all later linetypes down by one and layers would get the wrong names.
  lists[static_cast<std::size_t>(R12TableKind::Ltype)].push_back({"LTYPE", r12fx_pairs({{70, "0"}}), {}, {}});
  lists[static_cast<std::size_t>(R12TableKind::Appid)].push_back(
      {"APPID", r12fx_pairs({{2, "A"}, {2, "B"}}), {}, {}});
  const R12TableIndexes built = r12_table_indexes(lists);
  EXPECT_EQ(built.linetypes, std::vector<std::string>{""});
  // When group 2 occurs twice in a record, the first one gives the name.
  EXPECT_EQ(built.appids, std::vector<std::string>{"A"});
  EXPECT_TRUE(built.layers.empty());
}

// A layer names its linetype by position: the name it gets is the linetype's
// name read in the drawing's code page, as the linetype record itself reads.
// 0xC0 0xE1 are the Cyrillic letters U+0410 and U+0431 in Windows-1251.
TEST(R12TableSections, LinetypeNamesByPositionInTheDrawingsCodePage) {
  R12FixtureFile file = r12fx_file();
  R12FixtureBytes name;
  // The name is padded to the full 32 bytes so that patching it at offset 1 also wipes the rest of
  // "DASHED"; two bytes alone would leave "SHED" behind them.
  r12fx_text(name, "\xC0\xE1", 32);
  file.patch(R12TableKind::Ltype, 1, 1, name);
  const auto read = read_r12_tables(file.bytes, file.descriptors, "ANSI_1251");
  ASSERT_TRUE(read.ok()) << read.error().message();
  const std::string cyrillic = "\xD0\x90\xD0\xB1";
  EXPECT_EQ(r12fx_list(read.value(), R12TableKind::Ltype).at(1).pairs.at(0).value, cyrillic);
  // WALLS stores linetype index 1, the record just renamed. The layer's bytes weren't touched, so
  // the new name can only come from the lookup.
  expect_r12_pairs(r12fx_list(read.value(), R12TableKind::Layer).at(1).pairs,
                   r12fx_pairs({{2, "WALLS"}, {70, "0"}, {62, "-3"}, {6, cyrillic.c_str()}}), "LAYER 1");
}

TEST(R12TableSections, SampleDrawings) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  // Offsets of the ten descriptors from the start of the file, in the order of the kind values.
  // The first five are packed 10 bytes apart; the others lie scattered through the header.
  constexpr std::size_t kHeaderPositions[kR12TableCount] = {44, 54, 64, 74, 84, 1007, 1280, 1298, 1314, 1695};
  std::size_t drawings = 0;
  std::error_code ec;
  for (std::filesystem::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->path().extension() != ".dwg") continue;
    std::ifstream in(it->path(), std::ios::binary);
    char magic[6] = {};
    // Files that are too short for the six-byte signature, or that carry another one, are skipped
    // and don't count as drawings.
    if (!in.read(magic, sizeof(magic)) || std::string_view(magic, sizeof(magic)) != "AC1009") continue;
    // Goes back to the start so that `bytes` includes the signature; the header positions and the
    // table offsets count from byte 0.
    in.seekg(0);
    const R12FixtureBytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The last descriptor starts at 1695 and is 10 bytes long, so 1705 bytes are needed before the
    // loop below may read through raw pointers.
    ASSERT_GE(bytes.size(), 1705u) << it->path().filename();
    ++drawings;
    std::array<R12TableDescriptor, kR12TableCount> descriptors{};
    for (std::size_t i = 0; i < kR12TableCount; ++i) {
      const std::uint8_t* p = bytes.data() + kHeaderPositions[i];
      // A descriptor is stored as size, count, flags and a 32-bit offset, all little-endian. This
      // order differs from the struct, where the offset comes first, so the fields are set by
      // name.
      descriptors[i].entry_size = static_cast<std::uint16_t>(p[0] | (p[1] << 8));
      descriptors[i].entry_count = static_cast<std::uint16_t>(p[2] | (p[3] << 8));
      descriptors[i].flags = static_cast<std::uint16_t>(p[4] | (p[5] << 8));
      descriptors[i].offset = static_cast<std::uint32_t>(p[6] | (p[7] << 8) | (p[8] << 16) | (p[9] << 24));
    }
    const auto read = read_r12_tables(bytes, descriptors, "ANSI_1252");
    ASSERT_TRUE(read.ok()) << it->path().filename() << ": " << read.error().message();
    const R12TableLists& lists = read.value();
    // Holds for empty tables as well: a count of zero must give an empty list.
    for (std::size_t i = 0; i < kR12TableCount; ++i) EXPECT_EQ(lists[i].size(), descriptors[i].entry_count);
    const auto& layers = r12fx_list(lists, R12TableKind::Layer);
    ASSERT_FALSE(layers.empty());
    // The first pair of a record is its name, so these lines check that the first layer, linetype
    // and application have the expected names.
    EXPECT_EQ(layers[0].pairs[0].value, "0");
    EXPECT_EQ(r12fx_list(lists, R12TableKind::Ltype).at(0).pairs[0].value, "CONTINUOUS");
    EXPECT_EQ(r12fx_list(lists, R12TableKind::Appid).at(0).pairs[0].value, "ACAD");
    const R12SectionMap map = collect_r12_table_locators(descriptors);
    EXPECT_EQ(map.at("LAYER").offset, descriptors[1].offset);
  }
  // Without this the test would pass with nothing checked if the folder held no AC1009 file.
  EXPECT_GT(drawings, 0u) << "no AC1009 drawing among the samples";
}

}  // namespace
}  // namespace kestrand
