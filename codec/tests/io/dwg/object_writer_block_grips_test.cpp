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

BlockGrip sample_grip(std::int32_t seed) {
  BlockGrip grip;
  grip.element.name = "Grip" + std::to_string(seed);
  grip.element.expr.group98 = 33;
  grip.element.expr.group99 = 29;
  grip.element.expr.value_type = 0;
  grip.element.expr.expr_id = seed;
  grip.element.group98 = 25;
  grip.element.group99 = 29;
  grip.element.group1071 = seed + 1;
  grip.id91 = seed + 2;
  grip.id92 = seed + 3;
  grip.location = {1.5 * seed, -2.0, 0.25};
  grip.flag280 = true;
  grip.value93 = seed + 4;
  return grip;
}

OnePointParameter sample_one_point(std::int32_t seed) {
  OnePointParameter p;
  p.element.name = "One" + std::to_string(seed);
  p.element.expr.group98 = 33;
  p.element.expr.group99 = 29;
  p.element.expr.value_type = 40;
  p.element.expr.value = 0.5 * seed;
  p.element.expr.expr_id = seed;
  p.element.group1071 = seed + 1;
  p.flag280 = true;
  p.point = {1.0 * seed, 2.0, 3.0};
  p.connections[1] = {Connection{"Updated", seed + 2}};
  p.value93 = seed + 3;
  return p;
}

TwoPointParameter sample_two_point(std::int32_t seed) {
  TwoPointParameter p;
  p.element.name = "Two" + std::to_string(seed);
  p.element.expr.value_type = 90;
  p.element.expr.value = std::int32_t{seed * 10};
  p.element.expr.expr_id = seed;
  p.flag281 = true;
  p.base_point = {0.0, 0.0, 0.0};
  p.end_point = {10.0, 1.0 * seed, 0.0};
  p.connections[0] = {Connection{"Base", seed + 1}};
  p.connections[3] = {Connection{"End", seed + 2}, Connection{"Other", seed + 3}};
  p.ids91 = {seed, seed + 1, seed + 2, seed + 3};
  p.value177 = static_cast<std::int16_t>(seed + 4);
  return p;
}

ValueSet sample_value_set(double first) {
  ValueSet set;
  set.flags = 3;
  set.minimum = first;
  set.maximum = first + 100.0;
  set.increment = 5.0;
  set.values = {first + 10.0, first + 20.0};
  return set;
}

BlockAction sample_action(std::int32_t seed) {
  BlockAction action;
  action.element.name = "Action" + std::to_string(seed);
  action.element.expr.expr_id = seed;
  action.location = {4.0, 5.0, 6.0};
  action.handles = {0x51, 0x52};
  action.ids = {seed + 1, seed + 2, seed + 3};
  return action;
}

TEST(ObjectWriterBlockGrips, FlipAndLookupGripsComeBack) {
  FlipGrip flip;
  flip.grip = sample_grip(7);
  flip.flip_word = 3;
  flip.grip_vector = {0.0, 1.0, 0.0};
  LookupGrip lookup;
  static_cast<BlockGrip&>(lookup) = sample_grip(11);
  struct Case {
    const char* name;
    DynamicBlockBody body;
  };
  const Case cases[] = {{"BLOCKFLIPGRIP", flip}, {"BLOCKLOOKUPGRIP", lookup}};
  for (DwgVersion target : {DwgVersion::AC1018, DwgVersion::AC1032}) {
    SCOPED_TRACE(static_cast<int>(target));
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
    const ReadBack back = read_back_with_no_failure(document, target);
    for (std::size_t i = 0; i < handles.size(); ++i) {
      SCOPED_TRACE(cases[i].name);
      const BlockEvaluationObject* read = back.document.objects.find_as<BlockEvaluationObject>(handles[i]);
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
  LookupAction lookup;
  lookup.action = sample_action(11);
  lookup.row_count = row_count;
  lookup.column_count = column_count;
  lookup.cells = {"a", "b", "c", "d"};
  lookup.columns = {LookupColumn{1, 2, 3, true, "First", false, "one"},
                    LookupColumn{4, 5, 6, false, "Second", true, "two"}};
  lookup.flag280 = true;
  return lookup;
}

// Parameters with texts and value sets, the lookup table, stretch frames
// with short and long index counts, the user parameter's typed value,
// constraint parameters and the parameter dependency: each body comes back
// from the DWG reader with every field it had.
TEST(ObjectWriterBlockGrips, ParametersActionsAndConstraintsComeBack) {
  LookupParameter lookup_parameter;
  lookup_parameter.parameter = sample_one_point(3);
  lookup_parameter.value94 = 94;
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
  polar.value_set2 = sample_value_set(2.0);
  UserParameter user;
  user.parameter = sample_one_point(6);
  user.value90 = 9;
  user.handle330 = 0x61;
  user.text301 = "Width";
  user.value_type = 1;
  user.value = std::string("wide");
  user.value170 = 17;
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
  ParameterDependencyBody dependency{1, 2, "d1", 3};
  ArrayAction array;
  array.action = sample_action(10);
  array.connections[2] = Connection{"Col", 4};
  array.value140 = 2.5;
  array.value141 = 3.5;
  const LookupAction lookup = sample_lookup_action(2, 2);
  PolarStretchAction polar_stretch;
  polar_stretch.action = sample_action(12);
  polar_stretch.connections[5] = Connection{"Last", 6};
  polar_stretch.points = {Point2Value{1.0, 2.0}, Point2Value{3.0, 4.0}};
  polar_stretch.handles = {0x71};
  polar_stretch.handle_entries = {StretchFrameEntry{0x72, 0, {0, 1, 2}}};
  polar_stretch.id_entries = {StretchFrameEntry{0, 9, {3}}, StretchFrameEntry{0, 10, {}}};
  polar_stretch.value141 = 0.125;
  polar_stretch.value140 = 0.25;
  polar_stretch.trailing_ids = {13, 14};
  struct Case {
    const char* name;
    DynamicBlockBody body;
  };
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
      {"BLOCKPOLARSTRETCHACTION", polar_stretch},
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
    EXPECT_EQ(body->index(), cases[i].body.index());
    EXPECT_TRUE(*body == cases[i].body);
  }
}

// The lookup table's counts are written from its lists: stale stored counts
// (three rows of one column over a table of two by two) would cut the column
// list and misplace every later field.
TEST(ObjectWriterBlockGrips, LookupActionCountsFollowItsLists) {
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
  EXPECT_EQ(action->row_count, 2);
  EXPECT_EQ(action->column_count, 2);
  EXPECT_EQ(action->cells, lookup.cells);
  EXPECT_EQ(action->columns, lookup.columns);
  EXPECT_TRUE(action->flag280);
}

}  // namespace
}  // namespace kestrand
