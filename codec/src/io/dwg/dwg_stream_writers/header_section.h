// The DWG header section as one finished block: the header variables as a bit
// stream inside the section's sentinels, size and CRC; and the fingerprints of
// the AcDs data-store records that decide whether a stored copy may be written
// back unchanged.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <tuple>
#include <utility>
#include <vector>

#include "document/header_variables.h"
#include "io/dwg/dwg_stream_writers/merged_writer.h"

namespace kestrand {

// Writes every header variable of the version through the header streams.
using HeaderVariableWriter = std::function<void(HeaderStreamWriter&, DwgVersion, const HeaderVariables&)>;

// Stand-in until the DWG writer's header-variable emitter exists: writes nothing.
HeaderVariableWriter placeholder_write_header_variables();

// Sentinels, the byte length (and a zero word for AC1032, and AC1024/AC1027
// above maintenance 3), the data, CRC-16 from 0xC0C1, the end sentinel and
// eight zero bytes from AC1018 on.
std::vector<std::uint8_t> frame_header_section(DwgVersion version, std::uint8_t maintenance_version,
                                               std::span<const std::uint8_t> data);

std::vector<std::uint8_t> write_dwg_header_section(DwgVersion version, const HeaderVariables& header,
                                                   std::uint8_t maintenance_version, CodePage code_page,
                                                   const HeaderVariableWriter& write_variables);

struct DataStoreFingerprint {
  std::uint64_t handle = 0;
  std::uint64_t length = 0;
  std::uint64_t hash = 0;
  friend bool operator==(const DataStoreFingerprint&, const DataStoreFingerprint&) = default;
};

// SipHash-1-3 (zero key) of each record's length (8 bytes, little-endian) and
// bytes, sorted by handle as signed numbers.
std::vector<DataStoreFingerprint> data_storage_fingerprints(
    const std::vector<std::pair<std::uint64_t, std::vector<std::uint8_t>>>& records);

// SipHash-1-3 with a 128-bit key (k0, k1) over the bytes.
std::uint64_t siphash13(std::uint64_t k0, std::uint64_t k1, std::span<const std::uint8_t> bytes);

}  // namespace kestrand
