// Runs the block and entity passes over small DXF texts for the block tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "dxf/blocks/blocks_p.h"
#include "dxf/tag_fixture.h"

namespace vorn::io::testing {

// One import's state for the passes under test.
struct BlockImport : ImportContext {
  doc::Drawing drawing = [] {
    doc::Drawing d = doc::Drawing::new_default();
    d.layouts = {};
    return d;
  }();
  std::vector<std::vector<dxf::DxfTag>> kept;  // tag lists the records view

  std::span<const dxf::DxfTag> keep(std::string_view text) {
    kept.push_back(tags_of(text));
    return kept.back();
  }

  std::vector<PendingEntity> entities(std::string_view text, bool top_level, std::uint64_t& unread) {
    const auto tags = keep(text);
    const auto starts = dxf::record_starts(tags);
    const auto records = dxf::split_records(tags, starts);
    return read_block_entities(records, drawing, *this, unread, top_level);
  }

  std::vector<RawBlock> blocks(std::string_view text) {
    return import_blocks_section(keep(text), drawing, *this);
  }
};

inline std::vector<std::uint64_t> handles_of(const std::vector<PendingEntity>& list) {
  std::vector<std::uint64_t> out;
  for (const auto& e : list) out.push_back(e.entity->handle.value);
  return out;
}

inline std::vector<std::uint64_t> handles_of(const doc::ObjectStore& store) {
  std::vector<std::uint64_t> out;
  for (const auto& e : store) out.push_back(e->handle.value);
  return out;
}

}  // namespace vorn::io::testing
