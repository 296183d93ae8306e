// Parametric constraints of a drawing as the program keeps them: geometric
// and dimensional constraints binding objects by handle, named parameters and
// the settings of constraint inference and display.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vorn/doc/drawing_defaults.h"

namespace vorn::doc {

enum class ConstraintKind : std::uint8_t {
  Coincident = 0,
  Collinear = 1,
  Concentric = 2,
  Fix = 3,
  Parallel = 4,
  Perpendicular = 5,
  Horizontal = 6,
  Vertical = 7,
  Tangent = 8,
  Smooth = 9,
  Symmetric = 10,
  Equal = 11,
  Distance = 12,
  Angular = 13,
  Radius = 14,
  Diameter = 15,
};

// The orientation a distance constraint measures along.
enum class DistanceOrientation : std::uint8_t { Aligned = 0, Horizontal = 1, Vertical = 2 };

// Which part of an object a constraint binds; `index` counts only for Vertex
// and Segment.
enum class SubKind : std::uint8_t { Whole = 0, Start = 1, End = 2, Mid = 3, Center = 4, Vertex = 5, Segment = 6 };

struct Sub {
  SubKind kind = SubKind::Whole;
  std::uint32_t index = 0;
  friend bool operator==(const Sub&, const Sub&) = default;
};

struct GeomRef {
  std::uint64_t handle = 0;  // the bound object's handle
  Sub sub;
  friend bool operator==(const GeomRef&, const GeomRef&) = default;
};

struct Constraint {
  std::uint32_t id = 0;
  ConstraintKind kind = ConstraintKind::Coincident;
  // The data of the Distance kind, kept beside the kind since a C++ enumeration carries none.
  DistanceOrientation orientation = DistanceOrientation::Aligned;
  std::vector<GeomRef> refs;
  std::string name;
  std::string expr;
  friend bool operator==(const Constraint&, const Constraint&) = default;
};

struct Parameter {
  std::string name;
  std::string expr;
  std::string description;
  friend bool operator==(const Parameter&, const Parameter&) = default;
};

// The parameters and settings of the parametric system.
struct Parametric {
  std::vector<Parameter> parameters;
  ParametricSettings settings = ParametricSettings::defaults();
  friend bool operator==(const Parametric&, const Parametric&) = default;
};

}  // namespace vorn::doc
