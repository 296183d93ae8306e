/*
 * Cuts polylines, unbounded lines and triangle lists against an axis-aligned rectangle or against
 * a ring of free shape. For a ring, build_clip_region runs first: it cleans the ring, files its
 * edges into 64 horizontal bands and triangulates it, and the region functions read that prepared
 * data. Polylines are cut by finding parameters along each segment and joining the surviving
 * pieces into runs. Triangles are cut by one half-plane after another and fanned back into
 * triangles.
 */
#include "vorn/geom/clip.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "vorn/geom/even_odd_fill.h"

namespace vorn::geom {
namespace {

constexpr double kMaxDouble = std::numeric_limits<double>::max();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Two finite ends can lie so far apart that their difference overflows. The span then saturates at
// the largest double, so that sizes derived from it start from a finite number.
double span_of(double lo, double hi) {
  const double d = hi - lo;
  return (std::isinf(d) && std::isfinite(lo) && std::isfinite(hi)) ? kMaxDouble : d;
}

double centre_of(double lo, double hi) {
  // With ends of opposite sign, hi - lo could overflow, so each half is taken first. With equal
  // signs the difference can't overflow and the form below is used.
  if ((lo < 0.0) != (hi < 0.0)) return hi / 2.0 + lo / 2.0;
  return lo + (hi - lo) / 2.0;
}

// Clamps to the bands 0 to 63. The top edge of a region gives a quotient of about 64 and lands in
// band 63; negative, NaN and infinite values go to band 0.
std::size_t band_index(double value) {
  if (std::isfinite(value) && value > 0.0) return std::min<std::size_t>(static_cast<std::size_t>(value), 63);
  return 0;
}

ClipRect bounds_of(std::span<const Vec2> points) {
  // The box starts inverted, so with no finite point it stays inverted, with its minimum above its
  // maximum.
  ClipRect b{kInf, kInf, -kInf, -kInf};
  for (const Vec2 p : points) {
    if (!p.is_finite()) continue;
    b.min_x = std::min(b.min_x, p.x);
    b.min_y = std::min(b.min_y, p.y);
    b.max_x = std::max(b.max_x, p.x);
    b.max_y = std::max(b.max_y, p.y);
  }
  return b;
}

// Boxes that only touch count as overlapping.
bool overlaps(const ClipRect& a, const ClipRect& b) {
  return !(a.max_x < b.min_x || b.max_x < a.min_x || a.max_y < b.min_y || b.max_y < a.min_y);
}

// Joins piece [a, b] to the current run (see clip_polyline_to_rect).
void join_piece(Pieces& out, std::vector<Vec2>& run, Vec2 a, Vec2 b) {
  if (!run.empty() && distance(run.back(), a) <= 1e-12) {
    run.push_back(b);
    return;
  }
  if (run.size() >= 2) out.push_back(std::move(run));
  // A moved-from vector has an unspecified state, so it is cleared before it is filled again.
  run.clear();
  run.push_back(a);
  run.push_back(b);
}

void end_run(Pieces& out, std::vector<Vec2>& run) {
  if (run.size() >= 2) out.push_back(std::move(run));
  run.clear();
}

// Clips a closed polygon against one half-plane. The last point connects back to the first without
// being repeated, in the input and in the output. Each edge emits its end point rather than its
// start, so no corner is emitted twice. intersect is called only for an edge whose ends lie on
// different sides.
template <typename Inside, typename Intersect>
std::vector<Vec2> sutherland_hodgman_pass(const std::vector<Vec2>& in, Inside inside, Intersect intersect) {
  std::vector<Vec2> out;
  const std::size_t n = in.size();
  for (std::size_t i = 0; i < n; ++i) {
    const Vec2 s = in[i];
    const Vec2 e = in[(i + 1) % n];
    const bool si = inside(s);
    const bool ei = inside(e);
    if (si && ei) {
      out.push_back(e);
    } else if (si && !ei) {
      out.push_back(intersect(s, e));
    } else if (!si && ei) {
      out.push_back(intersect(s, e));
      out.push_back(e);
    }
  }
  return out;
}

// Splits a convex polygon into triangles around its first corner; five corners give three
// triangles, or nine points. Polygons with fewer than three corners add nothing.
void emit_fan(const std::vector<Vec2>& poly, std::vector<Vec2>& out) {
  if (poly.size() <= 2) return;
  for (std::size_t i = 1; i + 1 < poly.size(); ++i) {
    out.push_back(poly[0]);
    out.push_back(poly[i]);
    out.push_back(poly[i + 1]);
  }
}

// Cuts each segment at its ring crossings, tests the midpoint of every span between cuts, and
// keeps the spans on the wanted side. Kept spans that meet end to end grow into one run, so a line
// that stays on the wanted side comes out as one polyline instead of many segments.
template <bool Inside>
Pieces clip_polyline_region_walk(const ClipRegion& region, std::span<const Vec2> points) {
  Pieces out;
  if (points.size() < 2) return out;
  std::vector<Vec2> run;
  const bool bounds_valid = region.bounds.valid();
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    const Vec2 a = points[i];
    const Vec2 b = points[i + 1];
    if (!a.is_finite() || !b.is_finite()) {
      end_run(out, run);
      continue;
    }
    // A segment that misses the bounding box can't touch the ring. The inside walk drops it and
    // the outside walk keeps it whole, with no crossing test.
    const bool misses = !bounds_valid || !clip_param_range(region.bounds, a, b - a, 0.0, 1.0);
    if (misses) {
      if (Inside) {
        end_run(out, run);
      } else {
        join_piece(out, run, a, b);
      }
      continue;
    }
    std::vector<double> ts{0.0};
    const auto crossings = region_crossings(region, a, b);
    ts.insert(ts.end(), crossings.begin(), crossings.end());
    ts.push_back(1.0);
    bool any = false;
    for (std::size_t k = 0; k + 1 < ts.size(); ++k) {
      const double t = ts[k];
      const double t2 = ts[k + 1];
      if (!(t2 - t > 1e-12)) continue;
      // No crossing lies inside a span, so its midpoint decides for the whole span. Crossings at
      // 0.25 and 0.75 give three spans, tested at 0.125, 0.5 and 0.875.
      const Vec2 m = a + (b - a) * ((t + t2) / 2.0);
      if (region_contains(region, m.x, m.y) != Inside) continue;
      join_piece(out, run, a + (b - a) * t, a + (b - a) * t2);
      any = true;
    }
    if (!any) end_run(out, run);
  }
  if (run.size() > 1) out.push_back(std::move(run));
  return out;
}

}  // namespace

