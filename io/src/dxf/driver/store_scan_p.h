// Scans of a whole store on the worker threads. A pass that looks at every
// record of a million-record store spends its time waiting for records that
// are rarely in the cache; its chunks are looked at side by side instead and
// what they give is joined in store order, so the result is the serial one.
#pragma once

#include <tbb/parallel_for.h>

#include <optional>
#include <utility>
#include <vector>

#include "vorn/doc/store.h"

namespace vorn::io {

// What `pick(const doc::Entity&)` (returning std::optional<T>) gives for the
// records of `store`, in store order. `pick` runs on several threads at once.
template <class T, class Pick>
std::vector<T> collect_from_store(const doc::ObjectStore& store, const Pick& pick) {
  const doc::ObjectStore::ChunkList& chunks = store.chunks();
  std::vector<std::vector<T>> found(chunks.size());
  tbb::parallel_for(std::size_t{0}, chunks.size(), [&](std::size_t c) {
    for (const doc::SharedEntity& record : chunks[c]->records) {
      if (std::optional<T> value = pick(*record)) found[c].push_back(std::move(*value));
    }
  });
  std::vector<T> out;
  for (std::vector<T>& part : found) std::move(part.begin(), part.end(), std::back_inserter(out));
  return out;
}

}  // namespace vorn::io
