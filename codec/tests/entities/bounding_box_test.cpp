// Bounding boxes of every entity kind through the entity interface, one table
// row per worked example.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>

#include "entities/cad_entity.h"

namespace kestrand {
namespace {

// As an expected value it demands that the component be NaN, since expect_same tests for it. As an
// input it probes how each kind treats a coordinate that compares with nothing.
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kPi = std::numbers::pi;
// Used for one expected box that comes out inverted, with its minimum z at kMax and its maximum z
// at -kMax.
constexpr double kMax = std::numeric_limits<double>::max();

// One table row. The record given for entity is converted to a CadEntity when the row is built, so
// a local record must have its final values before check is called.
struct BoxCase {
  std::string name;
  CadEntity entity;
  Vector3 min;
  Vector3 max;
};

// Compares one component. NaN needs its own branch because it differs from everything, itself
// included, so a distance test would fail even where NaN is the right answer.
void expect_same(double actual, double expected, const std::string& name) {
  if (std::isnan(expected)) {
    EXPECT_TRUE(std::isnan(actual)) << name;
  } else {
    // The tolerance is absolute up to magnitude 1 and relative above it: an expected 5 allows
    // 5e-9, an expected 1e10 allows 10. The rows for rays and xlines therefore pin the reach along
    // the line only to about ten units.
    EXPECT_NEAR(actual, expected, 1e-9 * std::max(1.0, std::abs(expected))) << name;
  }
}

// Asks for each box through the entity interface, so the dispatch on the stored kind is tested
// along with the kind's own computation. The expectations do not stop the run, so one pass reports
// each wrong component under its row name.
void check(const std::vector<BoxCase>& cases) {
  for (const auto& c : cases) {
    const BoundingBox box = c.entity.as_entity_trait().bounding_box();
    expect_same(box.min.x, c.min.x, c.name + " min.x");
    expect_same(box.min.y, c.min.y, c.name + " min.y");
    expect_same(box.min.z, c.min.z, c.name + " min.z");
    expect_same(box.max.x, c.max.x, c.name + " max.x");
    expect_same(box.max.y, c.max.y, c.name + " max.y");
    expect_same(box.max.z, c.max.z, c.name + " max.z");
  }
}

// Passes the normal on unscaled, so rows can give {0, 0, 2}, which must act like the unit normal,
// or a zero normal, which must give a box at the origin and not at the centre. Thickness extends
// the box along the normal: from z 3, a thickness of 5 reaches 8 and one of -5 reaches -2.
Circle circle(Vector3 center, double radius, double thickness, Vector3 normal) {
  Circle c;
  c.center = center;
  c.radius = radius;
  c.thickness = thickness;
  c.normal = normal;
  return c;
}

// Angles are in radians and run counterclockwise from start to end, through zero if need be: from
// 3 pi/2 to pi/2 at radius 1, x spans 0 to 1 and y spans -1 to 1. An end only 1e-13 below the
// start counts as a full turn.
Arc arc(Vector3 center, double radius, double start, double end, Vector3 normal = {0, 0, 1}, double thickness = 0) {
  Arc a;
  a.center = center;
  a.radius = radius;
  a.start_angle = start;
  a.end_angle = end;
  a.normal = normal;
  a.thickness = thickness;
  return a;
}

// The centre is fixed at (1, 2, 3), so the boxes of these rows lie around it. The expected half
// extent is the major length times the larger of 1 and the ratio, in x and y alike: length 4 gives
// 4 for ratio 0.5 and 8 for ratio 2. A NaN ratio counts as 1, and a major axis along z adds
// nothing in z.
Ellipse ellipse(double ratio, Vector3 major = {4, 0, 0}) {
  Ellipse e;
  e.center = {1, 2, 3};
  e.major_axis = major;
  e.ratio = ratio;
  return e;
}

TEST(BoundingBox, curves_and_points) {
  Point point;
  point.location = {1, 2, 3};
  // Neither thickness nor normal may widen a point's box. Extruding 10 along x would move the
  // maximum x to 11, while the row expects 1.
  point.thickness = 10;
  point.normal = {1, 0, 0};
  Spline control_and_fit;
  control_and_fit.control_points = {{0, 0, 0}, {5, 1, 0}, {2, -3, 1}};
  // These fit points lie at x 100 to 109, far outside the control points. The expected maximum x
  // of 5 shows that they are ignored once control points exist.
  for (int i = 0; i < 10; ++i) control_and_fit.fit_points.push_back({100.0 + i, 0, 0});
  Spline fit_only;
  // Without control points the fit points decide the box: x from -2 to 1, y from 1 to 4, z from 0
  // to 1.
  fit_only.fit_points = {{1, 1, 1}, {-2, 4, 0}};
  Helix helix = Helix::new_default();
  helix.spline.control_points = {{0, 0, 0}, {2, 3, 4}};
  // A radius of 50 at odds with the spline shows that the helix box comes from its spline's points
  // alone.
  helix.radius = 50;
  // A ray's box runs from the base point to a point 1e10 units along the direction, so this one
  // ends at z 3 + 1e10.
  Ray up = Ray::make({1, 2, 3}, {0, 0, 1});
  Ray back = Ray::make({0, 0, 0}, {-1, 0, 0});
  Ray nan_x;
  nan_x.base_point = {1, 2, 3};
  // The far x becomes NaN here and must not displace the base point's 1. The y component still
  // reaches 2 + 1e10.
  nan_x.direction = {kNan, 1, 0};
  XLine xline;
  // The direction keeps its default, which the row expects to be the x axis. An xline extends 1e10
  // units both ways, so x spans 1 - 1e10 to 1 + 1e10.
  xline.base_point = {1, 2, 3};
  XLine xline_down = xline;
  xline_down.direction = {0, 0, -1};
  XLine xline_nan = xline;
  // Unlike the ray, whose base value survives, an xline with a NaN direction component is expected
  // to have NaN at both ends of that axis.
  xline_nan.direction = {0, kNan, 0};
  Block block = Block::make("B", {1, 2, 3});
  // A block's box is its base point taken twice, so a NaN there comes through in both corners.
  Block nan_block = Block::make("B", {kNan, 2, 3});
  Ellipse quarter = ellipse(0.5);
  quarter.end_parameter = kPi / 2;  // an arc gets the box of its whole ellipse
  check({
      {"point", point, {1, 2, 3}, {1, 2, 3}},
      {"circle", circle({1, 2, 3}, 2, 0, {0, 0, 1}), {-1, 0, 3}, {3, 4, 3}},
      {"circle thick", circle({1, 2, 3}, 2, 5, {0, 0, 1}), {-1, 0, 3}, {3, 4, 8}},
      {"circle thick negative", circle({1, 2, 3}, 2, -5, {0, 0, 1}), {-1, 0, -2}, {3, 4, 3}},
      {"circle normal x", circle({0, 0, 0}, 1, 0, {1, 0, 0}), {0, -1, -1}, {0, 1, 1}},
      {"circle normal 2z", circle({1, 2, 3}, 2, 0, {0, 0, 2}), {-1, 0, 3}, {3, 4, 3}},
      {"circle zero normal", circle({1, 2, 3}, 2, 0, {0, 0, 0}), {0, 0, 0}, {0, 0, 0}},
      // A tilted circle's half extent along a world axis is r * sqrt(1 - n_i^2) for its unit normal n.
      {"circle tilted", circle({0, 0, 0}, 2, 0, {1, 0, 1}), {-std::sqrt(2.0), -2, -std::sqrt(2.0)},
       {std::sqrt(2.0), 2, std::sqrt(2.0)}},
      {"arc quarter", arc({0, 0, 0}, 1, 0, kPi / 2), {0, 0, 0}, {1, 1, 0}},
      {"arc across zero", arc({0, 0, 0}, 1, 3 * kPi / 2, kPi / 2), {0, -1, 0}, {1, 1, 0}},
      {"arc full by 2pi", arc({0, 0, 0}, 1, 0.3, 0.3 + 2 * kPi), {-1, -1, 0}, {1, 1, 0}},
      {"arc full by -1e-13", arc({0, 0, 0}, 1, 0.3, 0.3 - 1e-13), {-1, -1, 0}, {1, 1, 0}},
      {"arc normal -z", arc({1, 0, 0}, 0.5, 0, 2 * kPi, {0, 0, -1}), {-1.5, -0.5, 0}, {-0.5, 0.5, 0}},
      {"arc thickness", arc({0, 0, 0}, 1, 0, kPi / 2, {0, 0, 1}, 2), {0, 0, 0}, {1, 1, 2}},
      {"ellipse", ellipse(0.5), {-3, -2, 3}, {5, 6, 3}},
      {"ellipse ratio 2", ellipse(2), {-7, -6, 3}, {9, 10, 3}},
      {"ellipse ratio nan", ellipse(kNan), {-3, -2, 3}, {5, 6, 3}},
      {"ellipse tilted", ellipse(0.5, {0, 0, 5}), {-4, -3, 3}, {6, 7, 3}},
      {"ellipse arc", quarter, {-3, -2, 3}, {5, 6, 3}},
      {"spline control", control_and_fit, {0, -3, 0}, {5, 1, 1}},
      {"spline fit", fit_only, {-2, 1, 0}, {1, 4, 1}},
      {"spline empty", Spline{}, {0, 0, 0}, {0, 0, 0}},
      {"helix", helix, {0, 0, 0}, {2, 3, 4}},
      {"helix empty", Helix::new_default(), {0, 0, 0}, {0, 0, 0}},
      {"ray up", up, {1, 2, 3}, {1, 2, 3 + 1e10}},
      {"ray back", back, {-1e10, 0, 0}, {0, 0, 0}},
      {"ray nan", nan_x, {1, 2, 3}, {1, 2 + 1e10, 3}},
      {"ray zero", Ray::make({4, 5, 6}, {0, 0, 0}), {4, 5, 6}, {4, 5, 6}},
      {"xline", xline, {1 - 1e10, 2, 3}, {1 + 1e10, 2, 3}},
      {"xline down", xline_down, {1, 2, 3 - 1e10}, {1, 2, 3 + 1e10}},
      {"xline nan", xline_nan, {1, kNan, 3}, {1, kNan, 3}},
      {"block", block, {1, 2, 3}, {1, 2, 3}},
      {"block nan", nan_block, {kNan, 2, 3}, {kNan, 2, 3}},
  });
}

TEST(BoundingBox, planar_and_faces) {
  Solid triangle;
  triangle.corner1 = {0, 0, 0};
  triangle.corner2 = {4, 0, 0};
  triangle.corner3 = {0, 3, 0};
  // Repeating the third corner makes a triangle. The repeated point adds nothing, so the box stays
  // 4 by 3.
  triangle.corner4 = {0, 3, 0};
  Solid nearly = triangle;
  nearly.corner4 = {0, 3 + 1e-9, 0};
  nearly.corner4 = {-1, 3, 0};
  Solid flipped;
  flipped.corner1 = {1, 2, 3};
  flipped.corner2 = {4, 5, 6};
  flipped.corner3 = {4, 5, 6};
  flipped.corner4 = {4, 5, 6};
  // Solid corners are given in the object coordinate system of the normal. For -z that system
  // mirrors x and z, so x from 1 to 4 becomes -4 to -1 and z from 3 to 6 becomes -6 to -3, while y
  // keeps 2 to 5.
  flipped.normal = {0, 0, -1};
  Face3D face;
  face.corners = {Vector3{0, 0, 0}, Vector3{2, 0, 0}, Vector3{2, 3, 0}, Vector3{2, 3, 0}};
  Face3D degenerate;
  // Three of the four corners coincide, and the box must still reach the one that differs.
  degenerate.corners = {Vector3{0, 0, 0}, Vector3{0, 0, 0}, Vector3{1, 0, 0}, Vector3{0, 0, 0}};
  check({
      {"solid triangle", triangle, {0, 0, 0}, {4, 3, 0}},
      {"solid four", nearly, {-1, 0, 0}, {4, 3, 0}},
      {"solid normal -z", flipped, {-4, 2, -6}, {-1, 5, -3}},
      {"3dface", face, {0, 0, 0}, {2, 3, 0}},
      {"3dface degenerate", degenerate, {0, 0, 0}, {1, 0, 0}},
  });
}

TEST(BoundingBox, texts) {
  Text ab;
  ab.text = "AB";
  ab.height = 2;
  Text cjk = ab;
  cjk.text = "\xE6\x97\xA5\xE6\x9C\xAC";  // two ideographs
  Text fullwidth = ab;
  fullwidth.text = "\xEF\xBC\xA1";  // U+FF21
  Text empty;
  empty.insertion_point = {1, 2, 3};
  // Empty text has no width but keeps its height, so y runs from 2 to 4.5.
  empty.height = 2.5;
  Text flipped = ab;
  flipped.normal = {0, 0, -1};
  // A mirrored text (negative width factor) runs left of its insertion point;
  // its box still has its minimum below its maximum.
  Text backwards = ab;
  backwards.insertion_point = {1, 0, 0};
  // From x 1 the text runs 2.4 to the left, which puts the minimum at -1.4.
  backwards.width_factor = -1;
  MText mtext;
  mtext.insertion_point = {1, 1, 1};
  mtext.height = 2.5;
  mtext.reference_width = 20;
  // The attachment point does not move the box, whose minimum stays at the insertion point. The
  // reference width gives x 1 to 21. With no defined height the box is 5 high, twice the text
  // height.
  mtext.attachment_point = 9;
  MText defined = mtext;
  // A defined height replaces the estimate: y ends at 1 + 7 = 8.
  defined.defined_height = 7;
  AttDef attdef;
  attdef.text = "AB";
  attdef.height = 2;
  attdef.insertion_point = {1, 0, 0};
  Attrib attrib = Attrib::make("T", "\xE6\x97\xA5");
  attrib.height = 1;
  Shape shape;
  shape.insertion_point = {10, 20, 0};
  shape.size = 2;
  shape.width_factor = 3;
  // The rotation is ignored. The box is centred on the insertion point, 2 * 3 = 6 wide and 2 high,
  // so x spans 7 to 13 and y spans 19 to 21.
  shape.rotation = 1.0;
  Shape thick = shape;
  thick.thickness = 5;
  Shape thick_negative = shape;
  thick_negative.thickness = -5;
  Shape flipped_shape = shape;
  flipped_shape.width_factor = 1;
  // The centre's x of 10 is mirrored to -10. With a width factor of 1 the shape is 2 wide, hence
  // -11 to -9.
  flipped_shape.normal = {0, 0, -1};
  Shape zero_normal = shape;
  zero_normal.normal = {0, 0, 0};
  Tolerance tolerance = Tolerance::new_default();
  Tolerance two_lines = tolerance;
  // The width counts bytes, format codes included: 26 * 0.108 = 2.808, with a tenth of that added
  // on the left. The ^J makes a second line, which raises the half height from 0.18 to 0.27.
  two_lines.text = "{\\Fgdt;j}%%v0.1^JABCDEFGHI";  // 26 bytes
  Tolerance two_byte = tolerance;
  two_byte.text = "\xC3\xA9";
  // The box is the insertion point alone. The entity only names its block, and no definition is at
  // hand whose contents could be measured.
  Insert insert = Insert::make("FAR", {}, {5, 6, 7});
  check({
      {"text AB", ab, {0, 0, 0}, {2.4, 2, 0}},
      {"text cjk", cjk, {0, 0, 0}, {4.0, 2, 0}},
      {"text full width", fullwidth, {0, 0, 0}, {2.0, 2, 0}},
      {"text empty", empty, {1, 2, 3}, {1, 4.5, 3}},
      {"text normal -z", flipped, {-2.4, 0, 0}, {0, 2, 0}},
      {"text backwards", backwards, {-1.4, 0, 0}, {1, 2, 0}},
      {"mtext", mtext, {1, 1, 1}, {21, 6, 1}},
      {"mtext defined height", defined, {1, 1, 1}, {21, 8, 1}},
      {"attdef", attdef, {1, 0, 0}, {3.4, 2, 0}},
      {"attrib cjk", attrib, {0, 0, 0}, {1, 1, 0}},
      {"shape", shape, {7, 19, 0}, {13, 21, 0}},
      {"shape thick", thick, {7, 19, 0}, {13, 21, 5}},
      {"shape thick negative", thick_negative, {7, 19, -5}, {13, 21, 0}},
      {"shape normal -z", flipped_shape, {-11, 19, 0}, {-9, 21, 0}},
      {"shape zero normal", zero_normal, {0, 0, 0}, {0, 0, 0}},
      {"tolerance empty", tolerance, {0, -0.18, 0}, {0, 0.18, 0}},
      {"tolerance two lines", two_lines, {-0.2808, -0.27, 0}, {2.808, 0.27, 0}},
      {"tolerance two-byte character", two_byte, {-0.0216, -0.18, 0}, {0.216, 0.18, 0}},
      {"insert", insert, {5, 6, 7}, {5, 6, 7}},
  });
}

TEST(BoundingBox, polylines_and_meshes) {
  Polyline3D polyline3d;
  polyline3d.vertices = {{"0", 0, {1, 2, 3}, 0}, {"0", 0, {-1, 5, 0}, 0}};
  Polyline2D bulged;
  // A bulge of 1 is a half circle, which would stand 5 units off this chord. The expected box
  // stays flat because only the vertices count.
  bulged.vertices = {{{0, 0, 0}, 0, 0, 1.0, 0, 0, 0}, {{10, 0, 0}, 0, 0, 0, 0, 0, 0}};
  Polyline2D flipped;
  flipped.vertices = {{{2, 3, 1}, 0, 0, 0, 0, 0, 0}};
  flipped.normal = {0, 0, -1};
  Polyline plain;
  plain.vertices = {{{1, 1, 1}, 0}, {{-1, 0, 2}, 0}};
  Polyline plain_nan;
  // The NaN comes first because that is the hard position: a running minimum started from it would
  // never be replaced by an ordinary comparison.
  plain_nan.vertices = {{{kNan, 1, 1}, 0}, {{4, 0, 2}, 0}, {{6, 3, 0}, 0}};
  LwPolyline lw_empty;
  // An elevation without vertices must not produce a point at height 7; the box is zero.
  lw_empty.elevation = 7;
  lw_empty.normal = {1, 0, 0};
  LwPolyline lw_one;
  lw_one.vertices = {{3, 4, 0, 0, 0, 0}};
  lw_one.elevation = 5;
  LwPolyline lw_bulge;
  lw_bulge.vertices = {{0, 0, 1, 0, 0, 0}, {10, 0, 0, 0, 0, 0}};
  // Width, thickness and bulge are all set here, and none of them widens the box.
  lw_bulge.constant_width = 4;
  lw_bulge.thickness = 3;
  LwPolyline lw_flipped;
  lw_flipped.vertices = {{2, 3, 0, 0, 0, 0}};
  lw_flipped.elevation = 1;
  lw_flipped.normal = {0, 0, -1};
  LwPolyline lw_nan;
  lw_nan.vertices = {{kNan, 1, 0, 0, 0, 0}, {2, 0, 0, 0, 0, 0}, {5, 3, 0, 0, 0, 0}};
  LwPolyline lw_normal_2z = lw_one;
  // The normal must be brought to unit length before use, or the elevation of 5 would come out as
  // z 10.
  lw_normal_2z.normal = {0, 0, 2};
  LwPolyline lw_zero_normal = lw_one;
  lw_zero_normal.normal = {0, 0, 0};
  PolyfaceMesh polyface;
  PolyfaceVertex far;
  // No face is added to this mesh, so this vertex belongs to none, yet the box includes it.
  far.location = {100, 0, 0};
  PolyfaceVertex origin;
  PolyfaceVertex corner;
  corner.location = {1, 1, 0};
  polyface.vertices = {origin, corner, far};
  PolygonMesh grid;
  for (const Vector3& p : {Vector3{0, 0, 0}, Vector3{1, 0, 0}, Vector3{0, 1, 2}}) {
    MeshVertex v;
    v.location = p;
    grid.vertices.push_back(v);
  }
  Mesh mesh;
  mesh.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 2}};
  check({
      {"polyline3d", polyline3d, {-1, 2, 0}, {1, 5, 3}},
      {"polyline3d empty", Polyline3D{}, {0, 0, 0}, {0, 0, 0}},
      {"polyline2d bulge", bulged, {0, 0, 0}, {10, 0, 0}},
      {"polyline2d normal -z", flipped, {-2, 3, -1}, {-2, 3, -1}},
      {"polyline2d empty", Polyline2D{}, {0, 0, 0}, {0, 0, 0}},
      {"polyline", plain, {-1, 0, 1}, {1, 1, 2}},
      {"polyline empty", Polyline{}, {0, 0, 0}, {0, 0, 0}},
      {"polyline nan x", plain_nan, {4, 0, 0}, {6, 3, 2}},
      {"lwpolyline empty", lw_empty, {0, 0, 0}, {0, 0, 0}},
      {"lwpolyline one", lw_one, {3, 4, 5}, {3, 4, 5}},
      {"lwpolyline bulge and width", lw_bulge, {0, 0, 0}, {10, 0, 0}},
      {"lwpolyline normal -z", lw_flipped, {-2, 3, -1}, {-2, 3, -1}},
      {"lwpolyline nan x", lw_nan, {2, 0, 0}, {5, 3, 0}},
      {"lwpolyline normal 2z", lw_normal_2z, {3, 4, 5}, {3, 4, 5}},
      {"lwpolyline zero normal", lw_zero_normal, {0, 0, 0}, {0, 0, 0}},
      {"polyface unused vertex", polyface, {0, 0, 0}, {100, 1, 0}},
      {"polygon mesh", grid, {0, 0, 0}, {1, 1, 2}},
      {"polygon mesh empty", PolygonMesh{}, {0, 0, 0}, {0, 0, 0}},
      {"mesh", mesh, {0, 0, 0}, {1, 1, 2}},
      {"mesh empty", Mesh{}, {0, 0, 0}, {0, 0, 0}},
  });
}

