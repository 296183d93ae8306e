#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>

#include "dxf/entities/kind_readers_p.h"
#include "entity_fixture.h"
#include "vorn/base/angle_units.h"

namespace vorn::io {
namespace {

using testing::read_first;
using testing::RecordFixture;

constexpr double kHatchPi = std::numbers::pi;

// A square polyline path of side 10; the closing vertex repeats the first.
constexpr const char* kSquare =
    "91\n1\n92\n3\n72\n0\n73\n1\n93\n5\n10\n0\n20\n0\n10\n10\n20\n0\n10\n10\n20\n10\n10\n0\n20\n10\n10\n0\n20\n0\n97\n0\n";

TEST(Hatches, SolidByNameAndPathClosingVertex) {
  const auto e = read_first(std::string("0\nHATCH\n2\nsolid\n") + kSquare);
  ASSERT_TRUE(e);
  const auto& h = kind_get<doc::Hatch>(e->kind);
  EXPECT_TRUE(h.solid);
  EXPECT_EQ(h.pattern_name, "SOLID");
  ASSERT_EQ(h.loops.size(), 1u);
  EXPECT_EQ(h.loops[0].vertices.size(), 4u);
  EXPECT_TRUE(h.loops[0].external);
  EXPECT_FALSE(h.associative);
}

TEST(Hatches, MalformedBoundariesYieldNothing) {
  EXPECT_FALSE(read_first("0\nHATCH\n2\nSOLID\n"));
  EXPECT_FALSE(read_first(std::string("0\nHATCH\n91\n3\n") + (kSquare + 5)));
  // An edge path that promises two edges but holds one 72: the whole record
  // goes, not a hatch with half a boundary.
  EXPECT_FALSE(read_first("0\nHATCH\n91\n1\n92\n0\n93\n2\n72\n1\n10\n0\n20\n0\n11\n5\n21\n0\n"));
  const auto empty = read_first("0\nHATCH\n91\n0\n");
  ASSERT_TRUE(empty);
  EXPECT_TRUE(kind_get<doc::Hatch>(empty->kind).loops.empty());
}

// An edge type outside 1 to 4 adds no vertex but still counts as one edge;
// the next edge is searched for right after its 72.
TEST(Hatches, UnknownEdgeTypeCountsAsAnEdgeAndAddsNothing) {
  constexpr const char* kUnknownThenLine = "72\n9\n10\n7\n20\n7\n72\n1\n10\n0\n20\n0\n11\n5\n21\n0\n";
  {
    RecordFixture f(std::string("0\nHATCH\n91\n1\n92\n0\n93\n2\n") + kUnknownThenLine);
    testing::Budgets b;
    const auto loops = read_hatch_boundaries(f.record(), b.refs);
    ASSERT_TRUE(loops);
    ASSERT_EQ(loops->size(), 1u);
    const auto& v = (*loops)[0].vertices;
    ASSERT_EQ(v.size(), 2u);
    EXPECT_DOUBLE_EQ(v[0].x, 0.0);
    EXPECT_DOUBLE_EQ(v[1].x, 5.0);
    EXPECT_DOUBLE_EQ(v[1].y, 0.0);
  }
  {
    // One edge promised: the unknown edge is it, and the line after it is not read.
    RecordFixture f(std::string("0\nHATCH\n91\n1\n92\n0\n93\n1\n") + kUnknownThenLine);
    testing::Budgets b;
    const auto loops = read_hatch_boundaries(f.record(), b.refs);
    ASSERT_TRUE(loops);
    ASSERT_EQ(loops->size(), 1u);
    EXPECT_TRUE((*loops)[0].vertices.empty());
  }
}

TEST(Hatches, ClockwiseArcEdge) {
  RecordFixture f("0\nHATCH\n91\n1\n92\n1\n93\n1\n72\n2\n10\n0\n20\n0\n40\n1\n50\n0\n51\n90\n73\n0\n");
  testing::Budgets b;
  const auto loops = read_hatch_boundaries(f.record(), b.refs);
  ASSERT_TRUE(loops);
  const auto& v = (*loops)[0].vertices;
  ASSERT_EQ(v.size(), 2u);
  EXPECT_DOUBLE_EQ(v[0].x, 1.0);
  EXPECT_NEAR(v[0].bulge, -std::tan(kHatchPi / 8), 1e-12);
  EXPECT_NEAR(v[1].y, -1.0, 1e-12);
}

TEST(Hatches, FullCircleEdge) {
  RecordFixture f("0\nHATCH\n91\n1\n92\n1\n93\n1\n72\n2\n10\n0\n20\n0\n40\n1\n50\n0\n51\n0\n73\n1\n");
  testing::Budgets b;
  const auto loops = read_hatch_boundaries(f.record(), b.refs);
  ASSERT_TRUE(loops);
  const auto& v = (*loops)[0].vertices;
  ASSERT_EQ(v.size(), 2u);
  EXPECT_NEAR(v[0].bulge, 1.0, 1e-12);
  EXPECT_NEAR(v[1].x, -1.0, 1e-12);
  EXPECT_NEAR(v[1].bulge, 1.0, 1e-12);
}

TEST(Hatches, SpentBudgetReadsEllipsesCoarselyAndCountsOnce) {
  RecordFixture f(
      "0\nHATCH\n91\n1\n92\n1\n93\n2\n72\n3\n10\n0\n20\n0\n11\n2\n21\n0\n40\n0.5\n50\n0\n51\n180\n73\n1\n"
      "72\n3\n10\n0\n20\n0\n11\n2\n21\n0\n40\n0.5\n50\n180\n51\n360\n73\n1\n");
  std::uint64_t cells = 0, outline = 0;
  HatchPointBudget points{0, 0};
  EntityBudgets budgets{cells, points, outline};
  const auto loops = read_hatch_boundaries(f.record(), budgets);
  ASSERT_TRUE(loops);
  const auto& v = (*loops)[0].vertices;
  ASSERT_EQ(v.size(), 16u);  // 9 + 9, two shared ends dropped
  EXPECT_EQ(points.coarse_hatches, 1u);
  // A quarter arc alone: nine points from its start to its end.
  RecordFixture quarter(
      "0\nHATCH\n91\n1\n92\n1\n93\n1\n72\n3\n10\n0\n20\n0\n11\n2\n21\n0\n40\n0.5\n50\n0\n51\n90\n73\n1\n");
  const auto arc = read_hatch_boundaries(quarter.record(), budgets);
  ASSERT_TRUE(arc);
  const auto& q = (*arc)[0].vertices;
  ASSERT_EQ(q.size(), 9u);
  EXPECT_NEAR(q.back().x, 0.0, 1e-12);
  EXPECT_NEAR(q.back().y, 1.0, 1e-12);
  EXPECT_EQ(points.coarse_hatches, 2u);
}

TEST(Hatches, SplineEdgeWithWrongKnotsUsesClampedKnots) {
  struct Case {
    const char* control_points;
    double end_x;
    double top;  // the curve's highest y under clamped uniform knots of degree 3
  };
  const Case cases[] = {
      {"96\n4\n40\n0\n40\n0\n40\n1\n10\n0\n20\n0\n10\n1\n20\n1\n10\n2\n20\n1\n10\n3\n20\n0\n", 3.0, 0.75},
      // Five points: knots 0 0 0 0 0.5 1 1 1 1, two cubic pieces.
      {"96\n5\n40\n0\n40\n0\n40\n1\n10\n0\n20\n0\n10\n1\n20\n2\n10\n2\n20\n0\n10\n3\n20\n2\n10\n4\n20\n0\n",
       4.0, 1.25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.end_x);
    RecordFixture f(std::string("0\nHATCH\n91\n1\n92\n1\n93\n1\n72\n4\n94\n3\n73\n0\n74\n0\n95\n3\n") +
                    c.control_points);
    testing::Budgets b;
    const auto loops = read_hatch_boundaries(f.record(), b.refs);
    ASSERT_TRUE(loops);
    const auto& v = (*loops)[0].vertices;
    ASSERT_GT(v.size(), 4u);
    EXPECT_NEAR(v.back().x, c.end_x, 1e-9);
    double top = 0.0;
    for (const auto& p : v) top = std::max(top, p.y);
    EXPECT_NEAR(top, c.top, 1e-3);
    EXPECT_LT(b.hatch_points.remaining, 16'000'000u);
  }
}

TEST(Hatches, SourceHandles) {
  // A degree-1 spline edge; older files follow it directly with the path's
  // source count, newer ones with an empty fit-point count first.
  const std::string spline_path =
      "91\n1\n92\n1\n93\n1\n72\n4\n94\n1\n73\n0\n74\n0\n95\n4\n96\n2\n"
      "40\n0\n40\n0\n40\n1\n40\n1\n10\n0\n20\n0\n10\n1\n20\n1\n";
  const struct {
    std::string record;
    std::vector<doc::Handle> sources;
  } cases[] = {
      {"91\n1\n92\n2\n93\n1\n10\n0\n20\n0\n97\n2\n330\n1A\n330\n0\n", {doc::Handle{0x1A}}},
      // A 330 naming no handle takes no place among the two counted.
      {"91\n1\n92\n2\n93\n1\n10\n0\n20\n0\n97\n2\n330\n0\n330\n1A\n330\n1B\n",
       {doc::Handle{0x1A}, doc::Handle{0x1B}}},
      {spline_path + "97\n1\n330\n2C\n", {doc::Handle{0x2C}}},
      {spline_path + "97\n0\n97\n1\n330\n2D\n", {doc::Handle{0x2D}}},
  };
  for (const auto& c : cases) {
    RecordFixture f("0\nHATCH\n" + c.record);
    testing::Budgets b;
    const auto loops = read_hatch_boundaries(f.record(), b.refs);
    ASSERT_TRUE(loops) << c.record;
    EXPECT_EQ((*loops)[0].sources, c.sources) << c.record;
  }
}

TEST(Hatches, PatternLinesBackInThePatternFrame) {
  RecordFixture f("0\nHATCH\n78\n1\n53\n135\n43\n2\n44\n0\n45\n0\n46\n2\n79\n1\n49\n1.0\n");
  const auto lines = read_hatch_pattern(f.record(), 2.0, kHatchPi / 2, {0, 0});
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NEAR(lines[0].angle, 45.0, 1e-12);
  EXPECT_NEAR(lines[0].origin_x, 0.0, 1e-12);
  EXPECT_NEAR(lines[0].origin_y, -1.0, 1e-12);
  EXPECT_NEAR(lines[0].offset_x, std::sqrt(2.0) / 2, 1e-12);
  EXPECT_NEAR(lines[0].offset_y, -std::sqrt(2.0) / 2, 1e-12);
  EXPECT_EQ(lines[0].dashes, (std::vector<double>{0.5}));
  // A line at the pattern angle (read from 52 in degrees) lies at exactly 0 in
  // the pattern frame; the factor 180/pi would leave a few 1e-16 for these.
  for (const char* degrees : {"1.5", "3", "6", "12", "24", "48"}) {
    RecordFixture along(std::string("0\nHATCH\n78\n1\n53\n") + degrees + "\n43\n0\n44\n0\n45\n0\n46\n1\n");
    const auto level = read_hatch_pattern(along.record(), 1.0, std::stod(degrees) * kRadiansPerDegree, {0, 0});
    ASSERT_EQ(level.size(), 1u) << degrees;
    EXPECT_EQ(level[0].angle, 0.0) << degrees;
  }
}

TEST(Hatches, PatternLineAndDashLimits) {
  std::string record = "0\nHATCH\n78\n1030\n";
  for (int i = 0; i < 1030; ++i) record += "53\n" + std::to_string(i) + "\n";
  for (int i = 0; i < 300; ++i) record += "49\n" + std::to_string(i + 1) + "\n";
  RecordFixture many(record);
  const auto lines = read_hatch_pattern(many.record(), 1.0, 0.0, {0, 0});
  ASSERT_EQ(lines.size(), 1024u);
  EXPECT_EQ(lines.back().angle, 1023.0);
  EXPECT_TRUE(lines.back().dashes.empty());  // the dashes after the 1025th 53 are not read
  std::string dashed = "0\nHATCH\n78\n1\n53\n0\n";
  for (int i = 0; i < 300; ++i) dashed += "49\n" + std::to_string(i + 1) + "\n";
  dashed += "53\n45\n";
  RecordFixture one(dashed);
  const auto cut = read_hatch_pattern(one.record(), 1.0, 0.0, {0, 0});
  ASSERT_EQ(cut.size(), 2u);
  ASSERT_EQ(cut[0].dashes.size(), 256u);
  EXPECT_EQ(cut[0].dashes.back(), 256.0);
  EXPECT_EQ(cut[1].angle, 45.0);
  // No 53 right after the 78, or a value that turns infinite: no line.
  RecordFixture late("0\nHATCH\n78\n1\n43\n1\n53\n0\n");
  EXPECT_TRUE(read_hatch_pattern(late.record(), 1.0, 0.0, {0, 0}).empty());
  RecordFixture huge("0\nHATCH\n78\n2\n53\n0\n43\n1e308\n53\n90\n43\n1\n");
  const auto finite = read_hatch_pattern(huge.record(), 1e-8, 0.0, {0, 0});
  ASSERT_EQ(finite.size(), 1u);
  EXPECT_EQ(finite[0].angle, 90.0);
}

TEST(Hatches, ClockwiseEllipticArcRunsFromItsStartToItsEnd) {
  RecordFixture f(
      "0\nHATCH\n91\n1\n92\n1\n93\n1\n72\n3\n10\n0\n20\n0\n11\n2\n21\n0\n40\n0.5\n50\n0\n51\n90\n73\n0\n");
  testing::Budgets b;
  const auto loops = read_hatch_boundaries(f.record(), b.refs);
  ASSERT_TRUE(loops);
  const auto& v = (*loops)[0].vertices;
  ASSERT_GT(v.size(), 2u);
  EXPECT_NEAR(v.front().x, 2.0, 1e-12);
  EXPECT_NEAR(v.front().y, 0.0, 1e-12);
  EXPECT_NEAR(v.back().x, 0.0, 1e-9);
  EXPECT_NEAR(v.back().y, -1.0, 1e-9);
  for (std::size_t i = 1; i < v.size(); ++i) {
    EXPECT_LE(v[i].y, 1e-12);
    EXPECT_LE(v[i].x, v[i - 1].x + 1e-12);  // clockwise through the fourth quadrant
  }
  EXPECT_EQ(b.hatch_points.remaining, 16'000'000u - v.size());
}

TEST(Hatches, SplineEdgeThroughFitPointsAndCoarseControlPoints) {
  const std::string fitted =
      "0\nHATCH\n91\n1\n92\n1\n93\n1\n72\n4\n94\n3\n73\n0\n74\n0\n95\n0\n96\n0\n97\n5\n"
      "11\n0\n21\n0\n11\n1\n21\n1\n11\n2\n21\n0\n11\n3\n21\n1\n11\n4\n21\n0\n";
  RecordFixture f(fitted);
  testing::Budgets b;
  const auto loops = read_hatch_boundaries(f.record(), b.refs);
  ASSERT_TRUE(loops);
  const auto& v = (*loops)[0].vertices;
  ASSERT_GT(v.size(), 5u);
  EXPECT_NEAR(v.front().x, 0.0, 1e-9);
  EXPECT_NEAR(v.back().x, 4.0, 1e-9);
  EXPECT_NEAR(v.back().y, 0.0, 1e-9);
  bool through_middle = false;
  for (const auto& p : v) through_middle = through_middle || (std::abs(p.x - 2.0) < 0.05 && std::abs(p.y) < 0.05);
  EXPECT_TRUE(through_middle);

  // With the budget spent, the control points as they are.
  RecordFixture controls(
      "0\nHATCH\n91\n1\n92\n1\n93\n1\n72\n4\n94\n3\n95\n8\n96\n4\n40\n0\n40\n0\n40\n0\n40\n0\n"
      "40\n1\n40\n1\n40\n1\n40\n1\n10\n0\n20\n0\n10\n1\n20\n2\n10\n3\n20\n2\n10\n4\n20\n0\n");
  std::uint64_t cells = 0, outline = 0;
  HatchPointBudget spent{0, 0};
  EntityBudgets budgets{cells, spent, outline};
  const auto coarse = read_hatch_boundaries(controls.record(), budgets);
  ASSERT_TRUE(coarse);
  const std::vector<doc::LwVertex> expected = {{0, 0, 0, 0, 0}, {1, 2, 0, 0, 0}, {3, 2, 0, 0, 0}, {4, 0, 0, 0, 0}};
  EXPECT_EQ((*coarse)[0].vertices, expected);
  EXPECT_EQ(spent.coarse_hatches, 1u);
}

TEST(Hatches, BudgetUntouchedWithoutPathsOrWhenMalformed) {
  testing::Budgets b;
  b.hatch_points.remaining = 5;
  RecordFixture none("0\nHATCH\n91\n-2\n92\n1\n93\n1\n72\n3\n");
  const auto empty = read_hatch_boundaries(none.record(), b.refs);
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());
  // An elliptic edge, then a path that is missing.
  RecordFixture broken(
      "0\nHATCH\n91\n2\n92\n1\n93\n1\n72\n3\n10\n0\n20\n0\n11\n2\n21\n0\n40\n0.5\n50\n0\n51\n90\n73\n1\n");
  EXPECT_FALSE(read_hatch_boundaries(broken.record(), b.refs));
  EXPECT_EQ(b.hatch_points.remaining, 5u);
  EXPECT_EQ(b.hatch_points.coarse_hatches, 0u);
}

// Without a 41 the pattern scale is 1 and without a 52 the angle is 0, for
// solid and pattern fills alike.
TEST(Hatches, PatternScaleAndAngleDefaults) {
  for (const char* name : {"SOLID", "ANSI31"}) {
    const auto h = kind_get<doc::Hatch>(read_first(std::string("0\nHATCH\n2\n") + name + "\n" + kSquare)->kind);
    EXPECT_EQ(h.pattern_scale, 1.0) << name;
    EXPECT_EQ(h.pattern_angle, 0.0) << name;
  }
}

TEST(Hatches, Solid70IgnoresPatternLines) {
  const auto h = kind_get<doc::Hatch>(
      read_first(std::string("0\nHATCH\n2\nANSI31\n70\n1\n") + kSquare + "78\n1\n53\n45\n")->kind);
  EXPECT_TRUE(h.solid);
  EXPECT_TRUE(h.pattern_lines.empty());
}

TEST(Hatches, Gradients) {
  auto h = kind_get<doc::Hatch>(read_first(std::string("0\nHATCH\n") + kSquare + "450\n1\n")->kind);
  ASSERT_TRUE(h.gradient);
  EXPECT_EQ(*h.gradient, doc::HatchGradient{});
  h = kind_get<doc::Hatch>(
      read_first(std::string("0\nHATCH\n") + kSquare + "63\n3\n450\n1\n463\n0\n63\n1\n421\n16711680\n463\n1\n63\n0\n")
          ->kind);
  EXPECT_EQ(h.gradient->color1, doc::Color::true_color(255, 0, 0));
  EXPECT_EQ(h.gradient->color2, doc::Color::by_block());
  // Every byte of a 421 in its own place: 0x123456 and 0xABCDEF.
  h = kind_get<doc::Hatch>(
      read_first(std::string("0\nHATCH\n") + kSquare + "450\n1\n463\n0\n421\n1193046\n463\n1\n421\n11259375\n")
          ->kind);
  EXPECT_EQ(h.gradient->color1, doc::Color::true_color(0x12, 0x34, 0x56));
  EXPECT_EQ(h.gradient->color2, doc::Color::true_color(0xAB, 0xCD, 0xEF));
  h = kind_get<doc::Hatch>(
      read_first(std::string("0\nHATCH\n") + kSquare + "450\n0\n1001\nVORN\n1000\nGRADIENT\n")->kind);
  EXPECT_FALSE(h.gradient);
}

// Name, angle and centring of a gradient, from the record's 450 groups or,
// without a 450, from the program's own "GRADIENT" data.
TEST(Hatches, GradientNameAngleAndCentring) {
  struct Case {
    const char* tags;
    const char* name;
    double angle;
    bool centred;
    doc::Color color1;
    doc::Color color2;
  } cases[] = {
      {"450\n1\n460\n0.5\n461\n1\n470\nCYLINDER\n", "CYLINDER", 0.5, false, doc::Color::index(5),
       doc::Color::index(7)},
      {"450\n1\n461\n0\n", "LINEAR", 0.0, true, doc::Color::index(5), doc::Color::index(7)},
      {"1001\nVORN\n1000\nGRADIENT\n1000\nSPHERICAL\n1000\nred\n1000\nnot a colour\n1040\n0.25\n1070\n0\n",
       "SPHERICAL", 0.25, false, doc::Color::index(1), doc::Color::index(7)},
      {"1001\nVORN\n1000\nGRADIENT\n1000\nINVCYLINDER\n", "INVCYLINDER", 0.0, true, doc::Color::index(5),
       doc::Color::index(7)},
      // A colour number past 255 or below 0 is ByLayer, not ByBlock like 0.
      {"450\n1\n463\n0\n63\n255\n463\n1\n63\n256\n", "LINEAR", 0.0, true, doc::Color::index(255),
       doc::Color::by_layer()},
      {"450\n1\n463\n0\n63\n-1\n463\n1\n63\n1\n", "LINEAR", 0.0, true, doc::Color::by_layer(),
       doc::Color::index(1)},
  };
  for (const Case& c : cases) {
    const auto h = kind_get<doc::Hatch>(read_first(std::string("0\nHATCH\n") + kSquare + c.tags)->kind);
    ASSERT_TRUE(h.gradient) << c.tags;
    EXPECT_EQ(h.gradient->name, c.name) << c.tags;
    EXPECT_DOUBLE_EQ(h.gradient->angle, c.angle) << c.tags;
    EXPECT_EQ(h.gradient->centred, c.centred) << c.tags;
    EXPECT_EQ(h.gradient->color1, c.color1) << c.tags;
    EXPECT_EQ(h.gradient->color2, c.color2) << c.tags;
  }
}

TEST(Hatches, OwnDataOriginAndBackground) {
  for (const char* app : {"VORN", "TOLVERIN"}) {
    const auto h = kind_get<doc::Hatch>(
        read_first(std::string("0\nHATCH\n") + kSquare + "1001\n" + app +
                   "\n1000\nHATCH\n1011\n5\n1021\n7\n1031\n0\n1000\nred\n")
            ->kind);
    EXPECT_EQ(h.origin, (geom::Vec2{5, 7}));
    EXPECT_EQ(h.fill_color, doc::Color::index(1));
  }
}

TEST(Hatches, MirroredAndTiltedExtrusions) {
  auto e = read_first(std::string("0\nHATCH\n2\nANSI31\n52\n30\n230\n-1\n") + kSquare);
  auto& h = kind_get<doc::Hatch>(e->kind);
  EXPECT_EQ(h.loops[0].vertices[1].x, -10.0);
  EXPECT_NEAR(h.pattern_angle, 150 * kHatchPi / 180, 1e-12);
  EXPECT_EQ(e->common.extrusion().z, -1.0);
  e = read_first(std::string("0\nHATCH\n210\n0.6\n230\n0.8\n") + kSquare);
  EXPECT_EQ(e->common.extrusion(), (geom::Point3{0, 0, 1}));
}

// A 63 read after the 450 but before the first 463 opens no slot; with both
// applications present only the program's own VORN data counts.
TEST(Hatches, GradientSlotsAndOwnDataPrecedence) {
  auto h = kind_get<doc::Hatch>(
      read_first(std::string("0\nHATCH\n") + kSquare + "450\n1\n63\n3\n421\n255\n463\n0\n463\n0\n63\n2\n")->kind);
  ASSERT_TRUE(h.gradient);
  EXPECT_EQ(h.gradient->color1, doc::Color::index(5));
  EXPECT_EQ(h.gradient->color2, doc::Color::index(2));
  h = kind_get<doc::Hatch>(read_first(std::string("0\nHATCH\n") + kSquare +
                                      "1001\nTOLVERIN\n1000\nHATCH\n1011\n1\n1021\n2\n1031\n0\n1000\nblue\n"
                                      "1001\nVORN\n1000\nHATCH\n1011\n5\n1021\n7\n1031\n0\n1000\nred\n")
                               ->kind);
  EXPECT_EQ(h.origin, (geom::Vec2{5, 7}));
  EXPECT_EQ(h.fill_color, doc::Color::index(1));
}

// The own "HATCH" entry counts even when its 1011 is the record's last tag;
// a missing 1021 leaves y at 0, and a fourth tag that is not a 1000 text
// gives no background colour.
TEST(Hatches, OwnDataOriginWithShortEntries) {
  struct Case {
    const char* xdata;
    geom::Vec2 origin;
    std::optional<doc::Color> fill;
  };
  const Case cases[] = {
      {"1000\nHATCH\n1011\n5\n", {5, 0}, std::nullopt},
      {"1000\nHATCH\n1011\n5\n1021\n7\n", {5, 7}, std::nullopt},
      {"1000\nHATCH\n1011\n5\n1040\n7\n1031\n0\n1000\nred\n", {5, 0}, doc::Color::index(1)},
      {"1000\nHATCH\n1011\n5\n1021\n7\n1031\n0\n1070\n1\n", {5, 7}, std::nullopt},
      {"1000\nHATCH\n1040\n5\n", {0, 0}, std::nullopt},
  };
  for (const Case& c : cases) {
    const auto h =
        kind_get<doc::Hatch>(read_first(std::string("0\nHATCH\n") + kSquare + "1001\nVORN\n" + c.xdata)->kind);
    EXPECT_EQ(h.origin, c.origin) << c.xdata;
    EXPECT_EQ(h.fill_color, c.fill) << c.xdata;
  }
}

// A bulged path under a mirroring extrusion keeps its bulges negated; under a
// tilted extrusion it becomes a world-coordinate outline without bulges.
TEST(Hatches, BulgesUnderMirroredAndTiltedExtrusions) {
  const std::string bulged = "91\n1\n92\n3\n72\n1\n73\n1\n93\n2\n10\n0\n20\n0\n42\n1\n10\n10\n20\n0\n42\n1\n97\n0\n";
  auto e = read_first("0\nHATCH\n2\nSOLID\n230\n-1\n" + bulged);
  ASSERT_TRUE(e);
  const auto& mirrored = kind_get<doc::Hatch>(e->kind);
  ASSERT_EQ(mirrored.loops[0].vertices.size(), 2u);
  EXPECT_EQ(mirrored.loops[0].vertices[1].x, -10.0);
  EXPECT_EQ(mirrored.loops[0].vertices[0].bulge, -1.0);
  EXPECT_EQ(mirrored.loops[0].vertices[1].bulge, -1.0);
  e = read_first("0\nHATCH\n2\nSOLID\n210\n0.6\n230\n0.8\n" + bulged);
  ASSERT_TRUE(e);
  const auto& tilted = kind_get<doc::Hatch>(e->kind);
  ASSERT_GT(tilted.loops[0].vertices.size(), 2u);
  for (const auto& v : tilted.loops[0].vertices) EXPECT_EQ(v.bulge, 0.0);
  EXPECT_EQ(e->common.extrusion(), (geom::Point3{0, 0, 1}));
}

TEST(MPolygons, LoopFlagsAndDefaults) {
  auto m = kind_get<doc::MPolygon>(
      read_first(std::string("0\nMPOLYGON\n") + kSquare +
                 "1001\nVORN\n1000\nMPOLYGON\n1070\n0\n1070\n0\n1070\n0\n1000\nLOOPS\n1070\n1\n1070\n0\n")
          ->kind);
  EXPECT_TRUE(m.associative);
  EXPECT_EQ(m.loops[0].path_flags, 0u);
  EXPECT_FALSE(m.loops[0].external);
  m = kind_get<doc::MPolygon>(
      read_first(std::string("0\nMPOLYGON\n") + kSquare +
                 "1001\nVORN\n1000\nMPOLYGON\n1070\n0\n1070\n0\n1070\n0\n1000\nLOOPS\n1070\n3\n1070\n0\n1070\n0\n1070\n0\n")
          ->kind);
  EXPECT_EQ(m.loops[0].path_flags, 3u);
}

}  // namespace
}  // namespace vorn::io

