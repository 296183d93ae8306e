// Feeds arbitrary bytes to the AC1009 table reader as a whole file. The first
// 100 bytes are read as the ten table descriptors, laid out as in the file
// header (entry size, entry count, flags, offset); byte 100 picks the code
// page. Offsets count from the start of the input, so a seed can describe
// tables that lie behind its own descriptors.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "io/dwg/r12/table_locators.h"
#include "io/dwg/r12/table_sections.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr std::size_t kDescriptorBytes = 10 * kestrand::kR12TableCount;
  if (size < kDescriptorBytes + 1 || size > (1u << 20)) return 0;
  std::array<kestrand::R12TableDescriptor, kestrand::kR12TableCount> descriptors{};
  for (std::size_t i = 0; i < descriptors.size(); ++i) {
    const std::uint8_t* p = data + 10 * i;
    descriptors[i].entry_size = static_cast<std::uint16_t>(p[0] | (p[1] << 8));
    descriptors[i].entry_count = static_cast<std::uint16_t>(p[2] | (p[3] << 8));
    descriptors[i].flags = static_cast<std::uint16_t>(p[4] | (p[5] << 8));
    descriptors[i].offset = static_cast<std::uint32_t>(p[6] | (p[7] << 8) | (p[8] << 16)) |
                            (static_cast<std::uint32_t>(p[9]) << 24);
  }
  constexpr std::string_view kCodePages[] = {"ANSI_1252", "ANSI_932", "utf-8", "DOS437", "nonsense"};
  const std::string_view code_page = kCodePages[data[kDescriptorBytes] % std::size(kCodePages)];
  (void)kestrand::collect_r12_table_locators(descriptors);
  (void)kestrand::read_r12_tables(std::span<const std::uint8_t>(data, size), descriptors, code_page);
  return 0;
}
