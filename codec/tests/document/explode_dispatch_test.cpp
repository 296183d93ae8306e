#include "document/explode_dispatch.h"

#include <gtest/gtest.h>

using namespace kestrand;

TEST(ExplodeDispatch, CircleBecomesFullArc) {
  Circle circle;
  circle.common.handle = 0x40;
  circle.common.layer = "Walls";
  circle.common.color = CadColor::index(3);
  circle.common.extension_dictionary = 0x41;
  circle.common.reactors = {0x42};
  circle.center = {1, 1, 0};
  circle.radius = 2;
  auto out = explode_entity(CadEntity(circle));
  ASSERT_EQ(out.size(), 1u);
  const Arc* arc = out[0].get_if<Arc>();
  ASSERT_NE(arc, nullptr);
  EXPECT_EQ(arc->center, (Vector3{1, 1, 0}));
  EXPECT_EQ(arc->radius, 2.0);
  EXPECT_EQ(arc->start_angle, 0.0);
  EXPECT_EQ(arc->end_angle, 6.283185307179586);
  EXPECT_EQ(arc->common.layer, "Walls");
  EXPECT_EQ(arc->common.color, CadColor::index(3));
  EXPECT_EQ(arc->common.handle, 0u);
  EXPECT_FALSE(arc->common.extension_dictionary.has_value());
  EXPECT_TRUE(arc->common.reactors.empty());
}

TEST(ExplodeDispatch, SplinesHelicesAndLeadersBecomeLines) {
  Spline spline;
  spline.fit_points = {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {2, 0, 0}};
  auto lines = explode_entity(CadEntity(spline));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].get_if<Line>()->end, (Vector3{1, 0, 0}));
  EXPECT_EQ(lines[1].get_if<Line>()->start, (Vector3{1, 0, 0}));
  Spline single;
  single.fit_points = {{0, 0, 0}};
  EXPECT_TRUE(explode_entity(CadEntity(single)).empty());

  Helix helix;
  helix.common.layer = "HelixLayer";
  helix.spline = spline;
  helix.spline.common.layer = "SplineLayer";
  auto helix_lines = explode_entity(CadEntity(helix));
  ASSERT_EQ(helix_lines.size(), 2u);
  EXPECT_EQ(helix_lines[0].common().layer, "SplineLayer");

  Leader leader;
  leader.vertices = {{0, 0, 0}, {1, 1, 0}, {1, 1, 0}};
  auto leader_lines = explode_entity(CadEntity(leader));
  ASSERT_EQ(leader_lines.size(), 2u);
  EXPECT_EQ(leader_lines[1].get_if<Line>()->start, leader_lines[1].get_if<Line>()->end);
}

TEST(ExplodeDispatch, SimpleKindsGiveNothingAndRoutinesAreCalled) {
  EXPECT_TRUE(explode_entity(CadEntity(Point{})).empty());
  EXPECT_TRUE(explode_entity(CadEntity(Line{})).empty());
  EXPECT_TRUE(explode_entity(CadEntity(Arc{})).empty());
  EXPECT_TRUE(explode_entity(CadEntity(Insert{})).empty());
  ExplodeRoutines routines = placeholder_explode_routines();
  routines.ellipse = [](const CadEntity&) { return std::vector<CadEntity>{CadEntity(Line{}), CadEntity(Line{})}; };
  EXPECT_EQ(explode_entity(CadEntity(Ellipse{}), routines).size(), 2u);
  EXPECT_TRUE(explode_entity(CadEntity(Ellipse{})).empty());
}
