// Transform math: matrices, OCS axes and rotation/reflection builders.
#include "core/transform_math.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kestrand {

namespace {

bool finite(double v) { return std::isfinite(v); }

}  // namespace

// The comparison is exact, with no tolerance: an element of 1.0000001 in place of 1 already makes
// the matrix count as effective.
bool is_effective_transform(const Matrix4& m) {
  static constexpr Matrix4 kIdentity{};
  bool identity = true;
  for (int i = 0; i < 16; ++i) {
    // A NaN element equals nothing, so such a matrix leaves this loop as non-identity and is
    // turned down by the finite check below.
    if (!(m[i] == kIdentity[i])) {
      identity = false;
      break;
    }
  }
  if (identity) return false;
  for (int i = 0; i < 16; ++i) {
    if (!finite(m[i])) return false;
  }
  return true;
}

// Points take the translation in elements 3, 7 and 11. Where w nearly vanishes the result stays
// undivided instead of growing without bound.
Vector3 transform_point(const Matrix4& m, const Vector3& p) {
  double w = m[12] * p.x + m[13] * p.y + m[14] * p.z + m[15];
  if (std::fabs(w) < kHomogeneousEpsilon) w = 1.0;
  return {(m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3]) / w,
          (m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7]) / w,
          (m[8] * p.x + m[9] * p.y + m[10] * p.z + m[11]) / w};
}

// Uses the upper-left 3x3 part alone, so translation and the bottom row have no effect, and any
// scale in the matrix changes the vector's length.
Vector3 transform_vector(const Matrix4& m, const Vector3& v) {
  return {m[0] * v.x + m[1] * v.y + m[2] * v.z, m[4] * v.x + m[5] * v.y + m[6] * v.z,
          m[8] * v.x + m[9] * v.y + m[10] * v.z};
}

Vector3 transform_direction(const Matrix4& m, const Vector3& v) {
  return transform_vector(m, v).normalized_or_self();
}

// Expands along the first row of the upper-left 3x3 part. Scales of 2, 3 and 4 give 24; negating
// one of them gives -24, the sign that is_mirror_transform looks at.
double linear_determinant(const Matrix4& m) {
  const double a = m[0], b = m[1], c = m[2];
  const double d = m[4], e = m[5], f = m[6];
  const double g = m[8], h = m[9], i = m[10];
  return a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
}

// A zero determinant, where the matrix flattens space, counts as not mirrored, and so does NaN.
bool is_mirror_transform(const Matrix4& m) { return linear_determinant(m) < 0.0; }

// Length of the first column, which is the image of the unit X vector: a column of (3, 4, 0) gives
// 5. The root drops the sign, so a mirrored axis still reports a positive scale. The Y and Z
// versions do the same with their columns.
double matrix_x_scale(const Matrix4& m) { return std::sqrt(m[0] * m[0] + m[4] * m[4] + m[8] * m[8]); }
double matrix_y_scale(const Matrix4& m) { return std::sqrt(m[1] * m[1] + m[5] * m[5] + m[9] * m[9]); }
double matrix_z_scale(const Matrix4& m) { return std::sqrt(m[2] * m[2] + m[6] * m[6] + m[10] * m[10]); }

// Applies the inverse transpose, so the normal stays perpendicular to the surface under uneven
// scale. With X scaled by 2, the normal direction (1, 1, 0) becomes (0.5, 1, 0) before
// normalizing, where transform_vector would give (2, 1, 0).
Vector3 transform_normal(const Matrix4& m, const Vector3& n) {
  const double a = m[0], b = m[1], c = m[2];
  const double d = m[4], e = m[5], f = m[6];
  const double g = m[8], h = m[9], i = m[10];
  const double det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
  // A NaN determinant or length (a non-finite matrix) also keeps the normal, rather than making it NaN.
  if (!(std::fabs(det) >= 1e-10)) return n;
  // These are the cofactors over the determinant. The final normalizing would hide the size of det
  // but not its sign: mirroring X has det = -1, and only the division turns the normal (1, 0, 0)
  // into (-1, 0, 0).
  const Vector3 r{((e * i - f * h) * n.x + (f * g - d * i) * n.y + (d * h - e * g) * n.z) / det,
                  ((c * h - b * i) * n.x + (a * i - c * g) * n.y + (b * g - a * h) * n.z) / det,
                  ((b * f - c * e) * n.x + (c * d - a * f) * n.y + (a * e - b * d) * n.z) / det};
  const double len = r.length();
  if (!(len >= 1e-10)) return n;
  return r / len;
}

