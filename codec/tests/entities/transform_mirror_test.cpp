// Transforms and mirrors of the entity kinds through the entity interface: the
// kinds' own fix-ups under mirroring matrices (corner, row and face order, text
// kept readable, multiline scale, hatch pattern) and the kinds whose transform
// is their own (3-D polyline, MESH, LIGHT, SECTIONLINE, DRAWINGVIEW, extended
// entities).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>

#include "entities/cad_entity.h"

namespace kestrand {
namespace {

constexpr double kMirrorPi = std::numbers::pi;

// Compares each coordinate by absolute difference, not by distance. The slack is needed after a
// rotation, because cos(pi/2) in double is about 6e-17 and a coordinate that should be 0 comes out
// slightly off. Results of mirrors, moves and whole-number scalings are exact, so those tests
// mostly compare with EXPECT_EQ instead.
void expect_near_point(const Vector3& actual, const Vector3& expected, double tolerance = 1e-9) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// The entity with a cached geometry attached, so tests can see it released.
template <class R>
CadEntity cached(R record) {
  // The record is moved in first and the cache attached to the entity's own common data
  // afterwards. Without a cache to start with, a later check that the cache is null would pass
  // even if the operation released nothing.
  CadEntity entity(std::move(record));
  entity.common_mut().set_cached_geometry(std::make_shared<CachedGeometry>());
  return entity;
}

// A mirror turns the winding round, so the corner list is reversed as well as moved: new corner 0
// is old corner 3, (1, 1, 0) mirrored to (-1, 1, 0). Edge i joins corners i and i + 1, so the
// hidden edges have to be renumbered with the corners, or a different side of the face would
// vanish.
TEST(Face3DMirror, matrix_operations_reverse_corners_and_renumber_edges) {
  Face3D face;
  face.corners = {Vector3{1, 0, 0}, Vector3{2, 0, 0}, Vector3{2, 1, 0}, Vector3{1, 1, 0}};
  face.invisible_edges = 1;
  CadEntity entity = cached(face);
  entity.as_entity_trait().mirror_x();
  const Face3D& mirrored = *entity.get_if<Face3D>();
  EXPECT_EQ(mirrored.corners[0], (Vector3{-1, 1, 0}));
  EXPECT_EQ(mirrored.corners[1], (Vector3{-2, 1, 0}));
  EXPECT_EQ(mirrored.corners[2], (Vector3{-2, 0, 0}));
  EXPECT_EQ(mirrored.corners[3], (Vector3{-1, 0, 0}));
  // Bit 0 hides the edge between old corners 0 and 1. These are now corners 3 and 2, whose edge is
  // number 2, so the mask goes from 1 to 4.
  EXPECT_EQ(mirrored.invisible_edges, 4);
  EXPECT_EQ(mirrored.common.cached_geometry(), nullptr);

  // The mask 10 hides edges 1 and 3. Reversal swaps edges 0 and 2 but maps 1 and 3 onto
  // themselves, so the mask comes back unchanged.
  face.invisible_edges = 10;
  CadEntity other(face);
  other.as_entity_trait().mirror_y();
  EXPECT_EQ(other.get_if<Face3D>()->invisible_edges, 10);

  // A scale by -1 has a negative determinant too, yet scale() keeps the corner order. The corner
  // shows it, since the mask 10 would survive a reversal anyway: reversed corners would put (-1,
  // -1, 0) first instead of (-1, 0, 0).
  CadEntity scaled(face);
  scaled.as_entity_trait().scale(-1.0);
  EXPECT_EQ(scaled.get_if<Face3D>()->corners[0], (Vector3{-1, 0, 0}));
  EXPECT_EQ(scaled.get_if<Face3D>()->invisible_edges, 10);

  // apply_matrix treats the identity as nothing to do, so the cached geometry has to survive it.
  // Callers may rely on this to avoid rebuilding the geometry.
  CadEntity untouched = cached(face);
  untouched.as_entity_trait().apply_matrix(Matrix4::identity());
  EXPECT_NE(untouched.common().cached_geometry(), nullptr);
  EXPECT_EQ(untouched.get_if<Face3D>()->corners[0], (Vector3{1, 0, 0}));
}

// The sign of a bulge says to which side the arc bends, so each mirror negates it while its size
// stays. The vertices keep their order, hence the start width 1 does not change places with the
// end width 2, and the stored tangent direction stays 0.3.
TEST(PolylineMirror, bulges_change_sign_under_a_mirror) {
  Polyline2D polyline;
  polyline.vertices = {{{0, 0, 0}, 1, 2, 0.5, 0.3, 0, 0}, {{1, 0, 0}, 0, 0, -1, 0, 0, 0}};
  CadEntity entity(polyline);
  entity.as_entity_trait().mirror_x();
  const Polyline2D& p = *entity.get_if<Polyline2D>();
  EXPECT_EQ(p.vertices[0].bulge, -0.5);
  EXPECT_EQ(p.vertices[1].bulge, 1.0);
  EXPECT_EQ(p.vertices[0].start_width, 1);
  EXPECT_EQ(p.vertices[0].tangent_direction, 0.3);

  Polyline2D single;
  single.vertices = {{{1, 2, 0}, 0, 0, 0.5, 0, 0, 0}};
  CadEntity flipped(single);
  // The point lies in the plane z = 0, so the mirror does not move it in space, but the normal
  // turns to (0, 0, -1). The coordinate system derived from that normal has its x axis along world
  // -x, so the same point is now stored as (-1, 2, 0). Leaving the stored x at 1 would move the
  // vertex.
  flipped.as_entity_trait().mirror_z();
  expect_near_point(flipped.get_if<Polyline2D>()->normal, {0, 0, -1});
  expect_near_point(flipped.get_if<Polyline2D>()->vertices[0].location, {-1, 2, 0});
  EXPECT_EQ(flipped.get_if<Polyline2D>()->vertices[0].bulge, -0.5);

  Polyline2D turning;
  turning.vertices = {{{1, 0, 0}, 0, 0, 0, 0, 0, 0}};
  CadEntity turned(turning);
  turned.as_entity_trait().rotate_z_about({0, 0, 0}, kMirrorPi / 2);
  expect_near_point(turned.get_if<Polyline2D>()->vertices[0].location, {0, 1, 0});
  expect_near_point(turned.get_if<Polyline2D>()->normal, {0, 0, 1});

  LwPolyline lw;
  // The initialisers here give the bulge before the widths, whereas the Polyline2D vertices above
  // give it after them. Copying values from one list to the other would silently swap bulge and
  // width.
  lw.vertices = {{0, 0, 0.5, 1, 1, 0}, {1, 0, -1, 0, 0, 0}};
  CadEntity lw_entity(lw);
  lw_entity.as_entity_trait().mirror_x();
  EXPECT_EQ(lw_entity.get_if<LwPolyline>()->vertices[0].bulge, -0.5);
  EXPECT_EQ(lw_entity.get_if<LwPolyline>()->vertices[1].bulge, 1.0);
  EXPECT_EQ(lw_entity.get_if<LwPolyline>()->vertices[0].start_width, 1);
}

TEST(PolylineTransform, three_d_polyline_moves_only_its_vertices) {
  Polyline3D polyline;
  polyline.vertices = {{"V", 0x33, {1, 2, 3}, 32}};
  polyline.normal = {0, 1, 0};
  polyline.elevation = 4;
  polyline.start_width = 2;
  CadEntity entity = cached(polyline);
  // The right-hand factor acts first: (1, 2, 3) is doubled to (2, 4, 6) and then moved to (3, 4,
  // 6). The matrix scales, yet elevation and start width keep 4 and 2 and the normal stays as set,
  // because this kind changes its vertex locations and nothing else of its geometry.
  entity.as_entity_trait().transform(Matrix4::mul(Matrix4::translation({1, 0, 0}), Matrix4::uniform_scaling(2)));
  const Polyline3D& p = *entity.get_if<Polyline3D>();
  EXPECT_EQ(p.vertices[0].location, (Vector3{3, 4, 6}));
  EXPECT_EQ(p.vertices[0].layer, "V");
  EXPECT_EQ(p.vertices[0].handle, 0x33u);
  EXPECT_EQ(p.vertices[0].flags, 32);
  EXPECT_EQ(p.normal, (Vector3{0, 1, 0}));
  EXPECT_EQ(p.elevation, 4);
  EXPECT_EQ(p.start_width, 2);
  EXPECT_EQ(p.common.cached_geometry(), nullptr);
}

// Builds a mesh whose vertices lie on the x axis, so that x serves as a label for tracking the
// order. The row length n is independent of how many vertices are given; the tests use this for
// incomplete rows and for lengths of zero or below.
PolygonMesh grid(int n, std::initializer_list<double> xs) {
  PolygonMesh mesh;
  mesh.n_vertex_count = static_cast<std::int16_t>(n);
  for (double x : xs) {
    MeshVertex vertex;
    vertex.location = {x, 0, 0};
    mesh.vertices.push_back(vertex);
  }
  return mesh;
}

// Reads the labels back in stored order. The entity must hold a PolygonMesh, as the result of
// get_if is dereferenced unchecked.
std::vector<double> xs_of(const CadEntity& entity) {
  std::vector<double> out;
  for (const auto& v : entity.get_if<PolygonMesh>()->vertices) out.push_back(v.location.x);
  return out;
}

// A mirror reverses the vertices inside each row of n and leaves the rows in their order. With n =
// 3, the rows 1 2 3 and 4 5 6 become -3 -2 -1 and -6 -5 -4. A seventh vertex fills no row and
// stays at the end as -7. scale(-1) negates the coordinates without any reordering.
TEST(MeshMirror, polygon_mesh_rows_are_reversed_by_mirrors_only) {
  CadEntity six(grid(3, {1, 2, 3, 4, 5, 6}));
  six.as_entity_trait().mirror_x();
  EXPECT_EQ(xs_of(six), (std::vector<double>{-3, -2, -1, -6, -5, -4}));
  CadEntity seven(grid(3, {1, 2, 3, 4, 5, 6, 7}));
  seven.as_entity_trait().mirror_x();
  EXPECT_EQ(xs_of(seven), (std::vector<double>{-3, -2, -1, -6, -5, -4, -7}));
  CadEntity scaled(grid(3, {1, 2, 3, 4, 5, 6}));
  scaled.as_entity_trait().scale(-1.0);
  EXPECT_EQ(xs_of(scaled), (std::vector<double>{-1, -2, -3, -4, -5, -6}));
  // A row length of zero or below describes no rows, so the reversal has to be skipped; stepping
  // through the list by such a length would not advance. The coordinates are mirrored all the
  // same.
  for (int n : {0, -2}) {
    CadEntity degenerate(grid(n, {1, 2, 3}));
    degenerate.as_entity_trait().mirror_x();
    EXPECT_EQ(xs_of(degenerate), (std::vector<double>{-1, -2, -3}));
  }
}

TEST(MeshMirror, polyface_faces_keep_edge_visibility_when_reversed) {
  // A vertex index counts from 1, and 0 marks an unused fourth corner. A negative index hides the
  // edge that starts at that corner, so the sign belongs to an edge and cannot simply travel with
  // its index when the face is reversed.
  struct Case {
    std::array<std::int16_t, 4> before;
    std::array<std::int16_t, 4> after;
  };
  // In the second case the triangle -1 2 3 hides the edge from 1 to 2. Reversed to 3 2 1, that
  // edge starts at 2, which gives 3 -2 1. In the third case the fourth corner repeats the third,
  // so the face counts as a triangle: the hidden edge from 3 back to 1 now starts at 1, and the
  // fourth slot becomes 0.
  const Case cases[] = {
      {{1, 2, 3, 4}, {4, 3, 2, 1}},
      {{-1, 2, 3, 0}, {3, -2, 1, 0}},
      {{1, 2, -3, 3}, {3, 2, -1, 0}},
      {{1, -2, 3, -4}, {4, -3, 2, -1}},
  };
  for (const auto& c : cases) {
    PolyfaceMesh mesh;
    mesh.vertices.resize(4);
    // Vertex and face records carry common data of their own, so each can hold a cache apart from
    // the entity's. Both are filled here to tell which of them an operation releases.
    mesh.vertices[0].common.set_cached_geometry(std::make_shared<CachedGeometry>());
    PolyfaceFaceRecord face;
    face.vertex_indices = c.before;
    face.common.set_cached_geometry(std::make_shared<CachedGeometry>());
    mesh.faces.push_back(face);
    CadEntity rotated(mesh);
    // rotate() does not mirror, so the face keeps its corners, and it also leaves the vertex
    // records' caches in place. The matrix operation tested next differs in that last point.
    rotated.as_entity_trait().rotate({0, 0, 1}, 1.0);
    EXPECT_EQ(rotated.get_if<PolyfaceMesh>()->faces[0].vertex_indices, c.before);
    EXPECT_NE(rotated.get_if<PolyfaceMesh>()->vertices[0].common.cached_geometry(), nullptr);
    CadEntity mirrored(mesh);
    mirrored.as_entity_trait().mirror_y();
    const PolyfaceMesh& m = *mirrored.get_if<PolyfaceMesh>();
    EXPECT_EQ(m.faces[0].vertex_indices, c.after);
    EXPECT_EQ(m.faces[0].common.cached_geometry(), nullptr);
    EXPECT_EQ(m.vertices[0].common.cached_geometry(), nullptr);
  }
}

// A matrix operation that does not mirror still drops the vertex records'
// cached geometry; the faces keep theirs and their corner order.
TEST(MeshMirror, polyface_matrix_operations_release_vertex_caches_whatever_the_determinant) {
  PolyfaceMesh mesh;
  mesh.vertices.resize(1);
  mesh.vertices[0].common.set_cached_geometry(std::make_shared<CachedGeometry>());
  PolyfaceFaceRecord face;
  face.vertex_indices = {1, 2, 3, 0};
  face.common.set_cached_geometry(std::make_shared<CachedGeometry>());
  mesh.faces.push_back(face);
  CadEntity moved = cached(mesh);
  // Three levels of cache are in play. A plain move through apply_matrix clears the entity's and
  // the vertices', while the face records keep theirs because their indices do not change without
  // a mirror.
  moved.as_entity_trait().apply_matrix(Matrix4::translation({1, 0, 0}));
  const PolyfaceMesh& m = *moved.get_if<PolyfaceMesh>();
  EXPECT_EQ(m.vertices[0].location, Vector3(1, 0, 0));
  EXPECT_EQ(m.vertices[0].common.cached_geometry(), nullptr);
  EXPECT_EQ(moved.common().cached_geometry(), nullptr);
  EXPECT_NE(m.faces[0].common.cached_geometry(), nullptr);
  EXPECT_EQ(m.faces[0].vertex_indices, (std::array<std::int16_t, 4>{1, 2, 3, 0}));
}

// The steps build on each other: the identity leaves the cache, the scale by 2 gives (2, 4, 6) and
// releases it, and the move by (1, 0, -6) then gives (3, 4, 0). The crease is not treated as a
// length and stays 1.5 under the scale.
TEST(MeshTransform, subdivision_mesh_moves_vertices_only) {
  Mesh mesh;
  mesh.vertices = {{1, 2, 3}};
  mesh.edges = {{0, 0, 1.5}};
  CadEntity entity = cached(mesh);
  entity.as_entity_trait().apply_matrix(Matrix4::identity());
  EXPECT_NE(entity.common().cached_geometry(), nullptr);
  entity.as_entity_trait().scale(2.0);
  EXPECT_EQ(entity.get_if<Mesh>()->vertices[0], (Vector3{2, 4, 6}));
  EXPECT_EQ(entity.get_if<Mesh>()->edges[0].crease, 1.5);
  EXPECT_EQ(entity.common().cached_geometry(), nullptr);
  entity.as_entity_trait().apply_matrix(Matrix4::translation({1, 0, -6}));
  EXPECT_EQ(entity.get_if<Mesh>()->vertices[0], (Vector3{3, 4, 0}));

  // The matrix starts as the identity, so clearing its last entry leaves x, y and z alone and
  // makes the divisor w zero. Dividing by it would give infinities or NaN; with w taken as 1 the
  // vertex comes back as it was.
  Matrix4 projective;
  projective[15] = 0.0;  // w = 0 for every point of the z = 0 plane: taken as 1
  CadEntity flat(Mesh{{}, {{5, 6, 0}}, {}, {}, 0, 2, true});
  flat.as_entity_trait().transform(projective);
  EXPECT_EQ(flat.get_if<Mesh>()->vertices[0], (Vector3{5, 6, 0}));
}

TEST(TextMirror, matrix_operations_keep_text_readable_unless_asked) {
  Text text;
  text.text = "AB";
  text.height = 2;
  text.insertion_point = {1, 0, 0};
  CadEntity readable(text);
  readable.as_entity_trait().apply_matrix(mirror_x_matrix());
  const Text& r = *readable.get_if<Text>();
  // Bit 2 of the generation flags marks text drawn backwards. By default a mirror moves the text
  // but must leave this bit clear, and the text must still run along +x.
  EXPECT_EQ(r.generation_flags & 2, 0);
  // The cosine is compared instead of the angle, so that 0 and a full turn both count as the same
  // direction.
  EXPECT_NEAR(std::cos(r.rotation), 1.0, 1e-9);

  CadEntity mirrored(text);
  TextMirrorOptions options;
  options.mirror_text = true;
  mirrored.as_entity_trait().apply_matrix_with_options(mirror_x_matrix(), options);
  EXPECT_EQ(mirrored.get_if<Text>()->generation_flags & 2, 2);

  CadEntity plain(text);
  // scale_xyz can mirror as well, here with a factor of -1 on x, but it takes no text options and
  // must also leave the text unflagged.
  plain.as_entity_trait().scale_xyz({-1, 1, 1});
  EXPECT_EQ(plain.get_if<Text>()->generation_flags & 2, 0);
}

// The caller's options reach the text only through the operations that take
// them (29, 35, 37); the other matrix and mirror operations pass empty options,
// so the mirrored text stays readable.
TEST(TextMirror, options_reach_the_text_only_through_the_operations_that_take_them) {
  TextMirrorOptions options;
  options.mirror_text = true;
  struct Case {
    const char* name;
    // A plain function pointer is enough because none of the lambdas below captures anything. The
    // options are handed to every case, including those that ignore them, so that one signature
    // fits the whole table.
    void (*apply)(EntityInterface&, const TextMirrorOptions&);
    bool takes_options;
  };
  // Each entry performs the same mirror in the plane x = 0, whether it is given as a matrix, as
  // the line from (0, 0) to (0, 1), or as a plane. The expected result therefore depends on
  // whether the options get through, and on nothing else.
  const Case cases[] = {
      {"28", [](EntityInterface& e, const TextMirrorOptions&) { e.apply_matrix(mirror_x_matrix()); }, false},
      {"29", [](EntityInterface& e, const TextMirrorOptions& o) { e.apply_matrix_with_options(mirror_x_matrix(), o); },
       true},
      {"30", [](EntityInterface& e, const TextMirrorOptions&) { e.mirror_x(); }, false},
      {"31", [](EntityInterface& e, const TextMirrorOptions&) { e.mirror_y(); }, false},
      {"33", [](EntityInterface& e, const TextMirrorOptions&) { e.mirror_about_line({0, 0}, {0, 1}); }, false},
      {"34", [](EntityInterface& e, const TextMirrorOptions&) { e.mirror_across_line({0, 0}, {0, 1}); }, false},
      {"35",
       [](EntityInterface& e, const TextMirrorOptions& o) { e.mirror_about_line_with_options({0, 0}, {0, 1}, o); },
       true},
      {"36", [](EntityInterface& e, const TextMirrorOptions&) { e.mirror(MirrorPlane::yz({0, 0, 0})); }, false},
      {"37", [](EntityInterface& e, const TextMirrorOptions& o) { e.mirror_with_options(MirrorPlane::yz({0, 0, 0}), o); },
       true},
      {"38", [](EntityInterface& e, const TextMirrorOptions&) { e.mirror_about_plane({0, 0, 0}, {1, 0, 0}); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Text text;
    text.text = "AB";
    CadEntity text_entity(text);
    // The interface object needs a name, because apply takes a non-const reference and that cannot
    // bind to a temporary.
    auto t = text_entity.as_entity_trait();
    c.apply(t, options);
    EXPECT_EQ(text_entity.get_if<Text>()->generation_flags & 2, c.takes_options ? 2 : 0);

    AttDef attdef;
    attdef.text = "AB";
    CadEntity attdef_entity(attdef);
    auto a = attdef_entity.as_entity_trait();
    c.apply(a, options);
    EXPECT_EQ(attdef_entity.get_if<AttDef>()->generation_flags & 2, c.takes_options ? 2 : 0);

    // A mirrored MTEXT asked to stay mirrored turns its normal over instead.
    CadEntity mtext_entity(MText{});
    auto m = mtext_entity.as_entity_trait();
    c.apply(m, options);
    EXPECT_NEAR(mtext_entity.get_if<MText>()->normal.z, c.takes_options ? -1.0 : 1.0, 1e-12);
  }
}

// An insert takes up the mirror in its own x scale, which turns negative, while its attributes are
// texts placed beside it. They follow the text rule: unflagged by default, and flagged as
// backwards when the options ask for mirrored text.
TEST(InsertMirror, attributes_follow_the_options) {
  Attrib attrib = Attrib::make("TAG", "value");
  attrib.insertion_point = {1, 0, 0};
  Insert insert = Insert::make("BLK", {attrib}, {0, 0, 0});
  CadEntity readable(insert);
  readable.as_entity_trait().mirror_x();
  EXPECT_EQ(readable.get_if<Insert>()->attributes[0].generation_flags & 2, 0);
  EXPECT_LT(readable.get_if<Insert>()->scale_factors.x, 0.0);

  CadEntity mirrored(insert);
  TextMirrorOptions options;
  options.mirror_text = true;
  mirrored.as_entity_trait().apply_matrix_with_options(mirror_x_matrix(), options);
  EXPECT_EQ(mirrored.get_if<Insert>()->attributes[0].generation_flags & 2, 2);

  // apply_matrix refuses a matrix with an infinite entry and leaves the insert exactly as it was.
  // The identity that follows changes nothing either, so one check at the end covers both calls:
  // cache still present, scale factors still 1.
  CadEntity refused = cached(insert);
  Matrix4 bad;
  bad[0] = std::numeric_limits<double>::infinity();
  refused.as_entity_trait().apply_matrix(bad);
  refused.as_entity_trait().apply_matrix(Matrix4::identity());
  EXPECT_NE(refused.common().cached_geometry(), nullptr);
  EXPECT_EQ(refused.get_if<Insert>()->scale_factors, (Vector3{1, 1, 1}));
}

// The sign of the scale factor records whether the number of mirrors so far is odd. The first
// mirror gives -1, the rotation leaves it there, and the second mirror brings it back to 1.
TEST(MLineMirror, scale_factor_flips_with_each_mirror) {
  MLine mline;
  mline.vertices.resize(1);
  mline.vertices[0].position = {1, 0, 0};
  CadEntity entity(mline);
  entity.as_entity_trait().mirror_x();
  EXPECT_EQ(entity.get_if<MLine>()->scale_factor, -1.0);
  entity.as_entity_trait().rotate_z_about({0, 0, 0}, 1.0);
  EXPECT_EQ(entity.get_if<MLine>()->scale_factor, -1.0);
  entity.as_entity_trait().mirror_y();
  EXPECT_EQ(entity.get_if<MLine>()->scale_factor, 1.0);
}

// Vertices and origin are positions and move by 5 in x, so (1, 1, 0) becomes (6, 1, 0). The two
// offsets are displacements between points; adding the translation to them as well would shift the
// block or annotation twice.
TEST(LeaderApply, translation_keeps_the_offsets) {
  Leader leader;
  leader.vertices = {{0, 0, 0}, {1, 1, 0}};
  leader.origin = {0, 0, 0};
  leader.block_offset = {1, 2, 0};
  leader.annotation_offset = {3, 4, 0};
  CadEntity entity(leader);
  entity.as_entity_trait().apply_matrix(Matrix4::translation({5, 0, 0}));
  const Leader& l = *entity.get_if<Leader>();
  EXPECT_EQ(l.vertices[1], (Vector3{6, 1, 0}));
  EXPECT_EQ(l.origin, (Vector3{5, 0, 0}));
  EXPECT_EQ(l.block_offset, (Vector3{1, 2, 0}));
  EXPECT_EQ(l.annotation_offset, (Vector3{3, 4, 0}));
}

TEST(LightTransform, web_vector_turns_with_the_linear_part_only) {
  Light light;
  light.position = {1, 0, 0};
  light.target = {2, 0, 0};
  light.hotspot_angle = 0.5;
  // The light has no web data yet, so this first case also covers the transform when the optional
  // part is absent.
  CadEntity plain = cached(light);
  plain.as_entity_trait().mirror_x();
  EXPECT_EQ(plain.get_if<Light>()->position, (Vector3{-1, 0, 0}));
  EXPECT_EQ(plain.get_if<Light>()->hotspot_angle, 0.5);
  EXPECT_EQ(plain.common().cached_geometry(), nullptr);

  // The web vector is a direction, so the move by (5, 5, 5) shifts the target from 2 to 7 in x but
  // leaves the vector alone. It is not brought back to unit length either: a scale by 2 doubles it
  // to (2, 4, 6).
  light.web = LightWebData{};
  light.web->web_vector = {1, 2, 3};
  CadEntity moved(light);
  moved.as_entity_trait().apply_matrix(Matrix4::translation({5, 5, 5}));
  EXPECT_EQ(moved.get_if<Light>()->web->web_vector, (Vector3{1, 2, 3}));
  EXPECT_EQ(moved.get_if<Light>()->target, (Vector3{7, 5, 5}));
  CadEntity scaled(light);
  scaled.as_entity_trait().scale(2.0);
  EXPECT_EQ(scaled.get_if<Light>()->web->web_vector, (Vector3{2, 4, 6}));

  Matrix4 projective;
  projective[12] = 1.0;
  projective[15] = -1.0;  // w = x - 1 = 0 at x = 1: taken as 1
  CadEntity flat(light);
  // The position has x = 1, exactly where w becomes 0. With w taken as 1 the point stays (1, 0, 0)
  // instead of turning into infinities.
  flat.as_entity_trait().transform(projective);
  EXPECT_EQ(flat.get_if<Light>()->position, (Vector3{1, 0, 0}));
}

TEST(FrameTransform, image_turns_its_pixel_vectors) {
  RasterImage image = new_image("", {100, 200, 0}, 640, 480);
  // The two vectors are the size and direction of one pixel: 640 pixels of 0.01 make the image 6.4
  // wide, and 480 make it 4.8 high. A transform has to change these vectors and leave the pixel
  // counts alone; changing both would apply a scale twice.
  image.u_vector = {0.01, 0, 0};
  image.v_vector = {0, 0.01, 0};
  CadEntity turned(image);
  turned.as_entity_trait().rotate_z_about({100, 200, 0}, kMirrorPi / 2);
  const RasterImage& r = *turned.get_if<RasterImage>();
  expect_near_point(r.insertion_point, {100, 200, 0});
  expect_near_point(r.u_vector, {0, 0.01, 0});
  expect_near_point(r.v_vector, {-0.01, 0, 0});
  // After the quarter turn the 6.4 of the width runs up from y = 200 to 206.4, and the 4.8 of the
  // height runs left from x = 100 to 95.2.
  const BoundingBox box = turned.as_entity_trait().bounding_box();
  expect_near_point(box.min, {95.2, 200, 0});
  expect_near_point(box.max, {100, 206.4, 0});
  EXPECT_EQ(r.width, 640);
  EXPECT_EQ(r.height, 480);
  EXPECT_EQ(r.clip_boundary, image.clip_boundary);

  CadEntity scaled(image);
  // The scale is about the world origin, not the image's corner, so the insertion point moves from
  // (100, 200) to (200, 400) as well.
  scaled.as_entity_trait().scale(2.0);
  const RasterImage& s = *scaled.get_if<RasterImage>();
  expect_near_point(s.insertion_point, {200, 400, 0});
  expect_near_point(s.u_vector, {0.02, 0, 0});
  expect_near_point(s.v_vector, {0, 0.02, 0});
  EXPECT_EQ(s.width, 640);
  EXPECT_EQ(s.height, 480);

  Wipeout wipeout;
  wipeout.insertion_point = {1, 2, 0};
  wipeout.u_vector = {0.5, 0.1, 0};
  wipeout.v_vector = {-0.1, 0.5, 0};
  wipeout.width = 4;
  wipeout.height = 2;
  CadEntity mirrored = cached(wipeout);
  // The mirror negates the x part of both vectors. This is enough to turn the picture over, so
  // width, height and clip boundary stay as stored.
  mirrored.as_entity_trait().mirror_x();
  const Wipeout& w = *mirrored.get_if<Wipeout>();
  expect_near_point(w.insertion_point, {-1, 2, 0});
  expect_near_point(w.u_vector, {-0.5, 0.1, 0});
  expect_near_point(w.v_vector, {0.1, 0.5, 0});
  EXPECT_EQ(w.width, 4);
  EXPECT_EQ(w.height, 2);
  EXPECT_EQ(w.clip_boundary, wipeout.clip_boundary);
  EXPECT_EQ(w.common.cached_geometry(), nullptr);
}

// Without vertices the stored ends are the line's only geometry and turn with it.
TEST(SectionLineTransform, ends_without_vertices_turn) {
  SectionLine line;
  line.start_point = {2, 1};
  line.end_point = {5, 3};
  CadEntity entity(line);
  // A quarter turn takes (x, y) to (-y, x): the start (2, 1) goes to (-1, 2) and the end (5, 3) to
  // (-3, 5).
  entity.as_entity_trait().rotate_z_about({0, 0, 0}, kMirrorPi / 2);
  const SectionLine& s = *entity.get_if<SectionLine>();
  EXPECT_NEAR(s.start_point.x, -1, 1e-12);
  EXPECT_NEAR(s.start_point.y, 2, 1e-12);
  EXPECT_NEAR(s.end_point.x, -3, 1e-12);
  EXPECT_NEAR(s.end_point.y, 5, 1e-12);
}

TEST(SectionLineTransform, offsets_turn_with_their_points) {
  SectionLine line;
  SectionLineVertex first;
  first.position = {1, 0, 0};
  first.offset = {1, 0, 0};
  first.label = "A";
  SectionLineVertex second;
  second.position = {3, 0, 0};
  line.vertices = {first, second};
  // The line's own ends, offsets and label repeat what the vertices hold, so they must be
  // refreshed after the vertex list is filled. Here that sets the start offset to 0, the y of the
  // first vertex's offset. The turn makes that offset (0, 1, 0), and the 1.0 expected below shows
  // that the copies are taken again from the turned vertices.
  refresh_section_symbol_ends(line);
  CadEntity entity(line);
  entity.as_entity_trait().rotate_z_about({0, 0, 0}, kMirrorPi / 2);
  const SectionLine& s = *entity.get_if<SectionLine>();
  expect_near_point(s.vertices[0].offset, {0, 1, 0});
  EXPECT_NEAR(s.start_offset_y, 1.0, 1e-12);
  EXPECT_NEAR(s.start_point.y, 1.0, 1e-12);
  EXPECT_NEAR(s.end_point.y, 3.0, 1e-12);
  EXPECT_EQ(s.label, "A");
}

// The ends are taken from the first and last vertex, the label from the first
// vertex that has one; a line without vertices keeps what it had.
TEST(SectionLineTransform, ends_and_label_come_from_the_vertex_list) {
  SectionLine line;
  line.label = "old";
  line.start_point = {7, 7};
  line.end_offset_y = 5.0;
  refresh_section_symbol_ends(line);
  EXPECT_EQ(line.label, "old");
  EXPECT_EQ(line.start_point, (Point2d{7, 7}));
  EXPECT_EQ(line.end_offset_y, 5.0);

  // The ends are two-dimensional, so the z of 9 is dropped. The middle vertex adds nothing to the
  // ends, but its label B wins over the C of the last vertex because it comes earlier.
  SectionLineVertex first;
  first.position = {1, 2, 9};
  first.offset = {0, 4, 0};
  SectionLineVertex middle;
  middle.label = "B";
  SectionLineVertex last;
  last.position = {5, 6, 9};
  last.offset = {0, -3, 0};
  last.label = "C";
  line.vertices = {first, middle, last};
  refresh_section_symbol_ends(line);
  EXPECT_EQ(line.start_point, (Point2d{1, 2}));
  EXPECT_EQ(line.end_point, (Point2d{5, 6}));
  EXPECT_EQ(line.start_offset_y, 4.0);
  EXPECT_EQ(line.end_offset_y, -3.0);
  EXPECT_EQ(line.label, "B");

  // This list has vertices but no label on any of them, so the B from the previous refresh is
  // cleared. An empty list, as in the first case, keeps the old label instead.
  line.vertices = {first, SectionLineVertex{}};
  refresh_section_symbol_ends(line);
  EXPECT_EQ(line.label, "");
}

// The mirror takes x = 1 and 3 to -1 and -3, which would leave the minimum above the maximum. The
// border is sorted again to run from -3 to -1. The view's x direction now points along -x, which
// gives the rotation of half a turn.
TEST(DrawingViewTransform, border_is_resorted_and_rotation_follows) {
  DrawingView view;
  view.border_min = {1, 1};
  view.border_max = {3, 2};
  CadEntity mirrored(view);
  mirrored.as_entity_trait().mirror_x();
  const DrawingView& m = *mirrored.get_if<DrawingView>();
  EXPECT_EQ(m.border_min, (Point2d{-3, 1}));
  EXPECT_EQ(m.border_max, (Point2d{-1, 2}));
  EXPECT_NEAR(m.rotation, kMirrorPi, 1e-12);

  CadEntity turned(view);
  turned.as_entity_trait().rotate_z_about({0, 0, 0}, kMirrorPi / 4);
  const DrawingView& t = *turned.get_if<DrawingView>();
  // The border stays parallel to the axes, so after the turn it is the box around the turned
  // corners. A 2 by 1 border turned by an eighth becomes 3 / sqrt(2), about 2.12, wide.
  EXPECT_GT(t.border_max.x - t.border_min.x, 2.0);
  EXPECT_NEAR(t.rotation, kMirrorPi / 4, 1e-12);
  EXPECT_EQ(t.view_scale, 1.0);

  // The plain transform applies any matrix: corners that all come out NaN
  // leave the empty border, +infinity below and -infinity above.
  Matrix4 unusable = Matrix4::identity();
  unusable[0] = std::nan("");
  unusable[5] = std::nan("");
  CadEntity lost(view);
  // This differs from apply_matrix, which leaves an entity alone when the matrix has an unusable
  // entry, as the insert test above shows. A caller of transform has to check the matrix first.
  lost.as_entity_trait().transform(unusable);
  const DrawingView& l = *lost.get_if<DrawingView>();
  EXPECT_EQ(l.border_min, (Point2d{INFINITY, INFINITY}));
  EXPECT_EQ(l.border_max, (Point2d{-INFINITY, -INFINITY}));
}

// The mirror takes the direction 0 to pi and leaves pi/2 where it is. It also reverses the sense
// in which the angles run, so the ends are swapped: the text starts at pi/2 and ends at pi.
// Unswapped angles would describe the rest of the circle.
TEST(ExtendedTransform, arc_aligned_text_angles_swap_under_a_mirror) {
  ExtendedEntity entity;
  auto& text = entity.payload.emplace<ExtendedArcAlignedText>();
  text.start_angle = 0;
  text.end_angle = kMirrorPi / 2;
  text.radius = 2;
  CadEntity e = cached(entity);
  e.as_entity_trait().mirror_x();
  const auto& t = std::get<ExtendedArcAlignedText>(e.get_if<ExtendedEntity>()->payload);
  EXPECT_NEAR(t.start_angle, kMirrorPi / 2, 1e-12);
  // The angles pi and -pi name the same direction, so either sign is accepted.
  EXPECT_NEAR(std::abs(t.end_angle), kMirrorPi, 1e-12);
  EXPECT_EQ(t.radius, 2);
  EXPECT_EQ(e.common().cached_geometry(), nullptr);
}

// A scaling multiplies every length of an arc-aligned text by the scale of its
// OCS x axis, the width factor excepted; a scaling turns no angle.
TEST(ExtendedTransform, arc_aligned_text_lengths_follow_the_scale) {
  ExtendedEntity entity;
  auto& text = entity.payload.emplace<ExtendedArcAlignedText>();
  text.center = {1, 2, 0};
  text.radius = 2;
  text.width_factor = 0.8;
  text.text_height = 0.5;
  text.character_spacing = 0.1;
  text.offset_from_arc = 0.2;
  text.right_offset = 0.3;
  text.left_offset = 0.4;
  text.start_angle = 0.3;
  text.end_angle = 1.2;
  CadEntity e(entity);
  e.as_entity_trait().scale(3.0);
  const auto& t = std::get<ExtendedArcAlignedText>(e.get_if<ExtendedEntity>()->payload);
  expect_near_point(t.center, {3, 6, 0});
  EXPECT_DOUBLE_EQ(t.radius, 6);
  EXPECT_DOUBLE_EQ(t.text_height, 1.5);
  // The product 0.1 * 3 in double is not the same number as the literal 0.3, which is why the
  // lengths are compared to within a few rounding steps. The width factor is a ratio and has to
  // stay exactly 0.8.
  EXPECT_DOUBLE_EQ(t.character_spacing, 0.3);
  EXPECT_DOUBLE_EQ(t.offset_from_arc, 0.6);
  EXPECT_DOUBLE_EQ(t.right_offset, 0.9);
  EXPECT_DOUBLE_EQ(t.left_offset, 1.2);
  EXPECT_EQ(t.width_factor, 0.8);
  EXPECT_NEAR(t.start_angle, 0.3, 1e-12);
  EXPECT_NEAR(t.end_angle, 1.2, 1e-12);
  EXPECT_EQ(t.normal, (Vector3{0, 0, 1}));
}

TEST(ExtendedTransform, section_object_turns_its_points_and_keeps_a_unit_vertical_direction) {
  ExtendedEntity entity;
  auto& section = entity.payload.emplace<ExtendedSectionObject>();
  section.vertices = {{1, 0, 0}};
  section.back_line_vertices = {{0, 2, 0}};
  section.vertical_direction = {1, 0, 0};
  CadEntity e = cached(entity);
  // Scale by 2, turn a quarter about z, then move: the direction turns and stays unit length.
  e.as_entity_trait().transform(Matrix4::mul(
      Matrix4::translation({1, 2, 3}),
      Matrix4::mul(rotation_about_unit_axis({0, 0, 1}, kMirrorPi / 2), Matrix4::uniform_scaling(2))));
  const auto& s = std::get<ExtendedSectionObject>(e.get_if<ExtendedEntity>()->payload);
  ASSERT_EQ(s.vertices.size(), 1u);
  ASSERT_EQ(s.back_line_vertices.size(), 1u);
  // The vertex goes from (1, 0, 0) to (2, 0, 0) by the scale, to (0, 2, 0) by the turn and to (1,
  // 4, 3) by the move. The back line's point goes by (0, 4, 0) and (-4, 0, 0) to (-3, 2, 3).
  expect_near_point(s.vertices[0], {1, 4, 3});
  expect_near_point(s.back_line_vertices[0], {-3, 2, 3});
  // Taken as a point, the direction would become (1, 4, 3), and without normalising it would be
  // (0, 2, 0). Neither the move nor the scale may show in it.
  expect_near_point(s.vertical_direction, {0, 1, 0});
  EXPECT_EQ(e.common().cached_geometry(), nullptr);
}

TEST(ExtendedTransform, rtext_marker_cloud_and_model) {
  ExtendedEntity rtext;
  auto& r = rtext.payload.emplace<ExtendedRText>();
  r.insertion_point = {1, 2, 3};
  r.height = 1.5;
  r.rotation = 0.3;
  CadEntity re(rtext);
  re.as_entity_trait().scale(2.0);
  const auto& scaled = std::get<ExtendedRText>(re.get_if<ExtendedEntity>()->payload);
  EXPECT_EQ(scaled.insertion_point, (Vector3{2, 4, 6}));
  EXPECT_DOUBLE_EQ(scaled.height, 3.0);
  EXPECT_NEAR(scaled.rotation, 0.3, 1e-12);
  EXPECT_EQ(scaled.normal, (Vector3{0, 0, 1}));

  ExtendedEntity marker;
  auto& pm = marker.payload.emplace<ExtendedPositionMarker>();
  pm.radius = 1;
  pm.landing_gap = 0.5;
  MText mtext;
  mtext.height = 2;
  // The marker holds a complete text entity inside it, which has to be transformed along with the
  // marker. Its height goes from 2 to 6, like the radius and the landing gap by the factor 3.
  pm.embedded_mtext = mtext;
  CadEntity me(marker);
  me.as_entity_trait().scale(3.0);
  const auto& m = std::get<ExtendedPositionMarker>(me.get_if<ExtendedEntity>()->payload);
  EXPECT_DOUBLE_EQ(m.radius, 3.0);
  EXPECT_DOUBLE_EQ(m.landing_gap, 1.5);
  EXPECT_DOUBLE_EQ(m.embedded_mtext->height, 6.0);

  ExtendedEntity cloud;
  auto& pc = cloud.payload.emplace<ExtendedPointCloud>();
  // The extents are deliberately given the wrong way round. They describe a 2 by 2 square, whose
  // corners after an eighth of a turn lie on the axes at a distance of sqrt(2). Turning just the
  // two stored corners would give x = 0 for both, so the result must come from the box of all
  // corners, sorted again.
  pc.extents_min = {1, 1, 0};
  pc.extents_max = {-1, -1, 0};
  pc.point = {2, 0, 0};
  pc.axis_z = {1, 0, 0};
  CadEntity ce(cloud);
  ce.as_entity_trait().rotate_z_about({0, 0, 0}, kMirrorPi / 4);
  const auto& c = std::get<ExtendedPointCloud>(ce.get_if<ExtendedEntity>()->payload);
  EXPECT_NEAR(c.extents_min.x, -std::sqrt(2.0), 1e-12);
  EXPECT_NEAR(c.extents_max.y, std::sqrt(2.0), 1e-12);
  EXPECT_NEAR(c.point.x, std::sqrt(2.0), 1e-12);
  EXPECT_NEAR(c.point.y, std::sqrt(2.0), 1e-12);
  EXPECT_NEAR(c.axis_z.x, std::sqrt(0.5), 1e-12);
  EXPECT_NEAR(c.axis_z.y, std::sqrt(0.5), 1e-12);
  // Turned about world X, the extents are the box of all eight corners: y and z
  // of one corner take part apart from each other.
  ExtendedEntity tilted_cloud;
  auto& tc = tilted_cloud.payload.emplace<ExtendedPointCloud>();
  tc.extents_min = {0, 0, 0};
  tc.extents_max = {1, 1, 1};
  CadEntity tilted(tilted_cloud);
  // For the unit cube the turn gives y' = (y - z) / sqrt(2) and z' = (y + z) / sqrt(2). The lowest
  // y' of -sqrt(0.5) belongs to a corner with y = 0 and z = 1, which is neither of the two stored
  // corners.
  tilted.as_entity_trait().transform(rotation_about_axis_at_point({1, 0, 0}, {}, kMirrorPi / 4));
  const auto& t = std::get<ExtendedPointCloud>(tilted.get_if<ExtendedEntity>()->payload);
  EXPECT_NEAR(t.extents_min.y, -std::sqrt(0.5), 1e-12);
  EXPECT_NEAR(t.extents_max.y, std::sqrt(0.5), 1e-12);
  EXPECT_NEAR(t.extents_min.z, 0, 1e-12);
  EXPECT_NEAR(t.extents_max.z, std::sqrt(2.0), 1e-12);

  ExtendedEntity model;
  // The factor 2 makes the order of multiplication matter. With the translation on the left the
  // placement carries the move (1, 2, 3); on the right it would carry (2, 4, 6). translate() and
  // transform() have to agree on the order.
  model.payload.emplace<ExtendedCoordinationModel>().placement = Matrix4::uniform_scaling(2);
  CadEntity translated(model);
  CadEntity transformed(model);
  translated.as_entity_trait().translate({1, 2, 3});
  transformed.as_entity_trait().transform(Matrix4::translation({1, 2, 3}));
  EXPECT_EQ(std::get<ExtendedCoordinationModel>(translated.get_if<ExtendedEntity>()->payload).placement,
            std::get<ExtendedCoordinationModel>(transformed.get_if<ExtendedEntity>()->payload).placement);
}

// A transform that also moves carries every placed point of the kinds with
// geometry: a quarter turn about z takes (2, 1, 0) to (-1, 2, 0), and the move
// by (1, 2, 3) then gives (0, 4, 3).
TEST(ExtendedTransform, placed_points_follow_the_move_of_a_transform) {
  const Vector3 p{2, 1, 0};
  const Vector3 want{0, 4, 3};
  const Matrix4 m = Matrix4::mul(Matrix4::translation({1, 2, 3}), rotation_about_unit_axis({0, 0, 1}, kMirrorPi / 2));
  struct Case {
    const char* name;
    // std::function is needed here because the placing lambdas capture the point p, which a plain
    // function pointer cannot hold.
    std::function<void(ExtendedEntity&)> place;
    // Returns a list because one kind may place several points: the point cloud has both a
    // location and a point, and each has to arrive at the expected position.
    std::function<std::vector<Vector3>(const ExtendedEntity&)> placed;
  };
  const Case cases[] = {
      {"arc-aligned text centre", [&](ExtendedEntity& e) { e.payload.emplace<ExtendedArcAlignedText>().center = p; },
       [](const ExtendedEntity& e) { return std::vector{std::get<ExtendedArcAlignedText>(e.payload).center}; }},
      {"RTEXT insertion point", [&](ExtendedEntity& e) { e.payload.emplace<ExtendedRText>().insertion_point = p; },
       [](const ExtendedEntity& e) { return std::vector{std::get<ExtendedRText>(e.payload).insertion_point}; }},
      {"position marker", [&](ExtendedEntity& e) { e.payload.emplace<ExtendedPositionMarker>().position = p; },
       [](const ExtendedEntity& e) { return std::vector{std::get<ExtendedPositionMarker>(e.payload).position}; }},
      {"point cloud location and point",
       [&](ExtendedEntity& e) {
         auto& c = e.payload.emplace<ExtendedPointCloud>();
         c.location = p;
         c.point = p;
       },
       [](const ExtendedEntity& e) {
         const auto& c = std::get<ExtendedPointCloud>(e.payload);
         return std::vector{c.location, c.point};
       }},
      {"point cloud ex location", [&](ExtendedEntity& e) { e.payload.emplace<ExtendedPointCloudEx>().location = p; },
       [](const ExtendedEntity& e) { return std::vector{std::get<ExtendedPointCloudEx>(e.payload).location}; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExtendedEntity entity;
    c.place(entity);
    CadEntity e(entity);
    e.as_entity_trait().transform(m);
    for (const Vector3& got : c.placed(*e.get_if<ExtendedEntity>())) expect_near_point(got, want);
  }
}

TEST(BlockTransform, base_point_only) {
  Block block = Block::make("B", {1, 2, 3});
  block.description = "d";
  CadEntity scaled(block);
  scaled.as_entity_trait().scale(2.0);
  EXPECT_EQ(scaled.get_if<Block>()->base_point, (Vector3{2, 4, 6}));
  EXPECT_EQ(scaled.get_if<Block>()->description, "d");
  CadEntity mirrored(block);
  mirrored.as_entity_trait().mirror_x();
  EXPECT_EQ(mirrored.get_if<Block>()->base_point, (Vector3{-1, 2, 3}));
  CadEntity same = cached(block);
  same.as_entity_trait().apply_matrix(Matrix4::identity());
  EXPECT_NE(same.common().cached_geometry(), nullptr);
  // A scale by 1 moves nothing, yet scale() still releases the cache. The check for an identity
  // belongs to apply_matrix, so the two operations are not interchangeable for a caller who wants
  // to keep the cached geometry.
  same.as_entity_trait().scale(1.0);
  EXPECT_EQ(same.common().cached_geometry(), nullptr);
  EXPECT_EQ(same.get_if<Block>()->base_point, (Vector3{1, 2, 3}));
  CadEntity moved(Block::make("B", {1, 0, 0}));
  moved.as_entity_trait().apply_matrix(Matrix4::translation({0, 0, 5}));
  EXPECT_EQ(moved.get_if<Block>()->base_point, (Vector3{1, 0, 5}));
}

TEST(CurveMirror, helix_handedness_and_ray_direction) {
  Helix helix = Helix::new_default();
  helix.start_point = {1, 0, 0};
  CadEntity h(helix);
  h.as_entity_trait().mirror_x();
  // Mirroring turns a right-handed helix into a left-handed one, which no movement of its points
  // alone can record, so the flag has to change too. The number of turns is unaffected.
  EXPECT_FALSE(h.get_if<Helix>()->handedness);
  EXPECT_EQ(h.get_if<Helix>()->turns, 3.0);

  // The ray has no direction at all. Normalising a vector of length zero would divide by zero and
  // give NaN, so it has to stay zero while the base point is still scaled.
  CadEntity ray(Ray::make({1, 1, 1}, {0, 0, 0}));
  ray.as_entity_trait().scale(2.0);
  EXPECT_EQ(ray.get_if<Ray>()->direction, (Vector3{0, 0, 0}));
  EXPECT_EQ(ray.get_if<Ray>()->base_point, (Vector3{2, 2, 2}));
}

// Every kind with a reversible geometry comes back after a transform and its inverse.
TEST(TransformRoundTrip, transform_then_inverse_restores_the_points) {
  const Matrix4 forward = Matrix4::mul(Matrix4::translation({3, -2, 5}), rotation_about_unit_axis({0, 0, 1}, 0.7));
  // The inverse undoes the steps in the opposite order: forward turns and then moves, so back
  // moves first and then turns by -0.7. The same two factors in the other order would not bring
  // the points back.
  const Matrix4 back = Matrix4::mul(rotation_about_unit_axis({0, 0, 1}, -0.7), Matrix4::translation({-3, 2, -5}));
  Circle circle;
  circle.center = {1, 2, 3};
  circle.radius = 4;
  CadEntity c(circle);
  c.as_entity_trait().transform(forward);
  c.as_entity_trait().transform(back);
  expect_near_point(c.get_if<Circle>()->center, {1, 2, 3});
  EXPECT_NEAR(c.get_if<Circle>()->radius, 4, 1e-9);

  Solid3D solid;
  solid.wires.resize(1);
  solid.wires[0].points = {{1, 2, 3}};
  CadEntity s(solid);
  s.as_entity_trait().transform(forward);
  s.as_entity_trait().transform(back);
  expect_near_point(s.get_if<Solid3D>()->wires[0].points[0], {1, 2, 3});
}

TEST(UnderlayTransform, checked_operations_derive_each_scale_on_its_own) {
  Underlay underlay = Underlay::default_of_kind(0);
  underlay.insertion_point = {1, 0, 0};
  CadEntity plain(underlay);
  // scale_xyz takes the scale found along x for all three factors, so a stretch of x by 2 also
  // sets y and z to 2. apply_matrix with the same stretch, below, works out each factor separately
  // and leaves y at 1. The insertion point comes out the same both ways.
  plain.as_entity_trait().scale_xyz({2, 1, 1});
  const Underlay& p = *plain.get_if<Underlay>();
  EXPECT_NEAR(p.scale_x, 2, 1e-12);
  EXPECT_NEAR(p.scale_y, 2, 1e-12);
  EXPECT_NEAR(p.scale_z, 2, 1e-12);
  CadEntity checked(underlay);
  checked.as_entity_trait().apply_matrix(Matrix4::scaling({2, 1, 1}));
  const Underlay& c = *checked.get_if<Underlay>();
  EXPECT_NEAR(c.scale_x, 2, 1e-12);
  EXPECT_NEAR(c.scale_y, 1, 1e-12);
  EXPECT_EQ(c.insertion_point, p.insertion_point);
}

TEST(DimensionMirror, mirrors_keep_text_angles_and_rotations_turn_them) {
  Dimension dimension = Dimension::default_of_type(1);
  auto& aligned = std::get<DimensionAligned>(dimension.value);
  aligned.first_point = {0, 0, 0};
  aligned.second_point = {10, 0, 0};
  aligned.dimension_line_point = {10, 5, 0};
  aligned.data.text_rotation = 0.25;
  aligned.data.horizontal_direction = 0.5;
  CadEntity mirrored(dimension);
  // The mirror moves the dimension's points but keeps the text angles at 0.25 and 0.5; turned
  // angles would leave the text upside down or backwards. The rotation below adds its quarter turn
  // to both.
  mirrored.as_entity_trait().mirror_x();
  const DimensionData& m = mirrored.get_if<Dimension>()->data();
  EXPECT_EQ(m.text_rotation, 0.25);
  EXPECT_EQ(m.horizontal_direction, 0.5);
  // The test sets the dimension line point and not the definition point. The mirrored (-10, 5, 0)
  // shows that the shared data takes its definition point from the aligned dimension's own point.
  EXPECT_EQ(m.definition_point, (Vector3{-10, 5, 0}));
  CadEntity turned(dimension);
  turned.as_entity_trait().rotate_z_about({0, 0, 0}, kMirrorPi / 2);
  const DimensionData& t = turned.get_if<Dimension>()->data();
  EXPECT_NEAR(t.text_rotation, 0.25 + kMirrorPi / 2, 1e-9);
  EXPECT_NEAR(t.horizontal_direction, 0.5 + kMirrorPi / 2, 1e-9);
  // The measurement was not set either. It comes from the distance between the first and second
  // points, which a rotation keeps at 10.
  EXPECT_NEAR(t.measurement, 10, 1e-9);
}

TEST(ModelerMirror, wires_follow_and_the_cache_is_released) {
  Solid3D solid;
  solid.wires.resize(1);
  solid.wires[0].points = {{1, 2, 3}};
  CadEntity entity = cached(solid);
  entity.as_entity_trait().mirror_x();
  // The wires are a stored copy of the solid's shape, so they have to be mirrored with it or they
  // would show the solid in its old place.
  EXPECT_EQ(entity.get_if<Solid3D>()->wires[0].points[0], (Vector3{-1, 2, 3}));
  EXPECT_EQ(entity.common().cached_geometry(), nullptr);
}

}  // namespace
}  // namespace kestrand

namespace kestrand {
namespace {

TEST(ShapeMirror, a_mirrored_shape_is_turned_back_to_read_forward) {
  Shape shape;
  shape.size = 2;
  shape.rotation = std::numbers::pi - 4.0;  // mirror_x turns it to 4.0
  shape.oblique_angle = 0.2;  // left as it is by the plain transform
  CadEntity entity(shape);
  entity.as_entity_trait().mirror_x();
  const Shape& s = *entity.get_if<Shape>();
  // Mirroring turns the angle to 4.0, which would leave the shape reading backwards. Turning it
  // back by half a turn gives 4.0 - pi, about 0.8584.
  EXPECT_NEAR(s.rotation, 0.8584073464102069, 1e-9);
  // The size is multiplied by the cosine of the oblique angle, 2 * cos(0.2) = 1.9601, and the
  // width factor is divided by it and negated, -1 / cos(0.2) = -1.0203. Their product keeps its
  // magnitude of 2, so the shape stays as wide as it was.
  EXPECT_NEAR(s.size, 1.9601331556824833, 1e-9);
  EXPECT_NEAR(s.width_factor, -1.0203388449411928, 1e-9);
  EXPECT_NEAR(s.oblique_angle, -0.2, 1e-9);

  // The three operations that take text options ignore them: each mirror in
  // the plane x = 0 turns the shape back all the same.
  TextMirrorOptions options;
  options.mirror_text = true;
  struct OptionCase {
    const char* name;
    void (*mirror)(CadEntity&, const TextMirrorOptions&);
  };
  const OptionCase option_cases[] = {
      {"apply_matrix_with_options",
       [](CadEntity& e, const TextMirrorOptions& o) { e.as_entity_trait().apply_matrix_with_options(mirror_x_matrix(), o); }},
      {"mirror_about_line_with_options",
       [](CadEntity& e, const TextMirrorOptions& o) {
         e.as_entity_trait().mirror_about_line_with_options({0, 0}, {0, 1}, o);
       }},
      {"mirror_with_options",
       [](CadEntity& e, const TextMirrorOptions& o) { e.as_entity_trait().mirror_with_options(MirrorPlane::yz({}), o); }},
  };
  for (const OptionCase& c : option_cases) {
    CadEntity with_options(shape);
    c.mirror(with_options, options);
    const Shape& m = *with_options.get_if<Shape>();
    EXPECT_NEAR(m.rotation, 0.8584073464102069, 1e-9) << c.name;
    EXPECT_NEAR(m.width_factor, -1.0203388449411928, 1e-9) << c.name;
  }

  // scale_xyz mirrors in the same plane but skips the turning back: the angle stays at 4.0 and the
  // width factor stays positive. Both cosine and sine are compared, because together they fix the
  // direction whatever whole turns the stored angle contains.
  CadEntity scaled(shape);
  scaled.as_entity_trait().scale_xyz({-1, 1, 1});
  EXPECT_NEAR(std::cos(scaled.get_if<Shape>()->rotation), std::cos(4.0), 1e-9);
  EXPECT_NEAR(std::sin(scaled.get_if<Shape>()->rotation), std::sin(4.0), 1e-9);
  EXPECT_GT(scaled.get_if<Shape>()->width_factor, 0.0);
}

// At an oblique angle of a quarter turn the cosine is not above 1e-12: the
// size stays and the width factor only changes sign.
TEST(ShapeMirror, a_quarter_turn_oblique_only_flips_the_width_factor) {
  Shape shape;
  shape.size = 2;
  shape.width_factor = 1.5;
  // In double the cosine of this angle is about 6e-17 and not 0. Dividing the width factor 1.5 by
  // it would give roughly 2.4e16 and the size would shrink to almost nothing, hence the lower
  // limit on the cosine.
  shape.oblique_angle = std::numbers::pi / 2;
  CadEntity entity(shape);
  entity.as_entity_trait().mirror_x();
  const Shape& s = *entity.get_if<Shape>();
  EXPECT_DOUBLE_EQ(s.size, 2.0);
  EXPECT_DOUBLE_EQ(s.width_factor, -1.5);
  EXPECT_DOUBLE_EQ(s.oblique_angle, -std::numbers::pi / 2);
}

// The identity changes nothing and keeps the cached geometry; any mirroring
// matrix releases it.
TEST(ShapeMirror, identity_leaves_the_shape_and_its_cache) {
  Shape shape;
  shape.insertion_point = {1, 2, 0};
  shape.rotation = 0.5;
  CadEntity same = cached(shape);
  same.as_entity_trait().apply_matrix(Matrix4::identity());
  EXPECT_NE(same.common().cached_geometry(), nullptr);
  EXPECT_EQ(same.get_if<Shape>()->rotation, 0.5);
  EXPECT_EQ(same.get_if<Shape>()->insertion_point, (Vector3{1, 2, 0}));
  CadEntity mirrored = cached(shape);
  mirrored.as_entity_trait().mirror_y();
  EXPECT_EQ(mirrored.common().cached_geometry(), nullptr);
}

}  // namespace
}  // namespace kestrand

namespace kestrand {
namespace {

TEST(AnnotationTransform, table_and_multileader_scale) {
  TableEntity table = TableEntity::make({1, 1, 0}, 2, 2);
  // The rows are set to 2.5, like the default column width, so the 2 by 2 table measures 5 by 5.
  // Scaled by 2 it measures 10 by 10 from the insertion point (2, 2) and extends to the right and
  // downwards: x from 2 to 12, y from 2 to -8.
  for (auto& row : table.rows) row.size = 2.5;
  CadEntity entity(table);
  entity.as_entity_trait().scale(2.0);
  const BoundingBox box = entity.as_entity_trait().bounding_box();
  expect_near_point(box.min, {2, -8, 0});
  expect_near_point(box.max, {12, 2, 0});

  MultiLeader leader;
  leader.context.content_base_point = {1, 0, 0};
  leader.context.roots.resize(1);
  leader.context.roots[0].lines.resize(1);
  leader.context.roots[0].lines[0].vertices = {{2, 2, 0}};
  CadEntity ml(leader);
  // The quarter turn takes the content base point (1, 0) to (0, 1) and the leader line's vertex
  // (2, 2) to (-2, 2). The box spans exactly these two, so a point left unturned at either level
  // of the nested structure would show in it.
  ml.as_entity_trait().rotate_z_about({0, 0, 0}, kMirrorPi / 2);
  const BoundingBox ml_box = ml.as_entity_trait().bounding_box();
  expect_near_point(ml_box.min, {-2, 1, 0});
  expect_near_point(ml_box.max, {0, 2, 0});
}

}  // namespace
}  // namespace kestrand
