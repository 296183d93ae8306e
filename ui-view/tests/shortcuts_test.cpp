/*
 * Checks which shortcuts one frame's key presses trigger, depending on Ctrl, Shift and whether a
 * text field has the focus. A table of cases is fed row by row through triggered_shortcuts, and
 * the returned list is compared whole, so order counts as well as content. No window or toolkit is
 * involved.
 */
#include "vorn/ui/shortcuts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorn::ui {
namespace {

using K = ShortcutKey;
using S = Shortcut;

// Rows fill these fields by position, so the three flags in a row read ctrl, shift, focused;
// swapping two of them still compiles.
struct RoutingCase {
  const char* what;
  std::vector<K> pressed;
  bool ctrl, shift, focused;
  std::vector<S> expected;
};

TEST(ShortcutRouting, TextFieldKeepsItsOwnKeysOnly) {
  const std::vector<RoutingCase> cases = {
      {"Ctrl+O opens while typing", {K::O}, true, false, true, {S::OpenFile}},
      {"Ctrl+W closes while typing", {K::W}, true, false, true, {S::CloseDocument}},
      {"Ctrl+P prints while typing", {K::P}, true, false, true, {S::Print}},
      {"Ctrl+F, Ctrl+E and F1 while typing",
       {K::F, K::E, K::F1},
       true,
       false,
       true,
       {S::ShowSearch, S::Editor, S::About}},
      {"Ctrl+Shift+L while typing", {K::L}, true, true, true, {S::ToggleLayers}},
      {"Home goes to the field", {K::Home}, false, false, true, {}},
      {"Enter goes to the field", {K::Enter}, false, false, true, {}},
      {"Ctrl+Home and Ctrl+Enter go to the field too", {K::Home, K::Enter}, true, false, true, {}},
      {"typed letters go to the field", {K::O, K::W, K::P, K::F, K::E, K::L}, false, false, true, {}},
      {"Home fits without a field", {K::Home}, false, false, false, {S::Fit}},
      {"Enter finishes an area without a field", {K::Enter}, false, true, false, {S::FinishArea}},
      {"letters alone trigger nothing", {K::O, K::W, K::P}, false, false, false, {}},
      {"Ctrl+L alone toggles nothing", {K::L}, true, false, false, {}},
      {"one frame triggers several, in the frame's order",
       {K::Home, K::P, K::O, K::F1},
       true,
       false,
       false,
       {S::OpenFile, S::Print, S::About, S::Fit}},
  };
  for (const RoutingCase& c : cases) {
    const ShortcutInput input{c.pressed, c.ctrl, c.shift, c.focused};
    // The result does not follow the order of pressing: Home, P, O, F1 with Ctrl must give
    // OpenFile, Print, About, Fit.
    EXPECT_EQ(triggered_shortcuts(input), c.expected) << c.what;
  }
}

}  // namespace
}  // namespace vorn::ui
