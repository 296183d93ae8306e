#include "dxf/entities/record_helpers_p.h"

#include <gtest/gtest.h>

#include <cmath>

#include "entity_fixture.h"

namespace vorn::io {
namespace {

using testing::RecordFixture;

TEST(RecordHelpers, FirstTagWinsAndBadNumbersReadZero) {
  RecordFixture f("0\nX\n10\n1\n10\n5\n20\nabc\n");
  const geom::Point3 p = read_tag_point(f.record(), 10);
  EXPECT_EQ(p.x, 1.0);
  EXPECT_EQ(p.y, 0.0);
  EXPECT_EQ(p.z, 0.0);
}

TEST(RecordHelpers, TagPoints2dPairsToTheShorterList) {
  RecordFixture f("0\nX\n10\n1\n20\n2\n10\n3\n20\n4\n10\n5\n");
  const auto pts = tag_points_2d(f.record(), 10);
  ASSERT_EQ(pts.size(), 2u);
  EXPECT_EQ(pts[1], (geom::Vec2{3, 4}));
}

TEST(RecordHelpers, ApplicationNamesIgnoreCaseAndSpace) {
  RecordFixture f("0\nX\n1001\n VORN \n1000\nA\n1001\nOTHER\n1000\nB\n");
  const Tags data = xdata_of_application(f.record(), "vorn");
  ASSERT_EQ(data.size(), 1u);
  EXPECT_EQ(data[0].text(), "A");
}

TEST(RecordHelpers, OwnDataFallsBackToLegacyApplicationWhenEmpty) {
  RecordFixture f("0\nX\n1001\nVORN\n1001\nTOLVERIN\n1000\nlegacy\n");
  const Tags data = own_app_xdata(f.record());
  ASSERT_EQ(data.size(), 1u);
  EXPECT_EQ(data[0].text(), "legacy");
}

TEST(RecordHelpers, BracedListOnlyTheFirstNameCounts) {
  RecordFixture f(
      "0\nX\n1000\nDSTYLE\n1070\n3\n1000\nDSTYLE\n1002\n{\n1070\n1\n1002\n}\n");
  EXPECT_TRUE(xdata_braced_list(f.record(), "DSTYLE").empty());
}

TEST(RecordHelpers, BracedListNestedBraces) {
  RecordFixture f("0\nX\n1000\nL\n1002\n{\n1002\n{\n1070\n7\n1002\n}\n1002\n}\n1070\n9\n");
  const Tags list = xdata_braced_list(f.record(), "l");
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[1].as_int(), 7);
}

// The opening brace must be a 1002 group; a list that is never closed runs
// to the end of the data.
TEST(RecordHelpers, BracedListOpeningAndUnclosedList) {
  RecordFixture text_brace("0\nX\n1000\nL\n1000\n{\n1070\n1\n1002\n}\n");
  EXPECT_TRUE(xdata_braced_list(text_brace.record(), "L").empty());
  RecordFixture unclosed("0\nX\n1000\nL\n1002\n{\n1070\n7\n1070\n8\n");
  const Tags list = xdata_braced_list(unclosed.record(), "L");
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1].as_int(), 8);
}

// A binary file's boolean group reads as 1 or 0.
TEST(RecordHelpers, BooleanTagsReadAsOneAndZero) {
  EXPECT_EQ(tag_number(dxf::DxfTag{dxf::DxfValue::from_bool(true), 290}), 1.0);
  EXPECT_EQ(tag_number(dxf::DxfTag{dxf::DxfValue::from_bool(false), 290}), 0.0);
}

// A closed outline bends from its last vertex back to the first; an open one
// does not. Expanded arcs stop short of their end, which the next vertex gives.
TEST(RecordHelpers, ClosingArcAndArcEndsNotRepeated) {
  const std::vector<PolylineVertex> v{{0, 0, 0, 0, 0}, {1, 0, 1, 0, 0}};
  EXPECT_EQ(bulge_outline_points(v, false, 0.0).size(), 2u);
  const auto closed = bulge_outline_points(v, true, 0.0);
  ASSERT_GT(closed.size(), 3u);
  double highest = 0.0;
  for (const auto& p : closed) highest = std::max(highest, p.y);
  EXPECT_NEAR(highest, 0.5, 1e-3);  // bulge 1 from (1, 0) to (0, 0): the counter-clockwise half circle above the line

  const std::vector<PolylineVertex> bent{{0, 0, 1, 0, 0}, {1, 0, 0, 0, 0}};
  std::uint64_t budget = 1000;
  const WcsOutline w = bulge_vertices_to_wcs({0, 0.6, 0.8}, bent, false, 0.0, budget);
  ASSERT_GT(w.vertices.size(), 2u);
  for (std::size_t i = 1; i < w.vertices.size(); ++i) {
    EXPECT_GT(std::hypot(w.vertices[i].x - w.vertices[i - 1].x, w.vertices[i].y - w.vertices[i - 1].y), 1e-9) << i;
  }
}

