// Outline glyphs and metrics of a face at 1000 units per em, through one
// process-wide glyph cache.
#include "vorn/fonts/font_face.h"

#include <ft2build.h>
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>

#include "contour_pen_p.h"
#include "freetype_p.h"
#include "number_p.h"
#include "text_p.h"
#include "vorn/fonts/catalogue.h"
#include "vorn/fonts/special_codes.h"
#include "vorn/fonts/stroke_font.h"

namespace vorn::fonts {

// Loads a glyph through FreeType into contours, an advance and a cap height, and answers what
// characters, features and names a face has. A glyph request looks in the shared map under a
// reader lock, builds on a miss with no lock held, then stores under a writer lock. A character
// the face lacks goes to a per-thread memo, which asks the catalogue for another face and fetches
// its glyph by the same route. Cap heights can be overridden by font name from a table read once
// from the environment. The map and its point total change together under the writer lock, because
// the total decides when the map is emptied.
struct CapHeightSetting {
  std::unordered_map<std::string, double> heights;
};

namespace {

constexpr std::size_t kMaxFaceCacheEntries = 40000;
constexpr std::uint64_t kMaxCachePoints = 8000000;

// Identifies a glyph by the address of the font bytes, not their content, so two loaded copies of
// one font get separate entries. The index separates the faces of a collection.
struct CacheKey {
  const void* address;
  std::size_t length;
  std::uint32_t index;
  GlyphKey key;
  friend bool operator==(const CacheKey&, const CacheKey&) = default;
};

struct CacheKeyHash {
  std::size_t operator()(const CacheKey& k) const {
    std::size_t h = std::hash<const void*>{}(k.address);
    h ^= (k.length + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2));
    // Face index and key kind are shifted above the 32-bit value so that the three do not overlap
    // for ordinary indexes, then the multiplication spreads them over the word.
    h ^= ((static_cast<std::size_t>(k.index) << 33) ^ (static_cast<std::size_t>(k.key.kind) << 32) ^ k.key.value) *
         0x9E3779B97F4A7C15ull;
    return h;
  }
};

// The lock guards both the map and the total. The total is the sum of point_count over the stored
// glyphs.
struct FaceGlyphCache {
  std::shared_mutex lock;
  std::unordered_map<CacheKey, OutlineGlyphRef, CacheKeyHash> map;
  std::uint64_t point_total = 0;
};

FaceGlyphCache& glyph_cache() {
  static FaceGlyphCache* cache = new FaceGlyphCache;  // lives for the whole process
  return *cache;
}

// Travels through FreeType as the untyped user pointer of the four callbacks below, which feed its
// pen.
struct DecomposeState {
  detail::ContourPen pen;
  double scale = 1.0;
  // Narrowing to float and widening again gives coordinates single precision, the same rounding
  // the advance gets in build_glyph.
  double x(const FT_Vector* v) const { return static_cast<double>(static_cast<float>(v->x * scale)); }
  double y(const FT_Vector* v) const { return static_cast<double>(static_cast<float>(v->y * scale)); }
};

// Like the other callbacks it returns 0, which tells FreeType to go on; any other value would stop
// the decomposition.
int on_move(const FT_Vector* to, void* user) {
  auto* s = static_cast<DecomposeState*>(user);
  s->pen.move_to(s->x(to), s->y(to));
  return 0;
}
int on_line(const FT_Vector* to, void* user) {
  auto* s = static_cast<DecomposeState*>(user);
  s->pen.line_to(s->x(to), s->y(to));
  return 0;
}
int on_conic(const FT_Vector* c, const FT_Vector* to, void* user) {
  auto* s = static_cast<DecomposeState*>(user);
  s->pen.quad_to(s->x(c), s->y(c), s->x(to), s->y(to));
  return 0;
}
int on_cubic(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
  auto* s = static_cast<DecomposeState*>(user);
  s->pen.curve_to(s->x(c1), s->y(c1), s->x(c2), s->y(c2), s->x(to), s->y(to));
  return 0;
}

// FreeType selects a Unicode charmap when it opens a face and leaves the pointer null if there is
// none, so character lookups need this test first.
bool has_usable_cmap(FT_Face face) { return face->charmap != nullptr; }

// Tries four sources in turn: the configured height for the face's name, the OS/2 table, the top
// of the letter H, and a share of the ascender. It may load H into the face's glyph slot, so
// whatever the slot held before is lost.
double cap_height_of(FT_Face ft) {
  // Name ID 6 is the PostScript name. A configured height is returned as it stands, without
  // scaling from font units.
  const auto names = detail::sfnt_names(ft, 6, 1);
  if (!names.empty() && !names[0].empty()) {
    if (auto h = cap_height_for(cap_height_setting(), normalize_font_name(names[0]))) return *h;
  }
  const double k = detail::units_to_mille(ft);
  double result = 0.0;
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2));
  // sCapHeight exists from version 2 of the OS/2 table. With 2048 units per em, a value of 1434
  // gives about 700.2.
  if (os2 != nullptr && os2->version >= 2 && os2->sCapHeight > 0) {
    result = os2->sCapHeight * k;
  } else {
    bool from_h = false;
    if (has_usable_cmap(ft)) {
      const FT_UInt g = FT_Get_Char_Index(ft, 'H');
      if (g != 0 && FT_Load_Glyph(ft, g, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0 &&
          ft->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
        FT_BBox box{};
        // The control box also covers off-curve points, which makes no difference for an H drawn
        // with straight lines.
        FT_Outline_Get_CBox(&ft->glyph->outline, &box);
        const double top = box.yMax * k;
        if (std::isfinite(top) && top > 0.0) {
          result = top;
          from_h = true;
        }
      }
    }
    // With an ascender of 1900 at 2048 units per em this gives about 668.
    if (!from_h) result = 0.72 * ft->ascender * k;
  }
  // The negated comparison also catches NaN, so the result is at least 1.0 and can be used as a
  // divisor.
  if (!(result >= 1.0)) result = 1.0;
  return result;
}

