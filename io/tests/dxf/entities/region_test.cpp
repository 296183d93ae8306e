#include <gtest/gtest.h>

#include <string>

#include "dxf/entities/region_p.h"
#include "dxf/tag_fixture.h"

namespace vorn::io {
namespace {

doc::LwPolyline square() {
  doc::LwPolyline p;
  p.vertices = {{0, 0, 0, 0, 0}, {1, 0, 0.5, 0, 0}, {1, 1, 0, 0, 0}};
  p.closed = true;
  return p;
}

std::optional<doc::EntityKind> region_of(std::string_view xdata, doc::LwPolyline p = square()) {
  auto tags = testing::tags_of(std::string("0\nLWPOLYLINE\n8\n0\n") + std::string(xdata));
  return read_region(tags, std::move(p));
}

bool stays_polyline(std::string_view xdata) {
  auto r = region_of(xdata);
  return r && kind_is<doc::LwPolyline>(*r) && kind_get<doc::LwPolyline>(*r) == square();
}

TEST(Region, WhichRecordsBecomeRegions) {
  // No own data, another application's REGION, VORN data without REGION
  // (TOLVERIN then not consulted), REGION in other letter case.
  EXPECT_TRUE(stays_polyline(""));
  EXPECT_TRUE(stays_polyline("1001\nOTHER\n1000\nREGION\n"));
  EXPECT_TRUE(stays_polyline("1001\nVORN\n1000\nx\n1001\nTOLVERIN\n1000\nREGION\n"));
  EXPECT_TRUE(stays_polyline("1001\nVORN\n1000\nRegion\n"));
  // A piece is dropped, even beside REGION.
  EXPECT_FALSE(region_of("1001\nVORN\n1000\nREGION\n1000\nREGIONPART\n"));
  // Surrounding blanks still mark a region; the legacy application counts
  // when VORN has no data.
  for (const char* xdata : {"1001\nVORN\n1000\n  REGION \n", "1001\nTOLVERIN\n1000\nREGION\n"}) {
    auto r = region_of(xdata);
    ASSERT_TRUE(r && kind_is<doc::Region>(*r)) << xdata;
    const auto& region = kind_get<doc::Region>(*r);
    ASSERT_EQ(region.loops.size(), 1u);  // no brace list: only the outline
    EXPECT_TRUE(region.loops[0].external);
    EXPECT_EQ(region.loops[0].vertices, square().vertices);
    EXPECT_FALSE(region.loops[0].path_flags);
  }
}

TEST(Region, LoopsFromTheBracedList) {
  auto r = region_of(
      "1001\nVORN\n1000\nREGION\n1002\n{\n1070\n0\n"
      "1010\n9\n1020\n9\n"                                    // before any LOOP: ignored
      "1000\nLOOP\n1020\n7\n1070\n1\n1070\n0\n"                // 1020 before a vertex ignored; first 1070 counts
      "1010\n2\n1020\n2\n1040\n0.25\n1010\n3\n1020\nabc\n"     // text that does not parse reads 0
      "1000\nLOOP\n1070\n0\n1010\n5\n1020\n5\n"                // one vertex: dropped
      "1000\nLOOP\n1010\n6\n1010\n7\n1020\n8\n"
      "1002\n}\n1010\n100\n");
  ASSERT_TRUE(r && kind_is<doc::Region>(*r));
  const auto& loops = kind_get<doc::Region>(*r).loops;
  ASSERT_EQ(loops.size(), 3u);
  EXPECT_FALSE(loops[0].external);  // the list's first 1070 is 0
  EXPECT_TRUE(loops[1].external);
  EXPECT_EQ(loops[1].vertices, (std::vector<doc::LwVertex>{{2, 2, 0.25, 0, 0}, {3, 0, 0, 0, 0}}));
  EXPECT_FALSE(loops[2].external);  // no 1070 after its LOOP
  EXPECT_EQ(loops[2].vertices, (std::vector<doc::LwVertex>{{6, 0, 0, 0, 0}, {7, 8, 0, 0, 0}}));
}

// A loop flag is set by any value but 0, for the outline and for a data loop.
TEST(Region, LoopFlagsOtherThanOne) {
  auto r = region_of(
      "1001\nVORN\n1000\nREGION\n1002\n{\n1070\n2\n"
      "1000\nLOOP\n1070\n-1\n1010\n2\n1020\n2\n1010\n3\n1020\n3\n1002\n}\n");
  ASSERT_TRUE(r && kind_is<doc::Region>(*r));
  const auto& loops = kind_get<doc::Region>(*r).loops;
  ASSERT_EQ(loops.size(), 2u);
  EXPECT_TRUE(loops[0].external);
  EXPECT_TRUE(loops[1].external);
}

TEST(Region, OutlineOfFewerThanTwoFiniteVerticesIsDropped) {
  doc::LwPolyline p;
  p.vertices = {{0, 0, 0, 0, 0}, {std::nan(""), 1, 0, 0, 0}};
  auto r = region_of("1001\nVORN\n1000\nREGION\n", p);
  ASSERT_TRUE(r && kind_is<doc::Region>(*r));
  EXPECT_TRUE(kind_get<doc::Region>(*r).loops.empty());
  // A longer outline keeps its finite vertices only.
  p.vertices.push_back({2, 2, 0, 0, 0});
  r = region_of("1001\nVORN\n1000\nREGION\n", p);
  ASSERT_TRUE(r && kind_is<doc::Region>(*r));
  const auto& loops = kind_get<doc::Region>(*r).loops;
  ASSERT_EQ(loops.size(), 1u);
  EXPECT_EQ(loops[0].vertices, (std::vector<doc::LwVertex>{{0, 0, 0, 0, 0}, {2, 2, 0, 0, 0}}));
}

TEST(Region, AtMostTheOutlineAndNineThousandNineHundredNinetyNineLoops) {
  std::string xdata = "1001\nVORN\n1000\nREGION\n1002\n{\n";
  for (int i = 0; i < 10'001; ++i) xdata += "1000\nLOOP\n1010\n1\n1010\n2\n";
  xdata += "1002\n}\n";
  auto r = region_of(xdata);
  ASSERT_TRUE(r && kind_is<doc::Region>(*r));
  EXPECT_EQ(kind_get<doc::Region>(*r).loops.size(), 10'000u);
}

TEST(Region, VerticesPastTheMillionAreIgnoredWhileLaterValuesStillLand) {
  std::vector<dxf::DxfTag> tags;
  const auto add = [&](std::int32_t code, dxf::DxfValue value) {
    tags.emplace_back();
    tags.back().code = code;
    tags.back().value = std::move(value);
  };
  add(0, dxf::DxfValue::from_text("LWPOLYLINE"));
  add(1001, dxf::DxfValue::from_text("VORN"));
  add(1000, dxf::DxfValue::from_text("REGION"));
  add(1002, dxf::DxfValue::from_text("{"));
  add(1000, dxf::DxfValue::from_text("LOOP"));
  for (int i = 0; i < 999'998; ++i) add(1010, dxf::DxfValue::from_real(i));
  add(1000, dxf::DxfValue::from_text("LOOP"));
  add(1010, dxf::DxfValue::from_real(1));
  add(1010, dxf::DxfValue::from_real(2));  // the millionth vertex from the data
  add(1010, dxf::DxfValue::from_real(3));  // ignored
  add(1020, dxf::DxfValue::from_real(7));  // still lands on the vertex at x = 2
  add(1040, dxf::DxfValue::from_real(0.25));
  add(1002, dxf::DxfValue::from_text("}"));
  auto r = read_region(tags, square());
  ASSERT_TRUE(r && kind_is<doc::Region>(*r));
  const auto& loops = kind_get<doc::Region>(*r).loops;
  ASSERT_EQ(loops.size(), 3u);
  EXPECT_EQ(loops[2].vertices, (std::vector<doc::LwVertex>{{1, 0, 0, 0, 0}, {2, 7, 0.25, 0, 0}}));
}

}  // namespace
}  // namespace vorn::io