// Builds the right-handed frame of the DXF arbitrary axis rule from the normal alone, so the same
// normal yields the same axes. When world Y is the helper, the normal (0, 0, 1) gives back the
// world axes.
OcsAxes ocs_axes(const Vector3& normal) {
  const Vector3 n = normal.normalized_or_self();
  const Vector3 w = vorn::arbitrary_axis_uses_world_y(n.x, n.y) ? Vector3{0.0, 1.0, 0.0} : Vector3{0.0, 0.0, 1.0};
  // The operand order matters here and in the next line: swapping either cross product reverses
  // that axis, and angles measured in the frame change with it.
  const Vector3 ax = w.cross(n).normalized_or_self();
  const Vector3 ay = n.cross(ax).normalized_or_self();
  return {ax, ay, n};
}

Vector3 ocs_to_world(const OcsAxes& axes, const Vector3& p) {
  return axes.ax * p.x + axes.ay * p.y + axes.n * p.z;
}

// Dot products undo ocs_to_world only because the three axes are perpendicular and of unit length;
// a transpose then serves as the inverse.
Vector3 world_to_ocs(const OcsAxes& axes, const Vector3& q) {
  return {q.dot(axes.ax), q.dot(axes.ay), q.dot(axes.n)};
}

// Rodrigues' formula, with the angle in radians and counter-clockwise when looking against u.
// About (0, 0, 1) a quarter turn takes (1, 0, 0) to (0, 1, 0). The vector must already have unit
// length, since nothing here normalizes it.
Matrix4 rotation_about_unit_axis(const Vector3& u, double angle) {
  const double c = std::cos(angle);
  const double sn = std::sin(angle);
  const double k = 1.0 - c;
  Matrix4 r;
  r.m = {c + k * u.x * u.x,        k * u.x * u.y - sn * u.z, k * u.x * u.z + sn * u.y, 0.0,
         k * u.x * u.y + sn * u.z, c + k * u.y * u.y,        k * u.y * u.z - sn * u.x, 0.0,
         k * u.x * u.z - sn * u.y, k * u.y * u.z + sn * u.x, c + k * u.z * u.z,        0.0,
         0.0,                      0.0,                      0.0,                      1.0};
  return r;
}

// Input that cannot define a rotation yields the identity, so a caller that must tell failure from
// no movement has to check first, as the functions returning an optional do.
Matrix4 rotation_about_axis_at_point(const Vector3& axis, const Vector3& point, double angle) {
  if (!axis.is_finite() || !finite(angle) || !point.is_finite()) return Matrix4::identity();
  const double s = axis.length_squared();
  if (s <= kAxisEpsilonSquared) return Matrix4::identity();
  const Matrix4 r = rotation_about_unit_axis(axis / std::sqrt(s), angle);
  // Applied from the inside out: the point moves to the origin, the rotation acts there, and the
  // point moves back, so it stays fixed.
  return Matrix4::mul(Matrix4::translation(point), Matrix4::mul(r, Matrix4::translation(-point)));
}

