// The changes the later import passes write into stored entities by handle.
#include "dxf/entities/entity_updates_p.h"

#include <algorithm>

#include "vorn/base/text.h"
#include "vorn/dxf/tag.h"
#include "vorn/io/text_keys.h"

namespace vorn::io {

doc::ObjectStore* store_of_space_holding(doc::Drawing& drawing, doc::Handle handle) {
  const std::optional<doc::Space> space = drawing.space_of_handle(handle);
  if (!space) return nullptr;
  return drawing.space_store_mut(*space);
}

double table_style_text_height(const doc::Drawing& drawing, const std::optional<std::string>& style_name) {
  const std::string_view name = style_name ? std::string_view(*style_name) : std::string_view("Standard");
  for (const doc::TableStyle& style : drawing.table_styles) {
    if (equals_ignoring_ascii_case(style.name, name)) return style.text_height;
  }
  return 0.18;
}

EntityUpdateResult update_entity_from_header(doc::Drawing& drawing, doc::Handle handle,
                                             std::optional<std::string> style_name) {
  const double text_height = table_style_text_height(drawing, style_name);
  return update_space_entity_by_handle(drawing, handle, [&](doc::Entity& entity) {
    auto* table = entity.get_if<doc::Table>();
    if (!table) return;
    if (style_name) table->style = std::move(*style_name);
    table->text_height = text_height;
  });
}

EntityUpdateResult update_entity_for_annotation(doc::Drawing& drawing, doc::Handle handle, std::string scale) {
  return update_space_entity_by_handle(drawing, handle, [&](doc::Entity& entity) {
    if (auto* viewport = entity.get_if<doc::Viewport>()) viewport->annotation_scale = std::move(scale);
  });
}

namespace {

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
  return update_space_entity_by_handle(drawing, handle, [&](doc::Entity& entity) {
    if (auto* dimension = entity.get_if<doc::Dimension>()) dimension->association = std::move(associations);
  });
}

bool update_entity_for_multileader_blocks(doc::ObjectStore& store, doc::Handle handle, doc::InsertData block,
                                          std::size_t position) {
  return update_entity_by_handle(store, handle, [&](doc::Entity& entity) {
    auto* multileader = entity.get_if<doc::MultiLeader>();
    if (!multileader) return;
    auto& blocks = multileader->blocks;
    const std::size_t at = std::min(position, blocks.size());
    blocks.insert(blocks.begin() + static_cast<std::ptrdiff_t>(at), std::move(block));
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
    record->children.clear();
    record->children.push_back(std::move(nested));
  });
}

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
    image->resolution_units = definition.resolution_units;
  });
}

bool update_entities_after_import(doc::ObjectStore& store, doc::Handle handle, const MlineStyleLookup& find_style) {
  return update_entity_by_handle(store, handle, [&](doc::Entity& entity) {
    auto* mline = entity.get_if<doc::MLine>();
    if (!mline || !find_style) return;
    const doc::MlineStyle* style = find_style(ascii_uppercase(trim_unicode_space(mline->style_name)));
    if (style == nullptr || style->elements.size() != mline->style.elements.size()) return;
    mline->style = *style;
  });
}

}  // namespace vorn::io
