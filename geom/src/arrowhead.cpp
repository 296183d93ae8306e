/*
 * Turns an arrowhead name into a kind, and a kind into triangles or polylines placed at a tip
 * point. A name is first reduced to lower-case letters and digits and then looked up in a fixed
 * table, so spelling variants meet in one key. The geometry builder works in a small frame made of
 * the direction, its left normal and a 45-degree slant axis, and scales the shapes by the size.
 * Filled shapes go into the triangle list, three points to a triangle, and outlines go into
 * polylines.
 */
#include "vorn/geom/arrowhead.h"

#include <cmath>
#include <string>
#include <utility>

#include "vorn/geom/curves.h"

namespace vorn::geom {
namespace {

bool is_space(unsigned char c) { return c == ' ' || (c >= 9 && c <= 13); }

std::string normalized_name(std::string_view name) {
  // Unicode white space at the ends: ASCII spaces, NBSP (C2 A0) and the
  // common three-byte spaces (E2 80 xx, E3 80 80).
  auto trim_front = [&] {
    for (;;) {
      if (!name.empty() && is_space(static_cast<unsigned char>(name.front()))) name.remove_prefix(1);
      else if (name.size() >= 2 && name.substr(0, 2) == "\xC2\xA0") name.remove_prefix(2);
      else if (name.size() >= 3 && (name.substr(0, 2) == "\xE2\x80" || name.substr(0, 3) == "\xE3\x80\x80")) name.remove_prefix(3);
      else break;
    }
  };
  auto trim_back = [&] {
    for (;;) {
      if (!name.empty() && is_space(static_cast<unsigned char>(name.back()))) name.remove_suffix(1);
      else if (name.size() >= 2 && name.substr(name.size() - 2) == "\xC2\xA0") name.remove_suffix(2);
      else if (name.size() >= 3 && (name.substr(name.size() - 3, 2) == "\xE2\x80" || name.substr(name.size() - 3) == "\xE3\x80\x80")) name.remove_suffix(3);
      else break;
    }
  };
  trim_front();
  trim_back();
  while (!name.empty() && name.front() == '_') name.remove_prefix(1);
  // Only ASCII letters and digits survive, so "_Open-30" and "open 30" both become "open30". The
  // keys of the name table must therefore be written in this reduced form or they can never match.
  std::string out;
  for (char c : name) {
    if (c >= 'A' && c <= 'Z') out += static_cast<char>(c - 'A' + 'a');
    else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) out += c;
  }
  return out;
}

Vec2 turn_ccw(Vec2 v) { return {-v.y, v.x}; }

std::vector<Vec2> circle_polyline(Vec2 c, double r) {
  std::vector<Vec2> out;
  out.reserve(25);
  for (int i = 0; i < 24; ++i) {
    const double a = kTwoPi * i / 24.0;
    out.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
  }
  // Repeating the first point, rather than evaluating the angle 2*pi, closes the outline exactly;
  // the result has 25 points.
  out.push_back(out.front());
  return out;
}

Vec2 rotate(Vec2 v, double c, double s) { return {v.x * c - v.y * s, v.x * s + v.y * c}; }

// c and s are the cosine and sine of the angle between each arm and the backward direction. The
// tip is the middle point, so both arms form one polyline.
std::vector<Vec2> open_arms(Vec2 t, Vec2 d, double length, double c, double s) {
  const Vec2 back = d * -1.0;
  return {t + rotate(back, c, s) * length, t, t + rotate(back, c, -s) * length};
}

}  // namespace

