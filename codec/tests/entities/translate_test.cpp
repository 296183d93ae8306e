// Translation of every entity kind through the entity interface: what moves,
// what stays, and that the cached geometry is kept (SURFACE alone releases it).
#include <gtest/gtest.h>

#include <memory>
#include <variant>
#include <vector>

#include "entities/cad_entity.h"

namespace kestrand {
namespace {

// Translates a copy of the record by v and returns the moved record.
template <class R>
R moved(R record, const Vector3& v) {
  // The record comes in by value and is moved into the entity, so the caller's object stays
  // unmoved. Tests rely on this to pass one record through several translations and to compare
  // results with the source.
  CadEntity entity(std::move(record));
  // Attached before the move so that a non-null pointer afterwards shows that translate kept it.
  // Without this line the cache checks in the tests below would have nothing to observe.
  entity.common_mut().set_cached_geometry(std::make_shared<CachedGeometry>());
  entity.as_entity_trait().translate(v);
  // The pointer refers into the local entity, so the record is copied out on return. Reading it
  // back as R works because the entity was built from an R.
  const R* result = entity.template get_if<R>();
  return *result;
}

TEST(Translate, world_point_kinds_move_by_the_vector) {
  const Vector3 v{1, 2, 3};
  Point point;
  point.location = {1, 2, 3};
  EXPECT_EQ(moved(point, {1, 1, 1}).location, (Vector3{2, 3, 4}));
  Ellipse ellipse;
  // The center is a position and takes the vector, while the major axis is a direction and must
  // come back as (1, 0, 0). Shifting it too would change the ellipse's size and tilt.
  const Ellipse e = moved(ellipse, {1, 1, 1});
  EXPECT_EQ(e.center, (Vector3{1, 1, 1}));
  EXPECT_EQ(e.major_axis, (Vector3{1, 0, 0}));
  EXPECT_NE(e.common.cached_geometry(), nullptr);
  Ray ray = Ray::make({0, 0, 0}, {0, 1, 0});
  EXPECT_EQ(moved(ray, v).base_point, v);
  EXPECT_EQ(moved(ray, v).direction, (Vector3{0, 1, 0}));
  XLine xline;
  EXPECT_EQ(moved(xline, {1, 1, 1}).base_point, (Vector3{1, 1, 1}));
  Block block = Block::make("B", {1, 2, 3});
  // A vector with a positive, a zero and a negative component: 1 + 10 = 11, 2 + 0 = 2, 3 - 3 = 0.
  EXPECT_EQ(moved(block, {10, 0, -3}).base_point, (Vector3{11, 2, 0}));
  MText mtext;
  EXPECT_EQ(moved(mtext, v).insertion_point, v);
  Tolerance tolerance;
  const Tolerance t = moved(tolerance, v);
  EXPECT_EQ(t.insertion_point, v);
  EXPECT_EQ(t.x_direction, (Vector3{1, 0, 0}));
  Face3D face;
  // Set to a non-zero value so that a move which rebuilt the face and dropped its edge flags would
  // show.
  face.invisible_edges = 5;
  const Face3D f = moved(face, v);
  for (const auto& corner : f.corners) EXPECT_EQ(corner, v);
  EXPECT_EQ(f.invisible_edges, 5);
  Light light;
  // A light holds two positions. The target must travel with the light, (1, 0, 0) + (1, 2, 3) =
  // (2, 2, 3), or the light would aim in another direction after the move.
  light.target = {1, 0, 0};
  const Light l = moved(light, v);
  EXPECT_EQ(l.position, v);
  EXPECT_EQ(l.target, (Vector3{2, 2, 3}));
}

// A spline moves its control and fit points; its tangents, knots and normal stay.
TEST(Translate, spline_moves_its_points_but_not_its_tangents) {
  Spline spline;
  spline.control_points = {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}};
  spline.fit_points = {{0, 0, 0}, {2, 1, 0}};
  spline.knots = {0, 0, 0, 1, 1, 1};
  spline.start_tangent = {1, 0, 0};
  spline.end_tangent = {0, 1, 0};
  const Spline s = moved(spline, {1, 2, 3});
  // The three vector components differ, so a mixed-up axis shows: the last control point (2, 1, 0)
  // becomes (3, 3, 3).
  EXPECT_EQ(s.control_points, (std::vector<Vector3>{{1, 2, 3}, {2, 2, 3}, {3, 3, 3}}));
  EXPECT_EQ(s.fit_points, (std::vector<Vector3>{{1, 2, 3}, {3, 3, 3}}));
  EXPECT_EQ(s.knots, spline.knots);
  EXPECT_EQ(s.start_tangent, (Vector3{1, 0, 0}));
  EXPECT_EQ(s.end_tangent, (Vector3{0, 1, 0}));
  EXPECT_EQ(s.normal, (Vector3{0, 0, 1}));
  EXPECT_NE(s.common.cached_geometry(), nullptr);
}

// These kinds store their points in the object coordinate system given by the normal. The world
// vector is first expressed on those axes and then added, so the stored change can differ from the
// vector passed in.
TEST(Translate, ocs_kinds_take_the_vector_into_their_ocs) {
  Circle circle;
  // With a normal of -Z the OCS X axis is world -X, so a world step of +1 in X is stored as -1.
  circle.normal = {0, 0, -1};
  EXPECT_EQ(moved(circle, {1, 0, 0}).center, (Vector3{-1, 0, 0}));
  // With a normal of +Z the OCS axes match the world axes, and the vector is added as it is.
  circle.normal = {0, 0, 1};
  EXPECT_EQ(moved(circle, {5, 6, 7}).center, (Vector3{5, 6, 7}));
  // A zero normal yields zero axes, so each component of the vector projects to 0 and the center
  // does not move. No NaN may come out of this case.
  circle.normal = {0, 0, 0};
  EXPECT_EQ(moved(circle, {5, 6, 7}).center, (Vector3{0, 0, 0}));
  Arc arc;
  arc.normal = {0, 0, -1};
  // All three axes at once under -Z: X flips, Y stays and Z flips, so (1, 2, 3) is stored as (-1,
  // 2, -3).
  EXPECT_EQ(moved(arc, {1, 2, 3}).center, (Vector3{-1, 2, -3}));
  Solid solid;
  solid.normal = {0, 0, -1};
  const Solid s = moved(solid, {1, 0, 0});
  EXPECT_EQ(s.corner1.x, -1);
  EXPECT_EQ(s.corner4.x, -1);
  Shape shape;
  shape.normal = {0, 0, -1};
  EXPECT_EQ(moved(shape, {1, 0, 0}).insertion_point, (Vector3{-1, 0, 0}));
  shape.normal = {0, 0, 0};
  EXPECT_EQ(moved(shape, {1, 0, 0}).insertion_point, (Vector3{0, 0, 0}));
}

TEST(Translate, texts_and_attributes) {
  Text text;
  const Text t = moved(text, {1, 2, 3});
  EXPECT_EQ(t.insertion_point, (Vector3{1, 2, 3}));
  // The alignment point is optional on a text. Moving a text without one must leave it empty and
  // not create a point at the vector.
  EXPECT_FALSE(t.alignment_point.has_value());
  text.alignment_point = Vector3{5, 5, 0};
  // Once present, the alignment point moves together with the insertion point: (5, 5, 0) + (1, 2,
  // 3) = (6, 7, 3).
  EXPECT_EQ(*moved(text, {1, 2, 3}).alignment_point, (Vector3{6, 7, 3}));
  AttDef attdef;
  const AttDef a = moved(attdef, {1, 1, 0});
  EXPECT_EQ(a.insertion_point, (Vector3{1, 1, 0}));
  // A default AttDef, unlike the default Text above, already has an alignment point at the origin,
  // and it moves as well.
  EXPECT_EQ(a.alignment_point, (Vector3{1, 1, 0}));

  Attrib first = Attrib::make("A", "1");
  Attrib second = Attrib::make("B", "2");
  // Gives the second attribute another normal than its insert and its sibling, to show that an
  // attribute is moved in its own OCS.
  second.normal = {0, 0, -1};
  Insert insert = Insert::make("BLK", {first, second}, {10, 0, 0});
  const Insert i = moved(insert, {1, 2, 3});
  EXPECT_EQ(i.insertion_point, (Vector3{11, 2, 3}));
  EXPECT_EQ(i.attributes[0].insertion_point, (Vector3{1, 2, 3}));
  EXPECT_EQ(i.attributes[0].alignment_point, (Vector3{1, 2, 3}));
  // Converted with the attribute's -Z normal: (1, 2, 3) becomes (-1, 2, -3). Using the insert's
  // axes would give (1, 2, 3), as for the first attribute.
  EXPECT_EQ(i.attributes[1].insertion_point, (Vector3{-1, 2, -3}));
  EXPECT_EQ(i.attributes[1].alignment_point, (Vector3{-1, 2, -3}));
  EXPECT_EQ(i.scale_factors, (Vector3{1, 1, 1}));
  // A zero normal gives zero OCS axes: the reference stays where it is.
  Insert flat = Insert::make("BLK", {}, {10, 0, 0});
  // The insert starts at X = 10 and not at the origin, so a point left alone can be told from one
  // reset to zero.
  flat.normal = {0, 0, 0};
  EXPECT_EQ(moved(flat, {1, 2, 3}).insertion_point, (Vector3{10, 0, 0}));
}

TEST(Translate, vertex_kinds) {
  Polyline2D p2d;
  p2d.normal = {0, 0, -1};
  p2d.vertices = {{{2, 3, 1}, 1, 2, 0.5, 0, 0, 0}};
  // The vertex is in OCS coordinates, so under -Z the world step of +1 in X gives 2 - 1 = 1, with
  // Y and Z unchanged.
  EXPECT_EQ(moved(p2d, {1, 0, 0}).vertices[0].location, (Vector3{1, 3, 1}));
  Polyline2D elevated;
  // A Polyline2D has a Z in its vertices as well as an elevation. The Z part of the move goes into
  // the vertex, 0 + 7 = 7, and the elevation keeps its 4. LwPolyline below differs.
  elevated.elevation = 4;
  elevated.vertices = {{{0, 0, 0}, 0, 0, 0, 0, 0, 0}};
  const Polyline2D e = moved(elevated, {5, 6, 7});
  EXPECT_EQ(e.vertices[0].location, (Vector3{5, 6, 7}));
  EXPECT_EQ(e.elevation, 4);
  Polyline3D p3d;
  // A normal off the Z axis shows that 3D polyline vertices are world points. Converted through an
  // OCS with this normal, (1, 1, 1) would become (-1, 1, 1) and the vertex would end at (0, 2, 2).
  p3d.normal = {0, 1, 0};
  p3d.vertices = {{"V", 7, {1, 1, 1}, 32}};
  const Polyline3D q = moved(p3d, {1, 1, 1});
  EXPECT_EQ(q.vertices[0].location, (Vector3{2, 2, 2}));
  EXPECT_EQ(q.normal, (Vector3{0, 1, 0}));
  LwPolyline lw;
  lw.vertices = {{2, 3, 0.5, 0, 0, 0}};
  lw.elevation = 1;
  lw.normal = {0, 0, -1};
  const LwPolyline l = moved(lw, {1, 0, 0});
  EXPECT_EQ(l.vertices[0].x, 1);
  EXPECT_EQ(l.vertices[0].bulge, 0.5);
  // Under -Z the OCS X is world -X and the OCS Y world +Y.
  const LwPolyline skewed = moved(lw, {2, 5, 4});
  // The vertices hold just X and Y, so the Z part must go into the elevation. For (2, 5, 4) under
  // -Z: X is 2 - 2 = 0, Y is 3 + 5 = 8 and the elevation is 1 - 4 = -3.
  EXPECT_EQ(skewed.vertices[0].x, 0);
  EXPECT_EQ(skewed.vertices[0].y, 8);
  EXPECT_EQ(skewed.elevation, -3);
  LwPolyline empty;
  // The elevation moves even when there are no vertices, so an empty polyline must not be skipped
  // early.
  EXPECT_EQ(moved(empty, {5, 6, 7}).elevation, 7);
  LwPolyline zero_normal;
  zero_normal.normal = {0, 0, 0};
  zero_normal.vertices = {{1, 1, 0, 0, 0, 0}};
  // Zero axes again: neither the vertex nor the elevation takes anything from the vector.
  EXPECT_EQ(moved(zero_normal, {5, 6, 7}).vertices[0].x, 1);
  EXPECT_EQ(moved(zero_normal, {5, 6, 7}).elevation, 0);
  PolyfaceMesh polyface;
  polyface.vertices.resize(1);
  polyface.faces.resize(1);
  // Faces refer to vertices by index, not by position, so moving the mesh must leave these numbers
  // alone.
  polyface.faces[0].vertex_indices = {1, 1, 1, 0};
  const PolyfaceMesh pf = moved(polyface, {1, 2, 3});
  EXPECT_EQ(pf.vertices[0].location, (Vector3{1, 2, 3}));
  EXPECT_EQ(pf.faces[0].vertex_indices[0], 1);
  Mesh mesh;
  mesh.vertices = {{0, 0, 0}};
  mesh.edges = {{0, 0, 1.5}};
  EXPECT_EQ(moved(mesh, {1, 2, 3}).vertices[0], (Vector3{1, 2, 3}));
  Spline spline;
  spline.control_points = {{0, 0, 0}};
  spline.fit_points = {{1, 1, 1}};
  spline.start_tangent = {1, 0, 0};
  spline.knots = {0, 1};
  const Spline sp = moved(spline, {1, 2, 3});
  EXPECT_EQ(sp.control_points[0], (Vector3{1, 2, 3}));
  EXPECT_EQ(sp.fit_points[0], (Vector3{2, 3, 4}));
  EXPECT_EQ(sp.start_tangent, (Vector3{1, 0, 0}));
  Helix helix = Helix::new_default();
  // A helix carries a nested spline next to its own axis base and start point. They have to move
  // together or the curve would part from its axis; the axis vector is a direction and stays.
  helix.spline.control_points = {{0, 0, 0}};
  helix.spline.fit_points = {{5, 5, 5}};
  const Helix h = moved(helix, {1, 2, 3});
  EXPECT_EQ(h.spline.control_points[0], (Vector3{1, 2, 3}));
  EXPECT_EQ(h.spline.fit_points[0], (Vector3{6, 7, 8}));
  EXPECT_EQ(h.axis_base_point, (Vector3{1, 2, 3}));
  EXPECT_EQ(h.start_point, (Vector3{1, 2, 3}));
  EXPECT_EQ(h.axis_vector, (Vector3{0, 0, 1}));
  MLine mline;
  mline.vertices.resize(1);
  const MLine m = moved(mline, {1, 2, 3});
  EXPECT_EQ(m.start_point, (Vector3{1, 2, 3}));
  EXPECT_EQ(m.vertices[0].position, (Vector3{1, 2, 3}));
}

TEST(Translate, dimensions_move_every_point_and_copy_the_definition_point) {
  Dimension radius = Dimension::new_radius({0, 0, 0}, {4, 3, 0});
  radius.data().insertion_point = {9, 9, 9};
  // The distance from (0, 0, 0) to (4, 3, 0) is 5. A translation keeps distances, so the stored
  // measurement must not change.
  radius.data().measurement = 5;
  const Dimension d = moved(radius, {1, 2, 3});
  const auto& r = std::get<DimensionRadius>(d.value);
  EXPECT_EQ(r.center, (Vector3{1, 2, 3}));
  EXPECT_EQ(r.chord_point, (Vector3{5, 5, 3}));
  // The shared definition point follows the chord point of a radius dimension: (4, 3, 0) + (1, 2,
  // 3) = (5, 5, 3).
  EXPECT_EQ(r.data.definition_point, (Vector3{5, 5, 3}));
  EXPECT_EQ(r.data.text_middle_point, (Vector3{1, 2, 3}));
  EXPECT_EQ(r.data.insertion_point, (Vector3{9, 9, 9}));
  EXPECT_EQ(r.data.measurement, 5);

  Dimension large;
  auto& l = large.value.emplace<LargeRadialDimension>();
  l.jog_point = {1, 0, 0};
  l.override_center = {0, 1, 0};
  const Dimension large_moved = moved(large, {1, 1, 1});
  const auto& moved_large = std::get<LargeRadialDimension>(large_moved.value);
  EXPECT_EQ(moved_large.center, (Vector3{1, 1, 1}));
  EXPECT_EQ(moved_large.data.definition_point, (Vector3{1, 1, 1}));
  EXPECT_EQ(moved_large.jog_point, (Vector3{2, 1, 1}));
  EXPECT_EQ(moved_large.override_center, (Vector3{1, 2, 1}));
}

// Every kind: each of its points moves, the definition point is copied into the
// shared data even when the two differed, and the block insertion point, the
// measurement and the scalars stay.
TEST(Translate, every_dimension_kind_moves_all_its_points) {
  const Vector3 v{1, 2, 3};
  // Collects pointers to the point members of whichever kind the variant holds, so the same list
  // serves for writing before the move and reading after it. The order is fixed per kind, which
  // lets entry i be compared across both. The pointers hold only while the dimension lives and
  // keeps its kind.
  const auto points_of = [](Dimension& d) {
    return std::visit(
        [](auto& k) -> std::vector<Vector3*> {
          using K = std::decay_t<decltype(k)>;
          // The branches must be if constexpr, since the kinds have different members and the
          // visitor is instantiated for every alternative.
          if constexpr (std::is_same_v<K, DimensionAligned> || std::is_same_v<K, DimensionLinear>) {
            return {&k.first_point, &k.second_point, &k.dimension_line_point};
          } else if constexpr (std::is_same_v<K, DimensionRadius>) {
            return {&k.chord_point, &k.center};
          } else if constexpr (std::is_same_v<K, DimensionDiameter>) {
            return {&k.far_chord_point, &k.chord_point};
          } else if constexpr (std::is_same_v<K, DimensionAngular2Line>) {
            return {&k.arc_point, &k.first_line_start, &k.first_line_end, &k.second_line_start, &k.second_line_end};
          } else if constexpr (std::is_same_v<K, DimensionAngular3Point>) {
            return {&k.arc_point, &k.first_point, &k.second_point, &k.vertex};
          } else if constexpr (std::is_same_v<K, DimensionOrdinate>) {
            return {&k.origin, &k.feature_point, &k.leader_end};
          } else if constexpr (std::is_same_v<K, ArcDimension>) {
            return {&k.arc_point,   &k.first_point,   &k.second_point,
                    &k.arc_center,  &k.leader_point1, &k.leader_point2};
          } else {
            // Reached by LargeRadialDimension. A kind newly added to the variant would also land
            // here and fail to compile if it lacks one of these members.
            return {&k.center, &k.chord_point, &k.jog_point, &k.override_center};
          }
        },
        d.value);
  };
  for (std::size_t index = 0; index < std::variant_size_v<Dimension::Variant>; ++index) {
    Dimension dimension = Dimension::default_of_type(1);
    // emplace needs its type at compile time, hence a switch to turn the loop index into a kind. A
    // kind added to the variant needs its own case, as the default would repeat
    // LargeRadialDimension.
    switch (index) {
      case 0: dimension.value.emplace<DimensionAligned>(); break;
      case 1: dimension.value.emplace<DimensionLinear>(); break;
      case 2: dimension.value.emplace<DimensionRadius>(); break;
      case 3: dimension.value.emplace<DimensionDiameter>(); break;
      case 4: dimension.value.emplace<DimensionAngular2Line>(); break;
      case 5: dimension.value.emplace<DimensionAngular3Point>(); break;
      case 6: dimension.value.emplace<DimensionOrdinate>(); break;
      case 7: dimension.value.emplace<ArcDimension>(); break;
      default: dimension.value.emplace<LargeRadialDimension>(); break;
    }
    SCOPED_TRACE(dimension.type_name());
    std::vector<Vector3> before;
    // Gives every point its own value, (1, 10, -1), then (2, 20, -2) and so on, so a skipped,
    // swapped or twice-moved point shows up.
    double k = 1;
    for (Vector3* p : points_of(dimension)) {
      *p = {k, 10 * k, -k};
      before.push_back(*p);
      k += 1;
    }
    // Merely shifting this value would give (-49, -48, -47), which matches no point of the kind.
    // The check below therefore passes only if the kind's moved point overwrites it.
    dimension.data().definition_point = {-50, -50, -50};  // differs from the kind's point
    dimension.data().text_middle_point = {7, 7, 7};
    dimension.data().insertion_point = {9, 9, 9};
    dimension.data().measurement = 4;
    Dimension result = moved(dimension, v);
    const std::vector<Vector3*> after = points_of(result);
    // An ASSERT, because the loop below indexes before with the size of after and must not run on
    // a mismatch.
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i) EXPECT_EQ(*after[i], before[i] + v) << "point " << i;
    EXPECT_EQ(result.data().definition_point, result.definition_point());
    EXPECT_EQ(result.data().text_middle_point, (Vector3{8, 9, 10}));
    EXPECT_EQ(result.data().insertion_point, (Vector3{9, 9, 9}));
    EXPECT_EQ(result.data().measurement, 4);
  }
}

