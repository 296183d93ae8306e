// Dimension styles: built-in values, DIM-variable lookup, override application
// and the JSON object and array forms.
#include "vorn/doc/dim_style.h"

#include <gtest/gtest.h>

#include <limits>

#include "vorn/doc/color_json.h"
#include "vorn/doc/dim_style_json.h"

namespace vorn::doc {
namespace {

using nlohmann::json;

// The real values are compared with EXPECT_EQ and no tolerance, so a preset that is computed from
// another unit instead of stored as the plain decimal can fail by one rounding step. The
// lineweight -2 is the number that the override word ByBlock also gives, so the Standard dimension
// line takes both its colour and its weight from the block.
TEST(DimStyle, StandardAndIso25Values) {
  const DimStyle standard = DimStyle::standard();
  EXPECT_EQ(standard.name, "Standard");
  EXPECT_EQ(standard.arrowSize, 0.18);
  EXPECT_EQ(standard.extOffset, 0.0625);
  EXPECT_EQ(standard.decimals, 4);
  EXPECT_TRUE(standard.textInsideHorizontal);
  EXPECT_EQ(standard.dimLineColor, color::Color::by_block());
  EXPECT_EQ(standard.dimLineweight, -2);
  EXPECT_EQ(standard.fit, 3);
  EXPECT_EQ(standard.tolJust, 1);
  EXPECT_EQ(standard.altFactor, 25.4);
  EXPECT_EQ(standard.breakSize, 0.125);

  const DimStyle iso = DimStyle::iso25();
  // ISO-25 is described as Standard plus a list of differences. Since the final comparison covers
  // the whole style, it also proves that each field not listed here keeps its Standard value. A
  // new difference in the preset must be added to this list or the test fails.
  DimStyle expected = standard;
  expected.name = "ISO-25";
  expected.arrowSize = 2.5;
  expected.extOffset = 0.625;
  expected.extExtend = 1.25;
  expected.textHeight = 2.5;
  expected.textGap = 0.625;
  expected.decimals = 2;
  expected.textAbove = 1;
  expected.textInsideHorizontal = false;
  expected.textOutsideHorizontal = false;
  expected.centerMark = 2.5;
  expected.zeroSuppression = 8;
  expected.baselineSpacing = 3.75;
  expected.forceLineInside = true;
  expected.tolJust = 0;
  EXPECT_EQ(iso, expected);
  // The separator is missing from the differences above, so the equality only says that it matches
  // Standard; this line pins the character itself, a point and not a comma.
  EXPECT_EQ(iso.decimalSeparator, ".");
}

// Every number of the Standard style, as the style's field table gives it.
TEST(DimStyle, StandardNumbers) {
  const DimStyle standard = DimStyle::standard();
  // Pointers to members let one loop read the fields, and the name beside each pointer serves only
  // to tell which field failed.
  const std::pair<const char*, double DimStyle::*> reals[] = {
      {"scale", &DimStyle::scale},
      {"arrowSize", &DimStyle::arrowSize},
      {"extOffset", &DimStyle::extOffset},
      {"extExtend", &DimStyle::extExtend},
      {"textHeight", &DimStyle::textHeight},
      {"textGap", &DimStyle::textGap},
      {"linearFactor", &DimStyle::linearFactor},
      {"tickSize", &DimStyle::tickSize},
      {"centerMark", &DimStyle::centerMark},
      {"tolPlus", &DimStyle::tolPlus},
      {"tolMinus", &DimStyle::tolMinus},
      {"baselineSpacing", &DimStyle::baselineSpacing},
      {"dimLineExtend", &DimStyle::dimLineExtend},
      {"round", &DimStyle::round},
      {"tolScale", &DimStyle::tolScale},
      {"altFactor", &DimStyle::altFactor},
      {"altRound", &DimStyle::altRound},
      {"textVerticalPos", &DimStyle::textVerticalPos},
      {"fixedExtLength", &DimStyle::fixedExtLength},
      {"jogAngle", &DimStyle::jogAngle},
      {"jogHeight", &DimStyle::jogHeight},
      {"breakSize", &DimStyle::breakSize},
  };
  // These values pair with the entries of reals by position: the third, 0.0625, belongs to
  // extOffset and the last, 0.125, to breakSize. An entry added to one array needs its value at
  // the same index in the other.
  const double real_values[] = {1.0, 0.18, 0.0625, 0.18, 0.18, 0.09, 1.0, 0.0, 0.09, 0.0, 0.0,
                                0.38, 0.0, 0.0, 1.0, 25.4, 0.0, 0.0, 1.0, 45.0, 1.5, 0.125};
  // This stops the build when the two arrays differ in length, which would make the loop read past
  // the shorter one. It can't notice two values in swapped places; the comparisons in the loop do
  // that.
  static_assert(std::size(reals) == std::size(real_values));
  for (std::size_t i = 0; i < std::size(reals); ++i) {
    EXPECT_EQ(standard.*reals[i].second, real_values[i]) << reals[i].first;
  }
  // The one-byte fields carry no names, so a failure gives only an index counted from 0 along the
  // rows: "small field 16" is fit and "small field 18" is tolJust.
  const std::pair<std::uint8_t DimStyle::*, int> small[] = {
      {&DimStyle::decimals, 4},           {&DimStyle::angularDecimals, 0},       {&DimStyle::textAbove, 0},
      {&DimStyle::textFill, 0},           {&DimStyle::zeroSuppression, 0},       {&DimStyle::linearUnit, 2},
      {&DimStyle::textJust, 0},           {&DimStyle::fractionFormat, 0},        {&DimStyle::tolDecimals, 4},
      {&DimStyle::tolZeroSuppression, 0}, {&DimStyle::altDecimals, 2},           {&DimStyle::altUnit, 2},
      {&DimStyle::altZeroSuppression, 0}, {&DimStyle::altTolDecimals, 2},        {&DimStyle::altTolZeroSuppression, 0},
      {&DimStyle::angularUnit, 0},        {&DimStyle::fit, 3},                   {&DimStyle::textMove, 0},
      {&DimStyle::tolJust, 1},            {&DimStyle::angularZeroSuppression, 0}, {&DimStyle::arcSymbol, 0},
      {&DimStyle::textDirection, 0},
  };
  for (std::size_t i = 0; i < std::size(small); ++i) {
    // Widening to int makes the failure text show a plain number, since a std::uint8_t is a
    // character type to the printer.
    EXPECT_EQ(int{standard.*small[i].first}, small[i].second) << "small field " << i;
  }
  // The lineweights can be negative, so they don't fit the std::uint8_t table above and are
  // checked on their own.
  EXPECT_EQ(standard.dimLineweight, -2);
  EXPECT_EQ(standard.extLineweight, -2);
}

// The lookup accepts either a DIM variable or the field's own name, in upper or lower case, and
// answers with the field's exact spelling, so "ARROWSIZE" and "dimasz" both lead to "arrowSize".
// An unknown name gives nullopt and not an empty string.
TEST(DimStyle, DimVarField) {
  EXPECT_EQ(dim_var_field("DIMASZ"), "arrowSize");
  EXPECT_EQ(dim_var_field("dimasz"), "arrowSize");
  EXPECT_EQ(dim_var_field("ARROWSIZE"), "arrowSize");
  EXPECT_EQ(dim_var_field("DIMTXTDIRECTION"), "textDirection");
  EXPECT_EQ(dim_var_field("Name"), "name");
  EXPECT_EQ(dim_var_field("ANNOTATIVE"), "annotative");
  EXPECT_EQ(dim_var_field("DIMFOO"), std::nullopt);
  // The count and the last name guard the end of the field list, because the array form of a style
  // is read by position and its length limit follows from this count.
  EXPECT_EQ(dim_style_field_names().size(), 77u);
  EXPECT_EQ(dim_style_field_names().back(), "textDirection");
}

// The returned list holds the refused keys, so an empty list means that nothing was refused. Both
// the in-place function and with_overrides must leave the style equal to the preset.
TEST(DimStyle, EmptyOverridesLeaveStyleUnchanged) {
  DimStyle style = DimStyle::iso25();
  EXPECT_TRUE(apply_dim_overrides(style, {}).empty());
  EXPECT_EQ(style, DimStyle::iso25());
  EXPECT_EQ(DimStyle::with_overrides(DimStyle::iso25(), {}), DimStyle::iso25());
}

// One override key and value against a fresh Standard style: whether it is
// applied and what the field reads afterwards (as JSON).
struct OverrideCase {
  // The key is passed on exactly as spelled here, because a refusal reports this spelling and not
  // the field's name.
  const char* key;
  json value;
  bool applied;
  // For a refused key this is the field that must still hold its Standard value. For a key that
  // matches no field, such as DIMFOO, it is just some field to look at.
  const char* field;
  json expected;  // the field's JSON value after applying
};

TEST(DimStyle, SingleOverrideTable) {
  // Out-of-range values are normally refused, not clamped: DIMDEC accepts 8 and refuses 9 and -1.
  // DIMADEC is different, as -1 is applied and stored as 0. Colour numbers have their own mapping:
  // 0 is by block, 256 and -1 are by layer, 7 and 255 are plain indexes and 70000 is refused. In
  // the text cases the integer 5 becomes "5" while the real 1.0 becomes "1.0", so the typed value
  // must remember which of the two it was.
  const OverrideCase cases[] = {
      {"DIMASZ", 0.25, true, "arrowSize", 0.25},
      {"dimasz", 0.25, true, "arrowSize", 0.25},
      {"ARROWSIZE", 0.5, true, "arrowSize", 0.5},
      {"annotative", true, true, "annotative", true},
      {"DIMDEC", " 3 ", true, "decimals", 3},
      {"DIMDEC", 2.5, true, "decimals", 3},
      {"DIMDEC", 9, false, "decimals", 4},
      {"DIMDEC", -1, false, "decimals", 4},
      {"DIMADEC", -1, true, "angularDecimals", 0},
      {"DIMTAD", 300, false, "textAbove", 0},
      {"DIMTXT", 0, false, "textHeight", 0.18},
      {"DIMTXT", "abc", false, "textHeight", 0.18},
      {"DIMTXT", "inf", false, "textHeight", 0.18},
      {"DIMLWD", "ByBlock", true, "dimLineweight", -2},
      {"DIMLWD", "bylayer", true, "dimLineweight", -1},
      {"DIMLWD", " Default ", true, "dimLineweight", -3},
      {"DIMLWD", 25.4, true, "dimLineweight", 25},
      {"DIMLWD", 212, false, "dimLineweight", -2},
      {"DIMLWD", -4, false, "dimLineweight", -2},
      {"DIMLWD", true, true, "dimLineweight", 1},
      {"DIMCLRD", 0, true, "dimLineColor", color_to_json(color::Color::by_block())},
      {"DIMCLRD", 256, true, "dimLineColor", color_to_json(color::Color::by_layer())},
      {"DIMCLRD", -1, true, "dimLineColor", color_to_json(color::Color::by_layer())},
      {"DIMCLRD", 7, true, "dimLineColor", color_to_json(color::Color::index(7))},
      {"DIMCLRD", 70000, false, "dimLineColor", color_to_json(color::Color::by_block())},
      {"DIMCLRD", 2.5, false, "dimLineColor", color_to_json(color::Color::by_block())},
      {"DIMCLRD", "red", true, "dimLineColor", color_to_json(color::Color::index(1))},
      {"DIMCLRD", "nonsense", false, "dimLineColor", color_to_json(color::Color::by_block())},
      {"DIMTIH", "YES", true, "textInsideHorizontal", true},
      {"DIMTIH", "no", true, "textInsideHorizontal", false},
      {"DIMTIH", "", true, "textInsideHorizontal", false},
      {"DIMTIH", 0, true, "textInsideHorizontal", false},
      {"DIMTIH", nullptr, false, "textInsideHorizontal", true},
      // textInside is the start of an earlier field's name (textInsideHorizontal):
      // DIMTIX sets its own field.
      {"DIMTIX", 1, true, "textInside", true},
      {"DIMTIX", "yes", true, "textInside", true},
      {"DIMTXSTY", 5, true, "textStyle", "5"},
      {"DIMTXSTY", 1.0, true, "textStyle", "1.0"},
      {"DIMTXSTY", 2.5, true, "textStyle", "2.5"},
      {"DIMTXSTY", 0.5, true, "textStyle", "0.5"},
      {"DIMTXSTY", 1e21, true, "textStyle", "1e21"},
      {"DIMTXSTY", 0.00025, true, "textStyle", "0.00025"},
      {"DIMTXSTY", -1.5e-9, true, "textStyle", "-1.5e-9"},
      {"DIMTXSTY", 1.25e20, true, "textStyle", "1.25e20"},
      {"DIMPOST", true, false, "post", ""},
      {"DIMJOGANG", 4.9, false, "jogAngle", 45.0},
      {"DIMJOGANG", 91, false, "jogAngle", 45.0},
      {"DIMJOGANG", 90, true, "jogAngle", 90},
      {"DIMJAG", 0.05, false, "jogHeight", 1.5},
      {"DIMTXTDIRECTION", 2, false, "textDirection", 0},
      // The edges of the range table: each bound itself is applied, one step past it is not.
      {"DIMSCALE", 0, true, "scale", 0},
      {"DIMSCALE", -0.5, false, "scale", 1.0},
      {"DIMASZ", -0.25, false, "arrowSize", 0.18},
      {"DIMTSZ", -0.1, false, "tickSize", 0.0},
      {"DIMBREAKSIZE", -1, false, "breakSize", 0.125},
      {"DIMFXL", -0.5, false, "fixedExtLength", 1.0},
      {"DIMFXL", 0, true, "fixedExtLength", 0},
      {"DIMTFAC", 0, false, "tolScale", 1.0},
      {"DIMTFAC", 0.5, true, "tolScale", 0.5},
      {"DIMDEC", 8, true, "decimals", 8},
      {"DIMTXTDIRECTION", 1, true, "textDirection", 1},
      {"DIMTFILL", 2, true, "textFill", 2},
      {"DIMTFILL", 3, false, "textFill", 0},
      {"DIMAZIN", 3, true, "angularZeroSuppression", 3},
      {"DIMAZIN", 4, false, "angularZeroSuppression", 0},
      {"DIMJAG", 10, true, "jogHeight", 10},
      {"DIMJAG", 10.5, false, "jogHeight", 1.5},
      {"DIMJAG", 0.1, true, "jogHeight", 0.1},
      {"DIMLWD", -3, true, "dimLineweight", -3},
      {"DIMLWD", 211, true, "dimLineweight", 211},
      {"DIMCLRD", 255, true, "dimLineColor", color_to_json(color::Color::index(255))},
      {"DIMATFIT", 4, false, "fit", 3},
      {"NAME", "Other", false, "name", "Standard"},
      {"DIMFOO", 1, false, "name", "Standard"},
  };
  for (const OverrideCase& c : cases) {
    // A fresh style for each case keeps an applied value from leaking into the next one, where a
    // refused key has to show the Standard value.
    DimStyle style = DimStyle::standard();
    const std::optional<DimOverrideValue> typed = dim_override_from_json(c.value);
    // Even a JSON null has a typed value, so the refusal in the null case comes from
    // apply_dim_overrides and not from this conversion. A failed ASSERT leaves the whole test
    // here, because the next line reads the optional.
    ASSERT_TRUE(typed.has_value()) << c.key << " " << c.value.dump();
    DimOverrides overrides{{c.key, *typed}};
    std::vector<std::string> rejected = apply_dim_overrides(style, overrides);
    EXPECT_EQ(rejected.empty(), c.applied) << c.key << " " << c.value.dump();
    if (!c.applied) {
      // The refused key comes back once and as the caller wrote it, so a caller can show it to the
      // user unchanged.
      EXPECT_EQ(rejected, std::vector<std::string>{c.key});
    }
    json form = DimStyle::to_json_value(style);
    // JSON numbers compare by value across integer and real storage, so an expected 90 matches a
    // stored 90.0. The subscript adds a null entry for a name that the form lacks, and since no
    // case expects null, a misspelled field fails here.
    EXPECT_EQ(form[c.field], c.expected) << c.key << " " << c.value.dump();
  }
}

TEST(DimStyle, LaterKeyOfOneFieldWins) {
  DimStyle style = DimStyle::standard();
  // All three keys name the scale field. They stand in byte order, where capitals come before
  // small letters, so the order written here and the sorted order agree that "scale" is last and
  // that its 3 replaces the 2 and the 5.
  DimOverrides overrides{{"DIMSCALE", 2}, {"dimscale", 5}, {"scale", 3}};
  EXPECT_TRUE(apply_dim_overrides(style, overrides).empty());
  EXPECT_EQ(style.scale, 3.0);
}

TEST(DimStyle, LaterOverridesSeeEarlierOnes) {
  DimStyle style = DimStyle::standard();
  // The middle value can't be read as a number. Its refusal must neither undo the arrow size set
  // before it nor stop the text height after it, so overrides are applied one at a time and not as
  // a single all-or-nothing step.
  DimOverrides overrides{{"DIMASZ", 0.5}, {"DIMDEC", "x"}, {"DIMTXT", 1.0}};
  EXPECT_EQ(apply_dim_overrides(style, overrides), std::vector<std::string>{"DIMDEC"});
  EXPECT_EQ(style.arrowSize, 0.5);
  EXPECT_EQ(style.textHeight, 1.0);
}

TEST(DimStyle, NonFiniteFieldBlocksEveryOverride) {
  DimStyle style = DimStyle::standard();
  style.linearFactor = std::numeric_limits<double>::infinity();
  // JSON has no infinity, so the field is written as null, and the reader refuses null for a real
  // field. That is what makes an override of an unrelated field fail while the infinity is in the
  // style.
  EXPECT_TRUE(DimStyle::to_json_value(style)["linearFactor"].is_null());
  // DIMTXT comes after DIMLFAC in key order: once the null field is fixed it applies.
  DimOverrides overrides{{"DIMASZ", 0.5}, {"DIMLFAC", 2.0}, {"DIMTXT", 1.0}};
  // DIMASZ comes first, while linearFactor is still infinite, and is refused, so the arrow size
  // stays at 0.18. DIMLFAC then replaces the infinite value with 2.0, and the DIMTXT after it goes
  // through. The outcome therefore depends on the order of the keys.
  EXPECT_EQ(apply_dim_overrides(style, overrides), std::vector<std::string>{"DIMASZ"});
  EXPECT_EQ(style.linearFactor, 2.0);
  EXPECT_EQ(style.arrowSize, 0.18);
  EXPECT_EQ(style.textHeight, 1.0);
}

// A typed real that no JSON number could hold is refused like null, whatever
// the field: it never reaches the style.
TEST(DimStyle, NonFiniteOverrideValueIsNotApplied) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The keys cover the different conversions: reals, a rounded integer, a lineweight, a boolean
  // and a colour. A lower bound alone would let positive infinity through for DIMSCALE, and a
  // plain test for nonzero would turn it into true for DIMTIH.
  for (const char* key : {"DIMSCALE", "DIMTXT", "DIMDEC", "DIMLWD", "DIMTIH", "DIMCLRD"}) {
    for (const double value : {inf, -inf, nan}) {
      DimStyle style = DimStyle::standard();
      EXPECT_EQ(apply_dim_overrides(style, {{key, value}}), std::vector<std::string>{key}) << key << " " << value;
      // Comparing the whole style also catches a stored NaN, which is unequal even to itself.
      EXPECT_EQ(style, DimStyle::standard()) << key << " " << value;
    }
  }
  EXPECT_TRUE(dim_override_to_json(DimOverrideValue(inf)).is_null());
}

// The 77 keys of the object form in declaration order (the array form's
// element order), the DIM variable each answers to and the JSON kind written.
TEST(DimStyle, JsonKeysVariablesAndKindsInOrder) {
  struct Row {
    // The variable is empty for name and annotative, which have no DIM variable in this table. The
    // annotative field can still be overridden through its own name.
    std::string_view key, variable;
    char kind;  // s string, n number, i integer, b boolean, c colour object
  };
  // The position of a row is its element index in the array form: scale is 1, tickSize is 14 and
  // textDirection is 76. A field inserted in the middle would shift the elements after it and
  // change the meaning of stored arrays, so the order matters as much as the names.
  const Row rows[] = {
      {"name", "", 's'},
      {"scale", "DIMSCALE", 'n'},
      {"arrowSize", "DIMASZ", 'n'},
      {"extOffset", "DIMEXO", 'n'},
      {"extExtend", "DIMEXE", 'n'},
      {"textHeight", "DIMTXT", 'n'},
      {"textGap", "DIMGAP", 'n'},
      {"decimals", "DIMDEC", 'i'},
      {"angularDecimals", "DIMADEC", 'i'},
      {"linearFactor", "DIMLFAC", 'n'},
      {"textAbove", "DIMTAD", 'i'},
      {"textInsideHorizontal", "DIMTIH", 'b'},
      {"textOutsideHorizontal", "DIMTOH", 'b'},
      {"arrowBlock", "DIMBLK", 's'},
      {"tickSize", "DIMTSZ", 'n'},
      {"dimLineColor", "DIMCLRD", 'c'},
      {"extLineColor", "DIMCLRE", 'c'},
      {"textColor", "DIMCLRT", 'c'},
      {"textFill", "DIMTFILL", 'i'},
      {"textFillColor", "DIMTFILLCLR", 'c'},
      {"textStyle", "DIMTXSTY", 's'},
      {"post", "DIMPOST", 's'},
      {"centerMark", "DIMCEN", 'n'},
      {"zeroSuppression", "DIMZIN", 'i'},
      {"linearUnit", "DIMLUNIT", 'i'},
      {"tolerance", "DIMTOL", 'b'},
      {"tolPlus", "DIMTP", 'n'},
      {"tolMinus", "DIMTM", 'n'},
      {"baselineSpacing", "DIMDLI", 'n'},
      {"annotative", "", 'b'},
      {"arrowBlock1", "DIMBLK1", 's'},
      {"arrowBlock2", "DIMBLK2", 's'},
      {"dimLineExtend", "DIMDLE", 'n'},
      {"textJust", "DIMJUST", 'i'},
      {"round", "DIMRND", 'n'},
      {"decimalSeparator", "DIMDSEP", 's'},
      {"fractionFormat", "DIMFRAC", 'i'},
      {"limits", "DIMLIM", 'b'},
      {"tolDecimals", "DIMTDEC", 'i'},
      {"tolScale", "DIMTFAC", 'n'},
      {"tolZeroSuppression", "DIMTZIN", 'i'},
      {"alt", "DIMALT", 'b'},
      {"altFactor", "DIMALTF", 'n'},
      {"altDecimals", "DIMALTD", 'i'},
      {"altPost", "DIMAPOST", 's'},
      {"altRound", "DIMALTRND", 'n'},
      {"altUnit", "DIMALTU", 'i'},
      {"altZeroSuppression", "DIMALTZ", 'i'},
      {"altTolDecimals", "DIMALTTD", 'i'},
      {"altTolZeroSuppression", "DIMALTTZ", 'i'},
      {"angularUnit", "DIMAUNIT", 'i'},
      {"suppressExt1", "DIMSE1", 'b'},
      {"suppressExt2", "DIMSE2", 'b'},
      {"suppressDim1", "DIMSD1", 'b'},
      {"suppressDim2", "DIMSD2", 'b'},
      {"fit", "DIMATFIT", 'i'},
      {"textInside", "DIMTIX", 'b'},
      {"suppressOutsideArrows", "DIMSOXD", 'b'},
      {"forceLineInside", "DIMTOFL", 'b'},
      {"textMove", "DIMTMOVE", 'i'},
      {"textVerticalPos", "DIMTVP", 'n'},
      {"tolJust", "DIMTOLJ", 'i'},
      {"angularZeroSuppression", "DIMAZIN", 'i'},
      {"arcSymbol", "DIMARCSYM", 'i'},
      {"leaderArrowBlock", "DIMLDRBLK", 's'},
      {"dimLinetype", "DIMLTYPE", 's'},
      {"extLinetype1", "DIMLTEX1", 's'},
      {"extLinetype2", "DIMLTEX2", 's'},
      {"dimLineweight", "DIMLWD", 'i'},
      {"extLineweight", "DIMLWE", 'i'},
      {"fixedExt", "DIMFXLON", 'b'},
      {"fixedExtLength", "DIMFXL", 'n'},
      {"jogAngle", "DIMJOGANG", 'n'},
      {"jogHeight", "DIMJAG", 'n'},
      {"breakSize", "DIMBREAKSIZE", 'n'},
      {"userPositionedText", "DIMUPT", 'b'},
      {"textDirection", "DIMTXTDIRECTION", 'i'},
  };
  // The three size checks are ASSERTs because the loop indexes the name list with the row number,
  // and a shorter list would be read past its end.
  ASSERT_EQ(std::size(rows), kDimStyleFieldCount);
  const json form = DimStyle::to_json_value(DimStyle::standard());
  ASSERT_EQ(form.size(), kDimStyleFieldCount);
  const std::vector<std::string_view>& order = dim_style_field_names();
  ASSERT_EQ(order.size(), kDimStyleFieldCount);
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    const Row& row = rows[i];
    EXPECT_EQ(order[i], row.key) << i;
    ASSERT_TRUE(form.contains(row.key)) << row.key;
    const json& value = form.at(std::string(row.key));
    switch (row.kind) {
      case 's': EXPECT_TRUE(value.is_string()) << row.key; break;
      case 'n': EXPECT_TRUE(value.is_number()) << row.key; break;
      // This kind asks for integer storage, not just a whole value, because the reader refuses 2.0
      // for such a field. The 'n' kind accepts either storage.
      case 'i': EXPECT_TRUE(value.is_number_integer()) << row.key; break;
      case 'b': EXPECT_TRUE(value.is_boolean()) << row.key; break;
      default: EXPECT_TRUE(value.is_object()) << row.key; break;
    }
    if (!row.variable.empty()) {
      EXPECT_EQ(dim_var_field(row.variable), row.key) << row.variable;
    }
  }
  // The array in the table's order reads back as the same style.
  DimStyle changed = DimStyle::standard();
  // One changed field lies early in the table, at index 14, and the other is the very last, at
  // index 76, so a shifted or dropped element shows up in the comparison.
  changed.tickSize = 0.5;
  changed.textDirection = 1;
  const json changed_form = DimStyle::to_json_value(changed);
  json changed_array = json::array();
  // The array is filled by walking the rows and not the object, because this JSON type keeps its
  // object keys sorted by name, which is not the declaration order.
  for (const Row& row : rows) changed_array.push_back(changed_form.at(std::string(row.key)));
  Result<DimStyle> back = dim_style_from_json(changed_array);
  ASSERT_TRUE(back.ok()) << back.error().message;
  EXPECT_EQ(*back, changed);
}

