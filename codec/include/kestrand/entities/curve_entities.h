// Entity records of the simple geometric kinds: POINT, LINE, CIRCLE, ARC,
// ELLIPSE, SPLINE, HELIX, RAY, XLINE, SOLID/TRACE, 3DFACE, BLOCK, ENDBLK, SEQEND.
// Angles are radians; points are world coordinates unless a field says OCS.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "kestrand/entities/entity_common.h"

namespace kestrand {

struct Point {
  CadEntityCommon common;
  Vector3 location;
  double thickness = 0.0;
  Vector3 normal{0.0, 0.0, 1.0};
  double x_axis_angle = 0.0;
};

struct Line {
  CadEntityCommon common;
  Vector3 start;
  Vector3 end;
  double thickness = 0.0;
  Vector3 normal{0.0, 0.0, 1.0};
};

struct Circle {
  CadEntityCommon common;
  Vector3 center;  // OCS of `normal`; z is the elevation
  double radius = 1.0;
  double thickness = 0.0;
  Vector3 normal{0.0, 0.0, 1.0};
};

struct Arc {
  CadEntityCommon common;
  Vector3 center;  // OCS of `normal`
  double radius = 1.0;
  double start_angle = 0.0;
  double end_angle = 1.5707963267948966;
  double thickness = 0.0;
  Vector3 normal{0.0, 0.0, 1.0};
};

struct Ellipse {
  CadEntityCommon common;
  Vector3 center;
  Vector3 major_axis{1.0, 0.0, 0.0};  // end of the major semi-axis relative to `center`
  double ratio = 0.5;
  double start_parameter = 0.0;
  double end_parameter = 6.283185307179586;  // 2 pi
  Vector3 normal{0.0, 0.0, 1.0};
};

struct Spline {
  CadEntityCommon common;
  std::vector<double> knots;
  std::vector<Vector3> control_points;
  std::vector<double> weights;
  std::vector<Vector3> fit_points;
  std::uint64_t reserved_word = 0;  // kept; no operation reads it
  Vector3 normal{0.0, 0.0, 1.0};
  double knot_tolerance = 0.0;
  double control_tolerance = 0.0;
  double fit_tolerance = 0.0;
  Vector3 start_tangent;  // (0, 0, 0) means absent
  Vector3 end_tangent;    // (0, 0, 0) means absent
  std::int32_t degree = 3;
  std::uint32_t knot_parameterization = 0;  // 0 chord, 1 square root, 2 uniform, 15 custom
  std::uint32_t method_flags = 0;           // bit value 1: defined by its fit points
  std::uint16_t spline_flags = 0;           // group 70 as read
  bool closed = false;
  bool periodic = false;
  bool rational = false;
  bool planar = false;
  bool linear = false;
  bool flag_bit512 = false;

  // A spline defined by its fit points: method bit 1, or fit points without
  // control points.
  bool is_fit_point_spline() const {
    return (method_flags & 1u) != 0 || (!fit_points.empty() && control_points.empty());
  }
  // DXF group 70 as written: the stored bits from 2048 up, the six flags, and
  // the parameterization and method bits.
  std::uint16_t dxf_flags() const;
  // Sets the flags, parameterization and method from a group 70 value read.
  void set_dxf_flags(std::uint16_t value);

  // A new SPLINE: degree 3, no knots, points or weights, normal (0, 0, 1),
  // every other number 0 and every flag clear.
  static Spline new_default() { return Spline{}; }
};

struct Helix {
  CadEntityCommon common;
  Spline spline;  // the curve of the helix, with common data of its own
  Vector3 axis_base_point;
  Vector3 start_point;
  Vector3 axis_vector{0.0, 0.0, 1.0};
  double radius = 1.0;
  double turns = 3.0;
  double turn_height = 1.0;
  std::int32_t major_release = 29;
  std::int32_t maintenance_release = 0;
  bool handedness = true;
  std::uint8_t constraint = 0;

  // A new HELIX: the defaults above with a degree-3 spline without points.
  static Helix new_default() { return Helix{}; }
};

// A half-infinite construction line. `direction` has unit length whenever its
// length is positive.
struct Ray {
  CadEntityCommon common;
  Vector3 base_point;
  Vector3 direction{1.0, 0.0, 0.0};

  // Divides the direction by its length when its squared length is above 0
  // (`make` as `new` is reserved). A direction already of unit length within
  // a few rounding steps is kept, so a written direction reads back unchanged.
  static Ray make(const Vector3& base_point, const Vector3& direction);
};

// A construction line infinite in both directions; the same layout as Ray.
struct XLine {
  CadEntityCommon common;
  Vector3 base_point;
  Vector3 direction{1.0, 0.0, 0.0};

  // Divides the direction by its length when its squared length is above 0;
  // a zero direction stays zero.
  static XLine make(const Vector3& base_point, const Vector3& direction);
};

// SOLID and TRACE: a filled triangle or quadrilateral, corners in the OCS.
struct Solid {
  CadEntityCommon common;
  Vector3 corner1;
  Vector3 corner2;
  Vector3 corner3;
  Vector3 corner4;
  Vector3 normal{0.0, 0.0, 1.0};
  double thickness = 0.0;
  bool is_trace = false;
};

struct Face3D {
  CadEntityCommon common;
  std::array<Vector3, 4> corners{};
  // Bit i set: the edge from corner i + 1 to the next corner is invisible.
  std::uint8_t invisible_edges = 0;
};

struct Block {
  CadEntityCommon common;
  std::string name;
  std::string description;
  std::string xref_path;
  Vector3 base_point;

  static Block make(std::string name, const Vector3& base_point);
};

struct BlockEnd {
  CadEntityCommon common;
};

struct Seqend {
  CadEntityCommon common;
};

}  // namespace kestrand
