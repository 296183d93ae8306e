// The classes of persistent sub-entity ids in associative constraint data:
// kind numbers, whether a class is edge-based, and how many extra values its
// records carry.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "objects/assoc_records.h"

namespace kestrand {

struct PersSubentKind {
  bool edge_based = false;
  std::uint32_t extra_values = 0;
  friend bool operator==(const PersSubentKind&, const PersSubentKind&) = default;
};

std::optional<std::uint32_t> pers_subent_id_kind_name(std::string_view class_name);
PersSubentKind parse_pers_subent_id_kind(std::string_view class_name);
std::string pers_subent_id_class_name(const PersSubentId& record);
// How many integers an id of the class stores after its class (and edge
// indices), before its last flag.
std::uint32_t pers_subent_id_trailing_values(std::string_view class_name);

}  // namespace kestrand
