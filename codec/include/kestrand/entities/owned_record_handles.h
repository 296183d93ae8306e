// The handles of the records an entity owns inside itself: the attributes
// and SEQEND of an INSERT, the vertices of a 3-D polyline and of the two
// meshes, the faces and SEQEND of a polyface mesh. Each is a record of its
// own in a file, so a handle handed out later must pass these too.
#pragma once

#include <cstdint>

#include "kestrand/entities/cad_entity.h"

namespace kestrand {

// Calls `visit(handle)` for each owned record's handle that is not 0.
template <typename Visit>
void for_each_owned_record_handle(const CadEntity& entity, Visit&& visit) {
  const auto give = [&visit](std::uint64_t handle) {
    if (handle != 0) visit(handle);
  };
  if (const Insert* insert = entity.get_if<Insert>()) {
    for (const Attrib& attrib : insert->attributes) give(attrib.common.handle);
    if (insert->seqend_handle) give(*insert->seqend_handle);
  } else if (const Polyline3D* polyline = entity.get_if<Polyline3D>()) {
    for (const Vertex3D& vertex : polyline->vertices) give(vertex.handle);
  } else if (const PolyfaceMesh* mesh = entity.get_if<PolyfaceMesh>()) {
    for (const PolyfaceVertex& vertex : mesh->vertices) give(vertex.common.handle);
    for (const PolyfaceFaceRecord& face : mesh->faces) give(face.common.handle);
    if (mesh->seqend_handle) give(*mesh->seqend_handle);
  } else if (const PolygonMesh* grid = entity.get_if<PolygonMesh>()) {
    for (const MeshVertex& vertex : grid->vertices) give(vertex.common.handle);
  }
}

}  // namespace kestrand
