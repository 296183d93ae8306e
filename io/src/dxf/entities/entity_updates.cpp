// The changes the later import passes write into stored entities by handle.
#include "dxf/entities/entity_updates_p.h"

#include <algorithm>
#include <span>
#include <string_view>
#include <unordered_map>

#include "vorn/base/text.h"
#include "vorn/dxf/tag.h"
#include "vorn/io/text_keys.h"

namespace vorn::io {

// Finds the store that holds a handle, then runs a small change on the stored record. One-off
// calls ask the drawing for the space each time; a pass over many handles goes through
// SpaceStores, which builds its layout index on the first handle missing from model space and
// reuses it. Where a change needs a certain kind, it returns early on another one, and the caller
// still sees success because the record was found. Values are moved out of the caller's arguments
// inside the change, which relies on it running at most once per call.
doc::ObjectStore* store_of_space_holding(doc::Drawing& drawing, doc::Handle handle) {
  const std::optional<doc::Space> space = drawing.space_of_handle(handle);
  if (!space) return nullptr;
  return drawing.space_store_mut(*space);
}

// Builds the index on the first call and answers from it afterwards. A handle absent from the
// index gives none at once, without a walk, so a record filed in a layout after the build is not
// found here.
std::optional<std::size_t> SpaceStores::layout_of(doc::Handle handle) {
  const auto& layouts = m_drawing.layouts.items();
  if (!m_built) {
    m_built = true;
    // The keys are views of the layouts' own names. The map ends with this block, and only
    // positions outlive it.
    std::unordered_map<std::string_view, std::uint32_t> first_of_name;
    first_of_name.reserve(layouts.size());
    m_first_of_name.resize(layouts.size());
    std::size_t records = 0;
    for (const doc::Layout& layout : layouts) records += layout.store.size();
    m_layout_of.reserve(records);
    for (std::size_t i = 0; i < layouts.size(); ++i) {
      const auto position = static_cast<std::uint32_t>(i);
      // For a repeated name try_emplace hands back the entry already there: layouts named A, B, A
      // give 0, 1, 0.
      m_first_of_name[i] = first_of_name.try_emplace(layouts[i].name, position).first->second;
      // try_emplace does not overwrite, so the first layout in table order keeps a handle that
      // occurs in several.
      for (const doc::SharedEntity& record : layouts[i].store) m_layout_of.try_emplace(record->handle.value, position);
    }
  }
  const auto it = m_layout_of.find(handle.value);
  if (it == m_layout_of.end()) return std::nullopt;
  // A layout that no longer holds the handle (a record taken out since the
  // index was built) leaves the answer to the drawing's own walk.
  if (it->second >= layouts.size() || !layouts[it->second].store.contains(handle)) {
    // The index entry is not corrected, so a later lookup of this handle takes the same walk
    // again.
    for (std::size_t i = 0; i < layouts.size(); ++i) {
      if (layouts[i].store.contains(handle)) return i;
    }
    return std::nullopt;
  }
  return it->second;
}

doc::ObjectStore* SpaceStores::holding(doc::Handle handle) {
  if (m_drawing.model.contains(handle)) return &m_drawing.model;
  const std::optional<std::size_t> position = layout_of(handle);
  if (!position) return nullptr;
  // The store of the first layout of that name, as the space's name resolves;
  // taking the layouts for change drops their name index as that does.
  const std::size_t named = *position < m_first_of_name.size() ? m_first_of_name[*position] : *position;
  // With layouts A, B, A a record found at position 2 resolves to the store at position 0.
  return &m_drawing.layouts.items_mut()[named].store;
}

// Reads the layout that holds the record directly, without the step through the layout's name that
// holding takes, and does not take the layouts for change.
const doc::Entity* SpaceStores::find(doc::Handle handle) {
  if (const doc::Entity* record = m_drawing.model.find(handle)) return record;
  const std::optional<std::size_t> position = layout_of(handle);
  if (!position) return nullptr;
  return m_drawing.layouts[*position].store.find(handle);
}

// Keys are lower-cased, so "Notes" and "NOTES" share one entry and the earlier style sets its
// height. The heights are copies: a style changed after construction is not seen.
TableStyleHeights::TableStyleHeights(const doc::Drawing& drawing) {
  m_heights.reserve(drawing.table_styles.size());
  for (const doc::TableStyle& style : drawing.table_styles)
    m_heights.try_emplace(ascii_lowercase(style.name), style.text_height);
}

// Only an absent name becomes "Standard"; a name that is present but empty is looked up as it is.
double TableStyleHeights::of(const std::optional<std::string>& style_name) const {
  const auto it = m_heights.find(ascii_lowercase(style_name ? std::string_view(*style_name) : "Standard"));
  return it == m_heights.end() ? 0.18 : it->second;
}

// Walks the styles on each call and stops at the first match, which suits a single table. While
// the styles are unchanged it agrees with TableStyleHeights::of, and the fallback height must stay
// the same in both.
double table_style_text_height(const doc::Drawing& drawing, const std::optional<std::string>& style_name) {
  const std::string_view name = style_name ? std::string_view(*style_name) : std::string_view("Standard");
  for (const doc::TableStyle& style : drawing.table_styles) {
    if (equals_ignoring_ascii_case(style.name, name)) return style.text_height;
  }
  return 0.18;
}

EntityUpdateResult update_entity_from_header(doc::Drawing& drawing, doc::Handle handle,
                                             std::optional<std::string> style_name) {
  // The height is looked up while style_name still holds its text, since the change below moves it
  // away. With no name given, the table keeps its style but still takes the height of "Standard".
  const double text_height = table_style_text_height(drawing, style_name);
  return update_space_entity_by_handle(drawing, handle, [&](doc::Entity& entity) {
    auto* table = entity.get_if<doc::Table>();
    if (!table) return;
    if (style_name) table->style = std::move(*style_name);
    table->text_height = text_height;
  });
}

EntityUpdateResult update_entity_from_header(SpaceStores& spaces, const TableStyleHeights& heights,
                                             doc::Handle handle, std::optional<std::string> style_name) {
  const double text_height = heights.of(style_name);
  return update_space_entity_by_handle(spaces, handle, [&](doc::Entity& entity) {
    auto* table = entity.get_if<doc::Table>();
    if (!table) return;
    if (style_name) table->style = std::move(*style_name);
    table->text_height = text_height;
  });
}

namespace {

// The returned change refers to the caller's string, so it must run before that string goes out of
// scope. Both callers pass their own by-value parameter and run the change within the call.
auto annotation_scale_change(std::string& scale) {
  return [&scale](doc::Entity& entity) {
    if (auto* viewport = entity.get_if<doc::Viewport>()) viewport->annotation_scale = std::move(scale);
  };
}

// The new list replaces the old one whole, so an empty list clears the associations. The reference
// follows the same lifetime rule as in annotation_scale_change.
auto dimassoc_change(std::vector<doc::DimAssoc>& associations) {
  return [&associations](doc::Entity& entity) {
    if (auto* dimension = entity.get_if<doc::Dimension>()) dimension->association = std::move(associations);
  };
}

}  // namespace

EntityUpdateResult update_entity_for_annotation(doc::Drawing& drawing, doc::Handle handle, std::string scale) {
  return update_space_entity_by_handle(drawing, handle, annotation_scale_change(scale));
}

EntityUpdateResult update_entity_for_annotation(SpaceStores& spaces, doc::Handle handle, std::string scale) {
  return update_space_entity_by_handle(spaces, handle, annotation_scale_change(scale));
}

namespace {

// Decides which kinds take scales and offsets; a record of another kind keeps its common part as
// it was.
bool is_annotative_kind(doc::EntityType type) {
  using T = doc::EntityType;
  return type == T::Text || type == T::MText || type == T::Insert || type == T::Dimension ||
         type == T::MultiLeader || type == T::Hatch;
}

}  // namespace

bool update_entity_for_annotation_scales(doc::ObjectStore& store, doc::Handle handle,
                                         std::vector<doc::AnnoScale> scales,
                                         std::vector<doc::AnnoOffset> offsets) {
  return update_entity_by_handle(store, handle, [&](doc::Entity& entity) {
    if (!is_annotative_kind(entity.type())) return;
    entity.common.set_annotation_scales(std::move(scales));
    entity.common.set_annotation_offsets(std::move(offsets));
  });
}

EntityUpdateResult update_entity_for_dimassoc(doc::Drawing& drawing, doc::Handle handle,
                                              std::vector<doc::DimAssoc> associations) {
  return update_space_entity_by_handle(drawing, handle, dimassoc_change(associations));
}

EntityUpdateResult update_entity_for_dimassoc(SpaceStores& spaces, doc::Handle handle,
                                              std::vector<doc::DimAssoc> associations) {
  return update_space_entity_by_handle(spaces, handle, dimassoc_change(associations));
}

namespace {

// The list that inserting `inserted` into `list` one by one gives, the k-th at
// positions[k] of the list the earlier ones left (past the end appends).
// Worked backwards over a Fenwick tree of free places: each reference takes
// the free place its position names, so n insertions cost n log n rather than
// the n² moves of inserting into the list one at a time.
std::vector<doc::InsertData> insert_one_by_one(std::vector<doc::InsertData> list,
                                               std::vector<doc::InsertData> inserted,
                                               std::span<const std::size_t> positions) {
  // Example: list A, B with X and Y both inserted at position 1 gives A X B, then A Y X B.
  // Backwards, Y takes free place 1, X takes the second place still free, which is 2, then B gets
  // 3 and A gets 0.
  const std::size_t initial = list.size();
  const std::size_t total = initial + inserted.size();
  // The lowest set bit is the number of places a tree node spans: 12, binary 1100, gives 4.
  const auto lowbit = [](std::size_t i) { return i & (~i + 1); };
  // free_in[i] (1-based) counts the free places in (i - lowbit(i), i].
  std::vector<std::size_t> free_in(total + 1);
  // All places are free at the start, so each node's count equals its span.
  for (std::size_t i = 1; i <= total; ++i) free_in[i] = lowbit(i);
  // Ends as the largest power of two not above total (6 gives 4), which is the first step of the
  // descent.
  std::size_t top = 1;
  while (top <= total / 2) top *= 2;
  std::vector<std::size_t> source_at(total);
  // The last insertion is settled first because nothing after it could shift it.
  for (std::size_t source = total; source-- > 0;) {
    // Each source went into a list of `source` entries: the entries already
    // there at their own index, the inserted ones at their clamped position.
    std::size_t at = source;
    // A position past the end is cut to the current length, which appends. An inserted item
    // without a position also appends, as `at` stays at source.
    if (source >= initial && source - initial < positions.size()) at = std::min(positions[source - initial], source);
    // The (at + 1)-th free place, 0-based.
    std::size_t place = 0;
    std::size_t rest = at + 1;
    // A node with fewer free places than are still wanted is skipped whole and its count taken off
    // rest. The strict comparison stops just before the wanted place, so `place` ends as its
    // 0-based index.
    for (std::size_t step = top; step > 0; step /= 2) {
      if (place + step <= total && free_in[place + step] < rest) {
        place += step;
        rest -= free_in[place];
      }
    }
    source_at[place] = source;
    // Takes the place out of each node that covers it, so the sources still to come count free
    // places only.
    for (std::size_t i = place + 1; i <= total; i += lowbit(i)) --free_in[i];
  }
  std::vector<doc::InsertData> out;
  out.reserve(total);
  // source_at names each source exactly once, so no item is moved from twice.
  for (const std::size_t source : source_at)
    out.push_back(std::move(source < initial ? list[source] : inserted[source - initial]));
  return out;
}

}  // namespace

bool update_entity_for_multileader_blocks(doc::ObjectStore& store, doc::Handle handle, doc::InsertData block,
                                          std::size_t position) {
  // A single insertion takes the same path as a batch. The span covers the by-value `position`,
  // which lives until the call returns.
  std::vector<doc::InsertData> blocks;
  blocks.push_back(std::move(block));
  return update_entity_for_multileader_blocks(store, handle, std::move(blocks), std::span(&position, 1));
}

bool update_entity_for_multileader_blocks(doc::ObjectStore& store, doc::Handle handle,
                                          std::vector<doc::InsertData> blocks, std::span<const std::size_t> positions) {
  return update_entity_by_handle(store, handle, [&](doc::Entity& entity) {
    auto* multileader = entity.get_if<doc::MultiLeader>();
    if (!multileader) return;
    multileader->blocks = insert_one_by_one(std::move(multileader->blocks), std::move(blocks), positions);
  });
}

bool update_entity_for_retention(doc::ObjectStore& store, doc::Handle handle, std::vector<doc::RawGroup> groups) {
  return update_entity_by_handle(store, handle,
                                 [&](doc::Entity& entity) { entity.common.set_xdata(std::move(groups)); });
}

bool update_entity_after_import(doc::ObjectStore& store, doc::Handle handle, doc::Entity nested) {
  return update_entity_by_handle(store, handle, [&](doc::Entity& entity) {
    auto* record = entity.get_if<doc::Unsupported>();
    if (!record) return;
    // Clearing first means a repeated call ends with one child, not a growing list.
    record->children.clear();
    record->children.push_back(std::move(nested));
  });
}

// There is no kind test: the old payload is dropped whatever it was, and only `kind` is assigned,
// so the common properties stay.
bool update_entity_for_multileader(doc::ObjectStore& store, doc::Handle handle, doc::MultiLeader multileader) {
  return update_entity_by_handle(store, handle, [&](doc::Entity& entity) {
    entity.kind = std::move(multileader);
  });
}

EntityUpdateResult update_space_entity_for_multileader(doc::Drawing& drawing, doc::Handle handle,
                                                       doc::MultiLeader multileader) {
  doc::ObjectStore* store = store_of_space_holding(drawing, handle);
  if (store == nullptr || !update_entity_for_multileader(*store, handle, std::move(multileader)))
    return doc::EditError::no_such_entity(handle);
  return {};
}

bool update_entity_for_underlay_defs(doc::ObjectStore& store, doc::Handle handle, std::string_view file_path,
                                     std::string_view name, std::uint32_t page, bool texts_allowed) {
  return update_entity_by_handle(store, handle, [&](doc::Entity& entity) {
    auto* underlay = entity.get_if<doc::Underlay>();
    if (!underlay) return;
    if (texts_allowed) {
      underlay->file_name.assign(file_path);
      underlay->name.assign(name);
    }
    // The page is written even when the texts are not allowed; the old path and name then stay
    // beside the new page.
    underlay->page = page;
  });
}

bool update_entity_for_xdict(doc::ObjectStore& store, doc::Handle handle, doc::InsertClip clip) {
  return update_entity_by_handle(store, handle, [&](doc::Entity& entity) {
    auto* insert = entity.get_if<doc::Insert>();
    if (!insert) return;
    // A clip from a spatial filter is in force: the block reference's clip only
    // cuts when its enabled flag is set.
    clip.enabled = true;
    insert->clip = std::move(clip);
  });
}

EntityUpdateResult update_space_entity_for_xdict(doc::Drawing& drawing, doc::Handle handle, doc::InsertClip clip) {
  doc::ObjectStore* store = store_of_space_holding(drawing, handle);
  if (store == nullptr || !update_entity_for_xdict(*store, handle, std::move(clip)))
    return doc::EditError::no_such_entity(handle);
  return {};
}

EntityUpdateResult update_space_entity_for_xdict(SpaceStores& spaces, doc::Handle handle, doc::InsertClip clip) {
  doc::ObjectStore* store = spaces.holding(handle);
  if (store == nullptr || !update_entity_for_xdict(*store, handle, std::move(clip)))
    return doc::EditError::no_such_entity(handle);
  return {};
}

bool update_entity_for_image_defs(doc::ObjectStore& store, doc::Handle handle, const ImageDefinition& definition,
                                  bool texts_allowed) {
  return update_entity_by_handle(store, handle, [&](doc::Entity& entity) {
    auto* image = entity.get_if<doc::Image>();
    if (!image) return;
    if (texts_allowed) {
      image->image = definition.file_path;
      image->image_name = definition.name;
    }
    // The definition's pixel size is its own field: the image's size in
    // pixels, which places the image, stays as the IMAGE record gives it.
    if (definition.pixel_size) image->pixel_size = *definition.pixel_size;
    // Unlike the pixel size, the units are overwritten without a condition.
    image->resolution_units = definition.resolution_units;
  });
}

bool update_entities_after_import(doc::ObjectStore& store, doc::Handle handle, const MlineStyleLookup& find_style) {
  return update_entity_by_handle(store, handle, [&](doc::Entity& entity) {
    auto* mline = entity.get_if<doc::MLine>();
    // Calling an empty std::function throws, so the lookup is tested before use.
    if (!mline || !find_style) return;
    const doc::MlineStyle* style = find_style(ascii_uppercase(trim_unicode_space(mline->style_name)));
    // An MLINE holding three elements keeps its own copy when the style found has two, so the
    // element count never changes here.
    if (style == nullptr || style->elements.size() != mline->style.elements.size()) return;
    mline->style = *style;
  });
}

}  // namespace vorn::io
