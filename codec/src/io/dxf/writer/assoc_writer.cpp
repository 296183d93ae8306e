// The associative framework's objects as DXF: every block is written from the
// decoded record in the order the record kinds define, with counts taken from
// the lists and absent handles written as 0.
#include "io/dxf/writer/assoc_writer.h"

#include <algorithm>
#include <limits>
#include <string>

#include "io/dxf/writer/entity_writer_p.h"

namespace kestrand {
namespace {

// Turns decoded associative records into ordered DXF groups, with write_associative_object as the
// entry point that writes the header and then dispatches on the record's type. Base blocks go out
// ahead of the subclass fields that extend them, so the shared writers for actions, action bodies,
// parameters and dependencies are called first and the caller appends its own groups. DXF groups
// are read by position here, since codes such as 90 and 330 repeat many times within one block;
// reordering two calls changes their meaning. No state is kept between calls apart from the group
// writer. Releases after AC1024 use a different layout in a few places, chosen by the version test
// below.
bool assoc_from_ac1027(DwgVersion version) {
  return static_cast<std::uint8_t>(version) > static_cast<std::uint8_t>(DwgVersion::AC1024);
}

// Clamps a list size to the largest 32-bit signed value, so the count never wraps to a negative
// number when it goes out as a 90 group. A size of 3 stays 3; a size of 2147483648 becomes
// 2147483647.
std::int64_t assoc_count(std::size_t n) {
  return static_cast<std::int64_t>(std::min<std::size_t>(n, std::numeric_limits<std::int32_t>::max()));
}

// Sixteen groups under one code, in storage order. The writer puts no count in front, because the
// array's length is fixed by its type.
void write_assoc_reals(DxfGroupWriter& w, std::int32_t code, const std::array<double, 16>& values) {
  for (double value : values) w.write_double(code, value);
}

// The subclass marker of a surface action body, by its kind.
constexpr std::array<std::string_view, 14> kSurfaceBodyMarkers = {
    "AcDbAssocPlaneSurfaceActionBody",    "AcDbAssocExtendSurfaceActionBody", "AcDbAssocExtrudedSurfaceActionBody",
    "AcDbAssocLoftedSurfaceActionBody",   "AcDbAssocNetworkSurfaceActionBody", "AcDbAssocOffsetSurfaceActionBody",
    "AcDbAssocRevolvedSurfaceActionBody", "AcDbAssocTrimSurfaceActionBody",    "AcDbAssocBlendSurfaceActionBody",
    "AcDbAssocPatchSurfaceActionBody",    "AcDbAssocFilletSurfaceActionBody",  "AcDbAssocSweptSurfaceActionBody",
    "AcDbAssocEdgeChamferActionBody",     "AcDbAssocEdgeFilletActionBody",
};

// The markers of the annotation action bodies, kinds 1 to 5, as the format
// spells them (mixed case, some without the "AcDb" prefix).
constexpr std::array<std::string_view, 6> kAnnotationBodyMarkers = {
    "",
    "AcDbAssocMLeaderActionBody",
    "ACDBASSOCALIGNEDDIMACTIONBODY",
    "Assoc3PointAngularDimActionBody",
    "AssocOrdinatedDimActionBody",
    "AssocRotatedDimActionBody",
};

// The name of a geometry dependency's sub-entity id class: the stored one, or
// the name of its kind.
std::string_view subent_id_class_name(const PersSubentId& id) {
  // A stored name wins over the kind, so a name that the switch below doesn't list still survives.
  // For example, a stored name together with kind 3 gives the stored name, and kind 3 alone gives
  // AcDbAssocEdgePersSubentId.
  if (id.class_name && !id.class_name->empty()) return *id.class_name;
  // With neither a name nor a known kind the result is empty. The caller still writes its group 1
  // then, which keeps the groups after it in position.
  if (!id.kind) return {};
  switch (*id.kind) {
    case 1: return "AcDbAssocSingleEdgePersSubentId";
    case 3: return "AcDbAssocEdgePersSubentId";
    case 5: return "AcDbAssocAsmBasedEntityPersSubentId";
    default: return {};
  }
}

// The marker of an array parameters record, from its record name: the record
// keeps its subclass only in the class name it was read under.
std::string array_parameters_marker(std::string_view record_name) {
  // Comparison is done on the canonical form of the name, so the literals here have to be spelled
  // in that form. A name matching none of the four gets the general parameters marker.
  const std::string canonical = canonical_class_name(record_name);
  if (canonical == "ASSOCARRAYPATHPARAMETERS") return "AcDbAssocArrayPathParameters";
  if (canonical == "ASSOCARRAYPOLARPARAMETERS") return "AcDbAssocArrayPolarParameters";
  if (canonical == "ASSOCARRAYRECTANGULARPARAMETERS") return "AcDbAssocArrayRectangularParameters";
  if (canonical == "ASSOCARRAYMODIFYPARAMETERS") return "AcDbAssocArrayModifyParameters";
  return "AcDbAssocArrayParameters";
}

// The marker of a view action parameter, from its record name: the four kinds
// share one record and differ only in their class name.
std::string_view view_param_marker(std::string_view record_name) {
  // A name that matches none of the three tests is treated as the fourth kind, the view rep
  // parameter.
  const std::string canonical = canonical_class_name(record_name);
  if (canonical == "ASSOCVIEWBORDERACTIONPARAM") return "AcDbAssocViewBorderActionParam";
  if (canonical == "ASSOCVIEWSYMBOLACTIONPARAM") return "AcDbAssocViewSymbolActionParam";
  if (canonical == "ASSOCVIEWSTYLEACTIONPARAM") return "AcDbAssocViewStyleActionParam";
  return "AcDbAssocViewRepActionParam";
}

void write_edge_curve_value(DxfGroupWriter& w, const AssocCurveValue& value) {
  // The group code follows from the alternative held: 70, 90, 40 or 10. The last branch takes
  // whatever type the first three don't, so an alternative added to the variant must either suit
  // write_point3d or get a branch of its own.
  std::visit(
      [&w](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, bool>) {
          w.write_bool(70, v);
        } else if constexpr (std::is_same_v<T, std::int32_t>) {
          w.write_i32(90, v);
        } else if constexpr (std::is_same_v<T, double>) {
          w.write_double(40, v);
        } else {
          w.write_point3d(10, v);
        }
      },
      value);
}

// The point at `index` of a node body, or the origin when the record holds fewer.
const Vector3& node_point(const ConstraintNodeBody& body, std::size_t index) {
  // The origin is static because the function returns a reference; a local or temporary would be
  // gone by the time the caller reads it.
  static const Vector3 origin{};
  return index < body.points.size() ? body.points[index] : origin;
}
// Like its neighbours, returns a zero value past the end of the list. The node layouts have fixed
// positions, so a short record must still yield a group for each of them.
double node_real(const ConstraintNodeBody& body, std::size_t index) {
  return index < body.reals.size() ? body.reals[index] : 0.0;
}
std::int32_t node_integer(const ConstraintNodeBody& body, std::size_t index) {
  return index < body.integers.size() ? body.integers[index] : 0;
}
// The bounds test comes first and short-circuits, so the list is never indexed past its end; a
// missing flag reads as false.
bool node_flag(const ConstraintNodeBody& body, std::size_t index) {
  return index < body.flags.size() && body.flags[index];
}
// A missing handle becomes 0, the null handle, and the group is still written.
std::uint64_t node_handle_at(const ConstraintNodeBody& body, std::size_t index) {
  return index < body.handles.size() ? body.handles[index] : 0;
}

// Opening shared by node tags 1, 2, 4, 5, 6 and 7. Both flags use code 290, so a reader can tell
// them apart only by order.
void write_node_constraint_start(DxfGroupWriter& w, const ConstraintNodeBody& body) {
  w.write_i32(90, body.constraint_id);
  w.write_bool(290, body.first_flag);
  w.write_bool(290, body.second_flag);
}

// Opening shared by the node tags from 8 to 17, written ahead of their points and reals.
void write_node_geometry_start(DxfGroupWriter& w, const ConstraintNodeBody& body) {
  w.write_handle(330, body.geometry_handle);
  w.write_i32(90, body.geometry_integer);
}

// A count and that many ids, from `from` to the end of the integers.
void write_node_ids(DxfGroupWriter& w, const ConstraintNodeBody& body, std::size_t from) {
  // The sizes are unsigned, so the comparison must guard the subtraction: with one integer and
  // `from` at 2 the difference would wrap to a huge count. Five integers and `from` at 2 give a
  // count of 3 and then entries 2, 3 and 4.
  const std::size_t n = body.integers.size() > from ? body.integers.size() - from : 0;
  w.write_i32(90, assoc_count(n));
  for (std::size_t i = from; i < body.integers.size(); ++i) w.write_i32(90, body.integers[i]);
}

// A constrained spline: its flags, degree word and real, its three lists (a
// count and two words, then the entries) and its id list.
void write_node_spline(DxfGroupWriter& w, const ConstraintNodeBody& body) {
  w.write_bool(70, node_flag(body, 0));
  w.write_bool(70, node_flag(body, 1));
  // Entry 0 of the integers and entry 0 of the reals stand alone, outside the lists; this is why
  // both cursors below start at 1.
  w.write_i32(90, node_integer(body, 0));
  w.write_double(40, node_real(body, 0));
  // Two cursors walk the flat lists. Each of the three lists takes three integers as its head (1
  // to 3, 4 to 6, 7 to 9), which leaves `integer` at 10 after the loop. The first two lists share
  // the reals one after the other, while the third takes the points from index 0.
  std::size_t integer = 1;
  std::size_t real = 1;
  for (int list = 0; list < 3; ++list) {
    // A list's count is the number of its entries the record holds: a stored
    // count above them (a record read from a damaged file) would otherwise
    // write made-up zeros, up to two billion of them.
    const std::size_t held = list < 2 ? (body.reals.size() > real ? body.reals.size() - real : 0) : body.points.size();
    // A negative stored count is raised to 0 before the cast; as an unsigned value it would become
    // enormous and select everything held.
    const std::size_t count = std::min(static_cast<std::size_t>(std::max(node_integer(body, integer), 0)), held);
    w.write_i32(90, assoc_count(count));
    w.write_i32(90, node_integer(body, integer + 1));
    w.write_i32(90, node_integer(body, integer + 2));
    integer += 3;
    for (std::size_t i = 0; i < count; ++i) {
      if (list < 2) {
        // The cursor moves with each real written, and the next list's `held` depends on it. It
        // must therefore advance once per entry and not at all for points.
        w.write_double(40, node_real(body, real++));
      } else {
        w.write_point3d(10, node_point(body, i));
      }
    }
  }
  // The id list: its stored count, then the ids after it.
  w.write_i32(90, body.integers.size() > integer ? assoc_count(body.integers.size() - integer - 1) : 0);
  for (std::size_t i = integer + 1; i < body.integers.size(); ++i) w.write_i32(90, body.integers[i]);
}

// Writes one reference of a chain. `more` goes out last, as group 75, and tells whether another
// reference for the same point follows directly.
void write_osnap_point_ref(DxfGroupWriter& w, const OsnapPointRef& ref, bool more) {
  w.write_string(1, ref.class_name);
  w.write_byte(72, ref.snap_type);
  for (std::uint64_t handle : ref.main_objects) w.write_handle(331, handle);
  // Snap type 0 leaves out the integers and texts of the main object, though its handles above are
  // written regardless.
  if (ref.snap_type != 0) {
    w.write_i32(73, ref.main_integers[0]);
    w.write_i32(91, ref.main_integers[1]);
    for (const std::string& text : ref.main_texts) w.write_string(301, text);
  }
  w.write_double(40, ref.geometry_parameter);
  w.write_point3d(10, ref.snap_point);
  // The second set of objects belongs to snap types 6 and 11 alone. It mirrors the main set with
  // each code one higher: 332 for 331, 74 for 73, 92 for 91 and 302 for 301.
  if (ref.snap_type == 6 || ref.snap_type == 11) {
    for (std::uint64_t handle : ref.intersection_objects) w.write_handle(332, handle);
    w.write_i32(74, ref.intersection_integers[0]);
    w.write_i32(92, ref.intersection_integers[1]);
    for (const std::string& text : ref.intersection_texts) w.write_string(302, text);
  }
  w.write_bool(75, more);
}

// The nodes that have a class name, in order.
std::vector<const ConstraintNode*> collect_named_entries(const std::vector<ConstraintNode>& nodes) {
  // The result points into `nodes`, so it is valid only while that vector is alive and not
  // resized. Pointers avoid copying the node bodies.
  std::vector<const ConstraintNode*> named;
  named.reserve(nodes.size());
  for (const ConstraintNode& node : nodes) {
    if (!node.class_name.empty()) named.push_back(&node);
  }
  return named;
}

}  // namespace

