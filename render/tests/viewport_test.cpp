#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <limits>
#include <string>

#include "driver_p.h"
#include "scene_fixture.h"
#include "text_p.h"

namespace vorn::render {
namespace {

doc::Entity viewport_entity(doc::Viewport vp, std::uint64_t handle, std::string layer = "0") {
  return doc::Entity{doc::EntityKind{std::move(vp)}, testing::common_on(std::move(layer)), doc::Handle{handle}};
}

// Plot options under a plot-style table that gives colour 7 a 2 mm lineweight
// with butt ends.
SceneOptions styled_plot_options() {
  auto table = std::make_shared<doc::PlotStyleTable>();
  table->styles.resize(255);
  table->styles[6].lineweight = 200;  // colour 7
  table->styles[6].end = doc::LineEnd::Butt;
  SceneOptions options = SceneOptions::plot(0.001, true, true);
  options.plot_style_table = table;
  return options;
}

struct SheetFixture {
  testing::DrawingBuilder b;
  SheetFixture() {
    b.add(testing::line(-100, 0, 100, 0));  // model space, crosses every viewport
  }
  Scene sheet(std::vector<doc::Entity> records) {
    doc::Layout layout("L", 1);
    for (auto& r : records) layout.store.insert(std::move(r));
    b.drawing.layouts.items_mut().clear();
    b.drawing.layouts.push_back(std::move(layout));
    return build_scene(b.drawing, doc::Space::paper("L"), SceneOptions::svg_plot(true), kModeScreen);
  }
  static doc::Viewport view() { return testing::window_viewport(); }
};

// Rays and construction lines reach every window whatever their base point;
// a line far outside the window does not.
TEST(ViewportWindow, RaysAndConstructionLinesAreAlwaysInTheWindow) {
  const doc::Drawing drawing = doc::Drawing::new_default();
  const Rect window{0, 0, 10, 10};
  doc::BlockSummaryCache cache;
  const doc::Entity ray{doc::Ray{{100, 100, 0}, {-1, 0, 0}}, {}, doc::Handle{0x10}};
  const doc::Entity xline{doc::XLine{{-100, 500, 0}, {0, 1, 0}}, {}, doc::Handle{0x11}};
  const doc::Entity far{testing::line(100, 100, 110, 110), {}, doc::Handle{0x12}};
  EXPECT_TRUE(record_in_window(drawing, ray, window, cache));
  EXPECT_TRUE(record_in_window(drawing, xline, window, cache));
  EXPECT_FALSE(record_in_window(drawing, far, window, cache));
}

TEST(Viewport, ShowsClippedModelSpaceAndFrame) {
  SheetFixture f;
  const Scene scene = f.sheet({viewport_entity(SheetFixture::view(), 0x500)});
  ASSERT_EQ(scene.items.size(), 5u);  // four frame sides, then the content
  EXPECT_EQ(testing::points_of(scene, 0), (std::vector<Vec2>{{40, 45}, {60, 45}}));
  const auto content = testing::points_of(scene, 4);
  ASSERT_EQ(content.size(), 2u);
  EXPECT_NEAR(content[0].x, 40.0, 1e-9);
  EXPECT_NEAR(content[1].x, 60.0, 1e-9);
  EXPECT_NEAR(content[1].y, 50.0, 1e-9);
}

TEST(Viewport, PaperViewportFrozenLayerOffAndBadGeometry) {
  {
    SheetFixture f;
    doc::Viewport paper = SheetFixture::view();
    paper.id = 1;
    EXPECT_TRUE(f.sheet({viewport_entity(paper, 0x500)}).items.empty());
  }
  {
    SheetFixture f;
    doc::Layer frozen = doc::Layer::named("F");
    frozen.frozen = true;
    f.b.drawing.layers.push_back(frozen);
    EXPECT_TRUE(f.sheet({viewport_entity(SheetFixture::view(), 0x500, "F")}).items.empty());
  }
  {
    SheetFixture f;
    doc::Viewport off = SheetFixture::view();
    off.on = false;
    EXPECT_EQ(f.sheet({viewport_entity(off, 0x500)}).items.size(), 4u);
  }
  {
    SheetFixture f;
    doc::Viewport flat = SheetFixture::view();
    flat.view_height = 0;
    EXPECT_EQ(f.sheet({viewport_entity(flat, 0x500)}).items.size(), 4u);
  }
  {
    SheetFixture f;
    doc::Viewport lifted = SheetFixture::view();
    lifted.center.z = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(f.sheet({viewport_entity(lifted, 0x500)}).items.size(), 4u);
  }
  {
    // A layer that is only off does not stop the viewport: its frame on that
    // layer is hidden, the content is drawn.
    SheetFixture f;
    doc::Layer off = doc::Layer::named("Off");
    off.on = false;
    f.b.drawing.layers.push_back(off);
    EXPECT_EQ(f.sheet({viewport_entity(SheetFixture::view(), 0x500, "Off")}).items.size(), 1u);
  }
}

// The gates of one viewport: a never-drawn handle draws nothing; a clip entity
// that is missing, or that is the viewport itself, leaves a rectangular
// viewport; once 2,000,000 nested records are built only the frame is drawn.
TEST(Viewport, HiddenHandleClipFallbackAndNestedRecordLimit) {
  struct Case {
    const char* what;
    bool hidden;
    std::optional<std::uint64_t> clip;
    std::uint64_t nested_before;
    std::size_t items;  // four frame sides, then the content
  };
  const Case cases[] = {
      {"never drawn", true, std::nullopt, 0, 0},
      {"missing clip entity", false, 0x777, 0, 5},
      {"clip entity is the viewport", false, 0x500, 0, 5},
      {"1,999,999 nested records built", false, std::nullopt, 1'999'999, 5},
      {"2,000,000 nested records built", false, std::nullopt, 2'000'000, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SheetFixture f;
    doc::Viewport vp = SheetFixture::view();
    if (c.clip) vp.clip_entity = doc::Handle{*c.clip};
    if (c.hidden) f.b.drawing.hidden_handles.insert(doc::Handle{0x500});
    const doc::Entity record = viewport_entity(vp, 0x500);
    doc::Layout layout("L", 1);
    layout.store.insert(record);
    f.b.drawing.layouts.items_mut().clear();
    f.b.drawing.layouts.push_back(std::move(layout));
    BuildContext context{SceneOptions::svg_plot(true)};
    std::atomic<std::uint64_t> counter{0};
    SceneBuilder builder(context, f.b.drawing, counter, nullptr, nullptr, kModeScreen);
    builder.scene.nested_records = c.nested_before;
    build_viewport(builder, f.b.drawing, record, vp);
    EXPECT_EQ(builder.scene.items.size(), c.items);
  }
}

// Builds one viewport of layout "L" straight through build_viewport; returns
// the item count and the vertices pushed (content clipped away still counts).
std::pair<std::size_t, std::uint64_t> build_one_viewport(doc::Drawing& drawing, const doc::Viewport& vp) {
  const doc::Entity record = viewport_entity(vp, 0x500);
  doc::Layout layout("L", 1);
  layout.store.insert(record);
  drawing.layouts.items_mut().clear();
  drawing.layouts.push_back(std::move(layout));
  BuildContext context{SceneOptions::svg_plot(true)};
  std::atomic<std::uint64_t> counter{0};
  SceneBuilder builder(context, drawing, counter, nullptr, nullptr, kModeScreen);
  build_viewport(builder, drawing, record, vp);
  return {builder.scene.items.size(), counter.load()};
}

// The model window is the box of the viewport rectangle turned back into model
// space, grown by 5 % of its larger side: a record in that box is built (and
// clipped away when it lies outside the viewport), one past it is not built.
TEST(Viewport, TwistedModelWindowDecidesWhatIsBuilt) {
  struct Case {
    const char* what;
    double twist_degrees;
    double x;  // start of a short model line on y = 0
    bool built;
    bool shown;
  };
  // Viewport 20 x 10 at scale 1. At 30 degrees the box reaches x = 11.16, grown
  // by 1.116 to 12.28; without twist it reaches 10, grown by 1 to 11.
  const Case cases[] = {
      {"twisted, inside the viewport", 30, 0.0, true, true},
      {"twisted, outside the viewport inside the grown box", 30, 12.0, true, false},
      {"twisted, past the grown box", 30, 12.5, false, false},
      {"straight, past the grown box", 0, 12.0, false, false},
      {"straight, outside the viewport inside the grown box", 0, 10.9, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::DrawingBuilder b;
    b.add(testing::line(c.x, 0, c.x + 0.05, 0));
    doc::Viewport vp = SheetFixture::view();
    vp.twist = c.twist_degrees * geom::kPi / 180.0;
    const auto [items, vertices] = build_one_viewport(b.drawing, vp);
    vp.on = false;  // the frame alone
    const auto [frame_items, frame_vertices] = build_one_viewport(b.drawing, vp);
    EXPECT_EQ(vertices > frame_vertices, c.built);
    EXPECT_EQ(items, frame_items + (c.shown ? 1u : 0u));
  }
}

// From 512 model-space records on, a screen build without plot styles builds
// the viewport's records in chunks of 256 in parallel: the window filter still
// applies to every chunk and the pieces come out in store order, as serially.
TEST(Viewport, ManyModelRecordsBuildInChunksLikeTheSerialPath) {
  constexpr std::size_t kRecords = 700;
  const auto x_of = [](std::size_t i) { return -17.013 + 0.05 * static_cast<double>(i); };
  testing::DrawingBuilder b;
  for (std::size_t i = 0; i < kRecords; ++i) b.add(testing::line(x_of(i), 0, x_of(i) + 0.01, 0));
  const doc::Viewport vp = SheetFixture::view();  // scale 1: shows x in [-10, 10], builds x in [-11, 11]
  doc::Viewport off = vp;
  off.on = false;
  const auto [frame_items, frame_vertices] = build_one_viewport(b.drawing, off);
  testing::DrawingBuilder one;
  one.add(testing::line(0, 0, 0.01, 0));
  const std::uint64_t per_line = build_one_viewport(one.drawing, vp).second - frame_vertices;
  std::size_t shown = 0;
  std::size_t built = 0;
  for (std::size_t i = 0; i < kRecords; ++i) {
    if (x_of(i) + 0.01 >= -10.0 && x_of(i) <= 10.0) ++shown;
    if (x_of(i) + 0.01 >= -11.0 && x_of(i) <= 11.0) ++built;
  }
  const doc::Entity record = viewport_entity(vp, 0x500);
  BuildContext context{SceneOptions::svg_plot(true)};
  std::atomic<std::uint64_t> counter{0};
  SceneBuilder builder(context, b.drawing, counter, nullptr, nullptr, kModeScreen);
  build_viewport(builder, b.drawing, record, vp);
  ASSERT_EQ(builder.scene.items.size(), frame_items + shown);
  EXPECT_EQ(counter.load(), frame_vertices + built * per_line);
  double last_x = -std::numeric_limits<double>::infinity();
  for (std::size_t item = frame_items; item < builder.scene.items.size(); ++item) {
    const auto points = testing::points_of(builder.scene, item);
    ASSERT_FALSE(points.empty());
    EXPECT_GT(points.front().x, last_x) << "item " << item;
    last_x = points.front().x;
  }
}

// A zoom so small that the viewport's corners map to infinity in model space
// still gives a model window (an unbounded one), so the content is drawn.
TEST(Viewport, CornersBeyondTheDoubleRangeStillShowTheContent) {
  testing::DrawingBuilder b;
  b.add(testing::line(-100, 0, 100, 0));
  doc::Viewport vp = SheetFixture::view();
  vp.width = 2e300;
  vp.height = 1;
  vp.view_height = 1e10;  // scale 1e-10: the corners' x maps to +-infinity
  EXPECT_EQ(build_one_viewport(b.drawing, vp).first, 5u);  // four frame sides, then the content
}

// Plot-style strokes seen through a viewport are widened in paper units: the
// sheet's paper-unit kind (0 inches, 1 millimetres) or, when unset, MEASUREMENT
// (1 millimetres, anything else inches) turns the style's 2 mm into them.
TEST(Viewport, StyledStrokeWidthFollowsThePaperUnits) {
  struct Case {
    std::uint8_t paper_units;
    std::optional<std::int64_t> measurement;
    double width;  // on paper
  };
  const Case cases[] = {{0, 1, 2.0 / 25.4}, {1, 0, 2.0}, {2, 1, 2.0}, {2, 0, 2.0 / 25.4}, {2, std::nullopt, 2.0 / 25.4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << int{c.paper_units} << " / " << c.measurement.value_or(-1));
    SheetFixture f;
    f.b.drawing.header.remove("MEASUREMENT");
    if (c.measurement) f.b.drawing.header.set("MEASUREMENT", doc::HeaderValue::integer(*c.measurement));
    doc::Layout layout("L", 1);
    layout.page_setup.paper_units = c.paper_units;
    layout.store.insert(viewport_entity(SheetFixture::view(), 0x500));
    f.b.drawing.layouts.items_mut().clear();
    f.b.drawing.layouts.push_back(std::move(layout));
    const SceneOptions options = styled_plot_options();
    const Scene scene = build_scene(f.b.drawing, doc::Space::paper("L"), options, kModePlot);
    ASSERT_EQ(scene.items.size(), 5u);  // four frame sides, then the content
    const SceneItem& content = scene.items[4];
    ASSERT_EQ(content.kind, SceneItemKind::Triangles);
    SceneBounds box;
    for (const Vec2 p : scene.item_points(content)) box.add(p);
    EXPECT_NEAR(box.max_y - box.min_y, c.width, 1e-9);
    EXPECT_NEAR(box.max_x - box.min_x, 20.0, 1e-9);  // butt ends: cut at the viewport's sides
  }
}

// A layout's own records get their plot-style strokes on the sheet too, not
// only viewport content: a 2 mm line with butt ends becomes a band 2 mm wide
// in the sheet's paper units, cut at the line's ends.
TEST(Viewport, LayoutRecordsGetTheirStyledStrokesInPaperUnits) {
  struct Case {
    std::uint8_t paper_units;
    double width;  // on paper
  };
  const Case cases[] = {{0, 2.0 / 25.4}, {1, 2.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int{c.paper_units});
    SheetFixture f;
    doc::Layout layout("L", 1);
    layout.page_setup.paper_units = c.paper_units;
    layout.store.insert(
        doc::Entity{doc::EntityKind{testing::line(10, 5, 30, 5)}, testing::common_on(), doc::Handle{0x500}});
    f.b.drawing.layouts.items_mut().clear();
    f.b.drawing.layouts.push_back(std::move(layout));
    const SceneOptions options = styled_plot_options();
    const Scene scene = build_scene(f.b.drawing, doc::Space::paper("L"), options, kModePlot);
    ASSERT_EQ(scene.items.size(), 1u);
    const SceneItem& line = scene.items[0];
    ASSERT_EQ(line.kind, SceneItemKind::Triangles);
    EXPECT_EQ(line.lineweight, 0.0f);
    EXPECT_TRUE(scene.line_styles.empty());
    SceneBounds box;
    for (const Vec2 p : scene.item_points(line)) box.add(p);
    EXPECT_NEAR(box.min_x, 10.0, 1e-9);
    EXPECT_NEAR(box.max_x, 30.0, 1e-9);
    EXPECT_NEAR(box.min_y, 5.0 - c.width / 2.0, 1e-9);
    EXPECT_NEAR(box.max_y, 5.0 + c.width / 2.0, 1e-9);
  }
}

// A handle held by more than one layout takes the paper units of the first,
// and a clip entity is found in the first layout that holds it, with enough
// layouts that the layout of a handle comes from an index.
TEST(Viewport, FirstLayoutHoldingTheHandleGivesUnitsAndClipEntity) {
  for (const bool clipped : {false, true}) {
    SCOPED_TRACE(clipped);
    SheetFixture f;
    f.b.drawing.header.remove("MEASUREMENT");
    f.b.drawing.layouts.items_mut().clear();
    constexpr std::size_t kLayouts = 12;
    doc::Viewport vp = SheetFixture::view();
    if (clipped) vp.clip_entity = doc::Handle{0x600};
    doc::Circle small;
    small.center = {50, 50, 0};
    small.radius = 2;
    doc::Circle large = small;
    large.radius = 5;
    for (std::size_t i = 0; i < kLayouts; ++i) {
      doc::Layout layout("L" + std::to_string(i), static_cast<std::int32_t>(i + 1));
      layout.page_setup.paper_units = i == 2 ? 1 : 0;
      // The viewport's handle is also held by layout 2 (millimetres); the
      // clip circle's by layouts 3 (radius 2) and 7 (radius 5).
      if (i == 2)
        layout.store.insert(
            doc::Entity{doc::EntityKind{testing::line(0, 0, 1, 1)}, testing::common_on(), doc::Handle{0x500}});
      if (i == 3 || i == 7)
        layout.store.insert(doc::Entity{doc::EntityKind{i == 3 ? small : large}, testing::common_on(),
                                        doc::Handle{0x600}});
      if (i == kLayouts - 1) layout.store.insert(viewport_entity(vp, 0x500));
      f.b.drawing.layouts.push_back(std::move(layout));
    }
    const SceneOptions options = styled_plot_options();
    const Scene scene =
        build_scene(f.b.drawing, doc::Space::paper("L" + std::to_string(kLayouts - 1)), options, kModePlot);
    // Four frame sides and the content, or only the content cut to the circle.
    ASSERT_EQ(scene.items.size(), clipped ? 1u : 5u);
    const SceneItem& content = scene.items.back();
    ASSERT_EQ(content.kind, SceneItemKind::Triangles);
    SceneBounds box;
    for (const Vec2 p : scene.item_points(content)) box.add(p);
    EXPECT_NEAR(box.max_y - box.min_y, 2.0, 1e-9);  // 2 mm wide: the units of layout 2
    EXPECT_NEAR(box.max_x - box.min_x, clipped ? 4.0 : 20.0, 1e-9);
  }
}

// Plotting every sheet of a drawing with many layouts, each with viewports,
// looks up each viewport's layout once per viewport: linear in the drawing.
TEST(Viewport, EverySheetOfManyLayoutsBuildsInLinearTime) {
  SheetFixture f;
  f.b.drawing.layouts.items_mut().clear();
  constexpr std::size_t kLayouts = 4000;
  constexpr std::size_t kViewports = 16;
  doc::Viewport off = SheetFixture::view();
  off.on = false;  // frame only: the lookups, not the content, are timed
  off.clip_entity = doc::Handle{0x10};  // looked for in every space, found in none
  std::uint64_t handle = 0x1000;
  for (std::size_t i = 0; i < kLayouts; ++i) {
    doc::Layout layout("L" + std::to_string(i), static_cast<std::int32_t>(i + 1));
    for (std::size_t v = 0; v < kViewports; ++v) layout.store.insert(viewport_entity(off, handle++));
    f.b.drawing.layouts.push_back(std::move(layout));
  }
  const auto start = std::chrono::steady_clock::now();
  std::size_t items = 0;
  for (std::size_t i = 0; i < kLayouts; ++i)
    items += build_scene(f.b.drawing, doc::Space::paper("L" + std::to_string(i)), SceneOptions::svg_plot(true),
                         kModeScreen)
                 .items.size();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%zu sheets built in %.3f s\n", kLayouts, seconds);
  EXPECT_EQ(items, kLayouts * kViewports * 4);
  // About 1.5 s here; a walk of every layout per viewport took 20 s and more.
  EXPECT_LT(seconds, 9.5);
}

TEST(Viewport, FrozenInViewportHidesContent) {
  SheetFixture f;
  doc::Viewport vp = SheetFixture::view();
  vp.frozen_layers = {"0"};
  EXPECT_EQ(f.sheet({viewport_entity(vp, 0x500)}).items.size(), 4u);
}

// A viewport's frozen layers and colour overrides are looked up by name once
// per entity: many of each over many model entities stay linear, with the
// case-insensitive match and the first override of a name kept.
TEST(Viewport, ManyFrozenLayersAndColourOverridesOverManyEntities) {
  constexpr int kNames = 40000;
  constexpr int kEntities = 40000;
  SheetFixture f;
  auto name = [](char prefix, int i) {
    char text[16];
    std::snprintf(text, sizeof text, "%c%04d", prefix, i);
    return std::string(text);
  };
  doc::Viewport vp = SheetFixture::view();
  for (int i = 0; i < kNames; ++i) {
    vp.frozen_layers.push_back(name('F', i));
    vp.color_overrides.emplace_back(name('C', i), color::Color::index(5));
  }
  vp.color_overrides.emplace_back("c0007", color::Color::index(3));  // a later override of a name does not hold
  for (int i = 0; i < kEntities; ++i) f.b.add(testing::line(0, 0, 1, 1), testing::common_on("Z0001"));
  f.b.add(testing::line(0, 0, 2, 2), testing::common_on("f0123"));  // frozen in the viewport
  f.b.add(testing::line(0, 0, 3, 3), testing::common_on("C0007"));  // drawn in colour 5
  const auto start = std::chrono::steady_clock::now();
  const Scene scene = f.sheet({viewport_entity(vp, 0x500)});
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("viewport over %d entities built in %.3f s\n", kEntities, seconds);
  // Four frame sides, the fixture's line, the entities and the overridden line.
  ASSERT_EQ(scene.items.size(), 4u + 1u + kEntities + 1u);
  const SceneItem& last = scene.items.back();
  const auto blue = color::palette()[5];
  EXPECT_EQ(last.rgb, (std::array<std::uint8_t, 3>{blue.r, blue.g, blue.b}));
  // About 0.3 s here; scanning both lists per entity took 4.8 s.
  EXPECT_LT(seconds, 2.5);
}

TEST(Viewport, OnlyTheFirst256AreDrawn) {
  SheetFixture f;
  std::vector<doc::Entity> records;
  for (std::uint64_t i = 0; i < 300; ++i) records.push_back(viewport_entity(SheetFixture::view(), 0x500 + i));
  EXPECT_EQ(f.sheet(std::move(records)).items.size(), 256u * 5u);
}

// A 3-D polyline or a spline bounds a viewport only when closed, by its flag
// or by its ends meeting; a polyline gives its vertices' x and y.
TEST(Viewport, ClipRingsOfPolylinesAndSplines) {
  auto ring_of = [](doc::EntityKind kind) {
    return clip_ring_from_entity(doc::Entity{std::move(kind), testing::common_on(), doc::Handle{0x600}});
  };
  doc::Polyline3d poly{{{0, 0, 5}, {4, 0, 5}, {4, 3, 5}}, true};
  const auto flagged = ring_of(poly);
  ASSERT_TRUE(flagged.has_value());
  EXPECT_EQ(*flagged, (std::vector<Vec2>{{0, 0}, {4, 0}, {4, 3}}));
  poly.closed = false;
  EXPECT_FALSE(ring_of(poly).has_value());
  poly.vertices.push_back({0, 0, 1});
  const auto met = ring_of(poly);
  ASSERT_TRUE(met.has_value());
  EXPECT_EQ(*met, (std::vector<Vec2>{{0, 0}, {4, 0}, {4, 3}}));
  EXPECT_FALSE(ring_of(doc::Polyline3d{}).has_value());

  doc::Spline square;
  square.degree = 1;
  square.control_points = {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}};
  square.knots = {0, 0, 1, 2, 3, 4, 4};
  const auto loop = ring_of(square);
  ASSERT_TRUE(loop.has_value());
  EXPECT_GE(loop->size(), 4u);
  // The tessellated square: every point on its sides, points near every corner.
  for (const Vec2 p : *loop)
    EXPECT_LT(std::min({p.x, 4 - p.x, p.y, 4 - p.y}), 1e-9) << p.x << ", " << p.y;
  for (const Vec2 corner : {Vec2{4, 0}, Vec2{4, 4}, Vec2{0, 4}}) {
    double nearest = std::numeric_limits<double>::infinity();
    for (const Vec2 p : *loop) nearest = std::min(nearest, distance(p, corner));
    EXPECT_LT(nearest, 0.1) << corner.x << ", " << corner.y;
  }
  doc::Spline open = square;
  open.control_points.pop_back();
  open.knots = {0, 0, 1, 2, 3, 3};
  EXPECT_FALSE(ring_of(open).has_value());
  open.closed = true;
  EXPECT_TRUE(ring_of(open).has_value());
  doc::Spline too_high = square;
  too_high.degree = 65;
  EXPECT_FALSE(ring_of(too_high).has_value());
}

TEST(Viewport, ClipEntityGivesARegion) {
  SheetFixture f;
  doc::Viewport vp = SheetFixture::view();
  vp.clip_entity = doc::Handle{0x600};
  doc::Circle circle;
  circle.center = {50, 50, 0};
  circle.radius = 5;
  std::vector<doc::Entity> records{viewport_entity(vp, 0x500),
                                   doc::Entity{doc::EntityKind{circle}, testing::common_on(), doc::Handle{0x600}}};
  const Scene scene = f.sheet(std::move(records));
  // No frame; the content is cut to the circle; the circle itself is drawn.
  ASSERT_EQ(scene.items.size(), 2u);
  const auto pts = testing::points_of(scene, 0);
  EXPECT_NEAR(pts.front().x, 45.0, 1e-9);
  EXPECT_NEAR(pts.back().x, 55.0, 1e-9);
}

// PSLTSCALE: dashes seen through a viewport keep their paper length (1) or
// shrink with the viewport's zoom (0).
TEST(Viewport, PsltscaleKeepsDashesInPaperUnits) {
  // -1 stands for a header without PSLTSCALE, which counts as 1.
  for (const std::int64_t psltscale : {1, 0, -1}) {
    SCOPED_TRACE(psltscale);
    SheetFixture f;
    f.b.drawing.linetypes.push_back(doc::Linetype::simple("Dash1", "", {1.0, -1.0}));
    doc::EntityCommon dashed = testing::common_on();
    dashed.linetype = "Dash1";
    f.b.add(testing::line(-10, 1, 10, 1), dashed);
    if (psltscale < 0) f.b.drawing.header.remove("PSLTSCALE");
    else f.b.drawing.header.set("PSLTSCALE", doc::HeaderValue::integer(psltscale));
    f.b.drawing.header.set("LTSCALE", doc::HeaderValue::real(1.0));
    doc::Viewport vp = SheetFixture::view();
    vp.view_height = 20;  // half size on paper
    const Scene scene = f.sheet({viewport_entity(vp, 0x500)});
    double longest = 0.0;
    for (std::size_t i = 4; i < scene.items.size(); ++i) {
      const auto pts = testing::points_of(scene, i);
      if (pts.size() == 2 && std::fabs(pts[0].y - 50.5) < 1e-9)
        longest = std::max(longest, distance(pts[0], pts[1]));
    }
    EXPECT_NEAR(longest, psltscale != 0 ? 1.0 : 0.5, 1e-9);
  }
}

// A viewport's annotation scale overrides the one its zoom gives only when the
// two differ by more than 1e-9 (relative); an annotative reference of the unit
// line is drawn at the scale in force. Zoomed to 1:2 (view height 20), the zoom
// gives 2 and a viewport scale of 2:1 overrides it with 0.5: the unit line is
// 0.5 long in the model and 0.25 on paper.
TEST(Viewport, AnnotationScaleOverridesOnlyAwayFromTheZoom) {
  const doc::AnnoScale one{"1:1", 1, 1};
  const doc::AnnoScale half{"1:2", 1, 2};
  const doc::AnnoScale near{"Near", 1, 1 + 1e-10};
  const doc::AnnoScale far{"Far", 1, 1 + 1e-8};
  const doc::AnnoScale two_one{"2:1", 2, 1};
  struct Case {
    std::optional<std::string> scale_name;
    double end_x;  // paper x of the line's end; the line starts at the viewport's centre
    double view_height = 10.0;
  };
  const Case cases[] = {{std::nullopt, 51.0},     {"1:2", 52.0},          {"near", 51.0},
                        {"Far", 51.0 + 1e-8},     {"Missing", 51.0},      {std::nullopt, 51.0, 20.0},
                        {"1:2", 51.0, 20.0},      {"2:1", 50.25, 20.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scale_name.value_or("none") + " at view height " + std::to_string(c.view_height));
    doc::Drawing drawing = doc::Drawing::new_default();
    drawing.header.remove("ANNOALLVISIBLE");
    drawing.annotation_scales = {one, half, near, far, two_one};
    doc::Block block;
    block.name = "U";
    block.store.insert(
        doc::Entity{doc::EntityKind{testing::line(0, 0, 1, 0)}, testing::common_on(), doc::Handle{0x10}});
    drawing.blocks.insert(std::move(block));
    doc::Insert insert;
    insert.block_name = "U";
    doc::EntityCommon common = testing::common_on();
    common.set_annotation_scales({one, half, far, two_one});
    drawing.model.insert(doc::Entity{doc::EntityKind{std::move(insert)}, std::move(common), doc::Handle{0x200}});
    doc::Viewport vp = SheetFixture::view();
    vp.annotation_scale = c.scale_name;
    vp.view_height = c.view_height;
    const doc::Entity record = viewport_entity(vp, 0x500);
    doc::Layout layout("L", 1);
    layout.store.insert(record);
    drawing.layouts.items_mut().clear();
    drawing.layouts.push_back(std::move(layout));
    BuildContext context{SceneOptions::svg_plot(true)};
    std::atomic<std::uint64_t> counter{0};
    SceneBuilder builder(context, drawing, counter, nullptr, nullptr, kModeScreen);
    build_viewport(builder, drawing, record, vp);
    ASSERT_EQ(builder.scene.items.size(), 5u);  // four frame sides, then the content
    const auto content = testing::points_of(builder.scene, 4);
    ASSERT_EQ(content.size(), 2u);
    EXPECT_NEAR(content[1].x, c.end_x, 1e-12);
    EXPECT_EQ(content[1].y, 50.0);
  }
}

// A viewport whose content the options skip keeps its frame.
TEST(Viewport, SkippedContentKeepsTheFrame) {
  SheetFixture f;
  doc::Layout layout("L", 1);
  layout.store.insert(viewport_entity(SheetFixture::view(), 0x500));
  f.b.drawing.layouts.items_mut().clear();
  f.b.drawing.layouts.push_back(std::move(layout));
  SceneOptions options = SceneOptions::svg_plot(true);
  options.skip_viewport_content = doc::Handle{0x500};
  EXPECT_EQ(build_scene(f.b.drawing, doc::Space::paper("L"), options, kModeScreen).items.size(), 4u);
  options.skip_viewport_content = doc::Handle{0x501};
  EXPECT_EQ(build_scene(f.b.drawing, doc::Space::paper("L"), options, kModeScreen).items.size(), 5u);
}

// Clip rings from boundary entities: closed outlines only.
TEST(ClipRingFromEntity, ClosedOutlinesOnly) {
  auto record = [](doc::EntityKind kind) {
    return doc::Entity{std::move(kind), testing::common_on(), doc::Handle{1}};
  };
  doc::Circle circle;
  circle.radius = 10;
  const auto circle_ring = clip_ring_from_entity(record(circle));
  ASSERT_TRUE(circle_ring);
  EXPECT_EQ(circle_ring->size(), 50u);
  doc::LwPolyline open;
  open.vertices = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  EXPECT_FALSE(clip_ring_from_entity(record(open)));
  doc::LwPolyline flagged = open;  // the closed flag closes it whatever its ends
  flagged.closed = true;
  EXPECT_TRUE(clip_ring_from_entity(record(flagged)));
  doc::LwPolyline ends_meet = open;
  ends_meet.vertices.push_back({0, 1e-10});
  EXPECT_TRUE(clip_ring_from_entity(record(ends_meet)));
  ends_meet.vertices.back() = {0, 1e-9};  // ends exactly the tolerance apart still meet
  EXPECT_TRUE(clip_ring_from_entity(record(ends_meet)));
  ends_meet.vertices.back() = {0, 2e-9};
  EXPECT_FALSE(clip_ring_from_entity(record(ends_meet)));
  doc::Ellipse half;
  half.major_axis = {5, 0, 0};
  half.ratio = 0.5;
  half.end_param = geom::kPi;
  EXPECT_FALSE(clip_ring_from_entity(record(half)));
  half.end_param = geom::kTwoPi;
  EXPECT_TRUE(clip_ring_from_entity(record(half)));
  EXPECT_FALSE(clip_ring_from_entity(record(testing::line(0, 0, 1, 1))));
}

// In plot builds viewport content carries its layer number through the clip
// into the sheet's layer list, and its source word is cleared.
TEST(Viewport, PlotBuildsListTheLayersOfViewportContent) {
  SheetFixture f;
  f.b.drawing.layers.push_back(doc::Layer::named("Walls"));
  f.b.add(testing::line(-100, 1, 100, 1), testing::common_on("walls"));
  doc::Layout layout("L", 1);
  layout.store.insert(viewport_entity(SheetFixture::view(), 0x500));
  f.b.drawing.layouts.items_mut().clear();
  f.b.drawing.layouts.push_back(std::move(layout));
  const Scene scene =
      build_scene(f.b.drawing, doc::Space::paper("L"), SceneOptions::plot(0.001, true, true), kModePlot);
  ASSERT_EQ(scene.items.size(), 6u);  // four frame sides, then the two lines
  const auto zero = static_cast<std::uint32_t>(*f.b.drawing.layers.find_index("0"));
  const auto walls = static_cast<std::uint32_t>(*f.b.drawing.layers.find_index("Walls"));
  EXPECT_EQ(scene.item_layers, (std::vector<std::uint32_t>{zero, zero, zero, zero, zero, walls}));
  EXPECT_EQ(scene.items[0].source, 0x500u);
  EXPECT_EQ(scene.items[5].source, 0u);
}

// In a plot build the outline glyphs of viewport content are linked to the
// triangles items that fill them once clipping has copied those items to the
// sheet; a glyph whose fill the clip changed is marked as having none.
TEST(Viewport, PlotBuildsLinkOutlineGlyphsToTheirFills) {
  for (const double x : {-3.0, 7.0}) {
    SCOPED_TRACE(x);
    SheetFixture f;
    doc::TextStyle style;
    style.name = "Sans";
    style.font = "DejaVuSans.ttf";
    f.b.drawing.text_styles.push_back(style);
    if (layout_text_line(text_style_by_name(f.b.drawing, "Sans"), "H", {}).glyphs.empty())
      GTEST_SKIP() << "DejaVuSans.ttf is not installed";
    doc::Text text;
    text.text = "HH";
    text.style = "Sans";
    text.height = 2.0;
    text.insertion = {x, 1.0, 0.0};
    f.b.add(text);
    doc::Layout layout("L", 1);
    layout.store.insert(viewport_entity(SheetFixture::view(), 0x500));
    f.b.drawing.layouts.items_mut().clear();
    f.b.drawing.layouts.push_back(std::move(layout));
    const Scene scene =
        build_scene(f.b.drawing, doc::Space::paper("L"), SceneOptions::plot(0.001, true, true), kModePlot);
    ASSERT_EQ(scene.item_layers.size(), scene.items.size());
    ASSERT_EQ(scene.glyphs.size(), 2u);
    std::size_t linked = 0;
    for (const SceneGlyph& glyph : scene.glyphs) {
      ASSERT_NE(glyph.item, kGlyphUnlinked);
      if (glyph.item == kGlyphNoItem) continue;
      ++linked;
      ASSERT_LT(glyph.item, scene.items.size());
      EXPECT_EQ(scene.items[glyph.item].kind, SceneItemKind::Triangles);
      EXPECT_EQ(scene.items[glyph.item].count, glyph.fill_count);
    }
    // Wholly inside the viewport both glyphs keep their fills; across its
    // right edge at x 10 the second one is cut.
    EXPECT_EQ(linked, x < 0 ? 2u : 1u);
    for (std::size_t i = 4; i < scene.items.size(); ++i) EXPECT_EQ(scene.items[i].source, 0u) << i;
  }
}

}  // namespace
}  // namespace vorn::render
