/*
 * Entities of the ENTITIES section are filed into model space or a layout, chosen from their owner
 * handle and paper-space flag. Each test starts from the same import with two layouts and three
 * known owner handles; im.entities turns text into pending entities, and store_section_entities
 * moves them into the drawing and adds missing layers. The same choice of space is tested for
 * paperview viewports, which yield layout names instead of stored entities.
 */
#include "blocks_fixture.h"

namespace vorn::io::testing {
namespace {

struct Filing : ::testing::Test {
  BlockImport im;
  // Keys are upper-cased block names, while the names in block_names_by_handle keep mixed case, so
  // 2B reaches "Other" only if case is folded on the way.
  LayoutNames layouts{{{"*PAPER_SPACE", "Sheet"}, {"*PAPER_SPACE0", "Other"}}, "Sheet"};

  void SetUp() override {
    im.refs.block_names_by_handle = {{"1F", "*Model_Space"}, {"2A", "*Paper_Space"}, {"2B", "*Paper_Space0"}};
    // The order fixes the indices used below: sheet(0) is "Sheet", the default, and sheet(1) is
    // "Other".
    im.drawing.layouts.push_back(doc::Layout("Sheet", 1));
    im.drawing.layouts.push_back(doc::Layout("Other", 2));
  }

  std::vector<std::uint64_t> model() const { return handles_of(im.drawing.model); }
  std::vector<std::uint64_t> sheet(std::size_t i) const { return handles_of(im.drawing.layouts[i].store); }
};

TEST_F(Filing, SpaceChoice) {
  std::uint64_t unread = 0;
  auto pending = im.entities(
      "0\nLINE\n5\n10\n67\n1\n"              // paper space, no owner: default layout
      "0\nLINE\n5\n11\n330\n2B\n"            // owned by *Paper_Space0: its layout
      "0\nLINE\n5\n12\n330\n1F\n67\n1\n"     // paper flag wins over a model owner
      "0\nLINE\n5\n13\n330\n 02b \n"         // owner with blanks and leading zero
      "0\nLINE\n5\n14\n330\n1F\n"            // model space
      "0\nLINE\n5\n15\n330\n77\n"            // unknown owner: model space
      "0\nLINE\n5\n16\n330\n2B\n67\n1\n",    // paper flag and a paper-space owner: the owner's layout
      true, unread);
  store_section_entities(im.drawing, std::move(pending), im.refs, layouts);
  // Within each target the entities keep their file order.
  EXPECT_EQ(model(), (std::vector<std::uint64_t>{0x14, 0x15}));
  EXPECT_EQ(sheet(0), (std::vector<std::uint64_t>{0x10, 0x12}));
  EXPECT_EQ(sheet(1), (std::vector<std::uint64_t>{0x11, 0x13, 0x16}));
}

TEST_F(Filing, LayersDifferingInCaseCreateOneLayer) {
  std::uint64_t unread = 0;
  // A layer of the table is found whatever the case its records name it in.
  im.drawing.layers.push_back(doc::Layer::named("Roof"));
  // Counted after "Roof" is added, so the difference shows only what filing creates; layer "0"
  // must not add one either.
  const std::size_t before = im.drawing.layers.size();
  auto pending =
      im.entities("0\nLINE\n8\nDoors\n0\nLINE\n8\nDOORS\n0\nLINE\n8\n0\n0\nLINE\n8\nROOF\n", true, unread);
  store_section_entities(im.drawing, std::move(pending), im.refs, layouts);
  ASSERT_EQ(im.drawing.layers.size(), before + 1);
  // The first spelling met names the new layer.
  EXPECT_EQ(im.drawing.layers.items().back().name, "Doors");
}

TEST_F(Filing, PaperviewViewportsMarkTheLayoutTheyWereReadFor) {
  struct Case {
    const char* what;
    PaperviewViewport viewport;
    std::set<std::string> names;
  };
  // A viewport read in a block is placed by that block's name alone: the set paper-space flag
  // changes nothing for *MODEL_SPACE or DOOR. Without a block, owner and flag decide as they do
  // for entities.
  const Case cases[] = {
      {"ENTITIES, paper space, no owner", {"", true, std::nullopt}, {"Sheet"}},
      {"ENTITIES, owned by *Paper_Space0", {"2B", false, std::nullopt}, {"Other"}},
      {"ENTITIES, model space", {"1F", false, std::nullopt}, {}},
      {"block *Paper_Space0", {"", false, "*PAPER_SPACE0"}, {"Other"}},
      {"unmapped paper-space block", {"", false, "*PAPER_SPACE7"}, {"Sheet"}},
      {"block *Model_Space", {"", true, "*MODEL_SPACE"}, {}},
      {"ordinary block", {"", true, "DOOR"}, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(paperview_layout_names(std::span(&c.viewport, 1), im.refs, layouts), c.names) << c.what;
  }
}

TEST_F(Filing, EntityOfAMissingLayoutIsDroppedButKeepsItsLayer) {
  std::uint64_t unread = 0;
  // The line has the paper flag and no owner, so it goes to the default name, which no layout
  // bears.
  const LayoutNames missing{{}, "Nowhere"};
  auto pending = im.entities("0\nLINE\n8\nLost\n67\n1\n", true, unread);
  store_section_entities(im.drawing, std::move(pending), im.refs, missing);
  EXPECT_TRUE(model().empty());
  EXPECT_TRUE(im.drawing.layers.find("Lost"));
}

}  // namespace
}  // namespace vorn::io::testing
