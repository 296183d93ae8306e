// Spatial-filter clips from extension dictionaries into their INSERTs, and the
// removal of the filter records they came from.
#include "dxf/objects/extension_dictionaries_p.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "dxf/entities/entity_updates_p.h"
#include "dxf/objects/spatial_filter_p.h"
#include "vorn/io/text_keys.h"

namespace vorn::io {
namespace {

// The name of the first block definition (name order) holding an INSERT of
// each handle, indexed once, on the first clip that no space takes.
class BlockInserts {
 public:
  const std::string* block_of(const doc::Drawing& drawing, doc::Handle handle) {
    if (!m_built) {
      m_built = true;
      for (const auto& [name, block] : drawing.blocks) {
        if (!block) continue;
        for (const doc::SharedEntity& record : block->store) {
          if (record->is<doc::Insert>()) m_block_of.try_emplace(record->handle.value, &name);
        }
      }
    }
    const auto it = m_block_of.find(handle.value);
    return it == m_block_of.end() ? nullptr : it->second;
  }

 private:
  bool m_built = false;
  // Names as the block table holds them: taking a block for change copies the
  // block, never its name.
  std::unordered_map<std::uint64_t, const std::string*> m_block_of;
};

// Stores the clip in the INSERT with the clip's handle: model space and the
// layouts first, else the first block definition (name order) holding an
// INSERT with that handle. True when a clip was stored.
bool store_clip(SpaceStores& spaces, BlockInserts& block_inserts, const SpatialFilterClip& clip) {
  doc::Drawing& drawing = spaces.drawing();
  const doc::Entity* found = spaces.find(clip.insert);
  if (found != nullptr && found->is<doc::Insert>()) {
    return update_space_entity_for_xdict(spaces, clip.insert, clip.clip).ok();
  }
  // The block table is taken for change only once a block holds the INSERT:
  // taking it earlier would only drop its lookup cache, never change data.
  const std::string* name = block_inserts.block_of(drawing, clip.insert);
  if (name == nullptr) return false;
  const std::string block_name = *name;
  doc::Block* writable = drawing.blocks.block_mut(block_name);
  if (writable == nullptr || !writable->store.contains(clip.insert)) return false;
  return update_entity_for_xdict(writable->store, clip.insert, clip.clip);
}

bool is_entry_at(const std::vector<doc::RawGroup>& groups, std::size_t i) {
  return groups[i].code == 3 && i + 1 < groups.size() && (groups[i + 1].code == 350 || groups[i + 1].code == 360);
}

// Takes every "ACAD_FILTER" entry out of the dictionary's groups; gives the
// handle of the first removed entry whose handle text is a handle.
std::optional<doc::Handle> remove_filter_entries(std::vector<doc::RawGroup>& groups) {
  std::optional<doc::Handle> first;
  std::size_t write = 0;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    if (is_entry_at(groups, i) && equals_ignoring_ascii_case(groups[i].text, "ACAD_FILTER")) {
      if (!first) {
        if (const auto value = doc::parse_hex_handle(groups[i + 1].text)) first = doc::Handle{*value};
      }
      ++i;
      continue;
    }
    if (write != i) groups[write] = std::move(groups[i]);
    ++write;
  }
  groups.resize(write);
  return first;
}

// Takes `cost` from the budget when it holds that much.
bool spend(std::uint64_t& budget, std::uint64_t cost) {
  if (cost > budget) return false;
  budget -= cost;
  return true;
}

// The handles of the records that only served the applied clip: the filter
// dictionary, everything its dictionaries list and every extension dictionary
// met on the way. Each handle is listed and expanded once: listing repeats
// would let a dictionary that lists itself many times grow the list by its
// entry count at every expansion, beyond any memory bound.
class RemovalWalk {
 public:
  RemovalWalk(std::span<const doc::KeptObject> objects, const RetainedObjectIndex& index, std::uint64_t& budget)
      : m_objects(objects), m_index(index), m_budget(budget) {}

