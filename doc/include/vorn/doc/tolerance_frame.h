// Feature control frames (TOLERANCE entities): text height and gap from the
// dimension style, parsing of the frame text into rows, fields and segments,
// and the frame layout (lines, GD&T symbol strokes, placed texts, bounds).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "vorn/doc/payloads.h"
#include "vorn/doc/text_estimate.h"
#include "vorn/geom/extents.h"

namespace vorn::doc {

struct Drawing;

// A GD&T symbol index 0 to 18: position, concentricity, symmetry, parallelism,
// perpendicularity, angularity, cylindricity, flatness, circularity,
// straightness, surfaceprofile, lineprofile, circularrunout, totalrunout,
// diameter, mmc, lmc, rfs, projected.
using GdtSymbol = std::uint8_t;

// The symbol a letter of the GD&T font selects, or none ("o" and "q" select nothing).
std::optional<GdtSymbol> gdt_symbol_for_letter(char letter);
std::string_view gdt_symbol_name(GdtSymbol symbol);

struct ToleranceText {
  std::string text;
  friend bool operator==(const ToleranceText&, const ToleranceText&) = default;
};
struct ToleranceSymbol {
  GdtSymbol index = 0;
  friend bool operator==(const ToleranceSymbol&, const ToleranceSymbol&) = default;
};
using ToleranceSegment = std::variant<ToleranceText, ToleranceSymbol>;
using ToleranceField = std::vector<ToleranceSegment>;
using ToleranceRow = std::vector<ToleranceField>;

struct FramePolyline {
  std::vector<Vec2> points;
  friend bool operator==(const FramePolyline&, const FramePolyline&) = default;
};
struct FrameCircle {
  double radius = 0.0;
  Vec2 center;
  friend bool operator==(const FrameCircle&, const FrameCircle&) = default;
};
struct FrameArc {
  double radius = 0.0;
  double start_angle = 0.0;
  double end_angle = 0.0;
  Vec2 center;
  friend bool operator==(const FrameArc&, const FrameArc&) = default;
};
struct FrameTriangle {
  std::array<Vec2, 3> points{};
  friend bool operator==(const FrameTriangle&, const FrameTriangle&) = default;
};
using FramePrimitive = std::variant<FramePolyline, FrameCircle, FrameArc, FrameTriangle>;

struct PlacedText {
  std::string text;
  Vec2 position;  // baseline start
  double height = 0.0;
  double rotation = 0.0;
  friend bool operator==(const PlacedText&, const PlacedText&) = default;
};

struct ToleranceGeometry {
  std::vector<FramePrimitive> lines;    // two-point polylines
  std::vector<FramePrimitive> symbols;  // symbol strokes
  std::vector<PlacedText> texts;
  geom::Extents bounds;
};

// (text height, gap) of a tolerance from its dimension style and the header.
std::pair<double, double> tolerance_text_metrics(const Tolerance& tolerance, const Drawing& drawing);

// The frame's rotation from its direction (0 for a degenerate direction).
double tolerance_rotation(const Tolerance& tolerance);

// At most 8 rows of at most 12 fields; empty fields and rows are dropped.
std::vector<ToleranceRow> parse_tolerance_text(std::string_view text);

ToleranceGeometry tolerance_frame_geometry(std::string_view text, const TextMeasurer& measurer, double insertion_x,
                                           double insertion_y, double rotation, double text_height, double gap);

// The strokes of a symbol in its unit cell (index 0 for an unknown index).
std::vector<FramePrimitive> gdt_symbol_primitives(GdtSymbol symbol);

// Appends the strokes placed in a cell with the given lower-left corner (frame
// coordinates), scaled by the height, turned and moved to the insertion point.
void place_symbol_primitives(const std::vector<FramePrimitive>& unit, Vec2 corner, double height, double rotation,
                             Vec2 insertion, std::vector<FramePrimitive>& out);

}  // namespace vorn::doc
