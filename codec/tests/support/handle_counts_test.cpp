// The first handle of the range a DXF write reserves, and the fixed class-name tables.
#include <gtest/gtest.h>

#include "document/cad_document.h"
#include "io/dxf/writer/section_writer.h"
#include "objects/assoc_class_names.h"
#include "objects/cad_object.h"
#include "support/class_names.h"

namespace kestrand {
namespace {

TEST(HandleCounts, NextFreeHandleLooksEverywhere) {
  CadDocument document;
  document.next_handle = 0x100;
  EXPECT_EQ(next_free_handle(document), 0x100u);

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

TEST(ClassNames, AssociativeFamily) {
  using Name = std::optional<std::string_view>;
  EXPECT_EQ(classify_class_name("assocnetwork"), Name("AcDbAssocNetwork"));
  EXPECT_EQ(classify_class_name("ACDBASSOCNETWORK"), Name("AcDbAssocNetwork"));
  EXPECT_EQ(classify_class_name("dimassoc"), Name("AcDbDimAssoc"));
  EXPECT_EQ(classify_class_name("AcDbPersSubentManager"), Name("AcDbPersSubentManager"));
  EXPECT_EQ(classify_class_name("ACDBPERSUBENTMGR"), std::nullopt);
  EXPECT_EQ(classify_class_name("PERSSUBENTMANAGER"), std::nullopt);
  EXPECT_EQ(classify_class_name("AcDbAssocAligneDimActionBody"), Name("AcDbAssocAlignedDimActionBody"));
  EXPECT_EQ(classify_class_name("AssocAlignedDimActionBody"), Name("AcDbAssocAlignedDimActionBody"));
  EXPECT_EQ(classify_class_name("CenterMarkActionBody"), std::nullopt);
  EXPECT_EQ(classify_class_name("acdbcentermarkactionbody"), Name("AcDbCenterMarkActionBody"));
  EXPECT_EQ(classify_class_name("ACDBASSOC"), std::nullopt);
  EXPECT_EQ(classify_class_name("AcDbAssocNetwork "), std::nullopt);
  EXPECT_EQ(classify_class_name(""), std::nullopt);
  EXPECT_TRUE(is_assoc_class_name("AcDbAssocRestoreEntityStateActionBody"));
  EXPECT_EQ(canonical_class_name("AcDbAssocNetwork"), "ASSOCNETWORK");
}

}  // namespace
}  // namespace kestrand
