// Entity records of the vertex-list kinds: the five POLYLINE variants (plain,
// 2-D, 3-D, polyface mesh, polygon mesh), LWPOLYLINE and the subdivision MESH.
// Every record owns its vertices; they are not separate entities.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kestrand/entities/entity_common.h"

namespace kestrand {

struct PolylineVertex {
  Vector3 location;
  std::uint8_t flags = 0;
};

// A plain list of world points; the writers put it out as a 3-D polyline.
struct Polyline {
  CadEntityCommon common;
  std::vector<PolylineVertex> vertices;
  std::uint16_t flags = 0;  // bit value 1: closed
};

struct Vertex2D {
  Vector3 location;  // OCS
  double start_width = 0.0;
  double end_width = 0.0;
  double bulge = 0.0;
  double tangent_direction = 0.0;
  std::int32_t id = 0;
  std::uint8_t flags = 0;
};

struct Polyline2D {
  CadEntityCommon common;
  std::vector<Vertex2D> vertices;
  double start_width = 0.0;
  double end_width = 0.0;
  double thickness = 0.0;
  double elevation = 0.0;
  Vector3 normal{0.0, 0.0, 1.0};
  std::int16_t flags = 0;
  std::uint8_t curve_type = 0;  // 0 none, 5 quadratic, 6 cubic, 8 Bezier
};

struct Vertex3D {
  std::string layer;
  std::uint64_t handle = 0;
  Vector3 location;
  std::int16_t flags = 0;
};

struct Polyline3D {
  CadEntityCommon common;
  std::vector<Vertex3D> vertices;
  double start_width = 0.0;
  double end_width = 0.0;
  double elevation = 0.0;
  Vector3 normal{0.0, 0.0, 1.0};
  double reserved_value = 0.0;  // kept; no operation reads it
  bool closed = false;
  bool spline_fit = false;
  bool polyline_3d = true;
  bool polygon_mesh = false;
  bool closed_n = false;
  bool polyface_mesh = false;
  bool plinegen = false;
  std::uint8_t curve_type = 0;

  // Group 70 rebuilt from the seven flags (bit value 2 has no field).
  std::int16_t dxf_flags() const;

  // A new 3-D POLYLINE: no vertices, widths and elevation 0, normal (0, 0, 1),
  // of the group-70 flags only the 3-D polyline flag set, curve type 0.
  static Polyline3D new_default() { return Polyline3D{}; }
};

struct LwPolylineVertex {
  double x = 0.0;
  double y = 0.0;
  double bulge = 0.0;
  double start_width = 0.0;
  double end_width = 0.0;
  std::int32_t id = 0;
};

struct LwPolyline {
  CadEntityCommon common;
  std::vector<LwPolylineVertex> vertices;
  double constant_width = 0.0;
  double elevation = 0.0;
  double thickness = 0.0;
  Vector3 normal{0.0, 0.0, 1.0};
  bool closed = false;
  bool plinegen = false;

  // DXF group 70: closed + 128 x plinegen.
  std::int16_t dxf_flags() const { return static_cast<std::int16_t>((closed ? 1 : 0) + (plinegen ? 128 : 0)); }
};

struct MeshVertex {
  CadEntityCommon common;
  Vector3 location;
  std::int16_t flags = 0;
};

// An M x N grid of world points, row by row: vertex (i, j) is element i * N + j.
struct PolygonMesh {
  CadEntityCommon common;
  std::vector<MeshVertex> vertices;
  double elevation = 0.0;
  Vector3 normal{0.0, 0.0, 1.0};
  std::int16_t curve_type = 0;
  std::int16_t flags = 16;
  std::int16_t m_vertex_count = 0;
  std::int16_t n_vertex_count = 0;
  std::int16_t m_density = 0;
  std::int16_t n_density = 0;
};

struct PolyfaceVertex {
  CadEntityCommon common;
  Vector3 location;
  std::array<double, 4> reserved_values{};  // kept; no operation reads them
  std::int32_t reserved_int = 0;
  std::int16_t flags = 0;
};

struct PolyfaceFaceRecord {
  CadEntityCommon common;
  std::optional<CadColor> color;
  std::int16_t flags = 0;
  // 1-based indices into the vertex list; a negative index marks the edge that
  // starts at that corner invisible; 0 is no corner.
  std::array<std::int16_t, 4> vertex_indices{};

  // Reverses the corner order, keeping each edge's visibility on the same edge.
  void reverse_winding();
};

struct PolyfaceMesh {
  CadEntityCommon common;
  std::optional<std::uint64_t> seqend_handle;
  std::vector<PolyfaceVertex> vertices;
  std::vector<PolyfaceFaceRecord> faces;
  double elevation = 0.0;
  Vector3 normal{0.0, 0.0, 1.0};
  std::array<double, 3> reserved_values{};  // kept; no operation reads them
  std::int16_t reserved_short = 0;
  std::uint16_t flags = 64;

  // Default common data, no vertices or faces, normal (0, 0, 1), flags 64
  // (polyface mesh), zero elsewhere: what the DWG record decoder fills.
  static PolyfaceMesh new_default() { return PolyfaceMesh{}; }
};

struct MeshFace {
  std::vector<std::uint64_t> indices;
};

struct MeshEdge {
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  std::optional<double> crease;
};

// A subdivision mesh.
struct Mesh {
  CadEntityCommon common;
  std::vector<Vector3> vertices;
  std::vector<MeshFace> faces;
  std::vector<MeshEdge> edges;
  std::int32_t subdivision_level = 0;
  std::int16_t version = 2;
  bool blend_crease = true;

  // A new MESH: version 2, blend crease on, level 0, no vertices, faces or edges.
  static Mesh new_default() { return Mesh{}; }
};

}  // namespace kestrand