TEST(RecordHelpers, OwnerSkipsReactorGroups) {
  RecordFixture f("0\nX\n102\n{ACAD_REACTORS\n330\nA1\n102\n}\n330\nB2\n");
  EXPECT_EQ(owner_handle_text(f.record()), "B2");
  // The next 102 tag closes a group whatever its text; a 330 after the extended
  // data starts is no owner.
  RecordFixture closed_by_brace_text("0\nX\n102\n{ACAD_REACTORS\n330\nA1\n102\n{ACAD_XDICTIONARY\n330\nC3\n");
  EXPECT_EQ(owner_handle_text(closed_by_brace_text.record()), "C3");
  RecordFixture after_xdata("0\nX\n1001\nVORN\n330\nD4\n");
  EXPECT_EQ(owner_handle_text(after_xdata.record()), std::nullopt);
}

TEST(RecordHelpers, PaperviewMarkerAnyCase) {
  RecordFixture f("0\nVIEWPORT\n1001\nVORN\n1000\n PaperView\n");
  EXPECT_TRUE(has_paperview_marker(f.record()));
}

TEST(RecordHelpers, NearlyWorldExtrusionLeavesPointsAlone) {
  const geom::Point3 p{1, 2, 3};
  EXPECT_EQ(ocs_point_to_wcs({0, 0, 1.0000000000001}, p), p);
  const geom::Point3 m = ocs_point_to_wcs({0, 0, -1}, p);
  EXPECT_DOUBLE_EQ(m.x, -1.0);
  EXPECT_DOUBLE_EQ(m.y, 2.0);
}

TEST(RecordHelpers, DownwardExtrusionNeedsNoTransform) {
  const std::vector<std::vector<PolylineVertex>> outlines{{{1, 2, 0, 0, 0}, {3, 4, 0, 0, 0}}};
  EXPECT_FALSE(ocs_outline_needs_transform({0, 0, -1}, outlines, 0.0));
  EXPECT_TRUE(ocs_outline_needs_transform({0, 0.6, 0.8}, outlines, 0.0));
}

TEST(RecordHelpers, ClosedSingleBulgedVertexExpandsBackToItself) {
  const std::vector<PolylineVertex> v{{1, 0, 1, 0, 0}};
  std::uint64_t budget = 1000;
  const WcsOutline w = bulge_vertices_to_wcs({0, 0.6, 0.8}, v, true, 0.0, budget);
  EXPECT_GE(w.vertices.size(), 1u);
  for (const auto& p : w.vertices) EXPECT_EQ(p.bulge, 0.0);
}

TEST(RecordHelpers, OutlineExpansionTakesFromTheBudget) {
  const std::vector<PolylineVertex> v{{0, 0, 1, 0, 0}, {10, 0, 1, 0, 0}};
  std::uint64_t budget = 4'000'000;
  const WcsOutline w = bulge_vertices_to_wcs({0, 0.6, 0.8}, v, true, 0.0, budget);
  EXPECT_GT(w.vertices.size(), 2u);
  EXPECT_LT(budget, 4'000'000u);
  std::uint64_t empty = 0;
  const WcsOutline coarse = bulge_vertices_to_wcs({0, 0.6, 0.8}, v, true, 0.0, empty);
  EXPECT_EQ(coarse.vertices.size(), 2u);
}

TEST(RecordHelpers, RotatedTagPointTurnsClockwiseAboutTheOrigin) {
  // X = 1, Y = 2 at codes 11/21, origin (10, 20) at codes 12/22; the 31 and 32
  // tags are not read.
  RecordFixture f("0\nX\n11\n1\n21\n2\n31\n99\n12\n10\n22\n20\n32\n99\n");
  const geom::Vec2 quarter = rotated_tag_point(f.record(), 11, 12, geom::kPi / 2);
  EXPECT_NEAR(quarter.x, 2.0 + 10.0, 1e-12);   // X cos + Y sin + Ox
  EXPECT_NEAR(quarter.y, -1.0 + 20.0, 1e-12);  // -X sin + Y cos + Oy
  const geom::Vec2 none = rotated_tag_point(f.record(), 11, 12, 0.0);
  EXPECT_EQ(none, (geom::Vec2{11, 22}));
  // A non-finite angle gives the point unrotated and without the origin.
  EXPECT_EQ(rotated_tag_point(f.record(), 11, 12, std::nan("")), (geom::Vec2{1, 2}));
}

TEST(RecordHelpers, OcsAnglesInWorldTerms) {
  const geom::Mat4 down = geom::arbitrary_axis({0, 0, -1});  // OCS x runs along world -x
  struct Case {
    double angle;
    double world;
  } cases[] = {{0.0, geom::kPi}, {geom::kPi / 2, geom::kPi / 2}, {geom::kPi / 4, 3 * geom::kPi / 4},
               {-geom::kPi / 4, 5 * geom::kPi / 4}};
  for (const Case& c : cases) EXPECT_NEAR(ocs_angle_to_wcs(down, c.angle), c.world, 1e-12) << c.angle;
  // For extrusion +X the OCS y axis is world z: the direction has no x/y part
  // and the angle comes back unchanged, not even reduced.
  EXPECT_EQ(ocs_angle_to_wcs(geom::arbitrary_axis({1, 0, 0}), 2.5 * geom::kPi), 2.5 * geom::kPi);
}