// Returns a glyph even when nothing can be loaded: the contours are then empty and the advance
// stays at 500. A character without a mapping keeps glyph 0, so it carries the face's
// missing-glyph shape with found set to false.
OutlineGlyphRef build_glyph(const FontFace& face, FT_Face ft, GlyphKey key) {
  auto glyph = std::make_shared<OutlineGlyph>();
  std::uint32_t gid = 0;
  bool found = true;
  if (key.kind == GlyphKey::Kind::GlyphId) {
    gid = key.value;
  } else {
    // A character counts as found once the charmap gives a nonzero glyph, while a request by glyph
    // ID starts out as found.
    found = false;
    if (has_usable_cmap(ft)) {
      const FT_UInt g = FT_Get_Char_Index(ft, key.value);
      if (g != 0) {
        gid = g;
        found = true;
      }
    }
  }
  const double k = detail::units_to_mille(ft);
  DecomposeState state;
  state.scale = k;
  double advance = 500.0;
  // NO_SCALE keeps coordinates in font units, so the factor k alone brings them to the 1000-unit
  // space.
  if (gid < static_cast<std::uint32_t>(ft->num_glyphs) &&
      FT_Load_Glyph(ft, gid, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0) {
    advance = static_cast<double>(static_cast<float>(ft->glyph->metrics.horiAdvance * k));
    if (ft->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
      // The two trailing zeros are FreeType's shift and delta, which leave the coordinates
      // unchanged.
      const FT_Outline_Funcs funcs{on_move, on_line, on_conic, on_cubic, 0, 0};
      FT_Outline_Decompose(&ft->glyph->outline, &funcs, &state);
    }
  }
  // FreeType reports the start of each contour but not the end of the last one, so the pen is told
  // here, before its contours are moved out.
  state.pen.finish_contour();
  auto contours = std::make_shared<std::vector<Contour>>(std::move(state.pen.finished));
  std::uint64_t points = 0;
  for (const auto& c : *contours) points += c.size();
  glyph->contours = std::move(contours);
  glyph->point_count = points;
  glyph->advance = advance;
  // Must come after the advance and outline are taken, because measuring H reuses the same glyph
  // slot.
  glyph->cap_height = cap_height_of(ft);
  // Holding the face in the glyph keeps its font bytes alive while the entry is cached, so their
  // address in the key cannot be reused by another font.
  glyph->face = face;
  glyph->glyph_id = gid;
  glyph->found = found;
  return glyph;
}

}  // namespace

