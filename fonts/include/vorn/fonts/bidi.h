// Bidirectional ordering of one line (UAX #9) and Arabic contextual reshaping.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "vorn/fonts/font_face.h"

namespace vorn::fonts {

struct VisualRun {
  std::size_t start = 0;
  std::size_t end = 0;  // exclusive
  bool rtl = false;
  friend bool operator==(const VisualRun&, const VisualRun&) = default;
};

std::vector<VisualRun> bidi_visual_runs(std::span<const char32_t> chars, std::uint8_t direction);
std::vector<std::uint8_t> bidi_char_levels(std::string_view text, std::uint8_t direction);

// Joining class: 0 non-joining, 1 right, 2 dual, 3 join-causing, 4 transparent.
std::uint8_t joining_class(char32_t c);
// Joining form per character: 0 isolated, 1 final, 2 initial, 3 medial; none when not shaped.
std::vector<std::optional<std::uint8_t>> arabic_joining_forms(std::span<const char32_t> chars);
std::optional<char32_t> presentation_form(char32_t c, std::uint8_t form);
// Letters replaced by the presentation forms (and lam-alef ligatures) the face maps.
std::vector<std::pair<char32_t, std::size_t>> reshape_arabic_run(std::span<const char32_t> chars,
                                                                 const FontFace& face);

}  // namespace vorn::fonts
