// The AC1009 file header: its checks, the section words and table locators,
// and the header variables moved in both directions.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>

#include "io/dwg/r12/entities.h"
#include "io/dwg/r12/header.h"
#include "r12_fixture.h"

namespace kestrand {
namespace {

namespace fx = r12fixture;

// Pins the checksum to one known answer, so a change to its start value, table or byte order fails
// here instead of surfacing as CRC mismatches in the header tests.
TEST(R12Header, ChecksumOfAbc) {
  const std::uint8_t abc[] = {0x61, 0x62, 0x63};
  EXPECT_EQ(r12_crc16(abc), 0x6B39);
}

TEST(R12Header, ReadsSectionsLocatorsAndVariablesOfBothCounts) {
  // The two counts differ by one two-byte variable at 1723, which moves what follows it: 1723 + 2
  // bytes of CRC + 16 of sentinel puts the entities at 1741, and 1725 + 2 + 16 puts them at 1743.
  for (const std::uint16_t count : {204, 205}) {
    fx::FileContents contents;
    contents.variable_count = count;
    contents.blocks = {fx::block_record("B"), fx::endblk_record()};
    fx::File file = fx::build(contents);
    // In the 204-variable file these two bytes are the checksum, not a variable. The write does no
    // harm there because reseal() computes the checksum again.
    fx::put16(file.bytes, 1723, 0);  // $VISRETAIN off (a 205-variable block only)
    file.reseal();
    auto read = read_r12_header(file.bytes, std::nullopt);
    ASSERT_TRUE(read.ok()) << count << ": " << read.error().message();
    const R12HeaderBlock& block = read.value();
    EXPECT_EQ(block.variable_count, count);
    EXPECT_EQ(block.stored_block.size(), count == 204 ? 1723u : 1725u);
    EXPECT_EQ(block.sections.entity_start, count == 204 ? 1741u : 1743u);
    // The default entity section is a single LINE record of 58 bytes, so the end follows from the
    // start for both counts.
    EXPECT_EQ(block.sections.entity_end, block.sections.entity_start + 58);
    EXPECT_EQ(block.sections.block_start, file.block_start);
    // The flag bits of the two size words are cleared.
    EXPECT_EQ(block.sections.block_size, file.block_size);
    EXPECT_EQ(block.sections.extra_size, 0u);
    // The descriptor begins with the table's file address, the size of one record and the number
    // of records. Index 1 is LAYER and index 3 is LTYPE, each with one record in the default file.
    EXPECT_EQ(block.locators[1], (R12TableDescriptor{file.table_starts[1], 41, 1, 0}));
    EXPECT_EQ(block.locators[3], (R12TableDescriptor{file.table_starts[3], 191, 1, 0}));
    EXPECT_EQ(block.header.ltscale, 2.5);
    EXPECT_EQ(block.header.menu, "acad");
    EXPECT_EQ(block.header.dwgcodepage, "ANSI_1252");
    EXPECT_EQ(block.header.cecolor, CadColor::by_layer());
    // The last variable is only in the long block.
    EXPECT_EQ(block.header.visretain, count == 204);
    ASSERT_TRUE(block.header.view_settings.has_value());
  }
}

TEST(R12Header, RefusesDamagedHeaders) {
  // One way to break a file that was valid until then. A case that changes bytes covered by the
  // checksum and is meant to reach a later check must call reseal(); without it the read stops at
  // the CRC mismatch.
  struct Case {
    const char* what;
    std::function<void(fx::File&)> damage;
    std::string message;
  };
  // The cases also fix the order of the checks. The length and version cases are not resealed and
  // still give "Invalid AC1009 header", so those checks run before the checksum. A file cut to
  // 1741 bytes passes the length check, since that is where entities start in the shorter layout,
  // and its CRC at 1725 is whole; the sentinel from 1727 to 1743 lacks its last two bytes.
  const std::vector<Case> cases = {
      {"too short", [](fx::File& f) { f.bytes.resize(1740); }, "Invalid AC1009 header"},
      {"version", [](fx::File& f) { f.bytes[5] = '8'; }, "Invalid AC1009 header"},
      {"count",
       [](fx::File& f) {
         // The count is resealed so that the refusal comes from the number itself; 204 and 205 are
         // the counts the reader takes.
         fx::put16(f.bytes, 17, 206);
         f.reseal();
       },
       "Unsupported AC1009 header variable count: 206"},
      {"crc", [](fx::File& f) { f.bytes[300] ^= 1; }, "AC1009 header CRC mismatch"},
      {"sentinel", [](fx::File& f) { f.bytes[1727 + 7] ^= 1; }, "Missing AC1009 entity sentinel"},
      {"cut after the crc", [](fx::File& f) { f.bytes.resize(1741); }, "Missing AC1009 entity sentinel"},
      {"table size 0",
       [](fx::File& f) {
         // A record size of 0 is refused here because the table has records. The same size passes
         // in the next test, where the count is 0 as well.
         fx::put16(f.bytes, 54, 0);
         f.reseal();
       },
       "AC1009 table exceeds file bounds"},
      {"table beyond the file",
       [](fx::File& f) {
         // The table's start stays valid. It is the record size times 9000 that runs past the end
         // of this small file.
         fx::put16(f.bytes, 56, 9000);
         f.reseal();
       },
       "AC1009 table exceeds file bounds"},
      {"entity end before start",
       [](fx::File& f) {
         fx::put32(f.bytes, 24, f.entity_start - 1);
         f.reseal();
       },
       "Invalid AC1009 entity bounds"},
      {"entity end past the file",
       [](fx::File& f) {
         // One byte past the end is the smallest value that must fail; an end equal to the file
         // size is accepted in the next test.
         fx::put32(f.bytes, 24, static_cast<std::uint32_t>(f.bytes.size() + 1));
         f.reseal();
       },
       "Invalid AC1009 entity bounds"},
      {"entity start inside the header",
       [](fx::File& f) {
         // The default file has 205 variables, so 1743 is the lowest start that clears the header
         // and its sentinel. 1742 is one byte too low.
         fx::put32(f.bytes, 20, 1742);
         f.reseal();
       },
       "Invalid AC1009 entity bounds"},
  };
  for (const Case& c : cases) {
    // A new file for each case, so that damage from one does not reach the next.
    fx::File file = fx::build(fx::FileContents());
    c.damage(file);
    auto read = read_r12_header(file.bytes, std::nullopt);
    // Has to be an ASSERT, since the lines below ask for the error of a read that must have
    // failed.
    ASSERT_FALSE(read.ok()) << c.what;
    EXPECT_EQ(read.error().kind(), CadErrorKind::InvalidFormat) << c.what;
    EXPECT_EQ(read.error().text(), c.message) << c.what;
  }
}

TEST(R12Header, AcceptsTheOtherVersionTextAndEmptyTablesAnywhere) {
  fx::File file = fx::build(fx::FileContents());
  // Turns the version text "AC1009" into "AD1009", which the reader takes as the same format.
  file.bytes[1] = 'D';
  // A table with no records may point anywhere, with any record size.
  fx::put16(file.bytes, 84, 0);
  // The zero count is what lifts the bounds check: with no records, neither the size of 0 nor an
  // address 16 bytes below the 32-bit limit matters.
  fx::put16(file.bytes, 86, 0);
  fx::put32(file.bytes, 90, 0xFFFFFFF0u);
  file.reseal();
  EXPECT_TRUE(read_r12_header(file.bytes, std::nullopt).ok());
  // An entity section may end at the last byte of the file.
  fx::put32(file.bytes, 24, static_cast<std::uint32_t>(file.bytes.size()));
  file.reseal();
  auto at_end = read_r12_header(file.bytes, std::nullopt);
  ASSERT_TRUE(at_end.ok()) << at_end.error().message();
  EXPECT_EQ(at_end.value().sections.entity_end, file.bytes.size());
}

TEST(R12Header, ColourNumbersReadByTheirRanges) {
  // The cases sit on the edges of the ranges: 0 is by block, 1 to 255 an index, 256 by layer, 257
  // special, and larger numbers fall back to index 7. A negative number gives its absolute value,
  // held at 255, so -254 reads as 254 and -32768 as 255.
  const std::pair<std::int32_t, CadColor> cases[] = {
      {0, CadColor::by_block()},       {1, CadColor::index(1)},      {255, CadColor::index(255)},
      {256, CadColor::by_layer()},     {257, CadColor::special()},   {258, CadColor::index(7)},
      {32767, CadColor::index(7)},     {-1, CadColor::index(1)},     {-254, CadColor::index(254)},
      {-255, CadColor::index(255)},    {-32768, CadColor::index(255)},
  };
  for (const auto& [number, colour] : cases) EXPECT_EQ(r12_color_from_number(number), colour) << number;
}

// A header block holding one value at an offset, read through the variable
// routine.
HeaderVariables r12_read_with(std::size_t offset, const fx::Bytes& value, std::uint16_t count = 205) {
  // The rest of the block is zero, so a field at another offset reads as zero. The copy below
  // checks no bounds: offset plus value size must stay within 1723 or 1725 bytes.
  fx::Bytes block(count == 204 ? 1723 : 1725, 0);
  std::copy(value.begin(), value.end(), block.begin() + static_cast<std::ptrdiff_t>(offset));
  HeaderCursor cursor(block, true, CodePage::windows_1252());
  // Block offsets count from the start of the file, and the first variable stands at 94, after the
  // section words and table locators. The transfer goes on from the cursor's position and does not
  // seek there itself.
  cursor.set_position(94);
  HeaderVariables header;
  R12HeaderIndexes indexes;
  // EXPECT and not ASSERT, because a fatal gtest assertion returns without a value and does not
  // compile in a function that returns one.
  EXPECT_TRUE(transfer_r12_header(cursor, header, indexes, count).ok());
  return header;
}

TEST(R12Header, ReadsColoursCodePagesAndDates) {
  const auto word = [](std::int16_t v) {
    fx::Bytes b;
    fx::i16(b, v);
    return b;
  };
  // The stored word goes through the same ranges as r12_color_from_number: 300 is past 257 and
  // becomes index 7, -3 becomes 3, and -300 is held at 255.
  EXPECT_EQ(r12_read_with(795, word(300)).cecolor, CadColor::index(7));
  EXPECT_EQ(r12_read_with(795, word(-3)).cecolor, CadColor::index(3));
  EXPECT_EQ(r12_read_with(795, word(-300)).cecolor, CadColor::index(255));
  EXPECT_EQ(r12_read_with(795, word(0)).cecolor, CadColor::by_block());
  // Both the number 0 and the number 45 give ANSI_1252, so the name does not tell which of the two
  // was stored.
  EXPECT_EQ(r12_read_with(1017, word(0)).dwgcodepage, "ANSI_1252");
  EXPECT_EQ(r12_read_with(1017, word(45)).dwgcodepage, "ANSI_1252");
  EXPECT_EQ(r12_read_with(1017, word(43)).dwgcodepage, "UTF-8");
  fx::Bytes date;
  // A date is two 32-bit words, the day and then the milliseconds within it: 21600000 of the
  // 86400000 in a day is 0.25, which gives 10.25.
  fx::u32(date, 10);
  fx::u32(date, 21600000);
  EXPECT_EQ(r12_read_with(799, date).tdcreate, 10.25);
  // The 64-bit value at 1262 is stored most significant byte first.
  EXPECT_EQ(r12_read_with(1262, {0, 0, 0, 0, 0, 0, 1, 2}).r12_kept.value_1262, 0x102u);
}

// $SKPOLY is held as 0 or 1 both ways: a word that is not 0 reads as 1, a
// field that is not 0 writes 1.
TEST(R12Header, SketchPolylineFlagIsZeroOrOne) {
  const auto word = [](std::int16_t v) {
    fx::Bytes b;
    fx::i16(b, v);
    return b;
  };
  struct Case {
    std::int16_t stored;
    std::int16_t read;
  };
  for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{-7, 1}, Case{2, 1}}) {
    EXPECT_EQ(r12_read_with(835, word(c.stored)).skpoly, c.read) << c.stored;
  }
  for (const Case& c : {Case{0, 0}, Case{2, 1}, Case{-1, 1}}) {
    HeaderVariables header;
    header.skpoly = c.stored;
    R12HeaderIndexes indexes;
    // Filled with 0xEE so that a write that is skipped, or covers one byte of the two, shows up.
    // In a zeroed buffer the case that expects 0 would pass without any write.
    HeaderCursor cursor(fx::Bytes(1725, 0xEE), false, CodePage::windows_1252());
    cursor.set_position(94);
    ASSERT_TRUE(transfer_r12_header(cursor, header, indexes, 205).ok());
    const fx::Bytes& bytes = cursor.bytes();
    EXPECT_EQ(bytes[835] | (bytes[836] << 8), c.read) << c.stored;
  }
}

