// The class names of the associative framework (networks, actions, action
// bodies and parameters, dependencies, variables, the persistent sub-entity
// manager, dimension associations), met in any letter case and with or without
// "ACDB" before "ASSOC". The canonical key is canonical_class_name
// (objects/cad_object.h).
#pragma once

#include <optional>
#include <string_view>

namespace kestrand {

// The listed name whose key equals the key of `name`, or none.
std::optional<std::string_view> classify_class_name(std::string_view name);
bool is_assoc_class_name(std::string_view name);

}  // namespace kestrand
