// The DWG header section as one finished block: the header variables as a bit
// stream inside the section's sentinels, size and CRC; and the fingerprints of
// the AcDs data-store records that decide whether a stored copy may be written
// back unchanged.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <tuple>
#include <utility>
#include <vector>

#include "document/header_variables.h"
#include "entities/acis_data.h"
#include "io/dwg/dwg_stream_writers/merged_writer.h"

namespace kestrand {

// Appends every header variable of the release, in the order the header
// reader takes them back; numbers to the main stream, texts and handles (but
// HANDSEED) to their own streams from AC1021 on.
void write_header_variables(HeaderStreamWriter& writer, DwgVersion version, const HeaderVariables& header);

// Sentinels, the byte length (and a zero word for AC1032, and AC1024/AC1027
// above maintenance 3), the data, CRC-16 from 0xC0C1, the end sentinel and
// eight zero bytes from AC1018 on.
std::vector<std::uint8_t> frame_header_section(DwgVersion version, std::uint8_t maintenance_version,
                                               std::span<const std::uint8_t> data);

// The framed AcDb:Header section of the release.
std::vector<std::uint8_t> write_dwg_header_section(DwgVersion version, const HeaderVariables& header,
                                                   std::uint8_t maintenance_version, CodePage code_page);

// SipHash-1-3 (zero key) of one record's length (8 bytes, little-endian) and
// bytes.
AcisFingerprint data_storage_fingerprint(std::uint64_t handle, std::span<const std::uint8_t> bytes);
// Orders a fingerprint list by handle as signed numbers, equal handles kept in
// their order.
void sort_data_storage_fingerprints(std::vector<AcisFingerprint>& prints);

// The list sorted as above, as the (handle, length, fingerprint) triples a
// document keeps of the records read from its file.
std::vector<std::array<std::uint64_t, 3>> data_storage_layout(std::vector<AcisFingerprint> prints);

// The fingerprint of each record, sorted by handle as signed numbers.
std::vector<AcisFingerprint> data_storage_fingerprints(
    const std::vector<std::pair<std::uint64_t, std::vector<std::uint8_t>>>& records);

}  // namespace kestrand
