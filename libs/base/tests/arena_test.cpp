#include "vorn/base/arena.h"

#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

namespace vorn {
namespace {

TEST(Arena, AllocationsAreAlignedDistinctAndGrowIntoLargeBlocks) {
  ArenaRef arena = ArenaRef::make();
  std::vector<char*> seen;
  for (std::size_t align : {1, 8, 16, 64, 4096}) {
    for (int i = 0; i < 3; ++i) {
      auto* p = static_cast<char*>(arena->allocate(24, align));
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % align, 0u);
      p[0] = 'a';
      p[23] = 'z';
      for (char* q : seen) EXPECT_TRUE(p >= q + 24 || p + 24 <= q);
      seen.push_back(p);
    }
  }
  // Records of no bytes still have addresses of their own.
  char* const none_a = static_cast<char*>(arena->allocate(0, 1));
  char* const none_b = static_cast<char*>(arena->allocate(0, 1));
  EXPECT_NE(none_a, none_b);
  // A record aligned wider than a block's own alignment that fills a block of
  // the size that would hold it unaligned.
  for (int i = 0; i < 3; ++i) {
    auto* wide = static_cast<char*>(arena->allocate(std::size_t{128} << 10, 8192));
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(wide) % 8192, 0u);
    wide[0] = wide[(std::size_t{128} << 10) - 1] = 3;
  }
  // Many small records and one record larger than any block size.
  for (int i = 0; i < 200000; ++i) static_cast<char*>(arena->allocate(48, 8))[47] = 1;
  auto* big = static_cast<char*>(arena->allocate(std::size_t{9} << 20, 16));
  big[0] = big[(std::size_t{9} << 20) - 1] = 2;
  EXPECT_GE(arena->reserved_bytes(), std::size_t{9} << 20);
}

// Blocks double from 64 KiB to 4 MiB and then stay at 4 MiB; a record larger
// than the next block gets a block of its own, a power of two times that size.
TEST(Arena, BlocksGrowFrom64KiBTo4MiB) {
  ArenaRef arena = ArenaRef::make();
  std::vector<std::size_t> totals;
  while (totals.size() < 9) {
    const auto at = reinterpret_cast<std::uintptr_t>(arena->allocate(1000, 8));
    if (totals.empty() || arena->reserved_bytes() != totals.back()) {
      totals.push_back(arena->reserved_bytes());
      // The first record of a new block is at its start; blocks of 2 MiB and
      // more start at a huge-page boundary.
      if (totals.size() >= 6) {
        EXPECT_EQ(at % (std::uintptr_t{2} << 20), 0u) << totals.size();
      }
    }
  }
  constexpr std::size_t KiB = 1024;
  EXPECT_EQ(totals, (std::vector<std::size_t>{64 * KiB, 192 * KiB, 448 * KiB, 960 * KiB, 1984 * KiB, 4032 * KiB,
                                              8128 * KiB, 12224 * KiB, 16320 * KiB}));
  arena->allocate(std::size_t{9} << 20, 16);
  EXPECT_EQ(arena->reserved_bytes(), 16320 * KiB + (std::size_t{16} << 20));
}

// A size no block could hold is refused before any memory is asked for, and
// the block growth is not disturbed by the refusal.
TEST(Arena, RefusesAnImpossibleSizeWithoutTouchingTheBlocks) {
  ArenaRef arena = ArenaRef::make();
  arena->allocate(1, 1);
  EXPECT_EQ(arena->reserved_bytes(), std::size_t{64} << 10);
  EXPECT_THROW(arena->allocate((std::size_t{1} << 40) + 1, 8), std::bad_alloc);
  EXPECT_EQ(arena->reserved_bytes(), std::size_t{64} << 10);
  // The next block is the second step of the growth: 128 KiB.
  arena->allocate(std::size_t{64} << 10, 8);
  EXPECT_EQ(arena->reserved_bytes(), std::size_t{192} << 10);
}

struct Counted {
  explicit Counted(int* live) : live(live), text(40, 'x') { ++*live; }
  ~Counted() { --*live; }
  int* live;
  std::string text;  // owns heap memory of its own, freed by the destructor
};

TEST(Arena, SharedRecordsRunTheirDestructorsAndKeepTheArenaAlive) {
  int live = 0;
  std::shared_ptr<Counted> survivor;
  {
    ArenaRef arena = ArenaRef::make();
    std::vector<std::shared_ptr<Counted>> records;
    for (int i = 0; i < 1000; ++i) {
      records.push_back(std::allocate_shared<Counted>(ArenaAllocator<Counted>(arena), &live));
    }
    EXPECT_EQ(live, 1000);
    survivor = records[500];
  }
  // The container and the arena reference are gone; the record still reads.
  EXPECT_EQ(live, 1);
  EXPECT_EQ(survivor->text, std::string(40, 'x'));
  // The last reference may go on another thread.
  std::thread([record = std::move(survivor)]() mutable { record.reset(); }).join();
  EXPECT_EQ(live, 0);
}

