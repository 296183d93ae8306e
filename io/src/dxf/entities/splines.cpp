// SPLINE and HELIX records. A spline whose knot vector does not fit its
// control points is repaired: fitted through its fit points, or given clamped
// uniform knots. A helix is reduced to the numbers it is drawn from.
#include <algorithm>
#include <cmath>

#include "dxf/entities/kind_readers_p.h"
#include "dxf/objects/walks_p.h"
#include "vorn/geom/curves.h"
#include "vorn/geom/spline.h"

namespace vorn::io {
namespace {

// Reads a direction from the group pair code and code + 10, for example 12 and 22. A vector that
// is absent, not finite or no longer than 1e-12 counts as not given, so a fit never gets a tangent
// without a direction.
std::optional<geom::Vec2> tangent(Tags tags, std::int32_t code) {
  if (!has_tag_with_code(tags, code)) return std::nullopt;
  const geom::Vec2 v{tag_real_or(tags, code, 0.0), tag_real_or(tags, code + 10, 0.0)};
  if (!v.is_finite() || std::hypot(v.x, v.y) <= 1e-12) return std::nullopt;
  return v;
}

// The knot vector fits when it has n + degree + 1 values in non-decreasing order and there are
// more control points than the degree. Four control points of degree 3 need 8 knots.
bool knots_fit(const geom::BSpline& s) {
  const std::size_t n = s.control_points.size();
  if (s.degree >= n || s.knots.size() != n + s.degree + 1) return false;
  for (std::size_t i = 1; i < s.knots.size(); ++i) {
    // Written as a negated >= so that a NaN knot, which fails every comparison, is rejected too.
    if (!(s.knots[i] >= s.knots[i - 1])) return false;
  }
  return true;
}

}  // namespace

doc::Spline read_spline(Tags tags) {
  doc::Spline s;
  const std::int64_t degree = first_int_or(tags, 71, 3);
  s.degree = static_cast<std::uint64_t>(std::clamp<std::int64_t>(degree, 1, 10));
  s.knots = collect_tag_reals(tags, 40);
  s.weights = collect_tag_reals(tags, 41);
  s.control_points = tag_points_2d(tags, 10);
  s.fit_points = tag_points_2d(tags, 11);
  s.closed = (first_int_or(tags, 70, 0) & 1) != 0;
  // A closed outline that repeats its first point at the end loses the copy, so A B C A becomes A
  // B C. From four points on this still leaves three.
  if (s.closed && s.fit_points.size() >= 4 &&
      geom::distance(s.fit_points.front(), s.fit_points.back()) <= 1e-12) {
    s.fit_points.pop_back();
  }
  const double tolerance = tag_real_or(tags, 44, 0.0);
  // The comparison is false for NaN and for negative values, so these become 0 as well.
  s.fit_tolerance = tolerance > 1e-10 ? tolerance : 0.0;
  s.start_tangent = tangent(tags, 12);
  s.end_tangent = tangent(tags, 13);

  // Judged once, before any repair, so that the branches below depend on the knots as the record
  // gave them. With fewer than two fit points and fewer than two control points the spline stays
  // as read.
  const bool valid = knots_fit(s);
  if (!valid && s.fit_points.size() >= 2) {
    geom::FitSettings settings;
    settings.start_tangent = s.start_tangent;
    settings.end_tangent = s.end_tangent;
    settings.fit_tolerance = s.fit_tolerance;
    // The cast replaces only the BSpline part of the object; what doc::Spline adds to it is kept.
    static_cast<geom::BSpline&>(s) = geom::fit_spline(s.fit_points, s.closed, settings);
  } else if (!valid && s.control_points.size() >= 2) {
    static_cast<geom::BSpline&>(s) = geom::BSpline::clamped_uniform(std::move(s.control_points), s.degree);
  } else if (valid && s.fit_points.size() > 2) {
    // Detection runs only on knots that came from the record, not on those made by a repair.
    s.knot_parameterization = s.detect_knot_parameterization();
  }

  // End tangents of a closed spline are kept only with at least three fit points, no two
  // neighbours coinciding, and knots clamped at the start.
  if (s.closed) {
    bool drop = s.fit_points.size() < 2 || s.fit_points.size() == 2;
    for (std::size_t i = 1; !drop && i < s.fit_points.size(); ++i) {
      if (geom::distance(s.fit_points[i - 1], s.fit_points[i]) <= 1e-12) drop = true;
    }
    // In a sorted vector equal first and degree-th knots mean that all between them are equal too;
    // degree 3 compares knots 0 and 3. The size test comes first to keep the index in range.
    if (!drop && !s.knots.empty() &&
        (s.degree >= s.knots.size() || s.knots.front() != s.knots[static_cast<std::size_t>(s.degree)])) {
      drop = true;
    }
    if (drop) {
      s.start_tangent.reset();
      s.end_tangent.reset();
    }
  }
  return s;
}

namespace {

// Subtracts the part of p - base that runs along the axis and measures the rest. The axis must
// have length 1 or 0: an offset of (3, 4, 5) from a z axis gives 5, while a zero axis gives the
// full distance to the base.
double axis_distance(geom::Point3 p, geom::Point3 base, geom::Point3 axis) {
  const geom::Point3 d = p - base;
  const double along = d.x * axis.x + d.y * axis.y + d.z * axis.z;
  return geom::vec3_length(d - axis * along);
}

double finite_or(double v, double fallback) { return std::isfinite(v) ? v : fallback; }

}  // namespace

// Cuts the record at its first AcDbSpline and AcDbHelix markers, because both parts use groups
// such as 10, 11 and 40 for different things. Without a helix marker the helix part is empty and
// its values take their defaults.
doc::Helix read_helix(Tags tags) {
  std::size_t helix_at = tags.size();
  std::size_t spline_at = 0;
  bool spline_marker = false;
  for (std::size_t i = 0; i < tags.size(); ++i) {
    if (tags[i].code != 100) continue;
    if (tags[i].stored_text() == "AcDbHelix" && helix_at == tags.size()) helix_at = i;
    if (tags[i].stored_text() == "AcDbSpline" && !spline_marker) {
      spline_marker = true;
      spline_at = i;
    }
  }
  const Tags helix = tags.subspan(helix_at);
  const Tags spline = spline_at < helix_at ? tags.subspan(spline_at, helix_at - spline_at) : Tags{};

  geom::Point3 base = read_tag_point(helix, 10);
  for (double* c : {&base.x, &base.y, &base.z}) *c = finite_or(*c, 0.0);
  const geom::Point3 start = read_tag_point(helix, 11);
  const geom::Point3 v = read_tag_point(helix, 12);
  geom::Point3 axis{0.0, 0.0, 1.0};
  const double length = geom::vec3_length(v);
  if (std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && length > 1e-12) {
    // A vector too short to normalise reliably gives a zero axis, and axis_distance then measures
    // straight from the base point.
    axis = length > 1e-9 ? v * (1.0 / length) : geom::Point3{};
  }
  const dxf::DxfTag* r40 = first_tag(helix, 40);
  // A negative or NaN group 40 fails the test, and the radius is then the distance of the start
  // point from the axis.
  double radius = r40 && tag_number(*r40) >= 0.0 ? tag_number(*r40) : axis_distance(start, base, axis);
  double turns = tag_real_or(helix, 41, 1.0);

  // The end point: the last control point of the spline part, else its last fit point.
  std::optional<geom::Point3> end;
  // Fit points are looked at only when the spline part has no control point at all.
  for (const std::int32_t code : {10, 11}) {
    std::size_t last = spline.size();
    for (std::size_t i = 0; i < spline.size(); ++i) {
      if (spline[i].code == code) last = i;
    }
    if (last == spline.size()) continue;
    const Tags rest = spline.subspan(last);
    end = geom::Point3{tag_number(spline[last]), tag_real_or(rest, code + 10, 0.0), tag_real_or(rest, code + 20, 0.0)};
    break;
  }
  // Stays 0 when there is neither an end point nor a pitch in group 42. A pitch of 2 over 5 turns
  // gives 10.
  double height = 0.0;
  if (end) height = end->z - base.z;
  else if (const auto pitch = find_tag_number(helix, 42)) height = *pitch * turns;
  double top = end ? axis_distance(*end, base, axis) : radius;

  doc::Helix h;
  h.axis_base = base;
  radius = finite_or(radius, 1.0);
  // Must follow the cleaning of radius, which is the fallback here.
  top = finite_or(top, radius);
  h.radius = std::min(std::abs(radius), 1e12);
  h.top_radius = std::min(std::abs(top), 1e12);
  h.height = std::clamp(finite_or(height, 0.0), -1e12, 1e12);
  // An absent turn count has become 1 above, while one that is not finite becomes 3 here.
  h.turns = std::clamp(finite_or(turns, 3.0), 0.001, 500.0);
  h.start_angle = reduce_angle(std::atan2(start.y - base.y, start.x - base.x));
  const dxf::DxfTag* hand = first_tag(helix, 290);
  h.ccw = hand == nullptr || hand->as_int() != 0;
  const dxf::DxfTag* constraint = first_tag(helix, 280);
  const std::int64_t c = constraint ? constraint->as_int() : 2;
  h.constrain = static_cast<std::uint8_t>(c == 0 || c == 1 ? c : 2);
  return h;
}

}  // namespace vorn::io
