/*
 * Checks how placed frames (underlays, images, wipeouts, OLE frames, viewports and tolerances)
 * respond to a matrix. Records are built locally, transformed in place, then compared with an
 * untouched copy or with values worked out by hand, so the tests share no state and can run in any
 * order. The first tests call the transform routines directly, while others wrap a record in a
 * CadEntity and go through as_entity_trait(), which decides the routine an operation reaches. The
 * expected numbers separate points, which take the translation, from directions and sizes, which
 * do not.
 */
#include "geometry/frame_transforms.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <numbers>

#include "entities/cad_entity.h"
#include "geometry/transform_test_support.h"

namespace kestrand {
namespace {

using std::numbers::pi;
using testing_support::expect_near;
using testing_support::expect_same_angle;

// The second copy goes through the forward matrix and then its inverse, so whatever the first pass
// changes in the compared fields must be undone by the second. Fields set away from zero, such as
// the rotation of 0.5, would expose a routine that resets them instead of transforming them.
TEST(FrameTransforms, TransformThenInverseRestoresEveryKind) {
  for (const auto& pair : testing_support::invertible_matrices()) {
    SCOPED_TRACE(pair.name);
    Underlay u = Underlay::default_of_kind(0);
    u.insertion_point = {1, 2, 3};
    u.rotation = 0.5;
    u.scale_x = 2;
    Underlay u2 = u;
    transform_underlay(u2, pair.forward);
    transform_underlay(u2, pair.inverse);
    expect_near(u2.insertion_point, u.insertion_point);
    expect_same_angle(u2.rotation, u.rotation);
    EXPECT_NEAR(u2.scale_x, 2, 1e-9);
    expect_near(u2.normal, u.normal);

    RasterImage image;
    image.insertion_point = {1, 1, 0};
    image.u_vector = {0.5, 0, 0};
    RasterImage i2 = image;
    transform_image(i2, pair.forward);
    transform_image(i2, pair.inverse);
    expect_near(i2.insertion_point, image.insertion_point);
    expect_near(i2.u_vector, image.u_vector);

    Wipeout w;
    w.insertion_point = {4, 4, 4};
    Wipeout w2 = w;
    transform_wipeout(w2, pair.forward);
    transform_wipeout(w2, pair.inverse);
    expect_near(w2.insertion_point, w.insertion_point);
    expect_near(w2.v_vector, w.v_vector);

    Ole2Frame f;
    Ole2Frame f2 = f;
    transform_ole_frame(f2, pair.forward);
    transform_ole_frame(f2, pair.inverse);
    expect_near(f2.first_corner, f.first_corner);

    Viewport v;
    v.center = {10, 5, 0};
    Viewport v2 = v;
    transform_viewport(v2, pair.forward);
    transform_viewport(v2, pair.inverse);
    expect_near(v2.center, v.center);
    EXPECT_NEAR(v2.width, v.width, 1e-9);
    expect_near(v2.ucs_x_axis, v.ucs_x_axis);

    Tolerance t;
    t.insertion_point = {3, 2, 1};
    Tolerance t2 = t;
    transform_tolerance(t2, pair.forward);
    transform_tolerance(t2, pair.inverse);
    expect_near(t2.insertion_point, t.insertion_point);
    expect_near(t2.x_direction, t.x_direction);
    // Nothing here sets the height, so 0.18 is the record's default; the scale of the forward
    // matrix must cancel against that of the inverse.
    EXPECT_NEAR(t2.height, 0.18, 1e-12);
  }
}

TEST(FrameTransforms, Examples) {
  RasterImage image;
  image.u_vector = {0.5, 0, 0};
  image.v_vector = {0, 0.5, 0};
  RasterImage moved = image;
  transform_image(moved, Matrix4::translation({10, 0, 0}));
  EXPECT_EQ(moved.insertion_point, Vector3(10, 0, 0));
  // The pixel vector is a direction with a length, so a translation must leave it alone while the
  // insertion point moves by 10.
  EXPECT_EQ(moved.u_vector, Vector3(0.5, 0, 0));
  RasterImage scaled = image;
  transform_image(scaled, Matrix4::uniform_scaling(2));
  EXPECT_EQ(scaled.u_vector, Vector3(1, 0, 0));
  // This changes the shared image itself, so it has to come after the copies taken for the other
  // two cases.
  transform_image(image, mirror_x_matrix());
  EXPECT_EQ(image.u_vector, Vector3(-0.5, 0, 0));

  Underlay mirrored = Underlay::default_of_kind(0);
  apply_matrix_underlay(mirrored, mirror_x_matrix());
  // The mirror sends +X to -X, which reads as a rotation of pi. A half turn would also send +Y to
  // -Y, yet the mirror keeps +Y, so scale_y becomes -1 to cancel that.
  EXPECT_NEAR(mirrored.rotation, pi, 1e-12);
  EXPECT_NEAR(mirrored.scale_x, 1, 1e-12);
  EXPECT_NEAR(mirrored.scale_y, -1, 1e-12);
  EXPECT_NEAR(mirrored.scale_z, 1, 1e-12);
  Underlay plain = Underlay::default_of_kind(0);
  transform_underlay(plain, mirror_x_matrix());
  EXPECT_NEAR(plain.rotation, pi, 1e-12);
  // The plain routine multiplies the factors by the length of the transformed X axis, here 1, so
  // scale_y keeps its sign and the mirror shows up in the rotation alone.
  EXPECT_EQ(plain.scale_y, 1);
  Underlay uneven = Underlay::default_of_kind(0);
  apply_matrix_underlay(uneven, Matrix4::scaling({2, 3, 1}));
  EXPECT_NEAR(uneven.scale_x, 2, 1e-12);
  EXPECT_NEAR(uneven.scale_y, 3, 1e-12);
  EXPECT_NEAR(uneven.scale_z, 1, 1e-12);

  Viewport v;
  v.width = 10;
  v.height = 5;
  transform_viewport(v, Matrix4::scaling({2, 3, 1}));
  EXPECT_EQ(v.width, 20);
  // The height also follows the X scale: 5 becomes 10, not the 15 that the Y scale of 3 would
  // give.
  EXPECT_EQ(v.height, 10);
  EXPECT_EQ(v.view_direction, Vector3(0, 0, 1));

  Tolerance t;
  transform_tolerance(t, rotation_about_axis_at_point({0, 0, 1}, {}, pi / 2));
  expect_near(t.x_direction, {0, 1, 0});
  EXPECT_NEAR(t.height, 0.18, 1e-15);

  Ole2Frame f;
  f.first_corner = {0, 10, 0};
  f.second_corner = {20, 0, 0};
  transform_ole_frame(f, mirror_y_matrix());
  // The corners are mapped one by one and not sorted again: the first corner started above the
  // second and now lies below it.
  EXPECT_EQ(f.first_corner, Vector3(0, -10, 0));
  EXPECT_EQ(f.second_corner, Vector3(20, 0, 0));
}

// The viewport's rotations, scalings, mirrors and checked matrices all end in
// its own transform; refused input leaves it as it was.
TEST(FrameTransforms, ViewportThroughTheEntityInterface) {
  Viewport v;
  v.center = {100, 50, 7};
  v.view_target = {1, 2, 3};
  v.ucs_origin = {4, 0, 0};
  CadEntity mirrored{v};
  mirrored.as_entity_trait().mirror_x();
  const Viewport& m = *mirrored.get_if<Viewport>();
  EXPECT_EQ(m.center, Vector3(-100, 50, 7));
  EXPECT_EQ(m.view_target, Vector3(-1, 2, 3));
  EXPECT_EQ(m.ucs_origin, Vector3(-4, 0, 0));
  EXPECT_EQ(m.ucs_x_axis, Vector3(-1, 0, 0));
  // The size takes the length of the transformed X axis, which a mirror leaves at 1, so width and
  // height stay positive and unchanged.
  EXPECT_EQ(m.width, 297);
  EXPECT_EQ(m.height, 210);

  CadEntity turned{v};
  turned.as_entity_trait().rotate_z_about({0, 0, 0}, pi / 2);
  const Viewport& t = *turned.get_if<Viewport>();
  expect_near(t.center, {-50, 100, 7});
  expect_near(t.ucs_x_axis, {0, 1, 0});
  expect_near(t.ucs_y_axis, {-1, 0, 0});
  EXPECT_NEAR(t.width, 297, 1e-12);

  CadEntity refused{v};
  Matrix4 bad = Matrix4::uniform_scaling(2);
  // One element that is not a number is enough for the whole matrix to be refused. The mirror line
  // below is refused as well, because its two points coincide and give no direction. Both calls
  // act on the same entity, so the final comparison covers them together.
  bad[5] = std::numeric_limits<double>::quiet_NaN();
  refused.as_entity_trait().apply_matrix(bad);
  refused.as_entity_trait().mirror_about_line({1, 1}, {1, 1});
  EXPECT_EQ(refused.get_if<Viewport>()->center, v.center);
  EXPECT_EQ(refused.get_if<Viewport>()->width, 297);

  CadEntity scaled{v};
  scaled.as_entity_trait().scale_about({2, 2, 2}, {100, 50, 7});
  // The centre is the fixed point of this scaling, so it stays put while 297 by 210 doubles to 594
  // by 420.
  EXPECT_EQ(scaled.get_if<Viewport>()->center, v.center);
  EXPECT_EQ(scaled.get_if<Viewport>()->width, 594);
  EXPECT_EQ(scaled.get_if<Viewport>()->height, 420);
}

// Sizes follow the X scale of the matrix, directions come back as unit
// vectors, and every routine drops the cached geometry before it changes the
// record.
TEST(FrameTransforms, SizesDirectionsAndCachedGeometry) {
  // The right-hand factor acts first, so points are scaled and then shifted: (1, 1, 0) goes to (2,
  // 3, 0) and ends at (3, 5, 3).
  const Matrix4 m = Matrix4::mul(Matrix4::translation({1, 2, 3}), Matrix4::scaling({2, 3, 4}));
  // Takes the record by value and returns it with a cache attached. Without a cache to begin with,
  // the null checks after the transforms would prove nothing.
  const auto with_cache = [](auto record) {
    record.common.set_cached_geometry(std::make_shared<CachedGeometry>());
    return record;
  };

  Tolerance t = with_cache(Tolerance{});
  t.normal = {0, 1, 1};
  transform_tolerance(t, m);
  EXPECT_EQ(t.common.cached_geometry(), nullptr);
  EXPECT_NEAR(t.height, 0.36, 1e-15);
  EXPECT_NEAR(t.gap, 0.18, 1e-15);
  expect_near(t.insertion_point, {1, 2, 3});
  expect_near(t.x_direction, {1, 0, 0});
  // The normal goes through the matrix itself: (0, 1, 1) becomes (0, 3, 4), of length 5. The
  // inverse transpose would give (0, 0.8, 0.6) instead.
  expect_near(t.normal, {0, 0.6, 0.8});

  Viewport v = with_cache(Viewport{});
  v.center = {1, 1, 0};
  v.view_target = {1, 1, 1};
  v.ucs_origin = {2, 0, 0};
  v.ucs_x_axis = {1, 1, 0};
  v.view_height = 7;
  transform_viewport(v, m);
  EXPECT_EQ(v.common.cached_geometry(), nullptr);
  expect_near(v.center, {3, 5, 3});
  expect_near(v.view_target, {3, 5, 7});
  expect_near(v.ucs_origin, {5, 2, 3});
  // (1, 1, 0) becomes (2, 3, 0), which is divided by its length, the square root of 13. The
  // translation plays no part, unlike in the three points above.
  expect_near(v.ucs_x_axis, {0.5547001962252291, 0.8320502943378437, 0});
  expect_near(v.ucs_y_axis, {0, 1, 0});
  expect_near(v.view_direction, {0, 0, 1});
  EXPECT_EQ(v.view_height, 7);  // the view itself is not the sheet's geometry

  Underlay u = with_cache(Underlay::default_of_kind(0));
  u.normal = {0, 0, 2};
  transform_underlay(u, Matrix4::uniform_scaling(3));
  EXPECT_EQ(u.common.cached_geometry(), nullptr);
  // The stored normal has length 2 and is scaled to 6, yet comes back with length 1.
  expect_near(u.normal, {0, 0, 1});
  EXPECT_NEAR(u.scale_x, 3, 1e-15);
  EXPECT_NEAR(u.scale_z, 3, 1e-15);

  RasterImage image = with_cache(RasterImage{});
  image.u_vector = {0.5, 0, 0};
  transform_image(image, m);
  EXPECT_EQ(image.common.cached_geometry(), nullptr);
  expect_near(image.u_vector, {1, 0, 0});  // pixel vectors are not normalised
  Wipeout wipeout = with_cache(Wipeout{});
  transform_wipeout(wipeout, m);
  EXPECT_EQ(wipeout.common.cached_geometry(), nullptr);
  Ole2Frame frame = with_cache(Ole2Frame{});
  transform_ole_frame(frame, m);
  EXPECT_EQ(frame.common.cached_geometry(), nullptr);
}

// Through the entity interface, an UNDERLAY's plain transform scales all three
// factors by the X scale, while its mirror and checked matrix operations give
// each axis its own signed factor.
TEST(FrameTransforms, UnderlayOperationsPickTheirRoutine) {
  const Underlay underlay = Underlay::default_of_kind(0);
  CadEntity mirrored(underlay);
  mirrored.as_entity_trait().mirror_x();
  const Underlay& m = *mirrored.get_if<Underlay>();
  EXPECT_NEAR(m.rotation, pi, 1e-12);
  EXPECT_NEAR(m.scale_x, 1, 1e-12);
  EXPECT_NEAR(m.scale_y, -1, 1e-12);
  EXPECT_NEAR(m.scale_z, 1, 1e-12);
  CadEntity transformed(underlay);
  transformed.as_entity_trait().transform(Matrix4::scaling({-1, 1, 1}));
  const Underlay& t = *transformed.get_if<Underlay>();
  EXPECT_NEAR(t.rotation, pi, 1e-12);
  // This is the same reflection as mirror_x above, but transform() reaches the plain routine, so
  // scale_y stays 1 instead of turning to -1.
  EXPECT_EQ(t.scale_y, 1);
  CadEntity uneven(underlay);
  uneven.as_entity_trait().scale_xyz({2, 3, 1});
  // scale_xyz also ends in the plain routine, so the Y factor takes the X scale of 2; apply_matrix
  // below gives it 3 for the same matrix.
  EXPECT_EQ(uneven.get_if<Underlay>()->scale_y, 2);
  CadEntity checked(underlay);
  checked.as_entity_trait().apply_matrix(Matrix4::scaling({2, 3, 1}));
  EXPECT_NEAR(checked.get_if<Underlay>()->scale_y, 3, 1e-12);
}

}  // namespace
}  // namespace kestrand