// The words that belong to no header variable are kept from the offsets the
// header record documents, each in its own slot, for the writer to put back.
TEST(R12Header, KeepsUnnamedWordsFromTheirOffsets) {
  // The position in this list is the slot in r12_kept.words. The word at 793 is third, is given
  // 103 and must come back as words[2]; two swapped slots would send the words back to the wrong
  // places when the file is written.
  const std::array<std::size_t, 10> offsets = {304, 344, 793, 879, 881, 883, 885, 887, 1335, 1337};
  fx::Bytes block(1725, 0);
  for (std::size_t i = 0; i < offsets.size(); ++i) {
    fx::Bytes word;
    fx::i16(word, static_cast<std::int16_t>(101 + i));
    std::copy(word.begin(), word.end(), block.begin() + static_cast<std::ptrdiff_t>(offsets[i]));
  }
  HeaderCursor cursor(block, true, CodePage::windows_1252());
  cursor.set_position(94);
  HeaderVariables header;
  R12HeaderIndexes indexes;
  ASSERT_TRUE(transfer_r12_header(cursor, header, indexes, 205).ok());
  EXPECT_EQ(header.r12_kept.words, (std::array<std::int16_t, 10>{101, 102, 103, 104, 105, 106, 107, 108, 109, 110}));
}

