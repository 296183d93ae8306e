/*
 * These tests drive a text writer and a binary writer through mostly the same group calls and
 * compare what they collect in memory, usually byte for byte. In text form a group is two lines
 * ended by CR LF: the code in at least three columns, then the value. In binary form it is a
 * two-byte little-endian code followed by a value whose size depends on the code. A group the
 * binary writer cannot represent adds nothing to the output and leaves an error to be asked for
 * with failed() and error(), while the text writer takes kept text as it is.
 */
#include "io/dxf/writer/group_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace kestrand {
namespace {

// Building the string byte by byte keeps zeros inside it, where a plain literal would end. The int
// parameters let tests write values such as 0xFF without a cast.
std::string bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out.push_back(static_cast<char>(v));
  return out;
}

// Each call has its own layout. 16-bit values and booleans are right-aligned in six columns, which
// -32768 fills exactly; bytes, 32-bit and 64-bit values have no padding. Handles are upper-case
// hex without leading zeros, and a zero handle is "0".
TEST(TextWriter, CodeAndValueLines) {
  TextWriter w;
  w.write_handle(5, 0);
  w.write_handle(5, 0x1A3F);
  w.write_i16(70, 0);
  w.write_bool(290, true);
  w.write_byte(280, 255);
  w.write_i16(62, -1);
  w.write_i16(1070, 256);
  w.write_i32(90, 1234567);
  w.write_i16(70, -32768);
  w.write_i64(160, 300);
  // A negative code is padded like any other, giving " -1".
  w.write_string(-1, "x");
  EXPECT_EQ(w.output(),
            "  5\r\n0\r\n  5\r\n1A3F\r\n 70\r\n     0\r\n290\r\n     1\r\n280\r\n255\r\n 62\r\n    -1\r\n"
            "1070\r\n   256\r\n 90\r\n1234567\r\n 70\r\n-32768\r\n160\r\n300\r\n -1\r\nx\r\n");
}

// The rows fix where the notation changes. From 1e-15 up to just below 1e15 a number is plain
// decimal with as few digits as identify it, and with at least one decimal. Outside that range it
// has 17 significant digits and an exponent. Zero keeps its sign, and NaN and both infinities
// become "0.0".
TEST(TextWriter, RealNotation) {
  const std::pair<double, const char*> cases[] = {
      {2.5, "2.5"},
      {1.0, "1.0"},
      {100.0, "100.0"},
      {0.1, "0.1"},
      {0.1 + 0.2, "0.30000000000000004"},
      {1e15, "1.0000000000000000e15"},
      {-3e20, "-3.0000000000000000e20"},
      {1e-300, "1.0000000000000000e-300"},
      {std::numeric_limits<double>::denorm_min(), "4.9406564584124654e-324"},
      {1e14, "100000000000000.0"},
      {2.5e-16, "2.5000000000000002e-16"},
      {1e-16, "9.9999999999999998e-17"},
      {1e-15, "0.000000000000001"},
      {999999999999999.0, "999999999999999.0"},
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {std::numeric_limits<double>::quiet_NaN(), "0.0"},
      {std::numeric_limits<double>::infinity(), "0.0"},
      {-std::numeric_limits<double>::infinity(), "0.0"},
  };
  for (const auto& [value, expected] : cases) {
    TextWriter w;
    w.write_double(40, value);
    EXPECT_EQ(w.output(), std::string(" 40\r\n") + expected + "\r\n") << value;
    // The free function must give the same text as the writer, so that the two cannot drift apart.
    EXPECT_EQ(format_dxf_double(value), expected);
  }
}

