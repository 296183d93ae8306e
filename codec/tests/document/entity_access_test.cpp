#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "document/cad_document.h"

using namespace kestrand;

namespace {

CadEntity line_with(uint64_t handle, uint64_t owner = 0) {
  Line line;
  line.common.handle = handle;
  line.common.owner_handle = owner;
  return CadEntity(line);
}

CadDocument empty_document(uint64_t next, uint64_t seed) {
  CadDocument doc;
  doc.next_handle = next;
  doc.header.handseed = seed;
  return doc;
}

}  // namespace

TEST(EntityAccess, HandleCounters) {
  CadDocument doc = empty_document(0x20, 0x30);
  EXPECT_EQ(doc.add_entity(line_with(0)).value(), 0x30u);
  EXPECT_EQ(doc.next_handle, 0x31u);
  EXPECT_EQ(doc.header.handseed, 0x31u);
  EXPECT_EQ(doc.add_entity(line_with(0x10)).value(), 0x10u);
  EXPECT_EQ(doc.next_handle, 0x31u);
  EXPECT_EQ(doc.header.handseed, 0x31u);
  doc.add_entity(line_with(0x4000)).value();
  EXPECT_EQ(doc.next_handle, 0x4001u);
  EXPECT_EQ(doc.header.handseed, 0x4001u);

  // Both counters at 0: handle 0 means none, so the first handle given is 1,
  // one at a time and in bulk alike.
  CadDocument from_zero = empty_document(0, 0);
  EXPECT_EQ(from_zero.take_handle(), 1u);
  EXPECT_EQ(from_zero.next_handle, 2u);
  EXPECT_EQ(from_zero.header.handseed, 2u);
  CadDocument bulk = empty_document(0, 0);
  std::vector<SharedEntity> list = {std::make_shared<CadEntity>(line_with(0)),
                                    std::make_shared<CadEntity>(line_with(0))};
  bulk.append_entities(list);
  EXPECT_EQ(bulk.entities[0]->common().handle, 1u);
  EXPECT_EQ(bulk.entities[1]->common().handle, 2u);
  EXPECT_EQ(bulk.next_handle, 3u);
  EXPECT_EQ(bulk.header.handseed, 3u);
}

TEST(EntityAccess, HandlesNeverWrapAtTheTop) {
  CadDocument doc = empty_document(16, 1);
  doc.add_entity(line_with(UINT64_MAX)).value();
  EXPECT_EQ(doc.next_handle, UINT64_MAX);
  EXPECT_EQ(doc.compute_handle_seed(), UINT64_MAX);
  doc.add_entity(line_with(1)).value();
  uint64_t a = doc.add_entity(line_with(0)).value();
  uint64_t b = doc.add_entity(line_with(0)).value();
  EXPECT_EQ(a, 2u);
  EXPECT_EQ(b, 3u);
  for (uint64_t h : {a, b, uint64_t{1}, UINT64_MAX}) EXPECT_NE(doc.entity(h), nullptr);
  EXPECT_EQ(doc.entities.size(), 4u);

  std::vector<SharedEntity> bulk = {std::make_shared<CadEntity>(line_with(0))};
  doc.append_entities(bulk);
  EXPECT_EQ(doc.entities.back()->common().handle, 4u);
}

// At the top of the handle space many additions without a handle get the
// free handles in order, without one scan of the document per addition; a
// free handle that an entity or an object took in between is passed over.
TEST(EntityAccess, ManyHandlesAtTheTop) {
  CadDocument doc = empty_document(16, 1);
  doc.add_entity(line_with(UINT64_MAX)).value();
  constexpr uint64_t kCount = 100000;
  for (uint64_t i = 1; i <= kCount; ++i) ASSERT_EQ(doc.add_entity(line_with(0)).value(), i);
  EXPECT_EQ(doc.entities.size(), kCount + 1);
  doc.push_entity(line_with(kCount + 2));
  Dictionary taken;
  taken.common.handle = kCount + 3;
  doc.objects.insert(kCount + 3, taken);
  EXPECT_EQ(doc.take_handle(), kCount + 1);
  EXPECT_EQ(doc.take_handle(), kCount + 4);
  EXPECT_EQ(doc.next_handle, UINT64_MAX);
}

// At the top of the handle space a bulk addition gives each entity without a
// handle its own free handle: none repeats another entity of the list, an
// owned record of the list or one given just before it.
TEST(EntityAccess, BulkHandlesAtTheTopAreDistinct) {
  CadDocument doc = empty_document(UINT64_MAX, UINT64_MAX);
  doc.push_entity(line_with(1));
  PolygonMesh grid;
  grid.common.handle = 3;
  grid.vertices.resize(1);
  grid.vertices[0].common.handle = 5;
  std::vector<SharedEntity> bulk = {std::make_shared<CadEntity>(line_with(0)),
                                    std::make_shared<CadEntity>(line_with(2)),
                                    std::make_shared<CadEntity>(line_with(0)),
                                    std::make_shared<CadEntity>(CadEntity(grid)),
                                    std::make_shared<CadEntity>(line_with(0))};
  doc.append_entities(bulk);
  ASSERT_EQ(doc.entities.size(), 6u);
  std::vector<uint64_t> handles;
  for (const SharedEntity& entity : doc.entities) handles.push_back(entity->common().handle);
  EXPECT_EQ(handles, (std::vector<uint64_t>{1, 4, 2, 6, 3, 7}));
  for (uint64_t h : handles) EXPECT_EQ(doc.entity(h)->common().handle, h);
  EXPECT_EQ(doc.next_handle, UINT64_MAX);
}

