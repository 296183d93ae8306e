// Built-in arrowheads: a drawing names an arrowhead by a block name
// ("_ArchTick", ...); the name maps to one of twenty shapes, drawn at the tip in
// the arrow's direction and size as polylines and filled triangles.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "vorn/geom/vec.h"

namespace vorn::geom {

enum class ArrowheadKind : std::uint8_t {
  ClosedFilled = 0,
  ClosedBlank = 1,
  Closed = 2,
  Dot = 3,
  DotSmall = 4,
  DotBlank = 5,
  Oblique = 6,
  ArchTick = 7,
  Open = 8,
  Open90 = 9,
  Open30 = 10,
  Origin = 11,
  Origin2 = 12,
  Small = 13,
  BoxFilled = 14,
  BoxBlank = 15,
  DatumFilled = 16,
  DatumBlank = 17,
  Integral = 18,
  None = 19,
};

struct ArrowheadGeometry {
  std::vector<std::vector<Vec2>> polylines;  // a closed one repeats its first point
  std::vector<Vec2> triangles;               // three points each
};

// The kind of a name (trimmed, leading '_' dropped, only ASCII letters and
// digits kept, lower-cased); names not in the table give ClosedFilled.
ArrowheadKind arrowhead_kind_by_name(std::string_view name);

// The shape at `tip`, pointing along `direction` (base toward tip; (0, 0) or a
// non-finite direction counts as +x), `size` long (|size|; non-finite counts 0).
ArrowheadGeometry arrowhead_geometry(ArrowheadKind kind, Vec2 tip, Vec2 direction, double size);

// The 24 triangles (72 points) of a filled disc.
std::vector<Vec2> filled_disc_triangles(Vec2 center, double radius);

}  // namespace vorn::geom
