// The measuring-mode menu of the toolbar.
#include "vorn/ui/measure_menu.h"

namespace vorn::ui {

void measure_menu(ChoiceUi& ui, std::uint8_t language, MeasuringState& state, std::string& status_line,
                  TextLookup text) {
  // Entry m shows text key 55 + m and sets mode m.
  for (std::uint8_t mode = kMeasureDistance; mode <= kMeasureRadius; ++mode) {
    if (!ui.button(text(language, static_cast<std::uint8_t>(55 + mode)))) continue;
    start_measuring(state, mode, status_line);
    ui.close_menu();
  }
}

}  // namespace vorn::ui
