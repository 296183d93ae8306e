// The block loop of the DWG object writer: BLOCK_HEADER records (entity
// lists and their order, insert handles, base point, attribute flag, the
// DesignCenter data) and the BLOCK and ENDBLK entities around the entities,
// read back through the table-record and common entity readers.
#include <gtest/gtest.h>

#include "io/dwg/dwg_stream_readers/common_data.h"
#include "io/dwg/dwg_stream_writers/object_writer/object_writer.h"
#include "io/dwg/table_record_readers.h"

namespace kestrand {
namespace {

constexpr std::uint64_t kDoorRecord = 0xA00;
constexpr std::uint64_t kDoorBlock = 0xA01;
constexpr std::uint64_t kDoorEnd = 0xA02;
constexpr std::uint64_t kDoorFirstLine = 0xA03;
constexpr std::uint64_t kDoorAttDef = 0xA04;
constexpr std::uint64_t kDoorLastLine = 0xA05;
constexpr std::uint64_t kDoorInsert = 0xA10;

std::optional<std::uint32_t> record_offset(const ObjectWriterOutput& output, std::uint64_t handle) {
  for (const auto& [h, offset] : output.handle_offsets) {
    if (h == handle) return offset;
  }
  return std::nullopt;
}

// A block "Door" with a BLOCK entity on layer Walls, two lines, an ATTDEF and
// an INSERT of it in model space.
CadDocument door_document(DwgVersion version) {
  CadDocument document = new_document();
  document.version = version;
  LayerRecord walls = LayerRecord::named("Walls");
  walls.handle = 0xA20;
  EXPECT_TRUE(document.layers.add(walls).ok());
  BlockRecord door = BlockRecord::named("Door");
  door.handle = kDoorRecord;
  door.block_entity = kDoorBlock;
  door.end_block_entity = kDoorEnd;
  door.base_point = {9.0, 9.0, 9.0};
  door.insert_units = 4;
  door.explodable = false;
  door.insert_handles = {0xBAD, kDoorInsert};
  Block block;
  block.common.handle = kDoorBlock;
  block.common.owner_handle = kDoorRecord;
  block.common.layer = "Walls";
  block.common.color = CadColor::index(1);
  block.name = "Door";
  block.base_point = {1.0, 2.0, 0.0};
  document.push_entity(CadEntity(block));
  for (std::uint64_t handle : {kDoorFirstLine, kDoorLastLine}) {
    Line line;
    line.common.handle = handle;
    line.common.owner_handle = kDoorRecord;
    line.end = {1.0, 1.0, 0.0};
    document.push_entity(CadEntity(line));
  }
  AttDef attdef;
  attdef.common.handle = kDoorAttDef;
  attdef.common.owner_handle = kDoorRecord;
  attdef.tag = "WIDTH";
  document.push_entity(CadEntity(attdef));
  door.entity_handles = {kDoorBlock, kDoorFirstLine, kDoorAttDef, kDoorLastLine};
  EXPECT_TRUE(document.block_records.add(door).ok());
  Insert insert;
  insert.common.handle = kDoorInsert;
  insert.block_name = "Door";
  EXPECT_TRUE(document.add_entity(CadEntity(insert)).ok());
  return document;
}

ObjectWriterOutput write_block_objects(const CadDocument& document) {
  auto writer = new_object_writer(document);
  EXPECT_TRUE(writer.ok());
  return write_dwg_objects(std::move(writer).value());
}

struct HeaderBack {
  BlockHeaderRecord header;
  std::vector<EedGroup> eed;
};

HeaderBack block_header_back(const ObjectWriterOutput& output, DwgVersion version, std::uint64_t handle) {
  HeaderBack back;
  auto reader = DwgObjectReader::create(make_dwg_bytes(output.object_data), version, {});
  EXPECT_TRUE(reader.ok());
  const auto offset = record_offset(output, handle);
  EXPECT_TRUE(offset.has_value());
  auto streams = read_object_record_at(reader.value(), offset.value_or(0));
  EXPECT_TRUE(streams.ok());
  MergedReader& record = streams.value().reader;
  back.eed = read_object_common_data(reader.value(), record, 49).handle_and_eed.eed;
  auto decoded = read_table_record(49, record, dwg_version_class(version), version);
  EXPECT_FALSE(record.first_stream_error().has_value());
  EXPECT_EQ(record.main_bits_remaining(), 0u);
  EXPECT_LT(record.handle_bits_remaining(), 8u);
  if (decoded) back.header = std::get<BlockHeaderRecord>(*decoded);
  return back;
}

TEST(ObjectWriterBlockRecords, HeaderFieldsByRelease) {
  for (DwgVersion version : {DwgVersion::AC1014, DwgVersion::AC1015, DwgVersion::AC1018, DwgVersion::AC1024}) {
    SCOPED_TRACE(static_cast<int>(version));
    const DwgVersionClass family = dwg_version_class(version);
    CadDocument document = door_document(version);
    // The layout link and the loaded bit travel from R2000 on.
    document.block_records.get_mut("Door")->layout = 0xA30;
    document.block_records.get_mut("Door")->dwg_flag = true;
    // The stored order lists a handle the block does not own; it is dropped.
    document.block_entity_order[kDoorRecord] = {kDoorLastLine, 0xFFF, kDoorAttDef, kDoorFirstLine, kDoorBlock};
    const ObjectWriterOutput output = write_block_objects(document);
    const HeaderBack back = block_header_back(output, version, kDoorRecord);
    const BlockRecord& record = back.header.record;
    EXPECT_EQ(record.name, "Door");
    EXPECT_TRUE(record.has_attributes);
    EXPECT_EQ(record.base_point, (Point3{1.0, 2.0, 0.0}));
    EXPECT_EQ(record.block_entity, kDoorBlock);
    EXPECT_EQ(record.end_block_entity, kDoorEnd);
    const std::vector<std::uint64_t> stored_order = {kDoorLastLine, kDoorAttDef, kDoorFirstLine, kDoorBlock};
    if (family >= 3) {
      EXPECT_EQ(back.header.owned_handles, stored_order);
    } else {
      EXPECT_EQ(back.header.first_entity_handle, std::optional<std::uint64_t>(kDoorLastLine));
      EXPECT_EQ(back.header.last_entity_handle, std::optional<std::uint64_t>(kDoorBlock));
    }
    EXPECT_EQ(record.insert_handles, family >= 2 ? std::vector<std::uint64_t>{kDoorInsert} : std::vector<std::uint64_t>{});
    // The insertion units: DesignCenter data up to AC1018, a field after.
    const std::uint64_t acad = document.app_ids.get("ACAD")->handle;
    const bool design_center = std::any_of(back.eed.begin(), back.eed.end(),
                                           [&](const EedGroup& group) { return group.application == acad; });
    EXPECT_EQ(design_center, family <= 3);
    EXPECT_EQ(record.insert_units, family >= 4 ? 4 : 0);
    EXPECT_EQ(record.layout, family >= 2 ? 0xA30u : 0u);
    EXPECT_EQ(record.dwg_flag, family >= 2);
    if (family >= 4) {
      // Two flags of one default, set apart so that one written in the
      // other's place shows.
      EXPECT_FALSE(record.explodable);
      EXPECT_TRUE(record.scalable);
    }

    // The entities follow the header in the block's own order, between
    // BLOCK and ENDBLK.
    const auto header_at = record_offset(output, kDoorRecord);
    const auto block_at = record_offset(output, kDoorBlock);
    const auto first_at = record_offset(output, kDoorFirstLine);
    const auto last_at = record_offset(output, kDoorLastLine);
    const auto end_at = record_offset(output, kDoorEnd);
    ASSERT_TRUE(header_at && block_at && first_at && last_at && end_at);
    EXPECT_LT(*header_at, *block_at);
    EXPECT_LT(*block_at, *first_at);
    EXPECT_LT(*first_at, *last_at);
    EXPECT_LT(*last_at, *end_at);
  }
}

TEST(ObjectWriterBlockRecords, StoredOrderMissingAnEntityIsIgnored) {
  CadDocument document = door_document(DwgVersion::AC1018);
  document.block_entity_order[kDoorRecord] = {kDoorLastLine, kDoorAttDef, kDoorFirstLine};
  const HeaderBack back = block_header_back(write_block_objects(document), DwgVersion::AC1018, kDoorRecord);
  EXPECT_EQ(back.header.owned_handles, (std::vector<std::uint64_t>{kDoorBlock, kDoorFirstLine, kDoorAttDef, kDoorLastLine}));
}

TEST(ObjectWriterBlockRecords, InsertListAddsUnlistedReferences) {
  // The record lists one INSERT; an INSERT by name and a TABLE by its block record
  // handle also reference the block without being listed, and an INSERT of a block
  // that does not exist references none. The record's own list comes first, then the
  // others by ascending handle.
  CadDocument document = door_document(DwgVersion::AC1018);
  Insert earlier;
  earlier.common.handle = 0xA08;
  earlier.block_name = "Door";
  ASSERT_TRUE(document.add_entity(CadEntity(earlier)).ok());
  Insert stray;
  stray.common.handle = 0xA0C;
  stray.block_name = "Missing";
  ASSERT_TRUE(document.add_entity(CadEntity(stray)).ok());
  TableEntity table;
  table.common.handle = 0xA18;
  table.block_name = "Other";
  table.block_record_handle = kDoorRecord;
  ASSERT_TRUE(document.add_entity(CadEntity(table)).ok());
  const HeaderBack back = block_header_back(write_block_objects(document), DwgVersion::AC1018, kDoorRecord);
  EXPECT_EQ(back.header.record.insert_handles, (std::vector<std::uint64_t>{kDoorInsert, 0xA08, 0xA18}));
}

// An overlay counts as an external reference here even without the
// external-reference flag of its own.
TEST(ObjectWriterBlockRecords, ExternalReferenceWritesNoEntities) {
  for (const bool overlay : {false, true})
  for (DwgVersion version : {DwgVersion::AC1015, DwgVersion::AC1018}) {
    SCOPED_TRACE(::testing::Message() << static_cast<int>(version) << (overlay ? " overlay" : " xref"));
    CadDocument document = door_document(version);
    BlockRecord* door = document.block_records.get_mut("Door");
    door->is_xref = !overlay;
    door->is_overlay = overlay;
    const ObjectWriterOutput output = write_block_objects(document);
    const HeaderBack back = block_header_back(output, version, kDoorRecord);
    EXPECT_EQ(back.header.record.is_xref, !overlay);
    EXPECT_EQ(back.header.record.is_overlay, overlay);
    EXPECT_FALSE(back.header.has_owned_count);
    EXPECT_FALSE(back.header.first_entity_handle.has_value());
    EXPECT_FALSE(record_offset(output, kDoorFirstLine).has_value());
    const auto block_at = record_offset(output, kDoorBlock);
    const auto end_at = record_offset(output, kDoorEnd);
    ASSERT_TRUE(block_at && end_at);
    EXPECT_LT(*block_at, *end_at);
  }
}

// The BLOCK entity carries the common data of the document's BLOCK entity and
// the written block name; one that names no entity gets the default data.
TEST(ObjectWriterBlockRecords, BlockEntityCommonDataAndName) {
  struct Case {
    const char* name;
    const char* written;
    bool resolves;
  };
  const Case cases[] = {{"Door", "Door", true}, {"*U12", "*U", true}, {"Door", "Door", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    CadDocument document = door_document(DwgVersion::AC1018);
    BlockRecord* record = document.block_records.get_mut("Door");
    record->name = c.name;
    record->is_anonymous = c.name[0] == '*';
    if (!c.resolves) {
      record->block_entity = 0xA30;
      record->entity_handles.erase(record->entity_handles.begin());
    }
    document.block_records.rebuilt();
    const ObjectWriterOutput output = write_block_objects(document);
    EXPECT_EQ(block_header_back(output, DwgVersion::AC1018, kDoorRecord).header.record.name, c.written);
    const std::uint64_t handle = c.resolves ? kDoorBlock : 0xA30;
    auto reader = DwgObjectReader::create(make_dwg_bytes(output.object_data), DwgVersion::AC1018, {});
    ASSERT_TRUE(reader.ok());
    const auto offset = record_offset(output, handle);
    ASSERT_TRUE(offset.has_value());
    auto streams = read_object_record_at(reader.value(), *offset);
    ASSERT_TRUE(streams.ok());
    EXPECT_EQ(streams.value().type_code, 4);
    MergedReader& entity = streams.value().reader;
    const EntityCommonData common = read_entity_common_data(reader.value(), entity, 4);
    EXPECT_EQ(entity.read_text(), c.written);
    EXPECT_FALSE(entity.first_stream_error().has_value());
    EXPECT_EQ(common.entity_mode, 0);
    EXPECT_EQ(common.owner, kDoorRecord);
    if (c.resolves) {
      EXPECT_EQ(common.layer, 0xA20u);
      EXPECT_EQ(common.color, CadColor::index(1));
    } else {
      EXPECT_EQ(common.layer, document.layers.get("0")->handle);
      EXPECT_EQ(common.color, CadColor::by_layer());
    }
  }
}

// AC1015 entities carry links to their neighbours in the block's list unless
// both are one handle away; ENDBLK and the BLOCK entity carry none (both links
// written as 0), whatever the last entity of the block left behind.
TEST(ObjectWriterBlockRecords, EntityLinksAndTheClearLinksOfBlockAndEndblk) {
  struct Case {
    std::uint64_t handle;
    std::uint16_t type;
    bool has_links;
    std::uint64_t previous;
    std::uint64_t next;
  };
  const Case cases[] = {
      {kDoorBlock, 4, true, 0, 0},
      {kDoorFirstLine, 19, true, kDoorBlock, kDoorAttDef},
      {kDoorAttDef, 3, false, 0, 0},
      {kDoorLastLine, 19, true, kDoorAttDef, 0},
      {kDoorEnd, 5, true, 0, 0},
  };
  const ObjectWriterOutput output = write_block_objects(door_document(DwgVersion::AC1015));
  auto reader = DwgObjectReader::create(make_dwg_bytes(output.object_data), DwgVersion::AC1015, {});
  ASSERT_TRUE(reader.ok());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.handle);
    const auto offset = record_offset(output, c.handle);
    ASSERT_TRUE(offset.has_value());
    auto streams = read_object_record_at(reader.value(), *offset);
    ASSERT_TRUE(streams.ok());
    EXPECT_EQ(streams.value().type_code, c.type);
    const EntityCommonData common = read_entity_common_data(reader.value(), streams.value().reader, c.type);
    EXPECT_EQ(common.has_links, c.has_links);
    if (c.has_links) {
      EXPECT_EQ(common.previous_entity, c.previous);
      EXPECT_EQ(common.next_entity, c.next);
    }
  }
}

}  // namespace
}  // namespace kestrand
