// Interface bodies of 3DSOLID, REGION, BODY and SURFACE. The ACIS body stays an
// opaque payload: the box comes from the DWG wireframe, and translation rewrites
// the payload through the ACIS transform.
#include <limits>

#include "entities/entity_operations.h"
#include "geometry/modeler_transforms.h"

namespace kestrand {

using entity_detail::apply_checked;
using entity_detail::apply_checked_and_release;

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

}  // namespace

#define KESTRAND_MODELER_KIND_OPERATIONS(record)                                                       \
  BoundingBox entity_bounding_box(const record& body) { return wire_box(body.wires); }                 \
  void entity_translate(record& body, const Vector3& offset) { translate_modeler_body(body, offset); }  \
  void entity_transform(record& body, const Matrix4& m) {                                               \
    transform_modeler_body(static_cast<ModelerGeometry&>(body), m);                   \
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

// Unlike the other kinds, translating a surface releases its cached geometry;
// a lofted surface's transform matrix moves with it.
void entity_translate(Surface& surface, const Vector3& offset) { translate_surface(surface, offset); }
void entity_transform(Surface& surface, const Matrix4& m) { transform_surface(surface, m); }
void entity_apply_matrix(Surface& surface, const Matrix4& m, const TextMirrorOptions&) {
  apply_checked_and_release(surface, m);
}

}  // namespace kestrand
