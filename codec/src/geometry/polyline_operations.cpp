// Interface bodies of the five POLYLINE variants, LWPOLYLINE and MESH. Boxes
// cover the vertices only: bulges, widths and thickness do not enter them.
#include <utility>

#include "entities/entity_operations.h"
#include "geometry/polyline_transforms.h"

namespace kestrand {

using entity_detail::apply_checked;
using entity_detail::apply_checked_and_release;

using entity_detail::box_of_points;
using entity_detail::BoxFold;
using entity_detail::ocs_box_to_world;
using entity_detail::world_vector_to_ocs;
using entity_detail::zero_box;

namespace {

// Lets box_of_points read any vertex type that has a location member.
const auto location_of = [](const auto& vertex) { return vertex.location; };

// Adds the offset as given, so the caller must pass it in the coordinate system of the vertices:
// world for most kinds here, OCS for the 2-D polyline.
template <class Vertices>
void translate_locations(Vertices& vertices, const Vector3& offset) {
  for (auto& vertex : vertices) vertex.location += offset;
}

}  // namespace

// ---- POLYLINE (plain) --------------------------------------------------------

BoundingBox entity_bounding_box(const Polyline& polyline) { return box_of_points(polyline.vertices, location_of); }
void entity_translate(Polyline& polyline, const Vector3& offset) { translate_locations(polyline.vertices, offset); }
void entity_transform(Polyline& polyline, const Matrix4& m) { transform_polyline(polyline, m); }
void entity_apply_matrix(Polyline& polyline, const Matrix4& m, const TextMirrorOptions&) {
  apply_checked(polyline, m);
}

// ---- POLYLINE 2-D ------------------------------------------------------------

BoundingBox entity_bounding_box(const Polyline2D& polyline) {
  // Leaves before the OCS conversion, which would otherwise be given a box built from no points.
  if (polyline.vertices.empty()) return zero_box();
  // The locations are OCS coordinates, so the box is gathered there first and then converted with
  // the normal.
  return ocs_box_to_world(box_of_points(polyline.vertices, location_of), polyline.normal);
}
void translate_polyline_2d(Polyline2D& polyline, const Vector3& offset) {
  // The vertices are stored in the OCS, so the world offset is converted first. With normal
  // (0,0,-1) the OCS X axis points along world -X, and an offset of (3,0,0) becomes (-3,0,0).
  const Vector3 d = world_vector_to_ocs(offset, polyline.normal);
  translate_locations(polyline.vertices, d);
}
void entity_translate(Polyline2D& polyline, const Vector3& offset) { translate_polyline_2d(polyline, offset); }
void entity_transform(Polyline2D& polyline, const Matrix4& m) {
  transform_polyline_2d(polyline, m);
}
void entity_apply_matrix(Polyline2D& polyline, const Matrix4& m, const TextMirrorOptions&) {
  apply_checked_and_release(polyline, m);
}

// ---- POLYLINE 3-D ------------------------------------------------------------

BoundingBox entity_bounding_box(const Polyline3D& polyline) { return box_of_points(polyline.vertices, location_of); }
void entity_translate(Polyline3D& polyline, const Vector3& offset) { translate_locations(polyline.vertices, offset); }
// The 3-D polyline keeps a transform body of its own, with the effect of
// transform_polyline_3d: only the vertex locations move; the header fields
// (normal, elevation, widths) and each vertex's layer, handle and flags stay.
void entity_transform(Polyline3D& polyline, const Matrix4& m) {
  // Released before the vertices change, since geometry cached for the old locations no longer
  // fits.
  polyline.common.release_cached_geometry();
  for (auto& vertex : polyline.vertices) vertex.location = transform_point(m, vertex.location);
}
void entity_apply_matrix(Polyline3D& polyline, const Matrix4& m, const TextMirrorOptions&) {
  apply_checked(polyline, m);
}

// ---- LWPOLYLINE --------------------------------------------------------------

BoundingBox entity_bounding_box(const LwPolyline& polyline) {
  if (polyline.vertices.empty()) return zero_box();
  // A vertex holds just x and y; the polyline's shared elevation supplies the OCS z.
  const auto ocs_point = [&polyline](const LwPolylineVertex& v) { return Vector3{v.x, v.y, polyline.elevation}; };
  return ocs_box_to_world(box_of_points(polyline.vertices, ocs_point), polyline.normal);
}
void translate_lwpolyline(LwPolyline& polyline, const Vector3& offset) {
  // The offset is split in OCS terms: x and y go to the vertices and z to the shared elevation.
  // With normal (0,0,1), an offset of (1,2,3) adds 1 to x, 2 to y and 3 to the elevation.
  const Vector3 d = world_vector_to_ocs(offset, polyline.normal);
  for (auto& vertex : polyline.vertices) {
    vertex.x += d.x;
    vertex.y += d.y;
  }
  // Added once, outside the loop, because the elevation belongs to the polyline and not to a
  // vertex.
  polyline.elevation += d.z;
}
void entity_translate(LwPolyline& polyline, const Vector3& offset) { translate_lwpolyline(polyline, offset); }
void entity_transform(LwPolyline& polyline, const Matrix4& m) {
  transform_lwpolyline(polyline, m);
}
void entity_apply_matrix(LwPolyline& polyline, const Matrix4& m, const TextMirrorOptions&) {
  apply_checked_and_release(polyline, m);
}

// ---- POLYGON MESH ------------------------------------------------------------

BoundingBox entity_bounding_box(const PolygonMesh& mesh) { return box_of_points(mesh.vertices, location_of); }
void entity_translate(PolygonMesh& mesh, const Vector3& offset) { translate_locations(mesh.vertices, offset); }
void entity_transform(PolygonMesh& mesh, const Matrix4& m) { transform_polygon_mesh(mesh, m); }
// Under a mirroring matrix every complete row is reversed, so the grid's faces
// keep their orientation.
void apply_matrix_polygon_mesh(PolygonMesh& mesh, const Matrix4& m) {
  // An ineffective matrix leaves the mesh as it is, including its cached geometry.
  if (!is_effective_transform(m)) return;
  entity_transform(mesh, m);
  const std::int16_t n = mesh.n_vertex_count;
  // A negative determinant marks a mirroring matrix. The test n > 0 prevents a division by zero
  // below and keeps a negative count from turning into a huge unsigned row length.
  if (linear_determinant(m) < 0.0 && n > 0) {
    const auto row_length = static_cast<std::size_t>(n);
    // Integer division drops an incomplete last row: 14 vertices with a row length of 4 give 3
    // rows, and the last 2 vertices keep their order.
    const std::size_t rows = mesh.vertices.size() / row_length;
    for (std::size_t row = 0; row < rows; ++row) {
      auto* first = mesh.vertices.data() + row * row_length;
      // Swaps whole vertex records from both ends towards the middle. In a row of 5, vertex 0
      // trades with 4 and 1 with 3, while 2 stays; running over the full length would undo the
      // reversal.
      for (std::size_t j = 0; j < row_length / 2; ++j) std::swap(first[j], first[row_length - 1 - j]);
    }
  }
  // Comes after the reordering, so nothing cached in between can survive with the old vertex
  // order.
  mesh.common.release_cached_geometry();
}
void entity_apply_matrix(PolygonMesh& mesh, const Matrix4& m, const TextMirrorOptions&) {
  // Called directly instead of through apply_checked, as the function has its own matrix check and
  // must also fix the row order.
  apply_matrix_polygon_mesh(mesh, m);
}

// ---- POLYFACE MESH -----------------------------------------------------------

BoundingBox entity_bounding_box(const PolyfaceMesh& mesh) { return box_of_points(mesh.vertices, location_of); }
void entity_translate(PolyfaceMesh& mesh, const Vector3& offset) { translate_locations(mesh.vertices, offset); }
void entity_transform(PolyfaceMesh& mesh, const Matrix4& m) { transform_polyface_mesh(mesh, m); }
// Under a mirroring matrix every face's winding is reversed, keeping each edge's
// visibility on the same edge.
void apply_matrix_polyface_mesh(PolyfaceMesh& mesh, const Matrix4& m) {
  if (!is_effective_transform(m)) return;
  entity_transform(mesh, m);
  // Mirrored vertices make a face run the other way round, so its winding is reversed to
  // compensate. Rotations and positive scales have a positive determinant and leave the faces
  // alone.
  if (linear_determinant(m) < 0.0) {
    for (auto& face : mesh.faces) {
      face.reverse_winding();
      // Faces are records with a cache of their own, which releasing the mesh's cache does not
      // cover.
      face.common.release_cached_geometry();
    }
  }
  // Vertices carry their own caches too, and they moved under any effective matrix, so this
  // happens outside the mirror branch.
  for (auto& vertex : mesh.vertices) vertex.common.release_cached_geometry();
  mesh.common.release_cached_geometry();
}
void entity_apply_matrix(PolyfaceMesh& mesh, const Matrix4& m, const TextMirrorOptions&) {
  apply_matrix_polyface_mesh(mesh, m);
}

// ---- MESH --------------------------------------------------------------------

BoundingBox entity_bounding_box(const Mesh& mesh) {
  return box_of_points(mesh.vertices, [](const Vector3& p) { return p; });
}
void entity_translate(Mesh& mesh, const Vector3& offset) {
  // Vertices of this kind are bare points without a location member, so translate_locations does
  // not fit here.
  for (auto& vertex : mesh.vertices) vertex += offset;
}
// Only the vertices move; faces, edges and creases never change.
void entity_transform(Mesh& mesh, const Matrix4& m) { transform_mesh(mesh, m); }
void entity_apply_matrix(Mesh& mesh, const Matrix4& m, const TextMirrorOptions&) { apply_checked(mesh, m); }

}  // namespace kestrand
