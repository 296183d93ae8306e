// Updates of stored entities by handle. Later passes of the DXF import learn
// something about an entity they know only by its handle and write it into
// the stored record: the record is found through the store's shards, its
// chunk and the record itself are made private to this store (copy-on-write,
// so earlier snapshots keep the old data) and the pass's change is applied.
//
// Store form: true when a record with the handle is in the store, whether or
// not its kind took the change. Space form: success, or a not-found error
// carrying the handle. A change that does not apply (handle missing, record of
// another kind) is released and nothing is modified.
//
// Block definitions lie outside the space form: a pass that changes an entity
// inside a block takes the block for change (drawing.blocks.block_mut) and
// calls the store form on the block's store.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "dxf/entities/images_p.h"
#include "vorn/base/result.h"
#include "vorn/doc/drawing.h"
#include "vorn/doc/entity.h"
#include "vorn/doc/mline.h"
#include "vorn/doc/payloads.h"
#include "vorn/doc/store.h"

namespace vorn::io {

// Success, or EditError::no_such_entity(handle).
using EntityUpdateResult = vorn::Result<void, doc::EditError>;

// The store form: applies `change(doc::Entity&)` to the record with the handle.
template <typename Change>
bool update_entity_by_handle(doc::ObjectStore& store, doc::Handle handle, Change&& change) {
  return store.modify_record(handle, std::forward<Change>(change));
}

// The store of the space (model space or a layout) that holds the handle; null
// when no space holds it or the layout's store cannot be found.
doc::ObjectStore* store_of_space_holding(doc::Drawing& drawing, doc::Handle handle);

// The space stores of a drawing by handle, for a pass that looks up or updates
// many entities by handle. Model space is asked directly on every lookup; the
// layouts' handles are indexed once, on the first handle model space does not
// hold, so each lookup costs a hash probe instead of a walk over every layout.
// The answers are those of the drawing's own walks: model space first, then
// the first layout in table order holding the handle, whose store is that of
// the first layout with the same name. Entities filed in model space at any
// time, and in a layout before the first such lookup, are found; the pass
// files no entity in a layout while it uses the index.
class SpaceStores {
 public:
  explicit SpaceStores(doc::Drawing& drawing) : m_drawing(drawing) {}

  doc::Drawing& drawing() { return m_drawing; }
  // As store_of_space_holding.
  doc::ObjectStore* holding(doc::Handle handle);
  // As Drawing::find_object, without taking a reference.
  const doc::Entity* find(doc::Handle handle);

 private:
  // The position of the first layout whose store holds the handle.
  std::optional<std::size_t> layout_of(doc::Handle handle);

  doc::Drawing& m_drawing;
  bool m_built = false;
  std::unordered_map<std::uint64_t, std::uint32_t> m_layout_of;
  // For each layout position, the position of the first layout of its name.
  std::vector<std::uint32_t> m_first_of_name;
};

// The space form: the store form on the store of the space holding the handle.
template <typename Change>
EntityUpdateResult update_space_entity_by_handle(SpaceStores& spaces, doc::Handle handle, Change&& change) {
  doc::ObjectStore* store = spaces.holding(handle);
  if (store == nullptr || !update_entity_by_handle(*store, handle, std::forward<Change>(change)))
    return doc::EditError::no_such_entity(handle);
  return {};
}
template <typename Change>
EntityUpdateResult update_space_entity_by_handle(doc::Drawing& drawing, doc::Handle handle, Change&& change) {
  doc::ObjectStore* store = store_of_space_holding(drawing, handle);
  if (store == nullptr || !update_entity_by_handle(*store, handle, std::forward<Change>(change)))
    return doc::EditError::no_such_entity(handle);
  return {};
}

// The text heights of the drawing's table styles by name, ASCII case ignored,
// the first style of a name winning, for a pass over many tables.
class TableStyleHeights {
 public:
  explicit TableStyleHeights(const doc::Drawing& drawing);
  // As table_style_text_height.
  double of(const std::optional<std::string>& style_name) const;

