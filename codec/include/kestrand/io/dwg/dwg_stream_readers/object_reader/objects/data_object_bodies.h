// The records of the clip-boundary, colour-book colour and geographic-data
// readers.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "kestrand/core/cad_color.h"
#include "kestrand/core/vector3.h"
#include "kestrand/objects/cad_object.h"

namespace kestrand {

struct SpatialFilterBody {
  std::vector<Point2Value> boundary;  // 10, 20
  Vector3 normal;                     // 210
  Vector3 origin;                     // 11
  bool display_boundary = false;      // 71
  std::optional<double> front_clip;   // 72, 40
  std::optional<double> back_clip;    // 73, 41
  std::array<double, 12> inverse_block_transform{};
  std::array<double, 12> clip_transform{};
  friend bool operator==(const SpatialFilterBody&, const SpatialFilterBody&) = default;
};

// The kept items of a SPATIAL_FILTER object in written order: point count,
// boundary, normal, origin, display flag, the two clip flags with their
// distances and the two matrices of four rows each.
std::vector<DataItem> spatial_filter_items(const SpatialFilterBody& body);

struct DbColorBody {
  CadColor color = CadColor::by_block();
  std::string color_name;
  std::string book_name;
  friend bool operator==(const DbColorBody&, const DbColorBody&) = default;
};

struct GeoMeshPoint {
  double source_x = 0.0;       // 13
  double source_y = 0.0;       // 23
  double destination_x = 0.0;  // 14
  double destination_y = 0.0;  // 24
  friend bool operator==(const GeoMeshPoint&, const GeoMeshPoint&) = default;
};

// Fields only the version-1 layout stores, in the DWG tail's order: flags
// 292, -, 293, - (the second and fourth have no DXF group), points 14 to 17,
// counts 93 and 94 and reals 54 and 140 of the DXF civil block.
struct GeoDataVersion1Tail {
  std::array<bool, 4> flags{};
  std::array<Point2Value, 4> points{};
  std::array<std::int32_t, 2> words{};
  std::array<double, 2> values{};
  friend bool operator==(const GeoDataVersion1Tail&, const GeoDataVersion1Tail&) = default;
};

struct GeoDataBody {
  static constexpr std::uint32_t kMaxMeshItems = 50000;

  std::int32_t object_version = 0;  // 90
  std::uint64_t host_block = 0;     // 330
  std::int16_t coordinate_type = 0; // 70
  Vector3 design_point;             // 10
  Vector3 reference_point;          // 11
  Vector3 second_point;             // version 1 only
  double horizontal_unit_scale = 1.0;  // 40
  std::int32_t horizontal_units = 0;   // 91
  double vertical_unit_scale = 1.0;    // 41
  std::int32_t vertical_units = 0;     // 92
  Vector3 up_direction;                // 210
  Point2Value north_direction;         // 12, 22
  Vector3 scale{1.0, 1.0, 1.0};        // version 1 only
  std::int32_t scale_estimation = 0;   // 95
  double user_scale = 1.0;             // 141
  bool sea_level_correction = false;   // 294
  double sea_level_elevation = 0.0;    // 142
  double projection_radius = 0.0;      // 143
  std::string coordinate_system;       // 301
  std::string geo_rss_tag;             // 302
  std::array<std::string, 2> version1_texts;  // 303, 304
  std::string observation_from;        // 305
  std::string observation_to;          // 306
  std::string observation_coverage;    // 307
  std::vector<GeoMeshPoint> mesh_points;             // at most kMaxMeshItems
  std::vector<std::array<std::int32_t, 3>> faces;    // 97, 98, 99; at most kMaxMeshItems
  std::uint32_t dropped_mesh_points = 0;  // stored past the limit, read and left out
  std::uint32_t dropped_faces = 0;
  GeoDataVersion1Tail version1_tail;
  bool has_civil_data = false;  // DXF: a 3 "CIVIL3D_DATA_BEGIN" was met
  friend bool operator==(const GeoDataBody&, const GeoDataBody&) = default;
};

// The kept items of a GEODATA object in written order (version, coordinate
// type, points, units, directions, scale and sea-level values, the texts, the
// mesh points and the faces).
std::vector<DataItem> geodata_items(const GeoDataBody& body);

// Fills a GEODATA record from a read body: host block, civil-block flag, the
// kept items and the version-1 texts, point, scale and civil values. The
// common object data is the caller's.
void fill_geodata_record(GeoData& geo, const GeoDataBody& body);

}  // namespace kestrand

namespace kestrand {

// One property of a visual style: 16-bit, 32-bit, real, boolean, colour or text.
struct VisualStyleValue {
  using Value = std::variant<std::int16_t, std::int32_t, double, bool, CadColor, std::string>;
  Value value;
  std::uint16_t operation = 1;
  friend bool operator==(const VisualStyleValue&, const VisualStyleValue&) = default;
};

struct VisualStyleBody {
  std::string description;  // 2
  std::int32_t style_type = 0;  // 70
  std::int16_t face_lighting_model = 0;
  std::int16_t face_lighting_quality = 0;
  std::int16_t face_color_mode = 0;
  std::int32_t face_modifiers = 0;
  std::int32_t edge_model = 0;
  std::int32_t edge_style = 0;
  std::int16_t leading_word = 2;  // the later form only
  bool internal_flag = false;     // 291
  std::vector<VisualStyleValue> properties;
  friend bool operator==(const VisualStyleBody&, const VisualStyleBody&) = default;
};

}  // namespace kestrand
