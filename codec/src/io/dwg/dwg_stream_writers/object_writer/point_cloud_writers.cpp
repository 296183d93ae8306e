// The POINTCLOUD and POINTCLOUDEX entity records of the extended entities, in
// the order their readers take them.
#include "io/dwg/dwg_stream_writers/object_writer/entity_writers.h"

namespace kestrand {

namespace {

void put_cloud_point(BitWriter& m, const Vector3& p) { m.write_bd_point(p.x, p.y, p.z); }

}  // namespace

// Writes only the body fields, spread over the writer's main, text and handle streams. Order
// counts within each stream, so a field moved past another in the same stream shifts everything a
// reader takes after it.
void write_point_cloud_body(DwgObjectWriter& writer, const ExtendedPointCloud& cloud) {
  BitWriter& m = writer.main();
  BitWriter& t = writer.text();
  m.write_bit_short(cloud.values[0]);
  put_cloud_point(m, cloud.location);
  t.write_variable_text(cloud.name);
  // The count goes to the main stream and the names to the text stream. A count of 0 is still
  // written, and the full body then follows it.
  m.write_bit_long(static_cast<std::int32_t>(cloud.names_2.size()));
  // A list of file names ends the body.
  if (!cloud.names_2.empty()) {
    for (const std::string& name : cloud.names_2) t.write_variable_text(name);
    return;
  }
  put_cloud_point(m, cloud.extents_min);
  put_cloud_point(m, cloud.extents_max);
  m.write_bit_long_long(cloud.value_92);
  t.write_variable_text(cloud.name_3);
  for (const Vector3* v : {&cloud.point, &cloud.axis_x, &cloud.axis_y, &cloud.axis_z}) put_cloud_point(m, *v);
  // Versions before AC1027 end the body after the three axes, so both handles and all later fields
  // are left out.
  if (!version_at_least(writer.version, DwgVersion::AC1027)) return;
  writer.handles().write_handle_reference(5, cloud.handle_330);
  writer.handles().write_handle_reference(3, cloud.handle_360);
  m.write_bit(cloud.flag_290);
  m.write_bit_short(cloud.values[1]);
  for (double value : cloud.reals) m.write_bit_double(value);
  // The model keeps neither the trailing flag nor clip regions.
  m.write_bit(false);
  // A region count of zero, so no region fields have to follow.
  m.write_bit_long(0);
}

// Unlike the POINTCLOUD body, this one tests no version and writes the same fields whatever the
// target is.
void write_point_cloud_ex_body(DwgObjectWriter& writer, const ExtendedPointCloudEx& cloud) {
  BitWriter& m = writer.main();
  BitWriter& t = writer.text();
  m.write_bit_short(cloud.shorts[0]);
  for (const Vector3* v : {&cloud.extents_min, &cloud.extents_max, &cloud.location, &cloud.axis_x, &cloud.axis_y,
                           &cloud.axis_z}) {
    put_cloud_point(m, *v);
  }
  m.write_bit(cloud.flags[0]);
  writer.handles().write_handle_reference(5, cloud.handle_340);
  writer.handles().write_handle_reference(3, cloud.handle_360);
  t.write_variable_text(cloud.name);
  m.write_bit(cloud.flags[1]);
  // The sixth flag is written here, beside the second, while flags 2 to 4 close the body. Index
  // order is not the order in the record.
  m.write_bit(cloud.flags[5]);
  m.write_bit_long(static_cast<std::int32_t>(cloud.crop_regions.size()));
  for (const PointCloudCropRegion& region : cloud.crop_regions) {
    // Only the low eight bits are stored, so values 0 to 255 survive unchanged.
    m.write_raw_char(static_cast<std::uint8_t>(region.value_280));
    m.write_bit(region.flags[0]);
    m.write_bit(region.flags[1]);
    put_cloud_point(m, region.point_13);
    put_cloud_point(m, region.vectors_213[0]);
    put_cloud_point(m, region.vectors_213[1]);
    // Each region carries its own point count, because a reader needs it to find where the next
    // region starts.
    m.write_bit_long(static_cast<std::int32_t>(region.points.size()));
    for (const Vector3& point : region.points) put_cloud_point(m, point);
  }
  m.write_bit_long(static_cast<std::int32_t>(cloud.names.size()));
  for (const std::string& name : cloud.names) t.write_variable_text(name);
  m.write_bit_long(static_cast<std::int32_t>(cloud.values_93.size()));
  for (std::int32_t value : cloud.values_93) m.write_bit_long(value);
  m.write_bit_short(cloud.shorts[1]);
  // No count is written for the texts, so their number must be the one a reader expects.
  for (const std::string& text : cloud.texts) t.write_variable_text(text);
  m.write_bit_double(cloud.reals[0]);
  m.write_bit_double(cloud.reals[1]);
  m.write_bit_long(cloud.ints[0]);
  m.write_bit_long(cloud.ints[1]);
  m.write_bit_short(cloud.shorts[2]);
  m.write_bit_short(cloud.shorts[3]);
  m.write_bit(cloud.flags[2]);
  m.write_bit(cloud.flags[3]);
  m.write_bit(cloud.flags[4]);
}

}  // namespace kestrand
