// The entities a block record of an R2000 or older file owns: the chain of
// next-entity links from its first entity to its last.
#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace kestrand {

// Walks `next_links` from `first` and stops after `last`, at a handle in
// `taken` (seen before in this chain or taken by another one), at a handle
// without a link, or at a link to 0; each entity walked is added to `taken`.
// Empty when either end is absent or 0; an entity without a link is not taken.
std::vector<std::uint64_t> block_entity_chain(std::optional<std::uint64_t> first, std::optional<std::uint64_t> last,
                                              const std::unordered_map<std::uint64_t, std::uint64_t>& next_links,
                                              std::unordered_set<std::uint64_t>& taken);

}  // namespace kestrand
