// Dynamic-block objects of the OBJECTS section and the layered blocks they are
// built from. Every object writes the chain of its layers, each layer with its
// own subclass marker, then the groups of its class.
#include "io/dxf/writer/dynamic_block_writer.h"

#include <algorithm>
#include <type_traits>

#include "io/dxf/writer/entity_writer_p.h"

namespace kestrand {

namespace {

// Sizes are widened to a signed 64-bit value and not cut here, so any narrowing happens in the
// group writer or by a limit the caller sets.
std::int64_t count_of(std::size_t size) { return static_cast<std::int64_t>(size); }

// Connections with a count group first (a 32-bit count, so a long list keeps
// its true length in text DXF), then per entry its id and its name.
void write_counted_connections(DxfGroupWriter& w, std::int32_t count_code, std::int32_t id_code,
                               std::int32_t name_code, const ConnectionList& list) {
  w.write_i32(count_code, count_of(list.size()));
  // The codes stay the same for each entry, and the id and name alternate. With codes 170, 91 and
  // 301, the connections (7, "A") and (9, "B") give 170 = 2, 91 = 7, 301 = A, 91 = 9, 301 = B.
  // Compare `write_connection_lists`, where the codes rise and no count is written.
  for (const Connection& connection : list) {
    w.write_i32(id_code, connection.id);
    w.write_string(name_code, connection.name);
  }
}

void write_point2_list(DxfGroupWriter& w, std::int32_t count_code, const std::vector<Point2Value>& points) {
  // The point code is fixed at 1011, but the count code is the caller's, because the two stretch
  // actions use different ones: 72 for the plain action and 73 for the polar one.
  w.write_i32(count_code, count_of(points.size()));
  for (const Point2Value& point : points) w.write_point2d(1011, point.x, point.y);
}

// The head of a dynamic-block object: name, handle, the reactors that are
// exported (the block stays, possibly empty, when the object has reactors),
// the extension dictionary and the owner.
void write_dynamic_block_head(SectionWriterContext& c, const ObjectCommonRx& common, std::string_view type_name) {
  DxfGroupWriter& w = c.writer;
  w.write_string(0, type_name);
  w.write_handle(5, common.handle);
  if (!common.reactors.empty()) {
    w.write_string(102, "{ACAD_REACTORS");
    for (std::uint64_t reactor : common.reactors) {
      // A reactor that the export filter turns away would point at something absent from the
      // output, so it is dropped one by one while the braces around the list stay.
      if (c.passes_export_filter(reactor)) w.write_handle(330, reactor);
    }
    w.write_string(102, "}");
  }
  if (common.extension_dictionary) {
    w.write_string(102, "{ACAD_XDICTIONARY");
    w.write_handle(360, *common.extension_dictionary);
    w.write_string(102, "}");
  }
  // The owner uses the same code, 330, as the reactors. Only its place outside the braces marks it
  // as the owner, so it must not move into the block above.
  w.write_handle(330, common.owner);
}

void write_grip_vector(DxfGroupWriter& w, const Vector3& v) {
  // The vector goes out as three separate doubles under consecutive codes, not as a point group
  // with its usual code spacing.
  w.write_double(140, v.x);
  w.write_double(141, v.y);
  w.write_double(142, v.z);
}

void write_stretch_entries(DxfGroupWriter& w, const std::vector<StretchFrameEntry>& entries, bool by_handle,
                           std::int32_t key_code, std::int32_t count_code, std::int32_t index_code,
                           bool short_count) {
  // The number of entries is written by the caller; here each entry gives its key, its own count
  // and its indices. In the stretch action, an entry for handle 2F with indices 0 and 3 gives 331
  // = 2F, 74 = 2, 94 = 0, 94 = 3.
  for (const StretchFrameEntry& entry : entries) {
    if (by_handle) {
      w.write_handle(key_code, entry.handle);
    } else {
      w.write_i32(key_code, entry.id);
    }
    if (short_count) {
      w.write_i16(count_code, count_of(entry.indices.size()));
    } else {
      w.write_i32(count_code, count_of(entry.indices.size()));
    }
    for (std::int32_t index : entry.indices) w.write_i32(index_code, index);
  }
}

// The body of a dynamic-block object by its record; `class_name` closes the
// kinds that have no fixed marker.
struct DynamicBodyWriter {
  SectionWriterContext& c;
  DxfGroupWriter& w;
  const BlockEvaluationObject& object;
  // Needed beside `class_name` because the constraint kinds that share `linear` are told apart by
  // it.
  std::string_view type_name;
  // May point into the object's own string, so the visitor must not outlive the object it was made
  // for.
  std::string_view class_name;

