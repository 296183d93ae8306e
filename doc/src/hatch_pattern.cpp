// The built-in hatch-pattern library: 48 patterns in inches, scaled to
// millimetres for metric drawings.
#include "vorn/doc/hatch_pattern.h"


#include "style_text_p.h"
#include "vorn/base/numbers.h"

namespace vorn::doc {

namespace st = style_text;

namespace {

// Keeps hatch patterns as compact text rows and turns them into line families on request. A lookup
// parses the whole table into a fresh library, moves the matching pattern out of it, and then
// scales that pattern if the header asks for metric units. The rows themselves are constant and no
// parsed result is cached, so callers share no state and scaling can't build up from one lookup to
// the next. The parser trusts the row format, so a new row must follow it exactly.
struct PatternRow {
  std::string_view name;
  std::string_view description;
  std::string_view category;
  // Families separated by " / ": "angle; origin x,origin y; offset x,offset y[; dashes]".
  std::string_view families;
};

// clang-format off
constexpr PatternRow kPatterns[] = {
    {"SOLID", "Solid fill", "Solid",
     ""},
    {"ANSI31", "Iron, brick, stone masonry", "Lines",
     "45; 0,0; 0,0.125"},
    {"ANSI32", "Steel", "Lines",
     "45; 0,0; 0,0.375 / 45; 0.176777,0; 0,0.375"},
    {"ANSI33", "Bronze, brass, copper", "Lines",
     "45; 0,0; 0,0.25 / 45; 0.176777,0; 0,0.25; 0.125 -0.0625"},
    {"ANSI34", "Plastic, rubber", "Lines",
     "45; 0,0; 0,0.75 / 45; 0.0883885,0; 0,0.75 / 45; 0.176777,0; 0,0.75 / 45; 0.2651655,0; 0,0.75"},
    {"ANSI35", "Fire brick, refractory", "Lines",
     "45; 0,0; 0,0.25 / 45; 0.176777,0; 0,0.25; 0.3125 -0.0625 0 -0.0625"},
    {"ANSI36", "Marble, slate, glass", "Lines",
     "45; 0,0; 0.21875,0.125; 0.3125 -0.0625 0 -0.0625"},
    {"ANSI37", "Lead, zinc, magnesium", "Lines",
     "45; 0,0; 0,0.125 / 135; 0,0; 0,0.125"},
    {"ANSI38", "Aluminum", "Lines",
     "45; 0,0; 0,0.125 / 135; 0,0; 0.25,0.125; 0.3125 -0.1875"},
    {"LINE", "Parallel horizontal lines", "Lines",
     "0; 0,0; 0,0.125"},
    {"DASH", "Dashed lines", "Lines",
     "0; 0,0; 0.125,0.125; 0.125 -0.125"},
    {"VORN-DIAG30", "Parallel lines at 30 degrees", "Lines",
     "30; 0,0; 0,0.15625"},
    {"VORN-DIAG60", "Parallel lines at 60 degrees", "Lines",
     "60; 0,0; 0,0.15625"},
    {"VORN-DIAG-CROSS", "Crossed lines at 30 and 120 degrees", "Lines",
     "30; 0,0; 0,0.25 / -60; 0,0; 0,0.25"},
    {"NET", "Horizontal / vertical grid", "Grids",
     "0; 0,0; 0,0.125 / 90; 0,0; 0,0.125"},
    {"NET3", "Network pattern 0-60-120", "Grids",
     "0; 0,0; 0,0.125 / 60; 0,0; 0,0.125 / 120; 0,0; 0,0.125"},
    {"SQUARE", "Small aligned squares", "Grids",
     "0; 0,0; 0,0.125; 0.125 -0.125 / 90; 0,0; 0,0.125; 0.125 -0.125"},
    {"VORN-GRID-FINE", "Fine square grid", "Grids",
     "0; 0,0; 0,0.0625 / 90; 0,0; 0,0.0625"},
    {"VORN-GRID-BOLD", "Wide square grid", "Grids",
     "0; 0,0; 0,0.25 / 90; 0,0; 0,0.25"},
    {"VORN-LATTICE", "Diagonal diamond lattice", "Grids",
     "45; 0,0; 0,0.176777 / 135; 0,0; 0,0.176777"},
    {"VORN-TRIANGLE", "Equilateral triangle grid", "Grids",
     "30; 0,0; 0,0.1875 / 90; 0,0; 0,0.1875 / 150; 0,0; 0,0.1875"},
    {"BRICK", "Brick or masonry-type surface", "Masonry",
     "0; 0,0; 0,0.25 / 90; 0,0; 0,0.5; 0.25 -0.25 / 90; 0.25,0; 0,0.5; -0.25 0.25"},
    {"VORN-BRICK-STACK", "Stack bond masonry, joints aligned course to course", "Masonry",
     "0; 0,0; 0,0.25 / 90; 0,0; 0,0.5; 0.25 -0.25"},
    {"VORN-BRICK-HEADER", "Header bond masonry, short bricks", "Masonry",
     "0; 0,0; 0,0.25 / 90; 0,0; 0,0.25; 0.25 -0.25"},
    {"VORN-TILE-ROOF", "Overlapping roof tiles in staggered courses", "Tiles",
     "0; 0,0; 0,0.125 / 90; 0,0; 0,0.25; 0.0625 -0.0625 / 90; 0.125,0.0625; 0,0.25; -0.0625 0.0625"},
    {"VORN-TILE-DIAMOND", "Diamond-shaped tiles", "Tiles",
     "45; 0,0; 0,0.25 / -45; 0.125,0; 0,0.25"},
    {"VORN-TILE-SCALE", "Fan-shaped scale tiles", "Tiles",
     "0; 0,0; 0.0625,0.125; 0.0625 -0.0625 / 60; 0.0625,0; 0.0625,0.125; 0.0625 -0.0625 / -60; 0.125,0; 0.0625,0.125; 0.0625 -0.0625"},
    {"DOTS", "A series of dots", "Dots",
     "0; 0,0; 0.03125,0.0625; 0 -0.0625"},
    {"VORN-DOT-FINE", "Fine staggered dots", "Dots",
     "0; 0,0; 0.03125,0.03125; 0 -0.03125"},
    {"VORN-DOT-COARSE", "Widely spaced dots", "Dots",
     "0; 0,0; 0.125,0.125; 0 -0.125"},
    {"VORN-SAND-FINE", "Fine sand grain", "Dots",
     "20; 0,0; 0.08,0.05; 0 -0.05 / 75; 0.02,0; 0.07,0.06; 0 -0.06 / -35; 0.01,0.01; 0.09,0.07; 0 -0.07"},
    {"CROSS", "A series of crosses", "Crosses",
     "0; 0,0; 0.25,0.25; 0.125 -0.375 / 90; 0.0625,-0.0625; 0.25,0.25; 0.125 -0.375"},
    {"VORN-CROSS-FINE", "Small crosses", "Crosses",
     "0; 0,0; 0.125,0.125; 0.0625 -0.1875 / 90; 0.03125,-0.03125; 0.125,0.125; 0.0625 -0.1875"},
    {"VORN-CROSS-DIAG", "Diagonal crosses", "Crosses",
     "45; 0,0; 0.25,0.25; 0.125 -0.375 / -45; 0.0625,-0.0625; 0.25,0.25; 0.125 -0.375"},
    {"ZIGZAG", "Staircase effect", "Zigzag",
     "0; 0,0; 0.125,0.125; 0.125 -0.125 / 90; 0.125,0; 0.125,0.125; 0.125 -0.125"},
    {"VORN-ZIGZAG-FINE", "Fine staircase", "Zigzag",
     "0; 0,0; 0.0625,0.0625; 0.0625 -0.0625 / 90; 0.0625,0; 0.0625,0.0625; 0.0625 -0.0625"},
    {"VORN-CHEVRON", "V-shaped chevrons", "Zigzag",
     "45; 0,0; 0.125,0.125; 0.125 -0.125 / -45; 0.0625,0; 0.125,0.125; 0.125 -0.125"},
    {"VORN-WAVE-SINE", "Wavy lines", "Waves",
     "15; 0,0; 0.0625,0.25; 0.125 -0.125 / -15; 0.125,0; 0.0625,0.25; 0.125 -0.125"},
    {"VORN-WAVE-DOUBLE", "Two rows of waves", "Waves",
     "15; 0,0; 0.0625,0.25; 0.125 -0.125 / -15; 0.125,0; 0.0625,0.25; 0.125 -0.125 / 35; 0,0.125; 0.0625,0.25; 0.0625 -0.1875 / -35; 0.125,0.125; 0.0625,0.25; 0.0625 -0.1875"},
    {"VORN-SCALLOP", "Scalloped fan scales", "Waves",
     "0; 0,0; 0.0625,0.125; 0.0625 -0.0625 / 60; 0.0625,0; 0.0625,0.125; 0.0625 -0.0625 / -60; 0.125,0; 0.0625,0.125; 0.0625 -0.0625"},
    {"VORN-LEAF", "Leaf-like diagonal dashes", "Nature",
     "45; 0,0; 0.0625,0.125; 0.125 -0.125 / -45; 0.0625,0.0625; 0.0625,0.125; 0.125 -0.125"},
    {"VORN-GRASS-TUFT", "Tufts of grass", "Nature",
     "80; 0,0; 0.125,0.5; 0.1875 -0.8125 / 40; 0.0625,0; 0.125,0.5; 0.1875 -0.8125 / 140; 0.125,0; 0.125,0.5; 0.1875 -0.8125"},
    {"VORN-FOLIAGE", "Dense foliage", "Nature",
     "0; 0,0; 0.125,0.25; 0.125 -0.125 / 45; 0.0625,0; 0.125,0.25; 0.125 -0.125 / 90; 0.125,0; 0.125,0.25; 0.125 -0.125 / 135; 0.1875,0; 0.125,0.25; 0.125 -0.125"},
    {"EARTH", "Earth or ground (subterranean)", "Nature",
     "0; 0,0; 0.25,0.25; 0.25 -0.25 / 0; 0,0.09375; 0.25,0.25; 0.25 -0.25 / 0; 0,0.1875; 0.25,0.25; 0.25 -0.25 / 90; 0.03125,0.21875; 0.25,0.25; 0.25 -0.25 / 90; 0.125,0.21875; 0.25,0.25; 0.25 -0.25 / 90; 0.21875,0.21875; 0.25,0.25; 0.25 -0.25"},
    {"GRASS", "Grass area", "Nature",
     "90; 0,0; 0.7071067811865476,0.7071067811865476; 0.1875 -1.226 / 45; 0,0; 0,1; 0.1875 -0.8125 / 135; 0,0; 0,1; 0.1875 -0.8125"},
    {"HONEY", "Honeycomb pattern", "Nature",
     "0; 0,0; 0.1875,0.108253; 0.125 -0.25 / 120; 0,0; 0.1875,0.108253; 0.125 -0.25 / 60; 0.125,0; 0.1875,0.108253; 0.125 -0.25"},
    {"AR-CONC", "Random dot and stone pattern", "Dots",
     "50; 0,0; 6.4,4; 2.4 -9.6 / 355; 0,0; 4.32,4.8; 1.92 -8 / 100; 1.92,0.8; 5.6,5.28; 1.6 -8.8 / 0; 1.12,0.32; 3.36,2.72; 0 -6.4"},
    {"AR-SAND", "Random dot pattern", "Dots",
     "37.5; 0,0; 1.792,1.4592; 0 -3.52 0 -2.24 / 7.5; 0,0; 2.512,1.1584; 0 -3.04 0 -4.96 / -32.5; 0,0; 1.456,2.0992; 0 -4.32 0 -1.76"},
};
// clang-format on

double read_number(std::string_view text) {
  // Trimming is needed because fields after a ";" begin with a space. Text that doesn't parse
  // reads as 0.0 without any error, so a mistyped number in the table shows up only as a wrong
  // pattern.
  return parse_real(trim_unicode_space(text)).value_or(0.0);
}

// Splits `text` at each occurrence of `separator`.
std::vector<std::string_view> split(std::string_view text, std::string_view separator) {
  // The parts are views into the input, so the text must outlive them. There is one part more than
  // there are separators, and empty parts are kept: empty text gives one empty part, not none. The
  // separator must not be empty, or the search would match at the same place forever.
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    std::size_t at = text.find(separator, start);
    if (at == std::string_view::npos) {
      parts.push_back(text.substr(start));
      return parts;
    }
    parts.push_back(text.substr(start, at - start));
    start = at + separator.size();
  }
}

// Reads one family, such as "45; 0.176777,0; 0,0.25; 0.125 -0.0625": angle 45, origin (0.176777,
// 0), offset (0, 0.25), then a dash of 0.125 and a gap of 0.0625. The angle, origin and offset
// must be present, and both pairs need their comma, because the parts are indexed without a size
// check.
PatternLine parse_family(std::string_view text) {
  PatternLine line;
  std::vector<std::string_view> parts = split(text, ";");
  line.angle = read_number(parts[0]);
  std::vector<std::string_view> origin = split(parts[1], ",");
  line.origin_x = read_number(origin[0]);
  line.origin_y = read_number(origin[1]);
  std::vector<std::string_view> offset = split(parts[2], ",");
  line.offset_x = read_number(offset[0]);
  line.offset_y = read_number(offset[1]);
  // The fourth field is optional; without it the dash list stays empty, which means a continuous
  // line. In hatch pattern notation a positive length is drawn, a negative one is a gap and zero
  // is a dot, so the signs and the order of the entries must be kept.
  if (parts.size() > 3) {
    for (std::string_view dash : split(trim_unicode_space(parts[3]), " ")) {
      // Repeated spaces produce empty pieces. Passing one to read_number would give 0.0 and so add
      // a dot that the row doesn't contain.
      if (!dash.empty()) line.dashes.push_back(read_number(dash));
    }
  }
  return line;
}

}  // namespace

