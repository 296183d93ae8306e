/*
 * Turns styled polylines and filled triangles into plain triangle lists for plotting. The scene's
 * items are walked together with the line style of the same index; widened polylines come from the
 * outline builder, patterned areas from the pattern builder, and the item is then pointed at a new
 * range in fill_points. Triangles pass through emit, which drops degenerate ones and gives the
 * rest one winding. A pattern is cut from each input triangle by clipping it to bands and, for
 * some styles, to cells within the bands.
 */
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "vorn/geom/curves.h"

#include "stroke_p.h"
#include "vorn/render/scene.h"

namespace vorn::render {
namespace {

constexpr double kHalfSqrt = 0.7071067811865476;

// Writes a triangle counterclockwise whatever order its corners come in; flat or non-finite ones
// are dropped here, so callers need no checks of their own.
void emit(std::vector<Vec2>& out, Vec2 a, Vec2 b, Vec2 c) {
  const double area = cross(b - a, c - a);
  if (!std::isfinite(area) || std::fabs(area) <= 1e-300) return;
  if (area > 0.0) out.insert(out.end(), {a, b, c});
  else out.insert(out.end(), {a, c, b});
}

}  // namespace

void round_fan_triangles(std::vector<Vec2>& out, Vec2 c, double r, Vec2 a, Vec2 b) {
  const double t0 = std::atan2(a.y, a.x);
  const double t1 = std::atan2(b.y, b.x);
  double sweep = t1 - t0;
  // A direction that is not a number (a stroke whose points overflow when
  // subtracted) has no sweep: its triangles would all be dropped, and the step
  // count below must not be made from a NaN.
  if (!std::isfinite(sweep)) return;
  while (sweep > geom::kPi) sweep -= geom::kTwoPi;
  while (sweep < -geom::kPi) sweep += geom::kTwoPi;
  // About 15 degrees per triangle: a sweep of 1 radian gives ceil(3.82) = 4. The directions a and
  // b start at c, and the loops above have picked the shorter way round.
  const int n = std::clamp(static_cast<int>(std::ceil(std::fabs(sweep) * 12.0 / geom::kPi)), 1, 24);
  Vec2 prev = c + Vec2{std::cos(t0), std::sin(t0)} * r;
  for (int i = 1; i <= n; ++i) {
    const double t = t0 + i * sweep / n;
    const Vec2 q = c + Vec2{std::cos(t), std::sin(t)} * r;
    emit(out, c, prev, q);
    prev = q;
  }
}

std::vector<Vec2> stroke_outline_with_caps_joins(std::span<const Vec2> input, std::uint8_t end, std::uint8_t join,
                                                 double h) {
  std::vector<Vec2> out;
  if (!(std::isfinite(h) && h > 0.0) || input.empty()) return out;
  std::vector<Vec2> p;
  for (const Vec2 q : input) {
    if (!q.is_finite()) continue;
    if (!p.empty() && distance(p.back(), q) <= 1e-9 * h) continue;
    p.push_back(q);
  }
  std::size_t k = p.size();
  if (k == 0) return out;
  // Expects d to point outwards from the stroke with length 1; nu is its left normal of length h.
  // End 1 adds nothing, 2 a rectangle reaching h further, 4 a pointed tip, and other values a half
  // disc.
  auto cap = [&](Vec2 at, Vec2 d) {
    const Vec2 nu = Vec2{-d.y, d.x} * h;
    const Vec2 l = at + nu;
    const Vec2 r = at - nu;
    switch (end) {
      case 1: break;
      case 2: emit(out, l, r, r + d * h); emit(out, l, r + d * h, l + d * h); break;
      case 4: emit(out, l, r, at + d * h); break;
      default: {
        // Half disc from nu to -nu through at + h d, in 12 steps.
        const double a0 = std::atan2(nu.y, nu.x);
        const double dir = cross(nu, d) >= 0.0 ? 1.0 : -1.0;
        Vec2 prev = at + nu;
        for (int i = 1; i <= 12; ++i) {
          const double t = a0 + dir * geom::kPi * i / 12.0;
          const Vec2 q = at + Vec2{std::cos(t), std::sin(t)} * h;
          emit(out, at, prev, q);
          prev = q;
        }
      }
    }
  };
  // A lone point gets two opposite caps: a disc, a square or a diamond reaching h from the centre,
  // or nothing for end 1.
  if (k == 1) {
    cap(p[0], {1.0, 0.0});
    cap(p[0], {-1.0, 0.0});
    return out;
  }
  bool closed = false;
  // Dropping the repeated last point lets the modulo indexing below wrap round, so the start gets
  // a join in place of two caps.
  if (k >= 3 && distance(p.back(), p.front()) <= 1e-9 * h) {
    closed = true;
    p.pop_back();
    k = p.size();
  }
  const std::size_t segments = closed ? k : k - 1;
  for (std::size_t i = 0; i < segments; ++i) {
    const Vec2 a = p[i];
    const Vec2 b = p[(i + 1) % k];
    const Vec2 d = unit_or_zero(b - a);
    const Vec2 nu = Vec2{-d.y, d.x} * h;
    emit(out, a + nu, b - nu, a - nu);
    emit(out, a + nu, b + nu, b - nu);
  }
  const std::size_t first_join = closed ? 0 : 1;
  const std::size_t last_join = closed ? k : k - 1;
  for (std::size_t j = first_join; j < last_join; ++j) {
    const Vec2 pj = p[j];
    const Vec2 c = unit_or_zero(pj - p[(j + k - 1) % k]);
    const Vec2 e = unit_or_zero(p[(j + 1) % k] - pj);
    const double x = cross(c, e);
    // Going straight on leaves no gap. A full reversal also has a zero cross product, but its dot
    // product is negative, so it goes on to the join.
    if (std::fabs(x) <= 1e-12 && dot(c, e) > 0.0) continue;
    // The gap opens on the outside of the turn, so for a left turn (x > 0) both normals are
    // flipped to the right.
    const double s = x > 0.0 ? -h : h;
    const Vec2 g = Vec2{-c.y, c.x} * s;
    const Vec2 l = Vec2{-e.y, e.x} * s;
    const Vec2 m = pj + g;
    const Vec2 n = pj + l;
    const Vec2 b = unit_or_zero(g + l);
    // Here gb is the cosine of half the turning angle and r the miter length over h. A right-angle
    // turn gives 0.7071 and 1.414; a reversal gives b = 0 and an infinite r, which ends in the
    // flat join below.
    const double gb = dot(g, b) / h;
    const double r = gb > 1e-9 ? 1.0 / gb : std::numeric_limits<double>::infinity();
    switch (join) {
      case 1:
        if (r <= 10.0) {
          const Vec2 xpt = pj + b * (r * h);
          emit(out, pj, xpt, m);
          emit(out, pj, n, xpt);
        } else {
          emit(out, pj, m, n);
        }
        break;
      case 2: emit(out, pj, m, n); break;
      case 4: emit(out, pj, m, n); emit(out, m, n, pj + b * h); break;
      default: round_fan_triangles(out, pj, h, g, l); break;
    }
  }
  if (!closed) {
    cap(p[0], unit_or_zero(p[0] - p[1]));
    cap(p[k - 1], unit_or_zero(p[k - 1] - p[k - 2]));
  }
  return out;
}

namespace {

// One set of parallel bands: band i covers i * period to i * period + width along n. With m set,
// each band is cut into cells in the same way along m, and checker leaves out every second cell.
struct Family {
  Vec2 n;
  double period;
  double width;
  std::optional<Vec2> m;
  bool checker = false;
};

// The lengths are multiples of u, one paper millimetre in drawing units. Fill 2 has bands as wide
// as their period, so only checker opens gaps between its squares; fill 3 uses two families that
// cross. An unlisted fill gives no families and so an empty pattern.
std::vector<Family> families_of(std::uint8_t fill, double u) {
  const Vec2 d1{kHalfSqrt, kHalfSqrt};
  const Vec2 d2{kHalfSqrt, -kHalfSqrt};
  switch (fill) {
    case 2: return {{{1, 0}, 0.5 * u, 0.5 * u, Vec2{0, 1}, true}};
    case 3: return {{{0, 1}, u, 0.2 * u, std::nullopt}, {{1, 0}, u, 0.2 * u, std::nullopt}};
    case 4: return {{d1, 0.7 * u, 0.35 * u, d2}};
    case 5: return {{{0, 1}, u, u / 3.0, std::nullopt}};
    case 6: return {{d1, u, u / 3.0, std::nullopt}};
    case 7: return {{d2, u, u / 3.0, std::nullopt}};
    case 8: return {{{1, 0}, 0.5 * u, 0.2 * u, Vec2{0, 1}}};
    case 9: return {{{1, 0}, u, u / 3.0, std::nullopt}};
    default: return {};
  }
}

// Clips a convex polygon to lo <= n.p (keep_above) or n.p <= hi.
std::vector<Vec2> clip_half(const std::vector<Vec2>& poly, Vec2 n, double value, bool keep_above) {
  std::vector<Vec2> out;
  const std::size_t count = poly.size();
  for (std::size_t i = 0; i < count; ++i) {
    const Vec2 s = poly[i];
    const Vec2 e = poly[(i + 1) % count];
    // Both distances are positive on the side that is kept. An edge running from 3 to -1 is cut at
    // t = 3 / 4.
    const double ds = keep_above ? dot(n, s) - value : value - dot(n, s);
    const double de = keep_above ? dot(n, e) - value : value - dot(n, e);
    if (ds >= 0.0) out.push_back(s);
    if ((ds >= 0.0) != (de >= 0.0)) {
      const double t = ds / (ds - de);
      if (std::isfinite(t)) out.push_back(s + (e - s) * t);
    }
  }
  return out;
}

void fan(const std::vector<Vec2>& poly, std::vector<Vec2>& out) {
  for (std::size_t i = 1; i + 1 < poly.size(); ++i) emit(out, poly[0], poly[i], poly[i + 1]);
}

}  // namespace

// No value means that no pattern could be made and the caller keeps the area as it was; an empty
// list is a result with nothing to draw. The budget is reduced for the calls that follow.
std::optional<std::vector<Vec2>> fill_style_pattern(std::span<const Vec2> points, std::uint8_t fill,
                                                    std::uint64_t& budget, double u) {
  if (!(std::isfinite(u) && u > 0.0)) return std::nullopt;
  std::vector<Vec2> out;
  if (points.size() < 3) return out;
  const auto families = families_of(fill, u);
  for (std::size_t t = 0; t + 2 < points.size(); t += 3) {
    std::vector<Vec2> tri{points[t], points[t + 1], points[t + 2]};
    if (!tri[0].is_finite() || !tri[1].is_finite() || !tri[2].is_finite()) continue;
    if (cross(tri[1] - tri[0], tri[2] - tri[0]) < 0.0) std::swap(tri[1], tri[2]);
    for (const Family& f : families) {
      double lo = std::numeric_limits<double>::infinity(), hi = -lo;
      for (const Vec2 p : tri) {
        lo = std::min(lo, dot(f.n, p));
        hi = std::max(hi, dot(f.n, p));
      }
      // Starts one band early; a band that misses the triangle clips away. For lo = 0.5, hi = 3.2
      // and period 1 the bands are -1 to 3, five in all.
      const double i0 = std::floor(lo / f.period) - 1.0;
      const double i1 = std::floor(hi / f.period);
      double j0 = 0.0, j1 = 0.0;
      if (f.m) {
        double mlo = std::numeric_limits<double>::infinity(), mhi = -mlo;
        for (const Vec2 p : tri) {
          mlo = std::min(mlo, dot(*f.m, p));
          mhi = std::max(mhi, dot(*f.m, p));
        }
        j0 = std::floor(mlo / f.period) - 1.0;
        j1 = std::floor(mhi / f.period);
      }
      if (!std::isfinite(i0) || !std::isfinite(i1) || !std::isfinite(j0) || !std::isfinite(j1)) return std::nullopt;
      const double cells = (i1 - i0 + 1.0) * (f.m ? j1 - j0 + 1.0 : 1.0);
      if (!std::isfinite(cells) || cells > static_cast<double>(budget)) return std::nullopt;
      budget -= static_cast<std::uint64_t>(cells);
      // Bands and cells are counted with integers: far from the origin a band
      // number plus one rounds back to itself, and a loop stepping the number
      // itself would never end. The counts are bounded by the cell budget.
      const auto band_steps = static_cast<std::uint64_t>(i1 - i0);
      const auto cell_steps = static_cast<std::uint64_t>(j1 - j0);
      for (std::uint64_t bi = 0; bi <= band_steps; ++bi) {
        const double i = i0 + static_cast<double>(bi);
        auto band = clip_half(tri, f.n, i * f.period, true);
        band = clip_half(band, f.n, i * f.period + f.width, false);
        if (band.size() <= 2) continue;
        if (!f.m) {
          fan(band, out);
          continue;
        }
        for (std::uint64_t bj = 0; bj <= cell_steps; ++bj) {
          const double j = j0 + static_cast<double>(bj);
          // The fabs is needed because fmod keeps the sign: a sum of -1 would give -1 and not
          // count as odd.
          if (f.checker && std::fmod(std::fabs(i + j), 2.0) == 1.0) continue;
          auto cell = clip_half(band, *f.m, j * f.period, true);
          cell = clip_half(cell, *f.m, j * f.period + f.width, false);
          if (cell.size() > 2) fan(cell, out);
        }
      }
    }
  }
  return out;
}

void Scene::expand_styled_strokes(Scene& scene, double paper_scale) {
  // A pattern fill style needs the points of glyph fills.
  for (const SceneGlyph& glyph : scene.glyphs) {
    if (glyph.item < scene.line_styles.size() && scene.line_styles[glyph.item].fill >= 2 &&
        is_deferred_glyph(scene, glyph)) {
      place_glyph_fills(scene);
      break;
    }
  }
  // Taken out before the scale is checked, so the scene ends up without styles in either case and
  // a second call changes nothing.
  std::vector<LineStyle> styles = std::move(scene.line_styles);
  scene.line_styles.clear();
  if (!(std::isfinite(paper_scale) && paper_scale > 0.0)) return;
  // Shared by all items of the call; an item whose pattern exceeds the rest stays as it was, while
  // a smaller one after it can still fit.
  std::uint64_t budget = 2'000'000;
  for (std::size_t i = 0; i < scene.items.size() && i < styles.size(); ++i) {
    SceneItem& item = scene.items[i];
    const LineStyle style = styles[i];
    std::optional<std::vector<Vec2>> result;
    if (item.kind == SceneItemKind::Triangles) {
      if (style.fill < 2) continue;
      result = fill_style_pattern(scene.item_points(item), style.fill, budget, 1.0 / paper_scale);
      if (!result) continue;
    } else if (item.kind == SceneItemKind::Polyline) {
      if (style.end == 0 && style.join == 0) continue;
      if (!(item.lineweight > 0.25f)) continue;
      // Half the width, turned from millimetres into drawing units: 0.5 mm at a paper scale of
      // 0.01 gives 25.
      result = stroke_outline_with_caps_joins(scene.item_points(item), style.end, style.join,
                                              item.lineweight * 0.5 / paper_scale);
    } else {
      continue;
    }
    const std::uint64_t f = scene.fill_points.size();
    const std::uint64_t c = result->size();
    if (f > 0xFFFFFFFFu || c > 0xFFFFFFFFu || f + c > 0xFFFFFFFFu) continue;
    // The item is rewritten in place, so its index, and with it the glyph links, stay valid. The
    // result is a separate list because growing fill_points can invalidate the span it was made
    // from.
    item.kind = SceneItemKind::Triangles;
    item.first = static_cast<std::uint32_t>(f);
    item.count = static_cast<std::uint32_t>(c);
    item.lineweight = 0.0f;
    scene.fill_points.insert(scene.fill_points.end(), result->begin(), result->end());
  }
}

}  // namespace vorn::render
