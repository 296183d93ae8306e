// The LAYOUTPRINTCONFIG record, kept as an extended entity whose only own
// value is the flag word of group 93.
#include "io/dxf/reader/section_reader/common_pairs.h"
#include "io/dxf/reader/section_reader/object_pair_values.h"
#include "io/dxf/reader/section_reader/object_sub_readers.h"

namespace kestrand {

CadResult<ExtendedEntity> read_layout_print_config(DxfPairStream& stream) {
  ExtendedEntity entity;
  ExtendedLayoutPrintConfig config;
  while (true) {
    const std::optional<DxfPair> pair = KESTRAND_TRY(next_object_pair(stream));
    if (!pair) break;
    if (pair->code == 93) {
      config.value_93 = pair_as_int16(*pair).value_or(0);
    } else if (pair->code != 100) {
      // Layer, colour, line weight and the other common groups; anything
      // else is dropped.
      (void)KESTRAND_TRY(read_common_entity_pair(stream, *pair, entity.common));
    }
  }
  entity.payload = std::move(config);
  return entity;
}

}  // namespace kestrand
