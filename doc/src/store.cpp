// The sharded, copy-on-write object store.
#include "vorn/doc/store.h"

#include <algorithm>
#include <atomic>
#include <random>

#include "vorn/base/verify.h"

namespace vorn::doc {

namespace {

std::uint64_t mix64(std::uint64_t x) {
  x ^= x >> 30;
  x *= 0xBF58476D1CE4E5B9ull;
  x ^= x >> 27;
  x *= 0x94D049BB133111EBull;
  x ^= x >> 31;
  return x;
}

// Random hash keys for a new store's shards: one random base per process,
// stepped by a counter so every shard gets its own key.
std::uint64_t next_shard_seed() {
  static const std::uint64_t base = [] {
    std::random_device device;
    return (static_cast<std::uint64_t>(device()) << 32) ^ device();
  }();
  static std::atomic<std::uint64_t> counter{0};
  return mix64(base + counter.fetch_add(1, std::memory_order_relaxed) * 0x9E3779B97F4A7C15ull);
}

std::uint64_t pack(StoreShard::Entry entry) {
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(entry.chunk_id)) << 32) | entry.slot_hint;
}

StoreShard::Entry unpack(std::uint64_t value) {
  return {static_cast<std::int32_t>(static_cast<std::uint32_t>(value >> 32)),
          static_cast<std::uint32_t>(value & 0xFFFFFFFFu)};
}

}  // namespace

// ---------------------------------------------------------------------------
// StoreChunk

StoreChunk& StoreChunk::make_mut(std::shared_ptr<const StoreChunk>& shared) {
  VORN_VERIFY(shared != nullptr);
  if (shared.use_count() != 1) {
    auto copy = std::make_shared<StoreChunk>();
    copy->records.reserve(shared->records.size());
    copy->records.assign(shared->records.begin(), shared->records.end());
    copy->handles.reserve(shared->handles.size());
    copy->handles.assign(shared->handles.begin(), shared->handles.end());
    copy->id = shared->id;
    shared = std::move(copy);
  }
  // Chunks are always created non-const, so this write is well defined.
  return const_cast<StoreChunk&>(*shared);
}

void StoreChunk::push_back(SharedEntity record) {
  handles.push_back(record->handle.value);
  records.push_back(std::move(record));
}

// ---------------------------------------------------------------------------
// StoreShard: linear probing with backward-shift deletion.

std::size_t StoreShard::home(std::uint64_t key) const { return mix64(key ^ m_seed) & (m_slots.size() - 1); }

std::optional<StoreShard::Entry> StoreShard::find(std::uint64_t handle) const {
  if (m_slots.empty()) return std::nullopt;
  const std::size_t mask = m_slots.size() - 1;
  for (std::size_t i = home(handle);; i = (i + 1) & mask) {
    const Slot& slot = m_slots[i];
    if (slot.value == kEmpty) return std::nullopt;
    if (slot.key == handle) return unpack(slot.value);
  }
}

void StoreShard::grow() { rehash(m_slots.empty() ? 16 : m_slots.size() * 2); }

void StoreShard::reserve(std::size_t count) {
  std::size_t want = m_slots.empty() ? 16 : m_slots.size();
  while (count * 2 > want) want *= 2;
  if (want != m_slots.size()) rehash(want);
}

void StoreShard::rehash(std::size_t slot_count) {
  std::vector<Slot> old = std::move(m_slots);
  m_slots.assign(slot_count, Slot{});
  const std::size_t mask = m_slots.size() - 1;
  for (const Slot& slot : old) {
    if (slot.value == kEmpty) continue;
    std::size_t i = home(slot.key);
    while (m_slots[i].value != kEmpty) i = (i + 1) & mask;
    m_slots[i] = slot;
  }
}

void StoreShard::set(std::uint64_t handle, Entry entry) {
  if ((m_size + 1) * 2 > m_slots.size()) grow();
  const std::size_t mask = m_slots.size() - 1;
  for (std::size_t i = home(handle);; i = (i + 1) & mask) {
    Slot& slot = m_slots[i];
    if (slot.value == kEmpty) {
      slot.key = handle;
      slot.value = pack(entry);
      ++m_size;
      return;
    }
    if (slot.key == handle) {
      slot.value = pack(entry);
      return;
    }
  }
}

