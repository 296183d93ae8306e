// The body of a 2D constraint group: its action part, work plane and
// dependencies, then the node graph. Before AC1027 the graph is a list of
// named nodes, each with its class name; from AC1027 the root comes first,
// the distinct class names once, an entry per node and then the nodes.
#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "io/dwg/dwg_stream_writers/object_writer/assoc_field_writer.h"
#include "objects/assoc_class_names.h"
#include "vorn/base/text.h"

namespace kestrand {

namespace {

template <class T>
T value_at(const std::vector<T>& values, std::size_t index) {
  return index < values.size() ? values[index] : T{};
}

std::int32_t clamped_count(std::int32_t stored, std::size_t available) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(stored, 0, static_cast<std::int64_t>(available)));
}

// The spline keeps its list counts among its integers: [integer, count,
// word, word] three times over, then the count of the last list and its
// values. A count never promises more values than the node holds.
void write_spline_node(AssocFieldWriter& s, const ConstraintNodeBody& body) {
  s.b(value_at(body.flags, 0));
  s.b(value_at(body.flags, 1));
  s.bl(value_at(body.integers, 0));
  s.bd(value_at(body.reals, 0));
  std::size_t real = 1;
  for (std::size_t list = 0; list < 3; ++list) {
    const std::size_t at = 1 + 3 * list;
    const std::size_t available = list < 2 ? (body.reals.size() > real ? body.reals.size() - real : 0)
                                           : body.points.size();
    const std::int32_t count = clamped_count(value_at(body.integers, at), available);
    s.bl(count);
    s.bl(value_at(body.integers, at + 1));
    s.bl(value_at(body.integers, at + 2));
    for (std::int32_t i = 0; i < count; ++i) {
      if (list < 2) {
        s.bd(body.reals[real++]);
      } else {
        s.p3(body.points[static_cast<std::size_t>(i)]);
      }
    }
  }
  constexpr std::size_t kLastList = 11;
  const std::size_t last = body.integers.size() > kLastList ? body.integers.size() - kLastList : 0;
  s.bl(static_cast<std::int32_t>(last));
  for (std::size_t i = 0; i < last; ++i) s.bl(body.integers[kLastList + i]);
}

void write_constraint_start(AssocFieldWriter& s, const ConstraintNodeBody& body) {
  s.bl(body.constraint_id);
  s.b(body.first_flag);
  s.b(body.second_flag);
}

void write_geometry_start(AssocFieldWriter& s, const ConstraintNodeBody& body) {
  s.h(4, body.geometry_handle);
  s.bl(body.geometry_integer);
}

void write_node_points(AssocFieldWriter& s, const ConstraintNodeBody& body, std::size_t first, std::size_t count) {
  for (std::size_t i = first; i < first + count; ++i) s.p3(value_at(body.points, i));
}

void write_node_reals(AssocFieldWriter& s, const ConstraintNodeBody& body, std::size_t first, std::size_t count) {
  for (std::size_t i = first; i < first + count; ++i) s.bd(value_at(body.reals, i));
}

void write_node_integer_list(AssocFieldWriter& s, const std::vector<std::int32_t>& values) {
  assoc_fields::list(s, values, [&](std::int32_t value) { s.bl(value); });
}

void write_node_body(AssocFieldWriter& s, const ConstraintNode& node) {
  const ConstraintNodeBody& body = node.body;
  const bool current = assoc_fields::from_ac1027(s.version());
  switch (body.tag) {
    case 1: write_constraint_start(s, body); break;
    case 2:
      write_constraint_start(s, body);
      write_node_integer_list(s, body.integers);
      break;
    case 3:
      s.bd(value_at(body.reals, 0));
      s.b(value_at(body.flags, 0));
      break;
    case 4:
    case 6:
    case 7:
      write_constraint_start(s, body);
      s.h(5, value_at(body.handles, 0));
      s.h(5, value_at(body.handles, 1));
      s.rc(body.byte);
      if (body.tag == 6 && body.byte != 0) write_node_points(s, body, 0, 1);
      break;
    case 5:
      write_constraint_start(s, body);
      // Parallel constraints have no second integer; the reader goes by the
      // class name.
      if (vorn::ascii_uppercase(node.class_name) != "ACPARALLELCONSTRAINT") s.bl(value_at(body.integers, 0));
      break;
    case 8:
    case 9:
      write_geometry_start(s, body);
      if (body.geometry_handle != 0) write_node_points(s, body, 0, 1);
      if (body.tag == 8) {
        s.rc(body.byte);
        s.bl(value_at(body.integers, 0));
        s.bl(value_at(body.integers, 1));
      }
      break;
    case 10:
      write_geometry_start(s, body);
      s.b(value_at(body.flags, 0));
      write_node_reals(s, body, 0, 16);
      write_node_integer_list(s, body.integers);
      break;
    case 11:
      write_geometry_start(s, body);
      write_node_points(s, body, 0, 2);
      break;
    case 12:
      write_geometry_start(s, body);
      write_node_points(s, body, 0, 2);
      s.b(value_at(body.flags, 0));
      write_node_points(s, body, 2, 2);
      break;
    case 13:
    case 14:
      write_geometry_start(s, body);
      write_node_points(s, body, 0, 3);
      write_node_reals(s, body, 0, current ? 4 : 3);
      if (body.tag == 14) write_node_points(s, body, 3, 2);
      break;
    case 15:
    case 16:
      write_geometry_start(s, body);
      write_node_points(s, body, 0, 2);
      write_node_reals(s, body, 0, 1);
      if (body.tag == 16) write_node_points(s, body, 2, 2);
      break;
    case 17:
      write_geometry_start(s, body);
      write_spline_node(s, body);
      break;
    default: break;
  }
}

