// 2D constraint groups: the action part, the work plane, the dependencies and
// the node graph (constrained geometries, constraints, help parameters) in
// either of its two stored layouts, and the body of each node class.
#include <fmt/format.h>

#include <algorithm>
#include <limits>
#include <vector>

#include "core/record_fields.h"
#include "io/dwg/dwg_stream_readers/object_reader/objects/assoc_readers_p.h"
#include "io/dwg/dwg_stream_readers/object_reader/objects/object_read_helpers_p.h"
#include "io/dxf/reader/section_reader/first_error_message.h"
#include "objects/assoc_class_names.h"
#include "vorn/base/text.h"

namespace kestrand::assoc_reading {

using object_reading::read_flag;
using object_reading::read_vector;

namespace {

void read_constraint_start(ConstraintNodeBody& body, MergedReader& r, bool legacy) {
  body.constraint_id = r.read_bit_long();
  body.first_flag = read_flag(r);
  body.second_flag = legacy ? true : read_flag(r);
}

void read_geometry_start(ConstraintNodeBody& body, MergedReader& r) {
  body.geometry_handle = r.read_handle_reference();
  body.geometry_integer = r.read_bit_long();
}

void read_points(ConstraintNodeBody& body, MergedReader& r, int count) {
  for (int i = 0; i < count; ++i) body.points.push_back(read_vector(r));
}

void read_reals(ConstraintNodeBody& body, MergedReader& r, int count) {
  for (int i = 0; i < count; ++i) body.reals.push_back(r.read_bit_double());
}

// `count` values appended by `read_one`. The count check allows one record bit
// per value, but a value takes 4 to 24 bytes here: storage follows what the
// main data holds (two bits at least per value) and no value is made once a
// stream has run out.
template <class T, class Read>
void append_counted(std::vector<T>& values, MergedReader& r, std::int32_t count, Read read_one) {
  values.reserve(values.size() + object_reading::main_room(r, count, 2));
  for (std::int32_t i = 0; i < count && !r.any_failed(); ++i) values.push_back(read_one());
}

// A BL count (checked) and that many BL values.
void read_integer_list(ConstraintNodeBody& body, MergedReader& r) {
  append_counted(body.integers, r, r.read_checked_count(), [&] { return r.read_bit_long(); });
}

// The two handles and the byte of the angle, distance and radius constraints.
// The start every dimensional (angle, distance, radius) constraint shares: the
// constraint start, the value and dimension dependencies and a byte.
void read_explicit_constraint_base(ConstraintNodeBody& body, MergedReader& r, bool legacy) {
  read_constraint_start(body, r, legacy);
  body.handles.push_back(r.read_handle_reference());
  body.handles.push_back(r.read_handle_reference());
  body.byte = r.read_raw_char();
}

void read_spline(ConstraintNodeBody& body, MergedReader& r) {
  body.flags.push_back(read_flag(r));
  body.flags.push_back(read_flag(r));
  body.integers.push_back(r.read_bit_long());
  body.reals.push_back(r.read_bit_double());
  // Two lists of reals and one of points, each with two words after its count.
  for (int list = 0; list < 3; ++list) {
    const std::int32_t count = r.read_checked_count();
    body.integers.push_back(count);
    body.integers.push_back(r.read_bit_long());
    body.integers.push_back(r.read_bit_long());
    if (list < 2) {
      append_counted(body.reals, r, count, [&] { return r.read_bit_double(); });
    } else {
      append_counted(body.points, r, count, [&] { return read_vector(r); });
    }
  }
  const std::int32_t count = r.read_checked_count();
  body.integers.push_back(count);
  append_counted(body.integers, r, count, [&] { return r.read_bit_long(); });
}

// A node takes a few hundred bytes but can be stored in a handful of bits, so
// the stored counts size the lists no further than the shared list
// reservation: they grow with the nodes, classes and entries actually read.
using record_fields::list_reserve;

struct NodeHeader {
  std::int32_t id = 0;
  std::uint8_t flag_byte = 0;
  std::vector<std::int32_t> connections;
};

std::vector<std::int32_t> collect_bit_longs(MergedReader& r, std::int32_t count) {
  std::vector<std::int32_t> values;
  append_counted(values, r, r.checked_array_count(count), [&] { return r.read_bit_long(); });
  return values;
}

// The flag byte stands before the connections up to AC1024, after them from AC1027.
NodeHeader read_constraint_node_header(MergedReader& r, DwgVersion version) {
  NodeHeader header;
  header.id = r.read_bit_long();
  if (!from_ac1027(version)) header.flag_byte = r.read_raw_char();
  header.connections = collect_bit_longs(r, r.read_bit_long());
  if (from_ac1027(version)) header.flag_byte = r.read_raw_char();
  return header;
}

void report_unsupported(MergedReader& r, std::string_view class_name) {
  store_first_error_message(r.main(), fmt::format("Unsupported DWG constraint node class {}", class_name));
}

void read_listed_layout(ConstraintGroup& group, MergedReader& r, DwgVersion version, bool version_zero) {
  const std::int32_t count = r.read_checked_count();
  if (count < 1) return;
  group.nodes.reserve(list_reserve(static_cast<std::int64_t>(count) + 1));
  group.nodes.emplace_back();  // the root: id 0, no connections
  // A node takes a few hundred bytes: none is made once a stream has run out.
  for (std::int32_t i = 0; i < count && !r.any_failed(); ++i) {
    ConstraintNode node;
    node.class_name = r.read_text();
    if (version_zero) {
      node.id = r.read_bit_long();
      node.connections = collect_bit_longs(r, r.read_bit_long());
    } else {
      NodeHeader header = read_constraint_node_header(r, version);
      node.id = header.id;
      node.flag_byte = header.flag_byte;
      node.connections = std::move(header.connections);
    }
    node.body = read_constraint_node_body(r, node.class_name, version_zero, false);
    const bool unsupported = node.body.tag == 0;
    if (unsupported) report_unsupported(r, node.class_name);
    group.nodes.push_back(std::move(node));
    if (unsupported) return;
  }
}

void read_current_layout(ConstraintGroup& group, MergedReader& r, DwgVersion version) {
  if (group.next_node_id < 1) return;
  ConstraintNode root;
  root.id = r.read_bit_long();
  root.connections = collect_bit_longs(r, r.read_bit_long());
  root.flag_byte = read_flag(r) ? 1 : 0;

  const std::int32_t class_count = r.read_checked_count();
  std::vector<std::string> classes;
  classes.reserve(list_reserve(class_count));
  // Past the end of the record every read gives zeros: a failed stream ends
  // the tables instead of filling them with empty items.
  for (std::int32_t i = 0; i < class_count && !r.any_failed(); ++i) classes.push_back(r.read_text());

  struct Entry {
    bool flag = false;
    std::int32_t class_index = 0;
    std::int32_t id = 0;
  };
  const std::int32_t entry_count = r.read_checked_count();
  std::vector<Entry> entries;
  entries.reserve(list_reserve(entry_count));
  for (std::int32_t i = 0; i < entry_count && !r.any_failed(); ++i) {
    Entry entry;
    entry.flag = read_flag(r);
    entry.class_index = r.read_bit_long();
    entry.id = r.read_bit_long();
    entries.push_back(entry);
  }

  group.nodes.reserve(list_reserve(static_cast<std::int64_t>(entries.size()) + 1));
  group.nodes.push_back(std::move(root));
  for (const Entry& entry : entries) {
    // The entries are a few bits each, a node a few hundred bytes: once a
    // stream has run out no further node is made.
    if (r.any_failed()) break;
    ConstraintNode node;
    // Class indices count from 1; anything outside the table names no class.
    if (entry.class_index > 0 && static_cast<std::size_t>(entry.class_index) <= classes.size()) {
      node.class_name = classes[static_cast<std::size_t>(entry.class_index) - 1];
    }
    NodeHeader header = read_constraint_node_header(r, version);
    node.id = header.id != 0 ? header.id : entry.id;
    node.flag_byte = header.flag_byte;
    node.connections = std::move(header.connections);
    node.entry_flag = entry.flag;
    node.body = read_constraint_node_body(r, node.class_name, false, true);
    const bool unsupported = node.body.tag == 0;
    if (unsupported) report_unsupported(r, node.class_name);
    group.nodes.push_back(std::move(node));
    if (unsupported) return;
  }
}

}  // namespace

ConstraintNodeBody read_constraint_node_body(MergedReader& r, std::string_view class_name, bool legacy,
                                             bool current) {
  ConstraintNodeBody body;
  body.tag = constraint_node_class_tag(class_name);
  switch (body.tag) {
    case 1: read_constraint_start(body, r, legacy); break;
    case 2:
      read_constraint_start(body, r, legacy);
      read_integer_list(body, r);
      break;
    case 3:
      body.reals.push_back(r.read_bit_double());
      body.flags.push_back(read_flag(r));
      break;
    case 4:
    case 7:
      read_explicit_constraint_base(body, r, legacy);
      break;
    case 5:
      read_constraint_start(body, r, legacy);
      if (vorn::ascii_uppercase(class_name) != "ACPARALLELCONSTRAINT") {
        body.integer_present = true;
        body.integers.push_back(r.read_bit_long());
      }
      break;
    case 6:
      read_explicit_constraint_base(body, r, legacy);
      if (body.byte != 0) {
        body.point_present = true;
        read_points(body, r, 1);
      }
      break;
    case 8:
    case 9:
      read_geometry_start(body, r);
      if (body.geometry_handle != 0) {
        body.point_present = true;
        read_points(body, r, 1);
      }
      if (body.tag == 8) {
        body.byte = r.read_raw_char();
        body.integers.push_back(r.read_bit_long());
        body.integers.push_back(r.read_bit_long());
      }
      break;
    case 10:
      read_geometry_start(body, r);
      body.flags.push_back(read_flag(r));
      read_reals(body, r, 16);
      read_integer_list(body, r);
      break;
    case 11:
      read_geometry_start(body, r);
      read_points(body, r, 2);
      break;
    case 12:
      read_geometry_start(body, r);
      read_points(body, r, 2);
      body.flags.push_back(read_flag(r));
      read_points(body, r, 2);
      break;
    case 13:
    case 14:
      read_geometry_start(body, r);
      read_points(body, r, 3);
      read_reals(body, r, 3);
      body.reals.push_back(current ? r.read_bit_double() : 0.0);
      if (body.tag == 14) read_points(body, r, 2);
      break;
    case 15:
    case 16:
      read_geometry_start(body, r);
      read_points(body, r, 2);
      read_reals(body, r, 1);
      if (body.tag == 16) read_points(body, r, 2);
      break;
    case 17:
      read_geometry_start(body, r);
      read_spline(body, r);
      break;
    default: break;
  }
  return body;
}

ConstraintGroup read_constraint_group(MergedReader& r, DwgVersion version) {
  ConstraintGroup group;
  group.action = read_assoc_action_data(r);
  const std::int32_t stored_version = r.read_bit_long();
  group.version = stored_version == 0 ? 2 : stored_version;
  group.flag = read_flag(r);
  group.plane_origin = read_vector(r);
  group.plane_x_axis = read_vector(r);
  group.plane_y_axis = read_vector(r);
  group.plane = r.read_handle_reference();
  group.dependencies = read_handle_list(r, r.read_bit_long());
  group.next_node_id = r.read_bit_long();
  if (group.next_node_id < 0) {
    // The main stream fails from here: the node list below stays empty.
    store_first_error_message(r.main(),
                              fmt::format("Negative DWG constraint-group next node id {}", group.next_node_id));
  }

  bool listed = stored_version == 0;
  if (!listed && !from_ac1027(version)) {
    // Before AC1027 the listed layout begins with a node count where the
    // current layout has its root id: look ahead without consuming it.
    const std::uint64_t bits = r.main_bits_remaining();
    if (bits >= 2) {
      const std::int64_t position = r.main().bit_position();
      const std::int32_t next = r.read_bit_long();
      r.seek_main_bits(position);
      listed = next > 0 || (next == 0 && bits < 11);
    }
  }
  if (listed) {
    read_listed_layout(group, r, version, stored_version == 0);
  } else {
    read_current_layout(group, r, version);
  }
  return group;
}

}  // namespace kestrand::assoc_reading
