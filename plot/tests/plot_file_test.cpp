// The .ctb/.stb/.pc3 container and the plot-style parser.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "plot_test_support.h"
#include "vorn/color/color.h"
#include "vorn/plot/pc3.h"
#include "vorn/plot/plot_file.h"
#include "vorn/plot/plot_style_file.h"
#include "vorn/testing/sample_drawings.h"

namespace vorn::plot {
namespace {

using testing::parts_for;
using testing::plot_file;

// Turns both outcomes into one string: a successful unpack gives "<ok>", so a test that expects an
// error message fails with a readable difference instead of asking a good result for its error.
std::string unpack_error(const std::vector<std::uint8_t>& bytes) {
  auto r = unpack_plot_file(bytes);
  return r.ok() ? std::string("<ok>") : r.error().text;
}

TEST(PlotFile, HeaderErrors) {
  // The marker is matched by case, and the tests walk along it: empty input and a marker with one
  // changed letter are refused as a foreign file, while the intact marker with nothing after it
  // gets the separate "truncated" message.
  const std::string marker = "PIAFILEVERSION_";
  EXPECT_EQ(unpack_error({}), "not a CTB, STB or PC3 file (no PIA file header)");
  std::vector<std::uint8_t> lower(marker.begin(), marker.end());
  lower[0] = 'p';
  EXPECT_EQ(unpack_error(lower), "not a CTB, STB or PC3 file (no PIA file header)");
  EXPECT_EQ(unpack_error(std::vector<std::uint8_t>(marker.begin(), marker.end())),
            "the plotting file's header is truncated");
}

TEST(PlotFile, LengthsChecksumsAndWarnings) {
  {
    auto p = parts_for("abc");
    p.body_length = 0;  // the rest of the file
    // Zero is a legal announced length, so it must not lead to a length warning or to an empty
    // body.
    auto r = unpack_plot_file(plot_file(p));
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r->text, "abc");
    EXPECT_TRUE(r->warnings.empty());
  }
  {
    auto p = parts_for("abc");
    p.body_length = 1000;
    // A wrong length and a wrong checksum are only warnings, because the stream itself still
    // inflates. Zero is compared like other checksum values and does not mean "no checksum". The
    // warnings come in a fixed order, length first.
    p.checksum = 0;
    auto r = unpack_plot_file(plot_file(p));
    ASSERT_TRUE(r.ok());
    ASSERT_EQ(r->warnings.size(), 2u);
    EXPECT_EQ(r->warnings[0], "the header announces 1000 compressed bytes but the file holds " +
                                  std::to_string(p.body.size()));
    EXPECT_EQ(r->warnings[1], "the compressed payload's checksum does not match");
  }
  {
    auto p = parts_for("abc");
    // The last four bytes of a zlib stream hold its Adler-32, so flipping the final byte leaves
    // the compressed data intact and breaks just that check. Unlike a mismatch in the container's
    // own checksum, this one is an error and no text is returned.
    p.body[p.body.size() - 1] ^= 0xFF;  // the zlib trailer
    EXPECT_EQ(unpack_error(plot_file(p)), "the plotting file's compressed body doesn't decompress: Adler32 checksum mismatch");
    auto q = parts_for(std::string(200, 'x'));
    q.body.resize(q.body.size() / 2);
    // The announced length follows the cut, so the length in the header agrees with the body and
    // the failure comes from the inflater running out of input.
    q.body_length = static_cast<std::uint32_t>(q.body.size());
    EXPECT_EQ(unpack_error(plot_file(q)), "the plotting file's compressed body doesn't decompress: Truncated input stream");
  }
  {
    // These two cases fix the edge of the tolerance for short text. With 1000 bytes announced, 984
    // read (16 missing) still gives a result with a warning, while 983 (17 missing) is refused as
    // cut off.
    const std::string text(984, 'a');
    auto p = parts_for(text);
    p.text_length = 1000;
    auto r = unpack_plot_file(plot_file(p));
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r->warnings, std::vector<std::string>{"the header announces 1000 bytes of text but 984 were read"});
    auto q = parts_for(std::string(983, 'a'));
    q.text_length = 1000;
    EXPECT_EQ(unpack_error(plot_file(q)),
              "the plotting file is cut off: it announces 1000 bytes of text but only 983 were read");
  }
}

