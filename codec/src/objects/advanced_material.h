// The "ADVMATERIAL" record in a material's extension dictionary: which
// material it belongs to and its entries refreshed from that material's
// advanced settings, for the writers that put the record out.
#pragma once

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

// The xrecord's own entries with the material's ten advanced values put in:
// each replaces the first entry of its code, or is appended when no entry has
// it.
std::vector<DataItem> advanced_material_xrecord_values(const std::vector<DataItem>& own,
                                                       const Material& material);

}  // namespace kestrand
