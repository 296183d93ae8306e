// The block loop of the DWG object writer: per block record its BLOCK_HEADER
// record, its BLOCK entity, its entities and its ENDBLK entity; long runs of
// simple entities of large blocks are encoded in parallel from AC1018 on.
#include <algorithm>
#include <unordered_set>

#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/task_arena.h>

#include "io/dwg/dwg_stream_writers/object_writer/object_writer.h"
#include "io/dwg/record_names.h"

namespace kestrand {

namespace {

// Resolves each block record's handles once and lets the header writer and the entity loop share
// the result. The header, the BLOCK entity and the ENDBLK entity go through the main writer, as do
// complex entities, short runs and the blocks of version classes below 3. A long run of simple
// entities is cut into chunks, each encoded on a private writer, and merge_chunk then appends the
// results in list order. The main writer's written_handles ties the steps together: it decides
// whether a run may be split, and it has to contain the handles of the chunks once they are
// merged.
struct BlockLists {
  bool external = false;
  // Runs index for index with owned_entities, so the two must grow together. A handle whose entity
  // position lies outside document.entities keeps its place here and gets a null pointer there.
  std::vector<std::uint64_t> owned;
  // The entity of each owned handle, looked up once for the whole block.
  std::vector<const CadEntity*> owned_entities;
  // The order in which the header names the entities. It stays empty for external blocks, whose
  // header writes no entity handles.
  std::vector<std::uint64_t> ordered;
};

BlockLists derive_block_lists(const CadDocument& document, const BlockRecord& record) {
  BlockLists lists;
  lists.external = record.is_xref || record.is_overlay;
  lists.owned.reserve(record.entity_handles.size());
  lists.owned_entities.reserve(record.entity_handles.size());
  for (std::uint64_t handle : record.entity_handles) {
    const auto it = document.entity_index.find(handle);
    // Handles unknown to the entity index are dropped here, so the entity count in the header
    // covers only indexed ones.
    if (it == document.entity_index.end()) continue;
    lists.owned.push_back(handle);
    const bool listed = it->second < document.entities.size();
    lists.owned_entities.push_back(listed ? document.entities[it->second].get() : nullptr);
  }
  if (lists.external) return lists;
  lists.ordered = lists.owned;
  if (auto it = document.block_entity_order.find(record.handle); it != document.block_entity_order.end()) {
    // The stored order may name handles that are not in this block, and these are filtered out
    // first. With owned {10, 11, 12}, a stored order {12, 99, 10, 11} becomes {12, 10, 11} and is
    // used.
    const std::unordered_set<std::uint64_t> members(lists.owned.begin(), lists.owned.end());
    std::vector<std::uint64_t> stored;
    for (std::uint64_t handle : it->second) {
      if (members.count(handle) != 0) stored.push_back(handle);
    }
    // A stored order that misses entities is rejected as a whole, since using it would drop them
    // from the header: {12, 10} against three owned handles leaves the owned order in place.
    if (stored.size() == lists.owned.size()) lists.ordered = std::move(stored);
  }
  return lists;
}

// Takes the record's own insert handles that exist in the entity index, then adds those the insert
// index knows for this block and that are not listed yet. The record's handles therefore come
// first, in their stored order.
std::vector<std::uint64_t> collect_insert_handles(const DwgObjectWriter& writer, const BlockRecord& record) {
  const CadDocument& document = *writer.document;
  std::vector<std::uint64_t> handles;
  for (std::uint64_t handle : record.insert_handles) {
    if (document.entity_index.contains(handle)) handles.push_back(handle);
  }
  if (writer.insert_index) {
    if (auto it = writer.insert_index->find(record.handle); it != writer.insert_index->end()) {
      // A set of what is listed keeps a block inserted many times linear.
      std::unordered_set<std::uint64_t> listed(handles.begin(), handles.end());
      for (std::uint64_t handle : it->second) {
        if (listed.insert(handle).second) handles.push_back(handle);
      }
    }
  }
  return handles;
}

RawEedBlocks design_center_blocks(const DwgObjectWriter& writer, const BlockRecord& record) {
  // From class 4 on the header has its own field for the insert units, so no extended data is
  // needed to carry them.
  if (writer.version_class >= 4) return {};
  bool stored = false;
  if (auto items = lookup_extended_data(*writer.document, writer.version, record.handle, "ACAD",
                                        writer.layer_names_by_handle.get())) {
    stored = std::any_of(items->begin(), items->end(), [](const ExtendedDataItem& item) {
      return item.kind == ExtendedDataItem::Kind::String && item.text == "DesignCenter Data";
    });
  }
  // A block with units 0 still gets the data when it already had a DesignCenter group, so that the
  // stored group is replaced by one that matches the current units.
  if (record.insert_units == 0 && !stored) return {};
  const ExtendedDataRecord acad("ACAD", build_design_center_xdata(static_cast<std::int16_t>(record.insert_units)));
  if (auto block = encode_extended_data_record(writer, acad)) return {std::move(*block)};
  return {};
}

void write_block_header(DwgObjectWriter& writer, const BlockRecord& record, const BlockLists& lists) {
  const CadDocument& document = *writer.document;
  const DwgVersionClass family = writer.version_class;
  // The reactor count 0 and the false dictionary flag make the common writer look up both in the
  // document. The owner is the block table, written as an absolute handle.
  write_common_object_data(writer, 49, record.handle, document.block_records.handle, {}, 0, false, std::nullopt,
                           design_center_blocks(writer, record), false);
  BitWriter& m = writer.main();
  BitWriter& refs = writer.handles();
  writer.text().write_variable_text(dwg_block_record_name(document.block_records, record, writer.paper_space_block));
  if (family <= 3) m.write_bit(false);
  m.write_bit_short(0);
  if (family <= 3) m.write_bit(false);
  // The stored flag can only be raised here: one attribute definition among the owned entities
  // sets it, and their absence does not clear it.
  bool has_attributes = record.has_attributes;
  Point3 base_point = record.base_point;
  bool base_found = false;
  for (const CadEntity* entity : lists.owned_entities) {
    if (entity == nullptr) continue;
    if (entity->is<AttDef>()) has_attributes = true;
    // The first Block entity among the owned ones overrides the record's base point; later ones
    // are ignored.
    if (!base_found) {
      if (const Block* block = entity->get_if<Block>()) {
        base_point = block->base_point;
        base_found = true;
      }
    }
  }
  m.write_bit(record.is_anonymous);
  m.write_bit(has_attributes);
  m.write_bit(record.is_xref);
  m.write_bit(record.is_overlay);
  // The loaded bit as kept from a DWG source.
  if (family >= 2) m.write_bit(record.dwg_flag);
  if (family >= 3 && !lists.external) m.write_bit_long(static_cast<std::int32_t>(lists.ordered.size()));
  m.write_bd_point(base_point.x, base_point.y, base_point.z);
  writer.text().write_variable_text(record.xref_path);
  // Collected once because the list is used twice below: for the count bytes in the main stream
  // and for the handles in the handle stream. The two must agree in number.
  const std::vector<std::uint64_t> inserts =
      family >= 2 ? collect_insert_handles(writer, record) : std::vector<std::uint64_t>{};
  if (family >= 2) {
    // The model keeps no insert counts of its own: every insert counts once.
    for (std::size_t i = 0; i < inserts.size(); ++i) m.write_raw_char(1);
    // The zero byte ends the run of non-zero count bytes. Three inserts give 1 1 1 0, and a block
    // without inserts gives a lone 0.
    m.write_raw_char(0);
    writer.text().write_variable_text(record.description);
    m.write_bit_long(static_cast<std::int32_t>(record.preview.size()));
    m.write_raw_bytes(record.preview);
  }
  if (family >= 4) {
    m.write_bit_short(static_cast<std::int16_t>(record.insert_units));
    m.write_bit(record.explodable);
    m.write_raw_char(record.scalable ? 1 : 0);
  }
  // The handle stream carries no field names, so a reader matches handles by position. Keep the
  // order of the refs calls from here to the end.
  refs.write_handle_reference(5, 0);
  refs.write_handle_reference(3, record.block_entity);
  // Classes 1 and 2 name just the first and last entity and rely on the links between entities for
  // the rest; later classes list every handle, with the count written above.
  if (family <= 2 && !lists.external) {
    refs.write_handle_reference(4, lists.ordered.empty() ? 0 : lists.ordered.front());
    refs.write_handle_reference(4, lists.ordered.empty() ? 0 : lists.ordered.back());
  }
  if (family >= 3 && !lists.external) {
    for (std::uint64_t handle : lists.ordered) refs.write_handle_reference(3, handle);
  }
  refs.write_handle_reference(3, record.end_block_entity);
  if (family >= 2) {
    for (std::uint64_t handle : inserts) refs.write_handle_reference(4, handle);
    refs.write_handle_reference(5, record.layout);
  }
  finish_object_record(writer, record.handle);
}

// Returns the common data of the stored entity if it exists and is of the wanted kind, else
// default data under the given handle. The owner is set in both cases, so a stored entity with
// another owner still goes out under its block record.
template <class Kind>
CadEntityCommon block_entity_common(const CadDocument& document, std::uint64_t handle, std::uint64_t owner) {
  CadEntityCommon common;
  const CadEntity* entity = handle != 0 && !document.entity_index.empty() ? document.entity(handle) : nullptr;
  if (entity != nullptr && entity->is<Kind>()) {
    common = entity->common();
  } else {
    common.handle = handle;
  }
  common.owner_handle = owner;
  return common;
}

void write_block_entity(DwgObjectWriter& writer, const BlockRecord& record) {
  const CadEntityCommon common = block_entity_common<Block>(*writer.document, record.block_entity, record.handle);
  write_common_entity_data(writer, 4, common);
  writer.text().write_variable_text(
      dwg_block_record_name(writer.document->block_records, record, writer.paper_space_block));
  finish_object_record(writer, record.block_entity);
}

void write_end_block_entity(DwgObjectWriter& writer, const BlockRecord& record) {
  // The last entity of the block leaves its neighbours in these fields, and
  // write_common_entity_data would write them as links of the ENDBLK record. Clearing them here
  // also serves the BLOCK entity of the next record, which is written without a reset of its own.
  writer.previous_entity.reset();
  writer.next_entity.reset();
  const CadEntityCommon common =
      block_entity_common<BlockEnd>(*writer.document, record.end_block_entity, record.handle);
  write_common_entity_data(writer, 5, common);
  finish_object_record(writer, record.end_block_entity);
}

// -- Entity loop ----------------------------------------------------------------------

bool is_complex_kind(const CadEntity& entity) {
  switch (entity.kind()) {
    case EntityKind::Polyline:
    case EntityKind::Polyline2D:
    case EntityKind::Polyline3D:
    case EntityKind::PolyfaceMesh:
    case EntityKind::PolygonMesh:
    case EntityKind::Insert:
    case EntityKind::Block:
    case EntityKind::BlockEnd:
    case EntityKind::Solid3D:
    case EntityKind::Region:
    case EntityKind::Body:
    case EntityKind::Surface: return true;
    default: return false;
  }
}

void write_linked_entity(DwgObjectWriter& writer, const std::vector<std::uint64_t>& list,
                         const CadEntity* entity, std::size_t i) {
  if (entity == nullptr) return;
  // For the list {10, 11, 12}, index 1 gets previous 10 and next 12, while index 0 has no previous
  // and index 2 no next.
  writer.previous_entity = i > 0 ? std::optional<std::uint64_t>(list[i - 1]) : std::nullopt;
  writer.next_entity = i + 1 < list.size() ? std::optional<std::uint64_t>(list[i + 1]) : std::nullopt;
  write_entity_record(writer, *entity);
}

// What a chunk writer hands back to the main writer. The offsets count from the start of this
// chunk's bytes, not from the start of the final output.
struct ChunkResult {
  std::vector<std::uint8_t> bytes;
  HandleOffsetList handle_offsets;
  std::deque<std::uint64_t> object_queue;
  HandleSet written_handles;
  ClassInstanceCounts class_counts;
  UnwrittenRecordCounts unwritten_records;
  bool all_encoded = true;
  bool offset_overflow = false;
};

// Encodes one chunk of a run on a writer of its own that shares the
// document and the main writer's read-only indexes.
ChunkResult encode_object(const DwgObjectWriter& main_writer, std::span<const CadEntity* const> entities) {
  DwgObjectWriter chunk(*main_writer.document, main_writer.version_class, main_writer.version,
                        main_writer.code_page);
  chunk.code_page_number = main_writer.code_page_number;
  chunk.paper_space_block = main_writer.paper_space_block;
  chunk.next_free_handle = main_writer.next_free_handle;
  chunk.raw_exclusion = main_writer.raw_exclusion;
  chunk.extension_dictionaries = main_writer.extension_dictionaries;
  chunk.insert_index = main_writer.insert_index;
  chunk.advanced_materials = main_writer.advanced_materials;
  chunk.app_ids_by_handle = main_writer.app_ids_by_handle;
  chunk.classes_by_number = main_writer.classes_by_number;
  chunk.model_space_by_block_handle = main_writer.model_space_by_block_handle;
  chunk.layer_names_by_handle = main_writer.layer_names_by_handle;
  chunk.output.clear();
  // The constructor reserves a large buffer meant for a whole file. It is given back and replaced
  // by an estimate of 64 bytes per entity, as many chunks can be alive at once.
  chunk.output.shrink_to_fit();
  chunk.output.reserve(64 * entities.size());
  chunk.handle_offsets.reserve(entities.size());
  chunk.written_handles.reserve(entities.size());
  for (const CadEntity* entity : entities) {
    if (entity != nullptr) write_entity_record(chunk, *entity);
  }
  return {std::move(chunk.output), std::move(chunk.handle_offsets), std::move(chunk.object_queue),
          std::move(chunk.written_handles), std::move(chunk.class_counts), std::move(chunk.unwritten_records),
          chunk.all_encoded, chunk.offset_overflow};
}

void merge_chunk(DwgObjectWriter& writer, ChunkResult& result) {
  // Must be read before the bytes are appended, because it is what turns chunk offsets into output
  // offsets: with 5000 bytes already written, a record at chunk offset 120 is listed at 5120.
  const std::size_t base = writer.output.size();
  writer.output.insert(writer.output.end(), result.bytes.begin(), result.bytes.end());
  for (const auto& [handle, offset] : result.handle_offsets) {
    const std::uint64_t moved = base + offset;
    // Offsets are stored in 32 bits. A record beyond that range is left out of the list and the
    // overflow flag records it, as in frame_record.
    if (moved > std::numeric_limits<std::uint32_t>::max()) {
      writer.offset_overflow = true;
      continue;
    }
    writer.handle_offsets.emplace_back(handle, static_cast<std::uint32_t>(moved));
  }
  writer.object_queue.insert(writer.object_queue.end(), result.object_queue.begin(), result.object_queue.end());
  // Without this, a later record with a handle from the chunk would pass the duplicate test in
  // finish_object_record and be written a second time.
  result.written_handles.for_each([&](std::uint64_t handle) { writer.written_handles.insert(handle); });
  for (const auto& [code, count] : result.class_counts) writer.class_counts[code] += count;
  for (const auto& [name, count] : result.unwritten_records) {
    std::uint64_t& total = writer.unwritten_records[name];
    // The sum stops at the largest 64-bit value instead of wrapping round to a small count.
    total = count > std::numeric_limits<std::uint64_t>::max() - total ? std::numeric_limits<std::uint64_t>::max()
                                                                     : total + count;
  }
  writer.all_encoded = writer.all_encoded && result.all_encoded;
  writer.offset_overflow = writer.offset_overflow || result.offset_overflow;
}

// Applied twice: to the whole entity list of a block and then to each run inside it.
constexpr std::size_t kParallelThreshold = 1024;

void encode_run_in_parallel(DwgObjectWriter& writer, std::span<const std::uint64_t> run,
                            std::span<const CadEntity* const> entities) {
  std::size_t threads = static_cast<std::size_t>(std::max(0, oneapi::tbb::this_task_arena::max_concurrency()));
  if (threads == 0) threads = 1;
  const std::size_t per_thread = 4 * threads;
  // Aims at four chunks per thread to even out the load, but at no fewer than 512 entities per
  // chunk. With 8 threads, 100000 entities give 32 chunks of 3125, while 10000 give 20 chunks, the
  // last holding 272.
  const std::size_t chunk_size = std::max<std::size_t>(512, (run.size() + per_thread - 1) / per_thread);
  const std::size_t chunks = (run.size() + chunk_size - 1) / chunk_size;
  // Sized before the loop so that each task writes to its own slot and no lock is needed.
  std::vector<ChunkResult> results(chunks);
  const DwgObjectWriter& shared = writer;
  oneapi::tbb::parallel_for(std::size_t{0}, chunks, [&](std::size_t i) {
    const std::size_t begin = i * chunk_size;
    results[i] = encode_object(shared, entities.subspan(begin, std::min(chunk_size, run.size() - begin)));
  });
  // Runs after parallel_for has returned, on one thread and by chunk index, so the records keep
  // the order of the run whichever chunk finished first. The main writer must not change before
  // this point, since the tasks read it.
  for (ChunkResult& result : results) merge_chunk(writer, result);
}

bool run_may_go_parallel(const DwgObjectWriter& writer, std::span<const std::uint64_t> run) {
  if (run.size() < kParallelThreshold) return false;
  // Chunk writers do not know which handles are already written, and one chunk does not see those
  // of another. A run with such a handle or a repeated one goes to the main writer, where
  // finish_object_record drops the duplicate.
  for (std::uint64_t handle : run) {
    if (writer.written_handles.count(handle) != 0) return false;
  }
  // A repeated handle: over a compact range of handles one bit per handle
  // finds it, else a set.
  const auto [low, high] = std::minmax_element(run.begin(), run.end());
  // The bit table costs at most 16 bits per handle. For 1024 handles the limit is a spread of
  // 16384: handles from 5000 to 20000 use 15001 bits, and a wider spread takes the hash set.
  if (*high - *low < 16 * run.size()) {
    std::vector<bool> seen(*high - *low + 1, false);
    for (std::uint64_t handle : run) {
      if (seen[handle - *low]) return false;
      seen[handle - *low] = true;
    }
    return true;
  }
  std::unordered_set<std::uint64_t> seen;
  seen.reserve(run.size());
  for (std::uint64_t handle : run) {
    if (!seen.insert(handle).second) return false;
  }
  return true;
}

void write_block_entities(DwgObjectWriter& writer, const std::vector<std::uint64_t>& list,
                          const std::vector<const CadEntity*>& entities) {
  const std::size_t n = list.size();
  // Below class 3 each entity record holds links to its neighbours, which write_linked_entity sets
  // and chunk writers do not, so these versions are written one by one.
  if (writer.version_class < 3 || n < kParallelThreshold) {
    for (std::size_t i = 0; i < n; ++i) write_linked_entity(writer, list, entities[i], i);
    return;
  }
  std::size_t i = 0;
  while (i < n) {
    const CadEntity* entity = entities[i];
    if (entity == nullptr || is_complex_kind(*entity)) {
      write_linked_entity(writer, list, entity, i);
      ++i;
      continue;
    }
    // Extends the run up to the next null or complex entity. In a list of 3000 with an insert at
    // index 500, the first 500 go one by one and the 2499 after the insert may go in parallel.
    std::size_t j = i + 1;
    while (j < n) {
      const CadEntity* next = entities[j];
      if (next == nullptr || is_complex_kind(*next)) break;
      ++j;
    }
    const std::span<const std::uint64_t> run(list.data() + i, j - i);
    if (run_may_go_parallel(writer, run)) {
      encode_run_in_parallel(writer, run, std::span<const CadEntity* const>(entities.data() + i, j - i));
    } else {
      for (std::size_t k = i; k < j; ++k) write_linked_entity(writer, list, entities[k], k);
    }
    i = j;
  }
}

}  // namespace

// Handles the records in table order, and finishes one block before the next begins. External
// blocks skip the entity step and consist of header, BLOCK and ENDBLK.
void write_block_records(DwgObjectWriter& writer) {
  // The document is only read while it is written: its records need no copy.
  std::vector<const BlockRecord*> records;
  records.reserve(writer.document->block_records.size());
  for (const auto& [key, record] : writer.document->block_records) records.push_back(&record);
  for (const BlockRecord* record : records) {
    const BlockLists lists = derive_block_lists(*writer.document, *record);
    write_block_header(writer, *record, lists);
    write_block_entity(writer, *record);
    if (!lists.external) write_block_entities(writer, lists.owned, lists.owned_entities);
    write_end_block_entity(writer, *record);
  }
}

}  // namespace kestrand