TEST(EntityAccess, OwnersAndBlockRecordLists) {
  CadDocument doc = new_document();
  const uint64_t model = doc.header.model_space_block_handle;
  Attrib attrib;
  uint64_t a = doc.add_entity(CadEntity(attrib)).value();
  EXPECT_EQ(doc.entity(a)->common().owner_handle, model);
  // BLOCK and ENDBLK are owned the same way and listed nowhere either.
  uint64_t block_begin = doc.add_entity(CadEntity(Block{})).value();
  uint64_t block_end = doc.add_entity(CadEntity(BlockEnd{})).value();
  EXPECT_EQ(doc.entity(block_begin)->common().owner_handle, model);
  EXPECT_EQ(doc.entity(block_end)->common().owner_handle, model);
  EXPECT_TRUE(doc.block_records.get("*Model_Space")->entity_handles.empty());

  uint64_t dangling = doc.add_entity(line_with(0, 0x9999)).value();
  EXPECT_EQ(doc.entity(dangling)->common().owner_handle, model);
  EXPECT_EQ(doc.block_records.get("*Model_Space")->entity_handles, std::vector<uint64_t>{dangling});

  Line paper;
  paper.common.entity_mode = 1;
  uint64_t p = doc.add_entity(CadEntity(paper)).value();
  EXPECT_EQ(doc.entity(p)->common().owner_handle, doc.header.paper_space_block_handle);
  EXPECT_EQ(doc.block_records.get("*Paper_Space")->entity_handles, std::vector<uint64_t>{p});

  BlockRecord block = BlockRecord::named("B");
  block.handle = 0x500;
  ASSERT_TRUE(doc.block_records.add(block).ok());
  uint64_t in_block = doc.add_entity(line_with(0, 0x500)).value();
  EXPECT_EQ(doc.block_records.get("b")->entity_handles, std::vector<uint64_t>{in_block});
  // Removal leaves the block record's list to the caller.
  ASSERT_TRUE(doc.remove_entity(in_block).has_value());
  EXPECT_EQ(doc.entity(in_block), nullptr);
  EXPECT_EQ(doc.block_records.get("b")->entity_handles, std::vector<uint64_t>{in_block});

  CadDocument bare;
  uint64_t nowhere = bare.add_entity(line_with(0)).value();
  EXPECT_EQ(bare.entity(nowhere)->common().owner_handle, 0u);
}

// An entity made in the document's arena from a record is added as one
// given by value is: a handle given or kept, the owner and the block-record
// listing settled; its record lives in the arena and outlives the document.
TEST(EntityAccess, EntitiesMadeInTheDocumentArenaAreAddedLikeValues) {
  const std::string long_text(100, 'x');  // long enough to live on the heap
  for (const bool made : {false, true}) {
    SCOPED_TRACE(made ? "made in the arena" : "given by value");
    auto doc = std::make_unique<CadDocument>(new_document());
    auto add = [&](auto record) {
      return made ? doc->add_entity(doc->make_entity(std::move(record))) : doc->add_entity(CadEntity(std::move(record)));
    };
    const uint64_t model = doc->header.model_space_block_handle;
    const uint64_t line = add(Line{}).value();
    EXPECT_NE(line, 0u);
    EXPECT_EQ(doc->entity(line)->common().owner_handle, model);
    Line paper;
    paper.common.entity_mode = 1;
    const uint64_t on_paper = add(paper).value();
    EXPECT_EQ(doc->entity(on_paper)->common().owner_handle, doc->header.paper_space_block_handle);
    EXPECT_EQ(doc->block_records.get("*Paper_Space")->entity_handles, std::vector<uint64_t>{on_paper});
    const uint64_t attrib = add(Attrib{}).value();
    EXPECT_EQ(doc->entity(attrib)->common().owner_handle, model);
    Text text;
    text.common.handle = 0x700;
    text.text = long_text;
    EXPECT_EQ(add(text).value(), 0x700u);
    EXPECT_EQ(doc->block_records.get("*Model_Space")->entity_handles, (std::vector<uint64_t>{line, 0x700}));

    SharedEntity kept = doc->entities.back();
    EXPECT_TRUE(std::get<RecordBox<Text>>(kept->value()).in_arena());
    doc.reset();
    EXPECT_EQ(kept->get_if<Text>()->text, long_text);
    EXPECT_EQ(kept->common().handle, 0x700u);
  }
}

