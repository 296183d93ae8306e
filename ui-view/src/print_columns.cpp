// The Print dialog's column widths from the texts it shows.
#include "vorn/ui/print_columns.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>

namespace vorn::ui {
namespace {

std::vector<std::string> texts_of(Language language, std::initializer_list<std::uint8_t> keys) {
  std::vector<std::string> out;
  out.reserve(keys.size());
  for (const std::uint8_t key : keys) out.emplace_back(tr(language, key));
  return out;
}

float widest(const std::vector<std::string>& texts, const TextWidth& width) {
  float w = 0.0f;
  for (const std::string& t : texts) w = std::max(w, width(t));
  return w;
}

}  // namespace

// Device grid: Device, Printer, Copies, Two-sided; paper grid: Paper size,
// Orientation, Plot area, Plot window, Scale, the offsets, Curve accuracy,
// Plot style table.
std::vector<std::string> print_grid_labels(Language language) {
  return texts_of(language, {71, 109, 111, 112, 73, 74, 77, 101, 84, 87, 88, 106, 90});
}

// Monochrome, Fit to paper, Center the plot, Lineweights, Plot transparency.
std::vector<std::string> print_grid_check_boxes(Language language) {
  return texts_of(language, {117, 83, 86, 5, 89});
}

// Device, printer, two-sided, plot-area and plot-style values.
std::vector<std::string> print_fixed_choices(Language language) {
  return texts_of(language, {72, 108, 110, 113, 114, 115, 116, 78, 79, 80, 81, 82, 103});
}

PrintColumns print_columns(Language language, const PrintColumnTexts& texts, const TextWidth& width,
                           const WidgetMetrics& m) {
  const auto button = [&](std::string_view caption) { return width(caption) + 2.0f * m.frame_padding_x; };
  const auto check = [&](std::string_view caption) {
    return m.frame_height + m.inner_spacing_x + width(caption);
  };

  PrintColumns c;
  // First cells: the labels, the check boxes alone in theirs and the Refresh button.
  c.label = widest(print_grid_labels(language), width);
  for (const std::string& caption : print_grid_check_boxes(language))
    c.label = std::max(c.label, check(caption));
  c.label = std::max(c.label, button(tr(language, 122)));

  // Combo boxes: the longest value beside the arrow button, within bounds.
  float value = widest(print_fixed_choices(language), width);
  value = std::max(value, widest(texts.choices, width));
  c.combo = std::clamp(value + 2.0f * m.frame_padding_x + m.frame_height, kMinComboWidth, kMaxComboWidth);

  // Second cells: the plot-style row has the combo box and two small buttons
  // beside it; the other rows hold one control or a row of them.
  const float style_row =
      c.combo + m.item_spacing_x + button(tr(language, 123)) + m.item_spacing_x + button("\u00D7");
  const float orientation = check(tr(language, 75)) + m.item_spacing_x + check(tr(language, 76));
  float pc3_row = button(tr(language, 124));
  if (!texts.pc3_file.empty()) pc3_row += m.item_spacing_x + width(texts.pc3_file);
  c.control = std::max({style_row, orientation, pc3_row, kNumberBoxWidth});
  for (const std::string& line : texts.control_lines) c.control = std::max(c.control, width(line));
  if (texts.plot_window_row) {
    float corners = 0.0f;
    for (const char* name : {"X1", "Y1", "X2", "Y2"})
      corners += width(name) + m.item_spacing_x + kWindowBoxWidth;
    c.control = std::max(c.control, corners + 3.0f * m.item_spacing_x);
  }

  c.settings = std::max(c.label + m.grid_gap + c.control, widest(texts.settings_lines, width));
  c.preview = std::max({kPreviewWidth, width(tr(language, 92)), widest(texts.preview_lines, width)});
  // The two columns are equally wide: as wide as the wider one needs, and
  // together at least the dialog's least width.
  const float column = std::max({c.settings, c.preview, (kMinColumnsWidth - m.column_gap) / 2.0f});
  c.settings = column;
  c.preview = column;
  return c;
}

}  // namespace vorn::ui
