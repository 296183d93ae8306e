// The retention pass: runs once per DXF import after the OBJECTS passes and
// before the extension-dictionary pass. It changes the drawing in two places
// only: the extended data of entities that carry foreign applications' data,
// and the drawing's shared ObjectsPart.
#include <array>

#include "dxf/entities/entity_updates_p.h"
#include "dxf/retention/retention_p.h"
#include "vorn/base/text.h"
#include "vorn/io/text_keys.h"

namespace vorn::io {
namespace {

constexpr std::array<std::string_view, 4> kModelledDictionaryEntries = {
    "ACDBCONTEXTDATAMANAGER", "ACAD_LAYERSTATES", "ACAD_DIMASSOC", "ACAD_SORTENTS"};

bool is_modelled_entry_name(std::string_view text) {
  const std::string key = ascii_uppercase(trim_unicode_space(text));
  for (std::string_view name : kModelledDictionaryEntries)
    if (key == name) return true;
  return false;
}

// Drops the entries the model represents itself from a kept extension
// dictionary of a modelled record: the name and its 350/360 handle.
void drop_modelled_entries(std::vector<doc::RawGroup>& groups) {
  std::vector<doc::RawGroup> kept;
  kept.reserve(groups.size());
  for (std::size_t i = 0; i < groups.size(); ++i) {
    if (groups[i].code == 3 && i + 1 < groups.size() && (groups[i + 1].code == 350 || groups[i + 1].code == 360) &&
        is_modelled_entry_name(groups[i].text)) {
      ++i;
      continue;
    }
    kept.push_back(std::move(groups[i]));
  }
  groups = std::move(kept);
}

doc::RetainedRecordData to_entity_link(RecordExtras extras) {
  doc::RetainedRecordData link;
  if (extras.extension_dictionary) link.extension_dictionary = doc::Handle{*extras.extension_dictionary};
  link.reactors.reserve(extras.reactors.size());
  for (std::uint64_t r : extras.reactors) link.reactors.push_back(doc::Handle{r});
  link.xdata = std::move(extras.xdata);
  link.extra_properties = std::move(extras.extra_properties);
  link.color_book = std::move(extras.color_book);
  return link;
}

using XdataByHandle = std::unordered_map<std::uint64_t, std::vector<doc::RawGroup>>;

// The waiting handles that the store holds, looked up from the smaller side
// (not the store-order walk of collect_mapped_handles: a few waiting handles
// must not cost a walk over a million-record store; the order does not matter).
std::vector<std::uint64_t> waiting_in_store(const doc::ObjectStore& store, const XdataByHandle& waiting) {
  std::vector<std::uint64_t> found;
  if (waiting.size() < store.len()) {
    for (const auto& entry : waiting)
      if (store.contains(doc::Handle{entry.first})) found.push_back(entry.first);
  } else {
    for (const auto& chunk : store.chunks())
      for (std::uint64_t handle : chunk->handles)
        if (waiting.count(handle) != 0) found.push_back(handle);
  }
  return found;
}

// Hands the waiting extended data to the entities of one store; true when
// an entity took some.
bool give_xdata(doc::ObjectStore& store, XdataByHandle& waiting, const std::vector<std::uint64_t>& found) {
  bool given = false;
  for (std::uint64_t handle : found) {
    auto it = waiting.find(handle);
    if (it == waiting.end()) continue;  // a handle listed twice in one store
    std::vector<doc::RawGroup> groups = std::move(it->second);
    waiting.erase(it);
    given = update_entity_for_retention(store, doc::Handle{handle}, std::move(groups)) || given;
  }
  return given;
}

// Gives the waiting extended data to the first store (model space, the
// layouts, then the blocks) holding each handle; true when an entity took some.
bool give_xdata_to_entities(doc::Drawing& drawing, XdataByHandle waiting) {
  if (waiting.empty()) return false;
  bool given = give_xdata(drawing.model, waiting, waiting_in_store(drawing.model, waiting));
  for (doc::Layout& layout : drawing.layouts.items_mut())
    given = give_xdata(layout.store, waiting, waiting_in_store(layout.store, waiting)) || given;
  std::vector<std::pair<std::string, std::vector<std::uint64_t>>> blocks;
  for (const auto& [name, block] : drawing.blocks.blocks_mut()) {
    if (!block || waiting.empty()) continue;
    std::vector<std::uint64_t> found = waiting_in_store(block->store, waiting);
    if (!found.empty()) blocks.emplace_back(name, std::move(found));
  }
  for (const auto& [name, found] : blocks)
    if (doc::Block* block = drawing.blocks.block_mut(name))
      given = give_xdata(block->store, waiting, found) || given;
  return given;
}

// The pass over records already cut into sections.
void retain_records(std::span<const dxf::DxfSection> sections, const RetentionRecords& records,
                    doc::Drawing& drawing) {
  EntityFacts entities = scan_drawing_entities(drawing);
  const HandleKinds kinds = build_handle_kinds(std::move(entities.handles), records);
  const KeptPositions kept = decide_kept_objects({records.objects, kinds});

  // A new record from scratch: nothing of an earlier import's content carries
  // over into this one, its maps that this pass never fills included.
  doc::ObjectsPart part;

  // Records by handle, other than entities' (the entity handles are searched
  // before any entity changes below).
  part.record_handles = build_record_handles(kinds, kMaxRecordHandles);

  // Kept OBJECTS records.
  std::unordered_set<HandleKey> retained;
  for (const auto& [position, keep] : kept) {
    if (!keep || position >= records.objects.size()) continue;
    if (part.kept_objects.size() >= kMaxRetainedObjects) break;
    const SectionRecord& record = records.objects[position];
    const RecordLinks links = scan_record_links(record.tags);
    if (!links.handle) continue;
    const auto value = nonzero_handle(*links.handle);
    if (!value) continue;
    std::vector<doc::RawGroup> groups = copy_record_groups(record.tags);
    if (links.owner && kinds.positions.count(*links.owner) == 0) {
      auto xdict = kinds.extension_dictionaries.find(*links.owner);
      if (xdict != kinds.extension_dictionaries.end() && xdict->second == *links.handle &&
          (kinds.entities.count(*links.owner) != 0 || kinds.records.count(*links.owner) != 0))
        drop_modelled_entries(groups);
    }
    const bool under_root = links.owner ? (kinds.named_dictionary && *links.owner == *kinds.named_dictionary)
                                        : !kinds.named_dictionary;
    if (under_root) {
      auto entry = kinds.named_entries.find(*links.handle);
      if (entry != kinds.named_entries.end()) part.named_objects.emplace_back(entry->second, doc::Handle{*value});
    }
    retained.insert(*links.handle);
    part.kept_objects.push_back({std::string(record.type_name), std::move(groups), doc::Handle{*value}});
  }

  // Extras of the entities of BLOCKS and ENTITIES.
  XdataByHandle xdata;
  const auto entity_extras = [&](const auto& list) {
    for (const auto& record : list) {
      if (record.type_name == "BLOCK" || record.type_name == "ENDBLK") continue;
      const auto value = record_handle_value(record.tags);
      if (!value) continue;
      const bool* unmodelled = kinds.entities.find(*value);
      if (unmodelled == nullptr || *value == 0) continue;
      RecordExtras extras = collect_record_extras(record.type_name, record.tags, true, *unmodelled, retained);
      if (!extras.xdata.empty()) xdata.try_emplace(*value, std::move(extras.xdata));
      extras.xdata.clear();
      if (!extras.empty()) part.entity_links.try_emplace(doc::Handle{*value}, to_entity_link(std::move(extras)));
    }
  };
  entity_extras(records.blocks);
  entity_extras(records.entities);

  // Entities that took extended data refer to other records now.
  if (give_xdata_to_entities(drawing, std::move(xdata)))
    entities.xdata_references = collect_xdata_references(drawing);

  // Extras of table records and block records, by (kind, name).
  const auto record_extras = [&](const SectionRecord& record, bool entity_like) {
    const RecordLinks links = scan_record_links(record.tags);
    if (!links.handle) return;
    auto kind = kinds.records.find(*links.handle);
    if (kind == kinds.records.end()) return;
    RecordExtras extras = collect_record_extras(record.type_name, record.tags, entity_like, false, retained);
    if (extras.empty()) return;
    std::pair<std::string, std::string> key{kind->second.type_name, kind->second.name};
    if (part.record_extras.count(key) != 0) return;
    // The extras stay with the record's name, so a handle that is not a
    // number, or one an entity also uses, loses nothing.
    const auto value = nonzero_handle(*links.handle);
    doc::SymbolRecordRef ref{doc::Handle{value.value_or(0)}, std::nullopt, to_entity_link(std::move(extras))};
    if (links.owner)
      if (auto owner = links.owner->value()) ref.owner = doc::Handle{*owner};
    part.record_extras.emplace(std::move(key), std::move(ref));
  };
  for (const SectionRecord& record : records.tables) record_extras(record, false);
  for (const SectionRecord& record : records.blocks)
    if (record.type_name == "BLOCK") record_extras(record, true);

  // Classes and proxy records.
  RetainedClasses classes = retain_classes(entities, records.classes, part.kept_objects);
  part.classes = std::move(classes.classes);
  part.class_names = std::move(classes.class_names);
  part.all_classes = classes.all_classes;

  // Records that kept groups refer to by handle.
  std::vector<HandleKey> references;
  for (const doc::KeptObject& object : part.kept_objects) collect_handle_reference_keys(object.groups, references);
  const auto references_of_entities = [&](std::vector<HandleKey>& list) {
    references.insert(references.end(), std::make_move_iterator(list.begin()),
                      std::make_move_iterator(list.end()));
    list = {};
  };
  references_of_entities(entities.xdata_references);
  references_of_entities(entities.unmodelled_references);
  for (const HandleKey& key : references) {
    const auto value = nonzero_handle(key);
    if (!value || retained.count(key) != 0) continue;
    auto record = kinds.records.find(key);
    if (record != kinds.records.end()) part.referenced_records.insert_or_assign(doc::Handle{*value}, record->second);
  }

  // Whole-file pieces.
  part.acdsdata = acdsdata_groups(sections);
  const bool anything_kept = !part.classes.empty() || !part.kept_objects.empty() ||
                             !part.named_objects.empty() || !part.entity_links.empty() ||
                             !part.record_extras.empty() || !part.referenced_records.empty() ||
                             !part.class_names.empty() || !part.acdsdata.empty();
  if (anything_kept) part.acad_version = header_acad_version(sections);
  part.app_ids = collect_appid_names(records.tables, kMaxAppIds);
  if (!anything_kept && part.record_handles.empty() && part.app_ids.empty()) return;
  drawing.objects = std::make_shared<const doc::ObjectsPart>(std::move(part));
}

}  // namespace

void retain_unmodelled(std::span<const dxf::DxfSection> sections, doc::Drawing& drawing) {
  retain_records(sections, cut_retention_records(sections), drawing);
}

void retain_unmodelled(std::span<const dxf::DxfSection> sections, doc::Drawing& drawing,
                       std::span<const dxf::DxfRecordView> entity_records) {
  retain_records(sections, cut_retention_records(sections, entity_records), drawing);
}

}  // namespace vorn::io
