// Dynamic-block objects and solid-history nodes: the layered blocks, the
// object bodies, the angular constraint parameter entity, and the records of
// sample drawings compared with their DXF twins.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>

#include "io/dwg/dwg_reader.h"
#include "io/dxf/pair_stream.h"
#include "io/dxf/writer/document_writer.h"
#include "io/dxf/writer/dynamic_block_writer.h"
#include "io/dxf/writer/entity_writer_p.h"
#include "vorn/testing/sample_drawings.h"
#include "writer_test_support.h"

namespace kestrand {
namespace {

using writer_test::Fixture;
using Groups = std::vector<std::string>;

// The groups from the first one equal to `group` on (all when absent).
Groups dynamic_groups_from(const Groups& groups, std::string_view group) {
  // When the marker is missing the whole list comes back, so a failed comparison prints the full
  // record and not an empty one. The search is for the entire "code|value" text, so a bare prefix
  // such as "141|" matches only a group with an empty value.
  const auto it = std::find(groups.begin(), groups.end(), group);
  return {it == groups.end() ? groups.begin() : it, groups.end()};
}

// Groups 98 and 99 are fixed at 33 and 29, and the expected lists in this file repeat those
// numbers. A value code of -9999 with the default empty value yields just the four groups 100, 90,
// 98 and 99.
EvalExpr expr_of(std::int32_t id, std::int16_t value_type, EvalValue value = {}) {
  EvalExpr e;
  e.expr_id = id;
  e.group98 = 33;
  e.group99 = 29;
  e.value_type = value_type;
  e.value = std::move(value);
  return e;
}

// ---- Layers -------------------------------------------------------------------------

TEST(DynamicBlockLayers, EvaluationExpressionByValueCode) {
  // Each case pairs an expression with the complete output of its layer, so an extra trailing
  // group fails as surely as a missing one.
  struct Case {
    const char* name;
    EvalExpr expr;
    Groups expected;
  };
  // Any value code here other than -9999 adds an empty group 1 and the code itself under 70, then
  // the value. The value's own group follows the kind that is held: a real goes under 140 and a
  // 32-bit integer under 90, both with value code 40. Points are the exception, since code 11
  // keeps 11 and 21 while code 12 moves to 10 and 20.
  const Case cases[] = {
      {"no value", expr_of(7, -9999), {"100|AcDbEvalExpr", "90|7", "98|33", "99|29"}},
      {"point under 11",
       expr_of(7, 11, Point2Value{1.5, 2.5}),
       {"100|AcDbEvalExpr", "90|7", "98|33", "99|29", "1|", "70|11", "11|1.5", "21|2.5"}},
      {"point under 12 goes to 10",
       expr_of(7, 12, Point2Value{1.5, 2.5}),
       {"100|AcDbEvalExpr", "90|7", "98|33", "99|29", "1|", "70|12", "10|1.5", "20|2.5"}},
      {"code 0 without value", expr_of(7, 0), {"100|AcDbEvalExpr", "90|7", "98|33", "99|29", "1|", "70|0"}},
      {"real", expr_of(1, 40, 2.0), {"100|AcDbEvalExpr", "90|1", "98|33", "99|29", "1|", "70|40", "140|2.0"}},
      {"handle", expr_of(1, 91, HandleValue{0x2A}),
       {"100|AcDbEvalExpr", "90|1", "98|33", "99|29", "1|", "70|91", "91|2A"}},
      {"short", expr_of(1, 70, std::int16_t{5}),
       {"100|AcDbEvalExpr", "90|1", "98|33", "99|29", "1|", "70|70", "70|5"}},
      {"text", expr_of(1, 1, std::string("d1")),
       {"100|AcDbEvalExpr", "90|1", "98|33", "99|29", "1|", "70|1", "1|d1"}},
      {"long by its kind, not its code", expr_of(1, 40, std::int32_t{9}),
       {"100|AcDbEvalExpr", "90|1", "98|33", "99|29", "1|", "70|40", "90|9"}},
  };
  // The fixture is created inside the loop so that the groups of one case do not pile up behind
  // those of the case before.
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    Fixture f;
    write_eval_expr(f.writer, test.expr);
    EXPECT_EQ(f.groups(), test.expected);
  }
}

// The numbers set here are the ones spelled out in kElementGroups, so the two must change
// together. The expression has id 3 and no value, which keeps the evaluation layer to its four
// groups.
BlockElement element_of(std::string name) {
  BlockElement element;
  element.expr = expr_of(3, -9999);
  element.name = std::move(name);
  element.group98 = 33;
  element.group99 = 29;
  element.group1071 = 1;
  return element;
}

// These nine groups match element_of("Move") only, because the name is written under 300. The pair
// 98 and 99 appears twice on purpose: once for the expression and once for the element that wraps
// it.
const Groups kElementGroups = {"100|AcDbEvalExpr", "90|3",   "98|33",  "99|29",   "100|AcDbBlockElement",
                               "300|Move",         "98|33", "99|29", "1071|1"};

// Prefixes the expected groups of a derived layer with those of the element layer, for tests that
// compare the output from its very first group.
Groups with_element(Groups tail) {
  Groups out = kElementGroups;
  out.insert(out.end(), tail.begin(), tail.end());
  return out;
}

// Both counts are written even when they are zero: 70 counts the ids and 71 the handles. The
// location follows under 1010, 1020 and 1030, after the lists and not before them.
TEST(DynamicBlockLayers, ActionWithoutIdsOrHandles) {
  Fixture f;
  BlockAction action;
  action.element = element_of("Move");
  action.location = {1, 2, 0};
  write_block_action(f.writer, action);
  EXPECT_EQ(f.groups(), with_element({"100|AcDbBlockAction", "70|0", "71|0", "1010|1.0", "1020|2.0", "1030|0.0"}));
}

// The two counts are 32-bit values under 16-bit codes: text DXF prints the
// whole number, binary DXF keeps its low 16 bits.
TEST(DynamicBlockLayers, ActionCountsAreWrittenWhole) {
  BlockAction action;
  // 40000 lies above 32767, the largest signed 16-bit value, so a count that went through such a
  // type would show up as -25536.
  action.ids.assign(40000, 1);
  Fixture f;
  write_block_action(f.writer, action);
  const Groups g = f.groups();
  // The count is the group right after the layer's marker. The second count has to be searched
  // for, because the 40000 id groups stand between the two.
  const auto count_70 = std::find(g.begin(), g.end(), "100|AcDbBlockAction") + 1;
  ASSERT_LT(count_70, g.end());
  EXPECT_EQ(*count_70, "70|40000");
  EXPECT_NE(std::find(count_70, g.end(), "71|0"), g.end());

  // The same action goes through the binary writer, where a count takes two bytes and the text
  // form's whole number cannot fit.
  BinaryWriter binary;
  write_block_action(binary, action);
  ASSERT_FALSE(binary.failed());
  // Binary DXF stores group code 100 as the bytes 64 00, then the text and a closing zero byte.
  // The explicit length 2 keeps the embedded zero. The class name has to be a separate literal,
  // because its leading letters are hex digits and would be read as part of the escape before
  // them.
  const std::string marker = std::string("\x64\x00", 2) + "AcDbBlockAction" + std::string(1, '\0');
  const std::size_t at = binary.output().find(marker);
  ASSERT_NE(at, std::string::npos);
  // Four bytes follow the marker: 46 00 is code 70, and 40 9C is 0x9C40 with the low byte first,
  // which is 40000 as an unsigned 16-bit number.
  EXPECT_EQ(binary.output().substr(at + marker.size(), 4), std::string("\x46\x00\x40\x9C", 4));
}

// Group 170 gives the number of ids and is 4 here, with one 91 group for each. The lists are
// counted under 171 to 174, and an empty one still writes its zero count, so a reader can rely on
// four counts being there.
TEST(DynamicBlockLayers, TwoPointParameterAlwaysWritesFourIdsAndFourLists) {
  Fixture f;
  TwoPointParameter p;
  p.element = element_of("Move");
  p.flag280 = true;
  p.base_point = {1, 0, 0};
  p.end_point = {2, 0, 0};
  p.ids91 = {1, 2, 3, 4};
  // Only the third list is filled, so its codes stand out from those of its neighbours: the count
  // goes under 173, the id under 94 and the name under 303.
  p.connections[2] = {{"X", 9}};
  p.value177 = 5;
  write_block_2pt_parameter(f.writer, p);
  EXPECT_EQ(f.groups(),
            with_element({"100|AcDbBlockParameter", "280|1", "281|0", "100|AcDbBlock2PtParameter", "1010|1.0",
                          "1020|0.0", "1030|0.0", "1011|2.0", "1021|0.0", "1031|0.0", "170|4", "91|1", "91|2",
                          "91|3", "91|4", "171|0", "172|0", "173|1", "94|9", "303|X", "174|0", "177|5"}));
}

// The one-point layer has two lists and no id block before them. The first uses 170, 91 and 301
// and the second 171, 92 and 302, so the lists differ in the codes of their entries as well as of
// their counts.
TEST(DynamicBlockLayers, OnePointParameterListsUse170And171) {
  Fixture f;
  OnePointParameter p;
  p.element = element_of("Move");
  p.value93 = 4;
  p.connections[0] = {{"A", 1}};
  p.connections[1] = {{"B", 2}};
  write_block_1pt_parameter(f.writer, p);
  EXPECT_EQ(dynamic_groups_from(f.groups(), "100|AcDbBlock1PtParameter"),
            (Groups{"100|AcDbBlock1PtParameter", "1010|0.0", "1020|0.0", "1030|0.0", "93|4", "170|1", "91|1",
                    "301|A", "171|1", "92|2", "302|B"}));
  // A list longer than a 16-bit count holds keeps its true count.
  p.connections[0].assign(40000, Connection{"", 0});
  // A second fixture is needed because the first one already holds the short record. As with the
  // action counts, the text form prints 40000 in full.
  Fixture long_list;
  write_block_1pt_parameter(long_list.writer, p);
  EXPECT_TRUE(writer_test::has_group(long_list.groups(), "170|40000"));
}

// Both codes rise by one per entry from the two starting codes: three connections from 92 and 301
// take 92 to 94 and 301 to 303. No count is written, so an empty list leaves no trace. This
// differs from the parameter layers, which repeat one code and put each name next to its id.
TEST(DynamicBlockLayers, ConnectionListsIdsFirstThenNames) {
  Fixture f;
  const Connection connections[] = {{"a", 1}, {"b", 2}, {"c", 3}};
  write_connection_lists(f.writer, connections, 92, 301);
  EXPECT_EQ(f.groups(), (Groups{"92|1", "93|2", "94|3", "301|a", "302|b", "303|c"}));
  Fixture empty;
  write_connection_lists(empty.writer, {}, 92, 301);
  EXPECT_TRUE(empty.groups().empty());
}

// The connections and both points get different numbers so that a swap shows. The offset goes
// under 1011 and the base point under 1012, with the 280 flag between them.
TEST(DynamicBlockLayers, ActionWithBasePointConnectionsAndPoints) {
  Fixture f;
  ActionWithBasePoint a;
  a.action.element = element_of("Move");
  a.action.ids = {7};
  a.action.location = {3, 4, 5};
  a.connections = {Connection{"X", 1}, Connection{"Y", 2}};
  a.offset1011 = {1, 1, 1};
  a.flag280 = true;
  a.base_point = {2, 2, 2};
  write_action_with_base_point(f.writer, a);
  // The base action's own groups come first.
  EXPECT_EQ(dynamic_groups_from(f.groups(), "100|AcDbBlockAction"),
            (Groups{"100|AcDbBlockAction", "70|1", "91|7", "71|0", "1010|3.0", "1020|4.0", "1030|5.0",
                    "100|AcDbBlockActionWithBasePt", "92|1", "93|2", "301|X", "302|Y", "1011|1.0", "1021|1.0",
                    "1031|1.0", "280|1", "1012|2.0", "1022|2.0", "1032|2.0"}));
}

// ---- Objects -------------------------------------------------------------------------

BlockEvaluationObject typed_object(DynamicBlockData typed, std::string class_name = "AcDbObject") {
  // The fixed handle 0x50 and owner 0x40 appear as 5|50 and 330|40 in the expected heads, and
  // tests that set an export filter use the same two numbers. The dxf_name stays unset, because
  // written_object passes the type name separately.
  BlockEvaluationObject object;
  object.common.handle = 0x50;
  object.common.owner = 0x40;
  object.class_name = std::move(class_name);
  // The typed record is held by shared pointer to const, so copies of the object can share it, and
  // it cannot be changed through the object once it is set.
  object.typed.record = std::make_shared<const DynamicBlockData>(std::move(typed));
  return object;
}

Groups written_object(const BlockEvaluationObject& object, std::string_view name,
                      std::initializer_list<std::uint64_t> exported = {}) {
  // The filter is filled before the write, because the head is produced in the same call. With the
  // default empty list the filter stays empty and lets each reactor through.
  Fixture f;
  f.context.exported_handles.insert(exported.begin(), exported.end());
  EXPECT_TRUE(write_dynamic_block_object(f.context, object, name));
  return f.groups();
}

// Three states of the head are told apart here: reactors that pass, reactors that are filtered
// out, and no reactors at all.
TEST(DynamicBlockObjects, ReactorBlockFollowsTheExportFilter) {
  BlockEvaluationObject object = typed_object({DynamicBlockBody(ProxyNode{expr_of(1, -9999)})});
  object.common.reactors = {0x60, 0x61};
  // An empty filter passes every reactor.
  EXPECT_EQ(written_object(object, "ACDB_DYNAMICBLOCKPROXYNODE"),
            (Groups{"0|ACDB_DYNAMICBLOCKPROXYNODE", "5|50", "102|{ACAD_REACTORS", "330|60", "330|61", "102|}",
                    "330|40", "100|AcDbEvalExpr", "90|1", "98|33", "99|29", "100|AcDbDynamicBlockProxyNode"}));
  // A filter without the reactors leaves the block empty.
  const Groups filtered = written_object(object, "ACDB_DYNAMICBLOCKPROXYNODE", {0x40, 0x50});
  // The slice starts at 2 to step over the type name and the handle. Both reactors, 0x60 and 0x61,
  // are dropped, yet the opening and closing 102 groups remain.
  EXPECT_EQ(Groups(filtered.begin() + 2, filtered.begin() + 5), (Groups{"102|{ACAD_REACTORS", "102|}", "330|40"}));
  object.common.reactors.clear();
  // With the reactor list itself empty, the reactor block disappears altogether, braces included.
  // The extension dictionary then has a 102 block of its own before the owner.
  object.common.extension_dictionary = 0x70;
  const Groups plain = written_object(object, "ACDB_DYNAMICBLOCKPROXYNODE");
  EXPECT_EQ(Groups(plain.begin() + 2, plain.begin() + 6),
            (Groups{"102|{ACAD_XDICTIONARY", "360|70", "102|}", "330|40"}));
}

// A kind without a body (a parameter entity, or a name the reader did not
// know) writes the head alone, with the same reactor filter.
TEST(DynamicBlockObjects, ObjectWithoutTypedRecordWritesTheFilteredHeadAlone) {
  // No typed record is set, so the writer has only the common data and dxf_name to work from.
  BlockEvaluationObject object;
  object.common.handle = 0x50;
  object.common.owner = 0x40;
  object.common.reactors = {0x60};
  object.dxf_name = "FLIPGRIPENTITY";
  Fixture f;
  // The filter names the object and its owner but not reactor 0x60, so the reactor block comes out
  // empty while the owner group stays.
  f.context.exported_handles = {0x40, 0x50};
  ASSERT_TRUE(write_further_object(f.context, CadObject(object)).has_value());
  EXPECT_EQ(f.groups(), (Groups{"0|FLIPGRIPENTITY", "5|50", "102|{ACAD_REACTORS", "102|}", "330|40"}));
}

// This kind skips the 102 blocks: the object has a reactor, but the owner follows the handle
// directly.
TEST(DynamicBlockObjects, VisibilityParameterWritesItsOwnShortHead) {
  VisibilityParameter v;
  v.parameter.element = element_of("Move");
  v.name = "Visibility1";
  // The parameter's entities are counted under 93 and listed under 331. The states are counted
  // under 92, and each one gives its name under 303, then a count under 94 with handles under 332,
  // then a count under 95 with handles under 333.
  v.entities = {0x80};
  v.states = {{"On", {0x80}, {0x90}}, {"Off", {}, {}}};
  BlockEvaluationObject object = typed_object({DynamicBlockBody(v)});
  object.common.reactors = {0x60};
  const Groups g = written_object(object, "BLOCKVISIBILITYPARAMETER");
  EXPECT_EQ(Groups(g.begin(), g.begin() + 4), (Groups{"0|BLOCKVISIBILITYPARAMETER", "5|50", "330|40",
                                                      "100|AcDbEvalExpr"}));
  EXPECT_EQ(dynamic_groups_from(g, "100|AcDbBlockVisibilityParameter"),
            (Groups{"100|AcDbBlockVisibilityParameter", "281|0", "301|Visibility1", "302|", "91|0", "93|1",
                    "331|80", "92|2", "303|On", "94|1", "332|80", "95|1", "333|90", "303|Off", "94|0", "95|0"}));
}

// The whole object in order: a value code of -9999 stops the evaluation block
// after 99, the element, parameter and one-point groups come from the
// parameter's own fields, an extension dictionary and reactors leave no block,
// and a state without handles writes its two zero counts.
TEST(DynamicBlockObjects, VisibilityParameterWholeGroupSequence) {
  // The fields get unequal values so that each group can be traced to its source. The two
  // connection lists have one and two entries, which shows that an entry's id and name stay
  // together: 92|6, 302|B, 92|7, 302|C.
  VisibilityParameter v;
  v.parameter.element = element_of("Move");
  v.parameter.flag280 = true;
  v.parameter.point = {1, 2, 3};
  v.parameter.value93 = 4;
  v.parameter.connections[0] = {Connection{"A", 5}};
  v.parameter.connections[1] = {Connection{"B", 6}, Connection{"C", 7}};
  v.first_flag = false;  // apart from the second flag
  v.name = "V";
  v.description = "D";
  // The two flags are set to opposite values, so exchanging them would be visible: the first is
  // written as 281|0 ahead of the name and the second as 91|1 after the description.
  v.second_flag = true;
  v.entities = {0x80};
  v.states = {{"Off", {}, {}}};
  BlockEvaluationObject object = typed_object({DynamicBlockBody(v)});
  object.common.reactors = {0x60};
  object.common.extension_dictionary = 0x70;
  // The type name passed in is deliberately not the one expected in group 0: this kind writes
  // BLOCKVISIBILITYPARAMETER whatever name the caller gives.
  EXPECT_EQ(written_object(object, "ACDB_VISIBILITY_READ_NAME"),
            (Groups{"0|BLOCKVISIBILITYPARAMETER",
                    "5|50",
                    "330|40",
                    "100|AcDbEvalExpr",
                    "90|3",
                    "98|33",
                    "99|29",
                    "100|AcDbBlockElement",
                    "300|Move",
                    "98|33",
                    "99|29",
                    "1071|1",
                    "100|AcDbBlockParameter",
                    "280|1",
                    "281|0",
                    "100|AcDbBlock1PtParameter",
                    "1010|1.0",
                    "1020|2.0",
                    "1030|3.0",
                    "93|4",
                    "170|1",
                    "91|5",
                    "301|A",
                    "171|2",
                    "92|6",
                    "302|B",
                    "92|7",
                    "302|C",
                    "100|AcDbBlockVisibilityParameter",
                    "281|0",
                    "301|V",
                    "302|D",
                    "91|1",
                    "93|1",
                    "331|80",
                    "92|1",
                    "303|Off",
                    "94|0",
                    "95|0"}));
  // In binary DXF the flag under 91 takes the four bytes of its code's kind.
  BinaryWriter binary;
  // The parameter writer is called directly with handle 0x50 and owner 0x40, since a binary writer
  // is wanted in place of the fixture's text writer.
  write_visibility_parameter(binary, 0x50, 0x40, v);
  std::string expected_tail;
  // Bytes 2E 01 are 0x012E with the low byte first, which is code 302. The text "D" must stay a
  // separate literal: D is a hex digit, so joined to the escape it would turn 01 into 1D.
  expected_tail += std::string("\x2E\x01", 2) + "D" + std::string(1, '\0');  // 302 "D"
  // Code 91 is 5B 00, followed by the flag as a four-byte 1. Writing it as a one-byte boolean
  // would shift each group after it.
  expected_tail += std::string("\x5B\x00\x01\x00\x00\x00", 6);                // 91 as a 4-byte 1
  expected_tail += std::string("\x5D\x00\x01\x00\x00\x00", 6);                // 93 1
  // The search covers three neighbouring groups as one byte run, so it confirms their order and
  // widths together.
  EXPECT_NE(binary.output().find(expected_tail), std::string::npos);
}

TEST(DynamicBlockObjects, LinearConstraintKindsCloseWithTheirClassName) {
  // The linear constraint gets a text under 305 and the horizontal one none, so the tails they
  // share differ in that one place.
  LinearConstraintParameter linear;
  linear.parameter.element = element_of("Move");
  linear.text305 = "d1";
  HorizontalConstraintParameter horizontal;
  horizontal.parameter.element = element_of("Move");
  // The tail ends with an empty value set: label 307, flags 96, three range values under 128 to
  // 130, and count 175. Nothing after 175|0 means that the linear kind adds no closing marker.
  const Groups tail = {"100|AcDbBlockLinearConstraintParameter", "305|d1", "306|", "140|0.0", "307|", "96|0",
                       "128|0.0", "129|0.0", "130|0.0", "175|0"};
  EXPECT_EQ(dynamic_groups_from(written_object(typed_object({DynamicBlockBody(linear)},
                                                            "AcDbBlockLinearConstraintParameter"),
                                               "BLOCKLINEARCONSTRAINTPARAMETER"),
                                "100|AcDbBlockLinearConstraintParameter"),
            tail);
  // The linear kind's marker is its own whatever class name the object holds.
  for (const char* class_name : {"", "AcDbObject"}) {
    // An empty class name and a foreign one are both tried, because the other constraint kinds in
    // this test close with their class name and the linear one must not pick that up.
    SCOPED_TRACE(class_name);
    const Groups groups =
        written_object(typed_object({DynamicBlockBody(linear)}, class_name), "BLOCKLINEARCONSTRAINTPARAMETER");
    EXPECT_EQ(dynamic_groups_from(groups, "100|AcDbBlockLinearConstraintParameter"), tail);
    // The tail check starts at the marker and would miss a stray class name written before it, so
    // the whole record is searched.
    EXPECT_EQ(std::count(groups.begin(), groups.end(), "100|AcDbObject"), 0);
  }
  // The horizontal kind writes the linear layer's marker and groups first and its own class name
  // last. Index 1 is the 305 text, which is empty for this object.
  Groups horizontal_tail = tail;
  horizontal_tail[1] = "305|";
  horizontal_tail.push_back("100|AcDbBlockHorizontalConstraintParameter");
  EXPECT_EQ(dynamic_groups_from(written_object(typed_object({DynamicBlockBody(horizontal)},
                                                            "AcDbBlockHorizontalConstraintParameter"),
                                               "BLOCKHORIZONTALCONSTRAINTPARAMETER"),
                                "100|AcDbBlockLinearConstraintParameter"),
            horizontal_tail);
  // The aligned and vertical kinds close with their own class name too.
  AlignedConstraintParameter aligned;
  aligned.parameter.element = element_of("Move");
  VerticalConstraintParameter vertical;
  vertical.parameter.element = element_of("Move");
  const std::tuple<DynamicBlockBody, std::string, std::string> others[] = {
      {aligned, "AcDbBlockAlignedConstraintParameter", "BLOCKALIGNEDCONSTRAINTPARAMETER"},
      {vertical, "AcDbBlockVerticalConstraintParameter", "BLOCKVERTICALCONSTRAINTPARAMETER"},
  };
  // Only the closing marker differs between these kinds, so the horizontal tail is reused with its
  // last group replaced.
  for (const auto& [body, class_name, type_name] : others) {
    SCOPED_TRACE(type_name);
    Groups expected = horizontal_tail;
    expected.back() = "100|" + class_name;
    EXPECT_EQ(dynamic_groups_from(written_object(typed_object({body}, class_name), type_name),
                                  "100|AcDbBlockLinearConstraintParameter"),
              expected);
  }
}

TEST(DynamicBlockObjects, BodiesWithFixedTails) {
  // Default-built bodies show what is left when the lists are empty. The lookup action then has
  // zero rows and columns and an empty 301, but no 303, since that group opens each column and
  // there are none.
  LookupAction lookup;
  lookup.action.element = element_of("Move");
  PolarStretchAction polar;
  polar.action.element = element_of("Move");
  // Two trailing ids are set on purpose: the record still has to end in 77|0, with neither 5 nor 6
  // after it.
  polar.trailing_ids = {5, 6};
  UserParameter user;
  user.parameter.element = element_of("Move");
  user.value_type = 0;
  user.value170 = 3;
  EvaluationGraph graph;
  graph.value96 = 1;
  graph.value97 = 2;
  // The first node has no optional flag and the second has one, so group 290 appears only after
  // the second node's four 92 groups. A missing flag is left out, not written as 0.
  graph.nodes = {EvaluationGraphNode{0, 32, 1, 0x2E2, {-1, -1, -1, -1}, std::nullopt},
                 EvaluationGraphNode{1, 32, 2, 0x2E3, {0, 1, 2, 3}, true}};
  // The ten numbers of an edge spread over repeated codes: 92, 93, 94, then 91 twice, then 92 five
  // times. The values 1 to 10 make the order checkable even where the codes repeat.
  graph.edges = {EvaluationGraphEdge{{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}}};
  struct Case {
    const char* name;
    DynamicBlockBody body;
    std::string marker;
    Groups expected;
  };
  // The marker is the group from which a case is compared. The polar stretch case holds "141|",
  // which stands for no group to find; the loop below takes it as a sign to compare the last three
  // groups.
  const Case cases[] = {
      {"lookup action with empty lists", lookup, "100|AcDbBlockLookupAction",
       {"100|AcDbBlockLookupAction", "92|0", "93|0", "301|", "280|0"}},
      {"polar stretch ends with 77 0", polar, "141|",
       {"141|0.0", "140|0.0", "77|0"}},
      {"user parameter without value", user, "100|AcDbBlockUserParameter",
       {"100|AcDbBlockUserParameter", "90|0", "330|0", "301|", "70|0", "170|3"}},
      {"graph node without flag", graph, "100|AcDbEvalGraph",
       {"100|AcDbEvalGraph", "96|1",  "97|2",  "91|0",  "93|32", "95|1",  "360|2E2", "92|-1",
        "92|-1",             "92|-1", "92|-1", "91|1",  "93|32", "95|2",  "360|2E3", "92|0",
        "92|1",              "92|2",  "92|3",  "290|1", "92|1",  "93|2",  "94|3",    "91|4",
        "91|5",              "92|6",  "92|7",  "92|8",  "92|9",  "92|10"}},
  };
  // The value of a user parameter under the code of its kind.
  const std::pair<EvalValue, Groups> user_values[] = {
      {EvalValue{0.5}, {"40|0.5"}},
      {EvalValue{std::string("txt")}, {"1|txt"}},
      {EvalValue{std::int32_t{-7}}, {"90|-7"}},
      {EvalValue{HandleValue{0x2B}}, {"91|2B"}},
      {EvalValue{std::int16_t{12}}, {"70|12"}},
  };
  // Each value goes between the value type under 70 and the closing 170. The type stays 0
  // throughout, which shows that the value's group code comes from the kind held. A 16-bit value
  // of 12 therefore gives two groups 70 in a row, 70|0 and 70|12.
  for (const auto& [value, groups] : user_values) {
    UserParameter valued = user;
    valued.value = value;
    Groups expected = {"100|AcDbBlockUserParameter", "90|0", "330|0", "301|", "70|0"};
    expected.insert(expected.end(), groups.begin(), groups.end());
    expected.push_back("170|3");
    EXPECT_EQ(dynamic_groups_from(written_object(typed_object({DynamicBlockBody(valued)}), "X"),
                                  "100|AcDbBlockUserParameter"),
              expected)
        << groups.front();
  }
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const Groups g = written_object(typed_object({test.body}), "X");
    // The body's first groups are of no interest for this case, so it counts back from the end of
    // the record.
    if (test.marker == "141|") {
      EXPECT_EQ(Groups(g.end() - 3, g.end()), test.expected);
    } else {
      EXPECT_EQ(dynamic_groups_from(g, test.marker), test.expected);
    }
  }
}

