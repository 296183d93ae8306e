#include "io/dwg/r12_layout_defaults.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdint>

namespace kestrand {

namespace {

constexpr std::int16_t kUseStandardScale = 16;
constexpr std::int16_t kPlotPlotStyles = 32;
constexpr std::int16_t kPrintLineweights = 128;
constexpr std::int16_t kDrawViewportsFirst = 512;
constexpr std::int16_t kModelType = 1024;
constexpr double kMillimetresPerInch = 25.4;
constexpr std::int16_t kPlotInInches = 0;

void set_r12_layout_area(Layout& layout, const HeaderPoint2& limits_min, const HeaderPoint2& limits_max,
                         const Vector3& extents_min, const Vector3& extents_max, const Vector3& base) {
  layout.limits_min = Point2Value{limits_min.x, limits_min.y};
  layout.limits_max = Point2Value{limits_max.x, limits_max.y};
  layout.extents_min = extents_min;
  layout.extents_max = extents_max;
  layout.insertion_base = base;
}

}  // namespace

void set_r12_layout_plot_defaults(CadDocument& document) {
  const HeaderVariables& h = document.header;
  document.objects.for_each_mut([&h](std::uint64_t, CadObject& object) {
    Layout* layout = object.as<Layout>();
    if (layout == nullptr) return;
    const bool model = layout->name == "Model";
    if (!model && layout->name != "Layout1") return;
    PlotSettingsData& plot = layout->plot;
    plot.layout_flags |= kUseStandardScale | kPlotPlotStyles | kPrintLineweights | kDrawViewportsFirst;
    if (model) {
      plot.layout_flags |= kModelType;
    } else {
      plot.layout_flags &= static_cast<std::int16_t>(~kModelType);
    }
    plot.plot_type = model ? 0 : 5;
    plot.standard_scale_type = model ? 0 : 16;
    plot.shade_plot_resolution = 2;
    // Release 12 keeps each space's limits, extents and base only in the
    // header; the two sheets take them here, or the import would lose them.
    if (model) {
      set_r12_layout_area(*layout, h.limmin, h.limmax, h.extmin, h.extmax, h.insbase);
      return;
    }
    set_r12_layout_area(*layout, h.plimmin, h.plimmax, h.pextmin, h.pextmax, h.pinsbase);
    const double width = h.plimmax.x - h.plimmin.x;
    const double height = h.plimmax.y - h.plimmin.y;
    // Release 12 keeps limits in drawing units, taken as inches here: the
    // paper size is given in millimetres, as plot settings always give it,
    // and the sheet plots in inches. The paper is named by its size, so that
    // a reader looks for no standard paper of that name and takes the size.
    if (width > 0.0 && height > 0.0 && std::isfinite(width) && std::isfinite(height)) {
      plot.paper_width = width * kMillimetresPerInch;
      plot.paper_height = height * kMillimetresPerInch;
      plot.paper_units = kPlotInInches;
      plot.paper_size = fmt::format("{:.2f}_x_{:.2f}_Inches", width, height);
    }
  });
}

}  // namespace kestrand