TEST(Arena, AllocatorsCompareByArena) {
  ArenaRef a = ArenaRef::make();
  ArenaRef b = ArenaRef::make();
  ArenaAllocator<int> ia(a);
  ArenaAllocator<double> da(ia);
  EXPECT_TRUE(ia == da);
  EXPECT_FALSE(ia == ArenaAllocator<int>(b));
  std::vector<int, ArenaAllocator<int>> values(ia);
  for (int i = 0; i < 10000; ++i) values.push_back(i);
  EXPECT_EQ(values[9999], 9999);
}

// The allocator hands out storage aligned for its element type even when the
// arena's last record ended at an odd address (a one-byte record before it).
struct alignas(64) WideAligned {
  char bytes[64];
};

TEST(Arena, AllocatorStorageIsAlignedForItsTypeAfterAnOddRecord) {
  ArenaRef arena = ArenaRef::make();
  auto check = [&](auto allocator, std::size_t align) {
    arena->allocate(1, 1);
    const auto at = reinterpret_cast<std::uintptr_t>(allocator.allocate(3));
    EXPECT_EQ(at % align, 0u) << "alignment " << align;
  };
  check(ArenaAllocator<std::uint16_t>(arena), alignof(std::uint16_t));
  check(ArenaAllocator<double>(arena), alignof(double));
  check(ArenaAllocator<std::uint64_t>(arena), alignof(std::uint64_t));
  check(ArenaAllocator<WideAligned>(arena), 64);
}

// Whether the mapping that holds `at` carries the huge-page advice ("hg" in
// its VmFlags line of /proc/self/smaps).
bool advised_huge_at(std::uintptr_t at) {
  std::ifstream smaps("/proc/self/smaps");
  std::string line;
  bool inside = false;
  while (std::getline(smaps, line)) {
    unsigned long lo = 0;
    unsigned long hi = 0;
    char dash = 0;
    if (std::sscanf(line.c_str(), "%lx%c%lx ", &lo, &dash, &hi) == 3 && dash == '-') {
      inside = at >= lo && at < hi;
    } else if (inside && line.rfind("VmFlags:", 0) == 0) {
      std::istringstream flags(line.substr(8));
      std::string flag;
      while (flags >> flag) {
        if (flag == "hg") return true;
      }
      return false;
    }
  }
  return false;
}

// The advice covers only the whole huge pages inside the span: the start
// rounds up and the end rounds down to a 2 MiB boundary; spans under four
// huge pages are left alone. Memory on either side keeps no advice.
TEST(Arena, HugePageAdviceCoversOnlyTheWholeHugePagesOfTheSpan) {
  constexpr std::uintptr_t kHuge = std::uintptr_t{2} << 20;
  constexpr std::size_t kMapped = 32 * kHuge;
  {
    void* probe = ::mmap(nullptr, kMapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(probe, MAP_FAILED);
    const auto start = (reinterpret_cast<std::uintptr_t>(probe) + kHuge - 1) & ~(kHuge - 1);
    const bool taken = ::madvise(reinterpret_cast<void*>(start), kHuge, MADV_HUGEPAGE) == 0 && advised_huge_at(start);
    ::munmap(probe, kMapped);
    if (!taken) {
      GTEST_SKIP() << "this kernel takes no transparent huge-page advice";
    }
  }
  struct Case {
    std::uintptr_t from;    // offset of the span from a huge-page boundary
    std::size_t bytes;      // length of the span
    std::uintptr_t first;   // first advised offset (no advice when equal to `end`)
    std::uintptr_t end;     // offset just past the advised part
  };
  const Case cases[] = {
      {0, 8 * kHuge, 0, 8 * kHuge},
      {4096, 8 * kHuge, kHuge, 8 * kHuge},
      {0, 8 * kHuge + 4096, 0, 8 * kHuge},
      {kHuge + 1, 5 * kHuge, 2 * kHuge, 6 * kHuge},
      {0, 4 * kHuge - 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "from " << c.from << ", " << c.bytes << " bytes");
    void* mapped = ::mmap(nullptr, kMapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mapped, MAP_FAILED);
    const auto base = (reinterpret_cast<std::uintptr_t>(mapped) + kHuge - 1) & ~(kHuge - 1);
    advise_huge_pages(reinterpret_cast<const void*>(base + c.from), c.bytes);
    if (c.first != c.end) {
      EXPECT_TRUE(advised_huge_at(base + c.first));
      EXPECT_TRUE(advised_huge_at(base + c.end - 1));
    }
    if (c.first > 0) {
      EXPECT_FALSE(advised_huge_at(base + c.first - 1));
    }
    EXPECT_FALSE(advised_huge_at(base + c.end));
    EXPECT_FALSE(advised_huge_at(base + 16 * kHuge));
    ::munmap(mapped, kMapped);
  }
}

}  // namespace
}  // namespace vorn
