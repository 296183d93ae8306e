// The plot-style text: settings, style blocks and the custom lineweight table,
// turned into a sanitised plot-style table with warnings for what had to be
// ignored or replaced.
#include "vorn/plot/plot_style_file.h"

#include <array>
#include <cmath>
#include <optional>

#include "vorn/color/color.h"
#include "vorn/plot/plot_file.h"
#include "vorn/plot/plot_text.h"

namespace vorn::plot {

namespace {

// Reads plot-style text line by line into ParsedStyle records and a sparse lineweight table, then
// converts them once the whole text is read, because scale_factor, apply_factor,
// aci_table_available and the custom widths may come after the styles that depend on them.
// read_plot_style_table checks sizes and unpacks the bytes before handing the text to
// parse_plot_style_text. One warnings vector travels through unpacking, parsing and conversion, so
// messages stay in that order. A colour-dependent table is addressed by style index, while a named
// table keeps the blocks in file order.
constexpr std::size_t kMaxStyles = 1024;
// Each repeated warning at most this often: a small file can repeat a dropped block millions of times.
constexpr std::size_t kMaxRepeatedWarnings = 1024;
// The built-in widths, looked up by a style's lineweight index when the text sets no custom entry.
// The order is therefore part of the format: index 8 means 0.25 and index 26 means 2.11.
constexpr std::array<double, 27> kLineweights = {0.00, 0.05, 0.09, 0.10, 0.13, 0.15, 0.18, 0.20, 0.25,
                                                 0.30, 0.35, 0.40, 0.45, 0.50, 0.53, 0.60, 0.65, 0.70,
                                                 0.80, 0.90, 1.00, 1.06, 1.20, 1.40, 1.58, 2.00, 2.11};

// Makes a text fit on one line: each CR or LF becomes a space, and at most 255 characters are
// kept, counted as UTF-8 characters and not bytes. Applying it twice changes nothing more, so
// convert can clean names again.
std::string cleaned(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  return take_chars(out, 255);
}

// One style block as the text gives it, before any range check. The defaults are the values that
// convert treats as "nothing asked for": 31, 73, 4 and 5 lie outside the ranges it maps, and
// lineweight 0 selects no width.
struct ParsedStyle {
  // Zero-based, while the automatic name counts from one: index 0 is "Color_1".
  std::uint64_t index = 0;
  std::string name;
  std::string description;
  // The two colours are optional so that convert can tell an absent or unreadable colour from a
  // number and fall back from mode_color to color.
  std::optional<std::int64_t> color;
  std::optional<std::int64_t> mode_color;
  std::int64_t color_policy = 1;
  std::int64_t screen = 100;
  std::int64_t linetype = 31;
  std::int64_t lineweight = 0;
  std::int64_t fill_style = 73;
  std::int64_t end_style = 4;
  std::int64_t join_style = 5;
};

// Stores one key of an open block; unknown keys are ignored and a repeated key overwrites the
// earlier value.
void style_setting(ParsedStyle& style, std::string_view key, std::string_view value) {
  // An unreadable number resets the field to its default instead of keeping what an earlier line
  // set.
  auto integer = [&](std::int64_t& field, std::int64_t fallback) { field = parse_int(value).value_or(fallback); };
  if (key == "name") {
    style.name = cleaned(value);
  } else if (key == "localized_name") {
    // The localized name replaces only a name that still starts with "Color_", and never with a
    // blank one. Key order matters: a later name line overwrites the localized name again.
    if (style.name.size() >= 6 && style.name.compare(0, 6, "Color_") == 0 && !trim_str(value).empty())
      style.name = cleaned(value);
  } else if (key == "description") {
    style.description = cleaned(value);
  } else if (key == "color") {
    style.color = parse_int(value);
  } else if (key == "mode_color") {
    style.mode_color = parse_int(value);
  } else if (key == "color_policy") {
    integer(style.color_policy, 1);
  } else if (key == "screen") {
    integer(style.screen, 100);
  } else if (key == "linetype") {
    integer(style.linetype, 31);
  } else if (key == "lineweight") {
    integer(style.lineweight, 0);
  } else if (key == "fill_style") {
    integer(style.fill_style, 73);
  } else if (key == "end_style") {
    integer(style.end_style, 4);
  } else if (key == "join_style") {
    integer(style.join_style, 5);
  }
}

// Turns the raw numbers into a style, clamping or ignoring what is out of range; a value that is
// ignored leaves the field as doc::PlotStyle initialises it. It needs the final lineweight table
// and factor, so it runs after the text has been read to its end.
doc::PlotStyle convert(const ParsedStyle& parsed, const std::vector<double>& lineweights, double factor,
                       std::vector<std::string>& warnings) {
  doc::PlotStyle style;
  style.name = cleaned(parsed.name);
  style.description = cleaned(parsed.description);
  style.screening = static_cast<std::uint8_t>(std::clamp<std::int64_t>(parsed.screen, 0, 100));
  // Only bit 1 of the policy matters here: 2 and 3 give grayscale, 1 and 4 do not.
  style.grayscale = (parsed.color_policy & 2) != 0;
  std::optional<std::int64_t> code;
  // mode_color wins unless it is one of two values taken as unset. Without the second test,
  // -1006632961, which is 0xC3FFFFFF in 32 bits, would select palette entry 255 instead of falling
  // back to color.
  if (parsed.mode_color && *parsed.mode_color != -1 && *parsed.mode_color != -1006632961) code = parsed.mode_color;
  else if (parsed.color) code = parsed.color;
  if (code) {
    // The colour is a signed number whose low 32 bits hold a method byte and three data bytes. For
    // example, -1023442944 is 0xC2FF8000: method 0xC2 with red 255, green 128 and blue 0. Other
    // methods than those tested below leave the colour unset.
    const auto bits = static_cast<std::uint32_t>(static_cast<std::uint64_t>(*code) & 0xFFFFFFFFu);
    const std::uint32_t method = bits >> 24;
    if (method == 0xC0 || method == 0xC1) {
      warnings.push_back("style `" + style.name + "` asks for a ByLayer/ByBlock plot colour; the object colour is used");
    } else if (method == 0xC2) {
      style.color = color::Rgb{static_cast<std::uint8_t>(bits >> 16), static_cast<std::uint8_t>(bits >> 8),
                               static_cast<std::uint8_t>(bits)};
    } else if (method == 0xC3) {
      // Method 0xC3 keeps a palette index in the low byte; 0 is moved to 1.
      std::uint32_t index = bits & 0xFF;
      if (index == 0) index = 1;
      style.color = color::palette()[index];
    }
  }
  // Clamping first makes the cast to an index harmless for negative or huge numbers; 0, 255 and
  // indexes beyond the table then leave the width at its default.
  const std::int64_t i = std::clamp<std::int64_t>(parsed.lineweight, 0, 255);
  if (i >= 1 && i <= 254 && static_cast<std::size_t>(i) < lineweights.size()) {
    const double width = lineweights[static_cast<std::size_t>(i)];
    if (width > 0.0 && std::isfinite(width)) {
      // Widths are stored in whole hundredths, at most 211. Index 8 with factor 2 gives 2 * 0.25 *
      // 100 = 50, while index 26 with factor 2 gives 422 and is cut to 211.
      const double hundredths = std::round(factor * width * 100.0);
      style.lineweight = static_cast<std::uint16_t>(std::clamp(hundredths, 0.0, 211.0));
    }
  }
  if (parsed.linetype != 31) {
    warnings.push_back("style `" + style.name + "` names plot linetype index " +
                       std::to_string(std::clamp<std::int64_t>(parsed.linetype, 0, 255)) +
                       "; the object's linetype is plotted");
  }
  // Shifts 64..72 to the enum values 1..9; the default 73 falls outside and changes nothing.
  if (parsed.fill_style >= 64 && parsed.fill_style <= 72)
    style.fill = static_cast<doc::FillStyle>(parsed.fill_style - 63);
  // Ends and joins 0..3 become 1..4, so the defaults 4 and 5 leave the style's own values in
  // place.
  if (parsed.end_style >= 0 && parsed.end_style <= 3) style.end = static_cast<doc::LineEnd>(parsed.end_style + 1);
  if (parsed.join_style >= 0 && parsed.join_style <= 3)
    style.join = static_cast<doc::LineJoin>(parsed.join_style + 1);
  return style;
}

bool ends_with_stb(std::string_view name) {
  const std::string lower = ascii_lower(name);
  return lower.size() >= 4 && lower.compare(lower.size() - 4, 4, ".stb") == 0;
}

}  // namespace

PlotStyleFile parse_plot_style_text(std::string_view text, std::string_view file_name,
                                    std::vector<std::string> warnings) {
  enum class Section { Top, Styles, Lineweights, Other };
  Section section = Section::Top;
  // Holds the block being read. While it is set, key lines go to the style and the next closing
  // brace ends the style rather than the section.
  std::optional<ParsedStyle> open;
  std::vector<ParsedStyle> styles;
  std::string description;
  double scale_factor = 1.0;
  bool apply_factor = false;
  // Stays empty when the key is missing, so that an explicit false can be told from no answer.
  std::optional<bool> aci_table;
  // One slot for each index 0..255; empty slots show which entries the text did set.
  std::vector<std::optional<double>> custom(256);
  bool any_custom = false;
  std::size_t past_warnings = 0;
  std::size_t dropped_warnings = 0;

  std::size_t pos = 0;
  while (pos <= text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    line = trim_str(line);
    // Text that ends in a newline yields one last empty line, with end at text.size(); the loop
    // must stop there.
    if (line.empty()) {
      if (end == text.size()) break;
      continue;
    }
    if (line.back() == '{') {
      const std::string_view key = trim_str(line.substr(0, line.size() - 1));
      if (key == "custom_lineweight_table") {
        section = Section::Lineweights;
      } else if (key == "plot_style") {
        section = Section::Styles;
      } else if (section == Section::Styles && !open) {
        if (const std::optional<std::uint64_t> index = parse_unsigned(key)) {
          if (*index < 255) {
            open = ParsedStyle{};
            open->index = *index;
            open->name = "Color_" + std::to_string(*index + 1);
          } else if (styles.size() < kMaxStyles && past_warnings < kMaxRepeatedWarnings) {
            ++past_warnings;
            warnings.push_back("style index " + std::to_string(*index) +
                               " is past the last colour style and was ignored");
          }
        }
      } else {
        section = Section::Other;
      }
    } else if (line == "}") {
      if (open) {
        if (styles.size() < kMaxStyles) {
          styles.push_back(std::move(*open));
        } else if (dropped_warnings < kMaxRepeatedWarnings) {
          ++dropped_warnings;
          warnings.push_back("more than " + std::to_string(kMaxStyles) + " styles; the rest were ignored");
        }
        open.reset();
      } else {
        section = Section::Top;
      }
    } else if (const std::size_t eq = line.find('='); eq != std::string_view::npos) {
      const std::string_view key = trim_str(line.substr(0, eq));
      // Leading quotes are dropped after trimming, so `name="Color_1` gives Color_1.
      std::string_view value = trim_str(line.substr(eq + 1));
      while (!value.empty() && value.front() == '"') value.remove_prefix(1);
      if (open) {
        style_setting(*open, key, value);
      } else if (section == Section::Top) {
        if (key == "description") description = cleaned(value);
        else if (key == "scale_factor") scale_factor = parse_real(value).value_or(1.0);
        else if (key == "apply_factor") apply_factor = iequals_ascii(value, "true");
        else if (key == "aci_table_available") aci_table = iequals_ascii(value, "true");
      } else if (section == Section::Lineweights) {
        const std::optional<std::uint64_t> index = parse_unsigned(key);
        const std::optional<double> width = parse_real(value);
        if (index && *index <= 255 && width) {
          // The width is narrowed to float before the range test, and the narrowed value is what
          // is kept. Entries outside 0..100 are skipped without a warning.
          const float narrowed = static_cast<float>(*width);
          if (std::isfinite(narrowed) && narrowed >= 0.0f && narrowed <= 100.0f) {
            custom[*index] = static_cast<double>(narrowed);
            any_custom = true;
          }
        }
      }
    }
    if (end == text.size()) break;
  }

  // The text's own flag decides; only without it does the file name count, where .stb in any case
  // means a named table.
  const bool color_dependent = aci_table ? *aci_table : !ends_with_stb(file_name);
  std::vector<double> lineweights(kLineweights.begin(), kLineweights.end());
  // A single custom entry replaces the built-in table entirely. If only entries 3 and 5 are set,
  // the table has six entries, the others being 0.0, and convert then gives styles using index 4
  // or 8 no width.
  if (any_custom) {
    std::size_t highest = 0;
    for (std::size_t i = 0; i < custom.size(); ++i) {
      if (custom[i]) highest = i;
    }
    lineweights.assign(highest + 1, 0.0);
    for (std::size_t i = 0; i <= highest; ++i) lineweights[i] = custom[i].value_or(0.0);
  }
  // The factor counts only when apply_factor is true, and is held to 0.01..100, so a scale of 0
  // becomes 0.01.
  const double factor = apply_factor && std::isfinite(scale_factor) ? std::clamp(scale_factor, 0.01, 100.0) : 1.0;

  doc::PlotStyleTable table;
  table.name = cleaned(file_name);
  table.description = description;
  table.kind = color_dependent ? doc::PlotStyleTableKind::ColorDependent : doc::PlotStyleTableKind::Named;
  if (color_dependent) {
    // The defaults must fill the table first, since each parsed style is assigned to an existing
    // slot. When an index repeats, the last block wins.
    default_color_styles(0, doc::kColorDependentPlotStyles, table.styles);
    for (const ParsedStyle& parsed : styles) table.styles[parsed.index] = convert(parsed, lineweights, factor, warnings);
  } else {
    for (const ParsedStyle& parsed : styles) {
      // Blocks start with an automatic name, so this skips only those whose text set a blank one.
      if (trim_str(parsed.name).empty()) continue;
      table.styles.push_back(convert(parsed, lineweights, factor, warnings));
    }
  }
  // The names are copied before the table is moved into the sanitiser. For a named table the list
  // stays empty and the restoring loop does nothing.
  std::vector<std::string> names;
  if (color_dependent) {
    for (const doc::PlotStyle& style : table.styles) names.push_back(std::string(trim_str(style.name)));
  }
  table = doc::sanitize_plot_style_table(std::move(table));
  // The normalisation renames colour-dependent styles "Color_N"; they keep the names their file gives them.
  for (std::size_t i = 0; i < names.size() && i < table.styles.size(); ++i) table.styles[i].name = names[i];
  return PlotStyleFile{std::move(table), std::move(warnings)};
}

// Limits the size twice, for the packed bytes before unpacking and for the text before parsing,
// since a small packed file can expand greatly.
PlotResult<PlotStyleFile> read_plot_style_table(std::span<const std::uint8_t> bytes, std::string_view file_name) {
  if (bytes.size() > kPlotFileMaxBytes) {
    return PlotError::message("the plot style table `" + std::string(file_name) + "` is larger than " +
                              std::to_string(kPlotFileMaxBytes) + " bytes");
  }
  PlotResult<UnpackedPlotFile> unpacked = unpack_plot_file(bytes);
  if (!unpacked) return unpacked.error();
  if (unpacked->text.size() > kPlotFileMaxText) return PlotError::message("the plot style table's text is too large");
  return parse_plot_style_text(unpacked->text, file_name, std::move(unpacked->warnings));
}

// Appends styles for the half-open range start..end and keeps what out already holds: 0 and 3 add
// Color_1, Color_2 and Color_3.
void default_color_styles(std::size_t start, std::size_t end, std::vector<doc::PlotStyle>& out) {
  for (std::size_t i = start; i < end; ++i) {
    doc::PlotStyle style;
    style.name = "Color_" + std::to_string(i + 1);
    out.push_back(std::move(style));
  }
}

}  // namespace vorn::plot