namespace vorn::io {
namespace {

// The plain groups of both kinds: associativity (defaulting differently),
// hatch style, elevation, scale and angle, and the MPOLYGON's own origin.
TEST(Hatches, ScalarGroupsOfBothKinds) {
  auto h = kind_get<doc::Hatch>(
      read_first(std::string("0\nHATCH\n2\nANSI31\n10\n3\n20\n4\n30\n4.5\n41\n2\n52\n90\n71\n1\n75\n2\n") + kSquare)
          ->kind);
  EXPECT_TRUE(h.associative);
  EXPECT_EQ(h.style, 2);
  EXPECT_EQ(h.elevation, 4.5);
  EXPECT_EQ(h.pattern_scale, 2.0);
  EXPECT_NEAR(h.pattern_angle, kHatchPi / 2, 1e-15);
  EXPECT_EQ(h.origin, (geom::Vec2{0, 0}));  // a HATCH takes its origin from the program's own data only
  EXPECT_EQ(h.pattern_name, "ANSI31");

  auto m = kind_get<doc::MPolygon>(
      read_first(std::string("0\nMPOLYGON\n2\nnet\n10\n3\n20\n4\n30\n2\n41\n0.5\n52\n45\n71\n0\n") + kSquare)->kind);
  EXPECT_FALSE(m.associative);
  EXPECT_EQ(m.origin, (geom::Vec2{3, 4}));
  EXPECT_EQ(m.elevation, 2.0);
  EXPECT_EQ(m.pattern_scale, 0.5);
  EXPECT_NEAR(m.pattern_angle, kHatchPi / 4, 1e-15);
  EXPECT_EQ(m.pattern_name, "NET");
  EXPECT_FALSE(m.solid);
}

// A "HATCH" marker without a 1011 after it is passed over; a "LOOPS" marker
// among the three groups right after "MPOLYGON" is not the loop list.
TEST(Hatches, OwnDataMarkersNeedTheirFollowers) {
  const auto h = kind_get<doc::Hatch>(
      read_first(std::string("0\nHATCH\n") + kSquare +
                 "1001\nVORN\n1000\nHATCH\n1040\n9\n1000\nHATCH\n1011\n5\n1021\n7\n1031\n0\n1000\nred\n")
          ->kind);
  EXPECT_EQ(h.origin, (geom::Vec2{5, 7}));
  EXPECT_EQ(h.fill_color, doc::Color::index(1));

  const auto m = kind_get<doc::MPolygon>(
      read_first(std::string("0\nMPOLYGON\n") + kSquare + "1001\nVORN\n1000\nMPOLYGON\n1000\nLOOPS\n1070\n1\n1070\n8\n")
          ->kind);
  EXPECT_EQ(m.loops[0].path_flags, 3u);  // kept from the 92 group
  EXPECT_TRUE(m.loops[0].external);
}

}  // namespace
}  // namespace vorn::io