// Returns the usable ring or nothing. It thins an oversized ring, drops non-finite points and
// neighbours within 1e-12, removes a repeated closing point, and then rejects what has fewer than
// three points, no width or height, or almost no area.
std::optional<std::vector<Vec2>> sanitize_clip_ring(std::vector<Vec2> points) {
  const std::size_t n = points.size();
  std::vector<Vec2> taken;
  if (n > kClipRingMaxPoints) {
    // The stride is the quotient rounded up, so the thinned ring never exceeds the limit. One
    // point more than twice the limit gives a stride of 3, not 2.
    const std::size_t k = (n + kClipRingMaxPoints - 1) / kClipRingMaxPoints;
    for (std::size_t i = 0; i < n; i += k) taken.push_back(points[i]);
  } else {
    taken = std::move(points);
  }
  std::vector<Vec2> kept;
  kept.reserve(taken.size());
  for (const Vec2 p : taken) {
    if (!p.is_finite()) continue;
    if (!kept.empty() && distance(kept.back(), p) <= 1e-12) continue;
    kept.push_back(p);
  }
  while (kept.size() > 1 && distance(kept.back(), kept.front()) <= 1e-12) kept.pop_back();
  if (kept.size() <= 2) return std::nullopt;
  const ClipRect b = bounds_of(kept);
  if (!(span_of(b.min_x, b.max_x) > 1e-12) || !(span_of(b.min_y, b.max_y) > 1e-12)) return std::nullopt;
  double area = 0.0;
  const Vec2 o = kept.front();
  // Measuring from the first vertex keeps precision for a ring far from the origin. The sum is
  // signed: either orientation passes, but lobes that cancel do not. The ring (0,0), (1,1), (1,0),
  // (0,1) adds -1 and 1, and is rejected.
  for (std::size_t i = 1; i + 1 < kept.size(); ++i) area += cross(kept[i] - o, kept[i + 1] - o);
  if (!(std::fabs(area * 0.5) > 1e-18)) return std::nullopt;
  return kept;
}