bool StoreShard::erase(std::uint64_t handle) {
  if (m_slots.empty()) return false;
  const std::size_t mask = m_slots.size() - 1;
  std::size_t i = home(handle);
  while (true) {
    if (m_slots[i].value == kEmpty) return false;
    if (m_slots[i].key == handle) break;
    i = (i + 1) & mask;
  }
  // Shift later members of the probe run back so no gap breaks a lookup.
  std::size_t hole = i;
  for (std::size_t j = (i + 1) & mask;; j = (j + 1) & mask) {
    if (m_slots[j].value == kEmpty) break;
    const std::size_t want = home(m_slots[j].key);
    // Move j into the hole when its home lies cyclically outside (hole, j].
    const bool movable = hole <= j ? (want <= hole || want > j) : (want <= hole && want > j);
    if (movable) {
      m_slots[hole] = m_slots[j];
      hole = j;
    }
  }
  m_slots[hole] = Slot{};
  --m_size;
  return true;
}

// ---------------------------------------------------------------------------
// ObjectStore

namespace {

// The one empty shard every new store starts with in all 64 places. A shard
// of its own, with its own hash key, is made the first time one is written,
// so a store that stays empty or small (a drawing may hold many thousands of
// layouts, each with a store) costs 64 pointers instead of 64 allocations.
const std::shared_ptr<const StoreShard>& shared_empty_shard() {
  static const std::shared_ptr<const StoreShard> empty = std::make_shared<const StoreShard>();
  return empty;
}

std::array<std::shared_ptr<const StoreShard>, kStoreShardCount> make_empty_shards() {
  std::array<std::shared_ptr<const StoreShard>, kStoreShardCount> shards;
  shards.fill(shared_empty_shard());
  return shards;
}

}  // namespace

ObjectStore::ObjectStore() : m_chunks(std::make_shared<ChunkList>()), m_shards(make_empty_shards()) {}

StoreShard& ObjectStore::shard_mut(std::size_t index) {
  auto& shared = m_shards[index];
  if (shared == shared_empty_shard()) {
    shared = std::make_shared<StoreShard>(next_shard_seed());
  } else if (shared.use_count() != 1) {
    shared = std::make_shared<StoreShard>(*shared);
  }
  return const_cast<StoreShard&>(*shared);
}

ObjectStore::ChunkList& ObjectStore::chunks_mut() {
  if (m_chunks.use_count() != 1) m_chunks = std::make_shared<ChunkList>(*m_chunks);
  return *m_chunks;
}

std::size_t ObjectStore::chunk_position(std::int32_t id) const {
  const ChunkList& chunks = *m_chunks;
  if (chunks.empty()) return chunks.size();
  // Chunk ids grow along the list; without removals the id names the position.
  const std::int64_t guess = static_cast<std::int64_t>(id) - chunks.front()->id;
  if (guess >= 0 && guess < static_cast<std::int64_t>(chunks.size()) &&
      chunks[static_cast<std::size_t>(guess)]->id == id)
    return static_cast<std::size_t>(guess);
  std::size_t lo = 0;
  std::size_t hi = chunks.size();
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo) / 2;
    if (chunks[mid]->id < id) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  if (lo < chunks.size() && chunks[lo]->id == id) return lo;
  // Chunks an importer appended out of id order: the first chunk with the id,
  // walking from the front. A handle that is not stored never gets here.
  for (std::size_t i = 0; i < chunks.size(); ++i) {
    if (chunks[i]->id == id) return i;
  }
  return chunks.size();
}

bool ObjectStore::locate(Handle handle, Location& out) const {
  const std::optional<StoreShard::Entry> entry = m_shards[store_shard_index(handle)]->find(handle.value);
  if (!entry) return false;
  const std::uint32_t hint = entry->slot_hint;
  const std::size_t position = chunk_position(entry->chunk_id);
  if (position >= m_chunks->size()) return false;
  const StoreChunk& chunk = *(*m_chunks)[position];
  out.chunk = position;
  if (hint < chunk.handles.size() && chunk.handles[hint] == handle.value) {
    out.record = hint;
    return true;
  }
  for (std::size_t i = 0; i < chunk.handles.size(); ++i) {
    if (chunk.handles[i] == handle.value) {
      out.record = i;
      return true;
    }
  }
  return false;
}

SharedEntity ObjectStore::get(Handle handle) const {
  Location at;
  if (!locate(handle, at)) return nullptr;
  return (*m_chunks)[at.chunk]->records[at.record];
}

const Entity* ObjectStore::find(Handle handle) const {
  Location at;
  if (!locate(handle, at)) return nullptr;
  return (*m_chunks)[at.chunk]->records[at.record].get();
}

bool ObjectStore::contains(Handle handle) const {
  return m_shards[store_shard_index(handle)]->find(handle.value).has_value();
}

void ObjectStore::insert(Entity entity) { insert_shared(std::make_shared<Entity>(std::move(entity))); }

