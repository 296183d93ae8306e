/*
 * Selects the saved layer states among the XRECORDs of an import and turns each into a state of
 * the drawing. Dictionaries named ACAD_LAYERSTATES are found first, then their entries are grouped
 * by lower-cased name, and finally each group is handed once to the reader. The reader turns
 * handles into layers through the resolvers, which join the import's handle maps with the
 * drawing's layer list. Layers and handle maps must therefore be complete before this runs. One
 * byte budget is shared by all states of the import.
 */
#include "dxf_read/layer_states_p.h"

#include <unordered_set>

#include "vorn/io/text_keys.h"

namespace vorn::io {

// Holds references to both arguments and stores layer positions, so they must outlive the object
// and the layer list must not be reordered meanwhile. Of names that differ only in case,
// try_emplace keeps the first.
LayerStateResolvers::LayerStateResolvers(const doc::Drawing& drawing, const ImportReferences& refs)
    : drawing_(drawing), refs_(refs) {
  for (std::size_t i = 0; i < drawing.layers.size(); ++i) layers_.try_emplace(ascii_lower(drawing.layers[i].name), i);
}

// Goes from handle to name to layer, and gives nothing if either step fails. The result is a copy,
// so the caller may move from it.
std::optional<doc::Layer> LayerStateResolvers::layer_for_handle(std::string_view handle) const {
  auto name = refs_.layer_names.find(handle_key(handle));
  if (name == refs_.layer_names.end()) return std::nullopt;
  auto it = layers_.find(ascii_lower(name->second));
  if (it == layers_.end()) return std::nullopt;
  return drawing_.layers[it->second];
}

std::optional<std::string> LayerStateResolvers::linetype_name_for_handle(std::string_view handle) const {
  auto it = refs_.linetype_names.find(handle_key(handle));
  if (it == refs_.linetype_names.end()) return std::nullopt;
  return it->second;
}

std::optional<std::string> LayerStateResolvers::plot_style_name_for_handle(std::string_view handle) const {
  auto it = refs_.plot_style_names.find(handle_key(handle));
  if (it == refs_.plot_style_names.end()) return std::nullopt;
  return it->second;
}

doc::LayerState placeholder_read_layer_state_xrecord(const std::string& name, std::span<const dxf::DxfTag> tags,
                                                     const LayerStateResolvers& resolvers, bool,
                                                     std::uint64_t& budget) {
  doc::LayerState state;
  state.name = name;
  bool in_data = false;
  for (const auto& t : tags) {
    // The test comes before any 330 is accepted, so an owner handle ahead of the first 100 marker
    // is not read as a layer.
    if (t.code == 100) in_data = true;
    if (!in_data || t.code != 330) continue;
    auto layer = resolvers.layer_for_handle(t.text());
    if (!layer) continue;
    // Names of 5, 10 and 6 bytes cost 85 with the flat 64.
    const std::uint64_t cost = layer->name.size() + layer->linetype.size() + layer->plot_style.size() + 64;
    // A layer that does not fit is passed over, not the end of the loop, so a smaller one may
    // still be added. The test also keeps the subtraction from wrapping below zero.
    if (budget < cost) continue;
    budget -= cost;
    state.layers.push_back(std::move(*layer));
  }
  return state;
}

void apply_layer_states(const ObjectsContext& objects, doc::Drawing& drawing, const ImportReferences& refs,
                        const LayerStateReader& reader) {
  std::vector<doc::LayerState> states;
  std::unordered_set<std::string> dictionaries;
  for (const auto& [entry, name] : objects.entry_names)
    if (equals_ignoring_ascii_case(name, "ACAD_LAYERSTATES")) dictionaries.insert(entry);

  if (!dictionaries.empty()) {
    const LayerStateResolvers resolvers(drawing, refs);
    const doc::HeaderValue* mode = drawing.header.get("PSTYLEMODE");
    // True when the variable is absent as well as when it is not 0.
    const bool colour_dependent = !(mode && mode->as_int() == 0);
    auto owned_by_dictionary = [&](const TagList& tags) {
      const auto owner = owner_handle(tags);
      return owner && dictionaries.contains(*owner);
    };
    // First pass: the name of the first entry and the tags of the last entry per key.
    std::unordered_map<std::string, std::string> names;
    // Points into objects.xrecords, which is const here, so the pointers stay valid through the
    // second pass.
    std::unordered_map<std::string, const TagList*> tags_by_key;
    for (const auto& [dictionary, entry] : objects.dictionary_entries) {
      if (!dictionaries.contains(dictionary)) continue;
      auto name = objects.entry_names.find(entry);
      auto xrecord = objects.xrecords.find(entry);
      if (name == objects.entry_names.end() || xrecord == objects.xrecords.end()) continue;
      if (!owned_by_dictionary(xrecord->second)) continue;
      const std::string key = ascii_lower(name->second);
      // With entries "Plan" and then "PLAN", the state is called "Plan" but takes the tags of
      // "PLAN".
      names.try_emplace(key, name->second);
      tags_by_key[key] = &xrecord->second;
    }
    // Second pass, in file order of the XRECORDs.
    std::unordered_set<std::string> seen;
    std::uint64_t budget = kLayerStateByteBudget;
    for (const std::string& handle : objects.xrecord_order) {
      auto xrecord = objects.xrecords.find(handle);
      auto name = objects.entry_names.find(handle);
      if (xrecord == objects.xrecords.end() || name == objects.entry_names.end()) continue;
      if (states.size() >= kMaxLayerStates) break;
      if (!owned_by_dictionary(xrecord->second)) continue;
      const std::string key = ascii_lower(name->second);
      if (!seen.insert(key).second) continue;
      auto n = names.find(key);
      auto t = tags_by_key.find(key);
      // An XRECORD can name the dictionary as its owner without being listed among its entries. It
      // then falls back on its own name and tags.
      const std::string& state_name = n != names.end() ? n->second : name->second;
      const TagList& tags = t != tags_by_key.end() ? *t->second : xrecord->second;
      states.push_back(reader(state_name, tags, resolvers, colour_dependent, budget));
    }
  }
  // Runs even when no dictionary was found, so states already in the drawing are replaced by an
  // empty list.
  drawing.layer_states = std::move(states);
}

}  // namespace vorn::io
