// Filing of the ENTITIES section: each entity goes to model space or to the
// layout its paper-space flag and owner block record name.
#include "dxf_blocks/blocks_p.h"
#include "vorn/base/text.h"
#include "vorn/io/text_keys.h"

namespace vorn::io {
namespace {

}  // namespace

std::optional<std::string> layout_for_entity(const ReadEntity& entity, const ImportReferences& refs,
                                             const LayoutNames& layouts) {
  std::optional<std::string> block;
  if (!entity.owner.empty()) {
    if (auto it = refs.block_record_names.find(handle_key(entity.owner)); it != refs.block_record_names.end()) {
      block = ascii_uppercase(it->second);
    }
  }
  auto layout_of = [&](const std::string& name) {
    auto it = layouts.by_block.find(name);
    return it != layouts.by_block.end() ? it->second : layouts.default_layout;
  };
  if (entity.paper_space) return block ? layout_of(*block) : layouts.default_layout;
  if (!block || !starts_with_paper_space(*block)) return std::nullopt;
  return layout_of(*block);
}

void store_section_entities(doc::Drawing& drawing, std::vector<ReadEntity> pending, const ImportReferences& refs,
                            const LayoutNames& layouts) {
  std::unordered_set<std::string> layers;
  for (const doc::Layer& layer : drawing.layers) layers.insert(ascii_lowercase(layer.name));
  const std::map<std::string, std::size_t> layout_index = index_layouts_by_name(drawing);

  // Records share their layer names, so a name already checked is known by
  // its shared text and not folded and looked up again.
  doc::SharedName checked_layer;
  for (ReadEntity& read : pending) {
    const doc::SharedName& layer = read.entity->common.layer;
    if (!layer.same_text_as(checked_layer) || checked_layer.empty()) {
      if (layers.insert(ascii_lowercase(layer)).second) drawing.layers.push_back(doc::Layer::named(layer));
      checked_layer = layer;
    }
    const std::optional<std::string> target = layout_for_entity(read, refs, layouts);
    if (!target) {
      drawing.model.insert_shared(std::move(read.entity));
      continue;
    }
    auto it = layout_index.find(*target);
    if (it == layout_index.end()) continue;
    drawing.layouts.items_mut()[it->second].store.insert_shared(std::move(read.entity));
  }
}

void store_section_entities(doc::Drawing& drawing, std::vector<ReadEntity> pending, ImportReferences& refs,
                            const Placement& placement) {
  store_section_entities(drawing, std::move(pending), refs, layout_names_of(placement, refs));
}

}  // namespace vorn::io