// Two threads that miss on the same key may both build the glyph. The later one replaces the
// entry, and references already handed out stay valid because ownership is shared.
OutlineGlyphRef FontFace::glyph_outline(const FontFace& face, GlyphKey key) {
  FaceGlyphCache& cache = glyph_cache();
  const CacheKey ck{face.data.get(), face.data ? face.data->size() : 0, face.index, key};
  {
    std::shared_lock lock(cache.lock);
    if (!cache.map.empty()) {
      if (const auto it = cache.map.find(ck); it != cache.map.end()) return it->second;
    }
  }
  FT_Face ft = detail::open_ft_face(face);
  // A face that cannot be opened yields a default glyph that is not cached, so the next request
  // tries to open it again.
  if (ft == nullptr) return std::make_shared<const OutlineGlyph>();
  OutlineGlyphRef glyph = build_glyph(face, ft, key);
  std::unique_lock lock(cache.lock);
  // The sum is taken before a duplicate's points are subtracted, so it can overstate the need but
  // not understate it.
  const std::uint64_t sum = cache.point_total + glyph->point_count;
  // The test sum < point_total detects unsigned wrap-around. With 7,999,900 points stored, a glyph
  // of 200 exceeds the limit: the map is emptied and the total restarts at 200. A glyph larger
  // than the whole limit is still stored, alone.
  if (cache.map.size() >= kMaxFaceCacheEntries || sum < cache.point_total || sum > kMaxCachePoints) {
    cache.map.clear();
    cache.point_total = 0;
  }
  if (const auto it = cache.map.find(ck); it != cache.map.end()) {
    // Another thread built the same glyph meanwhile: its points leave the total.
    cache.point_total -= std::min(cache.point_total, it->second->point_count);
    it->second = glyph;
  } else {
    cache.map.emplace(ck, glyph);
  }
  cache.point_total += glyph->point_count;
  return glyph;
}

// Recounts the points from the entries next to the running total; both are read under one lock, so
// they should agree.
GlyphCacheTotals glyph_cache_totals() {
  FaceGlyphCache& cache = glyph_cache();
  std::shared_lock lock(cache.lock);
  GlyphCacheTotals totals;
  totals.running = cache.point_total;
  totals.entries = cache.map.size();
  for (const auto& [key, glyph] : cache.map) totals.recounted += glyph->point_count;
  return totals;
}

double FontFace::cap_height(const FontFace& face) {
  FT_Face ft = detail::open_ft_face(face);
  if (ft == nullptr) return 1.0;
  return cap_height_of(ft);
}

// The sign is FreeType's, where a descender below the baseline is normally negative.
std::optional<double> face_descent(const FontFace& face) {
  FT_Face ft = detail::open_ft_face(face);
  if (ft == nullptr) return std::nullopt;
  return ft->descender * detail::units_to_mille(ft);
}

// The result is a fraction of the em: an advance of 556 gives 0.556. Glyphs with zero advance,
// such as many combining marks, give no value.
std::optional<double> FontFace::advance_per_mille(const FontFace& face, std::uint16_t glyph_id) {
  const OutlineGlyphRef g = FontFace::glyph_outline(face, GlyphKey::glyph(glyph_id));
  if (!g->found || !std::isfinite(g->advance) || g->advance <= 0.0) return std::nullopt;
  return g->advance / 1000.0;
}

std::optional<std::uint16_t> FontFace::glyph_index(const FontFace& face, std::uint32_t character) {
  FT_Face ft = detail::open_ft_face(face);
  if (ft == nullptr || !has_usable_cmap(ft)) return std::nullopt;
  const FT_UInt g = FT_Get_Char_Index(ft, character);
  // Glyph 0 means the character is not mapped; higher IDs must fit the 16-bit return type.
  if (g == 0 || g >= 65536) return std::nullopt;
  return static_cast<std::uint16_t>(g);
}

