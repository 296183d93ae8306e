// The document as a DXF read builds and repairs it, end to end: a new
// document, records and entities as a reader adds them, linking, layout repair
// and the export preparation on a copy.
#include <gtest/gtest.h>

#include "document/cad_document.h"
#include "document/export_view.h"

using namespace kestrand;

TEST(ReadFlow, NewDocumentFilledLinkedAndPrepared) {
  CadDocument doc = new_document();
  LayerRecord walls = LayerRecord::named("Walls");  // read without a handle
  doc.layers.insert(walls);
  BlockRecord door = BlockRecord::named("Door");
  door.handle = 0x200;
  ASSERT_TRUE(doc.block_records.add(door).ok());
  Line in_model;
  in_model.common.layer = "Walls";
  uint64_t model_line = doc.add_entity(CadEntity(in_model)).value();
  Line in_block;
  in_block.common.owner_handle = 0x200;
  uint64_t block_line = doc.add_entity(CadEntity(in_block)).value();
  // An object read with the handle of the layer table's first record.
  XRecord stray;
  stray.common.handle = 16;
  doc.objects.insert(16, stray);
  doc.objects.find_mut_as<Dictionary>(12)->entries.push_back({"STRAY", 16});

  doc.ensure_layouts();
  link_tables_after_dxf_read(doc);

  EXPECT_NE(doc.layers.get("walls")->handle, 0u);
  EXPECT_EQ(doc.entity(model_line)->common().entity_mode, 2);
  EXPECT_EQ(doc.entity(block_line)->common().owner_handle, 0x200u);
  EXPECT_EQ(doc.entity(block_line)->common().entity_mode, 0);
  EXPECT_FALSE(doc.objects.contains(16));
  const Dictionary* root = doc.objects.find_as<Dictionary>(12);
  uint64_t moved = root->entries.back().handle;
  EXPECT_NE(moved, 16u);
  ASSERT_NE(doc.objects.find_as<XRecord>(moved), nullptr);
  EXPECT_EQ(doc.objects.find_as<XRecord>(moved)->name, "STRAY");
  EXPECT_GE(doc.header.handseed, doc.next_handle);

  doc.layers.get_mut("Walls")->name = "Walls-A";
  ExportView view(doc);
  prepare_tables_for_export(view);
  ASSERT_TRUE(view.copied());
  EXPECT_EQ(view.get().entity(model_line)->common().layer, "Walls-A");
  EXPECT_EQ(doc.entity(model_line)->common().layer, "Walls");
}
