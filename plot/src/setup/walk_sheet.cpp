// Walks one sheet for the page writers: the plot area (the window, else the
// sheet's extents) is placed on the paper, the sheet's scene is built in plot
// mode with a chord tolerance that keeps curves within the plot's curve
// accuracy on paper, and every hyperlink whose entity was drawn becomes a link
// annotation over the entity's bounds on the page.
#include "walk_sheet_p.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <unordered_map>

#include "plot_scene_p.h"
#include "vorn/plot/sheet_paper.h"

namespace vorn::plot {

namespace {

// Link rectangles are grown by this many output units on every side.
constexpr double kLinkMargin = 2.0;

struct Box {
  double min_x = INFINITY, min_y = INFINITY, max_x = -INFINITY, max_y = -INFINITY;
  void add(geom::Vec2 p) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
    min_x = std::min(min_x, p.x);
    min_y = std::min(min_y, p.y);
    max_x = std::max(max_x, p.x);
    max_y = std::max(max_y, p.y);
  }
  bool valid() const { return min_x <= max_x && min_y <= max_y; }
};

geom::Vec2 place(geom::Vec2 p, const Placement& m) {
  return {((p.x - m.area_anchor.x) * m.scale + m.paper_anchor.x) * m.factor,
          ((p.y - m.area_anchor.y) * m.scale + m.paper_anchor.y) * m.factor};
}

std::vector<PageLink> page_links(const SheetPlot& plot, const std::vector<HyperlinkPair>& hyperlinks) {
  std::vector<PageLink> links;
  if (hyperlinks.empty()) return links;
  std::unordered_map<std::uint64_t, std::size_t> index;
  for (std::size_t i = 0; i < hyperlinks.size(); ++i) index.emplace(hyperlinks[i].first.value, i);
  std::vector<Box> boxes(hyperlinks.size());
  const render::Scene& scene = plot.scene;
  for (const render::SceneItem& item : scene.items) {
    if (item.source == 0) continue;
    const auto found = index.find(item.source);
    if (found == index.end()) continue;
    std::span<const geom::Vec2> points = scene.item_points(item);
    // A construction line's second point is a direction, not a position.
    if (item.kind == render::SceneItemKind::ConstructionLine) points = points.first(std::min<std::size_t>(1, points.size()));
    for (const geom::Vec2 p : points) boxes[found->second].add(place(p, plot.placement));
  }
  // Glyphs kept as references have no points: their fill boxes count instead.
  for (const render::SceneGlyph& glyph : scene.glyphs) {
    if (!render::is_deferred_glyph(scene, glyph)) continue;
    const render::SceneItem& item = scene.items[glyph.item];
    if (item.source == 0) continue;
    const auto found = index.find(item.source);
    if (found == index.end()) continue;
    boxes[found->second].add(place(glyph.fill_min, plot.placement));
    boxes[found->second].add(place(glyph.fill_max, plot.placement));
  }
  const double page_w = plot.paper_width * plot.placement.factor;
  const double page_h = plot.paper_height * plot.placement.factor;
  for (std::size_t i = 0; i < hyperlinks.size(); ++i) {
    const Box& b = boxes[i];
    if (!b.valid()) continue;
    PageLink link;
    link.x0 = std::max(b.min_x - kLinkMargin, 0.0);
    link.y0 = std::max(b.min_y - kLinkMargin, 0.0);
    link.x1 = std::min(b.max_x + kLinkMargin, page_w);
    link.y1 = std::min(b.max_y + kLinkMargin, page_h);
    if (!(link.x0 < link.x1) || !(link.y0 < link.y1)) continue;
    link.address = hyperlinks[i].second;
    links.push_back(std::move(link));
  }
  return links;
}

}  // namespace

PlotResult<SheetPlot> walk_plot_sheet(const doc::Drawing& drawing, const Sheet& sheet, const PlotOptions& given,
                                      const std::vector<HyperlinkPair>& hyperlinks) {
  const PlotOptions options = resolve_sheet_area(drawing, sheet, given);
  PlotResult<PaperFrame> framed = sheet_paper_in_drawing_units(drawing, sheet, options);
  if (!framed) return framed.error();
  const PaperFrame& frame = framed.value();
  SheetPlot plot;
  plot.paper_width = frame.paper_size[0];
  plot.paper_height = frame.paper_size[1];
  plot.placement.factor = 72.0 / 25.4 * frame.unit_factor;

  SheetPlacing placing = plot_area_before_build(drawing, sheet, options, frame);
  // Millimetres on paper per drawing unit.
  const double mm_per_unit = placing.scale * frame.unit_factor;
  double chord = plot_curve_accuracy(options) / mm_per_unit;
  if (!(chord > 0.0) || !std::isfinite(chord)) chord = 0.001;
  render::SceneOptions scene_options = render::SceneOptions::plot(
      chord, plot_lineweights_on(sheet, options, frame), plot_transparency_on(options, frame));
  scene_options.plot_style_table = plot_style_for(drawing, options, frame);
  scene_options.image_folder = options.image_folder;
  plot.scene = render::build_scene(drawing, plot_space(sheet), scene_options, render::kModePlot);
  plot_area_after_build(placing, plot.scene, options, frame);
  render::Scene::expand_styled_strokes(plot.scene, frame.unit_factor * placing.scale);

  plot.placement.scale = placing.scale;
  if (placing.transform) {
    const Sheet as = placing.as_model ? Sheet{} : sheet;
    std::tie(plot.placement.area_anchor, plot.placement.paper_anchor) =
        plot_transform(as, placing.area, placing.model_like, frame, options);
  }
  plot.links = page_links(plot, hyperlinks);
  return plot;
}

}  // namespace vorn::plot
