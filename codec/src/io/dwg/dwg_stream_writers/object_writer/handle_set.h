// HandleSet: the set of record handles an object writer has written, one flat
// open-addressing table of handles (no node per handle), since a write of a
// large drawing puts every one of its records in it.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace kestrand {

class HandleSet {
 public:
  // The second member tells whether the handle was new, as for the standard sets.
  std::pair<std::uint64_t, bool> insert(std::uint64_t handle) {
    if (handle == 0) {
      const bool added = !m_has_zero;
      m_has_zero = true;
      m_size += added ? 1 : 0;
      return {handle, added};
    }
    if ((m_size + 1) * 4 > m_slots.size() * 3) grow(m_slots.size() * 2);
    std::uint64_t& slot = find_slot(handle);
    if (slot == handle) return {handle, false};
    slot = handle;
    ++m_size;
    return {handle, true};
  }
  template <class Iterator>
  void insert(Iterator first, Iterator last) {
    for (; first != last; ++first) insert(*first);
  }
  std::size_t count(std::uint64_t handle) const {
    if (handle == 0) return m_has_zero ? 1 : 0;
    if (m_slots.empty()) return 0;
    return const_cast<HandleSet*>(this)->find_slot(handle) == handle ? 1 : 0;
  }
  void reserve(std::size_t count) {
    const std::size_t wanted = std::bit_ceil(std::max<std::size_t>(16, count + count / 3 + 1));
    if (wanted > m_slots.size()) grow(wanted);
  }
  bool contains(std::uint64_t handle) const { return count(handle) != 0; }
  std::size_t size() const { return m_size; }
  bool empty() const { return m_size == 0; }

  // Every handle of the set, in no particular order.
  template <class Visit>
  void for_each(Visit&& visit) const {
    if (m_has_zero) visit(std::uint64_t{0});
    for (const std::uint64_t handle : m_slots) {
      if (handle != 0) visit(handle);
    }
  }

 private:
  std::uint64_t& find_slot(std::uint64_t handle) {
    const std::size_t mask = m_slots.size() - 1;
    // A multiplicative hash spreads every handle over the whole table: with
    // the low bits picking the slot, two runs of consecutive handles (those
    // kept and those new from the seed) filled one cluster, and every insert
    // walked it.
    const int bits = std::countr_zero(m_slots.size());
    std::size_t slot = static_cast<std::size_t>((handle * 0x9E3779B97F4A7C15ULL) >> (64 - bits)) & mask;
    while (m_slots[slot] != 0 && m_slots[slot] != handle) slot = (slot + 1) & mask;
    return m_slots[slot];
  }
  void grow(std::size_t slots) {
    std::vector<std::uint64_t> old = std::move(m_slots);
    m_slots.assign(std::max<std::size_t>(16, slots), 0);
    for (const std::uint64_t handle : old) {
      if (handle != 0) find_slot(handle) = handle;
    }
  }

  std::vector<std::uint64_t> m_slots;  // 0 marks a free slot
  std::size_t m_size = 0;
  bool m_has_zero = false;
};

}  // namespace kestrand
