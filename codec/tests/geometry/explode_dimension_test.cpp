/*
 * Checks how explode_dimension breaks each dimension kind into plain entities, and how the display
 * text and the ordinate leader points are formed. The result is a list in a fixed order: lines
 * first, then the arrowheads of the linear and aligned kinds, then the text if there is one. The
 * tests find parts by index, so a line added or dropped at the front shifts everything behind it.
 */
#include "geometry/explode_dimension.h"

#include <gtest/gtest.h>

#include <numbers>

#include "geometry/transform_test_support.h"

namespace kestrand {
namespace {

using testing_support::expect_near;

Dimension linear(double length) {
  DimensionLinear d;
  d.first_point = {0, 0, 0};
  d.second_point = {length, 0, 0};
  d.dimension_line_point = {0, 5, 0};
  d.data.definition_point = d.dimension_line_point;
  d.data.text_middle_point = {length / 2, 5, 0};
  d.common.layer = "DIMS";
  return Dimension{d};
}

TEST(ExplodeDimension, LinearGivesLinesArrowsAndText) {
  const auto parts = explode_dimension(linear(12.5));
  ASSERT_EQ(parts.size(), 7u);
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(parts[static_cast<std::size_t>(i)].is<Line>()) << i;
  // Parts 0 and 1 end at the two feet. Part 2 ends at the middle of the text, 12.5 / 2 = 6.25,
  // where the dimension line is split.
  expect_near(parts[0].get_if<Line>()->end, {0, 5, 0});
  expect_near(parts[1].get_if<Line>()->end, {12.5, 5, 0});
  expect_near(parts[2].get_if<Line>()->end, {6.25, 5, 0});
  const Solid* arrow = parts[4].get_if<Solid>();
  ASSERT_TRUE(arrow);
  expect_near(arrow->corner1, {0, 5, 0});
  // The wings stand 2.5 / 6 to either side of the line, so 2.5 / 3 apart. Corners 3 and 4
  // coincide, which makes the SOLID a triangle.
  EXPECT_NEAR(arrow->corner2.distance(arrow->corner3), 2.5 / 3, 1e-12);
  EXPECT_EQ(arrow->corner3, arrow->corner4);
  EXPECT_EQ(arrow->common.layer, "DIMS");
  const MText* text = parts[6].get_if<MText>();
  ASSERT_TRUE(text);
  EXPECT_EQ(text->text, "\\A1;12.5000");
  EXPECT_EQ(text->height, 2.5);
  EXPECT_EQ(text->reference_width, 0.0);
  EXPECT_EQ(text->common.layer, "DIMS");

  // The second arrowhead points from the second foot back along the line; the
  // text takes the dimension's style, angle, normal and attachment.
  Dimension styled = linear(12.5);
  styled.data().style_name = "ISO";
  styled.data().text_rotation = 0.5;
  // A normal that is not of unit length shows where it is normalised: the SOLID gets (0, 0, 1),
  // while the LINE and the MTEXT keep (0, 0, 2).
  styled.data().normal = {0, 0, 2};
  styled.data().attachment_point = 2;
  const auto styled_parts = explode_dimension(styled);
  const Solid* second = styled_parts[5].get_if<Solid>();
  ASSERT_TRUE(second);
  expect_near(second->corner1, {12.5, 5, 0});
  // The base lies one arrow length back from the tip: 12.5 - 2.5 = 10.
  expect_near(second->corner2, {10, 5 - 2.5 / 6, 0});
  expect_near(second->corner3, {10, 5 + 2.5 / 6, 0});
  EXPECT_EQ(second->normal, Vector3(0, 0, 1));
  EXPECT_EQ(styled_parts[0].get_if<Line>()->normal, Vector3(0, 0, 2));
  const MText* styled_text = styled_parts[6].get_if<MText>();
  ASSERT_TRUE(styled_text);
  EXPECT_EQ(styled_text->style_name, "ISO");
  EXPECT_EQ(styled_text->rotation, 0.5);
  EXPECT_EQ(styled_text->normal, Vector3(0, 0, 2));
  EXPECT_EQ(styled_text->attachment_point, 2);
  EXPECT_EQ(styled_text->insertion_point, Vector3(6.25, 5, 0));
}

TEST(ExplodeDimension, TextOverrides) {
  Dimension d = linear(3);
  // A single blank suppresses the text altogether, which leaves 7 - 1 = 6 parts.
  d.data().user_text = " ";
  EXPECT_FALSE(dimension_display_text(d));
  EXPECT_EQ(explode_dimension(d).size(), 6u);
  // Each <> is replaced by the measurement with four decimals, not just the first.
  d.data().user_text = "<> mm <>";
  EXPECT_EQ(*dimension_display_text(d), "3.0000 mm 3.0000");
  d.data().user_text.reset();
  // This field counts only while user_text is unset; once user_text is set again below, it wins.
  d.data().text = "about <>";
  EXPECT_EQ(*dimension_display_text(d), "about 3.0000");
  d.data().user_text = "<> mm";
  EXPECT_EQ(*dimension_display_text(d), "3.0000 mm");
  d.data().user_text = "";
  EXPECT_EQ(*dimension_display_text(d), "");
  d.data().user_text.reset();
  // Text that opens with its own \A code is passed on as it is, without the \A1; put in front of a
  // plain measurement.
  d.data().text = "\\A0;x";
  EXPECT_EQ(dimension_explode_text(d, "\\A0;x").text, "\\A0;x");
}

TEST(ExplodeDimension, AlignedAndDegenerateArrowheads) {
  DimensionAligned a;
  a.first_point = {0, 0, 0};
  a.second_point = {4, 0, 0};
  a.dimension_line_point = {0, 2, 0};
  const auto parts = explode_dimension(Dimension{a});
  // One more than for a linear dimension: part 2 is a further line, ending at the measured point
  // (4, 0, 0), so the arrowheads move to indices 5 and 6.
  ASSERT_EQ(parts.size(), 8u);
  expect_near(parts[2].get_if<Line>()->end, {4, 0, 0});

  // The measured points coincide, so the dimension line has no direction to aim an arrowhead
  // along. The SOLID keeps its place in the list, but with corners together and on layer 0 instead
  // of X.
  DimensionAligned zero;
  zero.dimension_line_point = {0, 1, 0};
  zero.common.layer = "X";
  const auto degenerate = explode_dimension(Dimension{zero});
  const Solid* arrow = degenerate[5].get_if<Solid>();
  ASSERT_TRUE(arrow);
  EXPECT_EQ(arrow->corner1, arrow->corner3);
  EXPECT_EQ(arrow->common.layer, "0");
}

TEST(ExplodeDimension, OtherKindsHaveNoArrowheads) {
  ArcDimension arc;
  // Without a leader there are two lines and the text. The leader line goes in at index 2, ahead
  // of the text.
  arc.has_leader = false;
  const auto arc_parts = explode_dimension(Dimension{arc});
  EXPECT_EQ(arc_parts.size(), 3u);
  arc.has_leader = true;
  arc.leader_point1 = {1, 2, 0};
  arc.leader_point2 = {3, 4, 0};
  const auto leader_parts = explode_dimension(Dimension{arc});
  ASSERT_TRUE(leader_parts[2].is<Line>());
  EXPECT_EQ(leader_parts[2].get_if<Line>()->start, Vector3(1, 2, 0));
  EXPECT_EQ(leader_parts[2].get_if<Line>()->end, Vector3(3, 4, 0));
  DimensionOrdinate ordinate;
  // The leader runs along the axis of an X-type dimension, so the bend falls on the leader end.
  // The second line would have no length and is left out.
  ordinate.feature_point = {1, 1, 0};
  ordinate.leader_end = {1, 5, 0};
  ordinate.x_type = true;
  const auto on_axis = explode_dimension(Dimension{ordinate});
  ASSERT_EQ(on_axis.size(), 2u);
  EXPECT_TRUE(on_axis[0].is<Line>());
  EXPECT_TRUE(on_axis[1].is<MText>());
  // The leg runs along the leader axis: X turned by minus the horizontal
  // direction for a Y-type dimension.
  struct Bend {
    bool x_type;
    double horizontal;
    Vector3 bend;
  };
  // At a quarter turn's half the sign of the turn shows: X' = (1, -1)/sqrt 2 and
  // Y' = (1, 1)/sqrt 2 project the leg (3, 4) to (-0.5, 0.5) and (3.5, 3.5).
  for (const Bend& c : {Bend{false, 0, {4, 1, 0}}, Bend{true, 0, {1, 5, 0}}, Bend{false, std::numbers::pi / 2, {1, 5, 0}},
                        Bend{false, std::numbers::pi / 4, {0.5, 1.5, 0}}, Bend{true, std::numbers::pi / 4, {4.5, 4.5, 0}}}) {
    DimensionOrdinate o;
    o.feature_point = {1, 1, 0};
    o.leader_end = {4, 5, 0};
    o.x_type = c.x_type;
    o.data.horizontal_direction = c.horizontal;
    const auto points = ordinate_leader_points(o);
    // For the Y-type at pi / 2, X' is (0, -1). The leg (3, 4) projects to -4 along it, an offset
    // of (0, 4), so the bend is (1, 1) + (0, 4) = (1, 5).
    expect_near(points[1], c.bend);
    EXPECT_EQ(points[0], o.feature_point);
    EXPECT_EQ(points[2], o.leader_end);
  }
  for (const Dimension& d : {Dimension{DimensionRadius{}}, Dimension{DimensionDiameter{}},
                             Dimension{DimensionAngular2Line{}}, Dimension{DimensionAngular3Point{}},
                             Dimension{LargeRadialDimension{}}}) {
    for (const CadEntity& e : explode_dimension(d)) EXPECT_FALSE(e.is<Solid>());
  }
}

// The lines of the kinds without arrowheads, in order and with their ends the
// right way round, then the text; each line carries the dimension's common
// data and normal.
TEST(ExplodeDimension, LinesOfTheOtherKinds) {
  using Segment = std::pair<Vector3, Vector3>;
  struct Case {
    const char* what;
    Dimension dimension;
    std::vector<Segment> lines;
  };
  DimensionRadius radius;
  radius.center = {1, 1, 0};
  radius.chord_point = {4, 5, 0};
  DimensionDiameter diameter;
  diameter.far_chord_point = {-3, 0, 0};
  diameter.chord_point = {3, 0, 0};
  DimensionAngular2Line two_lines;
  two_lines.first_line_start = {1, 0, 0};
  two_lines.first_line_end = {2, 0, 0};
  two_lines.second_line_start = {0, 1, 0};
  two_lines.second_line_end = {0, 2, 0};
  DimensionAngular3Point three_points;
  three_points.vertex = {1, 1, 0};
  three_points.first_point = {3, 1, 0};
  three_points.second_point = {1, 3, 0};
  ArcDimension arc;
  arc.arc_center = {0, 0, 1};
  arc.first_point = {2, 0, 1};
  arc.second_point = {0, 2, 1};
  arc.has_leader = true;
  arc.leader_point1 = {3, 3, 1};
  arc.leader_point2 = {4, 4, 1};
  LargeRadialDimension large;
  large.center = {0, 0, 0};
  large.chord_point = {5, 0, 0};
  large.jog_point = {3, 1, 0};
  // Placed away from the expected line ends, so a line drawn to it would fail.
  large.override_center = {9, 9, 9};
  DimensionOrdinate ordinate;
  ordinate.feature_point = {1, 1, 0};
  ordinate.leader_end = {4, 5, 0};
  const std::vector<Case> cases = {
      {"radius", Dimension{radius}, {{{1, 1, 0}, {4, 5, 0}}}},
      {"diameter", Dimension{diameter}, {{{3, 0, 0}, {-3, 0, 0}}}},
      {"angular 2-line", Dimension{two_lines}, {{{0, 1, 0}, {1, 0, 0}}, {{0, 1, 0}, {2, 0, 0}}}},
      {"angular 3-point", Dimension{three_points}, {{{1, 1, 0}, {3, 1, 0}}, {{1, 1, 0}, {1, 3, 0}}}},
      {"arc", Dimension{arc}, {{{0, 0, 1}, {2, 0, 1}}, {{0, 0, 1}, {0, 2, 1}}, {{3, 3, 1}, {4, 4, 1}}}},
      {"large radial", Dimension{large}, {{{0, 0, 0}, {5, 0, 0}}, {{5, 0, 0}, {3, 1, 0}}}},
      {"ordinate", Dimension{ordinate}, {{{1, 1, 0}, {4, 1, 0}}, {{4, 1, 0}, {4, 5, 0}}}},
  };
  // Taken by value because the loop sets the layer and normal, and cases is const.
  for (Case c : cases) {
    SCOPED_TRACE(c.what);
    c.dimension.common().layer = "DIMS";
    // The ends are world points, so turning the normal over must not change them.
    c.dimension.data().normal = {0, 0, -1};
    const auto parts = explode_dimension(c.dimension);
    // The extra part is the text. A mismatch has to stop the test here, since the loop indexes
    // parts by the expected lines.
    ASSERT_EQ(parts.size(), c.lines.size() + 1);
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
      const Line* line = parts[i].get_if<Line>();
      ASSERT_TRUE(line) << i;
      expect_near(line->start, c.lines[i].first, 1e-12);
      expect_near(line->end, c.lines[i].second, 1e-12);
      EXPECT_EQ(line->common.layer, "DIMS");
      EXPECT_EQ(line->normal, Vector3(0, 0, -1));
    }
    EXPECT_TRUE(parts.back().is<MText>());
  }
}

// A linear dimension measures along its rotation: at pi / 2 the feet lie on
// the vertical through the definition point.
TEST(ExplodeDimension, LinearFeetFollowTheRotation) {
  DimensionLinear d;
  d.first_point = {0, 0, 0};
  d.second_point = {3, 4, 0};
  d.dimension_line_point = {6, 0, 0};
  // Along +Y the offset (3, 4) measures 4, neither 3 nor the distance 5. The dimension line passes
  // through (6, 0), which puts the feet at (6, 0) and (6, 4).
  d.rotation = std::numbers::pi / 2;
  d.data.text_middle_point = {6, 10, 0};
  const auto parts = explode_dimension(Dimension{d});
  // Still 7 although the split falls on the second foot: the piece after it is kept.
  ASSERT_EQ(parts.size(), 7u);
  expect_near(parts[0].get_if<Line>()->end, {6, 0, 0}, 1e-12);
  expect_near(parts[1].get_if<Line>()->end, {6, 4, 0}, 1e-12);
  // The text lies beyond the second foot: the split point is clamped to it.
  expect_near(parts[2].get_if<Line>()->end, {6, 4, 0}, 1e-12);
  expect_near(parts[3].get_if<Line>()->start, {6, 4, 0}, 1e-12);
  EXPECT_EQ(parts[6].get_if<MText>()->text, "\\A1;4.0000");
}

// Off the XY plane the measuring direction comes from the OCS axes of the
// normal, and the arrowhead wings lie across the dimension line in the plane
// of that normal. For the normal +X the axes are Ax = +Y and Ay = +Z.
TEST(ExplodeDimension, LinearOnATiltedNormal) {
  DimensionLinear d;
  d.first_point = {0, 0, 0};
  // Measured along +Y this offset gives 4. Its 3 along +Z does not count, and the second foot
  // takes z = 5 from the dimension line.
  d.second_point = {0, 4, 3};
  d.dimension_line_point = {0, 0, 5};
  d.data.normal = {1, 0, 0};
  d.data.text_middle_point = {0, 2, 5};
  const auto parts = explode_dimension(Dimension{d});
  ASSERT_EQ(parts.size(), 7u);
  expect_near(parts[0].get_if<Line>()->end, {0, 0, 5}, 1e-12);
  expect_near(parts[1].get_if<Line>()->end, {0, 4, 5}, 1e-12);
  const Solid* arrow = parts[4].get_if<Solid>();
  ASSERT_TRUE(arrow);
  expect_near(arrow->corner1, {0, 0, 5}, 1e-12);
  // The base lies 2.5 along +Y from the tip, and the wings spread 2.5 / 6 each way along +Z.
  expect_near(arrow->corner2, {0, 2.5, 5 + 2.5 / 6}, 1e-12);
  expect_near(arrow->corner3, {0, 2.5, 5 - 2.5 / 6}, 1e-12);
  EXPECT_EQ(parts[6].get_if<MText>()->text, "\\A1;4.0000");
}

}  // namespace
}  // namespace kestrand
