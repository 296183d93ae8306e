// Transforms of placement-based kinds.
#include "geometry/frame_transforms.h"

#include <cmath>

#include "core/transform_math.h"

namespace kestrand {

void transform_underlay(Underlay& u, const Matrix4& m) {
  u.common.release_cached_geometry();
  // Copied before u.normal is overwritten, because the rotation update at the end needs the frame
  // in which the old angle was measured.
  const Vector3 old_normal = u.normal;
  u.insertion_point = transform_point(m, u.insertion_point);
  u.normal = transform_direction(m, old_normal);
  // One factor, taken from the matrix's X scale, serves the three scales, so their proportions and
  // signs relative to each other survive even a non-uniform matrix.
  const double s = matrix_x_scale(m);
  u.scale_x *= s;
  u.scale_y *= s;
  u.scale_z *= s;
  transform_text_frame(u.rotation, old_normal, m);
}

void apply_matrix_underlay(Underlay& u, const Matrix4& m) {
  if (!is_effective_transform(m)) return;
  // Scales, axes and rotation have to be read here, since transform_underlay overwrites them and
  // the projections below compare old with new.
  const double sx = u.scale_x, sy = u.scale_y, sz = u.scale_z;
  const OcsAxes old_axes = ocs_axes(u.normal);
  const double r = u.rotation;
  // World directions of the underlay's own X and Y: the OCS axes turned by the rotation. At pi/2,
  // x is the old ay and y is the negated ax.
  const Vector3 x = old_axes.ax * std::cos(r) + old_axes.ay * std::sin(r);
  const Vector3 y = old_axes.ax * -std::sin(r) + old_axes.ay * std::cos(r);
  transform_underlay(u, m);
  const OcsAxes new_axes = ocs_axes(u.normal);
  const double r2 = u.rotation;
  const Vector3 x2 = new_axes.ax * std::cos(r2) + new_axes.ay * std::sin(r2);
  const Vector3 y2 = new_axes.ax * -std::sin(r2) + new_axes.ay * std::cos(r2);
  // Replaces the uniform scales from transform_underlay. Each scaled old axis is mapped and
  // projected onto its new axis, so an axis that ends up reversed gives a negative factor. With
  // unit scales and rotation 0, stretching X by 2 and Y by 3 gives 2 and 3.
  u.scale_x = transform_vector(m, x * sx).dot(x2);
  u.scale_y = transform_vector(m, y * sy).dot(y2);
  u.scale_z = transform_vector(m, old_axes.n * sz).dot(new_axes.n);
  u.common.release_cached_geometry();
}

void transform_image(RasterImage& image, const Matrix4& m) {
  image.common.release_cached_geometry();
  image.insertion_point = transform_point(m, image.insertion_point);
  // The pixel vectors are mapped as vectors, free of translation, and absorb rotation, scale and
  // shear. Width and height are pixel counts and must stay, or the scale would be applied twice.
  image.u_vector = transform_vector(m, image.u_vector);
  image.v_vector = transform_vector(m, image.v_vector);
}

void transform_wipeout(Wipeout& wipeout, const Matrix4& m) {
  wipeout.common.release_cached_geometry();
  wipeout.insertion_point = transform_point(m, wipeout.insertion_point);
  wipeout.u_vector = transform_vector(m, wipeout.u_vector);
  wipeout.v_vector = transform_vector(m, wipeout.v_vector);
}

void transform_ole_frame(Ole2Frame& frame, const Matrix4& m) {
  frame.common.release_cached_geometry();
  frame.first_corner = transform_point(m, frame.first_corner);
  frame.second_corner = transform_point(m, frame.second_corner);
}

void transform_viewport(Viewport& v, const Matrix4& m) {
  v.common.release_cached_geometry();
  // Width and height share the X factor, so the aspect ratio is kept: under a matrix stretching X
  // by 2 and Y by 3, a 4 by 2 viewport becomes 8 by 4.
  const double s = matrix_x_scale(m);
  v.center = transform_point(m, v.center);
  v.width *= s;
  v.height *= s;
  // Target and UCS origin are positions and take the translation; the view direction and UCS axes
  // are mapped as directions.
  v.view_direction = transform_direction(m, v.view_direction);
  v.view_target = transform_point(m, v.view_target);
  v.ucs_origin = transform_point(m, v.ucs_origin);
  v.ucs_x_axis = transform_direction(m, v.ucs_x_axis);
  v.ucs_y_axis = transform_direction(m, v.ucs_y_axis);
}

void transform_tolerance(Tolerance& t, const Matrix4& m) {
  t.common.release_cached_geometry();
  // Height and gap are plain lengths without a direction of their own, so both follow the X scale.
  const double s = matrix_x_scale(m);
  t.insertion_point = transform_point(m, t.insertion_point);
  t.x_direction = transform_direction(m, t.x_direction);
  t.normal = transform_direction(m, t.normal);
  t.height *= s;
  t.gap *= s;
}

}  // namespace kestrand
