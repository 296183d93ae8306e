/*
 * Looks up names and kinds of class-based records in fixed tables. One lookup turns an extended
 * object kind into its record name by indexing a shared array, and the other two convert a class
 * name to ASCII upper case and compare it with a table from first entry to last. Only whole names
 * match, and an empty or unknown input gives an empty name, -1 or false instead of an error. The
 * functions keep no state, so they can be called in any order.
 */
#include "support/class_names.h"

#include <array>
#include <string>

#include "objects/cad_object.h"
#include "tables/name_key.h"

namespace kestrand {

namespace {

// `name` has to be in upper case, because the lookup compares it with uppercased input.
struct NamedKind {
  std::string_view name;
  std::int64_t kind;
};

// No name gives kind 64: the angular constraint parameter entity has readers
// of its own, which set that kind themselves.
constexpr NamedKind kExtendedEntityKinds[] = {
    {"ALIGNMENTPARAMETERENTITY", 56}, {"BASEPOINTPARAMETERENTITY", 57}, {"FLIPPARAMETERENTITY", 58},
    {"LINEARPARAMETERENTITY", 59},    {"POINTPARAMETERENTITY", 60},     {"ROTATIONPARAMETERENTITY", 61},
    {"VISIBILITYPARAMETERENTITY", 62}, {"XYPARAMETERENTITY", 63},       {"FLIPGRIPENTITY", 65},
    {"LINEARGRIPENTITY", 66},         {"POLARGRIPENTITY", 67},          {"ROTATIONGRIPENTITY", 68},
    {"VISIBILITYGRIPENTITY", 69},     {"XYGRIPENTITY", 70},
};

// New entries must be in upper case or is_auxiliary_object_class will never match them. Prefixed
// and plain spellings are separate names and need an entry each.
constexpr std::string_view kAuxiliaryClasses[] = {
    "BLOCKXYGRIP",
    "BLOCKFLIPGRIP",
    "BLOCKPOLARGRIP",
    "BLOCKFLIPACTION",
    "BLOCKLINEARGRIP",
    "BLOCKLOOKUPGRIP",
    "BLOCKMOVEACTION",
    "BLOCKARRAYACTION",
    "BLOCKSCALEACTION",
    "BLOCKXYPARAMETER",
    "EVALUATION_GRAPH",
    "BLOCKLOOKUPACTION",
    "BLOCKROTATEACTION",
    "BLOCKROTATIONGRIP",
    "BLOCKALIGNMENTGRIP",
    "BLOCKFLIPPARAMETER",
    "BLOCKSTRETCHACTION",
    "BLOCKUSERPARAMETER",
    "BLOCKPOINTPARAMETER",
    "BLOCKPOLARPARAMETER",
    "BLOCKREPRESENTATION",
    "BLOCKVISIBILITYGRIP",
    "BLOCKLINEARPARAMETER",
    "BLOCKLOOKUPPARAMETER",
    "BLOCKPROPERTIESTABLE",
    "DYNAMICBLOCKPROXYNODE",
    "ACAD_EVALUATION_GRAPH",
    "BLOCKROTATIONPARAMETER",
    "BLOCKPOLARSTRETCHACTION",
    "BLOCKBASEPOINTPARAMETER",
    "BLOCKALIGNMENTPARAMETER",
    "BLOCKPARAMDEPENDENCYBODY",
    "BLOCKPROPERTIESTABLEGRIP",
    "ACDB_DYNAMICBLOCKPROXYNODE",
    "BLOCKGRIPLOCATIONCOMPONENT",
    "DYNAMICBLOCKPURGEPREVENTER",
    "ACDBBLOCKPARAMDEPENDENCYBODY",
    "ACDB_BLOCKREPRESENTATION_DATA",
    "BLOCKLINEARCONSTRAINTPARAMETER",
    "BLOCKRADIALCONSTRAINTPARAMETER",
    "BLOCKALIGNEDCONSTRAINTPARAMETER",
    "BLOCKANGULARCONSTRAINTPARAMETER",
    "BLOCKVERTICALCONSTRAINTPARAMETER",
    "BLOCKDIAMETRICCONSTRAINTPARAMETER",
    "BLOCKHORIZONTALCONSTRAINTPARAMETER",
    "ACDB_DYNAMICBLOCKPURGEPREVENTER_VERSION",
};

}  // namespace

std::string_view extended_object_type_name(std::uint32_t kind) {
  // The bound check makes any number acceptable, including kinds read from a file.
  if (kind < kExtendedObjectNames.size()) return kExtendedObjectNames[kind];
  return {};
}

std::int64_t extended_entity_kind_from_name(std::string_view name) {
  if (name.empty()) return -1;
  // "XyGripEntity" becomes "XYGRIPENTITY" and gives 70. The table holds only positive kinds, so -1
  // cannot be confused with a match.
  const std::string upper = vorn::ascii_uppercase(name);
  for (const NamedKind& entry : kExtendedEntityKinds) {
    if (entry.name == upper) return entry.kind;
  }
  return -1;
}

bool is_auxiliary_object_class(std::string_view name) {
  if (name.empty()) return false;
  const std::string upper = vorn::ascii_uppercase(name);
  for (const std::string_view entry : kAuxiliaryClasses) {
    if (entry == upper) return true;
  }
  return false;
}

}  // namespace kestrand