// Signed angle in radians, within -pi to pi, that turns from towards to about the axis. Around Z
// at the origin, from (1, 0, 5) and to (0, 2, 0) give pi/2: heights along the axis and distances
// from it do not count. Absent when either point lies on the axis.
std::optional<double> rotation_angle_about_axis(const Vector3& centre, const Vector3& axis, const Vector3& from,
                                                const Vector3& to) {
  if (!centre.is_finite() || !axis.is_finite() || !from.is_finite() || !to.is_finite()) return std::nullopt;
  const double s = axis.length_squared();
  // A length of 1 stands in for a zero axis to avoid dividing by zero; n then stays zero and the
  // next check refuses it.
  const double len = s > 0.0 ? std::sqrt(s) : 1.0;
  const Vector3 n = axis / len;
  if (n.length_squared() <= kAxisEpsilonSquared) return std::nullopt;
  const Vector3 v = from - centre;
  // Removes the part of v along the axis, leaving what lies in the plane of rotation. If nothing
  // is left, the point has no direction to measure from.
  const Vector3 u = v - n * n.dot(v);
  if (u.length_squared() <= kAxisEpsilonSquared) return std::nullopt;
  const Vector3 g = to - centre;
  const Vector3 w = g - n * n.dot(g);
  if (w.length_squared() <= kAxisEpsilonSquared) return std::nullopt;
  // Both arguments carry the same factor, the product of the lengths of u and w, so neither vector
  // needs normalizing.
  return std::atan2(n.dot(u.cross(w)), u.dot(w));
}

// Reflects through the plane at point, whose normal may have any non-zero length. For point (5, 0,
// 0) and normal (2, 0, 0), u is (1, 0, 0), d is 5 and tx is 10, so x becomes 10 - x and 3 lands on
// 7.
Matrix4 reflection_matrix(const Vector3& point, const Vector3& normal) {
  if (!point.is_finite() || !normal.is_finite()) return Matrix4::identity();
  // Dividing by the largest component first keeps the squares in length() in range; a component of
  // 1e200 would overflow when squared.
  const double s = std::max({std::fabs(normal.x), std::fabs(normal.y), std::fabs(normal.z)});
  if (s == 0.0) return Matrix4::identity();
  const Vector3 scaled = normal / s;
  const Vector3 u = scaled / scaled.length();
  const double t = std::max({std::fabs(point.x), std::fabs(point.y), std::fabs(point.z)});
  // The distance is worked out on a scaled point for the same reason, then scaled back. The test
  // for zero avoids 0/0 when the point is the origin.
  const double d = t == 0.0 ? 0.0 : (point / t).dot(u) * t;
  const double tx = 2.0 * d * u.x;
  const double ty = 2.0 * d * u.y;
  const double tz = 2.0 * d * u.z;
  if (!finite(tx) || !finite(ty) || !finite(tz)) return Matrix4::identity();
  Matrix4 r;
  r.m = {1.0 - 2.0 * u.x * u.x, -2.0 * u.x * u.y,      -2.0 * u.x * u.z,      tx,
         -2.0 * u.y * u.x,      1.0 - 2.0 * u.y * u.y, -2.0 * u.y * u.z,      ty,
         -2.0 * u.z * u.x,      -2.0 * u.z * u.y,      1.0 - 2.0 * u.z * u.z, tz,
         0.0,                   0.0,                   0.0,                   1.0};
  return r;
}

// Works in the XY plane and ignores the z of both points. The normal is the line's direction
// turned a quarter turn: a line along X gives (0, 1, 0), which negates y. Points that coincide in
// XY give a zero normal and so the identity.
Matrix4 mirror_matrix_about_line(const Vector3& p1, const Vector3& p2) {
  if (!p1.is_finite() || !p2.is_finite()) return Matrix4::identity();
  double dx = p2.x - p1.x;
  double dy = p2.y - p1.y;
  // Two finite coordinates can differ by more than a double holds, such as 1e308 and -1e308.
  // Dividing by the largest magnitude first gives 2 instead of infinity, and only the direction
  // matters here.
  if (!finite(dx) || !finite(dy)) {
    const double s = std::max({std::fabs(p1.x), std::fabs(p1.y), std::fabs(p2.x), std::fabs(p2.y)});
    dx = p2.x / s - p1.x / s;
    dy = p2.y / s - p1.y / s;
  }
  return reflection_matrix({p1.x, p1.y, 0.0}, {-dy, dx, 0.0});
}

