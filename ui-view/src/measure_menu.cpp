// The measuring-mode menu of the toolbar.
#include "vorn/ui/measure_menu.h"

namespace vorn::ui {

void measure_menu(ChoiceUi& ui, std::uint8_t language, MeasuringState& state, std::string& status_line,
                  TextLookup text) {
  for (const MeasureMenuEntry& entry : measure_menu_entries) {
    if (!ui.button(text(language, entry.text_key))) continue;
    // The state keeps one result for the running and the finished measurement, so one reset clears both.
    start_measuring(state, entry.mode, status_line);
    ui.close_menu();
  }
}

}  // namespace vorn::ui
