// The R2004 and R2007 decompressors and the R2007 page coding: hand-made
// streams for each instruction form, and real pages of the sample drawings.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <utility>

#include "io/dwg/decompressor_ac18.h"
#include "io/dwg/decompressor_ac21.h"
#include "io/dwg/reed_solomon.h"
#include "vorn/base/file.h"
#include "vorn/testing/sample_drawings.h"

namespace kestrand {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes sequence(std::size_t n, std::uint8_t first = 1) {
  Bytes out(n);
  for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<std::uint8_t>(first + i);
  return out;
}

TEST(DecompressAc18, InstructionForms) {
  EXPECT_TRUE(decompress_ac18(Bytes{0x02, 1, 2, 3}, 0).empty());
  EXPECT_TRUE(decompress_ac18(Bytes{0x11}, 10).empty());
  EXPECT_TRUE(decompress_ac18(Bytes{}, 10).empty());
  EXPECT_EQ(decompress_ac18(Bytes{0x02, 0x61, 0x62, 0x63, 0x64, 0x65, 0x11}, 100),
            (Bytes{0x61, 0x62, 0x63, 0x64, 0x65}));
  EXPECT_EQ(decompress_ac18(Bytes{0x01, 0x61, 0x62, 0x63, 0x64, 0x40, 0x00, 0x11}, 100),
            (Bytes{0x61, 0x62, 0x63, 0x64, 0x64, 0x64, 0x64}));

  // Long literal run: 0x12 + 255 + 1 bytes after the byte 01.
  Bytes long_run{0x00, 0x00, 0x01};
  const Bytes payload = sequence(274);
  long_run.insert(long_run.end(), payload.begin(), payload.end());
  long_run.push_back(0x11);
  EXPECT_EQ(decompress_ac18(long_run, 1000), payload);

  // A back reference first: zeros.
  EXPECT_EQ(decompress_ac18(Bytes{0x40, 0x00, 0x11}, 100), Bytes(3, 0));

  // Opcode 0x20, long count 00 05 (260) and offset bytes 04 00: 293 bytes from distance 2.
  Bytes near{0x01, 'a', 'b', 'c', 'd', 0x20, 0x00, 0x05, 0x04, 0x00, 0x11};
  const Bytes near_out = decompress_ac18(near, 1000);
  ASSERT_EQ(near_out.size(), 4u + 293u);
  for (std::size_t i = 4; i < near_out.size(); ++i) EXPECT_EQ(near_out[i], near_out[i - 2]) << i;

  // Opcode 0x1A, offset 00 00: distance 0x8000, clamped to the start.
  EXPECT_EQ(decompress_ac18(Bytes{0x01, 'w', 'x', 'y', 'z', 0x1A, 0x00, 0x00, 0x11}, 100),
            (Bytes{'w', 'x', 'y', 'z', 'w', 'x', 'y', 'z'}));

  // Trailing literals after a short back reference (op & 3 = 2).
  EXPECT_EQ(decompress_ac18(Bytes{0x01, 'a', 'b', 'c', 'd', 0x42, 0x00, 'X', 'Y', 0x11}, 100),
            (Bytes{'a', 'b', 'c', 'd', 'd', 'd', 'd', 'X', 'Y'}));
}

// Far references need more output than their distance: a literal run of
// 0x8000 + 16 bytes (long count: 128 zero bytes and 126), then 0x12 (4 bytes
// from 0x4000 back), 0x1A (4 bytes from 0x8000 back) and 0x17 with offset
// field 1 and one trailing literal (9 bytes from 0x4001 back, then 'T').
TEST(DecompressAc18, FarReferencesReachTheirDistance) {
  constexpr std::size_t kRun = 0x8000 + 16;
  Bytes stream{0x00};
  stream.insert(stream.end(), 128, 0x00);
  stream.push_back(126);
  Bytes expected(kRun);
  for (std::size_t i = 0; i < kRun; ++i) expected[i] = static_cast<std::uint8_t>((i * 7) % 251);
  stream.insert(stream.end(), expected.begin(), expected.end());
  const Bytes refs{0x12, 0x00, 0x00, 0x1A, 0x00, 0x00, 0x17, 0x05, 0x00, 'T', 0x11};
  stream.insert(stream.end(), refs.begin(), refs.end());
  const auto copy = [&expected](std::size_t distance, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i) expected.push_back(expected[expected.size() - distance]);
  };
  copy(0x4000, 4);
  copy(0x8000, 4);
  copy(0x4001, 9);
  expected.push_back('T');
  EXPECT_EQ(decompress_ac18(stream, 0x10000), expected);

  // The long-length forms and the trailing literals of the two-byte offsets:
  // 0x10 with long count 01 (10 bytes from 0x4000 back); 0x18 with long count
  // 00 02 and b1 = 09 (266 bytes from 0x8002 back, then one literal); 0x23 with
  // b1 = 0E (5 bytes from 4 back, then two literals).
  stream.pop_back();
  const Bytes long_refs{0x10, 0x01, 0x00, 0x00, 0x18, 0x00, 0x02, 0x09, 0x00, 'L', 0x23, 0x0E, 0x00, 'P', 'Q', 0x11};
  stream.insert(stream.end(), long_refs.begin(), long_refs.end());
  copy(0x4000, 10);
  copy(0x8002, 266);
  expected.push_back('L');
  copy(4, 5);
  expected.push_back('P');
  expected.push_back('Q');
  EXPECT_EQ(decompress_ac18(stream, 0x10000), expected);
}