// Builds every pattern anew in table order, with lengths still in inches. The caller owns the
// result and may change it without affecting later calls.
std::vector<HatchPattern> hatch_pattern_library() {
  std::vector<HatchPattern> library;
  library.reserve(std::size(kPatterns));
  for (const PatternRow& row : kPatterns) {
    HatchPattern pattern{row.name, row.description, row.category, {}};
    // An empty family list, as in the SOLID row, must skip the split. Otherwise split would return
    // one empty part, and parse_family would index fields that don't exist. Such a pattern is
    // still added, with no lines.
    if (!row.families.empty()) {
      // The separator includes its spaces, so a slash between families written without them would
      // not split. NET, for example, gives two families, at 0 and 90 degrees.
      for (std::string_view family : split(row.families, " / "))
        pattern.lines.push_back(parse_family(family));
    }
    library.push_back(std::move(pattern));
  }
  return library;
}

// Takes the library by value so that the match can be moved out of it. A caller passing a
// temporary pays for no copy, while one passing a named library keeps its own intact.
std::optional<HatchPattern> find_pattern_by_name(std::vector<HatchPattern> library, std::string_view name) {
  for (HatchPattern& pattern : library) {
    // The first match in library order wins, and "ansi31" finds ANSI31. The explicit move is
    // needed because the loop variable is a reference, which would otherwise be copied into the
    // result.
    if (equals_ignoring_ascii_case(pattern.name, name)) return std::move(pattern);
  }
  return std::nullopt;
}

// An unknown name returns nullopt before the header is consulted. The pattern returned belongs to
// the caller.
std::optional<HatchPattern> hatch_pattern_for_header(const HeaderVars& header, std::string_view name) {
  std::optional<HatchPattern> pattern = find_pattern_by_name(hatch_pattern_library(), name);
  if (!pattern) return std::nullopt;
  const HeaderValue* measurement = header.get("MEASUREMENT");
  // Only a MEASUREMENT value of 1 selects millimetres; a missing variable or another value leaves
  // the pattern in inches.
  if (measurement && measurement->as_int() == 1) {
    // Origins, offsets and dashes are all lengths and must scale together to keep the pattern's
    // proportions, while the angle stays as it is. The ANSI31 offset of 0.125 becomes 3.175, and a
    // zero dash remains a dot.
    for (PatternLine& line : pattern->lines) {
      line.origin_x *= 25.4;
      line.origin_y *= 25.4;
      line.offset_x *= 25.4;
      line.offset_y *= 25.4;
      for (double& dash : line.dashes) dash *= 25.4;
    }
  }
  return pattern;
}

}  // namespace vorn::doc
