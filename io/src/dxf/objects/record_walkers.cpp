/*
 * Reduces records, tags and entity lists to handle sets, name sets, indexes and joined texts for
 * its callers. Layout names come from owner handles or block names, and both routes fall back to
 * the default layout when the block table has no match. The entity lists are pointers into the
 * drawing, walked in one go for type names or step by step by the proxy search, so the drawing
 * must stay alive and its stores unchanged until the walk ends.
 */
#include "dxf/objects/record_walkers_p.h"

#include "dxf/blocks/record_links_p.h"
#include "vorn/base/text.h"
#include "vorn/io/text_keys.h"

namespace vorn::io {
std::string name_key(std::string_view name) { return ascii_uppercase(trim_unicode_space(name)); }

namespace {

// The value of the record's first group 5 when it reads as a hexadecimal handle.
std::optional<std::uint64_t> first_handle_value(const dxf::DxfRecordView& record) {
  for (const dxf::DxfTag& t : record.tags) {
    if (t.code != 5) continue;
    // The first group 5 decides alone: if its text is no handle, later ones are not tried.
    return t.value.has_stored_text() ? doc::parse_hex_handle(t.stored_text()) : doc::parse_hex_handle(t.text());
  }
  return std::nullopt;
}

}  // namespace

void collect_record_handle(const dxf::DxfRecordView& record, std::unordered_set<std::uint64_t>& handles) {
  if (const auto handle = first_handle_value(record)) handles.insert(*handle);
}

void collect_record_handle(const dxf::DxfRecordView& record, SortedHandleSet& handles) {
  if (const auto handle = first_handle_value(record)) handles.add(*handle);
}

std::optional<std::string> layout_name_of_owner(const std::optional<std::string>& owner, bool paper_space,
                                                            const LayoutNameTables& tables) {
  std::optional<std::string> block;
  if (owner) {
    if (const auto found = tables.owner_blocks.find(*owner);
        found != tables.owner_blocks.end()) {
      block = ascii_uppercase(found->second);
    }
  }
  // Either the flag or the owner's block name is enough to place an entity in paper space. An
  // owner block "*Paper_Space0" counts without the flag, since the name was upper-cased above.
  if (!paper_space && (!block || !block->starts_with("*PAPER_SPACE"))) return std::nullopt;
  // Flagged as paper space, but with a missing or unknown owner: the default layout takes it.
  if (!block) return tables.default_layout_name;
  const auto layout = tables.block_layouts.find(*block);
  return layout != tables.block_layouts.end() ? layout->second : tables.default_layout_name;
}

void collect_layout_names(std::span<const LayoutNameEntry> entries, const LayoutNameTables& tables,
                          std::unordered_set<std::string>& names) {
  for (const LayoutNameEntry& entry : entries) {
    if (const auto* owned = std::get_if<OwnedLayoutEntry>(&entry)) {
      if (auto name = layout_name_of_owner(owned->owner, owned->paper_space, tables)) {
        names.insert(std::move(*name));
      }
      continue;
    }
    const std::string& block = std::get<BlockLayoutEntry>(entry).block_name;
    if (!block.starts_with("*PAPER_SPACE")) continue;
    const auto layout = tables.block_layouts.find(block);
    names.insert(layout != tables.block_layouts.end() ? layout->second : tables.default_layout_name);
  }
}

std::vector<const doc::ObjectStore*> entity_lists_of(const doc::Drawing& drawing) {
  std::vector<const doc::ObjectStore*> lists;
  lists.reserve(1 + drawing.layouts.items().size() + drawing.blocks.size());
  // Model space comes first; callers that stop at the first hit, such as the proxy search, depend
  // on this order.
  lists.push_back(&drawing.model);
  for (const doc::Layout& layout : drawing.layouts.items()) lists.push_back(&layout.store);
  for (const auto& [name, block] : drawing.blocks) lists.push_back(&block->store);
  return lists;
}

void collect_unmodelled_type_names(std::span<const doc::ObjectStore* const> lists,
                                   std::unordered_set<std::string>& names) {
  for (const doc::ObjectStore* store : lists) {
    for (const doc::SharedEntity& entity : *store) {
      if (const auto* kept = entity->get_if<doc::Unsupported>()) names.insert(name_key(kept->type_name));
    }
  }
}

// `m_list` and `m_at` hold the place between calls; an empty `m_at` means the current list has not
// been started. Empty lists are passed over in the same call.
std::optional<std::span<const doc::RawGroup>> ProxyRecordSearch::next() {
  while (m_list < m_lists.size()) {
    const doc::ObjectStore& store = *m_lists[m_list];
    if (!m_at) m_at = store.begin();
    while (*m_at != store.end()) {
      const doc::Entity& entity = **(*m_at);
      // Advanced before the test, so the next call resumes after the record returned here and does
      // not yield it again.
      ++*m_at;
      const auto* kept = entity.get_if<doc::Unsupported>();
      if (kept != nullptr && is_proxy_class_name(kept->type_name)) return std::span<const doc::RawGroup>(kept->groups);
    }
    ++m_list;
    // The iterator belongs to the list just finished and must not be compared with the end of the
    // next one.
    m_at.reset();
  }
  return std::nullopt;
}

ProxyRecordSearch find_proxy_record(std::vector<const doc::ObjectStore*> lists) {
  return ProxyRecordSearch(std::move(lists));
}

// With a table entry 2A -> 10, entity 2A gets (false, 10) and sorts before an unlisted entity 1F
// with (false, 1F). A sort handle of 0 gives (true, 0), which sorts after both.
std::pair<bool, doc::Handle> draw_order_key(const doc::Entity& entity,
                                            const std::unordered_map<doc::Handle, doc::Handle>& sort_table) {
  const auto found = sort_table.find(entity.handle);
  const doc::Handle k = found != sort_table.end() ? found->second : entity.handle;
  return {k.value == 0, k};
}

std::unordered_map<std::string, doc::MlineStyle> index_mline_styles(std::span<const doc::MlineStyle> styles) {
  std::unordered_map<std::string, doc::MlineStyle> index;
  index.reserve(styles.size());
  for (const doc::MlineStyle& style : styles) index.insert_or_assign(name_key(style.name), style);
  return index;
}

std::string concat_group_texts(std::span<const dxf::DxfTag> tags, std::int32_t first_code, std::int32_t second_code) {
  std::string out;
  for (const dxf::DxfTag& t : tags) {
    if (t.code != first_code && t.code != second_code) continue;
    if (t.value.has_stored_text()) out += t.stored_text();
    else out += t.text();
  }
  return out;
}

}  // namespace vorn::io
