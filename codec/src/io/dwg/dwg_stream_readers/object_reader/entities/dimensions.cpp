// The common data of every DIMENSION record and the definition points of each
// dimension kind.
#include "io/dwg/dwg_stream_readers/object_reader.h"
#include "io/dwg/dwg_stream_readers/object_reader/entities/entity_fields_p.h"

namespace kestrand {

using entity_fields::bd3;
using entity_fields::flag;

void DwgObjectReader::read_dimension_common(DimensionCommonRecord& out, MergedReader& reader,
                                            DwgVersionClass version_class) {
  out.version = version_class >= 5 ? reader.read_raw_char() : 0;
  out.extrusion = bd3(reader);
  const auto midpoint = reader.read_2rd();
  out.text_midpoint_x = midpoint[0];
  out.text_midpoint_y = midpoint[1];
  out.elevation = reader.read_bit_double();
  out.flags = reader.read_raw_char();
  out.user_text = reader.read_text();
  out.text_rotation = reader.read_bit_double();
  out.horizontal_direction = reader.read_bit_double();
  out.insertion_scale = bd3(reader);
  out.insertion_rotation = reader.read_bit_double();
  if (version_class >= 2) {
    out.attachment = static_cast<std::uint16_t>(reader.read_bit_short());
    out.line_spacing_style = static_cast<std::uint16_t>(reader.read_bit_short());
    out.line_spacing_factor = reader.read_bit_double();
    out.actual_measurement = reader.read_bit_double();
  } else {
    out.attachment = 0;
    out.line_spacing_style = 1;
    out.line_spacing_factor = 1.0;
    out.actual_measurement = 0.0;
  }
  if (version_class >= 4) {
    out.spare_flag = flag(reader);
    out.flip_arrow1 = flag(reader);
    out.flip_arrow2 = flag(reader);
  } else {
    out.spare_flag = out.flip_arrow1 = out.flip_arrow2 = false;
  }
  const auto clone = reader.read_2rd();
  out.clone_insertion_x = clone[0];
  out.clone_insertion_y = clone[1];
  out.dimension_style = reader.read_handle_reference();
  out.block = reader.read_handle_reference();
}

void DwgObjectReader::read_dimension_ordinate(DimensionOrdinateRecord& out, MergedReader& reader,
                                              DwgVersionClass version_class) {
  read_dimension_common(out.common, reader, version_class);
  out.definition_point = bd3(reader);
  out.feature_location = bd3(reader);
  out.leader_end = bd3(reader);
  out.x_type = reader.read_raw_char() == 1;  // only exactly 1 marks the X type
}

void DwgObjectReader::read_dimension_linear(DimensionLinearRecord& out, MergedReader& reader,
                                            DwgVersionClass version_class) {
  read_dimension_common(out.common, reader, version_class);
  out.first_point = bd3(reader);
  out.second_point = bd3(reader);
  out.dimension_line_point = bd3(reader);
  out.oblique_angle = reader.read_bit_double();
  out.rotation = reader.read_bit_double();
}

void DwgObjectReader::read_dimension_aligned(DimensionAlignedRecord& out, MergedReader& reader,
                                             DwgVersionClass version_class) {
  read_dimension_common(out.common, reader, version_class);
  out.first_point = bd3(reader);
  out.second_point = bd3(reader);
  out.dimension_line_point = bd3(reader);
  out.oblique_angle = reader.read_bit_double();
}

void DwgObjectReader::read_dimension_angular_3point(DimensionAngular3PointRecord& out, MergedReader& reader,
                                                    DwgVersionClass version_class) {
  read_dimension_common(out.common, reader, version_class);
  out.dimension_line_point = bd3(reader);
  out.first_point = bd3(reader);
  out.second_point = bd3(reader);
  out.vertex = bd3(reader);
}

void DwgObjectReader::read_dimension_angular_2line(DimensionAngular2LineRecord& out, MergedReader& reader,
                                                   DwgVersionClass version_class) {
  read_dimension_common(out.common, reader, version_class);
  const auto arc = reader.read_2rd();
  out.arc_point_x = arc[0];
  out.arc_point_y = arc[1];
  out.first_line_start = bd3(reader);
  out.first_line_end = bd3(reader);
  out.second_line_start = bd3(reader);
  out.second_line_end = bd3(reader);
}

void DwgObjectReader::read_dimension_radial(DimensionRadialRecord& out, MergedReader& reader,
                                            DwgVersionClass version_class) {
  read_dimension_common(out.common, reader, version_class);
  out.definition_point = bd3(reader);
  out.chord_point = bd3(reader);
  out.leader_length = reader.read_bit_double();
}

void DwgObjectReader::read_arc_dimension(ArcDimensionRecord& out, MergedReader& reader,
                                         DwgVersionClass version_class) {
  read_dimension_common(out.common, reader, version_class);
  out.definition_point = bd3(reader);
  out.first_point = bd3(reader);
  out.second_point = bd3(reader);
  out.arc_center = bd3(reader);
  out.is_partial = flag(reader);
  out.arc_start = reader.read_bit_double();
  out.arc_end = reader.read_bit_double();
  out.has_leader = flag(reader);
  out.leader_point1 = bd3(reader);
  out.leader_point2 = bd3(reader);
}

void DwgObjectReader::read_large_radial_dimension(LargeRadialDimensionRecord& out, MergedReader& reader,
                                                  DwgVersionClass version_class) {
  read_dimension_common(out.common, reader, version_class);
  out.definition_point = bd3(reader);
  out.chord_point = bd3(reader);
  out.leader_length = reader.read_bit_double();
  out.override_center = bd3(reader);
  out.jog_point = bd3(reader);
}

}  // namespace kestrand
