/*
 * Covers two layers: parse_payload_json, which turns text into JSON under strict rules, and the
 * reading of array parameters. array_params_from_json answers with either the parameters or an
 * error message, while decode_array_params also turns away values that are well formed but not
 * usable, such as zero levels. Both the parameters and the kind nested in them can be written as
 * an object or as a positional array. A recurring theme is the repeated key, which is an error or
 * is skipped depending on whether the reader knows it.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "dxf/payloads/payload_json_p.h"
#include "vorn/doc/color_json.h"

namespace vorn::io {
namespace {

TEST(PayloadJson, StrictParsing) {
  EXPECT_TRUE(parse_payload_json(" {\"a\": 1}\r\n\t ").ok());
  // Whitespace may follow the value, but any other character fails the text.
  EXPECT_FALSE(parse_payload_json("{\"a\": 1}x").ok());
  // By default a repeated key fails even in a nested object; the next line shows that the same
  // name in two separate objects is no repeat.
  EXPECT_FALSE(parse_payload_json("{\"a\": 1, \"b\": {\"c\": 1, \"c\": 2}}").ok());
  EXPECT_TRUE(parse_payload_json("{\"a\": {\"c\": 1}, \"b\": {\"c\": 2}}").ok());
  EXPECT_FALSE(parse_payload_json("").ok());
  // Deep nesting fails instead of exhausting the stack.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  EXPECT_FALSE(parse_payload_json(deep).ok());
  // Together with the case above this puts the nesting limit somewhere from 50 levels up to below
  // 100,000.
  const std::string fine = std::string(50, '[') + std::string(50, ']');
  EXPECT_TRUE(parse_payload_json(fine).ok());
}

// Read with RepeatedKeys::discard, a member named twice fails only
// when the record reads it: a field given twice fails, a member the record
// does not know is skipped. The default fails the whole text.
TEST(PayloadJson, RepeatedMembersFailOnlyAsFields) {
  // Folds a parse failure and a read failure into nullopt, so the checks below see only whether a
  // colour came out.
  auto colour = [](const char* text) -> std::optional<doc::Color> {
    auto json = parse_payload_json(text, RepeatedKeys::discard);
    if (!json.ok()) return std::nullopt;
    auto read = doc::color_from_json(json.value());
    if (!read.ok()) return std::nullopt;
    return read.value();
  };
  EXPECT_EQ(colour(R"({"kind": "byBlock", "note": 1, "note": {"x": [1, 2]}})"), doc::Color::by_block());
  // The repeat sits inside "a", a member the colour does not know, so the whole of it is skipped.
  EXPECT_EQ(colour(R"({"kind": "index", "value": 5, "a": {"c": 1, "c": 2}})"), doc::Color::index(5));
  EXPECT_FALSE(colour(R"({"kind": "index", "value": 1, "kind": "index"})"));
  EXPECT_FALSE(colour(R"({"kind": "index", "value": 1, "value": 1})"));
  // A byLayer colour needs no value, yet "value" is a known field, so giving it twice fails even
  // when both are null.
  EXPECT_FALSE(colour(R"({"kind": "byLayer", "value": null, "value": null})"));
  EXPECT_FALSE(parse_payload_json(R"({"kind": "byBlock", "note": 1, "note": 2})").ok());
}

TEST(ArrayParamsPayload, RectangularForms) {
  // Three spellings of the same array. The second puts "type" after the fields it governs and
  // "kind" before "source", so reading cannot depend on member order.
  const char* forms[] = {
      R"({"source": "BOLT", "kind": {"type": "rect", "cols": 3, "rows": 2, "colSpacing": 10, "rowSpacing": 5}})",
      R"({"kind": {"cols": 3, "rows": 2, "colSpacing": 10, "rowSpacing": 5, "type": "rect"}, "source": "BOLT"})",
      R"(["BOLT", ["rect", 3, 2, 10, 5]])",
  };
  for (const char* text : forms) {
    auto params = array_params_from_json(text);
    ASSERT_TRUE(params.ok()) << text << ": " << params.error().message;
    const auto& p = params.value();
    EXPECT_EQ(p.source, "BOLT");
    const auto* rect = std::get_if<doc::RectArray>(&p.kind);
    // get_if gives null when the kind holds another alternative; the ASSERT ends the test before
    // rect is used.
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->cols, 3u);
    EXPECT_EQ(rect->rows, 2u);
    EXPECT_EQ(rect->colSpacing, 10.0);
    // None of the forms gives an axis angle, levels or replaced items, so these are the defaults:
    // 0, 1 and an empty list.
    EXPECT_EQ(rect->axisAngle, 0.0);
    EXPECT_EQ(p.levels, 1u);
    EXPECT_TRUE(p.replaced.empty());
  }
}

TEST(ArrayParamsPayload, OptionalFieldsAreRead) {
  // Every optional field given, in object form and in array form.
  const char* rects[] = {
      R"({"source": "S", "levels": 3, "levelSpacing": 2.5,
          "kind": {"type": "rect", "cols": 3, "rows": 2, "colSpacing": 10, "rowSpacing": 5, "axisAngle": 0.5,
                   "rowElevation": 1.5}})",
      R"(["S", ["rect", 3, 2, 10, 5, 0.5, 1.5], 3, 2.5])",
  };
  // The array form continues with the optional fields in fixed order: axisAngle and rowElevation
  // after the rect's four required values, levels and levelSpacing after the kind.
  for (const char* text : rects) {
    auto params = array_params_from_json(text);
    ASSERT_TRUE(params.ok()) << text << ": " << params.error().message;
    const auto* rect = std::get_if<doc::RectArray>(&params.value().kind);
    ASSERT_NE(rect, nullptr) << text;
    EXPECT_EQ(rect->axisAngle, 0.5) << text;
    EXPECT_EQ(rect->rowElevation, 1.5) << text;
    EXPECT_EQ(params.value().levels, 3u) << text;
    EXPECT_EQ(params.value().levelSpacing, 2.5) << text;
  }
  // After the tag the polar positions are center, items, fill, rotate, rows, rowSpacing and
  // rowElevation. The center is an object inside an array, so each nested record can choose its
  // own form.
  auto polar = array_params_from_json(
      R"(["S", ["polar", {"x": 1, "y": 2}, 6, 180, false, 4, 3.5, 0.25], 1, 0, [[1, 2, 3, "X"]]])");
  ASSERT_TRUE(polar.ok()) << polar.error().message;
  const auto* p = std::get_if<doc::PolarArray>(&polar.value().kind);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->center.y, 2.0);
  EXPECT_EQ(p->fill, 180.0);
  EXPECT_FALSE(p->rotate);
  EXPECT_EQ(p->rows, 4u);
  EXPECT_EQ(p->rowSpacing, 3.5);
  EXPECT_EQ(p->rowElevation, 0.25);
  ASSERT_EQ(polar.value().replaced.size(), 1u);
  // The replaced item [1, 2, 3, "X"] has its level in third place.
  EXPECT_EQ(polar.value().replaced[0].level, 3u);
}

TEST(ArrayParamsPayload, PolarAndReplacedItems) {
  // Here the center is an array inside an object, the reverse of the mix above, and the two
  // replaced items use different forms within one list. The second also leaves out its level.
  auto params = array_params_from_json(
      R"({"source": "S", "kind": {"type": "polar", "center": [1, 2], "items": 6, "fill": 360, "rotate": true},
          "replaced": [[1, 0, 0, "X"], {"i": 2, "j": 0, "block": "Y"}], "note": [{"a": null}]})");
  ASSERT_TRUE(params.ok()) << params.error().message;
  const auto* polar = std::get_if<doc::PolarArray>(&params.value().kind);
  ASSERT_NE(polar, nullptr);
  EXPECT_EQ(polar->center.x, 1.0);
  // Rows were not given, and one row is the default.
  EXPECT_EQ(polar->rows, 1u);
  ASSERT_EQ(params.value().replaced.size(), 2u);
  EXPECT_EQ(params.value().replaced[1].block, "Y");
  // The array form lists i, j, level and block in that order; the object form
  // names them. Each index lands in its own field.
  const doc::ReplacedItem& listed = params.value().replaced[0];
  EXPECT_EQ(listed.i, 1u);
  EXPECT_EQ(listed.j, 0u);
  EXPECT_EQ(listed.level, 0u);
  EXPECT_EQ(listed.block, "X");
  EXPECT_EQ(params.value().replaced[1].i, 2u);
  EXPECT_EQ(params.value().replaced[1].j, 0u);
}

TEST(ArrayParamsPayload, Failures) {
  // The tag is case-sensitive, so "Rect" fails. Counts must be integers that fit in 32 unsigned
  // bits: 3.0, -1 and 4294967296, which is 2 to the 32nd, are all refused, and rotate must be a
  // real boolean, not 1. A replaced item in array form needs all four positions; [1, 0, "X"] puts
  // the block name where the level belongs. Repeating a known key fails even with the same value,
  // and so does any text after the closing brace.
  const char* bad[] = {
      R"({"source": "S", "kind": {"type": "Rect", "cols": 3, "rows": 2, "colSpacing": 1, "rowSpacing": 1}})",
      R"({"source": "S", "kind": {"type": "polar", "center": [0, 0], "items": 6, "fill": 360}})",
      R"({"source": "S", "kind": {"type": "polar", "center": [0, 0], "items": 6, "fill": 360, "rotate": 1}})",
      R"({"source": "S", "kind": {"type": "rect", "cols": 3.0, "rows": 2, "colSpacing": 1, "rowSpacing": 1}})",
      R"({"source": "S", "kind": {"type": "rect", "cols": -1, "rows": 2, "colSpacing": 1, "rowSpacing": 1}})",
      R"({"source": "S", "kind": {"type": "rect", "cols": 4294967296, "rows": 2, "colSpacing": 1, "rowSpacing": 1}})",
      R"({"source": "S", "kind": {"type": "rect", "cols": 3, "rows": 2, "colSpacing": 1, "rowSpacing": 1},
          "replaced": [[1, 0, "X"]]})",
      R"({"source": "S", "kind": {"type": "rect", "cols": 3, "rows": 2, "colSpacing": 1, "rowSpacing": 1}, "kind": 1})",
      R"({"source": "S", "kind": {"type": "rect", "cols": 3, "rows": 2, "colSpacing": 1, "rowSpacing": 1}} x)",
      R"({"source": null, "kind": ["rect", 3, 2, 1, 1]})",
      R"({"source": "S", "kind": {"type": "rect", "cols": 3, "cols": 3, "rows": 2, "colSpacing": 1, "rowSpacing": 1}})",
      R"({"source": "S", "kind": {"type": "rect", "type": "rect", "cols": 3, "rows": 2, "colSpacing": 1, "rowSpacing": 1}})",
      R"({"source": "S", "source": "S", "kind": ["rect", 3, 2, 1, 1]})",
      // Array forms: a missing required position, an extra element, no tag, a tag that is not a string.
      R"(["S", ["rect", 3, 2, 1]])",
      R"(["S", ["rect", 3, 2, 1, 1, 0, 0, 7]])",
      R"(["S", ["polar", [0, 0], 6, 360, true, 1, 0, 0, 9]])",
      R"(["S", ["rect", 3, 2, 1, 1], 1, 0, [], 5])",
      R"(["S", []])",
      R"(["S", [1, 3, 2, 1, 1]])",
      R"({"source": "S", "kind": {"cols": 3, "rows": 2, "colSpacing": 1, "rowSpacing": 1}})",
      R"({"source": "S", "kind": 7})",
      R"("S")",
  };
  for (const char* text : bad) EXPECT_FALSE(array_params_from_json(text).ok()) << text;
}

// Only a key the records know fails when given twice; a key no record knows
// is skipped however often it stands, at the top and inside "kind".
TEST(ArrayParamsPayload, UnknownKeysGivenTwiceAreSkipped) {
  // The repeated values differ in type and stand apart from each other, so skipping cannot depend
  // on the repeats being equal or adjacent.
  const char* fine[] = {
      R"({"note": 1, "source": "S", "note": [2], "kind": ["rect", 3, 2, 1, 1]})",
      R"({"source": "S", "kind": {"x": null, "type": "rect", "cols": 3, "rows": 2, "colSpacing": 1, "rowSpacing": 1, "x": {}}})",
  };
  for (const char* text : fine) EXPECT_TRUE(array_params_from_json(text).ok()) << text;
}

TEST(ArrayParamsPayload, ValidityDecidesWhatIsKept) {
  // Zero levels is a well-formed number, and a blank source a well-formed string, but neither
  // describes an array that can be kept.
  EXPECT_FALSE(decode_array_params(R"({"source": "S", "kind": ["rect", 3, 2, 1, 1], "levels": 0})"));
  EXPECT_FALSE(decode_array_params(R"({"source": "  ", "kind": ["rect", 3, 2, 1, 1]})"));
  // 2000 by 5000 makes 10,000,000 items and is kept; one more column makes 10,005,000 and is
  // refused.
  EXPECT_TRUE(decode_array_params(R"({"source": "S", "kind": ["rect", 2000, 5000, 1, 1]})"));
  EXPECT_FALSE(decode_array_params(R"({"source": "S", "kind": ["rect", 2001, 5000, 1, 1]})"));
}

}  // namespace
}  // namespace vorn::io