void write_node_connections(AssocFieldWriter& s, const ConstraintNode& node) {
  write_node_integer_list(s, node.connections);
}

// The stored next id, raised to the largest node id: the sample groups
// store 9 for nodes 1 to 9, so one above it would change every round trip.
// Never negative, which the reader refuses, and at least 1 for a group with
// nodes, since the reader reads no node below 1.
std::int32_t next_node_id(const ConstraintGroup& group) {
  std::int32_t next = std::max(group.next_node_id, 0);
  for (const ConstraintNode& node : group.nodes) next = std::max(next, node.id);
  if (!group.nodes.empty()) next = std::max(next, 1);
  return next;
}

// Nodes the reader can decode: a class name it knows. A node of another
// class would end the reading of the whole group, so it is left out.
bool writable_node(const ConstraintNode& node) { return !node.class_name.empty() && node.body.tag != 0; }

void write_listed_nodes(AssocFieldWriter& s, const ConstraintGroup& group) {
  s.bl(next_node_id(group));
  std::vector<const ConstraintNode*> named;
  for (const ConstraintNode& node : group.nodes) {
    if (writable_node(node)) named.push_back(&node);
  }
  s.bl(static_cast<std::int32_t>(named.size()));
  for (const ConstraintNode* node : named) {
    s.t(node->class_name);
    s.bl(node->id);
    s.rc(node->flag_byte);
    write_node_connections(s, *node);
    write_node_body(s, *node);
  }
}

void write_current_nodes(AssocFieldWriter& s, const ConstraintGroup& group) {
  if (group.nodes.empty()) {
    s.bl(std::max(group.next_node_id, 0));
    s.bl(0);
    s.bl(0);
    s.b(false);
    s.bl(0);
    s.bl(0);
    return;
  }
  s.bl(next_node_id(group));
  const ConstraintNode& root = group.nodes.front();
  s.bl(root.id);
  write_node_connections(s, root);
  s.b(root.flag_byte != 0);

  std::vector<const ConstraintNode*> written;
  std::vector<const std::string*> names;
  std::vector<std::int32_t> positions;
  for (std::size_t i = 1; i < group.nodes.size(); ++i) {
    const ConstraintNode& node = group.nodes[i];
    if (!writable_node(node)) continue;
    written.push_back(&node);
    const auto same = std::find_if(names.begin(), names.end(), [&](const std::string* name) {
      return vorn::equals_ignoring_ascii_case(*name, node.class_name);
    });
    const std::size_t position = static_cast<std::size_t>(same - names.begin());
    if (same == names.end()) names.push_back(&node.class_name);
    positions.push_back(static_cast<std::int32_t>(position + 1));
  }
  s.bl(static_cast<std::int32_t>(names.size()));
  for (const std::string* name : names) s.t(*name);
  s.bl(static_cast<std::int32_t>(written.size()));
  for (std::size_t i = 0; i < written.size(); ++i) {
    s.b(written[i]->entry_flag);
    s.bl(positions[i]);
    s.bl(written[i]->id);
  }
  for (const ConstraintNode* node : written) {
    s.bl(node->id);
    write_node_connections(s, *node);
    s.rc(node->flag_byte);
    write_node_body(s, *node);
  }
}

}  // namespace

void write_assoc_constraint_node(DwgObjectWriter& writer, const ConstraintNode& node) {
  AssocFieldWriter s(writer);
  write_node_body(s, node);
}

void write_constraint_group_body(DwgObjectWriter& writer, const ConstraintGroup& group) {
  AssocFieldWriter s(writer);
  assoc_fields::visit_action_data(s, group.action);
  s.bl(group.version == 0 ? 2 : group.version);
  s.b(group.flag);
  s.p3(group.plane_origin);
  s.p3(group.plane_x_axis);
  s.p3(group.plane_y_axis);
  s.h(3, group.plane);
  assoc_fields::handle_list(s, 3, group.dependencies);
  if (assoc_fields::from_ac1027(writer.version)) {
    write_current_nodes(s, group);
  } else {
    write_listed_nodes(s, group);
  }
}

}  // namespace kestrand
