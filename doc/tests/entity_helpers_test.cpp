// Helpers of the entity code: segments, face edges, multileader outlines,
// helix samples, binary graphics points and value texts.
#include "vorn/doc/entity_helpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace vorn::doc {
namespace {

// The line that a segment curve holds; fails the test for any other curve.
geom::Line line_of(const OutlineCurve& curve) {
  const auto* segment = std::get_if<geom::PolylineSegment>(&curve);
  EXPECT_NE(segment, nullptr);
  const geom::Line* line = segment ? std::get_if<geom::Line>(segment) : nullptr;
  EXPECT_NE(line, nullptr);
  return line ? *line : geom::Line{};
}

TEST(EntityHelpers, PolylineSegments) {
  const Vec2 one[] = {{1, 1}};
  EXPECT_TRUE(polyline_segments_2d(one).empty());
  const Vec2 same[] = {{1, 1}, {1, 1}};
  EXPECT_EQ(polyline_segments_2d(same).size(), 1u);
  const Point3 three[] = {{0, 0, 5}, {1, 0, 6}, {1, 1, 7}};
  auto lines = polyline_segments_3d(three);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(line_of(lines[1]).end, (Vec2{1, 1}));
}

TEST(EntityHelpers, FourEdgeOutline) {
  std::array<Point3, 4> square = {Point3{0, 0, 0}, Point3{1, 0, 0}, Point3{1, 1, 0}, Point3{0, 1, 0}};
  auto edges = four_edge_outline(square, 0b0101);
  ASSERT_EQ(edges.size(), 2u);
  EXPECT_EQ(edges[0].first, square[1]);
  EXPECT_EQ(edges[1].first, square[3]);
  EXPECT_EQ(edges[1].second, square[0]);
  std::array<Point3, 4> triangle = {Point3{0, 0, 0}, Point3{1, 0, 0}, Point3{1, 1, 0}, Point3{1, 1, 0}};
  EXPECT_EQ(four_edge_outline(triangle, 0).size(), 3u);
  std::array<Point3, 4> nan_corner = triangle;
  nan_corner[3].x = std::numeric_limits<double>::quiet_NaN();
  nan_corner[2].x = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(four_edge_outline(nan_corner, 0).size(), 4u);
  // Corners that differ only in z are different: the vertical edge is kept.
  std::array<Point3, 4> upright = {Point3{0, 0, 0}, Point3{0, 0, 5}, Point3{1, 1, 0}, Point3{1, 1, 0}};
  const auto upright_edges = four_edge_outline(upright, 0);
  ASSERT_EQ(upright_edges.size(), 3u);
  EXPECT_EQ(upright_edges[0], (std::pair<Point3, Point3>{upright[0], upright[1]}));
  const auto curves = segments_to_line_curves(edges);
  ASSERT_EQ(curves.size(), 2u);
  EXPECT_EQ(line_of(curves[1]).start, (Vec2{0, 1}));
  EXPECT_EQ(line_of(curves[1]).end, (Vec2{0, 0}));
}

TEST(EntityHelpers, RectangleAndRing) {
  std::array<Vec2, 4> corners = {Vec2{0, 0}, Vec2{2, 0}, Vec2{2, 1}, Vec2{0, 1}};
  auto rect = rectangle_outline(corners);
  ASSERT_EQ(rect.size(), 4u);
  EXPECT_EQ(line_of(rect[3]).end, (Vec2{0, 0}));
  const Vec2 ring[] = {{0, 0}, {1, 0}, {0, 1}};
  auto lines = closed_ring_lines(ring);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(line_of(lines[2]).start, (Vec2{0, 1}));
  EXPECT_EQ(line_of(lines[2]).end, (Vec2{0, 0}));
  // Segment records pass through unchanged, arcs included.
  const geom::PolylineSegment records[] = {geom::Line{{0, 0}, {1, 0}}, geom::Arc2{{0, 0}, 1, 0, 1, true}};
  const auto wrapped = segments_as_curves(records);
  ASSERT_EQ(wrapped.size(), 2u);
  EXPECT_EQ(std::get<geom::PolylineSegment>(wrapped[1]), records[1]);
}

TEST(EntityHelpers, MultileaderWithBlockContentOnly) {
  MultiLeader leader;
  InsertData block;
  block.insertion = {3, 4, 0};
  leader.blocks.push_back(block);
  std::vector<OutlineCurve> outline = multileader_curves(leader);
  ASSERT_EQ(outline.size(), 1u);
  EXPECT_EQ(outline[0], OutlineCurve(OutlinePoint{{3, 4}}));
  // One list: the leader lines first, then the block points.
  LeaderLine line;
  line.lines = {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {{5, 5, 0}}};
  leader.leaders.push_back(line);
  outline = multileader_curves(leader);
  ASSERT_EQ(outline.size(), 3u);
  EXPECT_EQ(line_of(outline[1]).end, (Vec2{1, 1}));
  EXPECT_EQ(outline[2], OutlineCurve(OutlinePoint{{3, 4}}));
}

TEST(EntityHelpers, BoundaryPolylinesAreClosedCopies) {
  BoundaryLoop loop;
  loop.vertices = {{0, 0, 0.5, 0, 0}, {1, 0, 0, 0, 0}};
  const BoundaryLoop loops[] = {loop};
  auto polylines = closed_boundary_polylines(loops);
  ASSERT_EQ(polylines.size(), 1u);
  EXPECT_TRUE(polylines[0].closed);
  EXPECT_EQ(polylines[0].vertices[0].bulge, 0.5);
}

TEST(EntityHelpers, HelixSamples) {
  Helix helix;
  helix.axis_base = {0, 0, 2};
  helix.radius = 1;
  helix.top_radius = 1;
  helix.turns = 1;
  helix.height = 8;
  helix.ccw = true;
  auto points = helix_sample_points(helix, 8, 0, 8);
  ASSERT_EQ(points.size(), 9u);
  EXPECT_NEAR(points[2].x, 0.0, 1e-12);
  EXPECT_NEAR(points[2].y, 1.0, 1e-12);
  EXPECT_EQ(points[2].z, 4.0);
  helix.ccw = false;
  EXPECT_NEAR(helix_sample_points(helix, 8, 2, 2)[0].y, -1.0, 1e-12);
  // The radius runs from the base radius to the top radius: half way up (a
  // half turn at t = 4/8) it is (1 + 3) / 2.
  Helix cone = helix;
  cone.ccw = true;
  cone.top_radius = 3;
  const Point3 middle = helix_sample_points(cone, 8, 4, 4).at(0);
  EXPECT_NEAR(middle.x, -2.0, 1e-12);
  EXPECT_NEAR(middle.y, 0.0, 1e-12);
  EXPECT_EQ(middle.z, 6.0);
  EXPECT_NEAR(helix_sample_points(cone, 8, 8, 8).at(0).x, 3.0, 1e-12);
  // The start angle turns every sample: a quarter turn puts the first one on +y.
  cone.start_angle = geom::kPi / 2;
  const Point3 first = helix_sample_points(cone, 8, 0, 0).at(0);
  EXPECT_NEAR(first.x, 0.0, 1e-12);
  EXPECT_NEAR(first.y, 1.0, 1e-12);

  const double knots[] = {0, 0, 0, 0.5, 1, 1, 1};
  auto elevations = helix_control_elevations(knots, 2, 4, helix);
  ASSERT_EQ(elevations.size(), 4u);
  EXPECT_EQ(elevations[0], 2.0);
  EXPECT_EQ(elevations[1], 2.0 + 8 * 0.25);
  EXPECT_EQ(elevations[3], 10.0);

  // The parameter range runs from knot[p] to knot[N], not from the first knot:
  // knots 0..6, p = 2, N = 4 give t from 2 to 4 and Greville abscissae 1.5,
  // 2.5, 3.5 and 4.5, so u = 0 (clamped), 0.25, 0.75 and 1 (clamped).
  const double open_knots[] = {0, 1, 2, 3, 4, 5, 6};
  EXPECT_EQ(helix_control_elevations(open_knots, 2, 4, helix), (std::vector<double>{2, 4, 8, 10}));
  // A range of no length counts as 1: every abscissa 0 gives the base elevation.
  const double flat_knots[] = {0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(helix_control_elevations(flat_knots, 2, 4, helix), (std::vector<double>{2, 2, 2, 2}));
}

TEST(EntityHelpers, GraphicsPointsStopAtBadValues) {
  std::vector<std::uint8_t> bytes;
  auto put = [&](double v) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, 8);
    for (int b = 0; b < 8; ++b) bytes.push_back(static_cast<std::uint8_t>(bits >> (8 * b)));
  };
  for (int i = 0; i < 3; ++i) {
    put(i);
    put(i);
    put(0);
  }
  put(std::numeric_limits<double>::infinity());
  put(0);
  put(0);
  put(9);
  GraphicsCursor cursor{bytes, 0};
  const GraphicsTransform shift = {1, 0, 0, 10, 0, 1, 0, 20, 0, 0, 1, 0};
  auto points = read_graphics_points(cursor, 10, std::span<const GraphicsTransform>(&shift, 1));
  ASSERT_EQ(points.size(), 3u);
  EXPECT_EQ(points[2], (Vec2{12, 22}));
  EXPECT_EQ(cursor.position, 4u * 24u);

