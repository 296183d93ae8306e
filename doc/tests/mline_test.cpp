// Multilines: style normalisation and geometry (pieces, gaps, caps, miters,
// fill rings).
#include "vorn/doc/mline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vorn::doc {
namespace {

using geom::Vec2;
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

MlineElement element(double offset) { return MlineElement{"ByLayer", offset, color::Color::by_layer()}; }

std::vector<double> offsets_of(const MlineStyle& style) {
  std::vector<double> out;
  for (const MlineElement& e : style.elements) out.push_back(e.offset);
  return out;
}

MLine line_through(std::vector<Vec2> points, std::uint8_t justification = 1) {
  MLine mline;
  for (Vec2 p : points) mline.vertices.push_back(MlineVertex{{}, {p.x, p.y, 0.0}});
  mline.justification = justification;
  return mline;
}

void expect_near(Vec2 actual, Vec2 expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-12);
  EXPECT_NEAR(actual.y, expected.y, 1e-12);
}

TEST(MlineStyle, Standard) {
  MlineStyle style = MlineStyle::standard();
  EXPECT_EQ(style.name, "STANDARD");
  EXPECT_EQ(offsets_of(style), (std::vector<double>{0.5, -0.5}));
  EXPECT_EQ(style.elements[0].linetype, "ByLayer");
  EXPECT_EQ(style.start_cap.angle, M_PI / 2);
  EXPECT_FALSE(style.start_cap.settings->line);
  EXPECT_FALSE(style.fill.has_value());
}

TEST(MlineStyle, SanitizedTable) {
  struct Case {
    std::vector<double> in;
    std::vector<double> out;
  };
  std::vector<double> twenty;
  for (int i = 0; i < 20; ++i) twenty.push_back(i);
  std::vector<double> sixteen_sorted;
  for (int i = 15; i >= 0; --i) sixteen_sorted.push_back(i);
  const Case cases[] = {
      {{1, kNan, 2e12, -1}, {1, -1}}, {{0.25, 1.0, -3.0}, {1.0, 0.25, -3.0}}, {{1e12}, {0.0}}, {{}, {0.0}},
      {twenty, sixteen_sorted},
      {{-9.99e11, 1e7}, {1e7, -9.99e11}},  // large offsets below 1e12 are kept
  };
  for (const Case& c : cases) {
    MlineStyle style;
    for (double o : c.in) style.elements.push_back(element(o));
    EXPECT_EQ(offsets_of(MlineStyle::sanitized(style)), c.out);
  }
  MlineStyle zeros;
  zeros.elements = {element(-0.0), element(0.0)};
  MlineStyle sorted = MlineStyle::sanitized(zeros);
  EXPECT_FALSE(std::signbit(sorted.elements[0].offset));
  EXPECT_TRUE(std::signbit(sorted.elements[1].offset));

  MlineStyle caps;
  caps.start_cap.angle = 0;
  caps.end_cap.angle = 3.14;
  EXPECT_EQ(MlineStyle::sanitized(caps).start_cap.angle, 0.17453292519943295);
  EXPECT_EQ(MlineStyle::sanitized(caps).end_cap.angle, 2.9670597283903604);
  caps.start_cap.angle = kNan;
  EXPECT_EQ(MlineStyle::sanitized(caps).start_cap.angle, M_PI / 2);
}

TEST(MlineGeometry, StraightTwoVertexLine) {
  struct Case {
    std::uint8_t justification;
    double scale;
    double y0;
    double y1;
  };
  const Case cases[] = {{1, 1.0, 0.5, -0.5},
                        {0, 1.0, 0.0, -1.0},
                        {2, 1.0, 1.0, 0.0},
                        {1, -1.0, -0.5, 0.5},
                        {1, kNan, 0.5, -0.5}};
  for (const Case& c : cases) {
    MLine mline = line_through({{0, 0}, {10, 0}}, c.justification);
    mline.scale = c.scale;
    MlineGeometry g = mline_geometry(mline);
    ASSERT_EQ(g.pieces.size(), 2u);
    expect_near(g.pieces[0].start, {0, c.y0});
    expect_near(g.pieces[0].end, {10, c.y0});
    EXPECT_EQ(g.pieces[1].element, 1u);
    expect_near(g.pieces[1].start, {0, c.y1});
    EXPECT_TRUE(g.segments.empty());
    EXPECT_TRUE(g.fill_rings.empty());
  }
}

