// Entity records of HATCH/MPOLYGON, LEADER, MULTILEADER, MLINE and LIGHT.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "kestrand/entities/entity_common.h"

namespace kestrand {

// ---- HATCH ----------------------------------------------------------------

struct LineEdge {
  Point2d start;
  Point2d end;
};

struct CircularArcEdge {
  Point2d center;
  double radius = 0.0;
  double start_angle = 0.0;
  double end_angle = 0.0;
  bool counter_clockwise = true;
};

struct EllipticArcEdge {
  Point2d center;
  Point2d major_axis_end;  // relative to the centre
  double minor_ratio = 1.0;
  double start_angle = 0.0;
  double end_angle = 0.0;
  bool counter_clockwise = true;
};

struct HatchSplineControlPoint {
  double x = 0.0;
  double y = 0.0;
  double weight = 1.0;
};

struct SplineEdge {
  std::int32_t degree = 3;
  bool rational = false;
  bool periodic = false;
  std::vector<double> knots;
  std::vector<HatchSplineControlPoint> control_points;
  std::vector<Point2d> fit_points;
  Point2d start_tangent;
  Point2d end_tangent;
};

struct HatchPolylineVertex {
  double x = 0.0;
  double y = 0.0;
  double bulge = 0.0;
};

struct PolylineEdge {
  std::vector<HatchPolylineVertex> vertices;
  bool closed = false;
};

// One boundary edge, all coordinates OCS (x, y); the variant order is the DXF
// edge type 1-4, then the polyline path.
using HatchEdge =
    std::variant<LineEdge, CircularArcEdge, EllipticArcEdge, SplineEdge, PolylineEdge>;

struct HatchBoundaryPath {
  std::vector<HatchEdge> edges;
  std::vector<std::uint64_t> boundary_handles;
  std::uint32_t flags = 0;  // 2 polyline path, 4 derived
};

struct HatchPatternLine {
  double angle = 0.0;
  Point2d base_point;
  Point2d offset;
  std::vector<double> dashes;
};

struct GradientColor {
  double value = 0.0;
  CadColor color = CadColor::by_layer();
  std::optional<std::string> color_name;
  std::optional<std::string> book_name;
};

// HATCH and MPOLYGON. The pattern origin is not a field: it lives in the "ACAD"
// extended data of the common data.
struct Hatch {
  CadEntityCommon common;
  std::string pattern_name = "SOLID";
  std::string pattern_aux_text;
  std::vector<HatchPatternLine> pattern_lines;
  std::vector<HatchBoundaryPath> boundary_paths;
  std::vector<Point2d> seed_points;  // OCS
  std::vector<GradientColor> gradient_colors;
  std::string gradient_name;
  double gradient_angle = 0.0;
  double gradient_shift = 0.0;
  double gradient_tint = 0.0;
  std::uint32_t gradient_reserved = 0;
  bool is_gradient = false;
  bool single_color_gradient = false;
  std::vector<HatchBoundaryPath> degenerate_paths;
  double elevation = 0.0;
  Vector3 normal{0.0, 0.0, 1.0};
  double pattern_angle = 0.0;
  double pattern_scale = 1.0;
  double pixel_size = 0.0;
  Point2d x_direction;
  CadColor fill_color = CadColor::by_layer();
  bool is_mpolygon = false;
  bool solid_fill = true;
  bool associative = false;
  bool pattern_double = false;
  std::uint8_t pattern_type = 1;  // 0 user-defined, 1 predefined, 2 custom
  std::uint8_t hatch_style = 0;   // 0 normal, 1 outermost, 2 ignore

