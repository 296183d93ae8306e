// The DWG fields of the associative-framework records, each described once
// in stream order. The description drives both directions: the DWG reader
// instantiates it with a field reader over a record's streams and the object
// writer with a field writer, so the two cannot drift apart. Records whose
// reading depends on look-ahead (constraint node graphs, geometry
// dependencies, dimension associations, surface bodies, edge curves) are
// read and written by hand instead.
//
// A field stream `S` offers:
//   version()                       the release of the record
//   bit_short(v), bit_long(v), bit_long_long(v), bit_double(v), raw_char(v),
//   flag(v), point(v), raw_point(v) the field of that encoding
//   short_version(v)                a 32-bit version stored as a BS
//   text(v), optional_text(v)       a text; a presence bit and the text when set
//   handle(code, v)                 a reference with the code it is written with
//   typed_value(v)                  a group code and the value it selects
//   dependency_part_present(v)      marks the dependency part of a parameter as read
//   implied(v, value)               sets a flag the record keeps that the fields read imply
//   count(list) -> n                a BL count (checked when read)
//   stored_count(field, list)       the same, for a count the record keeps
//   items(list, n, each)            n items, each through `each`, stopping when a stream failed
//   healthy_items(list, n, each)    the same, with storage sized by the main data
//   items_while_bits(list, n, each) the same, stopping also when no main bit is left
//   list_if_bits(list, each)        a count and its items when at least two main bits are left
//   bit_long_run(list)              BL values up to the end of the main data
//   reals(array)                    sixteen BD values
//   optional_reals(optional array)  sixteen BD values, kept as present when read
// The writer's lists always hold as many items as the count it writes.
// Every member access goes through `R&`, which is const for the writer.
#pragma once

#include <cstdint>

#include "io/dwg/version_class.h"
#include "objects/assoc_records.h"

