// Interface bodies of 3DSOLID, REGION, BODY and SURFACE. The ACIS body stays an
// opaque payload: the box comes from the DWG wireframe, and translation rewrites
// the payload through the ACIS transform.
#include <limits>

#include "entities/entity_operations.h"
#include "support/acis_model.h"

namespace kestrand {

using entity_detail::BoxFold;
using entity_detail::zero_box;

namespace {

BoundingBox wire_box(const std::vector<ModelerWire>& wires) {
  constexpr double kMax = std::numeric_limits<double>::max();
  BoxFold fold(BoundingBox{{kMax, kMax, kMax}, {-kMax, -kMax, -kMax}});
  bool seen = false;
  for (const auto& wire : wires) {
    for (const auto& point : wire.points) {
      fold.add(point);
      seen = true;
    }
  }
  return seen ? fold.box() : zero_box();
}

// Moves the point, the wires and the silhouettes by v and the ACIS body by the
// translation matrix of v. The wire transforms are not changed.
template <class R>
void translate_body(R& body, const Vector3& offset) {
  body.point += offset;
  transform_acis_data(body.acis, Matrix4::translation(offset));
  for (auto& wire : body.wires) {
    for (auto& p : wire.points) p += offset;
  }
  for (auto& silhouette : body.silhouettes) {
    silhouette.target += offset;
    for (auto& wire : silhouette.wires) {
      for (auto& p : wire.points) p += offset;
    }
  }
}

template <class R>
void apply_checked_and_release(R& record, const Matrix4& m) {
  if (!is_effective_transform(m)) return;
  entity_transform(record, m);
  record.common.release_cached_geometry();
}

}  // namespace

#define KESTRAND_MODELER_KIND_OPERATIONS(record)                                                       \
  BoundingBox entity_bounding_box(const record& body) { return wire_box(body.wires); }                 \
  void entity_translate(record& body, const Vector3& offset) { translate_body(body, offset); }          \
  void entity_transform(record& body, const Matrix4& m) {                                               \
    KESTRAND_PENDING(transform_modeler_body)(static_cast<ModelerGeometry&>(body), m);                   \
  }                                                                                                     \
  void entity_apply_matrix(record& body, const Matrix4& m, const TextMirrorOptions&) {                  \
    apply_checked_and_release(body, m);                                                                 \
  }

KESTRAND_MODELER_KIND_OPERATIONS(Solid3D)
KESTRAND_MODELER_KIND_OPERATIONS(Region)
KESTRAND_MODELER_KIND_OPERATIONS(Body)
#undef KESTRAND_MODELER_KIND_OPERATIONS

// ---- SURFACE -----------------------------------------------------------------

BoundingBox entity_bounding_box(const Surface& surface) { return wire_box(surface.wires); }

// Unlike the other kinds, translating a surface releases its cached geometry.
// A lofted surface's transform matrix is moved as well (each stored column
// (x, y, z, w) gains v times w); the other kinds' parameters stay.
void entity_translate(Surface& surface, const Vector3& offset) {
  surface.common.release_cached_geometry();
  if (auto* lofted = std::get_if<LoftedSurfaceData>(&surface.data)) {
    auto& m = lofted->transform;
    for (int column = 0; column < 4; ++column) {
      const double w = m[static_cast<std::size_t>(4 * column + 3)];
      m[static_cast<std::size_t>(4 * column + 0)] += offset.x * w;
      m[static_cast<std::size_t>(4 * column + 1)] += offset.y * w;
      m[static_cast<std::size_t>(4 * column + 2)] += offset.z * w;
    }
  }
  translate_body(surface, offset);
}
void entity_transform(Surface& surface, const Matrix4& m) { KESTRAND_PENDING(transform_surface)(surface, m); }
void entity_apply_matrix(Surface& surface, const Matrix4& m, const TextMirrorOptions&) {
  apply_checked_and_release(surface, m);
}

}  // namespace kestrand
