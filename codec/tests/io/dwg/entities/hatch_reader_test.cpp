// HATCH and MPOLYGON bodies: gradient block by release, polyline and edge
// paths, pattern lines, pixel size, seeds and the MPOLYGON loops.
#include <gtest/gtest.h>

#include "io/dwg/dwg_stream_readers/object_reader.h"
#include "io/dwg/dwg_stream_readers/object_reader/entities/hatch_paths.h"
#include "io/dwg/entities/entity_record_builder.h"

namespace kestrand {
namespace {

using testing_support::EntityRecordBuilder;
using testing_support::error_of;

// Writes the part that HATCH and MPOLYGON share: elevation, normal, pattern name and solid flag.
// From AC1018 on, the callers write the gradient block before it; at AC1015 the record starts
// here. The name goes through the builder because its stream depends on the release.
void write_plane_and_name(EntityRecordBuilder& b, std::string_view pattern, bool solid) {
  b.main.write_bit_double(2.0);  // elevation
  b.main.write_bd_point(0.0, 0.0, 1.0);
  b.write_text(pattern);
  b.main.write_bit(solid);
}

// Writes one spline edge, including its type byte 4: degree 3, eight knots and four weighted
// control points. Without fit data not even a count is written, while a fit-point count of 0 is
// written but followed by neither points nor tangents. The caller has to choose the form that
// matches the release.
void write_spline_edge(BitWriter& w, bool with_fit_data, int fit_points) {
  w.write_raw_char(4);
  w.write_bit_long(3);
  w.write_bit(true);   // rational
  w.write_bit(false);  // periodic
  w.write_bit_long(8);
  w.write_bit_long(4);
  // Four zeros and four ones: a clamped cubic with four control points needs 4 + 3 + 1 = 8 knots.
  for (int i = 0; i < 8; ++i) w.write_bit_double(i < 4 ? 0.0 : 1.0);
  for (int i = 0; i < 4; ++i) {
    // The points lie at (i, i * i), so the last one is (3, 9), which the solid fill test looks up.
    w.write_2rd(i, i * i);
    // A weight follows each point because the rational flag is set; for a spline that is not
    // rational this value is missing from the record.
    w.write_bit_double(0.5);
  }
  if (!with_fit_data) return;
  w.write_bit_long(fit_points);
  if (fit_points == 0) return;
  for (int i = 0; i < fit_points; ++i) w.write_2rd(i, 0.0);
  w.write_2rd(1.0, 0.0);
  w.write_2rd(0.0, 1.0);
}

// At AC1015 there is no gradient block, so the record opens with the elevation and is_gradient has
// to stay false.
TEST(HatchReader, SolidFillOfAC1015WithPolylineAndEdgePaths) {
  EntityRecordBuilder b(DwgVersion::AC1015);
  BitWriter& w = b.main;
  write_plane_and_name(b, "SOLID", true);
  w.write_bit(true);  // associative
  w.write_bit_long(2);
  // A closed polyline path without bulges.
  w.write_bit_long(2 | 1);
  // The bulge bit comes before the closed bit. With it false, each vertex is just two raw doubles
  // and its bulge reads as 0.
  w.write_bit(false);
  w.write_bit(true);
  w.write_bit_long(3);
  for (int i = 0; i < 3; ++i) w.write_2rd(i, 1.0);
  // Every path, polyline or edge path, ends with its count of boundary objects, and that many
  // handles may follow elsewhere; the count must be consumed before the next path's flags.
  w.write_bit_long(1);  // one boundary object
  // An edge path: line, arc, an unknown type, ellipse, spline.
  w.write_bit_long(1);
  // Five edges are announced but only four come back, since the unknown type uses up one of the
  // five without producing an edge.
  w.write_bit_long(5);
  w.write_raw_char(1);
  w.write_2rd(0.0, 0.0);
  w.write_2rd(4.0, 0.0);
  w.write_raw_char(2);
  w.write_2rd(2.0, 0.0);
  w.write_bit_double(2.0);
  w.write_bit_double(0.0);
  w.write_bit_double(3.0);
  w.write_bit(false);
  w.write_raw_char(5);  // consumes only its type byte
  w.write_raw_char(3);
  w.write_2rd(1.0, 1.0);
  w.write_2rd(3.0, 0.0);
  w.write_bit_double(0.5);
  w.write_bit_double(0.0);
  w.write_bit_double(1.0);
  w.write_bit(true);
  // No fit data at this release, so the next value is already the boundary object count of the
  // path.
  write_spline_edge(w, false, 0);
  w.write_bit_long(0);
  w.write_bit_short(1);  // style
  w.write_bit_short(1);  // pattern type; no pattern data for a solid fill
  w.write_bit_long(1);   // seeds
  w.write_2rd(0.5, 0.5);
  MergedReader r = b.reader();
  HatchBody h;
  // The last argument selects the body layout: false for HATCH, true for MPOLYGON.
  DwgObjectReader::read_hatch(h, r, b.version_class(), false);
  EXPECT_FALSE(h.is_gradient);
  EXPECT_EQ(h.elevation, 2.0);
  EXPECT_EQ(h.pattern_name, "SOLID");
  EXPECT_TRUE(h.solid_fill);
  EXPECT_TRUE(h.associative);
  ASSERT_EQ(h.paths.size(), 2u);
  EXPECT_TRUE(h.paths[0].closed);
  ASSERT_EQ(h.paths[0].vertices.size(), 3u);
  EXPECT_EQ(h.paths[0].vertices[2].x, 2.0);
  EXPECT_EQ(h.paths[0].vertices[2].bulge, 0.0);
  EXPECT_EQ(h.paths[0].object_count, 1u);
  // The flags are kept as stored, 2 | 1 = 3, and not reduced to the polyline bit.
  EXPECT_EQ(h.paths[0].flags, 3u);
  ASSERT_EQ(h.paths[1].edges.size(), 4u);
  EXPECT_FALSE(h.paths[1].closed);
  EXPECT_EQ(std::get<LineEdge>(h.paths[1].edges[0]).end, (Point2d{4.0, 0.0}));
  EXPECT_EQ(std::get<CircularArcEdge>(h.paths[1].edges[1]).end_angle, 3.0);
  EXPECT_TRUE(std::get<EllipticArcEdge>(h.paths[1].edges[2]).counter_clockwise);
  const auto& spline = std::get<SplineEdge>(h.paths[1].edges[3]);
  EXPECT_EQ(spline.knots.size(), 8u);
  ASSERT_EQ(spline.control_points.size(), 4u);
  EXPECT_EQ(spline.control_points[3].y, 9.0);
  EXPECT_EQ(spline.control_points[3].weight, 0.5);
  EXPECT_TRUE(spline.fit_points.empty());
  EXPECT_EQ(h.style, 1);
  EXPECT_EQ(h.pattern_type, 1);
  EXPECT_TRUE(h.pattern_lines.empty());
  // With a solid fill no scale is stored, so this is the default of the record and not a value
  // read.
  EXPECT_EQ(h.pattern_scale, 1.0);
  ASSERT_EQ(h.seeds.size(), 1u);
  EXPECT_EQ(h.seeds[0], (Point2d{0.5, 0.5}));
  EXPECT_EQ(r.main_bits_remaining(), 0u);
  EXPECT_EQ(error_of(r), "");
}

TEST(HatchReader, GradientPatternLinesAndPixelSize) {
  for (const bool derived : {false, true}) {
    SCOPED_TRACE(derived);
    // At AC1021 the names lie in the string stream, so "LINEAR" and "ANSI31" are told apart only
    // by the order in which they are read.
    EntityRecordBuilder b(DwgVersion::AC1021);
    BitWriter& w = b.main;
    w.write_bit_long(1);
    w.write_bit_long(7);
    w.write_bit_double(0.25);
    w.write_bit_double(0.5);
    w.write_bit_long(0);
    w.write_bit_double(0.75);
    // The colour count, followed by that many pairs of a value and a colour.
    w.write_bit_long(2);
    w.write_bit_double(0.0);
    w.write_cmc_color(CadColor::rgb(255, 0, 0));
    w.write_bit_double(1.0);
    w.write_cmc_color(CadColor::index(5));
    b.write_text("LINEAR");
    write_plane_and_name(b, "ANSI31", false);
    w.write_bit(false);
    w.write_bit_long(1);
    // Bit 4 marks a derived path, giving 6 instead of 2. The rest of the path is the same in both
    // passes; only the pixel size further down depends on it.
    w.write_bit_long(derived ? 2 | 4 : 2);
    // With the bulge bit set, a bit double follows the two coordinates of every vertex, including
    // the last one, whose bulge is 0.
    w.write_bit(true);  // bulges
    w.write_bit(false);
    w.write_bit_long(2);
    w.write_2rd(0.0, 0.0);
    w.write_bit_double(0.5);
    w.write_2rd(1.0, 0.0);
    w.write_bit_double(0.0);
    w.write_bit_long(0);
    w.write_bit_short(0);
    w.write_bit_short(1);
    w.write_bit_double(0.785);
    w.write_bit_double(2.0);
    w.write_bit(true);
    w.write_bit_short(2);
    // A pattern line is an angle, a base point, an offset and a dash count, then the dashes. The
    // first line has no dashes and the second has two, so a dash list carried over from one line
    // to the other would show.
    for (int line = 0; line < 2; ++line) {
      for (double v : {0.785, 0.0, 0.0, -0.1, 0.1}) w.write_bit_double(v);
      w.write_bit_short(static_cast<std::int16_t>(line == 0 ? 0 : 2));
      if (line == 1) {
        w.write_bit_double(0.25);
        w.write_bit_double(-0.125);
      }
    }
    // The pixel size sits between the pattern lines and the seed count and is present only for a
    // derived path. Reading it in the other case, or missing it in this one, would take the seed
    // count from the wrong bits.
    if (derived) w.write_bit_double(0.01);
    w.write_bit_long(0);
    MergedReader r = b.reader();
    HatchBody h;
    DwgObjectReader::read_hatch(h, r, b.version_class(), false);
    EXPECT_TRUE(h.is_gradient);
    EXPECT_EQ(h.gradient_reserved, 7u);
    EXPECT_FALSE(h.gradient_single_color);
    EXPECT_EQ(h.gradient_tint, 0.75);
    ASSERT_EQ(h.gradient_colors.size(), 2u);
    EXPECT_EQ(h.gradient_colors[0].color, CadColor::rgb(255, 0, 0));
    EXPECT_EQ(h.gradient_colors[1].value, 1.0);
    EXPECT_EQ(h.gradient_name, "LINEAR");
    EXPECT_EQ(h.pattern_name, "ANSI31");
    EXPECT_FALSE(h.associative);
    ASSERT_EQ(h.paths.size(), 1u);
    EXPECT_EQ(h.paths[0].vertices[0].bulge, 0.5);
    EXPECT_EQ(h.pattern_scale, 2.0);
    EXPECT_TRUE(h.pattern_double);
    ASSERT_EQ(h.pattern_lines.size(), 2u);
    EXPECT_TRUE(h.pattern_lines[0].dashes.empty());
    EXPECT_EQ(h.pattern_lines[1].dashes, (std::vector<double>{0.25, -0.125}));
    EXPECT_EQ(h.pattern_lines[1].offset, (Point2d{-0.1, 0.1}));
    EXPECT_EQ(h.pixel_size, derived ? 0.01 : 0.0);
    EXPECT_TRUE(h.seeds.empty());
    EXPECT_EQ(r.main_bits_remaining(), 0u);
    EXPECT_EQ(error_of(r), "");
  }
}

TEST(HatchBoundaryPath, SplineFitDataOnlyFromAC1024) {
  struct Case {
    DwgVersion version;
    int fit_points;
    std::size_t expected_fit;
    Point2d expected_end_tangent;
  };
  // The first two rows differ only in the release: at AC1018 no fit count exists, at AC1024 a
  // count of 0 is stored. Both must give an empty list and zero tangents.
  const Case cases[] = {
      {DwgVersion::AC1018, 0, 0, {0.0, 0.0}},
      {DwgVersion::AC1024, 0, 0, {0.0, 0.0}},
      {DwgVersion::AC1024, 3, 3, {0.0, 1.0}},
  };
  for (const Case& c : cases) {
    EntityRecordBuilder b(c.version);
    b.main.write_bit_long(1);
    // The same release rule as in the reader decides whether the fit data is written at all.
    write_spline_edge(b.main, version_at_least(c.version, DwgVersion::AC1024), c.fit_points);
    MergedReader r = b.reader();
    // The path reader is called directly, so the record holds no flag word before the edge count
    // and no boundary object count after the edges; object_count stays 0.
    const HatchPathRecord path = read_hatch_boundary_path(r, b.version_class(), 0, false);
    ASSERT_EQ(path.edges.size(), 1u);
    const auto& spline = std::get<SplineEdge>(path.edges[0]);
    EXPECT_EQ(spline.fit_points.size(), c.expected_fit);
    EXPECT_EQ(spline.end_tangent, c.expected_end_tangent);
    EXPECT_EQ(path.object_count, 0u);
    EXPECT_EQ(r.main_bits_remaining(), 0u);
    // No tangent is read after a fit-point count of 0: nothing runs past the record.
    EXPECT_EQ(error_of(r), "");
  }
}

// Writes an MPOLYGON loop: leading bits, a vertex count and the points. The extra loops at the end
// of the record carry one bit more than the boundary loops, which two_bits adds. All the bits are
// false, so no bulge follows a point.
void write_loop(BitWriter& w, bool two_bits, const std::vector<Point2d>& points) {
  w.write_bit(false);
  if (two_bits) w.write_bit(false);
  w.write_bit(false);
  w.write_bit_long(static_cast<std::int32_t>(points.size()));
  for (const Point2d& p : points) w.write_2rd(p.x, p.y);
}

// An MPOLYGON starts with a version before the gradient block, and its loops have no flag word,
// associative bit or style of their own, so the values expected for those at the end are set
// without being read.
TEST(HatchReader, MPolygonLoopsDropARepeatedLastVertex) {
  EntityRecordBuilder b(DwgVersion::AC1024);
  BitWriter& w = b.main;
  w.write_bit_short(1);  // version
  // A record without a gradient still carries the whole block, filled with zeros.
  w.write_bit_long(0);
  w.write_bit_long(0);
  w.write_bit_double(0.0);
  w.write_bit_double(0.0);
  w.write_bit_long(0);
  w.write_bit_double(0.0);
  w.write_bit_long(0);
  // The empty name still has to be written: it takes its place in the string stream, and without
  // it "SOLID" would be read as the gradient name.
  b.write_text("");
  write_plane_and_name(b, "SOLID", true);
  w.write_bit_long(3);
  // Four points with the last equal to the first, so three vertices come back and the loop is
  // closed.
  write_loop(w, false, {{0, 0}, {1, 0}, {1, 1}, {0, 0}});
  // The only vertex is first and last at once. It must not count as a repeat of itself, or the
  // loop would end up empty.
  write_loop(w, false, {{5, 5}});
  write_loop(w, false, {{0, 0}, {1, 0}, {1, 1}, {0, 1}});  // last vertex shares only X with the first
  w.write_bit_short(1);  // pattern type
  w.write_cmc_color(CadColor::index(2));
  // The offset is two raw doubles, which take 64 bits each, unlike the bit doubles around them
  // that can shrink to 2 bits.
  w.write_raw_double(1.0);
  w.write_raw_double(0.0);
  w.write_bit_long(1);
  write_loop(w, true, {{0, 0}, {2, 0}, {2, 2}});
  MergedReader r = b.reader();
  HatchBody h;
  DwgObjectReader::read_hatch(h, r, b.version_class(), true);
  EXPECT_TRUE(h.is_mpolygon);
  EXPECT_EQ(h.mpolygon_version, 1);
  ASSERT_EQ(h.paths.size(), 3u);
  EXPECT_EQ(h.paths[0].vertices.size(), 3u);
  EXPECT_TRUE(h.paths[0].closed);
  // No flags were stored for the loop; the reader itself gives it the polyline bit.
  EXPECT_EQ(h.paths[0].flags, 2u);
  EXPECT_EQ(h.paths[1].vertices.size(), 1u);
  EXPECT_EQ(h.paths[2].vertices.size(), 4u);
  EXPECT_EQ(h.style, 0);
  EXPECT_FALSE(h.associative);
  EXPECT_EQ(h.fill_color, CadColor::index(2));
  EXPECT_EQ(h.offset, (Point2d{1.0, 0.0}));
  ASSERT_EQ(h.extra_loops.size(), 1u);
  EXPECT_EQ(h.extra_loops[0].vertices.size(), 3u);
  EXPECT_EQ(r.main_bits_remaining(), 0u);
  EXPECT_EQ(error_of(r), "");
}

// The pixel size follows the pattern data when any path, not only the last,
// is a derived one; the gradient words count as set when they are non-zero.
TEST(HatchReader, PixelSizeFollowsAnyDerivedPathAndNonZeroGradientWords) {
  EntityRecordBuilder b(DwgVersion::AC1018);
  BitWriter& w = b.main;
  // A 3 here and a 2 for the single-colour word: a reader that compared them with 1 would take
  // both as false.
  w.write_bit_long(3);  // gradient flag
  w.write_bit_long(0);
  w.write_bit_double(0.0);
  w.write_bit_double(0.0);
  w.write_bit_long(2);  // single-colour flag
  w.write_bit_double(0.0);
  w.write_bit_long(0);
  b.write_text("SPHERICAL");
  write_plane_and_name(b, "USER", false);
  w.write_bit(true);    // associative
  w.write_bit_long(2);  // two paths: the derived one first
  // The flags are 6 and then 2, so a reader that kept only the state of the latest path would miss
  // the pixel size.
  for (const std::int32_t flags : {2 | 4, 2}) {
    w.write_bit_long(flags);
    w.write_bit(false);
    w.write_bit(true);
    w.write_bit_long(1);
    w.write_2rd(0.0, 0.0);
    w.write_bit_long(0);  // boundary objects
  }
  w.write_bit_short(1);  // style
  w.write_bit_short(0);  // pattern type
  w.write_bit_double(0.0);
  w.write_bit_double(1.0);
  w.write_bit(false);
  // The pixel size still follows when there are no pattern lines, as it depends on the paths and
  // not on this count.
  w.write_bit_short(0);  // no pattern lines
  w.write_bit_double(0.125);  // pixel size
  w.write_bit_long(1);
  w.write_2rd(3.0, 4.0);
  MergedReader r = b.reader();
  HatchBody h;
  DwgObjectReader::read_hatch(h, r, b.version_class(), false);
  EXPECT_TRUE(h.is_gradient);
  EXPECT_TRUE(h.gradient_single_color);
  EXPECT_EQ(h.gradient_name, "SPHERICAL");
  EXPECT_TRUE(h.associative);
  ASSERT_EQ(h.paths.size(), 2u);
  EXPECT_EQ(h.pixel_size, 0.125);
  // If the pixel size had been left unread, the seed count would have been taken from its bits, so
  // the seed also confirms the position.
  ASSERT_EQ(h.seeds.size(), 1u);
  EXPECT_EQ(h.seeds[0], (Point2d{3.0, 4.0}));
  EXPECT_EQ(r.main_bits_remaining(), 0u);
  EXPECT_EQ(error_of(r), "");
}

// A negative line or dash count stands for none: nothing more is read for it,
// no message is left, and the seed count follows directly.
TEST(HatchReader, NegativePatternLineAndDashCountsReadNothing) {
  struct Case {
    const char* name;
    std::int16_t lines;
    std::int16_t dashes;
    std::size_t expected_lines;
  };
  // Taken as an unsigned 16-bit value, -1 would be 65535, so the sign has to be looked at before
  // the count is used. In the second row the line itself is kept and only its dashes are missing.
  const Case cases[] = {{"no lines", -1, 0, 0}, {"a line without dashes", 1, -3, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EntityRecordBuilder b(DwgVersion::AC1015);
    BitWriter& w = b.main;
    write_plane_and_name(b, "ANSI31", false);
    w.write_bit(false);
    w.write_bit_long(1);
    w.write_bit_long(2);  // polyline path
    w.write_bit(false);
    w.write_bit(true);
    w.write_bit_long(1);
    w.write_2rd(0.0, 0.0);
    w.write_bit_long(0);
    w.write_bit_short(0);  // style
    w.write_bit_short(1);  // pattern type
    w.write_bit_double(0.5);
    w.write_bit_double(3.0);
    w.write_bit(false);
    w.write_bit_short(c.lines);
    // With a negative line count nothing is written for the lines, and the seed count comes next.
    if (c.lines > 0) {
      for (double v : {0.0, 1.0, 2.0, 0.0, 0.25}) w.write_bit_double(v);
      w.write_bit_short(c.dashes);
    }
    w.write_bit_long(1);  // seeds
    w.write_2rd(4.0, 5.0);
    MergedReader r = b.reader();
    HatchBody h;
    DwgObjectReader::read_hatch(h, r, b.version_class(), false);
    EXPECT_EQ(h.pattern_scale, 3.0);
    ASSERT_EQ(h.pattern_lines.size(), c.expected_lines);
    if (c.expected_lines == 1) {
      EXPECT_TRUE(h.pattern_lines[0].dashes.empty());
      // The offset is the last pair of the five reals, so it shows that the line was read in full
      // before its dash count was turned down.
      EXPECT_EQ(h.pattern_lines[0].offset, (Point2d{0.0, 0.25}));
    }
    ASSERT_EQ(h.seeds.size(), 1u);
    EXPECT_EQ(h.seeds[0], (Point2d{4.0, 5.0}));
    EXPECT_EQ(r.main_bits_remaining(), 0u);
    EXPECT_EQ(error_of(r), "");
  }
}

// A line or dash count larger than the rest of the record can hold is
// refused before anything is reserved: no lines (or no dashes) are made and
// the count is recorded.
TEST(HatchReader, PatternCountsBeyondTheRecordReadNothing) {
  struct Case {
    const char* name;
    std::int16_t lines;
    std::int16_t dashes;
    std::size_t expected_lines;
    const char* error;
  };
  // The bits per item are the least an item can take: a bit double or bit short needs at least 2
  // bits, so a line with five reals and a dash count needs 5 * 2 + 2 = 12, and a dash needs 2. For
  // 30000 items that is 360000 or 60000 bits, while only the seed count is left in the record.
  const Case cases[] = {
      {"too many lines", 30000, 0, 0, "Invalid DWG count 30000: needs 12 main bits per item"},
      {"too many dashes", 1, 30000, 1, "Invalid DWG count 30000: needs 2 main bits per item"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EntityRecordBuilder b(DwgVersion::AC1015);
    BitWriter& w = b.main;
    write_plane_and_name(b, "ANSI31", false);
    w.write_bit(false);
    // Without paths there is no derived one either, so no pixel size belongs between the pattern
    // data and the seed count.
    w.write_bit_long(0);   // no paths
    w.write_bit_short(0);  // style
    w.write_bit_short(1);  // pattern type
    w.write_bit_double(0.5);
    w.write_bit_double(3.0);
    w.write_bit(false);
    w.write_bit_short(c.lines);
    if (c.lines == 1) {
      for (double v : {0.0, 1.0, 2.0, 0.0, 0.25}) w.write_bit_double(v);
      w.write_bit_short(c.dashes);
    }
    w.write_bit_long(0);  // seeds
    MergedReader r = b.reader();
    HatchBody h;
    DwgObjectReader::read_hatch(h, r, b.version_class(), false);
    ASSERT_EQ(h.pattern_lines.size(), c.expected_lines);
    if (c.expected_lines == 1) {
      EXPECT_TRUE(h.pattern_lines[0].dashes.empty());
    }
    // rfind with position 0 tests for a prefix: whatever the message says after the expected text
    // is not compared, and the full message is printed on failure.
    EXPECT_EQ(error_of(r).rfind(c.error, 0), 0u) << error_of(r);
  }
}

TEST(HatchReader, ImpossiblePathCountLeavesNoPaths) {
  EntityRecordBuilder b(DwgVersion::AC1015);
  write_plane_and_name(b, "X", false);
  b.main.write_bit(false);
  // The largest signed 32-bit value, 2147483647, with no data at all behind it. The reader has to
  // refuse the count before it reserves memory for that many paths.
  b.main.write_bit_long(0x7FFFFFFF);
  MergedReader r = b.reader();
  HatchBody h;
  DwgObjectReader::read_hatch(h, r, b.version_class(), false);
  EXPECT_TRUE(h.paths.empty());
  EXPECT_EQ(error_of(r).rfind("Invalid DWG array count 2147483647", 0), 0u) << error_of(r);
}

// Distinct values in every field, so that a swapped pair or a field read from
// its neighbour shows: the gradient block, the plane, each edge kind, the
// style against the pattern type and the first pattern line.
TEST(HatchReader, EveryFieldInItsOwnSlot) {
  EntityRecordBuilder b(DwgVersion::AC1024);
  BitWriter& w = b.main;
  w.write_bit_long(1);        // gradient
  // Above 65535, so a reader that took only 16 bits would not return it.
  w.write_bit_long(70000);    // reserved word
  w.write_bit_double(0.25);   // gradient angle
  w.write_bit_double(0.5);    // gradient shift
  w.write_bit_long(1);        // single colour
  w.write_bit_double(0.75);   // tint
  w.write_bit_long(1);
  w.write_bit_double(0.125);
  w.write_cmc_color(CadColor::index(6));
  b.write_text("CYLINDER");
  w.write_bit_double(-3.5);   // elevation
  w.write_bd_point(0.0, 0.6, 0.8);
  b.write_text("NET");
  w.write_bit(false);         // pattern fill
  w.write_bit(true);          // associative
  w.write_bit_long(1);
  w.write_bit_long(1);        // edge path
  // Four edges, one of each known type, so every alternative of the edge variant is checked in one
  // path.
  w.write_bit_long(4);
  w.write_raw_char(1);
  w.write_2rd(0.5, 1.5);
  w.write_2rd(4.5, 2.5);
  w.write_raw_char(2);
  w.write_2rd(6.0, 7.0);
  w.write_bit_double(2.25);
  w.write_bit_double(0.3);
  w.write_bit_double(2.7);
  // The arc runs counter-clockwise and the ellipse below does not, so a direction carried over
  // from one edge to the next shows.
  w.write_bit(true);
  w.write_raw_char(3);
  w.write_2rd(8.0, 9.0);
  w.write_2rd(3.0, 1.0);
  w.write_bit_double(0.4);
  w.write_bit_double(0.1);
  w.write_bit_double(1.9);
  w.write_bit(false);
  w.write_raw_char(4);
  w.write_bit_long(2);        // degree
  w.write_bit(false);         // not rational
  w.write_bit(true);          // periodic
  // Three knots and two control points: the counts differ so that an exchange shows. A true spline
  // of degree 2 with two points would need five knots, but the reader takes both counts as stored.
  w.write_bit_long(3);
  w.write_bit_long(2);
  for (double k : {0.0, 0.5, 1.0}) w.write_bit_double(k);
  // No weight follows the points since the spline is not rational; the reader fills in 1.0.
  w.write_2rd(1.0, 2.0);
  w.write_2rd(3.0, 4.0);
  w.write_bit_long(1);        // one fit point
  w.write_2rd(5.0, 6.0);
  w.write_2rd(0.6, 0.8);      // start tangent
  w.write_2rd(-0.8, 0.6);     // end tangent
  // Above 255, so the count cannot have been read from a single byte.
  w.write_bit_long(300);      // boundary objects
  w.write_bit_short(2);       // style
  w.write_bit_short(0);       // pattern type
  w.write_bit_double(0.7);    // pattern angle
  w.write_bit_double(1.5);    // pattern scale
  w.write_bit(false);
  w.write_bit_short(1);
  // In reading order 0.2 is the angle, (0.3, 0.4) the base point and (0.5, 0.6) the offset.
  for (double v : {0.2, 0.3, 0.4, 0.5, 0.6}) w.write_bit_double(v);
  w.write_bit_short(0);
  // Follows the pattern line directly, because the only path has flags 1 and is not derived; the
  // pixel size stays 0.
  w.write_bit_long(0);        // seeds
  MergedReader r = b.reader();
  HatchBody h;
  DwgObjectReader::read_hatch(h, r, b.version_class(), false);
  EXPECT_TRUE(h.is_gradient);
  EXPECT_EQ(h.gradient_reserved, 70000u);
  EXPECT_EQ(h.gradient_angle, 0.25);
  EXPECT_EQ(h.gradient_shift, 0.5);
  EXPECT_TRUE(h.gradient_single_color);
  EXPECT_EQ(h.gradient_tint, 0.75);
  ASSERT_EQ(h.gradient_colors.size(), 1u);
  EXPECT_EQ(h.gradient_colors[0].value, 0.125);
  EXPECT_EQ(h.gradient_colors[0].color, CadColor::index(6));
  EXPECT_EQ(h.gradient_name, "CYLINDER");
  EXPECT_EQ(h.elevation, -3.5);
  EXPECT_EQ(h.normal, (Vector3{0.0, 0.6, 0.8}));
  EXPECT_EQ(h.pattern_name, "NET");
  EXPECT_FALSE(h.solid_fill);
  EXPECT_TRUE(h.associative);
  ASSERT_EQ(h.paths.size(), 1u);
  EXPECT_EQ(h.paths[0].flags, 1u);
  EXPECT_EQ(h.paths[0].object_count, 300u);
  ASSERT_EQ(h.paths[0].edges.size(), 4u);
  const auto& line = std::get<LineEdge>(h.paths[0].edges[0]);
  EXPECT_EQ(line.start, (Point2d{0.5, 1.5}));
  EXPECT_EQ(line.end, (Point2d{4.5, 2.5}));
  const auto& arc = std::get<CircularArcEdge>(h.paths[0].edges[1]);
  EXPECT_EQ(arc.center, (Point2d{6.0, 7.0}));
  EXPECT_EQ(arc.radius, 2.25);
  EXPECT_EQ(arc.start_angle, 0.3);
  EXPECT_EQ(arc.end_angle, 2.7);
  EXPECT_TRUE(arc.counter_clockwise);
  const auto& ellipse = std::get<EllipticArcEdge>(h.paths[0].edges[2]);
  EXPECT_EQ(ellipse.center, (Point2d{8.0, 9.0}));
  EXPECT_EQ(ellipse.major_axis_end, (Point2d{3.0, 1.0}));
  EXPECT_EQ(ellipse.minor_ratio, 0.4);
  EXPECT_EQ(ellipse.start_angle, 0.1);
  EXPECT_EQ(ellipse.end_angle, 1.9);
  EXPECT_FALSE(ellipse.counter_clockwise);
  const auto& spline = std::get<SplineEdge>(h.paths[0].edges[3]);
  EXPECT_EQ(spline.degree, 2);
  EXPECT_FALSE(spline.rational);
  EXPECT_TRUE(spline.periodic);
  EXPECT_EQ(spline.knots, (std::vector<double>{0.0, 0.5, 1.0}));
  ASSERT_EQ(spline.control_points.size(), 2u);
  EXPECT_EQ(spline.control_points[1].x, 3.0);
  EXPECT_EQ(spline.control_points[1].y, 4.0);
  EXPECT_EQ(spline.control_points[1].weight, 1.0);
  EXPECT_EQ(spline.fit_points, (std::vector<Point2d>{{5.0, 6.0}}));
  EXPECT_EQ(spline.start_tangent, (Point2d{0.6, 0.8}));
  EXPECT_EQ(spline.end_tangent, (Point2d{-0.8, 0.6}));
  EXPECT_EQ(h.style, 2);
  EXPECT_EQ(h.pattern_type, 0);
  EXPECT_EQ(h.pattern_angle, 0.7);
  EXPECT_EQ(h.pattern_scale, 1.5);
  EXPECT_FALSE(h.pattern_double);
  ASSERT_EQ(h.pattern_lines.size(), 1u);
  EXPECT_EQ(h.pattern_lines[0].angle, 0.2);
  EXPECT_EQ(h.pattern_lines[0].base_point, (Point2d{0.3, 0.4}));
  EXPECT_EQ(h.pattern_lines[0].offset, (Point2d{0.5, 0.6}));
  EXPECT_EQ(h.pixel_size, 0.0);
  // Distinct values catch exchanged fields, and this catches a field left out at the very end,
  // where no later value would be shifted.
  EXPECT_EQ(r.main_bits_remaining(), 0u);
  EXPECT_EQ(error_of(r), "");
}

}  // namespace
}  // namespace kestrand
