// The nodes of a 2D constraint group: the dimensional constraints (distance,
// angle, radius) read their value head in the order the writer puts it
// (value, two flags, two handles, type byte), and a written group reads back
// to the same groups; the geometry node classes read their fields in table
// order in either layout, and nodes without a class list are headers only.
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

// The group's head up to its node count, then the node part.
std::string constraint_group(int node_count, const std::string& nodes) {
  return "0\nACDBASSOC2DCONSTRAINTGROUP\n5\n10\n330\n0\n"
         "100\nAcDbAssocAction\n90\n2\n90\n0\n330\n0\n360\n0\n90\n0\n90\n0\n90\n0\n"
         "100\nAcDbAssoc2dConstraintGroup\n90\n2\n70\n0\n10\n0.0\n20\n0.0\n30\n0.0\n10\n1.0\n20\n0.0\n30\n0.0\n"
         "10\n0.0\n20\n1.0\n30\n0.0\n360\n0\n90\n0\n90\n" +
         std::to_string(node_count) + "\n" + nodes;
}

std::string point_pairs(int code, double x, double y) {
  const auto text = [](double v) { return std::to_string(v); };
  return std::to_string(code) + "\n" + text(x) + "\n" + std::to_string(code + 10) + "\n" + text(y) + "\n" +
         std::to_string(code + 20) + "\n0.0\n";
}

const ConstraintGroup* read_group(const testing::ObjectReadRun& run) {
  const AssociativeObject* object = testing::object_at<AssociativeObject>(run, 0x10);
  if (object == nullptr || object->record == nullptr) return nullptr;
  return std::get_if<ConstraintGroup>(&object->record->value);
}

