// TEXT, ATTRIB and ATTDEF bodies: the packed text data of AC1015 and later,
// the version bytes and lock bit by release, and multi-line attributes.
#include <gtest/gtest.h>

#include "io/dwg/dwg_stream_readers/object_reader.h"
#include "io/dwg/entities/entity_record_builder.h"

namespace kestrand {
namespace {

using testing_support::EntityRecordBuilder;
using testing_support::error_of;

// With every data flag set, the packed form shrinks to the fields that have no flag: insertion
// point, extrusion, thickness, height and text. read_text also takes the style handle, which
// read_text_data leaves alone, so only tests going through the former write one.
TEST(TextReader, DataFlagsLeaveOutFieldsAtTheirUsualValues) {
  EntityRecordBuilder b(DwgVersion::AC1015);
  // A set bit means the field is absent, so 0xFF drops all eight optional fields. Height has no
  // bit and must still be written.
  b.main.write_raw_char(0xFF);
  b.main.write_2rd(3.0, 4.0);
  b.main.write_bit_extrusion(0.0, 0.0, 1.0);
  b.main.write_bit_thickness(0.0);
  b.main.write_raw_double(2.5);
  b.write_text("abc");
  b.write_handle(0x12);
  MergedReader r = b.reader();
  TextDataRecord t;
  DwgObjectReader::read_text(t, r, b.version_class());
  EXPECT_EQ(t.insertion_point, (Vector3{3.0, 4.0, 0.0}));
  // An absent alignment point stays at the origin; it does not fall back to the insertion point
  // (3, 4).
  EXPECT_EQ(t.alignment_point, (Vector3{0.0, 0.0, 0.0}));
  EXPECT_EQ(t.height, 2.5);
  // The width factor is the one optional field whose usual value is 1 instead of 0.
  EXPECT_EQ(t.width_factor, 1.0);
  EXPECT_EQ(t.rotation, 0.0);
  EXPECT_EQ(t.oblique_angle, 0.0);
  EXPECT_EQ(t.text, "abc");
  EXPECT_EQ(t.generation_flags, 0);
  EXPECT_EQ(t.horizontal_alignment, 0);
  EXPECT_EQ(t.vertical_alignment, 0);
  EXPECT_EQ(t.style_handle, 0x12u);
  // Zero bits left shows the reader consumed exactly what was written. A field read at the wrong
  // width, or skipped, would leave bits over or run past the end.
  EXPECT_EQ(r.main_bits_remaining(), 0u);
  EXPECT_EQ(error_of(r), "");
}

TEST(TextReader, EveryPackedFieldPresent) {
  for (const DwgVersion version : {DwgVersion::AC1018, DwgVersion::AC1021, DwgVersion::AC1032}) {
    SCOPED_TRACE(static_cast<int>(version));
    EntityRecordBuilder b(version);
    b.main.write_raw_char(0x00);
    // The elevation comes ahead of the points although it ends up as their Z, so the reader has to
    // hold it until both X, Y pairs are read.
    b.main.write_raw_double(7.0);  // elevation
    b.main.write_2rd(3.0, 4.0);
    // The alignment point is coded against the insertion point. X equals its default of 3.0 and Y
    // (9.0 against 4.0) does not, so one call covers the matching case and the other the differing
    // one.
    b.main.write_bit_double_with_default(3.0, 3.0);  // alignment X = insertion X
    b.main.write_bit_double_with_default(9.0, 4.0);
    b.main.write_bit_extrusion(0.0, 0.0, 1.0);
    b.main.write_bit_thickness(1.5);
    // The stored order is oblique, rotation, height, width factor. All four values differ, so
    // swapping any two reads fails an expectation.
    b.main.write_raw_double(0.2);  // oblique
    b.main.write_raw_double(0.3);  // rotation
    b.main.write_raw_double(2.0);  // height
    b.main.write_raw_double(0.8);  // width factor
    // The text goes beyond ASCII on purpose: it has to come back the same from the string form of
    // each release in the loop.
    b.write_text("Zone Ä");
    b.main.write_bit_short(2);
    b.main.write_bit_short(1);
    b.main.write_bit_short(3);
    MergedReader r = b.reader();
    TextDataRecord t;
    DwgObjectReader::read_text_data(t, r, b.version_class());
    EXPECT_EQ(t.insertion_point, (Vector3{3.0, 4.0, 7.0}));
    // Neither point stores a Z of its own; the elevation of 7 fills both.
    EXPECT_EQ(t.alignment_point, (Vector3{3.0, 9.0, 7.0}));
    EXPECT_EQ(t.extrusion, (Vector3{0.0, 0.0, 1.0}));
    EXPECT_EQ(t.thickness, 1.5);
    EXPECT_EQ(t.height, 2.0);
    EXPECT_EQ(t.oblique_angle, 0.2);
    EXPECT_EQ(t.rotation, 0.3);
    EXPECT_EQ(t.width_factor, 0.8);
    EXPECT_EQ(t.text, "Zone Ä");
    EXPECT_EQ(t.generation_flags, 2);
    EXPECT_EQ(t.horizontal_alignment, 1);
    EXPECT_EQ(t.vertical_alignment, 3);
    EXPECT_EQ(r.main_bits_remaining(), 0u);
    EXPECT_EQ(error_of(r), "");
  }
}

// One data-flags bit at a time: only the field of that bit is left out and
// takes its usual value; every other field is read.
TEST(TextReader, EachDataFlagBitLeavesOutItsOwnField) {
  for (int bit = 0; bit < 8; ++bit) {
    // Bit 3, for example, gives 0x08: the rotation is neither written nor expected, and the other
    // seven optional fields are.
    const std::uint8_t absent = static_cast<std::uint8_t>(1u << bit);
    SCOPED_TRACE(static_cast<int>(absent));
    EntityRecordBuilder b(DwgVersion::AC1018);
    BitWriter& w = b.main;
    w.write_raw_char(absent);
    if (!(absent & 0x01)) w.write_raw_double(7.0);
    w.write_2rd(3.0, 4.0);
    if (!(absent & 0x02)) {
      // Both values differ from their defaults (3.0 and 4.0), so an alignment point wrongly taken
      // from the insertion point would show.
      w.write_bit_double_with_default(5.0, 3.0);
      w.write_bit_double_with_default(9.0, 4.0);
    }
    w.write_bit_extrusion(0.0, 0.0, 1.0);
    w.write_bit_thickness(0.0);
    if (!(absent & 0x04)) w.write_raw_double(0.2);
    if (!(absent & 0x08)) w.write_raw_double(0.3);
    // Written unconditionally, between two flagged fields: no flag bit covers the height.
    w.write_raw_double(2.0);
    if (!(absent & 0x10)) w.write_raw_double(0.8);
    b.write_text("t");
    if (!(absent & 0x20)) w.write_bit_short(2);
    if (!(absent & 0x40)) w.write_bit_short(4);
    if (!(absent & 0x80)) w.write_bit_short(3);
    MergedReader r = b.reader();
    TextDataRecord t;
    DwgObjectReader::read_text_data(t, r, b.version_class());
    const double z = (absent & 0x01) ? 0.0 : 7.0;
    EXPECT_EQ(t.insertion_point, (Vector3{3.0, 4.0, z}));
    // Without the alignment bits X and Y are 0, but Z still follows the elevation. For flag 0x02
    // the expected point is (0, 0, 7); for 0x01 it is (5, 9, 0).
    EXPECT_EQ(t.alignment_point, (absent & 0x02) ? Vector3(0.0, 0.0, z) : Vector3(5.0, 9.0, z));
    EXPECT_EQ(t.oblique_angle, (absent & 0x04) ? 0.0 : 0.2);
    EXPECT_EQ(t.rotation, (absent & 0x08) ? 0.0 : 0.3);
    EXPECT_EQ(t.height, 2.0);
    EXPECT_EQ(t.width_factor, (absent & 0x10) ? 1.0 : 0.8);
    EXPECT_EQ(t.text, "t");
    EXPECT_EQ(t.generation_flags, (absent & 0x20) ? 0 : 2);
    EXPECT_EQ(t.horizontal_alignment, (absent & 0x40) ? 0 : 4);
    EXPECT_EQ(t.vertical_alignment, (absent & 0x80) ? 0 : 3);
    EXPECT_EQ(r.main_bits_remaining(), 0u);
    EXPECT_EQ(error_of(r), "");
  }
}

// The R14 layout stores every field, so no field can fall back to a usual value. The alignment
// point is a plain pair, not coded against the insertion point, and the numbers after the points
// are bit doubles.
TEST(TextReader, R14FormHasNoDataFlags) {
  EntityRecordBuilder b(DwgVersion::AC1014);
  b.main.write_bit_double(5.0);
  b.main.write_2rd(1.0, 2.0);
  b.main.write_2rd(3.0, 4.0);
  b.main.write_bd_point(0.0, 0.6, 0.8);
  // Thickness, oblique angle, rotation, height, width factor.
  for (double v : {0.5, 0.1, 0.2, 3.0, 0.9}) b.main.write_bit_double(v);
  b.write_text("R14");
  // Generation flags, then horizontal, then vertical alignment.
  for (std::int16_t v : {4, 2, 1}) b.main.write_bit_short(v);
  MergedReader r = b.reader();
  TextDataRecord t;
  DwgObjectReader::read_text_data(t, r, 1);
  EXPECT_EQ(t.insertion_point, (Vector3{1.0, 2.0, 5.0}));
  EXPECT_EQ(t.alignment_point, (Vector3{3.0, 4.0, 5.0}));
  EXPECT_EQ(t.extrusion, (Vector3{0.0, 0.6, 0.8}));
  EXPECT_EQ(t.thickness, 0.5);
  EXPECT_EQ(t.oblique_angle, 0.1);
  EXPECT_EQ(t.rotation, 0.2);
  EXPECT_EQ(t.height, 3.0);
  EXPECT_EQ(t.width_factor, 0.9);
  EXPECT_EQ(t.text, "R14");
  EXPECT_EQ(t.generation_flags, 4);
  EXPECT_EQ(t.horizontal_alignment, 2);
  EXPECT_EQ(t.vertical_alignment, 1);
  EXPECT_EQ(r.main_bits_remaining(), 0u);
}

// The shortest text data an attribute can start with, ending in the style handle because the
// attribute readers take it too. Callers append the attribute's own fields straight after it.
void write_minimal_text_data(EntityRecordBuilder& b, std::string_view text) {
  b.main.write_raw_char(0xFF);
  b.main.write_2rd(0.0, 0.0);
  b.main.write_bit_extrusion(0.0, 0.0, 1.0);
  b.main.write_bit_thickness(0.0);
  b.main.write_raw_double(1.0);
  b.write_text(text);
  b.write_handle(0x12);
}

// The two additions start at different releases: the lock bit at AC1021, the version bytes at
// AC1024. AC1021 is therefore the case with a lock bit and no version byte, which a single shared
// release check would get wrong.
TEST(AttributeReaders, VersionBytesAndLockBitByRelease) {
  struct Case {
    DwgVersion version;
    bool attdef;
  };
  const Case cases[] = {
      {DwgVersion::AC1015, false}, {DwgVersion::AC1021, false}, {DwgVersion::AC1024, false},
      {DwgVersion::AC1015, true},  {DwgVersion::AC1021, true},  {DwgVersion::AC1027, true},
  };
  for (const Case& c : cases) {
    // Folds both case fields into one trace number, so ATTRIB and ATTDEF of the same release stay
    // apart in a failure message.
    SCOPED_TRACE(static_cast<int>(c.version) * 10 + c.attdef);
    const bool versioned = version_at_least(c.version, DwgVersion::AC1024);
    const bool lock = version_at_least(c.version, DwgVersion::AC1021);
    EntityRecordBuilder b(c.version);
    write_minimal_text_data(b, "value");
    if (versioned) b.main.write_raw_char(9);
    b.write_text("TAG");
    b.main.write_bit_short(12);
    b.main.write_raw_char(0x09);
    if (lock) b.main.write_bit(true);
    if (c.attdef) {
      // An ATTDEF stores a second version byte in front of its prompt. If it were not read, the
      // prompt and the bits left would no longer match.
      if (versioned) b.main.write_raw_char(9);
      b.write_text("Prompt?");
    }
    MergedReader r = b.reader();
    AttributeRecord a;
    if (c.attdef) {
      DwgObjectReader::read_attdef(a, r, b.version_class(), c.version);
    } else {
      DwgObjectReader::read_attrib(a, r, b.version_class(), c.version);
    }
    EXPECT_EQ(a.data.text, "value");
    EXPECT_EQ(a.data.style_handle, 0x12u);
    EXPECT_EQ(a.version, versioned ? 9 : 0);
    // No type byte is written for these releases, so the value 1 (single line) has to come from
    // the reader.
    EXPECT_EQ(a.attribute_type, 1);
    EXPECT_FALSE(a.embedded_mtext.has_value());
    EXPECT_EQ(a.tag, "TAG");
    EXPECT_EQ(a.field_length, 12);
    EXPECT_EQ(a.flags, 0x09);
    EXPECT_EQ(a.lock_position, lock);
    EXPECT_EQ(a.prompt, c.attdef ? "Prompt?" : "");
    EXPECT_EQ(r.main_bits_remaining(), 0u);
    EXPECT_EQ(error_of(r), "");
  }
}

// The embedded MTEXT of a multi-line attribute: a bare common part (no owner,
// reactors or dictionary) and a short body without columns.
void write_embedded_mtext(EntityRecordBuilder& b, std::string_view text) {
  BitWriter& w = b.main;
  w.write_2bits(1);
  w.write_bit_long(0);
  // A set bit says there is no extension dictionary, so no handle is written for one.
  w.write_bit(true);
  w.write_bit(false);
  w.write_color(CadColor::by_layer(), CadTransparency::by_layer(), false);
  w.write_bit_double(1.0);
  b.write_handle(0x40);
  // Linetype, material and plot style flags are all 0. A value of 3 would announce a handle, and
  // every later handle would then be read one place off.
  w.write_2bits(0);
  w.write_2bits(0);
  w.write_raw_char(0);
  w.write_2bits(0);
  for (int i = 0; i < 3; ++i) w.write_bit(false);
  w.write_bit_short(0);
  w.write_raw_char(0);
  w.write_bd_point(0.0, 0.0, 0.0);
  w.write_bd_point(0.0, 0.0, 1.0);
  w.write_bd_point(1.0, 0.0, 0.0);
  for (double v : {10.0, 0.0, 1.0}) w.write_bit_double(v);
  w.write_bit_short(1);
  w.write_bit_short(1);
  w.write_bit_double(0.0);
  w.write_bit_double(0.0);
  b.write_text(text);
  b.write_handle(0x41);
  w.write_bit_short(1);
  w.write_bit_double(1.0);
  w.write_bit(false);
  // Background flags of 0: no background fields follow.
  w.write_bit_long(0);
  w.write_bit(false);  // no context block
}

TEST(AttributeReaders, MultiLineAttributeOfAC1032) {
  struct Case {
    const char* name;
    std::uint8_t type;
    std::int16_t annotation_size;
  };
  // Types from 2 up carry an embedded MTEXT; type 4 is paired with a size of 3 to reach the
  // annotation fields as well.
  const Case cases[] = {{"single line", 1, 0}, {"multi line", 2, 0}, {"multi line with annotation data", 4, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EntityRecordBuilder b(DwgVersion::AC1032);
    write_minimal_text_data(b, "first");
    b.main.write_raw_char(1);
    b.main.write_raw_char(c.type);
    if (c.type >= 2) {
      write_embedded_mtext(b, "line one\\Pline two");
      // The size is stored even when it is 0; only the bytes, the handle and the closing word
      // depend on it.
      b.main.write_bit_short(c.annotation_size);
      if (c.annotation_size > 0) {
        const std::uint8_t data[3] = {1, 2, 3};
        b.main.write_raw_bytes(data);
        b.write_handle(0x50);
        b.main.write_bit_short(7);
      }
    }
    // The tag follows the variable-length part, so reading it correctly shows that the embedded
    // MTEXT and annotation data were consumed to their exact end.
    b.write_text("TAG");
    b.main.write_bit_short(0);
    b.main.write_raw_char(0);
    b.main.write_bit(false);
    MergedReader r = b.reader();
    AttributeRecord a;
    DwgObjectReader::read_attrib(a, r, 5, DwgVersion::AC1032);
    EXPECT_EQ(a.attribute_type, c.type);
    EXPECT_EQ(a.embedded_mtext.has_value(), c.type >= 2);
    // The embedded MTEXT's text replaces the "first" read from the plain text data.
    EXPECT_EQ(a.data.text, c.type >= 2 ? "line one\\Pline two" : "first");
    if (a.embedded_mtext) {
      EXPECT_TRUE(a.embedded_mtext->no_context);
    }
    EXPECT_EQ(a.tag, "TAG");
    EXPECT_EQ(r.main_bits_remaining(), 0u);
    EXPECT_EQ(error_of(r), "");
  }
}

}  // namespace
}  // namespace kestrand
