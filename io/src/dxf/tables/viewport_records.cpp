// VPORT records: every record adds one tile to the viewport configuration of
// its name, and the first "*Active" record also gives the current view and
// the drafting settings a DXF file keeps there (VIEWCTR, VIEWSIZE, SNAPUNIT,
// GRIDUNIT, SNAPBASE, UCSICON, SNAPANG).
#include <algorithm>
#include <cmath>

#include "dxf/tables/tables_p.h"
#include "vorn/base/text.h"
#include "vorn/io/text_keys.h"
#include "vorn/base/angle_units.h"

namespace vorn::io {
namespace {

// Further tiles of a full configuration are dropped; the configuration itself stays.
constexpr std::size_t kMaxTilesPerConfig = 64;
constexpr std::string_view kActive = "*Active";

bool in_display_square(double v) { return v >= -1e-9 && v <= 1.000000001; }

}  // namespace

void read_vport_record(doc::Drawing& drawing, Tags record, bool active, NamePositions& config_index) {
  std::string name(trim_unicode_space(first_text(record, 2)));
  const bool is_active = equals_ignoring_ascii_case(name, kActive);
  const double twist = reduce_angle(tag_real_or(record, 51, 0.0) * kRadiansPerDegree);
  const geom::Point3 lower_left = read_tag_point(record, 10);
  const geom::Point3 upper_right = read_tag_point(record, 11);
  const geom::Vec2 centre = rotated_tag_point(record, 12, 17, twist);
  const double h = tag_real_or(record, 40, 0.0);

  // The header is set before the tile is checked, so a record with unusable corners can still give
  // the current view. Groups 12 and 22 must both be present, or a centre missing from the file
  // would overwrite VIEWCTR.
  if (active && is_active && has_tag_with_code(record, 12) && has_tag_with_code(record, 22) && centre.is_finite() && h > 1e-9) {
    drawing.header.set("VIEWCTR", doc::HeaderValue::point(centre.x, centre.y, 0.0));
    drawing.header.set("VIEWSIZE", doc::HeaderValue::real(h));
  }

  const bool corners_inside = in_display_square(lower_left.x) && in_display_square(lower_left.y) &&
                              in_display_square(upper_right.x) && in_display_square(upper_right.y);
  // Also rejects swapped corners, because the differences are signed.
  const bool has_area = upper_right.x > lower_left.x + 1e-6 && upper_right.y > lower_left.y + 1e-6;
  // Written as !(h > 0.0) so that a NaN height is refused along with zero and negative ones.
  if (name.empty() || !corners_inside || !has_area || !centre.is_finite() || !(h > 0.0) || !std::isfinite(h)) return;

  doc::ViewportTile tile;
  tile.lower_left_x = std::clamp(lower_left.x, 0.0, 1.0);
  tile.lower_left_y = std::clamp(lower_left.y, 0.0, 1.0);
  tile.upper_right_x = std::clamp(upper_right.x, 0.0, 1.0);
  tile.upper_right_y = std::clamp(upper_right.y, 0.0, 1.0);
  tile.center_x = centre.x;
  tile.center_y = centre.y;
  tile.height = h;
  const double aspect = tag_real_or(record, 41, 0.0);
  // A missing, negative or non-finite aspect is stored as 0 and does not cost the tile.
  tile.aspect = aspect > 0.0 && std::isfinite(aspect) ? aspect : 0.0;
  tile.twist = twist;

  // Settles on one spelling, so "*ACTIVE" is stored as "*Active".
  if (is_active) name = std::string(kActive);
  auto& configs = drawing.viewport_configs;
  std::string key = ascii_lowercase(name);
  // The lookup comes before the limit check, so a configuration that already exists still takes
  // tiles when the list is full.
  if (const auto found = config_index.find(key); found != config_index.end()) {
    auto& tiles = configs[found->second].tiles;
    if (tiles.size() < kMaxTilesPerConfig) tiles.push_back(tile);
    return;
  }
  if (configs.size() >= kMaxTableEntries) return;
  config_index.emplace(std::move(key), configs.size());
  configs.push_back(doc::ViewportConfig{std::move(name), {tile}});
}

// Every record ends up in read_vport_record; only the first "*Active" one passes `active` as true
// and goes on to the drafting settings. Later "*Active" records just add their tiles.
void read_vport_table_record(Tags record, doc::Drawing& drawing, bool& active_handled, NamePositions& configs) {
  const dxf::DxfTag* name_tag = first_tag(record, 2);
  if (active_handled || name_tag == nullptr ||
      !equals_ignoring_ascii_case(trim_unicode_space(name_tag->text()), kActive)) {
    read_vport_record(drawing, record, false, configs);
    return;
  }
  read_vport_record(drawing, record, true, configs);
  auto& header = drawing.header;
  // Gives a point only when both coordinates are present, for example groups 14 and 24, so half a
  // pair leaves the header variable as it was.
  const auto pair = [&](std::int32_t code) -> std::optional<geom::Vec2> {
    const auto x = find_tag_number(record, code);
    const auto y = find_tag_number(record, code + 10);
    if (!x || !y) return std::nullopt;
    return geom::Vec2{*x, *y};
  };
  // Snap spacing must be above 0 in both directions, while the grid below may be 0 and the base
  // may be any point.
  if (const auto snap = pair(14); snap && snap->x > 0.0 && snap->y > 0.0) {
    header.set("SNAPUNIT", doc::HeaderValue::point(snap->x, snap->y, 0.0));
  }
  if (const auto grid = pair(15); grid && grid->x >= 0.0 && grid->y >= 0.0) {
    header.set("GRIDUNIT", doc::HeaderValue::point(grid->x, grid->y, 0.0));
  }
  if (const auto base = pair(13)) header.set("SNAPBASE", doc::HeaderValue::point(base->x, base->y, 0.0));
  if (const dxf::DxfTag* icon = first_tag(record, 74)) {
    // Values outside the range move to its nearest end: 7 becomes 3 and -1 becomes 0.
    header.set("UCSICON", doc::HeaderValue::integer(std::clamp<std::int64_t>(icon->as_int(), 0, 3)));
  }
  active_handled = true;
  if (const auto angle = find_tag_number(record, 50)) header.set("SNAPANG", doc::HeaderValue::real(*angle));
}

// The header receives a centre and a height from these records but no twist, so a twisted tile has
// to stay, as does a configuration of several tiles.
void retain_active_vports(std::vector<doc::ViewportConfig>& configs) {
  std::erase_if(configs, [](const doc::ViewportConfig& c) {
    return equals_ignoring_ascii_case(c.name, kActive) && c.tiles.size() == 1 && c.tiles[0].twist == 0.0;
  });
}

}  // namespace vorn::io