// In ordinary text a caret gets a blank after it unless one is already there, so "a^ b" stays
// unchanged. CR LF counts as one break, but LF CR as two, since only that one order is a pair:
// "a\r\n\rb" therefore gives two "\P".
TEST(TextWriter, TextEscapes) {
  const std::pair<const char*, const char*> strings[] = {
      {"a^b", "a^ b"},
      {"a^ b", "a^ b"},
      {"end^", "end^ "},
      {"line1\r\nline2\nline3", "line1\\Pline2\\Pline3"},
      {"a\r\n\rb", "a\\P\\Pb"},
      {"tab\tstays", "tab\tstays"},
      {"", ""},
      {"^^", "^ ^ "},
      {"a\n\rb", "a\\P\\Pb"},
      {"x^y\r\nz", "x^ y\\Pz"},
  };
  for (const auto& [input, expected] : strings) {
    TextWriter w;
    w.write_string(1, input);
    EXPECT_EQ(w.output(), std::string("  1\r\n") + expected + "\r\n") << input;
  }
  // XRECORD text follows other rules. A caret gets its blank even where one follows, so "a^ b"
  // ends up with two. Control characters become a caret and the character 64 places higher: tab
  // (9) gives I (73), LF (10) gives J and CR (13) gives M.
  TextWriter x;
  x.write_xrecord_string(1, "a^ b");
  x.write_xrecord_string(1, "x\ty\r\n");
  // A tab alone is escaped too, not only beside a line break or a caret.
  x.write_xrecord_string(1, "tab\tonly");
  EXPECT_EQ(x.output(), "  1\r\na^  b\r\n  1\r\nx^Iy^M^J\r\n  1\r\ntab^Ionly\r\n");
}

TEST(TextWriter, BinaryDataOnOneLine) {
  TextWriter w;
  const std::vector<std::uint8_t> small{0x00, 0xFF, 0x10};
  w.write_binary(310, small);
  // Empty data still makes a complete group with an empty value line, which keeps code and value
  // lines paired.
  w.write_binary(310, {});
  EXPECT_EQ(w.output(), "310\r\n00FF10\r\n310\r\n\r\n");
  TextWriter pieces;
  // Only the size is checked: three code lines of 5 characters, 600 hex digits and three line ends
  // of 2 characters, 621 in all.
  pieces.write_binary_pieces(310, std::vector<std::uint8_t>(300, 0xAB));
  // 127, 127 and 46 bytes.
  EXPECT_EQ(pieces.output().size(), 3 * 5 + 254 + 254 + 92 + 3 * 2);
}

TEST(TextWriter, CodePageForOlderReleases) {
  // The same UTF-8 input gives one byte with a code page and passes through unchanged in a writer
  // made without one.
  TextWriter windows(code_page_from_name("ANSI_1252"));
  windows.write_string(1, "\xC3\xA9");
  EXPECT_EQ(windows.output(), "  1\r\n\xE9\r\n");
  TextWriter utf8;
  utf8.write_string(1, "\xC3\xA9");
  EXPECT_EQ(utf8.output(), "  1\r\n\xC3\xA9\r\n");
}

TEST(TextWriter, CharacterOutsideTheCodePageIsEscaped) {
  // U+20AC is in Windows-1252; U+0394 is not, and U+1F600 needs a surrogate pair.
  TextWriter windows(code_page_from_name("ANSI_1252"));
  // The last letter stands in a literal of its own because "\x80e" would be read as one hex
  // escape. For U+1F600 the pair comes from 0x1F600 - 0x10000 = 0xF600: the upper bits give D83D,
  // the lower ten give DE00.
  windows.write_string(1, "\xE2\x82\xAC\xCE\x94\xF0\x9F\x98\x80" "e");
  EXPECT_EQ(windows.output(), "  1\r\n\x80\\U+0394\\U+D83D\\U+DE00e\r\n");
}

// A true colour is reduced to an index, and it need not match exactly: (250, 10, 10) gives 1 just
// as pure red does. Both writers must arrive at the same number.
TEST(DxfGroupWriter, ColourNumbers) {
  const std::pair<CadColor, std::int16_t> cases[] = {
      {CadColor::by_layer(), 256},        {CadColor::by_block(), 0},          {CadColor::special(), 257},
      {CadColor::index(42), 42},          {CadColor::rgb(0, 0, 0), 18},
      {CadColor::rgb(255, 255, 255), 7}, {CadColor::rgb(255, 0, 0), 1},
      {CadColor::rgb(250, 10, 10), 1},
  };
  for (const auto& [color, number] : cases) {
    TextWriter text;
    text.write_color(62, color);
    char line[16];
    // The format repeats the six-column layout of 16-bit values, so one table of numbers serves
    // both writers.
    std::snprintf(line, sizeof line, "%6d", number);
    EXPECT_EQ(text.output(), std::string(" 62\r\n") + line + "\r\n") << number;
    BinaryWriter binary;
    binary.write_color(62, color);
    // The number is split into low and high byte: ByLayer, 256, becomes 0 and 1.
    EXPECT_EQ(binary.output(), bytes({62, 0, number & 0xFF, number >> 8})) << number;
  }
}

