// CadObject: the codec's non-graphical object, a tagged union of 36 kinds in
// a fixed order (the kind's number). Every kind carries its own handle and its
// owner's handle; the kinds that the DXF format gives reactors and an
// extension dictionary carry those too. Payloads hold what the readers keep;
// kinds whose payload the codec does not model member by member keep their
// handles, typed values and group-coded items in generic lists, so every
// handle reference stays reachable for remapping.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "kestrand/core/cad_color.h"
#include "kestrand/core/cad_error.h"
#include "kestrand/core/line_weight.h"
#include "kestrand/core/vector3.h"
#include "kestrand/document/dwg_version.h"
#include "kestrand/entities/annotation_entities.h"
#include "kestrand/entities/data_item.h"
#include "kestrand/entities/entity_common.h"
#include "kestrand/entities/extended_data.h"
#include "kestrand/entities/table_content.h"

namespace kestrand {

// ---------------------------------------------------------------------------
// Shared members and values
// ---------------------------------------------------------------------------

// Own handle and owner handle (kinds marked H O).
struct ObjectCommon {
  uint64_t handle = 0;
  uint64_t owner = 0;
  friend bool operator==(const ObjectCommon&, const ObjectCommon&) = default;
};

// Own handle, owner, reactors and extension dictionary (kinds marked H O R X;
// the underlay definition, marked H O R, leaves the dictionary absent).
struct ObjectCommonRx {
  uint64_t handle = 0;
  uint64_t owner = 0;
  std::vector<uint64_t> reactors;
  std::optional<uint64_t> extension_dictionary;
  friend bool operator==(const ObjectCommonRx&, const ObjectCommonRx&) = default;
};

struct Point2Value {
  double x = 0.0;
  double y = 0.0;
  friend bool operator==(const Point2Value&, const Point2Value&) = default;
};

// Typed value of dynamic-block records: none, real, 2-D point, text, 32-bit
// integer, handle, 16-bit integer. Only the handle kind references a record.
using TypedValue = std::variant<std::monostate, double, Point2Value, std::string, int32_t, HandleValue, int16_t>;

// Members of payloads that the codec keeps without modelling them one by one:
// handles (in reader order), typed values and group-coded items.
struct GenericData {
  std::vector<uint64_t> handles;
  std::vector<TypedValue> values;
  std::vector<DataItem> items;
  friend bool operator==(const GenericData&, const GenericData&) = default;
};

// ---------------------------------------------------------------------------
// Kinds 0 to 11
// ---------------------------------------------------------------------------

struct DictionaryEntry {
  std::string name;
  uint64_t handle = 0;
  friend bool operator==(const DictionaryEntry&, const DictionaryEntry&) = default;
};

struct Dictionary {
  ObjectCommonRx common;
  std::vector<DictionaryEntry> entries;
  uint8_t hard_owner = 0;       // group 280
  int16_t cloning = 1;          // duplicate-record cloning, group 281
  // Names of the entries whose targets the dictionary owns (written as 360),
  // kept as a set under the ASCII case-insensitive name comparison.
  std::vector<std::string> hard_owned_names;
  friend bool operator==(const Dictionary&, const Dictionary&) = default;
};

// The plot settings shared by PLOTSETTINGS objects and layouts.
struct PlotSettingsData {
  std::string page_setup_name;
  std::string printer_name;
  std::string paper_size;
  std::string plot_view_name;
  std::string style_sheet;
  double margins[4] = {0.0, 0.0, 0.0, 0.0};  // left, bottom, right, top
  double paper_width = 0.0;
  double paper_height = 0.0;
  double origin_x = 0.0;
  double origin_y = 0.0;
  double window[4] = {0.0, 0.0, 0.0, 0.0};
  double scale_numerator = 1.0;
  double scale_denominator = 1.0;
  double scale_factor = 1.0;
  double image_origin_x = 0.0;
  double image_origin_y = 0.0;
  int16_t layout_flags = 0;  // group 70 of AcDbPlotSettings
  int16_t paper_units = 0;
  int16_t rotation = 0;
  int16_t plot_type = 4;
  int16_t standard_scale_type = 0;
  int16_t shade_plot_mode = 0;
  int16_t shade_plot_resolution = 2;
  int16_t shade_plot_custom_dpi = 300;
  uint64_t plot_view_handle = 0;
  uint64_t shade_plot_handle = 0;  // group 333
  friend bool operator==(const PlotSettingsData&, const PlotSettingsData&) = default;
};

struct Layout {
  ObjectCommonRx common;
  PlotSettingsData plot;
  std::string name;
  int16_t flags = 0;      // group 70 of AcDbLayout
  int16_t tab_order = 0;  // group 71
  Point2Value limits_min;
  Point2Value limits_max;
  Vector3 insertion_base;
  Vector3 extents_min;
  Vector3 extents_max{12.0, 9.0, 0.0};
  double elevation = 0.0;
  Vector3 ucs_origin;
  Vector3 ucs_x_axis{1.0, 0.0, 0.0};
  Vector3 ucs_y_axis{0.0, 1.0, 0.0};
  int16_t ucs_orthographic_type = 0;
  uint64_t block_record = 0;          // group 330 of AcDbLayout
  uint64_t last_active_viewport = 0;  // 331
  uint64_t base_ucs = 0;              // 346
  uint64_t named_ucs = 0;             // 345
  std::vector<uint64_t> viewports;
  // Plot-settings groups kept as read (group code, text).
  std::vector<std::pair<int32_t, std::string>> extra_pairs;
  friend bool operator==(const Layout&, const Layout&) = default;

