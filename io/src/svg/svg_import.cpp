// SVG import: the SVG reader streams layers and shapes; each shape becomes
// LINE, CIRCLE, ELLIPSE, LWPOLYLINE or SPLINE entities of model space.
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "import_helpers_p.h"
#include "svg/svg_import_p.h"
#include "vorn/base/utf8.h"
#include "vorn/geom/curves.h"
#include "vorn/geom/spline.h"
#include "vorn/base/angle_units.h"

namespace vorn::io::svg_import {
namespace {

// The double precision machine epsilon, used below as an absolute threshold for lengths and
// angles.
constexpr double kEps = 2.220446049250313e-16;
constexpr double kTwoPi = 6.283185307179586;

OpenError fail(std::string text) { return OpenError::message(std::move(text)); }

geom::Vec2 map_point(const svg::Transform& t, svg::Point p) {
  const svg::Point q = t.apply(p);
  return {q.x, q.y};
}

bool finite(double v) { return std::isfinite(v); }
bool finite(geom::Point3 p) { return finite(p.x) && finite(p.y) && finite(p.z); }

// Checks the extents an entity reaches as well as its stored numbers. A circle with centre x 1e308
// and radius 1e308 has finite fields, but its right edge overflows to infinity, so it is rejected.
// Kinds not tested here pass.
bool entity_is_valid(const doc::EntityKind& kind) {
  if (const auto* line = kind_get_if<doc::Line>(kind)) return finite(line->start) && finite(line->end);
  if (const auto* c = kind_get_if<doc::Circle>(kind)) {
    const double r = std::fabs(c->radius);
    return finite(c->center) && finite(c->radius) && finite(c->center.x - r) && finite(c->center.x + r) &&
           finite(c->center.y - r) && finite(c->center.y + r);
  }
  if (const auto* e = kind_get_if<doc::Ellipse>(kind)) {
    if (!finite(e->center) || !finite(e->major_axis) || !finite(e->ratio)) return false;
    // Half the width and height of the full ellipse's bounding box; the minor axis is the major
    // one turned by 90 degrees and scaled by the ratio. A major axis of (3, 4) with ratio 0.5
    // gives about 3.61 and 4.27.
    const double hx = std::hypot(e->major_axis.x, e->major_axis.y * e->ratio);
    const double hy = std::hypot(e->major_axis.y, e->major_axis.x * e->ratio);
    return finite(e->center.x - hx) && finite(e->center.x + hx) && finite(e->center.y - hy) &&
           finite(e->center.y + hy);
  }
  if (const auto* p = kind_get_if<doc::LwPolyline>(kind)) {
    for (const auto& v : p->vertices)
      if (!finite(v.x) || !finite(v.y) || !finite(v.bulge)) return false;
    return bulge_arcs_are_finite(*p);
  }
  if (const auto* s = kind_get_if<doc::Spline>(kind)) {
    for (const auto& c : s->control_points)
      if (!c.is_finite()) return false;
    return true;
  }
  return true;
}

// The cost charged against the point budget: vertices or control points, and 1 for every other
// kind.
std::uint64_t entity_points(const doc::EntityKind& kind) {
  if (const auto* p = kind_get_if<doc::LwPolyline>(kind)) return p->vertices.size();
  if (const auto* s = kind_get_if<doc::Spline>(kind)) return s->control_points.size();
  return 1;
}

// Converts one path; the two pending buffers follow the import's rules.
class PathConverter {
 public:
  // The transform keeps circles circular when its columns (a, b) and (c, d) have equal length and
  // are perpendicular, tested with a tolerance that grows with the coefficients. For a = 2, d = -2
  // and b = c = 0 the determinant is -4: circular, scale 2, mirrored.
  PathConverter(SvgImportState& state) : state_(state), t_(state.transform) {
    const double a = t_.a, b = t_.b, c = t_.c, d = t_.d;
    const double bound = 1e-9 * std::max(1.0, a * a + b * b + c * c + d * d);
    const bool conformal = std::fabs((a * a + b * b) - (c * c + d * d)) <= bound && std::fabs(a * c + b * d) <= bound;
    det_ = a * d - b * c;
    scale_ = std::sqrt(std::fabs(det_));
    circular_ = conformal && det_ != 0.0;
    mirrors_ = det_ < 0.0;
  }

