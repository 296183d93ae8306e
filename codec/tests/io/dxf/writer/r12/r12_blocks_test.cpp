// The BLOCKS section of release 12 output: the two space blocks, one
// anonymous block per hatch that gives pieces, and the document's blocks with
// their flags; external references are left out.
#include <gtest/gtest.h>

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
  BlockRecord xref = r12_block_of(document, "Site", {CadEntity(Line{})});
  xref.is_xref = true;
  ASSERT_TRUE(document.block_records.add(std::move(xref)).ok());
  const std::vector<std::string> expected = {"$MODEL_SPACE:0", "$PAPER_SPACE:0", "*X2:1", "*X1:1",
                                             "*U5:3",          "Door:2",         "Window:0"};
  EXPECT_EQ(r12_block_headers(document), expected);
}

}  // namespace
}  // namespace kestrand