  // A LAYOUT of that name with the values a layout record starts from:
  // maximum extents (12, 9), unit UCS axes, unit print scales, plot type 5,
  // custom DPI 300; every other number 0, every text empty, no handles.
  static Layout with_name(std::string name);
};

struct XRecord {
  ObjectCommonRx common;
  std::string name;  // the name of the dictionary entry that points to it
  uint8_t record_flag = 1;  // cloning flag, group 280; a new record starts with 1
  std::vector<DataItem> items;
  std::vector<uint64_t> references;
  // Per reference: 1 soft owner, 2 hard owner, 3 soft pointer, 4 hard pointer
  // (filled by the DXF reader; empty when the source gave no kinds).
  std::vector<uint8_t> reference_kinds;
  std::vector<uint8_t> binary_data;   // the binary chunks' bytes, concatenated
  bool has_only_known_codes = true;   // false once a value of an unclassified code was read
  // The record as read from a DWG file, kept whole so that an XRECORD left
  // as it was goes back byte for byte: its bytes, the size of its handle
  // stream in bits and the DwgVersion of the file. None for a record read
  // from DXF or built here. Shared, so copies of a document cost no copy of
  // the bytes; compared by content.
  SharedSourceRecord stored_record;
  // Set when the items or references are changed after reading: the stored
  // record no longer describes the XRECORD and the writer encodes it anew.
  bool modified = false;
  friend bool operator==(const XRecord&, const XRecord&) = default;
};

struct Group {
  ObjectCommon common;
  std::string name;
  std::string description;
  bool unnamed = false;
  bool selectable = true;
  std::vector<uint64_t> entities;
  friend bool operator==(const Group&, const Group&) = default;
};

struct MLineStyleElement {
  double offset = 0.0;
  CadColor color = CadColor::by_layer();
  std::string line_type = "BYLAYER";
  friend bool operator==(const MLineStyleElement&, const MLineStyleElement&) = default;
};

struct MLineStyle {
  ObjectCommon common;
  std::string name;
  std::string description;
  int16_t flags = 0;
  CadColor fill_color = CadColor::by_layer();
  double start_angle = 1.5707963267948966;
  double end_angle = 1.5707963267948966;
  std::vector<MLineStyleElement> elements;
  friend bool operator==(const MLineStyle&, const MLineStyle&) = default;
};

struct ImageDefinition {
  ObjectCommon common;
  std::string file_name;
  int32_t class_version = 0;
  Point2Value size;
  Point2Value pixel_size;
  bool loaded = true;
  uint8_t resolution_units = 0;
  friend bool operator==(const ImageDefinition&, const ImageDefinition&) = default;
};

struct UnderlayDefinition {
  ObjectCommonRx common;
  uint8_t format = 0;  // 0 PDF, 1 DWF, 2 DGN
  std::string file_name;
  std::string page_name;
  // The file is not loaded: DWG and DXF keep this as an "ACAD" extended-data
  // record holding the single string "NOLOAD".
  bool not_loaded = false;
  friend bool operator==(const UnderlayDefinition&, const UnderlayDefinition&) = default;
};

struct PlotSettings {
  ObjectCommonRx common;
  PlotSettingsData plot;

  // A PLOTSETTINGS record with this page setup name and every other value at
  // its default (scales 1.0, plot type 4, shade plot resolution level 2).
  static PlotSettings from_read_values(std::string_view page_setup_name);
  friend bool operator==(const PlotSettings&, const PlotSettings&) = default;
};

struct MLeaderStyle {
  ObjectCommon common;
  std::string name;
  std::string description;
  // Groups 340 to 343: line type, arrow head, text style, block content.
  std::optional<uint64_t> leader_line_type;
  std::optional<uint64_t> arrow_head;
  std::optional<uint64_t> text_style;
  std::optional<uint64_t> block_content;
  CadColor leader_line_color = CadColor::by_block();  // 91
  CadColor text_color = CadColor::by_block();         // 93
  CadColor block_color = CadColor::by_block();        // 94
  double first_segment_angle = 0.0;     // 40
  double second_segment_angle = 0.0;    // 41
  double landing_gap = 0.09;            // 42
  double dogleg_length = 0.36;          // 43
  double arrow_size = 0.18;             // 44
  double text_height = 0.18;            // 45
  double align_space = 0.0;             // 46
  double block_scale_x = 1.0;           // 47
  double block_scale_y = 1.0;           // 49
  double block_scale_z = 1.0;           // 140
  double block_rotation = 0.0;          // 141
  double scale = 1.0;                   // 142
  double break_gap = 0.125;             // 143
  int32_t max_points = 2;               // 90
  int16_t content_type = 2;             // 170
  int16_t draw_order = 0;               // 171
  int16_t leader_type = 0;              // 172
  int16_t text_left_attachment = 1;     // 173
  int16_t text_angle_type = 1;          // 174
  int16_t text_alignment = 1;           // 175
  int16_t block_connection = 0;         // 176
  int16_t text_right_attachment = 0;    // 177
  int16_t text_attachment_direction = 1;  // 178
  LineWeight leader_line_weight = LineWeight::by_block();  // 92
  bool landing_enabled = true;   // 290
  bool dogleg_enabled = true;    // 291
  bool frame_text = false;       // 292
  bool annotative = false;       // 296
  std::string default_text;      // 300
  std::string default_text_alt;  // 304 (300 until a 304 is read)
  // Groups kept as read and not modelled.
  GenericData extra;
  friend bool operator==(const MLeaderStyle&, const MLeaderStyle&) = default;
  // An MLEADERSTYLE of this name with every other value at its default.
  static MLeaderStyle make(std::string name);
};

// One border of a table cell style.
struct CellBorder {
  int16_t line_weight = -2;  // ByBlock
  bool visible = true;
  CadColor color = CadColor::by_block();
  std::optional<uint32_t> true_color;
  int16_t extra = 1;
  friend bool operator==(const CellBorder&, const CellBorder&) = default;
};

// One grid (border) format of a cell style as a cell style map holds it.
struct MapGridFormat {
  uint64_t linetype_handle = 0;                     // 340
  double spacing = 0.0;                             // 40, double-line spacing
  LineWeight line_weight = LineWeight::by_block();  // 92
  CadColor color = CadColor::by_block();            // 62, 420
  int32_t line_type = 0;                            // 90, the grid's property overrides
  int16_t kind_91 = 1;                              // 91: 1 single, 2 double line
  bool flag_93 = false;                             // 93: true when the grid is visible
  int32_t edge_flags = 0;                           // 95: the grid's edge bit, 0 for an empty slot
  friend bool operator==(const MapGridFormat&, const MapGridFormat&) = default;
};

// What a cell style of a cell style map (and a named cell style of a table
// style read from DWG) holds beyond the table style's cell style: the table
// format words, the content format's flags, rotation and scale, the margins
// and every grid format as stored.
struct MapCellStyleData {
  int32_t table_90 = 0;  // the table format's type
  int32_t table_91 = 0;  // property overrides
  int32_t table_92 = 0;  // property (merge) flags
  int32_t table_93 = 0;  // content layout
  int16_t value_170 = 0;  // 0: no format data stored after the table format's type
  int32_t content_90 = 0;  // content property overrides
  int32_t content_91 = 0;  // content property flags
  double content_rotation = 0.0;
  double content_scale = 1.0;
  int16_t value_171 = 0;  // 0: no margins stored
  // Vertical, horizontal, bottom, right margins, horizontal and vertical spacing.
  std::array<double, 6> margins{};
  std::vector<MapGridFormat> grid_formats;
  friend bool operator==(const MapCellStyleData&, const MapCellStyleData&) = default;
};

// A cell style of a TABLESTYLE (and of a CELLSTYLEMAP).
struct CellStyle {
  std::string text_style_name = "Standard";  // 7
  std::optional<uint64_t> text_style;
  double text_height = 0.18;                 // 140
  int16_t alignment = 5;                     // 170
  CadColor text_color = CadColor::by_block();  // 62
  CadColor fill_color = CadColor::index(7);    // 63
  bool fill_on = false;                      // 283
  int32_t data_type = 512;                   // 90
  int32_t unit_type = 0;                     // 91
  std::string format;                        // 1
  std::array<CellBorder, 6> borders{};
  // Further handles a cell style may hold (table cell styles of a CELLSTYLEMAP).
  std::vector<uint64_t> handles;
  // The style's own name ("_DATA", "_TITLE", "_HEADER" or the user's), id and
  // class, as cell style maps and the named cell styles of table styles keep
  // them; empty and 0 for the three row styles.
  std::string name;      // 300
  int32_t id = 0;        // 90
  int32_t class_id = 0;  // 91
  // The cell style map's own values, when the style was read from one (or
  // from the DWG cell-style layout); none for the row styles. With them the
  // writers take the grids from `grid_formats`, and `borders` holds the first
  // six grids in the row style's form.
  OutOfLineOptional<MapCellStyleData> map_data;

