// Matrix transforms of the vertex-list kinds: LWPOLYLINE, 2-D, 3-D and plain
// POLYLINE, polygon and polyface meshes and MESH; and of SOLID, 3DFACE, MLINE
// and LEADER. None checks the matrix except the two apply wrappers.
#pragma once

#include "core/matrix4.h"
#include "entities/annotation_entities.h"
#include "entities/curve_entities.h"
#include "entities/polyline_entities.h"

namespace kestrand {

void transform_lwpolyline(LwPolyline& polyline, const Matrix4& m);
void transform_polyline_2d(Polyline2D& polyline, const Matrix4& m);
void transform_polyline_3d(Polyline3D& polyline, const Matrix4& m);
void transform_polyline(Polyline& polyline, const Matrix4& m);
void transform_polygon_mesh(PolygonMesh& mesh, const Matrix4& m);
void transform_polyface_mesh(PolyfaceMesh& mesh, const Matrix4& m);
// The matrix operations of the meshes: nothing happens for an ineffective
// matrix; a mirroring one reverses each row (polygon mesh) or each face's
// winding (polyface mesh), so the faces keep their orientation.
void apply_matrix_polygon_mesh(PolygonMesh& mesh, const Matrix4& m);
void apply_matrix_polyface_mesh(PolyfaceMesh& mesh, const Matrix4& m);
void transform_mesh(Mesh& mesh, const Matrix4& m);

void transform_solid(Solid& solid, const Matrix4& m);
void transform_face(Face3D& face, const Matrix4& m);
// The matrix operations of 3DFACE: a mirroring matrix reverses the corner
// order, and the edge bits follow the corners.
void apply_matrix_face3d(Face3D& face, const Matrix4& m);
void transform_mline(MLine& mline, const Matrix4& m);
// Mirrors negate the scale factor; nothing happens for an ineffective matrix.
void apply_matrix_mline(MLine& mline, const Matrix4& m);
void transform_leader(Leader& leader, const Matrix4& m);
void apply_matrix_leader(Leader& leader, const Matrix4& m);

// Moves by a world vector expressed in the record's OCS: the four corners of a
// SOLID, every vertex of a 2-D POLYLINE, the vertices' x and y and the
// elevation of an LWPOLYLINE.
void translate_solid(Solid& solid, const Vector3& offset);
void translate_polyline_2d(Polyline2D& polyline, const Vector3& offset);
void translate_lwpolyline(LwPolyline& polyline, const Vector3& offset);
// Every vertex and the origin move by the world vector.
void translate_leader(Leader& leader, const Vector3& offset);

}  // namespace kestrand
