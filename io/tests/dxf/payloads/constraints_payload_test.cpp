/*
 * Follows a constraints payload from JSON text to document types and on into a Drawing.
 * parse_constraints_payload returns an empty optional for every fault tested here, so one bad
 * member costs the whole payload and no partial list is left to store. Members that may be left
 * out take defaults, with the parametric settings starting from ParametricSettings::defaults().
 * store_constraints_payload then takes over the parsed result and replaces the constraints and
 * parameters the drawing had.
 */
#include <gtest/gtest.h>

#include <string>

#include "dxf/payloads/constraints_payload_p.h"
#include "vorn/doc/drawing.h"

namespace vorn::io {
namespace {

using doc::ConstraintKind;
using doc::DistanceOrientation;
using doc::SubKind;

// A payload with one constraint whose member text is given.
std::string with_constraint(const std::string& constraint) {
  // The constraint text is pasted in unchecked, so a case can pass an object, an array or
  // something malformed.
  return R"({"version": 1, "constraints": [)" + constraint + "]}";
}

TEST(ConstraintsPayload, VersionOnlyGivesTheDefaults) {
  auto payload = parse_constraints_payload(" {\"version\": 1}\n\r\t ");
  ASSERT_TRUE(payload.has_value());
  EXPECT_TRUE(payload->constraints.empty());
  EXPECT_TRUE(payload->parametric.parameters.empty());
  const doc::ParametricSettings& s = payload->parametric.settings;
  EXPECT_EQ(s, doc::ParametricSettings::defaults());
  // The default list is not empty, so a payload that gives an empty autoTypes list must be told
  // apart from one that leaves it out.
  ASSERT_EQ(s.autoTypes.size(), 9u);
  EXPECT_EQ(s.autoTypes.front(), "Coincident");
  EXPECT_EQ(s.autoTypes.back(), "Equal");
  EXPECT_EQ(s.barTransparency, 50);
  EXPECT_EQ(s.distanceTolerance, 0.05);
}

TEST(ConstraintsPayload, TextOverSizeLimitIsNotDecoded) {
  std::string text = R"({"version": 1})";
  // Trailing spaces are valid JSON whitespace, so length alone makes this text fail; one character
  // less is accepted below.
  text.resize(kConstraintsPayloadLimit + 1, ' ');
  EXPECT_FALSE(parse_constraints_payload(text).has_value());
  text.resize(kConstraintsPayloadLimit);
  EXPECT_TRUE(parse_constraints_payload(text).has_value());
}

TEST(ConstraintsPayload, ConstraintKindsAndBoundParts) {
  // A kind without a parameter is written as a plain string or as an object with a null value,
  // such as "fix" or {"parallel": null}. Distance carries its orientation as the value, and that
  // orientation can again be a string or an object with null. A sub is an object in either member
  // order or an array of kind and index, where parts that need no index take null.
  auto payload = parse_constraints_payload(R"({"version": 1, "constraints": [
    {"id": 1, "kind": {"distance": "vertical"}, "refs": [{"handle": 42}], "name": "d1", "expr": "10", "x": [1]},
    {"id": 2, "kind": {"parallel": null}, "refs": [
      {"handle": 18446744073709551615, "sub": {"index": 3, "kind": "vertex"}},
      {"handle": 7, "sub": {"kind": "start", "index": null}},
      {"handle": 8, "sub": ["segment", 4]},
      {"handle": 9, "sub": [{"center": null}, null]}]},
    [3, "fix", []],
    {"id": 4, "kind": {"distance": {"aligned": null}}, "refs": []}
  ]})");
  ASSERT_TRUE(payload.has_value());
  const auto& c = payload->constraints;
  ASSERT_EQ(c.size(), 4u);
  EXPECT_EQ(c[0].kind, ConstraintKind::Distance);
  EXPECT_EQ(c[0].orientation, DistanceOrientation::Vertical);
  ASSERT_EQ(c[0].refs.size(), 1u);
  EXPECT_EQ(c[0].refs[0].handle, 42u);
  // A reference without "sub" means the whole entity.
  EXPECT_EQ(c[0].refs[0].sub.kind, SubKind::Whole);
  EXPECT_EQ(c[0].name, "d1");
  EXPECT_EQ(c[0].expr, "10");

