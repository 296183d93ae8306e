#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cmath>
#include <fstream>
#include <iterator>
#include <numbers>
#include <optional>
#include <random>
#include <thread>
#include <tuple>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include "catalogue_p.h"
#include "test_fonts.h"
#include "text_p.h"
#include "vorn/base/utf8.h"
#include "vorn/fonts/bidi.h"
#include "vorn/fonts/catalogue.h"
#include "vorn/fonts/font_face.h"
#include "vorn/fonts/outline_text.h"
#include "vorn/fonts/shaping.h"
#include "vorn/fonts/special_codes.h"
#include "vorn/fonts/stroke_font.h"
#include "vorn/fonts/style_font.h"
#include "vorn/fonts/text_line.h"

namespace vorn::fonts {
namespace {

using testing::kDejaVuDir;
using testing::kThaiDir;

FontFace dejavu() {
  auto face = find_outline_face("DejaVuSans.ttf");
  EXPECT_TRUE(face.has_value());
  return face.value_or(FontFace{});
}

// The first face of a font file read whole; none when the file cannot be read.
std::optional<FontFace> face_of_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  auto bytes = std::make_shared<const FontBytes>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return FontFace{std::move(bytes), 0};
}

// A face with PostScript (CFF) outlines, whose curves are cubic.
const std::filesystem::path kCffFont = "/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf";

TEST(FontNames, NormaliseAndPenalise) {
  // Each character is lowered on its own by its full mapping: a final capital
  // sigma becomes the plain small sigma, a dotted capital I two characters;
  // characters below U+00C0 other than A to Z stay.
  const std::pair<const char*, const char*> names[] = {
      {"Noto Sans-CJK_SC", "notosanscjksc"},
      {"\u00C9TOILE", "\u00E9toile"},
      {"\u039F\u0394\u039F\u03A3", "\u03BF\u03B4\u03BF\u03C3"},
      {"\u0130ZMIR", "i\u0307zmir"},
      {"\u00B5M \u00BD", "\u00B5m\u00BD"},
  };
  for (const auto& [name, normalised] : names) EXPECT_EQ(normalize_font_name(name), normalised) << name;
  EXPECT_EQ(style_word_penalty("Arial Bold Italic", ""), 2u);
  EXPECT_EQ(style_word_penalty("DejaVu Sans SemiBold", ""), 2u);
  EXPECT_EQ(style_word_penalty("DejaVu Sans SemiBold", "dejavusanssemibold"), 0u);
  EXPECT_EQ(style_word_penalty("Roboto ExtraLight", "roboto"), 1u);
}

TEST(FontNames, MetricSubstitutes) {
  struct Case {
    const char* file;
    std::optional<std::string_view> want;
  };
  const Case cases[] = {{"LiberationSans-Bold.ttf", "arialbd.ttf"},
                        {"/usr/share/fonts/truetype/liberation/LiberationSerif-BoldItalic.ttf", "timesbi.ttf"},
                        {"C:\\Fonts\\DejaVuSansMono-Oblique.ttf", "couri.ttf"},
                        {"DejaVuSans.ttf", "verdana.ttf"},
                        {"\u00A0LiberationSans-Bold.ttf\u3000", "arialbd.ttf"},
                        {"OpenSans-Italic", "ariali.ttf"},
                        {"LiberationSansNarrow-Bold.ttf", std::nullopt},
                        {"DejaVuSansCondensed.ttf", std::nullopt},
                        {"LiberationSans-Bold.woff2", std::nullopt},
                        {"Arial.ttf", std::nullopt},
                        {"LiberationSans.otf", "arial.ttf"},  // ".otf" is cut like ".ttf"
                        {"Liberation_Serif_Italic.ttf", "timesi.ttf"},  // "_" is dropped like "-" and " "
                        {"LiberationMono.ttf.ttf", std::nullopt}};  // the suffix is cut once; a "." is left
  for (const auto& c : cases) EXPECT_EQ(metric_substitute_file(c.file), c.want) << c.file;
}

// Where two folders hold a file of the same name key, the file of the folder
// listed first is the one the name stands for.
TEST(FontCatalogue, TheEarlierFolderKeepsAName) {
  VORN_REQUIRE_FONT_DIR(kDejaVuDir);
  VORN_REQUIRE_FONT_DIR(testing::kLiberationDir);
  const auto face = find_outline_face("DejaVuSans.ttf");
  ASSERT_TRUE(face.has_value());
  const auto names = face_names(*face);
  EXPECT_NE(std::find(names.begin(), names.end(), "dejavusans"), names.end());
  EXPECT_EQ(std::find(names.begin(), names.end(), "liberationsans"), names.end());
}

TEST(FontFaces, RejectsShortAndUnknownData) {
  EXPECT_TRUE(font_faces(std::make_shared<const FontBytes>(FontBytes{0, 1, 0, 0})).empty());
  FontBytes woff(64, 0);
  woff[0] = 'w';
  woff[1] = 'O';
  woff[2] = 'F';
  woff[3] = 'F';
  EXPECT_TRUE(font_faces(std::make_shared<const FontBytes>(woff)).empty());
  FontBytes ttc(16, 0);
  ttc[0] = 't';
  ttc[1] = 't';
  ttc[2] = 'c';
  ttc[3] = 'f';
  ttc[11] = 40;  // declares 40 fonts it cannot hold
  EXPECT_TRUE(font_faces(std::make_shared<const FontBytes>(ttc)).empty());
}

// A single font is recognised by its signature alone: TrueType (0x00010000 or
// "true") and OpenType with CFF outlines ("OTTO"); other signatures give none.
TEST(FontFaces, SingleFontSignatures) {
  const std::pair<std::string, std::size_t> cases[] = {
      {std::string("\0\1\0\0", 4), 1}, {"OTTO", 1}, {"true", 1}, {"typ1", 0}, {"wOF2", 0}, {std::string("\0\1\0\1", 4), 0}};
  for (const auto& [signature, faces] : cases) {
    FontBytes bytes(12, 0);
    std::copy(signature.begin(), signature.end(), bytes.begin());
    EXPECT_EQ(font_faces(std::make_shared<const FontBytes>(bytes)).size(), faces) << signature;
  }
}

TEST(FontFaces, FaceNamesComeInNameIdOrder) {
  VORN_REQUIRE_FONT_DIR(kDejaVuDir);
  std::ifstream in(kDejaVuDir / "DejaVuSans-Bold.ttf", std::ios::binary);
  const FontBytes font((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The file holds a Macintosh and a Windows record of each name, in the table
  // order family, full name, typographic family: the family names (ID 1) come
  // first, then the typographic family (ID 16), then the full names (ID 4).
  const std::vector<std::string> expected = {"dejavusans", "dejavusans",     "dejavusans",
                                             "dejavusans", "dejavusansbold", "dejavusansbold"};
  EXPECT_EQ(face_names(FontFace{std::make_shared<const FontBytes>(font), 0}), expected);
}

// The family name is the first typographic family record (name ID 16) when it
// holds a visible character once control characters are dropped, else the
// first family record (ID 1). The ID 16 records of the file are patched.
TEST(FontFaces, FamilyNamePrefersTheTypographicFamily) {
  VORN_REQUIRE_FONT_DIR(kDejaVuDir);
  std::ifstream in(kDejaVuDir / "DejaVuSans-Bold.ttf", std::ios::binary);
  const FontBytes original((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(original.size(), 12u);
  enum class Patch { FirstLetter, Controls, Spaces };
  const std::pair<Patch, const char*> cases[] = {
      {Patch::FirstLetter, "XejaVu Sans"}, {Patch::Controls, "DejaVu Sans"}, {Patch::Spaces, "DejaVu Sans"}};
  for (const auto& [patch, family] : cases) {
    SCOPED_TRACE(family);
    FontBytes font = original;
    const auto u16 = [&](std::size_t at) -> std::size_t { return (std::size_t{font[at]} << 8) | font[at + 1]; };
    const auto u32 = [&](std::size_t at) -> std::size_t { return (u16(at) << 16) | u16(at + 2); };
    std::size_t name = 0;
    for (std::size_t t = 0; t < u16(4); ++t)
      if (std::string_view(reinterpret_cast<const char*>(&font[12 + 16 * t]), 4) == "name") name = u32(12 + 16 * t + 8);
    ASSERT_NE(name, 0u);
    const std::size_t strings = name + u16(name + 4);
    int patched = 0;
    for (std::size_t r = 0; r < u16(name + 2); ++r) {
      const std::size_t rec = name + 6 + 12 * r;
      if (u16(rec + 6) != 16) continue;
      const std::size_t unit = u16(rec) == 1 ? 1 : 2;  // Macintosh records are single bytes
      unsigned char* text = &font[strings + u16(rec + 10)];
      const std::size_t length = u16(rec + 8);
      for (std::size_t i = unit - 1; i < length; i += unit) {
        if (patch == Patch::FirstLetter && i == unit - 1) text[i] = 'X';
        if (patch == Patch::Controls) text[i] = 0x09;
        if (patch == Patch::Spaces) text[i] = ' ';
      }
      ++patched;
    }
    ASSERT_GT(patched, 0);
    EXPECT_EQ(FontFace::family_name(FontFace{std::make_shared<const FontBytes>(std::move(font)), 0}), family);
  }
}

// A glyph id the face does not have gives the default advance of 500 per mille.
TEST(FontFaces, GlyphBeyondTheFaceHasTheDefaultAdvance) {
  VORN_REQUIRE_FONT_DIR(kDejaVuDir);
  const FontFace face = dejavu();
  const OutlineGlyphRef g = FontFace::glyph_outline(face, GlyphKey::glyph(65535));
  EXPECT_EQ(g->advance, 500.0);
  EXPECT_EQ(FontFace::advance_per_mille(face, 65535), 0.5);
}

// Windows and Unicode name records are UTF-16BE: a surrogate pair is one
// character, and a surrogate without its partner becomes U+FFFD.
TEST(FontFaces, FaceNamesDecodeSurrogatePairs) {
  VORN_REQUIRE_FONT_DIR(kDejaVuDir);
  std::ifstream in(kDejaVuDir / "DejaVuSans-Bold.ttf", std::ios::binary);
  FontBytes font((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(font.size(), 12u);
  const auto u16 = [&](std::size_t at) -> std::size_t { return (std::size_t{font[at]} << 8) | font[at + 1]; };
  const auto u32 = [&](std::size_t at) -> std::size_t { return (u16(at) << 16) | u16(at + 2); };
  std::size_t name = 0;
  for (std::size_t t = 0; t < u16(4); ++t) {
    if (std::string_view(reinterpret_cast<const char*>(&font[12 + 16 * t]), 4) == "name") name = u32(12 + 16 * t + 8);
  }
  ASSERT_NE(name, 0u);
  const std::size_t strings = name + u16(name + 4);
  int patched = 0;
  for (std::size_t r = 0; r < u16(name + 2); ++r) {
    const std::size_t rec = name + 6 + 12 * r;
    if (u16(rec) != 3 || u16(rec + 8) < 4) continue;
    unsigned char* text = &font[strings + u16(rec + 10)];
    if (u16(rec + 6) == 1) {
      // "De" becomes U+20000, written as the pair D840 DC00.
      const unsigned char pair[4] = {0xD8, 0x40, 0xDC, 0x00};
      std::copy(pair, pair + 4, text);
      ++patched;
    } else if (u16(rec + 6) == 4) {
      // "D" becomes a high surrogate followed by "e", which is no low surrogate.
      text[0] = 0xD8;
      text[1] = 0x00;
      ++patched;
    }
  }
  ASSERT_EQ(patched, 2);
  const std::vector<std::string> expected = {"dejavusans",     "\U00020000javusans", "dejavusans",
                                             "dejavusans",     "dejavusansbold",     "\uFFFDejavusansbold"};
  EXPECT_EQ(face_names(FontFace{std::make_shared<const FontBytes>(std::move(font)), 0}), expected);
}

TEST(FontFaces, CollectionsYieldAtMostTheirFirst32Faces) {
  VORN_REQUIRE_FONT_DIR(kDejaVuDir);
  std::ifstream in(kDejaVuDir / "DejaVuSans.ttf", std::ios::binary);
  const FontBytes font((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(font.size(), 12u);
  // A collection of one font listed `count` times: the font follows the offset table, so its
  // table offsets (counted from the start of the file) move by the header's length.
  auto collection = [&](std::uint32_t count) {
    const std::uint32_t header = 12 + 4 * count;
    auto put32 = [](FontBytes& b, std::size_t at, std::uint32_t v) {
      for (int k = 0; k < 4; ++k) b[at + k] = static_cast<unsigned char>(v >> (24 - 8 * k));
    };
    FontBytes b(header, 0);
    b[0] = 't';
    b[1] = 't';
    b[2] = 'c';
    b[3] = 'f';
    b[5] = 1;
    put32(b, 8, count);
    for (std::uint32_t i = 0; i < count; ++i) put32(b, 12 + 4 * i, header);
    FontBytes moved = font;
    const unsigned tables = (moved[4] << 8) | moved[5];
    for (unsigned t = 0; t < tables; ++t) {
      const std::size_t at = 12 + 16 * t + 8;
      const std::uint32_t offset = (std::uint32_t{moved[at]} << 24) | (moved[at + 1] << 16) | (moved[at + 2] << 8) | moved[at + 3];
      put32(moved, at, offset + header);
    }
    b.insert(b.end(), moved.begin(), moved.end());
    return std::make_shared<const FontBytes>(std::move(b));
  };
  struct Case {
    std::uint32_t declared;
    std::uint32_t faces;
  };
  for (const Case c : {Case{1, 1}, Case{3, 3}, Case{32, 32}, Case{40, 32}}) {
    const auto faces = font_faces(collection(c.declared));
    ASSERT_EQ(faces.size(), c.faces) << c.declared;
    EXPECT_EQ(faces.back().index, c.faces - 1);
    EXPECT_EQ(FontFace::family_name(faces.back()), "DejaVu Sans");
  }
}

TEST(OutlineFaceResolution, RefusesShxAndStrokeNamesAndFindsInstalledFaces) {
  for (const char* name : {"", "   ", ".ttf", "romans.shx", "ROMANS.SHX", "txt", "Simplex", "Vorn Stroke"})
    EXPECT_FALSE(find_outline_face(name).has_value()) << name;
  VORN_REQUIRE_FONT_DIR(kDejaVuDir);
  const auto plain = find_outline_face("  DejaVuSans.TTF ");
  ASSERT_TRUE(plain.has_value());
  EXPECT_EQ(FontFace::family_name(*plain), "DejaVu Sans");
  const auto by_family = find_outline_face("DejaVu Sans");
  ASSERT_TRUE(by_family.has_value());
  EXPECT_EQ(by_family->data, plain->data);
  const auto bold = find_outline_face("DejaVu Sans Bold");
  ASSERT_TRUE(bold.has_value());
  const auto names = face_names(*bold);
  EXPECT_NE(std::find(names.begin(), names.end(), "dejavusansbold"), names.end());
  // DejaVu Sans names its slanted faces "Oblique", so only the serif family has a bold italic.
  EXPECT_FALSE(match_bold_italic_face("DejaVu Sans", true, true).has_value());
  const auto bold_italic = match_bold_italic_face("DejaVu Serif", true, true);
  ASSERT_TRUE(bold_italic.has_value());
  EXPECT_EQ(FontFace::family_name(*bold_italic), "DejaVu Serif");
  EXPECT_FALSE(match_bold_italic_face("DejaVu Sans", false, false).has_value());
  EXPECT_FALSE(find_outline_face("fonts/arial.ttf").has_value());
}

TEST(OutlineFaceResolution, RefusedNamesStayOutOfTheCacheWhichEmptiesWhenFull) {
  auto resolved_size = [] { return detail::font_catalogue().catalogue.resolved.size(); };
  auto cached = [](const std::string& key) { return detail::font_catalogue().catalogue.resolved.contains(key); };
  const std::size_t before = resolved_size();
  struct Refused {
    const char* name;
    const char* key;
  };
  for (const Refused r : {Refused{"", ""}, Refused{"   ", ""}, Refused{".ttf", ""}, Refused{"romans.shx", "romans.shx"},
                          Refused{"ROMANS.SHX", "romans.shx"}, Refused{"txt", "txt"}, Refused{"Simplex", "simplex"},
                          Refused{"romans", "romans"}, Refused{"Vorn Stroke", "vorn stroke"},
                          Refused{"a.SHX.ttf", "a.shx"}, Refused{"fonts/romans.shx/", "fonts/romans.shx/"}}) {
    EXPECT_FALSE(find_outline_face(r.name).has_value()) << r.name;
    EXPECT_FALSE(cached(r.key)) << r.name;
  }
  EXPECT_EQ(resolved_size(), before);
  // The three name patterns of a bold or italic family, each remembered under its key.
  EXPECT_FALSE(match_bold_italic_face("Qzx", true, true).has_value());
  EXPECT_FALSE(match_bold_italic_face("Qzx", false, true).has_value());
  for (const char* key : {"qzx bold italic", "qzx-bolditalic", "qzxbd", "qzx italic", "qzx-italic", "qzxi"})
    EXPECT_TRUE(cached(key)) << key;
  const std::size_t with_patterns = resolved_size();
  EXPECT_FALSE(match_bold_italic_face("Qzx", false, false).has_value());
  EXPECT_EQ(resolved_size(), with_patterns);
  // Keys of four bytes never reach the similar-name search, so filling is cheap.
  const std::string digits = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::size_t next = 0;
  auto new_key = [&] {
    const std::size_t i = next++;
    return std::string("q") + digits[i / 1296 % 36] + digits[i / 36 % 36] + digits[i % 36];
  };
  // Bounded, so that a cache emptied below its limit fails here instead of filling forever.
  for (int i = 0; i < 5000 && resolved_size() < 4096; ++i) find_outline_face(new_key());
  ASSERT_EQ(resolved_size(), 4096u);
  find_outline_face(new_key());
  EXPECT_EQ(resolved_size(), 1u);
}

TEST(OutlineFaceResolution, SimilarNamesFindTheFaceThatDeclaresTheName) {
  VORN_REQUIRE_FONT_DIR(kDejaVuDir);
  // The first word "dej" is too short for word candidates: only the shared prefix of
  // "dejavusansbold" with the name key "dejavusans-bold" can find the face.
  const auto face = find_outline_face("Dej aVuSans Bold");
  ASSERT_TRUE(face.has_value());
  const auto names = face_names(*face);
  EXPECT_NE(std::find(names.begin(), names.end(), "dejavusansbold"), names.end());
  // A face that declares the family alone serves a request of the family and "Regular".
  const auto regular = find_outline_face("DejaVu Serif Regular");
  ASSERT_TRUE(regular.has_value());
  EXPECT_EQ(FontFace::family_name(*regular), "DejaVu Serif");
  EXPECT_EQ(regular->data, find_outline_face("DejaVuSerif.ttf")->data);
  // A target shorter than five bytes is never matched by similar names.
  EXPECT_FALSE(find_outline_face("Dej").has_value());
}

// The similar names tried for a request, from a catalogue of made-up name
// keys: prefix candidates ranked by style-word penalty, shared length and name
// (at most 6), then word candidates ranked by penalty, length and name (at most 24).
TEST(OutlineFaceResolution, SimilarNameCandidatesAreRankedAndCapped) {
  FontFileMap names;
  for (const char* n : {"gammasans", "gamma-sans-bold", "gammasans-boldmono", "gammasanslight", "gamm_a_x", "gamma",
                        "gammb", "gammasansbolditalic", "gammasansblack", "gamma sans b", "gammathin", "beta",
                        "betamono", "betasans-bold", "bet", "\xC3\xA9" "clair-bold", "\xC3\xA9" "clairsans",
                        "\xC3\xA9" "claz",
                        "\xFF" "abcdz", "abcdz"})
    names.emplace(n, "/nonexistent");
  for (int i = 0; i < 30; ++i) names.emplace("zeta" + std::string(i < 10 ? "0" : "") + std::to_string(i), "/x");
  const auto index = detail::build_name_index(names);
  struct Case {
    const char* key;
    std::vector<std::string> candidates;
  };
  std::vector<std::string> zeta;
  for (int i = 0; i < 24; ++i) zeta.push_back("zeta" + std::string(i < 10 ? "0" : "") + std::to_string(i));
  const Case cases[] = {
      // Penalty 0 first (by shared length, then name), then penalty 1; the
      // rest come back as word candidates ("gammax" starts with "gamma" too).
      {"gamma sans bold",
       {"gamma-sans-bold", "gamma sans b", "gammasans", "gamm_a_x", "gamma", "gammasans-boldmono", "gammathin",
        "gammasansblack", "gammasanslight", "gammasansbolditalic"}},
      // A style word of the request costs nothing: "bolditalic" ranks first.
      {"gammasans bold italic",
       {"gammasansbolditalic", "gamma-sans-bold", "gamma sans b", "gammasans", "gamm_a_x", "gamma",
        "gammasansblack", "gammasanslight", "gammasans-boldmono"}},
      // A first word of four characters adds names that share only four.
      {"beta sans", {"betasans-bold", "beta", "betamono"}},
      {"bet sans", {}},
      // A byte that starts no character does not end the first word.
      {"beta\xFF sans", {}},
      {"beta", {}},
      // Shared lengths count code points ("\xC3\xA9" "claz" shares five bytes but
      // four characters), and an invalid byte is U+FFFD.
      {"\xC3\xA9" "clair bold", {"\xC3\xA9" "clair-bold", "\xC3\xA9" "clairsans"}},
      {"\xFE" "abcd bold", {"\xFF" "abcdz"}},
      {"zeta qq", zeta},
  };
  for (const Case& c : cases) EXPECT_EQ(detail::similar_name_candidates(index, c.key), c.candidates) << c.key;
}

// The similar names of a request found the plain way: every name normalised
// and compared with the request, ranked and capped as the look-up rules state.
// `names` may hold a name twice (every key of sources, then every key of
// font_data). The catalogue's index must give exactly this list.
std::vector<std::string> similar_names_by_full_comparison(const std::vector<std::string>& names,
                                                          const std::string& key) {
  const std::string target = normalize_font_name(key);
  if (target.size() < 5) return {};
  const std::vector<char32_t> target_points = detail::code_points(target);
  std::vector<std::tuple<unsigned, std::size_t, std::string>> prefix;
  for (const std::string& name : names) {
    const std::vector<char32_t> points = detail::code_points(normalize_font_name(name));
    std::size_t p = 0;
    while (p < points.size() && p < target_points.size() && points[p] == target_points[p]) ++p;
    if (p >= 5) prefix.emplace_back(style_word_penalty(name, target), p, name);
  }
  std::sort(prefix.begin(), prefix.end(), [](const auto& a, const auto& b) {
    if (std::get<0>(a) != std::get<0>(b)) return std::get<0>(a) < std::get<0>(b);
    if (std::get<1>(a) != std::get<1>(b)) return std::get<1>(a) > std::get<1>(b);
    return std::get<2>(a) < std::get<2>(b);
  });
  std::vector<std::string> list;
  for (const auto& entry : prefix) {
    if (!list.empty() && list.back() == std::get<2>(entry)) continue;
    list.push_back(std::get<2>(entry));
    if (list.size() == 6) break;
  }
  // The first word ends at the first white-space character; a byte that
  // starts no character is not white space.
  std::size_t word_bytes = 0;
  while (word_bytes < key.size()) {
    char32_t ch = 0;
    const std::size_t len = utf8_decode_at(key, word_bytes, ch);
    if (len != 0 && is_white_space(ch)) break;
    word_bytes += len == 0 ? 1 : len;
  }
  const std::string word = normalize_font_name(std::string_view(key).substr(0, word_bytes));
  if (detail::code_points(word).size() < 4) return list;
  std::vector<std::tuple<unsigned, std::size_t, std::string>> words;
  for (const std::string& name : names) {
    if (!normalize_font_name(name).starts_with(word)) continue;
    if (std::find(list.begin(), list.end(), name) != list.end()) continue;
    words.emplace_back(style_word_penalty(name, target), name.size(), name);
  }
  std::sort(words.begin(), words.end());
  std::size_t added = 0;
  for (std::size_t i = 0; i < words.size() && added < 24; ++i) {
    if (i > 0 && std::get<2>(words[i]) == std::get<2>(words[i - 1])) continue;
    list.push_back(std::get<2>(words[i]));
    ++added;
  }
  return list;
}

// Names built from pieces that make the sorted index awkward: style words,
// separators the normalisation drops, upper case, non-ASCII letters whose
// lower case has another length (É, İ, Σ), a 4-byte character, white space
// other than a space, stray and cut UTF-8 bytes; empty and one-piece names too.
std::string awkward_font_name(std::mt19937& rng, std::size_t max_pieces) {
  static const char* const pieces[] = {
      "gamma", "gam",  "gamm", "sans", "serif", "bold", "italic", "light", "semibold", "mono", "thin",
      "black", "oblique", "condensed", "medium", "heavy", "a", "b", "x", "1", " ", " ", "-", "_", "G",
      "GAMMA", "Sans", "\xC3\xA9", "\xC3\x89", "\xC4\xB0", "\xC3\x9F", "\xCE\xA3", "\xF0\x9F\x98\x80",
      "\xE2\x80\x83", "\t", "\xFF", "\xC3", "\xEF\xBF\xBD"};
  std::string name;
  const std::size_t n = std::uniform_int_distribution<std::size_t>(0, max_pieces)(rng);
  for (std::size_t i = 0; i < n; ++i)
    name += pieces[std::uniform_int_distribution<std::size_t>(0, std::size(pieces) - 1)(rng)];
  return name;
}

// Requests made from the catalogue's names: the name, with style words or a
// second word, cut to a few bytes (also inside a character), upper case, with
// separators, plus free-standing awkward names.
std::vector<std::string> requests_for_names(const std::vector<std::string>& names, std::mt19937& rng) {
  std::vector<std::string> requests;
  for (const std::string& name : names) {
    std::string upper = name;
    for (char& ch : upper)
      if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 32);
    for (const std::string& r : {name, name + " bold", name + " italic", upper + " BOLD ITALIC", "x" + name})
      requests.push_back(r);
    for (std::size_t cut : {3u, 4u, 5u, 6u, 7u})
      if (cut < name.size()) {
        requests.push_back(name.substr(0, cut));
        requests.push_back(name.substr(0, cut) + " mono light");
        requests.push_back(name.substr(0, cut) + "-" + awkward_font_name(rng, 3));
      }
    requests.push_back(name + awkward_font_name(rng, 3));
  }
  for (int i = 0; i < 300; ++i) requests.push_back(awkward_font_name(rng, 7));
  return requests;
}

// The index gives the same similar names as comparing every name, over the
// fonts of this machine and over made-up catalogues of awkward names.
TEST(OutlineFaceResolution, IndexedSimilarNamesEqualAFullComparison) {
  std::mt19937 rng(524);
  std::vector<FontFileMap> catalogues;
  catalogues.push_back(scan_font_directory(font_directories(), false));
  for (int round = 0; round < 10; ++round) {
    FontFileMap made_up;
    const std::size_t size = round < 4 ? 20 : 80;
    while (made_up.size() < size) made_up.emplace(awkward_font_name(rng, round < 4 ? 3 : 6), "/nonexistent");
    catalogues.push_back(std::move(made_up));
  }
  std::size_t compared = 0;
  std::size_t nonempty = 0;
  for (const FontFileMap& sources : catalogues) {
    const detail::NameIndex index = detail::build_name_index(sources);
    std::vector<std::string> keys;
    for (const auto& [name, path] : sources) keys.push_back(name);
    // As all names: every key, then some keys again as if their bytes were loaded.
    std::vector<std::string> names = keys;
    for (std::size_t i = 0; i < keys.size(); i += 3) names.push_back(keys[i]);
    for (const std::string& request : requests_for_names(keys, rng)) {
      const auto indexed = detail::similar_name_candidates(index, request);
      ASSERT_EQ(indexed, similar_names_by_full_comparison(names, request)) << "request \"" << request << "\"";
      ++compared;
      if (!indexed.empty()) ++nonempty;
    }
  }
  // The comparison means something only when many requests have candidates.
  EXPECT_GT(nonempty, compared / 4) << nonempty << " of " << compared;
}

// Thousands of installed fonts and as many distinct requests: each request
// reads a short run of the index instead of comparing every name again.
TEST(OutlineFaceResolution, SimilarNamesOfALargeCatalogueStayQuick) {
  static const char* const styles[] = {"", "-bold", "-italic", "-bolditalic", "-light"};
  auto family = [](std::size_t f) {
    std::string name = "f";
    for (int digit = 0; digit < 4; ++digit, f /= 26) name.push_back(static_cast<char>('a' + f % 26));
    return name + "sans";
  };
  FontFileMap sources;
  for (std::size_t f = 0; f < 1000; ++f)
    for (const char* style : styles) sources.emplace(family(f) + style, "/nonexistent");
  const detail::NameIndex index = detail::build_name_index(sources);
  const auto started = std::chrono::steady_clock::now();
  std::size_t candidates = 0;
  for (std::size_t i = 0; i < 10000; ++i)
    candidates += detail::similar_name_candidates(index, family(i % 1000) + (i < 5000 ? " heavy" : "x condensed")).size();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  EXPECT_EQ(candidates, 10000u * 5);  // the five names of the family, each time
  EXPECT_LT(seconds, 1.5);  // about 0.15 s here under the sanitizers; over a minute comparing every name
}

// The catalogue key of the file behind a face and the face's index ("none" for no face).
std::string source_of(const std::optional<FontFace>& face) {
  if (!face) return "none";
  auto access = detail::font_catalogue();
  for (const auto& [key, data] : access.catalogue.font_data)
    if (data == face->data) return key + "#" + std::to_string(face->index);
  return "unknown";
}

// The face chosen for each name: exact file names, family and style names
// found through similar names, case and space variants, names that only
// nearly match, and the bold and italic patterns of inline font codes.
TEST(OutlineFaceResolution, ChosenFacesOfATableOfNames) {
  VORN_REQUIRE_FONT_DIR(kDejaVuDir);
  VORN_REQUIRE_FONT_DIR(kThaiDir);
  VORN_REQUIRE_FONT_DIR(testing::kLiberationDir);
  struct Case {
    const char* request;
    const char* source;
  };
  const Case cases[] = {
      {"DejaVuSans.ttf", "dejavusans#0"},
      {"  DEJAVUSANS.TTF ", "dejavusans#0"},
      {"DejaVuSans.ttf.TTF", "dejavusans#0"},  // the suffix is cut as long as it repeats
      {"DejaVu Sans", "dejavusans#0"},
      {"dejavu sans", "dejavusans#0"},
      {"DejaVu Sans Bold", "dejavusans-bold#0"},
      {"DEJAVU SANS BOLD", "dejavusans-bold#0"},
      {"DejaVu Sans Bold Oblique", "dejavusans-boldoblique#0"},
      {"DejaVu Sans Oblique", "dejavusans-oblique#0"},
      {"DejaVu Sans Condensed", "dejavusanscondensed#0"},
      {"DejaVu Sans Condensed Bold", "dejavusanscondensed-bold#0"},
      {"DejaVu Sans Mono", "dejavusansmono#0"},
      {"DejaVu Sans Mono Bold", "dejavusansmono-bold#0"},
      {"DejaVu Sans ExtraLight", "dejavusans-extralight#0"},
      {"DejaVu Serif Italic", "dejavuserif-italic#0"},
      {"DejaVu Serif Condensed Bold Italic", "dejavuserifcondensed-bolditalic#0"},
      {"DejaVu Math TeX Gyre", "dejavumathtexgyre#0"},
      {"Dej aVuSans Bold", "dejavusans-bold#0"},
      {"DejaVuSansMono-Bold", "dejavusansmono-bold#0"},
      {"Liberation Sans", "liberationsans-regular#0"},
      {"Liberation Sans Narrow Bold", "liberationsansnarrow-bold#0"},
      {"Liberation Mono Italic", "liberationmono-italic#0"},
      {"LIBERATION SERIF BOLD ITALIC", "liberationserif-bolditalic#0"},
      {"Loma", "loma#0"},
      {"Loma Regular", "loma#0"},
      {"DejaVu Sans Mono Regular", "dejavusansmono#0"},
      {"Loma Bold", "loma-bold#0"},
      {"loma bold oblique", "loma-boldoblique#0"},
      {"Arial", "liberationsans-regular#0"},
      {"Times New Roman Bold", "liberationserif-bold#0"},
      {"Courier New", "cour#0"},
      {"DejaVu Sansx", "none"},
      {"DejaVu Sans Heavy", "none"},
      {"Dejavux Sans", "none"},
      {"Liberation", "none"},
      {"Liberation Sans Black", "none"},
      {"Lomax Bold", "none"},
      {"Nofont Bold", "none"},
      {"D\xC3\xA9j\xC3\xA0Vu Sans", "none"},
      {"DEJAV\xFF Sans", "none"},
      {"fonts/DejaVuSans.ttf", "none"},
      {"DejaVuSans.otc", "dejavusans#0"},
      {"Loma.OTC", "loma#0"},
      {"loma.ttc.otf", "loma#0"},
  };
  for (const Case& c : cases) EXPECT_EQ(source_of(find_outline_face(c.request)), c.source) << c.request;
  struct Styled {
    const char* family;
    bool bold;
    bool italic;
    const char* source;
  };
  const Styled styled[] = {
      {"DejaVu Sans", true, false, "dejavusans-bold#0"},   {"DejaVu Sans", false, true, "none"},
      {"DejaVu Sans", true, true, "none"},    {"DejaVu Serif", true, true, "dejavuserif-bolditalic#0"},
      {"DejaVu Serif", false, true, "dejavuserif-italic#0"},  {"DEJAVU SANS MONO", true, false, "dejavusansmono-bold#0"},
      {"Liberation Sans", true, false, "liberationsans-bold#0"}, {"Liberation Mono", true, true, "liberationmono-bolditalic#0"},
      {"Loma", true, false, "loma-bold#0"},          {"Loma", false, true, "none"},
      {"Arial", true, true, "liberationsans-bolditalic#0"},          {"Nofont", true, true, "none"},
  };
  for (const Styled& c : styled)
    EXPECT_EQ(source_of(match_bold_italic_face(c.family, c.bold, c.italic)), c.source)
        << c.family << " bold " << c.bold << " italic " << c.italic;
}

// Each new name that matches nothing takes one search: ranking similar names
// from the catalogue's index, never normalising every name of the catalogue
// again, so a text naming thousands of unknown fonts stays quick.
TEST(OutlineFaceResolution, UnmatchedNamesStayQuick) {
  VORN_REQUIRE_FONT_DIR(kDejaVuDir);
  find_outline_face("DejaVuSans.ttf");  // the catalogue scan is not timed
  const auto started = std::chrono::steady_clock::now();
  int found = 0;
  for (int i = 0; i < 40000; ++i)
    if (find_outline_face("MissingFont" + std::to_string(i))) ++found;
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  EXPECT_EQ(found, 0);
  EXPECT_LT(seconds, 3.0);  // about 0.3 s here under the sanitizers; 5 s with a scan of every name per request
}

TEST(OutlineGlyphs, GlyphsMetricsAndCache) {
  VORN_REQUIRE_FONT_DIR(kDejaVuDir);
  const FontFace face = dejavu();
  const OutlineGlyphRef h = FontFace::glyph_outline(face, GlyphKey::character('H'));
  EXPECT_TRUE(h->found);
  EXPECT_GT(h->point_count, 4u);
  EXPECT_NEAR(h->cap_height, 1493.0 / 2048.0 * 1000.0, 1.0);
  for (const auto& contour : *h->contours) EXPECT_EQ(contour.front(), contour.back());
  EXPECT_EQ(FontFace::glyph_outline(face, GlyphKey::character('H')), h);  // cached
  const OutlineGlyphRef missing = FontFace::glyph_outline(face, GlyphKey::character(0xE000));
  EXPECT_FALSE(missing->found);
  EXPECT_EQ(missing->glyph_id, 0u);
  const OutlineGlyphRef zero = FontFace::glyph_outline(face, GlyphKey::glyph(0));
  EXPECT_TRUE(zero->found);
  EXPECT_EQ(zero->point_count, missing->point_count);
  EXPECT_TRUE(FontFace::has_glyph(face, 'A'));
  EXPECT_FALSE(FontFace::has_glyph(face, 0xE000));
  EXPECT_TRUE(FontFace::glyph_index(face, 'A').has_value());
  const auto adv = FontFace::advance_per_mille(face, *FontFace::glyph_index(face, 'A'));
  ASSERT_TRUE(adv.has_value());
  EXPECT_GT(*adv, 0.5);
  EXPECT_TRUE(FontFace::has_joining_features(face));
  const auto ratio = outline_descent_ratio(face);
  ASSERT_TRUE(ratio.has_value());
  EXPECT_GT(*ratio, 0.2);
  const FontFace broken{std::make_shared<const FontBytes>(FontBytes(100, 7)), 0};
  EXPECT_FALSE(FontFace::glyph_outline(broken, GlyphKey::character('A'))->face.has_value());
  EXPECT_FALSE(measure_outline_text(broken, "A", 1.0, 1.0).has_value());
  EXPECT_FALSE(FontFace::has_joining_features(broken));
}

// A face with cubic outlines (CFF): its curves are flattened into the
// contours like quadratic ones; a face without joining forms says so.
TEST(OutlineGlyphs, CubicOutlinesAreFlattened) {
  const std::optional<FontFace> cff = face_of_file(kCffFont);
  if (!cff) GTEST_SKIP() << "no CFF font at " << kCffFont;
  const FontFace& face = *cff;
  const OutlineGlyphRef o = FontFace::glyph_outline(face, GlyphKey::character('O'));
  ASSERT_TRUE(o->found);
  ASSERT_EQ(o->contours->size(), 2u);  // outer and inner ring
  // Eight on-curve points per ring would be all a curve that is not flattened leaves.
  EXPECT_GT(o->point_count, 40u);
  for (const auto& contour : *o->contours) {
    EXPECT_EQ(contour.front(), contour.back());
    for (const auto& p : contour) {
      EXPECT_GT(p.x, -1.0);
      EXPECT_LT(p.x, o->advance * 1000.0);
    }
  }
  EXPECT_TRUE(FontFace::has_joining_features(face));  // its features include "fina"
}

// The area of each ring of a glyph, from the face's raw points and tags: each
// cubic segment (on, control, control, on) is sampled on its own at the eight
// fixed steps of the flattening, so a flattening that took the two control
// points in the other order encloses a different area.
std::vector<double> raw_cubic_ring_areas(const std::filesystem::path& path, char32_t ch) {
  FT_Library library = nullptr;
  FT_Face ft = nullptr;
  std::vector<double> areas;
  if (FT_Init_FreeType(&library) != 0) return areas;
  if (FT_New_Face(library, path.c_str(), 0, &ft) == 0 &&
      FT_Load_Char(ft, ch, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0) {
    const FT_Outline& o = ft->glyph->outline;
    const double k = 1000.0 / ft->units_per_EM;
    int first = 0;
    for (int c = 0; c < o.n_contours; ++c) {
      const int last = o.contours[c];
      const int n = last - first + 1;
      auto at = [&](int i) { return geom::Vec2{o.points[first + i % n].x * k, o.points[first + i % n].y * k}; };
      auto on = [&](int i) { return FT_CURVE_TAG(o.tags[first + i % n]) == FT_CURVE_TAG_ON; };
      std::vector<geom::Vec2> ring;
      int start = 0;
      while (start < n && !on(start)) ++start;
      for (int i = start; i < start + n;) {
        const geom::Vec2 p0 = at(i);
        if (on(i + 1)) {
          ring.push_back(p0);
          ++i;
          continue;
        }
        const geom::Vec2 c1 = at(i + 1), c2 = at(i + 2), p3 = at(i + 3);
        for (int s = 0; s < 8; ++s) {
          const double t = s / 8.0, u = 1.0 - t;
          ring.push_back({u * u * u * p0.x + 3 * u * u * t * c1.x + 3 * u * t * t * c2.x + t * t * t * p3.x,
                          u * u * u * p0.y + 3 * u * u * t * c1.y + 3 * u * t * t * c2.y + t * t * t * p3.y});
        }
        i += 3;
      }
      double twice = 0.0;
      for (std::size_t i = 0; i < ring.size(); ++i) {
        const geom::Vec2 a = ring[i], b = ring[(i + 1) % ring.size()];
        twice += a.x * b.y - b.x * a.y;
      }
      areas.push_back(std::abs(twice) / 2.0);
      first = last + 1;
    }
  }
  if (ft != nullptr) FT_Done_Face(ft);
  FT_Done_FreeType(library);
  std::sort(areas.begin(), areas.end());
  return areas;
}

double ring_area(const Contour& ring) {
  double twice = 0.0;
  for (std::size_t i = 0; i + 1 < ring.size(); ++i) twice += ring[i].x * ring[i + 1].y - ring[i + 1].x * ring[i].y;
  return std::abs(twice) / 2.0;
}

// Each ring of a cubic glyph encloses the area of its curves as the face
// defines them: the first control point follows the segment's start.
TEST(OutlineGlyphs, CubicCurvesKeepTheOrderOfTheirControlPoints) {
  const std::optional<FontFace> cff = face_of_file(kCffFont);
  if (!cff) GTEST_SKIP() << "no CFF font at " << kCffFont;
  const FontFace& face = *cff;
  for (const char32_t ch : {U'O', U'S', U'e'}) {
    SCOPED_TRACE(static_cast<char>(ch));
    const std::vector<double> expected = raw_cubic_ring_areas(kCffFont, ch);
    const OutlineGlyphRef o = FontFace::glyph_outline(face, GlyphKey::character(ch));
    ASSERT_TRUE(o->found);
    std::vector<double> areas;
    for (const Contour& ring : *o->contours) areas.push_back(ring_area(ring));
    std::sort(areas.begin(), areas.end());
    ASSERT_EQ(areas.size(), expected.size());
    ASSERT_FALSE(expected.empty());
    // The flattened points are kept as floats: a relative error of 1e-6 is their rounding.
    for (std::size_t i = 0; i < areas.size(); ++i) EXPECT_NEAR(areas[i], expected[i], expected[i] * 1e-6);
  }
}

// Joining forms are found by their feature tags: a substitution table whose
// features include none of "init", "medi" and "fina" has none.
TEST(OutlineGlyphs, JoiningFeaturesNeedTheirTags) {
  VORN_REQUIRE_FONT_DIR(kDejaVuDir);
  const std::optional<FontFace> read = face_of_file(kDejaVuDir / "DejaVuSerif.ttf");
  ASSERT_TRUE(read);
  const FontFace& serif = *read;
  ASSERT_TRUE(FontFace::glyph_outline(serif, GlyphKey::character('A'))->found);
  EXPECT_FALSE(FontFace::has_joining_features(serif));
  EXPECT_TRUE(FontFace::has_joining_features(dejavu()));
}

TEST(OutlineGlyphs, CacheTotalStaysExactWhenThreadsLoadTheSameGlyphs) {
  VORN_REQUIRE_FONT_DIR(kDejaVuDir);
  const FontFace face = dejavu();
  // Four threads build the same glyphs at once; a glyph inserted twice must be counted once.
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&face] {
      for (std::uint32_t g = 1000; g < 1400; ++g) FontFace::glyph_outline(face, GlyphKey::glyph(g));
    });
  for (auto& t : threads) t.join();
  const GlyphCacheTotals totals = glyph_cache_totals();
  EXPECT_EQ(totals.running, totals.recounted);
  EXPECT_GE(totals.entries, 400u);
  EXPECT_GT(totals.running, 0u);
}

TEST(OutlineGlyphs, CacheIsEmptiedWholeAtItsEntryLimit) {
  VORN_REQUIRE_FONT_DIR(kDejaVuDir);
  const FontFace face = dejavu();
  // Glyph ids past the face's glyphs are cached as empty glyphs: entries without points.
  std::uint32_t next = 1u << 20;
  const std::size_t before = glyph_cache_totals().entries;
  for (std::size_t i = before; i < 40000; ++i) FontFace::glyph_outline(face, GlyphKey::glyph(next++));
  EXPECT_EQ(glyph_cache_totals().entries, 40000u);
  const OutlineGlyphRef last = FontFace::glyph_outline(face, GlyphKey::glyph(next));
  EXPECT_EQ(glyph_cache_totals().entries, 1u);
  EXPECT_EQ(FontFace::glyph_outline(face, GlyphKey::glyph(next)), last);
}

TEST(CapHeightSetting, ParsesPiecesAndSkipsBadOnes) {
  const auto entries = parse_cap_height_setting("Arial=716; Noto Sans-Bold = 714 ;bad=abc;x=0.5");
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0], (std::pair<std::string, double>{"arial", 716}));
  EXPECT_EQ(entries[1], (std::pair<std::string, double>{"notosansbold", 714}));
  const auto few = parse_cap_height_setting("=5;A=;B=1e400;C=0.99;D=1");
  ASSERT_EQ(few.size(), 1u);
  EXPECT_EQ(few[0].first, "d");
  // Names and values are trimmed of all white space, not only ASCII blanks.
  const auto wide = parse_cap_height_setting("\u00A0Arial\u3000=\u2003716\u00A0;\u00A0=5");
  ASSERT_EQ(wide.size(), 1u);
  EXPECT_EQ(wide[0], (std::pair<std::string, double>{"arial", 716}));
}

// The setting is read once per process, so each case runs in a fresh one. A
// VORN_CAP_HEIGHT value that is not valid UTF-8 anywhere, its first byte
// included, is passed over for TOLVERIN_CAP_HEIGHT.
TEST(CapHeightSettingDeathTest, InvalidUtf8InTheFirstVariableFallsBackToTheSecond) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const struct {
    const char* first;
    double expected;
  } cases[] = {{"\xFF;arial=716", 500}, {"arial=716;\xFF", 500}, {"arial=716", 716}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    EXPECT_EXIT(
        {
          ::setenv("VORN_CAP_HEIGHT", c.first, 1);
          ::setenv("TOLVERIN_CAP_HEIGHT", "arial=500", 1);
          const std::optional<double> h = cap_height_for(cap_height_setting(), "arial");
          std::_Exit(h && *h == c.expected ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
  }
}

TEST(OutlineText, MeasuresAndDrawsLikeTheAdvancesSay) {
  VORN_REQUIRE_FONT_DIR(kDejaVuDir);
  const FontFace face = dejavu();
  // Invalid heights are measured as drawn, at height 1.
  EXPECT_EQ(measure_outline_text(face, "AB", 0.0, 1.0), measure_outline_text(face, "AB", 1.0, 1.0));
  EXPECT_EQ(measure_outline_text(face, "AB", -1.0, 1.0), measure_outline_text(face, "AB", 1.0, 1.0));
  const double w = *measure_outline_text(face, "AB", 2.0, 1.0);
  const auto g = outline_text_polylines(face, "AB", kDirectionLtr, 2.0, 1.0, 0.0);
  ASSERT_TRUE(g.has_value());
  EXPECT_NEAR(g->width, w, 1e-9);
  ASSERT_EQ(g->glyphs.size(), 2u);
  EXPECT_EQ(g->outlines.size(), 2u);
  EXPECT_EQ(g->glyphs[1].outline_index, 1u);
  EXPECT_EQ(g->glyphs[0].character, 'A');
  // One underline from the start of the first letter to the end of the last, at
  // -0.2 x height, across a space or a zero-width space alike.
  for (const char* text : {"%%ua\u200Bb", "%%ua b"}) {
    SCOPED_TRACE(text);
    const auto under = outline_text_polylines(face, text, kDirectionLtr, 2.0, 1.0, 0.0);
    ASSERT_TRUE(under.has_value());
    ASSERT_EQ(under->polylines.size(), 1u);
    ASSERT_EQ(under->polylines[0].size(), 2u);
    EXPECT_NEAR(under->polylines[0][0].x, 0.0, 1e-12);
    EXPECT_NEAR(under->polylines[0][0].y, -0.4, 1e-12);
    EXPECT_NEAR(under->polylines[0][1].x, under->width, 1e-9);
    EXPECT_NEAR(under->polylines[0][1].y, -0.4, 1e-12);
  }
  // An escaped Hebrew letter is placed simply (the raw text holds no Hebrew).
  EXPECT_TRUE(outline_text_polylines(face, "\\U+05D0", kDirectionAuto, 1.0, 1.0, 0.0).has_value());
}

// A width factor of 0, NaN or one too small to use counts as 1 in both
// operations; -1 mirrors the advances. A space draws nothing and advances by
// its own advance scaled by height over cap height.
TEST(OutlineText, WidthFactorsAndSpaces) {
  VORN_REQUIRE_FONT_DIR(kDejaVuDir);
  const FontFace face = dejavu();
  const double plain = *measure_outline_text(face, "AB", 2.0, 1.0);
  ASSERT_GT(plain, 0.0);
  struct Case {
    double factor;
    double width;
  };
  const Case cases[] = {{0.0, plain}, {std::nan(""), plain}, {1e-7, plain}, {-1.0, -plain}, {2.0, 2.0 * plain}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.factor);
    EXPECT_NEAR(*measure_outline_text(face, "AB", 2.0, c.factor), c.width, 1e-9);
    const auto g = outline_text_polylines(face, "AB", kDirectionLtr, 2.0, c.factor, 0.0);
    ASSERT_TRUE(g.has_value());
    EXPECT_NEAR(g->width, c.width, 1e-9);
  }
  const auto space = outline_text_polylines(face, " ", kDirectionLtr, 2.0, 1.0, 0.0);
  ASSERT_TRUE(space.has_value());
  EXPECT_TRUE(space->outlines.empty());
  EXPECT_TRUE(space->glyphs.empty());
  const OutlineGlyphRef blank = FontFace::glyph_or_fallback(face, U' ');
  ASSERT_GT(blank->advance, 0.0);
  EXPECT_NEAR(space->width, blank->advance * 2.0 / blank->cap_height, 1e-12);
}

// The oblique angle slants each glyph by its tangent, limited to [-10, 10]; a
// non-finite angle draws upright. The slant shows in the glyph's y axis.
TEST(OutlineText, ObliqueSlantIsTheTangentWithinTen) {
  VORN_REQUIRE_FONT_DIR(kDejaVuDir);
  const FontFace face = dejavu();
  const OutlineGlyphRef a = FontFace::glyph_or_fallback(face, U'A');
  ASSERT_TRUE(a->found);
  const double em = 2.0 / a->cap_height * 1000.0;
  const double deg = std::numbers::pi / 180.0;
  const std::pair<double, double> cases[] = {
      {30.0 * deg, std::tan(30.0 * deg)}, {80.0 * deg, std::tan(80.0 * deg)}, {-80.0 * deg, -std::tan(80.0 * deg)},
      {89.99 * deg, 10.0},                {-89.99 * deg, -10.0},              {std::nan(""), 0.0}};
  for (const auto& [oblique, slant] : cases) {
    SCOPED_TRACE(oblique);
    const auto g = outline_text_polylines(face, "A", kDirectionLtr, 2.0, 1.5, oblique);
    ASSERT_TRUE(g.has_value());
    ASSERT_EQ(g->glyphs.size(), 1u);
    EXPECT_NEAR(g->glyphs[0].x_axis.x, 1.5 * em, 1e-9);
    EXPECT_NEAR(g->glyphs[0].y_axis.x, slant * em, 1e-9);
    EXPECT_NEAR(g->glyphs[0].y_axis.y, em, 1e-9);
  }
}

// The measured width of a line is the width it is drawn with, for texts that
// are shaped (an Arabic ligature, a right-to-left mark) and plain ones alike.
TEST(OutlineText, MeasuredWidthIsTheDrawnWidth) {
  VORN_REQUIRE_FONT_DIR(kDejaVuDir);
  const FontFace face = dejavu();
  for (const char* text : {"AB", "\u0644\u0627", "\u0644\u0627\u0644\u0627 ab", "a\u200Fb"}) {
    SCOPED_TRACE(text);
    const auto drawn = outline_text_polylines(face, text, kDirectionAuto, 2.0, 1.0, 0.0);
    ASSERT_TRUE(drawn.has_value());
    const auto measured = measure_outline_text(face, text, 2.0, 1.0);
    ASSERT_TRUE(measured.has_value());
    EXPECT_NEAR(*measured, drawn->width, 1e-9);
  }
}

// Zero-width format characters are skipped by both operations: no glyph, no
// advance. The escaped Hebrew letter is placed simply: the raw text is looked
// at before its escapes are decoded.
TEST(OutlineText, ZeroWidthCharactersTakeNoPlace) {
  VORN_REQUIRE_FONT_DIR(kDejaVuDir);
  const FontFace face = dejavu();
  const auto plain = outline_text_polylines(face, "ab", kDirectionLtr, 2.0, 1.0, 0.0);
  ASSERT_TRUE(plain.has_value());
  const double measured = *measure_outline_text(face, "ab", 2.0, 1.0);
  // (U+061C and U+200F are right-to-left marks: those texts go to shaping.)
  for (const char32_t c : {U'\u200B', U'\u200D', U'\u2060', U'\u2069', U'\u202A', U'\uFEFF'}) {
    std::string utf8 = "a";
    utf8_append(utf8, c);
    utf8 += "b";
    SCOPED_TRACE(static_cast<unsigned>(c));
    const auto g = outline_text_polylines(face, utf8, kDirectionLtr, 2.0, 1.0, 0.0);
    ASSERT_TRUE(g.has_value());
    EXPECT_EQ(g->glyphs.size(), 2u);
    EXPECT_NEAR(g->width, plain->width, 1e-9);
    EXPECT_NEAR(*measure_outline_text(face, utf8, 2.0, 1.0), measured, 1e-9);
  }
  const auto hebrew = outline_text_polylines(face, "\\U+05D0", kDirectionAuto, 1.0, 1.0, 0.0);
  ASSERT_TRUE(hebrew.has_value());
  ASSERT_EQ(hebrew->glyphs.size(), 1u);
  EXPECT_EQ(hebrew->glyphs[0].character, U'\u05D0');
  const OutlineGlyphRef alef = FontFace::glyph_or_fallback(face, 0x05D0);
  EXPECT_NEAR(hebrew->width, alef->advance / alef->cap_height, 1e-12);
}

TEST(OutlineText, RightToLeftParagraphsGoThroughShaping) {
  VORN_REQUIRE_FONT_DIR(kDejaVuDir);
  const FontFace face = dejavu();
  // Left to right, "(A" is placed glyph by glyph, both glyphs referenced.
  const auto simple = outline_text_polylines(face, "(A", kDirectionAuto, 1.0, 1.0, 0.0);
  ASSERT_TRUE(simple.has_value());
  ASSERT_EQ(simple->glyphs.size(), 2u);
  EXPECT_EQ(simple->glyphs[0].character, U'(');
  // In a right-to-left paragraph the shaped line reads "A)": the letter comes first, and the
  // mirrored bracket of the right-to-left run carries no character reference.
  const auto shaped = outline_text_polylines(face, "(A", kDirectionRtl, 1.0, 1.0, 0.0);
  ASSERT_TRUE(shaped.has_value());
  ASSERT_EQ(shaped->glyphs.size(), 1u);
  EXPECT_EQ(shaped->glyphs[0].character, U'A');
  EXPECT_NEAR(shaped->glyphs[0].origin.x, 0.0, 1e-9);
  EXPECT_EQ(shaped->outlines.size(), 2u);
}

TEST(OutlineText, SingleLineLayoutWithAnOutlineFace) {
  VORN_REQUIRE_FONT_DIR(kDejaVuDir);
  const StyleFont font = resolve_style_font("DejaVuSans.ttf", "anything.shx", false);
  ASSERT_EQ(font.kind(), StyleFont::Kind::Outline);
  TextLineParams p;
  p.height = 10.0;
  const auto l = layout_text_line(font, "H", p);
  ASSERT_FALSE(l.geometry.outlines.empty());
  double top = -1e300;
  for (const auto& c : l.geometry.outlines[0])
    for (const auto& q : c) top = std::max(top, q.y);
  EXPECT_NEAR(top, 10.0, 1e-6);  // text height is cap height
  // The frame reaches down by the face's own descender ratio, not the stroke
  // font's third of the height; Bottom lifts the text by that much.
  const auto ratio = outline_descent_ratio(*font.outline());
  ASSERT_TRUE(ratio.has_value());
  ASSERT_GT(std::fabs(*ratio - 1.0 / 3.0), 1e-3);
  EXPECT_NEAR(l.box_min.y, -*ratio * 10.0, 1e-9);
  p.valign = TextVAlign::Bottom;
  const auto bottom = layout_text_line(font, "H", p);
  EXPECT_NEAR(bottom.box_min.y, 0.0, 1e-9);
  EXPECT_NEAR(bottom.box_max.y, 10.0 + *ratio * 10.0, 1e-9);

  // Glyph references are placed like the outlines: their origin moved by the
  // justification, then with the axes rotated and mirrored. Centred on its top
  // line, backwards at a quarter turn, about (5, 5).
  TextLineParams turned = p;
  turned.halign = TextHAlign::Center;
  turned.valign = TextVAlign::Top;
  turned.first_point = {5, 5};
  turned.rotation = std::numbers::pi / 2;
  turned.backwards = true;
  TextLineParams plain = turned;
  plain.first_point = {0, 0};
  plain.rotation = 0.0;
  plain.backwards = false;
  const auto flat = layout_text_line(font, "H", plain);
  const auto placed = layout_text_line(font, "H", turned);
  ASSERT_EQ(flat.geometry.glyphs.size(), 1u);
  ASSERT_EQ(placed.geometry.glyphs.size(), 1u);
  // A quarter turn of the mirrored (x, y), (-x, y), is (-y, -x).
  auto turn = [](geom::Vec2 v) { return geom::Vec2{-v.y, -v.x}; };
  const GlyphInstance& a = flat.geometry.glyphs[0];
  const GlyphInstance& b = placed.geometry.glyphs[0];
  EXPECT_NEAR(a.origin.x, -flat.geometry.width / 2.0, 1e-9);
  EXPECT_NEAR(a.origin.y, -10.0, 1e-9);
  EXPECT_NEAR(b.origin.x, 5.0 + turn(a.origin).x, 1e-9);
  EXPECT_NEAR(b.origin.y, 5.0 + turn(a.origin).y, 1e-9);
  EXPECT_NEAR(b.x_axis.x, turn(a.x_axis).x, 1e-9);
  EXPECT_NEAR(b.x_axis.y, turn(a.x_axis).y, 1e-9);
  EXPECT_NEAR(b.y_axis.x, turn(a.y_axis).x, 1e-9);
  EXPECT_NEAR(b.y_axis.y, turn(a.y_axis).y, 1e-9);
}

TEST(Bidi, VisualRunsAndLevels) {
  const std::u32string text = U"abc\u05D0\u05D1\u05D2";
  const std::vector<char32_t> chars(text.begin(), text.end());
  EXPECT_EQ(bidi_visual_runs(chars, 0), (std::vector<VisualRun>{{0, 3, false}, {3, 6, true}}));
  EXPECT_EQ(bidi_visual_runs(chars, 1), (std::vector<VisualRun>{{3, 6, true}, {0, 3, false}}));
  EXPECT_EQ(bidi_char_levels("\u05D0 ", 2), (std::vector<std::uint8_t>{1, 1}));
  // Trailing white space of a right-to-left paragraph takes the paragraph
  // level, so it runs right to left on its own, left of the Latin word.
  const std::vector<char32_t> latin_space{U'a', U'b', U'c', U' '};
  EXPECT_EQ(bidi_visual_runs(latin_space, 1), (std::vector<VisualRun>{{3, 4, true}, {0, 3, false}}));
  EXPECT_EQ(bidi_char_levels("abc ", 1), (std::vector<std::uint8_t>{2, 2, 2, 1}));
  EXPECT_EQ(bidi_char_levels("12", 2), (std::vector<std::uint8_t>{0, 0}));
  EXPECT_TRUE(bidi_visual_runs({}, 0).empty());
  // A character beyond U+FFFF keeps its own class and counts as one
  // character: U+1E900 (Adlam, right to left) between Latin words.
  const std::vector<char32_t> adlam{U'a', U'b', U' ', 0x1E900, 0x1E901, U' ', U'c'};
  EXPECT_EQ(bidi_visual_runs(adlam, 0),
            (std::vector<VisualRun>{{0, 3, false}, {3, 5, true}, {5, 7, false}}));
}

// A line feed or U+2029 inside the text does not start a new paragraph: the
// whole text keeps the one paragraph level, and the separator takes it.
TEST(Bidi, SeparatorsInsideTheTextKeepOneParagraph) {
  EXPECT_EQ(bidi_char_levels("\u05D0\nabc", 2), (std::vector<std::uint8_t>{1, 1, 2, 2, 2}));
  EXPECT_EQ(bidi_char_levels("abc\u2029\u05D0", 0), (std::vector<std::uint8_t>{0, 0, 0, 0, 1}));
  EXPECT_EQ(bidi_char_levels("\u05D0\r\nab", 1), (std::vector<std::uint8_t>{1, 1, 1, 2, 2}));
  const std::u32string text = U"\u05D0\nabc";
  const std::vector<char32_t> chars(text.begin(), text.end());
  EXPECT_EQ(bidi_visual_runs(chars, 2), (std::vector<VisualRun>{{2, 5, false}, {0, 2, true}}));
}

// Which raw texts go to shaping: one with a character of bidirectional class
// R, AL, RLE, RLI or RLO, or (for shaping only) a Thai character, wherever it
// stands after ASCII; broken UTF-8 bytes are passed over one at a time.
TEST(Bidi, RightToLeftAndThaiCharactersAreFoundAfterAnyAsciiRun) {
  struct Case {
    std::string text;
    bool rtl;
    bool shaping;
  };
  const Case cases[] = {
      {"", false, false},
      {"abc", false, false},
      {"a\u00E9", false, false},          // Latin letter: class L
      {"\u05D0", true, true},             // Hebrew alef: R
      {"a\u05D0", true, true},            // one ASCII byte before it
      {"ab\u05D0", true, true},           // two
      {"abc\u0627", true, true},          // Arabic alef after three: AL
      {"x\u202B", true, true},            // RLE
      {"x\u2067", true, true},            // RLI
      {"x\u202E", true, true},            // RLO
      {"a\u0E01", false, true},           // Thai ko kai: shaping, not right to left
      {"\xD7" "a\u05D0", true, true},     // a lone lead byte first
      {"\x90\x90" "b\u05D0", true, true}, // lone continuation bytes
      {"a\xD7", false, false},            // a cut-off character at the end
  };
  for (const Case& c : cases) {
    EXPECT_EQ(detail::has_rtl_char(c.text), c.rtl) << c.text;
    EXPECT_EQ(detail::needs_shaping(c.text), c.shaping) << c.text;
  }
}

TEST(Bidi, ArabicJoiningForms) {
  auto forms = [](std::u32string s) {
    std::vector<char32_t> chars(s.begin(), s.end());
    std::u32string out;
    for (std::size_t i = 0; i < chars.size(); ++i) {
      const auto f = arabic_joining_forms(chars)[i];
      out.push_back(f ? presentation_form(chars[i], *f).value_or(chars[i]) : chars[i]);
    }
    return out;
  };
  EXPECT_EQ(forms(U"\u0628"), U"\uFE8F");
  EXPECT_EQ(forms(U"\u0628\u0628"), U"\uFE91\uFE90");
  EXPECT_EQ(forms(U"\u0628\u0627"), U"\uFE91\uFE8E");
  EXPECT_EQ(forms(U"\u0627\u0628"), U"\uFE8D\uFE8F");
  EXPECT_EQ(forms(U"\u0628\u064E\u0628"), U"\uFE91\u064E\uFE90");
  EXPECT_EQ(forms(U"\u0628\u0640\u0628"), U"\uFE91\u0640\uFE90");
  EXPECT_EQ(joining_class(0x0621), 0);
  EXPECT_EQ(joining_class(0x200D), 3);
}

TEST(Bidi, PresentationFormsAndJoiningClasses) {
  struct Form {
    char32_t c;
    std::uint8_t form;  // 0 isolated, 1 final, 2 initial, 3 medial
    std::optional<char32_t> want;
  };
  // The code points of the Unicode presentation-form blocks, one or two per row of letters.
  const Form forms[] = {
      {0x0621, 0, 0xFE80}, {0x0621, 1, std::nullopt}, {0x0623, 1, 0xFE84}, {0x0625, 0, 0xFE87},
      {0x0626, 3, 0xFE8C}, {0x0627, 2, 0xFE8D},       {0x0627, 3, 0xFE8E}, {0x0629, 1, 0xFE94},
      {0x062E, 2, 0xFEA7}, {0x0632, 1, 0xFEB0},       {0x063A, 3, 0xFED0}, {0x0647, 2, 0xFEEB},
      {0x0649, 1, 0xFEF0}, {0x064A, 3, 0xFEF4},       {0x0671, 1, 0xFB51}, {0x0679, 2, 0xFB68},
      {0x067E, 3, 0xFB59}, {0x0686, 0, 0xFB7A},       {0x0688, 1, 0xFB89}, {0x0691, 3, 0xFB8D},
      {0x0698, 0, 0xFB8A}, {0x06A9, 2, 0xFB90},       {0x06AF, 1, 0xFB93}, {0x06BA, 1, 0xFB9F},
      {0x06BE, 3, 0xFBAD}, {0x06C0, 0, 0xFBA4},       {0x06C1, 2, 0xFBA8}, {0x06CC, 3, 0xFBFF},
      {0x06D2, 1, 0xFBAF}, {0x0640, 0, std::nullopt}, {0x063B, 0, std::nullopt},
      // A right-joining letter asked for its initial or medial form gets its isolated or final one, also when it
      // is the only letter of its row (U+FB52 is already the next letter's).
      {0x0671, 2, 0xFB50}, {0x0671, 3, 0xFB51}, {0x06D2, 2, 0xFBAE}};
  for (const Form& f : forms)
    EXPECT_EQ(presentation_form(f.c, f.form), f.want) << std::hex << static_cast<std::uint32_t>(f.c) << " " << int(f.form);
  struct Class {
    char32_t c;
    std::uint8_t want;
  };
  const Class classes[] = {{0x0620, 2}, {0x0622, 1}, {0x0625, 1}, {0x0626, 2}, {0x0629, 1}, {0x062E, 2}, {0x062F, 1},
                           {0x0632, 1}, {0x063F, 2}, {0x0640, 3}, {0x0648, 1}, {0x0649, 2}, {0x066E, 2}, {0x0674, 0},
                           {0x0677, 1}, {0x0678, 2}, {0x0687, 2}, {0x0699, 1}, {0x069A, 2}, {0x06C0, 1}, {0x06C2, 2},
                           {0x06CD, 1}, {0x06D3, 1}, {0x06D5, 1}, {0x06D4, 0}, {0x06EE, 1}, {0x06FF, 2}, {0x0759, 1},
                           {0x075C, 2}, {0x0771, 1}, {0x0779, 1}, {0x077F, 2}, {0x064E, 4}, {0x200C, 0}, {U'a', 0}};
  for (const Class& c : classes)
    EXPECT_EQ(joining_class(c.c), c.want) << std::hex << static_cast<std::uint32_t>(c.c);
}

TEST(Bidi, LamAlefLigaturesNeedAFaceThatMapsThem) {
  VORN_REQUIRE_FONT_DIR(kDejaVuDir);
  const FontFace face = dejavu();
  auto reshape = [&](std::u32string s) {
    std::vector<char32_t> chars(s.begin(), s.end());
    std::u32string out;
    for (const auto& [c, i] : reshape_arabic_run(chars, face)) out.push_back(c);
    return out;
  };
  EXPECT_EQ(reshape(U"\u0644\u0627"), U"\uFEFB");
  EXPECT_EQ(reshape(U"\u0628\u0644\u0627"), U"\uFE91\uFEFC");
  EXPECT_EQ(reshape(U"\u0644\u0651\u0627"), U"\uFEFB\u0651");
  // The other alefs: with madda, with hamza above and below; after a joining
  // letter the final form follows the isolated one. Lam before another letter
  // forms no ligature.
  EXPECT_EQ(reshape(U"\u0644\u0622"), U"\uFEF5");
  EXPECT_EQ(reshape(U"\u0628\u0644\u0623"), U"\uFE91\uFEF8");
  EXPECT_EQ(reshape(U"\u0644\u0625"), U"\uFEF9");
  EXPECT_EQ(reshape(U"\u0644\u0628"), U"\uFEDF\uFE90");

  // A face without the presentation forms leaves every letter as it is.
  VORN_REQUIRE_FONT_DIR(testing::kLiberationDir);
  const auto latin = find_outline_face("LiberationSans-Regular.ttf");
  ASSERT_TRUE(latin.has_value());
  ASSERT_FALSE(FontFace::has_glyph(*latin, 0xFE91));
  ASSERT_FALSE(FontFace::has_glyph(*latin, 0xFEFC));
  const std::u32string text = U"\u0628\u0644\u0627\u0628";
  const std::vector<char32_t> chars(text.begin(), text.end());
  std::vector<std::pair<char32_t, std::size_t>> same;
  for (std::size_t i = 0; i < chars.size(); ++i) same.emplace_back(chars[i], i);
  EXPECT_EQ(reshape_arabic_run(chars, *latin), same);
}

TEST(Shaping, HebrewIsOneRightToLeftRun) {
  VORN_REQUIRE_FONT_DIR(kDejaVuDir);
  const FontFace face = dejavu();
  const auto g = shape_text_run(face, "\u05D0\u05D1\u05D2", kDirectionAuto, 1.0, 1.0, 0.0);
  ASSERT_TRUE(g.has_value());
  EXPECT_EQ(g->outlines.size(), 3u);
  EXPECT_TRUE(g->glyphs.empty());  // right-to-left glyphs carry no character references
  EXPECT_GT(g->width, 0.0);
  // The first outline drawn (leftmost) is the last letter.
  const auto gimel = FontFace::glyph_outline(face, GlyphKey::character(0x05D2));
  EXPECT_EQ(g->outlines[0].size(), gimel->contours->size());
}

// A shaped glyph's instance reproduces its drawn outline: every contour point
// is the origin plus the glyph's own point (per mille) along the x and y axes.
// The combining acute is moved onto the "a" by the face's mark positions, so
// its offsets show; the oblique angle slants by its tangent, limited to 10.
TEST(Shaping, GlyphInstancesReproduceTheDrawnOutlines) {
  VORN_REQUIRE_FONT_DIR(kDejaVuDir);
  const FontFace face = dejavu();
  const double deg = std::numbers::pi / 180.0;
  const std::pair<double, double> obliques[] = {{0.0, 0.0}, {30.0 * deg, std::tan(30.0 * deg)}, {89.99 * deg, 10.0}};
  for (const auto& [oblique, slant] : obliques) {
    SCOPED_TRACE(oblique);
    const auto g = shape_text_run(face, "xa\u0301 b", kDirectionLtr, 2.0, 1.5, oblique);
    ASSERT_TRUE(g.has_value());
    // x, a, the accent and b; the space gets no instance.
    ASSERT_EQ(g->glyphs.size(), 4u);
    EXPECT_EQ(g->glyphs[2].character, 0x0301u);
    for (const GlyphInstance& inst : g->glyphs) {
      SCOPED_TRACE(inst.character);
      EXPECT_NE(inst.character, U' ');
      const double em = inst.y_axis.y;
      EXPECT_NEAR(inst.x_axis.x, 1.5 * em, 1e-9);
      EXPECT_NEAR(inst.y_axis.x, slant * em, 1e-9);
      const OutlineGlyphRef raw = FontFace::glyph_outline(FontFace{inst.face, inst.face_index}, GlyphKey::glyph(inst.glyph_id));
      ASSERT_TRUE(raw->contours);
      ASSERT_LT(inst.outline_index, g->outlines.size());
      const auto& drawn = g->outlines[inst.outline_index];
      ASSERT_EQ(drawn.size(), raw->contours->size());
      for (std::size_t c = 0; c < drawn.size(); ++c) {
        ASSERT_EQ(drawn[c].size(), (*raw->contours)[c].size());
        for (std::size_t i = 0; i < drawn[c].size(); ++i) {
          const geom::Vec2 p = (*raw->contours)[c][i];
          EXPECT_NEAR(drawn[c][i].x, inst.origin.x + (inst.x_axis.x * p.x + inst.y_axis.x * p.y) / 1000.0, 1e-6);
          EXPECT_NEAR(drawn[c][i].y, inst.origin.y + (inst.x_axis.y * p.x + inst.y_axis.y * p.y) / 1000.0, 1e-6);
        }
      }
    }
    // The accent sits over the "a", not at the pen after it.
    EXPECT_LT(g->glyphs[2].origin.x, g->glyphs[3].origin.x - 1e-6);
  }
}

// A mark is placed at the pen plus the face's mark offset: above the Thai
// vowel sara i, the tone mark mai tho is moved off the vowel's position.
TEST(Shaping, MarkOffsetsMoveStackedThaiMarks) {
  VORN_REQUIRE_FONT_DIR(kThaiDir);
  const auto face = find_outline_face("Loma");
  ASSERT_TRUE(face.has_value());
  const auto g = shape_text_run(*face, "\u0E01\u0E34\u0E49", kDirectionLtr, 2.0, 1.0, 0.0);
  ASSERT_TRUE(g.has_value());
  ASSERT_EQ(g->glyphs.size(), 3u);
  EXPECT_EQ(g->glyphs[1].character, 0x0E34u);
  EXPECT_EQ(g->glyphs[2].character, 0x0E49u);
  EXPECT_GT(std::fabs(g->glyphs[2].origin.x - g->glyphs[1].origin.x), 1e-3);
}

// Underline and overline flags of shaped characters become their own lines.
TEST(Shaping, DecorationFlagsOfShapedText) {
  VORN_REQUIRE_FONT_DIR(kDejaVuDir);
  const FontFace face = dejavu();
  const std::pair<const char*, double> cases[] = {{"%%u\u05D0\u05D1", -0.4}, {"%%o\u05D0\u05D1", 2.4}};
  for (const auto& [text, y] : cases) {
    SCOPED_TRACE(text);
    const auto g = shape_text_run(face, text, kDirectionAuto, 2.0, 1.0, 0.0);
    ASSERT_TRUE(g.has_value());
    ASSERT_EQ(g->polylines.size(), 1u);
    EXPECT_EQ(g->polylines[0], (Polyline{{0, y}, {g->width, y}}));
  }
}

TEST(Shaping, StrokeFontTextWithHebrewFallsBackPerCharacter) {
  VORN_REQUIRE_FONT_DIR(kDejaVuDir);
  const auto g = shape_text_run(std::nullopt, "(a)\u05D0", kDirectionRtl, 6.0, 1.0, 0.0);
  ASSERT_TRUE(g.has_value());
  EXPECT_FALSE(g->outlines.empty());  // the Hebrew letter from a fallback face
  EXPECT_FALSE(shape_text_run(std::nullopt, "", kDirectionLtr, 1, 1, 0).has_value());
  EXPECT_FALSE(shape_text_run(std::nullopt, std::string(10001, 'a'), kDirectionLtr, 1, 1, 0).has_value());
  EXPECT_TRUE(shape_text_run(std::nullopt, std::string(10000, 'a'), kDirectionLtr, 1, 1, 0).has_value());
}

// Only text that ends in the stroke font loses the gap after its last letter:
// a stroke letter followed by a letter of an outline face keeps its whole
// advance, and the text reports the full pen position.
TEST(Shaping, TextEndingInAnOutlineSegmentReportsTheFullPen) {
  VORN_REQUIRE_FONT_DIR(kDejaVuDir);
  const auto alef = shape_text_run(std::nullopt, "\u05D0", kDirectionLtr, 6.0, 1.0, 0.0);
  const auto both = shape_text_run(std::nullopt, "A\u05D0", kDirectionLtr, 6.0, 1.0, 0.0);
  ASSERT_TRUE(alef && both);
  ASSERT_FALSE(alef->outlines.empty());  // drawn by a fallback face
  EXPECT_NEAR(both->width - alef->width, stroke_char_advance('A', 6.0, 1.0), 1e-9);
}

TEST(Shaping, ArabicJoinsInAFaceWithJoiningFeatures) {
  VORN_REQUIRE_FONT_DIR(kDejaVuDir);
  const FontFace face = dejavu();
  const auto isolated = shape_text_run(face, "\u0628", kDirectionAuto, 1.0, 1.0, 0.0);
  const auto joined = shape_text_run(face, "\u0628\u0628", kDirectionAuto, 1.0, 1.0, 0.0);
  ASSERT_TRUE(isolated && joined);
  ASSERT_EQ(joined->outlines.size(), 2u);
  // Joined forms are narrower than two isolated letters.
  EXPECT_LT(joined->width, 2.0 * isolated->width);
  // A zero-width joiner between them stays in their segment: they are shaped together and still join.
  const auto with_joiner = shape_text_run(face, "\u0628\u200D\u0628", kDirectionAuto, 1.0, 1.0, 0.0);
  ASSERT_TRUE(with_joiner.has_value());
  EXPECT_NEAR(with_joiner->width, joined->width, 1e-9);
}

// A ligature glyph stands for both its characters left to right; right to
// left no glyph carries a character reference.
TEST(Shaping, LigatureGlyphGetsTwoInstancesOnlyLeftToRight) {
  VORN_REQUIRE_FONT_DIR(kDejaVuDir);
  const FontFace face = dejavu();
  const auto ltr = shape_text_run(face, "fi", kDirectionLtr, 1.0, 1.0, 0.0);
  ASSERT_TRUE(ltr.has_value());
  ASSERT_EQ(ltr->outlines.size(), 1u) << "no fi ligature in the test face";
  ASSERT_EQ(ltr->glyphs.size(), 2u);
  EXPECT_EQ(ltr->glyphs[0].character, U'f');
  EXPECT_EQ(ltr->glyphs[1].character, U'i');
  EXPECT_EQ(ltr->glyphs[0].outline_index, 0u);
  EXPECT_EQ(ltr->glyphs[1].outline_index, 0u);
  EXPECT_EQ(ltr->glyphs[0].glyph_id, ltr->glyphs[1].glyph_id);
  // Latin letters in a right-to-left paragraph still form a left-to-right run;
  // the override makes the run right-to-left.
  const auto rtl = shape_text_run(face, "\u202Efi\u202C", kDirectionRtl, 1.0, 1.0, 0.0);
  ASSERT_TRUE(rtl.has_value());
  EXPECT_FALSE(rtl->outlines.empty());
  EXPECT_TRUE(rtl->glyphs.empty());
}

// A zero-width joiner at the very start of a line forms a segment of its own
// that draws nothing and does not advance.
TEST(Shaping, LeadingZeroWidthJoinerIsDropped) {
  VORN_REQUIRE_FONT_DIR(kDejaVuDir);  // whose faces map the joiner itself
  const auto plain = shape_text_run(std::nullopt, "A", kDirectionLtr, 6.0, 1.0, 0.0);
  const auto joined = shape_text_run(std::nullopt, "\u200DA", kDirectionLtr, 6.0, 1.0, 0.0);
  ASSERT_TRUE(plain && joined);
  EXPECT_EQ(joined->polylines, plain->polylines);
  EXPECT_TRUE(joined->outlines.empty());
  EXPECT_TRUE(joined->glyphs.empty());
  EXPECT_DOUBLE_EQ(joined->width, plain->width);
}

// A combining mark after a letter that a fallback face draws stays in that
// face's segment, although the text's own face maps the mark too.
TEST(Shaping, CombiningMarkStaysWithTheFallbackFaceOfItsLetter) {
  VORN_REQUIRE_FONT_DIR(kDejaVuDir);
  VORN_REQUIRE_FONT_DIR(kThaiDir);
  const FontFace face = dejavu();
  ASSERT_FALSE(FontFace::has_glyph(face, 0x0E01));
  ASSERT_TRUE(FontFace::has_glyph(face, 0x0303));
  const auto thai = fallback_face_for_char(0x0E01);
  ASSERT_TRUE(thai.has_value());
  const auto g = shape_text_run(face, "\u0E01\u0303", kDirectionLtr, 1.0, 1.0, 0.0);
  ASSERT_TRUE(g.has_value());
  bool mark_seen = false;
  for (const GlyphInstance& glyph : g->glyphs) {
    EXPECT_TRUE(glyph.face == thai->data && glyph.face_index == thai->index) << std::hex << glyph.character;
    mark_seen = mark_seen || glyph.character == 0x0303;
  }
  EXPECT_TRUE(mark_seen);
}

// Shaping puts the marks after a letter in their canonical order (the dot
// below before the acute), so the acute's glyph matches its character out of
// order: the unordered match gives all three glyphs a character and is used,
// each glyph standing for its own character.
TEST(Shaping, MarksReorderedByShapingKeepTheirOwnCharacters) {
  VORN_REQUIRE_FONT_DIR(kDejaVuDir);
  const FontFace face = dejavu();
  const auto g = shape_text_run(face, "x\u0301\u0323", kDirectionLtr, 1.0, 1.0, 0.0);
  ASSERT_TRUE(g.has_value());
  std::vector<std::pair<char32_t, std::size_t>> outline_of;
  for (const GlyphInstance& glyph : g->glyphs) outline_of.emplace_back(glyph.character, glyph.outline_index);
  std::sort(outline_of.begin(), outline_of.end(),
            [](const auto& a, const auto& b) { return a.second < b.second; });
  EXPECT_EQ(outline_of, (std::vector<std::pair<char32_t, std::size_t>>{{U'x', 0}, {0x0323, 1}, {0x0301, 2}}));
}

TEST(Shaping, LigatureInLeftToRightTextReferencesBothCharacters) {
  std::vector<char32_t> chars{U'f', U'i'};
  std::vector<std::pair<bool, std::uint32_t>> nominal{{true, 10}, {true, 11}};
  std::vector<std::uint32_t> glyphs{99};
  const auto ordered = assign_cluster_chars(chars, nominal, glyphs, true);
  ASSERT_TRUE(ordered.has_value());
  EXPECT_EQ((*ordered)[0], (std::vector<std::size_t>{0, 1}));
  EXPECT_FALSE(assign_cluster_chars(chars, nominal, {}, true).has_value());
}

TEST(Shaping, ClusterCharactersMatchThenFill) {
  using Lists = std::vector<std::vector<std::size_t>>;
  using Nominal = std::vector<std::pair<bool, std::uint32_t>>;
  struct Case {
    const char* what;
    std::size_t chars;
    Nominal nominal;
    std::vector<std::uint32_t> glyphs;
    std::optional<Lists> ordered;
    std::optional<Lists> unordered;
  };
  const Case cases[] = {
      {"one glyph for two characters", 2, {{true, 10}, {true, 11}}, {99}, Lists{{0, 1}}, Lists{{0, 1}}},
      {"a character drawn by two glyphs", 1, {{true, 5}}, {5, 7}, Lists{{0}, {}}, Lists{{0}, {}}},
      // The first glyph matches the second character: ordered mode has no glyph to hand the first to.
      {"glyphs in reverse order", 2, {{true, 1}, {true, 2}}, {2, 1}, std::nullopt, Lists{{1}, {0}}},
      // Ordered mode gives the skipped character to the glyph before; unordered mode leaves it to the last
      // glyph, after the character that glyph matched.
      {"a character between two matches", 3, {{true, 1}, {true, 9}, {true, 2}}, {1, 2}, Lists{{0, 1}, {2}},
       Lists{{0}, {2, 1}}},
      // Ordered matching searches on from the last match only, so the third glyph finds nothing.
      {"a repeated glyph after a later match", 3, {{true, 1}, {true, 1}, {true, 2}}, {1, 2, 1}, Lists{{0, 1}, {2}, {}},
       Lists{{0}, {2}, {1}}},
      {"an unmatched glyph before the match of the next character", 2, {{true, 1}, {true, 2}}, {1, 9, 2},
       Lists{{0}, {}, {1}}, Lists{{0}, {}, {1}}},
      // A glyph that took the character at the cursor has characters: in ordered mode the characters skipped
      // before the next match go to it, not to the glyph before it, and a first glyph filled that way is
      // enough for the assignment to go on.
      {"an unmatched glyph takes the characters skipped before the next match", 4,
       {{true, 1}, {true, 8}, {true, 8}, {true, 4}}, {1, 99, 4}, Lists{{0}, {1, 2}, {3}}, Lists{{0}, {1}, {3, 2}}},
      {"a first glyph filled from the cursor", 3, {{true, 7}, {true, 8}, {true, 2}}, {99, 2}, Lists{{0, 1}, {2}},
       Lists{{0}, {2, 1}}},
      {"a nominal glyph that was not found", 1, {{false, 3}}, {3}, Lists{{0}}, Lists{{0}}},
      {"no nominal glyphs at all", 2, {}, {4, 5}, Lists{{0}, {1}}, Lists{{0}, {1}}},
      {"no glyphs", 2, {{true, 1}, {true, 2}}, {}, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    const std::vector<char32_t> chars(c.chars, U'x');
    EXPECT_EQ(assign_cluster_chars(chars, c.nominal, c.glyphs, true), c.ordered) << c.what;
    EXPECT_EQ(assign_cluster_chars(chars, c.nominal, c.glyphs, false), c.unordered) << c.what;
  }
}

TEST(Fallback, CandidateOrderOfTheScriptAndGeneralSearches) {
  using Names = std::vector<std::string>;
  struct Case {
    const char* what;
    char32_t c;
    Names names;
    Names want;
  };
  const Case cases[] = {
      {"regular before bold of one family", 0x0627, {"vazirmatn-bold", "vazirmatn-regular"},
       {"vazirmatn-regular", "vazirmatn-bold"}},
      {"fragment order within equal penalties", 0x0E01, {"tahoma", "notosansthai-regular"},
       {"notosansthai-regular", "tahoma"}},
      {"names without a fragment are left out, repeats once", 0x05D0, {"cour", "arial", "arial"}, {"arial"}},
      {"a presentation form of Hebrew", 0xFB1D, {"dejavusans", "notosanshebrew-regular"},
       {"notosanshebrew-regular", "dejavusans"}},
      {"a character of no listed script", U'A', {"arial", "tahoma"}, {}},
      {"Arabic Extended-A", 0x08A0, {"dejavusans", "vazirmatn-regular"}, {"vazirmatn-regular", "dejavusans"}},
  };
  for (const Case& c : cases) EXPECT_EQ(detail::script_fallback_names(c.names, c.c), c.want) << c.what;
  EXPECT_EQ(detail::general_fallback_order({"cour", "dejavusans", "notosanscjksc-bold", "notosanscjksc-regular", "cour"}),
            (Names{"notosanscjksc-regular", "notosanscjksc-bold", "dejavusans", "cour"}));
}

TEST(Fallback, ScriptCharactersFindAFace) {
  VORN_REQUIRE_FONT_DIR(kDejaVuDir);
  for (char32_t c : {char32_t{0x20}, char32_t{0xA0}, char32_t{0x3000}, char32_t{0x09}, char32_t{0xE000},
                     char32_t{0xF8FF}, char32_t{0xFFFE}, char32_t{0x10FFFD}})
    EXPECT_FALSE(fallback_face_for_char(c).has_value());
  const auto hebrew = fallback_face_for_char(0x05D0);
  ASSERT_TRUE(hebrew.has_value());
  EXPECT_TRUE(FontFace::has_glyph(*hebrew, 0x05D0));
  EXPECT_FALSE(fallback_face_for_char(0x4E00).has_value());  // no CJK font among the test fonts
  VORN_REQUIRE_FONT_DIR(kThaiDir);
  const auto thai = fallback_face_for_char(0x0E01);
  ASSERT_TRUE(thai.has_value());
  EXPECT_TRUE(FontFace::family_name(*thai)->starts_with("Loma"));
}

}  // namespace
}  // namespace vorn::fonts
