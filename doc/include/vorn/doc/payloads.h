// The payloads of the entity kinds: the simple geometric kinds, the text and
// annotation kinds (Text, MText, AttDef, Insert, Dimension, Tolerance, Leader,
// MultiLeader) and the area, view and table kinds (Hatch, MPolygon, Region,
// Viewport, Image, Underlay, Table). All points are world coordinates; angles
// are radians. The member initialisers are the values of a new record.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vorn/doc/dim_style.h"
#include "vorn/doc/entity_common.h"
#include "vorn/doc/hatch_pattern.h"
#include "vorn/doc/mline.h"
#include "vorn/geom/curves.h"
#include "vorn/geom/polyline.h"
#include "vorn/geom/spline.h"

namespace vorn::doc {

struct Entity;

// ---------------------------------------------------------------------------
// Simple geometric kinds

struct Line {
  Point3 start;
  Point3 end;
  friend bool operator==(const Line&, const Line&) = default;
};

struct Point {
  Point3 position;
  double x_axis_angle = 0.0;
  friend bool operator==(const Point&, const Point&) = default;
};

struct Circle {
  Point3 center;
  double radius = 0.0;
  friend bool operator==(const Circle&, const Circle&) = default;
};

// Counter-clockwise from start_angle to end_angle in the XY plane.
struct Arc {
  Point3 center;
  double radius = 0.0;
  double start_angle = 0.0;
  double end_angle = geom::kTwoPi;
  friend bool operator==(const Arc&, const Arc&) = default;
};

struct Ellipse {
  Point3 center;
  Point3 major_axis{1.0, 0.0, 0.0};  // centre to the end of the major axis
  double ratio = 1.0;                // minor over major, within [1e-9, 1]
  double start_param = 0.0;
  double end_param = geom::kTwoPi;
  friend bool operator==(const Ellipse&, const Ellipse&) = default;
};

// A polyline vertex (x, y, bulge, start width, end width): the bulge (tan of a
// quarter of the included angle, positive counter-clockwise) belongs to the
// segment that starts here. The kernel's vertex record, so vertex lists pass
// to the kernel's polyline operations as they are.
using LwVertex = geom::PolylineVertex;

struct LwPolyline {
  std::vector<LwVertex> vertices;
  double constant_width = 0.0;
  double elevation = 0.0;
  bool closed = false;
  bool linetype_generation = false;
  friend bool operator==(const LwPolyline&, const LwPolyline&) = default;
};

struct Polyline3d {
  std::vector<Point3> vertices;
  bool closed = false;
  friend bool operator==(const Polyline3d&, const Polyline3d&) = default;
};

// The geometry kernel's B-spline record.
struct Spline : geom::BSpline {
  friend bool operator==(const Spline&, const Spline&) = default;
};

struct Helix {
  Point3 axis_base;
  double radius = 1.0;
  double top_radius = 1.0;
  double height = 0.0;
  double turns = 3.0;
  double start_angle = 0.0;
  std::uint8_t constrain = 0;
  bool ccw = true;
  friend bool operator==(const Helix&, const Helix&) = default;
};

struct Ray {
  Point3 base;
  Point3 direction{1.0, 0.0, 0.0};
  friend bool operator==(const Ray&, const Ray&) = default;
};

struct XLine {
  Point3 base;
  Point3 direction{1.0, 0.0, 0.0};
  friend bool operator==(const XLine&, const XLine&) = default;
};

// Four corners in DXF order (10, 11, 12, 13).
struct Trace {
  std::array<Point3, 4> corners{};
  friend bool operator==(const Trace&, const Trace&) = default;
};

struct Solid {
  std::array<Point3, 4> corners{};
  friend bool operator==(const Solid&, const Solid&) = default;
};

struct Face3d {
  std::array<Point3, 4> corners{};
  std::uint8_t invisible_edges = 0;  // bit i: the edge that starts at corner i is hidden
  friend bool operator==(const Face3d&, const Face3d&) = default;
};

// Four vertex indices: k names vertex |k| (1-based); a negative index hides the
// edge that starts there; a fourth index of 0 makes a triangle.
struct PolyfaceFace {
  std::array<std::int32_t, 4> indices{};

