#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <string>

#include "dispatch_p.h"
#include "driver_p.h"
#include "scene_fixture.h"

namespace vorn::render {
namespace {

using testing::DrawingBuilder;

SceneItem polyline_item(std::uint32_t first, std::uint32_t count) {
  SceneItem item;
  item.first = first;
  item.count = count;
  return item;
}

TEST(SceneMerge, RebasesPointRangesImagesAndGlyphs) {
  Scene a;
  a.points = {{0, 0}, {1, 1}};
  a.fill_points = {{0, 0}, {1, 0}, {0, 1}};
  a.items.push_back(polyline_item(0, 2));
  a.images.resize(1);
  a.images[0].fade = 10;
  a.bounds.add({0, 0});
  a.bounds.add({1, 1});
  Scene b;
  b.points = {{5, 5}, {6, 6}, {7, 7}, {8, 8}, {9, 9}, {10, 10}};
  b.items.push_back(polyline_item(0, 2));
  SceneItem tri;
  tri.kind = SceneItemKind::Triangles;
  tri.count = 3;
  b.fill_points = {{0, 0}, {2, 0}, {0, 2}};
  b.items.push_back(tri);
  SceneItem image;
  image.kind = SceneItemKind::Image;
  image.first = 2;
  image.count = 4;
  image.image = 0;
  b.items.push_back(image);
  SceneItem unlinked_image = image;
  unlinked_image.image = 0xFFFFFFFFu;
  b.items.push_back(unlinked_image);
  b.images.resize(1);
  b.images[0].fade = 20;
  b.glyphs.resize(2);
  b.glyphs[0].item = 1;
  b.glyphs[1].item = kGlyphNoItem;
  b.line_styles = {{}, {}, {1, 2, 0}};
  b.bounds.add({-3, 5});
  b.nested_records = ~std::uint64_t{0};
  a.nested_records = 3;
  b.warnings = {"w"};
  a.warnings = {"w"};
  Scene::merge(a, std::move(b));
  ASSERT_EQ(a.items.size(), 5u);
  EXPECT_EQ(a.items[1].first, 2u);  // shifted by the first scene's points
  EXPECT_EQ(a.items[2].first, 3u);  // triangles by its fill points
  EXPECT_EQ(a.items[3].image, 1u);
  EXPECT_EQ(a.items[4].image, 0xFFFFFFFFu);
  // The images follow the first scene's own, which stay where they were.
  ASSERT_EQ(a.images.size(), 2u);
  EXPECT_EQ(a.images[0].fade, 10);
  EXPECT_EQ(a.images[1].fade, 20);
  EXPECT_EQ(a.glyphs[0].item, 2u);
  EXPECT_EQ(a.glyphs[1].item, kGlyphNoItem);
  ASSERT_EQ(a.line_styles.size(), 4u);  // padded to the first scene's one item first
  EXPECT_EQ(a.line_styles[3], (LineStyle{1, 2, 0}));
  EXPECT_EQ(a.bounds, (SceneBounds{-3, 0, 1, 5}));
  EXPECT_EQ(a.nested_records, ~std::uint64_t{0});
  EXPECT_EQ(a.warnings.size(), 1u);  // unique across merges
}

// A union takes the other box's side where one side is NaN, on either box.
TEST(SceneBoundsUnite, NaNSideIsIgnoredOnEitherBox) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    SceneBounds self;
    SceneBounds other;
    SceneBounds expected;
  };
  const Case cases[] = {
      {{nan, nan, nan, nan}, {1, 2, 3, 4}, {1, 2, 3, 4}},
      {{1, 2, 3, 4}, {nan, nan, nan, nan}, {1, 2, 3, 4}},
      {{0, nan, 5, nan}, {nan, 1, nan, 6}, {0, 1, 5, 6}},
      {{0, 0, 5, 5}, {-1, 2, 9, 3}, {-1, 0, 9, 5}},
  };
  for (const Case& c : cases) {
    SceneBounds box = c.self;
    box.unite(c.other);
    EXPECT_EQ(box, c.expected) << c.self.min_x << "," << c.self.min_y << " " << c.other.min_x;
  }
}

