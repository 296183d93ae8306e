// Fixed name tables of class-based records: the record names of the extended
// object kinds, the extended entity kinds of dynamic-block parameter and grip
// entities, and the auxiliary object classes whose DWG records are kept raw.
#pragma once

#include <cstdint>
#include <string_view>

namespace kestrand {

// The record name of an extended object kind 0-50 (kind 0 and unknown kinds: "").
std::string_view extended_object_type_name(std::uint32_t kind);
// The extended entity kind 56-70 of a class name (ASCII case-insensitive), or -1.
// No name gives kind 64.
std::int64_t extended_entity_kind_from_name(std::string_view name);
// The extended entity kind of the angular constraint parameter entity
// (BLOCKANGULARCONSTRAINTPARAMETERENTITY), set by its own readers.
inline constexpr std::int64_t kAngularConstraintParameterEntityKind = 64;
bool is_auxiliary_object_class(std::string_view name);

}  // namespace kestrand