// Breaks cut gaps out of element 0 (its x ranges on a line from 0 to 10): a
// gap past the end stops there, reversed ends are taken in order, a gap before
// the start or with a NaN end and one of another element cut nothing. Several
// breaks on one vertex are taken in order of their starts whatever the list
// order, an overlapped gap does not pull the cursor back, and a gap of no width
// cuts nothing.
TEST(MlineGeometry, BreaksCutGaps) {
  struct Case {
    std::vector<MlineBreak> gaps;
    std::vector<std::pair<double, double>> spans;  // x ranges of element 0
  };
  const Case cases[] = {
      {{{0, 2, 3}}, {{0, 2}, {3, 10}}},
      {{{0, 8, 20}}, {{0, 8}}},
      {{{0, 3, 2}}, {{0, 2}, {3, 10}}},
      {{{0, -5, -1}}, {{0, 10}}},
      {{{0, kNan, 3}}, {{0, 10}}},
      {{{1, 2, 3}}, {{0, 10}}},
      {{{0, 6, 8}, {0, 2, 4}}, {{0, 2}, {4, 6}, {8, 10}}},  // listed out of order
      {{{0, 2, 6}, {0, 3, 4}}, {{0, 2}, {6, 10}}},          // the second inside the first
      {{{0, 5, 5}}, {{0, 10}}},                             // no width
  };
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    SCOPED_TRACE(k);
    const Case& c = cases[k];
    MLine mline = line_through({{0, 0}, {10, 0}});
    mline.vertices[0].breaks = c.gaps;
    MlineGeometry g = mline_geometry(mline);
    std::vector<std::pair<double, double>> spans;
    for (const MlinePiece& piece : g.pieces) {
      if (piece.element == 0) spans.emplace_back(piece.start.x, piece.end.x);
    }
    ASSERT_EQ(spans.size(), c.spans.size());
    for (std::size_t i = 0; i < spans.size(); ++i) {
      EXPECT_NEAR(spans[i].first, c.spans[i].first, 1e-12);
      EXPECT_NEAR(spans[i].second, c.spans[i].second, 1e-12);
    }
  }
}

TEST(MlineGeometry, MiterVectors) {
  // Right-angle joint: miter of length sqrt(2) along the bisector.
  auto miters = mline_miter_vectors(3, 2, false, M_PI / 2, M_PI / 2, {{1, 0}, {0, 1}}, {{1, 0}, {0, 1}});
  ASSERT_EQ(miters.size(), 3u);
  expect_near(miters[0], {0, 1});
  expect_near(miters[1], {-1, 1});
  expect_near(miters[2], {-1, 0});
  // A sharp turn is capped at twenty times the offset.
  double a = 179.0 * M_PI / 180.0;
  Vec2 back{std::cos(a), std::sin(a)};
  miters = mline_miter_vectors(3, 2, false, M_PI / 2, M_PI / 2, {{1, 0}, back}, {{1, 0}, back});
  EXPECT_NEAR(std::hypot(miters[1].x, miters[1].y), 20.0, 1e-9);
  // A path that doubles back uses the left normal of the incoming direction.
  miters = mline_miter_vectors(3, 2, false, M_PI / 2, M_PI / 2, {{1, 0}, {-1, 0}}, {{1, 0}, {-1, 0}});
  expect_near(miters[1], {0, 1});
  // No segments.
  EXPECT_EQ(mline_miter_vectors(1, 0, false, 0, 0, {}, {}), (std::vector<Vec2>{{0, 1}}));
}

