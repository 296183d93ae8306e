// VISUALSTYLE bodies in the fixed form and the property-list form.
#include <gtest/gtest.h>

#include "io/dwg/dwg_stream_readers/object_reader.h"
#include "io/dwg/objects/object_record_builder.h"

namespace kestrand {
namespace {

using testing::RecordBuilder;

// Builds VISUALSTYLE records value by value with RecordBuilder, parses them through
// DwgObjectReader::read_visual_style and compares the resulting VisualStyleBody with what was
// written. AC1024 and later store a list of values, each followed by an operation word, while
// AC1018 and AC1021 store a fixed sequence that the reader still has to present as a property
// list. The values carry no type tag in the stream, so the writes must follow the exact order and
// width the reader uses, and one mismatch shifts whatever comes behind it. The last test cuts the
// records short and checks that the shape of the list survives.
TEST(VisualStyleReader, PropertyListForm) {
  // The position of a letter is the property index: 0 to 27 make up the AC1024 list, and 28 to 57
  // follow in the later versions. Inserting a letter moves the indices asserted below.
  const std::string_view codes = "LLLLDDCLLCCLLDLCDLLLCLLLBLDLBBBBBBBBBLDDLCLLCBLLLBLCDLTBDD";
  for (const DwgVersion version : {DwgVersion::AC1024, DwgVersion::AC1027, DwgVersion::AC1032}) {
    SCOPED_TRACE(testing::version_name(version));
    RecordBuilder b(version);
    b.write_text("Realistic");
    b.main.write_bit_long(7);
    b.main.write_bit_short(3);
    b.main.write_bit(true);
    // The count is not written to the record, so the reader has to derive it from the version.
    const std::size_t count = version == DwgVersion::AC1024 ? 28 : 58;
    for (std::size_t i = 0; i < count; ++i) {
      switch (codes[i]) {
        // Each long encodes its own index, so a field filled from the wrong property shows up:
        // edge_model must be 107 because it is property 7, and edge_style 108 because it is
        // property 8.
        case 'L': b.main.write_bit_long(static_cast<std::int32_t>(100 + i)); break;
        case 'D': b.main.write_bit_double(0.5); break;
        case 'C': b.main.write_cmc_color(CadColor::index(static_cast<std::uint8_t>(i))); break;
        case 'B': b.main.write_bit(true); break;
        default: b.write_text("shadow"); break;
      }
      if (i == 5) {
        // In a bit short the two-bit prefix 3 means 256 with no payload behind it, so these two
        // bits are the complete operation word.
        b.main.write_2bits(3);  // operation 256
      } else {
        b.main.write_bit_short(0);
      }
    }
    MergedReader r = b.reader();
    VisualStyleBody out;
    DwgObjectReader::read_visual_style(out, r, b.version_class(), version);
    EXPECT_EQ(out.description, "Realistic");
    EXPECT_EQ(out.style_type, 7);
    EXPECT_EQ(out.leading_word, 3);
    EXPECT_TRUE(out.internal_flag);
    ASSERT_EQ(out.properties.size(), count);
    EXPECT_EQ(out.face_lighting_model, 100);
    EXPECT_EQ(out.face_lighting_quality, 101);
    EXPECT_EQ(out.face_color_mode, 102);
    EXPECT_EQ(out.face_modifiers, 103);
    EXPECT_EQ(out.edge_model, 107);
    EXPECT_EQ(out.edge_style, 108);
    EXPECT_EQ(out.properties[5].operation, 256);
    EXPECT_EQ(out.properties[6].value, VisualStyleValue::Value(CadColor::index(6)));
    EXPECT_EQ(out.properties[24].value, VisualStyleValue::Value(true));
    if (count == 58) {
      EXPECT_EQ(out.properties[54].value, VisualStyleValue::Value(std::string("shadow")));
    }
    EXPECT_EQ(r.first_stream_error(), std::nullopt);
  }
}

TEST(VisualStyleReader, FixedFormUpToAC1021) {
  for (const DwgVersion version : {DwgVersion::AC1018, DwgVersion::AC1021}) {
    RecordBuilder b(version);
    b.write_text("Hidden");
    b.main.write_bit_long(1);
    // This value and the next two feed named fields, not the property list, whose first entry is
    // the 0.6 written after them.
    b.main.write_bit_long(2);
    b.main.write_bit_long(3);
    b.main.write_bit_long(4);
    b.main.write_bit_double(0.6);
    b.main.write_bit_double(30.0);
    b.main.write_cmc_color(CadColor::index(1));
    // 5, 6 and 7 do not enter the property list either, which goes from colour 1 straight to
    // colour 2; 5 is expected in face_modifiers and 7 in edge_style.
    b.main.write_bit_long(5);
    b.main.write_bit_long(6);
    b.main.write_bit_long(7);
    b.main.write_cmc_color(CadColor::index(2));
    b.main.write_cmc_color(CadColor::index(3));
    b.main.write_bit_long(8);
    b.main.write_bit_double(1.0);
    b.main.write_bit_long(9);
    b.main.write_cmc_color(CadColor::index(4));
    b.main.write_bit_double(0.0);
    b.main.write_bit_short(10);
    b.main.write_bit_short(11);
    b.main.write_bit_long(12);
    b.main.write_cmc_color(CadColor::index(5));
    b.main.write_bit_short(13);
    // One raw byte in the stream, but the expected list entry is a 32-bit 14, so the kind of an
    // entry need not match its stored width.
    b.main.write_raw_char(14);
    b.main.write_bit_short(15);
    b.main.write_bit(true);
    b.main.write_bit_short(16);
    b.main.write_bit_short(17);
    b.main.write_bit_long(18);
    b.main.write_bit_long(19);
    b.main.write_bit_long(20);
    // Only AC1021 stores this real. The flag written next becomes internal_flag, so taking or
    // skipping the real in the wrong version would misalign it. AC1018 still gets a last entry of
    // 0.0, which keeps the list at 24 entries in both versions.
    if (version == DwgVersion::AC1021) b.main.write_bit_double(0.25);
    b.main.write_bit(true);
    MergedReader r = b.reader();
    VisualStyleBody out;
    DwgObjectReader::read_visual_style(out, r, b.version_class(), version);
    EXPECT_EQ(out.face_lighting_model, 2);
    EXPECT_EQ(out.face_color_mode, 4);
    EXPECT_EQ(out.face_modifiers, 5);
    EXPECT_EQ(out.edge_style, 7);
    EXPECT_EQ(out.leading_word, 2);
    // The list in stream order, each entry with its kind and operation 1.
    using V = VisualStyleValue::Value;
    // The integer types are spelled out because variants compare equal only when they hold the
    // same alternative: a 16-bit 10 does not equal a 32-bit 10.
    const std::vector<V> expected = {
        V(0.6), V(30.0), V(CadColor::index(1)), V(CadColor::index(2)), V(CadColor::index(3)),
        V(std::int32_t{8}), V(1.0), V(std::int32_t{9}), V(CadColor::index(4)), V(0.0),
        V(std::int16_t{10}), V(std::int16_t{11}), V(std::int32_t{12}), V(CadColor::index(5)), V(std::int16_t{13}),
        V(std::int32_t{14}), V(std::int16_t{15}), V(true), V(std::int16_t{16}), V(std::int16_t{17}),
        V(std::int32_t{18}), V(std::int32_t{19}), V(std::int32_t{20}),
        V(version == DwgVersion::AC1021 ? 0.25 : 0.0)};
    ASSERT_EQ(out.properties.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(out.properties[i].value, expected[i]) << i;
      // The fixed form stores no operation words, so the reader has to supply the 1 itself.
      EXPECT_EQ(out.properties[i].operation, 1) << i;
    }
    EXPECT_TRUE(out.internal_flag);
    EXPECT_EQ(r.first_stream_error(), std::nullopt);
  }
}

// A record cut short after its first values still gives the whole property
// list of its form, each entry of its own kind (zero past the cut), and the
// cut is recorded.
TEST(VisualStyleReader, ShortRecordKeepsTheFullList) {
  // Kinds by entry: S 16-bit, L 32-bit, D real, B flag, C colour, T text.
  const std::string_view fixed_kinds = "DDCCCLDLCDSSLCSLSBSSLLLD";
  const std::string_view later_kinds = "LLLLDDCLLCCLLDLCDLLLCLLLBLDLBBBBBBBBBLDDLCLLCBLLLBLCDLTBDD";
  const auto kind_of = [](const VisualStyleValue::Value& value) {
    // The letters stand in the order of the alternatives in VisualStyleValue::Value, since index()
    // selects the letter. Reordering the variant means reordering this string.
    constexpr std::string_view kKinds = "SLDBCT";
    return kKinds[value.index()];
  };
  struct Case {
    DwgVersion version;
    std::string_view kinds;
  };
  for (const Case& c : {Case{DwgVersion::AC1018, fixed_kinds}, Case{DwgVersion::AC1024, later_kinds.substr(0, 28)},
                        Case{DwgVersion::AC1032, later_kinds}}) {
    SCOPED_TRACE(testing::version_name(c.version));
    RecordBuilder b(c.version);
    b.write_text("Cut");
    b.main.write_bit_long(3);
    if (b.version_class() >= 5) {
      b.main.write_bit_short(2);
      b.main.write_bit(false);
      b.main.write_bit_long(5);  // property 0, then the record ends before its operation word
    } else {
      for (std::int32_t v : {5, 6, 7}) b.main.write_bit_long(v);
      b.main.write_bit_double(0.5);  // list entry 0, the last value in the record
    }
    MergedReader r = b.reader();
    VisualStyleBody out;
    DwgObjectReader::read_visual_style(out, r, b.version_class(), c.version);
    EXPECT_TRUE(r.first_stream_error().has_value());
    // Both branches write 5 as the first long after the style type, so one expectation serves both
    // forms.
    EXPECT_EQ(out.face_lighting_model, 5);
    ASSERT_EQ(out.properties.size(), c.kinds.size());
    for (std::size_t i = 0; i < c.kinds.size(); ++i) EXPECT_EQ(kind_of(out.properties[i].value), c.kinds[i]) << i;
    // The value before the cut is kept; the one after it reads as zero.
    using V = VisualStyleValue::Value;
    if (b.version_class() >= 5) {
      EXPECT_EQ(out.properties[0].value, V(std::int32_t{5}));
      EXPECT_EQ(out.properties[1].value, V(std::int32_t{0}));
    } else {
      EXPECT_EQ(out.properties[0].value, V(0.5));
      EXPECT_EQ(out.properties[1].value, V(0.0));
    }
  }
}

}  // namespace
}  // namespace kestrand
