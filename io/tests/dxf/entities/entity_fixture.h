// Reads entity records from a few lines of DXF text for the entity tests.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string_view>
#include <vector>

#include "dxf/entities/entity_reader_p.h"
#include "dxf/tag_fixture.h"
#include "vorn/dxf/sections.h"

namespace vorn::io::testing {

// The tags and records of DXF text that starts with a group-0 record.
struct RecordFixture {
  std::vector<dxf::DxfTag> tags;
  std::vector<dxf::DxfRecordView> records;

  explicit RecordFixture(std::string_view text) : tags(tags_of(text)) {
    const auto starts = dxf::record_starts(tags);
    records = dxf::split_records(tags, starts);
  }
  Tags record(std::size_t i = 0) const { return records.at(i).tags; }
};

struct Budgets {
  std::uint64_t table_cells = kTableCellBudget;
  HatchPointBudget hatch_points;
  std::uint64_t outline_points = 4'000'000;
  EntityBudgets refs{table_cells, hatch_points, outline_points};
};

// read_entity over the first record of the text.
inline std::optional<ReadEntityResult> read_first(std::string_view text) {
  RecordFixture f(text);
  EXPECT_FALSE(f.records.empty());
  if (f.records.empty()) return std::nullopt;
  Budgets b;
  return read_entity(f.records[0].type_name, f.records[0].tags, b.refs);
}

}  // namespace vorn::io::testing
