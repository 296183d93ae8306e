// Matrix4: a 4x4 row-major matrix of doubles, the one form of every geometric
// change the codec applies to an entity. Points are column vectors, so the
// translation is the last column (m[3], m[7], m[11]) and mul(A, B) applies B first.
#pragma once

#include <array>

#include "kestrand/core/vector3.h"

namespace kestrand {

struct Matrix4 {
  std::array<double, 16> m{1.0, 0.0, 0.0, 0.0,  //
                           0.0, 1.0, 0.0, 0.0,  //
                           0.0, 0.0, 1.0, 0.0,  //
                           0.0, 0.0, 0.0, 1.0};

  static constexpr Matrix4 identity() { return Matrix4{}; }
  static constexpr Matrix4 translation(const Vector3& p) {
    Matrix4 r;
    r.m[3] = p.x;
    r.m[7] = p.y;
    r.m[11] = p.z;
    return r;
  }
  static constexpr Matrix4 scaling(const Vector3& s) {
    Matrix4 r;
    r.m[0] = s.x;
    r.m[5] = s.y;
    r.m[10] = s.z;
    return r;
  }
  static constexpr Matrix4 uniform_scaling(double f) { return scaling({f, f, f}); }
  // T(p) diag(s) T(-p): scaling about a point.
  static constexpr Matrix4 scaling_about(const Vector3& s, const Vector3& p) {
    return mul(translation(p), mul(scaling(s), translation(-p)));
  }

  // The ordinary row-major product A B.
  static constexpr Matrix4 mul(const Matrix4& a, const Matrix4& b) {
    Matrix4 r;
    for (int row = 0; row < 4; ++row) {
      for (int col = 0; col < 4; ++col) {
        double sum = 0.0;
        for (int k = 0; k < 4; ++k) sum += a.m[row * 4 + k] * b.m[k * 4 + col];
        r.m[row * 4 + col] = sum;
      }
    }
    return r;
  }

  constexpr double operator[](int i) const { return m[static_cast<std::size_t>(i)]; }
  constexpr double& operator[](int i) { return m[static_cast<std::size_t>(i)]; }
  constexpr double at(int row, int col) const { return m[static_cast<std::size_t>(row * 4 + col)]; }

  friend constexpr bool operator==(const Matrix4&, const Matrix4&) = default;
};

}  // namespace kestrand
