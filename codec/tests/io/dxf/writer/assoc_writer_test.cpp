// The associative framework's objects as DXF: the group sequences of the
// action, parameter, dependency, constraint and dimension-association blocks
// for small records, and the objects of sample drawings written from their
// DWG records next to the groups of their DXF twins.
#include "io/dxf/writer/assoc_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>

#include "io/dwg/dwg_reader.h"
#include "io/dxf/dxf_pair.h"
#include "io/dxf/reader/reader_object_test_support.h"
#include "io/dxf/writer/document_writer.h"
#include "vorn/testing/sample_drawings.h"
#include "writer_test_support.h"
#include "twin_groups.h"
#include "io/dwg/sample_dwg.h"

namespace kestrand {
namespace {

using writer_test::Fixture;
using writer_test::groups_of;
using Groups = std::vector<std::string>;

Groups written(DwgVersion version, const std::function<void(DxfGroupWriter&)>& write) {
  Fixture f(version);
  write(f.writer);
  return f.groups();
}

AssociativeObject assoc_object(std::string name, std::uint64_t handle, AssocRecord record) {
  AssociativeObject object;
  object.common.handle = handle;
  object.common.owner = 0x10;
  object.name = std::move(name);
  object.sub_kind = static_cast<std::uint8_t>(record.value.index());
  object.record = std::make_shared<const AssocRecord>(std::move(record));
  return object;
}

// An action of version 2, written byte for byte: its links by ownership, the
// two fixed zeros, the owned parameters and the value parameters (a value of
// no kind leaves only its handle).
TEST(AssocWriter, ActionOfVersionTwoByteForByte) {
  AssocActionData action;
  action.class_version = 2;
  action.owning_network = 0x38E;
  action.action_body = 0x392;
  action.action_index = 1;
  action.max_dependency_index = 2;
  action.dependencies = {{0x396, true}, {0x397, false}};
  action.owned_parameters = {0x393};
  AssocValueParam param;
  param.name = "d1";
  param.values.push_back({AssocTypedValue{0, 2.5}, 0x3A0});
  param.values.push_back({AssocTypedValue{}, 0x3A1});
  action.value_parameters = {param};
  Fixture f;
  write_assoc_action(f.writer, action);
  EXPECT_EQ(f.writer.output(),
            "100\r\nAcDbAssocAction\r\n 90\r\n     2\r\n 90\r\n     0\r\n330\r\n38E\r\n360\r\n392\r\n"
            " 90\r\n     1\r\n 90\r\n     2\r\n 90\r\n     2\r\n360\r\n396\r\n330\r\n397\r\n"
            " 90\r\n     0\r\n 90\r\n     1\r\n360\r\n393\r\n 90\r\n     0\r\n 90\r\n     1\r\n"
            " 90\r\n     0\r\n  1\r\nd1\r\n 90\r\n     0\r\n 90\r\n     2\r\n 40\r\n2.5\r\n330\r\n3A0\r\n"
            "330\r\n3A1\r\n330\r\n0\r\n");
}

// A dependency whose every field holds a value of its own.
AssocDependencyData sample_dependency() {
  AssocDependencyData dependency;
  dependency.class_version = 2;
  dependency.status = 21;
  dependency.flags = {true, false, true, false};
  dependency.order = 22;
  dependency.depended_on = 0xB1;
  dependency.name = "dep";
  dependency.handles = {0xB2, 0xB3, 0xB4};
  dependency.last = 23;
  return dependency;
}

// A dependency's groups in file order, each handle in its own place: the
// depended-on object, then the three handles as 330, 330 and 360.
TEST(AssocWriter, DependencyGroupsInFileOrder) {
  const AssocDependencyData dependency = sample_dependency();
  Fixture f;
  write_assoc_dependency(f.writer, dependency);
  EXPECT_EQ(f.groups(), (Groups{"100|AcDbAssocDependency", "90|2", "90|21", "290|1", "290|0", "290|1", "290|0",
                                "90|22", "330|B1", "290|1", "1|dep", "330|B2", "330|B3", "360|B4", "90|23"}));
}

// The version test is a signed 16-bit comparison: 0 and negative versions
// end after the links like version 1, and only from 2 on do the two fixed
// zeros and both lists follow, with counts 0 when the lists are empty.
TEST(AssocWriter, ActionVersionGateIsSigned) {
  const Groups head_tail = {"100|AcDbAssocAction", "90|0", "90|0", "330|0", "360|0", "90|0", "90|0", "90|1", "360|20"};
  for (const std::int16_t version : {std::int16_t{0}, std::int16_t{-1}, std::int16_t{-32768}, std::int16_t{2}}) {
    SCOPED_TRACE(version);
    AssocActionData action;
    action.class_version = version;
    action.dependencies = {{0x20, true}};
    Groups expected = head_tail;
    expected[1] = "90|" + std::to_string(version);
    if (version >= 2) expected.insert(expected.end(), {"90|0", "90|0", "90|0", "90|0"});
    EXPECT_EQ(written(DwgVersion::AC1024, [&](DxfGroupWriter& w) { write_assoc_action(w, action); }), expected);
  }
}

// Short cases of the action side, each with its whole group sequence.
TEST(AssocWriter, ActionSideGroupSequences) {
  struct Case {
    const char* name;
    std::function<void(DxfGroupWriter&)> write;
    Groups expected;
  };
  AssocActionData old_action;
  old_action.class_version = 1;
  old_action.dependencies = {{0x20, false}};
  old_action.owned_parameters = {0x21};  // not written before version 2
  ParamBasedBodyData empty_body;
  empty_body.extra_integer = 7;  // neither the third nor the fourth integer makes a body
  empty_body.fourth_int = 5;
  ParamBasedBodyData body;
  body.first_integer = 1;
  body.parameters = {0x30};
  AssocSurfaceActionBody chamfer;
  chamfer.kind = 12;
  chamfer.version = 1;
  chamfer.tail_integer = 9;  // no kind version for edge chamfers
  AssocSurfaceActionBody fillet;
  fillet.kind = 10;
  fillet.tail_integer = 3;
  fillet.tail.shorts[0] = 4;
  fillet.tail.reals = {1.0, 2.0, 3.0, 4.0};
  AssocArrayItem item;
  item.words = {1, 2, 3, 4};
  item.flags = 0x10;  // a second handle, absent: 0
  item.item_point_present = true;
  item.offset = {5.0, 6.0, 0.0};
  item.handle_present = true;
  item.handle = 0x40;
  AssocArrayActionBody array;
  array.version = 2;
  array.first_integer = 1;
  array.first_text = "A";
  array.second_integer = 5;
  array.second_text = "B";
  AssocAnnotationBody aligned;
  aligned.kind = 2;
  aligned.body_version = 2;
  aligned.version_handle = 0x397;
  aligned.handles = {0, 0x393, 0};
  AssocAnnotationBody restore;
  restore.restore_first = 2;
  restore.restore_second = 1;
  restore.handles[0] = 0x55;

  AssocArrayCommonParameters common;
  common.version = 3;
  common.name = "P";
  AssocArrayItem param_item;
  param_item.words = {1, 2, 3, 4};
  param_item.flags = 0x10;
  param_item.second_handle = 0x4A;
  common.items = {param_item};
  common.trailing = {7, 8, 9};
  Groups common_expected = {"100|AcDbAssocArrayCommonParameters", "90|3", "90|1", "1|P", "90|1", "90|2", "90|3",
                            "90|4", "90|16"};
  for (int i = 0; i < 16; ++i) common_expected.push_back("40|0.0");
  common_expected.insert(common_expected.end(), {"330|4A", "90|7", "90|8", "90|9"});

  Groups array_expected = {"100|AcDbAssocActionBody", "90|2", "100|AcDbAssocArrayActionBody", "90|1", "1|A",
                           "90|5", "90|0", "1|B"};
  for (int i = 0; i < 16; ++i) array_expected.push_back("40|0.0");

  const std::vector<Case> cases = {
      {"typed values by kind under their default codes",
       [](DxfGroupWriter& w) {
         for (const AssocTypedValue& value :
              {AssocTypedValue{0, {}}, AssocTypedValue{0, 1.5}, AssocTypedValue{0, std::int32_t{7}},
               AssocTypedValue{0, std::int16_t{-2}}, AssocTypedValue{0, std::uint8_t{9}},
               AssocTypedValue{0, std::string("t")}, AssocTypedValue{0, std::uint64_t{0xAB}},
               AssocTypedValue{41, 2.0}}) {
           write_typed_custom_value(w, value);
         }
       },
       {"40|1.5", "90|7", "70|-2", "280|9", "1|t", "330|AB", "41|2.0"}},
      {"an action before version 2 ends after its links",
       [&](DxfGroupWriter& w) { write_assoc_action(w, old_action); },
       {"100|AcDbAssocAction", "90|1", "90|0", "330|0", "360|0", "90|0", "90|0", "90|1", "330|20"}},
      {"an empty parameter-based body leaves no trace",
       [&](DxfGroupWriter& w) { write_assoc_param_based_action_body(w, empty_body); }, {}},
      {"a parameter-based body without value parameters ends with 90 and 330",
       [&](DxfGroupWriter& w) { write_assoc_param_based_action_body(w, body); },
       {"100|AcDbAssocParamBasedActionBody", "90|1", "90|0", "90|1", "360|30", "90|0", "90|0", "90|0", "330|0"}},
      {"an edge chamfer body ends with its marker",
       [&](DxfGroupWriter& w) { write_assoc_surface_action_body(w, chamfer); },
       {"100|AcDbAssocActionBody", "90|1", "100|AcDbAssocSurfaceActionBody", "90|0", "330|0", "290|0", "90|0",
        "290|0", "70|0", "100|AcDbAssocPathBasedSurfaceActionBody", "90|0", "100|AcDbAssocEdgeChamferActionBody"}},
      {"a fillet body writes its kind version, short and two 2D points",
       [&](DxfGroupWriter& w) { write_assoc_surface_action_body(w, fillet); },
       {"100|AcDbAssocActionBody", "90|0", "100|AcDbAssocSurfaceActionBody", "90|0", "330|0", "290|0", "90|0",
        "290|0", "70|0", "100|AcDbAssocPathBasedSurfaceActionBody", "90|0", "100|AcDbAssocFilletSurfaceActionBody",
        "90|3", "70|4", "10|1.0", "20|2.0", "10|3.0", "20|4.0"}},
      {"an array item with flag 16 and no second handle writes 330 0",
       [&](DxfGroupWriter& w) { write_assoc_array_item(w, item); },
       {"90|1", "90|2", "90|3", "90|4", "90|16", "11|5.0", "21|6.0", "31|0.0", "330|40", "330|0"}},
      {"an array body without items writes both names, 0 and its transform",
       [&](DxfGroupWriter& w) { write_assoc_array_action_body(w, array); }, array_expected},
      {"array parameters: count before the name, items without a marker, then three integers",
       [&](DxfGroupWriter& w) { write_assoc_array_common_parameters(w, common); }, common_expected},
      {"an aligned dimension body keeps its marker's spelling",
       [&](DxfGroupWriter& w) { write_assoc_restore_entity_state_body(w, aligned); },
       {"100|AcDbAssocActionBody", "90|2", "90|0", "330|397", "100|ACDBASSOCALIGNEDDIMACTIONBODY", "90|0", "330|0",
        "330|393"}},
      {"a restore-entity-state body",
       [&](DxfGroupWriter& w) { write_assoc_restore_entity_state_body(w, restore); },
       {"100|AcDbAssocActionBody", "90|2", "100|AcDbAssocRestoreEntityStateActionBody", "90|1", "330|55"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(written(DwgVersion::AC1024, c.write), c.expected);
  }
}

// What follows the path-based block of a surface body, kind by kind: the
// kind's marker, its version (not for the two edge kinds) and its own groups.
TEST(AssocWriter, SurfaceBodyTailsByKind) {
  AssocSurfaceTail tail;
  tail.byte = 6;
  tail.flags = {true, false, true, false, true};
  tail.shorts = {7, 8};
  tail.real = 2.5;
  struct Case {
    std::uint8_t kind;
    Groups expected;  // from the kind's marker on
  };
  const Case cases[] = {
      {0, {"100|AcDbAssocPlaneSurfaceActionBody", "90|9"}},
      {1, {"100|AcDbAssocExtendSurfaceActionBody", "90|9", "280|6"}},
      {2, {"100|AcDbAssocExtrudedSurfaceActionBody", "90|9"}},
      {3, {"100|AcDbAssocLoftedSurfaceActionBody", "90|9"}},
      {4, {"100|AcDbAssocNetworkSurfaceActionBody", "90|9"}},
      {5, {"100|AcDbAssocOffsetSurfaceActionBody", "90|9", "290|1"}},
      {6, {"100|AcDbAssocRevolvedSurfaceActionBody", "90|9"}},
      {7, {"100|AcDbAssocTrimSurfaceActionBody", "90|9", "290|1", "290|0", "40|2.5"}},
      {8,
       {"100|AcDbAssocBlendSurfaceActionBody", "90|9", "290|1", "291|0", "292|1", "72|7", "293|0", "294|1",
        "73|8"}},
      {9, {"100|AcDbAssocPatchSurfaceActionBody", "90|9"}},
      {11, {"100|AcDbAssocSweptSurfaceActionBody", "90|9"}},
      {13, {"100|AcDbAssocEdgeFilletActionBody"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    AssocSurfaceActionBody body;
    body.kind = c.kind;
    body.tail_integer = 9;
    body.tail = tail;
    // The fixed part with a value of its own in every field.
    body.version = 26;
    body.middle_first = 21;
    body.middle_handle = 0x22;
    body.middle_flag1 = true;
    body.middle_second = 23;
    body.middle_flag2 = false;
    body.middle_short = 24;
    body.middle_third = 25;
    const Groups g = written(DwgVersion::AC1024, [&](DxfGroupWriter& w) { write_assoc_surface_action_body(w, body); });
    // The fixed part: action-body marker, the surface block and the path-based block.
    ASSERT_GE(g.size(), 11u);
    EXPECT_EQ(Groups(g.begin(), g.begin() + 11),
              (Groups{"100|AcDbAssocActionBody", "90|26", "100|AcDbAssocSurfaceActionBody", "90|21", "330|22",
                      "290|1", "90|23", "290|0", "70|24", "100|AcDbAssocPathBasedSurfaceActionBody", "90|25"}));
    EXPECT_EQ(Groups(g.begin() + 11, g.end()), c.expected);
  }
}

// The parameter-based body with value parameters ends after the last of them;
// an action of version 2 with empty lists still writes the two zeros and both
// counts; a negative version is below 2 and ends after the links.
TEST(AssocWriter, ValueParameterListsEndTheirBlocks) {
  ParamBasedBodyData body;
  body.fourth_int = 5;
  body.trailing_handle = 0x31;
  AssocValueParam param;
  param.name = "p";
  param.trailing_handle = 0x32;
  body.value_parameters = {param};
  EXPECT_EQ(written(DwgVersion::AC1024, [&](DxfGroupWriter& w) { write_assoc_param_based_action_body(w, body); }),
            (Groups{"100|AcDbAssocParamBasedActionBody", "90|0", "90|0", "90|0", "90|0", "90|1", "90|0", "1|p",
                    "90|0", "90|0", "330|32"}));

  AssocActionData action;
  action.class_version = 2;
  const Groups head = {"100|AcDbAssocAction", "90|2", "90|0", "330|0", "360|0", "90|0", "90|0", "90|0"};
  Groups expected = head;
  expected.insert(expected.end(), {"90|0", "90|0", "90|0", "90|0"});
  EXPECT_EQ(written(DwgVersion::AC1024, [&](DxfGroupWriter& w) { write_assoc_action(w, action); }), expected);
  action.class_version = -1;
  expected = head;
  expected[1] = "90|-1";
  EXPECT_EQ(written(DwgVersion::AC1024, [&](DxfGroupWriter& w) { write_assoc_action(w, action); }), expected);
}

// Annotation bodies: the multileader's counted pairs, the three handles of the
// three-point angular dimension.
TEST(AssocWriter, AnnotationBodiesByKind) {
  AssocAnnotationBody leader;
  leader.kind = 1;
  leader.body_version = 2;
  leader.handle_integer = 1;
  leader.version_handle = 0x20;
  leader.second_version = 3;
  leader.leaders = {{4, 0x21}, {5, 0x22}};
  EXPECT_EQ(written(DwgVersion::AC1024, [&](DxfGroupWriter& w) { write_assoc_restore_entity_state_body(w, leader); }),
            (Groups{"100|AcDbAssocActionBody", "90|2", "90|1", "330|20", "100|AcDbAssocMLeaderActionBody", "90|3",
                    "90|2", "90|4", "330|21", "90|5", "330|22"}));
  AssocAnnotationBody angular;
  angular.kind = 3;
  angular.handles = {0x31, 0x32, 0x33};
  EXPECT_EQ(
      written(DwgVersion::AC1024, [&](DxfGroupWriter& w) { write_assoc_restore_entity_state_body(w, angular); }),
      (Groups{"100|AcDbAssocActionBody", "90|0", "90|0", "330|0", "100|Assoc3PointAngularDimActionBody", "90|0",
              "330|31", "330|32", "330|33"}));
}

// The handles of array items: the first one when the item holds one (also a
// handle of 0, and not a value the item does not hold), the second (or 0)
// only under flag 16, whatever the item holds.
TEST(AssocWriter, ArrayItemHandles) {
  struct Case {
    const char* name;
    std::int32_t flags;
    bool present;
    std::uint64_t handle;
    std::uint64_t second;
    Groups handles;  // the 330 groups written
  };
  const Case cases[] = {
      {"no handles", 0, false, 0, 0, {}},
      {"first handle only", 0, true, 0x40, 0x41, {"330|40"}},
      {"a held first handle of 0", 0, true, 0, 0, {"330|0"}},
      {"a first handle the item does not hold", 0, false, 0x40, 0, {}},
      {"flag 16 without a first handle", 0x10, false, 0, 0, {"330|0"}},
      {"flag 16 with both", 0x10, true, 0x40, 0x41, {"330|40", "330|41"}},
      {"flag 16 with a held first handle of 0", 0x10, true, 0, 0x41, {"330|0", "330|41"}},
  };
  const auto handles_of = [](const Groups& g) {
    Groups out;
    for (const std::string& s : g) {
      if (s.starts_with("330|")) out.push_back(s);
    }
    return out;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AssocArrayItem item;
    item.flags = c.flags;
    item.handle_present = c.present;
    item.handle = c.handle;
    item.second_handle = c.second;
    EXPECT_EQ(handles_of(written(DwgVersion::AC1024, [&](DxfGroupWriter& w) { write_assoc_array_item(w, item); })),
              c.handles);
  }
}

// Array items read from DXF are written back as read: the offset or the
// transform that the groups hold, whichever flag 0x04 says, and a first
// handle of 0 that was stored. Array parameters hold the same items, so a
// parameter item keeps an offset and both handles.
TEST(AssocWriter, ArrayItemsWrittenBackAsRead) {
  const auto reals = [](Groups& g, double first) {
    for (int i = 0; i < 16; ++i) g.push_back("40|" + std::to_string(static_cast<int>(first) + i) + ".0");
  };
  // An offset under flag 0x04, with a held first handle of 0.
  Groups offset_item = {"90|1", "90|2", "90|3", "90|4", "90|4", "11|1.5", "21|2.5", "31|3.5", "330|0"};
  // A transform without flag 0x04, and a second transform (flag 0x02).
  Groups transform_item = {"90|0", "90|0", "90|0", "90|0", "90|2"};
  reals(transform_item, 1);
  reals(transform_item, 17);
  // Both handles under flag 0x10, the first one 0.
  Groups both_handles = {"90|0", "90|0", "90|0", "90|0", "90|16", "11|0.0", "21|0.0", "31|0.0", "330|0", "330|2B"};

  Groups body = {"100|AcDbAssocActionBody", "90|2", "100|AcDbAssocArrayActionBody", "90|1", "1|A", "90|5",
                 "90|3", "1|B"};
  for (const Groups* item : {&offset_item, &transform_item, &both_handles}) {
    body.push_back("100|AcDbAssocArrayItem");
    body.insert(body.end(), item->begin(), item->end());
  }
  reals(body, 33);

  Groups parameters = {"100|AcDbAssocArrayCommonParameters", "90|3", "90|2", "1|P"};
  // An offset, and both handles under flag 0x10 after a transform.
  Groups param_offset = {"90|1", "90|2", "90|3", "90|4", "90|0", "11|7.0", "21|8.0", "31|9.0", "330|2C"};
  Groups param_handles = {"90|0", "90|0", "90|0", "90|0", "90|20"};
  reals(param_handles, 1);
  param_handles.insert(param_handles.end(), {"330|2D", "330|2E"});
  for (const Groups* item : {&param_offset, &param_handles}) parameters.insert(parameters.end(), item->begin(), item->end());
  parameters.insert(parameters.end(), {"90|7", "90|8", "90|9"});

  struct Case {
    const char* type;
    const Groups* groups;
  };
  for (const Case& c : {Case{"ACDBASSOCARRAYACTIONBODY", &body}, Case{"ACDBASSOCARRAYRECTANGULARPARAMETERS", &parameters}}) {
    SCOPED_TRACE(c.type);
    std::string text = "0\n" + std::string(c.type) + "\n5\n10\n";
    for (const std::string& group : *c.groups) {
      const std::size_t bar = group.find('|');
      text += group.substr(0, bar) + "\n" + group.substr(bar + 1) + "\n";
    }
    text += "0\nDICTIONARYVAR\n5\nFFF\n";
    const testing::ObjectReadRun run = testing::read_objects(text);
    ASSERT_EQ(run.error, "");
    const AssociativeObject* object = testing::object_at<AssociativeObject>(run, 0x10);
    ASSERT_TRUE(object != nullptr && object->record != nullptr);
    const Groups out = written(DwgVersion::AC1032, [&](DxfGroupWriter& w) {
      std::visit(
          [&w](const auto& record) {
            using T = std::decay_t<decltype(record)>;
            if constexpr (std::is_same_v<T, AssocArrayActionBody>) write_assoc_array_action_body(w, record);
            if constexpr (std::is_same_v<T, AssocArrayCommonParameters>) write_assoc_array_common_parameters(w, record);
          },
          object->record->value);
    });
    EXPECT_EQ(out, *c.groups);
  }
}

// Parameters, dependencies, constraint nodes and dimension associations, with
// their release gates.
TEST(AssocWriter, ParameterSideGroupSequences) {
  struct Case {
    const char* name;
    DwgVersion version;
    std::function<void(DxfGroupWriter&)> write;
    Groups expected;
  };
  AssocActionParamData param;
  param.class_version = 1;
  param.extra_integer = 8;
  param.name = "p";
  AssocActionParamData compound = param;
  compound.parameters = {0x394};
  AssocActionParamData with_extra = compound;
  with_extra.dependency_present = true;
  with_extra.dependency = 0x5;
  AssocActionParamData with_id = with_extra;
  with_id.dependency_count = 2;
  with_id.second_handle = 0x6;
  with_id.integer = 3;
  with_id.third_handle = 0x7;
  AssocDependencyData unnamed;
  unnamed.class_version = 2;
  unnamed.flags = {true, false, true, true};
  unnamed.depended_on = 0x37D;
  AssocDependencyData named = unnamed;
  named.name = "";
  ConstraintNode node;
  node.id = 4;
  node.flag_byte = 1;
  node.connections = {2, 3};
  ConstraintNodeBody distance;
  distance.tag = 6;
  distance.constraint_id = 1;
  distance.handles = {0x60, 0x61};
  distance.byte = 0;  // no point
  ConstraintNodeBody circle;
  circle.tag = 13;
  circle.geometry_handle = 0x3E4;
  circle.points = {{1, 2, 0}, {0, 0, 1}, {1, 0, 0}};
  circle.reals = {2.0, 0.0, 6.5, 0.0};
  ConstraintNodeBody spline;
  spline.tag = 17;
  spline.geometry_handle = 0x3E5;
  spline.geometry_integer = 1;
  spline.flags = {true, false};
  // The degree, three lists of a count and two words, then the id list: its count and ids.
  spline.integers = {3, 1, 11, 12, 1, 21, 22, 1, 31, 32, 2, 7, 8};
  spline.reals = {0.5, 1.5, 2.5};
  spline.points = {{4, 5, 6}};
  DimAssocData no_lists;
  no_lists.dimension = 0x399;
  DimAssocData rotated = no_lists;
  rotated.trans_space = true;
  rotated.rotated_type = 2;
  DimAssocData lists = no_lists;
  lists.mask = 5;
  OsnapPointRef end_point;
  end_point.class_name = "AcDbOsnapPointRef";
  end_point.snap_type = 1;
  end_point.main_objects = {0x398};
  end_point.main_integers = {2, 0};
  end_point.geometry_parameter = 0.5;
  lists.points[0] = {end_point, end_point};
  // List 1 only: an apparent intersection with both object lists and texts,
  // then a reference of snap type 0 whose integers and texts are not written.
  DimAssocData intersection = no_lists;
  intersection.mask = 2;
  OsnapPointRef apparent;
  apparent.class_name = "AcDbOsnapPointRef";
  apparent.snap_type = 11;
  apparent.main_objects = {0x3A1, 0x3A2};
  apparent.main_integers = {3, 4};
  apparent.main_texts = {"m"};
  apparent.geometry_parameter = 0.25;
  apparent.snap_point = {1, 2, 3};
  apparent.intersection_objects = {0x3A3};
  apparent.intersection_integers = {5, 6};
  apparent.intersection_texts = {"i", "j"};
  OsnapPointRef plain = apparent;
  plain.snap_type = 0;
  intersection.points[1] = {apparent, plain};
  PersSubentManagerData manager;
  manager.values = {1, 2, 3, 4, 5};
  AssocSingleDependencyParam single;
  single.class_version = 1;
  single.extra_integer = 8;
  single.name = "edge";
  single.integer = 4;
  single.dependency = 0x3A0;
  single.last = 6;

  const std::vector<Case> cases = {
      {"an action parameter before AC1027",
       DwgVersion::AC1024,
       [&](DxfGroupWriter& w) { write_assoc_action_param(w, DwgVersion::AC1024, param); },
       {"100|AcDbAssocActionParam", "90|1", "1|p"}},
      {"an action parameter from AC1027",
       DwgVersion::AC1027,
       [&](DxfGroupWriter& w) { write_assoc_action_param(w, DwgVersion::AC1027, param); },
       {"100|AcDbAssocActionParam", "90|1", "90|8", "1|p"}},
      {"a compound parameter without its extra part",
       DwgVersion::AC1024,
       [&](DxfGroupWriter& w) { write_assoc_compound_action_param(w, DwgVersion::AC1024, compound); },
       {"100|AcDbAssocActionParam", "90|1", "1|p", "100|AcDbAssocCompoundActionParam", "90|0", "90|0", "90|1",
        "360|394"}},
      {"a compound parameter whose extra id is 0",
       DwgVersion::AC1024,
       [&](DxfGroupWriter& w) { write_assoc_compound_action_param(w, DwgVersion::AC1024, with_extra); },
       {"100|AcDbAssocActionParam", "90|1", "1|p", "100|AcDbAssocCompoundActionParam", "90|0", "90|0", "90|1",
        "360|394", "90|0", "90|0", "330|5"}},
      {"a compound parameter with an extra id",
       DwgVersion::AC1024,
       [&](DxfGroupWriter& w) { write_assoc_compound_action_param(w, DwgVersion::AC1024, with_id); },
       {"100|AcDbAssocActionParam", "90|1", "1|p", "100|AcDbAssocCompoundActionParam", "90|0", "90|0", "90|1",
        "360|394", "90|0", "90|2", "330|5", "330|6", "90|3", "330|7"}},
      {"a dependency without a name",
       DwgVersion::AC1024,
       [&](DxfGroupWriter& w) { write_assoc_dependency(w, unnamed); },
       {"100|AcDbAssocDependency", "90|2", "90|0", "290|1", "290|0", "290|1", "290|1", "90|0", "330|37D",
        "290|0", "330|0", "330|0", "360|0", "90|0"}},
      {"a dependency with an empty name",
       DwgVersion::AC1024,
       [&](DxfGroupWriter& w) { write_assoc_dependency(w, named); },
       {"100|AcDbAssocDependency", "90|2", "90|0", "290|1", "290|0", "290|1", "290|1", "90|0", "330|37D",
        "290|1", "1|", "330|0", "330|0", "360|0", "90|0"}},
      {"a node head before AC1027: flag byte first",
       DwgVersion::AC1024,
       [&](DxfGroupWriter& w) { write_assoc_constraint_node_head(w, DwgVersion::AC1024, node); },
       {"90|4", "70|1", "90|2", "90|2", "90|3"}},
      {"a node head from AC1027: flag byte last",
       DwgVersion::AC1027,
       [&](DxfGroupWriter& w) { write_assoc_constraint_node_head(w, DwgVersion::AC1027, node); },
       {"90|4", "90|2", "90|2", "90|3", "70|1"}},
      {"a distance constraint without its point",
       DwgVersion::AC1024,
       [&](DxfGroupWriter& w) { write_assoc_constraint_nodes(w, DwgVersion::AC1024, distance); },
       {"90|1", "290|0", "290|0", "340|60", "340|61", "280|0"}},
      {"a constrained circle before AC1027: three reals",
       DwgVersion::AC1024,
       [&](DxfGroupWriter& w) { write_assoc_constraint_nodes(w, DwgVersion::AC1024, circle); },
       {"330|3E4", "90|0", "10|1.0", "20|2.0", "30|0.0", "10|0.0", "20|0.0", "30|1.0", "10|1.0", "20|0.0",
        "30|0.0", "40|2.0", "40|0.0", "40|6.5"}},
      {"a constrained circle from AC1027: four reals",
       DwgVersion::AC1032,
       [&](DxfGroupWriter& w) { write_assoc_constraint_nodes(w, DwgVersion::AC1032, circle); },
       {"330|3E4", "90|0", "10|1.0", "20|2.0", "30|0.0", "10|0.0", "20|0.0", "30|1.0", "10|1.0", "20|0.0",
        "30|0.0", "40|2.0", "40|0.0", "40|6.5", "40|0.0"}},
      {"a constrained spline: its three lists, then the ids after their count",
       DwgVersion::AC1024,
       [&](DxfGroupWriter& w) { write_assoc_constraint_nodes(w, DwgVersion::AC1024, spline); },
       {"330|3E5", "90|1", "70|1", "70|0", "90|3", "40|0.5", "90|1", "90|11", "90|12", "40|1.5", "90|1", "90|21",
        "90|22", "40|2.5", "90|1", "90|31", "90|32", "10|4.0", "20|5.0", "30|6.0", "90|2", "90|7", "90|8"}},
      {"a dimension association without lists",
       DwgVersion::AC1024,
       [&](DxfGroupWriter& w) { write_dim_assoc(w, no_lists); },
       {"100|AcDbDimAssoc", "330|399", "90|0", "70|0", "71|0"}},
      {"a dimension association in transformed space with its rotated type",
       DwgVersion::AC1024,
       [&](DxfGroupWriter& w) { write_dim_assoc(w, rotated); },
       {"100|AcDbDimAssoc", "330|399", "90|0", "70|1", "71|2"}},
      {"a dimension association with lists 0 and 2, the second empty",
       DwgVersion::AC1024,
       [&](DxfGroupWriter& w) { write_dim_assoc(w, lists); },
       {"100|AcDbDimAssoc",
        "330|399",
        "90|5",
        "70|0",
        "71|0",
        "1|AcDbOsnapPointRef",
        "72|1",
        "331|398",
        "73|2",
        "91|0",
        "40|0.5",
        "10|0.0",
        "20|0.0",
        "30|0.0",
        "75|1",
        "1|AcDbOsnapPointRef",
        "72|1",
        "331|398",
        "73|2",
        "91|0",
        "40|0.5",
        "10|0.0",
        "20|0.0",
        "30|0.0",
        "75|0",
        "1|",
        "72|0",
        "40|0.0",
        "10|0.0",
        "20|0.0",
        "30|0.0",
        "75|0"}},
      {"a dimension association with an intersection reference and one of snap type 0",
       DwgVersion::AC1024,
       [&](DxfGroupWriter& w) { write_dim_assoc(w, intersection); },
       {"100|AcDbDimAssoc", "330|399", "90|2",    "70|0",   "71|0",   "1|AcDbOsnapPointRef",
        "72|11",            "331|3A1", "331|3A2", "73|3",   "91|4",   "301|m",
        "40|0.25",          "10|1.0",  "20|2.0",  "30|3.0", "332|3A3", "74|5",
        "92|6",             "302|i",   "302|j",   "75|1",   "1|AcDbOsnapPointRef", "72|0",
        "331|3A1",          "331|3A2", "40|0.25", "10|1.0", "20|2.0", "30|3.0",
        "75|0"}},
      {"a single-dependency parameter before AC1027: the base block without its second integer",
       DwgVersion::AC1024,
       [&](DxfGroupWriter& w) {
         write_assoc_single_dependency_action_param(w, DwgVersion::AC1024, single, "AcDbAssocEdgeActionParam");
       },
       {"100|AcDbAssocActionParam", "90|1", "1|edge", "100|AcDbAssocSingleDependencyActionParam", "90|4",
        "330|3A0", "100|AcDbAssocEdgeActionParam", "90|6"}},
      {"a single-dependency parameter from AC1027",
       DwgVersion::AC1027,
       [&](DxfGroupWriter& w) {
         write_assoc_single_dependency_action_param(w, DwgVersion::AC1027, single, "AcDbAssocVertexActionParam");
       },
       {"100|AcDbAssocActionParam", "90|1", "90|8", "1|edge", "100|AcDbAssocSingleDependencyActionParam",
        "90|4", "330|3A0", "100|AcDbAssocVertexActionParam", "90|6"}},
      {"a sub-entity manager without entries",
       DwgVersion::AC1024,
       [&](DxfGroupWriter& w) { write_pers_subent_manager(w, manager); },
       {"100|AcDbPersSubentManager", "90|1", "90|2", "90|3", "90|4", "90|5"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(written(c.version, c.write), c.expected);
  }
}

// Every node body kind in its group order, with its optional values absent and
// present; the points are told apart by their x (1, 2, 3, ...).
TEST(AssocWriter, ConstraintNodeBodiesByKind) {
  const auto at = [](const char* code, int x) {
    const std::string c(code);
    const std::string y = c == "10" ? "20" : "21";
    const std::string z = c == "10" ? "30" : "31";
    return Groups{c + "|" + std::to_string(x) + ".0", y + "|0.0", z + "|0.0"};
  };
  const auto join = [](std::initializer_list<Groups> parts) {
    Groups out;
    for (const Groups& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
  };
  const auto body = [](std::uint8_t tag) {
    ConstraintNodeBody b;
    b.tag = tag;
    b.constraint_id = 9;
    b.first_flag = true;
    b.geometry_handle = 0x3E;
    b.geometry_integer = 4;
    b.points = {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0}};
    b.reals = {0.5, 1.5, 2.5, 3.5};
    b.flags = {true};
    b.handles = {0x60, 0x61};
    b.integers = {7, 8};
    b.byte = 2;
    return b;
  };
  const Groups constraint = {"90|9", "290|1", "290|0"};
  const Groups geometry = {"330|3E", "90|4"};
  const Groups reals16 = [] {
    Groups g;
    for (int i = 0; i < 16; ++i) g.push_back(i < 4 ? "40|" + std::to_string(i) + ".5" : "40|0.0");
    return g;
  }();
  struct Case {
    const char* what;
    ConstraintNodeBody body;
    Groups expected;
  };
  ConstraintNodeBody extra_id = body(5);
  extra_id.integer_present = true;
  ConstraintNodeBody implicit_point = body(8);
  implicit_point.point_present = true;
  const Case cases[] = {
      {"kind 0 writes nothing", body(0), {}},
      {"geometric constraint", body(1), constraint},
      {"G2-smooth constraint: its ids", body(2), join({constraint, {"90|2", "90|7", "90|8"}})},
      {"help parameter", body(3), {"40|0.5", "290|1"}},
      {"angle constraint", body(4), join({constraint, {"340|60", "340|61", "280|2"}})},
      {"parallel constraint without its extra id", body(5), constraint},
      {"parallel constraint with its extra id", extra_id, join({constraint, {"90|7"}})},
      {"radius constraint", body(7), join({constraint, {"340|60", "340|61", "280|2"}})},
      {"implicit point without its point", body(8), join({geometry, {"280|2", "90|7", "90|8"}})},
      {"implicit point with its point", implicit_point,
       join({geometry, at("10", 1), {"280|2", "90|7", "90|8"}})},
      {"constrained point without its point", body(9), geometry},
      {"rigid set: sixteen reals, missing ones as 0", body(10),
       join({geometry, {"290|1"}, reals16, {"90|2", "90|7", "90|8"}})},
      {"line", body(11), join({geometry, at("10", 1), at("10", 2)})},
      {"bounded line", body(12),
       join({geometry, at("10", 1), at("10", 2), {"290|1"}, at("10", 3), at("11", 4)})},
      {"arc", body(14),
       join({geometry, at("10", 1), at("10", 2), at("10", 3), {"40|0.5", "40|1.5", "40|2.5"}, at("10", 4),
             at("11", 5)})},
      {"ellipse", body(15), join({geometry, at("10", 1), at("11", 2), {"40|0.5"}})},
      {"bounded ellipse", body(16),
       join({geometry, at("10", 1), at("11", 2), {"40|0.5"}, at("10", 3), at("11", 4)})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(
        written(DwgVersion::AC1024,
                [&](DxfGroupWriter& w) { write_assoc_constraint_nodes(w, DwgVersion::AC1024, c.body); }),
        c.expected);
  }
}

// A constrained spline whose stored list counts exceed the entries it holds
// (a record read from a damaged file) writes each list with the entries it
// has, and its count says so; nothing is made up.
TEST(AssocWriter, SplineNodeListsCountTheEntriesHeld) {
  ConstraintNodeBody spline;
  spline.tag = 17;
  spline.geometry_handle = 0x3E5;
  spline.geometry_integer = 1;
  spline.flags = {true, false};
  // The degree; lists stored as 5, 4 and 9 entries; one id.
  spline.integers = {3, 5, 11, 12, 4, 21, 22, 9, 31, 32, 1, 7};
  spline.reals = {0.5, 1.5, 2.5};  // the spline's double, then two entries
  spline.points = {{4, 5, 6}};
  EXPECT_EQ(written(DwgVersion::AC1024,
                    [&](DxfGroupWriter& w) { write_assoc_constraint_nodes(w, DwgVersion::AC1024, spline); }),
            (Groups{"330|3E5", "90|1",  "70|1",  "70|0",  "90|3",  "40|0.5", "90|2",  "90|11", "90|12",
                    "40|1.5",  "40|2.5", "90|0",  "90|21", "90|22", "90|1",   "90|31", "90|32", "10|4.0",
                    "20|5.0",  "30|6.0", "90|1",  "90|7"}));
}

ConstraintGroup small_constraint_group() {
  ConstraintGroup group;
  group.version = 0;  // written as 2
  group.plane_x_axis = {1, 0, 0};
  group.plane_y_axis = {0, 1, 0};
  group.next_node_id = 7;
  ConstraintNode own;  // the group's own node: no class name
  own.connections = {4};
  ConstraintNode point;
  point.class_name = "AcConstrainedImplicitPoint";
  point.id = 4;
  point.connections = {9};
  point.body.tag = 8;
  point.body.byte = 3;
  point.body.integers = {-1, 1};
  ConstraintNode fixed;
  fixed.class_name = "AcFixedConstraint";
  fixed.id = 9;
  fixed.flag_byte = 1;
  fixed.body.tag = 1;
  group.nodes = {own, point, fixed};
  return group;
}

// A constraint group: version 0 written as 2, the stored next id raised to
// the largest node id, and the two node layouts.
TEST(AssocWriter, ConstraintGroupLayoutsByRelease) {
  const ConstraintGroup group = small_constraint_group();
  const Groups head = {"100|AcDbAssocAction", "90|0", "90|0", "330|0", "360|0", "90|0", "90|0", "90|0", "90|2",
                       "70|0", "10|0.0", "20|0.0", "30|0.0", "10|1.0", "20|0.0", "30|0.0", "10|0.0", "20|1.0",
                       "30|0.0", "360|0", "90|0", "90|9"};
  Groups before = head;
  for (const char* g :
       {"90|2", "1|AcConstrainedImplicitPoint", "330|3E3", "90|4", "70|0", "90|1", "90|9", "330|0", "90|0", "280|3",
        "90|-1", "90|1", "1|AcFixedConstraint", "330|3E3", "90|9", "70|1", "90|0", "90|0", "290|0", "290|0"}) {
    before.push_back(g);
  }
  Groups current = head;
  for (const char* g :
       {"90|0", "90|1", "90|4", "290|0", "90|2", "1|AcConstrainedImplicitPoint", "90|4", "1|AcFixedConstraint",
        "90|9", "90|4", "90|1", "90|9", "70|0", "330|0", "90|0", "280|3", "90|-1", "90|1", "90|9", "90|0", "70|1",
        "90|0", "290|0", "290|0"}) {
    current.push_back(g);
  }
  EXPECT_EQ(written(DwgVersion::AC1024,
                    [&](DxfGroupWriter& w) { write_assoc_constraint_group(w, DwgVersion::AC1024, group, 0x3E3); }),
            before);
  EXPECT_EQ(written(DwgVersion::AC1027,
                    [&](DxfGroupWriter& w) { write_assoc_constraint_group(w, DwgVersion::AC1027, group, 0x3E3); }),
            current);

  // The largest id itself, and a stored value above every node's id, stay.
  ConstraintGroup last = group;
  last.nodes[2].id = 2147483647;
  const Groups groups = written(
      DwgVersion::AC1024, [&](DxfGroupWriter& w) { write_assoc_constraint_group(w, DwgVersion::AC1024, last, 1); });
  EXPECT_EQ(groups[head.size() - 1], "90|2147483647");
  ConstraintGroup above = group;
  above.next_node_id = 12;
  const Groups kept = written(
      DwgVersion::AC1024, [&](DxfGroupWriter& w) { write_assoc_constraint_group(w, DwgVersion::AC1024, above, 1); });
  EXPECT_EQ(kept[head.size() - 1], "90|12");
  // A group whose only node is 0 writes 1, so that its node is read back.
  ConstraintGroup lone = group;
  lone.next_node_id = 0;
  lone.nodes = {group.nodes[0]};
  const Groups one = written(
      DwgVersion::AC1024, [&](DxfGroupWriter& w) { write_assoc_constraint_group(w, DwgVersion::AC1024, lone, 1); });
  EXPECT_EQ(one[head.size() - 1], "90|1");
  // From AC1027 a group without an unnamed node writes an empty own node: id 0,
  // no connections, flag 0; then its named nodes.
  ConstraintGroup all_named = group;
  for (ConstraintNode& node : all_named.nodes) {
    if (node.class_name.empty()) node.class_name = "AcConstrainedImplicitPoint";
  }
  const Groups named = written(DwgVersion::AC1027, [&](DxfGroupWriter& w) {
    write_assoc_constraint_group(w, DwgVersion::AC1027, all_named, 0x3E3);
  });
  ASSERT_GT(named.size(), head.size() + 4);
  EXPECT_EQ(Groups(named.begin() + static_cast<std::ptrdiff_t>(head.size()),
                   named.begin() + static_cast<std::ptrdiff_t>(head.size()) + 4),
            (Groups{"90|0", "90|0", "290|0", "90|" + std::to_string(all_named.nodes.size())}));
}

// The constraint group's own fields, each with a value of its own: its action,
// flag, the three plane vectors, work plane, geometry handles and its own
// node's id, connections and flag (AC1027 form).
TEST(AssocWriter, ConstraintGroupFieldsUnderTheirGroups) {
  ConstraintGroup group = small_constraint_group();
  group.action.class_version = 1;
  group.action.status = 5;
  group.action.owning_network = 0x3E0;
  group.action.action_body = 0x3E1;
  group.version = 3;
  group.flag = true;
  group.plane_origin = {7, 8, 9};
  group.plane_x_axis = {0.5, 0.25, 0};
  group.plane_y_axis = {-0.25, 0.5, 0};
  group.plane = 0x3F0;
  group.dependencies = {0x3F1, 0x3F2};
  group.nodes[0].id = 3;
  group.nodes[0].flag_byte = 1;
  group.nodes[0].connections = {4, 9};
  Groups expected = written(DwgVersion::AC1027, [&](DxfGroupWriter& w) { write_assoc_action(w, group.action); });
  ASSERT_EQ(expected[3], "330|3E0");
  expected.insert(expected.end(), {"90|3",   "70|1",    "10|7.0",  "20|8.0",  "30|9.0",   "10|0.5",   "20|0.25",
                                   "30|0.0", "10|-0.25", "20|0.5",  "30|0.0",  "360|3F0",  "90|2",     "360|3F1",
                                   "360|3F2", "90|9",    "90|3",    "90|2",    "90|4",     "90|9",     "290|1",
                                   "90|2",   "1|AcConstrainedImplicitPoint", "90|4", "1|AcFixedConstraint", "90|9"});
  const Groups g = written(DwgVersion::AC1027, [&](DxfGroupWriter& w) {
    write_assoc_constraint_group(w, DwgVersion::AC1027, group, 0x3E3);
  });
  ASSERT_GE(g.size(), expected.size());
  EXPECT_EQ(Groups(g.begin(), g.begin() + static_cast<std::ptrdiff_t>(expected.size())), expected);
}

// The sub-entity class name of a geometry dependency: the stored one when not
// empty, else the name of the stored kind (an empty text for other kinds).
TEST(AssocWriter, GeometryDependencySubentityNames) {
  struct Case {
    std::optional<std::string> stored;
    std::optional<std::uint32_t> kind;
    const char* written;
  };
  const Case cases[] = {
      {std::nullopt, 1, "1|AcDbAssocSingleEdgePersSubentId"},
      {std::nullopt, 3, "1|AcDbAssocEdgePersSubentId"},
      {std::string(), 5, "1|AcDbAssocAsmBasedEntityPersSubentId"},
      {std::nullopt, 2, "1|"},
      {std::nullopt, std::nullopt, "1|"},
      {std::string("AcDbOwnSubentId"), 1, "1|AcDbOwnSubentId"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    AssocGeomDependency geometry;
    geometry.subent.class_name = c.stored;
    geometry.subent.kind = c.kind;
    Fixture f;
    ASSERT_TRUE(write_associative_object(f.context, assoc_object("ACDBASSOCGEOMDEPENDENCY", 0x396, AssocRecord{geometry})));
    const Groups g = f.groups();
    const auto marker = std::find(g.begin(), g.end(), "100|AcDbAssocGeomDependency");
    ASSERT_LE(marker + 4, g.end());
    EXPECT_EQ(*(marker + 3), c.written);
  }
}

// A constraint group written as a whole object takes the target release and
// names the object's own handle in its nodes before AC1027.
TEST(AssocWriter, ConstraintGroupObjectPassesReleaseAndOwnHandle) {
  for (const DwgVersion version : {DwgVersion::AC1024, DwgVersion::AC1027}) {
    SCOPED_TRACE(static_cast<int>(version));
    AssociativeObject object = assoc_object("ACDBASSOC2DCONSTRAINTGROUP", 0x3E7, AssocRecord{small_constraint_group()});
    Fixture f(version);
    ASSERT_TRUE(write_associative_object(f.context, object));
    Groups expected = {"0|ACDBASSOC2DCONSTRAINTGROUP", "5|3E7", "330|10"};
    const Groups body = written(version, [&](DxfGroupWriter& w) {
      write_assoc_constraint_group(w, version, small_constraint_group(), 0x3E7);
    });
    expected.insert(expected.end(), body.begin(), body.end());
    EXPECT_EQ(f.groups(), expected);
    EXPECT_EQ(std::count(expected.begin(), expected.end(), "330|3E7"), version == DwgVersion::AC1024 ? 2 : 0);
  }
}

// Whole objects: the head, then the body of the record's kind; a purge
// preventer writes nothing.
TEST(AssocWriter, ObjectsWithTheirHeads) {
  AssocNetwork network;
  network.action.class_version = 1;
  network.actions = {{0x391, true}, {0x38E, false}};
  network.owned_actions = {0x3A0};
  AssocGeomDependency edge;
  edge.subent.kind = 3;
  AssocGeomDependency unnamed;
  unnamed.subent.kind = 2;
  const auto joined = [](std::initializer_list<Groups> parts) {
    Groups out;
    for (const Groups& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
  };
  const Groups dependency_head = {"0|ACDBASSOCGEOMDEPENDENCY", "5|396", "330|10", "100|AcDbAssocDependency",
                                  "90|0", "90|0", "290|0", "290|0", "290|0", "290|0", "90|0", "330|0", "290|0",
                                  "330|0", "330|0", "360|0", "90|0", "100|AcDbAssocGeomDependency", "90|0", "290|0"};
  struct Case {
    const char* name;
    AssociativeObject object;
    Groups expected;
  };
  const std::vector<Case> cases = {
      {"a network: 360 for owned actions, 330 for the others",
       assoc_object("ACDBASSOCNETWORK", 0x390, AssocRecord{network}),
       {"0|ACDBASSOCNETWORK", "5|390", "330|10", "100|AcDbAssocAction", "90|1", "90|0", "330|0", "360|0", "90|0",
        "90|0", "90|0", "100|AcDbAssocNetwork", "90|0", "90|0", "90|2", "360|391", "330|38E",
        "90|1", "330|3A0"}},
      {"a geometry dependency named by its kind", assoc_object("ACDBASSOCGEOMDEPENDENCY", 0x396, AssocRecord{edge}),
       joined({dependency_head, {"1|AcDbAssocEdgePersSubentId", "290|0"}})},
      {"a geometry dependency of a kind without a name",
       assoc_object("ACDBASSOCGEOMDEPENDENCY", 0x396, AssocRecord{unnamed}), joined({dependency_head, {"1|", "290|0"}})},
      {"a purge preventer", assoc_object("AcDbDynamicBlockPurgePreventer", 0x50, AssocRecord{AssocActionData{}}), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    EXPECT_EQ(write_associative_object(f.context, c.object), !c.expected.empty());
    EXPECT_EQ(f.groups(), c.expected);
  }
}

// Every variant of a whole object: the head with reactors and an extension
// dictionary, the shared block the variant starts with and the groups the
// variant writes around it, each field holding a value of its own so that a
// value written from the wrong field or under the wrong code shows.
TEST(AssocWriter, EveryVariantAroundItsSharedBlocks) {
  const DwgVersion version = DwgVersion::AC1027;  // the parameter blocks carry their AC1027 integer
  AssocActionData action;
  action.class_version = 1;
  action.status = 11;
  action.owning_network = 0xA1;
  action.action_body = 0xA2;
  action.action_index = 12;
  action.max_dependency_index = 13;
  action.dependencies = {{0xA3, true}};
  const AssocDependencyData dependency = sample_dependency();
  AssocActionParamData compound;
  compound.class_version = 3;
  compound.extra_integer = 31;
  compound.name = "cp";
  compound.compound_version = 32;
  compound.compound_flags = 33;
  compound.parameters = {0xC1};
  AssocSingleDependencyParam single;
  single.class_version = 4;
  single.extra_integer = 41;
  single.name = "sp";
  single.integer = 42;
  single.dependency = 0xD1;
  single.last = 43;
  ParamBasedBodyData params;
  params.first_integer = 51;
  params.second_integer = 52;
  params.parameters = {0xE1};
  AssocArrayActionBody array;
  array.version = 61;
  array.first_integer = 62;
  array.first_text = "first";
  array.second_integer = 63;
  array.second_text = "second";

  using Write = std::function<void(DxfGroupWriter&)>;
  const auto block = [&](const Write& write) {
    Fixture f(version);
    write(f.writer);
    return f.groups();
  };
  const Groups action_block = block([&](DxfGroupWriter& w) { write_assoc_action(w, action); });
  const Groups dependency_block = block([&](DxfGroupWriter& w) { write_assoc_dependency(w, dependency); });
  const Groups compound_block =
      block([&](DxfGroupWriter& w) { write_assoc_compound_action_param(w, version, compound); });
  const auto single_block = [&](std::string_view subclass) {
    return block([&](DxfGroupWriter& w) { write_assoc_single_dependency_action_param(w, version, single, subclass); });
  };
  ASSERT_EQ(action_block.front(), "100|AcDbAssocAction");
  ASSERT_EQ(dependency_block.front(), "100|AcDbAssocDependency");
  ASSERT_EQ(compound_block[4], "100|AcDbAssocCompoundActionParam");
  EXPECT_EQ(compound_block, (Groups{"100|AcDbAssocActionParam", "90|3", "90|31", "1|cp", "100|AcDbAssocCompoundActionParam",
                                    "90|32", "90|33", "90|1", "360|C1"}));
  ASSERT_EQ(single_block("X")[2], "90|41");  // the AC1027 integer: the version reached the writer

  AssocValueDependency value_dependency{dependency, 71, "vname", AssocTypedValue{0, 7.5}};
  AssocGeomDependency geometry;
  geometry.dependency = dependency;
  geometry.geometry_version = 72;
  geometry.geometry_flag = true;
  geometry.subent.class_name = "Stored";
  geometry.subent.kind = 3;
  geometry.subent.indices = {73, 74};
  geometry.subent.last_flag = false;
  AssocNetwork network;
  network.action = action;
  network.version = 81;
  network.integer = 82;
  network.actions = {{0x1A, false}, {0x1B, true}, {0x1C, false}};
  network.owned_actions = {0x1D, 0x1E};
  AssocPersSubentManager manager{{91, 92, 93, 94}, {95, 96}, true};
  AssocEdgeActionParam edge;
  edge.param = single;
  edge.edge = 0x2A;
  edge.edge_flag = true;
  edge.type_code = 101;
  edge.curve = {AssocCurveValue{std::int32_t{102}}, AssocCurveValue{1.25}, AssocCurveValue{Vector3{3, 4, 5}},
                AssocCurveValue{true}};
  AssocVariable variable;
  variable.action = action;
  variable.integer = 111;
  variable.texts = {"name", "expr", "eval", "desc"};
  variable.value = AssocTypedValue{0, std::int32_t{112}};
  variable.text_flag = true;
  variable.fifth_text = "fifth";
  variable.second_flag = false;
  variable.pairs = {{113, 0x3A}, {114, 0x3B}};
  AssocVariable plain_variable = variable;
  plain_variable.text_flag = false;
  plain_variable.second_flag = true;
  AssocOsnapPointRefActionParam osnap{compound, 121, 122, 1.5};
  AssocPathActionParam path{compound, 131};
  AssocDimDependencyBody dim_body{141, 142, "dimname", 143};
  AssocFaceActionParam face{single, 151};
  AssocVertexActionParam vertex{single, {6.5, 7.5, 8.5}};
  AssocAsmBodyActionParam asm_body;
  asm_body.param = single;
  asm_body.modeler.version = 1;
  asm_body.modeler.sat_text = "sat line";
  AssocArrayCommonParameters common;
  common.version = 161;
  common.name = "arr";
  common.trailing = {162, 163, 164};
  AssocArrayModifyActionBody modify{array, 171, {{172, 173, 174}, {175, 176, 177}}};
  AssocViewRepActionBody view_body{181, 182, 0x4A, 183, 2.25};
  AssocViewActionParam view_param{single, 191};
  AssocViewRepHatchManager hatch_manager{compound, 201, {{0x5A, 0x5B, 202, 0x5C}, {0x5D, 0x5E, 203, 0x5F}}};
  AssocViewRepHatchActionParam hatch_param{single, 211, {9.5, 10.5, 11.5}, {212, 213}};
  AssocViewLabelActionParam label{single, {221, 222}, {12.5, 13.5}, 223};
  AssocSmartCenterActionBody smart{231, params, 232};
  AssocPointRefActionParam point_ref{compound};

  const auto join = [](std::initializer_list<Groups> parts) {
    Groups out;
    for (const Groups& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
  };
  const Groups array_block = block([&](DxfGroupWriter& w) { write_assoc_array_action_body(w, array); });
  const Groups common_block = block([&](DxfGroupWriter& w) { write_assoc_array_common_parameters(w, common); });
  const Groups modeler_block = block([&](DxfGroupWriter& w) { write_modeler_data(w, acis_data_of(asm_body.modeler)); });
  ASSERT_FALSE(modeler_block.empty());

  struct Case {
    const char* name;
    AssocRecord record;
    Groups body;  // after the head
  };
  const std::vector<Case> cases = {
      {"ACDBASSOCPLAINOBJECT", AssocRecord{}, {}},
      {"ACDBASSOCDEPENDENCY", AssocRecord{dependency}, dependency_block},
      {"ACDBASSOCVALUEDEPENDENCY", AssocRecord{value_dependency},
       join({dependency_block, {"100|AcDbAssocValueDependency", "90|71", "1|vname", "40|7.5"}})},
      {"ACDBASSOCGEOMDEPENDENCY", AssocRecord{geometry},
       join({dependency_block, {"100|AcDbAssocGeomDependency", "90|72", "290|1", "1|Stored", "90|73", "90|74", "290|0"}})},
      {"ACDBASSOCACTION", AssocRecord{action}, action_block},
      {"ACDBASSOCNETWORK", AssocRecord{network},
       join({action_block, {"100|AcDbAssocNetwork", "90|81", "90|82", "90|3", "330|1A", "360|1B", "330|1C", "90|2",
                            "330|1D", "330|1E"}})},
      {"ACDBASSOCPERSSUBENTMANAGER", AssocRecord{manager},
       {"100|AcDbAssocPersSubentManager", "90|91", "90|92", "90|93", "90|94", "90|95", "90|96", "290|1"}},
      {"ACDBASSOCEDGEACTIONPARAM", AssocRecord{edge},
       join({single_block("AcDbAssocEdgeActionParam"),
             {"330|2A", "290|1", "90|101", "90|102", "40|1.25", "10|3.0", "20|4.0", "30|5.0", "70|1"}})},
      {"ACDBASSOCVARIABLE", AssocRecord{variable},
       join({action_block, {"100|AcDbAssocVariable", "90|111", "1|name", "1|expr", "1|eval", "1|desc", "90|112",
                            "290|1", "1|fifth", "290|0", "90|2", "360|3A", "90|113", "360|3B", "90|114"}})},
      {"ACDBASSOCVARIABLE", AssocRecord{plain_variable},
       join({action_block, {"100|AcDbAssocVariable", "90|111", "1|name", "1|expr", "1|eval", "1|desc", "90|112",
                            "290|0", "290|1", "90|2", "360|3A", "90|113", "360|3B", "90|114"}})},
      {"ACDBASSOCACTIONPARAM", AssocRecord{AssocActionParam{compound}},
       block([&](DxfGroupWriter& w) { write_assoc_action_param(w, version, compound); })},
      {"ACDBASSOCCOMPOUNDACTIONPARAM", AssocRecord{AssocCompoundActionParam{compound}}, compound_block},
      {"ACDBASSOCOSNAPPOINTREFACTIONPARAM", AssocRecord{osnap},
       join({compound_block, {"100|ACDBASSOCOSNAPPOINTREFACTIONPARAM", "90|121", "90|122", "40|1.5"}})},
      {"ACDBASSOCOBJECTACTIONPARAM", AssocRecord{AssocObjectActionParam{single}},
       single_block("AcDbAssocObjectActionParam")},
      {"ACDBASSOCPATHACTIONPARAM", AssocRecord{path},
       join({compound_block, {"100|AcDbAssocPathActionParam", "90|131"}})},
      {"ACDBASSOCDIMDEPENDENCYBODY", AssocRecord{dim_body},
       {"100|AcDbAssocDependencyBody", "90|141", "100|AcDbImpAssocDimDependencyBodyBase", "90|142", "1|dimname",
        "100|AcDbAssocDimDependencyBody", "90|143"}},
      {"ACDBASSOCFACEACTIONPARAM", AssocRecord{face}, join({single_block("AcDbAssocFaceActionParam"), {"90|151"}})},
      {"ACDBASSOCVERTEXACTIONPARAM", AssocRecord{vertex},
       join({single_block("AcDbAssocVertexActionParam"), {"10|6.5", "20|7.5", "30|8.5"}})},
      {"ACDBASSOCASMBODYACTIONPARAM", AssocRecord{asm_body},
       join({single_block("AcDbAssocAsmbodyActionParam"), {"100|AcDbModelerGeometry"}, modeler_block})},
      {"ACDBASSOCARRAYPOLARPARAMETERS", AssocRecord{common},
       join({common_block, {"100|AcDbAssocArrayPolarParameters"}})},
      {"ACDBASSOCARRAYRECTANGULARPARAMETERS", AssocRecord{common},
       join({common_block, {"100|AcDbAssocArrayRectangularParameters"}})},
      {"ACDBASSOCARRAYMODIFYPARAMETERS", AssocRecord{common},
       join({common_block, {"100|AcDbAssocArrayModifyParameters"}})},
      {"ACDBASSOCARRAYACTIONBODY", AssocRecord{array}, array_block},
      {"ACDBASSOCARRAYMODIFYACTIONBODY", AssocRecord{modify},
       join({array_block, {"100|AcDbAssocArrayModifyActionBody", "70|171", "90|2", "90|172", "90|173", "90|174",
                           "90|175", "90|176", "90|177"}})},
      {"ACDBASSOCVIEWREPACTIONBODY", AssocRecord{view_body},
       join({block([](DxfGroupWriter& w) { write_assoc_action_body_marker(w, 181); }),
             {"100|AcDbAssocViewRepActionBody", "70|182", "360|4A", "90|183", "40|2.25"}})},
      {"ACDBASSOCVIEWSYMBOLACTIONPARAM", AssocRecord{view_param},
       join({single_block("AcDbAssocObjectActionParam"), {"100|AcDbAssocViewSymbolActionParam", "70|191"}})},
      {"ACDBASSOCVIEWSTYLEACTIONPARAM", AssocRecord{view_param},
       join({single_block("AcDbAssocObjectActionParam"), {"100|AcDbAssocViewStyleActionParam", "70|191"}})},
      {"ACDBASSOCVIEWBORDERACTIONPARAM", AssocRecord{view_param},
       join({single_block("AcDbAssocObjectActionParam"), {"100|AcDbAssocViewBorderActionParam", "70|191"}})},
      {"ACDBASSOCVIEWREPHATCHMANAGER", AssocRecord{hatch_manager},
       join({compound_block, {"100|AcDbAssocViewRepHatchManager", "70|201", "90|2", "160|90", "160|91", "90|202",
                              "330|5C", "160|93", "160|94", "90|203", "330|5F"}})},
      {"ACDBASSOCVIEWREPHATCHACTIONPARAM", AssocRecord{hatch_param},
       join({single_block("AcDbAssocObjectActionParam"),
             {"100|AcDbAssocViewRepHatchActionParam", "70|211", "210|9.5", "220|10.5", "230|11.5", "90|212",
              "90|213"}})},
      {"ACDBASSOCVIEWLABELACTIONPARAM", AssocRecord{label},
       join({single_block("AcDbAssocObjectActionParam"),
             {"100|AcDbAssocViewLabelActionParam", "70|221", "70|222", "210|12.5", "220|13.5", "280|223"}})},
      {"ACDBSMARTCENTERACTIONBODY", AssocRecord{smart},
       join({block([](DxfGroupWriter& w) { write_assoc_action_body_marker(w, 231); }),
             block([&](DxfGroupWriter& w) { write_assoc_param_based_action_body(w, params); }),
             {"100|AcDbSmartCenterActionBody", "90|232"}})},
      {"ACDBASSOCPOINTREFACTIONPARAM", AssocRecord{point_ref}, compound_block},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " variant " + std::to_string(c.record.value.index()));
    AssociativeObject object = assoc_object(c.name, 0x7A, c.record);
    object.common.owner = 0x7B;
    object.common.reactors = {0x7C, 0x7D};
    object.common.extension_dictionary = 0x7E;
    Fixture f(version);
    EXPECT_TRUE(write_associative_object(f.context, object));
    EXPECT_EQ(f.groups(), join({{"0|" + std::string(c.name), "5|7A", "102|{ACAD_REACTORS", "330|7C", "330|7D",
                                 "102|}", "102|{ACAD_XDICTIONARY", "360|7E", "102|}", "330|7B"},
                                c.body}));
  }
}

// The same object in text and binary DXF carries the same groups: read back
// as pairs they agree.
TEST(AssocWriter, TextAndBinaryCarryTheSameGroups) {
  const AssociativeObject object =
      assoc_object("ACDBASSOC2DCONSTRAINTGROUP", 0x3E3, AssocRecord{small_constraint_group()});
  TextWriter text;
  BinaryWriter binary;
  SectionWriterContext text_context(text, 0x100, 0x200);
  SectionWriterContext binary_context(binary, 0x100, 0x200);
  ASSERT_TRUE(write_associative_object(text_context, object));
  ASSERT_TRUE(write_associative_object(binary_context, object));
  ASSERT_FALSE(text.failed());
  ASSERT_FALSE(binary.failed());
  // Every binary group: a two-byte code, then the value in its kind's width.
  const std::string& bytes = binary.output();
  std::vector<int> binary_codes;
  std::size_t at = 0;
  while (at + 2 <= bytes.size()) {
    const int code = static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[at]) |
                                               (static_cast<std::uint8_t>(bytes[at + 1]) << 8));
    at += 2;
    binary_codes.push_back(code);
    switch (group_value_kind(code)) {
      case GroupValueKind::String:
      case GroupValueKind::Handle: at = bytes.find('\0', at) + 1; break;
      case GroupValueKind::Bool: at += 1; break;
      case GroupValueKind::Int8:
      case GroupValueKind::Int16: at += 2; break;
      case GroupValueKind::Int32: at += 4; break;
      case GroupValueKind::Int64:
      case GroupValueKind::Double: at += 8; break;
      default: FAIL() << "unexpected code " << code;
    }
  }
  EXPECT_EQ(at, bytes.size());
  std::vector<int> text_codes;
  for (const std::string& group : groups_of(text.output())) text_codes.push_back(std::stoi(group));
  EXPECT_EQ(binary_codes, text_codes);
}

// -- Sample drawings and their twins ------------------------------------------------

struct TwinGroup {
  int code = 0;
  std::string value;
};
using TwinObjects = std::map<std::uint64_t, std::vector<TwinGroup>>;

std::string trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\r' || text.back() == ' ')) text.pop_back();
  const std::size_t start = text.find_first_not_of(' ');
  return start == std::string::npos ? std::string() : text.substr(start);
}

// The groups of every object of text DXF whose type name the filter takes,
// by handle (the groups after the handle).
TwinObjects objects_of(std::istream& in, const std::function<bool(const std::string&)>& take) {
  TwinObjects out;
  std::string code_line;
  std::string value;
  std::vector<TwinGroup>* current = nullptr;
  bool wanted = false;
  while (std::getline(in, code_line) && std::getline(in, value)) {
    const int code = std::atoi(trimmed(code_line).c_str());
    value = trimmed(value);
    if (code == 0) {
      wanted = take(value);
      current = nullptr;
      continue;
    }
    if (!wanted) continue;
    if (current == nullptr && code == 5) {
      current = &out[std::stoull(value, nullptr, 16)];
      continue;
    }
    if (current != nullptr) current->push_back({code, value});
  }
  return out;
}

bool is_assoc_name(const std::string& name) {
  return name.starts_with("ACDBASSOC") || name == "DIMASSOC";
}

// Two values of one group agree when their texts do, or when both are numbers
// within a relative 1e-9.
bool same_value(const std::string& a, const std::string& b) { return twin_test::twin_same(a, b); }

// The associative objects of sample DWG files, written as DXF, carry the
// groups of their DXF twins, but for the differences listed in the test.
TEST(AssocWriterSamples, ObjectsMatchTheirTwins) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  const std::filesystem::path base = root / "libredwg" / "test" / "test-data";
  std::size_t compared = 0;
  std::size_t skipped = 0;
  std::set<std::string> kinds;
  for (const char* name : {"example_2018", "2013/Constraints", "2010/Constraints", "example_2013",
                           "example_2010"}) {
    SCOPED_TRACE(name);
    const std::filesystem::path dwg = base / (std::string(name) + ".dwg");
    const std::filesystem::path dxf = base / (std::string(name) + ".dxf");
    if (!std::filesystem::exists(dwg) || !std::filesystem::exists(dxf)) {
      ADD_FAILURE() << "missing sample " << dwg;
      continue;
    }
    auto read = read_sample_dwg(dwg, true);
    ASSERT_TRUE(read.ok()) << read.error().message();
    const CadDocument& document = read.value().document;
    auto output = write_dxf_document({&document, 255, false});
    ASSERT_TRUE(output.ok()) << output.error().message();
    std::istringstream ours_in(output->bytes);
    const TwinObjects ours = objects_of(ours_in, is_assoc_name);
    std::ifstream twin_in(dxf, std::ios::binary);
    const TwinObjects twin = objects_of(twin_in, is_assoc_name);
    for (const auto& [handle, groups] : twin) {
      const CadObject* object = document.objects.find(handle);
      const AssociativeObject* assoc = object != nullptr ? object->as<AssociativeObject>() : nullptr;
      if (assoc == nullptr || !assoc->record) continue;  // kept raw by the reader
      SCOPED_TRACE(assoc->name + " " + alternate_upper_hex(handle));
      const auto it = ours.find(handle);
      ASSERT_NE(it, ours.end());
      const std::vector<TwinGroup>& mine = it->second;
      // A known difference, where the twin departs from the written form:
      // the annotation bodies of files before AC1027 carry no
      // parameter-based block in the written form (the twins write it).
      if (const auto* body = std::get_if<AssocAnnotationBody>(&assoc->record->value);
          body != nullptr && body->kind != 0 && static_cast<std::uint8_t>(document.version) < 8) {
        ++skipped;
        continue;
      }
      bool same = mine.size() == groups.size();
      for (std::size_t i = 0; same && i < groups.size(); ++i) {
        same = mine[i].code == groups[i].code && same_value(mine[i].value, groups[i].value);
      }
      if (!same) {
        std::string listing;
        for (std::size_t i = 0; i < std::max(mine.size(), groups.size()); ++i) {
          listing += i < mine.size() ? std::to_string(mine[i].code) + "|" + mine[i].value : std::string("-");
          listing += "   ";
          listing += i < groups.size() ? std::to_string(groups[i].code) + "|" + groups[i].value : std::string("-");
          listing += "\n";
        }
        ADD_FAILURE() << "written groups next to the twin's:\n" << listing;
      }
      kinds.insert(assoc->name);
      ++compared;
    }
  }
  EXPECT_GE(compared, 20u);
  EXPECT_LE(skipped, 8u);
  EXPECT_TRUE(kinds.count("ACDBASSOC2DCONSTRAINTGROUP"));
  EXPECT_TRUE(kinds.count("DIMASSOC"));
}

}  // namespace
}  // namespace kestrand
