// Outline curves of entities: exact 2-D geometry (segments, circles, ellipses,
// splines, points, rays and polygons) for every kind, plus the clip polygon of
// block references, the outline of PDF underlays, the lookup of an underlay's
// loaded page and the points of multileader leader polylines.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "vorn/doc/entity.h"
#include "vorn/geom/polyline.h"
#include "vorn/geom/spline.h"

namespace vorn::doc {

struct OutlineCircle {
  Vec2 center;
  double radius = 0.0;
  friend bool operator==(const OutlineCircle&, const OutlineCircle&) = default;
};

struct OutlineEllipse {
  Vec2 center;
  Vec2 major_axis{1.0, 0.0};
  double ratio = 1.0;
  double start_param = 0.0;
  double end_param = geom::kTwoPi;
  friend bool operator==(const OutlineEllipse&, const OutlineEllipse&) = default;
};

struct OutlinePoint {
  Vec2 point;
  friend bool operator==(const OutlinePoint&, const OutlinePoint&) = default;
};

struct OutlineRay {
  Vec2 base;
  Vec2 direction;         // unit length or (0, 0)
  bool one_sided = true;  // a ray; false for an infinite line
  friend bool operator==(const OutlineRay&, const OutlineRay&) = default;
};

struct OutlinePolygon {
  std::vector<Vec2> points;  // implicitly closed
  friend bool operator==(const OutlinePolygon&, const OutlinePolygon&) = default;
};

// One outline element, in the declared order: Segment (a line or a circular
// arc of the kernel's polyline form), Circle, Ellipse, Spline, Point, Ray, Polygon.
using OutlineCurve =
    std::variant<geom::PolylineSegment, OutlineCircle, OutlineEllipse, geom::BSpline, OutlinePoint, OutlineRay, OutlinePolygon>;

// The outline of an entity by kind. Never fails; texts, block references,
// dimensions, images, tables and tolerance frames give a single point.
std::vector<OutlineCurve> entity_curves(const Entity& entity);

// The clip polygon of a block reference (block coordinates): empty with more
// than 4096 points, a non-finite point, or fewer than two points; two points
// span a rectangle.
std::vector<Vec2> clip_polygon(const InsertClip& clip);
bool has_clip_polygon(const InsertClip& clip);

// The outline of a PDF underlay in drawing coordinates.
std::vector<Vec2> underlay_clip_outline(const Underlay& underlay);

// The key of an underlay's loaded page: the trimmed file name, "#", the page
// number (0 taken as 1).
std::string underlay_page_key(const Underlay& underlay);

template <typename Map>
const typename Map::mapped_type* underlay_page_lookup(const Map& pages, const Underlay& underlay) {
  const auto it = pages.find(underlay_page_key(underlay));
  return it == pages.end() ? nullptr : &it->second;
}

// The points drawn for one leader polyline of a multileader: the polyline's
// points and the connection point, or the flattened spline through them when
// the multileader draws spline leaders; none when the spline gives no points.
std::optional<std::vector<Vec2>> leader_polyline_points(const MultiLeader& multileader,
                                                        const std::vector<Point3>& polyline, Point3 connection);

// The helix outline: a spline fitted through samples of the helix.
geom::BSpline helix_curve(const Helix& helix);

}  // namespace vorn::doc