// -- The action side --------------------------------------------------------------

void write_typed_custom_value(DxfGroupWriter& w, const AssocTypedValue& value) {
  // The held type picks the write call, and the record's group code picks the number in front of
  // the value. An alternative outside the six types tested here writes nothing.
  std::visit(
      [&w, &value](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        // A stored group code of 0 means none was given, and the type's usual code is used. A
        // double with code 0 goes out under 40, and one with code 140 under 140. The attribute
        // silences the warning for an alternative that reaches no branch and so never calls the
        // lambda.
        [[maybe_unused]] const auto code = [&value](std::int32_t fallback) {
          return value.group_code != 0 ? static_cast<std::int32_t>(value.group_code) : fallback;
        };
        if constexpr (std::is_same_v<T, double>) {
          w.write_double(code(40), v);
        } else if constexpr (std::is_same_v<T, std::int32_t>) {
          w.write_i32(code(90), v);
        } else if constexpr (std::is_same_v<T, std::int16_t>) {
          w.write_i16(code(70), v);
        } else if constexpr (std::is_same_v<T, std::uint8_t>) {
          w.write_byte(code(280), v);
        } else if constexpr (std::is_same_v<T, std::string>) {
          w.write_string(code(1), v);
        } else if constexpr (std::is_same_v<T, std::uint64_t>) {
          w.write_handle(code(330), v);
        }
      },
      value.value);
}