  // This kind has no expression or element layers: its class marker follows the head directly.
  void operator()(const RepresentationData& d) const {
    w.write_string(100, class_name);
    w.write_i16(70, d.value70);
    w.write_handle(340, d.handle340);
  }
  void operator()(const ProxyNode& d) const {
    write_eval_expr(w, d.expr);
    w.write_string(100, "AcDbDynamicBlockProxyNode");
  }
  void operator()(const GripExpression& d) const {
    write_eval_expr(w, d.expr);
    w.write_string(100, "AcDbBlockGripExpr");
    w.write_i32(91, d.value91);
    w.write_string(300, d.text300);
  }
  void operator()(const AlignmentGrip& d) const { oriented(d.grip, d.grip_vector, "AcDbBlockAlignmentGrip"); }
  void operator()(const LinearGrip& d) const { oriented(d.grip, d.grip_vector, "AcDbBlockLinearGrip"); }
  void operator()(const FlipGrip& d) const {
    oriented(d.grip, d.grip_vector, "AcDbBlockFlipGrip");
    w.write_i32(93, d.flip_word);
  }
  // Shared by the grips that carry a direction: the common grip layers come first, then the kind's
  // own marker, then the vector. The flip grip adds a 93 of its own afterwards, which only the
  // marker separates from the 93 in the grip layer.
  void oriented(const BlockGrip& grip, const Vector3& vector, std::string_view marker) const {
    write_block_grip(w, grip);
    w.write_string(100, marker);
    write_grip_vector(w, vector);
  }
  // Takes the grip kinds that add no groups of their own, so the class name alone closes them.
  // Where a kind also has its own overload, that one wins, being no template. The constraint keeps
  // other types out: a new record type without an overload fails to compile instead of being
  // written as a grip.
  template <class Grip>
    requires std::is_base_of_v<BlockGrip, Grip>
  void operator()(const Grip& d) const {
    write_block_grip(w, d);
    w.write_string(100, class_name);
  }
  void operator()(const AlignmentParameter& d) const {
    write_block_2pt_parameter(w, d.parameter);
    w.write_string(100, "AcDbBlockAlignmentParameter");
    w.write_bool(280, d.align_flag);
  }
  void operator()(const BasePointParameter& d) const {
    write_block_1pt_parameter(w, d.parameter);
    w.write_string(100, "AcDbBlockBasepointParameter");
    w.write_point3d(1011, d.point1011);
    w.write_point3d(1012, d.point1012);
  }
  void operator()(const FlipParameter& d) const {
    write_block_2pt_parameter(w, d.parameter);
    w.write_string(100, "AcDbBlockFlipParameter");
    w.write_string(305, d.text305);
    w.write_string(306, d.text306);
    w.write_string(307, d.text307);
    w.write_string(308, d.text308);
    w.write_point3d(1012, d.point1012);
    w.write_string(309, d.text309);
    w.write_i32(96, d.value96);
  }
  void operator()(const LinearParameter& d) const {
    write_block_2pt_parameter(w, d.parameter);
    w.write_string(100, "AcDbBlockLinearParameter");
    w.write_string(305, d.text305);
    w.write_string(306, d.text306);
    w.write_double(140, d.value140);
    // The range code claims four in a row: 141, 142 and 143 for minimum, maximum and increment,
    // and 144 for the listed values. The 140 written just before therefore stays clear of the set.
    write_value_set_groups(w, d.value_set, 96, 141, 175, 307);
  }
  void operator()(const LookupParameter& d) const {
    write_block_1pt_parameter(w, d.parameter);
    w.write_string(100, "AcDbBlockLookupParameter");
    w.write_i32(94, d.value94);
    w.write_string(303, d.text303);
    w.write_string(304, d.text304);
  }
  void operator()(const PointParameter& d) const {
    write_block_1pt_parameter(w, d.parameter);
    w.write_string(100, "AcDbBlockPointParameter");
    w.write_string(303, d.text303);
    w.write_string(304, d.text304);
    w.write_point3d(1011, d.point1011);
  }
  void operator()(const PolarParameter& d) const {
    write_block_2pt_parameter(w, d.parameter);
    w.write_string(100, "AcDbBlockPolarParameter");
    w.write_string(305, d.text305);
    w.write_string(306, d.text306);
    w.write_string(307, d.text307);
    w.write_string(308, d.text308);
    w.write_double(140, d.value140);
    // The polar parameter's own code set: its first value set takes text 309 under flags 96.
    write_value_set_groups(w, d.value_set1, 96, 141, 175, 309);
    // The second set starts at 145 because the first one fills 141 to 144; together they reach 148
    // with no code shared.
    write_value_set_groups(w, d.value_set2, 97, 145, 176, 410);
  }
  void operator()(const RotationParameter& d) const {
    write_block_2pt_parameter(w, d.parameter);
    w.write_string(100, "AcDbBlockRotationParameter");
    w.write_string(305, d.text305);
    w.write_string(306, d.text306);
    w.write_point3d(1011, d.point1011);
    w.write_double(140, d.value140);
    write_value_set_groups(w, d.value_set, 96, 141, 175, 307);
  }
  void operator()(const UserParameter& d) const {
    write_block_1pt_parameter(w, d.parameter);
    w.write_string(100, "AcDbBlockUserParameter");
    w.write_i16(90, d.value90);
    w.write_handle(330, d.handle330);
    w.write_string(301, d.text301);
    w.write_i16(70, d.value_type);
    // The group depends on the type held by the variant. Some codes repeat ones already written,
    // such as 90 for a 32-bit integer and 70 for a 16-bit one, so a reader can tell them apart
    // only by position: the value has to stay between the type in group 70 and the closing 170.
    std::visit(
        [&](const auto& v) {
          using T = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<T, double>) {
            w.write_double(40, v);
          } else if constexpr (std::is_same_v<T, Point2Value>) {
            w.write_point2d(10, v.x, v.y);
          } else if constexpr (std::is_same_v<T, std::string>) {
            w.write_string(1, v);
          } else if constexpr (std::is_same_v<T, std::int32_t>) {
            w.write_i32(90, v);
          } else if constexpr (std::is_same_v<T, HandleValue>) {
            w.write_handle(91, v.value);
          } else if constexpr (std::is_same_v<T, std::int16_t>) {
            w.write_i16(70, v);
          }
        },
        d.value);
    w.write_i16(170, d.value170);
  }
  void operator()(const VisibilityParameter& d) const {
    write_visibility_parameter(w, object.common.handle, object.common.owner, d);
  }
  void operator()(const XYParameter& d) const {
    write_block_2pt_parameter(w, d.parameter);
    w.write_string(100, "AcDbBlockXYParameter");
    w.write_string(305, d.text305);
    w.write_string(306, d.text306);
    w.write_string(307, d.text307);
    w.write_string(308, d.text308);
    w.write_double(141, d.value141);
    w.write_double(140, d.value140);
    // Here the first set has the higher codes, 146 to 149, and the second has 142 to 145. That
    // leaves 140 and 141 free for the two single values above, so the range codes cannot be
    // swapped for those of the polar parameter.
    write_value_set_groups(w, d.value_set1, 97, 146, 176, 309);
    write_value_set_groups(w, d.value_set2, 96, 142, 175, 410);
  }
  void operator()(const AngularConstraintParameter& d) const {
    write_block_constraint_parameter(w, d.parameter, d.handle330);
    w.write_string(100, "AcDbBlockAngularConstraintParameter");
    angular_tail(d);
  }
  // Writes the groups that follow the marker of the angular constraint.
  // `write_angular_constraint_entity` writes the same groups in the same order under another
  // marker, so a change here has to be made there as well.
  void angular_tail(const AngularConstraintBody& d) const {
    w.write_point3d(1011, d.point1011);
    w.write_point3d(1012, d.point1012);
    w.write_string(305, d.text305);
    w.write_string(306, d.text306);
    w.write_double(140, d.value140);
    w.write_bool(280, d.flag280);
    write_value_set_groups(w, d.value_set, 96, 128, 175, 307);
  }
  // The radial and diametric kinds skip the linear constraint layer: their own class marker comes
  // straight after the shared constraint layer, and the groups belong to it.
  void radial(const LinearConstraintBody& d) const {
    write_block_constraint_parameter(w, d.parameter, d.handle330);
    w.write_string(100, class_name);
    w.write_string(305, d.text305);
    w.write_string(306, d.text306);
    w.write_double(140, d.value140);
    write_value_set_groups(w, d.value_set, 96, 128, 175, 307);
  }
  void operator()(const DiametricConstraintParameter& d) const { radial(d); }
  void operator()(const RadialConstraintParameter& d) const { radial(d); }
  // The aligned, horizontal and vertical kinds build on the linear constraint. All their groups
  // are written under its marker, and their own class name follows as a last marker with nothing
  // after it.
  void linear(const LinearConstraintBody& d) const {
    write_linear_constraint_parameter(w, d);
    // That writer's last marker is already the linear constraint's own.
    if (type_name != "BLOCKLINEARCONSTRAINTPARAMETER") w.write_string(100, class_name);
  }
  void operator()(const AlignedConstraintParameter& d) const { linear(d); }
  void operator()(const LinearConstraintParameter& d) const { linear(d); }
  void operator()(const HorizontalConstraintParameter& d) const { linear(d); }
  void operator()(const VerticalConstraintParameter& d) const { linear(d); }
  // Three layers each write a 90, so each marker must stay directly before its own value; the code
  // alone does not say which layer a 90 belongs to.
  void operator()(const ParameterDependencyBody& d) const {
    w.write_string(100, "AcDbAssocDependencyBody");
    w.write_i16(90, d.assoc_word);
    w.write_string(100, "AcDbImpAssocDimDependencyBodyBase");
    w.write_i16(90, d.dim_word);
    w.write_string(1, d.text1);
    w.write_string(100, "AcDbBlockParameterDependencyBody");
    w.write_i16(90, d.param_word);
  }
  void operator()(const MoveAction& d) const {
    write_block_action(w, d.action);
    w.write_string(100, "AcDbBlockMoveAction");
    write_connection_lists(w, d.connections, 92, 301);
    w.write_double(140, d.value140);
    w.write_double(141, d.value141);
    w.write_byte(280, d.byte280);
  }
  void operator()(const FlipAction& d) const {
    write_block_action(w, d.action);
    w.write_string(100, "AcDbBlockFlipAction");
    write_connection_lists(w, d.connections, 92, 301);
  }
  void operator()(const RotateAction& d) const {
    write_action_with_base_point(w, d.action);
    w.write_string(100, "AcDbBlockRotationAction");
    // The base point layer has already written its connections from 92 and 301 upward. With two of
    // them it ends at 93 and 302, and the extra connections go on from 94 and 303.
    write_connection_lists(w, d.extra_connections, 94, 303);
  }
  void operator()(const ScaleAction& d) const {
    write_action_with_base_point(w, d.action);
    w.write_string(100, "AcDbBlockScaleAction");
    write_connection_lists(w, d.extra_connections, 94, 303);
  }
  void operator()(const ArrayAction& d) const {
    write_block_action(w, d.action);
    w.write_string(100, "AcDbBlockArrayAction");
    write_connection_lists(w, d.connections, 92, 301);
    w.write_double(140, d.value140);
    w.write_double(141, d.value141);
  }
  void operator()(const LookupAction& d) const {
    write_block_action(w, d.action);
    w.write_string(100, "AcDbBlockLookupAction");
    // The row and column counts are written as stored, not worked out from `cells`, so code that
    // adds or removes cells must update them too.
    w.write_i32(92, d.row_count);
    w.write_i32(93, d.column_count);
    // An empty 301 stands before the cells, and an empty 303 before each column below. They carry
    // no text but separate the repeated groups, as the codes of one column are the same as those
    // of the next.
    w.write_string(301, "");
    for (const std::string& cell : d.cells) w.write_string(302, cell);
    for (const LookupColumn& column : d.columns) {
      w.write_string(303, "");
      w.write_i32(94, column.value94);
      w.write_i32(95, column.value95);
      w.write_i32(96, column.value96);
      w.write_bool(282, column.flag282);
      w.write_string(305, column.text305);
      w.write_bool(281, column.flag281);
      w.write_string(304, column.text304);
    }
    w.write_bool(280, d.flag280);
  }
  void operator()(const StretchAction& d) const {
    write_block_action(w, d.action);
    w.write_string(100, "AcDbBlockStretchAction");
    write_connection_lists(w, d.connections, 92, 301);
    write_point2_list(w, 72, d.points);
    w.write_i32(73, count_of(d.handle_entries.size()));
    // Entries keyed by handle and entries keyed by id go out as two lists, each with its total in
    // front. Both use 94 for their indices, so the key code, 331 or 95, shows which list an entry
    // is in.
    write_stretch_entries(w, d.handle_entries, true, 331, 74, 94, true);
    w.write_i32(75, count_of(d.id_entries.size()));
    write_stretch_entries(w, d.id_entries, false, 95, 76, 94, true);
    w.write_double(140, d.value140);
    w.write_double(141, d.value141);
    w.write_byte(280, d.byte280);
  }
  void operator()(const PolarStretchAction& d) const {
    write_block_action(w, d.action);
    w.write_string(100, "AcDbBlockPolarStretchAction");
    write_connection_lists(w, d.connections, 92, 301);
    // The codes are not those of the plain stretch action: here 73 counts the points and 72 the
    // handles, while there 72 counts the points and 73 the handle entries. The nested counts also
    // go out through the 32-bit call here, hence the `false` passed to `write_stretch_entries`.
    write_point2_list(w, 73, d.points);
    w.write_i32(72, count_of(d.handles.size()));
    for (std::uint64_t handle : d.handles) w.write_handle(331, handle);
    w.write_i32(74, count_of(d.handle_entries.size()));
    write_stretch_entries(w, d.handle_entries, true, 332, 75, 76, false);
    w.write_i32(78, count_of(d.id_entries.size()));
    write_stretch_entries(w, d.id_entries, false, 98, 79, 76, false);
    w.write_double(141, d.value141);
    w.write_double(140, d.value140);
    w.write_i32(77, 0);
  }
  // The entity kind's record in an object: the head alone.
  void operator()(const AngularConstraintParameterEntity&) const {}
  void operator()(const EvaluationGraph& d) const {
    w.write_string(100, "AcDbEvalGraph");
    w.write_i32(96, d.value96);
    w.write_i32(97, d.value97);
    // No group gives the number of nodes or edges. A node starts at its 91, and the optional 290
    // is left out altogether when it has no value, which is not the same as writing it as false.
    for (const EvaluationGraphNode& node : d.nodes) {
      w.write_i32(91, node.node_index);
      w.write_i32(93, node.node_word93);
      w.write_i32(95, node.node_word95);
      w.write_handle(360, node.object);
      for (std::int32_t edge : node.edge_ids) w.write_i32(92, edge);
      if (node.flag290) w.write_bool(290, *node.flag290);
    }
    // The ten words of an edge are known by position, not by code: words 0 to 2 use 92, 93 and 94,
    // words 3 and 4 both use 91, and words 5 to 9 all use 92. Sorting or merging equal codes would
    // lose their meaning.
    static constexpr std::int32_t kEdgeCodes[10] = {92, 93, 94, 91, 91, 92, 92, 92, 92, 92};
    for (const EvaluationGraphEdge& edge : d.edges) {
      for (std::size_t i = 0; i < 10; ++i) w.write_i32(kEdgeCodes[i], edge.words[i]);
    }
  }
};

}  // namespace

