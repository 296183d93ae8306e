// Plot-style tables: sanitising, built-in tables and lookup by name.
#include "vorn/doc/plot_style.h"

#include <gtest/gtest.h>

namespace vorn::doc {
namespace {

// Sets just the name and leaves every other member at its default, so a comparison with a whole
// style also pins those defaults.
PlotStyle named_style(std::string name) {
  PlotStyle style;
  style.name = std::move(name);
  return style;
}

// In a colour-dependent table the position decides the name: index i becomes "Color_" plus i + 1,
// whatever the style was called. Three styles are filled up to 255, so index 254 is a filler with
// screening 100.
TEST(PlotStyleTable, ColorDependentTableIsFilledAndRenamed) {
  PlotStyleTable table;
  table.kind = PlotStyleTableKind::ColorDependent;
  PlotStyle a = named_style("a");
  // A value other than the 100 seen in the fillers shows that renaming "a" to "Color_1" keeps the
  // rest of the style.
  a.screening = 40;
  table.styles = {a, named_style("b"), named_style("c")};
  PlotStyleTable out = sanitize_plot_style_table(table);
  // The size is asserted, not just expected, because the indexing below would run out of bounds on
  // a shorter vector.
  ASSERT_EQ(out.styles.size(), 255u);
  EXPECT_EQ(out.styles[0].name, "Color_1");
  EXPECT_EQ(out.styles[0].screening, 40);
  EXPECT_EQ(out.styles[254].name, "Color_255");
  EXPECT_EQ(out.styles[254].screening, 100);

  // The other side of the limit: 300 styles are cut to 255.
  table.styles.assign(300, named_style("x"));
  EXPECT_EQ(sanitize_plot_style_table(table).styles.size(), 255u);
}

TEST(PlotStyleTable, NamedTableDeduplicatesAndPutsNormalFirst) {
  PlotStyleTable table;
  table.kind = PlotStyleTableKind::Named;
  // Four names leave two: "NORMAL" moves to the front and is respelled "Normal", "thick" is
  // dropped as a repeat of the earlier "Thick", and the empty name is dropped.
  table.styles = {named_style("Thick"), named_style("NORMAL"), named_style("thick"), named_style("")};
  PlotStyleTable out = sanitize_plot_style_table(table);
  ASSERT_EQ(out.styles.size(), 2u);
  EXPECT_EQ(out.styles[0].name, "Normal");
  EXPECT_EQ(out.styles[1].name, "Thick");

  // "Normal" found further down moves to the front; the others keep their order.
  table.styles = {named_style("A"), named_style("B"), named_style("normal"), named_style("C")};
  out = sanitize_plot_style_table(table);
  std::vector<std::string> names;
  for (const PlotStyle& style : out.styles) names.push_back(style.name);
  // The parentheses keep the commas of the braced list from being read as separate macro
  // arguments.
  EXPECT_EQ(names, (std::vector<std::string>{"Normal", "A", "B", "C"}));

  // Unicode lower-casing finds duplicates beyond ASCII.
  table.styles = {named_style("\xC3\x84rger"), named_style("\xC3\xA4rger")};
  EXPECT_EQ(sanitize_plot_style_table(table).styles.size(), 2u);  // Normal + one
}

// Names equal after full Unicode lower-casing are duplicates, in every script;
// names that only look alike are not.
TEST(PlotStyleTable, NamedTableDuplicatesByFullLowerCasing) {
  struct Case {
    const char* first;
    const char* second;
    bool duplicate;
  } cases[] = {
      {"\xD4\xB1", "\xD5\xA1", true},               // Armenian capital and small ayb
      {"\xD3\x81", "\xD3\x82", true},               // Cyrillic capital and small zhe with breve
      {"\xC6\x91", "\xC6\x92", true},               // Latin F and f with hook
      {"\xE1\x83\x90", "\xE1\xB2\x90", true},       // Georgian an: Mkhedruli and Mtavruli
      {"\xC4\xB0", "i\xCC\x87", true},              // I with dot above lower-cases to i + combining dot
      {"\xC4\xB0", "\xC4\xB1", false},              // ... not to the dotless i
      {"\xD3\x82", "\xD3\x83", false},              // small zhe with breve and capital ka with hook
      {"\xF0\x90\x90\x80", "\xF0\x90\x90\xA8", true},  // Deseret long I, outside the 16-bit range
      {"A\xFF", "a\xFF", true},                    // a stray byte is kept as it is
      {"\xFF" "A", "\xFE" "a", false},              // ... so different stray bytes differ
      {"Ab\xFF", "\xFF" "ab", false},               // ... and it keeps its place in the name
  };
  for (const Case& c : cases) {
    PlotStyleTable table;
    table.kind = PlotStyleTableKind::Named;
    table.styles = {named_style(c.first), named_style(c.second)};
    const PlotStyleTable out = sanitize_plot_style_table(table);
    // No case supplies a "Normal", so one is added at index 0: a duplicate pair gives 1 + 1
    // styles, a distinct pair 1 + 2.
    ASSERT_EQ(out.styles.size(), c.duplicate ? 2u : 3u) << c.first << " " << c.second;
    // The first spelling survives byte for byte; lower-casing serves the comparison and does not
    // alter the stored name.
    EXPECT_EQ(out.styles[1].name, c.first);
  }
}

// The limit of 1024 includes the added "Normal", which leaves room for 1023 given names, s0 to
// s1022.
TEST(PlotStyleTable, NamedTableLimits) {
  PlotStyleTable table;
  table.kind = PlotStyleTableKind::Named;
  for (int i = 0; i < 2000; ++i) {
    std::string name = std::to_string(i);
    name.insert(name.begin(), 's');
    table.styles.push_back(named_style(name));
  }
  PlotStyleTable out = sanitize_plot_style_table(table);
  ASSERT_EQ(out.styles.size(), 1024u);
  EXPECT_EQ(out.styles[0].name, "Normal");
  EXPECT_EQ(out.styles[1].name, "s0");
  EXPECT_EQ(out.styles[1023].name, "s1022");

  // Exactly 1024 names, s0 to s1023, without a "Normal": adding it still costs the last one,
  // s1023.
  table.styles.resize(1024);
  out = sanitize_plot_style_table(table);
  ASSERT_EQ(out.styles.size(), 1024u);
  EXPECT_EQ(out.styles[1023].name, "s1022");
}

TEST(PlotStyleTable, StyleValuesAreClamped) {
  PlotStyleTable table;
  table.kind = PlotStyleTableKind::Named;
  // This style goes over each limit: the name is cut from 300 to 255 characters, screening 250
  // becomes 100, and lineweight 500 becomes 211. The blank linetype ends up as no value, not as an
  // empty string.
  PlotStyle style = named_style(std::string(300, 'x'));
  style.screening = 250;
  style.lineweight = 500;
  style.linetype = "   ";
  // The first character takes two bytes, so the name tells a limit in characters from one in
  // bytes: 1 + 254 characters are kept, which is 2 + 254 = 256 bytes.
  PlotStyle keep = named_style("\xC3\xA9" + std::string(299, 'y'));
  // The upper bound itself must pass unchanged.
  keep.lineweight = 211;
  keep.linetype = " Dashed ";
  keep.description = " \t wide lines \n";
  table.styles = {style, keep};
  table.name = "  mine.stb\t";
  // Trimming has to come before cutting: cut first, the leading space would use up one of the 255
  // places and leave only 254 letters.
  table.description = " " + std::string(300, 'd');
  PlotStyleTable out = sanitize_plot_style_table(table);
  EXPECT_EQ(out.name, "mine.stb");
  EXPECT_EQ(out.description, std::string(255, 'd'));
  // The added "Normal" shifts the two given styles to indices 1 and 2.
  ASSERT_EQ(out.styles.size(), 3u);
  EXPECT_EQ(out.styles[1].name, std::string(255, 'x'));
  EXPECT_EQ(out.styles[1].screening, 100);
  EXPECT_EQ(out.styles[1].lineweight, 211);
  EXPECT_FALSE(out.styles[1].linetype.has_value());
  EXPECT_EQ(out.styles[2].name.size(), 256u);  // 255 characters, the first two bytes long
  EXPECT_EQ(out.styles[2].lineweight, 211);
  EXPECT_EQ(out.styles[2].linetype, "Dashed");
  EXPECT_EQ(out.styles[2].description, "wide lines");
}

// Lookup trims white space and ignores case, and the result carries the table's own spelling. A
// name without an extension finds the .ctb table, even for "Monochrome", which also exists as
// .stb; a different extension finds nothing.
TEST(PlotStyleTable, BuiltinTables) {
  auto by_name = [](const char* name) { return builtin_plot_style_table(name); };
  ASSERT_TRUE(by_name(" DEFAULT.STB ").has_value());
  EXPECT_EQ(by_name(" DEFAULT.STB ")->name, "default.stb");
  ASSERT_TRUE(by_name("grayscale").has_value());
  EXPECT_EQ(by_name("grayscale")->name, "grayscale.ctb");
  EXPECT_EQ(by_name("Monochrome")->name, "monochrome.ctb");
  EXPECT_FALSE(by_name("monochrome.pdf").has_value());

  PlotStyleTable mono = *by_name("monochrome.ctb");
  ASSERT_EQ(mono.styles.size(), 255u);
  // Colour numbers start at 1 and indices at 0, so colour 7 sits at index 6.
  EXPECT_EQ(mono.styles[6].name, "Color_7");
  EXPECT_EQ(mono.styles[6].color, (color::Rgb{0, 0, 0}));
  EXPECT_TRUE(by_name("grayscale.ctb")->styles[0].grayscale);
  EXPECT_FALSE(by_name("default.ctb")->styles[0].color.has_value());

  PlotStyleTable stb = *by_name("default.stb");
  EXPECT_EQ(stb.kind, PlotStyleTableKind::Named);
  ASSERT_EQ(stb.styles.size(), 4u);
  EXPECT_EQ(stb.styles[0], named_style("Normal"));
  EXPECT_EQ(stb.styles[1].name, "Black");
  EXPECT_EQ(stb.styles[2].screening, 50);
  EXPECT_EQ(stb.styles[3].lineweight, 50);

  PlotStyleTable mono_stb = *by_name("monochrome.stb");
  ASSERT_EQ(mono_stb.styles.size(), 2u);
  EXPECT_EQ(mono_stb.styles[0].color, (color::Rgb{0, 0, 0}));
  EXPECT_EQ(mono_stb.styles[1].screening, 50);

  // Whole styles: every property the table does not name is the default's.
  PlotStyle black = named_style("Black");
  black.color = color::Rgb{0, 0, 0};
  PlotStyle screened = named_style("Screened 50%");
  screened.screening = 50;
  PlotStyle thick = named_style("Thick");
  thick.lineweight = 50;
  EXPECT_EQ(stb.styles, (std::vector<PlotStyle>{named_style("Normal"), black, screened, thick}));
  PlotStyle normal_black = named_style("Normal");
  normal_black.color = color::Rgb{0, 0, 0};
  // Copied from the screened style to keep its name and its screening of 50; only the colour
  // differs between the two tables.
  PlotStyle screened_black = screened;
  screened_black.color = color::Rgb{0, 0, 0};
  EXPECT_EQ(mono_stb.styles, (std::vector<PlotStyle>{normal_black, screened_black}));
}

TEST(PlotStyleTable, ColorStyleBuilders) {
  // Both ends of the range belong to it: 1 to 255 gives 255 styles, 7 to 7 gives one, and a first
  // number above the last gives none.
  EXPECT_EQ(color_styles_default(1, 255).size(), 255u);
  EXPECT_TRUE(color_styles_default(5, 4).empty());
  EXPECT_EQ(color_styles_grayscale(7, 7).front().name, "Color_7");
  // The three builders differ only in the colour (monochrome: black) and the
  // grayscale flag; everything else follows the object.
  const struct {
    std::vector<PlotStyle> (*build)(std::uint8_t, std::uint8_t);
    std::optional<color::Rgb> color;
    bool grayscale;
  } builders[] = {{color_styles_default, std::nullopt, false},
                  {color_styles_monochrome, color::Rgb{0, 0, 0}, false},
                  {color_styles_grayscale, std::nullopt, true}};
  for (const auto& b : builders) {
    // 255 is also the largest std::uint8_t, so a builder that counts in that type up to and
    // including the last number would wrap to 0 and never finish.
    const std::vector<PlotStyle> styles = b.build(1, 255);
    ASSERT_EQ(styles.size(), 255u);
    for (std::size_t i = 0; i < styles.size(); ++i) {
      const PlotStyle& s = styles[i];
      EXPECT_EQ(s.name, "Color_" + std::to_string(i + 1));
      EXPECT_EQ(s.color, b.color) << s.name;
      EXPECT_EQ(s.grayscale, b.grayscale) << s.name;
      EXPECT_EQ(s.screening, 100) << s.name;
      // An empty optional stands for "as the object has it", which is different from a stored zero
      // or an empty name.
      EXPECT_TRUE(s.description.empty() && !s.linetype && !s.lineweight) << s.name;
      EXPECT_TRUE(s.end == LineEnd::Object && s.join == LineJoin::Object && s.fill == FillStyle::Object) << s.name;
    }
  }
}

TEST(PlotStyleTable, DrawingLookupAndNames) {
  PlotStyleTable custom;
  custom.name = "custom.stb";
  custom.kind = PlotStyleTableKind::Named;
  PlotStyleTable own_default;
  own_default.name = "Default.ctb";
  own_default.description = "mine";
  std::vector<PlotStyleTable> tables = {custom, own_default};
  // An empty name and "none", trimmed and in any case, give no table.
  EXPECT_FALSE(find_plot_style_table(tables, "").has_value());
  EXPECT_FALSE(find_plot_style_table(tables, " None ").has_value());
  EXPECT_FALSE(find_plot_style_table(tables, "NONE").has_value());
  EXPECT_EQ(find_plot_style_table(tables, "CUSTOM.STB")->name, "custom.stb");
  // The drawing's own table hides the built-in one of the same name, case ignored; the description
  // "mine" tells them apart.
  EXPECT_EQ(find_plot_style_table(tables, "default.ctb")->description, "mine");
  // The drawing has no table of this name, so the lookup falls back to the built-in one.
  EXPECT_EQ(find_plot_style_table(tables, "default.stb")->name, "default.stb");
  // "none" means no table even when the drawing has a table of that name.
  PlotStyleTable none_named;
  none_named.name = "None";
  EXPECT_FALSE(find_plot_style_table({none_named}, "none").has_value());
  EXPECT_FALSE(find_plot_style_table({none_named}, "None").has_value());

  PlotStyleTable upper;
  upper.name = "DEFAULT.CTB";
  // The drawing's tables come first, in their order and spelling, then the built-in names not yet
  // listed. "DEFAULT.CTB" already covers "default.ctb", so two own names and four built-in ones
  // remain.
  std::vector<std::string> names = list_plot_style_table_names({custom, upper});
  std::vector<std::string> expected = {"custom.stb",    "DEFAULT.CTB", "monochrome.ctb",
                                       "grayscale.ctb", "default.stb", "monochrome.stb"};
  EXPECT_EQ(names, expected);
}

}  // namespace
}  // namespace vorn::doc