TEST(BoundingBox, dimensions) {
  Dimension aligned = Dimension::default_of_type(1);
  // The reference reaches into the variant, so the assignments below change aligned itself. It
  // stays valid only while the variant keeps this alternative.
  auto& a = std::get<DimensionAligned>(aligned.value);
  a.first_point = {0, 0, 0};
  a.second_point = {10, 0, 0};
  a.dimension_line_point = {10, 5, 0};
  // The text position is left out, so y ends at the dimension line's 5 and not at 8.
  a.data.text_middle_point = {5, 8, 0};
  Dimension radius = Dimension::new_radius({0, 0, 0}, {3, 4, 0});
  Dimension ordinate = Dimension::default_of_type(6);
  auto& o = std::get<DimensionOrdinate>(ordinate.value);
  // The origin is only the point measured from. The box covers the feature point and the leader
  // end.
  o.origin = {-100, -100, 0};
  o.feature_point = {2, 3, 0};
  o.leader_end = {2, 9, 0};
  Dimension arc_dimension;
  auto& ad = arc_dimension.value.emplace<ArcDimension>();
  ad.arc_point = {0, 0, 0};
  ad.first_point = {1, 0, 0};
  ad.second_point = {0, 1, 0};
  ad.arc_center = {-1, -1, 0};
  ad.leader_point1 = {5, 0, 0};
  ad.leader_point2 = {0, 0, 7};
  // Not a position, so 100 must not appear in the box. The centre and both leader points do count:
  // they give the minimum x of -1, the maximum x of 5 and the maximum z of 7.
  ad.arc_start = 100;
  check({
      {"aligned", aligned, {0, 0, 0}, {10, 5, 0}},
      {"radius", radius, {0, 0, 0}, {3, 4, 0}},
      {"diameter", Dimension::new_diameter({0, 0, 0}, {4, 3, 0}), {0, 0, 0}, {4, 3, 0}},
      {"ordinate", ordinate, {2, 3, 0}, {2, 9, 0}},
      {"arc", arc_dimension, {-1, -1, 0}, {5, 1, 7}},
  });
}

