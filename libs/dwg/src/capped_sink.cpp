/*
 * Checks each chunk against the limit before copying it, so a refused chunk leaves the buffer as
 * it was.
 */
#include "capped_sink.h"

#include <string>

namespace vorn::dwg {

namespace {

kestrand::CadError size_limit_reached() { return kestrand::CadError::io(std::string(kSizeLimitReached)); }

}  // namespace

kestrand::CadResult<void> CappedSink::write_all(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return {};
  // L + n > limit, written so that the sum cannot wrap.
  if (bytes.size() > limit || buffer.size() > limit - bytes.size()) {
    limit_hit = true;
    return size_limit_reached();
  }
  if (limit_hit) return size_limit_reached();
  buffer.insert(buffer.end(), bytes.begin(), bytes.end());
  return {};
}

kestrand::CadResult<void> CappedDxfOutput::write(std::string_view bytes) { return m_sink.write_all(bytes); }

bool CappedDxfOutput::restart() {
  m_sink.buffer.clear();
  return true;
}

}  // namespace vorn::dwg
