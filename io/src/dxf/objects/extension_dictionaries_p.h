// The last object pass of the DXF import: the spatial-filter clips found
// through the extension dictionaries of kept entity links are stored in their
// INSERTs, and the filter records that only served those clips are dropped
// from the kept records so that a clip is not kept twice.
#pragma once

#include <cstddef>
#include <cstdint>

#include "vorn/doc/drawing.h"

namespace vorn::io {

// At most this many handles are expanded per clipped INSERT when collecting
// the records to drop.
inline constexpr std::size_t kMaxExpandedFilterRecords = 4097;
// Groups the removal steps of one import read at most: those of the clipped
// INSERTs' extension dictionaries and of the records their walks expand. One
// walk expands at most kMaxExpandedFilterRecords records, but a record may
// hold any number of groups and many clipped INSERTs may lead to the same
// large dictionary; the bound keeps the pass linear in the file. Once it is
// spent, the records not yet walked stay retained, as records behind a broken
// link do.
inline constexpr std::uint64_t kMaxRemovalGroups = 16'000'000;

// `group_budget` is kMaxRemovalGroups but in tests.
void read_extension_dictionaries(doc::Drawing& drawing, std::uint64_t group_budget = kMaxRemovalGroups);

}  // namespace vorn::io
