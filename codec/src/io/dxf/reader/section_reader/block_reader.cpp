#include "io/dxf/reader/section_reader/block_reader.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "io/dxf/reader/section_reader/entity_reader_loop.h"
#include "io/dxf/reader/section_reader/entity_readers.h"
#include "io/dxf/reader/section_reader/entity_table.h"
#include "io/dxf/reader/section_reader/record_sections.h"

namespace kestrand {
namespace {

// The pairs of a BLOCK record before its first entity.
struct BlockHeader {
  CadEntityCommon common;
  std::string name;
  std::string second_name;
  std::string description;
  std::string xref_path;
  Vector3 base_point;
  std::uint16_t flags = 0;
};

bool equals_ascii_case_blind(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

CadResult<BlockHeader> read_block_header_pairs(DxfPairStream& stream) {
  BlockHeader header;
  PointAccumulator base;
  while (true) {
    PairResult next = stream.next_group_pair();
    if (!next.ok()) return std::move(next).error();
    if (!next.value()) break;
    DxfPair& pair = *next.value();
    if (KESTRAND_TRY(read_common_entity_pair(stream, pair, header.common))) continue;
    if (pair.code == 0) {
      stream.push_back(std::move(pair));
      break;
    }
    switch (pair.code) {
      case 1: header.xref_path = std::move(pair.text); break;
      case 2: header.name = std::move(pair.text); break;
      case 3: header.second_name = std::move(pair.text); break;
      case 4: header.description = std::move(pair.text); break;
      case 10: case 20: case 30: base.accept(pair); break;
      case 70:
        if (const auto flags = pair_as_int16(pair)) header.flags = static_cast<std::uint16_t>(*flags);
        break;
      default: break;
    }
  }
  store_point(base, header.base_point);
  return header;
}

// The block's name: group 2, else group 3; "$MODEL_SPACE" and "$PAPER_SPACE"
// (any case) go to the layout block record the tables hold, when they hold one.
std::string block_name_of(const BlockHeader& header, const CadDocument& document) {
  std::string name = header.name.empty() ? header.second_name : header.name;
  std::string_view canonical;
  if (equals_ascii_case_blind(name, "$MODEL_SPACE")) canonical = "*Model_Space";
  if (equals_ascii_case_blind(name, "$PAPER_SPACE")) canonical = "*Paper_Space";
  if (canonical.empty()) return name;
  if (equals_ascii_case_blind(header.second_name, canonical) && document.block_records.get(header.second_name)) {
    return header.second_name;
  }
  if (document.block_records.get(canonical)) return std::string(canonical);
  return name;
}

// The block's entities are owned by the block's record, whatever their 330
// said, except those owned by an entity (an attribute by its insert).
void give_block_entities_their_record(CadDocument& document, const BlockRecord& record) {
  const std::uint64_t record_handle = record.handle;
  for (const std::uint64_t handle : record.entity_handles) {
    const CadEntity* entity = document.entity(handle);
    if (entity == nullptr) continue;
    const std::uint64_t owner = entity->common().owner_handle;
    if (owner == record_handle) continue;
    if (owner != 0 && document.entity(owner) != nullptr) continue;
    document.entity_mut(handle)->common_mut().owner_handle = record_handle;
  }
}

// Stores a completed block: its entities (in reading order), its record and
// its Block entity right after the entities.
void store_block(CadDocument& document, BlockHeader header, std::string name, std::vector<CadEntity> entities,
                 std::uint64_t end_handle) {
  std::vector<std::uint64_t> handles;
  handles.reserve(entities.size());
  // push_entity gives an entity without a handle the next free one and
  // raises the seeds past the handles the file gives, so a later new handle
  // never repeats one of them.
  for (CadEntity& entity : entities) handles.push_back(document.push_entity(std::move(entity)));

  if (!document.block_records.get(name)) {
    // A block whose record the tables did not hold: the BLOCK's owner (330)
    // is that record's handle in the file, so the record takes it when
    // nothing else has it, and the layouts and entities naming it find it.
    BlockRecord record = BlockRecord::named(name);
    const std::uint64_t owner = header.common.owner_handle;
    const bool owner_free = owner != 0 && document.block_record_by_handle(owner) == nullptr &&
                            document.entity(owner) == nullptr && document.objects.find(owner) == nullptr;
    record.handle = owner_free ? owner : document.take_handle();
    document.block_records.insert(std::move(record));
  }
  Block block = Block::make(name, header.base_point);
  block.common = std::move(header.common);
  block.description = header.description;
  block.xref_path = header.xref_path;
  if (block.common.handle == 0) block.common.handle = document.take_handle();
  if (BlockRecord* record = document.block_records.get_mut(name)) {
    record->entity_handles = std::move(handles);
    record->xref_path = std::move(header.xref_path);
    record->description = std::move(header.description);
    record->base_point = header.base_point;
    record->is_anonymous = (header.flags & 1u) != 0;
    record->has_attributes = (header.flags & 2u) != 0;
    record->is_xref = (header.flags & 4u) != 0;
    record->is_overlay = (header.flags & 8u) != 0;
    record->block_entity = block.common.handle;
    record->end_block_entity = end_handle;
    block.common.owner_handle = record->handle;
    give_block_entities_their_record(document, *record);
  }
  document.push_entity(CadEntity(std::move(block)));
}

}  // namespace

CadResult<bool> read_block(DxfPairStream& stream, CadDocument& document) {
  BlockHeader header = KESTRAND_TRY(read_block_header_pairs(stream));
  std::string name = block_name_of(header, document);
  std::vector<CadEntity> entities;
  while (true) {
    PairResult next = stream.next_group_pair();
    if (!next.ok()) return std::move(next).error();
    if (!next.value()) return false;  // no ENDBLK: the block is dropped
    DxfPair& pair = *next.value();
    if (pair.code != 0) continue;
    const std::string_view type_name = pair.text;
    if (type_name == "ENDBLK") {
      const CadEntityCommon end = KESTRAND_TRY(read_block_end(stream));
      store_block(document, std::move(header), std::move(name), std::move(entities), end.handle);
      return true;
    }
    if (type_name == "SEQEND") {
      KESTRAND_TRY(skip_to_next_record(stream));
      continue;
    }
    // Inside a block only the shared table counts: other names, those the
    // ENTITIES dispatcher reads with readers of its own included, are kept
    // as unknown entities, without a notification.
    if (const ListedEntityReader read = listed_entity_reader(type_name)) {
      std::optional<CadEntity> entity = KESTRAND_TRY(read(stream, type_name));
      if (entity) entities.push_back(std::move(*entity));
      continue;
    }
    UnknownEntity unknown = KESTRAND_TRY(read_unknown_entity(stream, type_name));
    entities.emplace_back(std::move(unknown));
  }
}

CadResult<void> read_blocks_section(DxfSectionReader& reader, CadDocument& document) {
  DxfPairStream& stream = reader.stream;
  while (true) {
    PairResult next = stream.next_group_pair();
    if (!next.ok()) {
      if (!reader.recover) return std::move(next).error();
      KESTRAND_TRY(recover_read_error(reader, std::move(next).error()));
      // A second error in a row goes back to the caller.
      next = stream.next_group_pair();
      if (!next.ok()) return std::move(next).error();
    }
    if (!next.value()) return {};
    const DxfPair& pair = *next.value();
    if (pair.code != 0) continue;
    if (pair.text == "ENDSEC") return {};
    if (pair.text != "BLOCK") continue;
    CadResult<bool> completed = read_block(stream, document);
    if (!completed.ok()) {
      if (!reader.recover) return std::move(completed).error();
      KESTRAND_TRY(recover_read_error(reader, std::move(completed).error()));
      continue;
    }
    if (completed.value()) reader.count_record();
  }
}

}  // namespace kestrand
