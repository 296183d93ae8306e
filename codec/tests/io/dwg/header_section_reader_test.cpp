// Framing checks of the DWG header section reader: length, start sentinel,
// size field, data offset by release and the bounds of the data.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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

}  // namespace
}  // namespace kestrand
