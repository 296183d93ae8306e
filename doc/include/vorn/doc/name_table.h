// NameTable: the records of a named table (layers, linetypes, text styles,
// dimension styles, layouts) in table order, looked up by name ignoring ASCII
// case; the first record of a name wins. Small or rarely searched tables are
// scanned; from 128 records on, after 256 scanning lookups an index of
// case-folded names is built once (safely from several reading threads) and
// shared by copies. Every mutable access drops the index.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "vorn/base/text.h"

namespace vorn::doc {

inline constexpr std::size_t kNameIndexMinRecords = 128;
inline constexpr std::uint32_t kNameIndexMinLookups = 256;

namespace detail {

// A one-time cell holding the case-folded name index.
struct NameIndexCell {
  std::once_flag once;
  std::atomic<bool> built{false};
  std::unordered_map<std::string, std::size_t> positions;
};

}  // namespace detail

template <typename T>
class NameTable {
 public:
  NameTable() = default;
  explicit NameTable(std::vector<T> items) : m_items(std::move(items)) {}

  NameTable(const NameTable& other)
      : m_items(other.m_items), m_cell(shared_if_built(other.m_cell)), m_derived(std::atomic_load(&other.m_derived)) {}
  NameTable& operator=(const NameTable& other) {
    if (this != &other) {
      m_items = other.m_items;
      m_cell = shared_if_built(other.m_cell);
      m_derived = std::atomic_load(&other.m_derived);
      m_linear_lookups.store(0, std::memory_order_relaxed);
    }
    return *this;
  }
  NameTable(NameTable&& other) noexcept
      : m_items(std::move(other.m_items)), m_cell(std::move(other.m_cell)), m_derived(std::move(other.m_derived)) {}
  NameTable& operator=(NameTable&& other) noexcept {
    m_items = std::move(other.m_items);
    m_cell = std::move(other.m_cell);
    m_derived = std::move(other.m_derived);
    m_linear_lookups.store(0, std::memory_order_relaxed);
    return *this;
  }

  const std::vector<T>& items() const { return m_items; }
  std::size_t size() const { return m_items.size(); }
  bool empty() const { return m_items.empty(); }
  auto begin() const { return m_items.begin(); }
  auto end() const { return m_items.end(); }
  const T& operator[](std::size_t i) const { return m_items[i]; }

  // Mutable access: drops the index and resets the lookup counter.
  std::vector<T>& items_mut() {
    drop_index();
    return m_items;
  }
  void push_back(T item) { items_mut().push_back(std::move(item)); }
  void drop_index() {
    m_cell.reset();
    m_derived.reset();
    m_linear_lookups.store(0, std::memory_order_relaxed);
  }

  // The position of the first record whose name matches ignoring ASCII case.
  std::optional<std::size_t> find_index(std::string_view name) const {
    if (const auto cell = std::atomic_load(&m_cell); cell && cell->built.load(std::memory_order_acquire))
      return from_index(*cell, name);
    if (m_items.size() >= kNameIndexMinRecords) {
      const std::uint32_t before = m_linear_lookups.fetch_add(1, std::memory_order_relaxed);
      if (before >= kNameIndexMinLookups) return from_index(ensure_index(), name);
    }
    for (std::size_t i = 0; i < m_items.size(); ++i) {
      if (equals_ignoring_ascii_case(m_items[i].name, name)) return i;
    }
    return std::nullopt;
  }
  const T* find(std::string_view name) const {
    const auto i = find_index(name);
    return i ? &m_items[*i] : nullptr;
  }

  // An index a reader derives from the records (such as the layout holding a
  // handle) and keeps with them: copies share it, and it is dropped with the
  // name index on every mutable access, so it never outlives the records it
  // was built from. Readers on several threads may store one each; any one
  // of them is as good as another.
  std::shared_ptr<const void> derived_index() const { return std::atomic_load(&m_derived); }
  void keep_derived_index(std::shared_ptr<const void> index) const { std::atomic_store(&m_derived, std::move(index)); }

  // For tests and diagnostics.
  bool index_built() const {
    const auto cell = std::atomic_load(&m_cell);
    return cell && cell->built.load(std::memory_order_acquire);
  }
  std::uint32_t linear_lookups() const { return m_linear_lookups.load(std::memory_order_relaxed); }

  friend bool operator==(const NameTable& a, const NameTable& b) { return a.m_items == b.m_items; }

 private:
  static std::shared_ptr<detail::NameIndexCell> shared_if_built(const std::shared_ptr<detail::NameIndexCell>& cell) {
    const auto loaded = std::atomic_load(&cell);
    return loaded && loaded->built.load(std::memory_order_acquire) ? loaded : nullptr;
  }

  std::optional<std::size_t> from_index(const detail::NameIndexCell& cell, std::string_view name) const {
    const auto it = cell.positions.find(ascii_lowercase(name));
    if (it == cell.positions.end()) return std::nullopt;
    return it->second;
  }

  const detail::NameIndexCell& ensure_index() const {
    auto cell = std::atomic_load(&m_cell);
    if (!cell) {
      auto fresh = std::make_shared<detail::NameIndexCell>();
      std::shared_ptr<detail::NameIndexCell> expected;
      // Concurrent readers agree on one cell; the loser adopts the winner's.
      if (std::atomic_compare_exchange_strong(&m_cell, &expected, fresh)) {
        cell = fresh;
      } else {
        cell = expected;
      }
    }
    std::call_once(cell->once, [&] {
      cell->positions.reserve(m_items.size());
      for (std::size_t i = 0; i < m_items.size(); ++i)
        cell->positions.emplace(ascii_lowercase(m_items[i].name), i);
      cell->built.store(true, std::memory_order_release);
    });
    return *cell;
  }

  std::vector<T> m_items;
  mutable std::shared_ptr<detail::NameIndexCell> m_cell;
  mutable std::shared_ptr<const void> m_derived;
  mutable std::atomic<std::uint32_t> m_linear_lookups{0};
};

}  // namespace vorn::doc
