#include "support/private_dictionaries.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "objects/handle_remap.h"
#include "support/dictionary_names.h"
#include "support/loft_roundtrip.h"
#include "vorn/base/text.h"

namespace kestrand {
namespace {

bool names_handle(const std::vector<DictionaryEntry>& entries, std::uint64_t handle) {
  return std::any_of(entries.begin(), entries.end(), [handle](const DictionaryEntry& e) { return e.handle == handle; });
}

bool owned_by(const CadDocument& document, std::uint64_t handle, std::uint64_t owner) {
  const std::optional<std::uint64_t> found = document.object_owner(handle);
  return found && *found == owner;
}

// The kinds a deep copy can make.
bool copyable_kind(ObjectKind kind) {
  return kind == ObjectKind::Dictionary || kind == ObjectKind::XRecord || kind == ObjectKind::DictionaryVariable ||
         kind == ObjectKind::Field || kind == ObjectKind::FieldList;
}

// One deep copy: the memo of records copied so far and the records known to
// be refused. A record is refused for good when its walk meets one that is
// missing or of a kind no copy makes (unlike a chain too deep, which depends on
// the depth where it is met): each record on the way there reaches it too, and
// none of them is ever copied, so a later walk stops at any of them at once.
struct CopyRun {
  CloneMemo& memo;
  std::unordered_set<std::uint64_t> refused;
};

// Whether everything the record owns can be copied, walked depth first with an
// explicit stack so a deep or cyclic chain cannot exhaust the call stack. A
// record already in the memo was copied (or is being copied) after its own walk
// passed, and a copy takes it from the memo, so the walk does not enter it
// again: records shared by many owners are walked once, not once per owner.
bool can_copy(const CadDocument& document, std::uint64_t source, int depth, CopyRun& run) {
  struct Step {
    std::uint64_t handle;
    int level;
    std::uint64_t from;
  };
  std::vector<Step> stack{{source, depth, source}};
  // Record -> the record the walk came from.
  std::unordered_map<std::uint64_t, std::uint64_t> came_from;
  // Marks the record and the walk's way back to the source as refused.
  const auto refuse = [&](std::uint64_t handle) {
    for (;;) {
      run.refused.insert(handle);
      if (handle == source) return false;
      handle = came_from.at(handle);
    }
  };
  while (!stack.empty()) {
    const auto [handle, level, from] = stack.back();
    stack.pop_back();
    if (handle != source && run.memo.contains(handle)) continue;
    if (!came_from.try_emplace(handle, from).second) continue;
    if (level > kMaxCloneDepth) return false;
    if (run.refused.contains(handle)) return refuse(handle);
    if (const auto x = document.extension_dictionary_handle(handle)) stack.push_back({*x, level + 1, handle});
    const CadObject* object = document.objects.find(handle);
    if (object == nullptr) return refuse(handle);
    if (const auto* dictionary = object->as<Dictionary>()) {
      if (dictionary->common.extension_dictionary) {
        stack.push_back({*dictionary->common.extension_dictionary, level + 1, handle});
      }
    } else if (const auto* record = object->as<XRecord>()) {
      // No values-edited test: every XRECORD read or made here has its values set.
      for (const std::uint64_t h : xrecord_referenced_handles(*record)) {
        if (owned_by(document, h, handle)) stack.push_back({h, level + 1, handle});
      }
      if (record->common.extension_dictionary) stack.push_back({*record->common.extension_dictionary, level + 1, handle});
    } else if (const auto* field = object->as<Field>()) {
      for (const std::uint64_t h : field->child_handles) stack.push_back({h, level + 1, handle});
    } else if (const auto* list = object->as<FieldList>()) {
      for (const std::uint64_t h : list->field_handles) {
        if (owned_by(document, h, handle)) stack.push_back({h, level + 1, handle});
      }
    } else if (object->kind() != ObjectKind::DictionaryVariable) {
      return refuse(handle);
    }
  }
  return true;
}

bool dictionary_is_shared(const CadDocument& document, std::uint64_t record, std::uint64_t dictionary) {
  for (const SharedEntity& entity : document.entities) {
    if (!entity || entity->kind() == EntityKind::Block || entity->kind() == EntityKind::BlockEnd) continue;
    const CadEntityCommon& common = entity->common();
    if (common.handle != record && common.extension_dictionary == dictionary) return true;
  }
  for (const auto& [key, object] : document.objects) {
    if (key == record) continue;
    if (document.extension_dictionary_handle(key) == dictionary) return true;
    const auto* evaluation = object.as<BlockEvaluationObject>();
    if (evaluation != nullptr && evaluation->common.extension_dictionary == dictionary) return true;
  }
  return std::any_of(document.record_xdictionaries.begin(), document.record_xdictionaries.end(),
                     [&](const auto& pair) { return pair.first != record && pair.second == dictionary; });
}

bool listable_entity(const SharedEntity& entity) {
  return entity && entity->kind() != EntityKind::Block && entity->kind() != EntityKind::BlockEnd;
}

}  // namespace

void DictionaryUseIndex::add_holder(std::uint64_t dictionary, Holder holder) {
  std::vector<Holder>& list = m_holders[dictionary];
  if (!list.empty() && list.back().key == holder.key && list.back().via == holder.via) return;
  list.push_back(holder);
}

void DictionaryUseIndex::index_object(const CadDocument& document, std::uint64_t key) {
  const CadObject* object = document.objects.find(key);
  if (object == nullptr) return;
  if (const auto named = document.extension_dictionary_handle(key)) add_holder(*named, {key, Via::Object});
  const auto* evaluation = object->as<BlockEvaluationObject>();
  if (evaluation != nullptr && evaluation->common.extension_dictionary) {
    add_holder(*evaluation->common.extension_dictionary, {key, Via::Object});
  }
  if (const auto* dictionary = object->as<Dictionary>()) {
    if (object->handle() != key) m_dictionaries_by_field[object->handle()].push_back(key);
    for (const DictionaryEntry& entry : dictionary->entries) {
      std::vector<std::uint64_t>& list = m_listed_by[entry.handle];
      if (list.empty() || list.back() != key) list.push_back(key);
    }
  }
}

void DictionaryUseIndex::build(const CadDocument& document) {
  m_holders.clear();
  m_entity_positions.clear();
  m_dictionaries_by_field.clear();
  m_listed_by.clear();
  m_built = true;
  m_entity_count = document.entities.size();
  for (std::size_t i = 0; i < document.entities.size(); ++i) {
    const SharedEntity& entity = document.entities[i];
    if (!entity) continue;
    m_entity_positions[entity->common().handle].push_back(i);
    if (listable_entity(entity) && entity->common().extension_dictionary) {
      add_holder(*entity->common().extension_dictionary, {i, Via::Entity});
    }
  }
  for (const auto& [key, object] : document.objects) index_object(document, key);
  for (const auto& [key, dictionary] : document.record_xdictionaries) add_holder(dictionary, {key, Via::RecordMap});
}

bool DictionaryUseIndex::holds(const CadDocument& document, const Holder& holder, std::uint64_t dictionary,
                               std::uint64_t& record_key) const {
  switch (holder.via) {
    case Via::Entity: {
      if (holder.key >= document.entities.size()) return false;
      const SharedEntity& entity = document.entities[holder.key];
      if (!listable_entity(entity) || entity->common().extension_dictionary != dictionary) return false;
      record_key = entity->common().handle;
      return true;
    }
    case Via::Object: {
      const CadObject* object = document.objects.find(holder.key);
      if (object == nullptr) return false;
      const auto* evaluation = object->as<BlockEvaluationObject>();
      if (document.extension_dictionary_handle(holder.key) != dictionary &&
          (evaluation == nullptr || evaluation->common.extension_dictionary != dictionary)) {
        return false;
      }
      record_key = holder.key;
      return true;
    }
    case Via::RecordMap: {
      const auto it = document.record_xdictionaries.find(holder.key);
      if (it == document.record_xdictionaries.end() || it->second != dictionary) return false;
      record_key = holder.key;
      return true;
    }
  }
  return false;
}

bool DictionaryUseIndex::shared(const CadDocument& document, std::uint64_t record, std::uint64_t dictionary) {
  if (!m_built || document.entities.size() != m_entity_count) build(document);
  // The candidates still naming the dictionary; the ones that no longer do
  // are dropped, so each stale candidate is looked at once.
  if (const auto it = m_holders.find(dictionary); it != m_holders.end()) {
    std::vector<Holder>& list = it->second;
    for (std::size_t i = 0; i < list.size();) {
      std::uint64_t who = 0;
      if (!holds(document, list[i], dictionary, who)) {
        list[i] = list.back();
        list.pop_back();
        continue;
      }
      if (who != record) return true;
      ++i;
    }
  }
  // A record that finds the dictionary through the owner index is the owner
  // of a dictionary carrying that handle; asked here, so that dictionaries
  // added since the index was built need no report from their owner.
  auto owner_names_it = [&](std::uint64_t key) {
    const CadObject* found = document.objects.find(key);
    if (found == nullptr || found->kind() != ObjectKind::Dictionary || found->handle() != dictionary) return false;
    const std::uint64_t owner = found->owner();
    return owner != record && document.objects.contains(owner) &&
           document.extension_dictionary_handle(owner) == dictionary;
  };
  if (owner_names_it(dictionary)) return true;
  if (const auto it = m_dictionaries_by_field.find(dictionary); it != m_dictionaries_by_field.end()) {
    for (const std::uint64_t key : it->second) {
      if (owner_names_it(key)) return true;
    }
  }
  return false;
}

bool DictionaryUseIndex::listed_elsewhere(const CadDocument& document, std::uint64_t self, std::uint64_t target) {
  if (!m_built || document.entities.size() != m_entity_count) build(document);
  const auto it = m_listed_by.find(target);
  if (it == m_listed_by.end()) return false;
  std::vector<std::uint64_t>& list = it->second;
  for (std::size_t i = 0; i < list.size();) {
    if (list[i] == self) {
      ++i;
      continue;
    }
    const auto* other = document.objects.find_as<Dictionary>(list[i]);
    if (other != nullptr && names_handle(other->entries, target)) return true;
    list[i] = list.back();
    list.pop_back();
  }
  return false;
}

void DictionaryUseIndex::changed(const CadDocument& document, std::uint64_t key) {
  if (!m_built) return;
  if (const auto it = m_entity_positions.find(key); it != m_entity_positions.end()) {
    for (const std::size_t position : it->second) {
      if (position >= document.entities.size()) continue;
      const SharedEntity& entity = document.entities[position];
      if (listable_entity(entity) && entity->common().extension_dictionary) {
        add_holder(*entity->common().extension_dictionary, {position, Via::Entity});
      }
    }
  }
  index_object(document, key);
  if (const auto it = document.record_xdictionaries.find(key); it != document.record_xdictionaries.end()) {
    add_holder(it->second, {key, Via::RecordMap});
  }
}

bool dictionary_contains_name(const CadDocument& document, std::optional<std::uint64_t> dictionary,
                              std::string_view name) {
  if (!dictionary) return false;
  const auto* found = document.objects.find_as<Dictionary>(*dictionary);
  if (found == nullptr) return false;
  return std::any_of(found->entries.begin(), found->entries.end(),
                     [name](const DictionaryEntry& e) { return vorn::equals_ignoring_ascii_case(e.name, name); });
}

void remove_dictionary_entry(CadDocument& document, Dictionary& dictionary, std::string_view name,
                             DictionaryUseIndex* uses) {
  std::optional<std::uint64_t> target;
  std::erase_if(dictionary.entries, [&](const DictionaryEntry& e) {
    if (!vorn::equals_ignoring_ascii_case(e.name, name)) return false;
    if (!target) target = e.handle;
    return true;
  });
  set_name_flag(dictionary, name, false);
  if (!target || names_handle(dictionary.entries, *target)) return;
  const std::uint64_t self = dictionary.common.handle;
  const auto* record = document.objects.find_as<XRecord>(*target);
  if (record == nullptr || record->common.owner != self) return;
  if (uses != nullptr) {
    if (uses->listed_elsewhere(document, self, *target)) return;
  } else {
    for (const auto& [key, object] : document.objects) {
      const auto* other = object.as<Dictionary>();
      if (key != self && other != nullptr && names_handle(other->entries, *target)) return;
    }
  }
  document.objects.remove(*target);
}

namespace {

void copy_entries(CadDocument& document, Dictionary& copy, std::uint64_t source_dictionary, CopyRun& run,
                  int depth);

std::optional<std::uint64_t> copy_owned(CadDocument& document, std::uint64_t source, std::uint64_t new_owner,
                                        CopyRun& run, int depth) {
  if (const auto it = run.memo.find(source); it != run.memo.end()) return it->second;
  if (!can_copy(document, source, depth, run)) return std::nullopt;
  const CadObject* found = document.objects.find(source);
  if (found == nullptr || !copyable_kind(found->kind())) return std::nullopt;
  CadObject copy = *found;
  const std::optional<std::uint64_t> extension = document.extension_dictionary_handle(source);
  const std::uint64_t handle = document.take_handle();
  run.memo.emplace(source, handle);
  copy.set_handle(handle);
  copy.set_owner(new_owner);
  if (auto* dictionary = copy.as<Dictionary>()) {
    copy_entries(document, *dictionary, source, run, depth);
  } else if (auto* record = copy.as<XRecord>()) {
    // The record kept as read carries the source's handle and owner.
    record->stored_record.reset();
    for (const std::uint64_t h : xrecord_referenced_handles(*record)) {
      if (owned_by(document, h, source)) copy_owned(document, h, handle, run, depth + 1);
    }
    if (record->common.extension_dictionary) {
      copy_owned(document, *record->common.extension_dictionary, handle, run, depth + 1);
    }
  } else if (const auto* field = copy.as<Field>()) {
    for (const std::uint64_t h : field->child_handles) copy_owned(document, h, handle, run, depth + 1);
  } else if (const auto* list = copy.as<FieldList>()) {
    for (const std::uint64_t h : list->field_handles) {
      if (owned_by(document, h, source)) copy_owned(document, h, handle, run, depth + 1);
    }
  }
  if (extension) copy_owned(document, *extension, handle, run, depth + 1);
  document.objects.insert(handle, std::move(copy));
  return handle;
}

void copy_entries(CadDocument& document, Dictionary& copy, std::uint64_t source_dictionary, CopyRun& run,
                  int depth) {
  const bool hard_owner = copy.hard_owner != 0;
  copy.hard_owner = 0;
  // The hard-owned names are set entry by entry, but kept aside and settled
  // once at the end, so each entry is one look-up instead of scans of the
  // names and of the entries. A name an entry has set answers by that
  // setting; an untouched one by the list as it came.
  std::vector<std::string> listed = std::move(copy.hard_owned_names);
  copy.hard_owned_names.clear();
  std::unordered_set<std::string_view, vorn::AsciiCaseInsensitiveHash, vorn::AsciiCaseInsensitiveEqual> initially(
      listed.begin(), listed.end());
  // Folded name -> the entry that set it last and whether it was copied.
  std::unordered_map<std::string_view, std::pair<std::size_t, bool>, vorn::AsciiCaseInsensitiveHash,
                     vorn::AsciiCaseInsensitiveEqual>
      settings;
  settings.reserve(copy.entries.size());
  // Exact name -> the last copy made for it.
  std::unordered_map<std::string_view, std::uint64_t> copies;
  copies.reserve(copy.entries.size());
  // The entries stay in place while the records are copied (nothing reached
  // from here refers to this copy), so the names can be viewed in them.
  const std::vector<DictionaryEntry>& entries = copy.entries;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const DictionaryEntry& entry = entries[i];
    const auto set = settings.find(std::string_view(entry.name));
    const bool named = set != settings.end() ? set->second.second : initially.contains(std::string_view(entry.name));
    std::optional<std::uint64_t> cloned;
    if (hard_owner || named || owned_by(document, entry.handle, source_dictionary)) {
      cloned = copy_owned(document, entry.handle, copy.common.handle, run, depth + 1);
    }
    if (cloned) copies.insert_or_assign(std::string_view(entry.name), *cloned);
    settings.insert_or_assign(std::string_view(entry.name), std::pair<std::size_t, bool>{i, cloned.has_value()});
  }
  // The names no entry set, as they were, then each set name still copied in
  // its last spelling, in the order of those last settings.
  std::vector<std::string> owned;
  owned.reserve(listed.size() + settings.size());
  for (std::string& name : listed) {
    if (!settings.contains(std::string_view(name))) owned.push_back(std::move(name));
  }
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const auto& [last, copied] = settings.find(std::string_view(entries[i].name))->second;
    if (last == i && copied) owned.push_back(entries[i].name);
  }
  for (DictionaryEntry& entry : copy.entries) {
    if (const auto it = copies.find(std::string_view(entry.name)); it != copies.end()) entry.handle = it->second;
  }
  copy.hard_owned_names = std::move(owned);
  if (copy.common.extension_dictionary) {
    if (const auto cloned =
            copy_owned(document, *copy.common.extension_dictionary, copy.common.handle, run, depth + 1)) {
      copy.common.extension_dictionary = *cloned;
    }
  }
}

}  // namespace