  std::optional<OpenError> run(const svg::Path& path) {
    for (const svg::Subpath& sp : path.subpaths) {
      if (auto e = subpath(sp)) return e;
    }
    return std::nullopt;
  }

 private:
  // Walks one subpath while keeping at most one of the two buffers filled: each segment handler
  // flushes the other buffer before adding its own points. Entities therefore appear in path
  // order, and whatever is still pending is flushed at the end.
  std::optional<OpenError> subpath(const svg::Subpath& sp) {
    polyline_.clear();
    controls_.clear();
    user_ = sp.start;
    cur_ = map_point(t_, sp.start);
    for (const svg::Segment& seg : sp.segments) {
      std::optional<OpenError> e;
      if (const auto* l = std::get_if<svg::LineTo>(&seg)) e = straight(*l);
      else if (const auto* c = std::get_if<svg::CubicTo>(&seg)) e = cubic(*c);
      else e = arc(std::get<svg::ArcTo>(seg));
      if (e) return e;
      if (polyline_.size() > kMaxPendingPoints) return fail("SVG: one path has too many vertices");
    }
    // A polyline needs two vertices; a lone start point is discarded.
    if (polyline_.size() > 1) {
      if (auto e = emit_polyline(sp.closed)) return e;
    }
    polyline_.clear();
    return end_controls();
  }

  std::optional<OpenError> straight(const svg::LineTo& l) {
    if (auto e = end_controls()) return e;
    // A new run starts at the current point, which after a curve is the curve's end, so
    // neighbouring entities meet.
    if (polyline_.empty()) polyline_.push_back({cur_.x, cur_.y});
    const geom::Vec2 p = map_point(t_, l.end);
    polyline_.push_back({p.x, p.y});
    cur_ = p;
    user_ = l.end;
    return std::nullopt;
  }

  std::optional<OpenError> cubic(const svg::CubicTo& c) {
    if (polyline_.size() > 1) {
      if (auto e = emit_polyline(false)) return e;
    }
    polyline_.clear();
    // Each further cubic adds three points, so a buffer below the limit minus two still fits
    // within the limit afterwards.
    if (controls_.size() >= kMaxPendingPoints - 2) return fail("SVG: one path has too many curve points");
    // The start point is stored only for the first cubic of a run, since later ones begin at the
    // last stored point. Two cubics give 7 points, not 8.
    if (controls_.empty()) controls_.push_back(cur_);
    controls_.push_back(map_point(t_, c.control1));
    controls_.push_back(map_point(t_, c.control2));
    cur_ = map_point(t_, c.end);
    controls_.push_back(cur_);
    user_ = c.end;
    return std::nullopt;
  }

  std::optional<OpenError> arc(const svg::ArcTo& a) {
    // Equal radii make the arc's own rotation irrelevant, so it can be kept as an exact bulge arc,
    // provided the transform does not distort circles. Other arcs are approximated by points.
    if (circular_ && a.rx == a.ry) return circular_arc(a);
    return sampled_arc(a);
  }