TEST(PlotFile, BytesAfterTheAnnouncedBodyAreIgnored) {
  // The checksum covers the announced body only, and the zlib stream ends
  // before the extra bytes: no warning.
  auto p = parts_for("abc");
  // The bytes are appended after parts_for has filled in the other fields, so the announced length
  // and checksum still describe the shorter body.
  p.body.insert(p.body.end(), {0x00, 0xFF, 0x12, 0x34});
  auto r = unpack_plot_file(plot_file(p));
  ASSERT_TRUE(r.ok()) << r.error().text;
  EXPECT_EQ(r->text, "abc");
  EXPECT_TRUE(r->warnings.empty());
}

TEST(PlotFile, InflationStopsAtItsOutputLimit) {
  const std::vector<std::uint8_t> thousand = testing::zlib_of(std::string(1000, 'x'));
  struct Case {
    std::vector<std::uint8_t> body;
    // Largest output accepted, inclusive: the 1000-byte text passes with a limit of 1000 and fails
    // with 999.
    std::size_t limit;
    const char* reason;  // none when the body inflates
  };
  // The bad inputs separate wrong data from missing data. A valid two-byte zlib header with
  // nothing behind it is truncated, whereas the same header followed by 0xFF is invalid, since the
  // low bits of that byte select deflate's reserved block type.
  const Case cases[] = {
      {thousand, 1000, nullptr},
      {thousand, 999, "Output size exceeded the specified limit"},
      {{0x78, 0x9C, 0xFF, 0xFF, 0xFF}, 1000, "Invalid input data"},
      {{0x12, 0x34}, 1000, "Invalid input data"},  // no zlib header
      {{0x78, 0x9C}, 1000, "Truncated input stream"},
  };
  for (const Case& c : cases) {
    auto inflated = inflate_zlib(c.body, c.limit);
    if (c.reason == nullptr) {
      ASSERT_TRUE(inflated.ok()) << inflated.error().text;
      EXPECT_EQ(inflated->size(), 1000u);
    } else {
      // ASSERT rather than EXPECT, because the next line reads the error, which exists only when
      // inflation failed.
      ASSERT_FALSE(inflated.ok()) << c.limit;
      EXPECT_EQ(inflated.error().text, c.reason) << c.limit;
    }
  }
}

TEST(PlotFile, TextEncoding) {
  // The explicit length of 7 (three letters, two bytes for the accented one, two NULs) keeps the
  // trailing NULs in the string; without it the constructor would stop at the first NUL. They are
  // dropped from the text without a warning.
  auto r = unpack_plot_file(plot_file(std::string("caf\xC3\xA9\0\0", 7)));
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r->text, "caf\xC3\xA9");
  EXPECT_TRUE(r->warnings.empty());
  // 0x80 cannot start a UTF-8 sequence, so the text is read as Windows-1252 instead. There 0x80 is
  // the euro sign (E2 82 AC in UTF-8), and 0x81 has no character and becomes U+FFFD (EF BF BD).
  auto w = unpack_plot_file(plot_file(std::string("\x80\x81 x")));
  ASSERT_TRUE(w.ok());
  EXPECT_EQ(w->text, "\xE2\x82\xAC\xEF\xBF\xBD x");
  EXPECT_EQ(w->warnings, std::vector<std::string>{"descriptions were read as Windows-1252 text (the file is not UTF-8)"});
  // A body that inflates to nothing is a valid file with empty text, not an error.
  auto empty = unpack_plot_file(plot_file(parts_for("")));
  ASSERT_TRUE(empty.ok());
  EXPECT_EQ(empty->text, "");
}

// Feeds plain text straight to the parser, without the container. The name matters: its extension
// decides the kind of table when the text does not, so the default gives a colour-dependent table
// with its 255 preset styles.
PlotStyleFile parse(const std::string& text, const std::string& name = "test.ctb") {
  return parse_plot_style_text(text, name, {});
}

