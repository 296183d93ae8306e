// The entity stream of a block or of the ENTITIES section: every record goes
// to the entity reader, POLYLINE and INSERT sequences are joined, and every
// entity gets a handle that no other entity of the file carries.
#include <tbb/parallel_pipeline.h>
#include <tbb/enumerable_thread_specific.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <mutex>

#include "dxf/blocks/blocks_p.h"
#include "vorn/base/arena.h"
#include "vorn/base/text.h"
#include "vorn/io/text_keys.h"

namespace vorn::io {
namespace {

constexpr std::uint64_t kTopRange = 0xFFFFFFFF00000000ull;

void add_one(std::uint64_t& counter) {
  if (counter != UINT64_MAX) ++counter;
}

// Records that only structure a file: the entity reader never sees them.
bool is_structural_type(std::string_view type) {
  return type == "BLOCK" || type == "ENDBLK" || type == "SECTION" || type == "ENDSEC" || type == "EOF" ||
         type == "TABLE" || type == "ENDTAB";
}

std::optional<std::uint64_t> own_handle(Tags tags) {
  const dxf::DxfTag* t = first_tag(tags, 5);
  if (!t) return std::nullopt;
  return doc::parse_hex_handle(t->text());
}

}  // namespace

bool is_sequence_part(std::string_view type) { return type == "VERTEX" || type == "ATTRIB" || type == "SEQEND"; }

namespace {

// Records a chunk aims at; chunks end before a record that no sequence can
// take, so each POLYLINE and INSERT sequence stays in its chunk.
constexpr std::size_t kChunkRecords = 512;

// Tags a chunk kept for reuse may hold; chunks of more give their memory back.
constexpr std::size_t kSpareTagLimit = std::size_t{1} << 16;

// The further payloads of one record (the faces of a polyface mesh) as records
// of their own, in order: each with the record's owner, paper-space flag and
// properties, and a fresh handle.
void make_block_entity_records(std::vector<doc::EntityKind>& payloads, const doc::EntityCommon& common,
                               const doc::SharedName& owner, bool in_paper_space, doc::Drawing& drawing,
                               HandleTable& used_handles, const SortedHandleSet& reserved_handles,
                               std::vector<PendingEntity>& out) {
  for (doc::EntityKind& kind : payloads) {
    PendingEntity part;
    part.owner = owner;
    part.in_paper_space = in_paper_space;
    part.entity = std::make_shared<doc::Entity>();
    part.entity->common = common;
    part.entity->kind = std::move(kind);
    part.entity->handle = assign_entity_handle(drawing, used_handles, reserved_handles);
    out.push_back(std::move(part));
  }
}


// What the budgets allowed one record: its use of each budget and the
// hatches it read coarsely.
struct BudgetUse {
  std::uint64_t table_cells = 0;
  std::uint64_t hatch_points = 0;
  std::uint64_t outline_points = 0;
  std::uint64_t coarse_hatches = 0;
};

// One record of the stream as converted on its own: everything that does not
// depend on the records before it. The handle, the budgets and the import's
// lists are settled afterwards, one record after the other in file order.
struct ConvertedRecord {
  std::size_t first = 0;  // index of the record
  std::size_t next = 0;   // index of the first record not consumed
  bool counted_unread = false;
  bool skip = false;  // SEQEND and structural records: nothing to file
  std::optional<std::uint64_t> handle;
  doc::SharedName owner;
  bool paper_space = false;
  std::shared_ptr<doc::Entity> entity;  // none: the record gives no entity
  std::vector<doc::EntityKind> further;
  BudgetUse used;
  // Settled on the worker so that the in-order step touches neither the
  // record's tags nor the entity unless it has to: the entity carries its
  // own handle already, and most kinds need no completion.
  bool handle_written = false;
  bool needs_completion = false;
  bool paperview_viewport = false;
  std::optional<std::string> underlay_target;  // a PDFUNDERLAY's definition handle
};

// A chunk as loaded and converted on a worker thread.
struct LoadedChunk {
  RecordChunk chunk;
  std::vector<ConvertedRecord> converted;
};

// The record of a converted entity, allocated in one piece: from `arena` when
// given (a worker's arena: a million records cost a few hundred page faults
// and no heap growth), else from the heap.
std::shared_ptr<doc::Entity> make_record(std::optional<ReadEntityResult> result, const ArenaRef* arena = nullptr) {
  if (!result) return nullptr;
  auto entity = arena != nullptr ? std::allocate_shared<doc::Entity>(ArenaAllocator<doc::Entity>(*arena))
                                 : std::make_shared<doc::Entity>();
  entity->kind = std::move(result->kind);
  entity->common = std::move(result->common);
  return entity;
}

// The budgets a conversion starts from.
struct BudgetStart {
  std::uint64_t table_cells = 0;
  std::uint64_t hatch_points = 0;
  std::uint64_t outline_points = 0;
};

// Reads the entity of the record at `p` (and the sequence it opens) with the
// given budgets; `p` ends at the first record not consumed.
std::optional<ReadEntityResult> read_record_entity(std::span<const dxf::DxfRecordView> records, std::size_t& p,
                                                   EntityBudgets& budgets, std::vector<doc::EntityKind>& further,
                                                   bool& counted_unread,
                                                   const HandleNames& plot_styles) {
  const dxf::DxfRecordView& record = records[p];
  ++p;
  const std::string_view type = record.type_name;
  const Tags tags = record.tags;
  std::optional<ReadEntityResult> result;
  if (type == "POLYLINE") {
    if (auto sequence = read_polyline_sequence(records, p, tags, budgets)) {
      result = ReadEntityResult{std::move(sequence->common), std::move(sequence->kind)};
      further = std::move(sequence->further);
    } else {
      counted_unread = true;
    }
  } else if (!is_structural_type(type)) {
    result = read_entity(type, tags, budgets);
  }
  // After the POLYLINE sequence has replaced the entity, so a polyline keeps its plot-style name too.
  if (result) {
    if (auto name = resolve_entity_plot_style(tags, plot_styles)) result->common.set_plot_style(*name);
  }
  if (type == "INSERT") {
    if (const dxf::DxfTag* t = first_tag(tags, 66); t && t->as_int() == 1) {
      const std::string layer = result ? std::string(result->common.layer) : std::string{};
      auto attributes = read_insert_sequence(records, p, layer);
      if (result) {
        if (auto* insert = doc::kind_get_if<doc::Insert>(result->kind)) insert->attributes = std::move(attributes);
      }
    }
  }
  if (!result && type == "HATCH") counted_unread = true;
  return result;
}

ConvertedRecord convert_record(std::span<const dxf::DxfRecordView> records, std::size_t p, const BudgetStart& start,
                               const HandleNames& plot_styles, const ArenaRef& arena) {
  ConvertedRecord out;
  out.first = p;
  const dxf::DxfRecordView& record = records[p];
  const std::string_view type = record.type_name;
  const Tags tags = record.tags;
  if (type == "VERTEX" || type == "ATTRIB") {
    out.counted_unread = true;
    out.skip = true;
    out.next = p + 1;
    return out;
  }
  if (type == "SEQEND") {
    out.skip = true;
    out.next = p + 1;
    return out;
  }
  // The owner is kept in its handle-key form: the filing passes match it against block-record handles.
  if (auto owner = owner_handle_text(tags)) out.owner = NameInterning::name(normalize_handle_text(*owner));
  if (const dxf::DxfTag* t = first_tag(tags, 67)) out.paper_space = t->as_int() == 1;
  out.handle = own_handle(tags);

  BudgetStart left = start;
  HatchPointBudget hatch_points{start.hatch_points, 0};
  EntityBudgets budgets{left.table_cells, hatch_points, left.outline_points};
  out.entity =
      make_record(read_record_entity(records, p, budgets, out.further, out.counted_unread, plot_styles), &arena);
  out.next = p;
  out.used = {start.table_cells - left.table_cells, start.hatch_points - hatch_points.remaining,
              start.outline_points - left.outline_points, hatch_points.coarse_hatches};
  if (type == "VIEWPORT" && has_paperview_marker(tags)) out.paperview_viewport = true;
  if (type == "PDFUNDERLAY" && out.handle) {
    const dxf::DxfTag* def = first_tag(tags, 340);
    out.underlay_target = ascii_uppercase(trim_unicode_space(def ? def->text() : std::string{}));
  }
  if (out.entity) {
    if (out.handle) {
      out.entity->handle = doc::Handle{*out.handle};
      out.handle_written = true;
    }
    out.needs_completion = entity_needs_completion(type, *out.entity);
  }
  return out;
}

// True when a record read with `start` reads the same with `left`: it took
// less than what is left of each budget (or touched an untouched budget not at all).
bool fits(std::uint64_t used, std::uint64_t left, std::uint64_t start) {
  return used < left || (used == 0 && left == start);
}

}  // namespace

std::vector<PendingEntity> read_entity_chunks(std::size_t chunk_count, const RecordChunkLoader& load,
                                              const FiledChunkVisitor& filed, doc::Drawing& drawing,
                                              ImportContext& context, std::uint64_t& unread_count, bool top_level,
                                              std::size_t expected_records) {
  ImportReferences& refs = context.refs;
  BlockPassState& state = context.state;
  HandleTable& used_handles = context.handle_sets.used_handles;
  const SortedHandleSet& reserved_handles = context.handle_sets.reserved_handles;
  std::vector<PendingEntity> out;
  reserve_in_huge_pages(out, expected_records);
  used_handles.reserve(used_handles.size() + expected_records);
  EntityBudgets budgets{state.table_cells, refs.hatch_points, context.entity_point_budget};

  // Every record is converted with the budgets as they stand now; the filing
  // step below charges them in file order and reads a record again when what
  // is left would have cut it, so the result never depends on thread timing.
  const BudgetStart start{budgets.table_cells, budgets.hatch_points.remaining, budgets.outline_points};
  const auto& plot_styles = refs.plot_style_names;
  std::size_t next_chunk = 0;
  // Each worker thread's entities come from its own arena, kept for the
  // whole import; the records keep their arena alive once the import is over.
  tbb::enumerable_thread_specific<ArenaRef>& arenas = context.entity_arenas;
  std::mutex spare_mutex;
  std::vector<std::shared_ptr<LoadedChunk>> spare;
  tbb::parallel_pipeline(
      std::max<std::size_t>(2, 2 * static_cast<std::size_t>(tbb::this_task_arena::max_concurrency())),
      tbb::make_filter<void, std::size_t>(tbb::filter_mode::serial_in_order,
                                          [&](tbb::flow_control& control) -> std::size_t {
                                            if (next_chunk >= chunk_count) {
                                              control.stop();
                                              return 0;
                                            }
                                            return next_chunk++;
                                          }) &
          tbb::make_filter<std::size_t, std::shared_ptr<LoadedChunk>>(
              tbb::filter_mode::parallel,
              [&](std::size_t chunk) {
                // Shared, not moved: the record views point into the chunk's tags.
                // A chunk done with is loaded again, so its tags keep their memory.
                std::shared_ptr<LoadedChunk> loaded;
                {
                  const std::lock_guard lock(spare_mutex);
                  if (!spare.empty()) {
                    loaded = std::move(spare.back());
                    spare.pop_back();
                  }
                }
                if (!loaded) loaded = std::make_shared<LoadedChunk>();
                load(chunk, loaded->chunk);
                const std::span<const dxf::DxfRecordView> records = loaded->chunk.records;
                NameInterning interning;
                const ArenaRef& arena = arenas.local();
                for (std::size_t p = 0; p < records.size();) {
                  loaded->converted.push_back(convert_record(records, p, start, plot_styles, arena));
                  p = loaded->converted.back().next;
                }
                return loaded;
              }) &
          tbb::make_filter<std::shared_ptr<LoadedChunk>, void>(
              tbb::filter_mode::serial_in_order, [&](const std::shared_ptr<LoadedChunk>& loaded) {
                const std::span<const dxf::DxfRecordView> records = loaded->chunk.records;
                for (ConvertedRecord& c : loaded->converted) {
                  if (c.skip) {
                    if (c.counted_unread) add_one(unread_count);
                    continue;
                  }
                  // The budgets, charged in file order.
                  if (fits(c.used.table_cells, budgets.table_cells, start.table_cells) &&
                      fits(c.used.hatch_points, budgets.hatch_points.remaining, start.hatch_points) &&
                      fits(c.used.outline_points, budgets.outline_points, start.outline_points)) {
                    budgets.table_cells -= c.used.table_cells;
                    HatchPointBudget& hatch_points = budgets.hatch_points;
                    hatch_points.remaining -= c.used.hatch_points;
                    budgets.outline_points -= c.used.outline_points;
                    hatch_points.coarse_hatches = hatch_points.coarse_hatches > UINT64_MAX - c.used.coarse_hatches
                                                      ? UINT64_MAX
                                                      : hatch_points.coarse_hatches + c.used.coarse_hatches;
                  } else {
                    std::size_t p = c.first;
                    const std::string_view type = records[c.first].type_name;
                    c.counted_unread = false;
                    c.further.clear();
                    c.entity =
                        make_record(read_record_entity(records, p, budgets, c.further, c.counted_unread, plot_styles));
                    c.handle_written = false;
                    c.needs_completion = c.entity && entity_needs_completion(type, *c.entity);
                  }
                  if (c.counted_unread) add_one(unread_count);

                  // Paper-view viewports and underlay links.
                  if (c.paperview_viewport) {
                    refs.paperview_viewports.push_back({std::string(c.owner.str()), c.paper_space, state.current_block});
                  }
                  if (!c.entity) {
                    if (c.underlay_target) state.underlay_links[doc::Handle{*c.handle}] = std::move(*c.underlay_target);
                    continue;
                  }

                  // The handle.
                  doc::Handle decided;
                  if (!c.handle) {
                    decided = assign_entity_handle(drawing, used_handles, reserved_handles);
                  } else {
                    const std::uint64_t h = *c.handle;
                    if (h < kTopRange && h >= drawing.handle_seed) drawing.handle_seed = h + 1;
                    if (!top_level && reserved_handles.contains(h)) {
                      decided = assign_entity_handle(drawing, used_handles, reserved_handles);
                    } else if (used_handles.insert(h).second) {
                      decided = doc::Handle{h};
                    } else {
                      decided = assign_entity_handle(drawing, used_handles, reserved_handles);
                    }
                  }

                  // The link goes under the handle the underlay keeps: under its file
                  // handle, a duplicate that got a fresh handle would take over the
                  // link of the underlay that kept the handle, and lose its own.
                  if (c.underlay_target) state.underlay_links[decided] = std::move(*c.underlay_target);

                  // Completion.
                  PendingEntity read;
                  read.owner = std::move(c.owner);
                  read.in_paper_space = c.paper_space;
                  read.entity = std::move(c.entity);
                  if (!c.handle_written || decided.value != *c.handle) read.entity->handle = decided;
                  if (c.needs_completion) {
                    const dxf::DxfRecordView& record = records[c.first];
                    complete_entity(record.type_name, record.tags, decided, *read.entity, refs, state.completion,
                                    budgets);
                  }

                  // The entity and the further faces of a polyface mesh.
                  if (c.further.empty()) {
                    out.push_back(std::move(read));
                    continue;
                  }
                  const doc::EntityCommon common = read.entity->common;
                  const doc::SharedName owner = read.owner;
                  const bool paper = read.in_paper_space;
                  out.push_back(std::move(read));
                  make_block_entity_records(c.further, common, owner, paper, drawing, used_handles, reserved_handles,
                                            out);
                }
                if (filed) filed(loaded->chunk);
                // A chunk of unusually large records gives its memory back.
                if (loaded->chunk.tags.capacity() > kSpareTagLimit) return;
                loaded->converted.clear();
                const std::lock_guard lock(spare_mutex);
                spare.push_back(loaded);
              }));
  return out;
}

std::vector<PendingEntity> read_block_entities(std::span<const dxf::DxfRecordView> records,
                                               doc::Drawing& drawing, ImportContext& context,
                                               std::uint64_t& unread_count, bool top_level) {
  // Chunks of records, cut where no sequence continues.
  std::vector<std::size_t> cuts{0};
  for (std::size_t at = kChunkRecords; at < records.size();) {
    while (at < records.size() && is_sequence_part(records[at].type_name)) ++at;
    if (at >= records.size()) break;
    cuts.push_back(at);
    at += kChunkRecords;
  }
  cuts.push_back(records.size());
  const RecordChunkLoader load = [&](std::size_t chunk, RecordChunk& out) {
    out.records.assign(records.begin() + static_cast<std::ptrdiff_t>(cuts[chunk]),
                       records.begin() + static_cast<std::ptrdiff_t>(cuts[chunk + 1]));
  };
  return read_entity_chunks(cuts.size() - 1, load, nullptr, drawing, context, unread_count, top_level, records.size());
}

}  // namespace vorn::io