  std::optional<OpenError> circular_arc(const svg::ArcTo& a) {
    const double r = a.rx * scale_;
    if (!(r > 0.0) || !std::isfinite(r)) return std::nullopt;
    const geom::Vec2 p0 = cur_, p1 = map_point(t_, a.end);
    const double dx = p1.x - p0.x, dy = p1.y - p0.y;
    const double chord = std::hypot(dx, dy);
    // Only a zero chord skips the arc; a NaN chord (overflowed points) goes on and is counted invalid.
    if (chord <= kEps) return std::nullopt;
    // A mirroring transform reverses the direction of travel, so the sweep flag flips with it.
    const bool sweep = mirrors_ ? !a.sweep : a.sweep;
    // A radius too short to span the chord grows to half the chord: radius 1 with chord 4 becomes
    // 2, which puts the centre on the chord's midpoint.
    const double rr = 2.0 * r < chord ? chord / 2.0 : r;
    // The distance from the chord's midpoint to the centre, by Pythagoras: radius 5 and chord 8
    // give 3. The maximum keeps rounding from producing the root of a negative number.
    double h = std::sqrt(std::max(rr * rr - chord * chord / 4.0, 0.0));
    // The sign selects one of the two possible centres. From (0, 0) to (8, 0) with radius 5, a
    // small positive sweep keeps h = 3 and the centre (4, 3); the large positive sweep uses (4,
    // -3).
    if (sweep == a.large_arc) h = -h;
    const geom::Vec2 mid{(p0.x + p1.x) / 2.0, (p0.y + p1.y) / 2.0};
    const geom::Vec2 centre{mid.x + h * -dy / chord, mid.y + h * dx / chord};
    const double a0 = std::atan2(p0.y - centre.y, p0.x - centre.x);
    const double a1 = std::atan2(p1.y - centre.y, p1.x - centre.x);
    double delta = std::fmod(a1 - a0, kTwoPi);
    if (delta < 0.0) delta += kTwoPi;
    // The angle is now between 0 and a full turn; a negative sweep takes the complement by
    // subtracting a turn. At the limits rounding can hide which arc is meant, for instance when a
    // tiny negative difference plus a full turn rounds to the full turn, so the large-arc flag
    // decides between a whole turn and almost nothing.
    if (sweep) {
      if (delta <= kEps) delta = a.large_arc ? kTwoPi : kEps;
    } else if (delta < kTwoPi) {
      delta -= kTwoPi;
    } else {
      delta = a.large_arc ? -kTwoPi : -kEps;
    }
    if (auto e = end_controls()) return e;
    if (polyline_.empty()) polyline_.push_back({p0.x, p0.y});
    // The bulge is the tangent of a quarter of the included angle and belongs to the arc's start
    // vertex, so it is set before the end vertex is added. Radius 5 over chord 8 sweeps about
    // 106.26 degrees and gives 0.5; a half circle gives 1, and negative values run clockwise.
    polyline_.back().bulge = std::tan(delta / 4.0);
    polyline_.push_back({p1.x, p1.y});
    cur_ = p1;
    user_ = a.end;
    return std::nullopt;
  }

  std::optional<OpenError> sampled_arc(const svg::ArcTo& a) {
    if (!(a.rx > 0.0) || !(a.ry > 0.0)) return std::nullopt;
    if (polyline_.size() > 1) {
      if (auto e = emit_polyline(false)) return e;
    }
    polyline_.clear();
    if (auto e = end_controls()) return e;
    const double phi = a.rotation_degrees * kRadiansPerDegree;
    // The centre is solved in the SVG's own coordinates, because the radii and rotation refer to
    // them; the samples are mapped through the transform afterwards.
    const auto centre = svg::arc_endpoint_to_center(user_, a.rx, a.ry, phi, a.large_arc, a.sweep, a.end);
    if (!centre) return fail("SVG: elliptical arc cannot be converted");
    // The radii as enlarged for the centre (implementation notes F.6.6).
    const double cs = std::cos(phi), sn = std::sin(phi);
    const double dx2 = (user_.x - a.end.x) / 2.0, dy2 = (user_.y - a.end.y) / 2.0;
    const double x1p = cs * dx2 + sn * dy2, y1p = -sn * dx2 + cs * dy2;
    // Lambda above 1 means the ellipse is too small to reach both ends. Radii 2 and 1 between (0,
    // 0) and (8, 0) without rotation give lambda 4, so both double to 4 and 2.
    const double lambda = x1p * x1p / (a.rx * a.rx) + y1p * y1p / (a.ry * a.ry);
    const double k = lambda > 1.0 ? std::sqrt(lambda) : 1.0;
    const double rx = a.rx * k, ry = a.ry * k;
    const double m = std::max(a.rx, a.ry);
    std::uint64_t n = 8;
    if (m > 0.05) {
      // The step is the angle whose chord strays 0.05 from a circle of the larger radius, measured
      // before the transform. Radius 10 gives about 0.2, so a half turn takes 16 steps. The inner
      // minimum keeps the arccosine's argument from going below 0, and the floor of 1e-6 prevents
      // a division by zero for huge radii.
      const double step = 2.0 * std::max(std::acos(1.0 - std::min(0.05 / m, 1.0)), 1e-6);
      const double raw = std::ceil(std::fabs(centre->delta) / step);
      // A sweep that is not a number (end points that overflowed) takes the
      // fewest steps: its samples are not finite anyway and the polyline is
      // counted as invalid.
      n = !(raw >= 9.0) ? 8 : (raw > 10000.0 ? 10000 : static_cast<std::uint64_t>(raw));
    }
    polyline_.push_back({cur_.x, cur_.y});
    for (std::uint64_t i = 0; i <= n; ++i) {
      const double theta = centre->theta1 + centre->delta * static_cast<double>(i) / static_cast<double>(n);
      const double ex = rx * std::cos(theta), ey = ry * std::sin(theta);
      const svg::Point p{centre->center.x + cs * ex - sn * ey, centre->center.y + sn * ex + cs * ey};
      const geom::Vec2 q = map_point(t_, p);
      polyline_.push_back({q.x, q.y});
    }
    // The next segment continues from the exact mapped end, not from the last sample, so rounding
    // errors do not add up along the path.
    cur_ = map_point(t_, a.end);
    user_ = a.end;
    return std::nullopt;
  }

