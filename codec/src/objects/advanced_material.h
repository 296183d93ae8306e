// The "ADVMATERIAL" record in a material's extension dictionary: which
// material it belongs to and its entries refreshed from that material's
// advanced settings, for the writers that put the record out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "document/cad_document.h"

namespace kestrand {

// Whether the dictionary has an entry named "ADVMATERIAL" (ASCII case ignored)
// that names the xrecord.
bool find_advmaterial_entry(const Dictionary& dictionary, std::uint64_t xrecord);

// The MATERIAL whose advanced properties the xrecord carries: the xrecord is
// the "ADVMATERIAL" entry of a dictionary that is the extension dictionary of
// a material with settings of its own; null otherwise.
const Material* advanced_material_of(const CadDocument& document, const XRecord& xrecord);

// The same answers as advanced_material_of for every xrecord of one document,
// gathered in one pass over its objects so that a writer that puts out many
// xrecords makes one look-up for each instead of scanning the owner's entries
// and the objects. It holds pointers into the document's objects: build it
// for one write and drop it before the objects change.
class AdvancedMaterialIndex {
 public:
  explicit AdvancedMaterialIndex(const CadDocument& document);
  const Material* material_of(const XRecord& xrecord) const;

 private:
  struct PairHash {
    std::size_t operator()(const std::pair<std::uint64_t, std::uint64_t>& p) const noexcept {
      return std::hash<std::uint64_t>{}(p.first * 0x9E3779B97F4A7C15ull ^ p.second);
    }
  };
  // (dictionary key, handle) of every "ADVMATERIAL" entry.
  std::unordered_set<std::pair<std::uint64_t, std::uint64_t>, PairHash> m_entries;
  // Extension dictionary -> the material the object scan finds first for it.
  std::unordered_map<std::uint64_t, const Material*> m_materials;
};

// The xrecord's own entries with the material's ten advanced values put in:
// each replaces the first entry of its code, or is appended when no entry has
// it.
std::vector<DataItem> advanced_material_xrecord_values(const std::vector<DataItem>& own,
                                                       const Material& material);

}  // namespace kestrand