ArrowheadKind arrowhead_kind_by_name(std::string_view name) {
  static const std::pair<std::string_view, ArrowheadKind> kNames[] = {
      {"", ArrowheadKind::ClosedFilled},
      {"closedfilled", ArrowheadKind::ClosedFilled},
      {"filled", ArrowheadKind::ClosedFilled},
      {"closedblank", ArrowheadKind::ClosedBlank},
      {"blank", ArrowheadKind::ClosedBlank},
      {"closed", ArrowheadKind::Closed},
      {"dot", ArrowheadKind::Dot},
      {"dotsmall", ArrowheadKind::DotSmall},
      {"dotblank", ArrowheadKind::DotBlank},
      {"oblique", ArrowheadKind::Oblique},
      {"archtick", ArrowheadKind::ArchTick},
      {"tick", ArrowheadKind::ArchTick},
      {"architecturaltick", ArrowheadKind::ArchTick},
      {"open", ArrowheadKind::Open},
      {"open90", ArrowheadKind::Open90},
      {"rightangle", ArrowheadKind::Open90},
      {"open30", ArrowheadKind::Open30},
      {"origin", ArrowheadKind::Origin},
      {"originindicator", ArrowheadKind::Origin},
      {"origin2", ArrowheadKind::Origin2},
      {"originindicator2", ArrowheadKind::Origin2},
      {"small", ArrowheadKind::Small},
      {"boxfilled", ArrowheadKind::BoxFilled},
      {"boxblank", ArrowheadKind::BoxBlank},
      {"box", ArrowheadKind::BoxBlank},
      {"datumfilled", ArrowheadKind::DatumFilled},
      {"datumtrianglefilled", ArrowheadKind::DatumFilled},
      {"datumblank", ArrowheadKind::DatumBlank},
      {"datumtriangle", ArrowheadKind::DatumBlank},
      {"integral", ArrowheadKind::Integral},
      {"none", ArrowheadKind::None},
  };
  const std::string n = normalized_name(name);
  // An unknown name falls through the table and gets the same kind as the empty name,
  // ClosedFilled, so a caller can't tell the two apart.
  for (const auto& [key, kind] : kNames)
    if (n == key) return kind;
  return ArrowheadKind::ClosedFilled;
}

std::vector<Vec2> filled_disc_triangles(Vec2 c, double r) {
  std::vector<Vec2> out;
  out.reserve(72);
  // Each of the 24 sectors repeats the centre, since the result is a plain triangle list and not a
  // fan. Neighbouring sectors compute their shared rim angle by the same formula, so no gap opens
  // between them.
  for (int i = 0; i < 24; ++i) {
    const double a0 = kTwoPi * i / 24.0;
    const double a1 = kTwoPi * (i + 1) / 24.0;
    out.push_back(c);
    out.push_back({c.x + r * std::cos(a0), c.y + r * std::sin(a0)});
    out.push_back({c.x + r * std::cos(a1), c.y + r * std::sin(a1)});
  }
  return out;
}

