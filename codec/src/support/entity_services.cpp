/*
 * Three independent helpers without shared state: one strips the length prefix from a token's
 * bytes, one builds a fixed token list, and one searches a document's objects for a class to
 * register.
 */
#include "support/entity_services.h"

#include <algorithm>

#include "objects/cad_object.h"
#include "vorn/base/text.h"

namespace kestrand {

// The length inside the prefix is not read; all bytes after it are returned. Tag 8 with 03 00 41
// 42 43 gives 41 42 43, and a token that is only a prefix gives an empty payload, not none.
std::optional<std::vector<std::uint8_t>> sab_text_payload(std::uint8_t tag, std::span<const std::uint8_t> bytes) {
  std::size_t prefix = 0;
  switch (tag) {
    case 7:
    case 13:
    case 14: prefix = 1; break;
    case 8: prefix = 2; break;
    case 9:
    case 18: prefix = 4; break;
    default: return std::nullopt;
  }
  if (bytes.size() < prefix) return std::nullopt;
  return std::vector<std::uint8_t>(bytes.begin() + static_cast<std::ptrdiff_t>(prefix), bytes.end());
}

std::vector<std::string> forward_interval_tokens(std::string_view word) {
  return {std::string(word), "I", "I", "I", "I"};
}

std::optional<DxfClass> first_object_class_to_add(const ObjectMap& objects,
                                                  const std::unordered_set<std::string>& known,
                                                  const ClassCollection& classes) {
  for (const std::uint64_t handle : objects.sorted_keys()) {
    // The handle comes from the map's own keys, so the lookup finds an object.
    const std::vector<std::string> names = object_type_name(*objects.find(handle));
    // One registered name is enough to pass over the object; this comparison is case-sensitive.
    if (std::any_of(names.begin(), names.end(), [&](const std::string& name) { return known.contains(name); })) {
      continue;
    }
    // Classes form the outer loop, so when several names match, the list order of the classes
    // decides.
    for (const DxfClass& candidate : classes.classes) {
      for (const std::string& name : names) {
        if (vorn::equals_ignoring_ascii_case(candidate.dxf_name, name)) return candidate;
      }
    }
  }
  return std::nullopt;
}

}  // namespace kestrand
