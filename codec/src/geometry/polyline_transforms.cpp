// Transforms of polylines, meshes, SOLID, 3DFACE, MLINE and LEADER.
#include "geometry/polyline_transforms.h"

#include <cmath>

#include "core/transform_math.h"

namespace kestrand {

namespace {

// The old and new OCS of an entity held in the OCS of its normal.
struct OcsChange {
  OcsAxes old_axes;
  OcsAxes new_axes;
  Vector3 new_normal;
};

// The new normal is the image of the old one under the linear part of m, brought to unit length
// where possible, and the new axes follow from it alone. Call this before the entity's normal is
// overwritten, because the old axes are derived from it.
OcsChange ocs_change(const Vector3& normal, const Matrix4& m) {
  OcsChange change;
  change.old_axes = ocs_axes(normal);
  change.new_normal = transform_vector(m, normal).normalized_or_self();
  change.new_axes = ocs_axes(change.new_normal);
  return change;
}

// Goes from the old OCS to world, applies m there and returns in the new OCS. Reusing the old axes
// on the way back would misplace the point as soon as m tilts the normal.
Vector3 carry(const OcsChange& c, const Matrix4& m, const Vector3& p) {
  return world_to_ocs(c.new_axes, transform_point(m, ocs_to_world(c.old_axes, p)));
}

}  // namespace

void transform_lwpolyline(LwPolyline& polyline, const Matrix4& m) {
  polyline.common.release_cached_geometry();
  const OcsChange c = ocs_change(polyline.normal, m);
  const bool mirror = is_mirror_transform(m);
  // All vertices share this height. It has to enter p, because m may turn part of the height into
  // x and y.
  const double e = polyline.elevation;
  for (LwPolylineVertex& v : polyline.vertices) {
    const Vector3 p = transform_point(m, c.old_axes.ax * v.x + c.old_axes.ay * v.y + c.old_axes.n * e);
    v.x = p.dot(c.new_axes.ax);
    v.y = p.dot(c.new_axes.ay);
    // The sign of a bulge is the arc's turn as seen along the normal. The normal travels with m
    // and both OCS frames have the same handedness, so a mirror reverses the turn: 0.5 becomes
    // -0.5.
    if (mirror) v.bulge = -v.bulge;
  }
  // The height is that of the image of the point at e on the old OCS z axis, measured along the
  // new normal. With normal (0, 0, 1) and e = 5, a move by (0, 0, 3) gives 8.
  polyline.elevation = transform_point(m, c.old_axes.n * e).dot(c.new_axes.n);
  polyline.normal = c.new_normal;
}

void transform_polyline_2d(Polyline2D& polyline, const Matrix4& m) {
  polyline.common.release_cached_geometry();
  const OcsChange c = ocs_change(polyline.normal, m);
  const bool mirror = is_mirror_transform(m);
  for (Vertex2D& v : polyline.vertices) {
    // The vertex holds its own z here, so the whole point goes through the OCS change and z is
    // updated with x and y.
    v.location = carry(c, m, v.location);
    if (mirror) v.bulge = -v.bulge;
  }
  polyline.normal = c.new_normal;
}

void transform_polyline_3d(Polyline3D& polyline, const Matrix4& m) {
  polyline.common.release_cached_geometry();
  for (Vertex3D& v : polyline.vertices) v.location = transform_point(m, v.location);
}

void transform_polyline(Polyline& polyline, const Matrix4& m) {
  polyline.common.release_cached_geometry();
  for (PolylineVertex& v : polyline.vertices) v.location = transform_point(m, v.location);
}

// The vertex order stays as it is even when m mirrors; reversing the rows belongs to
// apply_matrix_polygon_mesh.
void transform_polygon_mesh(PolygonMesh& mesh, const Matrix4& m) {
  mesh.common.release_cached_geometry();
  for (MeshVertex& v : mesh.vertices) v.location = transform_point(m, v.location);
  mesh.normal = transform_direction(m, mesh.normal);
}

void transform_polyface_mesh(PolyfaceMesh& mesh, const Matrix4& m) {
  mesh.common.release_cached_geometry();
  for (PolyfaceVertex& v : mesh.vertices) v.location = transform_point(m, v.location);
  mesh.normal = transform_direction(m, mesh.normal);
}

void transform_mesh(Mesh& mesh, const Matrix4& m) {
  mesh.common.release_cached_geometry();
  for (Vector3& v : mesh.vertices) v = transform_point(m, v);
}

void transform_solid(Solid& solid, const Matrix4& m) {
  solid.common.release_cached_geometry();
  const OcsChange c = ocs_change(solid.normal, m);
  for (Vector3* corner : {&solid.corner1, &solid.corner2, &solid.corner3, &solid.corner4}) {
    *corner = carry(c, m, *corner);
  }
  solid.normal = c.new_normal;
}

void transform_face(Face3D& face, const Matrix4& m) {
  face.common.release_cached_geometry();
  for (Vector3& corner : face.corners) corner = transform_point(m, corner);
}

void transform_mline(MLine& mline, const Matrix4& m) {
  mline.common.release_cached_geometry();
  mline.start_point = transform_point(m, mline.start_point);
  for (MLineVertex& v : mline.vertices) {
    v.position = transform_point(m, v.position);
    v.direction = transform_direction(m, v.direction);
    v.miter = transform_direction(m, v.miter);
  }
  mline.normal = transform_direction(m, mline.normal);
}

void apply_matrix_mline(MLine& mline, const Matrix4& m) {
  if (!is_effective_transform(m)) return;
  transform_mline(mline, m);
  // transform_mline leaves the scale factor alone, so the sign changes here; a second mirror turns
  // -1 back into 1.
  if (is_mirror_transform(m)) mline.scale_factor = -mline.scale_factor;
  mline.common.release_cached_geometry();
}

void transform_leader(Leader& leader, const Matrix4& m) {
  leader.common.release_cached_geometry();
  for (Vector3& v : leader.vertices) v = transform_point(m, v);
  leader.normal = transform_direction(m, leader.normal);
  leader.horizontal_direction = transform_direction(m, leader.horizontal_direction);
  // The offsets are displacements, not positions: a pure move by (5, 0, 0) shifts the vertices and
  // the origin but leaves both offsets unchanged.
  leader.block_offset = transform_vector(m, leader.block_offset);
  leader.annotation_offset = transform_vector(m, leader.annotation_offset);
  leader.origin = transform_point(m, leader.origin);
}

void apply_matrix_leader(Leader& leader, const Matrix4& m) {
  if (!is_effective_transform(m)) return;
  // transform_leader already maps the two offsets (linear part) and the origin
  // (as a point) from their values before the call; doing it again would give the same values.
  transform_leader(leader, m);
  leader.common.release_cached_geometry();
}

}  // namespace kestrand
