// Plot-style tables: colour-dependent (.ctb) and named (.stb) tables of plot
// styles, their sanitising, the five built-in tables and lookup by name.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vorn/color/color.h"

namespace vorn::doc {

enum class PlotStyleTableKind : std::uint8_t { ColorDependent = 0, Named = 1 };
enum class LineEnd : std::uint8_t { Object = 0, Butt = 1, Square = 2, Round = 3, Diamond = 4 };
enum class LineJoin : std::uint8_t { Object = 0, Miter = 1, Bevel = 2, Round = 3, Diamond = 4 };
enum class FillStyle : std::uint8_t {
  Object = 0,
  Solid = 1,
  Checkerboard = 2,
  Crosshatch = 3,
  Diamonds = 4,
  HorizontalBars = 5,
  SlantLeft = 6,
  SlantRight = 7,
  SquareDots = 8,
  VerticalBars = 9,
};

// One plot style. The member initialisers form the default style, which prints
// every object unchanged.
struct PlotStyle {
  std::string name;
  std::string description;
  std::optional<color::Rgb> color;  // absent: the object's own colour
  bool grayscale = false;
  std::uint8_t screening = 100;             // percent, 0 to 100
  std::optional<std::string> linetype;      // absent: the object's own linetype
  std::optional<std::uint16_t> lineweight;  // hundredths of a millimetre, at most 211
  LineEnd end = LineEnd::Object;
  LineJoin join = LineJoin::Object;
  FillStyle fill = FillStyle::Object;

  friend bool operator==(const PlotStyle&, const PlotStyle&) = default;
};

struct PlotStyleTable {
  std::string name;
  std::string description;
  PlotStyleTableKind kind = PlotStyleTableKind::ColorDependent;
  std::vector<PlotStyle> styles;

  // A named table of a default "Normal" style followed by the given styles,
  // sanitised.
  static PlotStyleTable new_sanitized(std::string name, std::string description,
                                      std::vector<PlotStyle> styles);

  friend bool operator==(const PlotStyleTable&, const PlotStyleTable&) = default;
};

// The most styles a named table keeps, and the number of a colour-dependent one.
inline constexpr std::size_t kMaxNamedPlotStyles = 1024;
inline constexpr std::size_t kColorDependentPlotStyles = 255;

// Brings a table to its invariants: names and descriptions trimmed and cut to
// 255 characters, screening at most 100, lineweight at most 211, no empty
// linetype; 255 styles Color_1..Color_255 for a colour-dependent table; for a
// named table unique non-empty names (Unicode lower case), at most 1024 styles
// and "Normal" first.
PlotStyleTable sanitize_plot_style_table(PlotStyleTable table);

// The built-in table of a name ("default.ctb", "monochrome.ctb",
// "grayscale.ctb", "default.stb", "monochrome.stb"); the name is trimmed and
// folded, and ".ctb" is appended when it has neither extension.
std::optional<PlotStyleTable> builtin_plot_style_table(std::string_view name);

// The built-in table names in the order the Print dialog offers them.
const std::vector<std::string_view>& builtin_plot_style_table_names();

// The plot-style table in force for a name among the drawing's own tables
// (first match ignoring ASCII case), else a built-in table; none for an empty
// name or "none".
std::optional<PlotStyleTable> find_plot_style_table(const std::vector<PlotStyleTable>& drawing_tables,
                                                    std::string_view name);
// The drawing's table names followed by the built-in names not already listed.
std::vector<std::string> list_plot_style_table_names(const std::vector<PlotStyleTable>& drawing_tables);

// Default plot styles "Color_<n>" for each colour index n of first..last
// (none when first > last): no colour, linetype or lineweight of their own,
// screening 100. The monochrome ones print black, the grayscale ones grey.
std::vector<PlotStyle> color_styles_default(std::uint8_t first, std::uint8_t last);
std::vector<PlotStyle> color_styles_monochrome(std::uint8_t first, std::uint8_t last);
std::vector<PlotStyle> color_styles_grayscale(std::uint8_t first, std::uint8_t last);

}  // namespace vorn::doc