TEST(Translate, leaders_tables_and_frames) {
  Leader leader;
  leader.vertices = {{0, 0, 0}};
  leader.block_offset = {1, 1, 1};
  const Leader le = moved(leader, {1, 2, 3});
  EXPECT_EQ(le.vertices[0], (Vector3{1, 2, 3}));
  EXPECT_EQ(le.origin, (Vector3{1, 2, 3}));
  // The block offset is relative, so it stays while the vertices and the origin move; shifting it
  // too would count the move twice.
  EXPECT_EQ(le.block_offset, (Vector3{1, 1, 1}));

  MultiLeader ml;
  // Builds one root with one line, with breaks at both levels, so the move has to descend through
  // the whole nesting: context, root, line, then vertices and break ends.
  ml.context.roots.resize(1);
  ml.context.roots[0].dogleg_direction = {1, 0, 0};
  ml.context.roots[0].breaks.push_back({{0, 0, 0}, {1, 0, 0}});
  ml.context.roots[0].lines.resize(1);
  ml.context.roots[0].lines[0].vertices = {{0, 0, 0}};
  ml.context.roots[0].lines[0].breaks.push_back({{2, 0, 0}, {3, 0, 0}});
  ml.context.block_location = {5, 5, 5};
  ml.context.block_normal = {0, 0, 1};
  const MultiLeader mm = moved(ml, {1, 1, 0});
  EXPECT_EQ(mm.context.text_location, (Vector3{1, 1, 0}));
  EXPECT_EQ(mm.context.content_base_point, (Vector3{1, 1, 0}));
  EXPECT_EQ(mm.context.plane_origin, (Vector3{1, 1, 0}));
  EXPECT_EQ(mm.context.text_direction, (Vector3{1, 0, 0}));
  EXPECT_EQ(mm.context.plane_x_axis, (Vector3{1, 0, 0}));
  EXPECT_EQ(mm.context.roots[0].dogleg_direction, (Vector3{1, 0, 0}));
  EXPECT_EQ(mm.context.roots[0].connection_point, (Vector3{1, 1, 0}));
  EXPECT_EQ(mm.context.roots[0].breaks[0].end, (Vector3{2, 1, 0}));
  EXPECT_EQ(mm.context.roots[0].lines[0].vertices[0], (Vector3{1, 1, 0}));
  // The break on the line, one level below the root's own break: (2, 0, 0) + (1, 1, 0) = (3, 1,
  // 0).
  EXPECT_EQ(mm.context.roots[0].lines[0].breaks[0].start, (Vector3{3, 1, 0}));
  EXPECT_EQ(mm.context.block_location, (Vector3{6, 6, 5}));
  EXPECT_EQ(mm.context.block_normal, (Vector3{0, 0, 1}));

  TableEntity table = TableEntity::make({0, 0, 0}, 1, 1);
  EXPECT_EQ(moved(table, {1, 2, 3}).insertion_point, (Vector3{1, 2, 3}));

  // Only the place on the sheet moves: the view and the UCS stay where they are.
  Viewport viewport;
  // The non-zero Z moves with the center, 7 + 3 = 10, yet the bounding box is expected to stay
  // flat at Z = 0.
  viewport.center = {100, 50, 7};
  viewport.view_center = {4, 5, 0};
  viewport.view_target = {6, 7, 8};
  viewport.ucs_origin = {9, 10, 11};
  viewport.twist_angle = 0.25;
  const Viewport vp = moved(viewport, {1, 2, 3});
  EXPECT_EQ(vp.center, (Vector3{101, 52, 10}));
  EXPECT_EQ(CadEntity(vp).as_entity_trait().bounding_box().min.z, 0);
  EXPECT_EQ(CadEntity(vp).as_entity_trait().bounding_box().max.z, 0);
  EXPECT_EQ(vp.view_center, (Vector3{4, 5, 0}));
  EXPECT_EQ(vp.view_target, (Vector3{6, 7, 8}));
  EXPECT_EQ(vp.ucs_origin, (Vector3{9, 10, 11}));
  EXPECT_EQ(vp.twist_angle, 0.25);

  Wipeout wipeout;
  const Wipeout w = moved(wipeout, {1, 1, 1});
  EXPECT_EQ(w.insertion_point, (Vector3{1, 1, 1}));
  // The clip boundary is in the image's own frame, not in world coordinates, so it must not take
  // the vector.
  EXPECT_EQ(w.clip_boundary, (std::vector<Point2d>{{-0.5, -0.5}, {0.5, 0.5}}));
  RasterImage image = new_image("a.png", {0, 0, 0}, 4, 3);
  // The default boundary runs from half a unit before the origin to half a unit short of the size:
  // 4 - 0.5 = 3.5 and 3 - 0.5 = 2.5.
  EXPECT_EQ(image.clip_boundary, (std::vector<Point2d>{{-0.5, -0.5}, {3.5, 2.5}}));
  EXPECT_EQ(image.file_path, "a.png");
  EXPECT_EQ(image.display_flags, 5);
  EXPECT_FALSE(image.clipping);
  EXPECT_EQ(image.brightness, 50);
  EXPECT_EQ(image.contrast, 50);
  EXPECT_EQ(image.fade, 0);
  const RasterImage moved_image = moved(image, {1, 1, 1});
  EXPECT_EQ(moved_image.insertion_point, (Vector3{1, 1, 1}));
  EXPECT_EQ(moved_image.u_vector, (Vector3{1, 0, 0}));
  EXPECT_EQ(moved_image.clip_boundary, image.clip_boundary);
  EXPECT_EQ(moved_image.file_path, "a.png");
  Ole2Frame frame;
  frame.first_corner = {0, 10, 0};
  frame.second_corner = {20, 0, 0};
  const Ole2Frame fr = moved(frame, {5, 5, 0});
  EXPECT_EQ(fr.first_corner, (Vector3{5, 15, 0}));
  EXPECT_EQ(fr.second_corner, (Vector3{25, 5, 0}));
  Underlay underlay;
  underlay.clip_boundary = {{0, 0}, {1, 1}};
  // The underlay is checked through its bounding box: min and max must both shift by exactly the
  // vector, so the box keeps its size.
  const BoundingBox before = CadEntity(underlay).as_entity_trait().bounding_box();
  const BoundingBox after = CadEntity(moved(underlay, {1, 2, 3})).as_entity_trait().bounding_box();
  EXPECT_EQ(after.min, before.min + Vector3(1, 2, 3));
  EXPECT_EQ(after.max, before.max + Vector3(1, 2, 3));

  SectionLine section;
  for (const Vector3& p : {Vector3{0, 0, 0}, Vector3{10, 5, 2}, Vector3{20, -5, 0}}) {
    SectionLineVertex vertex;
    vertex.position = p;
    vertex.offset = {0, 1, 0};
    section.vertices.push_back(vertex);
  }
  // Run after the vertices are filled in: the checks below expect the 2D ends to be the X and Y of
  // the first and last vertex, plus the move.
  refresh_section_symbol_ends(section);
  const SectionLine sl = moved(section, {1, 1, 1});
  const BoundingBox section_box = CadEntity(sl).as_entity_trait().bounding_box();
  // The positions span (0, -5, 0) to (20, 5, 2), and adding (1, 1, 1) gives this box. The vertex
  // offsets do not count: including them would raise the Y maximum from 6 to 7.
  EXPECT_EQ(section_box.min, (Vector3{1, -4, 1}));
  EXPECT_EQ(section_box.max, (Vector3{21, 6, 3}));
  EXPECT_EQ(sl.vertices[0].offset, (Vector3{0, 1, 0}));
  EXPECT_EQ(sl.start_point, (Point2d{1, 1}));
  EXPECT_EQ(sl.end_point, (Point2d{21, -4}));
  // Each end moves by the X and Y of the vector, each on its own axis.
  const SectionLine skewed = moved(section, {2, 7, 0});
  EXPECT_EQ(skewed.start_point, (Point2d{2, 7}));
  // From (20, -5): 20 + 2 = 22 and -5 + 7 = 2.
  EXPECT_EQ(skewed.end_point, (Point2d{22, 2}));

  DrawingView view;
  view.border_max = {4, 4};
  view.rotation = 0.5;
  const DrawingView dv = moved(view, {1, 2, 3});
  // The view lives in 2D, so it takes X and Y of the vector and the Z of 3 has no effect.
  EXPECT_EQ(dv.border_min, (Point2d{1, 2}));
  EXPECT_EQ(dv.border_max, (Point2d{5, 6}));
  EXPECT_EQ(dv.reference_point, (Point2d{1, 2}));
  EXPECT_EQ(dv.rotation, 0.5);
}