TEST(EntityAccess, DuplicatesRemovalAndTaking) {
  CadDocument doc = empty_document(16, 1);
  doc.push_entity(line_with(0x40));
  Line second;
  second.common.handle = 0x40;
  second.thickness = 2.0;
  doc.push_entity(CadEntity(second));
  EXPECT_EQ(doc.entities.size(), 2u);
  EXPECT_EQ(doc.entity(0x40)->get_if<Line>()->thickness, 2.0);

  CadDocument three = empty_document(16, 1);
  for (uint64_t h : {0x10, 0x11, 0x12}) three.push_entity(line_with(h));
  three.block_records.insert(BlockRecord::named("*Model_Space"));
  ASSERT_TRUE(three.remove_entity(0x10).has_value());
  EXPECT_EQ(three.entities[0]->common().handle, 0x12u);
  EXPECT_NE(three.entity(0x11), nullptr);
  EXPECT_NE(three.entity(0x12), nullptr);
  EXPECT_EQ(three.entity(0x10), nullptr);
  EXPECT_FALSE(three.remove_entity(0x10).has_value());

  CadDocument copy = three;
  std::optional<CadEntity> shared = three.take_entity(0x11);
  ASSERT_TRUE(shared.has_value());
  EXPECT_EQ(shared->common().handle, 0x11u);
  EXPECT_NE(copy.entity(0x11), nullptr);
  std::optional<CadEntity> sole = copy.take_entity(0x12);
  ASSERT_TRUE(sole.has_value());
}

// Removal moves the last entity into the freed place; when that entity is an
// earlier duplicate of a handle the index names elsewhere, the index keeps
// naming the later one.
TEST(EntityAccess, RemovalKeepsTheLaterDuplicateIndexed) {
  CadDocument doc = empty_document(16, 1);
  const auto thick = [](uint64_t handle, double thickness) {
    Line line;
    line.common.handle = handle;
    line.thickness = thickness;
    return CadEntity(line);
  };
  doc.push_entity(line_with(0x10));
  doc.push_entity(line_with(0x11));
  doc.push_entity(thick(0x40, 1.0));  // earlier
  doc.push_entity(thick(0x40, 2.0));  // later: the one found
  ASSERT_TRUE(doc.remove_entity(0x10).has_value());  // the later 0x40 moves to the front
  ASSERT_EQ(doc.entity_index.at(0x40), 0u);
  ASSERT_TRUE(doc.remove_entity(0x11).has_value());  // the earlier 0x40 moves into place 1
  ASSERT_EQ(doc.entities.size(), 2u);
  EXPECT_EQ(doc.entities[1]->get_if<Line>()->thickness, 1.0);
  EXPECT_EQ(doc.entity(0x40)->get_if<Line>()->thickness, 2.0);
  EXPECT_EQ(doc.entity_index.at(0x40), 0u);
}

// Taking an entity nobody else holds hands over its own data; taking one a
// copy of the document shares gives an equal copy and leaves the copy's.
TEST(EntityAccess, TakingMovesASoleEntityAndCopiesASharedOne) {
  const std::string long_text(100, 'x');  // long enough to live on the heap
  CadDocument doc = empty_document(16, 1);
  for (uint64_t h : {0x10, 0x11}) {
    Text text;
    text.common.handle = h;
    text.text = long_text;
    text.height = 2.5;
    doc.push_entity(CadEntity(std::move(text)));
  }
  const char* sole_buffer = doc.entity(0x10)->get_if<Text>()->text.data();
  std::optional<CadEntity> sole = doc.take_entity(0x10);
  ASSERT_TRUE(sole.has_value());
  EXPECT_EQ(sole->get_if<Text>()->text.data(), sole_buffer);

  const CadDocument copy = doc;
  const char* shared_buffer = copy.entity(0x11)->get_if<Text>()->text.data();
  std::optional<CadEntity> shared = doc.take_entity(0x11);
  ASSERT_TRUE(shared.has_value());
  EXPECT_NE(shared->get_if<Text>()->text.data(), shared_buffer);
  EXPECT_EQ(shared->get_if<Text>()->text, long_text);
  EXPECT_EQ(shared->get_if<Text>()->height, 2.5);
  EXPECT_EQ(shared->common().handle, 0x11u);
  EXPECT_EQ(copy.entity(0x11)->get_if<Text>()->text.data(), shared_buffer);
  EXPECT_TRUE(doc.entities.empty());
}

// append_entities leaves the raw records of the entities it takes over.
TEST(EntityAccess, AppendEntitiesKeepsRawRecords) {
  CadDocument doc = empty_document(0x20, 0x20);
  Line line;
  line.common.raw_record = std::make_shared<const SourceRecord>();
  std::vector<SharedEntity> list = {std::make_shared<CadEntity>(CadEntity(line))};
  doc.append_entities(list);
  ASSERT_EQ(doc.entities.size(), 1u);
  EXPECT_NE(doc.entities[0]->common().raw_record, nullptr);
}

TEST(EntityAccess, CopyOnWrite) {
  CadDocument doc = empty_document(16, 1);
  for (uint64_t h : {0x10, 0x11, 0x12}) doc.push_entity(line_with(h));
  auto record = std::make_shared<const SourceRecord>();
  doc.entities[0]->common_mut().raw_record = record;
  CadDocument copy = doc;
  EXPECT_EQ(copy.entities[0].get(), doc.entities[0].get());
  copy.entity_mut(0x10)->get_if<Line>()->thickness = 5.0;
  EXPECT_EQ(doc.entity(0x10)->get_if<Line>()->thickness, 0.0);
  EXPECT_EQ(copy.entity(0x10)->get_if<Line>()->thickness, 5.0);
  EXPECT_NE(doc.entity(0x10)->common().raw_record, nullptr);
  EXPECT_EQ(copy.entity(0x10)->common().raw_record, nullptr);
  // push_entity and append_entities leave the raw record; add_entity drops it.
  Line with_record;
  with_record.common.raw_record = record;
  doc.push_entity(CadEntity(with_record));
  EXPECT_NE(doc.entities.back()->common().raw_record, nullptr);
  doc.add_entity(CadEntity(with_record)).value();
  EXPECT_EQ(doc.entities.back()->common().raw_record, nullptr);
}

