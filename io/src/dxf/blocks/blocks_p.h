// The block and entity passes of the DXF import: the entity stream of a block
// or of the ENTITIES section, block definitions, paper-space layouts, filing
// of the ENTITIES section into model space and the layouts, and draw order.
//
// The passes share one ImportContext, created by the driver and passed by
// reference.
#pragma once

#include <tbb/enumerable_thread_specific.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "dxf/entities/entity_reader_p.h"
#include "dxf/driver/section_readers_p.h"
#include "dxf/tables/tables_p.h"
#include "vorn/base/arena.h"
#include "vorn/doc/drawing.h"
#include "vorn/dxf/sections.h"
#include "vorn/io/import_references.h"
#include "vorn/io/objects_context.h"

namespace vorn::io {

// True when an upper-case block name starts with "*PAPER_SPACE".
inline bool starts_with_paper_space(std::string_view upper) {
  return upper.size() >= 12 && upper.substr(0, 12) == "*PAPER_SPACE";
}

// What the block and entity passes share for one import beyond
// ImportReferences.
struct BlockPassState {
  EntityImportState completion;                  // table block names and the like
  std::uint64_t table_cells = kTableCellBudget;  // cells of ACAD_TABLE entities
  // PDFUNDERLAY handle -> trimmed, upper-cased text of its group 340.
  std::unordered_map<doc::Handle, std::string> underlay_links;
  // The upper-cased name of the block whose records are being read.
  std::optional<std::string> current_block;
  // Upper-cased block name -> group 1 of the last external-reference BLOCK
  // of that name in every BLOCKS section read; filing a block takes its entry out.
  std::unordered_map<std::string, std::string> xref_paths;
};

// The import's per-file working state, created by the driver and passed by
// reference through its passes: the references the passes
// share, the block pass's lists, the handles given out so far, the handles
// the ENTITIES records carry, the entity point budget, what the TABLES pass
// collects for later passes and the tally of records left out per section.
struct ImportContext {
  ImportReferences refs;
  BlockPassState state;
  TableExtras tables;
  HandleSets handle_sets;
  std::uint64_t entity_point_budget = kEntityPointBudget;
  StrayCounts unread_records;
  // Each worker thread's entity arena, shared by every entity pass of the
  // import: an arena per pass and thread would keep a 64 KiB block alive for
  // each block definition of one or two entities.
  tbb::enumerable_thread_specific<ArenaRef> entity_arenas{[] { return ArenaRef::make(); }};
};

// One BLOCK ... ENDBLK span as the BLOCKS pass read it, kept by the driver
// until store_block_definitions files it.
struct RawBlock {
  std::string name;             // first group 2 as written; empty when missing
  std::string description;      // first group 4
  // The entities between the header and its ENDBLK, filed into a store as
  // soon as they are read, so the pending list is not held beside it.
  doc::ObjectStore store;
  doc::Point3 base_point;       // groups 10, 20, 30
  std::uint8_t xref_flags = 0;  // first group 70 masked with 0xC: 4 external reference, 8 overlay
};

// One LAYOUT object as read: tab order as the file's unsigned value and the
// layout's limits.
struct LayoutObject {
  std::string name;
  HandleKey block_record_handle;  // last group 330
  std::uint32_t tab_order = 0;
  doc::PageSetup page_setup;
  std::optional<std::array<double, 4>> limits;  // min x, min y, max x, max y
};

// Upper-cased paper-space block record name -> layout name, and the layout
// that takes paper-space content without an entry.
struct LayoutNames {
  std::unordered_map<std::string, std::string> layout_names;
  std::string default_layout_name;
};

// --- Entity stream ----------------------------------------------------------

// A fresh handle that neither an imported entity nor a record of the ENTITIES
// section carries; advances the drawing's handle seed.
// `used` and `reserved` are any sets of handle values with insert/contains/size.
template <typename Used, typename Reserved>
doc::Handle assign_entity_handle(doc::Drawing& drawing, Used& used, const Reserved& reserved) {
  std::optional<std::uint64_t> previous;
  while (true) {
    const doc::Handle h = drawing.allocate_handle();
    drawing.advance_handle_seed(h);
    if (previous && *previous == h.value) break;  // the allocator has no fresh handles left
    previous = h.value;
    if (!reserved.empty() && reserved.contains(h.value)) continue;
    if (used.insert(h.value).second) return h;
  }
  // Linear search over the first handles.
  const auto add = [](std::uint64_t a, std::uint64_t b) { return a > UINT64_MAX - b ? UINT64_MAX : a + b; };
  const std::uint64_t limit = add(add(used.size(), reserved.size()), 1);
  for (std::uint64_t candidate = 1; candidate <= limit && candidate != 0; ++candidate) {
    if (reserved.contains(candidate)) continue;
    if (used.insert(candidate).second) return doc::Handle{candidate};
  }
  const doc::Handle h = drawing.allocate_handle();
  drawing.advance_handle_seed(h);
  return h;
}

// Records that continue the sequence of the record before them (POLYLINE
// vertices, INSERT attributes, their end): a chunk of records never starts
// with one.
bool is_sequence_part(std::string_view type);

// A chunk of an entity stream: whole records, no sequence cut. `tags` holds
// the records' tags when the chunk was read for the stream alone.
struct RecordChunk {
  std::vector<dxf::DxfTag> tags;
  std::vector<dxf::DxfRecordView> records;
};
// Fills chunk k of a stream; called on worker threads.
using RecordChunkLoader = std::function<void(std::size_t chunk, RecordChunk& out)>;
// Sees each chunk after its records are filed, in file order.
using FiledChunkVisitor = std::function<void(const RecordChunk& chunk)>;

// The entity stream read chunk by chunk: each chunk is loaded and converted
// on a worker thread, then filed in file order (handles, budgets, completion)
// and let go, so only the chunks in flight hold tags.
std::vector<PendingEntity> read_entity_chunks(std::size_t chunk_count, const RecordChunkLoader& load,
                                              const FiledChunkVisitor& filed, doc::Drawing& drawing,
                                              ImportContext& context, std::uint64_t& unread_count, bool top_level,
                                              std::size_t expected_records);

// The records of a block (block mode) or of the ENTITIES section (top level)
// as entities with unique handles. `unread_count` counts stray VERTEX and ATTRIB
// records, POLYLINE sequences and HATCH records that gave nothing.
std::vector<PendingEntity> read_block_entities(std::span<const dxf::DxfRecordView> records,
                                               doc::Drawing& drawing, ImportContext& context,
                                               std::uint64_t& unread_count, bool top_level);

// --- Blocks -------------------------------------------------------------------

// The BLOCKS section as blocks read (not yet filed): name, description, base
// point, group-70 bits 4 and 8 and the block's entities in its store; the
// paths of external references go to context.state.xref_paths. Strays go to
// context.unread_records["BLOCKS"].
std::vector<RawBlock> import_blocks_section(Tags tags, doc::Drawing& drawing, ImportContext& context);

// Files the blocks read: *Model_Space content into model space (creating
// missing layers), paper-space content into its layout, every other block
// into the block table, except unused copies of built-in arrowheads (the
// blocks of table entities are kept: the scene draws tables from them).
void store_block_definitions(doc::Drawing& drawing, std::vector<RawBlock> blocks, ImportContext& context,
                             const LayoutNames& layouts);

// The drawing's layer names, lower-cased (ASCII), for the filing passes that add missing layers.
std::unordered_set<std::string> collect_layer_keys(const doc::Drawing& drawing);

// True for the 20 built-in arrowhead names (ASCII case ignored).
bool is_builtin_arrowhead_name(std::string_view name);

// --- Layouts ------------------------------------------------------------------

// One LAYOUT record; none for other records.
std::optional<LayoutObject> read_layout_object_record(Tags tags);
// Every OBJECTS record goes to the objects collector; LAYOUT records also
// become layout objects.
void read_layout_objects(Tags tags, ObjectsContext& objects, std::vector<LayoutObject>& layouts);

// Stable sort of the layout records by tab order, ascending; equal tab orders
// keep the order of their LAYOUT objects.
void sort_layout_records_by_tab_order(std::vector<LayoutObject>& layouts);

// Creates the paper-space layouts in tab order, the model page setup, the
// fallback "Layout1", the active layout, and the map from paper-space block
// names to layouts.
LayoutNames read_paper_space_layouts(doc::Drawing& drawing, std::vector<LayoutObject> layouts,
                                     const ImportReferences& refs);

// Layout name -> position of the first layout of that exact name.
std::map<std::string, std::size_t> index_layouts_by_name(const doc::Drawing& drawing);

// --- Filing of the ENTITIES section --------------------------------------------

// The layout an entity of the ENTITIES section belongs to; none: model space.
std::optional<std::string> layout_for_entity(const PendingEntity& entity, const ImportReferences& refs,
                                             const LayoutNames& layouts);
// Appends records to a store in their order, as inserting them one by one
// would; the store's handle index is filled shard by shard on the task pool.
void file_records(doc::ObjectStore& store, std::vector<doc::SharedEntity> records);

void store_section_entities(doc::Drawing& drawing, std::vector<PendingEntity> pending,
                            const ImportReferences& refs, const LayoutNames& layouts);
// The layouts that hold a VIEWPORT with the paper-view marker: the layout of
// a paper-space block's records, else the layout its owner and paper-space
// flag choose as for an ENTITIES record.
std::set<std::string> paperview_layout_names(std::span<const PaperviewViewport> viewports,
                                             const ImportReferences& refs, const LayoutNames& layouts);

// --- Draw order -----------------------------------------------------------------

// A SORTENTSTABLE record; none without the marker, an owner or any valid pair.
std::optional<SortentsTable> read_sortents_table(Tags tags);
// Target key -> position of the last table for that target.
std::unordered_map<std::string, std::size_t> index_draw_orders(std::span<const SortentsTable> tables,
                                                               const ImportReferences& refs,
                                                               const LayoutNames& layouts);
// Rebuilds each target store in the order of its last table.
void apply_draw_orders(doc::Drawing& drawing, std::span<const SortentsTable> tables, const ImportReferences& refs,
                       const LayoutNames& layouts);
// Reorders one store by sort handles (records with value 0 last, ties by position).
void reorder_store(doc::ObjectStore& store, const std::unordered_map<doc::Handle, doc::Handle>& sort_handles);

}  // namespace vorn::io