void ObjectStore::insert_shared(SharedEntity entity) {
  VORN_VERIFY(entity != nullptr);
  const Handle handle = entity->handle;
  if (contains(handle)) {
    replace_shared(std::move(entity));
    return;
  }
  ChunkList& chunks = chunks_mut();
  if (chunks.empty() || chunks.back()->records.size() >= kStoreChunkCapacity) chunks.push_back(push_chunk());
  StoreChunk& chunk = StoreChunk::make_mut(chunks.back());
  const auto slot = static_cast<std::uint32_t>(chunk.records.size());
  chunk.push_back(std::move(entity));
  // The entry set_shard_entry makes, plus the record's slot as a lookup hint.
  shard_mut(store_shard_index(handle)).set(handle.value, {chunk.id, slot});
  ++m_len;
}

void ObjectStore::append_shared(std::vector<SharedEntity> records, const TaskRunner& run) {
  if (records.empty()) return;
  const auto for_each_shard = [&](const std::function<void(std::size_t)>& task) {
    if (run) {
      run(kStoreShardCount, task);
    } else {
      for (std::size_t s = 0; s < kStoreShardCount; ++s) task(s);
    }
  };
  // The handles are read first, in blocks on the tasks: each read touches a
  // record that is rarely in the cache.
  constexpr std::size_t kHandleBlock = std::size_t{1} << 14;
  std::vector<std::uint64_t> handles(records.size());
  const auto read_handles = [&](std::size_t block) {
    const std::size_t end = std::min(records.size(), (block + 1) * kHandleBlock);
    for (std::size_t k = block * kHandleBlock; k < end; ++k) {
      VORN_VERIFY(records[k] != nullptr);
      handles[k] = records[k]->handle.value;
    }
  };
  const std::size_t handle_blocks = (records.size() + kHandleBlock - 1) / kHandleBlock;
  if (run && handle_blocks > 1) {
    run(handle_blocks, read_handles);
  } else {
    for (std::size_t b = 0; b < handle_blocks; ++b) read_handles(b);
  }
  // Each shard's part of the batch in batch order: (handle, batch position),
  // the position later replaced by the packed index entry.
  std::array<std::size_t, kStoreShardCount> counts{};
  for (const std::uint64_t handle : handles) ++counts[store_shard_index(Handle{handle})];
  std::array<std::vector<std::pair<std::uint64_t, std::uint64_t>>, kStoreShardCount> parts;
  for (std::size_t s = 0; s < kStoreShardCount; ++s) parts[s].reserve(counts[s]);
  for (std::size_t k = 0; k < records.size(); ++k) {
    parts[store_shard_index(Handle{handles[k]})].emplace_back(handles[k], k);
  }
  handles = {};

  // A handle stored already or repeated in the batch takes the one-by-one
  // path, which keeps the replace-in-place rule.
  std::array<std::uint8_t, kStoreShardCount> repeats{};
  for_each_shard([&](std::size_t s) {
    const StoreShard& shard = *m_shards[s];
    std::vector<std::uint64_t> handles;
    handles.reserve(parts[s].size());
    for (const auto& [handle, position] : parts[s]) {
      if (shard.size() != 0 && shard.find(handle)) {
        repeats[s] = 1;
        return;
      }
      handles.push_back(handle);
    }
    std::sort(handles.begin(), handles.end());
    if (std::adjacent_find(handles.begin(), handles.end()) != handles.end()) repeats[s] = 1;
  });
  if (std::any_of(repeats.begin(), repeats.end(), [](std::uint8_t r) { return r != 0; })) {
    for (SharedEntity& record : records) insert_shared(std::move(record));
    return;
  }

  // The records fill the last chunk, then new chunks of kStoreChunkCapacity
  // (the last one sized for what is left). Where each record lands follows
  // from its position, so the new chunks are filled in parallel.
  std::vector<std::uint64_t> entries(records.size());
  ChunkList& chunks = chunks_mut();
  std::size_t k = 0;
  if (!chunks.empty() && chunks.back()->records.size() < kStoreChunkCapacity) {
    StoreChunk& chunk = StoreChunk::make_mut(chunks.back());
    const std::size_t take = std::min(kStoreChunkCapacity - chunk.records.size(), records.size());
    for (; k < take; ++k) {
      entries[k] = pack({chunk.id, static_cast<std::uint32_t>(chunk.records.size())});
      chunk.push_back(std::move(records[k]));
    }
  }
  const std::size_t first_new = chunks.size();
  const std::size_t rest = records.size() - k;
  const std::size_t new_chunks = (rest + kStoreChunkCapacity - 1) / kStoreChunkCapacity;
  for (std::size_t c = 0; c < new_chunks; ++c) {
    auto chunk = std::make_shared<StoreChunk>();
    chunk->id = m_next_chunk_id++;
    chunks.push_back(std::move(chunk));
  }
  const std::size_t start = k;
  const auto fill_chunk = [&](std::size_t c) {
    // Chunks are created non-const above, so writing through them is well defined.
    auto& chunk = const_cast<StoreChunk&>(*chunks[first_new + c]);
    const std::size_t begin = start + c * kStoreChunkCapacity;
    const std::size_t end = std::min(records.size(), begin + kStoreChunkCapacity);
    chunk.records.reserve(end - begin);
    chunk.handles.reserve(end - begin);
    for (std::size_t j = begin; j < end; ++j) {
      entries[j] = pack({chunk.id, static_cast<std::uint32_t>(j - begin)});
      chunk.push_back(std::move(records[j]));
    }
  };
  if (run && new_chunks > 1) {
    run(new_chunks, fill_chunk);
  } else {
    for (std::size_t c = 0; c < new_chunks; ++c) fill_chunk(c);
  }
  m_len += records.size();

  for_each_shard([&](std::size_t s) {
    if (parts[s].empty()) return;
    StoreShard& shard = shard_mut(s);
    shard.reserve(shard.size() + parts[s].size());
    for (const auto& [handle, position] : parts[s]) shard.set(handle, unpack(entries[position]));
  });
}

