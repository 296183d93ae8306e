// INSERT annotation scales that the entity readers leave for the end of the
// import, when every space and block holds its entities.
#include <cmath>

#include "dxf/driver/section_readers_p.h"
#include "vorn/base/text.h"

namespace vorn::io {
namespace {

void complete_insert_scale(doc::ObjectStore& store, const InsertScaleReference& reference) {
  store.modify_record(reference.insert, [&](doc::Entity& entity) {
    if (entity.get_if<doc::Insert>() == nullptr) return;
    for (const doc::AnnoScale& scale : entity.common.annotation_scales()) {
      // An existing scale of that name stays as it is, so of two references naming "1:50" for one
      // insert, the first one wins.
      if (equals_ignoring_ascii_case(scale.name, reference.name)) return;
    }
    entity.common.annotation_scales_mut().push_back(doc::AnnoScale{reference.name, 1.0, reference.value});
  });
}

}  // namespace

void apply_annotative_scales(doc::Drawing& drawing, ImportReferences& refs) {
  std::vector<InsertScaleReference> references = std::move(refs.insert_scales);
  refs.insert_scales.clear();
  // The finite test is needed beside the sign test: NaN <= 0 is false, so NaN would otherwise
  // stay.
  std::erase_if(references, [](const InsertScaleReference& r) { return !std::isfinite(r.value) || r.value <= 0; });
  if (references.empty()) return;
  for (const InsertScaleReference& reference : references) {
    // The reference gives only the insert's handle, not its place, so model space, the layouts and
    // the blocks are all tried.
    complete_insert_scale(drawing.model, reference);
    for (doc::Layout& layout : drawing.layouts.items_mut()) complete_insert_scale(layout.store, reference);
    std::vector<std::string> holding;
    for (const auto& [name, block] : drawing.blocks.blocks_mut()) {
      // Names are gathered first, so block_mut isn't called while this loop still walks the table.
      // Blocks without the insert are left alone.
      if (block && block->store.contains(reference.insert)) holding.push_back(name);
    }
    for (const std::string& name : holding) {
      if (doc::Block* block = drawing.blocks.block_mut(name)) complete_insert_scale(block->store, reference);
    }
  }
}

}  // namespace vorn::io
