// Record bytes kept by the failsafe reader, framed again as they stood in the
// file and opened with the codec's object reader, so that a later step can
// read their streams once more.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>

#include "kestrand/document/dwg_version.h"
#include "kestrand/io/dwg/dwg_stream_readers/object_reader.h"

namespace vorn::dwg {

// The drawing-format version code of a release; none for AC1009 and unknown.
std::optional<std::int32_t> proxy_version_code(kestrand::DwgVersion version);

// The object reader of the frame and the record's streams.
struct ReopenedRecord {
  kestrand::DwgObjectReader reader;
  kestrand::DwgRecordStreams streams;
};

// Frames the record: its size as a modular short, from AC1024 on its
// handle-stream size in bits as a modular char, then the bytes; opens the
// frame with an object reader for the release (no classes) and splits the
// record at offset 0. The error is the codec's.
kestrand::CadResult<ReopenedRecord> reopen_kept_record(std::span<const std::uint8_t> bytes,
                                                                   std::uint64_t handle_stream_bits,
                                                                   kestrand::DwgVersion version);

// Bits of the record's text stream as the split set it up: 0 without one,
// when a boundary is unknown, or when the end lies before the start.
std::uint64_t text_stream_bits(kestrand::MergedReader& record);

}  // namespace vorn::dwg
