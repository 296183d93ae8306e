// The nine DIMENSION records: each reader gives the common dimension data and
// the kind's own points; the decoder starts from a dimension of the right kind,
// puts in the entity's common data, the common dimension data with its style
// and block names resolved, and then the kind's fields.
#include "geometry/dimension_transform.h"
#include "io/dwg/entity_decoders_p.h"

namespace kestrand::entity_decoding {

namespace {

void apply_dimension_common(const DecodeContext& context, const DimensionCommonRecord& r, DimensionData& data) {
  data.version = r.version;
  data.dwg_flags = r.flags;
  data.user_text_position = (r.flags & 1) == 0;
  if (!r.user_text.empty()) data.user_text = r.user_text;
  data.normal = r.extrusion;
  data.text_middle_point = Vector3{r.text_midpoint_x, r.text_midpoint_y, r.elevation};
  data.text_rotation = r.text_rotation;
  data.horizontal_direction = r.horizontal_direction;
  data.insertion_scale = r.insertion_scale;
  data.insertion_rotation = r.insertion_rotation;
  data.attachment_point = (r.attachment >= 1 && r.attachment <= 9) ? static_cast<std::uint8_t>(r.attachment) : 5;
  data.line_spacing_style = static_cast<std::int16_t>(r.line_spacing_style);
  data.line_spacing_factor = r.line_spacing_factor;
  data.measurement = r.actual_measurement;
  data.flag_73 = r.spare_flag;
  data.flip_arrow1 = r.flip_arrow1;
  data.flip_arrow2 = r.flip_arrow2;
  data.insertion_point = Vector3{r.clone_insertion_x, r.clone_insertion_y, 0.0};
  data.style_name = dimension_style_name_for_handle(context, r.dimension_style);
  // A dimension without a block of its own (hidden constraint dimensions
  // store handle 0) names none: the output must not refer to a block that is
  // not there.
  if (r.block != 0) data.block_name = block_name_for_handle(context, r.block);
}

// Puts the common data into the dimension's kind and stores it.
void finish(const DecodeContext& context, Dimension dimension, const DimensionCommonRecord& r,
            CadEntityCommon& common, DecodedChunk& chunk) {
  dimension.common() = std::move(common);
  apply_dimension_common(context, r, dimension.data());
  dimension.data().definition_point = dimension.definition_point();
  if (auto* ordinate = std::get_if<DimensionOrdinate>(&dimension.value)) {
    ordinate->data.measurement = ordinate_dimension_measurement(*ordinate);
  }
  push_decoded_entity(chunk, std::move(dimension));
}

}  // namespace

bool decode_dimension_entity(const DecodeContext& context, const DecodeWorkItem& item, MergedReader& record,
                             CadEntityCommon& common, DecodedChunk& chunk) {
  const DwgVersionClass vc = context.reader->version_class();
  switch (item.dispatch_code) {
    case 20: {
      DimensionOrdinateRecord r;
      DwgObjectReader::read_dimension_ordinate(r, record, vc);
      Dimension dimension = Dimension::new_ordinate(r.feature_location, r.leader_end, r.x_type);
      std::get<DimensionOrdinate>(dimension.value).origin = r.definition_point;
      finish(context, std::move(dimension), r.common, common, chunk);
      return true;
    }
    case 21: {
      DimensionLinearRecord r;
      DwgObjectReader::read_dimension_linear(r, record, vc);
      Dimension dimension = Dimension::new_linear(r.first_point, r.second_point);
      auto& kind = std::get<DimensionLinear>(dimension.value);
      kind.dimension_line_point = r.dimension_line_point;
      kind.oblique_angle = r.oblique_angle;
      kind.rotation = r.rotation;
      finish(context, std::move(dimension), r.common, common, chunk);
      return true;
    }
    case 22: {
      DimensionAlignedRecord r;
      DwgObjectReader::read_dimension_aligned(r, record, vc);
      Dimension dimension = Dimension::new_aligned(r.first_point, r.second_point);
      auto& kind = std::get<DimensionAligned>(dimension.value);
      kind.dimension_line_point = r.dimension_line_point;
      kind.oblique_angle = r.oblique_angle;
      finish(context, std::move(dimension), r.common, common, chunk);
      return true;
    }
    case 23: {
      DimensionAngular3PointRecord r;
      DwgObjectReader::read_dimension_angular_3point(r, record, vc);
      Dimension dimension = Dimension::default_of_type(5);
      auto& kind = std::get<DimensionAngular3Point>(dimension.value);
      kind.arc_point = r.dimension_line_point;
      kind.first_point = r.first_point;
      kind.second_point = r.second_point;
      kind.vertex = r.vertex;
      finish(context, std::move(dimension), r.common, common, chunk);
      return true;
    }
    case 24: {
      DimensionAngular2LineRecord r;
      DwgObjectReader::read_dimension_angular_2line(r, record, vc);
      Dimension dimension = Dimension::default_of_type(2);
      auto& kind = std::get<DimensionAngular2Line>(dimension.value);
      kind.arc_point = Vector3{r.arc_point_x, r.arc_point_y, r.common.elevation};
      kind.first_line_start = r.first_line_start;
      kind.first_line_end = r.first_line_end;
      kind.second_line_start = r.second_line_start;
      kind.second_line_end = r.second_line_end;
      finish(context, std::move(dimension), r.common, common, chunk);
      return true;
    }
    case 25:
    case 26: {
      DimensionRadialRecord r;
      DwgObjectReader::read_dimension_radial(r, record, vc);
      // Both kinds store two points in the same places, but a radius stores its
      // centre (group 10) first and the point on the arc (15) second, while a
      // diameter stores the point on the arc (15) first and the opposite point
      // on the arc (10) second.
      Dimension dimension = item.dispatch_code == 25 ? Dimension::new_radius(r.definition_point, r.chord_point)
                                                     : Dimension::new_diameter(r.definition_point, r.chord_point);
      if (auto* radius = std::get_if<DimensionRadius>(&dimension.value)) radius->leader_length = r.leader_length;
      if (auto* diameter = std::get_if<DimensionDiameter>(&dimension.value)) diameter->leader_length = r.leader_length;
      finish(context, std::move(dimension), r.common, common, chunk);
      return true;
    }
    case -18: {
      ArcDimensionRecord r;
      DwgObjectReader::read_arc_dimension(r, record, vc);
      // The default-value constructor covers the types 0 to 6 only: the arc
      // kind is set up here with its type number.
      Dimension dimension;
      ArcDimension& kind = dimension.value.emplace<ArcDimension>();
      kind.data.dimension_type = 8;
      kind.arc_point = r.definition_point;
      kind.first_point = r.first_point;
      kind.second_point = r.second_point;
      kind.arc_center = r.arc_center;
      kind.is_partial = r.is_partial;
      kind.arc_start = r.arc_start;
      kind.arc_end = r.arc_end;
      kind.has_leader = r.has_leader;
      kind.leader_point1 = r.leader_point1;
      kind.leader_point2 = r.leader_point2;
      finish(context, std::move(dimension), r.common, common, chunk);
      return true;
    }
    case -19: {
      LargeRadialDimensionRecord r;
      DwgObjectReader::read_large_radial_dimension(r, record, vc);
      // As for the arc kind: type 9 is past the default-value constructor.
      Dimension dimension;
      LargeRadialDimension& kind = dimension.value.emplace<LargeRadialDimension>();
      kind.data.dimension_type = 9;
      kind.center = r.definition_point;
      kind.chord_point = r.chord_point;
      kind.leader_length = r.leader_length;
      kind.override_center = r.override_center;
      kind.jog_point = r.jog_point;
      finish(context, std::move(dimension), r.common, common, chunk);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace kestrand::entity_decoding
