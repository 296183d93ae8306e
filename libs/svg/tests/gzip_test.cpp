/*
 * Compresses short texts with zlib and checks how read_svg_input unpacks them: joined members,
 * padding, damage and the size limit.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include "vorn/svg/reader.h"

namespace vorn::svg {
namespace {

// Adding 16 to the window bits makes zlib write a gzip header and trailer. The buffer has to hold
// the whole stream, because a single deflate call must reach Z_STREAM_END.
std::vector<std::uint8_t> gzip(std::string_view text) {
  z_stream zs{};
  EXPECT_EQ(deflateInit2(&zs, 6, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
  std::vector<std::uint8_t> out(deflateBound(&zs, text.size()) + 64);
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  zs.avail_in = static_cast<uInt>(text.size());
  zs.next_out = out.data();
  zs.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
  out.resize(zs.total_out);
  deflateEnd(&zs);
  return out;
}

// Two gzip streams back to back must unpack to their joined texts.
TEST(ReadSvgInput, InflatesEveryMember) {
  auto a = gzip("<svg>");
  auto b = gzip("</svg>");
  a.insert(a.end(), b.begin(), b.end());
  auto r = read_svg_input(a, 1 << 20);
  ASSERT_TRUE(r.ok()) << r.error().message;
  EXPECT_EQ(*r, "<svg></svg>");
}

TEST(ReadSvgInput, RefusesDamagedTruncatedAndOversizedStreams) {
  const std::string text(100000, 'x');
  auto z = gzip(text);
  auto truncated = z;
  truncated.resize(z.size() / 2);
  EXPECT_FALSE(read_svg_input(truncated, 1 << 20).ok());
  auto damaged = z;
  // These bytes lie behind the 10 byte gzip header, so the compressed data itself is damaged.
  damaged[12] ^= 0xFF;
  damaged[13] ^= 0xFF;
  EXPECT_FALSE(read_svg_input(damaged, 1 << 20).ok());
  auto big = read_svg_input(z, 1000);
  ASSERT_FALSE(big.ok());
  EXPECT_EQ(big.error().message, "SVG: the decompressed file is larger than 1000 bytes.");
  // The limit is inclusive: output of exactly that size is accepted.
  EXPECT_TRUE(read_svg_input(z, text.size()).ok());
  auto garbage = z;
  // A nonzero byte after the last member is an error, unlike zero padding.
  garbage.push_back(0x41);
  EXPECT_FALSE(read_svg_input(garbage, 1 << 20).ok());
  const std::uint8_t not_gzip[] = {'<', 's'};
  EXPECT_FALSE(read_svg_input(not_gzip, 100).ok());
}

TEST(ReadSvgInput, ZeroPaddingAfterTheLastMemberIsIgnored) {
  auto z = gzip("<svg/>");
  z.insert(z.end(), 16, 0);
  auto r = read_svg_input(z, 1 << 20);
  ASSERT_TRUE(r.ok()) << r.error().message;
  EXPECT_EQ(*r, "<svg/>");
  // Padding that is not all zero is not padding.
  z.back() = 1;
  EXPECT_FALSE(read_svg_input(z, 1 << 20).ok());
}

}  // namespace
}  // namespace vorn::svg
