// Hatches as release 12 primitives: scan-line SOLID bands for a solid fill,
// LINE and POINT pieces along the pattern lines, or the boundary as LINEs when
// neither applies or the pieces would be too many.
#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "io/dxf/writer/r12/r12_curve_sampling.h"
#include "vorn/base/text.h"

namespace kestrand {
namespace {

// Beyond this many pieces a hatch is drawn as its outline, which bounds the output for a dense
// pattern or a very detailed fill.
constexpr std::uint64_t kR12HatchPieceLimit = 200000;
// The widest allowed gap between the first and last line number of one pattern family, tested
// before the lines are walked.
constexpr std::uint64_t kR12HatchLineRange = 200000;

// The IEEE 754 total order as an integer key.
std::int64_t total_order_key(double value) {
  // Read as integers, positive doubles already sort by value, but negative ones sort backwards;
  // flipping all their bits except the sign puts them right. Thus -0.0 gets key -1 and 0.0 key 0.
  // NaNs get a definite place too, so sorting stays well defined where a plain less-than would
  // break the rules of std::sort.
  const auto bits = std::bit_cast<std::int64_t>(value);
  return bits < 0 ? bits ^ std::numeric_limits<std::int64_t>::max() : bits;
}

bool total_order_less(double a, double b) { return total_order_key(a) < total_order_key(b); }

// Converting a double outside the integer's range is undefined behaviour in C++, so values at or
// beyond the limits are pinned to them and NaN becomes 0.
std::int64_t saturating_int64(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 9.2233720368547758e18) return std::numeric_limits<std::int64_t>::max();
  if (value <= -9.2233720368547758e18) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(value);
}

// Holds what the pieces of one hatch share. The points given to it are in the hatch's object
// coordinate system; LINEs and POINTs are turned into world coordinates here, while the SOLID
// bands keep object coordinates and carry the normal along.
struct HatchPieceMaker {
  CadEntityCommon common;
  double elevation = 0.0;
  Vector3 normal;

