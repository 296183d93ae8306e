/*
 * Checks transform_dimension and the measurement functions on small dimensions whose results can
 * be worked out by hand. Four builders return fresh values; the tests copy or alter them, pass
 * them through a matrix in place and read back points, angles and the measurement. The stored
 * measurement is compared with a freshly computed one or a known number, so the transform has to
 * derive it again rather than carry it along. In the transform tests, EXPECT_EQ on an angle or
 * length means that the value must come through untouched. One test reads its dimensions from a
 * sample drawing instead.
 */
#include "geometry/dimension_transform.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <numbers>
#include <string>

#include "geometry/transform_test_support.h"
#include "io/dxf/dxf_reader.h"
#include "io/dxf/pair_stream.h"
#include "vorn/base/file.h"
#include "vorn/testing/sample_drawings.h"

namespace kestrand {
namespace {

using std::numbers::pi;
using testing_support::expect_near;
using testing_support::expect_same_angle;

// The three stored angles differ and are non-zero, so a test can tell which one a transform
// changed; a text rotation of 0 would be kept at 0 and prove nothing.
Dimension aligned() {
  DimensionAligned d;
  d.first_point = {0, 0, 0};
  d.second_point = {4, 0, 0};
  d.dimension_line_point = {4, 2, 0};
  d.data.definition_point = d.dimension_line_point;
  d.data.text_middle_point = {2, 2, 0};
  d.data.insertion_point = {1, 1, 0};
  d.data.text_rotation = 0.25;
  d.data.horizontal_direction = 0.5;
  d.data.insertion_rotation = 0.1;
  d.data.measurement = 4;
  return Dimension{d};
}

// The points are (3, 4) apart, so at rotation 0 the measured length is 3, the X part, and not the
// distance 5. Text rotation and horizontal direction keep their defaults, which the zero-rotation
// test relies on.
Dimension linear() {
  DimensionLinear d;
  d.first_point = {0, 0, 0};
  d.second_point = {3, 4, 0};
  d.dimension_line_point = {0, 6, 0};
  d.rotation = 0.0;
  d.oblique_angle = 0.3;
  d.data.measurement = 3;
  return Dimension{d};
}

// The feature lies (3, 5) from the origin. At horizontal direction 0.2 the X-type value is |3 cos
// 0.2 - 5 sin 0.2|, about 1.947, so both offsets take part.
Dimension ordinate() {
  DimensionOrdinate d;
  d.origin = {1, 1, 0};
  d.feature_point = {4, 6, 0};
  d.leader_end = {4, 8, 0};
  d.x_type = true;
  d.data.horizontal_direction = 0.2;
  d.data.text_rotation = 0.7;
  return Dimension{d};
}

// A quarter arc of radius 2, so its length is 2 * pi / 2 = pi.
Dimension arc_dimension() {
  ArcDimension d;
  d.arc_center = {0, 0, 0};
  d.first_point = {2, 0, 0};
  d.second_point = {0, 2, 0};
  d.arc_point = {1.5, 1.5, 0};
  d.arc_start = 0;
  d.arc_end = pi / 2;
  return Dimension{d};
}

TEST(DimensionTransform, TransformThenInverseRestoresPointsAndAngles) {
  for (const auto& pair : testing_support::invertible_matrices()) {
    SCOPED_TRACE(pair.name);
    for (const Dimension& original : {aligned(), linear(), ordinate(), arc_dimension()}) {
      Dimension d = original;
      transform_dimension(d, pair.forward);
      transform_dimension(d, pair.inverse);
      expect_near(d.definition_point(), original.definition_point());
      // Compared with the kind's own definition_point(), since aligned() is the one builder that
      // fills the stored copy; the transform has to write the kind's point there.
      expect_near(d.data().definition_point, original.definition_point());
      expect_near(d.data().text_middle_point, original.data().text_middle_point);
      expect_near(d.data().insertion_point, original.data().insertion_point);
      expect_near(d.data().normal, original.data().normal);
      expect_same_angle(d.data().text_rotation, original.data().text_rotation);
      expect_same_angle(d.data().horizontal_direction, original.data().horizontal_direction);
      expect_same_angle(d.data().insertion_rotation, original.data().insertion_rotation);
      EXPECT_NEAR(d.data().measurement, dimension_measurement(original), 1e-9);
    }
  }
}

// Every point of every kind, as the dimension record lists them.
std::vector<Vector3*> points_of(Dimension& dimension) {
  // The result points into the caller's dimension, so it is valid only while that object lives and
  // its variant keeps the same alternative. The order is fixed per kind, so index i names the same
  // point in two dimensions of one kind. insertion_point is left out: it is held in OCS
  // coordinates and does not move by the plain world offset.
  std::vector<Vector3*> out{&dimension.data().definition_point, &dimension.data().text_middle_point};
  std::visit(
      [&out](auto& d) {
        using K = std::decay_t<decltype(d)>;
        if constexpr (std::is_same_v<K, DimensionAligned> || std::is_same_v<K, DimensionLinear>) {
          out.insert(out.end(), {&d.first_point, &d.second_point, &d.dimension_line_point});
        } else if constexpr (std::is_same_v<K, DimensionRadius>) {
          out.insert(out.end(), {&d.chord_point, &d.center});
        } else if constexpr (std::is_same_v<K, DimensionDiameter>) {
          out.insert(out.end(), {&d.far_chord_point, &d.chord_point});
        } else if constexpr (std::is_same_v<K, DimensionAngular2Line>) {
          out.insert(out.end(), {&d.arc_point, &d.first_line_start, &d.first_line_end, &d.second_line_start,
                                 &d.second_line_end});
        } else if constexpr (std::is_same_v<K, DimensionAngular3Point>) {
          out.insert(out.end(), {&d.arc_point, &d.first_point, &d.second_point, &d.vertex});
        } else if constexpr (std::is_same_v<K, DimensionOrdinate>) {
          out.insert(out.end(), {&d.origin, &d.feature_point, &d.leader_end});
        } else if constexpr (std::is_same_v<K, ArcDimension>) {
          out.insert(out.end(), {&d.arc_point, &d.first_point, &d.second_point, &d.arc_center, &d.leader_point1,
                                 &d.leader_point2});
        } else {
          // LargeRadialDimension lands here. A further kind would land here too, and compile only
          // if it had these four members.
          out.insert(out.end(), {&d.center, &d.chord_point, &d.jog_point, &d.override_center});
        }
      },
      dimension.value);
  return out;
}

TEST(DimensionTransform, TranslationMovesEveryPointOfEveryKind) {
  for (std::uint8_t kind = 0; kind <= 8; ++kind) {
    SCOPED_TRACE(static_cast<int>(kind));
    Dimension d;
    switch (kind) {
      case 0: d.value.emplace<DimensionAligned>(); break;
      case 1: d.value.emplace<DimensionLinear>(); break;
      case 2: d.value.emplace<DimensionRadius>(); break;
      case 3: d.value.emplace<DimensionDiameter>(); break;
      case 4: d.value.emplace<DimensionAngular2Line>(); break;
      case 5: d.value.emplace<DimensionAngular3Point>(); break;
      case 6: d.value.emplace<DimensionOrdinate>(); break;
      case 7: d.value.emplace<ArcDimension>(); break;
      default: d.value.emplace<LargeRadialDimension>(); break;
    }
    // Each point gets its own coordinates, (1, 2, 0), (2, 4, 0) and so on, so one that is skipped
    // or swapped fails the comparison.
    double step = 0;
    for (Vector3* p : points_of(d)) {
      step += 1;
      *p = {step, 2 * step, 0};
    }
    // The loop gave the stored definition point a value of its own. It has to agree with the
    // kind's point before the move, because the transform sets it from that point and index 0 is
    // compared with its old value plus the offset.
    d.data().definition_point = d.definition_point();
    // In the OCS of (0, 0, -1) this is world (-1, 1, 0). The move takes it to (9, 21, 30), and
    // turning X and Z back gives (-9, 21, -30).
    d.data().insertion_point = {1, 1, 0};
    d.data().normal = {0, 0, -1};
    Dimension moved = d;
    transform_dimension(moved, Matrix4::translation({10, 20, 30}));
    const std::vector<Vector3*> before = points_of(d);
    const std::vector<Vector3*> after = points_of(moved);
    for (std::size_t i = 0; i < before.size(); ++i) expect_near(*after[i], *before[i] + Vector3{10, 20, 30});
    // The OCS of normal (0, 0, -1) has X = -world X and Z = -world Z.
    expect_near(moved.data().insertion_point, {-9, 21, -30});
    EXPECT_EQ(moved.data().normal, (Vector3{0, 0, -1}));
  }
}

TEST(DimensionTransform, CollapsedDirectionsKeepTheirAngles) {
  Dimension d = aligned();
  // Scaling X and Y by 0 turns each in-plane direction into a zero vector, from which no angle can
  // be read, so the old values must survive exactly.
  transform_dimension(d, Matrix4::scaling({0, 0, 1}));
  EXPECT_EQ(d.data().horizontal_direction, 0.5);
  EXPECT_EQ(d.data().text_rotation, 0.25);
  EXPECT_EQ(d.data().insertion_rotation, 0.1);
  // A singular matrix (determinant 0) is not a mirror: the text angles are
  // re-derived too; flattening X turns every direction onto +Y.
  Dimension flat = aligned();
  transform_dimension(flat, Matrix4::scaling({0, 1, 1}));
  // The direction (cos 0.25, sin 0.25) becomes (0, sin 0.25), which points at pi / 2. The other
  // two angles also have a positive sine and end there too.
  EXPECT_NEAR(flat.data().text_rotation, pi / 2, 1e-12);
  EXPECT_NEAR(flat.data().horizontal_direction, pi / 2, 1e-12);
  EXPECT_NEAR(flat.data().insertion_rotation, pi / 2, 1e-12);
}

TEST(DimensionTransform, MirrorKeepsTextAnglesButMovesPoints) {
  Dimension d = aligned();
  transform_dimension(d, mirror_x_matrix());
  EXPECT_EQ(d.data().text_rotation, 0.25);
  EXPECT_EQ(d.data().horizontal_direction, 0.5);
  // The insertion rotation does follow the mirror: (cos 0.1, sin 0.1) becomes (-cos 0.1, sin 0.1),
  // which is the angle pi - 0.1.
  EXPECT_NEAR(d.data().insertion_rotation, pi - 0.1, 1e-12);
  expect_near(std::get<DimensionAligned>(d.value).second_point, {-4, 0, 0});
  EXPECT_NEAR(d.data().measurement, 4, 1e-12);

  Dimension l = linear();
  // A rotation of 0 would mirror to pi for either sign of the change; 0.2 has to give pi - 0.2 and
  // not pi + 0.2.
  std::get<DimensionLinear>(l.value).rotation = 0.2;
  transform_dimension(l, mirror_x_matrix());
  EXPECT_NEAR(std::get<DimensionLinear>(l.value).rotation, pi - 0.2, 1e-12);
}

TEST(DimensionTransform, ZeroTextRotationStaysZeroAndScaleChangesLengthsOnly) {
  Dimension d = linear();
  transform_dimension(d, rotation_about_axis_at_point({0, 0, 1}, {}, 0.4));
  // Not every zero is special. The text rotation of 0 is kept, yet rotation and horizontal
  // direction, also 0 at first, turn to 0.4.
  EXPECT_EQ(d.data().text_rotation, 0.0);
  EXPECT_NEAR(std::get<DimensionLinear>(d.value).rotation, 0.4, 1e-12);
  EXPECT_NEAR(std::get<DimensionLinear>(d.value).oblique_angle, 0.7, 1e-12);
  EXPECT_NEAR(d.data().horizontal_direction, 0.4, 1e-12);
  // An oblique angle of 0 (no oblique extension lines) stays 0 as well.
  Dimension upright = linear();
  std::get<DimensionLinear>(upright.value).oblique_angle = 0.0;
  transform_dimension(upright, rotation_about_axis_at_point({0, 0, 1}, {}, 0.4));
  EXPECT_EQ(std::get<DimensionLinear>(upright.value).oblique_angle, 0.0);
  DimensionRadius r;
  r.chord_point = {3, 0, 0};
  r.leader_length = 1.5;
  Dimension radius{r};
  transform_dimension(radius, Matrix4::uniform_scaling(2));
  EXPECT_NEAR(radius.data().measurement, 6, 1e-12);
  EXPECT_EQ(std::get<DimensionRadius>(radius.value).leader_length, 1.5);
  Dimension arc = arc_dimension();
  transform_dimension(arc, Matrix4::uniform_scaling(3));
  // The radius grows to 2 * 3 = 6 while the quarter turn stays, so the length is 6 * pi / 2 = 3 *
  // pi.
  EXPECT_NEAR(arc.data().measurement, 3 * pi, 1e-12);
  EXPECT_EQ(std::get<ArcDimension>(arc.value).arc_end, pi / 2);
}

// The measured pair of each length kind: aligned first-second, radius
// chord-centre, diameter far chord-chord, large radial centre-chord point (the
// group 15 point on the arc, not the jog point of group 14); the
// other points of the kind are placed far off so that a wrong pair shows.
TEST(DimensionTransform, LengthKindsMeasureTheirOwnPairAfterAScale) {
  // The offset (3, 4) has length 5. The other kinds are built to measure 5 as well, so 5 and 10
  // serve as expected values for all four.
  DimensionAligned aligned_kind;
  aligned_kind.first_point = {1, 0, 0};
  aligned_kind.second_point = {4, 4, 0};
  aligned_kind.dimension_line_point = {50, 50, 0};
  DimensionRadius radius_kind;
  radius_kind.chord_point = {3, 4, 0};
  radius_kind.center = {0, 0, 0};
  DimensionDiameter diameter_kind;
  diameter_kind.far_chord_point = {0, 0, 0};
  diameter_kind.chord_point = {0, 5, 0};
  LargeRadialDimension large_kind;
  large_kind.center = {0, 0, 0};
  large_kind.chord_point = {0, 0, 5};
  large_kind.jog_point = {40, 0, 0};
  large_kind.override_center = {0, 70, 0};
  for (const Dimension& original :
       {Dimension{aligned_kind}, Dimension{radius_kind}, Dimension{diameter_kind}, Dimension{large_kind}}) {
    SCOPED_TRACE(original.type_name());
    EXPECT_NEAR(dimension_measurement(original), 5, 1e-12);
    Dimension scaled = original;
    transform_dimension(scaled, Matrix4::uniform_scaling(2));
    EXPECT_NEAR(scaled.data().measurement, 10, 1e-12);
  }
}

// The large radial dimensions of a public sample store their measurement (42)
// as the distance from the centre (10) to the point on the arc (15); the
// measurement computed from the record read from the file is that value.
TEST(DimensionTransform, LargeRadialMeasurementOfASampleIsItsStoredRadius) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  const std::filesystem::path path = root / "ezdxf/examples_dxf/uncommon.dxf";
  ASSERT_TRUE(std::filesystem::exists(path));
  auto text = vorn::read_file_bounded(path, 64u << 20);
  ASSERT_TRUE(text.ok());
  const std::string dxf_text = std::move(text).value();
  auto stream = open_dxf_pair_stream(dxf_text);
  ASSERT_TRUE(stream.ok());
  DxfReadRequest request;
  request.stream = std::move(stream).value();
  CadResult<CadDocument> document = read_dxf_document(std::move(request));
  ASSERT_TRUE(document.ok());
  std::size_t seen = 0;
  for (const SharedEntity& shared : document.value().entities) {
    const Dimension* dimension = shared->get_if<Dimension>();
    if (dimension == nullptr || dimension->kind() != Dimension::Kind::LargeRadial) continue;
    ++seen;
    SCOPED_TRACE(seen);
    const double stored = dimension->data().measurement;
    // The tolerance of the next check scales with the stored value, so a stored 0 would shrink it
    // to nothing. A stored 50 allows 5e-8.
    EXPECT_GT(stored, 1.0);
    EXPECT_NEAR(dimension_measurement(*dimension), stored, 1e-9 * stored);
  }
  // Without a match the loop compares nothing, and the test would pass on an empty search.
  EXPECT_GE(seen, 1u);
}

// A rotation about Z turns a non-zero text rotation and the horizontal
// direction of a non-ordinate kind by the angle.
TEST(DimensionTransform, RotationTurnsTextAngles) {
  Dimension d = aligned();
  // The pivot (5, 5, 0) shifts the points but has no part in the angles: 0.25, 0.5 and 0.1 each
  // gain 0.3.
  transform_dimension(d, rotation_about_axis_at_point({0, 0, 1}, {5, 5, 0}, 0.3));
  EXPECT_NEAR(d.data().text_rotation, 0.55, 1e-12);
  EXPECT_NEAR(d.data().horizontal_direction, 0.8, 1e-12);
  EXPECT_NEAR(d.data().insertion_rotation, 0.4, 1e-12);
  EXPECT_NEAR(d.data().measurement, 4, 1e-12);
}

TEST(DimensionTransform, OrdinateRotationTurnsHorizontalDirectionTheOtherWay) {
  Dimension d = ordinate();
  d.data().insertion_rotation = 0.4;
  const double before = ordinate_dimension_measurement(std::get<DimensionOrdinate>(d.value));
  transform_dimension(d, rotation_about_axis_at_point({0, 0, 1}, {}, 0.3));
  // The measurement turns the offset by h and then takes one coordinate. When the geometry turns
  // by 0.3, h has to lose 0.3 so that the total turn, and with it the measured value, stays the
  // same.
  expect_same_angle(d.data().horizontal_direction, 0.2 - 0.3);
  expect_same_angle(d.data().text_rotation, 0.7);
  EXPECT_EQ(d.data().insertion_rotation, 0.4);
  EXPECT_NEAR(d.data().measurement, before, 1e-12);
}

TEST(DimensionTransform, Measurements) {
  DimensionAngular3Point a;
  a.vertex = {0, 0, 0};
  a.first_point = {1, 0, 0};
  a.second_point = {std::cos(pi / 3), std::sin(pi / 3), 0};
  struct Case {
    Vector3 arc_point;
    double degrees;
  };
  // The rays point at 0 and 60 degrees, and the arc point picks the sector. (1, 0.3) lies between
  // them and (-1, -0.3) in the opposite sector, both 60; (-1, 0.3) and (0.3, -1) fall in the side
  // sectors of 120. An arc point on the vertex has no direction and gives the plain 60.
  for (const Case& c : {Case{{1, 0.3, 0}, 60.0}, Case{{-1, -0.3, 0}, 60.0}, Case{{-1, 0.3, 0}, 120.0},
                        Case{{0.3, -1, 0}, 120.0}, Case{{0, 0, 0}, 60.0}}) {
    a.arc_point = c.arc_point;
    EXPECT_NEAR(dimension_measurement(Dimension{a}), c.degrees, 1e-9);
  }
  // A leg of zero length has no direction; the result is 0, not NaN.
  a.first_point = a.vertex;
  EXPECT_EQ(angular_3point_measurement(a), 0.0);

  DimensionAngular2Line two;
  two.first_line_start = {1, 0, 0};
  two.first_line_end = {2, 0, 0};
  two.second_line_start = {0, 1, 0};
  two.second_line_end = {0, 2, 0};
  two.arc_point = {1, 1, 0};
  EXPECT_NEAR(dimension_measurement(Dimension{two}), 90.0, 1e-9);
  // The second leg now runs towards -X and the first towards +X. They have no meeting point to
  // sort sectors by, so the angle between the directions, 180, is expected.
  two.second_line_end = {0, 1, 0};
  two.second_line_start = {5, 1, 0};  // parallel legs: the plain angle
  EXPECT_NEAR(dimension_measurement(Dimension{two}), 180.0, 1e-9);

  ArcDimension arc = std::get<ArcDimension>(arc_dimension().value);
  // Equal angles give no sweep, yet the length is still pi, equal to radius 2 times the quarter
  // turn between the two points. A full turn is not folded to 0: 2 * 2 * pi = 4 * pi.
  arc.arc_end = arc.arc_start;
  EXPECT_NEAR(arc_dimension_measurement(arc), pi, 1e-12);
  arc.arc_end = arc.arc_start + 2 * pi;
  EXPECT_NEAR(arc_dimension_measurement(arc), 4 * pi, 1e-12);

  DimensionLinear huge = std::get<DimensionLinear>(linear().value);
  // 1e308 - (-1e308) exceeds the largest double, so the difference is infinite and the measurement
  // has to come out as 0.
  huge.second_point = {1e308, 0, 0};
  huge.first_point = {-1e308, 0, 0};
  EXPECT_EQ(linear_dimension_measurement(huge), 0.0);

  DimensionOrdinate o = std::get<DimensionOrdinate>(ordinate().value);
  o.data.horizontal_direction = 0;
  // The offset is u = -3, v = -4, so these cases also need the absolute value.
  o.origin = {5, 5, 0};
  o.feature_point = {2, 1, 0};
  EXPECT_EQ(ordinate_dimension_measurement(o), 3);
  o.x_type = false;
  EXPECT_EQ(ordinate_dimension_measurement(o), 4);
  // A turned horizontal direction h: |u cos h - v sin h| for X, |u sin h + v cos h| for Y.
  o.data.horizontal_direction = pi / 6;
  o.x_type = true;
  // u cos h is -2.598 and v sin h is -2, so the result is |-0.598|. For Y it is |-1.5 - 3.464| =
  // 4.964.
  EXPECT_NEAR(ordinate_dimension_measurement(o), 1.5 * std::sqrt(3.0) - 2, 1e-12);
  o.x_type = false;
  EXPECT_NEAR(ordinate_dimension_measurement(o), 1.5 + 2 * std::sqrt(3.0), 1e-12);
}

}  // namespace
}  // namespace kestrand
