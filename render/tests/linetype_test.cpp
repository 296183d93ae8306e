#include <gtest/gtest.h>

#include <atomic>
#include <cmath>

#include "linetype_p.h"
#include "scene_fixture.h"

namespace vorn::render {
namespace {

TEST(DashPattern, OpenModeCentresThePattern) {
  const std::vector<double> v{0.5, -0.25};
  const auto pieces = dash_pattern_pieces(v, DashMode::Open, 10.0, 0.0, 0.0);
  ASSERT_TRUE(pieces);
  ASSERT_EQ(pieces->size(), 14u);
  EXPECT_NEAR(pieces->front().end, 0.375, 1e-12);
  EXPECT_EQ(pieces->front().start, 0.0);
  EXPECT_NEAR(pieces->back().start, 9.625, 1e-12);
  EXPECT_EQ(pieces->back().end, 10.0);
}

TEST(DashPattern, DotsOnAUnitLine) {
  const std::vector<double> v{0.0, -0.25};
  const auto pieces = dash_pattern_pieces(v, DashMode::Open, 1.0, 0.0, 0.0);
  ASSERT_TRUE(pieces);
  std::vector<double> at;
  for (const auto& p : *pieces) {
    EXPECT_EQ(p.start, p.end);
    at.push_back(p.start);
  }
  ASSERT_EQ(at.size(), 5u);
  for (std::size_t i = 0; i < 5; ++i) EXPECT_NEAR(at[i], 0.25 * static_cast<double>(i), 1e-12);
}

TEST(DashPattern, ClosedModeStretchesWholeRepetitions) {
  const std::vector<double> v{0.5, -0.5};
  const auto pieces = dash_pattern_pieces(v, DashMode::Closed, 10.4, 0.0, 0.0);
  ASSERT_TRUE(pieces);
  ASSERT_EQ(pieces->size(), 10u);
  EXPECT_NEAR((*pieces)[0].end - (*pieces)[0].start, 0.52, 1e-12);
  // A dot of the stretched pattern is a zero-length piece at its place.
  const std::vector<double> dots{0.0, -1.0};
  const auto dotted = dash_pattern_pieces(dots, DashMode::Closed, 4.0, 0.0, 0.0);
  ASSERT_TRUE(dotted);
  EXPECT_EQ(*dotted, (std::vector<DashPiece>{{0, 0}, {1, 1}, {2, 2}, {3, 3}}));
  // 10.7 holds 10.7 patterns: rounded to 11 repetitions, each shrinks to 10.7 / 11.
  const auto shrunk = dash_pattern_pieces(v, DashMode::Closed, 10.7, 0.0, 0.0);
  ASSERT_TRUE(shrunk);
  ASSERT_EQ(shrunk->size(), 11u);
  EXPECT_NEAR((*shrunk)[0].end - (*shrunk)[0].start, 0.5 * 10.7 / 11.0, 1e-12);
  EXPECT_NEAR(shrunk->back().start, 10.0 * 10.7 / 11.0, 1e-12);
}

TEST(DashPattern, ShortLinesAndGapOnlyPatterns) {
  const std::vector<double> v{0.5, -0.25};
  EXPECT_FALSE(dash_pattern_pieces(v, DashMode::Open, 0.5, 0.0, 0.0));  // shorter than one pattern
  const std::vector<double> gaps{-1.0, -1.0};
  const auto none = dash_pattern_pieces(gaps, DashMode::Open, 10.0, 0.0, 0.0);
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());
}

TEST(DashPattern, GapFirstAndPhasedPatterns) {
  struct Case {
    const char* name;
    std::vector<double> lengths;
    DashMode mode;
    double total, phase;
    DashPiece first, second, last;
  };
  const Case cases[] = {
      // A gap-first pattern with little left over is seen through a window: equal gaps at both ends.
      {"window", {-0.5, 0.5}, DashMode::Open, 10.2, 0.0, {0.35, 0.85}, {1.35, 1.85}, {9.35, 9.85}},
      // With room left over the walk starts and ends with extra dashes of the leftover half.
      {"walk", {-0.25, 0.5}, DashMode::Open, 10.3, 0.0, {0.0, 0.15}, {0.15, 0.65}, {9.65, 9.95}},
      // h = (8.9 - 4.5 - 0.5) / 2 = 1.95: the last dash, 2h long from 5.95, stops at the line's end.
      {"walk cut at the end", {-0.5, 4.0}, DashMode::Open, 8.9, 0.0, {0.0, 1.95}, {1.95, 5.95}, {5.95, 8.9}},
      // 0.3 / 0.1 is just below 3 in floating point and still counts as three patterns: h = -0.025.
      {"window of an exact multiple", {-0.05, 0.05}, DashMode::Open, 0.3, 0.0, {0.025, 0.075}, {0.125, 0.175},
       {0.225, 0.275}},
      // Dots of a gap-first pattern seen through the window (h = -0.125) keep their places.
      {"window dots", {-0.25, 0.0}, DashMode::Open, 1.0, 0.0, {0.125, 0.125}, {0.375, 0.375}, {0.875, 0.875}},
      {"closed phase", {0.5, -0.5}, DashMode::Closed, 10.0, 0.25, {0.25, 0.75}, {1.25, 1.75}, {9.25, 9.75}},
      {"closed negative phase", {0.5, -0.5}, DashMode::Closed, 10.0, -0.25, {0.0, 0.25}, {0.75, 1.25}, {9.75, 10.0}},
      {"closed phase not finite", {0.5, -0.5}, DashMode::Closed, 10.0, NAN, {0.0, 0.5}, {1.0, 1.5}, {9.0, 9.5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto pieces = dash_pattern_pieces(c.lengths, c.mode, c.total, c.phase, 0.0);
    ASSERT_TRUE(pieces);
    ASSERT_GE(pieces->size(), 3u);
    for (const auto& [got, expected] : {std::pair{pieces->front(), c.first}, std::pair{(*pieces)[1], c.second},
                                        std::pair{pieces->back(), c.last}}) {
      EXPECT_NEAR(got.start, expected.start, 1e-12);
      EXPECT_NEAR(got.end, expected.end, 1e-12);
    }
  }
}

TEST(DashPattern, TooManyPiecesDrawContinuous) {
  const std::vector<double> v{0.5, -0.5};
  EXPECT_FALSE(dash_pattern_pieces(v, DashMode::Open, 50'001.0, 0.0, 0.01));  // over 50,000 repetitions
  EXPECT_TRUE(dash_pattern_pieces(v, DashMode::Open, 50'001.0, 0.0, 0.0));   // no threshold, no such cap
  EXPECT_TRUE(dash_pattern_pieces(v, DashMode::Open, 40'000.0, 0.0, 0.01));  // 40,000 repetitions pass
  EXPECT_FALSE(dash_pattern_pieces(v, DashMode::Open, 1'000'000.0, 0.0, 0.0));  // 2 x (2 + 1e6) pieces
  EXPECT_FALSE(dash_pattern_pieces(v, DashMode::Open, INFINITY, 0.0, 0.0));
}

TEST(DashPattern, PlacementStartsAtTheFirstElement) {
  // The placement's origin is where the pattern's first element begins, in step
  // with the dash pieces: the first element's end (or, gap-first, the first
  // dash) lies one first length further on, modulo the stretched pattern.
  struct Case {
    const char* name;
    std::vector<double> lengths;
    DashMode mode;
    double total, phase, origin, stretch;
  };
  const Case cases[] = {
      {"dash first", {0.5, -0.25}, DashMode::Open, 10.0, 0.0, -0.125, 1.0},
      {"gap first, walked", {-0.25, 0.5}, DashMode::Open, 10.3, 0.0, -0.1, 1.0},
      {"gap first, windowed", {-0.5, 0.5}, DashMode::Open, 10.2, 0.0, -0.15, 1.0},
      {"closed", {0.5, -0.5}, DashMode::Closed, 10.4, 0.25, 0.25, 1.04},
      {"closed negative phase", {0.5, -0.5}, DashMode::Closed, 10.4, -0.26, 0.78, 1.04},
      {"closed, rounded up to 11", {0.5, -0.5}, DashMode::Closed, 10.7, 0.0, 0.0, 10.7 / 11.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc::Linetype lt = doc::Linetype::simple("D", "", c.lengths);
    const auto placed = linetype_pattern_placement(lt, c.mode, c.total, 1.0, 0.0, c.phase);
    ASSERT_TRUE(placed);
    EXPECT_NEAR(placed->first, c.origin, 1e-12);
    EXPECT_NEAR(placed->second, c.stretch, 1e-12);
    const auto pieces = dash_pattern_pieces(c.lengths, c.mode, c.total, c.phase, 0.0);
    ASSERT_TRUE(pieces && !pieces->empty());
    double pattern = 0.0;
    for (const double l : c.lengths) pattern += std::fabs(l);
    // The first dash of the second repetition, which no clipping at the line's start reaches.
    const double dash = placed->first + (c.lengths[0] < 0.0 ? -c.lengths[0] : 0.0) * placed->second +
                        pattern * placed->second;
    bool in_step = false;
    for (const DashPiece& p : *pieces) in_step = in_step || std::fabs(p.start - dash) < 1e-9;
    EXPECT_TRUE(in_step);
  }
}

TEST(DashPattern, PatternsBelowTheThresholdDrawContinuous) {
  const doc::Linetype lt = doc::Linetype::simple("D", "", {0.5, -0.25});
  const std::vector<Vec2> pts{{0, 0}, {10, 0}};
  EXPECT_EQ(dash_polyline(pts, lt, DashMode::Open, 1.0, 0.8, 0.0), (std::vector<std::vector<Vec2>>{pts}));
  EXPECT_FALSE(dash_pieces_for_length(lt, DashMode::Open, 10.0, 1.0, 0.8, 0.0));
  EXPECT_FALSE(linetype_pattern_placement(lt, DashMode::Open, 10.0, 1.0, 0.8, 0.0));
  EXPECT_FALSE(dash_pieces_for_length(lt, DashMode::Open, 0.0, 1.0, 0.0, 0.0));
  EXPECT_TRUE(dash_pieces_for_length(lt, DashMode::Open, 10.0, 1.0, 0.7, 0.0));
  // A pattern exactly as long as the threshold is still dashed.
  EXPECT_GT(dash_polyline(pts, lt, DashMode::Open, 1.0, 0.75, 0.0).size(), 1u);
}

TEST(DashPolyline, ZeroLengthSegmentsAndDots) {
  const std::vector<Vec2> pts{{0, 0}, {1, 0}, {1, 0}, {3, 0}};
  const auto dashes = dash_polyline(pts, doc::Linetype::simple("D", "", {2.5, -0.5}), DashMode::Open, 1.0, 0.0, 0.0);
  ASSERT_FALSE(dashes.empty());
  EXPECT_EQ(dashes.front(), (std::vector<Vec2>{{0, 0}, {1, 0}, {1, 0}, {1.25, 0}}));
  const std::vector<Vec2> longer{{0, 0}, {1, 0}, {1, 0}, {2, 0}};
  const auto dots = dash_polyline(longer, doc::Linetype::simple("D", "", {0.0, -1.0}), DashMode::Open, 1.0, 0.0, 0.0);
  EXPECT_EQ(dots, (std::vector<std::vector<Vec2>>{{{0, 0}}, {{1, 0}}, {{2, 0}}}));
}

TEST(DashPolyline, SinglePointsAndTheVertexBudget) {
  const doc::Drawing drawing = doc::Drawing::new_default();
  const BuildContext build{SceneOptions::svg_plot(true)};
  const doc::Linetype dashed = doc::Linetype::simple("D", "", {0.5, -0.25});
  EntityContext context;
  context.drawing = &drawing;
  auto run = [&](const doc::Linetype* linetype, std::vector<Vec2> points, std::uint64_t budget) {
    std::atomic<std::uint64_t> vertices{0};
    SceneBuilder builder(build, drawing, vertices, nullptr, nullptr, kModeScreen);
    builder.vertex_budget = budget;
    LinetypeBundle bundle;
    bundle.linetype = linetype;
    bundle.context = &context;
    draw_polyline_with_linetype(bundle, builder, points, DashMode::Open, 0.0);
    return std::move(builder.scene);
  };
  const Scene dot = run(&dashed, {{5, 5}}, 1000);
  ASSERT_EQ(dot.items.size(), 1u);
  EXPECT_EQ(dot.items[0].kind, SceneItemKind::Point);
  EXPECT_TRUE(run(nullptr, {{5, 5}}, 1000).items.empty());
  // Three two-point dashes fit a budget of 6 points; the rest are dropped and the scene says so.
  const Scene cut = run(&dashed, {{0, 0}, {10, 0}}, 6);
  EXPECT_TRUE(cut.truncated);
  ASSERT_EQ(cut.items.size(), 3u);
  EXPECT_EQ(testing::points_of(cut, 0), (std::vector<Vec2>{{0, 0}, {0.375, 0}}));
}

TEST(DashPolyline, DashCrossingAVertexKeepsIt) {
  doc::Linetype lt = doc::Linetype::simple("D", "", {3.0, -1.0});
  const std::vector<Vec2> pts{{0, 0}, {1, 0}, {1, 10}};
  const auto pieces = dash_polyline(pts, lt, DashMode::Open, 1.0, 0.0, 0.0);
  ASSERT_FALSE(pieces.empty());
  // The first dash (0 to 3) runs around the corner at (1, 0).
  bool corner = false;
  for (const Vec2 p : pieces.front()) corner = corner || (p.x == 1.0 && p.y == 0.0);
  EXPECT_TRUE(corner);
}

TEST(DashPolyline, BadScalesCountAsOne) {
  doc::Linetype lt = doc::Linetype::simple("D", "", {0.5, -0.25});
  const std::vector<Vec2> pts{{0, 0}, {10, 0}};
  for (const double s : {0.0, -2.0, std::nan("")})
    EXPECT_EQ(dash_polyline(pts, lt, DashMode::Open, s, 0.0, 0.0).size(), 14u);
}

// The fine tolerance is in sheet units: a pattern 0.02 long in a reference
// scaled by 1000 is 20 long on the sheet, far above the tolerance 1, and
// is dashed; drawn directly it is below it and the line stays whole.
TEST(DashedScene, FineToleranceFollowsTheReferenceScale) {
  for (const double scale : {1000.0, 1.0}) {
    SCOPED_TRACE(scale);
    testing::DrawingBuilder b;
    b.drawing.linetypes.push_back(doc::Linetype::simple("Fine", "", {0.01, -0.01}));
    doc::EntityCommon common = testing::common_on();
    common.linetype = "Fine";
    doc::Block block;
    block.name = "L";
    block.store.insert(doc::Entity{doc::EntityKind{testing::line(0, 0, 0.2, 0)}, common, doc::Handle{0x10}});
    b.drawing.blocks.insert(std::move(block));
    doc::Insert insert;
    insert.block_name = "L";
    insert.scale = {scale, scale, 1};
    b.add(insert);
    SceneOptions options = SceneOptions::svg_plot(true);
    options.fine_tolerance = 1.0;
    // Ten patterns: half dashes at both ends and nine whole ones between.
    EXPECT_EQ(testing::build_model(b.drawing, options).items.size(), scale > 1.0 ? 11u : 1u);
  }
}

// A whole ellipse is a closed outline: its pattern is stretched to whole
// repetitions, so the first dash is as long as the next; an open arc of it
// is centred, its first dash cut short.
TEST(DashedScene, WholeEllipseDashesLikeAClosedOutline) {
  for (const bool whole : {true, false}) {
    SCOPED_TRACE(whole);
    testing::DrawingBuilder b;
    b.drawing.linetypes.push_back(doc::Linetype::simple("Dashed", "", {1.0, -1.0}));
    doc::EntityCommon common = testing::common_on();
    common.linetype = "Dashed";
    doc::Ellipse ellipse;
    ellipse.center = {3, 4, 0};
    ellipse.major_axis = {10, 0, 0};
    ellipse.ratio = 0.5;
    ellipse.start_param = 0.0;
    ellipse.end_param = whole ? 2 * geom::kPi : 1.5 * geom::kPi;
    b.add(ellipse, common);
    const Scene scene = testing::build_model(b.drawing);
    ASSERT_GT(scene.items.size(), 3u);
    auto length = [&](std::size_t i) {
      const auto pts = testing::points_of(scene, i);
      double l = 0.0;
      for (std::size_t k = 1; k < pts.size(); ++k) l += distance(pts[k - 1], pts[k]);
      return l;
    };
    EXPECT_EQ(std::fabs(length(0) - length(1)) < 0.02, whole) << length(0) << " " << length(1);
  }
}

TEST(DashedScene, LinetypedLineBecomesDashes) {
  testing::DrawingBuilder b;
  b.drawing.linetypes.push_back(doc::Linetype::simple("Dashed", "", {0.5, -0.25}));
  doc::EntityCommon common = testing::common_on();
  common.linetype = "DASHED";
  b.add(testing::line(0, 0, 10, 0), common);
  const Scene scene = testing::build_model(b.drawing);
  EXPECT_EQ(scene.items.size(), 14u);
  SceneOptions plain = SceneOptions::svg_plot(true);
  plain.apply_linetypes = false;
  EXPECT_EQ(testing::build_model(b.drawing, plain).items.size(), 1u);
}

}  // namespace
}  // namespace vorn::render
