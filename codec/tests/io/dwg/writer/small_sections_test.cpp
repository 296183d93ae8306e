// The small sections of a DWG file, byte for byte.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "io/dwg/dwg_writer/small_sections.h"

namespace kestrand {
namespace {

using Bytes = std::vector<std::uint8_t>;

const Bytes kPreviewStart = {0x1F, 0x25, 0x6D, 0x07, 0xD4, 0x36, 0x28, 0x28,
                             0x9D, 0x57, 0xCA, 0x3F, 0x9D, 0x44, 0x10, 0x2B};
const Bytes kPreviewEnd = {0xE0, 0xDA, 0x92, 0xF8, 0x2B, 0xC9, 0xD7, 0xD7,
                           0x62, 0xA8, 0x35, 0xC0, 0x62, 0xBB, 0xEF, 0xD4};

std::uint32_t u32_at(const Bytes& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t{b[at + 3]} << 24);
}

TEST(SummaryInfoSection, TextsPerRelease) {
  struct Case {
    bool unicode;
    std::string text;
    Bytes bytes;
  };
  const Case cases[] = {
      {false, "abc", {0x04, 0x00, 'a', 'b', 'c', 0x00}},
      {true, "abc", {0x04, 0x00, 'a', 0x00, 'b', 0x00, 'c', 0x00, 0x00, 0x00}},
      {false, "", {0x01, 0x00, 0x00}},
      {true, "", {0x01, 0x00, 0x00, 0x00}},
  };
  for (const Case& c : cases) {
    Bytes out;
    write_summary_text(c.unicode, CodePage::windows_1252(), c.text, out);
    EXPECT_EQ(out, c.bytes) << c.text << " " << c.unicode;
  }
}

TEST(SummaryInfoSection, PropertiesAndTail) {
  SummaryInfo summary;
  summary.title = "abc";
  const Bytes plain = write_summary_info_section(DwgVersion::AC1015, summary, CodePage::windows_1252());
  // Title, seven empty texts, 24 zero bytes, no properties, 8 zero bytes.
  ASSERT_EQ(plain.size(), 6u + 7 * 3 + 24 + 2 + 8);
  EXPECT_EQ(Bytes(plain.begin(), plain.begin() + 6), (Bytes{0x04, 0x00, 'a', 'b', 'c', 0x00}));
  EXPECT_EQ(Bytes(plain.end() - 10, plain.end()), Bytes(10, 0));

  // An empty pair is left out and not counted; an empty name with a value is kept.
  summary.custom_properties = {{"", ""}, {"", "v"}};
  const Bytes with = write_summary_info_section(DwgVersion::AC1015, summary, CodePage::windows_1252());
  const std::size_t count_at = 6 + 7 * 3 + 24;
  EXPECT_EQ(with[count_at], 1);
  EXPECT_EQ(with[count_at + 1], 0);
  EXPECT_EQ(Bytes(with.begin() + count_at + 2, with.begin() + count_at + 2 + 7),
            (Bytes{0x01, 0x00, 0x00, 0x02, 0x00, 'v', 0x00}));
  EXPECT_EQ(with.size(), plain.size() + 7);
}

// The section's texts are 16-bit from AC1021 on and 8-bit before, AC1018 included.
TEST(SummaryInfoSection, TextWidthFollowsTheRelease) {
  SummaryInfo summary;
  summary.title = "abc";
  const struct {
    DwgVersion version;
    Bytes title;
  } cases[] = {
      {DwgVersion::AC1015, {0x04, 0x00, 'a', 'b', 'c', 0x00}},
      {DwgVersion::AC1018, {0x04, 0x00, 'a', 'b', 'c', 0x00}},
      {DwgVersion::AC1021, {0x04, 0x00, 'a', 0x00, 'b', 0x00, 'c', 0x00, 0x00, 0x00}},
      {DwgVersion::AC1032, {0x04, 0x00, 'a', 0x00, 'b', 0x00, 'c', 0x00, 0x00, 0x00}},
  };
  for (const auto& c : cases) {
    const Bytes out = write_summary_info_section(c.version, summary, CodePage::windows_1252());
    ASSERT_GE(out.size(), c.title.size());
    EXPECT_EQ(Bytes(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(c.title.size())), c.title)
        << static_cast<int>(c.version);
  }
}

// The property count is 16 bits wide: a longer list is cut after the 65535th
// kept property, so the count still matches the properties written. Empty
// pairs are skipped before they are counted.
TEST(SummaryInfoSection, LongPropertyListIsCutToTheCountField) {
  SummaryInfo summary;
  summary.custom_properties.assign(65535 + 2, {"k", ""});
  summary.custom_properties.insert(summary.custom_properties.begin(), {"", ""});
  const Bytes plain = write_summary_info_section(DwgVersion::AC1015, SummaryInfo{}, CodePage::windows_1252());
  const Bytes cut = write_summary_info_section(DwgVersion::AC1015, summary, CodePage::windows_1252());
  const std::size_t count_at = 8 * 3 + 24;
  EXPECT_EQ(cut[count_at], 0xFF);
  EXPECT_EQ(cut[count_at + 1], 0xFF);
  // Each kept property: 02 00 'k' 00, then the empty value 01 00 00.
  ASSERT_EQ(cut.size(), plain.size() + 65535u * 7);
  EXPECT_EQ(Bytes(cut.begin() + count_at + 2, cut.begin() + count_at + 9),
            (Bytes{0x02, 0x00, 'k', 0x00, 0x01, 0x00, 0x00}));
  EXPECT_EQ(Bytes(cut.end() - 8, cut.end()), Bytes(8, 0));
}

// The eight texts go in the order title, subject, author, keywords, comments,
// last saved by, revision number, hyperlink base.
TEST(SummaryInfoSection, TheEightTextsInTheirOrder) {
  SummaryInfo summary;
  summary.title = "T";
  summary.subject = "S";
  summary.author = "A";
  summary.keywords = "K";
  summary.comments = "C";
  summary.last_saved_by = "L";
  summary.revision_number = "R";
  summary.hyperlink_base = "H";
  Bytes expected;
  for (const char letter : {'T', 'S', 'A', 'K', 'C', 'L', 'R', 'H'}) {
    expected.insert(expected.end(), {0x02, 0x00, static_cast<std::uint8_t>(letter), 0x00});
  }
  expected.insert(expected.end(), 24 + 2 + 8, 0);
  EXPECT_EQ(write_summary_info_section(DwgVersion::AC1015, summary, CodePage::windows_1252()), expected);
}

// Before AC1021 a text is encoded in the drawing's code page, and a character
// the code page lacks becomes a \U+ escape; from AC1021 the code page plays no
// part. The length field counts at most 65534 units plus the terminator.
TEST(SummaryInfoSection, CodePageAndLengthLimit) {
  const CodePage cyrillic = CodePage::of(TextEncoding::Windows1251);
  const struct {
    bool unicode;
    CodePage code_page;
    std::string text;
    Bytes bytes;
  } cases[] = {
      {false, cyrillic, "\xD0\x96", {0x02, 0x00, 0xC6, 0x00}},  // U+0416 is C6 in windows-1251
      {false, CodePage::windows_1252(), "\xD0\x96", {0x08, 0x00, '\\', 'U', '+', '0', '4', '1', '6', 0x00}},
      {true, cyrillic, "\xD0\x96", {0x02, 0x00, 0x16, 0x04, 0x00, 0x00}},
  };
  for (const auto& c : cases) {
    Bytes out;
    write_summary_text(c.unicode, c.code_page, c.text, out);
    EXPECT_EQ(out, c.bytes) << c.unicode;
  }

  for (const bool unicode : {false, true}) {
    SCOPED_TRACE(unicode);
    const std::size_t unit = unicode ? 2 : 1;
    Bytes out;
    write_summary_text(unicode, CodePage::windows_1252(), std::string(70000, 'a'), out);
    ASSERT_EQ(out.size(), 2 + 65534 * unit + unit);
    EXPECT_EQ(out[0], 0xFF);
    EXPECT_EQ(out[1], 0xFF);
    EXPECT_EQ(out[2 + 65533 * unit], 'a');
    EXPECT_EQ(out.back(), 0);
  }
}

TEST(SmallSections, FixedContents) {
  EXPECT_EQ(write_file_dep_list_section(), Bytes(8, 0));
  EXPECT_EQ(write_rev_history_section(), (Bytes{0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}));
  const Bytes free_space = write_obj_free_space_section(3);
  ASSERT_EQ(free_space.size(), 53u);
  EXPECT_EQ(Bytes(free_space.begin(), free_space.begin() + 8), (Bytes{0, 0, 0, 0, 3, 0, 0, 0}));
  EXPECT_EQ(free_space[20], 4);
  EXPECT_EQ(u32_at(free_space, 21), 50u);
  EXPECT_EQ(u32_at(free_space, 45), 0xFFFFFFFFu);
  EXPECT_EQ(u32_at(free_space, 49), 0u);
}

// Every byte of the object free-space section: RL 0, RL count, 8 zero bytes,
// RL 0, RC 4 and the four 64-bit values 50, 100, 512 and 0xFFFFFFFF.
TEST(SmallSections, ObjectFreeSpaceByteForByte) {
  const Bytes expected = {
      0,    0,    0,    0,    0x2A, 0x01, 0, 0,  // RL 0, RL 298
      0,    0,    0,    0,    0,    0,    0, 0,  // update date
      0,    0,    0,    0,                       // objects offset
      4,                                         // four values follow
      50,   0,    0,    0,    0,    0,    0, 0,    100, 0, 0, 0, 0, 0, 0, 0,
      0,    2,    0,    0,    0,    0,    0, 0,    0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0,
  };
  EXPECT_EQ(write_obj_free_space_section(298), expected);
}

TEST(SmallSections, TemplateAndItsRefusals) {
  EXPECT_EQ(write_template_section({}, 0).value(), (Bytes{0, 0, 0, 0}));
  EXPECT_EQ(write_template_section({}, 1).value(), (Bytes{0, 0, 1, 0}));
  const auto two = write_template_section({}, 2);
  ASSERT_FALSE(two.ok());
  EXPECT_EQ(two.error().kind(), CadErrorKind::InvalidFormat);
  EXPECT_EQ(two.error().text(), "Invalid MEASUREMENT value: 2");
  EXPECT_EQ(write_template_section({}, 0xFFFF).error().text(), "Invalid MEASUREMENT value: 65535");
  const Bytes long_description(0x8000, 'x');
  EXPECT_EQ(write_template_section(long_description, 0).error().text(), "Template description is too long");
}

TEST(PreviewSection, NoImageBmpAndPng) {
  Bytes none = kPreviewStart;
  none.insert(none.end(), {0x01, 0x00, 0x00, 0x00, 0x00});
  none.insert(none.end(), kPreviewEnd.begin(), kPreviewEnd.end());
  EXPECT_EQ(write_preview_section(std::nullopt, 0x1000), none);
  EXPECT_EQ(write_preview_section(PreviewImage{{}, 2}, 0x1000), none);

  const Bytes image(10, 0xAB);
  const Bytes png = write_preview_section(PreviewImage{image, 2}, 0x1000);
  ASSERT_EQ(png.size(), 56u);
  EXPECT_EQ(u32_at(png, 16), 20u);
  EXPECT_EQ(png[20], 1);
  EXPECT_EQ(png[21], 6);
  EXPECT_EQ(u32_at(png, 22), 0x101Eu);
  EXPECT_EQ(u32_at(png, 26), 10u);
  EXPECT_EQ(Bytes(png.begin() + 30, png.begin() + 40), image);
  EXPECT_EQ(Bytes(png.end() - 16, png.end()), kPreviewEnd);
  EXPECT_EQ(write_preview_section(PreviewImage{image, 1}, 0)[21], 3);
  EXPECT_EQ(write_preview_section(PreviewImage{image, 7}, 0)[21], 6);
  // The sizes are 32-bit: a preview past 65535 bytes keeps its whole length.
  const Bytes large(70000, 0x5A);
  const Bytes big_png = write_preview_section(PreviewImage{large, 2}, 0);
  ASSERT_EQ(big_png.size(), 30u + 70000u + 16u);
  EXPECT_EQ(u32_at(big_png, 16), 70010u);
  EXPECT_EQ(u32_at(big_png, 26), 70000u);
  const Bytes big_bmp = write_preview_section(PreviewImage{large, 0}, 0);
  EXPECT_EQ(u32_at(big_bmp, 16), 70099u);
  EXPECT_EQ(u32_at(big_bmp, 35), 70000u);

  const Bytes bmp = write_preview_section(PreviewImage{image, 0}, 0);
  ASSERT_EQ(bmp.size(), 145u);
  EXPECT_EQ(u32_at(bmp, 16), 109u);
  EXPECT_EQ(bmp[20], 2);
  EXPECT_EQ(bmp[21], 1);
  EXPECT_EQ(u32_at(bmp, 22), 39u);
  EXPECT_EQ(u32_at(bmp, 26), 80u);
  EXPECT_EQ(bmp[30], 2);
  EXPECT_EQ(u32_at(bmp, 31), 119u);
  EXPECT_EQ(u32_at(bmp, 35), 10u);
  EXPECT_EQ(Bytes(bmp.begin() + 39, bmp.begin() + 119), Bytes(80, 0));
  EXPECT_EQ(Bytes(bmp.begin() + 119, bmp.begin() + 129), image);
}

TEST(AuxHeader, VersionCodesDatesAndSeed) {
  HeaderVariables header;
  header.tdcreate = 10.25;
  header.tducreate = 0.0;
  header.tdupdate = 1.0;
  header.tduupdate = 2.5;
  header.handseed = 0x7FFFFFFF;
  const Bytes r2013 = write_aux_header(DwgVersion::AC1027, header);
  ASSERT_EQ(r2013.size(), 123u);
  EXPECT_EQ(Bytes(r2013.begin(), r2013.begin() + 7), (Bytes{0xFF, 0x77, 0x01, 31, 0, 29, 0}));
  EXPECT_EQ(Bytes(r2013.begin() + 23, r2013.begin() + 31), (Bytes{31, 0, 29, 0, 31, 0, 29, 0}));
  EXPECT_EQ(u32_at(r2013, 63), 10u);
  EXPECT_EQ(u32_at(r2013, 67), 21600000u);
  EXPECT_EQ(u32_at(r2013, 71), 2u);
  EXPECT_EQ(u32_at(r2013, 75), 43200000u);
  EXPECT_EQ(u32_at(r2013, 79), 0x7FFFFFFFu);

  header.handseed = 0x80000000;
  const Bytes r2018 = write_aux_header(DwgVersion::AC1032, header);
  ASSERT_EQ(r2018.size(), 129u);
  EXPECT_EQ(Bytes(r2018.begin(), r2018.begin() + 9), (Bytes{0xFF, 0x77, 0x01, 33, 0, 4, 0, 0, 0}));
  EXPECT_EQ(u32_at(r2018, 85), 0xFFFFFFFFu);

  for (const DwgVersion other : {DwgVersion::AC1009, DwgVersion::Unknown}) {
    const Bytes aux = write_aux_header(other, header);
    ASSERT_EQ(aux.size(), 123u);
    EXPECT_EQ(Bytes(aux.begin() + 3, aux.begin() + 7), (Bytes{23, 0, 0, 0}));
  }
}

// Each date takes its UTC value when that is not 0, else the local one; the
// local and UTC values here all differ, so a date taken from the wrong one shows.
TEST(AuxHeader, EachDateTakesItsUtcValueOrFallsBackToTheLocalOne) {
  struct Case {
    double tdcreate, tducreate, tdupdate, tduupdate;
    std::uint32_t create_day, create_ms, update_day, update_ms;
  };
  const Case cases[] = {
      {10.25, 3.75, 1.0, 0.0, 3, 64800000, 1, 0},
      {10.25, 0.0, 7.5, 2.25, 10, 21600000, 2, 21600000},
      {6.5, 4.25, 8.75, 9.5, 4, 21600000, 9, 43200000},
  };
  for (const Case& c : cases) {
    HeaderVariables header;
    header.tdcreate = c.tdcreate;
    header.tducreate = c.tducreate;
    header.tdupdate = c.tdupdate;
    header.tduupdate = c.tduupdate;
    const Bytes aux = write_aux_header(DwgVersion::AC1027, header);
    ASSERT_EQ(aux.size(), 123u);
    EXPECT_EQ(u32_at(aux, 63), c.create_day) << c.tducreate;
    EXPECT_EQ(u32_at(aux, 67), c.create_ms) << c.tducreate;
    EXPECT_EQ(u32_at(aux, 71), c.update_day) << c.tduupdate;
    EXPECT_EQ(u32_at(aux, 75), c.update_ms) << c.tduupdate;
  }
}

// The auxiliary header of each release, byte for byte from its field list:
// version code 2v + 15 and the release's maintenance number in three places
// (four bytes wide from AC1032 on), the fixed fields between them, the two
// dates, the handle seed and the fixed tail.
TEST(AuxHeader, EveryReleaseByteForByte) {
  const struct {
    DwgVersion version;
    std::uint16_t code;
    std::uint32_t maintenance;
  } cases[] = {
      {DwgVersion::AC1012, 19, 0},  {DwgVersion::AC1014, 21, 0},  {DwgVersion::AC1015, 23, 0},
      {DwgVersion::AC1018, 25, 0},  {DwgVersion::AC1021, 27, 25}, {DwgVersion::AC1024, 29, 30},
      {DwgVersion::AC1027, 31, 29}, {DwgVersion::AC1032, 33, 4},
  };
  HeaderVariables header;
  header.tdcreate = 2459000.5;
  header.tducreate = 0.0;
  header.tdupdate = 2459001.75;
  header.tduupdate = 0.0;
  header.handseed = 0x1234;
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.version));
    const bool wide = c.version == DwgVersion::AC1032;
    Bytes expected;
    const auto u16 = [&](std::uint32_t v) {
      expected.insert(expected.end(), {std::uint8_t(v), std::uint8_t(v >> 8)});
    };
    const auto u32 = [&](std::uint32_t v) {
      u16(v & 0xFFFF);
      u16(v >> 16);
    };
    const auto version = [&] {
      u16(c.code);
      if (wide) {
        u32(c.maintenance);
      } else {
        u16(c.maintenance);
      }
    };
    expected = {0xFF, 0x77, 0x01};
    version();
    u32(1);
    u32(0xFFFFFFFF);
    u16(1);
    u16(0);
    u32(0);
    version();
    version();
    u16(5);
    u16(0x0893);
    u16(5);
    u16(0x0893);
    u16(0);
    u16(1);
    for (int i = 0; i < 5; ++i) u32(0);
    u32(2459000);
    u32(43200000);
    u32(2459001);
    u32(64800000);
    u32(0x1234);
    u32(0);
    u16(0);
    u16(1);
    for (int i = 0; i < 3; ++i) u32(0);
    u32(1);
    for (int i = 0; i < 4; ++i) u32(0);
    EXPECT_EQ(write_aux_header(c.version, header), expected);
  }
}

// A date's day is truncated toward zero and clamped to 32 signed bits, a NaN
// giving 0; its milliseconds come from what the day leaves, clamped the same way.
TEST(AuxHeader, DatesTruncateTowardZeroAndSaturate) {
  const struct {
    double date;
    std::uint32_t day, ms;
  } cases[] = {
      {-1.5, 0xFFFFFFFFu, 4251767296u},  // day -1, -43200000 ms
      {1e10, 0x7FFFFFFFu, 0x7FFFFFFFu},
      {-1e10, 0x80000000u, 0x80000000u},
      {std::numeric_limits<double>::quiet_NaN(), 0, 0},
  };
  for (const auto& c : cases) {
    HeaderVariables header;
    header.tdcreate = 5.0;
    header.tducreate = c.date;
    const Bytes aux = write_aux_header(DwgVersion::AC1027, header);
    ASSERT_EQ(aux.size(), 123u);
    EXPECT_EQ(u32_at(aux, 63), c.day) << c.date;
    EXPECT_EQ(u32_at(aux, 67), c.ms) << c.date;
  }
}

}  // namespace
}  // namespace kestrand
