/*
 * Feeds JSON texts to parse_anno_payload, which either returns a filled AnnoPayload or, on any
 * fault tested here, nothing at all. Records may be written as objects with named members or as
 * arrays with the members by position, and the tests mix both forms. The later tests place the
 * text size and the list lengths exactly on their limits and then one step past them.
 */
#include <gtest/gtest.h>

#include <string>

#include "dxf/payloads/anno_payload_p.h"

namespace vorn::io {
namespace {

TEST(AnnoPayload, DecodesEveryMember) {
  // The annoallvisible value is the lowest 64-bit integer, whose digits without the sign do not
  // fit in an int64. The second object and the second viewport use the array form, and "note" is a
  // member the payload does not know.
  auto payload = parse_anno_payload(R"({"version": 1, "cannoscale": " 1:50 ", "annoallvisible": -9223372036854775808,
    "blocks": ["door"], "note": {"x": [1, 2, 3]},
    "objects": [{"handle": "2a", "scales": [{"name": "1:50", "paperUnits": 1, "drawingUnits": 50.5}],
                 "offsets": [{"scale": "1:50", "offset": {"x": 1.5, "y": -2}}]},
                ["0x2B", [["1:1", 1, 1]]]],
    "viewports": [{"handle": "30", "scale": "1:50"}, ["31", " x "]]})");
  ASSERT_TRUE(payload.has_value());
  EXPECT_EQ(payload->cannoscale, std::optional<std::string>(" 1:50 "));  // kept as written
  EXPECT_EQ(payload->annoallvisible, std::optional<std::int64_t>(INT64_MIN));
  EXPECT_EQ(payload->blocks, (std::vector<std::string>{"door"}));
  ASSERT_EQ(payload->objects.size(), 2u);
  const AnnoObject& first = payload->objects[0];
  EXPECT_EQ(first.handle, "2a");
  ASSERT_EQ(first.scales.size(), 1u);
  EXPECT_EQ(first.scales[0], (doc::AnnoScale{"1:50", 1.0, 50.5}));
  ASSERT_EQ(first.offsets.size(), 1u);
  EXPECT_EQ(first.offsets[0].scale, "1:50");
  EXPECT_EQ(first.offsets[0].offset, (geom::Vec2{1.5, -2.0}));
  EXPECT_EQ(payload->objects[1].handle, "0x2B");  // tested only when applied
  // The array form may stop early: this object gives only its handle and scales, so the offsets
  // stay empty.
  EXPECT_TRUE(payload->objects[1].offsets.empty());
  ASSERT_EQ(payload->viewports.size(), 2u);
  // Blanks around a scale name are kept, as they are for cannoscale.
  EXPECT_EQ(payload->viewports[1].scale, " x ");
}

TEST(AnnoPayload, ShortFormsAndNulls) {
  struct Case {
    const char* text;
    std::optional<std::string> cannoscale;
    std::optional<std::int64_t> annoallvisible;
    // Defaults to zero, so rows without objects can leave it out.
    std::size_t objects = 0;
  };
  // In the array form the positions are version, cannoscale, annoallvisible and then the three
  // lists. A null for either of the two optional values reads the same as leaving it out.
  const Case cases[] = {
      {R"({"version": 1})", std::nullopt, std::nullopt},
      {R"({"version": 1, "cannoscale": null, "annoallvisible": null})", std::nullopt, std::nullopt},
      {R"([1, "1:50", 0])", "1:50", 0},
      {R"([1, null, 5, [], [], []])", std::nullopt, 5},
      // Keys the payload does not know are skipped, even when given twice.
      {R"({"version": 1, "note": 1, "note": [2], "objects": [{"handle": "1", "scales": [], "x": 1, "x": 2}]})",
       std::nullopt, std::nullopt, 1},
  };
  for (const Case& c : cases) {
    auto payload = parse_anno_payload(c.text);
    ASSERT_TRUE(payload.has_value()) << c.text;
    EXPECT_EQ(payload->cannoscale, c.cannoscale) << c.text;
    EXPECT_EQ(payload->annoallvisible, c.annoallvisible) << c.text;
    EXPECT_EQ(payload->objects.size(), c.objects) << c.text;
    EXPECT_TRUE(payload->blocks.empty() && payload->viewports.empty());
  }
}

TEST(AnnoPayload, FaultsDropTheWholePayload) {
  // Each text breaks one rule. The version must be there and be 1; annoallvisible must be an
  // integer within int64, so 1.0, true and 9223372036854775808 (one above the maximum) fail.
  // Handles are strings, not numbers. Null is refused for offsets and for a block name, although
  // cannoscale may be null. Required members may not be missing, a known member may not stand
  // twice even with equal values, and an array may not have an extra element. Nothing but
  // whitespace may follow the JSON value.
  const char* cases[] = {
      R"({"version": 2})",
      R"({"cannoscale": "1:1"})",
      R"("version")",
      R"({"version": 1, "annoallvisible": 1.0})",
      R"({"version": 1, "annoallvisible": 9223372036854775808})",
      R"({"version": 1, "annoallvisible": true})",
      R"({"version": 1, "cannoscale": 5})",
      R"({"version": 1, "blocks": [null]})",
      R"({"version": 1, "objects": [{"handle": "2A"}]})",
      R"({"version": 1, "objects": [{"handle": 42, "scales": []}]})",
      R"({"version": 1, "objects": [{"handle": "2A", "scales": [{"name": "1:1", "paperUnits": 1}]}]})",
      R"({"version": 1, "objects": [{"handle": "2A", "scales": [], "offsets": [{"scale": "a", "offset": {"x": 1}}]}]})",
      R"({"version": 1, "objects": [{"handle": "2A", "scales": [], "offsets": null}]})",
      R"({"version": 1, "viewports": [{"handle": "2A"}]})",
      R"({"version": 1, "viewports": [["2A", "1:1", "x"]]})",
      R"({"version": 1, "version": 1})",
      R"({"version": 1, "cannoscale": "a", "cannoscale": "a"})",
      R"({"version": 1, "viewports": [{"handle": "2A", "scale": "a", "scale": "a"}]})",
      R"([1, null, null, [], [], [], 7])",
      R"({"version": 1} ,)",
  };
  for (const char* text : cases) EXPECT_FALSE(parse_anno_payload(text).has_value()) << text;
}

TEST(AnnoPayload, EntryCountAndSizeLimits) {
  auto viewports = [](std::size_t n) {
    std::string text = R"({"version": 1, "viewports": [)";
    // An entry takes ten characters with its comma, so this reserve covers the whole text.
    text.reserve(n * 12 + 64);
    for (std::size_t i = 0; i < n; ++i) text += i ? R"(,["1","a"])" : R"(["1","a"])";
    return text + "]}";
  };
  // The text of a full list has to fit within kAnnoPayloadLimit as well, or this parse would fail
  // on size before the entry count mattered.
  auto at_limit = parse_anno_payload(viewports(kMaxAnnoPayloadEntries));
  ASSERT_TRUE(at_limit.has_value());
  EXPECT_EQ(at_limit->viewports.size(), kMaxAnnoPayloadEntries);
  EXPECT_FALSE(parse_anno_payload(viewports(kMaxAnnoPayloadEntries + 1)).has_value());

  std::string padded = R"({"version": 1})";
  // Trailing newlines are valid JSON whitespace, so only the length decides; cutting a single one
  // below makes the same text acceptable.
  padded.resize(kAnnoPayloadLimit + 1, '\n');
  EXPECT_FALSE(parse_anno_payload(padded).has_value());
  padded.resize(kAnnoPayloadLimit);
  EXPECT_TRUE(parse_anno_payload(padded).has_value());
}

// Blocks and objects have the same entry limit as viewports: a list of exactly
// the limit is kept, one entry more drops the payload.
TEST(AnnoPayload, BlockAndObjectListsStopAtTheEntryLimit) {
  struct List {
    const char* member;
    const char* entry;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    std::size_t (*kept)(const AnnoPayload&);
  };
  const List lists[] = {
      {"blocks", R"("b")", [](const AnnoPayload& p) { return p.blocks.size(); }},
      {"objects", R"(["1",[]])", [](const AnnoPayload& p) { return p.objects.size(); }},
  };
  auto payload = [](const List& list, std::size_t n) {
    std::string text = std::string(R"({"version": 1, ")") + list.member + R"(": [)";
    const std::string entry = list.entry;
    text.reserve(n * (entry.size() + 1) + 64);
    for (std::size_t i = 0; i < n; ++i) {
      // The comma goes before every entry but the first, since a trailing one would make the JSON
      // invalid.
      if (i) text += ',';
      text += entry;
    }
    return text + "]}";
  };
  for (const List& list : lists) {
    // Both lists run through the same checks, so the trace tells which one failed.
    SCOPED_TRACE(list.member);
    const auto at_limit = parse_anno_payload(payload(list, kMaxAnnoPayloadEntries));
    ASSERT_TRUE(at_limit.has_value());
    EXPECT_EQ(list.kept(*at_limit), kMaxAnnoPayloadEntries);
    EXPECT_FALSE(parse_anno_payload(payload(list, kMaxAnnoPayloadEntries + 1)).has_value());
  }
}

}  // namespace
}  // namespace vorn::io
