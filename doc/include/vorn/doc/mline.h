// Multilines: the multiline style record, its normalisation, the built-in
// "STANDARD" style, the MLine payload and the geometry of one multiline
// (element pieces with their gaps, caps, miters and fill rings).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "vorn/color/color.h"
#include "vorn/geom/polyline.h"
#include "vorn/geom/vec.h"

namespace vorn::doc {

struct MlineElement {
  std::string linetype = "ByLayer";  // a linetype name, "ByLayer" or "ByBlock"
  double offset = 0.0;               // before scaling; positive is left of travel
  color::Color color = color::Color::by_layer();

  friend bool operator==(const MlineElement&, const MlineElement&) = default;
};

// The drawing settings of a cap: present or absent together.
struct MlineCapSettings {
  bool line = false;        // straight line across the outermost elements
  bool outer_arc = false;   // arc joining the two outermost elements
  bool inner_arcs = false;  // arcs joining the inner pairs

  friend bool operator==(const MlineCapSettings&, const MlineCapSettings&) = default;
};

struct MlineCap {
  double angle = 1.5707963267948966;  // radians between travel and the cap line
  // Absent settings draw nothing; the angle still shapes the end miter.
  std::optional<MlineCapSettings> settings = MlineCapSettings{};

  friend bool operator==(const MlineCap&, const MlineCap&) = default;
};

struct MlineStyle {
  std::string name;
  std::string description;
  std::vector<MlineElement> elements;  // after sanitising: 1..16, largest offset first
  MlineCap start_cap;
  MlineCap end_cap;
  std::optional<color::Color> fill;  // absent: not filled
  bool show_miters = false;

  // "STANDARD": elements +0.5 and -0.5 (ByLayer), square caps drawing nothing.
  static MlineStyle standard();
  // Finite offsets below 1e12 in magnitude, at most 16, sorted largest first
  // (one element at offset 0 when none is left); cap angles clamped into
  // 10..170 degrees (a non-finite angle becomes 90 degrees).
  static MlineStyle sanitized(MlineStyle style);

  friend bool operator==(const MlineStyle&, const MlineStyle&) = default;
};

// A stretch of one element, on the segment that starts at the vertex, where the
// element is not drawn: distances measured from the element's point at the vertex.
struct MlineBreak {
  std::uint64_t element = 0;
  double from = 0.0;
  double to = 0.0;

  friend bool operator==(const MlineBreak&, const MlineBreak&) = default;
};

struct MlineVertex {
  std::vector<MlineBreak> breaks;
  geom::Point3 position;  // only x and y are used

  friend bool operator==(const MlineVertex&, const MlineVertex&) = default;
};

// The MLine entity payload.
struct MLine {
  std::string style_name = "STANDARD";
  MlineStyle style = MlineStyle::standard();
  std::vector<MlineVertex> vertices;
  double scale = 1.0;
  bool closed = false;
  bool suppress_start_caps = false;
  bool suppress_end_caps = false;
  std::uint8_t justification = 0;  // 0 top, 1 zero, 2 bottom

  friend bool operator==(const MLine&, const MLine&) = default;
};

struct MlinePiece {
  geom::Vec2 start;
  std::uint64_t element = 0;
  geom::Vec2 end;

  friend bool operator==(const MlinePiece&, const MlinePiece&) = default;
};

struct MlineGeometry {
  std::vector<MlinePiece> pieces;                   // visible pieces of the elements
  std::vector<geom::PolylineSegment> segments;      // cap lines, cap arcs, miters
  std::vector<std::vector<geom::Vec2>> fill_rings;  // empty when not filled
};

// The geometry of one multiline; degenerate input gives empty lists.
MlineGeometry mline_geometry(const MLine& mline);

// Building blocks of the multiline geometry, also used by the outline code.

// The unit direction of each segment i in [first, last) of a ring of n
// vertices (segment i runs from vertex i to vertex (i + 1) mod n); (0, 0) for
// a segment of 1e-9 or shorter. A vertex index beyond the list reads (0, 0).
std::vector<geom::Vec2> ring_segment_directions(const std::vector<geom::Vec2>& vertices, std::size_t n,
                                                std::size_t first, std::size_t last);

// The miter vector of every vertex of a multiline with n vertices and d
// segment directions. `outgoing` holds the direction leaving each vertex and
// `incoming` the one arriving at it, zero-length segments already replaced by a
// neighbouring direction; an index beyond a list reads (1, 0). Open ends are
// turned by the cap angles; inner joints use the bisector, its length capped
// at 20.
std::vector<geom::Vec2> mline_miter_vectors(std::size_t n, std::size_t d, bool closed, double start_angle,
                                            double end_angle, const std::vector<geom::Vec2>& outgoing,
                                            const std::vector<geom::Vec2>& incoming);

// The points vertex[j] + offsets[element] * miter[j] for i in [first, last)
// with j = i mod n (n >= 1); missing vertices or miters read (0, 0), a missing
// offset 0.
std::vector<geom::Vec2> mline_element_offsets(const std::vector<geom::Vec2>& vertices,
                                              const std::vector<geom::Vec2>& miters, std::size_t n,
                                              const std::vector<double>& offsets, std::size_t element,
                                              std::size_t first, std::size_t last);

// The next gap of one element on a segment of the given length, walking the
// break list from `cursor` (advanced past the break used): breaks of other
// elements and non-finite ones are skipped; each gives [max(min, 0), min(max,
// length)] when that interval is not empty.
std::optional<std::pair<double, double>> mline_break_interval(const std::vector<MlineBreak>& breaks,
                                                              std::size_t& cursor, std::uint64_t element,
                                                              double length);

// Every piece as a line from its start to its end, then the cap and miter
// segments unchanged.
std::vector<geom::PolylineSegment> mline_piece_segments(const std::vector<MlinePiece>& pieces,
                                                        const std::vector<geom::PolylineSegment>& segments);

}  // namespace vorn::doc