TEST(EntityAccess, AppendEntitiesAndSeedRecompute) {
  CadDocument doc = empty_document(0x20, 0x20);
  std::vector<SharedEntity> list = {std::make_shared<CadEntity>(line_with(0)),
                                    std::make_shared<CadEntity>(line_with(0x20))};
  doc.append_entities(list);
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(doc.entities[0]->common().handle, 0x20u);
  EXPECT_EQ(doc.entity_index.at(0x20), 1u);
  EXPECT_EQ(doc.next_handle, 0x21u);

  CadDocument seeded = empty_document(0x20, 0x400);
  seeded.push_entity(line_with(0x2A7));
  seeded.next_handle = 0x20;
  EXPECT_EQ(seeded.compute_handle_seed(), 0x400u);
  EXPECT_EQ(seeded.next_handle, 0x2A8u);
}

namespace {

// Each kind keeps one owned record (vertex, face, attribute or SEQEND) under
// 0x900, far above its own handle 0x100 and the seed 0x5B.
std::vector<std::pair<const char*, CadEntity>> entities_owning_0x900() {
  std::vector<std::pair<const char*, CadEntity>> cases;
  PolygonMesh grid;
  grid.common.handle = 0x100;
  grid.vertices.resize(2);
  grid.vertices[0].common.handle = 0x101;
  grid.vertices[1].common.handle = 0x900;
  cases.emplace_back("polygon mesh vertex", CadEntity(grid));
  Polyline3D polyline;
  polyline.common.handle = 0x100;
  polyline.vertices.resize(1);
  polyline.vertices[0].handle = 0x900;
  cases.emplace_back("3-D polyline vertex", CadEntity(polyline));
  PolyfaceMesh face_mesh;
  face_mesh.common.handle = 0x100;
  face_mesh.faces.resize(1);
  face_mesh.faces[0].common.handle = 0x900;
  cases.emplace_back("polyface face", CadEntity(face_mesh));
  PolyfaceMesh sequence_end;
  sequence_end.common.handle = 0x100;
  sequence_end.seqend_handle = 0x900;
  cases.emplace_back("polyface SEQEND", CadEntity(sequence_end));
  Insert insert = Insert::make("B", {Attrib::make("T", "v")}, {});
  insert.common.handle = 0x100;
  insert.attributes[0].common.handle = 0x900;
  cases.emplace_back("attribute", CadEntity(insert));
  return cases;
}

}  // namespace

TEST(EntityAccess, SeedPassesHandlesOfOwnedRecords) {
  for (auto& [what, entity] : entities_owning_0x900()) {
    SCOPED_TRACE(what);
    CadDocument doc = empty_document(0x5B, 0x5B);
    doc.push_entity(entity);
    EXPECT_EQ(doc.compute_handle_seed(), 0x901u);
    EXPECT_EQ(doc.take_handle(), 0x901u);
  }
  // With the seed at the top of the handle space the lowest free handle is
  // given: owned records' handles are in use too.
  PolygonMesh grid;
  grid.common.handle = 2;
  grid.vertices.resize(2);
  grid.vertices[0].common.handle = 1;
  grid.vertices[1].common.handle = 3;
  CadDocument full = empty_document(UINT64_MAX, UINT64_MAX);
  full.push_entity(CadEntity(grid));
  EXPECT_EQ(full.take_handle(), 4u);
}

TEST(EntityAccess, BlockRecordIndexFollowsTableReplacement) {
  CadDocument doc;
  BlockRecord a = BlockRecord::named("A");
  a.handle = 0x10;
  ASSERT_TRUE(doc.block_records.add(a).ok());
  doc.add_entity(line_with(0, 0x10)).value();
  EXPECT_EQ(doc.block_records.get("A")->entity_handles.size(), 1u);

  Table<BlockRecord> other;
  BlockRecord b = BlockRecord::named("B");
  b.handle = 0x20;
  ASSERT_TRUE(other.add(b).ok());
  doc.block_records = other;
  EXPECT_EQ(doc.block_record_by_handle(0x10), nullptr);
  ASSERT_NE(doc.block_record_by_handle(0x20), nullptr);
  doc.block_records.get_mut("B")->handle = 0x30;
  EXPECT_EQ(doc.block_record_by_handle(0x20), nullptr);
  EXPECT_NE(doc.block_record_by_handle(0x30), nullptr);
}

