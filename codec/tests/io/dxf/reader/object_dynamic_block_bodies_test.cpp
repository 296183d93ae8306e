// Dynamic-block bodies read from hand-written pairs: the small auxiliary
// records, the user parameter's value kinds and the constraint parameters,
// each taking its values only under the markers it names.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "objects/dynamic_block_records.h"
#include "reader_object_test_support.h"

namespace kestrand {
namespace {

using testing::object_at;
using testing::read_objects;

using Pairs = std::vector<std::pair<int, std::string>>;

// The typed body of one record read from `pairs` (handle 1A is added).
template <typename Body>
std::optional<Body> body_of(const std::string& type_name, const Pairs& pairs) {
  // Group 0 opens the record and group 5 gives it the handle 1A that the lookup below asks for.
  // Everything else, the 100 markers included, comes from the caller and stays in the caller's
  // order, so each test decides which marker a value falls under.
  std::string text = "0\n" + type_name + "\n5\n1A\n";
  for (const auto& [code, value] : pairs) text += std::to_string(code) + "\n" + value + "\n";
  const testing::ObjectReadRun run = read_objects(text);
  // This has to be an EXPECT: GoogleTest's fatal ASSERT macros return without a value and do not
  // compile in a function that returns one. A read error is recorded here and the lookup still
  // runs; the callers then stop on an empty result.
  EXPECT_EQ(run.error, "") << type_name;
  const BlockEvaluationObject* object = object_at<BlockEvaluationObject>(run, 0x1A);
  // A missing object, an object without a typed body and a body of another kind all end in the
  // same empty result. A caller's has_value() check therefore also shows that the type name leads
  // to the body type it asked for.
  if (object == nullptr || object->typed.get() == nullptr) return std::nullopt;
  const auto* body = std::get_if<DynamicBlockBody>(&object->typed.get()->record);
  const Body* typed = body ? std::get_if<Body>(body) : nullptr;
  // The body is copied out because `run` owns the document and ends with this function; a pointer
  // into it would dangle.
  return typed ? std::optional<Body>(*typed) : std::nullopt;
}

// The same three pairs are read under two type names that share one body type. What differs is the
// marker each name listens to, so the first record takes 70 and 340 and the second takes neither.
TEST(ObjectDynamicBlockBodies, VersionedHandleRecordsReadTheirOwnMarker) {
  const auto representation = body_of<RepresentationData>(
      "ACDB_BLOCKREPRESENTATION_DATA", {{100, "AcDbBlockRepresentationData"}, {70, "1"}, {340, "1F"}});
  ASSERT_TRUE(representation.has_value());
  EXPECT_EQ(representation->value70, 1);
  EXPECT_EQ(representation->handle340, 0x1Fu);

  const auto preventer = body_of<RepresentationData>(
      "ACDB_DYNAMICBLOCKPURGEPREVENTER_VERSION", {{100, "AcDbBlockRepresentationData"}, {70, "1"}, {340, "1F"}});
  ASSERT_TRUE(preventer.has_value());
  // The body exists but its fields keep their zero defaults: a record whose values stand under a
  // marker it does not read is still a typed record, not a failed one.
  EXPECT_EQ(preventer->value70, 0);
  EXPECT_EQ(preventer->handle340, 0u);
}

TEST(ObjectDynamicBlockBodies, GripExpressionProxyNodeAndDependencyBody) {
  // Both markers matter here: 90, 98 and 99 belong to the expression part under AcDbEvalExpr,
  // while 91 and 300 belong to the grip part under AcDbBlockGripExpr.
  const auto grip = body_of<GripExpression>(
      "BLOCKGRIPLOCATIONCOMPONENT", {{100, "AcDbEvalExpr"}, {90, "7"}, {98, "33"}, {99, "114"},
                                     {100, "AcDbBlockGripExpr"}, {91, "1"}, {300, "Grip1"}});
  ASSERT_TRUE(grip.has_value());
  EXPECT_EQ(grip->expr.expr_id, 7);
  EXPECT_EQ(grip->expr.group98, 33);
  EXPECT_EQ(grip->expr.group99, 114);
  // There is no 70 pair under AcDbEvalExpr, and -9999 is what the kind reads as when none is
  // given.
  EXPECT_EQ(grip->expr.value_type, -9999);
  EXPECT_EQ(grip->value91, 1);
  EXPECT_EQ(grip->text300, "Grip1");

  // Kind 40 asks for a real, and the record offers two: 7 in group 40 and 2.5 in group 140. Group
  // 140 wins although it comes later, so 40 serves as the fallback.
  const auto node = body_of<ProxyNode>("ACDB_DYNAMICBLOCKPROXYNODE",
                                       {{100, "AcDbEvalExpr"}, {90, "5"}, {1, ""}, {70, "40"}, {40, "7"}, {140, "2.5"}});
  ASSERT_TRUE(node.has_value());
  EXPECT_EQ(node->expr.expr_id, 5);
  EXPECT_EQ(node->expr.value, EvalValue(2.5));

  // Two spellings of the type name must reach the same body type. The pairs hold three 90 groups,
  // one under each marker, and each must land in a field of its own instead of the last one
  // overwriting the others.
  for (const char* name : {"BLOCKPARAMDEPENDENCYBODY", "ACDBBLOCKPARAMDEPENDENCYBODY"}) {
    const auto body = body_of<ParameterDependencyBody>(
        name, {{100, "AcDbAssocDependencyBody"}, {90, "70000"}, {100, "AcDbImpAssocDimDependencyBodyBase"},
               {90, "2"}, {1, " d1 "}, {100, "AcDbBlockParameterDependencyBody"}, {90, "-1"}});
    ASSERT_TRUE(body.has_value()) << name;
    // The first 90 is kept in 16 bits: 70000 - 65536 = 4464.
    EXPECT_EQ(body->assoc_word, 4464) << name;
    EXPECT_EQ(body->dim_word, 2) << name;
    EXPECT_EQ(body->text1, " d1 ") << name;
    EXPECT_EQ(body->param_word, -1) << name;
  }
}

TEST(ObjectDynamicBlockBodies, EvaluationGraphNodeAtTheEndOfTheList) {
  // A node is read by the order of its codes: 91 for the index, 93, 95, 360 for the object, then
  // four 92 pairs for the edge ids. The fourth 92 is the last pair of the record here, so the
  // reader has to accept a node with nothing behind it. The 96 and 97 ahead of the node go to the
  // graph itself.
  Pairs pairs = {{100, "AcDbEvalGraph"}, {96, "5"}, {97, "4"}, {91, "1"}, {93, "32"}, {95, "-1"}, {360, "2A"}};
  for (int i = 0; i < 4; ++i) pairs.push_back({92, "-1"});
  const auto graph = body_of<EvaluationGraph>("ACAD_EVALUATION_GRAPH", pairs);
  ASSERT_TRUE(graph.has_value());
  ASSERT_EQ(graph->nodes.size(), 1u);
  EXPECT_EQ(graph->nodes[0].node_index, 1);
  EXPECT_EQ(graph->nodes[0].node_word93, 32);
  EXPECT_EQ(graph->nodes[0].node_word95, -1);
  EXPECT_EQ(graph->nodes[0].object, 0x2Au);
  EXPECT_EQ(graph->nodes[0].edge_ids, (std::array<std::int32_t, 4>{-1, -1, -1, -1}));
  // An absent 290 leaves the optional empty, which is a different state from a flag read as false.
  EXPECT_FALSE(graph->nodes[0].flag290.has_value());
  EXPECT_TRUE(graph->edges.empty());
  EXPECT_EQ(graph->value96, 5);
  EXPECT_EQ(graph->value97, 4);

  // An edge head with only four value pairs after it is no edge.
  const auto cut = body_of<EvaluationGraph>(
      "ACAD_EVALUATION_GRAPH", {{100, "AcDbEvalGraph"}, {92, "0"}, {93, "32"}, {94, "0"}, {91, "1"}, {91, "2"},
                                {92, "-1"}, {92, "-1"}, {92, "-1"}, {92, "-1"}});
  // The graph still reads. An edge is ten words, 92, 93, 94, 91, 91 and five more 92 pairs; only
  // nine stand here, and a short edge is dropped rather than filled up with defaults.
  ASSERT_TRUE(cut.has_value());
  EXPECT_TRUE(cut->edges.empty());
}

TEST(ObjectDynamicBlockBodies, RotateAndScaleActionsTakeTheirOwnConnections) {
  // These pairs go unchanged under either action's own marker. Ids and names match by code, 94
  // with 303, 95 with 304 and 96 with 305. The closing 92 and 301 repeat codes that the base
  // marker uses for its first connection, so 9 and "Z" would show up there if the markers were not
  // kept apart.
  const Pairs own = {{94, "1"}, {303, "A"}, {95, "2"}, {304, "B"}, {96, "3"}, {305, "C"}, {92, "9"}, {301, "Z"}};
  const auto under = [&](const char* marker) {
    Pairs pairs = {{100, "AcDbBlockActionWithBasePt"}, {1011, "1"}, {92, "4"}, {301, "Base"}, {280, "1"},
                   {1012, "2"}, {100, marker}};
    pairs.insert(pairs.end(), own.begin(), own.end());
    return pairs;
  };
  const auto rotate = body_of<RotateAction>("BLOCKROTATEACTION", under("AcDbBlockRotationAction"));
  ASSERT_TRUE(rotate.has_value());
  // Rotation has one extra connection and takes just 94 and 303; the pairs for B and C are present
  // but belong to no field of it.
  EXPECT_EQ(rotate->extra_connections, (std::array<Connection, 1>{Connection{"A", 1}}));
  // The base connection keeps id 4 and name "Base" despite the later 92 and 301. The second one
  // has no 93 or 302 under the base marker and stays at its default.
  EXPECT_EQ(rotate->action.connections, (std::array<Connection, 2>{Connection{"Base", 4}, Connection{}}));
  // Only the x coordinate is given, and the missing 1021 and 1031 count as 0. The base point from
  // 1012 follows the same rule.
  EXPECT_EQ(rotate->action.offset1011, (Vector3{1, 0, 0}));
  EXPECT_TRUE(rotate->action.flag280);
  EXPECT_EQ(rotate->action.base_point, (Vector3{2, 0, 0}));

  // The scale action takes all three extra connections from the very pairs of which the rotation
  // took one.
  const auto scale = body_of<ScaleAction>("BLOCKSCALEACTION", under("AcDbBlockScaleAction"));
  ASSERT_TRUE(scale.has_value());
  EXPECT_EQ(scale->extra_connections,
            (std::array<Connection, 3>{Connection{"A", 1}, Connection{"B", 2}, Connection{"C", 3}}));
}

// The polar, rotation, flip and alignment parameters read their texts,
// points, reals and value sets (label, flags, three reals and the values
// after them) from their own marker.
TEST(ObjectDynamicBlockBodies, PolarRotationFlipAndAlignmentParameters) {
  // Builds the expected set from its first real alone: the maximum is one above the minimum and
  // the increment is 0.25. The pairs below have to follow that pattern, as 141 = 1, 142 = 2, 143 =
  // 0.25 does for value_set("L", 3, 1.0, ...).
  const auto value_set = [](std::string label, std::int32_t flags, double first, std::vector<double> values) {
    ValueSet set;
    set.label = std::move(label);
    set.flags = flags;
    set.minimum = first;
    set.maximum = first + 1.0;
    set.increment = 0.25;
    set.values = std::move(values);
    return set;
  };
  // A polar parameter holds two sets with separate codes. The first uses 309, 96, 141 to 143, 175
  // and 144; the second uses 410, 97, 145 to 147 and 176. A mix-up of the two would change flags,
  // label and reals at once.
  const auto polar = body_of<PolarParameter>(
      "BLOCKPOLARPARAMETER",
      {{100, "AcDbBlockPolarParameter"}, {305, "a"}, {306, "b"}, {307, "c"}, {308, "d"}, {140, "0.5"},
       {309, "L"}, {96, "3"}, {141, "1"}, {142, "2"}, {143, "0.25"}, {175, "1"}, {144, "1.5"},
       {410, "M"}, {97, "5"}, {145, "3"}, {146, "4"}, {147, "0.25"}, {176, "0"}});
  ASSERT_TRUE(polar.has_value());
  EXPECT_EQ(polar->text305, "a");
  EXPECT_EQ(polar->text306, "b");
  EXPECT_EQ(polar->text307, "c");
  EXPECT_EQ(polar->text308, "d");
  EXPECT_EQ(polar->value140, 0.5);
  EXPECT_EQ(polar->value_set1, value_set("L", 3, 1.0, {1.5}));
  // The second set's count, 176, is 0 and no value follows, so its list is empty while the flags
  // and the three reals are still read.
  EXPECT_EQ(polar->value_set2, value_set("M", 5, 3.0, {}));

  // The meaning of a code depends on the marker: 307 is the set's label here but a plain text in
  // the polar parameter, whose first label is 309.
  const auto rotation = body_of<RotationParameter>(
      "BLOCKROTATIONPARAMETER",
      {{100, "AcDbBlockRotationParameter"}, {305, "a"}, {306, "b"}, {1011, "1"}, {1021, "2"}, {1031, "3"},
       {140, "0.5"}, {307, "M"}, {96, "5"}, {141, "3"}, {142, "4"}, {143, "0.25"}, {175, "1"}, {144, "6"}});
  ASSERT_TRUE(rotation.has_value());
  EXPECT_EQ(rotation->text305, "a");
  EXPECT_EQ(rotation->text306, "b");
  EXPECT_EQ(rotation->point1011, (Vector3{1, 2, 3}));
  EXPECT_EQ(rotation->value140, 0.5);
  EXPECT_EQ(rotation->value_set, value_set("M", 5, 3.0, {6.0}));

  // Here 309 is one more text and 96 a plain value, with no value set involved. The point comes
  // from 1012, 1022 and 1032, not from the 1011 group that the rotation parameter uses.
  const auto flip = body_of<FlipParameter>(
      "BLOCKFLIPPARAMETER", {{100, "AcDbBlockFlipParameter"}, {305, "a"}, {306, "b"}, {307, "c"}, {308, "d"},
                             {1012, "1"}, {1022, "2"}, {1032, "3"}, {309, "e"}, {96, "8"}});
  ASSERT_TRUE(flip.has_value());
  EXPECT_EQ(flip->text305, "a");
  EXPECT_EQ(flip->text306, "b");
  EXPECT_EQ(flip->text307, "c");
  EXPECT_EQ(flip->text308, "d");
  EXPECT_EQ(flip->point1012, (Vector3{1, 2, 3}));
  EXPECT_EQ(flip->text309, "e");
  EXPECT_EQ(flip->value96, 8);

  const auto alignment =
      body_of<AlignmentParameter>("BLOCKALIGNMENTPARAMETER", {{100, "AcDbBlockAlignmentParameter"}, {280, "1"}});
  ASSERT_TRUE(alignment.has_value());
  EXPECT_TRUE(alignment->align_flag);
}

// Oriented grips take their vector from 140, 141, 142 under their own
// marker; a plain grip has the grip part alone. The move, flip and array
// actions number their connections from 92 (ids) and 301 (names).
TEST(ObjectDynamicBlockBodies, GripsAndMoveFlipArrayActions) {
  const Pairs vector = {{140, "1"}, {141, "2"}, {142, "3"}};
  // The ids 91 and 92 stand under the shared grip marker and the vector under the marker passed
  // in, so one helper can build both a matching record and one whose vector belongs to another
  // grip.
  const auto under = [&](const char* marker) {
    Pairs pairs = {{100, "AcDbBlockGrip"}, {91, "4"}, {92, "5"}, {100, marker}};
    pairs.insert(pairs.end(), vector.begin(), vector.end());
    return pairs;
  };
  const auto alignment = body_of<AlignmentGrip>("BLOCKALIGNMENTGRIP", under("AcDbBlockAlignmentGrip"));
  ASSERT_TRUE(alignment.has_value());
  EXPECT_EQ(alignment->grip_vector, (Vector3{1, 2, 3}));
  EXPECT_EQ(alignment->grip.id91, 4);
  EXPECT_EQ(alignment->grip.id92, 5);
  const auto linear = body_of<LinearGrip>("BLOCKLINEARGRIP", under("AcDbBlockLinearGrip"));
  ASSERT_TRUE(linear.has_value());
  EXPECT_EQ(linear->grip_vector, (Vector3{1, 2, 3}));
  // The vector of another grip's marker is not this grip's.
  const auto other = body_of<LinearGrip>("BLOCKLINEARGRIP", under("AcDbBlockAlignmentGrip"));
  // The record still gets its LinearGrip body; the vector alone is passed over and stays at zero.
  ASSERT_TRUE(other.has_value());
  EXPECT_EQ(other->grip_vector, Vector3{});
  for (const char* name : {"BLOCKPOLARGRIP", "BLOCKROTATIONGRIP", "BLOCKVISIBILITYGRIP", "BLOCKXYGRIP",
                           "BLOCKPROPERTIESTABLEGRIP", "BLOCKLOOKUPGRIP"}) {
    SCOPED_TRACE(name);
    const Pairs pairs = {{100, "AcDbBlockGrip"}, {91, "4"}, {92, "5"}};
    // Each of the six body types converts to BlockGrip, so two checks after the choice serve them
    // all. The choice is spelled out because the body type is a template argument; a name added to
    // the loop without its own line would leave `grip` empty and fail the assertion.
    std::optional<BlockGrip> grip;
    const std::string n = name;
    if (n == "BLOCKPOLARGRIP") grip = body_of<PolarGrip>(n, pairs);
    if (n == "BLOCKROTATIONGRIP") grip = body_of<RotationGrip>(n, pairs);
    if (n == "BLOCKVISIBILITYGRIP") grip = body_of<VisibilityGrip>(n, pairs);
    if (n == "BLOCKXYGRIP") grip = body_of<XYGrip>(n, pairs);
    if (n == "BLOCKPROPERTIESTABLEGRIP") grip = body_of<PropertiesTableGrip>(n, pairs);
    if (n == "BLOCKLOOKUPGRIP") grip = body_of<LookupGrip>(n, pairs);
    ASSERT_TRUE(grip.has_value());
    EXPECT_EQ(grip->id91, 4);
    EXPECT_EQ(grip->id92, 5);
  }

  const auto move = body_of<MoveAction>(
      "BLOCKMOVEACTION", {{100, "AcDbBlockMoveAction"}, {92, "1"}, {93, "2"}, {301, "a"}, {302, "b"},
                          {140, "0.5"}, {141, "0.25"}, {280, "258"}});
  ASSERT_TRUE(move.has_value());
  EXPECT_EQ(move->connections, (std::array<Connection, 2>{Connection{"a", 1}, Connection{"b", 2}}));
  EXPECT_EQ(move->value140, 0.5);
  EXPECT_EQ(move->value141, 0.25);
  // 258 is 256 + 2, so one byte keeps 2.
  EXPECT_EQ(move->byte280, 2) << "the low byte of the value";

  // The ids come first and the names after them, which means a connection is put together by code,
  // 92 with 301 up to 95 with 304, and not from pairs that stand next to each other.
  const Pairs four = {{92, "1"}, {93, "2"}, {94, "3"}, {95, "4"}, {301, "a"}, {302, "b"}, {303, "c"}, {304, "d"}};
  const std::array<Connection, 4> connections = {Connection{"a", 1}, Connection{"b", 2}, Connection{"c", 3},
                                                 Connection{"d", 4}};
  Pairs flip_pairs = {{100, "AcDbBlockFlipAction"}};
  flip_pairs.insert(flip_pairs.end(), four.begin(), four.end());
  const auto flip = body_of<FlipAction>("BLOCKFLIPACTION", flip_pairs);
  ASSERT_TRUE(flip.has_value());
  EXPECT_EQ(flip->connections, connections);

  Pairs array_pairs = {{100, "AcDbBlockArrayAction"}};
  array_pairs.insert(array_pairs.end(), four.begin(), four.end());
  // The array action takes the same four connections as the flip action and two reals besides.
  array_pairs.insert(array_pairs.end(), {{140, "0.5"}, {141, "0.25"}});
  const auto array = body_of<ArrayAction>("BLOCKARRAYACTION", array_pairs);
  ASSERT_TRUE(array.has_value());
  EXPECT_EQ(array->connections, connections);
  EXPECT_EQ(array->value140, 0.5);
  EXPECT_EQ(array->value141, 0.25);
}

// The words and reals of the flip grip and the stretch actions, each from its
// own group: every value distinct, the neighbouring groups present as well.
TEST(ObjectDynamicBlockBodies, GripAndStretchValuesTakeTheirOwnCodes) {
  // Group 93 occurs under both markers with different values: 4 belongs to the grip base and 70000
  // to the flip part. The larger value also shows that flip_word is not cut to 16 bits.
  const auto flip = body_of<FlipGrip>("BLOCKFLIPGRIP", {{100, "AcDbBlockGrip"}, {93, "4"}, {100, "AcDbBlockFlipGrip"},
                                                        {92, "5"}, {93, "70000"}, {94, "6"}});
  ASSERT_TRUE(flip.has_value());
  EXPECT_EQ(flip->flip_word, 70000);
  EXPECT_EQ(flip->grip.value93, 4);

  const auto stretch = body_of<StretchAction>(
      "BLOCKSTRETCHACTION", {{100, "AcDbBlockStretchAction"}, {140, "0.5"}, {141, "0.25"}, {280, "300"},
                             {281, "7"}});
  ASSERT_TRUE(stretch.has_value());
  EXPECT_EQ(stretch->value140, 0.5);
  EXPECT_EQ(stretch->value141, 0.25);
  EXPECT_EQ(stretch->byte280, 44) << "the low byte of 300";

  // There is no 77 pair, so the record reads without error; a 77 of 1 makes the reader refuse this
  // type.
  const auto polar = body_of<PolarStretchAction>(
      "BLOCKPOLARSTRETCHACTION", {{100, "AcDbBlockPolarStretchAction"}, {140, "1.5"}, {141, "2.5"}});
  ASSERT_TRUE(polar.has_value());
  EXPECT_EQ(polar->value140, 1.5);
  EXPECT_EQ(polar->value141, 2.5);
}

TEST(ObjectDynamicBlockBodies, UserParameterValueKinds) {
  // `pairs` follow the AcDbBlockUserParameter marker. `value` is what the kind in group 70
  // selects, and `value90` is the separate field filled from group 90, zero when that group is
  // absent.
  struct Case {
    const char* what;
    Pairs pairs;
    EvalValue value;
    std::int16_t value90;
  };
  // The first 70 is the kind, and it names the group holding the value. When the kind is itself 70
  // or 90, that group also has another role: kind 70 takes the second 70, or 0 if there is none,
  // and kind 90 takes the last 90 while value90 keeps the first. So 90 = 3, 70 = 90, 90 = 12 gives
  // the value 12 and value90 3. The kind is cut to 16 bits, which turns 65537 into 1, a text.
  const Case cases[] = {
      {"real", {{70, "40"}, {40, "2.5"}}, 2.5, 0},
      {"text", {{70, "1"}, {1, "abc"}}, std::string("abc"), 0},
      {"point kind is not read", {{70, "10"}, {10, "1"}, {20, "2"}}, std::monostate{}, 0},
      {"low 16 bits of the kind", {{70, "65537"}, {1, "x"}}, std::string("x"), 0},
      {"no kind", {{40, "2.5"}}, std::monostate{}, 0},
      {"first 90 and last 90", {{90, "3"}, {70, "90"}, {90, "12"}}, std::int32_t{12}, 3},
      {"a single 90 serves both", {{70, "90"}, {90, "12"}}, std::int32_t{12}, 12},
      {"second 70", {{70, "70"}, {70, "5"}}, std::int16_t{5}, 0},
      {"single 70", {{70, "70"}}, std::int16_t{0}, 0},
      {"handle", {{70, "91"}, {91, "2A"}}, HandleValue{0x2A}, 0},
      {"value 90 keeps its low 16 bits", {{90, "70000"}}, std::monostate{}, 4464},
  };
  for (const Case& c : cases) {
    Pairs pairs = {{100, "AcDbBlockUserParameter"}};
    pairs.insert(pairs.end(), c.pairs.begin(), c.pairs.end());
    const auto parameter = body_of<UserParameter>("BLOCKUSERPARAMETER", pairs);
    ASSERT_TRUE(parameter.has_value()) << c.what;
    // The type held counts as well as the number: a 16-bit 5 is not equal to a 32-bit 5, which is
    // why the table spells out std::int16_t and std::int32_t.
    EXPECT_EQ(parameter->value, c.value) << c.what;
    EXPECT_EQ(parameter->value90, c.value90) << c.what;
  }
}

// Every field of these parameters comes from its own group code: each pair
// holds a value no other field holds, so a field read from a neighbouring
// code (or one set from another) shows.
TEST(ObjectDynamicBlockBodies, ParameterFieldsTakeTheirOwnCodes) {
  // The 1071 value lies beyond 16 bits on purpose, so a narrower field would not give 70001 back.
  const Pairs element = {{100, "AcDbBlockElement"}, {300, "Element"}, {98, "27"}, {99, "114"}, {1071, "70001"}};
  const auto with_element = [&](Pairs tail) {
    Pairs pairs = element;
    pairs.insert(pairs.end(), tail.begin(), tail.end());
    return pairs;
  };

  // Groups 301 and 302 appear twice. Under AcDbBlock1PtParameter they name the two connections,
  // "First" and "Second"; under the record's own marker 301 is the text "Name". Groups such as
  // 1011, 331 and 171 sit next to codes that are read, with values that no check expects.
  const auto user = body_of<UserParameter>(
      "BLOCKUSERPARAMETER",
      with_element({{100, "AcDbBlockParameter"}, {280, "0"}, {281, "1"}, {100, "AcDbBlock1PtParameter"},
                    {1010, "1.5"}, {1020, "2.5"}, {1030, "3.5"}, {1011, "9"}, {93, "70002"}, {94, "5"},
                    {91, "6"}, {301, "First"}, {92, "7"}, {302, "Second"},
                    {100, "AcDbBlockUserParameter"}, {90, "300"}, {330, "2B"}, {331, "3C"}, {301, "Name"},
                    {302, "Other"}, {170, "70000"}, {171, "9"}}));
  ASSERT_TRUE(user.has_value());
  EXPECT_FALSE(user->parameter.flag280);
  EXPECT_TRUE(user->parameter.flag281);
  EXPECT_EQ(user->parameter.point, (Vector3{1.5, 2.5, 3.5}));
  EXPECT_EQ(user->parameter.value93, 70002);
  // Ids and names pair up per list: 91 with 301 for the first and 92 with 302 for the second.
  EXPECT_EQ(user->parameter.connections,
            (std::array<ConnectionList, 2>{ConnectionList{{"First", 6}}, ConnectionList{{"Second", 7}}}));
  EXPECT_EQ(user->parameter.element.name, "Element");
  EXPECT_EQ(user->parameter.element.group98, 27);
  EXPECT_EQ(user->parameter.element.group99, 114);
  EXPECT_EQ(user->parameter.element.group1071, 70001);
  EXPECT_EQ(user->value90, 300);
  EXPECT_EQ(user->handle330, 0x2Bu);
  EXPECT_EQ(user->text301, "Name");
  EXPECT_EQ(user->value170, 4464) << "the low 16 bits of 70000";

  struct FlagCase {
    const char* what;
    Pairs pairs;
    bool flag281;
    bool flag91;
  };
  // Group 280 is the opposite of 281 in both cases, so a first flag taken from 280 would fail each
  // time. Between the cases 281 and 91 swap values, which separates the two flags from each other.
  const FlagCase flags[] = {
      {"281 alone", {{281, "1"}, {280, "0"}, {91, "0"}}, true, false},
      {"91 alone", {{281, "0"}, {280, "1"}, {91, "1"}}, false, true},
  };
  for (const FlagCase& c : flags) {
    SCOPED_TRACE(c.what);
    Pairs pairs = {{100, "AcDbBlockVisibilityParameter"}, {301, "Visibility1"}, {302, "Shows the states"}};
    pairs.insert(pairs.end(), c.pairs.begin(), c.pairs.end());
    // A visibility parameter is kept as a record of its own, with its body beside it.
    std::string text = "0\nBLOCKVISIBILITYPARAMETER\n5\n1A\n";
    for (const auto& [code, value] : pairs) text += std::to_string(code) + "\n" + value + "\n";
    const testing::ObjectReadRun run = read_objects(text);
    ASSERT_EQ(run.error, "");
    // body_of cannot be used for this type, because it looks for a BlockEvaluationObject and this
    // record is stored as a BlockVisibilityParameter.
    const BlockVisibilityParameter* record = object_at<BlockVisibilityParameter>(run, 0x1A);
    ASSERT_NE(record, nullptr);
    ASSERT_NE(record->typed.get(), nullptr);
    const auto* visibility =
        std::get_if<VisibilityParameter>(&std::get<DynamicBlockBody>(record->typed.get()->record));
    ASSERT_NE(visibility, nullptr);
    EXPECT_EQ(visibility->name, "Visibility1");
    EXPECT_EQ(visibility->description, "Shows the states");
    EXPECT_EQ(visibility->first_flag, c.flag281);
    EXPECT_EQ(visibility->second_flag, c.flag91);
  }

  // Group 141 stands before 140 here, so a reader going by position instead of by code would swap
  // the two reals.
  const auto xy = body_of<XYParameter>(
      "BLOCKXYPARAMETER", {{100, "AcDbBlockXYParameter"}, {305, "a"}, {306, "b"}, {307, "c"}, {308, "d"},
                           {141, "4.5"}, {140, "7.25"}});
  ASSERT_TRUE(xy.has_value());
  EXPECT_EQ(xy->text305, "a");
  EXPECT_EQ(xy->text306, "b");
  EXPECT_EQ(xy->text307, "c");
  EXPECT_EQ(xy->text308, "d");
  EXPECT_EQ(xy->value141, 4.5);
  EXPECT_EQ(xy->value140, 7.25);

  // The two-point base: the flags of AcDbBlockParameter and both points.
  const Pairs two_point = {{100, "AcDbBlockParameter"}, {280, "1"}, {281, "0"}, {100, "AcDbBlock2PtParameter"},
                           {1010, "1"}, {1020, "2"}, {1030, "3"}, {1011, "4"}, {1021, "5"}, {1031, "6"}};
  const auto with_two_point = [&](Pairs tail) {
    Pairs pairs = two_point;
    pairs.insert(pairs.end(), tail.begin(), tail.end());
    return pairs;
  };
  // The points split by the last digit of their codes: 1010, 1020, 1030 give the base point and
  // 1011, 1021, 1031 the end point. Group 141 is a neighbour of 140 that must not replace 2.5.
  const auto linear = body_of<LinearConstraintParameter>(
      "BLOCKLINEARCONSTRAINTPARAMETER", with_two_point({{100, "AcDbBlockLinearConstraintParameter"}, {305, "d1"},
                                                        {306, "Distance"}, {140, "2.5"}, {141, "9"}}));
  ASSERT_TRUE(linear.has_value());
  EXPECT_TRUE(linear->parameter.flag280);
  EXPECT_FALSE(linear->parameter.flag281);
  EXPECT_EQ(linear->parameter.base_point, (Vector3{1, 2, 3}));
  EXPECT_EQ(linear->parameter.end_point, (Vector3{4, 5, 6}));
  EXPECT_EQ(linear->text305, "d1");
  EXPECT_EQ(linear->text306, "Distance");
  EXPECT_EQ(linear->value140, 2.5);

  const auto angular = body_of<AngularConstraintParameter>(
      "BLOCKANGULARCONSTRAINTPARAMETER",
      with_two_point({{100, "AcDbBlockAngularConstraintParameter"}, {305, "ang1"}, {306, "Angle"}, {140, "0.75"},
                      {141, "9"}, {280, "0"}, {281, "1"}}));
  ASSERT_TRUE(angular.has_value());
  EXPECT_EQ(angular->text305, "ang1");
  EXPECT_EQ(angular->text306, "Angle");
  EXPECT_EQ(angular->value140, 0.75);
  // The base marker has 280 = 1 and the record's own marker 280 = 0, so a false flag also shows
  // that the value under the base did not carry over.
  EXPECT_FALSE(angular->flag280) << "281 is not the angular flag";
}

TEST(ObjectDynamicBlockBodies, ConstraintParametersReadTheirFamilyMarker) {
  // The second marker is the part the constraint kinds share; it supplies the handle in 330. The
  // single 91 under AcDbBlock2PtParameter fills the first of that base's ids.
  const Pairs head = {{100, "AcDbBlock2PtParameter"}, {91, "4"}, {100, "AcDbBlockConstraintParameter"}, {330, "2B"}};
  const auto with = [&](Pairs tail) {
    Pairs pairs = head;
    pairs.insert(pairs.end(), tail.begin(), tail.end());
    return pairs;
  };
  // Constraint value sets have codes of their own: 96 for the flags, 128 and 129 for the limits,
  // 131 for each value and 307 for the label. The 144 pair, which carries values in other
  // parameters' sets, must add nothing here, so the list is 1 and 2 without 7.
  const Pairs linear_values = {{100, "AcDbBlockLinearConstraintParameter"}, {305, "d1"}, {140, "3"}, {96, "2"},
                               {128, "1"}, {129, "9"}, {131, "1"}, {131, "2"}, {144, "7"}, {307, "Set"}};

  // The type is the horizontal kind, yet its values are read under the marker of the linear
  // family.
  const auto horizontal = body_of<HorizontalConstraintParameter>("BLOCKHORIZONTALCONSTRAINTPARAMETER",
                                                                 with(linear_values));
  ASSERT_TRUE(horizontal.has_value());
  EXPECT_EQ(horizontal->handle330, 0x2Bu);
  EXPECT_EQ(horizontal->parameter.ids91[0], 4);
  EXPECT_EQ(horizontal->text305, "d1");
  EXPECT_EQ(horizontal->value140, 3.0);
  EXPECT_EQ(horizontal->value_set.flags, 2);
  EXPECT_EQ(horizontal->value_set.minimum, 1.0);
  EXPECT_EQ(horizontal->value_set.maximum, 9.0);
  EXPECT_EQ(horizontal->value_set.values, (std::vector<double>{1.0, 2.0}));
  EXPECT_EQ(horizontal->value_set.label, "Set");

  // Under the kind's own marker the values of the linear family are not read.
  const auto own = body_of<VerticalConstraintParameter>(
      "BLOCKVERTICALCONSTRAINTPARAMETER", with({{100, "AcDbBlockVerticalConstraintParameter"}, {305, "d1"}}));
  ASSERT_TRUE(own.has_value());
  EXPECT_EQ(own->text305, "");

  const auto diametric = body_of<DiametricConstraintParameter>(
      "BLOCKDIAMETRICCONSTRAINTPARAMETER", with({{100, "AcDbBlockDiametricConstraintParameter"}, {305, "r"}}));
  ASSERT_TRUE(diametric.has_value());
  EXPECT_EQ(diametric->text305, "r");
  // The radial kind does not share the diametric marker: the same 305 that was read above is
  // passed over for this type.
  const auto radial = body_of<RadialConstraintParameter>(
      "BLOCKRADIALCONSTRAINTPARAMETER", with({{100, "AcDbBlockDiametricConstraintParameter"}, {305, "r"}}));
  ASSERT_TRUE(radial.has_value());
  EXPECT_EQ(radial->text305, "");

  const auto angular = body_of<AngularConstraintParameter>(
      "BLOCKANGULARCONSTRAINTPARAMETER",
      with({{100, "AcDbBlockAngularConstraintParameter"}, {1011, "5"}, {1022, "6"}, {280, "5"}, {131, "4"}}));
  ASSERT_TRUE(angular.has_value());
  // Each point is given by a single coordinate, x in 1011 and y in 1022, so the missing ones must
  // become 0 and neither point may borrow from the other.
  EXPECT_EQ(angular->point1011, (Vector3{5, 0, 0}));
  EXPECT_EQ(angular->point1012, (Vector3{0, 6, 0}));
  // Group 280 holds 5, which shows that a value other than 1 can set the flag.
  EXPECT_TRUE(angular->flag280);
  EXPECT_EQ(angular->value_set.values, (std::vector<double>{4.0}));

  // The shared head is left out, so no AcDbBlockConstraintParameter marker occurs. The handle
  // falls back to 0, and the values under the linear marker are read all the same.
  const auto bare = body_of<AlignedConstraintParameter>("BLOCKALIGNEDCONSTRAINTPARAMETER", linear_values);
  ASSERT_TRUE(bare.has_value());
  EXPECT_EQ(bare->handle330, 0u) << "no constraint subclass";
  EXPECT_EQ(bare->text305, "d1");
}

}  // namespace
}  // namespace kestrand
