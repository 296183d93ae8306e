#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cmath>
#include <numbers>
#include <span>

#include "dxf/entities/kind_readers_p.h"
#include "entity_fixture.h"
#include "vorn/geom/spline.h"

namespace vorn::io {
namespace {

using testing::read_first;

std::string control_points(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "10\n" + std::to_string(i) + "\n20\n" + std::to_string(i % 2) + "\n";
  return s;
}

TEST(Splines, ValidKnotsKeptAndBadOnesRepaired) {
  auto s = kind_get<doc::Spline>(
      read_first("0\nSPLINE\n71\n3\n40\n0\n40\n0\n40\n0\n40\n0\n40\n2\n40\n2\n40\n2\n40\n2\n" + control_points(4))
          ->kind);
  EXPECT_EQ(s.knots.back(), 2.0);
  s = kind_get<doc::Spline>(
      read_first("0\nSPLINE\n71\n3\n40\n0\n40\n0\n40\n0\n40\n0\n40\n5\n40\n5\n40\n5\n" + control_points(4))->kind);
  EXPECT_EQ(s.knots, (std::vector<double>{0, 0, 0, 0, 1, 1, 1, 1}));
  // The right number of knots, but one decreases: repaired the same way.
  s = kind_get<doc::Spline>(
      read_first("0\nSPLINE\n71\n3\n40\n0\n40\n0\n40\n0\n40\n3\n40\n2\n40\n3\n40\n3\n40\n3\n" +
                 control_points(4))
          ->kind);
  EXPECT_EQ(s.knots, (std::vector<double>{0, 0, 0, 0, 1, 1, 1, 1}));
  // Degree 3 needs four control points: two with the six knots that count
  // asks for are repaired to a clamped line of degree 1.
  s = kind_get<doc::Spline>(
      read_first("0\nSPLINE\n71\n3\n40\n0\n40\n0\n40\n0\n40\n1\n40\n1\n40\n1\n" + control_points(2))->kind);
  EXPECT_EQ(s.degree, 1u);
  EXPECT_EQ(s.knots, (std::vector<double>{0, 0, 1, 1}));
}

// Clamped uniform knots replace the spline: weights, fit point, tangents and
// the closed flag of the record go with it.
TEST(Splines, ClampedRepairDropsWhatTheRecordCarried) {
  const auto s = kind_get<doc::Spline>(
      read_first("0\nSPLINE\n70\n1\n71\n3\n40\n0\n40\n1\n41\n2\n41\n2\n41\n2\n41\n2\n11\n9\n21\n9\n"
                 "12\n1\n22\n0\n13\n0\n23\n1\n" +
                 control_points(4))
          ->kind);
  EXPECT_EQ(s.knots, (std::vector<double>{0, 0, 0, 0, 1, 1, 1, 1}));
  EXPECT_TRUE(s.weights.empty());
  EXPECT_TRUE(s.fit_points.empty());
  EXPECT_FALSE(s.start_tangent);
  EXPECT_FALSE(s.end_tangent);
  EXPECT_FALSE(s.closed);
}

// A fit tolerance not above 1e-10 reads as 0.
TEST(Splines, FitTolerance) {
  const std::pair<const char*, double> cases[] = {{"44\n0.5\n", 0.5}, {"44\n1e-10\n", 0.0}, {"44\n-2\n", 0.0},
                                                  {"", 0.0}};
  for (auto [groups, expected] : cases) {
    const auto s = kind_get<doc::Spline>(
        read_first(std::string("0\nSPLINE\n71\n3\n40\n0\n40\n0\n40\n0\n40\n0\n40\n1\n40\n1\n40\n1\n40\n1\n") +
                   groups + control_points(4))
            ->kind);
    ASSERT_TRUE(s.is_valid()) << groups;
    EXPECT_EQ(s.fit_tolerance, expected) << groups;
  }
}

TEST(Splines, FitPointsReplaceMissingKnots) {
  std::string text = "0\nSPLINE\n";
  for (int i = 0; i < 5; ++i) text += "11\n" + std::to_string(i) + "\n21\n" + std::to_string(i * i) + "\n";
  const auto s = kind_get<doc::Spline>(read_first(text)->kind);
  EXPECT_TRUE(s.is_valid());
  EXPECT_EQ(s.fit_points.size(), 5u);
}

// An end tangent is kept as read when both values are finite and it is longer
// than 1e-12; a missing 22 or 23 reads as 0.
TEST(Splines, EndTangentsAsRead) {
  const std::string knots = "40\n0\n40\n0\n40\n0\n40\n0\n40\n1\n40\n1\n40\n1\n40\n1\n";
  struct Case {
    const char* tags;
    std::optional<geom::Vec2> start;
    std::optional<geom::Vec2> end;
  } cases[] = {
      {"12\n1\n22\n2\n13\n0\n23\n3\n", geom::Vec2{1, 2}, geom::Vec2{0, 3}},
      {"12\n2\n13\n0\n", geom::Vec2{2, 0}, std::nullopt},
      {"12\n1e-13\n22\n0\n13\n0\n23\n1e-12\n", std::nullopt, std::nullopt},
      {"12\n1e-9\n22\n0\n", geom::Vec2{1e-9, 0}, std::nullopt},  // short, but longer than 1e-12
      {"22\n5\n23\n5\n", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    const auto s =
        kind_get<doc::Spline>(read_first("0\nSPLINE\n71\n3\n" + knots + control_points(4) + c.tags)->kind);
    ASSERT_TRUE(s.is_valid()) << c.tags;
    EXPECT_EQ(s.start_tangent, c.start) << c.tags;
    EXPECT_EQ(s.end_tangent, c.end) << c.tags;
  }
}

TEST(Splines, DegreeLimits) {
  EXPECT_EQ(kind_get<doc::Spline>(read_first("0\nSPLINE\n71\n0\n")->kind).degree, 1u);
  EXPECT_EQ(kind_get<doc::Spline>(read_first("0\nSPLINE\n71\n15\n")->kind).degree, 10u);
  EXPECT_EQ(kind_get<doc::Spline>(read_first("0\nSPLINE\n")->kind).degree, 3u);
  EXPECT_EQ(kind_get<doc::Spline>(read_first("0\nSPLINE\n71\n2\n")->kind).degree, 2u);
}

TEST(Splines, ClosedDropsRepeatedLastFitPoint) {
  const auto s = kind_get<doc::Spline>(
      read_first("0\nSPLINE\n70\n1\n11\n0\n21\n0\n11\n1\n21\n0\n11\n1\n21\n1\n11\n0\n21\n0\n")->kind);
  EXPECT_EQ(s.fit_points.size(), 3u);
}

// The repeated last fit point goes only on a closed spline with four or more.
TEST(Splines, RepeatedFitPointKeptOnOpenOrShortSplines) {
  struct Case {
    const char* tags;
    std::size_t fit_points;
  } cases[] = {
      {"70\n0\n11\n0\n21\n0\n11\n1\n21\n0\n11\n1\n21\n1\n11\n0\n21\n0\n", 4},
      {"70\n1\n11\n0\n21\n0\n11\n1\n21\n1\n11\n0\n21\n0\n", 3},
      {"70\n3\n11\n0\n21\n0\n11\n1\n21\n0\n11\n1\n21\n1\n11\n0\n21\n0.5\n", 4},
  };
  for (const Case& c : cases) {
    const auto s = kind_get<doc::Spline>(read_first(std::string("0\nSPLINE\n") + c.tags)->kind);
    EXPECT_EQ(s.fit_points.size(), c.fit_points) << c.tags;
  }
}

// A closed spline keeps its end tangents only with at least three distinct
// consecutive fit points and knots whose first equals the one at `degree`.
TEST(Splines, ClosedSplinesDropTangentsTheyCannotKeep) {
  const std::string tangents = "12\n1\n22\n0\n13\n0\n23\n1\n";
  const std::string clamped = "40\n0\n40\n0\n40\n0\n40\n0\n40\n1\n40\n1\n40\n1\n40\n1\n";
  const std::string uniform = "40\n0\n40\n1\n40\n2\n40\n3\n40\n4\n40\n5\n40\n6\n40\n7\n";
  const std::string three_fits = "11\n0\n21\n0\n11\n2\n21\n0\n11\n2\n21\n2\n";
  struct Case {
    const char* name;
    std::string tags;
    bool kept;
  } cases[] = {
      {"closed, clamped knots, three fit points", "70\n1\n" + clamped + three_fits, true},
      {"open spline keeps them whatever its knots", "70\n0\n" + uniform + three_fits, true},
      {"first knot differs from the knot at the degree", "70\n1\n" + uniform + three_fits, false},
      {"two consecutive fit points coincide",
       "70\n1\n" + clamped + "11\n0\n21\n0\n11\n2\n21\n0\n11\n2\n21\n0\n11\n2\n21\n2\n", false},
      {"exactly two fit points", "70\n1\n" + clamped + "11\n0\n21\n0\n11\n2\n21\n0\n", false},
      {"no fit points", "70\n1\n" + clamped, false},
  };
  for (const Case& c : cases) {
    const auto s = kind_get<doc::Spline>(read_first("0\nSPLINE\n71\n3\n" + c.tags + control_points(4) + tangents)->kind);
    EXPECT_EQ(s.start_tangent.has_value(), c.kept) << c.name;
    EXPECT_EQ(s.end_tangent.has_value(), c.kept) << c.name;
  }
}

// A spline kept as read with more than two fit points learns which knot
// parameterisation gave its knots; with two fit points it is not determined.
TEST(Splines, KnotParameterizationOfValidKnotsFromTheFitPoints) {
  const std::vector<geom::Vec2> fits{{0, 0}, {1, 0}, {1, 3}, {6, 4}, {7, 9}};
  const auto record = [](const geom::BSpline& fitted, std::span<const geom::Vec2> points) {
    std::string text = fmt::format("0\nSPLINE\n71\n{}\n", fitted.degree);
    for (double k : fitted.knots) text += fmt::format("40\n{}\n", k);
    for (const geom::Vec2& p : fitted.control_points) text += fmt::format("10\n{}\n20\n{}\n", p.x, p.y);
    for (const geom::Vec2& p : points) text += fmt::format("11\n{}\n21\n{}\n", p.x, p.y);
    return text;
  };
  for (const auto method : {geom::KnotParameterization::Uniform, geom::KnotParameterization::SquareRoot}) {
    geom::FitSettings settings;
    settings.knot_parameterization = method;
    const geom::BSpline fitted = geom::fit_spline(fits, false, settings);
    ASSERT_TRUE(fitted.is_valid());
    const auto s = kind_get<doc::Spline>(read_first(record(fitted, fits))->kind);
    EXPECT_EQ(s.knots, fitted.knots);
    EXPECT_EQ(s.knot_parameterization, method);
    // Two fit points are too few to tell.
    const auto two = kind_get<doc::Spline>(read_first(record(fitted, std::span(fits).first(2)))->kind);
    EXPECT_EQ(two.knot_parameterization, geom::KnotParameterization::Chord);
  }
}

TEST(Helices, RadiusAndStartAngleFromTheStartPoint) {
  auto h = kind_get<doc::Helix>(read_first("0\nHELIX\n100\nAcDbHelix\n10\n0\n11\n5\n")->kind);
  EXPECT_DOUBLE_EQ(h.radius, 5.0);
  EXPECT_DOUBLE_EQ(h.start_angle, 0.0);
  h = kind_get<doc::Helix>(read_first("0\nHELIX\n100\nAcDbHelix\n11\n0\n21\n-2\n")->kind);
  EXPECT_NEAR(h.start_angle, 3 * std::numbers::pi / 2, 1e-12);
}

// The radius without a usable 40 is the start point's distance from the axis
// line, with the axis made unit length; a nearly zero axis has no direction,
// a zero or non-finite one is the z axis.
TEST(Helices, RadiusFromTheStartPointAboutTheAxis) {
  struct Case {
    const char* what;
    const char* groups;
    double radius;
  } cases[] = {
      {"tilted axis of length 2", "11\n4\n21\n3\n12\n2\n22\n0\n32\n0\n", 3.0},
      {"a negative 40 is not used", "40\n-7\n11\n4\n21\n3\n12\n2\n22\n0\n32\n0\n", 3.0},
      {"a 40 of 0 is used", "40\n0\n11\n4\n21\n3\n", 0.0},
      {"axis shorter than 1e-9: no direction", "11\n4\n21\n3\n31\n12\n12\n1e-10\n22\n0\n32\n0\n", 13.0},
      {"zero axis: the z axis", "11\n4\n21\n3\n31\n12\n12\n0\n22\n0\n32\n0\n", 5.0},
  };
  for (const Case& c : cases) {
    const auto h =
        kind_get<doc::Helix>(read_first(std::string("0\nHELIX\n100\nAcDbHelix\n10\n0\n20\n0\n30\n0\n") + c.groups)->kind);
    EXPECT_DOUBLE_EQ(h.radius, c.radius) << c.what;
  }
  // The helix marker is matched with its case: without it nothing is read.
  const auto lower = kind_get<doc::Helix>(read_first("0\nHELIX\n100\nacdbhelix\n40\n4\n41\n7\n")->kind);
  EXPECT_EQ(lower.radius, 0.0);
  EXPECT_EQ(lower.turns, 1.0);
}

TEST(Helices, EndPointSetsTopRadiusAndHeight) {
  const std::string record =
      "0\nHELIX\n100\nAcDbSpline\n10\n0\n20\n0\n30\n0\n10\n3\n20\n4\n30\n10\n"
      "100\nAcDbHelix\n10\n0\n20\n0\n30\n0\n11\n1\n42\n99\n41\n0\n280\n7\n";
  const auto h = kind_get<doc::Helix>(read_first(record)->kind);
  EXPECT_DOUBLE_EQ(h.top_radius, 5.0);
  EXPECT_DOUBLE_EQ(h.height, 10.0);
  EXPECT_EQ(h.turns, 0.001);
  EXPECT_EQ(h.constrain, 2);

  // The spline part starts at the first AcDbSpline marker: a later one, past
  // the helix marker, changes nothing.
  const auto again = kind_get<doc::Helix>(read_first(record + "100\nAcDbSpline\n")->kind);
  EXPECT_DOUBLE_EQ(again.top_radius, 5.0);
  EXPECT_DOUBLE_EQ(again.height, 10.0);
}

// Without a control point in the spline part the last fit point ends the
// helix; without either, the height is the pitch (42) times the turns.
TEST(Helices, EndFromTheLastFitPointElseHeightFromThePitch) {
  const auto fitted = kind_get<doc::Helix>(
      read_first("0\nHELIX\n100\nAcDbSpline\n11\n1\n21\n0\n31\n0\n11\n0\n21\n2\n31\n6\n"
                 "100\nAcDbHelix\n10\n0\n20\n0\n30\n1\n11\n1\n21\n0\n31\n1\n40\n1\n41\n2\n42\n99\n")
          ->kind);
  EXPECT_DOUBLE_EQ(fitted.height, 5.0);
  EXPECT_DOUBLE_EQ(fitted.top_radius, 2.0);
  EXPECT_DOUBLE_EQ(fitted.radius, 1.0);

  const auto pitched = kind_get<doc::Helix>(
      read_first("0\nHELIX\n100\nAcDbHelix\n10\n0\n20\n0\n30\n0\n11\n3\n41\n2.5\n42\n4\n")->kind);
  EXPECT_DOUBLE_EQ(pitched.height, 10.0);
  EXPECT_DOUBLE_EQ(pitched.top_radius, 3.0);
  EXPECT_DOUBLE_EQ(pitched.turns, 2.5);
}

TEST(Helices, HandednessAndConstraint) {
  struct Case {
    const char* tags;
    bool ccw;
    std::uint8_t constrain;
  } cases[] = {
      {"", true, 2},
      {"290\n0\n280\n1\n", false, 1},
      {"290\n1\n280\n0\n", true, 0},
  };
  for (const Case& c : cases) {
    const auto h = kind_get<doc::Helix>(read_first(std::string("0\nHELIX\n100\nAcDbHelix\n40\n1\n") + c.tags)->kind);
    EXPECT_EQ(h.ccw, c.ccw) << c.tags;
    EXPECT_EQ(h.constrain, c.constrain) << c.tags;
  }
}

}  // namespace
}  // namespace vorn::io
