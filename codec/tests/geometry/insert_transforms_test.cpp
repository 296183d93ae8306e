/*
 * Checks how a block insert, its array spacings and its attributes follow a matrix. Two routines
 * are compared throughout: transform_insert, which writes a mirror as a turn plus a negative Y
 * factor, and apply_matrix_insert, which puts it in the X factor and takes text mirror options for
 * the attributes. Tests start from one reference insert and compare against hand-worked values, a
 * round trip, or an attribute transformed on its own. Some cases repeat the call through the
 * CadEntity interface to show which routine an operation reaches.
 */
#include "geometry/insert_transforms.h"

#include <gtest/gtest.h>

#include <numbers>

#include "entities/cad_entity.h"
#include "geometry/text_transforms.h"
#include "geometry/transform_test_support.h"

namespace kestrand {
namespace {

using std::numbers::pi;
using testing_support::expect_near;
using testing_support::expect_same_angle;

// Returns a fresh insert with one attribute. The hand-worked cases rely on its rotation of 0, unit
// scale factors and +Z normal.
Insert reference() {
  Insert i = Insert::make("B", {Attrib::make("TAG", "value")}, {1, 2, 0});
  return i;
}

TEST(InsertTransforms, TransformThenInverseRestoresSimilarities) {
  for (const auto& pair : testing_support::invertible_matrices()) {
    SCOPED_TRACE(pair.name);
    Insert i = reference();
    i.rotation = 0.6;
    // Three different factors make a swap between axes visible after the round trip.
    i.scale_factors = {2, 3, 4};
    i.column_spacing = 5;
    i.row_spacing = 6;
    // Transformed normals come back with unit length, so the starting one must be a unit vector
    // for the comparison to hold.
    i.normal = Vector3{0.2, 0.1, 0.9}.normalized_or_self();
    Insert j = i;
    transform_insert(j, pair.forward);
    transform_insert(j, pair.inverse);
    expect_near(j.insertion_point, i.insertion_point);
    expect_same_angle(j.rotation, i.rotation);
    expect_near(j.scale_factors, i.scale_factors);
    expect_near(j.normal, i.normal);
    EXPECT_NEAR(j.column_spacing, 5, 1e-9);
    EXPECT_NEAR(j.row_spacing, 6, 1e-9);
    expect_near(j.attributes[0].insertion_point, i.attributes[0].insertion_point);
  }
}

TEST(InsertTransforms, MirrorExamples) {
  Insert a = reference();
  apply_matrix_insert(a, mirror_x_matrix(), {});
  expect_near(a.insertion_point, {-1, 2, 0}, 1e-12);
  expect_same_angle(a.rotation, 0, 1e-12);
  expect_near(a.scale_factors, {-1, 1, 1}, 1e-12);

  Insert t = reference();
  transform_insert(t, mirror_x_matrix());
  // A turn by pi with factors (1, -1, 1) places the block exactly as rotation 0 with (-1, 1, 1)
  // does above: X is reversed, and Y is reversed twice.
  EXPECT_NEAR(t.rotation, pi, 1e-12);
  expect_near(t.scale_factors, {1, -1, 1}, 1e-12);

  Insert xz = reference();
  apply_matrix_insert(xz, mirror_y_matrix(), {});
  // The factor of -1 always sits in X here, so a mirror of Y needs a half turn as well: X is
  // reversed twice and Y once.
  expect_same_angle(xz.rotation, pi, 1e-12);
  expect_near(xz.scale_factors, {-1, 1, 1}, 1e-12);

  Insert xy = reference();
  transform_insert(xy, mirror_z_matrix());
  expect_near(xy.normal, {0, 0, -1}, 1e-12);
  EXPECT_NEAR(std::fabs(xy.rotation), pi, 1e-12);
  expect_near(xy.scale_factors, {1, -1, 1}, 1e-12);
  // With the normal at -Z, the arbitrary axis rule makes the local X axis point along world -X.
  // The world point has not moved, but its local X is now -1. The rotation may be pi or -pi, which
  // are the same direction, hence the absolute value above.
  expect_near(xy.insertion_point, {-1, 2, 0}, 1e-12);

  Insert minsert = reference();
  minsert.column_spacing = 2;
  minsert.row_spacing = 3;
  Insert plain = minsert;
  transform_insert(plain, mirror_x_matrix());
  EXPECT_NEAR(plain.column_spacing, 2, 1e-12);
  EXPECT_NEAR(plain.row_spacing, 3, 1e-12);
  apply_matrix_insert(minsert, mirror_x_matrix(), {});
  // The rotation stays 0 in this variant, so columns that now run towards -X need a negative
  // spacing. The plain transform above turns the insert by pi and keeps 2.
  EXPECT_NEAR(minsert.column_spacing, -2, 1e-12);
  EXPECT_NEAR(minsert.row_spacing, 3, 1e-12);
  EXPECT_EQ(minsert.attributes.size(), 1u);
}

TEST(InsertTransforms, RotationScaleAndDegenerateScale) {
  Insert r = reference();
  transform_insert(r, rotation_about_axis_at_point({0, 0, 1}, {}, 3 * pi / 2));
  // Compared as a plain number: three quarters of a turn must come back as -pi / 2, not as 3 pi /
  // 2.
  EXPECT_NEAR(r.rotation, -pi / 2, 1e-12);
  Insert s = reference();
  s.column_spacing = 1;
  s.row_spacing = 1;
  transform_insert(s, Matrix4::uniform_scaling(2));
  expect_near(s.scale_factors, {2, 2, 2}, 1e-12);
  EXPECT_NEAR(s.column_spacing, 2, 1e-12);
  EXPECT_NEAR(s.row_spacing, 2, 1e-12);
  Insert flat = reference();
  transform_insert(flat, Matrix4::scaling({0, 1, 1}));
  // The matrix flattens X, and the resulting factor of 0 is replaced by exactly 1e-12.
  EXPECT_EQ(flat.scale_factors.x, 1e-12);
  Block b = Block::make("B", {1, 0, 0});
  transform_block_base(b, Matrix4::translation({0, 0, 5}));
  EXPECT_EQ(b.base_point, Vector3(1, 0, 5));
}

// Rotations are compared as plain numbers, so two angles a full turn apart count as different.
void expect_same_attrib(const Attrib& got, const Attrib& want) {
  expect_near(got.insertion_point, want.insertion_point, 1e-12);
  expect_near(got.alignment_point, want.alignment_point, 1e-12);
  expect_near(got.normal, want.normal, 1e-12);
  EXPECT_NEAR(got.rotation, want.rotation, 1e-12);
  EXPECT_NEAR(got.height, want.height, 1e-12);
  EXPECT_EQ(got.generation_flags, want.generation_flags);
}

// Each attribute follows its INSERT exactly once: the plain ATTRIB transform
// under transform_insert and the entity's transform operation, the
// mirror-aware one with the caller's options under the apply variant.
TEST(InsertTransforms, AttributesFollowWithTheirOwnTransform) {
  Insert base = reference();
  base.attributes[0].insertion_point = {3, 4, 0};
  base.attributes[0].rotation = 0.25;
  base.attributes[0].height = 2;
  // Mirrors first and then shifts, so x becomes 5 - x and the attribute goes from 3 to 2. A second
  // application would bring it back to 3, which makes a double transform visible.
  const Matrix4 m = Matrix4::mul(Matrix4::translation({5, 0, 0}), mirror_x_matrix());

  Attrib plain = base.attributes[0];
  transform_attrib(plain, m);
  Insert direct = base;
  transform_insert(direct, m);
  ASSERT_EQ(direct.attributes.size(), 1u);
  expect_same_attrib(direct.attributes[0], plain);
  CadEntity through_interface{base};
  through_interface.as_entity_trait().transform(m);
  expect_same_attrib(through_interface.get_if<Insert>()->attributes[0], plain);

  // The second set of options differs from the default one, so options dropped on the way to the
  // attribute can show up as a mismatch.
  for (const TextMirrorOptions& options : {TextMirrorOptions{}, TextMirrorOptions{4.0, true, false}}) {
    SCOPED_TRACE(options.mirror_text);
    Attrib aware = base.attributes[0];
    transform_attrib_mirror_aware(aware, m, options);
    Insert applied = base;
    apply_matrix_insert(applied, m, options);
    ASSERT_EQ(applied.attributes.size(), 1u);
    expect_same_attrib(applied.attributes[0], aware);
    CadEntity entity{base};
    entity.as_entity_trait().apply_matrix_with_options(m, options);
    expect_same_attrib(entity.get_if<Insert>()->attributes[0], aware);
  }
  // The mirror operations pass the default options.
  Attrib mirrored = base.attributes[0];
  transform_attrib_mirror_aware(mirrored, mirror_x_matrix(), {});
  CadEntity entity{base};
  entity.as_entity_trait().mirror_x();
  expect_same_attrib(entity.get_if<Insert>()->attributes[0], mirrored);
}

// The normal goes through the inverse transpose of the 3x3 part; the apply
// variant recomputes both spacings through the matrix; a scale factor is
// replaced by 1e-12 only when its magnitude is below 1e-12.
TEST(InsertTransforms, NormalSpacingsAndTheScaleFloor) {
  Insert tilted = reference();
  tilted.normal = {0.6, 0, 0.8};
  transform_insert(tilted, Matrix4::scaling({2, 1, 1}));
  // The inverse transpose halves X, giving (0.3, 0, 0.8) with squared length 0.09 + 0.64 = 0.73.
  // The matrix itself would give (1.2, 0, 0.8).
  expect_near(tilted.normal, Vector3{0.3, 0, 0.8} / std::sqrt(0.73), 1e-12);

  Insert grid = reference();
  grid.column_spacing = 2;
  grid.row_spacing = 3;
  apply_matrix_insert(grid, Matrix4::uniform_scaling(2), {});
  EXPECT_NEAR(grid.column_spacing, 4, 1e-12);
  EXPECT_NEAR(grid.row_spacing, 6, 1e-12);

  struct Case {
    double x;
    double want;
  };
  // The second case shows that the replacement is positive even for a negative factor; the last
  // two lie above the floor and are kept.
  for (const Case c : {Case{1e-13, 1e-12}, Case{-1e-13, 1e-12}, Case{1e-11, 1e-11}, Case{2e-10, 2e-10}}) {
    SCOPED_TRACE(c.x);
    Insert small = reference();
    small.scale_factors = {c.x, 1, 1};
    transform_insert(small, Matrix4::translation({1, 0, 0}));
    // The tolerance must be far below the values compared: one of 1e-12 would accept 1e-13 where
    // 1e-12 is expected.
    EXPECT_NEAR(small.scale_factors.x, c.want, 1e-24);
  }
}

}  // namespace
}  // namespace kestrand
