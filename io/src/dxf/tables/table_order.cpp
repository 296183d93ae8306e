#include "dxf/tables/table_order_p.h"

#include "vorn/base/text.h"
#include "vorn/io/text_keys.h"

namespace vorn::io {

TableOrderContext make_table_order(std::span<const std::string> priority, std::span<const std::string> file_names) {
  TableOrderContext ctx;
  ctx.priority.assign(priority.begin(), priority.end());
  ctx.order.reserve(file_names.size());
  for (std::size_t i = 0; i < file_names.size(); ++i)
    ctx.order.try_emplace(ascii_lowercase(file_names[i]), i);
  return ctx;
}

TableOrderKey table_order_key(const TableOrderContext& ctx, std::string_view name) {
  for (std::size_t i = 0; i < ctx.priority.size(); ++i)
    if (equals_ignoring_ascii_case(ctx.priority[i], name)) return {0, i};
  auto it = ctx.order.find(ascii_lowercase(name));
  if (it != ctx.order.end()) return {1, it->second};
  return {2, 0};
}

}  // namespace vorn::io
