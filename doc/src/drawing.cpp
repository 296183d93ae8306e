// The Drawing: lookups by handle, spaces, handle allocation and adding records.
#include "vorn/doc/drawing.h"

#include <fmt/format.h>

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "vorn/base/numbers.h"

namespace vorn::doc {

namespace {

// Finds, adds and edits the records of a drawing, which live in the model store, the layout stores
// and the block table. Blocks and the objects part are shared between copies of a drawing:
// block_mut and objects_mut clone a part that has another owner before they give out write access.
// Lookups by block name or by layout handle start as plain walks and switch to a cached index once
// the table is large enough. Adding a record picks a free handle, moves the seed past it, makes
// sure the layer exists and then inserts into the store of the chosen space.
constexpr std::uint64_t kTopRange = 0xFFFFFFFF00000000ull;


std::string debug_quoted(std::string_view text) {
  std::string out = "\"";
  for (char ch : text) {
    switch (ch) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\0': out += "\\0"; break;
      default: {
        const auto byte = static_cast<unsigned char>(ch);
        // Other control characters are written as their code, so a name can
        // never break the line of a message.
        if (byte < 0x20 || byte == 0x7F)
          out += fmt::format("\\u{{{:x}}}", byte);
        else
          out += ch;
        break;
      }
    }
  }
  return out + "\"";
}

}  // namespace

Drawing::Drawing() = default;
Drawing::Drawing(const Drawing&) = default;
Drawing::Drawing(Drawing&&) noexcept = default;
Drawing& Drawing::operator=(const Drawing&) = default;
Drawing& Drawing::operator=(Drawing&&) noexcept = default;
Drawing::~Drawing() = default;

bool operator==(const PageSetup& a, const PageSetup& b) {
  // Two setups that share one source pass on the pointer test alone. Otherwise both must be set
  // and equal in content, so a null source never equals a set one.
  const bool same_source =
      a.source == b.source || (a.source && b.source && *a.source == *b.source);
  return same_source && a.stored_paper == b.stored_paper && a.image_origin == b.image_origin &&
         a.layout_flags == b.layout_flags && a.standard_scale == b.standard_scale && a.device == b.device &&
         a.paper_name == b.paper_name && a.plot_area == b.plot_area && a.plot_style_table == b.plot_style_table &&
         a.paper_size == b.paper_size && a.margins == b.margins && a.window == b.window && a.scale == b.scale &&
         a.rotated == b.rotated && a.fit_to_paper == b.fit_to_paper && a.centered == b.centered &&
         a.print_lineweights == b.print_lineweights && a.show_plot_styles == b.show_plot_styles &&
         a.plot_transparency == b.plot_transparency && a.paper_units == b.paper_units;
}

std::string debug_string(const Space& space) {
  // The test must come first, because the layout name dereferenced below is only there for a paper
  // space.
  if (space.is_model()) return "Model";
  return fmt::format("Paper({})", debug_quoted(*space.layout));
}

std::string EditError::to_string() const {
  switch (kind) {
    case Kind::NoSuchLayer: return fmt::format("no such layer `{}`", text);
    case Kind::NoSuchBlock: return fmt::format("no such block `{}`", text);
    case Kind::NoSuchEntity: return fmt::format("no such entity {}", debug_string(handle));
    case Kind::Message: return text;
  }
  return text;
}

// ---------------------------------------------------------------------------
// BlockTable

BlockTable& BlockTable::operator=(const BlockTable& other) {
  if (this != &other) {
    m_blocks = other.m_blocks;
    // A finished index can be shared because edits drop the pointer to the cell and leave its
    // contents alone. If the other table has no finished index, this one starts without any and
    // counts its lookups from zero.
    m_cell = shared_if_built(other.m_cell);
    m_linear_lookups.store(0, std::memory_order_relaxed);
  }
  return *this;
}

BlockTable::BlockTable(BlockTable&& other) noexcept
    : m_blocks(std::move(other.m_blocks)), m_cell(std::move(other.m_cell)) {}

BlockTable& BlockTable::operator=(BlockTable&& other) noexcept {
  m_blocks = std::move(other.m_blocks);
  m_cell = std::move(other.m_cell);
  m_linear_lookups.store(0, std::memory_order_relaxed);
  return *this;
}

std::shared_ptr<BlockTable::IndexCell> BlockTable::shared_if_built(const std::shared_ptr<IndexCell>& cell) {
  const auto loaded = std::atomic_load(&cell);
  return loaded && loaded->built.load(std::memory_order_acquire) ? loaded : nullptr;
}

bool BlockTable::index_built() const {
  const auto cell = std::atomic_load(&m_cell);
  return cell && cell->built.load(std::memory_order_acquire);
}

SharedBlock BlockTable::block_by_name(std::string_view name) const {
  const auto it = m_blocks.find(name);
  return it == m_blocks.end() ? nullptr : it->second;
}