TEST(PlotStyleParser, ColorDependentDefaultsAndStyleBlocks) {
  // A text value opens with a quote and runs to the end of the line, with no closing quote. The
  // styles exist even though the text has no plot_style block, and their names count from 1 while
  // the indexes count from 0: styles[0] is Color_1.
  const PlotStyleFile empty = parse("description=\"Pens\n");
  ASSERT_EQ(empty.table.styles.size(), 255u);
  EXPECT_EQ(empty.table.styles[0].name, "Color_1");
  EXPECT_EQ(empty.table.styles[254].name, "Color_255");
  EXPECT_EQ(empty.table.description, "Pens");
  EXPECT_EQ(empty.table.kind, doc::PlotStyleTableKind::ColorDependent);

  // Colours are stored as signed 32-bit numbers whose top byte tells how to read the rest.
  // -1006632961 is 0xC3FFFFFF, a palette index; -1040187392 is 0xC2000000, a direct RGB value,
  // here black; -1073741824 is 0xC0000000, which names no colour of its own.
  const PlotStyleFile f = parse(
      "plot_style{\n 6{\n  name=\"Red pens\n  color=-1006632961\n  mode_color=-1006632961\n  lineweight=8\n"
      "  screen=150\n  fill_style=64\n  end_style=2\n  join_style=5\n }\n 7{\n  color=-1040187392\n  screen=-5\n }\n"
      " 8{\n  color=-1073741824\n  linetype=12\n  screen=x\n }\n}\n");
  const auto& s = f.table.styles;
  EXPECT_EQ(s[6].name, "Red pens");
  EXPECT_EQ(s[6].color, color::palette()[255]);
  // A lineweight in a style is an index into a width table, not a width: index 8 stands for 0.25
  // mm, kept as 25 hundredths.
  EXPECT_EQ(s[6].lineweight, std::optional<std::uint16_t>(25));
  // Screening is clamped to 0 ... 100, so 150 becomes 100 and the -5 of the next style becomes 0.
  // A value that is not a number, as in style 8, leaves the default of 100.
  EXPECT_EQ(s[6].screening, 100);
  EXPECT_EQ(s[6].fill, doc::FillStyle::Solid);
  EXPECT_EQ(s[6].end, doc::LineEnd::Round);
  EXPECT_EQ(s[6].join, doc::LineJoin::Object);
  EXPECT_EQ(s[7].color, (color::Rgb{0, 0, 0}));
  EXPECT_EQ(s[7].screening, 0);
  EXPECT_EQ(s[8].color, std::nullopt);
  EXPECT_EQ(s[8].screening, 100);
  const std::vector<std::string> warnings = {
      "style `Color_9` asks for a ByLayer/ByBlock plot colour; the object colour is used",
      "style `Color_9` names plot linetype index 12; the object's linetype is plotted"};
  // The whole list is compared, so the clamped and unreadable screen values are also shown to pass
  // without a warning. Warnings use the style's name, hence Color_9 for block 8.
  EXPECT_EQ(f.warnings, warnings);
}

