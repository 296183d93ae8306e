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

#include "kestrand/core/cad_color.h"
#include "kestrand/core/vector3.h"
#include "kestrand/entities/annotation_entities.h"
#include "kestrand/entities/curve_entities.h"
#include "kestrand/entities/extended_entity.h"
#include "kestrand/entities/frame_entities.h"
#include "kestrand/entities/modeler_data.h"
#include "kestrand/entities/modeler_entities.h"
#include "kestrand/entities/polyline_entities.h"
#include "kestrand/entities/text_entities.h"
#include "kestrand/io/dwg/dwg_stream_readers/object_reader/objects/mleader_context_bodies.h"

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
  // AC1018 and later, with attributes: the number of attribute handles that
  // follow the block header (the SEQEND handle comes after them).
  std::int32_t attribute_count = 0;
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
// handle stream. Not named HatchBoundaryPath: the hatch entity's own path
// record has that name, as its pattern lines and colours have theirs.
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

// IMAGE and WIPEOUT.
struct RasterBody {
  std::vector<Point2d> clip_points;  // pixel units
  Vector3 insertion;
  Vector3 u_vector;
  Vector3 v_vector;
  Point2d size;  // pixels
  std::uint64_t image_def = 0;
  std::uint64_t image_def_reactor = 0;
  std::uint32_t class_version = 0;
  std::uint16_t display_flags = 0;
  std::int16_t clip_boundary_type = 0;  // 1 rectangle of two corners, else polygon
  bool clipping = false;
  bool clip_mode = false;  // AC1024 and later
  std::uint8_t brightness = 0;
  std::uint8_t contrast = 0;
  std::uint8_t fade = 0;
};

// PDF, DWF and DGN underlays.
struct UnderlayBody {
  std::vector<Point2d> clip_points;
  Vector3 normal;
  Vector3 insertion;
  double rotation = 0.0;
  Vector3 scale;
  std::uint64_t definition = 0;
  std::uint8_t flags = 0;
  std::uint8_t contrast = 0;
  std::uint8_t fade = 0;
};

struct MLineRecord {
  std::vector<MLineVertex> vertices;
  double scale = 0.0;
  Vector3 base_point;
  Vector3 extrusion;
  std::uint64_t style = 0;
  std::int16_t open_closed = 0;
  std::int16_t vertex_count = 0;  // after its check
  std::uint8_t justification = 0;
  std::uint8_t lines_in_style = 0;
};

// MESH. Every kept face has 3 to vertex-count indices, each a valid vertex.
struct MeshBody {
  std::vector<Vector3> vertices;
  std::vector<std::vector<std::uint32_t>> faces;
  std::vector<std::array<std::uint32_t, 2>> edges;
  std::vector<double> creases;
  std::uint32_t subdivision_level = 0;
  std::uint32_t overridden_count = 0;
  std::int16_t version = 0;
  bool blend_crease = false;
  // A well-formed face was left out because of the face budget.
  bool face_budget_exceeded = false;
};

// The photometric block of LIGHT; fields named after the DXF groups they are
// written under, in read order.
struct LightPhotometric {
  bool flag_290 = false;
  std::string text_300;
  std::int16_t short_70 = 0;
  double real_40 = 0.0;
  double real_41 = 0.0;
  std::int16_t short_71 = 0;
  double real_42 = 0.0;
  std::int16_t short_72 = 0;
  Vector3 point_43;
  std::int16_t short_73 = 0;
  double real_46 = 0.0;
  double real_47 = 0.0;
  double real_48 = 0.0;
  std::int16_t short_74 = 0;
  std::int16_t short_75 = 0;
  std::int16_t short_76 = 0;
  double real_49 = 0.0;
  double real_50 = 0.0;
  double real_51 = 0.0;
  double real_52 = 0.0;
  double real_53 = 0.0;
  double real_54 = 0.0;
  std::int16_t short_77 = 0;
};

struct LightBody {
  std::string name;
  std::optional<LightPhotometric> photometric_data;
  double intensity = 0.0;
  Vector3 position;
  Vector3 target;
  double attenuation_start = 0.0;
  double attenuation_end = 0.0;
  double hotspot_angle = 0.0;
  double falloff_angle = 0.0;
  CadColor color = CadColor::by_layer();
  std::uint32_t class_version = 0;
  std::uint32_t light_type = 0;
  std::uint32_t attenuation_type = 0;
  std::uint32_t shadow_type = 0;
  std::int16_t shadow_map_size = 0;
  bool is_on = false;
  bool plot_glyph = false;
  bool use_attenuation_limits = false;
  bool cast_shadows = false;
  bool photometric = false;  // the caller's switch
  std::uint8_t shadow_map_softness = 0;
};

// OLE2FRAME: the data is kept only as parsed.
struct Ole2FrameBody {
  Ole2FramePayload payload;
  std::int16_t ole_type = 0;  // 1 link, 2 embedded, 3 static
  std::int16_t tile_mode = 0;
  std::uint8_t lock_aspect = 0;
};

// OLEFRAME.
struct OleFrameRecord {
  CompoundPayload compound_file;
  std::int16_t ole_flags = 0;
  std::int16_t tile_mode = 0;
};

// A handle reference left in a record: kind 1 soft owner, 2 hard owner,
// 3 soft pointer, 4 hard pointer, 0 any other (relative) reference.
struct ProxyHandleRef {
  std::uint64_t value = 0;
  std::uint8_t kind = 0;
};

// What is left of a record after the fields a reader knows, kept bit-exact.
struct ProxyPayload {
  ChunkedBinaryData main_data;
  ChunkedBinaryData text_data;
  std::vector<ProxyHandleRef> handles;
};