TEST(DecompressAc18, DamageClipsOrEndsTheOutput) {
  // 4 literals then a long near reference of 293: cut at the expected size.
  const Bytes stream{0x01, 'a', 'b', 'c', 'd', 0x20, 0x00, 0x05, 0x04, 0x00, 0x11};
  EXPECT_EQ(decompress_ac18(stream, 60).size(), 60u);
  // Without the end opcode: what was produced before the input ended.
  EXPECT_EQ(decompress_ac18(Bytes{0x02, 1, 2, 3, 4, 5}, 100), (Bytes{1, 2, 3, 4, 5}));
  // A literal run cut by the end of the input.
  EXPECT_EQ(decompress_ac18(Bytes{0x05, 1, 2}, 100), (Bytes{1, 2}));
  // Operand bytes cut off.
  EXPECT_EQ(decompress_ac18(Bytes{0x01, 1, 2, 3, 4, 0x21, 0x00}, 100), (Bytes{1, 2, 3, 4}));
  // Long count running to the end of the input copies nothing.
  EXPECT_TRUE(decompress_ac18(Bytes{0x00, 0x00, 0x00}, 100).empty());
  // A long-length reference whose count or offset bytes are cut off ends decoding.
  EXPECT_EQ(decompress_ac18(Bytes{0x01, 1, 2, 3, 4, 0x18, 0x00, 0x00}, 100), (Bytes{1, 2, 3, 4}));
  EXPECT_EQ(decompress_ac18(Bytes{0x01, 1, 2, 3, 4, 0x10, 0x05, 0x00}, 100), (Bytes{1, 2, 3, 4}));
  // A short reference without its operand byte ends decoding.
  EXPECT_EQ(decompress_ac18(Bytes{0x01, 1, 2, 3, 4, 0x40}, 100), (Bytes{1, 2, 3, 4}));
  // Trailing literals stop at the expected size.
  EXPECT_EQ(decompress_ac18(Bytes{0x01, 1, 2, 3, 4, 0x43, 0x00, 7, 8, 9, 0x11}, 8), (Bytes{1, 2, 3, 4, 4, 4, 4, 7}));
  // A huge declared size never allocates ahead of data.
  EXPECT_EQ(decompress_ac18(Bytes{0x01, 1, 2, 3, 4}, ~std::uint64_t{0}).size(), 4u);
}

// A stream expands at most 255-fold (a long count adds 255 bytes of copy per
// zero byte), so a short stream with a large expected size reserves little.
TEST(DecompressAc18, ShortStreamsReserveNoMoreThanTheyCanYield) {
  const Bytes streams[] = {Bytes{0x11}, Bytes{0x02, 1, 2, 3, 4, 5}, Bytes{0x20, 0x00, 0x05, 0x04, 0x00, 0x11}};
  for (const Bytes& stream : streams) {
    SCOPED_TRACE(stream.size());
    const Bytes out = decompress_ac18(stream, 0x400000);
    EXPECT_LE(out.capacity(), 255 * stream.size());
  }
  // The long reference still yields its 293 bytes.
  EXPECT_EQ(decompress_ac18(streams[2], 0x400000), Bytes(293, 0));
}

TEST(DecompressAc18, PagesKeepTheirOrderAndOffsets) {
  const Bytes short_stream{0x02, 0x61, 0x62, 0x63, 0x64, 0x65, 0x11};  // "abcde"
  // The first page is far longer than the others and finishes last.
  Bytes long_stream{0x00, 0x00, 0x01};
  const Bytes payload = sequence(274);
  long_stream.insert(long_stream.end(), payload.begin(), payload.end());
  for (int k = 0; k < 2000; ++k) {
    long_stream.push_back(0x20);  // long back reference, length taken from the following bytes
    long_stream.push_back(0xFF);
    long_stream.push_back(0x00);
    long_stream.push_back(0x04);
    long_stream.push_back(0x00);
  }
  long_stream.push_back(0x11);
  const std::vector<Ac18Page> pages = {{0x8000, long_stream}, {0x10, short_stream}, {0x0, Bytes{0x02, 'x'}}};

  const std::vector<Ac18Page> plain = decompress_ac18_pages(pages, false, 3);
  ASSERT_EQ(plain.size(), pages.size());
  for (std::size_t i = 0; i < pages.size(); ++i) {
    EXPECT_EQ(plain[i].offset, pages[i].offset);
    EXPECT_EQ(plain[i].data, pages[i].data) << "uncompressed pages come back unchanged";
  }

  const std::vector<Ac18Page> unpacked = decompress_ac18_pages(pages, true, 0x40000);
  ASSERT_EQ(unpacked.size(), pages.size());
  for (std::size_t i = 0; i < pages.size(); ++i) {
    EXPECT_EQ(unpacked[i].offset, pages[i].offset);
    EXPECT_EQ(unpacked[i].data, decompress_ac18(pages[i].data, 0x40000));
  }
  EXPECT_EQ(unpacked[1].data, (Bytes{'a', 'b', 'c', 'd', 'e'}));
  ASSERT_GE(unpacked[0].data.size(), payload.size());
  EXPECT_EQ(Bytes(unpacked[0].data.begin(), unpacked[0].data.begin() + 274), payload);
  // The page size caps what a page yields.
  EXPECT_EQ(decompress_ac18_pages({{0, short_stream}}, true, 2).front().data, (Bytes{'a', 'b'}));
  EXPECT_TRUE(decompress_ac18_pages({}, true, 10).empty());
}