// The paper-space extents, limits and insertion base stand after $PLIMCHECK.
TEST(R12Header, ReadsThePaperSpaceArea) {
  const auto reals = [](std::initializer_list<double> values) {
    fx::Bytes b;
    fx::reals(b, values);
    return b;
  };
  // The four areas adjoin without a gap: 1591 + 24 = 1615, + 24 = 1639, + 32 for the two limit
  // points = 1671. A wrong width in one of them therefore shifts those after it.
  EXPECT_EQ(r12_read_with(1591, reals({1.5, 2.5, 3.5})).pextmin, (Vector3{1.5, 2.5, 3.5}));
  EXPECT_EQ(r12_read_with(1615, reals({4.0, 5.0, 6.0})).pextmax, (Vector3{4.0, 5.0, 6.0}));
  const HeaderVariables limits = r12_read_with(1639, reals({-1.0, -2.0, 44.0, 34.0}));
  EXPECT_EQ(limits.plimmin, (HeaderPoint2{-1.0, -2.0}));
  EXPECT_EQ(limits.plimmax, (HeaderPoint2{44.0, 34.0}));
  EXPECT_EQ(r12_read_with(1671, reals({7.0, 8.0, 9.0})).pinsbase, (Vector3{7.0, 8.0, 9.0}));
}

