// Resolving a font file or family name to one face of an installed font file.
#include <algorithm>
#include <bit>
#include <tuple>

#include "catalogue_p.h"
#include "text_p.h"
#include "vorn/fonts/special_codes.h"
#include "vorn/fonts/stroke_font.h"

namespace vorn::fonts {

namespace {

constexpr std::size_t kMaxResolved = 4096;
constexpr std::size_t kPrefixCandidates = 6;
constexpr std::size_t kWordCandidates = 24;

bool refused(const std::string& key) {
  if (key.empty()) return true;
  std::string lower = key;
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  if (lower.ends_with(".shx")) return true;
  // The last path component: a trailing "/" does not end a component.
  std::string_view path = lower;
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  const std::size_t slash = path.find_last_of("/\\");
  const std::string_view component = path.substr(slash == std::string::npos ? 0 : slash + 1);
  const std::size_t dot = component.rfind('.');
  if (dot != std::string_view::npos && dot != 0 && component.substr(dot + 1) == "shx") return true;
  if (is_stroke_font_name(key)) return true;
  return key == "simplex" || key == "romans" || key == "txt";
}

std::size_t common_prefix(std::u32string_view x, std::u32string_view y) {
  std::size_t n = 0;
  while (n < x.size() && n < y.size() && x[n] == y[n]) ++n;
  return n;
}

}  // namespace

namespace detail {

std::vector<std::string> similar_name_candidates(const NameIndex& index, const std::string& key) {
  const std::string target = normalize_font_name(key);
  if (target.size() < 5) return {};
  // Candidates come from the catalogue's index (font_data only holds keys of
  // sources, so it covers every name): the names sharing the first five code
  // points of the target, or starting with the first word, form one run of a
  // sorted order, so a request no longer normalises every name.
  const std::uint32_t target_words = style_word_mask(target);
  auto penalty = [&](const IndexedName& n) {
    return static_cast<unsigned>(std::popcount(n.style_words & ~target_words));
  };
  const auto target_cps = code_points(target);
  const std::u32string target_points(target_cps.begin(), target_cps.end());

  std::vector<std::tuple<unsigned, std::size_t, std::string>> prefix;
  if (target_points.size() >= 5) {
    const std::u32string_view lead = std::u32string_view(target_points).substr(0, 5);
    auto it = std::lower_bound(index.names.begin(), index.names.end(), lead,
                               [](const IndexedName& n, std::u32string_view v) { return n.points < v; });
    for (; it != index.names.end() && std::u32string_view(it->points).starts_with(lead); ++it) {
      const std::size_t p = common_prefix(it->points, target_points);
      prefix.emplace_back(penalty(*it), p, it->name);
    }
  }
  std::sort(prefix.begin(), prefix.end(), [](const auto& a, const auto& b) {
    if (std::get<0>(a) != std::get<0>(b)) return std::get<0>(a) < std::get<0>(b);
    if (std::get<1>(a) != std::get<1>(b)) return std::get<1>(a) > std::get<1>(b);
    return std::get<2>(a) < std::get<2>(b);
  });
  std::vector<std::string> list;
  for (const auto& [pen, p, name] : prefix) {
    if (!list.empty() && list.back() == name) continue;
    list.push_back(name);
    if (list.size() == kPrefixCandidates) break;
  }

  std::size_t space = 0;
  while (space < key.size()) {
    char32_t ch = 0;
    const std::size_t len = utf8_decode_at(key, space, ch);
    // A byte that starts no character is not white space: the word goes on.
    if (len != 0 && is_white_space(ch)) break;
    space += len == 0 ? 1 : len;
  }
  const std::string word = normalize_font_name(std::string_view(key).substr(0, space));
  if (code_points(word).size() >= 4) {
    std::vector<std::tuple<unsigned, std::size_t, std::string>> words;
    auto it = std::lower_bound(index.by_bytes.begin(), index.by_bytes.end(), word,
                               [&](std::uint32_t i, const std::string& w) { return index.names[i].normalized < w; });
    for (; it != index.by_bytes.end() && index.names[*it].normalized.starts_with(word); ++it) {
      const IndexedName& n = index.names[*it];
      if (std::find(list.begin(), list.end(), n.name) != list.end()) continue;
      words.emplace_back(penalty(n), n.name.size(), n.name);
    }
    std::sort(words.begin(), words.end());
    std::size_t added = 0;
    std::string previous;
    for (const auto& [pen, size, name] : words) {
      if (added > 0 && previous == name) continue;
      previous = name;
      list.push_back(name);
      if (++added == kWordCandidates) break;
    }
  }
  return list;
}

}  // namespace detail

namespace {

std::optional<FontFace> search(detail::FontCatalogue& c, const std::string& key) {
  std::string compact;
  for (char ch : key)
    if (ch != ' ') compact.push_back(ch);
  for (const std::string& candidate : {key, compact, key + " regular", compact + "-regular"}) {
    if (const auto data = detail::load_font_data(c, candidate)) {
      const auto faces = font_faces(*data);
      if (!faces.empty()) return faces.front();
    }
  }
  const std::string target = normalize_font_name(key);
  if (target.size() < 5) return std::nullopt;
  const std::vector<std::string> list = detail::similar_name_candidates(c.name_index, key);
  for (const auto& name : list) {
    const auto data = detail::load_font_data(c, name);
    if (!data) continue;
    for (const auto& face : font_faces(*data)) {
      for (const auto& declared : face_names(face)) {
        if (declared == target || declared + "regular" == target) return face;
      }
    }
  }
  return std::nullopt;
}

// A standard font named by its family is looked up under its own file name
// too; one that the machine lacks is drawn with its metric-compatible
// Liberation face, so that text keeps the widths, and the line breaks, it was
// drawn with (the stroke font is much wider).
std::optional<FontFace> metric_substitute_face(detail::FontCatalogue& c, const std::string& key) {
  const auto names = detail::metric_substitute_name(key);
  if (!names) return std::nullopt;
  for (const std::string* name : {&names->standard, &names->liberation}) {
    if (const auto data = detail::load_font_data(c, *name)) {
      const auto faces = font_faces(*data);
      if (!faces.empty()) return faces.front();
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<FontFace> find_outline_face(std::string_view name) {
  std::string key(trim_unicode_space(name));
  for (char& ch : key)
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch + 32);
  for (std::string_view suffix : {".ttf", ".otf", ".ttc", ".otc"})
    while (key.ends_with(suffix)) key.resize(key.size() - suffix.size());
  if (refused(key)) return std::nullopt;
  auto access = detail::font_catalogue();
  detail::FontCatalogue& c = access.catalogue;
  if (const auto it = c.resolved.find(key); it != c.resolved.end()) return it->second;
  std::optional<FontFace> result = search(c, key);
  if (!result) result = metric_substitute_face(c, key);
  if (c.resolved.size() >= kMaxResolved) c.resolved.clear();
  c.resolved.emplace(key, result);
  return result;
}

std::optional<FontFace> match_bold_italic_face(std::string_view family, bool bold, bool italic) {
  if (!bold && !italic) return std::nullopt;
  const std::string style = bold && italic ? "bold italic" : bold ? "bold" : "italic";
  const std::string letters = bold ? "bd" : "i";
  std::string compact_style;
  for (char ch : style)
    if (ch != ' ') compact_style.push_back(ch);
  const std::string f(family);
  for (const std::string& candidate : {f + " " + style, f + "-" + compact_style, f + letters}) {
    if (auto face = find_outline_face(candidate)) return face;
  }
  return std::nullopt;
}

}  // namespace vorn::fonts
