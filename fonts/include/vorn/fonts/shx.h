// SHX fonts in text: finding a font file by name on the SHX search path
// (VORN_SHXPATH, else TOLVERIN_SHXPATH), pairing a main font with a big font,
// mapping characters to shape numbers, and placing and measuring a line of
// drawing text in a pair. Nothing here fails: missing fonts give none and
// missing shapes are drawn with the built-in stroke font.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vorn/fonts/geometry.h"
#include "vorn/shx/font.h"

namespace vorn::fonts {

using ShxFontRef = std::shared_ptr<const shx::ShxFont>;

// --- lookup -----------------------------------------------------------------
std::optional<std::string> normalize_shx_name(std::string_view name);
std::vector<std::filesystem::path> split_shx_path(std::string_view value);
const std::vector<std::filesystem::path>& shx_search_path();
std::optional<std::vector<unsigned char>> read_shx_candidate(const std::filesystem::path& path);
// The loaded, shared font for a name, or none; misses are cached too.
ShxFontRef find_shx_font(std::string_view name);
// Searches the given directories without touching the process-wide cache.
ShxFontRef find_shx_font_in(std::string_view name, const std::vector<std::filesystem::path>& directories);

// --- pairs and shape numbers --------------------------------------------------
enum class ShxCodePage : std::uint8_t { EucKr, Big5, Gbk, ShiftJis };
enum class SingleBytePage : std::uint8_t { Windows1252, Windows1251, Ibm866 };

struct ShxFontPair {
  ShxCodePage code_page = ShxCodePage::Gbk;
  ShxFontRef main;
  ShxFontRef big;
  bool vertical = false;

  // The pair's constructor (`new` cannot name a function here); the big font's
  // code page is chosen from the name it was found under.
  static ShxFontPair make(ShxFontRef main, ShxFontRef big, std::string_view big_font_name, bool vertical_requested);
};

ShxCodePage big_font_code_page(std::string_view big_font_name, const shx::ShxFont& big);
std::optional<std::pair<const shx::ShxFont*, std::uint16_t>> shx_shape_number(const ShxFontPair& pair, char32_t c);
std::optional<std::pair<const shx::ShxFont*, std::uint16_t>> big_font_shape_number(const ShxFontPair& pair, char32_t c);
// Main font first for c <= U+00FF, U+2205 and U+2300; big font first otherwise.
std::optional<std::pair<const shx::ShxFont*, std::uint16_t>> shx_char_lookup(const ShxFontPair& pair, char32_t c);
std::optional<std::uint8_t> single_byte_code(char32_t c, SingleBytePage page, bool refuse_legacy_slots);
const shx::HebrewProbe& probe_hebrew_layout(const shx::ShxFont& font);

// --- placement ----------------------------------------------------------------
TextGeometry place_shx_glyphs(const ShxFontPair& pair, std::string_view text, double height, double width_factor,
                              double oblique);
double measure_shx_text(const ShxFontPair& pair, std::string_view text, double height, double width_factor);

}  // namespace vorn::fonts
