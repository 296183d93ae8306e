// Small conversion steps the DXF section readers share: image clip points to
// the drawing, OCS polyline vertices to the drawing, hatch pattern lines into
// their pattern's frame, cut name lists and one number per group code.
#pragma once

#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <vector>

#include "vorn/doc/hatch_pattern.h"
#include "vorn/doc/payloads.h"
#include "vorn/dxf/tag.h"
#include "vorn/geom/polyline.h"
#include "vorn/geom/vec.h"

namespace vorn::io {

// Each pixel point (u, v) becomes P + (u + 0.5) U + (0.5 - v) V in x and y.
std::vector<geom::Vec2> image_clip_to_world(std::span<const geom::Vec2> clip, geom::Point3 insertion, geom::Point3 u,
                                            geom::Point3 v);

// The vertices with x and y brought through the OCS matrix at the elevation;
// bulges and widths unchanged.
std::vector<geom::PolylineVertex> ocs_vertices_to_world(std::vector<geom::PolylineVertex> vertices,
                                                        const geom::Mat4& ocs, double elevation);

// The usable pattern lines (finite values only) in the pattern's own frame:
// dashes divided by the scale, the angle less the pattern angle, the base point
// relative to the origin and turned back, the offset along and across the line.
std::vector<doc::PatternLine> normalize_pattern_lines(std::span<const doc::PatternLine> lines, geom::Vec2 origin,
                                                      double pattern_angle, double scale);

// At most `count` texts, each cut to its first 255 characters.
std::vector<std::string> cut_names_to_255(std::span<const std::string> names, std::size_t count);

// The number of the first tag of the next code of `codes` (consumed): a real
// (0 when not finite), an integer, or a text parsed; 0 without such a tag.
double number_of_group(std::span<const dxf::DxfTag> tags, std::deque<std::int32_t>& codes);

// Each polyface face as a 3DFACE payload, corners and flag word unchanged.
std::vector<doc::Face3d> faces_to_3dface_payloads(std::span<const doc::Face3d> faces);

}  // namespace vorn::io
