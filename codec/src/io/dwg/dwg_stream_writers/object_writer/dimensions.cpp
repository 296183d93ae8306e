// The DIMENSION records of the nine dimension kinds and the LEADER record.
// Every dimension starts with the data all kinds share; the kind's own points
// follow in the order the reader takes them.
#include "geometry/dimension_transform.h"
#include "io/dwg/dwg_stream_writers/object_writer/entity_writers.h"

namespace kestrand {

namespace {

// Writes dimension and leader entities field by field, with coordinates, flags and numbers in the
// main stream and style, block and annotation references in the handle stream. A dimension record
// begins with write_dimension_common_data, which also writes the entity header, then adds the
// fields of the type held in its variant, and is closed by finish_object_record. A leader follows
// the same open, fill and close pattern on its own. Fields carry no tags, so their order and the
// version conditions around them decide how they are read back.
void put_dimension_point(BitWriter& main, const Vector3& p) { main.write_bd_point(p.x, p.y, p.z); }

std::uint64_t dimension_style_handle(const DwgObjectWriter& writer, std::string_view name) {
  // Styles are referred to by name in the model but by handle in the record; an unknown name
  // becomes handle 0.
  const DimStyleRecord* style = writer.document->dim_styles.get(name);
  return style ? style->handle : 0;
}

// The type code of each kind; the class-based kinds take their class number.
std::int16_t dimension_type_code(const DwgObjectWriter& writer, Dimension::Kind kind) {
  switch (kind) {
    case Dimension::Kind::Aligned: return 22;
    case Dimension::Kind::Linear: return 21;
    case Dimension::Kind::Radius: return 25;
    case Dimension::Kind::Diameter: return 26;
    case Dimension::Kind::Angular2Line: return 24;
    case Dimension::Kind::Angular3Point: return 23;
    case Dimension::Kind::Ordinate: return 20;
    case Dimension::Kind::Arc: return entity_class_code(writer, "ARC_DIMENSION", 0xFFEE);
    case Dimension::Kind::LargeRadial: return entity_class_code(writer, "LARGE_RADIAL_DIMENSION", 0xFFED);
  }
  // Reached only by a value outside the enumeration, which gets the code of an aligned dimension.
  return 22;
}

}  // namespace

// Leaves the record open: the caller has to add the kind's own fields and finish it. The
// measurement is a parameter because it may differ from the one stored in the dimension's data.
void write_dimension_common_data(DwgObjectWriter& writer, std::int16_t type_code, const Dimension& dimension,
                                 double measurement) {
  write_common_entity_data(writer, type_code, dimension.common());
  const DimensionData& d = dimension.data();
  BitWriter& m = writer.main();
  if (writer.version_class >= 5) m.write_raw_char(d.version);
  put_dimension_point(m, d.normal);
  // Here x and y are raw doubles and z is a bit double written separately, unlike the normal,
  // which is one bit double point. The two encodings differ in length, so they can't be swapped.
  m.write_2rd(d.text_middle_point.x, d.text_middle_point.y);
  m.write_bit_double(d.text_middle_point.z);
  m.write_raw_char(dimension.dwg_flags_for_output());
  // A user text that is set wins over the plain text, even when it is empty.
  writer.text().write_variable_text(d.user_text ? std::string_view(*d.user_text) : std::string_view(d.text));
  m.write_bit_double(d.text_rotation);
  m.write_bit_double(d.horizontal_direction);
  put_dimension_point(m, d.insertion_scale);
  m.write_bit_double(d.insertion_rotation);
  // The version conditions are cumulative: class 4 writes both this group and the next, class 2
  // only this one, and class 1 neither, so the measurement is then not written at all.
  if (writer.version_class >= 2) {
    m.write_bit_short(d.attachment_point);
    m.write_bit_short(d.line_spacing_style);
    m.write_bit_double(d.line_spacing_factor);
    m.write_bit_double(measurement);
  }
  if (writer.version_class >= 4) {
    m.write_bit(d.flag_73);
    m.write_bit(d.flip_arrow1);
    m.write_bit(d.flip_arrow2);
  }
  // Only x and y of the insertion point are stored.
  m.write_2rd(d.insertion_point.x, d.insertion_point.y);
  writer.handles().write_handle_reference(5, dimension_style_handle(writer, d.style_name));
  // An empty block name skips the lookup; it and a name without a block record both give handle 0.
  const BlockRecord* block = d.block_name.empty() ? nullptr : writer.document->block_records.get(d.block_name);
  writer.handles().write_handle_reference(5, block ? block->handle : 0);
}

void write_dimension_record(DwgObjectWriter& writer, const Dimension& dimension) {
  const Dimension::Kind kind = dimension.kind();
  // An ordinate's measurement is always the one its points give.
  const auto* ordinate = std::get_if<DimensionOrdinate>(&dimension.value);
  // Only ordinates are measured afresh from their points; the other kinds pass on the stored
  // measurement.
  const double measurement = ordinate ? ordinate_dimension_measurement(*ordinate) : dimension.data().measurement;
  write_dimension_common_data(writer, dimension_type_code(writer, kind), dimension, measurement);
  BitWriter& m = writer.main();
  // The variant's type picks the fields while kind() picked the type code, so the two must agree
  // or the record would be read with the wrong layout.
  std::visit(
      [&](const auto& k) {
        using K = std::decay_t<decltype(k)>;
        if constexpr (std::is_same_v<K, DimensionAligned>) {
          put_dimension_point(m, k.first_point);
          put_dimension_point(m, k.second_point);
          put_dimension_point(m, k.dimension_line_point);
          m.write_bit_double(k.oblique_angle);
        } else if constexpr (std::is_same_v<K, DimensionLinear>) {
          put_dimension_point(m, k.first_point);
          put_dimension_point(m, k.second_point);
          put_dimension_point(m, k.dimension_line_point);
          m.write_bit_double(k.oblique_angle);
          // Linear dimensions share the aligned layout and add the rotation at the end.
          m.write_bit_double(k.rotation);
        } else if constexpr (std::is_same_v<K, DimensionRadius>) {
          put_dimension_point(m, k.center);
          put_dimension_point(m, k.chord_point);
          m.write_bit_double(k.leader_length);
        } else if constexpr (std::is_same_v<K, DimensionDiameter>) {
          // A diameter stores its two chord points and no center, whereas a radius starts with the
          // center.
          put_dimension_point(m, k.chord_point);
          put_dimension_point(m, k.far_chord_point);
          m.write_bit_double(k.leader_length);
        } else if constexpr (std::is_same_v<K, DimensionAngular2Line>) {
          // The arc point is two raw doubles here, while the three-point kind below stores all
          // three coordinates as bit doubles.
          m.write_2rd(k.arc_point.x, k.arc_point.y);
          put_dimension_point(m, k.first_line_start);
          put_dimension_point(m, k.first_line_end);
          put_dimension_point(m, k.second_line_start);
          put_dimension_point(m, k.second_line_end);
        } else if constexpr (std::is_same_v<K, DimensionAngular3Point>) {
          put_dimension_point(m, k.arc_point);
          put_dimension_point(m, k.first_point);
          put_dimension_point(m, k.second_point);
          put_dimension_point(m, k.vertex);
        } else if constexpr (std::is_same_v<K, DimensionOrdinate>) {
          put_dimension_point(m, k.origin);
          put_dimension_point(m, k.feature_point);
          put_dimension_point(m, k.leader_end);
          m.write_raw_char(k.x_type ? 1 : 0);
        } else if constexpr (std::is_same_v<K, ArcDimension>) {
          put_dimension_point(m, k.arc_point);
          put_dimension_point(m, k.first_point);
          put_dimension_point(m, k.second_point);
          put_dimension_point(m, k.arc_center);
          m.write_bit(k.is_partial);
          m.write_bit_double(k.arc_start);
          m.write_bit_double(k.arc_end);
          m.write_bit(k.has_leader);
          put_dimension_point(m, k.leader_point1);
          put_dimension_point(m, k.leader_point2);
        } else {
          // A type added to the variant without its own branch stops compilation here instead of
          // being written as a large radial dimension.
          static_assert(std::is_same_v<K, LargeRadialDimension>);
          put_dimension_point(m, k.center);
          put_dimension_point(m, k.chord_point);
          m.write_bit_double(k.leader_length);
          put_dimension_point(m, k.override_center);
          put_dimension_point(m, k.jog_point);
        }
      },
      dimension.value);
  finish_object_record(writer, dimension.common().handle);
}

void write_leader_record(DwgObjectWriter& writer, const Leader& leader) {
  write_common_entity_data(writer, 45, leader.common);
  BitWriter& m = writer.main();
  // Version classes 0 and 1 share the older layout, which has several fields more.
  const bool r13 = writer.version_class <= 1;
  // Each of the five dwg_bytes is reduced to one bit, any nonzero value becoming 1. The second and
  // third are written only in the older layout.
  m.write_bit(leader.dwg_bytes[0] != 0);
  m.write_bit_short(leader.creation_type);
  m.write_bit_short(leader.spline_path ? 1 : 0);
  m.write_bit_long(static_cast<std::int32_t>(leader.vertices.size()));
  for (const Vector3& vertex : leader.vertices) put_dimension_point(m, vertex);
  // An origin of exactly (0, 0, 0) counts as unset and is replaced by the first vertex: with
  // vertices (2, 3, 0) and (5, 3, 0), (2, 3, 0) is written. Without vertices it stays zero.
  const bool origin_set = leader.origin.x != 0.0 || leader.origin.y != 0.0 || leader.origin.z != 0.0;
  Vector3 origin = leader.origin;
  if (!origin_set) origin = leader.vertices.empty() ? Vector3{} : leader.vertices.front();
  put_dimension_point(m, origin);
  put_dimension_point(m, leader.normal);
  put_dimension_point(m, leader.horizontal_direction);
  put_dimension_point(m, leader.block_offset);
  if (version_at_least(writer.version, DwgVersion::AC1014)) put_dimension_point(m, leader.annotation_offset);
  if (r13) m.write_bit_double(leader.dwg_real_1);
  // The text size is stored only before AC1024; from that version on the hookline bit follows
  // directly.
  if (!version_at_least(writer.version, DwgVersion::AC1024)) {
    m.write_bit_double(leader.text_height);
    m.write_bit_double(leader.text_width);
  }
  m.write_bit(leader.hookline_on_x_direction);
  m.write_bit(leader.arrowhead_enabled);
  if (r13) {
    // The model keeps no arrowhead type, only its bit value 8: the default
    // arrowhead (0) with that bit.
    m.write_bit_short(leader.arrowhead_type_flag ? 8 : 0);
    m.write_bit_double(leader.dwg_real_2);
    m.write_bit(leader.dwg_bytes[1] != 0);
    m.write_bit(leader.dwg_bytes[2] != 0);
    m.write_bit_short(leader.dwg_int16);
    m.write_bit_short(static_cast<std::int16_t>(leader.dwg_int32));
  } else {
    // The older layout writes this same value too, but only after its arrowhead fields.
    m.write_bit_short(leader.dwg_int16);
  }
  m.write_bit(leader.dwg_bytes[3] != 0);
  m.write_bit(leader.dwg_bytes[4] != 0);
  // The annotation comes before the style in the handle stream. Both use the same reference code,
  // so only their order tells them apart.
  writer.handles().write_handle_reference(5, leader.annotation_handle);
  writer.handles().write_handle_reference(5, dimension_style_handle(writer, leader.dimension_style));
  finish_object_record(writer, leader.common.handle);
}

}  // namespace kestrand
