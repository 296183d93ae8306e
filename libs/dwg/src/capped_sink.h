// The in-memory output of a DWG-to-DXF conversion with a byte limit. A write
// that would pass the limit fails as a whole and trips the sink; every later
// non-empty write fails too, so the text is cut at a clean point.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "kestrand/io/dxf/writer/group_writer.h"

namespace vorn::dwg {

inline constexpr std::string_view kSizeLimitReached = "DXF size limit reached";

struct CappedSink {
  std::vector<std::uint8_t> buffer;
  std::uint64_t limit = 0;
  bool limit_hit = false;

  // Appends all bytes, or none and fails with the I/O error kSizeLimitReached
  // (no operating-system code, so a writer that retries interrupted writes
  // passes it up).
  kestrand::CadResult<void> write_all(std::span<const std::uint8_t> bytes);
  kestrand::CadResult<void> write_all(std::string_view text) {
    return write_all(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  }
};

// The DXF writer's streamed output into a capped sink: each chunk the writer
// hands over goes through `write_all`, so the DXF text is held only once, in
// the sink's buffer, and the write stops at the first chunk past the limit.
class CappedDxfOutput final : public kestrand::DxfOutputSink {
 public:
  explicit CappedDxfOutput(CappedSink& sink) : m_sink(sink) {}

  // An I/O error with kSizeLimitReached when the sink refuses the chunk.
  kestrand::CadResult<void> write(std::string_view bytes) override;
  // Drops what was written, for a document writer that starts its output
  // again with a raised handle seed; not a write, so the limit rules stay.
  bool restart() override;

 private:
  CappedSink& m_sink;
};

}  // namespace vorn::dwg
