// Adding 1,000,000 entities to a codec document and looking them up by handle.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "document/cad_document.h"

namespace {

constexpr int64_t kEntities = 1'000'000;

kestrand::CadEntity make_line(int64_t i) {
  kestrand::Line line;
  line.start = {static_cast<double>(i), 0.0, 0.0};
  line.end = {static_cast<double>(i), 1.0, 0.0};
  return kestrand::CadEntity(line);
}

void add_entities(benchmark::State& state) {
  for (auto _ : state) {
    kestrand::CadDocument doc = kestrand::new_document();
    for (int64_t i = 0; i < kEntities; ++i) benchmark::DoNotOptimize(doc.add_entity(make_line(i)).value());
    benchmark::DoNotOptimize(doc.entities.data());
  }
  state.SetItemsProcessed(state.iterations() * kEntities);
}
BENCHMARK(add_entities)->Unit(benchmark::kMillisecond);

void lookup_by_handle(benchmark::State& state) {
  kestrand::CadDocument doc = kestrand::new_document();
  uint64_t first = 0;
  for (int64_t i = 0; i < kEntities; ++i) {
    uint64_t handle = doc.add_entity(make_line(i)).value();
    if (i == 0) first = handle;
  }
  for (auto _ : state) {
    // A stride through the handle range, so lookups do not follow memory order.
    uint64_t handle = first;
    for (int64_t i = 0; i < kEntities; ++i) {
      benchmark::DoNotOptimize(doc.entity(first + static_cast<uint64_t>((i * 7919) % kEntities)));
    }
    benchmark::DoNotOptimize(handle);
  }
  state.SetItemsProcessed(state.iterations() * kEntities);
}
BENCHMARK(lookup_by_handle)->Unit(benchmark::kMillisecond);

// Linking after a read over a document of 1,000,000 entities, each listed
// by its block record and read without owner.
void link_after_read(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    kestrand::CadDocument doc = kestrand::new_document();
    std::vector<kestrand::SharedEntity> list;
    list.reserve(kEntities);
    for (int64_t i = 0; i < kEntities; ++i) list.push_back(std::make_shared<kestrand::CadEntity>(make_line(i)));
    doc.append_entities(list);
    state.ResumeTiming();
    kestrand::link_tables_after_dxf_read(doc);
    benchmark::DoNotOptimize(doc.entities.data());
    state.PauseTiming();
    doc = kestrand::CadDocument();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kEntities);
}
BENCHMARK(link_after_read)->Unit(benchmark::kMillisecond);

}  // namespace
