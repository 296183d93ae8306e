/*
 * Checks how a box grows from its inverted-infinity empty state through points and other boxes,
 * and which inputs leave it unchanged.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "vorn/geom/extents.h"

namespace vorn::geom {
namespace {

TEST(Extents, EmptyBoxAndPointInclusion) {
  Extents box;
  EXPECT_FALSE(box.is_valid());
  EXPECT_EQ(box.min_x, std::numeric_limits<double>::infinity());
  EXPECT_EQ(box.max_y, -std::numeric_limits<double>::infinity());
  // One non-finite coordinate rejects the whole point, so the finite y of 1 must not reach the box
  // either.
  box.include({NAN, 1});
  box.include({std::numeric_limits<double>::infinity(), 1});
  EXPECT_EQ(box, Extents::empty());
  box.include({1, 2});
  box.include({-1, 5});
  EXPECT_EQ(box, (Extents{-1, 2, 1, 5}));
  EXPECT_TRUE(box.is_valid());
}

TEST(Extents, MergeIgnoresInvalidBoxes) {
  Extents running;
  running.merge(Extents{NAN, 0, 1, 1});
  EXPECT_EQ(running, Extents::empty());
  running.merge(Extents{0, 0, 1, 1});
  EXPECT_EQ(running, (Extents{0, 0, 1, 1}));
  running.merge(Extents{-2, 0.5, 0.5, 3});
  EXPECT_EQ(running, (Extents{-2, 0, 1, 3}));
  running.merge(Extents::empty());
  EXPECT_EQ(running, (Extents{-2, 0, 1, 3}));

  // Here the receiver is the invalid box: its NaN bounds must give way to the merged box instead
  // of surviving the comparison.
  Extents broken{NAN, NAN, NAN, NAN};
  broken.merge(Extents{0, 0, 1, 1});
  EXPECT_EQ(broken, (Extents{0, 0, 1, 1}));
}

}  // namespace
}  // namespace vorn::geom