std::optional<std::uint64_t> clone_owned_object(CadDocument& document, std::uint64_t source, std::uint64_t new_owner,
                                                CloneMemo& memo, int depth) {
  CopyRun run{memo, {}};
  return copy_owned(document, source, new_owner, run, depth);
}

void clone_dictionary_entries(CadDocument& document, Dictionary& copy, std::uint64_t source_dictionary,
                              CloneMemo& memo, int depth) {
  CopyRun run{memo, {}};
  copy_entries(document, copy, source_dictionary, run, depth);
}

Dictionary private_extension_dictionary(CadDocument& document, std::uint64_t record,
                                        std::optional<std::uint64_t> extension_dictionary, DictionaryUseIndex* uses) {
  const Dictionary* source =
      extension_dictionary ? document.objects.find_as<Dictionary>(*extension_dictionary) : nullptr;
  if (source == nullptr) {
    Dictionary fresh;
    fresh.common.handle = document.take_handle();
    fresh.common.owner = record;
    return fresh;
  }
  const std::uint64_t shared_handle = *extension_dictionary;
  Dictionary copy = *source;
  const bool shared = uses != nullptr ? uses->shared(document, record, shared_handle)
                                      : dictionary_is_shared(document, record, shared_handle);
  if (!shared && copy.common.owner == record && copy.common.handle != 0) {
    return copy;
  }
  copy.common.extension_dictionary = document.extension_dictionary_handle(shared_handle);
  const std::uint64_t handle = document.take_handle();
  CloneMemo memo{{shared_handle, handle}};
  copy.common.handle = handle;
  copy.common.owner = record;
  clone_dictionary_entries(document, copy, shared_handle, memo, 0);
  // Handles inside the copies still name the source records: point them at
  // the copies.
  for (const auto& [old_handle, new_handle] : memo) {
    if (new_handle == handle) continue;
    CadObject* made = document.objects.find_mut(new_handle);
    if (made != nullptr && copyable_kind(made->kind())) remap_object_handles(*made, memo);
  }
  for (const auto& [old_handle, new_handle] : memo) {
    const std::optional<std::uint64_t> extension = document.extension_dictionary_handle(old_handle);
    if (!extension) continue;
    if (const auto it = memo.find(*extension); it != memo.end()) document.record_xdictionaries[new_handle] = it->second;
  }
  for (DictionaryEntry& entry : copy.entries) remap_handle(memo, entry.handle);
  remap_handles(memo, copy.common.reactors);
  if (uses != nullptr) {
    for (const auto& [old_handle, new_handle] : memo) uses->changed(document, new_handle);
  }
  return copy;
}

}  // namespace kestrand
