/*
 * Checks the rules that decide whether two axes can form a coordinate system and whether a named
 * record matches a given name, origin and pair of axes. Both use small tolerances, so the cases
 * sit close to either side of each limit.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "dxf/driver/header_pass_p.h"

namespace vorn::io {
namespace {

using geom::Point3;

// The parallel test is relative to the lengths of the axes. That is why a y axis of 2e-12 passes:
// the cross product is 2e-12, far above 1e-9 × 1 × 2e-12. Unit length is not asked for either, as
// the axes of length 2 and 3 show.
TEST(UcsChecks, AxesMustBeFiniteLongAndNotParallel) {
  struct Case {
    Point3 x, y;
    bool valid;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {{1, 0, 0}, {0, 1, 0}, true},
      {{1, 0, 0}, {0, 1e-12, 0}, false},   // y not longer than 1e-12
      {{1, 0, 0}, {0, 2e-12, 0}, true},
      {{1, 0, 0}, {1, 1e-10, 0}, false},   // nearly parallel
      {{1, 0, 0}, {1, 1e-6, 0}, true},     // |x × y| = 1e-6, above 1e-9 |x| |y|
      {{1, 0, 0}, {-1, 0, 0}, false},
      {{2, 0, 0}, {0, 0, 3}, true},
      {{1, 0, nan}, {0, 1, 0}, false},
      {{1, 0, 0}, {0, std::numeric_limits<double>::infinity(), 0}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(is_valid_ucs_axes(c.x, c.y), c.valid)
        << c.x.x << "," << c.x.y << "," << c.x.z << " / " << c.y.x << "," << c.y.y << "," << c.y.z;
  }
}

// A match needs the name, the origin and both axes to agree, with the name compared without
// surrounding spaces or case.
TEST(UcsChecks, NamedUcsMatchesByNameAndTolerances) {
  const Point3 x{1, 0, 0}, y{0, 1, 0};
  const std::vector<doc::NamedUcs> records = {
      {"FRONT", {1000 + 2e-9, 0, 0}, x, y},
      {"FRONT", {1000 + 1.00001e-9, 0, 0}, x, y},
      {"FRONT", {1000, 0, 0}, x, y},
  };
  // The tolerance at 1000 is 1000 × 1e-14 + 1e-9 = 1.01e-9. The first record is off by 2e-9 and
  // fails, and the second is off by 1.00001e-9 and passes, so it wins over the exact third one.
  auto match = find_matching_named_ucs(records, " front ", {1000, 0, 0}, x, y);
  ASSERT_TRUE(match.has_value());
  EXPECT_EQ(match->name, "FRONT");
  EXPECT_EQ(match->origin.x, 1000 + 1.00001e-9);  // the first record within tolerance, in table order

  EXPECT_FALSE(find_matching_named_ucs(records, "FRONTX", {1000, 0, 0}, x, y).has_value());
  // A blank name matches nothing, even though the geometry fits.
  EXPECT_FALSE(find_matching_named_ucs(records, "  ", {1000, 0, 0}, x, y).has_value());
  EXPECT_FALSE(find_matching_named_ucs({}, "FRONT", {1000, 0, 0}, x, y).has_value());
  // An axis off by 1e-8 is too far, while 1e-10 is still accepted.
  EXPECT_FALSE(find_matching_named_ucs(records, "FRONT", {1000, 0, 0}, {1, 1e-8, 0}, y).has_value());
  EXPECT_TRUE(find_matching_named_ucs(records, "FRONT", {1000, 0, 0}, {1, 1e-10, 0}, y).has_value());

  // The origin tolerance grows with the origin: 1e6 * 1e-14 + 1e-9 = 1.1e-8.
  const std::vector<doc::NamedUcs> far = {{"FAR", {1e6 + 5e-8, 0, 0}, x, y}, {"FAR", {1e6 + 1e-8, 0, 0}, x, y}};
  // The first record is off by 5e-8 and fails. The second is off by 1e-8, which a fixed tolerance
  // of 1e-9 would refuse.
  match = find_matching_named_ucs(far, "FAR", {1e6, 0, 0}, x, y);
  ASSERT_TRUE(match.has_value());
  EXPECT_EQ(match->origin.x, 1e6 + 1e-8);
}

}  // namespace
}  // namespace vorn::io
