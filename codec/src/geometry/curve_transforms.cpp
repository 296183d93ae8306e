// Transforms of curves and points.
#include "geometry/curve_transforms.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/transform_math.h"

namespace kestrand {

namespace {

using angle_constants::kTwoPi;

// Centre of an OCS-held circle or arc through the matrix: returns the world
// image of the centre and the new OCS axes.
struct OcsCircleImage {
  // This is the centre in world coordinates before the matrix is applied; callers still have to
  // pass it through transform_point.
  Vector3 centre_world;
  OcsAxes old_axes;
  OcsAxes new_axes;
  Vector3 new_normal;
};

OcsCircleImage map_ocs_circle(const Vector3& centre, const Vector3& normal, const Matrix4& m) {
  OcsCircleImage image;
  image.old_axes = ocs_axes(normal);
  image.new_normal = transform_vector(m, normal).normalized_or_self();
  // The OCS axes follow from the normal alone, so a new normal can turn the x axis too.
  // Coordinates and angles measured in the old axes must therefore be re-read in these.
  image.new_axes = ocs_axes(image.new_normal);
  image.centre_world = ocs_to_world(image.old_axes, centre);
  return image;
}

double positive_fmod(double value, double period) {
  // fmod keeps the sign of its first argument, so negative results are lifted by one period: -90
  // degrees becomes 270.
  double r = std::fmod(value, period);
  if (r < 0.0) r += period;
  return r;
}

}  // namespace

double linear_scale_factor(const Matrix4& m) {
  const Vector3 c0{m[0], m[4], m[8]};
  const Vector3 c1{m[1], m[5], m[9]};
  const Vector3 c2{m[2], m[6], m[10]};
  double f = std::max({c0.length(), c1.length(), c2.length()});
  // The orthogonality test is relative to the squared size, so it behaves the same for tiny and
  // huge scales. Scaling by (2, 3, 1) gives 3; a shear with columns (1,0,0), (1,1,0), (0,0,1)
  // fails the test and gives the root of 1 + 2 + 1, which is 2.
  const double limit = f * f * 1e-12;
  if (std::fabs(c0.dot(c1)) > limit || std::fabs(c2.dot(c0)) > limit || std::fabs(c1.dot(c2)) > limit) {
    f = std::sqrt(c0.length_squared() + c1.length_squared() + c2.length_squared());
  }
  return f;
}

void transform_line(Line& line, const Matrix4& m) {
  line.common.release_cached_geometry();
  line.start = transform_point(m, line.start);
  line.end = transform_point(m, line.end);
  line.normal = transform_direction(m, line.normal);
}

void transform_arc(Arc& arc, const Matrix4& m) {
  arc.common.release_cached_geometry();
  const OcsCircleImage image = map_ocs_circle(arc.center, arc.normal, m);
  const OcsAxes& a = image.old_axes;
  const Vector3 c = image.centre_world;
  // The ends are built as world points from the old axes, mapped, and then measured as angles
  // around the mapped centre in the new axes. All of this has to happen before radius, angles and
  // normal are overwritten.
  const Vector3 s = c + a.ax * (arc.radius * std::cos(arc.start_angle)) + a.ay * (arc.radius * std::sin(arc.start_angle));
  const Vector3 e = c + a.ax * (arc.radius * std::cos(arc.end_angle)) + a.ay * (arc.radius * std::sin(arc.end_angle));
  const Vector3 c2 = transform_point(m, c);
  const Vector3 s2 = transform_point(m, s) - c2;
  const Vector3 e2 = transform_point(m, e) - c2;
  const OcsAxes& b = image.new_axes;
  const double angle_s = std::atan2(s2.dot(b.ay), s2.dot(b.ax));
  const double angle_e = std::atan2(e2.dot(b.ay), e2.dot(b.ax));
  // Arcs run counterclockwise from start to end, and a mirror reverses that direction. Flipping x
  // on an arc from 0 to 90 degrees maps the ends to 180 and 90; exchanging them gives 90 to 180,
  // the mirrored quarter.
  if (is_mirror_transform(m)) {
    arc.start_angle = angle_e;
    arc.end_angle = angle_s;
  } else {
    arc.start_angle = angle_s;
    arc.end_angle = angle_e;
  }
  arc.center = world_to_ocs(b, c2);
  arc.radius *= matrix_x_scale(m);
  arc.normal = image.new_normal;
}

void transform_circle(Circle& circle, const Matrix4& m) {
  circle.common.release_cached_geometry();
  const OcsCircleImage image = map_ocs_circle(circle.center, circle.normal, m);
  circle.center = world_to_ocs(image.new_axes, transform_point(m, image.centre_world));
  circle.radius *= matrix_x_scale(m);
  circle.normal = image.new_normal;
}

void transform_ellipse(Ellipse& ellipse, const Matrix4& m) {
  ellipse.common.release_cached_geometry();
  const Vector3 n = ellipse.normal;
  const Vector3 major = ellipse.major_axis;
  const auto fallback = [&] {
    ellipse.center = transform_point(m, ellipse.center);
    ellipse.major_axis = transform_vector(m, major);
    ellipse.normal = transform_direction(m, n);
  };
  // Written as a negated comparison so that NaN lengths also take the fallback, which maps centre,
  // axis and normal but leaves ratio and parameters alone.
  if (!(n.length() > 1e-12) || !(major.length() > 1e-12)) {
    fallback();
    return;
  }
  const Vector3 unit_n = n / n.length();
  const Vector3 minor = unit_n.cross(major) * ellipse.ratio;
  const Vector3 u = transform_vector(m, major);
  const Vector3 v = transform_vector(m, minor);
  // The images u and v of the semi-axes are generally no longer perpendicular. This angle turns
  // them into a perpendicular pair a and b, with a the longer. For major (2,0,0) and ratio 0.5,
  // stretching y by 4 gives u = (2,0,0), v = (0,4,0), theta 90 degrees and a = (0,4,0).
  const double theta = std::atan2(2.0 * u.dot(v), u.length_squared() - v.length_squared()) / 2.0;
  const double ct = std::cos(theta);
  const double st = std::sin(theta);
  const Vector3 a = u * ct + v * st;
  const Vector3 b = v * ct - u * st;
  // This cross product equals u cross v, so a mirror within the plane flips the normal and the
  // parameters need no exchange.
  const Vector3 k = a.cross(b);
  const double a_len = a.length();
  if (!(a_len > 1e-12) || !(k.length() > 1e-12 * a_len * a_len)) {
    fallback();
    return;
  }
  ellipse.center = transform_point(m, ellipse.center);
  ellipse.major_axis = a;
  ellipse.normal = k / k.length();
  ellipse.ratio = std::min(b.length() / a_len, 1.0);
  const double t0 = ellipse.start_parameter;
  const double t1 = ellipse.end_parameter;
  // A full ellipse keeps its parameters, since shifting them would just move the seam.
  if (std::fabs((t1 - t0) - kTwoPi) < 1e-10) return;
  const double span = positive_fmod(t1 - t0, kTwoPi);
  // Parameters now count from the new major axis, hence the shift by theta. With theta 90 degrees,
  // 0 to 90 becomes 270 to 360; the end may exceed a full turn so that it stays above the start.
  const double start = positive_fmod(t0 - theta, kTwoPi);
  ellipse.start_parameter = start;
  ellipse.end_parameter = span > 1e-12 ? start + span : start + kTwoPi;
}

void transform_point_entity(Point& point, const Matrix4& m) {
  point.common.release_cached_geometry();
  const Vector3 old_normal = point.normal;
  point.location = transform_point(m, point.location);
  point.normal = transform_direction(m, old_normal);
  // Needs the normal from before the mapping, which is why it was saved above.
  transform_text_frame(point.x_axis_angle, old_normal, m);
}

void transform_infinite_line(Ray& ray, const Matrix4& m) {
  ray.common.release_cached_geometry();
  ray.base_point = transform_point(m, ray.base_point);
  ray.direction = transform_direction(m, ray.direction);
}

void transform_infinite_line(XLine& xline, const Matrix4& m) {
  xline.common.release_cached_geometry();
  xline.base_point = transform_point(m, xline.base_point);
  xline.direction = transform_direction(m, xline.direction);
}

void transform_spline(Spline& spline, const Matrix4& m) {
  spline.common.release_cached_geometry();
  // Mapping the points maps the whole curve, because splines are invariant under affine maps; the
  // knots need no change.
  for (Vector3& p : spline.control_points) p = transform_point(m, p);
  for (Vector3& p : spline.fit_points) p = transform_point(m, p);
  spline.start_tangent = transform_vector(m, spline.start_tangent);
  spline.end_tangent = transform_vector(m, spline.end_tangent);
  spline.normal = transform_normal(m, spline.normal);
  const double f = linear_scale_factor(m);
  spline.control_tolerance *= f;
  spline.fit_tolerance *= f;
}

void transform_helix(Helix& helix, const Matrix4& m) {
  helix.common.release_cached_geometry();
  transform_spline(helix.spline, m);
  const Vector3 old_base = helix.axis_base_point;
  const Vector3 old_start = helix.start_point;
  const Vector3 unit_axis = helix.axis_vector.normalized_or_self();
  helix.axis_base_point = transform_point(m, old_base);
  helix.start_point = transform_point(m, old_start);
  // The unit axis is mapped without normalising first, as its new length is the stretch along the
  // axis. Scaling z by 3 turns a height of 2 per turn into 6 for a vertical helix, while the
  // radius, taken from the mapped start offset, is unchanged.
  const Vector3 axis_image = transform_vector(m, unit_axis);
  helix.axis_vector = axis_image.normalized_or_self();
  helix.radius = transform_vector(m, old_start - old_base).length();
  helix.turn_height *= axis_image.length();
  if (is_mirror_transform(m)) helix.handedness = !helix.handedness;
}

}  // namespace kestrand
