/*
 * Tests recognising arrowhead blocks: first by name, then by comparing a block's entities with the
 * ones the program would build itself. The built-in entities are made from a geometry function
 * passed as an argument, so small shapes with known results can take its place. The comparison
 * tests copy a matching list, change one detail and expect a refusal.
 */
#include <gtest/gtest.h>

#include "dxf/entities/arrowheads_p.h"

namespace vorn::io {
namespace {

// A stand-in geometry: an oblique stroke for kind 6, a triangle for kind 0, nothing for "none".
std::optional<ArrowheadShape> fake_geometry(std::uint8_t kind) {
  ArrowheadShape s;
  // One polyline of two points, which becomes a single LINE.
  if (kind == 6) s.polylines = {{{-0.5, -0.5}, {0.5, 0.5}}};
  // Becomes one SOLID. A SOLID has four corners, so the third is repeated as the fourth.
  if (kind == 0) s.triangles = {{0, 0}, {-1, 0.1667}, {-1, -0.1667}};
  if (kind == 7) s.polylines = {{{-1, 0}, {0, 0}, {0, 1}}, {{5, 5}}};  // two LINEs; one point gives none
  return s;
}

// Gives the entities handles from 0x400 on, as if they had been read from a file, so a match also
// shows that handles are not compared. The loop copies each entity because the input list is const
// and is used again by later cases.
std::vector<doc::SharedEntity> shared(const std::vector<doc::Entity>& es) {
  std::vector<doc::SharedEntity> out;
  for (doc::Entity e : es) {
    e.handle = doc::Handle{0x400 + out.size()};
    out.push_back(std::make_shared<const doc::Entity>(std::move(e)));
  }
  return out;
}

// Blanks around the name, letter case and the leading underscore don't matter. The two functions
// differ for an unknown name: the first falls back to kind 0, the second returns no kind, so an
// ordinary block is not taken for an arrowhead.
TEST(Arrowheads, KindsAndNames) {
  EXPECT_EQ(arrowhead_kind_by_name(" _Oblique "), 6);
  EXPECT_EQ(arrowhead_kind_by_name("ARCHTICK"), 7);
  EXPECT_EQ(arrowhead_kind_by_name("_Open_90"), 9);
  EXPECT_EQ(arrowhead_kind_by_name("whatever"), 0);
  EXPECT_EQ(is_arrowhead_block_name("_OBLIQUE"), geom::ArrowheadKind::Oblique);
  EXPECT_EQ(is_arrowhead_block_name("oblique"), geom::ArrowheadKind::Oblique);
  EXPECT_EQ(is_arrowhead_block_name("Filled"), geom::ArrowheadKind::ClosedFilled);
  EXPECT_FALSE(is_arrowhead_block_name("_Obliquex"));
  EXPECT_FALSE(is_arrowhead_block_name("  "));
}

TEST(Arrowheads, BlocksEqualToTheBuiltInOnesMatch) {
  const auto oblique = *builtin_arrowhead_entities(6, fake_geometry);
  ASSERT_EQ(oblique.size(), 1u);
  EXPECT_TRUE(block_matches_builtin_arrowhead("_Oblique", shared(oblique), fake_geometry));
  EXPECT_TRUE(block_matches_builtin_arrowhead("_oblique", shared(oblique), fake_geometry));
  // This arrowhead draws nothing, so an empty block is its exact match.
  EXPECT_TRUE(block_matches_builtin_arrowhead("_None", std::vector<doc::SharedEntity>{}, fake_geometry));
  const auto filled = *builtin_arrowhead_entities(0, fake_geometry);
  ASSERT_EQ(filled.size(), 1u);
  EXPECT_EQ(filled[0].get_if<doc::Solid>()->corners[3], filled[0].get_if<doc::Solid>()->corners[2]);
  EXPECT_TRUE(block_matches_builtin_arrowhead("_ClosedFilled", shared(filled), fake_geometry));

  auto changed = oblique;
  // The next double after 0.5. Coordinates are compared exactly, so even the smallest possible
  // difference makes it a different block.
  changed[0].get_if<doc::Line>()->end.x = std::nextafter(0.5, 1.0);
  EXPECT_FALSE(block_matches_builtin_arrowhead("_Oblique", shared(changed), fake_geometry));
  auto by_layer = oblique;
  // Properties count as well as shape: a stroke coloured by its layer would look different from
  // the built-in one.
  by_layer[0].common.color = doc::Color::by_layer();
  EXPECT_FALSE(block_matches_builtin_arrowhead("_Oblique", shared(by_layer), fake_geometry));
  auto linetype = oblique;
  linetype[0].common.linetype = "BYLAYER";
  EXPECT_FALSE(block_matches_builtin_arrowhead("_Oblique", shared(linetype), fake_geometry));
  auto extra = oblique;
  // The same stroke twice would look the same, but the number of entities has to agree.
  extra.push_back(oblique[0]);
  EXPECT_FALSE(block_matches_builtin_arrowhead("_Oblique", shared(extra), fake_geometry));
  // The entities are right but the name is not a known one, and that alone decides.
  EXPECT_FALSE(block_matches_builtin_arrowhead("Oblique2", shared(oblique), fake_geometry));
  auto layer = oblique;
  layer[0].common.layer = "DIM";
  EXPECT_FALSE(block_matches_builtin_arrowhead("_Oblique", shared(layer), fake_geometry));
  auto xdata = oblique;
  // Extended data would be lost if the block were treated as built in, so its presence prevents a
  // match.
  xdata[0].common.set_xdata({doc::RawGroup{"VORN", 1001}});
  EXPECT_FALSE(block_matches_builtin_arrowhead("_Oblique", shared(xdata), fake_geometry));
  EXPECT_FALSE(block_matches_builtin_arrowhead("_None", shared(oblique), fake_geometry));

  const auto tick = *builtin_arrowhead_entities(7, fake_geometry);
  ASSERT_EQ(tick.size(), 2u);
  // Three points give two LINEs, the second starting where the first ended, at (0, 0). The
  // polyline with a single point adds nothing.
  EXPECT_EQ(tick[1].get_if<doc::Line>()->start, (geom::Point3{0, 0, 0}));
  EXPECT_TRUE(block_matches_builtin_arrowhead("_ArchTick", shared(tick), fake_geometry));
  // The same two strokes in the other order are refused, as entities are compared position by
  // position.
  const std::vector<doc::Entity> swapped{tick[1], tick[0]};
  EXPECT_FALSE(block_matches_builtin_arrowhead("_ArchTick", shared(swapped), fake_geometry));
  // Against the real built-in geometry the stand-in stroke is no oblique arrowhead.
  EXPECT_FALSE(block_matches_builtin_arrowhead("_Oblique", shared(oblique)));
}

}  // namespace
}  // namespace vorn::io
