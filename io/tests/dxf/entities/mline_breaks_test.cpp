#include "dxf/entities/mline_breaks_p.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vorn::io {
namespace {

std::vector<doc::MlineBreak> breaks_of(std::vector<std::vector<double>> elements) {
  return collect_mline_break_ranges({{{1, 2, 3}, std::move(elements)}}).at(0).breaks;
}

TEST(MlineBreaks, Table) {
  using B = std::vector<doc::MlineBreak>;
  EXPECT_EQ(breaks_of({{0, 0}}), B{});
  EXPECT_EQ(breaks_of({{0, 1e-13}}), B{});  // a first stretch must be longer than 1e-12
  EXPECT_EQ(breaks_of({{0, 2.5}}), (B{{0, 0, 2.5}}));
  EXPECT_EQ(breaks_of({{0, 1, 3, 4}}), (B{{0, 0, 1}, {0, 4, 5}}));
  EXPECT_EQ(breaks_of({{0, 1, 3}}), (B{{0, 0, 1}, {0, 4, 1e12}}));
  EXPECT_EQ(breaks_of({{0, 1, 5, 2}}), (B{{0, 0, 1}}));
  EXPECT_EQ(breaks_of({{7}, {0, 2}}), (B{{1, 0, 2}}));
  // An empty stretch (end equal to start) and a NaN bound are dropped; the
  // breaks around them keep their order.
  EXPECT_EQ(breaks_of({{0, 1, 3, 3, 5, 6}}), (B{{0, 0, 1}, {0, 6, 7}}));
  EXPECT_EQ(breaks_of({{0, 1, std::nan(""), 4, 5}}), (B{{0, 0, 1}, {0, 6, 1e12}}));
}

TEST(MlineBreaks, CapAndEmptyVertices) {
  std::vector<double> many{0, 1};
  for (int i = 0; i < 3000; ++i) many.push_back(i * 2.0);
  EXPECT_EQ(breaks_of({many}).size(), 1000u);
  // The cap counts the breaks of all elements together, in element order.
  std::vector<double> first{0, 0};
  std::vector<double> second{0, 0};
  for (int i = 0; i < 1600; ++i) first.push_back(i * 2.0);
  for (int i = 0; i < 1400; ++i) second.push_back(i * 2.0);
  const auto capped = breaks_of({first, second});
  ASSERT_EQ(capped.size(), 1000u);
  EXPECT_EQ(capped[799].element, 0u);
  EXPECT_EQ(capped[799].from, 3196.0);
  EXPECT_EQ(capped[800].element, 1u);
  EXPECT_EQ(capped[800].from, 0.0);
  EXPECT_EQ(capped[999].element, 1u);
  const auto out = collect_mline_break_ranges({{{4, 5, 6}, {}}});
  ASSERT_EQ(out.size(), 1u);
  EXPECT_TRUE(out[0].breaks.empty());
  EXPECT_EQ(out[0].position, (geom::Point3{4, 5, 6}));
}

}  // namespace
}  // namespace vorn::io