void ObjectStore::reserve(std::size_t records, const TaskRunner& run) {
  if (records == 0) return;
  // Handles spread evenly over the shards; a shard that gets more than its
  // share grows on its own.
  const std::size_t share = (records + kStoreShardCount - 1) / kStoreShardCount;
  const auto size_shard = [&](std::size_t s) {
    StoreShard& shard = shard_mut(s);
    shard.reserve(shard.size() + share);
  };
  if (run) {
    run(kStoreShardCount, size_shard);
  } else {
    for (std::size_t s = 0; s < kStoreShardCount; ++s) size_shard(s);
  }
}

bool ObjectStore::replace(Entity entity) { return replace_shared(std::make_shared<Entity>(std::move(entity))); }

bool ObjectStore::replace_shared(SharedEntity entity) {
  VORN_VERIFY(entity != nullptr);
  Location at;
  if (!locate(entity->handle, at)) return false;
  StoreChunk& chunk = StoreChunk::make_mut(chunks_mut()[at.chunk]);
  chunk.records[at.record] = std::move(entity);
  return true;
}

SharedEntity ObjectStore::take(Handle handle) {
  Location at;
  if (!locate(handle, at)) return nullptr;
  ChunkList& chunks = chunks_mut();
  StoreChunk& chunk = StoreChunk::make_mut(chunks[at.chunk]);
  VORN_VERIFY(at.record < chunk.records.size());
  SharedEntity removed = std::move(chunk.records[at.record]);
  chunk.records.erase(chunk.records.begin() + static_cast<std::ptrdiff_t>(at.record));
  chunk.handles.erase(chunk.handles.begin() + static_cast<std::ptrdiff_t>(at.record));
  if (chunk.records.empty()) {
    VORN_VERIFY(at.chunk < chunks.size());
    chunks.erase(chunks.begin() + static_cast<std::ptrdiff_t>(at.chunk));
  }
  shard_mut(store_shard_index(handle)).erase(handle.value);
  if (m_len > 0) --m_len;
  return removed;
}

Entity* ObjectStore::writable_record(Handle handle) {
  Location at;
  // The record is found before anything is copied, so a miss leaves the chunk shared.
  if (!locate(handle, at)) return nullptr;
  StoreChunk& chunk = StoreChunk::make_mut(chunks_mut()[at.chunk]);
  return &Entity::make_mut(chunk.records[at.record]);
}

std::shared_ptr<StoreChunk> ObjectStore::push_chunk() {
  auto chunk = std::make_shared<StoreChunk>();
  chunk->records.reserve(kStoreNewChunkReserve);
  chunk->handles.reserve(kStoreNewChunkReserve);
  chunk->id = m_next_chunk_id++;
  return chunk;
}

void ObjectStore::set_shard_entry(Handle handle, bool present, std::int32_t chunk_id) {
  StoreShard& shard = shard_mut(store_shard_index(handle));
  if (present) {
    shard.set(handle.value, {chunk_id, StoreShard::kNoHint});
  } else {
    shard.erase(handle.value);
  }
}

}  // namespace vorn::doc
