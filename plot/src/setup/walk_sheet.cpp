// Walks one sheet: the plot area (the window, else the sheet's extents) is
// placed on the paper and the sheet's scene is built in plot mode with a chord
// tolerance that keeps curves within the plot's curve accuracy on paper.
#include "walk_sheet_p.h"

#include <algorithm>
#include <cmath>

#include "placeholder_writers_p.h"
#include "vorn/doc/extents.h"
#include "vorn/render/build.h"

namespace vorn::plot {

PlotResult<SheetPlot> walk_plot_sheet(const doc::Drawing& drawing, const Sheet& sheet, const PlotOptions& given,
                                      const std::vector<HyperlinkPair>&) {
  const PlotOptions options = placeholder_resolve_sheet_area(drawing, sheet, given);
  PlotResult<PaperFrame> framed = sheet_paper_in_drawing_units(drawing, sheet, options);
  if (!framed) return framed.error();
  const PaperFrame& frame = framed.value();
  SheetPlot plot;
  plot.paper_width = frame.paper_size[0];
  plot.paper_height = frame.paper_size[1];
  const bool model_like = !sheet || options.fit_to_paper == kOn;
  const double custom = options.scale && *options.scale > 0.0 && std::isfinite(*options.scale) ? *options.scale : 1.0;
  PlotRect area{};
  const bool valid_window = options.window && options.window->max_x >= options.window->min_x &&
                            options.window->max_y >= options.window->min_y;
  if (valid_window) {
    area = *options.window;
  } else {
    const geom::Extents e = sheet ? doc::space_extents(drawing, std::string_view(*sheet)) : doc::space_extents(drawing);
    area = {e.min_x, e.min_y, e.max_x, e.max_y};
  }
  const PlotRect printable{frame.printable_min[0], frame.printable_min[1], frame.printable_max[0],
                           frame.printable_max[1]};
  plot.placement.scale = model_like && options.fit_to_paper != kOff ? fit_scale(printable, area) : custom;
  if (valid_window || model_like) {
    const auto anchors = placeholder_plot_transform(!sheet || valid_window, area, model_like, frame, options);
    plot.placement.area_anchor = anchors.first;
    plot.placement.paper_anchor = anchors.second;
  }
  plot.placement.factor = 72.0 / 25.4 * frame.unit_factor;

  const double accuracy = options.curve_accuracy_mm && std::isfinite(*options.curve_accuracy_mm) &&
                                  *options.curve_accuracy_mm >= 0.001 && *options.curve_accuracy_mm <= 10.0
                              ? *options.curve_accuracy_mm
                              : 0.05;
  // Millimetres on paper per drawing unit.
  const double mm_per_unit = plot.placement.scale * frame.unit_factor;
  double chord = accuracy / mm_per_unit;
  if (!(chord > 0.0) || !std::isfinite(chord)) chord = 0.001;
  const bool lineweights =
      options.plot_lineweights == kUnset ? (!sheet || frame.paper.print_lineweights) : options.plot_lineweights == kOn;
  render::SceneOptions scene_options =
      render::SceneOptions::plot(chord, lineweights, options.plot_transparency == kOn);
  if (valid_window) scene_options.window = render::Rect{area.min_x, area.min_y, area.max_x, area.max_y};
  if (options.plot_style_table) scene_options.plot_style_table = options.plot_style_table;
  const doc::Space space = sheet ? doc::Space::paper(*sheet) : doc::Space::model();
  plot.scene = render::build_scene(drawing, space, scene_options, render::kModePlot);
  return plot;
}

}  // namespace vorn::plot
