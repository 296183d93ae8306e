// RareVector: a vector that is usually empty, for the members of records kept
// by the million (reactors, extended data), so that an empty one costs one
// pointer instead of a vector's three.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace kestrand {

// A vector that is usually empty, held out of line: an empty one costs one
// pointer, a filled one a separate allocation. It reads, iterates, compares
// and assigns like `std::vector<T>` and copies its elements deeply; an
// emptied one releases its storage. Code that needs the vector itself reads
// it through the conversion to `const std::vector<T>&` or `vector()`, and
// changes it in place through `vector_mut()`.
template <class T>
class RareVector {
 public:
  using vector_type = std::vector<T>;
  using value_type = T;
  using size_type = std::size_t;
  using difference_type = std::ptrdiff_t;
  using reference = T&;
  using const_reference = const T&;
  using iterator = typename vector_type::iterator;
  using const_iterator = typename vector_type::const_iterator;

  RareVector() noexcept = default;
  RareVector(const vector_type& values) { assign_vector(values); }
  RareVector(vector_type&& values) { assign_vector(std::move(values)); }
  RareVector(std::initializer_list<T> values) { assign_vector(vector_type(values)); }
  template <class InputIt>
  RareVector(InputIt first, InputIt last) {
    assign_vector(vector_type(first, last));
  }
  RareVector(const RareVector& other) { assign_vector(other.vector()); }
  RareVector(RareVector&&) noexcept = default;
  RareVector& operator=(const RareVector& other) {
    if (this != &other) assign_vector(other.vector());
    return *this;
  }
  RareVector& operator=(RareVector&&) noexcept = default;
  RareVector& operator=(const vector_type& values) {
    assign_vector(values);
    return *this;
  }
  RareVector& operator=(vector_type&& values) {
    assign_vector(std::move(values));
    return *this;
  }
  RareVector& operator=(std::initializer_list<T> values) {
    assign_vector(vector_type(values));
    return *this;
  }

  // The elements as a vector (a shared empty one when there are none).
  const vector_type& vector() const { return m_values ? *m_values : empty_vector(); }
  operator const vector_type&() const { return vector(); }
  // The vector itself, made when there is none yet.
  vector_type& vector_mut() {
    if (!m_values) m_values = std::make_unique<vector_type>();
    return *m_values;
  }

  bool empty() const noexcept { return !m_values || m_values->empty(); }
  size_type size() const noexcept { return m_values ? m_values->size() : 0; }
  const_iterator begin() const { return vector().begin(); }
  const_iterator end() const { return vector().end(); }
  const_iterator cbegin() const { return vector().begin(); }
  const_iterator cend() const { return vector().end(); }
  iterator begin() { return m_values ? m_values->begin() : iterator(); }
  iterator end() { return m_values ? m_values->end() : iterator(); }
  const T& operator[](size_type i) const { return (*m_values)[i]; }
  T& operator[](size_type i) { return (*m_values)[i]; }
  const T& at(size_type i) const { return vector().at(i); }
  T& at(size_type i) { return vector_mut().at(i); }
  const T& front() const { return m_values->front(); }
  T& front() { return m_values->front(); }
  const T& back() const { return m_values->back(); }
  T& back() { return m_values->back(); }
  const T* data() const noexcept { return m_values ? m_values->data() : nullptr; }
  T* data() noexcept { return m_values ? m_values->data() : nullptr; }

  void push_back(const T& value) { vector_mut().push_back(value); }
  void push_back(T&& value) { vector_mut().push_back(std::move(value)); }
  template <class... Args>
  T& emplace_back(Args&&... args) {
    return vector_mut().emplace_back(std::forward<Args>(args)...);
  }
  void pop_back() { m_values->pop_back(); }
  void reserve(size_type count) {
    if (count > 0) vector_mut().reserve(count);
  }
  void resize(size_type count) {
    if (count == 0) {
      clear();
    } else {
      vector_mut().resize(count);
    }
  }
  void resize(size_type count, const T& value) {
    if (count == 0) {
      clear();
    } else {
      vector_mut().resize(count, value);
    }
  }
  void clear() noexcept { m_values.reset(); }
  iterator erase(const_iterator position) { return m_values->erase(position); }
  iterator erase(const_iterator first, const_iterator last) {
    if (!m_values) return iterator();
    return m_values->erase(first, last);
  }
  iterator insert(const_iterator position, const T& value) { return vector_at(position).insert(position, value); }
  iterator insert(const_iterator position, T&& value) { return vector_at(position).insert(position, std::move(value)); }
  template <class InputIt>
  iterator insert(const_iterator position, InputIt first, InputIt last) {
    if (first == last) return m_values ? m_values->begin() + (position - m_values->cbegin()) : iterator();
    return vector_at(position).insert(position, first, last);
  }
  template <class InputIt>
  void assign(InputIt first, InputIt last) {
    assign_vector(vector_type(first, last));
  }
  void swap(RareVector& other) noexcept { m_values.swap(other.m_values); }

  friend bool operator==(const RareVector& a, const RareVector& b) { return a.vector() == b.vector(); }
  friend bool operator==(const RareVector& a, const vector_type& b) { return a.vector() == b; }

 private:
  static const vector_type& empty_vector() {
    static const vector_type empty;
    return empty;
  }
  // The vector an insertion at `position` goes into: a position into no
  // vector is the begin of a new empty one.
  vector_type& vector_at(const_iterator& position) {
    if (!m_values) {
      m_values = std::make_unique<vector_type>();
      position = m_values->cbegin();
    }
    return *m_values;
  }
  void assign_vector(const vector_type& values) {
    if (values.empty()) {
      m_values.reset();
    } else if (m_values) {
      *m_values = values;
    } else {
      m_values = std::make_unique<vector_type>(values);
    }
  }
  void assign_vector(vector_type&& values) {
    if (values.empty()) {
      m_values.reset();
    } else if (m_values) {
      *m_values = std::move(values);
    } else {
      m_values = std::make_unique<vector_type>(std::move(values));
    }
  }

  std::unique_ptr<vector_type> m_values;
};

}  // namespace kestrand
