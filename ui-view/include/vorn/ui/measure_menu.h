// The toolbar's measuring-mode menu: choosing an entry starts a fresh
// measurement of that kind.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "vorn/ui/choice_ui.h"
#include "vorn/ui/measure.h"

namespace vorn::ui {

// The menu's entries, top to bottom: the UI text key of each and the mode it sets.
struct MeasureMenuEntry {
  std::uint8_t text_key;
  MeasureMode mode;
};
inline constexpr std::array<MeasureMenuEntry, 4> measure_menu_entries{{
    {55, kMeasureDistance},
    {56, kMeasureArea},
    {57, kMeasureAngle},
    {58, kMeasureRadius},
}};

// Adds the four entries; a click restarts measuring in that mode and closes the menu.
void measure_menu(ChoiceUi& ui, std::uint8_t language, MeasuringState& state, std::string& status_line,
                  TextLookup text = tr);

}  // namespace vorn::ui
