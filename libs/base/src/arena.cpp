/*
 * Serves allocations by moving a pointer through large blocks, which are released together when
 * the arena is destroyed. A request first tries the current block; when it doesn't fit, a new
 * block becomes current and the rest of the old one stays unused. Large blocks are mapped on
 * huge-page boundaries, smaller ones and failed mappings come from aligned operator new. ArenaRef
 * counts the references to an arena and deletes it with the last one.
 */
#include "vorn/base/arena.h"

#include <sys/mman.h>

#include <cstdint>
#include <memory>

namespace vorn {
namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kLargestBlock = std::size_t{4} << 20;

// Maps `size` bytes (a multiple of kHugePage) at a huge-page boundary: a
// larger mapping is made and its unaligned head and tail are given back.
void* map_aligned(std::size_t size) {
  // One extra huge page guarantees an aligned start: for a size of 2 MiB and a mapping that begins
  // 1 MiB past a boundary, 4 MiB are mapped, then 1 MiB is cut from the head and 1 MiB from the
  // tail.
  const std::size_t span = size + kHugePage;
  void* raw = ::mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<std::uintptr_t>(raw);
  const std::uintptr_t aligned = (start + kHugePage - 1) & ~(kHugePage - 1);
  if (aligned > start) ::munmap(raw, aligned - start);
  const std::uintptr_t tail = aligned + size;
  const std::uintptr_t end = start + span;
  if (end > tail) ::munmap(reinterpret_cast<void*>(tail), end - tail);
  void* base = reinterpret_cast<void*>(aligned);
  // Advice only: without huge pages the block still works, in small pages.
#ifdef MADV_HUGEPAGE
  ::madvise(base, size, MADV_HUGEPAGE);
#endif
  return base;
}

}  // namespace

Arena::~Arena() {
  for (const Block& block : blocks_) {
    // Each block must go back the way it came, and the 4096 alignment must match the one in
    // add_block.
    if (block.mapped) {
      ::munmap(block.base, block.size);
    } else {
      ::operator delete(block.base, std::align_val_t{4096});
    }
  }
}

void Arena::add_block(std::size_t at_least) {
  std::size_t size = next_block_size_;
  while (size < at_least) size *= 2;
  // Blocks grow geometrically until the step reaches kLargestBlock; a single larger request still
  // gets a block of its own size.
  if (next_block_size_ < kLargestBlock) next_block_size_ *= 2;
  Block block{nullptr, size, false};
  if (size >= kHugePage) {
    // map_aligned needs whole huge pages, so 3 MiB becomes 4 MiB; block.size keeps the rounded
    // value because munmap needs it.
    size = (size + kHugePage - 1) & ~(kHugePage - 1);
    block.size = size;
    block.base = map_aligned(size);
    block.mapped = block.base != nullptr;
  }
  // Also reached when mapping failed; `mapped` is then false, so the destructor uses operator
  // delete.
  if (block.base == nullptr) block.base = ::operator new(size, std::align_val_t{4096});
  blocks_.reserve(blocks_.size() + 1);
  blocks_.push_back(block);
  reserved_ += size;
  next_ = static_cast<char*>(block.base);
  end_ = next_ + size;
}

void* Arena::allocate(std::size_t bytes, std::size_t align) {
  // A request for zero bytes still takes one, so it gets an address of its own.
  if (bytes == 0) bytes = 1;
  auto fits = [&]() -> char* {
    if (next_ == nullptr) return nullptr;
    const auto at = reinterpret_cast<std::uintptr_t>(next_);
    // Rounds up, for a power-of-two `align` only: 0x1003 with align 8 gives 0x1008.
    const std::uintptr_t aligned = (at + align - 1) & ~(std::uintptr_t{align} - 1);
    const auto room = static_cast<std::size_t>(reinterpret_cast<std::uintptr_t>(end_) - aligned);
    // The first test is needed because `room` wraps to a huge number when alignment steps past the
    // end.
    if (aligned > reinterpret_cast<std::uintptr_t>(end_) || room < bytes) return nullptr;
    return reinterpret_cast<char*>(aligned);
  };
  char* place = fits();
  if (place == nullptr) {
    // The 1 TiB limit comes before add_block, whose doubling loop could otherwise overflow and
    // never end.
    if (bytes > (std::size_t{1} << 40)) throw std::bad_alloc();
    // The added `align` leaves room for padding, so the second fits() finds a place.
    add_block(bytes + align);
    place = fits();
  }
  next_ = place + bytes;
  return place;
}

void advise_huge_pages(const void* data, std::size_t bytes) noexcept {
  if (bytes < 4 * kHugePage) return;
  // The start rounds up and the end rounds down, so the advice covers only huge pages lying wholly
  // inside the data.
  const auto begin = (reinterpret_cast<std::uintptr_t>(data) + kHugePage - 1) & ~(kHugePage - 1);
  const auto end = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(kHugePage - 1);
#ifdef MADV_HUGEPAGE
  if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#endif
}

ArenaRef ArenaRef::make() {
  ArenaRef ref;
  ref.arena_ = new Arena();
  ref.retain();
  return ref;
}

void ArenaRef::release() noexcept {
  // fetch_sub returns the count before the decrement, so 1 means this was the last reference. The
  // acquire-release order makes other threads' earlier writes visible before the delete. Clearing
  // the pointer afterwards turns a repeated release into a no-op.
  if (arena_ != nullptr && arena_->refs_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete arena_;
  arena_ = nullptr;
}

}  // namespace vorn
