// The entries of the Print dialog's six drop-downs (device, printer, two-sided
// mode, paper, plot area, plot-style table) and what a click on one changes.
// They keep no state: the dialog calls them every frame a drop-down is open.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "vorn/doc/drawing.h"
#include "vorn/doc/plot_style.h"
#include "vorn/plot/pc3.h"
#include "vorn/ui/choice_ui.h"

namespace vorn::ui {

struct PrinterEntry {
  std::string name;
  std::string description;  // may be empty
  bool is_default = false;
};

enum class PlotArea : std::uint8_t { Layout = 0, Extents = 1, Display = 2, Limits = 3, Window = 4 };

struct PlotRect {
  double x_min = 0.0;
  double y_min = 0.0;
  double x_max = 0.0;
  double y_max = 0.0;
  friend bool operator==(const PlotRect&, const PlotRect&) = default;
};

// Two-sided modes as stored.
enum : std::uint8_t { kDuplexPrinterDefault = 255, kDuplexSingle = 0, kDuplexLongEdge = 1, kDuplexShortEdge = 2 };

// The paper fields of the print settings.
struct PaperFields {
  std::string name;
  double width_mm = 0.0;
  double height_mm = 0.0;
  std::array<double, 4> margins{};
};

void device_choices(ChoiceUi& ui, bool& to_printer, std::uint8_t language, TextLookup text = tr);
void printer_choices(ChoiceUi& ui, std::optional<std::string>& chosen, std::span<const PrinterEntry> printers,
                     std::uint8_t language, TextLookup text = tr);
void duplex_choices(ChoiceUi& ui, std::uint8_t& mode, std::uint8_t language, TextLookup text = tr);
// The .pc3 sizes, a separator, then the built-in sizes of plot::paper_sizes.
void paper_choices(ChoiceUi& ui, std::span<const plot::Pc3Paper> pc3, PaperFields& paper, bool& preview_stale);
void plot_area_choices(ChoiceUi& ui, bool model_space, PlotArea& area, std::optional<PlotRect>& window,
                       bool& fit_to_paper, const std::optional<PlotRect>& view, const doc::Drawing& drawing,
                       std::uint8_t language, bool& preview_stale, TextLookup text = tr);
// `shown_name` is the table the box shows: the loaded file's name, else the
// table name; empty when no table is set.
void plot_style_choices(ChoiceUi& ui, std::string_view shown_name, std::string& table_name,
                        std::shared_ptr<const doc::PlotStyleTable>& loaded, std::span<const std::string> names,
                        std::uint8_t language, bool& preview_stale, TextLookup text = tr);

// "Office — Second floor (Default printer)": a printer's entry in the printer list.
std::string printer_choice_label(const PrinterEntry& printer, std::uint8_t language, TextLookup text = tr);

// The text the printer box shows: the chosen queue, else the name of the
// system's default queue, else "Default printer".
std::string printer_shown_text(const std::optional<std::string>& chosen, std::span<const PrinterEntry> printers,
                               std::uint8_t language, TextLookup text = tr);

// "A4 — 210×297": the label of a .pc3 paper size.
std::string pc3_paper_label(const plot::Pc3Paper& paper);

}  // namespace vorn::ui
