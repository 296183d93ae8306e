// HandleIndex: open addressing with linear probing over a power-of-two slot
// array, Fibonacci hashing of each run of 16 handles onto a group of 16 slots,
// erased slots marked and reused; pages for the densely filled runs of 4096
// handles, found through a small open-addressing directory.
#include "document/handle_index.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace kestrand {

namespace {

constexpr std::size_t kMinimumSlots = 16;
static_assert(kMinimumSlots >= (std::size_t{1} << HandleIndex::kGroupBits));

static_assert(sizeof(HandleIndex::Entry) == 16 && alignof(HandleIndex::Entry) <= alignof(std::max_align_t));

// The slot count for `count` entries at a load of at most 7/8.
std::size_t slots_for(std::size_t count) {
  std::size_t slots = kMinimumSlots;
  while (slots - slots / 8 <= count) slots *= 2;
  return slots;
}

// Slot blocks from this size on are mapped in huge pages.
constexpr std::size_t kLargeSlotBlockBytes = std::size_t{2} << 20;

// Handles of one page added in a row before the page is made: a page then
// costs at most twice the table's 16 bytes an entry.
constexpr std::size_t kPageRunLength = HandleIndex::kPageSize / 2;

std::size_t directory_home(std::uint64_t number, std::size_t slots) {
  return static_cast<std::size_t>((number * 0x9E3779B97F4A7C15ull) >> 32) & (slots - 1);
}

}  // namespace

void HandleIndex::make_slot_block(std::size_t slots, std::unique_ptr<std::byte[]>& storage,
                                  vorn::ArenaRef& large_storage, Entry*& entries, std::uint8_t*& states) {
  const std::size_t bytes = slots * (sizeof(Entry) + 1);
  std::byte* block = nullptr;
  if (bytes >= kLargeSlotBlockBytes) {
    large_storage = vorn::ArenaRef::make();
    block = static_cast<std::byte*>(large_storage->allocate(bytes, alignof(Entry)));
    storage.reset();
  } else {
    storage.reset(new std::byte[bytes]);
    block = storage.get();
    large_storage = vorn::ArenaRef();
  }
  entries = reinterpret_cast<Entry*>(block);
  states = reinterpret_cast<std::uint8_t*>(block + slots * sizeof(Entry));
  std::memset(states, 0, slots);
}

HandleIndex::HandleIndex(const HandleIndex& other)
    : m_size(other.m_size),
      m_erased(other.m_erased),
      m_shift(other.m_shift),
      m_directory(other.m_directory),
      m_paged(other.m_paged),
      m_run_page(other.m_run_page),
      m_run_length(other.m_run_length) {
  if (other.m_slots != 0) {
    make_slot_block(other.m_slots, m_storage, m_large_storage, m_entries, m_states);
    m_slots = other.m_slots;
    std::memcpy(m_states, other.m_states, m_slots);
    for (std::size_t slot = 0; slot < m_slots; ++slot) {
      if (m_states[slot] == kUsed) m_entries[slot] = other.m_entries[slot];
    }
  }
  if (!other.m_pages.empty()) {
    m_page_storage = vorn::ArenaRef::make();
    m_pages.reserve(other.m_pages.size());
    for (const Page& page : other.m_pages) {
      auto* entries = static_cast<Entry*>(m_page_storage->allocate(kPageSize * sizeof(Entry), alignof(Entry)));
      std::memcpy(static_cast<void*>(entries), page.entries, kPageSize * sizeof(Entry));
      m_pages.push_back({page.base, entries});
    }
  }
}

HandleIndex::HandleIndex(HandleIndex&& other) noexcept { swap(other); }

HandleIndex& HandleIndex::operator=(const HandleIndex& other) {
  if (this != &other) {
    HandleIndex copy(other);
    swap(copy);
  }
  return *this;
}

HandleIndex& HandleIndex::operator=(HandleIndex&& other) noexcept {
  if (this != &other) {
    HandleIndex taken(std::move(other));
    swap(taken);
  }
  return *this;
}

void HandleIndex::swap(HandleIndex& other) noexcept {
  std::swap(m_storage, other.m_storage);
  std::swap(m_large_storage, other.m_large_storage);
  std::swap(m_entries, other.m_entries);
  std::swap(m_states, other.m_states);
  std::swap(m_slots, other.m_slots);
  std::swap(m_size, other.m_size);
  std::swap(m_erased, other.m_erased);
  std::swap(m_shift, other.m_shift);
  std::swap(m_pages, other.m_pages);
  std::swap(m_directory, other.m_directory);
  std::swap(m_page_storage, other.m_page_storage);
  std::swap(m_paged, other.m_paged);
  std::swap(m_run_page, other.m_run_page);
  std::swap(m_run_length, other.m_run_length);
}

void HandleIndex::clear() {
  HandleIndex empty;
  swap(empty);
}

void HandleIndex::reserve(std::size_t count) {
  const std::size_t slots = slots_for(count);
  if (slots > m_slots) rehash(slots);
}

