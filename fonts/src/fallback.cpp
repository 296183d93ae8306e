// Script fallback faces for characters a text's own font lacks, and
// metric-compatible substitute file names.
#include <algorithm>
#include <tuple>

#include "catalogue_p.h"
#include "freetype_p.h"
#include "number_p.h"
#include "text_p.h"
#include "vorn/fonts/special_codes.h"

namespace vorn::fonts {

namespace {

// Finds a face that has a glyph for a character, and maps font names to names with matching
// metrics. A character is looked up in the catalogue's per-character cache, then among fonts
// ranked for its script, then along a general list whose fonts are loaded only as needed. Both
// searches share fallback_faces and hand back positions in it, so entries are only appended:
// moving or removing one would make cached positions name the wrong face. The metric functions at
// the end work from fixed tables alone.
constexpr std::size_t kMaxFallbackFaces = 256;
constexpr std::size_t kMaxCharEntries = 50000;
constexpr std::size_t kScriptCandidates = 4;
// The test is "greater than", so loading stops after 24 files.
constexpr std::uint64_t kMaxGeneralLoads = 23;
// One byte below 160 MiB: loading stops once the sum reaches 167772160. The sum is tested before a
// load, so the last file may carry it past that.
constexpr std::uint64_t kMaxGeneralBytes = 167772159;

constexpr std::string_view kArabic[] = {"vazirmatn", "vazir",    "notonaskharabic", "notosansarabic", "notokufiarabic",
                                        "amiri",     "sahel",    "samim",           "geezapro",       "segoeui",
                                        "tahoma",    "arial",    "dejavusans"};
constexpr std::string_view kHebrew[] = {"notosanshebrew", "notoserifhebrew", "arial", "tahoma", "segoeui", "dejavusans"};
constexpr std::string_view kThai[] = {"cordia",   "angsa",     "browa",        "ibmplexsansthai", "notosansthai",
                                      "notoserifthai", "thonburi", "sukhumvit", "leelawui",  "leelawadeeui",
                                      "leelawad", "tahoma",    "kinnari",      "norasi",          "garuda",
                                      "loma",     "waree",     "sarabun"};
// The first fragment found in a name gives its rank, so a longer fragment has to stand before a
// shorter one it contains: "notosanscjk" (0) before "notosans" (18), "arialuni" (17) before
// "arial" (21).
constexpr std::string_view kGeneral[] = {
    "notosanscjk", "sourcehansans", "notoserifcjk", "sourcehanserif", "wqyzenhei", "wqymicrohei",
    "droidsansfallback", "pingfang", "hiraginosans", "stheiti", "msjh", "msyh",
    "yugoth", "msgothic", "malgun", "simsun", "mingliu", "arialuni",
    "notosans", "dejavusans", "segoeui", "arial", "freeserif", "unifont"};

// Returns N for a name without a listed fragment, which sorts it behind all listed ones.
template <std::size_t N>
std::size_t fragment_index(const std::string& normalised, const std::string_view (&list)[N]) {
  for (std::size_t i = 0; i < N; ++i)
    if (normalised.find(list[i]) != std::string::npos) return i;
  return N;
}

bool maps_char(const FontFace& face, char32_t c) { return FontFace::has_glyph(face, c); }

}  // namespace

namespace detail {

// Gives an empty list for a character outside the three scripts, which sends the caller on to the
// general search. Names holding none of the script's fragments are left out.
std::vector<std::string> script_fallback_names(const std::vector<std::string>& names, char32_t c) {
  const std::string_view* list = nullptr;
  std::size_t size = 0;
  if ((c >= 0x0600 && c <= 0x08FF) || (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF)) {
    list = kArabic;
    size = std::size(kArabic);
  } else if ((c >= 0x0590 && c <= 0x05FF) || (c >= 0xFB1D && c <= 0xFB4F)) {
    list = kHebrew;
    size = std::size(kHebrew);
  } else if (c >= 0x0E00 && c <= 0x0E7F) {
    list = kThai;
    size = std::size(kThai);
  } else {
    return {};
  }
  std::vector<std::tuple<unsigned, std::size_t, std::string>> ranked;
  for (const auto& name : names) {
    const std::string n = normalize_font_name(name);
    std::size_t idx = size;
    for (std::size_t i = 0; i < size; ++i)
      if (n.find(list[i]) != std::string::npos) {
        idx = i;
        break;
      }
    if (idx == size) continue;
    // The style penalty leads: penalty 0 at list index 5 sorts before penalty 1 at index 0.
    ranked.emplace_back(style_word_penalty(name, ""), idx, name);
  }
  std::sort(ranked.begin(), ranked.end());
  std::vector<std::string> out;
  // Equal names give equal tuples, so sorting puts duplicates side by side and a comparison with
  // the last output is enough.
  for (auto& [penalty, idx, name] : ranked)
    if (out.empty() || out.back() != name) out.push_back(std::move(name));
  return out;
}

// Here the fragment index leads and the penalty only breaks ties, the reverse of the script
// ranking. Unlisted names are kept as a last resort.
std::vector<std::string> general_fallback_order(const std::vector<std::string>& names) {
  std::vector<std::tuple<std::size_t, unsigned, std::string>> ranked;
  for (const auto& name : names)
    ranked.emplace_back(fragment_index(normalize_font_name(name), kGeneral), style_word_penalty(name, ""), name);
  std::sort(ranked.begin(), ranked.end());
  std::vector<std::string> out;
  for (auto& [idx, penalty, name] : ranked)
    if (out.empty() || out.back() != name) out.push_back(std::move(name));
  return out;
}

}  // namespace detail

namespace {

std::optional<std::size_t> script_search(detail::FontCatalogue& cat, char32_t c) {
  const std::vector<std::string> ranked = detail::script_fallback_names(detail::all_names(cat), c);
  std::optional<FontFace> found;
  // The limit counts names, so one that fails to load uses up one of the four tries.
  for (std::size_t i = 0; i < ranked.size() && i < kScriptCandidates && !found; ++i) {
    const auto data = detail::load_font_data(cat, ranked[i]);
    if (!data) continue;
    for (const auto& face : font_faces(*data))
      if (maps_char(face, c)) {
        found = face;
        break;
      }
  }
  if (!found) return std::nullopt;
  // An equal face keeps its old position, so repeated hits on one font do not fill the list.
  for (std::size_t i = 0; i < cat.fallback_faces.size(); ++i)
    if (cat.fallback_faces[i] == *found) return i;
  if (cat.fallback_faces.size() < kMaxFallbackFaces) {
    cat.fallback_faces.push_back(*found);
    return cat.fallback_faces.size() - 1;
  }
  // With the list full, a new face cannot get a position; the caller then tries the general
  // search.
  return std::nullopt;
}

// Walks the faces loaded so far, including those added by script searches, and loads another font
// only on running off the end. Loaded fonts and the place in the name order live in the catalogue,
// so a later character resumes where this one stopped.
std::optional<std::size_t> general_search(detail::FontCatalogue& cat, char32_t c) {
  for (std::size_t i = 0; i < kMaxFallbackFaces; ++i) {
    while (i >= cat.fallback_faces.size()) {
      if (!cat.general_fallback_names) cat.general_fallback_names = detail::general_fallback_order(detail::all_names(cat));
      if (cat.general_loads > kMaxGeneralLoads || cat.general_bytes > kMaxGeneralBytes ||
          cat.general_next >= cat.general_fallback_names->size())
        return std::nullopt;
      // The place moves on before the load, so a font that fails to load is not tried again here.
      const std::string name = (*cat.general_fallback_names)[cat.general_next++];
      if (const auto data = detail::load_font_data(cat, name)) {
        ++cat.general_loads;
        const std::uint64_t sum = cat.general_bytes + (*data)->size();
        // A sum that wraps is pinned to the maximum, which keeps the byte limit in force.
        cat.general_bytes = sum < cat.general_bytes ? UINT64_MAX : sum;
        for (auto& face : font_faces(*data)) cat.fallback_faces.push_back(std::move(face));
      }
    }
    if (maps_char(cat.fallback_faces[i], c)) return i;
  }
  return std::nullopt;
}

}  // namespace

namespace detail {

std::optional<FontFace> fallback_search(FontCatalogue& cat, char32_t c) {
  // Misses are cached as well, as {false, 0}, so a character without a face does not repeat both
  // searches while its entry lasts.
  if (const auto it = cat.char_fallback.find(c); it != cat.char_fallback.end()) {
    if (it->second.first && it->second.second < cat.fallback_faces.size()) return cat.fallback_faces[it->second.second];
    return std::nullopt;
  }
  std::optional<std::size_t> position = script_search(cat, c);
  if (!position) position = general_search(cat, c);
  if (cat.char_fallback.size() >= kMaxCharEntries) cat.char_fallback.clear();
  cat.char_fallback[c] = {position.has_value(), position.value_or(0)};
  if (position) return cat.fallback_faces[*position];
  return std::nullopt;
}

}  // namespace detail

std::optional<FontFace> fallback_face_for_char(char32_t c) {
  // Turns away white space, control codes, noncharacters and private use before the catalogue is
  // touched. The mask catches the last two code points of each plane: 0x1FFFE & 0xFFFE is 0xFFFE.
  if (is_white_space(c) || c < 0x20 || (c >= 0x7F && c <= 0x9F) || (c & 0xFFFE) == 0xFFFE ||
      (c >= 0xE000 && c <= 0xF8FF) || c > 0xEFFFF)
    return std::nullopt;
  auto access = detail::font_catalogue();
  return detail::fallback_search(access.catalogue, c);
}

namespace {

// A slot is 1 for bold plus 2 for italic; style_slot and kLiberationStyles number styles the same
// way and have to change together with it.
struct MetricRow {
  std::string_view family;
  std::string_view files[4];  // regular, bold, italic, bold italic
};

// Metric-compatible families and the standard files whose metrics they match,
// in the order in which the family keys are tried.
constexpr MetricRow kMetricRows[] = {
    {"liberationsans", {"arial.ttf", "arialbd.ttf", "ariali.ttf", "arialbi.ttf"}},
    {"liberationserif", {"times.ttf", "timesbd.ttf", "timesi.ttf", "timesbi.ttf"}},
    {"liberationmono", {"cour.ttf", "courbd.ttf", "couri.ttf", "courbi.ttf"}},
    {"opensans", {"arial.ttf", "arialbd.ttf", "ariali.ttf", "arialbi.ttf"}},
    {"dejavusansmono", {"cour.ttf", "courbd.ttf", "couri.ttf", "courbi.ttf"}},
    {"dejavusans", {"verdana.ttf", "verdanab.ttf", "verdanai.ttf", "verdanaz.ttf"}},
    {"dejavuserif", {"times.ttf", "timesbd.ttf", "timesi.ttf", "timesbi.ttf"}},
};

// The Liberation rows stand in for the standard fonts that a machine lacks;
// these are the family names under which drawings name those fonts.
constexpr std::pair<std::string_view, std::size_t> kStandardFamilies[] = {
    {"arial", 0}, {"timesnewroman", 1}, {"couriernew", 2}};
constexpr std::string_view kLiberationStyles[] = {"regular", "bold", "italic", "bolditalic"};

// 0 regular, 1 bold, 2 italic, 3 bold italic from the style words after a
// family name; none for anything else (narrow, black, rounded, ...).
std::optional<std::size_t> style_slot(std::string_view rest) {
  static constexpr std::pair<std::string_view, std::size_t> kWords[] = {
      {"", 0},           {"regular", 0},        {"bold", 1},       {"italic", 2},
      {"oblique", 2},    {"bolditalic", 3},     {"italicbold", 3}, {"boldoblique", 3}};
  for (const auto& [word, slot] : kWords)
    if (rest == word) return slot;
  return std::nullopt;
}

}  // namespace

namespace detail {

// Tries the short file stems first, then a family name followed by style words. "arialbd" hits row
// 0, slot 1 and gives "arialbd" with "liberationsans-bold"; a name normalised to
// "timesnewromanbolditalic" gives "timesbi" with "liberationserif-bolditalic".
std::optional<MetricSubstitute> metric_substitute_name(std::string_view key) {
  const std::string name = normalize_font_name(key);
  std::optional<std::pair<std::size_t, std::size_t>> found;  // row, style slot
  // Only the three Liberation rows take part, and kStandardFamilies refers to them by number, so
  // they have to stay first and in this order.
  for (std::size_t row = 0; row < 3 && !found; ++row) {
    for (std::size_t slot = 0; slot < 4; ++slot) {
      if (name == kMetricRows[row].files[slot].substr(0, kMetricRows[row].files[slot].size() - 4)) {
        found.emplace(row, slot);
        break;
      }
    }
  }
  for (const auto& [family, row] : kStandardFamilies) {
    if (found || !name.starts_with(family)) continue;
    if (const auto slot = style_slot(std::string_view(name).substr(family.size()))) found.emplace(row, *slot);
  }
  if (!found) return std::nullopt;
  const MetricRow& row = kMetricRows[found->first];
  const std::string_view file = row.files[found->second];
  return MetricSubstitute{std::string(file.substr(0, file.size() - 4)),
                          std::string(row.family) + "-" + std::string(kLiberationStyles[found->second])};
}

}  // namespace detail

// Goes from a compatible font's file name to the standard file: "LiberationSans-Bold.ttf" becomes
// "liberationsansbold", leaves the style "bold" and gives "arialbd.ttf". The result views the
// static table, not the argument.
std::optional<std::string_view> metric_substitute_file(std::string_view file_name) {
  std::string_view s = trim_unicode_space(file_name);
  const std::size_t cut = s.find_last_of("/\\");
  if (cut != std::string_view::npos) s = s.substr(cut + 1);
  // Lower-casing: the family keys are ASCII, so the ASCII letters decide the match.
  std::string lower;
  for (char ch : s) lower.push_back(ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch + 32) : ch);
  if (lower.ends_with(".ttf") || lower.ends_with(".otf")) lower.resize(lower.size() - 4);
  // At most one extension was cut, so a dot still present, as in "opensans.ttc", means no match.
  if (lower.find('.') != std::string::npos) return std::nullopt;
  std::string text;
  for (char ch : lower)
    if (ch != ' ' && ch != '-' && ch != '_') text.push_back(ch);
  // The match is by prefix, so "dejavusansmono" has to stand before "dejavusans", which would
  // otherwise claim the mono files.
  for (const auto& row : kMetricRows) {
    if (!text.starts_with(row.family)) continue;
    const std::string_view style = std::string_view(text).substr(row.family.size());
    // Narrow and condensed faces have widths of their own, so the family's standard file would not
    // fit them.
    if (style.find("narrow") != std::string_view::npos || style.find("condensed") != std::string_view::npos)
      return std::nullopt;
    const bool bold = style.find("bold") != std::string_view::npos;
    const bool italic =
        style.find("italic") != std::string_view::npos || style.find("oblique") != std::string_view::npos;
    return row.files[(bold ? 1 : 0) + (italic ? 2 : 0)];
  }
  return std::nullopt;
}

}  // namespace vorn::fonts