TEST(DecompressAc21, LiteralOrderAndTails) {
  // Tail of 6: s5, s1..s4, s0; tail of 3: s2, s1, s0.
  Bytes out(8, 0);
  copy_ac21_literal_tail(Bytes{0, 1, 2, 3, 4, 5}, 0, out, 0, 6);
  EXPECT_EQ(out, (Bytes{5, 1, 2, 3, 4, 0, 0, 0}));
  Bytes three(3, 0);
  copy_ac21_literal_tail(Bytes{0, 1, 2}, 0, three, 0, 3);
  EXPECT_EQ(three, (Bytes{2, 1, 0}));
  // Every tail length writes each stream byte exactly once.
  for (unsigned n = 1; n <= 31; ++n) {
    Bytes dst(n, 0xEE);
    copy_ac21_literal_tail(sequence(n, 0), 0, dst, 0, n);
    Bytes sorted = dst;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, sequence(n, 0)) << n;
  }

  // Longer tails, written out from their unit lists: the stream byte ranges
  // [first, last] in output order.
  using Ranges = std::vector<std::pair<int, int>>;
  const std::pair<unsigned, Ranges> tails[] = {
      {14, {{13, 13}, {9, 12}, {1, 8}, {0, 0}}},                              // 1+8+4+1
      {17, {{9, 16}, {8, 8}, {0, 7}}},                                        // 8+1+8
      {18, {{17, 17}, {9, 16}, {1, 8}, {0, 0}}},                              // 1+8+8+1
      {25, {{17, 24}, {16, 16}, {8, 15}, {0, 7}}},                            // 8+8+1+8
      {31, {{30, 30}, {26, 29}, {18, 25}, {10, 17}, {2, 9}, {1, 1}, {0, 0}}},  // 1+1+8+8+8+4+1
  };
  for (const auto& [n, ranges] : tails) {
    Bytes expected;
    for (const auto& [first, last] : ranges) {
      for (int i = first; i <= last; ++i) expected.push_back(static_cast<std::uint8_t>(i));
    }
    Bytes dst(n, 0xEE);
    copy_ac21_literal_tail(sequence(n, 0), 0, dst, 0, n);
    EXPECT_EQ(dst, expected) << n;
  }

  // First byte 0x20 with fourth byte 0x03: a 3-byte run at the fifth byte.
  Bytes dst(32, 0);
  decompress_ac21(Bytes{0x20, 0xAA, 0xBB, 0x03, 'a', 'b', 'c'}, 0, 7, dst);
  EXPECT_EQ((Bytes(dst.begin(), dst.begin() + 4)), (Bytes{'c', 'b', 'a', 0}));
  // The count takes all three low bits of the fourth byte, for 0x20 to 0x2F
  // alike: a 6-byte run after 0x20 (s5, s1..s4, s0) and a 2-byte run after 0x28.
  const std::pair<Bytes, Bytes> first_runs[] = {
      {{0x20, 0xAA, 0xBB, 0x06, 'a', 'b', 'c', 'd', 'e', 'f'}, {'f', 'b', 'c', 'd', 'e', 'a', 0}},
      {{0x28, 0xAA, 0xBB, 0x02, 'a', 'b'}, {'b', 'a', 0}},
      {{0x2F, 0xAA, 0xBB, 0x07, 'a', 'b', 'c', 'd', 'e', 'f', 'g'}, {'g', 'f', 'b', 'c', 'd', 'e', 'a', 0}},
  };
  for (const auto& [in, expected] : first_runs) {
    Bytes run_out(32, 0);
    decompress_ac21(in, 0, static_cast<std::uint32_t>(in.size()), run_out);
    EXPECT_EQ(Bytes(run_out.begin(), run_out.begin() + static_cast<std::ptrdiff_t>(expected.size())), expected)
        << static_cast<int>(in[0]);
  }

  // First byte 0x00: 8 bytes in stream order.
  Bytes eight_in{0x00};
  const Bytes eight = sequence(8);
  eight_in.insert(eight_in.end(), eight.begin(), eight.end());
  Bytes eight_out(32, 0);
  decompress_ac21(eight_in, 0, static_cast<std::uint32_t>(eight_in.size()), eight_out);
  EXPECT_EQ((Bytes(eight_out.begin(), eight_out.begin() + 8)), eight);

  // A run of 40 (opcode 0x20 = 32 + 8): one block with its units reversed, then 8 in order.
  // 0x20 whose fourth byte has no count bits is a literal opcode (0x20 + 8 = 40
  // bytes) whose run begins at the fifth byte.
  Bytes forty_in{0x20, 0xAA, 0xBB, 0x08};
  const Bytes forty = sequence(40);
  forty_in.insert(forty_in.end(), forty.begin(), forty.end());
  Bytes forty_out(64, 0);
  decompress_ac21(forty_in, 0, static_cast<std::uint32_t>(forty_in.size()), forty_out);
  Bytes expected;
  const Bytes stream(forty_in.begin() + 4, forty_in.end());
  for (int unit = 3; unit >= 0; --unit) {
    expected.insert(expected.end(), stream.begin() + unit * 8, stream.begin() + unit * 8 + 8);
  }
  EXPECT_EQ((Bytes(forty_out.begin(), forty_out.begin() + 32)), expected);
  EXPECT_EQ((Bytes(forty_out.begin() + 32, forty_out.begin() + 40)), (Bytes(stream.begin() + 32, stream.end())));
  EXPECT_EQ(forty_out[40], 0);

  // Opcode 0x0F, 0xFF, then the words 0xFFFF and 0x0002: a run of
  // 0x17 + 0xFF + 0xFFFF + 2 bytes, after which a short copy of 3 bytes from
  // distance 1 repeats the run's last output byte.
  const std::size_t long_run = 0x17 + 0xFF + 0xFFFF + 2;
  Bytes long_in{0x0F, 0xFF, 0xFF, 0xFF, 0x02, 0x00};
  for (std::size_t i = 0; i < long_run; ++i) long_in.push_back(static_cast<std::uint8_t>(1 + i % 251));
  long_in.push_back(0x30);
  long_in.push_back(0x00);
  Bytes long_out(long_run + 8, 0);
  decompress_ac21(long_in, 0, static_cast<std::uint32_t>(long_in.size()), long_out);
  ASSERT_NE(long_out[long_run - 1], 0);
  EXPECT_EQ((Bytes(long_out.begin() + long_run, long_out.begin() + long_run + 4)),
            (Bytes{long_out[long_run - 1], long_out[long_run - 1], long_out[long_run - 1], 0}));
}

