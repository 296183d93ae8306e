// ObjectMap: the document's non-graphical objects keyed by handle. Besides the
// hash map it keeps an index from owner handle to the dictionaries that owner
// holds, so the extension-dictionary lookup is a hash lookup, not a scan. The
// index follows every change made through this class; objects changed in
// place through find_mut or for_each_mut are re-indexed on the next query.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

#include "kestrand/objects/cad_object.h"

namespace kestrand {

class ObjectMap {
 public:
  using Map = std::unordered_map<uint64_t, CadObject>;

  ObjectMap() = default;
  ObjectMap(const ObjectMap& other) : m_objects(other.m_objects) { m_all_dirty = true; }
  ObjectMap& operator=(const ObjectMap& other) {
    if (this != &other) {
      m_objects = other.m_objects;
      m_all_dirty = true;
    }
    return *this;
  }
  ObjectMap(ObjectMap&&) = default;
  ObjectMap& operator=(ObjectMap&&) = default;

  const CadObject* find(uint64_t key) const;
  // The object for change; its index entries are refreshed on the next query.
  CadObject* find_mut(uint64_t key);
  bool contains(uint64_t key) const { return m_objects.count(key) != 0; }
  template <typename T>
  const T* find_as(uint64_t key) const {
    const CadObject* object = find(key);
    return object ? object->as<T>() : nullptr;
  }
  template <typename T>
  T* find_mut_as(uint64_t key) {
    CadObject* object = find_mut(key);
    return object ? object->as<T>() : nullptr;
  }

  // Stores the object under the key; returns the object it displaced.
  std::optional<CadObject> insert(uint64_t key, CadObject object);
  std::optional<CadObject> remove(uint64_t key);

  size_t size() const { return m_objects.size(); }
  bool empty() const { return m_objects.empty(); }
  void reserve(size_t count) { m_objects.reserve(count); }
  // Iteration in hash order; use sorted_keys() where order matters.
  Map::const_iterator begin() const { return m_objects.begin(); }
  Map::const_iterator end() const { return m_objects.end(); }
  std::vector<uint64_t> sorted_keys() const;
  // Calls f(key, object) for every object, in ascending key order.
  void for_each_mut(const std::function<void(uint64_t, CadObject&)>& f);

  // The dictionaries owned by `owner`, keys in ascending order.
  std::vector<uint64_t> dictionaries_owned_by(uint64_t owner) const;

  friend bool operator==(const ObjectMap& a, const ObjectMap& b) { return a.m_objects == b.m_objects; }

 private:
  void unindex(uint64_t key) const;
  void index(uint64_t key, const CadObject& object) const;
  void refresh() const;

  Map m_objects;
  // Owner handle -> keys of the dictionaries it owns; key -> the owner indexed.
  mutable std::unordered_map<uint64_t, std::set<uint64_t>> m_dictionaries_by_owner;
  mutable std::unordered_map<uint64_t, uint64_t> m_indexed_owner;
  mutable std::vector<uint64_t> m_dirty;
  mutable bool m_all_dirty = false;
};

}  // namespace kestrand
