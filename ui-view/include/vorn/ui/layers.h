// The layers panel's rows: every layer of the current drawing with its object
// count and its session visibility and freeze state, narrowed by a filter.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "vorn/color/color.h"
#include "vorn/ui/viewer_state.h"

namespace vorn::ui {

struct LayerRow {
  std::string name;
  color::Color color;
  std::uint64_t object_count = 0;
  bool visible = true;
  bool frozen = false;
};

// One row per layer record in table order; entities of model space, every
// layout and every block definition (once each) are counted by exact name.
std::vector<LayerRow> layer_rows(const ViewerDocument& document);
// The rows of the current document whose lower-cased name holds the trimmed,
// lower-cased filter.
std::vector<LayerRow> filtered_layer_rows(const ViewerApp& app);
// "ByLayer", "ByBlock", "Index(7)", "True(Rgb(255, 0, 0))".
std::string color_description(color::Color color);

}  // namespace vorn::ui