  std::optional<OpenError> emit_polyline(bool closed) {
    doc::LwPolyline pl;
    pl.vertices = std::move(polyline_);
    pl.closed = closed;
    // A moved-from vector has unspecified contents; clearing it makes the buffer usable for the
    // next run.
    polyline_.clear();
    return add_svg_entity(state_, std::move(pl));
  }

  // Flushes the pending curve points as one spline. Handlers may call it at any time, as an empty
  // buffer adds nothing; four points are the fewest a degree 3 spline can have.
  std::optional<OpenError> end_controls() {
    std::optional<OpenError> e;
    if (controls_.size() > 3) {
      doc::Spline spline;
      static_cast<geom::BSpline&>(spline) = geom::BSpline::clamped_uniform(std::move(controls_), 3);
      e = add_svg_entity(state_, std::move(spline));
    }
    controls_.clear();
    return e;
  }

  SvgImportState& state_;
  // Copied at construction along with the values derived from it, so a converter serves a single
  // shape and must be created after the state's transform is set.
  const svg::Transform t_;
  double det_ = 0, scale_ = 0;
  bool circular_ = false, mirrors_ = false;
  // Pending straight, bulged or sampled run, already in drawing coordinates.
  std::vector<doc::LwVertex> polyline_;
  // Pending cubic control points in drawing coordinates, including the run's start.
  std::vector<geom::Vec2> controls_;
  // The same current point is held twice: here in drawing coordinates, and in user_ before the
  // transform. Every handler that advances one must advance the other, since sampled arcs solve
  // their centre from user_ and the other segments continue from here.
  geom::Vec2 cur_;
  svg::Point user_;
};

}  // namespace

// Vertices can be finite while the arc between them is not: a tiny bulge on a long chord implies a
// huge radius. An open polyline has one segment fewer than it has vertices; a closed one wraps
// from the last to the first.
bool bulge_arcs_are_finite(const doc::LwPolyline& polyline) {
  const auto& v = polyline.vertices;
  const std::size_t n = v.size();
  const std::size_t segments = polyline.closed ? n : (n == 0 ? 0 : n - 1);
  for (std::size_t i = 0; i < segments; ++i) {
    const auto& a = v[i];
    const auto& b = v[(i + 1) % n];
    const auto arc = geom::Arc2::from_bulge({a.x, a.y}, {b.x, b.y}, a.bulge);
    if (!arc) continue;
    if (!arc->center.is_finite() || !std::isfinite(arc->radius)) return false;
    const double sweep = geom::arc_sweep(arc->start_angle, arc->end_angle);
    // Between its ends an arc can reach an extreme only at 0, 90, 180 or 270 degrees, so only
    // those on the arc are tested. An arc from 45 to 135 degrees tests 90 and skips the others.
    // The end points are the vertices, which entity_is_valid has already checked.
    for (int q = 0; q < 4; ++q) {
      const double angle = q * (geom::kPi / 2.0);
      if (geom::normalize_angle(angle - arc->start_angle) > sweep) continue;
      const double x = arc->center.x + arc->radius * std::cos(angle);
      const double y = arc->center.y + arc->radius * std::sin(angle);
      if (!std::isfinite(x) || !std::isfinite(y)) return false;
    }
  }
  return true;
}

// The single gate through which shapes enter the drawing. The element count and point budget are
// charged before validity is checked, so invalid shapes use them up too. An invalid shape is
// counted and returns no error, which lets the import go on; a returned error ends it.
std::optional<OpenError> add_svg_entity(SvgImportState& state, doc::EntityKind payload) {
  if (++state.element_count > kMaxElements) return fail(fmt::format("SVG: more than {} elements", kMaxElements));
  const std::uint64_t points = entity_points(payload);
  // Compared before subtracting because the budget is unsigned and would wrap around to a huge
  // value.
  if (state.point_budget < points) return fail("SVG: too much generated geometry");
  state.point_budget -= points;
  if (!entity_is_valid(payload)) {
    ++state.invalid_count;
    return std::nullopt;
  }
  doc::EntityCommon common;
  common.layer = state.layer;
  auto added = state.drawing.add_object_with_new_handle(doc::Space::model(), std::move(common), std::move(payload));
  if (const auto* err = std::get_if<doc::EditError>(&added)) return fail("SVG: " + err->to_string());
  return std::nullopt;
}

std::variant<Added, OpenError> add_svg_ellipse(SvgImportState& state, double cx, double cy, double rx, double ry) {
  const svg::Transform& t = state.transform;
  const geom::Vec2 c = map_point(t, {cx, cy});
  // u and v are the images of the horizontal and vertical radius. If they have equal length and
  // are perpendicular, within a relative 1e-9, the result is still a circle of that length.
  const double ux = t.a * rx, uy = t.b * rx, vx = t.c * ry, vy = t.d * ry;
  const double lu = std::hypot(ux, uy), lv = std::hypot(vx, vy);
  // A circle scaled to a point is no circle of radius 0: it goes on to the
  // ellipse test below, which drops it without a word.
  if (lu > kEps && std::isfinite(lu) && std::isfinite(lv) && std::fabs(lu - lv) <= (lu + lv) * 1e-9 &&
      std::fabs(ux * vx + uy * vy) <= 1e-9 * lu * lv) {
    doc::Circle circle;
    circle.center = {c.x, c.y, 0.0};
    circle.radius = lu;
    if (auto e = add_svg_entity(state, circle)) return *e;
    return Added::Ok;
  }
  // Otherwise the axes come from the symmetric matrix built from u and v, whose eigenvalues are
  // the squared semi-axes. With u = (3, 0) and v = (0, 2) the trace is 13 and the discriminant 25,
  // giving 9 and 4: semi-axes 3 and 2, ratio 2/3.
  const double sxx = ux * ux + vx * vx, syy = uy * uy + vy * vy, sxy = ux * uy + vx * vy;
  const double tr = sxx + syy;
  const double disc = std::max(tr * tr - 4.0 * (sxx * syy - sxy * sxy), 0.0);
  const double l1 = (tr + std::sqrt(disc)) / 2.0, l2 = (tr - std::sqrt(disc)) / 2.0;
  const double major = std::sqrt(std::max(l1, 0.0));
  // Only a size at or below the epsilon is degenerate; a size that is not a
  // number (mapped radii whose squares overflow) goes on and is counted as
  // invalid.
  if (major <= kEps) return Added::Skipped;
  geom::Vec2 dir;
  // The major direction is the eigenvector of the larger eigenvalue. With sxx = syy = 5 and sxy =
  // 3 that eigenvalue is 8 and the vector (3, 3), so 45 degrees. When sxy is negligible the axes
  // are already aligned and the longer one is picked directly.
  if (std::fabs(sxy) > tr * 1e-12) {
    const geom::Vec2 raw{sxy, l1 - sxx};
    const double len = raw.length();
    dir = len > 0.0 ? raw / len : geom::Vec2{};
  } else {
    dir = syy > sxx ? geom::Vec2{0, 1} : geom::Vec2{1, 0};
  }
  doc::Ellipse e;
  e.center = {c.x, c.y, 0.0};
  e.major_axis = {dir.x * major, dir.y * major, 0.0};
  // Rounding can push the smaller eigenvalue slightly below zero, hence the maximum; the clamp
  // keeps a flattened ellipse's ratio above zero.
  e.ratio = std::clamp(std::sqrt(std::max(l2, 0.0)) / major, 1e-9, 1.0);
  e.start_param = 0.0;
  e.end_param = kTwoPi;
  if (auto err = add_svg_entity(state, e)) return *err;
  return Added::Ok;
}

// Callback for each event of the SVG reader. A failed result stops the import, while the error
// meant for the user is kept in env.error because the reader's result carries only a generic text.
Result<void> map_svg_shape(SvgVisitorEnv& env, const svg::SvgEvent& event) {
  SvgImportState& state = env.state;
  if (const auto* layer = std::get_if<svg::LayerEvent>(&event)) {
    const std::uint8_t c = env.layer_color;
    // Layer colours cycle through 1 to 7, so starting from 1 the eighth layer gets 1 again.
    env.layer_color = c < 7 ? static_cast<std::uint8_t>(c + 1) : 1;
    doc::Layer new_layer = doc::Layer::named(std::string(layer->name));
    new_layer.color = color::Color::index(c);
    state.drawing.layers.push_back(std::move(new_layer));
    return {};
  }
  const auto& shape_event = std::get<svg::ShapeEvent>(event);
  // Transform and layer must be in place before any geometry is built: the mapping code and
  // add_svg_entity read them from the state, not from the event.
  state.transform = shape_event.transform;
  state.layer.assign(shape_event.layer);
  const svg::Transform& t = state.transform;

  std::optional<OpenError> error;
  const svg::SvgShape& shape = shape_event.shape;
  if (const auto* r = std::get_if<svg::Rect>(&shape)) {
    doc::LwPolyline pl;
    pl.closed = true;
    const std::array<geom::Vec2, 4> corners{geom::Vec2{r->x, r->y}, geom::Vec2{r->x + r->width, r->y},
                                            geom::Vec2{r->x + r->width, r->y + r->height},
                                            geom::Vec2{r->x, r->y + r->height}};
    // Each corner is mapped separately, so a rotated or skewed rectangle keeps its true outline as
    // a closed four-vertex polyline.
    for (const geom::Vec2& q : transform_rect_corners(corners, std::span<const svg::Transform>(&t, 1))) {
      pl.vertices.push_back({q.x, q.y});
    }
    error = add_svg_entity(state, std::move(pl));
  } else if (const auto* c = std::get_if<svg::Circle>(&shape)) {
    auto r = add_svg_ellipse(state, c->cx, c->cy, c->r, c->r);
    // A skipped, degenerate circle is not an error and leaves no trace; only the error alternative
    // is passed on.
    if (auto* e = std::get_if<OpenError>(&r)) error = *e;
  } else if (const auto* el = std::get_if<svg::Ellipse>(&shape)) {
    auto r = add_svg_ellipse(state, el->cx, el->cy, el->rx, el->ry);
    if (auto* e = std::get_if<OpenError>(&r)) error = *e;
  } else if (const auto* l = std::get_if<svg::Line>(&shape)) {
    const geom::Vec2 a = map_point(t, {l->x1, l->y1}), b = map_point(t, {l->x2, l->y2});
    doc::Line line;
    line.start = {a.x, a.y, 0.0};
    line.end = {b.x, b.y, 0.0};
    error = add_svg_entity(state, line);
  } else if (const auto* p = std::get_if<svg::Poly>(&shape)) {
    // Fewer than two points form no segment, so such a shape is dropped without being counted as
    // invalid.
    if (p->points.size() >= 2) {
      doc::LwPolyline pl;
      pl.closed = p->closed;
      pl.vertices.reserve(p->points.size());
      for (svg::Point pt : p->points) {
        const geom::Vec2 q = map_point(t, pt);
        pl.vertices.push_back({q.x, q.y});
      }
      error = add_svg_entity(state, std::move(pl));
    }
  } else {
    PathConverter converter(state);
    error = converter.run(std::get<svg::Path>(shape));
  }
  if (error) {
    env.error = std::move(*error);
    return make_error("CAD geometry mapping failed");
  }
  return {};
}

std::vector<std::string> svg_warnings(const std::map<std::uint8_t, std::uint64_t>& left_out,
                                      std::uint64_t invalid_count) {
  std::vector<std::string> out;
  std::map<SvgLeftOutKind, std::uint64_t> counts;
  for (const auto& [code, count] : left_out) {
    // The reader reports raw codes. Those beyond the last known kind and zero counts are ignored,
    // so the list never says "0 texts".
    if (code <= static_cast<std::uint8_t>(SvgLeftOutKind::RoundedRectangle) && count > 0) {
      counts[static_cast<SvgLeftOutKind>(code)] = count;
    }
  }
  if (!counts.empty()) {
    const std::vector<std::string> items = svg_left_out_items(counts);
    out.push_back(fmt::format("SVG: Vorn doesn't read these yet, so they were left out: {}",
                              join_svg_left_out_list(items, ", ")));
  }
  if (invalid_count == 1) {
    out.emplace_back("SVG: 1 shape was left out as invalid: its coordinates or size are too large to represent");
  } else if (invalid_count > 1) {
    out.push_back(fmt::format(
        "SVG: {} shapes were left out as invalid: their coordinates or size are too large to represent",
        invalid_count));
  }
  return out;
}

}  // namespace vorn::io::svg_import