ArrowheadGeometry arrowhead_geometry(ArrowheadKind kind, Vec2 t, Vec2 d, double size) {
  ArrowheadGeometry g;
  // A direction that is zero or not finite is replaced by +x. Any other d is used at its own
  // length, so the shapes have their nominal size only when d is a unit vector.
  if (!d.is_finite() || (d.x == 0.0 && d.y == 0.0)) d = {1.0, 0.0};
  const double s = std::isfinite(size) ? std::fabs(size) : 0.0;
  const Vec2 n = turn_ccw(d);
  // This is d turned 45 degrees counterclockwise and scaled by the square root of 2. It is flipped
  // to point right, or up when vertical, so both ends of a line get the same slant: (1, 0) and
  // (-1, 0) both give (1, 1) before normalization.
  Vec2 w{d.x - d.y, d.x + d.y};
  const double diff = d.x - d.y;
  if (diff < -1e-12 || (std::fabs(diff) <= 1e-12 && d.x + d.y < 0.0)) w = w * -1.0;
  const double wl = w.length();
  w = wl > 1e-9 ? w / wl : Vec2{0.0, 0.0};
  // The half-width is a sixth of the length, so the base is a third as wide as the head is long.
  auto closed_triangle = [&](double len) {
    const Vec2 b = t - d * len;
    return std::vector<Vec2>{t, b + n * (len / 6.0), b - n * (len / 6.0)};
  };
  switch (kind) {
    case ArrowheadKind::ClosedFilled:
      g.triangles = closed_triangle(s);
      break;
    case ArrowheadKind::Small:
      g.triangles = closed_triangle(s / 2.0);
      break;
    case ArrowheadKind::ClosedBlank:
    case ArrowheadKind::Closed: {
      auto tri = closed_triangle(s);
      tri.push_back(t);
      g.polylines.push_back(std::move(tri));
      if (kind == ArrowheadKind::Closed) g.polylines.push_back({t - d * s, t});
      break;
    }
    case ArrowheadKind::Dot:
      g.triangles = filled_disc_triangles(t, s / 4.0);
      break;
    case ArrowheadKind::DotSmall:
      g.triangles = filled_disc_triangles(t, s / 8.0);
      break;
    case ArrowheadKind::DotBlank:
      g.polylines.push_back(circle_polyline(t, s / 4.0));
      break;
    case ArrowheadKind::Oblique:
      g.polylines.push_back({t - w * (s / 2.0), t + w * (s / 2.0)});
      break;
    case ArrowheadKind::ArchTick: {
      const Vec2 f = w * (s / 2.0);
      const Vec2 ft = turn_ccw(f);
      const double fl = ft.length();
      // k is half the thickness, at right angles to the slant. The bar is s long and s/8 thick,
      // built from two triangles that share a diagonal.
      const Vec2 k = fl > 1e-9 ? ft / fl * (s / 16.0) : Vec2{0.0, 0.0};
      g.triangles = {t - f - k, t + f - k, t + f + k, t - f - k, t + f + k, t - f + k};
      break;
    }
    case ArrowheadKind::Open:
      g.polylines.push_back(open_arms(t, d, s, 0.9863939238321437, 0.16439898730535726));
      break;
    case ArrowheadKind::Open90:
      // The length s / sqrt(2) puts each arm end s/2 behind the tip and s/2 to the side.
      g.polylines.push_back(open_arms(t, d, s / std::sqrt(2.0), std::sqrt(0.5), std::sqrt(0.5)));
      break;
    case ArrowheadKind::Open30:
      g.polylines.push_back(open_arms(t, d, s, 0.9659258262890683, 0.25881904510252074));
      break;
    case ArrowheadKind::Origin:
      g.polylines.push_back(circle_polyline(t, s / 2.0));
      break;
    case ArrowheadKind::Origin2:
      g.polylines.push_back(circle_polyline(t, s / 2.0));
      g.polylines.push_back(circle_polyline(t, s / 4.0));
      break;
    case ArrowheadKind::BoxFilled:
    case ArrowheadKind::BoxBlank: {
      const Vec2 a = d * (s / 4.0);
      const Vec2 b = n * (s / 4.0);
      if (kind == ArrowheadKind::BoxFilled) {
        g.triangles = {t - a - b, t + a - b, t + a + b, t - a - b, t + a + b, t - a + b};
      } else {
        g.polylines.push_back({t - a - b, t + a - b, t + a + b, t - a + b, t - a - b});
      }
      break;
    }
    case ArrowheadKind::DatumFilled:
      g.triangles = {t + n * (s / 2.0), t - n * (s / 2.0), t - d * s};
      break;
    case ArrowheadKind::DatumBlank:
      g.polylines.push_back({t + n * (s / 2.0), t - n * (s / 2.0), t - d * s, t + n * (s / 2.0)});
      break;
    case ArrowheadKind::Integral: {
      std::vector<Vec2> line;
      const Vec2 wn = turn_ccw(w);
      // Seventeen points trace one sine period along the slant axis. The offset vanishes at the
      // tip and at both ends, and peaks at 0.12 * s for k = 4, where u is 0.5.
      for (int k = -8; k <= 8; ++k) {
        const double u = k / 8.0;
        line.push_back(t + w * (u * s / 2.0) + wn * (0.12 * s * std::sin(kPi * u)));
      }
      g.polylines.push_back(std::move(line));
      break;
    }
    case ArrowheadKind::None:
      break;
  }
  return g;
}

}  // namespace vorn::geom
