// ARC_DIMENSION and LARGE_RADIAL_DIMENSION reader: several groups mean
// something only under the subclass marker that precedes them.
#include "io/dxf/reader/section_reader/entity_reader_loop.h"
#include "io/dxf/reader/section_reader/entity_readers.h"
#include "kestrand/core/angle_units.h"

namespace kestrand {
namespace {

// Reads one dimension entity into a shared set of locals, then builds one of two record kinds from
// them. The type name is matched once, and that answer picks the type number and the final record,
// while the pair loop itself is the same for both kinds. Inside the loop the latest 100 pair
// decides whether a group such as 40, 70 or 71 is taken here or handed to the common pair reader.
// Points gather in accumulators and are resolved after the loop, since their coordinates arrive as
// separate pairs.
bool is_arc_dimension_name(std::string_view name) {
  constexpr std::string_view kName = "arc_dimension";
  if (name.size() != kName.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    // Folds ASCII letters only, so "Arc_Dimension" matches whatever the locale.
    if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != kName[i]) return false;
  }
  return true;
}

}  // namespace

CadResult<Dimension> read_arc_or_radial_dimension(DxfPairStream& stream, std::string_view type_name) {
  // Any other name is read as the large radial kind; no name is rejected.
  const bool arc = is_arc_dimension_name(type_name);
  CadEntityCommon common;
  DimensionData data;
  data.dimension_type = arc ? 8 : 9;
  std::string marker;
  PointAccumulator definition;
  PointAccumulator middle;
  PointAccumulator points[5];  // 13 to 17
  double value_40 = 0.0;
  double value_41 = 0.0;
  bool partial = false;
  bool has_leader = false;
  KESTRAND_TRY(read_entity_pairs(stream, common, [&](const DxfPair& pair) {
    const bool in_dimension = marker == "AcDbDimension";
    const bool in_arc = marker == "AcDbArcDimension";
    switch (pair.code) {
      case 100: marker = pair.text; return true;
      case 1:
        if (!in_dimension) return false;
        data.text = pair.text;
        return true;
      case 2: data.block_name = pair.text; return true;
      case 3: data.style_name = pair.text; return true;
      case 8: common.layer = std::string_view(pair.text); return true;
      case 10: case 20: case 30: definition.accept(pair); return true;
      case 11: case 21: case 31: middle.accept(pair); return true;
      case 40:
        // Both kinds share this slot: it ends up as the arc start or as the leader length.
        if (!in_arc && marker != "AcDbRadialDimensionLarge") return false;
        value_40 = pair_as_real(pair).value_or(0.0);
        return true;
      case 41:
        if (!in_arc) return false;
        value_41 = pair_as_real(pair).value_or(0.0);
        return true;
      case 42:
        if (!in_dimension) return false;
        data.measurement = pair_as_real(pair).value_or(0.0);
        return true;
      case 44:
        if (!in_dimension) return false;
        data.line_spacing_factor = pair_as_real(pair).value_or(1.0);
        return true;
      case 53:
        if (!in_dimension) return false;
        data.text_rotation = pair_as_real(pair).value_or(0.0) * kRadiansPerDegree;
        return true;
      case 70:
        if (in_dimension) {
          const auto value = pair.value.as_int();
          // The range test makes a value outside 16 bits count as unset, even if its bit 128 is
          // on.
          data.user_text_position = value && *value >= -32768 && *value <= 32767 && (*value & 128) != 0;
          // Bit 0 is kept as the inverse of the user position: 160 has bit 128 and clears it, 32
          // lacks it and sets it. The other bits stay.
          data.dwg_flags = static_cast<std::uint8_t>((data.dwg_flags & ~1u) | (data.user_text_position ? 0u : 1u));
          return true;
        }
        if (in_arc) {
          const auto value = pair_as_int16(pair);
          partial = value && *value != 0;
          return true;
        }
        return false;
      case 71:
        if (in_dimension) {
          const auto value = pair_as_int16(pair);
          // Unreadable values and those outside 1 to 9 become 5.
          data.attachment_point = value && *value >= 1 && *value <= 9 ? static_cast<std::uint8_t>(*value) : 5;
          return true;
        }
        if (in_arc) {
          const auto value = pair_as_int16(pair);
          has_leader = value && *value != 0;
          return true;
        }
        return false;
      case 72:
        if (!in_dimension) return false;
        data.line_spacing_style = pair_as_int16(pair).value_or(1);
        return true;
      case 210: data.normal.x = pair_as_real(pair).value_or(0.0); return true;
      case 220: data.normal.y = pair_as_real(pair).value_or(0.0); return true;
      case 230: data.normal.z = pair_as_real(pair).value_or(1.0); return true;
      default:
        // The last digit picks the point and the tens digit its coordinate: 15, 25 and 35 all give
        // index 2. Codes such as 18 or 29 fail the digit test and go to the common pairs.
        if (pair.code >= 13 && pair.code <= 37 && pair.code % 10 >= 3 && pair.code % 10 <= 7) {
          points[pair.code % 10 - 3].accept(pair);
          return true;
        }
        return false;
    }
  }));
  store_point(definition, data.definition_point);
  store_point(middle, data.text_middle_point);
  Vector3 p[5];
  // Unlike the two points above, which keep their defaults, a point lacking X or Y becomes the
  // zero vector here.
  for (std::size_t i = 0; i < 5; ++i) p[i] = points[i].finish().value_or(Vector3{});
  Dimension dimension;
  if (arc) {
    ArcDimension kind;
    kind.common = std::move(common);
    // Copied out before `data` is moved into the record below.
    kind.arc_point = data.definition_point;
    kind.first_point = p[0];
    kind.second_point = p[1];
    kind.arc_center = p[2];
    kind.arc_start = value_40;
    kind.arc_end = value_41;
    kind.leader_point1 = p[3];
    kind.leader_point2 = p[4];
    kind.is_partial = partial;
    kind.has_leader = has_leader;
    kind.data = std::move(data);
    dimension.value = std::move(kind);
  } else {
    LargeRadialDimension kind;
    kind.common = std::move(common);
    kind.center = data.definition_point;
    // The indexes follow the group codes, not the field order: 15 is the chord point, 14 the jog
    // point and 13 the override centre.
    kind.chord_point = p[2];
    kind.leader_length = value_40;
    kind.jog_point = p[1];
    kind.override_center = p[0];
    kind.data = std::move(data);
    dimension.value = std::move(kind);
  }
  return dimension;
}

}  // namespace kestrand
