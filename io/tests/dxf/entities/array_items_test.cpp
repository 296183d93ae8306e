/*
 * Tests working out an array's source block and its replaced items from the plain list of entities
 * that stands for its positions. The references are compared with the positions in order, so their
 * number and order matter as much as their names. Successful calls write names into the
 * parameters, which is why each case starts from fresh ones.
 */
#include <gtest/gtest.h>

#include "dxf/entities/array_items_p.h"

namespace vorn::io {
namespace {

std::vector<doc::SharedEntity> inserts(std::vector<std::string> names) {
  std::vector<doc::SharedEntity> out;
  for (auto& n : names) {
    doc::Insert ins;
    ins.block_name = n;
    // The list is still one shorter when the handle is made, so handles run 1, 2, 3 and never
    // become 0.
    out.push_back(std::make_shared<const doc::Entity>(doc::Entity{ins, {}, doc::Handle{out.size() + 1}}));
  }
  return out;
}

doc::ArrayParams grid() {
  doc::ArrayParams p;
  // 3 by 2 on one level gives six positions, so the lists below need six references to match.
  p.kind = doc::RectArray{3, 2, 1.0, 1.0, 0.0, 0.0};
  p.levels = 1;
  p.source = "SOURCE";  // as the stored parameters name it
  return p;
}

TEST(ArrayItems, GridOfReferencesGivesTheSource) {
  auto p = grid();
  // The fourth spelling differs only in letter case and still agrees. A different block, a seventh
  // entity or a LINE among the references makes the match fail.
  EXPECT_TRUE(recover_array_items(p, inserts({"BOLT", "BOLT", "bolt", "BOLT", "BOLT", "BOLT"})));
  EXPECT_EQ(p.source, "BOLT");
  auto q = grid();
  EXPECT_FALSE(recover_array_items(q, inserts({"BOLT", "BOLT", "NUT", "BOLT", "BOLT", "BOLT"})));
  auto r = grid();
  EXPECT_FALSE(recover_array_items(r, inserts({"BOLT", "BOLT", "BOLT", "BOLT", "BOLT", "BOLT", "BOLT"})));
  auto line = grid();
  auto es = inserts({"BOLT", "BOLT", "BOLT", "BOLT", "BOLT"});
  es.push_back(std::make_shared<const doc::Entity>(doc::Entity{doc::Line{}, {}, doc::Handle{99}}));
  EXPECT_FALSE(recover_array_items(line, es));
  // Parameters the layout refuses (here a blank source) match nothing.
  auto blank = grid();
  blank.source = "  ";
  EXPECT_FALSE(recover_array_items(blank, inserts({"BOLT", "BOLT", "BOLT", "BOLT", "BOLT", "BOLT"})));
}

TEST(ArrayItems, ReplacedItemsTakeTheirReferencesBlock) {
  auto p = grid();
  // An item with an empty block name, one step along the first axis. Its reference, the second in
  // the list, may differ from the others without spoiling the match.
  p.replaced.push_back({1, 0, 0, ""});
  EXPECT_TRUE(recover_array_items(p, inserts({"BOLT", "NUT", "BOLT", "BOLT", "BOLT", "BOLT"})));
  EXPECT_EQ(p.replaced[0].block, "NUT");  // columns vary fastest
  EXPECT_EQ(p.source, "BOLT");

  // Two replaced items of one position: the later one takes the reference's block.
  auto twice = grid();
  twice.replaced.push_back({1, 0, 0, ""});
  twice.replaced.push_back({1, 0, 0, ""});
  EXPECT_TRUE(recover_array_items(twice, inserts({"BOLT", "NUT", "BOLT", "BOLT", "BOLT", "BOLT"})));
  EXPECT_EQ(twice.replaced[0].block, "");
  EXPECT_EQ(twice.replaced[1].block, "NUT");

  // The single position is replaced, so no reference is left to name the source, and the stored
  // name stays.
  doc::ArrayParams all;
  all.kind = doc::RectArray{1, 1, 1.0, 1.0, 0.0, 0.0};
  all.source = "KEEP";
  all.replaced.push_back({0, 0, 0, ""});
  EXPECT_TRUE(recover_array_items(all, inserts({"X"})));
  EXPECT_EQ(all.source, "KEEP");
}

}  // namespace
}  // namespace vorn::io