// Each distinct warning text is listed once, in the order first added, also
// after the list was filled directly; many distinct texts (one per missing
// arrow block of a file) are added in linear time, not by a scan per text.
TEST(SceneWarnings, DistinctTextsOnceInLinearTime) {
  Scene scene;
  scene.warnings = {"a"};
  scene.add_warning("b");
  scene.add_warning("a");
  scene.add_warning("b");
  EXPECT_EQ(scene.warnings, (std::vector<std::string>{"a", "b"}));

  constexpr int kTexts = 40'000;
  const auto start = std::chrono::steady_clock::now();
  Scene many;
  for (int round = 0; round < 2; ++round)
    for (int i = 0; i < kTexts; ++i)
      many.add_warning("The arrow block `Arrow" + std::to_string(i) +
                       "` of a multileader is not in the drawing: the default triangle is drawn instead.");
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(many.warnings.size(), static_cast<std::size_t>(kTexts));
  EXPECT_LT(seconds, 2.0);
}

// The list stays unique and in first-added order however it was reached: a
// list assigned whole (also at its old size), a copied scene written on its
// own, and a merge that brings texts already listed.
TEST(SceneWarnings, UniqueAfterAssignmentCopiesAndMerges) {
  using Texts = std::vector<std::string>;
  Scene assigned;
  assigned.add_warning("a");
  assigned.warnings = {"b"};  // same size as before
  assigned.add_warning("b");
  assigned.add_warning("a");
  EXPECT_EQ(assigned.warnings, (Texts{"b", "a"}));
  assigned.warnings = {"c", "c", "d"};
  assigned.add_warning("d");
  EXPECT_EQ(assigned.warnings, (Texts{"c", "d"}));
  // Built from a list, or assigned a vector: repeats are dropped the same way.
  SceneWarnings listed{"e", "f", "e"};
  EXPECT_EQ(listed, (Texts{"e", "f"}));
  EXPECT_FALSE(listed.add("f"));
  listed = Texts{"g", "g", "h"};
  EXPECT_EQ(listed, (Texts{"g", "h"}));
  EXPECT_FALSE(listed.add("h"));
  EXPECT_TRUE(listed.add("e"));
  // A list whose texts were moved away is still a working, empty list.
  SceneWarnings moved = std::move(listed);
  EXPECT_EQ(moved, (Texts{"g", "h", "e"}));
  EXPECT_TRUE(listed.add("g"));  // NOLINT(bugprone-use-after-move): reuse after a move is allowed
  EXPECT_FALSE(listed.add("g"));

  Scene original;
  original.add_warning("a");
  original.add_warning("b");
  Scene copy = original;
  copy.add_warning("a");
  copy.add_warning("c");
  original.add_warning("b");
  EXPECT_EQ(copy.warnings, (Texts{"a", "b", "c"}));
  EXPECT_EQ(original.warnings, (Texts{"a", "b"}));

  Scene target;
  target.add_warning("x");
  target.add_warning("y");
  Scene other;
  for (const char* text : {"y", "z", "x", "w", "z"}) other.add_warning(text);
  Scene::merge(target, std::move(other));
  EXPECT_EQ(target.warnings, (Texts{"x", "y", "z", "w"}));
  target.add_warning("z");
  target.add_warning("v");
  EXPECT_EQ(target.warnings, (Texts{"x", "y", "z", "w", "v"}));
  EXPECT_TRUE(other.warnings.empty());
  other.add_warning("x");
  EXPECT_EQ(other.warnings, (Texts{"x"}));
}