TEST(BinaryWriter, PointIsThreeCodedDoubles) {
  BinaryWriter w;
  w.write_point3d(10, 1.0, 2.0, 3.0);
  // Each coordinate takes 2 bytes of code and 8 of value, so the codes stand at offsets 0, 10 and
  // 20 and the last value starts at 22.
  ASSERT_EQ(w.output().size(), 30u);
  EXPECT_EQ(w.output().substr(0, 2), bytes({10, 0}));
  EXPECT_EQ(w.output().substr(10, 2), bytes({20, 0}));
  EXPECT_EQ(w.output().substr(20, 2), bytes({30, 0}));
  EXPECT_EQ(w.output().substr(22), bytes({0, 0, 0, 0, 0, 0, 8, 0x40}));
}

// The end-of-file record closes both forms: "  0", "EOF" as text lines, and
// code 0 with "EOF" and its NUL in binary.
TEST(DxfGroupWriter, EndOfFileRecord) {
  TextWriter text;
  text.write_eof();
  EXPECT_EQ(text.output(), bytes({0x20, 0x20, 0x30, 0x0D, 0x0A, 0x45, 0x4F, 0x46, 0x0D, 0x0A}));
  BinaryWriter binary;
  binary.write_eof();
  EXPECT_EQ(binary.output(), bytes({0, 0, 0x45, 0x4F, 0x46, 0}));
}

// Points are one group per coordinate: text DXF writes each as a real line (a
// NaN as "0.0"), binary DXF keeps every coordinate bit for bit.
TEST(DxfGroupWriter, PointsAreGroupsPerCoordinate) {
  TextWriter text;
  text.write_point2d(10, 1.5, std::numeric_limits<double>::quiet_NaN());
  text.write_point3d(11, 1.0, -0.0, 2.5);
  EXPECT_EQ(text.output(), " 10\r\n1.5\r\n 20\r\n0.0\r\n 11\r\n1.0\r\n 21\r\n-0.0\r\n 31\r\n2.5\r\n");
  BinaryWriter binary;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  binary.write_point2d(1010, nan, 2.0);
  ASSERT_EQ(binary.output().size(), 20u);
  // The y code is the x code plus 10 here too: 1010 is 0x03F2 and 1020 is 0x03FC, low byte first.
  EXPECT_EQ(binary.output().substr(0, 2), bytes({0xF2, 0x03}));
  std::uint64_t bits = 0;
  // A NaN is not equal even to itself, so the comparison has to be made on its bytes.
  std::memcpy(&bits, &nan, sizeof bits);
  std::string nan_bytes;
  for (int i = 0; i < 8; ++i) nan_bytes.push_back(static_cast<char>((bits >> (8 * i)) & 0xFF));
  EXPECT_EQ(binary.output().substr(2, 8), nan_bytes);
  EXPECT_EQ(binary.output().substr(10, 2), bytes({0xFC, 0x03}));
  EXPECT_FALSE(binary.failed());
}

// Line breaks of string-typed text become "\P" in ordinary text values and
// stay as they are in XRECORD text; NUL bytes are dropped from both.
TEST(BinaryWriter, RawTextKeepsLineBreaks) {
  BinaryWriter w;
  // The length 6 is given explicitly; otherwise the string would end at the NUL whose removal is
  // being tested.
  w.write_text_value(1, std::string("a\r\nb\0c", 6));
  w.write_raw_text_value(1, "a\r\nb");
  w.write_xrecord_string(1, "x\ny");
  EXPECT_EQ(w.output(), std::string("\1\0a\\Pbc\0", 8) + std::string("\1\0a\r\nb\0", 7) +
                            std::string("\1\0x\ny\0", 6));
}

// The size comes from the code: 70 and 280 take two bytes, 290 takes one, and a handle is hex text
// closed by a NUL. An integer under a real code is converted, so 3 under 10 becomes the eight
// bytes of 3.0.
TEST(BinaryWriter, ValueWidthsFollowTheCode) {
  BinaryWriter w;
  w.write_i16(70, 1);
  w.write_int_value(280, 5);
  w.write_handle(5, 0);
  w.write_handle(5, 0x1A3F);
  w.write_bool(290, true);
  w.write_int_value(10, 3);
  EXPECT_FALSE(w.failed());
  std::string expected = bytes({70, 0, 1, 0, 0x18, 1, 5, 0, 5, 0, '0', 0, 5, 0, '1', 'A', '3', 'F', 0, 0x22, 1, 1});
  expected += bytes({10, 0, 0, 0, 0, 0, 0, 0, 8, 0x40});
  EXPECT_EQ(w.output(), expected);
}

