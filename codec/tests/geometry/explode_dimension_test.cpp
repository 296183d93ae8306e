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
  expect_near(parts[0].get_if<Line>()->end, {0, 5, 0});
  expect_near(parts[1].get_if<Line>()->end, {12.5, 5, 0});
  expect_near(parts[2].get_if<Line>()->end, {6.25, 5, 0});
  const Solid* arrow = parts[4].get_if<Solid>();
  ASSERT_TRUE(arrow);
  expect_near(arrow->corner1, {0, 5, 0});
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
  styled.data().normal = {0, 0, 2};
  styled.data().attachment_point = 2;
  const auto styled_parts = explode_dimension(styled);
  const Solid* second = styled_parts[5].get_if<Solid>();
  ASSERT_TRUE(second);
  expect_near(second->corner1, {12.5, 5, 0});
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
  d.data().user_text = " ";
  EXPECT_FALSE(dimension_display_text(d));
  EXPECT_EQ(explode_dimension(d).size(), 6u);
  d.data().user_text = "<> mm <>";
  EXPECT_EQ(*dimension_display_text(d), "3.0000 mm 3.0000");
  d.data().user_text.reset();
  d.data().text = "about <>";
  EXPECT_EQ(*dimension_display_text(d), "about 3.0000");
  d.data().user_text = "<> mm";
  EXPECT_EQ(*dimension_display_text(d), "3.0000 mm");
  d.data().user_text = "";
  EXPECT_EQ(*dimension_display_text(d), "");
  d.data().user_text.reset();
  d.data().text = "\\A0;x";
  EXPECT_EQ(dimension_explode_text(d, "\\A0;x").text, "\\A0;x");
}

TEST(ExplodeDimension, AlignedAndDegenerateArrowheads) {
  DimensionAligned a;
  a.first_point = {0, 0, 0};
  a.second_point = {4, 0, 0};
  a.dimension_line_point = {0, 2, 0};
  const auto parts = explode_dimension(Dimension{a});
  ASSERT_EQ(parts.size(), 8u);
  expect_near(parts[2].get_if<Line>()->end, {4, 0, 0});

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
  for (const Bend& c : {Bend{false, 0, {4, 1, 0}}, Bend{true, 0, {1, 5, 0}}, Bend{false, std::numbers::pi / 2, {1, 5, 0}}}) {
    DimensionOrdinate o;
    o.feature_point = {1, 1, 0};
    o.leader_end = {4, 5, 0};
    o.x_type = c.x_type;
    o.data.horizontal_direction = c.horizontal;
    const auto points = ordinate_leader_points(o);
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

}  // namespace
}  // namespace kestrand
