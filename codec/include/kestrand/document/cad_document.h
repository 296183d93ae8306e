// CadDocument: the codec's in-memory drawing. It holds the header variables,
// the class list, the ten symbol tables, the entities (shared and copied
// before change), the objects keyed by handle, a capped notification list,
// handle-keyed side tables and the handle seed. Every reader of the codec
// fills one, every writer reads one.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "kestrand/core/cad_error.h"
#include "kestrand/document/classes.h"
#include "kestrand/document/dwg_version.h"
#include "kestrand/document/handle_index.h"
#include "kestrand/document/header_variables.h"
#include "kestrand/document/notifications.h"
#include "kestrand/document/object_map.h"
#include "kestrand/entities/cad_entity.h"
#include "kestrand/entities/extended_data.h"
#include "kestrand/objects/cad_object.h"
#include "kestrand/tables/records.h"
#include "kestrand/tables/table.h"
#include "vorn/base/arena.h"

namespace kestrand {

// Entities are shared between copies of a document and copied before change.
using SharedEntity = std::shared_ptr<CadEntity>;

// A new shared entity made from `args`: its reference counts and entity in
// one allocation from `arena` (made here when it is empty), its record right
// after them in the same arena. Each entity keeps the arena alive, so it
// stays valid after whatever filled the arena is gone; the memory goes back
// when the arena's last entity dies. An arena serves one thread at a time:
// each parallel decoder fills its own.
template <class... Args>
SharedEntity allocate_entity(vorn::ArenaRef& arena, Args&&... args) {
  if (!arena) arena = vorn::ArenaRef::make();
  SharedEntity entity =
      std::allocate_shared<CadEntity>(vorn::ArenaAllocator<CadEntity>(arena), std::forward<Args>(args)...);
  entity->place_record_in_arena(*arena.get());
  return entity;
}

// A new shared entity holding `record`, built like `allocate_entity` but with
// the record moved straight into the arena, without a heap record between.
// An entity is taken as `allocate_entity` takes it.
template <class Record>
SharedEntity allocate_entity_of(vorn::ArenaRef& arena, Record&& record) {
  if constexpr (std::is_same_v<std::remove_cvref_t<Record>, CadEntity>) {
    return allocate_entity(arena, std::forward<Record>(record));
  } else {
    if (!arena) arena = vorn::ArenaRef::make();
    return std::allocate_shared<CadEntity>(vorn::ArenaAllocator<CadEntity>(arena), InArena{*arena.get()},
                                           std::forward<Record>(record));
  }
}

// The arena of the entities a document adds itself. A copy of a document
// starts without one (and makes its own on its first addition), so two
// documents never allocate from one arena: each may be changed on its own
// thread.
class DocumentEntityArena {
 public:
  DocumentEntityArena() = default;
  DocumentEntityArena(const DocumentEntityArena&) noexcept {}
  DocumentEntityArena(DocumentEntityArena&&) noexcept = default;
  DocumentEntityArena& operator=(const DocumentEntityArena&) noexcept { return *this; }
  DocumentEntityArena& operator=(DocumentEntityArena&&) noexcept = default;
  ~DocumentEntityArena() = default;

  vorn::ArenaRef& ref() { return m_arena; }

