// The records the DWG entity body readers fill. Kinds whose body maps one to
// one onto an entity record (LINE, ARC, CIRCLE, POINT, ELLIPSE, SOLID/TRACE,
// 3DFACE, SHAPE) are read straight into that record; the others get a record of
// their own, holding the values as read, which the record decoder turns into the
// entity (defaults, clamping and handle resolution are its business).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/cad_color.h"
#include "core/vector3.h"
#include "entities/annotation_entities.h"
#include "entities/curve_entities.h"
#include "entities/polyline_entities.h"
#include "entities/text_entities.h"

namespace kestrand {

// VERTEX_2D; `handle` is the record's own handle, set by the record decoder.
struct Vertex2DRecord {
  std::uint64_t handle = 0;
  Vertex2D vertex;  // flags, point, widths, bulge, vertex id, tangent direction
};

// VERTEX_3D, VERTEX_MESH and VERTEX_PFACE.
struct Vertex3DRecord {
  std::uint64_t handle = 0;
  Vector3 point;
  std::uint8_t flags = 0;
};

// VERTEX_PFACE_FACE: 1-based vertex indices, sign (edge visibility) included.
struct PfaceFaceRecord {
  std::uint64_t handle = 0;
  std::array<std::int16_t, 4> vertex_indices{};
};

// The owned-object count is the number of vertex handles the record carries
// from AC1018 on; the record decoder reads those handles itself.
struct Polyline2DRecord {
  double start_width = 0.0;
  double end_width = 0.0;
  double thickness = 0.0;
  double elevation = 0.0;
  Vector3 extrusion{0.0, 0.0, 1.0};
  std::int32_t owned_count = 0;
  std::uint16_t flags = 0;
  std::uint16_t curve_type = 0;
};

struct Polyline3DRecord {
  std::uint8_t spline_type = 0;
  std::uint8_t closed_flags = 0;
  std::int32_t owned_count = 0;
};

struct PolylinePfaceRecord {
  std::uint16_t vertex_count = 0;
  std::uint16_t face_count = 0;
  std::int32_t owned_count = 0;
};

struct PolylineMeshRecord {
  std::uint16_t flags = 0;
  std::uint16_t curve_type = 0;
  std::uint16_t m_vertex_count = 0;
  std::uint16_t n_vertex_count = 0;
  std::uint16_t m_density = 0;
  std::uint16_t n_density = 0;
  std::int32_t owned_count = 0;
};

// LWPOLYLINE: flag 0x200 closed, 0x100 linetype generation.
struct LwPolylineRecord {
  std::vector<LwPolylineVertex> vertices;
  std::uint16_t flags = 0;
  double constant_width = 0.0;
  double elevation = 0.0;
  double thickness = 0.0;
  Vector3 normal{0.0, 0.0, 1.0};
};

struct InsertRecord {
  Vector3 insertion_point;
  Vector3 scale{1.0, 1.0, 1.0};
  double rotation = 0.0;
  Vector3 extrusion{0.0, 0.0, 1.0};
  std::uint64_t block_header = 0;
  bool has_attributes = false;
};

struct MInsertRecord {
  double column_spacing = 0.0;
  double row_spacing = 0.0;
  InsertRecord insert;
  std::uint16_t column_count = 0;
  std::uint16_t row_count = 0;
};

struct MTextRecord {
  std::string text;
  std::vector<double> column_heights;
  Vector3 insertion_point;
  Vector3 extrusion{0.0, 0.0, 1.0};
  Vector3 x_axis_direction{1.0, 0.0, 0.0};
  double reference_width = 0.0;
  double reference_height = 0.0;
  double text_height = 0.0;
  double extents_first = 0.0;
  double extents_second = 0.0;
  std::uint64_t style_handle = 0;
  double line_spacing_factor = 1.0;
  double background_scale = 1.5;
  double column_width = 0.0;
  double column_gutter = 0.0;
  CadColor background_color = CadColor::by_block();  // colour number 0 when absent
  std::int32_t background_flags = 0;
  std::int32_t background_transparency = 0;
  std::int32_t column_count = 0;
  std::uint16_t attachment = 0;
  std::uint16_t drawing_direction = 0;
  std::uint16_t line_spacing_style = 1;
  std::uint16_t column_type = 0;
  bool spare_flag = false;
  bool no_context = false;
  bool column_flow_reversed = false;
  bool column_auto_height = false;
};

// The single-line text data TEXT, ATTRIB and ATTDEF begin with. Both points
// carry the elevation as Z.
struct TextDataRecord {
  std::string text;
  Vector3 insertion_point;
  Vector3 alignment_point;
  Vector3 extrusion{0.0, 0.0, 1.0};
  double thickness = 0.0;
  double oblique_angle = 0.0;
  double rotation = 0.0;
  double height = 0.0;
  double width_factor = 1.0;
  std::uint64_t style_handle = 0;
  std::uint16_t generation_flags = 0;
  std::uint16_t horizontal_alignment = 0;
  std::uint16_t vertical_alignment = 0;
};

// ATTRIB and ATTDEF (the prompt stays empty for ATTRIB).
struct AttributeRecord {
  TextDataRecord data;
  std::optional<MTextRecord> embedded_mtext;
  std::string tag;
  std::string prompt;
  std::int16_t field_length = 0;
  bool lock_position = false;
  std::uint8_t version = 0;
  std::uint8_t attribute_type = 1;  // 1 single line
  std::uint8_t flags = 0;
};

// The data every DIMENSION record begins with.
struct DimensionCommonRecord {
  std::string user_text;
  Vector3 extrusion{0.0, 0.0, 1.0};
  double text_midpoint_x = 0.0;
  double text_midpoint_y = 0.0;
  double elevation = 0.0;
  std::uint8_t flags = 0;
  double text_rotation = 0.0;
  double horizontal_direction = 0.0;
  Vector3 insertion_scale{1.0, 1.0, 1.0};
  double insertion_rotation = 0.0;
  std::uint16_t attachment = 0;
  std::uint16_t line_spacing_style = 1;
  double line_spacing_factor = 1.0;
  double actual_measurement = 0.0;
  bool spare_flag = false;
  bool flip_arrow1 = false;
  bool flip_arrow2 = false;
  std::uint8_t version = 0;
  double clone_insertion_x = 0.0;
  double clone_insertion_y = 0.0;
  std::uint64_t dimension_style = 0;
  std::uint64_t block = 0;
};

struct DimensionOrdinateRecord {
  DimensionCommonRecord common;
  Vector3 definition_point;   // 10
  Vector3 feature_location;   // 13
  Vector3 leader_end;         // 14
  bool x_type = false;
};

struct DimensionLinearRecord {
  DimensionCommonRecord common;
  Vector3 first_point;           // 13
  Vector3 second_point;          // 14
  Vector3 dimension_line_point;  // 10
  double oblique_angle = 0.0;    // 52
  double rotation = 0.0;         // 50
};

struct DimensionAlignedRecord {
  DimensionCommonRecord common;
  Vector3 first_point;           // 13
  Vector3 second_point;          // 14
  Vector3 dimension_line_point;  // 10
  double oblique_angle = 0.0;    // 52
};

struct DimensionAngular3PointRecord {
  DimensionCommonRecord common;
  Vector3 dimension_line_point;  // 10
  Vector3 first_point;           // 13
  Vector3 second_point;          // 14
  Vector3 vertex;                // 15
};

struct DimensionAngular2LineRecord {
  DimensionCommonRecord common;
  double arc_point_x = 0.0;  // 16, stored without Z
  double arc_point_y = 0.0;
  Vector3 first_line_start;   // 13
  Vector3 first_line_end;     // 14
  Vector3 second_line_start;  // 15
  Vector3 second_line_end;    // 10
};

// RADIUS and DIAMETER share the layout.
struct DimensionRadialRecord {
  DimensionCommonRecord common;
  Vector3 definition_point;  // 10
  Vector3 chord_point;       // 15
  double leader_length = 0.0;
};

struct ArcDimensionRecord {
  DimensionCommonRecord common;
  Vector3 definition_point;  // 10
  Vector3 first_point;       // 13
  Vector3 second_point;      // 14
  Vector3 arc_center;        // 15
  bool is_partial = false;
  double arc_start = 0.0;
  double arc_end = 0.0;
  bool has_leader = false;
  Vector3 leader_point1;  // 16
  Vector3 leader_point2;  // 17
};

struct LargeRadialDimensionRecord {
  DimensionCommonRecord common;
  Vector3 definition_point;  // 10
  Vector3 chord_point;       // 15
  double leader_length = 0.0;
  Vector3 override_center;  // 13
  Vector3 jog_point;        // 14
};

// VIEWPORT; values a release does not store stay zero. The frozen-layer
// handles (frozen_layer_count of them) and the other handles are read by the
// record decoder after the body.
struct ViewportRecord {
  std::string plot_style_sheet;
  Vector3 center;
  double width = 0.0;
  double height = 0.0;
  Vector3 view_target;
  Vector3 view_direction;
  double twist_angle = 0.0;
  double view_height = 0.0;
  double lens_length = 0.0;
  double front_clip_z = 0.0;
  double back_clip_z = 0.0;
  double snap_angle = 0.0;
  Point2d view_center;
  Point2d snap_base;
  Point2d snap_spacing;
  Point2d grid_spacing;
  std::uint16_t circle_zoom = 0;
  std::uint16_t major_grid_lines = 0;
  std::int32_t frozen_layer_count = 0;
  std::int32_t status_flags = 0;
  std::uint8_t render_mode = 0;
  bool ucs_at_origin = false;
  bool ucs_per_viewport = false;
  Vector3 ucs_origin;
  Vector3 ucs_x_axis;
  Vector3 ucs_y_axis;
  double ucs_elevation = 0.0;
  std::uint16_t ucs_ortho_type = 0;
  std::uint16_t shade_plot_mode = 0;
  bool use_default_lights = false;
  std::uint8_t default_lighting_type = 0;
  double brightness = 0.0;
  double contrast = 0.0;
  CadColor ambient_color = CadColor::by_layer();
};

// One HATCH boundary path or MPOLYGON loop as read: the edges of an edge path
// (line, circular arc, elliptic arc and spline edges only) or the vertices of a
// polyline path, with the count of boundary-object handles that follow in the
// handle stream.
struct HatchPathRecord {
  std::vector<HatchEdge> edges;
  std::vector<HatchPolylineVertex> vertices;
  std::uint32_t flags = 0;  // 2 polyline path, 4 derived
  std::uint32_t object_count = 0;
  bool closed = false;
};

// The body of HATCH and MPOLYGON.
struct HatchBody {
  std::vector<GradientColor> gradient_colors;
  std::string gradient_name;
  std::string pattern_name;
  std::vector<HatchPathRecord> paths;
  std::vector<HatchPatternLine> pattern_lines;
  std::vector<Point2d> seeds;
  std::vector<HatchPathRecord> extra_loops;  // MPOLYGON only
  double gradient_angle = 0.0;
  double gradient_shift = 0.0;
  double gradient_tint = 0.0;
  double elevation = 0.0;
  Vector3 normal{0.0, 0.0, 1.0};
  double pattern_angle = 0.0;
  double pattern_scale = 1.0;
  double pixel_size = 0.0;
  Point2d offset;
  CadColor fill_color = CadColor::by_layer();
  std::uint32_t gradient_reserved = 0;
  std::int16_t mpolygon_version = 0;
  std::int16_t style = 0;
  std::int16_t pattern_type = 0;
  bool is_mpolygon = false;
  bool is_gradient = false;
  bool gradient_single_color = false;
  bool solid_fill = false;
  bool associative = false;
  bool pattern_double = false;
};

// SPLINE, also the curve of HELIX and splines stored inside other records.
// Scenario 1: control points, knots and weights; 2: fit points and tangents.
struct SplineRecord {
  std::vector<double> knots;
  std::vector<Vector3> control_points;
  std::vector<double> weights;  // one per control point when weighted
  std::vector<Vector3> fit_points;
  double knot_tolerance = 0.0;
  double control_tolerance = 0.0;
  double fit_tolerance = 0.0;
  Vector3 start_tangent;
  Vector3 end_tangent;
  std::int32_t scenario = 1;
  std::int32_t degree = 0;
  std::int32_t knot_parameter = 0;  // AC1027 and later
  std::int32_t spline_flags = 0;    // AC1027 and later
  bool rational = false;
  bool closed = false;
  bool periodic = false;
};

// LEADER; fields a release does not store stay zero.
struct LeaderRecord {
  bool flag1 = false;
  std::uint16_t annotation_type = 0;  // 0 MTEXT, 1 tolerance, 2 block reference, 3 none
  std::uint16_t path_type = 0;        // 0 straight, 1 spline
  std::vector<Vector3> vertices;
  Vector3 origin;
  Vector3 extrusion;
  Vector3 x_direction;
  Vector3 block_offset;
  Vector3 end_point_projection;
  double dimension_gap = 0.0;
  double box_height = 0.0;
  double box_width = 0.0;
  bool hookline_on_x_direction = false;
  bool arrowhead_enabled = false;
  std::uint16_t arrowhead_type = 0;
  double arrowhead_size = 0.0;
  bool flag2 = false;
  bool flag3 = false;
  bool flag4 = false;
  bool flag5 = false;
  std::uint16_t word1 = 0;
  std::uint16_t by_block_color = 0;  // the second 16-bit word
  std::uint64_t annotation_handle = 0;
  std::uint64_t dimension_style = 0;
};

struct ToleranceRecord {
  std::string text;
  Vector3 insertion_point;
  Vector3 x_direction;
  Vector3 extrusion;
  std::uint64_t dimension_style = 0;
  double text_height = 0.18;
  double dimension_gap = 0.09;
  std::uint16_t word = 0;
};

}  // namespace kestrand