std::optional<ClipRegion> build_clip_region(std::span<const Vec2> points) {
  auto ring = sanitize_clip_ring(std::vector<Vec2>(points.begin(), points.end()));
  if (!ring) return std::nullopt;
  ClipRegion region;
  region.ring = std::move(*ring);
  region.bounds = bounds_of(region.ring);
  double height = region.bounds.max_y - region.bounds.min_y;
  if (std::isinf(height) && std::isfinite(region.bounds.min_y) && std::isfinite(region.bounds.max_y))
    height = kMaxDouble;
  region.band_height = height * (1.0 / 64.0);
  const std::size_t n = region.ring.size();
  for (std::size_t i = 0; i < n; ++i) {
    const Vec2 a = region.ring[i];
    const Vec2 b = region.ring[(i + 1) % n];
    const std::size_t lo = band_index((std::min(a.y, b.y) - region.bounds.min_y) / region.band_height);
    const std::size_t hi = band_index((std::max(a.y, b.y) - region.bounds.min_y) / region.band_height);
    // An edge is listed in every band its y range touches, so a point test needs to read only one
    // band. With a band height of 1 and the bottom at 0, an edge from y = 2.5 to y = 5.1 goes into
    // bands 2 to 5. The stored index names the edge's first vertex.
    for (std::size_t k = lo; k <= hi; ++k) region.bands[k].push_back(static_cast<std::uint32_t>(i));
  }
  const std::vector<std::vector<Vec2>> rings{region.ring};
  const std::vector<Vec2> tris = fill_rings_even_odd(rings);
  for (std::size_t i = 0; i + 2 < tris.size(); i += 3) {
    RegionTriangle t{{tris[i], tris[i + 1], tris[i + 2]}, bounds_of(std::span<const Vec2>(&tris[i], 3))};
    // Triangles without width or height cover no area, so they are left out of the clipping work.
    if (span_of(t.bounds.min_x, t.bounds.max_x) > 0.0 && span_of(t.bounds.min_y, t.bounds.max_y) > 0.0)
      region.triangles.push_back(t);
  }
  return region;
}

bool region_contains(const ClipRegion& region, double x, double y) {
  if (!std::isfinite(x) || !std::isfinite(y)) return false;
  if (!region.bounds.contains({x, y})) return false;
  const std::size_t band = band_index((y - region.bounds.min_y) / region.band_height);
  bool inside = false;
  const std::size_t n = region.ring.size();
  for (const std::uint32_t i : region.bands[band]) {
    if (i >= n) continue;
    const Vec2 a = region.ring[i];
    const Vec2 b = region.ring[(i + 1) % n];
    // Even-odd test with a ray towards +x. The strict comparison on both ends counts a vertex
    // shared by a rising pair of edges once, not twice, and skips horizontal edges, which also
    // keeps the division below from having a zero divisor.
    if ((y < a.y) == (y < b.y)) continue;
    const double cx = (y - a.y) * (b.x - a.x) / (b.y - a.y) + a.x;
    if (x < cx) inside = !inside;
  }
  return inside;
}

// Returns the sorted parameters along a to b where the segment meets the ring. Both ends are
// excluded, so a segment that only starts or stops on the ring reports no crossing there.
std::vector<double> region_crossings(const ClipRegion& region, Vec2 a, Vec2 b) {
  std::vector<double> ts;
  const std::size_t lo = band_index((std::min(a.y, b.y) - region.bounds.min_y) / region.band_height);
  const std::size_t hi = band_index((std::max(a.y, b.y) - region.bounds.min_y) / region.band_height);
  const Vec2 r = b - a;
  const std::size_t n = region.ring.size();
  for (std::size_t band = lo; band <= hi; ++band) {
    for (const std::uint32_t i : region.bands[band]) {
      if (i >= n) continue;
      const Vec2 q = region.ring[i];
      const Vec2 s = region.ring[(i + 1) % n] - q;
      const double den = cross(r, s);
      // Parallel edges give no crossing, so a segment running along an edge is cut only where
      // other edges meet it.
      if (std::fabs(den) < 1e-300) continue;
      const double t = cross(q - a, s) / den;
      const double u = cross(q - a, r) / den;
      if (t > 0.0 && t < 1.0 && u >= -1e-12 && u <= 1.0 + 1e-12) ts.push_back(t);
    }
  }
  sort_total_order(ts);
  std::vector<double> out;
  // The same hit can turn up several times, because an edge is listed in several bands and a ring
  // vertex belongs to two edges. Sorting first puts such repeats side by side, where this
  // comparison merges them.
  for (double t : ts)
    if (out.empty() || t - out.back() > 1e-12) out.push_back(t);
  return out;
}

