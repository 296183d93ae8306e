// Document services: attribute and material data restored from extension
// records.
#include <algorithm>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "document/builder_helpers.h"
#include "document/cad_document.h"
#include "document/new_document.h"
#include "tables/name_key.h"

namespace kestrand {

namespace {

// Copies data kept in extension records back into the attributes and materials it belongs to. The
// first pass restores attribute tags, the second gathers advanced settings and two-colour maps by
// dictionary handle, and the third writes them into the materials that name those dictionaries.
// The position in this array is the channel number used in both later passes and the index into a
// material's channels, so the order must not change.
constexpr const char* kChannelNames[7] = {"DIFFUSE", "SPECULAR", "REFLECTION", "OPACITY",
                                          "BUMP",    "REFRACTION", "NORMAL"};

// Accepts the three integer types a colour item may hold and widens them to 32 bits; an item of
// another type gives no value.
std::optional<int32_t> color_item_value(const DataItem& item) {
  if (const auto* byte = std::get_if<uint8_t>(&item.value)) return *byte;
  if (const auto* int32 = std::get_if<int32_t>(&item.value)) return *int32;
  if (const auto* int16 = std::get_if<int16_t>(&item.value)) return static_cast<int32_t>(*int16);
  return std::nullopt;
}

// Reads the items twice: the checker mark may stand anywhere in the record, so it is looked for
// before any colour is taken.
std::optional<ProceduralMap> checker_map(const XRecord& record) {
  bool checker = false;
  for (const DataItem& item : record.items) {
    const auto* text = std::get_if<std::string>(&item.value);
    if (item.code == 301 && text && vorn::equals_ignoring_ascii_case(*text, "checker")) checker = true;
  }
  if (!checker) return std::nullopt;
  // A 300 item selects where the following 420 colours go. The sequence "map1", 420 = 10, "map2",
  // 420 = 20 gives first 10 and second 20. Colours before the first map name or after "mapper" are
  // ignored, and a later colour in the same section replaces the earlier one.
  bool armed = false;
  int slot = 0;
  std::optional<int32_t> colors[2];
  for (const DataItem& item : record.items) {
    if (item.code == 300) {
      const auto* text = std::get_if<std::string>(&item.value);
      if (text == nullptr) continue;
      if (vorn::equals_ignoring_ascii_case(*text, "map1")) {
        armed = true;
        slot = 0;
      } else if (vorn::equals_ignoring_ascii_case(*text, "map2")) {
        armed = true;
        slot = 1;
      } else if (vorn::equals_ignoring_ascii_case(*text, "mapper")) {
        armed = false;
      }
    } else if (item.code == 420 && armed) {
      if (auto value = color_item_value(item)) colors[slot] = *value;
    }
  }
  // A map with one colour is not usable, so both must have been found.
  if (!colors[0] || !colors[1]) return std::nullopt;
  ProceduralMap map;
  map.first.value = *colors[0];
  map.second.value = *colors[1];
  return map;
}

}  // namespace

void CadDocument::restore_extension_record_data() {
  const std::vector<uint64_t> keys = objects.sorted_keys();

  // Pass 1: attribute tags kept under "ACAD_MLATT".
  std::unordered_map<uint64_t, std::string> tags;
  collect_mlatt_texts(objects, objects, tags);
  // Without tags the entities are left alone, which spares make_entity_unique for the whole list.
  if (!tags.empty()) {
    for (SharedEntity& slot : entities) {
      CadEntity& entity = make_entity_unique(slot);
      if (auto* insert = entity.get_if<Insert>()) {
        // Attributes live inside their insert and are matched by their own handles, not by that of
        // the insert.
        for (Attrib& attribute : insert->attributes) {
          auto it = tags.find(attribute.common.handle);
          if (it != tags.end()) attribute.tag = it->second;
        }
      } else if (auto* definition = entity.get_if<AttDef>()) {
        auto it = tags.find(definition->common.handle);
        if (it != tags.end()) definition->tag = it->second;
      }
    }
  }

  // Pass 2: advanced settings and two-colour procedural maps.
  std::unordered_map<uint64_t, std::vector<DataItem>> advanced;
  collect_advmaterial_records(objects, objects, advanced);
  // Keyed by dictionary handle and channel, as a material is later matched through its extension
  // dictionary.
  std::map<std::pair<uint64_t, int>, ProceduralMap> procedural;
  // Every dictionary is scanned, whoever owns it. Maps from one that no material names are simply
  // not picked up in the third pass.
  for (uint64_t key : keys) {
    const auto* dictionary = objects.find_as<Dictionary>(key);
    if (dictionary == nullptr || dictionary->entries.empty()) continue;
    for (int channel = 0; channel < 7; ++channel) {
      const DictionaryEntry* entry = first_dictionary_entry_named(*dictionary, kChannelNames[channel]);
      if (entry == nullptr) continue;
      const auto* record = objects.find_as<XRecord>(entry->handle);
      if (record == nullptr || record->items.empty()) continue;
      if (auto map = checker_map(*record)) procedural[{key, channel}] = *map;
    }
  }

  // Pass 3: materials.
  if (advanced.empty() && procedural.empty()) return;
  for (uint64_t key : keys) {
    const auto* material = objects.find_as<Material>(key);
    if (material == nullptr || !material->common.extension_dictionary) continue;
    const uint64_t dictionary_handle = *material->common.extension_dictionary;
    auto advanced_it = advanced.find(dictionary_handle);
    bool has_map = false;
    for (int channel = 0; channel < 7 && !has_map; ++channel) has_map = procedural.count({dictionary_handle, channel});
    // Materials with nothing to restore are skipped before mutable access is asked for.
    if (advanced_it == advanced.end() && !has_map) continue;
    Material& changed = *objects.find_mut_as<Material>(key);
    if (advanced_it != advanced.end()) {
      changed.has_advanced_settings = true;
      // A value is taken only when its stored type fits its code; otherwise the field keeps what
      // it had.
      for (const DataItem& item : advanced_it->second) {
        const auto* int16 = std::get_if<int16_t>(&item.value);
        const auto* flag = std::get_if<bool>(&item.value);
        const auto* real = std::get_if<double>(&item.value);
        switch (item.code) {
          case 270: if (int16) changed.value_270 = *int16; break;
          case 272: if (int16) changed.value_272 = *int16; break;
          case 273: if (int16) changed.value_273 = *int16; break;
          case 290: if (flag) changed.value_290 = *flag; break;
          case 293: if (flag) changed.value_293 = *flag; break;
          // Codes 460 to 463 are scaled down by 100, so a stored 50.0 becomes 0.5; 464 is taken
          // unscaled.
          case 460: if (real) changed.value_460 = *real / 100.0; break;
          case 461: if (real) changed.value_461 = *real / 100.0; break;
          case 462: if (real) changed.value_462 = *real / 100.0; break;
          case 463: if (real) changed.value_463 = *real / 100.0; break;
          case 464: if (real) changed.value_464 = *real; break;
          default: break;
        }
      }
    }
    for (int channel = 0; channel < 7; ++channel) {
      auto it = procedural.find({dictionary_handle, channel});
      if (it != procedural.end()) changed.channels[static_cast<size_t>(channel)].procedural = it->second;
    }
  }
}

}  // namespace kestrand
