// Bodies of LINE, ARC, CIRCLE, POINT, ELLIPSE, SOLID/TRACE, 3DFACE and SHAPE
// read from records built with the bit writer, across releases.
#include <gtest/gtest.h>

#include "io/dwg/dwg_stream_readers/object_reader.h"
#include "io/dwg/entities/entity_record_builder.h"

namespace kestrand {
namespace {

using testing_support::EntityRecordBuilder;
using testing_support::error_of;

// Used for the bodies whose readers take no version class and so must accept the same field order
// in each of these releases.
constexpr DwgVersion kReleases[] = {DwgVersion::AC1014, DwgVersion::AC1015, DwgVersion::AC1018,
                                    DwgVersion::AC1021, DwgVersion::AC1024, DwgVersion::AC1032};

// The packed form goes axis by axis, start X, end X, start Y, end Y, rather than point by point.
// With the flag set, neither Z takes any bits and both come out as 0.0.
TEST(LineReader, PackedLineWithZeroZTakesEndXFromStart) {
  EntityRecordBuilder b(DwgVersion::AC1015);
  b.main.write_bit(true);  // Z values left out
  b.main.write_raw_double(4.0);
  b.main.write_bit_double_with_default(4.0, 4.0);  // DD code 0
  b.main.write_raw_double(-2.0);
  // End Y differs from its default of -2.0, so this one carries stored bits, unlike end X above.
  b.main.write_bit_double_with_default(7.5, -2.0);
  b.main.write_bit_thickness(0.0);
  b.main.write_bit_extrusion(0.0, 0.0, 1.0);
  MergedReader r = b.reader();
  Line line;
  DwgObjectReader::read_line(line, r, b.version_class());
  EXPECT_EQ(line.start, (Vector3{4.0, -2.0, 0.0}));
  EXPECT_EQ(line.end, (Vector3{4.0, 7.5, 0.0}));
  EXPECT_EQ(line.normal, (Vector3{0.0, 0.0, 1.0}));
  EXPECT_EQ(r.main_bits_remaining(), 0u);
  EXPECT_EQ(error_of(r), "");
}

// With the Z pair stored, each end coordinate defaults to its own start
// coordinate: X to X, Y to Y and Z to Z.
TEST(LineReader, PackedLineWithZDefaultsEachEndCoordinateToItsStart) {
  // The start coordinates 4, -2 and 3 all differ, so a default taken from the wrong axis shows:
  // end Y would become 4.0 if it fell back to X.
  EntityRecordBuilder b(DwgVersion::AC1018);
  b.main.write_bit(false);  // Z values stored
  b.main.write_raw_double(4.0);
  b.main.write_bit_double_with_default(9.0, 4.0);
  b.main.write_raw_double(-2.0);
  b.main.write_bit_double_with_default(-2.0, -2.0);  // end Y equals start Y
  b.main.write_raw_double(3.0);
  b.main.write_bit_double_with_default(3.0, 3.0);  // end Z equals start Z
  b.main.write_bit_thickness(0.0);
  b.main.write_bit_extrusion(0.0, 0.0, 1.0);
  MergedReader r = b.reader();
  Line line;
  DwgObjectReader::read_line(line, r, b.version_class());
  EXPECT_EQ(line.start, (Vector3{4.0, -2.0, 3.0}));
  EXPECT_EQ(line.end, (Vector3{9.0, -2.0, 3.0}));
  EXPECT_EQ(r.main_bits_remaining(), 0u);
  EXPECT_EQ(error_of(r), "");
}

// One record is read twice, first with the class it was written for and then with the next one, to
// show that the class argument, not the data, selects the layout.
TEST(LineReader, ReleaseClassDecidesTheLayout) {
  // Two 3BD points, then BT and BE as R14 writes them.
  EntityRecordBuilder b(DwgVersion::AC1014);
  b.main.write_bd_point(1.0, 2.0, 3.0);
  b.main.write_bd_point(4.0, 5.0, 6.0);
  b.main.write_bit_thickness(0.5);
  b.main.write_bit_extrusion(0.0, 1.0, 0.0);
  MergedReader r14 = b.reader();
  Line as_r14;
  DwgObjectReader::read_line(as_r14, r14, 1);
  EXPECT_EQ(as_r14.start, (Vector3{1.0, 2.0, 3.0}));
  EXPECT_EQ(as_r14.end, (Vector3{4.0, 5.0, 6.0}));
  EXPECT_EQ(as_r14.thickness, 0.5);
  EXPECT_EQ(as_r14.normal, (Vector3{0.0, 1.0, 0.0}));

  // A second reader starts again at the beginning of the record, whatever the first one consumed.
  // Class 2 takes the leading bit of the first BD as the zero-Z flag and the bits after it as a
  // raw double. The misread value has no meaning, so the test asks just that it differs.
  MergedReader r2000 = b.reader();
  Line as_r2000;
  DwgObjectReader::read_line(as_r2000, r2000, 2);
  EXPECT_NE(as_r2000.start, as_r14.start);
}

// The record ends after start X. The read must still return, with the missing start Y as 0.0 and
// the failure kept on the reader for the caller to check afterwards.
TEST(LineReader, TruncatedBodyYieldsZerosAndKeepsTheOverrun) {
  EntityRecordBuilder b(DwgVersion::AC1015);
  b.main.write_bit(false);
  b.main.write_raw_double(1.0);
  MergedReader r = b.reader();
  Line line;
  DwgObjectReader::read_line(line, r, 2);
  EXPECT_EQ(line.start.x, 1.0);
  EXPECT_EQ(line.start.y, 0.0);
  // An exhausted stream gives an all-zero normal, not the default (0, 0, 1), so a caller must look
  // at the failure state before using the vector.
  EXPECT_EQ(line.normal, (Vector3{0.0, 0.0, 0.0}));
  EXPECT_TRUE(r.any_failed());
  EXPECT_FALSE(error_of(r).empty());
}

// The four bodies lie back to back in one stream and are read by one reader, so the read calls
// must keep the order of the writes. A body that consumed one bit too many or too few would spoil
// the next one.
TEST(LineWorkReaders, ArcCircleEllipseAndPointInEveryRelease) {
  for (const DwgVersion version : kReleases) {
    SCOPED_TRACE(static_cast<int>(version));
    EntityRecordBuilder b(version);
    // ARC
    b.main.write_bd_point(1.0, 2.0, 0.0);
    b.main.write_bit_double(3.0);
    // Thickness and extrusion are encoded in the form of the builder's release, so the bits differ
    // between passes of the loop while the expected values stay the same.
    b.main.write_bit_thickness(0.25);
    b.main.write_bit_extrusion(0.0, 0.0, -1.0);
    b.main.write_bit_double(0.5);
    b.main.write_bit_double(2.5);
    // CIRCLE
    b.main.write_bd_point(-1.0, 0.0, 9.0);
    b.main.write_bit_double(1.0);
    b.main.write_bit_thickness(1.75);
    b.main.write_bit_extrusion(0.0, 0.6, 0.8);
    // ELLIPSE: the normal is always three BD
    b.main.write_bd_point(4.0, -5.0, 6.5);
    b.main.write_bd_point(2.0, 1.5, 0.0);
    // As a BE, (0, 0, 1) would take one bit from AC1015 on; as three BD it takes two bits each,
    // six in all. Reading it as a BE would misalign the ratio and the angles.
    b.main.write_bd_point(0.0, 0.0, 1.0);
    b.main.write_bit_double(0.5);
    b.main.write_bit_double(0.25);
    b.main.write_bit_double(3.0);
    // POINT
    b.main.write_bd_point(7.0, 8.0, 9.0);
    b.main.write_bit_thickness(2.0);
    b.main.write_bit_extrusion(1.0, 0.0, 0.0);
    // The angle comes after the extrusion and closes the POINT body, and with it the stream.
    b.main.write_bit_double(0.75);
    MergedReader r = b.reader();

    Arc arc;
    DwgObjectReader::read_arc(arc, r);
    EXPECT_EQ(arc.center, (Vector3{1.0, 2.0, 0.0}));
    EXPECT_EQ(arc.radius, 3.0);
    EXPECT_EQ(arc.thickness, 0.25);
    EXPECT_EQ(arc.normal, (Vector3{0.0, 0.0, -1.0}));
    EXPECT_EQ(arc.start_angle, 0.5);
    EXPECT_EQ(arc.end_angle, 2.5);
    Circle circle;
    DwgObjectReader::read_circle(circle, r);
    EXPECT_EQ(circle.center, (Vector3{-1.0, 0.0, 9.0}));
    EXPECT_EQ(circle.radius, 1.0);
    EXPECT_EQ(circle.thickness, 1.75);
    EXPECT_EQ(circle.normal, (Vector3{0.0, 0.6, 0.8}));
    Ellipse ellipse;
    DwgObjectReader::read_ellipse(ellipse, r);
    EXPECT_EQ(ellipse.center, (Vector3{4.0, -5.0, 6.5}));
    EXPECT_EQ(ellipse.major_axis, (Vector3{2.0, 1.5, 0.0}));
    EXPECT_EQ(ellipse.normal, (Vector3{0.0, 0.0, 1.0}));
    EXPECT_EQ(ellipse.ratio, 0.5);
    EXPECT_EQ(ellipse.start_parameter, 0.25);
    EXPECT_EQ(ellipse.end_parameter, 3.0);
    Point point;
    DwgObjectReader::read_point(point, r);
    EXPECT_EQ(point.location, (Vector3{7.0, 8.0, 9.0}));
    EXPECT_EQ(point.thickness, 2.0);
    EXPECT_EQ(point.normal, (Vector3{1.0, 0.0, 0.0}));
    EXPECT_EQ(point.x_axis_angle, 0.75);
    // One check covers all four bodies, since nothing separates them in the stream.
    EXPECT_EQ(r.main_bits_remaining(), 0u);
    EXPECT_EQ(error_of(r), "");
  }
}

TEST(SolidReader, CornersTakeTheElevationAsZ) {
  EntityRecordBuilder b(DwgVersion::AC1018);
  b.main.write_bit_thickness(0.5);
  // The elevation is stored once, ahead of the corners, and each corner holds just X and Y. The
  // third corner is written as (2, 12) and must come back as (2, 12, 5).
  b.main.write_bit_double(5.0);
  // Four distinct corners, in the order 10, 11, 12, 13.
  for (double x : {0.0, 1.0, 2.0, 3.0}) b.main.write_2rd(x, x + 10.0);
  b.main.write_bit_extrusion(0.0, 0.0, -1.0);
  MergedReader r = b.reader();
  Solid solid;
  DwgObjectReader::read_solid(solid, r);
  EXPECT_EQ(solid.thickness, 0.5);
  EXPECT_EQ(solid.corner1, (Vector3{0.0, 10.0, 5.0}));
  EXPECT_EQ(solid.corner2, (Vector3{1.0, 11.0, 5.0}));
  EXPECT_EQ(solid.corner3, (Vector3{2.0, 12.0, 5.0}));
  EXPECT_EQ(solid.corner4, (Vector3{3.0, 13.0, 5.0}));
  EXPECT_EQ(solid.normal, (Vector3{0.0, 0.0, -1.0}));
  EXPECT_EQ(r.main_bits_remaining(), 0u);
}

// Two leading bits say what is left out: the first drops the edge flags at the end, the second
// drops the Z of corner 1. The two cases set both bits or clear both.
TEST(Face3DReader, PackedCornersAndOptionalFlags) {
  struct Case {
    // When true, no flags value follows the corners and the reader must report 0.
    bool no_flags;
    bool z_is_zero;
    std::uint8_t expected_flags;
  };
  for (const Case& c : {Case{true, true, 0}, Case{false, false, 5}}) {
    EntityRecordBuilder b(DwgVersion::AC1024);
    b.main.write_bit(c.no_flags);
    b.main.write_bit(c.z_is_zero);
    b.main.write_raw_double(1.0);
    b.main.write_raw_double(2.0);
    if (!c.z_is_zero) b.main.write_raw_double(3.0);
    const double z1 = c.z_is_zero ? 0.0 : 3.0;
    // Corner 2 equals corner 1; corner 3 moves in X and Z; corner 4 keeps
    // every coordinate of corner 3 (its Z defaults to corner 3's, not corner 1's).
    for (int i = 0; i < 3; ++i) b.main.write_2bits(0);
    // Corner 3 defaults to corner 2, which equals corner 1 here: X goes from 1.0 to 6.0 and Y
    // stays at 2.0.
    b.main.write_bit_double_with_default(6.0, 1.0);
    b.main.write_2bits(0);
    // Z is written in both cases, because the zero-Z bit covers corner 1 alone. With it set, the
    // default is 0.0 and the corner still ends up at -4.0.
    b.main.write_bit_double_with_default(-4.0, z1);
    for (int i = 0; i < 3; ++i) b.main.write_2bits(0);
    // 5 sets bits 0 and 2, so a reader that returned a plain true or false for the flags would
    // fail.
    if (!c.no_flags) b.main.write_bit_short(5);
    MergedReader r = b.reader();
    Face3D face;
    DwgObjectReader::read_3dface(face, r, b.version_class());
    EXPECT_EQ(face.corners[0], (Vector3{1.0, 2.0, z1}));
    EXPECT_EQ(face.corners[1], face.corners[0]);
    EXPECT_EQ(face.corners[2], (Vector3{6.0, 2.0, -4.0}));
    EXPECT_EQ(face.corners[3], (Vector3{6.0, 2.0, -4.0}));
    EXPECT_EQ(face.invisible_edges, c.expected_flags);
    EXPECT_EQ(r.main_bits_remaining(), 0u);
    EXPECT_EQ(error_of(r), "");
  }
}

// This form has no leading bits: four full points come first and the flags are stored
// unconditionally. Each corner repeats its index, so corner 3 is (3, 3, 3).
TEST(Face3DReader, R14FormIsFourPointsAndFlags) {
  EntityRecordBuilder b(DwgVersion::AC1014);
  for (int i = 0; i < 4; ++i) b.main.write_bd_point(i, i, i);
  b.main.write_bit_short(15);
  MergedReader r = b.reader();
  Face3D face;
  DwgObjectReader::read_3dface(face, r, 1);
  EXPECT_EQ(face.corners[3], (Vector3{3.0, 3.0, 3.0}));
  EXPECT_EQ(face.invisible_edges, 15);
  EXPECT_EQ(r.main_bits_remaining(), 0u);
}

TEST(ShapeReader, ThicknessIsAPlainDoubleAndTheStyleAHandle) {
  EntityRecordBuilder b(DwgVersion::AC1018);
  b.main.write_bd_point(1.0, 1.0, 0.0);
  b.main.write_bit_double(2.0);   // scale
  b.main.write_bit_double(0.5);   // rotation
  b.main.write_bit_double(1.0);   // width factor
  b.main.write_bit_double(0.0);   // oblique
  // A reader that used BT would take just the first of these two bits, still report 0.0, and then
  // read the shape number one bit early.
  b.main.write_bit_double(0.0);   // thickness: BD code 2, no BT flag bit
  b.main.write_bit_short(133);    // shape number
  // The normal is three BD, as in ELLIPSE, and not the one-bit BE form that (0, 0, 1) would allow.
  b.main.write_bd_point(0.0, 0.0, 1.0);
  b.write_handle(0x2F);
  MergedReader r = b.reader();
  Shape shape;
  DwgObjectReader::read_shape(shape, r);
  EXPECT_EQ(shape.size, 2.0);
  EXPECT_EQ(shape.rotation, 0.5);
  EXPECT_EQ(shape.thickness, 0.0);
  EXPECT_EQ(shape.shape_number, 133);
  EXPECT_EQ(shape.normal, (Vector3{0.0, 0.0, 1.0}));
  EXPECT_EQ(shape.style_handle, 0x2Fu);
  EXPECT_EQ(r.main_bits_remaining(), 0u);
}

TEST(ShapeReader, EveryFieldLandsInItsOwnSlot) {
  // Distinct values throughout, a shape number past one byte and a handle past 255.
  EntityRecordBuilder b(DwgVersion::AC1032);
  b.main.write_bd_point(1.5, -2.0, 3.0);
  b.main.write_bit_double(2.5);    // scale (40)
  // Rotation sits between the scale and the width factor, so the stored order does not follow the
  // group codes; 0.75 and 0.8 would trade places in a reader that did.
  b.main.write_bit_double(0.75);   // rotation (50)
  b.main.write_bit_double(0.8);    // width factor (41)
  b.main.write_bit_double(0.25);   // oblique angle (51)
  b.main.write_bit_double(4.5);    // thickness (39)
  b.main.write_bit_short(300);     // shape number
  b.main.write_bd_point(0.0, 0.6, 0.8);
  b.write_handle(0x1A2);
  MergedReader r = b.reader();
  Shape shape;
  DwgObjectReader::read_shape(shape, r);
  EXPECT_EQ(shape.insertion_point, (Vector3{1.5, -2.0, 3.0}));
  EXPECT_EQ(shape.size, 2.5);
  EXPECT_EQ(shape.rotation, 0.75);
  EXPECT_EQ(shape.width_factor, 0.8);
  EXPECT_EQ(shape.oblique_angle, 0.25);
  EXPECT_EQ(shape.thickness, 4.5);
  // Cut to one byte, 300 would come back as 44.
  EXPECT_EQ(shape.shape_number, 300);
  EXPECT_EQ(shape.normal, (Vector3{0.0, 0.6, 0.8}));
  // The handle needs two bytes; its low byte alone would be 0xA2.
  EXPECT_EQ(shape.style_handle, 0x1A2u);
  EXPECT_EQ(r.main_bits_remaining(), 0u);
  EXPECT_EQ(error_of(r), "");
}

}  // namespace
}  // namespace kestrand