TEST(BoundingBox, hatches) {
  Hatch no_path;
  no_path.elevation = 4;
  // Elevation and normal alone place nothing: with no boundary, or with empty paths only, the box
  // is zero.
  no_path.normal = {1, 0, 0};
  Hatch empty_paths;
  empty_paths.boundary_paths.resize(2);
  Hatch arc;
  arc.elevation = 5;
  // A quarter arc in a hatch gets the box of its whole circle, 10 - 2 to 10 + 2 on both axes,
  // unlike an Arc entity, which is cut to its sweep. The elevation supplies z.
  arc.boundary_paths.push_back({{CircularArcEdge{{10, 10}, 2, 0, kPi / 2, true}}, {}, 0});
  Hatch elliptic;
  // The major axis (3, 4) has length 5, and the box reaches 5 from the centre on both axes
  // whatever the ratio and the sweep.
  elliptic.boundary_paths.push_back({{EllipticArcEdge{{0, 0}, {3, 4}, 0.1, 0, 1, true}}, {}, 0});
  Hatch bulge;
  bulge.boundary_paths.push_back({{PolylineEdge{{{0, 0, 1}, {2, 0, 1}}, false}}, {}, 2});
  Hatch flipped;
  flipped.normal = {0, 0, -1};
  flipped.boundary_paths.push_back({{LineEdge{{1, 0}, {2, 0}}}, {}, 0});
  // Seed points do not count; otherwise this one would stretch the box far beyond the line, whose
  // x from 1 to 2 is mirrored to -2 to -1.
  flipped.seed_points = {{100, 100}};
  // Only control points count: fit points, tangents and weights play no part,
  // nor do degenerate paths.
  SplineEdge spline_edge;
  spline_edge.control_points = {{1, 1, 9}, {4, -2, 0.5}};
  spline_edge.fit_points = {{100, 100}};
  spline_edge.start_tangent = {-50, -50};
  Hatch spline;
  spline.boundary_paths.push_back({{spline_edge}, {}, 0});
  spline.degenerate_paths.push_back({{LineEdge{{-70, -70}, {70, 70}}}, {}, 0});
  check({
      {"no path", no_path, {0, 0, 0}, {0, 0, 0}},
      {"empty paths", empty_paths, {0, 0, 0}, {0, 0, 0}},
      {"circular arc", arc, {8, 8, 5}, {12, 12, 5}},
      {"elliptic arc", elliptic, {-5, -5, 0}, {5, 5, 0}},
      {"polyline bulge", bulge, {0, 0, 0}, {2, 0, 0}},
      {"normal -z", flipped, {-2, 0, 0}, {-1, 0, 0}},
      {"spline control points", spline, {1, -2, 0}, {4, 1, 0}},
  });
}

