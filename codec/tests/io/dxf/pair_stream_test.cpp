#include "io/dxf/pair_stream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "vorn/base/file.h"
#include "vorn/testing/sample_drawings.h"

namespace kestrand {
namespace {

DxfPair next(DxfPairStream& stream) {
  PairResult result = stream.next_group_pair();
  EXPECT_TRUE(result.ok()) << (result.ok() ? "" : result.error().message());
  if (!result.ok() || !result.value()) return DxfPair{"<end>", {}, 0, -1};
  return std::move(*result.value());
}

bool at_end(DxfPairStream& stream) {
  PairResult result = stream.next_group_pair();
  return result.ok() && !result.value();
}

std::string error_of(DxfPairStream& stream) {
  PairResult result = stream.next_group_pair();
  return result.ok() ? std::string("<no error>") : result.error().message();
}

TEST(DxfTextReader, LineEndsReadTheSameValue) {
  for (const char* input : {"  10\r\n1.5\r\n", "10\n1.5\n", "10\n1.5", "10\r1.5\r"}) {
    DxfTextReader reader(input);
    if (std::string_view(input) == "10\r1.5\r") {
      // A lone CR is no line end: the whole input is one code line.
      EXPECT_EQ(error_of(reader), "Parse error: Invalid DXF code at line 1: '10\r1.5'");
      continue;
    }
    const DxfPair pair = next(reader);
    EXPECT_EQ(pair.code, 10);
    EXPECT_EQ(pair.text, "1.5");
    EXPECT_EQ(pair.value.as_double(), 1.5);
    EXPECT_TRUE(at_end(reader));
  }
}

// Values of every length around the reader's short-line scan, with LF and
// CR LF ends and without an end on the last line, read whole and in order.
TEST(DxfTextReader, ValuesOfAnyLengthReadWhole) {
  for (const std::size_t length : {0, 1, 30, 31, 32, 33, 34, 63, 64, 65, 200}) {
    for (const char* end : {"\n", "\r\n"}) {
      SCOPED_TRACE(testing::Message() << length << (end[0] == '\r' ? " CR LF" : " LF"));
      std::string value;
      for (std::size_t i = 0; i < length; ++i) value.push_back(static_cast<char>('a' + i % 26));
      const std::string input = std::string("1") + end + value + end + "2" + end + value + "|" + end + "3" + end + value + ".";
      DxfTextReader reader(input);
      EXPECT_EQ(next(reader).text, value);
      EXPECT_EQ(next(reader).text, value + "|");
      const DxfPair last = next(reader);
      EXPECT_EQ(last.code, 3);
      EXPECT_EQ(last.text, value + ".");
      EXPECT_TRUE(at_end(reader));
    }
  }
}

TEST(DxfTextReader, MalformedInputGivesItsErrors) {
  struct Case {
    const char* input;
    const char* message;
  };
  const Case cases[] = {
      {"0", "Parse error: Unexpected EOF after code 0 at line 1"},
      {"0\nSECTION\n2\nHEADER\n9\n$ACADVER\nABC\nx\n", "Parse error: Invalid DXF code at line 7: 'ABC'"},
      {"\n", "Parse error: Invalid DXF code at line 1: ''"},
      {"+\nx\n", "Parse error: Invalid DXF code at line 1: '+'"},
      {"99999999999\nx\n", "Parse error: Invalid DXF code at line 1: '99999999999'"},
      {"1\xFF\nx\n", "Parse error: Invalid UTF-8 in code at line 1"},
  };
  for (const Case& c : cases) {
    DxfTextReader reader(c.input);
    std::string message;
    for (int i = 0; i < 10 && message.empty(); ++i) {
      PairResult result = reader.next_group_pair();
      if (!result.ok())
        message = result.error().message();
      else if (!result.value())
        break;
    }
    EXPECT_EQ(message, c.message);
  }
  DxfTextReader empty("");
  EXPECT_TRUE(at_end(empty));
  EXPECT_EQ(empty.peek_code().value(), std::nullopt);
}

// Code lines are trimmed of Unicode white space (ASCII padding, a no-break
// space, an ideographic space) and read as signed 32-bit numbers; the limits
// of the range read, one past them does not.
TEST(DxfTextReader, CodeLinesReadWithinTheirRange) {
  struct Case {
    const char* code_line;
    std::int32_t code;  // -9999: the line is no group code
  };
  const Case cases[] = {
      {"  10", 10},          {"\t70\t", 70},         {"\xC2\xA0" "62\xE3\x80\x80", 62}, {"+5", 5},
      {"-2147483648", INT32_MIN}, {"2147483647", INT32_MAX}, {"2147483648", -9999}, {"-2147483649", -9999},
      {"1 0", -9999},        {"0x10", -9999},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code_line);
    const std::string input = std::string(c.code_line) + "\nvalue\n";  // the reader keeps a view
    DxfTextReader reader(input);
    PairResult result = reader.next_group_pair();
    if (c.code == -9999) {
      EXPECT_FALSE(result.ok());
      continue;
    }
    ASSERT_TRUE(result.ok() && result.value());
    EXPECT_EQ(result.value()->code, c.code);
    EXPECT_EQ(result.value()->text, "value");
  }
}

TEST(DxfTextReader, ReadsOnAfterAnError) {
  DxfTextReader reader("ABC\n0\nLINE\n");
  EXPECT_EQ(error_of(reader), "Parse error: Invalid DXF code at line 1: 'ABC'");
  EXPECT_EQ(reader.position().line, 1u);
  // The next line is taken as a code line: resynchronising by reading forward works.
  const DxfPair pair = next(reader);
  EXPECT_EQ(pair.code, 0);
  EXPECT_EQ(pair.text, "LINE");
}

TEST(DxfTextReader, CodePageSwitch) {
  const std::string input = "1\ncaf\xE9 \x80\n1\ncaf\xE9 \x80\n1\nplain\n";
  DxfTextReader reader(input);
  EXPECT_EQ(next(reader).text, "caf\xC3\xA9 \xC2\x80");  // Latin-1 reading
  reader.set_code_page(CodePage::windows_1252());
  EXPECT_EQ(next(reader).text, "caf\xC3\xA9 \xE2\x82\xAC");  // Windows-1252: 0x80 is the euro sign
  EXPECT_EQ(next(reader).text, "plain");
  reader.set_code_page(std::nullopt);
  ASSERT_TRUE(reader.rewind().ok());
  EXPECT_EQ(next(reader).text, "caf\xC3\xA9 \xC2\x80");
}

// A value is decoded by the code page in force, also when it is plain ASCII:
// OEM 864 reads the byte 0x25 as the Arabic percent sign and UTF-16 pairs
// ASCII bytes into one unit. Without a page, a lone byte 0x80 is Latin-1.
TEST(DxfTextReader, ValuesDecodedByTheCodePage) {
  struct Case {
    std::optional<CodePage> page;
    std::string value;
    std::string text;
  };
  const Case cases[] = {
      {std::nullopt, "\x80", "\xC2\x80"},
      {std::nullopt, "a\x80", "a\xC2\x80"},
      {std::nullopt, "50%", "50%"},
      {CodePage::oem(864), "50%", "50\xD9\xAA"},
      {CodePage::oem(864), "plain", "plain"},
      {CodePage::oem(850), "50%", "50%"},
      {CodePage::windows_1252(), "\x80", "\xE2\x82\xAC"},
      {CodePage::of(TextEncoding::Utf16Le), "AB", "\xE4\x89\x81"},  // U+4241
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    const std::string input = "1\n" + c.value + "\n";
    DxfTextReader reader(input);
    reader.set_code_page(c.page);
    EXPECT_EQ(next(reader).text, c.text);
    DxfTextCursor cursor(input);
    cursor.code_page = c.page;
    const PairResult line = read_dxf_line(cursor);
    ASSERT_TRUE(line.ok() && line.value());
    EXPECT_EQ(line.value()->text, c.text);
  }
}

// Pairs read from a stream carry the checked code of their group code.
TEST(DxfTextReader, PairsCarryTheirCheckedCode) {
  DxfTextReader reader("19\n1.0\n1032\n2.0\n1071\n5\n");
  const DxfPair unlisted = next(reader);
  EXPECT_EQ(unlisted.checked_code, -9999);
  EXPECT_EQ(unlisted.value.as_double(), 1.0);
  EXPECT_EQ(next(reader).checked_code, 1032);
  EXPECT_EQ(next(reader).checked_code, 1071);
}

TEST(DxfTextReader, EscapesAndCarets) {
  struct Case {
    const char* value;
    const char* text;
  };
  const Case cases[] = {
      {"a^Jb", "a\nb"},
      {"a^^Jb", "a^\nb"},
      {"a^ Jb", "a^Jb"},
      {"x^My^Iz", "x\ry\tz"},
      {"\\U+00B0C",
       "\xC2\xB0"
       "C"},
      {"100\\U+00B0^J", "100\xC2\xB0\n"},
      {"caret ^ alone", "caret ^alone"},  // "^ " is an escaped caret
      {"no caret", "no caret"},
  };
  for (const Case& c : cases) {
    const std::string input = std::string("1\n") + c.value + "\n";
    DxfTextReader reader(input);
    EXPECT_EQ(next(reader).text, c.text) << c.value;
  }
}

TEST(DxfTextReader, PositionFollowsTheRecord) {
  const std::string input = "0\nDIMSTYLE\n5\nAA\n105\n1B\n0\nLINE\n5\n2C\n8\nL\n0\nCIRCLE\n";
  DxfTextReader reader(input);
  next(reader);
  EXPECT_EQ(reader.position().record_type, "DIMSTYLE");
  EXPECT_EQ(reader.position().line, 1u);
  EXPECT_EQ(reader.position().byte_offset, 0u);
  next(reader);  // 5 in DIMSTYLE leaves the handle alone
  EXPECT_EQ(reader.position().handle, std::nullopt);
  next(reader);
  EXPECT_EQ(reader.position().handle, 0x1Bu);
  next(reader);
  EXPECT_EQ(reader.position().record_type, "LINE");
  EXPECT_EQ(reader.position().handle, std::nullopt);
  next(reader);
  EXPECT_EQ(reader.position().handle, 0x2Cu);
  EXPECT_EQ(reader.position().line, 9u);
  EXPECT_EQ(reader.position().byte_offset, input.find("5\n2C"));
  // A pushed-back pair read again leaves the position alone.
  DxfPair layer = next(reader);
  reader.push_back(std::move(layer));
  EXPECT_EQ(next(reader).text, "L");
  EXPECT_EQ(reader.position().line, 11u);
  next(reader);
  EXPECT_EQ(reader.position().record_type, "CIRCLE");

  // The position is what read diagnostics are placed at.
  const ReaderDiagnostic diagnostic = make_reader_diagnostic(reader.position(), "record-read-failed", 5, "m");
  EXPECT_EQ(diagnostic.line, 13u);
  EXPECT_EQ(diagnostic.offset, input.rfind("0\nCIRCLE"));
  EXPECT_EQ(diagnostic.record_type, "CIRCLE");
}

TEST(DxfTextReader, PushBackPeekAndRewind) {
  DxfTextReader reader("0\nLINE\n8\nA\n");
  EXPECT_EQ(reader.peek_code().value(), 0);
  EXPECT_EQ(reader.position().record_type, "LINE");
  const DxfPair first = next(reader);
  const DxfPair second = next(reader);
  reader.push_back(first);
  reader.push_back(second);  // one slot: the second replaces the first
  EXPECT_EQ(reader.peek_code().value(), 8);
  EXPECT_EQ(next(reader).text, "A");
  EXPECT_TRUE(at_end(reader));
  ASSERT_TRUE(reader.rewind().ok());
  EXPECT_EQ(reader.position().line, std::nullopt);
  EXPECT_EQ(next(reader).text, "LINE");
  EXPECT_EQ(reader.position().line, 1u);
}

TEST(DxfTextReader, DoesNotCaptureExtendedData) {
  DxfTextReader reader("1001\nAPP\n1000\nx\n");
  reader.set_xdata_capture(true);
  next(reader);
  next(reader);
  const CapturedXdata captured = reader.take_captured_xdata();
  EXPECT_EQ(captured.handle_text, std::nullopt);
  EXPECT_TRUE(captured.pairs.empty());
}

TEST(AppendLatin1Bytes, EachByteBecomesItsCodePoint) {
  struct Case {
    std::string start;
    std::string bytes;
    std::string text;
  };
  const Case cases[] = {
      {"", "A\xE9\xFF", "A\xC3\xA9\xC3\xBF"},
      {"", "\x7F\x80\xBF\xC0", "\x7F\xC2\x80\xC2\xBF\xC3\x80"},
      {"ab", "\xA0", "ab\xC2\xA0"},
      {"ab", "", "ab"},
      {"", std::string("\0x", 2), std::string("\0x", 2)},
  };
  for (const Case& c : cases) {
    std::string text = c.start;
    append_latin1_bytes(c.bytes, text);
    EXPECT_EQ(text, c.text);
  }
  // A value line that is not UTF-8, read without a code page.
  const std::string input = "1\ncaf\xE9\n";
  DxfTextCursor cursor(input);
  const PairResult pair = read_dxf_line(cursor);
  ASSERT_TRUE(pair.ok());
  ASSERT_TRUE(pair.value().has_value());
  EXPECT_EQ(pair.value()->text, "caf\xC3\xA9");
}

TEST(ReadDxfLine, ReadsOverABorrowedText) {
  DxfTextCursor cursor("0\nEOF\n");
  PairResult pair = read_dxf_line(cursor);
  ASSERT_TRUE(pair.ok());
  EXPECT_EQ(pair.value()->text, "EOF");
  EXPECT_FALSE(read_dxf_line(cursor).value().has_value());
}

// ---------------------------------------------------------------------------
// Binary DXF

struct BinaryPairBytes {
  std::string bytes{kBinaryDxfSentinel};
  bool one_byte = false;

