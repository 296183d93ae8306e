// The SCALE object: an annotation scale. Only its own groups are kept; the
// flag word, subclass markers, application groups and extended data are
// dropped.
#include "io/dxf/reader/section_reader/object_pair_values.h"
#include "io/dxf/reader/section_reader/object_sub_readers.h"

namespace kestrand {

CadResult<Scale> read_scale_object(DxfPairStream& stream) {
  Scale scale;
  scale.name = "1:1";
  scale.unit_scale = true;
  while (true) {
    const std::optional<DxfPair> pair = KESTRAND_TRY(next_object_pair(stream));
    if (!pair) return scale;
    switch (pair->code) {
      case 5:
        if (const auto handle = strict_handle(*pair)) scale.common.handle = *handle;
        break;
      case 140:
        if (const auto value = pair_as_real(*pair)) scale.paper_units = *value;
        break;
      case 141:
        if (const auto value = pair_as_real(*pair)) scale.drawing_units = *value;
        break;
      case 290:
        if (const auto value = pair->value.as_bool()) scale.unit_scale = *value;
        break;
      case 300: scale.name = pair->text; break;
      // Every owner pair replaces the last, those of an application group too.
      case 330:
        if (const auto handle = strict_handle(*pair)) scale.common.owner = *handle;
        break;
      default: break;
    }
  }
}

}  // namespace kestrand
