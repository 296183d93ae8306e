#include "vorn/ui/shortcuts.h"

#include <algorithm>

namespace vorn::ui {

std::vector<Shortcut> triggered_shortcuts(const ShortcutInput& input) {
  const auto pressed = [&](ShortcutKey key) {
    return std::find(input.pressed.begin(), input.pressed.end(), key) != input.pressed.end();
  };
  const bool ctrl = input.ctrl;
  // Home moves a text field's cursor and Enter confirms the field: while one
  // has the keyboard these keys belong to it.
  const bool field_keys_free = !input.text_field_focused;
  std::vector<Shortcut> out;
  if (ctrl && pressed(ShortcutKey::O)) out.push_back(Shortcut::OpenFile);
  if (ctrl && pressed(ShortcutKey::W)) out.push_back(Shortcut::CloseDocument);
  if (ctrl && pressed(ShortcutKey::F)) out.push_back(Shortcut::ShowSearch);
  if (ctrl && pressed(ShortcutKey::P)) out.push_back(Shortcut::Print);
  if (ctrl && input.shift && pressed(ShortcutKey::L)) out.push_back(Shortcut::ToggleLayers);
  if (ctrl && pressed(ShortcutKey::E)) out.push_back(Shortcut::Editor);
  if (pressed(ShortcutKey::F1)) out.push_back(Shortcut::About);
  if (field_keys_free && pressed(ShortcutKey::Home)) out.push_back(Shortcut::Fit);
  if (field_keys_free && pressed(ShortcutKey::Enter)) out.push_back(Shortcut::FinishArea);
  return out;
}

}  // namespace vorn::ui
