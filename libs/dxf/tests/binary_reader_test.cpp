#include <gtest/gtest.h>

#include <cstring>

#include "test_support.h"
#include "vorn/dxf/reader.h"

namespace vorn::dxf {
namespace {

using namespace vorn::dxf::testing;

// Builds binary DXF bytes.
class BinaryFile {
 public:
  explicit BinaryFile(bool one_byte_codes = false) : m_one_byte(one_byte_codes) { m_bytes.append(kBinaryDxfSentinel); }

  BinaryFile& code(int code) {
    if (m_one_byte) {
      if (code >= 0 && code < 255) {
        m_bytes.push_back(static_cast<char>(code));
        return *this;
      }
      m_bytes.push_back(static_cast<char>(0xFF));
    }
    return raw16(static_cast<std::int16_t>(code));
  }
  BinaryFile& raw16(std::int16_t value) { return put(&value, 2); }
  BinaryFile& raw32(std::int32_t value) { return put(&value, 4); }
  BinaryFile& raw64(std::int64_t value) { return put(&value, 8); }
  BinaryFile& f64(double value) { return put(&value, 8); }
  BinaryFile& bytes(std::string_view data) {
    m_bytes.append(data);
    return *this;
  }
  BinaryFile& str(std::string_view data) {
    m_bytes.append(data);
    m_bytes.push_back('\0');
    return *this;
  }
  BinaryFile& text(int group, std::string_view data) { return code(group).str(data); }
  const std::string& data() const { return m_bytes; }

