// Section objects, coordination models, position markers and layout print
// configurations built with the bit writer, including truncated records.
#include <gtest/gtest.h>

#include "io/dwg/dwg_stream_readers/object_reader.h"
#include "io/dwg/dwg_stream_readers/object_reader/entities/section_object_readers.h"
#include "io/dwg/entities/entity_record_builder.h"

namespace kestrand {
namespace {

using testing_support::EntityRecordBuilder;
using testing_support::error_of;

// Writes the fields shared by the section tests and stops just before the front vertex count, so
// each test continues with its own counts. The order is the one the reader expects.
void write_section_head(EntityRecordBuilder& b) {
  b.main.write_bit_long(70001);  // state
  b.main.write_bit_long(70002);  // flags
  b.write_text("Section A");
  b.main.write_bd_point(0.0, 0.0, 1.0);
  b.main.write_bit_double(10.0);
  b.main.write_bit_double(-5.0);
  b.main.write_bit_short(30);
  b.main.write_bit_short(0);  // colour: BS, BL, RC from AC1018
  // The top byte C3 marks an indexed colour with the index in the low byte, so this must come back
  // as CadColor::index(6), not as an RGB value.
  b.main.write_bit_long(static_cast<std::int32_t>(0xC3000000u | 6u));
  // Both names follow: they are read and dropped, and the vertex counts come
  // after them.
  b.main.write_raw_char(3);
  b.write_text("Magenta");
  b.write_text("Book");
}

// The two lists are stored one after the other, each behind its own count. Their points differ in
// y, 1.0 for the front and 2.0 for the back, so exchanged lists would show. The {0, 0} case checks
// that an empty list still uses up its count.
TEST(SectionObjectReader, VertexListsAndSettings) {
  struct Case {
    std::int32_t front;
    std::int32_t back;
  };
  for (const Case& c : {Case{0, 0}, Case{2, 1}}) {
    EntityRecordBuilder b(DwgVersion::AC1024);
    write_section_head(b);
    b.main.write_bit_long(c.front);
    for (int i = 0; i < c.front; ++i) b.main.write_bd_point(i, 1.0, 0.0);
    b.main.write_bit_long(c.back);
    for (int i = 0; i < c.back; ++i) b.main.write_bd_point(i, 2.0, 0.0);
    // Both counts 0: the settings handle follows the second count directly.
    b.write_handle(0x44);
    MergedReader r = b.reader();
    SectionObjectRecord out;
    DwgObjectReader::read_section_object(out, r);
    EXPECT_EQ(error_of(r), "");
    EXPECT_EQ(out.name, "Section A");
    EXPECT_EQ(out.state, 70001u);
    EXPECT_EQ(out.flags, 70002u);
    EXPECT_EQ(out.vertical_direction, (Vector3{0.0, 0.0, 1.0}));
    EXPECT_EQ(out.top_height, 10.0);
    EXPECT_EQ(out.bottom_height, -5.0);
    EXPECT_EQ(out.indicator_transparency, 30);
    EXPECT_EQ(out.indicator_color, CadColor::index(6));
    std::vector<Vector3> front;
    std::vector<Vector3> back;
    for (int i = 0; i < c.front; ++i) front.push_back({static_cast<double>(i), 1.0, 0.0});
    for (int i = 0; i < c.back; ++i) back.push_back({static_cast<double>(i), 2.0, 0.0});
    EXPECT_EQ(out.vertices, front);
    EXPECT_EQ(out.back_line_vertices, back);
    EXPECT_EQ(out.settings, 0x44u);
    EXPECT_EQ(r.main().bits_remaining(), 0u);
  }
}

// Without a handle stream the settings handle is read from the main stream,
// right after the second vertex count.
TEST(SectionObjectReader, SettingsHandleInTheMainStreamFollowsTheSecondCount) {
  EntityRecordBuilder b(DwgVersion::AC1018);
  write_section_head(b);
  b.main.write_bit_long(0);
  b.main.write_bit_long(0);
  b.main.write_handle_reference(4, 0x44);
  // A marker behind the handle: it reads back as 77 only if the handle was taken from this stream
  // at its exact length.
  b.main.write_bit_short(77);
  BitReader main(make_dwg_bytes(b.main.to_bytes()), b.version);
  // to_bytes() yields whole bytes, so the last one may hold padding. The limit ends the stream at
  // the last bit written and keeps padding from being read as data.
  main.set_end_limit(static_cast<std::int64_t>(b.main.bit_position()));
  MergedReader r(std::move(main), std::nullopt, std::nullopt);
  SectionObjectRecord out;
  DwgObjectReader::read_section_object(out, r);
  EXPECT_TRUE(out.vertices.empty());
  EXPECT_TRUE(out.back_line_vertices.empty());
  EXPECT_EQ(out.settings, 0x44u);
  EXPECT_EQ(r.read_bit_short(), 77);
  EXPECT_EQ(error_of(r), "");
}

// The record ends right after the count, so none of the 5000 points exists. The reader must reject
// the count and leave the list empty, not fill it with 5000 default points.
TEST(SectionObjectReader, VertexCountBeyondTheRecord) {
  EntityRecordBuilder b(DwgVersion::AC1018);
  write_section_head(b);
  b.main.write_bit_long(5000);
  MergedReader r = b.reader();
  SectionObjectRecord out;
  DwgObjectReader::read_section_object(out, r);
  EXPECT_TRUE(out.vertices.empty());
  EXPECT_NE(error_of(r).find("Invalid DWG array count 5000"), std::string::npos);
}

TEST(CoordinationModelReader, OneShortOneHandleSeventeenReals) {
  EntityRecordBuilder b(DwgVersion::AC1027);
  b.main.write_bit_short(3);
  b.write_handle(0x55);
  // Each real equals its position, so a shift by one is visible: 0 to 15 fill the transform and 16
  // has to land in last_real.
  for (int i = 0; i < 17; ++i) b.main.write_bit_double(i);
  MergedReader r = b.reader();
  CoordinationModelRecord out;
  DwgObjectReader::read_coordination_model(out, r);
  EXPECT_EQ(error_of(r), "");
  EXPECT_EQ(out.version, 3);
  EXPECT_EQ(out.definition, 0x55u);
  EXPECT_EQ(out.transform[0], 0.0);
  EXPECT_EQ(out.transform[15], 15.0);
  EXPECT_EQ(out.last_real, 16.0);
  EXPECT_EQ(r.main().bits_remaining(), 0u);
}

// A clear bit means no MTEXT bytes at all, so the 77 written behind it must still be unread when
// the body ends.
TEST(PositionMarkerReader, EndsAfterTheMTextBitWhenItIsClear) {
  EntityRecordBuilder b(DwgVersion::AC1024);
  b.main.write_bit_long(2);
  b.main.write_bd_point(1.0, 2.0, 3.0);
  b.main.write_bit_double(0.5);
  b.write_text("note");
  b.main.write_bit_double(0.25);
  b.main.write_bit(true);
  b.main.write_raw_char(1);
  b.main.write_bit(false);
  b.main.write_bit_short(77);
  MergedReader r = b.reader();
  PositionMarkerRecord out;
  DwgObjectReader::read_position_marker(out, r, b.version_class(), b.version);
  EXPECT_EQ(error_of(r), "");
  EXPECT_EQ(out.marker_type, 2u);
  EXPECT_EQ(out.position, (Vector3{1.0, 2.0, 3.0}));
  EXPECT_EQ(out.scale, 0.5);
  EXPECT_EQ(out.notes, "note");
  EXPECT_EQ(out.landing_gap, 0.25);
  EXPECT_TRUE(out.frame_text);
  EXPECT_EQ(out.text_alignment, 1u);
  EXPECT_FALSE(out.has_mtext);
  EXPECT_FALSE(out.mtext.has_value());
  EXPECT_EQ(r.read_bit_short(), 77);
}

// With the bit set the embedded MTEXT body follows at once and takes the bits
// after it.
TEST(PositionMarkerReader, EmbeddedMTextFollowsTheSetBit) {
  EntityRecordBuilder b(DwgVersion::AC1018);
  b.main.write_bit_long(2);
  b.main.write_bd_point(1.0, 2.0, 3.0);
  b.main.write_bit_double(0.5);
  b.write_text("note");
  b.main.write_bit_double(0.25);
  b.main.write_bit(false);
  b.main.write_raw_char(0);
  b.main.write_bit(true);
  const auto after_bit = static_cast<std::int64_t>(b.main.bit_position());
  // Ten bits are far too few for an MTEXT body, so the test makes no claim about its contents or
  // the error. It checks only that a body was created and that the read moved past the bit.
  b.main.write_bit_short(77);
  MergedReader r = b.reader();
  PositionMarkerRecord out;
  DwgObjectReader::read_position_marker(out, r, b.version_class(), b.version);
  EXPECT_TRUE(out.has_mtext);
  EXPECT_TRUE(out.mtext.has_value());
  EXPECT_GT(r.main().bit_position(), after_bit);
}

// The record stops after the alignment byte. Reading the bit past the end must give false, so no
// MTEXT is attempted, while the overrun is still reported as an error.
TEST(PositionMarkerReader, MissingMTextBitCountsAsClear) {
  EntityRecordBuilder b(DwgVersion::AC1018);
  b.main.write_bit_long(2);
  b.main.write_bd_point(1.0, 2.0, 3.0);
  b.main.write_bit_double(0.5);
  b.write_text("note");
  b.main.write_bit_double(0.25);
  b.main.write_bit(true);
  b.main.write_raw_char(1);
  MergedReader r = b.reader();
  PositionMarkerRecord out;
  DwgObjectReader::read_position_marker(out, r, b.version_class(), b.version);
  EXPECT_FALSE(out.has_mtext);
  EXPECT_FALSE(out.mtext.has_value());
  EXPECT_FALSE(error_of(r).empty());
}

TEST(LayoutPrintConfigReader, ReadsTwoShortsOnly) {
  EntityRecordBuilder b(DwgVersion::AC1032);
  b.main.write_bit_short(4);
  b.main.write_bit_short(93);
  // Stays in the stream for the last check. The value exceeds 16 bits, so it comes back whole only
  // if exactly two shorts were taken before it.
  b.main.write_bit_long(123456);
  MergedReader r = b.reader();
  LayoutPrintConfigRecord out;
  DwgObjectReader::read_layout_print_config(out, r);
  EXPECT_EQ(out.short_a, 4);
  EXPECT_EQ(out.short_93, 93);
  // Neither this value nor raw_record is stored in the stream; after the read they must be 255 and
  // empty.
  EXPECT_EQ(out.source_version, 255u);
  EXPECT_EQ(out.raw_record, std::nullopt);
  EXPECT_EQ(r.read_bit_long(), 123456);
}

}  // namespace
}  // namespace kestrand
