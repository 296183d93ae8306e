// Saved layer states: the handle resolvers the layer-state reader uses, and
// the selection of the ACAD_LAYERSTATES records and the program's payload.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "vorn/doc/drawing.h"
#include "vorn/io/import_references.h"
#include "vorn/io/objects_context.h"

namespace vorn::io {

inline constexpr std::size_t kMaxLayerStates = 100'000;
inline constexpr std::uint64_t kLayerStateByteBudget = 268'435'456;

// Resolvers from handle texts (trimmed, upper-cased) to the drawing's records.
class LayerStateResolvers {
 public:
  LayerStateResolvers(const doc::Drawing& drawing, const ImportReferences& refs);
  std::optional<doc::Layer> layer_for_handle(std::string_view handle) const;
  std::optional<std::string> linetype_name_for_handle(std::string_view handle) const;
  std::optional<std::string> plot_style_name_for_handle(std::string_view handle) const;

 private:
  const doc::Drawing& drawing_;
  const ImportReferences& refs_;
  std::unordered_map<std::string, std::size_t> layers_;  // lower-cased name -> first layer
};

// Builds one state from an XRECORD: the layer-state reader of the entity import.
using LayerStateReader = std::function<doc::LayerState(const std::string& name, std::span<const dxf::DxfTag> tags,
                                                      const LayerStateResolvers& resolvers, bool colour_dependent,
                                                      std::uint64_t& budget)>;

// Stand-in for that reader until it exists: the state's name and the layers
// its entries name (through layer_for_handle), without their saved settings.
doc::LayerState placeholder_read_layer_state_xrecord(const std::string& name, std::span<const dxf::DxfTag> tags,
                                                     const LayerStateResolvers& resolvers, bool colour_dependent,
                                                     std::uint64_t& budget);

// Step 12 of the header pass: the drawing's layer states from the
// ACAD_LAYERSTATES XRECORDs (the payload of the program is added by its decoder).
void apply_layer_states(const ObjectsContext& objects, doc::Drawing& drawing, const ImportReferences& refs,
                        const LayerStateReader& reader = placeholder_read_layer_state_xrecord);

}  // namespace vorn::io
