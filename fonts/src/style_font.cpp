// Resolution of a text style's font names into the font every later step uses.
#include "vorn/fonts/style_font.h"

#include "text_p.h"
#include "vorn/fonts/catalogue.h"
#include "vorn/fonts/shx.h"
#include "vorn/fonts/stroke_font.h"

namespace vorn::fonts {

// Tries an outline face for the main font name, then a pair of SHX fonts, and last the built-in
// stroke font, so a font comes back even when no name is found. One half of the pair is enough.
StyleFont resolve_style_font(std::string_view font_file, std::string_view big_font_file, bool vertical) {
  if (auto face = find_outline_face(font_file)) return StyleFont::outline_face(std::move(*face));
  const std::string_view main_name = trim_unicode_space(font_file);
  const std::string_view big_name = trim_unicode_space(big_font_file);
  ShxFontRef main;
  ShxFontRef big;
  // The stroke font's own name skips this search, yet a big font that is found still makes a pair.
  if (!main_name.empty() && !is_stroke_font_name(main_name)) main = find_shx_font(main_name);
  if (!big_name.empty()) big = find_shx_font(big_name);
  if (main || big) {
    const std::string_view found_big_name = big ? big_name : std::string_view{};
    auto pair = std::make_shared<const ShxFontPair>(ShxFontPair::make(main, big, found_big_name, vertical));
    return StyleFont::shx_pair(std::move(pair));
  }
  return StyleFont::stroke();
}

}  // namespace vorn::fonts
