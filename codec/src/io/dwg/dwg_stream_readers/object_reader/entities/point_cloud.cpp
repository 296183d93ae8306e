// The POINTCLOUD and POINTCLOUDEX bodies, kept as data.
#include "io/dwg/dwg_stream_readers/object_reader.h"
#include "io/dwg/dwg_stream_readers/object_reader/entities/entity_fields_p.h"

namespace kestrand {

using entity_fields::bd3;
using entity_fields::flag;
using entity_fields::rd2;
using entity_fields::read_list;

namespace {

// n texts from the text stream (the main stream without one).
std::vector<std::string> read_text_list(MergedReader& reader, std::int32_t n) {
  // Serves both the POINTCLOUD name list and the POINTCLOUDEX texts. The caller has already read
  // n, which stands before the texts in the stream.
  std::vector<std::string> texts;
  read_list(reader, texts, n, 2, [&] { return reader.read_text(); });
  return texts;
}

// The kind settles the layout: 1 has two points and then two reals, 3 has a count and then that
// many points, and any other kind has two points and nothing after them.
PointCloudClipRegion read_clip_region(MergedReader& reader) {
  PointCloudClipRegion region;
  region.flag = flag(reader);
  region.kind = reader.read_bit_short();
  // Two corners, except for a polygon (kind 3), which is counted.
  const std::int32_t points = region.kind == 3 ? reader.read_checked_count() : 2;
  // A point is two raw doubles of 64 bits each, hence 128 bits an item.
  read_list(reader, region.points, points, 128, [&] { return rd2(reader); });
  if (region.kind == 1) {
    region.value_a = reader.read_bit_double();
    region.value_b = reader.read_bit_double();
  }
  return region;
}

// Reads a fixed part of one raw char, two flags and three vectors, then a counted point list, so
// croppings in one record can differ in length.
PointCloudCropping read_cropping(MergedReader& reader) {
  PointCloudCropping cropping;
  cropping.kind = reader.read_raw_char();
  cropping.flag_a = flag(reader);
  cropping.flag_b = flag(reader);
  cropping.plane_13 = bd3(reader);
  cropping.vector_213a = bd3(reader);
  cropping.vector_213b = bd3(reader);
  // A bit double takes at least 2 bits, so a point of three takes at least 6.
  read_list(reader, cropping.points, reader.read_checked_count(), 6, [&] { return bd3(reader); });
  return cropping;
}

}  // namespace

// The body can end at three places: after a name list, after the axes in releases before AC1027,
// or after the clip regions. The version class plays no part, only the version does.
void DwgObjectReader::read_pointcloud(PointCloudRecord& out, MergedReader& reader, DwgVersionClass /*version_class*/,
                                      DwgVersion version) {
  // Needed because of the early returns below: fields that are not reached then hold defaults and
  // not the values of an earlier read.
  out = PointCloudRecord{};
  out.version = reader.read_bit_short();
  out.position = bd3(reader);
  out.name = reader.read_text();
  const std::int32_t names = reader.read_checked_count();
  // A count of 0 is still consumed, and the long form follows it directly. With a count of 3,
  // three names are read and all fields from point_a on keep their defaults.
  if (names > 0) {
    // A counted name list ends the body.
    out.names = read_text_list(reader, names);
    return;
  }
  out.point_a = bd3(reader);
  out.point_b = bd3(reader);
  out.point_count = reader.read_bit_long_long();
  out.second_name = reader.read_text();
  out.origin = bd3(reader);
  out.axis_x = bd3(reader);
  out.axis_y = bd3(reader);
  out.axis_z = bd3(reader);
  if (!version_at_least(version, DwgVersion::AC1027)) return;
  out.definition = reader.read_handle_reference();
  out.reactor = reader.read_handle_reference();
  out.flag_a = flag(reader);
  out.short_a = reader.read_bit_short();
  out.real_a = reader.read_bit_double();
  out.real_b = reader.read_bit_double();
  out.real_c = reader.read_bit_double();
  out.real_d = reader.read_bit_double();
  out.flag_b = flag(reader);
  // Regions vary in length with their kind, so each call must stop exactly at its region's end for
  // the next one to start right.
  read_list(reader, out.clip_regions, reader.read_checked_count(), 4, [&] { return read_clip_region(reader); });
}

// No field here depends on the release, so the statement order is the whole layout, and moving one
// read shifts everything after it.
void DwgObjectReader::read_pointcloud_ex(PointCloudExRecord& out, MergedReader& reader) {
  out = PointCloudExRecord{};
  out.version = reader.read_bit_short();
  // The order of the pointers is the stream order: the three points, then the three axes.
  for (Vector3* vector : {&out.point_10, &out.point_11, &out.point_12, &out.axis_210, &out.axis_211, &out.axis_212}) {
    *vector = bd3(reader);
  }
  out.flag_290 = flag(reader);
  out.definition = reader.read_handle_reference();
  out.reactor = reader.read_handle_reference();
  out.name = reader.read_text();
  out.flag_291 = flag(reader);
  out.flag_295 = flag(reader);
  // The 28 bits are the least the fixed part of a cropping takes: 8 for the kind, 2 for the flags
  // and 6 for each of the three vectors.
  read_list(reader, out.croppings, reader.read_checked_count(), 28, [&] { return read_cropping(reader); });
  out.texts = read_text_list(reader, reader.read_checked_count());
  read_list(reader, out.values, reader.read_checked_count(), 2, [&] { return reader.read_bit_long(); });
  out.short_71 = reader.read_bit_short();
  out.text_a = reader.read_text();
  out.text_b = reader.read_text();
  out.text_c = reader.read_text();
  out.real_40 = reader.read_bit_double();
  out.real_41 = reader.read_bit_double();
  // The long is read as signed and kept as its unsigned bit pattern, so -1 becomes 0xFFFFFFFF.
  out.long_90 = static_cast<std::uint32_t>(reader.read_bit_long());
  out.long_91 = static_cast<std::uint32_t>(reader.read_bit_long());
  out.short_71b = reader.read_bit_short();
  out.short_72 = reader.read_bit_short();
  out.flag_292 = flag(reader);
  out.flag_293 = flag(reader);
  out.flag_294 = flag(reader);
}

}  // namespace kestrand
