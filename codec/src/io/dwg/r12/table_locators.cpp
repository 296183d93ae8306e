#include "io/dwg/r12/table_locators.h"

#include <algorithm>

namespace kestrand {

R12SectionMap collect_r12_table_locators(std::span<const R12TableDescriptor> descriptors) {
  // A descriptor past the ten names has no name to be found under, so it is left
  // out rather than read past the name table.
  const std::size_t count = std::min(descriptors.size(), kR12TableNames.size());
  R12SectionMap map;
  map.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const R12TableDescriptor& descriptor = descriptors[i];
    // Formed in 64 bits: 65535 x 65535 does not fit the 32-bit offset type.
    const std::uint64_t length = std::uint64_t{descriptor.entry_size} * descriptor.entry_count;
    map.insert_or_assign(std::string(kR12TableNames[i]), R12TableLocator{descriptor.offset, length});
  }
  return map;
}

}  // namespace kestrand
