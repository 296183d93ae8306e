#include <gtest/gtest.h>

#include "io/dxf/reader/section_reader/entity_readers.h"
#include "reader_entity_test_support.h"

namespace kestrand {
namespace {

using reader_test::PairSource;
using reader_test::read_ok;

TEST(ReaderEntityViewport, DefaultsAroundACentre) {
  PairSource source({{10, "5"}, {20, "6"}, {12, "3.0"}});
  const Viewport viewport = read_ok(read_viewport_entity(source.stream()));
  EXPECT_EQ(viewport.center, (Vector3{5.0, 6.0, 0.0}));
  EXPECT_EQ(viewport.width, 297.0);
  EXPECT_EQ(viewport.height, 210.0);
  EXPECT_EQ(viewport.view_height, 210.0);
  EXPECT_EQ(viewport.view_center, Vector3{});
  EXPECT_TRUE(viewport.is_on);
  EXPECT_FALSE(viewport.status);
}

TEST(ReaderEntityViewport, StatusAndStackOrder) {
  struct Case {
    std::vector<reader_test::GroupPair> pairs;
    std::optional<std::int16_t> stack_order;
    bool is_on;
    bool off_screen;
  };
  const Case cases[] = {
      {{{68, "2"}, {69, "2"}}, std::nullopt, true, false},
      {{{68, "0"}, {69, "2"}}, std::int16_t{0}, false, false},
      {{{68, "1"}}, std::int16_t{1}, true, false},
      {{{68, "-1"}}, std::int16_t{-1}, true, true},
      {{{90, "0"}, {68, "x"}}, std::nullopt, false, false},
      {{{90, "131072"}, {68, "1"}}, std::int16_t{1}, false, false},
  };
  for (const Case& c : cases) {
    PairSource source(c.pairs);
    const Viewport viewport = read_ok(read_viewport_entity(source.stream()));
    EXPECT_EQ(viewport.status, c.stack_order);
    EXPECT_EQ(viewport.is_on, c.is_on);
    EXPECT_EQ(viewport.off_screen, c.off_screen);
  }
}

TEST(ReaderEntityViewport, SpacingComponentsAndLists) {
  PairSource source({{14, "5.0"}, {15, "2"}, {25, "3"}, {15, "x"}, {331, "1A"}, {331, ""}, {331, "2B"},
                     {331, "3C"}, {281, "9"}, {340, " 4D "}, {50, "90"}});
  const Viewport viewport = read_ok(read_viewport_entity(source.stream()));
  EXPECT_EQ(viewport.snap_spacing, (Vector3{5.0, 10.0, 0.0}));
  EXPECT_EQ(viewport.grid_spacing, (Vector3{10.0, 3.0, 0.0}));
  EXPECT_EQ(viewport.frozen_layers, (std::vector<std::uint64_t>{0x1A, 0x2B, 0x3C}));
  EXPECT_EQ(viewport.render_mode, 0);
  EXPECT_EQ(viewport.clip_boundary, 0x4Du);
  EXPECT_DOUBLE_EQ(viewport.snap_angle, 1.5707963267948966);
}

TEST(ReaderEntityViewport, ColourOrder) {
  PairSource index_last({{420, "255"}, {62, "1"}});
  EXPECT_EQ(read_ok(read_viewport_entity(index_last.stream())).common.color, CadColor::index(1));
  PairSource rgb_last({{62, "1"}, {420, "255"}});
  EXPECT_EQ(read_ok(read_viewport_entity(rgb_last.stream())).common.color, CadColor::rgb(0, 0, 255));
}

}  // namespace
}  // namespace kestrand
