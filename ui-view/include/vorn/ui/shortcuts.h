// Which keyboard shortcuts a frame's key presses trigger. Kept apart from the
// toolkit so the routing can be checked without a window.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace vorn::ui {

// The keys the shortcuts look at; the frame maps the toolkit's key presses to these.
enum class ShortcutKey : std::uint8_t { O, W, F, P, L, E, F1, Home, Enter };

// In the order the frame applies them.
enum class Shortcut : std::uint8_t {
  OpenFile,       // Ctrl+O
  CloseDocument,  // Ctrl+W
  ShowSearch,     // Ctrl+F
  Print,          // Ctrl+P
  ToggleLayers,   // Ctrl+Shift+L
  Editor,         // Ctrl+E
  About,          // F1
  Fit,            // Home
  FinishArea,     // Enter
};

struct ShortcutInput {
  std::span<const ShortcutKey> pressed;  // key presses of the frame, auto-repeats included
  bool ctrl = false;                     // the command modifier held in this frame
  bool shift = false;
  // A text field has the keyboard: the keys it uses itself (Home, Enter) are
  // its own, while the Ctrl shortcuts and F1 still count.
  bool text_field_focused = false;
};

// The shortcuts the frame's presses trigger, in the order they are applied;
// conditions on the viewer state (a document open, measuring) are the caller's.
std::vector<Shortcut> triggered_shortcuts(const ShortcutInput& input);

}  // namespace vorn::ui
