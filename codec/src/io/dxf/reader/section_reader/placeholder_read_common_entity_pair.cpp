/*
 * Applies one pair to the common entity fields and tells the caller by the returned flag whether
 * the code was one of its own, even when the value could not be read and the field stays as it
 * was.
 */
#include "io/dxf/reader/section_reader/placeholder_read_common_entity_pair.h"

#include "io/dxf/reader/section_reader/placeholder_group_values.h"

namespace kestrand {

// Only the groups the entity tests lean on: 5, 8, 62, 330, 370 and 420.
CadResult<bool> read_common_entity_pair(DxfPairStream&, const DxfPair& pair, CadEntityCommon& common) {
  switch (pair.code) {
    case 5:
      if (const auto h = pair_as_handle(pair)) common.handle = *h;
      return true;
    case 8: common.layer = SharedName(pair.text); return true;
    case 62:
      if (const auto n = pair_as_int16(pair)) common.color = cad_color_from_number(*n);
      return true;
    case 330:
      if (const auto h = pair_as_handle(pair)) common.owner_handle = *h;
      return true;
    case 370:
      if (const auto n = pair_as_int16(pair)) common.line_weight = line_weight_from_number(*n);
      return true;
    case 420:
      // The range takes both signed and unsigned 32-bit spellings; the low 24 bits are kept, so -1
      // gives 0xFFFFFF. 62 writes the same field, so the later pair wins.
      if (const auto v = pair.value.as_int(); v && *v >= -2147483648LL && *v <= 4294967295LL) {
        common.color = CadColor::from_rgb24(static_cast<std::uint32_t>(*v) & 0xFFFFFFu);
      }
      return true;
    default: return false;
  }
}

}  // namespace kestrand
