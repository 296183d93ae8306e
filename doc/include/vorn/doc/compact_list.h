// CompactList<T>: a list that most records leave empty (extended data,
// annotation scales). One pointer wide; the items live in a std::vector that
// is allocated with the first item. Copies are deep. It reads like a
// `const std::vector<T>&` and is assigned from a vector or a brace list.
#pragma once

#include <initializer_list>
#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace vorn::doc {

template <typename T>
class CompactList {
 public:
  using value_type = T;
  using iterator = typename std::vector<T>::iterator;
  using const_iterator = typename std::vector<T>::const_iterator;
  using size_type = std::size_t;

  CompactList() noexcept = default;
  CompactList(std::vector<T> items) { assign(std::move(items)); }
  CompactList(std::initializer_list<T> items) { assign(std::vector<T>(items)); }
  CompactList(const CompactList& other) {
    if (other.m_items) m_items = std::make_unique<std::vector<T>>(*other.m_items);
  }
  CompactList(CompactList&&) noexcept = default;
  CompactList& operator=(const CompactList& other) {
    if (this != &other) m_items = other.m_items ? std::make_unique<std::vector<T>>(*other.m_items) : nullptr;
    return *this;
  }
  CompactList& operator=(CompactList&&) noexcept = default;
  CompactList& operator=(std::vector<T> items) {
    assign(std::move(items));
    return *this;
  }
  CompactList& operator=(std::initializer_list<T> items) {
    assign(std::vector<T>(items));
    return *this;
  }

  // The items as a vector (a shared empty one when there are none).
  const std::vector<T>& items() const noexcept { return m_items ? *m_items : empty_items(); }
  // Writable items; allocates the list when it has none.
  std::vector<T>& items_mut() {
    if (!m_items) m_items = std::make_unique<std::vector<T>>();
    return *m_items;
  }
  operator const std::vector<T>&() const noexcept { return items(); }
  // Writable access for code that edits the list as a vector.
  operator std::vector<T>&() { return items_mut(); }
  operator std::span<const T>() const noexcept { return items(); }
  // Takes the items out, leaving the list empty.
  std::vector<T> release() {
    std::vector<T> out;
    if (m_items) out = std::move(*m_items);
    m_items.reset();
    return out;
  }

  bool empty() const noexcept { return !m_items || m_items->empty(); }
  size_type size() const noexcept { return m_items ? m_items->size() : 0; }
  const_iterator begin() const noexcept { return items().begin(); }
  const_iterator end() const noexcept { return items().end(); }
  iterator begin() { return items_mut().begin(); }
  iterator end() { return items_mut().end(); }
  const T& operator[](size_type i) const { return (*m_items)[i]; }
  T& operator[](size_type i) { return (*m_items)[i]; }
  const T& front() const { return m_items->front(); }
  const T& back() const { return m_items->back(); }
  T& front() { return m_items->front(); }
  T& back() { return m_items->back(); }
  void push_back(T item) { items_mut().push_back(std::move(item)); }
  template <typename... Args>
  T& emplace_back(Args&&... args) {
    return items_mut().emplace_back(std::forward<Args>(args)...);
  }
  void reserve(size_type n) { items_mut().reserve(n); }
  void clear() noexcept { m_items.reset(); }

  friend bool operator==(const CompactList& a, const CompactList& b) { return a.items() == b.items(); }
  friend bool operator==(const CompactList& a, const std::vector<T>& b) { return a.items() == b; }

 private:
  void assign(std::vector<T> items) {
    if (items.empty()) {
      m_items.reset();
    } else if (m_items) {
      *m_items = std::move(items);
    } else {
      m_items = std::make_unique<std::vector<T>>(std::move(items));
    }
  }
  static const std::vector<T>& empty_items() noexcept {
    static const std::vector<T> none;
    return none;
  }

  std::unique_ptr<std::vector<T>> m_items;
};

}  // namespace vorn::doc
