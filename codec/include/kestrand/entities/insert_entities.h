// Entity records of block references (INSERT/MINSERT with their ATTRIB list) and
// of the nine DIMENSION kinds.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "kestrand/entities/entity_common.h"
#include "kestrand/entities/text_entities.h"

namespace kestrand {

struct Insert {
  CadEntityCommon common;
  // Set only for a view-representation reference and for one with
  // attributes, so kept out of line.
  OutOfLineOptional<std::uint64_t> view_rep_handle;
  OutOfLineOptional<std::uint64_t> seqend_handle;
  std::string block_name;
  std::vector<Attrib> attributes;
  Vector3 insertion_point;  // OCS of `normal`
  Vector3 scale_factors{1.0, 1.0, 1.0};
  double rotation = 0.0;
  Vector3 normal{0.0, 0.0, 1.0};
  double column_spacing = 0.0;
  double row_spacing = 0.0;
  std::uint16_t column_count = 1;
  std::uint16_t row_count = 1;
  bool is_minsert = false;

  // A multiple insert: more than one column or row, or decoded from a DWG MINSERT.
  bool is_multiple() const { return column_count > 1 || row_count > 1 || is_minsert; }

  static Insert make(std::string block_name, std::vector<Attrib> attributes, const Vector3& insertion_point);
};

// The data every dimension kind shares.
struct DimensionData {
  std::string text;
  std::string style_name = "Standard";
  std::string block_name;
  std::optional<std::string> user_text;
  Vector3 definition_point;  // copy of the kind's definition point
  Vector3 text_middle_point;
  Vector3 insertion_point;  // OCS of `normal`
  Vector3 normal{0.0, 0.0, 1.0};
  double text_rotation = 0.0;
  double horizontal_direction = 0.0;
  double measurement = 0.0;  // degrees for the two angular kinds
  double line_spacing_factor = 1.0;
  Vector3 insertion_scale{1.0, 1.0, 1.0};
  double insertion_rotation = 0.0;
  std::int16_t line_spacing_style = 1;
  bool flag_73 = false;
  bool flip_arrow1 = false;
  bool flip_arrow2 = false;
  bool user_text_position = false;
  std::uint8_t attachment_point = 5;
  std::uint8_t dimension_type = 0;
  std::uint8_t version = 0;
  std::uint8_t dwg_flags = 1;
};

struct DimensionAligned {
  CadEntityCommon common;
  DimensionData data;
  Vector3 first_point;
  Vector3 second_point;
  Vector3 dimension_line_point;  // definition point
  double oblique_angle = 0.0;
};

struct DimensionLinear {
  CadEntityCommon common;
  DimensionData data;
  Vector3 first_point;
  Vector3 second_point;
  Vector3 dimension_line_point;  // definition point
  double rotation = 0.0;
  double oblique_angle = 0.0;
};

struct DimensionRadius {
  CadEntityCommon common;
  DimensionData data;
  Vector3 chord_point;  // definition point
  Vector3 center;
  double leader_length = 0.0;
};

struct DimensionDiameter {
  CadEntityCommon common;
  DimensionData data;
  Vector3 far_chord_point;  // definition point
  Vector3 chord_point;
  double leader_length = 0.0;
};

struct DimensionAngular2Line {
  CadEntityCommon common;
  DimensionData data;
  Vector3 arc_point;
  Vector3 first_line_start;
  Vector3 first_line_end;
  Vector3 second_line_start;
  Vector3 second_line_end;  // definition point
};

struct DimensionAngular3Point {
  CadEntityCommon common;
  DimensionData data;
  Vector3 arc_point;  // definition point
  Vector3 first_point;
  Vector3 second_point;
  Vector3 vertex;
};

struct DimensionOrdinate {
  CadEntityCommon common;
  DimensionData data;
  Vector3 origin;  // definition point
  Vector3 feature_point;
  Vector3 leader_end;
  bool x_type = false;
};

struct ArcDimension {
  CadEntityCommon common;
  DimensionData data;
  Vector3 arc_point;  // definition point
  Vector3 first_point;
  Vector3 second_point;
  Vector3 arc_center;
  double arc_start = 0.0;
  double arc_end = 0.0;
  Vector3 leader_point1;
  Vector3 leader_point2;
  bool is_partial = false;
  bool has_leader = false;
};

struct LargeRadialDimension {
  CadEntityCommon common;
  DimensionData data;
  Vector3 center;  // definition point
  Vector3 chord_point;
  double leader_length = 0.0;
  Vector3 jog_point;
  Vector3 override_center;
  double jog_angle = 0.0;  // kept; no entity operation or file group uses it
};

// One dimension: exactly one of nine kinds, in this order.
struct Dimension {
  enum class Kind : std::uint8_t {
    Aligned = 0,
    Linear = 1,
    Radius = 2,
    Diameter = 3,
    Angular2Line = 4,
    Angular3Point = 5,
    Ordinate = 6,
    Arc = 7,
    LargeRadial = 8,
  };
  using Variant = std::variant<DimensionAligned, DimensionLinear, DimensionRadius, DimensionDiameter,
                               DimensionAngular2Line, DimensionAngular3Point, DimensionOrdinate, ArcDimension,
                               LargeRadialDimension>;
  Variant value;

  Kind kind() const { return static_cast<Kind>(value.index()); }
  CadEntityCommon& common();
  const CadEntityCommon& common() const;
  DimensionData& data();
  const DimensionData& data() const;
  // The kind's definition point (the one `data.definition_point` copies).
  Vector3& definition_point();
  const Vector3& definition_point() const;
  // "DIMENSION_ALIGNED", ..., "ARC_DIMENSION", "LARGE_RADIAL_DIMENSION".
  const char* type_name() const;
  // DXF group 70 as written: the kind's type (0 LINEAR, 1 ALIGNED, 2 ANGULAR_2LINE,
  // 3 DIAMETER, 4 RADIUS and LARGE_RADIAL, 5 ANGULAR_3POINT, 6 ORDINATE, 8 ARC),
  // plus 64 for an X-type ordinate and 128 for a text at a user position.
  std::int16_t dxf_type_flags() const;
  // The DWG dimension flags byte as written: bit 1 is the inverse of
  // `user_text_position`.
  std::uint8_t dwg_flags_for_output() const;

  // The record of a group-70 dimension type 0-6 (other values give ALIGNED):
  // 0 LINEAR, 1 ALIGNED, 2 ANGULAR_2LINE, 3 DIAMETER, 4 RADIUS, 5 ANGULAR_3POINT,
  // 6 ORDINATE, each with the dimension defaults.
  static Dimension default_of_type(std::uint8_t dimension_type);
  // A diameter dimension across the circle from p1, the point the DWG record
  // stores first (group 15, kept in `chord_point`), to p2 (group 10, the
  // definition point, kept in `far_chord_point` and `data.definition_point`),
  // measuring their distance.
  static Dimension new_diameter(const Vector3& p1, const Vector3& p2);
  // An aligned (linear) dimension from point a to point b: the two extension
  // line points, the measurement their distance, every other value 0.
  static Dimension new_aligned(const Vector3& a, const Vector3& b);
  static Dimension new_linear(const Vector3& a, const Vector3& b);
  static Dimension new_radius(const Vector3& p1, const Vector3& p2);
  // An ordinate DIMENSION at the origin reading the feature location's X
  // (x_type) or Y offset.
  static Dimension new_ordinate(const Vector3& feature_location, const Vector3& leader_end, bool x_type);
};

}  // namespace kestrand
