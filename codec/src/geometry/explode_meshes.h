// Explode of meshes into 3DFACEs and of MULTILEADERs into arrowheads, leader
// lines or splines, landing lines and one MTEXT.
#pragma once

#include <vector>

#include "entities/cad_entity.h"

namespace kestrand {

std::vector<CadEntity> explode_mesh(const Mesh& mesh);
std::vector<CadEntity> explode_polygon_mesh(const PolygonMesh& mesh);
std::vector<CadEntity> explode_polyface_mesh(const PolyfaceMesh& mesh);
std::vector<CadEntity> explode_leader(const MultiLeader& leader);

}  // namespace kestrand
