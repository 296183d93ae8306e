// Default objects of a new document, also used by the readers and writers.
#pragma once

#include <cstdint>
#include <string>

#include "kestrand/objects/cad_object.h"

namespace kestrand {

// MLINESTYLE "Standard": two elements at offsets 0.5 and -0.5, "BYLAYER",
// colour ByLayer, angles pi/2; handle and owner 0.
MLineStyle standard_mlinestyle();
// A LAYOUT with the values of a new document's layouts.
Layout default_layout(std::string name, uint64_t handle, uint64_t owner, uint64_t block_record, int16_t flags,
                      int16_t tab_order);

}  // namespace kestrand