TEST(BoundingBox, leaders_lines_lights_tables) {
  Leader leader;
  leader.vertices = {{0, 0, 0}, {10, 5, 0}, {12, 5, 0}};
  Leader nan_leader;
  // NaN is dropped per component, not per vertex: y comes from the second vertex alone, while the
  // first still gives the minimum x of 1.
  nan_leader.vertices = {{1, kNan, 0}, {3, 4, 0}};
  MultiLeader lonely;
  lonely.context.content_base_point = {2, 3, 4};
  MultiLeader with_line;
  MultiLeaderLine line;
  line.vertices = {{-5, 1, 0}, {-1, 2, 0}};
  with_line.context.roots.push_back({});
  // The content base point still counts beside the line. Left at the origin, it is what gives the
  // maximum x of 0 and the minimum y of 0.
  with_line.context.roots[0].lines.push_back(line);
  MultiLeader nan_z;
  // No z value ever replaces the starting extremes here, so the box stays inverted on that axis.
  nan_z.context.content_base_point = {1, 1, kNan};
  MLine mline;
  mline.scale_factor = 20;
  mline.vertices.resize(2);
  mline.vertices[1].position = {10, 0, 0};
  MLine empty_mline;
  // The start point does not stand in for missing vertices; the box is zero.
  empty_mline.start_point = {1000, 1000, 0};
  Light light;
  light.position = {1, 2, 3};
  light.target = {9, 9, 9};
  // Three rows and two columns. The table hangs down from its insertion point: 10 + 20 = 30 wide,
  // and from y 10 down to 10 - 3 * 2.5 = 2.5.
  TableEntity table = TableEntity::make({0, 10, 0}, 3, 2);
  table.columns[0].size = 10;
  table.columns[1].size = 20;
  for (auto& row : table.rows) row.size = 2.5;
  TableEntity turned = table;
  // With the columns running along y, the rows advance along +x, so the table spans x 0 to 7.5 and
  // y 10 to 40.
  turned.horizontal_direction = {0, 1, 0};
  TableEntity zero_axes = table;
  // Zero axes fall back to the default directions, so the row expects the same box as the plain
  // table.
  zero_axes.horizontal_direction = {0, 0, 0};
  zero_axes.normal = {0, 0, 0};
  TableEntity empty_table = TableEntity::make({4, 5, 6}, 0, 0);
  check({
      {"leader", leader, {0, 0, 0}, {12, 5, 0}},
      {"leader empty", Leader{}, {0, 0, 0}, {0, 0, 0}},
      {"leader nan", nan_leader, {1, 4, 0}, {3, 4, 0}},
      {"multileader lonely", lonely, {2, 3, 4}, {2, 3, 4}},
      {"multileader line", with_line, {-5, 0, 0}, {0, 2, 0}},
      {"multileader nan z", nan_z, {1, 1, kMax}, {1, 1, -kMax}},
      {"mline", mline, {0, 0, 0}, {10, 0, 0}},
      {"mline empty", empty_mline, {0, 0, 0}, {0, 0, 0}},
      {"light", light, {1, 2, 3}, {1, 2, 3}},
      {"table", table, {0, 2.5, 0}, {30, 10, 0}},
      {"table turned", turned, {0, 10, 0}, {7.5, 40, 0}},
      {"table zero axes", zero_axes, {0, 2.5, 0}, {30, 10, 0}},
      {"table empty", empty_table, {4, 5, 6}, {4, 5, 6}},
  });
}

