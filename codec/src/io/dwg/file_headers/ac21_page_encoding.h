// The coding of AC1021 pages: data pages (compressed and Reed-Solomon
// interleaved, or kept readable with their parity after them) and system
// pages (the payload repeated before the coding).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace kestrand {

struct Ac21EncodedPage {
  std::vector<std::uint8_t> bytes;  // what the file holds for the page
  std::uint64_t original_size = 0;
  std::uint64_t stored_size = 0;  // the bytes protected: compressed or the piece itself
  std::uint64_t checksum = 0;
  std::uint64_t crc = 0;
};

// Encoding 1 keeps the piece readable with four parity bytes per block after
// it; any other encoding compresses (unless told not to) and interleaves.
Ac21EncodedPage encode_ac21_page_chunk(std::span<const std::uint8_t> piece, std::uint64_t encoding,
                                   bool store_uncompressed);

struct Ac21EncodedSystemPage {
  std::vector<std::uint8_t> bytes;
  std::uint64_t stored_size = 0;
  std::uint64_t uncompressed_size = 0;
  std::uint64_t stored_crc = 0;
  std::uint64_t uncompressed_crc = 0;
  std::uint64_t repeat_count = 0;
};

// The section map or page map payload coded for a page of page_size bytes.
Ac21EncodedSystemPage encode_ac21_system_page(std::uint64_t crc_seed, std::span<const std::uint8_t> payload,
                                          std::uint64_t page_size);

}  // namespace kestrand
