// The DWG object writer's state and its write driver: the order of the
// records of an object section (control objects, table records, blocks with
// their entities, objects) and what the write hands back.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <span>

#include <oneapi/tbb/parallel_for.h>

#include "io/dwg/dwg_stream_writers/object_writer/object_writer.h"
#include "kestrand/entities/owned_record_handles.h"
#include "vorn/base/text.h"

namespace kestrand {

namespace {

void raise_over(std::uint64_t& next, std::uint64_t handle) {
  if (handle != std::numeric_limits<std::uint64_t>::max() && handle + 1 > next) next = handle + 1;
}

template <class Record>
void raise_over_table(std::uint64_t& next, const Table<Record>& table) {
  for (const auto& [key, record] : table) raise_over(next, record.handle);
}

std::uint64_t find_paper_space_block(const CadDocument& document) {
  if (document.block_records.empty()) return 0;
  const std::uint64_t header_handle = document.header.paper_space_block_handle;
  for (const auto& [key, record] : document.block_records) {
    if (record.handle == header_handle && is_paper_space_block_name(record.name)) return record.handle;
  }
  if (const BlockRecord* named = document.block_records.get("*Paper_Space")) return named->handle;
  for (const auto& [key, record] : document.block_records) {
    if (is_paper_space_block_name(record.name)) return record.handle;
  }
  return 0;
}

std::unordered_map<std::uint64_t, std::uint64_t> build_extension_dictionary_index(const CadDocument& document) {
  std::unordered_map<std::uint64_t, std::uint64_t> index;
  // Ascending handles, so that an owner with two dictionaries keeps the same
  // one on every run.
  for (std::uint64_t handle : document.objects.sorted_keys()) {
    const Dictionary* dictionary = document.objects.find_as<Dictionary>(handle);
    if (dictionary == nullptr || handle == 0 || dictionary->common.owner == 0) continue;
    if (document.objects.find_as<Dictionary>(dictionary->common.owner) != nullptr) continue;
    index.emplace(dictionary->common.owner, handle);
  }
  return index;
}

std::unordered_map<std::uint64_t, std::vector<std::uint64_t>> build_insert_index(const CadDocument& document) {
  std::unordered_map<std::uint64_t, std::vector<std::uint64_t>> index;
  for (const SharedEntity& shared : document.entities) {
    const CadEntity& entity = *shared;
    std::uint64_t block = 0;
    if (const Insert* insert = entity.get_if<Insert>()) {
      if (const BlockRecord* record = document.block_records.get(insert->block_name)) block = record->handle;
    } else if (const TableEntity* table = entity.get_if<TableEntity>()) {
      if (table->block_record_handle) {
        block = *table->block_record_handle;
      } else if (const BlockRecord* record = document.block_records.get(table->block_name)) {
        block = record->handle;
      }
    }
    if (block != 0) index[block].push_back(entity.common().handle);
  }
  for (auto& [block, handles] : index) std::sort(handles.begin(), handles.end());
  return index;
}

// -- Model-space extents ------------------------------------------------------------

double widen(double old_value, double new_value, bool lower) {
  if (std::isnan(new_value)) return old_value;
  if (std::isnan(old_value)) return new_value;
  return lower ? std::min(old_value, new_value) : std::max(old_value, new_value);
}

void widen_extents(std::optional<BoundingBox>& extents, const BoundingBox& box) {
  if (!extents) {
    extents = box;
    return;
  }
  extents->min = {widen(extents->min.x, box.min.x, true), widen(extents->min.y, box.min.y, true),
                  widen(extents->min.z, box.min.z, true)};
  extents->max = {widen(extents->max.x, box.max.x, false), widen(extents->max.y, box.max.y, false),
                  widen(extents->max.z, box.max.z, false)};
}

std::optional<BoundingBox> extents_of(const CadDocument& document, std::span<const std::uint64_t> handles) {
  std::optional<BoundingBox> extents;
  for (std::uint64_t handle : handles) {
    const CadEntity* entity = document.entity(handle);
    if (entity != nullptr) widen_extents(extents, entity->as_entity_trait().bounding_box());
  }
  return extents;
}

// Widening keeps the first of equal values and skips NaN, so folding the
// extents of consecutive slices in their order gives the extents of the whole
// list: the slices are measured on the worker pool, the same on every run.
std::optional<BoundingBox> model_space_extents(const CadDocument& document) {
  const BlockRecord* model = document.block_records.get("*Model_Space");
  if (model == nullptr || model->entity_handles.empty() || document.entity_index.empty()) return std::nullopt;
  const std::span<const std::uint64_t> handles(model->entity_handles);
  constexpr std::size_t kSlice = 16384;
  const std::size_t slices = (handles.size() + kSlice - 1) / kSlice;
  std::vector<std::optional<BoundingBox>> parts(slices);
  oneapi::tbb::parallel_for(std::size_t{0}, slices, [&](std::size_t i) {
    parts[i] = extents_of(document, handles.subspan(i * kSlice, std::min(kSlice, handles.size() - i * kSlice)));
  });
  std::optional<BoundingBox> extents;
  for (const std::optional<BoundingBox>& part : parts) {
    if (part) widen_extents(extents, *part);
  }
  return extents;
}

std::uint64_t root_dictionary(const CadDocument& document) {
  if (document.header.named_objects_dictionary_handle != 0) return document.header.named_objects_dictionary_handle;
  std::uint64_t best = 0;
  std::size_t best_entries = 0;
  for (const auto& [handle, object] : document.objects) {
    const Dictionary* dictionary = object.as<Dictionary>();
    if (dictionary == nullptr || dictionary->common.owner != 0) continue;
    const std::size_t entries = dictionary->entries.size();
    if (best == 0 || entries > best_entries || (entries == best_entries && handle > best)) {
      best = handle;
      best_entries = entries;
    }
  }
  return best;
}

}  // namespace

CadResult<DwgObjectWriter> new_object_writer(const CadDocument& document) {
  if (document.version == DwgVersion::Unknown) return CadError::unsupported_version("Unknown");
  const DwgVersionClass family = dwg_version_class(document.version);
  const std::uint16_t code_page_number = code_page_number_from_name(document.header.dwgcodepage);
  DwgObjectWriter writer(document, family, document.version, code_page_from_number(code_page_number));
  writer.code_page_number = code_page_number;

  std::uint64_t next = document.header.handseed;
  for (const SharedEntity& entity : document.entities) {
    if (entity->is<Block>() || entity->is<BlockEnd>()) continue;
    raise_over(next, entity->common().handle);
    // New vertex and SEQEND handles must pass those the entities keep.
    for_each_owned_record_handle(*entity, [&next](std::uint64_t handle) { raise_over(next, handle); });
  }
  for (std::uint64_t handle : document.objects.sorted_keys()) {
    const CadObject& object = *document.objects.find(handle);
    raise_over(next, handle);
    if (const ExtendedObject* extended = object.as<ExtendedObject>()) {
      if (extended->data_table) {
        CadResult<void> checked = DataTable::output_cells(*extended->data_table);
        if (!checked.ok()) return std::move(checked).error();
      }
    }
  }
  for (const auto& [key, record] : document.block_records) {
    raise_over(next, record.handle);
    raise_over(next, record.block_entity);
    raise_over(next, record.end_block_entity);
  }
  raise_over_table(next, document.layers);
  raise_over_table(next, document.line_types);
  raise_over_table(next, document.text_styles);
  raise_over_table(next, document.app_ids);
  raise_over_table(next, document.dim_styles);
  raise_over_table(next, document.views);
  raise_over_table(next, document.vports);
  raise_over_table(next, document.ucss);
  writer.next_free_handle = next;
  // Room for every record up front: the entities and objects at 64 bytes each.
  const std::size_t records = document.entities.size() + document.objects.size();
  writer.output.reserve(std::max<std::size_t>(writer.output.capacity(), 64 * records));
  writer.handle_offsets.reserve(records);
  writer.written_handles.reserve(records);
  writer.paper_space_block = find_paper_space_block(document);
  writer.raw_exclusion = std::make_shared<const std::unordered_set<std::uint64_t>>();
  writer.extension_dictionaries =
      std::make_shared<const std::unordered_map<std::uint64_t, std::uint64_t>>(build_extension_dictionary_index(document));
  writer.insert_index =
      std::make_shared<const std::unordered_map<std::uint64_t, std::vector<std::uint64_t>>>(build_insert_index(document));
  writer.advanced_materials = std::make_shared<const AdvancedMaterialIndex>(document);
  // Every record's extended data and reactors are checked against the
  // application ids: a look-up each instead of a scan of the table.
  auto app_ids = std::make_shared<std::unordered_map<std::uint64_t, const AppIdRecord*>>();
  app_ids->reserve(document.app_ids.size());
  for (const auto& [key, record] : document.app_ids) app_ids->try_emplace(record.handle, &record);
  writer.app_ids_by_handle = std::move(app_ids);
  // Proxy records and preserved records name their class by number: a look-up
  // each instead of a scan of the class list.
  auto classes = std::make_shared<std::unordered_map<std::int32_t, const DxfClass*>>();
  classes->reserve(document.classes.classes.size());
  for (const DxfClass& c : document.classes.classes) classes->try_emplace(c.class_number, &c);
  writer.classes_by_number = std::move(classes);
  // Entities without a stored mode take it from their owner block: a look-up
  // each instead of a scan of the block records.
  auto blocks = std::make_shared<std::unordered_map<std::uint64_t, bool>>();
  blocks->reserve(document.block_records.size());
  for (const auto& [key, record] : document.block_records) {
    blocks->try_emplace(record.handle, vorn::equals_ignoring_ascii_case(record.name, "*MODEL_SPACE"));
  }
  writer.model_space_by_block_handle = std::move(blocks);
  // Stored extended data names layers by handle: a look-up per layer item
  // instead of a scan of the layer table.
  auto layer_names = std::make_shared<std::unordered_map<std::uint64_t, std::string>>();
  layer_names->reserve(document.layers.size());
  for (const auto& entry : document.layers.entries()) layer_names->try_emplace(entry.second.handle, entry.second.name);
  writer.layer_names_by_handle = std::move(layer_names);
  return writer;
}

ObjectWriterOutput write_dwg_objects(DwgObjectWriter writer) {
  const CadDocument& document = *writer.document;
  writer.extents = model_space_extents(document);
  if (writer.version_class >= 3) {
    const std::uint8_t prefix[] = {0xCA, 0x0D, 0x00, 0x00};
    writer.output.insert(writer.output.end(), std::begin(prefix), std::end(prefix));
  }
  write_preserved_raw_records(writer);
  if (const std::uint64_t root = root_dictionary(document); root != 0) writer.object_queue.push_back(root);
  write_control_objects(writer);
  write_table_records(writer);
  write_block_records(writer);
  write_queued_and_remaining_objects(writer);

  ObjectWriterOutput output;
  output.model_space_extents = writer.extents;
  output.object_data = std::move(writer.output);
  output.handle_offsets = std::move(writer.handle_offsets);
  output.modeler_data = std::move(writer.modeler_data);
  output.class_counts = std::move(writer.class_counts);
  output.unwritten_records = std::move(writer.unwritten_records);
  output.all_encoded = writer.all_encoded;
  output.offset_overflow = writer.offset_overflow;
  return output;
}

// -- Object loop ---------------------------------------------------------------------

namespace {

// Writes the object under the handle it is filed under in the object map.
void write_object_under(DwgObjectWriter& writer, std::uint64_t handle, const CadObject& object) {
  if (object.handle() == handle) {
    write_object_record(writer, object);
    return;
  }
  CadObject filed = object;
  filed.set_handle(handle);
  write_object_record(writer, filed);
}

void drain_object_queue(DwgObjectWriter& writer) {
  const CadDocument& document = *writer.document;
  while (!writer.object_queue.empty()) {
    const std::uint64_t handle = writer.object_queue.front();
    writer.object_queue.pop_front();
    if (writer.handled_objects.count(handle) != 0) continue;
    const CadObject* object = document.objects.find(handle);
    if (object == nullptr) continue;
    writer.handled_objects.insert(handle);
    write_object_under(writer, handle, *object);
  }
}

}  // namespace

void write_queued_and_remaining_objects(DwgObjectWriter& writer) {
  const CadDocument& document = *writer.document;
  drain_object_queue(writer);
  // Only objects are looked up in the handled set, so of the records written
  // so far only those of objects need marking.
  for (const auto& [handle, offset] : writer.handle_offsets) {
    if (document.objects.contains(handle)) writer.handled_objects.insert(handle);
  }
  for (std::uint64_t handle : document.objects.sorted_keys()) {
    if (writer.handled_objects.count(handle) != 0) continue;
    writer.handled_objects.insert(handle);
    write_object_under(writer, handle, *document.objects.find(handle));
    drain_object_queue(writer);
  }
}

}  // namespace kestrand
