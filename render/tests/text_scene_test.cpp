/*
 * Checks how text entities become strokes, glyph outlines and scene items. Most tests call the
 * layout functions directly and compare bounding boxes, since a shift, mirror, slant or extra
 * column shows in the box edges without fixing exact glyph shapes. The tests on colour, lineweight
 * and fill instead put one entity in a fresh drawing, build the model scene and look at its items.
 * Boxes of an MTEXT are the union over its fragments. Validity and non-empty assertions come
 * before the comparisons wherever an empty result could let a loop pass with nothing checked.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <numbers>

#include "scene_fixture.h"
#include "text_p.h"
#include "vorn/color/color.h"

namespace vorn::render {
namespace {

using testing::DrawingBuilder;

// The lookup returns a whole style record, so the comparisons cover every field and not just the
// name. A style that is found keeps its own width factor and mirroring. With no match in an empty
// table, the result must equal a default record that has only its name and font set.
TEST(TextStyleLookup, IgnoresCaseAndFallsBackToTheStrokeFont) {
  doc::Drawing drawing = doc::Drawing::new_default();
  doc::TextStyle wide;
  wide.name = "Wide";
  wide.font = "romans.shx";
  wide.width_factor = 2.0;
  wide.backward = true;
  drawing.text_styles.push_back(wide);
  EXPECT_EQ(text_style_by_name(drawing, "wIDE"), wide);
  EXPECT_EQ(text_style_by_name(drawing, "standard").name, "Standard");

  doc::TextStyle fallback;
  fallback.name = "Standard";
  fallback.font = "Vorn Stroke";
  doc::Drawing bare = doc::Drawing::new_default();
  // Emptying the table removes the stock "Standard" as well, so the expected record can only come
  // from the lookup itself.
  bare.text_styles = {};
  EXPECT_EQ(text_style_by_name(bare, "Missing"), fallback);
}

// With no style to supply them, the TEXT record's own width factor and slant shape the line. Each
// layout changes one of these fields and compares the right edge with the first one.
TEST(TextLayoutInScene, MissingStyleUsesTheRecordsWidthFactor) {
  const doc::Drawing drawing = doc::Drawing::new_default();
  doc::Text text;
  text.text = "HHHH";
  text.style = "Nowhere";
  text.height = 1.0;
  const double narrow = layout_text_with_fields(drawing, std::nullopt, text, text.text).box.max_x;
  text.width_factor = 2.0;
  const double wide = layout_text_with_fields(drawing, std::nullopt, text, text.text).box.max_x;
  ASSERT_GT(narrow, 0.0);
  // The tolerance scales with the measured width, so the check does not depend on the size of the
  // stroke font's letters.
  EXPECT_NEAR(wide, 2.0 * narrow, 1e-9 * narrow);
  // The record's own slant leans the glyphs: their tops move right.
  text.width_factor = 1.0;
  text.oblique = 0.3;
  const double slanted = layout_text_with_fields(drawing, std::nullopt, text, text.text).box.max_x;
  // At height 1 the full lean is tan(0.3), about 0.31. Asking for only half of it leaves room for
  // the font's exact cap height and letter shape.
  EXPECT_GT(slanted, narrow + 0.5 * std::tan(0.3));
}

// The text style mirrors a TEXT: backward about its start, upside down about
// its base line; an MTEXT takes the style's width factor, and its line
// spacing factor spreads its lines.
TEST(TextLayoutInScene, StyleMirrorsAndWidensAndMtextSpacesItsLines) {
  // This drawing is shared by all cases and by the lambda below, and each of them appends a style.
  // Styles are found by name, so every added name has to differ or an earlier record could be
  // picked up.
  doc::Drawing drawing = doc::Drawing::new_default();
  struct Case {
    bool backward, upside_down;
  };
  for (const Case c : {Case{false, false}, Case{true, false}, Case{false, true}}) {
    SCOPED_TRACE(std::to_string(c.backward) + std::to_string(c.upside_down));
    doc::TextStyle style;
    style.name = std::string("Mirror") + (c.backward ? "B" : "") + (c.upside_down ? "U" : "");
    style.backward = c.backward;
    style.upside_down = c.upside_down;
    drawing.text_styles.push_back(style);
    doc::Text text;
    text.text = "HHHH";
    text.style = style.name;
    text.height = 1.0;
    const SceneBounds box = layout_text_with_fields(drawing, std::nullopt, text, text.text).box;
    ASSERT_TRUE(box.valid());
    // Each check compares a position with the flag, so it works both ways: an unmirrored line must
    // reach past 0.5, and a mirrored one must stay below it and extend past -0.5 on the other
    // side. The same holds for x with backward and for y with upside down.
    EXPECT_EQ(box.max_x < 0.5, c.backward) << box.min_x << " " << box.max_x;
    EXPECT_EQ(box.min_x < -0.5, c.backward);
    EXPECT_EQ(box.max_y < 0.5, c.upside_down) << box.min_y << " " << box.max_y;
    EXPECT_EQ(box.min_y < -0.5, c.upside_down);
  }
  auto mtext_box = [&](double width_factor, double spacing) {
    doc::TextStyle style;
    // Both numbers go into the name, for example "Wide1.000000-2.000000", so the two calls with
    // width factor 1 still get separate styles.
    style.name = "Wide" + std::to_string(width_factor) + "-" + std::to_string(spacing);
    style.width_factor = width_factor;
    drawing.text_styles.push_back(style);
    doc::MTextData mtext;
    // The \P code breaks the paragraph, giving two lines of four letters: enough to measure both
    // width and line distance.
    mtext.content = "HHHH\\PHHHH";
    mtext.style = style.name;
    mtext.height = 1.0;
    mtext.line_spacing = spacing;
    SceneBounds box;
    for (const MTextFragment& f : layout_mtext(drawing, std::nullopt, mtext)) box.unite(f.layout.box);
    return box;
  };
  const SceneBounds plain = mtext_box(1.0, 1.0);
  ASSERT_TRUE(plain.valid());
  const SceneBounds wide = mtext_box(2.0, 1.0);
  EXPECT_NEAR((wide.max_x - wide.min_x) / (plain.max_x - plain.min_x), 2.0, 0.02);
  const SceneBounds spread = mtext_box(1.0, 2.0);
  // Doubling the spacing factor moves the second baseline from 5/3 to 10/3 below the first, a
  // growth of about 1.67, so the box must gain more than 1.
  EXPECT_GT(spread.max_y - spread.min_y, plain.max_y - plain.min_y + 1.0);
}

// An MText's lines advance by 5/3 of the line's own height ("at least"), or
// by 5/3 of the base height when the spacing is exact: the baseline of a
// second line three times as high lies 5 below the first, or 5/3 below it.
TEST(TextLayoutInScene, ExactMtextSpacingAdvancesByTheBaseHeight) {
  const doc::Drawing drawing = doc::Drawing::new_default();
  auto bottom = [&](bool exact) {
    doc::MTextData mtext;
    // The \H3x; code multiplies the height by 3 for the second line only, which makes the line's
    // own height (3) differ from the base height (1).
    mtext.content = "H\\P\\H3x;H";
    mtext.height = 1.0;
    mtext.line_spacing = 1.0;
    mtext.exact_spacing = exact;
    SceneBounds box;
    for (const MTextFragment& f : layout_mtext(drawing, std::nullopt, mtext)) box.unite(f.layout.box);
    return box.min_y;  // the second line's baseline
  };
  // Subtracting the two bottoms cancels the position of the first baseline, leaving only the
  // difference in advance: 5 - 5/3, about 3.33.
  EXPECT_NEAR(bottom(true) - bottom(false), 5.0 - 5.0 / 3.0, 1e-9);
}

// An MText slants by its style's oblique angle: the top of an upright
// stroke moves right by its height times tan 30 degrees.
TEST(TextLayoutInScene, MtextTakesTheStylesObliqueAngle) {
  doc::Drawing drawing = doc::Drawing::new_default();
  doc::TextStyle slanted;
  slanted.name = "Slanted";
  slanted.oblique_angle = std::numbers::pi / 6;
  drawing.text_styles.push_back(slanted);
  auto box_of = [&](const char* style) {
    doc::MTextData mtext;
    mtext.content = "H";
    mtext.style = style;
    mtext.height = 1.0;
    SceneBounds box;
    for (const MTextFragment& f : layout_mtext(drawing, std::nullopt, mtext)) box.unite(f.layout.box);
    return box;
  };
  const SceneBounds plain = box_of("Standard");
  const SceneBounds slant = box_of("Slanted");
  ASSERT_TRUE(plain.valid() && slant.valid());
  const double h = plain.max_y - plain.min_y;
  // Both boxes are measured by their extent, so the result does not depend on where the letter
  // starts. For a letter 1 high the added width is about 0.577.
  EXPECT_NEAR((slant.max_x - slant.min_x) - (plain.max_x - plain.min_x), h * std::tan(std::numbers::pi / 6), 1e-6);
}

// Horizontal alignment 5 fits the text between its two points, vertical
// alignment 3 hangs it below its point.
TEST(TextLayoutInScene, FitAndTopAlignments) {
  const doc::Drawing drawing = doc::Drawing::new_default();
  doc::Text text;
  text.text = "HH";
  text.height = 1.0;
  text.insertion = {2, 1, 0};
  // The two points lie 10 apart on one base line, so the fitted text should run from x = 2 to x =
  // 12. The 0.3 allows for the blank space beside the letters.
  text.alignment_point = geom::Point3{12, 1, 0};
  text.horizontal_alignment = 5;
  const SceneBounds fit = layout_text_with_fields(drawing, std::nullopt, text, text.text).box;
  EXPECT_NEAR(fit.min_x, 2.0, 0.3);
  EXPECT_NEAR(fit.max_x, 12.0, 0.3);
  // With horizontal alignment 0, the vertical alignment alone makes the alignment point count. The
  // insertion point is still (2, 1), so a top edge at y = 5 shows that the text hangs from (4, 5).
  text.horizontal_alignment = 0;
  text.vertical_alignment = 3;
  text.alignment_point = geom::Point3{4, 5, 0};
  const SceneBounds top = layout_text_with_fields(drawing, std::nullopt, text, text.text).box;
  EXPECT_NEAR(top.max_y, 5.0, 0.05);
  EXPECT_LT(top.min_y, 4.5);
}

// The entity is red (index 1), so a fragment that comes out red has kept the entity's colour: this
// is the case without a code and with \C0 or \C256. The lower-case \c takes a packed colour value:
// 65280 is 0xFF00, which is pure green. Only index 7 sets the contrast flag; index 255 does not.
TEST(TextLayoutInScene, MtextFragmentColours) {
  const color::Rgb red = color::palette()[1];
  struct Case {
    const char* content;
    color::Rgb rgb;
    std::uint8_t contrast;
  };
  const Case cases[] = {
      {"X", red, 0},
      {"{\\C7;X}", color::palette()[7], 1},
      {"{\\C3;X}", color::palette()[3], 0},
      {"{\\C0;X}", red, 0},
      {"{\\C256;X}", red, 0},
      {"{\\c65280;X}", color::Rgb{0, 255, 0}, 0},
      {"{\\c255;X}", color::Rgb{0, 0, 255}, 0},  // red in bits 16-23, blue in the low byte
      {"{\\C255;X}", color::palette()[255], 0},
  };
  for (const Case& c : cases) {
    DrawingBuilder b;
    doc::MText mtext;
    mtext.content = c.content;
    mtext.height = 1.0;
    doc::EntityCommon common = testing::common_on();
    common.color = doc::Color::index(1);
    b.add(mtext, common);
    const Scene scene = testing::build_model(b.drawing);
    ASSERT_FALSE(scene.items.empty()) << c.content;
    for (const SceneItem& item : scene.items) {
      EXPECT_EQ(color::Rgb({item.rgb[0], item.rgb[1], item.rgb[2]}), c.rgb) << c.content;
      EXPECT_EQ(item.contrast, c.contrast) << c.content;
    }
  }
}

// With lineweights shown, the strokes of a TEXT and of an MTEXT (its colour
// override fragments too) carry the entity's own lineweight: 0.50 mm.
TEST(TextLayoutInScene, TextStrokesCarryTheEntitysLineweight) {
  // Kind 0 is a TEXT, 1 a plain MTEXT and 2 an MTEXT whose letters sit in a colour override.
  for (const int kind : {0, 1, 2}) {
    DrawingBuilder b;
    doc::EntityCommon common = testing::common_on();
    // The value is in hundredths of a millimetre, so 50 appears as 0.5 in the scene items.
    common.lineweight = doc::Lineweight::value(50);
    if (kind == 0) {
      doc::Text text;
      text.text = "HX";
      text.height = 1.0;
      b.add(text, common);
    } else {
      doc::MText mtext;
      mtext.content = kind == 1 ? "HX" : "{\\C3;HX}";
      mtext.height = 1.0;
      b.add(mtext, common);
    }
    SceneOptions options = SceneOptions::svg_plot(true);
    options.show_lineweights = true;
    const Scene scene = testing::build_model(b.drawing, options);
    ASSERT_FALSE(scene.items.empty()) << kind;
    for (const SceneItem& item : scene.items) EXPECT_FLOAT_EQ(item.lineweight, 0.5f) << kind;
  }
}

// Each case lays out the same four lines and asks only whether anything lands in a second column.
// Static columns break by their single height and need a count above zero; a height of 0 leaves
// all lines in the first column.
TEST(TextLayoutInScene, ColumnHeightsOnlyForDynamicManualColumns) {
  struct Case {
    bool dynamic, auto_height;
    std::uint16_t count;
    double height;  // the height of static columns
    bool second_column;
  };
  // Four lines of height 1 in columns 5 wide: a first column 1.5 high sends the rest to the second.
  // The stored heights (1.5, 100) count only for dynamic columns without auto height.
  const Case cases[] = {{true, false, 2, 0.0, true},  {true, true, 2, 0.0, false}, {false, false, 2, 0.0, false},
                        {false, false, 2, 1.5, true}, {false, false, 0, 1.5, false}};
  const doc::Drawing drawing = doc::Drawing::new_default();
  for (const Case& c : cases) {
    doc::MTextData mtext;
    mtext.content = "A\\PB\\PC\\PD";
    mtext.height = 1.0;
    mtext.reference_width = 5.0;
    doc::MTextColumns columns;
    columns.dynamic = c.dynamic;
    columns.auto_height = c.auto_height;
    columns.count = c.count;
    columns.gutter = 1.0;
    columns.height = c.height;
    // The stored heights are set in every case, so the cases that must ignore them really have
    // something to ignore. Where they apply, 1.5 holds one line and 100 takes the other three.
    columns.heights = {1.5, 100.0};
    mtext.columns = columns;
    SceneBounds box;
    for (const MTextFragment& f : layout_mtext(drawing, std::nullopt, mtext)) box.unite(f.layout.box);
    ASSERT_TRUE(box.valid());
    // The first column covers x from 0 to 5 and the gutter is 1 wide, so the second starts at 6.
    // One-letter lines in the first column stay far short of that edge.
    EXPECT_EQ(box.max_x > 6.0, c.second_column)
        << c.dynamic << c.auto_height << " count " << c.count << " right edge " << box.max_x;
  }
}

// Reversed columns run right to left: the first column (one line here) is
// drawn on the right, the second (three lines) on the left.
TEST(TextLayoutInScene, ReversedColumnsRunRightToLeft) {
  const doc::Drawing drawing = doc::Drawing::new_default();
  for (const bool reversed : {false, true}) {
    SCOPED_TRACE(reversed);
    doc::MTextData mtext;
    mtext.content = "A\\PB\\PC\\PD";
    mtext.height = 1.0;
    mtext.reference_width = 5.0;
    doc::MTextColumns columns;
    columns.count = 2;
    columns.gutter = 1.0;
    columns.height = 1.5;
    columns.flow_reversed = reversed;
    mtext.columns = columns;
    // Both minima start at infinity, so the finite check below proves that each side received at
    // least one stroke point. The split at 5.5 is the middle of the gutter between 5 and 6.
    double left_low = INFINITY, right_low = INFINITY;
    for (const MTextFragment& f : layout_mtext(drawing, std::nullopt, mtext))
      for (const auto& stroke : f.layout.strokes)
        for (const Vec2 p : stroke) (p.x < 5.5 ? left_low : right_low) = std::min(p.x < 5.5 ? left_low : right_low, p.y);
    ASSERT_TRUE(std::isfinite(left_low) && std::isfinite(right_low));
    const double one_line = reversed ? right_low : left_low, three_lines = reversed ? left_low : right_low;
    // The lone line ends above -1.5. In the other column, two more advances of 5/3 put the third
    // baseline about 3.33 below its first, hence below -3.
    EXPECT_GT(one_line, -1.5);
    EXPECT_LT(three_lines, -3.0);
  }
}

// A text line without a usable height is drawn 1 high.
TEST(TextLayoutInScene, TextWithoutAHeightIsOneHigh) {
  const doc::Drawing drawing = doc::Drawing::new_default();
  doc::Text text;
  text.text = "HH";
  text.height = 1.0;
  const SceneBounds one = layout_text_with_fields(drawing, std::nullopt, text, text.text).box;
  ASSERT_TRUE(one.valid());
  // NaN fails every ordered comparison, so a plain test for a height of zero or less would let it
  // through; it needs its own case.
  for (const double height : {0.0, -2.0, std::nan("")}) {
    SCOPED_TRACE(height);
    text.height = height;
    const SceneBounds box = layout_text_with_fields(drawing, std::nullopt, text, text.text).box;
    ASSERT_TRUE(box.valid());
    EXPECT_NEAR(box.max_y - box.min_y, one.max_y - one.min_y, 1e-12);
    EXPECT_NEAR(box.max_x - box.min_x, one.max_x - one.min_x, 1e-12);
  }
}

// A stroke with a single point has no segment to draw. The layout is filled by hand and passed
// straight to add_text, so no font is involved: of the two strokes only the second yields an item,
// with its 2 points.
TEST(TextLayoutInScene, StrokesNeedTwoPoints) {
  const doc::Drawing drawing = doc::Drawing::new_default();
  BuildContext build{SceneOptions::svg_plot(true)};
  std::atomic<std::uint64_t> vertices{0};
  SceneBuilder builder(build, drawing, vertices, nullptr, nullptr, kModeScreen);
  EntityContext context;
  context.drawing = &drawing;
  TextLayout text;
  text.strokes = {{{1, 1}}, {{0, 0}, {2, 0}}};
  Scene::add_text(builder, context, ItemColor{}, text, 0.0f);
  ASSERT_EQ(builder.scene.items.size(), 1u);
  EXPECT_EQ(builder.scene.items[0].count, 2u);
}

// Glyph outlines become triangles when filled and polylines when not. Filling needs both the scene
// option and a TEXTFILL value that does not turn it off; an unset variable counts as on.
TEST(TextLayoutInScene, OutlineTextFollowsTextfillAndFillAreas) {
  struct Case {
    std::optional<doc::HeaderValue> textfill;
    bool fill_areas;
    SceneItemKind kind;
  };
  const Case cases[] = {{std::nullopt, true, SceneItemKind::Triangles},
                        {doc::HeaderValue::integer(0), true, SceneItemKind::Polyline},
                        {doc::HeaderValue::integer(1), true, SceneItemKind::Triangles},
                        {doc::HeaderValue::text("on"), true, SceneItemKind::Triangles},
                        // Only a number equal to 0 turns filling off: 0.4 is not 0, a text is no number.
                        {doc::HeaderValue::real(0.4), true, SceneItemKind::Triangles},
                        {doc::HeaderValue::real(0.0), true, SceneItemKind::Polyline},
                        {doc::HeaderValue::text("0"), true, SceneItemKind::Triangles},
                        {std::nullopt, false, SceneItemKind::Polyline}};
  for (const Case& c : cases) {
    DrawingBuilder b;
    doc::TextStyle style;
    style.name = "Sans";
    style.font = "DejaVuSans.ttf";
    b.drawing.text_styles.push_back(style);
    // An empty glyph list means no outline font was loaded, and the item kinds below would then
    // say nothing about filling. The skip leaves the whole test, not just this case.
    if (layout_text_line(text_style_by_name(b.drawing, "Sans"), "H", {}).glyphs.empty())
      GTEST_SKIP() << "DejaVuSans.ttf is not installed";
    if (c.textfill) b.drawing.header.set("TEXTFILL", *c.textfill);
    doc::Text text;
    text.text = "H";
    text.style = "Sans";
    text.height = 2.0;
    b.add(text);
    SceneOptions options = SceneOptions::svg_plot(true);
    options.fill_areas = c.fill_areas;
    const Scene scene = testing::build_model(b.drawing, options);
    ASSERT_FALSE(scene.items.empty());
    for (const SceneItem& item : scene.items) EXPECT_EQ(item.kind, c.kind) << c.fill_areas;
  }
}

}  // namespace
}  // namespace vorn::render
