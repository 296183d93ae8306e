/*
 * Feeds short VPORT and VIEW record texts through read_tables and checks what lands in the
 * drawing. A record named "*Active" can act in two ways: it sets header variables such as VIEWCTR,
 * VIEWSIZE and SNAPUNIT, and it may leave a tile in viewport_configs. Several tests pin down when
 * only one of the two happens. Where a setting must stay untouched, the expected value comes from
 * a fixture that has read nothing, so the defaults of a new drawing aren't repeated here.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "dxf/tables/tables_p.h"
#include "dxf/tag_fixture.h"

namespace vorn::io {
namespace {

// Files give twist in degrees while tiles and views hold radians, so expected angles are written
// as fractions of pi.
constexpr double kViewportPi = 3.141592653589793;

struct TableFixture {
  doc::Drawing drawing = doc::Drawing::new_default();
  ImportReferences refs;

  void read(std::string_view text) { read_tables(testing::tags_of(text), drawing, refs); }
  // Compares names exactly, case included, so a successful lookup also proves which spelling was
  // stored. The pointer leads into drawing.viewport_configs and is good only while the fixture
  // lives and that list doesn't change.
  const doc::ViewportConfig* config(std::string_view name) const {
    for (const auto& c : drawing.viewport_configs) {
      if (c.name == name) return &c;
    }
    return nullptr;
  }
  // Gives nullopt both for a missing variable and for one that isn't a point. The coordinates are
  // copied out, which lets a test call this on a temporary TableFixture{}.
  std::optional<geom::Point3> point(std::string_view name) const {
    const doc::HeaderValue* v = drawing.header.get(name);
    if (v == nullptr || v->as_point_ptr() == nullptr) return std::nullopt;
    const auto* p = v->as_point_ptr();
    return geom::Point3{p->x, p->y, p->z};
  }
};

// The groups must be whole code and value lines with a final newline, because tests append further
// groups and records directly behind them.
std::string vport(std::string_view name, std::string_view groups) {
  return "0\nVPORT\n2\n" + std::string(name) + "\n" + std::string(groups);
}

constexpr const char* kFullScreen = "10\n0\n20\n0\n11\n1\n21\n1\n12\n5\n22\n3\n17\n100\n27\n200\n40\n10\n";

TEST(ViewportConfigs, SingleActiveTileGivesTheViewAndIsDropped) {
  TableFixture f;
  f.read(vport("*ACTIVE", kFullScreen));
  // The view centre is the target from groups 17 and 27 plus the centre from 12 and 22: 100 + 5
  // and 200 + 3.
  EXPECT_EQ(f.point("VIEWCTR"), (geom::Point3{105, 203, 0}));
  EXPECT_EQ(f.drawing.header.get_real_or("VIEWSIZE", 0), 10.0);
  EXPECT_TRUE(f.drawing.viewport_configs.empty());
  // The view needs both a 12 and a 22 group.
  for (const char* centre : {"12\n2\n", "22\n3\n"}) {
    TableFixture g;
    g.read(vport("*Active", std::string("10\n0\n20\n0\n11\n1\n21\n1\n") + centre + "40\n6\n"));
    EXPECT_EQ(g.point("VIEWCTR"), TableFixture{}.point("VIEWCTR")) << centre;
    EXPECT_EQ(g.drawing.header.get_real_or("VIEWSIZE", -1), TableFixture{}.drawing.header.get_real_or("VIEWSIZE", -1))
        << centre;
  }
}

TEST(ViewportConfigs, TwistedActiveTileStays) {
  TableFixture f;
  f.read(vport("*Active", std::string(kFullScreen) + "41\n1.5\n51\n90\n"));
  const auto centre = f.point("VIEWCTR");
  ASSERT_TRUE(centre);
  // The offset (5, 3) is turned by minus the twist before the target is added. At 90 degrees it
  // becomes (3, -5), which gives 100 + 3 and 200 - 5.
  EXPECT_NEAR(centre->x, 103.0, 1e-9);
  EXPECT_NEAR(centre->y, 195.0, 1e-9);
  const doc::ViewportConfig* active = f.config("*Active");
  ASSERT_NE(active, nullptr);
  ASSERT_EQ(active->tiles.size(), 1u);
  EXPECT_NEAR(active->tiles[0].twist, kViewportPi / 2, 1e-12);
  EXPECT_EQ(active->tiles[0].aspect, 1.5);
  EXPECT_NEAR(active->tiles[0].center_x, 103.0, 1e-9);

  TableFixture g;
  g.read(vport("*Active", std::string(kFullScreen) + "51\n-90\n"));
  ASSERT_NE(g.config("*Active"), nullptr);
  // A negative angle wraps into the full turn: -90 becomes 270 degrees. This record has no group
  // 41, so the twist alone is enough to keep the configuration.
  EXPECT_NEAR(g.config("*Active")->tiles[0].twist, 3 * kViewportPi / 2, 1e-12);

  // A configuration that stays is named "*Active" exactly, whatever case the file used.
  TableFixture h;
  h.read(vport("*aCtIvE", std::string(kFullScreen) + "51\n45\n"));
  ASSERT_EQ(h.drawing.viewport_configs.size(), 1u);
  EXPECT_EQ(h.drawing.viewport_configs[0].name, "*Active");
}

TEST(ViewportConfigs, SplitScreenSettingsFromTheFirstRecordOnly) {
  TableFixture f;
  // The second record brings its own centre (9, 9), snap unit (2, 2) and icon setting -2, which
  // would show up below if it overwrote the first. Its tile is still added, since the two names
  // differ only in case.
  f.read(vport("*Active", "10\n0\n20\n0\n11\n0.5\n21\n1\n12\n1\n22\n1\n40\n4\n14\n0.5\n24\n0.5\n74\n7\n") +
         vport("*active", "10\n0.5\n20\n0\n11\n1\n21\n1\n12\n9\n22\n9\n40\n8\n14\n2\n24\n2\n74\n-2\n"));
  const doc::ViewportConfig* active = f.config("*Active");
  ASSERT_NE(active, nullptr);
  ASSERT_EQ(active->tiles.size(), 2u);
  EXPECT_EQ(active->tiles[1].lower_left_x, 0.5);
  EXPECT_EQ(f.point("VIEWCTR"), (geom::Point3{1, 1, 0}));
  EXPECT_EQ(f.point("SNAPUNIT"), (geom::Point3{0.5, 0.5, 0}));
  // The 7 of the first record is clamped to 3; the -2 of the second would have given 0.
  EXPECT_EQ(f.drawing.header.get_int_or("UCSICON", -1), 3);
}

// The drafting settings of the first "*Active" record: each one needs its
// groups, a snap unit needs both parts positive, a grid unit neither negative,
// the icon setting is clamped to 0..3 and the snap angle stays in degrees.
TEST(ViewportConfigs, DraftingSettingsOfTheActiveRecord) {
  TableFixture f;
  // Must be taken before read, which works on the same drawing.
  const std::optional<geom::Point3> default_snap = f.point("SNAPUNIT");
  f.read(vport("*Active", std::string(kFullScreen) + "14\n0.5\n24\n0\n13\n2\n23\n-3\n74\n-2\n50\n30\n"));
  // The pair (0.5, 0) is refused as a whole because of its zero. The snap base has no such sign
  // rule, so -3 passes.
  EXPECT_EQ(f.point("SNAPUNIT"), default_snap);
  EXPECT_EQ(f.point("SNAPBASE"), (geom::Point3{2, -3, 0}));
  EXPECT_EQ(f.drawing.header.get_int_or("UCSICON", -1), 0);
  EXPECT_EQ(f.drawing.header.get_real_or("SNAPANG", -1.0), 30.0);

  TableFixture g;
  g.read(vport("*Active", std::string(kFullScreen) + "15\n-1\n25\n2\n14\n0.25\n"));
  EXPECT_EQ(g.point("GRIDUNIT"), TableFixture{}.point("GRIDUNIT"));  // a negative part refuses it
  EXPECT_EQ(g.point("SNAPUNIT"), TableFixture{}.point("SNAPUNIT"));  // group 24 missing

  // X from groups 14 and 15, Y from 24 and 25; a grid part of 0 is kept.
  TableFixture h;
  h.read(vport("*Active", std::string(kFullScreen) + "14\n0.5\n24\n2\n15\n0\n25\n3\n"));
  EXPECT_EQ(h.point("SNAPUNIT"), (geom::Point3{0.5, 2, 0}));
  EXPECT_EQ(h.point("GRIDUNIT"), (geom::Point3{0, 3, 0}));
}

// Every field of a tile from its own group; an aspect that is not positive is 0.
TEST(ViewportConfigs, TileFieldsAsRead) {
  TableFixture f;
  f.read(vport("Pair", "10\n0.1\n20\n0.2\n11\n0.6\n21\n0.7\n12\n3\n22\n4\n40\n5\n41\n1.5\n") +
         vport("PAIR", "10\n0.6\n20\n0.25\n11\n1\n21\n0.75\n12\n-3\n22\n-4\n40\n2\n41\n-2\n"));
  const doc::ViewportConfig* pair = f.config("Pair");
  ASSERT_NE(pair, nullptr);
  // The values stand in the order lower left, upper right, centre, height, aspect, twist. The
  // second record joins the configuration under the first one's spelling, and its aspect of -2
  // ends as 0.
  EXPECT_EQ(pair->tiles, (std::vector<doc::ViewportTile>{{0.1, 0.2, 0.6, 0.7, 3, 4, 5, 1.5, 0},
                                                         {0.6, 0.25, 1, 0.75, -3, -4, 2, 0, 0}}));
}

TEST(ViewportConfigs, TileChecks) {
  struct Case {
    const char* groups;
    bool stored;
  };
  const Case cases[] = {
      {"10\n0.5\n20\n0\n11\n0.5\n21\n1\n12\n0\n22\n0\n40\n1\n", false},       // zero width
      {"10\n0\n20\n0.5\n11\n0.0000005\n21\n1\n12\n0\n22\n0\n40\n1\n", false},  // narrower than 1e-6
      {"10\n0\n20\n0.5\n11\n1\n21\n0.5000005\n12\n0\n22\n0\n40\n1\n", false},  // lower than 1e-6
      {"10\n-1e-10\n20\n0\n11\n1.0000000005\n21\n1\n12\n0\n22\n0\n40\n1\n", true},  // clamped
      {"10\n-0.1\n20\n0\n11\n1\n21\n1\n12\n0\n22\n0\n40\n1\n", false},
      {"10\n0\n20\n0\n11\n1\n21\n1\n12\n0\n22\n0\n40\n0\n", false},           // no height
      {"10\n0\n20\n0\n11\n1\n21\n1\n40\n2\n", true},                           // centre at the origin
  };
  for (const Case& c : cases) {
    TableFixture f;
    f.read(vport("Quad", c.groups));
    const doc::ViewportConfig* quad = f.config("Quad");
    EXPECT_EQ(quad != nullptr, c.stored) << c.groups;
    if (quad != nullptr) {
      // Both stored cases span the full width, so these exact comparisons also show that -1e-10
      // became 0 and 1.0000000005 became 1. A new stored case needs the same left and right edges.
      EXPECT_EQ(quad->tiles[0].lower_left_x, 0.0);
      EXPECT_EQ(quad->tiles[0].upper_right_x, 1.0);
    }
  }
  // A refused first "*Active" tile still sets the view.
  TableFixture f;
  f.read(vport("*Active", "10\n0.5\n20\n0\n11\n0.5\n21\n1\n12\n2\n22\n3\n40\n6\n15\n0\n25\n0\n"));
  EXPECT_EQ(f.point("VIEWCTR"), (geom::Point3{2, 3, 0}));
  EXPECT_EQ(f.point("GRIDUNIT"), (geom::Point3{0, 0, 0}));
  EXPECT_TRUE(f.drawing.viewport_configs.empty());
}

TEST(ViewportConfigs, NamesAndTileLimit) {
  TableFixture f;
  std::string text;
  // Names are trimmed and compared without case, so 33 "QUAD" and 32 " quad " records fall into
  // one configuration under the first spelling. The 65th tile is one more than a configuration
  // holds and is dropped.
  for (int i = 0; i < 65; ++i) text += vport(i % 2 ? " quad " : "QUAD", "10\n0\n20\n0\n11\n1\n21\n1\n40\n1\n");
  // Without groups 12/22 an "*Active" record sets no view, but its tile counts.
  text += vport("*Active", "10\n0\n20\n0\n11\n1\n21\n1\n40\n1\n51\n30\n");
  f.read(text);
  ASSERT_EQ(f.drawing.viewport_configs.size(), 2u);
  EXPECT_EQ(f.drawing.viewport_configs[0].name, "QUAD");
  EXPECT_EQ(f.drawing.viewport_configs[0].tiles.size(), 64u);
  EXPECT_FALSE(f.drawing.header.get("VIEWCTR"));
}

TEST(NamedViewsOwnData, LayoutOfPaperSpaceViewsAndTwist) {
  TableFixture f;
  // A layout name is kept only for a view whose group 70 is 1 and whose extended data stands under
  // the application name VORN; the second view misses the first condition, the third the other.
  // The twist of 450 degrees wraps to 90.
  f.read(
      "0\nVIEW\n2\nSheetView\n70\n1\n40\n1\n41\n1\n50\n450\n1001\nVORN\n1000\nLAYOUT\n1000\nLayout1\n"
      "0\nVIEW\n2\nModelView\n70\n0\n40\n1\n41\n1\n1001\nVORN\n1000\nLAYOUT\n1000\nLayout1\n"
      "0\nVIEW\n2\nLegacy\n70\n1\n40\n1\n41\n1\n1001\nTOLVERIN\n1000\nLAYOUT\n1000\nLayout1\n");
  ASSERT_EQ(f.drawing.views.size(), 3u);
  EXPECT_EQ(f.drawing.views[0].layout, std::optional<std::string>("Layout1"));
  EXPECT_NEAR(f.drawing.views[0].twist, kViewportPi / 2, 1e-12);
  EXPECT_FALSE(f.drawing.views[1].layout);
  EXPECT_EQ(f.drawing.views[1].twist, 0.0);
  EXPECT_FALSE(f.drawing.views[2].layout);
}

}  // namespace
}  // namespace vorn::io
