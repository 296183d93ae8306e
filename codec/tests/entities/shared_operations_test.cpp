// The shared rotation, scaling, matrix and mirror bodies of the entity
// interface, exercised on LINE, and the empty bodies of ENDBLK, SEQEND and UNKNOWN.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>

#include "entities/cad_entity.h"

namespace kestrand {
namespace {

// A NaN compares unequal even to itself, so the tests feed it in as a coordinate, centre, axis or
// angle and check the outcome with isnan or through fields that must stay as they were.
constexpr double kSharedNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kSharedPi = std::numbers::pi;

// Compares each coordinate on its own, so a failure names the axis that is off. The tolerance is
// needed because the rotation tests pass through sine and cosine: cos(pi / 2) in doubles is about
// 6e-17, not zero, and an exact comparison would fail.
void expect_point_near(const Vector3& actual, const Vector3& expected, double tolerance = 1e-12) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Attaches a fresh cached geometry to the line before wrapping it. Without it the tests could not
// tell an operation that releases the cache from one that leaves it alone, since both would end
// with a null pointer.
CadEntity make_line(const Vector3& start, const Vector3& end) {
  Line line;
  line.start = start;
  line.end = end;
  line.common.set_cached_geometry(std::make_shared<CachedGeometry>());
  return CadEntity(line);
}

// Dereferences the result of get_if without a check, so the entity must hold a LINE. The reference
// points into the entity and must not outlive it.
const Line& line_of(const CadEntity& entity) { return *entity.get_if<Line>(); }

// The NaN in start.z drops out of the comparison, so both z bounds come from end.z, which is 2. A
// thickness of 10 that was counted would stretch the box along z, but min.z and max.z stay equal.
TEST(LineOperations, box_skips_nan_and_ignores_thickness) {
  Line line;
  line.start = {0, 5, kSharedNan};
  line.end = {3, -1, 2};
  line.thickness = 10;
  const BoundingBox box = CadEntity(line).as_entity_trait().bounding_box();
  EXPECT_EQ(box.min, (Vector3{0, -1, 2}));
  EXPECT_EQ(box.max, (Vector3{3, 5, 2}));
}

// Translation is the one change in these LINE tests that is expected to keep the cache; the
// rotations, scalings and mirrors below release it. The sums are small whole numbers, exact in
// doubles, so plain equality is enough.
TEST(LineOperations, translate_moves_both_ends_and_keeps_the_cache) {
  CadEntity entity = make_line({1, 2, 3}, {4, 5, 6});
  entity.get_if<Line>()->thickness = 2;
  entity.as_entity_trait().translate({1, 1, 1});
  EXPECT_EQ(line_of(entity).start, (Vector3{2, 3, 4}));
  EXPECT_EQ(line_of(entity).end, (Vector3{5, 6, 7}));
  EXPECT_EQ(line_of(entity).thickness, 2);
  EXPECT_EQ(line_of(entity).normal, (Vector3{0, 0, 1}));
  EXPECT_NE(line_of(entity).common.cached_geometry(), nullptr);
}

TEST(LineOperations, rotate_z_about_a_quarter_turn) {
  CadEntity entity = make_line({1, 0, 0}, {2, 0, 0});
  entity.as_entity_trait().rotate_z_about({0, 0, 0}, kSharedPi / 2);
  expect_point_near(line_of(entity).start, {0, 1, 0});
  expect_point_near(line_of(entity).end, {0, 2, 0});
  EXPECT_EQ(line_of(entity).common.cached_geometry(), nullptr);
}

// An operation that is refused must be a full no-op: the end points stay bit for bit the same and
// the cache stays attached. Releasing the cache before checking the arguments would already break
// this.
TEST(LineOperations, refused_rotations_change_nothing) {
  struct Case {
    const char* name;
    void (*apply)(EntityInterface&);
  };
  // Covers the ways a request can fail to define a transform: a zero or non-finite angle, an axis
  // too short to normalise, two equal points where a line is needed, three collinear points for a
  // plane. The tiny axis 1e-9 has squared length 1e-18, well under the limit 2^-52, about 2.2e-16.
  // An identity matrix is skipped as well.
  const Case cases[] = {
      {"zero angle", [](EntityInterface& e) { e.rotate_z_about({0, 0, 0}, 0.0); }},
      {"negative zero angle", [](EntityInterface& e) { e.rotate_z_about({0, 0, 0}, -0.0); }},
      {"infinite angle", [](EntityInterface& e) { e.rotate_z_about({0, 0, 0}, kInf); }},
      {"nan centre", [](EntityInterface& e) { e.rotate_z_about({kSharedNan, 0, 0}, 1.0); }},
      {"tiny axis", [](EntityInterface& e) { e.rotate_about_axis_at({0, 0, 0}, {0, 0, 1e-9}, 1.0); }},
      // Squared length exactly 2^-52: still too short.
      {"axis at the length limit",
       [](EntityInterface& e) { e.rotate_about_axis_at({0, 0, 0}, {0, 0, std::ldexp(1.0, -26)}, 1.0); }},
      {"zero angle about an axis", [](EntityInterface& e) { e.rotate_about_axis_at({0, 0, 0}, {0, 0, 1}, 0.0); }},
      {"zero angle about world x", [](EntityInterface& e) { e.rotate_about(RotationAxis::world_x({0, 0, 0}), 0.0); }},
      {"equal line points", [](EntityInterface& e) { e.rotate_about_line({1, 1, 1}, {1, 1, 1}, 1.0); }},
      {"zero axis", [](EntityInterface& e) { e.rotate({0, 0, 0}, 1.0); }},
      {"nan axis", [](EntityInterface& e) { e.rotate({kSharedNan, 0, 1}, 1.0); }},
      {"nan rotate angle", [](EntityInterface& e) { e.rotate({0, 0, 1}, kSharedNan); }},
      {"from at centre", [](EntityInterface& e) { e.rotate_z_to({0, 0, 0}, {0, 0, 0}, {0, 5, 0}); }},
      {"identity matrix", [](EntityInterface& e) { e.apply_matrix(Matrix4::identity()); }},
      {"nan matrix",
       [](EntityInterface& e) {
         // One NaN element is enough for apply_matrix to refuse the whole matrix. The same element
         // passed to transform does reach the line, as the last LINE test shows.
         Matrix4 m;
         m[3] = kSharedNan;
         e.apply_matrix(m);
       }},
      {"mirror line of one point", [](EntityInterface& e) { e.mirror_about_line({1, 1}, {1, 1}); }},
      {"degenerate plane",
       [](EntityInterface& e) { e.mirror(MirrorPlane::three_points({0, 0, 0}, {1, 0, 0}, {2, 0, 0})); }},
  };
  for (const auto& c : cases) {
    CadEntity entity = make_line({1, 2, 3}, {4, 5, 6});
    // The value e is a handle onto the entity, so what a case does through it is read back from
    // entity afterwards. It needs a name because apply takes a non-const reference, which cannot
    // bind to a temporary.
    auto e = entity.as_entity_trait();
    c.apply(e);
    // Equality is exact on purpose: a tolerance would let a tiny rotation pass as no change.
    EXPECT_EQ(line_of(entity).start, (Vector3{1, 2, 3})) << c.name;
    EXPECT_EQ(line_of(entity).end, (Vector3{4, 5, 6})) << c.name;
    EXPECT_NE(line_of(entity).common.cached_geometry(), nullptr) << c.name;
  }
}

// The axis gives a direction and its length must not alter the angle, so (0, 0, 2) turns (1, 0, 0)
// onto (0, 1, 0) just as a unit axis would.
TEST(LineOperations, rotation_about_an_axis_of_any_length) {
  CadEntity entity = make_line({1, 0, 0}, {2, 0, 0});
  entity.as_entity_trait().rotate_about_axis_at({0, 0, 0}, {0, 0, 2}, kSharedPi / 2);
  expect_point_near(line_of(entity).start, {0, 1, 0});
  CadEntity other = make_line({1, 0, 0}, {2, 0, 0});
  other.as_entity_trait().rotate_about(RotationAxis::world_z({0, 0, 0}), kSharedPi / 2);
  expect_point_near(line_of(other).end, {0, 2, 0});
  CadEntity third = make_line({1, 0, 0}, {2, 0, 0});
  // Here the axis comes first and the point second, the reverse of rotate_about_axis_at. A half
  // turn about the vertical through (1, 0, 0) takes x = 2 to 2 * 1 - 2 = 0; with the arguments
  // swapped the end point would land on (2, 0, 2).
  third.as_entity_trait().rotate_around_axis({0, 0, 1}, {1, 0, 0}, kSharedPi);
  expect_point_near(line_of(third).end, {0, 0, 0});
}

// Every rotation, scaling, matrix and mirror operation on the LINE (1, 2, 3) to
// (4, 5, 6), each with the image it must give; the options that LINE ignores
// are set so that a body handing them on would show.
TEST(LineOperations, each_operation_applies_its_own_matrix) {
  struct Case {
    const char* name;
    void (*apply)(EntityInterface&);
    Vector3 start;
    Vector3 end;
  };
  // Static storage lets the lambdas below use the options without capturing them. A lambda with a
  // capture would not convert to the plain function pointer held in Case.
  static const TextMirrorOptions kOptions{2.0, true, true};
  // The six coordinates of the line all differ, so a swapped axis or a wrong sign shows in the
  // result. A quarter turn about z maps (x, y) to (-y, x), giving (-2, 1, 3); about x it maps (y,
  // z) to (-z, y), giving (1, -3, 2); about y it maps (x, z) to (z, -x), giving (3, 2, -1). A
  // mirror in the plane x = 1 maps x to 2 - x, so 4 becomes -2 and the start, lying on the plane,
  // stays.
  const Case cases[] = {
      {"rotate about z", [](EntityInterface& e) { e.rotate({0, 0, 3}, kSharedPi / 2); }, {-2, 1, 3}, {-5, 4, 6}},
      {"about a point and direction",
       [](EntityInterface& e) { e.rotate_about(RotationAxis::point_direction({1, 0, 0}, {0, 0, 1}), kSharedPi); },
       {1, -2, 3},
       {-2, -5, 6}},
      {"about world x",
       [](EntityInterface& e) { e.rotate_about(RotationAxis::world_x({0, 0, 0}), kSharedPi / 2); },
       {1, -3, 2},
       {4, -6, 5}},
      {"by world y",
       [](EntityInterface& e) { e.rotate_by_axis(RotationAxis::world_y({0, 0, 0}), kSharedPi / 2); },
       {3, 2, -1},
       {6, 5, -4}},
      {"about a line",
       [](EntityInterface& e) { e.rotate_about(RotationAxis::line({0, 0, 0}, {0, 0, 5}), kSharedPi / 2); },
       {-2, 1, 3},
       {-5, 4, 6}},
      {"about a line through two points",
       [](EntityInterface& e) { e.rotate_about_line({0, 0, 7}, {0, 0, 9}, kSharedPi / 2); },
       {-2, 1, 3},
       {-5, 4, 6}},
      {"axis onto a target",
       [](EntityInterface& e) { e.rotate_axis_to({0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}); },
       {-2, 1, 3},
       {-5, 4, 6}},
      {"scale", [](EntityInterface& e) { e.scale(2.0); }, {2, 4, 6}, {8, 10, 12}},
      {"scale per axis", [](EntityInterface& e) { e.scale_xyz({2, 3, 4}); }, {2, 6, 12}, {8, 15, 24}},
      {"matrix with options",
       [](EntityInterface& e) { e.apply_matrix_with_options(Matrix4::translation({1, 1, 1}), kOptions); },
       {2, 3, 4},
       {5, 6, 7}},
      {"mirror y", [](EntityInterface& e) { e.mirror_y(); }, {1, -2, 3}, {4, -5, 6}},
      {"mirror z", [](EntityInterface& e) { e.mirror_z(); }, {1, 2, -3}, {4, 5, -6}},
      {"across the x axis", [](EntityInterface& e) { e.mirror_across_line({0, 0}, {1, 0}); }, {1, -2, 3}, {4, -5, 6}},
      {"about a line with options",
       [](EntityInterface& e) { e.mirror_about_line_with_options({1, 0}, {1, 1}, kOptions); },
       {1, 2, 3},
       {-2, 5, 6}},
      {"plane parallel to xy", [](EntityInterface& e) { e.mirror(MirrorPlane::xy({0, 0, 1})); }, {1, 2, -1}, {4, 5, -4}},
      {"plane parallel to xz", [](EntityInterface& e) { e.mirror(MirrorPlane::xz({0, 1, 0})); }, {1, 0, 3}, {4, -3, 6}},
      {"plane parallel to yz with options",
       [](EntityInterface& e) { e.mirror_with_options(MirrorPlane::yz({1, 0, 0}), kOptions); },
       {1, 2, 3},
       {-2, 5, 6}},
  };
  for (const auto& c : cases) {
    // Each case starts from a new line with its cache attached, so neither moved points nor a
    // released cache carry over from the case before.
    CadEntity entity = make_line({1, 2, 3}, {4, 5, 6});
    auto e = entity.as_entity_trait();
    c.apply(e);
    SCOPED_TRACE(c.name);
    expect_point_near(line_of(entity).start, c.start);
    expect_point_near(line_of(entity).end, c.end);
    EXPECT_EQ(line_of(entity).common.cached_geometry(), nullptr);
  }
}

// The arguments are centre, from and to, and the last two count by direction alone: the target
// lies 5 away from the centre, yet the start point keeps its distance of 1 and ends at (0, 1, 0).
TEST(LineOperations, rotate_z_to_turns_from_onto_to) {
  CadEntity entity = make_line({1, 0, 0}, {2, 0, 0});
  entity.as_entity_trait().rotate_z_to({0, 0, 0}, {1, 0, 0}, {0, 5, 0});
  expect_point_near(line_of(entity).start, {0, 1, 0});
}

// A factor of one is not treated as a no-op, unlike the identity matrix given to apply_matrix: the
// points come out equal but the cache is gone.
TEST(LineOperations, scale_by_one_releases_the_cache) {
  CadEntity entity = make_line({1, 2, 3}, {4, 5, 6});
  entity.as_entity_trait().scale(1.0);
  EXPECT_EQ(line_of(entity).start, (Vector3{1, 2, 3}));
  EXPECT_EQ(line_of(entity).common.cached_geometry(), nullptr);
}

// The factors come first and the fixed point second. Each coordinate becomes c + (p - c) * 2, so x
// = 2 about 1 gives 3, while the start sits on the fixed point and does not move.
TEST(LineOperations, scale_about_a_point) {
  CadEntity entity = make_line({1, 1, 1}, {2, 1, 1});
  entity.as_entity_trait().scale_about({2, 2, 2}, {1, 1, 1});
  EXPECT_EQ(line_of(entity).start, (Vector3{1, 1, 1}));
  EXPECT_EQ(line_of(entity).end, (Vector3{3, 1, 1}));
}

// mirror_x negates the x coordinate, so it reflects in the plane x = 0 and not about the x axis.
TEST(LineOperations, mirrors) {
  CadEntity entity = make_line({1, 2, 3}, {4, 5, 6});
  entity.as_entity_trait().mirror_x();
  EXPECT_EQ(line_of(entity).start, (Vector3{-1, 2, 3}));
  EXPECT_EQ(line_of(entity).end, (Vector3{-4, 5, 6}));
  EXPECT_EQ(line_of(entity).common.cached_geometry(), nullptr);

  // Reflecting in the line y = x swaps the two coordinates, so (2, 3) becomes (3, 2).
  CadEntity about_line = make_line({1, 0, 0}, {2, 3, 0});
  about_line.as_entity_trait().mirror_about_line({0, 0}, {1, 1});
  expect_point_near(line_of(about_line).start, {0, 1, 0});
  expect_point_near(line_of(about_line).end, {3, 2, 0});

  // The plane is z = 1, and a reflection maps z to 2 - z: 3 becomes -1 and 5 becomes -3, while x
  // and y stay.
  CadEntity about_plane = make_line({1, 2, 3}, {1, 2, 5});
  about_plane.as_entity_trait().mirror_about_plane({0, 0, 1}, {0, 0, 1});
  expect_point_near(line_of(about_plane).start, {1, 2, -1});
  expect_point_near(line_of(about_plane).end, {1, 2, -3});
}

// transform does no screening of its own, in contrast to apply_matrix, which leaves the line alone
// for this very matrix. A caller of transform has to vet the matrix first if NaN coordinates are
// unwelcome.
TEST(LineOperations, transform_applies_even_a_non_finite_matrix) {
  CadEntity entity = make_line({1, 2, 3}, {4, 5, 6});
  Matrix4 m;
  m[3] = kSharedNan;
  entity.as_entity_trait().transform(m);
  EXPECT_TRUE(std::isnan(line_of(entity).start.x));
}

TEST(EmptyKinds, every_operation_leaves_the_record_unchanged) {
  UnknownEntity unknown = UnknownEntity::make("ACME_THING");
  unknown.common.handle = 0x2A;
  unknown.common.layer = "Kept";
  unknown.raw_pairs = std::vector<std::pair<std::int32_t, std::string>>{{10, "1.5"}, {20, "2.5"}};
  unknown.raw_dwg_record = std::vector<std::uint8_t>{1, 2, 3};
  BlockEnd end;
  end.common.handle = 0x2B;
  // The loop variable is a value because the elements of an initializer list are const, and the
  // body has to attach a cache to the entity.
  for (CadEntity entity : {CadEntity(end), CadEntity(Seqend{}), CadEntity(unknown)}) {
    // Keeping the pointer lets the checks below compare identity, so a cache that was released and
    // rebuilt would fail as well as one that was dropped.
    const auto cache = std::make_shared<CachedGeometry>();
    entity.common_mut().set_cached_geometry(cache);
    auto e = entity.as_entity_trait();
    EXPECT_EQ(e.bounding_box(), BoundingBox{});
    e.translate({1, 2, 3});
    e.transform(Matrix4::scaling({2, 2, 2}));
    e.rotate({0, 0, 1}, 1.0);
    // Non-finite arguments must pass through the empty bodies without any effect, just like the
    // ordinary ones around them.
    e.rotate_z_about({kSharedNan, 0, 0}, kInf);
    e.scale(3.0);
    e.scale_xyz({2, 3, 4});
    e.mirror_x();
    e.apply_matrix(Matrix4::translation({1, 1, 1}));
    EXPECT_EQ(entity.common().cached_geometry(), cache) << e.type_name();
    // The box still equals a default-constructed one, so none of the operations has given the
    // record an extent.
    EXPECT_EQ(e.bounding_box(), BoundingBox{});
    e.mirror_about_line({0, 0}, {kInf, 1});
    e.scale(kSharedNan);
    e.transform(Matrix4::uniform_scaling(kSharedNan));
    EXPECT_EQ(entity.common().cached_geometry(), cache) << e.type_name();
  }
  // The records keep every field they carried, common data and kept groups alike.
  CadEntity kept(unknown);
  kept.as_entity_trait().scale_xyz({-1, 2, 3});
  kept.as_entity_trait().mirror(MirrorPlane::xz({0, 5, 0}));
  const UnknownEntity& after = *kept.get_if<UnknownEntity>();
  EXPECT_EQ(after.common.handle, 0x2Au);
  EXPECT_EQ(after.common.layer, "Kept");
  EXPECT_EQ(after.dxf_name, "ACME_THING");
  EXPECT_EQ(after.raw_pairs, unknown.raw_pairs);
  EXPECT_EQ(after.raw_dwg_record, unknown.raw_dwg_record);
}

}  // namespace
}  // namespace kestrand
