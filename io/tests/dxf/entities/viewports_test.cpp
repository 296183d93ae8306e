/*
 * Parses one VIEWPORT record per check from lines of group codes and values and compares fields of
 * the resulting doc::Viewport. The helper puts the record start in front of the body, so a test
 * lists just the groups it is about and the other fields take their defaults.
 */
#include <gtest/gtest.h>

#include <numbers>

#include "entity_fixture.h"

namespace vorn::io {
namespace {

using testing::read_first;

doc::Viewport viewport(const std::string& body) {
  const auto e = read_first("0\nVIEWPORT\n" + body);
  return kind_get<doc::Viewport>(e->kind);
}

TEST(Viewports, TwistIdAndViewCentre) {
  // -90 degrees comes back as 270 degrees in radians: a negative twist is wrapped to a positive
  // angle.
  EXPECT_NEAR(viewport("51\n-90\n").twist, 3 * std::numbers::pi / 2, 1e-12);
  // Ids up to 32767 are kept; larger ones read as 0.
  EXPECT_EQ(viewport("69\n0\n").id, 0u);
  EXPECT_EQ(viewport("69\n40000\n").id, 0u);
  EXPECT_EQ(viewport("69\n2\n").id, 2u);
  EXPECT_EQ(viewport("69\n300\n").id, 300u);
  EXPECT_EQ(viewport("69\n32767\n").id, 32767u);
  EXPECT_EQ(viewport("69\n32768\n").id, 0u);
  // The twist of 90 degrees turns the centre (1, 0) into (0, -1); adding the point (5, 5) gives
  // (5, 4).
  const auto vp = viewport("12\n1\n22\n0\n17\n5\n27\n5\n51\n90\n");
  EXPECT_NEAR(vp.view_center.x, 5.0, 1e-12);
  EXPECT_NEAR(vp.view_center.y, 4.0, 1e-12);
  EXPECT_EQ(vp.width, 1.0);
}

TEST(Viewports, WindowAndViewSize) {
  const auto vp = viewport("10\n4\n20\n5\n30\n6\n40\n8\n41\n3\n45\n12\n");
  EXPECT_EQ(vp.center, (geom::Point3{4, 5, 6}));
  EXPECT_EQ(vp.width, 8.0);
  EXPECT_EQ(vp.height, 3.0);
  EXPECT_EQ(vp.view_height, 12.0);
  // Without the groups: a unit window and view, on, not locked, unclipped.
  const auto bare = viewport("");
  EXPECT_EQ(bare.height, 1.0);
  EXPECT_EQ(bare.view_height, 1.0);
  EXPECT_FALSE(bare.locked);
  EXPECT_FALSE(bare.clip_entity);
  // The clip handle counts only with the status bit.
  EXPECT_FALSE(viewport("90\n0\n340\n1F\n").clip_entity);
}

// 131072 is 0x20000 (off), 65536 is 0x10000 (clipped) and 16384 is 0x4000 (locked). Handle 0 means
// no clip entity even with the bit set.
TEST(Viewports, StatusBits) {
  EXPECT_FALSE(viewport("90\n131072\n").on);
  EXPECT_TRUE(viewport("").on);
  EXPECT_EQ(viewport("90\n65536\n340\n1F\n").clip_entity, doc::Handle{0x1F});
  EXPECT_FALSE(viewport("90\n65536\n340\n0\n").clip_entity);
  EXPECT_TRUE(viewport("90\n16384\n").locked);
}

TEST(Viewports, OwnLayerOverrides) {
  // VPFROZEN is found although it is nested in OUTER. Of the colours only A counts: B has no
  // readable colour and C ends the list without one.
  const auto vp = viewport(
      "1001\nVORN\n1000\nOUTER\n1002\n{\n1000\nVPFROZEN\n1002\n{\n1000\nHidden\n1002\n}\n1002\n}\n"
      "1000\nVPCOLORS\n1002\n{\n1000\nA\n1000\nred\n1000\nB\n1000\nnot a colour\n1000\nC\n1002\n}\n");
  EXPECT_EQ(vp.frozen_layers, (std::vector<std::string>{"Hidden"}));
  ASSERT_EQ(vp.color_overrides.size(), 1u);
  EXPECT_EQ(vp.color_overrides[0].first, "A");
  EXPECT_EQ(vp.color_overrides[0].second, doc::Color::index(1));
}

TEST(Viewports, OwnListsAreReadWithinTheirTagLimits) {
  // Only the first 4096 tags of VPFROZEN and the first 8192 of VPCOLORS count.
  std::string frozen = "1000\nVPFROZEN\n1002\n{\n";
  for (int i = 0; i < 4100; ++i) frozen += "1000\nL" + std::to_string(i) + "\n";
  std::string colors = "1000\nVPCOLORS\n1002\n{\n";
  // Each override takes two tags, so 8192 tags hold 4096 pairs, L0 to L4095.
  for (int i = 0; i < 4100; ++i) colors += "1000\nL" + std::to_string(i) + "\n1000\n3\n";
  const auto vp = viewport("1001\nVORN\n" + frozen + "1002\n}\n" + colors + "1002\n}\n");
  ASSERT_EQ(vp.frozen_layers.size(), 4096u);
  EXPECT_EQ(vp.frozen_layers.back(), "L4095");
  ASSERT_EQ(vp.color_overrides.size(), 4096u);
  EXPECT_EQ(vp.color_overrides.back().first, "L4095");
  EXPECT_EQ(vp.color_overrides.back().second, doc::Color::index(3));
}

}  // namespace
}  // namespace vorn::io