TEST(PlotStyleParser, StyleFieldConversions) {
  using Style = doc::PlotStyle;
  struct Case {
    const char* settings;
    std::function<bool(const Style&)> holds;
  };
  // The values around each limit matter most. Policies 2 and 3 both have the bit of value 2 set
  // and give grayscale; 5 does not. Fill 72 gives 9, while 63 and 73, just outside the range, fall
  // back to 0.
  const Case cases[] = {
      {"color_policy=2\n", [](const Style& s) { return s.grayscale; }},
      {"color_policy=3\n", [](const Style& s) { return s.grayscale; }},
      {"color_policy=5\n", [](const Style& s) { return !s.grayscale; }},
      {"fill_style=72\n", [](const Style& s) { return s.fill == static_cast<doc::FillStyle>(9); }},
      {"fill_style=73\n", [](const Style& s) { return s.fill == static_cast<doc::FillStyle>(0); }},
      {"fill_style=63\n", [](const Style& s) { return s.fill == static_cast<doc::FillStyle>(0); }},
      {"end_style=0\njoin_style=3\n", [](const Style& s) {
         // Line ends and joins are stored one below their enumerators, so 0 becomes 1 and 3
         // becomes 4.
         return s.end == static_cast<doc::LineEnd>(1) && s.join == static_cast<doc::LineJoin>(4);
       }},
      {"end_style=4\njoin_style=-1\n", [](const Style& s) {
         // Numbers outside the known range fall back to 0 instead of being cast to an enumerator
         // that does not exist.
         return s.end == static_cast<doc::LineEnd>(0) && s.join == static_cast<doc::LineJoin>(0);
       }},
      // Colour index 0 counts as 1; a mode colour other than -1 wins over the colour.
      {"color=-1023410176\n", [](const Style& s) { return s.color == color::palette()[1]; }},
      {"color=-1023410175\nmode_color=-1040187137\n", [](const Style& s) { return s.color == color::Rgb{0, 0, 255}; }},
      {"color=-1023410175\nmode_color=-1\n", [](const Style& s) { return s.color == color::palette()[1]; }},
      // A mode colour of index 255 (0xC30000FF) does not count either: the colour stays blue.
      {"color=-1040187137\nmode_color=-1006632961\n", [](const Style& s) { return s.color == color::Rgb{0, 0, 255}; }},
      {"color=16711680\n", [](const Style& s) { return !s.color.has_value(); }},  // top byte 0: no colour
  };
  for (const Case& c : cases) {
    // The settings land in block 4, so the predicate has to look at styles[4]. Each settings
    // string ends in a line break, which keeps the closing brace on its own line.
    const PlotStyleFile f = parse(std::string("plot_style{\n 4{\n") + c.settings + " }\n}\n");
    EXPECT_TRUE(c.holds(f.table.styles[4])) << c.settings;
  }
}

TEST(PlotStyleParser, LineweightsAndFactor) {
  struct Case {
    // Text placed before the plot_style block: the scale settings and the custom width table.
    std::string head;
    int index;
    // Width in hundredths of a millimetre; nullopt means that the object's own lineweight is
    // plotted.
    std::optional<std::uint16_t> expected;
  };
  // Widths are scaled, rounded and then capped at 211. Index 26 doubled stays at 211, and index 1
  // (5 hundredths) times the clamped factor 100 would be 500 but also ends at 211. A custom table
  // replaces the built-in one entirely: with only entry 3 given, index 2 has no width. The clamp
  // shows in 0.001 mm times 100, which is 0.1 mm or 10; an unclamped 1000 would give 100.
  const std::vector<Case> cases = {
      {"", 8, 25},
      {"apply_factor=TRUE\nscale_factor=2\n", 8, 50},
      {"apply_factor=true\nscale_factor=2\n", 26, 211},
      {"", 0, std::nullopt},
      {"", 27, std::nullopt},
      {"", 255, std::nullopt},
      {"custom_lineweight_table{\n 3=0.5\n}\n", 2, std::nullopt},
      {"custom_lineweight_table{\n 3=0.5\n}\n", 3, 50},
      {"apply_factor=true\nscale_factor=1000\n", 1, 500 > 211 ? std::optional<std::uint16_t>(211) : std::nullopt},
      // The factor is clamped to 0.01 ... 100, counts only with apply_factor,
      // and a scale factor that is not finite counts as 1.
      {"apply_factor=true\nscale_factor=1000\ncustom_lineweight_table{\n 1=0.001\n}\n", 1, 10},
      {"apply_factor=true\nscale_factor=0.0001\n", 26, 2},
      {"apply_factor=true\nscale_factor=1e999\n", 8, 25},
      {"scale_factor=2\n", 8, 25},
      // Halves round away from zero: 0.125 mm is 12.5 hundredths.
      {"custom_lineweight_table{\n 1=0.125\n}\n", 1, 13},
      // Index 0 is the object's own lineweight, even where the table gives it a width.
      {"custom_lineweight_table{\n 0=0.5\n 1=0.3\n}\n", 0, std::nullopt},
      {"custom_lineweight_table{\n 0=0.5\n 1=0.3\n}\n", 1, 30},
  };
  for (const Case& c : cases) {
    const PlotStyleFile f = parse(c.head + "plot_style{\n 0{\n  lineweight=" + std::to_string(c.index) + "\n }\n}\n");
    EXPECT_EQ(f.table.styles[0].lineweight, c.expected) << c.head << c.index;
  }
}

