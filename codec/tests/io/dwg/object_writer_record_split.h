// Test support: a written document read back, and one written record split
// into its streams by the DWG reader and read up to the end of its common
// object data, so that a test can read the record's own fields.
#pragma once

#include <gtest/gtest.h>

#include <utility>

#include "io/dwg/dwg_stream_readers/common_data.h"
#include "io/dwg/dwg_stream_readers/object_reader.h"
#include "io/dwg/object_writer_readback.h"

namespace kestrand {

// The written record of a handle, split into its streams by the DWG reader
// and read up to the end of its common object data.
struct WrittenRecord {
  std::uint16_t type_code = 0;
  ObjectCommonData common;
  MergedReader body;
};

inline WrittenRecord split_written_record(const ReadBack& back, const CadDocument& document, DwgVersion target,
                                         std::uint64_t handle) {
  DwgClassMap classes;
  for (const DxfClass& c : document.classes.classes) classes[static_cast<std::uint16_t>(c.class_number)] = c;
  auto reader = DwgObjectReader::create(make_dwg_bytes(back.output.object_data), target, std::move(classes));
  EXPECT_TRUE(reader.ok());
  WrittenRecord out;
  for (const auto& [written, offset] : back.output.handle_offsets) {
    if (written != handle) continue;
    auto streams = read_object_record_at(reader.value(), offset);
    EXPECT_TRUE(streams.ok());
    if (!streams.ok()) return out;
    out.type_code = streams.value().type_code;
    out.body = std::move(streams.value().reader);
    out.common = read_object_common_data(reader.value(), out.body, out.type_code);
    return out;
  }
  ADD_FAILURE() << "no record for 0x" << std::hex << handle;
  return out;
}

inline ReadBack read_back_with_no_failure(const CadDocument& document, DwgVersion target) {
  ReadBack back = write_and_read_back(document, target);
  EXPECT_EQ(back.outcome.records_skipped, 0u);
  for (const ReaderDiagnostic& issue : back.outcome.issues.entries) ADD_FAILURE() << issue.code << ": " << issue.message;
  return back;
}

inline std::uint64_t insert_test_object(CadDocument& document, CadObject object) {
  const std::uint64_t handle = document.take_handle();
  object.set_handle(handle);
  object.set_owner(document.header.named_objects_dictionary_handle);
  document.objects.insert(handle, std::move(object));
  return handle;
}

// A reference read from the handle stream with the code it was written with.
inline std::pair<std::uint8_t, std::uint64_t> read_coded_reference(WrittenRecord& record, std::uint64_t own) {
  std::uint8_t code = 0xFF;
  const std::uint64_t handle = MergedReader::read_handle_in(record.body.handle_source(), own, code);
  return {code, handle};
}

}  // namespace kestrand
