/*
 * Checks how plot styles, plot style tables, cell styles and array parameters are written to JSON
 * and read back. Literal JSON goes through parse into a reader, whose Result is either
 * dereferenced and compared or turned into text by error_of. For each kind of data a round trip
 * comes first, then partial or alternative forms, then bad input matched mostly by its exact
 * message. Reading is kept apart from range checks: a number that fits its storage type is read
 * even when later steps would refuse or repair it. The tests share no state, so they can run in
 * any order.
 */
#include "vorn/doc/style_json.h"

#include <gtest/gtest.h>

#include <string>

namespace vorn::doc {
namespace {

using color::Color;
using color::Rgb;

// The text must be well-formed JSON even in rows that expect an error, because the error under
// test has to come from the reader, not from the parser. Malformed text fails the test but does
// not stop it: the caller goes on with a default Json.
Json parse(const char* text) {
  Result<Json> parsed = json_parse(text);
  EXPECT_TRUE(parsed.ok()) << text;
  return parsed.ok() ? *parsed : Json();
}

// A result that was read gives "(read)", so a bad value accepted by mistake shows up as a plain
// text mismatch and error() is not called on a success. It is a template because the readers
// return different Result types.
template <typename R>
std::string error_of(const R& result) {
  return result.ok() ? std::string("(read)") : result.error().message;
}

// ---- Plot styles ----

TEST(PlotStyleJson, RoundTrip) {
  PlotStyle style;
  style.name = "Thick";
  style.description = "wide lines";
  style.color = Rgb{255, 128, 0};
  style.grayscale = true;
  style.screening = 50;
  style.linetype = "DASHED";
  style.lineweight = 50;
  style.end = LineEnd::Diamond;
  style.join = LineJoin::Miter;
  style.fill = FillStyle::HorizontalBars;
  const Json written = plot_style_to_json(style);
  // A round trip alone would pass if writer and reader agreed on another spelling, so the written
  // text is checked by itself: 255, 128, 0 become ff, 80, 00 in lower case.
  EXPECT_EQ(written["color"], "#ff8000");
  EXPECT_EQ(written["fill"], "horizontalBars");
  EXPECT_EQ(*plot_style_from_json(written), style);
  // The default style has no colour, linetype or lineweight, so this covers writing and reading
  // absent values.
  EXPECT_EQ(*plot_style_from_json(plot_style_to_json(PlotStyle{})), PlotStyle{});

  PlotStyleTable table{"custom.stb", "mine", PlotStyleTableKind::Named, {PlotStyle{}, style}};
  table.styles[0].name = "Normal";
  const Json table_json = plot_style_table_to_json(table);
  // The spelling is case-sensitive: "Named" is refused on reading, as the failure test below
  // shows.
  EXPECT_EQ(table_json["kind"], "named");
  EXPECT_EQ(*plot_style_table_from_json(table_json), table);
}

TEST(PlotStyleJson, MissingMembersTakeTheDefaultStyleAndUnknownOnesAreSkipped) {
  EXPECT_EQ(*plot_style_from_json(parse("{}")), PlotStyle{});
  // The unknown member holds nested values and stands between two known ones; it must be passed
  // over whole without losing "fill".
  const PlotStyle partial = *plot_style_from_json(parse(R"({"name": "a", "extra": [{"x": null}], "fill": "solid"})"));
  EXPECT_EQ(partial.name, "a");
  EXPECT_EQ(partial.screening, 100);
  EXPECT_EQ(partial.fill, FillStyle::Solid);
  EXPECT_EQ(partial.end, LineEnd::Object);
  EXPECT_FALSE(partial.color.has_value());

  // Out-of-range values decode; sanitising brings them into range later.
  const PlotStyle wide = *plot_style_from_json(parse(R"({"screening": 150, "lineweight": 300})"));
  // Only the storage type limits these numbers: 150 fits u8 and 300 fits u16, whereas 256 and
  // 65536 fail in the tests of wrong values.
  EXPECT_EQ(wide.screening, 150);
  EXPECT_EQ(wide.lineweight, std::optional<std::uint16_t>(300));

  // Null stands for "not set" on these three members only because they are optional; a null name
  // is an error.
  const PlotStyle nulls = *plot_style_from_json(parse(R"({"color": null, "linetype": null, "lineweight": null})"));
  EXPECT_EQ(nulls, PlotStyle{});

  // The enumeration's one-member object form.
  EXPECT_EQ(plot_style_from_json(parse(R"({"join": {"bevel": null}})"))->join, LineJoin::Bevel);

  const PlotStyleTable empty = *plot_style_table_from_json(parse("{}"));
  EXPECT_EQ(empty, PlotStyleTable{});
  // The array form: name, description, kind, styles.
  const PlotStyleTable listed = *plot_style_table_from_json(parse(R"(["t.stb", "", "named", []])"));
  EXPECT_EQ(listed.name, "t.stb");
  EXPECT_EQ(listed.kind, PlotStyleTableKind::Named);
  EXPECT_TRUE(listed.styles.empty());
}

TEST(PlotStyleJson, Colours) {
  struct Case {
    const char* json;
    std::optional<Rgb> rgb;
    // When this is set, rgb is not looked at.
    const char* error;  // nullptr: read
  };
  // White space is trimmed first, then leading # signs, of which there may be none or several.
  // Exactly six hex digits must remain: "#f80" leaves three and "#ff80001" leaves seven, so both
  // fail. Digits are read in either case.
  const Case cases[] = {
      {R"("#FF8000")", Rgb{255, 128, 0}, nullptr},
      {R"(" ff8000 ")", Rgb{255, 128, 0}, nullptr},
      {R"("##ff8000")", Rgb{255, 128, 0}, nullptr},
      {"\"\u00a0#FF8000\u3000\"", Rgb{255, 128, 0}, nullptr},  // Unicode white space is trimmed too
      {"[0, 0, 255]", Rgb{0, 0, 255}, nullptr},
      {"null", std::nullopt, nullptr},
      {R"("#f80")", std::nullopt, "colour must be \"#rrggbb\""},
      {R"("#ff80001")", std::nullopt, "colour must be \"#rrggbb\""},
      {R"("red")", std::nullopt, "colour must be \"#rrggbb\""},
      {"[255, 128]", std::nullopt, "invalid length 2, expected tuple struct Rgb with 3 elements"},
      {"16744448", std::nullopt, "invalid type: integer `16744448`, expected a \"#rrggbb\" text or tuple struct Rgb"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    // The declared type selects what is read, so it must stay spelled out. The optional is what
    // lets null succeed as "no colour".
    const Result<std::optional<Rgb>> got = Any::from_json(parse(c.json));
    if (c.error == nullptr) {
      // Leaves the test on failure, since the dereference below needs a value; rows after the
      // failing one are then not run.
      ASSERT_TRUE(got.ok()) << got.error().message;
      EXPECT_EQ(*got, c.rgb);
    } else {
      EXPECT_EQ(error_of(got), c.error);
    }
  }
}

TEST(PlotStyleJson, WrongValuesFail) {
  struct Case {
    const char* json;
    const char* error;
  };
  // The numbers sit just past the limits of their types: 256 for u8, 65536 for u16, -1 below both.
  // The last row has ten acceptable elements, one per member, and fails only because of the
  // eleventh.
  const Case styles[] = {
      {R"({"screening": 256})", "invalid value: integer `256`, expected u8"},
      {R"({"screening": -1})", "invalid value: integer `-1`, expected u8"},
      {R"({"lineweight": "byLayer"})", "invalid type: string \"byLayer\", expected u16"},
      {R"({"lineweight": 65536})", "invalid value: integer `65536`, expected u16"},
      {R"({"fill": "Solid"})",
       "unknown variant `Solid`, expected one of `object`, `solid`, `checkerboard`, `crosshatch`, `diamonds`, "
       "`horizontalBars`, `slantLeft`, `slantRight`, `squareDots`, `verticalBars`"},
      {R"({"end": "diamonds"})",
       "unknown variant `diamonds`, expected one of `object`, `butt`, `square`, `round`, `diamond`"},
      {R"({"grayscale": 1})", "invalid type: integer `1`, expected a boolean"},
      {R"({"name": null})", "invalid type: null, expected a string"},
      {"5", "invalid type: integer `5`, expected struct PlotStyle"},
      {R"(["a", "", null, false, 100, null, null, "object", "object", "object", 1])",
       "invalid length 11, expected fewer elements in array"},
  };
  for (const Case& c : styles) EXPECT_EQ(error_of(plot_style_from_json(parse(c.json))), c.error) << c.json;

  // With two variants the message joins them by "or"; longer enumerations use the "one of" list
  // seen above.
  EXPECT_EQ(error_of(plot_style_table_from_json(parse(R"({"kind": "Named"})"))),
            "unknown variant `Named`, expected `colorDependent` or `named`");
  // An empty object is not taken for an empty list.
  EXPECT_EQ(error_of(plot_style_table_from_json(parse(R"({"styles": {}})"))),
            "invalid type: map, expected a sequence");
  // A bad style fails the whole table.
  EXPECT_EQ(error_of(plot_style_table_from_json(parse(R"({"styles": [{}, {"screening": 1.5}]})"))),
            "invalid type: floating point `1.5`, expected u8");
  // An enumeration as a one-member object names its value with a null; any other value fails.
  const Result<PlotStyle> keyed = plot_style_from_json(parse(R"({"end": {"butt": null}, "fill": {"solid": null}})"));
  ASSERT_TRUE(keyed.ok()) << keyed.error().message;
  EXPECT_EQ(keyed->end, LineEnd::Butt);
  EXPECT_EQ(keyed->fill, FillStyle::Solid);
  // The first three rows give the name a value other than null. In the last both values are null,
  // but two names leave the choice open. Only the failure is checked here, not its text.
  for (const char* json : {R"({"end": {"butt": 1}})", R"({"join": {"miter": "x"}})", R"({"fill": {"solid": {}}})",
                           R"({"end": {"butt": null, "round": null}})"}) {
    EXPECT_FALSE(plot_style_from_json(parse(json)).ok()) << json;
  }
  // A repeated member fails at parsing.
  EXPECT_FALSE(json_parse(R"({"name": "a", "name": "b"})").ok());
}

// ---- Cell styles ----

TEST(CellStyleJson, RoundTrip) {
  CellStyle cell;
  cell.name = "Totals";
  cell.textStyle = "Bold";
  cell.textHeight = 2.5;
  cell.textColor = Color::index(1);
  cell.fill = Color::true_color(Rgb{10, 20, 30});
  cell.align = 9;
  cell.marginH = 0.5;
  cell.marginV = 0.25;
  // The order is visible, color, lineweight, the same as in the array form of a border.
  cell.borders.insideV = CellBorder{false, Color::by_layer(), Lineweight::value(35)};
  cell.borders.right.lineweight = Lineweight::default_weight();
  cell.format = CellFormat::Percent;
  cell.precision = 4;
  cell.merge = true;
  const Json written = cell_style_to_json(cell);
  EXPECT_EQ(written["format"], "percent");
  // insideH was not changed above, so this shows that an untouched border is written too.
  EXPECT_TRUE(written["borders"].contains("insideH"));
  EXPECT_EQ(*cell_style_from_json(written), cell);
  EXPECT_EQ(*cell_style_from_json(cell_style_to_json(CellStyle::standard_data())), CellStyle::standard_data());
}

TEST(CellStyleJson, MissingMembersTakeTheDataStyle) {
  EXPECT_EQ(*cell_style_from_json(parse("{}")), CellStyle::standard_data());

  // Nested members are merged one by one: a bottom border that gives only "visible" keeps its
  // default colour and lineweight.
  const CellStyle header = *cell_style_from_json(parse(
      R"({"name": "Header", "align": 5, "unknown": {"deep": [1, 2]},
          "borders": {"bottom": {"visible": false}, "left": {"lineweight": {"mm100": 25}}},
          "fill": {"kind": "index", "value": 3}})"));
  // Starting from the data style and changing just the members named in the JSON makes the
  // comparison also prove that nothing else moved.
  CellStyle expected = CellStyle::standard_data();
  expected.name = "Header";
  expected.align = 5;
  expected.borders.bottom.visible = false;
  expected.borders.left.lineweight = Lineweight::value(25);
  expected.fill = Color::index(3);
  EXPECT_EQ(header, expected);

  // Values outside the stored ranges decode; sanitising repairs them.
  const CellStyle wide = *cell_style_from_json(parse(R"({"align": 0, "precision": 12, "textHeight": -1})"));
  EXPECT_EQ(wide.align, 0);
  EXPECT_EQ(wide.precision, 12);
  EXPECT_EQ(wide.textHeight, -1.0);

  // The array form: trailing members may be left out.
  const CellStyle listed = *cell_style_from_json(parse(R"(["Title", "Standard", 3])"));
  EXPECT_EQ(listed.name, "Title");
  // The third element is textHeight; the integer 3 is accepted for a floating-point member.
  EXPECT_EQ(listed.textHeight, 3.0);
  // marginH lies beyond the three elements given, so it keeps its default.
  EXPECT_EQ(listed.marginH, 0.06);
  // A border in array form: visible, color, lineweight.
  const CellStyle border_array = *cell_style_from_json(parse(R"({"borders": {"top": [false]}})"));
  EXPECT_FALSE(border_array.borders.top.visible);
  // Each border member names its own border.
  const CellStyle inner = *cell_style_from_json(parse(R"({"borders": {"insideH": {"visible": false}}})"));
  CellStyle inner_expected = CellStyle::standard_data();
  inner_expected.borders.insideH.visible = false;
  EXPECT_EQ(inner, inner_expected);
  // The array [false] ended after "visible", so the colour stays at its default.
  EXPECT_EQ(border_array.borders.top.color, Color::by_block());
  // A null fill means no fill, which is also the default. textColor is not optional, and null
  // fails there.
  EXPECT_EQ(*cell_style_from_json(parse(R"({"fill": null})")), CellStyle::standard_data());
}

TEST(CellStyleJson, WrongValuesFail) {
  struct Case {
    const char* json;
    const char* error;
  };
  // Nothing is converted between types: the text "2" is no number, and 2.0 is no integer although
  // it is whole. There are six borders, so seven elements are one too many even though each empty
  // object would do as a border.
  const Case cases[] = {
      {R"({"textColor": null})", "invalid type: null, expected adjacently tagged enum Color"},
      {R"({"textHeight": "2"})", "invalid type: string \"2\", expected f64"},
      {R"({"align": 256})", "invalid value: integer `256`, expected u8"},
      {R"({"precision": 2.0})", "invalid type: floating point `2.0`, expected u8"},
      {R"({"format": "General"})",
       "unknown variant `General`, expected one of `general`, `decimal`, `percent`, `text`"},
      {R"({"merge": "yes"})", "invalid type: string \"yes\", expected a boolean"},
      {R"({"fill": {"kind": "index"}})", "missing field `value`"},
      {R"({"borders": {"top": {"color": null}}})", "invalid type: null, expected adjacently tagged enum Color"},
      {R"({"borders": {"right": {"lineweight": "mm100"}}})", "invalid type: string \"mm100\", expected newtype variant"},
      {R"({"borders": [{}, {}, {}, {}, {}, {}, {}]})", "invalid length 7, expected fewer elements in array"},
      {R"({"borders": 1})", "invalid type: integer `1`, expected struct CellBorders"},
      {"true", "invalid type: boolean `true`, expected struct CellStyle"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(error_of(cell_style_from_json(parse(c.json))), c.error) << c.json;
  }
  // An empty borders array leaves every border at its default.
  EXPECT_EQ(*cell_style_from_json(parse(R"({"borders": []})")), CellStyle::standard_data());
}

// ---- Array parameters ----

TEST(ArrayParamsJson, RoundTrip) {
  ArrayParams rect;
  rect.source = "BOLT";
  rect.kind = RectArray{3, 2, 10.0, 5.0, 0.5, 1.0};
  rect.levels = 2;
  rect.levelSpacing = 7.5;
  rect.replaced = {ReplacedItem{1, 0, 1, "NUT"}};
  const Json written = array_params_to_json(rect);
  // The type name stands inside the object, beside the members of the array kind.
  EXPECT_EQ(written["kind"]["type"], "RectArray");
  EXPECT_EQ(*array_params_from_json(written), rect);

  ArrayParams polar;
  polar.source = "SEAT";
  polar.kind = PolarArray{geom::Vec2{-5.0, 2.0}, 8, 270.0, true, 3, 4.0, 0.25};
  EXPECT_EQ(array_params_to_json(polar)["kind"]["type"], "PolarArray");
  EXPECT_EQ(*array_params_from_json(array_params_to_json(polar)), polar);
}

TEST(ArrayParamsJson, FormsAndDefaults) {
  ArrayParams expected;
  expected.source = "B";
  expected.kind = RectArray{3, 2, 10.0, 5.0, 0.0, 0.0};
  // All four texts must give the same value. The tag may come first or last in an object but is
  // the first element of an array. The third row stops after rowSpacing and leaves out levels; the
  // fourth writes those defaults out as 0, 0 and 1.
  const char* same[] = {
      R"({"source": "B", "kind": {"type": "RectArray", "cols": 3, "rows": 2, "colSpacing": 10, "rowSpacing": 5}})",
      R"({"kind": {"cols": 3, "rows": 2, "colSpacing": 10, "rowSpacing": 5, "type": "RectArray"}, "source": "B"})",
      R"(["B", ["RectArray", 3, 2, 10, 5]])",
      R"({"source": "B", "other": [{"a": null}], "kind": ["RectArray", 3, 2, 10.0, 5.0, 0, 0], "levels": 1})",
  };
  for (const char* text : same) {
    const Result<ArrayParams> got = array_params_from_json(parse(text));
    ASSERT_TRUE(got.ok()) << text << ": " << got.error().message;
    EXPECT_EQ(*got, expected) << text;
  }

  const ArrayParams polar = *array_params_from_json(parse(
      R"({"source": "S", "kind": {"type": "PolarArray", "center": [1, 2], "items": 4, "fill": 360, "rotate": false},
          "replaced": [[0, 1, 2, "X"], {"i": 3, "j": 0, "block": "Y"}]})"));
  // std::get throws if the variant holds another kind, so this line also checks that the tag chose
  // PolarArray.
  const auto& kind = std::get<PolarArray>(polar.kind);
  EXPECT_EQ(kind.center, (geom::Vec2{1.0, 2.0}));
  // Left out, rows and levels become 1 rather than 0.
  EXPECT_EQ(kind.rows, 1u);
  EXPECT_EQ(polar.levels, 1u);
  // Guards the indexing below, which has no bounds check of its own.
  ASSERT_EQ(polar.replaced.size(), 2u);
  EXPECT_EQ(polar.replaced[0], (ReplacedItem{0, 1, 2, "X"}));
  // The object form may leave out the third number, which then reads as 0; the array form needs
  // all four elements.
  EXPECT_EQ(polar.replaced[1], (ReplacedItem{3, 0, 0, "Y"}));

  // Zero levels decode; the validity test refuses them.
  const ArrayParams zero = *array_params_from_json(
      parse(R"({"source": "B", "kind": ["RectArray", 1, 1, 1, 1], "levels": 0})"));
  EXPECT_FALSE(ArrayParams::is_valid(zero));
}

TEST(ArrayParamsJson, WrongValuesFail) {
  struct Case {
    const char* json;
    const char* error;
  };
  // Lengths count the tag: ["RectArray", 1, 1, 1] has 4 elements, and the shortest accepted form
  // has 5. Elements are read in order, so [0, 1, "X"] fails on the type of its third element,
  // while [0, 1, 0] reads three numbers and then fails on length. 4294967296 is 2^32, one past the
  // largest u32. cols refuses 3.0, though colSpacing takes a plain 10.
  const Case cases[] = {
      {R"({"kind": ["RectArray", 1, 1, 1, 1]})", "missing field `source`"},
      {R"({"source": "B"})", "missing field `kind`"},
      {R"({"source": "B", "kind": {"cols": 1, "rows": 1, "colSpacing": 1, "rowSpacing": 1}})", "missing field `type`"},
      {R"({"source": "B", "kind": {"type": "rect", "cols": 1}})",
       "unknown variant `rect`, expected `RectArray` or `PolarArray`"},
      {R"({"source": "B", "kind": {"type": "RectArray", "cols": 3.0, "rows": 1, "colSpacing": 1, "rowSpacing": 1}})",
       "invalid type: floating point `3.0`, expected u32"},
      {R"({"source": "B", "kind": ["RectArray", -1, 1, 1, 1]})", "invalid value: integer `-1`, expected u32"},
      {R"({"source": "B", "kind": ["RectArray", 4294967296, 1, 1, 1]})",
       "invalid value: integer `4294967296`, expected u32"},
      {R"({"source": "B", "kind": ["RectArray", 1, 1, 1]})",
       "invalid length 4, expected struct RectArray with 7 elements"},
      {R"({"source": "B", "kind": {"type": "PolarArray", "center": [0, 0], "items": 2, "fill": 90}})",
       "missing field `rotate`"},
      {R"({"source": "B", "kind": {"type": "PolarArray", "center": [0, 0], "items": 2, "fill": 90, "rotate": 1}})",
       "invalid type: integer `1`, expected a boolean"},
      {R"({"source": "B", "kind": ["PolarArray", {"x": 0}, 2, 90, true]})", "missing field `y`"},
      {R"({"source": "B", "kind": ["RectArray", 1, 1, 1, 1], "replaced": [[0, 1, "X"]]})",
       "invalid type: string \"X\", expected u32"},
      {R"({"source": "B", "kind": ["RectArray", 1, 1, 1, 1], "replaced": [[0, 1, 0]]})",
       "invalid length 3, expected struct ReplacedItem with 4 elements"},
      {R"({"source": "B", "kind": ["RectArray", 1, 1, 1, 1], "levelSpacing": null})",
       "invalid type: null, expected f64"},
      {R"({"source": "B", "kind": 7})", "invalid type: integer `7`, expected internally tagged enum ArrayKind"},
      {R"({"source": "B", "kind": [5]})", "invalid type: integer `5`, expected variant identifier"},
      {R"("B")", "invalid type: string \"B\", expected struct ArrayParams"},
  };
  for (const Case& c : cases) EXPECT_EQ(error_of(array_params_from_json(parse(c.json))), c.error) << c.json;
  // The repeated "kind" is refused by json_parse, so this calls it directly; the parse helper
  // would record a test failure.
  EXPECT_FALSE(json_parse(R"({"source": "B", "kind": {}, "kind": {}})").ok());
}

}  // namespace
}  // namespace vorn::doc