TEST(PlotStyleParser, NamedTablesAndNames) {
  // The extension is matched without regard to case. A named table gets a "Normal" style in front,
  // which moves block 0 to styles[1], and the block whose name is blank is dropped, leaving two
  // styles.
  const PlotStyleFile named = parse("plot_style{\n 0{\n  name=\"Thick\n }\n 1{\n  name=\"  \n }\n}\n", "pens.STB");
  EXPECT_EQ(named.table.kind, doc::PlotStyleTableKind::Named);
  ASSERT_EQ(named.table.styles.size(), 2u);
  EXPECT_EQ(named.table.styles[0].name, "Normal");
  EXPECT_EQ(named.table.styles[1].name, "Thick");
  // The setting in the text wins over the extension in both directions, and its value may be in
  // upper or lower case.
  EXPECT_EQ(parse("aci_table_available=TRUE\n", "x.stb").table.kind, doc::PlotStyleTableKind::ColorDependent);
  EXPECT_EQ(parse("aci_table_available=false\n", "x.ctb").table.kind, doc::PlotStyleTableKind::Named);

  // The two blocks give the names in opposite orders, so the explicit name must win whether it is
  // read before or after the localized one.
  const PlotStyleFile localized =
      parse("plot_style{\n 0{\n  localized_name=\"Rot\n  name=\"Red\n }\n 1{\n  name=\"Blue\n  localized_name=\"Blau\n }\n}\n");
  EXPECT_EQ(localized.table.styles[0].name, "Red");
  EXPECT_EQ(localized.table.styles[1].name, "Blue");
  // Alone, a localized name replaces a default name, but not a long explicit
  // one, and an empty one changes nothing.
  const PlotStyleFile alone = parse(
      "plot_style{\n 2{\n  localized_name=\"Gr\u00fcn\n }\n 3{\n  name=\"Yellow pens\n  localized_name=\"Gelb\n }\n"
      " 4{\n  localized_name=\"  \n }\n}\n");
  EXPECT_EQ(alone.table.styles[2].name, "Gr\u00fcn");
  EXPECT_EQ(alone.table.styles[3].name, "Yellow pens");
  EXPECT_EQ(alone.table.styles[4].name, "Color_5");
  const PlotStyleFile long_name = parse("plot_style{\n 0{\n  name=\"" + std::string(300, 'n') + "\n }\n}\n");
  // Names are cut at 255 characters rather than refused.
  EXPECT_EQ(long_name.table.styles[0].name.size(), 255u);
}

