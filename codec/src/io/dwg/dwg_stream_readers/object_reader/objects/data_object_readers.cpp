// SPATIAL_FILTER, DBCOLOR and GEODATA bodies.
#include <cmath>

#include "io/dwg/dwg_stream_readers/object_reader.h"
#include "io/dwg/dwg_stream_readers/object_reader/objects/object_read_helpers_p.h"

namespace kestrand {

using object_reading::read_flag;
using object_reading::read_vector;

namespace {

// The colour of a book colour's 32-bit value, by its top byte.
CadColor book_color_from_value(std::uint32_t value) {
  // The low byte serves twice: as the colour index under 0xC3 and as blue in the default case. So
  // 0xC3000005 gives index 5, while 0xC2102030 gives red 0x10, green 0x20 and blue 0x30.
  const auto low = static_cast<std::uint8_t>(value & 0xFF);
  switch (value >> 24) {
    case 0xC0: return CadColor::by_layer();
    case 0xC1: return CadColor::by_block();
    // Index 0 stands for by-block, so it must not reach CadColor::index.
    case 0xC3: return low == 0 ? CadColor::by_block() : CadColor::index(low);
    case 0xC8: return CadColor::special();
    default:
      return CadColor::rgb(static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 8), low);
  }
}

Point2Value read_2rd(MergedReader& r) {
  const std::array<double, 2> p = r.read_2rd();
  return {p[0], p[1]};
}

void read_mesh(GeoDataBody& out, MergedReader& r) {
  // The stored count is split into items to keep, up to kMaxMeshItems, and items to drop. Both
  // parts have to be consumed, because the face count follows directly after the last point pair.
  const auto points = object_reading::cap_count(r.read_checked_count(), GeoDataBody::kMaxMeshItems);
  // A point pair takes four RDs and a face three BLs of main data: storage
  // follows what the main data holds, and no item is made once a stream has
  // run out.
  out.mesh_points.reserve(object_reading::main_room(r, points.keep, 256));
  // One lambda serves both the kept and the dropped pairs, so they consume exactly the same
  // fields: source x and y, then destination x and y.
  auto read_point_pair = [&r] {
    GeoMeshPoint point;
    const Point2Value source = read_2rd(r);
    point.source_x = source.x;
    point.source_y = source.y;
    point.destination_x = r.read_raw_double();
    point.destination_y = r.read_raw_double();
    return point;
  };
  for (std::uint32_t i = 0; i < points.keep && !r.any_failed(); ++i) out.mesh_points.push_back(read_point_pair());
  // Items past the limit are read and left out, so the faces start in place.
  for (std::uint32_t i = 0; i < points.drop && !r.any_failed(); ++i) read_point_pair();
  // This is the stored count beyond the limit, not the number of pairs actually skipped; it keeps
  // its value even when the stream ends early.
  out.dropped_mesh_points = points.drop;

  const auto faces = object_reading::cap_count(r.read_checked_count(), GeoDataBody::kMaxMeshItems);
  // Six bits are the least a face can take: three BLs of at least two bits each.
  out.faces.reserve(object_reading::main_room(r, faces.keep, 6));
  auto read_face = [&r] {
    std::array<std::int32_t, 3> face{};
    for (std::int32_t& index : face) index = r.read_bit_long();
    return face;
  };
  for (std::uint32_t i = 0; i < faces.keep && !r.any_failed(); ++i) out.faces.push_back(read_face());
  for (std::uint32_t i = 0; i < faces.drop && !r.any_failed(); ++i) read_face();
  out.dropped_faces = faces.drop;
}

// Both GEODATA layouts contain this run of three texts and the mesh. It ends the record for
// versions other than 1, while version 1 continues with its tail.
void read_observation_and_mesh(GeoDataBody& out, MergedReader& r) {
  out.observation_from = r.read_text();
  out.observation_to = r.read_text();
  out.observation_coverage = r.read_text();
  read_mesh(out, r);
}

}  // namespace

void DwgObjectReader::read_spatial_filter(SpatialFilterBody& out, MergedReader& r) {
  // The reset matters when a body is reused: the boundary is appended to, and the clip distances
  // are assigned only when present.
  out = {};
  // The count is a signed 16-bit read taken as unsigned, so a stored 0x8001 means 32769 points
  // rather than -32767.
  const std::int32_t count = r.checked_array_count(static_cast<std::uint16_t>(r.read_bit_short()));
  // A boundary point is two raw doubles of 64 bits, hence 128 bits per item.
  out.boundary.reserve(object_reading::main_room(r, count, 128));
  for (std::int32_t i = 0; i < count && !r.any_failed(); ++i) out.boundary.push_back(read_2rd(r));
  out.normal = read_vector(r);
  out.origin = read_vector(r);
  out.display_boundary = r.read_bit_short() != 0;
  // Each clip distance exists in the record only after a non-zero flag. With a zero flag nothing
  // more is read and the member keeps its value from the reset.
  if (r.read_bit_short() != 0) out.front_clip = r.read_bit_double();
  if (r.read_bit_short() != 0) out.back_clip = r.read_bit_double();
  // Neither matrix has a stored count; the size of the member array decides how many doubles are
  // read.
  for (double& value : out.inverse_block_transform) value = r.read_bit_double();
  for (double& value : out.clip_transform) value = r.read_bit_double();
}

