// ObjectStore: the records of one space (model space, a layout or a block
// definition). Records live in chunks of at most 1024 shared entities, walked
// in drawing order; 64 hash shards index handle -> chunk. Everything is
// reference counted and copied on write, so copying a store is a cheap
// snapshot and a writer copies only the shard, chunk and record it changes.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "vorn/doc/entity.h"

namespace vorn::doc {

inline constexpr std::size_t kStoreShardCount = 64;
inline constexpr std::size_t kStoreChunkCapacity = 1024;
inline constexpr std::size_t kStoreNewChunkReserve = 64;

// shard = (handle * 0x9E3779B97F4A7C15 mod 2^64) >> 58
constexpr std::size_t store_shard_index(Handle handle) {
  return static_cast<std::size_t>((handle.value * 0x9E3779B97F4A7C15ull) >> 58);
}

// One chunk of records in drawing order. `handles` mirrors the handles of
// `records` so a chunk is searched without touching the records.
struct StoreChunk {
  std::vector<SharedEntity> records;
  std::vector<std::uint64_t> handles;
  std::int32_t id = 0;

  // Copy-on-write access: in place when `shared` holds the only reference,
  // otherwise `shared` is switched to a copy (same record pointers, same id).
  static StoreChunk& make_mut(std::shared_ptr<const StoreChunk>& shared);

  // Appends a record (used by importers that fill chunks directly).
  void push_back(SharedEntity record);
};

// One shard of the handle index: an open-addressing hash map from handle to
// the chunk id that holds it (with a hint of the record's slot), keyed with
// random hash keys drawn when the store is created.
class StoreShard {
 public:
  explicit StoreShard(std::uint64_t seed = 0) : m_seed(seed) {}

  struct Entry {
    std::int32_t chunk_id;
    std::uint32_t slot_hint;  // kNoHint when unknown
  };
  static constexpr std::uint32_t kNoHint = 0xFFFFFFFFu;

  std::optional<Entry> find(std::uint64_t handle) const;
  void set(std::uint64_t handle, Entry entry);
  // Makes room for `count` entries in all, so that many sets rehash no more.
  void reserve(std::size_t count);
  bool erase(std::uint64_t handle);
  std::size_t size() const { return m_size; }
  std::uint64_t seed() const { return m_seed; }

 private:
  struct Slot {
    std::uint64_t key = 0;
    std::uint64_t value = kEmpty;  // (chunk id << 32) | slot hint
  };
  static constexpr std::uint64_t kEmpty = ~std::uint64_t{0};

  std::size_t home(std::uint64_t key) const;
  void grow();
  void rehash(std::size_t slot_count);

  std::vector<Slot> m_slots;  // capacity is 0 or a power of two
  std::size_t m_size = 0;
  std::uint64_t m_seed = 0;
};

class ObjectStore {
 public:
  using ChunkList = std::vector<std::shared_ptr<const StoreChunk>>;

  ObjectStore();

  // The record with that handle, or null.
  SharedEntity get(Handle handle) const;
  // The record without taking a reference: valid while this store (or a copy
  // sharing the record) lives and the record is not replaced. For hot readers.
  const Entity* find(Handle handle) const;
  // True when the handle has a shard entry (the record is stored here).
  bool contains(Handle handle) const;

  // Stores the record under its own handle; a stored handle is replaced in place.
  void insert(Entity entity);
  void insert_shared(SharedEntity entity);
  // Runs task(i) for every i below count, in any order, possibly in parallel.
  using TaskRunner = std::function<void(std::size_t count, const std::function<void(std::size_t)>& task)>;
  // Appends the records in their order with the result of insert_shared on
  // each in turn: the same chunks, positions and index entries. The new
  // chunks are filled whole, one task each, and each index shard is sized
  // once and filled by one task (tasks go through `run` when given). When a handle is stored already or repeats in
  // the batch, the records go through insert_shared one by one.
  void append_shared(std::vector<SharedEntity> records, const TaskRunner& run = {});
  // Makes room in the handle index for `records` more records, spread over
  // the shards as handles spread, so that appending them (in one batch or
  // many) sizes each shard once instead of doubling it step by step. Shards
  // are sized as tasks through `run` when given.
  void reserve(std::size_t records, const TaskRunner& run = {});
  // Replaces the record with the entity's handle, keeping its position; false
  // (and the entity is dropped) when no record has that handle.
  bool replace(Entity entity);
  bool replace_shared(SharedEntity entity);
  // Removes the record and gives it back (null when absent).
  SharedEntity take(Handle handle);