TEST(Translate, modeler_bodies_and_surfaces) {
  Solid3D solid;
  solid.wires.resize(1);
  solid.wires[0].points = {{1, 1, 1}};
  solid.silhouettes.resize(1);
  solid.silhouettes[0].view_direction = {0, 0, 1};
  solid.silhouettes[0].wires.resize(1);
  solid.silhouettes[0].wires[0].points = {{0, 0, 0}};
  const Solid3D s = moved(solid, {1, 0, 0});
  EXPECT_EQ(s.point, (Vector3{1, 0, 0}));
  EXPECT_EQ(s.wires[0].points[0], (Vector3{2, 1, 1}));
  // The silhouette's target is a position and moves with its wires, while its view direction
  // stays.
  EXPECT_EQ(s.silhouettes[0].target, (Vector3{1, 0, 0}));
  EXPECT_EQ(s.silhouettes[0].view_direction, (Vector3{0, 0, 1}));
  EXPECT_EQ(s.silhouettes[0].wires[0].points[0], (Vector3{1, 0, 0}));
  // A default body has no SAT text, and moving it must not produce any.
  EXPECT_TRUE(s.acis.sat_text.empty());
  EXPECT_NE(s.common.cached_geometry(), nullptr);

  const Surface lofted = moved(Surface::default_of_kind(3), {1, 2, 3});
  const auto& matrix = std::get<LoftedSurfaceData>(lofted.data).loft_matrix;
  // The matrix is column-major, so the translation sits in elements 12 to 14. The rest of the
  // identity, such as elements 0 and 15, is unchanged.
  EXPECT_EQ(matrix[12], 1);
  EXPECT_EQ(matrix[13], 2);
  EXPECT_EQ(matrix[14], 3);
  EXPECT_EQ(matrix[15], 1);
  EXPECT_EQ(matrix[0], 1);
  // The helper attached a cache before the move, so a null here means that translate released it,
  // in contrast to the solid above.
  EXPECT_EQ(lofted.common.cached_geometry(), nullptr);
  EXPECT_EQ(lofted.point, (Vector3{1, 2, 3}));
  const Surface extruded = moved(Surface::default_of_kind(2), {1, 2, 3});
  // The extruded data does not record the move as the loft matrix does: its transform stays the
  // identity and its sweep vector, a direction, stays zero. The surface's kind thus decides what
  // is updated.
  EXPECT_EQ(std::get<ExtrudedSurfaceData>(extruded.data).transform, kColumnMajorIdentity);
  EXPECT_EQ(std::get<ExtrudedSurfaceData>(extruded.data).sweep_vector, (Vector3{0, 0, 0}));
}

