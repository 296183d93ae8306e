/*
 * Computes the keys that put table records in order, from a fixed name list and a map of listed
 * positions.
 */
#include "dxf/tables/table_order_p.h"

#include "vorn/base/text.h"
#include "vorn/io/text_keys.h"

namespace vorn::io {

OrderMap build_order_map(std::span<const std::string> order_list) {
  OrderMap map;
  map.reserve(order_list.size());
  for (std::size_t i = 0; i < order_list.size(); ++i) map.try_emplace(ascii_lowercase(order_list[i]), i);
  return map;
}

TableOrderKey table_order_key(std::string_view name, std::span<const std::string> fixed_names,
                              const OrderMap& order_map) {
  // Fixed names are tested first, so one that is also listed still gets rank 0.
  for (std::size_t i = 0; i < fixed_names.size(); ++i)
    if (equals_ignoring_ascii_case(fixed_names[i], name)) return {0, i};
  auto it = order_map.find(ascii_lowercase(name));
  if (it != order_map.end()) return {1, it->second};
  return {2, 0};
}

}  // namespace vorn::io
