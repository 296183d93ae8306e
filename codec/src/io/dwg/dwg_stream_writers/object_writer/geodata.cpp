// GEODATA records: the drawing's geographic location in the layout of its
// own version (1, or the later 2 and 3), from the group-coded values the
// object keeps and, for version 1, its own texts, point, scale and civil
// values.
#include <cmath>
#include <numbers>

#include "io/dwg/dwg_stream_writers/object_writer/data_item_values.h"
#include "io/dwg/dwg_stream_writers/object_writer/object_record_writers.h"

namespace kestrand {

namespace {

void write_geodata_point(BitWriter& m, const Vector3& p) { m.write_bd_point(p.x, p.y, p.z); }

// The observation tags and the mesh: pairs of source and destination points
// (groups 13 and 14), then faces of three indices (groups 97 to 99).
void write_geodata_mesh(DwgObjectWriter& writer, std::span<const DataItem> items) {
  BitWriter& m = writer.main();
  // All three texts are written whatever the items hold, so the counts after them keep their
  // place.
  for (std::int32_t code : {305, 306, 307}) writer.text().write_variable_text(item_text(items, code));
  std::vector<std::pair<Vector3, Vector3>> points;
  std::vector<std::array<std::int32_t, 3>> faces;
  // Points and faces are gathered in one pass, since each list's count has to be written before
  // its entries.
  for (std::size_t i = 0; i < items.size(); ++i) {
    const DataItem& item = items[i];
    if (item.code == 13) {
      // A destination counts only when group 14 directly follows its group 13. The codes 13, 14,
      // 13, 97 give two pairs, the second with its destination at the origin. A group 14 with no
      // 13 right before it is passed over.
      const Vector3 destination =
          i + 1 < items.size() && items[i + 1].code == 14 ? item_as_point(items[i + 1]) : Vector3{};
      points.emplace_back(item_as_point(item), destination);
    } else if (item.code == 97) {
      std::array<std::int32_t, 3> face{static_cast<std::int32_t>(item_as_integer(item, 0)), 0, 0};
      // Groups 98 and 99 must follow in that order, and the loop stops at the first one out of
      // place. With 97 = 4 directly followed by 99 = 6, the face is {4, 0, 0}.
      for (std::size_t k = 1; k < 3 && i + k < items.size() && items[i + k].code == 97 + static_cast<int>(k); ++k) {
        face[k] = static_cast<std::int32_t>(item_as_integer(items[i + k], 0));
      }
      faces.push_back(face);
    }
  }
  m.write_bit_long(static_cast<std::int32_t>(points.size()));
  for (const auto& [source, destination] : points) {
    // Mesh points are flat: x and y go out as raw doubles and z is dropped.
    m.write_2rd(source.x, source.y);
    m.write_2rd(destination.x, destination.y);
  }
  m.write_bit_long(static_cast<std::int32_t>(faces.size()));
  for (const auto& face : faces) {
    for (std::int32_t index : face) m.write_bit_long(index);
  }
}

}  // namespace

void write_geodata(DwgObjectWriter& writer, const GeoData& geodata) {
  write_object_common(writer, class_type_code(*writer.document, "GEODATA", 131), geodata.common);
  BitWriter& m = writer.main();
  BitWriter& t = writer.text();
  const std::span<const DataItem> items = geodata.data.items;
  // Without group 90 the layout is 2. Any value but 1 takes the later field order below, yet the
  // number itself is written unchanged, so a 3 stays a 3.
  const std::int32_t layout = item_integer(items, 90, 2);
  m.write_bit_long(layout);
  writer.handles().write_handle_reference(4, geodata.host_block);
  m.write_bit_short(static_cast<std::int16_t>(item_integer(items, 70, 0)));
  // North defaults to the positive Y axis.
  const Vector3 north = item_point(items, 12, {0.0, 1.0, 0.0});
  if (layout == 1) {
    // This layout puts group 11 ahead of group 10, the reverse of the later one, so the two
    // branches cannot share these lines.
    write_geodata_point(m, item_point(items, 11));
    m.write_bit_long(item_integer(items, 91, 0));
    write_geodata_point(m, item_point(items, 10));
    write_geodata_point(m, geodata.version1_second_point);
    write_geodata_point(m, item_point(items, 210, {0.0, 0.0, 1.0}));
    // Version 1 keeps north as an angle measured clockwise from the Y axis. North (0, 1) gives
    // pi/2 - pi/2 = 0, (1, 0) gives pi/2 and (-1, 0) gives -pi/2.
    m.write_bit_double(std::numbers::pi / 2 - std::atan2(north.y, north.x));
    write_geodata_point(m, geodata.version1_scale);
    t.write_variable_text(item_text(items, 301));
    t.write_variable_text(item_text(items, 302));
    m.write_bit_double(item_double(items, 40, 1.0));
    t.write_variable_text(geodata.version1_text_303);
    t.write_variable_text(geodata.version1_text_304);
  } else {
    write_geodata_point(m, item_point(items, 10));
    write_geodata_point(m, item_point(items, 11));
    m.write_bit_double(item_double(items, 40, 1.0));
    m.write_bit_long(item_integer(items, 91, 0));
    m.write_bit_double(item_double(items, 41, 1.0));
    m.write_bit_long(item_integer(items, 92, 0));
    write_geodata_point(m, item_point(items, 210, {0.0, 0.0, 1.0}));
    // Here north goes out as its x and y, with no conversion to an angle.
    m.write_2rd(north.x, north.y);
    m.write_bit_long(item_integer(items, 95, 1));
    m.write_bit_double(item_double(items, 141, 1.0));
    m.write_bit(item_flag(items, 294));
    m.write_bit_double(item_double(items, 142, 0.0));
    m.write_bit_double(item_double(items, 143, 0.0));
    t.write_variable_text(item_text(items, 301));
    t.write_variable_text(item_text(items, 302));
  }
  // Both layouts share the mesh, but version 1 still has fields to come after it.
  write_geodata_mesh(writer, items);
  if (layout == 1) {
    // The civil values, in the order of the DXF civil block's groups.
    m.write_bit(geodata.civil_flag_292);
    m.write_bit(geodata.civil_flag_second);
    m.write_2rd(geodata.civil_point_14.x, geodata.civil_point_14.y);
    m.write_2rd(geodata.civil_point_15.x, geodata.civil_point_15.y);
    m.write_bit_long(geodata.civil_count_93);
    m.write_bit_long(geodata.civil_count_94);
    m.write_bit(geodata.civil_flag_293);
    m.write_2rd(geodata.civil_point_16.x, geodata.civil_point_16.y);
    m.write_2rd(geodata.civil_point_17.x, geodata.civil_point_17.y);
    m.write_bit(geodata.civil_flag_fourth);
    m.write_bit_double(geodata.civil_real_54);
    m.write_bit_double(geodata.civil_real_140);
    // These five values, groups 95, 141, 294, 142 and 143, stand before the mesh in the later
    // layouts and close the record in version 1. The defaults are the same in both places and
    // should be changed together.
    m.write_bit_long(item_integer(items, 95, 1));
    m.write_bit_double(item_double(items, 141, 1.0));
    m.write_bit(item_flag(items, 294));
    m.write_bit_double(item_double(items, 142, 0.0));
    m.write_bit_double(item_double(items, 143, 0.0));
  }
  finish_object_record(writer, geodata.common.handle);
}

}  // namespace kestrand
