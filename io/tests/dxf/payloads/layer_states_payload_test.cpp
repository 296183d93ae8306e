/*
 * Checks how the text of a layer states payload is decoded into doc::LayerState values. Tables of
 * literal JSON texts go through parse_layer_states_payload, and the tests look at whether a value
 * comes back or at the fields of the decoded states. The limit on the number of states is also
 * checked one step lower, through layer_states_payload_from_json, because that call reports an
 * error message and the parse call gives just a value or none. The tests share no state and can
 * run in any order.
 */
#include <gtest/gtest.h>

#include <string>

#include "dxf/payloads/layer_states_payload_p.h"

namespace vorn::io {
namespace {

// Objects and arrays are both taken as records. An array fills the fields by position, so [1] is a
// version alone, while [1, [], 3] has one element more than the two fields and fails. The accepted
// list [{}, []] shows that a state may leave out all of its fields in either form.
TEST(LayerStatesPayload, AcceptedAndRefusedTexts) {
  struct Case {
    const char* text;
    bool accepted;
  } cases[] = {
      {R"({"version": 1})", true},
      {R"([1])", true},
      {R"({"version": 1, "states": [{}, []]})", true},
      {R"({"states": []})", false},   // no version
      {R"([])", false},               // no version
      {R"({"version": 2, "states": []})", false},
      {R"({"version": 0, "states": []})", false},
      {R"({"version": 1, "states": null})", false},
      {R"({"version": 1, "states": [{"layers": [{"transparency": 256}]}]})", false},
      {R"({"version": 1, "states": [{"layers": [{"on": 1}]}]})", false},
      {R"({"version": 1, "states": [{"layers": [{"frozen": true, "frozen": false}]}]})", false},
      // A member no record knows is skipped even when given twice, at every
      // level; a field given twice fails wherever it stands.
      {R"({"version": 1, "note": 1, "note": [2], "states": [{"x": 1, "x": {}, "layers": [{"visible": 1, "visible": 2}]}]})",
       true},
      {R"({"version": 1, "version": 1})", false},
      {R"({"version": 1, "states": [], "states": []})", false},
      {R"({"version": 1, "states": [{"mask": 1, "mask": 1}]})", false},
      {R"({"version": 1, "states": [{"layers": [{"plotStyle": "a", "plotStyle": "a"}]}]})", false},
      {R"({"version": 1, "states": [{"layers": [{"color": {"kind": "byLayer", "kind": "byLayer"}}]}]})", false},
      {R"({"version": 1, "states": [{"layers": [{"lineweight": {"byLayer": null, "byLayer": null}}]}]})", false},
      {R"({"version": 1, "states": [{"mask": -1}]})", false},
      {R"({"version": 1, "states": [{"name": null}]})", false},
      {R"({"version": 1, "states": [["a", [], 1, "", "", "extra"]]})", false},
      {R"([1, [], 3])", false},
      {R"({"version": 1} {})", false},
  };
  // Streaming the text names the failing row, and EXPECT rather than ASSERT lets the remaining
  // rows run.
  for (const Case& c : cases) EXPECT_EQ(parse_layer_states_payload(c.text).has_value(), c.accepted) << c.text;
}

TEST(LayerStatesPayload, DefaultsAndFields) {
  const auto states = parse_layer_states_payload(R"({"version": 1, "states": [
      {},
      {"name": "Plan", "mask": 5, "current": "WALLS", "description": "d", "layers": [
          {"name": "WALLS", "visible": [1, {"deep": true}]},
          ["DOORS", {"kind": "index", "value": 1}],
          {"name": "X", "color": {"kind": "true", "value": [1, 2, 3]}, "linetype": "DASHED",
           "lineweight": {"mm100": 25}, "on": false, "frozen": true, "locked": true, "plot": false,
           "transparency": 40, "description": "x", "plotStyle": "Style1", "vpFreezeNew": true}]}]})");
  ASSERT_TRUE(states);
  ASSERT_EQ(states->size(), 2u);
  // An empty object must equal a default-constructed state, so the decoder and the type have to
  // agree on every default. The mask default is 2047, the eleven low bits set.
  EXPECT_EQ((*states)[0], doc::LayerState{});
  EXPECT_EQ((*states)[0].mask, 2047u);

  const doc::LayerState& plan = (*states)[1];
  EXPECT_EQ(plan.name, "Plan");
  EXPECT_EQ(plan.mask, 5u);
  EXPECT_EQ(plan.current, "WALLS");
  EXPECT_EQ(plan.description, "d");
  // The three layers are written as an object with an unknown member, as an array of name and
  // colour, and as an object with the remaining fields.
  ASSERT_EQ(plan.layers.size(), 3u);
  // Only the name given: every other setting is the default layer's.
  EXPECT_EQ(plan.layers[0], doc::Layer::named("WALLS"));
  doc::Layer doors = doc::Layer::named("DOORS");
  doors.color = doc::Color::index(1);
  EXPECT_EQ(plan.layers[1], doors);
  // The given values differ from what a layer gets by default where that matters: a field that was
  // skipped would show up here.
  const doc::Layer& x = plan.layers[2];
  EXPECT_EQ(x.color, doc::Color::true_color(1, 2, 3));
  EXPECT_EQ(x.linetype, "DASHED");
  EXPECT_EQ(x.lineweight, doc::Lineweight::value(25));
  EXPECT_FALSE(x.on);
  EXPECT_TRUE(x.frozen && x.locked && x.vp_freeze_new);
  EXPECT_FALSE(x.plot);
  EXPECT_EQ(x.transparency, 40);
  EXPECT_EQ(x.description, "x");
  EXPECT_EQ(x.plot_style, "Style1");
}

TEST(LayerStatesPayload, StateCountAndTextLimits) {
  // More states than the limit: refused whole, before any state is decoded
  // (plain numbers keep the text cheap to parse; they are no states at all).
  std::string many = "[1, [0";
  // The text starts with one 0 and the loop adds kMaxPayloadLayerStates more, so the list is
  // exactly one entry over the limit.
  for (std::size_t i = 1; i <= kMaxPayloadLayerStates; ++i) many += ",0";
  many += "]]";
  const auto refused = layer_states_payload_from_json(many);
  ASSERT_FALSE(refused.ok());
  // The message proves which check fired: had the entries been decoded first, the number 0 would
  // have failed as a state with another error.
  EXPECT_EQ(refused.error().message, "The payload holds too many layer states.");
  EXPECT_FALSE(parse_layer_states_payload(many));

  // A text over the limit is refused before it is decoded.
  std::string padded = R"({"version": 1})";
  // The 14 bytes of JSON are filled up with blanks to the limit plus one. Blanks after the value
  // are valid JSON, so length is the sole reason for refusal.
  padded.append(kLayerStatesPayloadLimit + 1 - padded.size(), ' ');
  EXPECT_FALSE(parse_layer_states_payload(padded));
}

}  // namespace
}  // namespace vorn::io