  // The four corners and edge bits of the face; none when an index is 0 (the
  // first three) or beyond the vertex list.
  struct Resolved {
    std::array<Point3, 4> corners{};
    std::uint8_t edge_bits = 0;
    friend bool operator==(const Resolved&, const Resolved&) = default;
  };
  static std::optional<Resolved> resolve(const PolyfaceFace& face, const std::vector<Point3>& vertices);

  friend bool operator==(const PolyfaceFace&, const PolyfaceFace&) = default;
};

struct PolyfaceMesh {
  std::vector<Point3> vertices;
  std::vector<PolyfaceFace> faces;
  friend bool operator==(const PolyfaceMesh&, const PolyfaceMesh&) = default;
};

// One closed boundary of a hatch, MPOLYGON or region.
struct BoundaryLoop {
  std::optional<std::uint64_t> path_flags;
  std::vector<LwVertex> vertices;
  std::vector<Handle> sources;
  bool external = false;
  friend bool operator==(const BoundaryLoop&, const BoundaryLoop&) = default;
};

struct Region {
  std::vector<BoundaryLoop> loops;
  friend bool operator==(const Region&, const Region&) = default;
};

struct Wipeout {
  std::vector<Vec2> outline;
  friend bool operator==(const Wipeout&, const Wipeout&) = default;
};

// A record of a type the model does not represent: its groups as read and the
// entities decoded from its proxy graphics.
struct Unsupported {
  std::string type_name;
  std::vector<RawGroup> groups;
  std::vector<Entity> children;
  friend bool operator==(const Unsupported&, const Unsupported&);
};

// ---------------------------------------------------------------------------
// Text and annotation kinds

// Single-line text; also the first part of every AttributeRecord.
struct Text {
  std::optional<Point3> alignment_point;
  std::string text;
  std::string style = "Standard";
  Point3 insertion;
  double height = 0.2;
  double rotation = 0.0;
  double width_factor = 1.0;
  double oblique = 0.0;
  std::uint8_t vertical_alignment = 0;    // 0 baseline, 1 bottom, 2 middle, 3 top
  std::uint8_t horizontal_alignment = 0;  // 0 left, 1 centre, 2 right, 3 aligned, 4 middle, 5 fit
  friend bool operator==(const Text&, const Text&) = default;
};

struct MTextColumns {
  std::vector<double> heights;
  double gutter = 0.0;
  double height = 0.0;
  std::uint16_t count = 1;
  bool dynamic = false;
  bool auto_height = false;
  bool flow_reversed = false;
  friend bool operator==(const MTextColumns&, const MTextColumns&) = default;
};

// The MTEXT content record (an MText payload; embedded in multi-line
// attributes and multileaders).
struct MTextData {
  std::string style = "Standard";
  std::string content;
  std::optional<MTextColumns> columns;
  Point3 insertion;
  double height = 0.2;
  double reference_width = 0.0;  // 0: no wrapping width
  double rotation = 0.0;
  double line_spacing = 1.0;
  bool exact_spacing = false;
  std::uint8_t attachment = 1;  // 1 top left ... 9 bottom right
  friend bool operator==(const MTextData&, const MTextData&) = default;
};

struct MText : MTextData {
  friend bool operator==(const MText&, const MText&) = default;
};

// One attribute definition (AttDef payload) or attribute of a block reference.
struct AttributeRecord : Text {
  std::string tag;
  std::string prompt;
  // The attribute's own properties (attributes of an INSERT only).
  std::optional<std::string> layer_override;
  std::optional<std::string> linetype_override;
  std::optional<Lineweight> lineweight_override;
  std::optional<Color> color_override;
  // A multi-line attribute: its MTEXT form and the decoded text it was made from.
  std::optional<std::pair<MTextData, std::string>> multiline;
  bool invisible = false;
  bool constant = false;
  bool verify = false;
  bool preset = false;
  bool lock_position = false;
  friend bool operator==(const AttributeRecord&, const AttributeRecord&) = default;
};

struct AttDef : AttributeRecord {
  friend bool operator==(const AttDef&, const AttDef&) = default;
};

// The clip boundary of a block reference, in block coordinates.
struct ClipBoundary {
  std::vector<Vec2> points;
  bool enabled = false;
  bool inverted = false;  // keeps the outside of the outline
  bool show_frame = true;  // the clip frame is drawn
  friend bool operator==(const ClipBoundary&, const ClipBoundary&) = default;