  // The default cell style (`default` itself is a C++ keyword): the member defaults above.
  static CellStyle make_default() { return CellStyle{}; }
  friend bool operator==(const CellStyle&, const CellStyle&) = default;
};

struct CadTableStyle {
  ObjectCommon common;
  std::string name;  // group 3
  double horizontal_margin = 0.06;  // 40
  double vertical_margin = 0.06;    // 41
  int16_t flow_direction = 0;
  int16_t flags = 0;
  bool suppress_title = false;
  bool suppress_header = false;
  // The three row styles in written order: data, header, title.
  std::vector<CellStyle> cell_styles;
  // The named cell styles of AC1024 and later releases ("_DATA", "_TITLE",
  // "_HEADER" and the user's), in file order; empty for older releases.
  std::vector<CellStyle> named_cell_styles;
  // The values the AC1024 layout stores around the cell styles, kept as read
  // so a style from DWG is written back with them. A style from elsewhere has
  // none: the DWG writer then takes the leading byte from `version`, the flags
  // word from `flags`, zeros, the default "Table" cell style and entry
  // numbers counting from 1.
  std::optional<uint8_t> leading_byte;
  std::optional<int32_t> raw_flags;  // the whole flags word as read
  int32_t second_word = 0;
  uint64_t style_handle = 0;
  OutOfLineOptional<CellStyle> table_cell_style;
  // The entry number of each named cell style, in the same order.
  std::vector<int32_t> cell_style_entry_numbers;
  int16_t version = 0;      // group 280 before the description
  bool annotative = false;  // "AcadAnnotative" extended data
  // Every pair of the object as read (group code, text); none when not read from DXF.
  std::optional<std::vector<std::pair<int32_t, std::string>>> raw_pairs;

  // "Standard" style: margins 0.06, three cell styles (data, header, title).
  static CadTableStyle make(std::string name);
  // Sets the text style name and handle of the three cell styles.
  void set_text_style(const std::string& style_name, uint64_t style_handle);
  friend bool operator==(const CadTableStyle&, const CadTableStyle&) = default;
};

struct TableContent {
  ObjectCommonRx common;
  std::optional<uint64_t> first_handle;
  std::vector<std::optional<uint64_t>> further_handles;
  std::vector<uint64_t> handle_list;
  GenericData data;  // kept group-coded items of a record without typed content
  std::optional<uint64_t> last_handle;
  // The linked table data in full, when the record was decoded.
  std::optional<TableContentData> content;
  friend bool operator==(const TableContent&, const TableContent&) = default;
};

struct Scale {
  ObjectCommon common;
  std::string name;
  double paper_units = 1.0;
  double drawing_units = 1.0;
  bool unit_scale = false;
  friend bool operator==(const Scale&, const Scale&) = default;

