// TEXT reader and the embedded MTEXT reader of attributes.
#include <cmath>

#include "io/dxf/reader/section_reader/entity_mtext_direction.h"
#include "io/dxf/reader/section_reader/entity_reader_loop.h"
#include "io/dxf/reader/section_reader/entity_readers.h"
#include "vorn/dxf/text_chunks.h"
#include "kestrand/core/angle_units.h"

namespace kestrand {

// Coordinates arrive as separate pairs, so points gather in accumulators during the loop and are
// stored once it has ended. The lambda answers true for a code it took and false for one it leaves
// to read_entity_pairs.
CadResult<Text> read_text_entity(DxfPairStream& stream) {
  Text text;
  PointAccumulator insertion;
  PointAccumulator alignment;
  // Any one of 11, 21 or 31 sets this; without them alignment_point is not assigned at all.
  bool alignment_given = false;
  PointAccumulator normal;
  KESTRAND_TRY(read_entity_pairs(stream, text.common, [&](const DxfPair& pair) {
    switch (pair.code) {
      case 1: text.text = pair.text; return true;
      case 7: text.style_name = pair.text; return true;
      case 8: text.common.layer = std::string_view(pair.text); return true;
      case 10: case 20: case 30: insertion.accept(pair); return true;
      case 11: case 21: case 31:
        alignment.accept(pair);
        alignment_given = true;
        return true;
      case 39: take_real(pair, text.thickness); return true;
      case 40: take_real(pair, text.height); return true;
      case 41: take_real(pair, text.width_factor); return true;
      case 50: take_degrees(pair, text.rotation); return true;
      case 51: take_degrees(pair, text.oblique_angle); return true;
      case 62:
        if (const auto color = color_of_pair(pair)) text.common.color = *color;
        return true;
      case 71:
        if (const auto flags = pair_as_int16(pair)) text.generation_flags = *flags;
        return true;
      case 72:
        if (const auto value = pair_as_int16(pair)) {
          // Values outside 0 to 5 fall back to 0, so a 6 reads as 0. A pair that gives no 16-bit
          // integer leaves the earlier value alone.
          text.horizontal_alignment = *value >= 0 && *value <= 5 ? static_cast<std::uint8_t>(*value) : 0;
        }
        return true;
      case 73:
        if (const auto value = pair_as_int16(pair)) {
          text.vertical_alignment = *value >= 0 && *value <= 3 ? static_cast<std::uint8_t>(*value) : 0;
        }
        return true;
      case 210: case 220: case 230: normal.accept(pair); return true;
      case 370:
        if (const auto weight = line_weight_of_pair(pair)) text.common.line_weight = *weight;
        return true;
      default: return false;
    }
  }));
  store_point(insertion, text.insertion_point);
  store_point(normal, text.normal);
  if (alignment_given) text.alignment_point = alignment.finish();
  return text;
}

// Pulls pairs straight from the stream instead of going through read_entity_pairs, so the codes it
// does not know are dropped here and never treated as common entity data. The end of the stream
// finishes the text normally; a read error is returned.
CadResult<MText> read_embedded_mtext(DxfPairStream& stream) {
  MText mtext;
  // Overrides the MText default, so a text without a 41 pair ends with width 0.
  mtext.reference_width = 0.0;
  PointAccumulator insertion;
  PointAccumulator x_axis;
  PointAccumulator normal;
  std::optional<double> rotation;  // set only by a real-typed 50 pair
  while (true) {
    PairResult next = stream.next_group_pair();
    if (!next.ok()) return std::move(next).error();
    if (!next.value()) break;
    DxfPair& pair = *next.value();
    if (pair.code == 0 || pair.code >= 1000) {
      // This pair starts the next entity or the extended data and belongs to the caller, which
      // would miss it if it were not put back.
      stream.push_back(std::move(pair));
      break;
    }
    switch (pair.code) {
      // Chunks are appended in stream order whichever of the two codes they carry, so a 1 does not
      // replace what earlier 3 pairs gave.
      case 1: case 3: vorn::dxf::append_text_chunk(mtext.text, pair.text); break;
      case 7: mtext.style_name = std::move(pair.text); break;
      case 10: case 20: case 30: insertion.accept(pair); break;
      case 11: case 21: case 31: x_axis.accept(pair); break;
      case 40: take_real(pair, mtext.height); break;
      case 41: mtext.reference_width = pair_as_real(pair).value_or(0.0); break;
      case 42: mtext.horizontal_width = pair_as_real(pair).value_or(0.0); break;
      case 43: mtext.vertical_height = pair_as_real(pair).value_or(0.0); break;
      case 44: take_real(pair, mtext.line_spacing_factor); break;
      case 46: {
        const std::optional<double> value = pair_as_real(pair);
        // A height of 0 is stored as no defined height, the same as an unreadable one.
        mtext.defined_height = value && *value != 0.0 ? value : std::nullopt;
        break;
      }
      case 50: {
        const std::optional<double> value = pair_as_real(pair);
        // Degrees become radians, so 90 gives about 1.5708. An unreadable later 50 clears a
        // rotation read before it.
        rotation = value ? std::optional<double>(*value * kRadiansPerDegree) : std::nullopt;
        break;
      }
      case 71: {
        const std::optional<std::int64_t> value = pair.value.as_int();
        // The range is checked on the wide integer before the cast: 260 would otherwise shrink to
        // 4 and pass as valid. Anything outside 1 to 9 becomes 1.
        mtext.attachment_point = value && *value >= 1 && *value <= 9 ? static_cast<std::uint8_t>(*value) : 1;
        break;
      }
      case 72: {
        const std::optional<std::int64_t> value = pair.value.as_int();
        mtext.drawing_direction = value && (*value == 3 || *value == 5) ? static_cast<std::uint8_t>(*value) : 1;
        break;
      }
      case 73:
        // Style 2 counts only when the pair holds an integer-typed value; any other readable value
        // gives 1.
        if (const auto value = pair_as_int16(pair)) mtext.line_spacing_style = *value == 2 && pair.value.is_int() ? 2 : 1;
        break;
      case 210: case 220: case 230: normal.accept(pair); break;
      default: break;
    }
  }
  store_point(insertion, mtext.insertion_point);
  store_point(normal, mtext.normal);
  // The direction can come from the X axis or from the rotation, so it is settled after the loop,
  // when both have their final values.
  settle_mtext_direction(mtext, x_axis.finish(), rotation);
  return mtext;
}

}  // namespace kestrand