 private:
  BinaryFile& put(const void* value, std::size_t size) {
    m_bytes.append(static_cast<const char*>(value), size);
    return *this;
  }
  std::string m_bytes;
  bool m_one_byte;
};

TEST(BinaryDxf, ReadsEveryValueKind) {
  BinaryFile file;
  file.text(0, "SECTION").text(2, "ENTITIES");
  file.code(10).f64(1.5);
  file.code(70).raw16(-1);
  file.code(90).raw32(-7);
  file.code(160).raw64(1LL << 40);
  file.code(290).bytes("\x02");
  file.code(310).bytes("\x03\x0a\xff\x10");
  file.code(1004).bytes(std::string_view("\x00", 1));
  file.code(1071).raw32(123456);
  file.code(40).f64(std::numeric_limits<double>::infinity());
  file.text(0, "EOF").bytes("trailing bytes are ignored");
  const std::vector<DxfTag> expected = {
      text(0, "SECTION"),      text(2, "ENTITIES"),    real(10, 1.5),    integer(70, -1),
      integer(90, -7),         integer(160, 1LL << 40), boolean(290, true), hex(310, "0AFF10"),
      hex(1004, ""),           integer(1071, 123456),  real(40, 0.0),    text(0, "EOF"),
  };
  EXPECT_EQ(read_ok(file.data()), expected);
}

TEST(BinaryDxf, OneByteCodesReadLikeTwoByteCodes) {
  // A file may open with code 0 (byte 00, then a letter) or with a code from
  // 255 on, written as the escape byte FF and its 16-bit code.
  for (const int first_code : {0, 999}) {
    auto build = [first_code](bool one_byte) {
      BinaryFile file(one_byte);
      file.text(first_code, "SECTION").text(2, "HEADER").text(9, "$X").code(1070).raw16(5).code(70).raw16(3);
      file.text(0, "EOF");
      return file.data();
    };
    const auto two = read_ok(build(false));
    ASSERT_EQ(two.size(), 6u) << first_code;
    EXPECT_EQ(read_ok(build(true)), two) << first_code;
    EXPECT_EQ(two[0], text(first_code, "SECTION"));
    EXPECT_EQ(two[3], integer(1070, 5));
  }
}

// The escape byte FF picks one-byte codes when the 16-bit code after it lies
// in 255..1071, both ends included.
TEST(BinaryDxf, OneByteCodesFromAnEscapedFirstCodeAtEitherEnd) {
  struct Case {
    int first_code;
    DxfTag first_tag;
  };
  const Case cases[] = {
      {255, text(255, "SECTION")},
      {1071, integer(1071, 0x4F43)},
  };
  for (const Case& c : cases) {
    auto build = [&c](bool one_byte) {
      BinaryFile file(one_byte);
      if (c.first_code == 1071)
        file.code(1071).raw32(0x4F43);
      else
        file.text(c.first_code, "SECTION");
      file.text(2, "HEADER").code(70).raw16(3).text(-5, "negative").text(0, "EOF");
      return file.data();
    };
    const auto two = read_ok(build(false));
    ASSERT_EQ(two.size(), 5u) << c.first_code;
    EXPECT_EQ(two[0], c.first_tag) << c.first_code;
    EXPECT_EQ(two[3], text(-5, "negative")) << c.first_code;  // escaped codes are signed
    EXPECT_EQ(read_ok(build(true)), two) << c.first_code;
  }
}

// The read stops at code 0 "EOF" with trailing white space only; whatever
// follows that group is not read.
TEST(BinaryDxf, EofNeedsExactTextWithOnlyTrailingSpace) {
  struct Case {
    const char* eof;
    std::size_t tags;
  };
  const Case cases[] = {{"EOF", 2}, {"EOF \t", 2}, {" EOF", 3}, {"eof", 3}};
  for (const Case& c : cases) {
    BinaryFile file;
    file.text(0, "SECTION").text(0, c.eof).text(0, "MORE");
    EXPECT_EQ(read_ok(file.data()).size(), c.tags) << c.eof;
  }
  BinaryFile trash;
  trash.text(0, "EOF  ").bytes("\x01");
  EXPECT_EQ(read_ok(trash.data()), (std::vector<DxfTag>{text(0, "EOF  ")}));
}

// A file may end right after a value whose bytes fill it exactly.
TEST(BinaryDxf, FileEndingRightAfterAValueReturnsItsTags) {
  struct Case {
    int code;
    std::string value_bytes;
    DxfTag tag;
  };
  const Case cases[] = {
      {70, std::string("\x05\x00", 2), integer(70, 5)},
      {90, std::string("\x05\x00\x00\x00", 4), integer(90, 5)},
      {160, std::string("\x05\x00\x00\x00\x00\x00\x00\x00", 8), integer(160, 5)},
      {40, std::string("\x00\x00\x00\x00\x00\x00\xF8\x3F", 8), real(40, 1.5)},
      {290, std::string("\x01", 1), boolean(290, true)},
      {310, std::string("\x02\xAB\x01", 3), hex(310, "AB01")},
  };
  for (const Case& c : cases) {
    BinaryFile file;
    file.text(0, "SECTION").code(c.code).bytes(c.value_bytes);
    EXPECT_EQ(read_ok(file.data()), (std::vector<DxfTag>{text(0, "SECTION"), c.tag})) << c.code;
  }
}

TEST(BinaryDxf, TruncatedValuesAreUnexpectedEof) {
  const std::string sentinel(kBinaryDxfSentinel);
  EXPECT_EQ(read_error(BinaryFile().text(0, "SECTION").code(1).bytes("no terminator").data()),
            "unexpected end of file");
  EXPECT_EQ(read_error(BinaryFile().code(310).bytes("\x05\x01\x02").data()), "unexpected end of file");
  EXPECT_EQ(read_error(BinaryFile().code(10).bytes("\x01\x02\x03").data()), "unexpected end of file");
  EXPECT_EQ(read_error(sentinel + std::string("\x01", 1)), "unexpected end of file");
  EXPECT_EQ(read_error(sentinel + std::string("\xFF\x10", 2)), "unexpected end of file");
  // One-byte codes: an escape byte with only one byte of its code after it.
  EXPECT_EQ(read_error(BinaryFile(true).text(0, "SECTION").bytes("\xFF\x10").data()), "unexpected end of file");
}

TEST(BinaryDxf, TagLimitCountsTagsAsRead) {
  BinaryFile file;
  file.text(0, "A").text(0, "B").text(0, "EOF");
  EXPECT_EQ(read_ok(file.data(), 3).size(), 3u);
  auto result = read_dxf_tags(file.data(), 2);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), DxfError::too_many_tags(3, 2));
}