  // A SCALE of that name and those units, marked a unit scale when the two
  // values differ by less than 1e-10.
  static Scale make(std::string name, double paper_units, double drawing_units);
};

// ---------------------------------------------------------------------------
// Kinds 12 to 24
// ---------------------------------------------------------------------------

// The per-scale placement of a block reference.
struct BlockRefContext {
  double rotation = 0.0;              // 50
  Vector3 insertion;                  // 10
  Vector3 scale_factors{1.0, 1.0, 1.0};  // 41, 42, 43
  friend bool operator==(const BlockRefContext&, const BlockRefContext&) = default;
};

struct TextContext {
  int16_t horizontal_mode = 0;  // 70
  double rotation = 0.0;        // 50
  Point2Value insertion;        // 10
  Point2Value alignment;        // 11
  friend bool operator==(const TextContext&, const TextContext&) = default;
};

struct MTextContextColumns {
  int32_t count = 0;          // 72
  double width = 0.0;         // 44
  double gutter = 0.0;        // 45
  bool auto_height = false;   // 73
  bool flow_reversed = false; // 74
  std::vector<double> heights;  // 46, for column type 2 without auto height
  friend bool operator==(const MTextContextColumns&, const MTextContextColumns&) = default;
};

struct MTextContext {
  int32_t attachment = 0;     // 70
  Vector3 insertion;          // 10
  Vector3 direction{1.0, 0.0, 0.0};  // 11
  double sizes[4] = {0.0, 0.0, 0.0, 0.0};  // 40 to 43
  int32_t column_type = 0;    // 71
  std::optional<MTextContextColumns> columns;
  friend bool operator==(const MTextContext&, const MTextContext&) = default;
};

struct DimensionContext {
  uint64_t block = 0;         // group 2, a handle
  Point2Value text_position;  // 10
  double value_140 = 0.0;
  // Groups 293, 294, 298, 291, 70, 292, 71, 295, 296, 297.
  std::array<bool, 10> flags{};
  int16_t value_280 = 0;
  Vector3 first_point;        // 11 (12 for large radial)
  Vector3 second_point;       // 12 (13 for large radial); diametric, large radial, ordinate
  friend bool operator==(const DimensionContext&, const DimensionContext&) = default;
};

struct LeaderContext {
  std::vector<Vector3> vertices;  // 70 count, 10 each
  Vector3 point_11;
  bool flag_290 = false;
  Vector3 point_12;
  Vector3 point_13;
  friend bool operator==(const LeaderContext&, const LeaderContext&) = default;
};

struct ToleranceContext {
  Vector3 insertion;                 // 10
  Vector3 direction{1.0, 0.0, 0.0};  // 11
  friend bool operator==(const ToleranceContext&, const ToleranceContext&) = default;
};

// The per-scale copy of a multileader's context block, with the two
// attachment values the entity keeps outside it (groups 272 and 273).
struct MLeaderContextRecord {
  MultiLeaderContext context;
  std::int16_t bottom_attachment = 0;  // 272
  std::int16_t top_attachment = 0;     // 273
};
bool operator==(const MLeaderContextRecord& a, const MLeaderContextRecord& b);

// The MTEXT context an attribute context embeds, with its own head values.
struct EmbeddedMTextContext {
  int16_t version = 0;        // 70
  bool default_flag = false;  // 290
  uint64_t scale = 0;         // 340
  MTextContext mtext;
  friend bool operator==(const EmbeddedMTextContext&, const EmbeddedMTextContext&) = default;
};

struct MTextAttributeContext {
  int16_t value_70 = 0;
  double rotation = 0.0;  // radians; written in degrees under 50
  Point2Value insertion;  // 10
  Point2Value alignment;  // 11
  bool embedded_flag = false;
  std::optional<EmbeddedMTextContext> embedded;
  friend bool operator==(const MTextAttributeContext&, const MTextAttributeContext&) = default;
};

struct HatchContextLoop {
  int32_t flags = 0;  // 2: a polyline loop
  bool edges_omitted = false;
  std::optional<std::vector<HatchEdge>> edges;
};
bool operator==(const HatchContextLoop& a, const HatchContextLoop& b);

// The per-scale pattern and boundary of a hatch; the view part belongs to the
// hatch view variant only.
struct HatchContextData {
  std::vector<HatchPatternLine> pattern_lines;
  double scale_factor = 1.0;  // 40
  Vector3 base_point;         // 10
  std::vector<HatchContextLoop> loops;
  uint64_t view = 0;          // 330
  Vector3 view_point;         // 10
  double view_angle = 0.0;    // radians; written in degrees under 51
  bool view_flag = false;     // 290
};
bool operator==(const HatchContextData& a, const HatchContextData& b);

struct ObjectContextData {
  ObjectCommonRx common;
  // 0 annotation scale, 1 block reference, 2 text, 3 MTEXT, 4 dimension,
  // 5 multileader, 6 MTEXT attribute, 7 leader, 8 tolerance, 9 hatch scale,
  // 10 hatch view, 11 plain.
  uint8_t sub_kind = 0;
  uint8_t dimension_kind = 0;  // for sub-kind 4: aligned, angular, diametric, radial, large radial, ordinate
  int16_t version = 0;         // group 70
  bool default_flag = false;   // group 290
  uint64_t scale = 0;          // group 340
  // The typed data of sub-kinds 1 to 10.
  using Payload = std::variant<std::monostate, BlockRefContext, TextContext, MTextContext, DimensionContext,
                               LeaderContext, ToleranceContext, MLeaderContextRecord, MTextAttributeContext,
                               HatchContextData>;
  Payload payload;
  GenericData data;            // what the codec keeps of the multileader, attribute and hatch data
  friend bool operator==(const ObjectContextData&, const ObjectContextData&) = default;
};

struct SortEntsTable {
  ObjectCommon common;
  uint64_t block_record = 0;
  std::vector<std::pair<uint64_t, uint64_t>> entries;  // (entity, sort handle)
  // Groups to write as they stand instead of building them, and the release
  // they were made for (255: none).
  std::optional<std::vector<std::pair<int32_t, std::string>>> dxf_pairs;
  uint8_t dxf_pairs_version = 255;
  friend bool operator==(const SortEntsTable&, const SortEntsTable&) = default;
};

struct DictionaryVariable {
  ObjectCommon common;
  int16_t schema = 0;
  std::string value;
  friend bool operator==(const DictionaryVariable&, const DictionaryVariable&) = default;
};

// One value of a visual style's property list with its flag (group 176).
struct VisualStyleProperty {
  using Value = std::variant<int16_t, int32_t, double, bool, CadColor, std::string>;
  Value value;
  int16_t flag = 1;  // the property's operation number, 16 bits as DWG and DXF (group 176) store it
  friend bool operator==(const VisualStyleProperty&, const VisualStyleProperty&) = default;
};

struct VisualStyle {
  ObjectCommonRx common;
  std::string name;  // description, group 2
  int16_t style_type = 0;
  std::vector<VisualStyleProperty> properties;
  int16_t value_71 = 0;
  int16_t value_72 = 0;
  int16_t value_73 = 0;
  uint32_t bits_90 = 0;
  int32_t value_74 = 0;
  int32_t value_91 = 0;
  int16_t value_177 = 0;
  uint8_t flag_291 = 0;
  friend bool operator==(const VisualStyle&, const VisualStyle&) = default;
};

// The generated two-colour texture of a material channel.
struct ProceduralMapColor {
  int32_t kind = 1;
  int32_t value = 0;
  double factor = 1.0;
  bool flag = true;
  friend bool operator==(const ProceduralMapColor&, const ProceduralMapColor&) = default;
};

struct ProceduralChild;

struct ProceduralMap {
  ProceduralMapColor first;
  ProceduralMapColor second;
  uint8_t source_kind = 255;  // 255: no further source
  std::variant<std::monostate, std::string, std::vector<DataItem>> source;
  int16_t value_16 = 0;
  uint8_t value_8 = 0;
  // The named child nodes of a value node (source kind 5), each whole.
  std::vector<ProceduralChild> children;
  friend bool operator==(const ProceduralMap&, const ProceduralMap&);
};

struct ProceduralChild {
  std::string name;
  ProceduralMap node;
  friend bool operator==(const ProceduralChild&, const ProceduralChild&) = default;
};

inline bool operator==(const ProceduralMap& a, const ProceduralMap& b) {
  return a.first == b.first && a.second == b.second && a.source_kind == b.source_kind && a.source == b.source &&
         a.value_16 == b.value_16 && a.value_8 == b.value_8 && a.children == b.children;
}

struct MaterialMap {
  double blend_factor = 1.0;
  uint8_t projection = 2;
  uint8_t tiling = 2;
  uint8_t auto_transform = 2;
  double scale_u = 1.0;
  double scale_v = 1.0;
  double offset_u = 0.0;
  double offset_v = 0.0;
  double angle = 0.0;
  bool use_current_scene = false;
  std::string file_name;
  std::optional<ProceduralMap> procedural;
  // The map transform (row-major 4 x 4) as a DWG file stores it; without it
  // the transform is made of the scale, offset and angle above.
  std::optional<std::array<double, 16>> transform;
  // The stored transform, else the one made of the scale, offset and angle.
  std::array<double, 16> matrix() const;
  friend bool operator==(const MaterialMap&, const MaterialMap&) = default;
};

struct Material {
  ObjectCommonRx common;
  std::string name;
  std::string description;
  // Diffuse, specular, reflection, opacity, bump, refraction, normal.
  std::array<MaterialMap, 7> channels{};
  GenericData colors_and_factors;  // ambient, diffuse and other values kept as read
  bool has_advanced_settings = false;
  int16_t value_270 = 0;
  int16_t value_272 = 0;
  int16_t value_273 = 0;
  bool value_290 = false;
  bool value_293 = false;
  double value_460 = 0.0;
  double value_461 = 0.0;
  double value_462 = 0.0;
  double value_463 = 0.0;
  double value_464 = 0.0;
  // The later part's normal map strength (465) and method (271).
  double normal_map_strength = 1.0;
  int16_t normal_map_method = 0;