// ---- Layers -----------------------------------------------------------------------

void write_eval_expr(DxfGroupWriter& w, const EvalExpr& expr) {
  w.write_string(100, "AcDbEvalExpr");
  w.write_i32(90, expr.expr_id);
  w.write_i32(98, expr.group98);
  w.write_i32(99, expr.group99);
  // With a value type of -9999 the layer ends after group 99: neither the empty text, nor the
  // type, nor a value is written.
  if (expr.value_type == -9999) return;
  w.write_string(1, "");
  w.write_i16(70, expr.value_type);
  // The code comes from the type the variant really holds, not from `value_type`, so the two have
  // to agree for the output to make sense. Only a point looks at `value_type`.
  std::visit(
      [&](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, double>) {
          w.write_double(140, v);
        } else if constexpr (std::is_same_v<T, Point2Value>) {
          // A point keeps its code when the type is 10 or 11; any other type falls back to 10.
          // Type 11 with (3, 4) is written as a point under 11.
          const std::int32_t code = expr.value_type == 10 || expr.value_type == 11 ? expr.value_type : 10;
          w.write_point2d(code, v.x, v.y);
        } else if constexpr (std::is_same_v<T, std::string>) {
          w.write_string(1, v);
        } else if constexpr (std::is_same_v<T, std::int32_t>) {
          w.write_i32(90, v);
        } else if constexpr (std::is_same_v<T, HandleValue>) {
          w.write_handle(91, v.value);
        } else if constexpr (std::is_same_v<T, std::int16_t>) {
          w.write_i16(70, v);
        }
      },
      expr.value);
}

