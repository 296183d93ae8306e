// Associative array parameters: validity and item placement.
#include "vorn/doc/array_params.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vorn::doc {
namespace {

// Columns are 10 apart and rows 5 apart, with no elevation and no turn of the axes, so item (i, j)
// lies at (10 i, 5 j).
ArrayParams rect(std::uint32_t cols, std::uint32_t rows, std::uint32_t levels = 1) {
  ArrayParams params;
  params.source = "Chair";
  params.kind = RectArray{cols, rows, 10.0, 5.0, 0.0, 0.0};
  params.levels = levels;
  return params;
}

// The fill is in degrees. The first item lies at the array origin, so the distance from there to
// the centre is the radius; the default centre gives a radius of 0.
ArrayParams polar(std::uint32_t items, double fill, geom::Vec2 center = {0, 0}) {
  ArrayParams params;
  params.source = "Seat";
  PolarArray kind;
  kind.center = center;
  kind.items = items;
  kind.fill = fill;
  kind.rotate = true;
  params.kind = kind;
  return params;
}

// Columns run fastest, then rows, so with 3 columns the item at index k has i = k % 3 and j = k /
// 3. Index 4 is column 1 of row 1, at (10, 5).
TEST(ArrayParams, RectangularOrder) {
  auto items = ArrayParams::items(rect(3, 2));
  ASSERT_TRUE(items.has_value());
  ASSERT_EQ(items->size(), 6u);
  const std::pair<std::uint32_t, std::uint32_t> order[] = {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}};
  for (std::size_t k = 0; k < 6; ++k) {
    EXPECT_EQ((*items)[k].i, order[k].first);
    EXPECT_EQ((*items)[k].j, order[k].second);
  }
  EXPECT_EQ((*items)[4].x, 10.0);
  EXPECT_EQ((*items)[4].y, 5.0);
}

TEST(ArrayParams, AxisAngleTurnsColumns) {
  ArrayParams params = rect(2, 1);
  std::get<RectArray>(params.kind).axisAngle = M_PI / 2;
  auto items = *ArrayParams::items(params);
  // The cosine of M_PI / 2 is not exactly 0 in floating point, hence the tolerance.
  EXPECT_NEAR(items[1].x, 0.0, 1e-12);
  EXPECT_NEAR(items[1].y, 10.0, 1e-12);
  // The rows then step along -X: row 1 of spacing 5 lies at (-5, 0).
  ArrayParams grid = rect(2, 2);
  std::get<RectArray>(grid.kind).axisAngle = M_PI / 2;
  auto cells = *ArrayParams::items(grid);
  ASSERT_EQ(cells.size(), 4u);
  EXPECT_NEAR(cells[2].x, -5.0, 1e-12);
  EXPECT_NEAR(cells[2].y, 0.0, 1e-12);
  // Item (1, 1) adds both turned steps: (0, 10) for the column and (-5, 0) for the row.
  EXPECT_NEAR(cells[3].x, -5.0, 1e-12);
  EXPECT_NEAR(cells[3].y, 10.0, 1e-12);
}

TEST(ArrayParams, PolarAngles) {
  struct Case {
    std::uint32_t items;
    double fill;
    std::vector<double> degrees;
  };
  // A full turn is divided by the item count, 360 / 4 = 90, so that the last item does not land on
  // the first. A partial fill has items at both ends: 180 / (3 - 1) = 90. A single item stays at 0
  // whatever the fill, and a negative fill runs clockwise.
  const Case cases[] = {
      {4, 360, {0, 90, 180, 270}}, {3, 180, {0, 90, 180}}, {1, 77, {0}}, {4, -360, {0, -90, -180, -270}}};
  for (const Case& c : cases) {
    auto items = ArrayParams::items(polar(c.items, c.fill, {-10, 0}));
    ASSERT_TRUE(items.has_value());
    ASSERT_EQ(items->size(), c.degrees.size());
    for (std::size_t k = 0; k < c.degrees.size(); ++k) {
      double a = c.degrees[k] * M_PI / 180;
      EXPECT_NEAR((*items)[k].rotation, a, 1e-12);
      // The first item sits at the origin, 10 units from the centre (-10, 0).
      EXPECT_NEAR((*items)[k].x, -10 + 10 * std::cos(a), 1e-9);
      EXPECT_NEAR((*items)[k].y, 10 * std::sin(a), 1e-9);
    }
  }
}

TEST(ArrayParams, PolarRowsAndRotation) {
  ArrayParams params = polar(2, 360);
  std::get<PolarArray>(params.kind).rows = 2;
  std::get<PolarArray>(params.kind).rowSpacing = 3;
  // Without rotation the items still take their places around the centre, but each one reports a
  // rotation of 0.
  std::get<PolarArray>(params.kind).rotate = false;
  auto items = *ArrayParams::items(params);
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[2].x, 3.0);  // centre at the origin: rows go along (1, 0)
  EXPECT_EQ(items[2].j, 1u);
  for (const ArrayItem& item : items) EXPECT_EQ(item.rotation, 0.0);
}

