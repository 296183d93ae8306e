// The resolved font of a text style: the built-in stroke font, an outline face
// or a pair of SHX fonts. Resolution never fails; the stroke font is the last
// resort. A StyleFont is a small immutable value that shares its font data.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>
#include <variant>

#include "vorn/fonts/font_face.h"

namespace vorn::fonts {

struct ShxFontPair;

struct StyleFont {
  enum class Kind : std::uint8_t { Stroke = 0, Outline = 1, Shx = 2 };
  std::variant<std::monostate, FontFace, std::shared_ptr<const ShxFontPair>> value;

  static StyleFont stroke() { return {}; }
  static StyleFont outline_face(FontFace face) { return StyleFont{std::move(face)}; }
  static StyleFont shx_pair(std::shared_ptr<const ShxFontPair> pair) { return StyleFont{std::move(pair)}; }

  Kind kind() const { return static_cast<Kind>(value.index()); }
  const FontFace* outline() const { return std::get_if<FontFace>(&value); }
  const ShxFontPair* shx() const {
    const auto* p = std::get_if<std::shared_ptr<const ShxFontPair>>(&value);
    return p != nullptr ? p->get() : nullptr;
  }
};

// Outline face by the font file name first, then SHX main and big fonts, else the stroke font.
StyleFont resolve_style_font(std::string_view font_file, std::string_view big_font_file, bool vertical);

}  // namespace vorn::fonts
