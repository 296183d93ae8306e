/*
 * Checks how transform_hatch, transform_multileader and transform_table carry annotation entities
 * through a 4x4 matrix, changing the entity in place. The hatch cases come first: a round trip
 * through each matrix and its inverse, then rotations, scales, mirrors and degenerate or sheared
 * matrices with hand-computed results. Most of them start from sample_hatch and reach its edges by
 * position, so the order in which it pushes them matters. The hatch origin kept in extended data,
 * multileaders and tables follow, where sizes take a single factor from the image of world X.
 */
#include "geometry/annotation_transforms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <tuple>

#include "geometry/transform_test_support.h"
#include "support/hatch_origin.h"

namespace kestrand {
namespace {

using std::numbers::pi;
using testing_support::expect_near;
using testing_support::expect_same_angle;

// Holds one edge of each kind at a fixed index that the tests rely on: 0 line, 1 circular arc, 2
// elliptic arc, 3 polyline, 4 spline. Adding an edge anywhere but at the end shifts those indices
// and makes std::get throw. The values are uneven on purpose of the checks: start angles 0.5 and
// 0.2 and a pattern angle of 0.3 tell the kinds apart in a failure.
Hatch sample_hatch() {
  Hatch h;
  h.elevation = 1.5;
  HatchBoundaryPath path;
  path.edges.push_back(LineEdge{{0, 0}, {2, 0}});
  path.edges.push_back(CircularArcEdge{{1, 2}, 1.0, 0.5, 1.5, true});
  path.edges.push_back(EllipticArcEdge{{0, 0}, {2, 0}, 0.5, 0.2, 1.2, true});
  path.edges.push_back(PolylineEdge{{{0, 0, 0.5}, {1, 0, 0}}, true});
  // Degree 3 with four control points needs 4 + 3 + 1 = 8 knots. The two pairs at the end are the
  // start and end tangents, which move as vectors, while the pairs before them are fit points.
  path.edges.push_back(SplineEdge{3, false, false, {0, 0, 0, 0, 1, 1, 1, 1}, {{0, 0, 1}, {1, 1, 1}, {2, 1, 1}, {3, 0, 1}}, {{0, 0}, {3, 0.5}}, {1, 0}, {1, 0}});
  h.boundary_paths.push_back(path);
  h.seed_points = {{0.5, 0.5}};
  h.pattern_lines = {HatchPatternLine{0.3, {1, 2}, {0.5, 0.25}, {1.0, -0.5}}};
  h.pattern_angle = 0.3;
  return h;
}

// Every matrix is applied and then undone, so each field has to come back to its value in
// sample_hatch. A field that is transformed by the wrong rule shows up here if the rule does not
// cancel itself; the tests below pin the intermediate values.
TEST(AnnotationTransforms, HatchTransformThenInverse) {
  for (const auto& pair : testing_support::invertible_matrices()) {
    SCOPED_TRACE(pair.name);
    const Hatch original = sample_hatch();
    Hatch h = original;
    transform_hatch(h, pair.forward);
    transform_hatch(h, pair.inverse);
    expect_near(h.normal, original.normal);
    EXPECT_NEAR(h.elevation, original.elevation, 1e-9);
    // The edges are looked up after both transforms, because transform_hatch can replace the
    // alternative held in a slot, as the stretch by (2, 1, 1) further down does with the circular
    // arc.
    const auto& edges = h.boundary_paths[0].edges;
    const auto& line = std::get<LineEdge>(edges[0]);
    EXPECT_NEAR(line.end.x, 2, 1e-9);
    // std::get also checks the kind: it throws if the arc came back as an elliptic edge instead of
    // a circular one.
    const auto& arc = std::get<CircularArcEdge>(edges[1]);
    EXPECT_TRUE(arc.counter_clockwise);
    EXPECT_NEAR(arc.radius, 1, 1e-9);
    expect_same_angle(arc.start_angle, 0.5);
    EXPECT_NEAR(arc.center.y, 2, 1e-9);
    const auto& ellipse = std::get<EllipticArcEdge>(edges[2]);
    EXPECT_NEAR(ellipse.major_axis_end.x, 2, 1e-9);
    EXPECT_NEAR(ellipse.minor_ratio, 0.5, 1e-9);
    expect_same_angle(ellipse.start_angle, 0.2);
    // Compared exactly, unlike the lengths around it: a mirror flips the sign of a bulge and its
    // inverse flips it back, with no rounding in between.
    EXPECT_EQ(std::get<PolylineEdge>(edges[3]).vertices[0].bulge, 0.5);
    EXPECT_NEAR(h.pattern_lines[0].base_point.y, 2, 1e-9);
    EXPECT_NEAR(h.pattern_lines[0].dashes[0], 1, 1e-9);
    expect_same_angle(h.pattern_angle, 0.3);
    EXPECT_NEAR(h.seed_points[0].x, 0.5, 1e-9);
  }
}

// A quarter turn about (1, 1): points (seed, pattern base point, spline fit
// point) map to (2 - y, x); vectors (pattern offset, spline tangents) to (-y, x)
// and do not take the turn's translation.
TEST(AnnotationTransforms, HatchQuarterTurnMapsPointsAndVectorsApart) {
  Hatch h = sample_hatch();
  transform_hatch(h, rotation_about_axis_at_point({0, 0, 1}, {1, 1, 0}, pi / 2));
  const auto near2 = [](const Point2d& got, const Point2d& want) {
    EXPECT_NEAR(got.x, want.x, 1e-12);
    EXPECT_NEAR(got.y, want.y, 1e-12);
  };
  near2(h.seed_points[0], {1.5, 0.5});
  near2(h.pattern_lines[0].base_point, {0, 1});
  near2(h.pattern_lines[0].offset, {-0.25, 0.5});
  const auto& spline = std::get<SplineEdge>(h.boundary_paths[0].edges[4]);
  // Fit point (3, 0.5) goes to (2 - 0.5, 3) = (1.5, 3). The tangent (1, 0) goes to (0, 1); with
  // the translation added it would read (2, 1).
  near2(spline.fit_points[1], {1.5, 3});
  near2(spline.start_tangent, {0, 1});
  near2(spline.end_tangent, {0, 1});
}

TEST(AnnotationTransforms, HatchRotationAndUniformScale) {
  Hatch h = sample_hatch();
  // The gradient angle turns with the matrix when this flag is set: 0.1 + 0.4 = 0.5. The hatch
  // named plain leaves the flag alone and must keep exactly 0.1.
  h.is_gradient = true;
  h.gradient_angle = 0.1;
  transform_hatch(h, rotation_about_axis_at_point({0, 0, 1}, {}, 0.4));
  const auto& arc = std::get<CircularArcEdge>(h.boundary_paths[0].edges[1]);
  EXPECT_NEAR(arc.radius, 1, 1e-12);
  EXPECT_NEAR(arc.start_angle, 0.9, 1e-12);
  // Both ends turn by the same 0.4, from 0.5 and 1.5 to 0.9 and 1.9, so the sweep of 1.0 is kept.
  EXPECT_NEAR(arc.end_angle - arc.start_angle, 1.0, 1e-12);
  EXPECT_NEAR(h.pattern_angle, 0.7, 1e-12);
  EXPECT_NEAR(h.pattern_lines[0].angle, 0.7, 1e-12);
  EXPECT_NEAR(h.gradient_angle, 0.5, 1e-12);
  Hatch plain = sample_hatch();
  plain.gradient_angle = 0.1;
  transform_hatch(plain, rotation_about_axis_at_point({0, 0, 1}, {}, 0.4));
  EXPECT_EQ(plain.gradient_angle, 0.1);

  Hatch big = sample_hatch();
  transform_hatch(big, Matrix4::uniform_scaling(3));
  EXPECT_NEAR(std::get<CircularArcEdge>(big.boundary_paths[0].edges[1]).radius, 3, 1e-12);
  // Both axes of the ellipse grow by 3, so their ratio does not move.
  EXPECT_NEAR(std::get<EllipticArcEdge>(big.boundary_paths[0].edges[2]).minor_ratio, 0.5, 1e-12);
  EXPECT_NEAR(big.pattern_scale, 3, 1e-12);
  // Dash lengths keep their sign when scaled: -0.5 * 3 = -1.5.
  EXPECT_NEAR(big.pattern_lines[0].dashes[1], -1.5, 1e-12);
  // Elevation is a distance along the normal and scales with it, 1.5 * 3 = 4.5. The lifted hatch
  // below shows the translation part: 1.5 + 5 = 6.5.
  EXPECT_NEAR(big.elevation, 4.5, 1e-12);

  Hatch lifted = sample_hatch();
  transform_hatch(lifted, Matrix4::translation({0, 0, 5}));
  EXPECT_NEAR(lifted.elevation, 6.5, 1e-12);

  // A pattern direction mapped to zero reads as atan2(0, 0) = 0.
  Hatch flat = sample_hatch();
  transform_hatch(flat, Matrix4::scaling({0, 0, 1}));
  EXPECT_EQ(flat.pattern_angle, 0.0);
}

// Mirrors reverse the sense of arcs and bulges, while a non-uniform scale can turn a circular arc
// into an elliptic one and can swap the axes of an ellipse. Each block starts from a fresh sample
// so that the results do not build on each other.
TEST(AnnotationTransforms, HatchMirrorAndNonUniformScale) {
  Hatch h = sample_hatch();
  transform_hatch(h, mirror_x_matrix());
  const auto& arc = std::get<CircularArcEdge>(h.boundary_paths[0].edges[1]);
  EXPECT_FALSE(arc.counter_clockwise);
  EXPECT_NEAR(arc.center.x, -1, 1e-12);
  // The start point at angle 0.5 is mirrored to pi - 0.5, the same direction as -(pi + 0.5). A
  // clockwise edge holds its angles with the opposite sign, so start stays below end and the sweep
  // is still 1.5 - 0.5 = 1.0.
  EXPECT_NEAR(arc.start_angle, pi + 0.5, 1e-12);
  EXPECT_NEAR(arc.end_angle, pi + 1.5, 1e-12);
  EXPECT_EQ(std::get<PolylineEdge>(h.boundary_paths[0].edges[3]).vertices[0].bulge, -0.5);
  EXPECT_FALSE(std::get<EllipticArcEdge>(h.boundary_paths[0].edges[2]).counter_clockwise);
  EXPECT_NEAR(h.pattern_lines[0].base_point.x, -1, 1e-12);
  EXPECT_NEAR(h.pattern_lines[0].offset.x, -0.5, 1e-12);

  Hatch wide = sample_hatch();
  transform_hatch(wide, Matrix4::scaling({2, 1, 1}));
  // The unit circle's arc is now 2 wide and 1 high, which a radius cannot express, so the slot
  // holds an elliptic arc. get_if gives null for any other kind, and the ASSERT stops the test
  // before the pointer is read.
  const auto* from_arc = std::get_if<EllipticArcEdge>(&wide.boundary_paths[0].edges[1]);
  ASSERT_TRUE(from_arc);
  EXPECT_NEAR(from_arc->major_axis_end.x, 2, 1e-12);
  EXPECT_NEAR(from_arc->minor_ratio, 0.5, 1e-12);
  // The length factor is the one along the OCS X axis; bulges keep their sign
  // when the orientation is kept; tangents are carried as vectors.
  EXPECT_NEAR(wide.pattern_scale, 2, 1e-12);
  EXPECT_NEAR(wide.pattern_lines[0].dashes[0], 2, 1e-12);
  EXPECT_EQ(std::get<PolylineEdge>(wide.boundary_paths[0].edges[3]).vertices[0].bulge, 0.5);
  const auto& wide_spline = std::get<SplineEdge>(wide.boundary_paths[0].edges[4]);
  EXPECT_EQ(wide_spline.start_tangent, (Point2d{2, 0}));
  EXPECT_EQ(wide_spline.control_points[3].x, 6);
  EXPECT_EQ(wide_spline.control_points[3].weight, 1);
  EXPECT_EQ(wide_spline.fit_points[1], (Point2d{6, 0.5}));

  Hatch tall = sample_hatch();
  transform_hatch(tall, Matrix4::scaling({1, 2, 1}));
  const auto* turned = std::get_if<EllipticArcEdge>(&tall.boundary_paths[0].edges[1]);
  ASSERT_TRUE(turned);
  EXPECT_NEAR(turned->major_axis_end.y, 2, 1e-12);
  EXPECT_NEAR(turned->minor_ratio, 0.5, 1e-12);
  // The longer axis is now the image of Y, so angles are counted from there: 0.5 - pi/2 is
  // negative, and a full turn is added to give about 5.21.
  EXPECT_NEAR(turned->start_angle, 0.5 - pi / 2 + 2 * pi, 1e-12);

  Hatch stretched = sample_hatch();
  transform_hatch(stretched, Matrix4::scaling({1, 3, 1}));
  const auto& e = std::get<EllipticArcEdge>(stretched.boundary_paths[0].edges[2]);
  // The half axes 2 and 2 * 0.5 = 1 become 2 and 3. The old minor axis is now the longer one and
  // takes over as major, with ratio 2 / 3 and parameters moved back by a quarter turn.
  EXPECT_NEAR(e.major_axis_end.y, 3, 1e-12);
  EXPECT_NEAR(e.minor_ratio, 2.0 / 3.0, 1e-12);
  EXPECT_NEAR(e.start_angle, 0.2 - pi / 2 + 2 * pi, 1e-12);
  EXPECT_NEAR(e.end_angle - e.start_angle, 1.0, 1e-12);

  Hatch round = sample_hatch();
  transform_hatch(round, Matrix4::scaling({1, 2, 1}));
  const auto& r = std::get<EllipticArcEdge>(round.boundary_paths[0].edges[2]);
  // The minor half axis grows from 1 to 2 and ties with the major one. A tie does not swap the
  // axes, so the major axis stays on X and the start angle stays 0.2.
  EXPECT_NEAR(r.major_axis_end.x, 2, 1e-12);
  EXPECT_NEAR(r.minor_ratio, 1, 1e-12);
  EXPECT_NEAR(r.start_angle, 0.2, 1e-12);
}

// A scale that maps the OCS X axis to nothing flattens a circular arc onto the
// image of its Y axis: the edge stays a finite ellipse of ratio 0 whose points
// are the images of the arc's points, not an ellipse with a NaN axis.
TEST(AnnotationTransforms, HatchArcFlattenedOntoOneAxis) {
  Hatch h = sample_hatch();
  transform_hatch(h, Matrix4::scaling({0, 1, 1}));
  const auto* flat = std::get_if<EllipticArcEdge>(&h.boundary_paths[0].edges[1]);
  ASSERT_TRUE(flat);
  EXPECT_EQ(flat->major_axis_end, (Point2d{0, 1}));
  EXPECT_EQ(flat->minor_ratio, 0.0);
  // The matrix has determinant 0, which is not a reversal, so the direction flag is kept.
  EXPECT_TRUE(flat->counter_clockwise);
  EXPECT_NEAR(flat->start_angle, 0.5 - pi / 2 + 2 * pi, 1e-12);
  EXPECT_NEAR(flat->end_angle - flat->start_angle, 1.0, 1e-12);
  // The image of the arc's start point (1 + cos 0.5, 2 + sin 0.5) is (0, 2 + sin 0.5).
  const double y = flat->center.y + flat->major_axis_end.y * std::cos(flat->start_angle);
  // cos(0.5 - pi/2) equals sin 0.5, so the edge's start parameter gives 2 + 1 * 0.479 = 2.479, the
  // height of the original start point.
  EXPECT_NEAR(y, 2 + std::sin(0.5), 1e-12);
  EXPECT_EQ(flat->center, (Point2d{0, 2}));
}

// A shear that keeps both axis lengths but not their right angle is not
// conformal: a circular arc becomes an elliptic arc with the image of the old
// X axis, times the radius, as its major axis and |b| / |a| = 1 as its ratio.
TEST(AnnotationTransforms, HatchArcUnderAnEqualLengthShear) {
  Hatch h;
  HatchBoundaryPath path;
  path.edges.push_back(CircularArcEdge{{0, 0}, 2.0, 0.0, pi / 2, true});
  h.boundary_paths.push_back(path);
  // Starts as the identity and is indexed row by row, so entries 1 and 5 are the x and y of the
  // image of Y. Its length is sqrt(0.36 + 0.64) = 1, but its dot product with X is 0.6 instead of
  // 0, so comparing lengths alone would take this for a rotation.
  Matrix4 shear;
  shear[1] = 0.6;  // old Y axis goes to (0.6, 0.8)
  shear[5] = 0.8;
  transform_hatch(h, shear);
  const auto* arc = std::get_if<EllipticArcEdge>(&h.boundary_paths[0].edges[0]);
  ASSERT_TRUE(arc);
  EXPECT_EQ(arc->center, (Point2d{0, 0}));
  EXPECT_NEAR(arc->major_axis_end.x, 2, 1e-12);
  EXPECT_NEAR(arc->major_axis_end.y, 0, 1e-12);
  EXPECT_NEAR(arc->minor_ratio, 1, 1e-12);
  EXPECT_TRUE(arc->counter_clockwise);
  EXPECT_NEAR(arc->start_angle, 0, 1e-12);
  EXPECT_NEAR(arc->end_angle, pi / 2, 1e-12);
}

// A hatch with no stored origin counts from (0, 0), so moving it by (3, 4) records (3, 4) in its
// extended data.
TEST(AnnotationTransforms, HatchOriginIsKeptInExtendedData) {
  Hatch h;
  h.elevation = 0;
  transform_hatch(h, Matrix4::translation({3, 4, 0}));
  const auto origin = hatch_origin_from_xdata(h);
  ASSERT_TRUE(origin);
  EXPECT_EQ(origin->x, 3);
  EXPECT_EQ(origin->y, 4);
  h.pattern_lines = {HatchPatternLine{0, {1, 1}, {}, {}}};
  // The pattern moves by the difference between the new and the stored origin: (5, 5) - (3, 4) =
  // (2, 1), which takes base point x from 1 to 3.
  EXPECT_TRUE(move_hatch_pattern_origin(h, 5, 5));
  EXPECT_EQ(h.pattern_lines[0].base_point.x, 3);
  // A coordinate that is not finite is refused and reported by the return value.
  EXPECT_FALSE(set_hatch_origin_xdata(h, std::numeric_limits<double>::infinity(), 0));
  // A point inside a brace group is not the origin.
  Hatch nested;
  nested.common.extended_data.push_record(ExtendedDataRecord(
      "ACAD", {ExtendedDataItem::open_brace(), ExtendedDataItem::point_value({9, 9, 0}), ExtendedDataItem::close_brace()}));
  EXPECT_FALSE(hatch_origin_from_xdata(nested));
  EXPECT_TRUE(set_hatch_origin_xdata(nested, 1, 2));
  // The origin is added to the existing record beside the brace group: its three items are kept
  // and one point makes four.
  EXPECT_EQ(nested.common.extended_data.find_app("ACAD")->items.size(), 4u);
}

// The leader built here is a template: each case copies it before transforming, so the expected
// values can be read from the untouched original.
TEST(AnnotationTransforms, MultiLeaderAndTable) {
  MultiLeader leader;
  leader.context.text_rotation = 0.2;
  leader.context.text_location = {1, 0, 0};
  MultiLeaderRoot root;
  root.connection_point = {1, 1, 0};
  // Length 2 is deliberate input for the unit-length check; the separate dogleg_length of 1 must
  // not pick that factor up.
  root.dogleg_direction = {2, 0, 0};
  root.dogleg_length = 1;
  root.breaks = {{{1, 0, 0}, {2, 0, 0}}};
  MultiLeaderLine line;
  line.vertices = {{0, 0, 0}, {3, 0, 0}};
  line.breaks = {{{0, 2, 0}, {0, 3, 0}}};
  root.lines.push_back(line);
  leader.context.roots.push_back(root);
  leader.context.block_rotation = 0.3;
  leader.block_rotation = 0.4;
  leader.context.content_base_point = {2, 0, 0};
  leader.context.block_location = {0, 3, 0};
  leader.context.plane_origin = {4, 5, 0};
  MultiLeader rotated = leader;
  // About the origin this maps (x, y) to (-y, x), so the plane origin (4, 5) goes to (-5, 4), and
  // each rotation angle grows by pi/2.
  transform_multileader(rotated, rotation_about_axis_at_point({0, 0, 1}, {}, pi / 2));
  EXPECT_NEAR(rotated.context.text_rotation, 0.2 + pi / 2, 1e-12);
  EXPECT_NEAR(rotated.context.block_rotation, 0.3 + pi / 2, 1e-12);
  EXPECT_NEAR(rotated.block_rotation, 0.4 + pi / 2, 1e-12);
  expect_near(rotated.context.text_location, {0, 1, 0});
  expect_near(rotated.context.content_base_point, {0, 2, 0});
  expect_near(rotated.context.block_location, {-3, 0, 0});
  expect_near(rotated.context.plane_origin, {-5, 4, 0});
  expect_near(rotated.context.text_direction, {0, 1, 0});
  expect_near(rotated.context.plane_x_axis, {0, 1, 0});
  expect_near(rotated.context.plane_y_axis, {-1, 0, 0});
  EXPECT_NEAR(rotated.context.text_height, 0.18, 1e-15);
  // Roots, their breaks and their lines turn with the points; the dogleg
  // direction turns and is brought to unit length.
  const MultiLeaderRoot& turned = rotated.context.roots[0];
  expect_near(turned.connection_point, {-1, 1, 0});
  expect_near(turned.dogleg_direction, {0, 1, 0});
  expect_near(turned.breaks[0].start, {0, 1, 0});
  expect_near(turned.breaks[0].end, {0, 2, 0});
  expect_near(turned.lines[0].vertices[1], {0, 3, 0});
  expect_near(turned.lines[0].breaks[0].start, {-2, 0, 0});
  expect_near(turned.lines[0].breaks[0].end, {-3, 0, 0});
  EXPECT_NEAR(turned.dogleg_length, 1.0, 1e-15);

  // Sizes follow the length of the image of world X, here 2 and then 1.
  for (const auto& [name, m, factor] : {std::tuple{"uniform 2", Matrix4::uniform_scaling(2), 2.0},
                                        std::tuple{"y by 3", Matrix4::scaling({1, 3, 1}), 1.0}}) {
    SCOPED_TRACE(name);
    MultiLeader scaled = leader;
    transform_multileader(scaled, m);
    EXPECT_NEAR(scaled.context.text_height, 0.18 * factor, 1e-15);
    EXPECT_NEAR(scaled.context.arrowhead_size, 0.18 * factor, 1e-15);
    EXPECT_NEAR(scaled.context.landing_gap, 0.09 * factor, 1e-15);
    EXPECT_NEAR(scaled.context.roots[0].dogleg_length, factor, 1e-15);
    EXPECT_NEAR(scaled.dogleg_length, 0.36 * factor, 1e-15);
    EXPECT_NEAR(scaled.arrowhead_size, 0.18 * factor, 1e-15);
    // Content and block scale are left as they were; the factor goes into the sizes alone.
    EXPECT_EQ(scaled.context.content_scale, leader.context.content_scale);
    EXPECT_EQ(scaled.context.block_scale, leader.context.block_scale);

    TableEntity table = TableEntity::make({1, 1, 0}, 2, 2);
    const double row = table.rows[0].size;
    const double column = table.columns[1].size;
    transform_table(table, m);
    // Row heights take the factor of X too: under the stretch of Y by 3 they do not change.
    EXPECT_EQ(table.rows[0].size, factor * row);
    EXPECT_EQ(table.columns[1].size, factor * column);
  }
  MultiLeader mirrored = leader;
  transform_multileader(mirrored, mirror_x_matrix());
  // The text direction (cos 0.2, sin 0.2) becomes (-cos 0.2, sin 0.2), whose angle is pi - 0.2.
  EXPECT_NEAR(mirrored.context.text_rotation, pi - 0.2, 1e-12);
  MultiLeader flipped = leader;
  flipped.context.text_normal = {0, 0, 1};
  transform_multileader(flipped, mirror_z_matrix());
  expect_near(flipped.context.text_normal, {0, 0, -1});
  MultiLeader flat = leader;
  transform_multileader(flat, Matrix4::scaling({0, 0, 1}));  // every XY direction collapses
  // With no direction left to measure, the old angles are kept exactly, whereas the pattern angle
  // of a hatch falls to 0 under the same matrix.
  EXPECT_EQ(flat.context.text_rotation, 0.2);
  EXPECT_EQ(flat.block_rotation, 0.4);

  TableEntity table = TableEntity::make({1, 1, 0}, 2, 2);
  const double row = table.rows[0].size;
  transform_table(table, Matrix4::uniform_scaling(2));
  EXPECT_EQ(table.rows[0].size, 2 * row);
  EXPECT_EQ(table.insertion_point, Vector3(2, 2, 0));
  // The same table is used from here on, so the steps add up. The normal is carried through the
  // matrix by itself: it stays +Z although the horizontal direction is reversed, and turns to -Z
  // at the mirror in Z.
  transform_table(table, mirror_x_matrix());
  EXPECT_EQ(table.normal, Vector3(0, 0, 1));
  EXPECT_EQ(table.horizontal_direction, Vector3(-1, 0, 0));
  transform_table(table, mirror_z_matrix());
  EXPECT_EQ(table.normal, Vector3(0, 0, -1));
}

}  // namespace
}  // namespace kestrand
