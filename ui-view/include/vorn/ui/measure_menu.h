// The toolbar's measuring-mode menu: choosing an entry starts a fresh
// measurement of that kind.
#pragma once

#include <cstdint>
#include <string>

#include "vorn/ui/choice_ui.h"
#include "vorn/ui/measure.h"

namespace vorn::ui {

// Adds the four entries; a click restarts measuring in that mode and closes the menu.
void measure_menu(ChoiceUi& ui, std::uint8_t language, MeasuringState& state, std::string& status_line,
                  TextLookup text = tr);

}  // namespace vorn::ui