TEST(DecompressAc21, BackReferenceForms) {
  // 8 literals, then short form 0x31 with e = 0x08: 3 bytes from distance 18
  // (before the start: zeros), then no literals and the end.
  Bytes stream{0x00, 1, 2, 3, 4, 5, 6, 7, 8, 0x31, 0x08};
  Bytes out(40, 0xEE);
  std::fill(out.begin(), out.end(), 0);
  decompress_ac21(stream, 0, static_cast<std::uint32_t>(stream.size()), out);
  EXPECT_EQ((Bytes(out.begin(), out.begin() + 11)), (Bytes{1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0}));

  // The same reference with two trailing literals (e = 0x0A): its 3 bytes stay
  // zero and the literals land behind them.
  Bytes far{0x00, 1, 2, 3, 4, 5, 6, 7, 8, 0x31, 0x0A, 'x', 'y'};
  Bytes far_out(40, 0);
  decompress_ac21(far, 0, static_cast<std::uint32_t>(far.size()), far_out);
  EXPECT_EQ((Bytes(far_out.begin() + 8, far_out.begin() + 14)), (Bytes{0, 0, 0, 'y', 'x', 0}));

  // Opcode 0x24, lo 5, hi 0, e 0x10: 20 bytes from distance 5, then the end.
  Bytes copy{0x00, 1, 2, 3, 4, 5, 6, 7, 8, 0x24, 0x05, 0x00, 0x10};
  Bytes copy_out(64, 0);
  decompress_ac21(copy, 0, static_cast<std::uint32_t>(copy.size()), copy_out);
  for (std::size_t i = 8; i < 28; ++i) EXPECT_EQ(copy_out[i], copy_out[i - 5]) << i;
  EXPECT_EQ(copy_out[28], 0);

  // Opcode 0x20 with e = 0: nothing copied; short form then with 2 literals.
  Bytes zero{0x00, 1, 2, 3, 4, 5, 6, 7, 8, 0x20, 0x00, 0x00, 0x00, 0x30, 0x02, 'x', 'y'};
  Bytes zero_out(32, 0);
  decompress_ac21(zero, 0, static_cast<std::uint32_t>(zero.size()), zero_out);
  // 0x30: length 3 from distance 1 (bytes 8, 8, 8), then "yx".
  EXPECT_EQ((Bytes(zero_out.begin() + 8, zero_out.begin() + 13)), (Bytes{8, 8, 8, 'y', 'x'}));

  // After a reference with no trailing literals, 0xF3 is the long form (length
  // 0x16 from o + ((e & 0x78) << 5) + 1).
  Bytes f3{0x00, 1, 2, 3, 4, 5, 6, 7, 8, 0x10, 0x00, 0x00, 0xF3, 0x00, 0x00};
  Bytes f3_out(64, 0);
  decompress_ac21(f3, 0, static_cast<std::uint32_t>(f3.size()), f3_out);
  // 0x10: 3 bytes from distance 1; then 0x16 bytes from distance 1.
  for (std::size_t i = 8; i < 8 + 3 + 0x16; ++i) EXPECT_EQ(f3_out[i], 8) << i;
  EXPECT_EQ(f3_out[8 + 3 + 0x16], 0);

  // Directly after a literal run 0xF3 is a short-form copy of 15 bytes from
  // distance 3 + ((e & 0xF8) << 1) + 1 = 4.
  Bytes short_f3{0x00, 1, 2, 3, 4, 5, 6, 7, 8, 0xF3, 0x00};
  Bytes short_f3_out(40, 0);
  decompress_ac21(short_f3, 0, static_cast<std::uint32_t>(short_f3.size()), short_f3_out);
  for (std::size_t i = 8; i < 8 + 15; ++i) EXPECT_EQ(short_f3_out[i], short_f3_out[i - 4]) << i;
  EXPECT_EQ(short_f3_out[8 + 15], 0);

  // Nothing to decode.
  Bytes untouched(32, 0);
  decompress_ac21(Bytes{0x05}, 0, 1, untouched);
  EXPECT_EQ(untouched, Bytes(32, 0));
}

