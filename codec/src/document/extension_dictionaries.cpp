// Document services: extension dictionaries and records of objects, owners and
// solid history nodes.
#include <algorithm>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "document/cad_document.h"
#include "document/new_document.h"
#include "tables/name_key.h"

namespace kestrand {

// Finds and creates the extension dictionary of a handle and the named records inside it. The
// lookup asks the entity's own member, then record_xdictionaries, then the object's member, and
// last the owner index. Both ensure methods look first and create only what they do not find,
// while extension_record is the read-only way to a record. Two small queries for owners and solid
// history nodes complete the set.
std::optional<uint64_t> CadDocument::extension_dictionary_handle(uint64_t handle) const {
  if (handle == 0) return std::nullopt;
  if (const CadEntity* found = entity(handle)) {
    const auto& member = found->common().extension_dictionary;
    // A member that is present settles the answer: 0 means no dictionary and the later sources are
    // not asked. Only an absent member lets the search go on.
    if (member.has_value()) {
      if (*member == 0) return std::nullopt;
      return *member;
    }
  }
  if (auto it = record_xdictionaries.find(handle); it != record_xdictionaries.end()) {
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
        // Unlike the two sources above, a 0 here does not end the search; the owner index may
        // still give an answer.
        if (member != nullptr && member->has_value() && **member != 0) return **member;
        break;
      }
      default: break;
    }
    // A dictionary can own ordinary child dictionaries, which the owner index would pass off as
    // its extension dictionary.
    if (object->kind() == ObjectKind::Dictionary) return std::nullopt;
  }
  // The owned dictionary of the lowest key, from the owner index.
  for (uint64_t key : objects.dictionaries_owned_by(handle)) {
    const CadObject* dictionary = objects.find(key);
    if (dictionary != nullptr && dictionary->handle() != 0) return dictionary->handle();
  }
  return std::nullopt;
}

// Repeated calls for the same owner give the same dictionary. The handle must not be 0, because
// the lookup finds nothing for 0 and each call would create another dictionary.
uint64_t CadDocument::ensure_extension_dictionary(uint64_t handle) {
  if (auto existing = extension_dictionary_handle(handle)) return *existing;
  uint64_t dictionary_handle = take_handle();
  Dictionary dictionary;
  dictionary.common.handle = dictionary_handle;
  dictionary.common.owner = handle;
  dictionary.cloning = 1;
  dictionary.hard_owner = 1;
  objects.insert(dictionary_handle, std::move(dictionary));
  // The lookup reads this member before record_xdictionaries, so a 0 left here would hide the new
  // dictionary.
  if (CadEntity* owner = entity_mut(handle)) owner->common_mut().extension_dictionary = dictionary_handle;
  record_xdictionaries[handle] = dictionary_handle;
  return dictionary_handle;
}

// Reuses the record when the first entry of that name, ignoring ASCII case, leads to an XRecord;
// otherwise makes a new one and links it in the dictionary.
uint64_t CadDocument::ensure_extension_record(uint64_t handle, const std::string& name) {
  uint64_t dictionary_handle = ensure_extension_dictionary(handle);
  if (const auto* dictionary = objects.find_as<Dictionary>(dictionary_handle)) {
    for (const DictionaryEntry& entry : dictionary->entries) {
      if (!vorn::equals_ignoring_ascii_case(entry.name, name)) continue;
      if (objects.find_as<XRecord>(entry.handle) != nullptr) return entry.handle;
      break;
    }
  }
  uint64_t record_handle = take_handle();
  XRecord record;
  record.common.handle = record_handle;
  record.common.owner = dictionary_handle;
  record.name = name;
  objects.insert(record_handle, std::move(record));
  if (auto* dictionary = objects.find_mut_as<Dictionary>(dictionary_handle)) {
    auto it = std::find_if(
        dictionary->entries.begin(), dictionary->entries.end(),
        [&name](const DictionaryEntry& entry) { return vorn::equals_ignoring_ascii_case(entry.name, name); });
    // An entry of this name that leads to something else is redirected. Appending a second one
    // would leave the old entry first, and extension_record stops at the first match.
    if (it != dictionary->entries.end()) {
      it->handle = record_handle;
    } else {
      dictionary->entries.push_back({name, record_handle});
    }
  }
  return record_handle;
}

// Gives null when the dictionary, the entry or the record is absent, and also when the first entry
// of that name leads to another type of object.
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

std::optional<uint64_t> CadDocument::object_owner(uint64_t handle) const {
  const CadObject* object = objects.find(handle);
  // An underlay definition gives no owner even though it exists, so an empty result does not prove
  // that the handle is unknown.
  if (object == nullptr || object->kind() == ObjectKind::UnderlayDefinition) return std::nullopt;
  return object->owner();
}

// Gives the whole history-node record (its payload is `history_node`): the solid-history ordering copies records.
const BlockEvaluationObject* CadDocument::history_node(uint64_t handle) const {
  const auto* object = objects.find_as<BlockEvaluationObject>(handle);
  // Both the sub-kind and the payload are checked, so a caller may read history_node from a
  // non-null result without testing it again.
  if (object == nullptr || object->sub_kind != BlockEvaluationObject::kShHistoryNode || !object->history_node) {
    return nullptr;
  }
  return object;
}

}  // namespace kestrand
