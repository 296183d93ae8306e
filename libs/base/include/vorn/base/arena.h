// A bump allocator for many small records that live and die together, such
// as the entities of one import chunk.
//
// Memory comes in blocks that grow from 64 KiB to 4 MiB; blocks of 2 MiB and
// more are mapped aligned and marked for transparent huge pages, so filling a
// million records costs a few hundred page faults instead of tens of
// thousands. Nothing is returned before the arena dies.
//
// An arena is reference counted: `ArenaAllocator` copies (and so every
// `std::allocate_shared` control block made with one) keep it alive, so a
// record that outlives the container that filled it never dangles.
// Allocation is for one thread at a time; references may be dropped from any
// thread.
#pragma once

#include <atomic>
#include <cstddef>
#include <new>
#include <utility>
#include <vector>

namespace vorn {

class Arena {
 public:
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;

  // Bytes aligned to `align` (a power of two, at most 4096). Throws
  // std::bad_alloc when the system has no memory left.
  void* allocate(std::size_t bytes, std::size_t align);

  // Bytes taken from the system so far.
  std::size_t reserved_bytes() const { return reserved_; }

 private:
  friend class ArenaRef;
  Arena() = default;
  ~Arena();

  struct Block {
    void* base;
    std::size_t size;
    bool mapped;
  };

  void add_block(std::size_t at_least);

  std::atomic<std::size_t> refs_{0};
  std::vector<Block> blocks_;
  char* next_ = nullptr;
  char* end_ = nullptr;
  std::size_t next_block_size_ = std::size_t{64} << 10;
  std::size_t reserved_ = 0;
};

// An owning, shared reference to an arena; the arena dies with its last one.
class ArenaRef {
 public:
  ArenaRef() = default;
  static ArenaRef make();

  ArenaRef(const ArenaRef& other) noexcept : arena_(other.arena_) { retain(); }
  ArenaRef(ArenaRef&& other) noexcept : arena_(std::exchange(other.arena_, nullptr)) {}
  ArenaRef& operator=(ArenaRef other) noexcept {
    std::swap(arena_, other.arena_);
    return *this;
  }
  ~ArenaRef() { release(); }

  Arena* get() const { return arena_; }
  Arena* operator->() const { return arena_; }
  explicit operator bool() const { return arena_ != nullptr; }
  friend bool operator==(const ArenaRef& a, const ArenaRef& b) { return a.arena_ == b.arena_; }

 private:
  void retain() const noexcept {
    if (arena_ != nullptr) arena_->refs_.fetch_add(1, std::memory_order_relaxed);
  }
  void release() noexcept;

  Arena* arena_ = nullptr;
};

// A standard allocator over an arena, for containers and std::allocate_shared.
// Deallocation is a no-op: the memory goes back when the arena dies.
template <class T>
class ArenaAllocator {
 public:
  using value_type = T;

  explicit ArenaAllocator(ArenaRef arena) noexcept : arena_(std::move(arena)) {}
  template <class U>
  ArenaAllocator(const ArenaAllocator<U>& other) noexcept : arena_(other.arena()) {}

  T* allocate(std::size_t n) {
    if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
    return static_cast<T*>(arena_->allocate(n * sizeof(T), alignof(T)));
  }
  void deallocate(T*, std::size_t) noexcept {}

  const ArenaRef& arena() const noexcept { return arena_; }

  template <class U>
  friend bool operator==(const ArenaAllocator& a, const ArenaAllocator<U>& b) noexcept {
    return a.arena_ == b.arena();
  }

 private:
  ArenaRef arena_;
};

// Asks the kernel to back the huge-page-aligned part of `bytes` at `data`
// with transparent huge pages. For large arrays written once front to back
// (tables of a million handles, lists of a million records): first-touch page
// faults would otherwise cost more than filling them. Smaller spans are left
// alone; the advice is only advice.
void advise_huge_pages(const void* data, std::size_t bytes) noexcept;

// Reserves room for `count` elements and advises huge pages for it.
template <class T, class Alloc>
void reserve_in_huge_pages(std::vector<T, Alloc>& items, std::size_t count) {
  items.reserve(count);
  advise_huge_pages(items.data(), items.capacity() * sizeof(T));
}

}  // namespace vorn
