// The compressed stream of AC1021 (R2007) files, for the file-header
// metadata, the system pages and the data pages of compressed sections: a
// 3-byte hash with chained candidates (64 at most), greedy matching and a
// look-ahead of up to seven bytes after a reference before a literal run.
#pragma once

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace kestrand {

std::vector<std::uint8_t> compress_ac21(std::span<const std::uint8_t> input);

// The 2 to 5 bytes of a reference; the low three bits of the last byte are 0.
// With `after_reference` form B (whose first byte looks like a literal
// length) is replaced by form D.
std::vector<std::uint8_t> encode_ac21_match(std::uint32_t length, std::uint32_t distance, bool after_reference = false);

class Ac21Compressor {
 public:
  explicit Ac21Compressor(std::span<const std::uint8_t> input);

  void insert(std::size_t p);
  // (length, distance), length 0 when there is no match of 3 bytes or more.
  std::pair<std::uint32_t, std::uint32_t> find_match(std::size_t p) const;
  void write_literal_length(std::size_t length);
  // Whole 32-byte blocks with their quarters reversed, then the remainder in its row.
  void write_literal_run(std::size_t p, std::size_t length);
  // 1 to 31 bytes placed by the row of their count.
  void write_short_literals(std::size_t p, std::size_t count);
  void write_match(std::uint32_t length, std::uint32_t distance, bool after_reference);
  std::vector<std::uint8_t> compress();

 private:
  std::uint32_t hash(std::size_t p) const;

  std::span<const std::uint8_t> input_;
  std::vector<std::int32_t> heads_;
  std::vector<std::int32_t> links_;
  std::vector<std::uint8_t> output_;
};

}  // namespace kestrand
