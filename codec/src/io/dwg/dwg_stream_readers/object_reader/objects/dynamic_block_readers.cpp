// Dynamic-block bodies chosen by class name: parameters, grips, actions,
// constraint parameters, the evaluation graph and the companion records.
#include <limits>
#include <tuple>
#include <vorn/base/text.h>

#include "io/dwg/dwg_stream_readers/object_reader.h"
#include "io/dwg/dwg_stream_readers/object_reader/objects/dynamic_block_elements.h"
#include "io/dwg/dwg_stream_readers/object_reader/objects/object_read_helpers_p.h"

namespace kestrand {

using object_reading::read_flag;
using object_reading::read_vector;

namespace {

// Turns the name of a dynamic-block class into a typed body read from the object's record. The
// entry point at the end upper-cases the name, finds its Kind in a constant table and hands it to
// read_body, which reads small bodies itself and passes the parameter and action families to their
// own switches. The state shared by the helpers is the MergedReader, whose position moves with
// every call, so the order of the statements is the layout of the record. List loops stop once the
// reader reports a failure, and the partly filled body is still returned.
enum class Kind {
  Representation, ProxyNode, GripExpression, AlignmentGrip, FlipGrip, LinearGrip, LookupGrip, PolarGrip,
  RotationGrip, VisibilityGrip, XYGrip, PropertiesTableGrip, AlignmentParameter, BasePointParameter,
  FlipParameter, LinearParameter, LookupParameter, PointParameter, PolarParameter, RotationParameter,
  UserParameter, XYParameter, AngularConstraint, DiametricConstraint, RadialConstraint, AlignedConstraint,
  LinearConstraint, HorizontalConstraint, VerticalConstraint, ParameterDependency, MoveAction, FlipAction,
  RotateAction, ScaleAction, ArrayAction, LookupAction, StretchAction, PolarStretchAction,
  AngularConstraintEntity, EvaluationGraph,
};

// One row of the name table. Several rows may carry the same kind, which is how alternative class
// names reach one reader.
struct NamedKind {
  std::string_view name;
  Kind kind;
};

// Names must be in upper case here, because the caller upper-cases the class name before the exact
// comparison; a row with a lower-case letter would not match.
constexpr NamedKind kNames[] = {
    {"BLOCKREPRESENTATION", Kind::Representation},
    {"ACDB_BLOCKREPRESENTATION_DATA", Kind::Representation},
    {"DYNAMICBLOCKPURGEPREVENTER", Kind::Representation},
    {"ACDB_DYNAMICBLOCKPURGEPREVENTER_VERSION", Kind::Representation},
    {"DYNAMICBLOCKPROXYNODE", Kind::ProxyNode},
    {"ACDB_DYNAMICBLOCKPROXYNODE", Kind::ProxyNode},
    {"BLOCKGRIPLOCATIONCOMPONENT", Kind::GripExpression},
    {"BLOCKALIGNMENTGRIP", Kind::AlignmentGrip},
    {"BLOCKFLIPGRIP", Kind::FlipGrip},
    {"BLOCKLINEARGRIP", Kind::LinearGrip},
    {"BLOCKLOOKUPGRIP", Kind::LookupGrip},
    {"BLOCKPOLARGRIP", Kind::PolarGrip},
    {"BLOCKROTATIONGRIP", Kind::RotationGrip},
    {"BLOCKVISIBILITYGRIP", Kind::VisibilityGrip},
    {"BLOCKXYGRIP", Kind::XYGrip},
    {"BLOCKPROPERTIESTABLEGRIP", Kind::PropertiesTableGrip},
    {"BLOCKALIGNMENTPARAMETER", Kind::AlignmentParameter},
    {"BLOCKBASEPOINTPARAMETER", Kind::BasePointParameter},
    {"BLOCKFLIPPARAMETER", Kind::FlipParameter},
    {"BLOCKLINEARPARAMETER", Kind::LinearParameter},
    {"BLOCKLOOKUPPARAMETER", Kind::LookupParameter},
    {"BLOCKPOINTPARAMETER", Kind::PointParameter},
    {"BLOCKPOLARPARAMETER", Kind::PolarParameter},
    {"BLOCKROTATIONPARAMETER", Kind::RotationParameter},
    {"BLOCKUSERPARAMETER", Kind::UserParameter},
    {"BLOCKXYPARAMETER", Kind::XYParameter},
    {"BLOCKANGULARCONSTRAINTPARAMETER", Kind::AngularConstraint},
    {"BLOCKDIAMETRICCONSTRAINTPARAMETER", Kind::DiametricConstraint},
    {"BLOCKRADIALCONSTRAINTPARAMETER", Kind::RadialConstraint},
    {"BLOCKALIGNEDCONSTRAINTPARAMETER", Kind::AlignedConstraint},
    {"BLOCKLINEARCONSTRAINTPARAMETER", Kind::LinearConstraint},
    {"BLOCKHORIZONTALCONSTRAINTPARAMETER", Kind::HorizontalConstraint},
    {"BLOCKVERTICALCONSTRAINTPARAMETER", Kind::VerticalConstraint},
    {"BLOCKPARAMDEPENDENCYBODY", Kind::ParameterDependency},
    {"ACDBBLOCKPARAMDEPENDENCYBODY", Kind::ParameterDependency},
    {"BLOCKMOVEACTION", Kind::MoveAction},
    {"BLOCKFLIPACTION", Kind::FlipAction},
    {"BLOCKROTATEACTION", Kind::RotateAction},
    {"BLOCKSCALEACTION", Kind::ScaleAction},
    {"BLOCKARRAYACTION", Kind::ArrayAction},
    {"BLOCKLOOKUPACTION", Kind::LookupAction},
    {"BLOCKSTRETCHACTION", Kind::StretchAction},
    {"BLOCKPOLARSTRETCHACTION", Kind::PolarStretchAction},
    {"BLOCKANGULARCONSTRAINTPARAMETERENTITY", Kind::AngularConstraintEntity},
    {"EVALUATION_GRAPH", Kind::EvaluationGraph},
    {"ACAD_EVALUATION_GRAPH", Kind::EvaluationGraph},
};
// Adding or removing a row means changing this number too. It checks the row count only, not that
// each Kind has a row.
static_assert(std::size(kNames) == 46);

// A string_view comparison tests the length before the bytes, so this scan of
// the constant table is a length test followed by a fixed-width comparison.
std::optional<Kind> find_kind(std::string_view upper) {
  // The first equal row wins, so a repeated name further down would have no effect.
  for (const NamedKind& entry : kNames) {
    if (entry.name == upper) return entry.kind;
  }
  // An unlisted name is an ordinary result, not a read failure: the caller then returns without
  // touching the record.
  return std::nullopt;
}

// The number of connections is fixed by the action type and is not stored in the record, so N must
// match the layout exactly. With N one too small, the last connection would be read as the fields
// that follow it.
template <std::size_t N>
std::array<Connection, N> read_connections(MergedReader& r) {
  std::array<Connection, N> connections;
  for (Connection& connection : connections) connection = read_connection(r);
  return connections;
}

// Reads a count, then that many x, y pairs. The failure test comes before each item, so after a
// failure the list can be shorter than the count and its last point can come from the failing
// read.
std::vector<Point2Value> read_raw_points(MergedReader& r) {
  const std::int32_t count = r.read_checked_count();
  std::vector<Point2Value> points;
  // One point is two raw doubles of 64 bits, hence 128 bits for each item when sizing the
  // reservation.
  points.reserve(object_reading::main_room(r, count, 128));
  for (std::int32_t i = 0; i < count && !r.any_failed(); ++i) {
    const double x = r.read_raw_double();
    const double y = r.read_raw_double();
    points.push_back({x, y});
  }
  return points;
}

// The caller reads the count, since its encoding differs between callers. A zero or negative count
// gives an empty list and reads nothing.
std::vector<std::int32_t> read_long_list(MergedReader& r, std::int32_t count) {
  std::vector<std::int32_t> values;
  // A BL takes at least its two-bit prefix, so two bits is the smallest size of an item.
  values.reserve(object_reading::main_room(r, count, 2));
  for (std::int32_t i = 0; i < count && !r.any_failed(); ++i) values.push_back(r.read_bit_long());
  return values;
}

// Stretch entries: a handle or an id, then indices counted by a BS (stretch)
// or a BL (polar stretch).
std::vector<StretchFrameEntry> read_frame_entries(MergedReader& r, bool with_handle, bool short_counts) {
  // The two flags choose the layout: with_handle selects what identifies an entry, short_counts
  // the encoding of its index count. A wrong flag reads the same bits as other fields and shifts
  // everything after them.
  const std::int32_t count = r.read_checked_count();
  std::vector<StretchFrameEntry> entries;
  // An entry holds at least its index count (two main bits).
  entries.reserve(object_reading::main_room(r, count, 2));
  // For example, with short_counts set, an entry whose index count is 3 takes its handle or id,
  // one BS and then three BLs before the next entry starts.
  for (std::int32_t i = 0; i < count && !r.any_failed(); ++i) {
    StretchFrameEntry entry;
    if (with_handle) {
      entry.handle = r.read_handle_reference();
    } else {
      entry.id = r.read_bit_long();
    }
    // The BS is widened so that both branches have one type. Only the chosen branch is evaluated,
    // so exactly one count is read from the stream.
    const std::int32_t indices =
        r.checked_array_count(short_counts ? std::int32_t{r.read_bit_short()} : r.read_bit_long());
    entry.indices = read_long_list(r, indices);
    entries.push_back(std::move(entry));
  }
  return entries;
}

// Multiplies in 64 bits, where two 32-bit factors cannot overflow, and clamps the result. 70000 by
// 70000 is 4900000000 and comes back as 2147483647, while 3 by 2 comes back as 6.
std::int32_t saturating_product(std::int32_t a, std::int32_t b) {
  const std::int64_t product = std::int64_t{a} * std::int64_t{b};
  if (product > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (product < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(product);
}

// Shared by the angular constraint parameter and its entity form, which have the same layout;
// as_member then gives the result its own type. A change here affects both.
AngularConstraintBody read_angular_constraint(MergedReader& r) {
  AngularConstraintBody body;
  body.parameter = read_two_point_parameter(r);
  body.handle330 = r.read_handle_reference();
  body.point1011 = read_vector(r);
  body.point1012 = read_vector(r);
  body.text305 = r.read_text();
  body.text306 = r.read_text();
  body.value140 = r.read_bit_double();
  body.flag280 = read_flag(r);
  body.value_set = read_value_set(r);
  return body;
}

// For grips that hold the common grip part as a member and store one vector directly after it. The
// flip grip has a word between the two and so is read separately in read_body.
template <typename Grip>
Grip oriented_grip(MergedReader& r) {
  Grip grip;
  grip.grip = read_block_grip(r);
  grip.grip_vector = read_vector(r);
  return grip;
}

// For grips that add nothing to the common part. Each type derives from BlockGrip, so the base
// part is assigned in place, and the distinct type is what tells the kinds apart afterwards.
template <typename Grip>
Grip plain_grip(MergedReader& r) {
  Grip grip;
  static_cast<BlockGrip&>(grip) = read_block_grip(r);
  return grip;
}

// Moves a body that was read as its base type into a derived type. Body is deduced from the
// argument, so a caller names only the member type, which must derive from that body.
template <typename Member, typename Body>
Member as_member(Body body) {
  Member member;
  static_cast<Body&>(member) = std::move(body);
  return member;
}

// Expects one of the ten parameter kinds that read_body lists. Each case reads the common
// one-point or two-point part first, then the fields of its own type.
AuxiliaryObjectBody read_parameter(Kind kind, MergedReader& r) {
  switch (kind) {
    case Kind::AlignmentParameter: {
      AlignmentParameter p;
      p.parameter = read_two_point_parameter(r);
      p.align_flag = read_flag(r);
      return p;
    }
    case Kind::BasePointParameter: {
      BasePointParameter p;
      p.parameter = read_one_point_parameter(r);
      p.point1011 = read_vector(r);
      p.point1012 = read_vector(r);
      return p;
    }
    case Kind::FlipParameter: {
      FlipParameter p;
      p.parameter = read_two_point_parameter(r);
      p.text305 = r.read_text();
      p.text306 = r.read_text();
      p.text307 = r.read_text();
      p.text308 = r.read_text();
      // The vector and the long stand between the fourth text and the last one, so the five texts
      // cannot be read as one run.
      p.point1012 = read_vector(r);
      p.value96 = r.read_bit_long();
      p.text309 = r.read_text();
      return p;
    }
    case Kind::LinearParameter: {
      LinearParameter p;
      p.parameter = read_two_point_parameter(r);
      p.text305 = r.read_text();
      p.text306 = r.read_text();
      p.value140 = r.read_bit_double();
      p.value_set = read_value_set(r);
      return p;
    }
    case Kind::LookupParameter: {
      LookupParameter p;
      p.parameter = read_one_point_parameter(r);
      p.value94 = r.read_bit_long();
      p.text303 = r.read_text();
      p.text304 = r.read_text();
      return p;
    }
    case Kind::PointParameter: {
      PointParameter p;
      p.parameter = read_one_point_parameter(r);
      p.text303 = r.read_text();
      p.text304 = r.read_text();
      p.point1011 = read_vector(r);
      return p;
    }
    case Kind::PolarParameter: {
      PolarParameter p;
      p.parameter = read_two_point_parameter(r);
      p.text305 = r.read_text();
      p.text306 = r.read_text();
      p.text307 = r.read_text();
      p.text308 = r.read_text();
      p.value140 = r.read_bit_double();
      p.value_set1 = read_value_set(r);
      p.value_set2 = read_value_set(r);
      return p;
    }
    case Kind::RotationParameter: {
      RotationParameter p;
      p.parameter = read_two_point_parameter(r);
      // Unlike in the linear parameter, a vector comes before the two texts here; the rest of the
      // layout is the same.
      p.point1011 = read_vector(r);
      p.text305 = r.read_text();
      p.text306 = r.read_text();
      p.value140 = r.read_bit_double();
      p.value_set = read_value_set(r);
      return p;
    }
    case Kind::UserParameter: {
      UserParameter p;
      p.parameter = read_one_point_parameter(r);
      p.value90 = r.read_bit_short();
      p.handle330 = r.read_handle_reference();
      p.text301 = r.read_text();
      // The type has to be read before the value, because read_eval_value uses it to decide how
      // the value is read.
      p.value_type = r.read_bit_short();
      p.value = read_eval_value(r, p.value_type);
      p.value170 = r.read_bit_short();
      return p;
    }
    // Reached for XYParameter only, as the other nine parameter kinds have cases above. A new
    // parameter kind sent here without its own case would be read with this layout.
    default: {
      XYParameter p;
      p.parameter = read_two_point_parameter(r);
      p.text305 = r.read_text();
      p.text306 = r.read_text();
      p.text307 = r.read_text();
      p.text308 = r.read_text();
      // value141 is stored before value140 here, the reverse of the order in read_action_offsets.
      p.value141 = r.read_bit_double();
      p.value140 = r.read_bit_double();
      p.value_set1 = read_value_set(r);
      p.value_set2 = read_value_set(r);
      return p;
    }
  }
}

// The value140, value141 and byte280 of move and stretch actions: BD, BD, RC.
std::tuple<double, double, std::uint8_t> read_action_offsets(MergedReader& r) {
  const double value140 = r.read_bit_double();
  const double value141 = r.read_bit_double();
  const std::uint8_t byte280 = r.read_raw_char();
  return {value140, value141, byte280};
}

// Gets every kind that read_body does not list. Apart from rotate and scale, which start with an
// action that has a base point, each case starts with the plain block action.
AuxiliaryObjectBody read_action(Kind kind, MergedReader& r) {
  switch (kind) {
    case Kind::MoveAction: {
      MoveAction a;
      a.action = read_block_action(r);
      a.connections = read_connections<2>(r);
      // The tuple keeps the order of the helper's reads, so the targets must be tied in that same
      // order: value140, value141, byte280.
      std::tie(a.value140, a.value141, a.byte280) = read_action_offsets(r);
      return a;
    }
    case Kind::FlipAction: {
      FlipAction a;
      a.action = read_block_action(r);
      a.connections = read_connections<4>(r);
      return a;
    }
    case Kind::RotateAction: {
      RotateAction a;
      a.action = read_action_with_base_point(r);
      // read_action_with_base_point consumes its own part first; these are only the connections
      // beyond it, one for rotate and three for scale.
      a.extra_connections = read_connections<1>(r);
      return a;
    }
    case Kind::ScaleAction: {
      ScaleAction a;
      a.action = read_action_with_base_point(r);
      a.extra_connections = read_connections<3>(r);
      // The byte is optional. It is read only if a whole byte is left in the main data; with 7
      // bits or fewer left, the field keeps its initial value and the reader is not pushed past
      // the end.
      if (r.main_bits_remaining() >= 8) a.trailing_byte = r.read_raw_char();
      return a;
    }
    case Kind::ArrayAction: {
      ArrayAction a;
      a.action = read_block_action(r);
      a.connections = read_connections<4>(r);
      a.value140 = r.read_bit_double();
      a.value141 = r.read_bit_double();
      return a;
    }
    case Kind::LookupAction: {
      LookupAction a;
      a.action = read_block_action(r);
      a.row_count = r.read_bit_long();
      a.column_count = r.read_bit_long();
      // The cells are one flat list with no count of its own: 3 rows and 2 columns mean 6 texts.
      // The product saturates so that huge factors reach the check as a huge count and do not wrap
      // to a small one.
      const std::int32_t cells = r.checked_array_count(saturating_product(a.row_count, a.column_count));
      a.cells.reserve(object_reading::list_reserve(cells));
      for (std::int32_t i = 0; i < cells && !r.any_failed(); ++i) a.cells.push_back(r.read_text());
      // The column count is checked again by itself, since the check above covered only the
      // product. row_count and column_count keep the values as read, even if a list ends up
      // shorter.
      const std::int32_t columns = r.checked_array_count(a.column_count);
      // A column takes at least 8 main bits: three BLs of two bits each and two one-bit flags. The
      // texts are not counted.
      a.columns.reserve(object_reading::main_room(r, columns, 8));
      for (std::int32_t i = 0; i < columns && !r.any_failed(); ++i) {
        LookupColumn column;
        column.value94 = r.read_bit_long();
        column.value95 = r.read_bit_long();
        column.value96 = r.read_bit_long();
        column.flag282 = read_flag(r);
        column.text305 = r.read_text();
        column.flag281 = read_flag(r);
        column.text304 = r.read_text();
        a.columns.push_back(std::move(column));
      }
      // Stored after both lists, so it is right only if the cells and columns were consumed
      // completely.
      a.flag280 = r.read_bit();
      return a;
    }
    case Kind::StretchAction: {
      StretchAction a;
      a.action = read_block_action(r);
      a.connections = read_connections<2>(r);
      a.points = read_raw_points(r);
      // The entries with handles come first, then those with ids; both use BS index counts in this
      // action.
      a.handle_entries = read_frame_entries(r, true, true);
      a.id_entries = read_frame_entries(r, false, true);
      std::tie(a.value140, a.value141, a.byte280) = read_action_offsets(r);
      return a;
    }
    // Reached for PolarStretchAction, and also for any kind that has a case neither here nor in
    // read_body. A new kind therefore needs its own case, or it is read with this layout.
    default: {
      PolarStretchAction a;
      a.action = read_block_action(r);
      a.connections = read_connections<6>(r);
      a.points = read_raw_points(r);
      const std::int32_t handles = r.read_checked_count();
      // The items are handles, so the room is worked out by the handle helper and not from main
      // bits.
      a.handles.reserve(object_reading::handle_list_room(r, handles));
      for (std::int32_t i = 0; i < handles && !r.any_failed(); ++i) a.handles.push_back(r.read_handle_reference());
      // The same two entry lists as in the stretch action, but with BL index counts, hence false
      // as the last argument.
      a.handle_entries = read_frame_entries(r, true, false);
      a.id_entries = read_frame_entries(r, false, false);
      // value141 comes first and no byte follows, so read_action_offsets does not fit this action.
      a.value141 = r.read_bit_double();
      a.value140 = r.read_bit_double();
      // The argument is evaluated before the call, so the count is read ahead of the items.
      a.trailing_ids = read_long_list(r, r.read_checked_count());
      return a;
    }
  }
}

// The graph's nodes and edges are EvaluationGraphNode and EvaluationGraphEdge:
// EvalGraphNode and EvalGraphEdge already name the document's own graph
// records, which have another layout.
EvaluationGraph read_evaluation_graph(MergedReader& r) {
  EvaluationGraph graph;
  graph.value96 = r.read_bit_long();
  graph.value97 = r.read_bit_long();
  const std::int32_t nodes = r.read_checked_count();
  // A node takes at least seven BLs of main data, an edge ten.
  graph.nodes.reserve(object_reading::main_room(r, nodes, 14));
  for (std::int32_t i = 0; i < nodes && !r.any_failed(); ++i) {
    EvaluationGraphNode node;
    node.node_index = r.read_bit_long();
    node.node_word93 = r.read_bit_long();
    node.node_word95 = r.read_bit_long();
    node.object = r.read_handle_reference();
    // The ids are a fixed set without a stored count, filled in place through the reference.
    for (std::int32_t& id : node.edge_ids) id = r.read_bit_long();
    graph.nodes.push_back(node);
  }
  // The edge count stands after the last node, not beside the node count, so the nodes must be
  // read first.
  const std::int32_t edges = r.read_checked_count();
  graph.edges.reserve(object_reading::main_room(r, edges, 20));
  for (std::int32_t i = 0; i < edges && !r.any_failed(); ++i) {
    EvaluationGraphEdge edge;
    for (std::int32_t& word : edge.words) word = r.read_bit_long();
    graph.edges.push_back(edge);
  }
  return graph;
}

// Each case returns its own body type, which converts to the AuxiliaryObjectBody alternative of
// that type. Kinds that share a layout still return different types, so the kind is not lost.
AuxiliaryObjectBody read_body(Kind kind, MergedReader& r) {
  switch (kind) {
    case Kind::Representation: {
      RepresentationData body;
      body.value70 = r.read_bit_short();
      body.handle340 = r.read_handle_reference();
      return body;
    }
    case Kind::ProxyNode: return ProxyNode{read_eval_expr(r)};
    case Kind::GripExpression: {
      GripExpression body;
      body.expr = read_eval_expr(r);
      body.value91 = r.read_bit_long();
      body.text300 = r.read_text();
      return body;
    }
    case Kind::AlignmentGrip: return oriented_grip<AlignmentGrip>(r);
    case Kind::LinearGrip: return oriented_grip<LinearGrip>(r);
    case Kind::FlipGrip: {
      FlipGrip grip;
      grip.grip = read_block_grip(r);
      grip.flip_word = r.read_bit_long();
      // The flip word must be taken before the vector; oriented_grip would read its bits as part
      // of the vector.
      grip.grip_vector = read_vector(r);
      return grip;
    }
    case Kind::LookupGrip: return plain_grip<LookupGrip>(r);
    case Kind::PolarGrip: return plain_grip<PolarGrip>(r);
    case Kind::RotationGrip: return plain_grip<RotationGrip>(r);
    case Kind::VisibilityGrip: return plain_grip<VisibilityGrip>(r);
    case Kind::XYGrip: return plain_grip<XYGrip>(r);
    case Kind::PropertiesTableGrip: return plain_grip<PropertiesTableGrip>(r);
    case Kind::AlignmentParameter:
    case Kind::BasePointParameter:
    case Kind::FlipParameter:
    case Kind::LinearParameter:
    case Kind::LookupParameter:
    case Kind::PointParameter:
    case Kind::PolarParameter:
    case Kind::RotationParameter:
    case Kind::UserParameter:
    case Kind::XYParameter: return read_parameter(kind, r);
    case Kind::AngularConstraint: return as_member<AngularConstraintParameter>(read_angular_constraint(r));
    case Kind::AngularConstraintEntity:
      return as_member<AngularConstraintParameterEntity>(read_angular_constraint(r));
    case Kind::DiametricConstraint:
      // The six constraint kinds from here to the vertical one share a single layout and differ
      // only in the type they are returned as.
      return as_member<DiametricConstraintParameter>(read_linear_constraint_parameter(r));
    case Kind::RadialConstraint: return as_member<RadialConstraintParameter>(read_linear_constraint_parameter(r));
    case Kind::AlignedConstraint: return as_member<AlignedConstraintParameter>(read_linear_constraint_parameter(r));
    case Kind::LinearConstraint: return as_member<LinearConstraintParameter>(read_linear_constraint_parameter(r));
    case Kind::HorizontalConstraint:
      return as_member<HorizontalConstraintParameter>(read_linear_constraint_parameter(r));
    case Kind::VerticalConstraint:
      return as_member<VerticalConstraintParameter>(read_linear_constraint_parameter(r));
    case Kind::ParameterDependency: {
      ParameterDependencyBody body;
      body.assoc_word = r.read_bit_short();
      body.dim_word = r.read_bit_short();
      body.text1 = r.read_text();
      // The third word follows the text, so the three BS values are not adjacent in the record.
      body.param_word = r.read_bit_short();
      return body;
    }
    case Kind::EvaluationGraph: return read_evaluation_graph(r);
    // Only action kinds are meant to arrive here. A kind of another family without a case above
    // would also be passed on and read as an action.
    default: return read_action(kind, r);
  }
}

}  // namespace

// The outcome is told through `out`: empty for an empty or unknown class name, otherwise a body. A
// body does not prove a complete read, so callers need the reader's failure state as well.
void DwgObjectReader::read_dynamic_block_object(std::optional<AuxiliaryObjectBody>& out, MergedReader& r,
                                                std::string_view class_name) {
  // Cleared before any return, so a body left from an earlier object cannot be taken for this one.
  out.reset();
  if (class_name.empty()) return;
  // Makes the lookup independent of case: "BlockMoveAction" becomes "BLOCKMOVEACTION" and selects
  // MoveAction. The Kind is returned by value, so nothing refers to the upper-cased text
  // afterwards.
  const std::optional<Kind> kind = find_kind(vorn::ascii_uppercase(class_name));
  if (!kind) return;
  out = read_body(*kind, r);
}

}  // namespace kestrand