  EXPECT_EQ(c[1].kind, ConstraintKind::Parallel);
  ASSERT_EQ(c[1].refs.size(), 4u);
  // This is the largest unsigned 64-bit value; reading it through a double would round it up to 2
  // to the 64th.
  EXPECT_EQ(c[1].refs[0].handle, 18446744073709551615u);
  EXPECT_EQ(c[1].refs[0].sub, (doc::Sub{SubKind::Vertex, 3}));
  EXPECT_EQ(c[1].refs[1].sub.kind, SubKind::Start);
  EXPECT_EQ(c[1].refs[2].sub, (doc::Sub{SubKind::Segment, 4}));
  EXPECT_EQ(c[1].refs[3].sub.kind, SubKind::Center);

  // The array form lists id, kind, refs, name and expr, and may stop after refs; the name is then
  // empty.
  EXPECT_EQ(c[2].id, 3u);
  EXPECT_EQ(c[2].kind, ConstraintKind::Fix);
  EXPECT_TRUE(c[2].refs.empty());
  EXPECT_EQ(c[2].name, "");
  EXPECT_EQ(c[3].orientation, DistanceOrientation::Aligned);
}

TEST(ConstraintsPayload, FaultsIgnoreTheWholePayload) {
  // A valid refs member shared by several cases, so that their only fault is in the kind.
  const std::string ok_ref = R"("refs": [{"handle": 1}])";
  // A distance needs an orientation, so the bare string and null both fail, and a kind object may
  // hold just one key. A vertex needs an index, while a start refuses one, even 0. Handles are
  // numbers in this payload, so "2A" fails. The name may be left out but not null. The bar
  // transparency must lie within 0 to 255, which makes 256 and -1 the nearest values outside. A
  // parameter needs its expr as well as its name.
  const std::string cases[] = {
      R"({"version": 0})",
      R"({"version": 2})",
      R"({"version": 1.0})",
      R"({"constraints": []})",
      R"({"version": 1} x)",
      with_constraint(R"({"id": 1, "kind": "distance", )" + ok_ref + "}"),
      with_constraint(R"({"id": 1, "kind": {"distance": null}, )" + ok_ref + "}"),
      with_constraint(R"({"id": 1, "kind": "Parallel", )" + ok_ref + "}"),
      with_constraint(R"({"id": 1, "kind": {"parallel": null, "fix": null}, )" + ok_ref + "}"),
      with_constraint(R"({"id": 1, "kind": {"distance": "vertical", "fix": null}, )" + ok_ref + "}"),
      with_constraint(R"({"id": 1, "kind": "fix"})"),
      with_constraint(R"({"kind": "fix", "refs": []})"),
      with_constraint(R"({"id": -1, "kind": "fix", "refs": []})"),
      with_constraint(R"({"id": 1, "kind": "fix", "refs": [{"handle": "2A"}]})"),
      with_constraint(R"({"id": 1, "kind": "fix", "refs": [{"handle": 1, "sub": {"kind": "vertex"}}]})"),
      with_constraint(R"({"id": 1, "kind": "fix", "refs": [{"handle": 1, "sub": {"kind": "start", "index": 0}}]})"),
      with_constraint(R"({"id": 1, "kind": "fix", "refs": [{"handle": 1, "sub": ["vertex"]}]})"),
      with_constraint(R"({"id": 1, "kind": "fix", "refs": [], "name": null})"),
      with_constraint(R"({"id": 1, "id": 1, "kind": "fix", "refs": []})"),
      with_constraint(R"([1, "fix", [], "", "", "extra"])"),
      R"({"version": 1, "parametric": {"settings": {"barTransparency": 256}}})",
      R"({"version": 1, "parametric": {"settings": {"barTransparency": -1}}})",
      R"({"version": 1, "parametric": {"settings": {"barExceptions": ["1A"]}}})",
      R"({"version": 1, "parametric": {"settings": {"infer": 1}}})",
      R"({"version": 1, "parametric": {"parameters": [{"name": "w"}]}})",
  };
  for (const std::string& text : cases) EXPECT_FALSE(parse_constraints_payload(text).has_value()) << text;
}

