// The SURFACE family of records: the modeler data a 3DSOLID carries, the
// isoline counts and the construction data of each surface kind with its
// profiles, in the order the surface reader takes them.
#include <algorithm>

#include "io/dwg/dwg_stream_writers/object_writer/entity_writers.h"
#include "io/dwg/dwg_stream_writers/object_writer/modeler_writer.h"
#include "io/dwg/embedded_entity.h"

namespace kestrand {

namespace {

void put_surface_point(BitWriter& m, const Vector3& p) { m.write_bd_point(p.x, p.y, p.z); }

// Sixteen BD in the order the reader fills the column-major matrix.
void write_bd_matrix(BitWriter& m, const ColumnMajorMatrix& matrix) {
  for (std::size_t k = 0; k < 16; ++k) m.write_bit_double(matrix[(k % 4) * 4 + k / 4]);
}

void write_surface_sweep_options(BitWriter& m, const SweepOptions& options) {
  for (double value : {options.draft_angle, options.draft_start_distance, options.draft_end_distance,
                       options.twist_angle, options.scale_factor, options.align_angle}) {
    m.write_bit_double(value);
  }
  m.write_bit(options.solid);
  m.write_bit_short(options.alignment_option);
  m.write_bit_short(options.option_71);
  m.write_bit(options.align_start);
  m.write_bit(options.bank);
  m.write_bit(options.base_point_set);
  put_surface_point(m, options.reference_vector);
  m.write_bit(options.sweep_transform_computed);
  m.write_bit(options.path_transform_computed);
  write_bd_matrix(m, options.sweep_entity_transform);
  write_bd_matrix(m, options.path_entity_transform);
}

// An embedded profile entity: its type code, its length in bits and its bits.
// An absent profile, or one of a kind that cannot be embedded, is BL 0, BL 0.
void write_surface_profile(DwgObjectWriter& writer, const std::optional<SharedEmbeddedEntity>& profile) {
  BitWriter& m = writer.main();
  std::optional<EmbeddedBits> bits;
  if (profile && *profile) bits = encode_embedded_entity(EmbeddedEntity(**profile), writer.version);
  if (!bits) {
    m.write_bit_long(0);
    m.write_bit_long(0);
    return;
  }
  m.write_bit_long(bits->type_code);
  m.write_bit_long(static_cast<std::int32_t>(bits->bytes.size() * 8));
  m.write_raw_bytes(bits->bytes);
}

void write_surface_kind_data(DwgObjectWriter& writer, const SurfaceData& data) {
  BitWriter& m = writer.main();
  switch (data.index()) {
    case 2: {
      const ExtrudedSurfaceData& d = std::get<2>(data);
      write_surface_sweep_options(m, d.sweep_options);
      put_surface_point(m, d.sweep_vector);
      write_bd_matrix(m, d.transform);
      write_surface_profile(writer, d.profile);
      return;
    }
    case 3: {
      const LoftedSurfaceData& d = std::get<3>(data);
      write_bd_matrix(m, d.loft_matrix);
      const std::size_t sections = std::min<std::size_t>(d.cross_sections.size(), 32767);
      const std::size_t guides = std::min<std::size_t>(d.guides.size(), 32767);
      m.write_bit_short(static_cast<std::int16_t>(sections));
      m.write_bit_short(static_cast<std::int16_t>(guides));
      m.write_bit(d.path.has_value());
      for (double value : {d.start_draft_angle, d.end_draft_angle, d.start_draft_magnitude, d.end_draft_magnitude}) {
        m.write_bit_double(value);
      }
      for (bool value : {d.arc_length_parameterization, d.no_twist, d.align_direction, d.simple_surfaces,
                         d.closed_surfaces, d.solid, d.ruled_surface, d.virtual_guide}) {
        m.write_bit(value);
      }
      m.write_bit_long(d.plane_normal_lofting);
      for (std::size_t i = 0; i < sections; ++i) write_surface_profile(writer, d.cross_sections[i]);
      for (std::size_t i = 0; i < guides; ++i) write_surface_profile(writer, d.guides[i]);
      if (d.path) write_surface_profile(writer, d.path);
      return;
    }
    case 4: {
      const RevolvedSurfaceData& d = std::get<4>(data);
      for (double value : {d.draft_angle, d.start_taper, d.end_taper, d.twist_angle}) m.write_bit_double(value);
      m.write_bit(d.solid);
      m.write_bit(d.close_to_axis);
      put_surface_point(m, d.axis_point);
      put_surface_point(m, d.axis_vector);
      m.write_bit_double(d.revolve_angle);
      m.write_bit_double(d.start_angle);
      write_bd_matrix(m, d.transform);
      write_surface_profile(writer, d.profile);
      return;
    }
    case 5: {
      const SweptSurfaceData& d = std::get<5>(data);
      write_surface_sweep_options(m, d.sweep_options);
      write_bd_matrix(m, d.sweep_entity_transform);
      write_bd_matrix(m, d.path_entity_transform);
      // The swept profile comes before the path, in the order the reader
      // takes them.
      write_surface_profile(writer, d.sweep_entity);
      write_surface_profile(writer, d.path_entity);
      return;
    }
    case 6: {
      if (!version_at_least(writer.version, DwgVersion::AC1027)) return;
      const NurbsSurfaceData& d = std::get<6>(data);
      m.write_bit_short(d.option);
      m.write_bit(d.flag);
      for (const Vector3& point : d.points) put_surface_point(m, point);
      return;
    }
    default: return;
  }
}

}  // namespace

void write_surface_record(DwgObjectWriter& writer, const Surface& surface) {
  const bool modern = version_at_least(writer.version, DwgVersion::AC1027);
  writer.has_binary_data = modern && !surface.acis.is_empty();
  write_common_entity_data(writer, entity_class_code(writer, surface.dxf_name(), 0xFFFB), surface.common);
  if (modern) {
    write_modeler_summary_and_tail(writer, surface.acis, surface.common.handle);
  } else {
    write_modeler_geometry(writer, surface.point, surface.acis, surface.wires, surface.silhouettes, false);
  }
  writer.main().write_bit_short(static_cast<std::int16_t>(surface.u_isolines));
  writer.main().write_bit_short(static_cast<std::int16_t>(surface.v_isolines));
  // The class decides which kind data the reader takes: data of another kind
  // is replaced by the defaults of the surface's own kind.
  const std::size_t kind = surface.surface_kind < 7 ? surface.surface_kind : 0;
  if (surface.data.index() == kind) {
    write_surface_kind_data(writer, surface.data);
  } else {
    write_surface_kind_data(writer, Surface::default_of_kind(static_cast<std::uint8_t>(kind)).data);
  }
  finish_object_record(writer, surface.common.handle);
}

}  // namespace kestrand
