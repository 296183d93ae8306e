// The common dimension data by release and the definition points of each kind.
#include <gtest/gtest.h>

#include "io/dwg/dwg_stream_readers/object_reader.h"
#include "io/dwg/entities/entity_record_builder.h"

namespace kestrand {
namespace {

using testing_support::EntityRecordBuilder;
using testing_support::error_of;

// Writes the fields in the order read_dimension_common takes them. The streams carry no field
// markers, so each release condition here has to match one in the reader; a single value too many
// or too few shifts everything after it. The kind tests call this first because the kind readers
// consume the common data themselves.
void write_common(EntityRecordBuilder& b) {
  BitWriter& w = b.main;
  const DwgVersionClass c = b.version_class();
  if (c >= 5) w.write_raw_char(2);
  w.write_bd_point(0.0, 0.6, 0.8);
  w.write_2rd(5.0, 6.0);
  w.write_bit_double(1.5);  // elevation
  w.write_raw_char(0x80);
  // Goes through the builder and not through w, since the text belongs in the main stream before
  // AC1021 and in its own stream from then on.
  b.write_text("<>mm");
  w.write_bit_double(0.1);  // text rotation
  w.write_bit_double(0.2);  // horizontal direction
  // Three different scale factors, so exchanged axes show.
  w.write_bd_point(1.0, 2.0, 4.0);
  w.write_bit_double(0.3);
  // Older classes store none of these four values, and the record then keeps its defaults:
  // attachment 0, spacing style 1, spacing factor 1.0 and measurement 0.0.
  if (c >= 2) {
    w.write_bit_short(7);
    w.write_bit_short(2);
    w.write_bit_double(0.9);
    w.write_bit_double(42.0);
  }
  // Only the middle of the three bits is set, which tells the first arrow flip from the spare flag
  // before it and the second flip after it.
  if (c >= 4) {
    w.write_bit(false);
    w.write_bit(true);
    w.write_bit(false);
  }
  w.write_2rd(-1.5, -2.0);
  // Handles have their own stream, so their place among the main values does not matter, but their
  // order does: the dimension style first, then the block.
  b.write_handle(0x60);
  b.write_handle(0x61);
}

TEST(DimensionReaders, CommonDataByRelease) {
  // The list spans both sides of AC1021, so the user text is read once from the main stream and
  // once from the string stream.
  for (const DwgVersion version : {DwgVersion::AC1014, DwgVersion::AC1015, DwgVersion::AC1018, DwgVersion::AC1021,
                                   DwgVersion::AC1024, DwgVersion::AC1032}) {
    SCOPED_TRACE(static_cast<int>(version));
    EntityRecordBuilder b(version);
    const DwgVersionClass c = b.version_class();
    write_common(b);
    MergedReader r = b.reader();
    DimensionCommonRecord d;
    DwgObjectReader::read_dimension_common(d, r, c);
    EXPECT_EQ(d.version, c >= 5 ? 2 : 0);
    EXPECT_EQ(d.extrusion, (Vector3{0.0, 0.6, 0.8}));
    EXPECT_EQ(d.text_midpoint_x, 5.0);
    EXPECT_EQ(d.text_midpoint_y, 6.0);
    EXPECT_EQ(d.elevation, 1.5);
    EXPECT_EQ(d.flags, 0x80);
    EXPECT_EQ(d.user_text, "<>mm");
    EXPECT_EQ(d.text_rotation, 0.1);
    EXPECT_EQ(d.horizontal_direction, 0.2);
    EXPECT_EQ(d.insertion_scale, (Vector3{1.0, 2.0, 4.0}));
    EXPECT_EQ(d.insertion_rotation, 0.3);
    EXPECT_EQ(d.attachment, c >= 2 ? 7 : 0);
    // The default here is 1 and not 0, so a record that was merely zero-filled would fail for the
    // old releases.
    EXPECT_EQ(d.line_spacing_style, c >= 2 ? 2 : 1);
    EXPECT_EQ(d.line_spacing_factor, c >= 2 ? 0.9 : 1.0);
    EXPECT_EQ(d.actual_measurement, c >= 2 ? 42.0 : 0.0);
    EXPECT_FALSE(d.spare_flag);
    EXPECT_EQ(d.flip_arrow1, c >= 4);
    EXPECT_FALSE(d.flip_arrow2);
    EXPECT_EQ(d.clone_insertion_x, -1.5);
    EXPECT_EQ(d.clone_insertion_y, -2.0);
    EXPECT_EQ(d.dimension_style, 0x60u);
    EXPECT_EQ(d.block, 0x61u);
    // The builder ends the main stream at the last bit written, so a field the reader leaves out
    // shows here as bits left over, and one it reads too many shows as a stream error below.
    EXPECT_EQ(r.main_bits_remaining(), 0u);
    EXPECT_EQ(error_of(r), "");
  }
}

// Each block builds a fresh record, common data first and then the fields of one kind. At AC1018
// the user text lies in the main stream, so the points are only found if the common reader
// consumes that text too.
TEST(DimensionReaders, KindsReadTheirPointsAfterTheCommonData) {
  const DwgVersion version = DwgVersion::AC1018;
  {
    EntityRecordBuilder b(version);
    write_common(b);
    for (int i = 1; i <= 3; ++i) b.main.write_bd_point(i, 0.0, 0.0);
    b.main.write_raw_char(2);  // only exactly 1 is the X type
    MergedReader r = b.reader();
    DimensionOrdinateRecord d;
    DwgObjectReader::read_dimension_ordinate(d, r, b.version_class());
    EXPECT_EQ(d.definition_point, (Vector3{1.0, 0.0, 0.0}));
    EXPECT_EQ(d.feature_location, (Vector3{2.0, 0.0, 0.0}));
    EXPECT_EQ(d.leader_end, (Vector3{3.0, 0.0, 0.0}));
    EXPECT_FALSE(d.x_type);
    EXPECT_EQ(r.main_bits_remaining(), 0u);
  }
  {
    EntityRecordBuilder b(version);
    write_common(b);
    for (int i = 1; i <= 3; ++i) b.main.write_bd_point(i, 0.0, 0.0);
    // The counterpart of the block above: the same record with the type byte at 1 must give the X
    // type.
    b.main.write_raw_char(1);
    MergedReader r = b.reader();
    DimensionOrdinateRecord d;
    DwgObjectReader::read_dimension_ordinate(d, r, b.version_class());
    EXPECT_TRUE(d.x_type);
    EXPECT_EQ(r.main_bits_remaining(), 0u);
  }
  {
    EntityRecordBuilder b(version);
    write_common(b);
    // The arc point is two raw doubles, while the four line points that follow are three bit
    // doubles each; reading it as a full point would move all of them.
    b.main.write_2rd(8.0, 9.0);  // arc point without Z
    for (int i = 1; i <= 4; ++i) b.main.write_bd_point(i, i, i);
    MergedReader r = b.reader();
    DimensionAngular2LineRecord d;
    DwgObjectReader::read_dimension_angular_2line(d, r, b.version_class());
    EXPECT_EQ(d.arc_point_x, 8.0);
    EXPECT_EQ(d.arc_point_y, 9.0);
    EXPECT_EQ(d.first_line_start, (Vector3{1.0, 1.0, 1.0}));
    EXPECT_EQ(d.first_line_end, (Vector3{2.0, 2.0, 2.0}));
    EXPECT_EQ(d.second_line_start, (Vector3{3.0, 3.0, 3.0}));
    EXPECT_EQ(d.second_line_end, (Vector3{4.0, 4.0, 4.0}));
    EXPECT_EQ(r.main_bits_remaining(), 0u);
  }
  {
    EntityRecordBuilder b(version);
    write_common(b);
    for (int i = 1; i <= 3; ++i) b.main.write_bd_point(i, 0.0, 0.0);
    // The oblique angle is stored before the rotation; the two values differ so that an exchange
    // shows.
    b.main.write_bit_double(0.5);
    b.main.write_bit_double(1.25);
    MergedReader r = b.reader();
    DimensionLinearRecord d;
    DwgObjectReader::read_dimension_linear(d, r, b.version_class());
    EXPECT_EQ(d.first_point.x, 1.0);
    EXPECT_EQ(d.second_point.x, 2.0);
    EXPECT_EQ(d.dimension_line_point.x, 3.0);
    EXPECT_EQ(d.oblique_angle, 0.5);
    EXPECT_EQ(d.rotation, 1.25);
    EXPECT_EQ(r.main_bits_remaining(), 0u);
  }
  // The partial flag and the leader flag are opposites in both passes, so taking one for the other
  // fails either way.
  for (const bool partial : {true, false}) {
    SCOPED_TRACE(partial ? "partial arc" : "whole arc with leader");
    EntityRecordBuilder b(version);
    write_common(b);
    for (int i = 1; i <= 4; ++i) b.main.write_bd_point(i, 0.0, 0.0);
    b.main.write_bit(partial);
    b.main.write_bit_double(0.25);
    b.main.write_bit_double(1.0);
    b.main.write_bit(!partial);
    // Both leader points are written even when the leader flag is false, and the reader must
    // consume them in that case as well; otherwise bits would be left over at the end.
    b.main.write_bd_point(5.0, 0.0, 0.0);
    b.main.write_bd_point(6.0, 0.0, 0.0);
    MergedReader r = b.reader();
    ArcDimensionRecord d;
    DwgObjectReader::read_arc_dimension(d, r, b.version_class());
    EXPECT_EQ(d.definition_point.x, 1.0);
    EXPECT_EQ(d.first_point.x, 2.0);
    EXPECT_EQ(d.second_point.x, 3.0);
    EXPECT_EQ(d.arc_center.x, 4.0);
    EXPECT_EQ(d.is_partial, partial);
    EXPECT_EQ(d.arc_start, 0.25);
    EXPECT_EQ(d.arc_end, 1.0);
    EXPECT_EQ(d.has_leader, !partial);
    EXPECT_EQ(d.leader_point1.x, 5.0);
    EXPECT_EQ(d.leader_point2.x, 6.0);
    EXPECT_EQ(r.main_bits_remaining(), 0u);
  }
  {
    EntityRecordBuilder b(version);
    write_common(b);
    b.main.write_bd_point(1.0, 0.0, 0.0);
    b.main.write_bd_point(2.0, 0.0, 0.0);
    // The leader length is a single real between two pairs of points. Reading it after the
    // override centre instead would misplace every field from here on.
    b.main.write_bit_double(3.0);
    b.main.write_bd_point(4.0, 0.0, 0.0);
    b.main.write_bd_point(5.0, 0.0, 0.0);
    MergedReader r = b.reader();
    LargeRadialDimensionRecord d;
    DwgObjectReader::read_large_radial_dimension(d, r, b.version_class());
    EXPECT_EQ(d.definition_point.x, 1.0);
    EXPECT_EQ(d.chord_point.x, 2.0);
    EXPECT_EQ(d.leader_length, 3.0);
    EXPECT_EQ(d.override_center.x, 4.0);
    EXPECT_EQ(d.jog_point.x, 5.0);
    EXPECT_EQ(r.main_bits_remaining(), 0u);
    EXPECT_EQ(error_of(r), "");
  }
}

// The kinds whose fields are all points and reals: each point is written with
// its place in the reading order as X, so a swapped or skipped field shows.
TEST(DimensionReaders, PointKindsReadTheirFieldsInOrder) {
  // One release with the user text in the main stream and one with it in the string stream, so the
  // kind's fields follow the common data in both layouts.
  for (const DwgVersion version : {DwgVersion::AC1015, DwgVersion::AC1032}) {
    SCOPED_TRACE(static_cast<int>(version));
    {
      EntityRecordBuilder b(version);
      write_common(b);
      for (int i = 1; i <= 3; ++i) b.main.write_bd_point(i, 0.0, 0.0);
      b.main.write_bit_double(0.5);
      // A marker placed straight after the last field. It only reads back as 77 if the reader
      // stopped at exactly this bit, which takes the place of the remaining-bits check used in the
      // other tests.
      b.main.write_bit_short(77);
      MergedReader r = b.reader();
      DimensionAlignedRecord d;
      DwgObjectReader::read_dimension_aligned(d, r, b.version_class());
      EXPECT_EQ(d.first_point.x, 1.0);
      EXPECT_EQ(d.second_point.x, 2.0);
      EXPECT_EQ(d.dimension_line_point.x, 3.0);
      EXPECT_EQ(d.oblique_angle, 0.5);
      EXPECT_EQ(r.read_bit_short(), 77);  // no rotation after the oblique angle
    }
    {
      EntityRecordBuilder b(version);
      write_common(b);
      for (int i = 1; i <= 4; ++i) b.main.write_bd_point(i, 0.0, 0.0);
      b.main.write_bit_short(77);
      MergedReader r = b.reader();
      DimensionAngular3PointRecord d;
      DwgObjectReader::read_dimension_angular_3point(d, r, b.version_class());
      // Here the dimension line point comes first, whereas the aligned kind stores it third, after
      // the two extension points.
      EXPECT_EQ(d.dimension_line_point.x, 1.0);
      EXPECT_EQ(d.first_point.x, 2.0);
      EXPECT_EQ(d.second_point.x, 3.0);
      EXPECT_EQ(d.vertex.x, 4.0);
      EXPECT_EQ(r.read_bit_short(), 77);
    }
    {
      EntityRecordBuilder b(version);
      write_common(b);
      b.main.write_bd_point(1.0, 0.0, 0.0);
      b.main.write_bd_point(2.0, 0.0, 0.0);
      // The third value is a lone real and not a point; the marker after it would be lost if the
      // reader took three coordinates.
      b.main.write_bit_double(3.0);
      b.main.write_bit_short(77);
      MergedReader r = b.reader();
      DimensionRadialRecord d;
      DwgObjectReader::read_dimension_radial(d, r, b.version_class());
      EXPECT_EQ(d.definition_point.x, 1.0);
      EXPECT_EQ(d.chord_point.x, 2.0);
      EXPECT_EQ(d.leader_length, 3.0);
      EXPECT_EQ(r.read_bit_short(), 77);
      EXPECT_EQ(error_of(r), "");
    }
  }
}

}  // namespace
}  // namespace kestrand
