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
#include "vorn/doc/outline_curve.h"
#include "vorn/geom/polyline.h"
#include "vorn/geom/spline.h"

namespace vorn::doc {

// The outline of an entity by kind is Entity::curves (entity.h); the clip
// polygon of a block reference is ClipBoundary::polygon (payloads.h).

// Clipping is on and the clip polygon has more than two points.
bool has_clip_polygon(const ClipBoundary& clip);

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