  // Nested transforms map from the last pushed outwards, and the height the
  // inner one gives is what the outer one turns into x.
  const GraphicsTransform turn = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 0};
  const GraphicsTransform lift = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 5};
  const GraphicsTransform nested[] = {turn, lift};
  GraphicsCursor again{bytes, 0};
  points = read_graphics_points(again, 2, nested);
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points[1], (Vec2{5, 1}));

  // A value that is not finite stops the reading wherever it stands, z included;
  // the cursor is past the bad point.
  for (std::size_t bad = 0; bad < 3; ++bad) {
    bytes.clear();
    for (int v = 0; v < 3; ++v) put(1);
    for (std::size_t v = 0; v < 3; ++v) put(v == bad ? std::numeric_limits<double>::quiet_NaN() : 2.0);
    for (int v = 0; v < 3; ++v) put(3);
    GraphicsCursor at{bytes, 0};
    const auto read = read_graphics_points(at, 3, {});
    EXPECT_EQ(read, (std::vector<Vec2>{{1, 1}})) << bad;
    EXPECT_EQ(at.position, 48u) << bad;
  }
}

TEST(EntityHelpers, TextsAndLengths) {
  const std::string_view pieces[] = {"ab", "\xC3\xA9\xC3\xA9\xC3\xA9"};
  EXPECT_EQ(longest_piece_chars(pieces, 1), 3u);
  EXPECT_EQ(longest_piece_chars(pieces, 9), 9u);
  // Stray continuation bytes start no character; a cut-short lead byte does.
  const std::string_view broken[] = {"\x80\x80\x80" "ab", "\xE2\x82" "a"};
  EXPECT_EQ(longest_piece_chars(broken, 0), 2u);

  struct Case {
    std::optional<HeaderValue> luprec;
    const char* expected;
  };
  const Case cases[] = {{HeaderValue::integer(12), "2.50000000"},
                        {HeaderValue::integer(-2), "2"},
                        {HeaderValue::text("3"), "2.500"},
                        {HeaderValue::real(2.5), "2.500"},
                        {std::nullopt, "2.5000"},
                        {HeaderValue::text("x"), "2.5000"}};
  const double values[] = {1.25};
  for (const Case& c : cases) {
    HeaderVars header;
    if (c.luprec) header.set("LUPREC", *c.luprec);
    EXPECT_EQ(format_lengths_luprec(values, 2.0, header), std::vector<std::string>{c.expected});
  }
}

}  // namespace
}  // namespace vorn::doc