// Entities are allocated from arenas that their own references keep alive:
// they stay valid (and changeable) after the document that made them, its
// copies, and a decoder's arena reference are gone. Enough entities are made
// to fill several arena blocks.
TEST(EntityAccess, EntitiesOutliveTheDocumentThatAllocatedThem) {
  std::vector<SharedEntity> kept;
  {
    CadDocument doc = empty_document(16, 1);
    for (uint64_t h = 0x10; h < 0x10 + 3000; ++h) doc.push_entity(line_with(h));
    CadDocument copy = doc;
    copy.add_entity(line_with(0x5000)).value();
    kept = {doc.entities.front(), doc.entities[1500], copy.entities.back()};
    doc = CadDocument();
    // The copy shares the first document's entities and adds its own.
    EXPECT_EQ(copy.entity(0x10)->common().handle, 0x10u);
  }
  vorn::ArenaRef decoder_arena;
  kept.push_back(allocate_entity(decoder_arena, line_with(0x6000)));
  decoder_arena = vorn::ArenaRef();

  const std::vector<uint64_t> handles{0x10, 0x10 + 1500, 0x5000, 0x6000};
  ASSERT_EQ(kept.size(), handles.size());
  for (std::size_t i = 0; i < kept.size(); ++i) {
    ASSERT_EQ(kept[i].use_count(), 1);
    EXPECT_EQ(kept[i]->common().handle, handles[i]);
    kept[i]->get_if<Line>()->thickness = 3.0;
    EXPECT_EQ(kept[i]->get_if<Line>()->thickness, 3.0);
  }
}

// A shared entity keeps its record in its arena; an entity moved out of it,
// a copy of it, or a record moved over it lives on its own, so it stays valid
// after the arena is gone.
TEST(EntityAccess, ArenaRecordsLeaveTheArenaAsValues) {
  const std::string long_text(100, 'x');  // long enough to live on the heap
  auto text_with = [&](uint64_t handle) {
    Text text;
    text.common.handle = handle;
    text.text = long_text;
    return CadEntity(std::move(text));
  };
  auto in_arena = [](const CadEntity& entity) {
    return std::get<RecordBox<Text>>(entity.value()).in_arena();
  };
  vorn::ArenaRef arena;
  SharedEntity moved_from = allocate_entity(arena, text_with(0x10));
  SharedEntity copied_from = allocate_entity(arena, text_with(0x11));
  SharedEntity assigned_to = allocate_entity(arena, text_with(0x12));
  EXPECT_TRUE(in_arena(*moved_from));
  EXPECT_FALSE(in_arena(text_with(0x13)));

  CadEntity moved = std::move(*moved_from);
  CadEntity copied = *copied_from;
  CadEntity move_assigned;
  move_assigned = std::move(*assigned_to);
  *assigned_to = text_with(0x14);
  EXPECT_FALSE(in_arena(moved));
  EXPECT_FALSE(in_arena(copied));
  EXPECT_FALSE(in_arena(move_assigned));
  EXPECT_FALSE(in_arena(*assigned_to));
  EXPECT_EQ(copied_from->get_if<Text>()->text, long_text);
  SharedEntity unique = copied_from;
  EXPECT_FALSE(in_arena(make_entity_unique(unique)));

  moved_from.reset();
  copied_from.reset();
  arena = vorn::ArenaRef();
  EXPECT_EQ(assigned_to->common().handle, 0x14u);
  assigned_to.reset();
  unique.reset();
  EXPECT_EQ(moved.get_if<Text>()->text, long_text);
  EXPECT_EQ(moved.common().handle, 0x10u);
  EXPECT_EQ(copied.get_if<Text>()->text, long_text);
  EXPECT_EQ(move_assigned.get_if<Text>()->text, long_text);
  EXPECT_EQ(move_assigned.common().handle, 0x12u);
}

// ---- The handle-to-position index ------------------------------------------

TEST(HandleIndex, finds_inserts_and_erases_like_a_map) {
  HandleIndex index;
  EXPECT_TRUE(index.empty());
  EXPECT_EQ(index.find(5), index.end());
  EXPECT_TRUE(index.emplace(5, 1).second);
  EXPECT_FALSE(index.emplace(5, 2).second);
  EXPECT_EQ(index.at(5), 1u);
  index[0] = 3;  // handle 0 is a key like any other
  EXPECT_EQ(index.at(0), 3u);
  index.find(5)->second = 4;
  EXPECT_EQ(index.at(5), 4u);
  EXPECT_EQ(index.size(), 2u);
  EXPECT_EQ(index.erase(5), 1u);
  EXPECT_EQ(index.erase(5), 0u);
  EXPECT_EQ(index.count(5), 0u);
  EXPECT_THROW(index.at(5), std::out_of_range);
  EXPECT_EQ(index.erase(index.find(0)), index.end());
  EXPECT_TRUE(index.empty());
}

// Random inserts, overwrites and erases agree with std::map, and iteration
// visits every entry once.
TEST(HandleIndex, agrees_with_a_map_under_random_changes) {
  HandleIndex index;
  std::map<std::uint64_t, std::size_t> expected;
  std::mt19937_64 random(21);
  for (int step = 0; step < 200000; ++step) {
    const std::uint64_t handle = random() % 5000 + (step % 3 == 0 ? 0 : 0x10000);
    const std::size_t value = static_cast<std::size_t>(random() % 100000);
    switch (random() % 4) {
      case 0:
      case 1: index[handle] = value; expected[handle] = value; break;
      case 2: index.emplace(handle, value); expected.emplace(handle, value); break;
      default: EXPECT_EQ(index.erase(handle), expected.erase(handle)); break;
    }
  }
  ASSERT_EQ(index.size(), expected.size());
  std::size_t visited = 0;
  for (const auto& [handle, position] : index) {
    ++visited;
    ASSERT_EQ(expected.at(handle), position);
  }
  EXPECT_EQ(visited, expected.size());
  index.reserve(100000);
  for (const auto& [handle, position] : expected) ASSERT_EQ(index.at(handle), position);
}