namespace vorn::io {

OpenResult<doc::Drawing> import_svg(std::span<const std::uint8_t> data) {
  using namespace svg_import;
  std::string inflated;
  std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
  // Compression is recognised by the gzip signature, not the extension, so a compressed file named
  // ".svg" opens too.
  if (data.size() >= 2 && data[0] == 0x1F && data[1] == 0x8B) {
    auto r = svg::read_svg_input(data, kSvgzLimit);
    if (!r.ok()) return OpenError::message("this SVGZ file's gzip stream is damaged");
    inflated = std::move(r).value();
    // The view now points into the inflated string, which has to outlive the parse; plain input is
    // read in place without a copy.
    text = inflated;
  }
  if (!utf8_is_valid(text)) return OpenError::message("SVG files must be UTF-8");

  // SVG coordinates arrive in millimetres, so the drawing starts as the metric
  // standard drawing (metric header, standard scales, ISO-25), not the bare default.
  SvgVisitorEnv env{SvgImportState{doc::Drawing::new_metric_default(), {}, "0", 0, kPointBudget, {}, 0},
                    1, std::nullopt};
  auto summary = svg::read_svg_document(text, [&](const svg::SvgEvent& e) { return map_svg_shape(env, e); });
  // Checked before the summary: when the callback fails, this holds the specific reason, and the
  // summary's generic message must not hide it.
  if (env.error) return std::move(*env.error);
  if (!summary.ok()) return OpenError::message(std::move(summary).error().message);
  env.state.left_out = summary->left_out;
  // The drawing keeps the import's warnings in its notices list.
  for (std::string& w : svg_warnings(env.state.left_out, env.state.invalid_count)) {
    env.state.drawing.notices.push_back(std::move(w));
  }
  return std::move(env.state.drawing);
}

}  // namespace vorn::io
