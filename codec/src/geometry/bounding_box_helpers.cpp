// Bounding-box helpers.
#include "geometry/bounding_box_helpers.h"

#include <cmath>
#include <limits>

#include "core/transform_math.h"

namespace kestrand {

// Folds corner points into world boxes and lists the corners that boxes and outlines of flat
// entities are built from. The box conversion expresses the OCS box in the axes of its normal and
// takes the extremes of its transformed corners. The corner helpers drop repeated points within
// 1e-10, and the underlay helper goes straight to world coordinates, while the solid's corners
// stay in its OCS.
BoundingBox ocs_box_to_world_bounds(const BoundingBox& box, const Vector3& normal) {
  if (normal.x == 0.0 && normal.y == 0.0 && normal.z == 1.0) return box;
  const OcsAxes axes = ocs_axes(normal);
  constexpr double kInf = std::numeric_limits<double>::infinity();
  BoundingBox out{{kInf, kInf, kInf}, {-kInf, -kInf, -kInf}};
  const auto fold = [](double& lo, double& hi, double v) {
    if (std::isnan(v)) return;
    if (v < lo) lo = v;
    if (v > hi) hi = v;
  };
  // Two opposite corners are not enough once the axes are turned: at 45 degrees, (0,0) and (1,1)
  // can both land on x = 0 while (1,0) and (0,1) land 0.71 to either side.
  for (const double x : {box.min.x, box.max.x}) {
    for (const double y : {box.min.y, box.max.y}) {
      for (const double z : {box.min.z, box.max.z}) {
        const Vector3 w = ocs_to_world(axes, {x, y, z});
        fold(out.min.x, out.max.x, w.x);
        fold(out.min.y, out.max.y, w.y);
        fold(out.min.z, out.max.z, w.z);
      }
    }
  }
  return out;
}

std::vector<Vector3> solid_corner_points(const Solid& solid) {
  if (solid.corner3.distance(solid.corner4) < 1e-10) return {solid.corner1, solid.corner2, solid.corner3};
  return {solid.corner1, solid.corner2, solid.corner3, solid.corner4};
}

std::vector<Vector3> distinct_corner_points(const Face3D& face) {
  std::vector<Vector3> out{face.corners[0]};
  out.reserve(4);
  for (std::size_t i = 1; i < 4; ++i) {
    if (face.corners[i].distance(out.back()) >= 1e-10) out.push_back(face.corners[i]);
  }
  // One last-to-first test after appending, not a test of corner 4 before it: the lists differ only within 1e-10.
  if (out.size() >= 2 && out.back().distance(out.front()) < 1e-10) out.pop_back();
  return out;
}

std::vector<Vector3> underlay_world_corners(const Underlay& underlay) {
  const double s = std::sin(underlay.rotation);
  const double c = std::cos(underlay.rotation);
  const OcsAxes axes = ocs_axes(underlay.normal);
  std::vector<Vector3> out;
  out.reserve(underlay.clip_boundary.size());
  for (const Point2d& p : underlay.clip_boundary) {
    const double x = p.x * underlay.scale_x;
    const double y = p.y * underlay.scale_y;
    // Scale comes first, then rotation, then the plane's axes; the insertion point is added last,
    // as a world point.
    out.push_back(axes.ax * (x * c - y * s) + axes.ay * (y * c + x * s) + underlay.insertion_point);
  }
  return out;
}

}  // namespace kestrand
