#include "vorn/dxf/codepage.h"

#include <gtest/gtest.h>
#include <oneapi/tbb/task_arena.h>
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include <sstream>

#include "test_support.h"

namespace vorn::dxf {
namespace {

using namespace vorn::dxf::testing;

std::string header(std::string_view code_page, std::string_view version = {}) {
  std::string text = "0\nSECTION\n2\nHEADER\n";
  if (!version.empty()) text += "9\n$ACADVER\n1\n" + std::string(version) + "\n";
  if (!code_page.empty()) text += "9\n$DWGCODEPAGE\n3\n" + std::string(code_page) + "\n";
  return text + "0\nENDSEC\n";
}

// Captures the code-page log lines while alive.
class LogCapture {
 public:
  LogCapture() {
    m_sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(m_stream);
    m_sink->set_pattern("%l %n %v");
    auto logger = spdlog::get(kCodePageLogTarget);
    if (!logger) {
      logger = std::make_shared<spdlog::logger>(kCodePageLogTarget);
      spdlog::register_logger(logger);
    }
    logger->sinks().push_back(m_sink);
    m_logger = logger;
  }
  ~LogCapture() { m_logger->sinks().clear(); }
  std::string text() const { return m_stream.str(); }

 private:
  std::ostringstream m_stream;
  std::shared_ptr<spdlog::sinks::ostream_sink_mt> m_sink;
  std::shared_ptr<spdlog::logger> m_logger;
};

TEST(CodePageNames, NormaliseAndLookUp) {
  struct Case {
    const char* name;
    std::optional<DxfCodePage> expected;
  };
  const Case cases[] = {
      {"ansi-1252", DxfCodePage::of(StandardEncoding::Windows1252)},
      {" Ansi 1251 ", DxfCodePage::of(StandardEncoding::Windows1251)},
      {"iso-8859-1", DxfCodePage::of(StandardEncoding::Windows1252)},
      {"ISO8859_5", DxfCodePage::of(StandardEncoding::Iso8859_5)},
      {"iso 8859 15", DxfCodePage::of(StandardEncoding::Iso8859_15)},
      {"utf-8", DxfCodePage::utf8()},
      {"Unicode", DxfCodePage::utf8()},
      {"DOS866", DxfCodePage::of(StandardEncoding::Ibm866)},
      {"ANSI_932", DxfCodePage::of(StandardEncoding::ShiftJis)},
      {"gb2312", DxfCodePage::of(StandardEncoding::Gbk)},
      {"ANSI_950", DxfCodePage::of(StandardEncoding::Big5)},
      {"KSC5601", DxfCodePage::of(StandardEncoding::EucKr)},
      {"ANSI_1361", DxfCodePage::johab()},
      {"dos720", DxfCodePage::dos_table(720)},
      {"DOS864", DxfCodePage::dos864()},
      {"mac-roman", DxfCodePage::of(StandardEncoding::Macintosh)},
      {"cp1252", std::nullopt},
      // Names other readers know that DXF text does not use.
      {"KOI8-R", std::nullopt},
      {"DOS950", std::nullopt},
      {"ISO8859_10", std::nullopt},
      {"iso-8859-13", std::nullopt},
      {"ANSI_9999", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(dxf_code_page_from_name(c.name), c.expected) << c.name;
  EXPECT_TRUE(DxfCodePage::johab().is_double_byte());
  EXPECT_TRUE(DxfCodePage::of(StandardEncoding::Big5).is_double_byte());
  EXPECT_FALSE(DxfCodePage::of(StandardEncoding::Windows1251).is_double_byte());
}

TEST(DecodeWithCodePage, SingleByteTables) {
  struct Case {
    DxfCodePage code_page;
    std::string bytes;
    std::string expected;
  };
  const Case cases[] = {
      {DxfCodePage::utf8(), "A\xC3\xA9", "A\xC3\xA9"},
      {DxfCodePage::utf8(), "A\xE9\x80", "A\xC3\xA9\xE2\x82\xAC"},  // windows-1252 fallback
      {DxfCodePage::of(StandardEncoding::Windows1252), "\x81", "\xC2\x81"},
      {DxfCodePage::of(StandardEncoding::Windows1251), "\xC4", "\xD0\x94"},
      // No byte-order mark is taken off: its bytes are characters of the page.
      {DxfCodePage::of(StandardEncoding::Windows1252), "\xEF\xBB\xBF" "A", "\xC3\xAF\xC2\xBB\xC2\xBF" "A"},
      {DxfCodePage::of(StandardEncoding::Windows1253), "\xD2", "\xEF\xBF\xBD"},  // undefined
      {DxfCodePage::of(StandardEncoding::Ibm866), "\x80", "\xD0\x90"},
      {DxfCodePage::of(StandardEncoding::Macintosh), "\x80", "\xC3\x84"},
      {DxfCodePage::dos_table(437), "\x80\xFF", "\xC3\x87\xC2\xA0"},
      {DxfCodePage::dos_table(720), "\x80\x82", "\xEF\xBF\xBD\xC3\xA9"},
      {DxfCodePage::dos_table(850), "plain", "plain"},
      {DxfCodePage::dos_table(999), "\x80", "\xE2\x82\xAC"},  // no such DOS table: windows-1252
      {DxfCodePage::dos864(), "5%", "5\xD9\xAA"},
      {DxfCodePage::dos864(), "\xB0", "\xD9\xA0"},  // U+0660
      {DxfCodePage::dos864(), "plain", "plain"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(decode_with_dxf_code_page(c.bytes, c.code_page), c.expected) << c.bytes;
}

TEST(StandardEncodingName, WhatwgNames) {
  EXPECT_EQ(standard_encoding_name(StandardEncoding::Windows1252), "windows-1252");
  EXPECT_EQ(standard_encoding_name(StandardEncoding::Windows874), "windows-874");
  EXPECT_EQ(standard_encoding_name(StandardEncoding::Iso8859_15), "ISO-8859-15");
  EXPECT_EQ(standard_encoding_name(StandardEncoding::Macintosh), "macintosh");
  EXPECT_EQ(standard_encoding_name(StandardEncoding::Ibm866), "IBM866");
  EXPECT_EQ(standard_encoding_name(StandardEncoding::ShiftJis), "Shift_JIS");
  EXPECT_EQ(standard_encoding_name(StandardEncoding::EucKr), "EUC-KR");
}

// Every standard encoding names its own WHATWG decoder, so neighbouring pages
// of the list are not taken for one another.
TEST(StandardEncodingName, EveryEncodingHasItsOwnName) {
  using E = StandardEncoding;
  const std::pair<E, std::string_view> names[] = {
      {E::Windows1252, "windows-1252"}, {E::Windows874, "windows-874"},   {E::Windows1250, "windows-1250"},
      {E::Windows1251, "windows-1251"}, {E::Windows1253, "windows-1253"}, {E::Windows1254, "windows-1254"},
      {E::Windows1255, "windows-1255"}, {E::Windows1256, "windows-1256"}, {E::Windows1257, "windows-1257"},
      {E::Windows1258, "windows-1258"}, {E::Iso8859_2, "ISO-8859-2"},     {E::Iso8859_3, "ISO-8859-3"},
      {E::Iso8859_4, "ISO-8859-4"},     {E::Iso8859_5, "ISO-8859-5"},     {E::Iso8859_6, "ISO-8859-6"},
      {E::Iso8859_7, "ISO-8859-7"},     {E::Iso8859_8, "ISO-8859-8"},     {E::Iso8859_15, "ISO-8859-15"},
      {E::Macintosh, "macintosh"},      {E::Ibm866, "IBM866"},            {E::ShiftJis, "Shift_JIS"},
      {E::Gbk, "GBK"},                  {E::Big5, "Big5"},                {E::EucKr, "EUC-KR"},
  };
  static_assert(std::size(names) == kStandardEncodingCount);
  for (const auto& [encoding, name] : names) EXPECT_EQ(standard_encoding_name(encoding), name);
}

// The ANSI code-page names decode a letter that only their own page has at
// that byte (the published Windows tables).
TEST(DecodeWithCodePage, AnsiPagesByTheirHeaderNames) {
  struct Case {
    std::string_view name;
    std::string bytes;
    std::string expected;
  };
  const Case cases[] = {
      {"ANSI_874", "\xA1", "\xE0\xB8\x81"},   // U+0E01 Thai ko kai
      {"ANSI_1250", "\xA5", "\xC4\x84"},      // U+0104 A with ogonek
      {"ANSI_1253", "\xC1", "\xCE\x91"},      // U+0391 Greek capital alpha
      {"ANSI_1254", "\xD0", "\xC4\x9E"},      // U+011E G with breve
      {"ANSI_1255", "\xE0", "\xD7\x90"},      // U+05D0 Hebrew alef
      {"ANSI_1256", "\xC7", "\xD8\xA7"},      // U+0627 Arabic alef
      {"ANSI_1257", "\xC0", "\xC4\x84"},      // U+0104 A with ogonek
      {"ANSI_1258", "\xC3", "\xC4\x82"},      // U+0102 A with breve
  };
  for (const Case& c : cases) {
    const std::optional<DxfCodePage> page = dxf_code_page_from_name(c.name);
    ASSERT_TRUE(page.has_value()) << c.name;
    EXPECT_EQ(decode_with_dxf_code_page(c.bytes, *page), c.expected) << c.name;
  }
}

TEST(DecodeWithCodePage, DoubleByteAndJohab) {
  EXPECT_EQ(decode_with_dxf_code_page("a\x82\xA0" "b", DxfCodePage::of(StandardEncoding::ShiftJis)),
            "a\xE3\x81\x82" "b");
  EXPECT_EQ(decode_with_dxf_code_page("\xC4\xE3", DxfCodePage::of(StandardEncoding::Gbk)), "\xE4\xBD\xA0");
  EXPECT_EQ(decode_with_dxf_code_page("\xA4\x40", DxfCodePage::of(StandardEncoding::Big5)), "\xE4\xB8\x80");
  EXPECT_EQ(decode_with_dxf_code_page("\xB0\xA1", DxfCodePage::of(StandardEncoding::EucKr)), "\xEA\xB0\x80");
  // Malformed sequences become U+FFFD.
  const std::string bad = decode_with_dxf_code_page("\x82\xFF" "x", DxfCodePage::of(StandardEncoding::ShiftJis));
  EXPECT_NE(bad.find("\xEF\xBF\xBD"), std::string::npos);
  EXPECT_EQ(bad.back(), 'x');
  // Johab: pairs, an invalid pair taken whole, a lone lead at the end.
  EXPECT_EQ(decode_with_dxf_code_page("\x88\x61" "A", DxfCodePage::johab()), "\xEA\xB0\x80" "A");
  EXPECT_EQ(decode_with_dxf_code_page("\xD8\x31", DxfCodePage::johab()), "\xEF\xBF\xBD");
  EXPECT_EQ(decode_with_dxf_code_page("\x80" "A", DxfCodePage::johab()), "\xEF\xBF\xBD" "A");
  EXPECT_EQ(decode_with_dxf_code_page("A\x88", DxfCodePage::johab()), "A\xEF\xBF\xBD");
}

// The GBK byte 0x80 is the euro sign. The symbol area of Johab decodes through
// its KS X 1001 pair everywhere, the jamo row (lead 0xDA, trails 0xA1-0xD3,
// KS X 1001 0xA4A1-0xA4D3) included.
TEST(DecodeWithCodePage, SharedDecoderCases) {
  EXPECT_EQ(decode_with_dxf_code_page("\x80" "A", DxfCodePage::of(StandardEncoding::Gbk)), "\xE2\x82\xAC" "A");
  EXPECT_EQ(decode_johab_pair(0xDA, 0xA1), U'\u3131');
  EXPECT_EQ(decode_johab_pair(0xDA, 0xD3), U'\u3163');
  EXPECT_EQ(decode_mbcs_pair('4', 0xDA, 0xA1), U'\u3131');
  EXPECT_EQ(decode_with_dxf_code_page("\xDA\xA1" "A", DxfCodePage::johab()), "\xE3\x84\xB1" "A");
}

TEST(DecodeWithCodePage, LongDoubleByteTextKeepsPairsAcrossBufferRounds) {
  // A four-byte GB 18030 character decodes to a surrogate pair; put it where the
  // converter's fixed buffer fills up.
  for (const std::size_t prefix : {16382u, 16383u, 16384u, 40000u}) {
    const std::string bytes = std::string(prefix, 'a') + "\x95\x32\x82\x36" + "z";
    const std::string expected = std::string(prefix, 'a') + "\xF0\xA0\x80\x80" + "z";  // U+20000
    EXPECT_TRUE(decode_with_dxf_code_page(bytes, DxfCodePage::of(StandardEncoding::Gbk)) == expected) << prefix;
  }
}

TEST(DecodeJohabPair, HangulLettersAndSymbols) {
  EXPECT_EQ(decode_johab_pair(0x88, 0x61), U'\uAC00');
  EXPECT_EQ(decode_johab_pair(0x84, 0x41), U'\u3164');
  EXPECT_EQ(decode_johab_pair(0x84, 0x61), U'\u314F');  // fill initial, first vowel
  EXPECT_EQ(decode_johab_pair(0x88, 0x41), U'\u3131');  // first consonant, fill vowel
  EXPECT_EQ(decode_johab_pair(0x84, 0x42), U'\u3131');  // fill, fill, first final
  EXPECT_EQ(decode_johab_pair(0xD3, 0xBD), U'\uD7A3');  // the last syllable
  EXPECT_EQ(decode_johab_pair(0xD8, 0x31), std::nullopt);
  EXPECT_EQ(decode_johab_pair(0x88, 0x20), std::nullopt);
  EXPECT_EQ(decode_johab_pair(0xD9, 0x31), U'\u3000');  // KS X 1001 A1A1
  EXPECT_EQ(decode_johab_pair(0xFF, 0xA1), std::nullopt);
}

TEST(DecodeMbcsPair, SelectsTheCodePageByDigit) {
  EXPECT_EQ(decode_mbcs_pair('1', 0x82, 0xA0), U'\u3042');
  EXPECT_EQ(decode_mbcs_pair('2', 0xA4, 0x40), U'\u4E00');
  EXPECT_EQ(decode_mbcs_pair('3', 0xB0, 0xA1), U'\uAC00');
  EXPECT_EQ(decode_mbcs_pair('4', 0x88, 0x61), U'\uAC00');
  EXPECT_EQ(decode_mbcs_pair('5', 0xC4, 0xE3), U'\u4F60');
  EXPECT_EQ(decode_mbcs_pair('6', 0x82, 0xA0), std::nullopt);
  EXPECT_EQ(decode_mbcs_pair('1', 0x41, 0x42), std::nullopt);  // two characters
  EXPECT_EQ(decode_mbcs_pair('1', 0x82, 0x20), std::nullopt);  // malformed
}

TEST(AcadVersionClass, NamesAndNumbers) {
  using V = AcadVersionClass;
  struct Case {
    const char* text;
    std::optional<V> expected;
  };
  const Case cases[] = {
      {"AC1009", V::R2000OrOlder}, {"AC1015", V::R2000OrOlder}, {"AC1018", V::R2004},
      {"ac1021", V::R2007},        {" AC1024 ", V::R2010},      {"AC1030", V::R2013},
      {"AC1032", V::R2018OrNewer}, {"AC1040", V::R2018OrNewer}, {"AC10x5", std::nullopt},
      {"AC", std::nullopt},        {"R14", std::nullopt},       {"AC99999999999", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(acad_version_class(c.text), c.expected) << c.text;
  EXPECT_TRUE(is_acad_version_utf8("AC1021"));
  EXPECT_FALSE(is_acad_version_utf8("AC1018"));
  EXPECT_FALSE(is_acad_version_utf8("R14"));
}

// Class bounds of the numbered names: the six listed names decide first, every
// other AC name by its number, so a name with a leading zero sits on the bound.
TEST(AcadVersionClass, NumbersOnEachSideOfEveryBound) {
  using V = AcadVersionClass;
  struct Case {
    const char* text;
    std::optional<V> expected;
  };
  const Case cases[] = {
      {"AC1017", V::R2000OrOlder}, {"AC01018", V::R2004},      {"AC1020", V::R2004},
      {"AC01021", V::R2007},       {"AC1023", V::R2007},       {"AC01024", V::R2010},
      {"AC1026", V::R2010},        {"AC01027", V::R2013},      {"AC1031", V::R2013},
      {"AC01032", V::R2018OrNewer}, {"ac4294967295", V::R2018OrNewer}, {"AC4294967296", std::nullopt},
      {"AC0", V::R2000OrOlder},    {"A1018", std::nullopt},    {"XC1018", std::nullopt},
      {"AC 1018", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(acad_version_class(c.text), c.expected) << c.text;
}

TEST(FindHeaderValue, StopsAtEndsecAndChecksTheCode) {
  EXPECT_EQ(find_header_value(header("ANSI_1251"), "$dwgcodepage", '3'), "ANSI_1251");
  EXPECT_EQ(find_header_value(header("ANSI_1251"), "$DWGCODEPAGE", '1'), std::nullopt);
  // The code line is the one character, not a longer code starting with it.
  EXPECT_EQ(find_header_value("9\n$DWGCODEPAGE\n30\nANSI_1251\n", "$DWGCODEPAGE", '3'), std::nullopt);
  EXPECT_EQ(find_header_value(header("") + "0\nSECTION\n9\n$DWGCODEPAGE\n3\nANSI_1251\n", "$DWGCODEPAGE", '3'),
            std::nullopt);
  EXPECT_EQ(find_header_value("9\r\n$ACADVER\r\n\r\n  1 \r\n AC1015 \r\n", "$ACADVER", '1'), "AC1015");
  // A lone carriage return ends a line as the tag reader takes it.
  EXPECT_EQ(find_header_value("9\r$DWGCODEPAGE\r3\rANSI_1251\r0\rENDSEC\r", "$DWGCODEPAGE", '3'), "ANSI_1251");
  EXPECT_EQ(find_header_value("9\n$ACADVER\n1\n", "$ACADVER", '1'), std::nullopt);
  // Only the first line naming the variable counts, even when its code is wrong.
  EXPECT_EQ(find_header_value("9\n$DWGCODEPAGE\n1\nX\n9\n$DWGCODEPAGE\n3\nANSI_1251\n", "$DWGCODEPAGE", '3'),
            std::nullopt);
}

TEST(DecodeDxfText, Utf8FilesAreBorrowed) {
  const std::string file = header("ANSI_1251") + "0\nTEXT\n1\n\xD0\x94\n0\nEOF\n";
  const auto decoded = decode_dxf_text(file);
  EXPECT_TRUE(decoded.is_borrowed());
  EXPECT_EQ(decoded.view(), file);
}

TEST(DecodeDxfText, SingleByteCodePageLineByLine) {
  const std::string file = header("ANSI_1251") + "0\nTEXT\n1\n\xC4\xE0\n1\n\xD0\x94\n0\nEOF\n";
  const auto tags = read_ok(file);
  ASSERT_EQ(tags.size(), 9u);
  EXPECT_EQ(tags[6].stored_text(), "\xD0\x94\xD0\xB0");  // converted
  EXPECT_EQ(tags[7].stored_text(), "\xD0\x94");          // already UTF-8, kept
}

TEST(DecodeDxfText, Dos864PercentSign) {
  const std::string body = "0\nTEXT\n1\n50%\n0\nEOF\n";
  auto tags = read_ok(header("DOS864", "AC1015") + body);
  EXPECT_EQ(tags[tags.size() - 2].stored_text(), "50\xD9\xAA");
  tags = read_ok(header("dos864") + body);
  EXPECT_EQ(tags[tags.size() - 2].stored_text(), "50\xD9\xAA");
  tags = read_ok(header("DOS864", "AC1021") + body);
  EXPECT_EQ(tags[tags.size() - 2].stored_text(), "50%");
  // A UTF-8 file with bytes above ASCII is used as it is, its '%' included.
  tags = read_ok(header("DOS864", "AC1015") + "0\nTEXT\n1\n50%\xD0\x94\n0\nEOF\n");
  EXPECT_EQ(tags[tags.size() - 2].stored_text(), "50%\xD0\x94");
}

// Texts of 8 MiB and more are scanned in parts on worker threads: a '%' or a
// byte above ASCII in the last part decides as it does in a short text.
TEST(DecodeDxfText, LargeTextsScannedInPartsDecideAsShortOnes) {
  std::string padding;
  for (int i = 0; padding.size() < (std::size_t{9} << 20); ++i)
    padding += "0\nPOINT\n10\n" + std::to_string(i) + "\n";
  const std::string plain = header("dos864") + "0\nSECTION\n2\nENTITIES\n" + padding;
  tbb::task_arena arena(4);
  arena.execute([&] {
    EXPECT_TRUE(decode_dxf_text(plain + "0\nTEXT\n1\n50\n0\nEOF\n").is_borrowed());
    const auto percent = decode_dxf_text(plain + "0\nTEXT\n1\n50%\n0\nEOF\n");
    EXPECT_FALSE(percent.is_borrowed());
    EXPECT_TRUE(percent.view().ends_with("50\xD9\xAA\n0\nEOF\n"));
    const auto high = decode_dxf_text(plain + "0\nTEXT\n1\n50%\xB0\n0\nEOF\n");
    EXPECT_FALSE(high.is_borrowed());
    EXPECT_TRUE(high.view().ends_with("50\xD9\xAA\xD9\xA0\n0\nEOF\n"));
    const std::string utf8 = plain + "0\nTEXT\n1\n50%\xD0\x94\n0\nEOF\n";
    EXPECT_TRUE(decode_dxf_text(utf8).is_borrowed());
  });
}

TEST(DecodeDxfText, DoubleByteFilesDecodeWhole) {
  // "\xC3\xA9" is valid UTF-8 but in a Shift_JIS file it is read as Shift_JIS.
  const std::string file = header("ANSI_932") + "0\nTEXT\n1\n\xC3\xA9\n1\n\x82\xA0\n1\n\x82\x20\n0\nEOF\n";
  const auto tags = read_ok(file);
  ASSERT_EQ(tags.size(), 10u);
  EXPECT_EQ(tags[6].stored_text(), "\xEF\xBE\x83\xEF\xBD\xA9");
  EXPECT_EQ(tags[7].stored_text(), "\xE3\x81\x82");
  EXPECT_NE(tags[8].stored_text().find("\xEF\xBF\xBD"), std::string_view::npos);
}

// The byte-order mark is taken off before the file is decoded: under a
// double-byte code page its bytes would otherwise run into the first line.
TEST(DecodeDxfText, ByteOrderMarkOfADoubleByteFile) {
  const std::string file = "\xEF\xBB\xBF" + header("ANSI_932") + "0\nTEXT\n1\n\x82\xA0\n0\nEOF\n";
  const std::vector<DxfTag> expected = {text(0, "SECTION"), text(2, "HEADER"),      text(9, "$DWGCODEPAGE"),
                                        text(3, "ANSI_932"), text(0, "ENDSEC"),     text(0, "TEXT"),
                                        text(1, "\xE3\x81\x82"), text(0, "EOF")};
  EXPECT_EQ(read_ok(file), expected);
  RecordingBodySink sink;
  auto deferred = read_dxf_tags_deferring(file, kNoLimit, "ENTITIES", sink);
  ASSERT_TRUE(deferred.ok()) << deferred.error().fmt();
  EXPECT_EQ(deferred->tags, expected);
}

TEST(DecodeDxfText, UnknownCodePageWarnsAndFallsBack) {
  LogCapture capture;
  const std::string file = header("ANSI_9999") + "0\nTEXT\n1\n\xE9\n0\nEOF\n";
  const auto tags = read_ok(file);
  EXPECT_EQ(tags[tags.size() - 2].stored_text(), "\xC3\xA9");
  EXPECT_EQ(capture.text(),
            "warning velto_dxf::codepage DXF: unknown code page \"ANSI_9999\"; reading the text as ANSI_1252\n");
}

TEST(WarnUnknownCodePage, CutsAndEscapesTheName) {
  LogCapture capture;
  warn_unknown_code_page(" " + std::string(100, 'x') + " ");
  warn_unknown_code_page("a\"b\\c\td");
  warn_unknown_code_page(std::string("\x01x\x1B\x7F\r\n\0y\xC2\x85z", 11));
  EXPECT_EQ(capture.text(), "warning velto_dxf::codepage DXF: unknown code page \"" + std::string(64, 'x') +
                                "\xE2\x80\xA6\"; reading the text as ANSI_1252\n"
                                "warning velto_dxf::codepage DXF: unknown code page \"a\\\"b\\\\c\\td\"; reading the "
                                "text as ANSI_1252\n"
                                "warning velto_dxf::codepage DXF: unknown code page "
                                "\"\\u{1}x\\u{1b}\\u{7f}\\r\\n\\0y\\u{85}z\"; reading the text as ANSI_1252\n");
}

}  // namespace
}  // namespace vorn::dxf
