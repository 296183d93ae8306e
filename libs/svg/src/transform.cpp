// The transform attribute and transform composition.
#include <cmath>
#include <numbers>

#include "number_p.h"
#include "vorn/svg/reader.h"
#include "vorn/base/angle_units.h"

namespace vorn::svg {

// The offset of m passes through this transform's linear part before e and f are added: scale(2)
// composed with translate(5,0) gives e = 10, while translate(5,0) composed with scale(2) keeps e =
// 5.
Transform Transform::then_inner(const Transform& m) const {
  // this × m: m is applied to the point first.
  return {a * m.a + c * m.b,     b * m.a + d * m.b,     a * m.c + c * m.d,
          b * m.c + d * m.d,     a * m.e + c * m.f + e, b * m.e + d * m.f + f};
}

// An empty list gives the identity; one malformed, unknown or miscounted entry rejects the whole
// list, including the entries before it.
std::optional<Transform> parse_transform(std::string_view s) {
  using detail::scan_number;
  using detail::skip_separator;
  using detail::skip_space;
  Transform total;
  std::size_t i = 0;
  while (true) {
    skip_separator(s, i);
    if (i >= s.size()) break;
    std::size_t name_start = i;
    while (i < s.size() && ((s[i] >= 'a' && s[i] <= 'z') || (s[i] >= 'A' && s[i] <= 'Z'))) ++i;
    const std::string_view name = s.substr(name_start, i - name_start);
    skip_space(s, i);
    if (i >= s.size() || s[i] != '(') return std::nullopt;
    ++i;
    double v[6];
    int n = 0;
    while (true) {
      skip_separator(s, i);
      if (i < s.size() && s[i] == ')') {
        ++i;
        break;
      }
      // The count is tested before scanning, so a seventh number is refused without writing past
      // the end of v.
      if (n == 6 || !scan_number(s, i, v[n])) return std::nullopt;
      ++n;
    }
    Transform t;
    constexpr double deg = kRadiansPerDegree;
    if (name == "matrix") {
      if (n != 6) return std::nullopt;
      t = {v[0], v[1], v[2], v[3], v[4], v[5]};
    } else if (name == "translate") {
      if (n != 1 && n != 2) return std::nullopt;
      t.e = v[0];
      t.f = n == 2 ? v[1] : 0.0;
    } else if (name == "scale") {
      if (n != 1 && n != 2) return std::nullopt;
      t.a = v[0];
      t.d = n == 2 ? v[1] : v[0];
    } else if (name == "rotate") {
      if (n != 1 && n != 3) return std::nullopt;
      const double cs = std::cos(v[0] * deg), sn = std::sin(v[0] * deg);
      t = {cs, sn, -sn, cs, 0, 0};
      if (n == 3) {
        Transform to{1, 0, 0, 1, v[1], v[2]}, back{1, 0, 0, 1, -v[1], -v[2]};
        // Read from right to left: the centre moves to the origin, the turn happens, the centre
        // moves back. rotate(90 1 1) takes (2,1) to (1,0), then (0,1), then (1,2).
        t = to.then_inner(t).then_inner(back);
      }
    } else if (name == "skewX") {
      if (n != 1) return std::nullopt;
      t.c = std::tan(v[0] * deg);
    } else if (name == "skewY") {
      if (n != 1) return std::nullopt;
      t.b = std::tan(v[0] * deg);
    } else {
      return std::nullopt;
    }
    // Each entry goes on the inner side, so the last one written acts on the point first.
    total = total.then_inner(t);
  }
  return total;
}

}  // namespace vorn::svg