TEST(DecompressAc21, DamageNeverLeavesTheBuffers) {
  // A literal run longer than the output and than the input; an opcode whose
  // operands are missing; a long-length run with its words cut.
  const Bytes streams[] = {
      {0x0F, 0xFF, 0xFF, 0xFF, 0x02, 0x00},
      {0x00, 1, 2, 3, 4, 5, 6, 7, 8, 0x28, 0x01},
      {0x0F, 0xFF, 0xFF},
      {0x07, 1, 2},
  };
  for (const Bytes& stream : streams) {
    Bytes out(16, 0);
    decompress_ac21(stream, 0, static_cast<std::uint32_t>(stream.size()), out);
    decompress_ac21(stream, 0, 1000, out);  // a length beyond the buffer
  }
  // A short target goes through 32 bytes of scratch space.
  Bytes stream{0x00, 1, 2, 3, 4, 5, 6, 7, 8, 0x24, 0x05, 0x00, 0x10};
  Bytes wide(32, 0);
  decompress_ac21(stream, 0, static_cast<std::uint32_t>(stream.size()), wide);
  Bytes narrow(16, 0);
  decompress_ac21_page(stream, 0, static_cast<std::uint32_t>(stream.size()), narrow);
  EXPECT_EQ(narrow, Bytes(wide.begin(), wide.begin() + 16));
  // So does one of 20 bytes: a 32-byte literal run needs the whole scratch.
  Bytes run{0x18};
  const Bytes thirty_two = sequence(32);
  run.insert(run.end(), thirty_two.begin(), thirty_two.end());
  Bytes run_wide(32, 0);
  decompress_ac21(run, 0, static_cast<std::uint32_t>(run.size()), run_wide);
  ASSERT_EQ(run_wide[0], thirty_two[24]);
  Bytes run_narrow(20, 0);
  decompress_ac21_page(run, 0, static_cast<std::uint32_t>(run.size()), run_narrow);
  EXPECT_EQ(run_narrow, Bytes(run_wide.begin(), run_wide.begin() + 20));
}

TEST(Ac21Pages, LayoutAndDeinterleave) {
  const auto layout = ac21_page_layout(100, 3, 239);
  ASSERT_TRUE(layout.ok());
  EXPECT_EQ(*layout, (Ac21PageLayout{312, 2, 510}));
  // Rejected pages name their real size, also where it passes 64 bits.
  const std::pair<std::array<std::uint64_t, 3>, const char*> rejected[] = {
      {{0, 3, 239}, "Invalid page buffer size: 0 (compressed=0, factor=3, aligned=0)"},
      {{100, 0, 239}, "Invalid page buffer size: 0 (compressed=100, factor=0, aligned=104)"},
      {{200000000, 1, 251}, "Invalid page buffer size: 200000000 (compressed=200000000, factor=1, aligned=200000000)"},
      {{50000001, 2, 239}, "Invalid page buffer size: 100000016 (compressed=50000001, factor=2, aligned=50000008)"},
      {{0xFFFFFFFFFFFFFFFFull, 1, 251},
       "Invalid page buffer size: 18446744073709551616 (compressed=18446744073709551615, factor=1, "
       "aligned=18446744073709551616)"},
      {{0x100000000ull, 0x100000000ull, 251},
       "Invalid page buffer size: 18446744073709551616 (compressed=4294967296, factor=4294967296, "
       "aligned=4294967296)"},
  };
  for (const auto& [arguments, message] : rejected) {
    const auto result = ac21_page_layout(arguments[0], arguments[1], arguments[2]);
    ASSERT_FALSE(result.ok()) << message;
    EXPECT_EQ(result.error().text(), message);
  }
  EXPECT_TRUE(ac21_page_layout(99999993, 1, 251).ok());  // 100,000,000 bytes, the largest page

  Bytes coded(510);
  for (std::size_t i = 0; i < coded.size(); ++i) coded[i] = static_cast<std::uint8_t>(i * 7);
  const Bytes data = read_ac21_page_data(coded, 312, 2, 239, 312, 312);
  ASSERT_EQ(data.size(), 312u);
  EXPECT_EQ(data[0], coded[0]);
  EXPECT_EQ(data[1], coded[2]);
  EXPECT_EQ(data[239], coded[1]);
  // Equal sizes: no decompression, cut to the smaller of size and total.
  EXPECT_EQ(read_ac21_page_data(coded, 312, 2, 239, 100, 100).size(), 100u);
  // Zero-filled coded bytes decode as zero data.
  EXPECT_EQ(read_ac21_page_data(Bytes(510, 0), 312, 2, 239, 50, 50), Bytes(50, 0));
  EXPECT_EQ(read_ac21_page_data(Bytes{}, 312, 2, 239, 50, 50), Bytes(50, 0));
}