  BinaryPairBytes& code(std::int32_t c) {
    if (one_byte && c < 255 && c >= 0) {
      bytes.push_back(static_cast<char>(c));
      return *this;
    }
    if (one_byte) bytes.push_back(static_cast<char>(255));
    return le(static_cast<std::uint16_t>(c), 2);
  }
  BinaryPairBytes& le(std::uint64_t v, int width) {
    for (int k = 0; k < width; ++k) bytes.push_back(static_cast<char>((v >> (8 * k)) & 0xFF));
    return *this;
  }
  BinaryPairBytes& str(std::string_view s) {
    bytes += s;
    bytes.push_back('\0');
    return *this;
  }
  BinaryPairBytes& real(double d) {
    std::uint64_t raw = 0;
    std::memcpy(&raw, &d, 8);
    return le(raw, 8);
  }
};

TEST(BinaryPairReader, ReadsValuesByKind) {
  for (const bool one_byte : {false, true}) {
    BinaryPairBytes w;
    w.one_byte = one_byte;
    w.code(0).str("LINE").code(5).str("2A").code(10).real(1234.5).code(70).le(0xFFFF, 2);
    w.code(90).le(70000, 4).code(160).le(static_cast<std::uint64_t>(-3), 8).code(280).le(7, 2);
    w.code(290).le(2, 1).code(310).le(3, 1).str("\x01\xAB").code(1004).le(0, 1).code(1000).str("tail");
    auto created = BinaryPairReader::create(w.bytes);
    ASSERT_TRUE(created.ok());
    BinaryPairReader reader = std::move(created.value());
    EXPECT_EQ(reader.one_byte_codes(), one_byte);
    EXPECT_EQ(next(reader).text, "LINE");
    EXPECT_EQ(next(reader).text, "2A");
    EXPECT_EQ(reader.position().handle, 0x2Au);
    EXPECT_EQ(reader.position().line, std::nullopt);
    const DxfPair real = next(reader);
    EXPECT_EQ(real.text, "1234.5");
    EXPECT_EQ(real.value.as_double(), 1234.5);
    const DxfPair flags = next(reader);
    EXPECT_EQ(flags.text, "-1");
    EXPECT_EQ(flags.value.as_int(), -1);
    EXPECT_EQ(next(reader).value.as_int(), 70000);
    EXPECT_EQ(next(reader).text, "-3");
    EXPECT_EQ(next(reader).value.as_int(), 7);
    const DxfPair flag = next(reader);
    EXPECT_EQ(flag.text, "1");
    EXPECT_EQ(flag.value.as_bool(), true);
    EXPECT_EQ(next(reader).text, "01AB00");  // the length byte counts the NUL str() added
    EXPECT_EQ(next(reader).text, "");
    EXPECT_EQ(next(reader).text, "tail");
    EXPECT_TRUE(at_end(reader));
  }
}

// An integer group's text is its whole decimal value, however wide: the
// extremes of the 2-, 4- and 8-byte kinds in two's complement.
TEST(BinaryPairReader, IntegerExtremesKeepTheirWholeDecimalText) {
  struct Case {
    std::int32_t code;
    std::uint64_t raw;
    int width;
    const char* text;
    std::int64_t value;
  };
  const Case cases[] = {
      {70, 0x8000, 2, "-32768", -32768},
      {90, 0x80000000u, 4, "-2147483648", -2147483647 - 1},
      {90, 0x7FFFFFFFu, 4, "2147483647", 2147483647},
      {160, 0x7FFFFFFFFFFFFFFFull, 8, "9223372036854775807", 9223372036854775807},
      {160, 0x8000000000000000ull, 8, "-9223372036854775808", -9223372036854775807 - 1},
      {160, 1234567890123ull, 8, "1234567890123", 1234567890123},
  };
  for (const Case& c : cases) {
    BinaryPairBytes w;
    w.code(c.code).le(c.raw, c.width);
    auto created = BinaryPairReader::create(w.bytes);
    ASSERT_TRUE(created.ok());
    BinaryPairReader reader = std::move(created.value());
    const DxfPair pair = next(reader);
    EXPECT_EQ(pair.text, c.text) << c.code;
    EXPECT_EQ(pair.value.as_int(), c.value) << c.code;
  }
}

TEST(BinaryPairReader, EscapeCodeAndUnterminatedString) {
  BinaryPairBytes w;
  w.one_byte = true;
  w.code(0).str("X");
  w.bytes += "\xFF\xE8\x03";  // 255, then 1000 little-endian
  w.str("text");
  w.bytes += "\xFF\xE8\x03";
  w.bytes += "no nul";
  auto reader = BinaryPairReader::create(w.bytes);
  ASSERT_TRUE(reader.ok());
  next(*reader);
  const DxfPair pair = next(*reader);
  EXPECT_EQ(pair.code, 1000);
  EXPECT_EQ(pair.text, "text");
  // A text value whose NUL is missing is cut short by the end of the data.
  const PairResult cut = reader->next_group_pair();
  ASSERT_FALSE(cut.ok());
  EXPECT_EQ(cut.error().kind(), CadErrorKind::Io);
  EXPECT_TRUE(at_end(*reader));
}

// Text values take the \\U+ escapes but not the caret sequences; a binary
// chunk may end the data; number pairs carry their checked code.
TEST(BinaryPairReader, EscapesChunksAtTheEndAndCheckedCodes) {
  BinaryPairBytes w;
  w.code(1).str("\\U+00B0C a^Jb").code(19).real(2.5).code(1071).le(9, 4).code(310).le(2, 1);
  w.bytes += "\x01\xAB";  // the chunk's two bytes end the data
  auto reader = BinaryPairReader::create(w.bytes);
  ASSERT_TRUE(reader.ok());
  EXPECT_EQ(next(*reader).text, "\xC2\xB0" "C a^Jb");
  const DxfPair unlisted = next(*reader);
  EXPECT_EQ(unlisted.checked_code, -9999);
  EXPECT_EQ(unlisted.value.as_double(), 2.5);
  EXPECT_EQ(next(*reader).checked_code, 1071);
  const DxfPair chunk = next(*reader);
  EXPECT_EQ(chunk.code, 310);
  EXPECT_EQ(chunk.text, "01AB");
  EXPECT_TRUE(at_end(*reader));
}

// One-byte group codes are chosen when the two bytes after the sentinel are
// 0 and a printable ASCII character (32 to 126).
TEST(BinaryPairReader, OneByteCodesAfterAPrintableSecondByte) {
  struct Case {
    unsigned char first;
    unsigned char second;
    bool one_byte;
  };
  const Case cases[] = {{0, 31, false}, {0, 32, true}, {0, 'S', true}, {0, 126, true},
                        {0, 127, false}, {0, 0, false}, {1, 'S', false}};
  for (const Case& c : cases) {
    std::string bytes(kBinaryDxfSentinel);
    bytes.push_back(static_cast<char>(c.first));
    bytes.push_back(static_cast<char>(c.second));
    bytes += std::string("X\0", 2);
    auto reader = BinaryPairReader::create(bytes);
    ASSERT_TRUE(reader.ok());
    EXPECT_EQ(reader->one_byte_codes(), c.one_byte) << int(c.first) << " " << int(c.second);
  }
}

TEST(BinaryPairReader, SentinelAndTruncation) {
  EXPECT_EQ(BinaryPairReader::create("AutoCAD Binary DXF\r\n\x1a").error().kind(), CadErrorKind::Io);
  EXPECT_EQ(BinaryPairReader::create(std::string("AutoCAD Binary DXF\r\n\x1b\0\0\0", 24)).error().message(),
            "Parse error: Invalid binary DXF sentinel");
  EXPECT_EQ(BinaryPairReader::create(std::string(kBinaryDxfSentinel)).error().kind(), CadErrorKind::Io);
  // Every one of the 22 bytes counts, the closing NUL as much as the letters:
  // one changed byte at the first letter, the last letter, CR, LF, SUB or NUL
  // is refused, with the same two bytes after the sentinel.
  for (const std::size_t at : {std::size_t{0}, std::size_t{17}, std::size_t{18}, std::size_t{19}, std::size_t{20},
                               std::size_t{21}}) {
    std::string bytes(kBinaryDxfSentinel);
    ASSERT_EQ(bytes.size(), 22u);
    bytes[at] = static_cast<char>(bytes[at] ^ 0x01);
    bytes += std::string("\0\x48", 2);
    const auto created = BinaryPairReader::create(bytes);
    ASSERT_FALSE(created.ok()) << at;
    EXPECT_EQ(created.error().message(), "Parse error: Invalid binary DXF sentinel") << at;
  }

  struct Case {
    std::string tail;
    bool one_byte;
    bool error;
  };
  const Case cases[] = {
      {std::string("\x0A\x00\x01\x02", 4), false, true},  // a real cut short
      {std::string("\x5A\x00\x01", 3), false, true},      // an Int32 cut short
      {std::string("\x36\x01\x05\x01", 4), false, true},  // a binary chunk cut short
      {std::string("\x01\x00" "ab", 4), false, true},      // a text without its NUL
      {std::string("\x00", 1), false, false},             // half a code: end of stream
      {std::string("\xFF\xE8", 2), true, false},          // inside the code after 255: end of stream
      {std::string("\xFF", 1), true, false},              // only the escape byte: end of stream
  };
  for (const Case& c : cases) {
    std::string bytes(kBinaryDxfSentinel);
    bytes += c.one_byte ? std::string("\x00X\x00", 3) : std::string("\x00\x00X\x00", 4);
    bytes += c.tail;
    auto reader = BinaryPairReader::create(bytes);
    ASSERT_TRUE(reader.ok());
    EXPECT_EQ(reader->one_byte_codes(), c.one_byte);
    EXPECT_EQ(next(*reader).text, "X");
    PairResult result = reader->next_group_pair();
    EXPECT_EQ(!result.ok(), c.error) << c.tail.size();
    if (!result.ok()) {
      EXPECT_EQ(result.error().kind(), CadErrorKind::Io);
    }
    // Nothing is left to read after a cut-short value.
    EXPECT_TRUE(at_end(*reader));
  }
}

// A value whose last byte is the last byte of the data is whole: the pair is
// read and the stream then ends cleanly, for every fixed-width kind.
TEST(BinaryPairReader, ValueEndingAtTheLastByteIsWhole) {
  struct Case {
    std::string tail;  // code and value
    const char* text;
  };
  const Case cases[] = {
      {std::string("\x22\x01\x01", 3), "1"},                            // 290: a bool, one byte
      {std::string("\x46\x00\x02\x01", 4), "258"},                      // 70: an Int16
      {std::string("\x5A\x00\xFE\xFF\xFF\xFF", 6), "-2"},               // 90: an Int32
      {std::string("\xA0\x00\x05\x00\x00\x00\x00\x00\x00\x00", 10), "5"},  // 160: an Int64
      {std::string("\x0A\x00\x00\x00\x00\x00\x00\x00\xF8\x3F", 10), "1.5"},  // 10: a real
      {std::string("\x36\x01\x01\xAB", 4), "AB"},                        // 310: a one-byte chunk
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string bytes(kBinaryDxfSentinel);
    bytes += std::string("\x00\x00X\x00", 4);  // a first pair of two-byte codes
    bytes += c.tail;
    // Held in a buffer of its exact size, so a read past the data is seen.
    const std::vector<char> exact(bytes.begin(), bytes.end());
    auto reader = BinaryPairReader::create(std::string_view(exact.data(), exact.size()));
    ASSERT_TRUE(reader.ok());
    ASSERT_FALSE(reader->one_byte_codes());
    EXPECT_EQ(next(*reader).text, "X");
    PairResult result = reader->next_group_pair();
    ASSERT_TRUE(result.ok()) << result.error().message();
    ASSERT_TRUE(result.value().has_value());
    EXPECT_EQ(result.value()->text, c.text);
    EXPECT_TRUE(at_end(*reader));
  }
  // The bool's byte missing is a value cut short.
  std::string cut(kBinaryDxfSentinel);
  cut += std::string("\x00\x00X\x00\x22\x01", 6);
  auto reader = BinaryPairReader::create(cut);
  ASSERT_TRUE(reader.ok());
  EXPECT_EQ(next(*reader).text, "X");
  EXPECT_FALSE(reader->next_group_pair().ok());
}

// Data that ends inside the code that follows the escape byte 255 ends the
// stream; nothing past the data is read (the bytes are held in a buffer of
// their exact size, so a read past it is seen).
TEST(BinaryPairReader, DataEndingInsideAnEscapedCodeEndsTheStream) {
  for (const std::string& tail : {std::string("\xFF\xE8", 2), std::string("\xFF", 1)}) {
    SCOPED_TRACE(tail.size());
    std::string bytes(kBinaryDxfSentinel);
    bytes += std::string("\x00X\x00", 3);
    bytes += tail;
    const std::vector<char> exact(bytes.begin(), bytes.end());
    auto reader = BinaryPairReader::create(std::string_view(exact.data(), exact.size()));
    ASSERT_TRUE(reader.ok());
    ASSERT_TRUE(reader->one_byte_codes());
    EXPECT_EQ(next(*reader).text, "X");
    EXPECT_TRUE(at_end(*reader));
    EXPECT_TRUE(at_end(*reader));
  }
}

TEST(BinaryPairReader, CodePageAndRewind) {
  BinaryPairBytes w;
  w.code(1).str("\xE9").code(1).str("\xE9");
  auto reader = BinaryPairReader::create(w.bytes);
  ASSERT_TRUE(reader.ok());
  EXPECT_EQ(next(*reader).text, "\xEF\xBF\xBD");  // invalid UTF-8 becomes U+FFFD
  reader->set_code_page(CodePage::windows_1252());
  EXPECT_EQ(next(*reader).text, "\xC3\xA9");
  ASSERT_TRUE(reader->rewind().ok());
  EXPECT_EQ(reader->position().byte_offset, std::nullopt);
  EXPECT_EQ(next(*reader).text, "\xC3\xA9");
  EXPECT_EQ(reader->position().byte_offset, 22u);
}

// Peeking reads the next pair once and keeps it for the next read; a pushed
// pair takes the one slot; a value cut short is an error of the peek too.
TEST(BinaryPairReader, PeekAndPushBack) {
  BinaryPairBytes w;
  w.code(0).str("LINE").code(8).str("A");
  auto created = BinaryPairReader::create(w.bytes);
  ASSERT_TRUE(created.ok());
  BinaryPairReader reader = std::move(created.value());
  EXPECT_EQ(reader.peek_code().value(), 0);
  EXPECT_EQ(reader.peek_code().value(), 0);
  EXPECT_EQ(next(reader).text, "LINE");
  EXPECT_EQ(reader.peek_code().value(), 8);
  const DxfPair layer = next(reader);
  EXPECT_EQ(layer.text, "A");
  EXPECT_EQ(reader.peek_code().value(), std::nullopt);
  reader.push_back(layer);
  EXPECT_EQ(reader.peek_code().value(), 8);
  EXPECT_EQ(next(reader).text, "A");
  EXPECT_TRUE(at_end(reader));

  // A rewind empties the slot: a pair pushed (or peeked) before it is not
  // handed out again, reading starts over at the first pair.
  reader.push_back(layer);
  ASSERT_TRUE(reader.rewind().ok());
  EXPECT_EQ(reader.peek_code().value(), 0);
  EXPECT_EQ(next(reader).text, "LINE");
  EXPECT_EQ(reader.peek_code().value(), 8);
  ASSERT_TRUE(reader.rewind().ok());
  EXPECT_EQ(next(reader).text, "LINE");
  EXPECT_EQ(next(reader).text, "A");
  EXPECT_TRUE(at_end(reader));

  // Through a push-back stack with nothing on it, the peek reaches the binary reader.
  BinaryPairBytes cut;
  cut.code(0).str("LINE");
  cut.bytes += std::string("\x0A\x00\x01", 3);  // a real of one byte
  auto inner = BinaryPairReader::create(cut.bytes);
  ASSERT_TRUE(inner.ok());
  PushBackPairReader stack(std::make_unique<BinaryPairReader>(std::move(inner.value())));
  EXPECT_EQ(stack.peek_code().value(), 0);
  EXPECT_EQ(next(stack).text, "LINE");
  const auto failed = stack.peek_code();
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().kind(), CadErrorKind::Io);
}

