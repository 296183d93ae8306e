// What the retention reads from the drawing's entities, gathered in one walk
// over every store. A drawing may hold a million entities, so the walk runs
// over the stores' chunks in parallel; each chunk's findings are joined in
// drawing order afterwards, so the result is the same at any thread count.
#include <tbb/parallel_for.h>
#include <tbb/parallel_sort.h>

#include <algorithm>
#include <unordered_set>

#include "dxf/retention/retention_p.h"
#include "vorn/base/text.h"
#include "vorn/io/text_keys.h"

namespace vorn::io {
namespace {

// Segments of rising handle lists searched one after the other at most; a
// drawing whose stores' handles fall back more often has them copied and sorted.
constexpr std::size_t kMaxBorrowedSegments = 8;

// How many records ahead the walk asks for the next record's memory.
constexpr std::size_t kPrefetchAhead = 8;

// One chunk of one store with the position of its first record among all
// entities of the drawing.
struct FactsChunk {
  const doc::StoreChunk* chunk = nullptr;
  std::size_t first = 0;
};

// The chunks of every store in the order of all_entities.
std::vector<FactsChunk> drawing_chunks(const doc::Drawing& drawing, std::size_t& entity_count) {
  std::vector<FactsChunk> chunks;
  entity_count = 0;
  const auto add_store = [&](const doc::ObjectStore& store) {
    for (const auto& chunk : store.chunks()) {
      if (chunk->records.empty()) continue;
      chunks.push_back({chunk.get(), entity_count});
      entity_count += chunk->records.size();
    }
  };
  add_store(drawing.model);
  for (const doc::Layout& layout : drawing.layouts) add_store(layout.store);
  for (const auto& [name, block] : drawing.blocks)
    if (block) add_store(block->store);
  return chunks;
}

// What one chunk gives; empty for the chunks of ordinary drawings.
struct ChunkFacts {
  bool rising = false;  // the chunk's handles never fall
  std::vector<std::uint32_t> unmodelled_slots;
  std::unordered_set<std::string> unmodelled_types;
  bool proxy_seen = false;
  std::vector<std::int64_t> proxy_class_ids;
  std::vector<HandleKey> xdata_references;
  std::vector<HandleKey> unmodelled_references;
};

// Visits an unmodelled record and its nested records (16 levels below it at most).
template <typename Visit>
void for_each_nested_unmodelled(const doc::Entity& entity, Visit& visit, int depth = 0) {
  const auto* record = entity.get_if<doc::Unsupported>();
  if (record == nullptr) return;
  visit(*record);
  if (depth >= 16) return;
  for (const doc::Entity& child : record->children) for_each_nested_unmodelled(child, visit, depth + 1);
}

void gather_unmodelled(ChunkFacts& facts, const doc::Entity& entity) {
  auto visit = [&](const doc::Unsupported& record) {
    facts.unmodelled_types.insert(ascii_uppercase(trim_unicode_space(record.type_name)));
    if (is_proxy_class_name(record.type_name)) {
      facts.proxy_seen = true;
      if (const auto id = proxy_record_class_id(record.groups)) facts.proxy_class_ids.push_back(*id);
    }
    collect_handle_reference_keys(record.groups, facts.unmodelled_references);
  };
  for_each_nested_unmodelled(entity, visit);
}

}  // namespace

void EntityHandles::seal() {
  if (std::is_sorted(m_handles.begin(), m_handles.end())) {
    // Files mostly list their records by rising handle: the first of each
    // run of equal handles stays, in place.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < m_handles.size(); ++i) {
      if (kept > 0 && m_handles[kept - 1] == m_handles[i]) continue;
      m_handles[kept] = m_handles[i];
      m_unmodelled[kept] = m_unmodelled[i];
      ++kept;
    }
    m_handles.resize(kept);
    m_unmodelled.resize(kept);
  } else {
    // A sorted copy of the handles, sorted in place; each takes the flag of
    // its first entity in the order added.
    std::vector<std::uint64_t> sorted = m_handles;
    tbb::parallel_sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    const auto position = [&](std::uint64_t value) {
      return static_cast<std::size_t>(std::lower_bound(sorted.begin(), sorted.end(), value) - sorted.begin());
    };
    std::vector<bool> flags(sorted.size());
    if (sorted.size() == m_handles.size()) {
      // Every handle once: only the unmodelled entities set a flag.
      for (std::size_t i = 0; i < m_handles.size(); ++i)
        if (m_unmodelled[i]) flags[position(m_handles[i])] = true;
    } else {
      std::vector<bool> seen(sorted.size());
      for (std::size_t i = 0; i < m_handles.size(); ++i) {
        const std::size_t at = position(m_handles[i]);
        if (seen[at]) continue;
        seen[at] = true;
        flags[at] = m_unmodelled[i];
      }
    }
    m_handles = std::move(sorted);
    m_unmodelled = std::move(flags);
  }
  m_handles.shrink_to_fit();
  m_unmodelled.shrink_to_fit();
  m_lists.clear();
  if (!m_handles.empty()) m_lists.emplace_back(m_handles);
  m_segments.assign(1, m_lists.size());
  index_lists();
}

