// RareSharedPtr: a shared reference that is usually null, for the members of
// records kept by the million, so that a null one costs one pointer instead of
// a shared pointer's two.
#pragma once

#include <cstddef>
#include <memory>
#include <utility>

namespace kestrand {

// A `std::shared_ptr<const T>` held out of line: a null one costs one pointer,
// a set one a small separate allocation holding the shared pointer. It reads,
// compares and assigns like the shared pointer; copies share the referenced
// value (its reference count goes up) and two are equal when they refer to the
// same value.
template <class T>
class RareSharedPtr {
 public:
  using element_type = const T;
  using pointer_type = std::shared_ptr<const T>;

  RareSharedPtr() noexcept = default;
  RareSharedPtr(std::nullptr_t) noexcept {}
  RareSharedPtr(pointer_type value) { assign(std::move(value)); }
  RareSharedPtr(const RareSharedPtr& other) { assign(other.shared()); }
  RareSharedPtr(RareSharedPtr&&) noexcept = default;
  RareSharedPtr& operator=(const RareSharedPtr& other) {
    if (this != &other) assign(other.shared());
    return *this;
  }
  RareSharedPtr& operator=(RareSharedPtr&&) noexcept = default;
  RareSharedPtr& operator=(std::nullptr_t) noexcept {
    m_holder.reset();
    return *this;
  }
  RareSharedPtr& operator=(pointer_type value) {
    assign(std::move(value));
    return *this;
  }

  void reset() noexcept { m_holder.reset(); }

  const T* get() const noexcept { return m_holder ? m_holder->get() : nullptr; }
  explicit operator bool() const noexcept { return get() != nullptr; }
  const T& operator*() const { return **m_holder; }
  const T* operator->() const { return get(); }
  // The shared pointer itself (a null one when unset).
  pointer_type shared() const { return m_holder ? *m_holder : pointer_type(); }
  operator pointer_type() const { return shared(); }

  friend bool operator==(const RareSharedPtr& a, const RareSharedPtr& b) noexcept { return a.get() == b.get(); }
  friend bool operator==(const RareSharedPtr& a, std::nullptr_t) noexcept { return a.get() == nullptr; }
  friend bool operator==(const RareSharedPtr& a, const pointer_type& b) noexcept { return a.get() == b.get(); }

 private:
  // A null shared pointer is kept as no holder at all.
  void assign(pointer_type value) {
    if (!value) {
      m_holder.reset();
    } else if (m_holder) {
      *m_holder = std::move(value);
    } else {
      m_holder = std::make_unique<pointer_type>(std::move(value));
    }
  }

  std::unique_ptr<pointer_type> m_holder;
};

}  // namespace kestrand