// The view records of the block, each from its own offset: a value written at
// one slot must come back in that field and no neighbour.
TEST(R12Header, ReadsTheViewSettingsFromTheirOffsets) {
  struct Case {
    std::size_t offset;
    double value;
    // A pointer to member lets one table drive both the write by offset and the check by field.
    double HeaderViewSettings::*field;
  };
  const Case cases[] = {
      {1131, 12.5, &HeaderViewSettings::frontz},
      {1139, -7.75, &HeaderViewSettings::backz},
      {224, 42.0, &HeaderViewSettings::viewsize},
      {348, 1.5, &HeaderViewSettings::view_aspect},
      {266, 0.5, &HeaderViewSettings::snapang},
  };
  fx::File file = fx::build(fx::FileContents());
  for (const Case& c : cases) fx::put_f64(file.bytes, c.offset, c.value);
  // The values were written into a finished file, so its checksum has to be made again before the
  // read.
  file.reseal();
  auto read = read_r12_header(file.bytes, std::nullopt);
  ASSERT_TRUE(read.ok()) << read.error().message();
  // Guards the dereference below; the settings are optional in HeaderVariables.
  ASSERT_TRUE(read.value().header.view_settings.has_value());
  const HeaderViewSettings& v = *read.value().header.view_settings;
  for (const Case& c : cases) EXPECT_EQ(v.*c.field, c.value) << "offset " << c.offset;

  // The eleven words and the last four reals, each a value of its own.
  struct WordCase {
    std::size_t offset;
    std::int16_t HeaderViewSettings::*field;
  };
  // The i-th word is given 1001 + 11 * i, so the values run from 1001 to 1111. They differ from
  // one another and need both bytes, which exposes a swapped pair as well as a one-byte read.
  const WordCase words[] = {
      {232, &HeaderViewSettings::snapmode},  {274, &HeaderViewSettings::snapstyle},
      {276, &HeaderViewSettings::snapisopair}, {278, &HeaderViewSettings::gridmode},
      {360, &HeaderViewSettings::axismode},  {791, &HeaderViewSettings::viewres},
      {833, &HeaderViewSettings::fastzoom},  {1147, &HeaderViewSettings::viewmode},
      {1290, &HeaderViewSettings::flatland}, {1294, &HeaderViewSettings::ucsicon},
      {1341, &HeaderViewSettings::unitmode},
  };
  for (std::size_t i = 0; i < std::size(words); ++i) {
    fx::put16(file.bytes, words[i].offset, static_cast<std::uint16_t>(1001 + 11 * i));
  }
  // The four reals start at 1343, directly after the word at 1341, and hold 2.25, 3.25, 4.25 and
  // 5.25.
  for (std::size_t i = 0; i < 4; ++i) fx::put_f64(file.bytes, 1343 + 8 * i, 2.25 + i);
  file.reseal();
  auto wide = read_r12_header(file.bytes, std::nullopt);
  ASSERT_TRUE(wide.ok()) << wide.error().message();
  const HeaderViewSettings& w = *wide.value().header.view_settings;
  for (std::size_t i = 0; i < std::size(words); ++i) {
    EXPECT_EQ(w.*words[i].field, 1001 + 11 * static_cast<int>(i)) << "offset " << words[i].offset;
  }
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(w.view_factors[i], 2.25 + static_cast<double>(i)) << i;
}

