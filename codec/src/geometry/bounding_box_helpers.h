// Pieces of the entity bounding boxes: an OCS box taken to world coordinates,
// and the corner points of SOLID, 3DFACE and UNDERLAY.
#pragma once

#include <vector>

#include "entities/curve_entities.h"
#include "entities/frame_entities.h"

namespace kestrand {

// The world box holding an OCS box (unchanged for the normal (0, 0, 1));
// NaN coordinates are skipped.
BoundingBox ocs_box_to_world_bounds(const BoundingBox& box, const Vector3& normal);
// Three corners when the third and fourth coincide, else four (OCS, as stored).
std::vector<Vector3> solid_corner_points(const Solid& solid);
// The face's corners without consecutive duplicates (and without a last corner
// that repeats the first).
std::vector<Vector3> distinct_corner_points(const Face3D& face);
// The clip boundary placed in the world.
std::vector<Vector3> underlay_world_corners(const Underlay& underlay);

}  // namespace kestrand
