// The AC1021 check values against their worked examples.
#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "io/dwg/crc/ac21_checks.h"

namespace kestrand {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes ascii_bytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

TEST(Ac21Checks, CheckOrder) {
  Bytes thirteen;
  for (std::uint8_t i = 0; i < 13; ++i) thirteen.push_back(i);
  EXPECT_EQ(reorder_crc_input(thirteen), (Bytes{6, 7, 4, 5, 2, 3, 0, 1, 0x0A, 0x0B, 8, 9, 0x0C}));
  EXPECT_EQ(reorder_crc_input(Bytes{0, 1, 2}), (Bytes{0, 1, 2}));
  EXPECT_EQ(reorder_crc_input(Bytes{0, 1, 2, 3}), (Bytes{2, 3, 0, 1}));
}

TEST(Ac21Checks, WorkedValues) {
  struct Case {
    std::string_view text;
    std::uint64_t normal, reflected;
    std::uint32_t adler;
  };
  for (const Case& c : {Case{"abc", 0x048B813AF9F49702ull, 0xF10896EFC03E0514ull, 0x42B76BE0u},
                        Case{"abcdefgh", 0x83AABA85930F5220ull, 0xDD3EC8DD73B2DF42ull, 0x043AC1CFu}}) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(crc64_update(0, ascii_bytes(c.text)), c.normal);
    EXPECT_EQ(crc64_update_reflected(0, ascii_bytes(c.text)), c.reflected);
    EXPECT_EQ(seeded_adler32(0, ascii_bytes(c.text)), c.adler);
  }
  EXPECT_EQ(crc64_update(7, {}), 7u);
  EXPECT_EQ(crc64_update_reflected(7, {}), 0xFFFFFFFFFFFFFFF8ull);
  EXPECT_EQ(seeded_adler32(0, {}), 2531011u);
  EXPECT_EQ(ac21_page_crc(ascii_bytes("abc"), 0), 0xF11B441500DF7C0Cull);
  // Empty data: the register is NOT of the length-0 seed 0x1E278E7A00269EC3.
  EXPECT_EQ(ac21_page_crc({}, 0), ~0x1E278E7A00269EC3ull);
  // The reordering matters: the catalogue value of plain CRC-64/WE differs.
  EXPECT_NE(crc64_update(0, ascii_bytes("123456789")), 0x62EC59E3F1A4F00Aull);
}

// Inputs past one 5552-byte run, whose sums wrap the modulus; the values come
// from an independent model of the checksum.
TEST(Ac21Checks, SeededChecksumOverLongRuns) {
  Bytes ramp(6000);
  for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<std::uint8_t>(i * 7 + 3);
  EXPECT_EQ(seeded_adler32(0x1234, ramp), 0x335F5E53u);
  EXPECT_EQ(seeded_adler32(0, Bytes(11105, 0xFF)), 0xD1BE18D3u);
}

TEST(Ac21Checks, MetadataCrcIgnoresItsOwnField) {
  Bytes block(0x110, 0);
  EXPECT_EQ(metadata_crc64(block), 0x492F24322C394CABull);
  for (std::size_t i = 264; i < 272; ++i) block[i] = 0xEE;
  EXPECT_EQ(metadata_crc64(block), 0x492F24322C394CABull);
  block[0] = 1;
  EXPECT_NE(metadata_crc64(block), 0x492F24322C394CABull);
}

}  // namespace
}  // namespace kestrand
