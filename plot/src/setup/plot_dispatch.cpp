// One sheet into the bytes of its output format, the plot entry points and
// the writing of a plot file through a temporary file.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <system_error>

#include "placeholder_writers_p.h"
#include "vorn/plot/pdf_pages.h"
#include "vorn/plot/plot_output.h"

namespace vorn::plot {

namespace {

bool offset_valid(const PlotOptions& options) {
  if (!options.offset_mm) return true;
  for (const double v : *options.offset_mm) {
    if (!std::isfinite(v) || std::fabs(v) > 100000.0) return false;
  }
  return true;
}

const char kOffsetMessage[] = "plot offset must contain two finite values within \xC2\xB1" "100000 mm";

}  // namespace

PlotResult<std::vector<std::uint8_t>> plot_to_format(const doc::Drawing& drawing, const Sheet& sheet,
                                                     const PlotOptions& options, PlotFormat format, double dpi) {
  if (!offset_valid(options)) return PlotError::message(kOffsetMessage);
  switch (format) {
    case PlotFormat::Pdf: {
      std::unique_ptr<PdfPageWriter> writer = library_pdf_page_writer();
      return write_pdf_document(*writer, drawing, {PlotPage{sheet, options}}, options);
    }
    case PlotFormat::Png: {
      PlotResult<SheetRaster> raster = render_sheet_raster(drawing, sheet, options, dpi);
      if (!raster) return raster.error();
      std::optional<std::vector<std::uint8_t>> png = placeholder_scene_image_to_png(raster.value());
      if (!png) return PlotError::message("render failed");
      return std::move(*png);
    }
    case PlotFormat::Svg: {
      PlotResult<PaperFrame> frame = sheet_paper_in_drawing_units(drawing, sheet, options);
      if (!frame) return frame.error();
      if (sheet) {
        const double w = frame->paper_size[0];
        const double h = frame->paper_size[1];
        const PlotRect window{std::min(0.0, w), std::min(0.0, h), std::max(0.0, w), std::max(0.0, h)};
        return placeholder_write_svg(placeholder_build_scene(drawing, sheet), window);
      }
      std::optional<PlotRect> window;
      if (options.window && options.window->max_x >= options.window->min_x &&
          options.window->max_y >= options.window->min_y)
        window = options.window;
      return placeholder_write_svg(placeholder_build_scene(drawing, sheet), window);
    }
    case PlotFormat::Eps:
      return placeholder_plot_sheet_eps(drawing, sheet, options);
    case PlotFormat::Wmf:
      return placeholder_write_wmf(drawing, sheet, options);
  }
  return PlotError::message("render failed");
}

PlotResult<std::vector<std::uint8_t>> plot_sheet_to_file(const PlotSettings& settings, const doc::Drawing& drawing) {
  PlotOptions options = resolve_plot_paper(settings);
  if (std::optional<PlotRect> limits = sheet_limits_area(settings, drawing)) options.window = limits;
  if (!settings.sheet && settings.format == PlotFormat::Svg && options.center != kOn) options.center = kOn;
  return plot_to_format(drawing, settings.sheet, options, settings.format, settings.raster_dpi);
}

PlotResult<std::vector<std::uint8_t>> plot_sheets_to_pdf(const doc::Drawing& drawing,
                                                         const std::vector<PlotSettings>& sheets) {
  std::vector<PlotPage> pages;
  pages.reserve(sheets.size());
  for (const PlotSettings& s : sheets) pages.push_back(PlotPage{s.sheet, resolve_plot_paper(s)});
  std::unique_ptr<PdfPageWriter> writer = library_pdf_page_writer();
  return write_pdf_document(*writer, drawing, pages, PlotOptions{});
}

PlotResult<RasterPixels> plot_sheet_raster(const PlotSettings& settings, const doc::Drawing& drawing, double dpi) {
  PlotOptions options = resolve_plot_paper(settings);
  if (std::optional<PlotRect> limits = sheet_limits_area(settings, drawing)) options.window = limits;
  options.margins_mm = settings.margins_mm;
  const double resolution = std::isfinite(dpi) ? std::clamp(dpi, 50.0, 600.0) : 150.0;
  return raster_plot_pixels(drawing, settings.sheet, options, resolution);
}

PlotResult<bool> write_plot_output(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  namespace fs = std::filesystem;
  const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
  std::random_device device;
  const std::string suffix = std::to_string(device()) + std::to_string(device());
  const fs::path temporary = folder / ("." + path.filename().string() + "." + suffix + ".part");
  auto fail = [&](const std::string& why) {
    std::error_code ignored;
    fs::remove(temporary, ignored);
    return PlotError::message("cannot write `" + path.string() + "`: " + why);
  };
  {
    // Exclusive creation: an existing file of that name is never followed or reused.
    std::FILE* file = std::fopen(temporary.c_str(), "wbx");
    if (file == nullptr) return fail("the file could not be created");
    const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) return fail("the data could not be written");
  }
  std::error_code ec;
  fs::rename(temporary, path, ec);
  if (ec) return fail(ec.message());
  return true;
}

}  // namespace vorn::plot