// Line styles stay aligned with items: merging a scene without line styles
// leaves the target's shorter list as it is; merging one with line styles
// pads the target to its own item count first.
TEST(SceneMerge, LineStylesArePaddedOnlyForAStyledScene) {
  Scene target;
  target.items.resize(3);
  target.line_styles = {{1, 0, 0}};
  Scene plain;
  plain.items.resize(2);
  Scene::merge(target, std::move(plain));
  EXPECT_EQ(target.line_styles.size(), 1u);
  Scene styled;
  styled.items.resize(2);
  styled.line_styles = {{}, {0, 2, 0}};
  Scene::merge(target, std::move(styled));
  ASSERT_EQ(target.line_styles.size(), 7u);
  EXPECT_EQ(target.line_styles[0], (LineStyle{1, 0, 0}));
  EXPECT_EQ(target.line_styles[4], LineStyle{});
  EXPECT_EQ(target.line_styles[6], (LineStyle{0, 2, 0}));
}

TEST(SceneMerge, EmptyScenesKeepBounds) {
  Scene a;
  Scene b;
  b.bounds.add({1, 2});
  Scene::merge(a, std::move(b));
  EXPECT_EQ(a.bounds, (SceneBounds{1, 2, 1, 2}));
  Scene::merge(a, Scene{});
  EXPECT_EQ(a.bounds, (SceneBounds{1, 2, 1, 2}));
}

TEST(SceneItemColor, ContrastAndIntensity) {
  SceneItem item;
  item.contrast = 1;
  EXPECT_EQ(item.display_color(0xFFFFFF), 0x000000u);
  EXPECT_EQ(item.display_color(0x000000), 0xFFFFFFu);
  EXPECT_EQ(item.display_color(0x808080), 0x000000u);
  // The background is R | G << 8 | B << 16 and its luminance weighs red 0.2126,
  // green 0.7152, blue 0.0722: green 128 with full blue is dark (0.431), with
  // full red light (0.572).
  EXPECT_EQ(item.display_color(0xFF8000), 0xFFFFFFu);
  EXPECT_EQ(item.display_color(0x0080FF), 0x000000u);
  item.contrast = 0;
  item.rgb = {255, 0, 10};
  item.intensity = 0;
  EXPECT_EQ(item.display_color(0), 0x808080u);
  item.intensity = 200;
  EXPECT_EQ(item.display_color(0), 0x0A00FFu);
  // Half way to grey: 255 gives 191.5 and 1 gives 64.5, both rounded up to 192
  // and 65; 0 and 10 land on 64 and 69 exactly.
  item.intensity = 50;
  EXPECT_EQ(item.display_color(0), 0x4540C0u);
  item.rgb = {1, 1, 1};
  EXPECT_EQ(item.display_color(0), 0x414141u);
}

TEST(SceneBuild, LineIsOnePolylineWithLayerColour) {
  DrawingBuilder b;
  b.add(testing::line(0, 0, 10, 5));
  const Scene scene = testing::build_model(b.drawing);
  ASSERT_EQ(scene.items.size(), 1u);
  EXPECT_EQ(scene.items[0].kind, SceneItemKind::Polyline);
  EXPECT_EQ(testing::points_of(scene, 0), (std::vector<Vec2>{{0, 0}, {10, 5}}));
  EXPECT_EQ(scene.items[0].contrast, 1);  // layer 0 is colour 7
  EXPECT_EQ(scene.items[0].source, 0x100u);
  EXPECT_EQ(scene.bounds, (SceneBounds{0, 0, 10, 5}));
}

TEST(SceneBuild, CircleIsClosedPolylineAndTinyCircleTwoPoints) {
  DrawingBuilder b;
  doc::Circle circle;
  circle.radius = 1.0;
  b.add(circle);
  doc::Circle tiny;
  tiny.radius = 1e-10;
  b.add(tiny);
  const Scene scene = testing::build_model(b.drawing);
  ASSERT_EQ(scene.items.size(), 2u);
  const auto pts = testing::points_of(scene, 0);
  EXPECT_GT(pts.size(), 10u);
  EXPECT_EQ(pts.front().x, pts.back().x);
  EXPECT_EQ(scene.items[1].count, 2u);
}

