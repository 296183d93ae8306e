/*
 * Reads one entity of the listed custom types without interpreting its body. The reader takes
 * pairs until the next 0 pair or the end of the stream. Layer, colour, line weight and common
 * entity data go into the typed fields, and the rest is kept in order, each with the subclass
 * marker then in force. The name check compares exactly, so it needs a name that has already been
 * folded to upper case.
 */
#include "io/dxf/reader/section_reader/entity_custom_record.h"

#include <array>
#include <utility>

#include "io/dxf/reader/section_reader/common_pairs.h"
#include "io/dxf/reader/section_reader/group_values.h"
#include "io/dxf/reader/section_reader/object_kept_pairs.h"
#include "vorn/base/text.h"

namespace kestrand {

// Folds to upper case byte by byte. The two special letters shrink from two bytes to one, so the
// result can be shorter than the input: C5 BF becomes a single S.
std::string upper_case_record_name(std::string_view type_name) {
  std::string upper;
  upper.reserve(type_name.size());
  for (std::size_t i = 0; i < type_name.size(); ++i) {
    const char c = type_name[i];
    // U+0131 (dotless i, C4 B1) and U+017F (long s, C5 BF) upper-case to I and S.
    if (c == '\xC4' && i + 1 < type_name.size() && type_name[i + 1] == '\xB1') {
      upper.push_back('I');
      ++i;
    } else if (c == '\xC5' && i + 1 < type_name.size() && type_name[i + 1] == '\xBF') {
      upper.push_back('S');
      ++i;
    } else {
      upper.push_back(vorn::ascii_upper(c));
    }
  }
  return upper;
}

bool is_custom_record_entity_name(std::string_view upper_name) {
  static constexpr std::array<std::string_view, 6> kNames = {
      "WALL", "MCSDBOBJECT", "NOTEPOSITION", "SPDSLEVELMARK", "SPDSRELATIONMARK", "ACAD_PROXY_ENTITY_WRAPPER"};
  for (const std::string_view name : kNames) {
    if (name == upper_name) return true;
  }
  return false;
}

CadResult<ExtendedEntity> read_custom_record_entity(DxfPairStream& stream, std::string_view type_name) {
  ExtendedEntity entity;
  ExtendedNamed record;
  std::string marker;
  while (true) {
    PairResult next = stream.next_group_pair();
    if (!next.ok()) return std::move(next).error();
    if (!next.value()) break;
    DxfPair& pair = *next.value();
    if (pair.code == 0) {
      // The 0 pair opens the next record, so it goes back to the stream for whoever reads that
      // record.
      stream.push_back(std::move(pair));
      break;
    }
    switch (pair.code) {
      case 8: entity.common.layer = SharedName(pair.text); continue;
      case 62: {
        // Only a 16-bit integer or a boolean names a colour; anything else is ByLayer.
        const std::optional<std::int16_t> number = pair_as_int16(pair);
        entity.common.color = number ? cad_color_from_number(*number) : CadColor::by_layer();
        continue;
      }
      case 370:
        if (const std::optional<std::int16_t> number = pair_as_int16(pair)) {
          entity.common.line_weight = line_weight_from_number(*number);
        }
        continue;
      case 100: marker = pair.text; continue;
      default: break;
    }
    // Common codes are tried before the first marker and under AcDbEntity. Under a later marker
    // the same code may mean something else, so it is kept raw. Codes 8, 62 and 370 were already
    // taken above under every marker.
    if (marker.empty() || marker == "AcDbEntity") {
      CadResult<bool> taken = read_common_entity_pair(stream, pair, entity.common);
      if (!taken.ok()) return std::move(taken).error();
      if (taken.value()) continue;
    }
    record.values.push_back(unknown_group_value_from_pair(marker, pair));
  }
  record.name = std::string(type_name);
  record.class_name = std::string(class_name_of_type_name(upper_case_record_name(type_name)));
  entity.payload = std::move(record);
  return entity;
}

}  // namespace kestrand
