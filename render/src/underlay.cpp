#include <cmath>

#include "dispatch_p.h"
#include "vorn/doc/curves.h"

namespace vorn::render {
namespace {

void push_outline_polyline(SceneBuilder& builder, const EntityContext& context, ItemColor colour, float lineweight,
                           std::span<const Vec2> points) {
  if (points.size() < 2 || !builder.charge(points.size(), false)) return;
  builder.push_line_style(colour);
  const auto [mapped, weight] = builder.plot_style_for_color(colour, lineweight);
  builder.push_polyline(context, mapped, points, weight);
}

}  // namespace

void build_pdf_underlay(SceneBuilder& builder, const EntityContext& context, const doc::Entity& /*entity*/,
                        const doc::Underlay& underlay, ItemColor colour, float lineweight) {
  const doc::Drawing& drawing = *context.drawing;
  const std::vector<Vec2> outline = doc::underlay_clip_outline(underlay);
  // The drawing keeps loaded pages in a form of the page loader's own; no
  // loader fills it yet, so the page is never found and the placeholder shows.
  const bool page_found = false;
  (void)doc::underlay_page_lookup(drawing.underlay_pages, underlay);
  const auto frame_setting = header_int(drawing.header, "PDFFRAME");
  const bool frame = !(frame_setting && (*frame_setting == 0 || (*frame_setting == 2 && builder.mode == 1)));
  if (frame && outline.size() >= 2) {
    std::vector<Vec2> ring = outline;
    ring.push_back(ring.front());
    push_outline_polyline(builder, context, colour, lineweight, ring);
  }
  if (underlay.on && !page_found && outline.size() >= 3) {
    const Vec2 a[2] = {outline[0], outline[outline.size() == 3 ? 2 : 3]};
    const Vec2 b[2] = {outline[1], outline[2]};
    push_outline_polyline(builder, context, colour, lineweight, a);
    push_outline_polyline(builder, context, colour, lineweight, b);
  }
}

}  // namespace vorn::render
