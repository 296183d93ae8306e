// Entity records placed as a frame or window on the drawing: VIEWPORT, WIPEOUT,
// IMAGE, OLE2FRAME, the PDF/DWF/DGN UNDERLAY, SECTIONLINE and DRAWINGVIEW.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kestrand/entities/entity_common.h"
#include "kestrand/entities/ole2frame_records.h"

namespace kestrand {


// Bits of a viewport's status word (group 90), as indexes of its `status_flags`.
namespace viewport_status {
enum Bit : std::size_t {
  kPerspective = 0,
  kFrontClip = 1,
  kBackClip = 2,
  kUcsFollow = 3,
  kFrontNotAtEye = 4,
  kUcsIcon = 5,
  kUcsAtOrigin = 6,
  kFastZoom = 7,
  kSnap = 8,
  kGrid = 9,
  kIsometricSnap = 10,
  kHideInPlot = 11,
  kIsopairTop = 12,
  kIsopairRight = 13,
};
}  // namespace viewport_status

struct Viewport {
  CadEntityCommon common;
  Vector3 center;
  double width = 297.0;
  double height = 210.0;
  Vector3 view_center;
  Vector3 snap_base;
  Vector3 snap_spacing{10.0, 10.0, 0.0};
  Vector3 grid_spacing{10.0, 10.0, 0.0};
  Vector3 view_direction{0.0, 0.0, 1.0};
  Vector3 view_target;
  double lens_length = 50.0;
  double front_clip = 0.0;
  double back_clip = 0.0;
  double view_height = 210.0;
  double snap_angle = 0.0;
  double twist_angle = 0.0;
  std::vector<std::uint64_t> frozen_layers;
  std::uint64_t clip_boundary = 0;
  Vector3 ucs_origin;
  Vector3 ucs_x_axis{1.0, 0.0, 0.0};
  Vector3 ucs_y_axis{0.0, 1.0, 0.0};
  double elevation = 0.0;
  double brightness = 0.0;
  double contrast = 0.0;
  std::optional<std::int16_t> status;
  bool is_on = true;
  std::int16_t viewport_id = 0;
  std::int16_t circle_zoom = 1000;
  std::int16_t grid_major = 5;
  std::int16_t shade_plot_mode = 0;
  std::int16_t default_lighting_type = 1;
  bool default_lighting = true;
  std::uint8_t render_mode = 0;
  bool ucs_per_viewport = false;
  // Bits 0-21 of the status word (group 90), each kept as its own flag.
  std::array<bool, 22> status_flags{};
  std::string plot_style_sheet;
  std::uint8_t ucs_orthographic_type = 0;
  std::optional<std::uint64_t> named_ucs_handle;
  std::optional<std::uint64_t> base_ucs_handle;
  std::optional<std::uint64_t> visual_style_handle;
  std::optional<std::uint64_t> background_handle;
  std::optional<std::uint64_t> sun_handle;
  std::optional<std::uint64_t> shade_plot_handle;
  CadColor ambient_color = CadColor::by_layer();
  // DXF group 68 read as -1: the viewport lies off the screen.
  bool off_screen = false;

  static Viewport new_default() { return Viewport{}; }

