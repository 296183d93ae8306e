// The list parsers of plotter configurations: separated texts and lengths
// with units.
#include <cmath>

#include "vorn/plot/plot_helpers.h"
#include "vorn/plot/plot_text.h"

namespace vorn::plot {

// Configuration text is cut at separator characters, and lengths are turned into millimeters.
// split_trimmed keeps blank pieces, so positions hold: "a,,b" gives three texts and an empty input
// gives one empty text. parse_lengths_mm instead drops what it can't use and hands the remaining
// pieces to parse_length_mm.
std::vector<std::string> split_trimmed(std::string_view text, char c1, char c2) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == c1 || text[i] == c2) {
      out.emplace_back(trim_str(text.substr(start, i - start)));
      start = i + 1;
    }
  }
  return out;
}

std::optional<double> parse_length_mm(std::string_view text) {
  std::string_view t = trim_str(text);
  bool inches = false;
  // Shortens t itself on a match, so the first suffix that fits is gone before the number is
  // parsed.
  auto strip = [&](std::string_view suffix) {
    if (t.size() >= suffix.size() && iequals_ascii(t.substr(t.size() - suffix.size()), suffix)) {
      t.remove_suffix(suffix.size());
      return true;
    }
    return false;
  };
  if (!strip("mm")) {
    if (strip("inch") || strip("in") || strip("\"")) inches = true;
  }
  // Trimmed again for the space between number and unit, as in "8.5 in", which gives 8.5 * 25.4 =
  // 215.9. A number without a unit counts as millimeters.
  t = trim_str(t);
  const std::optional<double> value = parse_real(t);
  if (!value || !std::isfinite(*value)) return std::nullopt;
  return inches ? *value * 25.4 : *value;
}

std::vector<double> parse_lengths_mm(std::string_view text, char c1, char c2, char c3) {
  std::vector<double> out;
  std::size_t start = 0;
  // The loop runs one step past the last character so that the final piece is closed without a
  // separator.
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == c1 || text[i] == c2 || text[i] == c3) {
      const std::string_view piece = trim_str(text.substr(start, i - start));
      start = i + 1;
      if (piece.empty()) continue;
      // Unreadable pieces are left out without a gap, so "10;x;20" cut at ';' gives {10, 20} and
      // later values move up.
      if (std::optional<double> v = parse_length_mm(piece)) out.push_back(*v);
    }
  }
  return out;
}

}  // namespace vorn::plot
