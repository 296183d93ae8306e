// VIEWPORT records: the window on paper, the model-space view it shows, its
// status bits, and the per-viewport frozen layers and layer colours that the
// program keeps in its own extended data.
#include <cmath>

#include "dxf/entities/kind_readers_p.h"
#include "vorn/color/color.h"
#include "vorn/base/angle_units.h"

namespace vorn::io {

doc::Viewport read_viewport(Tags tags) {
  doc::Viewport vp;
  const double twist = tag_real_or(tags, 51, 0.0) * kRadiansPerDegree;
  vp.twist = reduce_angle(twist);
  vp.center = read_tag_point(tags, 10);
  vp.width = tag_real_or(tags, 40, 1.0);
  vp.height = tag_real_or(tags, 41, 1.0);
  // A target with a non-finite coordinate counts as (0, 0), as for every view record the import reads.
  vp.view_center = rotated_tag_point(tags, 12, 17, vp.twist);
  vp.view_height = tag_real_or(tags, 45, 1.0);
  const std::int64_t id = first_int_or(tags, 69, 0);
  vp.id = id >= 1 && id <= 32767 ? static_cast<std::uint32_t>(id) : 0;
  if (const dxf::DxfTag* status = first_tag(tags, 90)) {
    const std::int64_t s = status->as_int();
    vp.locked = (s & 16384) != 0;
    vp.on = (s & 131072) == 0;
    if ((s & 65536) != 0) {
      if (const dxf::DxfTag* clip = first_tag(tags, 340)) {
        if (const auto h = doc::parse_hex_handle(clip->text()); h && *h != 0) vp.clip_entity = doc::Handle{*h};
      }
    }
  }
  const Tags own = own_app_xdata(tags);
  const Tags frozen = xdata_braced_list(own, "VPFROZEN");
  for (std::size_t i = 0; i < frozen.size() && i < 4096; ++i) {
    if (frozen[i].code == 1000) vp.frozen_layers.push_back(frozen[i].text());
  }
  const Tags colors = xdata_braced_list(own, "VPCOLORS");
  std::optional<std::string> layer;
  for (std::size_t i = 0; i < colors.size() && i < 8192; ++i) {
    if (colors[i].code != 1000) continue;
    if (!layer) {
      layer = colors[i].text();
      continue;
    }
    if (const auto c = color::parse_color_text(colors[i].text())) vp.color_overrides.emplace_back(std::move(*layer), *c);
    layer.reset();
  }
  return vp;
}

}  // namespace vorn::io
