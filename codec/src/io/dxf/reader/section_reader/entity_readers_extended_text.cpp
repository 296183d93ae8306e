// The text-like extended entities: reactive text (RTEXT), arc-aligned text
// (ARCALIGNEDTEXT) and the position marker (POSITIONMARKER or
// GEOPOSITIONMARKER) with its embedded MTEXT label.
#include <optional>
#include <string>
#include <utility>

#include "io/dxf/reader/section_reader/entity_extended.h"
#include "io/dxf/reader/section_reader/entity_reader_loop.h"
#include "kestrand/core/angle_units.h"

namespace kestrand {
namespace {

// These three helpers replace an unreadable value with 0 or false, so a bad pair never stops the
// entity; a field that needs another fallback calls pair_as_real or its siblings itself.
double extended_text_real(const DxfPair& pair) { return pair_as_real(pair).value_or(0.0); }
std::int16_t extended_text_short(const DxfPair& pair) { return pair_as_int16(pair).value_or(0); }
bool extended_text_flag(const DxfPair& pair) { return extended_text_short(pair) != 0; }

// Group 90 of an arc-aligned text: an integer of -2^31..2^32-1 keeps its low
// 32 bits; anything else, a boolean included, is 0.
std::int32_t packed_color_value(const DxfPair& pair) {
  // 4294967295 has the low bits 0xFFFFFFFF and becomes -1, and 3221225472 (0xC0000000) becomes
  // -1073741824, while -5 stays -5. 4294967296 is out of range and gives 0.
  const std::optional<std::int64_t> value = pair.value.as_int();
  if (!value || *value < -2147483648LL || *value > 4294967295LL) return 0;
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(*value & 0xFFFFFFFFLL));
}

}  // namespace

// Single values are stored as their pairs arrive, so a repeated code leaves its last value.
// Coordinates arrive one axis per pair, so the two points gather in accumulators and are settled
// only after the loop.
CadResult<ExtendedRText> read_rtext_payload(DxfPairStream& stream, CadEntityCommon& common) {
  ExtendedRText text;
  PointAccumulator insertion;
  PointAccumulator normal;
  KESTRAND_TRY(read_extended_entity_pairs(stream, common, [&](const DxfPair& pair) {
    switch (pair.code) {
      case 1: text.contents = pair.text; return true;
      case 7: text.style_name = pair.text; return true;
      case 40: text.height = extended_text_real(pair); return true;
      case 50: text.rotation = extended_text_real(pair); return true;  // kept as read
      case 70: text.flags = extended_text_short(pair); return true;
      case 10: case 20: case 30: return insertion.accept(pair);
      case 210: case 220: case 230: return normal.accept(pair);
      // The marker is taken without looking at its text, so the codes above mean the same under
      // every marker.
      case 100: return true;
      default: return false;
    }
  }));
  // An incomplete insertion point falls back to a default vector, and an incomplete normal to the
  // Z axis.
  text.insertion_point = insertion.finish().value_or(Vector3{});
  text.normal = normal.finish().value_or(Vector3{0.0, 0.0, 1.0});
  return text;
}

// Works like the RTEXT reader: one flat switch with no regard to markers, then the center and
// normal settled at the end. The numbered shorts and flags go into two small arrays whose index
// follows record order, not the code.
CadResult<ExtendedArcAlignedText> read_arc_aligned_text_payload(DxfPairStream& stream, CadEntityCommon& common) {
  ExtendedArcAlignedText text;
  PointAccumulator center;
  PointAccumulator normal;
  KESTRAND_TRY(read_extended_entity_pairs(stream, common, [&](const DxfPair& pair) {
    switch (pair.code) {
      case 1: text.text = pair.text; return true;
      case 2: text.font_name = pair.text; return true;
      case 3: text.bigfont_name = pair.text; return true;
      case 7: text.style_name = pair.text; return true;
      case 10: case 20: case 30: return center.accept(pair);
      case 210: case 220: case 230: return normal.accept(pair);
      case 40: text.radius = extended_text_real(pair); return true;
      // The one real here that falls back to 1.0: a width factor of 0 would squeeze the glyphs to
      // nothing.
      case 41: text.width_factor = pair_as_real(pair).value_or(1.0); return true;
      case 42: text.text_height = extended_text_real(pair); return true;
      case 43: text.character_spacing = extended_text_real(pair); return true;
      case 44: text.offset_from_arc = extended_text_real(pair); return true;
      case 45: text.right_offset = extended_text_real(pair); return true;
      case 46: text.left_offset = extended_text_real(pair); return true;
      // Both angles are turned from degrees into radians, so 90 is stored as about 1.5708; the
      // RTEXT rotation above is not converted.
      case 50: text.start_angle = extended_text_real(pair) * kRadiansPerDegree; return true;
      case 51: text.end_angle = extended_text_real(pair) * kRadiansPerDegree; return true;
      case 330: text.arc_handle = parse_hex_u64(pair.text); return true;
      case 90: text.color = packed_color_value(pair); return true;
      // Shorts 71, 72, 73, 77, 78 and flags 70, 74, 75, 76, 79, 280, in
      // record order.
      case 71: text.values[0] = extended_text_short(pair); return true;
      case 72: text.values[1] = extended_text_short(pair); return true;
      case 73: text.values[2] = extended_text_short(pair); return true;
      case 77: text.values[3] = extended_text_short(pair); return true;
      case 78: text.values[4] = extended_text_short(pair); return true;
      // Any nonzero short sets a flag, so 2 reads as true just like 1, and an unreadable value
      // clears it.
      case 70: text.flags[0] = extended_text_flag(pair); return true;
      case 74: text.flags[1] = extended_text_flag(pair); return true;
      case 75: text.flags[2] = extended_text_flag(pair); return true;
      case 76: text.flags[3] = extended_text_flag(pair); return true;
      case 79: text.flags[4] = extended_text_flag(pair); return true;
      case 280: text.flags[5] = extended_text_flag(pair); return true;
      case 100: return true;
      default: return false;
    }
  }));
  text.center = center.finish().value_or(Vector3{});
  text.normal = normal.finish().value_or(Vector3{0.0, 0.0, 1.0});
  return text;
}