// Every variable of the block at the offset of the header layout, each with a
// value of its own (reals all distinct, words past 255, bytes past 127), read
// into its own field; written back, the record gives the same block.
TEST(R12Header, EveryVariableAtItsOwnOffsetBothWays) {
  // The field is reached through a function, not a pointer to member, because such a pointer
  // cannot name a nested place like insbase.x or r12_kept.reals[0].
  struct Real {
    std::size_t offset;
    double& (*field)(HeaderVariables&);
  };
  struct Word {
    std::size_t offset;
    std::int16_t& (*field)(HeaderVariables&);
  };
// The lambdas capture nothing, which is what lets them convert to the plain function pointers held
// in Real and Word.
#define R12_REAL(at, member) Real{at, [](HeaderVariables& h) -> double& { return h.member; }}
#define R12_WORD(at, member) Word{at, [](HeaderVariables& h) -> std::int16_t& { return h.member; }}
  const Real reals[] = {
      R12_REAL(94, insbase.x),       R12_REAL(102, insbase.y),      R12_REAL(110, insbase.z),
      R12_REAL(120, extmin.x),       R12_REAL(128, extmin.y),       R12_REAL(136, extmin.z),
      R12_REAL(144, extmax.x),       R12_REAL(152, extmax.y),       R12_REAL(160, extmax.z),
      R12_REAL(168, limmin.x),       R12_REAL(176, limmin.y),       R12_REAL(184, limmax.x),
      R12_REAL(192, limmax.y),       R12_REAL(306, ltscale),        R12_REAL(314, textsize),
      R12_REAL(322, tracewid),       R12_REAL(378, sketchinc),      R12_REAL(386, filletrad),
      R12_REAL(419, dimscale),       R12_REAL(427, dimasz),         R12_REAL(435, dimexo),
      R12_REAL(443, dimdli),         R12_REAL(451, dimexe),         R12_REAL(459, dimtp),
      R12_REAL(467, dimtm),          R12_REAL(475, dimtxt),         R12_REAL(483, dimcen),
      R12_REAL(491, dimtsz),         R12_REAL(553, elevation),      R12_REAL(561, thickness),
      R12_REAL(742, dimrnd),         R12_REAL(750, dimdle),         R12_REAL(851, angbase),
      R12_REAL(863, pdsize),         R12_REAL(871, plinewid),       R12_REAL(889, r12_kept.reals[0]),
      R12_REAL(897, r12_kept.reals[1]), R12_REAL(905, r12_kept.reals[2]), R12_REAL(913, r12_kept.reals[3]),
      R12_REAL(921, r12_kept.reals[4]), R12_REAL(965, dimaltf),     R12_REAL(973, dimlfac),
      R12_REAL(989, chamfera),       R12_REAL(997, chamferb),       R12_REAL(1019, ucsorg.x),
      R12_REAL(1027, ucsorg.y),      R12_REAL(1035, ucsorg.z),      R12_REAL(1043, ucsxdir.x),
      R12_REAL(1051, ucsxdir.y),     R12_REAL(1059, ucsxdir.z),     R12_REAL(1067, ucsydir.x),
      R12_REAL(1075, ucsydir.y),     R12_REAL(1083, ucsydir.z),     R12_REAL(1115, r12_kept.reals[5]),
      R12_REAL(1123, r12_kept.reals[6]), R12_REAL(1219, dimtvp),    R12_REAL(1503, dimtfac),
      R12_REAL(1511, r12_kept.points[0].x), R12_REAL(1519, r12_kept.points[0].y),
      R12_REAL(1527, r12_kept.points[0].z), R12_REAL(1535, r12_kept.points[1].x),
      R12_REAL(1543, r12_kept.points[1].y), R12_REAL(1551, r12_kept.points[1].z),
      R12_REAL(1559, r12_kept.points[2].x), R12_REAL(1567, r12_kept.points[2].y),
      R12_REAL(1575, r12_kept.points[2].z), R12_REAL(1707, dimgap), R12_REAL(1715, pelevation),
  };
  const Word words[] = {
      R12_WORD(356, lunits),    R12_WORD(358, luprec),    R12_WORD(394, aunits),   R12_WORD(396, auprec),
      R12_WORD(402, attmode),   R12_WORD(859, angdir),    R12_WORD(861, pdmode),   R12_WORD(981, splinesegs),
      R12_WORD(1270, surfu),    R12_WORD(1272, surfv),    R12_WORD(1274, surftype), R12_WORD(1276, surftab1),
      R12_WORD(1278, surftab2), R12_WORD(1292, splinetype), R12_WORD(1705, maxactvp),
  };
  // One-byte fields held as 16-bit integers: values past 127 stay positive.
  const Word bytes[] = {R12_WORD(505, dimtad), R12_WORD(741, dimzin), R12_WORD(930, dimaltd)};
#undef R12_REAL
#undef R12_WORD
  fx::Bytes block(1725, 0);
  // Steps of 3.25 from 1000.5 are exact in binary, so the check after the read can use plain
  // equality.
  for (std::size_t i = 0; i < std::size(reals); ++i) fx::put_f64(block, reals[i].offset, 1000.5 + 3.25 * i);
  for (std::size_t i = 0; i < std::size(words); ++i) {
    fx::put16(block, words[i].offset, static_cast<std::uint16_t>(300 + 7 * i));
  }
  // The bytes are 200, 201 and 202. Read as signed they would come out negative, 200 as -56.
  for (std::size_t i = 0; i < std::size(bytes); ++i) block[bytes[i].offset] = static_cast<std::uint8_t>(200 + i);
  fx::put16(block, 400, 0x8001);  // $OSMODE, sign-extended
  // These words name table records by position, so they go into R12HeaderIndexes and not into
  // HeaderVariables. Their order here is the order of that struct's members in the comparison
  // below; -302 shows that the sign is kept.
  const std::pair<std::size_t, std::int16_t> index_words[] = {
      {330, 301}, {398, -302}, {797, 303}, {1296, 304}, {1583, 305}};
  for (const auto& [at, v] : index_words) fx::put16(block, at, static_cast<std::uint16_t>(v));
  const std::pair<std::size_t, std::uint8_t> colours[] = {{795, 11}, {1329, 22}, {1331, 33}, {1333, 44}};
  for (const auto& [at, v] : colours) fx::put16(block, at, v);
  // The fractions are 0.25, 0.5, 0.75 and 1/24 of a day. The last has no exact binary form, so the
  // writer has to round to the nearest millisecond to get 3600000 back; cutting off the fraction
  // could lose one. Near day 2.4 million a double still resolves about 0.04 ms, which is enough.
  const std::uint32_t milliseconds[] = {21600000, 43200000, 64800000, 3600000};
  for (std::size_t i = 0; i < 4; ++i) {
    fx::put32(block, 799 + 8 * i, static_cast<std::uint32_t>(2459714 + i));
    fx::put32(block, 803 + 8 * i, milliseconds[i]);
  }
  // No terminator is copied, as the zeroed block supplies it. The slot at 933 is 16 bytes wide and
  // ends where the one at 949 begins.
  std::memcpy(block.data() + 933, "POST", 4);
  std::memcpy(block.data() + 949, "ALT", 3);
  std::memcpy(block.data() + 758, "KEPT0", 5);
  std::memcpy(block.data() + 1150, "KEPT1", 5);
  std::memcpy(block.data() + 1183, "KEPT2", 5);
  // The code page number and the word at 1260 have no check of their own after the read. The byte
  // comparison at the end covers them, so 30 must survive the way to its field and back.
  fx::put16(block, 1017, 30);
  fx::put16(block, 1260, 1);

  HeaderCursor reader(block, true, CodePage::windows_1252());
  reader.set_position(94);
  HeaderVariables header;
  R12HeaderIndexes indexes;
  ASSERT_TRUE(transfer_r12_header(reader, header, indexes, 205).ok());
  for (std::size_t i = 0; i < std::size(reals); ++i) {
    EXPECT_EQ(reals[i].field(header), 1000.5 + 3.25 * i) << "real at " << reals[i].offset;
  }
  for (std::size_t i = 0; i < std::size(words); ++i) {
    EXPECT_EQ(words[i].field(header), 300 + 7 * static_cast<int>(i)) << "word at " << words[i].offset;
  }
  for (std::size_t i = 0; i < std::size(bytes); ++i) {
    EXPECT_EQ(bytes[i].field(header), 200 + static_cast<int>(i)) << "byte at " << bytes[i].offset;
  }
  EXPECT_EQ(header.osmode, -32767);
  EXPECT_EQ(indexes, (R12HeaderIndexes{301, -302, 303, 304, 305}));
  EXPECT_EQ(header.cecolor, CadColor::index(11));
  EXPECT_EQ(header.dimclrd, CadColor::index(22));
  EXPECT_EQ(header.dimclre, CadColor::index(33));
  EXPECT_EQ(header.dimclrt, CadColor::index(44));
  EXPECT_EQ(header.tdcreate, 2459714.25);
  EXPECT_EQ(header.tdupdate, 2459715.5);
  EXPECT_EQ(header.tdindwg, 2459716.75);
  EXPECT_EQ(header.r12_kept.date_823, 2459717.0 + 3600000.0 / 86400000.0);
  EXPECT_EQ(header.dimpost, "POST");
  EXPECT_EQ(header.dimapost, "ALT");
  EXPECT_EQ(header.r12_kept.texts, (std::array<std::string, 3>{"KEPT0", "KEPT1", "KEPT2"}));

  // Writes what was just read, with the same indexes, into an empty block. The same routine moves
  // data both ways; the cursor's second argument, true for reading and false for writing, selects
  // the direction.
  HeaderCursor writer(fx::Bytes(1725, 0), false, CodePage::windows_1252());
  writer.set_position(94);
  ASSERT_TRUE(transfer_r12_header(writer, header, indexes, 205).ok());
  for (std::size_t at = 0; at < block.size(); ++at) {
    // Stops at the first byte that differs, since one field of the wrong width would otherwise
    // report most of the block behind it.
    ASSERT_EQ(writer.bytes()[at], block[at]) << "written byte at " << at;
  }
}

