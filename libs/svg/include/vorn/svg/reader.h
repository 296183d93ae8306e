// SVG reader: gzip input, the XML walk that streams layers and shapes to a
// visitor, path data and the elliptical-arc endpoint-to-centre conversion.
//
// The reader never builds drawing entities itself: it hands every drawable
// shape, in user units, together with its full transform (viewport, groups and
// the shape's own transform) to the caller's visitor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "vorn/base/result.h"

namespace vorn::svg {

struct Point {
  double x = 0.0;
  double y = 0.0;

  friend bool operator==(const Point&, const Point&) = default;
};

// A 2-D affine transform (a, b, c, d, e, f): (x, y) -> (a·x + c·y + e, b·x + d·y + f).
struct Transform {
  double a = 1.0, b = 0.0, c = 0.0, d = 1.0, e = 0.0, f = 0.0;

  Point apply(Point p) const { return {a * p.x + c * p.y + e, b * p.x + d * p.y + f}; }
  // The transform that applies `inner` first and then this one.
  Transform then_inner(const Transform& inner) const;

  friend bool operator==(const Transform&, const Transform&) = default;
};

struct Rect {
  double x = 0, y = 0, width = 0, height = 0;
};
struct Circle {
  double cx = 0, cy = 0, r = 0;
};
struct Ellipse {
  double cx = 0, cy = 0, rx = 0, ry = 0;
};
struct Line {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};
struct Poly {
  std::vector<Point> points;  // at least two
  bool closed = false;        // set for <polygon>
};

struct LineTo {
  Point end;
};
struct CubicTo {
  Point control1, control2, end;
};
struct ArcTo {
  bool large_arc = false;
  bool sweep = false;
  double rx = 0, ry = 0;         // both above 0
  double rotation_degrees = 0;   // x-axis rotation
  Point end;
};
using Segment = std::variant<LineTo, CubicTo, ArcTo>;

struct Subpath {
  Point start;
  bool closed = false;
  std::vector<Segment> segments;
};
struct Path {
  std::vector<Subpath> subpaths;
};

using SvgShape = std::variant<Rect, Circle, Ellipse, Line, Poly, Path>;

// A new drawing layer (an Inkscape layer group), sent once per name.
struct LayerEvent {
  std::string_view name;
};
// One drawable shape, in user units, with the transform that maps it to
// millimetres with the y axis up.
struct ShapeEvent {
  std::string_view layer;  // "0" outside every layer
  const SvgShape& shape;
  Transform transform;
};
using SvgEvent = std::variant<LayerEvent, ShapeEvent>;

using SvgVisitor = std::function<Result<void>(const SvgEvent&)>;

// Kind codes of what the reader leaves out.
enum LeftOutKind : std::uint8_t {
  kLeftOutText = 0,
  kLeftOutImage = 1,
  kLeftOutUse = 2,
  kLeftOutStyle = 3,
  kLeftOutRoundedRect = 4,  // still delivered as a plain rectangle
};

struct SvgDocument {
  std::map<std::uint8_t, std::uint64_t> left_out;  // kind code -> count
  std::uint64_t shapes = 0;
};

// Reader limits.
inline constexpr std::uint64_t kMaxShapes = 500'000;
inline constexpr std::uint64_t kMaxPoints = 8'000'000;
inline constexpr int kMaxGroupNesting = 64;
inline constexpr std::size_t kMaxPolyNumbers = 200'002;
inline constexpr std::size_t kMaxPathSegments = 1'000'000;
inline constexpr int kMaxLayers = 255;

// Decompresses a gzip stream with all its members. Fails when the stream is
// damaged or truncated, or when the output would exceed output_limit bytes.
Result<std::string> read_svg_input(std::span<const std::uint8_t> bytes, std::size_t output_limit);

// Parses SVG text and calls the visitor once per event, in document order.
// A visitor error stops the read and is returned as the reader's error.
Result<SvgDocument> read_svg_document(std::string_view text, const SvgVisitor& visitor);

// Parses SVG path data into subpaths of straight, cubic and elliptical-arc
// segments (quadratic and smooth commands become cubics, H and V lines,
// degenerate arcs lines). Exposed for tests and for the reader.
Result<Path> parse_path_data(std::string_view data);

// Parses a transform attribute; nothing when it is malformed.
std::optional<Transform> parse_transform(std::string_view text);

struct ArcCenter {
  Point center;
  double theta1 = 0;  // start angle, radians
  double delta = 0;   // signed sweep, radians
};

// Endpoint-to-centre conversion of an elliptical arc (SVG implementation
// notes F.6.5/F.6.6): radii are enlarged by sqrt(Λ) when Λ > 1 and the sweep
// is normalised by the sweep flag. Nothing when rx or ry is not above 0; end
// points that are not finite give a centre or angles that are not finite.
std::optional<ArcCenter> arc_endpoint_to_center(Point start, double rx, double ry, double rotation,
                                                bool large_arc, bool sweep, Point end);

}  // namespace vorn::svg