// Rows of a polar array step away from the centre along the direction from
// the centre to the array origin; rows and levels stack up in z.
TEST(ArrayParams, PolarRowsLevelsAndElevation) {
  ArrayParams params = polar(4, 360, {-6, -8});
  // This reference points into params, so the writes through it, including the NaN at the end of
  // the test, change params itself.
  PolarArray& kind = std::get<PolarArray>(params.kind);
  kind.rows = 2;
  kind.rowSpacing = 3;
  kind.rowElevation = 2;
  params.levels = 2;
  params.levelSpacing = 5;
  auto items = *ArrayParams::items(params);
  // There are 4 items * 2 rows * 2 levels = 16. A level takes 8 places and a row 4, which gives
  // the index used below.
  ASSERT_EQ(items.size(), 16u);
  // The rows run along (0.6, 0.8): row 1 lies at (6, 8) + 3 (0.6, 0.8) =
  // (7.8, 10.4) from the centre. Level 1, row 1, item 1 turns that by 90 degrees.
  const ArrayItem& item = items[8 + 4 + 1];
  EXPECT_EQ(item.level, 1u);
  EXPECT_EQ(item.j, 1u);
  EXPECT_EQ(item.i, 1u);
  // Turning (7.8, 10.4) by 90 degrees gives (-10.4, 7.8); adding the centre (-6, -8) brings it
  // back to array coordinates.
  EXPECT_NEAR(item.x, -10.4 - 6.0, 1e-12);
  EXPECT_NEAR(item.y, 7.8 - 8.0, 1e-12);
  EXPECT_EQ(item.z, 2.0 + 5.0);
  EXPECT_NEAR(items[4].x, 1.8, 1e-12);  // level 0, row 1, item 0
  EXPECT_NEAR(items[4].y, 2.4, 1e-12);
  EXPECT_EQ(items[4].z, 2.0);

  ArrayParams stacked = rect(2, 2, 3);
  std::get<RectArray>(stacked.kind).rowElevation = 0.5;
  stacked.levelSpacing = 4;
  auto boxes = *ArrayParams::items(stacked);
  ASSERT_EQ(boxes.size(), 12u);
  EXPECT_EQ(boxes[4 * 2 + 3].z, 0.5 + 8.0);  // level 2, row 1, column 1
  EXPECT_EQ(boxes[4 * 2 + 3].level, 2u);

  kind.rowElevation = std::numeric_limits<double>::quiet_NaN();
  EXPECT_FALSE(ArrayParams::is_valid(params));
}

TEST(ArrayParams, Validity) {
  // Exactly 1000 * 1000 * 10 = 10000000 items are still allowed; the cases below go past that by
  // one item, or by a whole level.
  EXPECT_TRUE(ArrayParams::is_valid(rect(1000, 1000, 10)));
  ArrayParams over = rect(10000001, 1);
  EXPECT_FALSE(ArrayParams::is_valid(over));
  EXPECT_FALSE(ArrayParams::is_valid(rect(1, 1, 10000001)));  // the levels count towards the limit
  EXPECT_FALSE(ArrayParams::is_valid(rect(1000, 1000, 11)));
  // This product is close to 2^96, more than 64 bits can hold, and must still be found over the
  // limit.
  EXPECT_FALSE(ArrayParams::is_valid(rect(4294967295u, 4294967295u, 4294967295u)));
  EXPECT_FALSE(ArrayParams::is_valid(rect(0, 3)));
  EXPECT_FALSE(ArrayParams::is_valid(rect(3, 3, 0)));
  // Invalid parameters give an empty optional, not an empty list.
  EXPECT_FALSE(ArrayParams::items(rect(0, 3)).has_value());
  ArrayParams blank = rect(2, 2);
  // A source name made only of spaces counts as missing.
  blank.source = "   ";
  EXPECT_FALSE(ArrayParams::is_valid(blank));
  ArrayParams nan_spacing = rect(2, 2);
  std::get<RectArray>(nan_spacing.kind).colSpacing = std::numeric_limits<double>::quiet_NaN();
  EXPECT_FALSE(ArrayParams::is_valid(nan_spacing));
  ArrayParams bad_level = rect(2, 2);
  bad_level.levelSpacing = INFINITY;
  EXPECT_FALSE(ArrayParams::is_valid(bad_level));
  ArrayParams bad_elevation = rect(2, 2);
  std::get<RectArray>(bad_elevation.kind).rowElevation = INFINITY;
  EXPECT_FALSE(ArrayParams::is_valid(bad_elevation));
  ArrayParams bad_center = polar(4, 360);
  std::get<PolarArray>(bad_center.kind).center.y = std::numeric_limits<double>::quiet_NaN();
  EXPECT_FALSE(ArrayParams::is_valid(bad_center));
}

}  // namespace
}  // namespace vorn::doc
