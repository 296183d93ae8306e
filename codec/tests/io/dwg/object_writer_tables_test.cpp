// Control objects, table records and the entity loop of the DWG object
// writer, read back through the codec's own table-record readers and
// document builder.
#include "io/dwg/dwg_stream_writers/object_writer/object_writer.h"

#include <gtest/gtest.h>

#include <oneapi/tbb/task_arena.h>

#include "io/dwg/dwg_stream_readers/common_data.h"
#include "io/dwg/object_writer_readback.h"
#include "io/dwg/table_record_readers.h"

namespace kestrand {
namespace {

CadDocument table_document(DwgVersion version) {
  CadDocument document = new_document();
  document.version = version;
  return document;
}

ObjectWriterOutput write_objects(const CadDocument& document) {
  auto writer = new_object_writer(document);
  EXPECT_TRUE(writer.ok());
  return write_dwg_objects(std::move(writer).value());
}

std::uint32_t offset_of(const ObjectWriterOutput& output, std::uint64_t handle) {
  for (const auto& [h, offset] : output.handle_offsets) {
    if (h == handle) return offset;
  }
  ADD_FAILURE() << "no record for handle " << std::hex << handle;
  return 0;
}

bool has_record(const ObjectWriterOutput& output, std::uint64_t handle) {
  for (const auto& [h, offset] : output.handle_offsets) {
    if (h == handle) return true;
  }
  return false;
}

// The record of the handle, decoded by the reader's table-record reader.
std::optional<TableRecord> decode_table(const ObjectWriterOutput& output, DwgVersion version, std::uint64_t handle,
                                        std::int16_t code) {
  auto reader = DwgObjectReader::create(make_dwg_bytes(output.object_data), version, {});
  EXPECT_TRUE(reader.ok());
  auto streams = read_object_record_at(reader.value(), offset_of(output, handle));
  EXPECT_TRUE(streams.ok());
  MergedReader& record = streams.value().reader;
  read_object_common_data(reader.value(), record, static_cast<std::uint16_t>(code));
  auto decoded = read_table_record(code, record, reader.value().version_class(), version);
  EXPECT_FALSE(record.first_stream_error().has_value());
  return decoded;
}

TEST(ObjectWriterControls, BlockAndLinetypeControlsListTheirRecords) {
  for (DwgVersion version : {DwgVersion::AC1014, DwgVersion::AC1015, DwgVersion::AC1018, DwgVersion::AC1032}) {
    CadDocument document = table_document(version);
    BlockRecord extra = BlockRecord::named("*Paper_Space0");
    extra.handle = 0x500;
    ASSERT_TRUE(document.block_records.add(extra).ok());
    BlockRecord ordinary = BlockRecord::named("Door");
    ordinary.handle = 0x501;
    ASSERT_TRUE(document.block_records.add(ordinary).ok());
    const ObjectWriterOutput output = write_objects(document);
    auto control = decode_table(output, version, document.block_records.handle, 48);
    ASSERT_TRUE(control);
    const auto& blocks = std::get<BlockControlRecord>(*control);
    EXPECT_EQ(blocks.entry_handles, (std::vector<std::uint64_t>{0x500, 0x501})) << static_cast<int>(version);
    EXPECT_EQ(blocks.model_space_handle, document.block_records.get("*Model_Space")->handle);
    EXPECT_EQ(blocks.paper_space_handle, document.block_records.get("*Paper_Space")->handle);
  }
}

TEST(ObjectWriterControls, AcadApplicationComesFirst) {
  CadDocument document = table_document(DwgVersion::AC1015);
  Table<AppIdRecord> apps;
  apps.handle = document.app_ids.handle;
  const std::pair<const char*, std::uint64_t> names[] = {
      {"AcadAnnotative", 0x601}, {"acad", 0x602}, {"AcCmTransparency", 0x603}};
  for (const auto& [name, handle] : names) ASSERT_TRUE(apps.add(AppIdRecord{name, handle}).ok());
  document.app_ids = apps;
  const ObjectWriterOutput output = write_objects(document);
  EXPECT_LT(offset_of(output, 0x602), offset_of(output, 0x601));
  EXPECT_LT(offset_of(output, 0x601), offset_of(output, 0x603));
  auto first = decode_table(output, DwgVersion::AC1015, 0x602, 67);
  ASSERT_TRUE(first);
  EXPECT_EQ(std::get<AppIdRecord>(*first).name, "acad");
}

// Text elements of a complex linetype are packed into the text area; their
// codes are the offsets the reader finds them at.
TEST(ObjectWriterTables, LinetypeTextAreaForEveryRelease) {
  for (DwgVersion version :
       {DwgVersion::AC1014, DwgVersion::AC1015, DwgVersion::AC1018, DwgVersion::AC1021, DwgVersion::AC1032}) {
    CadDocument document = table_document(version);
    LineTypeRecord linetype;
    linetype.name = "GAS";
    linetype.handle = 0x700;
    linetype.pattern_length = 1.5;
    for (const char* text : {"AB", "C"}) {
      LineTypeElement element;
      element.shape_or_text = std::string(text);
      element.length = 0.5;
      linetype.elements.push_back(element);
    }
    LineTypeElement dash;
    dash.length = -0.25;
    linetype.elements.push_back(dash);
    ASSERT_TRUE(document.line_types.add(linetype).ok());
    const ObjectWriterOutput output = write_objects(document);
    auto decoded = decode_table(output, version, 0x700, 57);
    ASSERT_TRUE(decoded);
    const auto& back = std::get<LineTypeRecord>(*decoded);
    ASSERT_EQ(back.elements.size(), 3u);
    EXPECT_EQ(back.elements[0].shape_or_text, linetype.elements[0].shape_or_text) << static_cast<int>(version);
    EXPECT_EQ(back.elements[1].shape_or_text, linetype.elements[1].shape_or_text);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(back.elements[2].shape_or_text));
    EXPECT_DOUBLE_EQ(back.elements[2].length, -0.25);
    EXPECT_DOUBLE_EQ(back.pattern_length, 1.5);
  }
}

TEST(ObjectWriterTables, LayerStyleAndVxRecordsReadBack) {
  struct Case {
    DwgVersion version;
    bool vx_written;
  };
  for (const Case c : {Case{DwgVersion::AC1014, true}, Case{DwgVersion::AC1015, true}, Case{DwgVersion::AC1018, false},
                       Case{DwgVersion::AC1024, false}}) {
    SCOPED_TRACE(static_cast<int>(c.version));
    CadDocument document = table_document(c.version);
    LayerRecord layer = LayerRecord::named("Walls");
    layer.handle = 0x800;
    layer.color = CadColor::index(1);
    layer.frozen = true;
    layer.locked = true;
    layer.line_weight = LineWeight::of(50);
    ASSERT_TRUE(document.layers.add(layer).ok());
    TextStyleRecord style;
    style.name = "Notes";
    style.handle = 0x801;
    style.font_file = "romans.shx";
    style.last_height = 0.0;
    style.vertical = true;
    style.backwards = true;
    style.upside_down = true;
    ASSERT_TRUE(document.text_styles.add(style).ok());
    if (document.vx_table.handle == 0) document.vx_table.handle = 0x802;
    const std::uint64_t vx_control = document.vx_table.handle;
    VxRecord vx;
    vx.handle = 0x803;
    vx.referenced = true;
    vx.dwg_flag_1 = true;
    vx.dwg_flag_2 = true;
    vx.viewport_entity = 0x804;
    ASSERT_TRUE(document.vx_table.add(vx).ok());
    const ObjectWriterOutput output = write_objects(document);

    auto decoded_layer = decode_table(output, c.version, 0x800, 51);
    ASSERT_TRUE(decoded_layer);
    const auto& walls = std::get<LayerRecord>(*decoded_layer);
    EXPECT_EQ(walls.name, "Walls");
    EXPECT_TRUE(walls.frozen);
    EXPECT_TRUE(walls.locked);
    EXPECT_EQ(walls.color, CadColor::index(1));
    if (dwg_version_class(c.version) >= 2) {
      EXPECT_EQ(walls.line_weight, LineWeight::of(50));
    }

    auto decoded_style = decode_table(output, c.version, 0x801, 53);
    ASSERT_TRUE(decoded_style);
    const auto& notes = std::get<TextStyleRecord>(*decoded_style);
    EXPECT_DOUBLE_EQ(notes.last_height, 2.5);
    EXPECT_TRUE(notes.vertical);
    EXPECT_FALSE(notes.shape_file);
    EXPECT_TRUE(notes.backwards);
    EXPECT_TRUE(notes.upside_down);
    EXPECT_EQ(notes.font_file, "romans.shx");

    EXPECT_EQ(has_record(output, 0x803), c.vx_written);
    EXPECT_EQ(has_record(output, vx_control), c.vx_written);
    if (c.vx_written) {
      auto decoded_vx = decode_table(output, c.version, 0x803, 71);
      ASSERT_TRUE(decoded_vx);
      const auto& back = std::get<VxRecord>(*decoded_vx);
      EXPECT_TRUE(back.referenced);
      EXPECT_TRUE(back.dwg_flag_1);
      EXPECT_TRUE(back.dwg_flag_2);
      EXPECT_EQ(back.viewport_entity, 0x804u);
    }
  }
}

// Long runs of simple entities of AC1018+ blocks are encoded in parallel
// chunks; the bytes do not depend on the number of threads, and an INSERT in
// the run is written on its own.
TEST(ObjectWriterEntityLoop, ParallelChunksGiveTheSameBytesAtAnyThreadCount) {
  CadDocument document = table_document(DwgVersion::AC1018);
  for (int i = 0; i < 3000; ++i) {
    if (i == 1500) {
      Insert insert;
      insert.block_name = "*Model_Space";
      ASSERT_TRUE(document.add_entity(CadEntity(insert)).ok());
      continue;
    }
    Line line;
    line.start = {static_cast<double>(i), 0.0, 0.0};
    line.end = {static_cast<double>(i), 1.0, 0.0};
    ASSERT_TRUE(document.add_entity(CadEntity(line)).ok());
  }
  auto write_with = [&](int threads) {
    oneapi::tbb::task_arena arena(threads);
    ObjectWriterOutput output;
    arena.execute([&] { output = write_objects(document); });
    return output;
  };
  const ObjectWriterOutput one = write_with(1);
  const ObjectWriterOutput eight = write_with(8);
  EXPECT_EQ(one.object_data, eight.object_data);
  EXPECT_EQ(one.handle_offsets, eight.handle_offsets);

  const ReadBack back = write_and_read_back(document, DwgVersion::AC1018);
  EXPECT_EQ(back.outcome.records_skipped, 0u);
  const BlockRecord* model = back.document.block_records.get("*Model_Space");
  ASSERT_NE(model, nullptr);
  std::size_t lines = 0;
  for (std::uint64_t handle : model->entity_handles) {
    if (const CadEntity* entity = back.document.entity(handle); entity && entity->is<Line>()) ++lines;
  }
  EXPECT_EQ(lines, 2999u);
}

}  // namespace
}  // namespace kestrand
