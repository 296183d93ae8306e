// Retention of what the document model does not represent: OBJECTS records
// that hang from something that survives the import, the classes that
// declare them, proxy records, foreign extended data and the links of
// modelled records to kept objects. Everything is kept as raw groups in the
// drawing's shared ObjectsPart so that later passes (extension dictionaries,
// dynamic blocks, the handle allocator) can still read it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "dxf/blocks/record_links_p.h"
#include "dxf/objects/walks_p.h"
#include "vorn/doc/drawing.h"
#include "vorn/dxf/sections.h"

namespace vorn::io {

// Caps of the retention; each truncates silently.
inline constexpr std::size_t kMaxRetainedObjects = 1'000'000;
inline constexpr std::size_t kMaxRetainedClasses = 1'000'000;
inline constexpr std::size_t kMaxRecordHandles = 1'000'000;
inline constexpr std::size_t kMaxAppIds = 1'000'000;
inline constexpr std::size_t kMaxAcdsdataTags = 67'108'864;
inline constexpr std::size_t kMaxCarriedXdataTags = 16'384;
inline constexpr std::size_t kMaxOwnerChain = 64;
inline constexpr int kMaxRepeatedKeepPasses = 64;

// --- Records and handle kinds -------------------------------------------------

// One record of a section: its group-0 text (untrimmed), the index of that
// tag in the section and the tags after it up to the next group-0 tag.
struct SectionRecord {
  std::string_view type_name;  // a view into the tag storage
  std::size_t start = 0;
  RecordTags tags;
};

// Records of one section's tags; tags before the first group-0 tag belong to none.
std::vector<SectionRecord> split_section_records(RecordTags tags);

// The records of the sections the retention reads (first section of each name).
struct RetentionRecords {
  std::vector<SectionRecord> classes;
  std::vector<SectionRecord> tables;
  std::vector<SectionRecord> blocks;
  // The records of the first ENTITIES section: the import driver's own split
  // when it passes one (a million-entity drawing is split once), else
  // `own_entities`.
  std::span<const dxf::DxfRecordView> entities;
  std::vector<dxf::DxfRecordView> own_entities;
  std::vector<SectionRecord> objects;

  RetentionRecords() = default;
  RetentionRecords(RetentionRecords&&) = default;
  RetentionRecords& operator=(RetentionRecords&&) = default;
  RetentionRecords(const RetentionRecords&) = delete;
  RetentionRecords& operator=(const RetentionRecords&) = delete;
};
RetentionRecords cut_retention_records(std::span<const dxf::DxfSection> sections);
// As above, with the ENTITIES records already split by the caller.
RetentionRecords cut_retention_records(std::span<const dxf::DxfSection> sections,
                                       std::span<const dxf::DxfRecordView> entity_records);

// Every entity of the drawing: model space, then each layout, then each block
// in block-table order.
template <typename Visit>
void all_entities(const doc::Drawing& drawing, Visit&& visit) {
  for (const doc::SharedEntity& e : drawing.model) visit(*e);
  for (const doc::Layout& layout : drawing.layouts)
    for (const doc::SharedEntity& e : layout.store) visit(*e);
  for (const auto& [name, block] : drawing.blocks)
    if (block)
      for (const doc::SharedEntity& e : block->store) visit(*e);
}

// The drawing's entities by handle value: whether each is an unmodelled
// record; of entries with the same handle the first added wins. Either built
// from a list (add every entity, seal, then search: one sorted array of
// handles) or borrowed from the stores' chunks, whose handle lists are
// searched in place when they rise chunk after chunk, as they do in files
// listing their records by rising handle: a million-entity drawing then needs
// no copy of its handles, only a bit per entity.
class EntityHandles {
 public:
  void reserve(std::size_t n) {
    m_handles.reserve(n);
    m_unmodelled.reserve(n);
  }
  void add(doc::Handle handle, bool unmodelled) {
    m_handles.push_back(handle.value);
    m_unmodelled.push_back(unmodelled);
  }
  // Takes every entity's handle and flag at once, in the order add() would
  // have been called.
  void assign(std::vector<std::uint64_t> handles, std::vector<bool> unmodelled) {
    m_handles = std::move(handles);
    m_unmodelled = std::move(unmodelled);
  }
  void seal();
  // Searches the given handle lists in place: `lists` in the order the
  // entities were added, split into `segments` (the end of each in `lists`)
  // within which the handles never fall; `unmodelled` holds the flag of every
  // entity in that order. The lists must outlive every search.
  void borrow(std::vector<std::span<const std::uint64_t>> lists, std::vector<std::size_t> segments,
              std::vector<bool> unmodelled);

