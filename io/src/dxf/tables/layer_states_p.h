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

// Resolvers from handles to the drawing's records.
class LayerStateResolvers {
 public:
  LayerStateResolvers(const doc::Drawing& drawing, const ImportReferences& refs);
  std::optional<doc::Layer> layer_for_handle(const HandleKey& handle) const;
  std::optional<std::string> linetype_name_for_handle(const HandleKey& handle) const;
  std::optional<std::string> plot_style_name_for_handle(const HandleKey& handle) const;

 private:
  const doc::Drawing& drawing_;
  const ImportReferences& refs_;
  std::unordered_map<std::string, std::size_t> layers_;  // lower-cased name -> first layer
};

// Builds one state from an XRECORD: the layer-state reader of the entity import.
using LayerStateReader = std::function<doc::LayerState(const std::string& name, std::span<const dxf::DxfTag> tags,
                                                      const LayerStateResolvers& resolvers, bool colour_dependent,
                                                      std::uint64_t& budget)>;

// The layer-state reader: one state from the tags of an ACAD_LAYERSTATES
// XRECORD (from its group-0 tag to the next). The header after the
// "AcDbXrecord" marker gives the mask (91), description (301) and current
// layer (302); each 330 then opens the settings of one layer, resolved through
// `resolvers`. Every entry is charged to `budget` (shared by all states of one
// drawing) before it is kept; once an entry does not fit, reading stops.
doc::LayerState read_layer_state_xrecord(const std::string& name, std::span<const dxf::DxfTag> tags,
                                         const LayerStateResolvers& resolvers, bool colour_dependent,
                                         std::uint64_t& budget);

// What one kept layer entry costs against the budget.
std::uint64_t layer_state_entry_cost(const doc::Layer& layer);

// Step 12 of the header pass: the drawing's layer states from the
// ACAD_LAYERSTATES XRECORDs, then the states of the program's VORN_LAYERSTATES
// (else TOLVERIN_LAYERSTATES) payload whose names are not taken yet.
void apply_layer_states(const ObjectsContext& objects, doc::Drawing& drawing, const ImportReferences& refs,
                        const LayerStateReader& reader = read_layer_state_xrecord);

}  // namespace vorn::io
