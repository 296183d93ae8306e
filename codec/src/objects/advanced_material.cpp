/*
 * Ties an xrecord to its material through one dictionary, which owns the record and is the
 * extension dictionary of the material. The link is found either by scanning the document for one
 * record or from an index filled beforehand. Both ways apply the same tests, so a change to one
 * must be made in the other. Merging the material's values works on a copy of the record's
 * entries.
 */
#include "objects/advanced_material.h"

#include <algorithm>

#include "vorn/base/text.h"

namespace kestrand {

bool find_advmaterial_entry(const Dictionary& dictionary, std::uint64_t xrecord) {
  return std::any_of(dictionary.entries.begin(), dictionary.entries.end(),
                     [xrecord](const DictionaryEntry& e) {
                       return e.handle == xrecord && vorn::equals_ignoring_ascii_case(e.name, "ADVMATERIAL");
                     });
}

const Material* advanced_material_of(const CadDocument& document, const XRecord& xrecord) {
  const Dictionary* owner = document.objects.find_as<Dictionary>(xrecord.common.owner);
  if (owner == nullptr || !find_advmaterial_entry(*owner, xrecord.common.handle)) return nullptr;
  for (const auto& [handle, object] : document.objects) {
    const Material* material = object.as<Material>();
    // An empty extension_dictionary equals no owner handle. A material that fails the settings
    // test does not end the search, since a later one may share the dictionary.
    if (material != nullptr && material->common.extension_dictionary == xrecord.common.owner &&
        material->has_custom_settings()) {
      return material;
    }
  }
  return nullptr;
}

AdvancedMaterialIndex::AdvancedMaterialIndex(const CadDocument& document) {
  // One walk in the map's own order: the first material met for a dictionary
  // is the one the scan in advanced_material_of returns.
  for (const auto& [key, object] : document.objects) {
    if (const Dictionary* dictionary = object.as<Dictionary>()) {
      for (const DictionaryEntry& e : dictionary->entries) {
        if (vorn::equals_ignoring_ascii_case(e.name, "ADVMATERIAL")) m_entries.emplace(key, e.handle);
      }
    } else if (const Material* material = object.as<Material>()) {
      if (material->common.extension_dictionary && material->has_custom_settings()) {
        // emplace leaves an existing key alone, so the first material stays; assignment would let
        // the last one win.
        m_materials.emplace(*material->common.extension_dictionary, material);
      }
    }
  }
}

const Material* AdvancedMaterialIndex::material_of(const XRecord& xrecord) const {
  if (!m_entries.contains({xrecord.common.owner, xrecord.common.handle})) return nullptr;
  const auto found = m_materials.find(xrecord.common.owner);
  return found == m_materials.end() ? nullptr : found->second;
}

std::vector<DataItem> advanced_material_xrecord_values(const std::vector<DataItem>& own, const Material& m) {
  std::vector<DataItem> out = own;
  // The first four values are a hundred times larger in the record than in the material: 0.25 goes
  // out as 25.0.
  const DataItem advanced[] = {
      {460, m.value_460 * 100.0}, {461, m.value_461 * 100.0}, {462, m.value_462 * 100.0},
      {463, m.value_463 * 100.0}, {290, m.value_290},         {270, m.value_270},
      {464, m.value_464},         {293, m.value_293},         {272, m.value_272},
      {273, m.value_273},
  };
  for (const DataItem& item : advanced) {
    const auto found =
        std::find_if(out.begin(), out.end(), [&item](const DataItem& existing) { return existing.code == item.code; });
    // Replacing in place keeps the order of the record's entries; codes it lacks go to the end in
    // table order.
    if (found != out.end()) {
      *found = item;
    } else {
      out.push_back(item);
    }
  }
  return out;
}

}  // namespace kestrand