// The segment count of a full circle follows the chord angle 2·acos(1 − e/r),
// e the chord tolerance (0.001 in SVG plots) or r × 1e-6 when that is larger;
// a tolerance at least the radius leaves two segments.
TEST(SceneBuild, CircleSegmentsFollowTheChordTolerance) {
  struct Case {
    double radius;
    std::size_t points;  // segments + 1
  };
  for (const Case c : {Case{1.0, 72}, Case{10.0, 224}, Case{1e6, 2223}, Case{0.0005, 3}}) {
    DrawingBuilder b;
    doc::Circle circle;
    circle.radius = c.radius;
    b.add(circle);
    const Scene scene = testing::build_model(b.drawing);
    ASSERT_EQ(scene.items.size(), 1u) << c.radius;
    EXPECT_EQ(scene.items[0].count, c.points) << c.radius;
  }
}

// A TRACE is drawn exactly as a SOLID.
TEST(SceneBuild, SolidFillsAndOutlinesWithFillModeOff) {
  const std::array<geom::Point3, 4> corners{geom::Point3{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
  for (const doc::EntityKind& kind : {doc::EntityKind{doc::Solid{corners}}, doc::EntityKind{doc::Trace{corners}}}) {
    SCOPED_TRACE(kind.index());
    DrawingBuilder b;
    b.add(kind);
    Scene scene = testing::build_model(b.drawing);
    ASSERT_EQ(scene.items.size(), 1u);
    EXPECT_EQ(scene.items[0].kind, SceneItemKind::Triangles);
    EXPECT_EQ(testing::points_of(scene, 0), (std::vector<Vec2>{{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}}));
    b.drawing.header.set("FILLMODE", doc::HeaderValue::integer(0));
    scene = testing::build_model(b.drawing);
    ASSERT_EQ(scene.items.size(), 1u);
    EXPECT_EQ(scene.items[0].kind, SceneItemKind::Polyline);
    EXPECT_EQ(testing::points_of(scene, 0), (std::vector<Vec2>{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}));
  }
}

TEST(SceneBuild, WipeoutFrameFollowsWipeoutFrameAndMode) {
  DrawingBuilder b;
  doc::Wipeout wipeout;
  wipeout.outline = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
  b.add(wipeout);
  b.drawing.header.set("WIPEOUTFRAME", doc::HeaderValue::integer(2));
  Scene screen = testing::build_model(b.drawing, SceneOptions::svg_plot(true), kModeScreen);
  ASSERT_EQ(screen.items.size(), 2u);
  EXPECT_EQ(screen.items[0].kind, SceneItemKind::Mask);
  EXPECT_EQ(screen.items[1].count, 5u);
  Scene plot = testing::build_model(b.drawing, SceneOptions::plot(0.001, false, true), kModePlot);
  EXPECT_EQ(plot.items.size(), 1u);
  b.drawing.header.set("WIPEOUTFRAME", doc::HeaderValue::integer(0));
  EXPECT_EQ(testing::build_model(b.drawing).items.size(), 1u);
}

TEST(SceneBuild, ImageWithoutDefinitionDrawsFrameAndDiagonals) {
  DrawingBuilder b;
  doc::Image image;
  image.size = {10, 5};
  b.add(image);
  const Scene scene = testing::build_model(b.drawing);
  ASSERT_EQ(scene.items.size(), 3u);
  EXPECT_EQ(scene.items[0].count, 5u);
  EXPECT_EQ(testing::points_of(scene, 1), (std::vector<Vec2>{{0, 0}, {10, 5}}));
}

struct PointCase {
  std::int64_t pdmode;
  double pdsize;
  std::vector<std::size_t> counts;  // point counts of the items in order
};

class PointFigures : public ::testing::TestWithParam<PointCase> {};

TEST_P(PointFigures, FollowPdmode) {
  DrawingBuilder b;
  b.add(doc::Point{});
  b.drawing.header.set("PDMODE", doc::HeaderValue::integer(GetParam().pdmode));
  b.drawing.header.set("PDSIZE", doc::HeaderValue::real(GetParam().pdsize));
  const Scene scene = testing::build_model(b.drawing);
  std::vector<std::size_t> counts;
  for (const SceneItem& item : scene.items) counts.push_back(item.count);
  ASSERT_EQ(counts.size(), GetParam().counts.size());
  for (std::size_t i = 0; i < counts.size(); ++i) {
    if (GetParam().counts[i] == 0) EXPECT_GT(counts[i], 5u);  // a circle
    else EXPECT_EQ(counts[i], GetParam().counts[i]);
  }
}

INSTANTIATE_TEST_SUITE_P(Pdmode, PointFigures,
                         ::testing::Values(PointCase{0, 0.0, {1}}, PointCase{1, 2.0, {}}, PointCase{33, 2.0, {0}},
                                           PointCase{34, 2.0, {2, 2, 0}}, PointCase{98, 2.0, {2, 2, 0, 5}},
                                           PointCase{3, 2.0, {2, 2}}, PointCase{5, 2.0, {1}},
                                           PointCase{31, 2.0, {1}}, PointCase{36, 2.0, {2, 0}},
                                           PointCase{65, 2.0, {5}}, PointCase{69, 2.0, {1, 5}},
                                           // A lone point gives a zero reference size: no figure has a
                                           // size, so only the dot is drawn, and nothing for PDMODE 1.
                                           PointCase{3, 0.0, {1}}, PointCase{98, 0.0, {1}},
                                           PointCase{33, 0.0, {}}));

TEST(SceneBuild, PlusStrokesOfPdmode34) {
  DrawingBuilder b;
  b.add(doc::Point{});
  b.drawing.header.set("PDMODE", doc::HeaderValue::integer(34));
  b.drawing.header.set("PDSIZE", doc::HeaderValue::real(2.0));
  const Scene scene = testing::build_model(b.drawing);
  EXPECT_EQ(testing::points_of(scene, 0), (std::vector<Vec2>{{-1, 0}, {1, 0}}));
  const auto second = testing::points_of(scene, 1);
  EXPECT_NEAR(second[0].y, -1.0, 1e-12);
  EXPECT_NEAR(second[1].y, 1.0, 1e-12);
}

TEST(SceneBuild, BudgetRefusesAndMarksTruncated) {
  DrawingBuilder b;
  doc::Solid solid;
  solid.corners = {geom::Point3{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
  b.add(solid);  // 6 fill points
  b.add(solid);
  SceneOptions options = SceneOptions::svg_plot(true);
  options.vertex_budget = 10;
  const Scene scene = testing::build_model(b.drawing, options);
  EXPECT_EQ(scene.items.size(), 1u);
  EXPECT_TRUE(scene.truncated);
}

TEST(SceneBuild, HiddenHandlesAreNotDrawn) {
  DrawingBuilder b;
  const doc::Handle h = b.add(testing::line(0, 0, 1, 1));
  b.drawing.hidden_handles.insert(h);
  EXPECT_TRUE(testing::build_model(b.drawing).items.empty());
}

TEST(SceneBuild, FrozenAndPlotOffLayers) {
  DrawingBuilder b;
  doc::Layer frozen = doc::Layer::named("F");
  frozen.frozen = true;
  doc::Layer no_plot = doc::Layer::named("N");
  no_plot.plot = false;
  b.drawing.layers.push_back(frozen);
  b.drawing.layers.push_back(no_plot);
  b.add(testing::line(0, 0, 1, 1), testing::common_on("f"));
  b.add(testing::line(0, 0, 1, 1), testing::common_on("N"));
  EXPECT_EQ(testing::build_model(b.drawing, SceneOptions::svg_plot(true), kModeScreen).items.size(), 1u);
  const Scene plot = testing::build_model(b.drawing, SceneOptions::plot(0.001, true, true), kModePlot);
  EXPECT_TRUE(plot.items.empty());
}

TEST(SceneBuild, ModePlotRecordsLayerNumbers) {
  DrawingBuilder b;
  b.drawing.layers.push_back(doc::Layer::named("Walls"));
  b.add(testing::line(0, 0, 1, 1), testing::common_on("WALLS"));
  const Scene scene = testing::build_model(b.drawing, SceneOptions::plot(0.001, true, true), kModePlot);
  ASSERT_EQ(scene.item_layers.size(), 1u);
  EXPECT_EQ(scene.item_layers[0], *b.drawing.layers.find_index("Walls"));
}

TEST(SceneBuild, ParallelAndSequentialBuildsAgree) {
  const auto drawing_of = [](std::size_t count) {
    DrawingBuilder b;
    for (std::size_t i = 0; i < count; ++i) {
      if (i % 3 == 0) {
        doc::Circle c;
        c.center = {static_cast<double>(i), 0.0, 0.0};
        c.radius = 1.0 + static_cast<double>(i % 7);
        b.add(c);
      } else {
        b.add(testing::line(0, static_cast<double>(i), 1, static_cast<double>(i) + 1));
      }
    }
    return std::move(b.drawing);
  };
  for (const std::size_t count : {511u, 512u, 2000u}) {
    const doc::Drawing drawing = drawing_of(count);
    const Scene first = testing::build_model(drawing);
    const Scene second = testing::build_model(drawing);
    ASSERT_EQ(first.items.size(), second.items.size());
    EXPECT_EQ(first.points, second.points);
    EXPECT_EQ(first.bounds, second.bounds);
    for (std::size_t i = 0; i < first.items.size(); ++i) EXPECT_EQ(first.items[i].source, second.items[i].source);
  }
  // 511 records are built in one pass, 512 in chunks: the chunked scene starts
  // with exactly the items and points of the one-pass scene of its first 511.
  const Scene sequential = testing::build_model(drawing_of(511));
  const Scene parallel = testing::build_model(drawing_of(512));
  ASSERT_GT(parallel.items.size(), sequential.items.size());
  for (std::size_t i = 0; i < sequential.items.size(); ++i) {
    EXPECT_EQ(parallel.items[i].kind, sequential.items[i].kind) << i;
    EXPECT_EQ(parallel.items[i].source, sequential.items[i].source) << i;
    EXPECT_EQ(testing::points_of(parallel, i), testing::points_of(sequential, i)) << i;
  }
}

// The chunked model-space build gives every item the handle of its own record.
TEST(SceneBuild, ParallelBuildItemsCarryTheirRecordHandles) {
  DrawingBuilder b;
  std::vector<doc::Handle> handles;
  for (std::size_t i = 0; i < 600; ++i)
    handles.push_back(b.add(testing::line(0, static_cast<double>(i), 1, static_cast<double>(i))));
  const Scene scene = testing::build_model(b.drawing);
  ASSERT_EQ(scene.items.size(), handles.size());
  for (std::size_t i = 0; i < handles.size(); ++i) EXPECT_EQ(scene.items[i].source, handles[i].value) << i;
}

TEST(SceneBuild, BudgetTruncationIsTheSameOnEveryRun) {
  DrawingBuilder b;
  for (std::size_t i = 0; i < 3000; ++i) b.add(testing::line(0, static_cast<double>(i), 1, 0));
  SceneOptions options = SceneOptions::svg_plot(true);
  options.vertex_budget = 2501;  // ends inside a chunk
  const Scene first = testing::build_model(b.drawing, options);
  EXPECT_TRUE(first.truncated);
  EXPECT_EQ(first.items.size(), 1250u);
  for (int run = 0; run < 5; ++run) {
    const Scene again = testing::build_model(b.drawing, options);
    EXPECT_EQ(again.items.size(), first.items.size());
    EXPECT_EQ(again.points, first.points);
  }
}

// The chunked build charges each chunk's vertices in chunk order. Whatever
// the budget (on a chunk boundary, inside a chunk, at or past the total), it
// keeps exactly the lines the one-thread build keeps (the plot-mode build
// takes that path): two vertices a line, the line that would pass the budget
// and every later one refused.
TEST(SceneBuild, ChunkedBudgetKeepsWhatTheOneThreadBuildKeeps) {
  constexpr std::size_t kLines = 3000;  // twelve chunks of 512 vertices
  DrawingBuilder b;
  std::vector<doc::Handle> handles;
  for (std::size_t i = 0; i < kLines; ++i) handles.push_back(b.add(testing::line(0, static_cast<double>(i), 1, 0)));
  struct Case {
    std::uint64_t budget;
    std::size_t items;
    bool truncated;
  };
  const Case cases[] = {
      {512, 256, true},      // the first chunk meets the budget
      {1024, 512, true},     // the first two chunks together meet it
      {1025, 512, true},     // one vertex past two chunks: the next line does not fit
      {2501, 1250, true},    // inside the fifth chunk
      {5999, 2999, true},    // inside the last chunk
      {6000, 3000, false},   // exactly every vertex
      {100'000, 3000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.budget);
    SceneOptions options = SceneOptions::svg_plot(true);
    options.vertex_budget = c.budget;
    const Scene chunked = testing::build_model(b.drawing, options, kModeScreen);
    const Scene single = testing::build_model(b.drawing, options, kModePlot);
    EXPECT_EQ(chunked.items.size(), c.items);
    EXPECT_EQ(chunked.points.size(), 2 * c.items);
    EXPECT_EQ(chunked.truncated, c.truncated);
    EXPECT_EQ(single.items.size(), c.items);
    EXPECT_EQ(single.truncated, c.truncated);
    EXPECT_EQ(chunked.points, single.points);
    ASSERT_FALSE(chunked.items.empty());
    EXPECT_EQ(chunked.items.back().source, handles[c.items - 1].value);
  }
}

// A sheet's viewport builds the model in chunks after the sheet's own records
// have spent part of the budget: each chunk is charged on top of what was
// already spent, so the budget ends at the same line as in a one-thread build.
TEST(SceneBuild, ChunkedBudgetCountsWhatWasSpentBefore) {
  constexpr std::size_t kLines = 3000;
  DrawingBuilder b;
  for (std::size_t i = 0; i < kLines; ++i) b.add(testing::line(0, static_cast<double>(i), 1, 0));
  std::vector<const doc::Entity*> records;
  for (const doc::SharedEntity& record : b.drawing.model) records.push_back(record.get());
  struct Case {
    std::uint64_t spent, budget;
    std::size_t items;
    bool truncated;
  };
  const Case cases[] = {
      {1000, 2501, 750, true},
      {1000, 2024, 512, true},  // two whole chunks fit after what was spent
      {1000, 7000, 3000, false},
      {2501, 2501, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.budget);
    SceneOptions options = SceneOptions::svg_plot(true);
    options.vertex_budget = c.budget;
    const BuildContext context{options};
    std::atomic<std::uint64_t> vertices{c.spent};
    std::atomic<std::uint64_t> nested{0};
    Scene scene;
    build_records_chunked(scene, context, b.drawing, records, default_entity_context(b.drawing, ~std::uint64_t{0}),
                          vertices, nested, kModeScreen, std::nullopt);
    EXPECT_EQ(scene.items.size(), c.items);
    EXPECT_EQ(scene.points.size(), 2 * c.items);
    EXPECT_EQ(scene.truncated, c.truncated);
    if (!c.truncated) {
      EXPECT_EQ(vertices.load(), c.spent + 2 * kLines);
    }
  }
}

// A sheet name that matches a layout only when case is ignored gets that
// layout's paper but none of its records; the exact name gets both.
TEST(ScenePaper, LayoutPaperIgnoresCaseButRecordsNeedTheExactName) {
  DrawingBuilder b;
  doc::Layout layout("Sheet1", 1);
  layout.page_setup.paper_size = {150'000.0, -1.0};
  layout.page_setup.paper_units = 1;
  layout.page_setup.rotated = false;
  layout.page_setup.margins = {1e9, 1e9, 0, 0};
  doc::Entity line{doc::EntityKind{testing::line(0, 0, 5, 5)}, testing::common_on(), doc::Handle{0x50}};
  layout.store.insert(line);
  b.drawing.layouts.push_back(std::move(layout));
  const Scene scene = build_scene(b.drawing, doc::Space::paper("SHEET1"), SceneOptions::svg_plot(true), kModeScreen);
  ASSERT_TRUE(scene.paper.present);
  EXPECT_EQ(scene.paper.size.x, 279.4);  // the larger side is the height when not rotated
  EXPECT_EQ(scene.paper.size.y, 100'000.0);
  EXPECT_EQ(scene.paper.printable_min, (Vec2{0, 0}));  // margins too large: the whole sheet
  EXPECT_TRUE(scene.items.empty());
  const Scene exact = build_scene(b.drawing, doc::Space::paper("Sheet1"), SceneOptions::svg_plot(true), kModeScreen);
  EXPECT_EQ(exact.paper.size, scene.paper.size);
  EXPECT_EQ(exact.items.size(), 1u);
}

// Millimetres per paper unit: inches (0) 25.4; code 2 follows MEASUREMENT
// (1: millimetres, else inches); any other code millimetres. Margins that are
// negative or not finite count as 0.
TEST(ScenePaper, PaperUnitsAndUnusableMargins) {
  struct Case {
    std::uint8_t units;
    std::optional<std::int64_t> measurement;
    double unit_mm;
  };
  const Case cases[] = {{0, 1, 25.4}, {1, 0, 1.0}, {2, 1, 1.0}, {2, 0, 25.4}, {2, std::nullopt, 25.4}, {7, 0, 1.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.units));
    DrawingBuilder b;
    if (c.measurement) b.drawing.header.set("MEASUREMENT", doc::HeaderValue::integer(*c.measurement));
    doc::Layout layout("Sheet1", 1);
    layout.page_setup.paper_size = {254.0, 508.0};
    layout.page_setup.paper_units = c.units;
    layout.page_setup.rotated = false;
    layout.page_setup.margins = {-5.0, std::numeric_limits<double>::quiet_NaN(), 25.4, 50.8};
    b.drawing.layouts.push_back(std::move(layout));
    const SheetPaper paper = scene_paper(b.drawing, "Sheet1");
    ASSERT_TRUE(paper.present);
    EXPECT_EQ(paper.unit_mm, c.unit_mm);
    EXPECT_DOUBLE_EQ(paper.size.x, 254.0 / c.unit_mm);
    EXPECT_EQ(paper.printable_min, (Vec2{0, 0}));
    EXPECT_DOUBLE_EQ(paper.printable_max.x, (254.0 - 25.4) / c.unit_mm);
    EXPECT_DOUBLE_EQ(paper.printable_max.y, (508.0 - 50.8) / c.unit_mm);
  }
}

// Margins that leave a printable area keep it; margins that exactly fill the
// paper's width or height leave none, so the whole sheet is printable.
TEST(ScenePaper, MarginsThatFillThePaperLeaveTheWholeSheet) {
  struct Case {
    std::array<double, 4> margins;  // left, bottom, right, top (mm)
    Vec2 min, max;
  };
  const Case cases[] = {
      {{10, 20, 30, 40}, {10, 20}, {180, 257}},
      {{100, 0, 110, 0}, {0, 0}, {210, 297}},
      {{0, 150, 0, 147}, {0, 0}, {210, 297}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.margins[0]);
    DrawingBuilder b;
    doc::Layout layout("Sheet1", 1);
    layout.page_setup.paper_size = {210.0, 297.0};
    layout.page_setup.paper_units = 1;
    layout.page_setup.rotated = false;
    layout.page_setup.margins = c.margins;
    b.drawing.layouts.push_back(std::move(layout));
    const Scene scene = build_scene(b.drawing, doc::Space::paper("Sheet1"), SceneOptions::svg_plot(true), kModeScreen);
    ASSERT_TRUE(scene.paper.present);
    EXPECT_EQ(scene.paper.printable_min, c.min);
    EXPECT_EQ(scene.paper.printable_max, c.max);
  }
}

}  // namespace
}  // namespace vorn::render
