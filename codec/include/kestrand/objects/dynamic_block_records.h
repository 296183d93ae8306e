// The typed records of dynamic blocks and solid histories as the document
// keeps them: the evaluation expression, block element, value set and
// connection lists every dynamic-block body is built from; the parameters,
// grips, actions and constraint parameters; the evaluation graph and the
// companion records; the solid-history root and the nodes of the primitives
// and operations a solid was built from. The DWG reader decodes them and the
// DXF writer writes them.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "kestrand/core/cad_color.h"
#include "kestrand/core/vector3.h"
#include "kestrand/entities/acis_data.h"
#include "kestrand/objects/cad_object.h"

namespace kestrand {

// Plain value records that nest from general to particular: an expression inside an element, the
// element inside a parameter, grip or action, and that inside a concrete record. The concrete
// records are alternatives of DynamicBlockBody, which joins the history root and history nodes in
// DynamicBlockData, so a consumer visits one or two variants to reach a record. Equality is member
// by member and exact for doubles, so a NaN makes a record unequal to its own copy; only
// ShEmbeddedEntity writes its own comparison. CadEntity needs no more than this declaration
// because embedded entities hold it through a shared pointer.
class CadEntity;

// None, real (40), 2-D point (10, 11), text (1), long (90), handle (91),
// short (70).
using EvalValue = std::variant<std::monostate, double, Point2Value, std::string, std::int32_t, HandleValue,
                               std::int16_t>;

// Shared by both families: parameters, grips and actions reach it through BlockElement, history
// nodes through ShNodeHeader. A field added here therefore changes all of those records and their
// equality. On a LinearParameter the id is found at `parameter.element.expr.expr_id`.
struct EvalExpr {
  // Takes part in the defaulted equality, so two expressions that differ only here compare
  // unequal.
  std::int32_t leading_id = 0;  // kept in memory only
  std::int32_t group98 = 0;
  std::int32_t group99 = 0;
  // Stored beside the value, not derived from it: assigning `value` leaves this as it was, so set
  // both together.
  std::int16_t value_type = 0;  // 70
  // The alternative held counts in comparisons: 5 as a 32-bit number and 5 as a 16-bit number are
  // different alternatives and so unequal. A default expression holds std::monostate, which is
  // also distinct from a number 0.
  EvalValue value;
  std::int32_t expr_id = 0;  // 90
  friend bool operator==(const EvalExpr&, const EvalExpr&) = default;
};

struct BlockElement {
  std::string name;  // 300
  EvalExpr expr;
  // A second pair beside `expr.group98` and `expr.group99`. The two pairs are independent, so code
  // that copies or writes an element has to carry both.
  std::int32_t group98 = 0;
  std::int32_t group99 = 0;
  std::int32_t group1071 = 0;
  friend bool operator==(const BlockElement&, const BlockElement&) = default;
};

struct ValueSet {
  std::string label;  // empty when read from DWG
  std::int32_t flags = 0;
  double minimum = 0.0;
  double maximum = 0.0;
  double increment = 0.0;
  // Kept in stored order and compared in that order: {1, 2} differs from {2, 1}. The bounds and
  // the increment are separate fields and are not applied to these entries.
  std::vector<double> values;
  friend bool operator==(const ValueSet&, const ValueSet&) = default;
};

// Parameters hold lists of these, so a slot can have none or several; actions hold fixed arrays,
// where a slot always has exactly one and an unset slot is just an empty name with id 0.
struct Connection {
  std::string name;
  std::int32_t id = 0;
  friend bool operator==(const Connection&, const Connection&) = default;
};

using ConnectionList = std::vector<Connection>;

struct OnePointParameter {
  BlockElement element;
  bool flag280 = false;
  bool flag281 = false;
  Vector3 point;
  // Two slots told apart by position, each with a list of any length. Moving a connection from
  // slot 0 to slot 1 changes the record even though the set of connections stays the same.
  std::array<ConnectionList, 2> connections;
  std::int32_t value93 = 0;
  friend bool operator==(const OnePointParameter&, const OnePointParameter&) = default;
};

struct TwoPointParameter {
  BlockElement element;
  bool flag280 = false;
  bool flag281 = false;
  Vector3 base_point;
  Vector3 end_point;
  std::array<ConnectionList, 4> connections;
  // The braces zero the four numbers. Without them a default-initialized record would hold
  // indeterminate values, since std::array does not clear its elements by itself.
  std::array<std::int32_t, 4> ids91{};
  std::int16_t value177 = 0;
  friend bool operator==(const TwoPointParameter&, const TwoPointParameter&) = default;
};

// Parameters.
struct AlignmentParameter {
  TwoPointParameter parameter;
  bool align_flag = false;
  friend bool operator==(const AlignmentParameter&, const AlignmentParameter&) = default;
};
struct BasePointParameter {
  OnePointParameter parameter;
  Vector3 point1011;
  Vector3 point1012;
  friend bool operator==(const BasePointParameter&, const BasePointParameter&) = default;
};
struct FlipParameter {
  TwoPointParameter parameter;
  std::string text305, text306, text307, text308;
  Vector3 point1012;
  // Declared between the texts, so an initializer written by position must give this number after
  // `point1012` and before `text309`.
  std::int32_t value96 = 0;
  std::string text309;
  friend bool operator==(const FlipParameter&, const FlipParameter&) = default;
};
struct LinearParameter {
  TwoPointParameter parameter;
  std::string text305, text306;
  double value140 = 0.0;
  ValueSet value_set;
  friend bool operator==(const LinearParameter&, const LinearParameter&) = default;
};
struct LookupParameter {
  OnePointParameter parameter;
  std::int32_t value94 = 0;
  std::string text303, text304;
  friend bool operator==(const LookupParameter&, const LookupParameter&) = default;
};
struct PointParameter {
  OnePointParameter parameter;
  std::string text303, text304;
  Vector3 point1011;
  friend bool operator==(const PointParameter&, const PointParameter&) = default;
};
struct PolarParameter {
  TwoPointParameter parameter;
  std::string text305, text306, text307, text308;
  double value140 = 0.0;
  // Two independent sets, while LinearParameter and RotationParameter have one named `value_set`;
  // generic code cannot use one member name for all of them.
  ValueSet value_set1;
  ValueSet value_set2;
  friend bool operator==(const PolarParameter&, const PolarParameter&) = default;
};
struct RotationParameter {
  TwoPointParameter parameter;
  Vector3 point1011;
  std::string text305, text306;
  double value140 = 0.0;
  ValueSet value_set;
  friend bool operator==(const RotationParameter&, const RotationParameter&) = default;
};
struct UserParameter {
  OnePointParameter parameter;
  // Held in 16 bits, so the range is -32768 to 32767. A wider number assigned here wraps: 40000
  // becomes -25536.
  std::int16_t value90 = 0;
  std::uint64_t handle330 = 0;
  std::string text301;
  std::int16_t value_type = 0;
  // Separate from the value inside `parameter.element.expr`, so a user parameter carries two type
  // and value pairs. This one belongs with the `value_type` just above it.
  EvalValue value;
  std::int16_t value170 = 0;
  friend bool operator==(const UserParameter&, const UserParameter&) = default;
};
struct XYParameter {
  TwoPointParameter parameter;
  std::string text305, text306, text307, text308;
  // Declared before `value140`, so initializers by position run 141 first and then 140.
  double value141 = 0.0;
  double value140 = 0.0;
  ValueSet value_set1;
  ValueSet value_set2;
  friend bool operator==(const XYParameter&, const XYParameter&) = default;
};

// The visibility parameter: a one-point parameter with named states.
struct VisibilityStateBody {
  std::string name;
  std::vector<std::uint64_t> entities;
  std::vector<std::uint64_t> second_handles;
  friend bool operator==(const VisibilityStateBody&, const VisibilityStateBody&) = default;
};
struct VisibilityParameter {
  OnePointParameter parameter;
  bool first_flag = false;
  // Not the element's name, which is `parameter.element.name`; a change to one leaves the other
  // untouched.
  std::string name;
  std::string description;
  bool second_flag = false;
  // The parameter's own list, kept apart from the `entities` of each state. Removing a handle from
  // one list does not remove it from the others.
  std::vector<std::uint64_t> entities;
  std::vector<VisibilityStateBody> states;
  friend bool operator==(const VisibilityParameter&, const VisibilityParameter&) = default;
};

// Grips.
struct BlockGrip {
  BlockElement element;
  std::int32_t id91 = 0;
  std::int32_t id92 = 0;
  Vector3 location;
  bool flag280 = false;
  std::int32_t value93 = 0;
  friend bool operator==(const BlockGrip&, const BlockGrip&) = default;
};
struct OrientedGrip {
  BlockGrip grip;
  Vector3 grip_vector;
  friend bool operator==(const OrientedGrip&, const OrientedGrip&) = default;
};
// The empty grips exist to be distinct types, so a variant's alternative tells which grip it is.
// They compare through the base's equality; a field added to one of them would be ignored in
// comparisons until that type gets its own operator.
struct AlignmentGrip : OrientedGrip {};
struct LinearGrip : OrientedGrip {};
// Derives from neither BlockGrip nor OrientedGrip, because its number is declared between the grip
// and the vector. Code taking an OrientedGrip does not accept it.
struct FlipGrip {
  BlockGrip grip;
  std::int32_t flip_word = 0;
  Vector3 grip_vector;
  friend bool operator==(const FlipGrip&, const FlipGrip&) = default;
};
// From here the grips derive from BlockGrip directly, so the position is `location`, while on
// LinearGrip or FlipGrip it is `grip.location`.
struct LookupGrip : BlockGrip {};
struct PolarGrip : BlockGrip {};
struct RotationGrip : BlockGrip {};
struct VisibilityGrip : BlockGrip {};
struct XYGrip : BlockGrip {};
struct PropertiesTableGrip : BlockGrip {};

// Actions.
struct BlockAction {
  BlockElement element;
  Vector3 location;
  std::vector<std::uint64_t> handles;
  std::vector<std::int32_t> ids;
  friend bool operator==(const BlockAction&, const BlockAction&) = default;
};
// The middle layer for rotate and scale actions. In those the common part lies two levels down, at
// `action.action.element`, while in a MoveAction it is at `action.element`.
struct ActionWithBasePoint {
  BlockAction action;
  Vector3 offset1011;
  std::array<Connection, 2> connections;
  bool flag280 = false;
  Vector3 base_point;
  friend bool operator==(const ActionWithBasePoint&, const ActionWithBasePoint&) = default;
};
struct MoveAction {
  BlockAction action;
  std::array<Connection, 2> connections;
  double value140 = 0.0;
  double value141 = 0.0;
  // A whole byte, not a bool like the `flag280` of other records, so 2 stays 2 instead of
  // collapsing to true.
  std::uint8_t byte280 = 0;
  friend bool operator==(const MoveAction&, const MoveAction&) = default;
};
struct FlipAction {
  BlockAction action;
  std::array<Connection, 4> connections;
  friend bool operator==(const FlipAction&, const FlipAction&) = default;
};
struct RotateAction {
  ActionWithBasePoint action;
  // Comes on top of the two connections in `action`, which makes three for a rotate action.
  // Walking only one of the arrays misses the rest.
  std::array<Connection, 1> extra_connections;
  friend bool operator==(const RotateAction&, const RotateAction&) = default;
};
struct ScaleAction {
  ActionWithBasePoint action;
  // With the two in `action` this makes five connections for a scale action.
  std::array<Connection, 3> extra_connections;
  std::uint8_t trailing_byte = 0;
  friend bool operator==(const ScaleAction&, const ScaleAction&) = default;
};
struct ArrayAction {
  BlockAction action;
  std::array<Connection, 4> connections;
  double value140 = 0.0;
  double value141 = 0.0;
  friend bool operator==(const ArrayAction&, const ArrayAction&) = default;
};
struct LookupColumn {
  std::int32_t value94 = 0;
  std::int32_t value95 = 0;
  std::int32_t value96 = 0;
  // Flag 282 and text 305 come before flag 281 and text 304; positional initializers must keep
  // this order, not the numeric one.
  bool flag282 = false;
  std::string text305;
  bool flag281 = false;
  std::string text304;
  friend bool operator==(const LookupColumn&, const LookupColumn&) = default;
};
struct LookupAction {
  BlockAction action;
  // The counts are stored, not computed: adding to `cells` or `columns` does not change them. A
  // full grid of 3 rows and 2 columns has 6 cells, so update counts and vectors together, and
  // compare against `cells.size()` before indexing by row and column.
  std::int32_t row_count = 0;
  std::int32_t column_count = 0;
  std::vector<std::string> cells;
  std::vector<LookupColumn> columns;
  bool flag280 = false;
  friend bool operator==(const LookupAction&, const LookupAction&) = default;
};
// A handle (or, in the id lists, an id) with its indices.
struct StretchFrameEntry {
  // An entry uses either this or `id`, depending on the list that holds it. Leave the other at 0,
  // since equality compares both.
  std::uint64_t handle = 0;
  std::int32_t id = 0;
  std::vector<std::int32_t> indices;
  friend bool operator==(const StretchFrameEntry&, const StretchFrameEntry&) = default;
};
struct StretchAction {
  BlockAction action;
  std::array<Connection, 2> connections;
  std::vector<Point2Value> points;
  std::vector<StretchFrameEntry> handle_entries;
  std::vector<StretchFrameEntry> id_entries;
  double value140 = 0.0;
  double value141 = 0.0;
  std::uint8_t byte280 = 0;
  friend bool operator==(const StretchAction&, const StretchAction&) = default;
};
struct PolarStretchAction {
  BlockAction action;
  std::array<Connection, 6> connections;
  std::vector<Point2Value> points;
  // Distinct from `action.handles` and from the handles inside `handle_entries`; a pass that
  // remaps handles has to visit all three.
  std::vector<std::uint64_t> handles;
  std::vector<StretchFrameEntry> handle_entries;
  std::vector<StretchFrameEntry> id_entries;
  // The reverse of StretchAction, which declares 140 first. Positional values 1.0, 2.0 give
  // `value141` = 1.0 here but `value140` = 1.0 there.
  double value141 = 0.0;
  double value140 = 0.0;
  std::vector<std::int32_t> trailing_ids;
  friend bool operator==(const PolarStretchAction&, const PolarStretchAction&) = default;
};

// Constraint parameters.
struct LinearConstraintBody {
  TwoPointParameter parameter;
  std::uint64_t handle330 = 0;
  std::string text305, text306;
  double value140 = 0.0;
  ValueSet value_set;
  friend bool operator==(const LinearConstraintBody&, const LinearConstraintBody&) = default;
};
struct AngularConstraintBody {
  TwoPointParameter parameter;
  std::uint64_t handle330 = 0;
  Vector3 point1011;
  Vector3 point1012;
  std::string text305, text306;
  double value140 = 0.0;
  bool flag280 = false;
  ValueSet value_set;
  friend bool operator==(const AngularConstraintBody&, const AngularConstraintBody&) = default;
};
// Two types with the same layout, kept separate so that each is its own alternative of
// DynamicBlockBody. Code that handles the layout can take the shared body; code that needs the
// kind must look at the type.
struct AngularConstraintParameter : AngularConstraintBody {};
struct AngularConstraintParameterEntity : AngularConstraintBody {};
// This and the five types below share one body and differ only by type. Converted to
// LinearConstraintBody, a radial and a vertical constraint with equal fields compare equal; inside
// the variant they do not, as the alternatives differ.
struct DiametricConstraintParameter : LinearConstraintBody {};
struct RadialConstraintParameter : LinearConstraintBody {};
struct AlignedConstraintParameter : LinearConstraintBody {};
struct LinearConstraintParameter : LinearConstraintBody {};
struct HorizontalConstraintParameter : LinearConstraintBody {};
struct VerticalConstraintParameter : LinearConstraintBody {};

// The evaluation graph and companion records.
struct EvaluationGraphNode {
  // Stored with the node, not taken from its place in the graph's `nodes`, so reordering that
  // vector does not renumber anything.
  std::int32_t node_index = 0;  // 91
  std::int32_t node_word93 = 0;
  std::int32_t node_word95 = 0;
  std::uint64_t object = 0;  // 360
  std::array<std::int32_t, 4> edge_ids{};
  // Absent and false are different values here: an empty optional does not equal one holding
  // false.
  std::optional<bool> flag290;  // never read from DWG
  friend bool operator==(const EvaluationGraphNode&, const EvaluationGraphNode&) = default;
};
struct EvaluationGraphEdge {
  std::array<std::int32_t, 10> words{};
  friend bool operator==(const EvaluationGraphEdge&, const EvaluationGraphEdge&) = default;
};
// Has no EvalExpr, as is also true of RepresentationData and ParameterDependencyBody. A generic
// visitor over DynamicBlockBody needs a separate branch for these three.
struct EvaluationGraph {
  std::int32_t value96 = 0;
  std::int32_t value97 = 0;
  std::vector<EvaluationGraphNode> nodes;
  std::vector<EvaluationGraphEdge> edges;
  friend bool operator==(const EvaluationGraph&, const EvaluationGraph&) = default;
};
struct RepresentationData {
  std::int16_t value70 = 0;
  std::uint64_t handle340 = 0;
  friend bool operator==(const RepresentationData&, const RepresentationData&) = default;
};
struct ProxyNode {
  EvalExpr expr;
  friend bool operator==(const ProxyNode&, const ProxyNode&) = default;
};
// Holds the expression directly, not through a BlockElement, so it is `expr` here and there is no
// element name.
struct GripExpression {
  EvalExpr expr;
  std::int32_t value91 = 0;
  std::string text300;
  friend bool operator==(const GripExpression&, const GripExpression&) = default;
};
struct ParameterDependencyBody {
  std::int16_t assoc_word = 0;
  std::int16_t dim_word = 0;
  std::string text1;
  std::int16_t param_word = 0;
  friend bool operator==(const ParameterDependencyBody&, const ParameterDependencyBody&) = default;
};

using DynamicBlockBody =
    std::variant<RepresentationData, ProxyNode, GripExpression, AlignmentGrip, FlipGrip, LinearGrip, LookupGrip,
                 PolarGrip, RotationGrip, VisibilityGrip, XYGrip, PropertiesTableGrip, AlignmentParameter,
                 BasePointParameter, FlipParameter, LinearParameter, LookupParameter, PointParameter,
                 PolarParameter, RotationParameter, UserParameter, VisibilityParameter, XYParameter,
                 AngularConstraintParameter, DiametricConstraintParameter, RadialConstraintParameter,
                 AlignedConstraintParameter, LinearConstraintParameter, HorizontalConstraintParameter,
                 VerticalConstraintParameter, ParameterDependencyBody, MoveAction, FlipAction, RotateAction,
                 ScaleAction, ArrayAction, LookupAction, StretchAction, PolarStretchAction,
                 AngularConstraintParameterEntity, EvaluationGraph>;


// ---- Solid histories ----------------------------------------------------------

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
  // The element at row r and column c is at index 4 * c + r, so row 1 of column 3 is index 13. The
  // default is all zeros, not the identity, so a node built in code must fill it.
  std::array<double, 16> transform{};  // column by column
  CadColor color = CadColor::by_block();
  std::int32_t step_id = 0;    // 92
  std::uint64_t material = 0;  // 347
  friend bool operator==(const ShNodeHeader&, const ShNodeHeader&) = default;
};

