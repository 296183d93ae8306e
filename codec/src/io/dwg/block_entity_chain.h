// The entities a block record of an R2000 or older file owns: the chain of
// next-entity links from its first entity to its last.
#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

namespace kestrand {

// Walks `next_links` from `first` and stops after `last`, at a handle seen
// before, at a handle without a link, or at a link to 0. Empty when either
// end is absent or 0; an entity without a link is not taken.
std::vector<std::uint64_t> block_entity_chain(std::optional<std::uint64_t> first, std::optional<std::uint64_t> last,
                                              const std::unordered_map<std::uint64_t, std::uint64_t>& next_links);

}  // namespace kestrand
