// Outline-font services not yet backed by a font parser: every face counts as unusable.
#include "vorn/fonts/catalogue.h"
#include "vorn/fonts/font_face.h"
#include "vorn/fonts/outline_text.h"
#include "vorn/fonts/shaping.h"
#include "vorn/fonts/stroke_font.h"

namespace vorn::fonts {

// Gives a default glyph whatever the face or key, never a null pointer, so callers may read it
// without a test.
OutlineGlyphRef glyph_outline(const FontFace&, GlyphKey) { return std::make_shared<const OutlineGlyph>(); }
// Not zero, because callers divide a text height by it.
double cap_height(const FontFace&) { return 1.0; }
std::optional<double> advance_per_mille(const FontFace&, std::uint16_t) { return std::nullopt; }
std::optional<std::uint16_t> glyph_index(const FontFace&, std::uint32_t) { return std::nullopt; }
std::optional<std::string> family_name(const FontFace&) { return std::nullopt; }
bool has_glyph(const FontFace&, std::uint32_t) { return false; }
bool has_joining_features(const FontFace&) { return false; }
// One entry per character asked for, so the result can be indexed like the input: three characters
// give three entries of false and 0.
std::vector<std::pair<bool, std::uint32_t>> nominal_glyphs(const FontFace&, std::span<const std::uint32_t> c) {
  return std::vector<std::pair<bool, std::uint32_t>>(c.size(), {false, 0});
}
std::optional<double> face_descent(const FontFace&) { return std::nullopt; }
// Goes through glyph_outline, so it is not null either.
OutlineGlyphRef glyph_or_fallback(const FontFace& face, std::uint32_t c) { return glyph_outline(face, GlyphKey::character(c)); }
// Null here, unlike the two glyph functions above; a caller has to test it first.
OutlineGlyphRef fallback_glyph(char32_t) { return nullptr; }
std::optional<FontFace> find_outline_face(std::string_view) { return std::nullopt; }
std::optional<FontFace> match_bold_italic_face(std::string_view, bool, bool) { return std::nullopt; }
std::optional<FontFace> fallback_face_for_char(char32_t) { return std::nullopt; }
// The empty result is also how a face that cannot be opened is reported, so callers have one case
// to handle.
std::optional<double> measure_outline_text(const FontFace&, std::string_view, double, double) { return std::nullopt; }
std::optional<TextGeometry> outline_text_polylines(const FontFace&, std::string_view, std::uint8_t, double, double,
                                                   double) {
  return std::nullopt;
}
// Empty for every text, with or without a face.
std::optional<TextGeometry> shape_text_run(const std::optional<FontFace>&, std::string_view, std::uint8_t, double,
                                           double, double) {
  return std::nullopt;
}

}  // namespace vorn::fonts