 private:
  vorn::ArenaRef m_arena;
};

struct SummaryInfo {
  std::string title;
  std::string subject;
  std::string author;
  std::string keywords;
  std::string comments;
  std::string last_saved_by;
  std::string revision_number;
  std::string hyperlink_base;
  std::vector<std::pair<std::string, std::string>> custom_properties;
  friend bool operator==(const SummaryInfo&, const SummaryInfo&) = default;
};

struct PreviewImage {
  std::vector<uint8_t> bytes;
  uint8_t kind = 0;
  friend bool operator==(const PreviewImage&, const PreviewImage&) = default;
};

// Data of the source file kept for a DWG writer of the same release.
struct PreservedFileData {
  std::vector<uint8_t> bytes;
};

using ByteTable = std::unordered_map<uint64_t, std::vector<uint8_t>>;

// The result of the solid-history lookup.
struct SolidHistoryView {
  bool graph_exists = false;
  uint64_t graph = 0;
  std::vector<uint64_t> nodes;
  uint64_t history = 0;
  friend bool operator==(const SolidHistoryView&, const SolidHistoryView&) = default;
};

// The history-node records of a document by the solid histories their owner
// chains reach, for a run of history look-ups over many entities: each one
// then reads the nodes of its own history instead of walking every object.
// Filled on first use; an object displaced from the map, or a new one under a
// handle where a chain stopped for want of a record, marks it for filling
// anew, since the owner chains may have changed.
struct HistoryNodeIndex {
  std::unordered_map<uint64_t, std::vector<uint64_t>> nodes;  // history -> node keys
  std::unordered_set<uint64_t> open_ends;  // owners no record had when filled
  bool filled = false;
};

// -- Read-side tables of a DWG read -----------------------------------------

// A record kept as its DWG bytes: its stored type code and the shared bytes.
struct RawRecordEntry {
  int16_t stored_type = 0;
  std::shared_ptr<const SourceRecord> record;
};

// What the document keeps of a FIELD object beside the object itself.
struct FieldSummary {
  std::string evaluator;
  std::string field_code;
  std::vector<uint64_t> object_handles;
  uint64_t handle = 0;
  uint64_t owner = 0;
  friend bool operator==(const FieldSummary&, const FieldSummary&) = default;
};

// A complex line-style definition: its name and the component it starts with.
struct LinetypeStyleComponentEntry {
  std::string name;
  uint64_t value = 0;
  uint64_t handle = 0;
  friend bool operator==(const LinetypeStyleComponentEntry&, const LinetypeStyleComponentEntry&) = default;
};

// A complex line-style component: its name, the handles it refers to, its
// flag byte and its value.
struct LinetypeStyleHandleList {
  std::string name;
  std::vector<uint64_t> handles;
  uint8_t flag = 0;
  double value = 0.0;
  uint64_t handle = 0;
  friend bool operator==(const LinetypeStyleHandleList&, const LinetypeStyleHandleList&) = default;
};

// What the document keeps of a section view style: the arrow size and
// extension and the identifier height, the identifier offset and the end-line
// overshoot, the end-line length, the two arrowhead blocks, the identifier and
// arrow positions, bits 1, 3 and 5 of the style's flag word, and a state: 2
// unset or invalid, 1 both arrowheads null, 0 otherwise.
struct SectionViewStyleSummary {
  double arrow_size = 0.0;
  double arrow_extension = 0.0;
  double identifier_height = 0.0;
  std::pair<double, double> offsets{0.0, 0.0};  // identifier offset, end overshoot
  double end_length = 0.0;
  uint64_t arrow_start = 0;
  uint64_t arrow_end = 0;
  int32_t identifier_position = 0;
  int32_t arrow_position = 0;
  bool flag_bit1 = false;
  bool flag_bit3 = false;
  bool flag_bit5 = false;
  uint8_t state = 2;
  friend bool operator==(const SectionViewStyleSummary&, const SectionViewStyleSummary&) = default;
};

class CadDocument {
 public:
  HeaderVariables header;
  Table<LayerRecord> layers;
  Table<LineTypeRecord> line_types;
  Table<TextStyleRecord> text_styles;
  Table<BlockRecord> block_records;
  Table<DimStyleRecord> dim_styles;
  Table<AppIdRecord> app_ids;
  Table<ViewRecord> views;
  Table<VPortRecord> vports;
  Table<UcsRecord> ucss;
  Table<VxRecord> vx_table;
  ClassCollection classes;
  NotificationList notifications;
  std::vector<SharedEntity> entities;
  HandleIndex entity_index;
  ObjectMap objects;
  // Copies of the BLOCKVISIBILITYPARAMETER objects of a DWG or DXF read.
  std::unordered_map<uint64_t, VisibilityParameterRecord> object_side_table;
  SummaryInfo summary_info;
  std::optional<std::string> summary_extra;
  std::unordered_map<uint64_t, ExtendedData> record_xdata;
  std::unordered_map<uint64_t, uint64_t> record_xdictionaries;
  std::unordered_map<uint64_t, std::vector<uint64_t>> record_reactors;
  std::optional<PreviewImage> preview;
  // The caller's label of the read (DwgReadOptions::document_label).
  std::optional<std::string> label;
  // The data-storage container of the DWG file the document was read from,
  // and (handle, length, fingerprint) of each data-storage record read from
  // it: the writer reuses the container while its records still match.
  std::shared_ptr<const PreservedFileData> preserved_file_data;
  std::vector<std::array<uint64_t, 3>> preserved_handle_layout;
  std::optional<std::vector<uint8_t>> r12_raw_data;
  ByteTable r12_side_table_a;
  ByteTable r12_side_table_b;
  std::optional<std::array<uint8_t, 128>> file_header_record;
  // Read-side tables of a DWG read, kept for writing the drawing back.
  // Handles of the modeler entities whose ACIS data lies in the data-storage
  // section, ascending.
  std::vector<uint64_t> acis_entity_order;
  // Block record -> the entities it lists, in file order.
  std::unordered_map<uint64_t, std::vector<uint64_t>> block_entity_order;
  // Records kept as their DWG bytes, and decoded copies of the objects among them.
  std::unordered_map<uint64_t, RawRecordEntry> raw_records;
  ObjectMap raw_record_objects;
  // Objects whose data partly lies in the data-storage section (AC1027+).
  std::unordered_set<uint64_t> objects_with_ds_data;
  // Object-context data record -> its annotation scale.
  std::unordered_map<uint64_t, uint64_t> handle_links_a;
  // Block representation data -> its block record.
  std::unordered_map<uint64_t, uint64_t> handle_links_b;
  // FIELD object -> its evaluator, field code, object handles, handle and owner.
  std::unordered_map<uint64_t, FieldSummary> handle_lists;
  std::unordered_map<uint64_t, LinetypeStyleComponentEntry> linetype_style_components;
  std::unordered_map<uint64_t, LinetypeStyleHandleList> linetype_style_handle_lists;
  // View representation -> its handles, trailing null handles removed.
  std::unordered_map<uint64_t, std::vector<uint64_t>> view_rep_handle_lists;
  // Owners of view-representation section definitions, without duplicates.
  std::vector<uint64_t> section_definition_owners;
  // The viewport entity header table's entries in control-object order.
  std::vector<uint64_t> vx_entry_handles;
  // Entity -> the complex entity that owns it (vertices, attributes and
  // SEQENDs), kept only when every record is kept raw (KESTRAND_RAW_ALL).
  std::unordered_map<uint64_t, uint64_t> child_owners;
  // The settings of the drawing's section view style, when it has one.
  std::optional<SectionViewStyleSummary> section_view_style;
  uint64_t next_handle = 16;
  DwgVersion version = DwgVersion::AC1032;
  uint8_t source_version = 255;  // a DwgVersion, or 255 for none
  uint8_t maintenance_version = 0;