  // True when a map or projection setting differs from a default material's.
  bool has_custom_settings() const;
  friend bool operator==(const Material&, const Material&) = default;
};

struct ImageDefinitionReactor {
  ObjectCommon common;
  int32_t class_version = 2;
  friend bool operator==(const ImageDefinitionReactor&, const ImageDefinitionReactor&) = default;
};

struct GeoData {
  ObjectCommonRx common;
  uint64_t host_block = 0;  // second group 330
  GenericData data;
  // Values only a version-1 record carries: its two texts (303, 304), a
  // further point and a scale that only a DWG record stores, and the civil
  // block (between 3 "CIVIL3D_DATA_BEGIN" and 4 "CIVIL3D_DATA_END" in DXF,
  // the record's tail in DWG).
  std::string version1_text_303;
  std::string version1_text_304;
  Vector3 version1_second_point;
  Vector3 version1_scale{1.0, 1.0, 1.0};
  bool has_civil_data = false;  // the record held a civil data block
  bool civil_flag_292 = false;
  bool civil_flag_293 = false;
  // The DWG tail's second and fourth flags, which no DXF group carries.
  bool civil_flag_second = false;
  bool civil_flag_fourth = false;
  Point2Value civil_point_14;
  Point2Value civil_point_15;
  Point2Value civil_point_16;
  Point2Value civil_point_17;
  int32_t civil_count_93 = 0;
  int32_t civil_count_94 = 0;
  double civil_real_54 = 0.0;
  double civil_real_140 = 0.0;
  friend bool operator==(const GeoData&, const GeoData&) = default;
};

struct SpatialFilter {
  ObjectCommon common;
  GenericData data;
  friend bool operator==(const SpatialFilter&, const SpatialFilter&) = default;
};

struct RasterVariables {
  ObjectCommon common;
  int32_t class_version = 0;
  int16_t display_frame = 0;
  int16_t display_quality = 1;
  int16_t units = 0;
  friend bool operator==(const RasterVariables&, const RasterVariables&) = default;
};

struct DbColor {
  ObjectCommon common;
  std::string book_name;
  std::string color_name;
  CadColor color;
  friend bool operator==(const DbColor&, const DbColor&) = default;
};

struct PlaceHolder {
  ObjectCommon common;
  friend bool operator==(const PlaceHolder&, const PlaceHolder&) = default;
};

struct DictionaryWithDefault {
  ObjectCommon common;
  std::vector<DictionaryEntry> entries;
  uint8_t hard_owner = 0;
  int16_t cloning = 1;
  uint64_t default_entry = 0;
  friend bool operator==(const DictionaryWithDefault&, const DictionaryWithDefault&) = default;
};

struct WipeoutVariables {
  ObjectCommon common;
  int16_t display_frame = 0;
  friend bool operator==(const WipeoutVariables&, const WipeoutVariables&) = default;
};

// ---------------------------------------------------------------------------
// Kinds 25 to 35
// ---------------------------------------------------------------------------

struct VisibilityState {
  std::string name;
  std::vector<uint64_t> entities;
  std::vector<uint64_t> nodes;
  friend bool operator==(const VisibilityState&, const VisibilityState&) = default;
};

// A dynamic block's visibility parameter.
struct VisibilityParameterRecord {
  uint64_t handle = 0;
  uint64_t owner = 0;
  std::string name;
  std::string description;
  TypedValue value;
  std::vector<uint64_t> entities;
  std::vector<VisibilityState> states;
  GenericData extra;  // further values of the parameter, kept as read
  // The layers under the visibility block, as the object is written: the
  // evaluation block's node id (90), its two words (98, 99) and the group code
  // of its value (`value`; -9999: no value); the element's name (300) and
  // words (98, 99, 1071); the parameter flags (280, 281); the one-point
  // parameter's point (1010), word (93) and two (number, text) lists (170 with
  // 91/301, 171 with 92/302); the visibility flags under 281 and 91.
  int32_t node_id = 0;
  int32_t eval_98 = 0;
  int32_t eval_99 = 0;
  int16_t value_code = -9999;
  std::string element_name;
  int32_t element_98 = 0;
  int32_t element_99 = 0;
  int32_t element_1071 = 0;
  bool flag_280 = true;
  bool flag_281 = false;
  Vector3 point;
  int32_t value_93 = 0;
  std::vector<std::pair<int32_t, std::string>> first_entries;
  std::vector<std::pair<int32_t, std::string>> second_entries;
  bool visibility_281 = false;
  bool visibility_91 = false;
  friend bool operator==(const VisibilityParameterRecord&, const VisibilityParameterRecord&) = default;
};

struct DynamicBlockData;
// The typed record the DWG reader decoded for a dynamic-block or solid-history
// object (objects/dynamic_block_records.h); shared and never changed in place
// (remapping handles replaces it by a remapped copy),
// and compared by value.
struct DynamicBlockTypedRef {
  std::shared_ptr<const DynamicBlockData> record;
  const DynamicBlockData* get() const { return record.get(); }
  friend bool operator==(const DynamicBlockTypedRef& a, const DynamicBlockTypedRef& b);
};

struct BlockVisibilityParameter {
  ObjectCommon common;
  VisibilityParameterRecord data;
  DynamicBlockTypedRef typed;  // the parameter's whole body as read; none when not read
  friend bool operator==(const BlockVisibilityParameter&, const BlockVisibilityParameter&) = default;
};

// The value record of a solid-history node.
struct ShHistoryNodeValue {
  using Payload = std::variant<std::monostate, std::array<uint64_t, 1>, std::array<uint64_t, 2>, std::string, uint32_t,
                               uint64_t, uint16_t>;
  int32_t id = 0;
  uint16_t code = 0;
  double real = 0.0;
  int32_t number = 0;
  Payload payload;
  friend bool operator==(const ShHistoryNodeValue&, const ShHistoryNodeValue&) = default;
};

struct EvalGraphNode {
  uint64_t handle = 0;
  int32_t in_edges[2] = {-1, -1};
  int32_t out_edges[2] = {-1, -1};
  int32_t index = 0;
  int32_t flags = 32;
  int32_t next = 0;
  std::optional<bool> flag_290;
  friend bool operator==(const EvalGraphNode&, const EvalGraphNode&) = default;
};

struct EvalGraphEdge {
  int32_t index = 0;
  int32_t value_a = 0;
  int32_t value_b = 1;
  int32_t from = 0;
  int32_t to = 0;
  int32_t further[5] = {-1, -1, -1, -1, -1};
  friend bool operator==(const EvalGraphEdge&, const EvalGraphEdge&) = default;
};

struct EvalGraph {
  std::vector<EvalGraphNode> nodes;
  std::vector<EvalGraphEdge> edges;
  int32_t counter_96 = 0;
  int32_t counter_97 = 0;
  friend bool operator==(const EvalGraph&, const EvalGraph&) = default;
};

// The DWG-encoded entity a loft's options may hold (an embedded record of
// version class 5, AC1032).
struct EncodedEntityBits {
  int32_t type_code = 0;
  uint64_t bit_count = 0;
  std::vector<uint8_t> bytes;
  friend bool operator==(const EncodedEntityBits&, const EncodedEntityBits&) = default;
};

// The options of a solid-history loft node, each field named by the group
// code that carries it in the codec's round-trip record.
struct LoftOptions {
  int32_t mode = 0;                 // 70, 0 to 6
  double reals[4] = {0.0, 0.0, 0.0, 0.0};  // 40 to 43; the last two not negative
  int32_t start_switch = 1;         // 71, 0 or 1
  int32_t end_switch = 1;           // 72, 0 or 1
  double start_weight = 0.5;        // 44
  double end_weight = 0.5;          // 45
  bool flags[4] = {false, false, false, true};  // 290 to 293
  std::vector<uint64_t> indices;    // 91, each 1 to 100000
  std::optional<EncodedEntityBits> entity;  // 92, 93, 310
  friend bool operator==(const LoftOptions&, const LoftOptions&) = default;
};

struct EvalExpr;  // objects/dynamic_block_records.h

// A solid-history step; node kind 0 is the empty node, 1 to 15 the shapes and
// operations from "AcDbShBox" to "AcDbShRevolve".
struct ShHistoryNode {
  static constexpr uint8_t kLoft = 14;  // "AcDbShLoft"
  uint8_t node_kind = 0;
  int32_t expression_id = 0;  // group 90 after "AcDbEvalExpr"
  int32_t history_id = 0;     // group 92 after "AcDbShHistoryNode"
  ShHistoryNodeValue value;
  std::optional<LoftOptions> loft_options;  // loft nodes ("AcDbShLoft") only

