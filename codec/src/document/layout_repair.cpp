// Document services: repair of the model layout.
#include <algorithm>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "document/builder_helpers.h"
#include "document/cad_document.h"
#include "document/new_document.h"
#include "tables/name_key.h"

namespace kestrand {

// Works in two passes: block records whose layout handle names no Layout are pointed at the one
// that claims them, then a model space block that no Layout claims gets a new "Model" layout.
// Without a *Model_Space record only the first pass has an effect.
void CadDocument::ensure_layouts() {
  std::unordered_map<uint64_t, uint64_t> layout_of;
  map_block_records_to_layouts(objects, layout_of);
  for (size_t i = 0; i < block_records.size(); ++i) {
    BlockRecord& record = block_records.record_keeping_keys(i);
    if (record.layout == record.handle) continue;
    if (objects.find_as<Layout>(record.layout) != nullptr) continue;
    auto it = layout_of.find(record.handle);
    // A record 0x1F whose layout 0x99 names no Layout takes the handle mapped to 0x1F, or 0 if
    // there is none.
    record.layout = it == layout_of.end() ? 0 : it->second;
  }
  const BlockRecord* model = nullptr;
  for (const auto& entry : block_records) {
    if (entry.second.name.size() == 12 &&
        vorn::equals_ignoring_ascii_case(entry.second.name, "*Model_Space")) {
      model = &entry.second;
      break;
    }
  }
  // The map decides here, not model->layout: a model record naming a Layout that belongs to
  // another block still gets its own.
  if (model == nullptr || layout_of.count(model->handle) != 0) return;
  const uint64_t model_handle = model->handle;

  uint64_t dictionary_handle = header.layouts_dictionary_handle;
  if (objects.find_as<Dictionary>(dictionary_handle) == nullptr) {
    dictionary_handle = take_handle();
    Dictionary dictionary;
    dictionary.common.handle = dictionary_handle;
    dictionary.common.owner = header.named_objects_dictionary_handle;
    dictionary.cloning = 1;
    dictionary.hard_owner = 0;
    // With no root dictionary the new one is still stored and set in the header, just not listed
    // under ACAD_LAYOUT.
    if (auto* root = objects.find_mut_as<Dictionary>(header.named_objects_dictionary_handle)) {
      root->entries.push_back({"ACAD_LAYOUT", dictionary_handle});
    }
    objects.insert(dictionary_handle, std::move(dictionary));
    header.layouts_dictionary_handle = dictionary_handle;
  }
  uint64_t layout_handle = take_handle();
  // The values of a new document's "Model" layout, limits (0, 0) to (0, 0)
  // among them, so a repaired drawing and a new one agree.
  Layout layout = default_layout("Model", layout_handle, dictionary_handle, model_handle, 1, 0);
  // Fetched by handle, since the local dictionary above was moved into objects.
  if (auto* dictionary = objects.find_mut_as<Dictionary>(dictionary_handle)) {
    dictionary->entries.push_back({"Model", layout_handle});
  }
  if (BlockRecord* record = block_record_by_handle(model_handle)) record->layout = layout_handle;
  objects.insert(layout_handle, std::move(layout));
}

}  // namespace kestrand
