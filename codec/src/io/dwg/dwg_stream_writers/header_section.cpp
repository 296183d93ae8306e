/*
 * Turns header variables into a framed section and data-store records into comparable
 * fingerprints. On the first path the stream writer collects the fields, is consumed into bytes,
 * and those are framed with their length and CRC. The second path is independent of it: records
 * are hashed one by one, and the list functions share one sort, so that lists from either source
 * line up entry by entry.
 */
#include "io/dwg/dwg_stream_writers/header_section.h"

#include <algorithm>
#include <bit>

#include "core/siphash.h"
#include "io/dwg/dwg_crc.h"

namespace kestrand {

std::vector<std::uint8_t> frame_header_section(DwgVersion version, std::uint8_t maintenance_version,
                                               std::span<const std::uint8_t> data) {
  static constexpr std::uint8_t kStart[16] = {0xCF, 0x7B, 0x1F, 0x23, 0xFD, 0xDE, 0x38, 0xA9,
                                              0x5F, 0x7C, 0x68, 0xB8, 0x4E, 0x6D, 0x33, 0x5F};
  static constexpr std::uint8_t kEnd[16] = {0x30, 0x84, 0xE0, 0xDC, 0x02, 0x21, 0xC7, 0x56,
                                            0xA0, 0x83, 0x97, 0x47, 0xB1, 0x92, 0xCC, 0xA0};
  const bool zero_word = version == DwgVersion::AC1032 ||
                         ((version == DwgVersion::AC1024 || version == DwgVersion::AC1027) && maintenance_version > 3);
  std::vector<std::uint8_t> out(std::begin(kStart), std::end(kStart));
  out.reserve(data.size() + 66);
  // Counts the variable data alone, without the zero word that may come next.
  const auto size = static_cast<std::uint32_t>(data.size());
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(size >> (8 * i)));
  if (zero_word) out.insert(out.end(), 4, 0);
  out.insert(out.end(), data.begin(), data.end());
  // Skips the 16 bytes of the start sentinel, so the CRC covers the length, the optional zero word
  // and the data.
  const std::uint16_t crc = dwg_crc16(std::span(out).subspan(16), 0xC0C1);
  out.push_back(static_cast<std::uint8_t>(crc));
  out.push_back(static_cast<std::uint8_t>(crc >> 8));
  out.insert(out.end(), std::begin(kEnd), std::end(kEnd));
  if (version_at_least(version, DwgVersion::AC1018)) out.insert(out.end(), 8, 0);
  return out;
}

std::vector<std::uint8_t> write_dwg_header_section(DwgVersion version, const HeaderVariables& header,
                                                   std::uint8_t maintenance_version, CodePage code_page) {
  HeaderStreamWriter writer(version, code_page);
  write_header_variables(writer, version, header);
  // into_bytes consumes the writer, so every variable has to be written before this point.
  const std::vector<std::uint8_t> data = std::move(writer).into_bytes();
  return frame_header_section(version, maintenance_version, data);
}

// The handle is kept beside the digest but not hashed, so equal bytes under different handles give
// equal digests.
AcisFingerprint data_storage_fingerprint(std::uint64_t handle, std::span<const std::uint8_t> bytes) {
  std::vector<std::uint8_t> message;
  message.reserve(8 + bytes.size());
  const std::uint64_t length = bytes.size();
  for (int i = 0; i < 8; ++i) message.push_back(static_cast<std::uint8_t>(length >> (8 * i)));
  message.insert(message.end(), bytes.begin(), bytes.end());
  return {handle, length, siphash13(0, 0, message)};
}

void sort_data_storage_fingerprints(std::vector<AcisFingerprint>& prints) {
  std::stable_sort(prints.begin(), prints.end(), [](const AcisFingerprint& a, const AcisFingerprint& b) {
    // Signed comparison puts handles with the top bit set first: 0x8000000000000000 sorts ahead of
    // 1.
    return static_cast<std::int64_t>(a.handle) < static_cast<std::int64_t>(b.handle);
  });
}

// Takes the list by value, so the sort leaves the caller's order alone.
std::vector<std::array<std::uint64_t, 3>> data_storage_layout(std::vector<AcisFingerprint> prints) {
  sort_data_storage_fingerprints(prints);
  std::vector<std::array<std::uint64_t, 3>> layout;
  layout.reserve(prints.size());
  for (const AcisFingerprint& print : prints) layout.push_back({print.handle, print.length, print.digest});
  return layout;
}

std::vector<AcisFingerprint> data_storage_fingerprints(
    const std::vector<std::pair<std::uint64_t, std::vector<std::uint8_t>>>& records) {
  std::vector<AcisFingerprint> out;
  out.reserve(records.size());
  for (const auto& [handle, bytes] : records) out.push_back(data_storage_fingerprint(handle, bytes));
  sort_data_storage_fingerprints(out);
  return out;
}

}  // namespace kestrand