bool FontFace::has_glyph(const FontFace& face, std::uint32_t character) {
  FT_Face ft = detail::open_ft_face(face);
  return ft != nullptr && has_usable_cmap(ft) && FT_Get_Char_Index(ft, character) != 0;
}

// The result runs parallel to the input, with {false, 0} where a character is missing. The face is
// opened once for the whole span, and glyph IDs are not limited to 16 bits as in glyph_index.
std::vector<std::pair<bool, std::uint32_t>> FontFace::nominal_glyphs(
    const FontFace& face, std::span<const std::uint32_t> characters) {
  std::vector<std::pair<bool, std::uint32_t>> out(characters.size(), {false, 0});
  FT_Face ft = detail::open_ft_face(face);
  if (ft == nullptr || !has_usable_cmap(ft)) return out;
  for (std::size_t i = 0; i < characters.size(); ++i) {
    const FT_UInt g = FT_Get_Char_Index(ft, characters[i]);
    if (g != 0) out[i] = {true, g};
  }
  return out;
}

// Looks for the feature tags that shape initial, medial and final letter forms, as in Arabic. Only
// the tags are read, not which scripts use them.
bool FontFace::has_joining_features(const FontFace& face) {
  FT_Face ft = detail::open_ft_face(face);
  if (ft == nullptr) return false;
  const auto table = detail::sfnt_table(ft, TTAG_GSUB);
  // The version 1.0 GSUB header takes 10 bytes, and the offset of its feature list is at byte 6.
  if (!table || table->size() < 10) return false;
  const auto& t = *table;
  auto u16 = [&](std::size_t at) { return static_cast<std::size_t>((t[at] << 8) | t[at + 1]); };
  const std::size_t list = u16(6);
  if (list == 0 || list > t.size() || list + 2 > t.size()) return false;
  const std::size_t count = u16(list);
  // Each record is a 4-byte tag and a 2-byte offset. A list at 30 with two records needs 30 + 2 +
  // 12 = 44 bytes, and its tags start at 32 and 38.
  if (list + 2 + count * 6 > t.size()) return false;
  for (std::size_t i = 0; i < count; ++i) {
    const std::string_view tag(reinterpret_cast<const char*>(t.data() + list + 2 + i * 6), 4);
    if (tag == "init" || tag == "medi" || tag == "fina") return true;
  }
  return false;
}

std::optional<std::string> FontFace::family_name(const FontFace& face) {
  FT_Face ft = detail::open_ft_face(face);
  if (ft == nullptr) return std::nullopt;
  // ID 16 is the typographic family and ID 1 the older family name, used when the first is absent
  // or blank after cleaning.
  for (unsigned id : {16u, 1u}) {
    const auto names = detail::sfnt_names(ft, id, 1);
    if (names.empty()) continue;
    std::string cleaned;
    std::size_t kept = 0;
    bool blank = true;
    for (char32_t c : detail::code_points(names[0])) {
      // Control characters are dropped before the limit is tested, so they do not use up any of
      // the 80 places. The limit counts code points, so no character is cut in half.
      if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) continue;
      if (kept == 80) break;
      ++kept;
      if (!is_white_space(c)) blank = false;
      utf8_append(cleaned, c);
    }
    if (!cleaned.empty() && !blank) return cleaned;
  }
  return std::nullopt;
}

// White space is not sought elsewhere, since it has nothing to draw. If no other face helps, the
// caller gets the face's own result with found still false.
OutlineGlyphRef FontFace::glyph_or_fallback(const FontFace& face, std::uint32_t character) {
  OutlineGlyphRef g = FontFace::glyph_outline(face, GlyphKey::character(character));
  if (g->found || is_white_space(character)) return g;
  if (OutlineGlyphRef fb = fallback_glyph(character)) return fb;
  return g;
}

