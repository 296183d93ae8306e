// One sheet into the bytes of its output format, the plot entry points and
// the writing of a plot file through a temporary file.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <system_error>

#include "plot_scene_p.h"
#include "vorn/doc/extents.h"
#include "vorn/plot/eps.h"
#include "vorn/plot/svg_writer.h"
#include "vorn/plot/wmf.h"
#include "vorn/render/raster.h"
#include "vorn/plot/pdf_pages.h"
#include "vorn/plot/plot_output.h"

namespace vorn::plot {

namespace {

// Turns one sheet into PDF, PNG, SVG, EPS or WMF bytes and writes finished bytes to disk. The
// entry points that take PlotSettings first resolve them to options; plot_sheet_to_file then goes
// through plot_to_format, which rejects bad offsets before choosing the format. A list of sheets
// goes to the PDF page writer instead, and raster pixels have their own path. No plotting function
// here writes the output file itself: write_plot_output does that with bytes it is given.
bool offset_valid(const PlotOptions& options) {
  if (!options.offset_mm) return true;
  for (const double v : *options.offset_mm) {
    if (!std::isfinite(v) || std::fabs(v) > 100000.0) return false;
  }
  return true;
}

std::optional<std::filesystem::path> output_path_of(const PlotOptions& options) {
  if (!options.output_path) return std::nullopt;
  return std::filesystem::path(*options.output_path);
}

// A layout as SVG: the whole paper, measured from the layout's origin.
PlotResult<std::vector<std::uint8_t>> layout_svg(const doc::Drawing& drawing, const std::string& layout,
                                                 const PlotOptions& options) {
  PlotResult<PaperFrame> frame = sheet_paper_in_drawing_units(drawing, Sheet{layout}, options);
  if (!frame) return frame.error();
  const double w = frame->paper_size[0];
  const double h = frame->paper_size[1];
  // Taking the minimum and maximum with 0 keeps the window's corners ordered even for a negative
  // side. A paper of 297 x 210 gives the window from (0, 0) to (297, 210).
  const SvgWindow window{std::min(0.0, w), std::min(0.0, h), std::max(0.0, w), std::max(0.0, h)};
  const bool transparency = plot_transparency_on(options, frame.value());
  return plot_sheet_svg(drawing, layout, window, transparency, output_path_of(options));
}

// Model space as SVG: the plotted scene of the window (else of the extents),
// its styled strokes expanded at the plot's scale.
PlotResult<std::vector<std::uint8_t>> model_svg(const doc::Drawing& drawing, const PlotOptions& options) {
  PlotResult<PaperFrame> framed = sheet_paper_in_drawing_units(drawing, Sheet{}, options);
  if (!framed) return framed.error();
  const PaperFrame& frame = framed.value();
  std::optional<PlotRect> window;
  // A window with reversed sides is ignored and the drawing's extents are used. One of zero width
  // or height still counts.
  if (options.window && options.window->max_x >= options.window->min_x &&
      options.window->max_y >= options.window->min_y)
    window = options.window;
  PlotRect area;
  if (window) {
    area = *window;
  } else {
    const geom::Extents e = doc::space_extents(drawing);
    area = {e.min_x, e.min_y, e.max_x, e.max_y};
  }
  const PlotRect printable{frame.printable_min[0], frame.printable_min[1], frame.printable_max[0],
                           frame.printable_max[1]};
  // A missing, zero, negative or non-finite scale counts as 1.
  const double custom = options.scale && *options.scale > 0.0 && std::isfinite(*options.scale) ? *options.scale : 1.0;
  // Fitting is the default: it applies unless it was switched off explicitly, even when a scale is
  // given.
  const bool fit = options.fit_to_paper != kOff;
  const double scale = fit ? fit_scale(printable, area) : custom;
  // Converts the curve accuracy from paper to drawing units. An accuracy of 0.1 at scale 0.5 and
  // unit factor 1 allows a deviation of 0.2 in the drawing.
  double chord = plot_curve_accuracy(options) / (scale * frame.unit_factor);
  // A scale of 0 makes the division infinite, so a fixed tolerance replaces it. The lower limit on
  // the next line keeps a very large scale from shrinking the tolerance to nothing.
  if (std::isinf(chord)) chord = 0.001;
  chord = std::max(chord, 1e-9);
  const bool lineweights = options.plot_lineweights != kOff;
  render::SceneOptions scene_options = render::SceneOptions::plot(chord, lineweights, plot_transparency_on(options, frame));
  scene_options.plot_style_table = plot_style_for(drawing, options, frame);
  scene_options.image_folder = options.image_folder;
  render::Scene scene = render::build_scene(drawing, doc::Space::model(), scene_options, render::kModePlot);
  double stroke_scale = custom;
  // Without a window, the fit for strokes is measured again from the bounds of the built scene,
  // which can differ from the extents used for the tolerance. Strokes can therefore be expanded
  // just after the scene is built.
  if (fit) {
    const PlotRect bounds = window ? *window
                                   : PlotRect{scene.bounds.min_x, scene.bounds.min_y, scene.bounds.max_x,
                                              scene.bounds.max_y};
    stroke_scale = fit_scale(printable, bounds);
  }
  render::Scene::expand_styled_strokes(scene, frame.unit_factor * stroke_scale);
  // Stays empty when the extents were used, so write_svg can tell that no window was asked for.
  std::optional<SvgWindow> svg_window;
  if (window) svg_window = SvgWindow{window->min_x, window->min_y, window->max_x, window->max_y};
  return write_svg(scene, svg_window, output_path_of(options));
}

// The literal is split because a hex escape takes in all hex digits that follow; joined, the
// digits of 100000 would become part of \xB1. The two escaped bytes are the plus-minus sign in
// UTF-8.
const char kOffsetMessage[] = "plot offset must contain two finite values within \xC2\xB1" "100000 mm";

}  // namespace

PlotResult<std::vector<std::uint8_t>> plot_to_format(const doc::Drawing& drawing, const Sheet& sheet,
                                                     const PlotOptions& options, PlotFormat format, double dpi) {
  if (!offset_valid(options)) return PlotError::message(kOffsetMessage);
  switch (format) {
    case PlotFormat::Pdf: {
      // The span refers to the caller's sheet without copying it, so it is valid just for this
      // call.
      return plot_sheet_pdf(drawing, std::span<const Sheet>(&sheet, 1), options);
    }
    case PlotFormat::Png: {
      PlotResult<SheetRaster> raster = render_sheet_raster(drawing, sheet, options, dpi);
      if (!raster) return raster.error();
      // The pixels are moved, not copied; the raster's width and height are still readable
      // afterwards.
      render::Pixmap pixmap{std::move(raster->pixels), raster->width, raster->height};
      std::optional<std::vector<std::uint8_t>> png = render::scene_image_to_png(pixmap);
      if (!png) return PlotError::message("render failed");
      return std::move(*png);
    }
    case PlotFormat::Svg:
      return sheet ? layout_svg(drawing, *sheet, options) : model_svg(drawing, options);
    case PlotFormat::Eps:
      return plot_sheet_eps(drawing, sheet, options);
    case PlotFormat::Wmf:
      return write_wmf(drawing, sheet, options);
  }
  // Reached when format holds a value outside the enumerators handled above.
  return PlotError::message("render failed");
}

PlotResult<std::vector<std::uint8_t>> plot_sheet_to_file(const PlotSettings& settings, const doc::Drawing& drawing) {
  PlotOptions options = resolve_plot_paper(settings);
  // Limits of the drawing, when the settings yield them, replace a window that the resolved
  // options already hold.
  if (std::optional<PlotRect> limits = sheet_limits_area(settings, drawing)) options.window = limits;
  // The model-space SVG writer places no offset of its own: such a plot is always centred.
  if (!settings.sheet && settings.format == PlotFormat::Svg && options.center == kOff) options.center = kOn;
  return plot_to_format(drawing, settings.sheet, options, settings.format, settings.raster_dpi);
}

PlotResult<std::vector<std::uint8_t>> plot_sheets_to_pdf(const doc::Drawing& drawing,
                                                         const std::vector<PlotSettings>& sheets) {
  std::vector<PlotPage> pages;
  sheet_papers(sheets, pages);
  // One writer serves the whole call, including a second attempt inside write_pdf_document. An
  // empty page list is reported there as an error.
  std::unique_ptr<PdfPageWriter> writer = library_pdf_page_writer();
  return write_pdf_document(*writer, drawing, pages, PlotOptions{});
}

PlotResult<RasterPixels> plot_sheet_raster(const PlotSettings& settings, const doc::Drawing& drawing, double dpi) {
  PlotOptions options = resolve_plot_paper(settings);
  if (std::optional<PlotRect> limits = sheet_limits_area(settings, drawing)) options.window = limits;
  options.margins_mm = settings.margins_mm;
  // The resolution is held between 50 and 600: 30 becomes 50 and 1200 becomes 600. A NaN or
  // infinite value gives 150.
  const double resolution = std::isfinite(dpi) ? std::clamp(dpi, 50.0, 600.0) : 150.0;
  return raster_plot_pixels(drawing, settings.sheet, options, resolution);
}

// Writes the bytes to a temporary file and then renames it to the target, so a failed write leaves
// an existing target as it was.
PlotResult<bool> write_plot_output(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  namespace fs = std::filesystem;
  // The temporary file lies in the target's own folder because a rename generally can't cross file
  // systems. A bare file name uses the current folder.
  const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
  std::random_device device;
  const std::string suffix = std::to_string(device()) + std::to_string(device());
  const fs::path temporary = folder / ("." + path.filename().string() + "." + suffix + ".part");
  // Removes the temporary file and builds the message. An error from the removal is dropped so
  // that the original reason is the one reported.
  auto fail = [&](const std::string& why) {
    std::error_code ignored;
    fs::remove(temporary, ignored);
    return PlotError::message("cannot write `" + path.string() + "`: " + why);
  };
  {
    // Exclusive creation: an existing file of that name is never followed or reused.
    std::FILE* file = std::fopen(temporary.c_str(), "wbx");
    if (file == nullptr) return fail("the file could not be created");
    // Empty input skips fwrite and results in an empty file.
    const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Closing has its own statement so that the file is closed even after a short write. Buffered
    // data may reach the disk just at this point, so a failed close counts as a failed write.
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) return fail("the data could not be written");
  }
  std::error_code ec;
  // The file has to be closed before this point, or buffered bytes could still be missing under
  // the final name.
  fs::rename(temporary, path, ec);
  if (ec) return fail(ec.message());
  return true;
}

}  // namespace vorn::plot
