// The 2D constraint group: its work plane, owned dependencies and node graph
// in either stored layout (class-led nodes up to AC1024, or a class list
// followed by the nodes), with the body of each node class.
#include <string>
#include <utility>

#include "io/dxf/reader/section_reader/associative/assoc_kind_readers.h"
#include "objects/assoc_class_names.h"
#include "vorn/base/text.h"

namespace kestrand {
namespace {

// A count and exactly that many integers, each the next 90 (0 past the last).
void read_counted_ints(PairCursor& cursor, AssocListBudget& budget, std::vector<std::int32_t>& out,
                       bool keep_count) {
  const std::int32_t stored = cursor.read_int32(90);
  // What is kept is the number as stored, before the budget can lower it. A stored 3 gives the
  // list 3, a, b, c; without keep_count it gives a, b, c.
  if (keep_count) out.push_back(stored);
  const std::size_t count = budget.take(stored);
  for (std::size_t i = 0; i < count; ++i) out.push_back(cursor.read_int32(90));
}

// The common head of the constraint classes with tags 1, 2 and 4 to 7.
void read_constraint_fields(PairCursor& cursor, ConstraintNodeBody& body) {
  body.constraint_id = cursor.read_int32(90);
  body.first_flag = cursor.read_int32(290) != 0;
  body.second_flag = cursor.read_int32(290) != 0;
}

// The head of the angle, distance and radius constraints in the order the
// writer puts it: the constraint fields, the two handles, then the byte.
void read_dimensional_value(PairCursor& cursor, ConstraintNodeBody& body) {
  read_constraint_fields(cursor, body);
  body.handles.push_back(cursor.read_handle(340));
  body.handles.push_back(cursor.read_handle(340));
  body.byte = static_cast<std::uint8_t>(cursor.read_int32(280));
}

// The common head of the geometry classes, tags 8 to 17. Tags 8 and 9 also use the handle read
// here to decide whether a point follows.
void read_constrained_geometry_head(PairCursor& cursor, ConstraintNodeBody& body) {
  body.geometry_handle = cursor.read_handle(330);
  body.geometry_integer = cursor.read_int32(90);
}

// The values go into shared lists, so their meaning lies in their order. The integers are one
// leading value, three values for each of the three lists, and then the counted run with its
// count. The first two lists go to the reals after the leading real, and the third goes to the
// points. List counts 8, 0 and 4 give 1 + 8 + 0 = 9 reals and 4 points.
void read_spline_node(PairCursor& cursor, ConstraintNodeBody& body, AssocListBudget& budget) {
  body.flags.push_back(cursor.read_int32(70) != 0);
  body.flags.push_back(cursor.read_int32(70) != 0);
  body.integers.push_back(cursor.read_int32(90));
  body.reals.push_back(cursor.read_double(40));
  for (int list = 0; list < 3; ++list) {
    // All three integers stand ahead of the list's values, so they are read before the loop. The
    // stored count is what lets a reader of the body split the reals between the first two lists.
    const std::int32_t stored = cursor.read_int32(90);
    body.integers.push_back(stored);
    body.integers.push_back(cursor.read_int32(90));
    body.integers.push_back(cursor.read_int32(90));
    const std::size_t count = budget.take(stored);
    for (std::size_t i = 0; i < count; ++i) {
      if (list < 2) {
        body.reals.push_back(cursor.read_double(40));
      } else {
        body.points.push_back(cursor.read_point(10));
      }
    }
  }
  read_counted_ints(cursor, budget, body.integers, true);
}

// The body of one node class; tag 0 when the class is not known.
ConstraintNodeBody read_constraint_node_geometry(PairCursor& cursor, std::string_view class_name, bool later_layout,
                                                 AssocListBudget& budget) {
  ConstraintNodeBody body;
  // Class names are matched without regard to ASCII case, both for the tag and for the test on the
  // parallel constraint below.
  const std::string upper = vorn::ascii_uppercase(class_name);
  body.tag = constraint_node_class_tag(upper);
  switch (body.tag) {
    case 1: read_constraint_fields(cursor, body); break;
    case 2:
      read_constraint_fields(cursor, body);
      // The count is dropped because the list holds nothing else, so its length says the same.
      read_counted_ints(cursor, budget, body.integers, false);
      break;
    case 3:
      body.reals.push_back(cursor.read_double(40));
      body.flags.push_back(cursor.read_int32(290) != 0);
      break;
    case 4:
    case 7: read_dimensional_value(cursor, body); break;
    case 5:
      read_constraint_fields(cursor, body);
      // Tag 5 covers the parallel class, which has no further integer, and classes that do have
      // one. The flag records which form was read.
      if (upper != "ACPARALLELCONSTRAINT") {
        body.integer_present = true;
        body.integers.push_back(cursor.read_int32(90));
      }
      break;
    case 6:
      read_dimensional_value(cursor, body);
      // The point is there only when the byte just read is not zero.
      if (body.byte != 0) {
        body.point_present = true;
        body.points.push_back(cursor.read_point(10));
      }
      break;
    case 8:
    case 9:
      read_constrained_geometry_head(cursor, body);
      // The point is read only with a nonzero handle and a 10 pair next. Testing the code keeps
      // the reads that follow from being shifted when the point is absent.
      if (body.geometry_handle != 0 && cursor.is(10)) {
        body.point_present = true;
        body.points.push_back(cursor.read_point(10));
      }
      if (body.tag == 8) {
        body.byte = static_cast<std::uint8_t>(cursor.read_int32(280));
        body.integers.push_back(cursor.read_int32(90));
        body.integers.push_back(cursor.read_int32(90));
      }
      break;
    case 10:
      read_constrained_geometry_head(cursor, body);
      body.flags.push_back(cursor.read_int32(290) != 0);
      for (int i = 0; i < 16; ++i) body.reals.push_back(cursor.read_double(40));
      read_counted_ints(cursor, budget, body.integers, false);
      break;
    case 11:
      read_constrained_geometry_head(cursor, body);
      body.points.push_back(cursor.read_point(10));
      body.points.push_back(cursor.read_point(10));
      break;
    case 12:
      read_constrained_geometry_head(cursor, body);
      body.points.push_back(cursor.read_point(10));
      body.points.push_back(cursor.read_point(10));
      body.flags.push_back(cursor.read_int32(290) != 0);
      body.points.push_back(cursor.read_point(10));
      // The last point of this class is stored under 11, while the four before it use 10.
      body.points.push_back(cursor.read_point(11));
      break;
    case 13:
    case 14:
      read_constrained_geometry_head(cursor, body);
      for (int i = 0; i < 3; ++i) body.points.push_back(cursor.read_point(10));
      for (int i = 0; i < 3; ++i) body.reals.push_back(cursor.read_double(40));
      // The older layout has no fourth real; the record keeps it as 0.
      body.reals.push_back(later_layout ? cursor.read_double(40) : 0.0);
      // Tag 14 has the fields of tag 13 followed by two more points, under 10 and 11.
      if (body.tag == 14) {
        body.points.push_back(cursor.read_point(10));
        body.points.push_back(cursor.read_point(11));
      }
      break;
    case 15:
    case 16:
      read_constrained_geometry_head(cursor, body);
      body.points.push_back(cursor.read_point(10));
      body.points.push_back(cursor.read_point(11));
      body.reals.push_back(cursor.read_double(40));
      // Tag 16 extends tag 15 in the same way, with two points after the real.
      if (body.tag == 16) {
        body.points.push_back(cursor.read_point(10));
        body.points.push_back(cursor.read_point(11));
      }
      break;
    case 17:
      read_constrained_geometry_head(cursor, body);
      read_spline_node(cursor, body, budget);
      break;
    default: break;
  }
  return body;
}

// The id, connections and flag of a node; the flag stands before the
// connections up to AC1024 and after them from AC1027.
ConstraintNode read_constraint_node_header(PairCursor& cursor, std::uint8_t version, AssocListBudget& budget) {
  ConstraintNode node;
  node.id = cursor.read_int32(90);
  // Version 7 is the last with the flag in front. As both places use group 70, reading it on the
  // wrong side of the counted list would take pairs out of turn.
  if (version <= 7) node.flag_byte = static_cast<std::uint8_t>(cursor.read_int32(70));
  read_counted_ints(cursor, budget, node.connections, false);
  if (version > 7) node.flag_byte = static_cast<std::uint8_t>(cursor.read_int32(70));
  return node;
}

CadError unsupported_node_class(std::string_view class_name) {
  return CadError::not_implemented("Unsupported DXF constraint node class " + std::string(class_name));
}

CadResult<void> read_class_led_nodes(PairCursor& cursor, std::uint8_t version, ConstraintGroup& group,
                                     AssocListBudget& budget) {
  const std::size_t count = budget.take(cursor.read_int32(90));
  // The root is not stored in this layout, so an empty one is put first; a count of 3 can thus
  // give four nodes. A count of 0 leaves the list empty.
  if (count > 0) group.nodes.emplace_back();  // the root: id 0, no class
  // Stops early, without an error, when the next pair is not a class name.
  for (std::size_t i = 0; i < count && cursor.is(1); ++i) {
    std::string class_name = cursor.read_string(1);
    cursor.at(330);
    // The node's pairs run to the next class name.
    std::size_t next = cursor.position;
    while (next < cursor.end() && cursor.pairs[next].code != 1) ++next;
    // The node reads through a cursor of its own that ends at the next class name, so a short node
    // cannot take pairs from the one after it.
    PairCursor node_cursor{cursor.pairs, cursor.position, next};
    ConstraintNode node = read_constraint_node_header(node_cursor, version, budget);
    node.body = read_constraint_node_geometry(node_cursor, class_name, false, budget);
    if (node.body.tag == 0) return unsupported_node_class(class_name);
    node.class_name = std::move(class_name);
    group.nodes.push_back(std::move(node));
    // The outer cursor did not move while the node was read. Setting it to the next class name
    // also passes over pairs the node left unread.
    cursor.position = next;
  }
  return {};
}

CadResult<void> read_listed_nodes(PairCursor& cursor, std::uint8_t version, ConstraintGroup& group,
                                  AssocListBudget& budget) {
  // No node ids in use means that no root or class list is read.
  if (group.next_node_id <= 0) return {};
  ConstraintNode root;
  root.id = cursor.read_int32(90);
  read_counted_ints(cursor, budget, root.connections, false);
  // Unlike the other nodes, the root has its flag under 290 and after the connections in either
  // version; it is stored as 0 or 1.
  root.flag_byte = cursor.read_int32(290) != 0 ? 1 : 0;
  group.nodes.push_back(std::move(root));
  // The next 90 may be a class count or the id of the first bare node, so the place is kept to
  // allow a second reading.
  const std::size_t remembered = cursor.position;
  const std::int32_t stored = cursor.read_int32(90);
  if (stored > 0 && !cursor.is(1)) {
    // No class list: the nodes follow as bare headers.
    cursor.position = remembered;
    // The root has already been read, hence one less: a next_node_id of 5 allows at most four
    // headers. These nodes get no class name and no body.
    const std::size_t count = budget.take(static_cast<std::int64_t>(group.next_node_id) - 1);
    for (std::size_t i = 0; i < count && cursor.is(90); ++i) {
      group.nodes.push_back(read_constraint_node_header(cursor, version, budget));
    }
    return {};
  }
  struct ClassEntry {
    std::string name;
    std::int32_t id = 0;
  };
  std::vector<ClassEntry> entries;
  const std::size_t count = budget.take(stored);
  // All class names and ids come first; the nodes follow in the same order and are matched to them
  // by position.
  for (std::size_t i = 0; i < count && cursor.is(1); ++i) {
    ClassEntry entry;
    entry.name = cursor.read_string(1);
    entry.id = cursor.read_int32(90);
    entries.push_back(std::move(entry));
  }
  for (ClassEntry& entry : entries) {
    // Running out of nodes before the class list ends is accepted; the entries left over add
    // nothing.
    if (!cursor.is(90)) break;
    ConstraintNode node = read_constraint_node_header(cursor, version, budget);
    // The id from the class list stands in only when the node's own header gives 0.
    if (node.id == 0) node.id = entry.id;
    node.body = read_constraint_node_geometry(cursor, entry.name, true, budget);
    // Nodes here are not bounded by class names as in the other layout. The length of an unknown
    // body cannot be told, so the next node could not be found and reading stops with an error.
    if (node.body.tag == 0) return unsupported_node_class(entry.name);
    node.class_name = std::move(entry.name);
    group.nodes.push_back(std::move(node));
  }
  return {};
}

}  // namespace

CadResult<ConstraintGroup> read_assoc_constraint_group(const PairsBySubclass& pairs, std::uint8_t version,
                                                       AssocListBudget& budget) {
  ConstraintGroup group;
  group.action = read_assoc_action(pairs, budget);
  // The group's fields may stand under their own marker or after the action's fields under the
  // action's marker, and this decides where the cursor starts.
  const bool own_marker = pairs.list("AcDbAssoc2dConstraintGroup") != nullptr;
  PairCursor cursor = PairCursor::for_subclass(pairs, own_marker ? "AcDbAssoc2dConstraintGroup" : "AcDbAssocAction");
  if (!own_marker) {
    // The group's fields follow the action data under the action's marker.
    AssocListBudget skipped;
    // The action was already read into the group above; this second pass only moves the cursor
    // past its fields. Its separate budget keeps the same lists from being charged twice to the
    // caller's.
    read_assoc_action_fields(cursor, skipped);
  }
  const std::int32_t stored_version = cursor.read_int32(90);
  // A version of 0, which is also what an absent value reads as, is replaced by 2.
  group.version = stored_version == 0 ? 2 : stored_version;
  group.flag = cursor.read_int32(70) != 0;
  // The origin and both axes all use group 10, so only this order tells them apart.
  group.plane_origin = cursor.read_point(10);
  group.plane_x_axis = cursor.read_point(10);
  group.plane_y_axis = cursor.read_point(10);
  group.plane = cursor.read_handle(360);
  const std::size_t owned = budget.take(cursor.read_int32(90));
  for (std::size_t i = 0; i < owned; ++i) group.dependencies.push_back(cursor.read_handle(360));
  group.next_node_id = cursor.read_int32(90);
  // Both layouts begin with a 90. In the class-led one it is a count, followed by a class name or
  // by nothing; in the listed one it is the root's id, followed by another 90 for its connections.
  // A version 7 group with two 90 pairs here therefore goes to the listed reader.
  const bool older = version <= 7 && cursor.is(90) && (cursor.position + 1 >= cursor.end() || cursor.is_next(1));
  if (older) {
    KESTRAND_TRY(read_class_led_nodes(cursor, version, group, budget));
  } else {
    KESTRAND_TRY(read_listed_nodes(cursor, version, group, budget));
  }
  return group;
}

}  // namespace kestrand
