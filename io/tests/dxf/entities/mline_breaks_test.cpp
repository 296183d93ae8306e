#include "dxf/entities/mline_breaks_p.h"

#include <gtest/gtest.h>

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
}

TEST(MlineBreaks, CapAndEmptyVertices) {
  std::vector<double> many{0, 1};
  for (int i = 0; i < 3000; ++i) many.push_back(i * 2.0);
  EXPECT_EQ(breaks_of({many}).size(), 1000u);
  const auto out = collect_mline_break_ranges({{{4, 5, 6}, {}}});
  ASSERT_EQ(out.size(), 1u);
  EXPECT_TRUE(out[0].breaks.empty());
  EXPECT_EQ(out[0].position, (geom::Point3{4, 5, 6}));
}

}  // namespace
}  // namespace vorn::io
