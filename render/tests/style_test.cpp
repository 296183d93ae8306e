/*
 * Checks how entity_display_style combines an entity's own properties with its layer, the
 * enclosing block reference, the viewport's frozen layers and the drawing header into one resolved
 * style. Each test starts from styled_drawing, changes a layer, a header variable or the entity,
 * fills an EntityContext and compares the returned fields. The context holds plain pointers to the
 * drawing and to the frozen layer set, so both must outlive the call.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "scene_fixture.h"
#include "style_p.h"

namespace vorn::render {
namespace {

// A drawing with layer A (red, dashed linetype, 0.70 mm, 30 % transparent)
// and the linetype "Dashed2" defined.
doc::Drawing styled_drawing() {
  doc::Drawing drawing = doc::Drawing::new_default();
  doc::Layer a = doc::Layer::named("A");
  a.color = Color::index(1);
  a.linetype = "Dashed2";
  a.lineweight = doc::Lineweight::value(70);
  a.transparency = 30;
  drawing.layers.push_back(a);
  drawing.linetypes.push_back(doc::Linetype::simple("Dashed2", "", {0.5, -0.25}));
  // Removed so that a test sees the fallback values unless it sets a variable itself: linetype
  // scale 1, default lineweight 0.25 mm and locked-layer fade 50.
  drawing.header.remove("LTSCALE");
  drawing.header.remove("LWDEFAULT");
  drawing.header.remove("LAYLOCKFADECTL");
  return drawing;
}

// An entity on layer 0 inside a reference is judged by the reference's layer, so freezing A hides
// it. Frozen, off and frozen in the viewport each hide in mode 0, while a layer that is not
// plotted hides its content in mode 1 but not in mode 0. A layer name the drawing does not define
// leaves the entity visible.
TEST(EntityDisplayStyle, VisibilityFollowsTheLayerTheViewportAndTheMode) {
  struct Case {
    const char* what;
    const char* layer;
    // Layer of the enclosing block reference; nullopt stands for an entity outside any reference.
    std::optional<std::string> block_layer;
    std::function<void(doc::Layer&)> change_a;
    // Layer names match whole and without regard to case: "a" freezes A, "AB" does not.
    std::vector<std::string> viewport_frozen;
    std::uint8_t mode;
    bool visible;
  };
  const Case cases[] = {
      {"layer 0 content of a reference on frozen A",
       "0",
       "A",
       [](doc::Layer& l) { l.frozen = true; },
       {},
       0,
       false},
      {"layer 0 content of a reference on A", "0", "A", [](doc::Layer&) {}, {}, 0, true},
      {"layer 0 content of a reference on A, A frozen in the viewport", "0", "A", [](doc::Layer&) {}, {"A"}, 0,
       false},
      {"A frozen in the viewport only", "A", std::nullopt, [](doc::Layer&) {}, {"a"}, 0, false},
      {"a longer frozen name does not match", "A", std::nullopt, [](doc::Layer&) {}, {"AB"}, 0, true},
      {"A off", "A", std::nullopt, [](doc::Layer& l) { l.on = false; }, {}, 0, false},
      {"A not plotted, mode 1", "A", std::nullopt, [](doc::Layer& l) { l.plot = false; }, {}, 1, false},
      {"A not plotted, mode 0", "A", std::nullopt, [](doc::Layer& l) { l.plot = false; }, {}, 0, true},
      {"unknown layer", "Nowhere", std::nullopt, [](doc::Layer&) {}, {}, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    doc::Drawing drawing = styled_drawing();
    // The change is made in a copy of the layer list, so it reaches the drawing only through the
    // table rebuilt from that copy below.
    std::vector<doc::Layer> layers = drawing.layers.items();
    for (doc::Layer& l : layers)
      if (l.name == "A") c.change_a(l);
    drawing.layers = doc::NameTable<doc::Layer>(layers);
    EntityContext ctx;
    ctx.drawing = &drawing;
    ctx.block_layer = c.block_layer;
    // Kept in a named variable because the context stores the address of its frozen member; a
    // temporary would leave that pointer dangling.
    const ViewportLayers viewport = ViewportLayers::of(c.viewport_frozen, {});
    ctx.frozen_layers = &viewport.frozen;
    const EntityDisplayStyle style = entity_display_style(ctx, testing::common_on(c.layer), c.mode);
    EXPECT_EQ(style.visible, c.visible);
  }
}

TEST(EntityDisplayStyle, ColourLinetypeAndLineweightFromLayerAndBlock) {
  const doc::Drawing drawing = styled_drawing();
  EntityContext ctx;
  ctx.drawing = &drawing;
  // The block's colour 3 and lineweight 0.35 mm differ from layer A's colour 1 and 0.70 mm, so
  // each result shows which of the two sources was used.
  ctx.block_layer = "A";
  ctx.block_colour = Color::index(3);
  ctx.block_linetype = "DASHED2";
  ctx.block_lineweight = doc::Lineweight::value(35);
  ctx.linetype_scale = 2.0;

  doc::EntityCommon on_zero = testing::common_on("0");  // ByLayer everything, inside a reference on A
  // Spelled in capitals here and as "ByBlock" further down: the keywords are recognised in either
  // form.
  on_zero.linetype = "BYLAYER";
  on_zero.linetype_scale = 3.0;
  EntityDisplayStyle style = entity_display_style(ctx, on_zero, 0);
  EXPECT_EQ(style.color.aci, 1u);
  EXPECT_FALSE(style.color.contrast);
  EXPECT_EQ(style.color.rgb, color::palette()[1]);
  ASSERT_NE(style.linetype, nullptr);
  EXPECT_EQ(style.linetype->name, "Dashed2");
  EXPECT_FLOAT_EQ(style.lineweight, 0.7f);
  // The context's scale 2 times the entity's own 3; LTSCALE is absent and adds no factor.
  EXPECT_EQ(style.linetype_scale, 6.0);
  EXPECT_EQ(style.layer_transparency, 30u);

  doc::EntityCommon by_block = testing::common_on("0");
  by_block.color = Color::by_block();
  by_block.linetype = "ByBlock";
  by_block.lineweight = doc::Lineweight::by_block();
  style = entity_display_style(ctx, by_block, 0);
  EXPECT_EQ(style.color.aci, 3u);
  // The block's "DASHED2" still finds the linetype defined as "Dashed2", so the look-up ignores
  // case.
  ASSERT_NE(style.linetype, nullptr);
  EXPECT_FLOAT_EQ(style.lineweight, 0.35f);

  doc::EntityCommon unknown = testing::common_on("Nowhere");
  unknown.linetype = "Dashed";  // not defined: continuous
  // An explicit lineweight is not held to the 211 limit that applies to LWDEFAULT: 300 hundredths
  // come back as 3.0 mm.
  unknown.lineweight = doc::Lineweight::value(300);
  // A fresh context without block values, as for an entity placed directly in the drawing.
  EntityContext top;
  top.drawing = &drawing;
  style = entity_display_style(top, unknown, 0);
  EXPECT_EQ(style.color.aci, 7u);  // an unknown layer counts as colour 7
  EXPECT_TRUE(style.color.contrast);
  EXPECT_EQ(style.linetype, nullptr);
  EXPECT_FLOAT_EQ(style.lineweight, 3.0f);
  EXPECT_EQ(style.layer_transparency, 0u);

  // A ByLayer colour on a true-colour layer is ACI 0 without the contrast
  // flag; an own colour 7 carries the flag.
  doc::Drawing tinted = styled_drawing();
  doc::Layer t = doc::Layer::named("T");
  t.color = Color::true_color(10, 20, 30);
  tinted.layers.push_back(t);
  top.drawing = &tinted;
  style = entity_display_style(top, testing::common_on("T"), 0);
  EXPECT_EQ(style.color.aci, 0u);
  EXPECT_FALSE(style.color.contrast);
  EXPECT_EQ(style.color.rgb, (Rgb{10, 20, 30}));
  // Same layer T, but the entity's own index colour wins over the layer's true colour.
  doc::EntityCommon white = testing::common_on("T");
  white.color = Color::index(7);
  style = entity_display_style(top, white, 0);
  EXPECT_EQ(style.color.aci, 7u);
  EXPECT_TRUE(style.color.contrast);
}

// Header variables: LWDEFAULT for default lineweights, LTSCALE, LAYLOCKFADECTL.
TEST(EntityDisplayStyle, HeaderDefaults) {
  struct Case {
    const char* what;
    const char* name;
    // nullopt leaves the variable missing from the header.
    std::optional<doc::HeaderValue> value;
    bool locked;
    std::uint8_t mode;
    float lineweight;
    double linetype_scale;
    std::uint8_t fade;
  };
  using HV = doc::HeaderValue;
  // Each row sets at most one variable, so the other expected columns show the fallbacks.
  // LWDEFAULT counts hundredths of a millimetre from 0 to 211: 211 gives 2.11 mm, 212 falls back
  // to 0.25. LTSCALE takes a finite number, zero and negative included, or text that reads as one;
  // otherwise it is 1. The fade applies to locked layers in mode 0: 120 is capped at 90, -10 gives
  // 0, and a missing or unreadable value gives 50.
  const Case cases[] = {
      {"LWDEFAULT 212 is out of range", "LWDEFAULT", HV::integer(212), false, 0, 0.25f, 1.0, 0},
      {"LWDEFAULT 211 is the widest", "LWDEFAULT", HV::integer(211), false, 0, 2.11f, 1.0, 0},
      {"LWDEFAULT 0", "LWDEFAULT", HV::integer(0), false, 0, 0.0f, 1.0, 0},
      {"LWDEFAULT 50", "LWDEFAULT", HV::integer(50), false, 0, 0.5f, 1.0, 0},
      {"LTSCALE as text", "LTSCALE", HV::text("2.5"), false, 0, 0.25f, 2.5, 0},
      {"LTSCALE zero is kept", "LTSCALE", HV::real(0.0), false, 0, 0.25f, 0.0, 0},
      {"LTSCALE as a point", "LTSCALE", HV::point(2, 2), false, 0, 0.25f, 1.0, 0},
      {"LTSCALE not finite", "LTSCALE", HV::real(std::numeric_limits<double>::infinity()), false, 0, 0.25f, 1.0, 0},
      {"LTSCALE unreadable text", "LTSCALE", HV::text("wide"), false, 0, 0.25f, 1.0, 0},
      {"LTSCALE negative is kept", "LTSCALE", HV::integer(-2), false, 0, 0.25f, -2.0, 0},
      {"LWDEFAULT negative", "LWDEFAULT", HV::integer(-1), false, 0, 0.25f, 1.0, 0},
      {"LWDEFAULT unreadable text", "LWDEFAULT", HV::text("thin"), false, 0, 0.25f, 1.0, 0},
      {"fade unreadable text", "LAYLOCKFADECTL", HV::text("half"), true, 0, 0.25f, 1.0, 50},
      {"fade 1", "LAYLOCKFADECTL", HV::integer(1), true, 0, 0.25f, 1.0, 1},
      {"fade below 1", "LAYLOCKFADECTL", HV::integer(-10), true, 0, 0.25f, 1.0, 0},
      {"fade above 90", "LAYLOCKFADECTL", HV::integer(120), true, 0, 0.25f, 1.0, 90},
      {"fade missing", "LAYLOCKFADECTL", std::nullopt, true, 0, 0.25f, 1.0, 50},
      {"fade only in mode 0", "LAYLOCKFADECTL", HV::integer(40), true, 1, 0.25f, 1.0, 0},
      {"unlocked layer", "LAYLOCKFADECTL", HV::integer(40), false, 0, 0.25f, 1.0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    doc::Drawing drawing = styled_drawing();
    if (c.value) drawing.header.set(c.name, *c.value);
    doc::Layer b = doc::Layer::named("B");
    b.locked = c.locked;
    drawing.layers.push_back(b);
    doc::EntityCommon common = testing::common_on("B");
    // LWDEFAULT matters only for an entity that asks for the default lineweight; an explicit
    // weight would hide its effect.
    common.lineweight = doc::Lineweight::default_weight();
    EntityContext ctx;
    ctx.drawing = &drawing;
    const EntityDisplayStyle style = entity_display_style(ctx, common, c.mode);
    EXPECT_FLOAT_EQ(style.lineweight, c.lineweight);
    EXPECT_EQ(style.linetype_scale, c.linetype_scale);
    EXPECT_EQ(style.locked_fade, c.fade);
  }
}

}  // namespace
}  // namespace vorn::render
