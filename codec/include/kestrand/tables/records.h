// The ten record types of the codec's symbol tables. Every record starts with
// its `name` and carries its `handle` (0 = not yet assigned); references to
// other records are handles, except the layer's line type, which is a name.
// Angles are radians. Extended data, extension dictionaries and reactors of
// table records live in side tables of the document keyed by the handle.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "kestrand/core/cad_color.h"
#include "kestrand/core/line_weight.h"
#include "kestrand/core/vector3.h"

namespace kestrand {

// A point or direction of a table record: the codec's one 3-D value.
using Point3 = Vector3;

struct Point2 {
  double x = 0.0;
  double y = 0.0;
  friend bool operator==(const Point2&, const Point2&) = default;
};

// One block definition, *Model_Space and *Paper_Space included.
struct BlockRecord {
  std::string name;
  std::vector<uint64_t> entity_handles;  // entities the block owns, in order of addition
  std::string xref_path;                 // BLOCK group 1
  std::string description;               // BLOCK group 4
  std::string dwg_text;                  // kept from the DWG record, not written to DXF
  std::vector<uint8_t> preview;          // group 310
  std::vector<uint64_t> insert_handles;  // group 331 after "{BLKREFS"
  uint64_t handle = 0;
  uint64_t block_entity = 0;
  uint64_t end_block_entity = 0;
  uint64_t layout = 0;  // group 340
  Point3 base_point;
  bool is_anonymous = false;
  bool has_attributes = false;
  bool is_xref = false;
  bool is_overlay = false;
  bool xref_dependent = false;
  // The loaded bit of the DWG record (R2000 and later; false when the release
  // has none), not written to DXF.
  bool dwg_flag = false;
  uint16_t insert_units = 0;
  bool explodable = true;
  bool scalable = true;

  static BlockRecord named(std::string name);
  friend bool operator==(const BlockRecord&, const BlockRecord&) = default;
};

// A viewport-entity record, kept for DWG only.
struct VxRecord {
  std::string name;
  uint64_t handle = 0;
  uint64_t xref_block_handle = 0;
  uint64_t viewport_entity = 0;
  uint64_t vx_link_handle = 0;
  int32_t dwg_long = 0;
  int16_t dwg_short = 0;
  // AC1009: the position of the linked record in the VX table (-1 for none).
  int16_t linked_index = 0;
  bool referenced = false;
  bool xref_dependent = false;
  bool dwg_flag_1 = false;  // the viewport is on
  bool dwg_flag_2 = false;  // the external-reference index names a resolved reference (256)
  friend bool operator==(const VxRecord&, const VxRecord&) = default;
};

struct UcsRecord {
  std::string name;
  uint64_t handle = 0;
  Point3 origin;
  Point3 x_axis{1.0, 0.0, 0.0};
  Point3 y_axis{0.0, 1.0, 0.0};
  double elevation = 0.0;
  uint64_t named_ucs_handle = 0;
  uint64_t base_ucs_handle = 0;
  uint64_t xref_block_handle = 0;
  int16_t value_79 = 0;
  int16_t orthographic_type = 0;
  bool referenced = false;
  bool xref_resolved = false;
  bool xref_dependent = false;
  friend bool operator==(const UcsRecord&, const UcsRecord&) = default;
};

struct ViewRecord {
  std::string name;
  uint64_t handle = 0;
  Point3 center;
  double height = 0.0;
  double width = 0.0;
  Point3 view_direction{0.0, 0.0, 1.0};
  Point3 target;
  double lens_length = 50.0;
  double front_clip = 0.0;
  double back_clip = 0.0;
  double twist = 0.0;
  double brightness = 0.0;
  double contrast = 0.0;
  Point3 ucs_origin;
  Point3 ucs_x_axis{1.0, 0.0, 0.0};
  Point3 ucs_y_axis{0.0, 1.0, 0.0};
  double ucs_elevation = 0.0;
  uint64_t xref_block_handle = 0;
  uint64_t background_handle = 0;
  uint64_t live_section_handle = 0;
  uint64_t visual_style_handle = 0;
  uint64_t sun_handle = 0;
  uint64_t named_ucs_handle = 0;
  uint64_t base_ucs_handle = 0;
  CadColor ambient_color = CadColor::index(250);
  int16_t default_lighting_type = 1;
  int16_t orthographic_type = 0;
  bool perspective = false;
  bool front_clip_on = false;
  bool back_clip_on = false;
  bool front_clip_not_at_eye = false;
  bool default_lighting_on = true;
  bool paper_space = false;
  bool ucs_associated = false;
  bool camera_plottable = false;
  bool referenced = false;
  bool xref_resolved = false;
  bool xref_dependent = false;
  uint8_t render_mode = 0;
  friend bool operator==(const ViewRecord&, const ViewRecord&) = default;
};

struct AppIdRecord {
  std::string name;
  uint64_t handle = 0;
  friend bool operator==(const AppIdRecord&, const AppIdRecord&) = default;
};

struct LayerRecord {
  std::string name;
  std::string line_type = "Continuous";  // a name, not a handle
  std::string extra_text;                // empty when read from DWG
  std::string description;               // "AcAecLayerStandard" extended data
  std::optional<std::string> color_name;
  std::optional<std::string> color_book;
  uint64_t handle = 0;
  uint64_t material_handle = 0;
  uint64_t plot_style_handle = 0;
  uint64_t xref_block_handle = 0;
  LineWeight line_weight = LineWeight::by_default();
  CadColor color = CadColor::index(7);
  uint8_t transparency_kind = 2;  // 0 by layer, 1 by block, 2 explicit
  uint8_t transparency_value = 0;  // 0 = opaque
  bool frozen = false;
  bool locked = false;
  bool frozen_in_new_viewports = false;
  bool off = false;
  bool xref_dependent = false;
  bool plot = true;

