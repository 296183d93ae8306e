#include <gtest/gtest.h>

#include <cmath>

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

namespace kestrand {
namespace {

TEST(ReaderEntityRaster, ImageAndWipeoutDefaults) {
  reader_test::PairSource image_source({{0, "LINE"}});
  const RasterImage image = reader_test::read_ok(read_image_entity(image_source.stream()));
  EXPECT_EQ(image.u_vector, (Vector3{1.0, 0.0, 0.0}));
  EXPECT_EQ(image.clip_boundary, (std::vector<Point2d>{{-0.5, -0.5}, {0.5, 0.5}}));
  EXPECT_EQ(image.display_flags, 5);
  EXPECT_FALSE(image.clipping);
  // The reader starts from a 1 x 1 image: without clip vertices the boundary
  // stays that of one pixel whatever the size read.
  reader_test::PairSource sized_source({{13, "640"}, {23, "480"}, {0, "LINE"}});
  const RasterImage sized = reader_test::read_ok(read_image_entity(sized_source.stream()));
  EXPECT_EQ(sized.width, 640);
  EXPECT_EQ(sized.height, 480);
  EXPECT_EQ(sized.clip_boundary, (std::vector<Point2d>{{-0.5, -0.5}, {0.5, 0.5}}));
  EXPECT_EQ(sized.class_version, 0);
  reader_test::PairSource wipeout_source({{0, "LINE"}});
  const Wipeout wipeout = reader_test::read_ok(read_wipeout_entity(wipeout_source.stream()));
  EXPECT_EQ(wipeout.display_flags, 7);
  EXPECT_TRUE(wipeout.clipping);
  // No boundary groups: the unit square centred on the origin stays.
  EXPECT_EQ(wipeout.clip_boundary, (std::vector<Point2d>{{-0.5, -0.5}, {0.5, 0.5}}));
}

TEST(ReaderEntityRaster, ImageAndWipeoutDiffer) {
  const std::vector<reader_test::GroupPair> pairs{{281, "300"}, {282, "-5"}, {340, "0"}, {360, "1F "},
                                                  {71, "2"},   {70, "31"},  {24, "9"}, {91, "2"},
                                                  {24, "9"},   {14, "1"},   {24, "2"}};
  reader_test::PairSource image_source(pairs);
  const RasterImage image = reader_test::read_ok(read_image_entity(image_source.stream()));
  EXPECT_EQ(image.brightness, 44);
  EXPECT_EQ(image.image_def_handle, std::optional<std::uint64_t>(0));
  EXPECT_FALSE(image.image_def_reactor_handle);
  EXPECT_EQ(image.clip_boundary_type, 2);
  EXPECT_EQ(image.display_flags, 15);
  EXPECT_EQ(image.clip_boundary, (std::vector<Point2d>{{1.0, 2.0}}));
  reader_test::PairSource wipeout_source(pairs);
  const Wipeout wipeout = reader_test::read_ok(read_wipeout_entity(wipeout_source.stream()));
  EXPECT_EQ(wipeout.brightness, 100);
  EXPECT_EQ(wipeout.contrast, 0);
  EXPECT_FALSE(wipeout.image_def_handle);
  EXPECT_EQ(wipeout.image_def_reactor_handle, std::optional<std::uint64_t>(0x1F));
}

TEST(ReaderEntityRaster, Underlays) {
  reader_test::PairSource source({{280, "19"}, {50, "90"}, {210, "1"}, {220, "0"}, {11, "1"}, {21, "2"},
                                  {340, "+2A"}});
  const Underlay underlay = reader_test::read_ok(read_underlay_entity(source.stream(), "DGNUNDERLAY"));
  EXPECT_EQ(underlay.kind, 2);
  EXPECT_EQ(underlay.flags, 19);
  EXPECT_TRUE(underlay.flags_bit4);
  EXPECT_DOUBLE_EQ(underlay.rotation, M_PI / 2.0);
  EXPECT_EQ(underlay.normal, (Vector3{1.0, 0.0, 0.0}));
  EXPECT_EQ(underlay.clip_boundary, (std::vector<Point2d>{{1.0, 2.0}}));
  EXPECT_EQ(underlay.definition_handle, 0x2Au);
  reader_test::PairSource pdf({{280, "40"}});
  const Underlay plain = reader_test::read_ok(read_underlay_entity(pdf.stream(), "PDFUNDERLAY"));
  EXPECT_EQ(plain.kind, 0);
  EXPECT_EQ(plain.flags, 8);
  EXPECT_FALSE(plain.flags_bit4);
}

}  // namespace
}  // namespace kestrand