  // A node's evaluation expression as the writers put it out: a copy with an
  // id of 0 made -1 and, when there is no value, a value code of 0 made 55537
  // (-9999 as a signed 16-bit number).
  static EvalExpr output_value(const EvalExpr& value);
  friend bool operator==(const ShHistoryNode&, const ShHistoryNode&) = default;
};

// A solid history: its evaluation graph handle (360) and group 92 number.
struct ShHistory {
  uint64_t graph = 0;
  int32_t number_92 = 0;
  friend bool operator==(const ShHistory&, const ShHistory&) = default;
};

// One record of a dynamic block's evaluation graph or its companions. The
// sub-kind numbering is that of the readers: 0 the raw record, 22 a
// visibility parameter, 55 the evaluation graph, 56 the solid history, 57 a
// solid-history node, the others as listed with the object kinds.
struct BlockEvaluationObject {
  static constexpr uint8_t kRaw = 0;
  static constexpr uint8_t kVisibilityParameter = 22;
  static constexpr uint8_t kEvaluationGraph = 55;
  static constexpr uint8_t kShHistory = 56;
  static constexpr uint8_t kShHistoryNode = 57;

  ObjectCommonRx common;
  uint8_t sub_kind = kRaw;
  std::string dxf_name;
  std::string class_name;
  std::vector<uint8_t> raw_data;  // the raw record's bytes
  GenericData data;
  std::optional<VisibilityParameterRecord> visibility;
  std::optional<EvalGraph> graph;
  std::optional<ShHistory> history;
  std::optional<ShHistoryNode> history_node;
  DynamicBlockTypedRef typed;  // none when the reader decoded no typed record

  static BlockEvaluationObject make(std::string dxf_name, std::string class_name);
  friend bool operator==(const BlockEvaluationObject&, const BlockEvaluationObject&) = default;
};

// The typed records as the DWG reader decodes them (objects/typed_records.h).
struct AssocRecord;
struct ExtendedObjectRecord;

// A record of the associative framework (25 sub-kinds, see the remapping).
// `record` holds the decoded record when the reader had one; the writers
// prefer it to the group-coded `data`. It is shared between copies and never
// changed in place; remapping handles replaces it by a remapped copy.
// `name` is the upper-cased DXF name; a record read from DWG also keeps its
// object-class name (empty when neither the class list nor the framework's
// class names give one), its DXF class name as stored and the file's release.
struct AssociativeObject {
  ObjectCommonRx common;
  uint8_t sub_kind = 0;
  DwgVersion version = DwgVersion::Unknown;
  std::string name;
  std::string class_name;
  std::string dxf_name;
  GenericData data;
  std::shared_ptr<const AssocRecord> record;
  friend bool operator==(const AssociativeObject&, const AssociativeObject&);
};

// The column of a DATATABLE.
struct DataTableColumn {
  std::string name;
  int32_t value_type = 1;  // 1 integer, 2 real, 3 text, 4 point, 5 and 6 handles
  int32_t row_count = 0;
  std::vector<uint64_t> cells;  // cell handles for the handle-valued types
  // Cell values of types 1 to 4 in row order: int32_t, double, text, Vector3.
  std::vector<DataItem::Value> values;
  friend bool operator==(const DataTableColumn&, const DataTableColumn&) = default;
};

struct DataTable {
  int16_t flags = 0;  // 70
  int32_t row_count = 0;
  std::vector<DataTableColumn> columns;
  std::string name;