  CadEntity line(const Vector3& a, const Vector3& b) const {
    Line piece;
    piece.common = common;
    piece.start = ocs_point_to_world(normal, a);
    piece.end = ocs_point_to_world(normal, b);
    return piece;
  }
  CadEntity point(const Vector3& p) const {
    Point piece;
    piece.common = common;
    piece.location = ocs_point_to_world(normal, p);
    return piece;
  }
};

// The fallback form. It makes one LINE per boundary segment and is not held to the piece limit.
std::vector<CadEntity> hatch_outline(const HatchPieceMaker& maker, const std::vector<BoundarySegment>& segments) {
  std::vector<CadEntity> out;
  out.reserve(segments.size());
  for (const BoundarySegment& s : segments) {
    out.push_back(maker.line({s.xa, s.ya, maker.elevation}, {s.xb, s.yb, maker.elevation}));
  }
  return out;
}

// One segment's x at the middle, bottom and top of a band. The middle value decides the
// left-to-right order; the other two become SOLID corners.
struct BandCrossing {
  double xm = 0.0;
  double xlo = 0.0;
  double xhi = 0.0;
  std::size_t segment = 0;
};

// Scan-line bands between the distinct vertex levels; false when the SOLIDs
// would pass the piece limit. Segments are kept active while the band's middle
// lies within their y range, so each band looks only at the segments it
// crosses.
bool solid_bands(const HatchPieceMaker& maker, const std::vector<BoundarySegment>& segments,
                 std::vector<CadEntity>& out) {
  std::vector<double> levels;
  levels.reserve(segments.size());
  // The start of each segment is enough: the loops are closed, so each end point is also the start
  // of another segment.
  for (const BoundarySegment& s : segments) levels.push_back(s.ya);
  std::stable_sort(levels.begin(), levels.end(), total_order_less);
  std::vector<double> kept;
  for (const double level : levels) {
    // Levels closer than 1e-12 to the last one kept are merged, which avoids bands of practically
    // no height.
    if (kept.empty() || !(std::fabs(level - kept.back()) < 1e-12)) kept.push_back(level);
  }
  // A boundary of no height has no band to fill. That counts as success, so the caller returns an
  // empty list and does not turn to the outline.
  if (kept.size() < 2 || segments.size() < 2) return true;

  std::vector<std::size_t> by_low;
  for (std::size_t i = 0; i < segments.size(); ++i) {
    // A horizontal segment cannot cross a band's middle, and its zero height would be a divisor
    // below.
    if (std::isfinite(segments[i].ya) && std::isfinite(segments[i].yb) && segments[i].ya != segments[i].yb) {
      by_low.push_back(i);
    }
  }
  std::stable_sort(by_low.begin(), by_low.end(), [&](std::size_t a, std::size_t b) {
    return std::min(segments[a].ya, segments[a].yb) < std::min(segments[b].ya, segments[b].yb);
  });
  std::size_t next = 0;
  std::vector<std::size_t> active;
  std::vector<BandCrossing> crossings;
  for (std::size_t band = 0; band + 1 < kept.size(); ++band) {
    const double y0 = kept[band];
    const double y1 = kept[band + 1];
    // The middle of a band lies between vertex levels, so the crossings there have a clear order
    // even where edges meet at the band's top or bottom. For the triangle (0, 0), (4, 0), (2, 2)
    // the only band has m = 1 and crossings at x = 1 and 3; they reach 0 and 4 at the bottom and
    // meet at 2 at the top.
    const double m = (y0 + y1) * 0.5;
    // The list is sorted by lower end and m only rises from band to band, so this index never has
    // to go back.
    while (next < by_low.size() && std::min(segments[by_low[next]].ya, segments[by_low[next]].yb) <= m) {
      active.push_back(by_low[next++]);
    }
    crossings.clear();
    std::size_t alive = 0;
    for (const std::size_t index : active) {
      const BoundarySegment& s = segments[index];
      // A segment that ends at or below this middle cannot reach a later one, so it is dropped for
      // good as the active list is packed in place.
      if (!(std::max(s.ya, s.yb) > m)) continue;
      active[alive++] = index;
      // A segment crosses the middle just when its ends lie on different sides of it.
      if ((s.yb <= m) == (s.ya <= m)) continue;
      crossings.push_back({s.xa + (s.xb - s.xa) * (m - s.ya) / (s.yb - s.ya),
                           s.xa + (s.xb - s.xa) * (y0 - s.ya) / (s.yb - s.ya),
                           s.xa + (s.xb - s.xa) * (y1 - s.ya) / (s.yb - s.ya), index});
    }
    active.resize(alive);
    // Ascending by the middle crossing; equal ones keep the segment order.
    std::sort(crossings.begin(), crossings.end(), [](const BandCrossing& a, const BandCrossing& b) {
      if (total_order_key(a.xm) != total_order_key(b.xm)) return total_order_less(a.xm, b.xm);
      return a.segment < b.segment;
    });
    // Crossings are taken in pairs, first to second, third to fourth, and the space between pairs
    // is left open; this is how holes stay empty. A crossing without a partner is ignored.
    for (std::size_t i = 0; i + 1 < crossings.size(); i += 2) {
      const BandCrossing& a = crossings[i];
      const BandCrossing& b = crossings[i + 1];
      Solid solid;
      solid.common = maker.common;
      solid.corner1 = {a.xlo, y0, maker.elevation};
      solid.corner2 = {b.xlo, y0, maker.elevation};
      // A SOLID takes its third and fourth corners in the same left-to-right order as the first
      // two; going round the outline instead would give a bow tie.
      solid.corner3 = {a.xhi, y1, maker.elevation};
      solid.corner4 = {b.xhi, y1, maker.elevation};
      solid.normal = maker.normal;
      out.push_back(std::move(solid));
      // The pieces made so far stay in the list, but the caller ignores them after a false result.
      if (out.size() > kR12HatchPieceLimit) return false;
    }
  }
  return true;
}

// The lines k of a family that may cross a segment, with a margin of a line
// and of the rounding of the coordinates on either side: each line then tests
// only the segments whose span holds it. Sorted by the first line.
struct LineSpan {
  std::int64_t first = 0;
  std::int64_t last = 0;
  std::size_t segment = 0;
};

// A crossing of a pattern line with the boundary; t is the distance along the line from that
// line's own origin.
struct LineHit {
  double t = 0.0;
  std::size_t segment = 0;
};

std::vector<LineSpan> segment_line_spans(const HatchPatternLine& family, double c, double s, double p,
                                         std::int64_t kmin, std::int64_t kmax,
                                         const std::vector<BoundarySegment>& segments) {
  std::vector<LineSpan> spans;
  spans.reserve(segments.size());
  const Point2d base = family.base_point;
  const double reach = std::fabs(family.offset.x) + std::fabs(family.offset.y);
  for (std::size_t i = 0; i < segments.size(); ++i) {
    const BoundarySegment& seg = segments[i];
    // The distance of an end point from the family's base line, divided by the line spacing, is a
    // fractional line number. With angle 0, base (0, 0) and offset (0, 2), a segment from y = 1 to
    // y = 5 gives 0.5 and 2.5. The margin of just over 1 widens that to lines -1 to 4, before the
    // limits kmin and kmax are applied.
    const double a = ((seg.ya - base.y) * c - (seg.xa - base.x) * s) / p;
    const double b = ((seg.yb - base.y) * c - (seg.xb - base.x) * s) / p;
    if (std::isnan(a) || std::isnan(b)) continue;
    const double lo = std::min(a, b);
    const double hi = std::max(a, b);
    const double magnitude = 1.0 + std::fabs(seg.xa) + std::fabs(seg.ya) + std::fabs(seg.xb) + std::fabs(seg.yb) +
                             std::fabs(base.x) + std::fabs(base.y) + (std::fabs(lo) + std::fabs(hi)) * reach;
    // The rounding part grows with the size of the coordinates. A span that is too wide only costs
    // a few more tests, while one that is too narrow would lose crossings.
    const double margin = 1e-9 * magnitude / std::fabs(p) + 1.0;
    const std::int64_t first = std::max(kmin, saturating_int64(std::floor(lo - margin)));
    const std::int64_t last = std::min(kmax, saturating_int64(std::ceil(hi + margin)));
    if (first <= last) spans.push_back({first, last, i});
  }
  // pattern_pieces walks the lines upwards and takes up spans with an index that only moves
  // forward, so it needs this order.
  std::stable_sort(spans.begin(), spans.end(), [](const LineSpan& x, const LineSpan& y) { return x.first < y.first; });
  return spans;
}

// The pieces of the pattern lines; false when the hatch must be drawn as its
// outline instead (too many lines or pieces, a period that is not a number,
// or dashes that do not move the walk on).
bool pattern_pieces(const HatchPieceMaker& maker, const Hatch& hatch, const std::vector<BoundarySegment>& segments,
                    std::vector<CadEntity>& out) {
  std::vector<LineHit> hits;
  for (const HatchPatternLine& family : hatch.pattern_lines) {
    const double c = std::cos(family.angle);
    const double s = std::sin(family.angle);
    // The spacing between neighbouring lines, measured across them; its sign tells to which side
    // the lines advance. At angle 0 an offset of (1, 2) gives p = 2, and the 1 only shifts each
    // line along itself.
    const double p = c * family.offset.y - s * family.offset.x;
    // Lines this close together would lie on one another, and p is a divisor below. If every
    // family is skipped, the list stays empty and the caller draws the outline.
    if (std::fabs(p) < 1e-9) continue;
    double low = std::numeric_limits<double>::infinity();
    double high = -std::numeric_limits<double>::infinity();
    for (const BoundarySegment& seg : segments) {
      const double v = (seg.ya - family.base_point.y) * c - (seg.xa - family.base_point.x) * s;
      if (std::isnan(v)) continue;
      low = std::min(low, v);
      high = std::max(high, v);
    }
    // A negative spacing swaps the two quotients, so both are compared to find the lower and the
    // upper line number.
    const std::int64_t kmin = saturating_int64(std::floor(std::min(low / p, high / p)));
    const std::int64_t kmax = saturating_int64(std::ceil(std::max(low / p, high / p)));
    // The subtraction is unsigned because saturated limits could overflow a signed one. With no
    // usable vertex, low and high keep their infinities, the gap becomes huge and the outline is
    // drawn.
    if (static_cast<std::uint64_t>(kmax) - static_cast<std::uint64_t>(kmin) > kR12HatchLineRange) return false;
    double period = 0.0;
    bool draws = false;
    // A positive dash is drawn, a zero is a dot and a negative one is a gap; all of them add their
    // length to the period.
    for (const double dash : family.dashes) {
      period += std::fabs(dash);
      draws = draws || dash >= 0.0;
    }
    // Dashes whose lengths add up to nearly nothing are treated as a continuous line. The negated
    // test lets a NaN period through, so that the next line can reject it.
    const bool dashed = !family.dashes.empty() && !(period <= 1e-12);
    if (dashed && !std::isfinite(period)) return false;
    const std::vector<LineSpan> spans = segment_line_spans(family, c, s, p, kmin, kmax, segments);
    std::size_t next = 0;
    std::vector<std::size_t> active;
    for (std::int64_t k = kmin; k <= kmax; ++k) {
      const double kd = static_cast<double>(k);
      // The origin moves by the full offset, its part along the line included, so the dashes of
      // neighbouring lines are staggered.
      const double ox = family.base_point.x + kd * family.offset.x;
      const double oy = family.base_point.y + kd * family.offset.y;
      const auto at = [&](double t) { return Vector3{ox + t * c, oy + t * s, maker.elevation}; };
      while (next < spans.size() && spans[next].first <= k) active.push_back(next++);
      hits.clear();
      std::size_t alive = 0;
      for (const std::size_t span : active) {
        // Line numbers only rise, so a span that has ended can be dropped for good, as in
        // solid_bands.
        if (spans[span].last < k) continue;
        active[alive++] = span;
        const BoundarySegment& seg = segments[spans[span].segment];
        const double dx = seg.xb - seg.xa;
        const double dy = seg.yb - seg.ya;
        const double cross = dy * c - dx * s;
        // A segment parallel to the pattern line has no single crossing point, and cross is the
        // divisor for both parameters.
        if (std::fabs(cross) < 1e-15) continue;
        const double wx = seg.xa - ox;
        const double wy = seg.ya - oy;
        const double u = (s * wx - c * wy) / cross;
        if (!(u >= 0.0 && u < 1.0)) continue;
        hits.push_back({(dy * wx - dx * wy) / cross, spans[span].segment});
      }
      active.resize(alive);
      // Ascending by the line parameter; equal ones keep the segment order.
      std::sort(hits.begin(), hits.end(), [](const LineHit& a, const LineHit& b) {
        if (total_order_key(a.t) != total_order_key(b.t)) return total_order_less(a.t, b.t);
        return a.segment < b.segment;
      });
      // Each pair of hits bounds a stretch of the line inside the hatch; the stretch to the next
      // pair is outside.
      for (std::size_t i = 0; i + 1 < hits.size(); i += 2) {
        const double ta = hits[i].t;
        const double tb = hits[i + 1].t;
        if (!dashed) {
          out.push_back(maker.line(at(ta), at(tb)));
          continue;
        }
        // Gaps alone draw nothing: there is no walk to make.
        if (!draws) continue;
        // The walk starts at the last whole period at or before ta, so the dashes line up with the
        // line's origin and not with the boundary. With dashes 3 and -1, ta = 5 and tb = 10, it
        // starts at 4, draws 5 to 7, skips to 8 and draws 8 to 10.
        double pos = std::floor(ta / period) * period;
        for (bool done = false; !done;) {
          const double pass_start = pos;
          for (const double dash : family.dashes) {
            if (pos >= tb) {
              done = true;
              break;
            }
            const double end = pos + std::fabs(dash);
            // Dashes that end before the stretch are walked over without being drawn; those that
            // overlap either end are cut to it below.
            if (dash >= 0.0 && end > ta) {
              if (dash == 0.0) {
                out.push_back(maker.point(at(pos)));
              } else {
                out.push_back(maker.line(at(std::max(ta, pos)), at(std::min(tb, end))));
              }
            }
            pos = end;
          }
          if (done) break;
          // At large distances a small period can be lost in rounding, and the walk would never
          // end; a pass that does not advance gives up the pattern. The limit is tested here as
          // well, since one long line alone can pass it.
          if (out.size() > kR12HatchPieceLimit || !(pos > pass_start)) return false;
        }
      }
      // Covers continuous lines, which do not enter the walk above.
      if (out.size() > kR12HatchPieceLimit) return false;
    }
  }
  return out.size() <= kR12HatchPieceLimit;
}

}  // namespace