  // A layer with the defaults of a new layer: colour 7, "Continuous", line
  // weight Default, plotted, on, thawed, unlocked (`named` as `new` is reserved).
  static LayerRecord named(std::string name);
  friend bool operator==(const LayerRecord&, const LayerRecord&) = default;
};

// One viewport configuration; several may share the name *Active.
struct VPortRecord {
  std::string name;
  uint64_t handle = 0;
  Point2 lower_left;
  Point2 upper_right{1.0, 1.0};
  Point2 view_center;
  Point2 snap_base;
  Point2 snap_spacing{0.5, 0.5};
  Point2 grid_spacing{10.0, 10.0};
  Point3 view_direction{0.0, 0.0, 1.0};
  Point3 view_target;
  double view_height = 10.0;
  double aspect_ratio = 1.0;
  double lens_length = 50.0;
  double view_twist = 0.0;
  double front_clip = 0.0;
  double back_clip = 0.0;
  double snap_rotation = 0.0;
  double brightness = 0.0;
  double contrast = 0.0;
  Point3 ucs_origin;
  Point3 ucs_x_axis{1.0, 0.0, 0.0};
  Point3 ucs_y_axis{0.0, 1.0, 0.0};
  double elevation = 0.0;
  uint64_t xref_block_handle = 0;
  uint64_t background_handle = 0;
  uint64_t visual_style_handle = 0;
  uint64_t sun_handle = 0;
  uint64_t named_ucs_handle = 0;
  uint64_t base_ucs_handle = 0;
  // Grid flags (group 60): default 2, the adaptive grid.
  bool grid_beyond_limits = false;
  bool adaptive_grid = true;
  bool grid_subdivision = false;
  bool grid_follows_dynamic_ucs = false;
  CadColor ambient_color = CadColor::index(250);
  int16_t circle_zoom_percent = 100;
  int16_t snap_isopair = 0;
  int16_t default_lighting_type = 1;
  int16_t orthographic_type = 0;
  int16_t major_grid_lines = 5;
  bool perspective = false;
  bool front_clip_on = false;
  bool back_clip_on = false;
  bool ucs_follow = false;
  bool front_clip_not_at_eye = false;
  bool fast_zoom = true;
  bool grid_on = false;
  bool snap_on = false;
  bool snap_style = false;
  bool ucs_icon_on = true;
  bool ucs_icon_at_origin = true;
  bool default_lighting_on = true;
  bool aux_flag = false;  // kept from the DWG record, not written to DXF
  bool ucs_per_viewport = true;
  bool referenced = false;
  bool xref_resolved = false;
  bool xref_dependent = false;
  uint8_t render_mode = 0;