// Copies are deep, moves take the table over and leave an empty index that
// still works, clear empties it; a position reached through [] is written to
// the table as it is after the insertion grew it.
TEST(HandleIndex, copies_moves_and_clears) {
  HandleIndex index;
  for (std::uint64_t handle = 1; handle <= 1000; ++handle) index[handle * 3] = static_cast<std::size_t>(handle);
  index.erase(3);
  auto holds_all_but_first = [](const HandleIndex& table) {
    if (table.size() != 999 || table.count(3) != 0) return false;
    for (std::uint64_t handle = 2; handle <= 1000; ++handle) {
      const auto it = table.find(handle * 3);
      if (it == table.end() || it->second != handle) return false;
    }
    return true;
  };
  ASSERT_TRUE(holds_all_but_first(index));

  HandleIndex copy = index;
  EXPECT_TRUE(holds_all_but_first(copy));
  copy[6] = 77;
  EXPECT_EQ(index.at(6), 2u);

  HandleIndex moved = std::move(copy);
  EXPECT_EQ(moved.at(6), 77u);
  EXPECT_TRUE(copy.empty());  // NOLINT(bugprone-use-after-move): a moved-from index is empty and usable
  EXPECT_EQ(copy.find(6), copy.end());
  copy[9] = 1;
  EXPECT_EQ(copy.size(), 1u);

  copy = index;
  EXPECT_TRUE(holds_all_but_first(copy));
  copy = std::move(moved);
  EXPECT_EQ(copy.at(6), 77u);
  const HandleIndex& same = copy;
  copy = same;  // self-assignment keeps the table
  EXPECT_EQ(copy.size(), 999u);

  index.clear();
  EXPECT_TRUE(index.empty());
  EXPECT_EQ(index.begin(), index.end());
  EXPECT_EQ(index.count(6), 0u);
  index[6] = 5;
  EXPECT_EQ(index.at(6), 5u);
  HandleIndex empty;
  HandleIndex empty_copy = empty;
  EXPECT_TRUE(empty_copy.empty());
  EXPECT_EQ(empty_copy.begin(), empty_copy.end());
}

// Handles that share a run of 16, and handles whose low bits all agree,
// are all found again, also after growing and erasing half of them.
TEST(HandleIndex, finds_runs_and_strided_handles) {
  for (const std::uint64_t stride : {std::uint64_t{1}, std::uint64_t{16}, std::uint64_t{4096}, std::uint64_t{1} << 40}) {
    SCOPED_TRACE(stride);
    HandleIndex index;
    constexpr std::size_t kCount = 20000;
    for (std::size_t i = 0; i < kCount; ++i) index[0x1000 + i * stride] = i;
    for (std::size_t i = 0; i < kCount; i += 2) ASSERT_EQ(index.erase(0x1000 + i * stride), 1u);
    for (std::size_t i = 0; i < kCount; ++i) {
      const auto it = index.find(0x1000 + i * stride);
      if (i % 2 == 0) {
        ASSERT_EQ(it, index.end()) << i;
      } else {
        ASSERT_NE(it, index.end()) << i;
        ASSERT_EQ(it->second, i);
      }
    }
  }
}

