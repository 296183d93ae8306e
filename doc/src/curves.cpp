// Outline curves of entities.
#include "vorn/doc/curves.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <span>

#include "vorn/base/text.h"
#include "vorn/doc/entity_helpers.h"
#include "vorn/doc/mline.h"
#include "vorn/doc/transform.h"

namespace vorn::doc {

namespace {

// Outlines lie in the x-y plane; z is dropped here without any projection along a view direction.
Vec2 xy(const Point3& p) { return {p.x, p.y}; }

void add_line(std::vector<OutlineCurve>& out, Vec2 a, Vec2 b) {
  out.emplace_back(geom::PolylineSegment{geom::Line{a, b}});
}

// Takes over the whole buffer when nothing has been collected yet, and otherwise moves the
// elements one by one. The source vector must not be used for its contents afterwards.
void append(std::vector<OutlineCurve>& out, std::vector<OutlineCurve>&& curves) {
  if (out.empty()) {
    out = std::move(curves);
    return;
  }
  std::move(curves.begin(), curves.end(), std::back_inserter(out));
}

// Loops are always treated as closed, so the edge from the last vertex back to the first is
// requested even though the loop does not repeat its first vertex.
void loop_segments(std::vector<OutlineCurve>& out, const std::vector<BoundaryLoop>& loops) {
  for (const BoundaryLoop& loop : loops) {
    append(out, segments_as_curves(geom::polyline_segments(loop.vertices, true)));
  }
}

// A multiline's pieces as lines (the element index dropped), then its joint
// and cap segments; the fill rings are not part of the outline.
void mline_curves(std::vector<OutlineCurve>& out, const MLine& mline) {
  const MlineGeometry geometry = mline_geometry(mline);
  append(out, segments_as_curves(mline_piece_segments(geometry.pieces, geometry.segments)));
}

// Each loop of a region as a closed polyline.
void region_curves(std::vector<OutlineCurve>& out, const Region& region) {
  for (const geom::Polyline2& polyline : closed_boundary_polylines(region.loops)) {
    append(out, segments_as_curves(geom::polyline_segments(polyline)));
  }
}

// The visible edges of a four-corner face (equal corners give no edge; a NaN
// makes them different).
void add_face_edges(std::vector<OutlineCurve>& out, const std::array<Point3, 4>& corners, std::uint8_t bits) {
  append(out, segments_to_line_curves(four_edge_outline(corners, bits)));
}

OutlineRay ray_curve(const Point3& base, const Point3& direction, bool one_sided) {
  // Divided by its x-y length, so the 2-D direction is of unit length.
  const double len = std::hypot(direction.x, direction.y);
  // A direction along z has no x-y length and becomes (0, 0) instead of a division by zero; a NaN
  // length fails the test and does the same. Direction (3, 4, 12) has length 5 and gives (0.6,
  // 0.8).
  const Vec2 dir = len > 1e-9 ? Vec2{direction.x / len, direction.y / len} : Vec2{0.0, 0.0};
  return {xy(base), dir, one_sided};
}

void viewport_rectangle(std::vector<OutlineCurve>& out, const Viewport& vp) {
  const double hw = vp.width / 2.0;
  const double hh = vp.height / 2.0;
  // A negative width or height would swap the sides, so the smaller and larger values are picked.
  // Center 10 with width -4 gives hw = -2 and still yields the range 8 to 12. The corners then run
  // counter-clockwise from the lower left.
  const double lx = std::fmin(vp.center.x - hw, vp.center.x + hw);
  const double hx = std::fmax(vp.center.x - hw, vp.center.x + hw);
  const double ly = std::fmin(vp.center.y - hh, vp.center.y + hh);
  const double hy = std::fmax(vp.center.y - hh, vp.center.y + hh);
  append(out, rectangle_outline({Vec2{lx, ly}, Vec2{hx, ly}, Vec2{hx, hy}, Vec2{lx, hy}}));
}

}  // namespace

// Samples the helix in space, drops z and fits a spline through the flattened points. The result
// is thus an approximation whose density follows the number of turns.
geom::BSpline helix_curve(const Helix& h) {
  std::uint64_t n = 8;
  // Eight intervals are used per turn, with at least 4 in total and at most 4000: 2.5 turns give
  // 20, 0.1 turns give 1 and are raised to 4. A non-finite turn count keeps 8, since converting a
  // NaN to an integer is undefined.
  if (std::isfinite(h.turns)) {
    const double wanted = std::ceil(8.0 * std::clamp(h.turns, 0.001, 500.0));
    n = static_cast<std::uint64_t>(wanted);
    if (n < 4) n = 4;
  }
  const std::vector<Point3> samples = helix_sample_points(h, n, 0, n);
  std::vector<Vec2> points;
  points.reserve(samples.size());
  for (const Point3& p : samples) points.push_back(xy(p));
  return geom::spline_to_points(points, geom::FitSettings{});
}

// Dispatches on the type and appends to one list. Each case reads the kind that belongs to its
// type. Entities such as text, inserts, images and tables are reduced to a single point. A type
// with no matching case gives an empty list.
std::vector<OutlineCurve> Entity::curves(const Entity& entity) {
  std::vector<OutlineCurve> out;
  switch (entity.type()) {
    case EntityType::Line: {
      const auto& p = kind_get<Line>(entity.kind);
      add_line(out, xy(p.start), xy(p.end));
      break;
    }
    case EntityType::Point: out.emplace_back(OutlinePoint{xy(kind_get<Point>(entity.kind).position)}); break;
    case EntityType::Circle: {
      const auto& p = kind_get<Circle>(entity.kind);
      // The sign of the radius is dropped, so a negative radius gives the same circle as its
      // positive value.
      out.emplace_back(OutlineCircle{xy(p.center), std::fabs(p.radius)});
      break;
    }
    case EntityType::Arc: {
      const auto& p = kind_get<Arc>(entity.kind);
      geom::Arc2 arc;
      arc.center = xy(p.center);
      arc.radius = std::fabs(p.radius);
      // Both angles get the same normalization and the direction is fixed as counter-clockwise.
      // The order of start and end therefore decides which part of the circle is meant; exchanging
      // them would give the complementary arc.
      arc.start_angle = normalize_angle_n(p.start_angle);
      arc.end_angle = normalize_angle_n(p.end_angle);
      arc.ccw = true;
      out.emplace_back(geom::PolylineSegment{arc});
      break;
    }
    case EntityType::Ellipse: {
      const auto& p = kind_get<Ellipse>(entity.kind);
      // Only the center and the major axis are flattened to x-y; the ratio and the parameters are
      // passed on unchanged.
      out.emplace_back(OutlineEllipse{xy(p.center), xy(p.major_axis), p.ratio, p.start_param, p.end_param});
      break;
    }
    case EntityType::LwPolyline: {
      const auto& p = kind_get<LwPolyline>(entity.kind);
      append(out, segments_as_curves(geom::polyline_segments(p.vertices, p.closed)));
      break;
    }
    case EntityType::Polyline3d: {
      const auto& p = kind_get<Polyline3d>(entity.kind);
      append(out, polyline_segments_3d(p.vertices));
      // The segment call above is not told about closed, so the closing line is added here. The
      // empty test protects back() and front(). A closed polyline of one vertex gets a line of
      // zero length.
      if (p.closed && !p.vertices.empty()) add_line(out, xy(p.vertices.back()), xy(p.vertices.front()));
      break;
    }
    // A spline is passed on as its geom::BSpline part, without the sampling and fitting that a
    // helix needs.
    case EntityType::Spline: out.emplace_back(static_cast<const geom::BSpline&>(kind_get<Spline>(entity.kind))); break;
    case EntityType::Helix: out.emplace_back(helix_curve(kind_get<Helix>(entity.kind))); break;
    case EntityType::Ray: {
      const auto& p = kind_get<Ray>(entity.kind);
      // The flag is the only difference between a ray and an XLine: true limits the curve to one
      // side of the base point.
      out.emplace_back(ray_curve(p.base, p.direction, true));
      break;
    }
    case EntityType::XLine: {
      const auto& p = kind_get<XLine>(entity.kind);
      out.emplace_back(ray_curve(p.base, p.direction, false));
      break;
    }
    case EntityType::Text: out.emplace_back(OutlinePoint{xy(kind_get<Text>(entity.kind).insertion)}); break;
    case EntityType::MText: out.emplace_back(OutlinePoint{xy(kind_get<MText>(entity.kind).insertion)}); break;
    case EntityType::AttDef: out.emplace_back(OutlinePoint{xy(kind_get<AttDef>(entity.kind).insertion)}); break;
    case EntityType::Insert: out.emplace_back(OutlinePoint{xy(kind_get<Insert>(entity.kind).insertion)}); break;
    case EntityType::Dimension:
      out.emplace_back(OutlinePoint{xy(kind_get<Dimension>(entity.kind).definition_point)});
      break;
    case EntityType::MLine: mline_curves(out, kind_get<MLine>(entity.kind)); break;
    // Only the vertices are used; no closing segment is added for a leader.
    case EntityType::Leader: append(out, polyline_segments_3d(kind_get<Leader>(entity.kind).vertices)); break;
    case EntityType::MultiLeader: append(out, multileader_curves(kind_get<MultiLeader>(entity.kind))); break;
    case EntityType::Hatch: loop_segments(out, kind_get<Hatch>(entity.kind).loops); break;
    case EntityType::MPolygon: loop_segments(out, kind_get<MPolygon>(entity.kind).loops); break;
    case EntityType::Trace:
    case EntityType::Solid: {
      const auto& c = entity.is<Trace>() ? kind_get<Trace>(entity.kind).corners : kind_get<Solid>(entity.kind).corners;
      // The last two corners are exchanged because they are stored in a zigzag. Corners (0,0),
      // (1,0), (0,1), (1,1) taken in stored order would cross like a bow tie; in the order 0, 1,
      // 3, 2 they go round the square.
      out.emplace_back(OutlinePolygon{{xy(c[0]), xy(c[1]), xy(c[3]), xy(c[2])}});
      break;
    }
    case EntityType::Face3d: {
      const auto& p = kind_get<Face3d>(entity.kind);
      // Here the corners are passed in stored order, without the exchange used for Trace and
      // Solid, and the bits must refer to edges in that same order.
      add_face_edges(out, p.corners, p.invisible_edges);
      break;
    }
    case EntityType::PolyfaceMesh: {
      const auto& p = kind_get<PolyfaceMesh>(entity.kind);
      for (const PolyfaceFace& face : p.faces) {
        // A face that cannot be resolved against the vertex list is skipped, and the remaining
        // faces are still drawn.
        if (const auto resolved = PolyfaceFace::resolve(face, p.vertices))
          add_face_edges(out, resolved->corners, resolved->edge_bits);
      }
      break;
    }
    case EntityType::Region: region_curves(out, kind_get<Region>(entity.kind)); break;
    case EntityType::Viewport: viewport_rectangle(out, kind_get<Viewport>(entity.kind)); break;
    case EntityType::Image: out.emplace_back(OutlinePoint{xy(kind_get<Image>(entity.kind).insertion)}); break;
    case EntityType::Underlay: {
      append(out, closed_ring_lines(underlay_clip_outline(kind_get<Underlay>(entity.kind))));
      break;
    }
    case EntityType::Wipeout: {
      // The outline is closed as a point list first, so that the segment call also yields the last
      // edge.
      append(out, polyline_segments_2d(close_polyline_points(kind_get<Wipeout>(entity.kind).outline)));
      break;
    }
    case EntityType::Table: out.emplace_back(OutlinePoint{xy(kind_get<Table>(entity.kind).insertion)}); break;
    case EntityType::Tolerance: out.emplace_back(OutlinePoint{xy(kind_get<Tolerance>(entity.kind).insertion)}); break;
    case EntityType::Unsupported:
      // The children stand in for the entity itself. Hatches among them are left out, and a nested
      // Unsupported child follows the same rule through the recursive call.
      for (const Entity& child : kind_get<Unsupported>(entity.kind).children) {
        if (child.is<Hatch>()) continue;
        auto nested = Entity::curves(child);
        std::move(nested.begin(), nested.end(), std::back_inserter(out));
      }
      break;
  }
  return out;
}

// An empty result means that there is no usable boundary: fewer than 2 points, more than 4096, or
// a coordinate that is not finite. Three or more points are returned as stored, without repeating
// the first at the end.
std::vector<Vec2> ClipBoundary::polygon(const ClipBoundary& clip) {
  const auto& pts = clip.points;
  if (pts.size() > 4096 || pts.size() < 2) return {};
  for (const Vec2& p : pts) {
    if (!p.is_finite()) return {};
  }
  // Two points are opposite corners in either order: (5, 1) and (2, 4) become (2, 1), (5, 1), (5,
  // 4), (2, 4). The finite test above must come first, since the result of min and max with a NaN
  // depends on the argument order.
  if (pts.size() == 2) {
    const double x0 = std::min(pts[0].x, pts[1].x);
    const double x1 = std::max(pts[0].x, pts[1].x);
    const double y0 = std::min(pts[0].y, pts[1].y);
    const double y1 = std::max(pts[0].y, pts[1].y);
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
  }
  return pts;
}

// The flag is tested first, so a disabled boundary does not build a polygon. Two stored points
// pass, because polygon() expands them to four.
bool has_clip_polygon(const ClipBoundary& clip) { return clip.enabled && ClipBoundary::polygon(clip).size() > 2; }

// Builds the outline in page units, then maps it to the drawing. Fewer than two clip points mean
// the whole page, two are opposite corners of a rectangle, and more are used as a polygon. The
// ring is returned open; Entity::curves closes it.
std::vector<Vec2> underlay_clip_outline(const Underlay& u) {
  const double w = u.page_size.x;
  const double h = u.page_size.y;
  std::vector<Vec2> points;
  if (u.clip.size() < 2) {
    points = {{0, 0}, {w, 0}, {w, h}, {0, h}};
  } else if (u.clip.size() == 2) {
    const double x0 = std::min(u.clip[0].x, u.clip[1].x);
    const double x1 = std::max(u.clip[0].x, u.clip[1].x);
    const double y0 = std::min(u.clip[0].y, u.clip[1].y);
    const double y1 = std::max(u.clip[0].y, u.clip[1].y);
    points = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
  } else {
    points = u.clip;
  }
  // A page size that is zero, negative or NaN gives factor 0, so that axis adds nothing to the
  // position and no division by zero occurs.
  const double fw = w > 0.0 ? 1.0 / w : 0.0;
  const double fh = h > 0.0 ? 1.0 / h : 0.0;
  const Vec2 o = xy(u.insertion);
  const Vec2 uu = xy(u.u);
  const Vec2 vv = xy(u.v);
  // The vectors u and v span the full page. On a page of 200 by 100 the point (100, 50) becomes
  // the insertion plus half of u and half of v.
  for (Vec2& p : points) p = o + (p.x * fw) * uu + (p.y * fh) * vv;
  return points;
}

// Page 0 is treated as page 1, so both share a key: " plan.pdf " with page 0 gives "plan.pdf#1".
// Space around the file name makes no difference either.
std::string underlay_page_key(const Underlay& u) {
  return std::string(trim_unicode_space(u.file_name)) + "#" + std::to_string(u.page == 0 ? 1 : u.page);
}

// The connection point is appended last, so an empty polyline still gives one point. None is
// returned only when a spline leader flattens to nothing.
std::optional<std::vector<Vec2>> leader_polyline_points(const MultiLeader& multileader,
                                                        const std::vector<Point3>& polyline, Point3 connection) {
  std::vector<Vec2> points;
  points.reserve(polyline.size() + 1);
  for (const Point3& p : polyline) points.push_back(xy(p));
  points.push_back(xy(connection));
  // A curve needs at least two vertices besides the connection, three points in all; a shorter
  // spline leader stays straight.
  if (multileader.spline_leaders && polyline.size() > 1) {
    const geom::BSpline spline = geom::spline_to_points(points, geom::FitSettings{});
    std::vector<Vec2> flat = spline.tessellate(0.001);
    if (flat.empty()) return std::nullopt;
    return flat;
  }
  return points;
}

}  // namespace vorn::doc