TEST(BoundingBox, frames) {
  Viewport viewport = Viewport::new_default();
  // The default size of 297 by 210 is laid around this centre, giving x -48.5 to 248.5. The
  // centre's z of 7 does not reach the box.
  viewport.center = {100, 50, 7};
  Wipeout wipeout;
  wipeout.insertion_point = {10, 20, 0};
  wipeout.u_vector = {0.5, 0, 0};
  wipeout.v_vector = {0, 0.5, 0};
  // The u and v vectors are the steps for one pixel: 4 * 0.5 = 2 across and 2 * 0.5 = 1 up.
  wipeout.width = 4;
  wipeout.height = 2;
  Wipeout turned_wipeout = wipeout;
  turned_wipeout.u_vector = {0, 0.5, 0};
  turned_wipeout.v_vector = {-0.5, 0, 0};
  // Turned by 45 degrees: the corner opposite the insertion point alone gives
  // the top of the box.
  Wipeout slanted_wipeout = wipeout;
  slanted_wipeout.insertion_point = {0, 0, 0};
  slanted_wipeout.u_vector = {0.5, 0.5, 0};
  // The edges are (2, 2) and (-1, 1), so the corners are (0, 0), (2, 2), (-1, 1) and (1, 3).
  slanted_wipeout.v_vector = {-0.5, 0.5, 0};
  RasterImage image = new_image("", {100, 200, 0}, 640, 480);
  image.u_vector = {0.01, 0, 0};
  image.v_vector = {0, 0.01, 0};
  Ole2Frame default_frame;
  Ole2Frame frame;
  frame.first_corner = {0, 10, 0};
  frame.second_corner = {20, 0, 0};
  Underlay unclipped = Underlay::default_of_kind(0);
  unclipped.insertion_point = {5, 5, 0};
  // Without a clip boundary there is nothing to scale, and the box is the insertion point.
  unclipped.scale_x = 9;
  Underlay clipped = Underlay::default_of_kind(0);
  clipped.clip_boundary = {{0, 0}, {1, 1}};
  clipped.scale_x = 2;
  clipped.scale_y = 3;
  clipped.rotation = kPi / 2;
  // The corner (1, 1) is scaled to (2, 3), turned to (-3, 2) and only then moved to (7, 2).
  // Another order of these steps gives another box.
  clipped.insertion_point = {10, 0, 0};
  // Unturned and seen from below: the OCS x axis is world -x, y stays world y.
  Underlay clipped_below = clipped;
  clipped_below.rotation = 0;
  // Scaled to (2, 3) and mirrored to (-2, 3), the corner lands at (8, 3). The insertion point is
  // not mirrored, or x would lie near -10.
  clipped_below.normal = {0, 0, -1};
  SectionLine section;
  for (const Vector3& p : {Vector3{0, 0, 0}, Vector3{10, 5, 2}, Vector3{20, -5, 0}}) {
    SectionLineVertex v;
    v.position = p;
    section.vertices.push_back(v);
  }
  SectionLine bare;
  bare.start_point = {1, 2};
  // Without vertices the two-dimensional start and end points are used, at z 0.
  bare.end_point = {-3, 4};
  DrawingView view;
  view.border_min = {1, 2};
  view.border_max = {5, 7};
  check({
      {"viewport", viewport, {-48.5, -55, 0}, {248.5, 155, 0}},
      {"wipeout", wipeout, {10, 20, 0}, {12, 21, 0}},
      {"wipeout turned", turned_wipeout, {9, 20, 0}, {10, 22, 0}},
      {"wipeout slanted", slanted_wipeout, {-1, 0, 0}, {2, 3, 0}},
      {"image", image, {100, 200, 0}, {106.4, 204.8, 0}},
      {"ole2frame default", default_frame, {0, 0, 0}, {1, 1, 0}},
      {"ole2frame", frame, {0, 0, 0}, {20, 10, 0}},
      {"underlay unclipped", unclipped, {5, 5, 0}, {5, 5, 0}},
      {"underlay clipped", clipped, {7, 0, 0}, {10, 2, 0}},
      {"underlay clipped below", clipped_below, {8, 0, 0}, {10, 3, 0}},
      {"sectionline", section, {0, -5, 0}, {20, 5, 2}},
      {"sectionline bare", bare, {-3, 2, 0}, {1, 4, 0}},
      {"drawingview", view, {1, 2, 0}, {5, 7, 0}},
  });
}

