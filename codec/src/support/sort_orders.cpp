/*
 * Compares items by a looked-up rank, or by a first criterion with a second one to break ties.
 * Both map-based orders go through position_of, which turns a missing key into the largest rank.
 * The comparisons are strict, so two items without a rank count as equal.
 */
#include "support/sort_orders.h"

#include <limits>

#include "tables/name_key.h"
#include "vorn/base/utf8.h"

namespace kestrand {

namespace {

constexpr std::uint64_t kLast = std::numeric_limits<std::uint64_t>::max();

template <class Map, class Key>
std::uint64_t position_of(const Map& map, const Key& key) {
  const auto it = map.find(key);
  return it == map.end() ? kLast : it->second;
}

}  // namespace

bool order_by_handle_position(const std::unordered_map<std::uint64_t, std::uint64_t>& positions, const CadObject& a,
                              const CadObject& b) {
  return position_of(positions, a.handle()) < position_of(positions, b.handle());
}

bool order_by_mapped_value(const std::unordered_map<std::uint32_t, std::uint64_t>& values,
                           std::optional<std::uint32_t> a, std::optional<std::uint32_t> b) {
  const std::uint64_t va = a ? position_of(values, *a) : kLast;
  const std::uint64_t vb = b ? position_of(values, *b) : kLast;
  return va < vb;
}

bool order_by_key_then_name(const std::pair<std::uint64_t, std::string>& a,
                            const std::pair<std::uint64_t, std::string>& b) {
  if (a.first != b.first) return a.first < b.first;
  return a.second < b.second;
}

bool order_directory_entries(std::string_view a, std::string_view b) {
  // Lengths are those of the names before upper-casing: "b" precedes "aa" because 1 is less than
  // 2, and a surrogate pair counts as 2.
  const std::size_t la = vorn::utf8_to_u16(a).size();
  const std::size_t lb = vorn::utf8_to_u16(b).size();
  if (la != lb) return la < lb;
  return name_key(a) < name_key(b);
}

}  // namespace kestrand
