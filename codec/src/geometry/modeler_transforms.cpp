// Transforms of ACIS-bodied entities.
#include "geometry/modeler_transforms.h"

#include "core/transform_math.h"
#include "support/acis_model.h"

namespace kestrand {

namespace {

// The loft matrix is stored as four groups of four, each mapped by M as a
// homogeneous column.
void map_loft_matrix(Surface& surface, const Matrix4& m) {
  // Surfaces holding another kind of data have no loft matrix and pass through untouched.
  if (auto* loft = std::get_if<LoftedSurfaceData>(&surface.data)) {
    auto& s = loft->loft_matrix;
    for (int i = 0; i < 4; ++i) {
      // The four sums go to a buffer first, since each of them reads the whole old group; writing
      // in place would mix new values into the later sums. Under a translation d, the group
      // (0,0,0,1) becomes (d.x,d.y,d.z,1), while (1,0,0,0) stays.
      double column[4];
      for (int j = 0; j < 4; ++j) {
        double sum = 0.0;
        for (int k = 0; k < 4; ++k) sum += m.at(j, k) * s[static_cast<std::size_t>(4 * i + k)];
        column[j] = sum;
      }
      for (int j = 0; j < 4; ++j) s[static_cast<std::size_t>(4 * i + j)] = column[j];
    }
  }
}

// Surface and ModelerGeometry share the ACIS-bodied fields but not a base.
template <class Record>
void map_parts(Record& record, const Matrix4& m) {
  // The ACIS data, the wires and the silhouettes describe the same body, so they must go through
  // the same matrix or the wireframe would drift away from the solid.
  record.point = transform_point(m, record.point);
  transform_acis_data(record.acis, m);
  for (ModelerWire& wire : record.wires) {
    for (Vector3& p : wire.points) p = transform_point(m, p);
  }
  for (ModelerSilhouette& silhouette : record.silhouettes) {
    silhouette.target = transform_point(m, silhouette.target);
    // View and up are directions, so they are not mapped as points the way the target is.
    silhouette.view_direction = transform_direction(m, silhouette.view_direction);
    silhouette.up_direction = transform_direction(m, silhouette.up_direction);
    for (ModelerWire& wire : silhouette.wires) {
      for (Vector3& p : wire.points) p = transform_point(m, p);
    }
  }
}

// Shifts the same parts as map_parts but leaves the silhouettes' view and up directions alone, as
// a translation does not turn them.
template <class Record>
void translate_parts(Record& record, const Vector3& d) {
  record.point += d;
  // The ACIS data is moved through a matrix, so the offset is wrapped in a pure translation.
  transform_acis_data(record.acis, Matrix4::translation(d));
  for (ModelerWire& wire : record.wires) {
    for (Vector3& p : wire.points) p += d;
  }
  for (ModelerSilhouette& silhouette : record.silhouettes) {
    silhouette.target += d;
    for (ModelerWire& wire : silhouette.wires) {
      for (Vector3& p : wire.points) p += d;
    }
  }
}

}  // namespace

void transform_modeler_body(ModelerGeometry& body, const Matrix4& m) {
  body.common.release_cached_geometry();
  map_parts(body, m);
}

void transform_surface(Surface& surface, const Matrix4& m) {
  surface.common.release_cached_geometry();
  // The loft matrix is not among the parts that map_parts handles, so it needs this separate step
  // to stay in line with the surface.
  map_loft_matrix(surface, m);
  map_parts(surface, m);
}

void translate_modeler_body(ModelerGeometry& body, const Vector3& offset) { translate_parts(body, offset); }

void translate_surface(Surface& surface, const Vector3& offset) {
  surface.common.release_cached_geometry();
  // Uses the same translation as translate_parts below, so the loft matrix and the points keep
  // their relation.
  map_loft_matrix(surface, Matrix4::translation(offset));
  translate_parts(surface, offset);
}

}  // namespace kestrand
