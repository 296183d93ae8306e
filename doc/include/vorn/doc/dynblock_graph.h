// The evaluation graph of a dynamic block, read from the raw groups the
// import keeps: parameter, action and grip nodes with their payloads, plus the
// cursor and section primitives of the reader. Reading never fails on
// malformed content; only a missing graph gives none.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "vorn/doc/entity_common.h"
#include "vorn/doc/handle.h"

namespace vorn::doc {

struct Drawing;
struct KeptObject;

// A forward cursor over kept groups with a budget on the groups it examines.
struct GroupCursor {
  std::span<const RawGroup> groups;
  std::size_t next = 0;
  std::size_t examined = 0;
  std::size_t budget = 0;

  // A cursor with the reader's budget: 16 x groups + 1024 (saturating).
  static GroupCursor over(std::span<const RawGroup> groups);

  bool spent() const { return examined >= budget; }
  // The next group with the code from `next` on (moving past it), or null.
  const RawGroup* find(std::int32_t code);
  // Trimmed signed 32-bit decimal; 0 when missing or not such a number.
  std::int32_t int_value(std::int32_t code);
  // Trimmed decimal real; 0 when missing, unreadable or not finite.
  double real(std::int32_t code);
  // A copy of the text, untrimmed; empty when missing.
  std::string text(std::int32_t code);
};

// The groups of one object between two group-100 markers.
struct SubclassSection {
  std::string_view marker;  // empty for the groups before the first marker
  std::span<const RawGroup> groups;
};
std::vector<SubclassSection> split_subclass_sections(std::span<const RawGroup> groups);

// The kept objects by handle; a later object with the same handle wins.
using RetainedObjectIndex = std::unordered_map<std::uint64_t, const KeptObject*>;
RetainedObjectIndex index_kept_objects(const Drawing& drawing);

// The next group base_code + 3 from the cursor's position, read as a finite
// real; none when missing, unreadable or the budget is spent.
std::optional<double> parse_graph_real(GroupCursor& cursor, std::int32_t base_code);

struct DynValueSet {
  std::int32_t kind_flags = 0;
  double minimum = 0.0;
  double maximum = 0.0;
  double increment = 0.0;
  std::vector<double> values;

  friend bool operator==(const DynValueSet&, const DynValueSet&) = default;
};

struct DynVisibilityState {
  std::string name;
  std::vector<Handle> visible_handles;
  std::vector<Handle> second_handles;

  friend bool operator==(const DynVisibilityState&, const DynVisibilityState&) = default;
};

enum class DynParameterKind : std::uint8_t {
  Linear = 0,
  Polar = 1,
  XY = 2,
  Rotation = 3,
  Alignment = 4,
  Flip = 5,
  Point = 6,
  Visibility = 7,
  Lookup = 8,
  BasePoint = 9,
  Unknown = 10,
};

struct DynParameter {
  std::string name;
  std::vector<std::int32_t> linked_node_ids;
  DynParameterKind kind = DynParameterKind::Unknown;
  Handle handle;
  std::int32_t id = 0;
  bool show_properties = false;
  // Two-point kinds (Linear .. Flip): base point and end point.
  Point3 first;
  Point3 second;
  // One-point kinds (Point .. BasePoint): the location.
  Point3 location;
  // Linear, Rotation, Flip, Point, Visibility, Lookup: label and description;
  // Polar: the distance label; XY: the horizontal label.
  std::string label;
  std::string description;
  // Polar: the angle label; XY: the vertical label.
  std::string second_label;
  std::string second_description;
  // Flip: the names of the unflipped and flipped states.
  std::string unflipped_state;
  std::string flipped_state;
  bool base_at_midpoint = false;  // Linear
  bool perpendicular = false;     // Alignment
  // Linear and Polar: the distance values; Rotation: the angle values; XY: the
  // first value set. Polar: the angle values; XY: the second value set.
  DynValueSet values;
  DynValueSet second_values;
  // Visibility.
  std::vector<Handle> controlled_handles;
  std::vector<DynVisibilityState> states;
  std::string unknown_type;  // Unknown: the upper-case type name