// Integers and booleans take the width of their code's kind, whatever width the
// writer holds them in: wider values keep their low bytes, narrower ones widen.
TEST(BinaryWriter, IntegerAndBooleanWidthsComeFromTheCode) {
  // Some rows lose data without an error. 70000 is 0x11170, so under 70 only 0x1170 remains,
  // written as 0x70, 0x11; 258 is 0x102 and leaves 2 under 291. A caller has to choose a code wide
  // enough for its value.
  struct Case {
    const char* name;
    void (*write)(BinaryWriter&);
    std::string expected;
  };
  const Case cases[] = {
      {"32-bit 70000 under 70 keeps its low 16 bits", [](BinaryWriter& w) { w.write_i32(70, 70000); },
       bytes({70, 0, 0x70, 0x11})},
      {"byte under 280 takes two bytes", [](BinaryWriter& w) { w.write_byte(280, 5); }, bytes({0x18, 1, 5, 0})},
      {"16-bit -2 under 90 widens with its sign", [](BinaryWriter& w) { w.write_i16(90, -2); },
       bytes({90, 0, 0xFE, 0xFF, 0xFF, 0xFF})},
      {"64-bit count under 92 keeps its low 32 bits", [](BinaryWriter& w) { w.write_i64(92, 0x100000005LL); },
       bytes({92, 0, 5, 0, 0, 0})},
      {"64-bit value under 160 keeps all eight bytes", [](BinaryWriter& w) { w.write_i64(160, 0x100000005LL); },
       bytes({0xA0, 0, 5, 0, 0, 0, 1, 0, 0, 0})},
      {"true under 290 is one byte", [](BinaryWriter& w) { w.write_bool(290, true); }, bytes({0x22, 1, 1})},
      {"16-bit 258 under 291 keeps its low byte", [](BinaryWriter& w) { w.write_i16(291, 258); },
       bytes({0x23, 1, 2})},
      {"true under 70 is a 16-bit 1", [](BinaryWriter& w) { w.write_bool(70, true); }, bytes({70, 0, 1, 0})},
      {"true under 93 is a 32-bit 1", [](BinaryWriter& w) { w.write_bool(93, true); }, bytes({93, 0, 1, 0, 0, 0})},
      {"true under 40 is the double 1.0", [](BinaryWriter& w) { w.write_bool(40, true); },
       bytes({40, 0, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F})},
      {"a caret keeps no blank after it", [](BinaryWriter& w) { w.write_string(1, "a^b"); },
       std::string("\x01\x00" "a^b\x00", 6)},
  };
  for (const Case& c : cases) {
    BinaryWriter w;
    c.write(w);
    EXPECT_FALSE(w.failed()) << c.name;
    EXPECT_EQ(w.output(), c.expected) << c.name;
  }
  // Code 1 holds text and so gives no width for a boolean. Here the writer reports an error and
  // does not convert.
  BinaryWriter bad;
  bad.write_bool(1, true);
  ASSERT_TRUE(bad.failed());
  EXPECT_EQ(bad.error()->message(), "Invalid DXF code: 1");
}

