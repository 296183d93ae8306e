// Fix-ups of an imported drawing: dimensions shown through their blocks,
// viewport numbering, multiline styles and layer "0".
#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "dxf/driver/driver_p.h"
#include "dxf/driver/store_scan_p.h"
#include "dxf/entities/entity_updates_p.h"
#include "dxf/objects/walks_p.h"
#include "dxf/objects/record_walkers_p.h"
#include "vorn/base/text.h"
#include "vorn/dxf/tag.h"
#include "vorn/io/text_keys.h"

namespace vorn::io {
namespace {

// The block name of a kept dimension record: the first group 2 after the
// subclass marker "AcDbDimension" and before the next group 100. Kept text
// values carry their padding, so the marker is compared trimmed.
std::optional<std::string_view> kept_dimension_block_name(std::span<const doc::RawGroup> groups) {
  // Skips everything up to the marker, so a group 2 in an earlier subclass does not count. For the
  // groups (2, "A"), (100, "AcDbDimension"), (2, "*D5") the answer is "*D5". The returned view
  // points into the record's own text and is valid only as long as the record is.
  std::size_t i = 0;
  while (i < groups.size() && !(groups[i].code == 100 && trim_unicode_space(groups[i].text) == "AcDbDimension")) ++i;
  if (i == groups.size()) return std::nullopt;
  for (++i; i < groups.size(); ++i) {
    // The next group 100 starts another subclass, whose group 2 has its own meaning, so the search
    // ends without a name.
    if (groups[i].code == 100) return std::nullopt;
    if (groups[i].code == 2) return std::string_view(groups[i].text);
  }
  return std::nullopt;
}

// The INSERT that shows a kept dimension record through its block.
std::optional<doc::Entity> dimension_block_reference(const doc::Drawing& drawing, const doc::Entity& record) {
  // Each failed condition below returns nothing, and the record then stays as it was imported. The
  // function changes nothing itself, so fix_dimension_blocks can also use it as a plain test.
  const auto* raw = record.get_if<doc::Unsupported>();
  if (!raw) return std::nullopt;
  const auto name = kept_dimension_block_name(raw->groups);
  if (!name) return std::nullopt;
  const std::string trimmed(trim_unicode_space(*name));
  if (trimmed.empty()) return std::nullopt;
  // A block that is absent or has no entities gives no reference.
  const doc::SharedBlock block = drawing.blocks.find(trimmed);
  if (!block || block->store.empty()) return std::nullopt;
  doc::Insert insert;
  insert.block_name = block->name;
  // An insert puts the block's base point on its insertion point. With both equal the offsets
  // cancel: a block with base point (10, 5) inserted at (10, 5) is not shifted.
  insert.insertion = block->base_point;
  doc::Entity out;
  out.kind = std::move(insert);
  out.common.layer = "0";
  // Linetype, plot style, color, lineweight and transparency are all set to their by-block forms,
  // so the reference sets no look of its own.
  out.common.linetype = "ByBlock";
  out.common.set_plot_style("ByBlock");
  out.common.color = doc::Color::by_block();
  out.common.lineweight = doc::Lineweight::by_block();
  out.common.transparency = doc::Transparency::by_block();
  // The reference takes over the record's handle, so whatever names the dimension by handle still
  // reaches it.
  out.handle = record.handle;
  return out;
}

// A kept dimension record keeps its raw tags and draws as the block reference
// it now carries.
void replace_dimensions(const doc::Drawing& drawing, doc::ObjectStore& store) {
  // The references are collected in full before the first update, so the walk does not run over a
  // store that is being changed.
  auto answers = collect_dimension_block_references(store, drawing, &dimension_block_reference);
  for (auto& [handle, e] : answers) update_entity_after_import(store, handle, std::move(e));
}

}  // namespace

// The model is updated in place. Layouts and blocks are updated as copies that are then moved
// back, because the drawing is also read for block lookups while the dimensions are replaced.
void fix_dimension_blocks(doc::Drawing& drawing) {
  replace_dimensions(drawing, drawing.model);
  for (std::size_t i = 0; i < drawing.layouts.size(); ++i) {
    doc::ObjectStore store = drawing.layouts[i].store;
    replace_dimensions(drawing, store);
    drawing.layouts.items_mut()[i].store = std::move(store);
  }
  // Names are gathered first so that block_mut is not called while the block table is being
  // iterated.
  std::vector<std::string> names;
  for (const auto& [name, block] : drawing.blocks) names.push_back(name);
  for (const std::string& name : names) {
    const doc::SharedBlock block = drawing.blocks.block_by_name(name);
    if (!block) continue;
    bool any = false;
    // The first dimension with a usable block settles the question. Blocks without one are neither
    // copied nor opened for writing.
    for (const doc::SharedEntity& e : block->store) {
      if (dimension_block_reference(drawing, *e)) {
        any = true;
        break;
      }
    }
    if (!any) continue;
    doc::ObjectStore store = block->store;
    replace_dimensions(drawing, store);
    if (doc::Block* writable = drawing.blocks.block_mut(name)) writable->store = std::move(store);
  }
}

// Each layout is numbered on its own. If no viewport has an id, all of them get one; if some have
// ids but none is 1, only the first entity can become 1; otherwise the ids stay.
void fix_viewport_ids(doc::Drawing& drawing, const std::set<std::string>& paperview_layouts) {
  for (std::size_t i = 0; i < drawing.layouts.size(); ++i) {
    // Layouts named in the set keep the ids they have, even if these are all 0.
    if (paperview_layouts.contains(drawing.layouts[i].name)) continue;
    const doc::ObjectStore& store = drawing.layouts[i].store;
    bool any_numbered = false, has_one = false;
    // One pass answers both questions: whether some viewport has an id other than 0, and whether
    // id 1 is taken.
    for (const doc::SharedEntity& e : store) {
      if (const auto* vp = e->get_if<doc::Viewport>()) {
        any_numbered = any_numbered || vp->id != 0;
        has_one = has_one || vp->id == 1;
      }
    }
    std::vector<doc::Entity> changed;
    if (!any_numbered) {
      std::uint32_t position = 0;
      for (const doc::SharedEntity& e : store) {
        // The position counts every entity of the store, not just viewports. A store of line,
        // viewport, line, viewport gives the ids 2 and 4.
        ++position;
        if (e->is<doc::Viewport>()) {
          doc::Entity copy = *e;
          copy.get_if<doc::Viewport>()->id = position;
          changed.push_back(std::move(copy));
        }
      }
    } else if (!has_one && !store.empty()) {
      // Only the first entity of the store is looked at, and only if it is a viewport without an
      // id. The ids 0, 2, 3 become 1, 2, 3, while 2, 3 stay as they are.
      const doc::SharedEntity& first = *store.begin();
      if (const auto* vp = first->get_if<doc::Viewport>(); vp && vp->id == 0) {
        doc::Entity copy = *first;
        copy.get_if<doc::Viewport>()->id = 1;
        changed.push_back(std::move(copy));
      }
    }
    // Leaves before items_mut, so a layout with nothing to change is not opened for writing.
    if (changed.empty()) continue;
    doc::ObjectStore& writable = drawing.layouts.items_mut()[i].store;
    // The changed viewports are written back only here, after the loops over the same store have
    // ended.
    for (doc::Entity& e : changed) writable.replace(std::move(e));
  }
}

namespace {

void restyle_mlines(const std::unordered_map<std::string, doc::MlineStyle>& index, doc::ObjectStore& store) {
  // Handles are collected before the first update, so the store is not walked while its entities
  // change.
  const std::vector<doc::Handle> mlines = collect_mline_handles(store);
  for (doc::Handle h : mlines) update_entities_after_import(store, h, index);
}

}  // namespace

void fix_mline_styles(doc::Drawing& drawing) {
  // Two styles of one key (names differing in blanks): the later one is found.
  const std::unordered_map<std::string, doc::MlineStyle> index = index_mline_styles(drawing.mline_styles);
  // Without styles there is nothing to apply, and no store is opened for writing.
  if (index.empty()) return;
  restyle_mlines(index, drawing.model);
  for (std::size_t i = 0; i < drawing.layouts.size(); ++i) restyle_mlines(index, drawing.layouts.items_mut()[i].store);
  // Lists only the blocks that hold a multiline, each once because of the break. They are opened
  // for writing in a second loop, outside the walk over the block table.
  std::vector<std::string> names;
  for (const auto& [name, block] : drawing.blocks) {
    for (const doc::SharedEntity& e : block->store) {
      if (e->is<doc::MLine>()) {
        names.push_back(name);
        break;
      }
    }
  }
  for (const std::string& name : names) {
    if (doc::Block* block = drawing.blocks.block_mut(name)) restyle_mlines(index, block->store);
  }
}

void fix_layer_zero(doc::Drawing& drawing) {
  // Looks for the exact name; when it is found the layer table is left untouched.
  for (const doc::Layer& layer : drawing.layers)
    if (layer.name == "0") return;
  auto& layers = drawing.layers.items_mut();
  // The new layer has default values and goes to the front, so the layers already there move back
  // by one position.
  layers.insert(layers.begin(), doc::Layer{});
}

std::vector<doc::StyledTextRecord> collect_text_styles(std::span<const doc::AttributeRecord> records,
                                                       const doc::Drawing& drawing) {
  // The result has one entry per record in the same order, so entry i belongs to records[i].
  std::vector<doc::StyledTextRecord> out;
  out.reserve(records.size());
  for (const doc::AttributeRecord& record : records) {
    doc::StyledTextRecord styled{record, {}};
    if (const doc::TextStyle* style = drawing.text_styles.find(record.style)) {
      // The record keeps its own style name; only the style attached to it is the fallback.
      styled.style = *style;
    } else {
      styled.style.name = "Standard";
      styled.style.font = "Vorn Stroke";
    }
    out.push_back(std::move(styled));
  }
  return out;
}

namespace {

bool aligned_or_fit(const doc::Text& text) {
  // In the DXF numbering of horizontal alignment, 3 is aligned and 5 is fit. The value between
  // them, 4 (middle), does not count.
  return text.horizontal_alignment == 3 || text.horizontal_alignment == 5;
}

// The aligned and fit texts of one record, or none.
std::optional<std::vector<doc::AttributeRecord>> aligned_or_fit_texts(const doc::Entity& e) {
  std::vector<doc::AttributeRecord> records;
  if (const auto* text = e.get_if<doc::Text>()) {
    if (!aligned_or_fit(*text)) return std::nullopt;
    doc::AttributeRecord record;
    // Copies only the text part. The fields that an attribute record adds to a text keep their
    // defaults.
    static_cast<doc::Text&>(record) = *text;
    records.push_back(std::move(record));
  } else if (const auto* attdef = e.get_if<doc::AttDef>()) {
    if (!aligned_or_fit(*attdef)) return std::nullopt;
    records.push_back(*attdef);
  } else if (const auto* insert = e.get_if<doc::Insert>()) {
    // One aligned or fit attribute is enough to take the whole list. Alignments 0, 5, 0 give all
    // three records, so positions in the index match those in the INSERT.
    if (std::none_of(insert->attributes.begin(), insert->attributes.end(),
                     [](const doc::AttributeRecord& a) { return aligned_or_fit(a); })) {
      return std::nullopt;
    }
    records = insert->attributes;
  } else {
    return std::nullopt;
  }
  return records;
}

void index_store(const doc::Drawing& drawing, const doc::ObjectStore& store, doc::TextIndex& index) {
  using Found = std::pair<doc::Handle, std::vector<doc::AttributeRecord>>;
  std::vector<Found> found = collect_from_store<Found>(store, [](const doc::Entity& e) -> std::optional<Found> {
    auto records = aligned_or_fit_texts(e);
    if (!records) return std::nullopt;
    return Found{e.handle, std::move(*records)};
  });
  // The key is the handle of the entity, for attributes that of their INSERT. If a handle turns up
  // twice, the later one replaces the earlier.
  for (auto& [handle, records] : found) index.insert_or_assign(handle, collect_text_styles(records, drawing));
}

}  // namespace

void build_text_index(doc::Drawing& drawing) {
  // The index is built from nothing and replaces the old one as a whole at the end. It holds
  // copies of texts and styles, so later changes to either do not show in it until it is built
  // again.
  doc::TextIndex index;
  index_store(drawing, drawing.model, index);
  for (const doc::Layout& layout : drawing.layouts) index_store(drawing, layout.store, index);
  for (const auto& [name, block] : drawing.blocks) index_store(drawing, block->store, index);
  drawing.objects_mut().text_index = std::move(index);
}

}  // namespace vorn::io
