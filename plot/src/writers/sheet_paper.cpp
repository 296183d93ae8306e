// The paper, the plot area and the placement anchors of a plotted sheet.
#include "vorn/plot/sheet_paper.h"

#include <algorithm>
#include <cmath>

#include "vorn/plot/paper_sizes.h"
#include "vorn/plot/plot_text.h"
#include "vorn/render/paper.h"

namespace vorn::plot {

namespace {

std::uint8_t unit_byte(const PaperSize& paper) { return paper.inches ? 0 : 1; }

}  // namespace

// Starts from the layout's page setup, or the model's when no sheet is named, then overrides it.
// For the size, a paper name in the options wins over a custom size, which wins over the paper
// named in the page setup; an unknown name is an error only when it comes from the options.
PlotResult<doc::PageSetup> sheet_paper(const doc::Drawing& drawing, const Sheet& sheet, const PlotOptions& options) {
  doc::PageSetup page;
  if (sheet) {
    const doc::Layout* layout = drawing.layout_by_name(*sheet);
    if (layout == nullptr) return PlotError::message("no layout `" + *sheet + "`");
    page = layout->page_setup;
  } else {
    page = drawing.model_page_setup ? *drawing.model_page_setup : render::model_space_page_setup(drawing);
  }
  double w = page.paper_size[0];
  double h = page.paper_size[1];
  // A layout keeps the unit of its own page setup unless a known paper says otherwise.
  std::uint8_t units = sheet && page.paper_units <= 1 ? page.paper_units : 2;
  if (options.paper_name) {
    const std::optional<PaperSize> paper = paper_size_by_name(*options.paper_name);
    if (!paper) return PlotError::message("unknown paper size `" + *options.paper_name + "`");
    page.paper_name = paper->name;
    w = paper->width_mm;
    h = paper->height_mm;
    units = unit_byte(*paper);
  } else if (options.custom_paper) {
    w = options.custom_paper->first;
    h = options.custom_paper->second;
    units = 2;
  } else if (const std::optional<PaperSize> paper = paper_size_by_name(page.paper_name)) {
    w = paper->width_mm;
    h = paper->height_mm;
    units = unit_byte(*paper);
  }
  // A size that is not finite is kept: the paper frame replaces it with the default size.
  auto clamp_mm = [](double v) { return std::isfinite(v) ? std::clamp(v, 1.0, 5080.0) : v; };
  // 0.5 mm becomes 1 and 9000 mm becomes 5080.
  page.paper_size = {clamp_mm(w), clamp_mm(h)};
  if (!sheet && options.margins_mm) page.margins = *options.margins_mm;
  if (options.landscape != kUnset) page.rotated = options.landscape == kOn;
  page.paper_units = units;
  return page;
}

// Fills what the caller left unset from the layout's own plot area. The model and an unknown
// layout get the options back unchanged; for a known layout the caller's window is always replaced
// or dropped.
PlotOptions resolve_sheet_area(const doc::Drawing& drawing, const Sheet& sheet, const PlotOptions& options) {
  PlotOptions o = options;
  if (!sheet) return o;
  const doc::Layout* layout = drawing.layout_by_name(*sheet);
  if (layout == nullptr) return o;
  const doc::PageSetup& page = layout->page_setup;
  const render::ResolvedPlotArea area = render::resolve_plot_area(page);
  if (o.fit_to_paper != kOff || o.scale) {
    o.window.reset();
    if (area.window) o.window = PlotRect{area.window_min_x, area.window_min_y, area.window_max_x, area.window_max_y};
    // Must run before the page's scale is copied into the options below, so that only a scale
    // given by the caller prevents fitting.
    if (o.fit_to_paper == kUnset && area.fit_to_paper && !o.scale) o.fit_to_paper = kOn;
    if (!o.scale) o.scale = page.scale;
    if (o.center == kUnset && area.window) o.center = page.centered ? kOn : kOff;
  } else {
    o.window.reset();
  }
  return o;
}

// Returns two anchors: a point of the plotted area and the paper point it lands on.
std::pair<geom::Vec2, geom::Vec2> plot_transform(const Sheet& sheet, const PlotRect& area, bool fit,
                                                 const PaperFrame& frame, const PlotOptions& options) {
  using geom::Vec2;
  const Vec2 printable_min{frame.printable_min[0], frame.printable_min[1]};
  const Vec2 printable_centre{(frame.printable_min[0] + frame.printable_max[0]) / 2,
                              (frame.printable_min[1] + frame.printable_max[1]) / 2};
  const Vec2 area_centre{(area.min_x + area.max_x) / 2, (area.min_y + area.max_y) / 2};
  if (!sheet) {
    // Unset counts as centred here; only an explicit kOff anchors by the lower-left corners.
    const bool centring = options.center != kOff;
    const bool valid = area.min_x <= area.max_x && area.min_y <= area.max_y;
    Vec2 area_anchor{0.0, 0.0};
    // An inverted area has no usable corner or centre, so its anchor stays at the origin.
    if (valid) area_anchor = centring ? area_centre : Vec2{area.min_x, area.min_y};
    Vec2 paper_anchor = printable_min;
    if (centring) {
      paper_anchor = printable_centre;
    } else if (options.offset_mm) {
      // The offset is in millimetres and is divided by the frame's factor: with a factor of 25.4,
      // 12.7 mm moves the anchor by 0.5.
      paper_anchor = {printable_min.x + (*options.offset_mm)[0] / frame.unit_factor,
                      printable_min.y + (*options.offset_mm)[1] / frame.unit_factor};
    }
    return {area_anchor, paper_anchor};
  }
  if (fit) return {area_centre, printable_centre};
  // An unfitted layout is already in paper coordinates, so origin maps to origin.
  return {Vec2{0.0, 0.0}, Vec2{0.0, 0.0}};
}

}  // namespace vorn::plot
