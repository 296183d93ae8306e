// The paper of a sheet in drawing units and the raster of a whole sheet at a
// resolution, placed, scaled and masked as it would print.
#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>

#include "plot_scene_p.h"
#include "vorn/plot/sheet_paper.h"
#include "vorn/render/raster.h"
#include "vorn/plot/plot_output.h"

namespace vorn::plot {

// A sheet's paper is converted to drawing units, and the sheet is painted into a pixel buffer on
// that paper. render_sheet_raster resolves the plot area, gets the paper frame, picks a pixel
// density within size limits, builds the scene and then settles scale and placement from it. Order
// matters there: curve accuracy needs a scale before the build, while strokes and target use the
// scale worked out afterwards. raster_plot_pixels runs the same path and then divides the colors
// by their alpha.
PlotResult<PaperFrame> sheet_paper_in_drawing_units(const doc::Drawing& drawing, const Sheet& sheet,
                                                    const PlotOptions& options) {
  PlotResult<doc::PageSetup> paper = sheet_paper(drawing, sheet, options);
  if (!paper) return paper.error();
  PaperFrame frame;
  frame.paper = paper.value();
  // unit_factor is the number of millimeters in one drawing unit, so dividing millimeters by it
  // gives drawing units. Code 2 leaves the choice to the drawing's MEASUREMENT, where a missing
  // value counts as 25.4.
  const std::uint8_t units = frame.paper.paper_units;
  if (units == 0) {
    frame.unit_factor = 25.4;
  } else if (units == 2) {
    const doc::HeaderValue* measurement = drawing.header.get("MEASUREMENT");
    frame.unit_factor = measurement != nullptr && measurement->as_int() == 1 ? 1.0 : 25.4;
  } else {
    frame.unit_factor = 1.0;
  }
  // A side that is zero, negative or not finite takes the fallback of 215.9 by 279.4 mm. Larger
  // sides stop at 100000 mm.
  auto side = [](double v, double fallback) { return v > 0.0 && std::isfinite(v) ? std::min(v, 100000.0) : fallback; };
  double w = side(frame.paper.paper_size[0], 215.9);
  double h = side(frame.paper.paper_size[1], 279.4);
  // The rotated flag alone decides the orientation: the longer side becomes the width when it is
  // set, the height when not, whatever order the page setup stored.
  if (frame.paper.rotated) {
    if (w < h) std::swap(w, h);
  } else if (w > h) {
    std::swap(w, h);
  }
  const double f = frame.unit_factor;
  frame.paper_size[0] = w / f;
  frame.paper_size[1] = h / f;
  double m[4];
  for (int i = 0; i < 4; ++i) {
    const double v = frame.paper.margins[static_cast<std::size_t>(i)];
    m[i] = (std::isfinite(v) && v >= 0.0 ? v : 0.0) / f;
  }
  const double pw = frame.paper_size[0];
  const double ph = frame.paper_size[1];
  // Margins that meet or overlap would leave no printable area, so the whole paper is used
  // instead.
  if (!(m[0] + m[2] < pw) || !(m[1] + m[3] < ph)) {
    frame.printable_min[0] = 0.0;
    frame.printable_min[1] = 0.0;
    frame.printable_max[0] = pw;
    frame.printable_max[1] = ph;
  } else {
    frame.printable_min[0] = m[0];
    frame.printable_min[1] = m[1];
    frame.printable_max[0] = pw - m[2];
    frame.printable_max[1] = ph - m[3];
  }
  return frame;
}

// Returns the largest scale at which the area still fits in both directions. A printable size of
// 200 by 280 and an area of 100 by 400 give 2 and 0.7, so 0.7 is used. An inverted area or an
// unusable result gives 1.
double fit_scale(const PlotRect& printable, const PlotRect& area) {
  if (!(area.min_x <= area.max_x) || !(area.min_y <= area.max_y)) return 1.0;
  auto extent = [](double lo, double hi) {
    double e = hi - lo;
    // The difference of two finite doubles can overflow to infinity, which is brought back to the
    // largest finite value.
    if (std::isinf(e) && std::isfinite(lo) && std::isfinite(hi)) e = std::numeric_limits<double>::max();
    return e;
  };
  double px = 0.0;
  double py = 0.0;
  if (printable.min_x <= printable.max_x && printable.min_y <= printable.max_y) {
    px = extent(printable.min_x, printable.max_x);
    py = extent(printable.min_y, printable.max_y);
  }
  // Keeps a flat area from dividing by zero. For a horizontal line the y quotient becomes huge,
  // and the width then decides the scale.
  const double ax = std::max(extent(area.min_x, area.max_x), 1e-12);
  const double ay = std::max(extent(area.min_y, area.max_y), 1e-12);
  const double qx = px / ax;
  const double qy = py / ay;
  double s = std::isnan(qx) ? qy : std::isnan(qy) ? qx : std::min(qx, qy);
  if (!(s > 0.0) || !std::isfinite(s)) s = 1.0;
  return s;
}

PlotResult<SheetRaster> render_sheet_raster(const doc::Drawing& drawing, const Sheet& sheet,
                                            const PlotOptions& given, double dpi) {
  const PlotOptions options = resolve_sheet_area(drawing, sheet, given);
  PlotResult<PaperFrame> framed = sheet_paper_in_drawing_units(drawing, sheet, options);
  if (!framed) return framed.error();
  const PaperFrame& frame = framed.value();
  if (!std::isfinite(dpi)) dpi = 300.0;
  dpi = std::clamp(dpi, 50.0, 2400.0);
  // Pixels per drawing unit: millimeters per unit, over 25.4 to get inches, times dots per inch.
  double p = frame.unit_factor / 25.4 * dpi;
  const double w = frame.paper_size[0] * p;
  const double h = frame.paper_size[1] * p;
  // The square root is needed because pixel count grows with the square of the density. A 210 by
  // 297 mm paper at 2400 dpi would be about 19843 by 28063 pixels. The pixel limit gives 0.268 and
  // the side limit 0.584, so the smaller one leaves about 5318 by 7521.
  const double k1 = std::sqrt(40'000'000.0 / std::max(w * h, 1.0));
  const double k2 = 16384.0 / std::max(std::max(w, h), 1.0);
  double k = std::isnan(k1) ? k2 : std::isnan(k2) ? k1 : std::min(k1, k2);
  k = std::min(k, 1.0);
  p *= k;
  auto pixels = [](double v) { return static_cast<std::uint32_t>(std::clamp(std::round(v), 1.0, 16384.0)); };
  const std::uint32_t width = pixels(frame.paper_size[0] * p);
  const std::uint32_t height = pixels(frame.paper_size[1] * p);

  const bool lineweights = plot_lineweights_on(sheet, options, frame);
  SheetPlacing placing = plot_area_before_build(drawing, sheet, options, frame);
  double chord = 0.0;
  {
    // Both tolerances are in scene units: the accuracy in millimeters taken back through the plot
    // scale, and a fifth of a pixel. The finer one wins, but not below 1e-9.
    const double first = plot_curve_accuracy(options) / frame.unit_factor / std::max(placing.scale, 1e-300);
    const double second = 0.2 / (p * placing.scale);
    chord = std::max(std::isnan(first) ? second : std::min(first, second), 1e-9);
  }
  render::SceneOptions scene_options = render::SceneOptions::plot(chord, lineweights, plot_transparency_on(options, frame));
  scene_options.plot_style_table = plot_style_for(drawing, options, frame);
  scene_options.image_folder = options.image_folder;
  render::Scene scene = render::build_scene(drawing, plot_space(sheet), scene_options, render::kModePlot);
  plot_area_after_build(placing, scene, options, frame);
  // Read after plot_area_after_build, which may have changed it. The stroke expansion and the
  // target below must use the same scale.
  const double scale = placing.scale;
  render::Scene::expand_styled_strokes(scene, frame.unit_factor * scale);

  geom::Vec2 area_anchor{0.0, 0.0};
  geom::Vec2 paper_anchor{0.0, 0.0};
  if (placing.transform) {
    const Sheet as = placing.as_model ? Sheet{} : sheet;
    std::tie(area_anchor, paper_anchor) = plot_transform(as, placing.area, placing.model_like, frame, options);
  }
  render::RasterTarget target;
  target.width = width;
  target.height = height;
  target.pixels_per_unit = p * scale;
  // Half the picture in drawing units, taken from the rounded pixel size so that the center
  // matches the real buffer.
  const double half_w = p == 0.0 ? 0.0 : width / (2.0 * p);
  const double half_h = p == 0.0 ? 0.0 : height / (2.0 * p);
  // Takes the paper's center back into the scene: its distance from the paper anchor, divided by
  // the scale and added to the area anchor.
  target.center = {area_anchor.x + (scale == 0.0 ? 0.0 : (half_w - paper_anchor.x) / scale),
                   area_anchor.y + (scale == 0.0 ? 0.0 : (half_h - paper_anchor.y) / scale)};
  render::RasterStyle style;
  style.min_line_width = 1.0f;
  style.pixels_per_mm = lineweights ? static_cast<float>(p / frame.unit_factor) : 0.0f;
  style.anti_alias = true;

  std::optional<render::Pixmap> pixmap = render::paint_scene_raster(scene, target, style);
  if (!pixmap) return PlotError::message("render failed");
  if (placing.transform) {
    // Paper y grows upward and pixel rows grow downward, so the upper printable edge gives the
    // first row.
    render::mask_outside_rect(*pixmap, frame.printable_min[0] * p, height - frame.printable_max[1] * p,
                              frame.printable_max[0] * p, height - frame.printable_min[1] * p);
  }
  SheetRaster raster;
  raster.width = pixmap->width;
  raster.height = pixmap->height;
  raster.pixels = std::move(pixmap->bytes);
  return raster;
}

PlotResult<RasterPixels> raster_plot_pixels(const doc::Drawing& drawing, const Sheet& sheet,
                                            const PlotOptions& options, double dpi) {
  PlotResult<SheetRaster> raster = render_sheet_raster(drawing, sheet, options, dpi);
  if (!raster) return raster.error();
  RasterPixels out;
  out.width = raster->width;
  out.height = raster->height;
  out.pixels = std::move(raster->pixels);
  // Colors arrive multiplied by alpha and leave as plain colors. A value of 60 at alpha 100
  // becomes 60 / (100 / 255) = 153. Opaque pixels need no change, and fully transparent ones get
  // black to avoid dividing by zero.
  for (std::size_t i = 0; i + 3 < out.pixels.size(); i += 4) {
    const std::uint8_t a = out.pixels[i + 3];
    if (a == 255) continue;
    for (int c = 0; c < 3; ++c) {
      const double v = a == 0 ? 0.0 : out.pixels[i + c] / (a / 255.0) + 0.5;
      out.pixels[i + c] = static_cast<std::uint8_t>(std::clamp(std::trunc(v), 0.0, 255.0));
    }
  }
  return out;
}

}  // namespace vorn::plot
