/*
 * Follows the override payload of a multileader from extended data to the finished entity.
 * override_payload_text joins the strings after the marker, OverridePayload::from_json decodes the
 * joined text, and apply_override_payload writes the result onto a doc::MultiLeader. The first two
 * tests and the last take these steps one at a time; the test between them reads a whole record,
 * where a version 1 payload replaces the settings of the ordinary groups and a payload that cannot
 * be used leaves them alone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dxf/entities/entity_fixture.h"
#include "dxf/payloads/override_payload_p.h"

namespace vorn::io {
namespace {

// Decoding is stricter here than for layer states: an unknown member such as "note" is skipped
// once, but given twice it fails the text. Null means "not set" for the single settings, yet is
// refused for the list of scales. The version spans 0 to 4294967295, the unsigned 32-bit range,
// and decoding takes versions other than 1; those are turned down later, when the payload is
// applied.
TEST(OverridePayload, DecodesObjectAndArrayForms) {
  struct Case {
    const char* text;
    bool ok;
  } cases[] = {
      {R"({"v": 1})", true},
      {R"([1])", true},
      {R"([1, null, "DASHED"])", true},
      {R"({"v": 1, "note": {"deep": [1, 2, 3]}})", true},
      {R"({"v": 1, "color": null, "linetype": null, "arrow": null, "frame": null, "gap": null})", true},
      {R"({"v": 4294967295})", true},
      {R"({})", false},                        // no version
      {R"([])", false},                        // no version
      {R"({"v": 1.0})", false},                // not an integer
      {R"({"v": -1})", false},                 // out of range
      {R"({"v": 4294967296})", false},         // out of range
      {R"({"v": 1, "v": 1})", false},          // repeated member
      {R"({"v": 1, "note": 1, "note": 2})", false},
      {R"({"v": 1, "scales": null})", false},  // no null for the list
      {R"({"v": 1, "scales": [1, "2"]})", false},
      {R"({"v": 1, "frame": 1})", false},
      {R"({"v": 1, "color": {"kind": "index", "value": 256}})", false},
      {R"([1, null, null, null, null, [], null, 0])", false},  // eight elements
      {R"({"v": 1} x)", false},
      {R"("text")", false},
  };
  for (const Case& c : cases) EXPECT_EQ(OverridePayload::from_json(c.text).ok(), c.ok) << c.text;

  // The array gives all seven fields in order: version, colour, linetype, arrow, frame, scales,
  // gap. An eighth element fails, as the last array in the table shows.
  auto full = OverridePayload::from_json(
      R"([1, {"kind": "index", "value": 3}, "DASHED", "_DOT", true, [2, 0.5], 0.25])");
  ASSERT_TRUE(full.ok());
  EXPECT_EQ(full.value().v, 1u);
  EXPECT_EQ(full.value().color, color::Color::index(3));
  EXPECT_EQ(full.value().linetype, "DASHED");
  EXPECT_EQ(full.value().arrow, "_DOT");
  EXPECT_EQ(full.value().frame, true);
  EXPECT_EQ(full.value().scales, (std::vector<double>{2, 0.5}));
  EXPECT_EQ(full.value().gap, 0.25);
}

TEST(OverridePayload, TextFollowsTheMarkerAndIsCapped) {
  // Turns group code and value lines into tags and returns the payload text, or no value when
  // there is no marker or the text is too long.
  const auto text_of = [](std::string xdata) {
    const auto tags = testing::tags_of(xdata);
    return override_payload_text(tags);
  };
  // Blanks around the marker are ignored, the 1070 group between the strings is passed over, and
  // the two 1000 strings are joined with nothing in between.
  EXPECT_EQ(text_of("1000\n MLEADER \n1000\n{\"v\": 1,\n1070\n5\n1000\n\"gap\": 0.5}\n"),
            "{\"v\": 1,\"gap\": 0.5}");
  // The marker is case-sensitive, so a lower-case one counts as absent.
  EXPECT_FALSE(text_of("1000\nmleader\n1000\n{\"v\": 1}\n"));
  // A marker with nothing after it gives an empty text, which is different from no text at all.
  EXPECT_EQ(text_of("1000\nMLEADER\n"), "");

  std::string big = "1000\nMLEADER\n";
  const std::string piece(200'000, ' ');
  for (int i = 0; i < 6; ++i) big += "1000\n" + piece + "x\n";
  EXPECT_FALSE(text_of(big));  // 6 x 200,001 bytes: beyond 1 MiB

  // Exactly 1 MiB is still taken; one byte more is not.
  const std::string half(kOverridePayloadLimit / 2, ' ');
  // Two halves of 524,288 bytes add up to 1,048,576, so the cap applies to the joined text and not
  // to a single string.
  const std::string exact = "1000\nMLEADER\n1000\n" + half + "\n1000\n" + half + "\n";
  ASSERT_TRUE(text_of(exact));
  EXPECT_EQ(text_of(exact)->size(), kOverridePayloadLimit);
  EXPECT_FALSE(text_of(exact + "1000\nx\n"));
}

// Builds a MULTILEADER whose ordinary groups already set a colour, a frame and a gap of 0.75, then
// appends the payload under the VORN application. Callers can thus tell a replaced setting from
// one left alone. EXPECT is used because ASSERT needs a function returning void; on a failed read
// a default leader is returned instead of reaching into an empty result.
doc::MultiLeader read_with_payload(const std::string& payload_lines) {
  const std::string record =
      "0\nMULTILEADER\n100\nAcDbMLeader\n91\n1\n292\n1\n300\nCONTEXT_DATA{\n145\n0.75\n301\n}\n"
      "1001\nVORN\n" +
      payload_lines;
  auto read = testing::read_first(record);
  EXPECT_TRUE(read);
  return read ? kind_get<doc::MultiLeader>(read->kind) : doc::MultiLeader{};
}

TEST(OverridePayload, ReplacesTheSettingsOfTheGroups) {
  // Without a version-1 payload the groups' values stay.
  for (const char* lines : {"1000\nMLEADER\n1000\n{\"v\": 2, \"color\": {\"kind\": \"index\", \"value\": 1}}\n",
                            "1000\nMLEADER\n1000\n{\"v\": 1.0}\n", "1000\nmleader\n1000\n{\"v\": 1}\n",
                            "1000\nMLEADER\n1000\n{\"v\": 1, \"v\": 1}\n"}) {
    const auto m = read_with_payload(lines);
    EXPECT_EQ(m.color_override, color::Color::index(1)) << lines;
    EXPECT_TRUE(m.frame) << lines;
    EXPECT_EQ(m.gap, 0.75) << lines;
  }
  // {"v": 1} clears every overridden setting.
  auto m = read_with_payload("1000\nMLEADER\n1000\n{\"v\": 1}\n");
  EXPECT_FALSE(m.color_override);
  EXPECT_FALSE(m.frame);
  EXPECT_FALSE(m.gap);
  EXPECT_FALSE(m.linetype_override);
  EXPECT_FALSE(m.arrow_override);
  EXPECT_TRUE(m.scales.empty());

  // The JSON is split over two 1000 strings between two members, and is only readable once they
  // are joined.
  m = read_with_payload(
      "1000\nMLEADER\n1000\n{\"v\": 1, \"color\": {\"kind\": \"true\", \"value\": [1, 2, 3]}, \n"
      "1000\n\"linetype\": \"DASHED\", \"arrow\": \"\", \"frame\": true, \"scales\": [1, 0, -2, 0.5], \"gap\": 0}\n");
  EXPECT_EQ(m.color_override, color::Color::true_color(1, 2, 3));
  EXPECT_EQ(m.linetype_override, "DASHED");
  // An empty arrow name counts as set, unlike an arrow left out, which gives no value.
  EXPECT_EQ(m.arrow_override, "");
  EXPECT_TRUE(m.frame);
  // Scales of zero or below are dropped one by one, and the others keep their order: 1, 0, -2, 0.5
  // becomes 1, 0.5.
  EXPECT_EQ(m.scales, (std::vector<double>{1, 0.5}));
  EXPECT_EQ(m.gap, 0.0);
}

// Values that decode but cannot be used are dropped singly while the payload as a whole still
// applies, so apply_override_payload returns true.
TEST(OverridePayload, NameLengthScaleAndGapLimits) {
  doc::MultiLeader leader;
  OverridePayload p;
  p.v = 1;
  std::string name_255;
  for (int i = 0; i < 255; ++i) name_255 += "\xC3\xA9";  // 255 characters, 510 bytes
  p.arrow = name_255;
  p.linetype = "   ";
  p.gap = -0.1;
  for (int i = 1; i <= 300; ++i) p.scales.push_back(i);
  EXPECT_TRUE(apply_override_payload(p, leader));
  // Names are measured in characters: 255 two-byte characters pass although they take 510 bytes.
  // The blank linetype and the negative gap end up as not set.
  EXPECT_EQ(leader.arrow_override, name_255);
  EXPECT_FALSE(leader.linetype_override);
  EXPECT_FALSE(leader.gap);
  // Of 300 scales the first 256 are kept, so the last one is 256.
  ASSERT_EQ(leader.scales.size(), 256u);
  EXPECT_EQ(leader.scales.back(), 256.0);

  // One character more makes 256, over the limit. The same leader is used again, so the arrow set
  // above must be cleared and not merely left unwritten.
  p.arrow = name_255 + "a";
  p.linetype = name_255 + "a";
  // Negative zero is not below zero, so it passes as a gap and compares equal to 0.0.
  p.gap = -0.0;
  EXPECT_TRUE(apply_override_payload(p, leader));
  EXPECT_FALSE(leader.arrow_override);
  EXPECT_FALSE(leader.linetype_override);
  EXPECT_EQ(leader.gap, 0.0);

  // Any version but 1 must return false before a field is written; the gap of 3.0 would otherwise
  // be overwritten by the payload's zero.
  p.v = 2;
  leader.gap = 3.0;
  EXPECT_FALSE(apply_override_payload(p, leader));
  EXPECT_EQ(leader.gap, 3.0);
}

}  // namespace
}  // namespace vorn::io