TEST(PlotStyleParser, BlockStructure) {
  // A past-the-end index warns, and its closing brace ends the style list.
  const PlotStyleFile past = parse("plot_style{\n 255{\n  screen=5\n }\n 3{\n  screen=7\n }\n}\n");
  EXPECT_EQ(past.warnings, std::vector<std::string>{"style index 255 is past the last colour style and was ignored"});
  EXPECT_EQ(past.table.styles[3].screening, 100);
  // Colour styles take the indexes 0 to 254, so this is the last block that is accepted.
  const PlotStyleFile last = parse("plot_style{\n 254{\n  screen=5\n }\n}\n");
  EXPECT_EQ(last.table.styles[254].screening, 5);
  // A block key that is not a number opens no style; its brace closes the style list.
  const PlotStyleFile word = parse("plot_style{\n pens{\n  screen=5\n }\n 3{\n  screen=7\n }\n}\n");
  EXPECT_TRUE(word.warnings.empty());
  EXPECT_EQ(word.table.styles[3].screening, 100);
  // Style keys are unsigned decimal numbers with an optional "+" that fit in 64
  // bits: a negative key or one beyond 64 bits opens nothing and warns nothing,
  // the largest 64-bit number is past the last colour style.
  const struct {
    const char* key;
    // Shows whether the style list was still open when block 3 was reached: 7 if its screen
    // setting was read, 100 (the default) if the key before it had already ended the list.
    int screen_of_3;
    std::vector<std::string> warnings;
  } keys[] = {
      {"-1", 100, {}},
      {"-0", 100, {}},
      {"+3", 7, {}},
      {"18446744073709551616", 100, {}},
      {"18446744073709551615", 100,
       {"style index 18446744073709551615 is past the last colour style and was ignored"}},
  };
  for (const auto& k : keys) {
    SCOPED_TRACE(k.key);
    const PlotStyleFile keyed = parse(std::string("plot_style{\n ") + k.key + "{\n  screen=7\n }\n 3{\n  screen=7\n }\n}\n");
    EXPECT_EQ(keyed.warnings, k.warnings);
    EXPECT_EQ(keyed.table.styles[3].screening, k.screen_of_3);
  }
  // A lone carriage return inside a value becomes a blank.
  EXPECT_EQ(parse("plot_style{\n 2{\n  name=\"Red\rpens\r\n }\n}\n").table.styles[2].name, "Red pens");
  // A missing closing brace keeps the first style open.
  const PlotStyleFile open = parse("plot_style{\n 1{\n  screen=5\n 2{\n  screen=9\n }\n}\n");
  // While style 1 is open, "2{" starts no style, so the setting inside it goes to style 1 and
  // replaces the 5 read earlier; style 2 keeps its default.
  EXPECT_EQ(open.table.styles[1].screening, 9);
  EXPECT_EQ(open.table.styles[2].screening, 100);
  // More than 1024 named styles.
  std::string many = "plot_style{\n";
  // The keys repeat after 200, yet in a named table each block adds a style of its own instead of
  // overwriting an earlier one. 1030 blocks against a limit of 1024 leave 6 dropped, with one
  // warning for each.
  for (int i = 0; i < 1030; ++i) many += " " + std::to_string(i % 200) + "{\n  name=\"S" + std::to_string(i) + "\n }\n";
  many += "}\n";
  const PlotStyleFile capped = parse(many, "many.stb");
  EXPECT_EQ(capped.warnings.size(), 6u);
  EXPECT_EQ(capped.warnings[0], "more than 1024 styles; the rest were ignored");

  // Repeated warnings stop at 1024 of each kind, however often a file repeats
  // a dropped or past-the-end block.
  std::string flood = "plot_style{\n";
  for (int i = 0; i < 1024 + 3000; ++i) flood += " 1{\n }\n";
  flood += "}\n";
  for (int i = 0; i < 3000; ++i) flood += "plot_style{\n 300{\n }\n";
  const PlotStyleFile flooded = parse(flood, "flood.stb");
  const auto count = [&](const std::string& text) {
    return std::count(flooded.warnings.begin(), flooded.warnings.end(), text);
  };
  EXPECT_EQ(count("more than 1024 styles; the rest were ignored"), 1024);
  EXPECT_EQ(flooded.warnings.size(), 1024u);  // with 1024 styles collected, past-the-end blocks no longer warn
  std::string past_blocks;
  // plot_style must be opened again on each round, because the closing brace of a past-the-end
  // block ends the style list and a following "300{" would not be taken as a style.
  for (int i = 0; i < 3000; ++i) past_blocks += "plot_style{\n 300{\n }\n";
  const PlotStyleFile past_flood = parse(past_blocks);
  EXPECT_EQ(past_flood.warnings.size(), 1024u);
  EXPECT_EQ(past_flood.warnings.front(), "style index 300 is past the last colour style and was ignored");
}

TEST(PlotStyleParser, ReadsWholeFilesAndRefusesLargeOnes) {
  // Runs the container and the parser together. The name passed in becomes the table's name and
  // also selects its kind.
  auto r = read_plot_style_table(plot_file("plot_style{\n 0{\n  screen=50\n }\n}\n"), "mine.ctb");
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r->table.name, "mine.ctb");
  EXPECT_EQ(r->table.styles[0].screening, 50);
  // One byte over the limit. The zeros hold no file header either, so getting the size message
  // shows that the size is checked before the content is looked at.
  std::vector<std::uint8_t> big(kPlotFileMaxBytes + 1, 0);
  auto refused = read_plot_style_table(big, "big.ctb");
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().text, "the plot style table `big.ctb` is larger than 4194304 bytes");
}

