// HandleIndex: the document's map from an entity handle to the entity's place
// in the entity list. Handles of one run of 4096 (a page) that are filled
// densely live in a page of their own, an array indexed by the handle's low
// bits; the others live in an open-addressing table whose entries and slot
// states share one allocation. Adding an entity thus costs no allocation of
// its own (a node-based map costs one per entity), and a drawing whose
// entities carry consecutive handles costs 16 bytes an entity. It reads like
// the standard unordered map for the operations the codec uses (find, count,
// at, [], emplace, erase, iteration over (handle, position) pairs in no
// particular order).
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "vorn/base/arena.h"

namespace kestrand {

class HandleIndex {
 public:
  struct Entry {
    std::uint64_t first = 0;   // the handle
    std::size_t second = 0;    // the position in the entity list
  };

  template <bool Const>
  class Iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = Entry;
    using difference_type = std::ptrdiff_t;
    using pointer = std::conditional_t<Const, const Entry*, Entry*>;
    using reference = std::conditional_t<Const, const Entry&, Entry&>;
    using Owner = std::conditional_t<Const, const HandleIndex, HandleIndex>;

    Iterator() = default;
    Iterator(Owner* owner, std::size_t slot) : m_owner(owner), m_slot(slot) { skip_free(); }
    // A mutable iterator converts to a constant one.
    template <bool OtherConst, class = std::enable_if_t<Const && !OtherConst>>
    Iterator(const Iterator<OtherConst>& other) : m_owner(other.owner()), m_slot(other.slot()) {}

    reference operator*() const { return m_owner->entry_at(m_slot); }
    pointer operator->() const { return &m_owner->entry_at(m_slot); }
    Iterator& operator++() {
      ++m_slot;
      skip_free();
      return *this;
    }
    Iterator operator++(int) {
      Iterator before = *this;
      ++*this;
      return before;
    }
    friend bool operator==(const Iterator& a, const Iterator& b) { return a.m_slot == b.m_slot; }

    Owner* owner() const { return m_owner; }
    std::size_t slot() const { return m_slot; }

   private:
    void skip_free() {
      if (m_owner == nullptr) return;
      const std::size_t end = m_owner->slot_end();
      while (m_slot < end && !m_owner->used_at(m_slot)) ++m_slot;
    }

    Owner* m_owner = nullptr;
    std::size_t m_slot = 0;
  };
  using iterator = Iterator<false>;
  using const_iterator = Iterator<true>;

  HandleIndex() = default;
  HandleIndex(const HandleIndex& other);
  HandleIndex(HandleIndex&& other) noexcept;
  HandleIndex& operator=(const HandleIndex& other);
  HandleIndex& operator=(HandleIndex&& other) noexcept;
  ~HandleIndex() = default;
  void swap(HandleIndex& other) noexcept;

  std::size_t size() const { return m_size + m_paged; }
  bool empty() const { return size() == 0; }
  void clear();
  // Makes room for `count` entries without growing again.
  void reserve(std::size_t count);

  iterator begin() { return iterator(this, 0); }
  iterator end() { return iterator(this, slot_end()); }
  const_iterator begin() const { return const_iterator(this, 0); }
  const_iterator end() const { return const_iterator(this, slot_end()); }

  iterator find(std::uint64_t handle) { return iterator(this, find_slot(handle)); }
  const_iterator find(std::uint64_t handle) const { return const_iterator(this, find_slot(handle)); }
  std::size_t count(std::uint64_t handle) const { return find_slot(handle) != slot_end() ? 1 : 0; }
  bool contains(std::uint64_t handle) const { return count(handle) != 0; }
  // The position of the handle; throws std::out_of_range when it is absent.
  std::size_t& at(std::uint64_t handle);
  const std::size_t& at(std::uint64_t handle) const;
  // The position of the handle, inserted as 0 when absent. The reference
  // stays valid until the next insertion.
  std::size_t& operator[](std::uint64_t handle);
  // Inserts when the handle is absent; the bool says whether it was inserted.
  std::pair<iterator, bool> emplace(std::uint64_t handle, std::size_t position);
  std::pair<iterator, bool> insert_or_assign(std::uint64_t handle, std::size_t position);
  std::size_t erase(std::uint64_t handle);
  // Erases the entry the iterator names; returns the iterator after it.
  iterator erase(const_iterator at);