TEST(FormatBinaryDouble, ShortestText) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {
      {1.0, "1.0"},
      {0.00001, "0.00001"},
      {1234.5, "1234.5"},
      {1e16, "1e16"},
      {1e-6, "1e-6"},
      {1.5e-7, "1.5e-7"},
      {1e15, "1000000000000000.0"},
      {-0.0, "-0.0"},
      {0.0, "0.0"},
      {-2.25, "-2.25"},
      {0.1, "0.1"},
      {1.5e300, "1.5e300"},
      {1.0 / 0.0, "inf"},
      {-1.0 / 0.0, "-inf"},
      {0.0 / 0.0, "NaN"},
  };
  for (const Case& c : cases) EXPECT_EQ(format_binary_double(c.value), c.text);
}

// ---------------------------------------------------------------------------
// Push-back and capture

TEST(PushBackPairReader, LastInFirstOut) {
  PushBackPairReader reader(std::make_unique<DxfTextReader>("1\na\n1\nb\n1\nc\n"));
  DxfPair a = next(reader);
  DxfPair b = next(reader);
  reader.push_back(a);
  reader.push_back(b);
  EXPECT_EQ(reader.peek_code().value(), 1);
  EXPECT_EQ(next(reader).text, "b");
  EXPECT_EQ(next(reader).text, "a");
  EXPECT_EQ(next(reader).text, "c");
  EXPECT_TRUE(at_end(reader));
  reader.push_back(a);
  ASSERT_TRUE(reader.rewind().ok());
  EXPECT_EQ(next(reader).text, "a");
  EXPECT_EQ(reader.position().line, 1u);
}

