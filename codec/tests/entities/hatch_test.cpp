// HATCH: the pattern origin kept in extended data, translation of boundary,
// seeds, elevation and pattern, and the matrix operations that keep the
// pattern unmirrored.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <vector>

#include "entities/cad_entity.h"
#include "support/hatch_origin.h"

namespace kestrand {
namespace {

constexpr double kHatchNan = std::numeric_limits<double>::quiet_NaN();

// Common starting point with one pattern line based at (0, 0), a line and an arc as boundary, one
// seed and no stored origin. Tests rely on the missing origin, which counts as (0, 0) when the
// pattern moves. The pattern line's own angle of 0.5 is set separately from pattern_angle.
Hatch patterned_hatch() {
  Hatch hatch;
  hatch.pattern_name = "ANSI31";
  hatch.solid_fill = false;
  hatch.pattern_angle = std::numbers::pi / 4;
  hatch.pattern_scale = 2;
  hatch.pattern_lines.push_back({0.5, {0, 0}, {1, 1}, {0.5, -0.25}});
  hatch.boundary_paths.push_back({{LineEdge{{1, 0}, {3, 0}}, CircularArcEdge{{2, 2}, 1, 0, 1, true}}, {}, 0});
  hatch.seed_points = {{2, 1}};
  return hatch;
}

TEST(HatchOrigin, read_from_the_first_top_level_point_of_acad) {
  Hatch hatch;
  EXPECT_FALSE(hatch_origin_from_xdata(hatch).has_value());
  // The point (9, 9) sits at brace depth 1 and is skipped. (1, 2) is the first point at depth 0,
  // so it wins over the later (5, 5).
  hatch.common.extended_data.push_record(ExtendedDataRecord(
      "ACAD", {ExtendedDataItem::open_brace(), ExtendedDataItem::point_value({9, 9, 0}),
               ExtendedDataItem::close_brace(), ExtendedDataItem::point_value({1, 2, 0}),
               ExtendedDataItem::point_value({5, 5, 0})}));
  EXPECT_EQ(hatch_origin_from_xdata(hatch), (Point2d{1, 2}));
  // Index 3 is the (1, 2) point. Once it holds a NaN there is no origin at all: the reader does
  // not go on to the finite (5, 5) behind it.
  hatch.common.extended_data.records[0].items[3] = ExtendedDataItem::point_value({kHatchNan, 2, 0});
  EXPECT_FALSE(hatch_origin_from_xdata(hatch).has_value());
}

TEST(HatchOrigin, only_the_exact_acad_record_and_depth_never_below_zero) {
  struct Case {
    const char* what;
    const char* application;
    std::vector<ExtendedDataItem> items;
    std::optional<Point2d> origin;
  };
  // An unmatched close leaves the depth at 0. In the second case the open brace then raises it to
  // 1 and hides the point; if the depth had dropped to -1, the open brace would bring it back to 0
  // and the point would wrongly count as top level.
  const Case cases[] = {
      {"an unbalanced close brace before the point", "ACAD",
       {ExtendedDataItem::close_brace(), ExtendedDataItem::point_value({1, 2, 0})}, Point2d{1, 2}},
      {"a point inside a group opened after an unbalanced close", "ACAD",
       {ExtendedDataItem::close_brace(), ExtendedDataItem::open_brace(), ExtendedDataItem::point_value({1, 2, 0})},
       std::nullopt},
      {"a lower-case application name", "acad", {ExtendedDataItem::point_value({1, 2, 0})}, std::nullopt},
  };
  for (const Case& c : cases) {
    Hatch hatch;
    hatch.common.extended_data.push_record(ExtendedDataRecord(c.application, c.items));
    EXPECT_EQ(hatch_origin_from_xdata(hatch), c.origin) << c.what;
  }
  Hatch lower;
  lower.common.extended_data.push_record(ExtendedDataRecord("acad", {ExtendedDataItem::point_value({1, 2, 0})}));
  // Writing matches the name as strictly as reading does, so the "acad" record keeps its point and
  // is not reused.
  EXPECT_TRUE(set_hatch_origin_xdata(lower, 3, 4));
  ASSERT_EQ(lower.common.extended_data.size(), 2u) << "a second record named ACAD is added";
  EXPECT_EQ(lower.common.extended_data.records[0].items[0].point, (Vector3{1, 2, 0}));
  EXPECT_EQ(lower.common.extended_data.records[1].application, "ACAD");
}

TEST(HatchOrigin, set_replaces_adds_or_creates) {
  Hatch hatch;
  // A NaN coordinate is refused before anything is written, so not even an empty ACAD record is
  // left behind.
  EXPECT_FALSE(set_hatch_origin_xdata(hatch, kHatchNan, 0));
  EXPECT_TRUE(hatch.common.extended_data.empty());
  EXPECT_TRUE(set_hatch_origin_xdata(hatch, 1, 2));
  ASSERT_EQ(hatch.common.extended_data.size(), 1u);
  EXPECT_EQ(hatch.common.extended_data.records[0].application, "ACAD");
  // The second call overwrites the point instead of adding one. The reader takes the first
  // top-level point, so an added one would stay hidden behind (1, 2).
  EXPECT_TRUE(set_hatch_origin_xdata(hatch, 3, 4));
  EXPECT_EQ(hatch.common.extended_data.records[0].items.size(), 1u);
  EXPECT_EQ(hatch_origin_from_xdata(hatch), (Point2d{3, 4}));

  Hatch grouped;
  grouped.common.extended_data.push_record(ExtendedDataRecord(
      "ACAD", {ExtendedDataItem::open_brace(), ExtendedDataItem::point_value({9, 9, 0}), ExtendedDataItem::close_brace()}));
  // The only point lies inside a group and is no origin to replace. The new point joins the three
  // existing items at top level, which makes 4, and the group stays as it was.
  EXPECT_TRUE(set_hatch_origin_xdata(grouped, 5, 6));
  EXPECT_EQ(grouped.common.extended_data.records[0].items.size(), 4u);
  EXPECT_EQ(grouped.common.extended_data.records[0].items[1].point, (Vector3{9, 9, 0}));
  EXPECT_EQ(hatch_origin_from_xdata(grouped), (Point2d{5, 6}));
}

TEST(HatchOrigin, moving_the_origin_moves_the_pattern_or_nothing) {
  Hatch hatch = patterned_hatch();
  // With no stored origin the old one counts as (0, 0), so the pattern line shifts by the full (2,
  // 3).
  EXPECT_TRUE(move_hatch_pattern_origin(hatch, 2, 3));
  EXPECT_EQ(hatch.pattern_lines[0].base_point, (Point2d{2, 3}));
  EXPECT_EQ(hatch_origin_from_xdata(hatch), (Point2d{2, 3}));
  Hatch refused = patterned_hatch();
  // The base x and the shift are both the largest double, so their sum overflows to infinity. The
  // whole move is refused, and no origin is stored that the pattern lines did not follow.
  refused.pattern_lines[0].base_point.x = std::numeric_limits<double>::max();
  EXPECT_FALSE(move_hatch_pattern_origin(refused, std::numeric_limits<double>::max(), 0));
  EXPECT_TRUE(refused.common.extended_data.empty());

  // A stored origin with an infinite x counts as absent: the move shifts the
  // pattern by the whole new origin and replaces the unusable point.
  Hatch infinite = patterned_hatch();
  infinite.pattern_lines[0].base_point = {1, 1};
  infinite.common.extended_data.push_record(ExtendedDataRecord(
      "ACAD", {ExtendedDataItem::point_value({std::numeric_limits<double>::infinity(), 7, 0})}));
  // The finite y of 7 is dropped together with the infinite x. The base y becomes 1 + 5 = 6; had
  // the 7 counted, it would be 1 + (5 - 7) = -1.
  EXPECT_TRUE(move_hatch_pattern_origin(infinite, 5, 5));
  EXPECT_EQ(infinite.pattern_lines[0].base_point, (Point2d{6, 6}));
  ASSERT_EQ(infinite.common.extended_data.records[0].items.size(), 1u);
  EXPECT_EQ(infinite.common.extended_data.records[0].items[0].point, (Vector3{5, 5, 0}));
}

TEST(HatchTranslate, boundary_seeds_elevation_and_pattern_move) {
  CadEntity entity(patterned_hatch());
  // With a +Z normal, the x and y of the shift move the 2D points, and its z goes into the
  // elevation, 0 + 3. The pattern follows the boundary, so its base point and the newly stored
  // origin both become (1, 2).
  entity.as_entity_trait().translate({1, 2, 3});
  const Hatch& h = *entity.get_if<Hatch>();
  const auto& line = std::get<LineEdge>(h.boundary_paths[0].edges[0]);
  EXPECT_EQ(line.start, (Point2d{2, 2}));
  EXPECT_EQ(line.end, (Point2d{4, 2}));
  EXPECT_EQ(std::get<CircularArcEdge>(h.boundary_paths[0].edges[1]).center, (Point2d{3, 4}));
  EXPECT_EQ(h.seed_points[0], (Point2d{3, 3}));
  EXPECT_EQ(h.elevation, 3);
  EXPECT_EQ(h.pattern_lines[0].base_point, (Point2d{1, 2}));
  EXPECT_EQ(hatch_origin_from_xdata(h), (Point2d{1, 2}));
  // The offset is a step between repeated lines and not a position, so a translation must not
  // change it.
  EXPECT_EQ(h.pattern_lines[0].offset, (Point2d{1, 1}));

  // Every edge kind moves its points; weights, bulges, tangents, ratios and the
  // MPOLYGON data stay.
  Hatch kinds;
  SplineEdge spline;
  spline.control_points = {{1, 1, 0.5}};
  spline.fit_points = {{2, 2}};
  spline.start_tangent = {1, 0};
  kinds.boundary_paths.push_back({{spline, EllipticArcEdge{{0, 0}, {3, 0}, 0.5, 0, 1, true}}, {}, 0});
  kinds.boundary_paths.push_back({{PolylineEdge{{{0, 0, 0.5}, {1, 0, 0}}, true}}, {}, 2});
  kinds.degenerate_paths.push_back({{LineEdge{{7, 7}, {8, 8}}}, {}, 0});
  kinds.x_direction = {1, 0};
  CadEntity k(kinds);
  k.as_entity_trait().translate({1, 2, 0});
  const Hatch& km = *k.get_if<Hatch>();
  const auto& moved_spline = std::get<SplineEdge>(km.boundary_paths[0].edges[0]);
  EXPECT_EQ(moved_spline.control_points[0].x, 2);
  EXPECT_EQ(moved_spline.control_points[0].y, 3);
  EXPECT_EQ(moved_spline.control_points[0].weight, 0.5);
  EXPECT_EQ(moved_spline.fit_points[0], (Point2d{3, 4}));
  EXPECT_EQ(moved_spline.start_tangent, (Point2d{1, 0}));
  const auto& moved_ellipse = std::get<EllipticArcEdge>(km.boundary_paths[0].edges[1]);
  EXPECT_EQ(moved_ellipse.center, (Point2d{1, 2}));
  // The major axis end is a vector from the center, so moving the center alone carries the
  // ellipse. Adding the shift here as well would change its shape.
  EXPECT_EQ(moved_ellipse.major_axis_end, (Point2d{3, 0}));
  const auto& moved_polyline = std::get<PolylineEdge>(km.boundary_paths[1].edges[0]);
  EXPECT_EQ(moved_polyline.vertices[0].x, 1);
  EXPECT_EQ(moved_polyline.vertices[0].y, 2);
  EXPECT_EQ(moved_polyline.vertices[0].bulge, 0.5);
  EXPECT_EQ(std::get<LineEdge>(km.degenerate_paths[0].edges[0]).start, (Point2d{7, 7}));
  EXPECT_EQ(km.x_direction, (Point2d{1, 0}));

  Hatch flipped = patterned_hatch();
  flipped.normal = {0, 0, -1};
  CadEntity f(flipped);
  // Boundary points are in the hatch's own plane axes. For a normal of -Z the local x axis points
  // along world -X, so a world shift of +1 takes the start x from 1 to 0.
  f.as_entity_trait().translate({1, 0, 0});
  EXPECT_EQ(std::get<LineEdge>(f.get_if<Hatch>()->boundary_paths[0].edges[0]).start, (Point2d{0, 0}));
}

TEST(HatchApply, refused_matrices_change_nothing) {
  Hatch hatch = patterned_hatch();
  // The cached geometry acts as a marker: it must still be there after both calls, which shows
  // that neither one counted as a change.
  hatch.common.set_cached_geometry(std::make_shared<CachedGeometry>());
  CadEntity entity(hatch);
  Matrix4 bad;
  bad[5] = kHatchNan;
  entity.as_entity_trait().apply_matrix(bad);
  // The identity must return early too. It moves nothing, so it may neither drop the cache nor add
  // an origin record.
  entity.as_entity_trait().apply_matrix(Matrix4::identity());
  EXPECT_NE(entity.common().cached_geometry(), nullptr);
  EXPECT_TRUE(entity.common().extended_data.empty());
  EXPECT_EQ(std::get<LineEdge>(entity.get_if<Hatch>()->boundary_paths[0].edges[0]).start, (Point2d{1, 0}));
}

}  // namespace
}  // namespace kestrand