  // The entry of the entity with this handle value; null when none.
  const bool* find(std::uint64_t value) const;
  // The entry of the entity the key names; null when none.
  const bool* find(const HandleKey& key) const {
    const auto value = key.value();
    return value ? find(*value) : nullptr;
  }
  std::size_t count(const HandleKey& key) const { return find(key) != nullptr ? 1 : 0; }

 private:
  void index_lists();

  std::vector<std::uint64_t> m_handles;  // the sealed list, when built from one
  std::vector<bool> m_unmodelled;        // by position over all lists
  std::vector<std::span<const std::uint64_t>> m_lists;
  std::vector<std::uint64_t> m_list_lasts;
  std::vector<std::size_t> m_list_starts;
  std::vector<std::size_t> m_segments;
};

// What a handle names, built once per retention.
struct HandleKinds {
  // Entity handle -> whether the entity is an unmodelled record. May search
  // the stores' own handle lists: valid while the drawing's stores are unchanged.
  EntityHandles entities;
  // Symbol-table records, blocks and the named-object dictionary with its entries.
  std::unordered_map<HandleKey, doc::SymbolName> records;
  // Record of TABLES, BLOCKS or ENTITIES -> its extension dictionary.
  std::unordered_map<HandleKey, HandleKey> extension_dictionaries;
  // OBJECTS record -> its position (non-zero hexadecimal handles that are no entity's).
  std::unordered_map<HandleKey, std::size_t> positions;
  std::optional<HandleKey> named_dictionary;
  // Entry handle -> entry name as written (first entry of a handle wins).
  std::unordered_map<HandleKey, std::string> named_entries;
  // Child -> the OBJECTS records naming it in group 360, each once, first seen first.
  std::unordered_map<HandleKey, std::vector<HandleKey>> hard_owners;
};

// What the retention reads from the entities of every store (nested
// unmodelled records included), in the order of all_entities.
struct EntityFacts {
  EntityHandles handles;  // sealed
  // Upper-cased, trimmed type names of the unmodelled records.
  std::unordered_set<std::string> unmodelled_types;
  // Whether any unmodelled record is a proxy record, and the class numbers they give.
  bool proxy_seen = false;
  std::vector<std::int64_t> proxy_class_ids;
  // Handle references of the entities' extended data, and of the unmodelled records' groups.
  std::vector<HandleKey> xdata_references;
  std::vector<HandleKey> unmodelled_references;
};

// One walk over every entity, in parallel over the stores' chunks.
EntityFacts scan_drawing_entities(const doc::Drawing& drawing);
// The handle references of every entity's extended data, in drawing order.
std::vector<HandleKey> collect_xdata_references(const doc::Drawing& drawing);

HandleKinds build_handle_kinds(const doc::Drawing& drawing, const RetentionRecords& records);
// As above with the entities' handles already gathered (and sealed).
HandleKinds build_handle_kinds(EntityHandles entities, const RetentionRecords& records);

// The first record wins for a handle.
std::unordered_map<HandleKey, const SectionRecord*> objects_by_handle(std::span<const SectionRecord> objects);

// Dictionary entries by handle: entry name as written; the first entry of a handle wins.
std::unordered_map<HandleKey, std::string> map_entry_handles(std::vector<DictionaryEntry> entries);

// The value of a key that is a non-zero hexadecimal handle.
std::optional<std::uint64_t> nonzero_handle(const HandleKey& key);

// --- Which OBJECTS records are kept -------------------------------------------

struct KeepInputs {
  std::span<const SectionRecord> objects;
  const HandleKinds& kinds;
  // The links of each OBJECTS record, read once; empty: read on demand.
  std::vector<RecordLinks> links = {};
};

using KeptPositions = std::map<std::size_t, bool>;

// Memo of is_kept_extension_dictionary, shared by every pass of one retention.
using ExtensionDictionaryMemo = std::unordered_map<std::size_t, bool>;

bool is_kept_extension_dictionary(ExtensionDictionaryMemo& memo, const KeepInputs& inputs, std::size_t position);
KeptPositions seed_with_kept(const KeptPositions& previous);
KeptPositions keep_pass(ExtensionDictionaryMemo& memo, const KeepInputs& inputs, const KeptPositions& previous);
// One pass, repeated while records with several hard owners change their answer.
KeptPositions decide_kept_objects(const KeepInputs& inputs);

// --- Parts of modelled records --------------------------------------------------

// The parts of one entity, table record or block record that the model leaves out.
struct RecordExtras {
  std::optional<std::uint64_t> extension_dictionary;
  std::vector<std::uint64_t> reactors;
  std::vector<doc::RawGroup> xdata;
  std::vector<doc::RawGroup> extra_properties;
  std::optional<std::pair<std::string, std::string>> color_book;  // (group 420, group 430)

