// ObjectMap: object storage with the owner-to-dictionary index.
#include "document/object_map.h"

#include <algorithm>

namespace kestrand {

// Stores objects by handle and answers which dictionaries a given owner has, using an index that
// is repaired lazily. Insert and remove update the index at once, while mutable access only
// records that a key may have changed. The next owner query then re-indexes those keys, or
// rebuilds everything if the all-dirty flag is set.
const CadObject* ObjectMap::find(uint64_t key) const {
  auto it = m_objects.find(key);
  return it == m_objects.end() ? nullptr : &it->second;
}

// The caller may change the object's owner through the pointer, so the key is marked before the
// change happens. A query clears that mark, so call this again before editing after one.
CadObject* ObjectMap::find_mut(uint64_t key) {
  auto it = m_objects.find(key);
  if (it == m_objects.end()) return nullptr;
  if (!m_all_dirty) {
    m_dirty.push_back(key);
    // Many changes between two queries: one full rebuild is cheaper.
    if (m_dirty.size() > m_objects.size()) {
      // Repeated keys count too: with three objects, the fourth call since the last refresh
      // switches to a rebuild.
      m_all_dirty = true;
      m_dirty.clear();
    }
  }
  return &it->second;
}

std::optional<CadObject> ObjectMap::insert(uint64_t key, CadObject object) {
  std::optional<CadObject> displaced;
  auto it = m_objects.find(key);
  if (it != m_objects.end()) {
    displaced = std::move(it->second);
    it->second = std::move(object);
  } else {
    it = m_objects.emplace(key, std::move(object)).first;
  }
  if (!m_all_dirty) {
    // The old entry goes first, because the replacement may have another owner or not be a
    // dictionary.
    unindex(key);
    index(key, it->second);
  }
  return displaced;
}

std::optional<CadObject> ObjectMap::remove(uint64_t key) {
  auto it = m_objects.find(key);
  if (it == m_objects.end()) return std::nullopt;
  CadObject object = std::move(it->second);
  m_objects.erase(it);
  if (!m_all_dirty) unindex(key);
  return object;
}

std::vector<uint64_t> ObjectMap::sorted_keys() const {
  std::vector<uint64_t> keys;
  keys.reserve(m_objects.size());
  for (const auto& [key, object] : m_objects) keys.push_back(key);
  std::sort(keys.begin(), keys.end());
  return keys;
}

// Visits a sorted snapshot of the keys. The callback must not remove a key still to be visited, as
// the lookup is not checked, nor query owners, which would clear the flag while edits are still
// coming.
void ObjectMap::for_each_mut(const std::function<void(uint64_t, CadObject&)>& f) {
  m_all_dirty = true;
  m_dirty.clear();
  for (uint64_t key : sorted_keys()) f(key, m_objects.find(key)->second);
}

std::vector<uint64_t> ObjectMap::dictionaries_owned_by(uint64_t owner) const {
  refresh();
  auto it = m_dictionaries_by_owner.find(owner);
  if (it == m_dictionaries_by_owner.end()) return {};
  return std::vector<uint64_t>(it->second.begin(), it->second.end());
}

// Uses the owner remembered at indexing time, since the object may by now have a new owner or be
// gone.
void ObjectMap::unindex(uint64_t key) const {
  auto it = m_indexed_owner.find(key);
  if (it == m_indexed_owner.end()) return;
  auto set_it = m_dictionaries_by_owner.find(it->second);
  if (set_it != m_dictionaries_by_owner.end()) {
    set_it->second.erase(key);
    if (set_it->second.empty()) m_dictionaries_by_owner.erase(set_it);
  }
  m_indexed_owner.erase(it);
}

void ObjectMap::index(uint64_t key, const CadObject& object) const {
  if (object.kind() != ObjectKind::Dictionary) return;
  m_dictionaries_by_owner[object.owner()].insert(key);
  m_indexed_owner[key] = object.owner();
}

void ObjectMap::refresh() const {
  if (m_all_dirty) {
    m_dictionaries_by_owner.clear();
    m_indexed_owner.clear();
    for (const auto& [key, object] : m_objects) index(key, object);
    m_all_dirty = false;
    m_dirty.clear();
    return;
  }
  for (uint64_t key : m_dirty) {
    unindex(key);
    auto it = m_objects.find(key);
    // A key marked dirty and later removed is simply dropped here.
    if (it != m_objects.end()) index(key, it->second);
  }
  m_dirty.clear();
}

}  // namespace kestrand