// The peek names the pair pushed last; a rewind drops every pushed pair.
TEST(PushBackPairReader, PeekAndRewindSeeTheStack) {
  PushBackPairReader reader(std::make_unique<DxfTextReader>("1\na\n8\nb\n"));
  DxfPair a = next(reader);
  DxfPair b = next(reader);
  reader.push_back(a);
  reader.push_back(b);
  EXPECT_EQ(reader.peek_code().value(), 8);
  EXPECT_EQ(next(reader).text, "b");
  EXPECT_EQ(reader.peek_code().value(), 1);
  reader.push_back(parse_group_value(70, "pushed"));
  ASSERT_TRUE(reader.rewind().ok());
  const DxfPair first = next(reader);
  EXPECT_EQ(first.code, 1);
  EXPECT_EQ(first.text, "a");
  EXPECT_EQ(next(reader).text, "b");
  EXPECT_TRUE(at_end(reader));
}

TEST(PushBackPairReader, CapturesExtendedData) {
  const char* input =
      "0\nLAYER\n1001\nAPP\n1000\nx\n1040\n2.5\n5\n 1F \n1040\n9\n105\n20\n1001\nB\n1071\n7\n0\nNEXT\n";
  PushBackPairReader reader(std::make_unique<DxfTextReader>(input));
  reader.set_xdata_capture(true);
  next(reader);
  next(reader);
  DxfPair x = next(reader);
  reader.push_back(std::move(x));
  EXPECT_EQ(next(reader).text, "x");  // a popped pair is not captured a second time
  while (!at_end(reader)) {
  }
  CapturedXdata captured = reader.take_captured_xdata();
  EXPECT_EQ(captured.handle_text, "1F");
  std::vector<std::pair<std::int32_t, std::string>> codes;
  for (const DxfPair& p : captured.pairs) codes.emplace_back(p.code, p.text);
  const std::vector<std::pair<std::int32_t, std::string>> expected = {
      {1001, "APP"}, {1000, "x"}, {1040, "2.5"}, {1001, "B"}, {1071, "7"}};
  EXPECT_EQ(codes, expected);
  const CapturedXdata again = reader.take_captured_xdata();
  EXPECT_TRUE(again.pairs.empty());
  EXPECT_EQ(again.handle_text, std::nullopt);
}

