// Resolution of a text style's font names into the font every later step uses.
#include "vorn/fonts/style_font.h"

#include "vorn/fonts/catalogue.h"
#include "vorn/fonts/shx.h"
#include "vorn/fonts/stroke_font.h"

namespace vorn::fonts {

namespace {

std::string_view trim_ascii_and_white(std::string_view s) {
  auto is_space = [](unsigned char c) { return c == ' ' || (c >= 0x09 && c <= 0x0D); };
  while (!s.empty() && is_space(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && is_space(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

}  // namespace

StyleFont resolve_style_font(std::string_view font_file, std::string_view big_font_file, bool vertical) {
  if (auto face = find_outline_face(font_file)) return StyleFont::outline_face(std::move(*face));
  const std::string_view main_name = trim_ascii_and_white(font_file);
  const std::string_view big_name = trim_ascii_and_white(big_font_file);
  ShxFontRef main;
  ShxFontRef big;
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