// Every body kind from its marker on, each field with its own value, so a
// group out of order, under the wrong code or missing shows.
TEST(DynamicBlockObjects, BodiesFromTheirMarkers) {
  // The two sets share no value, and the first has one listed value while the second has none.
  // Bodies with two sets can thus show which codes belong to which set, and that an empty list
  // still writes its count.
  ValueSet first_set;
  first_set.label = "L";
  first_set.flags = 3;
  first_set.minimum = 1.0;
  first_set.maximum = 2.0;
  first_set.increment = 0.25;
  first_set.values = {1.5};
  ValueSet second_set;
  second_set.label = "M";
  second_set.flags = 5;
  second_set.minimum = 3.0;
  second_set.maximum = 4.0;
  second_set.increment = 0.5;
  // The names and ids run in step, a with 1 up to f with 6, so a list's codes can be read off by
  // position. The sixth variable is called g but its text is "f", which is why 306|f closes the
  // polar stretch names.
  const Connection a{"a", 1}, b{"b", 2}, c{"c", 3}, d{"d", 4}, e{"e", 5}, g{"f", 6};

  GripExpression grip_expr;
  grip_expr.value91 = 5;
  grip_expr.text300 = "X";
  AlignmentGrip alignment_grip;
  alignment_grip.grip_vector = {1, 2, 3};
  FlipGrip flip_grip;
  flip_grip.grip_vector = {1, 2, 3};
  flip_grip.flip_word = 7;
  // The grip block with a value of its own in every field; the element's 1071 past 16 bits.
  FlipGrip based_grip = flip_grip;
  based_grip.grip.element = element_of("Grip");
  // 65539 is 65536 + 3, so a value cut to 16 bits would come out as 3. This group is also the
  // marker from which the case is compared, so the check starts at the end of the element layer.
  based_grip.grip.element.group1071 = 65539;
  based_grip.grip.id91 = 11;
  based_grip.grip.id92 = 12;
  based_grip.grip.location = {4, 5, 6};
  based_grip.grip.flag280 = true;
  based_grip.grip.value93 = 13;
  AlignmentParameter alignment;
  alignment.align_flag = true;
  BasePointParameter base_point;
  base_point.point1011 = {1, 2, 3};
  base_point.point1012 = {4, 5, 6};
  FlipParameter flip;
  flip.text305 = "a";
  flip.text306 = "b";
  flip.text307 = "c";
  flip.text308 = "d";
  flip.point1012 = {1, 2, 3};
  flip.text309 = "e";
  flip.value96 = 8;
  // A single value set takes label 307, flags 96, range 141 to 143, count 175 and values under
  // 144. The linear and rotation parameters share these codes.
  LinearParameter linear;
  linear.text305 = "a";
  linear.text306 = "b";
  linear.value140 = 0.5;
  linear.value_set = first_set;
  LookupParameter lookup;
  lookup.value94 = 4;
  lookup.text303 = "a";
  lookup.text304 = "b";
  PointParameter point;
  point.text303 = "a";
  point.text304 = "b";
  point.point1011 = {1, 2, 3};
  // Two value sets in one record need separate codes. The first uses 309, 96, 141 to 143, 175 and
  // 144; the second uses 410, 97, 145 to 147 and the count 176.
  PolarParameter polar;
  polar.text305 = "a";
  polar.text306 = "b";
  polar.text307 = "c";
  polar.text308 = "d";
  polar.value140 = 0.5;
  polar.value_set1 = first_set;
  polar.value_set2 = second_set;
  RotationParameter rotation;
  rotation.text305 = "a";
  rotation.text306 = "b";
  rotation.point1011 = {1, 2, 3};
  rotation.value140 = 0.5;
  rotation.value_set = second_set;
  UserParameter user;
  user.value90 = 2;
  user.handle330 = 0x33;
  user.text301 = "U";
  // The value type and the value agree here: 10 is written under 70 and the point then follows
  // under 10 and 20.
  user.value_type = 10;
  user.value = Point2Value{1.5, 2.5};
  user.value170 = 3;
  // This parameter pairs the codes the other way round from the polar one: its first set takes
  // flags 97, range 146 to 148 and count 176, and its second takes 96, 142 to 144 and 175. Its own
  // value under 141 comes before the one under 140.
  XYParameter xy;
  xy.text305 = "a";
  xy.text306 = "b";
  xy.text307 = "c";
  xy.text308 = "d";
  xy.value141 = 0.25;
  xy.value140 = 0.5;
  xy.value_set1 = first_set;
  xy.value_set2 = second_set;
  // The constraint parameters put the range of their value set under 128 to 130, where the plain
  // parameters use 141 to 143.
  AngularConstraintParameter angular;
  angular.point1011 = {1, 2, 3};
  angular.point1012 = {4, 5, 6};
  angular.text305 = "a";
  angular.text306 = "b";
  angular.value140 = 0.5;
  angular.flag280 = true;
  angular.value_set = second_set;
  DiametricConstraintParameter diametric;
  // The diametric and radial kinds have a marker of their own at the head of the layer. Their
  // records end with the value set's count and have no closing class name, unlike the horizontal
  // kind.
  diametric.text305 = "a";
  diametric.text306 = "b";
  diametric.value140 = 0.5;
  diametric.value_set = second_set;
  RadialConstraintParameter radial;
  radial.text305 = "a";
  radial.text306 = "b";
  radial.value140 = 0.5;
  radial.value_set = second_set;
  MoveAction move;
  move.connections = {a, b};
  move.value140 = 0.5;
  move.value141 = 0.25;
  move.byte280 = 2;
  FlipAction flip_action;
  flip_action.connections = {a, b, c, d};
  // The extra connections of the rotation and scale actions start at 94 and 303. The codes 92, 93,
  // 301 and 302 belong to the two connections of the base-point layer in the same record.
  RotateAction rotate;
  rotate.extra_connections = {e};
  ScaleAction scale;
  scale.extra_connections = {a, b, c};
  ArrayAction array;
  array.connections = {a, b, c, d};
  array.value140 = 0.5;
  array.value141 = 0.25;
  // Cells are written one after another under 302 as a flat list, here one row of two. A column
  // gives its three numbers under 94 to 96, then 282 and 305, then 281 and 304. The counts under
  // 92 and 93 come from the stored fields.
  LookupAction lookup_action;
  lookup_action.row_count = 1;
  lookup_action.column_count = 2;
  lookup_action.cells = {"c1", "c2"};
  lookup_action.columns = {LookupColumn{4, 5, 6, true, "t", false, "u"}};
  lookup_action.flag280 = true;
  StretchAction stretch;
  stretch.connections = {a, b};
  stretch.points = {Point2Value{1, 2}};
  // A frame entry is a handle, an id and a list of numbers. The handle list uses the first field
  // (331|31) and the id list the second (95|5). Each entry then counts its numbers, under 74 for
  // handles and 76 for ids, and lists them under 94 in both cases.
  stretch.handle_entries = {StretchFrameEntry{0x31, 0, {7, 8}}};
  stretch.id_entries = {StretchFrameEntry{0, 5, {9}}};
  stretch.value140 = 0.5;
  stretch.value141 = 0.25;
  stretch.byte280 = 1;
  PolarStretchAction polar_stretch;
  polar_stretch.connections = {a, b, c, d, e, g};
  // Compared with the plain stretch action the count codes trade places: the points are counted
  // under 73, and 72 counts the bare handles. The numbers of the frame entries go under 76, not
  // 94.
  polar_stretch.points = {Point2Value{1, 2}};
  polar_stretch.handles = {0x41};
  polar_stretch.handle_entries = {StretchFrameEntry{0x42, 0, {3}}};
  polar_stretch.id_entries = {StretchFrameEntry{0, 6, {4}}};
  // Value 141 comes before 140 in this body, while the plain stretch action writes 140 first. The
  // two values differ so that the order is visible.
  polar_stretch.value141 = 0.5;
  polar_stretch.value140 = 0.25;

  const Groups first_set_groups = {"307|L", "96|3", "141|1.0", "142|2.0", "143|0.25", "175|1", "144|1.5"};
  // Joins a layer's own groups with those of its value set, so the set's groups are spelled out
  // once.
  const auto with = [](Groups head, const Groups& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
  };
  // Wraps a block body in the record type. The solid history case builds the record itself,
  // because its root is not one of the block bodies.
  const auto typed = [](DynamicBlockBody body) { return DynamicBlockData{std::move(body)}; };
  struct Case {
    const char* name;
    DynamicBlockData record;
    const char* class_name;
    Groups expected;
  };
  // The first expected group doubles as the marker to search for, so it must not occur earlier in
  // the record. An empty class name is given where the expected groups do not depend on one.
  const Case cases[] = {
      {"grip expression", typed(grip_expr), "", {"100|AcDbBlockGripExpr", "91|5", "300|X"}},
      {"alignment grip", typed(alignment_grip), "", {"100|AcDbBlockAlignmentGrip", "140|1.0", "141|2.0", "142|3.0"}},
      {"flip grip", typed(flip_grip), "",
       {"100|AcDbBlockFlipGrip", "140|1.0", "141|2.0", "142|3.0", "93|7"}},
      {"flip grip with its grip block", typed(based_grip), "",
       {"1071|65539", "100|AcDbBlockGrip", "91|11", "92|12", "1010|4.0", "1020|5.0", "1030|6.0", "280|1", "93|13",
        "100|AcDbBlockFlipGrip", "140|1.0", "141|2.0", "142|3.0", "93|7"}},
      {"plain grip closes with its class name", typed(XYGrip{}), "AcDbBlockXYGrip", {"100|AcDbBlockXYGrip"}},
      {"alignment parameter", typed(alignment), "", {"100|AcDbBlockAlignmentParameter", "280|1"}},
      {"base point parameter", typed(base_point), "",
       {"100|AcDbBlockBasepointParameter", "1011|1.0", "1021|2.0", "1031|3.0", "1012|4.0", "1022|5.0", "1032|6.0"}},
      {"flip parameter", typed(flip), "",
       {"100|AcDbBlockFlipParameter", "305|a", "306|b", "307|c", "308|d", "1012|1.0", "1022|2.0", "1032|3.0",
        "309|e", "96|8"}},
      {"linear parameter", typed(linear), "",
       with({"100|AcDbBlockLinearParameter", "305|a", "306|b", "140|0.5"}, first_set_groups)},
      {"lookup parameter", typed(lookup), "", {"100|AcDbBlockLookupParameter", "94|4", "303|a", "304|b"}},
      {"point parameter", typed(point), "",
       {"100|AcDbBlockPointParameter", "303|a", "304|b", "1011|1.0", "1021|2.0", "1031|3.0"}},
      {"polar parameter", typed(polar), "",
       {"100|AcDbBlockPolarParameter", "305|a", "306|b", "307|c", "308|d", "140|0.5", "309|L", "96|3", "141|1.0",
        "142|2.0", "143|0.25", "175|1", "144|1.5", "410|M", "97|5", "145|3.0", "146|4.0", "147|0.5", "176|0"}},
      {"rotation parameter", typed(rotation), "",
       {"100|AcDbBlockRotationParameter", "305|a", "306|b", "1011|1.0", "1021|2.0", "1031|3.0", "140|0.5", "307|M",
        "96|5", "141|3.0", "142|4.0", "143|0.5", "175|0"}},
      {"user parameter with a point", typed(user), "",
       {"100|AcDbBlockUserParameter", "90|2", "330|33", "301|U", "70|10", "10|1.5", "20|2.5", "170|3"}},
      {"xy parameter", typed(xy), "",
       {"100|AcDbBlockXYParameter", "305|a", "306|b", "307|c", "308|d", "141|0.25", "140|0.5", "309|L", "97|3",
        "146|1.0", "147|2.0", "148|0.25", "176|1", "149|1.5", "410|M", "96|5", "142|3.0", "143|4.0", "144|0.5",
        "175|0"}},
      {"angular constraint parameter", typed(angular), "",
       {"100|AcDbBlockAngularConstraintParameter", "1011|1.0", "1021|2.0", "1031|3.0", "1012|4.0", "1022|5.0",
        "1032|6.0", "305|a", "306|b", "140|0.5", "280|1", "307|M", "96|5", "128|3.0", "129|4.0", "130|0.5",
        "175|0"}},
      {"radial constraint parameter", typed(radial), "AcDbBlockRadialConstraintParameter",
       {"100|AcDbBlockRadialConstraintParameter", "305|a", "306|b", "140|0.5", "307|M", "96|5", "128|3.0",
        "129|4.0", "130|0.5", "175|0"}},
      {"diametric constraint parameter", typed(diametric), "AcDbBlockDiametricConstraintParameter",
       {"100|AcDbBlockDiametricConstraintParameter", "305|a", "306|b", "140|0.5", "307|M", "96|5", "128|3.0",
        "129|4.0", "130|0.5", "175|0"}},
      {"parameter dependency body", typed(ParameterDependencyBody{1, 2, "t", 3}), "",
       {"100|AcDbAssocDependencyBody", "90|1", "100|AcDbImpAssocDimDependencyBodyBase", "90|2", "1|t",
        "100|AcDbBlockParameterDependencyBody", "90|3"}},
      {"move action", typed(move), "",
       {"100|AcDbBlockMoveAction", "92|1", "93|2", "301|a", "302|b", "140|0.5", "141|0.25", "280|2"}},
      {"flip action", typed(flip_action), "",
       {"100|AcDbBlockFlipAction", "92|1", "93|2", "94|3", "95|4", "301|a", "302|b", "303|c", "304|d"}},
      {"rotation action", typed(rotate), "", {"100|AcDbBlockRotationAction", "94|5", "303|e"}},
      {"scale action", typed(scale), "",
       {"100|AcDbBlockScaleAction", "94|1", "95|2", "96|3", "303|a", "304|b", "305|c"}},
      {"array action", typed(array), "",
       {"100|AcDbBlockArrayAction", "92|1", "93|2", "94|3", "95|4", "301|a", "302|b", "303|c", "304|d", "140|0.5",
        "141|0.25"}},
      {"lookup action", typed(lookup_action), "",
       {"100|AcDbBlockLookupAction", "92|1", "93|2", "301|", "302|c1", "302|c2", "303|", "94|4", "95|5", "96|6",
        "282|1", "305|t", "281|0", "304|u", "280|1"}},
      {"stretch action", typed(stretch), "",
       {"100|AcDbBlockStretchAction", "92|1", "93|2", "301|a", "302|b", "72|1", "1011|1.0", "1021|2.0", "73|1",
        "331|31", "74|2", "94|7", "94|8", "75|1", "95|5", "76|1", "94|9", "140|0.5", "141|0.25", "280|1"}},
      {"polar stretch action", typed(polar_stretch), "",
       {"100|AcDbBlockPolarStretchAction", "92|1", "93|2", "94|3", "95|4", "96|5", "97|6", "301|a", "302|b",
        "303|c", "304|d", "305|e", "306|f", "73|1", "1011|1.0", "1021|2.0", "72|1", "331|41", "74|1", "332|42",
        "75|1", "76|3", "78|1", "98|6", "79|1", "76|4", "141|0.5", "140|0.25", "77|0"}},
      {"solid history", DynamicBlockData{ShHistoryRoot{1, 2, 0x51, 3, true, false}}, "",
       {"100|AcDbShHistory", "90|1", "91|2", "360|51", "92|3", "280|1", "281|0"}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // The base layers before the marker are left out of the comparison; the layer tests above
    // cover them.
    EXPECT_EQ(dynamic_groups_from(written_object(typed_object(test.record, test.class_name), "X"),
                                  test.expected.front()),
              test.expected);
  }
}

// Through the OBJECTS writer: a purge preventer is left out whole, a
// representation record of the same kind is written with its class name, and
// the entity kinds write their head alone.
TEST(DynamicBlockObjects, PurgePreventerLeftOutOthersWritten) {
  struct Case {
    const char* dxf_name;
    const char* class_name;
    DynamicBlockBody body;
    Groups expected;
  };
  // The first two cases hold the same body with the same values, so the difference in output can
  // come only from the kind's names. In the representation record the handle 0x1F is written in
  // hex under 340.
  const Case cases[] = {
      {"ACDB_DYNAMICBLOCKPURGEPREVENTER_VERSION", "AcDbDynamicBlockPurgePreventer", RepresentationData{1, 0x1F}, {}},
      {"ACDB_BLOCKREPRESENTATION_DATA", "AcDbBlockRepresentationData", RepresentationData{1, 0x1F},
       {"0|ACDB_BLOCKREPRESENTATION_DATA", "5|50", "330|40", "100|AcDbBlockRepresentationData", "70|1", "340|1F"}},
      {"BLOCKANGULARCONSTRAINTPARAMETERENTITY", "AcDbBlockAngularConstraintParameterEntity",
       AngularConstraintParameterEntity{}, {"0|BLOCKANGULARCONSTRAINTPARAMETERENTITY", "5|50", "330|40"}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.dxf_name);
    BlockEvaluationObject object = typed_object({test.body}, test.class_name);
    object.dxf_name = test.dxf_name;
    Fixture f;
    // The call has to return a value even for the record that is left out: writing no groups
    // counts as a handled object. The type name comes from the object's dxf_name on this path.
    ASSERT_TRUE(write_further_object(f.context, CadObject(object)).has_value());
    EXPECT_EQ(f.groups(), test.expected);
  }
}

TEST(DynamicBlockObjects, AngularConstraintEntityGroups) {
  // Only the first point, one text and one listed value are set. The rest show that unset fields
  // still write their groups, as zeros or empty texts, so the positions in the layer stay fixed.
  AngularConstraintBody body;
  body.parameter.element = element_of("Move");
  body.handle330 = 0x99;
  body.point1011 = {1, 2, 3};
  body.text305 = "Angle";
  body.value140 = 0.5;
  body.flag280 = true;
  // One listed value makes the count 175|1 and places the value under 131, right after the range
  // codes 128 to 130.
  body.value_set.values = {0.25};
  Fixture f;
  write_angular_constraint_entity(f.writer, body);
  EXPECT_EQ(dynamic_groups_from(f.groups(), "100|AcDbBlockConstraintParameter"),
            (Groups{"100|AcDbBlockConstraintParameter", "330|99", "100|AcDbBlockAngularConstraintParameterEntity",
                    "1011|1.0", "1021|2.0", "1031|3.0", "1012|0.0", "1022|0.0", "1032|0.0", "305|Angle", "306|",
                    "140|0.5", "280|1", "307|", "96|0", "128|0.0", "129|0.0", "130|0.0", "175|1", "131|0.25"}));
}

// The entity writer: an angular constraint parameter entity with its body
// writes its layers; a proxy entity read from a drawing writes its string
// stream after its data stream.
Groups dynamic_entity_groups(ExtendedEntityKind payload) {
  ExtendedEntity e;
  e.common.handle = 0x90;
  e.payload = std::move(payload);
  // The fixture is set to a definite release, AC1024, since the entity writer works through a
  // context that carries a version.
  Fixture f(DwgVersion::AC1024);
  EXPECT_TRUE(write_entity_with_xdata(f.context, CadEntity(std::move(e)), 0x1F).ok());
  return f.groups();
}

TEST(DynamicBlockEntities, AngularConstraintEntityAndProxyStrings) {
  DynamicBlockEntity angular;
  angular.inner_tag = 64;
  auto body = std::make_shared<AngularConstraintBody>();
  body->parameter.element = element_of("Angular1");
  angular.angular_constraint = body;
  const Groups a = dynamic_entity_groups(angular);
  EXPECT_EQ(a.front(), "0|BLOCKANGULARCONSTRAINTPARAMETERENTITY");
  // The 48 groups add up by layer: 9 for the expression and element, 3 for the parameter, 17 for
  // the two-point layer with empty lists, 2 for the constraint parameter and its handle, 11 for
  // the angular part and 6 for an empty value set.
  EXPECT_EQ(dynamic_groups_from(a, "100|AcDbEvalExpr").size(), 48u);
  EXPECT_EQ(a.back(), "175|0");

  ExtendedProxyEntity proxy;
  proxy.application_class_id = 500;
  proxy.drawing_version = 27;
  proxy.entity_data.chunks = {BinaryChunk{0, 0, 16, {0xAB, 0xCD}}};
  proxy.entity_data.total_bits = 16;
  // Twelve bits need two bytes, so the string part is 55 60 with four spare bits. It is joined to
  // the data as whole bytes, giving ABCD5560 in a single 310 group.
  proxy.string_data.chunks = {BinaryChunk{0, 0, 12, {0x55, 0x60}}};
  proxy.string_data.total_bits = 12;
  proxy.string_data_bits = 12;
  const Groups p = dynamic_groups_from(dynamic_entity_groups(proxy), "100|AcDbProxyEntity");
  // The size is asserted before the slice, because a shorter record would send the iterator past
  // the end. The string length under 162 comes before the data length under 161, although the
  // bytes themselves run data first.
  ASSERT_GE(p.size(), 9u);
  EXPECT_EQ(Groups(p.begin(), p.begin() + 9), (Groups{"100|AcDbProxyEntity", "90|498", "91|500", "95|27", "70|0",
                                                       "162|12", "161|16", "310|ABCD5560", "94|0"}));
}

// ---- Shape history ---------------------------------------------------------------------

ShNodeHeader identity_header() {
  // The expression has value code 0 and no value. In a history node that writes just the four
  // groups up to 99, where the plain expression layer would add an empty group 1 and 70|0.
  ShNodeHeader h;
  h.expression = expr_of(1, 0);
  h.word1 = 33;
  h.word2 = 29;
  // The indices 0, 5, 10 and 15 are the diagonal of a 4 by 4 matrix stored in sixteen numbers.
  for (std::size_t i = 0; i < 4; ++i) h.transform[i * 5] = 1.0;
  h.color = CadColor::index(1);
  h.step_id = 2;
  h.material = 0x269;
  return h;
}

// The matrix runs through codes 40 to 55. The ones under 50 and 55 come out as 57.29577951308232,
// which is 180 divided by pi, because those codes are treated as angles and turned into degrees.
// The ones under 40 and 45 stay 1.0.
TEST(ShapeHistory, NodeLayerWithIdentityTransformAndColours) {
  Fixture f;
  write_history_node(f.writer, identity_header());
  EXPECT_EQ(f.groups(),
            (Groups{"100|AcDbEvalExpr", "90|1", "98|33", "99|29", "100|AcDbShHistoryNode", "90|33", "91|29",
                    "40|1.0", "41|0.0", "42|0.0", "43|0.0", "44|0.0", "45|1.0", "46|0.0", "47|0.0", "48|0.0",
                    "49|0.0", "50|57.29577951308232", "51|0.0", "52|0.0", "53|0.0", "54|0.0",
                    "55|57.29577951308232", "62|1", "92|2", "347|269"}));

  ShNodeHeader rgb = identity_header();
  rgb.color = CadColor::rgb(255, 128, 0);
  // Expression id 0 is written as -1. As this expression does hold a value, the empty group 1, the
  // value code and the value now appear.
  rgb.expression = expr_of(0, 0, std::int32_t{8});
  Fixture g;
  write_history_node(g.writer, rgb);
  const Groups groups = g.groups();
  EXPECT_EQ(Groups(groups.begin(), groups.begin() + 7),
            (Groups{"100|AcDbEvalExpr", "90|-1", "98|33", "99|29", "1|", "70|0", "90|8"}));
  // The step id 92|2 serves as an anchor: the colour's two groups stand directly before it, the
  // index under 62 and the full colour under 420. The index is checked only for being there, not
  // for its number.
  const auto colour = std::find(groups.begin(), groups.end(), "92|2") - 2;
  EXPECT_TRUE(colour->starts_with("62|")) << *colour;
  // The colour is packed as red, green and blue from the high byte down: 255 * 65536 + 128 * 256 +
  // 0 = 16744448.
  EXPECT_EQ(*(colour + 1), "420|16744448");
}

TEST(ShapeHistory, TransformIsWrittenRowByRow) {
  ShNodeHeader h = identity_header();
  h.transform[12] = 7.0;  // column 3, row 0: the x translation
  Fixture f;
  write_history_node(f.writer, h);
  // Storage is by column, so index 12 is the fourth value of the first row and goes under 43. From
  // there on come 13 matrix groups, 43 to 55, and the three groups 62, 92 and 347, which makes 16.
  EXPECT_EQ(dynamic_groups_from(f.groups(), "43|7.0").size(), 16u);
}

// The kind number and the body are set separately, which lets kinds that share a body type be
// tested with the same one.
SolidHistoryPrimitive node_of(std::uint8_t kind, decltype(SolidHistoryPrimitive::body) body) {
  SolidHistoryPrimitive node;
  node.node_kind = kind;
  node.header = identity_header();
  node.body = std::move(body);
  return node;
}

// The diagnostics must stay empty as well, so a body that the writer could only report on would
// fail here even if its groups looked right.
Groups written_node(const SolidHistoryPrimitive& node, std::optional<LoftOptions> options = std::nullopt) {
  Fixture f;
  write_solid_history_primitive(f.context, node, options);
  EXPECT_TRUE(f.context.diagnostics.empty());
  return f.groups();
}

TEST(ShapeHistory, PrimitiveMarkersAndValues) {
  // The cone uses the cylinder's body with its four dimensions. Its output is the complete
  // cylinder layer followed by one more marker.
  ShCylinderBody cone;
  cone.dimensions = {1, 2, 3, 4};
  ShFilletBody fillet;
  // The fillet has four counted lists, under 93, 95, 96 and 97. Two are filled and two left empty,
  // so the expected output shows both the entries and the bare zero counts.
  fillet.items94 = {5};
  fillet.values42 = {0.5, 0.25};
  struct Case {
    const char* name;
    SolidHistoryPrimitive node;
    std::string from;
    Groups expected;
  };
  // Box and wedge are given the same body under kinds 1 and 2, so the marker alone tells them
  // apart. The boolean, fillet and chamfer cases name their own marker, as those nodes do not
  // start with the common primitive marker. A brep without data still writes 70|1 and an empty
  // text group.
  const Case cases[] = {
      {"kind 0 writes nothing", node_of(0, std::monostate{}), "", {}},
      {"box", node_of(1, ShBoxBody{6, 7, {1, 2, 3}}), "100|AcDbShPrimitive",
       {"100|AcDbShPrimitive", "100|AcDbShBox", "90|6", "91|7", "40|1.0", "41|2.0", "42|3.0"}},
      {"wedge", node_of(2, ShBoxBody{6, 7, {1, 2, 3}}), "100|AcDbShPrimitive",
       {"100|AcDbShPrimitive", "100|AcDbShWedge", "90|6", "91|7", "40|1.0", "41|2.0", "42|3.0"}},
      {"sphere", node_of(3, ShSphereBody{6, 7, 1.5}), "100|AcDbShPrimitive",
       {"100|AcDbShPrimitive", "100|AcDbShSphere", "90|6", "91|7", "40|1.5"}},
      {"pyramid", node_of(6, ShPyramidBody{6, 7, 1.5, 4, 2.5, 3.5}), "100|AcDbShPrimitive",
       {"100|AcDbShPrimitive", "100|AcDbShPyramid", "90|6", "91|7", "40|1.5", "92|4", "41|2.5", "42|3.5"}},
      {"torus", node_of(7, ShTorusBody{6, 7, {1.5, 2.5}}), "100|AcDbShPrimitive",
       {"100|AcDbShPrimitive", "100|AcDbShTorus", "90|6", "91|7", "40|1.5", "41|2.5"}},
      {"chamfer", node_of(11, ShChamferBody{6, 7, 8, 1.5, 2.5, {3, 4}, 9}), "100|AcDbShChamfer",
       {"100|AcDbShChamfer", "90|6", "91|7", "92|8", "41|1.5", "42|2.5", "93|2", "94|3", "94|4", "95|9"}},
      {"cone", node_of(5, cone), "100|AcDbShPrimitive",
       {"100|AcDbShPrimitive", "100|AcDbShCylinder", "90|0", "91|0", "40|1.0", "41|2.0", "42|3.0", "43|4.0",
        "100|AcDbShCone"}},
      {"boolean has no primitive marker", node_of(8, ShBooleanBody{1, 2, 3, 4, 5}), "100|AcDbShBoolean",
       {"100|AcDbShBoolean", "90|1", "91|2", "280|3", "92|4", "93|5"}},
      {"fillet lists", node_of(10, fillet), "100|AcDbShFillet",
       {"100|AcDbShFillet", "90|0", "91|0", "92|0", "93|1", "94|5", "95|0", "96|2", "42|0.5", "42|0.25", "97|0"}},
      {"brep without data", node_of(9, ShBrepData{AcisData{}, 3, 4}), "100|AcDbShPrimitive",
       {"100|AcDbShPrimitive", "100|AcDbShBrep", "90|3", "91|4", "70|1", "1|"}},
      {"revolve without profile", node_of(15, ShRevolveData{}), "41|",
       {"41|0.0", "92|0", "43|0.0", "44|0.0", "45|0.0", "46|0.0", "290|0", "291|0"}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const Groups g = written_node(test.node);
    // An empty marker means that no groups at all are expected. The text "41|" is no real group
    // either; it selects a comparison of the last eight groups, which is the end of the revolve
    // record.
    if (test.from.empty()) {
      EXPECT_TRUE(g.empty());
    } else if (test.from == "41|") {
      EXPECT_EQ(Groups(g.end() - 8, g.end()), test.expected);
    } else {
      EXPECT_EQ(dynamic_groups_from(g, test.from), test.expected);
    }
  }
}

TEST(ShapeHistory, LoftWithoutSectionsAndOptionsPath) {
  // With no sections, guides or path, the loft writes a zero for each of them: 92 counts the
  // sections, 95 counts the guides and 98 is the path's type. The draft values follow after 70.
  ShLoftData loft;
  loft.draft = {1, 2, 3, 4};
  loft.word90 = 6;
  loft.word91 = 7;
  const Groups g = dynamic_groups_from(written_node(node_of(14, loft)), "100|AcDbShLoft");
  EXPECT_EQ(Groups(g.begin(), g.begin() + 10),
            (Groups{"100|AcDbShLoft", "90|6", "91|7", "92|0", "95|0", "98|0", "70|0", "41|1.0", "42|2.0", "43|3.0"}));
  // The loft options give the path and the draft values.
  LoftOptions options;
  // The first option value, 9, has to replace the loft's own first draft value, 1, under 41. The
  // encoded path has type 19 and 16 bits, so 98 holds the type, 99 the bit count and 310 the two
  // bytes.
  options.reals[0] = 9;
  options.entity = EncodedEntityBits{19, 16, {0xAB, 0xCD}};
  const Groups with_options = dynamic_groups_from(written_node(node_of(14, loft), options), "95|0");
  EXPECT_EQ(Groups(with_options.begin(), with_options.begin() + 6),
            (Groups{"95|0", "98|19", "99|16", "310|ABCD", "70|0", "41|9.0"}));
  // A guide without cross sections: each list counts its own curves.
  ShLoftData guided = loft;
  // A guide is written under 96, 97 and 310, codes that differ from those of the path. The section
  // count must stay 0 although the guide count becomes 1.
  guided.guides = {ShEmbeddedEntity{19, nullptr, std::nullopt, EncodedEntityBits{19, 16, {0xAB, 0xCD}}}};
  const Groups with_guide = dynamic_groups_from(written_node(node_of(14, guided)), "92|0");
  ASSERT_GE(with_guide.size(), 5u);
  EXPECT_EQ(Groups(with_guide.begin(), with_guide.begin() + 5), (Groups{"92|0", "95|1", "96|19", "97|16", "310|ABCD"}));
}

TEST(ShapeHistory, SweepWithEncodedProfileAndNoPath) {
  ShSweepBaseData sweep;
  sweep.scale_factor = 1.0;
  // Only the diagonal of the sweep matrix is set, to 2.0. The node header's matrix also has a
  // group 46, and the different value keeps the two apart when they are counted below.
  for (std::size_t i = 0; i < 4; ++i) sweep.sweep_transform[i * 5] = 2.0;
  ShEmbeddedEntity profile;
  profile.type_code = 77;
  // 2400 bits are exactly 300 bytes, more than one binary group holds, so the data has to be
  // split.
  profile.bits = EncodedEntityBits{77, 2400, std::vector<std::uint8_t>(300, 0x11)};
  sweep.sweep_profile = profile;
  const Groups g = written_node(node_of(12, sweep));
  const Groups tail = dynamic_groups_from(g, "100|AcDbShSweepBase");
  ASSERT_GE(tail.size(), 12u);
  EXPECT_EQ(Groups(tail.begin(), tail.begin() + 7),
            (Groups{"100|AcDbShSweepBase", "90|0", "91|0", "10|0.0", "20|0.0", "30|0.0", "92|77"}));
  EXPECT_EQ(tail[7], "90|2400");
  // A 310 group carries at most 127 bytes, so 300 bytes split into 127 + 127 + 46. Each size is
  // the four characters of "310|" plus two hex digits per byte.
  EXPECT_EQ(tail[8].size(), 4u + 127 * 2);
  EXPECT_EQ(tail[9].size(), 4u + 127 * 2);
  EXPECT_EQ(tail[10].size(), 4u + 46 * 2);
  // Without a path only its type is written, as 93|0, with no bit count or data. The draft angle
  // follows at once under 42.
  EXPECT_EQ(Groups(tail.begin() + 11, tail.begin() + 13), (Groups{"93|0", "42|0.0"}));
  // The sweep's matrices keep their values (no degree conversion).
  EXPECT_EQ(std::count(g.begin(), g.end(), "46|2.0"), 4);
  EXPECT_EQ(g.back(), "100|AcDbShSweep");
}

// An extrusion whose profile is a modeler body: the body's type code, 70 1 and
// its ACIS text; then every sweep-base value in its place, both matrices row
// by row and unconverted, and the extrusion's own marker last.
TEST(ShapeHistory, ExtrusionWithModelerProfileWritesTheWholeSweepBase) {
  ShSweepBaseData sweep;
  sweep.word90 = 6;
  sweep.word91 = 7;
  sweep.direction = {1, 2, 3};
  sweep.draft_angle = 0.25;
  sweep.start_draft_distance = 1.25;
  sweep.end_draft_distance = 2.25;
  sweep.twist_angle = 3.25;
  sweep.scale_factor = 4.25;
  sweep.align_angle = 5.25;
  // Each cell holds its own index, with 100 added in the second matrix, so a swapped row and
  // column or a mix-up of the two matrices changes the output.
  for (std::size_t i = 0; i < 16; ++i) {
    sweep.sweep_transform[i] = static_cast<double>(i);
    sweep.path_transform[i] = static_cast<double>(i + 100);
  }
  sweep.solid = true;
  sweep.alignment_option = 2;
  sweep.second_option = 3;
  sweep.align_start = true;
  sweep.base_point_set = true;
  sweep.path_transform_computed = true;
  sweep.twist_reference = {7, 8, 9};
  ShEmbeddedEntity profile;
  // The profile carries ACIS text in place of encoded bits, so 70|1 and text groups follow its
  // type where a bit count and 310 groups would otherwise stand.
  profile.type_code = 38;
  AcisData acis;
  acis.sat_text = "700 0 1 0\n";
  profile.acis = acis;
  sweep.sweep_profile = profile;
  const Groups tail = dynamic_groups_from(written_node(node_of(13, sweep)), "100|AcDbShSweepBase");
  ASSERT_GE(tail.size(), 9u);
  EXPECT_EQ(Groups(tail.begin(), tail.begin() + 8),
            (Groups{"100|AcDbShSweepBase", "90|6", "91|7", "10|1.0", "20|2.0", "30|3.0", "92|38", "70|1"}));
  // The group 93|0 marks the end of the profile, since the ACIS text has no count to tell how many
  // groups it takes.
  const auto path = std::find(tail.begin(), tail.end(), "93|0");
  ASSERT_NE(path, tail.end());
  // At least one text group must stand between 70|1 and the path type; otherwise the loop below
  // would have nothing to check and pass. The loop looks only at the group codes, not at the text
  // itself.
  ASSERT_GT(path - tail.begin(), 8);
  for (auto it = tail.begin() + 8; it != path; ++it) {
    EXPECT_TRUE(it->starts_with("1|") || it->starts_with("3|")) << *it;
  }
  // The six scalars skip 46 and 47, which the two matrices use, so the scale factor is under 48
  // and the align angle under 49.
  Groups expected = {"93|0", "42|0.25", "43|1.25", "44|2.25", "45|3.25", "48|4.25", "49|5.25"};
  for (int code : {46, 47}) {
    for (int row = 0; row < 4; ++row) {
      for (int column = 0; column < 4; ++column) {
        // The matrix is stored by column and written by row: the first row under 46 is 0, 4, 8,
        // 12, and under 47 it is 100, 104, 108, 112.
        const int value = row + column * 4 + (code == 47 ? 100 : 0);
        expected.push_back(std::to_string(code) + "|" + std::to_string(value) + ".0");
      }
    }
  }
  // Four flags are set and show as 1 under 290, 292, 294 and 296. Groups 293 and 295 are the flags
  // this test leaves unset, so each set flag after the first has an unset neighbour or an option
  // value beside it.
  expected.insert(expected.end(), {"290|1", "70|2", "71|3", "292|1", "293|0", "294|1", "295|0", "296|1", "11|7.0",
                                   "21|8.0", "31|9.0", "100|AcDbShExtrusion"});
  EXPECT_EQ(Groups(path, tail.end()), expected);
}

// An embedded entity is encoded for the version class of the target release;
// an unknown release takes the class of AC1024 and later, not that of AC1015.
TEST(ShapeHistory, EmbeddedEntityOfAnUnknownReleaseTakesTheLatestClass) {
  ShEmbeddedEntity profile;
  // Vertex ids are encoded only by the latest version class.
  LwPolyline outline;
  for (std::int32_t id : {1, 2, 3}) {
    LwPolylineVertex vertex;
    vertex.x = id;
    vertex.id = id;
    outline.vertices.push_back(vertex);
  }
  // The profile holds a decoded entity and no stored bits, so its bytes are encoded during the
  // write and depend on the version.
  profile.entity = std::make_shared<const CadEntity>(outline);
  const auto profile_groups = [&](DwgVersion version) {
    Fixture f(version);
    // The caller passes the codes, here 92 for the type and 90 for the bit count, the pair a sweep
    // profile uses. The path and guide groups take other codes.
    write_embedded_profile_entity(f.context, 92, 90, &profile);
    EXPECT_TRUE(f.context.diagnostics.empty());
    return f.groups();
  };
  const Groups unknown = profile_groups(DwgVersion::Unknown);
  ASSERT_GE(unknown.size(), 3u);
  EXPECT_TRUE(unknown[2].starts_with("310|"));
  EXPECT_EQ(unknown, profile_groups(DwgVersion::AC1032));
  // This inequality gives the equality before it its meaning: if vertex ids made no difference to
  // the encoding, both comparisons would match whichever class was chosen.
  EXPECT_NE(unknown, profile_groups(DwgVersion::AC1015));
}

// ---- Sample drawings ---------------------------------------------------------------------

std::vector<std::uint8_t> dynamic_sample_bytes(const std::filesystem::path& path) {
  // A file that cannot be opened yields an empty vector and no error here. For a DXF twin that
  // shows up later, as an empty set of records.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The records of a DXF text under one of the given type names, by handle: each
// a list of "code|value" groups (values trimmed).
std::map<std::uint64_t, Groups> dynamic_records_of(std::string_view text, const std::vector<std::string>& names) {
  // The pointer to the current record refers into the map. Later insertions do not move the
  // elements of a std::map, so it stays valid while the record is being filled.
  std::map<std::uint64_t, Groups> out;
  std::size_t pos = 0;
  Groups* current = nullptr;
  const auto trim = [](std::string_view s) {
    while (!s.empty() && (s.back() == '\r' || s.back() == ' ')) s.remove_suffix(1);
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    return std::string(s);
  };
  std::string type;
  Groups pending;
  // Each pass takes two lines, a code and its value. A last pair without its closing line break is
  // dropped.
  while (pos < text.size()) {
    const std::size_t code_end = text.find('\n', pos);
    if (code_end == std::string_view::npos) break;
    const std::size_t value_end = text.find('\n', code_end + 1);
    if (value_end == std::string_view::npos) break;
    const std::string code = trim(text.substr(pos, code_end - pos));
    const std::string value = trim(text.substr(code_end + 1, value_end - code_end - 1));
    pos = value_end + 1;
    // Code 0 closes the record before it and opens the next. The type is emptied for names that
    // were not asked for, so their groups are skipped until the next code 0.
    if (code == "0") {
      current = nullptr;
      type = std::find(names.begin(), names.end(), value) != names.end() ? value : std::string();
      pending = {"0|" + value};
      continue;
    }
    if (type.empty()) continue;
    // A record enters the map only once its handle is known. With 0/ACSH_BOX_CLASS and 5/1F, the
    // entry 0x1F starts as "0|ACSH_BOX_CLASS" and the next statement adds "5|1F". A later code 5
    // in the same record is an ordinary group.
    if (current == nullptr && code == "5") {
      current = &out[std::stoull(value, nullptr, 16)];
      *current = pending;
    }
    if (current != nullptr) current->push_back(code + "|" + value);
  }
  return out;
}

// Numbers compare by value: the twin pads them its own way and gives reals to
// 16 significant digits where this writer gives the shortest exact form. The
// twin fills the bits after an embedded entity's last one with its own pattern
// (and adds a byte of it), so the last byte of binary data is not compared.
bool same_group(const std::string& a, const std::string& b) {
  // The first argument is this writer's group and the second the twin's. The order matters for
  // binary data, where only the second may be longer.
  if (a == b) return true;
  const auto bar_a = a.find('|');
  const auto bar_b = b.find('|');
  const std::string code = a.substr(0, bar_a);
  if (code != b.substr(0, bar_b)) return false;
  const std::string va = a.substr(bar_a + 1);
  const std::string vb = b.substr(bar_b + 1);
  if (code == "310") {
    // Two hex digits make one byte, so the comparison stops two characters before the end of the
    // first value. "ABCD" matches "ABFF00", because only "AB" has to agree.
    return va.size() >= 2 && vb.size() >= va.size() && vb.compare(0, va.size() - 2, va, 0, va.size() - 2) == 0;
  }
  char* end_a = nullptr;
  char* end_b = nullptr;
  const double da = std::strtod(va.c_str(), &end_a);
  const double db = std::strtod(vb.c_str(), &end_b);
  // Both values must be numbers from end to end. Texts that differ end here as unequal, while "0"
  // and "0.0" go on to the comparison by value.
  if (va.empty() || vb.empty() || *end_a != '\0' || *end_b != '\0') return false;
  // The tolerance grows with the larger of the two values, so it is relative. Against an exact
  // zero the test is strict in effect: the difference then equals the larger value and cannot be
  // within 1e-15 of itself.
  return da == db || std::fabs(da - db) <= 1e-15 * std::max(std::fabs(da), std::fabs(db));
}

// The solid-history and evaluation-graph records of sample drawings, written
// from their DWG, agree group by group with the DXF twins.
TEST(DynamicBlockSamples, SolidHistoryRecordsMatchTheTwins) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  const std::vector<std::string> names = {"ACSH_HISTORY_CLASS", "ACAD_EVALUATION_GRAPH", "ACSH_SWEEP_CLASS",
                                          "ACSH_BOX_CLASS", "ACSH_EXTRUSION_CLASS"};
  // Counts the records compared over both drawings, so that the test cannot pass on empty input.
  std::size_t compared = 0;
  for (const char* name : {"example_2013", "example_2018"}) {
    SCOPED_TRACE(name);
    const std::vector<std::uint8_t> bytes = dynamic_sample_bytes(vorn::testdata::find_sample(root, std::string(name) + ".dwg"));
    DwgReadOptions options;
    options.failsafe = true;
    options.input = bytes;
    auto read = read_dwg_file_entry(options);
    ASSERT_TRUE(read.ok()) << read.error().message();
    auto written = write_dxf_document({&read.value().document, 255, false});
    ASSERT_TRUE(written.ok()) << written.error().message();
    const std::vector<std::uint8_t> twin_bytes =
        dynamic_sample_bytes(vorn::testdata::find_sample(root, std::string(name) + ".dxf"));
    const std::string twin_text(twin_bytes.begin(), twin_bytes.end());
    const auto ours = dynamic_records_of(written->bytes, names);
    const auto theirs = dynamic_records_of(twin_text, names);
    ASSERT_FALSE(theirs.empty());
    // The loop runs over the twin's records, so each of them must have a counterpart under the
    // same handle. A record that only this writer produces is not looked at.
    for (const auto& [handle, expected] : theirs) {
      SCOPED_TRACE(expected.front());
      const auto it = ours.find(handle);
      ASSERT_NE(it, ours.end()) << std::hex << handle;
      const Groups& got = it->second;
      // Equal sizes are asserted first because the loop below uses one index for both lists.
      ASSERT_EQ(got.size(), expected.size()) << ::testing::PrintToString(got);
      // For a sweep the three groups before the last are skipped. In a record of 100 groups those
      // are indices 96 to 98, while index 99, the closing marker, is still compared.
      for (std::size_t i = 0; i < got.size(); ++i) {
        // The twin gives a sweep's twist reference (the 11 point) as zero where
        // the DWG record holds (1, 1, 1).
        if (expected.front() == "0|ACSH_SWEEP_CLASS" && i + 4 >= got.size() && i + 1 < got.size()) continue;
        EXPECT_TRUE(same_group(got[i], expected[i])) << i << ": " << got[i] << " vs " << expected[i];
      }
      ++compared;
    }
  }
  EXPECT_GT(compared, 0u);
}

// Dynamic blocks of a sample drawing go out as typed records in text and
// binary form, which read back to the same pairs.
TEST(DynamicBlockSamples, DynamicBlockObjectsWrittenTypedInBothForms) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  const std::vector<std::uint8_t> bytes = dynamic_sample_bytes(vorn::testdata::find_sample(root, "Dynblocks.dwg"));
  DwgReadOptions options;
  options.failsafe = true;
  options.input = bytes;
  auto read = read_dwg_file_entry(options);
  ASSERT_TRUE(read.ok()) << read.error().message();
  // The drawing has to contain typed records to begin with; otherwise the comparison below would
  // say nothing about them.
  std::size_t typed = 0;
  for (const auto& [handle, object] : read.value().document.objects) {
    if (const auto* b = object.as<BlockEvaluationObject>(); b != nullptr && b->typed.get() != nullptr) ++typed;
  }
  EXPECT_GT(typed, 0u);
  // The two calls differ only in the last argument, which selects the binary form, so both outputs
  // come from the same document.
  auto text = write_dxf_document({&read.value().document, 255, false});
  auto binary = write_dxf_document({&read.value().document, 255, true});
  ASSERT_TRUE(text.ok()) << text.error().message();
  ASSERT_TRUE(binary.ok()) << binary.error().message();
  // One reader takes both forms, so the pairs can be compared without regard to how each form
  // stores them.
  const auto pairs_of = [](const std::string& out) {
    std::vector<DxfPair> pairs;
    auto stream = open_dxf_pair_stream(out);
    EXPECT_TRUE(stream.ok());
    if (!stream.ok()) return pairs;
    while (true) {
      PairResult pair = stream.value()->next_group_pair();
      EXPECT_TRUE(pair.ok());
      // An empty result without an error is the normal end of the stream. A read error has already
      // been recorded as a failure and ends the loop as well, so it cannot run on.
      if (!pair.ok() || !pair.value()) break;
      pairs.push_back(std::move(*pair.value()));
    }
    return pairs;
  };
  const std::vector<DxfPair> a = pairs_of(text->bytes);
  const std::vector<DxfPair> b = pairs_of(binary->bytes);
  ASSERT_EQ(a.size(), b.size());
  std::size_t markers = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // The codes are compared pair by pair, which shows at once where the forms drift apart. The
    // values are read only from the text form, to find the markers of typed layers.
    ASSERT_EQ(a[i].code, b[i].code) << "pair " << i;
    if (a[i].code == 100 && (a[i].text == "AcDbBlockElement" || a[i].text == "AcDbEvalGraph")) ++markers;
  }
  EXPECT_GT(markers, 0u);
}

