// Stand-ins for the scene builder and the plot writers (see the header).
#include "placeholder_writers_p.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "placeholder_render_p.h"
#include "vorn/doc/extents.h"
#include "vorn/plot/png_writer.h"
#include "vorn/plot/plot_text.h"

namespace vorn::plot {

namespace {

// Works out a sheet's paper, plotted area and placement, and supplies simple raster, PNG and SVG
// output. Explicit options are weighed against the page setup of the layout, or of model space
// when the sheet is empty. The scene carries extents but no items, so the raster is plain white
// and the SVG is an empty element with a view box. The functions share no state; layouts are found
// by name without regard to ASCII case.
const doc::Layout* find_layout(const doc::Drawing& drawing, const std::string& name) {
  for (const doc::Layout& layout : drawing.layouts) {
    if (iequals_ascii(layout.name, name)) return &layout;
  }
  return nullptr;
}

}  // namespace

// The paper size comes from the first source that applies: the paper named in the options, the
// custom size, the table entry for the page setup's own paper name, and last the size stored in
// the page setup. An unknown name in the options is an error, while an unknown name in the page
// setup falls through to the stored size.
PlotResult<doc::PageSetup> placeholder_sheet_paper(const doc::Drawing& drawing, const Sheet& sheet,
                                                   const PlotOptions& options) {
  doc::PageSetup page;
  if (sheet) {
    const doc::Layout* layout = find_layout(drawing, *sheet);
    if (layout == nullptr) return PlotError::message("no layout `" + *sheet + "`");
    page = layout->page_setup;
  } else if (drawing.model_page_setup) {
    page = *drawing.model_page_setup;
  }
  double w = page.paper_size[0];
  double h = page.paper_size[1];
  // Stays 2 when the size is custom or stored; a table paper sets 0 if it is named in inches and 1
  // otherwise.
  std::uint8_t units = 2;
  if (options.paper_name) {
    const std::optional<PaperSize> paper = placeholder_paper_size_by_name(*options.paper_name);
    if (!paper) return PlotError::message("unknown paper size `" + *options.paper_name + "`");
    page.paper_name = paper->name;
    w = paper->width_mm;
    h = paper->height_mm;
    units = paper->inches ? 0 : 1;
  } else if (options.custom_paper) {
    // The page keeps its earlier paper name here; just the size changes.
    w = options.custom_paper->first;
    h = options.custom_paper->second;
  } else if (const std::optional<PaperSize> paper = placeholder_paper_size_by_name(page.paper_name)) {
    w = paper->width_mm;
    h = paper->height_mm;
    units = paper->inches ? 0 : 1;
  }
  // Finite sides are limited to 1 to 5080 mm, so 0.5 becomes 1 and 6000 becomes 5080. Infinite or
  // NaN sides pass through unchanged.
  auto clamp_mm = [](double v) { return std::isfinite(v) ? std::clamp(v, 1.0, 5080.0) : v; };
  page.paper_size = {clamp_mm(w), clamp_mm(h)};
  // Margins from the options apply to model space; a layout keeps those of its page setup.
  if (!sheet && options.margins_mm) page.margins = *options.margins_mm;
  if (options.landscape != kUnset) page.rotated = options.landscape == kOn;
  page.paper_units = units;
  return page;
}

// Fills the options left open from the layout's page setup. Model space and an unknown layout name
// return the options unchanged, so a wrong name isn't reported here but by
// placeholder_sheet_paper.
PlotOptions placeholder_resolve_sheet_area(const doc::Drawing& drawing, const Sheet& sheet,
                                           const PlotOptions& options) {
  PlotOptions o = options;
  if (!sheet) return o;
  const doc::Layout* layout = find_layout(drawing, *sheet);
  if (layout == nullptr) return o;
  const doc::PageSetup& page = layout->page_setup;
  const std::optional<PlotRect> window = placeholder_resolve_plot_window(page);
  // Without a usable window, the page's fit flag counts just for a plot area of "extents".
  const bool fits = window ? page.fit_to_paper : page.fit_to_paper && iequals_ascii(page.plot_area, "extents");
  // Fitting switched off with no scale given skips the page setup's values and drops the window.
  if (o.fit_to_paper != kOff || o.scale) {
    o.window = window;
    // Must run before the page's scale is copied in on the next line, because it asks whether the
    // caller gave a scale.
    if (o.fit_to_paper == kUnset && fits && !o.scale) o.fit_to_paper = kOn;
    if (!o.scale) o.scale = page.scale;
    if (o.center == kUnset && window) o.center = page.centered ? kOn : kOff;
  } else {
    o.window.reset();
  }
  return o;
}

// Returns the drawing point and the paper point that are to coincide. A model-like plot joins the
// centres, or the lower-left corners when centring is off. Otherwise a fitted plot joins the
// centres, and an unfitted one joins the two origins.
std::pair<Vec2, Vec2> placeholder_plot_transform(bool model_like, const PlotRect& area, bool fit,
                                                 const PaperFrame& frame, const PlotOptions& options) {
  const Vec2 pmin{frame.printable_min[0], frame.printable_min[1]};
  const Vec2 pcenter{(frame.printable_min[0] + frame.printable_max[0]) / 2,
                     (frame.printable_min[1] + frame.printable_max[1]) / 2};
  // Empty extents can have their minimum above their maximum; a model-like plot then anchors at
  // the drawing's origin.
  const bool valid = area.min_x <= area.max_x && area.min_y <= area.max_y;
  if (model_like) {
    const bool centring = options.center != kOff;
    Vec2 area_anchor{0.0, 0.0};
    if (valid) area_anchor = centring ? Vec2{(area.min_x + area.max_x) / 2, (area.min_y + area.max_y) / 2}
                                      : Vec2{area.min_x, area.min_y};
    Vec2 paper_anchor = pmin;
    // Centring takes precedence, so an offset has effect just when centring is off. The offset is
    // in millimetres and is divided by the unit factor: 50.8 mm at a factor of 25.4 moves the plot
    // by 2 units.
    if (centring) paper_anchor = pcenter;
    else if (options.offset_mm)
      paper_anchor = {pmin.x + (*options.offset_mm)[0] / frame.unit_factor,
                      pmin.y + (*options.offset_mm)[1] / frame.unit_factor};
    return {area_anchor, paper_anchor};
  }
  if (fit) return {Vec2{(area.min_x + area.max_x) / 2, (area.min_y + area.max_y) / 2}, pcenter};
  return {Vec2{0.0, 0.0}, Vec2{0.0, 0.0}};
}

PlaceholderScene placeholder_build_scene(const doc::Drawing& drawing, const Sheet& sheet) {
  PlaceholderScene scene;
  scene.bounds = sheet ? doc::space_extents(drawing, std::string_view(*sheet)) : doc::space_extents(drawing);
  return scene;
}

std::optional<SheetRaster> placeholder_paint_scene_raster(const PlaceholderScene&,
                                                          const PlaceholderRasterView& view) {
  const std::uint32_t width = view.width;
  const std::uint32_t height = view.height;
  // The side limit caps the buffer at 16384 x 16384 x 4 bytes, which is 1 GiB.
  if (width == 0 || height == 0 || width > 16384 || height > 16384) return std::nullopt;
  SheetRaster raster;
  raster.width = width;
  raster.height = height;
  raster.pixels.assign(static_cast<std::size_t>(width) * height * 4, 255);
  return raster;
}

// Paints white every pixel outside the rectangle. The upper bounds are exclusive: x0 = 2.4 and x1
// = 5.6 round to 2 and 6, so columns 2 to 5 are kept.
void placeholder_mask_outside_rect(SheetRaster& raster, double x0, double y0, double x1, double y1) {
  auto bound = [](double v, std::uint32_t limit) {
    // Positive infinity maps to the far edge; negative infinity and NaN map to 0. Clamping before
    // the cast keeps negative values out of the unsigned conversion.
    const double r = std::isfinite(v) ? std::round(v) : (v > 0 ? limit : 0.0);
    return static_cast<std::uint32_t>(std::clamp(r, 0.0, static_cast<double>(limit)));
  };
  const std::uint32_t c0 = bound(x0, raster.width), c1 = bound(x1, raster.width);
  const std::uint32_t r0 = bound(y0, raster.height), r1 = bound(y1, raster.height);
  for (std::uint32_t r = 0; r < raster.height; ++r) {
    for (std::uint32_t c = 0; c < raster.width; ++c) {
      if (c >= c0 && c < c1 && r >= r0 && r < r1) continue;
      std::fill_n(raster.pixels.begin() + (static_cast<std::size_t>(r) * raster.width + c) * 4, 4, 255);
    }
  }
}

// Divides the colours by their alpha before encoding. A channel of 64 at alpha 128 gives 64 * 255
// / 128 + 0.5 = 128. The cap at 255 covers channels larger than their alpha, and alpha 0 becomes
// black without a division.
std::optional<std::vector<std::uint8_t>> placeholder_scene_image_to_png(const SheetRaster& raster) {
  std::vector<std::uint8_t> straight = raster.pixels;
  for (std::size_t i = 0; i + 3 < straight.size(); i += 4) {
    const std::uint8_t a = straight[i + 3];
    if (a == 255) continue;
    for (int k = 0; k < 3; ++k)
      straight[i + k] = a == 0 ? 0 : static_cast<std::uint8_t>(std::min(255.0, straight[i + k] * 255.0 / a + 0.5));
  }
  std::vector<std::uint8_t> out;
  if (!encode_png_image(out, raster.width, raster.height, straight)) return std::nullopt;
  return out;
}

PlotResult<std::vector<std::uint8_t>> placeholder_plot_sheet_eps(const doc::Drawing&, const Sheet&,
                                                                 const PlotOptions&) {
  return PlotError::message("EPS export is not available in this build");
}

PlotResult<std::vector<std::uint8_t>> placeholder_write_wmf(const doc::Drawing&, const Sheet&, const PlotOptions&) {
  return PlotError::message("WMF export is not available in this build");
}

std::vector<std::uint8_t> placeholder_write_svg(const PlaceholderScene& scene, const std::optional<PlotRect>& window) {
  // This unit square serves when there is neither a window nor valid extents.
  PlotRect r{0, 0, 1, 1};
  if (window) r = *window;
  else if (scene.bounds.is_valid()) r = {scene.bounds.min_x, scene.bounds.min_y, scene.bounds.max_x, scene.bounds.max_y};
  // SVG's y axis points down, so the view box starts at the negated maximum: a rectangle from (0,
  // 0) to (10, 5) gives the values 0, -5, 10 and 5.
  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"" + *svg_number_text(r.min_x, 4) + " " +
                    *svg_number_text(-r.max_y, 4) + " " + *svg_number_text(r.max_x - r.min_x, 4) + " " +
                    *svg_number_text(r.max_y - r.min_y, 4) + "\"/>\n";
  return std::vector<std::uint8_t>(svg.begin(), svg.end());
}

}  // namespace vorn::plot