// Narrows the range t0 to t1 of p + d * t to the part within the rectangle, one axis after the
// other; the second axis starts from what the first one left. For p = (0, 0), d = (10, 0) and x
// from 2 to 5, the range 0 to 1 becomes 0.2 to 0.5, provided y = 0 lies within the rectangle.
std::optional<std::pair<double, double>> clip_param_range(const ClipRect& rect, Vec2 p, Vec2 d, double t0,
                                                          double t1) {
  auto axis = [&](double pv, double dv, double lo, double hi) {
    if (dv != 0.0) {
      const double ta = (lo - pv) / dv;
      const double tb = (hi - pv) / dv;
      const double enter = dv > 0.0 ? ta : tb;
      const double leave = dv > 0.0 ? tb : ta;
      if (t1 < enter) return false;
      if (t0 < enter) t0 = enter;
      if (t0 > leave) return false;
      if (t1 > leave) t1 = leave;
      return true;
    }
    // Without movement along this axis the range is unaffected; the line is either within the two
    // limits, borders included, or misses altogether.
    return !(pv < lo || pv > hi);
  };
  if (!axis(p.x, d.x, rect.min_x, rect.max_x)) return std::nullopt;
  if (!axis(p.y, d.y, rect.min_y, rect.max_y)) return std::nullopt;
  if (std::isfinite(t0) && std::isfinite(t1) && t0 <= t1) return std::pair{t0, t1};
  return std::nullopt;
}

std::optional<std::array<Vec2, 2>> clip_line_to_rect(bool ray, const ClipRect& rect, Vec2 p, Vec2 d) {
  if (!rect.valid() || !p.is_finite() || !d.is_finite() || (d.x == 0.0 && d.y == 0.0)) return std::nullopt;
  const double w = span_of(rect.min_x, rect.max_x);
  const double h = span_of(rect.min_y, rect.max_y);
  const Vec2 c{centre_of(rect.min_x, rect.max_x), centre_of(rect.min_y, rect.max_y)};
  // The distance to the centre plus the width and height, doubled, reaches past the rectangle from
  // p, so a finite parameter range can stand in for the endless line. Dividing by the length of d
  // turns it into units of d.
  const double extent = (w + h + distance(p, c)) * 2.0;
  const double t = extent / std::max(d.length(), 1e-300);
  const auto range = clip_param_range(rect, p, d, ray ? 0.0 : -t, t);
  if (!range) return std::nullopt;
  return std::array<Vec2, 2>{p + d * range->first, p + d * range->second};
}

Pieces clip_polyline_to_rect(std::span<const Vec2> points, const ClipRect& rect) {
  Pieces out;
  if (!rect.valid()) return out;
  // A polyline wholly within the rectangle is copied unchanged, which keeps its points exact. A
  // single point yields no piece.
  if (std::all_of(points.begin(), points.end(), [&](Vec2 p) { return rect.contains(p); })) {
    if (points.size() >= 2) out.emplace_back(points.begin(), points.end());
    return out;
  }
  if (points.size() < 2) return out;
  std::vector<Vec2> run;
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    const Vec2 s = points[i];
    const Vec2 e = points[i + 1];
    std::optional<std::pair<double, double>> range;
    if (s.is_finite() && e.is_finite()) range = clip_param_range(rect, s, e - s, 0.0, 1.0);
    if (!range) {
      end_run(out, run);
      continue;
    }
    const Vec2 a = s + (e - s) * range->first;
    const Vec2 b = s + (e - s) * range->second;
    join_piece(out, run, a, b);
    // If the piece stops short of the segment's end, the line has left the rectangle, so the next
    // piece must start a new run.
    if (!(distance(b, e) <= 1e-12)) end_run(out, run);
  }
  end_run(out, run);
  return out;
}

