// HATCH and MPOLYGON records: boundary paths (polyline and edge paths, with
// elliptic and spline edges tessellated within the import's boundary-point
// budget), pattern lines brought back into the pattern's own frame, solid,
// pattern and gradient fills, and the boundary OCS resolution of a HATCH.
#include <algorithm>
#include <cmath>

#include "dxf/entities/kind_readers_p.h"
#include "vorn/base/text.h"
#include "vorn/color/color.h"
#include "vorn/geom/curves.h"
#include "vorn/geom/spline.h"
#include "vorn/io/text_keys.h"
#include "vorn/base/angle_units.h"

namespace vorn::io {
namespace {

// Turns the tags of HATCH and MPOLYGON records into boundary loops, pattern lines and fills. Both
// readers call read_hatch_boundaries, where a PathReader moves one cursor through the paths:
// circular edges become bulges, elliptic and spline edges become chains of points. Those points
// are charged to the import's hatch budget, and once a hatch has used its allowance further curves
// are read coarsely. Scale, angle and origin must be known before read_hatch_pattern, which takes
// them back out of the lines. resolve_hatch_ocs works on a finished hatch and needs its loops,
// angles, origin and elevation together.
constexpr std::uint64_t kMaxPaths = 100'000;
// Upper bound on the vertices or edges one path may declare.
constexpr std::uint64_t kMaxPathItems = 1'000'000;
// The most tessellated points one hatch may use, however much the import still has left.
constexpr std::uint64_t kHatchAllowance = 4'000'000;

// Clamps a count read from the record before it drives a loop: -5 gives 0, and 2,000,000 with a
// limit of 1,000,000 gives 1,000,000.
std::uint64_t limited(std::int64_t v, std::uint64_t max) {
  if (v <= 0) return 0;
  return std::min(static_cast<std::uint64_t>(v), max);
}

// Reads the paths in file order. m_pos is the next tag to look at, m_vertices points at the loop
// being filled, and m_left and m_coarse carry the point allowance from one path to the next, so
// one reader serves one hatch.
class PathReader {
 public:
  PathReader(Tags tags, std::uint64_t allowance) : m_tags(tags), m_left(allowance) {}

  // Gives either all `count` paths or none: a missing or malformed path rejects the whole
  // boundary, not just itself.
  std::optional<std::vector<doc::BoundaryLoop>> read(std::size_t position, std::uint64_t count) {
    std::vector<doc::BoundaryLoop> paths;
    m_pos = position;
    for (std::uint64_t p = 0; p < count; ++p) {
      std::size_t at = m_pos;
      while (at < m_tags.size() && m_tags[at].code != 92) ++at;
      if (at >= m_tags.size()) return std::nullopt;
      doc::BoundaryLoop loop;
      const std::int64_t flags = m_tags[at].as_int();
      loop.path_flags = static_cast<std::uint64_t>(flags);
      // Bit 1 marks an external path and bit 2, tested below, a polyline path; flags of 3 mean
      // both.
      loop.external = (flags & 1) != 0;
      m_pos = at + 1;
      // Must be set before the path is read, since the edge and polyline readers append through
      // this pointer.
      m_vertices = &loop.vertices;
      const bool ok = (flags & 2) != 0 ? read_polyline_path(at) : read_edge_path();
      if (!ok) return std::nullopt;
      auto& v = loop.vertices;
      // Loops are closed implicitly, so a last vertex that repeats the first is dropped: a square
      // written with five points keeps four. In an edge path the dropped end point has bulge 0, so
      // no arc is lost with it.
      if (v.size() >= 2 && std::hypot(v.back().x - v.front().x, v.back().y - v.front().y) <= 1e-9) v.pop_back();
      // Relies on the path reader having left m_pos just after the path's geometry, where the
      // source count is looked for.
      read_sources(loop.sources);
      paths.push_back(std::move(loop));
    }
    return paths;
  }

  std::uint64_t left() const { return m_left; }
  bool coarse() const { return m_coarse; }

 private:
  std::optional<std::size_t> find_from(std::size_t from, std::int32_t code) const {
    for (std::size_t i = from; i < m_tags.size(); ++i) {
      if (m_tags[i].code == code) return i;
    }
    return std::nullopt;
  }
  // An index past the end reads as 0.0, so an edge cut short by the end of the record gets zeros
  // and no out-of-range access.
  double value_at(std::size_t i) const { return i < m_tags.size() ? tag_number(m_tags[i]) : 0.0; }

