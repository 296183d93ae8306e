// The AC1021 compressor: the stream's worked examples byte for byte, and
// round trips through the reader's decompressor.
#include <gtest/gtest.h>

#include <algorithm>

#include <random>
#include <string>
#include <vector>

#include "io/dwg/compressor_ac21/compressor_ac21.h"
#include "io/dwg/decompressor_ac21.h"

namespace kestrand {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes expand_ac21(const Bytes& stream, std::size_t size) {
  Bytes out(size, 0);
  decompress_ac21_page(stream, 0, static_cast<std::uint32_t>(stream.size()), out);
  return out;
}

TEST(Ac21Compressor, WorkedExamples) {
  EXPECT_EQ(compress_ac21(Bytes{}), (Bytes{0x00}));
  EXPECT_EQ(compress_ac21(Bytes{0x41, 0x42, 0x43}), (Bytes{0x00, 0x41, 0x42, 0x43, 0, 0, 0, 0, 0}));
  const Bytes eight{1, 2, 3, 4, 5, 6, 7, 8};
  Bytes expected{0x00};
  expected.insert(expected.end(), eight.begin(), eight.end());
  EXPECT_EQ(compress_ac21(eight), expected);
  Bytes zeros_expected(9, 0);
  zeros_expected.insert(zeros_expected.end(), {0x28, 0x00, 0x00, 0x01, 0x00});
  EXPECT_EQ(compress_ac21(Bytes(0x110, 0)), zeros_expected);
}

TEST(Ac21Compressor, ReferenceForms) {
  // Length 20 at distance 100: form B after literals, form D after a reference.
  EXPECT_EQ(encode_ac21_match(20, 100), (Bytes{0x01, 0x63, 0x00}));
  EXPECT_EQ(encode_ac21_match(20, 100, true), (Bytes{0x24, 0x64, 0x00, 0x10}));
  EXPECT_EQ(encode_ac21_match(3, 1), (Bytes{0x30, 0x00}));
  EXPECT_EQ(encode_ac21_match(14, 512), (Bytes{0xEF, 0xF8}));
  EXPECT_EQ(encode_ac21_match(35, 4096), (Bytes{0x00, 0xFF, 0xF8}));
  EXPECT_EQ(encode_ac21_match(15, 513), (Bytes{0x1C, 0x00, 0x10}));
  EXPECT_EQ(encode_ac21_match(264, 1), (Bytes{0x28, 0x00, 0x00, 0x01, 0x00}));
  // The edges of forms B and C: up to distance 4096 and 8192, then form D.
  EXPECT_EQ(encode_ac21_match(34, 4096), (Bytes{0x0F, 0xFF, 0x78}));
  EXPECT_EQ(encode_ac21_match(18, 8192), (Bytes{0x1F, 0xFF, 0xF8}));
  EXPECT_EQ(encode_ac21_match(18, 8193), (Bytes{0x22, 0x01, 0x20, 0x10}));
  EXPECT_EQ(encode_ac21_match(51, 4096), (Bytes{0x23, 0x00, 0x10, 0x30}));
  // Form D up to length 255, form E from 256.
  EXPECT_EQ(encode_ac21_match(255, 1000), (Bytes{0x27, 0xE8, 0x03, 0xF8}));
  EXPECT_EQ(encode_ac21_match(256, 1000), (Bytes{0x28, 0xE7, 0x03, 0x00, 0x00}));
}

TEST(Ac21Compressor, ShortLiteralsAfterAReference) {
  // 16 bytes, a 20-byte repeat of them (reference), then five unmatched bytes
  // and a second repeat: the reference's last byte carries 5 and the five
  // bytes stand in the order 4 0 1 2 3.
  Bytes input;
  for (std::uint8_t i = 0; i < 16; ++i) input.push_back(static_cast<std::uint8_t>(0x10 + i * 3));
  for (int i = 0; i < 16; ++i) input.push_back(input[static_cast<std::size_t>(i)]);
  const Bytes unmatched{0xA1, 0xA2, 0xA3, 0xA4, 0xA5};
  input.insert(input.end(), unmatched.begin(), unmatched.end());
  for (int i = 0; i < 16; ++i) input.push_back(input[static_cast<std::size_t>(i)]);
  const Bytes stream = compress_ac21(input);
  EXPECT_EQ(expand_ac21(stream, input.size()), input);
  // Row 5 puts input bytes 0..4 at 4 0 1 2 3: A2 A3 A4 A5 A1.
  const auto at = std::search(stream.begin(), stream.end(), unmatched.begin() + 1, unmatched.end());
  ASSERT_NE(at, stream.end());
  ASSERT_LT(at + 4, stream.end());
  EXPECT_EQ(*(at + 4), 0xA1);
  EXPECT_EQ(*(at - 1) & 7, 5);
}

TEST(Ac21Compressor, ShortLiteralsAfterAReferenceAreEnteredForLaterMatches) {
  // ABCDEFGH, ABCD (4 at distance 8), x y announced in that reference, EFGH
  // (4 at distance 10), then xyEFGH: its only earlier copy starts at the two
  // short literals, so it is one reference (6 at distance 6) only when those
  // literal positions went into the hash table.
  const std::string text = "ABCDEFGHABCDxyEFGHxyEFGH";
  const Bytes input(text.begin(), text.end());
  const Bytes expected{0x00, 'A',  'B', 'C',  'D',  'E',  'F',  'G', 'H',
                       0x47, 0x02, 'y', 'x',  0x49, 0x00, 0x65, 0x00};
  const Bytes stream = compress_ac21(input);
  EXPECT_EQ(stream, expected);
  EXPECT_EQ(expand_ac21(stream, input.size()), input);
}

// Literal runs at the edges of the length forms: 277 bytes take one length
// byte, 278 the words, and 65,813 a word of 0xFFFF and then one of 0. The
// input is the 16-bit counter i < 32768 as the pairs (low byte, high byte |
// 0x80), repeated every 65,536 bytes: within the compressor's reach it
// repeats no three bytes, so each input is one run.
TEST(Ac21Compressor, LiteralLengthForms) {
  const std::pair<std::size_t, Bytes> cases[] = {{277, {0x0F, 0xFE}},
                                                 {278, {0x0F, 0xFF, 0x00, 0x00}},
                                                 {65812, {0x0F, 0xFF, 0xFE, 0xFF}},
                                                 {65813, {0x0F, 0xFF, 0xFF, 0xFF, 0x00, 0x00}}};
  for (const auto& [length, head] : cases) {
    SCOPED_TRACE(length);
    Bytes data(length);
    for (std::size_t k = 0; k < length; ++k) {
      const std::size_t i = (k % 65536) / 2;
      data[k] = static_cast<std::uint8_t>(k % 2 == 0 ? i & 0xFF : (i >> 8) | 0x80);
    }
    const Bytes stream = compress_ac21(data);
    ASSERT_EQ(stream.size(), head.size() + length);
    EXPECT_EQ(Bytes(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(head.size())), head);
    EXPECT_EQ(expand_ac21(stream, length), data);
  }
}

TEST(Ac21Compressor, RoundTrips) {
  std::mt19937 random(7);
  struct Case {
    const char* label;
    Bytes data;
  };
  Bytes text;
  for (int i = 0; i < 3000; ++i) {
    const char* words[] = {"LINE ", "CIRCLE ", "0\n", "AcDbEntity ", "LAYER "};
    for (const char* c = words[random() % 5]; *c; ++c) text.push_back(static_cast<std::uint8_t>(*c));
  }
  Bytes noise(5000);
  for (auto& b : noise) b = static_cast<std::uint8_t>(random());
  Bytes mixed = noise;
  mixed.insert(mixed.end(), text.begin(), text.end());
  mixed.insert(mixed.end(), 70000, 0x5A);
  mixed.insert(mixed.end(), noise.begin(), noise.begin() + 300);
  const std::vector<Case> cases = {
      {"text", text}, {"noise", noise}, {"mixed", mixed}, {"one zero byte short of a page", Bytes(0xF7FF, 0)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const Bytes stream = compress_ac21(c.data);
    EXPECT_EQ(expand_ac21(stream, c.data.size()), c.data);
  }
  // A repeat 65,536 bytes back is out of reach (form D holds 16 bits of
  // distance); one 65,535 bytes back is within it.
  for (const std::size_t distance : {std::size_t{65535}, std::size_t{65536}}) {
    SCOPED_TRACE(distance);
    const char* pattern = "ABCDEFGHIJKLMNOPQRST";
    Bytes far(distance + 200, 0);
    std::copy(pattern, pattern + 20, far.begin());
    std::copy(pattern, pattern + 20, far.begin() + static_cast<std::ptrdiff_t>(distance));
    EXPECT_EQ(expand_ac21(compress_ac21(far), far.size()), far);
  }
  for (std::size_t size = 1; size < 80; ++size) {
    Bytes data(size);
    for (auto& b : data) b = static_cast<std::uint8_t>(random() % 4);
    EXPECT_EQ(expand_ac21(compress_ac21(data), size), data) << size;
  }
}

}  // namespace
}  // namespace kestrand