namespace vorn::io {
namespace {

// Boundary edge cases: a two-vertex path whose ends coincide keeps one
// vertex; an arc edge whose direction tag is missing at the record's end is
// counter-clockwise; a rational spline edge keeps its weights; a spline edge
// of two fit points and no control points is fitted through them.
TEST(Hatches, ClosingVertexArcDirectionWeightsAndTwoFitPoints) {
  testing::Budgets b;
  RecordFixture twice("0\nHATCH\n91\n1\n92\n3\n72\n0\n73\n1\n93\n2\n10\n4\n20\n5\n10\n4\n20\n5\n");
  auto loops = read_hatch_boundaries(twice.record(), b.refs);
  ASSERT_TRUE(loops);
  ASSERT_EQ((*loops)[0].vertices.size(), 1u);
  EXPECT_EQ((*loops)[0].vertices[0].x, 4.0);

  RecordFixture arc("0\nHATCH\n91\n1\n92\n1\n93\n1\n72\n2\n10\n0\n20\n0\n40\n1\n50\n0\n51\n90\n");
  loops = read_hatch_boundaries(arc.record(), b.refs);
  ASSERT_TRUE(loops);
  const auto& a = (*loops)[0].vertices;
  ASSERT_EQ(a.size(), 2u);
  EXPECT_NEAR(a[0].x, 1.0, 1e-12);
  EXPECT_NEAR(a[0].bulge, std::tan(kHatchPi / 8), 1e-12);
  EXPECT_NEAR(a[1].x, 0.0, 1e-12);
  EXPECT_NEAR(a[1].y, 1.0, 1e-12);

  // A quarter of the unit circle as a rational quadratic: weights 1, sqrt(2)/2, 1.
  RecordFixture rational(
      "0\nHATCH\n91\n1\n92\n1\n93\n1\n72\n4\n94\n2\n73\n1\n74\n0\n95\n6\n96\n3\n"
      "40\n0\n40\n0\n40\n0\n40\n1\n40\n1\n40\n1\n"
      "10\n1\n20\n0\n42\n1\n10\n1\n20\n1\n42\n0.7071067811865476\n10\n0\n20\n1\n42\n1\n");
  loops = read_hatch_boundaries(rational.record(), b.refs);
  ASSERT_TRUE(loops);
  const auto& r = (*loops)[0].vertices;
  ASSERT_GT(r.size(), 3u);
  for (const auto& p : r) EXPECT_NEAR(std::hypot(p.x, p.y), 1.0, 1e-3) << p.x << " " << p.y;

  RecordFixture two_fit(
      "0\nHATCH\n91\n1\n92\n1\n93\n1\n72\n4\n94\n3\n73\n0\n74\n0\n95\n0\n96\n0\n97\n2\n11\n0\n21\n0\n11\n4\n21\n2\n");
  loops = read_hatch_boundaries(two_fit.record(), b.refs);
  ASSERT_TRUE(loops);
  const auto& t = (*loops)[0].vertices;
  ASSERT_GE(t.size(), 2u);
  EXPECT_NEAR(t.front().x, 0.0, 1e-9);
  EXPECT_NEAR(t.front().y, 0.0, 1e-9);
  EXPECT_NEAR(t.back().x, 4.0, 1e-9);
  EXPECT_NEAR(t.back().y, 2.0, 1e-9);
}

// Under the tilted extrusion (0.6, 0, 0.8) the OCS axes are X = (0, 1, 0) and
// Y = (-0.8, 0, 0.6): the origin (5, 7) lands at (-5.6, 5), a gradient angle
// of 0 turns to 90 degrees, and the elevation becomes the mean world z of the
// square's corners (0, 0, 6 and 6).
TEST(Hatches, TiltedExtrusionMovesOriginGradientAndElevation) {
  const auto e = read_first(std::string("0\nHATCH\n2\nSOLID\n210\n0.6\n230\n0.8\n") + kSquare +
                            "450\n1\n460\n0\n1001\nVORN\n1000\nHATCH\n1011\n5\n1021\n7\n1031\n0\n");
  ASSERT_TRUE(e);
  const auto& h = kind_get<doc::Hatch>(e->kind);
  EXPECT_NEAR(h.origin.x, -5.6, 1e-12);
  EXPECT_NEAR(h.origin.y, 5.0, 1e-12);
  ASSERT_TRUE(h.gradient);
  EXPECT_NEAR(h.gradient->angle, kHatchPi / 2, 1e-12);
  EXPECT_NEAR(h.elevation, 3.0, 1e-12);
}

// Own data: the first 1040 after "GRADIENT" is the angle; a "HATCH" entry
// that ends after its 1031 has an origin and no background colour; the LOOPS
// list takes as many flags as it counts and no more.
TEST(Hatches, OwnDataFirstAngleShortEntryAndCountedLoops) {
  auto h = kind_get<doc::Hatch>(
      read_first(std::string("0\nHATCH\n") + kSquare + "1001\nVORN\n1000\nGRADIENT\n1040\n0.25\n1040\n0.75\n")->kind);
  ASSERT_TRUE(h.gradient);
  EXPECT_EQ(h.gradient->angle, 0.25);

  h = kind_get<doc::Hatch>(
      read_first(std::string("0\nHATCH\n") + kSquare + "1001\nVORN\n1000\nHATCH\n1011\n5\n1021\n7\n1031\n0\n")->kind);
  EXPECT_EQ(h.origin, (geom::Vec2{5, 7}));
  EXPECT_FALSE(h.fill_color);

  const auto m = kind_get<doc::MPolygon>(
      read_first(std::string("0\nMPOLYGON\n") + kSquare +
                 "1001\nVORN\n1000\nMPOLYGON\n1070\n0\n1070\n0\n1070\n0\n1000\nLOOPS\n1070\n1\n1070\n1\n1070\n0\n")
          ->kind);
  EXPECT_EQ(m.loops[0].path_flags, 1u);
  EXPECT_TRUE(m.loops[0].external);
}

}  // namespace
}  // namespace vorn::io
