// The reserved handle range of a DXF write and the fixed class-name tables.
#include <gtest/gtest.h>

#include "document/cad_document.h"
#include "support/class_names.h"
#include "support/handle_counts.h"

namespace kestrand {
namespace {

TEST(HandleCounts, NextFreeHandleLooksEverywhere) {
  CadDocument document;
  document.next_handle = 0x100;
  EXPECT_EQ(next_free_handle(document), 0x100u);
  EXPECT_EQ(count_write_allocated_handles(document, DwgVersion::AC1015), 0u);

  Line line;
  line.common.handle = 0x2A0;
  document.push_entity(line);
  EXPECT_EQ(next_free_handle(document), 0x2A1u);

  BlockRecord block;
  block.name = "B";
  block.handle = 0x30;
  block.entity_handles = {0x500};
  document.block_records.insert(block);
  EXPECT_EQ(next_free_handle(document), 0x501u);

  VxRecord vx;
  vx.name = "VX";
  vx.handle = 0x900;
  document.vx_table.insert(vx);
  EXPECT_EQ(next_free_handle(document), 0x901u) << "reserved handles must not collide with VX records";
}

TEST(HandleCounts, CountsByKindAndVersion) {
  CadDocument document;
  Polyline2D closed;
  closed.common.handle = 1;
  closed.flags = 1;
  closed.vertices.resize(5);
  document.push_entity(closed);
  EXPECT_EQ(count_write_allocated_handles(document, DwgVersion::AC1015), 0u);
  EXPECT_EQ(count_write_allocated_handles(document, DwgVersion::AC1014), 6u);

  CadDocument fitted;
  Polyline2D curve = closed;
  curve.flags = 2;
  fitted.push_entity(curve);
  EXPECT_EQ(count_write_allocated_handles(fitted, DwgVersion::AC1015), 6u);

  CadDocument inserts;
  Insert insert;
  insert.common.handle = 2;
  insert.attributes.resize(3);
  insert.attributes[0].common.handle = 7;
  insert.attributes[1].common.handle = 8;
  inserts.push_entity(insert);
  Insert bare;
  bare.common.handle = 3;
  inserts.push_entity(bare);
  SortEntsTable sort;
  sort.common.handle = 0x40;
  sort.entries.resize(4);
  inserts.objects.insert(0x40, CadObject(sort));
  EXPECT_EQ(count_write_allocated_handles(inserts, DwgVersion::AC1015), 2u + 4u);
}

TEST(ClassNames, Tables) {
  EXPECT_EQ(extended_object_type_name(0), "");
  EXPECT_EQ(extended_object_type_name(49), "ACDBVIEWREP");
  EXPECT_EQ(extended_object_type_name(50), "ACDBVIEWREPMODELSPACESOURCE");
  EXPECT_EQ(extended_object_type_name(51), "");
  EXPECT_EQ(extended_entity_kind_from_name("xygripentity"), 70);
  EXPECT_EQ(extended_entity_kind_from_name("BLOCKXYGRIPENTITY"), -1);
  EXPECT_EQ(extended_entity_kind_from_name(""), -1);
  EXPECT_TRUE(is_auxiliary_object_class("Acad_Evaluation_Graph"));
  EXPECT_TRUE(is_auxiliary_object_class("blockxygrip"));
  EXPECT_FALSE(is_auxiliary_object_class("BLOCKXYGRIP "));
  EXPECT_FALSE(is_auxiliary_object_class("ACDB_DYNAMICBLOCKPURGEPREVENTER"));
}

}  // namespace
}  // namespace kestrand
