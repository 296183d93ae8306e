#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "scene_fixture.h"

namespace vorn::render {
namespace {

using Rgb3 = std::array<std::uint8_t, 3>;

// The items of a scene in red, blue and green (colours 1, 5 and 3).
struct ColourCounts {
  std::size_t red = 0, blue = 0, green = 0;
};
ColourCounts count_colours(const Scene& scene) {
  ColourCounts n;
  for (const SceneItem& item : scene.items) {
    if (item.rgb == Rgb3{255, 0, 0}) ++n.red;
    if (item.rgb == Rgb3{0, 0, 255}) ++n.blue;
    if (item.rgb == Rgb3{0, 255, 0}) ++n.green;
  }
  return n;
}

// A green multiline on a dashed linetype whose style has a red element with
// the linetype BYBLOCK and an element of ByLayer colour and linetype.
doc::MLine two_element_mline() {
  doc::MLine mline;
  mline.vertices.resize(2);
  mline.vertices[1].position = {10, 0, 0};
  mline.style.elements[0].color = Color::index(1);
  mline.style.elements[0].linetype = "BYBLOCK";
  mline.style.elements[1].color = Color::by_layer();
  mline.style.elements[1].linetype = "ByLayer";
  return mline;
}

TEST(Multiline, ElementsTakeTheirOwnOrTheEntitysProperties) {
  testing::DrawingBuilder b;
  b.drawing.linetypes.push_back(doc::Linetype::simple("Dashed", "", {1.0, -1.0}));
  doc::EntityCommon green = testing::common_on();
  green.color = Color::index(3);
  green.linetype = "Dashed";
  b.add(two_element_mline(), green);
  const Scene scene = testing::build_model(b.drawing);
  std::size_t red = 0, green_items = 0;
  for (const SceneItem& item : scene.items) {
    ASSERT_EQ(item.kind, SceneItemKind::Polyline);  // no fill colour: no triangles
    if (item.rgb == Rgb3{255, 0, 0}) ++red;
    if (item.rgb == Rgb3{0, 255, 0}) ++green_items;
  }
  EXPECT_GT(red, 1u);          // the BYBLOCK element is dashed with the entity's linetype
  EXPECT_EQ(green_items, 1u);  // the ByLayer element: entity colour, layer 0's continuous line
}

// A plot style's linetype replaces an element's pattern: "solid" makes the
// dashed BYBLOCK element one line, a dashed linetype breaks the continuous one.
TEST(Multiline, PlotStyleLinetypesReplaceTheElementPatterns) {
  testing::DrawingBuilder b;
  b.drawing.linetypes.push_back(doc::Linetype::simple("Dashed", "", {1.0, -1.0}));
  doc::EntityCommon green = testing::common_on();
  green.color = Color::index(3);
  green.linetype = "Dashed";
  b.add(two_element_mline(), green);
  auto table = std::make_shared<doc::PlotStyleTable>();
  table->kind = doc::PlotStyleTableKind::ColorDependent;
  table->styles.resize(255);
  table->styles[0].linetype = "solid";   // colour 1: the red element
  table->styles[2].linetype = "dashed";  // colour 3: the green element
  SceneOptions options = SceneOptions::svg_plot(true);
  options.plot_style_table = table;
  const ColourCounts n = count_colours(testing::build_model(b.drawing, options));
  EXPECT_EQ(n.red, 1u);
  EXPECT_GT(n.green, 1u);
}

// End caps are drawn with the entity's own colour and linetype, not an element's.
TEST(Multiline, CapsTakeTheEntitysStyle) {
  for (const bool cap : {false, true}) {
    SCOPED_TRACE(cap);
    testing::DrawingBuilder b;
    b.drawing.linetypes.push_back(doc::Linetype::simple("Dashed", "", {0.2, -0.2}));
    doc::MLine mline = two_element_mline();
    mline.style.elements[0].linetype = "Continuous";
    mline.style.elements[1].color = Color::index(5);
    mline.style.elements[1].linetype = "Continuous";
    mline.style.start_cap.settings = doc::MlineCapSettings{true, false, false};
    if (!cap) mline.style.start_cap.settings.reset();
    doc::EntityCommon green = testing::common_on();
    green.color = Color::index(3);
    green.linetype = "Dashed";
    b.add(mline, green);
    const ColourCounts n = count_colours(testing::build_model(b.drawing));
    EXPECT_EQ(n.red, 1u);
    EXPECT_EQ(n.blue, 1u);
    // The cap across the two elements (length 1) is dashed with the entity's linetype.
    if (cap) {
      EXPECT_GT(n.green, 1u);
    } else {
      EXPECT_EQ(n.green, 0u);
    }
  }
}

// The entity's linetype scale reaches both the element drawn with the
// entity's linetype (BYBLOCK) and the cap. Open dashing of a pattern (d, -d)
// scaled by s over a length L gives floor(L / (2 d s)) + 1 pieces, and one
// continuous line when a single repetition is longer than L.
TEST(Multiline, EntityLinetypeScaleDashesElementsAndCaps) {
  struct Case {
    double scale;
    std::size_t element_pieces;  // the 10 long element, pattern (0.2, -0.2)
    std::size_t cap_pieces;      // the 1 long cap across both elements
  };
  const Case cases[] = {
      {1.0, 26, 3},  // repetition 0.4: 25 in 10, 2 in 1
      {0.5, 51, 6},  // repetition 0.2: 50 in 10, 5 in 1
      {2.0, 13, 2},  // repetition 0.8: 12 in 10, 1 in 1
      {3.0, 9, 1},   // repetition 1.2: 8 in 10, longer than the cap
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scale);
    testing::DrawingBuilder b;
    b.drawing.linetypes.push_back(doc::Linetype::simple("Dashed", "", {0.2, -0.2}));
    doc::MLine mline = two_element_mline();
    mline.style.elements[1].color = Color::index(5);
    mline.style.elements[1].linetype = "Continuous";
    mline.style.start_cap.settings = doc::MlineCapSettings{true, false, false};
    doc::EntityCommon green = testing::common_on();
    green.color = Color::index(3);
    green.linetype = "Dashed";
    green.linetype_scale = c.scale;
    b.add(mline, green);
    const ColourCounts n = count_colours(testing::build_model(b.drawing));
    EXPECT_EQ(n.red, c.element_pieces);
    EXPECT_EQ(n.blue, 1u);
    EXPECT_EQ(n.green, c.cap_pieces);
  }
}

TEST(Multiline, FillOnlyWithAColourAndFillsOn) {
  for (const bool fill_areas : {true, false}) {
    SCOPED_TRACE(fill_areas);
    testing::DrawingBuilder b;
    doc::MLine mline = two_element_mline();
    mline.style.fill = Color::index(5);
    b.add(mline);
    SceneOptions options = SceneOptions::svg_plot(true);
    options.fill_areas = fill_areas;
    const Scene scene = testing::build_model(b.drawing, options);
    ASSERT_FALSE(scene.items.empty());
    EXPECT_EQ(scene.items[0].kind == SceneItemKind::Triangles, fill_areas);
    if (fill_areas) {
      EXPECT_EQ(scene.items[0].rgb, (Rgb3{0, 0, 255}));
    }
  }
}

// A closed multiline fills the band between its outermost elements: with the
// elements at +0.5 and -0.5 about a 10 by 10 square (zero justification) the
// rings are the squares 9 by 9 and 11 by 11, so the fill covers 121 - 81 = 40
// and leaves the middle of the square open.
TEST(Multiline, ClosedFillLeavesTheInsideOfTheInnerElementOpen) {
  testing::DrawingBuilder b;
  doc::MLine mline;
  mline.closed = true;
  mline.justification = 1;
  for (const auto& [x, y] : {std::pair{0.0, 0.0}, {10.0, 0.0}, {10.0, 10.0}, {0.0, 10.0}}) {
    doc::MlineVertex v;
    v.position = {x, y, 0};
    mline.vertices.push_back(v);
  }
  mline.style.fill = Color::index(5);
  b.add(mline);
  const Scene scene = testing::build_model(b.drawing);
  double area = 0.0;
  bool centre_covered = false;
  std::size_t fills = 0;
  for (std::size_t i = 0; i < scene.items.size(); ++i) {
    if (scene.items[i].kind != SceneItemKind::Triangles) continue;
    ++fills;
    const std::vector<Vec2> t = testing::points_of(scene, i);
    ASSERT_EQ(t.size() % 3, 0u);
    for (std::size_t k = 0; k + 2 < t.size(); k += 3) {
      const double cross = (t[k + 1].x - t[k].x) * (t[k + 2].y - t[k].y) - (t[k + 2].x - t[k].x) * (t[k + 1].y - t[k].y);
      area += std::fabs(cross) / 2.0;
      // The centre (5, 5) inside the triangle: all three edge tests of one sign.
      double s[3];
      for (int e = 0; e < 3; ++e) {
        const Vec2 a = t[k + static_cast<std::size_t>(e)];
        const Vec2 c = t[k + static_cast<std::size_t>((e + 1) % 3)];
        s[e] = (c.x - a.x) * (5.0 - a.y) - (c.y - a.y) * (5.0 - a.x);
      }
      if ((s[0] > 0 && s[1] > 0 && s[2] > 0) || (s[0] < 0 && s[1] < 0 && s[2] < 0)) centre_covered = true;
    }
  }
  EXPECT_EQ(fills, 1u);
  EXPECT_NEAR(area, 40.0, 1e-9);
  EXPECT_FALSE(centre_covered);
}

// A ByLayer or ByBlock fill colour takes the multiline's own item colour
// (green here); a colour of its own is drawn as given.
TEST(Multiline, FillByLayerOrByBlockTakesTheEntityColour) {
  const struct {
    Color fill;
    Rgb3 rgb;
  } cases[] = {{Color::by_layer(), {0, 255, 0}}, {Color::by_block(), {0, 255, 0}}, {Color::index(5), {0, 0, 255}}};
  for (const auto& c : cases) {
    testing::DrawingBuilder b;
    doc::MLine mline = two_element_mline();
    mline.style.fill = c.fill;
    doc::EntityCommon green = testing::common_on();
    green.color = Color::index(3);
    b.add(mline, green);
    const Scene scene = testing::build_model(b.drawing);
    ASSERT_FALSE(scene.items.empty());
    ASSERT_EQ(scene.items[0].kind, SceneItemKind::Triangles);
    EXPECT_EQ(scene.items[0].rgb, c.rgb);
  }
}

}  // namespace
}  // namespace vorn::render
