// The R13/R14 VIEWPORT record: the window alone, with its settings rebuilt as
// the MVIEW group of the "ACAD" extended data, written in place of any stored
// "ACAD" bytes.
#include <gtest/gtest.h>

#include "io/dwg/object_writer_readback.h"

namespace kestrand {
namespace {

TEST(ViewportShortForm, SettingsTravelInTheRebuiltAcadData) {
  for (DwgVersion version : {DwgVersion::AC1012, DwgVersion::AC1014}) {
    for (bool stored_acad : {false, true}) {
      SCOPED_TRACE(::testing::Message() << static_cast<int>(version) << (stored_acad ? " with stored bytes" : ""));
      CadDocument document = new_document();
      document.version = version;
      Viewport viewport;
      viewport.center = {5, 4, 0};
      viewport.width = 10;
      viewport.height = 8;
      viewport.view_height = 7.5;
      viewport.view_center = Vector3{2, 3, 0};
      if (stored_acad) {
        auto writer = new_object_writer(document);
        ASSERT_TRUE(writer.ok());
        const ExtendedDataRecord old("ACAD", {ExtendedDataItem::string("OLD")});
        const std::optional<RawExtendedDataBlock> block = encode_extended_data_record(writer.value(), old);
        ASSERT_TRUE(block.has_value());
        viewport.common.extended_data.raw_blocks.push_back(*block);
        viewport.common.extended_data.push_record(old);
      }
      auto added = document.add_entity(CadEntity(viewport));
      ASSERT_TRUE(added.ok());
      const ReadBack back = write_and_read_back(document, version);
      EXPECT_EQ(back.outcome.records_skipped, 0u);
      const CadEntity* entity = back.document.entity(added.value());
      ASSERT_NE(entity, nullptr);
      const Viewport* read = entity->get_if<Viewport>();
      ASSERT_NE(read, nullptr);
      EXPECT_EQ(read->center, viewport.center);
      EXPECT_EQ(read->width, 10);
      EXPECT_EQ(read->height, 8);
      const ExtendedDataRecord* acad = read->common.extended_data.find_app("ACAD");
      ASSERT_NE(acad, nullptr);
      // The rebuilt record keeps the record's other items and carries the
      // MVIEW group; the stored bytes, which lack it, are not written.
      bool mview = false;
      for (const ExtendedDataItem& item : acad->items) mview = mview || item.text == "MVIEW";
      EXPECT_TRUE(mview);
    }
  }
}

}  // namespace
}  // namespace kestrand