// Each flag of the block read alone: a set word or byte turns on its own
// field and no other.
TEST(R12Header, EachFlagAtItsOwnOffset) {
  struct Flag {
    std::size_t offset;
    bool& (*field)(HeaderVariables&);
  };
#define R12_FLAG(at, member) Flag{at, [](HeaderVariables& h) -> bool& { return h.member; }}
  // Some flags fill a word and some a single byte. Those from 499 to 504 are neighbouring bytes,
  // so reading dimtol at 499 as a word would also turn it on for dimlim at 500.
  const Flag flags[] = {
      R12_FLAG(118, plinegen),  R12_FLAG(296, orthomode), R12_FLAG(298, regenmode), R12_FLAG(300, fillmode),
      R12_FLAG(302, qtextmode), R12_FLAG(342, psltscale), R12_FLAG(499, dimtol),    R12_FLAG(500, dimlim),
      R12_FLAG(501, dimtih),    R12_FLAG(502, dimtoh),    R12_FLAG(503, dimse1),    R12_FLAG(504, dimse2),
      R12_FLAG(506, r12_kept.flags[0]), R12_FLAG(739, r12_kept.flags[1]), R12_FLAG(831, r12_kept.flags[2]),
      R12_FLAG(929, dimalt),    R12_FLAG(931, r12_kept.flags[3]), R12_FLAG(932, r12_kept.flags[4]),
      R12_FLAG(983, splframe),  R12_FLAG(985, r12_kept.flags[5]), R12_FLAG(987, r12_kept.flags[6]),
      R12_FLAG(1005, mirrtext), R12_FLAG(1149, dimtofl),  R12_FLAG(1216, dimsah),   R12_FLAG(1217, dimtix),
      R12_FLAG(1218, dimsoxd),  R12_FLAG(1308, worldview), R12_FLAG(1585, tilemode), R12_FLAG(1587, plimcheck),
      R12_FLAG(1723, visretain),
  };
#undef R12_FLAG
  for (const Flag& set : flags) {
    // The zeroed block must also turn off fields that start out on, such as visretain, which keeps
    // its default of true when a file has 204 variables.
    fx::Bytes block(1725, 0);
    // Setting the first byte serves both kinds of flag, because words are stored low byte first.
    block[set.offset] = 1;
    HeaderCursor cursor(block, true, CodePage::windows_1252());
    cursor.set_position(94);
    HeaderVariables header;
    R12HeaderIndexes indexes;
    ASSERT_TRUE(transfer_r12_header(cursor, header, indexes, 205).ok());
    for (const Flag& other : flags) {
      EXPECT_EQ(other.field(header), other.offset == set.offset)
          << "flag at " << other.offset << " with the byte at " << set.offset << " set";
    }
  }
}

