/*
 * Rebuilds the drawing's saved layer states from the XRECORDs held by layer-state dictionaries,
 * then adds states from the program's own payload. Each state starts from copies of the drawing's
 * current layers and overwrites only what the record's groups give. The handle lookups therefore
 * need the layer table and the import references filled beforehand, and the PSTYLEMODE header
 * variable must already be read. One byte budget is handed through all XRECORD reads, so what an
 * early state uses is gone for later ones.
 */
#include "dxf/tables/layer_states_p.h"

#include <algorithm>
#include <cstdint>
#include <unordered_set>

#include "dxf/blocks/record_links_p.h"
#include "dxf/payloads/layer_states_payload_p.h"
#include "vorn/base/text.h"
#include "vorn/io/text_keys.h"

namespace vorn::io {

LayerStateResolvers::LayerStateResolvers(const doc::Drawing& drawing, const ImportReferences& refs)
    : drawing_(drawing), refs_(refs) {
  // Names are keyed in lower case, and try_emplace lets the first of two layers with the same key
  // win.
  for (std::size_t i = 0; i < drawing.layers.size(); ++i)
    layers_.try_emplace(ascii_lowercase(drawing.layers[i].name), i);
}

// Goes from handle to name to layer, and gives nothing if either step fails. The layer is returned
// by value, so applying a state's groups to it leaves the drawing's own layer untouched.
std::optional<doc::Layer> LayerStateResolvers::layer_for_handle(const HandleKey& handle) const {
  auto name = refs_.layer_names_by_handle.find(handle);
  if (name == refs_.layer_names_by_handle.end()) return std::nullopt;
  auto it = layers_.find(ascii_lowercase(name->second));
  if (it == layers_.end()) return std::nullopt;
  return drawing_.layers[it->second];
}

std::optional<std::string> LayerStateResolvers::linetype_name_for_handle(const HandleKey& handle) const {
  auto it = refs_.linetype_names_by_handle.find(handle);
  if (it == refs_.linetype_names_by_handle.end()) return std::nullopt;
  return it->second;
}

std::optional<std::string> LayerStateResolvers::plot_style_name_for_handle(const HandleKey& handle) const {
  auto it = refs_.plot_style_names.find(handle);
  if (it == refs_.plot_style_names.end()) return std::nullopt;
  return it->second;
}

namespace {

// An unsigned 32-bit decimal: one optional '+', digits only, in range.
std::optional<std::uint32_t> mask_of(const dxf::DxfTag& t) {
  const std::string text = t.text();
  const std::string_view trimmed = trim_unicode_space(text);
  // Refused before parsing, so that even "-0" is not taken as a mask.
  if (trimmed.starts_with('-')) return std::nullopt;
  const auto v = dxf::parse_dxf_exact_int(trimmed);
  if (!v || *v > 0xFFFF'FFFFll) return std::nullopt;
  return static_cast<std::uint32_t>(*v);
}

// Applies the groups of one layer's run (after its 330) to the layer.
void apply_layer_run(std::span<const dxf::DxfTag> run, doc::Layer& layer, const LayerStateResolvers& resolvers,
                     bool colour_dependent) {
  // Held back until the run ends, so that a true colour wins over an indexed one whichever comes
  // first.
  std::optional<std::uint32_t> true_colour;
  for (const dxf::DxfTag& t : run) {
    switch (t.code) {
      case 1:
        // Used only outside colour-dependent mode. Group 390 below has no such condition, and the
        // later of the two groups in the run wins.
        if (!colour_dependent) layer.plot_style = t.text();
        break;
      case 62:
        // Only the magnitude counts: -7 gives colour 7 and does not turn the layer off, as
        // visibility comes from group 90. Zero and magnitudes above 255 leave the colour alone.
        if (const auto v = tag_int_strict(t); v && *v != 0 && *v > -256 && *v < 256) {
          layer.color = doc::Color::index(static_cast<std::uint8_t>(*v < 0 ? -*v : *v));
        }
        break;
      case 90:
        if (const auto v = tag_int_strict(t)) {
          // Bit 1 means off, so it is inverted, while the other bits are taken as they are. 13 (1
          // + 4 + 8) gives a layer that is off, locked and plotted, but not frozen.
          layer.on = (*v & 1) == 0;
          layer.frozen = (*v & 2) != 0;
          layer.locked = (*v & 4) != 0;
          layer.plot = (*v & 8) != 0;
          layer.vp_freeze_new = (*v & 16) != 0;
        }
        break;
      case 92: {
        // A later 92 cancels an earlier one even when it holds no true colour itself; the indexed
        // colour then stands.
        true_colour.reset();
        if (const auto v = tag_int_strict(t)) {
          // Keeps the low 32 bits, so a word written as a negative number works too: -1023475712
          // is 0xC2FF0000, whose top byte marks a true colour and whose rest is pure red.
          const auto word = static_cast<std::uint32_t>(static_cast<std::uint64_t>(*v));
          if ((word >> 24) == 0xC2) true_colour = word;
        }
        break;
      }
      case 331:
        if (auto name = resolvers.linetype_name_for_handle(t.text())) layer.linetype = std::move(*name);
        break;
      case 370:
        // Numbers that do not fit 16 bits leave the lineweight unchanged. Within that range,
        // whatever is not -3, -2 or 0 to 211 becomes by-layer, -1 included.
        if (const auto v = tag_int_strict(t); v && *v >= INT16_MIN && *v <= INT16_MAX) {
          if (*v == -3) layer.lineweight = doc::Lineweight::default_weight();
          else if (*v == -2) layer.lineweight = doc::Lineweight::by_block();
          else if (*v >= 0 && *v <= 211) layer.lineweight = doc::Lineweight::value(static_cast<std::int16_t>(*v));
          else layer.lineweight = doc::Lineweight::by_layer();
        }
        break;
      case 390:
        if (auto name = resolvers.plot_style_name_for_handle(t.text())) layer.plot_style = std::move(*name);
        break;
      case 440:
        if (const auto v = tag_int_strict(t)) {
          const auto word = static_cast<std::uint32_t>(static_cast<std::uint64_t>(*v));
          if ((word >> 24) == 2) {
            const std::uint32_t alpha = word & 0xFF;
            // Turns opacity into a percentage of transparency, capped at 90. Alpha 128 gives 100 -
            // 12927 / 255 = 50, alpha 255 gives 0, and alpha 0 would give 100 but is held to 90.
            // The quotient never exceeds 100, so the unsigned subtraction cannot wrap.
            layer.transparency = static_cast<std::uint8_t>(std::min<std::uint32_t>(90, 100 - (alpha * 100 + 127) / 255));
          } else {
            layer.transparency = 0;
          }
        }
        break;
      default: break;
    }
  }
  if (true_colour) {
    layer.color = doc::Color::true_color(static_cast<std::uint8_t>(*true_colour >> 16),
                                         static_cast<std::uint8_t>(*true_colour >> 8),
                                         static_cast<std::uint8_t>(*true_colour));
  }
}

}  // namespace

// A fixed 112 plus the bytes of the four strings: a layer "0" with linetype "Continuous" and no
// other text costs 123. Charges and refunds must both use this function, or the budget drifts.
std::uint64_t layer_state_entry_cost(const doc::Layer& layer) {
  return 112 + layer.name.size() + layer.linetype.size() + layer.description.size() + layer.plot_style.size();
}

// Lowers the caller's budget by the cost of the entries it keeps. When the budget runs out, the
// state is still returned with the layers read so far.
doc::LayerState read_layer_state_xrecord(const std::string& name, std::span<const dxf::DxfTag> tags,
                                         const LayerStateResolvers& resolvers, bool colour_dependent,
                                         std::uint64_t& budget) {
  doc::LayerState state;
  state.name = name;
  std::size_t i = 0;
  while (i < tags.size() && !(tags[i].code == 100 && trim_unicode_space(tags[i].text()) == "AcDbXrecord"))
    ++i;
  // Without the subclass marker nothing can be located, so the state has its name and no layers.
  if (i == tags.size()) return state;
  // The state-wide header, up to the first 330.
  for (++i; i < tags.size() && tags[i].code != 330; ++i) {
    const dxf::DxfTag& t = tags[i];
    // An unreadable mask becomes 2047; without a group 91 the state's initial mask stays.
    if (t.code == 91) state.mask = mask_of(t).value_or(2047);
    else if (t.code == 301) state.description = t.text();
    else if (t.code == 302) state.current = t.text();
  }
  // One run per layer, each opened by a 330.
  std::unordered_map<HandleKey, std::size_t> positions;
  while (i < tags.size()) {
    const std::size_t open = i;
    std::size_t end = i + 1;
    while (end < tags.size() && tags[end].code != 330) ++end;
    const std::span<const dxf::DxfTag> run = tags.subspan(open + 1, end - open - 1);
    i = end;
    // Keyed as every handle of the import, so "01A" and "1A" name one layer and give one entry.
    HandleKey key(tags[open].text());
    if (auto seen = positions.find(key); seen != positions.end()) {
      doc::Layer& entry = state.layers[seen->second];
      // The groups are applied to a copy, so that the existing entry is still intact if the new
      // one turns out too large. A repeated layer builds on its earlier entry, not on the
      // drawing's layer.
      doc::Layer updated = entry;
      apply_layer_run(run, updated, resolvers, colour_dependent);
      const std::uint64_t old_cost = layer_state_entry_cost(entry);
      const std::uint64_t new_cost = layer_state_entry_cost(updated);
      // The old entry's cost is given back before the new one is charged, and the sum is capped so
      // it cannot overflow. With 5 left, an entry growing from 123 to 130 is refused, since 128 is
      // too little.
      const std::uint64_t refunded = budget > UINT64_MAX - old_cost ? UINT64_MAX : budget + old_cost;
      // When the changed entry does not fit, the entry read before stays,
      // still paid for (a refund would leave a kept entry unpaid), and reading stops.
      if (new_cost > refunded) break;
      budget = refunded - new_cost;
      entry = std::move(updated);
      continue;
    }
    auto layer = resolvers.layer_for_handle(key);
    // A handle that leads to no layer of the drawing is skipped at no cost, and the following runs
    // are still read.
    if (!layer) continue;
    apply_layer_run(run, *layer, resolvers, colour_dependent);
    const std::uint64_t cost = layer_state_entry_cost(*layer);
    if (budget < cost) break;
    budget -= cost;
    // The size before the push is the new entry's index. Positions are stored rather than pointers
    // because the vector may reallocate as it grows.
    positions.emplace(std::move(key), state.layers.size());
    state.layers.push_back(std::move(*layer));
  }
  return state;
}

void apply_layer_states(const ObjectsContext& objects, doc::Drawing& drawing, const ImportReferences& refs,
                        const LayerStateReader& reader) {
  std::vector<doc::LayerState> states;
  const std::unordered_set<HandleKey> layer_state_dictionaries =
      find_layer_states_dictionaries(objects.entry_names);

  if (!layer_state_dictionaries.empty()) {
    const LayerStateResolvers resolvers(drawing, refs);
    const doc::HeaderValue* mode = drawing.header.get("PSTYLEMODE");
    // A missing PSTYLEMODE counts as colour-dependent; only a value that reads as 0 turns this
    // off.
    const bool colour_dependent = !(mode && mode->as_int() == 0);
    // A dictionary entry alone is not enough: the XRECORD must also name one of these dictionaries
    // as its owner.
    auto owned_by_dictionary = [&](const TagList& tags) {
      const auto owner = owner_handle(tags);
      return owner && layer_state_dictionaries.contains(*owner);
    };
    // First pass: the name of the first entry and the tags of the last entry per key.
    std::unordered_map<std::string, std::string> names;
    std::unordered_map<std::string, const TagList*> tags_by_key;
    for (const auto& [dictionary, entry] : objects.dictionary_entries) {
      if (!layer_state_dictionaries.contains(dictionary)) continue;
      auto name = objects.entry_names.find(entry);
      auto xrecord = objects.xrecords.find(entry);
      if (name == objects.entry_names.end() || xrecord == objects.xrecords.end()) continue;
      if (!owned_by_dictionary(xrecord->second)) continue;
      const std::string key = ascii_lowercase(name->second);
      // Keys ignore case, so entries "Plan" and then "PLAN" yield one state, spelled "Plan" but
      // filled from the tags of "PLAN".
      names.try_emplace(key, name->second);
      tags_by_key[key] = &xrecord->second;
    }
    // Second pass, in file order of the XRECORDs.
    std::unordered_set<std::string> seen;
    std::uint64_t budget = kLayerStateByteBudget;
    for (const HandleKey& handle : objects.xrecord_order) {
      auto xrecord = objects.xrecords.find(handle);
      auto name = objects.entry_names.find(handle);
      if (xrecord == objects.xrecords.end() || name == objects.entry_names.end()) continue;
      if (states.size() >= kMaxLayerStates) break;
      if (!owned_by_dictionary(xrecord->second)) continue;
      const std::string key = ascii_lowercase(name->second);
      // A state takes the place of the first XRECORD with its key, even though its tags may come
      // from another one.
      if (!seen.insert(key).second) continue;
      auto n = names.find(key);
      auto t = tags_by_key.find(key);
      // The fallbacks serve an XRECORD that is owned by such a dictionary but was not recorded
      // under its key in the first pass.
      const std::string& state_name = n != names.end() ? n->second : name->second;
      const TagList& tags = t != tags_by_key.end() ? *t->second : xrecord->second;
      states.push_back(reader(state_name, tags, resolvers, colour_dependent, budget));
    }
  }
  // The program's own payload adds the states whose exact names are new. Its
  // text is the XRECORD named VORN_LAYERSTATES (else TOLVERIN_LAYERSTATES), as
  // for every payload variable the header pass reads.
  if (const auto text = own_entry_text(objects, "LAYERSTATES")) {
    if (auto decoded = parse_layer_states_payload(*text)) {
      // Names are compared exactly here, unlike the lower-case keys above, so a payload state
      // "plan" can stand beside "Plan". Inserting each name also drops repeats within the payload.
      std::unordered_set<std::string> names = layer_state_name_set(states);
      for (doc::LayerState& s : *decoded) {
        if (states.size() >= kMaxLayerStates) break;
        if (!names.insert(s.name).second) continue;
        states.push_back(std::move(s));
      }
    }
  }
  // Replaces the whole list, so a drawing with no states found ends up with an empty one.
  drawing.layer_states = std::move(states);
}

}  // namespace vorn::io
