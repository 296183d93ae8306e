/*
 * Computes the check values over a reordered copy of the input. The two CRCs run a byte at a time
 * through tables built at compile time, one shifting left and one right; the metadata and page
 * checks wrap them with their own start values. Reordering works on the span passed in, so cutting
 * data at a place that is not a multiple of 8 changes the byte order and with it the result.
 */
#include "io/dwg/crc/ac21_checks.h"

#include <array>
#include <cstdio>
#include <cstdlib>

namespace kestrand {

namespace {

constexpr std::uint64_t kLcgMultiplier = 214013;
constexpr std::uint64_t kLcgIncrement = 2531011;

constexpr std::array<std::uint64_t, 256> make_normal_table() {
  std::array<std::uint64_t, 256> table{};
  for (std::uint64_t i = 0; i < 256; ++i) {
    std::uint64_t r = i << 56;
    // A set top bit is shifted out and replaced by the polynomial. For i = 1 that happens only at
    // the eighth shift, so entry 1 is the polynomial itself, as the assertion below checks.
    for (int bit = 0; bit < 8; ++bit) r = (r & (1ull << 63)) ? (r << 1) ^ 0x42F0E1EBA9EA3693ull : r << 1;
    table[i] = r;
  }
  return table;
}

constexpr std::array<std::uint64_t, 256> make_reflected_table() {
  std::array<std::uint64_t, 256> table{};
  for (std::uint64_t i = 0; i < 256; ++i) {
    std::uint64_t r = i;
    // The mirror image of the other table: here the bit of i = 128 reaches the low end at the
    // eighth step, which makes entry 128 the constant.
    for (int bit = 0; bit < 8; ++bit) r = (r & 1) ? (r >> 1) ^ 0x95AC9329AC4BC9B5ull : r >> 1;
    table[i] = r;
  }
  return table;
}

// Built by the compiler: the tables are constant data.
constexpr std::array<std::uint64_t, 256> kNormalTable = make_normal_table();
constexpr std::array<std::uint64_t, 256> kReflectedTable = make_reflected_table();
static_assert(kNormalTable[1] == 0x42F0E1EBA9EA3693ull && kNormalTable[2] == 0x85E1C3D753D46D26ull);
static_assert(kReflectedTable[128] == 0x95AC9329AC4BC9B5ull && kReflectedTable[1] == 0x7AD870C830358979ull);

// Works on the raw register; inverting before and after is left to the callers, as is the
// reordering.
std::uint64_t normal_register(std::uint64_t reg, std::span<const std::uint8_t> ordered) {
  for (const std::uint8_t b : ordered) reg = (reg << 8) ^ kNormalTable[((reg >> 56) ^ b) & 0xFF];
  return reg;
}

}  // namespace

std::vector<std::uint8_t> reorder_crc_input(std::span<const std::uint8_t> data) {
  std::vector<std::uint8_t> out(data.size());
  std::size_t at = 0;
  for (; at + 8 <= data.size(); at += 8) {
    static constexpr std::size_t kOrder[8] = {6, 7, 4, 5, 2, 3, 0, 1};
    for (std::size_t i = 0; i < 8; ++i) out[at + i] = data[at + kOrder[i]];
  }
  const std::size_t rest = data.size() - at;
  if (rest >= 4) {
    out[at] = data[at + 2];
    out[at + 1] = data[at + 3];
    out[at + 2] = data[at];
    out[at + 3] = data[at + 1];
    for (std::size_t i = 4; i < rest; ++i) out[at + i] = data[at + i];
  } else {
    for (std::size_t i = 0; i < rest; ++i) out[at + i] = data[at + i];
  }
  return out;
}

std::uint64_t crc64_update(std::uint64_t seed, std::span<const std::uint8_t> data) {
  if (data.empty()) return seed;
  // The inversions cancel between calls, so a result can serve as the seed for the data that
  // follows, provided the earlier part is a multiple of 8 bytes long.
  return ~normal_register(~seed, reorder_crc_input(data));
}

std::uint64_t crc64_update_reflected(std::uint64_t seed, std::span<const std::uint8_t> data) {
  // Empty data gives NOT seed here, unlike crc64_update, which returns the seed.
  std::uint64_t reg = ~seed;
  for (const std::uint8_t b : reorder_crc_input(data)) reg = (reg >> 8) ^ kReflectedTable[(reg ^ b) & 0xFF];
  return reg;
}

std::uint64_t metadata_crc64(std::span<const std::uint8_t> block) {
  // A shorter block ends the process; there is no error return.
  if (block.size() < 0x110) {
    std::fputs("Metadata buffer must be at least 0x110 bytes\n", stderr);
    std::abort();
  }
  // 264 bytes plus eight zeros make 0x110, so the result does not depend on what the last eight
  // bytes of the block hold.
  std::vector<std::uint8_t> copy(block.begin(), block.begin() + 264);
  copy.resize(272, 0);
  return ~normal_register(0xFC61189A45A9E6E5ull, reorder_crc_input(copy));
}

std::uint32_t seeded_adler32(std::uint32_t seed, std::span<const std::uint8_t> data) {
  const auto x = static_cast<std::uint32_t>((static_cast<std::uint32_t>(data.size()) + seed) * kLcgMultiplier +
                                            kLcgIncrement);
  if (data.empty()) return x;
  std::uint32_t low = x & 0xFFFF;
  std::uint32_t high = x >> 16;
  const std::vector<std::uint8_t> ordered = reorder_crc_input(data);
  // The sums are reduced only once per 5552 bytes, the most that cannot overflow 32 bits. This
  // holds even when both halves of x start at 65535: the high sum reaches at most 4294773495.
  for (std::size_t at = 0; at < ordered.size(); at += 5552) {
    const std::size_t end = std::min(ordered.size(), at + 5552);
    for (std::size_t i = at; i < end; ++i) {
      low += ordered[i];
      high += low;
    }
    low %= 65521;
    high %= 65521;
  }
  return (high << 16) | low;
}

std::uint64_t ac21_page_crc(std::span<const std::uint8_t> data, std::uint64_t base) {
  const std::uint64_t n = static_cast<std::uint32_t>(data.size()) + base;
  const std::uint64_t lo = n * kLcgMultiplier + kLcgIncrement;
  // A second step from lo fills the upper half of the seed.
  const std::uint64_t hi = (lo * kLcgMultiplier + kLcgIncrement) & 0xFFFFFFFFull;
  return crc64_update_reflected((hi << 32) | lo, data);
}

}  // namespace kestrand
