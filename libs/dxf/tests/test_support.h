// Small helpers shared by the tag reader's tests.
#pragma once

#include <gtest/gtest.h>

#include <oneapi/tbb/task_arena.h>

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vorn/dxf/reader.h"

namespace vorn::dxf::testing {

inline constexpr std::uint64_t kNoLimit = 1'000'000;

inline std::vector<DxfTag> read_ok(std::string_view data, std::uint64_t limit = kNoLimit) {
  auto result = read_dxf_tags(data, limit);
  EXPECT_TRUE(result.ok()) << (result.ok() ? std::string() : result.error().fmt());
  if (!result.ok()) return {};
  return std::move(result).value();
}

inline std::string read_error(std::string_view data, std::uint64_t limit = kNoLimit) {
  auto result = read_dxf_tags(data, limit);
  EXPECT_FALSE(result.ok());
  if (result.ok()) return {};
  return result.error().fmt();
}

inline DxfTag text(std::int32_t code, std::string value) { return DxfTag{DxfValue::from_text(std::move(value)), code}; }
inline DxfTag real(std::int32_t code, double value) { return DxfTag{DxfValue::from_real(value), code}; }
inline DxfTag integer(std::int32_t code, std::int64_t value) { return DxfTag{DxfValue::from_int(value), code}; }
inline DxfTag boolean(std::int32_t code, bool value) { return DxfTag{DxfValue::from_bool(value), code}; }
inline DxfTag hex(std::int32_t code, std::string digits) { return DxfTag{DxfValue::from_hex(std::move(digits)), code}; }

// Records every call a deferring read makes on its sink.
struct RecordingBodySink final : DxfBodySink {
  struct Group {
    std::string value;
    std::uint64_t offset = 0;
    std::int32_t code = 0;
    bool batch_start = false;
    bool operator==(const Group&) const = default;
  };
  std::vector<Group> groups;
  std::vector<std::uint64_t> ends;
  void batch(std::span<const DxfRawGroup> batch) override {
    for (const DxfRawGroup& group : batch)
      groups.push_back({std::string(group.value), group.offset, group.code, &group == batch.data()});
  }
  void end_body(std::uint64_t end_offset) override { ends.push_back(end_offset); }
};

// Like RecordingBodySink, but has the reader sum up runs of groups on worker
// threads: each slot keeps a copy of its run, appended when taken. Batch
// starts are not recorded, as runs and batches need not hold whole records.
struct SummingBodySink final : DxfBodySink {
  std::vector<RecordingBodySink::Group> groups;
  std::vector<std::uint64_t> ends;
  std::vector<std::vector<RecordingBodySink::Group>> slots;
  std::size_t runs_taken = 0;
  void batch(std::span<const DxfRawGroup> batch) override { append(batch, groups); }
  void end_body(std::uint64_t end_offset) override { ends.push_back(end_offset); }
  bool sums_up_runs() const override { return true; }
  void prepare_runs(std::size_t count) override { slots.resize(count); }
  void sum_up_run(std::size_t slot, std::span<const DxfRawGroup> run, bool continued) override {
    if (!continued) slots.at(slot).clear();
    append(run, slots.at(slot));
  }
  void take_run(std::size_t slot) override {
    groups.insert(groups.end(), slots.at(slot).begin(), slots[slot].end());
    ++runs_taken;
  }
  static void append(std::span<const DxfRawGroup> from, std::vector<RecordingBodySink::Group>& to) {
    for (const DxfRawGroup& group : from)
      to.push_back({std::string(group.value), group.offset, group.code, false});
  }
};

// The groups a sink saw, without the batch starts.
inline std::vector<RecordingBodySink::Group> groups_without_batch_starts(
    std::vector<RecordingBodySink::Group> groups) {
  for (auto& group : groups) group.batch_start = false;
  return groups;
}

// Reads `file` deferring ENTITIES serially and in parts of `part_bytes` bytes
// on `threads` worker threads (as many parts to a window), and expects the same tags, sink calls and error;
// and the same pair count counted in parts.
inline void expect_parted_read_is_serial(std::string_view file, std::size_t part_bytes, std::uint64_t limit,
                                         const std::string& label, int threads = 4) {
  RecordingBodySink serial_sink;
  auto serial = read_dxf_tags_deferring(file, limit, "ENTITIES", serial_sink, SIZE_MAX, part_bytes);
  RecordingBodySink parted_sink;
  tbb::task_arena arena(threads);
  auto parted = arena.execute(
      [&] { return read_dxf_tags_deferring(file, limit, "ENTITIES", parted_sink, 0, part_bytes); });
  const std::uint64_t pairs = count_dxf_pairs(file);
  const std::uint64_t pairs_in_parts = arena.execute([&] { return count_dxf_pairs(file, part_bytes); });
  EXPECT_EQ(pairs_in_parts, pairs) << label << " pairs counted in parts of " << part_bytes;
  // A sink that sums up runs on the workers sees the same groups.
  SummingBodySink summing_sink;
  auto summed = arena.execute(
      [&] { return read_dxf_tags_deferring(file, limit, "ENTITIES", summing_sink, 0, part_bytes); });
  ASSERT_EQ(serial.ok(), parted.ok()) << label << " parts of " << part_bytes;
  ASSERT_EQ(serial.ok(), summed.ok()) << label << " summed up in parts of " << part_bytes;
  if (!serial.ok()) {
    EXPECT_EQ(parted.error().fmt(), serial.error().fmt()) << label << " parts of " << part_bytes;
    EXPECT_EQ(summed.error().fmt(), serial.error().fmt()) << label << " summed up in parts of " << part_bytes;
    return;
  }
  EXPECT_TRUE(parted->tags == serial->tags) << label << " parts of " << part_bytes;
  EXPECT_TRUE(parted_sink.groups == serial_sink.groups) << label << " parts of " << part_bytes;
  EXPECT_EQ(parted_sink.ends, serial_sink.ends) << label << " parts of " << part_bytes;

  EXPECT_TRUE(summed->tags == serial->tags) << label << " summed up in parts of " << part_bytes;
  EXPECT_TRUE(summing_sink.groups == groups_without_batch_starts(serial_sink.groups))
      << label << " summed up in parts of " << part_bytes;
  EXPECT_EQ(summing_sink.ends, serial_sink.ends) << label << " summed up in parts of " << part_bytes;
}

}  // namespace vorn::dxf::testing
