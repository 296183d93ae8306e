// Dynamic block references: the stored representation data of a reference
// (which dynamic block it shows and the values its parameters had), the
// properties a user sees for it, node values and property texts of the
// evaluation graph, and small lookups over kept groups and objects that
// dynamic block evaluation uses. Nothing here changes the drawing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "vorn/doc/drawing.h"
#include "vorn/doc/dynblock_graph.h"
#include "vorn/doc/entity.h"

namespace vorn::doc {

// The stored value of one graph node for one reference.
struct RepresentationValue {
  struct Text {
    std::string text;
    friend bool operator==(const Text&, const Text&) = default;
  };
  struct Point {
    Point3 point;
    friend bool operator==(const Point&, const Point&) = default;
  };
  struct Points {
    Point3 first;
    Point3 second;
    friend bool operator==(const Points&, const Points&) = default;
  };
  struct FlipPoints {
    // The flip state: 0 not flipped, any other value flipped.
    std::uint8_t state = 0;
    Point3 first;
    Point3 second;
    friend bool operator==(const FlipPoints&, const FlipPoints&) = default;
  };
  // The variant order is the stored tag: Text 0, Point 1, Points 2, FlipPoints 3.
  std::variant<Text, Point, Points, FlipPoints> value;

  friend bool operator==(const RepresentationValue&, const RepresentationValue&) = default;
};

using NodeValues = std::map<std::int32_t, RepresentationValue>;

struct BlockRepresentation {
  std::string block_name;
  NodeValues values;
};

struct DynBlockProperty {
  std::string name;
  std::string value;
  std::vector<std::string> choices;
  bool settable = true;

  friend bool operator==(const DynBlockProperty&, const DynBlockProperty&) = default;
};

struct DynBlockProperties {
  std::string block_name;
  std::vector<DynBlockProperty> properties;

  // The properties of the block reference with this handle (model space, then
  // the layouts), or none when it is not a dynamic block reference.
  static std::optional<DynBlockProperties> read(const Drawing& drawing, Handle handle);
};

// ---------------------------------------------------------------------------
// Node values and property texts

// The current value of a parameter node: the stored value when there is one,
// else the node's definition value; none for a missing node, lookup and
// unknown nodes.
std::optional<RepresentationValue> dynblock_node_value(const DynBlockGraph& graph, const NodeValues& values,
                                                       std::int32_t id);
// The same for a node already found in the graph (the first node of its id),
// for callers that look nodes up through an index of their own.
std::optional<RepresentationValue> dynblock_node_value(const DynBlockGraph& graph, const NodeValues& values,
                                                       const DynParameter& node);

// Node id -> position in the graph's parameter list of the first node of that
// id: built once per evaluation, so that finding a node scans no parameters.
using ParameterIndex = std::unordered_map<std::int32_t, std::size_t>;
ParameterIndex index_parameters(const DynBlockGraph& graph);
// The first parameter node of an id, through the index when one is given and
// built for the graph, else by a scan of the graph's parameters.
const DynParameter* find_parameter_node(const DynBlockGraph& graph, const ParameterIndex* index, std::int32_t id);

// The property of a parameter that a name selects: one byte.
struct DynProperty {
  enum Code : std::uint8_t {
    StateText = 0,
    Distance = 1,
    Angle = 2,
    DistanceX = 3,
    DistanceY = 4,
    X = 5,
    Y = 6,
    FlipState = 7,
  };
  Code code = StateText;