TEST(Translate, extended_entities) {
  ExtendedEntity cloud_ex;
  cloud_ex.payload.emplace<ExtendedPointCloudEx>().extents_max = {1, 1, 1};
  const ExtendedEntity cloud_ex_moved = moved(cloud_ex, {1, 2, 3});
  const auto& cx = std::get<ExtendedPointCloudEx>(cloud_ex_moved.payload);
  EXPECT_EQ(cx.location, (Vector3{1, 2, 3}));
  EXPECT_EQ(cx.extents_min, (Vector3{0, 0, 0}));
  EXPECT_EQ(cx.extents_max, (Vector3{1, 1, 1}));
  // The extents are in the cloud's own frame, so the box moves with the location alone.
  EXPECT_EQ(CadEntity(cloud_ex_moved).as_entity_trait().bounding_box(), (BoundingBox{{1, 2, 3}, {2, 3, 4}}));

  ExtendedEntity model;
  model.payload.emplace<ExtendedCoordinationModel>().placement = Matrix4::identity();
  const ExtendedEntity model_moved = moved(model, {1, 2, 3});
  const auto& placement = std::get<ExtendedCoordinationModel>(model_moved.payload).placement;
  // Moving an identity placement must give the pure translation matrix, since the model's position
  // is held in that matrix.
  EXPECT_EQ(placement, Matrix4::translation({1, 2, 3}));

  ExtendedEntity marker;
  auto& pm = marker.payload.emplace<ExtendedPositionMarker>();
  // The embedded text is optional and set here so that the move has to reach it; its insertion
  // point must follow the marker.
  pm.embedded_mtext = MText{};
  const ExtendedEntity marker_moved = moved(marker, {1, 2, 3});
  const auto& moved_marker = std::get<ExtendedPositionMarker>(marker_moved.payload);
  EXPECT_EQ(moved_marker.position, (Vector3{1, 2, 3}));
  EXPECT_EQ(moved_marker.embedded_mtext->insertion_point, (Vector3{1, 2, 3}));

  ExtendedEntity section;
  auto& so = section.payload.emplace<ExtendedSectionObject>();
  so.vertices = {{0, 0, 0}};
  so.back_line_vertices = {{1, 1, 1}};
  const ExtendedEntity section_moved = moved(section, {1, 1, 1});
  const auto& moved_section = std::get<ExtendedSectionObject>(section_moved.payload);
  EXPECT_EQ(moved_section.vertices[0], (Vector3{1, 1, 1}));
  EXPECT_EQ(moved_section.back_line_vertices[0], (Vector3{2, 2, 2}));
  EXPECT_EQ(moved_section.vertical_direction, (Vector3{0, 0, 1}));

  ExtendedEntity cloud;
  auto& pc = cloud.payload.emplace<ExtendedPointCloud>();
  pc.axis_x = {0, 1, 0};
  const ExtendedEntity cloud_moved = moved(cloud, {1, 1, 1});
  const auto& moved_cloud = std::get<ExtendedPointCloud>(cloud_moved.payload);
  EXPECT_EQ(moved_cloud.location, (Vector3{1, 1, 1}));
  // Here the extents move with the location, unlike those of ExtendedPointCloudEx above, which are
  // kept in the cloud's own frame.
  EXPECT_EQ(moved_cloud.extents_min, (Vector3{1, 1, 1}));
  EXPECT_EQ(moved_cloud.point, (Vector3{1, 1, 1}));
  EXPECT_EQ(moved_cloud.axis_x, (Vector3{0, 1, 0}));

  ExtendedEntity proxy;
  proxy.payload.emplace<ExtendedProxyEntity>();
  const auto cache = std::make_shared<CachedGeometry>();
  // The test skips the helper because it needs a pointer of its own to compare with, and because
  // it also rotates and mirrors.
  proxy.common.set_cached_geometry(cache);
  CadEntity entity(proxy);
  entity.as_entity_trait().translate({1, 1, 1});
  entity.as_entity_trait().rotate({0, 0, 1}, 1.0);
  entity.as_entity_trait().mirror_x();
  // Compares the pointers, not just against null: after three transforms the proxy must still
  // share the very same cache object.
  EXPECT_EQ(entity.common().cached_geometry(), cache);
}

}  // namespace
}  // namespace kestrand
