/*
 * Fills 624 state words from the seed, whose low and high halves give the first two, and hands
 * them out along two paths. The 64-bit draws walk the state from position 128 on, while byte fills
 * begin with a copy of the first 128 words taken at construction. Whoever takes a fresh word
 * advances the position first and then calls twist, which renews the state once 624 is reached.
 */
#include "io/dwg/file_headers/ac21_random.h"

namespace kestrand {

namespace {

constexpr std::uint32_t kRandomMultiplier = 214013;
constexpr std::uint32_t kRandomIncrement = 2531011;

}  // namespace

Ac21Random::Ac21Random(std::uint64_t seed) {
  words_[0] = static_cast<std::uint32_t>(seed) * kRandomMultiplier + kRandomIncrement;
  words_[1] = static_cast<std::uint32_t>(seed >> 32) * kRandomMultiplier + kRandomIncrement;
  for (std::uint32_t i = 2; i < 624; ++i) {
    words_[i] = 1812433253u * (words_[i - 1] ^ (words_[i - 1] >> 30)) + i;
  }
  for (std::size_t i = 0; i < saved_.size(); ++i) saved_[i] = words_[i];
  position_ = 128;
}

void Ac21Random::twist() {
  if (position_ < 624) return;
  for (std::size_t i = 0; i < 624; ++i) {
    const std::uint32_t y = (words_[i] & 0x80000000u) | (words_[(i + 1) % 624] & 0x7FFFFFFFu);
    words_[i] = words_[(i + 397) % 624] ^ (y >> 1) ^ ((y & 1) ? 0x9908B0DFu : 0u);
  }
  position_ = 0;
}

std::uint64_t Ac21Random::next_u64() {
  position_ += 2;
  twist();
  // The position stays even, so the word after it exists.
  return std::uint64_t{words_[position_]} | (std::uint64_t{words_[position_ + 1]} << 32);
}

std::uint64_t Ac21Random::next_u64_with_seed(std::uint64_t seed) {
  std::uint64_t v = next_u64();
  static constexpr int kLowBits[5] = {5, 11, 17, 23, 29};
  static constexpr int kHighBits[5] = {3, 9, 15, 21, 27};
  // With i = 0, seed bit 9 lands in bit 5 and seed bit 4 in bit 35; a zero seed leaves these ten
  // positions clear.
  for (int i = 0; i < 5; ++i) {
    v &= ~(std::uint64_t{1} << kLowBits[i]);
    v &= ~(std::uint64_t{1} << (32 + kHighBits[i]));
    v |= ((seed >> (9 - i)) & 1) << kLowBits[i];
    v |= ((seed >> (4 - i)) & 1) << (32 + kHighBits[i]);
  }
  return v;
}

void Ac21Random::fill_bytes(std::span<std::uint8_t> buffer) {
  // Words go out low byte first and the last may be cut: five bytes take word 0 and the low byte
  // of word 1.
  std::size_t word_index = 0;
  for (std::size_t at = 0; at < buffer.size(); at += 4, ++word_index) {
    std::uint32_t word = 0;
    if (word_index < saved_.size()) {
      word = saved_[word_index];
    } else {
      position_ += 1;
      twist();
      word = words_[position_];
    }
    for (std::size_t i = 0; i < 4 && at + i < buffer.size(); ++i) {
      buffer[at + i] = static_cast<std::uint8_t>(word >> (8 * i));
    }
  }
}

}  // namespace kestrand
