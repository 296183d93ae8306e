// The default drawings and the standard annotation scales.
#include "vorn/doc/drawing_defaults.h"

#include "vorn/doc/drawing.h"

namespace vorn::doc {

// Builds the contents a new drawing starts with: scales, layers, linetypes, styles and two
// layouts. The metric drawing is made from the general one, with its header, scales and leader and
// table styles replaced and a dimension style added. The scale lists are layered the same way,
// since the general list is this one followed by the architectural scales.
std::vector<AnnoScale> standard_scales() {
  std::vector<AnnoScale> scales;
  // Twelve reductions and five enlargements. 1:50 is stored as 1 paper unit to 50 drawing units,
  // and 10:1 as 10 to 1.
  scales.reserve(17);
  for (int n : {1, 2, 4, 5, 8, 10, 16, 20, 30, 40, 50, 100}) {
    scales.push_back(AnnoScale{"1:" + std::to_string(n), 1.0, static_cast<double>(n)});
  }
  for (int n : {2, 4, 8, 10, 100}) {
    scales.push_back(AnnoScale{std::to_string(n) + ":1", static_cast<double>(n), 1.0});
  }
  return scales;
}

std::vector<AnnoScale> default_annotation_scales() {
  std::vector<AnnoScale> scales = standard_scales();
  struct Architectural {
    const char* name;
    double paper_units;
  };
  // The number is the paper length in inches that stands for one foot, and it is paired with 12
  // drawing units below. For 1/4" = 1'-0" that gives 0.25 to 12, a ratio of 1:48.
  static constexpr Architectural kArchitectural[] = {
      {"1/128\" = 1'-0\"", 0.0078125}, {"1/64\" = 1'-0\"", 0.015625}, {"1/32\" = 1'-0\"", 0.03125},
      {"1/16\" = 1'-0\"", 0.0625},     {"3/32\" = 1'-0\"", 0.09375},  {"1/8\" = 1'-0\"", 0.125},
      {"3/16\" = 1'-0\"", 0.1875},     {"1/4\" = 1'-0\"", 0.25},      {"3/8\" = 1'-0\"", 0.375},
      {"1/2\" = 1'-0\"", 0.5},         {"3/4\" = 1'-0\"", 0.75},      {"1\" = 1'-0\"", 1.0},
      {"1-1/2\" = 1'-0\"", 1.5},       {"3\" = 1'-0\"", 3.0},         {"6\" = 1'-0\"", 6.0},
      {"1'-0\" = 1'-0\"", 12.0},
  };
  scales.reserve(scales.size() + std::size(kArchitectural));
  for (const Architectural& scale : kArchitectural)
    scales.push_back(AnnoScale{scale.name, scale.paper_units, 12.0});
  return scales;
}

ParametricSettings ParametricSettings::defaults() {
  ParametricSettings settings;
  settings.autoTypes = {"Coincident", "Collinear", "Parallel",   "Perpendicular", "Horizontal",
                        "Vertical",   "Tangent",   "Concentric", "Equal"};
  return settings;
}

Drawing Drawing::new_default() {
  Drawing drawing;
  Layer defpoints = Layer::named("Defpoints");
  // Has to be set before the next statement, which copies the layer into the table.
  defpoints.plot = false;
  drawing.layers = NameTable<Layer>(std::vector<Layer>{Layer::named("0"), defpoints});
  drawing.linetypes = NameTable<Linetype>(std::vector<Linetype>{
      Linetype{"ByBlock", "", {}}, Linetype{"ByLayer", "", {}}, Linetype{"Continuous", "Solid line", {}}});
  TextStyle standard_text;
  standard_text.name = "Standard";
  standard_text.font = "Vorn Stroke";
  drawing.text_styles = NameTable<TextStyle>(std::vector<TextStyle>{standard_text});
  drawing.dim_styles = NameTable<DimStyle>(std::vector<DimStyle>{DimStyle::standard()});
  drawing.mleader_styles = {MleaderStyle{}};
  drawing.table_styles = {TableStyle{}};
  drawing.mline_styles = {MlineStyle::standard()};
  std::vector<Layout> layouts;
  layouts.emplace_back("Layout1", 1);
  layouts.emplace_back("Layout2", 2);
  drawing.layouts = NameTable<Layout>(std::move(layouts));
  drawing.annotation_scales = default_annotation_scales();
  // The search for a free handle starts here, so the first record added gets 256 unless that
  // handle is taken, and lower values are not handed out.
  drawing.handle_seed = 256;
  return drawing;
}

Drawing Drawing::new_metric_default() {
  Drawing drawing = new_default();
  // Replaces the whole header, so it must stay ahead of the DIMSTYLE entry set at the end.
  drawing.header = HeaderVars::metric_defaults();
  drawing.annotation_scales = standard_scales();
  // Added next to the standard style from new_default, whereas the leader and table style lists
  // are replaced.
  drawing.dim_styles.push_back(DimStyle::iso25());
  MleaderStyle mleader;
  mleader.arrow_size = 2.5;
  mleader.text_height = 2.5;
  mleader.landing_gap = 0.625;
  mleader.dogleg_length = 5.0;
  drawing.mleader_styles = {mleader};
  TableStyle table;
  table.text_height = 2.5;
  table.cell_margin = 1.0;
  drawing.table_styles = {table};
  drawing.header.set("DIMSTYLE", HeaderValue::text("ISO-25"));
  return drawing;
}

}  // namespace vorn::doc
