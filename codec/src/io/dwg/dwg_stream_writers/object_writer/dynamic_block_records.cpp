// Dynamic-block element records (parameters, grips, actions, constraint
// parameters, the evaluation graph and their companions), written from the
// typed body the reader decoded, field by field in its order.
#include <type_traits>

#include "io/dwg/dwg_stream_writers/object_writer/dynamic_block_element_writers.h"
#include "io/dwg/dwg_stream_writers/object_writer/object_record_writers.h"

namespace kestrand {

namespace {

void write_block_point(BitWriter& m, const Vector3& p) { m.write_bd_point(p.x, p.y, p.z); }

// Writes the texts in list order with no count. The list holds pointers so that the strings are
// not copied; they must be non-null.
void write_block_texts(DwgObjectWriter& writer, std::initializer_list<const std::string*> texts) {
  for (const std::string* text : texts) writer.text().write_variable_text(*text);
}

// Coordinates are raw doubles, not the compressed bit doubles used for three-dimensional points.
// An empty list still writes its zero count.
void write_raw_point_list(BitWriter& m, const std::vector<Point2Value>& points) {
  m.write_bit_long(static_cast<std::int32_t>(points.size()));
  for (const Point2Value& p : points) {
    m.write_raw_double(p.x);
    m.write_raw_double(p.y);
  }
}

// Stretch entries: a handle or an id, then the indices with their count, a
// BS in stretch actions and a BL in polar stretch actions.
void write_frame_entries(DwgObjectWriter& writer, const std::vector<StretchFrameEntry>& entries, bool with_handle,
                         bool short_counts) {
  BitWriter& m = writer.main();
  m.write_bit_long(static_cast<std::int32_t>(entries.size()));
  for (const StretchFrameEntry& entry : entries) {
    if (with_handle) {
      // Code 4 makes this a soft pointer, a reference that does not own its target. The id form
      // has no reference at all and puts a long in the main data instead.
      writer.handles().write_handle_reference(4, entry.handle);
    } else {
      m.write_bit_long(entry.id);
    }
    // Only the short form needs a limit: 40000 indices are cut to 32767 there, while the long form
    // writes all 40000. The loop below uses the same count, so the announced number matches what
    // follows.
    const std::size_t count = short_counts ? std::min<std::size_t>(entry.indices.size(), 32767) : entry.indices.size();
    if (short_counts) {
      m.write_bit_short(static_cast<std::int16_t>(count));
    } else {
      m.write_bit_long(static_cast<std::int32_t>(count));
    }
    for (std::size_t i = 0; i < count; ++i) m.write_bit_long(entry.indices[i]);
  }
}

// Like the angular constraint, but without the two extra points and the flag. Both begin with the
// two-point parameter and end with the value set.
void write_linear_constraint(DwgObjectWriter& writer, const LinearConstraintBody& body) {
  write_two_point_parameter(writer, body.parameter);
  writer.handles().write_handle_reference(5, body.handle330);
  write_block_texts(writer, {&body.text305, &body.text306});
  writer.main().write_bit_double(body.value140);
  write_value_set(writer, body.value_set);
}

// The lookup table: rows times columns cells, then one entry per column;
// the counts written are the ones the lists hold, so the reader finds their
// ends.
void write_lookup_action(DwgObjectWriter& writer, const LookupAction& action) {
  BitWriter& m = writer.main();
  write_block_action(writer, action.action);
  const std::int32_t columns = static_cast<std::int32_t>(action.columns.size());
  // The row count is derived from the cells, and the zero test avoids a division by zero. Twelve
  // cells in three columns give 4 rows; a remainder is dropped, so seven cells in three columns
  // give 2 rows and six cells written.
  std::int32_t rows = columns == 0 ? 0 : static_cast<std::int32_t>(action.cells.size()) / columns;
  // With neither columns nor cells there is nothing to derive from, so the stored row count is
  // kept. The product below is still zero and no cell is read.
  if (columns == 0 && action.cells.empty()) rows = action.row_count;
  m.write_bit_long(rows);
  m.write_bit_long(columns);
  // Rounding down above guarantees that this never exceeds the number of cells held, which keeps
  // the indexing in the loop within bounds.
  const std::size_t cells = static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns);
  for (std::size_t i = 0; i < cells; ++i) writer.text().write_variable_text(action.cells[i]);
  // A column's fields are interleaved, with flag282 before text305 and flag281 before text304.
  // Columns have no count of their own here, because the one written before the cells serves both.
  for (const LookupColumn& column : action.columns) {
    m.write_bit_long(column.value94);
    m.write_bit_long(column.value95);
    m.write_bit_long(column.value96);
    m.write_bit(column.flag282);
    writer.text().write_variable_text(column.text305);
    m.write_bit(column.flag281);
    writer.text().write_variable_text(column.text304);
  }
  m.write_bit(action.flag280);
}

// Nodes and edges each follow their own count. The edge ids in the nodes are written as stored, so
// code that adds or removes edges has to update them before this runs.
void write_evaluation_graph(DwgObjectWriter& writer, const EvaluationGraph& graph) {
  BitWriter& m = writer.main();
  m.write_bit_long(graph.value96);
  m.write_bit_long(graph.value97);
  m.write_bit_long(static_cast<std::int32_t>(graph.nodes.size()));
  // The reader takes no optional flag of a node: none is written.
  for (const EvaluationGraphNode& node : graph.nodes) {
    m.write_bit_long(node.node_index);
    m.write_bit_long(node.node_word93);
    m.write_bit_long(node.node_word95);
    // Code 3 is a hard owner reference: the graph owns the object of each node, unlike the soft
    // pointers used in actions and visibility states.
    writer.handles().write_handle_reference(3, node.object);
    // No count precedes these ids, nor the words of an edge below; the reader takes a fixed number
    // of each.
    for (std::int32_t id : node.edge_ids) m.write_bit_long(id);
  }
  m.write_bit_long(static_cast<std::int32_t>(graph.edges.size()));
  for (const EvaluationGraphEdge& edge : graph.edges) {
    for (std::int32_t word : edge.words) m.write_bit_long(word);
  }
}

// The visibility part comes from the model's record, which may have been
// changed since the body was read.
void write_visibility_body(DwgObjectWriter& writer, const BlockEvaluationObject& object,
                           const VisibilityParameter& body) {
  BitWriter& m = writer.main();
  write_one_point_parameter(writer, body.parameter);
  // A null record means the model holds no visibility data for this object, and the decoded body
  // is used for every field. Otherwise name, description, entities and states come from the
  // record, while the parameter part and both flags still come from the body.
  const VisibilityParameterRecord* record = object.visibility ? &*object.visibility : nullptr;
  m.write_bit(body.first_flag);
  writer.text().write_variable_text(record ? record->name : body.name);
  writer.text().write_variable_text(record ? record->description : body.description);
  m.write_bit(body.second_flag);
  const std::vector<std::uint64_t>& entities = record ? record->entities : body.entities;
  m.write_bit_long(static_cast<std::int32_t>(entities.size()));
  for (std::uint64_t handle : entities) writer.handles().write_handle_reference(4, handle);
  // The model's states and the body's states are different types that name their second handle
  // list differently, so the lambda takes the pieces rather than a state. Each state is a name
  // followed by two counted handle lists.
  const auto write_state = [&](const std::string& name, const std::vector<std::uint64_t>& members,
                               const std::vector<std::uint64_t>& nodes) {
    writer.text().write_variable_text(name);
    m.write_bit_long(static_cast<std::int32_t>(members.size()));
    for (std::uint64_t handle : members) writer.handles().write_handle_reference(4, handle);
    m.write_bit_long(static_cast<std::int32_t>(nodes.size()));
    for (std::uint64_t handle : nodes) writer.handles().write_handle_reference(4, handle);
  };
  // States are taken wholly from one source, never merged, so the count always belongs to the
  // states that follow it.
  if (record) {
    m.write_bit_long(static_cast<std::int32_t>(record->states.size()));
    for (const VisibilityState& state : record->states) write_state(state.name, state.entities, state.nodes);
  } else {
    m.write_bit_long(static_cast<std::int32_t>(body.states.size()));
    for (const VisibilityStateBody& state : body.states) write_state(state.name, state.entities, state.second_handles);
  }
}

void write_dynamic_block_body(DwgObjectWriter& writer, const BlockEvaluationObject& object,
                              const DynamicBlockBody& body) {
  BitWriter& m = writer.main();
  // The branch is chosen at compile time for each alternative, which lets every branch use members
  // that only its own type has. A type that matches no branch writes nothing after the common
  // data, so a new alternative needs a branch here.
  std::visit(
      [&](const auto& b) {
        using T = std::decay_t<decltype(b)>;
        if constexpr (std::is_same_v<T, RepresentationData>) {
          m.write_bit_short(b.value70);
          writer.handles().write_handle_reference(5, b.handle340);
        } else if constexpr (std::is_same_v<T, ProxyNode>) {
          write_eval_expr(writer, b.expr);
        } else if constexpr (std::is_same_v<T, GripExpression>) {
          write_eval_expr(writer, b.expr);
          m.write_bit_long(b.value91);
          writer.text().write_variable_text(b.text300);
        } else if constexpr (std::is_same_v<T, AlignmentGrip> || std::is_same_v<T, LinearGrip>) {
          // These grips hold the shared part as a member and add a vector after it. FlipGrip puts
          // one more long between the two.
          write_block_grip(writer, b.grip);
          write_block_point(m, b.grip_vector);
        } else if constexpr (std::is_same_v<T, FlipGrip>) {
          write_block_grip(writer, b.grip);
          m.write_bit_long(b.flip_word);
          write_block_point(m, b.grip_vector);
        } else if constexpr (std::is_base_of_v<BlockGrip, T>) {
          // Covers the grips that derive from BlockGrip, and BlockGrip itself. Only the base part
          // is written, so a derived grip with fields of its own needs a separate branch ahead of
          // this one.
          write_block_grip(writer, b);
        } else if constexpr (std::is_same_v<T, AlignmentParameter>) {
          write_two_point_parameter(writer, b.parameter);
          m.write_bit(b.align_flag);
        } else if constexpr (std::is_same_v<T, BasePointParameter>) {
          write_one_point_parameter(writer, b.parameter);
          write_block_point(m, b.point1011);
          write_block_point(m, b.point1012);
        } else if constexpr (std::is_same_v<T, FlipParameter>) {
          write_two_point_parameter(writer, b.parameter);
          write_block_texts(writer, {&b.text305, &b.text306, &b.text307, &b.text308});
          write_block_point(m, b.point1012);
          m.write_bit_long(b.value96);
          writer.text().write_variable_text(b.text309);
        } else if constexpr (std::is_same_v<T, LinearParameter>) {
          write_two_point_parameter(writer, b.parameter);
          write_block_texts(writer, {&b.text305, &b.text306});
          m.write_bit_double(b.value140);
          write_value_set(writer, b.value_set);
        } else if constexpr (std::is_same_v<T, LookupParameter>) {
          write_one_point_parameter(writer, b.parameter);
          m.write_bit_long(b.value94);
          write_block_texts(writer, {&b.text303, &b.text304});
        } else if constexpr (std::is_same_v<T, PointParameter>) {
          write_one_point_parameter(writer, b.parameter);
          write_block_texts(writer, {&b.text303, &b.text304});
          write_block_point(m, b.point1011);
        } else if constexpr (std::is_same_v<T, PolarParameter>) {
          write_two_point_parameter(writer, b.parameter);
          write_block_texts(writer, {&b.text305, &b.text306, &b.text307, &b.text308});
          m.write_bit_double(b.value140);
          // Two value sets follow one another with nothing to tell them apart, so their order must
          // not change. The same holds for the XY parameter.
          write_value_set(writer, b.value_set1);
          write_value_set(writer, b.value_set2);
        } else if constexpr (std::is_same_v<T, RotationParameter>) {
          write_two_point_parameter(writer, b.parameter);
          write_block_point(m, b.point1011);
          write_block_texts(writer, {&b.text305, &b.text306});
          m.write_bit_double(b.value140);
          write_value_set(writer, b.value_set);
        } else if constexpr (std::is_same_v<T, UserParameter>) {
          write_one_point_parameter(writer, b.parameter);
          m.write_bit_short(b.value90);
          writer.handles().write_handle_reference(5, b.handle330);
          writer.text().write_variable_text(b.text301);
          // The type code goes out just before the value, as in write_eval_expr, because it
          // decides how the value is encoded or whether there is one.
          m.write_bit_short(b.value_type);
          write_eval_value(writer, b.value_type, b.value);
          m.write_bit_short(b.value170);
        } else if constexpr (std::is_same_v<T, VisibilityParameter>) {
          // This branch needs the whole object and not just the body, since the model's visibility
          // record may replace parts of it.
          write_visibility_body(writer, object, b);
        } else if constexpr (std::is_same_v<T, XYParameter>) {
          write_two_point_parameter(writer, b.parameter);
          write_block_texts(writer, {&b.text305, &b.text306, &b.text307, &b.text308});
          // value141 comes before value140 here, and again in polar stretch actions. Move, array
          // and plain stretch actions write them the other way round, so these lines cannot be
          // shared or sorted.
          m.write_bit_double(b.value141);
          m.write_bit_double(b.value140);
          write_value_set(writer, b.value_set1);
          write_value_set(writer, b.value_set2);
        } else if constexpr (std::is_base_of_v<AngularConstraintBody, T>) {
          // The type is passed as its AngularConstraintBody base, so fields added in a derived
          // type would not be written here.
          write_angular_constraint(writer, b);
        } else if constexpr (std::is_base_of_v<LinearConstraintBody, T>) {
          write_linear_constraint(writer, b);
        } else if constexpr (std::is_same_v<T, ParameterDependencyBody>) {
          // This body starts directly with its own words; it has no evaluation expression or block
          // element in front.
          m.write_bit_short(b.assoc_word);
          m.write_bit_short(b.dim_word);
          writer.text().write_variable_text(b.text1);
          m.write_bit_short(b.param_word);
        } else if constexpr (std::is_same_v<T, MoveAction>) {
          write_block_action(writer, b.action);
          write_connections(writer, b.connections);
          m.write_bit_double(b.value140);
          m.write_bit_double(b.value141);
          m.write_raw_char(b.byte280);
        } else if constexpr (std::is_same_v<T, FlipAction>) {
          write_block_action(writer, b.action);
          write_connections(writer, b.connections);
        } else if constexpr (std::is_same_v<T, RotateAction>) {
          write_action_with_base_point(writer, b.action);
          // These come on top of the connections already written inside the base-point part, and
          // likewise without a count.
          write_connections(writer, b.extra_connections);
        } else if constexpr (std::is_same_v<T, ScaleAction>) {
          write_action_with_base_point(writer, b.action);
          write_connections(writer, b.extra_connections);
          m.write_raw_char(b.trailing_byte);
        } else if constexpr (std::is_same_v<T, ArrayAction>) {
          write_block_action(writer, b.action);
          write_connections(writer, b.connections);
          m.write_bit_double(b.value140);
          m.write_bit_double(b.value141);
        } else if constexpr (std::is_same_v<T, LookupAction>) {
          write_lookup_action(writer, b);
        } else if constexpr (std::is_same_v<T, StretchAction>) {
          write_block_action(writer, b.action);
          write_connections(writer, b.connections);
          write_raw_point_list(m, b.points);
          // The handle entries come first and the id entries second, both with short index counts.
          // The two flags must match the layout, as a wrong one changes the width or the stream of
          // every entry.
          write_frame_entries(writer, b.handle_entries, true, true);
          write_frame_entries(writer, b.id_entries, false, true);
          m.write_bit_double(b.value140);
          m.write_bit_double(b.value141);
          m.write_raw_char(b.byte280);
        } else if constexpr (std::is_same_v<T, PolarStretchAction>) {
          write_block_action(writer, b.action);
          write_connections(writer, b.connections);
          write_raw_point_list(m, b.points);
          // Polar stretch actions have an additional counted handle list between the points and
          // the frame entries, and their index counts are longs.
          m.write_bit_long(static_cast<std::int32_t>(b.handles.size()));
          for (std::uint64_t handle : b.handles) writer.handles().write_handle_reference(4, handle);
          write_frame_entries(writer, b.handle_entries, true, false);
          write_frame_entries(writer, b.id_entries, false, false);
          m.write_bit_double(b.value141);
          m.write_bit_double(b.value140);
          m.write_bit_long(static_cast<std::int32_t>(b.trailing_ids.size()));
          for (std::int32_t id : b.trailing_ids) m.write_bit_long(id);
        } else if constexpr (std::is_same_v<T, EvaluationGraph>) {
          write_evaluation_graph(writer, b);
        }
      },
      body);
}

}  // namespace

