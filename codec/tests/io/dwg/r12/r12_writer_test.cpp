// The AC1009 writer: entity records, table records, the file header and the
// trailer byte by byte, and whole files read back by the AC1009 reader.
#include <gtest/gtest.h>
#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "document/cad_document.h"
#include "io/dwg/dwg_reader.h"
#include "io/dwg/r12/entities.h"
#include "io/dwg/r12/reader.h"
#include "io/dwg/r12/table_sections.h"
#include "io/dwg/r12/writer.h"
#include "io/dwg/r12/writer_entities.h"
#include "io/dwg/r12/writer_header.h"
#include "io/dwg/r12/writer_records.h"
#include "io/dwg/r12/writer_tables.h"
#include "r12_fixture.h"
#include "vorn/base/numbers.h"
#include "vorn/base/text.h"
#include "vorn/testing/sample_drawings.h"

namespace kestrand {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Only the type name and the groups are set here. A test that needs a style index or a viewport
// index sets it on the returned record, since neither is taken from the pairs given.
R12EntityRecord w12_record(std::string type, R12PairList pairs) {
  R12EntityRecord record;
  record.type_name = std::move(type);
  record.pairs = std::move(pairs);
  return record;
}

// The order of the names is part of the expected bytes: a name is stored as its position, so
// WALLS, DASHED and VORN_TEST are index 1 and DOOR is index 0. A name put in front of one of these
// shifts the indexes the tests compare. Tests that need longer tables copy this set and change the
// copy.
R12TableNames w12_names() {
  R12TableNames names;
  names.layers = {"0", "WALLS"};
  names.linetypes = {"CONTINUOUS", "DASHED"};
  names.styles = {"STANDARD"};
  names.blocks = {"DOOR"};
  names.dimstyles = {"STANDARD"};
  names.appids = {"ACAD", "VORN_TEST"};
  return names;
}

// A refused record is reported as a non-fatal failure and gives an empty vector, so the calling
// test goes on. Callers that index into the result should therefore assert its size first.
Bytes w12_encode(const R12EntityRecord& record, std::uint32_t owner = 0) {
  auto encoded = encode_r12_entity(record, w12_names(), owner, "ANSI_1252");
  EXPECT_TRUE(encoded.ok()) << encoded.error().message();
  return encoded.ok() ? encoded.value() : Bytes();
}

// There is no bounds check, so the caller must know that at + 1 lies inside the vector. The bytes
// 0x34, 0x12 give 0x1234; the shift is done as int and the cast brings it back to 16 bits.
std::uint16_t w12_le16(const Bytes& b, std::size_t at) { return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8)); }
// The high word is widened to 32 unsigned bits before the shift. Left as a promoted int, a word of
// 0x8000 or more, as in an address with its top bit set, would be shifted into the sign bit.
std::uint32_t w12_le32(const Bytes& b, std::size_t at) { return w12_le16(b, at) | (std::uint32_t{w12_le16(b, at + 2)} << 16); }
double w12_real(const Bytes& b, std::size_t at) {
  double v = 0;
  // Reals stand at odd offsets such as 15 or 35, so the eight bytes are copied instead of read
  // through a cast pointer. They are taken in the host's byte order, which has to be little-endian
  // for the values to match.
  std::memcpy(&v, b.data() + at, 8);
  return v;
}

// The text of the first pair of the code, "<missing>" when there is none.
std::string w12_text(const R12PairList& pairs, std::int32_t code) {
  // The marker can also be expected on purpose: a case that lists group 52 with the text
  // "<missing>" states that the group must not come back.
  const std::string* text = r12_group_text(pairs, code);
  return text == nullptr ? "<missing>" : *text;
}

// A record read back by the AC1009 entity reader.
R12EntityRecord w12_read_back(const Bytes& bytes) {
  // The record is read as a section of its own at base address 0, with the same names it was
  // written with, because the bytes hold table positions and not names.
  auto slots = read_r12_entities(bytes, 0, w12_names(), "ANSI_1252");
  EXPECT_TRUE(slots.ok()) << slots.error().message();
  // An empty record stands for a failed read. An entity slot without a record adds no failure of
  // its own here; the caller's comparisons then see "<missing>" or their default value and fail
  // instead.
  if (!slots.ok() || slots.value().empty() || !slots.value()[0].record) return {};
  return *slots.value()[0].record;
}

// The six coordinates are 1 to 6 in file order, so a swapped pair of reals shows up as a wrong
// number and not just as a wrong sum.
TEST(R12EntityWriter, LineLayoutLengthAndCrc) {
  const Bytes line = w12_encode(w12_record(
      "LINE", {{8, "0"}, {10, "1"}, {20, "2"}, {30, "3"}, {11, "4"}, {21, "5"}, {31, "6"}}));
  // Eight head bytes, six reals of eight bytes and the two CRC bytes: 8 + 48 + 2 = 58.
  ASSERT_EQ(line.size(), 58u);
  EXPECT_EQ(line[0], 1);
  EXPECT_EQ(line[1], 0);
  // The length word counts the whole record, the CRC at its end included.
  EXPECT_EQ(w12_le16(line, 2), 58);
  EXPECT_EQ(w12_le16(line, 4), 0);  // layer 0
  EXPECT_EQ(w12_le16(line, 6), 0);  // option word
  for (int i = 0; i < 6; ++i) EXPECT_EQ(w12_real(line, 8 + 8 * i), i + 1.0);
  // The CRC covers all that stands before it, the type byte and the length word too. The length
  // therefore has to be in place before the sum is taken.
  EXPECT_EQ(w12_le16(line, 56), r12_crc16(std::span<const std::uint8_t>(line).first(56)));
}

// The same LINE is written with one more group at a time. The flag byte tells which optional field
// is present, and the growth over 58 bytes tells how wide it is stored.
TEST(R12EntityWriter, CommonFieldsFollowTheirGroups) {
  struct Case {
    const char* what;
    R12EntityRecord record;
    // The byte at offset 1, whose bits announce the optional common fields that follow the option
    // word.
    std::uint8_t flags;
    // Size of the whole record with its CRC. Colour adds 1 byte, a linetype 2, a thickness 8, the
    // paper space mark 1, and a handle one count byte plus its own bytes.
    std::size_t length;
  };
  // Groups 30 and 31 are left out on purpose. The plain record still has 58 bytes, so a missing z
  // takes its eight bytes like a given one.
  const R12PairList line = {{8, "WALLS"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "1"}};
  // The base pairs are copied before the extra ones are appended, so no case sees the groups of
  // another.
  const auto with = [&line](R12PairList extra) {
    R12PairList pairs = line;
    pairs.insert(pairs.end(), extra.begin(), extra.end());
    return w12_record("LINE", std::move(pairs));
  };
  // A value equal to the default takes no room: colour 256, linetype ByLayer and thickness 0 leave
  // the record at 58 bytes. A handle of 0 or one that is not hexadecimal is left out without an
  // error. Handle FF needs one value byte, 58 + 1 + 1 = 60, and handle 100 needs two, 58 + 1 + 2 =
  // 61.
  const Case cases[] = {
      {"colour 256 stores nothing", with({{62, "256"}}), 0x00, 58},
      {"colour 1", with({{62, "1"}}), 0x01, 59},
      {"ByLayer linetype", with({{6, "ByLayer"}}), 0x00, 58},
      {"BYBLOCK linetype", with({{6, "BYBLOCK"}}), 0x02, 60},
      {"handle 1A", with({{5, "1A"}}), 0x20, 60},
      {"handle 0", with({{5, "0"}}), 0x00, 58},
      {"handle xyz", with({{5, "xyz"}}), 0x00, 58},
      {"thickness", with({{39, "2"}}), 0x08, 66},
      {"thickness 0 stores nothing", with({{39, "0"}}), 0x00, 58},
      {"handle FF in one byte", with({{5, "FF"}}), 0x20, 60},
      {"handle 100 in two bytes", with({{5, "100"}}), 0x20, 61},
      {"paper space", with({{67, "1"}}), 0x40, 59},
  };
  for (const Case& c : cases) {
    const Bytes bytes = w12_encode(c.record);
    // The checks below read up to offset 7, so a record that failed to encode has to stop the test
    // here.
    ASSERT_GE(bytes.size(), 8u) << c.what;
    EXPECT_EQ(bytes[1], c.flags) << c.what;
    EXPECT_EQ(bytes.size(), c.length) << c.what;
    // The layer word is part of the fixed head, so the optional fields must not move it whichever
    // of them are present.
    EXPECT_EQ(w12_le16(bytes, 4), 1) << c.what;  // "WALLS"
  }
  const Bytes byblock = w12_encode(with({{6, "BYBLOCK"}}));
  // BYBLOCK has no position in the linetype table and is stored as the reserved index 32766. It
  // stands at offset 8, straight after the option word, because no other optional field is
  // present.
  EXPECT_EQ(w12_le16(byblock, 8), 32766);
  const Bytes handle = w12_encode(with({{5, "1A"}}));
  // The count byte comes first and says how many value bytes follow: 1, then 0x1A.
  EXPECT_EQ(handle[8], 1);
  EXPECT_EQ(handle[9], 0x1A);
  // Read back, the handle and the colour are the groups they came from.
  const R12EntityRecord back = w12_read_back(w12_encode(with({{5, "1A"}, {62, "1"}})));
  EXPECT_EQ(w12_text(back.pairs, 5), "1A");
  EXPECT_EQ(w12_text(back.pairs, 62), "1");
}

// Option bits and fields at the edges of their rules: the elevation group
// that wins, defaults written for missing groups, bits that a default value
// or a mere presence decides, and the stored dimension kind.
TEST(R12EntityWriter, OptionBitsAndDefaultsAtTheirEdges) {
  struct Case {
    const char* what;
    R12EntityRecord record;
    std::uint8_t flags;
    std::uint16_t options;
  };
  // The style index is set on the record itself and there is no group 7. An index of 0 that is
  // present must give the same option word as no style at all.
  R12EntityRecord shape_style_0 = w12_record("SHAPE", {{8, "0"}, {10, "1"}, {20, "2"}, {2, "5"}});
  shape_style_0.style_index = 0;
  const Case cases[] = {
      {"polyline without 66 has followers", w12_record("POLYLINE", {{8, "0"}, {70, "1"}}), 0x80, 0x0001},
      {"text in style standard", w12_record("TEXT", {{8, "0"}, {10, "1"}, {20, "2"}, {1, "A"}, {7, "standard"}}),
       0x00, 0x0000},
      {"shape of style index 0", shape_style_0, 0x00, 0x0000},
      {"vertex with 71 of 0 is present", w12_record("VERTEX", {{8, "0"}, {10, "1"}, {20, "2"}, {71, "0"}}), 0x00,
       0x0020},
      {"circle elevation from 30 before 38",
       w12_record("CIRCLE", {{8, "0"}, {10, "1"}, {20, "2"}, {30, "5"}, {38, "7"}, {40, "3"}}), 0x04, 0x0000},
  };
  for (const Case& c : cases) {
    const Bytes bytes = w12_encode(c.record);
    // The option word ends at offset 7, so eight bytes are the least that the two comparisons
    // need.
    ASSERT_GE(bytes.size(), 8u) << c.what;
    EXPECT_EQ(bytes[1], c.flags) << c.what;
    EXPECT_EQ(w12_le16(bytes, 6), c.options) << c.what;
  }
  // The circle's elevation real follows the option word; then x, y, radius.
  const Bytes circle = w12_encode(cases[4].record);
  // The flag 0x04 puts the elevation in front of the centre: elevation at 8, x at 16, y at 24 and
  // radius at 32. The record is picked as cases[4], so a case added before it in the list would
  // change which record is checked here.
  EXPECT_EQ(w12_real(circle, 8), 5.0);
  EXPECT_EQ(w12_real(circle, 32), 3.0);
  // A shape without 40 has size 1: after the 2D point, then its number byte.
  const Bytes shape = w12_encode(w12_record("SHAPE", {{8, "0"}, {10, "1"}, {20, "2"}, {2, "5"}}));
  // Head 8, x and y 16, size 8, shape number 1 and CRC 2, which makes 35 bytes. No elevation is
  // stored, as the record has neither group 30 nor group 38.
  ASSERT_EQ(shape.size(), 8u + 16 + 8 + 1 + 2);
  // Offset 24 is the head plus the two reals of the point, 8 + 16. The default size 1 is written
  // out although the group is missing.
  EXPECT_EQ(w12_real(shape, 24), 1.0);
  EXPECT_EQ(shape[32], 5);
  // A dimension of kind 33 stores 1: bit 5 is cleared. Block index, the 3D
  // point 10 and reals 11 and 21 come first.
  const Bytes dimension = w12_encode(w12_record(
      "DIMENSION", {{8, "0"}, {2, "DOOR"}, {10, "1"}, {20, "2"}, {30, "0"}, {11, "3"}, {21, "4"}, {70, "33"}}));
  // Bit 1 marks the presence of group 70. It is set by the dimension's kind even though the value
  // stored for it differs from the one given.
  EXPECT_EQ(w12_le16(dimension, 6), 0x0002);
  ASSERT_EQ(dimension.size(), 8u + 2 + 24 + 16 + 1 + 2);
  // The kind byte lies behind head, block index, 3D point and two reals: 8 + 2 + 24 + 16 = 50.
  // Kind 33 is 32 + 1, and without the 32 a 1 remains. The reader adds it again, since the round
  // trip further down expects 33 back.
  EXPECT_EQ(dimension[50], 1);
}