// Box and wedge: length, width, height.
struct ShBoxBody {
  std::int32_t word90 = 0;
  std::int32_t word91 = 0;
  // One body serves both solids; `node_kind` in SolidHistoryPrimitive is what tells a box from a
  // wedge.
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
  std::array<double, 4> dimensions{};
  friend bool operator==(const ShCylinderBody&, const ShCylinderBody&) = default;
};
struct ShPyramidBody {
  std::int32_t word90 = 0;
  std::int32_t word91 = 0;
  double value40 = 0.0;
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
  // The operands are kept as numbers, so a Boolean node neither contains nor owns the nodes it
  // combines.
  std::int32_t first_operand = 0;
  std::int32_t second_operand = 0;
  friend bool operator==(const ShBooleanBody&, const ShBooleanBody&) = default;
};
struct ShFilletBody {
  std::int32_t word90 = 0;
  std::int32_t word91 = 0;
  std::int32_t value92 = 0;
  // The four vectors have independent lengths, and the type does not tie them to each other or to
  // `value92`. Check each size before walking them in step.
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
// The numbers of a sweep or extrusion node; the reader adds its profiles.
struct ShSweepValues {
  std::int32_t word90 = 0;
  std::int32_t word91 = 0;
  Vector3 direction;
  double draft_angle = 0.0;           // 42
  double start_draft_distance = 0.0;  // 43
  double end_draft_distance = 0.0;    // 44
  double twist_angle = 0.0;           // 45
  // Starts at 0, not 1, so a sweep assembled in code needs an explicit scale.
  double scale_factor = 0.0;          // 48
  double align_angle = 0.0;           // 49
  bool solid = false;                 // 290
  std::uint8_t alignment_option = 0;  // 70
  std::uint8_t second_option = 0;     // 71
  bool align_start = false;           // 292
  bool bank = false;                  // 293
  bool base_point_set = false;        // 294
  bool sweep_transform_computed = false;  // 295
  Vector3 twist_reference;
  bool path_transform_computed = false;   // 296
  // Both matrices start as all zeros, like the one in the node header. The two `..._computed`
  // flags are separate fields and do not change when a matrix is assigned.
  std::array<double, 16> sweep_transform{};  // column by column
  std::array<double, 16> path_transform{};
  friend bool operator==(const ShSweepValues&, const ShSweepValues&) = default;
};
// The numbers of a loft node.
struct ShLoftValues {
  std::array<double, 4> draft{};  // start angle, end angle, start magnitude, end magnitude
  // Group code g is at index g - 290, so 293 is `flags[3]`.
  std::array<bool, 8> flags{};    // 290-297
  std::int32_t lofting_type = 0;  // 70
  std::int32_t word90 = 0;        // 90 under "AcDbShLoft"
  std::int32_t word91 = 0;        // 91
  friend bool operator==(const ShLoftValues&, const ShLoftValues&) = default;
};
// The numbers of a revolve node.
struct ShRevolveValues {
  std::int32_t word90 = 0;
  std::int32_t word91 = 0;
  Vector3 axis_point;      // 10
  Vector3 axis_direction;  // 11
  double revolve_angle = 0.0;         // 40
  double start_angle = 0.0;           // 41
  // The codes run one higher than for the same-named sweep fields: the draft angle is 43 here and
  // 42 there, the twist angle 46 here and 45 there. Code shared between the two cannot reuse the
  // numbers.
  double draft_angle = 0.0;           // 43
  double start_draft_distance = 0.0;  // 44
  double end_draft_distance = 0.0;    // 45
  double twist_angle = 0.0;           // 46
  bool solid = false;                 // 290
  bool close_to_axis = false;         // 291
  friend bool operator==(const ShRevolveValues&, const ShRevolveValues&) = default;
};

// An entity embedded in a solid-history node: its DWG type code and either the
// decoded entity, its ACIS data (bodies and polylines) or its bits as read.
// Entities have no equality of their own: two embedded entities compare by
// type code, ACIS data, bits and whether they hold an entity.
struct ShEmbeddedEntity {
  std::int32_t type_code = 0;
  // Copies of the record share one entity, and the const keeps it from being changed through any
  // of them. A shared pointer also lets this struct be destroyed where CadEntity is only declared,
  // which std::unique_ptr with its default deleter would not.
  std::shared_ptr<const CadEntity> entity;
  std::optional<AcisData> acis;
  std::optional<EncodedEntityBits> bits;
  // A defaulted comparison would compare the pointers, making two separately decoded copies of one
  // entity unequal. Here only the presence of an entity counts: two records with the same type
  // code, no ACIS data and no bits are equal if both hold an entity, even when those entities
  // differ in content.
  friend bool operator==(const ShEmbeddedEntity& a, const ShEmbeddedEntity& b) {
    return a.type_code == b.type_code && (a.entity == nullptr) == (b.entity == nullptr) && a.acis == b.acis &&
           a.bits == b.bits;
  }
};

struct ShBrepData {
  AcisData acis;
  std::int32_t word90 = 0;  // 90 under "AcDbShBrep"
  std::int32_t word91 = 0;  // 91
  friend bool operator==(const ShBrepData&, const ShBrepData&) = default;
};
// Keeps the numbers in the base so they can be handled without the profiles. Copying into a
// ShSweepValues drops the profiles, and without the operator declared here the base's would be
// chosen and would ignore them.
struct ShSweepBaseData : ShSweepValues {
  std::optional<ShEmbeddedEntity> sweep_profile;
  std::optional<ShEmbeddedEntity> path_profile;
  friend bool operator==(const ShSweepBaseData&, const ShSweepBaseData&) = default;
};
struct ShLoftData : ShLoftValues {
  // Order is part of the record: the same sections in another order make a different loft.
  std::vector<ShEmbeddedEntity> cross_sections;
  std::vector<ShEmbeddedEntity> guides;
  std::optional<ShEmbeddedEntity> path;
  friend bool operator==(const ShLoftData&, const ShLoftData&) = default;
};
struct ShRevolveData : ShRevolveValues {
  std::optional<ShEmbeddedEntity> profile;
  friend bool operator==(const ShRevolveData&, const ShRevolveData&) = default;
};

// A history node: node kinds 1 to 15 are box, wedge, sphere, cylinder, cone,
// pyramid, torus, Boolean, B-rep, fillet, chamfer, sweep, extrusion, loft and
// revolve.
struct SolidHistoryPrimitive {
  // Needed besides `body` because some bodies serve two kinds: box and wedge, cylinder and cone,
  // sweep and extrusion. It must agree with the body held, and assigning one does not set the
  // other.
  std::uint8_t node_kind = 0;
  ShNodeHeader header;
  // The variant index is not the node kind: a torus is kind 7 but index 5, and a revolve is kind
  // 15 but index 12. A default node has kind 0 and std::monostate.
  std::variant<std::monostate, ShBoxBody, ShSphereBody, ShCylinderBody, ShPyramidBody, ShTorusBody,
               ShBooleanBody, ShBrepData, ShFilletBody, ShChamferBody, ShSweepBaseData, ShLoftData,
               ShRevolveData>
      body;
  friend bool operator==(const SolidHistoryPrimitive&, const SolidHistoryPrimitive&) = default;
};

// The typed record of a dynamic-block or solid-history object.
struct DynamicBlockData {
  // There is no empty state: a default object holds a DynamicBlockBody that in turn holds a zeroed
  // RepresentationData. Dynamic-block records need a second visit on the inner variant, while the
  // history root and history nodes are reached by the first.
  std::variant<DynamicBlockBody, ShHistoryRoot, SolidHistoryPrimitive> record;
  friend bool operator==(const DynamicBlockData&, const DynamicBlockData&) = default;
};

}  // namespace kestrand