TEST(R12Header, MenuSpansItsTwoSlots) {
  fx::Bytes block(1725, 0);
  // Fills the first slot, 404 to 418, to its last byte without a NUL. That is the condition for
  // the text to go on in the second slot at 508.
  std::memcpy(block.data() + 404, "ABCDEFGHIJKLMNO", 15);
  std::memcpy(block.data() + 508, "PQ", 2);
  HeaderCursor cursor(block, true, CodePage::windows_1252());
  cursor.set_position(94);
  HeaderVariables header;
  R12HeaderIndexes indexes;
  ASSERT_TRUE(transfer_r12_header(cursor, header, indexes, 205).ok());
  EXPECT_EQ(header.menu, "ABCDEFGHIJKLMNOPQ");
  // With a NUL inside the first slot the second one is not looked at.
  block[410] = 0;
  // The NUL at 410 replaces the seventh letter, which leaves "ABCDEF". The header is the one used
  // above, so this also shows that the old menu is replaced and not added to.
  HeaderCursor short_menu(block, true, CodePage::windows_1252());
  short_menu.set_position(94);
  ASSERT_TRUE(transfer_r12_header(short_menu, header, indexes, 205).ok());
  EXPECT_EQ(header.menu, "ABCDEF");
}

// Eight-byte fields move little-endian (the kept word at 1262 big-endian),
// and one that would run past the block moves nothing and is refused.
TEST(R12Header, EightByteFieldsStayInsideTheBlock) {
  // Sixteen bytes hold exactly two fields. The third transfer below starts at 16, where nothing is
  // left, and must fail.
  HeaderCursor writer(fx::Bytes(16, 0xEE), false, CodePage::windows_1252());
  std::uint64_t value = 0x0807060504030201u;
  ASSERT_TRUE(writer.transfer_u64(value).ok());
  ASSERT_TRUE(writer.transfer_u64(value, true).ok());
  EXPECT_EQ(writer.position(), 16u);
  EXPECT_EQ(writer.bytes(), (fx::Bytes{1, 2, 3, 4, 5, 6, 7, 8, 8, 7, 6, 5, 4, 3, 2, 1}));
  EXPECT_FALSE(writer.transfer_u64(value).ok());
  // From 9 the field would end at 17, one byte too far. The refusal must leave the position at 9
  // and the bytes as they were, so that a failed call has no partial effect.
  writer.set_position(9);
  EXPECT_FALSE(writer.transfer_u64(value).ok());
  EXPECT_EQ(writer.position(), 9u);
  EXPECT_EQ(writer.bytes()[15], 1);

  HeaderCursor reader(writer.bytes(), true, CodePage::windows_1252());
  std::uint64_t plain = 0;
  std::uint64_t reversed = 0;
  ASSERT_TRUE(reader.transfer_u64(plain).ok());
  ASSERT_TRUE(reader.transfer_u64(reversed, true).ok());
  EXPECT_EQ(plain, value);
  EXPECT_EQ(reversed, value);
  // Reading from 12 would end at 20. The caller's variable must keep its 7, which shows that the
  // bounds are checked before any byte is taken.
  reader.set_position(12);
  std::uint64_t untouched = 7;
  EXPECT_FALSE(reader.transfer_u64(untouched).ok());
  EXPECT_EQ(untouched, 7u);
}