  // Fails when the DATATABLE cannot be written: a negative row count, a column of
  // an unknown cell type or a column whose row count differs from the table's.
  static CadResult<void> output_cells(const DataTable& table);
  friend bool operator==(const DataTable&, const DataTable&) = default;
};

// Records of other applications and of the rendering and view-representation
// framework, by sub-kind; sub-kind 0 is unnamed.
struct ExtendedObject {
  ObjectCommonRx common;
  uint8_t sub_kind = 0;
  GenericData data;
  std::optional<DataTable> data_table;  // sub-kind "DATATABLE"
  // The decoded record, shared and kept as `AssociativeObject::record` is.
  std::shared_ptr<const ExtendedObjectRecord> record;
  friend bool operator==(const ExtendedObject&, const ExtendedObject&);
};

// ---------------------------------------------------------------------------
// Miscellaneous objects read from DWG records
// ---------------------------------------------------------------------------

struct BreakDataEntry {
  int16_t kind_short = 0;
  bool flag = false;
  int32_t first_long = 0;
  int16_t second_short = 0;
  int32_t second_long = 0;
  Vector3 first_point;
  Vector3 second_point;
  int16_t third_short = 0;
  friend bool operator==(const BreakDataEntry&, const BreakDataEntry&) = default;
};

struct TableGeometryEntry {
  Vector3 first_point;
  Vector3 second_point;
  double double_1 = 0.0;
  double double_2 = 0.0;
  double double_3 = 0.0;
  double double_4 = 0.0;
  int32_t entry_long = 0;
  friend bool operator==(const TableGeometryEntry&, const TableGeometryEntry&) = default;
};

struct TableGeometryCell {
  int32_t cell_long = 0;
  double first_double = 0.0;
  double second_double = 0.0;
  uint64_t handle = 0;
  std::vector<TableGeometryEntry> geometry;
  friend bool operator==(const TableGeometryCell&, const TableGeometryCell&) = default;
};

struct LayerIndexEntry {
  int32_t index_long = 0;
  std::string text;
  uint64_t handle = 0;
  friend bool operator==(const LayerIndexEntry&, const LayerIndexEntry&) = default;
};

struct MiscObject {
  enum class Kind : uint8_t {
    BreakPointRef = 0,
    BreakData = 1,
    CellStyleMap = 2,
    AcdsRecord = 3,
    AcdsSchema = 4,
    Dummy = 5,
    IdBuffer = 6,
    Index = 7,
    LayerIndex = 8,
    LongTransaction = 9,
    ObjectPtr = 10,
    PartialViewingFilter = 11,
    TableGeometry = 12,
  };
  ObjectCommonRx common;
  Kind kind = Kind::BreakPointRef;
  int16_t header_short = 0;
  std::vector<BreakDataEntry> break_entries;
  uint64_t first_handle = 0;
  uint64_t second_handle = 0;
  std::vector<CellStyle> cell_styles;
  uint8_t leading_byte = 0;
  std::vector<uint64_t> handles;
  int32_t first_long = 0;
  int32_t second_long = 0;
  std::vector<LayerIndexEntry> layer_entries;
  std::vector<TableGeometryCell> cells;
  friend bool operator==(const MiscObject&, const MiscObject&) = default;
};

struct Field {
  ObjectCommon common;
  ExtendedData extended_data;
  std::string evaluator_id;
  std::string field_code;
  std::string format;
  int32_t evaluation_option = 0;
  int32_t filing_option = 0;
  int32_t field_state = 0;
  int32_t evaluation_status = 0;
  int32_t error_code = 0;
  std::string error_message;
  TypedValue value;  // an object reference is the handle kind
  std::string value_format;  // the format string stored with the field's own value
  std::string value_string;
  int32_t value_string_length = 0;
  std::vector<std::pair<std::string, TypedValue>> child_values;
  std::vector<uint64_t> child_handles;
  std::vector<uint64_t> object_handles;
  // Two further lists and two further words that a DWG record does not carry:
  // the reader leaves them empty and 0.
  std::vector<uint64_t> list_1;
  std::vector<uint64_t> list_2;
  uint64_t word_1 = 0;
  uint64_t word_2 = 0;
  friend bool operator==(const Field&, const Field&) = default;
};

struct FieldList {
  ObjectCommon common;
  std::vector<uint64_t> field_handles;
  uint64_t word_1 = 0;
  uint64_t word_2 = 0;
  bool flag = false;
  friend bool operator==(const FieldList&, const FieldList&) = default;
};

// An object of a registered class the codec does not model.
struct CustomObject {
  ObjectCommonRx common;
  std::string class_name;
  std::vector<uint8_t> raw_data;
  std::vector<DataItem> items;
  std::vector<uint64_t> references;
  // The raw class record of a DWG read: the class's object-class name (empty
  // when the class list has none), the bit count of `raw_data` (0: whole
  // bytes), the kind of each reference, parallel to `references` (1 soft
  // owner, 2 hard owner, 3 soft pointer, 4 hard pointer, 0 other), and a copy
  // of the record's bytes with its handle-stream size in bits and the release
  // they came from (0: none, as for a record rebuilt from a registered-class
  // blob).
  std::string object_class_name;
  uint64_t raw_data_bits = 0;
  std::vector<uint8_t> reference_kinds;
  std::vector<uint8_t> dwg_data;
  int64_t handle_stream_bits = 0;
  uint8_t dwg_version = 0;
  friend bool operator==(const CustomObject&, const CustomObject&) = default;
};

// The typed fields of a line-style definition; group codes in the names.
struct LinetypeStyleDefinition {
  std::string text_1;
  std::array<uint8_t, 16> id_310{};
  double real_40 = 0.0;
  double real_41 = 0.0;
  uint64_t handle_340 = 0;
  int32_t int_90 = 0;
  int32_t int_91 = 0;
  int32_t int_92 = 0;
  bool flag_290 = false;
  bool flag_291 = false;
  bool flag_292 = false;
  bool flag_293 = false;
  bool flag_294 = false;
  friend bool operator==(const LinetypeStyleDefinition&, const LinetypeStyleDefinition&) = default;
};

struct StrokeEntry {
  double real_43 = 0.0;
  double real_44 = 0.0;
  double real_45 = 0.0;
  int32_t int_94 = 0;
  int32_t int_95 = 0;
  bool flag_292 = false;
  bool flag_293 = false;
  bool flag_294 = false;
  bool flag_295 = false;
  bool flag_296 = false;
  friend bool operator==(const StrokeEntry&, const StrokeEntry&) = default;
};

// The stroke pattern of a stroke-pattern or internal component.
struct StrokePatternData {
  std::vector<StrokeEntry> strokes;
  double real_41 = 0.0;
  double real_42 = 0.0;
  int32_t int_92 = 0;
  bool flag_290 = false;
  bool flag_291 = false;
  uint8_t mode_281 = 0;  // 0 to 3
  friend bool operator==(const StrokePatternData&, const StrokePatternData&) = default;
};

struct PointEntry {
  uint64_t handle_341 = 0;
  double real_41 = 0.0;
  double real_42 = 0.0;
  double real_43 = 0.0;
  int32_t int_92 = 0;
  int32_t int_94 = 0;
  int32_t int_95 = 0;
  int32_t int_96 = 0;
  bool flag_290 = false;
  bool flag_291 = false;
  bool flag_292 = false;
  bool flag_293 = false;
  bool flag_294 = false;
  bool flag_295 = false;
  friend bool operator==(const PointEntry&, const PointEntry&) = default;
};

struct CompoundEntry {
  uint64_t handle_340 = 0;
  double real_41 = 0.0;
  friend bool operator==(const CompoundEntry&, const CompoundEntry&) = default;
};

struct SymbolComponentData {
  double real_41 = 1.0;
  double real_42 = 1.0;
  uint64_t handle_340 = 0;
  bool flag_290 = false;
  bool flag_291 = false;
  friend bool operator==(const SymbolComponentData&, const SymbolComponentData&) = default;
};

struct PointComponentData {
  uint64_t handle_340 = 0;
  std::vector<PointEntry> entries;
  friend bool operator==(const PointComponentData&, const PointComponentData&) = default;
};

struct InternalComponentData {
  StrokePatternData pattern;
  int32_t int_96 = 0;
  int32_t int_97 = 0;
  std::optional<int32_t> int_98;  // present only when group 297 was set
  friend bool operator==(const InternalComponentData&, const InternalComponentData&) = default;
};

// By component kind: symbol, compound, stroke pattern, point, internal.
using ComponentPayload = std::variant<SymbolComponentData, std::vector<CompoundEntry>, StrokePatternData,
                                      PointComponentData, InternalComponentData>;

// The typed fields of a line-style component; its kind byte is the object's
// `component`.
struct LinetypeStyleComponent {
  std::string text_1;
  ComponentPayload payload;
  std::array<uint8_t, 16> id_310{};
  double real_40 = 1.0;
  int32_t int_90 = 0;
  uint8_t byte_280 = 0;
  friend bool operator==(const LinetypeStyleComponent&, const LinetypeStyleComponent&) = default;
};

// Line style definitions: 0 the definition, 1 a component, 2 a named record.
struct LinetypeStyleObject {
  ObjectCommonRx common;
  uint8_t sub_kind = 0;
  uint8_t component = 0;  // 0 symbol, 1 compound, 2 stroke pattern, 3 point, 4 internal
  std::string name;       // the named record's own name
  uint64_t definition_handle = 0;
  std::vector<std::vector<DataItem>> data_lists;
  std::vector<DataItem> items;
  std::vector<uint64_t> references;
  // The typed fields read from DXF: a definition's, or a component's; none
  // for records whose fields are kept as items only. Boxed so the rare
  // record does not widen every object.
  std::shared_ptr<const std::variant<LinetypeStyleDefinition, LinetypeStyleComponent>> typed;
  friend bool operator==(const LinetypeStyleObject& a, const LinetypeStyleObject& b) {
    const bool same_typed = a.typed == b.typed || (a.typed && b.typed && *a.typed == *b.typed);
    return same_typed && a.common == b.common && a.sub_kind == b.sub_kind && a.component == b.component &&
           a.name == b.name && a.definition_handle == b.definition_handle && a.data_lists == b.data_lists &&
           a.items == b.items && a.references == b.references;
  }
};

struct ProxyObject {
  ObjectCommonRx common;
  int32_t class_number = 0;
  std::string class_name;
  std::vector<uint8_t> data;
  std::vector<uint64_t> object_references;
  // The DWG form of a proxy rebuilt from an application class record: the
  // drawing format (maintenance << 16 | version code) and its two halves, the
  // data-format flag (0: DWG data), the bit counts of `data` and of the string
  // stream's bits, and the kind of each object reference, parallel to
  // `object_references` (1 soft owner, 2 hard owner, 3 soft pointer, 4 hard
  // pointer, 0 other).
  int32_t drawing_format = 0;
  int32_t version_code = 0;
  int32_t maintenance_version = 0;
  int16_t data_format = 0;
  uint64_t data_bits = 0;
  std::vector<uint8_t> string_data;
  uint64_t string_data_bits = 0;
  std::vector<uint8_t> reference_kinds;
  friend bool operator==(const ProxyObject&, const ProxyObject&) = default;
};

// An object kept as read: its DXF pairs (none when it came from DWG) and its
// raw DWG data with the release it came from (0 = unknown).
struct PreservedRecord {
  ObjectCommon common;
  std::string record_name;
  std::optional<std::vector<std::pair<int32_t, std::string>>> dxf_pairs;
  std::vector<uint8_t> dwg_data;
  uint8_t dwg_version = 0;
  // Size of the record's handle stream in bits; -1 when it was not recorded.
  int64_t handle_stream_bits = -1;
  friend bool operator==(const PreservedRecord&, const PreservedRecord&) = default;
};

// ---------------------------------------------------------------------------
// The union
// ---------------------------------------------------------------------------

enum class ObjectKind : uint8_t {
  Dictionary = 0,
  Layout,
  XRecord,
  Group,
  MLineStyle,
  ImageDefinition,
  UnderlayDefinition,
  PlotSettings,
  MLeaderStyle,
  TableStyle,
  TableContent,
  Scale,
  ObjectContextData,
  SortEntsTable,
  DictionaryVariable,
  VisualStyle,
  Material,
  ImageDefinitionReactor,
  GeoData,
  SpatialFilter,
  RasterVariables,
  DbColor,
  PlaceHolder,
  DictionaryWithDefault,
  WipeoutVariables,
  BlockVisibilityParameter,
  BlockEvaluationObject,
  AssociativeObject,
  ExtendedObject,
  MiscObject,
  Field,
  FieldList,
  CustomObject,
  LinetypeStyleObject,
  ProxyObject,
  PreservedRecord,
};

using CadObjectData =
    std::variant<Dictionary, Layout, XRecord, Group, MLineStyle, ImageDefinition, UnderlayDefinition, PlotSettings,
                 MLeaderStyle, CadTableStyle, TableContent, Scale, ObjectContextData, SortEntsTable, DictionaryVariable,
                 VisualStyle, Material, ImageDefinitionReactor, GeoData, SpatialFilter, RasterVariables, DbColor,
                 PlaceHolder, DictionaryWithDefault, WipeoutVariables, BlockVisibilityParameter,
                 BlockEvaluationObject, AssociativeObject, ExtendedObject, MiscObject, Field, FieldList, CustomObject,
                 LinetypeStyleObject, ProxyObject, PreservedRecord>;

static_assert(std::variant_size_v<CadObjectData> == 36);

class CadObject {
 public:
  CadObjectData data;

