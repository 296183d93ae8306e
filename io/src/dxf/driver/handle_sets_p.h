// Compact sets of handle values for the import. A drawing of a million
// entities keeps a million handles here, so these hold plain 64-bit values:
// a sorted vector for a set built once and then only read, and an
// open-addressing table for the set the entity passes grow as they go.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "vorn/base/arena.h"

namespace vorn::io {

// A set built once (add everything, then seal) and then only searched.
class SortedHandleSet {
 public:
  SortedHandleSet() = default;
  SortedHandleSet(std::initializer_list<std::uint64_t> values) : m_values(values) { seal(); }

  void reserve(std::size_t n) { m_values.reserve(n); }
  void add(std::uint64_t value) { m_values.push_back(value); }
  // Sorts and drops repeats; call after the last add, before any search.
  void seal() {
    // Files mostly list their handles in order: then there is nothing to sort.
    if (!std::is_sorted(m_values.begin(), m_values.end())) std::sort(m_values.begin(), m_values.end());
    m_values.erase(std::unique(m_values.begin(), m_values.end()), m_values.end());
  }
  bool contains(std::uint64_t value) const { return std::binary_search(m_values.begin(), m_values.end(), value); }
  std::size_t size() const { return m_values.size(); }
  bool empty() const { return m_values.empty(); }

 private:
  std::vector<std::uint64_t> m_values;
};

// A growing set of handle values in one flat table (linear probing, at most
// half full). Handle 0 is kept apart because the table marks free slots with it.
// Files number their records one after the other, so a run of 16 consecutive
// handles shares one group of 16 slots (two cache lines) and only the group is
// hashed: adding a file's handles in order touches each line about once
// instead of once per handle.
class HandleTable {
 public:
  HandleTable() = default;
  HandleTable(std::initializer_list<std::uint64_t> values) {
    for (std::uint64_t v : values) insert(v);
  }

  // (unused, true) when the value was new; the second member says whether it was inserted.
  std::pair<std::uint64_t, bool> insert(std::uint64_t value) {
    if (value == 0) {
      const bool fresh = !m_has_zero;
      m_has_zero = true;
      if (fresh) ++m_size;
      return {value, fresh};
    }
    if ((m_size + 1) * 2 > m_slots.size()) grow();
    std::size_t i = slot_of(value);
    while (m_slots[i] != 0) {
      if (m_slots[i] == value) return {value, false};
      i = (i + 1) & (m_slots.size() - 1);
    }
    m_slots[i] = value;
    ++m_size;
    return {value, true};
  }
  bool contains(std::uint64_t value) const {
    if (value == 0) return m_has_zero;
    if (m_slots.empty()) return false;
    for (std::size_t i = slot_of(value);; i = (i + 1) & (m_slots.size() - 1)) {
      if (m_slots[i] == value) return true;
      if (m_slots[i] == 0) return false;
    }
  }
  // Makes room for `count` values in all, so that many inserts never grow the table.
  void reserve(std::size_t count) {
    std::size_t capacity = m_slots.empty() ? kMinSlots : m_slots.size();
    while (count * 2 > capacity) capacity *= 2;
    if (capacity != m_slots.size()) rehash(capacity);
  }
  std::size_t size() const { return m_size; }
  bool empty() const { return m_size == 0; }

 private:
  static constexpr unsigned kGroupBits = 4;
  static constexpr std::size_t kMinSlots = 64;

  std::size_t slot_of(std::uint64_t value) const {
    // Fibonacci hashing of the group spreads the groups over the table; the
    // low bits keep their place inside it.
    const std::uint64_t group = ((value >> kGroupBits) * 0x9E3779B97F4A7C15ull) >> m_shift;
    return static_cast<std::size_t>((group << kGroupBits) | (value & ((1u << kGroupBits) - 1)));
  }
  void grow() { rehash(m_slots.empty() ? kMinSlots : m_slots.size() * 2); }
  void rehash(std::size_t capacity) {
    std::vector<std::uint64_t> old = std::move(m_slots);
    m_slots = {};
    reserve_in_huge_pages(m_slots, capacity);
    m_slots.assign(capacity, 0);
    m_shift = 64 - (static_cast<unsigned>(std::countr_zero(capacity)) - kGroupBits);
    for (std::uint64_t v : old) {
      if (v == 0) continue;
      std::size_t i = slot_of(v);
      while (m_slots[i] != 0) i = (i + 1) & (m_slots.size() - 1);
      m_slots[i] = v;
    }
  }

  std::vector<std::uint64_t> m_slots;
  unsigned m_shift = 64;
  std::size_t m_size = 0;
  bool m_has_zero = false;
};

}  // namespace vorn::io
