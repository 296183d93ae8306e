#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "../../libs/shx/tests/shx_builder.h"
#include "complex_linetype_p.h"
#include "scene_fixture.h"
#include "vorn/fonts/font_face.h"

namespace vorn::render {
namespace {

// A shape font of our own on the SHX search path, set before any lookup reads
// the path: font height 8 above the baseline, shape 65 one stroke 8 units along x.
std::filesystem::path shape_font_dir() {
  static const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("vorn_render_shx_" + std::to_string(::getpid()));
  return dir;
}

const bool kShapeFontOnThePath = [] {
  std::filesystem::create_directories(shape_font_dir());
  const shx::testing::Bytes bytes = shx::testing::shapes_font({{0, "lt", {8, 2, 0}}, {65, "A", {0x80, 0}}});
  std::ofstream(shape_font_dir() / "lt_test_shapes.shx", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  const char* old = std::getenv("VORN_SHXPATH");
  const std::string path = shape_font_dir().string() + (old != nullptr ? ":" + std::string(old) : std::string());
  ::setenv("VORN_SHXPATH", path.c_str(), 1);
  std::atexit([] { std::filesystem::remove_all(shape_font_dir()); });
  return true;
}();

SceneBounds layout_box(const TextLayout& layout) {
  SceneBounds box;
  for (const auto& stroke : layout.strokes)
    for (const Vec2 p : stroke) box.add(p);
  return box;
}

// A dash of 1 and a gap of 1 carrying a text at its end; at linetype scale 2 the pattern is 4 long.
doc::Linetype lettered(std::optional<std::string> text, bool absolute = false, double offset_y = 0.0,
                       double rotation = 0.0) {
  doc::Linetype lt;
  lt.name = "Lettered";
  lt.pattern.push_back({});
  lt.pattern[0].length = 1.0;
  doc::LinetypeElement letter;
  letter.length = -1.0;
  letter.text = std::move(text);
  letter.style = "Missing";
  letter.shape = 65;  // a text element with a shape is drawn as its text
  letter.scale = 0.5;
  letter.rotation_absolute = absolute;
  letter.offset_y = offset_y;
  letter.rotation = rotation;
  lt.pattern.push_back(letter);
  return lt;
}

TEST(ComplexLinetype, TextsFollowTheLineOrKeepTheirRotation) {
  const doc::Drawing drawing = doc::Drawing::new_default();
  const std::vector<Vec2> leftwards{{100, 0}, {0, 0}};
  struct Case {
    bool absolute;
    double offset_y;
    double rotation;
    double min_x, max_x, min_y, max_y;  // bounds the first text keeps within (height 1 = 1 x 0.5 x 2)
  };
  // Open mode places the first text 3 along the line, at (97, 0); the line's left normal is -y.
  // A quarter turn on top of the line's half turn writes downwards, its top towards +x.
  const Case cases[] = {{false, 0.0, 0.0, 95.5, 97.0, -1.0, 0.0},
                        {true, 0.0, 0.0, 97.0, 98.5, 0.0, 1.0},
                        {false, 0.25, 0.0, 95.5, 97.0, -1.5, -0.5},
                        {true, 0.25, 0.0, 97.0, 98.5, -0.5, 0.5},
                        {false, 0.0, geom::kPi / 2, 97.0, 98.0, -1.5, 0.0}};
  for (const Case& c : cases) {
    const auto layouts =
        linetype_element_glyphs(drawing, leftwards, lettered("X", c.absolute, c.offset_y, c.rotation), DashMode::Open, 2.0, 0.0, 0.0);
    ASSERT_EQ(layouts.size(), 25u) << c.absolute;
    const SceneBounds box = layout_box(layouts.front());
    ASSERT_TRUE(box.valid());
    EXPECT_GE(box.min_x, c.min_x - 1e-9) << c.absolute << " " << c.offset_y;
    EXPECT_LE(box.max_x, c.max_x + 1e-9) << c.absolute << " " << c.offset_y;
    EXPECT_GE(box.min_y, c.min_y - 1e-9) << c.absolute << " " << c.offset_y;
    EXPECT_LE(box.max_y, c.max_y + 1e-9) << c.absolute << " " << c.offset_y;
    EXPECT_GT(box.max_y - box.min_y, 0.5);  // the text is drawn at height 1
  }
}

// The offsets move the text along the line's direction D (x) and its left
// normal N (y), times the linetype scale, whatever its rotation: on the
// leftward line D = (-1, 0) and N = (0, -1), and the scale is 2.
TEST(ComplexLinetype, OffsetsFollowTheLineTimesTheScale) {
  const doc::Drawing drawing = doc::Drawing::new_default();
  const std::vector<Vec2> leftwards{{100, 0}, {0, 0}};
  struct Case {
    bool absolute;
    double offset_x, offset_y;
    Vec2 shift;
  };
  const Case cases[] = {{false, 0.25, 0.0, {-0.5, 0.0}},
                        {false, 0.3, -0.2, {-0.6, 0.4}},
                        {true, 0.3, -0.2, {-0.6, 0.4}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset_x);
    SCOPED_TRACE(c.absolute);
    const auto plain =
        linetype_element_glyphs(drawing, leftwards, lettered("X", c.absolute), DashMode::Open, 2.0, 0.0, 0.0);
    doc::Linetype moved = lettered("X", c.absolute, c.offset_y);
    moved.pattern[1].offset_x = c.offset_x;
    const auto shifted = linetype_element_glyphs(drawing, leftwards, moved, DashMode::Open, 2.0, 0.0, 0.0);
    ASSERT_FALSE(plain.empty());
    ASSERT_FALSE(shifted.empty());
    const SceneBounds a = layout_box(plain.front());
    const SceneBounds b = layout_box(shifted.front());
    EXPECT_NEAR(b.min_x - a.min_x, c.shift.x, 1e-9);
    EXPECT_NEAR(b.max_x - a.max_x, c.shift.x, 1e-9);
    EXPECT_NEAR(b.min_y - a.min_y, c.shift.y, 1e-9);
    EXPECT_NEAR(b.max_y - a.max_y, c.shift.y, 1e-9);
  }
}

// A text element takes its style's mirror flags: backwards mirrors it about its
// anchor along the line (x -> 6 - x about the first anchor at (3, 0)),
// upside down about the line itself (y -> -y).
TEST(ComplexLinetype, TextsTakeTheStylesMirrorFlags) {
  doc::Drawing drawing = doc::Drawing::new_default();
  const doc::TextStyle* standard = drawing.text_styles.find("Standard");
  ASSERT_NE(standard, nullptr);
  doc::TextStyle back = *standard;
  back.name = "Back";
  back.backward = true;
  doc::TextStyle down = *standard;
  down.name = "Down";
  down.upside_down = true;
  drawing.text_styles.push_back(back);
  drawing.text_styles.push_back(down);
  const std::vector<Vec2> rightwards{{0, 0}, {100, 0}};
  const auto first_box = [&](const char* style) {
    doc::Linetype lt = lettered("L");
    lt.pattern[1].style = style;
    const auto layouts = linetype_element_glyphs(drawing, rightwards, lt, DashMode::Open, 2.0, 0.0, 0.0);
    return layouts.empty() ? SceneBounds{} : layout_box(layouts.front());
  };
  const SceneBounds plain = first_box("Standard");
  ASSERT_TRUE(plain.valid());
  EXPECT_GE(plain.min_x, 3.0 - 1e-9);
  EXPECT_GE(plain.min_y, -1e-9);
  const SceneBounds backwards = first_box("Back");
  ASSERT_TRUE(backwards.valid());
  EXPECT_NEAR(backwards.min_x, 6.0 - plain.max_x, 1e-9);
  EXPECT_NEAR(backwards.max_x, 6.0 - plain.min_x, 1e-9);
  EXPECT_NEAR(backwards.min_y, plain.min_y, 1e-9);
  const SceneBounds upside_down = first_box("Down");
  ASSERT_TRUE(upside_down.valid());
  EXPECT_NEAR(upside_down.min_x, plain.min_x, 1e-9);
  EXPECT_NEAR(upside_down.min_y, -plain.max_y, 1e-9);
  EXPECT_NEAR(upside_down.max_y, -plain.min_y, 1e-9);
}

// A text element takes its style's fixed height (2: the text is 2 x 0.5 x 2
// = 2 high, twice the height-less style's), width factor (2: twice as wide)
// and slant (30 degrees: wider by its height times tan 30).
TEST(ComplexLinetype, TextsTakeTheStylesHeightWidthAndSlant) {
  doc::Drawing drawing = doc::Drawing::new_default();
  const doc::TextStyle* standard = drawing.text_styles.find("Standard");
  ASSERT_NE(standard, nullptr);
  doc::TextStyle tall = *standard, wide = *standard, slant = *standard;
  tall.name = "Tall";
  tall.height = 2.0;
  wide.name = "Wide";
  wide.width_factor = 2.0;
  slant.name = "Slant";
  slant.oblique_angle = geom::kPi / 6;
  for (const auto& style : {tall, wide, slant}) drawing.text_styles.push_back(style);
  const std::vector<Vec2> rightwards{{0, 0}, {100, 0}};
  const auto first_box = [&](const char* style) {
    doc::Linetype lt = lettered("H");
    lt.pattern[1].style = style;
    const auto layouts = linetype_element_glyphs(drawing, rightwards, lt, DashMode::Open, 2.0, 0.0, 0.0);
    return layouts.empty() ? SceneBounds{} : layout_box(layouts.front());
  };
  const SceneBounds plain = first_box("Standard");
  ASSERT_TRUE(plain.valid());
  const double w = plain.max_x - plain.min_x, h = plain.max_y - plain.min_y;
  const SceneBounds high = first_box("Tall");
  ASSERT_TRUE(high.valid());
  EXPECT_NEAR(high.max_y - high.min_y, 2.0 * h, 1e-9);
  const SceneBounds broad = first_box("Wide");
  ASSERT_TRUE(broad.valid());
  EXPECT_NEAR(broad.max_x - broad.min_x, 2.0 * w, 1e-9);
  const SceneBounds leaning = first_box("Slant");
  ASSERT_TRUE(leaning.valid());
  EXPECT_NEAR(leaning.max_x - leaning.min_x, w + h * std::tan(geom::kPi / 6), 1e-9);
}

// A closed outline stretches the pattern to whole repetitions and its texts
// with it: on 10.5 the 4-long pattern is 3 times 3.5, so the texts stand at
// 0, 3.5, 7 and 10.5.
TEST(ComplexLinetype, ClosedModeTextsFollowTheStretchedPattern) {
  const doc::Drawing drawing = doc::Drawing::new_default();
  const std::vector<Vec2> line{{0, 0}, {10.5, 0}};
  const auto layouts = linetype_element_glyphs(drawing, line, lettered("X"), DashMode::Closed, 2.0, 0.0, 0.0);
  ASSERT_EQ(layouts.size(), 4u);
  for (std::size_t i = 0; i < 3; ++i) {
    const SceneBounds box = layout_box(layouts[i]);
    ASSERT_TRUE(box.valid());
    EXPECT_GE(box.min_x, 3.5 * static_cast<double>(i) - 1e-9) << i;
    EXPECT_LT(box.min_x, 3.5 * static_cast<double>(i) + 0.5) << i;
  }
}

// Glyphs of an outline font keep their em axes, turned with the line: on a
// leftward line the x axis points along -x.
TEST(ComplexLinetype, OutlineGlyphAxesTurnWithTheLine) {
  doc::Drawing drawing = doc::Drawing::new_default();
  doc::TextStyle sans;
  sans.name = "Sans";
  sans.font = "DejaVuSans.ttf";
  drawing.text_styles.push_back(sans);
  doc::Linetype lt = lettered("H");
  lt.pattern[1].style = "Sans";
  const std::vector<Vec2> leftwards{{100, 0}, {0, 0}};
  const auto layouts = linetype_element_glyphs(drawing, leftwards, lt, DashMode::Open, 2.0, 0.0, 0.0);
  ASSERT_FALSE(layouts.empty());
  if (layouts.front().glyphs.empty()) GTEST_SKIP() << "DejaVuSans.ttf is not installed";
  for (const GlyphRef& g : layouts.front().glyphs) {
    EXPECT_LT(g.x_axis.x, 0.0);
    EXPECT_NEAR(g.x_axis.y, 0.0, 1e-9 * std::fabs(g.x_axis.x));
    EXPECT_LT(g.y_axis.y, 0.0);
    // The filled outline of the glyph is placed with it: each point is the
    // face's own point (per mille of the em) along the glyph's turned axes.
    const fonts::OutlineGlyphRef raw =
        fonts::FontFace::glyph_outline(fonts::FontFace{g.face, g.face_index}, fonts::GlyphKey::glyph(g.glyph_id));
    ASSERT_TRUE(raw->contours);
    ASSERT_LT(g.group, layouts.front().outlines.size());
    const auto& drawn = layouts.front().outlines[g.group];
    ASSERT_EQ(drawn.size(), raw->contours->size());
    for (std::size_t c = 0; c < drawn.size(); ++c) {
      ASSERT_EQ(drawn[c].size(), (*raw->contours)[c].size());
      for (std::size_t i = 0; i < drawn[c].size(); ++i) {
        const Vec2 q = (*raw->contours)[c][i];
        EXPECT_NEAR(drawn[c][i].x, g.origin.x + (g.x_axis.x * q.x + g.y_axis.x * q.y) / 1000.0, 1e-6);
        EXPECT_NEAR(drawn[c][i].y, g.origin.y + (g.x_axis.y * q.x + g.y_axis.y * q.y) / 1000.0, 1e-6);
      }
    }
  }
}

// Drawn through the scene, a line's own linetype scale (2) sizes its texts as
// it sizes its dashes: the text of scale 0.5 is 1 high, on the line from y = 0.
TEST(ComplexLinetype, SceneTextsTakeTheEntityLinetypeScale) {
  testing::DrawingBuilder b;
  b.drawing.linetypes.push_back(lettered("X"));
  doc::EntityCommon common = testing::common_on();
  common.linetype = "Lettered";
  common.linetype_scale = 2.0;
  b.add(testing::line(0, 0, 100, 0), common);
  const Scene scene = testing::build_model(b.drawing);
  SceneBounds ink;
  for (std::size_t i = 0; i < scene.items.size(); ++i)
    for (const Vec2 p : testing::points_of(scene, i)) ink.add(p);
  ASSERT_TRUE(ink.valid());
  EXPECT_GT(ink.max_y - ink.min_y, 0.5);
  EXPECT_LE(ink.max_y - ink.min_y, 1.0 + 1e-9);
}

TEST(ComplexLinetype, BlankTextsYieldNothing) {
  const doc::Drawing drawing = doc::Drawing::new_default();
  const std::vector<Vec2> line{{0, 0}, {100, 0}};
  for (const char* blank : {"", " \t", "\u3000\u00A0"})
    EXPECT_TRUE(linetype_element_glyphs(drawing, line, lettered(blank), DashMode::Open, 2.0, 0.0, 0.0).empty())
        << blank;
}

TEST(ComplexLinetype, ZeroLengthSegmentsAreSkipped) {
  const doc::Drawing drawing = doc::Drawing::new_default();
  // The second text (7 along) falls past the corner and the zero-length segment onto the downward leg.
  const std::vector<Vec2> corner{{100, 0}, {97, 0}, {97, 0}, {97, -50}};
  const auto layouts = linetype_element_glyphs(drawing, corner, lettered("X"), DashMode::Open, 2.0, 0.0, 0.0);
  ASSERT_GE(layouts.size(), 2u);
  const SceneBounds second = layout_box(layouts[1]);
  ASSERT_TRUE(second.valid());
  EXPECT_GE(second.min_x, 97.0 - 1e-9);
  EXPECT_LE(second.max_x, 98.0 + 1e-9);
  EXPECT_LE(second.max_y, -4.0 + 1e-9);
}

TEST(ComplexLinetype, AtMostTenThousandLayouts) {
  const doc::Drawing drawing = doc::Drawing::new_default();
  doc::Linetype tiny = lettered(".");
  tiny.pattern[0].length = 0.01;
  tiny.pattern[1].length = -0.01;
  const std::vector<Vec2> line{{0, 0}, {1000, 0}};
  EXPECT_EQ(linetype_element_glyphs(drawing, line, tiny, DashMode::Open, 1.0, 0.0, 0.0).size(), kMaxLinetypeLayouts);
}

// Outline contours count towards the 2,000,000-point limit like stroke points: a
// text of an outline font with hundreds of contour points per copy stops there,
// long before 10,000 copies.
TEST(ComplexLinetype, OutlinePointsCountTowardsThePointLimit) {
  doc::Drawing drawing = doc::Drawing::new_default();
  doc::TextStyle sans;
  sans.name = "Sans";
  sans.font = "DejaVuSans.ttf";
  drawing.text_styles.push_back(sans);
  doc::Linetype tiny = lettered("@@@@@@@@");
  tiny.pattern[1].style = "Sans";
  tiny.pattern[0].length = 0.01;
  tiny.pattern[1].length = -0.01;
  const std::vector<Vec2> line{{0, 0}, {1000, 0}};
  const auto layouts = linetype_element_glyphs(drawing, line, tiny, DashMode::Open, 1.0, 0.0, 0.0);
  ASSERT_FALSE(layouts.empty());
  if (layouts.front().outlines.empty()) GTEST_SKIP() << "DejaVuSans.ttf is not installed";
  std::uint64_t points = 0;
  for (const auto& stroke : layouts.front().strokes) points += stroke.size();
  for (const auto& group : layouts.front().outlines)
    for (const auto& contour : group) points += contour.size();
  ASSERT_GT(points, 2'000'000u / kMaxLinetypeLayouts);
  EXPECT_EQ(layouts.size(), 2'000'000u / points);
}

// Shape elements: the style name is a text style's font file, else itself the
// SHX file name; the shape is scaled by element scale x linetype scale over the
// font's height above the baseline (0.5 x 2 / 8), and placed like a text.
TEST(ComplexLinetype, ShapesFromTheStylesFontOrAnShxFileOfThatName) {
  doc::Drawing drawing = doc::Drawing::new_default();
  doc::TextStyle shapes;
  shapes.name = "ShapeStyle";
  shapes.font = "lt_test_shapes.shx";
  drawing.text_styles.push_back(shapes);
  const std::vector<Vec2> line{{0, 0}, {100, 0}};
  struct Case {
    const char* style;
    std::uint16_t shape;
    std::size_t layouts;
  };
  const Case cases[] = {{"  lt_test_shapes ", 65, 25},
                        {"shapestyle", 65, 25},
                        {"no_such_shapes", 65, 0},
                        {"lt_test_shapes", 66, 0},
                        {"", 65, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    doc::Linetype lt = lettered(std::nullopt);
    lt.pattern[1].style = c.style;
    lt.pattern[1].shape = c.shape;
    const auto layouts = linetype_element_glyphs(drawing, line, lt, DashMode::Open, 2.0, 0.0, 0.0);
    ASSERT_EQ(layouts.size(), c.layouts);
    if (layouts.empty()) continue;
    ASSERT_EQ(layouts.front().strokes.size(), 1u);
    const std::vector<Vec2>& stroke = layouts.front().strokes.front();
    ASSERT_EQ(stroke.size(), 2u);
    EXPECT_NEAR(stroke[0].x, 3.0, 1e-9);
    EXPECT_NEAR(stroke[1].x, 4.0, 1e-9);
    EXPECT_NEAR(stroke[1].y, 0.0, 1e-9);
  }
}

}  // namespace
}  // namespace vorn::render