  // The property `name` selects for a parameter of this kind (ASCII case
  // ignored); none for any other pairing.
  static std::optional<DynProperty> from_name(const DynParameter& parameter, std::string_view name);
  friend bool operator==(DynProperty, DynProperty) = default;
};

// The text of property `name` of parameter node `id` for a value; none when
// the node is missing, the name selects nothing or the value is of another kind.
std::optional<std::string> set_dynblock_property(const DynBlockGraph& graph, std::int32_t id,
                                                 std::string_view name, const RepresentationValue& value);
// dynblock_node_value followed by set_dynblock_property.
std::optional<std::string> dynblock_property_value(const DynBlockGraph& graph, const NodeValues& values,
                                                   std::int32_t id, std::string_view name);

// ---------------------------------------------------------------------------
// Representation data

std::optional<BlockRepresentation> find_block_representation(const Drawing& drawing, Handle handle);
// The same over an index of the kept objects built once by the caller.
std::optional<BlockRepresentation> find_block_representation(const Drawing& drawing, const RetainedObjectIndex& index,
                                                             Handle handle);
// The evaluation graph of a block name as the caller keeps it (null when the
// block has none); the graph stays valid until the next call.
using DynGraphLookup = std::function<const DynBlockGraph*(std::string_view block_name)>;
// The same, with the graphs taken from the caller: a pass over many references
// of one dynamic block reads its graph once, not once per reference.
std::optional<BlockRepresentation> find_block_representation(const Drawing& drawing, const RetainedObjectIndex& index,
                                                             Handle handle, const DynGraphLookup& graph_of);
// The same for the record of model space or a layout the caller found for the
// handle (null: none), so a pass over many references looks each up once.
std::optional<BlockRepresentation> find_block_representation(const Drawing& drawing, const RetainedObjectIndex& index,
                                                             const SharedEntity& record,
                                                             const DynGraphLookup& graph_of);

// The handle an entry of a kept dictionary names: the first group 3 equal to
// the name (ASCII case ignored) followed directly by a 350 or 360 handle.
std::optional<Handle> dictionary_entry(const RetainedObjectIndex& index, Handle dictionary,
                                       std::string_view name);
// The (name, handle) entries of a kept dictionary in order, at most `limit`.
std::vector<std::pair<std::string, Handle>> dictionary_entries(const RetainedObjectIndex& index, Handle dictionary,
                                                               std::size_t limit = SIZE_MAX);

std::optional<RepresentationValue> read_representation_value(std::span<const RawGroup> groups);
// Point n (0 or 1) from the (n + 1)-th groups 10, 20 and 30.
std::optional<Point3> read_group_point(std::span<const RawGroup> groups, std::size_t which);
// The block when the table record that named it is a "BLOCK_RECORD".
SharedBlock is_block_record(SharedBlock block, const SymbolName& record);

// ---------------------------------------------------------------------------
// Evaluation support

// What the evaluation of a reference passes to graph_value_by_id.
struct EvaluationContext {
  const DynBlockGraph& graph;
  const NodeValues& stored_values;
  // Held by reference: an action reads the values without a copy of them.
  const NodeValues& base_values;
  const ParameterIndex* parameter_index = nullptr;  // optional index of the graph's nodes
};

// The displacement component an action connection reads: base value minus
// current value of the connection's node, x when the name contains "x", else
// y; base points for names beginning with "base" or "updatedbase". 0 when the
// connection or a value is missing or the values are of other kinds.
double graph_value_by_id(const std::optional<DynConnection>& connection, const EvaluationContext& context);

std::vector<std::size_t> positions_of_code_70(std::span<const RawGroup> groups);

// One placement step of an attribute definition: tag 1 is a matrix (a, b, c,
// d, e, f); any other tag a translation by its first two numbers.
struct PlacementStep {
  std::int32_t tag = 0;
  std::vector<double> numbers;
};
struct AttdefPlacement {
  Vec2 x_axis{1.0, 0.0};
  Vec2 y_axis{0.0, 1.0};
  Vec2 translation;

  friend bool operator==(const AttdefPlacement&, const AttdefPlacement&) = default;
};
// Adds the composed placement of an attribute definition that has steps,
// keyed by its upper-cased tag.
void index_names_case_insensitive(const Entity& record,
                                  const std::map<Handle, std::vector<PlacementStep>>& steps,
                                  std::unordered_map<std::string, AttdefPlacement>& index);
// Adds a closed lightweight polyline's vertices under its handle.
void index_closed_polylines(const Entity& record, std::map<Handle, std::vector<LwVertex>>& index);
// Upper-cased property name to value text; a later name replaces an earlier one.
std::unordered_map<std::string, std::string> property_values_by_name(
    std::vector<DynBlockProperty> properties);

}  // namespace vorn::doc