namespace kestrand {
namespace {

TEST(HatchApply, a_mirror_keeps_the_pattern) {
  Hatch hatch = patterned_hatch();
  hatch.is_gradient = true;
  hatch.gradient_angle = 0.25;
  set_hatch_origin_xdata(hatch, 1, 1);
  // This copy is taken after the origin is stored, so the comparison of extended data below covers
  // the origin too.
  const Hatch before = hatch;
  CadEntity entity(hatch);
  // Only the boundary flips, its start x going from 1 to -1. Pattern, gradient angle and stored
  // origin keep their values because the default options do not mirror the pattern.
  entity.as_entity_trait().mirror_x();
  const Hatch& h = *entity.get_if<Hatch>();
  EXPECT_EQ(std::get<LineEdge>(h.boundary_paths[0].edges[0]).start.x, -1);
  EXPECT_EQ(h.pattern_angle, before.pattern_angle);
  EXPECT_EQ(h.pattern_scale, before.pattern_scale);
  EXPECT_EQ(h.pattern_lines[0].base_point, before.pattern_lines[0].base_point);
  EXPECT_EQ(h.pattern_lines[0].angle, before.pattern_lines[0].angle);
  EXPECT_EQ(h.pattern_lines[0].dashes, before.pattern_lines[0].dashes);
  EXPECT_EQ(h.gradient_angle, before.gradient_angle);
  EXPECT_EQ(h.common.extended_data, before.common.extended_data);

  CadEntity with_pattern(hatch);
  TextMirrorOptions options;
  options.mirror_hatch_pattern = true;
  with_pattern.as_entity_trait().apply_matrix_with_options(mirror_x_matrix(), options);
  // pattern_angle stays the same even with the option on. The changed extended data and gradient
  // angle are what show that the pattern was mirrored.
  EXPECT_EQ(with_pattern.get_if<Hatch>()->pattern_angle, before.pattern_angle);
  EXPECT_NE(with_pattern.common().extended_data, before.common.extended_data);
  EXPECT_NE(with_pattern.get_if<Hatch>()->gradient_angle, before.gradient_angle);

  // A mirror that also doubles keeps the pattern's scale unless the pattern
  // is mirrored too, when the scale follows the boundary.
  const Matrix4 doubled_mirror = Matrix4::scaling({-2, 2, 2});
  CadEntity doubled(hatch);
  doubled.as_entity_trait().apply_matrix(doubled_mirror);
  EXPECT_EQ(doubled.get_if<Hatch>()->pattern_scale, before.pattern_scale);
  EXPECT_EQ(doubled.get_if<Hatch>()->pattern_lines[0].dashes, before.pattern_lines[0].dashes);
  CadEntity doubled_pattern(hatch);
  doubled_pattern.as_entity_trait().apply_matrix_with_options(doubled_mirror, options);
  EXPECT_EQ(doubled_pattern.get_if<Hatch>()->pattern_scale, 2 * before.pattern_scale);
}

TEST(HatchApply, a_translation_gives_a_hatch_without_origin_one) {
  CadEntity entity(patterned_hatch());
  // The missing origin counts as (0, 0), and the matrix carries it to (5, 0), which is then
  // stored.
  entity.as_entity_trait().apply_matrix(Matrix4::translation({5, 0, 0}));
  EXPECT_EQ(hatch_origin_from_xdata(*entity.get_if<Hatch>()), (Point2d{5, 0}));

  CadEntity rotated(patterned_hatch());
  // A rotation about the z axis leaves (0, 0) where it is, so the hatch must not gain an origin
  // record.
  rotated.as_entity_trait().apply_matrix(rotation_about_unit_axis({0, 0, 1}, 0.5));
  EXPECT_TRUE(rotated.common().extended_data.empty());
}

// Only a hatch that had no origin (or a zero one) gets its extended data back
// when the origin stays at zero; one whose origin the matrix carries to zero
// keeps the new origin item, and a zero origin that moves away keeps it too.
TEST(HatchApply, an_origin_moved_to_zero_is_stored_as_zero) {
  Hatch hatch = patterned_hatch();
  ASSERT_TRUE(set_hatch_origin_xdata(hatch, 3, 4));
  CadEntity entity(hatch);
  // The origin (3, 4) lands exactly on (0, 0). An empty optional does not equal that point, so the
  // check also proves that the item was kept.
  entity.as_entity_trait().apply_matrix(Matrix4::translation({-3, -4, 0}));
  EXPECT_EQ(hatch_origin_from_xdata(*entity.get_if<Hatch>()), (Point2d{0, 0}));

  Hatch zero = patterned_hatch();
  ASSERT_TRUE(set_hatch_origin_xdata(zero, 0, 0));
  CadEntity moved(zero);
  moved.as_entity_trait().apply_matrix(Matrix4::translation({0, 2, 0}));
  EXPECT_EQ(hatch_origin_from_xdata(*moved.get_if<Hatch>()), (Point2d{0, 2}));
}

TEST(HatchApply, a_negative_scale_mirrors_the_pattern_with_the_boundary) {
  Hatch hatch = patterned_hatch();
  CadEntity entity(hatch);
  // Unlike mirror_x, a negative factor in scale_xyz mirrors the pattern without any option being
  // set. The check asks only that the line angle differs from 0.5, not for a certain new value.
  entity.as_entity_trait().scale_xyz({-1, 1, 1});
  EXPECT_NE(entity.get_if<Hatch>()->pattern_lines[0].angle, hatch.pattern_lines[0].angle);
}

}  // namespace
}  // namespace kestrand
