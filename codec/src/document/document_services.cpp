// Document services: extension dictionaries and object lookups, model layout
// repair, export preparation, restoring data kept in extension records, and
// evaluation graphs of solid histories.
#include <algorithm>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "document/cad_document.h"
#include "document/new_document.h"
#include "tables/name_key.h"

namespace kestrand {

// ---------------------------------------------------------------------------
// Extension dictionaries and object lookups
// ---------------------------------------------------------------------------

std::optional<uint64_t> CadDocument::extension_dictionary_handle(uint64_t handle) const {
  // Sources are asked in a fixed order: the entity's own member, record_xdictionaries, the
  // object's member, then the owner index. The first that answers wins, and handle 0 never reaches
  // them.
  if (handle == 0) return std::nullopt;
  if (const CadEntity* found = entity(handle)) {
    const auto& member = found->common().extension_dictionary;
    if (member.has_value()) {
      // A member that holds 0 is an answer, "no dictionary", and ends the search. An empty member
      // says nothing, so the later sources are still asked.
      if (*member == 0) return std::nullopt;
      return *member;
    }
  }
  if (auto it = record_xdictionaries.find(handle); it != record_xdictionaries.end()) {
    // As with entities, a stored 0 means there is none and stops the fallback to objects and the
    // owner index.
    if (it->second == 0) return std::nullopt;
    return it->second;
  }
  const CadObject* object = objects.find(handle);
  if (object != nullptr) {
    switch (object->kind()) {
      case ObjectKind::Dictionary:
      case ObjectKind::Layout:
      case ObjectKind::XRecord:
      case ObjectKind::PlotSettings:
      case ObjectKind::VisualStyle:
      case ObjectKind::Material:
      case ObjectKind::ProxyObject: {
        const auto* member = object->extension_dictionary();
        // Unlike the two sources above, a 0 here does not end the search; it goes on to the owner
        // index.
        if (member != nullptr && member->has_value() && **member != 0) return **member;
        break;
      }
      default: break;
    }
    // A dictionary may own ordinary child dictionaries. Stopping here keeps the owner index from
    // passing off such a child as its extension dictionary.
    if (object->kind() == ObjectKind::Dictionary) return std::nullopt;
  }
  // The owned dictionary of the lowest key, from the owner index.
  for (uint64_t key : objects.dictionaries_owned_by(handle)) {
    const CadObject* dictionary = objects.find(key);
    if (dictionary != nullptr && dictionary->handle() != 0) return dictionary->handle();
  }
  return std::nullopt;
}

// Returns the handle that extension_dictionary_handle finds, or makes an empty dictionary owned by
// the given handle. Calling it again for the same entity or record gives the same dictionary,
// because the new handle is stored where that lookup reads it.
uint64_t CadDocument::ensure_extension_dictionary(uint64_t handle) {
  if (auto existing = extension_dictionary_handle(handle)) return *existing;
  uint64_t dictionary_handle = take_handle();
  Dictionary dictionary;
  dictionary.common.handle = dictionary_handle;
  dictionary.common.owner = handle;
  dictionary.cloning = 1;
  dictionary.hard_owner = 1;
  objects.insert(dictionary_handle, std::move(dictionary));
  // The entity's member is read before record_xdictionaries, so it has to be set too: a 0 left
  // there would hide the new dictionary. For a handle that is no entity, the map entry alone makes
  // the lookup succeed.
  if (CadEntity* owner = entity_mut(handle)) owner->common_mut().extension_dictionary = dictionary_handle;
  record_xdictionaries[handle] = dictionary_handle;
  return dictionary_handle;
}

// Finds or makes the record of this name in the extension dictionary of the handle, making that
// dictionary first if needed. Names are compared without regard to ASCII case.
uint64_t CadDocument::ensure_extension_record(uint64_t handle, const std::string& name) {
  uint64_t dictionary_handle = ensure_extension_dictionary(handle);
  if (const auto* dictionary = objects.find_as<Dictionary>(dictionary_handle)) {
    for (const DictionaryEntry& entry : dictionary->entries) {
      if (!vorn::equals_ignoring_ascii_case(entry.name, name)) continue;
      if (objects.find_as<XRecord>(entry.handle) != nullptr) return entry.handle;
      // The first entry with the name decides. If it does not lead to an XRecord, the search stops
      // and a new record takes over that entry below.
      break;
    }
  }
  uint64_t record_handle = take_handle();
  XRecord record;
  record.common.handle = record_handle;
  record.common.owner = dictionary_handle;
  record.name = name;
  objects.insert(record_handle, std::move(record));
  // The dictionary is looked up again after the insert instead of keeping the earlier pointer
  // across a change to the object map.
  if (auto* dictionary = objects.find_mut_as<Dictionary>(dictionary_handle)) {
    auto it = std::find_if(
        dictionary->entries.begin(), dictionary->entries.end(),
        [&name](const DictionaryEntry& entry) { return vorn::equals_ignoring_ascii_case(entry.name, name); });
    if (it != dictionary->entries.end()) {
      // Repointing the entry avoids a second one of the same name, which the lookups, stopping at
      // the first match, would not reach. The entry keeps its old spelling.
      it->handle = record_handle;
    } else {
      dictionary->entries.push_back({name, record_handle});
    }
  }
  return record_handle;
}

// The read-only partner of ensure_extension_record: it creates nothing and gives null when the
// dictionary, the entry or the XRecord behind it is absent. As there, the first entry of the name
// decides.
const XRecord* CadDocument::extension_record(uint64_t handle, const std::string& name) const {
  auto dictionary_handle = extension_dictionary_handle(handle);
  if (!dictionary_handle) return nullptr;
  const auto* dictionary = objects.find_as<Dictionary>(*dictionary_handle);
  if (dictionary == nullptr) return nullptr;
  for (const DictionaryEntry& entry : dictionary->entries) {
    if (vorn::equals_ignoring_ascii_case(entry.name, name)) return objects.find_as<XRecord>(entry.handle);
  }
  return nullptr;
}

// Gives the owner as stored, so the result can be 0; solid_history_view tests for that when it
// climbs owner chains. An underlay definition is reported like a missing object, without an owner.
std::optional<uint64_t> CadDocument::object_owner(uint64_t handle) const {
  const CadObject* object = objects.find(handle);
  if (object == nullptr || object->kind() == ObjectKind::UnderlayDefinition) return std::nullopt;
  return object->owner();
}

const BlockEvaluationObject* CadDocument::history_node(uint64_t handle) const {
  const auto* object = objects.find_as<BlockEvaluationObject>(handle);
  // The sub-kind alone is not enough: the node data must be present as well, so callers can
  // dereference history_node without a further test.
  if (object == nullptr || object->sub_kind != BlockEvaluationObject::kShHistoryNode || !object->history_node) {
    return nullptr;
  }
  return object;
}

// ---------------------------------------------------------------------------
// Model layout repair
// ---------------------------------------------------------------------------

void CadDocument::ensure_layouts() {
  // Handle order, so the layout that wins for a block record is the one with
  // the highest handle, whatever the hash order.
  std::unordered_map<uint64_t, uint64_t> layout_of;
  // Block records that some layout names. It is filled from the layouts themselves, not from the
  // records' own layout fields, and decides below whether model space needs a new layout.
  std::unordered_set<uint64_t> laid_out;
  for (uint64_t key : objects.sorted_keys()) {
    if (const auto* layout = objects.find_as<Layout>(key)) {
      layout_of[layout->block_record] = key;
      laid_out.insert(layout->block_record);
    }
  }
  for (size_t i = 0; i < block_records.size(); ++i) {
    BlockRecord& record = block_records.record_keeping_keys(i);
    // A record whose layout field holds its own handle is left as it is.
    if (record.layout == record.handle) continue;
    // A link that leads to an existing layout is kept, even if layout_of would give another one.
    // Just the broken links are replaced, or set to 0 when no layout names the record.
    if (objects.find_as<Layout>(record.layout) != nullptr) continue;
    auto it = layout_of.find(record.handle);
    record.layout = it == layout_of.end() ? 0 : it->second;
  }
  const BlockRecord* model = nullptr;
  for (const auto& entry : block_records) {
    // "*Model_Space" has 12 characters, so the cheap size test drops most other names before the
    // text is compared.
    if (entry.second.name.size() == 12 &&
        vorn::equals_ignoring_ascii_case(entry.second.name, "*Model_Space")) {
      model = &entry.second;
      break;
    }
  }
  // A new layout is made when a model space record exists and no layout names it. A second call
  // therefore adds nothing, since the layout made here then counts as naming it.
  if (model == nullptr || laid_out.count(model->handle) != 0) return;
  // The handle is carried on in place of the pointer; the record is looked up by it again once the
  // layout has its handle.
  const uint64_t model_handle = model->handle;

  uint64_t dictionary_handle = header.layout_dictionary;
  // A header handle that leads to no dictionary counts as missing. The replacement is entered in
  // the named objects dictionary if there is one, and the header is pointed at it in either case.
  if (objects.find_as<Dictionary>(dictionary_handle) == nullptr) {
    dictionary_handle = take_handle();
    Dictionary dictionary;
    dictionary.common.handle = dictionary_handle;
    dictionary.common.owner = header.named_objects_dictionary;
    dictionary.cloning = 1;
    dictionary.hard_owner = 0;
    if (auto* root = objects.find_mut_as<Dictionary>(header.named_objects_dictionary)) {
      root->entries.push_back({"ACAD_LAYOUT", dictionary_handle});
    }
    objects.insert(dictionary_handle, std::move(dictionary));
    header.layout_dictionary = dictionary_handle;
  }
  uint64_t layout_handle = take_handle();
  Layout layout = default_layout("Model", layout_handle, dictionary_handle, model_handle, 1, 0);
  if (auto* dictionary = objects.find_mut_as<Dictionary>(dictionary_handle)) {
    dictionary->entries.push_back({"Model", layout_handle});
  }
  // Both directions are linked: the layout was built with the block record's handle, and the
  // record gets the layout's handle here.
  if (BlockRecord* record = block_record_by_handle(model_handle)) record->layout = layout_handle;
  objects.insert(layout_handle, std::move(layout));
}

// ---------------------------------------------------------------------------
// Export preparation
// ---------------------------------------------------------------------------

namespace {

// The single list of tables for the helpers below. The tables have different types, so f must be
// generic. The order matters where f takes handles, as in assign_missing_handles: layers draw
// theirs first and block records last.
template <typename F>
void for_each_table_in_export_order(CadDocument& d, F&& f) {
  f(d.layers);
  f(d.line_types);
  f(d.text_styles);
  f(d.dim_styles);
  f(d.app_ids);
  f(d.views);
  f(d.vports);
  f(d.ucss);
  f(d.vx_table);
  f(d.block_records);
}

template <typename F>
void for_each_table_in_export_order(const CadDocument& d, F&& f) {
  // The cast lets both overloads share one list. The wrapping lambda takes each table as const, so
  // f cannot change the document through it.
  for_each_table_in_export_order(const_cast<CadDocument&>(d), [&f](const auto& table) { f(table); });
}

using RenameMap = std::unordered_map<std::string, std::string>;

}  // namespace

// Turns the pairs from a table's rebuild into a map from old key to current name, for correcting
// references. The table must already be rebuilt, because its present keys decide which old names
// are dead.
template <typename T>
RenameMap build_rename_map(const std::vector<std::pair<std::string, std::string>>& renamed, const Table<T>& table) {
  RenameMap map;
  for (const auto& [old_key, current_name] : renamed) {
    // A key may carry a suffix after a NUL character; what precedes it is the name part. Without a
    // NUL, find gives npos and the whole key is taken.
    std::string old_name = old_key.substr(0, old_key.find('\0'));
    // If a record still answers to the old name, references to it resolve and must not be
    // redirected.
    if (table.contains(old_name)) continue;
    // The current name folds to the same key, so a lookup by the old spelling still finds the
    // record.
    if (name_key(current_name) == old_name) continue;
    // When several pairs share one old name, the last pair wins.
    map.insert_or_assign(std::move(old_name), current_name);
  }
  return map;
}

bool CadDocument::tables_need_rekey() const {
  bool stale = false;
  for_each_table_in_export_order(*this, [&stale](const auto& table) {
    // The visitor cannot break off the walk over the tables, so the flag spares the remaining
    // checks once a stale key is found.
    if (!stale && table.has_stale_keys()) stale = true;
  });
  return stale;
}

// Rebuilds the keys of all ten tables, then makes references by name follow renamed layers, line
// types and text styles. Returns the total size of the rebuild results, not the number of
// references changed; 0 means the rebuilds reported nothing.
size_t CadDocument::rekey_tables() {
  auto layer_renames = layers.rebuilt();
  auto line_type_renames = line_types.rebuilt();
  auto text_style_renames = text_styles.rebuilt();
  size_t sum = layer_renames.size() + line_type_renames.size() + text_style_renames.size();
  sum += dim_styles.rebuilt().size();
  sum += app_ids.rebuilt().size();
  sum += views.rebuilt().size();
  sum += vports.rebuilt().size();
  sum += ucss.rebuilt().size();
  sum += vx_table.rebuilt().size();
  sum += block_records.rebuilt().size();
  if (sum == 0) return 0;

  // The maps are built after the rebuilds since build_rename_map checks old names against the new
  // keys.
  RenameMap layer_map = build_rename_map(layer_renames, layers);
  RenameMap line_type_map = build_rename_map(line_type_renames, line_types);
  RenameMap text_style_map = build_rename_map(text_style_renames, text_styles);
  if (layer_map.empty() && line_type_map.empty() && text_style_map.empty()) return sum;

  // Replaces a name if its key is in the map. The lookup goes through name_key because the map's
  // keys are table keys, while references may be spelled differently.
  auto follow = [](const RenameMap& map, std::string& name) {
    if (map.empty()) return false;
    auto it = map.find(name_key(name));
    if (it == map.end()) return false;
    name = it->second;
    return true;
  };
  follow(layer_map, header.clayer);
  follow(line_type_map, header.celtype);
  follow(text_style_map, header.textstyle);

  for (SharedEntity& slot : entities) {
    const CadEntityCommon& common = slot->common();
    // With an empty map the hit is set to end() directly, which saves computing a name key for
    // each entity.
    const RenameMap::const_iterator no_hit = layer_map.end();
    auto layer_hit = layer_map.empty() ? no_hit : layer_map.find(name_key(common.layer));
    auto line_type_hit = line_type_map.empty() ? line_type_map.end() : line_type_map.find(name_key(common.linetype));
    bool layer_found = layer_hit != layer_map.end();
    bool line_type_found = line_type_hit != line_type_map.end();
    if (!layer_found && !line_type_found) continue;
    // Entity slots are shared, so a private copy is made just for entities that change. The hits
    // point into the rename maps, not into the entity, and stay valid when the slot is replaced.
    CadEntityCommon& changed = make_entity_unique(slot).common_mut();
    if (layer_found) changed.layer = layer_hit->second;
    if (line_type_found) changed.linetype = line_type_hit->second;
    // The kept raw record belongs to the entity before the renaming, so it is dropped along with
    // the old names.
    changed.raw_record.reset();
  }
  // Layers refer to line types by name too and have to follow the same renames.
  if (!line_type_map.empty()) {
    for (size_t i = 0; i < layers.size(); ++i) follow(line_type_map, layers.record_keeping_keys(i).line_type);
  }
  return sum;
}

bool CadDocument::has_unassigned_handles() const {
  bool missing = false;
  for_each_table_in_export_order(*this, [&missing](const auto& table) {
    if (missing) return;
    for (const auto& entry : table) {
      if (entry.second.handle == 0) {
        missing = true;
        return;
      }
    }
  });
  return missing;
}

void CadDocument::assign_missing_handles() {
  for_each_table_in_export_order(*this, [this](auto& table) {
    std::vector<size_t> missing;
    for (size_t i = 0; i < table.size(); ++i) {
      // Missing handles are first gathered by index through the read-only view, so a table that is
      // complete is never opened for writing.
      if (table.entries()[i].second.handle == 0) missing.push_back(i);
    }
    // The handle changes, so the table's revision must move.
    if (!missing.empty()) {
      auto& entries = table.entries_mut();
      for (size_t i : missing) entries[i].second.handle = take_handle();
    }
  });
}

// ---------------------------------------------------------------------------
// Attribute and material data restored from extension records
// ---------------------------------------------------------------------------

namespace {

// The position of a name is the channel number, used by restore_extension_record_data as the index
// into a material's channels. Reordering the names would put maps into the wrong channels.
constexpr const char* kChannelNames[7] = {"DIFFUSE", "SPECULAR", "REFLECTION", "OPACITY",
                                          "BUMP",    "REFRACTION", "NORMAL"};

const DictionaryEntry* first_entry_named(const Dictionary& dictionary, std::string_view name) {
  for (const DictionaryEntry& entry : dictionary.entries) {
    if (vorn::equals_ignoring_ascii_case(entry.name, name)) return &entry;
  }
  return nullptr;
}

// Reads a colour stored as any of three integer types and widens it to 32 bits; int16 keeps its
// sign, so -1 stays -1. A value of another type yields nothing.
std::optional<int32_t> color_item_value(const DataItem& item) {
  if (const auto* byte = std::get_if<uint8_t>(&item.value)) return *byte;
  if (const auto* int32 = std::get_if<int32_t>(&item.value)) return *int32;
  if (const auto* int16 = std::get_if<int16_t>(&item.value)) return static_cast<int32_t>(*int16);
  return std::nullopt;
}

// Reads the two colours of a checker pattern. The first loop looks for the "checker" marker
// anywhere in the record, so its position does not matter; without it the record is refused.
std::optional<ProceduralMap> checker_map(const XRecord& record) {
  bool checker = false;
  for (const DataItem& item : record.items) {
    const auto* text = std::get_if<std::string>(&item.value);
    if (item.code == 301 && text && vorn::equals_ignoring_ascii_case(*text, "checker")) checker = true;
  }
  if (!checker) return std::nullopt;
  // Text items of code 300 steer which slot a colour goes to. With 300 "map1", 420 = 255, 300
  // "map2", 420 = 10, 300 "mapper", 420 = 7, the colours become 255 and 10; the 7 is skipped
  // because "mapper" disarms. Other texts leave the state alone.
  bool armed = false;
  int slot = 0;
  std::optional<int32_t> colors[2];
  for (const DataItem& item : record.items) {
    if (item.code == 300) {
      const auto* text = std::get_if<std::string>(&item.value);
      if (text == nullptr) continue;
      if (vorn::equals_ignoring_ascii_case(*text, "map1")) {
        armed = true;
        slot = 0;
      } else if (vorn::equals_ignoring_ascii_case(*text, "map2")) {
        armed = true;
        slot = 1;
      } else if (vorn::equals_ignoring_ascii_case(*text, "mapper")) {
        armed = false;
      }
    } else if (item.code == 420 && armed) {
      if (auto value = color_item_value(item)) colors[slot] = *value;
    }
  }
  // Both colours are required; a record with one of them gives no map rather than a half-filled
  // one.
  if (!colors[0] || !colors[1]) return std::nullopt;
  ProceduralMap map;
  map.first.value = *colors[0];
  map.second.value = *colors[1];
  return map;
}

}  // namespace

// Copies data from extension records into the attributes and materials they belong to. Each kind
// is gathered first and applied afterwards, and the sorted keys make the result independent of
// hash order.
void CadDocument::restore_extension_record_data() {
  const std::vector<uint64_t> keys = objects.sorted_keys();

  // Pass 1: attribute tags kept under "ACAD_MLATT".
  std::unordered_map<uint64_t, std::string> tags;
  for (uint64_t key : keys) {
    const auto* dictionary = objects.find_as<Dictionary>(key);
    if (dictionary == nullptr) continue;
    const DictionaryEntry* entry = first_entry_named(*dictionary, "ACAD_MLATT");
    if (entry == nullptr) continue;
    const auto* record = objects.find_as<XRecord>(entry->handle);
    if (record == nullptr || record->record_flag != 1 || record->items.empty()) continue;
    for (const DataItem& item : record->items) {
      // An item of code 1 ends the search, so a tag counts only if its code 2 text comes before
      // it.
      if (item.code == 1) break;
      const auto* text = std::get_if<std::string>(&item.value);
      if (item.code == 2 && text != nullptr) {
        // The dictionary's owner is the attribute, so the tag is filed under the attribute's
        // handle. If two dictionaries share an owner, the one with the higher key wins.
        tags[dictionary->common.owner] = *text;
        break;
      }
    }
  }
  // Without any tags the entities are not touched and stay shared.
  if (!tags.empty()) {
    for (SharedEntity& slot : entities) {
      CadEntity& entity = make_entity_unique(slot);
      if (auto* insert = entity.get_if<Insert>()) {
        for (Attrib& attribute : insert->attributes) {
          auto it = tags.find(attribute.common.handle);
          if (it != tags.end()) attribute.tag = it->second;
        }
      } else if (auto* definition = entity.get_if<AttDef>()) {
        auto it = tags.find(definition->common.handle);
        if (it != tags.end()) definition->tag = it->second;
      }
    }
  }

  // Pass 2: advanced settings and two-colour procedural maps.
  std::unordered_map<uint64_t, std::vector<DataItem>> advanced;
  // An ordered map, since std::pair has no standard hash. The key is the dictionary's handle with
  // the channel number, which pass 3 looks up through the material.
  std::map<std::pair<uint64_t, int>, ProceduralMap> procedural;
  for (uint64_t key : keys) {
    const auto* dictionary = objects.find_as<Dictionary>(key);
    if (dictionary == nullptr || dictionary->entries.empty()) continue;
    if (const DictionaryEntry* entry = first_entry_named(*dictionary, "ADVMATERIAL")) {
      if (const auto* record = objects.find_as<XRecord>(entry->handle)) advanced[key] = record->items;
    }
    for (int channel = 0; channel < 7; ++channel) {
      const DictionaryEntry* entry = first_entry_named(*dictionary, kChannelNames[channel]);
      if (entry == nullptr) continue;
      const auto* record = objects.find_as<XRecord>(entry->handle);
      if (record == nullptr || record->items.empty()) continue;
      if (auto map = checker_map(*record)) procedural[{key, channel}] = *map;
    }
  }

  // Pass 3: materials.
  if (advanced.empty() && procedural.empty()) return;
  for (uint64_t key : keys) {
    const auto* material = objects.find_as<Material>(key);
    if (material == nullptr || !material->common.extension_dictionary) continue;
    // This handle joins the passes: pass 2 filed its findings under the dictionary, and the
    // material names that dictionary as its own.
    const uint64_t dictionary_handle = *material->common.extension_dictionary;
    auto advanced_it = advanced.find(dictionary_handle);
    bool has_map = false;
    for (int channel = 0; channel < 7 && !has_map; ++channel) has_map = procedural.count({dictionary_handle, channel});
    // Materials with nothing to restore are skipped before mutable access is requested.
    if (advanced_it == advanced.end() && !has_map) continue;
    // The pointer can be dereferenced at once because find_as has just found a Material under this
    // key.
    Material& changed = *objects.find_mut_as<Material>(key);
    if (advanced_it != advanced.end()) {
      changed.has_advanced_settings = true;
      for (const DataItem& item : advanced_it->second) {
        // At most one of these pointers is set. An item whose type does not fit its code is
        // ignored, and the material keeps the value it had.
        const auto* int16 = std::get_if<int16_t>(&item.value);
        const auto* flag = std::get_if<bool>(&item.value);
        const auto* real = std::get_if<double>(&item.value);
        switch (item.code) {
          case 270: if (int16) changed.value_270 = *int16; break;
          case 272: if (int16) changed.value_272 = *int16; break;
          case 273: if (int16) changed.value_273 = *int16; break;
          case 290: if (flag) changed.value_290 = *flag; break;
          case 293: if (flag) changed.value_293 = *flag; break;
          // Codes 460 to 463 hold a hundred times the field's value, so 50.0 becomes 0.5. Code 464
          // is taken over unscaled.
          case 460: if (real) changed.value_460 = *real / 100.0; break;
          case 461: if (real) changed.value_461 = *real / 100.0; break;
          case 462: if (real) changed.value_462 = *real / 100.0; break;
          case 463: if (real) changed.value_463 = *real / 100.0; break;
          case 464: if (real) changed.value_464 = *real; break;
          default: break;
        }
      }
    }
    for (int channel = 0; channel < 7; ++channel) {
      auto it = procedural.find({dictionary_handle, channel});
      if (it != procedural.end()) changed.channels[static_cast<size_t>(channel)].procedural = it->second;
    }
  }
}

// ---------------------------------------------------------------------------
// Evaluation graphs of solid histories
// ---------------------------------------------------------------------------

const std::optional<uint64_t>* history_handle_of(const CadEntity& entity) {
  // The result points into the entity and must not outlive it. Null means the kind has no history
  // field; an empty optional or a 0 behind the pointer means the field exists but names no
  // history.
  if (const auto* solid = entity.get_if<Solid3D>()) return &solid->history_handle;
  if (const auto* region = entity.get_if<Region>()) return &region->history_handle;
  if (const auto* body = entity.get_if<Body>()) return &body->history_handle;
  if (const auto* surface = entity.get_if<Surface>()) return &surface->history_handle;
  return nullptr;
}

namespace {

// A node's id: its expression id when 1 or more, else its history id; the
// empty node kind has none.
std::optional<int32_t> node_id(const ShHistoryNode& node) {
  if (node.node_kind == 0) return std::nullopt;
  // With expression id 3 and history id 7 the id is 3; with expression id 0 it is 7. The result
  // can still be below 1, which order_history_nodes rejects.
  return node.expression_id >= 1 ? node.expression_id : node.history_id;
}

const BlockEvaluationObject* as_solid_history(const ObjectMap& objects, uint64_t handle) {
  const auto* object = objects.find_as<BlockEvaluationObject>(handle);
  if (object == nullptr || object->sub_kind != BlockEvaluationObject::kShHistory || !object->history) return nullptr;
  return object;
}

}  // namespace

// Goes from the entity to its history object and gathers the nodes whose owner chain reaches that
// history. Yields nothing if the entity, its history handle or the history object is missing; a
// history without nodes still gives a view.
std::optional<SolidHistoryView> CadDocument::solid_history_view(uint64_t entity_handle) const {
  const CadEntity* found = entity(entity_handle);
  if (found == nullptr) return std::nullopt;
  const std::optional<uint64_t>* history_handle = history_handle_of(*found);
  if (history_handle == nullptr || !history_handle->has_value() || **history_handle == 0) return std::nullopt;
  const uint64_t history = **history_handle;
  const BlockEvaluationObject* history_object = as_solid_history(objects, history);
  if (history_object == nullptr) return std::nullopt;

  struct Collected {
    uint64_t handle;
    const ShHistoryNode* node;
  };
  std::vector<Collected> collected;
  for (const auto& [key, object] : objects) {
    const auto* evaluation = object.as<BlockEvaluationObject>();
    if (evaluation == nullptr || evaluation->sub_kind != BlockEvaluationObject::kShHistoryNode ||
        !evaluation->history_node) {
      continue;
    }
    uint64_t current = evaluation->common.owner;
    bool belongs = current == history;
    // A node need not be owned by the history directly, so its owners are climbed. The limit of 16
    // steps ends loops such as A owned by B owned by A, which the self-owner test does not catch.
    for (int step = 0; step < 16 && !belongs; ++step) {
      auto owner = object_owner(current);
      if (!owner || *owner == 0 || *owner == current) break;
      if (*owner == history) belongs = true;
      current = *owner;
    }
    if (belongs) collected.push_back({key, &*evaluation->history_node});
  }
  // Nodes of the empty kind go last, the others are ordered by history id, and ties by handle. The
  // handle makes the order total, so it does not depend on how the object map is iterated.
  std::sort(collected.begin(), collected.end(), [](const Collected& a, const Collected& b) {
    bool a_empty = a.node->node_kind == 0;
    bool b_empty = b.node->node_kind == 0;
    if (a_empty != b_empty) return b_empty;
    if (!a_empty && a.node->history_id != b.node->history_id) return a.node->history_id < b.node->history_id;
    return a.handle < b.handle;
  });
  SolidHistoryView view;
  view.history = history;
  view.graph = history_object->history->graph;
  const auto* graph = objects.find_as<BlockEvaluationObject>(view.graph);
  // The graph handle is passed on even if it leads nowhere; this flag tells whether an evaluation
  // graph really is stored there.
  view.graph_exists = graph != nullptr && graph->sub_kind == BlockEvaluationObject::kEvaluationGraph;
  for (const Collected& c : collected) view.nodes.push_back(c.handle);
  return view;
}

// Follows the links from the head node and returns copies of the nodes in reverse. With head id 3
// and links 3 to 2, 2 to 1 and 1 to 0, the walk meets 3, 2, 1 and the result is 1, 2, 3.
std::optional<std::vector<BlockEvaluationObject>> CadDocument::order_history_nodes(uint64_t entity_handle) const {
  auto view = solid_history_view(entity_handle);
  if (!view) return std::nullopt;
  const BlockEvaluationObject* history = as_solid_history(objects, view->history);
  if (history == nullptr) return std::nullopt;
  const int32_t head_id = history->history->number_92;

  std::vector<const BlockEvaluationObject*> nodes;
  for (uint64_t handle : view->nodes) {
    if (const BlockEvaluationObject* node = history_node(handle)) nodes.push_back(node);
  }
  // The only node with this id, or null when there is none or more than one.
  auto unique_with_id = [&nodes](int32_t id) -> const BlockEvaluationObject* {
    const BlockEvaluationObject* found = nullptr;
    for (const BlockEvaluationObject* node : nodes) {
      if (node_id(*node->history_node) != std::optional<int32_t>(id)) continue;
      // A second node with the same id makes the link ambiguous, so the whole ordering is given up
      // instead of picking one.
      if (found != nullptr) return nullptr;
      found = node;
    }
    return found;
  };
  const BlockEvaluationObject* current = unique_with_id(head_id);
  if (current == nullptr) return std::nullopt;
  std::unordered_set<int32_t> seen;
  std::vector<BlockEvaluationObject> chain;
  while (true) {
    std::optional<int32_t> id = node_id(*current->history_node);
    // Ids below 1 are refused, and an id met twice means the links form a loop, which would
    // otherwise never end.
    if (!id || *id < 1 || !seen.insert(*id).second) return std::nullopt;
    chain.push_back(*current);
    int32_t link = current->history_node->value.id;
    if (link <= 0) break;
    current = unique_with_id(link);
    // A link to a missing or ambiguous id gives no result at all, never a partial chain.
    if (current == nullptr) return std::nullopt;
  }
  std::reverse(chain.begin(), chain.end());
  return chain;
}

// Returns the view unchanged if the graph exists; otherwise builds a linear graph over the ordered
// nodes and attaches it to the history. The checks that can fail come before take_handle, so a
// refused call leaves the document as it was.
std::optional<SolidHistoryView> CadDocument::ensure_evaluation_graph_classes(uint64_t entity_handle) {
  auto view = solid_history_view(entity_handle);
  if (!view) return std::nullopt;
  if (view->graph_exists) return view;
  auto chain = order_history_nodes(entity_handle);
  // The chain must cover every node of the view. A node off the chain, or one of the empty kind,
  // which has no id, makes the counts differ.
  if (!chain || chain->size() != view->nodes.size()) return std::nullopt;
  std::vector<uint64_t> handles;
  // The chain holds copies, so each node is matched by id to the handle it is stored under. The
  // handles keep the chain's order, which becomes the order of the graph.
  for (const BlockEvaluationObject& node : *chain) {
    std::optional<int32_t> id = node_id(*node.history_node);
    uint64_t match = 0;
    for (uint64_t handle : view->nodes) {
      const BlockEvaluationObject* candidate = history_node(handle);
      if (candidate != nullptr && node_id(*candidate->history_node) == id) {
        match = handle;
        break;
      }
    }
    if (match == 0) return std::nullopt;
    handles.push_back(match);
  }

  const uint64_t graph_handle = take_handle();
  const auto n = static_cast<int32_t>(handles.size());
  EvalGraph graph;
  for (int32_t i = 0; i < n; ++i) {
    EvalGraphNode node;
    node.handle = handles[static_cast<size_t>(i)];
    // Edge i runs from node i to node i + 1, so node i is entered by edge i - 1 and left by edge
    // i, with -1 for none. For three nodes the entering edges are -1, 0, 1 and the leaving ones 0,
    // 1, -1.
    node.in_edges[0] = node.in_edges[1] = i - 1;
    node.out_edges[0] = node.out_edges[1] = i == n - 1 ? -1 : i;
    node.index = i;
    node.flags = 32;
    // For the last node this is n, one past the highest node index.
    node.next = i + 1;
    graph.nodes.push_back(node);
  }
  // n nodes need n - 1 edges; a single node gets none.
  for (int32_t i = 0; i + 1 < n; ++i) {
    EvalGraphEdge edge;
    edge.index = i;
    edge.from = i;
    edge.to = i + 1;
    graph.edges.push_back(edge);
  }
  graph.counter_96 = n;
  graph.counter_97 = n;
  // The class is registered once per document, however many histories receive a graph.
  if (!classes.contains("ACAD_EVALUATION_GRAPH")) {
    insert_class(classes, DxfClass::make("ACAD_EVALUATION_GRAPH", "AcDbEvalGraph"));
  }
  BlockEvaluationObject object = BlockEvaluationObject::make("ACAD_EVALUATION_GRAPH", "AcDbEvalGraph");
  object.sub_kind = BlockEvaluationObject::kEvaluationGraph;
  object.graph = std::move(graph);
  object.common.handle = graph_handle;
  object.common.owner = view->history;
  objects.insert(graph_handle, std::move(object));
  if (auto* history = objects.find_mut_as<BlockEvaluationObject>(view->history);
      history != nullptr && history->sub_kind == BlockEvaluationObject::kShHistory && history->history) {
    history->history->graph = graph_handle;
    // order_history_nodes starts its walk from number_92, so the chain has to be read before this
    // assignment.
    history->history->number_92 = n;
  }
  // The view is built anew because the one from the start still holds the old graph handle and a
  // false graph_exists.
  return solid_history_view(entity_handle);
}

}  // namespace kestrand