// Binary mode keeps line-end bytes from being translated, and stream-buffer iterators do not skip
// white space, so the bytes arrive unchanged. A file that cannot be opened gives an empty vector
// and no error.
std::vector<std::uint8_t> read_all(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

TEST(PlotStyleParser, SampleFiles) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  const std::filesystem::path ctb_path = testdata::find_sample(root, "ctbtest.ctb");
  const std::filesystem::path stb_path = testdata::find_sample(root, "stbtest.stb");
  // Checked before reading, since read_all would turn a missing file into an empty vector and the
  // failure would then look like a bad file header.
  ASSERT_TRUE(std::filesystem::exists(ctb_path)) << ctb_path;
  ASSERT_TRUE(std::filesystem::exists(stb_path)) << stb_path;
  auto ctb = read_plot_style_table(read_all(ctb_path), "ctbtest.ctb");
  ASSERT_TRUE(ctb.ok()) << ctb.error().text;
  EXPECT_EQ(ctb->table.kind, doc::PlotStyleTableKind::ColorDependent);
  EXPECT_EQ(ctb->table.styles.size(), 255u);
  auto stb = read_plot_style_table(read_all(stb_path), "stbtest.stb");
  ASSERT_TRUE(stb.ok()) << stb.error().text;
  EXPECT_EQ(stb->table.kind, doc::PlotStyleTableKind::Named);
  EXPECT_GE(stb->table.styles.size(), 2u);
  EXPECT_EQ(stb->table.styles[0].name, "Normal");
}

TEST(Pc3Papers, SizesMarginsAndDefault) {
  // A paper is spread over two lists joined by its name: the size list gives the shown name and
  // the description list gives the bounds. "Wide" instead carries its size in inches and its
  // margins directly, with commas, blanks and semicolons all accepted as separators.
  const std::string text =
      "meta{\n default_paper=\"Gone\n}\nudm{\n media{\n  size{\n   0{\n    name=\"ISO_A4_(210.00_x_297.00_MM)\n"
      "    localized_name=\"ISO A4 (210.00 x 297.00 MM)\n   }\n   1{\n    name=\"Wide\n    size=11in, 17in\n"
      "    printable_area=5, 5 5;5\n   }\n   2{\n    name=\"Broken\n   }\n  }\n  description{\n   0{\n"
      "    name=\"ISO_A4_(210.00_x_297.00_MM)\n    media_bounds{\n     urx=210.0\n     ury=297.0\n    }\n"
      "    printable_bounds{\n     llx=6\n     lly=7\n     urx=200\n     ury=290\n    }\n   }\n  }\n }\n}\n";
  auto list = read_pc3_paper_sizes(plot_file(text), "plotter.pc3");
  ASSERT_TRUE(list.ok()) << list.error().text;
  // "Broken" has no size in either list and is left out without a warning.
  ASSERT_EQ(list->papers.size(), 2u);
  // Margins run left, bottom, right, top and come from the gap between the two bounds: 6 and 7
  // directly, then 210 - 200 = 10 and 297 - 290 = 7.
  EXPECT_EQ(list->papers[0], (Pc3Paper{"ISO A4 (210.00 x 297.00 MM)", 210, 297, {6, 7, 10, 7}}));
  EXPECT_EQ(list->papers[1].name, "Wide");
  EXPECT_NEAR(list->papers[1].height_mm, 431.8, 1e-9);
  EXPECT_EQ(list->papers[1].margins, (std::array<double, 4>{5, 5, 5, 5}));
  // A default paper that is not in the list is still reported under its name, together with a
  // warning.
  EXPECT_EQ(list->default_paper, "Gone");
  EXPECT_EQ(list->warnings, std::vector<std::string>{"the default paper `Gone` is not in the configuration's list"});

  std::vector<std::uint8_t> big(kPlotFileMaxBytes + 1);
  EXPECT_EQ(read_pc3_paper_sizes(big, "big.pc3").error().text,
            "the plotter configuration `big.pc3` is larger than 4194304 bytes");
  EXPECT_EQ(read_pc3_paper_sizes({}, "x.pc3").error().text, "not a CTB, STB or PC3 file (no PIA file header)");
}

