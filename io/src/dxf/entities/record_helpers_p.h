// Small operations every DXF record reader shares: numbers and points from
// tags, extended data of a registered application (the program's own is
// "VORN", legacy "TOLVERIN"), and the object-coordinate-system helpers that
// bring planar outlines given in an entity's OCS into world coordinates.
// All of them are pure functions over a tag slice: a missing or unreadable
// value gives the stated default, nothing fails.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vorn/doc/entity_common.h"
#include "vorn/dxf/tag.h"
#include "vorn/geom/polyline.h"
#include "vorn/geom/vec.h"

namespace vorn::io {

using Tags = std::span<const dxf::DxfTag>;
using geom::PolylineVertex;

// The number of a tag: text trimmed and parsed, integers and flags converted;
// binary chunks, unparsable text and non-finite values read as 0.
double tag_number(const dxf::DxfTag& tag);

// The first tag with the code; nullptr when there is none.
const dxf::DxfTag* first_tag(Tags tags, std::int32_t code);
bool has_tag_with_code(Tags tags, std::int32_t code);
// The text of the first tag with the code; empty when there is none.
std::string first_text(Tags tags, std::int32_t code);
// The integer of the first tag with the code, or the fallback.
std::int64_t first_int_or(Tags tags, std::int32_t code, std::int64_t fallback);

// x from code c, y from c + 10, z from c + 20 (first tags; missing parts 0).
geom::Point3 read_tag_point(Tags tags, std::int32_t code);
std::optional<double> find_tag_number(Tags tags, std::int32_t code);
double tag_real_or(Tags tags, std::int32_t code, double fallback);
// (X cos t + Y sin t + Ox, -X sin t + Y cos t + Oy) with X, Y from codes a,
// a + 10 and the origin from b, b + 10; unrotated (X, Y) when not finite.
geom::Vec2 rotated_tag_point(Tags tags, std::int32_t a, std::int32_t b, double angle);
// The c tags paired with the c + 10 tags in order; the shorter list wins.
std::vector<geom::Vec2> tag_points_2d(Tags tags, std::int32_t code);

// The tags after the first 1001 naming the application (trimmed, ASCII case
// ignored) up to the next 1001; empty when no 1001 tag names it.
Tags xdata_of_application(Tags tags, std::string_view application);
// "VORN" data when it holds a tag, else "TOLVERIN" data.
Tags own_app_xdata(Tags tags);
// The members of the brace list that directly follows the first 1000 tag
// naming `name`; empty when that tag is not followed by a 1002 "{".
Tags xdata_braced_list(Tags tags, std::string_view name);
// The record's own data start with the 1000 string "paperview" (any case).
bool has_paperview_marker(Tags tags);
// The first 330 outside every 102 group and before the extended data.
std::optional<std::string> owner_handle_text(Tags tags);

// OCS helpers.
geom::Point3 transform_point4(const geom::Mat4& m, geom::Point3 p);
geom::Point3 ocs_point_to_wcs(geom::Point3 extrusion, geom::Point3 p);
std::array<geom::Point3, 4> ocs_corners_to_wcs(const std::array<geom::Point3, 4>& corners,
                                               const doc::EntityCommon& common);
double ocs_angle_to_wcs(const geom::Mat4& m, double angle);
// The outline's vertices with every bulge expanded into arc points, all at z.
std::vector<geom::Point3> bulge_outline_points(std::span<const PolylineVertex> vertices, bool closed, double z);

struct WcsOutline {
  std::vector<PolylineVertex> vertices;  // world x/y, every bulge 0
  double mean_z = 0.0;
};
// The outline in world coordinates with arcs expanded. Arc points are taken
// from `point_budget` (the import's shared entity point budget), so one file
// cannot blow up the import's memory; when it runs out, arcs are kept as their
// chords.
WcsOutline bulge_vertices_to_wcs(geom::Point3 extrusion, std::span<const PolylineVertex> vertices, bool closed,
                                 double z, std::uint64_t& point_budget);
// Whether outlines given in the OCS of `extrusion` differ from their plain
// (possibly mirrored) reading and must be converted to world coordinates.
bool ocs_outline_needs_transform(geom::Point3 extrusion, std::span<const std::vector<PolylineVertex>> outlines,
                                 double z);

// The angle brought into [0, 2pi): remainder by 2pi, plus 2pi when negative,
// 0 when still 2pi or more; a non-finite angle gives 0.
double reduce_angle(double angle);

}  // namespace vorn::io
