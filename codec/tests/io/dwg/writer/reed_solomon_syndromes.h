// Test helper: checks Reed-Solomon code words by their syndromes, so that a
// test can tell that a reader would need no correction.
#pragma once

#include <cstdint>
#include <vector>

namespace kestrand::testing_rs {

// Multiplication in GF(256) built on the field polynomial.
inline std::uint8_t gf_multiply(std::uint8_t a, std::uint8_t b, std::uint16_t polynomial) {
  std::uint16_t result = 0;
  std::uint16_t x = a;
  for (; b != 0; b >>= 1) {
    if (b & 1) result ^= x;
    x <<= 1;
    if (x & 0x100) x ^= polynomial;
  }
  return static_cast<std::uint8_t>(result);
}

// True when every code word of the interleaved blocks evaluates to zero at
// the generator's roots alpha^k .. alpha^254 (byte 0 is the x^254 term).
inline bool code_words_are_clean(const std::vector<std::uint8_t>& coded, std::size_t blocks, unsigned k, std::uint16_t polynomial) {
  for (std::size_t block = 0; block < blocks; ++block) {
    std::uint8_t root = 1;
    for (unsigned i = 0; i < k; ++i) root = gf_multiply(root, 2, polynomial);
    for (unsigned r = k; r < 255; ++r, root = gf_multiply(root, 2, polynomial)) {
      std::uint8_t value = 0;
      for (std::size_t j = 0; j < 255; ++j) value = gf_multiply(value, root, polynomial) ^ coded[j * blocks + block];
      if (value != 0) return false;
    }
  }
  return true;
}

}  // namespace kestrand::testing_rs
