// The clip primitives plot writers use for the plotted area (rectangle clips)
// and the clip region of boundary rings; they live in the geometry kernel.
#pragma once

#include "vorn/geom/clip.h"

namespace vorn::render {

using geom::build_clip_region;
using geom::clip_line_to_rect;
using geom::clip_polygon_to_rect;
using geom::clip_polyline_to_rect;
using geom::clip_triangles_to_rect;
using geom::ClipRect;
using geom::ClipRegion;

}  // namespace vorn::render
