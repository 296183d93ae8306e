// Dynamic blocks: the group cursor, the evaluation-graph reader, node values,
// property texts, representation data and the properties of a reference.
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include <chrono>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "vorn/doc/drawing.h"
#include "vorn/doc/dynblock_graph.h"
#include "vorn/doc/dynblock_properties.h"

namespace vorn::doc {
namespace {

using Groups = std::vector<RawGroup>;
using RV = RepresentationValue;

// A drawing with one dynamic block "DOOR" whose BLOCK_RECORD (handle 10) has
// the extension dictionary 11 naming the evaluation graph 12, and a reference
// (handle 50) in model space.
class DynBlockFixture : public ::testing::Test {
 protected:
  // gtest builds a new fixture object for each test, so a test may change the drawing freely and
  // nothing carries over to the next one. Within one test the changes do add up, which is why
  // several tests that loop over cases cut the kept objects back at the start of a round.
  Drawing drawing = Drawing::new_default();

  // Leaves the graph object itself out: dictionary 11 already points at handle 12, but nothing is
  // kept under that handle until a test calls set_graph. The dictionary is the first object added,
  // and tests depend on that position: they rewrite kept_objects[0] or call resize(1) to drop
  // everything but it. Adding another object before it here would break them.
  void SetUp() override {
    Block block;
    block.name = "Door";
    // A base point away from the origin makes its use visible: a point parameter at (5, 7) is
    // measured as (3, 4), and a graph without nodes reports (2, 3, 0) as its own base point.
    block.base_point = {2, 3, 0};
    drawing.blocks.insert(block);
    ObjectsPart& objects = drawing.objects_mut();
    // The key carries the block name in upper case although the block is called "Door". The
    // extension dictionary is set through the same key two lines below, so both spellings have to
    // stay equal or the link lands on another record.
    objects.record_extras[{"BLOCK_RECORD", "DOOR"}] = SymbolRecordRef{Handle{0x10}, std::nullopt, {}};
    // Leads from handle 10 back to the block's name. The path from a reference to its stored
    // values passes a record whose first group 340 holds this handle, and the representation takes
    // its block name from here; a test that turns this entry into a layer gets no representation
    // at all.
    objects.referenced_records[Handle{0x10}] = SymbolName{"BLOCK_RECORD", "Door"};
    objects.record_extras[{"BLOCK_RECORD", "DOOR"}].links.extension_dictionary = Handle{0x11};
    // A dictionary entry is a name in group 3 directly followed by a pointer. The lower-case name
    // and the soft pointer code 350 are deliberate variations: tests that keep this dictionary as
    // it is rely on the name matching without regard to case and on 350 being accepted as well as
    // 360.
    add_object("DICTIONARY", 0x11, {{"acad_enhancedblock", 3}, {"12", 350}});
    Insert insert;
    insert.block_name = "DOOR";
    // The negative X scale separates "multiply by the scale" from "multiply by its absolute
    // value": a distance of 13 must show as 26.0000, not -26.0000. Y stays at 1, so a mix-up of
    // the two scales shows in the XY and point properties.
    insert.scale = {-2, 1, 1};
    Entity entity{insert, {}, Handle{0x50}};
    drawing.model.insert(entity);
  }

  // Appends without looking for an object that already has the handle. A test that wants to
  // replace an object must first remove the old one (pop_back, resize or erase), or two objects
  // with one handle are kept.
  void add_object(std::string type, std::uint64_t handle, Groups groups) {
    drawing.objects_mut().kept_objects.push_back(
        KeptObject{std::move(type), std::move(groups), Handle{handle}});
  }

  // The graph object listing the node handles.
  void set_graph(std::vector<std::uint64_t> nodes) {
    // The node handles are written the way the reader expects them, as hexadecimal text in group
    // 360: 0x1000 becomes "1000". An object for a listed handle may be added before or after this
    // call, or not at all, since the graph refers to its nodes by handle alone.
    Groups groups = {{"AcDbEvalGraph", 100}};
    for (std::uint64_t node : nodes) {
      // A 64-bit value takes at most 16 hexadecimal digits, so 32 bytes hold any handle with its
      // terminator.
      char text[32];
      std::snprintf(text, sizeof text, "%llX", static_cast<unsigned long long>(node));
      groups.push_back({text, 360});
    }
    // The type name is in lower case on purpose; graphs built here load, so the object type is
    // compared without regard to case.
    add_object("acad_evaluation_graph", 0x12, groups);
  }