// Runs of handles filled densely move into pages of their own; whatever the
// pattern, the index holds what a map holds through inserts, overwrites,
// erases (by handle and by iterator), re-inserts and copies, and iteration
// visits every entry once.
TEST(HandleIndex, agrees_with_a_map_over_runs_of_handles) {
  constexpr std::size_t kCount = 20000;
  constexpr std::uint64_t kTop = UINT64_MAX;
  struct Pattern {
    const char* name;
    std::uint64_t (*handle)(std::size_t i);
  };
  const Pattern patterns[] = {
      {"one ascending run", [](std::size_t i) { return std::uint64_t{0x1000} + i; }},
      {"every other handle", [](std::size_t i) { return std::uint64_t{0x40} + 2 * i; }},
      {"two interleaved runs",
       [](std::size_t i) { return (i % 2 == 0 ? std::uint64_t{0x1000} : std::uint64_t{1} << 40) + i / 2; }},
      {"descending run", [](std::size_t i) { return std::uint64_t{0x900000} - i; }},
      {"from handle 0", [](std::size_t i) { return std::uint64_t{i}; }},
      {"up to the top of the handle space", [](std::size_t i) { return kTop - i; }},
  };
  for (const Pattern& pattern : patterns) {
    SCOPED_TRACE(pattern.name);
    HandleIndex index;
    std::map<std::uint64_t, std::size_t> expected;
    for (std::size_t i = 0; i < kCount; ++i) {
      index[pattern.handle(i)] = i;
      expected[pattern.handle(i)] = i;
    }
    // An existing entry is neither added again nor changed by emplace;
    // writes through [] and through find() reach the stored position.
    const std::uint64_t some = pattern.handle(kCount / 2);
    EXPECT_FALSE(index.emplace(some, 1).second);
    index[some] = 7;
    const auto third = index.find(pattern.handle(3));
    ASSERT_NE(third, index.end());
    third->second = 8;
    expected[some] = 7;
    expected[pattern.handle(3)] = 8;
    for (std::size_t i = 0; i < kCount; i += 3) {
      ASSERT_EQ(index.erase(pattern.handle(i)), 1u) << i;
      expected.erase(pattern.handle(i));
    }
    EXPECT_EQ(index.erase(pattern.handle(0)), 0u);
    for (std::size_t i = 0; i < kCount; i += 6) {
      EXPECT_TRUE(index.insert_or_assign(pattern.handle(i), i + 1).second);
      expected[pattern.handle(i)] = i + 1;
    }
    // Erasing by iterator every entry with an odd position.
    for (auto it = index.begin(); it != index.end();) {
      if (it->second % 2 == 1) {
        expected.erase(it->first);
        it = index.erase(it);
      } else {
        ++it;
      }
    }
    const HandleIndex copy = index;
    for (const HandleIndex* table : {static_cast<const HandleIndex*>(&index), &copy}) {
      ASSERT_EQ(table->size(), expected.size());
      std::map<std::uint64_t, std::size_t> visited;
      for (const auto& [handle, position] : *table) ASSERT_TRUE(visited.emplace(handle, position).second) << handle;
      EXPECT_EQ(visited, expected);
      for (std::size_t i = 0; i < kCount; ++i) {
        const auto found = expected.find(pattern.handle(i));
        const auto it = table->find(pattern.handle(i));
        if (found == expected.end()) {
          ASSERT_EQ(it, table->end()) << i;
        } else {
          ASSERT_NE(it, table->end()) << i;
          ASSERT_EQ(it->second, found->second) << i;
        }
      }
    }
    // Neighbours of the runs were never added.
    EXPECT_EQ(index.count(pattern.handle(0) ^ (std::uint64_t{1} << 50)), 0u);
  }
}

// Two block records with one handle: the entity is listed under the first in
// table order only, whichever of them the handle index met last.
TEST(EntityAccess, OwnerWithADuplicatedBlockRecordHandleListsUnderTheFirst) {
  CadDocument doc;
  for (const char* name : {"First", "Second"}) {
    BlockRecord record = BlockRecord::named(name);
    record.handle = 0x500;
    doc.block_records.add_disambiguated(record);
  }
  const uint64_t handle = doc.add_entity(line_with(0, 0x500)).value();
  EXPECT_EQ(doc.block_records.get("First")->entity_handles, std::vector<uint64_t>{handle});
  EXPECT_TRUE(doc.block_records.get("Second")->entity_handles.empty());
  EXPECT_EQ(doc.entity(handle)->common().owner_handle, 0x500u);
}

// Asking for an entity to change drops its preserved raw record even when the
// caller changes nothing: the writer must not trust the old bytes afterwards.
TEST(EntityAccess, EntityMutDropsTheRawRecordWithoutAChange) {
  CadDocument doc = empty_document(0x10, 0x10);
  Line line;
  line.common.handle = 0x10;
  line.common.raw_record = std::make_shared<const SourceRecord>();
  doc.push_entity(CadEntity(line));
  ASSERT_NE(doc.entity(0x10)->common().raw_record, nullptr);
  ASSERT_NE(doc.entity_mut(0x10), nullptr);
  EXPECT_EQ(doc.entity(0x10)->common().raw_record, nullptr);
  EXPECT_EQ(doc.entity_mut(0x11), nullptr);
}

// A kept handle moves the counters only when it is not below next_handle:
// next_handle becomes one past it and $HANDSEED the larger of its value and
// that, so a seed standing above the kept handle stays. Adding and pushing
// keep handles alike.
TEST(EntityAccess, KeptHandlesMoveTheCountersFromNextHandleOn) {
  struct Case {
    uint64_t handle;
    uint64_t next;  // the counters afterwards
    uint64_t seed;
  };
  const Case cases[] = {
      {0x10, 0x20, 0x30},        // below next_handle: nothing moves
      {0x20, 0x21, 0x30},        // equal to next_handle: it moves, the seed stays
      {0x25, 0x26, 0x30},        // between them: the seed stays above
      {0x4000, 0x4001, 0x4001},  // above both
  };
  for (const Case& c : cases) {
    for (const bool pushed : {false, true}) {
      SCOPED_TRACE(testing::Message() << std::hex << c.handle << (pushed ? " pushed" : " added"));
      CadDocument doc = empty_document(0x20, 0x30);
      const uint64_t kept = pushed ? doc.push_entity(line_with(c.handle)) : doc.add_entity(line_with(c.handle)).value();
      EXPECT_EQ(kept, c.handle);
      EXPECT_EQ(doc.next_handle, c.next);
      EXPECT_EQ(doc.header.handseed, c.seed);
    }
  }
}

// An entity pushed without a handle carries the handle it was given, and is
// found under it.
TEST(EntityAccess, PushingWritesTheNewHandleIntoTheEntity) {
  CadDocument doc = empty_document(0x20, 0x30);
  EXPECT_EQ(doc.push_entity(line_with(0)), 0x30u);
  ASSERT_NE(doc.entity(0x30), nullptr);
  EXPECT_EQ(doc.entity(0x30)->common().handle, 0x30u);
  EXPECT_EQ(doc.next_handle, 0x31u);
  EXPECT_EQ(doc.header.handseed, 0x31u);
}