  // Handles that differ in their low kGroupBits bits only have neighbouring home slots.
  static constexpr unsigned kGroupBits = 4;
  // Handles that differ in their low kPageBits bits only share a page.
  static constexpr unsigned kPageBits = 12;
  static constexpr std::size_t kPageSize = std::size_t{1} << kPageBits;

 private:
  static constexpr std::uint8_t kFree = 0;
  static constexpr std::uint8_t kUsed = 1;
  static constexpr std::uint8_t kErased = 2;

  // A page: the entries of the handles base .. base + kPageSize - 1, the
  // entry of handle base + i at i. An entry is in use when it holds its own
  // handle; a free one holds the complement of it.
  struct Page {
    std::uint64_t base = 0;
    Entry* entries = nullptr;
  };
  // A slot of the page directory, which finds a page by its number (a handle
  // without its low kPageBits bits); `page` indexes m_pages, kNoPage when free.
  struct DirectorySlot {
    std::uint64_t number = 0;
    std::uint32_t page = kNoPage;
  };
  static constexpr std::uint32_t kNoPage = UINT32_MAX;

  // Slots number the table's slots first, then the entries of each page in
  // the order the pages were made.
  std::size_t slot_end() const { return m_slots + m_pages.size() * kPageSize; }
  bool used_at(std::size_t slot) const;
  Entry& entry_at(std::size_t slot);
  const Entry& entry_at(std::size_t slot) const;

  std::size_t home_slot(std::uint64_t handle) const;
  // The home slot in a table whose slot count is 2^(64 - shift).
  static std::size_t home_slot_at(std::uint64_t handle, unsigned shift);
  // The slot holding the handle, or slot_end() when it is absent.
  std::size_t find_slot(std::uint64_t handle) const;
  // The table slot holding the handle, or m_slots when it is absent.
  std::size_t find_table_slot(std::uint64_t handle) const;
  // The index in m_pages of the handle's page, or kNoPage.
  std::uint32_t page_of(std::uint64_t handle) const;
  // The slot of the handle, inserting it (position 0) when absent.
  std::pair<std::size_t, bool> slot_for_insert(std::uint64_t handle);
  std::pair<std::size_t, bool> table_slot_for_insert(std::uint64_t handle);
  // Makes the page of `number` and moves the table's entries of its handles into it.
  std::uint32_t make_page(std::uint64_t number);
  void add_to_directory(std::uint64_t number, std::uint32_t page);
  void erase_at(std::size_t slot);
  void rehash(std::size_t slots);

  // Allocates the block of `slots` entries and `slots` state bytes (states
  // all free) into `storage` or, when it is large, `large_storage`.
  static void make_slot_block(std::size_t slots, std::unique_ptr<std::byte[]>& storage, vorn::ArenaRef& large_storage,
                              Entry*& entries, std::uint8_t*& states);

  // One block: `m_slots` entries, then `m_slots` state bytes. An entry is
  // written only where its state says kUsed; the others are never read. A
  // large block lives alone in an arena of its own, which maps it in huge
  // pages: filling it then costs a few page faults instead of thousands.
  std::unique_ptr<std::byte[]> m_storage;
  vorn::ArenaRef m_large_storage;
  Entry* m_entries = nullptr;
  std::uint8_t* m_states = nullptr;
  std::size_t m_slots = 0;
  std::size_t m_size = 0;  // entries in the table
  std::size_t m_erased = 0;
  unsigned m_shift = 64;

  // The pages, their directory (a power-of-two slot count, at most half
  // full) and the arena their entries live in. A run of handles is given a
  // page once half a page of them was added in a row.
  std::vector<Page> m_pages;
  std::vector<DirectorySlot> m_directory;
  vorn::ArenaRef m_page_storage;
  std::size_t m_paged = 0;  // entries in pages
  std::uint64_t m_run_page = 0;
  std::size_t m_run_length = 0;
};

}  // namespace kestrand
