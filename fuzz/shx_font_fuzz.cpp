// Loads arbitrary bytes as an SHX font, renders its shapes through the glyph
// cache and places a line of text with it as main and as big font.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "vorn/fonts/shx.h"
#include "vorn/shx/shape.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto loaded = vorn::shx::load_shx_font(std::span<const unsigned char>(data, size));
  if (!loaded.ok()) return 0;
  const vorn::fonts::ShxFontRef font(std::move(loaded).value());
  std::size_t rendered = 0;
  for (const auto& [number, record] : font->shapes) {
    if (++rendered > 300) break;
    (void)vorn::shx::glyph_cache_get(*font, number, false);
    (void)vorn::shx::glyph_cache_get(*font, number, true);
  }
  const auto as_main = vorn::fonts::ShxFontPair::make(font, nullptr, "", true);
  const auto as_big = vorn::fonts::ShxFontPair::make(nullptr, font, "bigfont.shx", false);
  for (const auto* pair : {&as_main, &as_big}) {
    (void)vorn::fonts::place_shx_glyphs(*pair, "Ab%%c1\u00B0\u05D0\u4E9C", 2.5, 0.8, 0.2);
    (void)vorn::fonts::measure_shx_text(*pair, "Ab%%uz", 2.5, 0.8);
  }
  return 0;
}
