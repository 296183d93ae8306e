// The order of the layer, linetype and text-style tables after import: a few
// names that always come first, then the names in the order the file listed
// them, then every other record in its previous order.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vorn::io {

// Lower-cased (ASCII letters only) record name -> position of its first
// listing in the file's table.
using OrderMap = std::unordered_map<std::string, std::uint64_t>;

// The sort key of one table record, compared rank first, then position: rank 0
// for a fixed name (position in the fixed list), 1 for a name the file listed
// (position of its first listing), 2 for every other name (position 0).
struct TableOrderKey {
  std::uint8_t rank = 2;
  std::uint64_t position = 0;
  friend auto operator<=>(const TableOrderKey&, const TableOrderKey&) = default;
};

// The order map of the names a table section listed; a later listing of the
// same (case-folded) name keeps the first position.
OrderMap build_order_map(std::span<const std::string> order_list);
TableOrderKey table_order_key(std::string_view name, std::span<const std::string> fixed_names,
                              const OrderMap& order_map);

// Stable sort of `records` by table_order_key of name_of(record); a table of
// fewer than two records stays as it is.
template <typename Record, typename NameOf>
void sort_by_table_order(std::vector<Record>& records, std::span<const std::string> fixed_names,
                         const OrderMap& order_map, NameOf name_of) {
  if (records.size() < 2) return;
  // Each key is computed once up front: the same order as keying every
  // comparison, with n lookups instead of n log n.
  std::vector<std::pair<TableOrderKey, std::size_t>> keys;
  keys.reserve(records.size());
  for (std::size_t i = 0; i < records.size(); ++i)
    keys.push_back({table_order_key(name_of(records[i]), fixed_names, order_map), i});
  std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<Record> sorted;
  sorted.reserve(records.size());
  for (const auto& k : keys) sorted.push_back(std::move(records[k.second]));
  records = std::move(sorted);
}

}  // namespace vorn::io