TEST(BoundingBox, modeler_bodies_and_extended_entities) {
  Region region;
  region.wires.resize(2);
  // The first wire stays empty and must be skipped, not taken as a point at the origin.
  region.wires[1].points = {{1, 2, 3}, {-1, 5, 0}};
  Body empty_wires;
  empty_wires.wires.resize(3);
  // The body's point is no substitute for wire points; the box is zero.
  empty_wires.point = {9, 9, 9};
  Surface surface = Surface::default_of_kind(2);
  surface.wires.resize(1);
  surface.wires[0].points = {{4, 4, 4}};

  ExtendedEntity camera;
  ExtendedEntity section;
  auto& s = section.payload.emplace<ExtendedSectionObject>();
  s.vertical_direction = {1, 0, 0};
  ExtendedEntity section_points;
  section_points.payload.emplace<ExtendedSectionObject>().vertices = {{1, 1, 1}};
  // Both vertex lists of a section enter the box, and they are joined from x -1 to 1.
  std::get<ExtendedSectionObject>(section_points.payload).back_line_vertices = {{-1, 2, 0}};
  ExtendedEntity cloud;
  auto& c = cloud.payload.emplace<ExtendedPointCloud>();
  c.extents_min = {5, 0, 5};
  // The extents are reversed in x and z, so the box must order each axis by itself.
  c.extents_max = {0, 5, 0};
  ExtendedEntity cloud_ex;
  auto& cx = cloud_ex.payload.emplace<ExtendedPointCloudEx>();
  cx.location = {10, 0, 0};
  cx.extents_min = {0, 0, 0};
  cx.extents_max = {1, 2, 3};
  cx.axis_x = {0, 1, 0};
  // The extents are turned by these axes before the location is added: (1, 2, 3) becomes (-2, 1,
  // 3) and then (8, 1, 3).
  cx.axis_y = {-1, 0, 0};
  ExtendedEntity model;
  model.payload.emplace<ExtendedCoordinationModel>().placement = Matrix4::translation({5, 5, 5});
  ExtendedEntity rtext;
  rtext.payload.emplace<ExtendedRText>().insertion_point = {3, 2, 1};
  check({
      {"3dsolid from dxf", Solid3D{}, {0, 0, 0}, {0, 0, 0}},
      {"region", region, {-1, 2, 0}, {1, 5, 3}},
      {"body empty wires", empty_wires, {0, 0, 0}, {0, 0, 0}},
      {"surface", surface, {4, 4, 4}, {4, 4, 4}},
      {"camera", camera, {0, 0, 0}, {0, 0, 0}},
      {"section without vertices", section, {0, 0, 0}, {0, 0, 0}},
      {"section", section_points, {-1, 1, 0}, {1, 2, 1}},
      {"point cloud reversed", cloud, {0, 0, 0}, {5, 5, 5}},
      {"point cloud ex", cloud_ex, {8, 0, 0}, {10, 1, 3}},
      {"coordination model", model, {0, 0, 0}, {0, 0, 0}},
      {"rtext", rtext, {3, 2, 1}, {3, 2, 1}},
  });
}

}  // namespace
}  // namespace kestrand