TEST(PushBackPairReader, SwitchingCaptureStartsEmpty) {
  PushBackPairReader reader(std::make_unique<DxfTextReader>("1001\nA\n1000\nx\n1000\ny\n"));
  reader.set_xdata_capture(true);
  next(reader);
  reader.set_xdata_capture(true);  // clears the pairs and the in-extended-data flag
  next(reader);
  EXPECT_TRUE(reader.take_captured_xdata().pairs.empty());
  reader.set_xdata_capture(false);
  next(reader);
  EXPECT_TRUE(reader.take_captured_xdata().pairs.empty());
}

TEST(OpenDxfPairStream, ChoosesTheReaderByTheSentinel) {
  auto text = open_dxf_pair_stream("0\nEOF\n");
  ASSERT_TRUE(text.ok());
  EXPECT_EQ(next(**text).text, "EOF");
  BinaryPairBytes w;
  w.code(0).str("EOF");
  auto binary = open_dxf_pair_stream(w.bytes);
  ASSERT_TRUE(binary.ok());
  EXPECT_EQ(next(**binary).text, "EOF");
  EXPECT_EQ((*binary)->position().line, std::nullopt);
  EXPECT_FALSE(open_dxf_pair_stream("AutoCAD Binary DXF\n").ok());
}

}  // namespace
}  // namespace kestrand

