// GROUP, SORTENTSTABLE and SCALE bodies.
#include <gtest/gtest.h>

#include "io/dwg/dwg_stream_readers/object_reader.h"
#include "io/dwg/objects/object_record_builder.h"

namespace kestrand {
namespace {

using testing::RecordBuilder;

TEST(GroupReader, MembersAndFlags) {
  for (const DwgVersion version : {DwgVersion::AC1015, DwgVersion::AC1021}) {
    for (const int members : {0, 2}) {
      RecordBuilder b(version);
      b.write_text("doors");
      b.main.write_bit_short(1);
      b.main.write_bit_short(members == 0 ? 0 : 7);
      b.main.write_bit_long(members);
      for (int i = 0; i < members; ++i) b.write_handle(0x20 + static_cast<std::uint64_t>(i));
      MergedReader r = b.reader();
      GroupBody out;
      DwgObjectReader::read_group(out, r);
      EXPECT_EQ(out.description, "doors");
      EXPECT_EQ(out.unnamed, 1);
      EXPECT_EQ(out.selectable, members != 0);
      const std::vector<std::uint64_t> expected =
          members == 0 ? std::vector<std::uint64_t>{} : std::vector<std::uint64_t>{0x20, 0x21};
      EXPECT_EQ(out.entities, expected);
    }
  }
}

TEST(SortEntsTableReader, SortHandlesComeFromTheMainStream) {
  RecordBuilder b(DwgVersion::AC1018, 0x300);
  b.main.write_bit_long(2);
  b.main.write_handle_reference(0, 0x7);
  b.main.write_handle_reference(6, 0);  // relative to the own handle
  b.write_handle(0x1F);                 // block record
  b.write_handle(0xA0);
  b.write_handle(0xA1);
  MergedReader r = b.reader();
  SortEntsTableBody out;
  DwgObjectReader::read_sortents_table(out, r);
  EXPECT_EQ(out.block_record, 0x1Fu);
  EXPECT_EQ(out.entries, (std::vector<SortEntsEntry>{{0x7, 0xA0}, {0x301, 0xA1}}));

  RecordBuilder empty(DwgVersion::AC1018);
  empty.main.write_bit_long(0);
  empty.write_handle(0x1F);
  MergedReader e = empty.reader();
  DwgObjectReader::read_sortents_table(out, e);
  EXPECT_TRUE(out.entries.empty());
  EXPECT_EQ(out.block_record, 0x1Fu);
}

// Counts that the record's bits allow only through another stream: the items
// that are there are read, none is made past the end of their stream, and
// storage is not reserved for the thousands that are not there.
TEST(GroupReader, MemberCountBeyondTheHandleStreamStopsAtItsEnd) {
  RecordBuilder b(DwgVersion::AC1018);
  b.write_text("");
  b.main.write_bit_short(0);
  b.main.write_bit_short(1);
  b.main.write_bit_long(5000);
  for (int i = 0; i < 700; ++i) b.main.write_raw_char(0);  // bits the count check counts
  b.write_handle(0x20);
  b.write_handle(0x21);
  MergedReader r = b.reader();
  GroupBody out;
  DwgObjectReader::read_group(out, r);
  EXPECT_TRUE(r.first_stream_error().has_value());
  ASSERT_GE(out.entities.size(), 2u);
  EXPECT_LE(out.entities.size(), 3u);
  EXPECT_EQ(out.entities[1], 0x21u);
  EXPECT_LT(out.entities.capacity(), 100u);
}

TEST(SortEntsTableReader, EntryCountBeyondTheMainDataStopsAtItsEnd) {
  RecordBuilder b(DwgVersion::AC1018);
  b.main.write_bit_long(5000);
  b.main.write_handle_reference(0, 0x7);
  b.main.write_handle_reference(0, 0x8);
  for (int i = 0; i < 700; ++i) b.write_handle(0x200 + static_cast<std::uint64_t>(i));
  MergedReader r = b.reader();
  SortEntsTableBody out;
  DwgObjectReader::read_sortents_table(out, r);
  EXPECT_TRUE(r.first_stream_error().has_value());
  ASSERT_GE(out.entries.size(), 2u);
  EXPECT_LE(out.entries.size(), 3u);
  EXPECT_EQ(out.entries[1].sort_handle, 0x8u);
  EXPECT_LT(out.entries.capacity(), 100u);
}

TEST(ScaleReader, FieldsAndAMissingUnitScaleBit) {
  RecordBuilder b(DwgVersion::AC1024);
  b.main.write_bit_short(0);
  b.write_text("1:1");
  b.main.write_bit_double(1.0);  // BD code 1, no raw double
  b.main.write_bit_double(1.0);
  b.main.write_bit(true);
  MergedReader r = b.reader();
  ScaleBody out;
  DwgObjectReader::read_scale(out, r);
  EXPECT_EQ(out.name, "1:1");
  EXPECT_EQ(out.paper_units, 1.0);
  EXPECT_EQ(out.drawing_units, 1.0);
  EXPECT_TRUE(out.unit_scale);
  EXPECT_EQ(r.main().bit_position(), 2 + 2 + 2 + 1);

  // Distinct values: the paper units come before the drawing units.
  RecordBuilder d(DwgVersion::AC1032);
  d.main.write_bit_short(300);
  d.write_text("1:50");
  d.main.write_bit_double(1.0);
  d.main.write_bit_double(50.0);
  d.main.write_bit(false);
  MergedReader dr = d.reader();
  DwgObjectReader::read_scale(out, dr);
  EXPECT_EQ(out.flag, 300);
  EXPECT_EQ(out.name, "1:50");
  EXPECT_EQ(out.paper_units, 1.0);
  EXPECT_EQ(out.drawing_units, 50.0);
  EXPECT_FALSE(out.unit_scale);
  EXPECT_EQ(dr.first_stream_error(), std::nullopt);

  // Without a unit-scale bit the flag is false and the overrun is recorded.
  RecordBuilder cut(DwgVersion::AC1015);
  cut.main.write_bit_short(0);
  cut.write_text("");
  cut.main.write_bit_double(1.0);
  cut.main.write_bit_double(1.0);
  cut.main.write_bit(false);
  cut.main.write_bit(false);  // the writer's byte ends with two spare bits
  MergedReader c = cut.reader();
  BitReader& m = c.main();
  m.set_end_limit(8);
  DwgObjectReader::read_scale(out, c);
  EXPECT_FALSE(out.unit_scale);
  EXPECT_TRUE(c.first_stream_error().has_value());
}

}  // namespace
}  // namespace kestrand
