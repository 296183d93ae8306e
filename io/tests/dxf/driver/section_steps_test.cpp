/*
 * Checks small conversion steps by calling them directly with hand-made values, so no drawing or
 * import is needed. They cover geometry taken to world coordinates, hatch pattern lines brought
 * into their own frame, and names, numbers and faces. The expected values can be worked out by
 * hand, and most are compared exactly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "dxf/driver/section_steps_p.h"
#include "dxf/tag_fixture.h"

namespace vorn::io {
namespace {

TEST(SectionSteps, ImageClipAndOcsVertices) {
  const std::vector<geom::Vec2> clip{{0, 0}, {1, 1}};
  // In x the corners give 10 + 2 × 0.5 = 11 and 10 + 2 × 1.5 = 13. In y the direction is reversed:
  // 20 + 4 × 0.5 = 22 for the first and 20 − 4 × 0.5 = 18 for the second.
  const auto world = image_clip_to_world(clip, {10, 20, 0}, {2, 0, 0}, {0, 4, 0});
  EXPECT_EQ(world, (std::vector<geom::Vec2>{{11, 22}, {13, 18}}));

  const std::vector<geom::PolylineVertex> vertices{{1, 2, 0.5, 0.1, 0.2}};
  EXPECT_EQ(ocs_vertices_to_world(vertices, geom::Mat4::identity(), 3.0), vertices);
  geom::Mat4 flat = geom::Mat4::identity();
  flat(3, 3) = 0.0;  // |w| below 1e-300 divides by 1
  // A shift of 5 in x turns 1 into 6. Dividing by the zero w would give infinity instead, and the
  // last three vertex values pass through unchanged.
  flat(0, 3) = 5.0;
  EXPECT_EQ(ocs_vertices_to_world(vertices, flat, 0.0), (std::vector<geom::PolylineVertex>{{6, 2, 0.5, 0.1, 0.2}}));
}

TEST(SectionSteps, PatternLinesInTheirFrame) {
  doc::PatternLine line;
  line.angle = 45.0;
  line.offset_x = 0.0;
  line.offset_y = 1.0;
  line.dashes = {1.0, -0.5};
  doc::PatternLine broken = line;
  // One dash that is not finite drops the whole line, so only the first line is returned.
  broken.dashes = {std::numeric_limits<double>::infinity()};
  const std::vector<doc::PatternLine> lines{line, broken};
  const auto out = normalize_pattern_lines(lines, {0, 0}, 0.0, 2.0);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].angle, 45.0);
  // Turning the offset (0, 1) back by the line's 45 degrees gives (0.7071, 0.7071), and dividing
  // by the scale 2 gives 0.35355. The dashes are halved too.
  EXPECT_DOUBLE_EQ(out[0].offset_x, 0.35355339059327373);
  EXPECT_DOUBLE_EQ(out[0].offset_y, 0.3535533905932738);
  EXPECT_EQ(out[0].dashes, (std::vector<double>{0.5, -0.25}));
  // Base point relative to the origin, turned back by the pattern angle.
  line.origin_x = 1.0;
  line.origin_y = 1.0;
  // The pattern angle is in radians, here a quarter turn, while line angles are in degrees. The
  // base point becomes (1, 1) − (1, 0) = (0, 1), which turns back to (1, 0), and 45 − 90 = −45.
  const auto turned = normalize_pattern_lines(std::span(&line, 1), {1, 0}, std::acos(0.0), 1.0);
  ASSERT_EQ(turned.size(), 1u);
  EXPECT_NEAR(turned[0].origin_x, 1.0, 1e-15);
  EXPECT_NEAR(turned[0].origin_y, 0.0, 1e-15);
  EXPECT_NEAR(turned[0].angle, -45.0, 1e-12);
}

TEST(SectionSteps, NamesNumbersAndFaces) {
  const std::vector<std::string> names{std::string(300, 'a'), "b", "c"};
  // The second argument limits how many names are returned, so "c" is dropped.
  const auto cut = cut_names_to_255(names, 2);
  ASSERT_EQ(cut.size(), 2u);
  EXPECT_EQ(cut[0].size(), 255u);
  EXPECT_EQ(cut[1], "b");
  std::string wide;
  for (int i = 0; i < 256; ++i) wide += "\xC3\xA9";  // two bytes per character
  // The limit counts characters, not bytes: 255 × 2 = 510.
  EXPECT_EQ(cut_names_to_255(std::span(&wide, 1), 1)[0].size(), 510u);

  const auto tags = testing::tags_of("41\n2.5\n70\n3\n1\n 7.25 \n");
  // Each call takes one code off the front, even when no tag has it, so the order of the calls
  // below matters.
  std::deque<std::int32_t> codes{41, 70, 1, 42};
  EXPECT_EQ(number_of_group(tags, codes), 2.5);
  EXPECT_EQ(number_of_group(tags, codes), 3.0);
  EXPECT_EQ(number_of_group(tags, codes), 7.25);
  EXPECT_EQ(number_of_group(tags, codes), 0.0);  // no such tag
  EXPECT_TRUE(codes.empty());

  doc::Face3d face;
  face.corners[3] = {1, 2, 3};
  face.invisible_edges = 5;
  EXPECT_EQ(faces_to_3dface_payloads(std::span(&face, 1)), (std::vector<doc::Face3d>{face}));
}

}  // namespace
}  // namespace vorn::io
