// Entity records whose shape is an ACIS modeler body: 3DSOLID, REGION and BODY
// (one record, ModelerGeometry) and SURFACE with its six sub-kinds.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "kestrand/entities/acis_data.h"
#include "kestrand/entities/entity_common.h"

namespace kestrand {

class CadEntity;

struct ModelerWire {
  std::uint8_t wire_type = 0;
  std::int32_t selection_marker = 0;
  CadColor color = CadColor::by_layer();
  std::int32_t acis_index = 0;
  std::vector<Vector3> points;
  bool has_transform = false;
  Vector3 axis_x{1.0, 0.0, 0.0};
  Vector3 axis_y{0.0, 1.0, 0.0};
  Vector3 axis_z{0.0, 0.0, 1.0};
  Vector3 translation;
  Vector3 scale{1.0, 1.0, 1.0};
  bool has_rotation = false;
  bool has_reflection = false;
  bool has_shear = false;
};

struct ModelerSilhouette {
  std::int64_t viewport_id = 0;
  Vector3 target;
  Vector3 view_direction;
  Vector3 up_direction;
  bool perspective = false;
  bool has_wires = false;
  std::vector<ModelerWire> wires;
};

struct ModelerGeometry {
  CadEntityCommon common;
  std::optional<std::uint64_t> history_handle;
  std::string modeler_id;
  AcisData acis;
  std::vector<ModelerWire> wires;
  std::vector<ModelerSilhouette> silhouettes;
  Vector3 point;
};

// An entity record carried whole inside a surface (profiles, paths, cross
// sections, guides). No surface operation changes it, so copies share it.
using SharedEmbeddedEntity = std::shared_ptr<const CadEntity>;
// The copy of a loft curve held by a lofted surface: one of the ten curve
// kinds POINT, LINE, ARC, CIRCLE, ELLIPSE, SPLINE, LWPOLYLINE, REGION, RAY, XLINE.
using LoftCurve = SharedEmbeddedEntity;

// A 4x4 matrix stored column by column: element 4j + i is row i, column j.
using ColumnMajorMatrix = std::array<double, 16>;
inline constexpr ColumnMajorMatrix kColumnMajorIdentity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// The sweep options of extruded and swept surfaces, named as the surface readers fill them.
struct SweepOptions {
  double draft_angle = 0.0;
  double draft_start_distance = 0.0;
  double draft_end_distance = 0.0;
  double twist_angle = 0.0;
  double scale_factor = 1.0;
  double align_angle = 0.0;
  ColumnMajorMatrix sweep_entity_transform = kColumnMajorIdentity;
  ColumnMajorMatrix path_entity_transform = kColumnMajorIdentity;
  bool solid = false;
  std::int16_t alignment_option = 0;
  std::int16_t option_71 = 0;
  bool align_start = false;
  bool bank = false;
  bool base_point_set = false;
  bool sweep_transform_computed = false;
  bool path_transform_computed = false;
  Vector3 reference_vector{0.0, 0.0, 1.0};
};

struct PlainSurfaceData {
  std::int32_t class_id = 0;  // PLANESURFACE group 90, carried as read
};

struct ExtrudedSurfaceData {
  std::optional<SharedEmbeddedEntity> profile;
  Vector3 sweep_vector;
  ColumnMajorMatrix transform = kColumnMajorIdentity;
  SweepOptions sweep_options;
};

struct LoftedSurfaceData {
  ColumnMajorMatrix loft_matrix = kColumnMajorIdentity;
  std::vector<LoftCurve> cross_sections;
  std::vector<LoftCurve> guides;
  std::optional<LoftCurve> path;
  std::optional<std::uint64_t> path_handle;
  std::vector<std::uint64_t> cross_section_handles;
  std::vector<std::uint64_t> guide_handles;
  std::int16_t plane_normal_lofting = 0;
  double start_draft_angle = 0.0;
  double end_draft_angle = 0.0;
  double start_draft_magnitude = 0.0;
  double end_draft_magnitude = 0.0;
  bool arc_length_parameterization = false;
  bool no_twist = false;
  bool align_direction = false;
  bool simple_surfaces = false;
  bool closed_surfaces = false;
  bool solid = false;
  bool ruled_surface = false;
  bool virtual_guide = false;
};

struct RevolvedSurfaceData {
  std::optional<SharedEmbeddedEntity> profile;
  std::int32_t profile_value_1 = 0;  // written as the two 90 groups when there is no profile
  std::int32_t profile_value_2 = 0;
  Vector3 axis_point;
  Vector3 axis_vector{0.0, 0.0, 1.0};
  double revolve_angle = 0.0;
  double start_angle = 0.0;
  ColumnMajorMatrix transform = kColumnMajorIdentity;
  double draft_angle = 0.0;
  double start_taper = 0.0;
  double end_taper = 0.0;
  double twist_angle = 0.0;
  bool solid = false;
  bool close_to_axis = false;
};

struct SweptSurfaceData {
  std::optional<SharedEmbeddedEntity> sweep_entity;
  std::optional<SharedEmbeddedEntity> path_entity;
  ColumnMajorMatrix sweep_entity_transform = kColumnMajorIdentity;
  ColumnMajorMatrix path_entity_transform = kColumnMajorIdentity;
  SweepOptions sweep_options;
  std::int32_t sweep_prefix = 0;  // a DXF value before the sweep entity's type code, carried as read
};

struct NurbsSurfaceData {
  std::int16_t option = 0;
  bool flag = false;
  std::array<Vector3, 4> points{};
};

// One alternative per surface kind 0-6 (kinds 0 and 1 carry no parameters).
using SurfaceData = std::variant<PlainSurfaceData, PlainSurfaceData, ExtrudedSurfaceData, LoftedSurfaceData,
                                 RevolvedSurfaceData, SweptSurfaceData, NurbsSurfaceData>;

struct Surface {
  CadEntityCommon common;
  std::optional<std::uint64_t> history_handle;
  SurfaceData data;
  AcisData acis;
  std::vector<ModelerWire> wires;
  std::vector<ModelerSilhouette> silhouettes;
  Vector3 point;
  std::uint16_t reserved_short = 1;
  std::uint16_t u_isolines = 4;
  std::uint16_t v_isolines = 4;
  // 0 SURFACE, 1 PLANESURFACE, 2 EXTRUDEDSURFACE, 3 LOFTEDSURFACE,
  // 4 REVOLVEDSURFACE, 5 SWEPTSURFACE, 6 NURBSURFACE.
  std::uint8_t surface_kind = 0;

  // A surface of the given kind (values above 6 give kind 0) with empty data.
  static Surface default_of_kind(std::uint8_t kind);
  // The DXF entity name of `surface_kind`.
  const char* dxf_name() const;

  KESTRAND_DECLARE_SPECIAL_MEMBERS(Surface);
};

}  // namespace kestrand
