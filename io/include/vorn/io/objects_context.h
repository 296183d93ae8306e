// What the first pass over the OBJECTS section collects for the later passes
// of the DXF import: dictionary entries and their names, XRECORDs, scales,
// styles, groups, layout views and coordinate systems, draw-order tables.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "vorn/doc/entity_common.h"
#include "vorn/doc/handle.h"
#include "vorn/dxf/tag.h"
#include "vorn/io/text_keys.h"
#include "vorn/geom/vec.h"

namespace vorn::io {

using TagList = std::vector<dxf::DxfTag>;

// A layout's paper-space view as the program's own extended data keep it.
struct LayoutView {
  std::string layout;
  double x = 0, y = 0, size = 0;
};

// A layout's coordinate system (LAYOUT groups 13, 16, 17 and 345).
struct LayoutUcs {
  std::string layout;
  geom::Point3 origin, x_axis, y_axis;
  std::optional<std::string> ucs_handle;
};

// One draw-order table: the owner block record's handle and the sort handle
// of each listed entity.
struct SortentsTable {
  HandleKey owner;
  std::unordered_map<doc::Handle, doc::Handle> sort_handles;
};

struct HandleAndTags {
  HandleKey handle;
  TagList tags;
};

struct ObjectsContext {
  std::optional<std::int64_t> wipeout_frame;
  std::vector<std::pair<HandleKey, HandleKey>> dictionary_entries;  // (dictionary, entry) handles
  std::vector<doc::AnnoScale> scales;
  // The ASCII lower-cased names of `scales`, so that a SCALE record is checked
  // against the list in one lookup.
  std::unordered_set<std::string> scale_names;
  std::vector<HandleKey> xrecord_order;
  std::vector<HandleAndTags> table_style_objects;
  std::vector<TagList> dimassoc_objects;
  std::vector<HandleAndTags> mleader_style_objects;
  std::vector<HandleAndTags> group_objects;
  std::vector<LayoutView> layout_views;
  std::vector<LayoutUcs> layout_ucs;
  std::vector<SortentsTable> sort_tables;
  std::unordered_map<HandleKey, std::string> entry_names;  // entry handle -> name as written
  std::unordered_map<HandleKey, TagList> xrecords;         // handle -> tags
};

inline constexpr std::size_t kMaxObjectsListEntries = 1'000'000;
inline constexpr std::size_t kMaxScales = 1'000;
inline constexpr std::size_t kPayloadTextLimit = 67'108'864;

// Files one OBJECTS record (type name as the record splitter gives it).
void collect_object_record(ObjectsContext& context, std::string_view type_name, std::span<const dxf::DxfTag> tags);
// A full copy of a record's tags.
TagList copy_tags(std::span<const dxf::DxfTag> tags);
// True when a scale of the list has the name, ignoring ASCII case.
bool has_name_ignoring_case(std::span<const doc::AnnoScale> scales, std::string_view name);

// The joined group-1 and group-3 texts of the XRECORD that the dictionary entry
// named exactly `name` points to; nothing without such an entry or XRECORD.
std::optional<std::string> dictionary_entry_text(const ObjectsContext& objects, std::string_view name);
// dictionary_entry_text of VORN_x, else of the legacy TOLVERIN_x.
std::optional<std::string> own_entry_text(const ObjectsContext& objects, std::string_view suffix);

// The owner of an object record: the first 330 outside 102 groups before the
// first subclass marker.
std::optional<HandleKey> owner_handle(std::span<const dxf::DxfTag> tags);

}  // namespace vorn::io
