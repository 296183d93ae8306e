// Matrix transforms and translations of the ACIS-bodied kinds (3DSOLID, REGION,
// BODY and SURFACE): points, wires, silhouettes and the ACIS placement itself.
#pragma once

#include "core/matrix4.h"
#include "entities/modeler_entities.h"

namespace kestrand {

// Solid3D, Region and Body share the ModelerGeometry record, so one routine serves all three.
void transform_modeler_body(ModelerGeometry& body, const Matrix4& m);
void transform_surface(Surface& surface, const Matrix4& m);
// Does not release the cached geometry.
void translate_modeler_body(ModelerGeometry& body, const Vector3& offset);
void translate_surface(Surface& surface, const Vector3& offset);

}  // namespace kestrand