// The count covers inputs, not groups: each input is a typed value followed by the handle that
// feeds it. The closing handle is written even when there are no inputs.
void write_assoc_value_param(DxfGroupWriter& w, const AssocValueParam& param) {
  w.write_i32(90, param.first_integer);
  w.write_string(1, param.name);
  w.write_i32(90, param.second_integer);
  w.write_i32(90, assoc_count(param.values.size()));
  for (const AssocValueInput& input : param.values) {
    write_typed_custom_value(w, input.value);
    w.write_handle(330, input.input);
  }
  w.write_handle(330, param.trailing_handle);
}

// The base block of networks, variables and constraint groups as well as of plain actions. Those
// callers add their own groups straight after it, so nothing may be appended here that belongs to
// one of them.
void write_assoc_action(DxfGroupWriter& w, const AssocActionData& action) {
  w.write_string(100, "AcDbAssocAction");
  w.write_i16(90, action.class_version);
  w.write_i32(90, action.status);
  w.write_handle(330, action.owning_network);
  w.write_handle(360, action.action_body);
  w.write_i32(90, action.action_index);
  w.write_i32(90, action.max_dependency_index);
  w.write_i32(90, assoc_count(action.dependencies.size()));
  // The code carries the ownership: 360 is a hard owner reference and 330 a soft pointer. Writing
  // an owned dependency under 330 would lose the fact that the action owns it.
  for (const AssocActionLink& ref : action.dependencies) w.write_handle(ref.owned ? 360 : 330, ref.handle);
  // Class versions below 2 end with the dependencies. The two parameter lists, with the word in
  // front of each, exist from version 2 on.
  if (action.class_version < 2) return;
  // This word and the one before the value parameters are constants, not fields of the record.
  // Each must stay in front of its list's count, or a reader would take the count for it.
  w.write_i16(90, 0);
  w.write_i32(90, assoc_count(action.owned_parameters.size()));
  for (std::uint64_t handle : action.owned_parameters) w.write_handle(360, handle);
  w.write_i16(90, 0);
  w.write_i32(90, assoc_count(action.value_parameters.size()));
  for (const AssocValueParam& param : action.value_parameters) write_assoc_value_param(w, param);
}

// The first block of the action bodies, written before any param-based block or subclass marker.
void write_assoc_action_body_marker(DxfGroupWriter& w, std::int32_t version) {
  w.write_string(100, "AcDbAssocActionBody");
  w.write_i32(90, version);
}

// The whole block, marker included, is left out for an empty record, so callers call this without
// testing. A body in which only extra_integer is set, say to 5, counts as empty and writes
// nothing.
void write_assoc_param_based_action_body(DxfGroupWriter& w, const ParamBasedBodyData& body) {
  // Empty means both versions 0, no handles, no value parameters and closing
  // handle 0; the third and fourth integers play no part in the test.
  if (body.first_integer == 0 && body.second_integer == 0 && body.parameters.empty() &&
      body.value_parameters.empty() && body.trailing_handle == 0) {
    return;
  }
  w.write_string(100, "AcDbAssocParamBasedActionBody");
  w.write_i32(90, body.first_integer);
  w.write_i32(90, body.second_integer);
  w.write_i32(90, assoc_count(body.parameters.size()));
  for (std::uint64_t handle : body.parameters) w.write_handle(360, handle);
  w.write_i32(90, body.extra_integer);
  w.write_i32(90, assoc_count(body.value_parameters.size()));
  for (const AssocValueParam& param : body.value_parameters) write_assoc_value_param(w, param);
  // The closing integer and handle belong to the form without value parameters. Once a value
  // parameter has been written, the block ends with it.
  if (!body.value_parameters.empty()) return;
  w.write_i32(90, body.fourth_int);
  w.write_handle(330, body.trailing_handle);
}