TEST(BinaryWriter, TextConversion) {
  struct Case {
    int code;
    std::string text;
    std::string expected;
  };
  // Blanks around a number are ignored, and hex digits may be lower case. 4294967301 is 2^32 + 5,
  // so a conversion that passed through 32 bits would lose the upper part.
  const Case cases[] = {
      {70, "1", bytes({70, 0, 1, 0})},
      {290, " 1 ", bytes({0x22, 1, 1})},
      {290, "0", bytes({0x22, 1, 0})},
      {290, "2", bytes({0x22, 1, 1})},
      {70, "-32768", bytes({70, 0, 0x00, 0x80})},
      {160, "4294967301", bytes({0xA0, 0, 5, 0, 0, 0, 1, 0, 0, 0})},
      {310, "00ff10", bytes({0x36, 1, 3, 0, 0xFF, 0x10})},
      {160, " -5 ", bytes({0xA0, 0, 0xFB, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})},
      {1, "a\r\nb", std::string("\x01\x00" "a\\Pb\x00", 7)},
      {1, std::string("a\0b", 3), std::string("\x01\x00" "ab\x00", 5)},
      // The ends of each integer range are inside it.
      {160, "-9223372036854775808", bytes({0xA0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80})},
      {160, "9223372036854775807", bytes({0xA0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F})},
      {90, "2147483647", bytes({90, 0, 0xFF, 0xFF, 0xFF, 0x7F})},
      {90, "-2147483648", bytes({90, 0, 0, 0, 0, 0x80})},
      {70, "32767", bytes({70, 0, 0xFF, 0x7F})},
      // Any non-zero number is true, a negative one too.
      {290, "-1", bytes({0x22, 1, 1})},
  };
  for (const Case& c : cases) {
    BinaryWriter w;
    w.write_retained(c.code, c.text);
    EXPECT_EQ(w.output(), c.expected) << c.code << " " << c.text;
  }
  // The rejected texts are numbers one step outside their range, signs without digits, empty text,
  // a fraction under an integer code, and hex with an odd or invalid digit.
  for (const auto& [code, text] : std::vector<std::pair<int, const char*>>{{290, "yes"},
                                                                                 {310, "0F0"},
                                                                                 {310, "0G"},
                                                                                 {70, "x"},
                                                                                 {70, "32768"},
                                                                                 {90, "2147483648"},
                                                                                 {90, "1.5"},
                                                                                 {160, "big"},
                                                                                 {160, "-9223372036854775809"},
                                                                                 {70, "+"},
                                                                                 {70, "-"},
                                                                                 {70, ""},
                                                                                 {40, "abc"}}) {
    BinaryWriter w;
    const auto error = w.try_write_text_value(code, text, true);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->message(), "Parse error: Invalid text value for binary DXF group " + std::to_string(code));
    // The text has to be checked before the code is written; a code left without its value would
    // make everything after it unreadable.
    EXPECT_TRUE(w.output().empty());
  }
  // These codes have no value type at all, so the error names the code and not the text.
  for (int code : {80, -1}) {
    BinaryWriter w;
    const auto error = w.try_write_text_value(code, "1", true);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->message(), "Invalid DXF code: " + std::to_string(code));
  }
}

// The group written before the failure stays in the output, so having output does not mean that
// the write succeeded: a caller must check failed().
TEST(BinaryWriter, KeptGroupThatDoesNotFitFailsTheWrite) {
  BinaryWriter w;
  w.write_retained(70, "2");
  w.write_retained(70, "abc");
  ASSERT_TRUE(w.failed());
  EXPECT_EQ(w.error()->message(), "Parse error: Invalid text value for binary DXF group 70");
  EXPECT_EQ(w.output(), bytes({70, 0, 2, 0}));
  TextWriter text;
  text.write_retained(70, "abc");
  EXPECT_FALSE(text.failed());
  EXPECT_EQ(text.output(), " 70\r\nabc\r\n");
}

// The integer calls report a text code in the same way as write_bool does.
TEST(BinaryWriter, IntegerWriterOnATextCodeFails) {
  BinaryWriter w;
  w.write_i16(1, 5);
  ASSERT_TRUE(w.failed());
  EXPECT_EQ(w.error()->message(), "Invalid DXF code: 1");
}

TEST(BinaryWriter, BinaryChunks) {
  BinaryWriter w;
  w.write_binary(310, std::vector<std::uint8_t>(600, 7));
  // Each chunk has a two-byte code, one length byte and at most 255 data bytes, the most that a
  // length byte can state. 600 bytes split into 255, 255 and 90.
  ASSERT_EQ(w.output().size(), 3 * 3 + 600u);
  EXPECT_EQ(static_cast<unsigned char>(w.output()[2]), 255);
  EXPECT_EQ(static_cast<unsigned char>(w.output()[2 + 1 + 255 + 2]), 255);
  // Two full chunks of 3 + 255 bytes come first; the third length byte follows the two bytes of
  // its code, at offset 518.
  EXPECT_EQ(static_cast<unsigned char>(w.output()[2 * (3 + 255) + 2]), 90);
  BinaryWriter empty;
  empty.write_binary(310, {});
  // No data still gives one group, with a length of 0.
  EXPECT_EQ(empty.output(), bytes({0x36, 1, 0}));
}

}  // namespace
}  // namespace kestrand
