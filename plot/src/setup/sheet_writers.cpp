// The drawing-level entries of the EPS, WMF and SVG writers: the sheet is
// walked (or, for SVG of a layout, built as the screen shows it) and handed to
// the writer of its format.
#include "plot_scene_p.h"
#include "vorn/plot/eps.h"
#include "vorn/plot/svg_writer.h"
#include "vorn/plot/wmf.h"
#include "walk_sheet_p.h"

namespace vorn::plot {

namespace {

template <typename Write>
PlotResult<std::vector<std::uint8_t>> walk_and_write(const doc::Drawing& drawing, const Sheet& sheet,
                                                     const PlotOptions& options, Write write) {
  PlotResult<SheetPlot> plot = walk_plot_sheet(drawing, sheet, options, {});
  if (!plot) return plot.error();
  Result<std::vector<std::uint8_t>, PlotError> bytes = write(plot.value());
  if (!bytes.ok()) return bytes.error();
  return std::move(bytes).value();
}

}  // namespace

PlotResult<std::vector<std::uint8_t>> plot_sheet_eps(const doc::Drawing& drawing, const Sheet& sheet,
                                                     const PlotOptions& options) {
  return walk_and_write(drawing, sheet, options, [](const SheetPlot& plot) { return write_eps(plot); });
}

PlotResult<std::vector<std::uint8_t>> write_wmf(const doc::Drawing& drawing, const Sheet& sheet,
                                                const PlotOptions& options) {
  return walk_and_write(drawing, sheet, options, [](const SheetPlot& plot) { return write_wmf_sheet(plot); });
}

std::vector<std::uint8_t> plot_sheet_svg(const doc::Drawing& drawing, const std::string& layout, SvgWindow window,
                                         bool transparency, const std::optional<std::filesystem::path>& output_path) {
  const render::Scene scene = render::build_scene(drawing, doc::Space::paper(layout),
                                                  render::SceneOptions::svg_plot(transparency), render::kModeScreen);
  return write_svg(scene, window, output_path);
}

}  // namespace vorn::plot