// Settings deep inside a paper block: each line costs the same however many
// blocks are open, and the keys of the blocks closed again no longer count.
TEST(Pc3Papers, DeepBlocksCostLinearTime) {
  std::string text = "udm{\n media{\n  size{\n   0{\n    name=\"Deep\n";
  for (int i = 0; i < 4000; ++i) text += "b{\n";
  // With 4000 blocks open, a parser that walked all of them for each line would take 4000 x 200000
  // = 800 million steps here.
  for (int i = 0; i < 200000; ++i) text += "urx=1\n";
  // Exactly as many braces as opened blocks, so paper 0 is still open and the bounds that follow
  // belong to it.
  for (int i = 0; i < 4000; ++i) text += "}\n";
  text += "    media_bounds{\n     urx=100\n     ury=200\n    }\n   }\n  }\n }\n}\n";
  const std::vector<std::uint8_t> bytes = plot_file(text);
  // The clock starts after plot_file has built the container, so only reading is timed.
  const auto start = std::chrono::steady_clock::now();
  auto list = read_pc3_paper_sizes(bytes, "deep.pc3");
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ASSERT_TRUE(list.ok()) << list.error().text;
  ASSERT_EQ(list->papers.size(), 1u);
  EXPECT_EQ(list->papers[0].name, "Deep");
  // The width comes from media_bounds; the urx=1 lines in the nested blocks must not count as the
  // paper's width.
  EXPECT_EQ(list->papers[0].width_mm, 100.0);
  EXPECT_EQ(list->papers[0].height_mm, 200.0);
  EXPECT_LT(seconds, 3.0);
}

// Blocks that describe the same paper merge: the first shown name and the
// first margins stay, later blocks only fill what is missing. A paper with no
// shown name is named by its key with "_" read as spaces; a negative margin
// counts as none; the default paper may be named by its key.
TEST(Pc3Papers, MergedBlocksKeepTheirFirstValues) {
  const std::string text =
      "meta{\n default_paper=\"My_Paper\n}\nudm{\n media{\n  size{\n   0{\n    name=\"Letter_Key\n"
      "    localized_name=\"Letter shown\n    size=8.5in, 11in\n    printable_area=-3, 4, 5, 6\n   }\n"
      "   1{\n    name=\"My_Paper\n    size=100, 200\n   }\n  }\n  description{\n   0{\n    name=\"Letter_Key\n"
      "    localized_name=\"Other name\n    printable_area=1, 1, 1, 1\n    media_bounds{\n     urx=999\n    }\n"
      "   }\n  }\n }\n}\n";
  auto list = read_pc3_paper_sizes(plot_file(text), "merge.pc3");
  ASSERT_TRUE(list.ok()) << list.error().text;
  ASSERT_EQ(list->papers.size(), 2u);
  EXPECT_EQ(list->papers[0].name, "Letter shown");
  // 8.5 x 25.4 = 215.9. The urx=999 in the later description block does not replace a width that
  // is already known.
  EXPECT_NEAR(list->papers[0].width_mm, 215.9, 1e-9);
  EXPECT_NEAR(list->papers[0].height_mm, 279.4, 1e-9);
  // The -3 becomes 0, and that 0 counts as given: the 1, 1, 1, 1 of the later block does not fill
  // it in.
  EXPECT_EQ(list->papers[0].margins, (std::array<double, 4>{0, 4, 5, 6}));
  EXPECT_EQ(list->papers[1], (Pc3Paper{"My Paper", 100, 200, {0, 0, 0, 0}}));
  // The default keeps the key as written in the file, although the paper itself is listed as "My
  // Paper"; matching by key is what avoids the warning.
  EXPECT_EQ(list->default_paper, "My_Paper");
  // The message is evaluated only when the check fails, which means there is a warning, so front()
  // is never called on an empty list.
  EXPECT_TRUE(list->warnings.empty()) << list->warnings.front();
}

}  // namespace
}  // namespace vorn::plot
