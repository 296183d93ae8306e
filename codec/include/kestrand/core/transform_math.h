// Transform math shared by every geometry operation of the codec: the test that
// decides whether a matrix is worth applying, point/vector/normal mappings, the
// object coordinate system (OCS) rule, rotation and reflection builders, and the
// carrying of an OCS angle through a matrix. All functions are pure; a builder
// that cannot make a sound matrix returns the identity.
#pragma once

#include <numbers>

#include <cstdint>
#include <optional>

#include "vorn/base/arbitrary_axis.h"
#include "kestrand/core/matrix4.h"
#include "kestrand/core/vector3.h"

namespace kestrand {

// A mirror plane as the entity interface's mirror operation takes it.
struct MirrorPlane {
  enum class Kind : std::uint64_t { PointNormal = 0, ThreePoints = 1, XY = 2, YZ = 3, XZ = 4 };
  Kind kind = Kind::XY;
  Vector3 first;   // point (PointNormal, XY, YZ, XZ) or p1 (ThreePoints)
  Vector3 second;  // normal (PointNormal) or p2 (ThreePoints)
  Vector3 third;   // p3 (ThreePoints)

  static MirrorPlane point_normal(const Vector3& point, const Vector3& normal) {
    return {Kind::PointNormal, point, normal, {}};
  }
  static MirrorPlane three_points(const Vector3& p1, const Vector3& p2, const Vector3& p3) {
    return {Kind::ThreePoints, p1, p2, p3};
  }
  static MirrorPlane xy(const Vector3& point) { return {Kind::XY, point, {}, {}}; }
  static MirrorPlane yz(const Vector3& point) { return {Kind::YZ, point, {}, {}}; }
  static MirrorPlane xz(const Vector3& point) { return {Kind::XZ, point, {}, {}}; }
};

// A rotation axis as the entity interface's rotate operation takes it. Tags 0-2:
// point and direction; 3-5: world X/Y/Z through a point; 6: the line from the
// first point to the second.
struct RotationAxis {
  std::uint64_t tag = 5;
  Vector3 first;
  Vector3 second;

  static RotationAxis point_direction(const Vector3& point, const Vector3& direction) {
    return {0, point, direction};
  }
  static RotationAxis world_x(const Vector3& point) { return {3, point, {}}; }
  static RotationAxis world_y(const Vector3& point) { return {4, point, {}}; }
  static RotationAxis world_z(const Vector3& point) { return {5, point, {}}; }
  static RotationAxis line(const Vector3& p1, const Vector3& p2) { return {6, p1, p2}; }
};

// The axes of an object coordinate system.
struct OcsAxes {
  Vector3 ax;
  Vector3 ay;
  Vector3 n;
};

// Squared-length threshold under which an axis or projected vector counts as zero.
inline constexpr double kAxisEpsilonSquared = 2.220446049250313e-16;  // 2^-52
// |w| below this is taken as 1 in the homogeneous divide.
inline constexpr double kHomogeneousEpsilon = 1e-10;
// The arbitrary-axis rule's switch value.
using vorn::kArbitraryAxisLimit;

// False for the identity (negative zero counts as zero) and for any matrix with a
// non-finite entry; true otherwise.
bool is_effective_transform(const Matrix4& m);

Vector3 transform_point(const Matrix4& m, const Vector3& p);
Vector3 transform_vector(const Matrix4& m, const Vector3& v);
// transform_vector then divided by its length when that is above zero.
Vector3 transform_direction(const Matrix4& m, const Vector3& v);
// The unit normal of the image plane (inverse transpose of the linear part), or
// the input unchanged when the linear part is singular or the result is tiny.
Vector3 transform_normal(const Matrix4& m, const Vector3& n);

// Determinant of the upper-left 3x3 block.
double linear_determinant(const Matrix4& m);
// True exactly when the linear determinant is below zero (NaN is no mirror).
bool is_mirror_transform(const Matrix4& m);
// Length of the image of the world X unit vector: the size factor for lengths.
double matrix_x_scale(const Matrix4& m);
// Length of the image of the world Y / Z unit vectors.
double matrix_y_scale(const Matrix4& m);
double matrix_z_scale(const Matrix4& m);

OcsAxes ocs_axes(const Vector3& normal);
Vector3 ocs_to_world(const OcsAxes& axes, const Vector3& p);
Vector3 world_to_ocs(const OcsAxes& axes, const Vector3& q);

// The rotation matrix about the unit axis u through the origin (no checks).
Matrix4 rotation_about_unit_axis(const Vector3& u, double angle);
Matrix4 rotation_about_axis_at_point(const Vector3& axis, const Vector3& point, double angle);
std::optional<double> rotation_angle_about_axis(const Vector3& centre, const Vector3& axis,
                                                const Vector3& from, const Vector3& to);
Matrix4 reflection_matrix(const Vector3& point, const Vector3& normal);
Matrix4 mirror_matrix_about_line(const Vector3& p1, const Vector3& p2);
Matrix4 mirror_matrix_for_plane(const MirrorPlane& plane);

// Carries an OCS rotation angle held under old_normal through m; the angle is
// updated in place (left as it was when the image direction is zero).
void transform_text_frame(double& rotation, const Vector3& old_normal, const Matrix4& m);

// Guarded matrix builders of the entity interface's rotate operations: each gives
// the matrix to hand to the transform routine, or none when the operation must
// leave the entity unchanged.
std::optional<Matrix4> rotate_matrix(const Vector3& axis, double angle);
std::optional<Matrix4> rotate_z_about_matrix(const Vector3& point, double angle);
std::optional<Matrix4> rotate_about_axis_at_matrix(const Vector3& point, const Vector3& axis, double angle);
std::optional<Matrix4> rotate_about_line_matrix(const Vector3& p1, const Vector3& p2, double angle);
std::optional<Matrix4> rotate_about_matrix(const RotationAxis& axis, double angle);
std::optional<Matrix4> rotate_z_to_matrix(const Vector3& centre, const Vector3& from, const Vector3& to);
std::optional<Matrix4> rotate_axis_to_matrix(const Vector3& centre, const Vector3& axis, const Vector3& from,
                                             const Vector3& to);
// The mirror matrices of mirror_x / mirror_y / mirror_z.
inline Matrix4 mirror_x_matrix() { return Matrix4::scaling({-1.0, 1.0, 1.0}); }
inline Matrix4 mirror_y_matrix() { return Matrix4::scaling({1.0, -1.0, 1.0}); }
inline Matrix4 mirror_z_matrix() { return Matrix4::scaling({1.0, 1.0, -1.0}); }

// Floating remainder of an angle into [0, 2 pi).
double normalize_angle_0_2pi(double angle);

// Angle constants of the geometry code; files take them with a using-declaration.
namespace angle_constants {
inline constexpr double kPi = std::numbers::pi;
inline constexpr double kTwoPi = 2.0 * std::numbers::pi;
}  // namespace angle_constants

}  // namespace kestrand