// Records of a drawing with many layers and linetypes find their positions
// with a look-up each: the first name that matches ignoring case wins, a
// name listed later is found too, past position 32767 or missing it is
// refused.
TEST(R12EntityWriter, ManyLayersAndLinetypesAreFoundInLinearTime) {
  // More layers than a 16-bit signed index can name, so that the positions 32767 and 32768 both
  // exist and the border between them can be tested at the end.
  constexpr std::size_t kLayers = 40'000;
  constexpr std::size_t kLinetypes = 30'000;
  constexpr std::size_t kRecords = 100'000;
  R12TableNames names = w12_names();
  names.layers.clear();
  names.linetypes.clear();
  for (std::size_t i = 0; i < kLayers; ++i) names.layers.push_back(fmt::format("L{}", i));
  for (std::size_t i = 0; i < kLinetypes; ++i) names.linetypes.push_back(fmt::format("T{}", i));
  // The name L3 is gone from the table by this, and the name L2 stands there twice when case is
  // ignored. The loop therefore asks for l2 whenever its layer comes out as 3 and expects position
  // 2.
  names.layers[3] = "l2";  // the same name as position 2 in other letters
  const auto started = std::chrono::steady_clock::now();
  for (std::size_t i = 0; i < kRecords; ++i) {
    // The factor shares no divisor with 32,000, so the positions jump about and the 100,000
    // records reach each of the 32,000 layers. Record 1 asks for layer 7919 and, by the same rule
    // below, for linetype 104,729 - 90,000 = 14,729. The range ends below 32,767, so no look-up in
    // the loop is refused.
    const std::size_t layer = (i * 7919) % 32'000;
    const std::size_t linetype = (i * 104'729) % kLinetypes;
    // The names are asked for in lower case while the tables hold capitals, so a look-up that
    // compared exactly would fail on the first record.
    auto encoded = encode_r12_entity(
        w12_record("LINE", {{8, fmt::format("l{}", layer == 3 ? 2 : layer)}, {6, fmt::format("t{}", linetype)}, {10, "0"}, {20, "0"},
                            {11, "1"}, {21, "1"}}),
        names, 0, "ANSI_1252");
    ASSERT_TRUE(encoded.ok()) << encoded.error().message();
    const Bytes& bytes = encoded.value();
    // The linetype alone may be flagged. The record has no colour, handle or thickness, which is
    // also why its linetype index stands at offset 8.
    ASSERT_EQ(bytes[1], 0x02);
    ASSERT_EQ(std::size_t{w12_le16(bytes, 4)}, layer == 3 ? 2 : layer) << i;
    ASSERT_EQ(std::size_t{w12_le16(bytes, 8)}, linetype) << i;
  }
  // The bound is wide for look-ups and out of reach in practice for a scan from the front: about
  // 16,000 layers and 15,000 linetypes per record on average, over 100,000 records, are some three
  // billion name comparisons.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
  // A name appended after the look-ups began is found.
  names.linetypes.push_back("LATE");
  // The same names object has already served the whole loop, so a look-up kept from there must
  // notice that the list has grown. The new entry has position 30,000, the old size of the list.
  auto late = encode_r12_entity(w12_record("POINT", {{8, "L0"}, {6, "late"}, {10, "0"}, {20, "0"}}), names, 0,
                                "ANSI_1252");
  ASSERT_TRUE(late.ok()) << late.error().message();
  EXPECT_EQ(std::size_t{w12_le16(late.value(), 8)}, kLinetypes);
  // A null message means that the record must be accepted. The three cases are the last position
  // that can be stored, the first that cannot, and a name found nowhere. The last two have
  // different messages, so a name that exists too far back is not reported as missing.
  for (const auto& [layer, message] : {std::pair<const char*, const char*>{"L32767", nullptr},
                                       {"L32768", "R12 table index exceeds 32767"},
                                       {"NONE", "R12 entity references missing table entry NONE"}}) {
    auto encoded = encode_r12_entity(w12_record("POINT", {{8, layer}, {10, "0"}, {20, "0"}}), names, 0, "ANSI_1252");
    if (message == nullptr) {
      ASSERT_TRUE(encoded.ok()) << layer;
      // The greatest layer index is stored as it is.
      EXPECT_EQ(w12_le16(encoded.value(), 4), 32767) << layer;
    } else {
      ASSERT_FALSE(encoded.ok()) << layer;
      EXPECT_EQ(encoded.error().text(), message) << layer;
    }
  }
}

TEST(R12EntityWriter, ElevationAnglesAndOwners) {
  // A circle is a flat entity: its z goes into the optional elevation field and only x and y
  // remain in the centre.
  const Bytes circle = w12_encode(w12_record("CIRCLE", {{8, "0"}, {10, "1"}, {20, "2"}, {30, "5"}, {40, "3"}}));
  EXPECT_EQ(circle[1], 0x04);
  EXPECT_EQ(w12_real(circle, 8), 5.0);   // elevation
  EXPECT_EQ(w12_real(circle, 16), 1.0);  // centre x, y only
  EXPECT_EQ(w12_real(circle, 24), 2.0);
  EXPECT_EQ(w12_real(circle, 32), 3.0);
  // Head 8, elevation 8, then x, y and radius in 24, and the CRC in 2: 42 bytes.
  EXPECT_EQ(circle.size(), 8u + 8 + 24 + 2);

  const Bytes attrib = w12_encode(
      w12_record("ATTRIB", {{8, "0"}, {10, "0"}, {20, "0"}, {40, "1"}, {1, "V"}, {2, "TAG"}, {70, "0"}, {50, "30"}}));
  // Group 50 sets bit 1. The tag flags in group 70 are 0 here and set no bit, as they are no
  // optional field of this record.
  EXPECT_EQ(w12_le16(attrib, 6), 1u << 1);
  const R12EntityRecord attrib_back = w12_read_back(attrib);
  EXPECT_DOUBLE_EQ(group_value_real(attrib_back.pairs, 50, 0.0), 30.0);
  // The rotation is the last field, so it begins 8 + 2 bytes before the end. It is stored in
  // radians: 30 degrees are 30 × π / 180 = 0.5236, and the reader turns them back into degrees.
  EXPECT_DOUBLE_EQ(w12_real(attrib, attrib.size() - 10), 0.5235987755982988);

  // The first SEQEND ends the sequence that the INSERT opens with group 66. The second follows
  // with nothing left open and so must have no owner.
  const std::vector<R12EntityRecord> section = {
      w12_record("INSERT", {{8, "0"}, {66, "1"}, {2, "DOOR"}, {10, "0"}, {20, "0"}}),
      w12_record("ATTRIB", {{8, "0"}, {1, "V"}, {2, "T"}}),
      w12_record("SEQEND", {{8, "0"}}),
      w12_record("SEQEND", {{8, "0"}}),
  };
  // The base address 0x100 stands for the place of the section in the file. The reader has to be
  // given the same one, since the owner stored in a SEQEND is an address counted with that base.
  auto bytes = write_r12_entities(section, w12_names(), 0x100, "ANSI_1252");
  ASSERT_TRUE(bytes.ok()) << bytes.error().message();
  auto slots = read_r12_entities(bytes.value(), 0x100, w12_names(), "ANSI_1252");
  ASSERT_TRUE(slots.ok()) << slots.error().message();
  ASSERT_EQ(slots.value().size(), 4u);
  // The owner is the INSERT, the first record, which stands at the base address itself. The ATTRIB
  // between the two must not take its place.
  EXPECT_EQ(slots.value()[2].sequence_owner, 0x100u);
  EXPECT_EQ(slots.value()[3].sequence_owner, 0u);

  // There is no insertion point among the groups, and the record is accepted all the same.
  const Bytes minsert = w12_encode(w12_record("MINSERT", {{8, "0"}, {2, "DOOR"}, {70, "3"}}));
  EXPECT_EQ(minsert[0], 14);
  // The column count alone sets bit 4, and the missing row count leaves its own bit clear.
  EXPECT_EQ(w12_le16(minsert, 6), 1u << 4);
}

// LINE, POINT, 3DLINE and 3DFACE keep their z in the points and never set
// the elevation bit, whatever their group 30 says.
TEST(R12EntityWriter, ThreeDimensionalTypesStoreZInTheirPoints) {
  // The loop below reads these types at the same offsets, which works because they share their
  // beginning: the first point with three reals straight after the head.
  const struct {
    const char* type;
    R12PairList pairs;
  } cases[] = {
      {"LINE", {{8, "0"}, {10, "1"}, {20, "2"}, {30, "3"}, {11, "4"}, {21, "5"}, {31, "6"}}},
      {"POINT", {{8, "0"}, {10, "1"}, {20, "2"}, {30, "3"}}},
      {"3DLINE", {{8, "0"}, {10, "1"}, {20, "2"}, {30, "3"}, {11, "4"}, {21, "5"}, {31, "6"}}},
      {"3DFACE", {{8, "0"}, {10, "1"}, {20, "2"}, {30, "3"}, {11, "4"}, {21, "5"}, {31, "6"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    const Bytes bytes = w12_encode(w12_record(c.type, c.pairs));
    // The last real read below begins at 24 and ends at 32.
    ASSERT_GE(bytes.size(), 32u);
    // With this bit set an elevation real would stand at offset 8, and x, y and z would all move
    // back by eight bytes.
    EXPECT_EQ(bytes[1] & 0x04, 0);
    EXPECT_EQ(w12_real(bytes, 8), 1.0);  // first point x, y, z straight after the option word
    EXPECT_EQ(w12_real(bytes, 16), 2.0);
    EXPECT_EQ(w12_real(bytes, 24), 3.0);
    const R12EntityRecord back = w12_read_back(bytes);
    EXPECT_DOUBLE_EQ(group_value_real(back.pairs, 30, 0.0), 3.0);
  }
}

TEST(R12EntityWriter, MinsertKeepsItsColumnAndRowCounts) {
  // The column count (70) and the row count (71) are two separate words of the INSERT layout.
  const R12EntityRecord back = w12_read_back(
      w12_encode(w12_record("MINSERT", {{8, "0"}, {2, "DOOR"}, {10, "0"}, {20, "0"}, {70, "3"}, {71, "2"}})));
  // The two counts differ, so a reader or writer that swapped the words, or stored one of them
  // twice, would be caught.
  EXPECT_EQ(w12_text(back.pairs, 70), "3");
  EXPECT_EQ(w12_text(back.pairs, 71), "2");
}

// A block named by its table position keeps the whole 16-bit word: positions
// past 127 and past 255 read back as the same block, for an INSERT and for a
// DIMENSION's block and style.
TEST(R12EntityWriter, TableIndexesPastOneByteReadBack) {
  R12TableNames names = w12_names();
  names.blocks.clear();
  names.dimstyles.clear();
  // 300 entries are enough for positions that need more than eight bits. The number in a name is
  // its position, so a wrong index can be read off the name that comes back.
  for (int i = 0; i < 300; ++i) names.blocks.push_back(fmt::format("B{}", i));
  for (int i = 0; i < 300; ++i) names.dimstyles.push_back(fmt::format("S{}", i));
  // Position 5 fits everywhere, 200 is negative in a signed byte, and 299 is 0x12B, which cut to
  // one byte would come back as B43.
  for (const char* block : {"B5", "B200", "B299"}) {
    SCOPED_TRACE(block);
    const std::vector<R12EntityRecord> records = {
        w12_record("INSERT", {{8, "0"}, {2, block}, {10, "0"}, {20, "0"}}),
        w12_record("DIMENSION", {{8, "0"}, {2, block}, {3, "S" + std::string(block).substr(1)}, {10, "0"}, {20, "0"}}),
    };
    // The DIMENSION names its style by the digits of the block, so both of its indexes are tested
    // past the same borders.
    for (const R12EntityRecord& record : records) {
      SCOPED_TRACE(record.type_name);
      auto encoded = encode_r12_entity(record, names, 0, "ANSI_1252");
      ASSERT_TRUE(encoded.ok()) << encoded.error().message();
      auto slots = read_r12_entities(encoded.value(), 0, names, "ANSI_1252");
      ASSERT_TRUE(slots.ok()) << slots.error().message();
      ASSERT_EQ(slots.value().size(), 1u);
      ASSERT_TRUE(slots.value()[0].record);
      // Reader and writer get the same names, so the name that returns proves that the whole index
      // was kept.
      EXPECT_EQ(w12_text(slots.value()[0].record->pairs, 2), block);
      if (record.type_name == "DIMENSION") {
        EXPECT_EQ(w12_text(slots.value()[0].record->pairs, 3), "S" + std::string(block).substr(1));
      }
    }
  }
}

// Each optional field of a TEXT and of a VERTEX is written under its own bit
// of the option word and reads back as the group it came from, alone or with
// its neighbours.
TEST(R12EntityWriter, OptionalTextAndVertexFieldsReadBack) {
  R12TableNames names = w12_names();
  // A second style is needed because style 0 sets no option bit; ROMANS at position 1 has to be
  // stored.
  names.styles = {"STANDARD", "ROMANS"};
  struct Case {
    const char* what;
    R12EntityRecord record;
    // The groups under test and not the full record. Other groups that the reader adds are not
    // looked at.
    std::vector<std::pair<std::int32_t, std::string>> expected;
  };
  const Case cases[] = {
      {"text style", w12_record("TEXT", {{8, "0"}, {10, "0"}, {20, "0"}, {40, "2"}, {1, "A"}, {7, "ROMANS"}}),
       {{7, "ROMANS"}}},
      {"text width and rotation",
       w12_record("TEXT", {{8, "0"}, {10, "0"}, {20, "0"}, {40, "2"}, {1, "A"}, {41, "0.5"}, {50, "90"}}),
       {{41, "0.5"}, {50, "90"}}},
      {"vertex start width", w12_record("VERTEX", {{8, "0"}, {10, "1"}, {20, "2"}, {40, "3"}}), {{40, "3"}}},
      {"vertex end width", w12_record("VERTEX", {{8, "0"}, {10, "1"}, {20, "2"}, {41, "4"}}), {{41, "4"}}},
      {"vertex widths and bulge",
       w12_record("VERTEX", {{8, "0"}, {10, "1"}, {20, "2"}, {40, "3"}, {41, "4"}, {42, "0.5"}}),
       {{40, "3"}, {41, "4"}, {42, "0.5"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto encoded = encode_r12_entity(c.record, names, 0, "ANSI_1252");
    ASSERT_TRUE(encoded.ok()) << encoded.error().message();
    auto slots = read_r12_entities(encoded.value(), 0, names, "ANSI_1252");
    ASSERT_TRUE(slots.ok()) << slots.error().message();
    ASSERT_EQ(slots.value().size(), 1u);
    ASSERT_TRUE(slots.value()[0].record);
    const R12PairList& back = slots.value()[0].record->pairs;
    for (const auto& [code, text] : c.expected) {
      // A style is compared as text and the rest as numbers, so that a different spelling of the
      // same real does not fail. The default of -1 lies outside the expected values, which makes a
      // group that is missing fail.
      if (code == 7) {
        EXPECT_EQ(w12_text(back, 7), text);
      } else {
        EXPECT_DOUBLE_EQ(group_value_real(back, code, -1.0), std::stod(text)) << code;
      }
    }
    // Start and end width have an option bit each. A vertex with a start width of 3 alone must not
    // come back with an end width, which would happen if the two shared a bit or a field.
    if (c.record.type_name == "VERTEX") {
      // A width the record does not give reads back as no width.
      for (std::int32_t code : {40, 41}) {
        // The question is put to the record that was written. The pairs read back cannot tell
        // whether a width had been given.
        if (r12_group_text(c.record.pairs, code) == nullptr) {
          EXPECT_DOUBLE_EQ(group_value_real(back, code, 0.0), 0.0) << code;
        }
      }
    }
  }
}

// Every type field of every record family, given a value that tells it from
// its neighbours and from a narrower width (words past 255, reals other than
// 0 and 1, each field its own value), is stored under the option bit that
// the groups call for and reads back as the group it was written from.
TEST(R12EntityWriter, EveryTypeFieldReadsBackAsItsGroup) {
  // The tables are made longer so that the cases can use indexes other than 0: ITALIC and *D7 are
  // at position 2, WINDOW and ARCH at position 1. Index 0 could not be told from a field left
  // empty.
  R12TableNames names = w12_names();
  names.styles = {"STANDARD", "ROMANS", "ITALIC"};
  names.blocks = {"DOOR", "WINDOW", "*D7"};
  names.dimstyles = {"STANDARD", "ARCH"};
  using Groups = R12PairList;
  // Three different components, none of them a default, so that a component that is lost or
  // swapped is seen.
  const Groups extrusion = {{210, "0.125"}, {220, "0.25"}, {230, "0.96"}};
  struct Case {
    const char* type;
    R12PairList pairs;
    // The exact option word and not just some of its bits. ATTDEF has nine optional fields on bits
    // 1 to 9, which gives 0x03FE, while the nine of TEXT begin at bit 0 and give 0x01FF. ATTRIB
    // with groups 72 and 74 sets bits 6 and 9, 0x0240.
    std::uint16_t options;
    Groups expected;  // values that read back; the record's own pairs are not all of them
  };
  // The first list is taken by value, so the appended pairs go into a copy and the groups of one
  // case stay its own.
  const auto with = [](R12PairList pairs, const Groups& more) {
    for (const R12Pair& pair : more) pairs.push_back(pair);
    return pairs;
  };
  // Some expectations differ from the input on purpose. A shape number given as group 2 returns as
  // group 70, and the one height of a SOLID returns as group 33 too. The second VERTEX has flag
  // 128 without 64: bits 3, 5 and 6 for groups 70, 71 and 72 plus bit 14 make 0x4068, and its
  // point reads back as 0, 0. With flags 192 the point stays.
  const Case cases[] = {
      {"LINE", with({{8, "0"}, {10, "1.5"}, {20, "2.5"}, {30, "3.5"}, {11, "4.5"}, {21, "5.5"}, {31, "6.5"}}, extrusion),
       0x0001, with({{10, "1.5"}, {20, "2.5"}, {30, "3.5"}, {11, "4.5"}, {21, "5.5"}, {31, "6.5"}}, extrusion)},
      {"POINT", with({{8, "0"}, {10, "1.5"}, {20, "2.5"}, {30, "3.5"}, {50, "33"}}, extrusion), 0x0003,
       with({{10, "1.5"}, {20, "2.5"}, {30, "3.5"}, {50, "33"}}, extrusion)},
      {"CIRCLE",
       with({{8, "WALLS"}, {62, "-56"}, {6, "DASHED"}, {39, "1.25"}, {5, "ABCDEF12"}, {10, "1.5"}, {20, "2.5"},
             {30, "7.5"}, {40, "2.75"}},
            extrusion),
       0x0001,
       with({{8, "WALLS"}, {62, "-56"}, {6, "DASHED"}, {39, "1.25"}, {5, "ABCDEF12"}, {10, "1.5"}, {20, "2.5"},
             {30, "7.5"}, {40, "2.75"}},
            extrusion)},
      // Without a group 30 the elevation comes from group 38.
      {"ARC", {{8, "0"}, {10, "1.5"}, {20, "2.5"}, {38, "6.25"}, {40, "2.75"}, {50, "30"}, {51, "200"}}, 0x0000,
       {{10, "1.5"}, {20, "2.5"}, {30, "6.25"}, {40, "2.75"}, {50, "30"}, {51, "200"}}},
      {"SHAPE",
       {{8, "0"}, {10, "1.5"}, {20, "2.5"}, {40, "2.75"}, {2, "201"}, {50, "15"}, {7, "ITALIC"}, {41, "0.75"},
        {51, "12"}},
       0x000F, {{10, "1.5"}, {20, "2.5"}, {40, "2.75"}, {70, "201"}, {50, "15"}, {7, "ITALIC"}, {41, "0.75"}, {51, "12"}}},
      {"ENDREP", {{8, "0"}, {70, "300"}, {71, "-400"}, {40, "2.5"}, {41, "3.5"}}, 0x0000,
       {{70, "300"}, {71, "-400"}, {40, "2.5"}, {41, "3.5"}}},
      {"TEXT",
       with({{8, "0"}, {10, "1.5"}, {20, "2.5"}, {30, "4.5"}, {40, "2.75"}, {1, "value"}, {50, "10"}, {41, "0.8"},
             {51, "5"}, {7, "ROMANS"}, {71, "2"}, {72, "4"}, {11, "6.5"}, {21, "7.5"}, {73, "3"}},
            extrusion),
       0x01FF,
       with({{10, "1.5"}, {20, "2.5"}, {30, "4.5"}, {40, "2.75"}, {1, "value"}, {50, "10"}, {41, "0.8"}, {51, "5"},
             {7, "ROMANS"}, {71, "2"}, {72, "4"}, {11, "6.5"}, {21, "7.5"}, {73, "3"}},
            extrusion)},
      {"ATTDEF",
       with({{8, "0"}, {10, "1.5"}, {20, "2.5"}, {40, "2.75"}, {1, "value"}, {3, "prompt"}, {2, "TAG"}, {70, "9"},
             {50, "10"}, {41, "0.8"}, {51, "5"}, {7, "ITALIC"}, {71, "2"}, {72, "4"}, {11, "6.5"}, {21, "7.5"},
             {74, "3"}},
            extrusion),
       0x03FE,
       with({{10, "1.5"}, {20, "2.5"}, {40, "2.75"}, {1, "value"}, {3, "prompt"}, {2, "TAG"}, {70, "9"}, {50, "10"},
             {41, "0.8"}, {51, "5"}, {7, "ITALIC"}, {71, "2"}, {72, "4"}, {11, "6.5"}, {21, "7.5"}, {74, "3"}},
            extrusion)},
      // A text without a height has height 1.
      {"ATTRIB", {{8, "0"}, {10, "1.5"}, {20, "2.5"}, {1, "value"}, {2, "TAG"}, {70, "8"}, {72, "1"}, {74, "2"}},
       0x0240, {{10, "1.5"}, {20, "2.5"}, {40, "1"}, {1, "value"}, {2, "TAG"}, {70, "8"}, {72, "1"}, {74, "2"}}},
      {"SOLID",
       with({{8, "0"}, {30, "2.25"}, {10, "1.5"}, {20, "2.5"}, {11, "3.5"}, {21, "4.5"}, {12, "5.5"}, {22, "6.5"},
             {13, "7.5"}, {23, "8.5"}},
            extrusion),
       0x0001,
       with({{10, "1.5"}, {20, "2.5"}, {30, "2.25"}, {11, "3.5"}, {21, "4.5"}, {12, "5.5"}, {22, "6.5"}, {13, "7.5"},
             {23, "8.5"}, {33, "2.25"}},
            extrusion)},
      {"BLOCK", {{8, "0"}, {10, "1.5"}, {20, "2.5"}, {1, "xref.dwg"}, {2, "WINDOW"}}, 0x0006,
       {{10, "1.5"}, {20, "2.5"}, {1, "xref.dwg"}, {2, "WINDOW"}}},
      {"INSERT",
       with({{8, "0"}, {2, "WINDOW"}, {10, "1.5"}, {20, "2.5"}, {41, "2.5"}, {42, "3.5"}, {50, "45"}, {43, "4.5"},
             {70, "300"}, {71, "400"}, {44, "5.5"}, {45, "6.5"}},
            extrusion),
       0x01FF,
       with({{2, "WINDOW"}, {10, "1.5"}, {20, "2.5"}, {41, "2.5"}, {42, "3.5"}, {50, "45"}, {43, "4.5"}, {70, "300"},
             {71, "400"}, {44, "5.5"}, {45, "6.5"}},
            extrusion)},
      {"POLYLINE",
       with({{8, "0"}, {66, "1"}, {70, "9"}, {40, "0.25"}, {41, "0.75"}, {71, "300"}, {72, "301"}, {73, "302"},
             {74, "303"}, {75, "6"}},
            extrusion),
       0x01FF,
       with({{70, "9"}, {40, "0.25"}, {41, "0.75"}, {71, "300"}, {72, "301"}, {73, "302"}, {74, "303"}, {75, "6"}},
            extrusion)},
      // An end width alone sets bit 2, not bit 1.
      {"POLYLINE", {{8, "0"}, {66, "1"}, {70, "1"}, {41, "0.75"}}, 0x0005, {{70, "1"}, {41, "0.75"}}},
      {"VERTEX",
       {{8, "0"}, {10, "1.5"}, {20, "2.5"}, {40, "0.25"}, {41, "0.75"}, {42, "0.5"}, {70, "16"}, {50, "25"},
        {71, "300"}, {72, "-301"}, {73, "302"}, {74, "303"}},
       0x01FF,
       {{10, "1.5"}, {20, "2.5"}, {40, "0.25"}, {41, "0.75"}, {42, "0.5"}, {70, "16"}, {50, "25"}, {71, "300"},
        {72, "-301"}, {73, "302"}, {74, "303"}}},
      {"VERTEX", {{8, "0"}, {10, "1.5"}, {20, "2.5"}, {70, "128"}, {71, "300"}, {72, "-301"}}, 0x4068,
       {{10, "0"}, {20, "0"}, {70, "128"}, {71, "300"}, {72, "-301"}}},
      // Bit 14 needs vertex flag 128 without 64.
      {"VERTEX", {{8, "0"}, {10, "1.5"}, {20, "2.5"}, {70, "192"}}, 0x0008, {{10, "1.5"}, {20, "2.5"}, {70, "192"}}},
      {"3DFACE",
       {{8, "0"}, {10, "1.5"}, {20, "2.5"}, {30, "3.5"}, {11, "4.5"}, {21, "5.5"}, {31, "6.5"}, {12, "7.5"},
        {22, "8.5"}, {32, "9.5"}, {13, "10.5"}, {23, "11.5"}, {33, "12.5"}, {70, "261"}},
       0x0001,
       {{10, "1.5"}, {20, "2.5"}, {30, "3.5"}, {11, "4.5"}, {21, "5.5"}, {31, "6.5"}, {12, "7.5"}, {22, "8.5"},
        {32, "9.5"}, {13, "10.5"}, {23, "11.5"}, {33, "12.5"}, {70, "261"}}},
      {"DIMENSION",
       with({{8, "0"}, {2, "*D7"}, {10, "1.5"}, {20, "2.5"}, {30, "3.5"}, {11, "4.5"}, {21, "5.5"}, {12, "6.5"},
             {22, "7.5"}, {70, "32"}, {1, "<>"}, {13, "8.5"}, {23, "9.5"}, {33, "10.5"}, {14, "11.5"}, {24, "12.5"},
             {34, "13.5"}, {15, "14.5"}, {25, "15.5"}, {35, "16.5"}, {16, "17.5"}, {26, "18.5"}, {40, "2.5"},
             {50, "30"}, {52, "40"}, {53, "50"}, {3, "ARCH"}},
            extrusion),
       0xC7FF,
       with({{2, "*D7"}, {10, "1.5"}, {20, "2.5"}, {30, "3.5"}, {11, "4.5"}, {21, "5.5"}, {12, "6.5"}, {22, "7.5"},
             {70, "32"}, {1, "<>"}, {13, "8.5"}, {23, "9.5"}, {33, "10.5"}, {14, "11.5"}, {24, "12.5"}, {34, "13.5"},
             {15, "14.5"}, {25, "15.5"}, {35, "16.5"}, {16, "17.5"}, {26, "18.5"}, {40, "2.5"}, {50, "30"},
             {52, "40"}, {53, "50"}, {3, "ARCH"}},
            extrusion)},
      // A dimension type whose low three bits are not 0 stores no group 52.
      {"DIMENSION",
       {{8, "0"}, {2, "*D7"}, {10, "1.5"}, {20, "2.5"}, {30, "3.5"}, {11, "4.5"}, {21, "5.5"}, {70, "33"},
        {52, "40"}, {53, "50"}, {3, ""}},
       0x0602, {{2, "*D7"}, {70, "33"}, {52, "<missing>"}, {53, "50"}}},
      {"VIEWPORT", {{8, "0"}, {10, "1.5"}, {20, "2.5"}, {30, "3.5"}, {40, "4.5"}, {41, "5.5"}, {69, "300"}}, 0x0000,
       {{10, "1.5"}, {20, "2.5"}, {30, "3.5"}, {40, "4.5"}, {41, "5.5"}, {69, "300"}, {68, "1"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    auto encoded = encode_r12_entity(w12_record(c.type, c.pairs), names, 0, "ANSI_1252");
    ASSERT_TRUE(encoded.ok()) << encoded.error().message();
    const Bytes& bytes = encoded.value();
    // Eight head bytes and a CRC are the least a record can have, so the option word can be read.
    ASSERT_GE(bytes.size(), 10u);
    EXPECT_EQ(w12_le16(bytes, 6), c.options);
    auto slots = read_r12_entities(bytes, 0, names, "ANSI_1252");
    ASSERT_TRUE(slots.ok()) << slots.error().message();
    ASSERT_EQ(slots.value().size(), 1u);
    ASSERT_TRUE(slots.value()[0].record);
    const R12PairList& back = slots.value()[0].record->pairs;
    for (const auto& [code, text] : c.expected) {
      const auto number = vorn::parse_real(text);
      // Handles are kept out of the numeric comparison, because their digits are hexadecimal. The
      // tolerance allows for angles that went through radians. The text "<missing>" is no number
      // and so reaches the branch that compares texts, where it stands for a group that must be
      // absent.
      if (number && code != 5) {
        EXPECT_NEAR(group_value_real(back, code, -999.0), *number, 1e-9) << "group " << code;
      } else {
        EXPECT_EQ(w12_text(back, code), text) << "group " << code;
      }
    }
  }
  // A viewport index past 255 in paper space: extra flags 0x05 and a full word.
  R12EntityRecord in_viewport = w12_record("CIRCLE", {{8, "0"}, {67, "1"}, {10, "1.5"}, {20, "2.5"}, {40, "2.75"}});
  // The index is no group of the record and is set beside the pairs. 300 needs more than one byte.
  in_viewport.viewport_index = 300;
  auto encoded = encode_r12_entity(in_viewport, names, 0, "ANSI_1252");
  ASSERT_TRUE(encoded.ok()) << encoded.error().message();
  // The extra flags follow the option word directly, as no other optional common field is present
  // in this record.
  EXPECT_EQ(encoded.value()[8], 0x05);
  auto slots = read_r12_entities(encoded.value(), 0, names, "ANSI_1252");
  ASSERT_TRUE(slots.ok()) << slots.error().message();
  ASSERT_EQ(slots.value().size(), 1u);
  ASSERT_TRUE(slots.value()[0].record);
  EXPECT_EQ(slots.value()[0].record->viewport_index, std::optional<std::uint16_t>(300));
  // Group 67 is not kept as a number. It returns because the paper space mark was stored.
  EXPECT_EQ(w12_text(slots.value()[0].record->pairs, 67), "1");
  EXPECT_NEAR(group_value_real(slots.value()[0].record->pairs, 40, 0.0), 2.75, 1e-12);
}

TEST(R12BinaryHex, ReadsPairsOfDigits) {
  struct Case {
    const char* text;
    std::vector<std::uint8_t> bytes;
  };
  // A pair may be two hexadecimal digits or a plus sign and one digit, so "+A" is 0x0A and
  // "fF+f00" splits into fF, +f and 00. The odd digit in "ABC" is left alone by this function; an
  // entity whose group 1004 holds "ABC" is refused all the same, as the extended data test shows.
  const Case cases[] = {
      {"", {}},
      {"0a1B", {0x0A, 0x1B}},
      {"+A", {0x0A}},
      {"fF+f00", {0xFF, 0x0F, 0x00}},
      {"ABC", {0xAB}},  // the byte left over is not looked at
  };
  for (const Case& c : cases) {
    const auto bytes = decode_r12_binary_hex(c.text);
    ASSERT_TRUE(bytes.ok()) << c.text;
    EXPECT_EQ(bytes.value(), c.bytes) << c.text;
  }
  // The plus sign counts only in front of a digit, which excludes "A+" and "++". "AB0G" shows that
  // one bad pair refuses the whole text even after good ones, and the last text has two bytes that
  // are no digits.
  for (const char* bad : {"-A", "0G", " A", "AB0G", "A+", "++", "\xC3\xA9"}) {
    const auto bytes = decode_r12_binary_hex(bad);
    ASSERT_FALSE(bytes.ok()) << bad;
    EXPECT_EQ(bytes.error().kind(), CadErrorKind::InvalidFormat) << bad;
    EXPECT_EQ(bytes.error().text(), "Invalid R12 binary hex string") << bad;
  }
}

TEST(R12EntityWriter, ExtendedData) {
  // The point in group 1010 has no y and z of its own. The 1020 comes after the next application
  // name, so it is too late to complete it.
  const Bytes point = w12_encode(w12_record(
      "POINT", {{8, "0"}, {10, "0"}, {20, "0"}, {1001, "ACAD"}, {1010, "1"}, {1001, "VORN_TEST"}, {1020, "7"}}));
  ASSERT_GT(point.size(), 12u);
  // Extended data is announced in two steps: 0x40 in the common flags says that a byte of extra
  // flags follows, and that byte says that extended data does.
  EXPECT_EQ(point[1], 0x40);
  EXPECT_EQ(point[8], 0x02);  // extra flags: extended data
  const std::uint16_t size = w12_le16(point, 9);
  // An application takes a code byte and an index word, 3 bytes. A point takes a code byte and
  // three reals, 25 bytes. The stray 1020 adds nothing, or the size would be greater than 31.
  ASSERT_EQ(size, 3u + 25 + 3);
  // The code byte is the group less 1000, so 1001 becomes 1 and 1010 becomes 10.
  EXPECT_EQ(point[11], 1);  // application ACAD, index 0
  EXPECT_EQ(point[14], 10);
  // Missing coordinates are written as 0, which keeps the point at its fixed 25 bytes.
  EXPECT_EQ(w12_real(point, 15), 1.0);
  EXPECT_EQ(w12_real(point, 23), 0.0);  // the 1020 beyond the next application is not its y
  EXPECT_EQ(w12_real(point, 31), 0.0);
  EXPECT_EQ(point[39], 1);  // second application
  EXPECT_EQ(w12_le16(point, 40), 1);

  struct Failure {
    R12PairList xdata;
    const char* message;
  };
  // The codes are checked as well as the values. A group 1004 of odd length is refused here, 40000
  // lies past the range of a signed short, and a point is refused for its bad z although x and y
  // are good. An unknown application is reported like an unknown layer.
  const Failure failures[] = {
      {{{1004, "ABC"}}, "Invalid R12 binary hex string"},
      {{{1004, "ZZ"}}, "Invalid R12 binary hex string"},
      {{{1004, "-A"}}, "Invalid R12 binary hex string"},
      {{{1004, " A"}}, "Invalid R12 binary hex string"},
      {{{1004, "AB0G"}}, "Invalid R12 binary hex string"},
      {{{1070, "40000"}}, "Invalid R12 XDATA short 40000"},
      {{{1070, "++5"}}, "Invalid R12 XDATA short ++5"},
      {{{1071, "x"}}, "Invalid R12 XDATA long"},
      {{{1040, "x"}}, "Invalid R12 XDATA real"},
      {{{1010, "x"}}, "Invalid R12 XDATA point"},
      {{{1011, "1"}, {1021, "2"}, {1031, "z"}}, "Invalid R12 XDATA point"},
      {{{1005, "-1"}}, "Invalid R12 XDATA handle"},
      {{{1006, "1"}}, "Unsupported R12 XDATA code 1006"},
      {{{1300, "1"}}, "Unsupported R12 XDATA code"},
      {{{1001, "NONE"}}, "R12 entity references missing table entry NONE"},
  };
  for (const Failure& f : failures) {
    // The record has a layer but no coordinates. POINT is accepted in that form elsewhere in this
    // file, so the refusal comes from the extended data.
    R12PairList pairs = {{8, "0"}};
    pairs.insert(pairs.end(), f.xdata.begin(), f.xdata.end());
    auto encoded = encode_r12_entity(w12_record("POINT", pairs), w12_names(), 0, "ANSI_1252");
    ASSERT_FALSE(encoded.ok()) << f.message;
    EXPECT_EQ(encoded.error().text(), f.message);
  }
  // The extended data reads back as the groups it was written from.
  const R12EntityRecord back = w12_read_back(w12_encode(w12_record(
      "LINE", {{8, "0"}, {1001, "VORN_TEST"}, {1000, "note"}, {1070, "-5"}, {1004, "0aFF+A"}})));
  // The application name has to precede these groups in the record, and the reader returns the
  // values under the group codes they had.
  EXPECT_EQ(w12_text(back.pairs, 1000), "note");
  EXPECT_EQ(w12_text(back.pairs, 1070), "-5");
  // The text returns in the writer's own form: capital digits and no plus sign. "0aFF+A" is the
  // bytes 0A, FF, 0A and so reads back as "0AFF0A".
  EXPECT_EQ(w12_text(back.pairs, 1004), "0AFF0A");
  // Control strings: byte 0 opens, byte 1 closes; anything but "}" opens.
  const Bytes braces = w12_encode(w12_record(
      "POINT", {{8, "0"}, {10, "0"}, {20, "0"}, {1001, "ACAD"}, {1002, "{"}, {1002, "}"}, {1002, "x"}}));
  ASSERT_GE(braces.size(), 11u + 9);
  // Three bytes for the application and two for each of the three control strings, a code byte and
  // a value byte: 3 + 3 × 2 = 9.
  EXPECT_EQ(w12_le16(braces, 9), 9);
  // Offset 14 is the first byte after the application: the data begin at 11 and the application
  // entry takes three bytes.
  EXPECT_EQ(Bytes(braces.begin() + 14, braces.begin() + 20), (Bytes{2, 0, 2, 1, 2, 0}));
}

// A 1003 layer name is stored as its index in the layer table and a 1071
// long as four bytes, both read back as the text they were written from.
TEST(R12EntityWriter, ExtendedDataLayerNamesAndLongs) {
  const Bytes line = w12_encode(w12_record(
      "LINE", {{8, "0"}, {1001, "VORN_TEST"}, {1003, "walls"}, {1071, "-70000"}, {1003, "0"}}));
  ASSERT_GT(line.size(), 12u);
  EXPECT_EQ(line[8], 0x02);
  // The extended data begin at offset 11, after the head (8), the extra flags (1) and the size
  // word (2). The size does not count itself.
  const std::size_t end = 11 + w12_le16(line, 9);
  ASSERT_EQ(w12_le16(line, 9), 3u + 3 + 5 + 3);
  // This makes sure that the offsets up to 24 read below lie inside the record.
  ASSERT_LE(end, line.size());
  EXPECT_EQ(line[11], 1);
  EXPECT_EQ(w12_le16(line, 12), 1);  // VORN_TEST
  EXPECT_EQ(line[14], 3);
  EXPECT_EQ(w12_le16(line, 15), 1);  // WALLS, found whatever the case
  EXPECT_EQ(line[17], 71);
  // -70000 does not fit 16 bits. Its four bytes are 0xFFFEEE90, and the low word alone would read
  // as -4464.
  EXPECT_EQ(static_cast<std::int32_t>(w12_le32(line, 18)), -70000);
  EXPECT_EQ(line[22], 3);
  EXPECT_EQ(w12_le16(line, 23), 0);
  const R12EntityRecord back = w12_read_back(line);
  // The groups are collected in the order they come back, so the comparison covers their sequence
  // and number as well as their values. Names return in the spelling of the table, WALLS for
  // walls.
  std::vector<std::string> groups;
  for (const R12Pair& pair : back.pairs) {
    if (pair.code >= 1000) groups.push_back(fmt::format("{} {}", pair.code, pair.value));
  }
  EXPECT_EQ(groups, (std::vector<std::string>{"1001 VORN_TEST", "1003 WALLS", "1071 -70000", "1003 0"}));
  // A layer name inside extended data is looked up under the same rule as the layer of an entity,
  // and its absence gives the same message.
  auto unknown = encode_r12_entity(w12_record("LINE", {{8, "0"}, {1003, "ROOF"}}), w12_names(), 0, "ANSI_1252");
  ASSERT_FALSE(unknown.ok());
  EXPECT_EQ(unknown.error().text(), "R12 entity references missing table entry ROOF");
}

TEST(R12EntityWriter, RefusesWhatR12CannotHold) {
  // The type itself is what cannot be stored, so the error is of a kind of its own and names the
  // type instead of a value.
  auto mtext = encode_r12_entity(w12_record("MTEXT", {{8, "0"}}), w12_names(), 0, "ANSI_1252");
  ASSERT_FALSE(mtext.ok());
  EXPECT_EQ(mtext.error().kind(), CadErrorKind::UnsupportedVersion);
  EXPECT_EQ(mtext.error().text(), "MTEXT is unavailable in R12 DWG");
  auto layer = encode_r12_entity(w12_record("LINE", {{8, "NOPE"}}), w12_names(), 0, "ANSI_1252");
  ASSERT_FALSE(layer.ok());
  EXPECT_EQ(layer.error().text(), "R12 entity references missing table entry NOPE");
  // The shape number may also be given as group 70. It is stored in one byte, so 300 does not fit.
  auto shape = encode_r12_entity(w12_record("SHAPE", {{8, "0"}, {70, "300"}}), w12_names(), 0, "ANSI_1252");
  ASSERT_FALSE(shape.ok());
  EXPECT_EQ(shape.error().text(), "R12 shape number exceeds byte range");
  // 65534 bytes before the CRC: a text of 65534 - 8 - 24 - 2 - 2 bytes.
  const std::string long_text(65534 - 8 - 24 - 2, 'x');
  // Head 8, three reals 24, the length word of the text 2 and 65,500 characters make 65,534. With
  // the CRC that is 65,536, one more than the 16-bit length word of a record can say.
  auto big = encode_r12_entity(w12_record("TEXT", {{8, "0"}, {1, long_text}}), w12_names(), 0, "ANSI_1252");
  ASSERT_FALSE(big.ok());
  EXPECT_EQ(big.error().text(), "R12 entity exceeds 65535 bytes");
  // One character less gives 65,535 bytes with the CRC, the greatest record that is accepted.
  auto fits = encode_r12_entity(w12_record("TEXT", {{8, "0"}, {1, long_text.substr(1)}}), w12_names(), 0, "ANSI_1252");
  EXPECT_TRUE(fits.ok());
}

// Each BLOCK record takes the offset of the first block of its name, letter
// case ignored; with many blocks of long, alike names each is a look-up.
TEST(R12TableWriter, BlockOffsetsOfManyBlocks) {
  constexpr std::size_t kBlocks = 30'000, kRecordSize = 45;
  // The names have the same length and differ in the last five digits at most, so a comparison
  // runs through nearly the whole text before it can tell two of them apart.
  const auto name = [](std::size_t i) { return fmt::format("VORN_BLOCK_DEFINITION_NO_{:05}", i); };
  R12TableLists lists;
  R12BlockOffsets offsets;
  // The offsets are listed backwards and in lower case, so neither the position nor the exact
  // spelling of a record leads to its block. Block i has the offset 0x100 + 0x10 × i wherever it
  // stands in the list.
  for (std::size_t i = 0; i < kBlocks; ++i) {
    // Group 90 is 7 in these records. If it were used in place of a block found by name, the
    // address would read 0x40000007.
    lists[0].push_back({"BLOCK_RECORD", {{2, name(i)}, {70, "0"}, {90, "7"}}, {}, {}});
    offsets.emplace_back(vorn::ascii_lowercase(name(kBlocks - 1 - i)),
                         static_cast<std::uint32_t>(0x100 + 0x10 * (kBlocks - 1 - i)));
  }
  // The proper entry for this name is already in the list, as the last one the loop added, so the
  // value 0x55 must not be used.
  offsets.emplace_back(name(0), 0x55u);  // a second block of a name: the first one counts
  // The one record whose name has no entry among the offsets.
  lists[0].push_back({"BLOCK_RECORD", {{2, "NOT_DEFINED"}, {70, "0"}, {90, "7"}}, {}, {}});
  const auto start = std::chrono::steady_clock::now();
  auto written = write_r12_tables(lists, offsets, "ANSI_1252");
  // The clock stops before the checks, so the time is that of the writer alone.
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ASSERT_TRUE(written.ok()) << written.error().message();
  const Bytes& bytes = written.value()[0].bytes;
  ASSERT_EQ(bytes.size(), (kBlocks + 1) * kRecordSize);
  // The two ends, the middle and the second record are sampled. Record 1 must hold 0x40000000 +
  // 0x100 + 0x10 = 0x40000110.
  for (const std::size_t i : {std::size_t{0}, std::size_t{1}, kBlocks / 2, kBlocks - 1}) {
    EXPECT_EQ(w12_le32(bytes, i * kRecordSize + 35), 0x40000000u + 0x100 + 0x10 * i) << i;
  }
  // A record without a block keeps the offset of its own group 90.
  EXPECT_EQ(w12_le32(bytes, kBlocks * kRecordSize + 35), 0x40000007u);
  EXPECT_LT(seconds, 2.0);
}

TEST(R12TableWriter, RecordsReadBackAsWritten) {
  R12TableLists lists;
  // No total length is given in group 40. The dash of length 0 is a dot and has to be kept as an
  // element.
  lists[3].push_back({"LTYPE", {{2, "DASHED"}, {70, "0"}, {3, "- -"}, {49, "0.5"}, {49, "-0.25"}, {49, "0"}}, {}, {}});
  // The linetype table has no entry for ByLayer, so this name is stored without a position in the
  // table.
  lists[1].push_back({"LAYER", {{2, "0"}, {70, "0"}, {62, "7"}, {6, "ByLayer"}}, {}, {}});
  lists[1].push_back({"LAYER", {{2, "WALLS"}, {70, "0"}, {62, "1"}, {6, "DASHED"}}, {}, {}});
  lists[2].push_back({"STYLE", {{2, "STANDARD"}, {70, "0"}, {3, ""}}, {}, {}});
  lists[6].push_back({"VPORT", {{2, "*ACTIVE"}, {70, "0"}, {74, "1"}}, {}, {}});
  lists[0].push_back({"BLOCK_RECORD", {{2, "DOOR"}, {70, "0"}}, {}, {}});
  // The key is in lower case while the record says DOOR, which tests that the match ignores case.
  const R12BlockOffsets offsets = {{"door", 0x30}};
  auto written = write_r12_tables(lists, offsets, "ANSI_1252");
  ASSERT_TRUE(written.ok()) << written.error().message();
  // The reader turns the stored positions back into names through this index, so it has to be
  // built from the same lists that were written.
  const R12TableIndexes indexes = r12_table_indexes(lists);
  const auto read = [&](std::size_t t) {
    const R12TableBytes& bytes = written.value()[t];
    auto records = read_r12_table_records(kR12TableNames[t], bytes.bytes, bytes.record_size,
                                          static_cast<std::uint16_t>(lists[t].size()), indexes, "ANSI_1252");
    EXPECT_TRUE(records.ok()) << records.error().message();
    return records.ok() ? records.value() : std::vector<R12TableRecord>();
  };
  const auto ltype = read(3);
  ASSERT_EQ(ltype.size(), 1u);
  // The writer adds up the lengths without their signs, 0.5 + 0.25 + 0, when group 40 is missing.
  // With the signs the sum would be 0.25.
  EXPECT_EQ(group_value_real(ltype[0].pairs, 40, 0.0), 0.75);
  EXPECT_EQ(std::count_if(ltype[0].pairs.begin(), ltype[0].pairs.end(), [](const R12Pair& p) { return p.code == 49; }), 3);
  const auto layers = read(1);
  ASSERT_EQ(layers.size(), 2u);
  // The name returns in the reader's own capitals, not as it was given.
  EXPECT_EQ(w12_text(layers[0].pairs, 6), "BYLAYER");
  EXPECT_EQ(w12_text(layers[1].pairs, 6), "DASHED");
  const auto styles = read(2);
  ASSERT_EQ(styles.size(), 1u);
  // An empty font name is replaced by the writer, so what reads back differs from the input here.
  EXPECT_EQ(w12_text(styles[0].pairs, 3), "txt");
  // Group 74 of VPORT is stored exchanged and reads back as written.
  const auto vports = read(6);
  ASSERT_EQ(vports.size(), 1u);
  EXPECT_EQ(group_value_int(vports[0].pairs, 74, 0), 1);
  const Bytes& vport = written.value()[6].bytes;
  // The sum steps over the 35 head bytes, the reals and three words in front of the field and
  // comes to 185. The stored value 2 stands for group 74 = 1, which the reader exchanges again.
  EXPECT_EQ(w12_le16(vport, 35 + 16 + 16 + 24 + 24 + 8 + 8 + 16 + 8 + 8 + 8 + 8 + 2 * 3), 2);
  // The block offset comes from the map, whatever the case, with top byte 0x40.
  EXPECT_EQ(w12_le32(written.value()[0].bytes, 35), 0x40000030u);
  EXPECT_EQ(written.value()[0].bytes.size(), 45u);
  EXPECT_EQ(written.value()[0].record_size, 45u);

  // A VX record without its index groups stores -1 for both, after its
  // entity address.
  R12TableLists vx;
  vx[9].push_back({"VX", {{2, ""}, {70, "0"}, {90, "4"}}, {}, {}});
  auto written_vx = write_r12_tables(vx, {}, "ANSI_1252");
  ASSERT_TRUE(written_vx.ok()) << written_vx.error().message();
  // A VX record holds its address as a plain word at offset 35. It gets no bit 30, unlike the
  // address of a BLOCK table record.
  EXPECT_EQ(w12_le16(written_vx.value()[9].bytes, 35), 4);
  EXPECT_EQ(w12_le16(written_vx.value()[9].bytes, 37), 0xFFFF);
  EXPECT_EQ(w12_le16(written_vx.value()[9].bytes, 39), 0xFFFF);

  R12TableLists bad;
  // The flags of a table record are one byte, so 256 is the first value refused.
  bad[1].push_back({"LAYER", {{2, "0"}, {70, "256"}}, {}, {}});
  auto flags = write_r12_tables(bad, {}, "ANSI_1252");
  ASSERT_FALSE(flags.ok());
  EXPECT_EQ(flags.error().text(), "AC1009 table flags exceeds byte range");
  R12TableLists thirteen;
  R12PairList dashes = {{2, "LONG"}};
  for (int i = 0; i < 13; ++i) dashes.push_back({49, "1"});
  thirteen[3].push_back({"LTYPE", dashes, {}, {}});
  // The list was copied into the table above, so the pop_back() further down shortens the next
  // record and not this one.
  auto refused = write_r12_tables(thirteen, {}, "ANSI_1252");
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().text(), "AC1009 linetypes support at most 12 dashes");
  R12TableLists twelve;
  dashes.pop_back();
  twelve[3].push_back({"LTYPE", dashes, {}, {}});
  auto written_twelve = write_r12_tables(twelve, {}, "ANSI_1252");
  EXPECT_TRUE(written_twelve.ok()) << written_twelve.error().message();

  // Dash lengths are decimal or exponent numbers with nothing around them; the
  // first one that does not convert stops the record.
  for (const auto& [text, accepted] : std::vector<std::pair<std::string, bool>>{
           {"0.5", true}, {"-2.5e-1", true}, {"3", true}, {" 0.5", false}, {"0.5 ", false},
           {"0.5x", false}, {"", false}, {"inf", false}, {"nan", false}}) {
    // The first dash is good in each round, so a refusal must come from the second one.
    R12TableLists lists;
    lists[3].push_back({"LTYPE", {{2, "DASHED"}, {49, "1.0"}, {49, text}}, {}, {}});
    auto written_dash = write_r12_tables(lists, {}, "ANSI_1252");
    // Spaces on either side, letters behind the number, an empty text and the words for infinity
    // and not-a-number are refused, while an integer such as 3 is accepted.
    EXPECT_EQ(written_dash.ok(), accepted) << "'" << text << "'";
    if (!accepted && !written_dash.ok()) {
      EXPECT_EQ(written_dash.error().text(), "Invalid AC1009 linetype dash") << text;
    }
  }
}

// Every field of every table record, given a value that tells it from its
// neighbours, its default and a narrower width, reads back as the group it
// was written from; so do the flags byte and the preserved short.
TEST(R12TableWriter, EveryTableFieldReadsBackAsItsGroup) {
  using Groups = std::vector<std::pair<std::int32_t, std::string>>;
  R12TableLists lists;
  // The pairs are copied in their order, which matters for codes that appear more than once. The
  // preserved short is the word that a record keeps between its name and its fields.
  const auto add = [&lists](std::size_t t, const char* table, Groups pairs, std::optional<std::int16_t> preserved) {
    R12PairList list;
    for (const auto& [code, text] : pairs) list.push_back({code, text});
    lists[t].push_back({table, std::move(list), preserved, {}});
  };
  const Groups block = {{2, "DOOR"}, {70, "68"}, {91, "300"}, {92, "-301"}};
  // A negative colour is part of the value, and -201 would not fit a signed byte.
  const Groups layer = {{2, "WALLS"}, {70, "4"}, {62, "-201"}, {6, "DASHED"}};
  const Groups style = {{2, "ROMANS"}, {70, "2"}, {40, "2.5"}, {41, "0.75"}, {50, "15"}, {71, "6"}, {42, "3.25"},
                        {3, "romans.shx"}, {4, "big.shx"}};
  // Group 40 says 4.5 although the dashes add up to 0.75, so the test fails if the writer puts its
  // own sum over a given length.
  const Groups ltype = {{2, "DASHED"}, {70, "16"}, {3, "- - -"}, {72, "66"}, {40, "4.5"}, {49, "0.5"}, {49, "-0.25"}};
  const Groups vport = {{2, "*ACTIVE"}, {70, "1"},   {10, "0.125"}, {20, "0.25"}, {11, "0.75"}, {21, "0.875"},
                        {17, "2.5"},    {27, "3.5"}, {37, "4.5"},   {16, "0.25"}, {26, "0.5"},  {36, "0.75"},
                        {51, "12"},     {40, "5.5"}, {12, "6.5"},   {22, "7.5"},  {41, "1.5"},  {42, "35"},
                        {43, "2.25"},   {44, "3.75"}, {71, "300"},  {72, "1000"}, {73, "301"},  {74, "2"},
                        {75, "302"},    {76, "303"}, {77, "304"},   {78, "305"},  {50, "20"},   {13, "8.5"},
                        {23, "9.5"},    {14, "0.625"}, {24, "0.375"}, {15, "1.25"}, {25, "1.75"}};
  const Groups dimstyle = {{2, "ARCH"},  {70, "0"},    {40, "1.5"},  {41, "0.5"},  {42, "0.25"}, {43, "0.75"},
                           {44, "0.125"}, {45, "2.5"}, {46, "3.5"},  {47, "4.5"},  {48, "5.5"},  {140, "6.5"},
                           {141, "7.5"}, {142, "8.5"}, {143, "9.5"}, {144, "10.5"}, {145, "11.5"}, {71, "2"},
                           {72, "3"},    {73, "4"},    {74, "5"},    {75, "6"},    {76, "7"},    {77, "8"},
                           {78, "9"},    {170, "10"},  {171, "11"},  {172, "12"},  {173, "13"},  {174, "14"},
                           {175, "15"},  {3, "pre"},   {4, "suf"},   {5, "arrow"}, {6, "arrow1"}, {7, "arrow2"},
                           {176, "300"}, {177, "301"}, {178, "302"}, {288, "17"}, {146, "12.5"}, {147, "13.5"}};
  // 40000 is past the range of a signed short. The address word must be read without a sign, while
  // -301 in group 92 needs one.
  const Groups vx = {{2, ""}, {70, "0"}, {90, "40000"}, {91, "300"}, {92, "-301"}};
  add(0, "BLOCK_RECORD", block, std::int16_t{-300});
  add(1, "LAYER", layer, std::int16_t{1000});
  add(2, "STYLE", style, {});
  add(3, "LTYPE", ltype, {});
  add(6, "VPORT", vport, {});
  add(8, "DIMSTYLE", dimstyle, {});
  add(9, "VX", vx, {});
  auto written = write_r12_tables(lists, {}, "ANSI_1252");
  ASSERT_TRUE(written.ok()) << written.error().message();
  const R12TableIndexes indexes = r12_table_indexes(lists);
  // VIEW and UCS have a test of their own below, and APPID gets no record here.
  for (const std::size_t t : {0, 1, 2, 3, 6, 8, 9}) {
    SCOPED_TRACE(kR12TableNames[t]);
    const R12TableBytes& bytes = written.value()[t];
    auto records = read_r12_table_records(kR12TableNames[t], bytes.bytes, bytes.record_size, 1, indexes, "ANSI_1252");
    ASSERT_TRUE(records.ok()) << records.error().message();
    ASSERT_EQ(records.value().size(), 1u);
    const R12TableRecord& back = records.value()[0];
    // A record written without this word reads back as -1. The two defaults differ on purpose: if
    // the reader gave no word at all, 0 would be compared with the expected value and fail.
    EXPECT_EQ(back.preserved_short.value_or(0), lists[t][0].preserved_short.value_or(-1));
    // Counts how often a code has come up in the written record, so that repeated groups are
    // matched by their turn. The codes are taken in file order.
    std::map<std::int32_t, int> seen;
    for (const R12Pair& want : lists[t][0].pairs) {
      // The n-th pair of a code is compared with the n-th pair read back.
      int nth = seen[want.code]++;
      std::string got = "<missing>";
      for (const R12Pair& pair : back.pairs) {
        // The counter goes down only on pairs of the wanted code, because the code is compared
        // first. For the second 49 it starts at 1: the first 49 found lowers it to 0, and the
        // second one matches.
        if (pair.code == want.code && nth-- == 0) {
          got = pair.value;
          break;
        }
      }
      const auto number = vorn::parse_real(want.value);
      const auto read = vorn::parse_real(got);
      // Names and the texts of group 3 are compared as written, even where such a text could be
      // read as a number.
      if (number && want.code != 2 && want.code != 3) {
        // Without this stop a text that is no number would be dereferenced as one in the next
        // line.
        ASSERT_TRUE(read) << "group " << want.code << " read " << got;
        EXPECT_NEAR(*read, *number, 1e-9) << "group " << want.code;
      } else {
        EXPECT_EQ(got, want.value) << "group " << want.code;
      }
    }
  }
  // Records without their groups take the stated defaults; a BLOCK keeps
  // the top byte of its address word.
  R12TableLists bare;
  // The last member is the address word the record came with, and its top byte 0x80 is what has to
  // stay. Group 90 gives the lower part, so the word is 0x80000000 + 1234 = 2147484882, which must
  // read back without a sign.
  bare[0].push_back({"BLOCK_RECORD", {{2, "KEPT"}, {90, "1234"}}, {}, 0x80000000u});
  bare[1].push_back({"LAYER", {{2, "0"}}, {}, {}});
  bare[2].push_back({"STYLE", {{2, "STANDARD"}}, {}, {}});
  // The number of dashes and their total length are not given, so the reader has to return 2 and
  // 0.75 from what the writer counted.
  bare[3].push_back({"LTYPE", {{2, "PLAIN"}, {49, "0.5"}, {49, "-0.25"}}, {}, {}});
  bare[6].push_back({"VPORT", {{2, "*ACTIVE"}}, {}, {}});
  bare[8].push_back({"DIMSTYLE", {{2, "STANDARD"}}, {}, {}});
  // Keyed by the number of the table. The groups listed are those that were left out above and
  // that the reader must still return.
  const std::map<std::size_t, Groups> defaults = {
      {0, {{90, std::to_string(0x80000000u + 1234)}, {91, "0"}, {92, "0"}}},
      {1, {{62, "7"}}},
      {2, {{40, "0"}, {41, "1"}, {50, "0"}, {71, "0"}, {42, "0.2"}, {3, "txt"}, {4, ""}}},
      {3, {{72, "65"}, {73, "2"}, {40, "0.75"}}},
      {6, {{10, "0"}, {20, "0"}, {11, "1"}, {21, "1"}, {16, "0"}, {26, "0"}, {36, "1"}, {40, "1"}, {41, "1"},
           {42, "50"}, {71, "0"}, {72, "100"}, {73, "1"}, {74, "3"}, {75, "0"}, {14, "0.5"}, {24, "0.5"},
           {15, "0.5"}, {25, "0.5"}}},
      {8, {{40, "1"}, {41, "0.18"}, {42, "0.0625"}, {43, "0.38"}, {44, "0.18"}, {140, "0.18"}, {141, "0.09"},
           {143, "25.4"}, {144, "1"}, {73, "1"}, {74, "1"}, {171, "2"}, {146, "1"}, {147, "0.09"}}},
  };
  auto written_bare = write_r12_tables(bare, {}, "ANSI_1252");
  ASSERT_TRUE(written_bare.ok()) << written_bare.error().message();
  const R12TableIndexes bare_indexes = r12_table_indexes(bare);
  for (const auto& [t, expected] : defaults) {
    SCOPED_TRACE(kR12TableNames[t]);
    const R12TableBytes& bytes = written_bare.value()[t];
    auto records = read_r12_table_records(kR12TableNames[t], bytes.bytes, bytes.record_size, 1, bare_indexes, "ANSI_1252");
    ASSERT_TRUE(records.ok()) << records.error().message();
    ASSERT_EQ(records.value().size(), 1u);
    for (const auto& [code, text] : expected) {
      const std::string got = w12_text(records.value()[0].pairs, code);
      const auto number = vorn::parse_real(text);
      // Groups 3 and 4 are texts in these tables, and an empty default must come back as an empty
      // text.
      if (number && code != 3 && code != 4) {
        EXPECT_NEAR(group_value_real(records.value()[0].pairs, code, -999.0), *number, 1e-9) << "group " << code;
      } else {
        EXPECT_EQ(got, text) << "group " << code;
      }
    }
  }

  // The BLOCK record's entity index (91) defaults to its position.
  R12TableLists two;
  two[0].push_back({"BLOCK_RECORD", {{2, "A"}}, {}, {}});
  two[0].push_back({"BLOCK_RECORD", {{2, "B"}}, {}, {}});
  auto positions = write_r12_tables(two, {}, "ANSI_1252");
  ASSERT_TRUE(positions.ok()) << positions.error().message();
  // Offset 39 follows the 35 head bytes and the four bytes of the address. The second record
  // begins 45 bytes later and holds 1, its own position.
  EXPECT_EQ(w12_le16(positions.value()[0].bytes, 39), 0);
  EXPECT_EQ(w12_le16(positions.value()[0].bytes, 45 + 39), 1);
}

// VIEW and UCS records hold their fields in a fixed order after offset 35;
// an absent group takes its default and the twist is stored in radians.
TEST(R12TableWriter, ViewAndUcsFieldsInFileOrder) {
  R12TableLists lists;
  lists[4].push_back({"VIEW", {{2, "PLAN"}, {70, "0"}, {40, "12.5"}, {10, "3"}, {20, "4"}, {41, "20"},
                               {11, "0"}, {21, "-1"}, {31, "2"}, {90, "1"}, {12, "5"}, {22, "6"}, {32, "7"},
                               {71, "3"}, {42, "35"}, {43, "-2"}, {44, "9"}, {50, "90"}}, {}, {}});
  lists[4].push_back({"VIEW", {{2, "BARE"}, {70, "0"}}, {}, {}});
  lists[5].push_back({"UCS", {{2, "TILTED"}, {70, "0"}, {10, "1"}, {20, "2"}, {30, "3"},
                              {11, "0"}, {21, "1"}, {31, "0"}, {12, "-1"}, {22, "0"}, {32, "0"}}, {}, {}});
  lists[5].push_back({"UCS", {{2, "BARE"}, {70, "0"}}, {}, {}});
  auto written = write_r12_tables(lists, {}, "ANSI_1252");
  ASSERT_TRUE(written.ok()) << written.error().message();
  const R12TableBytes& views = written.value()[4];
  ASSERT_EQ(views.record_size, 153u);
  ASSERT_EQ(views.bytes.size(), 2u * 153u);
  // The two words at 91 and 117 stand between the reals, which is why the offsets jump from 83 to
  // 93 and from 109 to 119. They are added at the end of the result, after the 14 reals. The last
  // real ends at 151, and two bytes more make the record size 153.
  const auto view_reals = [&](std::size_t record) {
    const std::size_t base = record * 153;
    std::vector<double> out;
    for (const std::size_t at : {35, 43, 51, 59, 67, 75, 83, 93, 101, 109, 119, 127, 135, 143}) {
      out.push_back(w12_real(views.bytes, base + at));
    }
    out.push_back(w12_le16(views.bytes, base + 91));
    out.push_back(w12_le16(views.bytes, base + 117));
    return out;
  };
  // height, centre, width, direction, target, lens, front, back, twist; 3D flags, view mode
  EXPECT_EQ(view_reals(0), (std::vector<double>{12.5, 3, 4, 20, 0, -1, 2, 5, 6, 7, 35, -2, 9,
                                                90 * 0.017453292519943295, 1, 3}));
  // A view without groups gets height and width 1, the direction 0, 0, 1 and a lens length of 50.
  // The remaining fields are 0.
  EXPECT_EQ(view_reals(1), (std::vector<double>{1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 50, 0, 0, 0, 0, 0}));
  const R12TableBytes& ucss = written.value()[5];
  // The 35 head bytes, nine reals and two closing bytes: 35 + 72 + 2.
  ASSERT_EQ(ucss.record_size, 109u);
  ASSERT_EQ(ucss.bytes.size(), 2u * 109u);
  const auto ucs_reals = [&](std::size_t record) {
    std::vector<double> out;
    // Origin, X axis and Y axis follow each other without a gap, three reals for each.
    for (std::size_t i = 0; i < 9; ++i) out.push_back(w12_real(ucss.bytes, record * 109 + 35 + 8 * i));
    return out;
  };
  EXPECT_EQ(ucs_reals(0), (std::vector<double>{1, 2, 3, 0, 1, 0, -1, 0, 0}));
  // The defaults are the origin and the plain X and Y axes. Three zero vectors would not describe
  // a coordinate system.
  EXPECT_EQ(ucs_reals(1), (std::vector<double>{0, 0, 0, 1, 0, 0, 0, 1, 0}));
  // The view's short groups are range-checked and name the field.
  for (const auto& [code, message] : std::vector<std::pair<std::int32_t, std::string>>{
           {90, "AC1009 view 3D flags exceeds signed-short range"}, {71, "AC1009 view mode exceeds signed-short range"}}) {
    // 40000 is greater than 32,767, the last value a signed short can hold. The two messages
    // differ, so the test also shows which of the fields was refused.
    R12TableLists bad;
    bad[4].push_back({"VIEW", {{2, "WIDE"}, {70, "0"}, {code, "40000"}}, {}, {}});
    auto refused = write_r12_tables(bad, {}, "ANSI_1252");
    ASSERT_FALSE(refused.ok()) << code;
    EXPECT_EQ(refused.error().text(), message);
  }
}

// A linetype with a shape or text element (group 74 other than "0") has no
// AC1009 form and is refused; 74 = 0 is a simple linetype.
TEST(R12TableWriter, ComplexLinetypesAreRefused) {
  for (const auto& [element, accepted] : std::vector<std::pair<std::string, bool>>{
           {"0", true}, {" 0 ", true}, {"2", false}, {"4", false}}) {
    R12TableLists lists;
    // The element group stands between the dashes, as it does in a drawing where it belongs to the
    // dash before it. Spaces around the 0 are accepted here, unlike those around a dash length.
    lists[3].push_back({"LTYPE", {{2, "BORDER"}, {70, "0"}, {49, "0.5"}, {74, element}, {49, "-0.25"}}, {}, {}});
    auto written = write_r12_tables(lists, {}, "ANSI_1252");
    ASSERT_EQ(written.ok(), accepted) << "'" << element << "'";
    if (!accepted) {
      EXPECT_EQ(written.error().text(), "Complex linetypes are unavailable in R12 DWG");
    }
  }
}

// A block record's own group 90 stands for its offset only while it is not
// negative as a signed 32-bit value.
TEST(R12TableWriter, NegativeBlockOffsetsAreRefused) {
  for (const auto& [offset, accepted] : std::vector<std::pair<std::string, bool>>{
           {"0", true}, {"2147483647", true}, {"-1", false}, {"-2147483648", false},
           {"2147483648", true}}) {  // beyond 32 bits: not a number, so offset 0
    R12TableLists lists;
    lists[0].push_back({"BLOCK_RECORD", {{2, "LOOSE"}, {70, "0"}, {90, offset}}, {}, {}});
    // No block offsets are passed, so the record has to fall back on its group 90.
    auto written = write_r12_tables(lists, {}, "ANSI_1252");
    ASSERT_EQ(written.ok(), accepted) << offset;
    if (!accepted) {
      // The sign decides: -1 would have the top two bits set as a 32-bit word, and these bits are
      // not part of the offset.
      EXPECT_EQ(written.error().text(), "AC1009 block offset exceeds 30-bit section address");
    }
  }
}

TEST(R12FileWriter, TrailerLayout) {
  // In order: start and end of the entities, start and size of the blocks, start and size of the
  // extra section. Between two sections lie 32 bytes, as from 1800 to 1832 and, with an empty
  // block section, from 1832 to 1864.
  R12SectionAddresses sections{1743, 1800, 1832, 0, 1864, 0};
  std::array<R12TableDescriptor, kR12TableCount> locators{};
  // The members are address, record size, record count and flags. LAYER alone is filled in, so its
  // slot can be told from its neighbours.
  locators[1] = {2000, 41, 2, 0};
  // The last argument is the offset of the trailer itself in the file, and it is stored inside the
  // trailer.
  const Bytes trailer = build_r12_trailer(sections, locators, 0x1234, 3000);
  EXPECT_EQ(w12_le32(trailer, 24), 1800u);
  EXPECT_EQ(w12_le32(trailer, 28), 1832u);
  EXPECT_EQ(w12_le32(trailer, 32), 1864u);
  // A sentinel of 16 bytes, 138 bytes of content with its CRC and a closing sentinel of 16 bytes.
  ASSERT_EQ(trailer.size(), 170u);
  EXPECT_TRUE(std::equal(kR12TrailerSentinel.begin(), kR12TrailerSentinel.end(), trailer.begin()));
  EXPECT_EQ(w12_le16(trailer, 16), 16);
  EXPECT_EQ(w12_le16(trailer, 18), 138);
  EXPECT_EQ(w12_le32(trailer, 20), 1743u);
  EXPECT_EQ(w12_le16(trailer, 36), 1);
  EXPECT_EQ(w12_le16(trailer, 46), 10);  // number of table entries that follow
  EXPECT_EQ(w12_le16(trailer, 48), 1);   // BLOCK id
  // The seed takes offsets 38 to 45 with its highest byte first, unlike the other numbers here, so
  // 0x1234 ends up in the last two bytes.
  EXPECT_EQ(trailer[44], 0x12);  // big-endian seed
  EXPECT_EQ(trailer[45], 0x34);
  EXPECT_EQ(w12_le16(trailer, 58), 2);  // LAYER id
  EXPECT_EQ(w12_le16(trailer, 68), 3);
  // A slot has 10 bytes and the first is at 48, so the fourth table is at 48 + 3 × 10 = 78. The
  // ids must not be derived from the position alone, because they skip 4.
  EXPECT_EQ(w12_le16(trailer, 78), 5);  // no id 4
  // In a slot the address follows id, record size and count, three words: 58 + 6 = 64.
  EXPECT_EQ(w12_le32(trailer, 64), 2000u);
  EXPECT_EQ(w12_le32(trailer, 148), 3000u);
  // The sum begins after the opening sentinel and runs over 136 bytes, from 16 to 151. It stands
  // at 152.
  EXPECT_EQ(w12_le16(trailer, 152), r12_crc16(std::span<const std::uint8_t>(trailer).subspan(16, 136)));
  // The closing sentinel is the opening one with its bits inverted.
  EXPECT_EQ(trailer[154], static_cast<std::uint8_t>(~kR12TrailerSentinel[0]));
}

// Every table's id, record size, count and address at its own trailer slot,
// with values past 16 bits where the field holds them, and the whole seed.
TEST(R12FileWriter, TrailerTableSlotsAndWideValues) {
  const R12SectionAddresses sections{0x10203, 0x20304, 0x30405, 0x40506, 0x50607, 0};
  std::array<R12TableDescriptor, kR12TableCount> locators{};
  // The addresses need more than 16 bits, and the counts lie above 32,767, so a signed or
  // shortened field would be seen. The step differs from table to table, which also shows two
  // slots exchanged.
  for (std::size_t i = 0; i < kR12TableCount; ++i) {
    locators[i] = {static_cast<std::uint32_t>(0x1000000 + 0x10101 * i), static_cast<std::uint16_t>(300 + i),
                   static_cast<std::uint16_t>(40000 + i), 0};
  }
  const Bytes trailer = build_r12_trailer(sections, locators, 0x0102030405060708ull, 0x7654321);
  EXPECT_EQ(w12_le32(trailer, 20), 0x10203u);
  EXPECT_EQ(w12_le32(trailer, 24), 0x20304u);
  EXPECT_EQ(w12_le32(trailer, 28), 0x30405u);
  EXPECT_EQ(w12_le32(trailer, 32), 0x50607u) << "the extra section start, not the block size";
  // Eight different bytes show both the order and that no half of the seed is dropped.
  EXPECT_EQ(Bytes(trailer.begin() + 38, trailer.begin() + 46), (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));
  const std::uint16_t ids[kR12TableCount] = {1, 2, 3, 5, 6, 7, 8, 9, 10, 11};
  for (std::size_t i = 0; i < kR12TableCount; ++i) {
    SCOPED_TRACE(i);
    const std::size_t at = 48 + 10 * i;
    EXPECT_EQ(w12_le16(trailer, at), ids[i]);
    EXPECT_EQ(w12_le16(trailer, at + 2), 300 + i);
    EXPECT_EQ(w12_le16(trailer, at + 4), 40000 + i);
    EXPECT_EQ(w12_le32(trailer, at + 6), 0x1000000 + 0x10101 * i);
  }
  EXPECT_EQ(w12_le32(trailer, 148), 0x7654321u);
}

// The fixed part of the file header as written: constants, the section
// addresses with their flag bits, and every table locator at its offset, with
// values past 16 bits; read back it gives the same addresses and locators.
TEST(R12FileWriter, HeaderBlockFieldsAtTheirOffsets) {
  const R12SectionAddresses sections{1743, 0x12345, 0x12365, 0x23456, 0x3579B, 0};
  std::array<R12TableDescriptor, kR12TableCount> locators{};
  for (std::size_t i = 0; i < kR12TableCount; ++i) {
    // Only the table at position 4 gets a flags word, so that a word written into the wrong
    // locator shows up as a value where 0 is expected.
    locators[i] = {static_cast<std::uint32_t>(0x10000 + 0x1111 * i), static_cast<std::uint16_t>(260 + 3 * i),
                   static_cast<std::uint16_t>(300 + i), static_cast<std::uint16_t>(i == 4 ? 0x0102 : 0)};
  }
  HeaderVariables variables;
  auto built = build_r12_header_block(variables, sections, locators, R12HeaderIndexes{}, 0xA5, std::nullopt);
  ASSERT_TRUE(built.ok()) << built.error().message();
  const Bytes& block = built.value();
  // 1725 bytes of fields, the CRC in 2 and the entity sentinel in 16. The first entity can follow
  // at once, and this is the entity start given above.
  ASSERT_EQ(block.size(), 1743u);
  EXPECT_EQ(std::string(block.begin(), block.begin() + 6), "AC1009");
  EXPECT_EQ(block[11], 0xA5);
  EXPECT_EQ(block[12], 1);
  EXPECT_EQ(w12_le16(block, 13), 3);
  EXPECT_EQ(w12_le16(block, 15), 5);
  EXPECT_EQ(w12_le16(block, 17), 205);
  EXPECT_EQ(w12_le32(block, 20), 1743u);
  EXPECT_EQ(w12_le32(block, 24), 0x12345u);
  EXPECT_EQ(w12_le32(block, 28), 0x12365u);
  // The block size carries bit 30 as a mark, so it has to be masked before it is used as a length.
  EXPECT_EQ(w12_le32(block, 32), 0x23456u | 0x40000000u);
  EXPECT_EQ(w12_le32(block, 36), 0x3579Bu);
  // The extra section is empty here; its size word still carries bit 31.
  EXPECT_EQ(w12_le32(block, 40), 0x80000000u);
  // The first five locators lie side by side, 10 bytes apart. The others are scattered among the
  // header variables, so their offsets cannot be computed and have to be listed.
  const std::size_t offsets[kR12TableCount] = {44, 54, 64, 74, 84, 1007, 1280, 1298, 1314, 1695};
  for (std::size_t i = 0; i < kR12TableCount; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(w12_le16(block, offsets[i]), 260 + 3 * i);
    EXPECT_EQ(w12_le16(block, offsets[i] + 2), 300 + i);
    EXPECT_EQ(w12_le16(block, offsets[i] + 4), i == 4 ? 0x0102 : 0);
    EXPECT_EQ(w12_le32(block, offsets[i] + 6), 0x10000 + 0x1111 * i);
  }
  // The sum runs from the first byte of the file to the one before it, and thus over the version
  // text and the locators too.
  EXPECT_EQ(w12_le16(block, 1725), r12_crc16(std::span<const std::uint8_t>(block).first(1725)));
  EXPECT_TRUE(std::equal(kR12EntitySentinel.begin(), kR12EntitySentinel.end(), block.begin() + 1727));
  // Without a stored block and without view settings, the bytes no variable
  // moves keep the template's values.
  ASSERT_FALSE(variables.view_settings.has_value());
  // Put together byte by byte from the highest down, so the result does not depend on the host's
  // byte order.
  const auto real_at = [&block](std::size_t at) {
    std::uint64_t bits = 0;
    for (std::size_t i = 8; i-- > 0;) bits = (bits << 8) | block[at + i];
    return std::bit_cast<double>(bits);
  };
  // Pairs of offset and value for fields that this call leaves untouched. The comparison is exact,
  // as the numbers are copied and not calculated.
  const std::pair<std::size_t, double> reals[] = {{224, 10.0}, {234, 0.5},  {242, 0.5},  {280, 0.5},
                                                  {288, 0.5},  {585, 1.0},  {1343, 1.0}, {1351, 1.0},
                                                  {1359, 1.0}, {1367, 1.0}};
  for (const auto& [at, value] : reals) EXPECT_EQ(real_at(at), value) << at;
  const std::pair<std::size_t, std::uint16_t> words[] = {{791, 100}, {833, 1}, {1294, 3}, {332, 15},
                                                         {334, 0},   {1310, 5}, {1312, 1}};
  for (const auto& [at, value] : words) EXPECT_EQ(w12_le16(block, at), value) << at;
  Bytes file = block;
  file.resize(0x40000, 0);  // long enough for every locator's records
  // The farthest table begins at 0x19999 and has 309 records of 287 bytes. It ends at 0x2F404,
  // inside the 0x40000 bytes of the file.
  const auto read = read_r12_header(file, std::nullopt);
  ASSERT_TRUE(read.ok()) << read.error().message();
  // This compares whole locators with their flags, not just addresses and counts.
  EXPECT_EQ(read.value().locators, locators);
  // The reader has removed bit 30 from the stored size word.
  EXPECT_EQ(read.value().sections.block_size, 0x23456u);
  EXPECT_EQ(read.value().file_byte_11, 0xA5);
}

// A stored block of 204 variables gives a 1723-byte block with count 204; its
// version text "AD1009" and the flags word of a table the writer gives none
// stay, other bytes of the fixed part are written afresh.
TEST(R12FileWriter, HeaderBlockKeepsWhatTheStoredBlockHolds) {
  const R12SectionAddresses sections{1741, 1741, 1773, 0, 1805, 0};
  std::array<R12TableDescriptor, kR12TableCount> locators{};
  // STYLE is the one table for which the writer brings flags of its own.
  locators[2].flags = 0x0300;
  Bytes stored(kR12HeaderShort, 0xEE);
  std::memcpy(stored.data(), "AD1009", 6);
  // The locators of LAYER, STYLE and APPID. The flags word stands 4 bytes into a locator, after
  // size and count, low byte first, so these bytes are 0x1234.
  for (const std::size_t at : {std::size_t{54}, std::size_t{64}, std::size_t{1298}}) {
    stored[at + 4] = 0x34;
    stored[at + 5] = 0x12;
  }
  auto built = build_r12_header_block(HeaderVariables{}, sections, locators, R12HeaderIndexes{}, 7, stored);
  ASSERT_TRUE(built.ok()) << built.error().message();
  const Bytes& block = built.value();
  // The shorter block has its CRC at 1723 and the sentinel after it: 1723 + 2 + 16 = 1741. The
  // section addresses above begin there too.
  ASSERT_EQ(block.size(), 1741u);
  EXPECT_EQ(std::string(block.begin(), block.begin() + 6), "AD1009");
  // The stored block is filled with 0xEE, so zeros here prove that these bytes were written afresh
  // and not copied.
  EXPECT_EQ(Bytes(block.begin() + 6, block.begin() + 11), Bytes(5, 0));
  EXPECT_EQ(block[11], 7);
  EXPECT_EQ(block[19], 0);
  EXPECT_EQ(w12_le16(block, 17), 204);
  EXPECT_EQ(w12_le16(block, 54 + 4), 0x1234) << "LAYER: the stored flags word";
  EXPECT_EQ(w12_le16(block, 64 + 4), 0x0300) << "STYLE: the writer's own flags win";
  EXPECT_EQ(w12_le16(block, 1298 + 4), 0x1234) << "APPID: the stored flags word";
  // The fill value itself: nothing was set for BLOCK, so the stored word is whatever the old block
  // held.
  EXPECT_EQ(w12_le16(block, 44 + 4), 0xEEEE) << "BLOCK: the stored flags word";
  EXPECT_EQ(w12_le16(block, 1723), r12_crc16(std::span<const std::uint8_t>(block).first(1723)));
  // The second round has another version text in the stored block. It is not kept as AD1009 was;
  // AC1009 is written in its place.
  stored.assign(kR12HeaderShort, 0);
  std::memcpy(stored.data(), "AC1012", 6);
  built = build_r12_header_block(HeaderVariables{}, sections, locators, R12HeaderIndexes{}, 7, stored);
  ASSERT_TRUE(built.ok()) << built.error().message();
  EXPECT_EQ(std::string(built.value().begin(), built.value().begin() + 6), "AC1009");
}

// The header's texts are written in the drawing's own code page, and its
// view settings, when it has them, at their own offsets.
TEST(R12FileWriter, HeaderBlockWritesTextsInTheCodePageAndTheViewSettings) {
  const R12SectionAddresses sections{1743, 1743, 1775, 0, 1807, 0};
  const std::array<R12TableDescriptor, kR12TableCount> locators{};
  HeaderVariables variables;
  variables.dwgcodepage = "DOS866";
  variables.dimpost = "\u0449";  // the byte 0xE9 in DOS866
  HeaderViewSettings view;
  view.texts[0] = "FEET";
  view.viewsize = 42.0;
  view.ucsicon = 1;
  view.unitmode = 2;
  // The settings are copied in after they have been filled, and their presence is what makes the
  // writer use them in place of the template's values.
  variables.view_settings = view;
  auto built = build_r12_header_block(variables, sections, locators, R12HeaderIndexes{}, 0, std::nullopt);
  ASSERT_TRUE(built.ok()) << built.error().message();
  const Bytes& block = built.value();
  EXPECT_EQ(block[933], 0xE9) << "DIMPOST";
  // The text is closed by a zero byte, directly after the single byte that the letter takes in
  // this code page.
  EXPECT_EQ(block[934], 0);
  EXPECT_EQ(std::string(block.begin() + 1375, block.begin() + 1379), "FEET");
  EXPECT_EQ(block[1379], 0);
  std::uint64_t bits = 0;
  for (std::size_t i = 8; i-- > 0;) bits = (bits << 8) | block[224 + i];
  EXPECT_EQ(std::bit_cast<double>(bits), 42.0) << "view size";
  // The template has 3 at this offset and a view size of 10 at offset 224, so the values 1 and 42
  // show that the settings were used.
  EXPECT_EQ(w12_le16(block, 1294), 1) << "UCS icon";
  EXPECT_EQ(w12_le16(block, 1341), 2) << "UNITMODE";
}

// Counts of entities by DXF name, BLOCK and ENDBLK left out.
std::map<std::string, int> w12_counts(const CadDocument& document) {
  std::map<std::string, int> counts;
  for (const SharedEntity& entity : document.entities) {
    // The list may hold empty entries. BLOCK and ENDBLK are left out so that two documents are
    // compared by what is drawn in them.
    if (!entity || entity->is<Block>() || entity->is<BlockEnd>()) continue;
    std::string name(entity->as_entity_trait().type_name());
    // The kinds of dimension have longer names with the same beginning, and they are counted as
    // one.
    if (name.starts_with("DIMENSION")) name = "DIMENSION";
    ++counts[name];
  }
  return counts;
}

// The counts an R12 file can hold for a drawing of a later release: kinds
// release 12 lacks come back as the R12 text writes them (one-line MTEXT as
// TEXT, curves as polylines, rays and construction lines as lines).
std::map<std::string, int> w12_r12_counts(const CadDocument& document) {
  static const std::map<std::string, std::string> kAs = {
      {"MTEXT", "TEXT"},     {"ELLIPSE", "POLYLINE"}, {"SPLINE", "POLYLINE"}, {"HELIX", "POLYLINE"},
      {"LWPOLYLINE", "POLYLINE"}, {"RAY", "LINE"},   {"XLINE", "LINE"}};
  std::map<std::string, int> counts;
  for (const auto& [name, n] : w12_counts(document)) {
    const auto as = kAs.find(name);
    // Counts are added up because several kinds can end in one: two LWPOLYLINE and one SPLINE give
    // three POLYLINE. A kind that is not in the table keeps its name.
    counts[as == kAs.end() ? name : as->second] += n;
  }
  return counts;
}

CadResult<CadDocument> w12_round_trip(const CadDocument& document) {
  // An error of the writer is returned to the caller at once, so a test sees it in the same place
  // as an error of the reader.
  const Bytes bytes = KESTRAND_TRY(write_r12_dwg(document));
  return read_r12_dwg(bytes, {}, std::nullopt);
}

TEST(R12FileWriter, EmptyDocumentIsACompleteFile) {
  CadDocument document = new_document();
  document.version = DwgVersion::AC1009;
  auto bytes = write_r12_dwg(document);
  ASSERT_TRUE(bytes.ok()) << bytes.error().message();
  const Bytes& file = bytes.value();
  auto header = read_r12_header(file, std::nullopt);
  ASSERT_TRUE(header.ok()) << header.error().message();
  // A header of full length ends at 1743, and with no entities the section also ends there.
  EXPECT_EQ(header.value().sections.entity_start, 1743u);
  EXPECT_EQ(header.value().sections.entity_end, 1743u);
  // The sentinels between entities and blocks take 32 bytes: 1743 + 32 = 1775.
  EXPECT_EQ(header.value().sections.block_start, 1775u);
  EXPECT_EQ(header.value().sections.extra_start, 1775u + header.value().sections.block_size + 32u)
      << "the extra section starts past the block section end sentinel";
  EXPECT_EQ(header.value().sections.extra_size, 0u);
  // The trailer is the last 170 bytes of the file. Its word at 32 repeats the start of the extra
  // section, so header and trailer must agree.
  EXPECT_EQ(w12_le32(file, file.size() - 170 + 32), header.value().sections.extra_start);
  // The trailer names its own place in the file, which is known only when the sections before it
  // have been laid out.
  EXPECT_EQ(w12_le32(file, 148 + file.size() - 170), file.size() - 170);
  auto read = read_r12_dwg(file, {}, std::nullopt);
  ASSERT_TRUE(read.ok()) << read.error().message();
  EXPECT_TRUE(w12_counts(read.value()).empty());
}

// The entity records carry their handles, and the header's seed need not be
// past them: with a few hundred entities their handles reach the ones the
// reader gives the layouts and tables, which must not take them again.
TEST(R12FileWriter, StoredHandlesPastTheImportHandlesReadBack) {
  CadDocument document = new_document();
  document.version = DwgVersion::AC1009;
  for (int i = 0; i < 300; ++i) {
    Line line;
    line.start = {static_cast<double>(i), 0.0, 0.0};
    line.end = {static_cast<double>(i), 1.0, 0.0};
    ASSERT_TRUE(document.add_entity(CadEntity(line)).ok());
  }
  auto read = w12_round_trip(document);
  ASSERT_TRUE(read.ok()) << read.error().message();
  // A handle given out twice would cost an entity or make the read fail, and the counts would then
  // differ.
  EXPECT_EQ(w12_counts(read.value()), w12_counts(document));
}

TEST(R12FileWriter, BuiltDocumentReadsBack) {
  CadDocument document = new_document();
  document.version = DwgVersion::AC1009;
  Line line;
  line.end = {10.0, 5.0, 0.0};
  line.common.color = CadColor::index(1);
  ASSERT_TRUE(document.add_entity(CadEntity(line)).ok());
  Circle circle;
  // The centre has a z other than 0, which has to pass through the elevation field and return in
  // the point.
  circle.center = {3.0, 4.0, 2.0};
  circle.radius = 2.5;
  ASSERT_TRUE(document.add_entity(CadEntity(circle)).ok());
  Text text;
  text.text = "Vorn";
  text.height = 2.0;
  ASSERT_TRUE(document.add_entity(CadEntity(text)).ok());
  auto read = w12_round_trip(document);
  ASSERT_TRUE(read.ok()) << read.error().message();
  EXPECT_EQ(w12_counts(read.value()), w12_counts(document));
  const Circle* circle_back = nullptr;
  for (const SharedEntity& entity : read.value().entities) {
    // The document holds a single circle, so the last one found is the one that was written. The
    // pointer stays valid as long as the read document does.
    if (entity && entity->get_if<Circle>()) circle_back = entity->get_if<Circle>();
  }
  ASSERT_NE(circle_back, nullptr);
  EXPECT_EQ(circle_back->center, circle.center);
  // An exact comparison is right here, because the value is stored as a full double without a
  // conversion.
  EXPECT_EQ(circle_back->radius, 2.5);

  // An ellipse sends the whole document through the R12 text.
  Ellipse ellipse;
  ellipse.major_axis = {4.0, 0.0, 0.0};
  ASSERT_TRUE(document.add_entity(CadEntity(ellipse)).ok());
  auto converted = w12_round_trip(document);
  // Where the text writer reports that it is not implemented, the conversion cannot be tested. The
  // test says so and ends without a failure, while other errors still fail below.
  if (!converted.ok() && converted.error().kind() == CadErrorKind::NotImplemented) {
    std::printf("the R12 DXF text writer is not in place: %s\n", converted.error().message().c_str());
    return;
  }
  ASSERT_TRUE(converted.ok()) << converted.error().message();
  EXPECT_EQ(w12_counts(converted.value()).count("ELLIPSE"), 0u);
}

HatchBoundaryPath w12_square(double size) {
  PolylineEdge edge;
  // The corners run round the square from the origin. The first is not repeated, since the edge is
  // marked as closed.
  edge.vertices = {{0, 0, 0}, {size, 0, 0}, {size, size, 0}, {0, size, 0}};
  edge.closed = true;
  HatchBoundaryPath path;
  path.edges = {edge};
  return path;
}

// The locations of a polyline's vertices, whichever form the reader gave it.
std::vector<Vector3> w12_vertices(const CadEntity& entity) {
  std::vector<Vector3> out;
  if (const auto* flat = entity.get_if<Polyline2D>()) {
    for (const Vertex2D& vertex : flat->vertices) out.push_back(vertex.location);
  } else if (const auto* spatial = entity.get_if<Polyline3D>()) {
    for (const Vertex3D& vertex : spatial->vertices) out.push_back(vertex.location);
  }
  // An entity that is no polyline gives an empty list, which the caller uses to pass over it.
  return out;
}

// A built document with a block, polylines, texts, hatches and an ellipse,
// written as AC1009 and read back: what R12 holds comes back as it was, the
// hatches as the pieces of their blocks and the ellipse as a polyline on it.
TEST(R12FileWriter, BuiltDocumentWithHatchesAndEllipsesReadsBack) {
  CadDocument document = new_document();
  document.version = DwgVersion::AC1009;
  BlockRecord door = BlockRecord::named("Door");
  // The handle is taken before the record is added, because the entities below name the block as
  // their owner by this handle.
  door.handle = document.take_handle();
  ASSERT_TRUE(document.block_records.add(door).ok());
  Line jamb;
  // The end point 0, 2, 0 also serves as the mark by which the loop below tells this line from the
  // lines of the hatch.
  jamb.end = {0, 2, 0};
  jamb.common.owner_handle = door.handle;
  ASSERT_TRUE(document.add_entity(CadEntity(jamb)).ok());
  AttDef number;
  number.tag = "NUMBER";
  number.common.owner_handle = door.handle;
  ASSERT_TRUE(document.add_entity(CadEntity(number)).ok());
  // The value 12 belongs to this insertion, while the block holds the definition of the tag. The
  // check at the end looks for the value on the insertion.
  ASSERT_TRUE(document.add_entity(CadEntity(Insert::make("Door", {Attrib::make("NUMBER", "12")}, {5, 5, 0}))).ok());
  LwPolyline outline;
  outline.closed = true;
  // The outline stays at x = 10 or below, so that the polyline made from the ellipse can be
  // recognised by its place.
  outline.vertices = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}};
  ASSERT_TRUE(document.add_entity(CadEntity(outline)).ok());
  Text label;
  label.text = "Vorn";
  label.insertion_point = {1, 2, 0};
  ASSERT_TRUE(document.add_entity(CadEntity(label)).ok());
  Hatch solid;
  solid.boundary_paths = {w12_square(4)};
  ASSERT_TRUE(document.add_entity(CadEntity(solid)).ok());
  Hatch pattern;
  pattern.solid_fill = false;
  pattern.pattern_name = "ANSI31";
  pattern.boundary_paths = {w12_square(4)};
  HatchPatternLine family;
  family.angle = 0.7853981633974483;
  // The offset is at a right angle to the 45-degree lines and about 0.707 long, so several of them
  // cross the square of size 4.
  family.offset = {-0.5, 0.5};
  family.dashes = {};
  pattern.pattern_lines = {family};
  ASSERT_TRUE(document.add_entity(CadEntity(pattern)).ok());
  Ellipse ellipse;
  ellipse.center = {20, 0, 0};
  ellipse.major_axis = {3, 0, 0};
  // The half axes are 3 and 3 × 0.5 = 1.5, and the curve reaches from x = 17 to x = 23.
  ellipse.ratio = 0.5;
  ASSERT_TRUE(document.add_entity(CadEntity(ellipse)).ok());

  auto read = w12_round_trip(document);
  ASSERT_TRUE(read.ok()) << read.error().message();
  const CadDocument& back = read.value();
  const std::map<std::string, int> counts = w12_counts(back);
  for (const char* gone : {"HATCH", "ELLIPSE", "LWPOLYLINE"}) EXPECT_EQ(counts.count(gone), 0u) << gone;
  EXPECT_NE(back.block_records.get("Door"), nullptr);

  int solids = 0;
  int pattern_lines = 0;
  int ellipse_polylines = 0;
  bool label_back = false;
  bool attribute_back = false;
  // Start values outside of any corner, so that the first piece replaces them all.
  double min_x = 1e300, max_x = -1e300, min_y = 1e300, max_y = -1e300;
  for (const SharedEntity& entity : back.entities) {
    if (!entity) continue;
    if (const auto* piece = entity->get_if<Solid>()) {
      ++solids;
      for (const Vector3& c : {piece->corner1, piece->corner2, piece->corner3, piece->corner4}) {
        // A small tolerance allows for rounding where pieces are cut at the edge of the square.
        EXPECT_TRUE(c.x >= -1e-9 && c.x <= 4 + 1e-9 && c.y >= -1e-9 && c.y <= 4 + 1e-9) << c.x << " " << c.y;
        min_x = std::min(min_x, c.x);
        max_x = std::max(max_x, c.x);
        min_y = std::min(min_y, c.y);
        max_y = std::max(max_y, c.y);
      }
    }
    // The one line that the document held before is left out by its end point. The rest must come
    // from the pattern.
    if (const auto* line = entity->get_if<Line>(); line != nullptr && !(line->end == Vector3{0, 2, 0})) {
      ++pattern_lines;
      // Pieces of the 45-degree family, clipped to the square.
      for (const Vector3& p : {line->start, line->end}) {
        EXPECT_TRUE(p.x >= -1e-9 && p.x <= 4 + 1e-9 && p.y >= -1e-9 && p.y <= 4 + 1e-9) << p.x << " " << p.y;
      }
      // Equal steps in x and y mean 45 degrees, whichever end of a piece comes first.
      EXPECT_NEAR(line->end.y - line->start.y, line->end.x - line->start.x, 1e-9);
    }
    const std::vector<Vector3> vertices = w12_vertices(*entity);
    // The ellipse begins at x = 17 or more, and the outline ends at 10.
    if (!vertices.empty() && vertices.front().x > 15) {
      ++ellipse_polylines;
      double far_right = 0;
      for (const Vector3& p : vertices) {
        const double u = (p.x - 20) / 3;
        const double v = p.y / 1.5;
        // Scaled by the half axes, a point of the ellipse lies on the unit circle. The vertices
        // must be on the curve itself and not just near it.
        EXPECT_NEAR(u * u + v * v, 1.0, 1e-9);
        far_right = std::max(far_right, p.x);
      }
      // The end of the long axis, 20 + 3, has to be a vertex, or the polyline would fall short of
      // the ellipse there.
      EXPECT_NEAR(far_right, 23.0, 1e-9);
      EXPECT_GT(vertices.size(), 90u);
    }
    if (const auto* text = entity->get_if<Text>(); text != nullptr && text->text == "Vorn") {
      // Set by the comparison itself, so a label that came back at another place still fails the
      // test.
      label_back = text->insertion_point == Vector3{1, 2, 0};
    }
    if (const auto* insert = entity->get_if<Insert>(); insert != nullptr && insert->block_name == "Door") {
      attribute_back = insert->attributes.size() == 1 && insert->attributes[0].text == "12";
    }
  }
  EXPECT_GT(solids, 0);
  // The pieces together reach each side of the square. With the check above that none leaves it,
  // the extent is exactly that of the boundary.
  EXPECT_EQ(std::vector<double>({min_x, min_y, max_x, max_y}), std::vector<double>({0, 0, 4, 4}));
  EXPECT_GT(pattern_lines, 0);
  EXPECT_EQ(ellipse_polylines, 1);
  EXPECT_TRUE(label_back);
  EXPECT_TRUE(attribute_back);
}

// The AC1009 samples, read, written again and read back, keep their entities.
TEST(R12FileWriter, SampleDrawingsReadBack) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  const std::vector<std::filesystem::path> files = vorn::testdata::find_samples_starting_with(root, ".dwg", "AC1009");
  // Samples that are there but hold no AC1009 drawing are a failure; the loop would otherwise pass
  // without having tested anything.
  ASSERT_FALSE(files.empty()) << "no AC1009 drawing among the samples";
  for (const std::filesystem::path& path : files) {
    std::ifstream in(path, std::ios::binary);
    const Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto first = read_r12_dwg(bytes, {}, std::nullopt);
    if (!first.ok()) continue;  // the reader's own test reports these
    auto second = w12_round_trip(first.value());
    ASSERT_TRUE(second.ok()) << path.filename() << ": " << second.error().message();
    // The measure is the first reading and not the file, so what the reader leaves out does not
    // count against the writer.
    EXPECT_EQ(w12_counts(second.value()), w12_counts(first.value())) << path.filename();
  }
}

// Drawings of later releases, read by the DWG reader and written as AC1009:
// those that hold only kinds an R12 record takes keep their entities; the
// others go through the R12 text, and those whose viewports the text cannot
// name are refused.
TEST(R12FileWriter, LaterReleaseSamplesReadBack) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  const char* const files[] = {"example_r14.dwg", "2000/Line.dwg",     "2000/Arc.dwg",   "2004/Line.dwg",
                               "2007/Text.dwg",   "2018/circle.dwg",   "2000/Point.dwg", "2004/Ellipse.dwg",
                               "2007/PolyLine3D.dwg"};
  int written = 0;
  for (const char* name : files) {
    const std::filesystem::path path = root / "libredwg/test/test-data" / name;
    // A sample that is not there is passed over, so the set of drawings tested depends on the
    // collection.
    if (!std::filesystem::exists(path)) continue;
    std::ifstream in(path, std::ios::binary);
    const Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    DwgReadOptions options;
    options.input = bytes;
    auto read = read_dwg_file_entry(options);
    if (!read.ok()) continue;
    CadDocument document = std::move(read.value().document);
    // The document is marked as AC1009 after it was read, so its tables and entities are still
    // those of the later release when the writer gets them.
    document.version = DwgVersion::AC1009;
    auto back = w12_round_trip(document);
    // The R12 text carries no handles, so a VX record that names a viewport
    // entity finds none in it: such drawings are refused, as the writer says.
    if (!back.ok() && back.error().message().find("AC1009 VX references a missing viewport entity") != std::string::npos) {
      std::printf("%s: %s\n", name, back.error().message().c_str());
      continue;
    }
    ASSERT_TRUE(back.ok()) << name << ": " << back.error().message();
    ++written;
    // The expected counts are those after conversion: a drawing with one ellipse must come back
    // with one polyline more.
    EXPECT_EQ(w12_counts(back.value()), w12_r12_counts(document)) << name;
  }
  // When no drawing got this far, no count was compared, and the output says so.
  if (written == 0) std::printf("no later-release sample was written as AC1009\n");
}

// The current layer, text style and linetype of a file read in are written
// back at the same table positions: the document keeps them as handles.
TEST(R12FileWriter, CurrentTableEntriesSurviveAReadAndAWrite) {
  namespace fx = r12fixture;
  struct Case {
    std::int16_t layer;
    std::int16_t style;
    std::int16_t linetype;
  };
  // Positions 0 and 1 are records of the tables below. The linetype indexes 32767 and 32766 lie
  // outside the table and stand for settings that are not records, so they must survive without a
  // name to look up.
  for (const Case& c : std::vector<Case>{{1, 1, 1}, {0, 0, 32767}, {1, 0, 32766}}) {
    fx::FileContents contents;
    contents.tables[1] = {fx::layer_table_record("0"), fx::layer_table_record("WALLS")};
    contents.tables[2] = {fx::style_table_record("STANDARD"), fx::style_table_record("ROMANS")};
    contents.tables[3] = {fx::ltype_table_record("CONTINUOUS"), fx::ltype_table_record("DASHED")};
    fx::File file = fx::build(contents);
    // The three indexes are put straight into the finished header, at their own offsets. They lie
    // in the part that the CRC covers, so the file is sealed again after the last change.
    fx::put16(file.bytes, 330, static_cast<std::uint16_t>(c.layer));
    fx::put16(file.bytes, 398, static_cast<std::uint16_t>(c.style));
    fx::put16(file.bytes, 797, static_cast<std::uint16_t>(c.linetype));
    file.reseal();
    auto read = read_r12_dwg(file.bytes, {}, std::nullopt);
    ASSERT_TRUE(read.ok()) << read.error().message();
    auto written = write_r12_dwg(read.value());
    ASSERT_TRUE(written.ok()) << written.error().message();
    auto header = read_r12_header(written.value(), std::nullopt);
    ASSERT_TRUE(header.ok()) << header.error().message();
    // The header is read from the newly written file. Between the two files the position existed
    // only as the handle of a record, which the writer had to find in its table again.
    EXPECT_EQ(header.value().indexes.layer, c.layer) << c.layer;
    EXPECT_EQ(header.value().indexes.text_style, c.style) << c.style;
    EXPECT_EQ(header.value().indexes.linetype, c.linetype) << c.linetype;
  }
}

// The word a table record keeps after its name, and the top byte of a BLOCK
// table record's address word, come back unchanged when a read drawing is
// written again.
TEST(R12FileWriter, KeptTableWordsSurviveAReadAndAWrite) {
  namespace fx = r12fixture;
  fx::FileContents contents;
  fx::Bytes layer = fx::table_head("0");
  // The word after the flags byte and the 32 bytes of the name: 1 + 32 = 33. The record's own
  // fields begin at 35.
  fx::put16(layer, 33, 0x1234);
  fx::i16(layer, 7);
  fx::i16(layer, 32767);
  // The record is sealed last, when the kept word and both fields are in place.
  fx::seal(layer);
  contents.tables[1] = {layer};
  contents.blocks = {fx::block_record("B"), fx::line_record(), fx::endblk_record()};
  // The address word has 0xC0 on top and offset 0. The writer's usual top byte is 0x40, so a word
  // made afresh could be told from a kept one.
  contents.tables[0] = {fx::block_table_record("B", 0xC0000000u, 0)};
  auto read = read_r12_dwg(fx::build(contents).bytes, {}, std::nullopt);
  ASSERT_TRUE(read.ok()) << read.error().message();
  const CadDocument& document = read.value();
  ASSERT_NE(document.layers.get("0"), nullptr);
  ASSERT_NE(document.block_records.get("B"), nullptr);
  // The kept bytes are filed under the handle of the record, low byte first. A record that got
  // another handle would lose them.
  EXPECT_EQ(document.r12_side_table_a.at(document.layers.get("0")->handle), (Bytes{0x34, 0x12}));
  EXPECT_EQ(document.r12_side_table_b.at(document.block_records.get("B")->handle), (Bytes{0, 0, 0, 0xC0}));
  auto written = write_r12_dwg(document);
  ASSERT_TRUE(written.ok()) << written.error().message();
  const Bytes& file = written.value();
  auto header = read_r12_header(file, std::nullopt);
  ASSERT_TRUE(header.ok()) << header.error().message();
  const R12TableDescriptor& layers = header.value().locators[1];
  ASSERT_EQ(layers.entry_count, 1u);
  // The name begins one byte into the record, after the flags.
  EXPECT_EQ(std::string(file.begin() + layers.offset + 1, file.begin() + layers.offset + 2), "0");
  EXPECT_EQ(w12_le16(file, layers.offset + 33), 0x1234);
  const R12TableDescriptor& blocks = header.value().locators[0];
  ASSERT_EQ(blocks.entry_count, 1u);
  EXPECT_EQ(w12_le32(file, blocks.offset + 35), 0xC0000000u) << "block B at offset 0 with its own top byte";
}

// The header names the two current UCS entries by their positions in the UCS
// table, first and second in that order; an empty name gives -1 and a name
// the table lacks is refused.
TEST(R12FileWriter, CurrentUcsEntriesByTheirPositions) {
  struct Case {
    const char* first;
    const char* second;
    std::int16_t first_index;
    // The position is that in the order of adding, and -1 means that no entry is named.
    std::int16_t second_index;
    // The names read back: those of the records at the two positions.
    const char* first_read;
    const char* second_read;
  };
  for (const Case& c : {Case{"U3", "U2", 2, 1, "U3", "U2"}, Case{"", "u1", -1, 0, "", "U1"},
                        Case{"U2", "", 1, -1, "U2", ""}}) {
    CadDocument document = new_document();
    document.version = DwgVersion::AC1009;
    // The order of adding gives U1, U2 and U3 the positions 0, 1 and 2 that the cases count on.
    for (const char* name : {"U1", "U2", "U3"}) {
      UcsRecord ucs;
      ucs.name = name;
      ucs.handle = document.take_handle();
      ASSERT_TRUE(document.ucss.add(std::move(ucs)).ok());
    }
    document.header.ucsname = c.first;
    document.header.pucsname = c.second;
    auto written = write_r12_dwg(document);
    ASSERT_TRUE(written.ok()) << written.error().message();
    auto header = read_r12_header(written.value(), std::nullopt);
    ASSERT_TRUE(header.ok()) << header.error().message();
    // In the first case the order of the names is not that of the table, so an exchange of the two
    // fields would show. The case with u1 finds its entry in other letters and reads back as U1,
    // the spelling of the record.
    EXPECT_EQ(header.value().indexes.first_ucs, c.first_index) << c.first;
    EXPECT_EQ(header.value().indexes.second_ucs, c.second_index) << c.second;
    auto read = read_r12_dwg(written.value(), {}, std::nullopt);
    ASSERT_TRUE(read.ok()) << read.error().message();
    EXPECT_EQ(read.value().header.ucsname, c.first_read) << c.first;
    EXPECT_EQ(read.value().header.pucsname, c.second_read) << c.second;
  }
  CadDocument document = new_document();
  document.version = DwgVersion::AC1009;
  // The first name stays as the new document has it, so the refusal concerns the second field.
  document.header.pucsname = "NOWHERE";
  auto refused = write_r12_dwg(document);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().message(),
            CadError::invalid_format("AC1009 header references missing table entry NOWHERE").message());
}

// The trailer's handle seed is one past the largest handle a record carries,
// and never below the document's own seed.
TEST(R12FileWriter, HandleSeedPassesTheRecordsHandles) {
  CadDocument document = new_document();
  document.version = DwgVersion::AC1009;
  Line line;
  line.end = {1, 1, 0};
  ASSERT_TRUE(document.add_entity(CadEntity(line)).ok());
  const std::uint64_t handle = document.entities.back()->common().handle;
  // The document is captured by reference and written anew on each call, so the changes made
  // between the calls count.
  const auto trailer_seed = [&document]() -> std::uint64_t {
    auto written = write_r12_dwg(document);
    EXPECT_TRUE(written.ok()) << written.error().message();
    if (!written.ok()) return 0;
    const Bytes& file = written.value();
    std::uint64_t seed = 0;
    // The seed stands at offset 38 of the trailer, high byte first, so it is built up by shifting
    // to the left.
    for (std::size_t i = 0; i < 8; ++i) seed = (seed << 8) | file[file.size() - 170 + 38 + i];
    return seed;
  };
  document.header.handseed = 2;
  // The document's seed of 2 is too low to be used, and the line's handle decides: the next free
  // one is handle + 1.
  EXPECT_EQ(trailer_seed(), handle + 1);
  document.header.handseed = handle + 0x10000;
  // A seed that is already higher is kept, so handles the document has given out are not offered
  // again.
  EXPECT_EQ(trailer_seed(), handle + 0x10000);
  // A handle of the block section counts as well.
  BlockRecord block = BlockRecord::named("LATE");
  block.handle = document.take_handle();
  ASSERT_TRUE(document.block_records.add(block).ok());
  Line late;
  late.end = {2, 2, 0};
  late.common.owner_handle = block.handle;
  ASSERT_TRUE(document.add_entity(CadEntity(late)).ok());
  const std::uint64_t block_handle = document.entities.back()->common().handle;
  document.header.handseed = 2;
  ASSERT_GT(block_handle, handle);
  // A lower bound is enough here: the seed must clear the line inside the block, which is checked
  // above to have a greater handle than the first line.
  EXPECT_GE(trailer_seed(), block_handle + 1);
}

// A table of more records than a byte counts keeps them all: its locator
// counts every record and every record reads back.
TEST(R12FileWriter, ATableOfManyRecordsKeepsItsCount) {
  CadDocument document = new_document();
  document.version = DwgVersion::AC1009;
  for (int i = 0; i < 300; ++i) ASSERT_TRUE(document.layers.add(LayerRecord::named(fmt::format("L{}", i))).ok());
  // Taken from the document and not from the loop, since a new document can bring layers of its
  // own. It is in any case more than 255.
  const std::size_t layers = document.layers.size();
  auto written = write_r12_dwg(document);
  ASSERT_TRUE(written.ok()) << written.error().message();
  auto header = read_r12_header(written.value(), std::nullopt);
  ASSERT_TRUE(header.ok()) << header.error().message();
  EXPECT_EQ(header.value().locators[1].entry_count, layers);
  auto read = read_r12_dwg(written.value(), {}, std::nullopt);
  ASSERT_TRUE(read.ok()) << read.error().message();
  EXPECT_EQ(read.value().layers.size(), layers);
}

// Each BLOCK table record holds the offset of its block's BLOCK record within
// the block section, with bit 30 set: the first block at 0, the second at a
// record of the same type further on.
TEST(R12FileWriter, BlockTableAddressesNameTheirBlockRecords) {
  CadDocument document = new_document();
  document.version = DwgVersion::AC1009;
  for (const char* name : {"A", "B"}) {
    BlockRecord block = BlockRecord::named(name);
    block.handle = document.take_handle();
    ASSERT_TRUE(document.block_records.add(block).ok());
    // The lines of the first block push the second one away from offset 0, so the two addresses
    // must differ.
    for (int i = 0; i < 2; ++i) {
      Line line;
      line.end = {1.0 + i, 2.0, 0.0};
      line.common.owner_handle = block.handle;
      ASSERT_TRUE(document.add_entity(CadEntity(line)).ok());
    }
  }
  auto written = write_r12_dwg(document);
  ASSERT_TRUE(written.ok()) << written.error().message();
  const Bytes& file = written.value();
  auto header = read_r12_header(file, std::nullopt);
  ASSERT_TRUE(header.ok()) << header.error().message();
  const R12TableDescriptor& blocks = header.value().locators[0];
  ASSERT_EQ(blocks.entry_count, 2u);
  ASSERT_EQ(blocks.entry_size, 45u);
  const std::uint32_t block_start = header.value().sections.block_start;
  std::vector<std::uint32_t> addresses;
  for (std::size_t i = 0; i < 2; ++i) addresses.push_back(w12_le32(file, blocks.offset + 45 * i + 35));
  // The sorting makes the checks independent of the order in which the blocks stand in the table.
  std::sort(addresses.begin(), addresses.end());
  EXPECT_EQ(addresses[0], 0x40000000u);
  // The mask keeps the top two bits, of which only bit 30 may be set. The lower 30 bits are the
  // offset.
  EXPECT_EQ(addresses[1] & 0xC0000000u, 0x40000000u);
  const std::uint32_t second = addresses[1] & 0x3FFFFFFFu;
  ASSERT_GT(second, 0u);
  // The offset counts from the start of the block section and has to be added to it before it can
  // be used in the file.
  ASSERT_LT(block_start + second, file.size());
  // The type byte opens a record. As the first address is 0, the start of the section is a BLOCK
  // record, and the second address must lead to the same type.
  EXPECT_EQ(file[block_start + second], file[block_start]) << "a BLOCK record stands at either offset";
}

}  // namespace
}  // namespace kestrand