Vector3 ocs_point_to_world(const Vector3& normal, const Vector3& point) {
  const Vector3 n = normal.length_squared() > 0.0 ? normal / normal.length() : normal;
  // For the usual upward normal the object and world systems are the same, so the point is
  // returned unchanged, without rounding.
  if ((n - Vector3{0.0, 0.0, 1.0}).length() < 1e-12) return point;
  // The arbitrary axis algorithm of DXF: the x axis comes from world Y when the normal is within
  // 1/64 of the Z axis in both x and y, and from world Z otherwise. The threshold must stay as it
  // is for readers to derive the same axes. For normal (0, 0, -1) the axes are (-1, 0, 0) and (0,
  // 1, 0), so (2, 3, 0) becomes (-2, 3, 0).
  Vector3 ax = (std::fabs(n.x) < 1.0 / 64.0 && std::fabs(n.y) < 1.0 / 64.0) ? Vector3{0.0, 1.0, 0.0}.cross(n)
                                                                             : Vector3{0.0, 0.0, 1.0}.cross(n);
  if (ax.length_squared() > 0.0) ax = ax / ax.length();
  Vector3 ay = n.cross(ax);
  if (ay.length_squared() > 0.0) ay = ay / ay.length();
  return ax * point.x + ay * point.y + n * point.z;
}