// Lives outside the unnamed namespace because the parameter entity's writer uses it too, so a
// change of order here affects both kinds of record.
void write_angular_constraint(DwgObjectWriter& writer, const AngularConstraintBody& body) {
  BitWriter& m = writer.main();
  write_two_point_parameter(writer, body.parameter);
  writer.handles().write_handle_reference(5, body.handle330);
  write_block_point(m, body.point1011);
  write_block_point(m, body.point1012);
  write_block_texts(writer, {&body.text305, &body.text306});
  m.write_bit_double(body.value140);
  m.write_bit(body.flag280);
  write_value_set(writer, body.value_set);
}

// A true result is what allows write_dynamic_block_record to dereference the record pointer.
bool has_typed_block_record(const DwgObjectWriter& /*writer*/, const BlockEvaluationObject& object) {
  return object.typed.record != nullptr;
}

void write_dynamic_block_record(DwgObjectWriter& writer, const BlockEvaluationObject& object) {
  // The test comes before any output, so an object without a typed record leaves no half-written
  // record behind.
  if (!has_typed_block_record(writer, object)) return;
  // The type code is looked up in the document by the object's DXF name rather than being a
  // constant, as these objects belong to classes the drawing declares.
  const std::int16_t type_code = class_type_code(*writer.document, object.dxf_name, 500);
  write_object_common(writer, type_code, object.common);
  std::visit(
      [&](const auto& record) {
        using T = std::decay_t<decltype(record)>;
        if constexpr (std::is_same_v<T, DynamicBlockBody>) {
          write_dynamic_block_body(writer, object, record);
        } else if constexpr (std::is_same_v<T, ShHistoryRoot>) {
          write_solid_history_root(writer, record);
        } else {
          // Every remaining alternative lands here, so a new record kind has to be accepted by
          // write_solid_history_node or be given its own branch.
          write_solid_history_node(writer, record);
        }
      },
      object.typed.record->record);
  // Must come last, after the common data and the body, and takes the handle of the same object
  // whose common data opened the record.
  finish_object_record(writer, object.common.handle);
}

}  // namespace kestrand