  // Defined in cad_document.cpp: the copy, move and destroy code of the whole
  // document is generated once there.
  KESTRAND_DECLARE_SPECIAL_MEMBERS(CadDocument);

  // The release the document was read from, or `version` when none is known.
  DwgVersion effective_source_version() const;

  // -- Handles -------------------------------------------------------------

  // A new handle: the larger of next_handle and $HANDSEED; both become one
  // more. At the top of the handle space the handle after the largest one in
  // use cannot be given, so the lowest handle nothing uses is given instead.
  uint64_t take_handle();
  // Raises next_handle past every handle in use; returns the new $HANDSEED.
  uint64_t compute_handle_seed();

  // -- Entities --------------------------------------------------------------

  // Adds the entity with a kept or new handle, an owner and a block-record
  // listing; returns its handle.
  CadResult<uint64_t> add_entity(CadEntity entity);
  // Adds an entity made by `make_entity` (held nowhere else) like the above.
  CadResult<uint64_t> add_entity(SharedEntity entity);
  // A new entity holding `record` (a record, or an entity whose record moves
  // over), built in the arena of the entities this document adds, for
  // `add_entity`.
  template <class Record>
  SharedEntity make_entity(Record&& record) {
    return allocate_entity_of(m_entity_arena.ref(), std::forward<Record>(record));
  }
  // Adds the entity with a kept or new handle only.
  uint64_t push_entity(CadEntity entity);
  // Bulk addition; the list is taken over and left empty.
  void append_entities(std::vector<SharedEntity>& list);
  const CadEntity* entity(uint64_t handle) const;
  // The entity for change: made unique, its preserved raw record dropped.
  CadEntity* entity_mut(uint64_t handle);
  std::optional<SharedEntity> remove_entity(uint64_t handle);
  std::optional<CadEntity> take_entity(uint64_t handle);

