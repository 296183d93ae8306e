#include <gtest/gtest.h>

#include "clip_items_p.h"
#include "scene_fixture.h"

namespace vorn::render {
namespace {

struct ClipRig {
  doc::Drawing drawing = doc::Drawing::new_default();
  BuildContext context{SceneOptions::svg_plot(true)};
  std::atomic<std::uint64_t> counter{0};
  SceneBuilder make() { return SceneBuilder(context, drawing, counter, nullptr, nullptr, kModePlot); }
};

SceneItem item_of(SceneItemKind kind, std::uint32_t first, std::uint32_t count) {
  SceneItem item;
  item.kind = kind;
  item.first = first;
  item.count = count;
  item.rgb = {1, 2, 3};
  item.lineweight = 0.5f;
  item.source = 0x42;
  return item;
}

// Item by item through the rectangle (0, 0)-(10, 10): an inside polyline is
// copied exactly and keeps its glyph; one that leaves and comes back gives two
// items with its layer and line style; a cut one loses its glyph; triangles
// outside give nothing.
TEST(MergeClippedContent, PolylinesTrianglesAndSideLists) {
  Scene source;
  source.points = {{1, 1}, {2, 2}, {5, 5}, {15, 5}, {15, 6}, {5, 6}, {3, 3}, {12, 3}};
  source.fill_points = {{20, 20}, {30, 20}, {20, 30}};
  source.items = {item_of(SceneItemKind::Polyline, 0, 2), item_of(SceneItemKind::Polyline, 2, 4),
                  item_of(SceneItemKind::Triangles, 0, 3), item_of(SceneItemKind::Polyline, 6, 2)};
  source.item_layers = {7, 8, 9};
  source.line_styles = {{}, {1, 2, 0}};
  source.glyphs.resize(3);
  source.glyphs[0].item = 0;
  source.glyphs[1].item = 1;
  source.glyphs[2].item = 3;
  source.warnings = {"w"};
  ClipRig rig;
  SceneBuilder target = rig.make();
  target.scene.items.push_back(item_of(SceneItemKind::Point, 0, 1));
  target.scene.points.push_back({-1, -1});
  merge_clipped_content(target, source, geom::ClipRect{0, 0, 10, 10});
  const Scene& out = target.scene;
  ASSERT_EQ(out.items.size(), 5u);
  EXPECT_EQ(testing::points_of(out, 1), (std::vector<Vec2>{{1, 1}, {2, 2}}));
  EXPECT_EQ(testing::points_of(out, 2), (std::vector<Vec2>{{5, 5}, {10, 5}}));
  EXPECT_EQ(testing::points_of(out, 3), (std::vector<Vec2>{{10, 6}, {5, 6}}));
  EXPECT_EQ(testing::points_of(out, 4), (std::vector<Vec2>{{3, 3}, {10, 3}}));
  for (std::size_t i = 1; i < 4; ++i) {
    EXPECT_EQ(out.items[i].rgb, (std::array<std::uint8_t, 3>{1, 2, 3}));
    EXPECT_EQ(out.items[i].lineweight, 0.5f);
    EXPECT_EQ(out.items[i].source, 0x42u);
  }
  EXPECT_EQ(out.item_layers, (std::vector<std::uint32_t>{kNoLayer, 7, 8, 8}));
  EXPECT_EQ(out.line_styles, (std::vector<LineStyle>{{}, {}, {1, 2, 0}, {1, 2, 0}}));
  ASSERT_EQ(out.glyphs.size(), 1u);  // the glyphs of the cut polylines are dropped
  EXPECT_EQ(out.glyphs[0].item, 1u);
  EXPECT_EQ(out.warnings, (std::vector<std::string>{"w"}));

  Scene plain;  // no layer numbers: the target's list stays as it is
  plain.points = {{1, 1}, {2, 2}};
  plain.items = {item_of(SceneItemKind::Polyline, 0, 2)};
  merge_clipped_content(target, plain, geom::ClipRect{0, 0, 10, 10});
  EXPECT_EQ(target.scene.items.size(), 6u);
  EXPECT_EQ(target.scene.item_layers.size(), 4u);
}

// A line-style entry whose first byte is 255 counts as no entry: the copied
// item gets none, while a later plain-styled item still lines up.
TEST(MergeClippedContent, LineStyleEndByte255IsNoEntry) {
  Scene source;
  source.points = {{1, 1}, {2, 2}, {3, 3}, {4, 4}};
  source.items = {item_of(SceneItemKind::Polyline, 0, 2), item_of(SceneItemKind::Polyline, 2, 2)};
  source.line_styles = {{255, 1, 1}, {2, 0, 0}};
  ClipRig rig;
  SceneBuilder target = rig.make();
  merge_clipped_content(target, source, geom::ClipRect{0, 0, 10, 10});
  ASSERT_EQ(target.scene.items.size(), 2u);
  EXPECT_EQ(target.scene.line_styles, (std::vector<LineStyle>{{}, {2, 0, 0}}));
}

// An image half outside a rectangle keeps its pixels and gains the rectangle
// as a clip ring, widening the bounds by the overlap only; entirely outside it
// disappears; under an inverted clip it is copied unchanged.
TEST(MergeClippedContent, ImagesGainAClipRing) {
  Scene source;
  source.points = {{5, 0}, {15, 0}, {15, 10}, {5, 10}};
  source.items = {item_of(SceneItemKind::Image, 0, 4)};
  source.images.resize(1);
  source.images[0].pixels = std::make_shared<PixelBuffer>();
  ClipRig rig;
  SceneBuilder target = rig.make();
  merge_clipped_content(target, source, geom::ClipRect{0, 0, 10, 10});
  ASSERT_EQ(target.scene.items.size(), 1u);
  EXPECT_EQ(testing::points_of(target.scene, 0), source.points);
  ASSERT_EQ(target.scene.images.size(), 1u);
  EXPECT_EQ(target.scene.images[0].pixels, source.images[0].pixels);
  EXPECT_EQ(target.scene.images[0].clip_rings,
            (std::vector<std::vector<Vec2>>{{{0, 0}, {10, 0}, {10, 10}, {0, 10}}}));
  EXPECT_EQ(target.scene.bounds, (SceneBounds{5, 0, 10, 10}));
  {
    // Reaching past the rectangle's left side, the bounds start at the rectangle.
    Scene left = source;
    left.points = {{-5, 2}, {5, 2}, {5, 12}, {-5, 12}};
    SceneBuilder cut = rig.make();
    merge_clipped_content(cut, left, geom::ClipRect{0, 0, 10, 10});
    ASSERT_EQ(cut.scene.items.size(), 1u);
    EXPECT_EQ(cut.scene.bounds, (SceneBounds{0, 2, 5, 10}));
  }

  // An image item naming an image the scene does not hold is dropped.
  Scene dangling = source;
  dangling.items[0].image = 1;
  SceneBuilder dropped = rig.make();
  merge_clipped_content(dropped, dangling, geom::ClipRect{0, 0, 10, 10});
  EXPECT_TRUE(dropped.scene.items.empty());
  EXPECT_TRUE(dropped.scene.images.empty());

  SceneBuilder outside = rig.make();
  merge_clipped_content(outside, source, geom::ClipRect{20, 20, 30, 30});
  EXPECT_TRUE(outside.scene.items.empty());
  EXPECT_TRUE(outside.scene.images.empty());
  // A clip that overlaps the image on one axis only still misses it.
  for (const geom::ClipRect beside : {geom::ClipRect{6, 12, 14, 20}, geom::ClipRect{16, 2, 20, 8}}) {
    SCOPED_TRACE(beside.min_x);
    SceneBuilder missed = rig.make();
    merge_clipped_content(missed, source, beside);
    EXPECT_TRUE(missed.scene.items.empty());
    EXPECT_TRUE(missed.scene.images.empty());
  }

  const auto region = geom::build_clip_region(std::vector<Vec2>{{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  ASSERT_TRUE(region);
  SceneBuilder inverted = rig.make();
  merge_clipped_content(inverted, source, ClipOutside{&*region});
  ASSERT_EQ(inverted.scene.images.size(), 1u);
  EXPECT_TRUE(inverted.scene.images[0].clip_rings.empty());
  EXPECT_EQ(inverted.scene.items.at(0).image, 0u);
}

// A point stays when it lies inside a clip region, and under an inverted
// clip when it lies outside it.
TEST(ClipSceneItem, PointsInsideOrOutsideARegion) {
  Scene source;
  source.points = {{5, 5}, {15, 5}};
  const SceneItem inner = item_of(SceneItemKind::Point, 0, 1), outer = item_of(SceneItemKind::Point, 1, 1);
  const auto region = geom::build_clip_region(std::vector<Vec2>{{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  ASSERT_TRUE(region);
  ClipRig rig;
  SceneBuilder kept = rig.make();
  clip_scene_item(kept, source, inner, ClipInside{&*region});
  clip_scene_item(kept, source, outer, ClipInside{&*region});
  ASSERT_EQ(kept.scene.items.size(), 1u);
  EXPECT_EQ(testing::points_of(kept.scene, 0), (std::vector<Vec2>{{5, 5}}));
  SceneBuilder inverted = rig.make();
  clip_scene_item(inverted, source, inner, ClipOutside{&*region});
  clip_scene_item(inverted, source, outer, ClipOutside{&*region});
  ASSERT_EQ(inverted.scene.items.size(), 1u);
  EXPECT_EQ(testing::points_of(inverted.scene, 0), (std::vector<Vec2>{{15, 5}}));
}

// Construction lines through a region: a ray from inside starts at its base;
// an infinite line under an inverted clip gives the two outer pieces.
TEST(ClipSceneItem, ConstructionLinesThroughARegion) {
  const auto region = geom::build_clip_region(std::vector<Vec2>{{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  ASSERT_TRUE(region);
  Scene source;
  source.points = {{5, 5}, {1, 0}};
  SceneItem ray = item_of(SceneItemKind::ConstructionLine, 0, 2);
  ray.construction_flags = 1;
  ClipRig rig;
  SceneBuilder inside = rig.make();
  clip_scene_item(inside, source, ray, ClipInside{&*region});
  ASSERT_EQ(inside.scene.items.size(), 1u);
  EXPECT_EQ(testing::points_of(inside.scene, 0), (std::vector<Vec2>{{5, 5}, {10, 5}}));

  SceneItem line = ray;
  line.construction_flags = 0;
  SceneBuilder outside = rig.make();
  clip_scene_item(outside, source, line, ClipOutside{&*region});
  ASSERT_EQ(outside.scene.items.size(), 2u);
  EXPECT_EQ(outside.scene.items[0].kind, SceneItemKind::Polyline);
  EXPECT_EQ(testing::points_of(outside.scene, 0).back(), (Vec2{0, 5}));
  EXPECT_EQ(testing::points_of(outside.scene, 1).front(), (Vec2{10, 5}));
  EXPECT_LT(testing::points_of(outside.scene, 0).front().x, -1'000'000.0);
}

}  // namespace
}  // namespace vorn::render