// An exact match wins over one that differs in ASCII case. The folded search gives the same block
// with or without the index, since both go through m_blocks in the same order and keep the first
// match.
SharedBlock BlockTable::find(std::string_view name) const {
  if (auto exact = block_by_name(name)) return exact;
  auto from_cell = [&](const IndexCell& cell) -> SharedBlock {
    const auto it = cell.blocks.find(ascii_lowercase(name));
    return it == cell.blocks.end() ? nullptr : it->second;
  };
  if (const auto cell = std::atomic_load(&m_cell); cell && cell->built.load(std::memory_order_acquire))
    return from_cell(*cell);
  // The counter rises only for names without an exact match in a table of sufficient size.
  // fetch_add returns the old count, so the first kNameIndexMinLookups such calls walk the table
  // and the next one builds the index.
  if (m_blocks.size() >= kNameIndexMinRecords &&
      m_linear_lookups.fetch_add(1, std::memory_order_relaxed) >= kNameIndexMinLookups) {
    auto cell = std::atomic_load(&m_cell);
    if (!cell) {
      auto fresh = std::make_shared<IndexCell>();
      std::shared_ptr<IndexCell> expected;
      // When several threads get here together, one installs its cell and the others receive that
      // cell in expected, so all of them meet at the same once flag.
      cell = std::atomic_compare_exchange_strong(&m_cell, &expected, fresh) ? fresh : expected;
    }
    std::call_once(cell->once, [&] {
      // Key order: the first block of a folded name wins.
      for (const auto& [key, block] : m_blocks) cell->blocks.emplace(ascii_lowercase(key), block);
      // Set after the last emplace: a reader that sees true through its acquire load also sees the
      // complete map.
      cell->built.store(true, std::memory_order_release);
    });
    return from_cell(*cell);
  }
  for (const auto& [key, block] : m_blocks) {
    if (equals_ignoring_ascii_case(key, name)) return block;
  }
  return nullptr;
}

// Must be called before any change to the map, as the index would otherwise keep returning old
// blocks. The index also holds references to the blocks, so dropping it first keeps it from
// counting as an owner in the use_count test of block_mut.
BlockTable::Map& BlockTable::blocks_mut() {
  m_cell.reset();
  m_linear_lookups.store(0, std::memory_order_relaxed);
  return m_blocks;
}

void BlockTable::insert(Block block) {
  // The name is copied out because the block is moved from in the next statement. A block already
  // stored under the same key is replaced.
  std::string key = block.name;
  blocks_mut()[std::move(key)] = std::make_shared<const Block>(std::move(block));
}

// Clones the block when another table or a caller still holds it, so the write stays invisible to
// them. Changing the name through the pointer does not move the block to another key.
Block* BlockTable::block_mut(std::string_view name) {
  auto& map = blocks_mut();
  const auto it = map.find(name);
  if (it == map.end()) return nullptr;
  if (it->second.use_count() != 1) it->second = std::make_shared<const Block>(*it->second);
  // Blocks are created non-const through make_shared<const Block>(Block); the
  // object itself is a Block, so writing through the sole reference is sound.
  return const_cast<Block*>(it->second.get());
}

// ---------------------------------------------------------------------------
// Drawing

ObjectsPart& Drawing::objects_mut() {
  // A missing part is created empty and a shared one is cloned, so the caller writes to a part
  // owned by this drawing alone. Don't keep the reference across a copy of the drawing, since both
  // would then see the writes.
  if (!objects) {
    objects = std::make_shared<const ObjectsPart>();
  } else if (objects.use_count() != 1) {
    objects = std::make_shared<const ObjectsPart>(*objects);
  }
  return const_cast<ObjectsPart&>(*objects);
}

// Searches the model and then the layouts in order. Records inside blocks are not found here,
// although handle_in_use counts their handles as taken.
SharedEntity Drawing::find_object(Handle handle) const {
  if (auto found = model.get(handle)) return found;
  for (const Layout& layout : layouts) {
    if (auto found = layout.store.get(handle)) return found;
  }
  return nullptr;
}

std::optional<Space> Drawing::space_of_handle(Handle handle) const {
  if (model.contains(handle)) return Space::model();
  for (const Layout& layout : layouts) {
    if (layout.store.contains(handle)) return Space::paper(layout.name);
  }
  return std::nullopt;
}

