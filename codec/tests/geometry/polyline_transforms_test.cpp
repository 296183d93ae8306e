/*
 * Moves polylines, meshes, multilines, leaders, solids and faces and compares the results with
 * worked values. Kinds stored in an object coordinate system (OCS) have their normal mapped first
 * and their coordinates expressed again in the axes that follow from it, which is why a mirror in
 * z changes x. World-position kinds just map their points. The transform functions apply the
 * matrix they are given, while the apply_matrix variants may skip an ineffective one and keep
 * extra state, such as the scale factor of a multiline or the face order of a polyface mesh.
 */
#include "geometry/polyline_transforms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>

#include "geometry/transform_test_support.h"

namespace kestrand {
namespace {

using testing_support::expect_near;

// Vertex fields run x, y, bulge, start width, end width, id. The bulges are positive, zero and
// negative, so the sign rules can be checked on each sort.
LwPolyline lw() {
  LwPolyline p;
  p.vertices = {{1, 2, 0.5, 0.1, 0.2, 7}, {3, -1, 0.0, 0, 0, 8}, {0, 4, -0.3, 0, 0, 9}};
  p.elevation = 2;
  p.constant_width = 0.25;
  return p;
}

// For each matrix and kind, forward then inverse must give back the starting values. A copy is
// transformed and the original is kept for comparison.
TEST(PolylineTransforms, TransformThenInverseRestoresEveryKind) {
  for (const auto& pair : testing_support::invertible_matrices()) {
    SCOPED_TRACE(pair.name);
    LwPolyline a = lw();
    // The tilted normal puts the vertices in OCS axes that differ from the world axes, so the
    // round trip also tests the conversion between them.
    a.normal = Vector3{0.3, 0.1, 0.9}.normalized_or_self();
    LwPolyline b = a;
    transform_lwpolyline(b, pair.forward);
    transform_lwpolyline(b, pair.inverse);
    for (std::size_t i = 0; i < a.vertices.size(); ++i) {
      EXPECT_NEAR(b.vertices[i].x, a.vertices[i].x, 1e-9);
      EXPECT_NEAR(b.vertices[i].y, a.vertices[i].y, 1e-9);
      // Bulges are compared exactly: the transform may change the sign, and two changes restore
      // it, but the magnitude is never recomputed.
      EXPECT_EQ(b.vertices[i].bulge, a.vertices[i].bulge);
    }
    EXPECT_NEAR(b.elevation, a.elevation, 1e-9);
    expect_near(b.normal, a.normal);

    Polyline2D p2;
    p2.vertices = {{{1, 2, 3}, 0, 0, 0.4}, {{-1, 0, 3}, 0, 0, 0}};
    p2.normal = {0, 0, -1};
    Polyline2D q2 = p2;
    transform_polyline_2d(q2, pair.forward);
    transform_polyline_2d(q2, pair.inverse);
    expect_near(q2.vertices[0].location, p2.vertices[0].location);
    EXPECT_EQ(q2.vertices[0].bulge, 0.4);

    Solid s;
    s.corner1 = {0, 0, 1};
    s.corner2 = {1, 0, 1};
    s.corner3 = {0, 1, 1};
    s.corner4 = {1, 1, 1};
    s.normal = Vector3{1, 1, 1}.normalized_or_self();
    Solid t = s;
    transform_solid(t, pair.forward);
    transform_solid(t, pair.inverse);
    expect_near(t.corner4, s.corner4);
    expect_near(t.normal, s.normal);

    MLine ml;
    // The fields are an unused first member, then position, direction and miter. Position is a
    // point, and the other two are directions that come back at unit length.
    ml.vertices = {{{}, {1, 2, 3}, {1, 0, 0}, {0, 1, 0}}};
    ml.start_point = {1, 2, 3};
    MLine mm = ml;
    transform_mline(mm, pair.forward);
    transform_mline(mm, pair.inverse);
    expect_near(mm.vertices[0].position, ml.vertices[0].position);
    expect_near(mm.vertices[0].direction, ml.vertices[0].direction);
    EXPECT_EQ(mm.scale_factor, 1.0);

    Leader le;
    le.vertices = {{0, 0, 0}, {5, 5, 0}};
    // The offset is a vector and the origin a point, so a matrix with a translation must move the
    // second without shifting the first.
    le.block_offset = {1, 0, 0};
    le.origin = {2, 2, 2};
    Leader lf = le;
    transform_leader(lf, pair.forward);
    transform_leader(lf, pair.inverse);
    expect_near(lf.vertices[1], le.vertices[1]);
    expect_near(lf.block_offset, le.block_offset);
    expect_near(lf.origin, le.origin);

    Mesh mesh;
    mesh.vertices = {{1, 2, 3}};
    Mesh mesh2 = mesh;
    transform_mesh(mesh2, pair.forward);
    transform_mesh(mesh2, pair.inverse);
    expect_near(mesh2.vertices[0], mesh.vertices[0]);
  }
}

TEST(PolylineTransforms, LwPolylineMirrorsAndTranslation) {
  LwPolyline p = lw();
  // The normal (0, 0, 1) is unaffected by a mirror in x, so the OCS axes stay and only x changes
  // sign. The mirror reverses the sense of each arc, hence the negated bulge.
  transform_lwpolyline(p, mirror_x_matrix());
  EXPECT_EQ(p.vertices[0].x, -1);
  EXPECT_EQ(p.vertices[0].y, 2);
  EXPECT_EQ(p.vertices[0].bulge, -0.5);
  // -0.0 compares equal to 0.0, so the sign bit is the only way to see that a zero bulge was
  // negated too.
  EXPECT_TRUE(std::signbit(p.vertices[1].bulge));
  EXPECT_EQ(p.elevation, 2);
  EXPECT_EQ(p.vertices[0].start_width, 0.1);

  LwPolyline z = lw();
  // The normal turns to (0, 0, -1), and its OCS has x axis (-1, 0, 0) and y axis (0, 1, 0). World
  // point (1, 2, 2) mirrors to (1, 2, -2), which reads as (-1, 2) at elevation 2 in those axes.
  transform_lwpolyline(z, mirror_z_matrix());
  expect_near(z.normal, {0, 0, -1}, 1e-15);
  EXPECT_EQ(z.vertices[0].x, -1);
  EXPECT_EQ(z.vertices[0].y, 2);
  EXPECT_EQ(z.elevation, 2);
  EXPECT_EQ(z.vertices[0].bulge, -0.5);

  LwPolyline up = lw();
  up.elevation = 1;
  transform_lwpolyline(up, Matrix4::translation({0, 0, 5}));
  EXPECT_EQ(up.elevation, 6);
  EXPECT_EQ(up.vertices[0].x, 1);

  LwPolyline flat = lw();
  // Flattening z maps the normal to zero length. It must stay the zero vector instead of becoming
  // NaN, and the bulge keeps its sign because the determinant is 0, not negative.
  transform_lwpolyline(flat, Matrix4::scaling({1, 1, 0}));
  EXPECT_EQ(flat.normal, Vector3(0, 0, 0));
  EXPECT_EQ(flat.vertices[0].bulge, 0.5);

  Polyline2D p2;
  p2.vertices = {{{1, 1, 0}}};
  p2.elevation = 3;
  transform_polyline_2d(p2, Matrix4::translation({0, 0, 5}));
  // In this kind each vertex has its own z, which takes the lift; the elevation stored on the
  // record is left at 3.
  EXPECT_EQ(p2.vertices[0].location.z, 5);
  EXPECT_EQ(p2.elevation, 3);
}

TEST(PolylineTransforms, ScaleEmptyListMeshAndPerspective) {
  // A scale moves the vertices and the elevation; bulges, widths and thickness stay.
  LwPolyline scaled = lw();
  scaled.thickness = 3;
  transform_lwpolyline(scaled, Matrix4::uniform_scaling(2));
  EXPECT_EQ(scaled.vertices[0].x, 2);
  EXPECT_EQ(scaled.vertices[0].y, 4);
  EXPECT_EQ(scaled.elevation, 4);
  EXPECT_EQ(scaled.vertices[0].bulge, 0.5);
  EXPECT_EQ(scaled.vertices[0].start_width, 0.1);
  EXPECT_EQ(scaled.vertices[0].end_width, 0.2);
  EXPECT_EQ(scaled.vertices[0].id, 7);
  EXPECT_EQ(scaled.constant_width, 0.25);
  EXPECT_EQ(scaled.thickness, 3);

  // An empty vertex list still gets its elevation and normal.
  LwPolyline empty;
  empty.elevation = 2;
  empty.common.set_cached_geometry(std::make_shared<CachedGeometry>());
  // The right-hand factor applies first: the plane z = 2 turns to y = -2 with normal (0, -1, 0),
  // and the lift along z then slides within that plane. The elevation therefore stays 2; lifting
  // first would have made it 7.
  const Matrix4 turn_and_lift = Matrix4::mul(Matrix4::translation({0, 0, 5}),
                                             rotation_about_axis_at_point({1, 0, 0}, {}, std::numbers::pi / 2));
  transform_lwpolyline(empty, turn_and_lift);
  EXPECT_TRUE(empty.vertices.empty());
  expect_near(empty.normal, {0, -1, 0});
  EXPECT_NEAR(empty.elevation, 2, 1e-12);
  // The cache is dropped even when there are no vertices to move, because the normal has changed.
  EXPECT_EQ(empty.common.cached_geometry(), nullptr);
  LwPolyline lifted;
  lifted.elevation = 2;
  transform_lwpolyline(lifted, Matrix4::translation({0, 0, 5}));
  EXPECT_EQ(lifted.elevation, 7);

  // A polygon mesh turned about Z: the positions turn, the normal (0, 0, 1) stays.
  PolygonMesh mesh;
  MeshVertex vertex;
  vertex.location = {1, 0, 0};
  mesh.vertices = {vertex};
  mesh.common.set_cached_geometry(std::make_shared<CachedGeometry>());
  transform_polygon_mesh(mesh, rotation_about_axis_at_point({0, 0, 1}, {}, std::numbers::pi / 2));
  expect_near(mesh.vertices[0].location, {0, 1, 0});
  expect_near(mesh.normal, {0, 0, 1});
  EXPECT_EQ(mesh.common.cached_geometry(), nullptr);

  // A projective row that gives w = 0 at a vertex: the affine image is taken.
  Matrix4 projective = Matrix4::translation({1, 0, 0});
  // Entry 12 starts the bottom row, so w = 1 x x - 1, which is 0 at x = 1. Dividing would give
  // infinities; without the division the translation alone takes (1, 2, 0) to (2, 2, 0).
  projective[12] = 1.0;
  projective[15] = -1.0;  // w = x - 1
  Polyline3D polyline;
  polyline.vertices = {{"0", 0, {1, 2, 0}, 0}};
  transform_polyline_3d(polyline, projective);
  EXPECT_EQ(polyline.vertices[0].location, (Vector3{2, 2, 0}));
}

// A 2-D POLYLINE mirrored in its own plane: each vertex keeps its OCS height
// in the flipped OCS, x is negated, every bulge changes sign (a zero one to -0)
// and the widths, tangents and the record's elevation stay. The world-position
// kinds only map their positions: a scale leaves the mesh normals unit and a
// mirror leaves the polygon mesh's vertex order alone.
TEST(PolylineTransforms, Polyline2DMirrorAndWorldPositionKinds) {
  // After the location, the vertex fields used here are start width, end width, bulge, tangent
  // direction and id.
  Polyline2D p;
  p.vertices = {{{1, 2, 3}, 0.1, 0.2, 0.4, 0.7, 5, 0}, {{-1, 0, 3}, 0, 0, 0.0, 0, 6, 0}};
  p.elevation = 3;
  p.common.set_cached_geometry(std::make_shared<CachedGeometry>());
  transform_polyline_2d(p, mirror_z_matrix());
  expect_near(p.normal, {0, 0, -1}, 1e-15);
  // World (1, 2, 3) mirrors to (1, 2, -3). Along the flipped normal that height is +3 again, and
  // the reversed x axis turns 1 into -1.
  expect_near(p.vertices[0].location, {-1, 2, 3}, 1e-15);
  EXPECT_EQ(p.vertices[0].bulge, -0.4);
  EXPECT_TRUE(std::signbit(p.vertices[1].bulge));
  EXPECT_EQ(p.vertices[0].start_width, 0.1);
  EXPECT_EQ(p.vertices[0].end_width, 0.2);
  EXPECT_EQ(p.vertices[0].tangent_direction, 0.7);
  EXPECT_EQ(p.elevation, 3);
  EXPECT_EQ(p.common.cached_geometry(), nullptr);

  PolyfaceMesh faces = PolyfaceMesh::new_default();
  faces.vertices.resize(1);
  faces.vertices[0].location = {1, 1, 1};
  transform_polyface_mesh(faces, Matrix4::uniform_scaling(2));
  EXPECT_EQ(faces.vertices[0].location, Vector3(2, 2, 2));
  // Doubling would turn the normal into (0, 0, 2), so it has to be normalised after mapping.
  EXPECT_EQ(faces.normal, Vector3(0, 0, 1));

  PolygonMesh grid;
  grid.n_vertex_count = 2;
  grid.vertices.resize(2);
  grid.vertices[0].location = {1, 0, 0};
  grid.vertices[1].location = {2, 0, 0};
  transform_polygon_mesh(grid, Matrix4::uniform_scaling(3));
  EXPECT_EQ(grid.normal, Vector3(0, 0, 1));
  transform_polygon_mesh(grid, mirror_x_matrix());
  // The vertices end at 1 x 3 x -1 = -3 and 2 x 3 x -1 = -6, still in their original order.
  EXPECT_EQ(grid.vertices[0].location, Vector3(-3, 0, 0));
  EXPECT_EQ(grid.vertices[1].location, Vector3(-6, 0, 0));
}

// A mirroring matrix reverses every face with its edge visibility; a turn
// keeps the faces as they are.
TEST(PolylineTransforms, PolyfaceFacesReverseUnderAMirror) {
  PolyfaceMesh mesh = PolyfaceMesh::new_default();
  mesh.faces.resize(3);
  // A negative index hides the edge that starts at that vertex, and a zero fourth index marks a
  // triangle. Here the edge from 1 to 2 is hidden.
  mesh.faces[0].vertex_indices = {-1, 2, 3, 0};
  mesh.faces[1].vertex_indices = {1, 2, 3, -4};
  mesh.faces[2].vertex_indices = {1, 2, 3, -3};  // a triangle: the fourth repeats the third
  PolyfaceMesh turned = mesh;
  apply_matrix_polyface_mesh(mesh, Matrix4::scaling({-1, 1, 1}));
  // In the reversed face the hidden edge runs from 2 to 1, so the minus sign must move from vertex
  // 1 to vertex 2. Negating the same vertex again would hide the edge from 1 to 3.
  EXPECT_EQ(mesh.faces[0].vertex_indices, (std::array<std::int16_t, 4>{3, -2, 1, 0}));
  // The hidden edge from 4 to 1 now runs from 1 to 4, so the sign moves to vertex 1.
  EXPECT_EQ(mesh.faces[1].vertex_indices, (std::array<std::int16_t, 4>{4, 3, 2, -1}));
  // The repeated vertex is recognised by magnitude, and the face is written back as a plain
  // triangle with 0 in the fourth place.
  EXPECT_EQ(mesh.faces[2].vertex_indices, (std::array<std::int16_t, 4>{3, 2, 1, 0}));
  apply_matrix_polyface_mesh(turned, rotation_about_axis_at_point({0, 0, 1}, {}, std::numbers::pi / 2));
  EXPECT_EQ(turned.faces[0].vertex_indices, (std::array<std::int16_t, 4>{-1, 2, 3, 0}));
}

TEST(PolylineTransforms, MLineLeaderSolidExamples) {
  MLine ml;
  ml.vertices = {{{}, {1, 0, 0}, {1, 0, 0}, {0, 0, 0}}};
  apply_matrix_mline(ml, mirror_x_matrix());
  // The apply variant records a mirror by negating the scale factor, so two mirrors restore 1. The
  // plain transform leaves the factor alone.
  EXPECT_EQ(ml.scale_factor, -1.0);
  expect_near(ml.vertices[0].direction, {-1, 0, 0});
  // A zero miter cannot be normalised and must stay zero.
  EXPECT_EQ(ml.vertices[0].miter, Vector3(0, 0, 0));
  apply_matrix_mline(ml, mirror_x_matrix());
  EXPECT_EQ(ml.scale_factor, 1.0);
  apply_matrix_mline(ml, Matrix4::identity());
  EXPECT_EQ(ml.scale_factor, 1.0);
  transform_mline(ml, Matrix4::uniform_scaling(3));
  EXPECT_EQ(ml.scale_factor, 1.0);

  Leader le;
  le.vertices = {{11, 0, 0}};
  le.block_offset = {1, 0, 0};
  le.origin = {12, 0, 0};  // the end-point projection, a point
  transform_leader(le, rotation_about_axis_at_point({0, 0, 1}, {10, 0, 0}, std::numbers::pi / 2));
  // Relative to the centre (10, 0, 0), the vertex at distance 1 goes to (10, 1, 0) and the origin
  // at distance 2 to (10, 2, 0). The offset ignores the centre and just turns; treated as a point,
  // it would have landed at (10, -9, 0).
  expect_near(le.vertices[0], {10, 1, 0});
  expect_near(le.block_offset, {0, 1, 0});
  expect_near(le.origin, {10, 2, 0});
  // A uniform scale doubles the offsets and keeps the directions unit.
  Leader scaled;
  scaled.block_offset = {1, 0, 0};
  scaled.annotation_offset = {0, 2, 0};
  apply_matrix_leader(scaled, Matrix4::uniform_scaling(2));
  EXPECT_EQ(scaled.block_offset, Vector3(2, 0, 0));
  EXPECT_EQ(scaled.annotation_offset, Vector3(0, 4, 0));
  expect_near(scaled.normal, {0, 0, 1});
  expect_near(scaled.horizontal_direction, {1, 0, 0});
  Leader nan_leader;
  Matrix4 nan;
  // A matrix with a NaN entry is not applied, so the normal keeps its exact default instead of
  // picking up the NaN.
  nan[0] = std::numeric_limits<double>::quiet_NaN();
  apply_matrix_leader(nan_leader, nan);
  EXPECT_EQ(nan_leader.normal, Vector3(0, 0, 1));

  Solid s;
  s.corner1 = {1, 2, 3};
  transform_solid(s, mirror_z_matrix());
  expect_near(s.normal, {0, 0, -1});
  // The corner is held in OCS, so the mirror in z shows up as a negated x at the same height.
  expect_near(s.corner1, {-1, 2, 3});

  Face3D f;
  f.corners = {Vector3{1, 0, 0}, Vector3{2, 0, 0}, Vector3{2, 1, 0}, Vector3{1, 1, 0}};
  f.invisible_edges = 5;
  transform_face(f, mirror_x_matrix());
  EXPECT_EQ(f.corners[0], Vector3(-1, 0, 0));
  // The edge flags go by corner position. Corner 0 stays corner 0 under the mirror, so the mask
  // needs no change.
  EXPECT_EQ(f.invisible_edges, 5);
}

// A translation moves the LEADER's points only: the offsets are vectors and the
// two directions have no position.
TEST(PolylineTransforms, LeaderTranslationMovesPointsOnly) {
  Leader le;
  le.vertices = {{0, 0, 0}, {3, 4, 0}};
  le.origin = {1, 1, 0};
  // Both directions start at unit length, so any change in the exact comparisons below would come
  // from the translation leaking into them.
  le.normal = Vector3{0, 0.6, 0.8};
  le.horizontal_direction = {0, 1, 0};
  le.block_offset = {1, 2, 0};
  le.annotation_offset = {0, 0, 3};
  transform_leader(le, Matrix4::translation({5, 5, 0}));
  EXPECT_EQ(le.vertices[0], Vector3(5, 5, 0));
  EXPECT_EQ(le.vertices[1], Vector3(8, 9, 0));
  EXPECT_EQ(le.origin, Vector3(6, 6, 0));
  EXPECT_EQ(le.normal, Vector3(0, 0.6, 0.8));
  EXPECT_EQ(le.horizontal_direction, Vector3(0, 1, 0));
  EXPECT_EQ(le.block_offset, Vector3(1, 2, 0));
  EXPECT_EQ(le.annotation_offset, Vector3(0, 0, 3));
}

// The apply variant of MLINE: a mirror maps the vertices and directions and
// flips the scale factor; a matrix that is not effective changes nothing, not
// even the cached geometry; a uniform scale leaves the element parameters.
TEST(PolylineTransforms, MLineApplyAndScale) {
  MLine ml;
  ml.start_point = {2, 1, 0};
  MLineVertex vertex;
  vertex.position = {2, 1, 0};
  vertex.direction = {0.6, 0.8, 0};
  vertex.miter = {0, 1, 0};
  vertex.element_parameters = {{{0.5, 1.5}, {2.0}}};
  ml.vertices = {vertex};
  apply_matrix_mline(ml, mirror_x_matrix());
  EXPECT_EQ(ml.start_point, Vector3(-2, 1, 0));
  EXPECT_EQ(ml.vertices[0].position, Vector3(-2, 1, 0));
  expect_near(ml.vertices[0].direction, {-0.6, 0.8, 0}, 1e-15);
  expect_near(ml.vertices[0].miter, {0, 1, 0}, 1e-15);
  EXPECT_EQ(ml.normal, Vector3(0, 0, 1));
  EXPECT_EQ(ml.scale_factor, -1.0);

  // The translation part is valid and would shift x by 1, so the unchanged position shows that one
  // NaN rejects the whole matrix.
  Matrix4 nan = Matrix4::translation({1, 0, 0});
  nan[5] = std::numeric_limits<double>::quiet_NaN();
  for (const Matrix4& idle : {Matrix4::identity(), nan}) {
    MLine kept = ml;
    kept.common.set_cached_geometry(std::make_shared<CachedGeometry>());
    apply_matrix_mline(kept, idle);
    EXPECT_NE(kept.common.cached_geometry(), nullptr);
    EXPECT_EQ(kept.vertices[0].position, ml.vertices[0].position);
    // The factor is already -1 here, so a sign flipped by mistake would show as 1.
    EXPECT_EQ(kept.scale_factor, -1.0);
  }

  transform_mline(ml, Matrix4::uniform_scaling(3));
  // The position takes the full factor, 3 x (-2, 1, 0), while the direction stays unit and the
  // element parameters keep their values.
  EXPECT_EQ(ml.vertices[0].position, Vector3(-6, 3, 0));
  expect_near(ml.vertices[0].direction, {-0.6, 0.8, 0}, 1e-15);
  EXPECT_EQ(ml.scale_factor, -1.0);
  EXPECT_EQ(ml.vertices[0].element_parameters[0].parameters, (std::vector<double>{0.5, 1.5}));
  EXPECT_EQ(ml.vertices[0].element_parameters[0].fill_parameters, (std::vector<double>{2.0}));
}

// A SOLID mirrored in z = 0 keeps its corner order; each corner's x is negated
// in the flipped OCS while y and z keep their values.
TEST(PolylineTransforms, SolidMirroredInItsPlaneKeepsCornerOrder) {
  Solid s;
  s.corner1 = {1, 2, 3};
  // The corners differ in x or y, so swapping two of them to make up for the mirror would be
  // caught.
  s.corner2 = {4, 2, 3};
  s.corner3 = {1, 5, 3};
  s.corner4 = {4, 5, 3};
  s.thickness = 2;
  transform_solid(s, mirror_z_matrix());
  expect_near(s.normal, {0, 0, -1});
  expect_near(s.corner1, {-1, 2, 3});
  expect_near(s.corner2, {-4, 2, 3});
  expect_near(s.corner3, {-1, 5, 3});
  expect_near(s.corner4, {-4, 5, 3});
  EXPECT_EQ(s.thickness, 2);
}

// The direction members turn with the matrix and come out unit: the normal of
// both mesh kinds, an MLINE vertex's miter and a LEADER's horizontal direction.
TEST(PolylineTransforms, DirectionMembersTurnWithTheMatrix) {
  PolygonMesh grid;
  transform_polygon_mesh(grid, mirror_z_matrix());
  expect_near(grid.normal, {0, 0, -1}, 1e-12);
  PolyfaceMesh faces = PolyfaceMesh::new_default();
  transform_polyface_mesh(faces, rotation_about_axis_at_point({1, 0, 0}, {}, std::numbers::pi / 2));
  expect_near(faces.normal, {0, -1, 0}, 1e-12);

  const Matrix4 quarter = rotation_about_axis_at_point({0, 0, 1}, {}, std::numbers::pi / 2);
  MLine ml;
  ml.vertices = {{{}, {1, 0, 0}, {1, 0, 0}, {0, 2, 0}}};
  transform_mline(ml, quarter);
  expect_near(ml.vertices[0].position, {0, 1, 0}, 1e-12);
  expect_near(ml.vertices[0].direction, {0, 1, 0}, 1e-12);
  // The turn takes (0, 2, 0) to (-2, 0, 0), which is then reduced to unit length.
  expect_near(ml.vertices[0].miter, {-1, 0, 0}, 1e-12);

  Leader leader;
  leader.horizontal_direction = {1, 0, 0};
  // The turn applies first and gives (0, 1, 0); the scale makes it (0, 3, 0), and normalising
  // removes the 3.
  transform_leader(leader, Matrix4::mul(Matrix4::uniform_scaling(3), quarter));
  expect_near(leader.horizontal_direction, {0, 1, 0}, 1e-12);
}

}  // namespace
}  // namespace kestrand