// Builds the chain of subclass blocks from the general to the special: action body, param-based
// body if not empty, surface body, path-based body, then the block named by the kind.
void write_assoc_surface_action_body(DxfGroupWriter& w, const AssocSurfaceActionBody& body) {
  write_assoc_action_body_marker(w, body.version);
  write_assoc_param_based_action_body(w, body.params);
  w.write_string(100, "AcDbAssocSurfaceActionBody");
  w.write_i32(90, body.middle_first);
  w.write_handle(330, body.middle_handle);
  w.write_bool(290, body.middle_flag1);
  w.write_i32(90, body.middle_second);
  w.write_bool(290, body.middle_flag2);
  w.write_i16(70, body.middle_short);
  w.write_string(100, "AcDbAssocPathBasedSurfaceActionBody");
  w.write_i32(90, body.middle_third);
  // The table has 14 markers, so kinds 0 to 13 are valid and anything higher falls back to 0, the
  // plane surface. The marker and the tail below both use this checked value and so always agree;
  // a kind of 20 gets the plane marker and no extra tail.
  const std::uint8_t kind = body.kind < kSurfaceBodyMarkers.size() ? body.kind : 0;
  w.write_string(100, kSurfaceBodyMarkers[kind]);
  // The two edge bodies, kinds 12 and 13, have no integer after their marker.
  if (kind != 12 && kind != 13) w.write_i32(90, body.tail_integer);
  const AssocSurfaceTail& tail = body.tail;
  // Kinds without a case add nothing beyond the tail integer. The tail's arrays are shared by the
  // kinds, so the same slot has a different role in each: shorts[0] goes out under 72 for kind 8
  // and under 70 for kind 10.
  switch (kind) {
    case 1: w.write_byte(280, tail.byte); break;
    case 5: w.write_bool(290, tail.flags[0]); break;
    case 7:
      w.write_bool(290, tail.flags[0]);
      w.write_bool(290, tail.flags[1]);
      w.write_double(40, tail.real);
      break;
    // Here the flags have codes of their own, 290 to 294, with the shorts set between them; the
    // order is part of the layout.
    case 8:
      w.write_bool(290, tail.flags[0]);
      w.write_bool(291, tail.flags[1]);
      w.write_bool(292, tail.flags[2]);
      w.write_i16(72, tail.shorts[0]);
      w.write_bool(293, tail.flags[3]);
      w.write_bool(294, tail.flags[4]);
      w.write_i16(73, tail.shorts[1]);
      break;
    // The four reals are two planar points, entries 0 and 1 and then 2 and 3, both under code 10.
    case 10:
      w.write_i16(70, tail.shorts[0]);
      w.write_point2d(10, tail.reals[0], tail.reals[1]);
      w.write_point2d(10, tail.reals[2], tail.reals[3]);
      break;
    default: break;
  }
}

// One record type serves two layouts, and the kind decides which. The restore layout uses
// restore_first as the body version, the annotation layouts body_version.
void write_assoc_restore_entity_state_body(DxfGroupWriter& w, const AssocAnnotationBody& body) {
  // Kind 0 has an empty entry in the marker table, and kinds from 6 up have none. Handling both
  // here keeps the table lookup further down within range.
  if (body.kind == 0 || body.kind >= kAnnotationBodyMarkers.size()) {
    write_assoc_action_body_marker(w, body.restore_first);
    w.write_string(100, "AcDbAssocRestoreEntityStateActionBody");
    w.write_i32(90, body.restore_second);
    w.write_handle(330, body.handles[0]);
    return;
  }
  write_assoc_action_body_marker(w, body.body_version);
  w.write_i16(90, body.handle_integer);
  w.write_handle(330, body.version_handle);
  w.write_string(100, kAnnotationBodyMarkers[body.kind]);
  w.write_i32(90, body.second_version);
  // Kind 1 holds a list of integer and handle pairs in place of the fixed handles, so it ends
  // here.
  if (body.kind == 1) {
    w.write_i32(90, assoc_count(body.leaders.size()));
    for (const AssocLeaderEntry& entry : body.leaders) {
      w.write_i32(90, entry.integer);
      w.write_handle(330, entry.handle);
    }
    return;
  }
  // Kind 3 refers to three objects; kinds 2, 4 and 5 refer to two.
  const int handles = body.kind == 3 ? 3 : 2;
  for (int i = 0; i < handles; ++i) w.write_handle(330, body.handles[static_cast<std::size_t>(i)]);
}

// Writes an item without a marker, since its two callers differ there: the action body puts one
// before each item, the common parameters none.
void write_assoc_array_item(DxfGroupWriter& w, const AssocArrayItem& item) {
  for (std::int32_t word : item.words) w.write_i32(90, word);
  w.write_i32(90, item.flags);
  // The position is either one point under code 11 or a full 16-value transform, never both. The
  // differing codes let a reader tell which one it has.
  if (item.item_point_present) {
    w.write_point3d(11, item.offset);
  } else {
    write_assoc_reals(w, 40, item.transform);
  }
  // A second transform also uses code 40, so after a first one it simply continues the run: 32
  // reals in a row instead of 16.
  if (item.second_transform) write_assoc_reals(w, 40, *item.second_transform);
  if (item.handle_present) w.write_handle(330, item.handle);
  // The second handle depends on a bit of the flags written above, while the parts before it go by
  // their own presence fields. Flags of 0x12 bring the handle; flags of 0x0F don't.
  if ((item.flags & 0x10) != 0) w.write_handle(330, item.second_handle);
}

void write_assoc_array_action_body(DxfGroupWriter& w, const AssocArrayActionBody& body) {
  write_assoc_action_body_marker(w, body.version);
  write_assoc_param_based_action_body(w, body.params);
  w.write_string(100, "AcDbAssocArrayActionBody");
  w.write_i32(90, body.first_integer);
  w.write_string(1, body.first_text);
  w.write_i32(90, body.second_integer);
  // The item count comes before the second text, not directly before the items. A reader has to
  // keep it across that string.
  w.write_i32(90, assoc_count(body.items.size()));
  w.write_string(1, body.second_text);
  for (const AssocArrayItem& item : body.items) {
    w.write_string(100, "AcDbAssocArrayItem");
    write_assoc_array_item(w, item);
  }
  // The closing transform follows the last item, or the second text if there are no items.
  write_assoc_reals(w, 40, body.trailing);
}

// Ends without the marker of the particular array type. The caller adds that one afterwards,
// because it depends on the object's name, which this record doesn't hold.
void write_assoc_array_common_parameters(DxfGroupWriter& w, const AssocArrayCommonParameters& parameters) {
  w.write_string(100, "AcDbAssocArrayCommonParameters");
  w.write_i32(90, parameters.version);
  w.write_i32(90, assoc_count(parameters.items.size()));
  w.write_string(1, parameters.name);
  for (const AssocArrayItem& item : parameters.items) write_assoc_array_item(w, item);
  for (std::int32_t word : parameters.trailing) w.write_i32(90, word);
}

