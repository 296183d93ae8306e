// The records of the surface reader: the construction data of each surface
// kind, with profile curves kept as embedded entities or ACIS data.
#pragma once

#include <optional>
#include <variant>
#include <vector>

#include "io/dwg/dwg_stream_readers/object_reader.h"
#include "io/dwg/dwg_stream_readers/object_reader/entities/surface_profile.h"
#include "io/dwg/embedded_entity.h"

namespace kestrand {

struct ExtrudedSurfaceRecord {
  SweepOptions sweep_options;
  Vector3 sweep_vector;
  ColumnMajorMatrix transform = kColumnMajorIdentity;
  std::optional<SurfaceProfile> profile;
};

struct LoftedSurfaceRecord {
  ColumnMajorMatrix transform = kColumnMajorIdentity;
  bool path_present = false;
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
  std::int32_t plane_normal_lofting = 0;
  std::vector<SurfaceProfile> cross_sections;
  std::vector<SurfaceProfile> guides;
  std::optional<SurfaceProfile> path;
};

struct RevolvedSurfaceRecord {
  double draft_angle = 0.0;
  double start_draft_distance = 0.0;
  double end_draft_distance = 0.0;
  double twist_angle = 0.0;
  bool solid = false;
  bool close_to_axis = false;
  Vector3 axis_point;
  Vector3 axis_vector;
  double revolve_angle = 0.0;
  double start_angle = 0.0;
  ColumnMajorMatrix transform = kColumnMajorIdentity;
  std::optional<SurfaceProfile> profile;
};

struct SweptSurfaceRecord {
  SweepOptions sweep_options;
  ColumnMajorMatrix sweep_entity_transform = kColumnMajorIdentity;
  ColumnMajorMatrix path_entity_transform = kColumnMajorIdentity;
  std::optional<SurfaceProfile> sweep_entity;
  std::optional<SurfaceProfile> path_entity;
};

// One alternative per surface kind 0-6.
using SurfaceKindRecord = std::variant<PlainSurfaceData, PlainSurfaceData, ExtrudedSurfaceRecord, LoftedSurfaceRecord,
                                       RevolvedSurfaceRecord, SweptSurfaceRecord, NurbsSurfaceData>;

// What the surface reader returns; named apart from `SurfaceData`, the
// kind-parameter variant of the Surface entity itself.
struct SurfaceRecord {
  SurfaceKindRecord kind_data;
  ModelerData modeler;
  std::uint16_t u_isolines = 0;
  std::uint16_t v_isolines = 0;
};

}  // namespace kestrand