namespace kestrand::assoc_fields {

// From AC1027 the action parameters carry an extra integer and the
// parameter-based bodies carry no data of their own.
inline bool from_ac1027(DwgVersion version) { return version_at_least(version, DwgVersion::AC1027); }

// What a typed value's group code selects; the tests run in this order. A
// code of no class reads nothing and is kept as 0.
enum class ValueClass { None, KeepCode, Handle, Text, Short, Long, Real, Byte, Unknown };

inline ValueClass assoc_value_class(std::int16_t code) {
  const std::int32_t c = code;
  const auto in = [c](std::int32_t low, std::int32_t high) { return c >= low && c <= high; };
  if (c == 0) return ValueClass::None;
  if (c < 0 || c == 5 || c == 105 || in(320, 369) || in(390, 399)) return ValueClass::Handle;
  if (in(0, 9) || in(100, 102) || in(300, 309) || in(410, 419) || in(430, 439) || in(470, 479) || c == 999 ||
      in(1000, 1009)) {
    return ValueClass::Text;
  }
  if (c == 1070) return ValueClass::Short;
  if (c == 1071) return ValueClass::Long;
  if (in(10, 37) || in(110, 139) || in(210, 269) || in(1010, 1039) || in(1043, 1069)) return ValueClass::KeepCode;
  if (in(38, 59) || in(140, 149) || in(460, 469) || in(1040, 1042)) return ValueClass::Real;
  if (in(60, 79) || in(170, 179) || in(270, 279) || in(370, 389) || in(400, 409)) return ValueClass::Short;
  if (in(80, 99) || in(420, 429) || in(440, 459)) return ValueClass::Long;
  if (in(280, 289)) return ValueClass::Byte;
  return ValueClass::Unknown;
}

template <class S, class L, class F>
void list(S& s, L& values, F each) {
  const std::int32_t n = s.count(values);
  s.items(values, n, each);
}

template <class S, class L>
void handle_list(S& s, std::uint8_t code, L& handles) {
  list(s, handles, [&](auto& handle) { s.h(code, handle); });
}

// A list of dependencies or actions, each an owned flag and its handle (a
// hard owner when owned).
template <class S, class L>
void owned_ref_list(S& s, L& refs) {
  list(s, refs, [&](auto& ref) {
    s.b(ref.owned);
    s.h(ref.owned ? 3 : 4, ref.handle);
  });
}

template <class S, class R>
void visit_value_param(S& s, R& param) {
  s.bl(param.first_integer);
  s.t(param.name);
  s.bl(param.second_integer);
  const std::int32_t n = s.count(param.values);
  s.healthy_items(param.values, n, [&](auto& input) {
    s.typed_value(input.value);
    s.h(4, input.input);
  });
  s.h(4, param.trailing_handle);
}

template <class S, class L>
void value_param_items(S& s, L& params, std::int32_t n) {
  s.healthy_items(params, n, [&](auto& param) { visit_value_param(s, param); });
}

template <class S, class R>
void visit_action_data(S& s, R& action) {
  s.bs(action.class_version);
  s.bl(action.status);
  s.h(4, action.owning_network);
  s.h(3, action.action_body);
  s.bl(action.action_index);
  s.bl(action.max_dependency_index);
  owned_ref_list(s, action.dependencies);
  if (action.class_version < 2) return;
  std::int16_t zero = 0;
  s.bs(zero);
  handle_list(s, 3, action.owned_parameters);
  s.bs(zero);
  value_param_items(s, action.value_parameters, s.count(action.value_parameters));
}

template <class S, class R>
void visit_dependency_data(S& s, R& dependency) {
  s.bs(dependency.class_version);
  s.bl(dependency.status);
  for (auto& flag : dependency.flags) s.b(flag);
  s.bl(dependency.order);
  s.h(4, dependency.depended_on);
  s.optional_text(dependency.name);
  s.h(4, dependency.handles[0]);
  s.h(4, dependency.handles[1]);
  s.h(3, dependency.handles[2]);
  s.bl(dependency.last);
}

// The action-parameter part: class version, the extra integer from AC1027
// and the name. `R` is any record holding these three fields.
template <class S, class R>
void visit_action_param(S& s, R& param) {
  s.bs(param.class_version);
  if (from_ac1027(s.version())) s.bl(param.extra_integer);
  s.t(param.name);
}

// The compound part, and the dependency part after it when the class has
// one (point-reference parameters).
template <class S, class R>
void visit_compound_param(S& s, R& param, bool with_dependency) {
  visit_action_param(s, param);
  s.bs(param.compound_version);
  s.bs(param.compound_flags);
  handle_list(s, 4, param.parameters);
  if (!with_dependency) return;
  s.dependency_part_present(param.dependency_present);
  s.bs(param.dependency_version);
  s.bl(param.dependency_count);
  s.h(3, param.dependency);
  if (param.dependency_count != 0) {
    s.h(3, param.second_handle);
    s.bl(param.integer);
    s.h(3, param.third_handle);
  }
}

template <class S, class R>
void visit_single_dependency_param(S& s, R& param) {
  visit_action_param(s, param);
  s.bl(param.integer);
  s.h(4, param.dependency);
  s.bl(param.last);
}

// Nothing from AC1027. Before it an integer comes ahead of the
// value-parameter count (the bodies with named values store the count
// second) and no handle follows it: the sample drawings read this way match
// their DXF twins, while an integer and a handle after a zero count fail them.
template <class S, class R>
void visit_param_based_body(S& s, R& body) {
  if (from_ac1027(s.version())) return;
  s.bl(body.first_integer);
  s.bl(body.second_integer);
  handle_list(s, 4, body.parameters);
  s.bl(body.extra_integer);
  s.stored_count(body.value_parameter_count, body.value_parameters);
  value_param_items(s, body.value_parameters, body.value_parameter_count);
}

template <class S, class R>
void visit_value_dependency(S& s, R& dependency) {
  visit_dependency_data(s, dependency.dependency);
  s.bl(dependency.value_version);
  s.t(dependency.value_name);
  s.typed_value(dependency.value);
}

template <class S, class R>
void visit_network(S& s, R& network) {
  visit_action_data(s, network.action);
  s.bs(network.version);
  s.bl(network.integer);
  owned_ref_list(s, network.actions);
  handle_list(s, 4, network.owned_actions);
}

template <class S, class R>
void visit_variable(S& s, R& variable) {
  visit_action_data(s, variable.action);
  s.bl(variable.integer);
  for (auto& text : variable.texts) s.t(text);
  s.typed_value(variable.value);
  s.b(variable.text_flag);
  if (variable.text_flag) s.t(variable.fifth_text);
  s.b(variable.second_flag);
  s.list_if_bits(variable.pairs, [&](auto& pair) {
    s.h(3, pair.handle);
    s.bl(pair.integer);
  });
}

// Kind 0 restores an entity state; kinds 1 to 5 are the multileader and
// dimension bodies. Files before AC1027 (AC1024 included) keep the
// parameter-based part; a handle follows the version in both forms, and the
// aligned body stores one more integer with it.
template <class S, class R>
void visit_dim_action_body(S& s, R& body) {
  if (body.kind == 0) {
    s.bl(body.restore_first);
    s.bl(body.restore_second);
    s.h(5, body.handles[0]);
    return;
  }
  if (!from_ac1027(s.version())) {
    s.bl(body.body_version);
    visit_param_based_body(s, body.params);
  } else {
    s.bs(body.body_version);
  }
  s.h(5, body.version_handle);
  if (body.kind == 2) s.bl(body.handle_integer);
  if (body.kind == 3 || body.kind == 5) {
    s.bs(body.second_version);
  } else {
    s.bl(body.second_version);
  }
  if (body.kind == 1) {
    list(s, body.leaders, [&](auto& entry) {
      s.bl(entry.integer);
      s.h(5, entry.handle);
    });
    return;
  }
  s.h(body.kind == 2 || body.kind == 3 ? 4 : 5, body.handles[0]);
  s.h(body.kind == 2 || body.kind == 3 ? 4 : 5, body.handles[1]);
  if (body.kind == 3) s.h(5, body.handles[2]);
}

template <class S, class R>
void visit_assoc_pers_subent_manager(S& s, R& manager) {
  for (auto& value : manager.values) s.bl(value);
  s.bit_long_run(manager.list);
  s.b(manager.flag);
}

template <class S, class R>
void visit_pers_subent_mgr(S& s, R& manager) {
  for (auto& value : manager.values) s.bl(value);
  s.bit_long_run(manager.list);
}

template <class S, class L>
void text_list(S& s, L& texts) {
  list(s, texts, [&](auto& text) { s.t(text); });
}

// One point reference of a dimension association, without the flag that
// tells whether another reference of the same point follows.
template <class S, class R>
void visit_dim_assoc_point_ref(S& s, R& ref) {
  s.t(ref.class_name);
  s.rc(ref.snap_type);
  handle_list(s, 4, ref.main_objects);
  if (ref.snap_type != 0) {
    for (auto& value : ref.main_integers) s.bl(value);
    text_list(s, ref.main_texts);
  }
  s.bd(ref.geometry_parameter);
  s.p3(ref.snap_point);
  if (ref.snap_type == 6 || ref.snap_type == 11) {
    handle_list(s, 5, ref.intersection_objects);
    for (auto& value : ref.intersection_integers) s.bl(value);
    text_list(s, ref.intersection_texts);
  }
}

template <class S, class R>
void visit_dim_dependency_body(S& s, R& body) {
  s.bs(body.dependency_version);
  s.bs(body.base_version);
  s.t(body.name);
  s.bs(body.body_version);
}

template <class S, class R>
void visit_array_parameters(S& s, R& parameters) {
  s.bl(parameters.version);
  const std::int32_t n = s.count(parameters.items);
  s.t(parameters.name);
  // A failed stream ends the items: the record fails then anyway, and reads past it only give zeros.
  s.healthy_items(parameters.items, n, [&](auto& item) {
    for (auto& word : item.words) s.bl(word);
    s.bl(item.flags);
    s.reals(item.transform);
    if (item.flags & 0x02) s.optional_reals(item.second_transform);
    // The one handle of a parameter item is the one flag 0x10 stands for.
    if (item.flags & 0x10) s.h(4, item.second_handle);
  });
  for (auto& word : parameters.trailing) s.bl(word);
}

template <class S, class R>
void visit_array_action_body(S& s, R& body) {
  s.bl(body.version);
  visit_param_based_body(s, body.params);
  s.bl(body.first_integer);
  s.t(body.first_text);
  s.bl(body.second_integer);
  const std::int32_t n = s.count(body.items);
  s.t(body.second_text);
  s.items_while_bits(body.items, n, [&](auto& item) {
    for (auto& word : item.words) s.bl(word);
    s.bl(item.flags);
    if (item.flags & 0x04) {
      s.reals(item.transform);
    } else {
      s.p3(item.offset);
    }
    if (item.flags & 0x02) s.optional_reals(item.second_transform);
    s.h(4, item.handle);
    if (item.flags & 0x10) s.h(4, item.second_handle);
    // Flag 0x04 chooses the transform; a first handle of 0 is one not stored.
    s.implied(item.item_point_present, (item.flags & 0x04) == 0);
    s.implied(item.handle_present, item.handle != 0);
  });
  s.reals(body.trailing);
}

template <class S, class R>
void visit_array_modify_action_body(S& s, R& body) {
  visit_array_action_body(s, body.body);
  s.bs(body.modify_version);
  list(s, body.modified, [&](auto& triple) {
    for (auto& value : triple) s.bl(value);
  });
}

template <class S, class R>
void visit_view_rep_action_body(S& s, R& body) {
  s.bl(body.first);
  s.bs(body.value);
  s.h(3, body.handle);
  s.bl(body.second);
  s.bd(body.real);
}

template <class S, class R>
void visit_view_rep_hatch_manager(S& s, R& manager) {
  visit_compound_param(s, manager.param, false);
  s.bs(manager.version);
  list(s, manager.hatches, [&](auto& entry) {
    s.bll(entry.first);
    s.bll(entry.second);
    s.bl(entry.integer);
    s.h(4, entry.handle);
  });
}

template <class S, class R>
void visit_smart_center_body(S& s, R& body) {
  s.bl(body.version);
  visit_param_based_body(s, body.params);
  s.bl(body.integer);
}

// The records made of a base part and a few fields of their own.
template <class S, class R>
void visit_osnap_point_ref_param(S& s, R& param) {
  visit_compound_param(s, param.param, true);
  s.bs(param.snap_version);
  s.rc(param.snap_mode);
  s.bd(param.snap_parameter);
}

template <class S, class R>
void visit_path_param(S& s, R& param) {
  visit_compound_param(s, param.param, false);
  s.bl(param.integer);
}

template <class S, class R>
void visit_face_param(S& s, R& param) {
  visit_single_dependency_param(s, param.param);
  s.bl(param.integer);
}

template <class S, class R>
void visit_vertex_param(S& s, R& param) {
  visit_single_dependency_param(s, param.param);
  s.p3(param.point);
}

template <class S, class R>
void visit_view_param(S& s, R& param) {
  visit_single_dependency_param(s, param.param);
  s.bs(param.value);
}

template <class S, class R>
void visit_view_rep_hatch_param(S& s, R& param) {
  visit_single_dependency_param(s, param.param);
  s.bs(param.value);
  s.p3(param.point);
  for (auto& value : param.integers) s.bl(value);
}

template <class S, class R>
void visit_view_label_param(S& s, R& param) {
  visit_single_dependency_param(s, param.param);
  for (auto& value : param.values) s.bs(value);
  s.rd2(param.point);
  s.rc(param.byte);
}

}  // namespace kestrand::assoc_fields
