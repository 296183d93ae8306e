/*
 * Looks up paper sizes by name and works out the default sheet and the plotted area of a page
 * setup. Names are compared in a normalised form, so spelling variants reach the same table row;
 * model_space_page_setup uses that lookup to turn the drawing's unit variables into a sheet.
 * resolve_plot_area does not use the table and reduces the setup's plot settings to a window, a
 * fit or a custom scale.
 */
#include "vorn/render/paper.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "style_p.h"
#include "vorn/base/text.h"
#include "vorn/base/utf8.h"

namespace vorn::render {
namespace {

// Drops spaces, hyphens and underscores and lowers ASCII letters, so "ANSI-A", "ansi_a" and "ANSI
// A" become "ansia". Multi-byte characters are copied whole unless they are spaces, and their case
// is kept.
std::string normalize(std::string_view name) {
  std::string out;
  std::size_t i = 0;
  while (i < name.size()) {
    const std::size_t at = i;
    std::size_t bad = 0;
    const std::size_t length = std::max<std::size_t>(utf8_sequence_length(name, at, bad), 1);
    i += length;
    char32_t c = 0;
    if (length > 1 && utf8_decode_at(name, at, c) == length) {
      if (!is_unicode_space(c)) out.append(name.substr(at, length));
      continue;
    }
    const auto b = static_cast<unsigned char>(name[at]);
    if (b == '-' || b == '_' || is_unicode_space(b)) continue;
    out += (b >= 'A' && b <= 'Z') ? static_cast<char>(b - 'A' + 'a') : static_cast<char>(b);
  }
  return out;
}

// Built once on first use and kept for the program's life, so the span from paper_table stays
// valid. Both sides are in millimetres even where the name gives inches: 8.50 x 25.4 = 215.9.
const std::vector<PaperTableRow>& rows() {
  static const std::vector<PaperTableRow> table = {
      {"ISO A0 (841.00 x 1189.00 MM)", {"A0", "ISO A0"}, 841, 1189, 0},
      {"ISO A1 (594.00 x 841.00 MM)", {"A1", "ISO A1"}, 594, 841, 0},
      {"ISO A2 (420.00 x 594.00 MM)", {"A2", "ISO A2"}, 420, 594, 0},
      {"ISO A3 (297.00 x 420.00 MM)", {"A3", "ISO A3"}, 297, 420, 0},
      {"ISO A4 (210.00 x 297.00 MM)", {"A4", "ISO A4"}, 210, 297, 0},
      {"ISO A5 (148.00 x 210.00 MM)", {"A5", "ISO A5"}, 148, 210, 0},
      {"ISO A6 (105.00 x 148.00 MM)", {"A6", "ISO A6"}, 105, 148, 0},
      {"ISO B0 (1000.00 x 1414.00 MM)", {"B0", "ISO B0"}, 1000, 1414, 0},
      {"ISO B1 (707.00 x 1000.00 MM)", {"B1", "ISO B1"}, 707, 1000, 0},
      {"ISO B2 (500.00 x 707.00 MM)", {"B2", "ISO B2"}, 500, 707, 0},
      {"ISO B3 (353.00 x 500.00 MM)", {"B3", "ISO B3"}, 353, 500, 0},
      {"ISO B4 (250.00 x 353.00 MM)", {"B4", "ISO B4"}, 250, 353, 0},
      {"ISO B5 (176.00 x 250.00 MM)", {"B5", "ISO B5"}, 176, 250, 0},
      {"ANSI A (8.50 x 11.00 Inches)", {"ANSI A", "Letter", "A-size"}, 215.9, 279.4, 1},
      {"Legal (8.50 x 14.00 Inches)", {"Legal"}, 215.9, 355.6, 1},
      {"ANSI B (11.00 x 17.00 Inches)", {"ANSI B", "Tabloid", "Ledger", "B-size"}, 279.4, 431.8, 1},
      {"ANSI C (17.00 x 22.00 Inches)", {"ANSI C", "C-size"}, 431.8, 558.8, 1},
      {"ANSI D (22.00 x 34.00 Inches)", {"ANSI D", "D-size"}, 558.8, 863.6, 1},
      {"ANSI E (34.00 x 44.00 Inches)", {"ANSI E", "E-size"}, 863.6, 1117.6, 1},
      {"ARCH A (9.00 x 12.00 Inches)", {"ARCH A"}, 228.6, 304.8, 1},
      {"ARCH B (12.00 x 18.00 Inches)", {"ARCH B"}, 304.8, 457.2, 1},
      {"ARCH C (18.00 x 24.00 Inches)", {"ARCH C"}, 457.2, 609.6, 1},
      {"ARCH D (24.00 x 36.00 Inches)", {"ARCH D"}, 609.6, 914.4, 1},
      {"ARCH E1 (30.00 x 42.00 Inches)", {"ARCH E1"}, 762, 1066.8, 1},
      {"ARCH E (36.00 x 48.00 Inches)", {"ARCH E"}, 914.4, 1219.2, 1},
  };
  return table;
}

}  // namespace

std::span<const PaperTableRow> paper_table() { return rows(); }

// The first row whose full name or alias matches wins, and it is returned as a copy. The whole
// name has to match, not just its beginning.
std::optional<PaperTableRow> paper_size_by_name(std::string_view name) {
  if (name.empty()) return std::nullopt;
  const std::string key = normalize(name);
  for (const PaperTableRow& row : rows()) {
    if (normalize(row.name) == key) return row;
    for (const std::string_view alias : row.aliases)
      if (normalize(alias) == key) return row;
  }
  return std::nullopt;
}

doc::PageSetup model_space_page_setup(const doc::Drawing& drawing) {
  // The plot-style table keeps the default page setup's empty name: like "None", it names no table.
  doc::PageSetup setup;
  setup.paper_units = 2;
  const auto insunits = header_int(drawing.header, "INSUNITS");
  std::string_view chosen;
  // A missing INSUNITS becomes -1, which fits neither group of codes, so MEASUREMENT decides, just
  // as it does for 0.
  const std::int64_t u = insunits.value_or(-1);
  if (u == 1 || u == 2 || u == 3 || u == 8 || u == 9 || u == 10 || (u >= 21 && u <= 24)) chosen = "ANSI A";
  else if ((u >= 4 && u <= 7) || (u >= 11 && u <= 20)) chosen = "A4";
  else chosen = header_int(drawing.header, "MEASUREMENT").value_or(0) == 1 ? "A4" : "ANSI A";
  if (const auto row = paper_size_by_name(chosen)) {
    setup.paper_name = std::string(row->name);
    setup.paper_size = {row->width_mm, row->height_mm};
  }
  const auto row = paper_size_by_name(setup.paper_name);
  // Unit 1 in the table becomes paper_units 0 and unit 0 becomes 1: INSUNITS 4 picks A4, 210 x
  // 297, and ends with paper_units 1.
  setup.paper_units = row && row->unit == 1 ? 0 : 1;
  return setup;
}

ResolvedPlotArea resolve_plot_area(const doc::PageSetup& setup) {
  ResolvedPlotArea area;
  area.scale = setup.scale;
  area.center = setup.centered;
  // A scale within 1e-9 of 1 does not count as a custom scale, nor does a zero, negative or
  // non-finite one.
  const bool scale_applies = std::isfinite(setup.scale) && setup.scale > 0.0 && std::fabs(setup.scale - 1.0) > 1e-9;
  const auto& w = setup.window;
  if (equals_ignoring_ascii_case(setup.plot_area, "window") && std::isfinite(w[0]) && std::isfinite(w[1]) &&
      std::isfinite(w[2]) && std::isfinite(w[3])) {
    const double x0 = std::min(w[0], w[2]);
    const double x1 = std::max(w[0], w[2]);
    const double y0 = std::min(w[1], w[3]);
    const double y1 = std::max(w[1], w[3]);
    // The corners may come in either order; a window with no width or no height falls through and
    // is treated as if none was given.
    if (x1 - x0 > 0.0 && y1 - y0 > 0.0) {
      area.window = true;
      area.window_min_x = x0;
      area.window_min_y = y0;
      area.window_max_x = x1;
      area.window_max_y = y1;
      area.fit_to_paper = setup.fit_to_paper;
      area.custom_scale = !setup.fit_to_paper && scale_applies;
      return area;
    }
  }
  if (!setup.fit_to_paper) {
    area.custom_scale = scale_applies;
  } else {
    // Fitting without a window holds only for "extents"; another plot area with fit_to_paper set
    // gets neither a fit nor a custom scale.
    area.fit_to_paper = equals_ignoring_ascii_case(setup.plot_area, "extents");
  }
  return area;
}

}  // namespace vorn::render
