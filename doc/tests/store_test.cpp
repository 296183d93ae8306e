#include "vorn/doc/store.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace vorn::doc {
namespace {

Entity line(std::uint64_t handle, double x = 0.0) {
  Entity e;
  e.kind = Line{{x, 0, 0}, {x + 1, 0, 0}};
  e.handle = Handle{handle};
  return e;
}

std::vector<std::uint64_t> handles_of(const ObjectStore& store) {
  std::vector<std::uint64_t> out;
  for (const SharedEntity& e : store) out.push_back(e->handle.value);
  return out;
}

TEST(ObjectStore, ShardIndexes) {
  const std::pair<std::uint64_t, std::size_t> cases[] = {{0, 0},  {1, 39},    {2, 15},
                                                         {3, 54}, {0x10, 56}, {0x100, 13}};
  for (auto [handle, shard] : cases) EXPECT_EQ(store_shard_index(Handle{handle}), shard) << handle;
}

TEST(ObjectStore, FillsChunksOf1024InInsertionOrder) {
  ObjectStore store;
  for (std::uint64_t h = 1; h <= 3000; ++h) store.insert(line(h));
  ASSERT_EQ(store.chunks().size(), 3u);
  EXPECT_EQ(store.chunks()[0]->records.size(), 1024u);
  EXPECT_EQ(store.chunks()[1]->records.size(), 1024u);
  EXPECT_EQ(store.chunks()[2]->records.size(), 952u);
  EXPECT_EQ(store.chunks()[2]->id, 2);
  EXPECT_EQ(store.len(), 3000u);
  const auto order = handles_of(store);
  for (std::uint64_t h = 1; h <= 3000; ++h) ASSERT_EQ(order[h - 1], h);
  for (std::uint64_t h = 1; h <= 3000; ++h) ASSERT_EQ(store.get(Handle{h})->handle.value, h);
  for (std::uint64_t h = 1; h <= 3000; ++h) ASSERT_EQ(store.find(Handle{h})->handle.value, h);
  EXPECT_EQ(store.get(Handle{3001}), nullptr);
  EXPECT_EQ(store.find(Handle{3001}), nullptr);
  std::size_t shard_total = 0;
  for (const auto& shard : store.shards()) shard_total += shard->size();
  EXPECT_EQ(shard_total, 3000u);
}

// What a reader sees of a store: record order and payload x, chunk ids and
// sizes, and each handle's index entry.
struct StoreView {
  std::vector<std::pair<std::uint64_t, double>> records;
  std::vector<std::pair<std::int32_t, std::size_t>> chunks;
  std::vector<std::pair<std::int32_t, std::uint32_t>> entries;
  std::uint64_t len = 0;
  friend bool operator==(const StoreView&, const StoreView&) = default;
};

StoreView view_of(const ObjectStore& store) {
  StoreView v;
  for (const SharedEntity& e : store) {
    v.records.emplace_back(e->handle.value, kind_get<Line>(e->kind).start.x);
    const auto entry = store.shards()[store_shard_index(e->handle)]->find(e->handle.value);
    v.entries.emplace_back(entry ? entry->chunk_id : -1, entry ? entry->slot_hint : 0u);
  }
  for (const auto& chunk : store.chunks()) v.chunks.emplace_back(chunk->id, chunk->records.size());
  v.len = store.len();
  return v;
}

TEST(ObjectStore, AppendSharedMatchesInsertingOneByOne) {
  struct Case {
    const char* name;
    std::vector<std::uint64_t> stored;  // inserted one by one first
    std::vector<std::uint64_t> batch;   // then appended (x = 100 + position)
    std::size_t reserved = 0;           // index room reserved before the append
  };
  std::vector<std::uint64_t> many(2500);
  // Past the handles of `some`, so a batch after them takes the batch path.
  for (std::size_t i = 0; i < many.size(); ++i) many[i] = 0x1000 + i * 7;
  std::vector<std::uint64_t> some(1500);
  for (std::size_t i = 0; i < some.size(); ++i) some[i] = 0x20 + i;
  const Case cases[] = {
      {"empty store", {}, many},
      {"last chunk partly filled", some, many},
      {"handle already stored", some, {0x9000, 0x25, 0x9001}},
      {"handle repeated in the batch", {}, {0x40, 0x41, 0x40, 0x42}},
      {"empty batch", some, {}},
      {"index room reserved first", some, many, many.size()},
      {"less room reserved than appended", {}, many, 100},
  };
  // Runs the shard tasks backwards and on two threads, so no task relies on order.
  const ObjectStore::TaskRunner run = [](std::size_t count, const std::function<void(std::size_t)>& task) {
    std::thread other([&] {
      for (std::size_t i = count; i-- > count / 2;) task(i);
    });
    for (std::size_t i = count / 2; i-- > 0;) task(i);
    other.join();
  };
  for (const Case& c : cases) {
    ObjectStore one_by_one;
    ObjectStore serial;
    ObjectStore parallel;
    for (ObjectStore* store : {&one_by_one, &serial, &parallel}) {
      for (const std::uint64_t h : c.stored) store->insert(line(h));
    }
    std::vector<SharedEntity> batch;
    for (std::size_t i = 0; i < c.batch.size(); ++i) {
      batch.push_back(std::make_shared<const Entity>(line(c.batch[i], 100.0 + static_cast<double>(i))));
    }
    for (const SharedEntity& e : batch) one_by_one.insert_shared(e);
    serial.reserve(c.reserved);
    parallel.reserve(c.reserved);
    serial.append_shared(batch);
    parallel.append_shared(batch, run);
    const StoreView expected = view_of(one_by_one);
    EXPECT_EQ(view_of(serial), expected) << c.name;
    EXPECT_EQ(view_of(parallel), expected) << c.name;
    for (const std::uint64_t h : c.batch) EXPECT_EQ(parallel.find(Handle{h})->handle.value, h) << c.name;
  }
}

TEST(ObjectStore, InsertOfStoredHandleReplacesInPlace) {
  ObjectStore store;
  for (std::uint64_t h = 1; h <= 3; ++h) store.insert(line(h));
  store.insert(line(2, 50.0));
  EXPECT_EQ(store.len(), 3u);
  EXPECT_EQ(handles_of(store), (std::vector<std::uint64_t>{1, 2, 3}));
  EXPECT_EQ(kind_get<Line>(store.get(Handle{2})->kind).start.x, 50.0);
}

TEST(ObjectStore, TakeRemovesEmptiedChunkAndIdsAreNeverReused) {
  ObjectStore store;
  for (std::uint64_t h = 1; h <= 1025; ++h) store.insert(line(h));
  // Empty the first chunk.
  for (std::uint64_t h = 1; h <= 1024; ++h) ASSERT_NE(store.take(Handle{h}), nullptr);
  ASSERT_EQ(store.chunks().size(), 1u);
  EXPECT_EQ(store.chunks()[0]->id, 1);
  // Fill the last chunk and go on: the new chunk gets id 2.
  for (std::uint64_t h = 2000; h < 2000 + 1024; ++h) store.insert(line(h));
  ASSERT_EQ(store.chunks().size(), 2u);
  EXPECT_EQ(store.chunks()[1]->id, 2);
  EXPECT_EQ(store.get(Handle{1025})->handle.value, 1025u);
  EXPECT_EQ(store.get(Handle{3023})->handle.value, 3023u);
}

TEST(ObjectStore, TakeKeepsOrderAndNewRecordsGoLast) {
  ObjectStore store;
  for (std::uint64_t h = 1; h <= 5; ++h) store.insert(line(h));
  const SharedEntity taken = store.take(Handle{2});
  ASSERT_NE(taken, nullptr);
  EXPECT_EQ(taken->handle.value, 2u);
  store.insert(line(9));
  EXPECT_EQ(handles_of(store), (std::vector<std::uint64_t>{1, 3, 4, 5, 9}));
  // The hint of records behind the removed one is stale; lookups still work.
  EXPECT_EQ(store.get(Handle{5})->handle.value, 5u);
  EXPECT_EQ(store.len(), 5u);
}

TEST(ObjectStore, MissingHandles) {
  ObjectStore store;
  store.insert(line(1));
  EXPECT_EQ(store.take(Handle{7}), nullptr);
  EXPECT_FALSE(store.replace(line(7)));
  bool called = false;
  EXPECT_FALSE(store.modify_record(Handle{7}, [&](Entity&) { called = true; }));
  EXPECT_FALSE(called);
  EXPECT_EQ(store.len(), 1u);
}

TEST(ObjectStore, HandleZeroIsStoredLikeAnyOther) {
  ObjectStore store;
  store.insert(line(0));
  EXPECT_TRUE(store.contains(Handle{0}));
  EXPECT_NE(store.get(Handle{0}), nullptr);
  EXPECT_NE(store.take(Handle{0}), nullptr);
  EXPECT_FALSE(store.contains(Handle{0}));
}

TEST(ObjectStore, CopyIsSnapshotAndWriteCopiesOnlyWhatChanges) {
  ObjectStore first;
  for (std::uint64_t h = 1; h <= 2100; ++h) first.insert(line(h));
  ObjectStore second = first;
  ASSERT_TRUE(second.modify_record(Handle{5}, [](Entity& e) { kind_get<Line>(e.kind).start.x = 99.0; }));
  EXPECT_EQ(kind_get<Line>(first.get(Handle{5})->kind).start.x, 0.0);
  EXPECT_EQ(kind_get<Line>(second.get(Handle{5})->kind).start.x, 99.0);
  // The chunk of handle 5 was copied; the others and every shard are shared.
  EXPECT_NE(first.chunks()[0], second.chunks()[0]);
  EXPECT_EQ(first.chunks()[1], second.chunks()[1]);
  EXPECT_EQ(first.chunks()[2], second.chunks()[2]);
  for (std::size_t i = 0; i < kStoreShardCount; ++i) EXPECT_EQ(first.shards()[i], second.shards()[i]);
  // Other records of the copied chunk are still shared.
  EXPECT_EQ(first.get(Handle{6}), second.get(Handle{6}));
  // Taking a record copies just its shard.
  second.take(Handle{7});
  std::size_t different = 0;
  for (std::size_t i = 0; i < kStoreShardCount; ++i) different += first.shards()[i] != second.shards()[i];
  EXPECT_EQ(different, 1u);
  EXPECT_NE(first.get(Handle{7}), nullptr);
  // Taking from a chunk that is still shared copies it: the original keeps
  // the record and the ones after it where they were.
  ASSERT_EQ(first.chunks()[1], second.chunks()[1]);
  ASSERT_NE(second.take(Handle{1500}), nullptr);
  EXPECT_NE(first.chunks()[1], second.chunks()[1]);
  EXPECT_EQ(second.get(Handle{1500}), nullptr);
  for (const std::uint64_t h : {1499u, 1500u, 1501u, 2048u}) {
    ASSERT_NE(first.get(Handle{h}), nullptr) << h;
    EXPECT_EQ(first.get(Handle{h})->handle.value, h);
  }
  EXPECT_EQ(first.chunks()[1]->records.size(), 1024u);
}

// A chunk copied for a write keeps its id, so every record of it, and of the
// chunks after it, is still found in the copy and in the original.
TEST(ObjectStore, WriteToALaterChunkOfACopyKeepsItsRecordsFound) {
  ObjectStore first;
  for (std::uint64_t h = 1; h <= 3000; ++h) first.insert(line(h));
  ObjectStore second = first;
  // Handle 1500 sits in the second chunk (id 1).
  ASSERT_TRUE(second.modify_record(Handle{1500}, [](Entity& e) { kind_get<Line>(e.kind).start.x = 7.0; }));
  EXPECT_EQ(second.chunks()[1]->id, 1);
  ASSERT_NE(second.get(Handle{1500}), nullptr);
  EXPECT_EQ(kind_get<Line>(second.get(Handle{1500})->kind).start.x, 7.0);
  EXPECT_EQ(kind_get<Line>(first.get(Handle{1500})->kind).start.x, 0.0);
  for (std::uint64_t h = 1; h <= 3000; ++h) {
    ASSERT_NE(second.get(Handle{h}), nullptr) << h;
    ASSERT_EQ(second.get(Handle{h})->handle.value, h);
    ASSERT_NE(first.get(Handle{h}), nullptr) << h;
  }
}

// Emptying a chunk in the middle shifts the later chunks one place to the
// front: a chunk's id no longer names its position, and lookups still find
// every record left.
TEST(ObjectStore, EmptyingAMiddleChunkKeepsLaterRecordsFound) {
  ObjectStore store;
  for (std::uint64_t h = 1; h <= 4 * 1024; ++h) store.insert(line(h));
  for (std::uint64_t h = 1025; h <= 2048; ++h) ASSERT_NE(store.take(Handle{h}), nullptr);
  ASSERT_EQ(store.chunks().size(), 3u);
  EXPECT_EQ(store.chunks()[1]->id, 2);
  EXPECT_EQ(store.chunks()[2]->id, 3);
  for (std::uint64_t h = 1; h <= 4 * 1024; ++h) {
    const bool kept = h < 1025 || h > 2048;
    ASSERT_EQ(store.get(Handle{h}) != nullptr, kept) << h;
    if (kept) {
      ASSERT_EQ(store.get(Handle{h})->handle.value, h);
    }
  }
  ASSERT_TRUE(store.replace(line(3000, 4.0)));
  EXPECT_EQ(kind_get<Line>(store.get(Handle{3000})->kind).start.x, 4.0);
  EXPECT_EQ(store.len(), 3u * 1024u);
}

// A drawing can hold many thousands of layouts, each with its own store: an
// empty store shares one empty shard in all places, and a shard written gets
// a shard (and hash key) of its own.
TEST(ObjectStore, EmptyShardsAreSharedUntilWritten) {
  ObjectStore a;
  ObjectStore b;
  for (std::size_t i = 0; i < kStoreShardCount; ++i) {
    EXPECT_EQ(a.shards()[i], a.shards()[0]);
    EXPECT_EQ(a.shards()[i], b.shards()[i]);
  }
  a.insert(line(1));
  b.insert(line(1));
  b.insert(line(2));
  const std::size_t s = store_shard_index(Handle{1});
  EXPECT_NE(a.shards()[s], b.shards()[s]);
  EXPECT_NE(a.shards()[s]->seed(), b.shards()[s]->seed());
  EXPECT_EQ(a.shards()[s]->size(), 1u);
  EXPECT_TRUE(a.contains(Handle{1}));
  EXPECT_FALSE(a.contains(Handle{2}));
  ASSERT_TRUE(b.take(Handle{2}));
  EXPECT_TRUE(b.contains(Handle{1}));
  EXPECT_FALSE(b.contains(Handle{2}));
  // The stores' untouched shards are still the one shared empty shard.
  const std::size_t other = (s + 1) % kStoreShardCount == store_shard_index(Handle{2})
                                ? (s + 2) % kStoreShardCount
                                : (s + 1) % kStoreShardCount;
  EXPECT_EQ(a.shards()[other], b.shards()[other]);
  EXPECT_EQ(a.shards()[other]->size(), 0u);
}

TEST(ObjectStore, ModifyInPlaceWhenNotShared) {
  ObjectStore store;
  store.insert(line(1));
  const Entity* before = store.get(Handle{1}).get();
  ASSERT_TRUE(store.modify_record(Handle{1}, [](Entity& e) { e.common.layer = "walls"; }));
  EXPECT_EQ(store.get(Handle{1}).get(), before);
  EXPECT_EQ(store.get(Handle{1})->common.layer, "walls");
}

TEST(ObjectStore, ShardSurvivesManyErasures) {
  ObjectStore store;
  for (std::uint64_t h = 1; h <= 5000; ++h) store.insert(line(h * 7919));
  for (std::uint64_t h = 1; h <= 5000; h += 2) ASSERT_NE(store.take(Handle{h * 7919}), nullptr);
  for (std::uint64_t h = 1; h <= 5000; ++h) {
    ASSERT_EQ(store.contains(Handle{h * 7919}), h % 2 == 0) << h;
  }
  EXPECT_EQ(store.len(), 2500u);
}

TEST(ObjectStore, SnapshotsAreReadWhileTheOwnerWrites) {
  ObjectStore store;
  for (std::uint64_t h = 1; h <= 5000; ++h) store.insert(line(h));
  const ObjectStore snapshot = store;
  std::atomic<bool> stop{false};
  std::atomic<std::uint64_t> mismatches{0};
  std::vector<std::thread> readers;
  for (int t = 0; t < 3; ++t) {
    readers.emplace_back([&] {
      while (!stop.load()) {
        std::uint64_t count = 0;
        for (const SharedEntity& e : snapshot) {
          if (kind_get<Line>(e->kind).start.x != 0.0) ++mismatches;
          ++count;
        }
        if (count != 5000) ++mismatches;
        for (std::uint64_t h = 1; h <= 5000; h += 97) {
          if (!snapshot.get(Handle{h})) ++mismatches;
        }
      }
    });
  }
  for (std::uint64_t h = 1; h <= 5000; h += 3) {
    store.modify_record(Handle{h}, [](Entity& e) { kind_get<Line>(e.kind).start.x = 1.0; });
    if (h % 2 == 0) store.take(Handle{h});
    store.insert(line(h + 10000));
  }
  stop = true;
  for (auto& r : readers) r.join();
  EXPECT_EQ(mismatches.load(), 0u);
  EXPECT_EQ(snapshot.len(), 5000u);
}

TEST(ObjectStore, ImporterFillPath) {
  ObjectStore store;
  auto chunk = store.push_chunk();
  EXPECT_EQ(chunk->id, 0);
  EXPECT_EQ(store.next_chunk_id(), 1);
  chunk->push_back(std::make_shared<Entity>(line(10)));
  store.set_shard_entry(Handle{10}, true, chunk->id);
  store.chunks_mut().push_back(chunk);
  store.set_len(1);
  EXPECT_EQ(store.get(Handle{10})->handle.value, 10u);
  store.set_shard_entry(Handle{10}, false, 0);
  EXPECT_EQ(store.get(Handle{10}), nullptr);
}

// A lookup finds the chunk by its id wherever the importer put it in the list.
TEST(ObjectStore, ImporterChunksOutOfIdOrderAreFound) {
  ObjectStore store;
  std::vector<std::shared_ptr<StoreChunk>> made;
  for (std::uint64_t h = 1; h <= 3; ++h) {
    made.push_back(store.push_chunk());
    made.back()->push_back(std::make_shared<Entity>(line(h)));
    store.set_shard_entry(Handle{h}, true, made.back()->id);
  }
  for (const std::size_t k : {2u, 0u, 1u}) store.chunks_mut().push_back(made[k]);
  store.set_len(3);
  EXPECT_EQ(handles_of(store), (std::vector<std::uint64_t>{3, 1, 2}));
  for (std::uint64_t h = 1; h <= 3; ++h) {
    ASSERT_NE(store.get(Handle{h}), nullptr) << h;
    EXPECT_EQ(store.get(Handle{h})->handle.value, h);
  }
  ASSERT_TRUE(store.replace(line(1, 5.0)));
  EXPECT_EQ(kind_get<Line>(store.get(Handle{1})->kind).start.x, 5.0);
  EXPECT_NE(store.take(Handle{2}), nullptr);
  EXPECT_EQ(handles_of(store), (std::vector<std::uint64_t>{3, 1}));
}

}  // namespace
}  // namespace vorn::doc
