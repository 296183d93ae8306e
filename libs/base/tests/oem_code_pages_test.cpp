// The IBM PC code-page tables against their published mappings.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "vorn/base/oem_code_pages.h"

namespace vorn {
namespace {

TEST(OemCodePages, EveryPageIsThere) {
  std::vector<std::uint16_t> numbers;
  for (const OemCodePage& page : oem_code_pages()) numbers.push_back(page.number);
  EXPECT_EQ(numbers, (std::vector<std::uint16_t>{437, 720, 737, 775, 850, 852, 855, 857, 860, 861, 863, 864,
                                                 865, 869}));
  EXPECT_EQ(find_oem_code_page(866), nullptr);
  EXPECT_EQ(find_oem_code_page(0), nullptr);
}

// Characters of the published mappings, a few per page, and the bytes each
// page leaves undefined.
TEST(OemCodePages, PublishedCharactersAndUndefinedBytes) {
  struct Case {
    std::uint16_t page;
    std::vector<std::pair<std::uint8_t, char32_t>> chars;
    std::vector<std::uint8_t> undefined;
  };
  const Case cases[] = {
      {437, {{0x80, 0x00C7}, {0x9E, 0x20A7}, {0xB0, 0x2591}, {0xE1, 0x00DF}, {0xFF, 0x00A0}}, {}},
      {720,
       {{0x82, 0x00E9}, {0x98, 0x0621}, {0xE0, 0x0636}, {0xFE, 0x25A0}},
       {0x80, 0x81, 0x84, 0x86, 0x8D, 0x8E, 0x8F, 0x90}},
      {737, {{0x80, 0x0391}, {0x98, 0x03B1}, {0xEA, 0x0386}, {0xF0, 0x038F}}, {}},
      {775, {{0x80, 0x0106}, {0xA6, 0x201D}, {0xEF, 0x2019}}, {}},
      {850, {{0x9B, 0x00F8}, {0xB8, 0x00A9}, {0xD5, 0x0131}, {0xEE, 0x00AF}}, {}},
      {852, {{0x85, 0x016F}, {0xAA, 0x00AC}, {0xA9, 0x0119}, {0xFD, 0x0159}}, {}},
      {855, {{0x80, 0x0452}, {0xEF, 0x2116}, {0xFD, 0x00A7}}, {}},
      {857, {{0x8D, 0x0131}, {0x98, 0x0130}, {0xD0, 0x00BA}}, {0xD5, 0xE7, 0xF2}},
      {860, {{0x84, 0x00E3}, {0x8E, 0x00C3}, {0x9E, 0x20A7}}, {}},
      {861, {{0x8B, 0x00D0}, {0x8C, 0x00F0}, {0x95, 0x00FE}}, {}},
      {863, {{0x84, 0x00C2}, {0x8D, 0x2017}, {0x98, 0x00A4}}, {}},
      {864,
       {{0x80, 0x00B0}, {0xB0, 0x0660}, {0xBF, 0x061F}, {0xE0, 0x0640}},
       {0x9B, 0x9C, 0x9F, 0xA6, 0xA7, 0xFF}},
      {865, {{0x9B, 0x00F8}, {0x9D, 0x00D8}, {0xAF, 0x00A4}}, {}},
      {869,
       {{0x86, 0x0386}, {0xA4, 0x0391}, {0xFE, 0x25A0}},
       {0x80, 0x81, 0x82, 0x83, 0x84, 0x85, 0x87, 0x93, 0x94}},
  };
  for (const Case& c : cases) {
    const OemCodePage* page = find_oem_code_page(c.page);
    ASSERT_NE(page, nullptr) << c.page;
    for (const auto& [byte, ch] : c.chars)
      EXPECT_EQ(oem_decode_byte(*page, byte, 0xFFFD), ch) << c.page << " byte " << int(byte);
    const std::set<std::uint8_t> undefined(c.undefined.begin(), c.undefined.end());
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
      const bool defined = undefined.count(static_cast<std::uint8_t>(byte)) == 0;
      // The caller's marker comes back for an undefined byte.
      EXPECT_EQ(oem_decode_byte(*page, static_cast<std::uint8_t>(byte), 0xABCD) != 0xABCD, defined)
          << c.page << " byte " << byte;
    }
  }
}

// Every defined byte decodes to a character of U+0080 and above that encodes
// back to the same byte; ASCII is itself.
TEST(OemCodePages, EveryPageRoundTrips) {
  for (const OemCodePage& page : oem_code_pages()) {
    for (int byte = 0; byte < 0x80; ++byte)
      EXPECT_EQ(oem_decode_byte(page, static_cast<std::uint8_t>(byte), 0), static_cast<char32_t>(byte));
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
      const char32_t c = oem_decode_byte(page, static_cast<std::uint8_t>(byte), 0);
      if (c == 0) continue;
      EXPECT_GE(c, 0x80u) << page.number << " byte " << byte;
      EXPECT_EQ(oem_encode_char(page, c), byte) << page.number << " byte " << byte;
    }
    EXPECT_EQ(oem_encode_char(page, U'A'), 0);
    EXPECT_EQ(oem_encode_char(page, 0x1F600), 0);
  }
}

}  // namespace
}  // namespace vorn
