// Dynamic-block records of the DWG object writer, read back through the
// codec's DWG reader: the grip fields, then a flip grip's integer and vector;
// an expression without a value writes its type code only; parameters,
// actions with their lists and constraint parameters come back whole.
#include <gtest/gtest.h>

#include <memory>

#include "io/dwg/object_writer_record_split.h"
#include "objects/dynamic_block_records.h"

namespace kestrand {
namespace {

// The samples give every field its own value: bit-longs past 65,535,
// bit-shorts past 255 and doubles other than 0 and 1, so that a field written
// at the wrong width or in its neighbour's place comes back changed.
BlockElement sample_element(std::string name, std::int32_t seed) {
  // The seed is added to a base that lies a hundred apart from field to field, so with seed 7
  // leading_id is 70107 and the element's own group98 is 70507. Seeds have to stay below 100, or
  // one field's number could equal its neighbour's under another seed. The expression's value type
  // and value are left for the caller to set.
  BlockElement element;
  element.name = std::move(name);
  element.expr.leading_id = 70100 + seed;
  element.expr.group98 = 70200 + seed;
  element.expr.group99 = 70300 + seed;
  element.expr.expr_id = 70400 + seed;
  element.group98 = 70500 + seed;
  element.group99 = 70600 + seed;
  element.group1071 = 70700 + seed;
  return element;
}

// Carries on the numbering of sample_element from 70800 up to 71000. The x coordinate scales with
// the seed (seed 7 gives 10.5), so grips of different seeds differ in a double too; multiples of
// 1.5 this small are exact in binary, which lets the tests compare without a tolerance.
BlockGrip sample_grip(std::int32_t seed) {
  BlockGrip grip;
  grip.element = sample_element("Grip" + std::to_string(seed), seed);
  // Type 0 is set without assigning a value, so the value that is compared after reading is the
  // default one.
  grip.element.expr.value_type = 0;
  grip.id91 = 70800 + seed;
  grip.id92 = 70900 + seed;
  grip.location = {1.5 * seed, -2.0, 0.25};
  grip.flag280 = true;
  grip.value93 = 71000 + seed;
  return grip;
}

OnePointParameter sample_one_point(std::int32_t seed) {
  OnePointParameter p;
  p.element = sample_element("One" + std::to_string(seed), seed);
  // The value type and the kind of value have to agree. In these samples 40 goes with a double, 90
  // with a 32-bit integer, 70 with a 16-bit one, 1 with a string, 10 and 11 with a 2D point, and
  // -9999 with no value.
  p.element.expr.value_type = 40;
  p.element.expr.value = 0.5 * seed;
  p.flag280 = true;
  p.point = {1.0 * seed, 2.5, 3.5};
  // The two lists differ in length as well as content, so connections read into the wrong list, or
  // a count taken from the other list, show up in the comparison.
  p.connections[0] = {Connection{"First", 71100 + seed}, Connection{"Second", 71200 + seed}};
  p.connections[1] = {Connection{"Updated", 71300 + seed}};
  p.value93 = 71400 + seed;
  return p;
}

TwoPointParameter sample_two_point(std::int32_t seed) {
  TwoPointParameter p;
  p.element = sample_element("Two" + std::to_string(seed), seed);
  p.element.expr.value_type = 90;
  // Seed 5 gives 71550. The explicit type selects the 32-bit alternative of the value, matching
  // type 90 above.
  p.element.expr.value = std::int32_t{71500 + seed * 10};
  p.flag281 = true;
  p.base_point = {0.0, 0.0, 0.0};
  p.end_point = {10.0, 1.0 * seed, 0.0};
  // Index 2 is left out on purpose of the sample: the lists hold 1, 2, 0 and 3 connections, so an
  // empty list has to come back empty between two filled ones.
  p.connections[0] = {Connection{"Base", 71600 + seed}};
  p.connections[1] = {Connection{"Mid", 71700 + seed}, Connection{"Mid2", 71800 + seed}};
  p.connections[3] = {Connection{"End", 71900 + seed}, Connection{"Other", 72000 + seed},
                      Connection{"Last", 72100 + seed}};
  p.ids91 = {72200 + seed, 72300 + seed, 72400 + seed, 72500 + seed};
  // The sum is an int, so the narrowing is spelled out. 300 plus a two-digit seed needs more than
  // one byte and still fits a signed 16-bit field.
  p.value177 = static_cast<std::int16_t>(300 + seed);
  return p;
}

// With first = 1.0 and the default count this gives flags 72601, a range of 1 to 101 and the
// values 11 and 21. The values are not held inside the range: first = 2.0 with 300 values ends at
// 3002 while the maximum is 102. A count of 0 would leave the list empty.
ValueSet sample_value_set(double first, std::size_t count = 2) {
  ValueSet set;
  set.flags = 72600 + static_cast<std::int32_t>(first);
  set.minimum = first;
  set.maximum = first + 100.0;
  set.increment = 5.0;
  for (std::size_t i = 0; i < count; ++i) set.values.push_back(first + 10.0 * static_cast<double>(i + 1));
  return set;
}

BlockAction sample_action(std::int32_t seed) {
  BlockAction action;
  action.element = sample_element("Action" + std::to_string(seed), seed);
  // No value: the code -9999, which a 16-bit field tells from a wider one.
  action.element.expr.value_type = -9999;
  action.location = {4.0, 5.0, 6.0};
  // The handles are the same for any seed; the ids and the element tell one action from another.
  // Two handles against three ids keep the two counts apart.
  action.handles = {0x51, 0x52};
  action.ids = {72700 + seed, 72800 + seed, 72900 + seed};
  return action;
}

// Wraps sample_action with the same seed and adds the fields that the rotate and scale actions
// share. Those actions then fill a connection list of their own, so the X and Y connections here
// must stay separate from it.
ActionWithBasePoint sample_base_point_action(std::int32_t seed) {
  ActionWithBasePoint action;
  action.action = sample_action(seed);
  action.offset1011 = {0.5, -1.5, 2.5};
  action.connections = {Connection{"X", 73000 + seed}, Connection{"Y", 73100 + seed}};
  action.flag280 = true;
  action.base_point = {7.5, 8.5, -9.5};
  return action;
}

// Both grips go through a full write and read for two target versions. Objects are found again by
// the handle they got on insertion, and the whole body is compared, so a grip read back as another
// kind fails just as a changed field does.
TEST(ObjectWriterBlockGrips, FlipAndLookupGripsComeBack) {
  FlipGrip flip;
  flip.grip = sample_grip(7);
  flip.flip_word = 73203;
  flip.grip_vector = {0.0, 1.0, 0.0};
  LookupGrip lookup;
  // Assigns only the BlockGrip part. The object stays a LookupGrip, and that static type is what
  // selects the variant alternative when it is put into a Case.
  static_cast<BlockGrip&>(lookup) = sample_grip(11);
  struct Case {
    const char* name;
    DynamicBlockBody body;
  };
  const Case cases[] = {{"BLOCKFLIPGRIP", flip}, {"BLOCKLOOKUPGRIP", lookup}};
  for (DwgVersion target : {DwgVersion::AC1018, DwgVersion::AC1032}) {
    SCOPED_TRACE(static_cast<int>(target));
    CadDocument document = new_document();
    // Runs parallel to cases: handles[i] belongs to cases[i], which the checking loop relies on.
    std::vector<std::uint64_t> handles;
    for (const Case& c : cases) {
      BlockEvaluationObject object;
      object.dxf_name = c.name;
      DynamicBlockData typed;
      typed.record = c.body;
      // The record is held through a pointer to const, so it has to be complete before this line;
      // typed is moved from and not used again.
      object.typed.record = std::make_shared<const DynamicBlockData>(std::move(typed));
      handles.push_back(insert_test_object(document, CadObject(object)));
    }
    const ReadBack back = read_back_with_no_failure(document, target);
    for (std::size_t i = 0; i < handles.size(); ++i) {
      SCOPED_TRACE(cases[i].name);
      const BlockEvaluationObject* read = back.document.objects.find_as<BlockEvaluationObject>(handles[i]);
      // The ASSERT checks leave the test at the first null, before the lines below dereference it.
      ASSERT_NE(read, nullptr);
      ASSERT_NE(read->typed.record, nullptr);
      const DynamicBlockBody* body = std::get_if<DynamicBlockBody>(&read->typed.record->record);
      ASSERT_NE(body, nullptr);
      EXPECT_EQ(*body, cases[i].body);
    }
  }
}

// A lookup table of two rows and two columns, with the counts it stores.
LookupAction sample_lookup_action(std::int32_t row_count, std::int32_t column_count) {
  // The counts are taken as given and are not derived from the lists, which hold two columns and
  // four cells whatever the arguments. Only (2, 2) agrees with them; other callers either reshape
  // the lists afterwards or want the disagreement.
  LookupAction lookup;
  lookup.action = sample_action(11);
  lookup.row_count = row_count;
  lookup.column_count = column_count;
  lookup.cells = {"a", "b", "c", "d"};
  // The two flags are opposite within a column and reversed in the second one, so exchanging them,
  // or the columns, changes the result.
  lookup.columns = {LookupColumn{73301, 73302, 73303, true, "First", false, "one"},
                    LookupColumn{73304, 73305, 73306, false, "Second", true, "two"}};
  lookup.flag280 = true;
  return lookup;
}

// Every parameter, grip, action and constraint kind, the parameter
// dependency, the companion records and the graph, with texts and value
// sets, the lookup table, stretch frames with short and long index counts and
// the user parameter's typed values: each body comes back from the DWG reader
// with every field it had.
TEST(ObjectWriterBlockGrips, ParametersActionsAndConstraintsComeBack) {
  LookupParameter lookup_parameter;
  lookup_parameter.parameter = sample_one_point(3);
  lookup_parameter.value94 = 73494;
  lookup_parameter.text303 = "Lookup";
  lookup_parameter.text304 = "Pick one";
  PointParameter point_parameter;
  point_parameter.parameter = sample_one_point(4);
  point_parameter.text303 = "Position";
  point_parameter.text304 = "Where";
  point_parameter.point1011 = {7.0, 8.0, 0.0};
  PolarParameter polar;
  polar.parameter = sample_two_point(5);
  polar.text305 = "Dist";
  polar.text306 = "d";
  polar.text307 = "Angle";
  polar.text308 = "a";
  polar.value140 = 0.75;
  polar.value_set1 = sample_value_set(1.0);
  // Past 255 values the count shows its width.
  polar.value_set2 = sample_value_set(2.0, 300);
  UserParameter user;
  user.parameter = sample_one_point(6);
  user.value90 = 309;
  user.handle330 = 0x61;
  user.text301 = "Width";
  // The explicit std::string selects the text alternative directly instead of leaving the choice
  // to a conversion from a character pointer.
  user.value_type = 1;
  user.value = std::string("wide");
  user.value170 = 1170;
  XYParameter xy;
  xy.parameter = sample_two_point(7);
  xy.text305 = "H";
  xy.text306 = "h";
  xy.text307 = "V";
  xy.text308 = "v";
  xy.value141 = 1.25;
  xy.value140 = 2.25;
  xy.value_set1 = sample_value_set(3.0);
  xy.value_set2 = sample_value_set(4.0);
  AngularConstraintParameter angular;
  angular.parameter = sample_two_point(8);
  angular.handle330 = 0x62;
  angular.point1011 = {1.0, 0.0, 0.0};
  angular.point1012 = {0.0, 1.0, 0.0};
  angular.text305 = "ang";
  angular.text306 = "angle";
  angular.value140 = 0.5;
  angular.flag280 = true;
  angular.value_set = sample_value_set(5.0);
  HorizontalConstraintParameter horizontal;
  horizontal.parameter = sample_two_point(9);
  horizontal.handle330 = 0x63;
  horizontal.text305 = "d1";
  horizontal.text306 = "width";
  horizontal.value140 = 12.5;
  horizontal.value_set = sample_value_set(6.0);
  ParameterDependencyBody dependency{301, 302, "d1", 303};
  ArrayAction array;
  array.action = sample_action(10);
  array.connections = {Connection{"Row", 73601}, Connection{"Column", 73602}, Connection{"Col", 73603},
                       Connection{"Last", 73604}};
  array.value140 = 2.5;
  array.value141 = 3.5;
  // Four cells over two columns make two rows, so the stored counts already match the lists and
  // the body can be compared whole.
  const LookupAction lookup = sample_lookup_action(2, 2);
  // Three hundred rows of one column: the row count past 255 shows its width.
  LookupAction tall_lookup = sample_lookup_action(300, 1);
  // Reshapes the two-by-two sample to fit the counts passed in: one column remains, and 300 cells,
  // "r0" to "r299", make 300 rows. Without this the counts written from the lists would differ
  // from the stored ones and the comparison would fail.
  tall_lookup.columns.resize(1);
  tall_lookup.cells.clear();
  for (int row = 0; row < 300; ++row) tall_lookup.cells.push_back("r" + std::to_string(row));
  // A table without columns or cells keeps its row count.
  LookupAction empty_lookup = sample_lookup_action(70005, 0);
  // With no columns there is nothing to divide the cells by, so the row count cannot follow from
  // the lists. 70005 does not fit 16 bits, which also shows the width of that field.
  empty_lookup.columns.clear();
  empty_lookup.cells.clear();
  PolarStretchAction polar_stretch;
  polar_stretch.action = sample_action(12);
  // Only index 5 is filled. The connections before it keep their defaults and must come back that
  // way, so a connection shifted by one place is noticed.
  polar_stretch.connections[5] = Connection{"Last", 73706};
  polar_stretch.points = {Point2Value{1.5, 2.5}, Point2Value{3.5, 4.5}};
  polar_stretch.handles = {0x71};
  // Entries in the handle list set the handle and leave the number at 0, while those in the id
  // list do the reverse. Both halves of StretchFrameEntry are compared, so the unused one has to
  // read back as 0.
  polar_stretch.handle_entries = {StretchFrameEntry{0x72, 0, {73801, 73802, 73803}}};
  polar_stretch.id_entries = {StretchFrameEntry{0, 73809, {73804}}, StretchFrameEntry{0, 73810, {}}};
  polar_stretch.value141 = 0.125;
  polar_stretch.value140 = 0.25;
  // Past 255 entries the counts show their width.
  for (std::int32_t i = 0; i < 300; ++i) polar_stretch.trailing_ids.push_back(74000 + i);
  // These follow the three ids from sample_action, 263 in all.
  for (std::int32_t i = 0; i < 260; ++i) polar_stretch.action.ids.push_back(75000 + i);
  AlignmentParameter alignment;
  alignment.parameter = sample_two_point(13);
  alignment.align_flag = true;
  BasePointParameter base_point;
  base_point.parameter = sample_one_point(14);
  base_point.point1011 = {1.25, 2.25, 3.25};
  base_point.point1012 = {4.25, 5.25, 6.25};
  FlipParameter flip;
  flip.parameter = sample_two_point(15);
  flip.text305 = "Flip";
  flip.text306 = "Flips it";
  flip.text307 = "Not flipped";
  flip.text308 = "Flipped";
  flip.point1012 = {0.5, 5.5, -0.5};
  flip.value96 = 76096;
  flip.text309 = "State";
  LinearParameter linear;
  linear.parameter = sample_two_point(16);
  // A list past 255 connections shows the width of its count.
  for (std::int32_t i = 0; i < 260; ++i) linear.parameter.connections[2].push_back(Connection{"c", 76000 + i});
  linear.text305 = "Distance";
  linear.text306 = "Length";
  linear.value140 = 12.75;
  linear.value_set = sample_value_set(7.0);
  RotationParameter rotation;
  rotation.parameter = sample_two_point(17);
  rotation.point1011 = {2.5, -3.5, 0.5};
  rotation.text305 = "Angle";
  rotation.text306 = "Turn";
  rotation.value140 = 0.625;
  rotation.value_set = sample_value_set(8.0);
  UserParameter short_user;
  short_user.parameter = sample_one_point(18);
  short_user.value90 = 318;
  short_user.handle330 = 0x64;
  short_user.text301 = "Count";
  short_user.value_type = 70;
  // The 16-bit type is needed to match type 70; a plain -300 is an int and would select the 32-bit
  // alternative. The number is negative and outside one byte, so both sign and width are tested.
  short_user.value = std::int16_t{-300};
  short_user.value170 = 1180;
  // The three copies are taken after short_user is complete and differ from it only in value type
  // and value.
  UserParameter long_user = short_user;
  long_user.value_type = 90;
  long_user.value = std::int32_t{76090};
  UserParameter empty_user = short_user;
  empty_user.value_type = -9999;
  // The copy still holds -300, so the value is cleared along with the type. Otherwise the expected
  // body would have a value that type -9999 does not carry.
  empty_user.value = std::monostate{};
  UserParameter point_user = short_user;
  point_user.value_type = 11;
  point_user.value = Point2Value{1.5, -2.5};
  DiametricConstraintParameter diametric;
  // Copies the shared constraint fields from horizontal, which must be filled by now, while
  // diametric keeps its own type and so its own variant alternative. The texts are then changed to
  // tell the two records apart.
  static_cast<LinearConstraintBody&>(diametric) = horizontal;
  diametric.text305 = "dia";
  diametric.text306 = "diameter";
  AlignedConstraintParameter aligned;
  static_cast<LinearConstraintBody&>(aligned) = horizontal;
  aligned.value140 = 13.5;
  AlignmentGrip alignment_grip;
  alignment_grip.grip = sample_grip(19);
  alignment_grip.grip_vector = {0.5, 0.25, -0.75};
  LinearGrip linear_grip;
  linear_grip.grip = sample_grip(20);
  linear_grip.grip_vector = {-0.5, 1.5, 2.5};
  PolarGrip polar_grip;
  static_cast<BlockGrip&>(polar_grip) = sample_grip(21);
  MoveAction move;
  move.action = sample_action(22);
  move.connections = {Connection{"X", 77001}, Connection{"Y", 77002}};
  move.value140 = 1.75;
  move.value141 = -2.75;
  // 200 uses the top bit of the byte, so reading it as a signed number would change it.
  move.byte280 = 200;
  FlipAction flip_action;
  flip_action.action = sample_action(23);
  flip_action.connections = {Connection{"A", 77101}, Connection{"B", 77102}, Connection{"C", 77103},
                             Connection{"D", 77104}};
  RotateAction rotate;
  rotate.action = sample_base_point_action(24);
  rotate.extra_connections = {Connection{"Angle", 77201}};
  ScaleAction scale;
  scale.action = sample_base_point_action(25);
  scale.extra_connections = {Connection{"X", 77301}, Connection{"Y", 77302}, Connection{"XY", 77303}};
  scale.trailing_byte = 0xAB;
  StretchAction stretch;
  stretch.action = sample_action(26);
  stretch.connections = {Connection{"X", 77401}, Connection{"Y", 77402}};
  stretch.points = {Point2Value{0.5, 1.5}, Point2Value{-2.5, 3.5}};
  stretch.handle_entries = {StretchFrameEntry{0x73, 0, {77501, 77502}}};
  // Past 255 indices the counts show their width: a BS in stretch actions, a
  // BL in polar stretch actions.
  for (std::int32_t i = 0; i < 300; ++i) stretch.handle_entries[0].indices.push_back(78000 + i);
  // Fills the entry of polar_stretch that was created with an empty list, so it ends with exactly
  // 300 indices. Such late changes must come before the cases array, which copies the bodies.
  for (std::int32_t i = 0; i < 300; ++i) polar_stretch.id_entries[1].indices.push_back(79000 + i);
  stretch.id_entries = {StretchFrameEntry{0, 77503, {77504}}, StretchFrameEntry{0, 77505, {}}};
  stretch.value140 = 0.375;
  stretch.value141 = 2.125;
  stretch.byte280 = 201;
  RepresentationData representation{300, 0x65};
  // Only the expression of the sample element is kept; its name and group numbers are dropped.
  ProxyNode proxy{sample_element("Proxy", 27).expr};
  proxy.expr.value_type = 70;
  proxy.expr.value = std::int16_t{-300};
  GripExpression grip_expression{sample_element("Expr", 28).expr, 78091, "UpdatedX"};
  grip_expression.expr.value_type = 10;
  grip_expression.expr.value = Point2Value{2.5, -3.5};
  EvaluationGraph graph;
  graph.value96 = 78096;
  graph.value97 = 78097;
  // The four numbers in braces are all different in the first node, while the second mixes -1 with
  // large values, so both the sign and the position have to survive. The closing nullopt means the
  // reader must leave that member empty as well.
  graph.nodes = {EvaluationGraphNode{78100, 78193, 78195, 0x66, {78201, 78202, 78203, 78204}, std::nullopt},
                 EvaluationGraphNode{78101, 78293, 78295, 0x67, {78301, -1, 78303, -1}, std::nullopt}};
  graph.edges = {EvaluationGraphEdge{{78400, 78401, 78402, 78403, 78404, 78405, 78406, 78407, 78408, 78409}}};
  struct Case {
    const char* name;
    DynamicBlockBody body;
  };
  // The name is stored as the object's dxf_name and is later passed to the direct read of the
  // record, so it must fit the body beside it. Names repeat where one kind has several variants;
  // results are matched by position, not by name.
  const Case cases[] = {
      {"BLOCKLOOKUPPARAMETER", lookup_parameter},
      {"BLOCKPOINTPARAMETER", point_parameter},
      {"BLOCKPOLARPARAMETER", polar},
      {"BLOCKUSERPARAMETER", user},
      {"BLOCKXYPARAMETER", xy},
      {"BLOCKANGULARCONSTRAINTPARAMETER", angular},
      {"BLOCKHORIZONTALCONSTRAINTPARAMETER", horizontal},
      {"BLOCKPARAMDEPENDENCYBODY", dependency},
      {"BLOCKARRAYACTION", array},
      {"BLOCKLOOKUPACTION", lookup},
      {"BLOCKLOOKUPACTION", tall_lookup},
      {"BLOCKLOOKUPACTION", empty_lookup},
      {"BLOCKPOLARSTRETCHACTION", polar_stretch},
      {"BLOCKALIGNMENTPARAMETER", alignment},
      {"BLOCKBASEPOINTPARAMETER", base_point},
      {"BLOCKFLIPPARAMETER", flip},
      {"BLOCKLINEARPARAMETER", linear},
      {"BLOCKROTATIONPARAMETER", rotation},
      {"BLOCKUSERPARAMETER", short_user},
      {"BLOCKUSERPARAMETER", long_user},
      {"BLOCKUSERPARAMETER", point_user},
      {"BLOCKUSERPARAMETER", empty_user},
      {"BLOCKDIAMETRICCONSTRAINTPARAMETER", diametric},
      {"BLOCKALIGNEDCONSTRAINTPARAMETER", aligned},
      {"BLOCKALIGNMENTGRIP", alignment_grip},
      {"BLOCKLINEARGRIP", linear_grip},
      {"BLOCKPOLARGRIP", polar_grip},
      {"BLOCKMOVEACTION", move},
      {"BLOCKFLIPACTION", flip_action},
      {"BLOCKROTATEACTION", rotate},
      {"BLOCKSCALEACTION", scale},
      {"BLOCKSTRETCHACTION", stretch},
      {"ACDB_DYNAMICBLOCKPURGEPREVENTER_VERSION", representation},
      {"ACDB_DYNAMICBLOCKPROXYNODE", proxy},
      {"BLOCKGRIPLOCATIONCOMPONENT", grip_expression},
      {"ACAD_EVALUATION_GRAPH", graph},
  };
  CadDocument document = new_document();
  std::vector<std::uint64_t> handles;
  for (const Case& c : cases) {
    BlockEvaluationObject object;
    object.dxf_name = c.name;
    DynamicBlockData typed;
    typed.record = c.body;
    object.typed.record = std::make_shared<const DynamicBlockData>(std::move(typed));
    handles.push_back(insert_test_object(document, CadObject(object)));
  }
  const ReadBack back = read_back_with_no_failure(document, DwgVersion::AC1032);
  for (std::size_t i = 0; i < handles.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    const BlockEvaluationObject* read = back.document.objects.find_as<BlockEvaluationObject>(handles[i]);
    ASSERT_NE(read, nullptr);
    ASSERT_NE(read->typed.record, nullptr);
    const DynamicBlockBody* body = std::get_if<DynamicBlockBody>(&read->typed.record->record);
    ASSERT_NE(body, nullptr);
    // Checked apart from the contents, so a body read as the wrong kind can be told from one with
    // a wrong field. Neither check stops the loop, and the next one reports only true or false,
    // without the field values.
    EXPECT_EQ(body->index(), cases[i].body.index());
    EXPECT_TRUE(*body == cases[i].body);
    // The body ends where the record's main data ends: a field written wider
    // than it is read would leave bits over.
    WrittenRecord record = split_written_record(back, document, DwgVersion::AC1032, handles[i]);
    std::optional<DynamicBlockBody> again;
    DwgObjectReader::read_dynamic_block_object(again, record.body, cases[i].name);
    // An optional without a value never equals a body, so a read that yields nothing fails here
    // too.
    EXPECT_TRUE(again == cases[i].body);
    // Meaningful only after the read above, which consumes the main bits; swapped round, it would
    // count the unread body.
    EXPECT_EQ(record.body.main_bits_remaining(), 0);
  }
}

// The lookup table's counts are written from its lists: stale stored counts
// (three rows of one column over a table of two by two) would cut the column
// list and misplace every later field.
TEST(ObjectWriterBlockGrips, LookupActionCountsFollowItsLists) {
  // Three rows of one column are stored over lists that hold two columns and four cells.
  const LookupAction lookup = sample_lookup_action(3, 1);
  CadDocument document = new_document();
  BlockEvaluationObject object;
  object.dxf_name = "BLOCKLOOKUPACTION";
  DynamicBlockData typed;
  typed.record = DynamicBlockBody{lookup};
  object.typed.record = std::make_shared<const DynamicBlockData>(std::move(typed));
  const std::uint64_t handle = insert_test_object(document, CadObject(object));
  const ReadBack back = read_back_with_no_failure(document, DwgVersion::AC1032);
  const BlockEvaluationObject* read = back.document.objects.find_as<BlockEvaluationObject>(handle);
  ASSERT_NE(read, nullptr);
  ASSERT_NE(read->typed.record, nullptr);
  const DynamicBlockBody* body = std::get_if<DynamicBlockBody>(&read->typed.record->record);
  ASSERT_NE(body, nullptr);
  const LookupAction* action = std::get_if<LookupAction>(body);
  ASSERT_NE(action, nullptr);
  // Two rows come from four cells over two columns, not from the stored 3. Because the counts
  // differ from those in lookup, the body cannot be compared whole as in the other tests, and the
  // fields are checked one by one.
  EXPECT_EQ(action->row_count, 2);
  EXPECT_EQ(action->column_count, 2);
  EXPECT_EQ(action->cells, lookup.cells);
  EXPECT_EQ(action->columns, lookup.columns);
  EXPECT_TRUE(action->flag280);
}

}  // namespace
}  // namespace kestrand
