// HandleIndex: open addressing with linear probing over a power-of-two slot
// array, Fibonacci hashing of the handle, erased slots marked and reused.
#include "document/handle_index.h"

#include <algorithm>
#include <stdexcept>

namespace kestrand {

namespace {

constexpr std::size_t kMinimumSlots = 16;

// The slot count for `count` entries at a load of at most 7/8.
std::size_t slots_for(std::size_t count) {
  std::size_t slots = kMinimumSlots;
  while (slots - slots / 8 <= count) slots *= 2;
  return slots;
}

}  // namespace

void HandleIndex::clear() {
  m_entries.clear();
  m_states.clear();
  m_size = 0;
  m_erased = 0;
  m_shift = 64;
}

void HandleIndex::reserve(std::size_t count) {
  const std::size_t slots = slots_for(count);
  if (slots > m_states.size()) rehash(slots);
}

std::size_t HandleIndex::home_slot(std::uint64_t handle) const {
  // Handles are mostly consecutive numbers: the multiplication spreads them
  // over the table, the top bits choose the slot.
  return static_cast<std::size_t>((handle * 0x9E3779B97F4A7C15ull) >> m_shift);
}

std::size_t HandleIndex::find_slot(std::uint64_t handle) const {
  const std::size_t slots = m_states.size();
  if (m_size == 0) return slots;
  const std::size_t mask = slots - 1;
  for (std::size_t slot = home_slot(handle), probes = 0; probes < slots; slot = (slot + 1) & mask, ++probes) {
    const std::uint8_t state = m_states[slot];
    if (state == kFree) return slots;
    if (state == kUsed && m_entries[slot].first == handle) return slot;
  }
  return slots;
}

std::pair<std::size_t, bool> HandleIndex::slot_for_insert(std::uint64_t handle) {
  const std::size_t limit = m_states.size() - m_states.size() / 8;
  if (m_states.empty() || m_size + m_erased + 1 > limit) {
    // Grow when the live entries fill half of the table's limit; otherwise
    // erased slots are what fills it, and a rehash of the same size clears them.
    rehash(m_size + 1 > limit / 2 ? std::max(slots_for(m_size + 1), m_states.size() * 2) : m_states.size());
  }
  const std::size_t mask = m_states.size() - 1;
  std::size_t reuse = m_states.size();
  for (std::size_t slot = home_slot(handle);; slot = (slot + 1) & mask) {
    const std::uint8_t state = m_states[slot];
    if (state == kUsed) {
      if (m_entries[slot].first == handle) return {slot, false};
      continue;
    }
    if (state == kErased) {
      if (reuse == m_states.size()) reuse = slot;
      continue;
    }
    // A free slot ends the probe: the handle is absent.
    if (reuse != m_states.size()) {
      slot = reuse;
      --m_erased;
    }
    m_states[slot] = kUsed;
    m_entries[slot] = Entry{handle, 0};
    ++m_size;
    return {slot, true};
  }
}

void HandleIndex::rehash(std::size_t slots) {
  if (slots < kMinimumSlots) slots = kMinimumSlots;
  std::vector<Entry> entries(slots);
  std::vector<std::uint8_t> states(slots, kFree);
  unsigned shift = 64;
  for (std::size_t s = slots; s > 1; s /= 2) --shift;
  const std::size_t mask = slots - 1;
  for (std::size_t i = 0; i < m_states.size(); ++i) {
    if (m_states[i] != kUsed) continue;
    std::size_t slot = static_cast<std::size_t>((m_entries[i].first * 0x9E3779B97F4A7C15ull) >> shift);
    while (states[slot] != kFree) slot = (slot + 1) & mask;
    states[slot] = kUsed;
    entries[slot] = m_entries[i];
  }
  m_entries = std::move(entries);
  m_states = std::move(states);
  m_erased = 0;
  m_shift = shift;
}

std::size_t& HandleIndex::at(std::uint64_t handle) {
  const std::size_t slot = find_slot(handle);
  if (slot == m_states.size()) throw std::out_of_range("HandleIndex::at: no entity has this handle");
  return m_entries[slot].second;
}

const std::size_t& HandleIndex::at(std::uint64_t handle) const {
  const std::size_t slot = find_slot(handle);
  if (slot == m_states.size()) throw std::out_of_range("HandleIndex::at: no entity has this handle");
  return m_entries[slot].second;
}

std::size_t& HandleIndex::operator[](std::uint64_t handle) { return m_entries[slot_for_insert(handle).first].second; }

std::pair<HandleIndex::iterator, bool> HandleIndex::emplace(std::uint64_t handle, std::size_t position) {
  const auto [slot, inserted] = slot_for_insert(handle);
  if (inserted) m_entries[slot].second = position;
  return {iterator(this, slot), inserted};
}

std::pair<HandleIndex::iterator, bool> HandleIndex::insert_or_assign(std::uint64_t handle, std::size_t position) {
  const auto [slot, inserted] = slot_for_insert(handle);
  m_entries[slot].second = position;
  return {iterator(this, slot), inserted};
}

std::size_t HandleIndex::erase(std::uint64_t handle) {
  const std::size_t slot = find_slot(handle);
  if (slot == m_states.size()) return 0;
  m_states[slot] = kErased;
  --m_size;
  ++m_erased;
  return 1;
}

HandleIndex::iterator HandleIndex::erase(const_iterator at) {
  const std::size_t slot = at.slot();
  if (slot < m_states.size() && m_states[slot] == kUsed) {
    m_states[slot] = kErased;
    --m_size;
    ++m_erased;
  }
  return iterator(this, slot + 1);
}

}  // namespace kestrand
