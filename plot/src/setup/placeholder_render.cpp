// Stand-ins for the paper table and the plot-window rule of scene building.
#include <cmath>

#include "placeholder_render_p.h"
#include "vorn/base/utf8.h"
#include "vorn/plot/plot_text.h"

namespace vorn::plot {

namespace {

// Looks up paper sizes in a built-in table and reads the plot window of a page setup. Names are
// compared in a reduced form, without spaces, hyphens and underscores and with ASCII letters in
// lower case, applied to both the wanted name and the table's names and aliases. Both lookups
// answer nullopt when nothing usable is found, leaving the fallback to the caller.
std::string normalise(std::string_view name) {
  std::string out;
  std::size_t pos = 0;
  while (pos < name.size()) {
    char32_t c = 0;
    std::size_t len = utf8_decode_at(name, pos, c);
    // An undecodable byte counts as one character, so the loop still advances. The replacement
    // value serves just the tests below; the raw byte itself is copied to the result.
    if (len == 0) {
      len = 1;
      c = 0xFFFD;
    }
    if (!is_unicode_space(c) && c != '-' && c != '_') {
      for (std::size_t i = 0; i < len; ++i) {
        const char b = name[pos + i];
        // Bytes of multi-byte UTF-8 characters lie outside 'A' to 'Z' and pass unchanged.
        out.push_back(b >= 'A' && b <= 'Z' ? static_cast<char>(b - 'A' + 'a') : b);
      }
    }
    pos += len;
  }
  return out;
}

PaperSize row(const char* name, std::vector<std::string> aliases, double w, double h, bool inches) {
  return {name, std::move(aliases), w, h, inches};
}

}  // namespace

// Built on the first call and kept for the life of the program, so the returned reference stays
// valid.
const std::vector<PaperSize>& placeholder_paper_table() {
  static const std::vector<PaperSize> table = {
      row("ISO A0 (841.00 x 1189.00 MM)", {"A0", "ISO A0"}, 841, 1189, false),
      row("ISO A1 (594.00 x 841.00 MM)", {"A1", "ISO A1"}, 594, 841, false),
      row("ISO A2 (420.00 x 594.00 MM)", {"A2", "ISO A2"}, 420, 594, false),
      row("ISO A3 (297.00 x 420.00 MM)", {"A3", "ISO A3"}, 297, 420, false),
      row("ISO A4 (210.00 x 297.00 MM)", {"A4", "ISO A4"}, 210, 297, false),
      row("ISO A5 (148.00 x 210.00 MM)", {"A5", "ISO A5"}, 148, 210, false),
      row("ISO A6 (105.00 x 148.00 MM)", {"A6", "ISO A6"}, 105, 148, false),
      row("ISO B0 (1000.00 x 1414.00 MM)", {"B0", "ISO B0"}, 1000, 1414, false),
      row("ISO B1 (707.00 x 1000.00 MM)", {"B1", "ISO B1"}, 707, 1000, false),
      row("ISO B2 (500.00 x 707.00 MM)", {"B2", "ISO B2"}, 500, 707, false),
      row("ISO B3 (353.00 x 500.00 MM)", {"B3", "ISO B3"}, 353, 500, false),
      row("ISO B4 (250.00 x 353.00 MM)", {"B4", "ISO B4"}, 250, 353, false),
      row("ISO B5 (176.00 x 250.00 MM)", {"B5", "ISO B5"}, 176, 250, false),
      row("ANSI A (8.50 x 11.00 Inches)", {"ANSI A", "Letter", "A-size"}, 215.9, 279.4, true),
      row("Legal (8.50 x 14.00 Inches)", {"Legal"}, 215.9, 355.6, true),
      row("ANSI B (11.00 x 17.00 Inches)", {"ANSI B", "Tabloid", "Ledger", "B-size"}, 279.4, 431.8, true),
      row("ANSI C (17.00 x 22.00 Inches)", {"ANSI C", "C-size"}, 431.8, 558.8, true),
      row("ANSI D (22.00 x 34.00 Inches)", {"ANSI D", "D-size"}, 558.8, 863.6, true),
      row("ANSI E (34.00 x 44.00 Inches)", {"ANSI E", "E-size"}, 863.6, 1117.6, true),
      row("ARCH A (9.00 x 12.00 Inches)", {"ARCH A"}, 228.6, 304.8, true),
      row("ARCH B (12.00 x 18.00 Inches)", {"ARCH B"}, 304.8, 457.2, true),
      row("ARCH C (18.00 x 24.00 Inches)", {"ARCH C"}, 457.2, 609.6, true),
      row("ARCH D (24.00 x 36.00 Inches)", {"ARCH D"}, 609.6, 914.4, true),
      row("ARCH E1 (30.00 x 42.00 Inches)", {"ARCH E1"}, 762, 1066.8, true),
      row("ARCH E (36.00 x 48.00 Inches)", {"ARCH E"}, 914.4, 1219.2, true),
  };
  return table;
}

// The first matching row wins, by full name or by alias. For example "iso_a4" and "ISO A4" both
// reduce to "isoa4" and find the A4 row. The result is a copy of the row.
std::optional<PaperSize> placeholder_paper_size_by_name(std::string_view name) {
  if (name.empty()) return std::nullopt;
  const std::string wanted = normalise(name);
  for (const PaperSize& p : placeholder_paper_table()) {
    if (normalise(p.name) == wanted) return p;
    for (const std::string& alias : p.aliases) {
      if (normalise(alias) == wanted) return p;
    }
  }
  return std::nullopt;
}

std::optional<PlotRect> placeholder_resolve_plot_window(const doc::PageSetup& page_setup) {
  if (!iequals_ascii(page_setup.plot_area, "window")) return std::nullopt;
  const auto& w = page_setup.window;
  for (const double v : w) {
    if (!std::isfinite(v)) return std::nullopt;
  }
  // The two corners may come in either order: 10, 20, 0, 5 becomes the rectangle from (0, 5) to
  // (10, 20).
  const PlotRect r{std::min(w[0], w[2]), std::min(w[1], w[3]), std::max(w[0], w[2]), std::max(w[1], w[3])};
  // A window of zero width or height is treated as no window, so callers can divide by its sides.
  if (!(r.max_x - r.min_x > 0.0) || !(r.max_y - r.min_y > 0.0)) return std::nullopt;
  return r;
}

}  // namespace vorn::plot
