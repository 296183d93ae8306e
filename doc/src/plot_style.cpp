// Plot-style tables: sanitising, the built-in tables and lookup by name.
#include "vorn/doc/plot_style.h"

#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <string>
#include <unordered_set>

#include "style_text_p.h"
#include "vorn/base/utf8.h"

namespace vorn::doc {

namespace st = style_text;

namespace {

// Full Unicode lower-casing (root locale, so İ becomes "i" with a combining
// dot and a final sigma becomes ς) of every valid UTF-8 run; a stray byte is
// kept as it is.
void append_lowered_run(std::string& out, std::u16string& run) {
  // An empty run is normal: the caller flushes at each stray byte and once more at the end of the
  // text.
  if (run.empty()) return;
  std::u16string lowered(run.size() * 3 + 1, u'\0');
  UErrorCode status = U_ZERO_ERROR;
  const std::int32_t length =
      u_strToLower(lowered.data(), static_cast<std::int32_t>(lowered.size()), run.data(),
                   static_cast<std::int32_t>(run.size()), "", &status);
  if (U_FAILURE(status)) {
    lowered = run;  // never happens with room for the longest expansion; keep the text
  } else {
    lowered.resize(static_cast<std::size_t>(length));
  }
  // U16_NEXT moves i past one or two units, so a surrogate pair comes out as one code point and
  // one UTF-8 sequence.
  for (std::size_t i = 0; i < lowered.size();) {
    UChar32 c = 0;
    U16_NEXT(lowered.data(), i, lowered.size(), c);
    utf8_append(out, static_cast<char32_t>(c));
  }
  run.clear();
}

// Valid characters are gathered into a run and lowered together, because a mapping can depend on
// the neighbours, as with the final sigma. A stray byte ends the run.
std::string unicode_lower(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::u16string run;
  std::size_t i = 0;
  while (i < text.size()) {
    char32_t c = 0;
    const std::size_t length = utf8_decode_at(text, i, c);
    if (length == 0) {
      // The run must be written before the byte, or the byte would move ahead of the text it
      // followed.
      append_lowered_run(out, run);
      out += text[i];
      ++i;
      continue;
    }
    if (c <= 0xFFFF) {
      run.push_back(static_cast<char16_t>(c));
    } else {
      // A code point above U+FFFF needs two units: U+1F600 becomes D83D DE00.
      run.push_back(static_cast<char16_t>(U16_LEAD(c)));
      run.push_back(static_cast<char16_t>(U16_TRAIL(c)));
    }
    i += length;
  }
  append_lowered_run(out, run);
  return out;
}

std::vector<PlotStyle> color_styles(std::uint8_t first, std::uint8_t last, bool monochrome, bool grayscale) {
  std::vector<PlotStyle> styles;
  // Also keeps the size computed for reserve from going negative.
  if (first > last) return styles;
  styles.reserve(static_cast<std::size_t>(last - first) + 1);
  // The counter is wider than the bounds: an 8-bit one would wrap from 255 to 0 and the loop up to
  // 255 would not end.
  for (unsigned n = first; n <= last; ++n) {
    PlotStyle style;
    style.name = "Color_" + std::to_string(n);
    if (monochrome) style.color = color::Rgb{0, 0, 0};
    style.grayscale = grayscale;
    styles.push_back(std::move(style));
  }
  return styles;
}

}  // namespace

std::vector<PlotStyle> color_styles_default(std::uint8_t first, std::uint8_t last) {
  return color_styles(first, last, false, false);
}
std::vector<PlotStyle> color_styles_monochrome(std::uint8_t first, std::uint8_t last) {
  return color_styles(first, last, true, false);
}
std::vector<PlotStyle> color_styles_grayscale(std::uint8_t first, std::uint8_t last) {
  return color_styles(first, last, false, true);
}

// Brings a table into the form its kind requires. Text and numeric limits are handled alike for
// both kinds. After that a colour-dependent table is a fixed-length list addressed by position,
// while a named one is a list of unique names with "Normal" in front.
PlotStyleTable sanitize_plot_style_table(PlotStyleTable table) {
  table.name = st::trim_and_cut(table.name);
  table.description = st::trim_and_cut(table.description);
  for (PlotStyle& style : table.styles) {
    style.name = st::trim_and_cut(style.name);
    style.description = st::trim_and_cut(style.description);
    style.screening = std::min<std::uint8_t>(style.screening, 100);
    // An unset lineweight stays unset; a set one is cut to 211, so 300 becomes 211.
    if (style.lineweight) style.lineweight = std::min<std::uint16_t>(*style.lineweight, 211);
    if (style.linetype) {
      std::string cut = st::trim_and_cut(*style.linetype);
      // A linetype with no text left after trimming counts as not set.
      if (cut.empty()) {
        style.linetype.reset();
      } else {
        style.linetype = std::move(cut);
      }
    }
  }
  if (table.kind == PlotStyleTableKind::ColorDependent) {
    if (table.styles.size() > kColorDependentPlotStyles) table.styles.resize(kColorDependentPlotStyles);
    // A table that is too short is filled up with default styles, so the length is the same
    // whatever came in.
    table.styles.resize(kColorDependentPlotStyles);
    // The position decides the name, and the supplied one is overwritten: the style at index 0
    // becomes "Color_1". Reordering the styles therefore changes which colour they belong to.
    for (std::size_t i = 0; i < table.styles.size(); ++i)
      table.styles[i].name = "Color_" + std::to_string(i + 1);
    return table;
  }
  // Named table: unique non-empty names, at most 1024, "Normal" first.
  // The seen names are hashed: a table of millions of repeated names stays linear.
  std::vector<PlotStyle> kept;
  std::unordered_set<std::string> seen;
  // The extra place lets "Normal" be inserted below without moving the list to new storage.
  kept.reserve(std::min(table.styles.size(), kMaxNamedPlotStyles + 1));
  for (PlotStyle& style : table.styles) {
    if (style.name.empty()) continue;
    // The first of several equal names wins, whatever their case: of "Red" and "RED", in that
    // order, "Red" stays.
    if (!seen.insert(unicode_lower(style.name)).second) continue;
    kept.push_back(std::move(style));
    if (kept.size() == kMaxNamedPlotStyles) break;
  }
  auto normal = std::find_if(kept.begin(), kept.end(), [](const PlotStyle& style) {
    return equals_ignoring_ascii_case(style.name, "normal");
  });
  if (normal == kept.end()) {
    // With the list already full, the insertion makes it one too long, and the last style gives
    // way to "Normal".
    kept.insert(kept.begin(), PlotStyle{});
    if (kept.size() > kMaxNamedPlotStyles) kept.pop_back();
  } else if (normal != kept.begin()) {
    // Moves "Normal" to the front and keeps the order of the others: A, B, Normal, C becomes
    // Normal, A, B, C.
    std::rotate(kept.begin(), normal, normal + 1);
  }
  // Settles the spelling, since the search above also accepts "NORMAL".
  kept.front().name = "Normal";
  table.styles = std::move(kept);
  return table;
}

PlotStyleTable PlotStyleTable::new_sanitized(std::string name, std::string description,
                                             std::vector<PlotStyle> styles) {
  PlotStyleTable table;
  table.name = std::move(name);
  table.description = std::move(description);
  table.kind = PlotStyleTableKind::Named;
  table.styles.reserve(styles.size() + 1);
  // A default "Normal" goes in ahead of the caller's styles. As the sanitiser keeps the first of
  // equal names, a "normal" supplied by the caller is dropped in favour of this one.
  PlotStyle normal;
  normal.name = "Normal";
  table.styles.push_back(std::move(normal));
  for (PlotStyle& style : styles) table.styles.push_back(std::move(style));
  return sanitize_plot_style_table(std::move(table));
}

const std::vector<std::string_view>& builtin_plot_style_table_names() {
  static const std::vector<std::string_view> names = {"default.ctb", "monochrome.ctb", "grayscale.ctb",
                                                      "default.stb", "monochrome.stb"};
  return names;
}

// Builds a new table on each call, so the caller may change the result freely.
std::optional<PlotStyleTable> builtin_plot_style_table(std::string_view name) {
  std::string key = ascii_lowercase(trim_unicode_space(name));
  auto ends_with = [&](std::string_view suffix) {
    return key.size() >= suffix.size() && key.compare(key.size() - suffix.size(), suffix.size(), suffix) == 0;
  };
  // A name without a suffix means the colour-dependent table: " Monochrome " becomes
  // "monochrome.ctb". The named table has to be asked for as "monochrome.stb".
  if (!ends_with(".ctb") && !ends_with(".stb")) key += ".ctb";
  auto color_table = [](const char* table_name, const char* description, std::vector<PlotStyle> styles) {
    PlotStyleTable table;
    table.name = table_name;
    table.description = description;
    table.kind = PlotStyleTableKind::ColorDependent;
    table.styles = std::move(styles);
    return table;
  };
  if (key == "default.ctb") {
    return color_table("default.ctb", "Object colours, linetypes and lineweights",
                       color_styles_default(1, 255));
  }
  if (key == "monochrome.ctb") {
    return color_table("monochrome.ctb", "Every colour prints black", color_styles_monochrome(1, 255));
  }
  if (key == "grayscale.ctb") {
    return color_table("grayscale.ctb", "Every colour prints as the grey of its luminance",
                       color_styles_grayscale(1, 255));
  }
  if (key == "default.stb") {
    PlotStyle black;
    black.name = "Black";
    black.color = color::Rgb{0, 0, 0};
    PlotStyle screened;
    screened.name = "Screened 50%";
    screened.screening = 50;
    PlotStyle thick;
    thick.name = "Thick";
    thick.lineweight = 50;
    return PlotStyleTable::new_sanitized("default.stb",
                                         "Normal keeps object properties; Black, Screened 50% and Thick",
                                         {black, screened, thick});
  }
  if (key == "monochrome.stb") {
    PlotStyle screened;
    screened.name = "Screened 50%";
    screened.color = color::Rgb{0, 0, 0};
    screened.screening = 50;
    PlotStyleTable table = PlotStyleTable::new_sanitized(
        "monochrome.stb", "Normal prints black; Screened 50% prints grey", {screened});
    // The sanitiser has put "Normal" first, so front() exists and is that style. Its colour is set
    // here because new_sanitized creates it with default properties.
    table.styles.front().color = color::Rgb{0, 0, 0};
    return table;
  }
  return std::nullopt;
}

std::optional<PlotStyleTable> find_plot_style_table(const std::vector<PlotStyleTable>& drawing_tables,
                                                    std::string_view name) {
  std::string_view trimmed = trim_unicode_space(name);
  // A blank name or "none" in any case means no table, even if the drawing has one called "none".
  if (trimmed.empty() || equals_ignoring_ascii_case(trimmed, "none")) return std::nullopt;
  // The drawing's own tables come first, so one called "monochrome.ctb" hides the built-in. They
  // are compared by full name; the missing suffix is supplied later, in the built-in lookup.
  for (const PlotStyleTable& table : drawing_tables) {
    if (equals_ignoring_ascii_case(table.name, trimmed)) return table;
  }
  return builtin_plot_style_table(trimmed);
}

std::vector<std::string> list_plot_style_table_names(const std::vector<PlotStyleTable>& drawing_tables) {
  std::vector<std::string> names;
  names.reserve(drawing_tables.size() + builtin_plot_style_table_names().size());
  for (const PlotStyleTable& table : drawing_tables) names.push_back(table.name);
  for (std::string_view builtin : builtin_plot_style_table_names()) {
    // A built-in name is left out when the drawing has a table of that name, matching the lookup,
    // which would return the drawing's table. The drawing's names come first, in their own order.
    bool listed = std::any_of(names.begin(), names.end(),
                              [&](const std::string& n) { return equals_ignoring_ascii_case(n, builtin); });
    if (!listed) names.emplace_back(builtin);
  }
  return names;
}

}  // namespace vorn::doc