TEST(Ac21Pages, DecodedInOrderWithFailuresPassedOn) {
  Bytes coded(510);
  for (std::size_t i = 0; i < coded.size(); ++i) coded[i] = static_cast<std::uint8_t>(i * 7);
  std::vector<Ac21Page> pages(3);
  pages[0] = {7, 312, PageRaw{coded, 312, 2, 312, 312}};
  pages[1] = {9, 40, PageFailed{"page 9 not found in page map"}};
  pages[2] = {4, 3, PageReady{Bytes{1, 2, 3}}};
  const std::vector<Ac21DecodedPage> decoded = decode_ac21_pages(std::move(pages), 239);
  ASSERT_EQ(decoded.size(), 3u);
  EXPECT_EQ(decoded[0].page_number, 7u);
  EXPECT_EQ(decoded[0].page_size, 312u);
  EXPECT_FALSE(decoded[0].failure.has_value());
  ASSERT_EQ(decoded[0].bytes.size(), 312u);
  // De-interleaved with 239 data bytes per block: byte 1 of the data is the
  // first byte of the second block.
  EXPECT_EQ(decoded[0].bytes[0], coded[0]);
  EXPECT_EQ(decoded[0].bytes[1], coded[2]);
  EXPECT_EQ(decoded[0].bytes[239], coded[1]);
  EXPECT_EQ(decoded[1].page_number, 9u);
  EXPECT_EQ(decoded[1].page_size, 40u);
  EXPECT_EQ(decoded[1].failure, std::optional<std::string>("page 9 not found in page map"));
  EXPECT_TRUE(decoded[1].bytes.empty());
  EXPECT_EQ(decoded[2].page_number, 4u);
  EXPECT_EQ(decoded[2].page_size, 3u);
  EXPECT_FALSE(decoded[2].failure.has_value());
  EXPECT_EQ(decoded[2].bytes, (Bytes{1, 2, 3}));
}