namespace {

// One edge of the three-point plane, scaled by its largest component; none when
// it cannot serve.
std::optional<Vector3> plane_edge(const Vector3& from, const Vector3& to) {
  Vector3 v = to - from;
  if (!v.is_finite()) {
    const double s = std::max({std::fabs(from.x), std::fabs(from.y), std::fabs(from.z), std::fabs(to.x),
                               std::fabs(to.y), std::fabs(to.z), 0.0});
    v = to / s - from / s;
  }
  const double m = std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)});
  // Coinciding points give no edge. The negated test also catches NaN, which m <= 0.0 would let
  // through.
  if (!(m > 0.0)) return std::nullopt;
  return v / m;
}

}  // namespace

// The three axis-plane kinds take only a point on the plane from first. Input that defines no
// plane yields the identity.
Matrix4 mirror_matrix_for_plane(const MirrorPlane& plane) {
  switch (plane.kind) {
    case MirrorPlane::Kind::PointNormal:
      return reflection_matrix(plane.first, plane.second);
    case MirrorPlane::Kind::XY:
      return reflection_matrix(plane.first, {0.0, 0.0, 1.0});
    case MirrorPlane::Kind::YZ:
      return reflection_matrix(plane.first, {1.0, 0.0, 0.0});
    case MirrorPlane::Kind::XZ:
      return reflection_matrix(plane.first, {0.0, 1.0, 0.0});
    case MirrorPlane::Kind::ThreePoints: {
      const Vector3& p1 = plane.first;
      if (!p1.is_finite()) return Matrix4::identity();
      std::optional<Vector3> v;
      if (plane.second.is_finite()) v = plane_edge(p1, plane.second);
      if (!plane.third.is_finite()) return Matrix4::identity();
      const std::optional<Vector3> w = plane_edge(p1, plane.third);
      if (!w || !v) return Matrix4::identity();
      // The order of the edges does not matter, because a reflection is the same for a normal and
      // its opposite. Edges that are parallel give a zero cross product, which reflection_matrix
      // answers with the identity.
      return reflection_matrix(p1, v->cross(*w));
    }
  }
  return Matrix4::identity();
}

// Carries the text's baseline direction through the matrix and measures it again in the frame of
// the new normal. With normal (0, 0, 1) and rotation 0, mirroring X sends the baseline to (-1, 0,
// 0) and the rotation becomes pi. Only the rotation is updated; the normal stays the caller's to
// change.
void transform_text_frame(double& rotation, const Vector3& old_normal, const Matrix4& m) {
  const OcsAxes old_axes = ocs_axes(old_normal);
  const Vector3 new_normal = transform_vector(m, old_normal).normalized_or_self();
  const OcsAxes new_axes = ocs_axes(new_normal);
  const Vector3 d = old_axes.ax * std::cos(rotation) + old_axes.ay * std::sin(rotation);
  const Vector3 image = transform_vector(m, d);
  const double x = image.dot(new_axes.ax);
  const double y = image.dot(new_axes.ay);
  // A baseline with no part in the new plane has no angle. atan2(0, 0) would reset the rotation to
  // 0, so the old value is kept.
  if (x == 0.0 && y == 0.0) return;
  rotation = std::atan2(y, x);
}

// The plain rotation refuses a zero or non-finite axis and a non-finite angle
// like the other rotations, rather than handing a c*I matrix or NaN on.
std::optional<Matrix4> rotate_matrix(const Vector3& axis, double angle) {
  // Beside the zero axis, a non-finite axis or angle is refused too: its matrix would make the entity NaN.
  if (!axis.is_finite() || !finite(angle)) return std::nullopt;
  const double s = axis.length_squared();
  if (!(s > 0.0)) return std::nullopt;
  const Vector3 u = axis / std::sqrt(s);
  if (!u.is_finite()) return std::nullopt;
  return rotation_about_unit_axis(u, angle);
}

// A zero angle is reported as absent, like bad input, so a caller gets a matrix only when there is
// a turn to apply. The test is exact: a full turn of 2 pi still yields a matrix.
std::optional<Matrix4> rotate_z_about_matrix(const Vector3& point, double angle) {
  if (!point.is_finite() || !finite(angle) || angle == 0.0) return std::nullopt;
  return rotation_about_axis_at_point({0.0, 0.0, 1.0}, point, angle);
}