  friend bool operator==(const DynParameter&, const DynParameter&) = default;
};

struct DynConnection {
  std::int32_t node_id = 0;
  std::string name;

  friend bool operator==(const DynConnection&, const DynConnection&) = default;
};

struct DynStretchEntry {
  Handle handle;
  std::vector<std::int32_t> indexes;

  friend bool operator==(const DynStretchEntry&, const DynStretchEntry&) = default;
};

struct DynLookupColumn {
  std::int32_t node_id = 0;    // group 94: the parameter of the column
  bool is_lookup = false;      // group 282: the lookup parameter's own column
  std::string property;        // group 305: the property name
  std::string unmatched_text;  // group 304: the text shown when no row matches

  friend bool operator==(const DynLookupColumn&, const DynLookupColumn&) = default;
};

struct DynActionBasePoint {
  Point3 offset;
  bool dependent = false;
  Point3 base_point;

  friend bool operator==(const DynActionBasePoint&, const DynActionBasePoint&) = default;
};

enum class DynActionKind : std::uint8_t {
  Stretch = 0,
  Lookup = 1,
  Move = 2,
  Scale = 3,
  Rotate = 4,
  Flip = 5,
  Array = 6,
  PolarStretch = 7,
  Unknown = 8,
};

struct DynAction {
  std::string name;
  std::vector<Handle> selection;
  std::vector<DynConnection> connections;
  DynActionKind kind = DynActionKind::Unknown;
  Handle handle;
  Point3 location;
  std::int32_t id = 0;
  // Stretch and PolarStretch.
  std::vector<Vec2> frame;
  std::vector<DynStretchEntry> entries;
  std::vector<Handle> rotate_only;  // PolarStretch
  double multiplier = 0.0;
  double angle_offset = 0.0;
  // Lookup.
  std::vector<std::vector<std::string>> rows;
  std::vector<DynLookupColumn> columns;
  // Scale and Rotate.
  std::optional<DynActionBasePoint> base_point;
  // Array.
  double row_spacing = 0.0;
  double column_spacing = 0.0;
  std::string unknown_type;  // Unknown: the upper-case type name

  friend bool operator==(const DynAction&, const DynAction&) = default;
};

struct DynGrip {
  std::int32_t id = 0;
  Handle handle;
  friend bool operator==(const DynGrip&, const DynGrip&) = default;
};

struct DynGripLocation {
  std::int32_t id = 0;
  Point3 point;
  friend bool operator==(const DynGripLocation&, const DynGripLocation&) = default;
};

struct DynBlockGraph {
  std::vector<DynParameter> parameters;
  std::vector<DynAction> actions;
  std::vector<std::string> other_nodes;
  std::vector<DynGrip> grips;
  std::vector<DynGripLocation> grip_locations;
  Point3 base_point;

  friend bool operator==(const DynBlockGraph&, const DynBlockGraph&) = default;
};

// The extension dictionary recorded for the BLOCK_RECORD of a block name
// (trimmed, ASCII upper-cased): the record is found in the kept symbols by
// ("BLOCK_RECORD", NAME) and its dictionary in the entity links under the
// record's handle, where the import records the links of table records too.
std::optional<Handle> block_record_xdict_handle(const Drawing& drawing, std::string_view block_name);
// The graph of a block, or none when the block record has no extension
// dictionary naming an evaluation graph.
std::optional<DynBlockGraph> read_evaluation_graph(const Drawing& drawing, const RetainedObjectIndex& index,
                                                   std::string_view block_name);
std::optional<DynBlockGraph> load_block_evaluation_graph(const Drawing& drawing, std::string_view block_name);

}  // namespace vorn::doc