// ACAD_PROXY_ENTITY.
struct ProxyEntityRecord {
  std::string text;  // AC1018 and later
  ChunkedBinaryData graphics;
  ChunkedBinaryData main_data;
  ChunkedBinaryData text_data;
  std::vector<ProxyHandleRef> handles;
  std::uint32_t proxy_class_type = 498;
  std::uint32_t class_id = 0;
  std::uint32_t drawing_format = 0;
  std::uint32_t format_version = 0;
  std::uint32_t maintenance_version = 0;
  bool data_format_is_dxf = false;
};

struct MultiLeaderBlockLabel {
  std::optional<std::uint64_t> attribute_definition;
  std::string text;
  double width = 0.0;
  std::uint16_t index = 0;
};

// AC1021 and earlier only.
struct MultiLeaderArrowhead {
  std::optional<std::uint64_t> handle;
  std::int32_t index = 0;  // position in the list
  bool is_default = false;
};

// MULTILEADER: the context data, then the entity-level style overrides.
// Attachment, alignment, angle and connection codes are kept as read.
struct MultiLeaderRecord {
  MLeaderContextData context;
  std::vector<MultiLeaderBlockLabel> block_labels;
  std::vector<MultiLeaderArrowhead> arrowheads;
  std::uint16_t version = 2;
  std::uint64_t leader_style = 0;
  std::uint32_t override_flags = 0;
  std::uint16_t leader_line_type = 0;  // 0 invisible, 1 straight, 2 spline
  CadColor leader_line_color = CadColor::by_block();
  std::uint64_t leader_line_type_handle = 0;
  std::int32_t leader_line_weight_raw = 0;
  std::int16_t leader_line_weight_value = 0;  // the low 16 bits
  LineWeight leader_line_weight = LineWeight::by_layer();
  bool landing_enabled = false;
  bool dogleg_enabled = false;
  double landing_distance = 0.0;
  std::uint64_t arrowhead = 0;
  double arrowhead_size = 0.0;
  std::uint16_t content_type = 0;
  std::uint64_t mtext_style = 0;
  std::uint16_t text_left_attachment = 0;
  std::uint16_t text_right_attachment = 0;
  std::uint16_t text_angle_type = 0;
  std::uint16_t text_alignment_type = 0;
  CadColor text_color = CadColor::by_block();
  bool text_frame = false;
  std::uint64_t block_content = 0;
  CadColor block_content_color = CadColor::by_block();
  Vector3 block_content_scale{1.0, 1.0, 1.0};
  double block_content_rotation = 0.0;
  std::uint16_t block_connection_type = 0;
  bool annotation_scale = false;
  bool text_direction_negative = false;
  std::uint16_t text_align_in_ipe = 0;
  std::uint16_t text_attachment_point = 0;
  double scale_factor = 0.0;
  std::uint16_t text_attachment_direction = 0;
  std::uint16_t bottom_text_attachment = 9;
  std::uint16_t top_text_attachment = 9;
  bool extended_to_text = false;
};

struct PointCloudClipRegion {
  std::vector<Point2d> points;
  double value_a = 0.0;  // kind 1 only
  double value_b = 0.0;
  std::int16_t kind = 0;
  bool flag = false;
};

// ACDBPOINTCLOUD.
struct PointCloudRecord {
  std::int16_t version = 0;
  Vector3 position;
  std::string name;
  std::vector<std::string> names;
  Vector3 point_a;
  Vector3 point_b;
  std::uint64_t point_count = 0;
  std::string second_name;
  Vector3 origin;
  Vector3 axis_x{1.0, 0.0, 0.0};
  Vector3 axis_y{0.0, 1.0, 0.0};
  Vector3 axis_z{0.0, 0.0, 1.0};
  std::uint64_t definition = 0;  // AC1027 and later
  std::uint64_t reactor = 0;
  bool flag_a = false;
  std::int16_t short_a = 0;
  double real_a = 0.0;
  double real_b = 0.0;
  double real_c = 0.0;
  double real_d = 0.0;
  bool flag_b = false;
  std::vector<PointCloudClipRegion> clip_regions;
};

struct PointCloudCropping {
  std::uint16_t kind = 0;  // 280
  bool flag_a = false;
  bool flag_b = false;
  Vector3 plane_13;
  Vector3 vector_213a;
  Vector3 vector_213b;
  std::vector<Vector3> points;
};

// ACDBPOINTCLOUDEX; fields named after the DXF groups they are written under.
struct PointCloudExRecord {
  std::int16_t version = 0;
  Vector3 point_10;
  Vector3 point_11;
  Vector3 point_12;
  Vector3 axis_210;
  Vector3 axis_211;
  Vector3 axis_212;
  bool flag_290 = false;
  std::uint64_t definition = 0;
  std::uint64_t reactor = 0;
  std::string name;
  bool flag_291 = false;
  bool flag_295 = false;
  std::vector<PointCloudCropping> croppings;
  std::vector<std::string> texts;
  std::vector<std::int32_t> values;
  std::int16_t short_71 = 0;
  std::string text_a;
  std::string text_b;
  std::string text_c;
  double real_40 = 0.0;
  double real_41 = 0.0;
  std::uint32_t long_90 = 0;
  std::uint32_t long_91 = 0;
  std::int16_t short_71b = 0;
  std::int16_t short_72 = 0;
  bool flag_292 = false;
  bool flag_293 = false;
  bool flag_294 = false;
};

// The surface reader's result and a profile curve of a surface (defined with
// the embedded-entity records).
struct SurfaceRecord;
struct SurfaceProfile;

// The proxy reader's result: a proxy, or the entity of a registered class the
// codec itself stored as a proxy (defined with the registered-class record).
struct ProxyEntityResult;

}  // namespace kestrand
