// The deterministic generator of the AC1021 writer: a Mersenne-Twister state
// used without tempering, for the random-looking fields of the file header and
// the filler bytes of coded blocks. Seeded the same, it gives the same bytes.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace kestrand {

class Ac21Random {
 public:
  explicit Ac21Random(std::uint64_t seed);

  std::uint64_t next_u64();
  // next_u64 with the ten seed bits of the format cleared and set from the seed.
  std::uint64_t next_u64_with_seed(std::uint64_t seed);
  // Fills the buffer from the 128 saved words, starting again at the first
  // one on every call; beyond 512 bytes the state advances.
  void fill_bytes(std::span<std::uint8_t> buffer);
  void twist();

 private:
  std::array<std::uint32_t, 624> words_{};
  std::array<std::uint32_t, 128> saved_{};
  std::size_t position_ = 128;
};

}  // namespace kestrand
