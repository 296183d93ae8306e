// Draw order from SORTENTSTABLE objects: the last table of each space (model
// space, a layout or a block) rebuilds that space's store in sorted order, so
// the store's own order is the draw order.
#include <algorithm>

#include "dxf/blocks/blocks_p.h"
#include "dxf/objects/record_walkers_p.h"
#include "vorn/base/text.h"
#include "vorn/io/text_keys.h"

namespace vorn::io {
namespace {

// Caps the distinct entity handles one table may hold; once reached, later pairs are dropped, even
// those for a handle already listed.
constexpr std::size_t kMaxSortPairs = 1'000'000;

// The pointer refers into the map inside `refs`, so it stays usable only while that entry exists;
// null when the owner names no known block record.
const std::string* block_record_name(const ImportReferences& refs, const HandleKey& owner) {
  auto it = refs.block_names_by_handle.find(owner);
  return it != refs.block_names_by_handle.end() ? &it->second : nullptr;
}

// `upper` must already be upper-cased, the form the map is keyed by. Several paper-space blocks
// without an entry all end up at the default layout.
std::string paper_layout(const LayoutNames& layouts, const std::string& upper) {
  auto it = layouts.layout_names.find(upper);
  return it != layouts.layout_names.end() ? it->second : layouts.default_layout_name;
}

// Names the space a table sorts, so that two tables for one space get equal keys. Model space and
// blocks use the upper-cased block name. Paper space uses its layout name plus a NUL and "paper",
// so a layout called "DOOR" cannot collide with a block "DOOR".
std::optional<std::string> target_key(const SortentsTable& table, const ImportReferences& refs,
                                      const LayoutNames& layouts) {
  const std::string* name = block_record_name(refs, table.owner);
  if (!name) return std::nullopt;
  std::string upper = ascii_uppercase(*name);
  if (!starts_with_paper_space(upper)) return upper;
  std::string key = paper_layout(layouts, upper);
  key.push_back('\0');
  key += "paper";
  return key;
}

}  // namespace

std::optional<SortentsTable> read_sortents_table(Tags tags) {
  std::size_t marker = tags.size();
  for (std::size_t i = 0; i < tags.size(); ++i) {
    if (tags[i].code == 100 && tags[i].value.has_stored_text() && tags[i].stored_text() == "AcDbSortentsTable") {
      marker = i;
      break;
    }
  }
  if (marker == tags.size()) return std::nullopt;
  // The search starts behind the marker because a 330 before it is the owner of the object record
  // itself, not the block record being sorted.
  const Tags after = tags.subspan(marker + 1);
  const dxf::DxfTag* owner = first_tag(after, 330);
  if (!owner) return std::nullopt;
  SortentsTable table;
  // Held as a handle key, the form the block-record map is keyed by, so "01F" finds the record "1F".
  table.owner = HandleKey(owner->text());
  // Holds the entity handle of a 331 until the next group 5 supplies its sort handle: 331 "2A"
  // then 5 "1F" stores 2A -> 1F. Each 5 clears it, so a 5 without its own valid 331 adds nothing.
  // When an entity is listed twice, the later pair wins.
  std::optional<std::uint64_t> pending;
  for (const auto& t : after) {
    if (t.code == 331) {
      pending = doc::parse_hex_handle(t.text());
    } else if (t.code == 5) {
      if (pending && table.sort_handles.size() < kMaxSortPairs) {
        if (auto sort = doc::parse_hex_handle(t.text())) {
          table.sort_handles.insert_or_assign(doc::Handle{*pending}, doc::Handle{*sort});
        }
      }
      pending.reset();
    }
  }
  // An empty table must not be returned: as the last one of its space it would displace an earlier
  // table that has pairs.
  if (table.sort_handles.empty()) return std::nullopt;
  return table;
}

std::unordered_map<std::string, std::size_t> index_draw_orders(std::span<const SortentsTable> tables,
                                                               const ImportReferences& refs,
                                                               const LayoutNames& layouts) {
  std::unordered_map<std::string, std::size_t> choice;
  for (std::size_t i = 0; i < tables.size(); ++i) {
    // Overwriting leaves the highest index, so the last table in file order wins.
    if (auto key = target_key(tables[i], refs, layouts)) choice[std::move(*key)] = i;
  }
  return choice;
}

void reorder_store(doc::ObjectStore& store, const std::unordered_map<doc::Handle, doc::Handle>& sort_handles) {
  if (store.len() < 2) return;
  struct Keyed {
    // The flag compares first: records with true follow all those with false, whatever their
    // handles.
    std::pair<bool, doc::Handle> key;
    // The place in the old store; std::sort is not stable, so this keeps records with equal keys
    // in their former order.
    std::size_t position;
    doc::SharedEntity record;
  };
  std::vector<Keyed> records;
  records.reserve(store.len());
  for (const doc::SharedEntity& e : store) records.push_back({draw_order_key(*e, sort_handles), records.size(), e});
  std::sort(records.begin(), records.end(), [](const Keyed& a, const Keyed& b) {
    if (a.key != b.key) return a.key < b.key;
    return a.position < b.position;
  });
  doc::ObjectStore rebuilt;
  std::vector<doc::SharedEntity> sorted;
  sorted.reserve(records.size());
  for (Keyed& k : records) sorted.push_back(std::move(k.record));
  records.clear();
  file_records(rebuilt, std::move(sorted));
  store = std::move(rebuilt);
}

// Expects the stores to be filled already, since records filed later would be appended behind the
// sorted ones.
void apply_draw_orders(doc::Drawing& drawing, std::span<const SortentsTable> tables, const ImportReferences& refs,
                       const LayoutNames& layouts) {
  if (refs.block_names_by_handle.empty()) return;
  const std::map<std::string, std::size_t> layout_index = index_layouts_by_name(drawing);
  const auto choice = index_draw_orders(tables, refs, layouts);
  for (std::size_t i = 0; i < tables.size(); ++i) {
    const SortentsTable& table = tables[i];
    const auto key = target_key(table, refs, layouts);
    if (!key) continue;
    // With tables 0 and 2 both for model space, the choice is 2 and table 0 is skipped, so each
    // store is rebuilt at most once.
    if (auto it = choice.find(*key); it == choice.end() || it->second != i) continue;
    // Not null here, because target_key gives a key only when this lookup succeeds.
    const std::string& name = *block_record_name(refs, table.owner);
    const std::string upper = ascii_uppercase(name);
    doc::ObjectStore* store = nullptr;
    if (upper == "*MODEL_SPACE") {
      store = &drawing.model;
    } else if (starts_with_paper_space(upper)) {
      auto it = layout_index.find(paper_layout(layouts, upper));
      if (it == layout_index.end()) continue;
      store = &drawing.layouts.items_mut()[it->second].store;
    } else {
      doc::Block* block = drawing.blocks.block_mut(name);
      // A block record can have a name but no stored block, as with an unused built-in arrowhead;
      // its table is then ignored.
      if (!block) continue;
      store = &block->store;
    }
    reorder_store(*store, table.sort_handles);
  }
}

}  // namespace vorn::io
