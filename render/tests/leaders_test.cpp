#include <gtest/gtest.h>

#include "scene_fixture.h"

namespace vorn::render {
namespace {

// A multileader with two leader lines ending at the connection (10, 0), each
// starting at a tip on the left.
doc::MultiLeader two_lines() {
  doc::MultiLeader ml;
  doc::LeaderLine root;
  root.connection = {10, 0, 0};
  root.dogleg_length = 2.0;
  root.lines = {{{0, 0, 0}}, {{0, 5, 0}}};
  ml.leaders = {root};
  ml.arrow_size = 1.0;
  return ml;
}

std::size_t triangle_items(const Scene& scene) {
  return static_cast<std::size_t>(
      std::count_if(scene.items.begin(), scene.items.end(),
                    [](const SceneItem& item) { return item.kind == SceneItemKind::Triangles; }));
}

// The arrow block name: absent gives the default triangle, NONE or empty no
// arrowheads, a missing block the triangle with one warning per name ("_"
// names warn never).
TEST(MultiLeaderArrows, NamesChooseTheArrowhead) {
  struct Case {
    std::optional<std::string> name;
    bool triangles;
    std::vector<std::string> warnings;
  };
  const Case cases[] = {
      {std::nullopt, true, {}},
      {"NONE", false, {}},
      {"", false, {}},
      {"_Dot", true, {}},
      {" MyArrow ",
       true,
       {"The arrow block `MyArrow` of a multileader is not in the drawing: the default triangle is drawn "
        "instead."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.value_or("(absent)"));
    testing::DrawingBuilder b;
    doc::MultiLeader ml = two_lines();
    ml.arrow_override = c.name;
    b.add(ml);
    const Scene scene = testing::build_model(b.drawing);
    EXPECT_EQ(triangle_items(scene), c.triangles ? 2u : 0u);
    EXPECT_EQ(scene.warnings, c.warnings);
  }
}

TEST(MultiLeaderArrows, DefaultTriangleAtTheTip) {
  testing::DrawingBuilder b;
  doc::MultiLeader ml = two_lines();
  ml.leaders[0].lines.resize(1);
  b.add(ml);
  const Scene scene = testing::build_model(b.drawing);
  ASSERT_EQ(scene.items.size(), 2u);
  const auto tri = testing::points_of(scene, 1);
  ASSERT_EQ(tri.size(), 3u);
  EXPECT_EQ(tri[0], (Vec2{0, 0}));
  EXPECT_NEAR(tri[1].x, 1.0, 1e-12);  // one arrow size back along the leader
  EXPECT_NEAR(std::fabs(tri[1].y), 1.0 / 6.0, 1e-12);
}

// Spline leaders are drawn as the flattened spline through the vertices and the
// connection, and the arrowhead follows the curve's first piece; straight ones
// keep their points.
TEST(MultiLeaderArrows, SplineLeadersFollowTheFittedCurve) {
  for (const bool spline : {false, true}) {
    SCOPED_TRACE(spline);
    testing::DrawingBuilder b;
    doc::MultiLeader ml = two_lines();
    ml.leaders[0].lines = {{{0, 0, 0}, {5, 4, 0}}};
    ml.spline_leaders = spline;
    b.add(ml);
    const Scene scene = testing::build_model(b.drawing);
    ASSERT_EQ(scene.items.size(), 2u);
    const auto line = testing::points_of(scene, 0);
    if (!spline) {
      EXPECT_EQ(line, (std::vector<Vec2>{{0, 0}, {5, 4}, {10, 0}}));
      continue;
    }
    ASSERT_GT(line.size(), 3u);
    EXPECT_EQ(line.front(), (Vec2{0, 0}));
    EXPECT_NEAR(line.back().x, 10.0, 1e-9);
    EXPECT_NEAR(line.back().y, 0.0, 1e-9);
    const auto tri = testing::points_of(scene, 1);
    ASSERT_EQ(tri.size(), 3u);
    const Vec2 back = (tri[1] + tri[2]) * 0.5;  // one arrow size back along the curve's first piece
    const Vec2 along = line[1] - line[0];
    EXPECT_NEAR(back.x * along.y - back.y * along.x, 0.0, 1e-9);
  }
}

// Landing lines run from the connection away from the content: to the left
// when the MTEXT lies left of it; they take the entity's colour, while a
// leader colour of its own applies to the leader lines only.
TEST(MultiLeaderContent, LandingLineTowardsTheText) {
  for (const double text_x : {4.0, 14.0}) {
    SCOPED_TRACE(text_x);
    testing::DrawingBuilder b;
    doc::MultiLeader ml = two_lines();
    ml.leaders[0].lines.resize(1);
    ml.arrow_override = "None";
    ml.color_override = Color::index(1);
    doc::MTextData content;
    content.insertion = {text_x, 0, 0};
    ml.content = content;
    doc::EntityCommon common = testing::common_on();
    common.color = Color::index(3);
    b.add(ml, common);
    SceneOptions options = SceneOptions::svg_plot(true);
    options.draw_text = false;
    const Scene scene = testing::build_model(b.drawing, options);
    ASSERT_EQ(scene.items.size(), 2u);
    EXPECT_EQ(scene.items[0].rgb, (std::array<std::uint8_t, 3>{255, 0, 0}));
    EXPECT_EQ(testing::points_of(scene, 1), (std::vector<Vec2>{{10, 0}, {text_x < 10 ? 8.0 : 12.0, 0}}));
    EXPECT_EQ(scene.items[1].rgb, (std::array<std::uint8_t, 3>{0, 255, 0}));
  }
}

// With block content, only roots with a landing length above 0 and a leader
// line get a landing line, directed by the first block's insertion point.
TEST(MultiLeaderContent, BlockContentLandings) {
  for (const double block_x : {4.0, 14.0}) {
    SCOPED_TRACE(block_x);
    testing::DrawingBuilder b;
    doc::MultiLeader ml = two_lines();
    ml.leaders[0].lines.resize(1);
    doc::LeaderLine no_landing = ml.leaders[0];
    no_landing.connection = {10, 20, 0};
    no_landing.dogleg_length = 0.0;
    doc::LeaderLine no_lines = ml.leaders[0];
    no_lines.connection = {10, 40, 0};
    no_lines.lines.clear();
    ml.leaders.push_back(no_landing);
    ml.leaders.push_back(no_lines);
    ml.arrow_override = "None";
    doc::InsertData block;
    block.block_name = "NoSuchBlock";
    block.insertion = {block_x, 0, 0};
    ml.blocks = {block};
    b.add(ml);
    const Scene scene = testing::build_model(b.drawing);
    ASSERT_EQ(scene.items.size(), 3u);  // two leader lines, one landing
    EXPECT_EQ(testing::points_of(scene, 2), (std::vector<Vec2>{{10, 0}, {block_x < 10 ? 8.0 : 12.0, 0}}));
  }
}

// A leader's arrowhead is its style's leader arrow block at the style's
// arrow size: an open arrow is one polyline from one arm through the tip to
// the other, pointing away from the second vertex.
TEST(LeaderArrow, StyleLeaderArrowOfPolylines) {
  testing::DrawingBuilder b;
  doc::DimStyle style = doc::DimStyle::standard();
  style.name = "Arrows";
  style.arrowSize = 2.0;
  style.leaderArrowBlock = "_Open";
  b.drawing.dim_styles.push_back(style);
  doc::Leader leader;
  leader.vertices = {{0, 0, 0}, {5, 0, 0}};
  leader.arrowhead = true;
  leader.style = "arrows";
  b.add(leader);
  const Scene scene = testing::build_model(b.drawing);
  ASSERT_EQ(scene.items.size(), 2u);
  EXPECT_EQ(triangle_items(scene), 0u);
  const auto arrow = testing::points_of(scene, 1);
  ASSERT_EQ(arrow.size(), 3u);
  EXPECT_EQ(arrow[1], (Vec2{0, 0}));
  EXPECT_NEAR(arrow[0].x, 2 * 0.9863939238321437, 1e-12);
  EXPECT_NEAR(std::fabs(arrow[0].y), 2 * 0.16439898730535726, 1e-12);
  EXPECT_NEAR(arrow[2].y, -arrow[0].y, 1e-12);
}

// The multileader's own linetype draws its leader lines; an unknown name
// leaves them continuous.
TEST(MultiLeaderContent, LeaderLinesTakeTheOwnLinetype) {
  for (const char* name : {"dashed", "NoSuch"}) {
    SCOPED_TRACE(name);
    testing::DrawingBuilder b;
    b.drawing.linetypes.push_back(doc::Linetype::simple("Dashed", "", {1.0, -1.0}));
    doc::MultiLeader ml = two_lines();
    ml.leaders[0].lines.resize(1);
    ml.arrow_override = "NONE";
    ml.linetype_override = name;
    b.add(ml);
    const Scene scene = testing::build_model(b.drawing);
    EXPECT_EQ(scene.items.size() > 1, std::string(name) == "dashed");
  }
  // The entity's linetype scale shortens the pattern: the 10 long leader holds
  // 5 patterns of (1, -1) at scale 1 (6 pieces, half dashes at both ends) and
  // 10 at scale 0.5 (11 pieces).
  for (const double scale : {1.0, 0.5}) {
    SCOPED_TRACE(scale);
    testing::DrawingBuilder b;
    b.drawing.linetypes.push_back(doc::Linetype::simple("Dashed", "", {1.0, -1.0}));
    doc::MultiLeader ml = two_lines();
    ml.leaders[0].lines.resize(1);
    ml.arrow_override = "NONE";
    ml.linetype_override = "Dashed";
    doc::EntityCommon common = testing::common_on();
    common.linetype_scale = scale;
    b.add(ml, common);
    EXPECT_EQ(testing::build_model(b.drawing).items.size(), scale == 1.0 ? 6u : 11u);
  }
}

TEST(LeaderArrow, NeedsTwoVerticesAndTheFlag) {
  struct Case {
    std::vector<geom::Point3> vertices;
    bool arrowhead;
    bool arrow_drawn;
  };
  const Case cases[] = {
      {{{0, 0, 0}, {5, 0, 0}}, true, true},
      {{{0, 0, 0}, {5, 0, 0}}, false, false},
      {{{0, 0, 0}}, true, false},
  };
  for (const Case& c : cases) {
    testing::DrawingBuilder b;
    doc::Leader leader;
    leader.vertices = c.vertices;
    leader.arrowhead = c.arrowhead;
    leader.style = "Unknown";
    b.add(leader);
    const Scene scene = testing::build_model(b.drawing);
    EXPECT_EQ(triangle_items(scene) > 0, c.arrow_drawn);
  }
}

// The leader colour: its own index or true colour for the leader lines, the
// entity's item colour for ByLayer, ByBlock or no colour.
TEST(MultiLeaderContent, LeaderColourOfItsOwnOrTheEntity) {
  struct Case {
    const char* name;
    std::optional<Color> colour;
    std::array<std::uint8_t, 3> rgb;
  };
  const Case cases[] = {
      {"absent", std::nullopt, {0, 255, 0}},
      {"by layer", Color::by_layer(), {0, 255, 0}},
      {"by block", Color::by_block(), {0, 255, 0}},
      {"index 5", Color::index(5), {0, 0, 255}},
      {"true colour", Color::true_color(10, 20, 30), {10, 20, 30}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::DrawingBuilder b;
    doc::MultiLeader ml = two_lines();
    ml.leaders[0].lines.resize(1);
    ml.color_override = c.colour;
    doc::EntityCommon common = testing::common_on();
    common.color = Color::index(3);
    b.add(ml, common);
    const Scene scene = testing::build_model(b.drawing);
    ASSERT_EQ(scene.items.size(), 2u);
    EXPECT_EQ(scene.items[0].rgb, c.rgb);  // the leader line
    EXPECT_EQ(scene.items[1].rgb, c.rgb);  // its default triangle
  }
}

// A named arrow block is inserted at the tip, scaled by the arrow size and turned
// along the leader, instead of the triangle; a trimmed name finds it.
TEST(MultiLeaderArrows, ArrowBlockInsertedAtTheTip) {
  testing::DrawingBuilder b;
  doc::Block arrow;
  arrow.name = "Arr";
  doc::Line tick;
  tick.start = {0, 0, 0};
  tick.end = {-1, 0.5, 0};
  arrow.store.insert(doc::Entity{doc::EntityKind{tick}, testing::common_on("0"), doc::Handle{0x10}});
  b.drawing.blocks.insert(arrow);
  doc::MultiLeader ml = two_lines();
  ml.leaders[0].lines.resize(1);
  ml.arrow_override = " Arr ";
  ml.arrow_size = 2.0;
  b.add(ml);
  const Scene scene = testing::build_model(b.drawing);
  EXPECT_EQ(triangle_items(scene), 0u);
  EXPECT_TRUE(scene.warnings.empty());
  ASSERT_EQ(scene.items.size(), 2u);
  // The leader runs from (0, 0) towards (10, 0): direction (-1, 0), a half turn.
  const auto inserted = testing::points_of(scene, 1);
  ASSERT_EQ(inserted.size(), 2u);
  EXPECT_NEAR(inserted[0].x, 0.0, 1e-12);
  EXPECT_NEAR(inserted[0].y, 0.0, 1e-12);
  EXPECT_NEAR(inserted[1].x, 2.0, 1e-12);
  EXPECT_NEAR(inserted[1].y, -1.0, 1e-12);
}

// A text frame around the laid-out MTEXT is a closed five-point polyline in the
// leader colour; the landing line keeps the item colour.
TEST(MultiLeaderContent, TextFrameInTheLeaderColour) {
  testing::DrawingBuilder b;
  doc::MultiLeader ml = two_lines();
  ml.leaders[0].lines.resize(1);
  ml.arrow_override = "";
  ml.color_override = Color::index(1);
  ml.frame = true;
  doc::MTextData content;
  content.insertion = {12, 1, 0};
  content.height = 1.0;
  content.content = "TEXT";
  ml.content = content;
  doc::EntityCommon common = testing::common_on();
  common.color = Color::index(3);
  b.add(ml, common);
  SceneOptions options = SceneOptions::svg_plot(true);
  options.draw_text = false;
  const Scene scene = testing::build_model(b.drawing, options);
  ASSERT_EQ(scene.items.size(), 3u);
  const auto frame = testing::points_of(scene, 1);
  ASSERT_EQ(frame.size(), 5u);
  EXPECT_EQ(frame.front(), frame.back());
  EXPECT_LT(frame[0].x, frame[1].x);
  EXPECT_LT(frame[1].y, frame[2].y);
  EXPECT_EQ(scene.items[1].rgb, (std::array<std::uint8_t, 3>{255, 0, 0}));
  EXPECT_EQ(testing::points_of(scene, 2), (std::vector<Vec2>{{10, 0}, {12, 0}}));
  EXPECT_EQ(scene.items[2].rgb, (std::array<std::uint8_t, 3>{0, 255, 0}));
}

// Without its dimension style a LEADER's arrowhead is the closed filled one of
// 0.18 drawing units; first vertices that coincide give it no direction.
TEST(LeaderArrow, UnknownStyleSizeAndCoincidentVertices) {
  struct Case {
    std::vector<geom::Point3> vertices;
    double back_x;
  };
  const Case cases[] = {
      {{{0, 0, 0}, {5, 0, 0}}, 0.18},
      {{{0, 0, 0}, {0, 0, 0}, {5, 0, 0}}, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.vertices.size());
    testing::DrawingBuilder b;
    doc::Leader leader;
    leader.vertices = c.vertices;
    leader.arrowhead = true;
    leader.style = "Unknown";
    b.add(leader);
    const Scene scene = testing::build_model(b.drawing);
    ASSERT_EQ(triangle_items(scene), 1u);
    const auto tri = testing::points_of(scene, scene.items.size() - 1);
    ASSERT_FALSE(tri.empty());
    EXPECT_EQ(tri[0], (Vec2{0, 0}));
    double back = 0.0;
    for (const Vec2 p : tri) back = std::max(back, p.x);
    EXPECT_NEAR(back, c.back_x, 1e-12);
  }
}

// The style's arrow size is multiplied by the dimension scale: the style's
// own (2.5), or the header's DIMSCALE (3) when the style's is 0.
TEST(LeaderArrow, ArrowSizeFollowsTheDimensionScale) {
  struct Case {
    double style_scale;
    double header_scale;
    double factor;
  };
  for (const Case c : {Case{2.5, 1.0, 2.5}, Case{0.0, 3.0, 3.0}}) {
    SCOPED_TRACE(c.factor);
    testing::DrawingBuilder b;
    b.drawing.header.set("DIMSCALE", doc::HeaderValue::real(c.header_scale));
    doc::DimStyle style = doc::DimStyle::standard();
    style.name = "Scaled";
    style.arrowSize = 2.0;
    style.scale = c.style_scale;
    style.leaderArrowBlock = "_Open";
    b.drawing.dim_styles.push_back(style);
    doc::Leader leader;
    leader.vertices = {{0, 0, 0}, {50, 0, 0}};
    leader.arrowhead = true;
    leader.style = "Scaled";
    b.add(leader);
    const Scene scene = testing::build_model(b.drawing);
    ASSERT_EQ(scene.items.size(), 2u);
    const auto arrow = testing::points_of(scene, 1);
    ASSERT_EQ(arrow.size(), 3u);
    EXPECT_NEAR(arrow[0].x, 2 * c.factor * 0.9863939238321437, 1e-12);
  }
}

}  // namespace
}  // namespace vorn::render
