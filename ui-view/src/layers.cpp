// Layer rows with counts, the filter and the colour tooltip text.
#include "vorn/ui/layers.h"

#include <map>

#include "vorn/base/text.h"
#include "vorn/ui/search.h"

namespace vorn::ui {
namespace {

using Counts = std::map<std::string_view, std::uint64_t>;

// The map's keys are views of the layer names held by the entities, so the counts must not outlive
// the drawing or a change to it.
void count_store(const doc::ObjectStore& store, Counts& counts) {
  for (const doc::SharedEntity& entity : store) ++counts[entity->common.layer];
}

}  // namespace

// Counts objects by layer over model space, the layouts and the block definitions. A block's
// contents count once, at the definition, however often it is inserted. Rows follow the drawing's
// layer order.
std::vector<LayerRow> layer_rows(const ViewerDocument& document) {
  const doc::Drawing& drawing = *document.drawing;
  Counts counts;
  count_store(drawing.model, counts);
  for (const doc::Layout& layout : drawing.layouts) count_store(layout.store, counts);
  for (const auto& [name, block] : drawing.blocks)
    if (block) count_store(block->store, counts);
  std::vector<LayerRow> rows;
  rows.reserve(drawing.layers.size());
  for (const doc::Layer& layer : drawing.layers) {
    LayerRow row;
    row.name = layer.name;
    row.color = layer.color;
    if (const auto it = counts.find(layer.name); it != counts.end()) row.object_count = it->second;
    // The session's switches only add to the drawing's own state: a layer that is off or frozen in
    // the drawing stays so here, whatever the two sets hold.
    row.visible = layer.on && !document.hidden_layers.contains(layer.name);
    row.frozen = layer.frozen || document.frozen_layers.contains(layer.name);
    rows.push_back(std::move(row));
  }
  return rows;
}

std::vector<LayerRow> filtered_layer_rows(const ViewerApp& app) {
  const ViewerDocument* document = app.current();
  if (document == nullptr) return {};
  std::vector<LayerRow> rows = layer_rows(*document);
  // Both sides are lower-cased and the filter is trimmed, so " wall " finds "A-WALL-1"; a filter
  // of spaces alone keeps all rows.
  const std::string filter = unicode_lowercase(trim_unicode_space(app.layer_filter));
  if (filter.empty()) return rows;
  std::vector<LayerRow> kept;
  for (LayerRow& row : rows)
    if (unicode_lowercase(row.name).find(filter) != std::string::npos) kept.push_back(std::move(row));
  return kept;
}

std::string color_description(color::Color color) {
  using color::ColorKind;
  switch (color.kind()) {
    case ColorKind::ByLayer: return "ByLayer";
    case ColorKind::ByBlock: return "ByBlock";
    case ColorKind::Index: return "Index(" + std::to_string(color.index_value()) + ")";
    case ColorKind::True: {
      const auto rgb = color.rgb();
      return "True(Rgb(" + std::to_string(rgb.r) + ", " + std::to_string(rgb.g) + ", " + std::to_string(rgb.b) +
             "))";
    }
  }
  // Reached only by a kind outside the four cases above.
  return "ByLayer";
}

}  // namespace vorn::ui