TEST(BinaryDxf, CodePageAndVersionDecideStringDecoding) {
  const std::string sjis_a = "\x82\xA0";  // U+3042 in Shift_JIS
  const std::string utf8_e = "\xC3\xA9";  // U+00E9 in UTF-8

  // Mixed UTF-8 and Shift_JIS strings under ANSI_932: everything through the code page.
  BinaryFile mixed;
  mixed.text(9, "$ACADVER").text(1, "AC1015").text(9, "$DWGCODEPAGE").text(3, "ANSI_932");
  mixed.text(1, utf8_e).text(1, sjis_a).text(0, "EOF");
  auto tags = read_ok(mixed.data());
  ASSERT_EQ(tags.size(), 7u);
  EXPECT_EQ(tags[4].stored_text(), "\xEF\xBE\x83\xEF\xBD\xA9");  // C3 A9 as Shift_JIS: two half-width katakana
  EXPECT_EQ(tags[5].stored_text(), "\xE3\x81\x82");

  // Only UTF-8 strings: they stay UTF-8.
  BinaryFile utf8_only;
  utf8_only.text(9, "$DWGCODEPAGE").text(3, "ANSI_932").text(1, utf8_e).text(0, "EOF");
  tags = read_ok(utf8_only.data());
  ASSERT_EQ(tags.size(), 4u);
  EXPECT_EQ(tags[2].stored_text(), utf8_e);

  // AC1021 and later: UTF-8 whatever the code page, windows-1252 where it is not UTF-8.
  BinaryFile modern;
  modern.text(9, "$ACADVER").text(1, "AC1021").text(9, "$DWGCODEPAGE").text(3, "ANSI_1251");
  modern.text(1, utf8_e).text(1, "\xE9").text(0, "EOF");
  tags = read_ok(modern.data());
  ASSERT_EQ(tags.size(), 7u);
  EXPECT_EQ(tags[4].stored_text(), utf8_e);
  EXPECT_EQ(tags[5].stored_text(), utf8_e);

  // A single-byte code page before AC1021 decodes every string with it.
  BinaryFile cyrillic;
  cyrillic.text(9, "$DWGCODEPAGE").text(3, "ANSI_1251").text(1, "\xC4").text(0, "EOF");
  tags = read_ok(cyrillic.data());
  EXPECT_EQ(tags[2].stored_text(), "\xD0\x94");  // U+0414

  // Numeric tags between the name and its value leave the announcement alone;
  // another string tag ends it.
  BinaryFile numeric_between;
  numeric_between.text(9, "$DWGCODEPAGE").code(70).raw16(1).text(3, "ANSI_1251").text(1, "\xC4").text(0, "EOF");
  tags = read_ok(numeric_between.data());
  EXPECT_EQ(tags[3].stored_text(), "\xD0\x94");
  BinaryFile string_between;
  string_between.text(9, "$DWGCODEPAGE").text(1, "x").text(3, "ANSI_1251").text(1, "\xC4").text(0, "EOF");
  tags = read_ok(string_between.data());
  EXPECT_EQ(tags[3].stored_text(), "\xC3\x84");  // still windows-1252: U+00C4

  // The variable name is trimmed before it is compared.
  BinaryFile spaced_name;
  spaced_name.text(9, " $DWGCODEPAGE\t").text(3, "ANSI_1251").text(1, "\xC4").text(0, "EOF");
  tags = read_ok(spaced_name.data());
  EXPECT_EQ(tags[2].stored_text(), "\xD0\x94");

  // An unknown name leaves no code page: windows-1252 again.
  BinaryFile unknown_after_known;
  unknown_after_known.text(9, "$DWGCODEPAGE").text(3, "ANSI_1251").text(9, "$DWGCODEPAGE").text(3, "ANSI_9999");
  unknown_after_known.text(1, "\xC4").text(0, "EOF");
  tags = read_ok(unknown_after_known.data());
  EXPECT_EQ(tags[4].stored_text(), "\xC3\x84");

  // A version text counts only right after the $ACADVER name.
  BinaryFile stray_version;
  stray_version.text(9, "$DWGCODEPAGE").text(3, "ANSI_1251").text(1, "AC1021").text(1, "\xC4").text(0, "EOF");
  tags = read_ok(stray_version.data());
  EXPECT_EQ(tags[3].stored_text(), "\xD0\x94");
}

TEST(BinaryDxf, EscapesInStringsAreResolved) {
  BinaryFile file;
  file.text(1, "x\\U+0041").text(0, "EOF");
  EXPECT_EQ(read_ok(file.data())[0].stored_text(), "xA");
}

}  // namespace
}  // namespace vorn::dxf