void write_block_element(DxfGroupWriter& w, const BlockElement& element) {
  // The expression layer comes first and has its own 98 and 99. The element layer uses the same
  // two codes for different fields, so the marker between them is what keeps them apart.
  write_eval_expr(w, element.expr);
  w.write_string(100, "AcDbBlockElement");
  w.write_string(300, element.name);
  w.write_i32(98, element.group98);
  w.write_i32(99, element.group99);
  w.write_i32(1071, element.group1071);
}

void write_block_grip(DxfGroupWriter& w, const BlockGrip& grip) {
  // Layers are written from the innermost outward: expression, element, grip, and then whatever
  // the caller adds. Each function calls the one below it first, so a caller must not write the
  // lower layers itself.
  write_block_element(w, grip.element);
  w.write_string(100, "AcDbBlockGrip");
  w.write_i32(91, grip.id91);
  w.write_i32(92, grip.id92);
  w.write_point3d(1010, grip.location);
  w.write_bool(280, grip.flag280);
  w.write_i32(93, grip.value93);
}

void write_block_action(DxfGroupWriter& w, const BlockAction& action) {
  write_block_element(w, action.element);
  w.write_string(100, "AcDbBlockAction");
  // The counts are 32-bit: text DXF prints them whole, binary DXF keeps the low 16 bits of codes 70 and 71.
  w.write_i32(70, count_of(action.ids.size()));
  // Each list follows its own count directly, and the location comes last, after both lists.
  for (std::int32_t id : action.ids) w.write_i32(91, id);
  w.write_i32(71, count_of(action.handles.size()));
  for (std::uint64_t handle : action.handles) w.write_handle(330, handle);
  w.write_point3d(1010, action.location);
}

