// The capture of a record's raw bits as 127-byte proxy-data chunks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "record_bits_p.h"

namespace vorn::dwg {
namespace {

using kestrand::BinaryChunks;

// A source that hands out the listed bits, then zeros, and counts its calls.
struct ListedBits {
  std::vector<int> bits;
  std::size_t calls = 0;
  // Counts calls past the end of the list too, so calls equals the number of bits drawn and not
  // the number listed.
  bool operator()() { return calls < bits.size() ? bits[calls++] != 0 : (++calls, false); }
};

TEST(CaptureRecordBits, PacksMostSignificantFirst) {
  ListedBits source{{1, 0, 1, 1}};
  // Wrapped in std::ref so that the capture draws from this very object; a copy would keep the
  // call count to itself.
  const CapturedBits captured = capture_record_bits(100, 12, std::ref(source));
  ASSERT_TRUE(std::holds_alternative<BinaryChunks>(captured));
  const auto& chunks = std::get<BinaryChunks>(captured);
  EXPECT_EQ(source.calls, 12u);
  ASSERT_EQ(chunks.chunks.size(), 1u);
  // The bits 1011 and four zeros make 0xB0. The last four bits fill the upper half of a second
  // byte, so bit_count is needed to tell 12 bits from 16.
  EXPECT_EQ(chunks.chunks[0].bytes, (std::vector<std::uint8_t>{0xB0, 0x00}));
  EXPECT_EQ(chunks.chunks[0].bit_count, 12u);
  EXPECT_EQ(chunks.total_bits, 12u);
}

// A chunk holds at most 127 bytes, which is 1016 bits. 1017 bits therefore give a full chunk and
// one of a single bit, exactly 1016 give one chunk with no empty one after it, and 0 bits give
// none.
TEST(CaptureRecordBits, ChunkSizesAndRefusals) {
  struct Case {
    std::uint64_t limit;
    std::uint64_t count;
    std::vector<std::uint64_t> chunk_bits;  // empty with a message
    const char* message;
  };
  // The last row lies within its limit, so it gets past the check that stops the row before it and
  // meets the one on sheer size.
  const Case cases[] = {
      {0, 0, {}, nullptr},
      {8 * 128, 1017, {1016, 1}, nullptr},
      {127 * 8, 127 * 8, {1016}, nullptr},
      {10, 11, {}, "object stream exceeds its record"},
      {std::uint64_t{1} << 40, std::uint64_t{1} << 32, {}, "object stream is too large"},
  };
  for (const Case& c : cases) {
    ListedBits source;
    const CapturedBits captured = capture_record_bits(c.limit, c.count, std::ref(source));
    if (c.message) {
      ASSERT_TRUE(std::holds_alternative<std::string>(captured)) << c.count;
      EXPECT_EQ(std::get<std::string>(captured), c.message);
      EXPECT_EQ(source.calls, 0u) << "refused before reading";
      continue;
    }
    ASSERT_TRUE(std::holds_alternative<BinaryChunks>(captured)) << c.count;
    const auto& chunks = std::get<BinaryChunks>(captured).chunks;
    // Stops here on a different count, because the loop below indexes both lists by the same
    // position.
    ASSERT_EQ(chunks.size(), c.chunk_bits.size()) << c.count;
    for (std::size_t i = 0; i < chunks.size(); ++i) EXPECT_EQ(chunks[i].bit_count, c.chunk_bits[i]);
    EXPECT_EQ(source.calls, c.count);
  }
}

TEST(CaptureRecordBits, MainStreamSourceYieldsZerosPastItsLimit) {
  const std::vector<std::uint8_t> bytes{0xFF, 0xFF};
  // Limited to 10 bits: the limit check speaks first.
  kestrand::BitReader limited = kestrand::BitReader::over_copy(bytes, kestrand::DwgVersion::AC1018);
  // This limit belongs to the reader; the 64 passed to the capture is the record's size. The 16
  // bits asked for fit the record, so the capture goes ahead and it is the reader that runs out.
  limited.set_end_limit(10);
  CapturedBits captured = capture_record_bits(64, 16, main_stream_bits(limited));
  ASSERT_TRUE(std::holds_alternative<BinaryChunks>(captured));
  // Ten ones and six zeros. A truncated capture still returns chunks of full length; that
  // something was lost can be seen only from the reader's error state, so a caller has to look
  // there.
  EXPECT_EQ(std::get<BinaryChunks>(captured).chunks[0].bytes, (std::vector<std::uint8_t>{0xFF, 0xC0}));
  EXPECT_TRUE(limited.failed());
  EXPECT_NE(limited.first_error_message().find("Truncated DWG stream"), std::string::npos);

  // No source bit left at all: every bit is 0 and the reader holds one message.
  kestrand::BitReader empty = kestrand::BitReader::over_copy({}, kestrand::DwgVersion::AC1018);
  // Nine bits need a second byte, which shows that the zeros go on across a byte boundary after
  // the reader has failed.
  captured = capture_record_bits(64, 9, main_stream_bits(empty));
  ASSERT_TRUE(std::holds_alternative<BinaryChunks>(captured));
  EXPECT_EQ(std::get<BinaryChunks>(captured).chunks[0].bytes, (std::vector<std::uint8_t>{0x00, 0x00}));
  EXPECT_TRUE(empty.failed());

  // A limit beyond the data: the data ends first, and the reader says so.
  const std::vector<std::uint8_t> one{0xA5};
  kestrand::BitReader short_data = kestrand::BitReader::over_copy(one, kestrand::DwgVersion::AC1018);
  short_data.set_end_limit(64);
  captured = capture_record_bits(64, 16, main_stream_bits(short_data));
  ASSERT_TRUE(std::holds_alternative<BinaryChunks>(captured));
  // Eight bits of data, then eight zeros: the reader's limit of 64 is not reached, hence a
  // different message from the first case.
  EXPECT_EQ(std::get<BinaryChunks>(captured).chunks[0].bytes, (std::vector<std::uint8_t>{0xA5, 0x00}));
  EXPECT_EQ(short_data.first_error_message(), "Read past the end of DWG data");
}

TEST(CaptureRecordBits, SavedCursorSourceWithoutCursorGivesZeros) {
  const std::vector<std::uint8_t> bytes{0xFF};
  kestrand::BitReader reader = kestrand::BitReader::over_copy(bytes, kestrand::DwgVersion::AC1021);
  // No text cursor has been set yet, so the bits come out as zeros instead of being taken from the
  // main position, where they would be ones.
  const CapturedBits none = capture_record_bits(8, 8, saved_cursor_bits(reader));
  EXPECT_EQ(std::get<BinaryChunks>(none).chunks[0].bytes, (std::vector<std::uint8_t>{0x00}));
  // From bit 4 the byte has four ones left, and these land in the upper half of the captured byte.
  reader.set_text_cursor(4);
  const CapturedBits some = capture_record_bits(8, 4, saved_cursor_bits(reader));
  EXPECT_EQ(std::get<BinaryChunks>(some).chunks[0].bytes, (std::vector<std::uint8_t>{0xF0}));
  EXPECT_EQ(reader.bit_position(), 0) << "the main cursor stays";
}

// The byte-wise captures against the bit-by-bit ones over a table of starts,
// counts and limits, the refused and truncated cases included: the chunks, the
// cursors and the recorded error must all come out the same.
TEST(CaptureRecordBits, ByteWiseCapturesMatchBitByBit) {
  constexpr std::int64_t all = 300 * 8;
  std::vector<std::uint8_t> bytes(all / 8);
  // 37 is odd, so the pattern repeats only after 256 bytes. A capture that starts a byte off would
  // give different chunks.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 37 + 11);
  struct Case {
    std::int64_t start;  // main cursor, or text cursor for the saved-cursor capture
    std::uint64_t count;
    std::int64_t end_limit;
  };
  // 2400 bits of data in all. Starting at 7, all - 7 bits end exactly with the data and all - 6
  // need one bit too many. Starting at all - 5, 16 bits find five of data and eleven missing, with
  // a limit that lies beyond the end.
  const Case cases[] = {
      {0, 0, all},       {0, 8, all},          {3, 13, all},      {5, 127 * 8 + 3, all}, {17, 2000, all},
      {7, all - 7, all}, {7, all - 6, all},    {0, 40, 33},       {9, 40, 0},            {all, 1, all},
      {all - 2, 2, all}, {1, 24, all + 64},    {all - 5, 16, all + 64},
  };
  for (const Case& c : cases) {
    for (const bool at_text : {false, true}) {
      // Makes a fresh reader in the same state at every call. Both captures move cursors and may
      // leave an error behind, so they cannot share one.
      const auto make = [&] {
        kestrand::BitReader reader = kestrand::BitReader::over_copy(bytes, kestrand::DwgVersion::AC1021);
        reader.set_end_limit(c.end_limit);
        if (at_text) {
          // Parks the main cursor away from both 0 and the text cursor, so a capture that reads or
          // moves the wrong one is noticed.
          reader.seek_bits(21);
          reader.set_text_cursor(c.start);
        } else {
          reader.seek_bits(c.start);
        }
        return reader;
      };
      kestrand::BitReader slow = make();
      kestrand::BitReader fast = make();
      const std::uint64_t limit = 8 * bytes.size();
      // The bit-by-bit capture is the reference, checked on its own by the tests above; the
      // byte-wise one is held against it.
      const CapturedBits expected = at_text ? capture_record_bits(limit, c.count, saved_cursor_bits(slow))
                                            : capture_record_bits(limit, c.count, main_stream_bits(slow));
      const CapturedBits got = at_text ? capture_saved_cursor_bits(limit, c.count, fast)
                                       : capture_main_stream_bits(limit, c.count, fast);
      const std::string where = "start " + std::to_string(c.start) + " count " + std::to_string(c.count) +
                                (at_text ? " at the text cursor" : " on the main stream");
      // Both must have the same outcome before the chunks are compared, since std::get throws on
      // the other alternative.
      ASSERT_EQ(expected.index(), got.index()) << where;
      if (const auto* chunks = std::get_if<BinaryChunks>(&expected)) {
        const auto& other = std::get<BinaryChunks>(got);
        EXPECT_EQ(chunks->total_bits, other.total_bits) << where;
        ASSERT_EQ(chunks->chunks.size(), other.chunks.size()) << where;
        for (std::size_t i = 0; i < chunks->chunks.size(); ++i) {
          EXPECT_EQ(chunks->chunks[i].bytes, other.chunks[i].bytes) << where;
          EXPECT_EQ(chunks->chunks[i].bit_count, other.chunks[i].bit_count) << where;
        }
      }
      EXPECT_EQ(slow.bit_position(), fast.bit_position()) << where;
      EXPECT_EQ(slow.text_cursor(), fast.text_cursor()) << where;
      EXPECT_EQ(slow.failed(), fast.failed()) << where;
      // Failing alike is not enough: the first message tells a reached limit from exhausted data,
      // and the fast path must keep that difference.
      EXPECT_EQ(slow.first_error_message(), fast.first_error_message()) << where;
    }
  }
}

TEST(ErrorText, IsTheDisplayText) {
  EXPECT_EQ(error_text(kestrand::CadError::parse("bad record")),
            kestrand::CadError::parse("bad record").message());
}

}  // namespace
}  // namespace vorn::dwg