 private:
  std::unordered_map<std::string, double> m_heights;
};

// TABLE: the style name (when given) and the text height of the drawing's table
// style of that name, ASCII case ignored ("Standard" when no name is given;
// 0.18 when no table style matches).
EntityUpdateResult update_entity_from_header(doc::Drawing& drawing, doc::Handle handle,
                                             std::optional<std::string> style_name);
// The text height the table-style fix-up gives for a style name (see above).
double table_style_text_height(const doc::Drawing& drawing, const std::optional<std::string>& style_name);
// The same with the space index and table-style heights of a pass.
EntityUpdateResult update_entity_from_header(SpaceStores& spaces, const TableStyleHeights& heights,
                                             doc::Handle handle, std::optional<std::string> style_name);

// VIEWPORT: the annotation-scale name.
EntityUpdateResult update_entity_for_annotation(doc::Drawing& drawing, doc::Handle handle, std::string scale);
EntityUpdateResult update_entity_for_annotation(SpaceStores& spaces, doc::Handle handle, std::string scale);

// TEXT, MTEXT, INSERT, DIMENSION, MULTILEADER, HATCH: the annotation-scale and
// annotation-offset lists of the common part.
bool update_entity_for_annotation_scales(doc::ObjectStore& store, doc::Handle handle,
                                         std::vector<doc::AnnoScale> scales,
                                         std::vector<doc::AnnoOffset> offsets);

// DIMENSION: the association list.
EntityUpdateResult update_entity_for_dimassoc(doc::Drawing& drawing, doc::Handle handle,
                                              std::vector<doc::DimAssoc> associations);
EntityUpdateResult update_entity_for_dimassoc(SpaceStores& spaces, doc::Handle handle,
                                              std::vector<doc::DimAssoc> associations);

// MULTILEADER: inserts a block reference at the position (past the end appends).
bool update_entity_for_multileader_blocks(doc::ObjectStore& store, doc::Handle handle, doc::InsertData block,
                                          std::size_t position);
// The same for several block references in one change: the k-th goes to
// positions[k] of the list the earlier ones left.
bool update_entity_for_multileader_blocks(doc::ObjectStore& store, doc::Handle handle,
                                          std::vector<doc::InsertData> blocks, std::span<const std::size_t> positions);

// Any kind: the extended data kept as raw groups.
bool update_entity_for_retention(doc::ObjectStore& store, doc::Handle handle, std::vector<doc::RawGroup> groups);

// Unmodelled record: its nested-entity list becomes exactly the given entity.
bool update_entity_after_import(doc::ObjectStore& store, doc::Handle handle, doc::Entity nested);

// Any kind: the record becomes a MULTILEADER with the given payload.
bool update_entity_for_multileader(doc::ObjectStore& store, doc::Handle handle, doc::MultiLeader multileader);
EntityUpdateResult update_space_entity_for_multileader(doc::Drawing& drawing, doc::Handle handle,
                                                       doc::MultiLeader multileader);

// PDFUNDERLAY: file path and name (only when `texts_allowed`) and the page.
bool update_entity_for_underlay_defs(doc::ObjectStore& store, doc::Handle handle, std::string_view file_path,
                                     std::string_view name, std::uint32_t page, bool texts_allowed);

// INSERT: the clip (boundary points, show_frame, inverted; stored enabled).
bool update_entity_for_xdict(doc::ObjectStore& store, doc::Handle handle, doc::InsertClip clip);
EntityUpdateResult update_space_entity_for_xdict(doc::Drawing& drawing, doc::Handle handle, doc::InsertClip clip);
EntityUpdateResult update_space_entity_for_xdict(SpaceStores& spaces, doc::Handle handle, doc::InsertClip clip);

// IMAGE: file path and name (only when `texts_allowed`), the pixel size when the
// definition has one, and the resolution units.
bool update_entity_for_image_defs(doc::ObjectStore& store, doc::Handle handle, const ImageDefinition& definition,
                                  bool texts_allowed);

// MLINE: the style copy replaced by the style whose key is the MLINE's style
// name trimmed and ASCII upper-cased, when `find_style` gives one with as many
// elements as the copy the MLINE holds.
using MlineStyleLookup = std::function<const doc::MlineStyle*(const std::string& key)>;
bool update_entities_after_import(doc::ObjectStore& store, doc::Handle handle, const MlineStyleLookup& find_style);

// The same over any map from key to style (e.g. the multiline-style index).
template <typename StyleMap>
bool update_entities_after_import(doc::ObjectStore& store, doc::Handle handle, const StyleMap& styles) {
  return update_entities_after_import(
      store, handle, MlineStyleLookup([&styles](const std::string& key) -> const doc::MlineStyle* {
        auto it = styles.find(key);
        if (it == styles.end()) return nullptr;
        if constexpr (std::is_pointer_v<std::remove_cvref_t<decltype(it->second)>>) {
          return it->second;
        } else {
          return &it->second;
        }
      }));
}

}  // namespace vorn::io
