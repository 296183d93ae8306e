// Table<T>: a name-keyed symbol table of the codec document. Records keep the
// order in which they were added; lookups go by the name's Unicode upper-case
// key, so they ignore letter case. Duplicate names are refused (add), filed
// under a key no lookup matches (add_disambiguated) or replace the record of
// the same name in place (insert).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "kestrand/tables/name_key.h"
#include "vorn/base/result.h"

namespace kestrand {

namespace table_detail {
std::string hex_upper(uint64_t value);
std::string decimal(uint64_t value);
// True when `key` is the key `plain` itself or `plain`, NUL and a suffix.
bool key_fits(std::string_view key, std::string_view plain);
// A number no table has used before, so two tables never share a revision
// unless one is a copy of the other.
uint64_t next_revision();
}  // namespace table_detail

template <typename T>
class Table {
 public:
  using Entry = std::pair<std::string, T>;

  // Handle of the table's own control object; 0 until a reader sets it.
  uint64_t handle = 0;

  const T* get(std::string_view name) const {
    if (m_entries.empty()) return nullptr;
    auto it = m_index.find(name_key(name));
    return it == m_index.end() ? nullptr : &m_entries[it->second].second;
  }
  T* get_mut(std::string_view name) {
    if (m_entries.empty()) return nullptr;
    m_revision = table_detail::next_revision();
    auto it = m_index.find(name_key(name));
    return it == m_index.end() ? nullptr : &m_entries[it->second].second;
  }
  bool contains(std::string_view name) const {
    if (m_entries.empty()) return false;
    return m_index.count(name_key(name)) != 0;
  }
  bool contains_key(const std::string& key) const { return m_index.count(key) != 0; }
  // Position of the record found by name, if any.
  std::optional<size_t> position_of(std::string_view name) const {
    if (m_entries.empty()) return std::nullopt;
    auto it = m_index.find(name_key(name));
    if (it == m_index.end()) return std::nullopt;
    return it->second;
  }

  // Adds the record at the end; a name whose key is taken is refused.
  vorn::Result<void> add(T record) {
    std::string key = name_key(record.name);
    if (m_index.count(key) != 0) {
      return vorn::make_error("Entry '" + record.name + "' already exists in table");
    }
    append(std::move(key), std::move(record));
    return {};
  }

  // Adds the record at the end; when its key is taken it goes under the key,
  // a NUL and a suffix, which lookups by name never match.
  void add_disambiguated(T record) {
    std::string key = name_key(record.name);
    if (m_index.count(key) == 0) {
      append(std::move(key), std::move(record));
      return;
    }
    std::string base = key;
    base.push_back('\0');
    std::string candidate =
        base + (record.handle != 0 ? table_detail::hex_upper(record.handle) : table_detail::decimal(m_entries.size()));
    if (m_index.count(candidate) != 0) {
      // Numbered keys are searched from the number after the last one this
      // prefix took (every one below it is still held: any removal forgets
      // the numbers), so many records of one name and handle cost no search
      // from 1 each.
      std::string prefix = base + table_detail::decimal(record.handle) + "-";
      uint64_t& next = m_next_number[prefix];
      if (next == 0) next = 1;
      for (;; ++next) {
        candidate = prefix + table_detail::decimal(next);
        if (m_index.count(candidate) == 0) break;
      }
      ++next;
    }
    append(std::move(candidate), std::move(record));
  }

  // Replaces the record with the same key in its place, or appends.
  void insert(T record) {
    std::string key = name_key(record.name);
    auto it = m_index.find(key);
    if (it != m_index.end()) {
      m_entries[it->second].second = std::move(record);
      m_revision = table_detail::next_revision();
      return;
    }
    append(std::move(key), std::move(record));
  }

  bool has_stale_keys() const {
    for (const Entry& entry : m_entries) {
      if (!table_detail::key_fits(entry.first, name_key(entry.second.name))) return true;
    }
    return false;
  }

