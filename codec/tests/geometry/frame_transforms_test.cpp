#include "geometry/frame_transforms.h"

#include <gtest/gtest.h>

#include <numbers>

#include "geometry/transform_test_support.h"

namespace kestrand {
namespace {

using std::numbers::pi;
using testing_support::expect_near;
using testing_support::expect_same_angle;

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
  EXPECT_EQ(moved.u_vector, Vector3(0.5, 0, 0));
  RasterImage scaled = image;
  transform_image(scaled, Matrix4::uniform_scaling(2));
  EXPECT_EQ(scaled.u_vector, Vector3(1, 0, 0));
  transform_image(image, mirror_x_matrix());
  EXPECT_EQ(image.u_vector, Vector3(-0.5, 0, 0));

  Underlay mirrored = Underlay::default_of_kind(0);
  apply_matrix_underlay(mirrored, mirror_x_matrix());
  EXPECT_NEAR(mirrored.rotation, pi, 1e-12);
  EXPECT_NEAR(mirrored.scale_x, 1, 1e-12);
  EXPECT_NEAR(mirrored.scale_y, -1, 1e-12);
  EXPECT_NEAR(mirrored.scale_z, 1, 1e-12);
  Underlay plain = Underlay::default_of_kind(0);
  transform_underlay(plain, mirror_x_matrix());
  EXPECT_NEAR(plain.rotation, pi, 1e-12);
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
  EXPECT_EQ(f.first_corner, Vector3(0, -10, 0));
  EXPECT_EQ(f.second_corner, Vector3(20, 0, 0));
}

}  // namespace
}  // namespace kestrand
