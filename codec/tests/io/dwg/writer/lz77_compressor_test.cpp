// The R2004 LZ77 compressor: the stream's worked examples byte for byte, the
// reference forms, and round trips through the reader's decompressor.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "io/dwg/compression/lz77_compressor.h"
#include "io/dwg/decompressor_ac18.h"

namespace kestrand {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes compress(const Bytes& input) {
  static Lz77Table table;
  return compress_lz77(table, input, 0, static_cast<std::uint32_t>(input.size()));
}

TEST(Lz77Compressor, WorkedExamples) {
  EXPECT_EQ(compress({}), (Bytes{0x11, 0x00, 0x00}));
  Bytes sixteen(16);
  for (std::size_t i = 0; i < 16; ++i) sixteen[i] = static_cast<std::uint8_t>(i * 7);
  Bytes expected{0x0D};
  expected.insert(expected.end(), sixteen.begin(), sixteen.end());
  expected.insert(expected.end(), {0x11, 0x00, 0x00});
  EXPECT_EQ(compress(sixteen), expected);
  EXPECT_EQ(compress(Bytes(100, 0)),
            (Bytes{0x02, 0, 0, 0, 0, 0, 0x20, 0x3E, 0x00, 0x00, 0x11, 0x00, 0x00}));
}

TEST(Lz77Compressor, ReferenceForms) {
  struct Case {
    std::uint32_t distance;
    std::uint32_t length;
    std::uint32_t following;
    Bytes bytes;
  };
  const Case cases[] = {
      {0x400, 14, 0, {0xF0 | 0x0C, 0xFF}},       // two-byte form
      {0x401, 14, 0, {0x2C, 0x00, 0x10}},        // 0x20 form, length 14 = 0x20 | 12
      {0x4000, 3, 0, {0x21, 0xFC, 0xFF}},        // the 0x20 form's farthest: the far form's 0x11 would end the stream
      {0x8000, 20, 0, {0x18, 11, 0x00, 0x00}},   // far form, bit 14 of g in the opcode
      {0x5000, 9, 3, {0x17, 0x03, 0x40}},       // far form, short count, 3 literals
      {1, 5, 2, {0x62, 0x00}},                   // 1 to 3 literals ride in the offset byte
      {1, 5, 4, {0x60, 0x00}},
  };
  for (const Case& c : cases) {
    Bytes out;
    write_lz77_match(out, c.distance, c.length, c.following);
    EXPECT_EQ(out, c.bytes) << c.distance << " " << c.length;
  }
  Bytes count;
  write_lz77_count(count, 0, 17 + 300, 17);
  EXPECT_EQ(count, (Bytes{0x00, 0x00, 45}));
}

TEST(Lz77Compressor, RoundTripsThroughTheDecompressor) {
  std::mt19937 random(7);
  std::vector<Bytes> inputs;
  Bytes text;
  for (int i = 0; i < 4000; ++i) {
    const std::string word = "LINE " + std::to_string(random() % 97) + " layer-" + std::to_string(random() % 13) + ";";
    text.insert(text.end(), word.begin(), word.end());
  }
  inputs.push_back(text);
  Bytes noise(70000);
  for (auto& b : noise) b = static_cast<std::uint8_t>(random());
  inputs.push_back(noise);
  // Repeats far apart: distances beyond 0x4000 and near the 0xBFFF limit.
  Bytes far(0xC100);
  for (std::size_t i = 0; i < far.size(); ++i) far[i] = static_cast<std::uint8_t>(random());
  std::copy(far.begin(), far.begin() + 300, far.begin() + 0x8000);
  std::copy(far.begin() + 100, far.begin() + 400, far.begin() + 0xBFF0 - 200);
  inputs.push_back(far);
  inputs.push_back(Bytes(0x7400, 0xAB));
  for (std::size_t size : {4u, 19u, 24u, 33u}) inputs.push_back(Bytes(text.begin(), text.begin() + size));
  for (const Bytes& input : inputs) {
    const Bytes packed = compress(input);
    EXPECT_EQ(decompress_ac18(packed, input.size()), input) << input.size();
  }
  EXPECT_LT(compress(text).size(), text.size() / 2);
}

TEST(Lz77Compressor, ConsecutiveReferencesAndTheTableReset) {
  // abcd.. repeated: the two references with no literal between them leave
  // the first one's low offset bits 0; a second call gives the same bytes.
  Bytes input;
  for (int i = 0; i < 40; ++i) input.push_back(static_cast<std::uint8_t>('a' + i % 5));
  Lz77Table table;
  const Bytes once = compress_lz77(table, input, 0, static_cast<std::uint32_t>(input.size()));
  const Bytes twice = compress_lz77(table, input, 0, static_cast<std::uint32_t>(input.size()));
  EXPECT_EQ(once, twice);
  EXPECT_EQ(decompress_ac18(once, input.size()), input);
}

}  // namespace
}  // namespace kestrand