  CadObject() = default;
  template <typename T>
  CadObject(T payload) : data(std::move(payload)) {}  // NOLINT: implicit by design

  ObjectKind kind() const { return static_cast<ObjectKind>(data.index()); }
  template <typename T>
  T* as() {
    return std::get_if<T>(&data);
  }
  template <typename T>
  const T* as() const {
    return std::get_if<T>(&data);
  }

  uint64_t handle() const;
  void set_handle(uint64_t handle);
  uint64_t owner() const;
  void set_owner(uint64_t owner);
  // Null for the kinds without reactors.
  const std::vector<uint64_t>* reactors() const;
  std::vector<uint64_t>* reactors_mut();
  // Null for the kinds without an extension-dictionary member.
  const std::optional<uint64_t>* extension_dictionary() const;
  std::optional<uint64_t>* extension_dictionary_mut();

  friend bool operator==(const CadObject&, const CadObject&) = default;
};

// Names of the sub-kinds, in order. The extended objects have a 51st sub-kind,
// the view-representation model-space source, which their readers and writers
// number 50.
extern const std::array<const char*, 51> kExtendedObjectNames;
extern const std::array<const char*, 13> kMiscObjectNames;

// The DXF names an object is written under; an empty list for the kinds that
// a writer names itself.
std::vector<std::string> object_type_name(const CadObject& object);

// ASCII upper-casing, "ACDBASSOC..." loses "ACDB", and two fixed renames.
std::string canonical_class_name(std::string_view name);

}  // namespace kestrand