  // Gives the three sections that open a parameter node: the id in group 90, the name in 300 and
  // the show flag in 280. Callers append the sections of their own kind after it. With show false
  // a node still takes part in the graph, for example as the input of a lookup table, but it adds
  // no entry to the property list.
  static Groups node_header(std::int32_t id, const char* name, bool show) {
    return {{"AcDbEvalExpr", 100}, {std::to_string(id), 90},    {"AcDbBlockElement", 100},
            {name, 300},           {"AcDbBlockParameter", 100}, {show ? "1" : "0", 280}};
  }
};

// Follows one cursor through its rules. A search starts at the position after the last found
// group; a hit moves that position, a miss leaves it where it was, and both add the groups looked
// at to a running total. Once the total reaches the budget, every further read gives the empty
// value of its type.
TEST(GroupCursor, FindsForwardAndSpendsBudget) {
  Groups groups = {{"1", 70}, {" 12 ", 90}, {"x", 1}, {"2.5 ", 40}, {"7", 90}};
  GroupCursor cursor = GroupCursor::over(groups);
  // The budget grows with the list: 16 looks per group plus a fixed 1024, here 16 x 5 + 1024 =
  // 1104. Long lists can thus be read in full while repeated misses over the same groups still
  // come to an end.
  EXPECT_EQ(cursor.budget, 16u * 5u + 1024u);
  // The search looks at the 70 and then at the 90, so two groups are counted and the position
  // becomes 2. The blanks around " 12 " are ignored when the number is read.
  EXPECT_EQ(cursor.int_value(90), 12);
  EXPECT_EQ(cursor.examined, 2u);  // the groups looked at, the found one included
  EXPECT_EQ(cursor.next, 2u);
  // Continues at index 2, passes the group 1 there and finds the 40 at index 3, which leaves just
  // the last group ahead of the cursor.
  EXPECT_EQ(cursor.real(40), 2.5);
  EXPECT_EQ(cursor.text(1), "");  // already passed
  // Still found because the failed search for group 1 did not move the position. Without that rule
  // one absent optional group would make everything after it unreadable.
  EXPECT_EQ(cursor.int_value(90), 7);

  // The fields are the groups, the next position, the count examined and the budget. The first
  // failed search uses five of the six looks; the second can take one more and then stops with the
  // budget spent. From there on even the group 70 at index 0 is not reached, although the position
  // is still 0.
  GroupCursor small{groups, 0, 0, 6};
  EXPECT_EQ(small.int_value(999), 0);  // examines all five
  EXPECT_EQ(small.examined, 5u);
  EXPECT_EQ(small.next, 0u);
  EXPECT_EQ(small.int_value(999), 0);
  EXPECT_TRUE(small.spent());
  EXPECT_EQ(small.int_value(70), 0);  // present, but the budget is spent
  // A miss at the end of the list still counts one group.
  GroupCursor at_end{groups, 5, 0, 100};
  // Position 5 is past the last of the five groups, so there is nothing to look at, yet the miss
  // costs one. A loop that keeps asking at the end of the list therefore also runs the budget down
  // instead of going on for as long as a claimed count says.
  EXPECT_EQ(at_end.int_value(70), 0);
  EXPECT_EQ(at_end.examined, 1u);

  // Both numbers are out of range for their type: 1e400 exceeds the largest double, and 2147483648
  // is one more than a 32-bit signed integer can hold. They read as 0 and are not clamped to the
  // nearest limit.
  Groups bad = {{"1e400", 40}, {"2147483648", 90}};
  GroupCursor values = GroupCursor::over(bad);
  EXPECT_EQ(values.real(40), 0.0);
  EXPECT_EQ(values.int_value(90), 0);
}

// A marker group (code 100) opens a section and is not part of that section's groups. Groups ahead
// of the first marker form a section with an empty marker, and a marker at the very end still
// gives a section, an empty one. Four groups with two markers thus make three sections.
TEST(DynGraph, SubclassSectionsAndGraphReal) {
  Groups groups = {{"a", 1}, {"AcDbX", 100}, {"b", 2}, {"AcDbY", 100}};
  auto sections = split_subclass_sections(groups);
  ASSERT_EQ(sections.size(), 3u);
  EXPECT_EQ(sections[0].marker, "");
  EXPECT_EQ(sections[1].marker, "AcDbX");
  EXPECT_EQ(sections[1].groups.size(), 1u);
  EXPECT_TRUE(sections[2].groups.empty());

  // The code passed is 141 while the groups read are 144, three above it. The value sets elsewhere
  // in these tests keep the same distance between the code of the minimum and that of the listed
  // values: 146 and 149 for XY, 145 and 148 for the polar angle.
  Groups reals = {{" 12.5 ", 144}, {"abc", 144}, {"3", 144}};
  GroupCursor cursor = GroupCursor::over(reals);
  EXPECT_EQ(parse_graph_real(cursor, 141), 12.5);
  // The unreadable text gives no value but is used up, so the next call moves on to "3". A value
  // list containing such an entry loses that entry and keeps those after it.
  EXPECT_EQ(parse_graph_real(cursor, 141), std::nullopt);
  EXPECT_EQ(parse_graph_real(cursor, 141), 3.0);
}

// Walks through the ways a block can end up without a graph: the dictionary names handle 12 with
// no object behind it, the block name is unknown, the object behind 12 has another type, or the
// drawing holds no kept objects. All of them give an empty result; none is reported as an error.
TEST_F(DynBlockFixture, NoGraphCases) {
  EXPECT_FALSE(load_block_evaluation_graph(drawing, "DOOR").has_value());  // graph object missing
  EXPECT_FALSE(load_block_evaluation_graph(drawing, "Window").has_value());
  add_object("XRECORD", 0x12, {});
  EXPECT_FALSE(load_block_evaluation_graph(drawing, "DOOR").has_value());  // not a graph
  // A drawing without its part of kept objects has no block record data at all.
  Drawing bare = drawing;
  // The pointer is cleared in a copy, so the lookups must cope with a null objects part
  // themselves; the fixture's drawing keeps its own.
  bare.objects = nullptr;
  EXPECT_FALSE(block_record_xdict_handle(bare, "DOOR").has_value());
  EXPECT_FALSE(load_block_evaluation_graph(bare, "DOOR").has_value());
}

TEST_F(DynBlockFixture, EnhancedBlockEntryMustBeFollowedByAHandle) {
  // With the graph object present, a failed load in this test can come from the dictionary entry
  // alone.
  set_graph({});
  // Only the first entry counts, even when a later one would be valid.
  const Groups dictionaries[] = {
      {{"ACAD_ENHANCEDBLOCK", 3}, {"12", 340}, {"ACAD_ENHANCEDBLOCK", 3}, {"12", 360}},
      {{"ACAD_ENHANCEDBLOCK", 3}},
      {{"ACAD_ENHANCEDBLOCK", 3}, {"1G", 360}, {"ACAD_ENHANCEDBLOCK", 3}, {"12", 360}},
      {{"ACAD_ENHANCEDBLOCKS", 3}, {"12", 360}},
  };
  for (const Groups& groups : dictionaries) {
    // Swaps the groups of the fixture's dictionary in place, at index 0, so the rest of the path
    // stays the same from case to case. The rejected forms are a pointer of code 340, a name with
    // nothing after it, a handle text with a letter that is no hexadecimal digit, and a name that
    // is longer by one letter.
    drawing.objects_mut().kept_objects[0].groups = groups;
    EXPECT_FALSE(load_block_evaluation_graph(drawing, "DOOR").has_value()) << groups.size();
  }
  // The same path with a proper entry loads, blanks around the handle included, which shows that
  // the failures above came from the entries and not from the setup.
  drawing.objects_mut().kept_objects[0].groups = {{"ACAD_ENHANCEDBLOCK", 3}, {" 12 ", 360}};
  EXPECT_TRUE(load_block_evaluation_graph(drawing, "DOOR").has_value());
  // The other way round: a valid first entry decides, a later entry that is
  // broken or names no object is never looked at.
  const Groups first_valid[] = {
      {{"ACAD_ENHANCEDBLOCK", 3}, {"12", 360}, {"ACAD_ENHANCEDBLOCK", 3}},
      {{"ACAD_ENHANCEDBLOCK", 3}, {"12", 360}, {"acad_enhancedblock", 3}, {"99", 360}},
      {{"ACAD_ENHANCEDBLOCK", 3}, {"12", 350}, {"ACAD_ENHANCEDBLOCK", 3}, {"1G", 360}},
  };
  for (const Groups& groups : first_valid) {
    drawing.objects_mut().kept_objects[0].groups = groups;
    EXPECT_TRUE(load_block_evaluation_graph(drawing, "DOOR").has_value()) << groups.size();
  }
}

// The payloads of the action kinds, each from its own section and cursor:
// counted lists that claim more items than are present, the cursor's order
// (a group before the one just found is not seen again) and the base-point
// data shared by scale and rotate actions.
TEST_F(DynBlockFixture, ActionPayloadsReadFromTheirOwnSections) {
  // One node per action kind. The handles are listed in the order in which the objects are added
  // below, and the indexes 0 to 4 into graph->actions rely on that order.
  set_graph({0x40, 0x41, 0x42, 0x43, 0x44});
  // The section that all these actions share. Group 71 is the count of selected handles, which
  // would follow as groups 330; with 0 none are expected. The position follows in 1010 and 1020.
  const Groups action = {{"AcDbEvalExpr", 100}, {"9", 90},  {"AcDbBlockAction", 100},
                         {"0", 70},             {"0", 71},  {"0", 1010},
                         {"0", 1020}};
  auto node = [&](const char* type, std::uint64_t handle, const Groups& tail) {
    Groups groups = action;
    groups.insert(groups.end(), tail.begin(), tail.end());
    add_object(type, handle, groups);
  };
  // A connection is a node id followed by a property name: 92 with 301, then 93 with 302. Group 72
  // claims four frame points where two are present. Of the two claimed entries "zz" is no handle
  // and is dropped without using up the 74 and the two 94 that follow "2B"; otherwise that entry
  // would lose its indexes 0 and 1.
  node("BLOCKSTRETCHACTION", 0x40,
       {{"AcDbBlockStretchAction", 100}, {"4", 92},   {"UpdatedX", 301}, {"4", 93},   {"UpdatedY", 302},
        {"4", 72},                       {"1", 1011}, {"2", 1021},       {"3", 1011}, {"4", 1021},
        {"2", 73},                       {"zz", 331}, {"2B", 331},       {"2", 74},   {"0", 94},
        {"1", 94},                       {"0", 75},   {"2", 140},        {"0.5", 141}});
  // The polar kind uses 140 and 141 in the opposite roles to the plain stretch: its multiplier is
  // 141 and its angle offset 140. Since 140 comes first here, reading the multiplier moves the
  // cursor past it.
  node("BLOCKPOLARSTRETCHACTION", 0x41,
       {{"AcDbBlockPolarStretchAction", 100}, {"4", 92}, {"UpdatedDistance", 301}, {"0", 73}, {"1", 72},
        {"2C", 331}, {"0", 74}, {"1", 78}, {"0", 98}, {"1", 79}, {"5", 76}, {"3", 140}, {"7", 141}});
  // The base-point section holds two connections (92 with 301, 93 with 302), a first point in 1011
  // to 1031, the dependent flag in 280 and a second point in 1012 to 1032. Scale and rotate nodes
  // both start from this list, so one expected value serves for both.
  const Groups base = {{"AcDbBlockActionWithBasePt", 100},
                       {"4", 92},
                       {"Distance", 301},
                       {"0", 93},
                       {"", 302},
                       {"1", 1011},
                       {"2", 1021},
                       {"3", 1031},
                       {"1", 280},
                       {"4", 1012},
                       {"5", 1022},
                       {"6", 1032}};
  Groups scale = base;
  // The scale section adds three connections in the pairs 94/303, 95/304 and 96/305. They are
  // appended to the two of the base-point section, which makes five in a fixed order; an unused
  // one keeps its place as node 0 with an empty name.
  scale.insert(scale.end(), {{"AcDbBlockScaleAction", 100},
                             {"4", 94},
                             {"XScale", 303},
                             {"4", 95},
                             {"YScale", 304},
                             {"0", 96},
                             {"", 305}});
  node("BLOCKSCALEACTION", 0x42, scale);
  Groups rotate = base;
  // The name "early" stands before the node id. Reading the id in 94 moves the cursor beyond it,
  // so the name that is found is the one belonging to the id.
  rotate.insert(rotate.end(), {{"AcDbBlockRotationAction", 100}, {"early", 303}, {"4", 94}, {"AngleDelta", 303}});
  node("BLOCKROTATEACTION", 0x43, rotate);
  // Only the pair 92/301 is given, but four connections are reported. The row spacing is 140 and
  // the column spacing 141, read in that order, so the 9 in front of the 6 is passed over and the
  // 8 after it is taken.
  node("BLOCKARRAYACTION", 0x44,
       {{"AcDbBlockArrayAction", 100}, {"4", 92}, {"Rows", 301}, {"9", 141}, {"6", 140}, {"8", 141}});

  auto graph = load_block_evaluation_graph(drawing, "DOOR");
  // ASSERT ends the test function on failure where EXPECT would go on. It is used wherever the
  // following lines dereference an optional or index a vector, which would be undefined on an
  // empty one.
  ASSERT_TRUE(graph.has_value());
  ASSERT_EQ(graph->actions.size(), 5u);
  const DynAction& stretch = graph->actions[0];
  EXPECT_EQ(stretch.kind, DynActionKind::Stretch);
  EXPECT_EQ(stretch.connections, (std::vector<DynConnection>{{4, "UpdatedX"}, {4, "UpdatedY"}}));
  // Two of the four frame points are present: no corners at the origin.
  EXPECT_EQ(stretch.frame, (std::vector<Vec2>{{1, 2}, {3, 4}}));
  // The entry whose handle text is not a handle is left out.
  EXPECT_EQ(stretch.entries, (std::vector<DynStretchEntry>{{Handle{0x2B}, {0, 1}}}));
  EXPECT_EQ(stretch.multiplier, 2.0);
  EXPECT_EQ(stretch.angle_offset, 0.5);

  const DynAction& polar = graph->actions[1];
  EXPECT_EQ(polar.kind, DynActionKind::PolarStretch);
  // The number of connections depends on the action kind and not on the groups present: of the
  // six, one is filled and the last is checked to be the blank pair. Code that indexes them by
  // position can count on the full number.
  ASSERT_EQ(polar.connections.size(), 6u);
  EXPECT_EQ(polar.connections[0], (DynConnection{4, "UpdatedDistance"}));
  EXPECT_EQ(polar.connections[5], (DynConnection{0, ""}));
  EXPECT_TRUE(polar.frame.empty());
  EXPECT_EQ(polar.rotate_only, std::vector<Handle>{Handle{0x2C}});
  // The multiplier (141) is read first; the angle offset (140) lies before it.
  EXPECT_EQ(polar.multiplier, 7.0);
  EXPECT_EQ(polar.angle_offset, 0.0);

  // The fields are the first point, the dependent flag and the second point, matching groups 1011
  // to 1031, 280 and 1012 to 1032 of the shared section.
  const DynActionBasePoint expected_base{{1, 2, 3}, true, {4, 5, 6}};
  const DynAction& scale_action = graph->actions[2];
  EXPECT_EQ(scale_action.connections, (std::vector<DynConnection>{
                                          {4, "Distance"}, {0, ""}, {4, "XScale"}, {4, "YScale"}, {0, ""}}));
  EXPECT_EQ(scale_action.base_point, expected_base);
  const DynAction& rotate_action = graph->actions[3];
  ASSERT_EQ(rotate_action.connections.size(), 3u);
  EXPECT_EQ(rotate_action.connections[2], (DynConnection{4, "AngleDelta"}));  // the 303 after the 94
  EXPECT_EQ(rotate_action.base_point, expected_base);
  const DynAction& array = graph->actions[4];
  EXPECT_EQ(array.connections.size(), 4u);
  EXPECT_EQ(array.row_spacing, 6.0);
  EXPECT_EQ(array.column_spacing, 8.0);  // the 141 after the 140
}

TEST_F(DynBlockFixture, EmptyGraphKeepsBasePointAndDuplicatesCountOnce) {
  set_graph({});
  // The block name is given with blanks around it and in lower case; it is trimmed and folded
  // before the lookup. A graph that lists no nodes is still a graph, and its base point comes from
  // the block definition.
  auto graph = load_block_evaluation_graph(drawing, " door ");
  ASSERT_TRUE(graph.has_value());
  EXPECT_TRUE(graph->parameters.empty());
  EXPECT_EQ(graph->base_point, (Point3{2, 3, 0}));

  // The empty graph is the last object added, so pop_back removes exactly that one and handle 12
  // is free for the next graph.
  drawing.objects_mut().kept_objects.pop_back();
  // Handle 20 is listed twice and must give one action. Counting it twice would double whatever
  // that action does to the geometry.
  set_graph({0x20, 0x20, 0x21, 0x22});
  // The 1070 between y and z breaks the point: z is taken only from the group right after y, so it
  // stays 0 and the 3 is ignored. Group 71 claims one selected handle, the 330 naming the
  // reference. In the move section 140 is the multiplier, and the 141 in front of it is already
  // behind the cursor when the angle offset is sought.
  add_object("BlockMoveAction", 0x20,
             {{"AcDbBlockAction", 100},
              {"0", 70},
              {"1", 71},
              {"50", 330},
              {"1", 1010},
              {"2", 1020},
              {"9", 1070},
              {"3", 1030},
              {"AcDbBlockMoveAction", 100},
              {"41", 141},
              {"40", 140},
              {"7", 92},
              {"UpdatedX", 301}});
  add_object("BLOCKGRIP", 0x21, {{"AcDbBlockGrip", 100}, {"4", 1010}, {"5", 1020}, {"6", 1030}});
  add_object("FOOGRIPS", 0x22, {});
  graph = load_block_evaluation_graph(drawing, "DOOR");
  ASSERT_TRUE(graph.has_value());
  ASSERT_EQ(graph->actions.size(), 1u);
  const DynAction& move = graph->actions[0];
  EXPECT_EQ(move.kind, DynActionKind::Move);
  EXPECT_EQ(move.selection, std::vector<Handle>{Handle{0x50}});
  EXPECT_EQ(move.location, (Point3{1, 2, 0}));  // the z group does not follow y directly
  EXPECT_EQ(move.multiplier, 40.0);
  EXPECT_EQ(move.angle_offset, 0.0);  // 141 lies before 140
  // A move has two connections, one for x and one for y in this order of the pairs; with only one
  // pair present the second is node 0 with an empty name.
  ASSERT_EQ(move.connections.size(), 2u);
  EXPECT_EQ(move.connections[0], (DynConnection{7, "UpdatedX"}));
  EXPECT_EQ(move.connections[1], (DynConnection{0, ""}));
  // Both grip-like types are listed in other_nodes, but one of them alone counts as a grip with a
  // location: "BLOCKGRIP", which has a grip section. "FOOGRIPS" has no groups and a name ending in
  // S, and it is merely noted by its type.
  EXPECT_EQ(graph->grips.size(), 1u);
  EXPECT_EQ(graph->grip_locations[0].point, (Point3{4, 5, 6}));
  EXPECT_EQ(graph->other_nodes, (std::vector<std::string>{"BLOCKGRIP", "FOOGRIPS"}));
}

// The largest walk through the reader: three parameters, two lookup tables and an action of no
// known kind are read from groups, then the same graph is used for node values, property texts and
// finally the property list of the reference. The later stages use the numbers set up here, above
// all the distance 13 and the X scale -2.
TEST_F(DynBlockFixture, ParametersAndLookupAction) {
  set_graph({0x30, 0x31, 0x32, 0x33, 0x34, 0x35});
  Groups linear = node_header(1, "Width", true);
  // The second point (3, 4, 12) is chosen so that the distance from the origin is a whole number:
  // 9 + 16 + 144 = 169, and its root is 13. Leaving out z would give 5, which happens to be a cell
  // of the lookup table below and would turn the result into "Small".
  Groups two_point = {{"AcDbBlock2PtParameter", 100},
                      {"0", 1010},
                      {"0", 1020},
                      {"0", 1030},
                      {"3", 1011},
                      {"4", 1021},
                      {"12", 1031},
                      {"7", 170},
                      {"5", 91},
                      {"0", 91},
                      {"0", 91},
                      {"0", 91},
                      {"0", 91}};
  linear.insert(linear.end(), two_point.begin(), two_point.end());
  // The value set follows the labels: kind flags in 96, minimum 141, maximum 142, increment 143,
  // then the count 175 and the listed values in 144. The count covers the unreadable "abc" too, so
  // three claimed items give the two values 1 and 2.
  Groups linear_own = {{"AcDbBlockLinearParameter", 100},
                       {"Distance1", 305},
                       {"desc", 306},
                       {"x", 307},
                       {"8", 96},
                       {"1", 141},
                       {"9", 142},
                       {"1", 143},
                       {"3", 175},
                       {"1", 144},
                       {"abc", 144},
                       {"2", 144}};
  linear.insert(linear.end(), linear_own.begin(), linear_own.end());
  add_object("BLOCKLINEARPARAMETER", 0x30, linear);

  Groups visibility = node_header(2, "Vis", true);
  // Group 93 occurs in both sections with different meanings: in the one-point section it is the
  // linked node id, here "+12" with a sign that is accepted, and in the visibility section it is
  // something else. Reading each section with a cursor of its own keeps them apart.
  Groups vis_own = {{"AcDbBlock1PtParameter", 100},
                    {"0", 1010},
                    {"0", 1020},
                    {"+12", 93},
                    {"AcDbBlockVisibilityParameter", 100},
                    {"Visibility1", 301},
                    {"", 302},
                    {"0", 93},
                    {"2", 92},
                    {"Open", 303},
                    {"0", 94},
                    {"0", 95},
                    {"Closed", 303},
                    {"0", 94},
                    {"0", 95}};
  visibility.insert(visibility.end(), vis_own.begin(), vis_own.end());
  add_object("BLOCKVISIBILITYPARAMETER", 0x31, visibility);

  Groups lookup = node_header(3, "Lookup", true);
  // A lone "-" is no number, so the parameter has no linked node at all; it does not get a link to
  // node 0.
  Groups lookup_own = {{"AcDbBlock1PtParameter", 100},    {"0", 1010},   {"0", 1020}, {"-", 93},
                       {"AcDbBlockLookupParameter", 100}, {"Size", 303}, {"", 304}};
  lookup.insert(lookup.end(), lookup_own.begin(), lookup_own.end());
  add_object("BLOCKLOOKUPPARAMETER", 0x32, lookup);

  // Lookup table: an input column (the linear distance) and the lookup column.
  Groups table = {{"AcDbEvalExpr", 100},
                  {"9", 90},
                  {"AcDbBlockLookupAction", 100},
                  {"2", 92},
                  {"2", 93},
                  {"", 301},
                  {"13.0000001", 302},
                  {"Big", 302},
                  {"5", 302},
                  {"Small", 302},
                  {"", 303},
                  {"1", 94},
                  {"0", 282},
                  {"Distance", 305},
                  {"", 304},
                  {"", 303},
                  {"3", 94},
                  {"1", 282},
                  {"LookupString", 305},
                  {"Other", 304}};
  add_object("BLOCKLOOKUPACTION", 0x33, table);
  // Claims 2 x 3 = 6 cells but has five. The last row simply ends early and is not padded, so code
  // that indexes a row by column must allow for short rows.
  Groups short_table = {{"AcDbBlockLookupAction", 100},
                        {"2", 92},
                        {"3", 93},
                        {"", 301},
                        {"a", 302},
                        {"b", 302},
                        {"c", 302},
                        {"d", 302},
                        {"e", 302}};
  add_object("BLOCKLOOKUPACTION", 0x34, short_table);
  // An unknown action type is kept under its upper-cased name, with the selection and position
  // from the shared action section. It has no connections, since their number and group codes
  // depend on the kind.
  add_object("BlockFooAction", 0x35,
             {{"AcDbBlockAction", 100}, {"0", 70}, {"1", 71}, {"2A", 330}, {"7", 1010}, {"8", 1020}});

  auto graph = load_block_evaluation_graph(drawing, "DOOR");
  ASSERT_TRUE(graph.has_value());
  ASSERT_EQ(graph->parameters.size(), 3u);
  const DynParameter& p = graph->parameters[0];
  EXPECT_EQ(p.kind, DynParameterKind::Linear);
  EXPECT_EQ(p.id, 1);
  EXPECT_EQ(p.name, "Width");
  EXPECT_TRUE(p.show_properties);
  EXPECT_EQ(p.linked_node_ids, (std::vector<std::int32_t>{5, 0}));
  EXPECT_EQ(p.second, (Point3{3, 4, 12}));
  EXPECT_EQ(p.label, "Distance1");
  EXPECT_EQ(p.description, "desc");
  EXPECT_FALSE(p.base_at_midpoint);
  EXPECT_EQ(p.values.kind_flags, 8);
  EXPECT_EQ(p.values.maximum, 9.0);
  EXPECT_EQ(p.values.values, (std::vector<double>{1.0, 2.0}));
  const DynParameter& vis = graph->parameters[1];
  EXPECT_EQ(vis.linked_node_ids, std::vector<std::int32_t>{12});
  ASSERT_EQ(vis.states.size(), 2u);
  EXPECT_EQ(vis.states[1].name, "Closed");
  EXPECT_TRUE(graph->parameters[2].linked_node_ids.empty());
  ASSERT_EQ(graph->actions.size(), 3u);
  EXPECT_EQ(graph->actions[0].rows.size(), 2u);
  EXPECT_EQ(graph->actions[0].columns[1].unmatched_text, "Other");
  ASSERT_EQ(graph->actions[1].rows.size(), 2u);
  EXPECT_EQ(graph->actions[1].rows[0], (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(graph->actions[1].rows[1], (std::vector<std::string>{"d", "e"}));
  EXPECT_EQ(graph->actions[2].kind, DynActionKind::Unknown);
  EXPECT_EQ(graph->actions[2].unknown_type, "BLOCKFOOACTION");
  EXPECT_EQ(graph->actions[2].selection, std::vector<Handle>{Handle{0x2A}});
  EXPECT_EQ(graph->actions[2].location, (Point3{7, 8, 0}));
  EXPECT_TRUE(graph->actions[2].connections.empty());

  // Node values and property texts.
  NodeValues none;
  EXPECT_EQ(dynblock_node_value(*graph, none, 2), (RV{RV::Text{"Open"}}));
  EXPECT_FALSE(dynblock_node_value(*graph, none, 3).has_value());
  EXPECT_FALSE(dynblock_node_value(*graph, none, 99).has_value());
  // The raw text of the distance, without scale or fixed decimals. It is also the number the
  // lookup compares: the cell 13.0000001 is held against 13, not against the displayed 26.0000.
  EXPECT_EQ(dynblock_property_value(*graph, none, 1, "UpdatedDistance"), "13");
  // The node exists, but a linear parameter has no angle. The result is "no value", which is kept
  // distinct from an empty text.
  EXPECT_EQ(dynblock_property_value(*graph, none, 1, "updatedangle"), std::nullopt);

  // Properties of the reference without stored representation data.
  auto properties = DynBlockProperties::read(drawing, Handle{0x50});
  ASSERT_TRUE(properties.has_value());
  EXPECT_EQ(properties->block_name, "Door");
  ASSERT_EQ(properties->properties.size(), 3u);
  const DynBlockProperty& width = properties->properties[0];
  EXPECT_EQ(width.name, "Distance1");
  // The listed choices 1 and 2 are scaled and formatted like the value itself, to 2.0000 and
  // 4.0000, so a choice can be compared with the shown value as text.
  EXPECT_EQ(width.value, "26.0000");  // 13 x |-2|
  EXPECT_EQ(width.choices, (std::vector<std::string>{"2.0000", "4.0000"}));
  EXPECT_EQ(properties->properties[1].value, "Open");
  EXPECT_EQ(properties->properties[1].choices, (std::vector<std::string>{"Open", "Closed"}));
  const DynBlockProperty& size = properties->properties[2];
  EXPECT_EQ(size.name, "Size");
  // The first row matches because 13.0000001 and 13 differ by less than one part in a hundred
  // million. The choices come from the lookup column of the table; the input column and the text
  // "Other" are not offered.
  EXPECT_EQ(size.value, "Big");  // 13.0000001 matches 13 within 1e-6
  EXPECT_EQ(size.choices, (std::vector<std::string>{"Big", "Small"}));
  EXPECT_TRUE(size.settable);

  auto by_name = property_values_by_name(properties->properties);
  EXPECT_EQ(by_name["SIZE"], "Big");
  // Names fold to upper case and a later property of the same name wins.
  EXPECT_EQ(property_values_by_name({{"Size", "A", {"A"}, true}, {"w", "1", {}, true}, {"size", "B", {}, false}}),
            (std::unordered_map<std::string, std::string>{{"SIZE", "B"}, {"W", "1"}}));
}

// An alignment parameter keeps its two points and its perpendicular flag
// (group 280 of its own section, not 0); a parameter type of no known kind
// keeps its upper-cased type name.
TEST_F(DynBlockFixture, AlignmentAndUnknownParameters) {
  set_graph({0x30, 0x31, 0x32});
  for (const auto& [handle, flag] : {std::pair{0x30, "2"}, std::pair{0x31, "0"}}) {
    // Turns the handles 0x30 and 0x31 into the node ids 1 and 2. The flag "2" in the first case
    // shows that a value other than 0 is enough for the perpendicular flag.
    Groups alignment = node_header(handle - 0x2F, "Align", false);
    const Groups own = {{"AcDbBlock2PtParameter", 100}, {"1", 1010}, {"2", 1020}, {"0", 1030},
                        {"5", 1011},                    {"2", 1021}, {"0", 1031}, {"AcDbBlockAlignmentParameter", 100},
                        {flag, 280}};
    alignment.insert(alignment.end(), own.begin(), own.end());
    add_object("BLOCKALIGNMENTPARAMETER", static_cast<std::uint64_t>(handle), alignment);
  }
  // Has the common header sections and nothing else. Id, name and show flag are read before the
  // kind matters, so a node of an unknown type keeps them.
  add_object("BlockColourParameter", 0x32, node_header(3, "Colour", true));

  auto graph = load_block_evaluation_graph(drawing, "DOOR");
  ASSERT_TRUE(graph.has_value());
  ASSERT_EQ(graph->parameters.size(), 3u);
  const DynParameter& perpendicular = graph->parameters[0];
  EXPECT_EQ(perpendicular.kind, DynParameterKind::Alignment);
  EXPECT_TRUE(perpendicular.perpendicular);
  EXPECT_EQ(perpendicular.first, (Point3{1, 2, 0}));
  EXPECT_EQ(perpendicular.second, (Point3{5, 2, 0}));
  EXPECT_FALSE(graph->parameters[1].perpendicular);
  const DynParameter& unknown = graph->parameters[2];
  EXPECT_EQ(unknown.kind, DynParameterKind::Unknown);
  EXPECT_EQ(unknown.unknown_type, "BLOCKCOLOURPARAMETER");
  EXPECT_EQ(unknown.id, 3);
  EXPECT_EQ(unknown.name, "Colour");
  EXPECT_TRUE(unknown.show_properties);
}

// The linked node ids of a two-point parameter are a counted list: a count of
// 3 with one group 91 left gives that one id, not zeros for the missing ones.
TEST_F(DynBlockFixture, LinkedNodeIdsSkipMissingItems) {
  // The two nodes differ in what follows their points. The first claims three ids and has one; the
  // second claims two and has two ids that are really 0. Comparing them shows that a 0 in the
  // result stands for a group that was present.
  set_graph({0x30, 0x31});
  for (const auto& [handle, tail] :
       {std::pair<std::uint64_t, Groups>{0x30, {{"3", 170}, {"5", 91}, {"x", 300}, {"1", 1070}}},
        std::pair<std::uint64_t, Groups>{0x31, {{"2", 170}, {"0", 91}, {"0", 91}}}}) {
    Groups node = node_header(1, "P", false);
    node.push_back({"AcDbBlock2PtParameter", 100});
    const Groups points = {{"0", 1010}, {"0", 1020}, {"0", 1030}, {"1", 1011}, {"0", 1021}, {"0", 1031}};
    node.insert(node.end(), points.begin(), points.end());
    node.insert(node.end(), tail.begin(), tail.end());
    add_object("BLOCKLINEARPARAMETER", handle, node);
  }
  auto graph = load_block_evaluation_graph(drawing, "DOOR");
  ASSERT_TRUE(graph.has_value());
  ASSERT_EQ(graph->parameters.size(), 2u);
  EXPECT_EQ(graph->parameters[0].linked_node_ids, (std::vector<std::int32_t>{5}));
  EXPECT_EQ(graph->parameters[1].linked_node_ids, (std::vector<std::int32_t>{0, 0}));
}

// Integer groups arrive right-justified or padded from real files: a linked
// node id with spaces around it is still that id, for both parameter shapes.
TEST_F(DynBlockFixture, LinkedNodeIdsIgnoreSurroundingSpaces) {
  set_graph({0x30, 0x31});
  // For the two-point shape even the count " 2" is padded; were it read as 0, the list would be
  // empty instead of {5, 7}.
  Groups two_point = node_header(1, "P", false);
  const Groups two_own = {{"AcDbBlock2PtParameter", 100}, {"0", 1010}, {"0", 1020}, {"0", 1030}, {"1", 1011},
                          {"0", 1021},  {"0", 1031}, {" 2", 170}, {"   5", 91}, {"7  ", 91}};
  two_point.insert(two_point.end(), two_own.begin(), two_own.end());
  add_object("BLOCKLINEARPARAMETER", 0x30, two_point);
  // The one-point shape has no count: its single id sits in group 93 of the one-point section, and
  // the list has one item, here 12.
  Groups one_point = node_header(2, "Pos", false);
  const Groups one_own = {{"AcDbBlock1PtParameter", 100},   {"0", 1010},  {"0", 1020}, {"  12 ", 93},
                          {"AcDbBlockPointParameter", 100}, {"Pos", 303}, {"", 304}};
  one_point.insert(one_point.end(), one_own.begin(), one_own.end());
  add_object("BLOCKPOINTPARAMETER", 0x31, one_point);
  auto graph = load_block_evaluation_graph(drawing, "DOOR");
  ASSERT_TRUE(graph.has_value());
  ASSERT_EQ(graph->parameters.size(), 2u);
  EXPECT_EQ(graph->parameters[0].linked_node_ids, (std::vector<std::int32_t>{5, 7}));
  EXPECT_EQ(graph->parameters[1].linked_node_ids, std::vector<std::int32_t>{12});
}

TEST_F(DynBlockFixture, StoredRepresentationData) {
  // A flip and a rotation node, with ids 4 and 5. Those ids are the keys under which the stored
  // values are found later, so the entry names in dictionary 64 have to agree with them.
  set_graph({0x30, 0x31});
  Groups flip = node_header(4, "Flip", true);
  // Both points lack a z group and get z 0. The texts in 307 and 308 are the names shown for the
  // states 0 and 1.
  Groups flip_own = {{"AcDbBlock2PtParameter", 100},
                     {"0", 1010},
                     {"0", 1020},
                     {"1", 1011},
                     {"0", 1021},
                     {"AcDbBlockFlipParameter", 100},
                     {"Flip state", 305},
                     {"", 306},
                     {"Not flipped", 307},
                     {"Flipped", 308}};
  flip.insert(flip.end(), flip_own.begin(), flip_own.end());
  add_object("BLOCKFLIPPARAMETER", 0x30, flip);
  Groups angle = node_header(5, "Angle", true);
  Groups angle_own = {
      {"AcDbBlock2PtParameter", 100},      {"0", 1010},    {"0", 1020}, {"1", 1011}, {"0", 1021},
      {"AcDbBlockRotationParameter", 100}, {"Angle1", 305}};
  angle.insert(angle.end(), angle_own.begin(), angle_own.end());
  add_object("BLOCKROTATIONPARAMETER", 0x31, angle);

  // Reference 50 -> xdict 60 -> AcDbBlockRepresentation 61 -> AcDbRepData 62 (340 -> record 10)
  //                                                         -> AppDataCache 63 -> data 64.
  drawing.objects_mut().entity_links[Handle{0x50}].extension_dictionary = Handle{0x60};
  add_object("DICTIONARY", 0x60, {{"AcDbBlockRepresentation", 3}, {"61", 360}});
  add_object("DICTIONARY", 0x61, {{"acdbrepdata", 3}, {"62", 360}, {"AppDataCache", 3}, {"63", 360}});
  // The first group 340 decides alone. "ZZ" is no handle, and the valid 340 after it is not tried.
  add_object("XRECORD", 0x62, {{"ZZ", 340}, {"10", 340}});
  EXPECT_FALSE(find_block_representation(drawing, Handle{0x50}).has_value());  // first 340 is no handle
  // Repairs the record through back(), so it has to happen while the record is still the last
  // object, before the dictionaries below are added.
  drawing.objects_mut().kept_objects.back().groups = {{"10", 340}};
  add_object("DICTIONARY", 0x63, {{"ACAD_ENHANCEDBLOCKDATA", 3}, {"64", 360}});
  // The entry names are node ids as decimal text. " 4 " counts as 4 after trimming, while "12a" is
  // no integer and its entry is dropped, which leaves the two values for nodes 4 and 5.
  add_object("DICTIONARY", 0x64, {{" 4 ", 3}, {"70", 360}, {"5", 3}, {"71", 360}, {"12a", 3}, {"70", 360}});
  // The same record content can mean different things, so the kind of the node settles the form.
  // Two points without a state give plain points on their own, but node 4 is a flip and gets flip
  // points with state 0; the record for node 5 ends in a 70 and would pass for a flip, yet a
  // rotation node gets plain points.
  add_object("XRECORD", 0x70, {{"0", 10}, {"0", 20}, {"2", 10}, {"0", 20}});  // Points for a flip node
  add_object("XRECORD", 0x71, {{"0", 10}, {"0", 20}, {"0", 10}, {"-1", 20}, {" 1 ", 70}});  // rotated -90

  auto representation = find_block_representation(drawing, Handle{0x50});
  ASSERT_TRUE(representation.has_value());
  EXPECT_EQ(representation->block_name, "Door");
  ASSERT_EQ(representation->values.size(), 2u);
  EXPECT_TRUE(std::holds_alternative<RV::FlipPoints>(representation->values.at(4).value));
  EXPECT_TRUE(std::holds_alternative<RV::Points>(representation->values.at(5).value));
  // A drawing without its part of kept objects has no representation data.
  Drawing bare = drawing;
  bare.objects = nullptr;
  EXPECT_FALSE(find_block_representation(bare, Handle{0x50}).has_value());

  // One decimal for angles. The stored vector (0, -1) lies 270 degrees from the definition's
  // vector (1, 0), so the text is "270.0", while the flip without a stored state shows the name of
  // state 0.
  drawing.header.set("AUPREC", HeaderValue::integer(1));
  auto properties = DynBlockProperties::read(drawing, Handle{0x50});
  ASSERT_TRUE(properties.has_value());
  ASSERT_EQ(properties->properties.size(), 2u);
  EXPECT_EQ(properties->properties[0].value, "Not flipped");
  EXPECT_EQ(properties->properties[1].value, "270.0");

  NodeValues values = representation->values;
  // This text is the raw value in radians, 3/2 of pi in its shortest exact form. AUPREC and the
  // conversion to degrees belong to the listed properties alone.
  EXPECT_EQ(set_dynblock_property(load_block_evaluation_graph(drawing, "DOOR").value(), 5, "UpdatedAngle",
                                  values.at(5)),
            "4.71238898038469");
}

TEST_F(DynBlockFixture, NodeHandleBudget) {
  std::vector<std::uint64_t> nodes;
  // Lists 10,001 handles but gives objects to three of them: the first, the 10,000th and the
  // 10,001st. Handles without an object use up the budget as well, so the count stops at the
  // 10,000th and two parameters remain.
  for (std::uint64_t h = 0x1000; h < 0x1000 + 10'001; ++h) nodes.push_back(h);
  set_graph(nodes);
  for (std::uint64_t h :
       {std::uint64_t{0x1000}, std::uint64_t{0x1000 + 9'999}, std::uint64_t{0x1000 + 10'000}}) {
    add_object("BLOCKBASEPOINTPARAMETER", h, {});
  }
  auto graph = load_block_evaluation_graph(drawing, "DOOR");
  ASSERT_TRUE(graph.has_value());
  EXPECT_EQ(graph->parameters.size(), 2u);  // the 10,001st handle is past the budget
  EXPECT_EQ(graph->parameters[0].kind, DynParameterKind::BasePoint);
  // The nodes have no groups, so their id reads as 0 and the value is asked for under 0. A
  // base-point parameter has the block's base point (2, 3, 0) as its value.
  EXPECT_EQ(dynblock_node_value(*graph, {}, 0), (RV{RV::Point{{2, 3, 0}}}));
}

// Random groups in every node kind never crash the reader or the property
// lister, and counts never claim more than the groups present.
TEST_F(DynBlockFixture, RandomNodeContentIsReadLeniently) {
  // The lists are chosen to collide: known types with sections of other kinds, codes that serve as
  // counts, and texts that are negative, huge, not numeric, empty or out of range for a double.
  // "99999" as a count is the interesting one, as a node has fewer than 80 groups.
  const char* types[] = {"BLOCKLINEARPARAMETER",     "BLOCKPOLARPARAMETER",     "BLOCKXYPARAMETER",
                         "BLOCKROTATIONPARAMETER",   "BLOCKFLIPPARAMETER",      "BLOCKPOINTPARAMETER",
                         "BLOCKVISIBILITYPARAMETER", "BLOCKLOOKUPPARAMETER",    "BLOCKSTRETCHACTION",
                         "BLOCKLOOKUPACTION",        "BLOCKSCALEACTION",        "BLOCKROTATEACTION",
                         "BLOCKARRAYACTION",         "BLOCKPOLARSTRETCHACTION", "BLOCKXYGRIP"};
  const char* markers[] = {"AcDbEvalExpr",
                           "AcDbBlockElement",
                           "AcDbBlockParameter",
                           "AcDbBlock2PtParameter",
                           "AcDbBlock1PtParameter",
                           "AcDbBlockAction",
                           "AcDbBlockActionWithBasePt",
                           "AcDbBlockLookupAction",
                           "AcDbBlockVisibilityParameter",
                           "AcDbBlockPolarStretchAction",
                           "AcDbBlockLinearParameter",
                           "AcDbBlockGrip"};
  const std::int32_t codes[] = {70,  71,  72,  73,  74,  75,  78,  79,   90,   91,  92,  93,
                                94,  95,  96,  97,  98,  141, 144, 170,  175,  280, 282, 301,
                                302, 303, 304, 305, 330, 331, 332, 1010, 1020, 1030};
  const char* texts[] = {"1", "3", "-1", "99999", "2A", "x", "", "1e400", "0.5", "50"};
  // A fixed seed makes each run produce the same groups, so a failure can be repeated. The
  // arithmetic is on unsigned 32-bit values, where wrapping around is defined, and the lowest 8
  // bits are dropped since they repeat in short cycles in a generator of this form.
  std::uint32_t state = 7;
  auto next = [&](std::uint32_t n) {
    state = state * 1664525u + 1013904223u;
    return (state >> 8) % n;
  };
  for (int round = 0; round < 20; ++round) {
    drawing.objects_mut().kept_objects.resize(1);  // keep the block record's dictionary
    std::vector<std::uint64_t> nodes;
    for (std::uint64_t h = 0x100; h < 0x100 + 60; ++h) {
      nodes.push_back(h);
      Groups groups;
      int count = static_cast<int>(next(80));
      for (int k = 0; k < count; ++k) {
        // About one group in six is a section marker, so a node usually has a few sections with
        // several groups in each, rather than one long section or many empty ones.
        if (next(6) == 0) {
          groups.push_back({markers[next(std::size(markers))], 100});
        } else {
          groups.push_back({texts[next(std::size(texts))], codes[next(std::size(codes))]});
        }
      }
      add_object(types[next(std::size(types))], h, groups);
    }
    set_graph(nodes);
    auto graph = load_block_evaluation_graph(drawing, "DOOR");
    ASSERT_TRUE(graph.has_value());
    // Each of the 60 nodes must land in exactly one of the three lists, whatever its groups say.
    // Grips are counted through other_nodes, so adding the grips list here would count them twice.
    EXPECT_EQ(graph->parameters.size() + graph->actions.size() + graph->other_nodes.size(), 60u);
    for (const DynAction& action : graph->actions) {
      // A node has at most 79 groups, so no row can be longer than that unless cells are made up
      // to satisfy a claimed column count.
      for (const auto& row : action.rows) EXPECT_LE(row.size(), 80u);
    }
    (void)DynBlockProperties::read(drawing, Handle{0x50});
  }
}

TEST_F(DynBlockFixture, RepresentationEdgeCases) {
  // A lookup parameter with no lookup action in the graph, and a polar parameter with four
  // different texts so that a swap of labels and descriptions would show.
  set_graph({0x30, 0x31});
  Groups lookup = node_header(3, "Lookup", true);
  Groups lookup_own = {{"AcDbBlock1PtParameter", 100},    {"0", 1010},   {"0", 1020},
                       {"AcDbBlockLookupParameter", 100}, {"Size", 303}, {"", 304}};
  lookup.insert(lookup.end(), lookup_own.begin(), lookup_own.end());
  add_object("BLOCKLOOKUPPARAMETER", 0x30, lookup);
  Groups polar = node_header(6, "Polar", true);
  Groups polar_own = {{"AcDbBlock2PtParameter", 100},   {"0", 1010},   {"0", 1020}, {"1", 1011}, {"0", 1021},
                      {"AcDbBlockPolarParameter", 100}, {"Dist", 305}, {"Far", 306},  {"Ang", 307},
                      {"Turn", 308}};
  polar.insert(polar.end(), polar_own.begin(), polar_own.end());
  add_object("BLOCKPOLARPARAMETER", 0x31, polar);

  // The polar parameter's two labels and descriptions.
  auto graph = load_block_evaluation_graph(drawing, "DOOR");
  ASSERT_TRUE(graph.has_value());
  ASSERT_EQ(graph->parameters.size(), 2u);
  const DynParameter& p = graph->parameters[1];
  EXPECT_EQ(p.kind, DynParameterKind::Polar);
  EXPECT_EQ(p.label, "Dist");
  EXPECT_EQ(p.description, "Far");
  EXPECT_EQ(p.second_label, "Ang");
  EXPECT_EQ(p.second_description, "Turn");
  EXPECT_EQ(p.second, (Point3{1, 0, 0}));

  // Angles now run clockwise from 90 degrees, so the vector (1, 0) at 0 degrees reads 90 - 0 = 90.
  // A negative LUPREC counts as 0 decimals. AUPREC is not set, which gives whole degrees.
  drawing.header.set("ANGDIR", HeaderValue::integer(1));
  drawing.header.set("ANGBASE", HeaderValue::real(M_PI / 2));
  drawing.header.set("LUPREC", HeaderValue::integer(-3));
  auto properties = DynBlockProperties::read(drawing, Handle{0x50});
  ASSERT_TRUE(properties.has_value());
  ASSERT_EQ(properties->properties.size(), 3u);
  // Without a table to search, the value is the fixed text "Custom", there are no choices and the
  // property cannot be set.
  EXPECT_EQ(properties->properties[0], (DynBlockProperty{"Size", "Custom", {}, false}));
  EXPECT_EQ(properties->properties[1].value, "2");  // 1 x |-2| without decimals
  EXPECT_EQ(properties->properties[2].value, "90");

  // A representation dictionary without "AcDbRepData" gives none.
  drawing.objects_mut().entity_links[Handle{0x50}].extension_dictionary = Handle{0x60};
  add_object("DICTIONARY", 0x60, {{"AcDbBlockRepresentation", 3}, {"61", 360}});
  add_object("DICTIONARY", 0x61, {{"AppDataCache", 3}, {"63", 360}});
  EXPECT_FALSE(find_block_representation(drawing, Handle{0x50}).has_value());
  EXPECT_FALSE(DynBlockProperties::read(drawing, Handle{0x50}).has_value());
  // Not a block reference.
  drawing.model.insert(Entity{Line{}, {}, Handle{0x51}});
  EXPECT_FALSE(find_block_representation(drawing, Handle{0x51}).has_value());
}

// A representation whose chain to the stored values breaks after "AcDbRepData"
// still names its block, with no stored values; a record that is not a block
// record names no block.
TEST_F(DynBlockFixture, RepresentationWithoutStoredValues) {
  // The graph is present but empty. What varies is the tail of the chain in dictionary 61, behind
  // the entry for the record that names the block.
  set_graph({});
  drawing.objects_mut().entity_links[Handle{0x50}].extension_dictionary = Handle{0x60};
  add_object("DICTIONARY", 0x60, {{"AcDbBlockRepresentation", 3}, {"61", 360}});
  add_object("XRECORD", 0x62, {{"10", 340}});
  const std::vector<Groups> representations = {
      {{"AcDbRepData", 3}, {"62", 360}},                                            // no AppDataCache
      {{"AcDbRepData", 3}, {"62", 360}, {"AppDataCache", 3}, {"63", 360}},          // cache without data
      {{"AcDbRepData", 3}, {"62", 360}, {"AppDataCache", 3}, {"99", 360}}};         // cache not kept
  // This cache dictionary exists but lacks the entry for the stored data, which is the second
  // case; in the third case the cache handle 99 has no object at all.
  add_object("DICTIONARY", 0x63, {{"OTHER", 3}, {"64", 360}});
  for (const Groups& groups : representations) {
    // Takes the previous round's dictionary 61 out before the next is added, because add_object
    // only appends and would leave two objects under the handle. In the first round there is
    // nothing to remove, and erasing an empty range does nothing.
    drawing.objects_mut().kept_objects.erase(
        std::remove_if(drawing.objects_mut().kept_objects.begin(), drawing.objects_mut().kept_objects.end(),
                       [](const KeptObject& o) { return o.handle == Handle{0x61}; }),
        drawing.objects_mut().kept_objects.end());
    add_object("DICTIONARY", 0x61, groups);
    auto representation = find_block_representation(drawing, Handle{0x50});
    ASSERT_TRUE(representation.has_value()) << groups.size();
    EXPECT_EQ(representation->block_name, "Door");
    EXPECT_TRUE(representation->values.empty());
  }

  // is_block_record hands back the block it was given when the record fits and null otherwise, so
  // its result can be used directly as the block. Type and case have to match exactly, unlike the
  // dictionary names, which ignore case.
  SharedBlock door = drawing.blocks.find("Door");
  ASSERT_TRUE(door);
  EXPECT_EQ(is_block_record(door, SymbolName{"BLOCK_RECORD", "Door"}), door);
  EXPECT_EQ(is_block_record(door, SymbolName{"LAYER", "Door"}), nullptr);
  EXPECT_EQ(is_block_record(door, SymbolName{"block_record", "Door"}), nullptr);  // exactly, case and all
  EXPECT_EQ(is_block_record(nullptr, SymbolName{"BLOCK_RECORD", "Door"}), nullptr);
  // The record found through group 340 is a layer: no representation.
  drawing.objects_mut().referenced_records[Handle{0x10}] = SymbolName{"LAYER", "Door"};
  EXPECT_FALSE(find_block_representation(drawing, Handle{0x50}).has_value());
}

// The two points of a flip parameter (a two-point kind), a z read only when
// its group comes next, four linked ids, and the midpoint flag only for 177
// of exactly 1.
TEST_F(DynBlockFixture, TwoPointFieldsFromTheirGroups) {
  set_graph({0x30, 0x31});
  Groups flip = node_header(4, "Flip", true);
  // Neither point has its z right behind its y: the first is followed by 1011, the second by 1030,
  // which is the z code of the first point. Both stay at z 0. The four ids after the count 170 are
  // all kept, in order.
  const Groups flip_own = {{"AcDbBlock2PtParameter", 100}, {"1", 1010}, {"2", 1020}, {"3", 1011}, {"4", 1021},
                           {"9", 1030},  {"4", 170},  {"7", 91},  {"8", 91},  {"9", 91},  {"10", 91},
                           {"AcDbBlockFlipParameter", 100}, {"Flip", 305}, {"", 306}, {"A", 307}, {"B", 308}};
  flip.insert(flip.end(), flip_own.begin(), flip_own.end());
  add_object("BLOCKFLIPPARAMETER", 0x30, flip);
  Groups linear = node_header(1, "Len", true);
  // The second point does have its own z code 1031 right after 1021 and gets -2, while the first
  // point, followed by 1011, gets 0. The flag 177 is "2" and so does not count as set, in contrast
  // to the flags in group 280, where any value but 0 does.
  const Groups linear_own = {{"AcDbBlock2PtParameter", 100}, {"0", 1010}, {"0", 1020}, {"0", 1011}, {"5", 1021},
                             {"-2", 1031}, {"2", 177}, {"AcDbBlockLinearParameter", 100}, {"Len", 305}};
  linear.insert(linear.end(), linear_own.begin(), linear_own.end());
  add_object("BLOCKLINEARPARAMETER", 0x31, linear);
  auto graph = load_block_evaluation_graph(drawing, "DOOR");
  ASSERT_TRUE(graph.has_value());
  ASSERT_EQ(graph->parameters.size(), 2u);
  const DynParameter& f = graph->parameters[0];
  EXPECT_EQ(f.kind, DynParameterKind::Flip);
  EXPECT_EQ(f.first, (Point3{1, 2, 0}));
  EXPECT_EQ(f.second, (Point3{3, 4, 0}));  // the 1030 after it is no z of either point
  EXPECT_EQ(f.linked_node_ids, (std::vector<std::int32_t>{7, 8, 9, 10}));
  const DynParameter& l = graph->parameters[1];
  EXPECT_EQ(l.second, (Point3{0, 5, -2}));
  EXPECT_FALSE(l.base_at_midpoint);
}

// Value sets of XY and polar parameters from their own group codes (read from
// a section whose marker is written in lower case), visibility states with
// both handle lists, and the flags and frame items of actions.
TEST_F(DynBlockFixture, ValueSetsStatesAndActionFlags) {
  set_graph({0x30, 0x31, 0x32, 0x40, 0x41, 0x42});
  auto node = [&](const char* type, std::uint64_t handle, Groups groups, const Groups& tail) {
    groups.insert(groups.end(), tail.begin(), tail.end());
    add_object(type, handle, groups);
  };
  const Groups two_point = {{"AcDbBlock2PtParameter", 100}, {"0", 1010}, {"0", 1020}, {"1", 1011}, {"1", 1021}};
  Groups xy = two_point;
  // XY keeps its horizontal set in 97, 146 to 149 with the count 176, and its vertical set in 96,
  // 142 to 144 with the count 175. The horizontal set comes first in the groups although its codes
  // are higher, so it has to be read first or the cursor would pass it.
  xy.insert(xy.end(), {{"acdbblockxyparameter", 100}, {"H", 305}, {"", 306}, {"V", 307}, {"", 308}, {"", 309},
                       {"8", 97}, {"1", 146}, {"2", 147}, {"0.5", 148}, {"1", 176}, {"1.5", 149}, {"", 410},
                       {"0", 96}, {"3", 142}, {"4", 143}, {"0", 144}, {"0", 175}});
  node("BLOCKXYPARAMETER", 0x30, node_header(1, "XY", true), xy);
  Groups polar = two_point;
  // The same codes mean other things here: 146 is the maximum of the angle set, where XY has a
  // minimum, and 142 is the maximum of the distance set. Sharing one code table between the two
  // kinds would mix up the limits.
  polar.insert(polar.end(), {{"AcDbBlockPolarParameter", 100}, {"D", 305}, {"", 306}, {"A", 307}, {"", 308},
                             {"", 309}, {"0", 96}, {"1", 141}, {"2", 142}, {"0", 143}, {"0", 175}, {"", 410},
                             {"8", 97}, {"5", 145}, {"6", 146}, {"0.25", 147}, {"1", 176}, {"5.5", 148}});
  node("BLOCKPOLARPARAMETER", 0x31, node_header(2, "Polar", true), polar);
  // Each state has a name in 303 and two counted handle lists: 94 counts the handles in 332 and 95
  // those in 333. One handle in each shows that the lists are not swapped.
  node("BLOCKVISIBILITYPARAMETER", 0x32, node_header(3, "Vis", true),
       {{"AcDbBlock1PtParameter", 100}, {"0", 1010}, {"0", 1020}, {"AcDbBlockVisibilityParameter", 100},
        {"Vis", 301}, {"", 302}, {"0", 93}, {"1", 92}, {"Open", 303}, {"1", 94}, {"A1", 332}, {"1", 95},
        {"B1", 333}});
  const Groups action = {{"AcDbEvalExpr", 100}, {"9", 90}, {"AcDbBlockAction", 100}, {"0", 70}, {"0", 71}};
  // The last of two frame items has no 1021: it keeps its x with y 0.
  node("BLOCKSTRETCHACTION", 0x40, action,
       {{"AcDbBlockStretchAction", 100}, {"2", 72}, {"1", 1011}, {"2", 1021}, {"3", 1011}, {"0", 73}});
  // A base-point flag of 2 is set (not 0); a lookup flag of 2 marks a lookup column.
  node("BLOCKSCALEACTION", 0x41, action,
       {{"AcDbBlockActionWithBasePt", 100}, {"", 302}, {"0", 1011}, {"0", 1021}, {"2", 280}, {"0", 1012},
        {"0", 1022}, {"AcDbBlockScaleAction", 100}});
  node("BLOCKLOOKUPACTION", 0x42, action,
       {{"AcDbBlockLookupAction", 100}, {"1", 92}, {"1", 93}, {"", 301}, {"Big", 302}, {"", 303}, {"7", 94},
        {"2", 282}, {"LookupString", 305}, {"", 304}});

  auto graph = load_block_evaluation_graph(drawing, "DOOR");
  ASSERT_TRUE(graph.has_value());
  ASSERT_EQ(graph->parameters.size(), 3u);
  // The fields are kind flags, minimum, maximum, increment and listed values. The sets that were
  // given a count of 0 end up with an empty list.
  EXPECT_EQ(graph->parameters[0].values, (DynValueSet{8, 1, 2, 0.5, {1.5}}));
  EXPECT_EQ(graph->parameters[0].second_values, (DynValueSet{0, 3, 4, 0, {}}));
  EXPECT_EQ(graph->parameters[0].second_label, "V");
  EXPECT_EQ(graph->parameters[1].values, (DynValueSet{0, 1, 2, 0, {}}));
  EXPECT_EQ(graph->parameters[1].second_values, (DynValueSet{8, 5, 6, 0.25, {5.5}}));
  ASSERT_EQ(graph->parameters[2].states.size(), 1u);
  EXPECT_EQ(graph->parameters[2].states[0], (DynVisibilityState{"Open", {Handle{0xA1}}, {Handle{0xB1}}}));
  ASSERT_EQ(graph->actions.size(), 3u);
  EXPECT_EQ(graph->actions[0].frame, (std::vector<Vec2>{{1, 2}, {3, 0}}));
  ASSERT_TRUE(graph->actions[1].base_point.has_value());
  EXPECT_TRUE(graph->actions[1].base_point->dependent);
  ASSERT_EQ(graph->actions[2].columns.size(), 1u);
  EXPECT_TRUE(graph->actions[2].columns[0].is_lookup);
  EXPECT_EQ(graph->actions[2].columns[0].node_id, 7);
}

// A rotation parameter shows how far the reference turned it away from the
// definition's own angle (here 90 degrees, along +y), not the angle itself.
TEST_F(DynBlockFixture, RotationShowsTheTurnFromTheDefinitionAngle) {
  // x and y are the end of the stored vector, which starts at the origin. The definition points at
  // 90 degrees, so (-1, 0) at 180 shows 90, (1, 0) at 0 gives -90 and shows 270, and (0, -1) at
  // 270 shows 180.
  struct Case {
    const char* x;
    const char* y;
    const char* shown;
  } cases[] = {{"0", "1", "0"}, {"-1", "0", "90"}, {"1", "0", "270"}, {"0", "-1", "180"}};
  for (const Case& c : cases) {
    // Drops the nodes, the graph and the whole chain of the previous round in one step; everything
    // below is then added anew under the same handles.
    drawing.objects_mut().kept_objects.resize(1);  // keep the block record's dictionary
    set_graph({0x31});
    Groups angle = node_header(5, "Angle", true);
    const Groups angle_own = {{"AcDbBlock2PtParameter", 100},      {"0", 1010},    {"0", 1020}, {"0", 1011},
                              {"1", 1021},                         {"AcDbBlockRotationParameter", 100},
                              {"Turn", 305}};
    angle.insert(angle.end(), angle_own.begin(), angle_own.end());
    add_object("BLOCKROTATIONPARAMETER", 0x31, angle);
    drawing.objects_mut().entity_links[Handle{0x50}].extension_dictionary = Handle{0x60};
    // The full chain: the reference's dictionary 60 leads to 61, which names record 62 (the block)
    // and cache 63; that leads to 64, whose entry "5" points to the stored vector for node 5. A
    // break anywhere would show the definition's value or nothing.
    add_object("DICTIONARY", 0x60, {{"AcDbBlockRepresentation", 3}, {"61", 360}});
    add_object("DICTIONARY", 0x61, {{"AcDbRepData", 3}, {"62", 360}, {"AppDataCache", 3}, {"63", 360}});
    add_object("XRECORD", 0x62, {{"10", 340}});
    add_object("DICTIONARY", 0x63, {{"ACAD_ENHANCEDBLOCKDATA", 3}, {"64", 360}});
    add_object("DICTIONARY", 0x64, {{"5", 3}, {"70", 360}});
    add_object("XRECORD", 0x70, {{"0", 10}, {"0", 20}, {c.x, 10}, {c.y, 20}});
    auto properties = DynBlockProperties::read(drawing, Handle{0x50});
    ASSERT_TRUE(properties.has_value()) << c.x << " " << c.y;
    ASSERT_EQ(properties->properties.size(), 1u);
    EXPECT_EQ(properties->properties[0], (DynBlockProperty{"Turn", c.shown, {}, true})) << c.x << " " << c.y;
  }
}

// Distance and angle texts of a polar parameter under the header's precision
// and angle settings (the reference's X scale is -2, so distances double).
TEST_F(DynBlockFixture, PolarTextsFollowPrecisionAndAngleSettings) {
  // An empty luprec or auprec means the variable is absent from the header, which is a case of its
  // own beside 0. The distance and angle members are the expected texts.
  struct Case {
    const char* what;
    const char* x;
    const char* y;
    std::optional<std::int64_t> luprec;
    std::optional<std::int64_t> auprec;
    double angbase;
    std::int64_t angdir;
    const char* distance;
    const char* angle;
  };
  const double quarter = M_PI / 2;
  // Worked out for (1, 1): the length 1.41421356 doubles to 2.8284 and the angle is 45. From a
  // base of 90 counter-clockwise that is 45 - 90 = -45, shown as 315. For (0, -1) clockwise from
  // 90 it is 90 - 270 = -180, shown as 180. The negative X scale does not mirror the angle: (1, 1)
  // shows 45, not 135.
  const Case cases[] = {
      {"defaults: 4 decimals, whole degrees", "1", "1", std::nullopt, std::nullopt, 0, 0, "2.8284", "45"},
      {"LUPREC 12 is clamped to 8", "1", "1", 12, std::nullopt, 0, 0, "2.82842712", "45"},
      {"an angle that rounds to 360 shows as 0", "1", "-1e-9", 0, 0, 0, 0, "2", "0"},
      {"counter-clockwise from a base of 90", "1", "0", 4, 2, quarter, 0, "2.0000", "270.00"},
      {"clockwise from a base of 90", "0", "-1", 4, 0, quarter, 1, "2.0000", "180"},
      {"AUPREC above 8 is clamped", "-1", "0", 0, 20, 0, 0, "2", "180.00000000"},
      {"an ANGDIR other than 1 counts counter-clockwise", "1", "1", 4, 0, quarter, 2, "2.8284", "315"},
  };
  for (const Case& c : cases) {
    drawing.objects_mut().kept_objects.resize(1);  // keep the block record's dictionary
    set_graph({0x31});
    Groups polar = node_header(6, "Polar", true);
    Groups polar_own = {{"AcDbBlock2PtParameter", 100},   {"0", 1010},   {"0", 1020}, {c.x, 1011}, {c.y, 1021},
                        {"AcDbBlockPolarParameter", 100}, {"Dist", 305}, {"", 306},   {"Ang", 307}};
    polar.insert(polar.end(), polar_own.begin(), polar_own.end());
    add_object("BLOCKPOLARPARAMETER", 0x31, polar);
    // The drawing header outlives a round, so both variables are removed first. Otherwise a case
    // that expects the defaults would see the precision of an earlier one. ANGBASE and ANGDIR are
    // set in each round and need no removal.
    drawing.header.remove("LUPREC");
    drawing.header.remove("AUPREC");
    if (c.luprec) drawing.header.set("LUPREC", HeaderValue::integer(*c.luprec));
    if (c.auprec) drawing.header.set("AUPREC", HeaderValue::integer(*c.auprec));
    drawing.header.set("ANGBASE", HeaderValue::real(c.angbase));
    drawing.header.set("ANGDIR", HeaderValue::integer(c.angdir));
    auto properties = DynBlockProperties::read(drawing, Handle{0x50});
    ASSERT_TRUE(properties.has_value()) << c.what;
    ASSERT_EQ(properties->properties.size(), 2u) << c.what;
    EXPECT_EQ(properties->properties[0].name, "Dist") << c.what;
    EXPECT_EQ(properties->properties[0].value, c.distance) << c.what;
    EXPECT_EQ(properties->properties[1].name, "Ang") << c.what;
    EXPECT_EQ(properties->properties[1].value, c.angle) << c.what;
  }
}

// XY and point parameters: signed offsets scaled by |X scale| and |Y scale|
// (the reference's scale is (-2, 1)), a point measured from the block's base
// point (2, 3), and a stored point value taking the place of the definition's.
TEST_F(DynBlockFixture, XyAndPointPropertiesUseTheirOwnScaleAndTheBasePoint) {
  set_graph({0x30, 0x31});
  Groups xy = node_header(7, "XY", true);
  // The offset (3, -4) becomes 3 x 2 = 6 and -4 x 1 = -4: the sign of the offset is kept, the sign
  // of the scale is not. A distance, by contrast, has no sign to keep.
  const Groups xy_own = {{"AcDbBlock2PtParameter", 100}, {"0", 1010}, {"0", 1020}, {"3", 1011},
                         {"-4", 1021},                   {"AcDbBlockXYParameter", 100},
                         {"H", 305},                     {"", 306},  {"V", 307}};
  xy.insert(xy.end(), xy_own.begin(), xy_own.end());
  add_object("BLOCKXYPARAMETER", 0x30, xy);
  Groups point = node_header(8, "Pos", true);
  // One point parameter gives two properties, its label with " X" and " Y" added. The point (5, 7)
  // less the base (2, 3) is (3, 4), and with the scales 2 and 1 it shows as 6 and 4.
  const Groups point_own = {{"AcDbBlock1PtParameter", 100},   {"5", 1010},   {"7", 1020},
                            {"AcDbBlockPointParameter", 100}, {"Pos", 303},  {"", 304}};
  point.insert(point.end(), point_own.begin(), point_own.end());
  add_object("BLOCKPOINTPARAMETER", 0x31, point);

  auto properties = DynBlockProperties::read(drawing, Handle{0x50});
  ASSERT_TRUE(properties.has_value());
  const std::vector<DynBlockProperty> definition = {{"H", "6.0000", {}, true},
                                                    {"V", "-4.0000", {}, true},
                                                    {"Pos X", "6.0000", {}, true},
                                                    {"Pos Y", "4.0000", {}, true}};
  EXPECT_EQ(properties->properties, definition);

  // A stored point (6, 9) for node 8.
  drawing.objects_mut().entity_links[Handle{0x50}].extension_dictionary = Handle{0x60};
  add_object("DICTIONARY", 0x60, {{"AcDbBlockRepresentation", 3}, {"61", 360}});
  add_object("DICTIONARY", 0x61, {{"AcDbRepData", 3}, {"62", 360}, {"AppDataCache", 3}, {"63", 360}});
  add_object("XRECORD", 0x62, {{"10", 340}});
  add_object("DICTIONARY", 0x63, {{"ACAD_ENHANCEDBLOCKDATA", 3}, {"64", 360}});
  // The store has an entry for node 8 alone. The XY node has none and keeps its definition value,
  // so the list still has four properties.
  add_object("DICTIONARY", 0x64, {{"8", 3}, {"70", 360}});
  add_object("XRECORD", 0x70, {{"6", 10}, {"9", 20}});
  properties = DynBlockProperties::read(drawing, Handle{0x50});
  ASSERT_TRUE(properties.has_value());
  ASSERT_EQ(properties->properties.size(), 4u);
  // The stored (6, 9) is measured from the same base point: (4, 6), scaled to 8 and 6.
  EXPECT_EQ(properties->properties[2].value, "8.0000");
  EXPECT_EQ(properties->properties[3].value, "6.0000");
}

// The stored values: only the first 10000 dictionary entries are read (names
// that are no node id count among them), names are trimmed, and a later entry
// for the same node replaces an earlier one.
TEST_F(DynBlockFixture, StoredValuesStopAfterTenThousandEntries) {
  set_graph({});
  drawing.objects_mut().entity_links[Handle{0x50}].extension_dictionary = Handle{0x60};
  add_object("DICTIONARY", 0x60, {{"AcDbBlockRepresentation", 3}, {"61", 360}});
  add_object("DICTIONARY", 0x61, {{"AcDbRepData", 3}, {"62", 360}, {"AppDataCache", 3}, {"63", 360}});
  add_object("XRECORD", 0x62, {{"10", 340}});
  add_object("DICTIONARY", 0x63, {{"ACAD_ENHANCEDBLOCKDATA", 3}, {"64", 360}});
  add_object("XRECORD", 0x70, {{"early", 1}});
  add_object("XRECORD", 0x71, {{"late", 1}});
  // Three entries come first: node 5, node 5 again with blanks around the name, and 3000000000,
  // which is too large for a 32-bit node id. They yield one value but use three places of the
  // 10,000.
  Groups data = {{"5", 3}, {"70", 360}, {" 5 ", 3}, {"71", 360}, {"3000000000", 3}, {"70", 360}};
  // 9998 more entries: the last of them (node 10097) is the 10001st entry.
  for (int id = 100; id < 100 + 9998; ++id) {
    data.push_back({std::to_string(id), 3});
    data.push_back({"70", 360});
  }
  add_object("DICTIONARY", 0x64, data);

  auto representation = find_block_representation(drawing, Handle{0x50});
  ASSERT_TRUE(representation.has_value());
  EXPECT_EQ(representation->values.size(), 1u + 9997u);
  EXPECT_EQ(representation->values.at(5), (RV{RV::Text{"late"}}));
  EXPECT_EQ(representation->values.count(10096), 1u);
  EXPECT_EQ(representation->values.count(10097), 0u);
}

// A lookup parameter over two lookup actions: the value is the combined match
// of both, or the last action's unmatched text when they differ. Cells match
// ignoring ASCII case or as numbers within a relative 1e-6; "1,5" is no number.
TEST_F(DynBlockFixture, LookupMatchesAcrossActions) {
  Groups visibility = node_header(2, "Vis", true);
  const Groups vis_own = {{"AcDbBlock1PtParameter", 100}, {"0", 1010}, {"0", 1020},
                          {"AcDbBlockVisibilityParameter", 100}, {"Vis", 301}, {"", 302}, {"0", 93},
                          {"2", 92}, {"abc", 303}, {"0", 94}, {"0", 95}, {"def", 303}, {"0", 94}, {"0", 95}};
  visibility.insert(visibility.end(), vis_own.begin(), vis_own.end());
  add_object("BLOCKVISIBILITYPARAMETER", 0x30, visibility);
  // This node is hidden, so it adds no property, yet the lookup below reads its distance 1.5.
  // Hence two properties are expected in each case, "Vis" and "Size".
  Groups linear = node_header(1, "Len", false);
  const Groups linear_own = {{"AcDbBlock2PtParameter", 100}, {"0", 1010}, {"0", 1020}, {"0", 1030},
                             {"1.5", 1011}, {"0", 1021}, {"0", 1031}, {"AcDbBlockLinearParameter", 100},
                             {"Len", 305}};
  linear.insert(linear.end(), linear_own.begin(), linear_own.end());
  add_object("BLOCKLINEARPARAMETER", 0x31, linear);
  Groups lookup = node_header(3, "Size", true);
  const Groups lookup_own = {{"AcDbBlock1PtParameter", 100},    {"0", 1010},   {"0", 1020},
                             {"AcDbBlockLookupParameter", 100}, {"Size", 303}, {"", 304}};
  lookup.insert(lookup.end(), lookup_own.begin(), lookup_own.end());
  add_object("BLOCKLOOKUPPARAMETER", 0x32, lookup);
  // Builds a table with two rows and two columns, so it needs four cells: input, result, input,
  // result. The first column reads the given node and property; the second is the lookup column of
  // node 3 and carries the text for "no match".
  auto lookup_action = [](std::int32_t input, const char* property, const char* unmatched,
                          std::vector<const char*> cells) {
    Groups groups = {{"AcDbBlockLookupAction", 100}, {"2", 92}, {"2", 93}, {"", 301}};
    for (const char* cell : cells) groups.push_back({cell, 302});
    const Groups columns = {{"", 303}, {std::to_string(input), 94}, {"0", 282}, {property, 305}, {"", 304},
                            {"", 303}, {"3", 94}, {"1", 282}, {"LookupString", 305}, {unmatched, 304}};
    groups.insert(groups.end(), columns.begin(), columns.end());
    return groups;
  };
  // The first action is matched in every case: the visibility node stands at "abc", which fits
  // "ABC", so this table yields "Big". The cases below differ in what the second action adds.
  add_object("BLOCKLOOKUPACTION", 0x33, lookup_action(2, "VisibilityState", "U1", {"ABC", "Big", "def", "Small"}));
  // Shown nodes of the kinds that list no property: alignment, base point and
  // a parameter type the reader does not know.
  for (const auto& [type, id, handle] : {std::tuple{"BLOCKALIGNMENTPARAMETER", 4, 0x35},
                                         std::tuple{"BLOCKBASEPOINTPARAMETER", 5, 0x36},
                                         std::tuple{"BLOCKCOLOURPARAMETER", 6, 0x37}})
    add_object(type, static_cast<std::uint64_t>(handle), node_header(id, "Hidden", true));

  struct Case {
    const char* what;
    std::vector<const char*> second_cells;  // none: the first action alone
    const char* value;
    std::int32_t second_input = 1;  // the second action's input column: its node and property
    const char* second_property = "Distance";
    bool settable = true;
  };
  // In the second case the first table says Big and the second Narrow, so the value is U2. In the
  // third both say Big. settable stays true when the inputs are readable and merely no row fits,
  // and turns false when an input has no value: an angle asked of a linear node, or node 9, which
  // does not exist.
  const Case cases[] = {
      {"ABC matches abc", {}, "Big"},
      {"1,5 is no number: the second action matches Narrow", {"1,5", "Big", "1.5", "Narrow"}, "U2"},
      {"numbers match within 1e-6", {"1.5000001", "Big", "2", "Narrow"}, "Big"},
      {"no row matches", {"2", "Big", "3", "Narrow"}, "U2"},
      {"a linear node has no angle", {"1.5", "Big", "2", "Narrow"}, "U2", 1, "UpdatedAngle", false},
      {"the input column names no node", {"1.5", "Big", "2", "Narrow"}, "U2", 9, "Distance", false},
  };
  for (const Case& c : cases) {
    // Eight objects stay: the block record's dictionary, the nodes 30 to 33 and the nodes 35 to
    // 37. The graph and the second action of the last round come after them and are cut off.
    // Adding a node to the setup above means raising this number.
    drawing.objects_mut().kept_objects.resize(8);  // the block record's dictionary, the nodes, the first action
    if (c.second_cells.empty()) {
      set_graph({0x30, 0x31, 0x32, 0x33, 0x35, 0x36, 0x37});
    } else {
      add_object("BLOCKLOOKUPACTION", 0x34,
                 lookup_action(c.second_input, c.second_property, "U2", c.second_cells));
      // The second action is listed last, which makes its "U2" the text that is shown when the two
      // tables do not agree.
      set_graph({0x30, 0x31, 0x32, 0x33, 0x35, 0x36, 0x37, 0x34});
    }
    auto properties = DynBlockProperties::read(drawing, Handle{0x50});
    ASSERT_TRUE(properties.has_value()) << c.what;
    ASSERT_EQ(properties->properties.size(), 2u) << c.what;
    const DynBlockProperty& size = properties->properties[1];
    EXPECT_EQ(size.name, "Size") << c.what;
    EXPECT_EQ(size.value, c.value) << c.what;
    EXPECT_EQ(size.settable, c.settable) << c.what;
  }
  // Choices gather every action's lookup cells once each, in order.
  auto properties = DynBlockProperties::read(drawing, Handle{0x50});
  ASSERT_TRUE(properties.has_value());
  EXPECT_EQ(properties->properties[1].choices, (std::vector<std::string>{"Big", "Small", "Narrow"}));
}

// A lookup table of many rows offers each distinct cell once, and gathering
// them takes time in proportion to the rows: 60,000 distinct cells, and each
// of the first 1,000 once more.
TEST_F(DynBlockFixture, LongLookupTableChoicesTakeLinearTime) {
  Groups lookup = node_header(3, "Size", true);
  const Groups lookup_own = {{"AcDbBlock1PtParameter", 100},    {"0", 1010},   {"0", 1020},
                             {"AcDbBlockLookupParameter", 100}, {"Size", 303}, {"", 304}};
  lookup.insert(lookup.end(), lookup_own.begin(), lookup_own.end());
  add_object("BLOCKLOOKUPPARAMETER", 0x32, lookup);
  constexpr int kDistinct = 60'000;
  constexpr int kRepeated = 1'000;
  // One column, the lookup column itself, so each row is a single cell. The remainder in the loop
  // below makes rows 60,000 to 60,999 repeat the cells 0 to 999, which tells removing duplicates
  // from merely copying the list.
  Groups action = {{"AcDbBlockLookupAction", 100}, {std::to_string(kDistinct + kRepeated), 92}, {"1", 93}, {"", 301}};
  for (int i = 0; i < kDistinct + kRepeated; ++i) action.push_back({"cell " + std::to_string(i % kDistinct), 302});
  const Groups column = {{"", 303}, {"3", 94}, {"1", 282}, {"LookupString", 305}, {"none", 304}};
  action.insert(action.end(), column.begin(), column.end());
  add_object("BLOCKLOOKUPACTION", 0x33, action);
  set_graph({0x32, 0x33});

  // The clock starts after the groups are built, so the limit applies to the reading alone.
  // steady_clock does not jump when the system time is set.
  const auto started = std::chrono::steady_clock::now();
  auto properties = DynBlockProperties::read(drawing, Handle{0x50});
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  ASSERT_TRUE(properties.has_value());
  ASSERT_EQ(properties->properties.size(), 1u);
  const DynBlockProperty& size = properties->properties[0];
  ASSERT_EQ(size.choices.size(), static_cast<std::size_t>(kDistinct));
  EXPECT_EQ(size.choices.front(), "cell 0");
  EXPECT_EQ(size.choices.back(), "cell 59999");
  EXPECT_EQ(size.value, "cell 0");  // no input column: the first row matches
  // About 0.15 s here with the sanitizers; a scan of the earlier choices per
  // cell took about 25 s.
  EXPECT_LT(seconds, 3.0);
}

// Two nodes with one id: the visibility text of each and a lookup table's
// input cell come from the first of them, as a lookup of the id finds it.
TEST_F(DynBlockFixture, RepeatedNodeIdsReadTheFirstNode) {
  // Both nodes get the id 2 through the header; label and state differ, so the result shows which
  // node was consulted.
  auto visibility = [&](std::uint64_t handle, const char* label, const char* state) {
    Groups groups = node_header(2, label, true);
    const Groups own = {{"AcDbBlock1PtParameter", 100}, {"0", 1010}, {"0", 1020},
                        {"AcDbBlockVisibilityParameter", 100}, {label, 301}, {"", 302}, {"0", 93},
                        {"1", 92}, {state, 303}, {"0", 94}, {"0", 95}};
    groups.insert(groups.end(), own.begin(), own.end());
    add_object("BLOCKVISIBILITYPARAMETER", handle, groups);
  };
  visibility(0x30, "First", "Open");
  visibility(0x31, "Second", "Closed");
  Groups lookup = node_header(3, "Size", true);
  const Groups lookup_own = {{"AcDbBlock1PtParameter", 100},    {"0", 1010},   {"0", 1020},
                             {"AcDbBlockLookupParameter", 100}, {"Size", 303}, {"", 304}};
  lookup.insert(lookup.end(), lookup_own.begin(), lookup_own.end());
  add_object("BLOCKLOOKUPPARAMETER", 0x32, lookup);
  // The rows are (Closed, Shut) and (Open, Ajar). The input column names node 2, and the first
  // node with that id stands at "Open", so the second row matches and the value is "Ajar". Taking
  // the later node would give "Shut".
  add_object("BLOCKLOOKUPACTION", 0x33,
             {{"AcDbBlockLookupAction", 100}, {"2", 92}, {"2", 93}, {"", 301}, {"Closed", 302}, {"Shut", 302},
              {"Open", 302}, {"Ajar", 302}, {"", 303}, {"2", 94}, {"0", 282}, {"VisibilityState", 305},
              {"", 304}, {"", 303}, {"3", 94}, {"1", 282}, {"LookupString", 305}, {"None", 304}});
  set_graph({0x30, 0x31, 0x32, 0x33});

  auto properties = DynBlockProperties::read(drawing, Handle{0x50});
  ASSERT_TRUE(properties.has_value());
  ASSERT_EQ(properties->properties.size(), 3u);
  const DynBlockProperty& first = properties->properties[0];
  const DynBlockProperty& second = properties->properties[1];
  const DynBlockProperty& size = properties->properties[2];
  EXPECT_EQ(first.name, "First");
  EXPECT_EQ(first.value, "Open");
  EXPECT_EQ(second.name, "Second");
  // The value is looked up by id, the choices are taken from the node itself. For the second node
  // the two disagree: the shown value "Open" is not among its choices.
  EXPECT_EQ(second.value, "Open");  // the first node's state, not its own
  EXPECT_EQ(second.choices, (std::vector<std::string>{"Closed"}));
  EXPECT_EQ(size.value, "Ajar");
  EXPECT_EQ(size.choices, (std::vector<std::string>{"Shut", "Ajar"}));
  EXPECT_TRUE(size.settable);
}

// Two readers of the same name and pointer pairs with different rules. dictionary_entry stops at
// the first entry with the name and needs an accepted pointer right behind it; dictionary_entries
// walks on and collects every name that is directly followed by one.
TEST(DynBlockValues, DictionaryEntries) {
  std::vector<KeptObject> objects = {
      {"DICTIONARY",
       {{"first", 3}, {"A", 340}, {"first", 3}, {"B", 350}, {"x", 3}, {"y", 3}, {"C", 360}, {"ZZ", 350}},
       Handle{1}}};
  // The index holds the address of the object inside the vector, so it is valid just as long as
  // the vector does not grow. The push_back further down may move the elements; the lookups after
  // it therefore use a second index built afterwards.
  RetainedObjectIndex index{{1, &objects[0]}};
  EXPECT_FALSE(dictionary_entry(index, Handle{1}, "FIRST").has_value());  // the first match has no pointer
  // "x" is followed by another name and has no pointer, so it gives no entry; "y" takes the 360
  // behind it. The last group, "ZZ", has no name waiting and is no handle either.
  EXPECT_EQ(dictionary_entry(index, Handle{1}, "Y"), Handle{0xC});
  EXPECT_FALSE(dictionary_entry(index, Handle{2}, "y").has_value());
  auto entries = dictionary_entries(index, Handle{1});
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0], (std::pair<std::string, Handle>{"first", Handle{0xB}}));
  EXPECT_EQ(entries[1], (std::pair<std::string, Handle>{"y", Handle{0xC}}));
  EXPECT_TRUE(dictionary_entries(index, Handle{9}).empty());
  // A limit stops the walk: a reference's store is read no further than the
  // stored values it may have.
  EXPECT_EQ(dictionary_entries(index, Handle{1}, 1),
            (std::vector<std::pair<std::string, Handle>>{{"first", Handle{0xB}}}));
  // Every pointer clears the pending name, so a second pointer after one
  // name adds nothing.
  objects.push_back({"DICTIONARY", {{"a", 3}, {"A1", 350}, {"B1", 360}, {"b", 3}, {"C1", 360}}, Handle{2}});
  RetainedObjectIndex two{{2, &objects[1]}};
  EXPECT_EQ(dictionary_entries(two, Handle{2}),
            (std::vector<std::pair<std::string, Handle>>{{"a", Handle{0xA1}}, {"b", Handle{0xC1}}}));
}

// The form of a value follows from its groups alone: a text in group 1 comes before any points,
// one point gives a point, two points give a pair, and a 70 behind the pair makes it a flip with a
// state.
TEST(DynBlockValues, RepresentationValues) {
  EXPECT_EQ(read_representation_value(Groups{{"1", 10}, {"2", 20}, {"vis", 1}}), (RV{RV::Text{"vis"}}));
  EXPECT_EQ(read_representation_value(Groups{{"1", 10}, {"2", 20}}), (RV{RV::Point{{1, 2, 0}}}));
  // The unreadable z counts as 0 and does not spoil the point. The 70 makes no flip here, as there
  // is one point only.
  EXPECT_EQ(read_representation_value(Groups{{"1", 10}, {"2", 20}, {"x", 30}, {"1", 70}}),
            (RV{RV::Point{{1, 2, 0}}}));
  // The same groups with the 70 in front of the points give a plain pair; the state has to come
  // after them.
  EXPECT_EQ(read_representation_value(Groups{{"1", 70}, {"1", 10}, {"2", 20}, {"3", 10}, {"4", 20}}),
            (RV{RV::Points{{1, 2, 0}, {3, 4, 0}}}));
  // Only a last 70 of exactly "1" (blanks trimmed) gives the flipped state.
  EXPECT_EQ(read_representation_value(Groups{{"1", 10}, {"2", 20}, {"3", 10}, {"4", 20}, {"01", 70}}),
            (RV{RV::FlipPoints{0, {1, 2, 0}, {3, 4, 0}}}));
  EXPECT_EQ(read_representation_value(Groups{{"1", 10}, {"2", 20}, {"3", 10}, {"4", 20}, {"0", 70}, {" 1 ", 70}}),
            (RV{RV::FlipPoints{1, {1, 2, 0}, {3, 4, 0}}}));
  // The last 70 counts, and "2" is not "1", so the earlier "1" does not make it flipped.
  EXPECT_EQ(read_representation_value(Groups{{"1", 10}, {"2", 20}, {"3", 10}, {"4", 20}, {"1", 70}, {"2", 70}}),
            (RV{RV::FlipPoints{0, {1, 2, 0}, {3, 4, 0}}}));
  // "nan" is refused as a coordinate although many number readers accept it, and without a usable
  // x there is no point at all.
  EXPECT_FALSE(read_representation_value(Groups{{"nan", 10}, {"2", 20}}).has_value());
  // Each point takes the z of its own group 30, in order.
  EXPECT_EQ(read_representation_value(Groups{{"1", 10}, {"2", 20}, {"3", 30}}), (RV{RV::Point{{1, 2, 3}}}));
  EXPECT_EQ(read_representation_value(Groups{{"1", 10}, {"2", 20}, {"5", 30}, {"3", 10}, {"4", 20}, {"-6", 30}}),
            (RV{RV::Points{{1, 2, 5}, {3, 4, -6}}}));
  // Index 1 asks for the second point. It has no group 30 of its own and must get z 0, not the 5
  // that belongs to the first.
  EXPECT_EQ(read_group_point(Groups{{"1", 10}, {"2", 20}, {"5", 30}, {"3", 10}, {"4", 20}}, 1),
            (Point3{3, 4, 0}));
  EXPECT_FALSE(read_representation_value(Groups{}).has_value());
}

// The result is the base value minus the current one. The current value comes from the stored map
// or, failing that, from the definition; the base values are the third member of the context.
// Whatever cannot be compared gives 0, so an unusable connection adds no movement.
TEST(DynBlockValues, GraphValueById) {
  DynBlockGraph graph;
  DynParameter linear;
  linear.kind = DynParameterKind::Linear;
  linear.id = 1;
  linear.first = {0, 0, 0};
  linear.second = {10, 0, 0};
  graph.parameters.push_back(linear);
  NodeValues stored{{1, RV{RV::Points{{1, 2, 0}, {12, 5, 0}}}}};
  EvaluationContext context{graph, stored, {{1, RV{RV::Points{{0, 0, 0}, {10, 0, 0}}}}}};
  // A name with "base" selects the first point, 0 - 1 = -1; "UpdatedX" takes the second point, 10
  // - 12 = -2. "Distance" is not treated as a length here: with no x in the name it reads the y of
  // the second point, 0 - 5 = -5.
  EXPECT_EQ(graph_value_by_id(DynConnection{1, "UpdatedBaseX"}, context), -1.0);
  EXPECT_EQ(graph_value_by_id(DynConnection{1, "UpdatedX"}, context), -2.0);
  EXPECT_EQ(graph_value_by_id(DynConnection{1, "Distance"}, context), -5.0);
  EXPECT_EQ(graph_value_by_id(std::nullopt, context), 0.0);
  EXPECT_EQ(graph_value_by_id(DynConnection{2, "UpdatedX"}, context), 0.0);

  // Point values: base minus current along x for a name with an x, else y;
  // a base of another variant than the current value gives 0.
  DynParameter point;
  point.kind = DynParameterKind::Point;
  point.id = 2;
  point.location = {4, 6, 0};
  graph.parameters.push_back(point);
  // Node 2 has no stored value, so its location (4, 6) is the current one: 1 - 4 = -3 and 1 - 6 =
  // -5. Node 1 gets a single point as its base while its stored value is a pair, which cannot be
  // subtracted.
  EvaluationContext points{graph, stored, {{2, RV{RV::Point{{1, 1, 0}}}}, {1, RV{RV::Point{{0, 0, 0}}}}}};
  EXPECT_EQ(graph_value_by_id(DynConnection{2, "UpdatedX"}, points), -3.0);
  EXPECT_EQ(graph_value_by_id(DynConnection{2, "UpdatedY"}, points), -5.0);
  EXPECT_EQ(graph_value_by_id(DynConnection{2, "XOffset"}, points), -3.0);  // an x anywhere in the name
  EXPECT_EQ(graph_value_by_id(DynConnection{1, "UpdatedX"}, points), 0.0);

  // Flip states and visibility texts are neither: 0.
  DynParameter flip;
  flip.kind = DynParameterKind::Flip;
  flip.id = 3;
  flip.first = {0, 0, 0};
  flip.second = {4, 0, 0};
  graph.parameters.push_back(flip);
  // The base points differ from the definition's points on purpose, so a reader that treated a
  // flip as a pair of points would return something other than 0.
  EvaluationContext flips{graph, stored, {{3, RV{RV::FlipPoints{1, {9, 9, 0}, {7, 7, 0}}}}}};
  EXPECT_EQ(graph_value_by_id(DynConnection{3, "UpdatedX"}, flips), 0.0);
  EXPECT_EQ(graph_value_by_id(DynConnection{3, "UpdatedBaseY"}, flips), 0.0);
}

TEST(DynBlockValues, IndexesAndPositions) {
  Groups groups = {{"1", 70}, {"x", 1}, {"2", 70}};
  EXPECT_EQ(positions_of_code_70(groups), (std::vector<std::size_t>{0, 2}));

  AttDef definition;
  definition.tag = "width";
  Entity record{definition, {}, Handle{7}};
  // The steps apply in the order listed. The two-number step moves by (1, 2); the six-number step
  // then maps (x, y) to (0x - 1y + 5, 1x + 0y + 0), giving (-2 + 5, 1) = (3, 1) and the x axis (0,
  // 1). The other way round the translation would be (6, 2).
  std::map<Handle, std::vector<PlacementStep>> steps{{Handle{7}, {{2, {1, 2}}, {1, {0, 1, -1, 0, 5, 0}}}}};
  std::unordered_map<std::string, AttdefPlacement> index;
  index_names_case_insensitive(record, steps, index);
  // The tag "width" is stored under its upper-case form, so lookups have to fold the name first.
  ASSERT_EQ(index.count("WIDTH"), 1u);
  EXPECT_EQ(index["WIDTH"].translation, (Vec2{3, 1}));
  EXPECT_EQ(index["WIDTH"].x_axis, (Vec2{0, 1}));

  LwPolyline closed;
  closed.closed = true;
  closed.vertices = {{0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}};
  std::map<Handle, std::vector<LwVertex>> polylines;
  index_closed_polylines(Entity{closed, {}, Handle{9}}, polylines);
  // This one has neither the closed flag set here nor any vertices and must leave the map as it
  // was.
  LwPolyline open;
  index_closed_polylines(Entity{open, {}, Handle{10}}, polylines);
  EXPECT_EQ(polylines.size(), 1u);
}

// Property names by parameter kind and the texts of each property, on a graph
// built in memory: one node per kind, each with id = its position + 1.
TEST(DynPropertyTexts, NamesByKindAndTheirTexts) {
  using K = DynParameterKind;
  DynBlockGraph graph;
  graph.base_point = {2, 3, 0};
  // The order has to follow the values of the enumeration, starting at 0, because id_of turns a
  // kind into a node id by adding 1 to its number. A kind added in the middle of the enumeration
  // needs the same place here.
  const K kinds[] = {K::Linear, K::Polar, K::XY, K::Rotation, K::Alignment, K::Flip,
                     K::Point, K::Visibility, K::Lookup, K::BasePoint, K::Unknown};
  for (const K kind : kinds) {
    DynParameter p;
    p.kind = kind;
    p.id = static_cast<std::int32_t>(graph.parameters.size()) + 1;
    p.first = {0, 0, 0};
    p.second = {1, 0, 0};  // the Rotation node's own vector points along +x
    graph.parameters.push_back(p);
  }
  auto id_of = [](K kind) { return static_cast<std::int32_t>(kind) + 1; };
  // The length of this pair includes z: the root of 9 + 16 + 144 is 13. As an XY value its offsets
  // are 3 and 4. The point (5, 7) below also gives 3 and 4, once the base (2, 3) is taken off.
  const RV pair{RV::Points{{0, 0, 0}, {3, 4, 12}}};
  const RV quarter_clockwise{RV::Points{{0, 0, 0}, {0, -1, 0}}};
  // Starts away from the origin and is twice as long as the node's own vector but has the same
  // direction, so the turn is 0: neither position nor length matters.
  const RV along_own_vector{RV::Points{{1, 1, 0}, {3, 1, 0}}};
  // Without the tolerance this would read as nearly two pi, although it is no visible turn at all.
  const RV hair_below_a_turn{RV::Points{{0, 0, 0}, {1, -1e-12, 0}}};
  const RV point{RV::Point{{5, 7, 0}}};
  const RV flip{RV::FlipPoints{1, {0, 0, 0}, {1, 0, 0}}};
  const RV flip_state_2{RV::FlipPoints{2, {0, 0, 0}, {1, 0, 0}}};
  const RV state{RV::Text{"Open"}};
  // value points to one of the constants above, which live until the end of the test; an empty
  // text means that the kind does not know the property or that the value has the wrong form for
  // it.
  struct Case {
    K kind;
    const char* name;
    const RV* value;
    std::optional<std::string> text;
  };
  const Case cases[] = {
      {K::Linear, "UpdatedDistance", &pair, "13"},
      {K::Linear, "distance", &pair, "13"},
      {K::Polar, "updateddistance", &pair, "13"},
      {K::XY, "distance", &pair, std::nullopt},
      {K::Linear, "updatedangle", &pair, std::nullopt},
      {K::XY, "UpdatedDistanceX", &pair, "3"},
      {K::XY, "updateddistancey", &pair, "4"},
      {K::Rotation, "updatedangle", &along_own_vector, "0"},
      {K::Rotation, "updatedangle", &quarter_clockwise, "4.71238898038469"},
      {K::Rotation, "updatedangle", &hair_below_a_turn, "0"},
      {K::Polar, "updatedangle", &quarter_clockwise, "4.71238898038469"},
      {K::Polar, "updatedangle", &hair_below_a_turn, "0"},
      {K::Point, "updatedx", &point, "3"},
      {K::Point, "UPDATEDY", &point, "4"},
      {K::Point, "updatedx", &pair, std::nullopt},
      {K::Flip, "updatedflip", &flip, "1"},
      {K::Flip, "updatedflip", &flip_state_2, "2"},
      {K::Flip, "updateddistance", &flip, std::nullopt},
      {K::Linear, "updateddistance", &flip, std::nullopt},
      {K::Visibility, "VisibilityState", &state, "Open"},
      {K::Lookup, "lookupstring", &state, "Open"},
      {K::Visibility, "lookupstring", &state, std::nullopt},
      {K::Visibility, "visibilitystate", &point, std::nullopt},  // a state text needs a text value
      {K::Lookup, "visibilitystate", &state, std::nullopt},
      {K::Polar, "updateddistancex", &pair, std::nullopt},
      {K::Rotation, "updateddistance", &pair, std::nullopt},
      {K::XY, "updatedx", &point, std::nullopt},
      {K::Point, "updateddistance", &pair, std::nullopt},
      {K::Alignment, "updateddistance", &pair, std::nullopt},
      {K::BasePoint, "updatedx", &point, std::nullopt},
      {K::Unknown, "visibilitystate", &state, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " of kind " + std::to_string(static_cast<int>(c.kind)));
    EXPECT_EQ(set_dynblock_property(graph, id_of(c.kind), c.name, *c.value), c.text);
  }
  EXPECT_EQ(set_dynblock_property(graph, 99, "updateddistance", pair), std::nullopt);
  // Only a hair (under 1e-9) below a full turn reads 0: a millionth of a
  // radian below it is written as the angle itself.
  for (const K kind : {K::Rotation, K::Polar}) {
    const std::optional<std::string> text =
        set_dynblock_property(graph, id_of(kind), "updatedangle", RV{RV::Points{{0, 0, 0}, {1, -1e-6, 0}}});
    ASSERT_TRUE(text.has_value());
    // The text is turned back into a number, as the last digits of this angle depend on the
    // arithmetic. The tolerance 1e-12 is far below the 1e-6 in question, so an angle pulled to 0
    // or to a full turn fails.
    EXPECT_NEAR(std::stod(*text), 2 * M_PI - 1e-6, 1e-12) << *text;
  }
  // The property codes a name selects, one byte each.
  static_assert(sizeof(DynProperty) == 1);
  // Visibility and lookup share code 0, since both give a text; the others have one code each from
  // 1 to 7. The numbers are checked as such, so reordering the enumerators shows up here.
  const std::tuple<K, const char*, int> codes[] = {
      {K::Visibility, "visibilitystate", 0}, {K::Linear, "Distance", 1}, {K::Rotation, "updatedangle", 2},
      {K::XY, "updateddistancex", 3},        {K::XY, "updateddistancey", 4}, {K::Point, "updatedx", 5},
      {K::Point, "updatedy", 6},             {K::Flip, "UpdatedFlip", 7},    {K::Lookup, "lookupstring", 0}};
  for (const auto& [kind, name, code] : codes) {
    const std::optional<DynProperty> property = DynProperty::from_name(graph.parameters[id_of(kind) - 1], name);
    ASSERT_TRUE(property.has_value()) << name;
    EXPECT_EQ(static_cast<int>(property->code), code) << name;
  }
  EXPECT_FALSE(DynProperty::from_name(graph.parameters[id_of(K::Rotation) - 1], "distance").has_value());
  // Number texts: shortest round trip, never an exponent.
  const double inf = std::numeric_limits<double>::infinity();
  // Each number is fed in as the x offset of an XY value whose first point is 0, so it reaches the
  // formatter unchanged, the sign of -0.0 included. 0.1 + 0.2 needs 17 digits to be read back as
  // the same double.
  const std::pair<double, const char*> numbers[] = {
      {2.5, "2.5"}, {1e-7, "0.0000001"}, {1e21, "1000000000000000000000"}, {-0.0, "-0"},
      {0.1 + 0.2, "0.30000000000000004"}, {std::nan(""), "NaN"}, {inf, "inf"}, {-inf, "-inf"}};
  for (const auto& [dx, text] : numbers) {
    const RV value{RV::Points{{0, 0, 0}, {dx, 0, 0}}};
    EXPECT_EQ(set_dynblock_property(graph, id_of(K::XY), "updateddistancex", value), text) << text;
  }
  // The Linear node's own value: its definition points (0, 0, 0)-(1, 0, 0).
  EXPECT_EQ(dynblock_property_value(graph, {}, id_of(K::Linear), "updateddistance"), "1");
  EXPECT_EQ(dynblock_property_value(graph, {}, 99, "updateddistance"), std::nullopt);

  // A rotation is measured from the node's own vector: here the node points
  // along +y, so a value along +x is a quarter turn clockwise.
  DynBlockGraph upright;
  DynParameter rotation;
  rotation.kind = K::Rotation;
  rotation.id = 7;
  rotation.first = {5, 5, 0};
  rotation.second = {5, 9, 0};
  upright.parameters.push_back(rotation);
  EXPECT_EQ(set_dynblock_property(upright, 7, "updatedangle", RV{RV::Points{{0, 0, 0}, {2, 0, 0}}}), "4.71238898038469");
  EXPECT_EQ(set_dynblock_property(upright, 7, "updatedangle", RV{RV::Points{{1, 1, 0}, {1, 3, 0}}}), "0");
  EXPECT_EQ(dynblock_property_value(upright, {}, 7, "UpdatedAngle"), "0");
}

}  // namespace
}  // namespace vorn::doc