void EntityHandles::borrow(std::vector<std::span<const std::uint64_t>> lists,
                           std::vector<std::size_t> segments, std::vector<bool> unmodelled) {
  m_handles = {};
  m_lists = std::move(lists);
  m_segments = std::move(segments);
  m_unmodelled = std::move(unmodelled);
  index_lists();
}

void EntityHandles::index_lists() {
  m_list_lasts.clear();
  m_list_starts.clear();
  m_list_lasts.reserve(m_lists.size());
  m_list_starts.reserve(m_lists.size());
  std::size_t start = 0;
  for (std::span<const std::uint64_t> list : m_lists) {
    m_list_lasts.push_back(list.back());
    m_list_starts.push_back(start);
    start += list.size();
  }
}

const bool* EntityHandles::find(std::uint64_t value) const {
  static constexpr bool kModelled = false;
  static constexpr bool kUnmodelled = true;
  // Within a segment the first list whose last handle is not below the value
  // is the only one that can hold it; of equal handles the first is found.
  std::size_t begin = 0;
  for (std::size_t end : m_segments) {
    const auto lasts_begin = m_list_lasts.begin() + static_cast<std::ptrdiff_t>(begin);
    const auto lasts_end = m_list_lasts.begin() + static_cast<std::ptrdiff_t>(end);
    const auto last = std::lower_bound(lasts_begin, lasts_end, value);
    begin = end;
    if (last == lasts_end) continue;
    const auto list_index = static_cast<std::size_t>(last - m_list_lasts.begin());
    const std::span<const std::uint64_t> list = m_lists[list_index];
    const auto found = std::lower_bound(list.begin(), list.end(), value);
    if (found == list.end() || *found != value) continue;
    const std::size_t position = m_list_starts[list_index] + static_cast<std::size_t>(found - list.begin());
    return m_unmodelled[position] ? &kUnmodelled : &kModelled;
  }
  return nullptr;
}