// -- The parameter side -------------------------------------------------------------

void write_assoc_action_param(DxfGroupWriter& w, DwgVersion version, const AssocActionParamData& param) {
  // The base block for the compound and single-dependency parameters too, so a change here reaches
  // every action parameter.
  w.write_string(100, "AcDbAssocActionParam");
  w.write_i16(90, param.class_version);
  // The extra integer exists only in releases after AC1024. Written for an older one, it would
  // push the name out of its place.
  if (assoc_from_ac1027(version)) w.write_i32(90, param.extra_integer);
  w.write_string(1, param.name);
}

// Adds the list of owned child parameters to the base block. The dependency part after it may be
// missing, short or full, depending on the two tests below.
void write_assoc_compound_action_param(DxfGroupWriter& w, DwgVersion version, const AssocActionParamData& param) {
  write_assoc_action_param(w, version, param);
  w.write_string(100, "AcDbAssocCompoundActionParam");
  w.write_i16(90, param.compound_version);
  w.write_i16(90, param.compound_flags);
  w.write_i32(90, assoc_count(param.parameters.size()));
  for (std::uint64_t handle : param.parameters) w.write_handle(360, handle);
  if (!param.dependency_present) return;
  w.write_i16(90, param.dependency_version);
  w.write_i32(90, param.dependency_count);
  w.write_handle(330, param.dependency);
  // A count of 0 ends the block after the dependency handle. Any other value brings exactly one
  // further set of handle, integer and handle; the count does not drive a loop.
  if (param.dependency_count == 0) return;
  w.write_handle(330, param.second_handle);
  w.write_i32(90, param.integer);
  w.write_handle(330, param.third_handle);
}

void write_assoc_single_dependency_action_param(DxfGroupWriter& w, DwgVersion version,
                                                const AssocSingleDependencyParam& param, std::string_view subclass) {
  // The base block is the action parameter's own, written by its writer.
  AssocActionParamData base;
  // Only the three fields that the base writer reads are copied; the rest of the temporary record
  // keeps its defaults.
  base.class_version = param.class_version;
  base.extra_integer = param.extra_integer;
  base.name = param.name;
  write_assoc_action_param(w, version, base);
  w.write_string(100, "AcDbAssocSingleDependencyActionParam");
  w.write_i32(90, param.integer);
  w.write_handle(330, param.dependency);
  // The caller supplies the marker and may append the fields of that subclass after the integer
  // below. The marker goes between the dependency handle and that integer, so it can't be left to
  // the caller.
  w.write_string(100, subclass);
  w.write_i32(90, param.last);
}

// The base block for value and geometry dependencies as well, which add their own markers after
// it.
void write_assoc_dependency(DxfGroupWriter& w, const AssocDependencyData& dependency) {
  w.write_string(100, "AcDbAssocDependency");
  w.write_i16(90, dependency.class_version);
  w.write_i32(90, dependency.status);
  for (bool flag : dependency.flags) w.write_bool(290, flag);
  w.write_i32(90, dependency.order);
  w.write_handle(330, dependency.depended_on);
  // The flag says whether a name group follows. A name that is present but empty gives true and an
  // empty string, which keeps it distinct from no name.
  w.write_bool(290, dependency.name.has_value());
  if (dependency.name) w.write_string(1, *dependency.name);
  // The first two handles are soft pointers and the third is a hard owner reference, so the three
  // can't be folded into one loop with one code.
  w.write_handle(330, dependency.handles[0]);
  w.write_handle(330, dependency.handles[1]);
  w.write_handle(360, dependency.handles[2]);
  w.write_i32(90, dependency.last);
}

void write_assoc_constraint_node_head(DxfGroupWriter& w, DwgVersion version, const ConstraintNode& node) {
  // The flag byte changes place with the release. For node 4 connected to 1 and 2, later releases
  // write 4, 2, 1, 2 and then the flag; AC1024 and earlier write 4, the flag, and then 2, 1, 2.
  const bool current = assoc_from_ac1027(version);
  w.write_i32(90, node.id);
  if (!current) w.write_byte(70, node.flag_byte);
  w.write_i32(90, assoc_count(node.connections.size()));
  for (std::int32_t id : node.connections) w.write_i32(90, id);
  if (current) w.write_byte(70, node.flag_byte);
}

void write_assoc_constraint_nodes(DxfGroupWriter& w, DwgVersion version, const ConstraintNodeBody& body) {
  // The tag selects a fixed layout, and the node_ helpers fill positions the record lacks with
  // zeros. An unknown tag writes no body at all, only the head that the caller has already
  // written.
  switch (body.tag) {
    case 1: write_node_constraint_start(w, body); break;
    case 2:
      write_node_constraint_start(w, body);
      write_node_ids(w, body, 0);
      break;
    case 3:
      w.write_double(40, node_real(body, 0));
      w.write_bool(290, node_flag(body, 0));
      break;
    case 4:
    case 6:
    case 7:
      write_node_constraint_start(w, body);
      w.write_handle(340, node_handle_at(body, 0));
      w.write_handle(340, node_handle_at(body, 1));
      w.write_byte(280, body.byte);
      // Of the three tags sharing this layout, only 6 can end with a point, and then only if the
      // record has one.
      if (body.tag == 6 && body.point_present) w.write_point3d(10, node_point(body, 0));
      break;
    case 5:
      write_node_constraint_start(w, body);
      if (body.integer_present) w.write_i32(90, node_integer(body, 0));
      break;
    case 8:
    case 9:
      write_node_geometry_start(w, body);
      if (body.point_present) w.write_point3d(10, node_point(body, 0));
      // Tag 9 ends after the optional point; tag 8 goes on with the byte and two integers.
      if (body.tag == 8) {
        w.write_byte(280, body.byte);
        w.write_i32(90, node_integer(body, 0));
        w.write_i32(90, node_integer(body, 1));
      }
      break;
    case 10:
      write_node_geometry_start(w, body);
      w.write_bool(290, node_flag(body, 0));
      // A fixed run of 16 reals, padded with zeros if the record has fewer. It has no count,
      // whereas the ids after it do.
      for (std::size_t i = 0; i < 16; ++i) w.write_double(40, node_real(body, i));
      write_node_ids(w, body, 0);
      break;
    case 11:
      write_node_geometry_start(w, body);
      w.write_point3d(10, node_point(body, 0));
      w.write_point3d(10, node_point(body, 1));
      break;
    case 12:
      write_node_geometry_start(w, body);
      w.write_point3d(10, node_point(body, 0));
      w.write_point3d(10, node_point(body, 1));
      w.write_bool(290, node_flag(body, 0));
      // Points 2 and 3 form a pair under codes 10 and 11. The same closing pair ends tags 14 and
      // 16, taken from the next free point indices.
      w.write_point3d(10, node_point(body, 2));
      w.write_point3d(11, node_point(body, 3));
      break;
    case 13:
    case 14:
      write_node_geometry_start(w, body);
      for (std::size_t i = 0; i < 3; ++i) w.write_point3d(10, node_point(body, i));
      for (std::size_t i = 0; i < 3; ++i) w.write_double(40, node_real(body, i));
      // The fourth real belongs to releases after AC1024. It must come before the points of tag
      // 14, directly after the first three.
      if (assoc_from_ac1027(version)) w.write_double(40, node_real(body, 3));
      if (body.tag == 14) {
        w.write_point3d(10, node_point(body, 3));
        w.write_point3d(11, node_point(body, 4));
      }
      break;
    case 15:
    case 16:
      write_node_geometry_start(w, body);
      w.write_point3d(10, node_point(body, 0));
      w.write_point3d(11, node_point(body, 1));
      w.write_double(40, node_real(body, 0));
      // Tag 16 is tag 15 with two more points, so both start with the same groups.
      if (body.tag == 16) {
        w.write_point3d(10, node_point(body, 2));
        w.write_point3d(11, node_point(body, 3));
      }
      break;
    case 17:
      write_node_geometry_start(w, body);
      write_node_spline(w, body);
      break;
    default: break;
  }
}