  // Applies `change(Entity&)` to the record in place (copy-on-write); false when
  // no record has that handle and the change is not called.
  template <typename Change>
  bool modify_record(Handle handle, Change&& change) {
    Entity* record = writable_record(handle);
    if (record == nullptr) return false;
    std::forward<Change>(change)(*record);
    return true;
  }
  // The writable record (copy-on-write of its chunk and of itself), or null.
  Entity* writable_record(Handle handle);

  // Creates an empty chunk with the next id and room for 64 records; the caller
  // appends it to chunks_mut().
  std::shared_ptr<StoreChunk> push_chunk();
  // Makes the handle's shard writable and sets or deletes its entry.
  void set_shard_entry(Handle handle, bool present, std::int32_t chunk_id);
  // Writable chunk list for importers (copy-on-write of the list). Callers keep
  // the invariants: every chunk non-empty, each handle once, shard entries set,
  // and set_len() afterwards.
  ChunkList& chunks_mut();
  void set_len(std::uint64_t len) { m_len = len; }

  const ChunkList& chunks() const { return *m_chunks; }
  const std::array<std::shared_ptr<const StoreShard>, kStoreShardCount>& shards() const { return m_shards; }
  std::uint64_t len() const { return m_len; }
  std::uint64_t size() const { return m_len; }
  bool empty() const { return m_len == 0; }
  std::int32_t next_chunk_id() const { return m_next_chunk_id; }

  // Iteration in drawing order: chunk by chunk, record by record.
  class const_iterator {
   public:
    using value_type = SharedEntity;
    using difference_type = std::ptrdiff_t;
    using reference = const SharedEntity&;
    using pointer = const SharedEntity*;
    using iterator_category = std::forward_iterator_tag;

    const_iterator() = default;
    const_iterator(const ChunkList* chunks, std::size_t chunk, std::size_t record)
        : m_chunks(chunks), m_chunk(chunk), m_record(record) {}
    reference operator*() const { return (*m_chunks)[m_chunk]->records[m_record]; }
    pointer operator->() const { return &**this; }
    const_iterator& operator++() {
      if (++m_record >= (*m_chunks)[m_chunk]->records.size()) {
        m_record = 0;
        ++m_chunk;
      }
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator old = *this;
      ++*this;
      return old;
    }
    friend bool operator==(const const_iterator& a, const const_iterator& b) {
      return a.m_chunk == b.m_chunk && a.m_record == b.m_record;
    }

   private:
    const ChunkList* m_chunks = nullptr;
    std::size_t m_chunk = 0;
    std::size_t m_record = 0;
  };
  const_iterator begin() const { return {m_chunks.get(), 0, 0}; }
  const_iterator end() const { return {m_chunks.get(), m_chunks->size(), 0}; }

 private:
  struct Location {
    std::size_t chunk = 0;
    std::size_t record = 0;
  };
  bool locate(Handle handle, Location& out) const;
  std::size_t chunk_position(std::int32_t id) const;
  StoreShard& shard_mut(std::size_t index);

  std::shared_ptr<ChunkList> m_chunks;
  std::array<std::shared_ptr<const StoreShard>, kStoreShardCount> m_shards;
  std::uint64_t m_len = 0;
  std::int32_t m_next_chunk_id = 0;
};

}  // namespace vorn::doc
