// The kept records of dynamic block evaluation: a block record of its own for
// a dynamic block, the release of an anonymous block that nothing uses any
// more, and the state of one evaluation pass over a drawing.
#include <algorithm>
#include <charconv>
#include <optional>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "style_text_p.h"
#include "vorn/doc/dynblock_eval.h"

namespace vorn::doc {

namespace st = style_text;

Handle register_block_record(Drawing& drawing, std::string_view block_name) {
  const Handle h = drawing.allocate_handle();
  drawing.advance_handle_seed(h);
  drawing.objects_mut().referenced_records.insert_or_assign(h, SymbolName{"BLOCK_RECORD", ascii_uppercase(block_name)});
  return h;
}

bool block_name_in_use(const ObjectStore::ChunkList& chunks, std::string_view name) {
  for (const auto& chunk : chunks) {
    for (const SharedEntity& record : chunk->records) {
      const Insert* insert = record->get_if<Insert>();
      if (insert != nullptr && equals_ignoring_ascii_case(insert->block_name, name)) return true;
    }
  }
  return false;
}

namespace {

bool name_used_anywhere(const Drawing& drawing, std::string_view name) {
  if (block_name_in_use(drawing.model.chunks(), name)) return true;
  for (const Layout& layout : drawing.layouts) {
    if (block_name_in_use(layout.store.chunks(), name)) return true;
  }
  for (const auto& [block_name, block] : drawing.blocks) {
    if (block && block_name_in_use(block->store.chunks(), name)) return true;
  }
  return false;
}

void erase_table_record(ObjectsPart& objects, const std::string& table, const std::string& name) {
  auto it = objects.record_extras.find({table, name});
  if (it == objects.record_extras.end()) return;
  objects.record_extras.erase(it);
}

}  // namespace

void release_anonymous_block(Drawing& drawing, std::string_view name, DynEvalSession* session) {
  if (name.empty() || name.front() != '*') return;
  const bool used = session != nullptr ? session->name_in_use(name) : name_used_anywhere(drawing, name);
  if (used) return;
  auto& blocks = drawing.blocks.blocks_mut();  // discards the cached block index
  auto it = blocks.find(name);
  if (it == blocks.end()) return;
  SharedBlock removed = std::move(it->second);
  blocks.erase(it);
  if (session != nullptr) {
    if (removed) session->count_uses(removed->store, -1);
    session->block_removed(name);
  }
  ObjectsPart& objects = drawing.objects_mut();
  const std::string upper = ascii_uppercase(name);
  erase_table_record(objects, "BLOCK_RECORD", upper);
  erase_table_record(objects, "BLOCK", upper);
  if (removed) {
    for (const SharedEntity& record : removed->store) objects.entity_links.erase(record->handle);
  }
}

// ---------------------------------------------------------------------------
// DynEvalSession

struct DynEvalSession::State {
  std::shared_ptr<const ObjectsPart> objects;  // keeps the indexed objects alive
  RetainedObjectIndex index;
  std::unordered_map<std::string, std::shared_ptr<const DynBlockGraph>> graphs;
  // Numbers n of the "*U<n>" names (either letter case) the block table holds.
  std::unordered_set<std::uint64_t> anonymous_numbers;
  // Every number below next_anonymous is taken, except the ones in `freed`.
  std::uint64_t next_anonymous = 1;
  std::set<std::uint64_t> freed;
  std::unordered_map<std::string, std::int64_t> uses;
  std::unordered_map<std::string, Handle> block_records;
  // The first BLOCK_RECORD (handle order) of each name among the kept table
  // records, indexed on first use: a scan of every record per dynamic block is
  // quadratic in a drawing of many blocks and table records.
  std::optional<std::unordered_map<std::string, Handle>> named_block_records;
  std::vector<std::uint64_t> used_handles;  // sorted, at or above the seed at the start
  std::size_t used_position = 0;
  // The first layout (list order) holding each record of the layouts: a
  // reference is found without a walk over every layout.
  std::unordered_map<std::uint64_t, std::size_t> layout_records;
};

namespace {

std::optional<std::uint64_t> anonymous_number(std::string_view name) {
  if (name.size() < 3 || name[0] != '*' || (name[1] != 'U' && name[1] != 'u') || name[2] == '0') return std::nullopt;
  std::uint64_t n = 0;
  const auto [end, ec] = std::from_chars(name.data() + 2, name.data() + name.size(), n);
  if (ec != std::errc() || end != name.data() + name.size()) return std::nullopt;
  return n;
}

}  // namespace

DynEvalSession::DynEvalSession(const Drawing& drawing, std::uint64_t record_budget)
    : m_state(std::make_unique<State>()), m_record_budget(record_budget) {
  State& s = *m_state;
  s.objects = drawing.objects;
  s.index = index_kept_objects(drawing);
  const std::uint64_t seed = drawing.handle_seed;
  auto note_store = [&](const ObjectStore& store) {
    for (const auto& chunk : store.chunks()) {
      for (const std::uint64_t h : chunk->handles) {
        if (h >= seed) s.used_handles.push_back(h);
      }
    }
    count_uses(store, 1);
  };
  note_store(drawing.model);
  for (const Layout& layout : drawing.layouts) note_store(layout.store);
  std::size_t layout_record_count = 0;
  for (const Layout& layout : drawing.layouts) layout_record_count += layout.store.size();
  s.layout_records.reserve(layout_record_count);
  // Every kind, not only INSERTs: a handle that an earlier layout holds for a
  // record of another kind must answer with that record, as the walk does.
  for (std::size_t i = 0; i < drawing.layouts.size(); ++i) {
    for (const SharedEntity& e : drawing.layouts[i].store) s.layout_records.try_emplace(e->handle.value, i);
  }
  for (const auto& [name, block] : drawing.blocks) {
    if (std::optional<std::uint64_t> n = anonymous_number(name)) s.anonymous_numbers.insert(*n);
    if (block) note_store(block->store);
  }
  if (drawing.objects) {
    for (const auto& [h, record] : drawing.objects->record_handles) {
      if (h.value >= seed) s.used_handles.push_back(h.value);
    }
  }
  for (const Handle h : drawing.reserved_handles) {
    if (h.value >= seed) s.used_handles.push_back(h.value);
  }
  std::sort(s.used_handles.begin(), s.used_handles.end());
}

DynEvalSession::~DynEvalSession() = default;

std::optional<std::size_t> DynEvalSession::layout_of(const Drawing& drawing, Handle handle) const {
  if (const auto it = m_state->layout_records.find(handle.value); it != m_state->layout_records.end()) {
    if (it->second < drawing.layouts.size() && drawing.layouts[it->second].store.contains(handle)) return it->second;
  }
  // Not in a layout when the session began: the layout table's own index.
  return drawing.layout_holding(handle);
}

SharedEntity DynEvalSession::find_in_spaces(const Drawing& drawing, Handle handle) const {
  if (SharedEntity e = drawing.model.get(handle)) return e;
  if (const std::optional<std::size_t> layout = layout_of(drawing, handle))
    return drawing.layouts[*layout].store.get(handle);
  return nullptr;
}

ObjectStore* DynEvalSession::store_holding(Drawing& drawing, Handle handle) const {
  if (drawing.model.contains(handle)) return &drawing.model;
  const std::optional<std::size_t> layout = layout_of(drawing, handle);
  if (!layout) return nullptr;
  return &drawing.layouts.items_mut()[*layout].store;
}

const RetainedObjectIndex& DynEvalSession::index() const { return m_state->index; }

std::shared_ptr<const DynBlockGraph> DynEvalSession::graph(const Drawing& drawing, std::string_view block_name) {
  const bool anonymous = !block_name.empty() && block_name.front() == '*';
  if (!anonymous) {
    if (auto it = m_state->graphs.find(std::string(block_name)); it != m_state->graphs.end()) return it->second;
  }
  std::optional<DynBlockGraph> read = read_evaluation_graph(drawing, m_state->index, block_name);
  std::shared_ptr<const DynBlockGraph> graph =
      read ? std::make_shared<const DynBlockGraph>(std::move(*read)) : std::shared_ptr<const DynBlockGraph>();
  if (!anonymous) m_state->graphs.emplace(std::string(block_name), graph);
  return graph;
}

std::optional<std::string> DynEvalSession::next_anonymous_name(const Drawing& drawing) {
  State& s = *m_state;
  // A name is free when neither letter case of it is in the block table; the
  // exact lookups keep this check cheap however many blocks the pass adds.
  auto taken = [&](std::uint64_t n) {
    const std::string digits = std::to_string(n);
    return s.anonymous_numbers.count(n) != 0 || drawing.blocks.block_by_name("*U" + digits) ||
           drawing.blocks.block_by_name("*u" + digits);
  };
  // Numbers given back by a released block come first: they are the lowest free ones.
  while (!s.freed.empty()) {
    const std::uint64_t n = *s.freed.begin();
    s.freed.erase(s.freed.begin());
    if (taken(n)) {
      s.anonymous_numbers.insert(n);
      continue;
    }
    s.anonymous_numbers.insert(n);
    return "*U" + std::to_string(n);
  }
  for (std::uint64_t n = s.next_anonymous; n <= 1'000'001; ++n) {
    s.next_anonymous = n + 1;
    if (taken(n)) {
      s.anonymous_numbers.insert(n);
      continue;
    }
    s.anonymous_numbers.insert(n);
    return "*U" + std::to_string(n);
  }
  s.next_anonymous = 1'000'002;
  return std::nullopt;
}

void DynEvalSession::block_removed(std::string_view name) {
  State& s = *m_state;
  const std::optional<std::uint64_t> n = anonymous_number(name);
  if (!n) return;
  s.anonymous_numbers.erase(*n);
  if (*n < s.next_anonymous) s.freed.insert(*n);
}

// What Drawing::allocate_handle gives, from the handles in use noted once, not a scan of every store.
Handle DynEvalSession::take_handle(Drawing& drawing) {
  State& s = *m_state;
  std::uint64_t c = drawing.handle_seed == 0 ? 1 : drawing.handle_seed;
  for (;;) {
    while (s.used_position < s.used_handles.size() && s.used_handles[s.used_position] < c) ++s.used_position;
    if (s.used_position < s.used_handles.size() && s.used_handles[s.used_position] == c) {
      ++c;
      continue;
    }
    break;
  }
  drawing.advance_handle_seed(Handle{c});
  return Handle{c};
}

Handle DynEvalSession::dynamic_block_record(Drawing& drawing, std::string_view block_name) {
  std::string upper = ascii_uppercase(block_name);
  if (auto it = m_state->block_records.find(upper); it != m_state->block_records.end()) return it->second;
  std::optional<Handle> found;
  if (!m_state->named_block_records) {
    auto& index = m_state->named_block_records.emplace();
    if (drawing.objects) {
      for (const auto& [h, symbol] : drawing.objects->referenced_records) {
        if (symbol.type_name == "BLOCK_RECORD") index.try_emplace(symbol.name, h);
      }
    }
  }
  // Records registered since the index was built are for names the cache above answers.
  if (auto it = m_state->named_block_records->find(upper); it != m_state->named_block_records->end())
    found = it->second;
  if (!found) {
    // As register_block_record, with the handle from the session's noted
    // handles: Drawing::allocate_handle walks every block per record.
    found = take_handle(drawing);
    drawing.objects_mut().referenced_records.insert_or_assign(*found, SymbolName{"BLOCK_RECORD", upper});
  }
  m_state->block_records.emplace(std::move(upper), *found);
  return *found;
}

void DynEvalSession::count_uses(const ObjectStore& store, std::int64_t delta) {
  for (const SharedEntity& record : store) {
    if (const Insert* insert = record->get_if<Insert>()) m_state->uses[ascii_lowercase(insert->block_name)] += delta;
  }
}

void DynEvalSession::rename_use(std::string_view from, std::string_view to) {
  m_state->uses[ascii_lowercase(from)] -= 1;
  m_state->uses[ascii_lowercase(to)] += 1;
}

bool DynEvalSession::name_in_use(std::string_view name) const {
  auto it = m_state->uses.find(ascii_lowercase(name));
  return it != m_state->uses.end() && it->second > 0;
}

bool DynEvalSession::reserve_records(std::uint64_t count) {
  if (m_budget_spent || count > m_record_budget - m_records_used) {
    m_budget_spent = true;
    return false;
  }
  m_records_used += count;
  return true;
}

}  // namespace vorn::doc
