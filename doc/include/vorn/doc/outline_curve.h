// The outline elements of an entity: exact 2-D geometry (segments, circles,
// ellipses, splines, points, rays and polygons) that Entity::curves gives.
#pragma once

#include <variant>
#include <vector>

#include "vorn/geom/polyline.h"
#include "vorn/geom/spline.h"
#include "vorn/geom/vec.h"

namespace vorn::doc {

using geom::Vec2;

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

}  // namespace vorn::doc
