// The extended entities with payloads of their own: the block angular
// constraint parameter entity, the point clouds and the text-like kinds.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "io/dxf/reader/section_reader/entity_extended.h"
#include "objects/dynamic_block_records.h"
#include "reader_entity_test_support.h"

namespace kestrand {
namespace {

using reader_test::GroupPair;
using reader_test::PairSource;

// Reads one entity from the pairs and returns a copy of its payload as the kind the test asks for.
// The entity name goes in beside the pairs, so the lists hold no leading 0 group. Failures are
// reported with EXPECT, because the ASSERT macros cannot be used in a function that returns a
// value. After such a failure the caller gets a default Payload, so expect follow-on mismatches
// below the first message.
template <class Payload>
Payload read_kind(const std::vector<GroupPair>& pairs, std::string_view name, CadEntityCommon* common = nullptr) {
  PairSource source(pairs);
  std::optional<ExtendedEntity> entity = reader_test::read_ok(read_extended_entity(source.stream(), name));
  EXPECT_TRUE(entity) << name;
  if (!entity) return Payload{};
  // The common data is copied before the payload kind is checked, so the caller has it even when
  // the kind is wrong. Without an entity the caller's object keeps its old content.
  if (common != nullptr) *common = entity->common;
  const Payload* payload = std::get_if<Payload>(&entity->payload);
  EXPECT_TRUE(payload) << name << " has the wrong kind";
  // The payload pointer points into the local entity, so the result has to be a copy.
  return payload != nullptr ? *payload : Payload{};
}

// Goes through read_kind and unwraps the optional constraint body. When the optional is empty the
// expectation fails and a default body comes back, so callers can compare fields without
// dereferencing nothing.
AngularConstraintBody read_angular(const std::vector<GroupPair>& pairs) {
  const DynamicBlockEntity entity = read_kind<DynamicBlockEntity>(pairs, "BLOCKANGULARCONSTRAINTPARAMETERENTITY");
  EXPECT_EQ(entity.name, "BLOCKANGULARCONSTRAINTPARAMETERENTITY");
  EXPECT_EQ(entity.inner_tag, 64u);
  EXPECT_TRUE(entity.angular_constraint);
  return entity.angular_constraint ? *entity.angular_constraint : AngularConstraintBody{};
}

TEST(EntityExtendedKinds, AngularConstraintExpressionValues) {
  // Shows how the groups under the expression marker share one value. Group 90 is the value when a
  // 70 with 90 comes before it, as in the first row: value 5, expr_id 0. With another 70, or none,
  // it is the expr_id and the value stays empty. A 20 alone gives a point with X 0.0, and a 40
  // after a point replaces it with the real. Handles are hexadecimal, so 1F is 0x1F, which is 31.
  const struct {
    std::vector<GroupPair> pairs;
    EvalValue value;
    std::int32_t expr_id;
  } cases[] = {
      {{{70, "90"}, {90, "5"}}, std::int32_t{5}, 0},
      {{{70, "1"}, {90, "5"}}, std::monostate{}, 5},
      {{{90, "5"}}, std::monostate{}, 5},
      {{{10, "2.5"}, {20, "3.5"}}, Point2Value{2.5, 3.5}, 0},
      {{{20, "3.5"}}, Point2Value{0.0, 3.5}, 0},
      {{{10, "2.5"}, {20, "3.5"}, {40, "1.0"}}, 1.0, 0},
      // A real group that carries no number reads as 0.0.
      {{{40, "abc"}}, 0.0, 0},
      {{{10, "x"}, {20, "3.5"}}, Point2Value{0.0, 3.5}, 0},
      {{{10, "2.5"}, {20, ""}}, Point2Value{2.5, 0.0}, 0},
      {{{91, "1F"}}, HandleValue{0x1F}, 0},
      {{{1, "d1"}}, std::string("d1"), 0},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    // Each row runs under this marker. Without it the value groups would not be taken as
    // expression data.
    std::vector<GroupPair> pairs{{100, "AcDbEvalExpr"}};
    pairs.insert(pairs.end(), cases[i].pairs.begin(), cases[i].pairs.end());
    const AngularConstraintBody body = read_angular(pairs);
    // Value and expr_id are checked together because group 90 feeds either one. A 5 that went to
    // the wrong place would show up in both lines.
    EXPECT_EQ(body.parameter.element.expr.value, cases[i].value) << "case " << i;
    EXPECT_EQ(body.parameter.element.expr.expr_id, cases[i].expr_id) << "case " << i;
  }
}

TEST(EntityExtendedKinds, AngularConstraintSections) {
  // The pairs reuse codes under several markers, so the order of the list is part of the test: 98,
  // 99, 300 and 1011 mean different things depending on the last 100. Moving a pair across a
  // marker changes which field it should reach. Repeats matter too: there are five 91 groups for
  // four places, and one 301 stands before any connection has been opened.
  const AngularConstraintBody body = read_angular({
      {8, "Params"},
      {100, "AcDbEvalExpr"},
      {300, "not an element text"},
      {98, "7"},
      {99, "17"},
      {100, "AcDbBlockElement"},
      {300, "Angle1"},
      {98, "12"},
      {99, "13"},
      {1071, "9"},
      {100, "AcDbBlockParameter"},
      {280, "1"},
      {100, "AcDbBlock2PtParameter"},
      {1010, "1.0"}, {1020, "2.0"}, {1030, "3.0"},
      {1011, "4.0"}, {1021, "5.0"},
      {91, "1"}, {91, "2"}, {91, "3"}, {91, "4"}, {91, "5"},
      {301, "ignored"},
      {92, "4"}, {301, "a"}, {301, "b"},
      {95, "6"},
      {177, "3"},
      {100, "AcDbBlockConstraintParameter"},
      {330, "2A"},
      {100, "AcDbBlockAngularConstraintParameterEntity"},
      {1011, "7.0"}, {1021, "8.0"},
      {1012, "9.0"}, {1022, "10.0"}, {1032, "11.0"},
      {96, "2"}, {128, "0.5"}, {129, "4.5"}, {130, "0.25"}, {131, "1.5"}, {131, "2.5"}, {140, "0.75"}, {280, "1"},
      {305, "DESC"}, {306, "EXPR"}, {307, "LABEL"},
  });
  const TwoPointParameter& p = body.parameter;
  // Group 98 appears twice: the 7 under AcDbEvalExpr goes to the expression and the 12 under
  // AcDbBlockElement to the element, checked further down. Group 99 splits in the same way into 17
  // and 13.
  EXPECT_EQ(p.element.expr.group98, 7);
  EXPECT_EQ(p.element.name, "Angle1") << "a 300 under AcDbEvalExpr is no element text";
  EXPECT_EQ(p.element.group1071, 9);
  EXPECT_EQ(p.element.expr.group99, 17);
  EXPECT_EQ(p.element.group98, 12);
  EXPECT_EQ(p.element.group99, 13);
  EXPECT_TRUE(p.flag280);
  EXPECT_EQ(p.base_point, (Vector3{1.0, 2.0, 3.0}));
  EXPECT_EQ(p.end_point, (Vector3{4.0, 5.0, 0.0})) << "1011 under AcDbBlock2PtParameter is the end point";
  // The array has four places. The fifth 91, with the value 5, is dropped and overwrites nothing.
  EXPECT_EQ(p.ids91, (std::array<std::int32_t, 4>{1, 2, 3, 4}));
  // The size is asserted first, since indexing an empty vector is undefined behaviour. A size of 1
  // also shows that the 301 before the 92 opened no connection.
  ASSERT_EQ(p.connections[0].size(), 1u);
  // Two 301 groups follow the 92. They name the same connection, so the later "b" replaces "a" and
  // no second entry is added.
  EXPECT_EQ(p.connections[0][0].name, "b");
  EXPECT_EQ(p.connections[0][0].id, 4);
  // The code picks the slot: 92 filled slot 0 and 95 fills slot 3, with its own value 6 as the id.
  ASSERT_EQ(p.connections[3].size(), 1u);
  EXPECT_EQ(p.connections[3][0].id, 6);
  EXPECT_EQ(p.value177, 3);
  EXPECT_EQ(body.handle330, 0x2Au);
  // The same code 1011 that set the end point earlier now sets a field of the body, because the
  // marker has changed. There is no 1031, so Z stays 0.0.
  EXPECT_EQ(body.point1011, (Vector3{7.0, 8.0, 0.0}));
  EXPECT_EQ(body.point1012, (Vector3{9.0, 10.0, 11.0}));
  EXPECT_EQ(body.value_set.flags, 2);
  EXPECT_EQ(body.value_set.minimum, 0.5);
  EXPECT_EQ(body.value_set.maximum, 4.5);
  EXPECT_EQ(body.value_set.increment, 0.25);
  // Group 131 is a list: each occurrence appends, while 128, 129 and 130 hold one number each.
  EXPECT_EQ(body.value_set.values, (std::vector<double>{1.5, 2.5}));
  EXPECT_EQ(body.value_set.label, "LABEL");
  EXPECT_EQ(body.value140, 0.75);
  EXPECT_TRUE(body.flag280);
  EXPECT_EQ(body.text305, "DESC");
  EXPECT_EQ(body.text306, "EXPR");

  // Without markers only the common data is read.
  CadEntityCommon common;
  // The layer is read, but 300 and 1011 find no section to belong to. The constraint body is still
  // present and equals a default one, so callers can rely on it existing for this entity name.
  const DynamicBlockEntity bare =
      read_kind<DynamicBlockEntity>({{8, "L"}, {300, "x"}, {1011, "1.0"}, {1021, "1.0"}},
                                    "BLOCKANGULARCONSTRAINTPARAMETERENTITY", &common);
  ASSERT_TRUE(bare.angular_constraint);
  EXPECT_EQ(*bare.angular_constraint, AngularConstraintBody{});
  EXPECT_EQ(common.layer.view(), "L");
}

// A code that the marker in force does not take goes to the common data, and
// under a marker of no section (AcDbEntity) no field is read.
TEST(EntityExtendedKinds, AngularConstraintPairsOutsideTheTableAreCommonData) {
  CadEntityCommon common;
  // Each of the codes 8, 62 and 370 stands under a different section marker that has no use for
  // it, so one stream covers the fallback to common data from three sections. The second 40 stands
  // under AcDbEntity.
  const DynamicBlockEntity entity = read_kind<DynamicBlockEntity>(
      {{100, "AcDbEvalExpr"}, {40, "1.0"}, {100, "AcDbEntity"}, {40, "2.0"},
       {100, "AcDbBlockElement"}, {8, "L1"}, {100, "AcDbBlock2PtParameter"}, {62, "3"},
       {100, "AcDbBlockAngularConstraintParameterEntity"}, {370, "25"}},
      "BLOCKANGULARCONSTRAINTPARAMETERENTITY", &common);
  ASSERT_TRUE(entity.angular_constraint);
  // Still the 1.0 from the expression section. Had the 40 under AcDbEntity been taken as
  // expression data, this would be 2.0.
  EXPECT_EQ(entity.angular_constraint->parameter.element.expr.value, EvalValue{1.0});
  EXPECT_EQ(common.layer.view(), "L1");
  EXPECT_EQ(common.color, CadColor::index(3));
  EXPECT_EQ(common.line_weight, LineWeight::of(25));
}

TEST(EntityExtendedKinds, PointCloudFieldsByMarker) {
  // No marker is given here. The texts 1, 2, 3 and the 70 leave their fields at the defaults, yet
  // 40, 71 and 92 are stored. Compare with the second read below, where the marker makes the first
  // four count as well.
  const ExtendedPointCloud before = read_kind<ExtendedPointCloud>(
      {{1, "a"}, {2, "b"}, {3, "c"}, {70, "4"}, {40, "1.5"}, {71, "2"}, {92, "5000000000"}}, "POINTCLOUD");
  EXPECT_TRUE(before.name.empty());
  EXPECT_TRUE(before.names_2.empty());
  EXPECT_TRUE(before.name_3.empty());
  EXPECT_EQ(before.values[0], 0);
  EXPECT_EQ(before.reals[0], 1.5);
  EXPECT_EQ(before.values[1], 2);
  // 5000000000 is above 4294967295, the largest unsigned 32-bit number, so the field must be wider
  // than 32 bits.
  EXPECT_EQ(before.value_92, 5000000000u);
  // No axis group was given, so the three axes keep their defaults, the unit vectors of X, Y and
  // Z.
  EXPECT_EQ(before.axis_x, (Vector3{1.0, 0.0, 0.0}));
  EXPECT_EQ(before.axis_y, (Vector3{0.0, 1.0, 0.0}));
  EXPECT_EQ(before.axis_z, (Vector3{0.0, 0.0, 1.0}));

  CadEntityCommon common;
  // Handle 330 comes twice, once before the marker and once after it, and the two must end in
  // different places. The points leave out their Z groups, which then read as 0.0.
  const ExtendedPointCloud after = read_kind<ExtendedPointCloud>(
      {{330, "1F"}, {100, "AcDbPointCloud"}, {1, "a"}, {2, "b1"}, {2, "b2"}, {3, "c"}, {70, "4"}, {10, "1.0"},
       {20, "2.0"}, {12, "5.0"}, {22, "6.0"}, {13, "7.0"}, {23, "8.0"}, {211, "0.0"}, {221, "0.0"}, {231, "1.0"},
       {330, "2A"}, {360, "2B"}, {43, "0.25"}, {290, "1"}},
      "ACDBPOINTCLOUD", &common);
  EXPECT_EQ(after.name, "a");
  // Group 2 may repeat and collects into a list in file order, unlike 1 and 3, which fill single
  // strings.
  EXPECT_EQ(after.names_2, (std::vector<std::string>{"b1", "b2"}));
  EXPECT_EQ(after.name_3, "c");
  EXPECT_EQ(after.values[0], 4);
  EXPECT_EQ(after.location, (Vector3{1.0, 2.0, 0.0}));
  EXPECT_EQ(after.extents_max, (Vector3{5.0, 6.0, 0.0}));
  EXPECT_EQ(after.point, (Vector3{7.0, 8.0, 0.0}));
  // 211, 221 and 231 replace the default Y axis (0, 1, 0) with (0, 0, 1).
  EXPECT_EQ(after.axis_y, (Vector3{0.0, 0.0, 1.0}));
  EXPECT_EQ(after.handle_330, 0x2Au);
  EXPECT_EQ(after.handle_360, 0x2Bu);
  // Groups 40 to 43 fill reals[0] to reals[3], so 43 lands in the last place.
  EXPECT_EQ(after.reals[3], 0.25);
  EXPECT_TRUE(after.flag_290);
  EXPECT_EQ(common.owner_handle, 0x1Fu) << "330 before the marker is the owner";
}

// Every point cloud group at once under its marker, each with a value of its
// own that differs from the field's default and from its neighbours.
TEST(EntityExtendedKinds, EveryPointCloudGroupLandsInItsField) {
  // The axes are the default unit vectors moved round by one: X holds (0, 1, 0), Y holds (0, 0, 1)
  // and Z holds (1, 0, 0). An axis that was not read, or was swapped with another, therefore fails
  // its check.
  const ExtendedPointCloud cloud = read_kind<ExtendedPointCloud>(
      {{100, "AcDbPointCloud"}, {1, "a"},    {2, "b"},     {3, "c"},     {10, "1"},    {20, "2"},
       {30, "3"},    {11, "4"},    {21, "5"},    {31, "6"},    {12, "7"},    {22, "8"},    {32, "9"},
       {13, "10"},   {23, "11"},   {33, "12"},   {210, "0"},   {220, "1"},   {230, "0"},   {211, "0"},
       {221, "0"},   {231, "1"},   {212, "1"},   {222, "0"},   {232, "0"},   {330, "2A"},  {360, "2B"},
       {40, "0.5"},  {41, "1.5"},  {42, "2.5"},  {43, "3.5"},  {70, "7"},    {71, "8"},    {92, "9"},
       {290, "1"}},
      "POINTCLOUD");
  EXPECT_EQ(cloud.name, "a");
  EXPECT_EQ(cloud.names_2, std::vector<std::string>{"b"});
  EXPECT_EQ(cloud.name_3, "c");
  EXPECT_EQ(cloud.location, (Vector3{1, 2, 3}));
  EXPECT_EQ(cloud.extents_min, (Vector3{4, 5, 6}));
  EXPECT_EQ(cloud.extents_max, (Vector3{7, 8, 9}));
  EXPECT_EQ(cloud.point, (Vector3{10, 11, 12}));
  EXPECT_EQ(cloud.axis_x, (Vector3{0, 1, 0}));
  EXPECT_EQ(cloud.axis_y, (Vector3{0, 0, 1}));
  EXPECT_EQ(cloud.axis_z, (Vector3{1, 0, 0}));
  EXPECT_EQ(cloud.handle_330, 0x2Au);
  EXPECT_EQ(cloud.handle_360, 0x2Bu);
  EXPECT_EQ(cloud.reals, (std::array<double, 4>{0.5, 1.5, 2.5, 3.5}));
  EXPECT_EQ(cloud.values, (std::array<std::int16_t, 2>{7, 8}));
  EXPECT_EQ(cloud.value_92, 9u);
  EXPECT_TRUE(cloud.flag_290);
}

// Every extended point cloud group outside the crops at once, each with a
// value of its own; the switches in three patterns so each differs from every
// other in one of them.
TEST(EntityExtendedKinds, EveryPointCloudExGroupLandsInItsField) {
  // In binary the patterns are 010101, 100110 and 111000. Followed through the three runs, bit 0
  // reads 1,0,0, bit 1 reads 0,1,0, bit 2 reads 1,1,0, bit 3 reads 0,0,1, bit 4 reads 1,0,1 and
  // bit 5 reads 0,1,1. No two sequences match and each has a 1, so a swapped or unread switch
  // fails in some run. Keep both properties when changing the numbers.
  for (const int pattern : {0x15, 0x26, 0x38}) {
    SCOPED_TRACE(pattern);
    std::vector<GroupPair> pairs = {
        {100, "AcDbPointCloudEx"}, {1, "a"},     {10, "1"},    {20, "2"},    {30, "3"},    {11, "4"},
        {21, "5"},    {31, "6"},    {12, "7"},    {22, "8"},    {32, "9"},    {210, "0"},   {220, "1"},
        {230, "0"},   {211, "0"},   {221, "0"},   {231, "1"},   {212, "1"},   {222, "0"},   {232, "0"},
        {330, "2A"},  {360, "2B"},  {40, "0.5"},  {41, "1.5"},  {90, "11"},   {91, "12"},   {70, "13"},
        {71, "14"},   {71, "15"},   {72, "16"}};
    // Codes 290 to 295 map to flags[0] to flags[5]. No 280 comes before them, which matters
    // because inside an open crop a 290 belongs to the crop.
    for (int bit = 0; bit < 6; ++bit) pairs.push_back({290 + bit, (pattern >> bit) & 1 ? "1" : "0"});
    const ExtendedPointCloudEx cloud = read_kind<ExtendedPointCloudEx>(pairs, "POINTCLOUDEX");
    EXPECT_EQ(cloud.name, "a");
    EXPECT_EQ(cloud.location, (Vector3{1, 2, 3}));
    EXPECT_EQ(cloud.extents_min, (Vector3{4, 5, 6}));
    EXPECT_EQ(cloud.extents_max, (Vector3{7, 8, 9}));
    EXPECT_EQ(cloud.axis_x, (Vector3{0, 1, 0}));
    EXPECT_EQ(cloud.axis_y, (Vector3{0, 0, 1}));
    EXPECT_EQ(cloud.axis_z, (Vector3{1, 0, 0}));
    // Under the AcDbPointCloudEx marker a 330 is stored in handle_340 and does not become the
    // owner.
    EXPECT_EQ(cloud.handle_340, 0x2Au);
    EXPECT_EQ(cloud.handle_360, 0x2Bu);
    EXPECT_EQ(cloud.reals, (std::array<double, 2>{0.5, 1.5}));
    EXPECT_EQ(cloud.ints, (std::array<std::int32_t, 2>{11, 12}));
    // 70 fills the first place, the two 71 groups the second and third by order of arrival, and 72
    // the fourth.
    EXPECT_EQ(cloud.shorts, (std::array<std::int16_t, 4>{13, 14, 15, 16}));
    for (int bit = 0; bit < 6; ++bit) EXPECT_EQ(cloud.flags[static_cast<std::size_t>(bit)], ((pattern >> bit) & 1) != 0) << bit;
  }
}

TEST(EntityExtendedKinds, PointCloudExCountedValues) {
  // The meaning of 93 depends on what came before. The first 93 announces two names, so "a" and
  // "b" go to the list and the next 1, "c", is the plain name. The second 93 announces two values,
  // and the two 93 groups after it are those values, -7 and 9. The last 93 adds nothing to the
  // list.
  const ExtendedPointCloudEx counted = read_kind<ExtendedPointCloudEx>(
      {{93, "2"}, {1, "a"}, {1, "b"}, {1, "c"}, {93, "2"}, {93, "-7"}, {93, "9"}, {93, "4"}}, "POINTCLOUDEX");
  EXPECT_EQ(counted.names, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(counted.name, "c");
  EXPECT_EQ(counted.values_93, (std::vector<std::int32_t>{-7, 9}));

  // With no count in front, the first 1 is the name and the next three fill texts. The fifth finds
  // no place and is dropped. There is no 70, so shorts[0] stays 0 while both 71 groups and the 72
  // keep their usual places.
  const ExtendedPointCloudEx texts = read_kind<ExtendedPointCloudEx>(
      {{1, "t1"}, {1, "t2"}, {1, "t3"}, {1, "t4"}, {1, "t5"}, {71, "3"}, {71, "4"}, {72, "5"}, {291, "1"}},
      "ACDBPOINTCLOUDEX");
  EXPECT_EQ(texts.name, "t1");
  EXPECT_EQ(texts.texts, (std::array<std::string, 3>{"t2", "t3", "t4"}));
  EXPECT_EQ(texts.shorts, (std::array<std::int16_t, 4>{0, 3, 4, 5}));
  EXPECT_TRUE(texts.flags[1]);

  CadEntityCommon common;
  // The first 330 stands under AcDbEntity and is the owner. The second stands under the cloud's
  // own marker and is the cloud's handle.
  const ExtendedPointCloudEx handles = read_kind<ExtendedPointCloudEx>(
      {{100, "AcDbEntity"}, {330, "1F"}, {100, "AcDbPointCloudEx"}, {330, "2A"}, {360, "2B"}}, "POINTCLOUDEX",
      &common);
  EXPECT_EQ(common.owner_handle, 0x1Fu);
  EXPECT_EQ(handles.handle_340, 0x2Au);
  EXPECT_EQ(handles.handle_360, 0x2Bu);
  // A 340 reaches the same field as a 330 does under this marker.
  EXPECT_EQ(read_kind<ExtendedPointCloudEx>({{100, "AcDbPointCloudEx"}, {340, "3C"}}, "POINTCLOUDEX").handle_340,
            0x3Cu);
}

TEST(EntityExtendedKinds, PointCloudExCrops) {
  // A 280 opens a crop. Until its 93, a 13/23/33 triple is the crop's single point; after it, such
  // triples are vertices, up to the count. The first crop asks for two: (4, 5, 6) and one that
  // lacks its Y. The 99.0 triple comes after both and must leave no trace. The final 0 group ends
  // the entity while the fourth crop has not yet had a count.
  const ExtendedPointCloudEx cloud = read_kind<ExtendedPointCloudEx>(
      {{280, "1"}, {13, "1.0"}, {23, "2.0"}, {33, "3.0"}, {213, "1.0"}, {223, "0.0"}, {233, "0.0"}, {213, "0.0"},
       {223, "1.0"}, {233, "0.0"}, {290, "1"}, {290, "0"}, {93, "2"}, {13, "4.0"}, {23, "5.0"}, {33, "6.0"},
       {13, "7.0"}, {33, "8.0"}, {13, "99.0"}, {23, "99.0"}, {33, "99.0"},
       // A count of 0 appends the crop at once; a new 280 closes an
       // incomplete crop with the vertices it has.
       {280, "2"}, {93, "0"}, {280, "3"}, {93, "3"}, {13, "1.0"}, {23, "1.0"}, {33, "1.0"}, {280, "4"},
       {290, "1"}, {0, "LINE"}},
      "POINTCLOUDEX");
  // Four crops means that the one cut short by a new 280 and the one cut short by the end of the
  // entity are both kept.
  ASSERT_EQ(cloud.crop_regions.size(), 4u);
  const PointCloudCropRegion& first = cloud.crop_regions[0];
  EXPECT_EQ(first.value_280, 1);
  EXPECT_EQ(first.point_13, (Vector3{1.0, 2.0, 3.0}));
  EXPECT_EQ(first.vectors_213[0], (Vector3{1.0, 0.0, 0.0}));
  EXPECT_EQ(first.vectors_213[1], (Vector3{0.0, 1.0, 0.0}));
  EXPECT_EQ(first.flags, (std::array<bool, 2>{true, false}));
  EXPECT_EQ(first.points, (std::vector<Vector3>{{4.0, 5.0, 6.0}, {0.0, 0.0, 0.0}}))
      << "a vertex without its Y closes as (0, 0, 0)";
  EXPECT_TRUE(cloud.crop_regions[1].points.empty());
  // Three vertices were announced and one arrived. The crop keeps that one and is not padded to
  // the count.
  EXPECT_EQ(cloud.crop_regions[2].points, (std::vector<Vector3>{{1.0, 1.0, 1.0}}));
  EXPECT_EQ(cloud.crop_regions[3].value_280, 4);
  EXPECT_EQ(cloud.crop_regions[3].flags[0], true);
  EXPECT_FALSE(cloud.flags[0]) << "290 inside a crop is the crop's flag";
  EXPECT_EQ(cloud.location, (Vector3{})) << "points after a finished crop are dropped";
}

TEST(EntityExtendedKinds, ReactiveAndArcAlignedText) {
  // The insertion point has X and Z but no Y. Such a point is dropped as a whole, so its 1.0 and
  // 2.0 do not show up in the result.
  const ExtendedRText rtext = read_kind<ExtendedRText>(
      {{1, "$(getvar)"}, {7, "Romans"}, {40, "2.5"}, {50, "90"}, {70, "3"}, {10, "1.0"}, {30, "2.0"}}, "RTEXT");
  EXPECT_EQ(rtext.contents, "$(getvar)");
  EXPECT_EQ(rtext.style_name, "Romans");
  EXPECT_EQ(rtext.rotation, 90.0) << "kept as read";
  EXPECT_EQ(rtext.flags, 3);
  EXPECT_EQ(rtext.insertion_point, (Vector3{})) << "no Y: the default point";
  EXPECT_EQ(rtext.normal, (Vector3{0.0, 0.0, 1.0}));

  // Each row sets one group and the other columns hold the defaults. A width factor that is not a
  // number keeps 1.0, unlike the expression real above, which becomes 0.0. Colour 4294967295 is
  // 2^32 - 1 and becomes -1 in the signed 32-bit field, while 4294967296 reads as 0. A 74 of 2
  // counts as true, since it is not zero, and a later 74 replaces an earlier one.
  const struct {
    std::vector<GroupPair> pairs;
    double start_angle;
    double width_factor;
    std::int32_t color;
    bool bold;
  } cases[] = {
      {{{50, "90"}}, std::numbers::pi / 2, 1.0, 0, false},
      {{{41, "wide"}}, 0.0, 1.0, 0, false},
      {{{41, "0.5"}}, 0.0, 0.5, 0, false},
      {{{90, "4294967295"}}, 0.0, 1.0, -1, false},
      {{{90, "4294967296"}}, 0.0, 1.0, 0, false},
      {{{90, "-1"}}, 0.0, 1.0, -1, false},
      {{{74, "2"}}, 0.0, 1.0, 0, true},
      {{{74, "2"}, {74, "0"}}, 0.0, 1.0, 0, false},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const ExtendedArcAlignedText text = read_kind<ExtendedArcAlignedText>(cases[i].pairs, "ARCALIGNEDTEXT");
    // The angle is given in degrees and stored in radians, so 90 becomes pi / 2. The small
    // tolerance allows for rounding in that conversion. RTEXT, by contrast, keeps its 90
    // unchanged.
    EXPECT_NEAR(text.start_angle, cases[i].start_angle, 1e-15) << "case " << i;
    EXPECT_EQ(text.width_factor, cases[i].width_factor) << "case " << i;
    EXPECT_EQ(text.color, cases[i].color) << "case " << i;
    EXPECT_EQ(text.flags[1], cases[i].bold) << "case " << i;
  }
  const ExtendedArcAlignedText full = read_kind<ExtendedArcAlignedText>(
      {{1, "T"}, {2, "arial"}, {3, "big"}, {7, "S"}, {10, "1.0"}, {20, "2.0"}, {40, "3.0"}, {51, "180"},
       {330, "4A"}, {73, "2"}, {78, "34"}, {70, "1"}, {76, "1"}, {280, "1"}},
      "ARCALIGNEDTEXT");
  EXPECT_EQ(full.text, "T");
  EXPECT_EQ(full.font_name, "arial");
  EXPECT_EQ(full.bigfont_name, "big");
  EXPECT_EQ(full.style_name, "S");
  EXPECT_EQ(full.center, (Vector3{1.0, 2.0, 0.0}));
  EXPECT_EQ(full.radius, 3.0);
  EXPECT_NEAR(full.end_angle, std::numbers::pi, 1e-15);
  EXPECT_EQ(full.arc_handle, 0x4Au);
  // The values come from groups 71, 72, 73, 77 and 78 in that order, so 73 is index 2 and 78 is
  // index 4.
  EXPECT_EQ(full.values[2], 2);
  EXPECT_EQ(full.values[4], 34);
  // Flags 70, 74, 75, 76, 79, 280 each keep their own place.
  EXPECT_EQ(full.flags, (std::array<bool, 6>{true, false, false, true, false, true}));
}

// Every ARCALIGNEDTEXT value group at once, each with a value of its own; the
// six flags in three patterns so that each differs from every other in one.
TEST(EntityExtendedKinds, EveryArcAlignedTextGroupLandsInItsField) {
  // The codes have gaps, so a flag's index cannot be worked out from its code. The order of this
  // list is the order of the places in text.flags.
  const int flag_codes[] = {70, 74, 75, 76, 79, 280};
  for (const int pattern : {0x15, 0x26, 0x38}) {
    SCOPED_TRACE(pattern);
    // The angles 30 and 60 are degrees and must come out as pi / 6 and pi / 3. The two differ, so
    // a swap of start and end would be noticed.
    std::vector<GroupPair> pairs = {{40, "1.5"},  {41, "0.5"},  {42, "2.5"},  {43, "3.5"},  {44, "4.5"},
                                    {45, "5.5"},  {46, "6.5"},  {50, "30"},   {51, "60"},   {210, "0"},
                                    {220, "1"},   {230, "0"},   {90, "7"},    {71, "11"},   {72, "12"},
                                    {73, "13"},   {77, "14"},   {78, "15"}};
    for (int bit = 0; bit < 6; ++bit) pairs.push_back({flag_codes[bit], (pattern >> bit) & 1 ? "1" : "0"});
    const ExtendedArcAlignedText text = read_kind<ExtendedArcAlignedText>(pairs, "ARCALIGNEDTEXT");
    EXPECT_EQ(text.radius, 1.5);
    EXPECT_EQ(text.width_factor, 0.5);
    EXPECT_EQ(text.text_height, 2.5);
    EXPECT_EQ(text.character_spacing, 3.5);
    EXPECT_EQ(text.offset_from_arc, 4.5);
    EXPECT_EQ(text.right_offset, 5.5);
    EXPECT_EQ(text.left_offset, 6.5);
    EXPECT_NEAR(text.start_angle, std::numbers::pi / 6, 1e-15);
    EXPECT_NEAR(text.end_angle, std::numbers::pi / 3, 1e-15);
    EXPECT_EQ(text.normal, (Vector3{0.0, 1.0, 0.0}));
    EXPECT_EQ(text.color, 7);
    EXPECT_EQ(text.values, (std::array<std::int16_t, 5>{11, 12, 13, 14, 15}));
    for (int bit = 0; bit < 6; ++bit) {
      EXPECT_EQ(text.flags[static_cast<std::size_t>(bit)], ((pattern >> bit) & 1) != 0) << flag_codes[bit];
    }
  }
  // The normal points down Z, the opposite of the default (0, 0, 1), so a normal that was not read
  // fails here.
  const ExtendedRText rtext = read_kind<ExtendedRText>(
      {{7, "Mono"}, {1, "$(x)"}, {10, "1"}, {20, "2"}, {30, "3"}, {210, "0"}, {220, "0"}, {230, "-1"}, {50, "45"},
       {40, "2.5"}, {70, "6"}},
      "RTEXT");
  EXPECT_EQ(rtext.style_name, "Mono");
  EXPECT_EQ(rtext.contents, "$(x)");
  EXPECT_EQ(rtext.insertion_point, (Vector3{1.0, 2.0, 3.0}));
  EXPECT_EQ(rtext.normal, (Vector3{0.0, 0.0, -1.0}));
  EXPECT_EQ(rtext.rotation, 45.0);
  EXPECT_EQ(rtext.height, 2.5);
  EXPECT_EQ(rtext.flags, 6);
}

TEST(EntityExtendedKinds, PositionMarkerAndItsLabel) {
  CadEntityCommon common;
  // The same codes serve the marker and its label: 1 and 40 before AcDbMTextObjectEmbedded belong
  // to the marker, after it to the label. The 7 before that marker is not used. AcDbOther then
  // ends the label's part, so the last 1 must change neither text.
  const ExtendedPositionMarker marker = read_kind<ExtendedPositionMarker>(
      {{100, "AcDbGeoPositionMarker"}, {10, "1.0"}, {20, "2.0"}, {1, "note"}, {7, "dropped"}, {40, "1.5"},
       {40, "2.5"}, {40, "3.5"}, {90, "6"}, {280, "300"}, {290, "1"}, {290, "0"}, {100, "AcDbMTextObjectEmbedded"},
       {40, "0.2"}, {41, "4.0"}, {1, "label"}, {7, "Romans"}, {62, "3"}, {100, "AcDbOther"}, {1, "after"}},
      "GEOPOSITIONMARKER", &common);
  EXPECT_EQ(marker.position, (Vector3{1.0, 2.0, 0.0}));
  EXPECT_EQ(marker.notes, "note");
  EXPECT_EQ(marker.radius, 1.5);
  // Three 40 groups arrive: the first is the radius, and of the later two the last one stays, so
  // 2.5 is replaced by 3.5.
  EXPECT_EQ(marker.landing_gap, 3.5);
  EXPECT_EQ(marker.value_90, 6);
  // The field keeps the low eight bits of the number: 300 - 256 = 44.
  EXPECT_EQ(marker.value_280, 44);
  // The first 290 fills flags[0] and the second flags[1], so the second does not overwrite the
  // first.
  EXPECT_EQ(marker.flags, (std::array<bool, 2>{true, false}));
  ASSERT_TRUE(marker.embedded_mtext);
  EXPECT_EQ(marker.embedded_mtext->height, 0.2);
  EXPECT_EQ(marker.embedded_mtext->reference_width, 4.0);
  EXPECT_EQ(marker.embedded_mtext->text, "label");
  EXPECT_EQ(marker.embedded_mtext->style_name, "Romans");
  EXPECT_EQ(marker.embedded_mtext->insertion_point, marker.position) << "a label without 10/20 sits at the marker";
  EXPECT_EQ(common.color, CadColor::index(3)) << "62 under the label's marker is the marker's colour";

  const ExtendedPositionMarker bare =
      read_kind<ExtendedPositionMarker>({{100, "AcDbGeoPositionMarker"}, {1, "n"}}, "POSITIONMARKER");
  // Without the embedded marker there is no label at all, rather than one with default fields.
  EXPECT_FALSE(bare.embedded_mtext);
  EXPECT_EQ(bare.notes, "n");

  // A label with a place and a normal of its own keeps both.
  const ExtendedPositionMarker placed = read_kind<ExtendedPositionMarker>(
      {{100, "AcDbGeoPositionMarker"}, {10, "1.0"}, {20, "2.0"}, {100, "AcDbMTextObjectEmbedded"}, {10, "4.0"},
       {20, "5.0"}, {30, "6.0"}, {210, "0.0"}, {220, "1.0"}, {230, "0.0"}},
      "POSITIONMARKER");
  ASSERT_TRUE(placed.embedded_mtext);
  // The label's own 10/20/30 take precedence over the marker's (1, 2, 0), which serves as a
  // fallback.
  EXPECT_EQ(placed.embedded_mtext->insertion_point, (Vector3{4.0, 5.0, 6.0}));
  EXPECT_EQ(placed.embedded_mtext->normal, (Vector3{0.0, 1.0, 0.0}));
}

}  // namespace
}  // namespace kestrand
