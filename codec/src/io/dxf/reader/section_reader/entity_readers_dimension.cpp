// DIMENSION reader: group 70 alone chooses the kind (0 and 7-15 linear, 1
// aligned, 2 angular by two lines, 3 diameter, 4 radius, 5 angular by three
// points, 6 ordinate); the subclass markers carry no meaning here.
#include <variant>

#include "geometry/dimension_transform.h"
#include "io/dxf/reader/section_reader/entity_reader_loop.h"
#include "io/dxf/reader/section_reader/entity_readers.h"

namespace kestrand {
namespace {

// Points 10 to 16 (index 0-6) and the normal (index 7).
constexpr std::size_t kNormalSlot = 7;

// The last digit of a point code is its slot, and the tens tell x, y and z apart: 13, 23 and 33
// all give slot 3. Codes ending in 7, 8 or 9 are no points here and are declined, as is 0 to 9;
// 210, 220 and 230 share the normal's slot.
std::optional<std::size_t> dimension_point_slot(std::int32_t code) {
  if (code >= 210 && code <= 230 && code % 10 == 0) return kNormalSlot;
  if (code < 10 || code > 36) return std::nullopt;
  const std::int32_t digit = code % 10;
  return digit <= 6 ? std::optional<std::size_t>(static_cast<std::size_t>(digit)) : std::nullopt;
}

}  // namespace

// Gathers every value in locals first and builds the dimension after the loop. Group 70 may arrive
// after the points, and what point 13 or 15 means is not known until the kind is.
CadResult<Dimension> read_dimension_entity(DxfPairStream& stream) {
  CadEntityCommon common;
  PointAccumulator points[8];
  std::string text;
  std::string block_name;
  std::string style_name = "Standard";
  std::optional<std::string> layer;
  double leader_length = 0.0;
  double line_spacing_factor = 1.0;
  std::optional<double> measurement;
  double rotation = 0.0;
  double horizontal_direction = 0.0;
  double oblique_angle = 0.0;
  double text_rotation = 0.0;
  std::uint8_t type = 0;
  bool user_text_position = false;
  bool x_type = false;
  std::uint8_t attachment = 5;
  std::int16_t line_spacing_style = 1;
  CadColor color = CadColor::by_layer();
  LineWeight weight = LineWeight::by_layer();
  KESTRAND_TRY(read_entity_pairs(stream, common, [&](const DxfPair& pair) {
    // Points are tested before the switch, so its cases need not list their codes. Returning true
    // claims a pair, and false leaves it to the handling of common entity pairs.
    if (const std::optional<std::size_t> slot = dimension_point_slot(pair.code)) {
      points[*slot].accept(pair);
      return true;
    }
    switch (pair.code) {
      case 1: text = pair.text; return true;
      case 2: block_name = pair.text; return true;
      case 3: style_name = pair.text; return true;
      case 8: layer = pair.text; return true;
      case 40: take_real(pair, leader_length); return true;
      case 41: take_real(pair, line_spacing_factor); return true;
      case 42:
        // Stays empty when the value is not a real, which keeps the computed fallbacks below in
        // use. A stored 0.0 counts as present and is kept.
        if (const auto value = pair_as_real(pair)) measurement = *value;
        return true;
      case 50: take_degrees(pair, rotation); return true;
      case 51: take_degrees(pair, horizontal_direction); return true;
      case 52: take_degrees(pair, oblique_angle); return true;
      case 53: take_degrees(pair, text_rotation); return true;
      case 62:
        if (const auto c = color_of_pair(pair)) color = *c;
        return true;
      case 70:
        if (const auto flags = pair_as_int16(pair)) {
          // The low four bits are the kind and the higher bits are flags. For 134, 134 & 15 is 6,
          // an ordinate; bit 128 is set, so the text position is the user's; bit 64 is clear, so
          // x_type is false. An unreadable value leaves all three as they were.
          const int kind = *flags & 15;
          type = kind < 7 ? static_cast<std::uint8_t>(kind) : 0;
          user_text_position = (*flags & 128) != 0;
          x_type = (*flags & 64) != 0;
        }
        return true;
      case 71: {
        const auto value = pair_as_int16(pair);
        // A value outside 1 to 9, or one that cannot be read, puts 5 back even if an earlier 71
        // pair was good.
        attachment = value && *value >= 1 && *value <= 9 ? static_cast<std::uint8_t>(*value) : 5;
        return true;
      }
      case 72: line_spacing_style = pair_as_int16(pair).value_or(1); return true;
      case 370:
        if (const auto w = line_weight_of_pair(pair)) weight = *w;
        return true;
      default: return false;
    }
  }));
  Vector3 p[8];
  for (std::size_t i = 0; i < 8; ++i) p[i] = points[i].finish().value_or(Vector3{});
  // Taken apart from p[0], because the fallback vector there cannot be told from a point that was
  // really read.
  const bool has_definition_point = points[0].finish().has_value();

  // The type is 0 to 6 by now and decides which alternative the variant holds. The visit then
  // fills the fields of that kind alone.
  Dimension dimension = Dimension::default_of_type(type);
  std::visit(
      [&](auto& kind) {
        using Kind = std::decay_t<decltype(kind)>;
        if constexpr (std::is_same_v<Kind, DimensionAligned>) {
          kind.first_point = p[3];
          kind.second_point = p[4];
          kind.dimension_line_point = p[0];
          kind.oblique_angle = oblique_angle;
          // Without a 42 pair the measurement is the distance between points 13 and 14: (0, 0, 0)
          // and (3, 4, 0) give 5.
          kind.data.measurement = measurement.value_or(p[3].distance(p[4]));
        } else if constexpr (std::is_same_v<Kind, DimensionLinear>) {
          kind.first_point = p[3];
          kind.second_point = p[4];
          kind.dimension_line_point = p[0];
          kind.rotation = rotation;
          kind.oblique_angle = oblique_angle;
          kind.data.measurement = measurement.value_or(p[3].distance(p[4]));
        } else if constexpr (std::is_same_v<Kind, DimensionRadius>) {
          kind.chord_point = p[5];
          kind.center = p[0];
          kind.leader_length = leader_length;
          // For a radius, point 10 is the centre and 15 lies on the curve, so their distance is
          // the radius. For a diameter the same two points are opposite ends of the chord, and the
          // distance is the full diameter.
          kind.data.measurement = measurement.value_or(p[0].distance(p[5]));
        } else if constexpr (std::is_same_v<Kind, DimensionDiameter>) {
          kind.far_chord_point = p[0];
          kind.chord_point = p[5];
          kind.leader_length = 0.0;
          kind.data.measurement = measurement.value_or(p[5].distance(p[0]));
        } else if constexpr (std::is_same_v<Kind, DimensionAngular2Line>) {
          kind.arc_point = p[6];
          kind.first_line_start = p[3];
          kind.first_line_end = p[4];
          kind.second_line_start = p[5];
          kind.second_line_end = p[0];
          // No angle is worked out from the lines here, so a missing 42 pair leaves 0.0.
          kind.data.measurement = measurement.value_or(0.0);
        } else if constexpr (std::is_same_v<Kind, DimensionAngular3Point>) {
          kind.arc_point = p[0];
          kind.first_point = p[3];
          kind.second_point = p[4];
          kind.vertex = p[5];
          kind.data.measurement = measurement.value_or(0.0);
        } else if constexpr (std::is_same_v<Kind, DimensionOrdinate>) {
          kind.origin = p[0];
          kind.feature_point = p[3];
          kind.leader_end = p[4];
          kind.x_type = x_type;
        }
      },
      dimension.value);

  DimensionData& data = dimension.data();
  data.text = std::move(text);
  data.style_name = std::move(style_name);
  data.block_name = std::move(block_name);
  // Slots 1 and 2 hold points 11 and 12, which no kind uses as geometry in the visit above. They
  // belong to the data that all kinds share.
  store_point(points[1], data.text_middle_point);
  store_point(points[2], data.insertion_point);
  store_point(points[kNormalSlot], data.normal);
  data.text_rotation = text_rotation;
  data.horizontal_direction = horizontal_direction;
  data.line_spacing_factor = line_spacing_factor;
  data.line_spacing_style = line_spacing_style;
  data.user_text_position = user_text_position;
  data.attachment_point = attachment;
  // Point 10 of a radius dimension is its centre only.
  if (type != 4 && has_definition_point) data.definition_point = p[0];

  // A dimension with no 8 pair goes to layer 0. The local optional tells a missing pair from one
  // with an empty name.
  common.layer = layer ? std::string_view(*layer) : std::string_view("0");
  common.line_weight = weight;
  merge_held_color(common, color);
  dimension.common() = std::move(common);

  // An ordinate dimension shows the reading of its feature point, whatever 42 said.
  if (auto* ordinate = std::get_if<DimensionOrdinate>(&dimension.value)) {
    // Has to run after the visit, because it needs the origin, the feature point and x_type
    // already in place.
    ordinate->data.measurement = ordinate_dimension_measurement(*ordinate);
  }
  return dimension;
}

}  // namespace kestrand
