// Sheet order: tab order, then name bytes.
#include "vorn/ui/sheet_order.h"

#include <cstring>

namespace vorn::ui {

std::strong_ordering compare_sheets(std::uint32_t tab_a, std::string_view name_a, std::uint32_t tab_b,
                                    std::string_view name_b) {
  if (tab_a != tab_b) return tab_a <=> tab_b;
  const std::size_t n = std::min(name_a.size(), name_b.size());
  // memcmp compares as unsigned bytes.
  const int c = n == 0 ? 0 : std::memcmp(name_a.data(), name_b.data(), n);
  if (c != 0) return c < 0 ? std::strong_ordering::less : std::strong_ordering::greater;
  return name_a.size() <=> name_b.size();
}

std::strong_ordering compare_sheets(const doc::Layout& a, const doc::Layout& b) {
  // The document model keeps the tab order signed; its 32-bit pattern is compared as unsigned.
  return compare_sheets(static_cast<std::uint32_t>(a.tab_order), a.name, static_cast<std::uint32_t>(b.tab_order),
                        b.name);
}

void sort_sheets(std::vector<std::pair<std::uint32_t, std::string>>& sheets) {
  std::stable_sort(sheets.begin(), sheets.end(), [](const auto& a, const auto& b) {
    return compare_sheets(a.first, a.second, b.first, b.second) < 0;
  });
}

void sort_sheets(std::vector<const doc::Layout*>& layouts) {
  std::stable_sort(layouts.begin(), layouts.end(),
                   [](const doc::Layout* a, const doc::Layout* b) { return compare_sheets(*a, *b) < 0; });
}

}  // namespace vorn::ui
