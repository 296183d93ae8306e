// Boxed<T>: a value held behind its own allocation with value semantics, so a
// large record does not make every slot of a variant as large as itself.
#pragma once

#include <concepts>
#include <memory>
#include <type_traits>
#include <utility>

namespace vorn {

// Copies are deep and equality compares the values. Moving takes the value
// over without a new allocation; a moved-from box holds nothing and may only be
// assigned to or destroyed.
template <typename T>
class Boxed {
 public:
  Boxed() : m_value(std::make_unique<T>()) {}
  template <typename U>
    requires std::same_as<std::remove_cvref_t<U>, T>
  Boxed(U&& value) : m_value(std::make_unique<T>(std::forward<U>(value))) {}
  Boxed(const Boxed& other) : m_value(std::make_unique<T>(*other.m_value)) {}
  Boxed(Boxed&&) noexcept = default;
  Boxed& operator=(const Boxed& other) {
    if (this != &other) m_value = std::make_unique<T>(*other.m_value);
    return *this;
  }
  Boxed& operator=(Boxed&&) noexcept = default;

  T& get() { return *m_value; }
  const T& get() const { return *m_value; }
  T* operator->() { return m_value.get(); }
  const T* operator->() const { return m_value.get(); }
  T& operator*() { return *m_value; }
  const T& operator*() const { return *m_value; }

  friend bool operator==(const Boxed& a, const Boxed& b) { return *a.m_value == *b.m_value; }

 private:
  std::unique_ptr<T> m_value;  // never null, except after a move
};

}  // namespace vorn
