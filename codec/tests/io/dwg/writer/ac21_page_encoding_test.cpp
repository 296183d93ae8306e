// AC1021 page coding: the generator's worked values, the data page layouts
// and the system page repetition, with every Reed-Solomon code word checked
// by its syndromes (a reader needs no correction).
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "io/dwg/compressor_ac21/compressor_ac21.h"
#include "io/dwg/crc/ac21_checks.h"
#include "io/dwg/file_headers/ac21_page_encoding.h"
#include "io/dwg/file_headers/ac21_random.h"
#include "io/dwg/writer/reed_solomon_syndromes.h"

namespace kestrand {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing_rs::code_words_are_clean;

Bytes noise_bytes(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  Bytes data(size);
  for (auto& b : data) b = static_cast<std::uint8_t>(random());
  return data;
}

TEST(Ac21PageEncoding, GeneratorWorkedValues) {
  // The state as seeded with 0, built here from its definition.
  std::vector<std::uint32_t> words(624);
  words[0] = 2531011u;
  words[1] = 2531011u;
  for (std::uint32_t i = 2; i < 624; ++i) words[i] = 1812433253u * (words[i - 1] ^ (words[i - 1] >> 30)) + i;
  Ac21Random random(0);
  EXPECT_EQ(random.next_u64(), std::uint64_t{words[130]} | (std::uint64_t{words[131]} << 32));
  // fill_bytes starts at the first saved word on every call.
  Bytes first(300), second(300);
  random.fill_bytes(first);
  random.fill_bytes(second);
  EXPECT_EQ(first, second);
  EXPECT_EQ(first[0], static_cast<std::uint8_t>(words[0]));
  EXPECT_EQ(first[7], static_cast<std::uint8_t>(words[1] >> 24));
  // The seeded draw clears the ten seed bits when the seed is 0.
  Ac21Random plain(0), seeded(0);
  const std::uint64_t mask = ~((1ull << 5) | (1ull << 11) | (1ull << 17) | (1ull << 23) | (1ull << 29) |
                               (1ull << 35) | (1ull << 41) | (1ull << 47) | (1ull << 53) | (1ull << 59));
  EXPECT_EQ(seeded.next_u64_with_seed(0), plain.next_u64() & mask);
  // Past the 128 saved words, fill_bytes takes the state words after them,
  // one at a time.
  Bytes long_fill(520);
  Ac21Random(0).fill_bytes(long_fill);
  EXPECT_EQ(Bytes(long_fill.begin(), long_fill.begin() + 300), first);
  const auto word_at = [&long_fill](std::size_t at) {
    return std::uint32_t{long_fill[at]} | (std::uint32_t{long_fill[at + 1]} << 8) |
           (std::uint32_t{long_fill[at + 2]} << 16) | (std::uint32_t{long_fill[at + 3]} << 24);
  };
  EXPECT_EQ(word_at(508), words[127]);
  EXPECT_EQ(word_at(512), words[129]);
  EXPECT_EQ(word_at(516), words[130]);
  // Both halves of the seed start the state, each through x * 214013 + 2531011.
  Bytes seeded_words(8);
  Ac21Random(0x0000000500000007ull).fill_bytes(seeded_words);
  EXPECT_EQ(seeded_words, (Bytes{0xAE, 0x7A, 0x3D, 0x00, 0xB4, 0xF2, 0x36, 0x00}));
}

// The state turns over as the standard Mersenne Twister does: a seed whose
// two halves give the standard engine's first two words yields its state, and
// the words drawn after the turn are the engine's outputs before tempering.
TEST(Ac21PageEncoding, GeneratorTurnsOverLikeTheStandardEngine) {
  constexpr std::uint32_t a = 214013u;
  constexpr std::uint32_t c = 2531011u;
  std::uint32_t inverse = a;  // a * inverse = 1 mod 2^32, by Newton's steps
  for (int i = 0; i < 5; ++i) inverse *= 2u - a * inverse;
  ASSERT_EQ(a * inverse, 1u);
  const std::uint32_t first = 5489u;  // the standard engine's default seed
  const std::uint32_t second = 1812433253u * (first ^ (first >> 30)) + 1u;
  const std::uint64_t seed = std::uint64_t{(first - c) * inverse} | (std::uint64_t{(second - c) * inverse} << 32);
  const auto temper = [](std::uint32_t y) {
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    return y ^ (y >> 18);
  };
  Ac21Random random(seed);
  std::mt19937 engine;
  // Draws from position 130 to 622 come from the first state; the next one turns it over.
  for (int i = 0; i < 247; ++i) random.next_u64();
  for (int i = 0; i < 100; ++i) {
    const std::uint64_t v = random.next_u64();
    ASSERT_EQ(temper(static_cast<std::uint32_t>(v)), engine()) << i;
    ASSERT_EQ(temper(static_cast<std::uint32_t>(v >> 32)), engine()) << i;
  }
}

TEST(Ac21PageEncoding, SeededDrawPlacesEachSeedBit) {
  // Seed bit 9 goes to low bit 5, bit 8 to low bit 11, ... bit 5 to low bit 29;
  // seed bit 4 goes to high bit 3, ... bit 0 to high bit 27.
  static constexpr int kTarget[10] = {59, 53, 47, 41, 35, 29, 23, 17, 11, 5};
  std::uint64_t all = 0;
  for (const int t : kTarget) all |= std::uint64_t{1} << t;
  for (int bit = 0; bit < 10; ++bit) {
    Ac21Random plain(0), seeded(0);
    const std::uint64_t expected = (plain.next_u64() & ~all) | (std::uint64_t{1} << kTarget[bit]);
    EXPECT_EQ(seeded.next_u64_with_seed(std::uint64_t{1} << bit), expected) << "seed bit " << bit;
  }
}

TEST(Ac21PageEncoding, DataPageLayouts) {
  for (const std::uint64_t encoding : {1u, 4u}) {
    const Ac21EncodedPage empty = encode_ac21_page_chunk({}, encoding, false);
    EXPECT_TRUE(empty.bytes.empty());
    EXPECT_EQ(empty.checksum, 0x269EC3u);
    EXPECT_EQ(empty.crc, 0xE1D87185FFD9613Cull);
  }
  const Ac21EncodedPage one = encode_ac21_page_chunk(Bytes{0x5C}, 1, false);
  ASSERT_EQ(one.bytes.size(), 12u);
  EXPECT_EQ(one.bytes[0], 0x5C);
  EXPECT_EQ(Bytes(one.bytes.begin() + 1, one.bytes.begin() + 8), Bytes(7, 0));
  EXPECT_EQ(one.stored_size, 1u);  // the piece's length, not its padded one
  EXPECT_EQ(one.original_size, 1u);

  const Bytes noise = noise_bytes(1000, 3);
  const Ac21EncodedPage interleaved = encode_ac21_page_chunk(noise, 4, false);
  EXPECT_EQ(interleaved.bytes.size(), 1020u);
  EXPECT_EQ(interleaved.stored_size, 1000u);
  EXPECT_TRUE(code_words_are_clean(interleaved.bytes, 4, 251, 0x11D));
  const Ac21EncodedPage plain = encode_ac21_page_chunk(noise, 1, false);
  ASSERT_EQ(plain.bytes.size(), 1016u);
  EXPECT_EQ(Bytes(plain.bytes.begin(), plain.bytes.begin() + 1000), noise);
  EXPECT_EQ(plain.crc, ac21_page_crc(noise, 0));

  // A compressible piece: the CRC covers the compressed bytes, the checksum the piece.
  Bytes text;
  for (int i = 0; i < 400; ++i) text.insert(text.end(), {'L', 'I', 'N', 'E', ' ', static_cast<std::uint8_t>('0' + i % 10)});
  const Ac21EncodedPage packed = encode_ac21_page_chunk(text, 4, false);
  const Bytes compressed = compress_ac21(text);
  ASSERT_LT(compressed.size(), text.size());
  EXPECT_EQ(packed.stored_size, compressed.size());
  EXPECT_EQ(packed.crc, ac21_page_crc(compressed, 0));
  EXPECT_EQ(packed.checksum, seeded_adler32(0, text));
  EXPECT_TRUE(code_words_are_clean(packed.bytes, packed.bytes.size() / 255, 251, 0x11D));
  const Ac21EncodedPage raw = encode_ac21_page_chunk(text, 4, true);
  EXPECT_EQ(raw.stored_size, text.size());
  EXPECT_EQ(raw.crc, ac21_page_crc(text, 0));
}

// The plain layout keeps the data readable and appends each block's parity:
// data, zero padding and the generator's fill with those four bytes make a
// clean code word.
TEST(Ac21PageEncoding, PlainLayoutParityCompletesTheCodeWords) {
  for (const std::size_t size : {std::size_t{1}, std::size_t{251}, std::size_t{1000}}) {
    SCOPED_TRACE(size);
    const Bytes piece = noise_bytes(size, 11);
    const Ac21EncodedPage page = encode_ac21_page_chunk(piece, 1, false);
    const std::size_t padded = (size + 7) / 8 * 8;
    const std::size_t blocks = (padded + 250) / 251;
    ASSERT_EQ(page.bytes.size(), padded + 4 * blocks);
    Bytes data(blocks * 251, 0);
    std::copy(piece.begin(), piece.end(), data.begin());
    Ac21Random(0).fill_bytes(std::span(data).subspan(padded));
    Bytes coded(blocks * 255);
    for (std::size_t i = 0; i < blocks; ++i) {
      for (std::size_t j = 0; j < 251; ++j) coded[j * blocks + i] = data[i * 251 + j];
      for (std::size_t j = 0; j < 4; ++j) coded[(251 + j) * blocks + i] = page.bytes[padded + 4 * i + j];
    }
    EXPECT_TRUE(code_words_are_clean(coded, blocks, 251, 0x11D));
  }
}

TEST(Ac21PageEncoding, SystemPageRepetition) {
  const Bytes payload = noise_bytes(20, 11);
  ASSERT_GE(compress_ac21(payload).size(), payload.size());
  const Ac21EncodedSystemPage page = encode_ac21_system_page(0, payload, 1024);
  EXPECT_EQ(page.repeat_count, 39u);
  EXPECT_EQ(page.stored_size, 20u);
  EXPECT_EQ(page.uncompressed_size, 20u);
  ASSERT_EQ(page.bytes.size(), 1020u);
  EXPECT_TRUE(code_words_are_clean(page.bytes, 4, 239, 0x169));
  // Each of the 39 copies stands 24 bytes after the previous one in the
  // de-interleaved data (data byte d of the page is at (d % 239) × 4 + d / 239).
  for (std::size_t copy = 0; copy < 39; ++copy) {
    for (std::size_t t = 0; t < 24; ++t) {
      const std::size_t d = 24 * copy + t;
      EXPECT_EQ(page.bytes[(d % 239) * 4 + d / 239], t < 20 ? payload[t] : 0) << d;
    }
  }
}

}  // namespace
}  // namespace kestrand
