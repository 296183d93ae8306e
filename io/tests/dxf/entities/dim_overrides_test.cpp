/*
 * Covers how dimension style overrides are read from extended data and brought to the kind of
 * value their field has. A group code is looked up in a table that gives field and value kind, the
 * value is converted by that kind, and handles are resolved to names through the maps passed in.
 * The result is keyed by field name, so a later entry for the same field replaces an earlier one.
 * True colours come from a separate list keyed by variable or field name, and values given as JSON
 * are normalised to the same kinds.
 */
#include "dxf/entities/dim_overrides_p.h"

#include <gtest/gtest.h>

#include <cmath>

#include "dxf/tag_fixture.h"
#include "vorn/doc/color_json.h"
#include "vorn/doc/dim_style_json.h"

namespace vorn::io {
namespace {

using nlohmann::json;

// The maps member holds the addresses of the three tables beside it. A copied Maps would still
// point at the tables of its source, so use the object in place. Keys are upper-case hex without
// leading zeros.
struct Maps {
  DimHandleMaps::Map styles{{"2F", "Romans"}};
  DimHandleMaps::Map blocks{{"1A", "_ArchTick"}};
  DimHandleMaps::Map linetypes{{"3B", "Dashed"}};
  DimHandleMaps maps{&styles, &blocks, &linetypes};
};

// The DSTYLE list of the text: the tags between its braces.
doc::DimOverrides dstyle(std::string_view pairs) {
  // The closing brace is appended directly, so pairs has to end with a line feed or be empty.
  const std::string text = std::string("1001\nACAD\n1000\nDSTYLE\n1002\n{\n") + std::string(pairs) + "1002\n}\n";
  const auto tags = testing::tags_of(text);
  Maps m;
  // The tables die when this returns, so the overrides must carry the resolved names themselves.
  return read_dstyle_overrides(xdata_braced_list(xdata_of_application(tags, "ACAD"), "DSTYLE"), m.maps);
}

json color(doc::Color c) { return doc::color_to_json(c); }

TEST(DimOverrides, CodeTableRows) {
  ASSERT_TRUE(dim_field_by_code(41));
  EXPECT_EQ(dim_field_by_code(41)->field, "arrowSize");
  EXPECT_EQ(dim_field_by_code(50)->kind, DimValueKind::Angle);
  EXPECT_EQ(dim_field_by_code(342)->kind, DimValueKind::Block);
  EXPECT_EQ(dim_field_by_code(389)->field, "breakSize");
  // The last code is 2^32 + 41: cut to 32 bits it would wrongly match 41, the arrow size. Likewise
  // -41 would match if the sign were lost. The list type is spelled out because its literals have
  // different integer types, from which none could be deduced.
  for (std::int64_t code : std::initializer_list<std::int64_t>{0, 2, 5, 100, 173, 287, 330, 1000, -41, 4294967337LL}) {
    EXPECT_FALSE(dim_field_by_code(code)) << code;
  }
}

// Every DIMSTYLE group code names the field that the style's own variable
// table knows under the variable's name, and reads its value by the variable's
// kind: the two tables agree row for row.
TEST(DimOverrides, CodeTableAgreesWithTheVariableNames) {
  using K = DimValueKind;
  struct Row {
    std::int64_t code;
    const char* variable;
    DimValueKind kind;
  };
  const Row rows[] = {
      {3, "DIMPOST", K::Text}, {4, "DIMAPOST", K::Text}, {40, "DIMSCALE", K::Real}, {41, "DIMASZ", K::Real},
      {42, "DIMEXO", K::Real}, {43, "DIMDLI", K::Real}, {44, "DIMEXE", K::Real}, {45, "DIMRND", K::Real},
      {46, "DIMDLE", K::Real}, {47, "DIMTP", K::Real}, {48, "DIMTM", K::Real}, {49, "DIMFXL", K::Real},
      {50, "DIMJOGANG", K::Angle}, {69, "DIMTFILL", K::Integer}, {70, "DIMTFILLCLR", K::Colour},
      {71, "DIMTOL", K::Flag}, {72, "DIMLIM", K::Flag}, {73, "DIMTIH", K::Flag}, {74, "DIMTOH", K::Flag},
      {75, "DIMSE1", K::Flag}, {76, "DIMSE2", K::Flag}, {77, "DIMTAD", K::Integer}, {78, "DIMZIN", K::Integer},
      {79, "DIMAZIN", K::Integer}, {90, "DIMARCSYM", K::Integer}, {140, "DIMTXT", K::Real}, {141, "DIMCEN", K::Real},
      {142, "DIMTSZ", K::Real}, {143, "DIMALTF", K::Real}, {144, "DIMLFAC", K::Real}, {145, "DIMTVP", K::Real},
      {146, "DIMTFAC", K::Real}, {147, "DIMGAP", K::Real}, {148, "DIMALTRND", K::Real}, {170, "DIMALT", K::Flag},
      {171, "DIMALTD", K::Integer}, {172, "DIMTOFL", K::Flag}, {174, "DIMTIX", K::Flag}, {175, "DIMSOXD", K::Flag},
      {176, "DIMCLRD", K::Colour}, {177, "DIMCLRE", K::Colour}, {178, "DIMCLRT", K::Colour},
      {179, "DIMADEC", K::Integer}, {271, "DIMDEC", K::Integer}, {272, "DIMTDEC", K::Integer},
      {273, "DIMALTU", K::Integer}, {274, "DIMALTTD", K::Integer}, {275, "DIMAUNIT", K::Integer},
      {276, "DIMFRAC", K::Integer}, {277, "DIMLUNIT", K::Integer}, {278, "DIMDSEP", K::Character},
      {279, "DIMTMOVE", K::Integer}, {280, "DIMJUST", K::Integer}, {281, "DIMSD1", K::Flag},
      {282, "DIMSD2", K::Flag}, {283, "DIMTOLJ", K::Integer}, {284, "DIMTZIN", K::Integer},
      {285, "DIMALTZ", K::Integer}, {286, "DIMALTTZ", K::Integer}, {288, "DIMUPT", K::Flag},
      {289, "DIMATFIT", K::Integer}, {290, "DIMFXLON", K::Flag}, {294, "DIMTXTDIRECTION", K::Integer},
      {340, "DIMTXSTY", K::TextStyle}, {341, "DIMLDRBLK", K::Block}, {342, "DIMBLK", K::Block},
      {343, "DIMBLK1", K::Block}, {344, "DIMBLK2", K::Block}, {345, "DIMLTYPE", K::Linetype},
      {346, "DIMLTEX1", K::Linetype}, {347, "DIMLTEX2", K::Linetype}, {371, "DIMLWD", K::Integer},
      {372, "DIMLWE", K::Integer}, {388, "DIMJAG", K::Real}, {389, "DIMBREAKSIZE", K::Real},
  };
  for (const Row& r : rows) {
    const auto row = dim_field_by_code(r.code);
    // An assertion rather than an expectation, since the row is dereferenced below.
    ASSERT_TRUE(row) << r.code;
    // Wrapping the field in an optional makes a variable name unknown to the style fail here too,
    // as an empty result never equals a filled one.
    EXPECT_EQ(doc::dim_var_field(r.variable), std::optional<std::string_view>(row->field))
        << r.code << " " << r.variable;
    EXPECT_EQ(row->kind, r.kind) << r.code << " " << r.variable;
  }
}

TEST(DimOverrides, PairsOfTheStandardList) {
  struct Case {
    const char* pairs;
    const char* field;
    std::optional<json> value;  // none: the pair is dropped
  };
  // Handle 0 means an empty name for a block but drops a text style; 1a finds the key 1A, and 99
  // is in no table. A separator is a code point: 44 is a comma, while the control characters 10,
  // 130 and 159 are dropped. Colour numbers 256 and -1 both mean by layer, 0 by block. An angle of
  // 0.7853981633974483 radians, a quarter of pi, becomes 45 degrees.
  const Case cases[] = {
      {"1070\n41\n1040\n0.25\n", "arrowSize", json(0.25)},
      {"1070\n176\n1070\n1\n", "dimLineColor", color(doc::Color::index(1))},
      {"1070\n176\n1070\n256\n", "dimLineColor", color(doc::Color::by_layer())},
      {"1070\n176\n1070\n-1\n", "dimLineColor", color(doc::Color::by_layer())},
      {"1070\n176\n1070\n0\n", "dimLineColor", color(doc::Color::by_block())},
      {"1070\n176\n1071\n40000\n", "dimLineColor", std::nullopt},
      {"1070\n342\n1005\n0\n", "arrowBlock", json("")},
      {"1070\n342\n1005\n1a\n", "arrowBlock", json("_ArchTick")},
      {"1070\n342\n1005\n99\n", "arrowBlock", std::nullopt},
      {"1070\n340\n1005\n2F\n", "textStyle", json("Romans")},
      {"1070\n340\n1005\n0\n", "textStyle", std::nullopt},
      {"1070\n345\n1005\n3B\n", "dimLinetype", json("Dashed")},
      {"1070\n278\n1070\n44\n", "decimalSeparator", json(",")},
      {"1070\n278\n1070\n10\n", "decimalSeparator", std::nullopt},
      {"1070\n278\n1070\n130\n", "decimalSeparator", std::nullopt},
      {"1070\n278\n1070\n159\n", "decimalSeparator", std::nullopt},
      {"1070\n278\n1070\n65536\n", "decimalSeparator", json("\xF0\x90\x80\x80")},  // U+10000, past 16 bits
      {"1070\n50\n1040\n0.7853981633974483\n", "jogAngle", json(45.0)},
      {"1070\n50\n1040\n0.1\n", "jogAngle", json(5.729577951)},  // degrees to nine decimals
      {"1070\n271\n1070\n3\n", "decimals", json(3)},
      {"1070\n271\n1070\n12\n", "decimals", std::nullopt},
      {"1070\n40\n1000\n 2.5 \n", "scale", json(2.5)},
      {"1070\n40\n1070\n2\n", "scale", json(2.0)},
      {"1070\n40\n1000\nwide\n", "scale", json(0.0)},
      {"1070\n3\n1000\n mm\n", "post", json(" mm")},
      {"1070\n71\n1070\n5\n", "tolerance", json(true)},
      {"1070\n371\n1070\n-2\n", "dimLineweight", json(-2)},
  };
  for (const Case& c : cases) {
    const auto map = dstyle(c.pairs);
    if (!c.value) {
      // Each list here holds a single pair, so a dropped pair leaves nothing at all.
      EXPECT_TRUE(map.empty()) << c.pairs;
      continue;
    }
    ASSERT_EQ(map.size(), 1u) << c.pairs;
    EXPECT_EQ(map.begin()->first, c.field) << c.pairs;
    // JSON numbers compare by value, so this cannot tell an integer 3 from 3.0. A flag is
    // different: true does not equal 1.
    EXPECT_EQ(doc::dim_override_to_json(map.begin()->second), *c.value) << c.pairs;
  }
}

TEST(DimOverrides, ListWalk) {
  // Unknown codes and stray tags are passed over; a later pair wins.
  const auto map = dstyle(
      "1000\nnoise\n1070\n173\n1070\n1\n1070\n41\n1040\n0.25\n1070\n176\n1070\n1\n1070\n41\n1040\n0.3\n");
  // Of the four pairs, 173 is not in the code table and the second 41 replaces 0.25 by 0.3, which
  // leaves two fields.
  ASSERT_EQ(map.size(), 2u);
  EXPECT_EQ(doc::dim_override_to_json(map.at("arrowSize")), json(0.3));
  EXPECT_EQ(doc::dim_override_to_json(map.at("dimLineColor")), color(doc::Color::index(1)));
  // A 1070 as the last tag ends the walk.
  EXPECT_TRUE(dstyle("1070\n41\n").empty());
}

TEST(DimOverrides, ListCutAt8192Tags) {
  std::string pairs;
  // With 8191 fillers the code 41 is tag 8192 and its value falls past the limit, so the pair is
  // incomplete. One filler fewer puts the value on tag 8192, and the pair is read.
  for (int i = 0; i < 8191; ++i) pairs += "1000\nx\n";
  EXPECT_TRUE(dstyle(pairs + "1070\n41\n1040\n0.5\n").empty());
  std::string shorter;
  for (int i = 0; i < 8190; ++i) shorter += "1000\nx\n";
  EXPECT_EQ(dstyle(shorter + "1070\n41\n1040\n0.5\n").size(), 1u);
}

TEST(DimOverrides, NormaliseThroughTheStyle) {
  EXPECT_EQ(normalise_dim_value("DIMSCALE", json(2)), json(2.0));
  EXPECT_EQ(normalise_dim_value("dimscale", json("3")), json(3.0));
  // An unknown variable, the style's name and a text height of zero yield no value, so callers
  // must check the result before using it.
  EXPECT_FALSE(normalise_dim_value("DIMFOO", json(1)));
  EXPECT_FALSE(normalise_dim_value("name", json("x")));
  EXPECT_FALSE(normalise_dim_value("textHeight", json(0.0)));
  EXPECT_EQ(normalise_dim_value("dimLineColor", json(5)), color(doc::Color::index(5)));
}

TEST(DimOverrides, JsonFormTheNormalisingReadsBack) {
  doc::DimStyle style = doc::DimStyle::standard();
  // JSON has no NaN, so this field has to appear as null.
  style.scale = std::nan("");
  style.dimLineweight = -2;
  const json object = doc::DimStyle::to_json_value(style);
  EXPECT_TRUE(object.at("scale").is_null());
  EXPECT_TRUE(object.at("dimLineweight").is_number_integer());
  EXPECT_EQ(object.at("dimLineweight"), json(-2));
  EXPECT_TRUE(object.at("dimLineColor").is_object());
  // The count shows that the null field is still written under its key rather than left out.
  EXPECT_EQ(object.size(), doc::kDimStyleFieldCount);
  // Whatever JSON kind the raw value had, the field's own kind comes back.
  EXPECT_EQ(normalise_dim_value("DIMDEC", json(3.0)), json(3));
  // The kind needs its own check, because json(3) and json(3.0) compare equal.
  EXPECT_TRUE(normalise_dim_value("DIMDEC", json(3.0))->is_number_integer());
  EXPECT_EQ(normalise_dim_value("DIMTIH", json(0)), json(false));
}

TEST(DimOverrides, TrueColours) {
  const auto tags = testing::tags_of(
      "0\nDIMENSION\n1001\nVORN\n1000\nTRUECOLORS\n1002\n{\n"
      "1000\nDIMCLRD\n1071\n16711680\n"
      "1000\nextLineColor\n1000\nDIMCLRT\n1071\n255\n"
      "1000\nDIMFOO\n1071\n1\n1002\n}\n");
  const auto map = read_true_color_overrides(tags);
  // The value packs red, green and blue from the high byte down: 16711680 is 0xFF0000, pure red,
  // and 255 is pure blue. The name extLineColor is followed by another name instead of a 1071, so
  // it gives no entry, yet DIMCLRT after it is still read. DIMFOO names no field.
  ASSERT_EQ(map.size(), 2u);
  EXPECT_EQ(map.at("dimLineColor"), doc::DimOverrideValue(doc::Color::true_color(255, 0, 0)));
  EXPECT_EQ(map.at("textColor"), doc::DimOverrideValue(doc::Color::true_color(0, 0, 255)));
  // The top byte of the 1071 value is ignored; a negative value is refused.
  const auto wide = testing::tags_of(
      "0\nDIMENSION\n1001\nVORN\n1000\nTRUECOLORS\n1002\n{\n"
      "1000\nDIMCLRD\n1071\n33488896\n1000\nDIMCLRE\n1071\n-1\n1002\n}\n");
  const auto wide_map = read_true_color_overrides(wide);
  // 33488896 is 0x1FF0000; without its top byte 0xFF0000 remains, which is red. The -1 drops
  // DIMCLRE.
  ASSERT_EQ(wide_map.size(), 1u);
  EXPECT_EQ(wide_map.at("dimLineColor"), doc::DimOverrideValue(doc::Color::true_color(255, 0, 0)));
  // The legacy application is read when the record has no own data.
  const auto legacy = testing::tags_of(
      "0\nDIMENSION\n1001\nTOLVERIN\n1000\nTRUECOLORS\n1002\n{\n1000\nDIMCLRE\n1071\n65280\n1002\n}\n");
  EXPECT_EQ(read_true_color_overrides(legacy).at("extLineColor"), doc::DimOverrideValue(doc::Color::true_color(0, 255, 0)));
  // Two entries for one variable: the later one counts.
  const auto twice = testing::tags_of(
      "0\nDIMENSION\n1001\nVORN\n1000\nTRUECOLORS\n1002\n{\n"
      "1000\nDIMCLRD\n1071\n255\n1000\ndimLineColor\n1071\n65280\n1002\n}\n");
  const auto twice_map = read_true_color_overrides(twice);
  // DIMCLRD and dimLineColor lead to the same key, so the green 65280 (0x00FF00) replaces the blue
  // 255.
  ASSERT_EQ(twice_map.size(), 1u);
  EXPECT_EQ(twice_map.at("dimLineColor"), doc::DimOverrideValue(doc::Color::true_color(0, 255, 0)));
}

}  // namespace
}  // namespace vorn::io
