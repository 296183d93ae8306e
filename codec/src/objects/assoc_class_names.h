// The class names of the associative framework (networks, actions, action
// bodies and parameters, dependencies, variables, the persistent sub-entity
// manager, dimension associations), met in any letter case and with or without
// "ACDB" before "ASSOC". The canonical key is canonical_class_name
// (objects/cad_object.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace kestrand {

// The listed name whose key equals the key of `name`, or none.
std::optional<std::string_view> classify_class_name(std::string_view name);
bool is_assoc_class_name(std::string_view name);

// The geometry kind of a constraint-group node class (compared after ASCII
// upper-casing): 1 plain constraints, 2 G2 smooth, 3 help parameter, 4 angle,
// 5 axis, 6 distance, 7 radius/diameter, 8 implicit point, 9 point, 10 rigid
// set, 11 lines, 12 bounded line, 13 circle, 14 arc, 15 ellipse, 16 bounded
// ellipse, 17 spline; 0 for an empty or unknown class.
std::uint8_t constraint_node_class_tag(std::string_view class_name);

}  // namespace kestrand