  bool read_polyline_path(std::size_t flags_at) {
    if (flags_at + 1 >= m_tags.size()) return false;
    // The bulge flag counts only when it directly follows the path flags.
    const bool has_bulge = m_tags[flags_at + 1].code == 72 && m_tags[flags_at + 1].as_int() != 0;
    const auto count_at = find_from(m_pos, 93);
    if (!count_at) return false;
    const std::uint64_t n = limited(m_tags[*count_at].as_int(), kMaxPathItems);
    std::size_t i = *count_at + 1;
    // The reservation follows the tags that are left, not just the declared count: 1,000,000
    // vertices declared with 10 tags remaining reserves 6.
    m_vertices->reserve(std::min<std::uint64_t>(n, (m_tags.size() - std::min(i, m_tags.size())) / 2 + 1));
    for (std::uint64_t k = 0; k < n; ++k) {
      // Each declared vertex must be there as a 10 and 20 pair, else the path fails. The bulge is
      // optional and stays 0 when absent.
      if (i + 1 >= m_tags.size() || m_tags[i].code != 10 || m_tags[i + 1].code != 20) return false;
      doc::LwVertex v{tag_number(m_tags[i]), tag_number(m_tags[i + 1]), 0.0, 0.0, 0.0};
      i += 2;
      if (has_bulge && i < m_tags.size() && m_tags[i].code == 42) v.bulge = tag_number(m_tags[i++]);
      m_vertices->push_back(v);
    }
    m_pos = i;
    return true;
  }

  // Only the first point of an edge is compared with the vertex before it, so the joint of two
  // edges is stored once. When it is skipped, the previous edge's end stays as back() and takes
  // the bulge of an arc that starts there.
  void append(geom::Vec2 p, bool first_of_edge) {
    if (first_of_edge && !m_vertices->empty()) {
      const auto& last = m_vertices->back();
      if (std::hypot(last.x - p.x, last.y - p.y) <= 1e-9) return;
    }
    m_vertices->push_back({p.x, p.y, 0.0, 0.0, 0.0});
  }
  void append_points(const std::vector<geom::Vec2>& points) {
    for (std::size_t k = 0; k < points.size(); ++k) append(points[k], k == 0);
  }

  // Each edge starts at its type tag, code 72. The fixed-size kinds move `search` past their
  // values by count, while a spline reports where it ended. An unknown type adds no points, and
  // the search goes on from its next tag.
  bool read_edge_path() {
    const auto count_at = find_from(m_pos, 93);
    if (!count_at) return false;
    const std::uint64_t n = limited(m_tags[*count_at].as_int(), kMaxPathItems);
    std::size_t search = *count_at + 1;
    for (std::uint64_t k = 0; k < n; ++k) {
      const auto type_at = find_from(search, 72);
      if (!type_at) return false;
      const std::size_t a = *type_at + 1;
      switch (m_tags[*type_at].as_int()) {
        case 1:
          // The start may merge with the previous edge's end, but the line's end is stored without
          // a test.
          append({value_at(a), value_at(a + 1)}, true);
          m_vertices->push_back({value_at(a + 2), value_at(a + 3), 0.0, 0.0, 0.0});
          search = a + 4;
          break;
        case 2:
          read_circular_edge(a);
          search = a + 6;
          break;
        case 3:
          read_elliptic_edge(a);
          search = a + 8;
          break;
        case 4:
          search = read_spline_edge(a);
          break;
        default:
          search = a;
          break;
      }
    }
    // The fixed steps can run past the last tag when an edge is cut short.
    m_pos = std::min(search, m_tags.size());
    return true;
  }

  // Brings the sweep into the range above 0 up to one full turn: 350 to 10 degrees gives 20. Equal
  // angles, a difference of whole turns and a non-finite difference all give a full turn.
  static double reduced_sweep(double s, double e) {
    const double d = e - s;
    if (!std::isfinite(d)) return geom::kTwoPi;
    double sweep = std::fmod(d, geom::kTwoPi);
    if (sweep < 0.0) sweep += geom::kTwoPi;
    if (sweep >= geom::kTwoPi) sweep = 0.0;
    return sweep <= 1e-9 ? geom::kTwoPi : sweep;
  }