  KESTRAND_DECLARE_SPECIAL_MEMBERS(Hatch);
};

// ---- LEADER ---------------------------------------------------------------

struct Leader {
  CadEntityCommon common;
  std::string dimension_style = "Standard";
  std::vector<Vector3> vertices;
  double text_height = 2.5;
  double text_width = 0.0;
  std::uint64_t annotation_handle = 0;
  Vector3 normal{0.0, 0.0, 1.0};
  Vector3 horizontal_direction{1.0, 0.0, 0.0};
  Vector3 block_offset;
  Vector3 annotation_offset;
  Vector3 origin;
  CadColor leader_color = CadColor::by_layer();
  bool arrowhead_enabled = true;
  bool spline_path = false;
  std::uint8_t creation_type = 0;
  bool hookline_on_x_direction = false;
  bool has_hookline = false;
  // Values only the DWG reader and writer use.
  double dwg_real_1 = 0.0;
  double dwg_real_2 = 0.0;
  std::int32_t dwg_int32 = 0;
  std::int16_t dwg_int16 = 0;
  std::uint8_t dwg_bytes[5] = {0, 0, 0, 0, 0};
  // Bit value 8 of the arrowhead type of an R13/R14 record.
  bool arrowhead_type_flag = false;
};

// ---- MULTILEADER ----------------------------------------------------------

struct PointPair {
  Vector3 start;
  Vector3 end;
};

struct MultiLeaderLine {
  std::vector<Vector3> vertices;
  std::vector<PointPair> breaks;
  // How `breaks` falls into the line's break groups, in order: each group's
  // segment index and its number of pairs. Without groups the pairs form one
  // list of segment `break_segment`.
  std::vector<std::pair<std::int32_t, std::uint32_t>> break_groups;
  std::int32_t break_segment = 0;
  std::int32_t line_index = 0;
  std::int16_t leader_type = 0;
  CadColor line_color = CadColor::by_layer();
  std::optional<std::uint64_t> linetype_handle;
  LineWeight line_weight = LineWeight::by_layer();
  double arrow_size = 0.0;
  std::optional<std::uint64_t> arrowhead_handle;
  std::int32_t override_flags = 0;
};

struct MultiLeaderRoot {
  Vector3 connection_point;
  Vector3 dogleg_direction;
  double dogleg_length = 0.0;
  std::int32_t branch_index = 0;
  std::int16_t attachment_direction = 0;
  bool has_last_line_point = false;
  bool has_dogleg_vector = false;
  std::vector<PointPair> breaks;
  std::vector<MultiLeaderLine> lines;
};

struct MultiLeaderContext {
  double content_scale = 1.0;
  Vector3 content_base_point;
  double text_height = 0.18;
  double arrowhead_size = 0.18;
  double landing_gap = 0.09;
  std::int16_t text_left_attachment = 0;
  std::int16_t text_right_attachment = 0;
  std::int16_t text_align_type = 0;
  std::int16_t block_attachment = 0;
  bool has_text = false;
  std::string text;
  Vector3 text_normal{0.0, 0.0, 1.0};
  std::optional<std::uint64_t> text_style_handle;
  Vector3 text_location;
  Vector3 text_direction{1.0, 0.0, 0.0};
  double text_rotation = 0.0;
  double text_width = 0.0;
  double text_defined_height = 0.0;
  double line_spacing_factor = 1.0;
  std::int16_t line_spacing_style = 1;
  std::int16_t text_attachment = 0;
  std::int16_t flow_direction = 0;
  CadColor text_color = CadColor::by_block();
  CadColor background_color = CadColor::by_block();
  double background_scale = 1.5;
  std::int32_t background_transparency = 0;
  bool background_color_on = false;
  bool background_fill_on = false;
  std::int16_t column_type = 0;
  bool column_auto_height = false;
  bool column_flow_reversed = false;
  bool word_break = false;
  double column_width = 0.0;
  double column_gutter = 0.0;
  std::vector<double> column_sizes;
  bool has_block = false;
  std::optional<std::uint64_t> block_handle;
  Vector3 block_normal{0.0, 0.0, 1.0};
  Vector3 block_location;
  Vector3 block_scale{1.0, 1.0, 1.0};
  double block_rotation = 0.0;
  CadColor block_color = CadColor::by_block();
  // The block's transform as read (16 values in stored order); the identity
  // when absent.
  std::optional<std::array<double, 16>> block_transform;
  Vector3 plane_origin;
  Vector3 plane_x_axis{1.0, 0.0, 0.0};
  Vector3 plane_y_axis{0.0, 1.0, 0.0};
  bool plane_normal_reversed = false;
  std::vector<MultiLeaderRoot> roots;
};

struct MultiLeaderArrowheadOverride {
  std::int32_t index = 0;
  std::optional<std::uint64_t> handle;
};

struct MultiLeaderBlockAttribute {
  std::optional<std::uint64_t> attdef_handle;
  std::int16_t index = 0;
  double width = 0.0;
  std::string text;
};

struct MultiLeader {
  CadEntityCommon common;
  std::optional<std::uint64_t> style_handle;
  std::int32_t property_override_flags = 0;
  std::int16_t leader_line_type = 1;
  CadColor leader_line_color = CadColor::by_block();
  std::optional<std::uint64_t> leader_linetype_handle;
  LineWeight leader_line_weight = LineWeight::by_block();
  // The leader line weight as a DWG record stores it (the low 16 bits of its
  // BL: -1 ByLayer, -2 ByBlock, -3 Default, else the weight), kept beside the
  // kind; 0 when the multileader was not read from DWG.
  std::int16_t leader_line_weight_value = 0;
  bool landing_enabled = true;
  bool dogleg_enabled = true;
  double dogleg_length = 0.36;
  std::optional<std::uint64_t> arrowhead_handle;
  double arrowhead_size = 0.18;
  std::int16_t content_type = 2;
  std::optional<std::uint64_t> text_style_handle;
  std::int16_t text_left_attachment = 1;
  std::int32_t text_right_attachment = 1;
  std::int16_t text_angle_type = 1;
  std::int16_t text_alignment_type = 0;
  CadColor text_color = CadColor::by_block();
  bool text_frame = false;
  std::optional<std::uint64_t> block_handle;
  CadColor block_color = CadColor::by_block();
  Vector3 block_scale{1.0, 1.0, 1.0};
  double block_rotation = 0.0;
  std::int16_t block_connection_type = 0;
  bool annotative_scale_enabled = false;
  std::vector<MultiLeaderArrowheadOverride> arrowhead_overrides;
  std::vector<MultiLeaderBlockAttribute> block_attributes;
  bool text_direction_negative = false;
  std::int16_t text_align_in_ipe = 0;
  std::int16_t text_attachment_point = 1;
  double scale_factor = 1.0;  // 45
  std::int16_t text_attachment_direction = 0;
  std::int16_t text_bottom_attachment = 9;
  std::int16_t text_top_attachment = 9;
  bool extend_leader_to_text = false;
  std::int16_t version = 2;
  MultiLeaderContext context;