std::size_t HandleIndex::home_slot(std::uint64_t handle) const { return home_slot_at(handle, m_shift); }

std::size_t HandleIndex::home_slot_at(std::uint64_t handle, unsigned shift) {
  // Handles are mostly consecutive numbers. Each run of 16 of them (the
  // handle without its low four bits) has a group of 16 neighbouring slots,
  // so filling and walking the index goes through memory in order; the
  // multiplication spreads the groups over the table, its top bits choose
  // the group. A table of 16 slots is one group.
  const unsigned group_shift = shift + kGroupBits;
  const std::uint64_t group = group_shift >= 64 ? 0 : ((handle >> kGroupBits) * 0x9E3779B97F4A7C15ull) >> group_shift;
  return static_cast<std::size_t>((group << kGroupBits) | (handle & ((std::uint64_t{1} << kGroupBits) - 1)));
}

bool HandleIndex::used_at(std::size_t slot) const {
  if (slot < m_slots) return m_states[slot] == kUsed;
  const std::size_t offset = slot - m_slots;
  const Page& page = m_pages[offset >> kPageBits];
  const std::size_t index = offset & (kPageSize - 1);
  return page.entries[index].first == page.base + index;
}

HandleIndex::Entry& HandleIndex::entry_at(std::size_t slot) {
  if (slot < m_slots) return m_entries[slot];
  const std::size_t offset = slot - m_slots;
  return m_pages[offset >> kPageBits].entries[offset & (kPageSize - 1)];
}

const HandleIndex::Entry& HandleIndex::entry_at(std::size_t slot) const {
  if (slot < m_slots) return m_entries[slot];
  const std::size_t offset = slot - m_slots;
  return m_pages[offset >> kPageBits].entries[offset & (kPageSize - 1)];
}

std::uint32_t HandleIndex::page_of(std::uint64_t handle) const {
  if (m_pages.empty()) return kNoPage;
  const std::uint64_t number = handle >> kPageBits;
  const std::size_t mask = m_directory.size() - 1;
  for (std::size_t slot = directory_home(number, m_directory.size());; slot = (slot + 1) & mask) {
    const DirectorySlot& entry = m_directory[slot];
    if (entry.page == kNoPage) return kNoPage;
    if (entry.number == number) return entry.page;
  }
}

std::size_t HandleIndex::find_slot(std::uint64_t handle) const {
  // Once a handle's page exists, every entry of its run lives there.
  if (const std::uint32_t page = page_of(handle); page != kNoPage) {
    const std::size_t index = static_cast<std::size_t>(handle & (kPageSize - 1));
    if (m_pages[page].entries[index].first != handle) return slot_end();
    return m_slots + page * kPageSize + index;
  }
  const std::size_t slot = find_table_slot(handle);
  return slot == m_slots ? slot_end() : slot;
}

std::size_t HandleIndex::find_table_slot(std::uint64_t handle) const {
  const std::size_t slots = m_slots;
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
  const std::uint64_t number = handle >> kPageBits;
  std::uint32_t page = page_of(handle);
  if (page == kNoPage) {
    const std::size_t table_slot = find_table_slot(handle);
    if (table_slot != m_slots) return {table_slot, false};
    // A new handle: count the run of additions to its page, and give the
    // run a page of its own once it is half a page long.
    m_run_length = (m_run_length != 0 && m_run_page == number) ? m_run_length + 1 : 1;
    m_run_page = number;
    if (m_run_length < kPageRunLength) return table_slot_for_insert(handle);
    page = make_page(number);
  }
  const std::size_t index = static_cast<std::size_t>(handle & (kPageSize - 1));
  Entry& entry = m_pages[page].entries[index];
  const std::size_t slot = m_slots + page * kPageSize + index;
  if (entry.first == handle) return {slot, false};
  entry = Entry{handle, 0};
  ++m_paged;
  return {slot, true};
}

std::pair<std::size_t, bool> HandleIndex::table_slot_for_insert(std::uint64_t handle) {
  const std::size_t limit = m_slots - m_slots / 8;
  if (m_slots == 0 || m_size + m_erased + 1 > limit) {
    // Grow when the live entries fill half of the table's limit; otherwise
    // erased slots are what fills it, and a rehash of the same size clears them.
    rehash(m_size + 1 > limit / 2 ? std::max(slots_for(m_size + 1), m_slots * 2) : m_slots);
  }
  const std::size_t mask = m_slots - 1;
  std::size_t reuse = m_slots;
  for (std::size_t slot = home_slot(handle);; slot = (slot + 1) & mask) {
    const std::uint8_t state = m_states[slot];
    if (state == kUsed) {
      if (m_entries[slot].first == handle) return {slot, false};
      continue;
    }
    if (state == kErased) {
      if (reuse == m_slots) reuse = slot;
      continue;
    }
    // A free slot ends the probe: the handle is absent.
    if (reuse != m_slots) {
      slot = reuse;
      --m_erased;
    }
    m_states[slot] = kUsed;
    m_entries[slot] = Entry{handle, 0};
    ++m_size;
    return {slot, true};
  }
}

