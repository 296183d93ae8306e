// CadDocument: handle allocation, the entity list with its handle index, and
// copy before change of shared entities.
#include "document/cad_document.h"

#include <algorithm>
#include <unordered_set>

#include "kestrand/entities/owned_record_handles.h"
#include "vorn/base/verify.h"

namespace kestrand {

namespace {

uint64_t plus_one(uint64_t handle) { return handle == UINT64_MAX ? UINT64_MAX : handle + 1; }

}  // namespace

KESTRAND_DEFINE_SPECIAL_MEMBERS(CadDocument);

DwgVersion CadDocument::effective_source_version() const {
  if (source_version == 255 || source_version > static_cast<uint8_t>(DwgVersion::AC1032)) return version;
  return static_cast<DwgVersion>(source_version);
}

// ---------------------------------------------------------------------------
// Handles
// ---------------------------------------------------------------------------

std::unordered_set<uint64_t> CadDocument::used_handles() const {
  std::unordered_set<uint64_t> used;
  auto use = [&used](uint64_t h) {
    if (h != 0) used.insert(h);
  };
  auto use_table = [&use](const auto& table) {
    use(table.handle);
    for (const auto& entry : table) use(entry.second.handle);
  };
  use_table(layers);
  use_table(line_types);
  use_table(text_styles);
  use_table(dim_styles);
  use_table(app_ids);
  use_table(views);
  use_table(vports);
  use_table(ucss);
  use_table(vx_table);
  use_table(block_records);
  for (const auto& entry : block_records) {
    use(entry.second.block_entity);
    use(entry.second.end_block_entity);
  }
  for (const auto& [handle, position] : entity_index) use(handle);
  for (const SharedEntity& entity : entities) {
    use(entity->common().handle);
    for_each_owned_record_handle(*entity, use);
  }
  for (const auto& [key, object] : objects) {
    use(key);
    use(object.handle());
  }
  return used;
}

namespace {

// The lowest handle from `candidate` on that `used` does not hold.
uint64_t next_unused_handle(const std::unordered_set<uint64_t>& used, uint64_t candidate) {
  for (; candidate != 0; ++candidate) {
    if (used.count(candidate) == 0) return candidate;
  }
  // Every 64-bit handle in use cannot happen with memory of this world.
  VORN_VERIFY(false);
  return 0;
}

}  // namespace

uint64_t CadDocument::lowest_unused_handle() {
  // Reached only when the seed stands at the largest handle: "seed + 1" would
  // wrap to 0, so the lowest handle that nothing uses is given instead. One
  // scan of the document finds as many free handles as the document holds
  // records, so a file that keeps adding records there costs linear time, not
  // a scan per record; a spare is given only while no entity or object has
  // taken it since.
  while (!m_spare_handles.empty()) {
    uint64_t handle = m_spare_handles.back();
    m_spare_handles.pop_back();
    if (entity_index.count(handle) == 0 && objects.find(handle) == nullptr) return handle;
  }
  const std::unordered_set<uint64_t> used = used_handles();
  const size_t count = std::max<size_t>(64, used.size());
  std::vector<uint64_t> found;
  found.reserve(count);
  for (uint64_t candidate = 1; found.size() < count && candidate != 0; ++candidate) {
    candidate = next_unused_handle(used, candidate);
    found.push_back(candidate);
  }
  m_spare_handles.assign(found.rbegin(), found.rend());
  uint64_t handle = m_spare_handles.back();
  m_spare_handles.pop_back();
  return handle;
}

uint64_t CadDocument::take_handle() {
  uint64_t handle = std::max(next_handle, header.handseed);
  if (handle == UINT64_MAX) return lowest_unused_handle();
  if (handle == 0) handle = 1;  // 0 means no handle: seeds of 0 give handle 1
  next_handle = handle + 1;
  header.handseed = handle + 1;
  return handle;
}

void CadDocument::keep_handle(uint64_t handle) {
  if (handle < next_handle) return;
  next_handle = plus_one(handle);
  header.handseed = std::max(header.handseed, next_handle);
}

uint64_t CadDocument::compute_handle_seed() {
  uint64_t seed = next_handle;
  auto raise = [&seed](uint64_t h) {
    if (h >= seed) seed = plus_one(h);
  };
  auto raise_table = [&raise](const auto& table) {
    raise(table.handle);
    for (const auto& entry : table) raise(entry.second.handle);
  };
  raise_table(layers);
  raise_table(line_types);
  raise_table(text_styles);
  raise_table(block_records);
  raise_table(dim_styles);
  raise_table(app_ids);
  raise_table(views);
  raise_table(vports);
  raise_table(ucss);
  raise_table(vx_table);
  for (const auto& entry : block_records) {
    raise(entry.second.block_entity);
    raise(entry.second.end_block_entity);
    for (uint64_t h : entry.second.entity_handles) raise(h);
  }
  // Attributes, vertices, faces and SEQENDs are records of their own in a
  // file: a handle handed out later must not repeat one of theirs.
  for (const SharedEntity& entity : entities) {
    raise(entity->common().handle);
    for_each_owned_record_handle(*entity, raise);
  }
  for (const auto& [key, object] : objects) {
    raise(key);
    raise(object.handle());
  }
  next_handle = seed;
  header.handseed = std::max(header.handseed, seed);
  return header.handseed;
}

// ---------------------------------------------------------------------------
// Entities
// ---------------------------------------------------------------------------

CadEntity& make_entity_unique(SharedEntity& slot) {
  VORN_VERIFY(slot != nullptr);
  // The document holds the slot exclusively, so no other holder can gain a
  // reference between this test and the change: others can only let go.
  if (slot.use_count() != 1) slot = std::make_shared<CadEntity>(*slot);
  return *slot;
}

BlockRecord* CadDocument::block_record_by_handle(uint64_t handle) {
  if (m_block_index_revision != block_records.revision()) {
    m_block_index.clear();
    const auto& entries = block_records.entries();
    m_block_index.reserve(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) m_block_index.emplace(entries[i].second.handle, i);
    m_block_index_revision = block_records.revision();
  }
  auto it = m_block_index.find(handle);
  if (it == m_block_index.end()) return nullptr;
  return &block_records.record_keeping_keys(it->second);
}

CadResult<uint64_t> CadDocument::add_entity(CadEntity entity) {
  return add_entity(allocate_entity(m_entity_arena.ref(), std::move(entity)));
}

CadResult<uint64_t> CadDocument::add_entity(SharedEntity shared) {
  VORN_VERIFY(shared != nullptr);
  CadEntity& entity = *shared;
  CadEntityCommon& common = entity.common_mut();
  common.raw_record.reset();
  uint64_t handle = common.handle;
  if (handle != 0) {
    keep_handle(handle);
  } else {
    handle = take_handle();
    entity.as_entity_trait().set_handle(handle);
  }
  if (common.owner_handle == 0) {
    bool paper = common.entity_mode.has_value() && *common.entity_mode == 1;
    if (paper && header.paper_space_block_handle != 0) {
      common.owner_handle = header.paper_space_block_handle;
    } else if (header.model_space_block_handle != 0) {
      common.owner_handle = header.model_space_block_handle;
    }
  }
  EntityKind kind = entity.kind();
  if (kind != EntityKind::Block && kind != EntityKind::BlockEnd && kind != EntityKind::Attrib) {
    BlockRecord* owner = common.owner_handle != 0 ? block_record_by_handle(common.owner_handle) : nullptr;
    if (owner != nullptr) {
      owner->entity_handles.push_back(handle);
    } else if (auto position = block_records.position_of("*Model_Space")) {
      BlockRecord& model = block_records.record_keeping_keys(*position);
      model.entity_handles.push_back(handle);
      common.owner_handle = model.handle;
    }
  }
  entities.push_back(std::move(shared));
  entity_index[handle] = entities.size() - 1;
  return handle;
}

uint64_t CadDocument::push_entity(CadEntity entity) {
  uint64_t handle = entity.common().handle;
  if (handle != 0) {
    keep_handle(handle);
  } else {
    handle = take_handle();
    entity.as_entity_trait().set_handle(handle);
  }
  entities.push_back(allocate_entity(m_entity_arena.ref(), std::move(entity)));
  entity_index[handle] = entities.size() - 1;
  return handle;
}

void CadDocument::append_entities(std::vector<SharedEntity>& list) {
  uint64_t seed = std::max(next_handle, header.handseed);
  // Entities that meet the top of the handle space, by position in the list.
  std::vector<size_t> at_top;
  for (size_t i = 0; i < list.size(); ++i) {
    SharedEntity& slot = list[i];
    uint64_t handle = slot->common().handle;
    if (handle != 0) {
      if (seed < plus_one(handle)) seed = plus_one(handle);
      continue;
    }
    CadEntity& entity = make_entity_unique(slot);
    if (seed == UINT64_MAX) {
      at_top.push_back(i);
      continue;
    }
    entity.as_entity_trait().set_handle(seed == 0 ? (seed = 1) : seed);
    ++seed;
  }
  if (!at_top.empty()) {
    // The handle space is used up to its top: give the lowest free handles
    // rather than wrapping to 0 or repeating the largest handle. The list is
    // not in the document yet, so its own handles count as used as well, and
    // every handle given here is taken before the next one is looked for.
    std::unordered_set<uint64_t> used = used_handles();
    auto use = [&used](uint64_t h) {
      if (h != 0) used.insert(h);
    };
    for (const SharedEntity& slot : list) {
      use(slot->common().handle);
      for_each_owned_record_handle(*slot, use);
    }
    uint64_t candidate = 1;
    for (size_t i : at_top) {
      candidate = next_unused_handle(used, candidate);
      make_entity_unique(list[i]).as_entity_trait().set_handle(candidate);
      used.insert(candidate);
      ++candidate;
    }
    seed = UINT64_MAX;
  }
  size_t first = entities.size();
  entities.reserve(first + list.size());
  for (SharedEntity& slot : list) entities.push_back(std::move(slot));
  list.clear();
  entity_index.reserve(entities.size());
  for (size_t i = first; i < entities.size(); ++i) entity_index[entities[i]->common().handle] = i;
  next_handle = seed;
  header.handseed = std::max(header.handseed, seed);
}

const CadEntity* CadDocument::entity(uint64_t handle) const {
  auto it = entity_index.find(handle);
  if (it == entity_index.end()) return nullptr;
  VORN_VERIFY(it->second < entities.size());
  return entities[it->second].get();
}

CadEntity* CadDocument::entity_mut(uint64_t handle) {
  auto it = entity_index.find(handle);
  if (it == entity_index.end()) return nullptr;
  VORN_VERIFY(it->second < entities.size());
  CadEntity& entity = make_entity_unique(entities[it->second]);
  entity.common_mut().raw_record.reset();
  return &entity;
}

std::optional<SharedEntity> CadDocument::remove_entity(uint64_t handle) {
  auto it = entity_index.find(handle);
  if (it == entity_index.end()) return std::nullopt;
  size_t position = it->second;
  VORN_VERIFY(position < entities.size());
  entity_index.erase(it);
  SharedEntity removed = std::move(entities[position]);
  size_t last = entities.size() - 1;
  if (position != last) {
    entities[position] = std::move(entities[last]);
    uint64_t moved_handle = entities[position]->common().handle;
    // The moved entity is found at its new place only when the index named
    // it; an earlier duplicate of a handle stays unindexed.
    auto moved = entity_index.find(moved_handle);
    if (moved != entity_index.end() && moved->second == last) moved->second = position;
  }
  entities.pop_back();
  return removed;
}

std::optional<CadEntity> CadDocument::take_entity(uint64_t handle) {
  std::optional<SharedEntity> removed = remove_entity(handle);
  if (!removed) return std::nullopt;
  if (removed->use_count() == 1) return std::move(**removed);
  return CadEntity(**removed);
}

}  // namespace kestrand
