// RecordBox<T>: the owner of one entity record held behind a pointer, with
// value semantics. A record is either on the heap (the box frees it) or in the
// arena of the shared entity that holds the box (the box only destroys it: the
// memory goes back with the arena). Only `place_in_arena` and the
// constructor taking an arena make the second kind, for an entity that itself
// lives in that arena, so such a record never outlives its memory: moving it
// out of its entity moves the value into a new heap record instead of taking
// the pointer along.
#pragma once

#include <concepts>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

#include "vorn/base/arena.h"

namespace kestrand {

// Asks for a record built in an arena (see RecordBox).
struct InArena {
  vorn::Arena& arena;
};

template <class T>
class RecordBox {
 public:
  RecordBox() : m_bits(to_bits(new T(), false)) {}
  template <class U>
    requires std::same_as<std::remove_cvref_t<U>, T>
  RecordBox(U&& value) : m_bits(to_bits(new T(std::forward<U>(value)), false)) {}
  // A record built in `place.arena`, which must be the arena the box itself
  // lives in.
  template <class U>
    requires std::same_as<std::remove_cvref_t<U>, T>
  RecordBox(InArena place, U&& value)
      : m_bits(to_bits(new (place.arena.allocate(sizeof(T), alignof(T))) T(std::forward<U>(value)), true)) {}
  RecordBox(const RecordBox& other) : m_bits(to_bits(new T(*other), false)) {}
  // Takes a heap record over; an arena record is moved into a new heap one.
  // Throws only when the system has no memory left.
  RecordBox(RecordBox&& other) noexcept(false) : m_bits(take(other)) {}
  RecordBox& operator=(const RecordBox& other) {
    if (this != &other) replace(to_bits(new T(*other), false));
    return *this;
  }
  RecordBox& operator=(RecordBox&& other) noexcept(false) {
    if (this != &other) replace(take(other));
    return *this;
  }
  ~RecordBox() { release(); }

  T& get() { return *pointer(); }
  const T& get() const { return *pointer(); }
  T* operator->() { return pointer(); }
  const T* operator->() const { return pointer(); }
  T& operator*() { return *pointer(); }
  const T& operator*() const { return *pointer(); }

  // Moves the heap record into `arena`, which must be the arena the box
  // itself lives in. Nothing happens for a record already in an arena or a
  // moved-from box.
  void place_in_arena(vorn::Arena& arena) {
    T* heap = pointer();
    if (heap == nullptr || in_arena()) return;
    void* memory = arena.allocate(sizeof(T), alignof(T));
    T* placed = new (memory) T(std::move(*heap));
    delete heap;
    m_bits = to_bits(placed, true);
  }
  bool in_arena() const { return (m_bits & kArenaBit) != 0; }

  friend bool operator==(const RecordBox& a, const RecordBox& b) { return *a == *b; }

 private:
  static_assert(alignof(T) >= 2, "the low pointer bit marks an arena record");
  static constexpr std::uintptr_t kArenaBit = 1;

  static std::uintptr_t to_bits(T* value, bool arena) {
    return reinterpret_cast<std::uintptr_t>(value) | (arena ? kArenaBit : 0);
  }
  T* pointer() const { return reinterpret_cast<T*>(m_bits & ~kArenaBit); }

  static std::uintptr_t take(RecordBox& other) {
    if (other.pointer() == nullptr) return 0;
    if (other.in_arena()) return to_bits(new T(std::move(*other.pointer())), false);
    return std::exchange(other.m_bits, 0);
  }
  void replace(std::uintptr_t bits) {
    release();
    m_bits = bits;
  }
  void release() noexcept {
    T* value = pointer();
    if (value == nullptr) return;
    if (in_arena()) {
      value->~T();
    } else {
      delete value;
    }
    m_bits = 0;
  }

  std::uintptr_t m_bits = 0;  // the record's address; bit 0 set for an arena record
};

}  // namespace kestrand