void write_dim_assoc(DxfGroupWriter& w, const DimAssocData& record) {
  w.write_string(100, "AcDbDimAssoc");
  w.write_handle(330, record.dimension);
  w.write_i32(90, record.mask);
  w.write_bool(70, record.trans_space);
  w.write_byte(71, record.rotated_type);
  // Bit i of the mask announces an entry for points[i]. A mask of 5, binary 101, writes points 0
  // and 2 and skips 1, even if the record holds references for it.
  for (std::size_t i = 0; i < record.points.size(); ++i) {
    if ((record.mask & (1 << i)) == 0) continue;
    const std::vector<OsnapPointRef>& list = record.points[i];
    // The mask has already promised this point, so a default reference stands in for the empty
    // list. Without it, a reader would assign the next point's reference to this one.
    if (list.empty()) {
      write_osnap_point_ref(w, OsnapPointRef{}, false);
      continue;
    }
    // Each reference but the last is flagged as having a successor: a list of three writes true,
    // true, false.
    for (std::size_t k = 0; k < list.size(); ++k) write_osnap_point_ref(w, list[k], k + 1 < list.size());
  }
}

// The list runs straight on from the fixed values under the same code, and no count is added
// between them.
void write_pers_subent_manager(DxfGroupWriter& w, const PersSubentManagerData& record) {
  w.write_string(100, "AcDbPersSubentManager");
  for (std::int32_t value : record.values) w.write_i32(90, value);
  for (std::int32_t entry : record.list) w.write_i32(90, entry);
}

// -- Objects --------------------------------------------------------------------------

void write_assoc_constraint_group(DxfGroupWriter& w, DwgVersion version, const ConstraintGroup& group,
                                  std::uint64_t own_handle) {
  write_assoc_action(w, group.action);
  // A stored version of 0 is written as 2; any other value goes out unchanged.
  w.write_i32(90, group.version != 0 ? group.version : 2);
  w.write_bool(70, group.flag);
  w.write_point3d(10, group.plane_origin);
  w.write_point3d(10, group.plane_x_axis);
  w.write_point3d(10, group.plane_y_axis);
  w.write_handle(360, group.plane);
  w.write_i32(90, assoc_count(group.dependencies.size()));
  for (std::uint64_t handle : group.dependencies) w.write_handle(360, handle);
  // The stored value is the largest node id in use, not one above it: the
  // sample groups store 9 for nodes 1 to 9 and their twins write 9. It is
  // raised to the largest id when it lies below it.
  std::int32_t next = group.next_node_id;
  // A stored 5 with nodes 1 to 9 becomes 9, while a stored 12 stays 12, since ids may lie above
  // those still present.
  for (const ConstraintNode& node : group.nodes) next = std::max(next, node.id);
  // The reader reads no node below 1: a group whose only node is 0 keeps it.
  if (!group.nodes.empty()) next = std::max(next, 1);
  w.write_i32(90, next);
  // The first node without a class name is the group's own; the named ones follow it.
  const auto unnamed = std::find_if(group.nodes.begin(), group.nodes.end(),
                                    [](const ConstraintNode& node) { return node.class_name.empty(); });
  // Null when each node has a class name. The pointer refers into group.nodes, which isn't changed
  // here.
  const ConstraintNode* own = unnamed == group.nodes.end() ? nullptr : &*unnamed;
  const std::vector<const ConstraintNode*> named = collect_named_entries(group.nodes);
  // In the older layout each named node is complete in itself: class name, the group's handle,
  // head and body. The node without a name has no place in it and is not written.
  if (!assoc_from_ac1027(version)) {
    w.write_i32(90, assoc_count(named.size()));
    for (const ConstraintNode* node : named) {
      w.write_string(1, node->class_name);
      w.write_handle(330, own_handle);
      write_assoc_constraint_node_head(w, version, *node);
      write_assoc_constraint_nodes(w, version, node->body);
    }
    return;
  }
  // The later layout opens with the group's own node, written out here because its flag is a
  // boolean 290 at the end and not the byte 70 of the other heads.
  if (own != nullptr) {
    w.write_i32(90, own->id);
    w.write_i32(90, assoc_count(own->connections.size()));
    for (std::int32_t id : own->connections) w.write_i32(90, id);
    w.write_bool(290, own->flag_byte != 0);
  } else {
    // Without such a node, its three groups are still written: id 0, no connections, flag false.
    // The count of named nodes after them would otherwise be read as the id.
    w.write_i32(90, 0);
    w.write_i32(90, 0);
    w.write_bool(290, false);
  }
  w.write_i32(90, assoc_count(named.size()));
  // Named nodes take two passes: first a table of class names and ids, then the heads and bodies.
  // Both passes walk the same vector, so entry k of the table describes the k-th body. A filter or
  // sort applied to one pass alone would break that match.
  for (const ConstraintNode* node : named) {
    w.write_string(1, node->class_name);
    w.write_i32(90, node->id);
  }
  for (const ConstraintNode* node : named) {
    write_assoc_constraint_node_head(w, version, *node);
    write_assoc_constraint_nodes(w, version, node->body);
  }
}

