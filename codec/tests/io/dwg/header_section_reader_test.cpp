// Framing checks of the DWG header section reader: length, start sentinel,
// size field, data offset by release and the bounds of the data.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "io/dwg/dwg_stream_writers/header_section.h"
#include "io/dwg/header_reader.h"

namespace kestrand {
namespace {

using FrameBytes = std::vector<std::uint8_t>;

constexpr std::uint8_t kHeaderFrameStart[16] = {0xCF, 0x7B, 0x1F, 0x23, 0xFD, 0xDE, 0x38, 0xA9,
                                     0x5F, 0x7C, 0x68, 0xB8, 0x4E, 0x6D, 0x33, 0x5F};

// The start sentinel, the size word and zero bytes up to `total` bytes.
FrameBytes header_frame(std::uint32_t size, std::size_t total, bool sentinel = true) {
  FrameBytes out(total, 0);
  if (sentinel) {
    for (std::size_t i = 0; i < 16 && i < total; ++i) out[i] = kHeaderFrameStart[i];
  }
  for (std::size_t i = 0; i < 4 && 16 + i < total; ++i) out[16 + i] = static_cast<std::uint8_t>(size >> (8 * i));
  return out;
}

// The framed bytes with one byte of the start sentinel changed.
FrameBytes header_frame_with_sentinel_byte(std::size_t index, std::uint8_t value) {
  FrameBytes out = header_frame(0, 100);
  out[index] = value;
  return out;
}

TEST(HeaderStreams, FramingChecksInOrder) {
  struct Case {
    const char* name;
    FrameBytes bytes;
    DwgVersion version;
    std::uint8_t maintenance;
    CadErrorKind kind;
    std::string message;
  };
  const Case cases[] = {
      {"35 bytes with the sentinel", header_frame(0, 35), DwgVersion::AC1015, 0, CadErrorKind::Parse,
       "Parse error: Header section too short"},
      {"20 zero bytes", FrameBytes(20, 0), DwgVersion::AC1015, 0, CadErrorKind::Parse,
       "Parse error: Header section too short"},
      {"wrong sentinel before a negative size", header_frame(0xFFFFFFFF, 100, false), DwgVersion::AC1015, 0,
       CadErrorKind::InvalidSentinel, "Invalid sentinel: Header section start sentinel mismatch"},
      // Every one of the 16 sentinel bytes counts, the first and the last.
      {"sentinel's first byte changed", header_frame_with_sentinel_byte(0, 0xCE), DwgVersion::AC1015, 0,
       CadErrorKind::InvalidSentinel, "Invalid sentinel: Header section start sentinel mismatch"},
      {"sentinel's last byte changed", header_frame_with_sentinel_byte(15, 0x5E), DwgVersion::AC1015, 0,
       CadErrorKind::InvalidSentinel, "Invalid sentinel: Header section start sentinel mismatch"},
      {"size FF FF FF FF", header_frame(0xFFFFFFFF, 100), DwgVersion::AC1015, 0, CadErrorKind::Parse,
       "Parse error: Header section has a negative size"},
      {"size 90 in 100 bytes", header_frame(90, 100), DwgVersion::AC1015, 0, CadErrorKind::Parse,
       "Parse error: Header section extends past input: offset=20, size=90, data_len=100"},
      {"AC1027 release 4 reads from offset 24", header_frame(80, 100), DwgVersion::AC1027, 4, CadErrorKind::Parse,
       "Parse error: Header section extends past input: offset=24, size=80, data_len=100"},
      {"AC1032 reads from offset 24", header_frame(80, 100), DwgVersion::AC1032, 0, CadErrorKind::Parse,
       "Parse error: Header section extends past input: offset=24, size=80, data_len=100"},
      {"unknown version after the framing", header_frame(0, 36), DwgVersion::Unknown, 0, CadErrorKind::UnsupportedVersion,
       "Unsupported CAD version: \"Unknown\""},
  };
  for (const Case& c : cases) {
    const auto result = check_header_section(c.bytes, c.version, c.maintenance, CodePage::windows_1252());
    ASSERT_FALSE(result.ok()) << c.name;
    EXPECT_EQ(result.error().kind(), c.kind) << c.name;
    EXPECT_EQ(result.error().message(), c.message) << c.name;
  }
}

TEST(HeaderStreams, DataThatFitsPassesTheFraming) {
  // 20 + 80 = 100: no room is left for the CRC and the end sentinel, which are
  // not read. The zero data is too short for the variables, so the reader's
  // own overrun is what comes back, not a framing error.
  for (const auto& [version, maintenance] : {std::pair{DwgVersion::AC1015, 0}, std::pair{DwgVersion::AC1027, 3}}) {
    const auto result = check_header_section(header_frame(80, 100), version, static_cast<std::uint8_t>(maintenance),
                                             CodePage::windows_1252());
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().kind(), CadErrorKind::Parse);
    EXPECT_EQ(result.error().message().find("Header section"), std::string::npos) << result.error().message();
  }
  // 36 bytes with the sentinel and size 0 pass every framing check too: the
  // empty data fails in the variable reader.
  const auto empty = check_header_section(header_frame(0, 36), DwgVersion::AC1015, 0, CodePage::windows_1252());
  ASSERT_FALSE(empty.ok());
  EXPECT_EQ(empty.error().kind(), CadErrorKind::Parse);
  EXPECT_EQ(empty.error().message().find("Header section"), std::string::npos) << empty.error().message();
}

// Nothing after the data is read: a section whose CRC and end sentinel are
// overwritten gives the same variables. AC1027 at maintenance 4 takes its data
// from offset 24; the same bytes read at maintenance 3 start 4 bytes early.
TEST(HeaderStreams, CrcAndEndSentinelAreNotRead) {
  HeaderVariables written;
  written.handseed = 0x2A7;
  written.ltscale = 2.5;
  written.dimpost = "mm";
  for (const auto& [version, maintenance] : {std::pair{DwgVersion::AC1015, 0}, std::pair{DwgVersion::AC1027, 4},
                                             std::pair{DwgVersion::AC1032, 0}}) {
    const auto m = static_cast<std::uint8_t>(maintenance);
    FrameBytes section = write_dwg_header_section(version, written, m, CodePage::windows_1252());
    const auto clean = check_header_section(section, version, m, CodePage::windows_1252());
    ASSERT_TRUE(clean.ok()) << clean.error().message();
    EXPECT_EQ(clean.value().handseed, 0x2A7u);
    EXPECT_EQ(clean.value().dimpost, "mm");
    const std::size_t offset = version == DwgVersion::AC1015 ? 20 : 24;
    const std::uint32_t size = section[16] | (section[17] << 8) | (section[18] << 16) | (section[19] << 24);
    for (std::size_t i = offset + size; i < section.size(); ++i) section[i] ^= 0x5A;
    const auto corrupted = check_header_section(section, version, m, CodePage::windows_1252());
    ASSERT_TRUE(corrupted.ok()) << corrupted.error().message();
    EXPECT_EQ(corrupted.value(), clean.value());
    if (version == DwgVersion::AC1027) {
      const auto early = check_header_section(section, version, 3, CodePage::windows_1252());
      EXPECT_FALSE(early.ok() && early.value() == clean.value());
    }
  }
}

}  // namespace
}  // namespace kestrand
