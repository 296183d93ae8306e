// The BLOCKS section of release 12 output: the two space blocks, one
// anonymous block per hatch that gives pieces, and the document's blocks with
// their flags; external references are left out.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "io/dxf/writer/document_writer.h"
#include "io/dxf/writer/r12/r12_writer_p.h"
#include "io/dxf/writer/writer_test_support.h"

namespace kestrand {
namespace {

// "name:flags" of every BLOCK record of the BLOCKS section, in order.
std::vector<std::string> r12_block_headers(const CadDocument& document) {
  TextWriter writer;
  EXPECT_TRUE(write_r12_dxf(document, writer).ok());
  const std::vector<std::string> groups = writer_test::groups_of(writer.output());
  std::vector<std::string> out;
  bool blocks = false;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    if (groups[i] == "2|BLOCKS") blocks = true;
    if (groups[i] == "0|ENDSEC") blocks = false;
    if (!blocks || groups[i] != "0|BLOCK" || i + 3 >= groups.size()) continue;
    out.push_back(groups[i + 2].substr(2) + ":" + groups[i + 3].substr(3));
  }
  return out;
}

BlockRecord r12_block_of(CadDocument& document, std::string name, std::vector<CadEntity> entities) {
  BlockRecord record = BlockRecord::named(std::move(name));
  for (CadEntity& entity : entities) record.entity_handles.push_back(document.push_entity(std::move(entity)));
  return record;
}

TEST(R12DxfBlocks, SpaceHatchAndDocumentBlocksWithTheirFlags) {
  CadDocument document = new_document();
  Hatch hatch;
  hatch.solid_fill = true;
  HatchBoundaryPath square;
  for (const auto& [a, b] : std::vector<std::pair<Point2d, Point2d>>{
           {{0, 0}, {10, 0}}, {{10, 0}, {10, 10}}, {{10, 10}, {0, 10}}, {{0, 10}, {0, 0}}}) {
    square.edges.push_back(LineEdge{a, b});
  }
  hatch.boundary_paths = {square};
  Hatch empty_hatch;  // no boundary: no pieces, no block
  BlockRecord* model = document.block_records.get_mut("*Model_Space");
  ASSERT_NE(model, nullptr);
  model->entity_handles.push_back(document.push_entity(CadEntity(hatch)));
  model->entity_handles.push_back(document.push_entity(CadEntity(empty_hatch)));
  // A block of the drawing already holds the first hatch block name.
  for (BlockRecord record : {r12_block_of(document, "*X1", {CadEntity(Line{})}),
                             r12_block_of(document, "*U5", {CadEntity(AttDef{})}),
                             r12_block_of(document, "Door", {CadEntity(Line{}), CadEntity(AttDef{})}),
                             r12_block_of(document, "Window", {CadEntity(Line{})})}) {
    ASSERT_TRUE(document.block_records.add(std::move(record)).ok());
  }
  // An external reference gives no block, nor do its hatches.
  Hatch site_hatch = hatch;
  site_hatch.common.handle = document.take_handle();
  BlockRecord xref = r12_block_of(document, "Site", {CadEntity(Line{}), CadEntity(site_hatch)});
  xref.is_xref = true;
  ASSERT_TRUE(document.block_records.add(std::move(xref)).ok());
  const std::vector<std::string> expected = {"$MODEL_SPACE:0", "$PAPER_SPACE:0", "*X2:1", "*X1:1",
                                             "*U5:3",          "Door:2",         "Window:0"};
  EXPECT_EQ(r12_block_headers(document), expected);
}

// The groups of the BLOCK record named `name`, up to the next record.
std::vector<std::string> r12_block_record(const CadDocument& document, const std::string& name) {
  TextWriter writer;
  EXPECT_TRUE(write_r12_dxf(document, writer).ok());
  const std::vector<std::string> groups = writer_test::groups_of(writer.output());
  for (std::size_t i = 0; i + 2 < groups.size(); ++i) {
    if (groups[i] != "0|BLOCK" || groups[i + 2] != "2|" + name) continue;
    std::size_t end = i + 1;
    while (end < groups.size() && !groups[end].starts_with("0|")) ++end;
    return std::vector<std::string>(groups.begin() + static_cast<std::ptrdiff_t>(i),
                                    groups.begin() + static_cast<std::ptrdiff_t>(end));
  }
  return {};
}

// A block's base point is its BLOCK entity's when it has one, else the
// record's; its name stands under 2 and 3. An overlay is left out.
TEST(R12DxfBlocks, BasePointNamesAndOverlays) {
  CadDocument document = new_document();
  BlockRecord plain = r12_block_of(document, "Plain", {CadEntity(Line{})});
  plain.base_point = {1.5, 2.5, 3.5};
  ASSERT_TRUE(document.block_records.add(std::move(plain)).ok());
  BlockRecord own = r12_block_of(document, "Own", {CadEntity(Line{})});
  own.base_point = {1.5, 2.5, 3.5};
  Block block;
  block.base_point = {4.5, -5.5, 6.5};
  own.block_entity = document.push_entity(CadEntity(block));
  ASSERT_TRUE(document.block_records.add(std::move(own)).ok());
  BlockRecord overlay = r12_block_of(document, "Overlay", {CadEntity(Line{})});
  overlay.is_overlay = true;
  ASSERT_TRUE(document.block_records.add(std::move(overlay)).ok());
  EXPECT_EQ(r12_block_record(document, "Plain"),
            (std::vector<std::string>{"0|BLOCK", "8|0", "2|Plain", "70|0", "10|1.5", "20|2.5", "30|3.5", "3|Plain"}));
  EXPECT_EQ(r12_block_record(document, "Own"),
            (std::vector<std::string>{"0|BLOCK", "8|0", "2|Own", "70|0", "10|4.5", "20|-5.5", "30|6.5", "3|Own"}));
  EXPECT_TRUE(r12_block_record(document, "Overlay").empty());
}

// A hatch that has its own block is written as an INSERT of that block at
// the origin, on the hatch's layer.
TEST(R12DxfBlocks, HatchWithABlockIsAnInsertAtTheOrigin) {
  CadDocument document = new_document();
  Hatch hatch;
  hatch.solid_fill = true;
  hatch.common.layer = "Fill";
  HatchBoundaryPath square;
  for (const auto& [a, b] : std::vector<std::pair<Point2d, Point2d>>{
           {{0, 0}, {4, 0}}, {{4, 0}, {4, 4}}, {{4, 4}, {0, 4}}, {{0, 4}, {0, 0}}}) {
    square.edges.push_back(LineEdge{a, b});
  }
  hatch.boundary_paths = {square};
  BlockRecord* model = document.block_records.get_mut("*Model_Space");
  ASSERT_NE(model, nullptr);
  model->entity_handles.push_back(document.push_entity(CadEntity(hatch)));
  TextWriter writer;
  ASSERT_TRUE(write_r12_dxf(document, writer).ok());
  const std::vector<std::string> groups = writer_test::groups_of(writer.output());
  const auto entities = std::find(groups.begin(), groups.end(), "2|ENTITIES");
  ASSERT_NE(entities, groups.end());
  EXPECT_EQ(std::vector<std::string>(entities + 1, std::min(entities + 7, groups.end())),
            (std::vector<std::string>{"0|INSERT", "8|Fill", "2|*X1", "10|0.0", "20|0.0", "30|0.0"}));
}

}  // namespace
}  // namespace kestrand