namespace kestrand {
namespace {

TEST(DxfPairStreams, SampleDrawingsReadToTheirEnd) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  const char* files[] = {
      "bin_dxf_r12.dxf", "bin_dxf_r13.dxf", "bin_dxf_r14.dxf", "bin_dxf_r2000.dxf", "example_2000.dxf",
  };
  for (const char* name : files) {
    auto bytes = vorn::read_file_bounded(vorn::testdata::find_sample(root, name), 64u << 20);
    ASSERT_TRUE(bytes.ok()) << name;
    auto stream = open_dxf_pair_stream(*bytes);
    ASSERT_TRUE(stream.ok()) << name;
    std::size_t pairs = 0;
    std::string last;
    while (true) {
      PairResult result = (*stream)->next_group_pair();
      ASSERT_TRUE(result.ok()) << name << ": " << result.error().message() << " after " << pairs << " pairs";
      if (!result.value()) break;
      ++pairs;
      if (result.value()->code == 0) last = result.value()->text;
    }
    EXPECT_EQ(last, "EOF") << name;
    EXPECT_GT(pairs, 100u) << name;
  }
}

}  // namespace
}  // namespace kestrand

namespace kestrand {
namespace {

// Mutated input never crashes a reader, and reading on after errors always
// reaches the end: every read consumes input or ends the stream.
TEST(DxfPairStreams, MutatedInputReadsOnToTheEnd) {
  std::string text =
      "0\nSECTION\n2\nENTITIES\n0\nLINE\n5\n2A\n10\n1.5\n1001\nAPP\n1000\n\\U+00B0^J\n0\nEOF\n";
  std::string binary(kBinaryDxfSentinel);
  binary += std::string(
      "\x00SECTION\x00\x02"
      "ENTITIES\x00\x0A",
      20);
  binary += std::string(
      "\x00\x00\x00\x00\x00\x00\xF8\x3F\xFF\x36\x01\x03\x01\x02\x03\x00"
      "EOF\x00",
      20);
  std::uint32_t seed = 12345;
  const auto random = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  for (const std::string* original : {&text, &binary}) {
    for (int round = 0; round < 300; ++round) {
      std::string input = *original;
      const int edits = 1 + static_cast<int>(random() % 4);
      for (int e = 0; e < edits; ++e) {
        const std::size_t at = 22 + random() % (input.size() - 22);
        switch (random() % 3) {
          case 0:
            input[at] = static_cast<char>(random());
            break;
          case 1:
            input.erase(at, 1 + random() % 3);
            break;
          default:
            input.insert(at, 1, static_cast<char>(random()));
            break;
        }
      }
      auto stream = open_dxf_pair_stream(input);
      if (!stream.ok()) continue;
      (*stream)->set_xdata_capture(true);
      std::size_t reads = 0;
      while (reads < 10 * input.size()) {
        ++reads;
        PairResult result = (*stream)->next_group_pair();
        if (result.ok() && !result.value()) break;
      }
      EXPECT_LT(reads, 10 * input.size());
      (void)(*stream)->take_captured_xdata();
    }
  }
}

}  // namespace
}  // namespace kestrand
