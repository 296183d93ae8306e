#include "io/dwg/block_entity_chain.h"

namespace kestrand {

std::vector<std::uint64_t> block_entity_chain(std::optional<std::uint64_t> first, std::optional<std::uint64_t> last,
                                              const std::unordered_map<std::uint64_t, std::uint64_t>& next_links,
                                              std::unordered_set<std::uint64_t>& taken) {
  std::vector<std::uint64_t> chain;
  if (!first || !last || *first == 0 || *last == 0) return chain;
  std::uint64_t at = *first;
  // A looping chain ends at its first repeated handle; the links past the
  // last entity belong to no block. An entity has one owner: one another
  // chain took ends this one, so chains that share entities are walked once.
  while (taken.count(at) == 0) {
    const auto link = next_links.find(at);
    if (link == next_links.end()) break;
    chain.push_back(at);
    taken.insert(at);
    if (at == *last) break;
    at = link->second;
    if (at == 0) break;
  }
  return chain;
}

}  // namespace kestrand