TEST(RecordHelpers, ExpandedArcPointsInterpolateTheVertexWidths) {
  // An open outline: a half circle from (0, 0) to (10, 0) with widths 1 -> 3,
  // then a straight end vertex with its own widths.
  const std::vector<PolylineVertex> v{{0, 0, 1, 1, 3}, {10, 0, 0, 7, 8}};
  std::uint64_t budget = 4'000'000;
  const WcsOutline w = bulge_vertices_to_wcs({0, 0.6, 0.8}, v, false, 2.0, budget);
  ASSERT_GT(w.vertices.size(), 3u);
  const std::size_t u = w.vertices.size() - 1;  // arc points kept, the end vertex excluded
  for (std::size_t k = 0; k < u; ++k) {
    const double kk = static_cast<double>(k);
    EXPECT_DOUBLE_EQ(w.vertices[k].start_width, 1.0 + 2.0 * kk / static_cast<double>(u)) << k;
    EXPECT_DOUBLE_EQ(w.vertices[k].end_width, 1.0 + 2.0 * (kk + 1.0) / static_cast<double>(u)) << k;
    EXPECT_EQ(w.vertices[k].bulge, 0.0);
  }
  EXPECT_EQ(w.vertices.back().start_width, 7.0);
  EXPECT_EQ(w.vertices.back().end_width, 8.0);
  // The first and last vertices are the world points of the outline's ends at
  // the elevation.
  const geom::Point3 start = ocs_point_to_wcs({0, 0.6, 0.8}, {0, 0, 2});
  const geom::Point3 end = ocs_point_to_wcs({0, 0.6, 0.8}, {10, 0, 2});
  EXPECT_NEAR(w.vertices.front().x, start.x, 1e-9);
  EXPECT_NEAR(w.vertices.front().y, start.y, 1e-9);
  EXPECT_NEAR(w.vertices.back().x, end.x, 1e-9);
  EXPECT_NEAR(w.vertices.back().y, end.y, 1e-9);
  // The mean z is the average world z of the output vertices (here two plain ones).
  const std::vector<PolylineVertex> straight{{0, 0, 0, 0, 0}, {10, 0, 0, 0, 0}};
  const geom::Mat4 m = geom::arbitrary_axis({0, 0.6, 0.8});
  const double expected_z = (transform_point4(m, {0, 0, 2}).z + transform_point4(m, {10, 0, 2}).z) / 2.0;
  EXPECT_DOUBLE_EQ(bulge_vertices_to_wcs({0, 0.6, 0.8}, straight, false, 2.0, budget).mean_z, expected_z);
  EXPECT_EQ(bulge_vertices_to_wcs({0, 0.6, 0.8}, std::span<const PolylineVertex>{}, false, 2.0, budget).mean_z, 2.0);
}

// Bulged vertices are expanded into arc points only while the outline holds at
// most 999,999 vertices; later bulged vertices are kept as plain corners.
TEST(RecordHelpers, OutlineStopsExpandingArcsPastTheVertexCap) {
  constexpr std::size_t kCap = 999'999;
  std::vector<PolylineVertex> v;
  v.reserve(kCap + 3);
  for (std::size_t i = 0; i < kCap; ++i) v.push_back({static_cast<double>(i), 0, 0, 0, 0});
  const double a = static_cast<double>(kCap);
  v.push_back({a, 0, 1, 0, 0});        // outline holds exactly the cap here: still expanded
  v.push_back({a + 1, 0, 1, 0, 0});    // outline now past the cap: copied as a corner
  v.push_back({a + 2, 0, 0, 0, 0});
  std::uint64_t budget = 4'000'000;
  const WcsOutline w = bulge_vertices_to_wcs({0, 0, 1}, v, false, 0.0, budget);
  ASSERT_GT(w.vertices.size(), kCap + 3);  // the first arc added points of its own
  const auto& out = w.vertices;
  const std::size_t n = out.size();
  EXPECT_NEAR(out[kCap].x, a, 1e-9);
  EXPECT_NEAR(out[kCap].y, 0.0, 1e-9);
  EXPECT_GT(std::abs(out[kCap + 1].y), 1e-3);  // a point off the chord, on the half circle
  EXPECT_EQ(out[n - 2].x, a + 1);
  EXPECT_EQ(out[n - 2].y, 0.0);
  EXPECT_EQ(out[n - 1].x, a + 2);
  EXPECT_EQ(out[n - 1].y, 0.0);
}

}  // namespace
}  // namespace vorn::io
