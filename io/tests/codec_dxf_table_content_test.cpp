// A table with table-wide overrides and its TABLECONTENT object in typed form,
// written as DXF by the codec and imported by the viewer without a notice.
#include <gtest/gtest.h>

#include "document/cad_document.h"
#include "io/dxf/writer/document_writer.h"
#include "vorn/io/open.h"

namespace vorn::io {
namespace {

using namespace kestrand;

// Builds a drawing that holds two separate things: a 2 by 2 table entity with its own cell texts
// and overrides, and a table content object stored among the document's objects. The test reads
// back only the entity's texts; the content object is there to exercise the writer and the
// importer.
CadDocument table_content_document() {
  CadDocument doc = new_document();
  TableEntity table = TableEntity::make({5, 5, 0}, 2, 2);
  table.rows[0].cells[0].text = "Title";
  table.rows[1].cells[0].text = "left";
  table.rows[1].cells[1].text = "right";
  table.override_flags = 0x1 | (1 << 5) | (1 << 17);
  // This reference points into the table, so every override has to be set before the table is
  // moved into the document.
  TableOverrides& overrides = table.overrides.emplace();
  // Taken from the table's own flags so that the two copies can't drift apart: both hold 0x20021.
  overrides.flags = static_cast<std::uint32_t>(table.override_flags);
  overrides.title_suppressed = false;
  overrides.content_colors = {CadColor::index(1)};
  overrides.text_style_names = {"Standard"};
  table.border_color_override_flags = 0x3;
  table.border_colors = std::vector<CadColor>{CadColor::index(2), CadColor::rgb(10, 20, 30)};
  // EXPECT rather than ASSERT, because a fatal assertion returns without a value and won't compile
  // in a function that returns a document.
  EXPECT_TRUE(doc.add_entity(CadEntity(std::move(table))).ok());

  TableContentData data;
  data.name = "Parts";
  TableContentColumn column;
  column.name = "A";
  column.width = 20;
  data.columns = {column, column};
  TableContentRow row;
  row.height = 8;
  // One cell for each of the two columns above: the first gets content and geometry, the second
  // only a format.
  row.cells.resize(2);
  TableCellContentData text;
  text.content_type = 1;
  text.value.data_kind = 4;
  text.value.raw_data_type = 4;
  text.value.text = "bolt";
  text.value.value_text = "bolt";
  text.format.text_height = 0.25;
  row.cells[0].contents = {text};
  row.cells[0].geometry = {CellContentGeometry{}};
  TableFormatRecord format;
  format.margin_overrides = 1;
  format.edges_present = 1;
  format.top_border.color = CadColor::index(3);
  row.cells[1].format = format;
  row.custom_items = {{"Key", text.value}};
  data.rows = {row};
  data.object_handles = {0};
  data.table_format = format;
  data.merged_ranges = {{0, 0, 0, 1}};
  TableContent content;
  content.common.handle = 0x6100;
  content.common.owner = doc.header.named_objects_dictionary;
  content.content = std::move(data);
  // The key repeats the handle set in the object's common data; change both together.
  doc.objects.insert(0x6100, CadObject(std::move(content)));
  return doc;
}

// Runs six round trips, two encodings times three versions, over one document built once. A failed
// ASSERT ends the whole test, so later combinations don't run.
TEST(CodecDxfTableContent, TypedTableContentImportsWithoutNotices) {
  const CadDocument doc = table_content_document();
  for (const bool binary : {false, true}) {
    for (const std::uint8_t version :
         {static_cast<std::uint8_t>(DwgVersion::AC1018), static_cast<std::uint8_t>(DwgVersion::AC1024),
          static_cast<std::uint8_t>(DwgVersion::AC1032)}) {
      SCOPED_TRACE(std::string(binary ? "binary " : "text ") + std::to_string(version));
      auto written = write_dxf_document({&doc, version, binary});
      ASSERT_TRUE(written.ok()) << written.error().message();
      // The streamed front() is evaluated only when the expectation fails, so it is never called
      // on an empty list.
      EXPECT_TRUE(written->diagnostics.empty()) << written->diagnostics.front();
      if (!binary) {
        EXPECT_NE(written->bytes.find("LINKEDTABLEDATACELL_BEGIN"), std::string::npos);
        EXPECT_NE(written->bytes.find("GRIDFORMAT_BEGIN"), std::string::npos);
      }
      // A view of the written bytes, not a copy: the write result must stay alive through the
      // import.
      const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(written->bytes.data()),
                                                written->bytes.size());
      auto imported = import_dxf(bytes);
      ASSERT_TRUE(imported.ok()) << imported.error().display();
      const doc::Drawing& drawing = imported.value();
      EXPECT_TRUE(drawing.notices.empty()) << drawing.notices.front();
      // Points into the imported drawing; if the model held several tables, the last would win.
      const doc::Table* table = nullptr;
      for (const doc::SharedEntity& entity : drawing.model) {
        if (const auto* found = entity->get_if<doc::Table>()) table = found;
      }
      ASSERT_NE(table, nullptr);
      // Fatal, because the next lines index into the rows.
      ASSERT_EQ(table->rows.size(), 2u);
      EXPECT_EQ(table->rows[0][0].text, "Title");
      EXPECT_EQ(table->rows[1][1].text, "right");
    }
  }
}

}  // namespace
}  // namespace vorn::io