TEST(R12Header, WritesSlotsWithinTheirWidths) {
  HeaderVariables header;
  R12HeaderIndexes indexes;
  // The transfer takes its header by non-const reference even when it writes, hence the copy. The
  // bytes are copied into the pair as well, because they belong to a cursor that ends with the
  // lambda.
  const auto write = [&](const HeaderVariables& values) {
    HeaderVariables copy = values;
    HeaderCursor cursor(fx::Bytes(1725, 0xEE), false, CodePage::windows_1252());
    cursor.set_position(94);
    auto done = transfer_r12_header(cursor, copy, indexes, 205);
    return std::make_pair(std::move(done), cursor.bytes());
  };
  header.menu = std::string(15, 'm');
  auto [fifteen, bytes15] = write(header);
  ASSERT_TRUE(fifteen.ok());
  // Fifteen characters fill the first slot with no terminator in it; the NUL at 508 then ends the
  // text in the second slot.
  EXPECT_EQ(std::string(bytes15.begin() + 404, bytes15.begin() + 419), std::string(15, 'm'));
  EXPECT_EQ(bytes15[508], 0);
  header.menu = std::string(16, 'm');
  auto [sixteen, bytes16] = write(header);
  ASSERT_TRUE(sixteen.ok());
  // The sixteenth character opens the second slot and the terminator follows it. The two slots
  // hold 15 + 45 = 60 bytes, the second ending at 553 where elevation begins, so 61 characters are
  // refused.
  EXPECT_EQ(bytes16[508], 'm');
  EXPECT_EQ(bytes16[509], 0);
  header.menu = std::string(61, 'm');
  EXPECT_EQ(write(header).first.error().text(), "AC1009 MENU must fit in 60 encoded bytes without NUL (got 61)");
  // The menu has to be valid again, since it comes earlier in the block and its error would be
  // returned first.
  header.menu.clear();
  // Unlike the first menu slot, this 16-byte slot keeps one byte for the NUL, so 15 characters are
  // the limit and 16 are refused rather than cut short.
  header.dimpost = std::string(16, 'p');
  EXPECT_EQ(write(header).first.error().text(),
            "AC1009 header string at 933 must fit in 15 encoded bytes without NUL (got 16)");
  header.dimpost.clear();
  header.tdcreate = 10.25;
  header.tdupdate = -4.0;
  auto [dates, date_bytes] = write(header);
  ASSERT_TRUE(dates.ok());
  const auto word32 = [&](std::size_t at) {
    // Each byte is widened to 32 bits unsigned before the shift; a plain byte would be promoted to
    // int, and shifting a high one by 24 would reach the sign bit.
    return std::uint32_t{date_bytes[at]} | (std::uint32_t{date_bytes[at + 1]} << 8) |
           (std::uint32_t{date_bytes[at + 2]} << 16) | (std::uint32_t{date_bytes[at + 3]} << 24);
  };
  EXPECT_EQ(word32(799), 10u);
  EXPECT_EQ(word32(803), 21600000u);
  EXPECT_EQ(word32(807), 0u);  // a negative date is day 0
}

TEST(R12Header, LayoutChecksCatchAShiftedStart) {
  HeaderCursor cursor(fx::Bytes(1725, 0), true, CodePage::windows_1252());
  // Two bytes before the proper start of 94. The fields move one after another, so the whole run
  // is off by two, and the layout check compares the position with the expected 1005, where
  // mirrtext begins. A start that is off is thus reported instead of filling the fields with their
  // neighbours' bytes.
  cursor.set_position(92);
  HeaderVariables header;
  R12HeaderIndexes indexes;
  const auto moved = transfer_r12_header(cursor, header, indexes, 205);
  ASSERT_FALSE(moved.ok());
  EXPECT_EQ(moved.error().text(), "AC1009 header layout error at 1005");
}

TEST(R12Header, ExtensionNamesFillTheirSlots) {
  fx::Bytes block(1725, 0);
  HeaderViewSettings written;
  // As long as the slot itself, which leaves no room for a NUL; the reader has to stop at the
  // slot's width.
  written.texts[0] = std::string(32, 'u');
  HeaderCursor writer(block, false, CodePage::windows_1252());
  ASSERT_TRUE(transfer_r12_header_extension(writer, written).ok());
  // No position is set before this call, unlike for transfer_r12_header. The extension ends at
  // 1503, where the variables continue with dimtfac.
  EXPECT_EQ(writer.position(), 1503u);
  HeaderCursor reader(writer.bytes(), true, CodePage::windows_1252());
  HeaderViewSettings read;
  // Preset so that a slot left unread would show; the empty name in the file must overwrite it.
  read.texts[1] = "replaced";
  ASSERT_TRUE(transfer_r12_header_extension(reader, read).ok());
  EXPECT_EQ(read.texts[0], std::string(32, 'u'));
  EXPECT_EQ(read.texts[1], "");
  // The reader's defaults went out and came back with the record.
  EXPECT_EQ(read.viewsize, 10.0);
  EXPECT_EQ(read.viewres, 100);
  // One byte over the width is an error, not a shortened name.
  written.texts[0] = std::string(33, 'u');
  HeaderCursor too_long(block, false, CodePage::windows_1252());
  EXPECT_EQ(transfer_r12_header_extension(too_long, written).error().text(),
            "AC1009 user-unit name exceeds 32 encoded bytes or contains NUL");
}

}  // namespace
}  // namespace kestrand