// Every geometry node class of the later layout, each with its own values:
// the fields land where the node table puts them. Class names are matched
// in any letter case and kept as written; a header with id 0 takes the id of
// its class-list entry.
TEST(ObjectAssocConstraintNodes, GeometryNodeClassesReadTheirFields) {
  struct Node {
    const char* class_name;
    std::string pairs;  // the body after the node header
    ConstraintNodeBody expected;
  };
  const auto body = [](std::uint8_t tag) {
    ConstraintNodeBody b;
    b.tag = tag;
    return b;
  };
  std::vector<Node> nodes;
  {
    ConstraintNodeBody b = body(2);
    b.constraint_id = 11;
    b.first_flag = true;
    b.integers = {21, 22};
    nodes.push_back({"AcG2SmoothConstraint", "90\n11\n290\n1\n290\n0\n90\n2\n90\n21\n90\n22\n", b});
  }
  {
    ConstraintNodeBody b = body(3);
    b.reals = {0.5};
    b.flags = {true};
    nodes.push_back({"achelpparameter", "40\n0.5\n290\n1\n", b});
  }
  {
    ConstraintNodeBody b = body(8);
    b.geometry_handle = 0xD1;
    b.geometry_integer = 31;
    b.point_present = true;
    b.points = {{1, 2, 0}};
    b.byte = 4;
    b.integers = {32, 33};
    nodes.push_back({"AcConstrainedImplicitPoint",
                     "330\nD1\n90\n31\n" + point_pairs(10, 1, 2) + "280\n4\n90\n32\n90\n33\n", b});
  }
  {
    ConstraintNodeBody b = body(9);
    b.geometry_handle = 0xD2;
    b.geometry_integer = 41;
    b.point_present = true;
    b.points = {{3, 4, 0}};
    nodes.push_back({"AcConstrainedPoint", "330\nD2\n90\n41\n" + point_pairs(10, 3, 4), b});
  }
  {
    ConstraintNodeBody b = body(10);
    b.geometry_handle = 0xD3;
    b.geometry_integer = 51;
    b.flags = {true};
    std::string pairs = "330\nD3\n90\n51\n290\n1\n";
    for (int i = 0; i < 16; ++i) {
      b.reals.push_back(0.5 * i);
      pairs += "40\n" + std::to_string(0.5 * i) + "\n";
    }
    b.integers = {52, 53};
    nodes.push_back({"AcConstrainedRigidSet", pairs + "90\n2\n90\n52\n90\n53\n", b});
  }
  {
    ConstraintNodeBody b = body(11);
    b.geometry_handle = 0xD4;
    b.geometry_integer = 61;
    b.points = {{1, 1, 0}, {2, 2, 0}};
    nodes.push_back({"AcConstrainedLine", "330\nD4\n90\n61\n" + point_pairs(10, 1, 1) + point_pairs(10, 2, 2), b});
  }
  {
    ConstraintNodeBody b = body(12);
    b.geometry_handle = 0xD5;
    b.geometry_integer = 71;
    b.points = {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}};
    b.flags = {true};
    nodes.push_back({"AcConstrainedBoundedLine",
                     "330\nD5\n90\n71\n" + point_pairs(10, 1, 0) + point_pairs(10, 2, 0) + "290\n1\n" +
                         point_pairs(10, 3, 0) + point_pairs(11, 4, 0),
                     b});
  }
  const std::string three_points = point_pairs(10, 0, 1) + point_pairs(10, 0, 2) + point_pairs(10, 0, 3);
  const std::string four_reals = "40\n1.5\n40\n2.5\n40\n3.5\n40\n4.5\n";
  {
    ConstraintNodeBody b = body(13);
    b.geometry_handle = 0xD6;
    b.geometry_integer = 81;
    b.points = {{0, 1, 0}, {0, 2, 0}, {0, 3, 0}};
    b.reals = {1.5, 2.5, 3.5, 4.5};
    nodes.push_back({"AcConstrainedCircle", "330\nD6\n90\n81\n" + three_points + four_reals, b});
  }
  {
    ConstraintNodeBody b = body(14);
    b.geometry_handle = 0xD7;
    b.geometry_integer = 91;
    b.points = {{0, 1, 0}, {0, 2, 0}, {0, 3, 0}, {5, 0, 0}, {6, 0, 0}};
    b.reals = {1.5, 2.5, 3.5, 4.5};
    nodes.push_back({"AcConstrainedArc",
                     "330\nD7\n90\n91\n" + three_points + four_reals + point_pairs(10, 5, 0) + point_pairs(11, 6, 0),
                     b});
  }
  {
    ConstraintNodeBody b = body(15);
    b.geometry_handle = 0xD8;
    b.geometry_integer = 101;
    b.points = {{1, 0, 0}, {0, 2, 0}};
    b.reals = {0.5};
    nodes.push_back({"AcConstrainedEllipse",
                     "330\nD8\n90\n101\n" + point_pairs(10, 1, 0) + point_pairs(11, 0, 2) + "40\n0.5\n", b});
  }
  {
    ConstraintNodeBody b = body(16);
    b.geometry_handle = 0xD9;
    b.geometry_integer = 111;
    b.points = {{1, 0, 0}, {0, 2, 0}, {3, 0, 0}, {0, 4, 0}};
    b.reals = {0.5};
    nodes.push_back({"AcConstrainedBoundedEllipse",
                     "330\nD9\n90\n111\n" + point_pairs(10, 1, 0) + point_pairs(11, 0, 2) + "40\n0.5\n" +
                         point_pairs(10, 3, 0) + point_pairs(11, 0, 4),
                     b});
  }
  {
    ConstraintNodeBody b = body(17);
    b.geometry_handle = 0xDA;
    b.geometry_integer = 121;
    b.flags = {true, false};
    // The spline's counts are kept among its integers, each before its two words.
    b.integers = {122, 2, 123, 124, 1, 125, 126, 1, 127, 128, 2, 129, 130};
    b.reals = {0.25, 1.0, 2.0, 3.0};
    b.points = {{5, 6, 0}};
    nodes.push_back({"AcConstrainedSpline",
                     "330\nDA\n90\n121\n70\n1\n70\n0\n90\n122\n40\n0.25\n"
                     "90\n2\n90\n123\n90\n124\n40\n1.0\n40\n2.0\n"
                     "90\n1\n90\n125\n90\n126\n40\n3.0\n"
                     "90\n1\n90\n127\n90\n128\n" +
                         point_pairs(10, 5, 6) + "90\n2\n90\n129\n90\n130\n",
                     b});
  }

  // The root, the class list, then each node: id (0 for the first, which
  // takes its entry's id), an empty id list, the flag after it, the body.
  {
    // A point node without a geometry handle takes no point, even when a 10 follows.
    ConstraintNodeBody b = body(9);
    b.geometry_integer = 42;
    nodes.push_back({"AcConstrainedPoint", "330\n0\n90\n42\n" + point_pairs(10, 5, 6), b});
  }
  std::string part = "90\n0\n90\n0\n290\n0\n90\n" + std::to_string(nodes.size()) + "\n";
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    part += std::string("1\n") + nodes[i].class_name + "\n90\n" + std::to_string(i + 1) + "\n";
  }
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    part += "90\n" + std::to_string(i == 0 ? 0 : i + 1) + "\n90\n0\n70\n" + std::to_string(i % 2) + "\n" +
            nodes[i].pairs;
  }
  const testing::ObjectReadRun run =
      testing::read_objects(constraint_group(static_cast<int>(nodes.size()) + 1, part), DwgVersion::AC1032);
  ASSERT_EQ(run.error, "");
  const ConstraintGroup* group = read_group(run);
  ASSERT_NE(group, nullptr);
  ASSERT_EQ(group->nodes.size(), nodes.size() + 1);
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    SCOPED_TRACE(nodes[i].class_name);
    const ConstraintNode& node = group->nodes[i + 1];
    EXPECT_EQ(node.id, static_cast<std::int32_t>(i + 1));
    EXPECT_EQ(node.class_name, nodes[i].class_name);
    EXPECT_EQ(node.flag_byte, i % 2);
    EXPECT_TRUE(node.body == nodes[i].expected);
    EXPECT_EQ(node.body.integers, nodes[i].expected.integers);
    EXPECT_EQ(node.body.reals, nodes[i].expected.reals);
    EXPECT_EQ(node.body.points, nodes[i].expected.points);
  }
}

