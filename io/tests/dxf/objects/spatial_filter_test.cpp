/*
 * Checks how a clip outline is read for an insert whose dictionary chain leads to a spatial
 * filter. The tests describe the chain as DXF text in a ClipChain, change a part of it, and pass
 * the resulting objects and their index to read_spatial_filter_clip. The filter gives the outline
 * and the frame and inverted flags; a round-trip record may replace the outline and make the clip
 * inverted. A broken filter or link gives no clip, whereas an unusable round-trip record leaves
 * the filter's own clip in force.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "dxf/objects/clip_fixture.h"
#include "dxf/objects/spatial_filter_p.h"

namespace vorn::io {
namespace {

using namespace testing;

// The reader starts from the link to the insert's dictionary. Its entry ACAD_FILTER leads to
// dictionary 201, whose entry SPATIAL leads to the filter, 202; the handles written out in the
// tests below follow this chain.
std::optional<SpatialFilterClip> read(const ClipChain& chain) {
  const std::vector<doc::KeptObject> objects = chain.objects();
  const RetainedObjectIndex index = index_kept_objects(objects);
  return read_spatial_filter_clip(doc::Handle{kInsertHandle}, link_to(kXdictHandle), objects, index);
}

std::optional<SpatialFilterClip> read_filter(std::string_view settings_and_points) {
  ClipChain chain;
  chain.filter = filter_body(settings_and_points);
  return read(chain);
}

// Twelve values of group 40 make three rows of four, the fourth of each row being the move. A
// filter that carries matrices has two of them, so 24 values.
std::string identity_matrix() { return "40\n1\n40\n0\n40\n0\n40\n0\n40\n0\n40\n1\n40\n0\n40\n0\n40\n0\n40\n0\n40\n1\n40\n0\n"; }

// The corners are listed in the order of the pairs in the filter, and comparing vectors makes that
// order count.
const std::vector<geom::Vec2> kSquare{{0, 0}, {2, 0}, {2, 1}, {0, 1}};

TEST(SpatialFilterClip, ReadsThePlainFilter) {
  const auto clip = read(ClipChain{});
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->insert, doc::Handle{kInsertHandle});
  EXPECT_EQ(clip->clip.points, kSquare);
  EXPECT_TRUE(clip->clip.show_frame);
  EXPECT_FALSE(clip->clip.inverted);
}

TEST(SpatialFilterClip, FilterSettingsThatGiveNoClip) {
  const std::string square(kSquarePairs);
  // Group 70 must equal the number of 10/20 pairs and lie between 2 and 4096. A 10 followed by 30
  // refuses the filter even though four good pairs come after it. Any clipping flag in 72 or 73
  // refuses it too. The first matrix may change x and y but must not mix in z or scale it; a
  // second matrix that moves or scales is refused. The last outline has its three points on one
  // line and so encloses nothing.
  const struct {
    const char* what;
    std::string body;
  } cases[] = {
      {"five pairs for four", "70\n4\n" + square + "10\n5\n20\n5\n"},
      {"three pairs for four", "70\n4\n10\n0\n20\n0\n10\n1\n20\n0\n10\n1\n20\n1\n"},
      {"one point", "70\n1\n10\n0\n20\n0\n"},
      {"too many points", "70\n4097\n" + square},
      {"count missing", square},
      {"count not a number", "70\nfour\n" + square},
      {"10 without 20", "70\n4\n10\n0\n30\n0\n" + square},
      {"coordinate not a number", "70\n4\n10\nx\n20\n0\n10\n2\n20\n0\n10\n2\n20\n1\n10\n0\n20\n1\n"},
      {"normal down", "70\n4\n230\n-1\n" + square},
      {"normal tilted", "70\n4\n210\n0.5\n" + square},
      {"normal z a little above 1", "70\n4\n230\n1.0001\n" + square},
      {"front clipping", "70\n4\n72\n1\n" + square},
      {"back clipping", "70\n4\n73\n1\n" + square},
      {"25 matrix values", "70\n4\n" + square + identity_matrix() + identity_matrix() + "40\n0\n"},
      {"second matrix moves", "70\n4\n" + square + identity_matrix() +
                                  "40\n1\n40\n0\n40\n0\n40\n5\n40\n0\n40\n1\n40\n0\n40\n0\n40\n0\n40\n0\n40\n1\n40\n0\n"},
      {"second matrix scales x", "70\n4\n" + square + identity_matrix() +
                                     "40\n2\n40\n0\n40\n0\n40\n0\n40\n0\n40\n1\n40\n0\n40\n0\n40\n0\n40\n0\n40\n1\n40\n0\n"},
      {"first matrix leaves the plane", "70\n4\n" + square +
                                            "40\n1\n40\n0\n40\n0.5\n40\n0\n40\n0\n40\n1\n40\n0\n40\n0\n40\n0\n40\n0\n40\n1\n40\n0\n" +
                                            identity_matrix()},
      {"first matrix scales z", "70\n4\n" + square +
                                    "40\n1\n40\n0\n40\n0\n40\n0\n40\n0\n40\n1\n40\n0\n40\n0\n40\n0\n40\n0\n40\n2\n40\n0\n" +
                                    identity_matrix()},
      // A matrix value that does not parse counts as NaN, which no matrix accepts,
      // even where the value must be 0.
      {"matrix value not a number", "70\n4\n" + square +
                                        "40\n1\n40\n0\n40\nx\n40\n0\n40\n0\n40\n1\n40\n0\n40\n0\n40\n0\n40\n0\n40\n1\n40\n0\n" +
                                        identity_matrix()},
      {"degenerate outline", "70\n3\n10\n0\n20\n0\n10\n1\n20\n1\n10\n2\n20\n2\n"},
  };
  for (const auto& c : cases) EXPECT_FALSE(read_filter(c.body)) << c.what;
}

TEST(SpatialFilterClip, FilterSettingsThatAreAccepted) {
  const std::string square(kSquarePairs);
  // A fractional count is truncated; a normal within 1e-9 of +Z is the XY plane.
  for (const std::string& body : {"70\n4.7\n" + square, "70\n4\n230\n1.0000000001\n" + square,
                                  "70\n 4 \n72\n0\n73\n0.0\n" + square, "70\n4\n" + square + identity_matrix() +
                                                                            identity_matrix()}) {
    const auto clip = read_filter(body);
    ASSERT_TRUE(clip) << body;
    // Blanks around the count, a flag written as 0.0 and a pair of identity matrices all leave the
    // corners as they were.
    EXPECT_EQ(clip->clip.points, kSquare);
  }
  // The most points a boundary may have: 4096 around a circle.
  std::string ring = "70\n4096\n";
  for (int i = 0; i < 4096; ++i) {
    const double a = 2.0 * 3.141592653589793 * i / 4096.0;
    // The text has six decimals, while neighbouring points lie about 2 * pi * 100 / 4096 = 0.15
    // apart, so rounding does not merge them.
    ring += "10\n" + std::to_string(100.0 * std::cos(a)) + "\n20\n" + std::to_string(100.0 * std::sin(a)) + "\n";
  }
  const auto most = read_filter(ring);
  ASSERT_TRUE(most);
  EXPECT_EQ(most->clip.points.size(), 4096u);
  // Two corners stay two points.
  const auto two = read_filter("70\n2\n10\n0\n20\n0\n10\n3\n20\n4\n");
  // Two points enclose no area either, yet they are accepted, unlike three points on one line.
  ASSERT_TRUE(two);
  EXPECT_EQ(two->clip.points, (std::vector<geom::Vec2>{{0, 0}, {3, 4}}));
  // The first matrix maps the points: scale x by 2 and move by (10, 20).
  const auto moved = read_filter("70\n4\n" + square +
                                 "40\n2\n40\n0\n40\n0\n40\n10\n40\n0\n40\n1\n40\n0\n40\n20\n40\n0\n40\n0\n40\n1\n40\n0\n" +
                                 identity_matrix());
  ASSERT_TRUE(moved);
  // Corner (2, 1) becomes (2 * 2 + 10, 1 + 20) = (14, 21).
  EXPECT_EQ(moved->clip.points, (std::vector<geom::Vec2>{{10, 20}, {14, 20}, {14, 21}, {10, 21}}));
  // Row by row: x' = x + y (value 2 of the first row), y' = y.
  const auto sheared = read_filter("70\n4\n" + square +
                                   "40\n1\n40\n1\n40\n0\n40\n0\n40\n0\n40\n1\n40\n0\n40\n0\n40\n0\n40\n0\n40\n1\n40\n0\n" +
                                   identity_matrix());
  ASSERT_TRUE(sheared);
  // Corner (2, 1) becomes (2 + 1, 1) = (3, 1). With rows and columns swapped, (2, 0) would turn
  // into (2, 2) instead.
  EXPECT_EQ(sheared->clip.points, (std::vector<geom::Vec2>{{0, 0}, {2, 0}, {3, 1}, {1, 1}}));
}

TEST(SpatialFilterClip, FrameAndInvertedFlags) {
  const std::string square(kSquarePairs);
  // The frame is shown unless 71 reads as 0, so a missing or unreadable value keeps it. When 290
  // is repeated, the first one decides: 0 followed by 1 stays not inverted.
  const struct {
    std::string settings;
    bool show_frame;
    bool inverted;
  } cases[] = {
      {"71\n0\n", false, false},
      {"71\n1\n", true, false},
      {"71\nno\n", true, false},
      {"290\n1\n", true, true},
      {"290\n0\n", true, false},
      {"290\n0\n290\n1\n", true, false},
  };
  for (const auto& c : cases) {
    const auto clip = read_filter("70\n4\n" + c.settings + square);
    ASSERT_TRUE(clip) << c.settings;
    EXPECT_EQ(clip->clip.show_frame, c.show_frame) << c.settings;
    EXPECT_EQ(clip->clip.inverted, c.inverted) << c.settings;
  }
}

TEST(SpatialFilterClip, EntryNamesAndLinks) {
  ClipChain lower;
  lower.xdict = "3\nacad_filter\n360\n201\n";
  EXPECT_TRUE(read(lower));

  ClipChain blank;
  blank.xdict = "3\n ACAD_FILTER\n360\n201\n";
  // Entry names ignore letter case, but the leading blank is kept and makes this another name.
  EXPECT_FALSE(read(blank));

  // The first entry of the name decides, even when its handle is no handle.
  ClipChain bad_first;
  bad_first.xdict = "3\nACAD_FILTER\n360\nXYZ\n3\nACAD_FILTER\n360\n201\n";
  EXPECT_FALSE(read(bad_first));

  // A name followed by a group other than 350 or 360 is no entry; the search goes on.
  ClipChain other_group;
  other_group.xdict = "3\nACAD_FILTER\n330\nXYZ\n3\nACAD_FILTER\n360\n201\n";
  EXPECT_TRUE(read(other_group));

  ClipChain soft_pointer;
  soft_pointer.filter_dict = "3\nSPATIAL\n350\n202\n";
  EXPECT_TRUE(read(soft_pointer));

  ClipChain not_a_filter;
  not_a_filter.filter_dict = "3\nSPATIAL\n360\n204\n";
  EXPECT_FALSE(read(not_a_filter));

  ClipChain dangling;
  dangling.filter_dict = "3\nSPATIAL\n360\n999\n";
  // No object has handle 999, so the chain ends before a filter is reached.
  EXPECT_FALSE(read(dangling));

  const std::vector<doc::KeptObject> objects = ClipChain{}.objects();
  const RetainedObjectIndex index = index_kept_objects(objects);
  // The objects and the index are complete here, but an insert without a dictionary link has no
  // way into the chain.
  EXPECT_FALSE(read_spatial_filter_clip(doc::Handle{kInsertHandle}, doc::RetainedRecordData{}, objects, index));
}

// A round-trip record with the kept list given and the compare list equal to the square.
std::string round_trip(std::string_view kept_pairs, std::string_view compare_pairs) {
  // Each 102 ends the list before it, which is why a closing one follows the compare list. The
  // compare list must match the filter's outline for the kept list to be used; the kept list then
  // becomes the clip's outline.
  return "100\nAcDbXrecord\n102\nACAD_INVERTEDCLIP_ROUNDTRIP\n" + std::string(kept_pairs) +
         "102\nACAD_INVERTEDCLIP_ROUNDTRIP_COMPARE\n" + std::string(compare_pairs) + "102\nend\n";
}

// `count` pairs of groups 10 and 20 around a circle of radius 100, from (100, 0).
std::string many_pairs(int count) {
  std::string pairs;
  for (int i = 0; i < count; ++i) {
    // Dividing by the count stops the last point one step short of the first, so the ring has no
    // repeated point.
    const double a = 2.0 * 3.141592653589793 * i / count;
    pairs += "10\n" + std::to_string(100.0 * std::cos(a)) + "\n20\n" + std::to_string(100.0 * std::sin(a)) + "\n";
  }
  return pairs;
}

TEST(SpatialFilterClip, RoundTripRecordMakesTheClipInverted) {
  const std::string kept_pairs = "10\n5\n20\n5\n10\n6\n20\n5\n10\n6\n20\n7\n";
  ClipChain chain;
  // Group 290 is 0 here, so an inverted clip can come only from the round-trip record.
  chain.filter = filter_body("70\n4\n290\n0\n" + std::string(kSquarePairs));
  chain.round_trip = round_trip(kept_pairs, kSquarePairs);
  auto clip = read(chain);
  ASSERT_TRUE(clip);
  EXPECT_TRUE(clip->clip.inverted);
  // The outline is the kept triangle; its length need not agree with the filter's count of 4.
  EXPECT_EQ(clip->clip.points, (std::vector<geom::Vec2>{{5, 5}, {6, 5}, {6, 7}}));

  // A compare point within the relative tolerance still matches.
  chain.round_trip = round_trip(kept_pairs, "10\n0\n20\n0\n10\n2.000000000001\n20\n0\n10\n2\n20\n1\n10\n0\n20\n1\n");
  EXPECT_TRUE(read(chain)->clip.inverted);
  // The tolerance grows with the coordinates: 5e-4 apart at x = 2e6 still match.
  ClipChain wide = chain;
  wide.filter = filter_body("70\n4\n10\n0\n20\n0\n10\n2000000\n20\n0\n10\n2000000\n20\n1\n10\n0\n20\n1\n");
  wide.round_trip =
      round_trip(kept_pairs, "10\n0\n20\n0\n10\n2000000.0005\n20\n0\n10\n2000000\n20\n1\n10\n0\n20\n1\n");
  // The gap is 5e-4 / 2e6 = 2.5e-10 of the coordinate, whereas the 2.1 against 2 further down is
  // about 5e-2 and does not match.
  EXPECT_TRUE(read(wide)->clip.inverted);

  // The 102 of the filter's dictionary matches after trimming.
  ClipChain trimmed = chain;
  trimmed.filter = "102\n {acad_xdictionary \n360\n203\n" + filter_body("70\n4\n" + std::string(kSquarePairs));
  trimmed.round_trip = round_trip(kept_pairs, kSquarePairs);
  EXPECT_TRUE(read(trimmed)->clip.inverted);

  // Points outside a section are passed over; the kept list may hold 4096 points.
  chain.round_trip = "10\n99\n20\n99\n" + round_trip(many_pairs(4096), kSquarePairs);
  clip = read(chain);
  ASSERT_TRUE(clip);
  EXPECT_TRUE(clip->clip.inverted);
  EXPECT_EQ(clip->clip.points.size(), 4096u);
  // Had the pair (99, 99) been counted, it would stand first here and bring the list to 4097
  // points, one over the limit.
  EXPECT_EQ(clip->clip.points.front(), (geom::Vec2{100, 0}));

  // Each record fails in one way, and the filter is still read as if it had no such record. An
  // overlong kept list is dropped whole, not cut to 4096 points.
  const struct {
    const char* what;
    std::string record;
  } unused[] = {
      {"compare list differs", round_trip(kept_pairs, "10\n0\n20\n0\n10\n2.1\n20\n0\n10\n2\n20\n1\n10\n0\n20\n1\n")},
      {"compare list shorter", round_trip(kept_pairs, "10\n0\n20\n0\n10\n2\n20\n0\n10\n2\n20\n1\n")},
      {"one kept point", round_trip("10\n5\n20\n5\n", kSquarePairs)},
      {"kept point not a number", round_trip("10\nx\n20\n5\n10\n6\n20\n5\n", kSquarePairs)},
      {"kept list over 4096 points", round_trip(many_pairs(4097), kSquarePairs)},
  };
  for (const auto& c : unused) {
    chain.round_trip = c.record;
    clip = read(chain);
    ASSERT_TRUE(clip) << c.what;
    EXPECT_FALSE(clip->clip.inverted) << c.what;
    EXPECT_EQ(clip->clip.points, kSquare) << c.what;
  }
}

TEST(SpatialFilterClip, BoundaryPointsReader) {
  const auto groups = groups_of("10\n1\n20\n2\n10\n3\n20\n4\n");
  EXPECT_EQ(read_boundary_points(groups, 2), (std::vector<geom::Vec2>{{1, 2}, {3, 4}}));
  // The count must be exact: two pairs satisfy neither 1 nor 3, and no shorter list is returned.
  EXPECT_FALSE(read_boundary_points(groups, 1));
  EXPECT_FALSE(read_boundary_points(groups, 3));
  EXPECT_FALSE(read_boundary_points(groups, 4097));
  // A group 10 as the very last group is not read.
  EXPECT_EQ(read_boundary_points(groups_of("10\n1\n20\n2\n10\n9\n"), 1), (std::vector<geom::Vec2>{{1, 2}}));
}

}  // namespace
}  // namespace vorn::io
