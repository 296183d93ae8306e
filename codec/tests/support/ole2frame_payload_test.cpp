/*
 * Checks that an OLE2FRAME payload survives parsing and rebuilding, using headers assembled byte
 * by byte. A header that forms an axis-aligned frame is reduced to two corners, and rebuilding
 * derives the other two from them. Any other header tested is kept as raw bytes and must come back
 * unchanged. Data after the header must survive in both cases.
 */
#include "support/ole2frame_payload.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace kestrand {
namespace {

// Appends the low byte first by shifting, so the layout does not depend on the host's byte order.
void put_f64(std::vector<std::uint8_t>& out, double v) {
  auto bits = std::bit_cast<std::uint64_t>(v);
  for (int i = 0; i < 8; ++i, bits >>= 8) out.push_back(static_cast<std::uint8_t>(bits));
}

// The array reference makes the compiler insist on exactly 12 values, so the result has 2 + 12 * 8
// = 98 bytes. The leading 0x34, 0x12 reads back as 0x1234.
std::vector<std::uint8_t> header(const double (&v)[12]) {
  std::vector<std::uint8_t> out = {0x34, 0x12};
  for (const double d : v) put_f64(out, d);
  return out;
}

std::vector<std::uint8_t> compound_file() {
  std::vector<std::uint8_t> out = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  out.resize(8 + 600, 0x5A);
  return out;
}

TEST(Ole2FramePayload, FrameHeaderParsesAndRebuildsByteForByte) {
  std::vector<std::uint8_t> data = header({0, 10, 0, 20, 10, 0, 20, 0, 0, 0, 0, 0});
  const auto file = compound_file();
  data.insert(data.end(), file.begin(), file.end());
  const Ole2FramePayload p = parse_ole2frame_payload(data);
  EXPECT_EQ(p.prefix.kind, OleFramePrefix::Kind::Parsed);
  EXPECT_EQ(p.prefix.header_word, 0x1234);
  EXPECT_EQ(p.upper_left, Vector3(0, 10, 0));
  EXPECT_EQ(p.lower_right, Vector3(20, 0, 0));
  EXPECT_TRUE(p.compound.prefix.empty());
  EXPECT_EQ(build_ole2frame_payload(p), data);
}

TEST(Ole2FramePayload, ToleranceAndRejectedHeadersGoRaw) {
  struct Case {
    double p1y;
    // Lands in the z of P0, which is not compared between corners, so NaN and 1e15 are refused for
    // the value itself.
    double extra;
    OleFramePrefix::Kind kind;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The allowance grows with the coordinate: at 1 it is 1e-6 * (1 + 1) = 2e-6, so an offset of
  // 2e-6 passes and 3e-6 fails.
  const Case cases[] = {{1 + 2e-6, 0, OleFramePrefix::Kind::Parsed},
                        {1 + 3e-6, 0, OleFramePrefix::Kind::Raw},
                        {1, nan, OleFramePrefix::Kind::Raw},
                        {1, 1e15, OleFramePrefix::Kind::Raw}};
  for (const Case& c : cases) {
    std::vector<std::uint8_t> data = header({0, 1, c.extra, 1, c.p1y, 0, 1, 0, 0, 0, 0, 0});
    const Ole2FramePayload p = parse_ole2frame_payload(data);
    EXPECT_EQ(p.prefix.kind, c.kind) << c.p1y;
    if (c.kind == OleFramePrefix::Kind::Raw) {
      // These are defaults, not header values: the stored P0 has x = 0.
      EXPECT_EQ(p.upper_left, Vector3(1, 1, 0));
      EXPECT_EQ(build_ole2frame_payload(p), data);
    }
  }
  // One byte short of the 98-byte header.
  const std::vector<std::uint8_t> short_prefix(97, 7);
  const Ole2FramePayload p = parse_ole2frame_payload(short_prefix);
  EXPECT_EQ(p.prefix.kind, OleFramePrefix::Kind::Raw);
  EXPECT_EQ(p.lower_right, Vector3(0, 0, 0));
  EXPECT_EQ(build_ole2frame_payload(p), short_prefix);
}

// Each of the four shared coordinates of an axis-aligned frame is checked:
// moving any one of them by 1 leaves a header that is no frame.
TEST(Ole2FramePayload, EverySharedCornerCoordinateIsChecked) {
  const double frame[12] = {0, 10, 0, 20, 10, 0, 20, 0, 0, 0, 0, 0};
  // Index pairs holding one shared coordinate: 1 and 4, 7 and 10, 0 and 9, 3 and 6.
  for (const int moved : {1, 4, 7, 10, 0, 9, 3, 6}) {
    double v[12];
    std::copy(std::begin(frame), std::end(frame), v);
    v[moved] += 1.0;
    const std::vector<std::uint8_t> data = header(v);
    const Ole2FramePayload p = parse_ole2frame_payload(data);
    EXPECT_EQ(p.prefix.kind, OleFramePrefix::Kind::Raw) << moved;
    EXPECT_EQ(build_ole2frame_payload(p), data) << moved;
  }
  // Within the tolerance the corners are P0 and P2 as stored, not the near
  // copies in P1 and P3: near(20, 20.00001) holds since 1e-5 <= 21e-6, and
  // near(10, 10.00001) since 1e-5 <= 11e-6.
  const Ole2FramePayload p = parse_ole2frame_payload(header({0, 10, 0, 20, 10.00001, 0, 20.00001, 0, 0, 0, 0, 0}));
  ASSERT_EQ(p.prefix.kind, OleFramePrefix::Kind::Parsed);
  EXPECT_EQ(p.upper_left, Vector3(0, 10, 0));
  EXPECT_EQ(p.lower_right, Vector3(20.00001, 0, 0));
}

TEST(Ole2FramePayload, DifferingZIsNormalisedAndLongTailIsChunked) {
  std::vector<std::uint8_t> data = header({0, 10, 1, 20, 10, 5, 20, 0, 2, 0, 0, 9});
  // The constant fill holds no compound file signature, so all 5000 bytes go to the tail, as 4096
  // + 904.
  data.resize(98 + 5000, 0x11);
  const Ole2FramePayload p = parse_ole2frame_payload(data);
  ASSERT_EQ(p.prefix.kind, OleFramePrefix::Kind::Parsed);
  ASSERT_EQ(p.prefix.tail.size(), 2u);
  EXPECT_EQ(p.prefix.tail[0].bytes.size(), 4096u);
  EXPECT_EQ(p.prefix.tail[1].bytes.size(), 904u);
  EXPECT_EQ(p.prefix.tail[1].index, 1u);
  const std::vector<std::uint8_t> rebuilt = build_ole2frame_payload(p);
  // P1 takes its z from P0 (5 becomes 1) and P3 from P2 (9 becomes 2), so this rebuild differs
  // from its input.
  std::vector<std::uint8_t> expected = header({0, 10, 1, 20, 10, 1, 20, 0, 2, 0, 0, 2});
  expected.resize(98 + 5000, 0x11);
  EXPECT_EQ(rebuilt, expected);
}

}  // namespace
}  // namespace kestrand
