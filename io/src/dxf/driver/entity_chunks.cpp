#include "dxf/driver/entity_chunks_p.h"

#include <algorithm>

#include "dxf/blocks/blocks_p.h"
#include "vorn/doc/handle.h"

namespace vorn::io {
namespace {

// A group's value as its tag's text: the line itself unless it holds escapes.
std::string_view entity_group_text(std::string_view line, std::string& scratch) {
  if (!dxf::has_tag_escapes(line)) return line;
  scratch = dxf::decode_tag_escapes(line);
  return scratch;
}

}  // namespace

void EntitiesRunSummary::clear() {
  groups = 0;
  head_groups = 0;
  head_has_group_5 = false;
  head_handle.reset();
  records.clear();
  first_handles.clear();
  seed.largest_low.reset();
  seed.high.clear();
  seed.largest_first_low.reset();
  seed.first_high.clear();
  last_first_handle_pending = false;
  last_block_marker = false;
}

void EntitiesRunSummary::add(std::span<const dxf::DxfRawGroup> run) {
  // A record has two groups at least, most have several: room for the
  // records of these groups in one step, not one growth per record.
  if (const std::size_t want = first_handles.size() + run.size() / 4 + 16; first_handles.capacity() < want)
    first_handles.reserve(std::max(want, first_handles.capacity() * 2));
  if (const std::size_t want = records.size() + run.size() / 4 + 16; records.capacity() < want)
    records.reserve(std::max(want, records.capacity() * 2));
  std::string scratch;
  bool& pending = last_first_handle_pending;  // the current record waits for its first group 5
  bool& block_marker = last_block_marker;
  const std::uint64_t first_group = groups;
  groups += run.size();
  for (std::size_t g = 0; g < run.size(); ++g) {
    const dxf::DxfRawGroup& group = run[g];
    if (group.code == 0) {
      const std::string_view type = entity_group_text(group.value, scratch);
      records.push_back({group.offset, first_group + g, is_sequence_part(type)});
      pending = true;
      block_marker = type == "BLOCK" || type == "ENDBLK";
      continue;
    }
    if (records.empty()) ++head_groups;
    if (group.code != 5 && group.code != 105) continue;
    const auto handle = doc::parse_hex_handle(entity_group_text(group.value, scratch));
    if (handle) seed.note_tag(*handle);
    if (group.code != 5) continue;
    if (records.empty()) {
      if (!head_has_group_5) {
        head_has_group_5 = true;
        head_handle = handle;
      }
    } else if (pending) {
      pending = false;
      if (handle) {
        first_handles.push_back(*handle);
        if (!block_marker) seed.note_first(*handle);
      }
    }
  }
}

void EntitiesBodySink::open_body() {
  bodies.emplace_back();
  m_open = true;
  m_in_record = false;
  m_first_handle_pending = false;
  m_block_marker = false;
}

void EntitiesBodySink::batch(std::span<const dxf::DxfRawGroup> groups) {
  m_batch_run.clear();
  m_batch_run.add(groups);
  take(m_batch_run);
}

void EntitiesBodySink::take(const EntitiesRunSummary& run) {
  if (!m_open) open_body();
  ChunkedEntities& body = bodies.back();
  // The head continues the record open before the run, or leads the body.
  if (run.head_groups > 0) {
    if (m_in_record)
      body.chunks.back().tags += run.head_groups;
    else body.lead_tags = true;
  }
  if (run.head_has_group_5 && m_first_handle_pending) {
    m_first_handle_pending = false;
    if (run.head_handle) {
      m_handles.add(*run.head_handle);
      if (!m_block_marker) body.seed.note_first(*run.head_handle);
    }
  }
  if (run.seed.largest_low) body.seed.note_tag(*run.seed.largest_low);
  for (const std::uint64_t h : run.seed.high) body.seed.note_tag(h);
  if (run.seed.largest_first_low) body.seed.note_first(*run.seed.largest_first_low);
  for (const std::uint64_t h : run.seed.first_high) body.seed.note_first(h);
  for (const std::uint64_t h : run.first_handles) m_handles.add(h);
  // Chunks: a new one once the open one has its records, never before a
  // record that continues a sequence.
  const std::size_t n = run.records.size();
  for (std::size_t k = 0; k < n; ++k) {
    const EntitiesRunSummary::Record& record = run.records[k];
    if (body.chunks.empty() || (body.chunks.back().records >= m_chunk_records && !record.sequence_part)) {
      if (!body.chunks.empty()) body.chunks.back().end = record.offset;
      body.chunks.push_back({record.offset, record.offset, 0, 0});
    }
    EntityTextChunk& chunk = body.chunks.back();
    ++chunk.records;
    chunk.tags += (k + 1 < n ? run.records[k + 1].group : run.groups) - record.group;
  }
  body.records += n;
  if (n > 0) {
    m_in_record = true;
    m_first_handle_pending = run.last_first_handle_pending;
    m_block_marker = run.last_block_marker;
  }
}

void EntitiesBodySink::end_body(std::uint64_t end_offset) {
  if (!m_open) open_body();
  if (!bodies.back().chunks.empty()) bodies.back().chunks.back().end = end_offset;
  m_open = false;
  m_batch_run = EntitiesRunSummary();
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