std::optional<Matrix4> rotate_about_axis_at_matrix(const Vector3& point, const Vector3& axis, double angle) {
  if (!point.is_finite() || !axis.is_finite() || !finite(angle) || angle == 0.0) return std::nullopt;
  // Checked here as well, since rotation_about_axis_at_point would answer a too short axis with an
  // identity matrix instead of an absent one.
  if (axis.length_squared() <= kAxisEpsilonSquared) return std::nullopt;
  return rotation_about_axis_at_point(axis, point, angle);
}

// The axis runs from p1 to p2, so swapping the points reverses the turn. The difference is checked
// too, as it can overflow between finite points.
std::optional<Matrix4> rotate_about_line_matrix(const Vector3& p1, const Vector3& p2, double angle) {
  const Vector3 d = p2 - p1;
  if (!p1.is_finite() || !p2.is_finite() || !d.is_finite() || !finite(angle) || angle == 0.0) return std::nullopt;
  if (d.length_squared() <= kAxisEpsilonSquared) return std::nullopt;
  return rotation_about_axis_at_point(d, p1, angle);
}

// The tag decides how the two vectors are read: 0 to 2 as point and direction, 3 to 5 as a point
// with the world X, Y or Z direction, and 6 as two points on a line.
std::optional<Matrix4> rotate_about_matrix(const RotationAxis& axis, double angle) {
  switch (axis.tag) {
    case 0:
    case 1:
    case 2:
      return rotate_about_axis_at_matrix(axis.first, axis.second, angle);
    case 3:
    case 4:
    case 5: {
      if (!axis.first.is_finite() || !finite(angle) || angle == 0.0) return std::nullopt;
      const Vector3 direction = axis.tag == 3   ? Vector3{1.0, 0.0, 0.0}
                                : axis.tag == 4 ? Vector3{0.0, 1.0, 0.0}
                                                : Vector3{0.0, 0.0, 1.0};
      return rotation_about_axis_at_point(direction, axis.first, angle);
    }
    case 6:
      return rotate_about_line_matrix(axis.first, axis.second, angle);
    default:
      return std::nullopt;
  }
}

std::optional<Matrix4> rotate_z_to_matrix(const Vector3& centre, const Vector3& from, const Vector3& to) {
  const Vector3 z{0.0, 0.0, 1.0};
  const std::optional<double> angle = rotation_angle_about_axis(centre, z, from, to);
  // The angle is zero when both points already lie in the same direction from the centre, and then
  // there is nothing to turn.
  if (!angle || !finite(*angle) || *angle == 0.0 || !centre.is_finite()) return std::nullopt;
  return rotation_about_axis_at_point(z, centre, *angle);
}

std::optional<Matrix4> rotate_axis_to_matrix(const Vector3& centre, const Vector3& axis, const Vector3& from,
                                             const Vector3& to) {
  const std::optional<double> angle = rotation_angle_about_axis(centre, axis, from, to);
  if (!angle || !finite(*angle) || *angle == 0.0 || !centre.is_finite() || !axis.is_finite()) return std::nullopt;
  if (axis.length_squared() <= kAxisEpsilonSquared) return std::nullopt;
  return rotation_about_axis_at_point(axis, centre, *angle);
}

// fmod keeps the sign of its input, so a negative remainder is moved up one turn: -pi/2 becomes 3
// pi/2. NaN and infinite input give NaN.
double normalize_angle_0_2pi(double angle) {
  constexpr double kTwoPi = 2.0 * std::numbers::pi;
  double r = std::fmod(angle, kTwoPi);
  if (r < 0.0) r += kTwoPi;
  // A tiny negative remainder such as -1e-20 rounds to exactly 2 pi when the turn is added; this
  // brings it back to 0.
  if (r >= kTwoPi) r -= kTwoPi;
  return r;
}

}  // namespace kestrand