  void read_circular_edge(std::size_t a) {
    const geom::Vec2 c{value_at(a), value_at(a + 1)};
    const double r = value_at(a + 2);
    const double s = value_at(a + 3) * kRadiansPerDegree;
    const double e = value_at(a + 4) * kRadiansPerDegree;
    // An edge without a direction tag counts as counter-clockwise.
    const bool ccw = a + 5 >= m_tags.size() || m_tags[a + 5].as_int() != 0;
    // Clockwise edges measure their angles clockwise, so y is mirrored: 0 to 90 degrees runs from
    // (r, 0) to (0, -r) about the centre, with a bulge of tan(-22.5 degrees), about -0.414.
    const double ys = ccw ? 1.0 : -1.0;
    const geom::Vec2 start{c.x + r * std::cos(s), c.y + ys * r * std::sin(s)};
    const geom::Vec2 end{c.x + r * std::cos(e), c.y + ys * r * std::sin(e)};
    const double sweep = reduced_sweep(s, e);
    const double signed_sweep = ccw ? sweep : -sweep;
    append(start, true);
    // A bulge is the tangent of a quarter of the sweep, which has no finite value for a full turn.
    // The circle is therefore split into two half turns with a bulge of 1 or -1 each.
    if (std::abs(std::abs(signed_sweep) - geom::kTwoPi) <= 1e-9) {
      const double bulge = std::tan(signed_sweep / 8.0);
      m_vertices->back().bulge = bulge;
      // The opposite point in real coordinates; for a clockwise edge the start angle is -s, and
      // half a turn is taken off.
      const double mid = ccw ? s + sweep / 2.0 : -s - sweep / 2.0;
      m_vertices->push_back({c.x + r * std::cos(mid), c.y + r * std::sin(mid), bulge, 0.0, 0.0});
    } else {
      m_vertices->back().bulge = std::tan(signed_sweep / 4.0);
    }
    m_vertices->push_back({end.x, end.y, 0.0, 0.0, 0.0});
  }

  void read_elliptic_edge(std::size_t a) {
    geom::Ellipse2 el;
    el.center = {value_at(a), value_at(a + 1)};
    el.major_axis = {value_at(a + 2), value_at(a + 3)};
    el.ratio = value_at(a + 4);
    double s = value_at(a + 5) * kRadiansPerDegree;
    double e = value_at(a + 6) * kRadiansPerDegree;
    // Here the direction is accepted only from a tag with code 73; anything else means
    // counter-clockwise.
    const bool clockwise = a + 7 < m_tags.size() && m_tags[a + 7].code == 73 && m_tags[a + 7].as_int() == 0;
    if (clockwise) {
      const double old_s = s;
      // Negating and swapping the angles gives the same arc run counter-clockwise: clockwise 0 to
      // 90 becomes -90 to 0. The points are reversed further down, so the path again runs from 0
      // to -90.
      s = -e;
      e = -old_s;
    }
    el.start_param = s;
    el.end_param = e;
    std::vector<geom::Vec2> points;
    if (m_left > 0) {
      double tolerance = 0.001 * el.major_axis.length();
      // A zero or non-finite major axis would give no usable tolerance.
      if (!std::isfinite(tolerance) || tolerance <= 0.0) tolerance = 1e-6;
      geom::ellipse_arc_to_points(el, points, tolerance);
      // The allowance is tested only before an edge, so the last fine edge may need more than is
      // left; the count then stops at 0 and does not wrap.
      m_left = m_left > points.size() ? m_left - points.size() : 0;
    } else {
      const double sweep = reduced_sweep(s, e);
      // With no allowance left the arc gets nine points at eight equal steps, 45 degrees apart for
      // a full turn. These points are not charged.
      for (int j = 0; j <= 8; ++j) points.push_back(el.point_at(s + j * sweep / 8.0));
      m_coarse = true;
    }
    if (clockwise) std::reverse(points.begin(), points.end());
    append_points(points);
  }

