// Named constructors of the symbol-table records.
#include "tables/records.h"

#include <utility>

namespace kestrand {

// The name is taken by value and moved in, so passing an rvalue costs no string copy. Other fields
// keep what default construction gives them; LayerRecord, VPortRecord and DimStyleRecord follow
// this pattern.
BlockRecord BlockRecord::named(std::string name) {
  BlockRecord record;
  record.name = std::move(name);
  return record;
}

LayerRecord LayerRecord::named(std::string name) {
  LayerRecord record;
  record.name = std::move(name);
  return record;
}

VPortRecord VPortRecord::named(std::string name) {
  VPortRecord record;
  record.name = std::move(name);
  return record;
}

DimStyleRecord DimStyleRecord::named(std::string name) {
  DimStyleRecord record;
  record.name = std::move(name);
  return record;
}

}  // namespace kestrand
