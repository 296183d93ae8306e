/*
 * Checks the decoding of a plot styles payload into doc::PlotStyleTable values through
 * parse_plot_styles_payload. Two kinds of bad input are kept apart: a value of the wrong type or
 * outside its field's range refuses the whole payload, while a readable value beyond the useful
 * range is adjusted. The tests go from the version and size limits to the clean-up of names,
 * colours and style lists, and end with faults inside a single style.
 */
#include <gtest/gtest.h>

#include <string>

#include "dxf/payloads/plot_styles_payload_p.h"

namespace vorn::io {
namespace {

using doc::FillStyle;
using doc::LineEnd;
using doc::PlotStyleTableKind;

// Builds a payload with n named tables, T0 to T(n-1). The comma goes before every entry but the
// first, so n = 0 would still give a valid empty list.
std::string tables_of(std::size_t n) {
  std::string text = R"({"version": 1, "tables": [)";
  for (std::size_t i = 0; i < n; ++i) {
    if (i) text += ',';
    text += R"({"name": "T)" + std::to_string(i) + R"(", "kind": "named"})";
  }
  return text + "]}";
}

TEST(PlotStylesPayload, VersionAndTableLimits) {
  struct Case {
    std::string text;
    bool accepted;
    // Number of tables expected; not looked at for refused texts.
    std::size_t tables;
  };
  const Case cases[] = {
      {R"({"version": 1})", true, 0},
      {R"({"version": 1, "tables": []})", true, 0},
      {R"( [1, []] )", true, 0},
      {R"({"tables": []})", false, 0},
      {R"({"version": 2, "tables": []})", false, 0},
      {R"({"version": 1.0})", false, 0},
      {R"({"version": 1, "version": 1})", false, 0},
      // A member no record knows is skipped even when given twice.
      {R"({"version": 1, "note": 1, "note": [2], "tables": [{"name": "T", "x": 1, "x": 2, "styles": [{"y": 1, "y": 1}]}]})",
       true, 1},
      {R"({"version": 1, "tables": [], "tables": []})", false, 0},
      {R"({"version": 1, "tables": [{"name": "T", "kind": "named", "kind": "named"}]})", false, 0},
      {R"({"version": 1}x)", false, 0},
      {R"({"version": 1, "tables": {}})", false, 0},
      {tables_of(1000), true, 1000},
      {tables_of(1001), false, 0},
  };
  for (const Case& c : cases) {
    auto tables = parse_plot_styles_payload(c.text);
    // The text is cut to 80 characters because the one with 1000 tables would swamp the test
    // output.
    ASSERT_EQ(tables.has_value(), c.accepted) << c.text.substr(0, 80);
    if (tables) {
      EXPECT_EQ(tables->size(), c.tables);
    }
  }
}

TEST(PlotStylesPayload, TextOverSizeLimitIsNotDecoded) {
  std::string text = R"({"version": 1})";
  // Pads with blanks to one byte over the limit, then cuts that byte off again. The JSON stays
  // valid both times, so the two results differ by length alone.
  text.resize(kPlotStylesPayloadLimit + 1, ' ');
  EXPECT_FALSE(parse_plot_styles_payload(text).has_value());
  text.resize(kPlotStylesPayloadLimit);
  EXPECT_TRUE(parse_plot_styles_payload(text).has_value());
}

TEST(PlotStylesPayload, StyleMembersAndNormalisation) {
  auto tables = parse_plot_styles_payload(R"({"version": 1, "tables": [
    {"name": "  ", "kind": "named"},
    {"name": "Pens", "kind": "named", "extra": {"deep": [1, 2]}, "styles": [
      {"name": "Thin", "screening": 150, "lineweight": 300, "color": "#FF0000", "fill": "solid",
       "end": {"round": null}, "linetype": "  "},
      {"name": "Blue", "color": [0, 0, 255], "lineweight": null, "grayscale": true},
      {"name": "NORMAL", "color": null}
    ]},
    ["Colours", "", "colorDependent", [{"screening": 40}, {}, {"color": " ##00ff80 "}]]
  ]})");
  ASSERT_TRUE(tables.has_value());
  ASSERT_EQ(tables->size(), 2u);  // the blank-named table is left out

