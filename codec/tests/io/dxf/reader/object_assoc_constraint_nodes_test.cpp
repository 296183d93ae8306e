// The dimensional constraint nodes (distance, angle, radius) of a 2D
// constraint group: their value head is read in the order the writer puts it
// (value, two flags, two handles, type byte), and a written group reads back
// to the same groups.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "object_round_trip_support.h"
#include "objects/assoc_records.h"

namespace kestrand {
namespace {

// The groups from the first node class name up to the next record.
std::vector<std::string> node_groups(const std::vector<std::string>& groups) {
  const auto first = std::find(groups.begin(), groups.end(), "1|AcDistanceConstraint");
  const auto end = std::find_if(first, groups.end(), [](const std::string& g) { return g.rfind("0|", 0) == 0; });
  return std::vector<std::string>(first, end);
}

TEST(ObjectAssocConstraintNodes, DimensionalNodesReadInWriterOrderAndRoundTrip) {
  const std::string record =
      "0\nACDBASSOC2DCONSTRAINTGROUP\n5\n10\n330\n0\n"
      "100\nAcDbAssocAction\n90\n2\n90\n0\n330\n0\n360\n0\n90\n0\n90\n0\n90\n0\n"
      "100\nAcDbAssoc2dConstraintGroup\n90\n2\n70\n0\n10\n0.0\n20\n0.0\n30\n0.0\n10\n1.0\n20\n0.0\n30\n0.0\n"
      "10\n0.0\n20\n1.0\n30\n0.0\n360\n0\n90\n0\n90\n4\n"
      // The root node, then the class list.
      "90\n0\n90\n0\n290\n0\n90\n3\n"
      "1\nAcDistanceConstraint\n90\n1\n1\nAcAngleConstraint\n90\n2\n1\nAcRadiusDiameterConstraint\n90\n3\n"
      // Distance: header, value head, type byte 1 and its point.
      "90\n1\n90\n0\n70\n0\n90\n7\n290\n1\n290\n0\n340\nA1\n340\nA2\n280\n1\n10\n1.5\n20\n2.5\n30\n0.0\n"
      // Angle and radius: header, value head, type byte.
      "90\n2\n90\n0\n70\n0\n90\n8\n290\n0\n290\n1\n340\nB1\n340\nB2\n280\n3\n"
      "90\n3\n90\n0\n70\n0\n90\n9\n290\n1\n290\n1\n340\nC1\n340\nC2\n280\n0\n";
  const testing::ObjectReadRun run = testing::read_objects(record, DwgVersion::AC1032);
  ASSERT_EQ(run.error, "");
  const AssociativeObject* object = testing::object_at<AssociativeObject>(run, 0x10);
  ASSERT_TRUE(object != nullptr && object->record != nullptr);
  const ConstraintGroup* group = std::get_if<ConstraintGroup>(&object->record->value);
  ASSERT_NE(group, nullptr);
  ASSERT_EQ(group->nodes.size(), 4u);
  struct Expected {
    std::int32_t value;
    bool first_flag;
    bool second_flag;
    std::vector<std::uint64_t> handles;
    std::uint8_t byte;
  };
  const Expected expected[] = {
      {7, true, false, {0xA1, 0xA2}, 1},
      {8, false, true, {0xB1, 0xB2}, 3},
      {9, true, true, {0xC1, 0xC2}, 0},
  };
  for (std::size_t i = 0; i < 3; ++i) {
    const ConstraintNodeBody& body = group->nodes[i + 1].body;
    SCOPED_TRACE(group->nodes[i + 1].class_name);
    EXPECT_EQ(body.constraint_id, expected[i].value);
    EXPECT_EQ(body.first_flag, expected[i].first_flag);
    EXPECT_EQ(body.second_flag, expected[i].second_flag);
    EXPECT_EQ(body.handles, expected[i].handles);
    EXPECT_EQ(body.byte, expected[i].byte);
  }
  ASSERT_TRUE(group->nodes[1].body.point_present);
  EXPECT_EQ(group->nodes[1].body.points, (std::vector<Vector3>{{1.5, 2.5, 0.0}}));

  const std::vector<std::string> written = node_groups(testing::written_groups(run.document, DwgVersion::AC1032));
  EXPECT_EQ(written, node_groups(testing::normal_groups(record)));
  EXPECT_FALSE(written.empty());
}

}  // namespace
}  // namespace kestrand
