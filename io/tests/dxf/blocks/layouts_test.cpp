/*
 * LAYOUT objects are tested from text to the drawing's sheets. read_layout_objects collects the
 * records in file order; read_paper_space_layouts then sorts them by tab, adds them to the
 * drawing, and returns the names by which paper-space blocks find their layout. The second step
 * resolves block records through block_names_by_handle, so that map has to be filled before it
 * runs. It also sets the model page setup and the active layout.
 */
#include "blocks_fixture.h"

namespace vorn::io::testing {
namespace {

// The name follows the AcDbLayout marker because a group 1 before it is not taken as the name. The
// block record is written last, since the last 330 is the one that counts.
std::string layout_record(std::string_view name, int tab, std::string_view block_record,
                          std::string_view limits = "") {
  std::string s = "0\nLAYOUT\n5\n1\n100\nAcDbPlotSettings\n100\nAcDbLayout\n1\n";
  s.append(name).append("\n71\n").append(std::to_string(tab)).append("\n").append(limits);
  s.append("330\n").append(block_record).append("\n");
  return s;
}

// Runs the first step only: the result is unsorted and the drawing gets no sheets yet.
std::vector<LayoutObject> read_layouts(BlockImport& im, const std::string& text) {
  ObjectsContext objects;
  std::vector<LayoutObject> layouts;
  read_layout_objects(im.keep(text), objects, layouts);
  return layouts;
}

std::vector<std::string> names_of(const doc::Drawing& d) {
  std::vector<std::string> names;
  for (const auto& l : d.layouts) names.push_back(l.name);
  return names;
}

TEST(Layouts, TabOrderSortIsStable) {
  BlockImport im;
  im.refs.block_names_by_handle = {{"A1", "*Paper_Space"}, {"A2", "*Paper_Space0"}, {"A3", "*Paper_Space1"}};
  auto layouts = read_layouts(im, layout_record("A", 2, "A1") + layout_record("B", 1, "A2") +
                                      layout_record("C", 1, "A3") + layout_record("MODEL", 0, "A9"));
  const LayoutNames names = read_paper_space_layouts(im.drawing, std::move(layouts), im.refs);
  // B and C tie on tab 1 and keep their file order; A with tab 2 follows. The MODEL record makes
  // no sheet.
  EXPECT_EQ(names_of(im.drawing), (std::vector<std::string>{"B", "C", "A"}));
  EXPECT_EQ(names.layout_names.at("*PAPER_SPACE0"), "B");
  // The default is the layout drawn by *Paper_Space, here A, whatever its place in the tab order.
  EXPECT_EQ(names.default_layout_name, "A");
  // *Paper_Space draws the tab-2 layout, which is not the first sheet.
  EXPECT_EQ(im.drawing.active_layout, std::optional<std::string>("A"));
  // The record named MODEL supplies this, though its block record A9 is not in the map.
  EXPECT_TRUE(im.drawing.model_page_setup.has_value());
}

TEST(Layouts, ActiveLayoutAbsentWhenItIsTheFirstSheet) {
  BlockImport im;
  im.refs.block_names_by_handle = {{"A1", "*Paper_Space"}, {"A2", "*Paper_Space0"}};
  auto layouts = read_layouts(im, layout_record("One", 1, "A1") + layout_record("Two", 2, "A2"));
  const LayoutNames names = read_paper_space_layouts(im.drawing, std::move(layouts), im.refs);
  // An empty value stands for the first sheet, so a name is stored only when *Paper_Space draws
  // another one.
  EXPECT_FALSE(im.drawing.active_layout.has_value());
  EXPECT_EQ(names.default_layout_name, "One");
}

TEST(Layouts, BlockRecordIsTheLastOwnerAndFirstSheetTheEarliestOfItsTab) {
  // A LAYOUT names its dictionary in an early 330 and its block record in the
  // last one; of two tab-1 layouts the first in the file is the first sheet.
  BlockImport im;
  // 1A resolves to a name as well, so a reader that took the first 330 would put both layouts
  // under the dictionary's name.
  im.refs.block_names_by_handle = {{"A1", "*Paper_Space0"}, {"A2", "*Paper_Space"}, {"1A", "*Dictionary"}};
  const std::string owned_by_dictionary = "0\nLAYOUT\n5\n2\n330\n1A\n100\nAcDbPlotSettings\n100\nAcDbLayout\n1\n";
  auto layouts = read_layouts(im, owned_by_dictionary + "B\n71\n1\n330\nA1\n" + owned_by_dictionary +
                                      "C\n71\n1\n330\nA2\n" + layout_record("mOdEl", 0, "A9") +
                                      layout_record("Orphan", 3, "FF"));
  const LayoutNames names = read_paper_space_layouts(im.drawing, std::move(layouts), im.refs);
  EXPECT_EQ(names_of(im.drawing), (std::vector<std::string>{"B", "C", "Orphan"}));
  EXPECT_TRUE(im.drawing.model_page_setup.has_value());
  // Orphan's block record FF is unknown: it still becomes a sheet but gets no entry here.
  EXPECT_EQ(names.layout_names,
            (std::unordered_map<std::string, std::string>{{"*PAPER_SPACE0", "B"}, {"*PAPER_SPACE", "C"}}));
  // B and C share tab 1 and B comes first in the file, so C is not the first sheet and has to be
  // named. If the tie went to C, this would be empty.
  EXPECT_EQ(im.drawing.active_layout, std::optional<std::string>("C"));
  EXPECT_EQ(names.default_layout_name, "C");
}

TEST(Layouts, NoLayoutObjectsGiveLayout1) {
  BlockImport im;
  const LayoutNames names = read_paper_space_layouts(im.drawing, {}, im.refs);
  ASSERT_EQ(im.drawing.layouts.size(), 1u);
  EXPECT_EQ(im.drawing.layouts[0].name, "Layout1");
  EXPECT_EQ(im.drawing.layouts[0].tab_order, 1);
  EXPECT_EQ(names.default_layout_name, "Layout1");
  // The fallback sheet is mapped too, so content of *Paper_Space has a layout to go to.
  EXPECT_EQ(names.layout_names.at("*PAPER_SPACE"), "Layout1");
}

TEST(Layouts, Limits) {
  struct Case {
    std::string_view limits;
    bool present;
  };
  // Limits are kept or dropped as a whole. 12 by 9 is refused although all four values are
  // present, 1e13 is refused in a row otherwise equal to the accepted one, and the fourth row
  // lacks group 21.
  const Case cases[] = {
      {"10\n0\n20\n0\n11\n12\n21\n9\n", false},
      {"10\n0\n20\n0\n11\n420\n21\n297\n", true},
      {"10\n0\n20\n0\n11\n1e13\n21\n297\n", false},
      {"10\n0\n20\n0\n11\n420\n", false},
      // A value that does not read as a number, or reads as infinite, counts as 0.
      {"10\nxyz\n20\n 0 \n11\n420\n21\n297\n", true},
      {"10\n1e999\n20\n0\n11\n420\n21\n297\n", true},
  };
  for (const Case& c : cases) {
    BlockImport im;
    auto layouts = read_layouts(im, layout_record("L", 1, "1", c.limits));
    ASSERT_EQ(layouts.size(), 1u);
    EXPECT_EQ(layouts[0].limits.has_value(), c.present) << c.limits;
    if (c.present) {
      // One expected value serves every accepted row because "xyz" and 1e999 both become 0.
      EXPECT_EQ(*layouts[0].limits, (std::array<double, 4>{0, 0, 420, 297}));
    }
  }
}

TEST(Layouts, RecordWithoutMarkerAndTabOrderModulo) {
  BlockImport im;
  auto layouts = read_layouts(im, "0\nLAYOUT\n1\nX\n71\n-1\n0\nLAYOUT\n100\nAcDbLayout\n71\n4294967297\n");
  ASSERT_EQ(layouts.size(), 2u);
  // Without the marker neither the name X nor the tab -1 is read, so both fields keep their
  // defaults.
  EXPECT_EQ(layouts[0].name, "");
  EXPECT_EQ(layouts[0].tab_order, 0u);
  // 4294967297 is 2^32 + 1, which leaves 1 modulo 2^32.
  EXPECT_EQ(layouts[1].tab_order, 1u);
}

TEST(Layouts, RecordWithoutMarkerKeepsTheDefaultPageSetup) {
  // Plot-settings groups in a record without the AcDbLayout marker are not
  // read; only the program's own PSUNITS data still sets the paper units.
  BlockImport im;
  auto layouts = read_layouts(im,
                              "0\nLAYOUT\n2\nPlotter\n44\n297\n45\n210\n70\n16\n74\n3\n"
                              "1001\nVORN\n1000\nPSUNITS\n1002\n{\n1070\n0\n1002\n}\n"
                              "0\nLAYOUT\n2\nPlotter\n74\n3\n100\nAcDbLayout\n1\nMarked\n");
  ASSERT_EQ(layouts.size(), 2u);
  // Comparing the whole struct shows that none of the groups 2, 44, 45, 70 and 74 left a trace;
  // only the 1070 value of PSUNITS did.
  doc::PageSetup expected;
  expected.paper_units = 0;
  EXPECT_EQ(layouts[0].page_setup, expected);
  // Here the plot groups stand before the marker and still count, so whether they apply depends on
  // the whole record, not on what has been read so far.
  EXPECT_EQ(layouts[1].page_setup.device, "Plotter");
  EXPECT_EQ(layouts[1].page_setup.plot_area, "view");
}

TEST(Layouts, NameIndexPointsAtTheFirstOfAName) {
  BlockImport im;
  im.drawing.layouts.push_back(doc::Layout("Same", 1));
  im.drawing.layouts.push_back(doc::Layout("Same", 2));
  // A later layout of the same name must not overwrite the entry, so a lookup by name gives index
  // 0, not 1.
  EXPECT_EQ(index_layouts_by_name(im.drawing).at("Same"), 0u);
}

}  // namespace
}  // namespace vorn::io::testing