  const doc::PlotStyleTable& pens = (*tables)[0];
  EXPECT_EQ(pens.name, "Pens");
  EXPECT_EQ(pens.kind, PlotStyleTableKind::Named);
  ASSERT_EQ(pens.styles.size(), 3u);
  // The style is moved from third place to first and takes the spelling "Normal"; Thin and Blue
  // follow in their given order.
  EXPECT_EQ(pens.styles[0].name, "Normal");  // "NORMAL" moved to the front
  EXPECT_FALSE(pens.styles[0].color.has_value());
  const doc::PlotStyle& thin = pens.styles[1];
  EXPECT_EQ(thin.name, "Thin");
  // A screening of 150 is lowered to 100. A value of 256 is not lowered but fails the payload, as
  // the last test shows.
  EXPECT_EQ(thin.screening, 100);
  // The lineweight is capped at 211 in the same way, while 65536, which does not fit 16 bits,
  // fails.
  EXPECT_EQ(thin.lineweight, std::optional<std::uint16_t>(211));
  EXPECT_EQ(thin.color, std::optional(color::Rgb{255, 0, 0}));
  EXPECT_EQ(thin.fill, FillStyle::Solid);
  EXPECT_EQ(thin.end, LineEnd::Round);
  // A linetype of blanks counts as none given.
  EXPECT_FALSE(thin.linetype.has_value());
  const doc::PlotStyle& blue = pens.styles[2];
  EXPECT_EQ(blue.color, std::optional(color::Rgb{0, 0, 255}));
  EXPECT_FALSE(blue.lineweight.has_value());
  EXPECT_TRUE(blue.grayscale);
  // Blue gives no screening, so this is the default.
  EXPECT_EQ(blue.screening, 100);

  const doc::PlotStyleTable& colours = (*tables)[1];
  EXPECT_EQ(colours.kind, PlotStyleTableKind::ColorDependent);
  // A colour-dependent table is filled up to 255 styles whatever the number given. The three given
  // ones take the first places, and the style at index i is named Color_(i+1).
  ASSERT_EQ(colours.styles.size(), 255u);
  EXPECT_EQ(colours.styles[0].name, "Color_1");
  EXPECT_EQ(colours.styles[0].screening, 40);
  // Blanks and repeated # signs before the digits are dropped and lower-case digits are read: 00,
  // ff, 80 gives 0, 255, 128.
  EXPECT_EQ(colours.styles[2].color, std::optional(color::Rgb{0, 255, 128}));
  EXPECT_EQ(colours.styles[254].name, "Color_255");
}

// Each style holds one fault: a number out of range, a wrong type, an unknown or wrongly cased
// word, a colour without six digits or three parts, or a known member given twice.
TEST(PlotStylesPayload, FaultInsideAStyleIgnoresTheWholePayload) {
  const char* styles[] = {
      R"({"screening": 256})",   R"({"screening": -1})",  R"({"lineweight": "byLayer"})",
      R"({"lineweight": 65536})", R"({"color": "red"})",   R"({"color": "#f80"})",
      R"({"color": 16744448})",  R"({"color": [255, 128]})", R"({"fill": "Solid"})",
      R"({"end": "diamonds"})",  R"({"name": "a", "name": "b"})", R"({"grayscale": 1})",
      R"({"linetype": null, "linetype": null})", R"({"color": null, "color": null})",
      R"({"join": {"round": null, "round": null}})",
  };
  // The faulty style sits in the second table, after a good one, so a decoder that kept the tables
  // read so far would be caught.
  for (const char* style : styles) {
    const std::string text =
        std::string(R"({"version": 1, "tables": [{"name": "Good"}, {"name": "T", "styles": [)") + style + "]}]}";
    EXPECT_FALSE(parse_plot_styles_payload(text).has_value()) << style;
  }
}

}  // namespace
}  // namespace vorn::io