std::vector<Vec2> clip_polygon_to_rect(std::span<const Vec2> points, const ClipRect& rect) {
  if (!rect.valid() || points.empty()) return {};
  std::vector<Vec2> poly(points.begin(), points.end());
  // Finds where an edge meets the clip line, as a fraction from s to e. A non-finite quotient
  // falls back to the start point, and clamping keeps rounding from pushing the result off the
  // edge.
  auto param = [](double clip, double s, double e) {
    double t = (clip - s) / (e - s);
    if (!std::isfinite(t)) return 0.0;
    return std::clamp(t, 0.0, 1.0);
  };
  auto lerp = [](Vec2 s, Vec2 e, double t) { return s + (e - s) * t; };
  // Each pass works on the output of the one before. For a concave polygon the result can contain
  // edges that run back along the rectangle's border.
  poly = sutherland_hodgman_pass(
      poly, [&](Vec2 p) { return p.x >= rect.min_x; },
      [&](Vec2 s, Vec2 e) { return lerp(s, e, param(rect.min_x, s.x, e.x)); });
  if (poly.empty()) return poly;
  poly = sutherland_hodgman_pass(
      poly, [&](Vec2 p) { return p.x <= rect.max_x; },
      [&](Vec2 s, Vec2 e) { return lerp(s, e, param(rect.max_x, s.x, e.x)); });
  if (poly.empty()) return poly;
  poly = sutherland_hodgman_pass(
      poly, [&](Vec2 p) { return p.y >= rect.min_y; },
      [&](Vec2 s, Vec2 e) { return lerp(s, e, param(rect.min_y, s.y, e.y)); });
  if (poly.empty()) return poly;
  poly = sutherland_hodgman_pass(
      poly, [&](Vec2 p) { return p.y <= rect.max_y; },
      [&](Vec2 s, Vec2 e) { return lerp(s, e, param(rect.max_y, s.y, e.y)); });
  return poly;
}

std::vector<Vec2> clip_triangles_to_rect(std::span<const Vec2> points, const ClipRect& rect) {
  std::vector<Vec2> out;
  if (points.size() < 3) return out;
  for (std::size_t i = 0; i + 2 < points.size(); i += 3) {
    const auto tri = points.subspan(i, 3);
    if (rect.contains(tri[0]) && rect.contains(tri[1]) && rect.contains(tri[2])) {
      out.insert(out.end(), tri.begin(), tri.end());
      continue;
    }
    // Each of the four cuts adds at most one corner to a triangle, so at most seven corners, or
    // five triangles, come out. One or two leftover points at the end of the input are ignored.
    emit_fan(clip_polygon_to_rect(tri, rect), out);
  }
  return out;
}

Pieces clip_polyline_to_region(const ClipRegion& region, std::span<const Vec2> points) {
  return clip_polyline_region_walk<true>(region, points);
}

Pieces clip_polyline_outside_region(const ClipRegion& region, std::span<const Vec2> points) {
  return clip_polyline_region_walk<false>(region, points);
}

Pieces clip_line_outside_region(const ClipRegion& region, bool ray, Vec2 p, Vec2 d) {
  const double len = d.length();
  if (!p.is_finite() || !d.is_finite() || len < 1e-300) return {};
  double w = 0.0;
  double h = 0.0;
  Vec2 c{0.0, 0.0};
  if (region.bounds.valid()) {
    w = span_of(region.bounds.min_x, region.bounds.max_x);
    h = span_of(region.bounds.min_y, region.bounds.max_y);
    c = {centre_of(region.bounds.min_x, region.bounds.max_x), centre_of(region.bounds.min_y, region.bounds.max_y)};
  }
  // The endless line is replaced by a segment that runs well past the region on either side, so
  // the returned outer pieces are long but finite.
  const double l = (distance(p, c) + w + h) * 4.0 + 1'000'000.0;
  const Vec2 u = d / len;
  const Vec2 segment[2] = {ray ? p : p - u * l, p + u * l};
  return clip_polyline_outside_region(region, segment);
}

