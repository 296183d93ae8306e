// GEODATA: the drawing's geographic location, its mesh of source and
// destination points and faces, and the optional version-1 civil block
// between 3 "CIVIL3D_DATA_BEGIN" and 4 "CIVIL3D_DATA_END".
#include <string>

#include "io/dwg/dwg_stream_readers/object_reader/objects/data_object_bodies.h"
#include "io/dxf/reader/section_reader/object_pair_values.h"
#include "io/dxf/reader/section_reader/object_sub_readers.h"

namespace kestrand {

// Walks the object's pairs once and sorts each by group code into a GeoDataBody, while handles and
// links go straight into the GeoData's common part. Mesh points and faces arrive as runs of single
// values, so the parts wait in optionals until the run's last code completes them. Some codes mean
// different things inside and outside the civil block, so in_civil decides which switch sees a
// pair first. After the last pair, fill_geodata_record carries the body over into the returned
// record.
CadResult<GeoData> read_geodata_object(DxfPairStream& stream) {
  GeoData geo;
  GeoDataBody body;
  // Stands until a 90 pair gives a version. Code 303 depends on it, so the 90 has to arrive before
  // any 303 text.
  body.object_version = 2;
  body.up_direction = Vector3{0.0, 0.0, 0.0};
  std::string group;
  bool in_civil = false;
  bool owner_seen = false;
  std::optional<double> source_x, source_y, destination_x;
  std::optional<std::int32_t> first_index, second_index;
  GeoDataVersion1Tail& civil = body.version1_tail;
  while (true) {
    const std::optional<DxfPair> pair = KESTRAND_TRY(next_object_pair(stream));
    if (!pair) break;
    // All three readings are made up front and each case picks the one it needs. An empty reading
    // mostly leaves the field's earlier value in place.
    const std::optional<double> real = pair_as_real(*pair);
    const std::optional<std::int32_t> int32 = pair_as_int32(*pair);
    const std::optional<std::int16_t> int16 = pair_as_int16(*pair);
    const std::int32_t code = pair->code;
    // The block's codes are tried first because 14, 24 and others would otherwise be taken as mesh
    // data. A code the block does not claim falls through to the general switch, which is how the
    // closing 4 is still noticed.
    if (in_civil) {
      bool taken = true;
      switch (code) {
        // The code itself gives the index: 16 sets points[2].x, and 26 sets points[2].y.
        case 14: case 15: case 16: case 17: civil.points[static_cast<std::size_t>(code - 14)].x = real.value_or(0.0); break;
        case 24: case 25: case 26: case 27: civil.points[static_cast<std::size_t>(code - 24)].y = real.value_or(0.0); break;
        case 54: civil.values[0] = real.value_or(0.0); break;
        case 140: civil.values[1] = real.value_or(0.0); break;
        case 93: civil.words[0] = int32.value_or(0); break;
        case 94: civil.words[1] = int32.value_or(0); break;
        case 292: civil.flags[0] = int16.value_or(0) != 0; break;
        case 293: civil.flags[2] = int16.value_or(0) != 0; break;
        default: taken = false; break;
      }
      if (taken) continue;
    }
    switch (code) {
      case 5: geo.common.handle = parse_hex_u64(pair->text); break;
      // The closing "}" also arrives as a 102 and replaces the group name, so later 330 pairs no
      // longer count as reactors.
      case 102: group = pair->text; break;
      case 330:
        if (group == "{ACAD_REACTORS") {
          geo.common.reactors.push_back(parse_hex_u64(pair->text));
        } else if (!owner_seen) {
          owner_seen = true;
          geo.common.owner = parse_hex_u64(pair->text);
        } else {
          body.host_block = parse_hex_u64(pair->text);
        }
        break;
      case 360:
        if (group == "{ACAD_XDICTIONARY") geo.common.extension_dictionary = parse_hex_u64(pair->text);
        break;
      case 90: if (int32) body.object_version = *int32; break;
      case 70: if (int16) body.coordinate_type = *int16; break;
      case 10: if (real) body.design_point.x = *real; break;
      case 20: if (real) body.design_point.y = *real; break;
      case 30: if (real) body.design_point.z = *real; break;
      case 11: if (real) body.reference_point.x = *real; break;
      case 21: if (real) body.reference_point.y = *real; break;
      case 31: if (real) body.reference_point.z = *real; break;
      case 12: if (real) body.north_direction.x = *real; break;
      case 22: if (real) body.north_direction.y = *real; break;
      case 210: if (real) body.up_direction.x = *real; break;
      case 220: if (real) body.up_direction.y = *real; break;
      case 230: if (real) body.up_direction.z = *real; break;
      case 40: if (real) body.horizontal_unit_scale = *real; break;
      case 41: if (real) body.vertical_unit_scale = *real; break;
      case 91: if (int32) body.horizontal_units = *int32; break;
      case 92: if (int32) body.vertical_units = *int32; break;
      case 95: if (int32) body.scale_estimation = *int32; break;
      case 141: if (real) body.user_scale = *real; break;
      case 142: if (real) body.sea_level_elevation = *real; break;
      case 143: if (real) body.projection_radius = *real; break;
      case 294: body.sea_level_correction = int16.value_or(0) != 0; break;
      case 301: body.coordinate_system = pair->text; break;
      // In version 1 this is a text of its own. In other versions it continues the 301 text, so
      // 301 "AB" followed by 303 "CD" gives "ABCD".
      case 303:
        if (body.object_version == 1) body.version1_texts[0] = pair->text;
        else body.coordinate_system += pair->text;
        break;
      case 304: body.version1_texts[1] = pair->text; break;
      case 302: body.geo_rss_tag = pair->text; break;
      case 305: body.observation_from = pair->text; break;
      case 306: body.observation_to = pair->text; break;
      case 307: body.observation_coverage = pair->text; break;
      // Assigned even when the reading is empty, so an unreadable value makes its mesh point
      // incomplete instead of leaving an old number behind.
      case 13: source_x = real; break;
      case 23: source_y = real; break;
      case 14: destination_x = real; break;
      // The destination y closes a mesh point, which is added only if all four numbers are
      // present. The parts are cleared either way, so an incomplete point cannot lend its values
      // to the next one.
      case 24:
        if (source_x && source_y && destination_x && real) {
          body.mesh_points.push_back(GeoMeshPoint{*source_x, *source_y, *destination_x, *real});
        }
        source_x.reset();
        source_y.reset();
        destination_x.reset();
        break;
      case 97: first_index = int32; break;
      case 98: second_index = int32; break;
      // The third index closes a face, under the same rule as the mesh points: 97, 98 and 99
      // holding 0, 1 and 2 add the face {0, 1, 2}, and a missing index drops it.
      case 99:
        if (first_index && second_index && int32) body.faces.push_back({*first_index, *second_index, *int32});
        first_index.reset();
        second_index.reset();
        break;
      case 3:
        // The flag has_civil_data stays set after the block ends, whereas in_civil covers only the
        // pairs between the two markers.
        if (pair->text == "CIVIL3D_DATA_BEGIN") {
          in_civil = true;
          body.has_civil_data = true;
        }
        break;
      case 4:
        if (pair->text == "CIVIL3D_DATA_END") in_civil = false;
        break;
      default: break;
    }
  }
  fill_geodata_record(geo, body);
  return geo;
}

}  // namespace kestrand
