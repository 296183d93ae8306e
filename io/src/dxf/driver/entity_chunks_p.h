// The ENTITIES sections of a text DXF read in chunks: while the file is
// tokenized, each ENTITIES body is only split into groups and summed up
// (record handles, the handle seed's facts, chunk boundaries in the text);
// the entity pass tokenizes each chunk on a worker thread, converts it,
// files it and lets it go, so a large drawing never holds all its tags and
// its entities are tokenized once, in parallel.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "dxf/driver/handle_seed_p.h"
#include "dxf/driver/handle_sets_p.h"
#include "vorn/dxf/reader.h"
#include "vorn/dxf/sections.h"

namespace vorn::io {

// A run of whole records in the decoded text: from the code line of its first
// record to the code line of the next chunk's first record (or the body's end).
struct EntityTextChunk {
  std::uint64_t begin = 0;
  std::uint64_t end = 0;
  std::uint64_t records = 0;
  std::uint64_t tags = 0;
};

// What one ENTITIES section read as text leaves for the passes.
struct ChunkedEntities {
  std::vector<EntityTextChunk> chunks;
  std::uint64_t records = 0;
  bool lead_tags = false;  // tags before its first record
  HandleSeedFacts seed;
};

// What a run of groups of an ENTITIES body holds for the sink, summed up on
// its own (on a worker thread for a large text) and taken in file order.
struct EntitiesRunSummary {
  struct Record {
    std::uint64_t offset = 0;  // of its group-0 code line
    std::uint64_t group = 0;   // index of its group 0 in the run
    bool sequence_part = false;
  };
  std::uint64_t groups = 0;
  std::uint64_t head_groups = 0;  // groups before the run's first record
  // The first group 5 before the run's first record (and whether it names a
  // handle): the first handle of the record open where the run starts.
  bool head_has_group_5 = false;
  std::optional<std::uint64_t> head_handle;
  std::vector<Record> records;
  // The first group-5 handle of each record of the run that has one.
  std::vector<std::uint64_t> first_handles;
  // Seed facts of the run's own groups (the head's first handle is left out
  // of note_first: whether it counts depends on the record before the run).
  HandleSeedFacts seed;
  // Of the run's last record: still waiting for its first group 5, a BLOCK or ENDBLK.
  bool last_first_handle_pending = false;
  bool last_block_marker = false;

  // Starts an empty run.
  void clear();
  // Sums up the next groups of the run.
  void add(std::span<const dxf::DxfRawGroup> run);
};

// Sums up each ENTITIES body the tag reader hands over: chunks cut every
// `chunk_records` records where no sequence continues, the first group-5
// handle of every record added to `entities_handles`. Batches are summed up
// and taken as runs are, so both paths give the same result.
class EntitiesBodySink final : public dxf::DxfBodySink {
 public:
  EntitiesBodySink(std::size_t chunk_records, SortedHandleSet& entities_handles)
      : m_chunk_records(chunk_records == 0 ? 1 : chunk_records), m_handles(entities_handles) {}

  void batch(std::span<const dxf::DxfRawGroup> groups) override;
  void end_body(std::uint64_t end_offset) override;
  bool sums_up_runs() const override { return true; }
  void prepare_runs(std::size_t slots) override { m_runs = std::vector<EntitiesRunSummary>(slots); }
  void sum_up_run(std::size_t slot, std::span<const dxf::DxfRawGroup> groups, bool continued) override {
    if (!continued) m_runs[slot].clear();
    m_runs[slot].add(groups);
  }
  void take_run(std::size_t slot) override { take(m_runs[slot]); }

  // One per ENTITIES section of the file, in file order.
  std::vector<ChunkedEntities> bodies;

 private:
  void open_body();
  void take(const EntitiesRunSummary& run);

  std::size_t m_chunk_records;
  SortedHandleSet& m_handles;
  std::vector<EntitiesRunSummary> m_runs;
  EntitiesRunSummary m_batch_run;
  bool m_open = false;
  bool m_in_record = false;
  bool m_first_handle_pending = false;
  bool m_block_marker = false;
};

// The tags and records of one chunk of `text`.
void load_entity_text_chunk(std::string_view text, const EntityTextChunk& chunk, std::vector<dxf::DxfTag>& tags,
                            std::vector<dxf::DxfRecordView>& records);

}  // namespace vorn::io