// Takes the element and the flags separately instead of a parameter struct, because the one-point
// and two-point parameters each hold them as their own fields and share only this layer.
void write_block_parameter(DxfGroupWriter& w, const BlockElement& element, bool flag280, bool flag281) {
  write_block_element(w, element);
  w.write_string(100, "AcDbBlockParameter");
  w.write_bool(280, flag280);
  w.write_bool(281, flag281);
}

void write_block_1pt_parameter(DxfGroupWriter& w, const OnePointParameter& p) {
  write_block_parameter(w, p.element, p.flag280, p.flag281);
  w.write_string(100, "AcDbBlock1PtParameter");
  w.write_point3d(1010, p.point);
  w.write_i32(93, p.value93);
  // The two connection lists are told apart by their codes: 170, 91 and 301 for the first, 171, 92
  // and 302 for the second. Each is written even when empty, with a count of 0.
  write_counted_connections(w, 170, 91, 301, p.connections[0]);
  write_counted_connections(w, 171, 92, 302, p.connections[1]);
}

void write_block_2pt_parameter(DxfGroupWriter& w, const TwoPointParameter& p) {
  write_block_parameter(w, p.element, p.flag280, p.flag281);
  w.write_string(100, "AcDbBlock2PtParameter");
  w.write_point3d(1010, p.base_point);
  w.write_point3d(1011, p.end_point);
  // The 4 is a literal and is not read from `ids91`, so a change to the length of that array would
  // not reach it.
  w.write_i16(170, 4);
  for (std::int32_t id : p.ids91) w.write_i32(91, id);
  // All three codes move with the index: the third list, at index 2, has its count under 173, its
  // ids under 94 and its names under 303.
  for (std::int32_t i = 0; i < 4; ++i) {
    write_counted_connections(w, 171 + i, 92 + i, 301 + i, p.connections[static_cast<std::size_t>(i)]);
  }
  w.write_i16(177, p.value177);
}