TEST(ConstraintsPayload, ParametricSettingsAndParameters) {
  auto payload = parse_constraints_payload(R"({"version": 1, "parametric": {
    "parameters": [{"name": "w", "expr": "2*h"}, ["h", "5", "height"]],
    "settings": {"dimsVisible": false, "autoTypes": [], "barTransparency": 255, "angleTolerance": 2,
                 "barExceptions": [26, 0], "unknown": {"a": 1}}}})");
  ASSERT_TRUE(payload.has_value());
  const doc::Parametric& p = payload->parametric;
  ASSERT_EQ(p.parameters.size(), 2u);
  // The third field was not given and becomes an empty string; the array form below fills it with
  // "height".
  EXPECT_EQ(p.parameters[0], (doc::Parameter{"w", "2*h", ""}));
  EXPECT_EQ(p.parameters[1], (doc::Parameter{"h", "5", "height"}));
  const doc::ParametricSettings& s = p.settings;
  EXPECT_FALSE(s.dimsVisible);
  // Settings the payload does not name keep their defaults, here and for distanceTolerance below,
  // although others in the same object were changed.
  EXPECT_TRUE(s.barsVisible);
  EXPECT_TRUE(s.autoTypes.empty());  // given empty: stays empty
  // The highest value accepted; 256 is among the faults above.
  EXPECT_EQ(s.barTransparency, 255);
  // A tolerance is a real number, but an integer literal is accepted for it.
  EXPECT_EQ(s.angleTolerance, 2.0);
  EXPECT_EQ(s.distanceTolerance, 0.05);
  EXPECT_EQ(s.barExceptions, (std::vector<std::uint64_t>{26, 0}));
}

TEST(ConstraintsPayload, ArrayFormMatchesObjectForm) {
  auto object = parse_constraints_payload(
      R"({"version": 1, "constraints": [{"id": 5, "kind": "equal", "refs": [{"handle": 3, "sub": {"kind": "mid"}}]}],
          "parametric": {"parameters": [{"name": "a", "expr": "1"}]}})");
  // The outer positions are version, constraints and parametric. Parametric is itself an array
  // whose first element is the parameter list, which explains the three brackets before "a". The
  // null index after "mid" equals the index left out in the object form.
  auto array = parse_constraints_payload(R"([1, [[5, "equal", [[3, ["mid", null]]]]], [[["a", "1"]]]])");
  // Both must hold a value before the comparison, since dereferencing an empty optional is
  // undefined.
  ASSERT_TRUE(object.has_value());
  ASSERT_TRUE(array.has_value());
  EXPECT_EQ(object->constraints, array->constraints);
  EXPECT_EQ(object->parametric, array->parametric);
}

TEST(ConstraintsPayload, ConstraintCountLimit) {
  auto payload_of = [](std::size_t n) {
    std::string text = R"({"version": 1, "constraints": [)";
    text.reserve(n * 16 + 64);
    // Every entry has the same id, 1, so the accepted list also shows that repeated ids do not
    // fail a payload.
    for (std::size_t i = 0; i < n; ++i) text += i ? R"(,[1,"fix",[]])" : R"([1,"fix",[]])";
    return text + "]}";
  };
  auto at_limit = parse_constraints_payload(payload_of(kMaxPayloadConstraints));
  ASSERT_TRUE(at_limit.has_value());
  EXPECT_EQ(at_limit->constraints.size(), kMaxPayloadConstraints);
  EXPECT_FALSE(parse_constraints_payload(payload_of(kMaxPayloadConstraints + 1)).has_value());
}

TEST(ConstraintsPayload, StoringReplacesWhatTheDrawingHeld) {
  doc::Drawing held;
  held.constraints.push_back(doc::Constraint{9, ConstraintKind::Tangent, {}, {}, "old", ""});
  held.parametric.parameters.push_back(doc::Parameter{"old", "1", ""});
  // No parametric member is given, yet the old parameter must be gone after storing: the parsed
  // defaults replace it instead of being merged with it.
  auto payload = parse_constraints_payload(R"({"version": 1, "constraints": [[1, "radius", []]]})");
  ASSERT_TRUE(payload.has_value());
  // The payload is moved from here, so the checks below look only at the drawing.
  store_constraints_payload(held, std::move(*payload));
  ASSERT_EQ(held.constraints.size(), 1u);
  EXPECT_EQ(held.constraints[0].kind, ConstraintKind::Radius);
  EXPECT_TRUE(held.parametric.parameters.empty());
}

}  // namespace
}  // namespace vorn::io
