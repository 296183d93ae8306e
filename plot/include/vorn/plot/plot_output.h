// Plot output: the paper of a sheet in drawing units, the raster of a sheet,
// the dispatch of one sheet to the writer of its format, the plot entry
// points, and writing a plot file so that a failed plot leaves nothing.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "vorn/doc/drawing.h"
#include "vorn/plot/plot_settings.h"

namespace vorn::plot {

// The paper of a plotted sheet in the drawing units of its paper.
struct PaperFrame {
  double printable_min[2] = {0.0, 0.0};
  double printable_max[2] = {0.0, 0.0};
  double paper_size[2] = {0.0, 0.0};
  double unit_factor = 25.4;  // millimetres per drawing unit
  doc::PageSetup paper;       // the sheet's page setup, paper resolved, options applied
};

// Premultiplied RGBA, rows from the top of the paper.
struct SheetRaster {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> pixels;
};

// Straight RGBA, rows from the top.
struct RasterPixels {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> pixels;
};

PlotResult<PaperFrame> sheet_paper_in_drawing_units(const doc::Drawing& drawing, const Sheet& sheet,
                                                    const PlotOptions& options);
// The smaller ratio of printable to area extents; 1 for an invalid area or result.
double fit_scale(const PlotRect& printable, const PlotRect& area);
PlotResult<SheetRaster> render_sheet_raster(const doc::Drawing& drawing, const Sheet& sheet,
                                            const PlotOptions& options, double dpi);
PlotResult<RasterPixels> raster_plot_pixels(const doc::Drawing& drawing, const Sheet& sheet,
                                            const PlotOptions& options, double dpi);

// One sheet as the bytes of a PDF, PNG, SVG, EPS or WMF file.
PlotResult<std::vector<std::uint8_t>> plot_to_format(const doc::Drawing& drawing, const Sheet& sheet,
                                                     const PlotOptions& options, PlotFormat format, double dpi);

// The sheet of the settings in their format; a caller that wants another
// format sets it on its copy of the settings.
PlotResult<std::vector<std::uint8_t>> plot_sheet_to_file(const PlotSettings& settings, const doc::Drawing& drawing);
PlotResult<std::vector<std::uint8_t>> plot_sheets_to_pdf(const doc::Drawing& drawing,
                                                         const std::vector<PlotSettings>& sheets);
PlotResult<RasterPixels> plot_sheet_raster(const PlotSettings& settings, const doc::Drawing& drawing, double dpi);

// Writes the bytes to a temporary file beside `path` and renames it over
// `path` on success; on failure nothing is left behind.
PlotResult<bool> write_plot_output(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

}  // namespace vorn::plot
