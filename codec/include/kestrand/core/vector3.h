// Vector3: the codec's point, direction and normal value (three doubles).
#pragma once

#include <cmath>

namespace kestrand {

// Component-wise arithmetic on three doubles, returned by value except in the compound
// assignments, which change the object in place. Length, distance and normalisation all go through
// `dot`, and no operation applies a tolerance.
struct Vector3 {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;

  constexpr Vector3() = default;
  constexpr Vector3(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}

  // Exact comparison per component: 0.0 equals -0.0, and a vector holding NaN is unequal even to
  // itself.
  friend constexpr bool operator==(const Vector3&, const Vector3&) = default;

  constexpr Vector3 operator+(const Vector3& o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vector3 operator-(const Vector3& o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vector3 operator-() const { return {-x, -y, -z}; }
  constexpr Vector3 operator*(double s) const { return {x * s, y * s, z * s}; }
  // The divisor is not checked; zero gives infinities or NaN, so callers test it first, as
  // `normalized_or_self` does.
  constexpr Vector3 operator/(double s) const { return {x / s, y / s, z / s}; }
  friend constexpr Vector3 operator*(double s, const Vector3& v) { return v * s; }
  constexpr Vector3& operator+=(const Vector3& o) {
    x += o.x;
    y += o.y;
    z += o.z;
    return *this;
  }
  constexpr Vector3& operator-=(const Vector3& o) {
    x -= o.x;
    y -= o.y;
    z -= o.z;
    return *this;
  }
  constexpr Vector3& operator*=(double s) {
    x *= s;
    y *= s;
    z *= s;
    return *this;
  }

  constexpr double dot(const Vector3& o) const { return x * o.x + y * o.y + z * o.z; }
  // Order matters: (1,0,0) cross (0,1,0) gives (0,0,1), and swapping the operands negates it.
  // Parallel inputs give zero.
  constexpr Vector3 cross(const Vector3& o) const {
    return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x};
  }
  constexpr double length_squared() const { return dot(*this); }
  double length() const { return std::sqrt(length_squared()); }

  // Divided by its length when the squared length is above zero; a zero (or NaN)
  // vector comes back unchanged.
  Vector3 normalized_or_self() const {
    const double s = length_squared();
    // NaN also fails this test. For (3,4,0), s is 25 and the result is (0.6,0.8,0).
    if (s > 0.0) return *this / std::sqrt(s);
    return *this;
  }

  bool is_finite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }
  double distance(const Vector3& o) const { return (*this - o).length(); }
};

}  // namespace kestrand
