// Orderings the codec passes to stable sorts: each is a less-than test, and
// items that compare equal keep their input order.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "objects/cad_object.h"

namespace kestrand {

// Objects by the position the map gives their handle; handles the map does
// not hold come last.
bool order_by_handle_position(const std::unordered_map<std::uint64_t, std::uint64_t>& positions, const CadObject& a,
                              const CadObject& b);

// Items by the value the map gives their key; items without a key, or with a
// key the map does not hold, come last.
bool order_by_mapped_value(const std::unordered_map<std::uint32_t, std::uint64_t>& values,
                           std::optional<std::uint32_t> a, std::optional<std::uint32_t> b);

// By key, then by name byte by byte (a prefix first).
bool order_by_key_then_name(const std::pair<std::uint64_t, std::string>& a,
                            const std::pair<std::uint64_t, std::string>& b);

// Compound-file directory names: shorter in UTF-16 units first, then by the
// upper-cased names byte by byte.
bool order_directory_entries(std::string_view a, std::string_view b);

}  // namespace kestrand
