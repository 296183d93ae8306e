// VPORT records: the first "*Active" record gives the current view and the
// drafting settings a DXF file keeps there (VIEWCTR, VIEWSIZE, SNAPUNIT,
// GRIDUNIT, SNAPBASE, UCSICON, SNAPANG). The tiled configurations themselves
// have no place in the document model yet and are not kept.
#include <algorithm>
#include <cmath>

#include "dxf_tables/tables_p.h"
#include "vorn/io/text_keys.h"

namespace vorn::io {

bool read_active_vport_record(Tags record, doc::Drawing& drawing) {
  const dxf::DxfTag* name_tag = first_tag(record, 2);
  if (name_tag == nullptr || !equals_ignoring_ascii_case(dxf::trim_text(name_tag->text()), "*Active")) return false;
  auto& header = drawing.header;
  const double twist = reduce_angle(tag_real_or(record, 51, 0.0) * kDegreesToRadians);
  const geom::Vec2 centre = rotated_tag_point(record, 12, 17, twist);
  const double h = tag_real_or(record, 40, 0.0);
  if (has_tag(record, 12) && has_tag(record, 22) && centre.is_finite() && h > 1e-9) {
    header.set("VIEWCTR", doc::HeaderValue::point(centre.x, centre.y, 0.0));
    header.set("VIEWSIZE", doc::HeaderValue::real(h));
  }
  const auto pair = [&](std::int32_t code) -> std::optional<geom::Vec2> {
    const auto x = find_tag_number(record, code);
    const auto y = find_tag_number(record, code + 10);
    if (!x || !y) return std::nullopt;
    return geom::Vec2{*x, *y};
  };
  if (const auto snap = pair(14); snap && snap->x > 0.0 && snap->y > 0.0) {
    header.set("SNAPUNIT", doc::HeaderValue::point(snap->x, snap->y, 0.0));
  }
  if (const auto grid = pair(15); grid && grid->x >= 0.0 && grid->y >= 0.0) {
    header.set("GRIDUNIT", doc::HeaderValue::point(grid->x, grid->y, 0.0));
  }
  if (const auto base = pair(13)) header.set("SNAPBASE", doc::HeaderValue::point(base->x, base->y, 0.0));
  if (const dxf::DxfTag* icon = first_tag(record, 74)) {
    header.set("UCSICON", doc::HeaderValue::integer(std::clamp<std::int64_t>(icon->as_int(), 0, 3)));
  }
  if (const auto angle = find_tag_number(record, 50)) header.set("SNAPANG", doc::HeaderValue::real(*angle));
  return true;
}

}  // namespace vorn::io