  // The clip polygon: empty with more than 4096 points, a non-finite point, or
  // fewer than two points; two points span a rectangle; more are kept as read.
  static std::vector<Vec2> polygon(const ClipBoundary& clip);
};
// The import's readers of spatial filters know the same record as InsertClip.
using InsertClip = ClipBoundary;

// Block-reference placement (an Insert payload; the block content of a multileader).
struct InsertData {
  std::string block_name;
  std::vector<AttributeRecord> attributes;
  std::optional<ClipBoundary> clip;
  Point3 insertion;
  Point3 scale{1.0, 1.0, 1.0};
  double rotation = 0.0;
  double column_spacing = 0.0;
  double row_spacing = 0.0;
  std::uint32_t columns = 1;
  std::uint32_t rows = 1;
  friend bool operator==(const InsertData&, const InsertData&) = default;
};

struct Insert : InsertData {
  friend bool operator==(const Insert&, const Insert&) = default;
};

// The kind of a dimension; a Rotated dimension carries its dimension-line
// angle, an Ordinate one its x-type flag.
struct DimensionKind {
  enum class Tag : std::uint8_t {
    Rotated = 0,
    Aligned = 1,
    Angular2Line = 2,
    Angular3Point = 3,
    Diameter = 4,
    Radius = 5,
    Ordinate = 6,
    ArcLength = 7,
  };
  Tag tag = Tag::Rotated;
  double angle = 0.0;   // Rotated only
  bool ordinate_x = false;  // Ordinate only

  static DimensionKind rotated(double angle) { return {Tag::Rotated, angle, false}; }
  static DimensionKind ordinate(bool ordinate_x) { return {Tag::Ordinate, 0.0, ordinate_x}; }
  static DimensionKind of(Tag tag) { return {tag, 0.0, false}; }