// Adding an entity drops its preserved raw record, so the writer encodes it
// from its members; pushing one leaves the record alone.
TEST(EntityAccess, AddingDropsTheRawRecordPushingKeepsIt) {
  CadDocument doc = empty_document(0x20, 0x20);
  Line line;
  line.common.raw_record = std::make_shared<const SourceRecord>();
  const uint64_t added = doc.add_entity(CadEntity(line)).value();
  const uint64_t pushed = doc.push_entity(CadEntity(line));
  EXPECT_EQ(doc.entity(added)->common().raw_record, nullptr);
  EXPECT_NE(doc.entity(pushed)->common().raw_record, nullptr);
}

namespace {

// Puts `handle` into one place of a document whose own handles (block record
// 0x11, object key or handle 0x12) stay below 0x13.
using HandlePlacement = std::pair<const char*, std::function<void(CadDocument&, uint64_t)>>;

std::vector<HandlePlacement> handle_placements() {
  const auto block = [](CadDocument& doc, auto set) {
    BlockRecord record = BlockRecord::named("B");
    record.handle = 0x11;
    set(record);
    ASSERT_TRUE(doc.block_records.add(record).ok());
  };
  const auto dictionary_at = [](CadDocument& doc, uint64_t key, uint64_t own) {
    Dictionary dictionary;
    dictionary.common.handle = own;
    doc.objects.insert(key, dictionary);
  };
  return {
      {"layer table", [](CadDocument& doc, uint64_t h) { doc.layers.handle = h; }},
      {"viewport entity header table", [](CadDocument& doc, uint64_t h) { doc.vx_table.handle = h; }},
      {"layer record",
       [](CadDocument& doc, uint64_t h) {
         LayerRecord layer = LayerRecord::named("L");
         layer.handle = h;
         ASSERT_TRUE(doc.layers.add(layer).ok());
       }},
      {"UCS record",
       [](CadDocument& doc, uint64_t h) {
         UcsRecord ucs;
         ucs.name = "U";
         ucs.handle = h;
         ASSERT_TRUE(doc.ucss.add(ucs).ok());
       }},
      {"BLOCK entity", [block](CadDocument& doc, uint64_t h) { block(doc, [h](BlockRecord& r) { r.block_entity = h; }); }},
      {"ENDBLK entity",
       [block](CadDocument& doc, uint64_t h) { block(doc, [h](BlockRecord& r) { r.end_block_entity = h; }); }},
      {"entity", [](CadDocument& doc, uint64_t h) { doc.entities.push_back(std::make_shared<CadEntity>(line_with(h))); }},
      {"object key", [dictionary_at](CadDocument& doc, uint64_t h) { dictionary_at(doc, h, 0x12); }},
      {"object's own handle", [dictionary_at](CadDocument& doc, uint64_t h) { dictionary_at(doc, 0x12, h); }},
  };
}

}  // namespace

// The seed passes every handle in use, wherever it is used: one equal to
// next_handle counts as well as one far above it. Block records count the
// entities they list too.
TEST(EntityAccess, SeedPassesEveryPlaceAHandleIsUsed) {
  std::vector<HandlePlacement> placements = handle_placements();
  placements.emplace_back("listed entity", [](CadDocument& doc, uint64_t h) {
    BlockRecord record = BlockRecord::named("B");
    record.handle = 0x11;
    record.entity_handles = {h};
    ASSERT_TRUE(doc.block_records.add(record).ok());
  });
  for (const auto& [where, place] : placements) {
    for (const uint64_t handle : {uint64_t{0x20}, uint64_t{0x300}}) {
      SCOPED_TRACE(testing::Message() << where << " " << std::hex << handle);
      CadDocument doc = empty_document(0x20, 0x20);
      place(doc, handle);
      EXPECT_EQ(doc.compute_handle_seed(), handle + 1);
      EXPECT_EQ(doc.next_handle, handle + 1);
      EXPECT_EQ(doc.take_handle(), handle + 1);
    }
  }
}

// With the seed at the top of the handle space the lowest free handle is
// given, and a handle used in any of those places is not free.
TEST(EntityAccess, AtTheTopEveryPlaceAHandleIsUsedIsPassedOver) {
  for (const auto& [where, place] : handle_placements()) {
    SCOPED_TRACE(where);
    CadDocument doc = empty_document(UINT64_MAX, UINT64_MAX);
    // Handles 1 to 0x13 are all in use: 7 by the placement, 0x11 and 0x12 by
    // the block record or object it makes (or by entities when it makes
    // none), the rest by entities.
    for (uint64_t h = 1; h <= 0x13; ++h) {
      if (h != 0x11 && h != 0x12 && h != 7) doc.push_entity(line_with(h));
    }
    place(doc, 7);
    if (doc.block_records.size() == 0) doc.push_entity(line_with(0x11));
    if (doc.objects.size() == 0) doc.push_entity(line_with(0x12));
    EXPECT_EQ(doc.take_handle(), 0x14u);
  }
}
