#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>

#include "builder_p.h"
#include "vorn/base/text.h"
#include "scene_fixture.h"

namespace vorn::render {
namespace {

// One builder over a default drawing with a given budget and plot-style table.
struct BuilderRig {
  doc::Drawing drawing = doc::Drawing::new_default();
  BuildContext context{SceneOptions::svg_plot(true)};
  std::atomic<std::uint64_t> counter{0};
  std::optional<PreparedPlotStyles> prepared;

  SceneBuilder make(std::uint64_t budget = 1'000'000) {
    context.options.vertex_budget = budget;
    return SceneBuilder(context, drawing, counter, nullptr, prepared ? &*prepared : nullptr, kModeScreen);
  }
  void use_table(doc::PlotStyleTable table) {
    prepared = prepare_plot_styles(drawing, std::make_shared<const doc::PlotStyleTable>(std::move(table)));
  }
};

doc::PlotStyleTable colour_table() {
  doc::PlotStyleTable table;
  table.kind = doc::PlotStyleTableKind::ColorDependent;
  table.styles.resize(255);
  return table;
}

TEST(SceneBuilderBudget, RefusedEmissionKeepsItsCountAndMarksTheScene) {
  BuilderRig rig;
  SceneBuilder builder = rig.make(10);
  EntityContext ctx;
  const std::vector<Vec2> twelve(12, Vec2{1, 1});
  EXPECT_FALSE(builder.push_triangles(0, aci_item_color(1), twelve, Affine2{}));
  EXPECT_TRUE(builder.scene.truncated);
  EXPECT_EQ(rig.counter.load(), 12u);  // the refused count stays in the counter
  const std::vector<Vec2> three(3, Vec2{1, 1});
  EXPECT_FALSE(builder.push_triangles(0, aci_item_color(1), three, Affine2{}));
  EXPECT_TRUE(builder.scene.items.empty());
  EXPECT_TRUE(builder.scene.fill_points.empty());
}

TEST(SceneBuilderBudget, ConstructionLinesAndPointsAtTheEdges) {
  BuilderRig rig;
  SceneBuilder builder = rig.make(3);
  EntityContext ctx;
  ctx.transform = Affine2{2, 0, 0, 2, 1, 1};
  builder.push_construction_line(ctx, aci_item_color(1), 1, {1, 1}, {0, 0});
  ASSERT_EQ(builder.scene.items.size(), 1u);
  EXPECT_EQ(rig.counter.load(), 2u);  // a zero direction still counts two vertices
  EXPECT_EQ(builder.scene.items[0].construction_flags, 1u);
  EXPECT_EQ(testing::points_of(builder.scene, 0), (std::vector<Vec2>{{3, 3}, {0, 0}}));
  EXPECT_FALSE(builder.scene.bounds.valid());  // construction lines do not grow the bounds
  builder.push_point(ctx, aci_item_color(1), {std::nan(""), 0});
  ASSERT_EQ(builder.scene.items.size(), 2u);
  EXPECT_TRUE(std::isnan(builder.scene.points[2].x));  // stored, but not in the bounds
  EXPECT_FALSE(builder.scene.bounds.valid());
  EXPECT_FALSE(builder.scene.truncated);
  builder.push_point(ctx, aci_item_color(1), {0, 0});  // the fourth vertex passes the budget of 3
  EXPECT_EQ(builder.scene.items.size(), 2u);
  EXPECT_TRUE(builder.scene.truncated);
}

// A colour-dependent table maps each colour through the style of its colour
// index (the nearest index for true colours); the default style keeps it.
TEST(PlotStyleMapping, ColourDependentStyles) {
  struct Case {
    const char* what;
    ItemColor colour;
    doc::PlotStyle style;  // put at the index of `style_aci`
    std::uint8_t style_aci;
    bool show_lineweights;
    Rgb rgb;
    bool contrast;
    float lineweight;  // given 0.5
  };
  doc::PlotStyle plain;
  doc::PlotStyle half = plain;
  half.screening = 50;
  doc::PlotStyle marked = plain;
  marked.color = Rgb{1, 2, 3};
  doc::PlotStyle heavy = plain;
  heavy.lineweight = 300;
  doc::PlotStyle grey = plain;
  grey.grayscale = true;
  const Case cases[] = {
      {"plain style keeps the contrast flag", aci_item_color(7), plain, 7, false, color::palette()[7], true,
       0.5f},
      {"screening 50 fades black half-way", aci_item_color(7), half, 7, false, {128, 128, 128}, false, 0.5f},
      {"true colour takes the nearest index",
       ItemColor{{250, 250, 250}, false, 0},
       marked,
       7,
       false,
       {1, 2, 3},
       false,
       0.5f},
      {"style lineweight capped at 2.11 mm", aci_item_color(1), heavy, 1, true, color::palette()[1], false,
       2.11f},
      {"lineweights off keep the given one", aci_item_color(1), heavy, 1, false, color::palette()[1], false,
       0.5f},
      {"grayscale of red", ItemColor{{255, 0, 0}, false, 1}, grey, 1, false, {54, 54, 54}, false, 0.5f},
      // Luminance weights 0.7152 for green and 0.0722 for blue: 182.4 and 18.4 of 255.
      {"grayscale of green", ItemColor{{0, 255, 0}, false, 3}, grey, 3, false, {182, 182, 182}, false, 0.5f},
      {"grayscale of blue", ItemColor{{0, 0, 255}, false, 5}, grey, 5, false, {18, 18, 18}, false, 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BuilderRig rig;
    doc::PlotStyleTable table = colour_table();
    table.styles[c.style_aci - 1u] = c.style;
    rig.use_table(table);
    rig.context.options.show_lineweights = c.show_lineweights;
    SceneBuilder builder = rig.make();
    const auto [mapped, weight] = builder.plot_style_for_color(c.colour, 0.5f);
    EXPECT_EQ(mapped.rgb, c.rgb);
    EXPECT_EQ(mapped.contrast, c.contrast);
    EXPECT_EQ(mapped.aci, c.colour.aci);
    EXPECT_FLOAT_EQ(weight, c.lineweight);
  }
}

TEST(PlotStyleMapping, LineStylesBelongToTheNextItem) {
  BuilderRig rig;
  doc::PlotStyleTable table = colour_table();
  table.styles[0].end = doc::LineEnd::Round;
  table.styles[0].fill = doc::FillStyle::Crosshatch;
  rig.use_table(table);
  SceneBuilder builder = rig.make();
  EntityContext ctx;
  const std::vector<Vec2> line{{0, 0}, {1, 0}};
  builder.push_budgeted_polyline(ctx, aci_item_color(2), line, 0.0f);
  builder.push_budgeted_polyline(ctx, aci_item_color(1), line, 0.0f);
  ASSERT_EQ(builder.scene.line_styles.size(), 2u);  // padded for the first item
  EXPECT_EQ(builder.scene.line_styles[0], LineStyle{});
  EXPECT_EQ(builder.scene.line_styles[1], (LineStyle{3, 0, 3}));
}

// A sub-scene builder (clipped references and attributes) starts an empty,
// untruncated scene with the nested-record count, and keeps the counters,
// budget, mode, plot styles, plot-style selection and transparency.
TEST(SceneBuilderSub, StartsAnEmptySceneAndKeepsTheStyleState) {
  BuilderRig rig;
  doc::PlotStyleTable table = colour_table();
  table.styles[0].color = Rgb{1, 2, 3};
  rig.use_table(table);
  rig.context.options.vertex_budget = 5000;
  SceneBuilder builder(rig.context, rig.drawing, rig.counter, nullptr, &*rig.prepared, kModePlot);
  const std::vector<Vec2> line{{0, 0}, {1, 0}};
  builder.push_budgeted_polyline(EntityContext{}, aci_item_color(2), line, 0.0f);
  builder.scene.nested_records = 6;
  builder.scene.truncated = true;
  builder.plot_style_known = true;
  builder.plot_style_index = 4;
  builder.transparency = 90;

  const SceneBuilder sub = builder.sub_builder();
  EXPECT_TRUE(sub.scene.items.empty());
  EXPECT_EQ(sub.scene.nested_records, 6u);
  EXPECT_FALSE(sub.scene.truncated);
  EXPECT_EQ(sub.vertex_counter, &rig.counter);
  EXPECT_EQ(sub.vertex_budget, 5000u);
  EXPECT_EQ(sub.mode, kModePlot);
  EXPECT_TRUE(sub.plot_style_known);
  EXPECT_EQ(sub.plot_style_index, 4u);
  EXPECT_EQ(sub.transparency, 90);
  // Red (ACI 1) takes the table's colour in the sub-scene as in the scene.
  EXPECT_EQ(sub.plot_style_for_color(aci_item_color(1), 0.5f).first.rgb, (Rgb{1, 2, 3}));
}

// Named tables: the entity's plot style by name, ByLayer through its layer
// (the reference's layer for content on layer 0), ByBlock from the reference.
TEST(PlotStyleMapping, NamedStyleOfAnEntity) {
  doc::Drawing drawing = doc::Drawing::new_default();
  doc::Layer a = doc::Layer::named("A");
  a.plot_style = "Thick";
  drawing.layers.push_back(a);
  doc::PlotStyleTable table;
  table.kind = doc::PlotStyleTableKind::Named;
  table.styles.resize(3);
  table.styles[0].name = "Normal";
  table.styles[1].name = "Thick";
  table.styles[2].name = "Thin";
  const PreparedPlotStyles prepared =
      prepare_plot_styles(drawing, std::make_shared<const doc::PlotStyleTable>(table));
  struct Case {
    const char* layer;
    const char* plot_style;
    std::optional<std::string> block_layer;
    bool block_known;
    std::pair<bool, std::uint64_t> expected;
  };
  const Case cases[] = {
      {"0", "ByLayer", "A", false, {true, 1}},           // layer 0 inside a reference on layer A
      {"0", "ByLayer", std::nullopt, false, {true, 0}},  // layer 0's own style, Normal
      {"A", "", std::nullopt, false, {true, 1}},
      {"0", "byblock", std::nullopt, true, {true, 2}},
      {"0", "BYBLOCK", std::nullopt, false, {true, 0}},
      {"0", "\xC2\xA0thin ", std::nullopt, false, {true, 2}},  // trimmed of Unicode space, any case
      {"0", "Missing", std::nullopt, false, {true, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.plot_style);
    EntityContext ctx;
    ctx.drawing = &drawing;
    ctx.block_layer = c.block_layer;
    if (c.block_known) ctx.block_plot_style = 2;
    doc::EntityCommon common = testing::common_on(c.layer);
    common.set_plot_style(c.plot_style);
    EXPECT_EQ(entity_plot_style(prepared, ctx, common), c.expected);
  }
  table.styles[0].name = "Other";
  const PreparedPlotStyles no_normal =
      prepare_plot_styles(drawing, std::make_shared<const doc::PlotStyleTable>(table));
  EntityContext ctx;
  ctx.drawing = &drawing;
  doc::EntityCommon common = testing::common_on("0");
  common.set_plot_style("Missing");
  EXPECT_FALSE(entity_plot_style(no_normal, ctx, common).first);
}

// Each entity's named style is found through an index of the table made once:
// a full table (1024 styles, the most a table keeps) over many entities stays
// linear, and the first style of a name (ASCII case ignored) still holds.
TEST(PlotStyleMapping, ManyNamedStylesOverManyEntities) {
  constexpr std::size_t kStyles = doc::kMaxNamedPlotStyles - 2;
  constexpr std::size_t kLookups = 200000;
  doc::Drawing drawing = doc::Drawing::new_default();
  doc::Layer a = doc::Layer::named("A");
  a.plot_style = "PlotStyleNumber-01020";
  drawing.layers.push_back(a);
  doc::PlotStyleTable table;
  table.kind = doc::PlotStyleTableKind::Named;
  table.styles.resize(kStyles + 2);
  for (std::size_t i = 0; i < kStyles; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "PlotStyleNumber-%05zu", i);
    table.styles[i].name = name;
  }
  table.styles[kStyles].name = "plotstylenumber-00005";  // a later style of a taken name
  table.styles[kStyles + 1].name = "Normal";
  const PreparedPlotStyles prepared =
      prepare_plot_styles(drawing, std::make_shared<const doc::PlotStyleTable>(table));
  EntityContext ctx;
  ctx.drawing = &drawing;
  struct Case {
    const char* layer;
    const char* plot_style;
    std::uint64_t expected;
  };
  const Case cases[] = {{"0", "plotSTYLEnumber-01021", 1021},
                        {"0", "PlotStyleNumber-00005", 5},
                        {"A", "ByLayer", 1020},
                        {"0", "PlotStyleNumber-99999", kStyles + 1}};
  std::uint64_t sum = 0;
  const auto start = std::chrono::steady_clock::now();
  for (std::size_t n = 0; n < kLookups; ++n) {
    const Case& c = cases[n % 4];
    doc::EntityCommon common = testing::common_on(c.layer);
    common.set_plot_style(c.plot_style);
    const auto [known, index] = entity_plot_style(prepared, ctx, common);
    EXPECT_TRUE(known);
    if (index != c.expected) ADD_FAILURE() << c.plot_style << " gave " << index;
    sum += index;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%zu named styles looked up in %.3f s\n", kLookups, seconds);
  EXPECT_EQ(sum, (1021u + 5u + 1020u + kStyles + 1u) * (kLookups / 4));
  // About 0.2 s here alone and 1.4 s under load; a scan of the table per look-up took 15 s.
  EXPECT_LT(seconds, 5.0);
}

TEST(SceneColor, UnknownLayerGivesIndexSevenWithoutContrast) {
  const ItemColor unknown = scene_color(Color::by_layer(), std::nullopt, Color::index(7));
  EXPECT_FALSE(unknown.contrast);
  EXPECT_EQ(unknown.aci, 0u);
  EXPECT_EQ(unknown.rgb, color::palette()[7]);
  const ItemColor by_layer_seven = scene_color(Color::by_layer(), Color::index(7), Color::index(1));
  EXPECT_TRUE(by_layer_seven.contrast);
  const ItemColor by_block = scene_color(Color::by_block(), Color::index(1), Color::index(3));
  EXPECT_EQ(by_block.aci, 3u);
  EXPECT_EQ(by_block.rgb, color::palette()[3]);
  // A block colour that is itself ByLayer or ByBlock (one level only) counts as
  // index 7 with the contrast flag.
  for (const Color indirect : {Color::by_layer(), Color::by_block()}) {
    const ItemColor nested = scene_color(Color::by_block(), Color::index(1), indirect);
    EXPECT_EQ(nested.aci, 7u);
    EXPECT_TRUE(nested.contrast);
  }
}

// Each style's linetype: none without a name or for an unknown one, solid for
// "solid", "continuous" or a linetype without dashes, else the drawing's
// linetype, else the library's for the drawing's measurement.
TEST(PlotStyleMapping, LinetypesOfTheStyles) {
  BuilderRig rig;
  const doc::Linetype own = doc::Linetype::simple("MyDash", "", {2.0, -1.0});
  doc::Linetype plain{"Plain", "", {}};
  // Without a "Continuous" of its own the drawing still maps that name to solid.
  std::vector<doc::Linetype> linetypes;
  for (const doc::Linetype& lt : rig.drawing.linetypes)
    if (!equals_ignoring_ascii_case(lt.name, "continuous")) linetypes.push_back(lt);
  linetypes.push_back(own);
  linetypes.push_back(plain);
  rig.drawing.linetypes = doc::NameTable<doc::Linetype>(std::move(linetypes));
  rig.drawing.header.set("MEASUREMENT", doc::HeaderValue::integer(1));
  doc::PlotStyleTable table = colour_table();
  const char* names[] = {nullptr, "SOLID", "continuous", "mydash", "plain", "dashed", "NoSuch"};
  for (std::size_t i = 0; i < std::size(names); ++i) {
    if (names[i]) table.styles[i].linetype = names[i];
  }
  rig.use_table(table);
  using Kind = PlotLinetype::Kind;
  const auto& entries = rig.prepared->linetypes;
  ASSERT_EQ(entries.size(), 255u);
  const Kind kinds[] = {Kind::None, Kind::Solid, Kind::Solid, Kind::Pattern, Kind::Solid, Kind::Pattern, Kind::None};
  for (std::size_t i = 0; i < std::size(kinds); ++i) EXPECT_EQ(entries[i].kind, kinds[i]) << i;
  EXPECT_EQ(entries[3].linetype, own);
  // The library's DASHED (0.5, -0.25 inch) in millimetres.
  ASSERT_EQ(entries[5].linetype.pattern.size(), 2u);
  EXPECT_NEAR(entries[5].linetype.pattern[0].length, 12.7, 1e-9);
  EXPECT_NEAR(entries[5].linetype.pattern[1].length, -6.35, 1e-9);
}

TEST(SceneBuilderImage, SmallPixelBufferCoversTheEntityAndClipsAtPixelCentres) {
  BuilderRig rig;
  SceneBuilder builder = rig.make();
  doc::Image image;
  image.insertion = {10, 20, 0};
  image.size = {20, 10};
  image.clipping = true;
  image.clip = {{0, 0}, {9, 9}};
  image.fade = 150;
  auto pixels = std::make_shared<PixelBuffer>();
  pixels->width = 10;  // half the entity's stated size
  pixels->height = 5;
  pixels->bytes.assign(10 * 5 * 4, 0);
  EntityContext ctx;
  ctx.intensity = 40;
  ASSERT_TRUE(builder.push_image(ctx, aci_item_color(7), image, pixels));
  EXPECT_EQ(testing::points_of(builder.scene, 0),
            (std::vector<Vec2>{{10, 30}, {30, 30}, {30, 20}, {10, 20}}));
  const SceneImage& out = builder.scene.images.at(0);
  EXPECT_EQ(out.u_step, (Vec2{2, 0}));
  EXPECT_EQ(out.v_step, (Vec2{0, -2}));
  EXPECT_EQ(out.fade, 100u);
  EXPECT_EQ(out.intensity, 40u);
  ASSERT_EQ(out.clip_rings.size(), 1u);
  EXPECT_EQ(out.clip_rings[0], (std::vector<Vec2>{{10.5, 29.5}, {19.5, 29.5}, {19.5, 20.5}, {10.5, 20.5}}));
  // A polygon clip maps each of its points the same way.
  image.clip = {{0, 0}, {9, 0}, {0, 4}};
  ASSERT_TRUE(builder.push_image(ctx, aci_item_color(7), image, pixels));
  ASSERT_EQ(builder.scene.images.size(), 2u);
  EXPECT_EQ(builder.scene.images[1].clip_rings,
            (std::vector<std::vector<Vec2>>{{{10.5, 29.5}, {19.5, 29.5}, {10.5, 25.5}}}));
  image.insertion = {std::numeric_limits<double>::infinity(), 0, 0};
  EXPECT_FALSE(builder.push_image(ctx, aci_item_color(7), image, pixels));
  EXPECT_FALSE(builder.scene.truncated);
}

}  // namespace
}  // namespace vorn::render