std::uint32_t HandleIndex::make_page(std::uint64_t number) {
  if (!m_page_storage) m_page_storage = vorn::ArenaRef::make();
  auto* entries = static_cast<Entry*>(m_page_storage->allocate(kPageSize * sizeof(Entry), alignof(Entry)));
  const std::uint64_t base = number << kPageBits;
  for (std::size_t index = 0; index < kPageSize; ++index) {
    const std::uint64_t handle = base + index;
    entries[index] = Entry{~handle, 0};
    if (m_size == 0) continue;
    const std::size_t slot = find_table_slot(handle);
    if (slot == m_slots) continue;
    entries[index] = m_entries[slot];
    m_states[slot] = kErased;
    --m_size;
    ++m_erased;
    ++m_paged;
  }
  const auto page = static_cast<std::uint32_t>(m_pages.size());
  m_pages.push_back({base, entries});
  add_to_directory(number, page);
  return page;
}

void HandleIndex::add_to_directory(std::uint64_t number, std::uint32_t page) {
  if ((m_pages.size()) * 2 > m_directory.size()) {
    std::vector<DirectorySlot> grown(std::max<std::size_t>(16, m_directory.size() * 2));
    for (const DirectorySlot& entry : m_directory) {
      if (entry.page == kNoPage) continue;
      std::size_t slot = directory_home(entry.number, grown.size());
      while (grown[slot].page != kNoPage) slot = (slot + 1) & (grown.size() - 1);
      grown[slot] = entry;
    }
    m_directory = std::move(grown);
  }
  std::size_t slot = directory_home(number, m_directory.size());
  while (m_directory[slot].page != kNoPage) slot = (slot + 1) & (m_directory.size() - 1);
  m_directory[slot] = DirectorySlot{number, page};
}

void HandleIndex::erase_at(std::size_t slot) {
  if (slot < m_slots) {
    m_states[slot] = kErased;
    --m_size;
    ++m_erased;
    return;
  }
  Entry& entry = entry_at(slot);
  entry.first = ~entry.first;
  --m_paged;
}

void HandleIndex::rehash(std::size_t slots) {
  if (slots < kMinimumSlots) slots = kMinimumSlots;
  std::unique_ptr<std::byte[]> storage;
  vorn::ArenaRef large_storage;
  Entry* entries = nullptr;
  std::uint8_t* states = nullptr;
  make_slot_block(slots, storage, large_storage, entries, states);
  unsigned shift = 64;
  for (std::size_t s = slots; s > 1; s /= 2) --shift;
  const std::size_t mask = slots - 1;
  for (std::size_t i = 0; i < m_slots; ++i) {
    if (m_states[i] != kUsed) continue;
    std::size_t slot = home_slot_at(m_entries[i].first, shift);
    while (states[slot] != kFree) slot = (slot + 1) & mask;
    states[slot] = kUsed;
    entries[slot] = m_entries[i];
  }
  m_storage = std::move(storage);
  m_large_storage = std::move(large_storage);
  m_entries = entries;
  m_states = states;
  m_slots = slots;
  m_erased = 0;
  m_shift = shift;
}

std::size_t& HandleIndex::at(std::uint64_t handle) {
  const std::size_t slot = find_slot(handle);
  if (slot == slot_end()) throw std::out_of_range("HandleIndex::at: no entity has this handle");
  return entry_at(slot).second;
}

const std::size_t& HandleIndex::at(std::uint64_t handle) const {
  const std::size_t slot = find_slot(handle);
  if (slot == slot_end()) throw std::out_of_range("HandleIndex::at: no entity has this handle");
  return entry_at(slot).second;
}

std::size_t& HandleIndex::operator[](std::uint64_t handle) {
  // The insertion may move the table: the slot is found first, and the entry
  // is looked up in the table as it is afterwards.
  const std::size_t slot = slot_for_insert(handle).first;
  return entry_at(slot).second;
}

std::pair<HandleIndex::iterator, bool> HandleIndex::emplace(std::uint64_t handle, std::size_t position) {
  const auto [slot, inserted] = slot_for_insert(handle);
  if (inserted) entry_at(slot).second = position;
  return {iterator(this, slot), inserted};
}

std::pair<HandleIndex::iterator, bool> HandleIndex::insert_or_assign(std::uint64_t handle, std::size_t position) {
  const auto [slot, inserted] = slot_for_insert(handle);
  entry_at(slot).second = position;
  return {iterator(this, slot), inserted};
}

std::size_t HandleIndex::erase(std::uint64_t handle) {
  const std::size_t slot = find_slot(handle);
  if (slot == slot_end()) return 0;
  erase_at(slot);
  return 1;
}

HandleIndex::iterator HandleIndex::erase(const_iterator at) {
  const std::size_t slot = at.slot();
  if (slot < slot_end() && used_at(slot)) erase_at(slot);
  return iterator(this, slot + 1);
}

}  // namespace kestrand
