#include "capped_sink.h"

#include <string>

namespace vorn::dwg {

bool CappedSink::write_all(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return true;
  if (bytes.size() > limit || buffer.size() > limit - bytes.size()) {
    limit_hit = true;
    return false;
  }
  if (limit_hit) return false;
  buffer.insert(buffer.end(), bytes.begin(), bytes.end());
  return true;
}

kestrand::CadResult<void> CappedDxfOutput::write(std::string_view bytes) {
  if (!m_sink.write_all(bytes)) return kestrand::CadError::io(std::string(kSizeLimitReached));
  return {};
}

bool CappedDxfOutput::restart() {
  m_sink.buffer.clear();
  return true;
}

}  // namespace vorn::dwg