  KESTRAND_DECLARE_SPECIAL_MEMBERS(Viewport);
};

// The image-frame fields WIPEOUT and IMAGE share: one pixel spans `u_vector`
// along the width and `v_vector` along the height from `insertion_point`.
struct Wipeout {
  CadEntityCommon common;
  std::optional<std::uint64_t> image_def_handle;
  std::optional<std::uint64_t> image_def_reactor_handle;
  std::vector<Point2d> clip_boundary{{-0.5, -0.5}, {0.5, 0.5}};
  Vector3 insertion_point;
  Vector3 u_vector{1.0, 0.0, 0.0};
  Vector3 v_vector{0.0, 1.0, 0.0};
  double width = 1.0;
  double height = 1.0;
  std::int32_t class_version = 0;
  std::uint16_t clip_boundary_type = 1;  // 1 rectangular, 2 polygonal
  std::uint16_t display_flags = 7;
  bool clipping = true;
  bool clip_mode = false;
  std::uint8_t brightness = 50;
  std::uint8_t contrast = 50;
  std::uint8_t fade = 0;
};

struct RasterImage {
  CadEntityCommon common;
  std::optional<std::uint64_t> image_def_handle;
  std::optional<std::uint64_t> image_def_reactor_handle;
  std::vector<Point2d> clip_boundary{{-0.5, -0.5}, {0.5, 0.5}};
  std::string file_path;
  Vector3 insertion_point;
  Vector3 u_vector{1.0, 0.0, 0.0};
  Vector3 v_vector{0.0, 1.0, 0.0};
  double width = 1.0;
  double height = 1.0;
  std::int32_t class_version = 0;
  std::uint16_t clip_boundary_type = 1;
  std::uint16_t display_flags = 5;
  bool clipping = false;
  bool clip_mode = false;
  std::uint8_t brightness = 50;
  std::uint8_t contrast = 50;
  std::uint8_t fade = 0;
};

// An image of width x height pixels at the insertion point, its clip boundary
// the whole pixel grid.
RasterImage new_image(std::string_view file_path, const Vector3& insertion_point, double width, double height);

struct Ole2Frame {
  CadEntityCommon common;
  std::string description;
  Ole2FramePayload payload;
  Vector3 first_corner{1.0, 1.0, 0.0};
  Vector3 second_corner;
  std::uint8_t object_type = 2;  // 1 link, 2 embedded, 3 static
  std::uint16_t version = 2;
  std::array<bool, 2> tile_mode{};
  std::uint8_t group_73 = 0;
  // The mode word of a DWG record as read (0 when the record has none); the
  // first `tile_mode` flag is set when it is 1.
  std::int16_t mode = 0;

  // A new OLE2FRAME: version 2, object type 2, corners (1, 1, 0) and
  // (0, 0, 0), empty description, no payload data.
  static Ole2Frame new_default() { return Ole2Frame{}; }
};

struct Underlay {
  CadEntityCommon common;
  std::vector<Point2d> clip_boundary;
  std::uint64_t definition_handle = 0;
  Vector3 insertion_point;
  double scale_x = 1.0;
  double scale_y = 1.0;
  double scale_z = 1.0;
  double rotation = 0.0;
  Vector3 normal{0.0, 0.0, 1.0};
  bool flags_bit4 = false;
  std::uint8_t kind = 0;  // 0 PDF, 1 DWF, 2 DGN
  std::uint8_t flags = 2;
  std::uint8_t contrast = 100;
  std::uint8_t fade = 0;

  static Underlay default_of_kind(std::uint8_t kind);
  // Group 280 as written: `flags` with bit 4 taken from `flags_bit4`.
  std::uint8_t dxf_flags() const {
    return static_cast<std::uint8_t>((flags & ~0x10u) | (flags_bit4 ? 0x10u : 0u));
  }
};

struct SectionLineVertex {
  std::string label;
  Vector3 position;
  double vertex_value = 0.0;
  Vector3 offset;
  std::uint8_t vertex_flag = 0;
};

struct SectionLine {
  CadEntityCommon common;
  std::vector<SectionLineVertex> vertices;
  std::string label;
  std::uint64_t style_handle = 0;
  double symbol_scale = 1.0;
  std::uint64_t view_handle = 0;
  Point2d start_point;
  Point2d end_point;
  double start_offset_y = 0.0;
  double end_offset_y = 0.0;
  std::int32_t int_value_1 = 0;
  std::int32_t int_value_2 = 0;
  std::int32_t vertex_count = 0;
  std::int16_t symbol_flags_1 = 0;
  std::int16_t symbol_flags_2 = 0;
  std::int16_t section_flags = 0;

  // A section line with default common data (layer "0", linetype scale 1.0),
  // no vertices and a symbol scale of 1.0.
  static SectionLine new_default();
};

// Sets the label, the start and end points and their offsets again from the
// vertices (no change when there are none).
void refresh_section_symbol_ends(SectionLine& line);

struct DrawingView {
  CadEntityCommon common;
  Point2d border_min;
  Point2d border_max;
  Point2d reference_point;
  double view_scale = 1.0;
  double rotation = 0.0;
  std::uint64_t handle_330 = 0;
  std::uint64_t handle_340 = 0;
  std::int16_t flags = 0;
};

}  // namespace kestrand
