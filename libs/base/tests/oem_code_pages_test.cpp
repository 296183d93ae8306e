// The IBM PC code-page tables against their published mappings.
#include <gtest/gtest.h>
#include <iconv.h>

#include <array>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <string_view>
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
      {437, {{0x80, 0x00C7}, {0x9E, 0x20A7}, {0xB0, 0x2591}, {0xE1, 0x00DF}, {0xE6, 0x00B5}, {0xFF, 0x00A0}}, {}},
      {720,
       {{0x82, 0x00E9}, {0x91, 0x0651}, {0x94, 0x00A4}, {0x96, 0x00FB}, {0x97, 0x00F9}, {0x98, 0x0621},
        {0x9C, 0x00A3}, {0xE0, 0x0636}, {0xE5, 0x0641}, {0xEE, 0x0649}, {0xF6, 0x0650}, {0xFE, 0x25A0}},
       {0x80, 0x81, 0x84, 0x86, 0x8D, 0x8E, 0x8F, 0x90}},
      {737, {{0x80, 0x0391}, {0x98, 0x03B1}, {0xEA, 0x0386}, {0xF0, 0x038F}}, {}},
      {775, {{0x80, 0x0106}, {0xA6, 0x201D}, {0xEF, 0x2019}}, {}},
      {850, {{0x9B, 0x00F8}, {0xB8, 0x00A9}, {0xD5, 0x0131}, {0xEE, 0x00AF}}, {}},
      {852, {{0x85, 0x016F}, {0xAA, 0x00AC}, {0xA9, 0x0119}, {0xFD, 0x0159}}, {}},
      {855, {{0x80, 0x0452}, {0xEF, 0x2116}, {0xFD, 0x00A7}}, {}},
      {857, {{0x8D, 0x0131}, {0x98, 0x0130}, {0xD0, 0x00BA}}, {0xD5, 0xE7, 0xF2}},
      {860, {{0x84, 0x00E3}, {0x8E, 0x00C3}, {0x9E, 0x20A7}, {0xE6, 0x00B5}}, {}},
      {861, {{0x8B, 0x00D0}, {0x8C, 0x00F0}, {0x95, 0x00FE}}, {}},
      {863, {{0x84, 0x00C2}, {0x8D, 0x2017}, {0x98, 0x00A4}}, {}},
      {864,
       {{0x80, 0x00B0}, {0xB0, 0x0660}, {0xBF, 0x061F}, {0xD7, 0xFEC1}, {0xD8, 0xFEC5}, {0xE0, 0x0640}, {0xF1, 0x0651}},
       {0x9B, 0x9C, 0x9F, 0xA6, 0xA7, 0xFF}},
      {865, {{0x9B, 0x00F8}, {0x9D, 0x00D8}, {0xAF, 0x00A4}}, {}},
      {869,
       {{0x86, 0x0386}, {0x88, 0x00B7}, {0xA4, 0x0391}, {0xEF, 0x0384}, {0xFE, 0x25A0}},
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
      // A character beyond the first plane never lands on a page's byte,
      // whatever its low sixteen bits are.
      EXPECT_EQ(oem_encode_char(page, c + 0x10000), 0) << page.number << " byte " << byte;
    }
    EXPECT_EQ(oem_encode_char(page, U'A'), 0);
    EXPECT_EQ(oem_encode_char(page, 0x1F600), 0);
  }
}

// What the C library's converter makes of each byte 0x80-0xFF of the page (0
// where it rejects the byte), or none when it has no converter for the page.
std::optional<std::array<char32_t, 128>> system_high_half(std::uint16_t number) {
  const auto no_converter = reinterpret_cast<iconv_t>(-1);
  iconv_t converter = no_converter;
  for (const char* prefix : {"IBM", "CP"}) {
    converter = iconv_open("UTF-32LE", (prefix + std::to_string(number)).c_str());
    if (converter != no_converter) break;
  }
  if (converter == no_converter) return std::nullopt;
  std::array<char32_t, 128> high{};
  for (int i = 0; i < 128; ++i) {
    char byte = static_cast<char>(0x80 + i);
    unsigned char out[8] = {};
    char* in_at = &byte;
    char* out_at = reinterpret_cast<char*>(out);
    std::size_t in_left = 1;
    std::size_t out_left = sizeof out;
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    if (iconv(converter, &in_at, &in_left, &out_at, &out_left) == static_cast<std::size_t>(-1)) continue;
    if (sizeof out - out_left != 4) continue;
    const std::uint32_t c = out[0] | out[1] << 8 | out[2] << 16 | static_cast<std::uint32_t>(out[3]) << 24;
    high[static_cast<std::size_t>(i)] = static_cast<char32_t>(c);
  }
  iconv_close(converter);
  return high;
}

// Every page the C library also converts gives each byte the same character,
// and leaves undefined exactly the bytes the converter rejects: a slip in any
// table entry shows here.
TEST(OemCodePages, AgreeWithTheSystemConverters) {
  std::vector<std::uint16_t> compared;
  for (const OemCodePage& page : oem_code_pages()) {
    const std::optional<std::array<char32_t, 128>> system = system_high_half(page.number);
    if (!system) continue;
    compared.push_back(page.number);
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
      EXPECT_EQ(oem_decode_byte(page, static_cast<std::uint8_t>(byte), 0), (*system)[byte - 0x80])
          << page.number << " byte " << byte;
    }
  }
  if (compared.empty()) {
    const char* ci = std::getenv("CI");
    if (ci != nullptr && std::string_view(ci) == "true")
      FAIL() << "the C library converts none of the IBM PC pages";
    GTEST_SKIP() << "the C library converts none of the IBM PC pages";
  }
}

}  // namespace
}  // namespace vorn
