#include <gtest/gtest.h>

#include "document/cad_document.h"

using namespace kestrand;

TEST(NewDocument, TablesAndRecordsAtFixedHandles) {
  CadDocument doc = new_document();
  ASSERT_EQ(doc.layers.size(), 1u);
  EXPECT_EQ(doc.layers.get("0")->handle, 16u);
  ASSERT_EQ(doc.line_types.size(), 3u);
  const char* line_types[] = {"Continuous", "ByLayer", "ByBlock"};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(doc.line_types.entries()[i].second.name, line_types[i]);
    EXPECT_EQ(doc.line_types.entries()[i].second.handle, 17 + i);
  }
  EXPECT_EQ(doc.line_types.get("continuous")->description, "Solid line");
  EXPECT_EQ(doc.text_styles.get("Standard")->handle, 20u);
  EXPECT_EQ(doc.block_records.get("*Model_Space")->handle, 21u);
  EXPECT_EQ(doc.block_records.get("*Model_Space")->block_entity, 22u);
  EXPECT_EQ(doc.block_records.get("*Model_Space")->end_block_entity, 23u);
  EXPECT_EQ(doc.block_records.get("*Paper_Space")->handle, 24u);
  EXPECT_EQ(doc.dim_styles.get("Standard")->handle, 27u);
  EXPECT_EQ(doc.dim_styles.get("Standard")->dimtxsty, 20u);
  const char* apps[] = {"ACAD", "AcadAnnotative", "AcCmTransparency", "AcAecLayerStandard"};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(doc.app_ids.entries()[i].second.name, apps[i]);
    EXPECT_EQ(doc.app_ids.entries()[i].second.handle, 28 + i);
  }
  EXPECT_EQ(doc.vports.get("*Active")->handle, 32u);
  EXPECT_EQ(doc.layers.handle, 2u);
  EXPECT_EQ(doc.line_types.handle, 5u);
  EXPECT_EQ(doc.vx_table.handle, 11u);
  EXPECT_EQ(doc.header.layer_control, 2u);
  EXPECT_EQ(doc.header.model_space_block_record, 21u);
  EXPECT_EQ(doc.header.paper_space_block_record, 24u);
  EXPECT_EQ(doc.header.dim_line_type_handle, 19u);
  EXPECT_EQ(doc.block_records.get("*Model_Space")->layout, 46u);
  EXPECT_EQ(doc.block_records.get("*Paper_Space")->layout, 47u);
}

TEST(NewDocument, DictionariesLayoutsAndSeeds) {
  CadDocument doc = new_document();
  EXPECT_EQ(doc.next_handle, 49u);
  EXPECT_EQ(doc.header.handseed, 49u);
  const Dictionary* root = doc.objects.find_as<Dictionary>(12);
  ASSERT_NE(root, nullptr);
  ASSERT_EQ(root->entries.size(), 10u);
  EXPECT_EQ(root->entries[0].name, "ACAD_GROUP");
  EXPECT_EQ(root->entries[0].handle, 33u);
  EXPECT_EQ(root->entries[9].name, "ACAD_TABLESTYLE");
  const auto* plot_styles = doc.objects.find_as<DictionaryWithDefault>(37);
  ASSERT_NE(plot_styles, nullptr);
  EXPECT_EQ(plot_styles->default_entry, 48u);
  EXPECT_NE(doc.objects.find_as<PlaceHolder>(48), nullptr);
  const Layout* model = doc.objects.find_as<Layout>(46);
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->name, "Model");
  EXPECT_EQ(model->flags, 1);
  EXPECT_EQ(model->block_record, 21u);
  EXPECT_EQ(model->extents_max, (Vector3{12, 9, 0}));
  EXPECT_EQ(doc.objects.find_as<Layout>(47)->tab_order, 1);
  EXPECT_EQ(doc.objects.find_as<MLeaderStyle>(44)->text_style, 20u);
  EXPECT_EQ(doc.objects.find_as<TableStyle>(45)->cell_styles[2].text_style, 20u);
  EXPECT_EQ(doc.objects.find_as<MLineStyle>(43)->elements.size(), 2u);
  EXPECT_EQ(doc.objects.size(), 17u);
  EXPECT_FALSE(doc.objects.contains(13));

  ASSERT_EQ(doc.classes.size(), 260u);
  EXPECT_EQ(doc.classes.classes[0].dxf_name, "ACDBDICTIONARYWDFLT");
  EXPECT_EQ(doc.classes.classes[5].dxf_name, "SCALE");
  EXPECT_EQ(doc.classes.classes[5].class_number, 505);
  EXPECT_EQ(doc.classes.classes[6].class_number, 506);
  EXPECT_EQ(doc.classes.classes[259].class_number, 759);

  EXPECT_TRUE(doc.entities.empty());
  EXPECT_TRUE(doc.notifications.entries.empty());
  EXPECT_EQ(doc.notifications.dropped_errors, 0u);
  EXPECT_EQ(doc.version, DwgVersion::AC1032);
  EXPECT_EQ(doc.source_version, 255);
  EXPECT_EQ(doc.effective_source_version(), DwgVersion::AC1032);
  EXPECT_FALSE(doc.preview.has_value());
  EXPECT_FALSE(doc.file_header_record.has_value());
  EXPECT_TRUE(doc.raw_record_objects.empty());
  EXPECT_TRUE(doc.child_owners.empty());
  EXPECT_FALSE(doc.section_view_style.has_value());
  EXPECT_EQ(doc.header.dwgcodepage, "ANSI_1252");
  EXPECT_EQ(doc.header.clayer, "0");

  CadDocument again = new_document();
  EXPECT_TRUE(again.objects == doc.objects);
  EXPECT_EQ(again.header, doc.header);

  Line line;
  EXPECT_EQ(doc.add_entity(CadEntity(line)).value(), 49u);
}
