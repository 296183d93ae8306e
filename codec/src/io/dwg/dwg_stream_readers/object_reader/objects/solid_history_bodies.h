// The records of solid histories: the history root and the nodes of the
// primitives and operations a solid was built from.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "core/cad_color.h"
#include "core/vector3.h"
#include "io/dwg/dwg_stream_readers/object_reader/objects/dynamic_block_bodies.h"
#include "io/dwg/dwg_stream_readers/object_reader/entities/entity_records.h"
#include "io/dwg/dwg_stream_readers/object_reader/entities/surface_profile.h"

namespace kestrand {

// Holds solid-history records as plain values once they are read. A SolidHistoryRecord is either
// the history root or a node, and a node joins a common header, a kind number and one body from a
// variant. The reader picks the kind from the class name, fills the header first and then the body
// that belongs to the kind. Some kinds share a body type, so the kind number is needed to tell
// them apart.
struct ShHistoryRoot {
  std::int32_t word1 = 0;
  std::int32_t word2 = 0;
  std::uint64_t handle = 0;
  std::int32_t node_id = 0;
  bool first_flag = false;
  bool second_flag = false;
  friend bool operator==(const ShHistoryRoot&, const ShHistoryRoot&) = default;
};

// The header every history node starts with.
struct ShNodeHeader {
  EvalExpr expression;
  std::int32_t word1 = 0;  // 90
  std::int32_t word2 = 0;  // 91
  // The record stores the matrix row by row, and the reader swaps the order: the value read second
  // goes to index 4, the one read fifth to index 1.
  std::array<double, 16> transform{};  // column by column
  CadColor color = CadColor::by_block();
  std::int32_t step_id = 0;    // 92
  std::uint64_t material = 0;  // 347
  friend bool operator==(const ShNodeHeader&, const ShNodeHeader&) = default;
};

// Box and wedge: length, width, height.
struct ShBoxBody {
  // The reader fills this pair through one template for every body that has it, so the two member
  // names must stay the same in those structs.
  std::int32_t word90 = 0;
  std::int32_t word91 = 0;
  std::array<double, 3> dimensions{};
  friend bool operator==(const ShBoxBody&, const ShBoxBody&) = default;
};
struct ShSphereBody {
  std::int32_t word90 = 0;
  std::int32_t word91 = 0;
  double radius = 0.0;
  friend bool operator==(const ShSphereBody&, const ShSphereBody&) = default;
};
// Cylinder and cone.
struct ShCylinderBody {
  std::int32_t word90 = 0;
  std::int32_t word91 = 0;
  // Kinds 4 and 5 both use these four values, in the order read; which of the two solids they
  // describe is known only from node_kind.
  std::array<double, 4> dimensions{};
  friend bool operator==(const ShCylinderBody&, const ShCylinderBody&) = default;
};
struct ShPyramidBody {
  std::int32_t word90 = 0;
  std::int32_t word91 = 0;
  double value40 = 0.0;
  // This whole number lies between the first and second double in the record, so the member order
  // here is also the read order.
  std::int32_t value92 = 0;
  double value41 = 0.0;
  double value42 = 0.0;
  friend bool operator==(const ShPyramidBody&, const ShPyramidBody&) = default;
};
struct ShTorusBody {
  std::int32_t word90 = 0;
  std::int32_t word91 = 0;
  std::array<double, 2> radii{};
  friend bool operator==(const ShTorusBody&, const ShTorusBody&) = default;
};
struct ShBooleanBody {
  std::int32_t word90 = 0;
  std::int32_t word91 = 0;
  std::uint8_t operation = 0;  // 280
  // Both operands are read as BLs, not as handle references.
  std::int32_t first_operand = 0;
  std::int32_t second_operand = 0;
  friend bool operator==(const ShBooleanBody&, const ShBooleanBody&) = default;
};
// Has no word pair: the modeler data follows the node header directly.
struct ShBrepBody {
  ModelerData modeler;
};
struct ShFilletBody {
  std::int32_t word90 = 0;
  std::int32_t word91 = 0;
  std::int32_t value92 = 0;
  // Each of the four lists is stored with its own count, so their lengths can differ and an index
  // into one need not be valid in another.
  std::vector<std::int32_t> items94;
  std::vector<double> values41;
  std::vector<double> values42;
  std::vector<double> values43;
  friend bool operator==(const ShFilletBody&, const ShFilletBody&) = default;
};
struct ShChamferBody {
  std::int32_t word90 = 0;
  std::int32_t word91 = 0;
  std::int32_t value92 = 0;
  double value41 = 0.0;
  double value42 = 0.0;
  std::vector<std::int32_t> items94;
  std::int32_t value95 = 0;
  friend bool operator==(const ShChamferBody&, const ShChamferBody&) = default;
};
// Sweep and extrusion.
struct HistorySweepBase {
  std::int32_t word90 = 0;
  std::int32_t word91 = 0;
  Vector3 direction;
  double draft_angle = 0.0;           // 42
  double start_draft_distance = 0.0;  // 43
  double end_draft_distance = 0.0;    // 44
  double twist_angle = 0.0;           // 45
  double scale_factor = 0.0;          // 48
  double align_angle = 0.0;           // 49
  bool solid = false;                 // 290
  // Both option words are stored as a BS and limited to a byte: 300 is kept as 255 and -4 as 0.
  std::uint8_t alignment_option = 0;  // 70
  std::uint8_t second_option = 0;     // 71
  bool align_start = false;           // 292
  bool bank = false;                  // 293
  bool base_point_set = false;        // 294
  bool sweep_transform_computed = false;  // 295
  // In the record this vector comes before both transform flags, so the member order here is not
  // the read order.
  Vector3 twist_reference;
  bool path_transform_computed = false;   // 296
  std::array<double, 16> sweep_transform{};  // column by column
  std::array<double, 16> path_transform{};
  // Empty when the stored type code is 0. The reader tries both profiles in turn, sweep first.
  std::optional<SurfaceProfile> sweep_profile;
  std::optional<SurfaceProfile> path_profile;
};
struct ShLoftBody {
  // Profiles that read as nothing are left out, so four stored sections, one of them with type
  // code 0, give a list of three. Positions here need not match those in the record.
  std::vector<SurfaceProfile> cross_sections;
  std::vector<SurfaceProfile> guides;
  std::optional<SurfaceProfile> path;
  std::array<double, 4> draft{};  // start angle, end angle, start magnitude, end magnitude
  std::array<bool, 8> flags{};    // 290-297
  std::int32_t lofting_type = 0;  // 70
};
struct ShRevolveBody {
  std::int32_t word90 = 0;
  std::int32_t word91 = 0;
  Vector3 axis_point;      // 10
  Vector3 axis_direction;  // 11
  double revolve_angle = 0.0;         // 40
  double start_angle = 0.0;           // 41
  double draft_angle = 0.0;           // 43
  double start_draft_distance = 0.0;  // 44
  double end_draft_distance = 0.0;    // 45
  double twist_angle = 0.0;           // 46
  bool solid = false;                 // 290
  bool close_to_axis = false;         // 291
  // Read last, after the two flags; empty when its type code is 0.
  std::optional<SurfaceProfile> profile;
};

// The nodes that hold profiles or modeler data have no equality: those
// records carry entities and ACIS data that are compared field by field.
// Node kinds 1 to 15: box, wedge, sphere, cylinder, cone, pyramid, torus,
// Boolean, B-rep, fillet, chamfer, sweep, extrusion, loft, revolve.
struct ShNodeRecord {
  // Nodes made by the reader hold 1 to 15. Kind 0 in its name table stands for the history root,
  // which becomes a ShHistoryRoot instead.
  std::uint8_t node_kind = 0;
  ShNodeHeader header;
  // The alternative alone does not identify the solid: ShBoxBody serves kinds 1 and 2, and
  // HistorySweepBase kinds 12 and 13. A default-made record holds an empty ShBoxBody, the first
  // alternative, while its kind is still 0.
  std::variant<ShBoxBody, ShSphereBody, ShCylinderBody, ShPyramidBody, ShTorusBody, ShBooleanBody, ShBrepBody,
               ShFilletBody, ShChamferBody, HistorySweepBase, ShLoftBody, ShRevolveBody>
      body;
};

using SolidHistoryRecord = std::variant<ShHistoryRoot, ShNodeRecord>;

}  // namespace kestrand
