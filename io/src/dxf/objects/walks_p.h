// Walks the import passes share: go once over a sequence (the tags of one
// record, a list of records, kept groups, texts, or every record of a store),
// keep the items that meet a condition, turn each kept item into a typed value
// and hand the values back in input order. Capped walks stop right after the
// value that reaches the cap (a cap of 0 reads nothing). Nothing here fails:
// unreadable values are typed as 0 or passed over, and repeats are kept.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "vorn/doc/drawing.h"
#include "vorn/doc/entity.h"
#include "vorn/doc/mline.h"
#include "vorn/doc/payloads.h"
#include "vorn/doc/store.h"
#include "vorn/dxf/sections.h"
#include "vorn/dxf/tag.h"
#include "vorn/geom/vec.h"
#include "vorn/base/text.h"
#include "vorn/io/text_keys.h"

namespace vorn::io {

// Caps the import passes hand to the capped walks.
inline constexpr std::size_t kImageClipPointCap = 100'000;
inline constexpr std::size_t kGroupMemberCap = 1'000'000;
inline constexpr std::size_t kPointReferenceCap = 8;
inline constexpr std::size_t kClassNameCap = 1'000'000;
inline constexpr std::size_t kAppIdNameCap = 1'000'000;
inline constexpr std::size_t kAcdsdataGroupCap = 67'108'864;

// --- Over one record's tags -------------------------------------------------

// The real of every tag with the code.
std::vector<double> collect_tag_reals(std::span<const dxf::DxfTag> tags, std::int32_t code);
// The i-th code-14 tag paired with the i-th code-24 tag, at most `cap` points.
std::vector<geom::Vec2> collect_code14_points(std::span<const dxf::DxfTag> tags, std::size_t cap);
// Code-340 handles that name a record of model space or a layout.
std::vector<doc::Handle> collect_code340_handles(std::span<const dxf::DxfTag> tags, const doc::Drawing& drawing,
                                                 std::size_t cap);
// The same with the presence test supplied, for callers that check many
// handles against one index of the spaces.
std::vector<doc::Handle> collect_code340_handles(std::span<const dxf::DxfTag> tags,
                                                 const std::function<bool(doc::Handle)>& present, std::size_t cap);
// Positions of the code-1 tags whose text is exactly "AcDbOsnapPointRef".
std::vector<std::size_t> find_osnap_point_refs(std::span<const dxf::DxfTag> tags, std::size_t cap);
// Positions of every code-1 tag.
std::vector<std::size_t> collect_code1_positions(std::span<const dxf::DxfTag> tags, std::size_t cap);
// Every tag as a kept group.
std::vector<doc::RawGroup> copy_record_groups(std::span<const dxf::DxfTag> tags);
// The first `cap` tags as kept groups.
std::vector<doc::RawGroup> copy_leading_groups(std::span<const dxf::DxfTag> tags, std::size_t cap);
// The tags with code 284 or 347 as kept groups.
std::vector<doc::RawGroup> collect_code284_347_groups(std::span<const dxf::DxfTag> tags);
// Appends the tags with code 45, 63, 90 or 441 as kept groups.
void extend_code45_63_90_441_groups(std::span<const dxf::DxfTag> tags, std::vector<doc::RawGroup>& groups);

// --- Over a list of records ----------------------------------------------------

// The first tag with `code` before any extended-data tag (code 1000 or more).
const dxf::DxfTag* leading_tag(std::span<const dxf::DxfTag> tags, std::int32_t code);

// One name per "CLASS" record (its first group 1 before any extended data,
// trimmed and ASCII upper-cased; empty when there is none). Records are any
// views with a `type_name` and `tags`.
template <typename Records>
std::vector<std::string> collect_class_names(const Records& records, std::size_t cap) {
  std::vector<std::string> out;
  if (cap == 0) return out;
  for (const auto& record : records) {
    if (record.type_name != "CLASS") continue;
    const dxf::DxfTag* name = leading_tag(record.tags, 1);
    out.push_back(name ? ascii_uppercase(trim_unicode_space(name->text())) : std::string());
    if (out.size() == cap) break;
  }
  return out;
}
// The trimmed group-2 name of each "APPID" record that has one before its
// extended data; records without one yield nothing.
template <typename Records>
std::vector<std::string> collect_appid_names(const Records& records, std::size_t cap) {
  std::vector<std::string> out;
  if (cap == 0) return out;
  for (const auto& record : records) {
    if (record.type_name != "APPID") continue;
    const dxf::DxfTag* name = leading_tag(record.tags, 2);
    if (!name) continue;
    out.emplace_back(trim_unicode_space(name->text()));
    if (out.size() == cap) break;
  }
  return out;
}
// A copy of the name of every entry (anything with a `name` member).
template <typename Range>
std::vector<std::string> collect_record_names(const Range& entries) {
  std::vector<std::string> names;
  for (const auto& entry : entries) names.push_back(entry.name);
  return names;
}

// --- Over kept groups, texts or names ------------------------------------------------

// Appends the normal form of every handle reference (codes 320-369, 390-399,
// 480, 481, 1005): a handle in upper-case hexadecimal without leading zeros,
// any other text trimmed and ASCII upper-cased.
void collect_handle_reference_keys(std::span<const doc::RawGroup> groups, std::vector<std::string>& keys);
// The same keys in their compact form.
void collect_handle_reference_keys(std::span<const doc::RawGroup> groups, std::vector<HandleKey>& keys);
// The texts the set holds (exact text) that are non-zero handles.
std::vector<doc::Handle> collect_handles_in_set(std::span<const std::string> texts,
                                                const std::unordered_set<std::string>& set);
// The name at position i when bit (first_bit + i) mod 64 of the mask is set.
std::vector<std::string> select_names_by_mask(std::span<const std::string> names, std::uint64_t mask,
                                              unsigned first_bit);

// --- Over every record of a store, in store order -----------------------------------

// Independent copies of the VIEWPORT entities.
std::vector<doc::Entity> collect_viewport_clones(const doc::ObjectStore& store);
std::vector<doc::Handle> collect_mline_handles(const doc::ObjectStore& store);
// IMAGE entities whose handle is a key of the map.
template <typename HandleMap>
std::vector<doc::Handle> collect_mapped_image_handles(const doc::ObjectStore& store, const HandleMap& map) {
  std::vector<doc::Handle> out;
  if (map.empty()) return out;
  for (const doc::SharedEntity& e : store)
    if (e->is<doc::Image>() && map.count(e->handle) != 0) out.push_back(e->handle);
  return out;
}
// Records of any kind whose handle is a key of the map.
template <typename HandleMap>
std::vector<doc::Handle> collect_mapped_handles(const doc::ObjectStore& store, const HandleMap& map) {
  std::vector<doc::Handle> out;
  if (map.empty()) return out;
  for (const doc::SharedEntity& e : store)
    if (map.count(e->handle) != 0) out.push_back(e->handle);
  return out;
}

// Builds the block reference that shows a kept dimension record through its block, or none.
using DimensionBlockReferenceFn = std::optional<doc::Entity> (*)(const doc::Drawing&, const doc::Entity&);
// Every record for which `dimension_block_reference` gives an entity: (handle, entity).
std::vector<std::pair<doc::Handle, doc::Entity>> collect_dimension_block_references(
    const doc::ObjectStore& store, const doc::Drawing& drawing, DimensionBlockReferenceFn dimension_block_reference);

// --- Others -------------------------------------------------------------------------

// One element per index in [first, end): linetype "ByLayer", colour ByLayer,
// offset = (first value of the index's parameter list, else 0) x factor / divisor,
// 0 when that is not finite.
std::vector<doc::MlineElement> synthesize_mline_elements(std::size_t first, std::size_t end,
                                                         const std::vector<std::vector<double>>* parameters,
                                                         double factor, double divisor);
// Keeps, in order, the loops with at least two vertices.
void retain_region_loops(std::vector<doc::BoundaryLoop>& loops);

}  // namespace vorn::io
