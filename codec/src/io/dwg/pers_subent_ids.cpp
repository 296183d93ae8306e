#include "io/dwg/pers_subent_ids.h"

#include "tables/name_key.h"

namespace kestrand {

namespace {

struct Row {
  std::string_view name;
  std::uint32_t kind;
  bool edge_based;
  std::uint32_t extra_values;
};

constexpr Row kRows[] = {
    {"AcDbAssocSingleEdgePersSubentId", 1, true, 0},
    {"AcDbAssocEdgePersSubentId", 3, true, 3},
    {"AcDbAssocAsmBasedEntityPersSubentId", 5, false, 0},
};

const Row* row_named(std::string_view name) {
  for (const Row& row : kRows) {
    if (vorn::equals_ignoring_ascii_case(row.name, name)) return &row;
  }
  return nullptr;
}

}  // namespace

std::optional<std::uint32_t> pers_subent_id_kind_name(std::string_view class_name) {
  const Row* row = row_named(class_name);
  return row != nullptr ? std::optional<std::uint32_t>(row->kind) : std::nullopt;
}

PersSubentKind parse_pers_subent_id_kind(std::string_view class_name) {
  const Row* row = row_named(class_name);
  return row != nullptr ? PersSubentKind{row->edge_based, row->extra_values} : PersSubentKind{};
}

std::string pers_subent_id_class_name(const PersSubentId& record) {
  if (record.class_name) return *record.class_name;
  for (const Row& row : kRows) {
    if (record.kind && row.kind == *record.kind) return std::string(row.name);
  }
  return {};
}

// The ASM-based and simple ids of the sample drawings store three integers
// (0 3 3, 0 -1003 3) between their class and their last flag, filling their
// records to the last bit, as their DXF twins show.
std::uint32_t pers_subent_id_trailing_values(std::string_view class_name) {
  return vorn::equals_ignoring_ascii_case(class_name, "AcDbAssocAsmBasedEntityPersSubentId") ||
                 vorn::equals_ignoring_ascii_case(class_name, "AcDbAssocSimplePersSubentId")
             ? 3
             : 0;
}

}  // namespace kestrand
