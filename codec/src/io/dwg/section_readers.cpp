/*
 * Builds readers that own a copy of the section bytes, so the caller's span may go away once they
 * are made.
 */
#include "io/dwg/section_readers.h"

#include <limits>
#include <utility>
#include <vector>

namespace kestrand {

BitReader make_bit_reader(std::span<const std::uint8_t> bytes, CodePage code_page, DwgVersionClass version_class,
                          DwgVersion version) {
  return BitReader(make_dwg_bytes(std::vector<std::uint8_t>(bytes.begin(), bytes.end())), version_class, version,
                   code_page);
}

MergedReader make_merged_reader(std::span<const std::uint8_t> bytes, DwgVersion version, std::uint64_t bit_offset,
                                CodePage code_page) {
  BitReader main = make_bit_reader(bytes, code_page, dwg_version_class(version), version);
  // An offset of 13 is moved back by 13 % 8 = 5, to bit 8.
  if (dwg_version_class(version) < 4) {
    // Before AC1021 the stream starts at the whole byte holding the offset.
    bit_offset -= bit_offset % 8;
  }
  // The seek takes a signed offset. Without the cap, an offset above the signed 64-bit maximum
  // would turn negative in the cast.
  const std::uint64_t limit = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  main.seek_bits(static_cast<std::int64_t>(bit_offset > limit ? limit : bit_offset));
  return MergedReader(std::move(main), std::nullopt, std::nullopt);
}

void note_first_error(BitReader& reader, std::string text) { reader.record_error(std::move(text)); }

}  // namespace kestrand