void write_block_constraint_parameter(DxfGroupWriter& w, const TwoPointParameter& p, std::uint64_t dependency) {
  write_block_2pt_parameter(w, p);
  w.write_string(100, "AcDbBlockConstraintParameter");
  // The handle follows the constraint marker, which sets it apart from the owner, written under
  // the same code in the object's head.
  w.write_handle(330, dependency);
}

void write_connection_lists(DxfGroupWriter& w, std::span<const Connection> connections, std::int32_t first_id_code,
                            std::int32_t first_name_code) {
  // All ids come first under rising codes, then all names under theirs: (5, "X") and (8, "Y") from
  // 92 and 301 give 92 = 5, 93 = 8, 301 = X, 302 = Y. No count is written, so the list must stay
  // short enough not to run into codes used next: a third entry would take 94 and 303, where the
  // rotate and scale actions begin their extra list.
  std::int32_t code = first_id_code;
  for (const Connection& connection : connections) w.write_i32(code++, connection.id);
  code = first_name_code;
  for (const Connection& connection : connections) w.write_string(code++, connection.name);
}

void write_value_set_groups(DxfGroupWriter& w, const ValueSet& set, std::int32_t flags_code,
                            std::int32_t range_code, std::int32_t count_code, std::int32_t text_code) {
  // The label goes out first although its code is passed last. The caller picks a range code with
  // three free codes after it, since the maximum, the increment and the values use the next three:
  // 128 leads to 129, 130 and 131.
  w.write_string(text_code, set.label);
  w.write_i32(flags_code, set.flags);
  w.write_double(range_code, set.minimum);
  w.write_double(range_code + 1, set.maximum);
  w.write_double(range_code + 2, set.increment);
  // The count is a 16-bit group: a longer list is cut to what it can count, as
  // the DWG writer does, so the values written always match their count.
  const std::size_t count = std::min<std::size_t>(set.values.size(), 32767);
  w.write_i16(count_code, count_of(count));
  // The loop stops at the cut count, not at the size of the list: 40000 values give a count of
  // 32767 and exactly that many groups. All of them repeat one code.
  for (std::size_t i = 0; i < count; ++i) w.write_double(range_code + 3, set.values[i]);
}

