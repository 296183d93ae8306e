// The complex line-style family: definitions, each decoded component type and
// the types left undecoded.
#include <gtest/gtest.h>

#include "io/dwg/dwg_stream_readers/object_reader.h"
#include "io/dwg/objects/object_record_builder.h"

namespace kestrand {
namespace {

using testing::RecordBuilder;

void write_head(RecordBuilder& b, std::int32_t type, bool identifier = true) {
  b.write_text("BATTING");
  b.main.write_bit_long(9);
  b.main.write_bit_long(type);
  if (identifier) {
    for (std::uint8_t i = 0; i < 16; ++i) b.main.write_raw_char(static_cast<std::uint8_t>(i + 1));
  }
}

TEST(LinetypeStyleReader, DefinitionsMatchTheClassNameIgnoringCase) {
  for (const char* name : {"LSDEFINITION", "lsdefinition"}) {
    RecordBuilder b(DwgVersion::AC1027);
    write_head(b, 0);
    b.main.write_bit(true);
    b.main.write_bit_double(0.5);
    b.main.write_bit_double(2.0);
    b.main.write_bit_long(4);
    for (bool f : {true, false, true, false}) b.main.write_bit(f);
    b.write_handle(0x60);
    MergedReader r = b.reader();
    LinetypeStyleBody out;
    DwgObjectReader::read_dwg_linetype_style(out, r, name);
    EXPECT_EQ(out.head.name, "BATTING");
    EXPECT_EQ(out.head.head_word, 9);
    EXPECT_EQ(out.head.identifier[15], 16);
    const auto* definition = std::get_if<LinetypeDefinitionBody>(&out.body);
    ASSERT_NE(definition, nullptr) << name;
    EXPECT_EQ(*definition, (LinetypeDefinitionBody{true, 0.5, 2.0, 4, {true, false, true, false}, 0x60}));
  }
}

TEST(LinetypeStyleReader, UndecodedComponentTypesAreReportedAndReadNoFurther) {
  for (const std::int32_t type : {0, 5, 7, -1}) {
    RecordBuilder b(DwgVersion::AC1018);
    write_head(b, type);
    const auto head_end = static_cast<std::int64_t>(b.main.bit_position());
    b.main.write_bit_double(3.0);
    MergedReader r = b.reader();
    LinetypeStyleBody out;
    DwgObjectReader::read_dwg_linetype_style(out, r, "LSPOINTCOMPONENT");
    EXPECT_TRUE(std::holds_alternative<std::monostate>(out.body));
    EXPECT_EQ(out.dropped_component_type, type);
    // Only the head is read: the component value after it stays unread.
    EXPECT_EQ(r.main().bit_position(), head_end) << type;
  }
}

// The identifier is read when exactly 128 main bits are left after the two
// head words, and not with one bit less.
TEST(LinetypeStyleReader, IdentifierNeeds128Bits) {
  for (const std::int64_t bits_left : {127, 128}) {
    RecordBuilder b(DwgVersion::AC1018);
    write_head(b, 5, false);
    const auto start = static_cast<std::int64_t>(b.main.bit_position());
    for (std::uint8_t i = 0; i < 16; ++i) b.main.write_raw_char(static_cast<std::uint8_t>(i + 1));
    MergedReader r = b.reader();
    r.main().set_end_limit(start + bits_left);
    LinetypeStyleBody out;
    DwgObjectReader::read_dwg_linetype_style(out, r, "LSSYMBOLCOMPONENT");
    EXPECT_EQ(out.head.identifier[15], bits_left == 128 ? 16 : 0) << bits_left;
    EXPECT_EQ(r.main().bit_position(), bits_left == 128 ? start + 128 : start) << bits_left;
  }
}

TEST(LinetypeStyleReader, ComponentBodiesByType) {
  // Type 2: three values from the main stream, three handles paired in turn.
  RecordBuilder compound(DwgVersion::AC1024);
  write_head(compound, 2);
  compound.main.write_bit_double(1.0);
  compound.main.write_raw_char(0xEE);
  compound.main.write_bit_long(3);
  for (double v : {0.25, 0.5, 0.75}) compound.main.write_bit_double(v);
  for (std::uint64_t h : {0x71, 0x72, 0x73}) compound.write_handle(h);
  MergedReader r = compound.reader();
  LinetypeStyleBody out;
  DwgObjectReader::read_dwg_linetype_style(out, r, "LSCOMPOUNDCOMPONENT");
  const auto& component = std::get<LinetypeComponentBody>(out.body);
  EXPECT_EQ(component.byte, 0xEE);
  EXPECT_EQ(std::get<LinetypeCompoundBody>(component.body).parts,
            (std::vector<std::pair<std::uint64_t, double>>{{0x71, 0.25}, {0x72, 0.5}, {0x73, 0.75}}));

  // Type 6: the pattern block, then two words, a flag and a word.
  RecordBuilder internal(DwgVersion::AC1015);
  write_head(internal, 6);
  internal.main.write_bit_double(0.0);
  internal.main.write_raw_char(1);
  internal.main.write_bit(true);
  internal.main.write_bit(false);
  internal.main.write_bit_long(3);
  internal.main.write_bit_double(1.5);
  internal.main.write_bit_double(2.5);
  internal.main.write_bit(true);  // two-bit field 2
  internal.main.write_bit(false);
  internal.main.write_bit_long(1);
  for (bool f : {true, true, false, false, true}) internal.main.write_bit(f);
  for (double v : {0.1, 0.2, 0.3}) internal.main.write_bit_double(v);
  internal.main.write_bit_long(11);
  internal.main.write_bit_long(12);
  internal.main.write_bit_long(21);
  internal.main.write_bit_long(22);
  internal.main.write_bit(true);
  internal.main.write_bit_long(23);
  MergedReader ri = internal.reader();
  DwgObjectReader::read_dwg_linetype_style(out, ri, "LSINTERNALCOMPONENT");
  const auto& body = std::get<LinetypeInternalBody>(std::get<LinetypeComponentBody>(out.body).body);
  EXPECT_EQ(body.pattern.two_bits, 2);
  EXPECT_EQ(body.pattern.word, 3);
  ASSERT_EQ(body.pattern.entries.size(), 1u);
  EXPECT_EQ(body.pattern.entries[0],
            (LinetypePatternEntry{{true, true, false, false, true}, {0.1, 0.2, 0.3}, {11, 12}}));
  EXPECT_EQ(body.words, (std::array<std::int32_t, 2>{21, 22}));
  EXPECT_TRUE(body.flag);
  EXPECT_EQ(body.last_word, 23);
  EXPECT_EQ(ri.first_stream_error(), std::nullopt);
}

// Type 4: after the entries comes the further handle, then one handle per
// entry in entry order.
TEST(LinetypeStyleReader, PointComponentReadsItsFurtherHandleBeforeTheEntryHandles) {
  RecordBuilder b(DwgVersion::AC1024);
  write_head(b, 4);
  b.main.write_bit_double(2.0);
  b.main.write_raw_char(7);
  b.main.write_bit_long(2);
  for (int i = 0; i < 2; ++i) {
    for (int f = 0; f < 6; ++f) b.main.write_bit(f == i);
    for (std::int32_t w : {1, 2, 3}) b.main.write_bit_long(w + 10 * i);
    for (double v : {0.5, 1.5, 2.5}) b.main.write_bit_double(v + i);
    b.main.write_bit_long(40 + i);
  }
  for (std::uint64_t h : {0x81, 0x82, 0x83}) b.write_handle(h);
  MergedReader r = b.reader();
  LinetypeStyleBody out;
  DwgObjectReader::read_dwg_linetype_style(out, r, "LSPOINTCOMPONENT");
  const auto& component = std::get<LinetypeComponentBody>(out.body);
  EXPECT_EQ(component.value, 2.0);
  EXPECT_EQ(component.byte, 7);
  const auto& point = std::get<LinetypePointBody>(component.body);
  EXPECT_EQ(point.further_handle, 0x81u);
  ASSERT_EQ(point.entries.size(), 2u);
  EXPECT_EQ(point.entries[0].handle, 0x82u);
  EXPECT_EQ(point.entries[1].handle, 0x83u);
  EXPECT_EQ(point.entries[1].words, (std::array<std::int32_t, 3>{11, 12, 13}));
  EXPECT_EQ(point.entries[1].last_word, 41);
  EXPECT_EQ(r.first_stream_error(), std::nullopt);
}

TEST(LinetypeStyleReader, ShortRecordsSkipTheIdentifierAndTheComponentByte) {
  // Fewer than 128 bits after the head words: no identifier. Type 1 body: BD,
  // BD, B, B, H; its first BD follows the component value directly when fewer
  // than 8 bits remain after it.
  RecordBuilder b(DwgVersion::AC1015);
  write_head(b, 1, false);
  b.main.write_bit_double(1.0);  // component value, two bits
  b.main.write_bit_double(0.0);  // two bits
  b.main.write_bit_double(1.0);
  b.main.write_bit(true);
  b.main.write_bit(true);
  b.write_handle(0x61);
  MergedReader r = b.reader();
  r.main().set_end_limit(static_cast<std::int64_t>(b.main.bit_position()));  // no padding bits
  LinetypeStyleBody out;
  DwgObjectReader::read_dwg_linetype_style(out, r, "LSSYMBOLCOMPONENT");
  EXPECT_EQ(out.head.identifier, (std::array<std::uint8_t, 16>{}));
  const auto& component = std::get<LinetypeComponentBody>(out.body);
  EXPECT_EQ(component.value, 1.0);
  EXPECT_EQ(component.byte, 0);
  EXPECT_EQ(std::get<LinetypeSymbolBody>(component.body),
            (LinetypeSymbolBody{{0.0, 1.0}, {true, true}, 0x61}));
}

// With 8 bits or more left after the component value the byte is read, even
// when the body after it is shorter than a byte: 14 bits here.
TEST(LinetypeStyleReader, ComponentByteIsReadWithEightBitsLeft) {
  RecordBuilder b(DwgVersion::AC1015);
  write_head(b, 1, false);
  b.main.write_bit_double(1.0);  // component value
  b.main.write_raw_char(0xAB);   // component byte
  b.main.write_bit_double(0.0);
  b.main.write_bit_double(1.0);
  b.main.write_bit(true);
  b.main.write_bit(false);
  b.write_handle(0x62);
  MergedReader r = b.reader();
  r.main().set_end_limit(static_cast<std::int64_t>(b.main.bit_position()));  // no padding bits
  LinetypeStyleBody out;
  DwgObjectReader::read_dwg_linetype_style(out, r, "LSSYMBOLCOMPONENT");
  const auto& component = std::get<LinetypeComponentBody>(out.body);
  EXPECT_EQ(component.byte, 0xAB);
  EXPECT_EQ(std::get<LinetypeSymbolBody>(component.body),
            (LinetypeSymbolBody{{0.0, 1.0}, {true, false}, 0x62}));
  EXPECT_EQ(r.first_stream_error(), std::nullopt);
}

// Entry counts that the record's bits allow only through its handle stream:
// the entries that are there are read, none is made past the end of the main
// data, and storage is not reserved for the thousands that are not there.
TEST(LinetypeStyleReader, EntryCountsBeyondTheMainDataStopAtItsEnd) {
  for (const std::int32_t type : {3, 4}) {
    SCOPED_TRACE(type);
    RecordBuilder b(DwgVersion::AC1024);
    write_head(b, type);
    b.main.write_bit_double(0.0);
    b.main.write_raw_char(1);
    if (type == 3) {
      b.main.write_bit(true);
      b.main.write_bit(false);
      b.main.write_bit_long(3);
      b.main.write_bit_double(1.5);
      b.main.write_bit_double(2.5);
      b.main.write_bit(true);
      b.main.write_bit(false);
    }
    b.main.write_bit_long(20000);
    for (int i = 0; i < 2; ++i) {
      for (int f = 0; f < (type == 4 ? 6 : 5); ++f) b.main.write_bit(f == 0);
      if (type == 4) {
        for (int w = 0; w < 3; ++w) b.main.write_bit_long(10 + i);
        for (double v : {0.1, 0.2, 0.3}) b.main.write_bit_double(v + i);
        b.main.write_bit_long(40 + i);
      } else {
        for (double v : {0.1, 0.2, 0.3}) b.main.write_bit_double(v + i);
        b.main.write_bit_long(10 + i);
        b.main.write_bit_long(20 + i);
      }
    }
    for (int i = 0; i < 3000; ++i) b.write_handle(0x200 + static_cast<std::uint64_t>(i));
    MergedReader r = b.reader();
    LinetypeStyleBody out;
    DwgObjectReader::read_dwg_linetype_style(out, r, type == 3 ? "LSSTROKEPATTERNCOMPONENT" : "LSPOINTCOMPONENT");
    EXPECT_TRUE(r.first_stream_error().has_value());
    const auto& component = std::get<LinetypeComponentBody>(out.body);
    if (type == 4) {
      const auto& entries = std::get<LinetypePointBody>(component.body).entries;
      ASSERT_GE(entries.size(), 2u);
      EXPECT_LE(entries.size(), 3u);
      EXPECT_EQ(entries[1].last_word, 41);
      EXPECT_LT(entries.capacity(), 100u);
    } else {
      const auto& entries = std::get<LinetypePatternBlock>(component.body).entries;
      ASSERT_GE(entries.size(), 2u);
      EXPECT_LE(entries.size(), 3u);
      EXPECT_EQ(entries[1].words, (std::array<std::int32_t, 2>{11, 21}));
      EXPECT_LT(entries.capacity(), 100u);
    }
  }
}

}  // namespace
}  // namespace kestrand
