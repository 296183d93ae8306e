// The settings of one plotted sheet (PlotSettings), the writer-facing options
// made from them (PlotOptions), the error of every plot operation, and the
// operations that make and convert them. A sheet is an optional layout name;
// none means model space.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "vorn/doc/drawing.h"
#include "vorn/doc/handle.h"
#include "vorn/doc/plot_style.h"
#include "vorn/plot/plot_error.h"

namespace vorn::plot {

using SharedPlotStyleTable = std::shared_ptr<const doc::PlotStyleTable>;
using Sheet = std::optional<std::string>;

enum class PlotArea : std::uint8_t { Layout = 0, Extents = 1, Display = 2, Limits = 3, Window = 4 };
enum class PlotFormat : std::uint8_t { Pdf = 0, Png = 1, Svg = 2, Eps = 3, Wmf = 4 };

// A value or a PlotError.
template <typename T>
class PlotResult {
 public:
  PlotResult(T value) : m_data(std::in_place_index<0>, std::move(value)) {}  // NOLINT
  PlotResult(PlotError error) : m_data(std::in_place_index<1>, std::move(error)) {}  // NOLINT
  bool ok() const { return m_data.index() == 0; }
  explicit operator bool() const { return ok(); }
  T& value() & { return std::get<0>(m_data); }
  const T& value() const& { return std::get<0>(m_data); }
  T&& value() && { return std::get<0>(std::move(m_data)); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  const PlotError& error() const { return std::get<1>(m_data); }

 private:
  std::variant<T, PlotError> m_data;
};

struct PlotRect {
  double min_x = 0.0;
  double min_y = 0.0;
  double max_x = 0.0;
  double max_y = 0.0;
  friend bool operator==(const PlotRect&, const PlotRect&) = default;
};

struct PlotSettings {
  std::optional<PlotRect> window;
  std::string device_name = "None";
  std::string paper_name = "ANSI A (8.50 x 11.00 Inches)";
  std::string plot_style_name;
  Sheet sheet;
  double paper_width_mm = 215.9;
  double paper_height_mm = 279.4;
  std::array<double, 4> margins_mm{6.35, 6.35, 6.35, 6.35};  // left, bottom, right, top
  double scale = 1.0;
  std::array<double, 2> offset_mm{0.0, 0.0};
  SharedPlotStyleTable plot_style_table;
  std::string image_folder;  // the drawing's folder, where raster image files are looked up
  double raster_dpi = 300.0;
  double curve_accuracy_mm = 0.05;
  bool landscape = true;
  bool fit_to_paper = false;
  bool center = false;
  bool plot_lineweights = true;
  bool plot_transparency = false;
  PlotFormat format = PlotFormat::Pdf;
  PlotArea area = PlotArea::Layout;
};

// Tri-state flag bytes of the options.
inline constexpr std::uint8_t kOff = 0;
inline constexpr std::uint8_t kOn = 1;
inline constexpr std::uint8_t kUnset = 2;

struct PlotOptions {
  std::optional<std::pair<double, double>> custom_paper;  // width, height mm
  std::optional<double> scale;
  std::optional<std::array<double, 2>> offset_mm;
  std::optional<PlotRect> window;
  std::optional<std::array<double, 4>> margins_mm;
  std::optional<double> curve_accuracy_mm;
  std::string title;
  std::vector<std::pair<doc::Handle, std::string>> hyperlinks;
  std::optional<std::string> plot_style_name;
  std::optional<std::string> paper_name;
  std::optional<std::string> output_path;
  std::string image_folder;  // the drawing's folder, where raster image files are looked up
  SharedPlotStyleTable plot_style_table;
  std::uint8_t compress_streams = 1;
  std::uint8_t text_as_outlines = 0;
  std::uint8_t entity_hyperlinks = 1;
  std::uint8_t landscape = kUnset;
  std::uint8_t fit_to_paper = kUnset;
  std::uint8_t center = kUnset;
  std::uint8_t plot_lineweights = kUnset;
  std::uint8_t plot_transparency = kUnset;
};

PlotFormat plot_format_from_device(std::string_view device_name);
PlotArea parse_plot_area_kind(std::string_view text);

PlotSettings settings_from_page_setup(const Sheet& sheet, const doc::PageSetup& page_setup);
PlotSettings default_plot_settings(const doc::Drawing& drawing);
// Model space without a name; a layout found ignoring ASCII case, else
// "no layout `{}`".
PlotResult<PlotSettings> plot_settings_for_layout(const doc::Drawing& drawing, const Sheet& sheet);

PlotOptions resolve_plot_paper(const PlotSettings& settings);
// The window that replaces the options' window before a single-sheet or raster plot.
std::optional<PlotRect> sheet_limits_area(const PlotSettings& settings, const doc::Drawing& drawing);
// Model space first (as none) when asked, then the layouts by tab order.
std::vector<Sheet> layouts_in_tab_order(const doc::Drawing& drawing, bool include_model);

}  // namespace vorn::plot