  bool links_empty() const {
    return !extension_dictionary && reactors.empty() && extra_properties.empty() && !color_book;
  }
  bool empty() const { return links_empty() && xdata.empty(); }
};

// False when collect_record_extras gives nothing for the entity record
// whatever the kept objects are (no 102, 1001, 284, 347 or 420 and 430
// groups, and for MTEXT none of its background groups): the import lets the
// tags of such records go before the retention runs.
bool record_may_carry_extras(std::string_view type_name, RecordTags tags);
RecordExtras collect_record_extras(std::string_view type_name, RecordTags tags, bool entity_like,
                                   bool skip_properties, const std::unordered_set<HandleKey>& retained_handles);

// --- Classes, proxy records, whole sections --------------------------------------

// Class number of a proxy record: the first group 91 outside brace groups,
// before the extended data, read as a signed decimal.
std::optional<std::int64_t> proxy_record_class_id(std::span<const doc::RawGroup> groups);

// The text after the first "$ACADVER" of the first HEADER section.
std::optional<std::string> header_acad_version(std::span<const dxf::DxfSection> sections);
// Every tag of the first ACDSDATA section (any ASCII case), capped.
std::vector<doc::RawGroup> acdsdata_groups(std::span<const dxf::DxfSection> sections);

// The class names in use (ASCII upper case): the types of the kept objects and
// of the unmodelled entities, and the classes proxy records name by number
// (500 plus the position in `names`); and whether a proxy record was met.
struct UsedClasses {
  std::unordered_set<std::string> names;
  bool proxy_seen = false;
};
// Adds the type name of every kept object, trimmed and upper-cased.
void add_object_type_names(std::span<const doc::KeptObject> objects, std::unordered_set<std::string>& names);
UsedClasses collect_used_classes(const EntityFacts& entities, std::span<const std::string> names,
                                 std::span<const doc::KeptObject> objects);

struct RetainedClasses {
  std::vector<std::vector<doc::RawGroup>> classes;
  std::vector<std::string> class_names;
  bool all_classes = false;
};
RetainedClasses retain_classes(const doc::Drawing& drawing, std::span<const SectionRecord> classes,
                               std::span<const doc::KeptObject> objects);
// As above with the unmodelled entities already read.
RetainedClasses retain_classes(const EntityFacts& entities, std::span<const SectionRecord> classes,
                               std::span<const doc::KeptObject> objects);

// --- Small shared helpers ---------------------------------------------------------


// Ordered by handle: the entries whose key is not in `excluded` (any keyed
// container) and that `convert` accepts; of two entries with the same handle the later in sorted order wins.
template <typename Value, typename Excluded, typename Convert>
auto handle_ordered_map(const std::unordered_map<HandleKey, Value>& entries, const Excluded& excluded,
                        Convert convert, std::size_t limit) {
  // convert(key, value) -> optional<pair<handle value, mapped value>>
  using Converted = typename decltype(convert(std::declval<const HandleKey&>(), std::declval<const Value&>()))::value_type;
  std::vector<Converted> picked;
  for (const auto& [key, value] : entries) {
    if (picked.size() >= limit) break;
    if (excluded.count(key) != 0) continue;
    if (auto converted = convert(key, value)) picked.push_back(std::move(*converted));
  }
  std::stable_sort(picked.begin(), picked.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::map<doc::Handle, typename Converted::second_type> out;
  for (auto& entry : picked) out.insert_or_assign(doc::Handle{entry.first}, std::move(entry.second));
  return out;
}

// The record-index entries with a non-zero hexadecimal handle that is no
// entity's, at most `limit` of them, ordered by handle.
std::map<doc::Handle, doc::SymbolName> build_record_handles(const HandleKinds& kinds, std::size_t limit);

// The notice for the records the import left out, by section label ("(no
// section)" for records outside every section); none when nothing was left out.
std::optional<std::string> left_out_records_notice(const std::map<std::string, std::uint64_t>& counts);

// --- The pass -------------------------------------------------------------------

// Keeps the unmodelled content of the file in the drawing's ObjectsPart and
// gives entities their foreign extended data. Never fails, never warns.
void retain_unmodelled(std::span<const dxf::DxfSection> sections, doc::Drawing& drawing);
// As above, reusing the records of the first ENTITIES section the driver split.
void retain_unmodelled(std::span<const dxf::DxfSection> sections, doc::Drawing& drawing,
                       std::span<const dxf::DxfRecordView> entity_records);

}  // namespace vorn::io