  void add(doc::Handle handle) {
    if (m_listed.insert(handle).second) m_list.push_back(handle);
  }

  void expand() {
    for (std::size_t i = 0; i < m_list.size() && i < kMaxExpandedFilterRecords; ++i) {
      const doc::KeptObject* record = find_kept_object(m_objects, m_index, m_list[i]);
      if (!record) continue;
      const std::vector<doc::RawGroup>& groups = record->groups;
      // Past the budget the walk ends as at its expansion limit.
      if (!spend(m_budget, groups.size())) return;
      if (equals_ignoring_ascii_case(record->type_name, "DICTIONARY")) {
        for (std::size_t g = 0; g < groups.size(); ++g) {
          if (!is_entry_at(groups, g)) continue;
          if (const auto value = doc::parse_hex_handle(groups[g + 1].text)) add(doc::Handle{*value});
        }
      }
      if (const auto xdict = extension_dictionary_handle(groups)) add(*xdict);
    }
  }

  const std::vector<doc::Handle>& list() const { return m_list; }

 private:
  std::span<const doc::KeptObject> m_objects;
  const RetainedObjectIndex& m_index;
  std::uint64_t& m_budget;
  std::vector<doc::Handle> m_list;
  std::unordered_set<doc::Handle> m_listed;
};

void collect_removals(doc::ObjectsPart& part, const RetainedObjectIndex& index, doc::Handle insert,
                      std::unordered_set<doc::Handle>& removal, std::uint64_t& budget) {
  const auto link = part.entity_links.find(insert);
  if (link == part.entity_links.end() || !link->second.extension_dictionary) return;
  const doc::Handle dictionary_handle = *link->second.extension_dictionary;
  const auto position = index.find(dictionary_handle);
  if (position == index.end() || position->second >= part.kept_objects.size()) return;

  doc::KeptObject& dictionary = part.kept_objects[position->second];
  if (!spend(budget, dictionary.groups.size())) return;
  RemovalWalk walk(part.kept_objects, index, budget);
  if (const auto start = remove_filter_entries(dictionary.groups)) walk.add(*start);
  bool empty = true;
  for (const doc::RawGroup& g : dictionary.groups) {
    if (g.code == 3) {
      empty = false;
      break;
    }
  }
  walk.expand();
  if (empty) {
    walk.add(dictionary_handle);
    link->second.extension_dictionary.reset();
    if (link->second == doc::RetainedRecordData{}) part.entity_links.erase(link);
  }
  removal.insert(walk.list().begin(), walk.list().end());
}

}  // namespace

void read_extension_dictionaries(doc::Drawing& drawing, std::uint64_t group_budget) {
  std::vector<SpatialFilterClip> clips;
  RetainedObjectIndex index;
  {
    // A drawing may have no part of kept objects at all (the model fills it on first write).
    if (!drawing.objects) return;
    const doc::ObjectsPart& part = *drawing.objects;
    if (part.kept_objects.empty()) return;
    index = index_kept_objects(part.kept_objects);
    ClipLookups lookups;
    for (const auto& [handle, link] : part.entity_links) {
      if (auto clip = read_spatial_filter_clip(handle, link, part.kept_objects, index, &lookups)) {
        clips.push_back(std::move(*clip));
      }
    }
  }
  std::vector<doc::Handle> applied;
  SpaceStores spaces(drawing);
  BlockInserts block_inserts;
  for (const SpatialFilterClip& clip : clips) {
    if (store_clip(spaces, block_inserts, clip)) applied.push_back(clip.insert);
  }
  if (applied.empty()) return;

  doc::ObjectsPart& part = drawing.objects_mut();
  std::unordered_set<doc::Handle> removal;
  for (doc::Handle insert : applied) collect_removals(part, index, insert, removal, group_budget);
  if (removal.empty()) return;
  std::erase_if(part.kept_objects, [&](const doc::KeptObject& object) { return removal.count(object.handle) != 0; });
}

}  // namespace vorn::io