// A data page is read from the coded bytes the file holds: the bytes past
// them are not made up from the page's declared sizes.
TEST(Ac21Pages, PagesYieldOnlyWhatTheirCodedBytesHold) {
  // The largest page the layout accepts: 100,000,000 data bytes in 398,407 code words.
  constexpr std::uint64_t kTotal = 100000000;
  constexpr std::uint64_t kWords = (kTotal + 250) / 251;
  struct Case {
    const char* name;
    PageRaw raw;
    Bytes expected;
  };
  const Case cases[] = {
      {"compressed page with no coded bytes", PageRaw{{}, kTotal, kWords, kTotal, 0x400000}, Bytes{}},
      {"stored page with no coded bytes", PageRaw{{}, kTotal, kWords, 0x400000, 0x400000}, Bytes{}},
      {"stored page of eight bytes, four in the file", PageRaw{{9, 8, 7, 6}, 8, 1, 8, 8}, Bytes{9, 8, 7, 6}},
      // Four coded bytes of a page of 398,407 code words are the first data
      // byte of the first four words: the page ends after the fourth.
      {"stored page of many words, four coded bytes", PageRaw{{1, 2, 3, 4}, kTotal, kWords, 0x400000, 0x400000},
       [] {
         Bytes out(3 * 251 + 1, 0);
         for (std::size_t i = 0; i < 4; ++i) out[i * 251] = static_cast<std::uint8_t>(i + 1);
         return out;
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Ac21Page> pages(1);
    pages[0] = {1, 0x400000, c.raw};
    const std::vector<Ac21DecodedPage> decoded = decode_ac21_pages(std::move(pages), kAc21DataBlockData);
    ASSERT_EQ(decoded.size(), 1u);
    EXPECT_FALSE(decoded[0].failure.has_value());
    EXPECT_EQ(decoded[0].bytes, c.expected);
    EXPECT_LE(decoded[0].bytes.capacity(), 4096u) << "the page was sized by its declared sizes";
  }
  // Whole coded bytes still give the whole page.
  Bytes coded(255, 0);
  for (std::size_t i = 0; i < 251; ++i) coded[i] = static_cast<std::uint8_t>(i);
  std::vector<Ac21Page> pages(1);
  pages[0] = {1, 200, PageRaw{coded, 251, 1, 200, 200}};
  const std::vector<Ac21DecodedPage> whole = decode_ac21_pages(std::move(pages), kAc21DataBlockData);
  EXPECT_EQ(whole[0].bytes, Bytes(coded.begin(), coded.begin() + 200));
}

// The stream's last instruction may read its operand from the data bytes
// just past the stream's compressed size: those are the page's own bytes, not
// zeros. Here an 8-byte literal run is followed by the short copy 0x30 whose
// operand 0x08 (distance 17, before the output's start: nothing copied) lies
// past the 10-byte stream; read as zero it would repeat the last literal.
TEST(Ac21Pages, LastInstructionReadsTheBytesPastTheStream) {
  Bytes coded(255, 0);
  const Bytes data{0x00, 1, 2, 3, 4, 5, 6, 7, 8, 0x30, 0x08};
  std::copy(data.begin(), data.end(), coded.begin());  // one code word: data byte k is coded byte k
  EXPECT_EQ(read_ac21_page_data(coded, 16, 1, kAc21DataBlockData, 10, 11), (Bytes{1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0}));
}

TEST(Ac21Pages, ReedSolomonEncodesAndReadsBack) {
  // All-zero data, all-zero parity.
  Bytes zero_out(2 * 255, 0xAA);
  reed_solomon_interleave(Bytes(400, 0), zero_out, 2, 251, kAc21DataPolynomial);
  EXPECT_EQ(zero_out, Bytes(510, 0));

  for (const auto& [block_data, polynomial] :
       {std::pair{kAc21DataBlockData, kAc21DataPolynomial}, std::pair{kAc21SystemBlockData, kAc21SystemPolynomial}}) {
    const Bytes data = sequence(600, 3);
    const std::uint64_t factor = (data.size() + block_data - 1) / block_data;
    Bytes out(factor * 255, 0);
    reed_solomon_interleave(data, out, factor, block_data, polynomial);
    EXPECT_EQ(read_ac21_page_data(out, data.size(), factor, block_data, data.size(), data.size()), data);

    // Each code word is a multiple of the generator: it vanishes at 2^r for
    // r = block_data .. 254 (checked by Horner's rule in the field).
    std::array<std::uint8_t, 510> exp{};
    std::array<int, 256> log{};
    unsigned v = 1;
    for (int i = 0; i < 255; ++i) {
      exp[i] = exp[i + 255] = static_cast<std::uint8_t>(v);
      log[v] = i;
      v <<= 1;
      if (v & 0x100) v ^= polynomial;
    }
    auto mul = [&](std::uint8_t a, std::uint8_t b) -> std::uint8_t {
      return a == 0 || b == 0 ? 0 : exp[log[a] + log[b]];
    };
    for (std::uint64_t word = 0; word < factor; ++word) {
      for (unsigned r = static_cast<unsigned>(block_data); r <= 254; ++r) {
        std::uint8_t acc = 0;
        for (std::size_t j = 0; j < 255; ++j) acc = static_cast<std::uint8_t>(mul(acc, exp[r]) ^ out[j * factor + word]);
        EXPECT_EQ(acc, 0) << "word " << word << " root " << r;
      }
    }
  }
}

TEST(Ac21Pages, MetadataBlock) {
  EXPECT_EQ(Ac21Metadata::from_bytes(Bytes(271, 0)).error().text(),
            "AC1021 metadata buffer too small: 271 bytes, expected at least 0x110 (272)");
  Bytes bytes(300, 0);
  bytes[0] = 0x70;
  bytes[232] = 0x00;
  bytes[233] = 0x01;
  bytes[234] = 0x06;
  bytes[280] = 0xFF;
  const auto metadata = Ac21Metadata::from_bytes(bytes);
  ASSERT_TRUE(metadata.ok());
  EXPECT_EQ(metadata->header_size(), 0x70u);
  EXPECT_EQ(metadata->stream_version(), 0x60100u);
  EXPECT_EQ(metadata->to_bytes(), Bytes(bytes.begin(), bytes.begin() + 272));
}

// --- Real pages -------------------------------------------------------------

std::uint32_t le32(const Bytes& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t{b[at + 3]} << 24);
}

std::uint64_t le64(const Bytes& b, std::size_t at) {
  return le32(b, at) | (std::uint64_t{le32(b, at + 4)} << 32);
}

// The R2004-layout file header at 0x80, with its byte mask removed.
Bytes r2004_file_header(const Bytes& file) {
  Bytes header(file.begin() + 0x80, file.begin() + 0x80 + 0x6C);
  std::uint32_t seed = 1;
  for (std::uint8_t& byte : header) {
    seed = seed * 0x343FD + 0x269EC3;
    byte = static_cast<std::uint8_t>(byte ^ (seed >> 16));
  }
  return header;
}

struct SystemPage {
  std::uint32_t type = 0;
  std::uint32_t decompressed = 0;
  Bytes data;
};

SystemPage r2004_system_page(const Bytes& file, std::uint64_t address) {
  SystemPage page;
  if (address + 20 > file.size()) return page;
  page.type = le32(file, address);
  page.decompressed = le32(file, address + 4);
  const std::uint32_t compressed = le32(file, address + 8);
  if (address + 20 + compressed > file.size()) return page;
  page.data = decompress_ac18(std::span(file.data() + address + 20, compressed), page.decompressed);
  return page;
}

// The bytes of a sample drawing found by name below the sample folder (empty
// when it cannot be read).
Bytes load_sample(const std::filesystem::path& root, std::string_view name) {
  auto bytes = vorn::read_file_bounded(vorn::testdata::find_sample(root, name), 64u << 20);
  return bytes.ok() ? Bytes(bytes->begin(), bytes->end()) : Bytes{};
}

bool contains(const Bytes& haystack, std::string_view needle) {
  return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) != haystack.end();
}

class R2004Samples : public ::testing::TestWithParam<const char*> {};

