/*
 * Checks how a block reference, the holder, turns its parent's drawing context into the child
 * context that its content is drawn in, and how the records embedded in it are then drawn or
 * refused. The first three tests build a parent context, derive a child from it and compare the
 * resolved layer, colour, linetype, lineweight, scale and transform. The last two hand a short
 * record list to a scene builder and read the item count, nested-record count and truncation mark
 * from its scene. Limits are reached by presetting depth or counters, so one or two records are
 * enough to cross them.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "builder_p.h"
#include "dispatch_p.h"
#include "scene_fixture.h"

namespace vorn::render {
namespace {

// What "by block" values of nested content resolve to, from the holder and
// the parent context.
TEST(NestedEntityContext, HolderPropertiesPassDown) {
  doc::Drawing drawing = doc::Drawing::new_default();
  doc::Layer walls = doc::Layer::named("Walls");
  walls.color = Color::index(3);
  walls.linetype = "Hidden";
  walls.lineweight = doc::Lineweight::value(50);
  drawing.layers.push_back(walls);
  EntityContext parent = default_entity_context(drawing, 9);
  // The parent's block values differ from those of Walls and from the missing-layer results, so
  // each expected value shows which source it was resolved from.
  parent.block_colour = Color::index(1);
  parent.block_linetype = "Dashed";
  parent.block_lineweight = doc::Lineweight::value(18);
  parent.linetype_scale = 2.0;
  parent.transform = Affine2{2, 0, 0, 2, 10, 0};
  // The fields from layer to the first linetype_scale describe the holder; block_layer and those
  // after it are what the child context must contain.
  struct Case {
    const char* what;
    const char* layer;
    Color colour;
    const char* linetype;
    doc::Lineweight lineweight;
    double linetype_scale;
    std::optional<std::string> block_layer;
    Color block_colour;
    std::string block_linetype;
    doc::Lineweight block_lineweight;
    // Product of the parent's scale 2.0 and the holder's own: 0.5 gives 1.0 and 3.0 gives 6.0. A
    // holder scale of 0 or NaN counts as 1, which leaves 2.0.
    double scale;
  };
  // A layer missing from the drawing still passes its name down, while its colour, linetype and
  // lineweight fall back to index 7, Continuous and the default weight.
  const Case cases[] = {
      {"by block on layer 0 keeps the parent's", "0", Color::by_block(), "BYBLOCK",
       doc::Lineweight::by_block(), 0.5, std::nullopt, Color::index(1), "Dashed", doc::Lineweight::value(18),
       1.0},
      {"by layer on Walls", "Walls", Color::by_layer(), "ByLayer", doc::Lineweight::by_layer(), 0.0, "Walls",
       Color::index(3), "Hidden", doc::Lineweight::value(50), 2.0},
      {"by layer on a missing layer", "Nowhere", Color::by_layer(), "ByLayer", doc::Lineweight::by_layer(),
       std::nan(""), "Nowhere", Color::index(7), "Continuous", doc::Lineweight::default_weight(), 2.0},
      {"own values", "", Color::index(5), "Center", doc::Lineweight::value(70), 3.0, "", Color::index(5),
       "Center", doc::Lineweight::value(70), 6.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    doc::EntityCommon common = testing::common_on(c.layer);
    common.color = c.colour;
    common.linetype = c.linetype;
    common.lineweight = c.lineweight;
    common.linetype_scale = c.linetype_scale;
    const doc::Entity holder{doc::EntityKind{doc::Insert{}}, common, doc::Handle{0x30}};
    const EntityContext child = nested_entity_context(parent, holder, Affine2{1, 0, 0, 1, 1, 1});
    EXPECT_EQ(child.block_layer, c.block_layer);
    EXPECT_EQ(child.block_colour, c.block_colour);
    EXPECT_EQ(child.block_linetype, c.block_linetype);
    EXPECT_EQ(child.block_lineweight, c.block_lineweight);
    EXPECT_EQ(child.linetype_scale, c.scale);
    EXPECT_EQ(child.depth, 1u);
    EXPECT_EQ(child.source, 9u);
    // The local move takes the origin to (1, 1), then the parent doubles it and adds (10, 0),
    // giving (12, 2). The opposite order would give (11, 1).
    EXPECT_EQ(child.transform.apply_point({0, 0}), (Vec2{12, 2}));  // parent after local
  }
}

// A reference on layer "0" passes down the block layer it was given, so its
// layer-0 content stays on the outer reference's layer.
TEST(NestedEntityContext, LayerZeroHolderPassesTheParentsBlockLayer) {
  doc::Drawing drawing = doc::Drawing::new_default();
  EntityContext parent = default_entity_context(drawing, 9);
  // With no block layer in the parent, the same kind of holder passes down none, as the first
  // table case above shows.
  parent.block_layer = "Walls";
  const doc::Entity holder{doc::EntityKind{doc::Insert{}}, testing::common_on("0"), doc::Handle{0x30}};
  EXPECT_EQ(nested_entity_context(parent, holder, Affine2::identity()).block_layer, std::optional<std::string>("Walls"));
}

// The child maps content points first by the local transform, then by the
// parent's: a turned and scaled parent over a sheared and moved local.
TEST(NestedEntityContext, ChildTransformIsTheParentAfterTheLocal) {
  doc::Drawing drawing = doc::Drawing::new_default();
  EntityContext parent = default_entity_context(drawing, 9);
  parent.transform = Affine2{0, 2, -2, 0, 10, 5};
  const Affine2 local{1, 0, 1, 1, 3, 4};
  const doc::Entity holder{doc::EntityKind{doc::Insert{}}, testing::common_on("0"), doc::Handle{0x30}};
  const EntityContext child = nested_entity_context(parent, holder, local);
  // Three points that are not on one line settle an affine map, so the first three already fix the
  // move, turn and shear; the fourth is a further sample.
  for (const Vec2 p : {Vec2{0, 0}, Vec2{1, 0}, Vec2{0, 1}, Vec2{-2.5, 7}}) {
    SCOPED_TRACE(::testing::Message() << p.x << "," << p.y);
    // Applying the two maps one after the other gives the expected point without relying on the
    // composed matrix under test.
    const Vec2 want = parent.transform.apply_point(local.apply_point(p));
    const Vec2 got = child.transform.apply_point(p);
    // The composed matrix may round differently from two separate steps, so a few units in the
    // last place are allowed.
    EXPECT_DOUBLE_EQ(got.x, want.x);
    EXPECT_DOUBLE_EQ(got.y, want.y);
  }
}

// Embedded records draw in a child context, up to depth 15 of the holder.
TEST(NestedEntityContext, EmbeddedRecordsStopBelowDepthSixteen) {
  doc::Drawing drawing = doc::Drawing::new_default();
  BuildContext build{SceneOptions::svg_plot(true)};
  std::atomic<std::uint64_t> counter{0};
  const doc::Entity holder{doc::EntityKind{doc::Insert{}}, testing::common_on("0"), doc::Handle{0x30}};
  const std::vector<doc::Entity> records{
      doc::Entity{doc::EntityKind{testing::line(0, 0, 1, 0)}, testing::common_on("0"), doc::Handle{0x31}}};
  for (const auto& [depth, items] : {std::pair<std::uint64_t, std::size_t>{15, 1}, {16, 0}}) {
    SCOPED_TRACE(depth);
    // A new builder for each depth starts with an empty scene. The null after the vertex counter
    // means that no shared nested-record counter takes part.
    SceneBuilder builder(build, drawing, counter, nullptr, nullptr, kModeScreen);
    EntityContext context = default_entity_context(drawing, 9);
    context.depth = depth;
    build_embedded_records(builder, context, holder, records, 0);
    EXPECT_EQ(builder.scene.items.size(), items);
    // A record refused for its depth is not counted as nested either.
    EXPECT_EQ(builder.scene.nested_records, items);
  }
}

// Each embedded record counts against the budgets first: a spent vertex
// budget or a passed nested-record limit (shared counter or the scene's own
// count) ends the list with the scene marked truncated.
TEST(NestedEntityContext, EmbeddedRecordsStopAtTheBudgets) {
  doc::Drawing drawing = doc::Drawing::new_default();
  BuildContext build{SceneOptions::svg_plot(true)};
  const doc::Entity holder{doc::EntityKind{doc::Insert{}}, testing::common_on("0"), doc::Handle{0x30}};
  const std::vector<doc::Entity> records{
      doc::Entity{doc::EntityKind{testing::line(0, 0, 1, 0)}, testing::common_on("0"), doc::Handle{0x31}},
      doc::Entity{doc::EntityKind{testing::line(0, 1, 1, 1)}, testing::common_on("0"), doc::Handle{0x32}}};
  struct Case {
    const char* what;
    bool spent_vertices;
    std::optional<std::uint64_t> shared_before;  // the shared nested counter's value, or none
    std::uint64_t own_before;                     // the scene's nested_records before the list
    std::size_t items;
    bool truncated;
  };
  // Reaching the limit is allowed, passing it is not: from one below, the first record brings the
  // count to the limit and is drawn, and the second ends the list. Starting at the limit, not even
  // the first is drawn.
  const Case cases[] = {
      {"within every budget", false, 0, 0, 2, false},
      {"vertex budget spent", true, std::nullopt, 0, 0, true},
      {"shared counter one below the limit", false, kNestedRecordLimit - 1, 0, 1, true},
      {"shared counter at the limit", false, kNestedRecordLimit, 0, 0, true},
      {"own count reaching the limit", false, std::nullopt, kNestedRecordLimit - 1, 1, true},
      {"own count at the limit", false, std::nullopt, kNestedRecordLimit, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::atomic<std::uint64_t> vertices{0};
    std::atomic<std::uint64_t> nested{c.shared_before.value_or(0)};
    // Without a shared value the builder gets a null pointer, so the scene's own count alone can
    // reach the nested limit; the 0 put in the atomic is then unused.
    SceneBuilder builder(build, drawing, vertices, c.shared_before ? &nested : nullptr, nullptr, kModeScreen);
    // The budget is read from the builder, so the counter can only be set to it after
    // construction; the builder must see this later change to the shared counter.
    if (c.spent_vertices) vertices = builder.vertex_budget;
    builder.scene.nested_records = c.own_before;
    build_embedded_records(builder, default_entity_context(drawing, 9), holder, records, 0);
    EXPECT_EQ(builder.scene.items.size(), c.items);
    EXPECT_EQ(builder.scene.truncated, c.truncated);
  }
}

}  // namespace
}  // namespace vorn::render