namespace {

// Fallback glyphs already asked for on this thread. A text asks for the glyph of
// each of its characters several times (measured per word, then drawn), so the
// repeats are answered here without the catalogue's lock. The catalogue never
// changes a character's fallback face once found, so the answer stays the same.
// Bounded like the glyph cache: emptied whole past its entry or point limit.
struct FallbackMemo {
  // A null value records that no fallback exists, so failed searches are remembered too.
  std::unordered_map<char32_t, OutlineGlyphRef> glyphs;
  std::uint64_t points = 0;
};

constexpr std::size_t kMaxMemoEntries = 4096;
constexpr std::uint64_t kMaxMemoPoints = 1000000;

OutlineGlyphRef find_fallback_glyph(char32_t c) {
  const auto face = fallback_face_for_char(c);
  // Testing the charmap first keeps a missing-glyph shape from being built and cached for a face
  // that lacks the character.
  if (!face || !FontFace::has_glyph(*face, c)) return nullptr;
  OutlineGlyphRef g = FontFace::glyph_outline(*face, GlyphKey::character(c));
  return g->found ? g : nullptr;
}

}  // namespace

OutlineGlyphRef fallback_glyph(char32_t c) {
  thread_local FallbackMemo memo;
  if (const auto it = memo.glyphs.find(c); it != memo.glyphs.end()) return it->second;
  OutlineGlyphRef g = find_fallback_glyph(c);
  const std::uint64_t points = g ? g->point_count : 0;
  // A null answer adds no points but takes up an entry. With 999,950 points held, a glyph of 100
  // empties the memo first and is then stored.
  if (memo.glyphs.size() >= kMaxMemoEntries || memo.points + points > kMaxMemoPoints) {
    memo.glyphs.clear();
    memo.points = 0;
  }
  memo.glyphs.emplace(c, g);
  memo.points += points;
  return g;
}

// Reads "name=height" pairs separated by semicolons and skips malformed ones. For example,
// "abc=716;def;ghi=0.5" yields one pair, because the second piece has no equals sign and the third
// is below 1.0.
std::vector<std::pair<std::string, double>> parse_cap_height_setting(std::string_view value) {
  std::vector<std::pair<std::string, double>> out;
  while (true) {
    const std::size_t semi = value.find(';');
    const std::string_view piece = value.substr(0, semi);
    const std::size_t eq = piece.find('=');
    if (eq != std::string_view::npos) {
      const auto number = detail::parse_finite(trim_unicode_space(piece.substr(eq + 1)));
      const std::string_view name = trim_unicode_space(piece.substr(0, eq));
      if (number && std::isfinite(*number) && *number >= 1.0 && !name.empty())
        out.emplace_back(normalize_font_name(name), *number);
    }
    if (semi == std::string_view::npos) break;
    value.remove_prefix(semi + 1);
  }
  return out;
}

// The lambda runs once, at first use and with thread-safe initialisation, so later changes to the
// environment have no effect.
const CapHeightSetting& cap_height_setting() {
  static const CapHeightSetting setting = [] {
    CapHeightSetting s;
    const char* value = nullptr;
    for (const char* name : {"VORN_CAP_HEIGHT", "TOLVERIN_CAP_HEIGHT"}) {
      const char* v = std::getenv(name);
      if (v == nullptr) continue;
      std::string_view text(v);
      std::size_t pos = 0;
      bool valid = true;
      while (pos < text.size()) {
        char32_t c = 0;
        // A decoded length of 0 marks invalid UTF-8. The whole variable is then passed over and
        // the next name is tried; the first valid one wins and the two are not merged.
        const std::size_t len = utf8_decode_at(text, pos, c);
        if (len == 0) {
          valid = false;
          break;
        }
        pos += len;
      }
      if (valid) {
        value = v;
        break;
      }
    }
    // Assigning by name lets a later pair for the same font replace an earlier one.
    if (value != nullptr)
      for (auto& [name, height] : parse_cap_height_setting(value)) s.heights[name] = height;
    return s;
  }();
  return setting;
}

// The lookup is exact, so the name must already have gone through normalize_font_name, as the
// stored keys have.
std::optional<double> cap_height_for(const CapHeightSetting& setting, const std::string& normalised_name) {
  const auto it = setting.heights.find(normalised_name);
  if (it == setting.heights.end()) return std::nullopt;
  return it->second;
}

}  // namespace vorn::fonts