TEST(DimStyle, JsonRoundTripAndForms) {
  DimStyle style = DimStyle::iso25();
  // The presets only offer simple colours, so a true colour is added to check that its three
  // components survive the trip as well.
  style.textColor = color::Color::true_color(1, 2, 3);
  Result<DimStyle> back = dim_style_from_json(DimStyle::to_json_value(style));
  ASSERT_TRUE(back.ok()) << back.error().message;
  EXPECT_EQ(*back, style);

  // Keys that are absent keep their Standard values, such as the text height of 0.18, and unknown
  // keys are ignored. A whole number is accepted for a real field, so 3 reads as 3.0.
  Result<DimStyle> partial = dim_style_from_json(json{{"name", "A"}, {"arrowSize", 3}, {"unknown", 1}});
  ASSERT_TRUE(partial.ok());
  EXPECT_EQ(partial->name, "A");
  EXPECT_EQ(partial->arrowSize, 3.0);
  EXPECT_EQ(partial->textHeight, 0.18);

  // A short array fills the leading fields in order, here name and scale, and the remaining fields
  // stay as in Standard.
  Result<DimStyle> short_array = dim_style_from_json(json::array({"B", 2.0}));
  ASSERT_TRUE(short_array.ok());
  EXPECT_EQ(short_array->name, "B");
  EXPECT_EQ(short_array->scale, 2.0);
  EXPECT_EQ(short_array->arrowSize, 0.18);

  json long_array = json::array();
  // One element more than the 77 fields is enough to be refused. The nulls would be wrong for
  // fields such as scale too, so getting the length message shows that the length decides first.
  for (int i = 0; i < 78; ++i) long_array.push_back(nullptr);
  Result<DimStyle> too_long = dim_style_from_json(long_array);
  ASSERT_FALSE(too_long.ok());
  EXPECT_EQ(too_long.error().message, "invalid length 78, expected fewer elements in array");

  Result<DimStyle> wrong = dim_style_from_json(json(5));
  ASSERT_FALSE(wrong.ok());
  EXPECT_NE(wrong.error().message.find("expected struct DimStyle"), std::string::npos);

  // Reading a stored style is stricter than applying an override. A real is not rounded for an
  // integer field, although DIMDEC accepts 2.5, and 1 is not taken as a boolean, although DIMTIX
  // accepts it. The value 256 is one more than a byte can hold, 40000 is too large for the
  // lineweight field, and null does not mean "use the default".
  EXPECT_FALSE(dim_style_from_json(json{{"decimals", 2.0}}).ok());
  EXPECT_FALSE(dim_style_from_json(json{{"decimals", 256}}).ok());
  EXPECT_FALSE(dim_style_from_json(json{{"dimLineweight", 40000}}).ok());
  EXPECT_FALSE(dim_style_from_json(json{{"scale", nullptr}}).ok());
  EXPECT_FALSE(dim_style_from_json(json{{"alt", 1}}).ok());
}

}  // namespace
}  // namespace vorn::doc
