// Dynamic-block records read from hand-written pairs into their typed bodies,
// and written back by the codec's DXF writer group for group.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "object_round_trip_support.h"
#include "objects/dynamic_block_records.h"

namespace kestrand {
namespace {

using testing::object_at;
using testing::read_objects;

// Writes each pair as the two lines DXF uses, the code and then the value. The views are copied
// into the result, so they need to live only for the call.
std::string pairs_text(std::initializer_list<std::pair<int, std::string_view>> pairs) {
  std::string out;
  for (const auto& [code, value] : pairs) {
    out += std::to_string(code);
    out += '\n';
    out += value;
    out += '\n';
  }
  return out;
}

// Returns a pointer into `run`, so the caller has to keep the run in a variable for as long as it
// uses the body. Null stands for a missing object, a missing body or a body of another type alike.
template <typename Body>
const Body* typed_body(const testing::ObjectReadRun& run, std::uint64_t handle) {
  const BlockEvaluationObject* object = object_at<BlockEvaluationObject>(run, handle);
  if (object == nullptr || object->typed.get() == nullptr) return nullptr;
  const auto* body = std::get_if<DynamicBlockBody>(&object->typed.get()->record);
  return body ? std::get_if<Body>(body) : nullptr;
}

// The first 5 pair is no hexadecimal number, and the object is found under the second one, 2A. A
// 330 pair has three possible roles: inside the reactor braces it is a reactor, outside them
// before the first marker it is the owner, and after a marker it belongs to the body.
TEST(ObjectDynamicBlock, CommonGroupsAreTakenAsideWhileCollecting) {
  const auto run = read_objects(pairs_text({{0, "BLOCKXYGRIP"}, {5, "XYZ"}, {5, "2A"}, {102, "{ACAD_REACTORS"},
                                            {330, "A"}, {330, "B"}, {102, "}"}, {330, "1F"}, {330, "77"},
                                            {102, "{ACAD_XDICTIONARY"}, {360, "3C"}, {102, "}"},
                                            {100, "AcDbBlockGrip"}, {330, "99"}, {91, "4"}, {91, " 5 "}}));
  ASSERT_EQ(run.error, "");
  const BlockEvaluationObject* object = object_at<BlockEvaluationObject>(run, 0x2A);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->common.reactors, (std::vector<std::uint64_t>{0xA, 0xB}));
  // Of the two loose 330 pairs the first, 1F, is the owner. Neither the later 77 nor the 99 under
  // the marker replaces it.
  EXPECT_EQ(object->common.owner, 0x1Fu);
  EXPECT_EQ(object->common.extension_dictionary, std::optional<std::uint64_t>(0x3C));
  EXPECT_EQ(object->class_name, "AcDbBlockXYGrip");
  const XYGrip* grip = typed_body<XYGrip>(run, 0x2A);
  ASSERT_NE(grip, nullptr);
  EXPECT_EQ(grip->id91, 5) << "the last value, trimmed";
}

TEST(ObjectDynamicBlock, EvaluationExpressionValueByTypeCode) {
  // `type` is the kind as stored, `value` what that kind selects from the pairs, and `id` the
  // expression id, which comes from the first 90.
  struct Case {
    std::vector<std::pair<int, std::string_view>> pairs;
    std::int16_t type;
    EvalValue value;
    std::int32_t id;
  };
  // A kind that cannot be read as a 16-bit number, such as "abc" or 40000, gives -9999 and no
  // value, unlike the user parameter, which keeps the low 16 bits of its kind. For kind 40 group
  // 140 comes before 40. With 90 = 5, 70 = 90, 90 = 17 the id is 5 and the value 17; without the
  // second 90 the one pair serves as both. Kind 70 without a second 70 gives 0, but kind 12
  // without coordinates gives no value at all.
  const std::vector<Case> cases = {
      {{}, -9999, EvalValue{}, 0},
      {{{70, "40"}, {140, "2.5"}, {40, "7"}}, 40, EvalValue{2.5}, 0},
      {{{70, "40"}, {40, "7"}}, 40, EvalValue{7.0}, 0},
      {{{70, "70"}}, 70, EvalValue{std::int16_t{0}}, 0},
      {{{70, "70"}, {70, "12"}}, 70, EvalValue{std::int16_t{12}}, 0},
      {{{90, "5"}, {70, "90"}, {90, "17"}}, 90, EvalValue{std::int32_t{17}}, 5},
      {{{90, "5"}, {70, "90"}}, 90, EvalValue{std::int32_t{5}}, 5},
      {{{70, "11"}, {11, "1"}, {21, "2"}}, 11, EvalValue{Point2Value{1.0, 2.0}}, 0},
      {{{70, "12"}}, 12, EvalValue{}, 0},
      {{{70, "abc"}}, -9999, EvalValue{}, 0},
      {{{70, "40000"}}, -9999, EvalValue{}, 0},
      {{{70, "91"}, {91, "1F"}}, 91, EvalValue{HandleValue{0x1F}}, 0},
      {{{70, "1"}, {1, " text "}}, 1, EvalValue{std::string(" text ")}, 0},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    std::string text = pairs_text({{0, "ACDB_DYNAMICBLOCKPROXYNODE"}, {5, "10"}, {100, "AcDbEvalExpr"}});
    for (const auto& [code, value] : cases[i].pairs) text += pairs_text({{code, value}});
    const auto run = read_objects(text);
    const ProxyNode* node = typed_body<ProxyNode>(run, 0x10);
    ASSERT_NE(node, nullptr) << i;
    EXPECT_EQ(node->expr.value_type, cases[i].type) << i;
    EXPECT_EQ(node->expr.value, cases[i].value) << i;
    EXPECT_EQ(node->expr.expr_id, cases[i].id) << i;
    // No case holds anything that sets this field, so it must read -1 throughout, its state when
    // nothing is given.
    EXPECT_EQ(node->expr.leading_id, -1) << i;
  }
}

TEST(ObjectDynamicBlock, EvaluationGraphNodesAndEdgesByCodeOrder) {
  // Nodes and edges reuse the same codes, so the order of the pairs decides what they are. The
  // second head runs 91, 93, 96 and so is no node. After it, the edge starts at the 92 that is
  // directly followed by 93, 94, 91, 91 and five 92 pairs; the lone 92 before it is skipped. The
  // last head has a single 92 behind it and is dropped.
  const auto run = read_objects(pairs_text({{0, "ACAD_EVALUATION_GRAPH"}, {5, "20"}, {100, "AcDbEvalGraph"},
                                            {96, "5"}, {97, "4"}, {91, "1"}, {93, "32"}, {95, "-1"}, {360, "2A"},
                                            {92, "-1"}, {92, "-1"}, {92, "-1"}, {92, "-1"}, {290, "1"},
                                            {91, "2"}, {93, "abc"}, {96, "-1"}, {360, "2B"}, {92, "0"},
                                            {92, "0"}, {93, "32"}, {94, "0"}, {91, "1"}, {91, "2"}, {92, "-1"},
                                            {92, "-1"}, {92, "-1"}, {92, "-1"}, {92, "-1"}, {92, "0"}, {93, "1"},
                                            {94, "0"}, {91, "1"}, {91, "2"}, {92, "7"}}));
  const EvaluationGraph* graph = typed_body<EvaluationGraph>(run, 0x20);
  ASSERT_NE(graph, nullptr);
  ASSERT_EQ(graph->nodes.size(), 1u) << "a head with 96 in third place is no node";
  EXPECT_EQ(graph->nodes[0].node_index, 1);
  EXPECT_EQ(graph->nodes[0].node_word93, 32);
  EXPECT_EQ(graph->nodes[0].node_word95, -1);
  EXPECT_EQ(graph->nodes[0].object, 0x2Au);
  EXPECT_EQ(graph->nodes[0].edge_ids, (std::array<std::int32_t, 4>{-1, -1, -1, -1}));
  // The 290 pair after the node's four edge ids does not become the node's flag, so the optional
  // stays empty.
  EXPECT_FALSE(graph->nodes[0].flag290);
  ASSERT_EQ(graph->edges.size(), 1u) << "the last edge head is cut short";
  // The ten words keep the order of the pairs: 92, 93, 94, 91, 91 and then the five 92 values. The
  // second word shows 32 for this edge, where the dropped one had 1.
  EXPECT_EQ(graph->edges[0].words, (std::array<std::int32_t, 10>{0, 32, 0, 1, 2, -1, -1, -1, -1, -1}));
  // The 96 inside the broken node head counts as a graph value too, and being later than the 5 at
  // the start it replaces it.
  EXPECT_EQ(graph->value96, -1) << "the last 96";
  EXPECT_EQ(graph->value97, 4);
  // The object also carries a graph outside its typed body. Both are filled from the same pairs,
  // so the first node's handle has to agree with the one checked above.
  const BlockEvaluationObject* object = object_at<BlockEvaluationObject>(run, 0x20);
  ASSERT_TRUE(object->graph);
  EXPECT_EQ(object->graph->nodes.at(0).handle, 0x2Au);
}

TEST(ObjectDynamicBlock, GripVectorFallsBackOnlyWhenTheCodeIsAbsent) {
  struct Case {
    std::vector<std::pair<int, std::string_view>> pairs;
    Vector3 vector;
  };
  // Groups 150 and 160 stand in for 141 and 142 when those are missing, as in the second case. In
  // the third case 141 is present but unreadable: it counts as 0, and the 2 in group 150 is
  // ignored, which gives (1, 0, 0).
  const std::vector<Case> cases = {
      {{{140, "1"}, {141, "2"}, {142, "3"}}, {1, 2, 3}},
      {{{140, "1"}, {150, "2"}, {160, "3"}}, {1, 2, 3}},
      {{{140, "1"}, {141, "x"}, {150, "2"}}, {1, 0, 0}},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    std::string text = pairs_text({{0, "BLOCKFLIPGRIP"}, {5, "30"}, {100, "AcDbBlockGrip"}, {93, "6"},
                                   {100, "AcDbBlockFlipGrip"}});
    for (const auto& [code, value] : cases[i].pairs) text += pairs_text({{code, value}});
    const auto run = read_objects(text);
    const FlipGrip* grip = typed_body<FlipGrip>(run, 0x30);
    ASSERT_NE(grip, nullptr) << i;
    EXPECT_EQ(grip->grip_vector, cases[i].vector) << i;
    EXPECT_EQ(grip->grip.value93, 6) << i;
    // The 6 in group 93 belongs to the grip base. The flip part has a 93 of its own, absent here,
    // and must not pick up the one from the other marker.
    EXPECT_EQ(grip->flip_word, 0) << "93 under the grip base only" << i;
  }
}

TEST(ObjectDynamicBlock, StretchMembersShareOneCursor) {
  // The lists treat unreadable text differently. Handles in 330 keep their place with 0 for "ZZ",
  // while ids in 91 drop "x" and close the gap.
  const auto run = read_objects(pairs_text({{0, "BLOCKSTRETCHACTION"}, {5, "40"}, {100, "AcDbBlockAction"},
                                            {330, "1A"}, {330, "ZZ"}, {91, "7"}, {91, "x"}, {91, "9"},
                                            {100, "AcDbBlockStretchAction"}, {92, "3"}, {301, "UpdatedX"},
                                            {1011, "1"}, {1021, "2"}, {1011, "abc"}, {1021, "4"}, {1011, "5"},
                                            {331, "A"}, {74, "2"}, {94, "5"}, {94, "6"}, {331, "B"}, {94, "7"},
                                            {95, "3"}, {76, "1"}, {280, "300"}}));
  const StretchAction* action = typed_body<StretchAction>(run, 0x40);
  ASSERT_NE(action, nullptr);
  EXPECT_EQ(action->action.handles, (std::vector<std::uint64_t>{0x1A, 0})) << "a text that is no handle stays as 0";
  EXPECT_EQ(action->action.ids, (std::vector<std::int32_t>{7, 9}));
  EXPECT_EQ(action->connections[0].id, 3);
  EXPECT_EQ(action->connections[0].name, "UpdatedX");
  EXPECT_EQ(action->connections[1].id, 0);
  // A 1011 starts a point and the 1021 after it completes it. "abc" becomes 0 but the point stays,
  // giving (0, 4); the last 1011 has no 1021 behind it and adds no point.
  EXPECT_EQ(action->points, (std::vector<Point2Value>{{1, 2}, {0, 4}}));
  ASSERT_EQ(action->handle_entries.size(), 2u);
  // The 94 pairs form one list, 5, 6, 7, wherever they stand among the entries. Handle A has the
  // count 2 in group 74 and takes 5 and 6; handle B has no count and takes nothing.
  EXPECT_EQ(action->handle_entries[0].indices, (std::vector<std::int32_t>{5, 6}));
  EXPECT_EQ(action->handle_entries[1].handle, 0xBu);
  EXPECT_TRUE(action->handle_entries[1].indices.empty());
  ASSERT_EQ(action->id_entries.size(), 1u);
  EXPECT_EQ(action->id_entries[0].id, 3);
  // The id entries go on from where the handle entries stopped, so the count 1 in group 76 yields
  // the third index, 7.
  EXPECT_EQ(action->id_entries[0].indices, (std::vector<std::int32_t>{7}));
  // One byte of 300 remains: 300 - 256 = 44.
  EXPECT_EQ(action->byte280, 44);
}

TEST(ObjectDynamicBlock, PolarStretchWithExtensionDataIsRefused) {
  // A 77 other than 0 announces data the reader does not take in, and it reports an error instead
  // of returning the record without that data.
  const auto refused = read_objects(
      pairs_text({{0, "BLOCKPOLARSTRETCHACTION"}, {5, "41"}, {100, "AcDbBlockPolarStretchAction"}, {77, "1"}}));
  EXPECT_EQ(refused.error, "Not implemented: DXF polar stretch extension data");
  // With 77 = 0 the same type reads. There are three keys in 332 but two counts in 75, and an
  // entry needs both, so the third key is left out. The counts 1 and 0 give the only index, 8, to
  // the first entry.
  const auto read = read_objects(pairs_text({{0, "BLOCKPOLARSTRETCHACTION"}, {5, "41"},
                                             {100, "AcDbBlockPolarStretchAction"}, {77, "0"}, {332, "1"},
                                             {332, "2"}, {332, "3"}, {75, "1"}, {75, "0"}, {76, "8"}}));
  const PolarStretchAction* action = typed_body<PolarStretchAction>(read, 0x41);
  ASSERT_NE(action, nullptr);
  ASSERT_EQ(action->handle_entries.size(), 2u) << "keys beyond the counts are dropped";
  EXPECT_EQ(action->handle_entries[0].indices, (std::vector<std::int32_t>{8}));
}

// The handle entries and the value entries take their runs from one list with
// one cursor: a run past the end is empty but still moves the cursor, and the
// value entries go on from where the handle entries stopped.
TEST(ObjectDynamicBlock, PolarStretchRunsShareOneCursor) {
  // The indices are 7, 8, 9. The first handle entry takes two of them, the count -3 takes none and
  // leaves the cursor where it is, and the first value entry takes the 9 that remains. Moving the
  // cursor back for a negative count would hand out an index twice.
  const auto read = read_objects(pairs_text({{0, "BLOCKPOLARSTRETCHACTION"}, {5, "42"},
                                             {100, "AcDbBlockPolarStretchAction"}, {77, "0"}, {332, "1F"},
                                             {332, "zz"}, {75, "2"}, {75, "-3"}, {98, "2147483648"}, {98, "-7"},
                                             {79, "1"}, {79, "0"}, {76, "7"}, {76, "8"}, {76, "9"}}));
  const PolarStretchAction* action = typed_body<PolarStretchAction>(read, 0x42);
  ASSERT_NE(action, nullptr);
  ASSERT_EQ(action->handle_entries.size(), 2u);
  EXPECT_EQ(action->handle_entries[0].indices, (std::vector<std::int32_t>{7, 8}));
  EXPECT_EQ(action->handle_entries[0].handle, 0x1Fu);
  EXPECT_TRUE(action->handle_entries[1].indices.empty()) << "a negative count takes nothing";
  // "zz" is no handle; it becomes 0 and its entry stays, so later counts still line up with their
  // keys.
  EXPECT_EQ(action->handle_entries[1].handle, 0u);
  ASSERT_EQ(action->id_entries.size(), 2u);
  EXPECT_EQ(action->id_entries[0].indices, (std::vector<std::int32_t>{9}));
  // 2147483648 is one more than the largest signed 32-bit number. It is not wrapped to a negative
  // value, and its entry remains.
  EXPECT_EQ(action->id_entries[0].id, 0) << "a value beyond 32 bits gives 0";
  EXPECT_TRUE(action->id_entries[1].indices.empty());
  EXPECT_EQ(action->id_entries[1].id, -7);
}

TEST(ObjectDynamicBlock, LookupActionCellsAndColumns) {
  // Group 92 times group 93 gives the number of cells, 2 * 3 = 6, and 93 alone the number of
  // columns. The other codes describe one column, apart from 280, which belongs to the action.
  std::string text = pairs_text({{0, "BLOCKLOOKUPACTION"}, {5, "42"}, {100, "AcDbBlockLookupAction"}, {92, "2"},
                                 {93, "3"}, {94, "1"}, {95, "2"}, {96, "3"}, {305, "a"}, {304, "b"}, {282, "1"},
                                 {281, "0"}, {280, "1"}});
  // Seven cells are offered where six fit, so the text "6" must be left out. The temporary string
  // lasts until the end of the statement, by which time pairs_text has copied it.
  for (int i = 0; i < 7; ++i) text += pairs_text({{302, std::to_string(i)}});
  const auto run = read_objects(text);
  const LookupAction* action = typed_body<LookupAction>(run, 0x42);
  ASSERT_NE(action, nullptr);
  EXPECT_EQ(action->cells, (std::vector<std::string>{"0", "1", "2", "3", "4", "5"}));
  ASSERT_EQ(action->columns.size(), 3u);
  EXPECT_EQ(action->columns[0].value94, 1);
  EXPECT_TRUE(action->columns[0].flag282);
  EXPECT_EQ(action->columns[1].text305, "");
  // The members follow 94, 95, 96, 282, 305, 281 and 304, which is not the order of the codes in
  // the record.
  EXPECT_EQ(action->columns[0], (LookupColumn{1, 2, 3, true, "a", false, "b"}));
  EXPECT_TRUE(action->flag280);
  // A negative 92 leaves no room for cells, so "x" is dropped. The column count does not depend on
  // it and still gives three columns.
  const auto negative = read_objects(pairs_text({{0, "BLOCKLOOKUPACTION"}, {5, "43"}, {100, "AcDbBlockLookupAction"},
                                                 {92, "-2"}, {93, "3"}, {302, "x"}}));
  const LookupAction* none = typed_body<LookupAction>(negative, 0x43);
  ASSERT_NE(none, nullptr);
  EXPECT_TRUE(none->cells.empty());
  EXPECT_EQ(none->columns.size(), 3u);
}

TEST(ObjectDynamicBlock, HugeLookupColumnCountIsCappedWithAWarning) {
  // A count from the file must not decide by itself how much is allocated. The reader makes no
  // more columns than the record has pairs under its marker, here 92, 93, 94 and 302, the marker
  // itself not counted.
  const auto run = read_objects(pairs_text({{0, "BLOCKLOOKUPACTION"}, {5, "44"}, {100, "AcDbBlockLookupAction"},
                                            {92, "1"}, {93, "2000000000"}, {94, "7"}, {302, "a"}}));
  ASSERT_EQ(run.error, "");
  const LookupAction* action = typed_body<LookupAction>(run, 0x44);
  ASSERT_NE(action, nullptr);
  // The stated count is kept as read even though the list is shorter, so the two can differ after
  // a cut.
  EXPECT_EQ(action->column_count, 2000000000);
  // No more entries than the four pairs under the record's marker.
  ASSERT_EQ(action->columns.size(), 4u);
  EXPECT_EQ(action->columns[0].value94, 7);
  EXPECT_EQ(action->cells, (std::vector<std::string>{"a"}));
  // back() on an empty list is undefined, hence the fatal check first.
  ASSERT_FALSE(run.document.notifications.entries.empty());
  EXPECT_EQ(run.document.notifications.entries.back().message,
            "DXF: The BLOCKLOOKUPACTION object 0x44 lists more entries than the reader keeps; the rest were left out.");

  // A count that the record's pairs cover is no cut, even where most of its
  // columns take default values; one beyond them is.
  const auto small = read_objects(pairs_text({{0, "BLOCKLOOKUPACTION"}, {5, "45"}, {100, "AcDbBlockLookupAction"},
                                              {92, "1"}, {93, "3"}, {94, "5"}}));
  // Three pairs stand under the marker and three columns are asked for. That is exactly covered,
  // so no notification may appear although two of the columns hold nothing but defaults.
  EXPECT_TRUE(small.document.notifications.entries.empty());
  const LookupAction* covered = typed_body<LookupAction>(small, 0x45);
  ASSERT_NE(covered, nullptr);
  ASSERT_EQ(covered->columns.size(), 3u);
  EXPECT_EQ(covered->columns[0].value94, 5);
  const auto beyond = read_objects(pairs_text({{0, "BLOCKLOOKUPACTION"}, {5, "46"}, {100, "AcDbBlockLookupAction"},
                                               {92, "1"}, {93, "4"}, {94, "5"}}));
  ASSERT_NE(typed_body<LookupAction>(beyond, 0x46), nullptr);
  // Four columns are asked for and again three pairs are present, so one column is lost and the
  // notification is due.
  EXPECT_EQ(typed_body<LookupAction>(beyond, 0x46)->columns.size(), 3u);
  EXPECT_FALSE(beyond.document.notifications.entries.empty());
}

TEST(ObjectDynamicBlock, VisibilityStatesTakeTheirHandlesInTurn) {
  // The states share the list in 332 and take from it in order. On has the count 2 and gets A and
  // B; Off asks for 5 and gets C, all that is left, without being filled up with zeros.
  const auto run = read_objects(pairs_text({{0, "BLOCKVISIBILITYPARAMETER"}, {5, "50"}, {330, "1F"},
                                            {100, "AcDbBlockVisibilityParameter"}, {331, "1F"}, {331, "Q"},
                                            {301, "Visibility1"}, {302, "Shows the states"}, {303, "On"}, {94, "2"},
                                            {303, "Off"}, {94, "5"},
                                            {332, "A"}, {332, "B"}, {332, "C"}, {91, "1"}}));
  ASSERT_EQ(run.error, "");
  const BlockVisibilityParameter* parameter = object_at<BlockVisibilityParameter>(run, 0x50);
  ASSERT_NE(parameter, nullptr);
  EXPECT_EQ(parameter->data.name, "Visibility1");
  EXPECT_EQ(parameter->data.description, "Shows the states");
  EXPECT_EQ(parameter->data.handle, 0x50u);
  EXPECT_EQ(parameter->data.owner, 0x1Fu);
  // "Q" is no handle, yet it keeps its place as 0.
  EXPECT_EQ(parameter->data.entities, (std::vector<std::uint64_t>{0x1F, 0}));
  ASSERT_EQ(parameter->data.states.size(), 2u);
  EXPECT_EQ(parameter->data.states[0].entities, (std::vector<std::uint64_t>{0xA, 0xB}));
  EXPECT_EQ(parameter->data.states[1].entities, (std::vector<std::uint64_t>{0xC})) << "the list ran out";
  ASSERT_NE(parameter->typed.get(), nullptr);
  const auto& body = std::get<VisibilityParameter>(std::get<DynamicBlockBody>(parameter->typed.get()->record));
  // Group 91 sets the second flag. There is no 281 pair, so the first one stays false.
  EXPECT_TRUE(body.second_flag);
  EXPECT_FALSE(body.first_flag);
}

// The second handle list of the states (counts 95, handles 333) keeps its
// own counts and its own place in the list: On takes none of D, E, F and Off
// takes the next two, whatever the counts of the first list (94, 332) are.
TEST(ObjectDynamicBlock, VisibilityStatesTakeTheirSecondHandlesByTheirOwnCounts) {
  // Counts follow their state's 303 name, while the handles stand in two lists at the end. F is
  // offered but claimed by no state: the counts in 95 add up to two.
  const auto run = read_objects(pairs_text({{0, "BLOCKVISIBILITYPARAMETER"}, {5, "51"},
                                            {100, "AcDbBlockVisibilityParameter"}, {303, "On"}, {94, "2"}, {95, "0"},
                                            {303, "Off"}, {94, "1"}, {95, "2"}, {332, "A"}, {332, "B"}, {332, "C"},
                                            {333, "D"}, {333, "E"}, {333, "F"}}));
  ASSERT_EQ(run.error, "");
  const BlockVisibilityParameter* parameter = object_at<BlockVisibilityParameter>(run, 0x51);
  ASSERT_NE(parameter, nullptr);
  ASSERT_EQ(parameter->data.states.size(), 2u);
  EXPECT_EQ(parameter->data.states[0].name, "On");
  EXPECT_EQ(parameter->data.states[0].entities, (std::vector<std::uint64_t>{0xA, 0xB}));
  EXPECT_TRUE(parameter->data.states[0].nodes.empty());
  EXPECT_EQ(parameter->data.states[1].name, "Off");
  EXPECT_EQ(parameter->data.states[1].entities, (std::vector<std::uint64_t>{0xC}));
  EXPECT_EQ(parameter->data.states[1].nodes, (std::vector<std::uint64_t>{0xD, 0xE}));
  // The body beside the record holds the same lists.
  ASSERT_NE(parameter->typed.get(), nullptr);
  // std::get throws if either variant holds something else, so a body of the wrong kind fails the
  // test here.
  const auto& body = std::get<VisibilityParameter>(std::get<DynamicBlockBody>(parameter->typed.get()->record));
  ASSERT_EQ(body.states.size(), 2u);
  EXPECT_TRUE(body.states[0].second_handles.empty());
  EXPECT_EQ(body.states[1].second_handles, (std::vector<std::uint64_t>{0xD, 0xE}));
}

TEST(ObjectDynamicBlock, ValueSetsReadTheirOwnCodes) {
  // Unreadable input is treated by kind of target: the ids fill a fixed array of four, where "x"
  // and the missing pairs read as 0, while the set's value list skips "abc" and ends up with two
  // entries.
  const auto linear = read_objects(pairs_text({{0, "BLOCKLINEARPARAMETER"}, {5, "60"},
                                               {100, "AcDbBlock2PtParameter"}, {91, "8"}, {91, "x"}, {177, "70000"},
                                               {100, "AcDbBlockLinearParameter"}, {96, "2"}, {141, "0.5"},
                                               {142, "10"}, {143, "0.5"}, {144, "1"}, {144, "2"}, {144, "abc"},
                                               {307, "Distance1"}}));
  const LinearParameter* parameter = typed_body<LinearParameter>(linear, 0x60);
  ASSERT_NE(parameter, nullptr);
  // The record has no 140, and the nearby 141 belongs to the value set, so this real stays at 0.
  EXPECT_EQ(parameter->value140, 0.0);
  EXPECT_EQ(parameter->value_set.label, "Distance1");
  EXPECT_EQ(parameter->value_set.flags, 2);
  EXPECT_EQ(parameter->value_set.maximum, 10.0);
  EXPECT_EQ(parameter->value_set.values, (std::vector<double>{1.0, 2.0}));
  EXPECT_EQ(parameter->parameter.ids91, (std::array<std::int32_t, 4>{8, 0, 0, 0}));
  // Sixteen bits of 70000 are kept: 70000 - 65536 = 4464.
  EXPECT_EQ(parameter->parameter.value177, 4464);

  // The codes are divided differently from the polar parameter: 141 is a plain real here, 146 is
  // the first set's minimum and 145 a value of the second set. In the polar parameter 141 and 145
  // are the minimums of its two sets.
  const auto xy = read_objects(pairs_text({{0, "BLOCKXYPARAMETER"}, {5, "61"}, {100, "AcDbBlockXYParameter"},
                                           {141, "4"}, {145, "9"}, {146, "3"}, {410, "Horizontal"}}));
  const XYParameter* xy_parameter = typed_body<XYParameter>(xy, 0x61);
  ASSERT_NE(xy_parameter, nullptr);
  EXPECT_EQ(xy_parameter->value141, 4.0);
  // The set of 96/142.. with its 410 label is the record's second set.
  EXPECT_EQ(xy_parameter->value_set2.minimum, 0.0);
  EXPECT_EQ(xy_parameter->value_set2.values, (std::vector<double>{9.0}));
  EXPECT_EQ(xy_parameter->value_set2.label, "Horizontal");
  EXPECT_EQ(xy_parameter->value_set1.minimum, 3.0);
}

// The one-point parameters take their texts and points from their own marker's groups.
TEST(ObjectDynamicBlock, OnePointParametersReadTheirOwnGroups) {
  // The point stands under the record's own marker. In a two-point record 1011 under
  // AcDbBlock2PtParameter is the end point instead, so the marker decides where the same code
  // goes.
  const auto point = read_objects(pairs_text({{0, "BLOCKPOINTPARAMETER"}, {5, "62"}, {100, "AcDbBlockPointParameter"},
                                              {303, "Position"}, {304, "Location"}, {1011, "1"}, {1021, "2"},
                                              {1031, "3"}}));
  const PointParameter* point_parameter = typed_body<PointParameter>(point, 0x62);
  ASSERT_NE(point_parameter, nullptr);
  EXPECT_EQ(point_parameter->text303, "Position");
  EXPECT_EQ(point_parameter->text304, "Location");
  EXPECT_EQ(point_parameter->point1011, (Vector3{1.0, 2.0, 3.0}));

  // The two points differ by the last digit of their codes alone. Six distinct numbers, 4 to 9,
  // make any swapped coordinate visible.
  const auto base = read_objects(pairs_text({{0, "BLOCKBASEPOINTPARAMETER"}, {5, "63"},
                                             {100, "AcDbBlockBasepointParameter"}, {1011, "4"}, {1021, "5"},
                                             {1031, "6"}, {1012, "7"}, {1022, "8"}, {1032, "9"}}));
  const BasePointParameter* base_parameter = typed_body<BasePointParameter>(base, 0x63);
  ASSERT_NE(base_parameter, nullptr);
  EXPECT_EQ(base_parameter->point1011, (Vector3{4.0, 5.0, 6.0}));
  EXPECT_EQ(base_parameter->point1012, (Vector3{7.0, 8.0, 9.0}));

  // The texts use 303 and 304 as in the point parameter, but the record has a 94 value in place of
  // a point.
  const auto lookup = read_objects(pairs_text({{0, "BLOCKLOOKUPPARAMETER"}, {5, "64"},
                                               {100, "AcDbBlockLookupParameter"}, {94, "3"}, {303, "Lookup1"},
                                               {304, "Table"}}));
  const LookupParameter* lookup_parameter = typed_body<LookupParameter>(lookup, 0x64);
  ASSERT_NE(lookup_parameter, nullptr);
  EXPECT_EQ(lookup_parameter->value94, 3);
  EXPECT_EQ(lookup_parameter->text303, "Lookup1");
  EXPECT_EQ(lookup_parameter->text304, "Table");
}

TEST(ObjectDynamicBlock, WrittenRecordsEqualTheirInput) {
  // Each record is complete, with zero values and counts written out, because the result is
  // compared as a whole list of groups. The counts must agree with what follows them: in the
  // stretch record 74 = 2 and 76 = 1 account for the three 94 indices, 0, 1 and 2, and in the
  // linear parameter 175 = 2 covers the two 144 values.
  const std::vector<std::string> records = {
      pairs_text({{0, "BLOCKXYGRIP"}, {5, "1A"}, {102, "{ACAD_REACTORS"}, {330, "2F"}, {102, "}"}, {330, "1F"},
                  {100, "AcDbEvalExpr"}, {90, "7"}, {98, "33"}, {99, "114"}, {100, "AcDbBlockElement"},
                  {300, "Grip1"}, {98, "33"}, {99, "114"}, {1071, "0"}, {100, "AcDbBlockGrip"}, {91, "1"},
                  {92, "2"}, {1010, "1.5"}, {1020, "2.5"}, {1030, "0"}, {280, "1"}, {93, "0"},
                  {100, "AcDbBlockXYGrip"}}),
      pairs_text({{0, "BLOCKLINEARPARAMETER"}, {5, "1B"}, {330, "1F"}, {100, "AcDbEvalExpr"}, {90, "3"},
                  {98, "33"}, {99, "114"}, {1, ""}, {70, "40"}, {140, "2.5"}, {100, "AcDbBlockElement"},
                  {300, "Distance1"}, {98, "33"}, {99, "114"}, {1071, "0"}, {100, "AcDbBlockParameter"},
                  {280, "1"}, {281, "0"}, {100, "AcDbBlock2PtParameter"}, {1010, "0"}, {1020, "0"}, {1030, "0"},
                  {1011, "10"}, {1021, "0"}, {1031, "0"}, {170, "4"}, {91, "1"}, {91, "2"}, {91, "0"}, {91, "0"},
                  {171, "1"}, {92, "4"}, {301, "UpdatedBase"}, {172, "0"}, {173, "0"}, {174, "0"}, {177, "0"},
                  {100, "AcDbBlockLinearParameter"}, {305, "Distance"}, {306, ""}, {140, "10"}, {307, "Set"},
                  {96, "2"}, {141, "1"}, {142, "20"}, {143, "1"}, {175, "2"}, {144, "5"}, {144, "6"}}),
      // A rotation parameter: its two points and ids come from the AcDbBlock2PtParameter
      // groups, its own 1011 point from its own marker's groups.
      pairs_text({{0, "BLOCKROTATIONPARAMETER"}, {5, "2C"}, {330, "1F"}, {100, "AcDbEvalExpr"}, {90, "5"},
                  {98, "33"}, {99, "114"}, {1, ""}, {70, "40"}, {140, "0.5"}, {100, "AcDbBlockElement"},
                  {300, "Angle1"}, {98, "33"}, {99, "114"}, {1071, "0"}, {100, "AcDbBlockParameter"},
                  {280, "1"}, {281, "0"}, {100, "AcDbBlock2PtParameter"}, {1010, "1"}, {1020, "2"}, {1030, "0"},
                  {1011, "4"}, {1021, "5"}, {1031, "0"}, {170, "4"}, {91, "3"}, {91, "4"}, {91, "0"}, {91, "0"},
                  {171, "1"}, {92, "6"}, {301, "UpdatedAngle"}, {172, "0"}, {173, "0"}, {174, "0"}, {177, "0"},
                  {100, "AcDbBlockRotationParameter"}, {305, "Angle"}, {306, ""}, {1011, "7"}, {1021, "8"},
                  {1031, "0"}, {140, "0.25"}, {307, "Set"}, {96, "2"}, {141, "0"}, {142, "3"}, {143, "0.5"},
                  {175, "1"}, {144, "1.5"}}),
      pairs_text({{0, "BLOCKSTRETCHACTION"}, {5, "1C"}, {330, "1F"}, {100, "AcDbEvalExpr"}, {90, "4"},
                  {98, "33"}, {99, "114"}, {100, "AcDbBlockElement"}, {300, "Stretch"}, {98, "33"}, {99, "114"},
                  {1071, "0"}, {100, "AcDbBlockAction"}, {70, "1"}, {91, "3"}, {71, "1"}, {330, "2A"},
                  {1010, "1"}, {1020, "2"}, {1030, "0"}, {100, "AcDbBlockStretchAction"}, {92, "3"}, {93, "3"},
                  {301, "UpdatedX"}, {302, "UpdatedY"}, {72, "1"}, {1011, "1"}, {1021, "2"}, {73, "1"},
                  {331, "2A"}, {74, "2"}, {94, "0"}, {94, "1"}, {75, "1"}, {95, "3"}, {76, "1"}, {94, "2"},
                  {140, "0"}, {141, "0"}, {280, "0"}}),
      pairs_text({{0, "ACAD_EVALUATION_GRAPH"}, {5, "1D"}, {330, "1F"}, {100, "AcDbEvalGraph"}, {96, "2"},
                  {97, "2"}, {91, "0"}, {93, "32"}, {95, "1"}, {360, "1A"}, {92, "-1"}, {92, "-1"}, {92, "0"},
                  {92, "-1"}, {92, "0"}, {93, "32"}, {94, "0"}, {91, "0"}, {91, "1"}, {92, "-1"}, {92, "-1"},
                  {92, "-1"}, {92, "-1"}, {92, "-1"}}),
      pairs_text({{0, "ACDB_BLOCKREPRESENTATION_DATA"}, {5, "1E"}, {330, "1F"},
                  {100, "AcDbBlockRepresentationData"}, {70, "1"}, {340, "2B"}}),
  };
  for (const std::string& record : records) {
    // The first 40 characters are enough to show the type name and the handle of the record that
    // failed.
    EXPECT_EQ(testing::round_trip_groups(record), testing::normal_groups(record)) << record.substr(0, 40);
  }
}

}  // namespace
}  // namespace kestrand