EntityFacts scan_drawing_entities(const doc::Drawing& drawing) {
  std::size_t count = 0;
  const std::vector<FactsChunk> chunks = drawing_chunks(drawing, count);

  std::vector<ChunkFacts> found(chunks.size());
  tbb::parallel_for(std::size_t{0}, chunks.size(), [&](std::size_t c) {
    const doc::StoreChunk& chunk = *chunks[c].chunk;
    ChunkFacts& out = found[c];
    // The chunk's handle list is searched in place only when it rises and
    // mirrors its records.
    out.rising = chunk.handles.size() == chunk.records.size();
    for (std::size_t i = 0; i < chunk.records.size(); ++i) {
      // The records lie apart in memory: asking for one a few places ahead
      // while this one is read saves about a fifth of the walk on one thread.
      if (i + kPrefetchAhead < chunk.records.size()) {
        const auto* ahead = reinterpret_cast<const char*>(chunk.records[i + kPrefetchAhead].get());
        __builtin_prefetch(ahead);
        __builtin_prefetch(ahead + 64);
      }
      const doc::Entity& e = *chunk.records[i];
      if (out.rising)
        out.rising =
            chunk.handles[i] == e.handle.value && (i == 0 || chunk.handles[i - 1] <= chunk.handles[i]);
      if (e.common.has_extras()) collect_handle_reference_keys(e.common.xdata(), out.xdata_references);
      if (!e.is<doc::Unsupported>()) continue;
      out.unmodelled_slots.push_back(static_cast<std::uint32_t>(i));
      gather_unmodelled(out, e);
    }
  });

  EntityFacts facts;
  std::vector<bool> unmodelled(count);
  // The chunks' handle lists are searched in place when each rises and they
  // fall back at only a few chunk boundaries (as where a block's store follows
  // model space); else the handles are copied and sorted.
  bool borrow = true;
  std::vector<std::size_t> segments;
  for (std::size_t c = 0; c < chunks.size(); ++c) {
    ChunkFacts& part = found[c];
    const std::vector<std::uint64_t>& handles = chunks[c].chunk->handles;
    borrow = borrow && part.rising;
    if (borrow && c > 0 && handles.front() < chunks[c - 1].chunk->handles.back()) {
      segments.push_back(c);
      borrow = segments.size() < kMaxBorrowedSegments;
    }
    for (std::uint32_t slot : part.unmodelled_slots) unmodelled[chunks[c].first + slot] = true;
    facts.unmodelled_types.merge(part.unmodelled_types);
    facts.proxy_seen = facts.proxy_seen || part.proxy_seen;
    facts.proxy_class_ids.insert(facts.proxy_class_ids.end(), part.proxy_class_ids.begin(),
                                 part.proxy_class_ids.end());
    std::move(part.xdata_references.begin(), part.xdata_references.end(),
              std::back_inserter(facts.xdata_references));
    std::move(part.unmodelled_references.begin(), part.unmodelled_references.end(),
              std::back_inserter(facts.unmodelled_references));
    part = ChunkFacts{};
  }
  segments.push_back(chunks.size());

  if (borrow) {
    std::vector<std::span<const std::uint64_t>> lists;
    lists.reserve(chunks.size());
    for (const FactsChunk& chunk : chunks) lists.emplace_back(chunk.chunk->handles);
    facts.handles.borrow(std::move(lists), std::move(segments), std::move(unmodelled));
    return facts;
  }
  std::vector<std::uint64_t> handles(count);
  tbb::parallel_for(std::size_t{0}, chunks.size(), [&](std::size_t c) {
    const doc::StoreChunk& chunk = *chunks[c].chunk;
    for (std::size_t i = 0; i < chunk.records.size(); ++i)
      handles[chunks[c].first + i] = chunk.records[i]->handle.value;
  });
  facts.handles.assign(std::move(handles), std::move(unmodelled));
  facts.handles.seal();
  return facts;
}

std::vector<HandleKey> collect_xdata_references(const doc::Drawing& drawing) {
  std::size_t count = 0;
  const std::vector<FactsChunk> chunks = drawing_chunks(drawing, count);
  std::vector<std::vector<HandleKey>> found(chunks.size());
  tbb::parallel_for(std::size_t{0}, chunks.size(), [&](std::size_t c) {
    for (const doc::SharedEntity& e : chunks[c].chunk->records)
      if (e->common.has_extras()) collect_handle_reference_keys(e->common.xdata(), found[c]);
  });
  std::vector<HandleKey> references;
  for (std::vector<HandleKey>& part : found)
    std::move(part.begin(), part.end(), std::back_inserter(references));
  return references;
}

}  // namespace vorn::io
