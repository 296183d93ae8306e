// The built-in hatch-pattern and linetype libraries, in inch and metric units.
#include <gtest/gtest.h>

#include <set>

#include <fmt/format.h>

#include "style_text_p.h"
#include "vorn/doc/hatch_pattern.h"
#include "vorn/doc/linetype.h"

namespace vorn::doc {
namespace {

// The tests below pass these headers to the pattern and linetype lookups. MEASUREMENT is the one
// variable set here, so a change in the result comes from its value alone; a default HeaderVars
// stands for a drawing that has no such variable.
HeaderVars with_measurement(HeaderValue value) {
  HeaderVars header;
  header.set("MEASUREMENT", std::move(value));
  return header;
}

// Spot checks on single entries by position and by name. The full table further down covers every
// entry as text, while this test reads the numeric fields directly.
TEST(HatchPatterns, LibraryOrderAndNames) {
  std::vector<HatchPattern> library = hatch_pattern_library();
  // The size is asserted because front(), back() and library[1] below have undefined behaviour on
  // a vector that is too short.
  ASSERT_EQ(library.size(), 48u);
  EXPECT_EQ(library.front().name, "SOLID");
  // A solid fill is stored as a pattern with no line families, so an empty list is a valid entry
  // and must not be taken for a failed lookup.
  EXPECT_TRUE(library.front().lines.empty());
  EXPECT_EQ(library[1].name, "ANSI31");
  EXPECT_EQ(library.back().name, "AR-SAND");
  // Names are folded to upper case before they enter the set, so two entries that differ only in
  // case would collapse into one and leave fewer than 48. Lookups ignore case, so such a pair
  // would be ambiguous.
  std::set<std::string> names;
  for (const HatchPattern& pattern : library) names.insert(ascii_uppercase(pattern.name));
  EXPECT_EQ(names.size(), 48u);

  // The dereference relies on the name being found. The result is copied into a local value, so
  // the checks don't depend on how long the library passed to the lookup lives.
  HatchPattern grass = *find_pattern_by_name(hatch_pattern_library(), "grass");
  ASSERT_EQ(grass.lines.size(), 3u);
  // The comparison is exact: the stored offset has to be this very double, the square root of one
  // half, and a value shortened to 0.7071 would fail.
  EXPECT_EQ(grass.lines[0].offset_x, 0.7071067811865476);
  EXPECT_EQ(grass.lines[0].dashes, (std::vector<double>{0.1875, -1.226}));
  HatchPattern earth = *find_pattern_by_name(hatch_pattern_library(), "EARTH");
  EXPECT_EQ(earth.lines.size(), 6u);
  EXPECT_EQ(earth.lines[5].origin_x, 0.21875);
  HatchPattern honey = *find_pattern_by_name(hatch_pattern_library(), "Honey");
  EXPECT_EQ(honey.lines[2].offset_y, 0.108253);
  EXPECT_EQ(honey.category, "Nature");
  HatchPattern sand = *find_pattern_by_name(hatch_pattern_library(), "ar-sand");
  // Angles are kept as defined and not brought into 0 to 360: this family stays at -32.5 instead
  // of becoming 327.5.
  EXPECT_EQ(sand.lines[2].angle, -32.5);
  // A dash of length 0 is a dot and a negative one a gap, so one period here is dot, gap 4.32,
  // dot, gap 1.76, which adds up to 6.08.
  EXPECT_EQ(sand.lines[2].dashes, (std::vector<double>{0, -4.32, 0, -1.76}));
}

// EARTH as the library defines it: three horizontal and three vertical
// families, every one dashed 0.25 on, 0.25 off on a 0.25 square grid.
TEST(HatchPatterns, EarthFamiliesAsDefined) {
  const HatchPattern earth = *find_pattern_by_name(hatch_pattern_library(), "EARTH");
  const std::vector<double> dashes{0.25, -0.25};
  // The braces fill a PatternLine by position: angle, origin x and y, offset x and y, dashes. The
  // fourth entry is thus a vertical family that starts at 0.03125,0.21875. Reordering the struct's
  // numeric fields would still compile but change what these rows mean.
  const std::vector<PatternLine> expected = {
      {0, 0, 0, 0.25, 0.25, dashes},           {0, 0, 0.09375, 0.25, 0.25, dashes},
      {0, 0, 0.1875, 0.25, 0.25, dashes},      {90, 0.03125, 0.21875, 0.25, 0.25, dashes},
      {90, 0.125, 0.21875, 0.25, 0.25, dashes}, {90, 0.21875, 0.21875, 0.25, 0.25, dashes},
  };
  // Comparing the whole vectors covers the number of families and their order as well as their
  // values, so the same six families in another order would fail.
  EXPECT_EQ(earth.lines, expected);
}

// Every family of a pattern as text, each number in its shortest form.
std::string families_text(const HatchPattern& pattern) {
  // Builds the text that the table below compares with. The shortest form still reads back to the
  // same double, so equal strings mean equal numbers and no tolerance is involved. DASH becomes
  // "0; 0,0; 0.125,0.125; 0.125 -0.125", and a pattern without families gives an empty string.
  std::string out;
  for (std::size_t i = 0; i < pattern.lines.size(); ++i) {
    const PatternLine& l = pattern.lines[i];
    // The separator goes in front of every family but the first, which leaves none trailing at the
    // end.
    if (i != 0) out += " / ";
    out += fmt::format("{}; {},{}; {},{}", l.angle, l.origin_x, l.origin_y, l.offset_x, l.offset_y);
    // A continuous family has no dashes and ends right after its offset, as in "45; 0,0; 0,0.125"
    // for ANSI31. The dash loop puts a space before each number, so the semicolon itself carries
    // none.
    if (!l.dashes.empty()) out += ";";
    for (const double dash : l.dashes) out += fmt::format(" {}", dash);
  }
  return out;
}

// The whole library as the product lists it: name, description, category and
// the line families of every entry, in library order.
TEST(HatchPatterns, EveryEntryInOrder) {
  struct Row {
    const char* name;
    const char* description;
    const char* category;
    // Held apart from the text so that a lost or added family is reported as a plain count besides
    // the long string mismatch. It has to agree with the number of families written in the lines
    // member.
    std::size_t families;
    // Each family as "angle; origin x,origin y; offset x,offset y[; dashes]",
    // families separated by " / ".
    const char* lines;
  };
  // clang-format off
  const Row rows[] = {
      {"SOLID", "Solid fill", "Solid", 0,
       ""},
      {"ANSI31", "Iron, brick, stone masonry", "Lines", 1,
       "45; 0,0; 0,0.125"},
      {"ANSI32", "Steel", "Lines", 2,
       "45; 0,0; 0,0.375 / 45; 0.176777,0; 0,0.375"},
      {"ANSI33", "Bronze, brass, copper", "Lines", 2,
       "45; 0,0; 0,0.25 / 45; 0.176777,0; 0,0.25; 0.125 -0.0625"},
      {"ANSI34", "Plastic, rubber", "Lines", 4,
       "45; 0,0; 0,0.75 / 45; 0.0883885,0; 0,0.75 / 45; 0.176777,0; 0,0.75 / 45; 0.2651655,0; 0,0.75"},
      {"ANSI35", "Fire brick, refractory", "Lines", 2,
       "45; 0,0; 0,0.25 / 45; 0.176777,0; 0,0.25; 0.3125 -0.0625 0 -0.0625"},
      {"ANSI36", "Marble, slate, glass", "Lines", 1,
       "45; 0,0; 0.21875,0.125; 0.3125 -0.0625 0 -0.0625"},
      {"ANSI37", "Lead, zinc, magnesium", "Lines", 2,
       "45; 0,0; 0,0.125 / 135; 0,0; 0,0.125"},
      {"ANSI38", "Aluminum", "Lines", 2,
       "45; 0,0; 0,0.125 / 135; 0,0; 0.25,0.125; 0.3125 -0.1875"},
      {"LINE", "Parallel horizontal lines", "Lines", 1,
       "0; 0,0; 0,0.125"},
      {"DASH", "Dashed lines", "Lines", 1,
       "0; 0,0; 0.125,0.125; 0.125 -0.125"},
      {"VORN-DIAG30", "Parallel lines at 30 degrees", "Lines", 1,
       "30; 0,0; 0,0.15625"},
      {"VORN-DIAG60", "Parallel lines at 60 degrees", "Lines", 1,
       "60; 0,0; 0,0.15625"},
      {"VORN-DIAG-CROSS", "Crossed lines at 30 and 120 degrees", "Lines", 2,
       "30; 0,0; 0,0.25 / -60; 0,0; 0,0.25"},
      {"NET", "Horizontal / vertical grid", "Grids", 2,
       "0; 0,0; 0,0.125 / 90; 0,0; 0,0.125"},
      {"NET3", "Network pattern 0-60-120", "Grids", 3,
       "0; 0,0; 0,0.125 / 60; 0,0; 0,0.125 / 120; 0,0; 0,0.125"},
      {"SQUARE", "Small aligned squares", "Grids", 2,
       "0; 0,0; 0,0.125; 0.125 -0.125 / 90; 0,0; 0,0.125; 0.125 -0.125"},
      {"VORN-GRID-FINE", "Fine square grid", "Grids", 2,
       "0; 0,0; 0,0.0625 / 90; 0,0; 0,0.0625"},
      {"VORN-GRID-BOLD", "Wide square grid", "Grids", 2,
       "0; 0,0; 0,0.25 / 90; 0,0; 0,0.25"},
      {"VORN-LATTICE", "Diagonal diamond lattice", "Grids", 2,
       "45; 0,0; 0,0.176777 / 135; 0,0; 0,0.176777"},
      {"VORN-TRIANGLE", "Equilateral triangle grid", "Grids", 3,
       "30; 0,0; 0,0.1875 / 90; 0,0; 0,0.1875 / 150; 0,0; 0,0.1875"},
      {"BRICK", "Brick or masonry-type surface", "Masonry", 3,
       "0; 0,0; 0,0.25 / 90; 0,0; 0,0.5; 0.25 -0.25 / 90; 0.25,0; 0,0.5; -0.25 0.25"},
      {"VORN-BRICK-STACK", "Stack bond masonry, joints aligned course to course", "Masonry", 2,
       "0; 0,0; 0,0.25 / 90; 0,0; 0,0.5; 0.25 -0.25"},
      {"VORN-BRICK-HEADER", "Header bond masonry, short bricks", "Masonry", 2,
       "0; 0,0; 0,0.25 / 90; 0,0; 0,0.25; 0.25 -0.25"},
      {"VORN-TILE-ROOF", "Overlapping roof tiles in staggered courses", "Tiles", 3,
       "0; 0,0; 0,0.125 / 90; 0,0; 0,0.25; 0.0625 -0.0625 / 90; 0.125,0.0625; 0,0.25; -0.0625 0.0625"},
      {"VORN-TILE-DIAMOND", "Diamond-shaped tiles", "Tiles", 2,
       "45; 0,0; 0,0.25 / -45; 0.125,0; 0,0.25"},
      {"VORN-TILE-SCALE", "Fan-shaped scale tiles", "Tiles", 3,
       "0; 0,0; 0.0625,0.125; 0.0625 -0.0625 / 60; 0.0625,0; 0.0625,0.125; 0.0625 -0.0625 / -60; 0.125,0; 0.0625,0.125; 0.0625 -0.0625"},
      {"DOTS", "A series of dots", "Dots", 1,
       "0; 0,0; 0.03125,0.0625; 0 -0.0625"},
      {"VORN-DOT-FINE", "Fine staggered dots", "Dots", 1,
       "0; 0,0; 0.03125,0.03125; 0 -0.03125"},
      {"VORN-DOT-COARSE", "Widely spaced dots", "Dots", 1,
       "0; 0,0; 0.125,0.125; 0 -0.125"},
      {"VORN-SAND-FINE", "Fine sand grain", "Dots", 3,
       "20; 0,0; 0.08,0.05; 0 -0.05 / 75; 0.02,0; 0.07,0.06; 0 -0.06 / -35; 0.01,0.01; 0.09,0.07; 0 -0.07"},
      {"CROSS", "A series of crosses", "Crosses", 2,
       "0; 0,0; 0.25,0.25; 0.125 -0.375 / 90; 0.0625,-0.0625; 0.25,0.25; 0.125 -0.375"},
      {"VORN-CROSS-FINE", "Small crosses", "Crosses", 2,
       "0; 0,0; 0.125,0.125; 0.0625 -0.1875 / 90; 0.03125,-0.03125; 0.125,0.125; 0.0625 -0.1875"},
      {"VORN-CROSS-DIAG", "Diagonal crosses", "Crosses", 2,
       "45; 0,0; 0.25,0.25; 0.125 -0.375 / -45; 0.0625,-0.0625; 0.25,0.25; 0.125 -0.375"},
      {"ZIGZAG", "Staircase effect", "Zigzag", 2,
       "0; 0,0; 0.125,0.125; 0.125 -0.125 / 90; 0.125,0; 0.125,0.125; 0.125 -0.125"},
      {"VORN-ZIGZAG-FINE", "Fine staircase", "Zigzag", 2,
       "0; 0,0; 0.0625,0.0625; 0.0625 -0.0625 / 90; 0.0625,0; 0.0625,0.0625; 0.0625 -0.0625"},
      {"VORN-CHEVRON", "V-shaped chevrons", "Zigzag", 2,
       "45; 0,0; 0.125,0.125; 0.125 -0.125 / -45; 0.0625,0; 0.125,0.125; 0.125 -0.125"},
      {"VORN-WAVE-SINE", "Wavy lines", "Waves", 2,
       "15; 0,0; 0.0625,0.25; 0.125 -0.125 / -15; 0.125,0; 0.0625,0.25; 0.125 -0.125"},
      {"VORN-WAVE-DOUBLE", "Two rows of waves", "Waves", 4,
       "15; 0,0; 0.0625,0.25; 0.125 -0.125 / -15; 0.125,0; 0.0625,0.25; 0.125 -0.125 / 35; 0,0.125; 0.0625,0.25; 0.0625 -0.1875 / -35; 0.125,0.125; 0.0625,0.25; 0.0625 -0.1875"},
      {"VORN-SCALLOP", "Scalloped fan scales", "Waves", 3,
       "0; 0,0; 0.0625,0.125; 0.0625 -0.0625 / 60; 0.0625,0; 0.0625,0.125; 0.0625 -0.0625 / -60; 0.125,0; 0.0625,0.125; 0.0625 -0.0625"},
      {"VORN-LEAF", "Leaf-like diagonal dashes", "Nature", 2,
       "45; 0,0; 0.0625,0.125; 0.125 -0.125 / -45; 0.0625,0.0625; 0.0625,0.125; 0.125 -0.125"},
      {"VORN-GRASS-TUFT", "Tufts of grass", "Nature", 3,
       "80; 0,0; 0.125,0.5; 0.1875 -0.8125 / 40; 0.0625,0; 0.125,0.5; 0.1875 -0.8125 / 140; 0.125,0; 0.125,0.5; 0.1875 -0.8125"},
      {"VORN-FOLIAGE", "Dense foliage", "Nature", 4,
       "0; 0,0; 0.125,0.25; 0.125 -0.125 / 45; 0.0625,0; 0.125,0.25; 0.125 -0.125 / 90; 0.125,0; 0.125,0.25; 0.125 -0.125 / 135; 0.1875,0; 0.125,0.25; 0.125 -0.125"},
      {"EARTH", "Earth or ground (subterranean)", "Nature", 6,
       "0; 0,0; 0.25,0.25; 0.25 -0.25 / 0; 0,0.09375; 0.25,0.25; 0.25 -0.25 / 0; 0,0.1875; 0.25,0.25; 0.25 -0.25 / 90; 0.03125,0.21875; 0.25,0.25; 0.25 -0.25 / 90; 0.125,0.21875; 0.25,0.25; 0.25 -0.25 / 90; 0.21875,0.21875; 0.25,0.25; 0.25 -0.25"},
      {"GRASS", "Grass area", "Nature", 3,
       "90; 0,0; 0.7071067811865476,0.7071067811865476; 0.1875 -1.226 / 45; 0,0; 0,1; 0.1875 -0.8125 / 135; 0,0; 0,1; 0.1875 -0.8125"},
      {"HONEY", "Honeycomb pattern", "Nature", 3,
       "0; 0,0; 0.1875,0.108253; 0.125 -0.25 / 120; 0,0; 0.1875,0.108253; 0.125 -0.25 / 60; 0.125,0; 0.1875,0.108253; 0.125 -0.25"},
      {"AR-CONC", "Random dot and stone pattern", "Dots", 4,
       "50; 0,0; 6.4,4; 2.4 -9.6 / 355; 0,0; 4.32,4.8; 1.92 -8 / 100; 1.92,0.8; 5.6,5.28; 1.6 -8.8 / 0; 1.12,0.32; 3.36,2.72; 0 -6.4"},
      {"AR-SAND", "Random dot pattern", "Dots", 3,
       "37.5; 0,0; 1.792,1.4592; 0 -3.52 0 -2.24 / 7.5; 0,0; 2.512,1.1584; 0 -3.04 0 -4.96 / -32.5; 0,0; 1.456,2.0992; 0 -4.32 0 -1.76"},
  };
  // clang-format on
  const std::vector<HatchPattern> library = hatch_pattern_library();
  // This has to stop the test on a mismatch, because the loop indexes rows with the library's
  // positions and a longer library would read past the end of the table.
  ASSERT_EQ(library.size(), std::size(rows));
  for (std::size_t i = 0; i < library.size(); ++i) {
    // A name mismatch is reported with its index, since the name itself is in doubt there. The
    // checks after it print the expected name instead. One entry inserted in the middle makes
    // every later row fail, so the first failing index is the one to look at.
    EXPECT_EQ(library[i].name, rows[i].name) << i;
    EXPECT_EQ(library[i].description, rows[i].description) << rows[i].name;
    EXPECT_EQ(library[i].category, rows[i].category) << rows[i].name;
    EXPECT_EQ(library[i].lines.size(), rows[i].families) << rows[i].name;
    EXPECT_EQ(families_text(library[i]), rows[i].lines) << rows[i].name;
  }
}

// The lookup returns an optional, which separates a found pattern without lines, as for SOLID,
// from a name that isn't in the library.
TEST(HatchPatterns, LookupByName) {
  for (const char* name : {"solid", "Solid", "SOLID"}) {
    auto pattern = hatch_pattern_for_header(HeaderVars{}, name);
    ASSERT_TRUE(pattern.has_value());
    EXPECT_TRUE(pattern->lines.empty());
  }
  // Case is ignored but spaces count: the trailing blank makes this a different name, so callers
  // have to trim their input first.
  EXPECT_FALSE(hatch_pattern_for_header(HeaderVars{}, "SOLID ").has_value());
  EXPECT_FALSE(hatch_pattern_for_header(HeaderVars{}, "NOPE").has_value());
}

// Metric drawings get the inch definitions multiplied by 25.4. The scaled products are compared
// with EXPECT_DOUBLE_EQ, which allows for the last bits of rounding, while values that must not
// change at all use EXPECT_EQ.
TEST(HatchPatterns, MetricScaling) {
  // Three ways of storing the value that must all count as 1. The real 0.6 shows that reals are
  // rounded to the nearest integer, since truncation would give 0 and leave the pattern in inches.
  for (HeaderValue metric : {HeaderValue::integer(1), HeaderValue::text("1"), HeaderValue::real(0.6)}) {
    HeaderVars header = with_measurement(metric);
    HatchPattern ansi31 = *hatch_pattern_for_header(header, "ANSI31");
    // The angle is not a length and must stay out of the scaling; multiplied by mistake, 45 would
    // become 1143.
    EXPECT_EQ(ansi31.lines[0].angle, 45.0);
    EXPECT_EQ(ansi31.lines[0].offset_x, 0.0);
    // The library spacing of 0.125 inch times 25.4 gives 3.175.
    EXPECT_DOUBLE_EQ(ansi31.lines[0].offset_y, 3.175);
    HatchPattern dash = *hatch_pattern_for_header(header, "DASH");
    EXPECT_DOUBLE_EQ(dash.lines[0].dashes[0], 3.175);
    EXPECT_DOUBLE_EQ(dash.lines[0].dashes[1], -3.175);
    HatchPattern dots = *hatch_pattern_for_header(header, "DOTS");
    // A dot has to remain exactly zero long, and the gap after it has to remain negative: -0.0625
    // becomes -1.5875. A changed sign would turn the gap into a drawn dash.
    EXPECT_EQ(dots.lines[0].dashes[0], 0.0);
    EXPECT_LT(dots.lines[0].dashes[1], 0.0);
    // Origins and both offset components scale too: CROSS's second family is
    // 90; 0.0625,-0.0625; 0.25,0.25; 0.125 -0.375 in inches.
    const PatternLine cross = hatch_pattern_for_header(header, "CROSS")->lines[1];
    EXPECT_EQ(cross.angle, 90.0);
    // 0.0625 times 25.4 is 1.5875, and the y origin keeps its minus sign. In the same way 0.25
    // gives 6.35 and the gap of -0.375 gives -9.525.
    EXPECT_DOUBLE_EQ(cross.origin_x, 1.5875);
    EXPECT_DOUBLE_EQ(cross.origin_y, -1.5875);
    EXPECT_DOUBLE_EQ(cross.offset_x, 6.35);
    EXPECT_DOUBLE_EQ(cross.offset_y, 6.35);
    EXPECT_DOUBLE_EQ(cross.dashes[1], -9.525);
  }
  // Values that leave the pattern in inches: 0, 2, a text that isn't a number, and no variable at
  // all. The 2 shows that the test is for exactly 1 and not for any nonzero value.
  for (HeaderVars header :
       {with_measurement(HeaderValue::integer(0)), with_measurement(HeaderValue::integer(2)),
        with_measurement(HeaderValue::text("metric")), HeaderVars{}}) {
    EXPECT_EQ(hatch_pattern_for_header(header, "ANSI31")->lines[0].offset_y, 0.125);
  }
}

TEST(Linetypes, Library) {
  std::vector<Linetype> library = linetype_library();
  // Asserted first because the checks below index up to position 17 directly.
  ASSERT_EQ(library.size(), 19u);
  EXPECT_EQ(library.front().name, "BORDER");
  EXPECT_EQ(library.back().name, "ZIGZAG");
  // In the source each backslash is doubled, so the description holds a plain zigzag of
  // alternating slashes and backslashes.
  EXPECT_EQ(library.back().description, "Zig zag /\\/\\/\\/\\/");
  EXPECT_EQ(library[3].description, "Center (2x) ________  __  ________");
  std::set<std::string> names;
  for (const Linetype& linetype : library) {
    // Lower case is used so that the check for "continuous" further down catches that name in any
    // spelling. The library must not list it.
    names.insert(ascii_lowercase(linetype.name));
    EXPECT_FALSE(linetype.name.empty());
  }
  EXPECT_EQ(names.count("continuous"), 0u);
  const Linetype& center2 = library[2];
  EXPECT_EQ(center2.name, "CENTER2");
  EXPECT_EQ(center2.pattern[0].length, 0.75);
  const Linetype& fence = library[17];
  EXPECT_EQ(fence.name, "FENCELINE1");
  // The size is asserted before elements 1 and 2 are read. Element 1 carries the text and its
  // style, while element 2 has the same length of -0.1 but no text, so the length alone doesn't
  // tell them apart.
  ASSERT_EQ(fence.pattern.size(), 4u);
  EXPECT_EQ(fence.pattern[1].text, "o");
  EXPECT_EQ(fence.pattern[1].style, "Standard");
  EXPECT_EQ(fence.pattern[1].scale, 0.1);
  EXPECT_EQ(fence.pattern[2].length, -0.1);
  EXPECT_FALSE(fence.pattern[2].text.has_value());
  // An empty list of lengths gives a linetype with an empty pattern, not one holding a single
  // zero-length element, which would be a dot.
  EXPECT_TRUE(Linetype::simple("E", "", {}).pattern.empty());
}

// Every library entry as the product defines it: name, description and the
// lengths of one period, in library order.
TEST(Linetypes, EveryEntryInOrder) {
  struct Row {
    const char* name;
    const char* description;
    // Positive lengths are drawn, negative ones are gaps and zero is a dot. DASHDOT is therefore a
    // dash of 0.5, a gap of 0.25, a dot and another gap of 0.25, a period of 1 inch.
    std::vector<double> lengths;
  };
  const Row rows[] = {
      {"BORDER", "Border __ __ . __ __ . __ __ .", {0.5, -0.25, 0.5, -0.25, 0, -0.25}},
      {"CENTER", "Center ____ _ ____ _ ____", {1.25, -0.25, 0.25, -0.25}},
      {"CENTER2", "Center (.5x) ___ _ ___ _", {0.75, -0.125, 0.125, -0.125}},
      {"CENTERX2", "Center (2x) ________  __  ________", {2.5, -0.5, 0.5, -0.5}},
      {"DASHDOT", "Dash dot __ . __ . __ .", {0.5, -0.25, 0, -0.25}},
      {"DASHDOT2", "Dash dot (.5x) _._._._.", {0.25, -0.125, 0, -0.125}},
      {"DASHED", "Dashed __ __ __ __", {0.5, -0.25}},
      {"DASHED2", "Dashed (.5x) _ _ _ _ _", {0.25, -0.125}},
      {"DASHEDX2", "Dashed (2x) ____  ____  ____", {1, -0.5}},
      {"DIVIDE", "Divide ____ . . ____ . .", {0.5, -0.25, 0, -0.25, 0, -0.25}},
      {"DOT", "Dot . . . . . . . .", {0, -0.25}},
      {"DOT2", "Dot (.5x) ........", {0, -0.125}},
      {"HIDDEN", "Hidden __ __ __ __", {0.25, -0.125}},
      {"HIDDEN2", "Hidden (.5x) _ _ _ _ _", {0.125, -0.0625}},
      {"HIDDENX2", "Hidden (2x) ____ ____ ____", {0.5, -0.25}},
      {"PHANTOM", "Phantom ______  __  __  ______", {1.25, -0.25, 0.25, -0.25, 0.25, -0.25}},
      {"PHANTOM2", "Phantom (.5x) ___ _ _ ___", {0.625, -0.125, 0.125, -0.125, 0.125, -0.125}},
      {"FENCELINE1", "Fenceline circle ----0-----0----", {0.25, -0.1, -0.1, 0.5}},
      {"ZIGZAG", "Zig zag /\\/\\/\\/\\/", {0.0001, -0.2, 0.0001, -0.2}},
  };
  const std::vector<Linetype> library = linetype_library();
  ASSERT_EQ(library.size(), std::size(rows));
  for (std::size_t i = 0; i < library.size(); ++i) {
    const Linetype& linetype = library[i];
    EXPECT_EQ(linetype.name, rows[i].name) << i;
    EXPECT_EQ(linetype.description, rows[i].description) << rows[i].name;
    // The lengths are collected into a vector of their own so that one comparison checks their
    // number, order and exact values against the row.
    std::vector<double> lengths;
    for (const LinetypeElement& element : linetype.pattern) lengths.push_back(element.length);
    EXPECT_EQ(lengths, rows[i].lengths) << rows[i].name;
    // A second pass looks at the fields besides the length. The expected plain element takes its
    // length from the element under test, since the lengths were already compared above.
    for (std::size_t k = 0; k < linetype.pattern.size(); ++k) {
      const LinetypeElement& element = linetype.pattern[k];
      // The text element of FENCELINE1 is the one exception to the plain form. Its text, style and
      // scale are checked in the Library test, so just the offsets, rotation and shape are left
      // for here; the continue skips the plain comparison, which it would fail.
      if (linetype.name == "FENCELINE1" && k == 1) {
        EXPECT_EQ(element.offset_x, -0.035);
        EXPECT_EQ(element.offset_y, -0.035);
        EXPECT_EQ(element.rotation, 0.0);
        EXPECT_FALSE(element.rotation_absolute);
        EXPECT_FALSE(element.shape.has_value());
        continue;
      }
      // Plain dashes: no text, style or shape, scale 1 and no offsets.
      EXPECT_EQ(element, (LinetypeElement{element.length, {}, {}, {}, 1.0, 0.0, 0.0, 0.0, false}))
          << rows[i].name << " " << k;
    }
  }
}

TEST(Linetypes, MetricScaling) {
  std::vector<Linetype> metric = linetype_library_for_header(with_measurement(HeaderValue::integer(1)));
  const Linetype& dashed = metric[6];
  // Guards the fixed index: if the library order changes, the test stops here instead of comparing
  // the lengths of another linetype.
  ASSERT_EQ(dashed.name, "DASHED");
  // 0.5 times 25.4 is 12.7, and the gap of -0.25 becomes -6.35. The scale of a plain dash is a
  // factor with nothing to size, so it stays 1.
  EXPECT_DOUBLE_EQ(dashed.pattern[0].length, 12.7);
  EXPECT_DOUBLE_EQ(dashed.pattern[1].length, -6.35);
  EXPECT_EQ(dashed.pattern[0].scale, 1.0);
  const Linetype& fence = metric[17];
  EXPECT_DOUBLE_EQ(fence.pattern[1].length, -2.54);
  // For the text element the scale is converted together with the length: 0.1 becomes 2.54, and
  // the offsets of -0.035 become -0.889. Without this the letter would keep its inch size inside a
  // metric gap. The plain dash beside it keeps scale 1.
  EXPECT_DOUBLE_EQ(fence.pattern[1].scale, 2.54);
  EXPECT_DOUBLE_EQ(fence.pattern[1].offset_x, -0.889);
  EXPECT_DOUBLE_EQ(fence.pattern[1].offset_y, -0.889);
  EXPECT_EQ(fence.pattern[0].scale, 1.0);
  EXPECT_EQ(metric[10].pattern[0].length, 0.0);  // DOT stays a dot
  // With no MEASUREMENT the result has to equal the unscaled library in every entry, which also
  // rules out rounding from a conversion there and back.
  EXPECT_EQ(linetype_library_for_header(HeaderVars{}), linetype_library());
  // Only MEASUREMENT 1 converts. It is read as an integer, so the text "1" and
  // a real that rounds to 1 convert too; every other value keeps inches.
  const struct {
    HeaderValue measurement;
    bool metric;
  } cases[] = {{HeaderValue::integer(0), false},   {HeaderValue::integer(2), false},
               {HeaderValue::integer(-1), false},  {HeaderValue::text("1"), true},
               {HeaderValue::real(1.4), true},     {HeaderValue::text("yes"), false}};
  for (const auto& c : cases) {
    const std::vector<Linetype> got = linetype_library_for_header(with_measurement(c.measurement));
    // Position 6 is DASHED, whose first dash is 0.5 in inches and 12.7 in metric, so this one
    // length tells which units were chosen.
    EXPECT_DOUBLE_EQ(got[6].pattern[0].length, c.metric ? 12.7 : 0.5);
  }
}

}  // namespace
}  // namespace vorn::doc