  KESTRAND_DECLARE_SPECIAL_MEMBERS(MultiLeader);
};

// A new LEADER: style "Standard", no points, box height 2.5, normal (0, 0, 1),
// x direction (1, 0, 0), arrowhead on, zero elsewhere.
Leader new_leader();
// A new MULTILEADER with the entity defaults and those of its context data
// (text attachments 2, flow direction 1, word break on, identity plane).
MultiLeader new_multileader();

// ---- MLINE ----------------------------------------------------------------

struct MLineElementParameters {
  std::vector<double> parameters;       // group 74 count, 41 each
  std::vector<double> fill_parameters;  // group 75 count, 42 each
};

struct MLineVertex {
  std::vector<MLineElementParameters> element_parameters;
  Vector3 position;
  Vector3 direction;
  Vector3 miter;
};

struct MLine {
  CadEntityCommon common;
  std::optional<std::uint64_t> style_handle;
  std::string mline_style_name = "Standard";
  std::vector<MLineVertex> vertices;
  Vector3 normal{0.0, 0.0, 1.0};
  double scale_factor = 1.0;
  Vector3 start_point;
  std::uint64_t element_count = 2;
  std::uint16_t justification = 1;
  std::uint16_t mline_flags = 1;

  // DXF group 71 as written: bits 2, 4 and 8 as stored, bit 1 exactly when
  // there are vertices.
  std::uint16_t dxf_flags() const {
    return static_cast<std::uint16_t>((mline_flags & 0x0Eu) | (vertices.empty() ? 0u : 1u));
  }
};

// ---- LIGHT ----------------------------------------------------------------

struct LightWebData {
  std::string web_file;
  double real_40 = 0.0;
  double real_41 = 0.0;
  double real_42 = 0.0;
  Vector3 web_vector{1.0, 1.0, 1.0};
  double real_46 = 0.0;
  double real_47 = 0.0;
  double real_48 = 0.0;
  double real_49 = 0.0;
  double real_50 = 0.0;
  double real_51 = 0.0;
  double real_52 = 0.0;
  double real_53 = 0.0;
  double real_54 = 0.0;
  std::int16_t int_70 = 0;
  std::int16_t int_71 = 0;
  std::int16_t int_72 = 0;
  std::int16_t int_73 = 0;
  std::int16_t int_74 = 0;
  std::int16_t int_75 = 0;
  std::int16_t int_76 = 0;
  std::int16_t int_77 = 0;
  bool flag_290 = false;
};

struct Light {
  CadEntityCommon common;
  std::string light_name;
  std::optional<LightWebData> web;
  Vector3 position;
  Vector3 target;
  double intensity = 1.0;
  double attenuation_start = 0.0;
  double attenuation_end = 0.0;
  double hotspot_angle = 0.0;
  double falloff_angle = 0.0;
  CadColor light_color = CadColor::index(7);
  std::int32_t light_version = 1;
  std::int32_t light_type = 2;
  std::int32_t attenuation_type = 0;
  std::int32_t shadow_type = 0;
  std::int16_t shadow_map_size = 0;
  bool is_on = true;
  bool plot_glyph = false;
  bool use_attenuation_limits = false;
  bool cast_shadows = false;
  bool has_web = false;
  std::uint8_t shadow_softness = 0;
};

}  // namespace kestrand
