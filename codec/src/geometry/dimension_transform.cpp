// DIMENSION transform and measurements.
#include "geometry/dimension_transform.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "core/transform_math.h"
#include "kestrand/core/angle_units.h"

namespace kestrand {

namespace {

using angle_constants::kTwoPi;

// Maps dimensions through a matrix and recomputes the value they measure. Angles are carried by
// turning them into a direction in the old OCS, mapping that, and reading it back in the axes of
// the new normal. Ordinate dimensions take a separate path, because their text rotation is tied to
// the horizontal direction. In both paths the measurement is refreshed last, from points that have
// already been mapped. The angular helpers work in radians, and dimension_measurement converts
// their results to degrees.
double reduce_0_2pi(double angle) {
  double r = std::fmod(angle, kTwoPi);
  if (r < 0.0) r += kTwoPi;
  return r;
}

// The direction at `angle` in the old OCS, mapped and read in the new OCS.
Vector3 carried_direction(const Vector3& old_normal, const Vector3& new_normal, const Matrix4& m, double angle) {
  const OcsAxes old_axes = ocs_axes(old_normal);
  const Vector3 d = old_axes.ax * std::cos(angle) + old_axes.ay * std::sin(angle);
  // The image is not normalised; its length tells callers whether the matrix has crushed the
  // direction to nothing.
  const Vector3 image = transform_vector(m, d);
  const OcsAxes new_axes = ocs_axes(new_normal);
  return {new_axes.ax.dot(image), new_axes.ay.dot(image), new_axes.n.dot(image)};
}

Vector3 carry_ocs_point(const Vector3& p, const Vector3& old_normal, const Vector3& new_normal, const Matrix4& m) {
  // Goes through world coordinates, because the old and the new OCS may have different axes even
  // where the point itself does not move.
  const Vector3 world = transform_point(m, ocs_to_world(ocs_axes(old_normal), p));
  return world_to_ocs(ocs_axes(new_normal), world);
}

double plain_leg_angle(const Vector3& l1, const Vector3& l2) {
  const double a = l1.length();
  const double b = l2.length();
  if (a <= kAxisEpsilonSquared || b <= kAxisEpsilonSquared) return 0.0;
  // Rounding can push the cosine of parallel legs slightly past 1, where acos would return NaN.
  return std::acos(std::clamp(l1.dot(l2) / (a * b), -1.0, 1.0));
}

}  // namespace

// Re-expresses an angle of the old OCS in the new one; under a 30 degree turn about the z axis,
// with the normal along z, 10 becomes 40. If the mapped direction vanishes there is nothing to
// read, and the angle comes back unchanged.
double transform_dimension_frame(const Vector3& old_normal, const Vector3& new_normal, const Matrix4& m,
                                 double angle) {
  const Vector3 d = carried_direction(old_normal, new_normal, m, angle);
  if (d.length_squared() > 1e-24) return std::atan2(d.y, d.x);
  return angle;
}

// Two lines through the vertex split the plane into four sectors; the result is the opening of the
// sector that holds the point. With directions at 0 and 60 degrees, a point at 30 gives 60 and a
// point at 90 gives 120. There is no result when a direction is near zero, the point sits on the
// vertex, or no plane can be found.
std::optional<double> sector_angle_at_point(const Vector3& vertex, const Vector3& dir1, const Vector3& dir2,
                                            const Vector3& point, const Vector3& normal) {
  const Vector3 to_point = point - vertex;
  if (dir1.length_squared() <= kAxisEpsilonSquared || dir2.length_squared() <= kAxisEpsilonSquared ||
      to_point.length_squared() <= kAxisEpsilonSquared) {
    return std::nullopt;
  }
  Vector3 n;
  // The given normal is accepted if both directions are perpendicular to it, within a tolerance
  // that grows with their lengths. Otherwise the plane comes from their cross product, which fails
  // for parallel directions.
  const double tolerance = 1e-9 * std::max(dir1.length(), dir2.length()) * normal.length();
  if (normal.length_squared() > kAxisEpsilonSquared && std::fabs(dir1.dot(normal)) <= tolerance &&
      std::fabs(dir2.dot(normal)) <= tolerance) {
    n = normal / normal.length();
  } else {
    const Vector3 c = dir1.cross(dir2);
    if (c.length_squared() <= kAxisEpsilonSquared) return std::nullopt;
    n = c / c.length();
  }
  const Vector3 e1 = dir1 / dir1.length();
  // Together with e1 this spans the plane, so angles are measured from the first direction,
  // counterclockwise about n.
  const Vector3 e2 = n.cross(e1).normalized_or_self();
  const auto angle_of = [&](const Vector3& v) { return reduce_0_2pi(std::atan2(v.dot(e2), v.dot(e1))); };
  const double a1 = angle_of(dir1);
  const double a2 = angle_of(dir2);
  const double p = angle_of(to_point);
  std::array<double, 4> rays = {a1, a2, reduce_0_2pi(a1 + std::numbers::pi), reduce_0_2pi(a2 + std::numbers::pi)};
  // strong_order ranks NaN too, so the comparison stays a valid ordering for std::sort whatever
  // the input.
  std::sort(rays.begin(), rays.end(), [](double x, double y) { return std::strong_order(x, y) < 0; });
  const std::array<std::pair<double, double>, 4> sectors = {
      std::pair{rays[0], rays[1]}, std::pair{rays[1], rays[2]}, std::pair{rays[2], rays[3]},
      std::pair{rays[3], rays[0] + kTwoPi}};
  for (const auto& [lo, hi] : sectors) {
    // The last sector runs past a full turn, so a point below a sector's lower ray is also tried
    // one turn higher. With rays at 30, 100, 210 and 280 degrees, a point at 10 is read as 370 and
    // falls into 280 to 390.
    const double q = p + 1e-12 < lo ? p + kTwoPi : p;
    // The slack lets a point lying on a ray match; the first matching sector in ascending order
    // wins.
    if (lo - 1e-12 <= q && q <= hi + 1e-12) return std::clamp(hi - lo, 0.0, std::numbers::pi);
  }
  return std::nullopt;
}

double angular_3point_measurement(const DimensionAngular3Point& d) {
  const Vector3 l1 = d.first_point - d.vertex;
  const Vector3 l2 = d.second_point - d.vertex;
  // The arc point picks the sector; without one, the plain angle between the legs is used.
  if (const auto sector = sector_angle_at_point(d.vertex, l1, l2, d.arc_point, d.data.normal)) return *sector;
  return plain_leg_angle(l1, l2);
}

double angular_2line_measurement(const DimensionAngular2Line& d) {
  const Vector3 l1 = d.first_line_end - d.first_line_start;
  const Vector3 l2 = d.second_line_end - d.second_line_start;
  const double cross = l1.cross(l2).length_squared();
  // Compares squared lengths, so the lines count as parallel when the sine of their angle is at
  // most 1e-12, whatever their length. The finite check turns away overflowed products.
  if (cross > 1e-24 * l1.length_squared() * l2.length_squared() && std::isfinite(cross)) {
    // Closest points of the two infinite lines.
    const Vector3 w0 = d.first_line_start - d.second_line_start;
    const double a = l1.dot(l1);
    const double b = l1.dot(l2);
    const double c = l2.dot(l2);
    const double dd = l1.dot(w0);
    const double e = l2.dot(w0);
    const double denominator = a * c - b * b;
    if (denominator != 0.0) {
      // Parameters of the closest points along each line. For a line from (0,0) along (1,0) and
      // one from (5,-5) along (0,1), both come out as 5 and both points are (5,0).
      const double s = (b * e - c * dd) / denominator;
      const double t = (a * e - b * dd) / denominator;
      const Vector3 p1 = d.first_line_start + l1 * s;
      const Vector3 p2 = d.second_line_start + l2 * t;
      // Lines in space may pass without meeting, so the closest points must agree before they
      // serve as a vertex. The tolerance is relative to the coordinates but never below 1e-9.
      const double tolerance = std::max({1.0, p1.length(), p2.length()}) * 1e-9;
      if (p1.distance(p2) <= tolerance) {
        const Vector3 vertex = (p1 + p2) * 0.5;
        if (const auto sector = sector_angle_at_point(vertex, l1, l2, d.arc_point, d.data.normal)) return *sector;
      }
    }
  }
  return plain_leg_angle(l1, l2);
}

double linear_dimension_measurement(const DimensionLinear& d) {
  const OcsAxes axes = ocs_axes(d.data.normal);
  const Vector3 delta = d.second_point - d.first_point;
  // Measures along the rotated dimension line, not between the points directly: for a delta of
  // (3,4), rotation 0 gives 3 and rotation 90 degrees gives 4.
  const double value = std::fabs(axes.ax.dot(delta) * std::cos(d.rotation) + axes.ay.dot(delta) * std::sin(d.rotation));
  return std::isfinite(value) ? value : 0.0;
}

double arc_dimension_measurement(const ArcDimension& d) {
  const double radius = d.arc_center.distance(d.first_point);
  const double raw = d.arc_end - d.arc_start;
  double sweep;
  if (std::fabs(raw) > 1e-12) {
    sweep = reduce_0_2pi(raw);
    // Angles that differ by a whole turn reduce to about zero, yet stand for a full circle.
    if (sweep <= 1e-12) sweep = kTwoPi;
  } else {
    // With equal stored angles the sweep is taken from the two points instead, measured in the
    // world XY plane.
    const double a1 = std::atan2(d.first_point.y - d.arc_center.y, d.first_point.x - d.arc_center.x);
    const double a2 = std::atan2(d.second_point.y - d.arc_center.y, d.second_point.x - d.arc_center.x);
    sweep = reduce_0_2pi(a2 - a1);
  }
  return radius * sweep;
}

double ordinate_dimension_measurement(const DimensionOrdinate& d) {
  const OcsAxes axes = ocs_axes(d.data.normal);
  const Vector3 delta = d.feature_point - d.origin;
  const double u = axes.ax.dot(delta);
  const double v = axes.ay.dot(delta);
  const double h = d.data.horizontal_direction;
  // The measuring axes are turned by minus the horizontal direction. With a direction of 90
  // degrees and a delta of (3,4), the x type measures 4 and the y type 3.
  if (d.x_type) return std::fabs(u * std::cos(h) - v * std::sin(h));
  return std::fabs(u * std::sin(h) + v * std::cos(h));
}

double dimension_measurement(const Dimension& dimension) {
  switch (dimension.kind()) {
    case Dimension::Kind::Aligned: {
      const auto& d = std::get<DimensionAligned>(dimension.value);
      return d.first_point.distance(d.second_point);
    }
    case Dimension::Kind::Linear:
      return linear_dimension_measurement(std::get<DimensionLinear>(dimension.value));
    case Dimension::Kind::Radius: {
      const auto& d = std::get<DimensionRadius>(dimension.value);
      return d.chord_point.distance(d.center);
    }
    case Dimension::Kind::Diameter: {
      const auto& d = std::get<DimensionDiameter>(dimension.value);
      return d.far_chord_point.distance(d.chord_point);
    }
    case Dimension::Kind::Angular2Line:
      return angular_2line_measurement(std::get<DimensionAngular2Line>(dimension.value)) * kDegreesPerRadian;
    case Dimension::Kind::Angular3Point:
      return angular_3point_measurement(std::get<DimensionAngular3Point>(dimension.value)) * kDegreesPerRadian;
    case Dimension::Kind::Ordinate:
      return ordinate_dimension_measurement(std::get<DimensionOrdinate>(dimension.value));
    case Dimension::Kind::Arc:
      return arc_dimension_measurement(std::get<ArcDimension>(dimension.value));
    case Dimension::Kind::LargeRadial: {
      // The radius: the centre (group 10) to the point on the arc (group 15),
      // not to the jog point (group 14), which lies off the arc.
      const auto& d = std::get<LargeRadialDimension>(dimension.value);
      return d.center.distance(d.chord_point);
    }
  }
  return 0.0;
}

namespace {

void transform_ordinate(DimensionOrdinate& d, const Matrix4& m) {
  d.common.release_cached_geometry();
  DimensionData& data = d.data;
  const Vector3 old_normal = data.normal;
  d.origin = transform_point(m, d.origin);
  // Keeps the common definition point equal to the mapped origin.
  data.definition_point = d.origin;
  d.feature_point = transform_point(m, d.feature_point);
  d.leader_end = transform_point(m, d.leader_end);
  data.text_middle_point = transform_point(m, data.text_middle_point);
  const Vector3 new_normal = transform_normal(m, old_normal);
  data.insertion_point = carry_ocs_point(data.insertion_point, old_normal, new_normal, m);
  data.normal = new_normal;

  const double old_horizontal = data.horizontal_direction;
  const double old_text = data.text_rotation;
  // The horizontal direction is stored with the opposite sign of its angle in the OCS, so it is
  // negated on the way in and again when stored.
  const Vector3 h = carried_direction(old_normal, new_normal, m, -old_horizontal);
  double a;
  if (h.length_squared() > 1e-24) {
    a = std::atan2(h.y, h.x);
    data.horizontal_direction = -a;
  } else {
    a = -old_horizontal;
  }
  // Text rotation is relative to the horizontal direction, so the absolute text direction is
  // mapped and the new horizontal angle subtracted. For a 30 degree turn with horizontal 0 and
  // text 20, the directions become 30 and 50, and the rotation stays 20.
  const Vector3 t = carried_direction(old_normal, new_normal, m, old_text - old_horizontal);
  if (t.length_squared() > 1e-24) {
    const double turn = std::atan2(t.y, t.x) - a;
    // Taking atan2 of sine and cosine brings the difference back into the range from -180 to 180
    // degrees.
    data.text_rotation = std::atan2(std::sin(turn), std::cos(turn));
  }
  data.measurement = ordinate_dimension_measurement(d);
}

}  // namespace

void transform_dimension(Dimension& dimension, const Matrix4& m) {
  if (auto* ordinate = std::get_if<DimensionOrdinate>(&dimension.value)) {
    transform_ordinate(*ordinate, m);
    return;
  }
  dimension.common().release_cached_geometry();
  DimensionData& data = dimension.data();
  const Vector3 old_normal = data.normal;
  const Vector3 new_normal = transform_normal(m, old_normal);
  const double det = linear_determinant(m);
  const bool mirrors = det < 0.0;
  double text_rotation = data.text_rotation;
  double horizontal = data.horizontal_direction;
  // A mirror leaves text rotation and horizontal direction as stored. A text rotation of exactly 0
  // also stays 0 instead of picking up the matrix's turn.
  if (!mirrors && data.text_rotation != 0.0) {
    text_rotation = transform_dimension_frame(old_normal, new_normal, m, data.text_rotation);
  }
  if (!mirrors) horizontal = transform_dimension_frame(old_normal, new_normal, m, data.horizontal_direction);
  const double insertion_rotation = transform_dimension_frame(old_normal, new_normal, m, data.insertion_rotation);
  if (auto* linear = std::get_if<DimensionLinear>(&dimension.value)) {
    linear->rotation = transform_dimension_frame(old_normal, new_normal, m, linear->rotation);
    if (linear->oblique_angle != 0.0) {
      linear->oblique_angle = transform_dimension_frame(old_normal, new_normal, m, linear->oblique_angle);
    }
  }
  Vector3& definition = dimension.definition_point();
  definition = transform_point(m, definition);
  // The accessor hands out a reference, so the point is mapped in place and then copied into the
  // common data. It must not be mapped again in the switch below, or the matrix would apply twice.
  data.definition_point = definition;
  data.text_middle_point = transform_point(m, data.text_middle_point);
  // Has to run with the old normal, which is why both normals were taken into locals before the
  // data is overwritten.
  data.insertion_point = carry_ocs_point(data.insertion_point, old_normal, new_normal, m);
  data.normal = new_normal;
  data.text_rotation = text_rotation;
  data.horizontal_direction = horizontal;
  data.insertion_rotation = insertion_rotation;
  const auto map = [&m](Vector3& p) { p = transform_point(m, p); };
  switch (dimension.kind()) {
    case Dimension::Kind::Aligned: {
      auto& d = std::get<DimensionAligned>(dimension.value);
      map(d.first_point);
      map(d.second_point);
      break;
    }
    case Dimension::Kind::Linear: {
      auto& d = std::get<DimensionLinear>(dimension.value);
      map(d.first_point);
      map(d.second_point);
      break;
    }
    case Dimension::Kind::Radius:
      map(std::get<DimensionRadius>(dimension.value).center);
      break;
    case Dimension::Kind::Diameter:
      map(std::get<DimensionDiameter>(dimension.value).chord_point);
      break;
    case Dimension::Kind::Angular2Line: {
      auto& d = std::get<DimensionAngular2Line>(dimension.value);
      map(d.arc_point);
      map(d.first_line_start);
      map(d.first_line_end);
      map(d.second_line_start);
      break;
    }
    case Dimension::Kind::Angular3Point: {
      auto& d = std::get<DimensionAngular3Point>(dimension.value);
      map(d.first_point);
      map(d.second_point);
      map(d.vertex);
      break;
    }
    // Ordinate dimensions returned at the top of the function; the case merely completes the
    // switch.
    case Dimension::Kind::Ordinate:
      break;
    case Dimension::Kind::Arc: {
      auto& d = std::get<ArcDimension>(dimension.value);
      map(d.first_point);
      map(d.second_point);
      map(d.arc_center);
      map(d.leader_point1);
      map(d.leader_point2);
      break;
    }
    case Dimension::Kind::LargeRadial: {
      auto& d = std::get<LargeRadialDimension>(dimension.value);
      map(d.jog_point);
      map(d.override_center);
      map(d.chord_point);
      break;
    }
  }
  // Must stay last: it reads the mapped points, and for some kinds also the new normal and
  // rotation.
  data.measurement = dimension_measurement(dimension);
}

}  // namespace kestrand
