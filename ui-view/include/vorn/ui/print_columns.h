// The widths of the Print dialog's columns, taken from the longest label and
// value each shows in the dialog's language, so that no label, value or
// button is cut off (Russian and Spanish labels run longer than English ones,
// and paper names such as "ANSI A (8.50 x 11.00 Inches)" are long in every
// language).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "vorn/ui/texts.h"

namespace vorn::ui {

// The toolkit's widget measures, in points.
struct WidgetMetrics {
  float frame_padding_x = 4.0f;  // inside buttons, text boxes and combo boxes, each side
  float frame_height = 21.0f;    // a check box or radio square is this wide, and so is a combo box's arrow
  float inner_spacing_x = 4.0f;  // between a check box or radio square and its text
  float item_spacing_x = 6.0f;   // between widgets side by side
  float grid_gap = 10.0f;        // between the two cells of a settings row
  float column_gap = 8.0f;       // between the dialog's two columns
};

// The width of a text as the toolkit draws it.
using TextWidth = std::function<float(std::string_view)>;

// What the dialog shows besides its fixed texts, as texts in the language shown.
struct PrintColumnTexts {
  std::vector<std::string> choices;         // every value a combo box shows or lists
  std::vector<std::string> control_lines;   // labels in a second cell: the printer note, the plot-style file
  std::string pc3_file;                     // shown beside the .pc3 button when a file is in use
  std::vector<std::string> settings_lines;  // lines across the settings column: the all-sheets list
  std::vector<std::string> preview_lines;   // lines of the preview column: sheet size, page count
  bool plot_window_row = false;             // the four window corners are shown
};

struct PrintColumns {
  float label = 0.0f;     // the first cell of the settings grids
  float combo = 0.0f;     // every combo box of the grids
  float control = 0.0f;   // the second cell of the settings grids
  float settings = 0.0f;  // the left column
  float preview = 0.0f;   // the right column
};

// Combo boxes are at least this wide and at most kMaxComboWidth (a longer
// value, say a printer's long description, is cut there).
inline constexpr float kMinComboWidth = 240.0f;
inline constexpr float kMaxComboWidth = 520.0f;
// The two columns are equally wide and together at least this wide.
inline constexpr float kMinColumnsWidth = 620.0f;
// Fixed widths of the grids' number boxes and the preview.
inline constexpr float kNumberBoxWidth = 120.0f;
inline constexpr float kWindowBoxWidth = 70.0f;
inline constexpr float kPreviewWidth = 260.0f;

// The UI texts of the grids' first cells, of their check boxes and of their
// fixed combo values, in that language.
std::vector<std::string> print_grid_labels(Language language);
std::vector<std::string> print_grid_check_boxes(Language language);
std::vector<std::string> print_fixed_choices(Language language);

PrintColumns print_columns(Language language, const PrintColumnTexts& texts, const TextWidth& width,
                           const WidgetMetrics& metrics);

}  // namespace vorn::ui
