// The few toolkit calls the viewer's menus and choice lists make, so that the
// lists are plain functions over values (the window adapts them to its toolkit).
#pragma once

#include <cstdint>
#include <string_view>

#include "vorn/ui/texts.h"

namespace vorn::ui {

class ChoiceUi {
 public:
  virtual ~ChoiceUi() = default;
  // A plain push button; true in the frame in which it is clicked or activated.
  virtual bool button(std::string_view label) = 0;
  // A selectable entry drawn highlighted when selected; true when clicked or activated.
  virtual bool selectable(std::string_view label, bool selected) = 0;
  virtual void separator() = 0;
  // Closes the menu that holds the widget just added.
  virtual void close_menu() = 0;
};

// The UI text of a key in a language (0 Russian, 1 English, 2 Spanish).
using TextLookup = std::string_view (*)(std::uint8_t language, std::uint8_t key);


}  // namespace vorn::ui
