// Single-pass walks over whole sections, spaces and tables that the import
// driver, the block and retention passes and the table readers share: the
// records of every ENTITIES section, name sets and name-keyed indexes, the
// search for kept proxy records, the draw-order key, and split texts. None of
// them keeps state; the sets and maps they fill belong to the caller.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

#include "dxf/driver/handle_sets_p.h"
#include "vorn/doc/drawing.h"
#include "vorn/doc/entity.h"
#include "vorn/doc/mline.h"
#include "vorn/dxf/sections.h"
#include "vorn/dxf/tag.h"
#include "vorn/io/text_keys.h"

namespace vorn::io {

// Trimmed (Unicode white space) and ASCII upper-cased.
std::string name_key(std::string_view name);

// Calls `action(record)` for every record of every section named exactly
// "ENTITIES", sections and records in file order.
template <typename Action>
void for_each_entities_record(std::span<const dxf::DxfSection> sections, Action&& action) {
  for (const dxf::DxfSection& section : sections) {
    if (section.name != "ENTITIES") continue;
    const std::vector<std::size_t> starts = dxf::record_starts(section.tags);
    for (const dxf::DxfRecordView& record : dxf::split_records(section.tags, starts)) action(record);
  }
}

// The handle collector passed to for_each_entities_record: adds the value of
// the record's first group 5 when it reads as a hexadecimal handle.
void collect_record_handle(const dxf::DxfRecordView& record, std::unordered_set<std::uint64_t>& handles);
void collect_record_handle(const dxf::DxfRecordView& record, SortedHandleSet& handles);

// --- Layout names ---------------------------------------------------------------

// An entity known by its owner handle text and its paper-space flag (group 67).
struct OwnedLayoutEntry {
  std::optional<std::string> owner;
  bool paper_space = false;
};
// A block known by its name.
struct BlockLayoutEntry {
  std::string block_name;
};
using LayoutNameEntry = std::variant<OwnedLayoutEntry, BlockLayoutEntry>;

struct LayoutNameTables {
  // Block record handle -> block name (the import's block record names).
  const HandleNames& owner_blocks;
  // Block name -> layout name. Owner lookups use the upper-cased block name,
  // block entries their name unchanged.
  const std::unordered_map<std::string, std::string>& block_layouts;
  std::string default_layout_name;
};

// The owner-to-layout resolution: the layout an entity with this owner and
// flag belongs to; none for model space and for owners outside paper space.
std::optional<std::string> layout_name_of_owner(const std::optional<std::string>& owner, bool paper_space,
                                                            const LayoutNameTables& tables);

// Adds the layout name of each entry: owned entries through the owner
// resolution; blocks named "*PAPER_SPACE..." (exact case) through the table,
// else the default layout; other blocks add nothing.
void collect_layout_names(std::span<const LayoutNameEntry> entries, const LayoutNameTables& tables,
                          std::unordered_set<std::string>& names);

// --- Name sets ------------------------------------------------------------------

// Adds each record's name, trimmed and upper-cased.
template <typename Record>
void gather_record_name_keys(std::span<const Record> records, std::unordered_set<std::string>& names) {
  for (const Record& record : records) names.insert(name_key(record.name));
}

// The entity lists of a drawing in walking order: model space, every layout's
// space in layout order, every block definition in name order.
std::vector<const doc::ObjectStore*> entity_lists_of(const doc::Drawing& drawing);

// Adds the type name (trimmed, upper-cased) of every kept record of a type
// the model does not represent.
void collect_unmodelled_type_names(std::span<const doc::ObjectStore* const> lists,
                                   std::unordered_set<std::string>& names);

// Yields, one per call, the groups of the next kept record whose type name is
// a proxy class name ("ACAD_PROXY_OBJECT", "ACAD_PROXY_ENTITY", trimmed, case
// ignored); none at the end, and none from then on. The lists must outlive
// the search.
class ProxyRecordSearch {
 public:
  explicit ProxyRecordSearch(std::vector<const doc::ObjectStore*> lists) : m_lists(std::move(lists)) {}
  std::optional<std::span<const doc::RawGroup>> next();

 private:
  std::vector<const doc::ObjectStore*> m_lists;
  std::size_t m_list = 0;
  std::optional<doc::ObjectStore::const_iterator> m_at;
};
ProxyRecordSearch find_proxy_record(std::vector<const doc::ObjectStore*> lists);

// --- Keys and indexes -------------------------------------------------------------

// The sort key of an entity: (k is 0, k) with k its sort handle from the table,
// else its own handle. Sorting by (key, position) puts non-zero keys first in
// increasing order and keeps ties in place.
std::pair<bool, doc::Handle> draw_order_key(const doc::Entity& entity,
                                            const std::unordered_map<doc::Handle, doc::Handle>& sort_table);

// Name key -> copy of the multiline style; a later style of the same key wins.
std::unordered_map<std::string, doc::MlineStyle> index_mline_styles(std::span<const doc::MlineStyle> styles);

// The texts of every tag with either code, in tag order, without separators.
std::string concat_group_texts(std::span<const dxf::DxfTag> tags, std::int32_t first_code, std::int32_t second_code);

}  // namespace vorn::io