// A value set under the codes of the angular constraint parameter entity:
// its text, flags, three range values, the count and one group per value.
TEST(ValueSetGroups, CountAndValuesUnderTheCallersCodes) {
  struct Case {
    std::vector<double> values;
    Groups tail;  // from the count on
  };
  // An empty list writes just its count. Three values repeat the single code 131 and do not move
  // on to 132.
  const Case cases[] = {{{}, {"175|0"}}, {{0.5, 1.0, 2.0}, {"175|3", "131|0.5", "131|1.0", "131|2.0"}}};
  for (const Case& c : cases) {
    ValueSet set;
    set.label = "L";
    set.flags = 3;
    set.minimum = 1.0;
    set.maximum = 9.0;
    set.increment = 0.5;
    set.values = c.values;
    Fixture f;
    // The four numbers are the codes for the flags, the first range value, the count and the
    // label. The others follow from 128: minimum, maximum and increment take 128 to 130, and the
    // listed values 128 + 3 = 131.
    write_value_set_groups(f.writer, set, 96, 128, 175, 307);
    Groups expected = {"307|L", "96|3", "128|1.0", "129|9.0", "130|0.5"};
    expected.insert(expected.end(), c.tail.begin(), c.tail.end());
    EXPECT_EQ(f.groups(), expected);
  }
  // The 16-bit count cannot say more than 32767: a longer list is cut there, so
  // the count a reader takes still matches the values that follow it.
  ValueSet long_set;
  // 32769 is two more than the count can say, so exactly two values are dropped. Connection and id
  // counts behave differently: they are written whole, even at 40000.
  long_set.values.assign(32769, 0.5);
  Fixture f;
  write_value_set_groups(f.writer, long_set, 96, 128, 175, 307);
  const Groups g = f.groups();
  // Six groups come before the values: the label, the flags, three range values and the count,
  // which is why the count is at index 5.
  ASSERT_EQ(g.size(), 6u + 32767u);
  EXPECT_EQ(g[5], "175|32767");
  EXPECT_EQ(g.back(), "131|0.5");
}

}  // namespace
}  // namespace kestrand