TEST(MlineGeometry, RepeatedAndCoincidentVertices) {
  MlineGeometry g = mline_geometry(line_through({{0, 0}, {0, 0}, {10, 0}}));
  ASSERT_EQ(g.pieces.size(), 2u);  // the zero-length segment gives nothing
  expect_near(g.pieces[0].start, {0, 0.5});
  EXPECT_TRUE(mline_geometry(line_through({{3, 3}, {3, 3}, {3, 3}})).pieces.empty());
  EXPECT_TRUE(mline_geometry(line_through({{0, 0}})).pieces.empty());
  MlineGeometry bad = mline_geometry(line_through({{0, 0}, {kNan, 1}, {2, 2}}));
  EXPECT_TRUE(bad.pieces.empty() && bad.segments.empty() && bad.fill_rings.empty());
}

// Four elements make two pairs: the inner-arcs flag alone draws only the arc
// of the inner pair (0.5 and -0.5), once. A single element has no cap line.
TEST(MlineGeometry, InnerArcsAndSingleElementCaps) {
  MLine mline = line_through({{0, 0}, {10, 0}});
  mline.style.elements = {element(1.5), element(0.5), element(-0.5), element(-1.5)};
  mline.style.start_cap.settings = MlineCapSettings{false, false, true};
  MlineGeometry g = mline_geometry(mline);
  ASSERT_EQ(g.segments.size(), 1u);
  const auto& arc = std::get<geom::Arc2>(g.segments[0]);
  expect_near(arc.center, {0, 0});
  EXPECT_NEAR(arc.radius, 0.5, 1e-12);
  EXPECT_NEAR(arc.start_angle, M_PI / 2, 1e-12);
  EXPECT_NEAR(arc.end_angle, 3 * M_PI / 2, 1e-12);

  mline.style.elements = {element(0.5)};
  mline.style.start_cap.settings = MlineCapSettings{true, true, true};
  EXPECT_TRUE(mline_geometry(mline).segments.empty());
}

TEST(MlineGeometry, StartCapLineAndArc) {
  MLine mline = line_through({{0, 0}, {10, 0}});
  mline.style.start_cap.settings = MlineCapSettings{true, true, false};
  MlineGeometry g = mline_geometry(mline);
  ASSERT_EQ(g.segments.size(), 2u);
  const auto& line = std::get<geom::Line>(g.segments[0]);
  expect_near(line.start, {0, 0.5});
  expect_near(line.end, {0, -0.5});
  const auto& arc = std::get<geom::Arc2>(g.segments[1]);
  expect_near(arc.center, {0, 0});
  EXPECT_NEAR(arc.radius, 0.5, 1e-12);
  EXPECT_NEAR(arc.start_angle, M_PI / 2, 1e-12);
  EXPECT_NEAR(arc.end_angle, 3 * M_PI / 2, 1e-12);
  EXPECT_TRUE(arc.ccw);

  mline.suppress_start_caps = true;
  EXPECT_TRUE(mline_geometry(mline).segments.empty());
  mline.suppress_start_caps = false;
  mline.style.start_cap.settings.reset();  // absent settings stop the caps
  mline.style.end_cap.settings = MlineCapSettings{true, false, false};
  EXPECT_TRUE(mline_geometry(mline).segments.empty());
}

TEST(MlineGeometry, EndCapArcRunsAheadOfLastVertex) {
  MLine mline = line_through({{0, 0}, {10, 0}});
  mline.style.end_cap.settings = MlineCapSettings{false, true, false};
  MlineGeometry g = mline_geometry(mline);
  ASSERT_EQ(g.segments.size(), 1u);
  const auto& arc = std::get<geom::Arc2>(g.segments[0]);
  expect_near(arc.center, {10, 0});
  EXPECT_NEAR(arc.start_angle, 3 * M_PI / 2, 1e-12);
  EXPECT_NEAR(arc.end_angle, M_PI / 2, 1e-12);
  EXPECT_FALSE(arc.ccw);
}

