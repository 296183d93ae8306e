// The Print dialog's choice lists.
#include "vorn/ui/print_choices.h"

#include <cmath>
#include <cstdio>

#include "vorn/base/text.h"
#include "vorn/doc/extents.h"
#include "vorn/plot/paper_sizes.h"

namespace vorn::ui {

namespace {

// Presents the Print dialog's choice lists through ChoiceUi and writes a clicked entry straight
// into the caller's variables, which are passed by reference. Each selectable call both shows an
// entry and reports a click on it, so it stands first in its condition and no entry is skipped.
// The paper, plot area and plot style lists also set preview_stale, but only when the choice
// really changes; the device, printer and two-sided lists leave the preview alone.
std::string whole_millimetres(double v) {
  if (!std::isfinite(v)) return "0";
  // Printed from the rounded real: a size beyond the 64-bit integer range from a
  // .pc3 file would make an integer conversion give a meaningless number.
  char text[400];
  // Rounding first sends halves away from zero, so 2.5 gives "3". The largest finite double has
  // 309 digits, which fits in the buffer.
  std::snprintf(text, sizeof text, "%.0f", std::round(v));
  return text;
}

}  // namespace

// Rounds for display only: 215.9 by 279.4 reads 216×279, while paper_choices copies the exact
// sizes.
std::string pc3_paper_label(const plot::Pc3Paper& paper) {
  return paper.name + " \u2014 " + whole_millimetres(paper.width_mm) + "\u00D7" + whole_millimetres(paper.height_mm);
}

std::string printer_choice_label(const PrinterEntry& printer, std::uint8_t language, TextLookup tr) {
  std::string label = printer.description.empty() ? printer.name : printer.name + " \u2014 " + printer.description;
  if (printer.is_default) label += " (" + std::string(tr(language, 110)) + ")";
  return label;
}

void device_choices(ChoiceUi& ui, bool& to_printer, std::uint8_t language, TextLookup tr) {
  if (ui.selectable(tr(language, 72), !to_printer) && to_printer) to_printer = false;
  if (ui.selectable(tr(language, 108), to_printer) && !to_printer) to_printer = true;
}

// A chosen name is shown even if it is not in the list. Without one, the first default printer's
// name is shown, and text 110 if none is marked.
std::string printer_shown_text(const std::optional<std::string>& chosen, std::span<const PrinterEntry> printers,
                               std::uint8_t language, TextLookup tr) {
  if (chosen) return *chosen;
  for (const PrinterEntry& p : printers)
    if (p.is_default) return p.name;
  return std::string(tr(language, 110));
}

// An empty choice means the default printer. The name is stored rather than an index, so the
// choice does not depend on the list's order.
void printer_choices(ChoiceUi& ui, std::optional<std::string>& chosen, std::span<const PrinterEntry> printers,
                     std::uint8_t language, TextLookup tr) {
  if (ui.selectable(tr(language, 110), !chosen.has_value())) chosen.reset();
  for (const auto& p : printers)
    if (ui.selectable(printer_choice_label(p, language, tr), chosen.has_value() && *chosen == p.name)) chosen = p.name;
}

void duplex_choices(ChoiceUi& ui, std::uint8_t& mode, std::uint8_t language, TextLookup tr) {
  constexpr std::pair<std::uint8_t, std::uint8_t> kEntries[] = {
      {113, kDuplexPrinterDefault}, {114, kDuplexSingle}, {115, kDuplexLongEdge}, {116, kDuplexShortEdge}};
  for (const auto& [key, value] : kEntries) {
    const bool selected = mode == value;
    if (ui.selectable(tr(language, key), selected) && !selected) mode = value;
  }
}

void paper_choices(ChoiceUi& ui, std::span<const plot::Pc3Paper> pc3, PaperFields& paper, bool& preview_stale) {
  for (const auto& entry : pc3) {
    // Selection goes by name alone, so a custom size under a listed name still shows that entry as
    // selected.
    const bool selected = paper.name == entry.name;
    if (ui.selectable(pc3_paper_label(entry), selected) && !selected) {
      paper.name = entry.name;
      paper.width_mm = entry.width_mm;
      paper.height_mm = entry.height_mm;
      paper.margins = entry.margins;
      preview_stale = true;
    }
  }
  if (!pc3.empty()) ui.separator();
  for (const plot::PaperSize& size : plot::paper_sizes()) {
    bool hidden = false;
    // A standard size with the same name as a .pc3 paper is left out: the file's dimensions and
    // margins win, and two entries would otherwise both show as selected.
    for (const auto& entry : pc3)
      if (entry.name == size.name) hidden = true;
    if (hidden) continue;
    const bool selected = paper.name == size.name;
    if (ui.selectable(size.name, selected) && !selected) {
      paper.name = size.name;
      paper.width_mm = size.width_mm;
      paper.height_mm = size.height_mm;
      // Standard sizes carry no margins of their own here, so all four sides get the same one:
      // 6.35 mm, a quarter inch, for inch sizes and 5 mm for the others.
      const double margin = size.inches ? 6.35 : 5.0;
      paper.margins = {margin, margin, margin, margin};
      preview_stale = true;
    }
  }
}

void plot_area_choices(ChoiceUi& ui, bool model_space, PlotArea& area, std::optional<PlotRect>& window,
                       bool& fit_to_paper, const std::optional<PlotRect>& view, const doc::Drawing& drawing,
                       std::uint8_t language, bool& preview_stale, TextLookup tr) {
  struct Kind {
    PlotArea area;
    std::uint8_t key;
  };
  constexpr Kind kModel[] = {{PlotArea::Extents, 79}, {PlotArea::Limits, 80}, {PlotArea::Window, 81},
                             {PlotArea::Display, 82}};
  constexpr Kind kLayout[] = {{PlotArea::Layout, 78}};
  const std::span<const Kind> kinds = model_space ? std::span<const Kind>(kModel) : std::span<const Kind>(kLayout);
  for (const auto& kind : kinds) {
    const bool selected = area == kind.area;
    if (!ui.selectable(tr(language, kind.key), selected) || selected) continue;
    area = kind.area;
    if (kind.area == PlotArea::Display) {
      // Takes the current view as the window. If there is no view, this also clears an earlier
      // window.
      window = view;
      fit_to_paper = true;
    } else if (kind.area == PlotArea::Window && !window) {
      // Reached only without a window, so an existing one, even one left by Display, is kept.
      // Extents whose maximum lies below the minimum, or that are not numbers, fail the test and
      // give the 12 by 9 rectangle.
      const geom::Extents e = doc::space_extents(drawing);
      if (e.max_x >= e.min_x && e.max_y >= e.min_y)
        window = PlotRect{e.min_x, e.min_y, e.max_x, e.max_y};
      else
        window = PlotRect{0.0, 0.0, 12.0, 9.0};
    }
    preview_stale = true;
  }
}

void plot_style_choices(ChoiceUi& ui, std::string_view shown_name, std::string& table_name,
                        std::shared_ptr<const doc::PlotStyleTable>& loaded, std::span<const std::string> names,
                        std::uint8_t language, bool& preview_stale, TextLookup tr) {
  // A copy: the clicks below change the table name the shown name may view.
  const std::string current(shown_name);
  if (ui.selectable(tr(language, 103), current.empty()) && !current.empty()) {
    table_name.clear();
    // The loaded table belongs to the previous choice and must go together with its name.
    loaded.reset();
    preview_stale = true;
  }
  for (const auto& name : names) {
    const bool selected = equals_ignoring_ascii_case(name, current);
    if (ui.selectable(name, selected) && !selected) {
      table_name = name;
      loaded.reset();
      preview_stale = true;
    }
  }
}

}  // namespace vorn::ui