  // Returns the index of the first tag after the edge, where the caller looks for the next one.
  // The counts come first, then knots, control points with optional weights, and fit points.
  std::size_t read_spline_edge(std::size_t i) {
    std::uint64_t degree = 3;
    std::uint64_t knot_count = 0;
    std::uint64_t control_count = 0;
    for (; i < m_tags.size(); ++i) {
      const std::int32_t code = m_tags[i].code;
      // The degree stays at 3 when none is given and is held between 1 and 10.
      if (code == 94) degree = static_cast<std::uint64_t>(std::clamp<std::int64_t>(m_tags[i].as_int(), 1, 10));
      else if (code == 95) knot_count = limited(m_tags[i].as_int(), 100'000);
      else if (code == 96) control_count = limited(m_tags[i].as_int(), 100'000);
      else if (code != 73 && code != 74) break;
    }
    geom::BSpline spline;
    spline.degree = degree;
    // Stops at the declared count or at the first other code, whichever comes first, so a wrong
    // count cannot take in tags of another kind.
    while (i < m_tags.size() && m_tags[i].code == 40 && spline.knots.size() < knot_count) {
      spline.knots.push_back(tag_number(m_tags[i++]));
    }
    if (control_count > 0) {
      while (i < m_tags.size() && m_tags[i].code == 10 && spline.control_points.size() < control_count) {
        spline.control_points.push_back({tag_number(m_tags[i]), value_at(i + 1)});
        i += 2;
        // A weight belongs to the control point just before it.
        if (i < m_tags.size() && m_tags[i].code == 42) spline.weights.push_back(tag_number(m_tags[i++]));
      }
    }
    std::vector<geom::Vec2> fit;
    // The 97 is the fit count only when fit points follow it; otherwise it is
    // left for the path's source objects (older files write no fit data).
    if (i + 1 < m_tags.size() && m_tags[i].code == 97 && m_tags[i + 1].code == 11) {
      const std::uint64_t fit_count = limited(m_tags[i].as_int(), 100'000);
      ++i;
      while (i < m_tags.size() && m_tags[i].code == 11 && fit.size() < fit_count) {
        fit.push_back({tag_number(m_tags[i]), value_at(i + 1)});
        i += 2;
      }
    }
    // Weights count only when there is one for each control point; a partial set is dropped, as it
    // could not be matched to the points.
    if (spline.weights.size() != spline.control_points.size()) spline.weights.clear();
    if (m_left == 0) {
      // The control points, or the fit points when there are none, stand in for the curve once the
      // allowance is gone.
      append_points(spline.control_points.empty() ? fit : spline.control_points);
      m_coarse = true;
      return i;
    }
    if (!spline.is_valid()) {
      // Control points take precedence: unusable knots are replaced by a uniform set over the same
      // points. Fit points are used only when there are no control points and at least two of
      // them.
      if (!spline.control_points.empty() || fit.size() < 2) {
        spline = geom::BSpline::clamped_uniform(std::move(spline.control_points), degree);
      } else {
        spline = geom::fit_open_spline(fit);
      }
    }
    const std::vector<geom::Vec2> points = spline.tessellate(0.001);
    m_left = m_left > points.size() ? m_left - points.size() : 0;
    append_points(points);
    return i;
  }

  // Leaves m_pos where it was when no source count is found, so the search for the next path
  // starts from the end of the geometry.
  void read_sources(std::vector<doc::Handle>& sources) {
    std::size_t i = m_pos;
    // A 97 is the count when a handle, the next path or the end follows it.
    auto count_here = [&](std::size_t k) {
      if (k + 1 >= m_tags.size()) return true;
      const std::int32_t next = m_tags[k + 1].code;
      return next == 75 || next == 330 || next == 92;
    };
    std::optional<std::size_t> count_at;
    for (; i < m_tags.size(); ++i) {
      const std::int32_t code = m_tags[i].code;
      // Code 75 follows the last path and 92 opens the next one, so a 97 beyond either does not
      // belong to this path.
      if (code == 75 || code == 92) return;
      if (code != 97) continue;
      if (count_here(i)) {
        count_at = i;
        break;
      }
      // The first 97 was something else, such as a fit count, so the next 97 before the path's end
      // gets one try.
      for (std::size_t k = i + 1; k < m_tags.size(); ++k) {
        const std::int32_t c2 = m_tags[k].code;
        if (c2 == 75 || c2 == 92) return;
        if (c2 != 97) continue;
        if (count_here(k)) count_at = k;
        break;
      }
      break;
    }
    if (!count_at) return;
    const std::uint64_t limit = limited(m_tags[*count_at].as_int(), 4096);
    // The limit counts stored handles: a 330 that names no handle is used up
    // without taking a place.
    std::size_t k = *count_at + 1;
    std::uint64_t stored = 0;
    while (k < m_tags.size() && m_tags[k].code == 330 && stored < limit) {
      if (const auto h = doc::parse_hex_handle(m_tags[k].text()); h && *h != 0) {
        sources.push_back(doc::Handle{*h});
        ++stored;
      }
      ++k;
    }
    m_pos = k;
  }

  Tags m_tags;
  std::size_t m_pos = 0;
  std::uint64_t m_left = 0;
  bool m_coarse = false;
  std::vector<doc::LwVertex>* m_vertices = nullptr;
};

}  // namespace

// None means that the path count is missing or a path failed, and both callers then reject the
// record. A declared count of zero or less is accepted as a boundary without loops.
std::optional<std::vector<doc::BoundaryLoop>> read_hatch_boundaries(Tags tags, EntityBudgets& budgets) {
  std::size_t at = 0;
  while (at < tags.size() && tags[at].code != 91) ++at;
  if (at == tags.size()) return std::nullopt;
  const std::int64_t declared = tags[at].as_int();
  if (declared <= 0) return std::vector<doc::BoundaryLoop>{};
  const std::uint64_t count = std::min<std::uint64_t>(static_cast<std::uint64_t>(declared), kMaxPaths);
  HatchPointBudget& budget = budgets.hatch_points;
  // With 1,000,000 points left in the import the hatch may use those; with 10,000,000 left it may
  // use 4,000,000.
  const std::uint64_t allowance = std::min(budget.remaining, kHatchAllowance);
  PathReader reader(tags, allowance);
  auto paths = reader.read(at + 1, count);
  if (!paths) return std::nullopt;
  const std::uint64_t used = allowance - reader.left();
  budget.remaining = budget.remaining > used ? budget.remaining - used : 0;
  // Counts the hatch once, however many of its edges were coarse, and stays at the maximum without
  // wrapping.
  if (reader.coarse() && budget.coarse_hatches != UINT64_MAX) ++budget.coarse_hatches;
  return paths;
}

// Collects the lines as stored, then undoes origin, rotation and scale. With scale 2, angle 90
// degrees and origin 0, a base point of (0, 4) comes back as (2, 0).
std::vector<doc::PatternLine> read_hatch_pattern(Tags tags, double scale, double angle, geom::Vec2 origin) {
  std::vector<doc::PatternLine> lines;
  std::size_t i = 0;
  while (i < tags.size() && tags[i].code != 78) ++i;
  // The first line's angle must directly follow the line count, else there is no pattern.
  if (i + 1 >= tags.size() || tags[i + 1].code != 53) return lines;
  // A scale that is zero, negative, tiny or not finite is replaced by 1, since the values below
  // are divided by it.
  const double s = std::isfinite(scale) && scale > 1e-9 ? scale : 1.0;
  const double a = std::isfinite(angle) ? angle : 0.0;
  struct Raw {
    double angle = 0, bx = 0, by = 0, ox = 0, oy = 0;
    std::vector<double> dashes;
  };
  std::vector<Raw> raw;
  for (++i; i < tags.size(); ++i) {
    const auto& t = tags[i];
    if (t.code == 53) {
      // Reading stops at 1024 lines and keeps those read so far.
      if (raw.size() >= 1024) break;
      raw.push_back({});
      raw.back().angle = tag_number(t);
      continue;
    }
    if (raw.empty()) break;
    Raw& line = raw.back();
    if (t.code == 43) line.bx = tag_number(t);
    else if (t.code == 44) line.by = tag_number(t);
    else if (t.code == 45) line.ox = tag_number(t);
    else if (t.code == 46) line.oy = tag_number(t);
    else if (t.code == 49) {
      // Dashes beyond 256 are dropped, but the line's other values are still read.
      if (line.dashes.size() < 256) line.dashes.push_back(tag_number(t));
    } else if (t.code != 79) {
      break;
    }
  }
  const double ca = std::cos(-a);
  const double sa = std::sin(-a);
  for (const Raw& r : raw) {
    doc::PatternLine p;
    // a * 180 / pi, not a times the factor: a line at the pattern angle lies
    // at exactly 0 for angles such as 3 degrees.
    p.angle = r.angle - a * 180.0 / geom::kPi;
    const double bx = r.bx - origin.x;
    const double by = r.by - origin.y;
    p.origin_x = (bx * ca - by * sa) / s;
    p.origin_y = (bx * sa + by * ca) / s;
    // The offset is turned by the line's own full angle, not the pattern angle, so x runs along
    // the line and y across it. A line at 90 degrees with offset (-3, 0) gives (0, 3) before
    // scaling.
    const double la = -r.angle * kRadiansPerDegree;
    p.offset_x = (r.ox * std::cos(la) - r.oy * std::sin(la)) / s;
    p.offset_y = (r.ox * std::sin(la) + r.oy * std::cos(la)) / s;
    bool finite = std::isfinite(p.angle) && std::isfinite(p.origin_x) && std::isfinite(p.origin_y) &&
                  std::isfinite(p.offset_x) && std::isfinite(p.offset_y);
    p.dashes.reserve(r.dashes.size());
    for (double d : r.dashes) {
      p.dashes.push_back(d / s);
      finite = finite && std::isfinite(p.dashes.back());
    }
    // One value that is not finite drops its line, and the others are kept.
    if (finite) lines.push_back(std::move(p));
  }
  return lines;
}

namespace {

// Values outside 0 to 255, including 256 and negative ones, fall back to by-layer.
doc::Color gradient_slot_color(std::int64_t v) {
  if (v == 0) return doc::Color::by_block();
  if (v >= 1 && v <= 255) return doc::Color::index(static_cast<std::uint8_t>(v));
  return doc::Color::by_layer();
}

std::optional<doc::Color> color_text(std::string_view text) {
  const auto c = color::parse_color_text(text);
  if (!c || c->kind() == static_cast<color::ColorKind>(255)) return std::nullopt;
  return c;
}

// The record's own gradient groups take precedence. If code 450 is present with a value other than
// 1, the answer is none and the extended data is not consulted.
std::optional<doc::HatchGradient> read_gradient(Tags tags) {
  std::size_t at = 0;
  while (at < tags.size() && tags[at].code != 450) ++at;
  if (at < tags.size()) {
    if (tags[at].as_int() != 1) return std::nullopt;
    doc::HatchGradient g;
    int slot = -1;
    std::optional<doc::Color> index[2];
    std::optional<doc::Color> rgb[2];
    // Stops at 1001, where extended data begins, so codes in there are not taken for gradient
    // values.
    for (std::size_t i = at + 1; i < tags.size() && tags[i].code != 1001; ++i) {
      const auto& t = tags[i];
      switch (t.code) {
        case 460: g.angle = tag_number(t); break;
        // The stored value is a shift: 0 means centred.
        case 461: g.centred = std::abs(tag_number(t)) < 1e-9; break;
        case 470: g.name = t.text(); break;
        // Each 463 opens the next colour slot. Colours before the first slot or after the second
        // are ignored.
        case 463: ++slot; break;
        case 63:
          if (slot >= 0 && slot < 2) index[slot] = gradient_slot_color(t.as_int());
          break;
        case 421:
          if (slot >= 0 && slot < 2) {
            const std::int64_t v = t.as_int();
            // The colour is packed as red, green, blue from the high byte down: 0xFF8000 gives
            // 255, 128, 0.
            rgb[slot] = doc::Color::true_color(static_cast<std::uint8_t>((v >> 16) & 0xFF),
                                               static_cast<std::uint8_t>((v >> 8) & 0xFF),
                                               static_cast<std::uint8_t>(v & 0xFF));
          }
          break;
        default: break;
      }
    }
    // A true colour wins over an index colour of the same slot, whichever tag came first. A slot
    // with neither keeps the default.
    if (rgb[0]) g.color1 = *rgb[0];
    else if (index[0]) g.color1 = *index[0];
    if (rgb[1]) g.color2 = *rgb[1];
    else if (index[1]) g.color2 = *index[1];
    return g;
  }
  const Tags own = own_app_xdata(tags);
  for (std::size_t i = 0; i < own.size(); ++i) {
    if (own[i].code != 1000 || own[i].stored_text() != "GRADIENT") continue;
    doc::HatchGradient g;
    int texts = 0;
    bool angle = false;
    bool centred = false;
    for (std::size_t k = i + 1; k < own.size(); ++k) {
      const auto& t = own[k];
      // The first three texts are taken by place as name, first colour and second colour. A colour
      // text that does not parse still uses up its place.
      if (t.code == 1000 && texts < 3) {
        if (texts == 0) g.name = t.text();
        else if (auto c = color_text(t.text())) (texts == 1 ? g.color1 : g.color2) = *c;
        ++texts;
      } else if (t.code == 1040 && !angle) {
        g.angle = tag_number(t);
        angle = true;
      } else if (t.code == 1070 && !centred) {
        g.centred = t.as_int() != 0;
        centred = true;
      }
    }
    return g;
  }
  return std::nullopt;
}

bool is_solid_name(std::string_view name) { return equals_ignoring_ascii_case(name, "SOLID"); }

}  // namespace

std::optional<doc::Hatch> read_hatch(Tags tags, EntityBudgets& budgets) {
  doc::Hatch h;
  const Tags own = own_app_xdata(tags);
  // The origin must be read before the pattern lines, because it is subtracted from their base
  // points.
  for (std::size_t i = 0; i + 1 < own.size(); ++i) {
    if (own[i].code != 1000 || own[i].stored_text() != "HATCH" || own[i + 1].code != 1011) continue;
    h.origin.x = tag_number(own[i + 1]);
    if (i + 2 < own.size() && own[i + 2].code == 1021) h.origin.y = tag_number(own[i + 2]);
    // The fill colour is found by its place, four tags after the "HATCH" text.
    if (i + 4 < own.size() && own[i + 4].code == 1000) h.fill_color = color_text(own[i + 4].text());
    break;
  }
  // A record without a pattern name counts as solid.
  const std::string name = has_tag_with_code(tags, 2) ? first_text(tags, 2) : std::string("SOLID");
  auto loops = read_hatch_boundaries(tags, budgets);
  if (!loops) return std::nullopt;
  h.loops = std::move(*loops);
  h.solid = first_int_or(tags, 70, 0) == 1 || is_solid_name(name);
  h.pattern_scale = tag_real_or(tags, 41, 1.0);
  h.pattern_angle = tag_real_or(tags, 52, 0.0) * kRadiansPerDegree;
  if (!h.solid) h.pattern_lines = read_hatch_pattern(tags, h.pattern_scale, h.pattern_angle, h.origin);
  h.pattern_name = ascii_uppercase(name);
  h.associative = first_int_or(tags, 71, 0) != 0;
  h.style = static_cast<std::uint8_t>(first_int_or(tags, 75, 0));
  h.elevation = tag_real_or(tags, 30, 0.0);
  h.gradient = read_gradient(tags);
  return h;
}

// Follows read_hatch, but takes the origin from the record's 10 and 20, is associative when code
// 71 is absent, and may take its loop flags from the extended data.
std::optional<doc::MPolygon> read_mpolygon(Tags tags, EntityBudgets& budgets) {
  doc::MPolygon m;
  const std::string name = has_tag_with_code(tags, 2) ? first_text(tags, 2) : std::string("SOLID");
  m.solid = first_int_or(tags, 70, 0) == 1 || is_solid_name(name);
  std::vector<std::int64_t> loop_flags;
  const Tags own = own_app_xdata(tags);
  for (std::size_t i = 0; i < own.size(); ++i) {
    if (own[i].code != 1000 || own[i].stored_text() != "MPOLYGON") continue;
    for (std::size_t k = i + 4; k < own.size(); ++k) {
      if (own[k].code != 1000 || own[k].stored_text() != "LOOPS") continue;
      if (k + 1 < own.size() && own[k + 1].code == 1070) {
        const std::uint64_t n = limited(own[k + 1].as_int(), 100'000);
        // Collects at most as many flags as the list declares, skipping tags of other codes.
        for (std::size_t j = k + 2; j < own.size() && loop_flags.size() < n; ++j) {
          if (own[j].code == 1070) loop_flags.push_back(own[j].as_int());
        }
      }
      break;
    }
    break;
  }
  m.associative = first_int_or(tags, 71, 1) != 0;
  m.origin = {tag_real_or(tags, 10, 0.0), tag_real_or(tags, 20, 0.0)};
  m.pattern_scale = tag_real_or(tags, 41, 1.0);
  m.pattern_angle = tag_real_or(tags, 52, 0.0) * kRadiansPerDegree;
  auto loops = read_hatch_boundaries(tags, budgets);
  if (!loops) return std::nullopt;
  m.loops = std::move(*loops);
  // The flags apply only when there is exactly one per loop; three flags for two loops are ignored
  // and the flags from the paths stay. They are set after reading, so the path's own flags still
  // decided how its geometry was read.
  if (!loop_flags.empty() && loop_flags.size() == m.loops.size()) {
    for (std::size_t i = 0; i < m.loops.size(); ++i) {
      m.loops[i].path_flags = static_cast<std::uint64_t>(loop_flags[i]);
      m.loops[i].external = (loop_flags[i] & 1) != 0;
    }
  }
  if (!m.solid) m.pattern_lines = read_hatch_pattern(tags, m.pattern_scale, m.pattern_angle, m.origin);
  m.elevation = tag_real_or(tags, 30, 0.0);
  m.pattern_name = ascii_uppercase(name);
  return m;
}

// Rewrites the hatch in world coordinates when the outline needs a full transform. Otherwise a
// normal that points down is handled by mirroring x, and any other hatch is left as it is.
void resolve_hatch_ocs(doc::Hatch& h, doc::EntityCommon& common, std::uint64_t& point_budget) {
  const geom::Point3 n = common.extrusion();
  std::vector<std::vector<PolylineVertex>> outlines;
  outlines.reserve(h.loops.size());
  for (const auto& loop : h.loops) {
    auto& o = outlines.emplace_back();
    o.reserve(loop.vertices.size());
    for (const auto& v : loop.vertices) o.push_back({v.x, v.y, v.bulge, v.start_width, v.end_width});
  }
  if (ocs_outline_needs_transform(n, outlines, h.elevation)) {
    const geom::Mat4 m = geom::arbitrary_axis(n);
    double z_sum = 0.0;
    std::uint64_t count = 0;
    for (std::size_t i = 0; i < h.loops.size(); ++i) {
      WcsOutline w = bulge_vertices_to_wcs(n, outlines[i], true, h.elevation, point_budget);
      auto& dst = h.loops[i].vertices;
      dst.clear();
      dst.reserve(w.vertices.size());
      // The loop is rebuilt from the returned outline, whose vertex count need not match the
      // stored one.
      for (const auto& v : w.vertices) dst.push_back({v.x, v.y, v.bulge, v.start_width, v.end_width});
      // Weighting by vertex count gives the mean over all vertices: 4 at height 2 and 2 at height
      // 5 give 3.
      z_sum += w.mean_z * static_cast<double>(w.vertices.size());
      count += w.vertices.size();
    }
    h.pattern_angle = ocs_angle_to_wcs(m, h.pattern_angle);
    if (h.gradient) h.gradient->angle = ocs_angle_to_wcs(m, h.gradient->angle);
    // Uses the old elevation, so it must come before the elevation is replaced below.
    const geom::Point3 o = transform_point4(m, {h.origin.x, h.origin.y, h.elevation});
    h.origin = {o.x, o.y};
    if (count > 0) h.elevation = z_sum / static_cast<double>(count);
    // The vertices are now in world coordinates; with the old normal left in place, a later reader
    // would turn them again.
    common.set_extrusion({0.0, 0.0, 1.0});
    return;
  }
  if (n.z < 0.0) {
    for (auto& loop : h.loops) {
      for (auto& v : loop.vertices) {
        v.x = -v.x;
        // Mirroring reverses the turn of an arc, so the bulge changes sign along with x.
        v.bulge = -v.bulge;
      }
    }
    // The mirror image of a direction at 30 degrees lies at 150.
    h.pattern_angle = reduce_angle(geom::kPi - h.pattern_angle);
  }
}

}  // namespace vorn::io
