// The entity reader of the DXF import: one entity record (of the ENTITIES
// section or of a block definition) becomes the common properties and one
// entity kind with its payload. Types the model does not know survive as
// Unsupported records carrying every tag, so nothing read is dropped.
//
// The block and entity stream calls, per record:
//   read_entity (or read_polyline_sequence for "POLYLINE", and
//   read_insert_sequence after an INSERT whose first group 66 is 1), then
//   settles the handle, applies resolve_entity_plot_style, calls
//   complete_entity, and stores the entity.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "dxf/entities/record_helpers_p.h"
#include "vorn/doc/entity.h"
#include "vorn/doc/proxy_graphics.h"
#include "vorn/dxf/sections.h"
#include "vorn/io/import_references.h"

namespace vorn::io {

inline constexpr std::uint64_t kTableCellBudget = 4'000'000;

// The budgets one import shares among all its entity records. Each reader
// lowers the count it uses; at 0 it reads coarsely or leaves data out.
struct EntityBudgets {
  std::uint64_t& table_cells;     // cells of ACAD_TABLE entities
  HatchPointBudget& hatch_points;  // boundary points of hatches, and the hatches read coarsely
  std::uint64_t& outline_points;   // arc points of outlines brought to world coordinates
};

struct ReadEntityResult {
  doc::EntityCommon common;
  doc::EntityKind kind;
};

// One entity record; none for a record that yields no entity (a paper-view
// VIEWPORT, a REGIONPART outline, a rejected hatch).
std::optional<ReadEntityResult> read_entity(std::string_view type_name, Tags tags, EntityBudgets& budgets);

// The common properties of an entity record. Layer and linetype names are
// shared through the NameInterning in scope on this thread, if any.
doc::EntityCommon common_properties(Tags tags);

// While it lives, records read on this thread share one copy of each layer
// and linetype name (so a million records on one layer hold one name).
class NameInterning {
 public:
  NameInterning();
  ~NameInterning();
  NameInterning(const NameInterning&) = delete;
  NameInterning& operator=(const NameInterning&) = delete;

  // The shared name of the text: through the interning in scope, else a new name.
  static doc::SharedName name(std::string_view text);

 private:
  doc::NameInterner m_names;
  NameInterning* m_outer;
};

// The plot-style name the record's 390 (or 380 = 1) gives; none keeps "ByLayer".
// `plot_style_names` maps a plot-style handle to its name.
std::optional<std::string> resolve_entity_plot_style(Tags tags,
                                                     const HandleNames& plot_style_names);

// The plot-style names of the ACAD_PLOTSTYLENAME dictionary, by entry handle.
HandleNames read_plot_style_names(std::span<const dxf::DxfSection> sections);

// (entry name, normalize_handle_text of its 350/360 handle) pairs of a dictionary record.
std::vector<std::pair<std::string, HandleKey>> dictionary_entries(Tags tags);

// --- Sequences -----------------------------------------------------------------

struct PolylineSequenceResult {
  doc::EntityCommon common;
  doc::EntityKind kind;
  // Further 3DFACE payloads of a polygon mesh; each becomes one more entity
  // with a copy of `common` and a handle of its own.
  std::vector<doc::EntityKind> further;
};

// Reads the VERTEX records from `position` up to and including the SEQEND
// and makes one entity of the POLYLINE sequence. On return `position` is the
// first record not consumed. None for a mesh without valid faces.
std::optional<PolylineSequenceResult> read_polyline_sequence(std::span<const dxf::DxfRecordView> records,
                                                             std::size_t& position, Tags polyline_tags,
                                                             EntityBudgets& budgets);

// The ATTRIB records from `position` on, up to and including a SEQEND; any
// other record ends the run without being consumed.
std::vector<doc::AttributeRecord> read_insert_sequence(std::span<const dxf::DxfRecordView> records,
                                                       std::size_t& position, std::string_view insert_layer);

// --- Completion ----------------------------------------------------------------

// A block reference that belongs to a multileader (own data "MLEADER_COLLECTION").
struct MleaderCollectionMember {
  std::string owner;  // the multileader's handle text as written
  doc::Handle insert;
  std::uint32_t position = 0;
};

// Entities that decoded proxy graphics may add to one import.
inline constexpr std::uint64_t kProxyEntityBudget = 1'000'000;

// What the completion step collects beyond ImportReferences, for later passes.
struct EntityImportState {
  std::vector<MleaderCollectionMember> mleader_collection_members;
  std::unordered_set<std::string> table_block_names;  // upper-case
  // Entities and points that proxy graphics may still add. Points come from
  // the import's entity point budget when completion is given the budgets,
  // else from proxy_points.
  std::uint64_t proxy_entities = kProxyEntityBudget;
  std::uint64_t proxy_points = kEntityPointBudget;
  // Kept records whose proxy graphics were cut or skipped for the budgets.
  std::uint64_t proxy_graphics_cut = 0;
  // The layer and linetype names the proxy-graphics decoder resolves indexes with.
  doc::ProxyNameTables proxy_names;
  // IMAGE entity handle -> its position in ImportReferences::pending_images.
  std::unordered_map<doc::Handle, std::size_t> image_reference_index;
};

// Finishes an entity once its handle is known: resolves handle references by
// name and registers the entity in the import's lists. Never fails.
void complete_entity(std::string_view type_name, Tags tags, doc::Handle handle, doc::Entity& entity,
                     ImportReferences& refs, EntityImportState& state);
// The same, with the decoded proxy graphics counted against the import's
// entity point budget (budgets.outline_points).
void complete_entity(std::string_view type_name, Tags tags, doc::Handle handle, doc::Entity& entity,
                     ImportReferences& refs, EntityImportState& state, EntityBudgets& budgets);
// True when complete_entity has anything to do for the entity: most kinds
// (lines, arcs, polylines, texts) need nothing once read.
bool entity_needs_completion(std::string_view type_name, const doc::Entity& entity);

}  // namespace vorn::io
