#include "dxf/driver/entity_chunks_p.h"

#include "dxf/blocks/blocks_p.h"
#include "vorn/doc/handle.h"

namespace vorn::io {
namespace {

// The handle a group 5 or 105 tag names, read as the handle scans read it.
std::optional<std::uint64_t> tag_handle(const dxf::DxfTag& tag) {
  return tag.value.has_stored_text() ? doc::parse_hex_handle(tag.stored_text()) : doc::parse_hex_handle(tag.text());
}

}  // namespace

void EntitiesBodySink::open_body() {
  bodies.emplace_back();
  m_open = true;
  m_in_record = false;
  m_first_handle_pending = false;
  m_block_marker = false;
}

void EntitiesBodySink::batch(std::span<const dxf::DxfRawGroup> groups) {
  if (!m_open) open_body();
  ChunkedEntities& body = bodies.back();
  for (const dxf::DxfRawGroup& group : groups) {
    if (group.code == 0) {
      const dxf::DxfTag t = dxf::dxf_tag_of_line(0, group.value);
      const std::string_view type = t.value.stored_text();
      if (body.chunks.empty() || (body.chunks.back().records >= m_chunk_records && !is_sequence_part(type))) {
        if (!body.chunks.empty()) body.chunks.back().end = group.offset;
        body.chunks.push_back({group.offset, group.offset, 0, 0});
      }
      EntityTextChunk& chunk = body.chunks.back();
      ++chunk.records;
      ++chunk.tags;
      ++body.records;
      m_in_record = true;
      m_first_handle_pending = true;
      m_block_marker = type == "BLOCK" || type == "ENDBLK";
      continue;
    }
    if (m_in_record) ++body.chunks.back().tags;
    else body.lead_tags = true;
    if (group.code != 5 && group.code != 105) continue;
    const auto handle = tag_handle(dxf::dxf_tag_of_line(group.code, group.value));
    if (handle) body.seed.note_tag(*handle);
    if (group.code == 5 && m_first_handle_pending) {
      m_first_handle_pending = false;
      if (handle) {
        m_handles.add(*handle);
        if (!m_block_marker) body.seed.note_first(*handle);
      }
    }
  }
}

void EntitiesBodySink::end_body(std::uint64_t end_offset) {
  if (!m_open) open_body();
  if (!bodies.back().chunks.empty()) bodies.back().chunks.back().end = end_offset;
  m_open = false;
}

void load_entity_text_chunk(std::string_view text, const EntityTextChunk& chunk, std::vector<dxf::DxfTag>& tags,
                            std::vector<dxf::DxfRecordView>& records) {
  tags.clear();
  records.clear();
  if (chunk.begin >= chunk.end || chunk.end > text.size()) return;
  // The file was tokenized whole before: the same text gives the same tags.
  // The tags go into the vector of the chunk loaded before, keeping its memory.
  auto read = dxf::tokenize_text_dxf(text.substr(chunk.begin, chunk.end - chunk.begin), UINT64_MAX, chunk.tags,
                                     std::move(tags));
  tags.clear();
  if (!read.ok()) return;
  tags = std::move(read).value();
  records = dxf::split_records(tags, dxf::record_starts(tags));
}

}  // namespace vorn::io