// Open ends lean by their cap angles: the start miter turns by the start
// angle, the end miter by 180 degrees less the end angle, so equal angles give
// a parallelogram.
TEST(MlineGeometry, CapAnglesShapeTheEndMiters) {
  MLine mline = line_through({{0, 0}, {10, 0}});
  mline.style.start_cap.angle = M_PI / 3;
  mline.style.end_cap.angle = M_PI / 3;
  const std::vector<Vec2> miters = mline_miter_vectors(2, 1, false, M_PI / 3, M_PI / 3, {{1, 0}}, {{1, 0}});
  ASSERT_EQ(miters.size(), 2u);
  expect_near(miters[0], {1 / std::sqrt(3.0), 1});
  expect_near(miters[1], {-1 / std::sqrt(3.0), 1});
  // A cap angle whose sine vanishes gives the plain left normal of the segment.
  const std::vector<Vec2> flat = mline_miter_vectors(2, 1, false, 0, M_PI, {{0, 1}}, {{0, 1}});
  ASSERT_EQ(flat.size(), 2u);
  expect_near(flat[0], {-1, 0});
  expect_near(flat[1], {-1, 0});
  MlineGeometry g = mline_geometry(mline);
  ASSERT_EQ(g.pieces.size(), 2u);
  expect_near(g.pieces[0].start, {0.5 / std::sqrt(3.0), 0.5});
  expect_near(g.pieces[0].end, {10 - 0.5 / std::sqrt(3.0), 0.5});
  expect_near(g.pieces[1].start, {-0.5 / std::sqrt(3.0), -0.5});
  expect_near(g.pieces[1].end, {10 + 0.5 / std::sqrt(3.0), -0.5});
}

TEST(MlineGeometry, ClosedWithMitersAndFill) {
  MLine mline = line_through({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  mline.closed = true;
  mline.style.show_miters = true;
  mline.style.fill = color::Color::index(1);
  mline.style.start_cap.settings = MlineCapSettings{true, true, true};
  MlineGeometry g = mline_geometry(mline);
  EXPECT_EQ(g.pieces.size(), 8u);
  EXPECT_EQ(g.segments.size(), 4u);  // miters only, no caps
  ASSERT_EQ(g.fill_rings.size(), 2u);
  expect_near(g.fill_rings[0][0], {0.5, 0.5});
  expect_near(g.fill_rings[1][0], {-0.5, -0.5});

  MLine open = line_through({{0, 0}, {10, 0}, {10, 10}});
  open.style.fill = color::Color::index(1);
  open.style.show_miters = true;
  MlineGeometry og = mline_geometry(open);
  EXPECT_EQ(og.segments.size(), 1u);
  ASSERT_EQ(og.fill_rings.size(), 1u);
  EXPECT_EQ(og.fill_rings[0].size(), 6u);
  expect_near(og.fill_rings[0][3], {10.5, 10});
}

TEST(MlineGeometry, StyleWithoutElementsGivesNothing) {
  MLine mline = line_through({{0, 0}, {10, 0}});
  mline.style.elements.clear();
  mline.style.fill = color::Color::index(1);
  mline.style.show_miters = true;
  mline.style.start_cap.settings = MlineCapSettings{true, true, true};
  MlineGeometry g = mline_geometry(mline);
  EXPECT_TRUE(g.pieces.empty() && g.segments.empty() && g.fill_rings.empty());
}

TEST(MlineHelpers, BreakIntervalAndPieceSegments) {
  std::vector<MlineBreak> breaks = {{1, 5.0, 2.0}, {1, -3, -1}};
  std::size_t cursor = 0;
  auto first = mline_break_interval(breaks, cursor, 1, 4.0);
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(*first, std::make_pair(2.0, 4.0));
  EXPECT_FALSE(mline_break_interval(breaks, cursor, 1, 4.0).has_value());
  cursor = 0;
  EXPECT_FALSE(mline_break_interval(breaks, cursor, 0, 4.0).has_value());

  auto segments = mline_piece_segments({{{0, 0}, 0, {1, 0}}}, {geom::Arc2{}});
  ASSERT_EQ(segments.size(), 2u);
  EXPECT_TRUE(std::holds_alternative<geom::Line>(segments[0]));
  EXPECT_TRUE(std::holds_alternative<geom::Arc2>(segments[1]));
}

}  // namespace
}  // namespace vorn::doc
