#include "io/dwg/r12_layout_defaults.h"

#include <cstdint>

namespace kestrand {

namespace {

constexpr std::int16_t kUseStandardScale = 16;
constexpr std::int16_t kPlotPlotStyles = 32;
constexpr std::int16_t kPrintLineweights = 128;
constexpr std::int16_t kDrawViewportsFirst = 512;
constexpr std::int16_t kModelType = 1024;

}  // namespace

void set_r12_layout_plot_defaults(CadDocument& document) {
  document.objects.for_each_mut([](std::uint64_t, CadObject& object) {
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
  });
}

}  // namespace kestrand
