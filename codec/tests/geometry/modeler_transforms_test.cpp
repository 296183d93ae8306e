/*
 * Builds solids and surfaces by hand, moves them and compares their parts with worked values. A
 * solid carries a reference point, wires and silhouettes beside its ACIS payload, and the payload
 * moves through a placement record that its body points to, so the tests load it again to see
 * where its point lands. Payloads are exercised both as SAT text and as SAB bytes. Cached geometry
 * is checked next to the positions, because whether it survives depends on the kind of entity and
 * on the call used.
 */
#include "geometry/modeler_transforms.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <numbers>
#include <string>

#include "entities/cad_entity.h"
#include "geometry/transform_test_support.h"
#include "support/acis_model.h"
#include "support/acis_sab.h"
#include "support/acis_sat.h"

namespace kestrand {
namespace {

using testing_support::expect_near;

// A small payload: three header lines, then the body as record 0 and a point (1, 2, 3) as record
// 1. The body's references are $-1, meaning none, so it starts without a placement and the first
// move has to add one.
constexpr const char* kSat =
    "700 0 1 0\n@8 kestrand @8 ACIS 7.0 @24 Thu Jan 01 00:00:00 2023\n1 1e-06 1e-10\n"
    "body $-1 -1 $-1 $-1 $-1 $-1 #\npoint $-1 -1 $-1 1 2 3 #\n";

// The solid's own point (1, 1, 1) and the payload's point (1, 2, 3) differ, so their results (2,
// 3, 4) and (2, 4, 6) cannot be mistaken for each other.
TEST(ModelerTransforms, TranslationAddsPlacementAndMovesParts) {
  Solid3D solid;
  solid.acis.sat_text = kSat;
  solid.point = {1, 1, 1};
  ModelerWire wire;
  wire.points = {{0, 0, 0}};
  solid.wires = {wire};
  ModelerSilhouette silhouette;
  // The length of 2 shows whether a translation normalises directions: the vector must come back
  // as (0, 0, 2), not as (0, 0, 1).
  silhouette.view_direction = {0, 0, 2};
  silhouette.wires = {wire};
  solid.silhouettes = {silhouette};
  translate_modeler_body(solid, {1, 2, 3});
  EXPECT_EQ(solid.point, Vector3(2, 3, 4));
  EXPECT_EQ(solid.wires[0].points[0], Vector3(1, 2, 3));
  EXPECT_EQ(solid.silhouettes[0].wires[0].points[0], Vector3(1, 2, 3));
  EXPECT_EQ(solid.silhouettes[0].view_direction, Vector3(0, 0, 2));
  const std::optional<AcisModel> model = parse_acis_data_for_transform(solid.acis);
  ASSERT_TRUE(model);
  const AcisRecord& body = model->records[0];
  // Records 0 and 1 are the body and the point, so the added placement becomes record 2 and the
  // body must refer to it.
  EXPECT_EQ(body.tokens[3], AcisToken::pointer(2));
  const AcisTransform t = read_acis_transform(*model);
  EXPECT_EQ(t.translation, Vector3(1, 2, 3));
  // The stored point (1, 2, 3) plus the placement's (1, 2, 3) gives (2, 4, 6). An empty optional
  // compares unequal, so a payload that fails to load fails here as well.
  EXPECT_EQ(load_acis_model_checked(solid.acis), Vector3(2, 4, 6));
}

// The second transform meets the placement written by the first, so the payload returns to (1, 2,
// 3) only if the inverse is composed onto it instead of replacing it.
TEST(ModelerTransforms, TransformThenInverseRestoresReferencePoint) {
  for (const auto& pair : testing_support::invertible_matrices()) {
    SCOPED_TRACE(pair.name);
    Solid3D solid;
    solid.acis.sat_text = kSat;
    solid.point = {1, 2, 3};
    ModelerSilhouette silhouette;
    // A zero direction has no unit form. It must pass through as zero, since dividing by its
    // length would give NaN.
    silhouette.view_direction = {0, 0, 0};
    // Unlike a translation, a general transform brings directions to unit length, so this 3 must
    // end as 1 whatever the matrix.
    silhouette.up_direction = {0, 3, 0};
    solid.silhouettes = {silhouette};
    transform_modeler_body(solid, pair.forward);
    expect_near(*load_acis_model_checked(solid.acis), transform_point(pair.forward, {1, 2, 3}));
    EXPECT_EQ(solid.silhouettes[0].view_direction, Vector3(0, 0, 0));
    EXPECT_NEAR(solid.silhouettes[0].up_direction.length(), 1.0, 1e-12);
    transform_modeler_body(solid, pair.inverse);
    expect_near(solid.point, {1, 2, 3});
    expect_near(*load_acis_model_checked(solid.acis), {1, 2, 3});
  }
}

TEST(ModelerTransforms, SuccessiveTransformsComposeInOrder) {
  // A quarter turn about Z and then a stretch along X do not commute: the
  // placement must apply them in the order given. A projective bottom row
  // divides the stored point but leaves the placement to the upper rows.
  Matrix4 projective = Matrix4::translation({0, 0, 4});
  projective[15] = 2;
  // One sequence of matrices with two expected positions, because a projective step treats the
  // payload and the solid's own point differently.
  struct Case {
    const char* name;
    std::vector<Matrix4> steps;
    Vector3 point_record;  // where the payload's point (1, 2, 3) ends up
    Vector3 point;         // where the solid's own point (1, 2, 3) ends up
  };
  // Turning (1, 2, 3) gives (-2, 1, 3) and stretching that gives (-4, 1, 3); stretching first
  // gives (2, 2, 3) and then (-2, 2, 3). The projective case lifts the point to (1, 2, 7), where
  // the payload stays, while the solid's point is also divided by 2 to (0.5, 1, 3.5).
  const Case cases[] = {
      {"turn then stretch",
       {rotation_about_axis_at_point({0, 0, 1}, {}, std::numbers::pi / 2), Matrix4::scaling({2, 1, 1})},
       {-4, 1, 3},
       {-4, 1, 3}},
      {"stretch then turn",
       {Matrix4::scaling({2, 1, 1}), rotation_about_axis_at_point({0, 0, 1}, {}, std::numbers::pi / 2)},
       {-2, 2, 3},
       {-2, 2, 3}},
      {"projective", {projective}, {1, 2, 7}, {0.5, 1, 3.5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const bool binary : {false, true}) {
      Solid3D solid;
      solid.acis.sat_text = kSat;
      if (binary) {
        solid.acis.sab_data = write_sab(*parse_acis_data_for_transform(solid.acis));
        // With the text emptied and the flag set, the moved point has to come from the SAB bytes.
        solid.acis.sat_text.clear();
        solid.acis.is_binary = true;
      }
      solid.point = {1, 2, 3};
      for (const Matrix4& m : c.steps) transform_modeler_body(solid, m);
      const std::optional<Vector3> moved = load_acis_model_checked(solid.acis);
      ASSERT_TRUE(moved);
      expect_near(*moved, c.point_record);
      expect_near(solid.point, c.point);
    }
  }
}

// kSat with a placement of matrix identity, translation (1, 0, 0), scale 2.
AcisData scaled_placement(bool binary) {
  // The model is parsed from kSat, given its placement and written back in the requested form; the
  // other form stays empty.
  AcisData plain;
  plain.sat_text = kSat;
  std::optional<AcisModel> model = parse_acis_data_for_transform(plain);
  // This placement takes the stored point (1, 2, 3) to 2 x (1, 2, 3) + (1, 0, 0) = (3, 4, 6).
  add_acis_transform_record(*model, AcisTransform{}.a, {1, 0, 0}, 2.0);
  AcisData acis;
  acis.is_binary = binary;
  if (binary) {
    acis.sab_data = write_sab(*model);
  } else {
    acis.sat_text = sat_text_body(write_sat(*model));
  }
  return acis;
}

// Moving a body whose placement has a separate scale must fold that scale into the matrix and
// leave a scale of 1. Keeping the 2 in both places would double the body's size.
TEST(ModelerTransforms, PlacementComposesTheScaleIntoTheMatrix) {
  for (const bool binary : {false, true}) {
    SCOPED_TRACE(binary ? "SAB" : "SAT");
    Solid3D solid;
    solid.acis = scaled_placement(binary);
    translate_modeler_body(solid, {0, 5, 0});
    const std::optional<AcisModel> model = parse_acis_data_for_transform(solid.acis);
    ASSERT_TRUE(model);
    const AcisTransform t = read_acis_transform(*model);
    // The old translation is not multiplied by the scale, so the new one is (1, 0, 0) + (0, 5, 0).
    // The stored point then lands on 2 x (1, 2, 3) + (1, 5, 0) = (3, 9, 6), which is (3, 4, 6)
    // moved by 5 in y.
    EXPECT_EQ(t.a, (std::array<double, 9>{2, 0, 0, 0, 2, 0, 0, 0, 2}));
    EXPECT_EQ(t.translation, Vector3(1, 5, 0));
    EXPECT_EQ(t.scale, 1.0);
    if (binary) {
      // A binary payload stays binary: no text appears beside it, and the rewritten bytes still
      // open with the 15-character SAB signature.
      EXPECT_TRUE(solid.acis.sat_text.empty());
      const std::string head(solid.acis.sab_data.begin(), solid.acis.sab_data.begin() + 15);
      EXPECT_EQ(head, "ACIS BinaryFile");
    }
  }
}

TEST(ModelerTransforms, UnreadablePayloadStaysWhileThePartsMove) {
  Solid3D solid;
  solid.acis.sat_text = "";
  // The text is empty and three bytes are too few for a SAB header, so there is no model to place.
  solid.acis.sab_data = {1, 2, 3};
  solid.point = {1, 0, 0};
  solid.common.set_cached_geometry(std::make_shared<CachedGeometry>());
  Matrix4 projective = Matrix4::translation({0, 0, 4});
  projective[15] = 2;  // every point is divided by w = 2
  transform_modeler_body(solid, projective);
  // (1, 0, 0) is lifted to (1, 0, 4) and then divided by 2.
  EXPECT_EQ(solid.point, Vector3(0.5, 0, 2));
  EXPECT_TRUE(solid.acis.sat_text.empty());
  EXPECT_EQ(solid.acis.sab_data, (std::vector<std::uint8_t>{1, 2, 3}));
  // The cache goes even though the payload was left alone, since the solid's point has moved.
  EXPECT_EQ(solid.common.cached_geometry(), nullptr);

  // A translation leaves a solid's cached geometry but not a surface's.
  Solid3D cached;
  cached.common.set_cached_geometry(std::make_shared<CachedGeometry>());
  translate_modeler_body(cached, {1, 0, 0});
  EXPECT_NE(cached.common.cached_geometry(), nullptr);
  Surface surface = Surface::default_of_kind(3);
  surface.common.set_cached_geometry(std::make_shared<CachedGeometry>());
  translate_surface(surface, {1, 0, 0});
  EXPECT_EQ(surface.common.cached_geometry(), nullptr);
}

// Kind 3 is the lofted surface, whose matrix is stored column by column: entries 12 to 14 hold the
// translation and entry 0 belongs to the linear part, which stays. A surface without a payload
// does not gain one.
TEST(ModelerTransforms, SurfaceLoftMatrixAndCachedGeometry) {
  Surface surface = Surface::default_of_kind(3);
  translate_surface(surface, {1, 2, 3});
  const auto& loft = std::get<LoftedSurfaceData>(surface.data);
  EXPECT_EQ(loft.loft_matrix[12], 1);
  EXPECT_EQ(loft.loft_matrix[13], 2);
  EXPECT_EQ(loft.loft_matrix[14], 3);
  EXPECT_EQ(loft.loft_matrix[0], 1);
  EXPECT_TRUE(surface.acis.sat_text.empty());
  EXPECT_EQ(surface.point, Vector3(1, 2, 3));
}

// A translation moves only a lofted surface's matrix: the matrices, vectors
// and points of the other kinds stay, and so do the wires' own transforms.
TEST(ModelerTransforms, SurfaceTranslationLeavesTheOtherKindsParameters) {
  Surface extruded = Surface::default_of_kind(2);
  // The reference reaches into the surface's variant, so the checks below see what
  // translate_surface did in place. It stays valid only while the variant keeps the same
  // alternative.
  auto& extrusion = std::get<ExtrudedSurfaceData>(extruded.data);
  extrusion.sweep_vector = {0, 0, 5};
  ModelerWire wire;
  wire.points = {{1, 1, 1}};
  // The wire has a transform of its own with translation (7, 8, 9). Only its points may move, as
  // adding (1, 2, 3) to both would shift the wire twice.
  wire.has_transform = true;
  wire.translation = {7, 8, 9};
  extruded.wires = {wire};
  translate_surface(extruded, {1, 2, 3});
  EXPECT_EQ(extrusion.transform, kColumnMajorIdentity);
  EXPECT_EQ(extrusion.sweep_vector, Vector3(0, 0, 5));
  EXPECT_EQ(extrusion.sweep_options.sweep_entity_transform, kColumnMajorIdentity);
  EXPECT_EQ(extruded.wires[0].points[0], Vector3(2, 3, 4));
  EXPECT_EQ(extruded.wires[0].translation, Vector3(7, 8, 9));

  Surface revolved = Surface::default_of_kind(4);
  auto& revolution = std::get<RevolvedSurfaceData>(revolved.data);
  revolution.axis_point = {1, 0, 0};
  translate_surface(revolved, {1, 2, 3});
  EXPECT_EQ(revolution.axis_point, Vector3(1, 0, 0));
  EXPECT_EQ(revolution.transform, kColumnMajorIdentity);

  Surface nurbs = Surface::default_of_kind(6);
  // This writes to an existing element, so the default NURBS surface must come with at least one
  // control point.
  std::get<NurbsSurfaceData>(nurbs.data).points[0] = {4, 4, 4};
  translate_surface(nurbs, {1, 2, 3});
  EXPECT_EQ(std::get<NurbsSurfaceData>(nurbs.data).points[0], Vector3(4, 4, 4));
}

// A mirror of a 3DSOLID mirrors its ACIS body, wires and point and leaves no
// cached geometry; the plain transform applies even an identity matrix (and
// so releases the cache), while the checked matrix operation skips it.
TEST(ModelerTransforms, MirrorOfASolidThroughTheEntityInterface) {
  // Each call returns a fresh entity with its cache set, so the three operations below cannot
  // influence one another.
  auto make = [] {
    Solid3D solid;
    solid.acis.sat_text = kSat;
    solid.point = {1, 2, 3};
    ModelerWire wire;
    wire.points = {{4, 5, 6}};
    solid.wires = {wire};
    CadEntity entity(solid);
    entity.common_mut().set_cached_geometry(std::make_shared<CachedGeometry>());
    return entity;
  };
  CadEntity mirrored = make();
  mirrored.as_entity_trait().mirror_x();
  const Solid3D& m = *mirrored.get_if<Solid3D>();
  const Vector3 expected_point = m.point;
  EXPECT_EQ(m.common.cached_geometry(), nullptr);
  // The mirror turns one coordinate's sign: the point, the wire and the body agree.
  const Vector3 wire = m.wires[0].points[0];
  const std::optional<Vector3> body = load_acis_model_checked(m.acis);
  ASSERT_TRUE(body);
  // The loop does not fix which axis is mirrored. It reads that from the solid's point and
  // requires the wire and the body to agree axis by axis.
  int flipped = 0;
  for (int axis = 0; axis < 3; ++axis) {
    const double before[3] = {1, 2, 3};
    const double wire_before[3] = {4, 5, 6};
    const double p = axis == 0 ? expected_point.x : axis == 1 ? expected_point.y : expected_point.z;
    const double w = axis == 0 ? wire.x : axis == 1 ? wire.y : wire.z;
    const double b = axis == 0 ? body->x : axis == 1 ? body->y : body->z;
    // No starting coordinate is zero, so a value cannot match both its old and its negated form.
    if (p == -before[axis]) {
      ++flipped;
      EXPECT_EQ(w, -wire_before[axis]);
      EXPECT_NEAR(b, -before[axis], 1e-12);
    } else {
      EXPECT_EQ(p, before[axis]);
      EXPECT_EQ(w, wire_before[axis]);
      EXPECT_NEAR(b, before[axis], 1e-12);
    }
  }
  // One changed sign is a mirror; none would mean nothing happened, two would be a half turn and
  // three an inversion through the origin.
  EXPECT_EQ(flipped, 1);

  CadEntity plain = make();
  plain.as_entity_trait().transform(Matrix4::identity());
  EXPECT_EQ(plain.common().cached_geometry(), nullptr);
  CadEntity checked = make();
  checked.as_entity_trait().apply_matrix(Matrix4::identity());
  EXPECT_NE(checked.common().cached_geometry(), nullptr);
}

// A transform maps every stored column of a lofted surface's matrix by m.
TEST(ModelerTransforms, SurfaceTransformMapsTheLoftMatrix) {
  Surface surface = Surface::default_of_kind(3);
  auto& loft = std::get<LoftedSurfaceData>(surface.data).loft_matrix;
  loft[12] = 1;  // translation (1, 0, 0) in the last column
  transform_surface(surface, Matrix4::scaling({2, 3, 4}));
  // The diagonal becomes 2, 3, 4 and the translation (1, 0, 0) becomes (2, 0, 0) at entries 12 to
  // 14, so the matrix is applied from the left. Applied from the right, it would leave the
  // translation at 1.
  EXPECT_EQ(loft, (ColumnMajorMatrix{2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 2, 0, 0, 1}));
  Surface extruded = Surface::default_of_kind(2);
  transform_surface(extruded, Matrix4::scaling({2, 3, 4}));
  EXPECT_EQ(std::get<ExtrudedSurfaceData>(extruded.data).transform, kColumnMajorIdentity);
}

}  // namespace
}  // namespace kestrand