std::vector<CadEntity> hatch_to_r12_entities(const Hatch& hatch) {
  const std::vector<BoundaryLoop> loops = hatch_boundary_loops(hatch);
  if (loops.empty()) return {};
  const std::vector<BoundarySegment> segments = collect_boundary_segments(loops);
  HatchPieceMaker maker;
  maker.common = hatch.common;
  // One hatch can give many pieces, so none of them may keep its handle.
  maker.common.handle = 0;
  maker.elevation = hatch.elevation;
  maker.normal = hatch.normal;

  std::vector<CadEntity> out;
  // The name SOLID counts only when there are no pattern lines; a hatch that has lines is drawn
  // with them unless its solid flag is set.
  const bool solid = hatch.solid_fill || (hatch.pattern_lines.empty() && hatch.pattern_name.size() == 5 &&
                                          vorn::equals_ignoring_ascii_case(hatch.pattern_name, "SOLID"));
  if (solid) {
    if (solid_bands(maker, segments, out)) return out;
  } else if (!hatch.pattern_lines.empty()) {
    // A pattern that yields no piece, for instance because its lines all miss the boundary, also
    // falls through to the outline, so the hatch remains visible.
    if (pattern_pieces(maker, hatch, segments, out) && !out.empty()) return out;
  }
  // Built as a new list, so pieces from an attempt that was given up are not mixed in.
  return hatch_outline(maker, segments);
}

}  // namespace kestrand