void DwgObjectReader::read_dbcolor(DbColorBody& out, MergedReader& r) {
  out = {};
  // The index is stored in every version, so it must be consumed even from AC1018 on, where the
  // 32-bit value below decides the colour instead.
  const std::int16_t index = r.read_bit_short();
  if (!version_at_least(r.version(), DwgVersion::AC1018)) {
    out.color = dwg_color_from_number(index);
    return;
  }
  // The cast to unsigned keeps the top byte intact for the shift: 0xC1000000 is negative as a
  // signed BL.
  out.color = book_color_from_value(static_cast<std::uint32_t>(r.read_bit_long()));
  const std::uint8_t flags = r.read_raw_char();
  // The two bits are independent. Flags 3 reads the colour name and then the book name, 2 reads
  // the book name alone, and 0 reads neither.
  if (flags & 0x01) out.color_name = r.read_text();
  if (flags & 0x02) out.book_name = r.read_text();
}

void DwgObjectReader::read_geodata(GeoDataBody& out, MergedReader& r) {
  out = {};
  out.object_version = r.read_bit_long();
  out.host_block = r.read_handle_reference();
  out.coordinate_type = r.read_bit_short();
  // Version 1 has its own field order below; any other number, including unknown ones, is read
  // with this layout.
  if (out.object_version != 1) {
    out.design_point = read_vector(r);
    out.reference_point = read_vector(r);
    out.horizontal_unit_scale = r.read_bit_double();
    out.horizontal_units = r.read_bit_long();
    out.vertical_unit_scale = r.read_bit_double();
    out.vertical_units = r.read_bit_long();
    out.up_direction = read_vector(r);
    out.north_direction = read_2rd(r);
    out.scale_estimation = r.read_bit_long();
    out.user_scale = r.read_bit_double();
    out.sea_level_correction = read_flag(r);
    out.sea_level_elevation = r.read_bit_double();
    out.projection_radius = r.read_bit_double();
    out.coordinate_system = r.read_text();
    out.geo_rss_tag = r.read_text();
    read_observation_and_mesh(out, r);
    return;
  }
  out.reference_point = read_vector(r);
  // Version 1 stores a single unit, which is copied to the vertical one so that users of the body
  // need not check the version. The unit scale is handled the same way further down.
  out.horizontal_units = r.read_bit_long();
  out.vertical_units = out.horizontal_units;
  // The design point follows the reference point here, the reverse of the other layout.
  out.design_point = read_vector(r);
  out.second_point = read_vector(r);
  out.up_direction = read_vector(r);
  const double angle = r.read_bit_double();
  // North is stored as an angle measured from the y axis towards the x axis: 0 gives (0, 1) and a
  // quarter turn gives (1, 0).
  out.north_direction = {std::sin(angle), std::cos(angle)};
  out.scale = read_vector(r);
  out.coordinate_system = r.read_text();
  out.geo_rss_tag = r.read_text();
  out.horizontal_unit_scale = r.read_bit_double();
  out.vertical_unit_scale = out.horizontal_unit_scale;
  for (std::string& text : out.version1_texts) text = r.read_text();
  read_observation_and_mesh(out, r);
  // The tail groups its fields by type, but the record interleaves them, so these statements
  // follow the stored order and not the array order. Reading all flags first, for instance, would
  // shift every later field.
  GeoDataVersion1Tail& tail = out.version1_tail;
  tail.flags[0] = read_flag(r);
  tail.flags[1] = read_flag(r);
  tail.points[0] = read_2rd(r);
  tail.points[1] = read_2rd(r);
  tail.words[0] = r.read_bit_long();
  tail.words[1] = r.read_bit_long();
  tail.flags[2] = read_flag(r);
  tail.points[2] = read_2rd(r);
  tail.points[3] = read_2rd(r);
  tail.flags[3] = read_flag(r);
  tail.values[0] = r.read_bit_double();
  tail.values[1] = r.read_bit_double();
  // These five fields come last in version 1, whereas the other layout has them ahead of the
  // coordinate system.
  out.scale_estimation = r.read_bit_long();
  out.user_scale = r.read_bit_double();
  out.sea_level_correction = read_flag(r);
  out.sea_level_elevation = r.read_bit_double();
  out.projection_radius = r.read_bit_double();
}

}  // namespace kestrand
