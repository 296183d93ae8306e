// AC1021 (R2007) pages: their geometry in 255-byte Reed-Solomon code words,
// reading the interleaved data back (parity is not checked), the encoder and
// interleaver the writer uses, and the 0x110-byte file-header metadata block.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "core/cad_error.h"

namespace kestrand {

inline constexpr std::uint64_t kAc21SystemBlockData = 239;
inline constexpr std::uint64_t kAc21DataBlockData = 251;
inline constexpr std::uint16_t kAc21SystemPolynomial = 0x169;
inline constexpr std::uint16_t kAc21DataPolynomial = 0x11D;

struct Ac21PageLayout {
  std::uint64_t total = 0;        // data bytes the page carries
  std::uint64_t block_count = 0;  // code words
  std::uint64_t coded_size = 0;   // bytes on disk
  friend bool operator==(const Ac21PageLayout&, const Ac21PageLayout&) = default;
};

CadResult<Ac21PageLayout> ac21_page_layout(std::uint64_t compressed_size, std::uint64_t factor,
                                           std::uint64_t block_data);

// The page's plain bytes from its block_count × 255 coded bytes: the data part
// of every code word, then decompressed unless both sizes are equal.
std::vector<std::uint8_t> read_ac21_page_data(std::span<const std::uint8_t> coded, std::uint64_t total,
                                              std::uint64_t block_count, std::uint64_t block_data,
                                              std::uint64_t compressed_size, std::uint64_t decompressed_size);

// As read_ac21_page_data, but only what the coded bytes given can yield: data
// past the last coded byte are missing rather than zeros, so the result may be
// shorter than the page's sizes declare (an empty page when no coded byte is
// given). The section reader uses it to let missing pages cost no memory.
std::vector<std::uint8_t> read_ac21_page_bytes(std::span<const std::uint8_t> coded, std::uint64_t total,
                                               std::uint64_t block_count, std::uint64_t block_data,
                                               std::uint64_t compressed_size, std::uint64_t decompressed_size);

// Encodes `factor` code words of block_data data bytes each and writes them
// interleaved into out (exactly factor × 255 bytes).
void reed_solomon_interleave(std::span<const std::uint8_t> data, std::span<std::uint8_t> out, std::uint64_t factor,
                             std::uint64_t block_data, std::uint16_t field_polynomial);

// The 0x110-byte metadata block of the AC1021 file header: 34 little-endian
// 64-bit fields kept as the raw bytes.
class Ac21Metadata {
 public:
  static constexpr std::size_t kSize = 0x110;
  static CadResult<Ac21Metadata> from_bytes(std::span<const std::uint8_t> bytes);
  std::vector<std::uint8_t> to_bytes() const { return {bytes_.begin(), bytes_.end()}; }

  std::uint64_t field(std::size_t offset) const;
  void set_field(std::size_t offset, std::uint64_t value);

  std::uint64_t header_size() const { return field(0); }
  std::uint64_t file_size() const { return field(8); }
  std::uint64_t pages_map_crc_compressed() const { return field(16); }
  std::uint64_t pages_map_correction_factor() const { return field(24); }
  std::uint64_t pages_map_crc_seed() const { return field(32); }
  std::uint64_t pages_map2_offset() const { return field(40); }
  std::uint64_t pages_map2_id() const { return field(48); }
  std::uint64_t pages_map_offset() const { return field(56); }
  std::uint64_t pages_map_id() const { return field(64); }
  std::uint64_t header2_offset() const { return field(72); }
  std::uint64_t pages_map_size_compressed() const { return field(80); }
  std::uint64_t pages_map_size_uncompressed() const { return field(88); }
  std::uint64_t pages_amount() const { return field(96); }
  std::uint64_t pages_max_id() const { return field(104); }
  std::uint64_t pages_map_crc_uncompressed() const { return field(128); }
  std::uint64_t sections_amount() const { return field(160); }
  std::uint64_t sections_map_crc_uncompressed() const { return field(168); }
  std::uint64_t sections_map_size_compressed() const { return field(176); }
  std::uint64_t sections_map2_id() const { return field(184); }
  std::uint64_t sections_map_id() const { return field(192); }
  std::uint64_t sections_map_size_uncompressed() const { return field(200); }
  std::uint64_t sections_map_crc_compressed() const { return field(208); }
  std::uint64_t sections_map_correction_factor() const { return field(216); }
  std::uint64_t sections_map_crc_seed() const { return field(224); }
  std::uint64_t stream_version() const { return field(232); }
  std::uint64_t crc_seed() const { return field(240); }
  std::uint64_t crc_seed_encoded() const { return field(248); }
  std::uint64_t random_seed() const { return field(256); }
  std::uint64_t header_crc64() const { return field(264); }

 private:
  std::array<std::uint8_t, kSize> bytes_{};
};

// Page payloads of an R2007 section as its loader hands them on: bytes to use
// as they are, bytes as read from the file (interleaved, possibly compressed)
// with their layout and sizes, or why reading the page failed.
struct PageReady {
  std::vector<std::uint8_t> bytes;
};
struct PageRaw {
  std::vector<std::uint8_t> bytes;
  std::uint64_t decoded_size = 0;
  std::uint64_t block_count = 0;
  std::uint64_t compressed_size = 0;
  std::uint64_t uncompressed_size = 0;
};
struct PageFailed {
  std::string text;
};

struct Ac21Page {
  std::uint64_t page_number = 0;
  std::uint64_t page_size = 0;
  std::variant<PageReady, PageRaw, PageFailed> payload;
};

// One decoded page: its number and size and its bytes, or the failure text.
struct Ac21DecodedPage {
  std::uint64_t page_number = 0;
  std::uint64_t page_size = 0;
  std::vector<std::uint8_t> bytes;
  std::optional<std::string> failure;
};

// Every page on the worker pool, the results in the order of the pages: ready
// bytes unchanged, raw bytes through read_ac21_page_bytes (the raw buffer
// released afterwards), failures passed through with their text.
std::vector<Ac21DecodedPage> decode_ac21_pages(std::vector<Ac21Page> pages, std::uint64_t data_bytes_per_block);

}  // namespace kestrand
