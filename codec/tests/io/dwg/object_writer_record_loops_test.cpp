// The entity loop of large blocks and the object loop of the DWG object
// writer: every handle gets one record, queued objects come before the
// ascending remainder.
#include <gtest/gtest.h>

#include <oneapi/tbb/task_arena.h>

#include "io/dwg/dwg_stream_writers/object_writer/object_writer.h"
#include "io/dwg/object_writer_readback.h"

namespace kestrand {
namespace {

ObjectWriterOutput write_document_objects(const CadDocument& document) {
  auto writer = new_object_writer(document);
  EXPECT_TRUE(writer.ok());
  return write_dwg_objects(std::move(writer).value());
}

std::vector<std::uint32_t> offsets_of(const ObjectWriterOutput& output, std::uint64_t handle) {
  std::vector<std::uint32_t> offsets;
  for (const auto& [h, offset] : output.handle_offsets) {
    if (h == handle) offsets.push_back(offset);
  }
  return offsets;
}

std::uint64_t add_line(CadDocument& document, double x) {
  Line line;
  line.start = {x, 0.0, 0.0};
  line.end = {x, 1.0, 0.0};
  return document.push_entity(CadEntity(line));
}

// A run of simple entities long enough for the parallel path that names one
// entity twice, or names an entity an earlier block already wrote, is written
// one by one: the entity gets one record and the section reads back whole.
TEST(ObjectWriterEntityLoop, RepeatedOrWrittenHandleKeepsTheRunSerial) {
  struct Case {
    const char* name;
    bool repeat_in_run;  // else the handle is listed by model space first
  };
  for (const Case c : {Case{"repeated within the run", true}, Case{"written by an earlier block", false}}) {
    SCOPED_TRACE(c.name);
    CadDocument document = new_document();
    document.version = DwgVersion::AC1018;
    BlockRecord* paper = document.block_records.get_mut("*Paper_Space");
    ASSERT_NE(paper, nullptr);
    std::vector<std::uint64_t> run;
    for (int i = 0; i < 1200; ++i) run.push_back(add_line(document, i));
    const std::uint64_t shared = run[3];
    // The repeat sits in another chunk than the first occurrence.
    if (c.repeat_in_run) run[900] = shared;
    paper = document.block_records.get_mut("*Paper_Space");
    paper->entity_handles = run;
    if (!c.repeat_in_run) document.block_records.get_mut("*Model_Space")->entity_handles.push_back(shared);

    for (int threads : {1, 8}) {
      oneapi::tbb::task_arena arena(threads);
      ObjectWriterOutput output;
      arena.execute([&] { output = write_document_objects(document); });
      EXPECT_EQ(offsets_of(output, shared).size(), 1u) << threads << " threads";
    }
    const ReadBack back = write_and_read_back(document, DwgVersion::AC1018);
    EXPECT_EQ(back.outcome.records_skipped, 0u);
    const CadEntity* entity = back.document.entity(shared);
    ASSERT_NE(entity, nullptr);
    EXPECT_TRUE(entity->is<Line>());
  }
}

// The queue drain that opens the object loop writes an entity's extension
// dictionary before the unqueued objects, even those with smaller handles;
// the remainder follows in ascending handle order and a dictionary queued by
// two entities and also in the remainder gets one record.
TEST(ObjectWriterObjectLoop, QueuedObjectsComeBeforeTheAscendingRemainder) {
  CadDocument document = new_document();
  document.version = DwgVersion::AC1018;
  XRecord lone_low;
  lone_low.common.handle = document.take_handle();
  const std::uint64_t low = lone_low.common.handle;
  document.objects.insert(low, lone_low);
  XRecord lone_high;
  lone_high.common.handle = document.take_handle();
  const std::uint64_t high = lone_high.common.handle;
  document.objects.insert(high, lone_high);

  // The root dictionary, queued before any other object, comes first even
  // with the largest handle of all.
  Dictionary root;
  root.common.handle = document.take_handle();
  const std::uint64_t root_handle = root.common.handle;
  document.objects.insert(root_handle, CadObject(root));
  document.header.named_objects_dictionary_handle = root_handle;

  Line line;
  const std::uint64_t first = document.add_entity(CadEntity(line)).value();
  const std::uint64_t second = document.add_entity(CadEntity(line)).value();
  const std::uint64_t dictionary = document.ensure_extension_dictionary(first);
  ASSERT_GT(dictionary, high);
  document.entity_mut(second)->common_mut().extension_dictionary = dictionary;

  const ObjectWriterOutput output = write_document_objects(document);
  const std::vector<std::uint32_t> dictionary_at = offsets_of(output, dictionary);
  const std::vector<std::uint32_t> low_at = offsets_of(output, low);
  const std::vector<std::uint32_t> high_at = offsets_of(output, high);
  ASSERT_EQ(dictionary_at.size(), 1u);
  ASSERT_EQ(low_at.size(), 1u);
  ASSERT_EQ(high_at.size(), 1u);
  EXPECT_LT(dictionary_at[0], low_at[0]);
  EXPECT_LT(low_at[0], high_at[0]);
  const std::vector<std::uint32_t> root_at = offsets_of(output, root_handle);
  ASSERT_EQ(root_at.size(), 1u);
  EXPECT_LT(root_at[0], dictionary_at[0]);
  for (const auto& [handle, offset] : output.handle_offsets) {
    if (handle != root_handle && document.objects.contains(handle)) {
      EXPECT_LT(root_at[0], offset) << handle;
    }
  }
}

}  // namespace
}  // namespace kestrand
