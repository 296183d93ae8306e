// The toolbar's measuring-mode menu: choosing an entry starts a fresh
// measurement of that kind.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "vorn/geom/vec.h"
#include "vorn/ui/choice_ui.h"

namespace vorn::ui {

enum : std::uint8_t {
  kMeasureDistance = 0,
  kMeasureArea = 1,
  kMeasureAngle = 2,
  kMeasureRadius = 3,
  kMeasureNone = 255,
};

struct MeasureResult {
  std::string text;
  double value = 0.0;
  std::uint8_t mode = kMeasureNone;
};

// The measuring fields of the viewer state.
struct MeasuringState {
  std::uint8_t mode = kMeasureNone;
  std::vector<geom::Vec2> points;
  std::optional<MeasureResult> current;
  std::optional<MeasureResult> last;
  std::string status_message;
};

// Adds the four entries; a click restarts measuring in that mode and closes the menu.
void measure_menu(ChoiceUi& ui, std::uint8_t language, MeasuringState& state, TextLookup tr = placeholder_tr);

}  // namespace vorn::ui
