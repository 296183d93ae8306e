// Extension dictionaries the codec adds its own records to: the named-entry
// test and removal, and the private dictionary a record must own alone before
// entries are added, made by a deep copy of a shared one (with everything it
// owns, under new handles).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "document/cad_document.h"
#include "objects/handle_remap.h"

namespace kestrand {

// Source handle -> handle of its copy, for one deep copy.
using CloneMemo = HandleMap;

inline constexpr int kMaxCloneDepth = 128;

// Whether the dictionary under the handle has an entry of that name (same
// length, ASCII letters folded).
bool dictionary_contains_name(const CadDocument& document, std::optional<std::uint64_t> dictionary,
                              std::string_view name);

// Removes every entry of that name and the name from the hard-owned names;
// the record the first such entry named is removed from the object map too
// when it is an XRECORD this dictionary owns that no other entry of it and no
// other dictionary lists.
void remove_dictionary_entry(CadDocument& document, Dictionary& dictionary, std::string_view name);

// A dictionary the record may own alone: the one under `extension_dictionary`
// unchanged when no other record names it and the record owns it; else a
// deep copy under a new handle; else (none, or not a dictionary) a new empty
// one. The result is not stored; copies of owned records already are.
Dictionary private_extension_dictionary(CadDocument& document, std::uint64_t record,
                                        std::optional<std::uint64_t> extension_dictionary);

// Copies the record under `source` and everything it owns (dictionaries,
// XRECORDs, dictionary variables, fields, field lists) under new handles;
// none when something in it cannot be copied or the chain is deeper than 128.
std::optional<std::uint64_t> clone_owned_object(CadDocument& document, std::uint64_t source, std::uint64_t new_owner,
                                                CloneMemo& memo, int depth);

// Copies the owned targets of a dictionary copy's entries and points the
// entries at the copies; the hard-owned names end up listing exactly the
// copied entries.
void clone_dictionary_entries(CadDocument& document, Dictionary& copy, std::uint64_t source_dictionary,
                              CloneMemo& memo, int depth);

}  // namespace kestrand