  // The record's constructor, `named` as `new` is reserved.
  static VPortRecord named(std::string name);
  friend bool operator==(const VPortRecord&, const VPortRecord&) = default;
};

// One dimension style; each field is named after its dimension variable.
struct DimStyleRecord {
  std::string name;
  uint64_t handle = 0;  // written under group 105
  std::string dimpost = "<>";
  std::string dimapost;
  std::string dimblk_name;
  std::string dimblk1_name;
  std::string dimblk2_name;
  double dimscale = 1.0;
  double dimasz = 0.18;
  double dimexo = 0.625;
  double dimdli = 3.75;
  double dimexe = 1.25;
  double dimrnd = 0.0;
  double dimdle = 0.0;
  double dimtp = 0.0;
  double dimtm = 0.0;
  double dimfxl = 1.0;
  double dimjogang = 0.7853981633974483;
  double dimtxt = 0.18;
  double dimcen = 0.09;
  double dimtsz = 0.0;
  double dimaltf = 25.4;
  double dimlfac = 1.0;
  double dimtvp = 0.0;
  double dimtfac = 1.0;
  double dimgap = 0.625;
  double dimaltrnd = 0.0;
  int16_t dimtfill = 0;
  int16_t dimtfillclr = 0;
  int16_t dimtad = 1;
  int16_t dimzin = 8;
  int16_t dimazin = 0;
  int16_t dimarcsym = 0;
  int16_t dimclrd = 0;
  int16_t dimclre = 0;
  int16_t dimclrt = 0;
  // The RGB value (0xRRGGBB) of a colour variable that holds a true colour,
  // kept beside its colour number (the nearest colour index).
  std::optional<uint32_t> dimclrd_rgb;
  std::optional<uint32_t> dimclre_rgb;
  std::optional<uint32_t> dimclrt_rgb;
  std::optional<uint32_t> dimtfillclr_rgb;
  int16_t dimaltd = 3;
  int16_t dimadec = 0;
  int16_t dimunit = 2;
  int16_t dimdec = 2;
  int16_t dimtdec = 2;
  int16_t dimaltu = 2;
  int16_t dimalttd = 3;
  int16_t dimaunit = 0;
  int16_t dimfrac = 0;
  int16_t dimlunit = 2;
  int16_t dimdsep = 46;
  int16_t dimtmove = 0;
  int16_t dimjust = 0;
  int16_t dimtolj = 0;
  int16_t dimtzin = 8;
  int16_t dimaltz = 0;
  int16_t dimalttz = 0;
  int16_t dimfit = 0;
  int16_t dimatfit = 3;
  int16_t dimlwd = -2;
  int16_t dimlwe = -2;
  bool dimtol = false;
  bool dimlim = false;
  bool dimtih = false;
  bool dimtoh = false;
  bool dimse1 = false;
  bool dimse2 = false;
  bool dimalt = false;
  bool dimtofl = false;
  bool dimsah = true;
  bool dimtix = false;
  bool dimsoxd = false;
  bool dimsd1 = false;
  bool dimsd2 = false;
  bool dimupt = false;
  bool dimfxlon = false;
  bool dimtxtdirection = false;
  uint64_t dimtxsty = 0;   // text style handle (340)
  // The name of the text style DIMTXSTY names, when the reader found it.
  std::string text_style_name = "Standard";
  uint64_t dimldrblk = 0;  // 341
  uint64_t dimblk = 0;     // 342
  uint64_t dimblk1 = 0;    // 343
  uint64_t dimblk2 = 0;    // 344
  uint64_t dimltype = 0;   // 345
  uint64_t dimltex1 = 0;   // 346
  uint64_t dimltex2 = 0;   // 347
  bool annotative = false;
  bool referenced = false;
  bool xref_resolved = false;
  bool xref_dependent = false;
  // Values only the DWG reader and writer use: the external-reference block
  // of a dependent style (the record's first handle) and the R2010+ sub-unit
  // settings of the primary and alternate units. DXF carries none of them.
  uint64_t xref_block_handle = 0;
  double alt_subunit_factor = 0.0;
  double subunit_factor = 0.0;
  std::string alt_subunit_suffix;
  std::string subunit_suffix;
  std::array<int32_t, 4> dwg_longs{255, 255, 255, 255};

  // The record's constructor (`new` is reserved); the text by value serves
  // both a copied name and one taken over, so there is no separate `with_name`.
  static DimStyleRecord named(std::string name);
  friend bool operator==(const DimStyleRecord&, const DimStyleRecord&) = default;
};

// One dash of a line type pattern.
struct LineTypeElement {
  struct Shape {
    int16_t number = 0;
    friend bool operator==(const Shape&, const Shape&) = default;
  };
  std::variant<std::monostate, Shape, std::string> shape_or_text;
  uint64_t style_handle = 0;
  double scale = 1.0;
  double rotation = 0.0;
  double offset_x = 0.0;
  double offset_y = 0.0;
  bool absolute_rotation = false;
  uint8_t raw_flags = 0;
  double length = 0.0;
  friend bool operator==(const LineTypeElement&, const LineTypeElement&) = default;
};

struct LineTypeRecord {
  std::string name;
  std::string description;
  std::vector<LineTypeElement> elements;
  uint64_t handle = 0;
  double pattern_length = 0.0;
  uint64_t xref_block_handle = 0;
  char32_t alignment = U'A';
  uint8_t flags = 0;
  friend bool operator==(const LineTypeRecord&, const LineTypeRecord&) = default;
};

struct TextStyleRecord {
  std::string name;
  std::string font_file;
  std::string big_font_file;
  std::string font_family;
  uint64_t handle = 0;
  double fixed_height = 0.0;
  double width_factor = 1.0;
  double oblique_angle = 0.0;
  double last_height = 2.5;
  uint64_t xref_block_handle = 0;
  int32_t font_flags = 0;
  bool backwards = false;
  bool upside_down = false;
  bool xref_dependent = false;
  bool shape_file = false;
  bool vertical = false;
  bool annotative = false;
  friend bool operator==(const TextStyleRecord&, const TextStyleRecord&) = default;
};

}  // namespace kestrand
