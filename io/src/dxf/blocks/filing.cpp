// Filing of the ENTITIES section: each entity goes to model space or to the
// layout its paper-space flag and owner block record name.
#include <tbb/parallel_for.h>

#include <algorithm>
#include <cstdint>

#include "dxf/blocks/blocks_p.h"
#include "dxf/objects/record_walkers_p.h"
#include "vorn/base/text.h"
#include "vorn/io/text_keys.h"

namespace vorn::io {
namespace {

// Records filed per bulk append: bounds the list of records in hand.
constexpr std::size_t kFilingRun = std::size_t{1} << 16;
// Fewer records than this are filed without the pool.
constexpr std::size_t kPooledFiling = 4096;

const doc::ObjectStore::TaskRunner& pool_runner() {
  static const doc::ObjectStore::TaskRunner on_pool = [](std::size_t count,
                                                          const std::function<void(std::size_t)>& task) {
    tbb::parallel_for(std::size_t{0}, count, [&](std::size_t i) { task(i); });
  };
  return on_pool;
}

// The layer names of the records in the order they first appear, each
// shared text once. Blocks of records are looked at on the tasks (reading a
// record's layer touches the record, rarely in the cache), and their lists
// joined in block order, which keeps the order of first appearance.
std::vector<doc::SharedName> layers_in_file_order(const std::vector<PendingEntity>& pending) {
  constexpr std::size_t kBlock = std::size_t{1} << 14;
  const std::size_t blocks = (pending.size() + kBlock - 1) / kBlock;
  std::vector<std::vector<doc::SharedName>> found(blocks);
  tbb::parallel_for(std::size_t{0}, blocks, [&](std::size_t b) {
    // Records share the text of their layer name, so the text's address
    // tells the names apart without comparing them.
    std::unordered_set<const char*> seen;
    const std::size_t end = std::min(pending.size(), (b + 1) * kBlock);
    for (std::size_t i = b * kBlock; i < end; ++i) {
      const doc::SharedName& layer = pending[i].entity->common.layer;
      if (seen.insert(layer.data()).second) found[b].push_back(layer);
    }
  });
  std::vector<doc::SharedName> names;
  for (auto& list : found) std::move(list.begin(), list.end(), std::back_inserter(names));
  return names;
}

}  // namespace

void file_records(doc::ObjectStore& store, std::vector<doc::SharedEntity> records) {
  // A small batch (most block definitions hold a few records) is filed on
  // this thread: handing the pool a task per store shard cost far more than
  // filing the records.
  static const doc::ObjectStore::TaskRunner on_this_thread;
  const bool small = records.size() < kPooledFiling;
  store.append_shared(std::move(records), small ? on_this_thread : pool_runner());
}

namespace {

LayoutNameTables layout_name_tables(const ImportReferences& refs, const LayoutNames& layouts) {
  return LayoutNameTables{refs.block_names_by_handle, layouts.layout_names, layouts.default_layout_name};
}

std::optional<std::string> owner_text(std::string_view owner) {
  return owner.empty() ? std::nullopt : std::optional<std::string>(owner);
}

}  // namespace

std::optional<std::string> layout_for_entity(const PendingEntity& entity, const ImportReferences& refs,
                                             const LayoutNames& layouts) {
  return layout_name_of_owner(owner_text(entity.owner.str()), entity.in_paper_space, layout_name_tables(refs, layouts));
}

std::set<std::string> paperview_layout_names(std::span<const PaperviewViewport> viewports,
                                             const ImportReferences& refs, const LayoutNames& layouts) {
  // Block content goes where its block goes (its name is upper-cased already);
  // ENTITIES records where their owner and paper-space flag send them.
  std::vector<LayoutNameEntry> entries;
  entries.reserve(viewports.size());
  for (const PaperviewViewport& viewport : viewports) {
    if (viewport.current_block) entries.emplace_back(BlockLayoutEntry{*viewport.current_block});
    else entries.emplace_back(OwnedLayoutEntry{owner_text(viewport.owner), viewport.in_paper_space});
  }
  std::unordered_set<std::string> names;
  collect_layout_names(entries, layout_name_tables(refs, layouts), names);
  return {names.begin(), names.end()};
}

void store_section_entities(doc::Drawing& drawing, std::vector<PendingEntity> pending,
                            const ImportReferences& refs, const LayoutNames& layouts) {
  // Layers the records name that the table lacks are added, in the order
  // the records first name them.
  {
    std::unordered_set<std::string> layers = collect_layer_keys(drawing);
    for (const doc::SharedName& layer : layers_in_file_order(pending)) {
      if (layers.insert(ascii_lowercase(layer)).second) drawing.layers.push_back(doc::Layer::named(layer));
    }
  }
  const std::map<std::string, std::size_t> layout_index = index_layouts_by_name(drawing);

  // The store of each record (0: model space, 1 + i: layout i), found block
  // by block on the tasks. Records of one chunk share their owner's text, so
  // the store of the record before is taken again without a lookup when
  // nothing differs.
  constexpr std::uint32_t kNoStore = UINT32_MAX;  // the entity's layout does not exist
  std::vector<doc::ObjectStore*> stores{&drawing.model};
  for (doc::Layout& layout : drawing.layouts.items_mut()) stores.push_back(&layout.store);
  const auto store_of = [&](const PendingEntity& read) -> std::uint32_t {
    const std::optional<std::string> target = layout_for_entity(read, refs, layouts);
    if (!target) return 0;
    auto it = layout_index.find(*target);
    return it == layout_index.end() ? kNoStore : static_cast<std::uint32_t>(1 + it->second);
  };
  constexpr std::size_t kBlock = std::size_t{1} << 14;
  std::vector<std::uint32_t> targets(pending.size());
  tbb::parallel_for(std::size_t{0}, (pending.size() + kBlock - 1) / kBlock, [&](std::size_t b) {
    const doc::SharedName* owner = nullptr;
    bool paper = false;
    std::uint32_t id = kNoStore;
    const std::size_t end = std::min(pending.size(), (b + 1) * kBlock);
    for (std::size_t i = b * kBlock; i < end; ++i) {
      const PendingEntity& read = pending[i];
      if (owner == nullptr || !read.owner.same_text_as(*owner) || read.in_paper_space != paper) {
        id = store_of(read);
        owner = &read.owner;
        paper = read.in_paper_space;
      }
      targets[i] = id;
    }
  });

  // Consecutive records bound for one store are filed together. The runs are
  // gathered first and the pending list dropped before any is filed, so the
  // list and the stores' new index never take memory at the same time.
  struct Run {
    std::uint32_t store;
    std::size_t begin;
    std::size_t end;
  };
  std::vector<Run> spans;
  for (std::size_t i = 0; i < pending.size(); ++i) {
    if (targets[i] == kNoStore) continue;
    if (spans.empty() || spans.back().store != targets[i] || spans.back().end != i ||
        spans.back().end - spans.back().begin >= kFilingRun) {
      spans.push_back({targets[i], i, i});
    }
    spans.back().end = i + 1;
  }
  targets = std::vector<std::uint32_t>();
  std::vector<std::pair<doc::ObjectStore*, std::vector<doc::SharedEntity>>> runs(spans.size());
  tbb::parallel_for(std::size_t{0}, spans.size(), [&](std::size_t r) {
    runs[r].first = stores[spans[r].store];
    std::vector<doc::SharedEntity>& records = runs[r].second;
    records.reserve(spans[r].end - spans[r].begin);
    for (std::size_t i = spans[r].begin; i < spans[r].end; ++i) records.push_back(std::move(pending[i].entity));
  });
  pending = std::vector<PendingEntity>();

  // Each store's index is sized once for all its new records, the stores in
  // the order they first take records; the total of a store is found by its
  // number, as a file may have as many layouts as runs.
  std::vector<std::pair<doc::ObjectStore*, std::size_t>> totals;
  {
    constexpr std::size_t kNoTotal = SIZE_MAX;
    std::vector<std::size_t> total_of(stores.size(), kNoTotal);
    for (std::size_t r = 0; r < runs.size(); ++r) {
      std::size_t& at = total_of[spans[r].store];
      if (at == kNoTotal) {
        at = totals.size();
        totals.emplace_back(runs[r].first, 0);
      }
      totals[at].second += runs[r].second.size();
    }
  }
  for (const auto& [target, count] : totals) target->reserve(count, pool_runner());
  for (auto& [target, records] : runs) file_records(*target, std::move(records));
}

}  // namespace vorn::io