  // Re-keys every entry whose key no longer fits its record's name, keeping
  // every position. Returns (old key, current name) per re-keyed entry.
  std::vector<std::pair<std::string, std::string>> rebuilt() {
    std::vector<size_t> stale;
    for (size_t i = 0; i < m_entries.size(); ++i) {
      if (!table_detail::key_fits(m_entries[i].first, name_key(m_entries[i].second.name))) stale.push_back(i);
    }
    if (!stale.empty()) {
      m_revision = table_detail::next_revision();
      m_next_number.clear();
    }
    std::vector<std::pair<std::string, std::string>> renamed;
    renamed.reserve(stale.size());
    for (size_t position : stale) {
      Entry& entry = m_entries[position];
      std::string old_key = entry.first;
      m_index.erase(old_key);
      std::string key = name_key(entry.second.name);
      if (m_index.count(key) != 0) {
        std::string base = key;
        base.push_back('\0');
        std::string hex = table_detail::hex_upper(entry.second.handle);
        std::string candidate = base + hex;
        for (uint64_t n = 1; m_index.count(candidate) != 0; ++n) {
          candidate = base + hex + "-" + table_detail::decimal(n);
        }
        key = std::move(candidate);
      }
      entry.first = key;
      m_index.emplace(std::move(key), position);
      renamed.emplace_back(std::move(old_key), entry.second.name);
    }
    return renamed;
  }

  // Removes the entry stored under exactly this key; later entries move up.
  bool remove_key(const std::string& key) {
    auto it = m_index.find(key);
    if (it == m_index.end()) return false;
    size_t position = it->second;
    m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(position));
    m_revision = table_detail::next_revision();
    m_next_number.clear();
    reindex();
    return true;
  }

  // Files the records at the end under their names' keys with the result of
  // remove_key then add for each in turn: an entry under one of those keys
  // goes, and of several records of one name the last stays, at its last
  // position. One pass over the table and the records rather than one per record.
  void file_all(std::vector<T> records) {
    if (records.empty()) return;
    std::vector<std::string> keys;
    keys.reserve(records.size());
    for (const T& record : records) keys.push_back(name_key(record.name));
    std::unordered_map<std::string_view, size_t> last;
    last.reserve(keys.size());
    for (size_t i = 0; i < keys.size(); ++i) last[keys[i]] = i;
    std::vector<char> kept(records.size(), 0);
    for (const auto& [key, position] : last) kept[position] = 1;
    std::vector<Entry> entries;
    entries.reserve(m_entries.size() + last.size());
    for (Entry& entry : m_entries)
      if (last.count(entry.first) == 0) entries.push_back(std::move(entry));
    last.clear();
    for (size_t i = 0; i < records.size(); ++i)
      if (kept[i]) entries.emplace_back(std::move(keys[i]), std::move(records[i]));
    m_entries = std::move(entries);
    m_revision = table_detail::next_revision();
    m_next_number.clear();
    reindex();
  }

  // Takes every entry out, leaving the table empty (its handle stays).
  std::vector<Entry> take_entries() {
    std::vector<Entry> taken = std::move(m_entries);
    m_entries.clear();
    m_index.clear();
    m_next_number.clear();
    m_revision = table_detail::next_revision();
    return taken;
  }

  size_t size() const { return m_entries.size(); }
  bool empty() const { return m_entries.empty(); }
  const std::vector<Entry>& entries() const { return m_entries; }
  // Records may be changed through this, but never their keys.
  std::vector<Entry>& entries_mut() {
    m_revision = table_detail::next_revision();
    return m_entries;
  }
  // A record for a change that leaves its name and handle as they are, so
  // indexes built over the table stay valid.
  T& record_keeping_keys(size_t position) { return m_entries[position].second; }
  // Grows with every change that may touch names, handles or positions.
  uint64_t revision() const { return m_revision; }

  auto begin() const { return m_entries.begin(); }
  auto end() const { return m_entries.end(); }

 private:
  void append(std::string key, T record) {
    m_revision = table_detail::next_revision();
    m_index.emplace(key, m_entries.size());
    m_entries.emplace_back(std::move(key), std::move(record));
  }
  void reindex() {
    m_index.clear();
    for (size_t i = 0; i < m_entries.size(); ++i) m_index.emplace(m_entries[i].first, i);
  }

  std::vector<Entry> m_entries;
  std::unordered_map<std::string, size_t> m_index;
  // Per numbered-key prefix of add_disambiguated, the next number to try.
  std::unordered_map<std::string, uint64_t> m_next_number;
  uint64_t m_revision = table_detail::next_revision();
};

}  // namespace kestrand
