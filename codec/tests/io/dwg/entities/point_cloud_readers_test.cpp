// POINTCLOUD bodies by release and name list, clip regions by kind, and the
// POINTCLOUDEX body with its croppings.
#include <gtest/gtest.h>

#include "io/dwg/dwg_stream_readers/object_reader.h"
#include "io/dwg/entities/entity_record_builder.h"

namespace kestrand {
namespace {

using testing_support::EntityRecordBuilder;
using testing_support::error_of;

// A name count above zero selects the short form of the body: the reader takes the names and
// stops. Later fields then show the values of a record they were not read into: a zero point
// count, the z axis (0, 0, 1) and no clip regions.
TEST(PointCloudReader, NameListEndsTheBody) {
  EntityRecordBuilder b(DwgVersion::AC1027);
  b.main.write_bit_short(1);
  b.main.write_bd_point(1.0, 2.0, 3.0);
  b.write_text("cloud");
  b.main.write_bit_long(2);
  b.write_text("scan-a.rcs");
  b.write_text("scan-b.rcs");
  b.main.write_raw_long(-1);  // whatever follows is not read
  MergedReader r = b.reader();
  PointCloudRecord p;
  DwgObjectReader::read_pointcloud(p, r, b.version_class(), b.version);
  EXPECT_EQ(p.name, "cloud");
  EXPECT_EQ(p.names, (std::vector<std::string>{"scan-a.rcs", "scan-b.rcs"}));
  EXPECT_EQ(p.point_count, 0u);
  EXPECT_EQ(p.axis_z, (Vector3{0.0, 0.0, 1.0}));
  EXPECT_TRUE(p.clip_regions.empty());
  // The 32 bits are the raw long written after the names. More bits left would mean a name was
  // missed, fewer that the reader went past the list.
  EXPECT_EQ(r.main_bits_remaining(), 32u);
}

// A single name is a name list too, and ends the body as well.
TEST(PointCloudReader, OneListedNameEndsTheBody) {
  EntityRecordBuilder b(DwgVersion::AC1027);
  b.main.write_bit_short(1);
  b.main.write_bd_point(1.0, 2.0, 3.0);
  b.write_text("cloud");
  b.main.write_bit_long(1);
  b.write_text("scan-a.rcs");
  b.main.write_raw_long(-1);  // whatever follows is not read
  MergedReader r = b.reader();
  PointCloudRecord p;
  DwgObjectReader::read_pointcloud(p, r, b.version_class(), b.version);
  EXPECT_EQ(p.names, (std::vector<std::string>{"scan-a.rcs"}));
  // In the long form point_a is the first field after the name count, so it would be the first to
  // change if a count of one were handled like a count of zero.
  EXPECT_EQ(p.point_a, (Vector3{}));
  EXPECT_EQ(r.main_bits_remaining(), 32u);
}

// A zero name count selects the long form, which itself has two lengths. For AC1024 the record
// ends after the four origin and axis points; from AC1027 two handles, flags, a short, four reals
// and the clip regions follow.
TEST(PointCloudReader, ClipRegionsFromAC1027) {
  for (const DwgVersion version : {DwgVersion::AC1024, DwgVersion::AC1027, DwgVersion::AC1032}) {
    SCOPED_TRACE(static_cast<int>(version));
    const bool late = version >= DwgVersion::AC1027;
    EntityRecordBuilder b(version);
    BitWriter& w = b.main;
    w.write_bit_short(1);
    w.write_bd_point(0.0, 0.0, 0.0);
    b.write_text("cloud");
    // Zero names, so the body goes on with the two points below instead of ending here.
    w.write_bit_long(0);
    w.write_bd_point(-1.0, -1.0, -1.0);
    w.write_bd_point(1.0, 1.0, 1.0);
    w.write_bit_long_long(123456789ull);
    b.write_text("second");
    // The comparisons convert to 0.0 or 1.0, so the loop writes the origin (0, 0, 0) for i = 0,
    // then the unit x, y and z axes for i = 1, 2 and 3.
    for (int i = 0; i < 4; ++i) w.write_bd_point(i == 1, i == 2, i == 3);
    // None of this is written for AC1024. A reader that still looked for it would run off the
    // record and fail the error check at the end.
    if (late) {
      b.write_handle(0x91);
      b.write_handle(0x92);
      w.write_bit(true);
      w.write_bit_short(4);
      for (int i = 0; i < 4; ++i) w.write_bit_double(i + 0.5);
      w.write_bit(false);
      // The region count. A region is a flag, a kind and a payload whose layout depends on the
      // kind, so a payload read with the wrong length shifts every region after it.
      w.write_bit_long(3);
      // Kind 1: two corners and two reals.
      w.write_bit(true);
      w.write_bit_short(1);
      w.write_2rd(0.0, 0.0);
      w.write_2rd(1.0, 1.0);
      w.write_bit_double(0.25);
      w.write_bit_double(0.75);
      // Kind 3: a counted polygon.
      w.write_bit(false);
      w.write_bit_short(3);
      w.write_bit_long(3);
      // Gives (0, 0), (1, -1) and (2, -2). The negative y values make a swap of x and y visible in
      // the check of the third point.
      for (int i = 0; i < 3; ++i) w.write_2rd(i, -i);
      // Kind 0: two corners only.
      w.write_bit(false);
      w.write_bit_short(0);
      w.write_2rd(5.0, 5.0);
      w.write_2rd(6.0, 6.0);
    }
    MergedReader r = b.reader();
    PointCloudRecord p;
    DwgObjectReader::read_pointcloud(p, r, b.version_class(), version);
    EXPECT_EQ(p.version, 1);
    EXPECT_EQ(p.name, "cloud");
    EXPECT_EQ(p.point_a, (Vector3{-1.0, -1.0, -1.0}));
    EXPECT_EQ(p.point_b, (Vector3{1.0, 1.0, 1.0}));
    EXPECT_EQ(p.point_count, 123456789u);
    EXPECT_EQ(p.second_name, "second");
    EXPECT_EQ(p.origin, (Vector3{0.0, 0.0, 0.0}));
    EXPECT_EQ(p.axis_x, (Vector3{1.0, 0.0, 0.0}));
    EXPECT_EQ(p.axis_y, (Vector3{0.0, 1.0, 0.0}));
    EXPECT_EQ(p.axis_z, (Vector3{0.0, 0.0, 1.0}));
    // Without the later part, the AC1024 record keeps zero handles, false flags and zero numbers.
    EXPECT_EQ(p.definition, late ? 0x91u : 0u);
    EXPECT_EQ(p.reactor, late ? 0x92u : 0u);
    EXPECT_EQ(p.flag_a, late);
    EXPECT_FALSE(p.flag_b);
    EXPECT_EQ(p.short_a, late ? 4 : 0);
    // The four reals after the short are kept in order.
    EXPECT_EQ(p.real_a, late ? 0.5 : 0.0);
    EXPECT_EQ(p.real_b, late ? 1.5 : 0.0);
    EXPECT_EQ(p.real_c, late ? 2.5 : 0.0);
    EXPECT_EQ(p.real_d, late ? 3.5 : 0.0);
    // Fatal on a mismatch, because the checks below index into the list.
    ASSERT_EQ(p.clip_regions.size(), late ? 3u : 0u);
    if (late) {
      EXPECT_TRUE(p.clip_regions[0].flag);
      EXPECT_EQ(p.clip_regions[0].kind, 1);
      EXPECT_EQ(p.clip_regions[0].points.size(), 2u);
      EXPECT_EQ(p.clip_regions[0].value_a, 0.25);
      EXPECT_EQ(p.clip_regions[0].value_b, 0.75);
      EXPECT_FALSE(p.clip_regions[1].flag);
      EXPECT_EQ(p.clip_regions[1].kind, 3);
      EXPECT_EQ(p.clip_regions[1].points.size(), 3u);
      // Kind 3 stores no reals, so this stays zero and does not carry over the 0.25 of the region
      // before it.
      EXPECT_EQ(p.clip_regions[1].value_a, 0.0);
      EXPECT_EQ(p.clip_regions[1].points[2], (Point2d{2.0, -2.0}));
      // The last region comes out right only if the two reals of kind 1 and the counted points of
      // kind 3 were consumed exactly.
      EXPECT_EQ(p.clip_regions[2].points[1], (Point2d{6.0, 6.0}));
    }
    EXPECT_EQ(r.main_bits_remaining(), 0u);
    EXPECT_EQ(error_of(r), "");
  }
}

// Unlike read_pointcloud, this reader takes no release argument. The body is written in stored
// order, and the checks follow the same order.
TEST(PointCloudExReader, CroppingsTextsAndValues) {
  EntityRecordBuilder b(DwgVersion::AC1024);
  BitWriter& w = b.main;
  w.write_bit_short(1);
  // The x value numbers the six points: 0 to 2 land in the three points and 3 to 5 in the axes. An
  // axis such as (3, 0, 0) must come back as stored, not scaled to unit length.
  for (int i = 0; i < 6; ++i) w.write_bd_point(i, 0.0, 0.0);
  w.write_bit(true);
  b.write_handle(0xA1);
  b.write_handle(0xA2);
  b.write_text("cloud");
  w.write_bit(false);
  w.write_bit(true);
  w.write_bit_long(2);
  for (int c = 0; c < 2; ++c) {
    w.write_raw_char(static_cast<std::uint8_t>(c + 1));
    w.write_bit(true);
    w.write_bit(false);
    for (int i = 0; i < 3; ++i) w.write_bd_point(0.0, 0.0, 1.0);
    // The first cropping has no points and the second has two. The second can only be read
    // correctly if an empty list takes nothing beyond its count.
    w.write_bit_long(c == 0 ? 0 : 2);
    if (c == 1) {
      w.write_bd_point(1.0, 0.0, 0.0);
      w.write_bd_point(0.0, 1.0, 0.0);
    }
  }
  w.write_bit_long(2);
  b.write_text("a");
  b.write_text("b");
  w.write_bit_long(3);
  // 70007 does not fit in 16 bits, so a value cut to a short on the way would show. The same holds
  // for 70090 and 70091 below.
  for (int v : {70007, 8, 9}) w.write_bit_long(v);
  w.write_bit_short(71);
  b.write_text("x");
  b.write_text("y");
  b.write_text("z");
  w.write_bit_double(0.5);
  w.write_bit_double(1.5);
  w.write_bit_long(70090);
  w.write_bit_long(70091);
  w.write_bit_short(1);
  w.write_bit_short(72);
  w.write_bit(true);
  w.write_bit(false);
  w.write_bit(true);
  MergedReader r = b.reader();
  PointCloudExRecord p;
  DwgObjectReader::read_pointcloud_ex(p, r);
  EXPECT_EQ(p.version, 1);
  EXPECT_EQ(p.point_10, (Vector3{0.0, 0.0, 0.0}));
  EXPECT_EQ(p.point_11, (Vector3{1.0, 0.0, 0.0}));
  EXPECT_EQ(p.point_12, (Vector3{2.0, 0.0, 0.0}));
  EXPECT_EQ(p.axis_210, (Vector3{3.0, 0.0, 0.0}));
  EXPECT_EQ(p.axis_211, (Vector3{4.0, 0.0, 0.0}));
  EXPECT_EQ(p.axis_212, (Vector3{5.0, 0.0, 0.0}));
  EXPECT_TRUE(p.flag_290);
  EXPECT_EQ(p.definition, 0xA1u);
  EXPECT_EQ(p.reactor, 0xA2u);
  EXPECT_EQ(p.name, "cloud");
  EXPECT_FALSE(p.flag_291);
  EXPECT_TRUE(p.flag_295);
  ASSERT_EQ(p.croppings.size(), 2u);
  EXPECT_EQ(p.croppings[0].kind, 1);
  EXPECT_EQ(p.croppings[1].kind, 2);
  EXPECT_TRUE(p.croppings[0].flag_a);
  EXPECT_FALSE(p.croppings[0].flag_b);
  EXPECT_TRUE(p.croppings[0].points.empty());
  EXPECT_EQ(p.croppings[0].vector_213b, (Vector3{0.0, 0.0, 1.0}));
  EXPECT_EQ(p.croppings[1].points.size(), 2u);
  EXPECT_EQ(p.texts, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(p.values, (std::vector<std::int32_t>{70007, 8, 9}));
  EXPECT_EQ(p.short_71, 71);
  EXPECT_EQ(p.text_a, "x");
  EXPECT_EQ(p.text_b, "y");
  EXPECT_EQ(p.text_c, "z");
  EXPECT_EQ(p.real_40, 0.5);
  EXPECT_EQ(p.real_41, 1.5);
  EXPECT_EQ(p.long_90, 70090u);
  EXPECT_EQ(p.long_91, 70091u);
  EXPECT_EQ(p.short_71b, 1);
  EXPECT_EQ(p.short_72, 72);
  EXPECT_TRUE(p.flag_292);
  EXPECT_FALSE(p.flag_293);
  EXPECT_TRUE(p.flag_294);
  // No bits left and no error together show that no stored field was skipped and none was read
  // that is not there.
  EXPECT_EQ(r.main_bits_remaining(), 0u);
  EXPECT_EQ(error_of(r), "");
}

}  // namespace
}  // namespace kestrand
