// Plane and space vectors, the 4x4 matrix, and the arbitrary-axis algorithm
// that turns an extrusion direction into its object coordinate system.
#pragma once

#include <array>
#include <cmath>

namespace vorn::geom {

// A 2-D point or vector.
struct Vec2 {
  double x = 0.0;
  double y = 0.0;

  friend bool operator==(const Vec2&, const Vec2&) = default;
  friend Vec2 operator+(Vec2 p, Vec2 q) { return {p.x + q.x, p.y + q.y}; }
  friend Vec2 operator-(Vec2 p, Vec2 q) { return {p.x - q.x, p.y - q.y}; }
  friend Vec2 operator-(Vec2 p) { return {-p.x, -p.y}; }
  friend Vec2 operator*(Vec2 p, double s) { return {p.x * s, p.y * s}; }
  friend Vec2 operator*(double s, Vec2 p) { return {s * p.x, s * p.y}; }
  friend Vec2 operator/(Vec2 p, double s) { return {p.x / s, p.y / s}; }
  Vec2& operator+=(Vec2 q) {
    x += q.x;
    y += q.y;
    return *this;
  }
  Vec2& operator-=(Vec2 q) {
    x -= q.x;
    y -= q.y;
    return *this;
  }

  // Length by hypot: no overflow for large components.
  double length() const { return std::hypot(x, y); }
  bool is_finite() const { return std::isfinite(x) && std::isfinite(y); }
};

inline double dot(Vec2 p, Vec2 q) { return p.x * q.x + p.y * q.y; }
inline double cross(Vec2 p, Vec2 q) { return p.x * q.y - p.y * q.x; }
inline double distance(Vec2 p, Vec2 q) { return std::hypot(p.x - q.x, p.y - q.y); }

// A 3-D point or vector.
struct Point3 {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;

  friend bool operator==(const Point3&, const Point3&) = default;
  friend Point3 operator+(Point3 p, Point3 q) { return {p.x + q.x, p.y + q.y, p.z + q.z}; }
  friend Point3 operator-(Point3 p, Point3 q) { return {p.x - q.x, p.y - q.y, p.z - q.z}; }
  friend Point3 operator*(Point3 p, double s) { return {p.x * s, p.y * s, p.z * s}; }
  friend Point3 operator*(double s, Point3 p) { return {s * p.x, s * p.y, s * p.z}; }
};

// hypot(hypot(x, y), z): the length without overflow for large components.
double vec3_length(Point3 v);
double vec3_length(double dx, double dy, double dz);

// A 4x4 matrix of doubles stored row by row (row 0 first). A point (x, y, z)
// is used as the column (x, y, z, 1); row 3 is the projective row.
struct Mat4 {
  std::array<double, 16> m{};

  static Mat4 identity();
  double operator()(int row, int column) const { return m[static_cast<unsigned>(row * 4 + column)]; }
  double& operator()(int row, int column) { return m[static_cast<unsigned>(row * 4 + column)]; }

  // Applies the matrix to a point and divides by the fourth component, taking 1
  // as the divisor when its magnitude is below 1e-300.
  Point3 apply_point(Point3 p) const;

  friend bool operator==(const Mat4&, const Mat4&) = default;
};

// The OCS-to-world matrix of an extrusion direction. A zero-length or
// non-finite direction, and the world Z direction, give the identity.
Mat4 arbitrary_axis(Point3 normal);

}  // namespace vorn::geom