  // -- Extension dictionaries and object lookups --------------------------------

  std::optional<uint64_t> extension_dictionary_handle(uint64_t handle) const;
  uint64_t ensure_extension_dictionary(uint64_t handle);
  uint64_t ensure_extension_record(uint64_t handle, const std::string& name);
  const XRecord* extension_record(uint64_t handle, const std::string& name) const;
  std::optional<uint64_t> object_owner(uint64_t handle) const;
  const BlockEvaluationObject* history_node(uint64_t handle) const;

  // -- Repairs after a read ----------------------------------------------------

  void ensure_layouts();
  void link_named_references();
  void sorted_object_entries();
  void restore_extension_record_data();

  // -- Export preparation --------------------------------------------------

  bool tables_need_rekey() const;
  size_t rekey_tables();
  bool has_unassigned_handles() const;
  void assign_missing_handles();

  // -- Solid histories --------------------------------------------------------

  // With an index, the nodes are read from it (filled on first use) instead
  // of a walk over every object; the results are the same.
  std::optional<SolidHistoryView> solid_history_view(uint64_t entity_handle,
                                                     HistoryNodeIndex* index = nullptr) const;
  std::optional<std::vector<BlockEvaluationObject>> order_history_nodes(
      uint64_t entity_handle, HistoryNodeIndex* index = nullptr) const;
  std::optional<SolidHistoryView> ensure_history_evaluation_graph(uint64_t entity_handle,
                                                                  HistoryNodeIndex* index = nullptr);

  // The first block record (table order) with this handle, or null. Served
  // from an index rebuilt when the block-record table changes.
  BlockRecord* block_record_by_handle(uint64_t handle);

 private:
  void keep_handle(uint64_t handle);
  // Every handle the document's tables, block records, entities (with the
  // records they own) and objects use.
  std::unordered_set<uint64_t> used_handles() const;
  uint64_t lowest_unused_handle();

  // Free handles below the top of the handle space found by the last scan,
  // the lowest last.
  std::vector<uint64_t> m_spare_handles;
  // Where the entities that add_entity and push_entity make are allocated.
  DocumentEntityArena m_entity_arena;
  // Block-record index: handle -> position, valid for one table revision.
  std::unordered_map<uint64_t, size_t> m_block_index;
  uint64_t m_block_index_revision = UINT64_MAX;
};

// Copy before change: when the slot's entity is shared, the slot gets a
// private copy. Returns the slot's entity.
CadEntity& make_entity_unique(SharedEntity& slot);

// The solid-history reference of a 3DSOLID, REGION, BODY or SURFACE; null
// for every other kind.
const std::optional<uint64_t>* history_handle_of(const CadEntity& entity);

// A new document with its default tables, records, dictionaries, layouts,
// styles and classes at their fixed handles.
CadDocument new_document();

// Links and repairs a document after a DXF read.
void link_tables_after_dxf_read(CadDocument& document);

// The colour-book entry of a DBCOLOR object.
struct ColorBookEntry {
  uint64_t key = 0;
  std::string book_name;
  std::string color_name;
  CadColor color;
};
void resolve_named_reference(const std::vector<ColorBookEntry>& entries, CadEntityCommon& common);

}  // namespace kestrand
