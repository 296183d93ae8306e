// The records of solid histories: the history root and the nodes of the
// primitives and operations a solid was built from.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "kestrand/core/cad_color.h"
#include "kestrand/core/vector3.h"
#include "kestrand/io/dwg/dwg_stream_readers/object_reader/entities/entity_records.h"
#include "kestrand/io/dwg/dwg_stream_readers/object_reader/entities/surface_profile.h"
#include "kestrand/io/dwg/dwg_stream_readers/object_reader/objects/dynamic_block_bodies.h"

namespace kestrand {

struct ShBrepBody {
  ModelerData modeler;
};
// Sweep and extrusion.
struct HistorySweepBase : ShSweepValues {
  std::optional<SurfaceProfile> sweep_profile;
  std::optional<SurfaceProfile> path_profile;
};
struct ShLoftBody : ShLoftValues {
  std::vector<SurfaceProfile> cross_sections;
  std::vector<SurfaceProfile> guides;
  std::optional<SurfaceProfile> path;
};
struct ShRevolveBody : ShRevolveValues {
  std::optional<SurfaceProfile> profile;
};

// The nodes that hold profiles or modeler data have no equality: those
// records carry entities and ACIS data that are compared field by field.
// Node kinds 1 to 15: box, wedge, sphere, cylinder, cone, pyramid, torus,
// Boolean, B-rep, fillet, chamfer, sweep, extrusion, loft, revolve.
struct ShNodeRecord {
  std::uint8_t node_kind = 0;
  ShNodeHeader header;
  std::variant<ShBoxBody, ShSphereBody, ShCylinderBody, ShPyramidBody, ShTorusBody, ShBooleanBody, ShBrepBody,
               ShFilletBody, ShChamferBody, HistorySweepBase, ShLoftBody, ShRevolveBody>
      body;
};

using SolidHistoryRecord = std::variant<ShHistoryRoot, ShNodeRecord>;

}  // namespace kestrand
