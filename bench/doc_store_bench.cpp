// Object store on a 1,000,000-entity space: insert, lookup, snapshot (copy of
// a Drawing) and one-entity update of a snapshot-shared store.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>

#include "vorn/doc/drawing.h"

namespace {

using namespace vorn::doc;

constexpr std::uint64_t kCount = 1'000'000;

Entity make_line(std::uint64_t handle) {
  Entity e;
  e.kind = Line{{static_cast<double>(handle), 0, 0}, {static_cast<double>(handle) + 1, 1, 0}};
  e.handle = Handle{handle};
  return e;
}

const Drawing& big_drawing() {
  static const Drawing drawing = [] {
    Drawing d;
    for (std::uint64_t h = 1; h <= kCount; ++h) d.model.insert(make_line(h + 0x100));
    return d;
  }();
  return drawing;
}

void BM_Insert1M(benchmark::State& state) {
  for (auto _ : state) {
    ObjectStore store;
    for (std::uint64_t h = 1; h <= kCount; ++h) store.insert(make_line(h + 0x100));
    benchmark::DoNotOptimize(store.len());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kCount));
}
BENCHMARK(BM_Insert1M)->Unit(benchmark::kMillisecond);

void BM_Lookup(benchmark::State& state) {
  const Drawing& d = big_drawing();
  std::mt19937_64 rng(42);
  std::uniform_int_distribution<std::uint64_t> pick(1, kCount);
  for (auto _ : state) {
    benchmark::DoNotOptimize(d.model.get(Handle{pick(rng) + 0x100}));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Lookup);

// The same lookup without taking a reference to the record.
void BM_LookupNoReference(benchmark::State& state) {
  const Drawing& d = big_drawing();
  std::mt19937_64 rng(42);
  std::uniform_int_distribution<std::uint64_t> pick(1, kCount);
  for (auto _ : state) {
    benchmark::DoNotOptimize(d.model.find(Handle{pick(rng) + 0x100}));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LookupNoReference);

void BM_Snapshot(benchmark::State& state) {
  const Drawing& d = big_drawing();
  for (auto _ : state) {
    Drawing copy = d;
    benchmark::DoNotOptimize(copy.model.len());
  }
}
BENCHMARK(BM_Snapshot);

// One update of a record while a snapshot shares the store: copies one chunk
// and the record (and, once per snapshot, the chunk-pointer list).
void BM_UpdateOneEntityOfSharedStore(benchmark::State& state) {
  const Drawing& d = big_drawing();
  std::mt19937_64 rng(7);
  std::uniform_int_distribution<std::uint64_t> pick(1, kCount);
  for (auto _ : state) {
    state.PauseTiming();
    Drawing copy = d;
    const Handle h{pick(rng) + 0x100};
    state.ResumeTiming();
    copy.model.modify_record(h, [](Entity& e) { e.common.layer = "changed"; });
    benchmark::DoNotOptimize(copy.model.len());
    state.PauseTiming();
    copy = Drawing();  // release outside the timing
    state.ResumeTiming();
  }
}
BENCHMARK(BM_UpdateOneEntityOfSharedStore)->Unit(benchmark::kMicrosecond);

// Further updates on the same writable copy: only the record is copied.
void BM_UpdateOneEntityOwnedStore(benchmark::State& state) {
  Drawing copy = big_drawing();
  std::mt19937_64 rng(9);
  std::uniform_int_distribution<std::uint64_t> pick(1, kCount);
  for (auto _ : state) {
    copy.model.modify_record(Handle{pick(rng) + 0x100}, [](Entity& e) { e.common.set_thickness(e.common.thickness() + 1.0); });
  }
}
BENCHMARK(BM_UpdateOneEntityOwnedStore);

}  // namespace
