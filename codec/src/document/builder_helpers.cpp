// Lookup maps and numbering helpers of the document builders.
#include "document/builder_helpers.h"

#include <string_view>

#include "tables/name_key.h"

namespace kestrand {

namespace {

// Should two entries share a handle, the name of the one met later in table order stands.
template <typename T>
std::unordered_map<uint64_t, std::string> names_by_handle(const Table<T>& table) {
  std::unordered_map<uint64_t, std::string> names;
  names.reserve(table.size());
  for (const auto& entry : table) names.insert_or_assign(entry.second.handle, entry.second.name);
  return names;
}

}  // namespace

std::unordered_map<uint64_t, std::string> dim_style_names_by_handle(const Table<DimStyleRecord>& table) {
  return names_by_handle(table);
}
std::unordered_map<uint64_t, std::string> app_id_names_by_handle(const Table<AppIdRecord>& table) {
  return names_by_handle(table);
}
std::unordered_map<uint64_t, std::string> layer_names_by_handle(const Table<LayerRecord>& table) {
  return names_by_handle(table);
}

// The names come from the dictionary entries, not from the Group objects. Dictionaries are visited
// in handle order, so for a group listed in several of them the name under the highest handle wins
// on every run.
std::unordered_map<uint64_t, std::string> collect_group_names(const ObjectMap& objects) {
  std::unordered_map<uint64_t, std::string> names;
  for (uint64_t key : objects.sorted_keys()) {
    const auto* dictionary = objects.find_as<Dictionary>(key);
    if (dictionary == nullptr) continue;
    for (const DictionaryEntry& entry : dictionary->entries) {
      if (objects.find_as<Group>(entry.handle) != nullptr) names.insert_or_assign(entry.handle, entry.name);
    }
  }
  return names;
}

// A group name replaces a name already held for that handle. The collected map is a temporary that
// lives for the whole loop, so its strings can be moved out.
void collect_owned_handles(std::unordered_map<uint64_t, std::string>& names, const ObjectMap& objects) {
  for (auto& [handle, name] : collect_group_names(objects)) names.insert_or_assign(handle, std::move(name));
}

// Adds to what out already holds. Each object has its own key here, so the order of the walk
// cannot change the result.
void collect_mlinestyle_names(const ObjectMap& objects, std::unordered_map<uint64_t, std::string>& out) {
  for (const auto& [handle, object] : objects) {
    if (const auto* style = object.as<MLineStyle>()) out.insert_or_assign(handle, style->name);
  }
}

// Keeps definitions with an empty file name too, unlike collect_image_definition_file_names, so a
// present handle does not promise a usable path.
void collect_image_def_paths(const ObjectMap& objects, std::unordered_map<uint64_t, std::string>& out) {
  for (const auto& [handle, object] : objects) {
    if (const auto* image = object.as<ImageDefinition>()) out.insert_or_assign(handle, image->file_name);
  }
}

// Compares the handles stored in the styles themselves, not the map keys, and passes over zero
// handles. Taking the minimum makes the answer independent of the map's order.
std::optional<uint64_t> min_standard_mlinestyle_handle(const ObjectMap& objects) {
  std::optional<uint64_t> smallest;
  for (const auto& entry : objects) {
    const MLineStyle* style = entry.second.as<MLineStyle>();
    if (style == nullptr || style->common.handle == 0) continue;
    if (!vorn::equals_ignoring_ascii_case(style->name, "Standard")) continue;
    if (!smallest || style->common.handle < *smallest) smallest = style->common.handle;
  }
  return smallest;
}

// Keyed by block record, which two layouts may share; walking the handles in order makes the
// layout with the highest one win each time.
void map_block_records_to_layouts(const ObjectMap& objects, std::unordered_map<uint64_t, uint64_t>& out) {
  for (uint64_t key : objects.sorted_keys()) {
    if (const auto* layout = objects.find_as<Layout>(key)) out.insert_or_assign(layout->block_record, key);
  }
}

void collect_object_handles(const ObjectMap& objects, std::unordered_set<uint64_t>& out) {
  for (const auto& entry : objects) out.insert(entry.first);
}

void collect_layout_names(const ObjectMap& objects, std::unordered_map<uint64_t, std::string>& out) {
  for (const auto& [handle, object] : objects) {
    if (const auto* layout = object.as<Layout>()) out.insert_or_assign(handle, layout->name);
  }
}

void collect_image_definition_file_names(const ObjectMap& objects, std::unordered_map<uint64_t, std::string>& out) {
  for (const auto& [handle, object] : objects) {
    const auto* definition = object.as<ImageDefinition>();
    if (definition != nullptr && !definition->file_name.empty()) out.insert_or_assign(handle, definition->file_name);
  }
}

void union_handle_sets(const std::unordered_set<uint64_t>& from, std::unordered_set<uint64_t>& into) {
  for (const uint64_t handle : from) into.insert(handle);
}

// The earliest match in entry order counts when names differ only in ASCII case. The pointer leads
// into the dictionary's own entries, so it must not outlive them or a change to the list.
const DictionaryEntry* first_dictionary_entry_named(const Dictionary& dictionary, std::string_view name) {
  for (const DictionaryEntry& entry : dictionary.entries) {
    if (vorn::equals_ignoring_ascii_case(entry.name, name)) return &entry;
  }
  return nullptr;
}

// Dictionaries come from objects, while the records they name are looked up in lookup, which may
// be a different map. The result is keyed by the dictionary's owner, not by the dictionary.
void collect_mlatt_texts(const ObjectMap& objects, const ObjectMap& lookup,
                         std::unordered_map<uint64_t, std::string>& out) {
  // In handle order, so that of two dictionaries of one owner the later
  // handle's text stands on every run.
  for (uint64_t key : objects.sorted_keys()) {
    const auto* dictionary = objects.find_as<Dictionary>(key);
    if (dictionary == nullptr) continue;
    const DictionaryEntry* named = first_dictionary_entry_named(*dictionary, "ACAD_MLATT");
    if (named == nullptr) continue;
    // Only a record whose data decoded completely counts; its cloning flag does not matter.
    const auto* record = lookup.find_as<XRecord>(named->handle);
    if (record == nullptr || !record->has_only_known_codes || record->items.empty()) continue;
    for (const DataItem& item : record->items) {
      // A code 1 item ends the search, so a text counts only if it comes before one: codes 70, 2
      // give the text, codes 1, 2 give none. A code 2 item that holds no string is passed over.
      if (item.code == 1) break;
      const auto* text = std::get_if<std::string>(&item.value);
      if (item.code == 2 && text != nullptr) {
        out.insert_or_assign(dictionary->common.owner, *text);
        break;
      }
    }
  }
}

// Keyed by the dictionary's own handle, so two dictionaries never compete for one place. The items
// are copied, and a record without items still leaves an empty list.
void collect_advmaterial_records(const ObjectMap& objects, const ObjectMap& lookup,
                                 std::unordered_map<uint64_t, std::vector<DataItem>>& out) {
  for (const auto& entry : objects) {
    const auto* dictionary = entry.second.as<Dictionary>();
    if (dictionary == nullptr) continue;
    const DictionaryEntry* named = first_dictionary_entry_named(*dictionary, "ADVMATERIAL");
    if (named == nullptr) continue;
    if (const auto* record = lookup.find_as<XRecord>(named->handle)) out.insert_or_assign(entry.first, record->items);
  }
}

// A block record without viewports still gets an entry with an empty list. Viewports keep the
// order of entity_handles, and handles that resolve to no entity are skipped.
std::unordered_map<uint64_t, std::vector<uint64_t>> viewports_by_block_record(const CadDocument& document) {
  std::unordered_map<uint64_t, std::vector<uint64_t>> out;
  for (const auto& entry : document.block_records) {
    std::vector<uint64_t> viewports;
    for (uint64_t handle : entry.second.entity_handles) {
      const CadEntity* entity = document.entity(handle);
      if (entity != nullptr && entity->kind() == EntityKind::Viewport) viewports.push_back(handle);
    }
    out.insert_or_assign(entry.second.handle, std::move(viewports));
  }
  return out;
}

// Numbers follow the position in handles, and the result is keyed by the viewport entity. A handle
// without a VX record still uses up its number: with start 1 and three handles of which the second
// is unknown, the others get 1 and 3.
std::unordered_map<uint64_t, std::pair<uint16_t, uint8_t>> vx_viewport_numbers(const std::vector<uint64_t>& handles,
                                                                             uint16_t start,
                                                                             const Table<VxRecord>& vx_table) {
  // First VX record per own handle, instead of a scan per listed handle.
  std::unordered_map<uint64_t, const VxRecord*> by_handle;
  // emplace leaves an existing key alone, which is what keeps the first record. The pointers stay
  // valid because the table is not changed here.
  for (const auto& entry : vx_table) by_handle.emplace(entry.second.handle, &entry.second);
  std::unordered_map<uint64_t, std::pair<uint16_t, uint8_t>> out;
  uint16_t counter = start;
  for (uint64_t handle : handles) {
    auto it = by_handle.find(handle);
    if (it != by_handle.end()) {
      const VxRecord& record = *it->second;
      out.insert_or_assign(record.viewport_entity, std::make_pair(counter, static_cast<uint8_t>(record.dwg_flag_1)));
    }
    ++counter;
  }
  return out;
}

// A handle with a known name uses up a number even if it is not anonymous, while an unknown handle
// uses none. From start 5, the names *U, Door and *D give *U5 and *D7, and Door gets no entry.
std::unordered_map<uint64_t, std::string> number_anonymous_blocks(
    const std::vector<uint64_t>& handles, const std::unordered_map<uint64_t, std::string>& names, uint64_t start) {
  std::unordered_map<uint64_t, std::string> out;
  uint64_t counter = start;
  for (uint64_t handle : handles) {
    auto it = names.find(handle);
    if (it == names.end()) continue;
    const std::string& name = it->second;
    // A handle listed twice keeps the number of its first place: once numbered
    // its name is no longer two bytes long.
    if (name.size() == 2 && name[0] == '*') out.try_emplace(handle, name + std::to_string(counter));
    ++counter;
  }
  return out;
}

// Reads hexadecimal in either case with an optional leading plus: +00FF gives 255. A minus sign or
// any other character makes the whole text invalid.
std::optional<uint64_t> parse_record_handle(std::string_view text) {
  if (text.empty() || text == "+" || text == "-") return std::nullopt;
  if (text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  uint64_t value = 0;
  int significant = 0;
  for (char c : text) {
    int digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else if (c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else {
      return std::nullopt;
    }
    // Leading zeros are not counted, so padding may be of any length. Sixteen significant digits
    // fill 64 bits exactly; a seventeenth would push the first one out of value.
    if (significant > 0 || digit != 0) ++significant;
    if (significant > 16) return std::nullopt;
    value = value * 16 + static_cast<uint64_t>(digit);
  }
  return value;
}

// One counter runs through the three lists in turn. Absent records and those with a non-zero flag
// use no number. A repeated key takes its last number: from 0, the keys 7, 8, 7 give 7 the number
// 2 and 8 the number 1.
std::unordered_map<uint32_t, uint32_t> record_ordinals(const std::vector<std::optional<DecodedRecordKey>>& first,
                                                       const std::vector<std::optional<DecodedRecordKey>>& second,
                                                       const std::vector<std::optional<DecodedRecordKey>>& third,
                                                       uint32_t start) {
  std::unordered_map<uint32_t, uint32_t> out;
  uint32_t counter = start;
  for (const auto* run : {&first, &second, &third}) {
    for (const auto& record : *run) {
      if (!record || record->flag != 0) continue;
      out.insert_or_assign(record->key, counter++);
    }
  }
  return out;
}

// Yields a class the first time only; an unknown name and a repeat both come back absent. The
// uppercased name goes into used, so names differing in ASCII case count as one class, and the
// collection's own entry stays unchanged.
std::optional<DxfClass> first_use_of_class(std::string_view name, const ClassCollection& classes,
                                           std::unordered_set<std::string>& used) {
  const DxfClass* found = classes.find(name);
  if (found == nullptr) return std::nullopt;
  DxfClass copy = *found;
  copy.dxf_name = vorn::ascii_uppercase(copy.dxf_name);
  if (!used.insert(copy.dxf_name).second) return std::nullopt;
  return copy;
}

}  // namespace kestrand