  friend bool operator==(const DimensionKind&, const DimensionKind&) = default;
};

struct DimBreak {
  std::vector<Handle> handles;
  Point3 point;
  double size = 0.0;
  bool flag = false;
  friend bool operator==(const DimBreak&, const DimBreak&) = default;
};

struct DimInspection {
  std::uint8_t shape = 0;  // 0, 1 or 2
  std::string label;
  std::string rate;
  friend bool operator==(const DimInspection&, const DimInspection&) = default;
};

// Which object a definition point follows.
struct DimAssoc {
  std::string point;  // "defpt", "p13", "p14", "p15" or "p16"
  Handle handle;
  std::uint8_t snap = 0;                // 0 to 6
  std::optional<double> parameter;      // snap 4
  std::optional<Handle> second_handle;  // snap 5
  std::optional<std::int64_t> index;    // snap 6
  friend bool operator==(const DimAssoc&, const DimAssoc&) = default;
};

struct Dimension {
  DimensionKind kind;
  Point3 definition_point;
  Point3 text_midpoint;
  Point3 point13;
  Point3 point14;
  Point3 point15;
  Point3 point16;
  Point3 clone_point;
  double measurement = 0.0;
  double text_rotation = 0.0;
  std::string text;
  std::string style_name = "Standard";
  std::optional<std::string> block_name;
  bool text_user_position = false;
  std::optional<double> extension_angle;
  DimOverrides style_overrides;
  std::optional<Point3> jog_line;
  std::optional<std::pair<Point3, Point3>> jogged;
  std::vector<DimBreak> breaks;
  std::optional<DimInspection> inspection;
  std::vector<DimAssoc> association;
  friend bool operator==(const Dimension&, const Dimension&) = default;
};

// A feature control frame.
struct Tolerance {
  std::string style;
  std::string text;
  Point3 insertion;
  Point3 direction{1.0, 0.0, 0.0};
  friend bool operator==(const Tolerance&, const Tolerance&) = default;
};

struct Leader {
  std::vector<Point3> vertices;
  std::string style = "Standard";
  bool arrowhead = true;
  bool spline_path = false;
  friend bool operator==(const Leader&, const Leader&) = default;
};

struct LeaderLine {
  std::vector<std::vector<Point3>> lines;
  Point3 connection;
  double dogleg_length = 0.0;
  friend bool operator==(const LeaderLine&, const LeaderLine&) = default;
};

struct MultiLeader {
  std::optional<double> gap;
  std::vector<LeaderLine> leaders;
  std::string style = "Standard";
  std::vector<InsertData> blocks;
  std::vector<double> scales;
  std::optional<MTextData> content;
  std::optional<std::string> linetype_override;
  std::optional<std::string> arrow_override;
  double arrow_size = 0.18;
  std::optional<Color> color_override;
  bool spline_leaders = false;
  // The record's own annotative flag (DXF 293), kept as the file states it.
  // Whether the multileader is drawn as annotative still follows its
  // annotation scales.
  bool annotative = false;
  bool frame = false;
  friend bool operator==(const MultiLeader&, const MultiLeader&) = default;
};

// ---------------------------------------------------------------------------
// Area, view and table kinds

struct HatchGradient {
  std::string name = "LINEAR";
  double angle = 0.0;
  Color color1 = Color::index(5);
  Color color2 = Color::index(7);
  bool centred = true;
  friend bool operator==(const HatchGradient&, const HatchGradient&) = default;
};

struct Hatch {
  std::string pattern_name;
  std::vector<BoundaryLoop> loops;
  std::vector<PatternLine> pattern_lines;
  std::optional<HatchGradient> gradient;
  double pattern_scale = 1.0;
  double pattern_angle = 0.0;
  double elevation = 0.0;
  Vec2 origin;
  std::optional<Color> fill_color;
  bool solid = false;
  bool associative = false;
  std::uint8_t style = 0;
  friend bool operator==(const Hatch&, const Hatch&) = default;
};

struct MPolygon {
  std::vector<BoundaryLoop> loops;
  std::string pattern_name = "SOLID";
  std::vector<PatternLine> pattern_lines;
  double pattern_scale = 1.0;
  double pattern_angle = 0.0;
  Vec2 origin;
  double elevation = 0.0;
  bool solid = false;
  bool associative = false;
  friend bool operator==(const MPolygon&, const MPolygon&) = default;
};

// The hatch an MPOLYGON is drawn as: its pattern, loops, scale, angle, origin,
// elevation and solid flag; no gradient, no fill colour, not associative, style 0.
Hatch mpolygon_as_hatch(const MPolygon& mpolygon);

struct Viewport {
  std::optional<Handle> clip_entity;
  std::vector<std::string> frozen_layers;
  std::vector<std::pair<std::string, Color>> color_overrides;
  std::optional<std::string> annotation_scale;
  Point3 center;
  double width = 1.0;
  double height = 1.0;
  Vec2 view_center;
  double view_height = 1.0;
  double twist = 0.0;
  std::uint32_t id = 0;
  bool locked = false;
  bool on = true;
  friend bool operator==(const Viewport&, const Viewport&) = default;
};

struct Image {
  std::string image;
  std::string image_name;
  std::vector<Vec2> clip;  // pixel coordinates
  Point3 insertion;
  Point3 u{1.0, 0.0, 0.0};  // one pixel step along the image's x axis
  Point3 v{0.0, 1.0, 0.0};  // one pixel step along its y axis
  Vec2 size{1.0, 1.0};      // pixels
  Vec2 pixel_size{1.0, 1.0};  // of the image definition: one pixel's size in drawing units
  double scale_x = 1.0;
  double scale_y = 1.0;
  std::uint16_t display_flags = 7;  // bit 0: show the image
  bool clipping = false;
  std::uint8_t brightness = 50;
  std::uint8_t contrast = 50;
  std::uint8_t fade = 0;
  std::uint8_t resolution_units = 0;  // of the image definition: 0 none, 2 centimetres, 5 inches
  friend bool operator==(const Image&, const Image&) = default;
};

struct Underlay {
  std::string file_name;
  std::string name;
  std::vector<Vec2> clip;  // page units
  Point3 insertion;
  Point3 u{1.0, 0.0, 0.0};
  Point3 v{0.0, 1.0, 0.0};
  Vec2 page_size{1.0, 1.0};
  std::uint32_t page = 1;
  bool page_size_given = false;
  bool clipping = false;
  bool on = true;
  bool adjust_for_background = false;
  // 1: the sheet draws this underlay before all its other records. No file
  // format read here stores it, so it stays 0 unless set by the program.
  std::uint8_t draw_first = 0;
  std::uint8_t contrast = 100;
  std::uint8_t fade = 0;
  std::optional<std::string> definition;
  friend bool operator==(const Underlay&, const Underlay&) = default;
};

struct TableCell {
  std::optional<double> text_height;
  std::string text;
  std::string style;
  std::optional<std::string> format;
  bool merged = false;
  std::uint32_t row_span = 0;
  std::uint32_t column_span = 0;
  std::optional<std::uint8_t> alignment;  // 1 to 9
  friend bool operator==(const TableCell&, const TableCell&) = default;
};

// 0 right, 1 left, any other value down.
enum class TableBreakDirection : std::uint8_t { Right = 0, Left = 1, Down = 2 };

struct TableBreak {
  std::vector<double> heights;  // manual fragment heights
  std::vector<Vec2> offsets;    // extra offset of each fragment after the first
  double height = 0.0;
  double spacing = 0.0;
  bool enabled = false;
  bool repeat_top = false;
  bool repeat_bottom = false;
  TableBreakDirection direction = TableBreakDirection::Right;

  // The position of a member of the JSON form ("enabled" 0, "direction" 1,
  // "repeatTop" 2, "repeatBottom" 3, "height" 4, "heights" 5, "spacing" 6,
  // "offsets" 7); none for a member name to skip.
  static std::optional<std::size_t> field_from_name(std::string_view name);

  friend bool operator==(const TableBreak&, const TableBreak&) = default;
};

struct DataLink {
  std::string path;
  std::uint64_t start_row = 0;
  friend bool operator==(const DataLink&, const DataLink&) = default;
};

struct Table {
  std::vector<double> column_widths;
  std::vector<double> row_heights;
  std::vector<std::vector<TableCell>> rows;
  std::string style = "Standard";
  std::vector<std::string> row_styles;
  std::optional<TableBreak> breaks;
  std::optional<DataLink> link;
  // The table's own block as the file names it: the table as the program that
  // wrote the file drew it, with every cell's own fill, text and border
  // colours. Empty when the file names none.
  std::string block;
  Point3 insertion;  // top-left corner
  double text_height = 0.18;
  bool has_title_row = false;
  bool has_header_row = false;
  friend bool operator==(const Table&, const Table&) = default;
};

}  // namespace vorn::doc