void write_action_with_base_point(DxfGroupWriter& w, const ActionWithBasePoint& action) {
  write_block_action(w, action.action);
  w.write_string(100, "AcDbBlockActionWithBasePt");
  // These connections start at 92 and 301, so an action built on this layer has to choose higher
  // codes for any connections of its own.
  write_connection_lists(w, action.connections, 92, 301);
  w.write_point3d(1011, action.offset1011);
  w.write_bool(280, action.flag280);
  w.write_point3d(1012, action.base_point);
}

// Ends with the groups of the linear constraint's own marker, so the linear kind needs nothing
// more and the kinds built on it add only their class name.
void write_linear_constraint_parameter(DxfGroupWriter& w, const LinearConstraintBody& body) {
  write_block_constraint_parameter(w, body.parameter, body.handle330);
  w.write_string(100, "AcDbBlockLinearConstraintParameter");
  w.write_string(305, body.text305);
  w.write_string(306, body.text306);
  w.write_double(140, body.value140);
  write_value_set_groups(w, body.value_set, 96, 128, 175, 307);
}

void write_visibility_parameter(DxfGroupWriter& w, std::uint64_t handle, std::uint64_t owner,
                                const VisibilityParameter& v) {
  // Writes the record from its type name on, so the caller must not write a head before it. That
  // is why `write_dynamic_block_object` singles this kind out before it reaches the shared head.
  w.write_string(0, "BLOCKVISIBILITYPARAMETER");
  w.write_handle(5, handle);
  w.write_handle(330, owner);
  write_block_1pt_parameter(w, v.parameter);
  w.write_string(100, "AcDbBlockVisibilityParameter");
  // The parameter layer before the marker has already written a 281 and a 93 of its own. The ones
  // after the marker belong to this class, so the marker must stay between them.
  w.write_bool(281, v.first_flag);
  w.write_string(301, v.name);
  w.write_string(302, v.description);
  w.write_bool(91, v.second_flag);
  w.write_i32(93, count_of(v.entities.size()));
  for (std::uint64_t entity : v.entities) w.write_handle(331, entity);
  w.write_i32(92, count_of(v.states.size()));
  // Each state carries its name and two counted handle lists, with 94 before the 332 handles and
  // 95 before the 333 ones. Both counts are written even at zero, so a state with one entity and
  // no second handles gives 303, 94 = 1, one 332 and 95 = 0.
  for (const VisibilityStateBody& state : v.states) {
    w.write_string(303, state.name);
    w.write_i32(94, count_of(state.entities.size()));
    for (std::uint64_t entity : state.entities) w.write_handle(332, entity);
    w.write_i32(95, count_of(state.second_handles.size()));
    for (std::uint64_t node : state.second_handles) w.write_handle(333, node);
  }
}