// The same code means different things in the marker and in its label (40 is a radius or a text
// height, 1 is notes or label text), so each 100 pair selects the section that interprets the
// pairs after it. The label is built on the side and attached only if its marker was seen.
CadResult<ExtendedPositionMarker> read_position_marker_payload(DxfPairStream& stream, CadEntityCommon& common) {
  enum class Section : std::uint8_t { Other, Marker, Label };
  ExtendedPositionMarker marker;
  MText label;
  bool label_present = false;
  // These two flags live outside the lambda so that they last across pairs, and a new 100 pair
  // does not reset them.
  bool first_40_seen = false;
  bool first_290_seen = false;
  Section section = Section::Other;
  PointAccumulator position;
  PointAccumulator label_insertion;
  PointAccumulator label_normal;
  KESTRAND_TRY(read_extended_entity_pairs(stream, common, [&](const DxfPair& pair) {
    if (pair.code == 100) {
      // An unknown marker selects Other, where pairs are reported as not taken until a known
      // marker comes.
      section = pair.text == "AcDbGeoPositionMarker"     ? Section::Marker
                : pair.text == "AcDbMTextObjectEmbedded" ? Section::Label
                                                          : Section::Other;
      // Once the label's marker came, the label stays whatever follows.
      label_present = label_present || section == Section::Label;
      return true;
    }
    if (section == Section::Marker) {
      switch (pair.code) {
        case 10: case 20: case 30: return position.accept(pair);
        case 1: marker.notes = pair.text; return true;
        // Files hold the landing gap as a second 40 after the radius, not as a 41.
        case 40:
          (first_40_seen ? marker.landing_gap : marker.radius) = extended_text_real(pair);
          // With 40 = 1.5 and then 40 = 0.25, the radius is 1.5 and the landing gap 0.25. A third
          // 40 would replace the gap, never the radius.
          first_40_seen = true;
          return true;
        case 90: marker.value_90 = pair_as_int32(pair).value_or(0); return true;
        // Keeps the low eight bits: 257 is stored as 1 and -1 as 255.
        case 280: marker.value_280 = static_cast<std::uint8_t>(extended_text_short(pair) & 0xFF); return true;
        case 290:
          // The first 290 fills flags[0]; the second and later ones fill flags[1].
          marker.flags[first_290_seen ? 1 : 0] = extended_text_flag(pair);
          first_290_seen = true;
          return true;
        default: return false;
      }
    }
    if (section == Section::Label) {
      switch (pair.code) {
        case 10: case 20: case 30: return label_insertion.accept(pair);
        case 210: case 220: case 230: return label_normal.accept(pair);
        case 1: label.text = pair.text; return true;
        case 7: label.style_name = pair.text; return true;
        case 40: label.height = extended_text_real(pair); return true;
        case 41: label.reference_width = extended_text_real(pair); return true;
        default: return false;
      }
    }
    return false;
  }));
  // Settled before the label, which uses this position when it has no complete insertion point of
  // its own.
  marker.position = position.finish().value_or(Vector3{});
  // A label marker with no pairs after it still yields a label, with the defaults set here;
  // without the marker embedded_mtext is left alone.
  if (label_present) {
    label.insertion_point = label_insertion.finish().value_or(marker.position);
    label.normal = label_normal.finish().value_or(Vector3{0.0, 0.0, 1.0});
    marker.embedded_mtext = std::move(label);
  }
  return marker;
}

}  // namespace kestrand
