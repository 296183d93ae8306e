// Hostile values from files (NaN, infinities, huge and tiny numbers, odd
// degrees and knots) run through every kernel entry without crashing.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "vorn/geom/geom.h"
#include "vorn/geom/spline_fit.h"

namespace vorn::geom {
namespace {

// Seeded source of test input. Each test builds its own instance with a fixed seed, so its draws
// don't depend on which other tests run. The engine advances on each draw, so adding or reordering
// a draw changes the values that follow it.
class HostileValues {
 public:
  explicit HostileValues(unsigned seed) : engine_(seed) {}

  double next() {
    static constexpr double kSpecial[] = {
        0.0, -0.0, 1.0, -1.0, 1e-300, 1e300, -1e300, 1.5e308, std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(),
        std::numeric_limits<double>::denorm_min(), 1e-12, 1e-9, kPi, kTwoPi};
    // Both bounds are inclusive, so one draw in four takes a special value and the rest are
    // ordinary numbers from -10 up to 10. The mix lets hostile values meet plausible ones in the
    // same record.
    std::uniform_int_distribution<int> pick(0, 3);
    if (pick(engine_) == 0) {
      // The upper bound is inclusive too, hence the - 1: the 16 entries give indices 0 to 15.
      std::uniform_int_distribution<std::size_t> index(0, std::size(kSpecial) - 1);
      return kSpecial[index(engine_)];
    }
    std::uniform_real_distribution<double> value(-10, 10);
    return value(engine_);
  }
  Vec2 point() { return {next(), next()}; }
  // max itself can be drawn, so count(1) is a coin flip and count(6) yields 0 to 6, empty lists
  // included.
  std::size_t count(std::size_t max) { return std::uniform_int_distribution<std::size_t>(0, max)(engine_); }

 private:
  std::mt19937 engine_;
};

TEST(Robustness, CurvesAndPolylines) {
  HostileValues v(1);
  for (int round = 0; round < 300; ++round) {
    std::vector<Vec2> out;
    circle_to_points({v.point(), v.next()}, out, v.next());
    arc_to_points({v.point(), v.next(), v.next(), v.next(), true}, out, v.next());
    ellipse_arc_to_points({v.point(), v.point(), v.next(), v.next(), v.next()}, out, v.next());
    // out is not cleared between the three calls, so the limit covers their sum: 3 * 4097 = 12291
    // points.
    EXPECT_LE(out.size(), 3u * 4097u);
    (void)circle_through_points(v.point(), v.point(), v.point());
    (void)ellipse_param_at_point({v.point(), v.point(), v.next(), 0, 1}, v.point());
    (void)arc_extents({v.point(), v.next(), v.next(), v.next(), false});
    (void)ellipse_extents({v.point(), v.point(), v.next(), v.next(), v.next()});
    (void)arbitrary_axis({v.next(), v.next(), v.next()});
    (void)Affine2::mirror_about_line(v.point(), v.point());

    Polyline2 polyline;
    polyline.closed = v.count(1) == 1;
    // The count is drawn once, in the initializer; the loop then runs down to zero without drawing
    // it again.
    for (std::size_t i = v.count(6); i > 0; --i) polyline.vertices.push_back({v.next(), v.next(), v.next(), 0, 0});
    std::uint64_t budget = v.count(50);
    (void)polyline_to_points(polyline, v.next(), budget);
    (void)polyline_extents(polyline);
  }
}

TEST(Robustness, SplineRecords) {
  HostileValues v(2);
  for (int round = 0; round < 300; ++round) {
    BSpline s;
    // Half the degrees are 0 to 5. The others lie within 3 of the largest 64-bit value, where
    // degree + 1 can wrap to 0.
    s.degree = v.count(1) == 0 ? v.count(5) : static_cast<std::uint64_t>(-1) - v.count(3);
    // The list lengths are drawn independently, so knots and weights often don't match the control
    // points.
    for (std::size_t i = v.count(8); i > 0; --i) s.control_points.push_back(v.point());
    for (std::size_t i = v.count(14); i > 0; --i) s.knots.push_back(v.next());
    if (v.count(1) == 0) std::sort(s.knots.begin(), s.knots.end());
    for (std::size_t i = v.count(8); i > 0; --i) s.weights.push_back(v.next());
    for (std::size_t i = v.count(6); i > 0; --i) s.fit_points.push_back(v.point());
    s.closed = v.count(1) == 1;
    // At most 8 control points are drawn, so 4001 is the effective limit, whatever the tolerance.
    EXPECT_LE(s.tessellate(v.next()).size(), std::max<std::size_t>(4001, s.control_points.size()));
    (void)s.extents();
    (void)s.point_at(v.next(), v.next(), v.next());
    (void)s.detect_knot_parameterization();
    s.transform({v.next(), v.next(), v.next(), v.next(), v.next(), v.next()});
  }
}

TEST(Robustness, Fitting) {
  HostileValues v(3);
  for (int round = 0; round < 200; ++round) {
    std::vector<Vec2> points;
    for (std::size_t i = v.count(12); i > 0; --i) {
      points.push_back(v.point());
      // About one point in five is followed by an exact copy, so repeats occur inside the list and
      // at its ends.
      if (v.count(4) == 0) points.push_back(points.back());
    }
    FitSettings settings;
    if (v.count(1) == 0) settings.start_tangent = v.point();
    if (v.count(1) == 0) settings.end_tangent = v.point();
    settings.fit_tolerance = v.count(1) == 0 ? 0.0 : v.next();
    settings.knot_parameterization = static_cast<KnotParameterization>(v.count(2));
    const bool closed = v.count(1) == 1;
    // This call gets the settings as drawn, while fit_spline normalises them first, so both routes
    // see the same input.
    const BSpline raw = BSpline::fit_through_points(points, closed, settings);
    const BSpline normalized = fit_spline(points, closed, settings);
    (void)raw.tessellate(0.01);
    (void)normalized.extents();
    (void)normalized.detect_knot_parameterization();
  }
}

}  // namespace
}  // namespace vorn::geom