void write_angular_constraint_entity(DxfGroupWriter& w, const AngularConstraintBody& d) {
  // Starts at the constraint layers and writes no type name, handle or owner, so those have to
  // come from the caller.
  write_block_constraint_parameter(w, d.parameter, d.handle330);
  w.write_string(100, "AcDbBlockAngularConstraintParameterEntity");
  w.write_point3d(1011, d.point1011);
  w.write_point3d(1012, d.point1012);
  w.write_string(305, d.text305);
  w.write_string(306, d.text306);
  w.write_double(140, d.value140);
  w.write_bool(280, d.flag280);
  write_value_set_groups(w, d.value_set, 96, 128, 175, 307);
}

// ---- Objects --------------------------------------------------------------------------

bool write_dynamic_block_object(SectionWriterContext& c, const BlockEvaluationObject& object,
                                std::string_view type_name) {
  // Three cases follow in order: no typed record, a dynamic block body, and a solid history
  // record. Each leaves after writing exactly one head, and the result is true in all of them.
  const DynamicBlockData* typed = object.typed.get();
  DxfGroupWriter& w = c.writer;
  if (typed == nullptr) {
    // No typed record (a kind without a body, or one kept as its groups): the
    // same filtered head, then the groups kept with it (none for a DWG record),
    // so that a record read from DXF is not emptied on the way out.
    write_dynamic_block_head(c, object.common, type_name);
    write_typed_groups(w, object.data.items);
    return true;
  }
  if (const auto* body = std::get_if<DynamicBlockBody>(&typed->record)) {
    // The visibility parameter writes its own short head.
    if (const auto* visibility = std::get_if<VisibilityParameter>(body)) {
      write_visibility_parameter(w, object.common.handle, object.common.owner, *visibility);
      return true;
    }
    write_dynamic_block_head(c, object.common, type_name);
    // An empty class name would give an empty subclass marker for the kinds that are closed by it,
    // so "AcDbObject" takes its place.
    const std::string_view class_name =
        object.class_name.empty() ? std::string_view("AcDbObject") : std::string_view(object.class_name);
    // The overload is chosen by the type held in the body, not by the type name. The head is
    // already out by then, so the overloads called here write only layers and class groups.
    std::visit(DynamicBodyWriter{c, w, object, type_name, class_name}, *body);
    return true;
  }
  // Only the history records remain at this point. A record that is neither of the two kinds below
  // is written as its head alone.
  write_dynamic_block_head(c, object.common, type_name);
  if (const auto* root = std::get_if<ShHistoryRoot>(&typed->record)) {
    w.write_string(100, "AcDbShHistory");
    w.write_i32(90, root->word1);
    w.write_i32(91, root->word2);
    w.write_handle(360, root->handle);
    w.write_i32(92, root->node_id);
    w.write_bool(280, root->first_flag);
    w.write_bool(281, root->second_flag);
  } else if (const auto* node = std::get_if<SolidHistoryPrimitive>(&typed->record)) {
    // The loft options are held by the object's history node, not by the primitive, so they are
    // passed separately, and as an empty value when the object has no such node.
    write_solid_history_primitive(c, *node,
                                  object.history_node ? object.history_node->loft_options : std::nullopt);
  }
  return true;
}

}  // namespace kestrand
