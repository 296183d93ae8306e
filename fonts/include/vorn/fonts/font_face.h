// Outline fonts: the shared bytes of one font file, one face of it, and the
// glyph-level questions asked of a face (outlines at 1000 units per em,
// advances, cap height, character map, names). Glyphs come from one
// process-wide cache; nothing here fails: unusable font data gives empty answers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "vorn/geom/vec.h"

namespace vorn::fonts {

// The complete bytes of one font file, shared by every face built on it.
using FontBytes = std::vector<unsigned char>;
using FontData = std::shared_ptr<const FontBytes>;

struct OutlineGlyph;
struct GlyphKey;

// One TrueType/OpenType face: the file's bytes and the face index inside it.
struct FontFace {
  FontData data;
  std::uint32_t index = 0;

  // Same face for caching: same buffer (address and length) and index.
  friend bool operator==(const FontFace& a, const FontFace& b) {
    return a.data == b.data && a.index == b.index;
  }

  // The glyph of a key, through the process-wide glyph cache; never fails (an
  // unusable face gives the empty record).
  static std::shared_ptr<const OutlineGlyph> glyph_outline(const FontFace& face, GlyphKey key);
  // The face's glyph of a character, or for a character it lacks (white space
  // excepted) the glyph of the script-fallback face; else the not-found record.
  static std::shared_ptr<const OutlineGlyph> glyph_or_fallback(const FontFace& face, std::uint32_t character);
  // Cap height in the 1000-units-per-em space, at least 1.
  static double cap_height(const FontFace& face);
  // Advance of a glyph as a fraction of the em; none for unusable faces and zero advances.
  static std::optional<double> advance_per_mille(const FontFace& face, std::uint16_t glyph_id);
  static std::optional<std::uint16_t> glyph_index(const FontFace& face, std::uint32_t character);
  static std::optional<std::string> family_name(const FontFace& face);
  static bool has_glyph(const FontFace& face, std::uint32_t character);
  static bool has_joining_features(const FontFace& face);
  static std::vector<std::pair<bool, std::uint32_t>> nominal_glyphs(
      const FontFace& face, std::span<const std::uint32_t> characters);
};

using Contour = std::vector<geom::Vec2>;

// A cached outline glyph at 1000 units per em, y up.
struct OutlineGlyph {
  std::shared_ptr<const std::vector<Contour>> contours;  // closed contours
  std::uint64_t point_count = 0;
  double advance = 0.0;
  double cap_height = 1.0;
  std::optional<FontFace> face;  // absent only for the unusable-face record
  std::uint32_t glyph_id = 0;
  bool found = false;
};
using OutlineGlyphRef = std::shared_ptr<const OutlineGlyph>;

// What a caller asks for: a character through the character map, or a glyph id.
struct GlyphKey {
  enum class Kind : std::uint8_t { Char, GlyphId };
  Kind kind = Kind::Char;
  std::uint32_t value = 0;

  static GlyphKey character(std::uint32_t c) { return {Kind::Char, c}; }
  static GlyphKey glyph(std::uint32_t g) { return {Kind::GlyphId, g}; }
  friend bool operator==(const GlyphKey&, const GlyphKey&) = default;
};

// The glyph cache's running point total beside the total recounted over its entries
// (the two agree), and its number of entries.
struct GlyphCacheTotals {
  std::uint64_t running = 0;
  std::uint64_t recounted = 0;
  std::size_t entries = 0;
};
GlyphCacheTotals glyph_cache_totals();
// Face metrics at 1000 units per em: descent (negative below the baseline), units per em.
std::optional<double> face_descent(const FontFace& face);

// The user's cap heights of outline fonts by normalised PostScript name
// (VORN_CAP_HEIGHT, else TOLVERIN_CAP_HEIGHT), read once per process.
struct CapHeightSetting;
const CapHeightSetting& cap_height_setting();
std::optional<double> cap_height_for(const CapHeightSetting& setting, const std::string& normalised_name);
// The parsing step of the setting, for tests.
std::vector<std::pair<std::string, double>> parse_cap_height_setting(std::string_view value);

}  // namespace vorn::fonts
