// Template bodies of codec_helpers.h.
#pragma once

#include <algorithm>

#include "tables/name_key.h"

namespace kestrand {

// Pairs whose key equals "ACAD" in any letter case move to the front; the stable sort keeps the
// given order within both groups.
template <typename Value>
void order_acad_first(std::vector<std::pair<std::string, Value>>& pairs) {
  std::stable_sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) {
    return vorn::equals_ignoring_ascii_case(a.first, "ACAD") &&
           !vorn::equals_ignoring_ascii_case(b.first, "ACAD");
  });
}

template <typename Record>
void order_by_name_list(std::vector<Record>& records, const std::vector<std::string>& names) {
  std::unordered_map<std::string_view, size_t> rank;
  // For a duplicate name, emplace keeps the lowest index. Records with unlisted names get
  // names.size() and so end up last, in their old order.
  for (size_t i = 0; i < names.size(); ++i) rank.emplace(names[i], i);
  auto key = [&rank, &names](const Record& record) {
    auto it = rank.find(record.name);
    return it == rank.end() ? names.size() : it->second;
  };
  std::stable_sort(records.begin(), records.end(),
                   [&key](const Record& a, const Record& b) { return key(a) < key(b); });
}

}  // namespace kestrand
