#include "capped_sink.h"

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

}  // namespace vorn::dwg