namespace {

// Below this many layouts a walk of their stores is cheaper than an index.
constexpr std::size_t kLayoutIndexMinLayouts = 8;

// Handle -> position of the first layout whose store holds it.
struct LayoutHandleIndex {
  std::unordered_map<std::uint64_t, std::uint32_t> first_layout;
};

std::optional<std::size_t> walk_layouts(const NameTable<Layout>& layouts, Handle handle) {
  for (std::size_t i = 0; i < layouts.size(); ++i) {
    if (layouts[i].store.contains(handle)) return i;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::size_t> Drawing::layout_holding(Handle handle) const {
  // The upper bound keeps each layout position within the 32 bits stored in the index.
  if (layouts.size() < kLayoutIndexMinLayouts || layouts.size() > 0xFFFFFFFFu) return walk_layouts(layouts, handle);
  auto index = std::static_pointer_cast<const LayoutHandleIndex>(layouts.derived_index());
  if (!index) {
    // Per-handle walks over every layout make a whole-drawing render
    // quadratic in the layout count; one pass over the records answers all.
    auto fresh = std::make_shared<LayoutHandleIndex>();
    std::size_t records = 0;
    for (const Layout& layout : layouts) records += layout.store.size();
    fresh->first_layout.reserve(records);
    for (std::size_t i = 0; i < layouts.size(); ++i) {
      // try_emplace keeps the first position seen for a handle, so the index answers as
      // walk_layouts does when two layouts hold the same handle.
      for (const SharedEntity& record : layouts[i].store)
        fresh->first_layout.try_emplace(record->handle.value, static_cast<std::uint32_t>(i));
    }
    index = fresh;
    layouts.keep_derived_index(std::move(fresh));
  }
  const auto it = index->first_layout.find(handle.value);
  if (it == index->first_layout.end()) return std::nullopt;
  // A hit is checked against the store itself, and the walk takes over if the record is no longer
  // where the index says.
  if (it->second < layouts.size() && layouts[it->second].store.contains(handle)) return it->second;
  return walk_layouts(layouts, handle);
}

ObjectStore* Drawing::space_store_mut(const Space& space) {
  if (space.is_model()) return &model;
  for (Layout& layout : layouts.items_mut()) {
    if (layout.name == *space.layout) return &layout.store;
  }
  return nullptr;
}

ObjectStore* Drawing::store_holding(Handle handle) {
  const std::optional<Space> space = space_of_handle(handle);
  if (!space) return nullptr;
  return space_store_mut(*space);
}

bool Drawing::handle_in_use(Handle handle) const {
  // Zero counts as taken, so it is never allocated. The extra 1 in the budget of allocate_handle
  // accounts for it.
  if (handle.value == 0) return true;
  if (objects && objects->record_handles.count(handle) != 0) return true;
  if (reserved_handles.count(handle) != 0) return true;
  if (model.contains(handle)) return true;
  for (const Layout& layout : layouts) {
    if (layout.store.contains(handle)) return true;
  }
  for (const auto& [name, block] : blocks) {
    if (block && block->store.contains(handle)) return true;
  }
  return false;
}

// Every candidate is checked against every store, the kept records by handle
// and the reserved set, so a handle in use is never handed out and no stored
// record can be replaced by a new one. Among (handles in use + 1) distinct
// candidates at least one is free, so the bounded search always ends on a
// free handle.
Handle Drawing::allocate_handle() const {
  std::uint64_t budget = model.len();
  for (const Layout& layout : layouts) budget = saturating_add(budget, layout.store.len());
  for (const auto& [name, block] : blocks) {
    if (block) budget = saturating_add(budget, block->store.len());
  }
  budget = saturating_add(budget, objects ? objects->record_handles.size() : 0);
  budget = saturating_add(budget, reserved_handles.size());
  budget = saturating_add(budget, 1);  // handle 0

  Handle candidate{handle_seed};
  // With the seed at 256 and handles 256 and 257 in use, the third try returns 258. The seed
  // itself stays as it was, so a caller has to pass the result to advance_handle_seed.
  for (std::uint64_t tries = 0; tries <= budget; ++tries) {
    if (!handle_in_use(candidate)) return candidate;
    // After the largest 64-bit value the search goes on at kTopRange instead of wrapping to 0.
    candidate.value = candidate.value == UINT64_MAX ? kTopRange : candidate.value + 1;
  }
  return candidate;
}

void Drawing::advance_handle_seed(Handle allocated) {
  handle_seed = allocated.value == UINT64_MAX ? kTopRange : allocated.value + 1;
}

bool Drawing::ensure_layer(std::string_view name) {
  if (layers.find(name) != nullptr) return false;
  layers.push_back(Layer::named(std::string(name)));
  return true;
}

EditResult<Handle> Drawing::add_object_with_new_handle(const Space& space, EntityCommon common, EntityKind kind) {
  const Handle handle = allocate_handle();
  advance_handle_seed(handle);
  // Reads the layer name, so it has to run before common is moved into the entity.
  ensure_layer(common.layer);
  ObjectStore* store = nullptr;
  if (space.is_model()) {
    store = &model;
  } else {
    for (Layout& layout : layouts.items_mut()) {
      if (layout.name == *space.layout) {
        store = &layout.store;
        break;
      }
    }
  }
  if (store == nullptr) return EditError::message("no such space " + debug_string(space));
  // The allocation never gives a handle in use; should that ever fail, refuse
  // rather than replace a stored record.
  if (handle_in_use(handle)) return EditError::message("no free handle is left in the drawing");
  Entity entity;
  entity.kind = std::move(kind);
  entity.common = std::move(common);
  entity.handle = handle;
  store->insert(std::move(entity));
  return handle;
}

}  // namespace vorn::doc
