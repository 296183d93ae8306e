// Name lookups of the codec's dictionary code and the entry update of a
// SORTENTSTABLE. Dictionary names compare by exact byte length with only the
// ASCII letters folded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "objects/cad_object.h"

namespace kestrand {

// Whether the name is "ACAD_FIELD" (its entries are written as hard owners).
bool is_acad_field_name(std::string_view name);

// The handle of the first entry whose name matches.
std::optional<std::uint64_t> lookup_handle_by_name(const Dictionary& dictionary, std::string_view name);

// Whether the name is among the dictionary's hard-owned names.
bool contains_name_ignoring_case(const Dictionary& dictionary, std::string_view name);

// Removes every copy of the name from the hard-owned names and, when the flag
// is set, appends one.
void set_name_flag(Dictionary& dictionary, std::string_view name, bool flag);

// The hard-owned names that setting each of `names` in turn (set_name_flag
// with the flag set) leaves in an empty list, found in one pass rather than one
// scan of the list per name: each name once, in its last spelling, placed by
// its last setting.
std::vector<std::string> names_as_set_in_turn(std::vector<std::string> names);

// Position of each listed entity in a SORTENTSTABLE's pairs. It is kept
// beside the table while the table is filled, so that every update is one
// look-up instead of a scan of the pairs.
using SortEntryIndex = std::unordered_map<std::uint64_t, std::size_t>;

// Gives the entity the sort handle: replaces the handle of its pair (which
// keeps its position) and returns the previous one, or appends a pair and
// returns none. An index that does not cover the table's pairs is rebuilt
// from them first.
std::optional<std::uint64_t> set_sort_handle(SortEntsTable& table, SortEntryIndex& index, std::uint64_t entity,
                                             std::uint64_t sort);

}  // namespace kestrand