TEST_P(R2004Samples, PageAndSectionMapsDecompress) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  const Bytes file = load_sample(root, GetParam());
  ASSERT_GT(file.size(), 0x100u);
  const Bytes header = r2004_file_header(file);
  ASSERT_EQ(std::string(header.begin(), header.begin() + 11), "AcFssFcAJMB");
  const std::uint32_t section_map_id = le32(header, 0x5C);
  const std::uint64_t page_map_address = le64(header, 0x54) + 0x100;

  const SystemPage page_map = r2004_system_page(file, page_map_address);
  EXPECT_EQ(page_map.type, 0x41630E3Bu);
  ASSERT_EQ(page_map.data.size(), page_map.decompressed);
  // The page map lists (number, size) pairs whose sizes add up, from 0x100, to
  // the addresses of the pages (ending near the end of the file); the section
  // map is one of them.
  std::uint64_t address = 0x100;
  std::optional<std::uint64_t> section_map_address;
  for (std::size_t at = 0; at + 8 <= page_map.data.size(); at += 8) {
    const auto number = static_cast<std::int32_t>(le32(page_map.data, at));
    const std::uint32_t size = le32(page_map.data, at + 4);
    if (number == static_cast<std::int32_t>(section_map_id)) section_map_address = address;
    if (number < 0) at += 16;  // a gap entry carries four more words
    address += size;
  }
  EXPECT_NEAR(static_cast<double>(address), static_cast<double>(file.size()), 0x1000);
  ASSERT_TRUE(section_map_address.has_value());

  const SystemPage section_map = r2004_system_page(file, *section_map_address);
  EXPECT_EQ(section_map.type, 0x4163003Bu);
  ASSERT_EQ(section_map.data.size(), section_map.decompressed);
  EXPECT_TRUE(contains(section_map.data, "AcDb:Header"));
  EXPECT_TRUE(contains(section_map.data, "AcDb:AcDbObjects"));
}

INSTANTIATE_TEST_SUITE_P(SampleDrawings, R2004Samples,
                         ::testing::Values("example_2004.dwg", "example_2010.dwg", "example_2013.dwg",
                                           "example_2018.dwg"));

TEST(R2007Samples, FileHeaderMetadataAndPageMapDecode) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  const Bytes file = load_sample(root, "example_2007.dwg");
  ASSERT_GT(file.size(), 0x480u);
  // Three interleaved 255-byte code words of 239 data bytes each.
  const Bytes coded(file.begin() + 0x80, file.begin() + 0x80 + 3 * 255);
  const Bytes data = read_ac21_page_data(coded, 3 * 239, 3, 239, 3 * 239, 3 * 239);
  // The encoder gives back the file's own code words, parity included.
  Bytes encoded(3 * 255, 0);
  reed_solomon_interleave(data, encoded, 3, kAc21SystemBlockData, kAc21SystemPolynomial);
  EXPECT_EQ(encoded, coded);
  const auto compressed_length = static_cast<std::int32_t>(le32(data, 24));
  Bytes block(272, 0);
  if (compressed_length < 0) {
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(-static_cast<std::int64_t>(compressed_length)), 272);
    std::copy_n(data.begin() + 32, n, block.begin());
  } else {
    decompress_ac21_page(data, 32, static_cast<std::uint32_t>(compressed_length), block);
  }
  const auto metadata = Ac21Metadata::from_bytes(block);
  ASSERT_TRUE(metadata.ok());
  EXPECT_EQ(metadata->header_size(), 0x70u);
  EXPECT_EQ(metadata->field(112), 0x20u);
  EXPECT_EQ(metadata->field(120), 0x40u);
  EXPECT_EQ(metadata->field(136), 0xF800u);
  EXPECT_EQ(metadata->stream_version(), 0x60100u);
  EXPECT_EQ(metadata->file_size(), file.size());

  // The page map: (size, id) pairs of 64-bit values whose sizes add up to the
  // data area after 0x480.
  const auto layout = ac21_page_layout(metadata->pages_map_size_compressed(),
                                       metadata->pages_map_correction_factor(), kAc21SystemBlockData);
  ASSERT_TRUE(layout.ok());
  const std::uint64_t at = 0x480 + metadata->pages_map_offset();
  ASSERT_LE(at, file.size());
  Bytes page_coded(layout->coded_size, 0);
  std::copy_n(file.begin() + static_cast<std::ptrdiff_t>(at),
              std::min<std::uint64_t>(layout->coded_size, file.size() - at), page_coded.begin());
  const Bytes page_map =
      read_ac21_page_data(page_coded, layout->total, layout->block_count, kAc21SystemBlockData,
                          metadata->pages_map_size_compressed(), metadata->pages_map_size_uncompressed());
  ASSERT_EQ(page_map.size(), metadata->pages_map_size_uncompressed());
  std::uint64_t total = 0;
  std::uint64_t pages = 0;
  bool has_section_map = false;
  for (std::size_t i = 0; i + 16 <= page_map.size(); i += 16) {
    total += le64(page_map, i);
    const auto id = static_cast<std::int64_t>(le64(page_map, i + 8));
    if (id == static_cast<std::int64_t>(metadata->sections_map_id())) has_section_map = true;
    ++pages;
  }
  EXPECT_NEAR(static_cast<double>(0x480 + total), static_cast<double>(file.size()), 0x1000);
  EXPECT_TRUE(has_section_map);
  EXPECT_GE(pages, metadata->pages_amount());
}

}  // namespace
}  // namespace kestrand
