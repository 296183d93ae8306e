// A procedural texture node written after its map's sixteen transform values
// (where the codec's writer puts it) belongs to that map: a material read,
// written and read again keeps the nodes of every map, children included.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "object_round_trip_support.h"

namespace kestrand {
namespace {

using testing::object_at;
using testing::read_objects;

std::string identity_transform(int code) {
  std::string out;
  for (int i = 0; i < 16; ++i) out += std::to_string(code) + "\n" + (i % 5 == 0 ? "1.0" : "0.0") + "\n";
  return out;
}

// Diffuse: a two-colour node of type 0 (marble); specular: type 1 (wood);
// bump: a value node with named children (a checker of two colours), each
// node after its map's transform.
const std::string kTexturesAfterTransform =
    "0\nMATERIAL\n5\n1\n1\nM\n42\n1.0\n72\n2\n73\n1\n74\n1\n75\n1\n" + identity_transform(43) +
    "277\n0\n278\n1\n460\n0.5\n95\n255\n279\n0\n461\n1.0\n"
    "46\n1.0\n77\n2\n78\n1\n79\n1\n170\n1\n" + identity_transform(47) +
    "277\n1\n280\n1\n465\n0.75\n97\n16711680\n281\n1\n466\n0.25\n98\n65280\n"
    "143\n1.0\n179\n2\n270\n1\n271\n1\n272\n1\n" + identity_transform(144) +
    "277\n2\n300\nColor1\n277\n2\n62\n5\n300\nSoftness\n277\n2\n469\n0.125\n292\n1\n"
    "44\n0.5\n140\n1.0\n";

TEST(ReaderMaterialTexturePlace, NodesAfterTheTransformSurviveARoundTrip) {
  const auto first = read_objects(kTexturesAfterTransform);
  ASSERT_EQ(first.error, "");
  const Material* read = object_at<Material>(first, 1);
  ASSERT_NE(read, nullptr);
  // The node's 460 and 461 are not the later-format groups of the same codes.
  EXPECT_FALSE(read->has_advanced_settings);

  struct Case {
    std::size_t channel;
    std::int16_t type;
    ProceduralMapColor first;
    ProceduralMapColor second;
  };
  const Case cases[] = {
      {0, 0, {1, 255, 0.5, true}, {0, 0, 1.0, false}},
      {1, 1, {1, 0xFF0000, 0.75, true}, {1, 0xFF00, 0.25, true}},
      {4, 2, {0, 0, 1.0, false}, {0, 0, 1.0, false}},
  };
  for (const Case& c : cases) {
    const auto& node = read->channels[c.channel].procedural;
    ASSERT_TRUE(node.has_value()) << "map " << c.channel;
    EXPECT_EQ(node->value_16, c.type) << "map " << c.channel;
    EXPECT_EQ(node->first, c.first) << "map " << c.channel;
    EXPECT_EQ(node->second, c.second) << "map " << c.channel;
  }
  const ProceduralMap& checker = *read->channels[4].procedural;
  ASSERT_EQ(checker.children.size(), 2u);
  EXPECT_EQ(checker.children[0].name, "Color1");
  EXPECT_EQ(checker.children[0].node.source_kind, 3);
  EXPECT_EQ(checker.children[1].name, "Softness");
  EXPECT_EQ(checker.children[1].node.source, decltype(ProceduralMap::source)(std::vector<DataItem>{{469, 0.125}}));
  EXPECT_EQ(checker.value_8, 1);

  const auto again = testing::reread_objects(first.document);
  ASSERT_EQ(again.error, "");
  const Material* reread = object_at<Material>(again, 1);
  ASSERT_NE(reread, nullptr);
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(reread->channels[i].procedural, read->channels[i].procedural) << "map " << i;
  }
  EXPECT_FALSE(reread->has_advanced_settings);
}

// A map whose source says procedural texture but that brings no node stays a
// procedural map: it is written back with its source 2 and the default node.
TEST(ReaderMaterialTexturePlace, ProceduralSourceWithoutTextureKeepsItsSource) {
  const std::string text = "0\nMATERIAL\n5\n1\n1\nM\n42\n1.0\n72\n2\n73\n1\n74\n1\n75\n1\n" +
                           identity_transform(43) + "44\n0.5\n";
  const auto run = read_objects(text);
  ASSERT_EQ(run.error, "");
  const Material* read = object_at<Material>(run, 1);
  ASSERT_NE(read, nullptr);
  ASSERT_TRUE(read->channels[0].procedural.has_value());
  const std::vector<std::string> g = testing::round_trip_groups(text);
  const auto source = std::find(g.begin(), g.end(), "72|2");
  ASSERT_NE(source, g.end());
  const auto node = std::find(source, g.end(), "277|0");
  ASSERT_NE(node, g.end());
  ASSERT_GE(g.end() - node, 5);
  EXPECT_EQ(std::vector<std::string>(node, node + 5),
            (std::vector<std::string>{"277|0", "278|0", "460|1", "279|0", "461|1"}));
}

}  // namespace
}  // namespace kestrand
