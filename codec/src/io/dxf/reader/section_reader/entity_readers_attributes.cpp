// ATTDEF and ATTRIB readers. The two share their groups but differ in a few:
// ATTDEF reads a prompt (3), holds its colour apart and leaves 370 to the
// common pairs; ATTRIB gives 3 to the common pairs and applies 62 and 370
// itself. Both read the field length (73) and the normal (210): an attribute's
// points lie in the OCS of its normal, so dropping a stored normal would put
// the text of an extruded or mirrored reference in the wrong place.
#include <algorithm>
#include <limits>
#include <string_view>

#include "io/dxf/reader/section_reader/entity_reader_loop.h"
#include "io/dxf/reader/section_reader/entity_readers.h"

namespace kestrand {
namespace {

// "\P" paragraph breaks plus one, held at the count type's largest value so
// that a text with more lines than the type holds never wraps to a small count.
template <class Count>
Count line_count_of(std::string_view text) {
  std::size_t breaks = 0;
  for (std::size_t at = text.find("\\P"); at != std::string_view::npos; at = text.find("\\P", at + 2)) ++breaks;
  return static_cast<Count>(
      std::min<std::size_t>(breaks + 1, static_cast<std::size_t>(std::numeric_limits<Count>::max())));
}

// Reads the pairs of an ATTDEF (Record = AttDef) or an ATTRIB (Attrib) into
// `record`, which starts at the record's defaults.
template <class Record>
CadResult<void> read_attribute_pairs(DxfPairStream& stream, Record& record) {
  constexpr bool kDefinition = std::is_same_v<Record, AttDef>;
  const std::string_view marker = kDefinition ? "AcDbAttributeDefinition" : "AcDbAttribute";
  bool after_marker = false;
  bool tag_read = false;
  bool embedded_read = false;
  CadColor held_color = CadColor::by_layer();
  PointAccumulator insertion;
  PointAccumulator alignment;
  PointAccumulator normal;
  KESTRAND_TRY(read_entity_pairs(stream, record.common, [&](const DxfPair& pair) -> CadResult<bool> {
    switch (pair.code) {
      case 1: record.text = pair.text; return true;
      case 2:
        record.tag = pair.text;
        tag_read = true;
        return true;
      case 3:
        if constexpr (kDefinition) {
          record.prompt = pair.text;
          return true;
        }
        return false;
      case 7: record.style_name = pair.text; return true;
      case 8: record.common.layer = std::string_view(pair.text); return true;
      case 10: case 20: case 30: insertion.accept(pair); return true;
      case 11: case 21: case 31:
        if (!after_marker) alignment.accept(pair);
        return true;
      case 40: take_real(pair, record.height); return true;
      case 41: take_real(pair, record.width_factor); return true;
      case 50: take_degrees(pair, record.rotation); return true;
      case 51: take_degrees(pair, record.oblique_angle); return true;
      case 62:
        if (const auto color = color_of_pair(pair)) {
          if constexpr (kDefinition) {
            held_color = *color;
          } else {
            record.common.color = *color;
          }
        }
        return true;
      case 70:
        if (const auto flags = pair_as_int16(pair)) record.set_attribute_flags(*flags);
        return true;
      case 71:
        if (const auto value = pair_as_int16(pair)) {
          if (!after_marker) {
            record.generation_flags = *value;
          } else {
            record.mtext_flag = *value == 2 || *value == 4 ? static_cast<std::uint8_t>(*value) : 0;
            if constexpr (!kDefinition) record.is_multiline = record.mtext_flag != 0;
          }
        }
        return true;
      case 72:
        if (const auto value = pair_as_int16(pair); value && !after_marker) {
          record.horizontal_alignment = *value >= 0 && *value <= 5 ? static_cast<std::uint8_t>(*value) : 0;
        }
        return true;
      case 73:
        if (const auto length = pair_as_int16(pair)) record.field_length = *length;
        return true;
      case 74:
        if (const auto value = pair_as_int16(pair)) {
          record.vertical_alignment = *value >= 0 && *value <= 3 ? static_cast<std::uint8_t>(*value) : 0;
        }
        return true;
      case 100:
        if (pair.text == marker) after_marker = true;
        return true;
      case 101: {
        MText embedded = KESTRAND_TRY(read_embedded_mtext(stream));
        if (!embedded.text.empty()) record.text = embedded.text;
        record.embedded_mtext = std::move(embedded);
        embedded_read = true;
        if constexpr (!kDefinition) record.is_multiline = true;
        return true;
      }
      case 210: case 220: case 230: normal.accept(pair); return true;
      case 280:
        if (const auto value = pair_as_int16(pair); value && tag_read) record.lock_position = *value != 0;
        return true;
      case 370:
        if constexpr (!kDefinition) {
          if (const auto weight = line_weight_of_pair(pair)) record.common.line_weight = *weight;
          return true;
        }
        return false;
      default: return false;
    }
  }));
  store_point(insertion, record.insertion_point);
  store_point(alignment, record.alignment_point);
  store_point(normal, record.normal);
  if constexpr (kDefinition) {
    merge_held_color(record.common, held_color);
    record.is_multiline = embedded_read || record.mtext_flag != 0;
  }
  record.line_count = line_count_of<decltype(record.line_count)>(record.text);
  return {};
}

}  // namespace

CadResult<AttDef> read_attdef(DxfPairStream& stream) {
  AttDef attdef;
  attdef.height = 0.0;  // an ATTDEF without group 40 has no height
  KESTRAND_TRY(read_attribute_pairs(stream, attdef));
  return attdef;
}

CadResult<Attrib> read_attrib(DxfPairStream& stream) {
  Attrib attrib = Attrib::make(std::string(), std::string());
  KESTRAND_TRY(read_attribute_pairs(stream, attrib));
  return attrib;
}

}  // namespace kestrand
