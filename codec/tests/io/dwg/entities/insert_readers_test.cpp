// INSERT and MINSERT bodies: the packed scale of AC1015 and later.
#include <gtest/gtest.h>

#include <bit>
#include <functional>

#include "io/dwg/dwg_stream_readers/object_reader.h"
#include "io/dwg/entities/entity_record_builder.h"

namespace kestrand {
namespace {

using testing_support::EntityRecordBuilder;
using testing_support::error_of;

// From AC1018 the attribute count follows the has-attributes bit.
void write_insert_tail(EntityRecordBuilder& b, bool has_attributes = true) {
  b.main.write_bit_double(0.5);               // rotation
  b.main.write_bd_point(0.0, 0.6, 0.8);       // extrusion, three BD
  b.main.write_bit(has_attributes);
  // Class 3 is where the count begins. 70002 does not fit in 16 bits, so a reader that took the
  // count as a short could not return it.
  if (has_attributes && b.version_class() >= 3) b.main.write_bit_long(70002);
  // The handle goes through the builder rather than b.main, so the MINSERT tests can append their
  // array values to main after this call.
  b.write_handle(0x1F);                       // block header
}

// Each case writes the two-bit code and whatever values that code calls for; the point before it
// and the tail after it are the same for all cases. A code that consumed the wrong number of bits
// would shift the rotation and the fields behind it.
TEST(InsertReader, PackedScaleCodes) {
  struct Case {
    const char* name;
    std::function<void(BitWriter&)> write_scale;
    Vector3 expected;
  };
  const Case cases[] = {
      {"code 3: no values", [](BitWriter& w) { w.write_2bits(3); }, {1.0, 1.0, 1.0}},
      {"code 1: Y and Z against 1.0",
       [](BitWriter& w) {
         w.write_2bits(1);
         // X is not stored under code 1 and comes out as 1.0. Y and Z equal their default, so each
         // is just a two-bit code with no value behind it.
         w.write_bit_double_with_default(1.0, 1.0);
         w.write_bit_double_with_default(1.0, 1.0);
       },
       {1.0, 1.0, 1.0}},
      {"code 2: one value for all",
       [](BitWriter& w) {
         w.write_2bits(2);
         w.write_raw_double(2.5);
       },
       {2.5, 2.5, 2.5}},
      {"code 0: mirrored",
       [](BitWriter& w) {
         w.write_2bits(0);
         w.write_raw_double(-1.0);
         // The default for Y and Z is the X just stored. A reader that defaulted to 1.0 would
         // return (-1, 1, 1) here.
         w.write_bit_double_with_default(-1.0, -1.0);
         w.write_bit_double_with_default(-1.0, -1.0);
       },
       {-1.0, -1.0, -1.0}},
      {"code 0: Y against X",
       [](BitWriter& w) {
         w.write_2bits(0);
         w.write_raw_double(2.0);
         // Y differs from X and needs stored bits, while Z equals X. Taking Y as the default for Z
         // would give 3.0 instead of 2.0.
         w.write_bit_double_with_default(3.0, 2.0);
         w.write_bit_double_with_default(2.0, 2.0);
       },
       {2.0, 3.0, 2.0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EntityRecordBuilder b(DwgVersion::AC1015);
    b.main.write_bd_point(10.0, 20.0, 0.0);
    c.write_scale(b.main);
    write_insert_tail(b);
    MergedReader r = b.reader();
    InsertRecord insert;
    DwgObjectReader::read_insert(insert, r, b.version_class());
    EXPECT_EQ(insert.insertion_point, (Vector3{10.0, 20.0, 0.0}));
    EXPECT_EQ(insert.scale, c.expected);
    EXPECT_EQ(insert.rotation, 0.5);
    EXPECT_EQ(insert.extrusion, (Vector3{0.0, 0.6, 0.8}));
    EXPECT_TRUE(insert.has_attributes);
    EXPECT_EQ(insert.block_header, 0x1Fu);
    // Catches a reader that stops short of the end of the record; a read past the end shows up in
    // the error text instead.
    EXPECT_EQ(r.main_bits_remaining(), 0u);
    EXPECT_EQ(error_of(r), "");
  }
}

// The three scales are plain BD values here. A reader that still looked for a scale code would
// take the two-bit prefix of the first BD for it.
TEST(InsertReader, R14ScaleIsThreeDoublesWithoutCode) {
  EntityRecordBuilder b(DwgVersion::AC1014);
  b.main.write_bd_point(1.0, 1.0, 1.0);
  b.main.write_bd_point(2.0, 3.0, 4.0);
  write_insert_tail(b);
  MergedReader r = b.reader();
  InsertRecord insert;
  DwgObjectReader::read_insert(insert, r, 1);
  EXPECT_EQ(insert.scale, (Vector3{2.0, 3.0, 4.0}));
  EXPECT_EQ(r.main_bits_remaining(), 0u);
}

// The array values follow the attribute count of AC1018 and later records,
// and the has-attributes bit of older ones.
TEST(MInsertReader, ArrayValuesFollowTheInsert) {
  for (const DwgVersion version : {DwgVersion::AC1015, DwgVersion::AC1018, DwgVersion::AC1032}) {
    SCOPED_TRACE(static_cast<int>(version));
    EntityRecordBuilder b(version);
    b.main.write_bd_point(0.0, 0.0, 0.0);
    b.main.write_2bits(3);
    write_insert_tail(b);
    // Columns come before rows, for the counts as for the spacings, and the unequal values expose
    // a swap.
    b.main.write_bit_short(3);
    b.main.write_bit_short(1);
    b.main.write_bit_double(12.5);
    b.main.write_bit_double(7.0);
    MergedReader r = b.reader();
    MInsertRecord minsert;
    DwgObjectReader::read_minsert(minsert, r, b.version_class());
    // AC1015 stores no count, so the field must stay 0 even though has_attributes is true.
    EXPECT_EQ(minsert.insert.attribute_count, version == DwgVersion::AC1015 ? 0 : 70002);
    EXPECT_EQ(minsert.column_count, 3);
    EXPECT_EQ(minsert.row_count, 1);
    EXPECT_EQ(minsert.column_spacing, 12.5);
    EXPECT_EQ(minsert.row_spacing, 7.0);
    EXPECT_EQ(minsert.insert.block_header, 0x1Fu);
    EXPECT_EQ(r.main_bits_remaining(), 0u);
    EXPECT_EQ(error_of(r), "");
  }
}

// Without attributes no count is stored, in any release; the array values then
// follow the has-attributes bit directly.
TEST(MInsertReader, NoAttributeCountWithoutAttributes) {
  for (const DwgVersion version : {DwgVersion::AC1015, DwgVersion::AC1018, DwgVersion::AC1032}) {
    SCOPED_TRACE(static_cast<int>(version));
    EntityRecordBuilder b(version);
    b.main.write_bd_point(1.0, 2.0, 3.0);
    b.main.write_2bits(3);
    write_insert_tail(b, false);
    // Both counts exceed 255, so neither fits the one-byte form of a bit short. Cut to a byte, 300
    // would read as 44 and 260 as 4.
    b.main.write_bit_short(300);
    b.main.write_bit_short(260);
    b.main.write_bit_double(12.5);
    b.main.write_bit_double(7.0);
    MergedReader r = b.reader();
    MInsertRecord minsert;
    DwgObjectReader::read_minsert(minsert, r, b.version_class());
    EXPECT_FALSE(minsert.insert.has_attributes);
    EXPECT_EQ(minsert.insert.attribute_count, 0);
    EXPECT_EQ(minsert.column_count, 300);
    EXPECT_EQ(minsert.row_count, 260);
    EXPECT_EQ(minsert.column_spacing, 12.5);
    EXPECT_EQ(minsert.row_spacing, 7.0);
    EXPECT_EQ(r.main_bits_remaining(), 0u);
    EXPECT_EQ(error_of(r), "");
  }
}

}  // namespace
}  // namespace kestrand
