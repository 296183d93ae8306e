// What every plotted sheet decides the same way before its scene is built:
// the curve accuracy, the lineweight and transparency switches, the plot-style
// table, the plot area before and after the build, and the plot scale.
#pragma once

#include <memory>

#include "vorn/doc/drawing.h"
#include "vorn/doc/plot_style.h"
#include "vorn/plot/plot_output.h"
#include "vorn/render/build.h"

namespace vorn::plot {

// The options' curve accuracy when finite and within 0.001 to 10 mm, else 0.05 mm.
double plot_curve_accuracy(const PlotOptions& options);
// The options' switch when set; unset: on for model space, a layout's page setup otherwise.
bool plot_lineweights_on(const Sheet& sheet, const PlotOptions& options, const PaperFrame& frame);
// The options' switch when set; unset: the sheet's page setup.
bool plot_transparency_on(const PlotOptions& options, const PaperFrame& frame);
// The options' table, else the drawing's table named by the sheet's page setup, else none.
std::shared_ptr<const doc::PlotStyleTable> plot_style_for(const doc::Drawing& drawing, const PlotOptions& options,
                                                          const PaperFrame& frame);

// The placement decisions of one sheet.
struct SheetPlacing {
  bool model_like = false;   // model space, or a layout fitted to its paper
  bool valid_window = false;
  bool transform = false;    // the area is placed with plot_transform
  bool as_model = true;      // plot_transform treats the sheet as model space
  PlotRect area;
  double custom_scale = 1.0;
  double scale = 1.0;
};

// The area before the scene exists (the window, else the sheet's extents).
SheetPlacing plot_area_before_build(const doc::Drawing& drawing, const Sheet& sheet, const PlotOptions& options,
                                 const PaperFrame& frame);
// The area once the scene exists (the window, else the scene's bounds), with
// the scale of a model-like sheet worked out again for it.
void plot_area_after_build(SheetPlacing& area, const render::Scene& scene, const PlotOptions& options,
                           const PaperFrame& frame);

doc::Space plot_space(const Sheet& sheet);

}  // namespace vorn::plot
