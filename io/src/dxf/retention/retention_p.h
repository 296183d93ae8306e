// Retention of what the document model does not represent: OBJECTS records
// that hang from something that survives the import, the classes that
// declare them, proxy records, foreign extended data and the links of
// modelled records to kept objects. Everything is kept as raw groups in the
// drawing's shared RetainedContent so that later passes (extension dictionaries,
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
void for_each_drawing_entity(const doc::Drawing& drawing, Visit&& visit) {
  for (const doc::SharedEntity& e : drawing.model) visit(*e);
  for (const doc::Layout& layout : drawing.layouts)
    for (const doc::SharedEntity& e : layout.store) visit(*e);
  for (const auto& [name, block] : drawing.blocks)
    if (block)
      for (const doc::SharedEntity& e : block->store) visit(*e);
}

// The drawing's entities by handle value: whether each is an unmodelled
// record. One sorted array of handles with a parallel array of flags, built
// once: add every entity, seal, then search; of entries with the same handle
// the first added wins. Kept in two arrays (8 bytes and a bit per entity, not
// a padded pair) because it lives while the whole drawing does.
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
  void seal() {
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
      std::sort(sorted.begin(), sorted.end());
      sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
      std::vector<bool> flags(sorted.size());
      std::vector<bool> seen(sorted.size());
      for (std::size_t i = 0; i < m_handles.size(); ++i) {
        const auto at = static_cast<std::size_t>(
            std::lower_bound(sorted.begin(), sorted.end(), m_handles[i]) - sorted.begin());
        if (seen[at]) continue;
        seen[at] = true;
        flags[at] = m_unmodelled[i];
      }
      m_handles = std::move(sorted);
      m_unmodelled = std::move(flags);
    }
    m_handles.shrink_to_fit();
    m_unmodelled.shrink_to_fit();
  }
  // The entry of the entity with this handle value; null when none.
  const bool* find(std::uint64_t value) const {
    static constexpr bool kModelled = false;
    static constexpr bool kUnmodelled = true;
    const auto found = std::lower_bound(m_handles.begin(), m_handles.end(), value);
    if (found == m_handles.end() || *found != value) return nullptr;
    return m_unmodelled[static_cast<std::size_t>(found - m_handles.begin())] ? &kUnmodelled : &kModelled;
  }
  // The entry of the entity the key names; null when none.
  const bool* find(const HandleKey& key) const {
    const auto value = key.value();
    return value ? find(*value) : nullptr;
  }
  std::size_t count(const HandleKey& key) const { return find(key) != nullptr ? 1 : 0; }

 private:
  std::vector<std::uint64_t> m_handles;
  std::vector<bool> m_unmodelled;
};

// What a handle names, built once per retention.
struct HandleKinds {
  // Entity handle -> whether the entity is an unmodelled record.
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

HandleKinds build_handle_kinds(const doc::Drawing& drawing, const RetentionRecords& records);

// The first record wins for a handle.
std::unordered_map<HandleKey, const SectionRecord*> objects_by_handle(std::span<const SectionRecord> objects);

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

// The upper-cased names of the first `limit` CLASS records, in order.
std::vector<std::string> collect_class_names(std::span<const SectionRecord> classes, std::size_t limit);
// The trimmed group-2 names of the APPID records, at most `limit`.
std::vector<std::string> collect_app_ids(std::span<const SectionRecord> tables, std::size_t limit);
// The text after the first "$ACADVER" of the first HEADER section.
std::optional<std::string> header_acad_version(std::span<const dxf::DxfSection> sections);
// Every tag of the first ACDSDATA section (any ASCII case), capped.
std::vector<doc::RawGroup> acdsdata_groups(std::span<const dxf::DxfSection> sections);

struct RetainedClasses {
  std::vector<std::vector<doc::RawGroup>> classes;
  std::vector<std::string> class_names;
  bool all_classes = false;
};
RetainedClasses retain_classes(const doc::Drawing& drawing, std::span<const SectionRecord> classes,
                               std::span<const doc::RetainedObject> objects);

// --- Small shared helpers ---------------------------------------------------------

std::vector<doc::RawGroup> raw_groups_of(RecordTags tags);
// Appends the handles of the handle-reference groups (320-369, 390-399, 480,
// 481, 1005) in order.
void collect_handle_references(std::vector<HandleKey>& out, std::span<const doc::RawGroup> groups);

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

// The notice for the records the import left out, by section label ("(no
// section)" for records outside every section); none when nothing was left out.
std::optional<std::string> left_out_records_notice(const std::map<std::string, std::uint64_t>& counts);

// --- The pass -------------------------------------------------------------------

// Keeps the unmodelled content of the file in the drawing's RetainedContent and
// gives entities their foreign extended data. Never fails, never warns.
void retain_unmodelled(std::span<const dxf::DxfSection> sections, doc::Drawing& drawing);
// As above, reusing the records of the first ENTITIES section the driver split.
void retain_unmodelled(std::span<const dxf::DxfSection> sections, doc::Drawing& drawing,
                       std::span<const dxf::DxfRecordView> entity_records);

}  // namespace vorn::io
