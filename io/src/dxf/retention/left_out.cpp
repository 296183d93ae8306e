// The drawing notice that tells the user how many records the import left
// out because they stood where no reader expects them or could not be read.
#include <fmt/format.h>

#include "dxf/retention/retention_p.h"

namespace vorn::io {

std::optional<std::string> left_out_records_notice(const std::map<std::string, std::uint64_t>& counts) {
  std::uint64_t total = 0;
  std::string places;
  for (const auto& [label, count] : counts) {
    if (count == 0) continue;
    total = total > UINT64_MAX - count ? UINT64_MAX : total + count;
    if (!places.empty()) places += ", ";
    places += label == "(no section)" ? fmt::format("{} outside any section", count)
                                      : fmt::format("{} in {}", count, label);
  }
  if (total == 0) return std::nullopt;
  return fmt::format("DXF: {} {} out of place or unreadable, so {} left out ({}).", total,
                     total == 1 ? "record was" : "records were", total == 1 ? "it was" : "they were", places);
}

}  // namespace vorn::io
