// Shared decisions of the plotted sheet (see the header).
#include "plot_scene_p.h"

#include <cmath>

#include "vorn/doc/drawing_styles.h"
#include "vorn/doc/extents.h"

namespace vorn::plot {

// Options given by the caller are weighed here against the sheet's page setup, and the plot area
// and scale are chosen. The switches and the style table take the option first and fall back to
// the page setup. Placement has two steps that share one SheetPlacing: plot_area_before_build
// fills it from the window or the extents, and plot_area_after_build updates it from the finished
// scene. The second step relies on the flags and custom scale set by the first.
double plot_curve_accuracy(const PlotOptions& options) {
  const std::optional<double>& a = options.curve_accuracy_mm;
  return a && std::isfinite(*a) && *a >= 0.001 && *a <= 10.0 ? *a : 0.05;
}

bool plot_lineweights_on(const Sheet& sheet, const PlotOptions& options, const PaperFrame& frame) {
  if (options.plot_lineweights == kUnset) return !sheet || frame.paper.print_lineweights;
  return options.plot_lineweights == kOn;
}

bool plot_transparency_on(const PlotOptions& options, const PaperFrame& frame) {
  if (options.plot_transparency == kUnset) return frame.paper.plot_transparency;
  return options.plot_transparency == kOn;
}

std::shared_ptr<const doc::PlotStyleTable> plot_style_for(const doc::Drawing& drawing, const PlotOptions& options,
                                                          const PaperFrame& frame) {
  if (options.plot_style_table) return options.plot_style_table;
  if (frame.paper.plot_style_table.empty()) return nullptr;
  // Returns null both when the page setup names no table and when the drawing can't supply the
  // named one, so callers must accept null.
  std::optional<doc::PlotStyleTable> table = drawing.plot_style_table(frame.paper.plot_style_table);
  if (!table) return nullptr;
  return std::make_shared<const doc::PlotStyleTable>(std::move(*table));
}

SheetPlacing plot_area_before_build(const doc::Drawing& drawing, const Sheet& sheet, const PlotOptions& options,
                                 const PaperFrame& frame) {
  SheetPlacing a;
  // A layout joins the model-like path only when fitting is switched on outright, since an unset
  // option isn't enough here.
  a.model_like = !sheet || options.fit_to_paper == kOn;
  // A window of zero width or height still counts as valid, while a NaN side fails the comparison.
  a.valid_window = options.window && options.window->max_x >= options.window->min_x &&
                   options.window->max_y >= options.window->min_y;
  a.custom_scale = options.scale && *options.scale > 0.0 && std::isfinite(*options.scale) ? *options.scale : 1.0;
  a.scale = a.custom_scale;
  // The window comes first even on a layout, and its area is then placed as model space is.
  if (a.valid_window) {
    a.area = *options.window;
    a.transform = true;
    a.as_model = true;
  } else if (a.model_like) {
    // These extents are provisional and serve to get a scale for the curve accuracy. The scene's
    // bounds replace them later.
    const geom::Extents e = sheet ? doc::space_extents(drawing, std::string_view(*sheet)) : doc::space_extents(drawing);
    a.area = {e.min_x, e.min_y, e.max_x, e.max_y};
    a.transform = true;
    a.as_model = !sheet;
  }
  const PlotRect printable{frame.printable_min[0], frame.printable_min[1], frame.printable_max[0],
                           frame.printable_max[1]};
  // Unset counts as fitting here, so model space fills the printable area unless fitting is
  // switched off. Other sheets keep the custom scale, which is 1 when none is usable.
  if (a.model_like) a.scale = options.fit_to_paper != kOff ? fit_scale(printable, a.area) : a.custom_scale;
  return a;
}

void plot_area_after_build(SheetPlacing& a, const render::Scene& scene, const PlotOptions& options,
                           const PaperFrame& frame) {
  // A valid window stays as it was, so its fitted scale comes out the same again. Otherwise the
  // scene's bounds may differ from the extents, and the scale follows them.
  if (!a.valid_window) a.area = {scene.bounds.min_x, scene.bounds.min_y, scene.bounds.max_x, scene.bounds.max_y};
  const PlotRect printable{frame.printable_min[0], frame.printable_min[1], frame.printable_max[0],
                           frame.printable_max[1]};
  if (a.model_like) a.scale = options.fit_to_paper != kOff ? fit_scale(printable, a.area) : a.custom_scale;
}

doc::Space plot_space(const Sheet& sheet) { return sheet ? doc::Space::paper(*sheet) : doc::Space::model(); }

}  // namespace vorn::plot