// The older layout (AC1024 and before, a count followed by a class name):
// a root first, each node led by its class name with the flag before the id
// list, and a circle without the fourth real of the later layout.
TEST(ObjectAssocConstraintNodes, OlderLayoutLeadsEachNodeWithItsClass) {
  const std::string part = "90\n1\n1\nAcConstrainedCircle\n330\n0\n90\n4\n70\n1\n90\n2\n90\n7\n90\n8\n"
                           "330\nE1\n90\n9\n" +
                           point_pairs(10, 1, 0) + point_pairs(10, 2, 0) + point_pairs(10, 3, 0) +
                           "40\n0.5\n40\n1.5\n40\n2.5\n"
                           // A further real is not the circle's in this layout.
                           "40\n9.5\n";
  const testing::ObjectReadRun run = testing::read_objects(constraint_group(2, part), DwgVersion::AC1018);
  ASSERT_EQ(run.error, "");
  const ConstraintGroup* group = read_group(run);
  ASSERT_NE(group, nullptr);
  ASSERT_EQ(group->nodes.size(), 2u);
  EXPECT_EQ(group->nodes[0].id, 0);
  EXPECT_EQ(group->nodes[0].body.tag, 0);
  const ConstraintNode& circle = group->nodes[1];
  EXPECT_EQ(circle.id, 4);
  EXPECT_EQ(circle.flag_byte, 1);
  EXPECT_EQ(circle.connections, (std::vector<std::int32_t>{7, 8}));
  EXPECT_EQ(circle.body.tag, 13);
  EXPECT_EQ(circle.body.geometry_handle, 0xE1u);
  EXPECT_EQ(circle.body.geometry_integer, 9);
  EXPECT_EQ(circle.body.points, (std::vector<Vector3>{{1, 0, 0}, {2, 0, 0}, {3, 0, 0}}));
  EXPECT_EQ(circle.body.reals, (std::vector<double>{0.5, 1.5, 2.5, 0.0}));
}

// Later layout without a class list: after the root, node count - 1 bare
// headers with no class and no geometry.
TEST(ObjectAssocConstraintNodes, NodesWithoutAClassListAreHeadersOnly) {
  const std::string part = "90\n0\n90\n0\n290\n1\n"
                           "90\n5\n90\n1\n90\n7\n70\n1\n"
                           "90\n6\n90\n0\n70\n0\n"
                           "90\n8\n90\n0\n70\n0\n";  // past the node count less the root: not read
  const testing::ObjectReadRun run = testing::read_objects(constraint_group(3, part), DwgVersion::AC1032);
  ASSERT_EQ(run.error, "");
  const ConstraintGroup* group = read_group(run);
  ASSERT_NE(group, nullptr);
  ASSERT_EQ(group->nodes.size(), 3u);
  EXPECT_EQ(group->nodes[0].flag_byte, 1);
  EXPECT_EQ(group->nodes[1].id, 5);
  EXPECT_EQ(group->nodes[1].connections, (std::vector<std::int32_t>{7}));
  EXPECT_EQ(group->nodes[1].flag_byte, 1);
  EXPECT_EQ(group->nodes[2].id, 6);
  EXPECT_TRUE(group->nodes[2].connections.empty());
  for (const ConstraintNode& node : group->nodes) {
    EXPECT_EQ(node.body.tag, 0);
    EXPECT_TRUE(node.class_name.empty());
  }
}

}  // namespace
}  // namespace kestrand