std::vector<Vec2> clip_triangles_to_region(const ClipRegion& region, std::span<const Vec2> points) {
  std::vector<Vec2> out;
  if (points.size() < 3 || !region.bounds.valid()) return out;
  for (std::size_t i = 0; i + 2 < points.size(); i += 3) {
    const auto tri = points.subspan(i, 3);
    const ClipRect tb = bounds_of(tri);
    if (!overlaps(tb, region.bounds)) continue;
    // Three corners inside are not enough for a concave ring, since an edge could span a notch.
    // Only a triangle whose edges also cross nothing is passed through uncut.
    const bool inside = region_contains(region, tri[0].x, tri[0].y) && region_contains(region, tri[1].x, tri[1].y) &&
                        region_contains(region, tri[2].x, tri[2].y) && region_crossings(region, tri[0], tri[1]).empty() &&
                        region_crossings(region, tri[1], tri[2]).empty() &&
                        region_crossings(region, tri[2], tri[0]).empty();
    if (inside) {
      out.insert(out.end(), tri.begin(), tri.end());
      continue;
    }
    // Any other triangle is intersected with each triangle of the region in turn, so one input
    // triangle may come back as many small ones.
    for (const RegionTriangle& rt : region.triangles) {
      if (!overlaps(rt.bounds, tb)) continue;
      Vec2 a = rt.corners[0];
      Vec2 b = rt.corners[1];
      Vec2 c = rt.corners[2];
      const double g = cross(b - a, c - a);
      std::array<std::pair<Vec2, Vec2>, 3> clip_edges{{{a, b}, {b, c}, {c, a}}};
      // Reversing the edges of a clockwise triangle puts its interior on the left of every edge,
      // which the side test below relies on.
      if (g < 0.0)
        for (auto& e : clip_edges) std::swap(e.first, e.second);
      std::vector<Vec2> poly(tri.begin(), tri.end());
      for (const auto& [s, e] : clip_edges) {
        auto side = [&](Vec2 p) { return cross(e - s, p - s); };
        std::vector<Vec2> next;
        const std::size_t n = poly.size();
        for (std::size_t k = 0; k < n; ++k) {
          const Vec2 p = poly[k];
          const Vec2 q = poly[(k + 1) % n];
          const double sp = side(p);
          const double sq = side(q);
          const bool pi = sp >= 0.0;
          const bool qi = sq >= 0.0;
          auto intersect = [&](bool& ok) {
            // The signed distances at both ends give the cut: 3 and -1 put it at 0.75 of the way
            // from p to q.
            const double t = sp / (sp - sq);
            ok = std::isfinite(t);
            return p + (q - p) * t;
          };
          bool ok = false;
          if (pi && qi) {
            next.push_back(q);
          } else if (pi && !qi) {
            const Vec2 x = intersect(ok);
            if (ok) next.push_back(x);
          } else if (!pi && qi) {
            const Vec2 x = intersect(ok);
            if (ok) next.push_back(x);
            next.push_back(q);
          }
        }
        poly = std::move(next);
        if (poly.size() <= 2) break;
      }
      if (poly.size() > 2) emit_fan(poly, out);
      // Past six million points the work stops and returns what has been gathered so far.
      if (out.size() > 6'000'000) return out;
    }
  }
  return out;
}

std::vector<Vec2> clip_triangles_outside_region(const ClipRegion& region, std::span<const Vec2> points) {
  std::vector<Vec2> out;
  if (points.size() < 3) return out;
  for (std::size_t i = 0; i + 2 < points.size(); i += 3) {
    const auto tri = points.subspan(i, 3);
    const bool inside = region_contains(region, tri[0].x, tri[0].y) && region_contains(region, tri[1].x, tri[1].y) &&
                        region_contains(region, tri[2].x, tri[2].y) && region_crossings(region, tri[0], tri[1]).empty() &&
                        region_crossings(region, tri[1], tri[2]).empty() &&
                        region_crossings(region, tri[2], tri[0]).empty();
    // Triangles are judged whole: one is dropped only if it lies fully inside, and one that
    // straddles the ring is returned uncut.
    if (!inside) out.insert(out.end(), tri.begin(), tri.end());
  }
  return out;
}

ClipRect quad_bounds(Vec2 p0, Vec2 p1, Vec2 p2, Vec2 p3) {
  const Vec2 pts[4] = {p0, p1, p2, p3};
  return bounds_of(pts);
}

}  // namespace vorn::geom
