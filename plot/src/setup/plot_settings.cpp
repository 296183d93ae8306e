// Plot settings of a sheet from its page setup or the drawing's defaults, the
// writer options made from them, and the list of sheets in tab order.
#include "vorn/plot/plot_settings.h"

#include <algorithm>
#include <cmath>

#include "vorn/plot/paper_sizes.h"
#include "vorn/render/paper.h"
#include "vorn/plot/plot_text.h"

namespace vorn::plot {

// Page setups and drawing headers become plot settings, and settings become the options that the
// writers take. plot_settings_for_layout picks the source: an empty sheet means model space and
// gets defaults from the header, while a layout uses its own page setup. Both go through
// settings_from_page_setup, so a new setting must be filled there. resolve_plot_paper then makes
// the options, sheet_limits_area finds the fixed area of a model plot, and layouts_in_tab_order
// lists the sheets. Unknown device names fall back to PDF and unknown area names to extents.
PlotFormat plot_format_from_device(std::string_view device_name) {
  const std::string name = ascii_lower(trim_str(device_name));
  if (name == "vorn png") return PlotFormat::Png;
  if (name == "vorn svg") return PlotFormat::Svg;
  if (name == "vorn eps") return PlotFormat::Eps;
  if (name == "vorn wmf") return PlotFormat::Wmf;
  return PlotFormat::Pdf;
}

PlotArea parse_plot_area_kind(std::string_view text) {
  const std::string name = ascii_lower(trim_str(text));
  if (name == "layout") return PlotArea::Layout;
  if (name == "display") return PlotArea::Display;
  if (name == "limits") return PlotArea::Limits;
  if (name == "window") return PlotArea::Window;
  return PlotArea::Extents;
}

PlotSettings settings_from_page_setup(const Sheet& sheet, const doc::PageSetup& page_setup) {
  PlotSettings s;
  // A layout is plotted as a layout whatever area its page setup names; the stored name counts for
  // model space alone.
  s.area = sheet ? PlotArea::Layout : parse_plot_area_kind(page_setup.plot_area);
  s.window.reset();
  // A blank device name becomes "None", which matches no known device and so gives the PDF format
  // below.
  s.device_name = trim_str(page_setup.device).empty() ? std::string("None") : page_setup.device;
  s.sheet = sheet;
  s.format = plot_format_from_device(s.device_name);
  s.paper_name = page_setup.paper_name;
  s.plot_style_name = page_setup.plot_style_table;
  s.paper_width_mm = page_setup.paper_size[0];
  s.paper_height_mm = page_setup.paper_size[1];
  s.margins_mm = page_setup.margins;
  s.scale = page_setup.scale;
  s.landscape = page_setup.rotated;
  s.fit_to_paper = page_setup.fit_to_paper;
  s.center = page_setup.centered;
  s.plot_lineweights = page_setup.print_lineweights;
  s.plot_transparency = page_setup.plot_transparency;
  // Offset, resolution and curve accuracy are not taken from the page setup but start from fixed
  // values.
  s.offset_mm = {0.0, 0.0};
  s.plot_style_table.reset();
  s.raster_dpi = 300.0;
  s.curve_accuracy_mm = 0.05;
  return s;
}

namespace {

std::int64_t header_number(const doc::Drawing& drawing, std::string_view name) {
  const doc::HeaderValue* value = drawing.header.get(name);
  if (value == nullptr) return 0;
  // A missing variable and one that isn't a whole number both give 0, so callers can't tell them
  // from a stored 0.
  return value->as_int().value_or(0);
}

}  // namespace

PlotSettings default_plot_settings(const doc::Drawing& drawing) {
  doc::PageSetup page;
  page.plot_area = "extents";
  page.fit_to_paper = true;
  page.centered = true;
  const std::int64_t units = header_number(drawing, "INSUNITS");
  bool a4 = false;
  // Three outcomes: the listed codes keep the paper that PageSetup starts with, 4 to 7 and 11 to
  // 20 choose A4, and other values, including 0 for a missing variable, leave it to MEASUREMENT. A
  // drawing with INSUNITS 4 gets A4 even if MEASUREMENT is 0.
  switch (units) {
    case 1: case 2: case 3: case 8: case 9: case 10: case 21: case 22: case 23: case 24:
      a4 = false;
      break;
    default:
      if ((units >= 4 && units <= 7) || (units >= 11 && units <= 20)) {
        a4 = true;
      } else {
        const doc::HeaderValue* measurement = drawing.header.get("MEASUREMENT");
        a4 = measurement != nullptr && measurement->as_int() == 1;
      }
  }
  if (a4) {
    // If the size table has no such name, the page keeps its starting paper.
    if (std::optional<PaperSize> paper = paper_size_by_name("A4")) {
      page.paper_name = paper->name;
      page.paper_size = {paper->width_mm, paper->height_mm};
    }
  }
  PlotSettings s = settings_from_page_setup(std::nullopt, page);
  s.device_name = "None";
  s.format = PlotFormat::Pdf;
  return s;
}

// A null sheet can't fail, but a layout name that the drawing doesn't have returns an error with
// that name in it.
PlotResult<PlotSettings> plot_settings_for_layout(const doc::Drawing& drawing, const Sheet& sheet) {
  if (!sheet) return default_plot_settings(drawing);
  const doc::Layout* layout = drawing.layout_by_name(*sheet);
  if (layout == nullptr) return PlotError::message("no layout `" + *sheet + "`");
  PlotSettings s = settings_from_page_setup(sheet, layout->page_setup);
  // The window comes from the resolved plot area, as settings_from_page_setup leaves it empty.
  const render::ResolvedPlotArea area = render::resolve_plot_area(layout->page_setup);
  s.window.reset();
  if (area.window)
    s.window = PlotRect{area.window_min_x, area.window_min_y, area.window_max_x, area.window_max_y};
  return s;
}

PlotOptions resolve_plot_paper(const PlotSettings& settings) {
  PlotOptions o;
  o.image_folder = settings.image_folder;
  // A known paper name wins over the stored width and height, which are passed on only when the
  // lookup finds nothing.
  const std::optional<PaperSize> paper = paper_size_by_name(settings.paper_name);
  if (paper) {
    o.paper_name = paper->name;
  } else {
    o.custom_paper = std::pair{settings.paper_width_mm, settings.paper_height_mm};
  }
  // The scale stays unset when the sheet is fitted or the value is unusable, so a scale of 0 is
  // never passed on.
  if (!settings.fit_to_paper && settings.scale > 0.0 && std::isfinite(settings.scale)) o.scale = settings.scale;
  const bool model = !settings.sheet.has_value();
  if (model) {
    // In model space the offset is dropped when the plot is centered. A layout passes its offset
    // on in any case, but not its window or margins.
    if (!settings.center) o.offset_mm = settings.offset_mm;
    o.window = settings.window;
    o.margins_mm = settings.margins_mm;
  } else {
    o.offset_mm = settings.offset_mm;
  }
  o.curve_accuracy_mm = settings.curve_accuracy_mm;
  const std::string_view style = trim_str(settings.plot_style_name);
  // The test ignores case and outer spaces, so " None " means no table, but a real name is passed
  // on untrimmed.
  if (!style.empty() && !iequals_ascii(style, "none")) o.plot_style_name = settings.plot_style_name;
  o.plot_style_table = settings.plot_style_table;
  o.compress_streams = 1;
  o.text_as_outlines = 0;
  o.entity_hyperlinks = 1;
  o.landscape = settings.landscape ? kOn : kOff;
  o.fit_to_paper = settings.fit_to_paper ? kOn : kOff;
  // Centering is left unset for a layout, so the stored choice has no effect on it here.
  o.center = model ? (settings.center ? kOn : kOff) : kUnset;
  o.plot_lineweights = settings.plot_lineweights ? kOn : kOff;
  o.plot_transparency = settings.plot_transparency ? kOn : kOff;
  return o;
}

namespace {

doc::HeaderPoint limit_point(const doc::Drawing& drawing, std::string_view name, doc::HeaderPoint fallback) {
  const doc::HeaderValue* value = drawing.header.get(name);
  // A variable that is missing or holds something other than a point gives the fallback.
  if (value == nullptr || value->as_point_ptr() == nullptr) return fallback;
  return *value->as_point_ptr();
}

// min and max of two values; where one is NaN the other is used for both.
std::pair<double, double> ordered(double a, double b) {
  // If both are NaN the pair is NaN too, and the caller has to test for that.
  if (std::isnan(a)) return {b, b};
  if (std::isnan(b)) return {a, a};
  return {std::min(a, b), std::max(a, b)};
}

}  // namespace

// Nothing is returned for a layout, for the extents area and for an unusable window, so the caller
// must then find the area in another way.
std::optional<PlotRect> sheet_limits_area(const PlotSettings& settings, const doc::Drawing& drawing) {
  if (settings.sheet) return std::nullopt;
  switch (settings.area) {
    case PlotArea::Window:
    case PlotArea::Display: {
      if (!settings.window) return std::nullopt;
      const PlotRect& w = *settings.window;
      for (const double v : {w.min_x, w.min_y, w.max_x, w.max_y}) {
        if (!std::isfinite(v)) return std::nullopt;
      }
      // Written with a negated comparison, so a window with zero or negative width or height is
      // refused.
      if (!(w.max_x - w.min_x > 0.0) || !(w.max_y - w.min_y > 0.0)) return std::nullopt;
      return w;
    }
    case PlotArea::Limits: {
      const doc::HeaderPoint lo = limit_point(drawing, "LIMMIN", {0.0, 0.0, 0.0});
      const doc::HeaderPoint hi = limit_point(drawing, "LIMMAX", {12.0, 9.0, 0.0});
      // Swapped corners are put in order: LIMMIN x 5 and LIMMAX x 0 give the range 0 to 5.
      const auto [x0, x1] = ordered(lo.x, hi.x);
      const auto [y0, y1] = ordered(lo.y, hi.y);
      // Reached when both values of one axis are NaN. The default limits then replace both axes,
      // not just the broken one.
      if (!(x0 <= x1) || !(y0 <= y1)) return PlotRect{0.0, 0.0, 12.0, 9.0};
      return PlotRect{x0, y0, x1, y1};
    }
    case PlotArea::Layout:
    case PlotArea::Extents:
      return std::nullopt;
  }
  return std::nullopt;
}

std::vector<Sheet> layouts_in_tab_order(const doc::Drawing& drawing, bool include_model) {
  std::vector<const doc::Layout*> layouts;
  // The pointers refer to layouts owned by the drawing, which must not change its list while they
  // are in use. Sorting them avoids copying whole layouts.
  for (const doc::Layout& layout : drawing.layouts) layouts.push_back(&layout);
  // A stable sort keeps layouts with the same tab order in the order the drawing stores them.
  std::stable_sort(layouts.begin(), layouts.end(), [](const doc::Layout* a, const doc::Layout* b) {
    // Compared as unsigned, a negative tab order sorts last: -1 becomes 4294967295.
    return static_cast<std::uint32_t>(a->tab_order) < static_cast<std::uint32_t>(b->tab_order);
  });
  std::vector<Sheet> out;
  // Model space is the empty sheet and stands before the layouts, whatever their tab order.
  if (include_model) out.emplace_back(std::nullopt);
  for (const doc::Layout* layout : layouts) out.emplace_back(layout->name);
  return out;
}

}  // namespace vorn::plot
