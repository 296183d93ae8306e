// Test support: one associative-framework record of every body, with values
// that differ field by field, shaped as the DWG reader returns them for the
// target release (fields a release does not store are left at zero), and
// the helpers that put them into a document and compare them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "document/cad_document.h"
#include "objects/assoc_records.h"
#include "objects/cad_object.h"

namespace kestrand {

// Supplies sample associative records for one DWG release, along with the means to carry them into
// a document and compare them. The list comes from small builders, many of which take the release,
// because AC1027 changes which fields are filled. A record is copied into a document under a new
// handle, adjusted to the form the writer would give it, and compared by variant alternative first
// and by content second. The class name travels beside the record because the body type does not
// determine it: seven surface classes share one body type, and ACDBASSOCACTION appears twice with
// different contents.
struct AssocTestRecord {
  std::string class_name;  // the class DXF name, as the reader stores it
  AssocRecord record;
};

// Field-by-field equality of two records of the same body (the ASMBODY
// parameter, which has no equality, compares by body only).
inline bool same_assoc_body(const AssocRecord& a, const AssocRecord& b) {
  // This check must come first: the std::get calls below throw std::bad_variant_access when b
  // holds another alternative than a.
  if (a.value.index() != b.value.index()) return false;
  // Only a is visited. Its alternative gives the type T, and b's value is then fetched by that
  // type, which compiles only while T occurs once in the variant.
  return std::visit(
      [&](const auto& x) {
        using T = std::decay_t<decltype(x)>;
        // The choice has to be made at compile time: with a plain if, the == in the other branch
        // would also be instantiated for this type, which has none.
        if constexpr (std::is_same_v<T, AssocAsmBodyActionParam>) {
          return x.param == std::get<T>(b.value).param;
        } else {
          return x == std::get<T>(b.value);
        }
      },
      a.value);
}

// The record as the writer puts it out: a constraint group's next node id is
// raised to the largest node id (and to 1 when it has nodes).
inline AssocRecord as_written(const AssocRecord& record) {
  // Works on a copy, so the caller's record keeps its own next node id.
  AssocRecord out = record;
  // For any other body get_if returns null and the copy goes back unchanged.
  if (auto* group = std::get_if<ConstraintGroup>(&out.value)) {
    // The id is only ever raised, and to the largest id itself, not one past it: ids up to 5 with
    // a next id of 2 give 5, while a next id of 9 stays 9.
    for (const ConstraintNode& node : group->nodes) group->next_node_id = std::max(group->next_node_id, node.id);
    // Matters when no node id is above 0: a group with just a root of id 0 and a next id of 0
    // comes out with 1. A group without nodes keeps its value.
    if (!group->nodes.empty()) group->next_node_id = std::max(group->next_node_id, 1);
  }
  return out;
}

// Registers the record's class and adds it as an object owned by the named
// objects dictionary; returns its handle.
inline std::uint64_t insert_assoc_test_object(CadDocument& document, const AssocTestRecord& record) {
  insert_class(document.classes, DxfClass::make(record.class_name, record.class_name));
  AssociativeObject object;
  object.name = record.class_name;
  // The sub kind is the position of the body in the variant, so it shifts if the alternatives are
  // reordered, and it fits the byte only while there are at most 256 of them.
  object.sub_kind = static_cast<std::uint8_t>(record.record.value.index());
  // The object gets its own immutable copy, so later changes to the caller's record do not reach
  // the document.
  object.record = std::make_shared<const AssocRecord>(record.record);
  const std::uint64_t handle = document.take_handle();
  CadObject cad(std::move(object));
  // Handle and owner are set before the object is moved into the document; the same handle then
  // serves as its key there and as the return value.
  cad.set_handle(handle);
  // This sets the link from object to owner; the function itself writes no entry into the
  // dictionary.
  cad.set_owner(document.header.named_objects_dictionary_handle);
  document.objects.insert(handle, std::move(cad));
  return handle;
}

namespace assoc_test_detail {

// The one place that draws the line between the two layouts. The builders below ask it instead of
// comparing versions themselves.
inline bool from_ac1027(DwgVersion v) { return version_at_least(v, DwgVersion::AC1027); }

// Pairs a group code with a value of the matching C++ type, chosen by the remainder of which by 6.
// The casts matter, since the type picks the stored alternative: typed(4) is code 1 with "text 4",
// and typed(8) is code 70 with the 16-bit value -8.
inline AssocTypedValue typed(int which) {
  switch (which % 6) {
    case 0: return {40, 1.25 * which};
    case 1: return {90, std::int32_t{which}};
    case 2: return {70, static_cast<std::int16_t>(-which)};
    case 3: return {280, static_cast<std::uint8_t>(which)};
    case 4: return {1, "text " + std::to_string(which)};
    // For the non-negative arguments used here this is remainder 5: typed(5) gives handle 0x45.
    default: return {330, static_cast<std::uint64_t>(0x40 + which)};
  }
}

// The seed shifts both the integers and the value types. value_param(3) has integers 3 and 4 and
// the values typed(3), typed(4) and typed(5): a byte, a text and a handle, paired with 0x50, 0x51
// and 0x52.
inline AssocValueParam value_param(int seed) {
  AssocValueParam param;
  param.first_integer = seed;
  param.name = "param" + std::to_string(seed);
  param.second_integer = seed + 1;
  for (int i = 0; i < 3; ++i) param.values.push_back({typed(seed + i), static_cast<std::uint64_t>(0x50 + i)});
  param.trailing_handle = 0x5A;
  return param;
}

// The class version, not the release, decides the shape here: version 1 leaves both parameter
// lists empty.
inline AssocActionData action(std::int16_t class_version) {
  AssocActionData a;
  a.class_version = class_version;
  a.status = 3;
  a.owning_network = 0x61;
  a.action_body = 0x62;
  a.action_index = 4;
  a.max_dependency_index = 5;
  a.dependencies = {{0x63, true}, {0x64, false}};
  if (class_version >= 2) {
    a.owned_parameters = {0x65, 0x66};
    // Seeds 1 and 7 give the same three value types, a 32-bit, a 16-bit and an 8-bit integer, with
    // different numbers, so swapped parameters compare unequal.
    a.value_parameters = {value_param(1), value_param(7)};
  }
  return a;
}

// With named false the name stays empty and the other fields are the same. The negative order
// shows whether the sign is kept.
inline AssocDependencyData dependency(bool named) {
  AssocDependencyData d;
  d.class_version = 2;
  d.status = 1;
  d.flags = {true, false, true, true};
  d.order = -7;
  d.depended_on = 0x71;
  if (named) d.name = "dep";
  d.handles = {0x72, 0x73, 0x74};
  d.last = 9;
  return d;
}

inline ParamBasedBodyData param_based(DwgVersion v) {
  ParamBasedBodyData p;
  // From AC1027 on the default value is the expected one, so everything below applies to older
  // releases only.
  if (from_ac1027(v)) return p;
  p.first_integer = 11;
  p.second_integer = 12;
  p.parameters = {0x81, 0x82};
  p.extra_integer = 13;
  p.value_parameters = {value_param(3)};
  // The count is a field of its own beside the list, so it is set by hand to match the single
  // entry above.
  p.value_parameter_count = 1;
  return p;
}

inline AssocActionParamData action_param(DwgVersion v) {
  AssocActionParamData p;
  p.class_version = 2;
  // The opposite direction to param_based: this integer is filled from AC1027 on and stays at its
  // default before.
  if (from_ac1027(v)) p.extra_integer = 17;
  p.name = "ActionParam";
  return p;
}

// Extends action_param with the compound fields. Without a dependency, the whole group of
// dependency fields keeps its defaults, so callers get both forms from one builder.
inline AssocActionParamData compound_param(DwgVersion v, bool with_dependency) {
  AssocActionParamData p = action_param(v);
  p.compound_version = 1;
  p.compound_flags = 6;
  p.parameters = {0x91, 0x92, 0x93};
  if (with_dependency) {
    p.dependency_present = true;
    p.dependency_version = 1;
    p.dependency_count = 2;
    p.dependency = 0x94;
    p.second_handle = 0x95;
    p.integer = 21;
    p.third_handle = 0x96;
  }
  return p;
}

inline AssocSingleDependencyParam single_param(DwgVersion v) {
  AssocSingleDependencyParam p;
  p.class_version = 1;
  if (from_ac1027(v)) p.extra_integer = 23;
  p.name = "Single";
  p.integer = 24;
  p.dependency = 0xA1;
  p.last = 25;
  return p;
}

// Sixteen consecutive numbers, not a meaningful transform: matrix(0.5) runs from 0.5 to 15.5. A
// swapped or lost element therefore shows up in the comparison.
inline std::array<double, 16> matrix(double shift) {
  std::array<double, 16> m{};
  for (std::size_t i = 0; i < m.size(); ++i) m[i] = shift + static_cast<double>(i);
  return m;
}

// Holds one item placed by an offset and one by two matrices, so that both item forms occur in the
// same list.
inline AssocArrayActionBody array_body(DwgVersion v) {
  AssocArrayActionBody body;
  body.version = 1;
  body.params = param_based(v);
  body.first_integer = 31;
  body.first_text = "first";
  body.second_integer = 32;
  body.second_text = "second";
  AssocArrayItem offset_item;
  offset_item.words = {1, 2, 3, 4};
  offset_item.flags = 0x10;
  offset_item.item_point_present = true;  // what the reader infers from flag 0x04 clear
  offset_item.handle_present = true;      // and from a handle that is not 0
  offset_item.offset = {5, 6, 7};
  offset_item.handle = 0xB1;
  offset_item.second_handle = 0xB2;
  AssocArrayItem transform_item;
  transform_item.words = {5, 6, 7, 8};
  // 0x06 has bit 0x04 set, unlike the 0x10 above, so the item point flag is left alone here and
  // the matrices are filled instead.
  transform_item.flags = 0x06;
  transform_item.transform = matrix(0.5);
  transform_item.second_transform = matrix(100);
  transform_item.handle_present = true;
  transform_item.handle = 0xB3;
  body.items = {offset_item, transform_item};
  body.trailing = matrix(-3);
  return body;
}

// Uses the id exactly as given, so direct callers add the 70000 base themselves. Id 70003 gets
// connections 70103 and 70203 and flag byte 70003 % 3 = 1.
inline ConstraintNode node(std::int32_t id, std::string class_name, std::uint8_t tag) {
  ConstraintNode n;
  n.id = id;
  n.class_name = std::move(class_name);
  n.connections = {id + 100, id + 200};
  n.flag_byte = static_cast<std::uint8_t>(id % 3);
  n.body.tag = tag;
  return n;
}

// One node of every class family, shaped as the reader returns it.
inline ConstraintGroup constraint_group(DwgVersion v) {
  const bool current = from_ac1027(v);
  ConstraintGroup g;
  g.action = action(2);
  g.version = 300;
  g.flag = true;
  g.plane_origin = {1, 2, 3};
  g.plane_x_axis = {1, 0, 0};
  g.plane_y_axis = {0, 1, 0};
  g.plane = 0xC1;
  g.dependencies = {0xC2, 0xC3};
  // The root: the current layout stores its id and connections, the listed one neither.
  g.nodes.emplace_back();
  // Runs while the root is the only node, so front() is surely the root. In the older layout it
  // keeps its default id while the nodes after it start at 70001.
  if (current) {
    g.nodes.front().id = 70000;
    g.nodes.front().connections = {70001, 70002};
  }
  // Node ids past 65,535, so that every id, constraint id and geometry
  // integer derived from them tells a BL from a BS.
  constexpr std::int32_t kIds = 70000;
  // Takes the small id and adds the base itself. The base is even, so parity follows the small id:
  // 1 becomes 70001 with constraint id 700010, the entry flag set in the current layout and the
  // second flag clear; 2 becomes 70002 with the two flags the other way round.
  auto constraint = [&](std::int32_t id, std::string name, std::uint8_t tag) {
    id += kIds;
    ConstraintNode n = node(id, std::move(name), tag);
    n.entry_flag = current && id % 2 == 1;
    n.body.constraint_id = id * 10;
    n.body.first_flag = true;
    n.body.second_flag = id % 2 == 0;
    return n;
  };
  // Also adds the base itself, but sets the entry flag on even ids. For id 10 with one point, the
  // handle is 0xD0 + 70010, the integer 70011 and the point (70010.5, 0.25, 0). The caller chooses
  // how many points and reals the class gets.
  auto geometry = [&](std::int32_t id, std::string name, std::uint8_t tag, int points, int reals) {
    id += kIds;
    ConstraintNode n = node(id, std::move(name), tag);
    n.entry_flag = current && id % 2 == 0;
    n.body.geometry_handle = 0xD0 + static_cast<std::uint64_t>(id);
    n.body.geometry_integer = id + 1;
    for (int i = 0; i < points; ++i) n.body.points.push_back({id + 0.5, i + 0.25, 0.0});
    for (int i = 0; i < reals; ++i) n.body.reals.push_back(id * 0.1 + i);
    return n;
  };
  g.nodes.push_back(constraint(1, "AcFixedConstraint", 1));
  ConstraintNode smooth = constraint(2, "AcG2SmoothConstraint", 2);
  smooth.body.integers = {70004, 70005, 70006};
  g.nodes.push_back(smooth);
  // Built with node rather than the constraint lambda, so the constraint id and its two flags stay
  // at their defaults.
  ConstraintNode help = node(kIds + 3, "AcHelpParameter", 3);
  help.body.reals = {0.75};
  help.body.flags = {true};
  g.nodes.push_back(help);
  ConstraintNode angle = constraint(4, "AcAngleConstraint", 4);
  angle.body.handles = {0xE1, 0xE2};
  angle.body.byte = 2;
  g.nodes.push_back(angle);
  // Shares tag 5 with the parallel constraint below. This one carries the optional integer and
  // that one does not, so both forms of the tag are present.
  ConstraintNode horizontal = constraint(5, "AcHorizontalConstraint", 5);
  horizontal.body.integer_present = true;
  horizontal.body.integers = {70077};
  g.nodes.push_back(horizontal);
  g.nodes.push_back(constraint(6, "AcParallelConstraint", 5));
  ConstraintNode distance = constraint(7, "AcDistanceConstraint", 6);
  distance.body.handles = {0xE3, 0xE4};
  distance.body.byte = 1;
  distance.body.point_present = true;
  distance.body.points = {{9, 8, 7}};
  g.nodes.push_back(distance);
  ConstraintNode radius = constraint(8, "AcRadiusDiameterConstraint", 7);
  radius.body.handles = {0xE5, 0xE6};
  g.nodes.push_back(radius);
  ConstraintNode implicit = geometry(9, "AcConstrainedImplicitPoint", 8, 1, 0);
  implicit.body.point_present = true;
  implicit.body.byte = 4;
  implicit.body.integers = {-1, 70002};
  g.nodes.push_back(implicit);
  ConstraintNode point = geometry(10, "AcConstrainedPoint", 9, 1, 0);
  point.body.point_present = true;
  g.nodes.push_back(point);
  // The 16 reals run from about 7001.1 to 7016.1, in steps of 1.
  ConstraintNode rigid = geometry(11, "AcConstrainedRigidSet", 10, 0, 16);
  rigid.body.flags = {true};
  rigid.body.integers = {70012, 70013};
  g.nodes.push_back(rigid);
  g.nodes.push_back(geometry(12, "AcConstrainedLine", 11, 2, 0));
  ConstraintNode bounded = geometry(13, "AcConstrainedBoundedLine", 12, 4, 0);
  bounded.body.flags = {true};
  g.nodes.push_back(bounded);
  ConstraintNode circle = geometry(14, "AcConstrainedCircle", 13, 3, 4);
  // Index 3 exists because four reals were requested above. It is zeroed rather than removed, so
  // the list has the same length in both layouts.
  if (!current) circle.body.reals[3] = 0.0;
  g.nodes.push_back(circle);
  ConstraintNode arc = geometry(15, "AcConstrainedArc", 14, 5, 4);
  if (!current) arc.body.reals[3] = 0.0;
  g.nodes.push_back(arc);
  g.nodes.push_back(geometry(16, "AcConstrainedEllipse", 15, 2, 1));
  g.nodes.push_back(geometry(17, "AcConstrainedBoundedEllipse", 16, 4, 1));
  ConstraintNode spline = geometry(18, "AcConstrainedSpline", 17, 2, 0);
  spline.body.flags = {true, false};
  // Replaces the reals, which geometry left empty because it was asked for none.
  spline.body.reals = {0.5, 1, 2, 3};  // the real, two of the first list, one of the second
  // The counts inside this list have to agree with the reals above: the 2 before 70010 goes with
  // the reals 1 and 2, and the 1 before 70012 with the real 3.
  spline.body.integers = {70003, 2, 70010, 70011, 1, 70012, 70013, 2, 70014, 70015, 2, 70016, 70017};
  g.nodes.push_back(spline);
  // One past the largest node id, 70018, so as_written leaves this group unchanged.
  g.next_node_id = kIds + 19;
  return g;
}

}  // namespace assoc_test_detail

// Builds a fresh list in a fixed order on each call. Class names are not unique in it, so a record
// cannot be looked up by name alone.
inline std::vector<AssocTestRecord> assoc_test_records(DwgVersion v) {
  using namespace assoc_test_detail;
  std::vector<AssocTestRecord> out;
  // The type of body picks the variant alternative, so callers must pass the exact body type. It
  // is taken by value, which leaves a caller's local variable free for further use.
  auto add = [&](std::string name, auto body) {
    AssocTestRecord record{std::move(name), {}};
    record.record.value = std::move(body);
    out.push_back(std::move(record));
  };
  add("ACDBASSOCDEPENDENCY", dependency(true));
  add("ACDBASSOCVALUEDEPENDENCY", AssocValueDependency{dependency(false), 2, "Height", typed(4)});
  AssocGeomDependency geom;
  geom.dependency = dependency(true);
  geom.geometry_version = 304;
  geom.geometry_flag = true;
  geom.subent.class_name = "AcDbAssocEdgePersSubentId";
  geom.subent.kind = 3;
  geom.subent.last_flag = true;
  // Older releases leave the compact form off and the indices at their defaults.
  if (from_ac1027(v)) {
    geom.subent.compact = true;
    geom.subent.indices = {70007, 70008, 70009};
  }
  add("ACDBASSOCGEOMDEPENDENCY", geom);
  // The kind decides which tail fields the loop fills. Kind 7, for example, gets the tail integer
  // 70006, the first flag and the real 2.5, while kind 4 gets no tail at all.
  for (const auto& [name, kind] : std::vector<std::pair<std::string, std::uint8_t>>{
           {"ACDBASSOCEXTENDSURFACEACTIONBODY", 1}, {"ACDBASSOCNETWORKSURFACEACTIONBODY", 4},
           {"ACDBASSOCOFFSETSURFACEACTIONBODY", 5}, {"ACDBASSOCREVOLVEDSURFACEACTIONBODY", 6}, {"ACDBASSOCTRIMSURFACEACTIONBODY", 7},
           {"ACDBASSOCBLENDSURFACEACTIONBODY", 8}, {"ACDBASSOCFILLETSURFACEACTIONBODY", 10}}) {
    AssocSurfaceActionBody surface;
    surface.kind = kind;
    surface.version = 1;
    surface.params = param_based(v);
    surface.middle_present = true;
    surface.middle_first = 70002;
    surface.middle_handle = 0xF1;
    surface.middle_flag1 = true;
    surface.middle_second = 70003;
    // 300 does not fit in a byte and 70002 does not fit in 16 bits, so a field read at too small a
    // width changes its value.
    surface.middle_short = 300;
    surface.middle_third = 70005;
    if (kind != 4) surface.tail_integer = 70006;
    if (kind == 1) surface.tail.byte = 7;
    if (kind == 5 || kind == 6 || kind == 7 || kind == 8) surface.tail.flags[0] = true;
    if (kind == 7) surface.tail.real = 2.5;
    if (kind == 8) {
      // Replaces all the flags, including the first one set just above for this kind.
      surface.tail.flags = {true, false, true, true, false};
      surface.tail.shorts = {301, -302};
    }
    if (kind == 10) {
      surface.tail.shorts[0] = 303;
      surface.tail.reals = {1, 2, 3, 4};
    }
    add(name, surface);
  }
  add("ACDBASSOCACTION", action(2));
  // The same class again with version 1, so the shape without parameter lists is covered too.
  add("ACDBASSOCACTION", action(1));
  AssocNetwork network;
  network.action = action(2);
  network.version = 1;
  network.integer = 41;
  network.actions = {{0x111, true}, {0x112, false}};
  network.owned_actions = {0x113};
  add("ACDBASSOCNETWORK", network);
  const char* kDimBodies[] = {"ACDBASSOCRESTOREENTITYSTATEACTIONBODY", "ACDBASSOCMLEADERACTIONBODY",
                              "ACDBASSOCALIGNEDDIMACTIONBODY",         "ACDBASSOC3POINTANGULARDIMACTIONBODY",
                              "ACDBASSOCORDINATEDIMACTIONBODY",        "ACDBASSOCROTATEDDIMACTIONBODY"};
  // The kind doubles as the index into kDimBodies, so the order of the names and the bound of 6
  // must stay in step with the array.
  for (std::uint8_t kind = 0; kind < 6; ++kind) {
    AssocAnnotationBody body;
    body.kind = kind;
    if (kind == 0) {
      body.restore_first = 1;
      body.restore_second = 2;
      body.handles[0] = 0x121;
    } else {
      body.body_version = 2;
      if (!from_ac1027(v)) body.params = param_based(v);
      body.version_handle = 0x122;
      if (kind == 2) body.handle_integer = 5;
      body.second_version = 3;
      if (kind == 1) {
        body.leaders = {{1, 0x123}, {2, 0x124}};
      } else {
        // Kind 3 alone has a third handle; for kinds 2, 4 and 5 it is 0.
        body.handles = {0x125, 0x126, kind == 3 ? 0x127u : 0u};
      }
    }
    add(kDimBodies[kind], body);
  }
  add("ACDBASSOCPERSSUBENTMANAGER", AssocPersSubentManager{{1, 2, 3, 4}, {5, 6, 7}, true});
  AssocEdgeActionParam edge;
  edge.param = single_param(v);
  edge.edge = 0x131;
  edge.edge_flag = true;
  edge.type_code = 19;
  edge.curve_kind = 3;
  edge.curve = {Vector3{1, 2, 3}, Vector3{4, 5, 6}};
  add("ACDBASSOCEDGEACTIONPARAM", edge);
  AssocEdgeActionParam spline_edge;
  spline_edge.param = single_param(v);
  spline_edge.edge = 0x132;
  spline_edge.type_code = 42;
  spline_edge.curve_kind = 5;
  // Two flags, an integer and a real, then three lists: a count and two
  // integers each, with one real, none and one point.
  spline_edge.curve = {true, false, std::int32_t{70001}, 2.5};
  // The integers are typed explicitly because the curve mixes value types, and the type given
  // decides what is stored: here a count of 1, two integers and one real.
  spline_edge.curve.insert(spline_edge.curve.end(), {std::int32_t{1}, std::int32_t{70002}, std::int32_t{70003}, 0.5});
  spline_edge.curve.insert(spline_edge.curve.end(), {std::int32_t{0}, std::int32_t{70004}, std::int32_t{70005}});
  spline_edge.curve.insert(spline_edge.curve.end(),
                           {std::int32_t{1}, std::int32_t{70006}, std::int32_t{70007}, Vector3{7, 8, 9}});
  add("ACDBASSOCEDGEACTIONPARAM", spline_edge);
  AssocEdgeActionParam unknown_edge;  // a type code past the low byte, with no curve
  unknown_edge.param = single_param(v);
  // 70000 is 0x11170, so keeping just the low byte would turn it into 0x70.
  unknown_edge.type_code = 70000;
  add("ACDBASSOCEDGEACTIONPARAM", unknown_edge);
  add("ACDBASSOC2DCONSTRAINTGROUP", constraint_group(v));
  AssocVariable variable;
  variable.action = action(2);
  variable.integer = 2;
  variable.texts = {"d1", "10", "", "description"};
  variable.value = {40, 10.0};
  variable.text_flag = true;
  variable.fifth_text = "fifth";
  variable.second_flag = true;
  variable.pairs = {{3, 0x141}};
  add("ACDBASSOCVARIABLE", variable);
  add("ACDBASSOCACTIONPARAM", AssocActionParam{action_param(v)});
  add("ACDBASSOCCOMPOUNDACTIONPARAM", AssocCompoundActionParam{compound_param(v, false)});
  add("ACDBASSOCOSNAPPOINTREFACTIONPARAM", AssocOsnapPointRefActionParam{compound_param(v, true), 1, 4, 0.5});
  add("ACDBASSOCPOINTREFACTIONPARAM", AssocPointRefActionParam{compound_param(v, true)});
  add("ACDBASSOCOBJECTACTIONPARAM", AssocObjectActionParam{single_param(v)});
  add("ACDBASSOCPATHACTIONPARAM", AssocPathActionParam{compound_param(v, false), 51});
  add("ACDBASSOCDIMDEPENDENCYBODY", AssocDimDependencyBody{1, 2, "d1", 3});
  add("ACDBASSOCFACEACTIONPARAM", AssocFaceActionParam{single_param(v), 61});
  add("ACDBASSOCVERTEXACTIONPARAM", AssocVertexActionParam{single_param(v), {1, 2, 3}});
  AssocArrayCommonParameters parameters;
  parameters.version = 1;
  parameters.name = "ItemCount";
  AssocArrayItem with_handle;
  with_handle.words = {1, 2, 3, 4};
  with_handle.flags = 0x12;
  with_handle.transform = matrix(1);
  with_handle.second_transform = matrix(2);
  with_handle.second_handle = 0x151;
  // Apart from one matrix everything keeps its default, next to an item with words, flags, two
  // matrices and a second handle.
  AssocArrayItem plain;
  plain.transform = matrix(3);
  parameters.items = {with_handle, plain};
  parameters.trailing = {7, 8, 9};
  add("ACDBASSOCARRAYRECTANGULARPARAMETERS", parameters);
  add("ACDBASSOCARRAYACTIONBODY", array_body(v));
  add("ACDBASSOCARRAYMODIFYACTIONBODY", AssocArrayModifyActionBody{array_body(v), 2, {{1, 2, 3}, {4, 5, 6}}});
  DimAssocData association;
  // Bits 0 and 2 are set, matching the slots points[0] and points[2] filled below; change one and
  // the other has to follow.
  association.mask = 0b0101;
  association.trans_space = true;
  association.rotated_type = 2;
  association.dimension = 0x161;
  OsnapPointRef intersection;
  intersection.class_name = "AcDbOsnapPointRef";
  intersection.snap_type = 6;
  intersection.main_objects = {0x162};
  intersection.main_integers = {1, 2};
  intersection.main_texts = {"a", "b"};
  intersection.geometry_parameter = 0.5;
  intersection.snap_point = {1, 2, 3};
  intersection.intersection_objects = {0x163, 0x164};
  intersection.intersection_integers = {3, 4};
  intersection.intersection_texts = {"c"};
  intersection.has_last = true;
  // Leaves the intersection lists and the last flag at their defaults, in contrast to the full
  // reference above.
  OsnapPointRef plain_ref;
  plain_ref.class_name = "AcDbOsnapPointRef";
  plain_ref.main_objects = {0x165};
  plain_ref.snap_point = {4, 5, 6};
  // Slot 0 takes two references and slot 2 one, so a list with more than one entry occurs as well.
  // The references are copied, which lets plain_ref appear in both.
  association.points[0] = {intersection, plain_ref};
  association.points[2] = {plain_ref};
  add("ACDBDIMASSOC", association);
  add("ACDBPERSSUBENTMANAGER", PersSubentManagerData{{1, 2, 3, 4, 5}, {6, 7}});
  add("ACDBASSOCVIEWREPACTIONBODY", AssocViewRepActionBody{1, 2, 0x171, 3, 4.5});
  add("ACDBASSOCVIEWSYMBOLACTIONPARAM", AssocViewActionParam{single_param(v), 5});
  add("ACDBASSOCVIEWREPHATCHMANAGER",
      AssocViewRepHatchManager{compound_param(v, false), 1, {{0x1234567890ull, 0x42, 3, 0x172}}});
  add("ACDBASSOCVIEWREPHATCHACTIONPARAM", AssocViewRepHatchActionParam{single_param(v), 2, {1, 2, 3}, {4, 5}});
  add("ACDBASSOCVIEWLABELACTIONPARAM", AssocViewLabelActionParam{single_param(v), {1, 2}, {3.5, 4.5}, 6});
  add("ACDBCENTERLINEACTIONBODY", AssocSmartCenterActionBody{1, param_based(v), 81});
  return out;
}

}  // namespace kestrand