bool write_associative_object(SectionWriterContext& c, const AssociativeObject& object) {
  // Returns false before anything is written, so a refused object leaves no partial output behind.
  if (!object.record || object.name.empty() || is_purge_preventer_name(object.name)) return false;
  DxfGroupWriter& w = c.writer;
  const DwgVersion v = c.version;
  // The header has to come first, ahead of any subclass marker. From here on the function returns
  // true.
  write_extended_object_header(w, object.common, object.name, "");
  std::visit(
      [&](const auto& b) {
        using T = std::decay_t<decltype(b)>;
        // The tests compare exact types, so a record derived from or similar to another needs its
        // own branch. A type added to the variant without one would get only its header.
        if constexpr (std::is_same_v<T, AssocDependencyData>) {
          write_assoc_dependency(w, b);
        } else if constexpr (std::is_same_v<T, AssocValueDependency>) {
          write_assoc_dependency(w, b.dependency);
          w.write_string(100, "AcDbAssocValueDependency");
          w.write_i32(90, b.value_version);
          w.write_string(1, b.value_name);
          write_typed_custom_value(w, b.value);
        } else if constexpr (std::is_same_v<T, AssocGeomDependency>) {
          write_assoc_dependency(w, b.dependency);
          w.write_string(100, "AcDbAssocGeomDependency");
          w.write_i16(90, static_cast<std::int16_t>(b.geometry_version));
          w.write_bool(290, b.geometry_flag);
          w.write_string(1, subent_id_class_name(b.subent));
          for (std::int32_t index : b.subent.indices) w.write_i32(90, index);
          w.write_bool(290, b.subent.last_flag);
        } else if constexpr (std::is_same_v<T, AssocSurfaceActionBody>) {
          write_assoc_surface_action_body(w, b);
        } else if constexpr (std::is_same_v<T, AssocActionData>) {
          write_assoc_action(w, b);
        } else if constexpr (std::is_same_v<T, AssocNetwork>) {
          write_assoc_action(w, b.action);
          w.write_string(100, "AcDbAssocNetwork");
          w.write_i16(90, static_cast<std::int16_t>(b.version));
          w.write_i32(90, b.integer);
          w.write_i32(90, assoc_count(b.actions.size()));
          // In the first list each link's own flag chooses between 360 and 330. The second list
          // holds bare handles and uses 330 throughout.
          for (const AssocActionLink& ref : b.actions) w.write_handle(ref.owned ? 360 : 330, ref.handle);
          w.write_i32(90, assoc_count(b.owned_actions.size()));
          for (std::uint64_t handle : b.owned_actions) w.write_handle(330, handle);
        } else if constexpr (std::is_same_v<T, AssocAnnotationBody>) {
          write_assoc_restore_entity_state_body(w, b);
        } else if constexpr (std::is_same_v<T, AssocPersSubentManager>) {
          w.write_string(100, "AcDbAssocPersSubentManager");
          for (std::int32_t value : b.values) w.write_i32(90, value);
          for (std::int32_t entry : b.list) w.write_i32(90, entry);
          w.write_bool(290, b.flag);
        } else if constexpr (std::is_same_v<T, AssocEdgeActionParam>) {
          write_assoc_single_dependency_action_param(w, v, b.param, "AcDbAssocEdgeActionParam");
          // The curve values come last, after the type code. Their own group codes show what each
          // one is, and no count is written for them.
          w.write_handle(330, b.edge);
          w.write_bool(290, b.edge_flag);
          w.write_i32(90, b.type_code);
          for (const AssocCurveValue& value : b.curve) write_edge_curve_value(w, value);
        } else if constexpr (std::is_same_v<T, ConstraintGroup>) {
          // The object's handle is passed along because the older node layout repeats it for each
          // named node, and the group record is not given it otherwise.
          write_assoc_constraint_group(w, v, b, object.common.handle);
        } else if constexpr (std::is_same_v<T, AssocVariable>) {
          write_assoc_action(w, b.action);
          w.write_string(100, "AcDbAssocVariable");
          w.write_i32(90, b.integer);
          for (const std::string& text : b.texts) w.write_string(1, text);
          write_typed_custom_value(w, b.value);
          w.write_bool(290, b.text_flag);
          // The fifth text exists only if the flag before it is true; the four groups of the
          // record after it follow in either case.
          if (b.text_flag) w.write_string(1, b.fifth_text);
          w.write_bool(290, b.second_flag);
          w.write_i32(90, assoc_count(b.pairs.size()));
          for (const AssocLeaderEntry& pair : b.pairs) {
            // The handle precedes the integer here, although the same entry type is written
            // integer first in the leader list of an annotation body.
            w.write_handle(360, pair.handle);
            w.write_i32(90, pair.integer);
          }
        } else if constexpr (std::is_same_v<T, AssocActionParam>) {
          write_assoc_action_param(w, v, b.param);
        } else if constexpr (std::is_same_v<T, AssocCompoundActionParam> ||
                             std::is_same_v<T, AssocPointRefActionParam>) {
          // Both types are written as the plain compound block, with no marker of their own after
          // it.
          write_assoc_compound_action_param(w, v, b.param);
        } else if constexpr (std::is_same_v<T, AssocOsnapPointRefActionParam>) {
          write_assoc_compound_action_param(w, v, b.param);
          w.write_string(100, "ACDBASSOCOSNAPPOINTREFACTIONPARAM");
          w.write_i16(90, static_cast<std::int16_t>(b.snap_version));
          w.write_byte(90, b.snap_mode);
          w.write_double(40, b.snap_parameter);
        } else if constexpr (std::is_same_v<T, AssocObjectActionParam>) {
          // The object parameter has no fields of its own: the marker passed here and the closing
          // integer complete it.
          write_assoc_single_dependency_action_param(w, v, b.param, "AcDbAssocObjectActionParam");
        } else if constexpr (std::is_same_v<T, AssocPathActionParam>) {
          write_assoc_compound_action_param(w, v, b.param);
          w.write_string(100, "AcDbAssocPathActionParam");
          w.write_i32(90, b.integer);
        } else if constexpr (std::is_same_v<T, AssocDimDependencyBody>) {
          w.write_string(100, "AcDbAssocDependencyBody");
          w.write_i16(90, static_cast<std::int16_t>(b.dependency_version));
          w.write_string(100, "AcDbImpAssocDimDependencyBodyBase");
          w.write_i16(90, static_cast<std::int16_t>(b.base_version));
          w.write_string(1, b.name);
          w.write_string(100, "AcDbAssocDimDependencyBody");
          w.write_i16(90, static_cast<std::int16_t>(b.body_version));
        } else if constexpr (std::is_same_v<T, AssocFaceActionParam>) {
          write_assoc_single_dependency_action_param(w, v, b.param, "AcDbAssocFaceActionParam");
          w.write_i32(90, b.integer);
        } else if constexpr (std::is_same_v<T, AssocVertexActionParam>) {
          write_assoc_single_dependency_action_param(w, v, b.param, "AcDbAssocVertexActionParam");
          w.write_point3d(10, b.point);
        } else if constexpr (std::is_same_v<T, AssocAsmBodyActionParam>) {
          write_assoc_single_dependency_action_param(w, v, b.param, "AcDbAssocAsmbodyActionParam");
          w.write_string(100, "AcDbModelerGeometry");
          // The modeler data is a block of its own and needs its marker in front, after the
          // single-dependency block has been closed.
          write_modeler_data(w, acis_data_of(b.modeler));
        } else if constexpr (std::is_same_v<T, AssocArrayCommonParameters>) {
          write_assoc_array_common_parameters(w, b);
          // The record is the same for every array type, so the name in the object is the only
          // thing that tells them apart.
          w.write_string(100, array_parameters_marker(object.name));
        } else if constexpr (std::is_same_v<T, AssocArrayActionBody>) {
          write_assoc_array_action_body(w, b);
        } else if constexpr (std::is_same_v<T, AssocArrayModifyActionBody>) {
          write_assoc_array_action_body(w, b.body);
          w.write_string(100, "AcDbAssocArrayModifyActionBody");
          w.write_i16(70, static_cast<std::int16_t>(b.modify_version));
          w.write_i32(90, assoc_count(b.modified.size()));
          // The count is the number of triples, not of integers: two entries write 2 and then six
          // values.
          for (const std::array<std::int32_t, 3>& item : b.modified) {
            for (std::int32_t value : item) w.write_i32(90, value);
          }
        } else if constexpr (std::is_same_v<T, DimAssocData>) {
          write_dim_assoc(w, b);
        } else if constexpr (std::is_same_v<T, PersSubentManagerData>) {
          write_pers_subent_manager(w, b);
        } else if constexpr (std::is_same_v<T, AssocViewRepActionBody>) {
          write_assoc_action_body_marker(w, b.first);
          w.write_string(100, "AcDbAssocViewRepActionBody");
          w.write_i16(70, b.value);
          w.write_handle(360, b.handle);
          w.write_i32(90, b.second);
          w.write_double(40, b.real);
        } else if constexpr (std::is_same_v<T, AssocViewActionParam>) {
          // A view parameter is an object parameter with one more block, so the object marker
          // comes first and the one chosen by name follows.
          write_assoc_single_dependency_action_param(w, v, b.param, "AcDbAssocObjectActionParam");
          w.write_string(100, view_param_marker(object.name));
          w.write_i16(70, static_cast<std::int16_t>(b.value));
        } else if constexpr (std::is_same_v<T, AssocViewRepHatchManager>) {
          write_assoc_compound_action_param(w, v, b.param);
          w.write_string(100, "AcDbAssocViewRepHatchManager");
          w.write_i16(70, static_cast<std::int16_t>(b.version));
          w.write_i32(90, assoc_count(b.hatches.size()));
          for (const AssocHatchEntry& entry : b.hatches) {
            // Each hatch entry is four groups: two 64-bit values, an integer and a handle. Both
            // values share code 160 and are told apart by order.
            w.write_i64(160, static_cast<std::int64_t>(entry.first));
            w.write_i64(160, static_cast<std::int64_t>(entry.second));
            w.write_i32(90, entry.integer);
            w.write_handle(330, entry.handle);
          }
        } else if constexpr (std::is_same_v<T, AssocViewRepHatchActionParam>) {
          // The object parameter block comes first again, and the hatch fields follow under their
          // own marker.
          write_assoc_single_dependency_action_param(w, v, b.param, "AcDbAssocObjectActionParam");
          w.write_string(100, "AcDbAssocViewRepHatchActionParam");
          w.write_i16(70, b.value);
          w.write_point3d(210, b.point);
          w.write_i32(90, b.integers[0]);
          w.write_i32(90, b.integers[1]);
        } else if constexpr (std::is_same_v<T, AssocViewLabelActionParam>) {
          write_assoc_single_dependency_action_param(w, v, b.param, "AcDbAssocObjectActionParam");
          w.write_string(100, "AcDbAssocViewLabelActionParam");
          w.write_i16(70, b.values[0]);
          w.write_i16(70, b.values[1]);
          // The point has two coordinates here, written as separate groups 210 and 220, with no
          // third group for a z value.
          w.write_double(210, b.point[0]);
          w.write_double(220, b.point[1]);
          w.write_byte(280, b.byte);
        } else if constexpr (std::is_same_v<T, AssocSmartCenterActionBody>) {
          write_assoc_action_body_marker(w, b.version);
          // Writes nothing for an empty parameter record, in which case the smart center marker
          // directly follows the body version.
          write_assoc_param_based_action_body(w, b.params);
          w.write_string(100, "AcDbSmartCenterActionBody");
          w.write_i32(90, b.integer);
        }
      },
      object.record->value);
  return true;
}

}  // namespace kestrand
