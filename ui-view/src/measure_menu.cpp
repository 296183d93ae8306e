// The measuring-mode menu of the toolbar.
#include "vorn/ui/measure_menu.h"

namespace vorn::ui {

void measure_menu(ChoiceUi& ui, std::uint8_t language, MeasuringState& state, TextLookup tr) {
  // Entry m shows text key 55 + m and sets mode m.
  for (std::uint8_t mode = kMeasureDistance; mode <= kMeasureRadius; ++mode) {
    if (!ui.button(tr(language, static_cast<std::uint8_t>(55 + mode)))) continue;
    state.mode = mode;
    state.points.clear();
    state.current.reset();
    state.last.reset();
    state.status_message.clear();
    ui.close_menu();
  }
}

}  // namespace vorn::ui
