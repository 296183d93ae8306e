/*
 * Checks the conversion of text between legacy code pages and UTF-8 in both directions. Code-page
 * numbers and names are first resolved to a CodePage, which then drives decoding, encoding and the
 * writing of DXF value lines. Characters that a page cannot hold travel as \U+XXXX escapes, so the
 * escape decoders are tested beside the encoders. The last test joins the parts by decoding and
 * re-encoding sample bytes for each DWG number from 1 to 44. Expected characters are written as
 * code points, and raw input as byte values, to keep the source file's own encoding out of the
 * results.
 */
#include "core/code_page.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <utility>
#include <vector>

#include "vorn/base/utf8.h"

namespace kestrand {
namespace {

// Taking int lets callers write 0xEF or pass an int variable in braces; a list of char would
// reject these as narrowing. Zero bytes are kept, which the UTF-16 inputs need.
std::string bytes_of(std::initializer_list<int> values) {
  std::string out;
  for (const int v : values) out.push_back(static_cast<char>(v));
  return out;
}

std::string utf8(char32_t c) {
  std::string out;
  vorn::utf8_append(out, c);
  return out;
}

// Encoders return byte vectors; as strings they compare directly with bytes_of results and
// literals.
std::string as_string(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

TEST(CodePage, FromNumber) {
  // Zero and numbers above 44 fall back to Windows-1252, and so do 1 (ASCII) and 43 (UTF-8),
  // although those two have names of their own in the table.
  for (const int n : {0, 1, 30, 43, 45, 65535}) EXPECT_EQ(code_page_from_number(static_cast<std::uint16_t>(n)), CodePage::windows_1252()) << n;
  EXPECT_EQ(code_page_from_number(11), CodePage::oem(437));
  EXPECT_EQ(code_page_from_number(26), CodePage::johab());
  EXPECT_EQ(code_page_from_number(42), CodePage::johab());
  EXPECT_EQ(code_page_from_number(10), CodePage::of(TextEncoding::Windows1254));
  EXPECT_EQ(code_page_from_number(27), CodePage::of(TextEncoding::Ibm866));
  EXPECT_EQ(code_page_from_number(38), CodePage::of(TextEncoding::ShiftJis));
}

// The DWG numbers 1 to 44: each one's name and the code page it gives.
TEST(CodePage, FromNumberWholeTable) {
  using E = TextEncoding;
  const CodePage w1252 = CodePage::windows_1252();
  const auto enc = [](TextEncoding e) { return CodePage::of(e); };
  // The row's position is its number: row 0 is number 1. Some names occur twice, such as ANSI_932
  // at 22 and 38, so a number cannot always be recovered from its name. ISO8859-9 at 10 shares the
  // Windows-1254 encoding with 33.
  const std::vector<std::pair<const char*, CodePage>> table = {
      {"ASCII", w1252},
      {"ISO8859-1", w1252},
      {"ISO8859-2", enc(E::Iso8859_2)},
      {"ISO8859-3", enc(E::Iso8859_3)},
      {"ISO8859-4", enc(E::Iso8859_4)},
      {"ISO8859-5", enc(E::Iso8859_5)},
      {"ISO8859-6", enc(E::Iso8859_6)},
      {"ISO8859-7", enc(E::Iso8859_7)},
      {"ISO8859-8", enc(E::Iso8859_8)},
      {"ISO8859-9", enc(E::Windows1254)},
      {"DOS437", CodePage::oem(437)},
      {"DOS850", CodePage::oem(850)},
      {"DOS852", CodePage::oem(852)},
      {"DOS855", CodePage::oem(855)},
      {"DOS857", CodePage::oem(857)},
      {"DOS860", CodePage::oem(860)},
      {"DOS861", CodePage::oem(861)},
      {"DOS863", CodePage::oem(863)},
      {"DOS864", CodePage::oem(864)},
      {"DOS865", CodePage::oem(865)},
      {"DOS869", CodePage::oem(869)},
      {"ANSI_932", enc(E::ShiftJis)},
      {"MAC-ROMAN", enc(E::Macintosh)},
      {"BIG5", enc(E::Big5)},
      {"KOREAN", enc(E::EucKr)},
      {"JOHAB", CodePage::johab()},
      {"DOS866", enc(E::Ibm866)},
      {"ANSI_1250", enc(E::Windows1250)},
      {"ANSI_1251", enc(E::Windows1251)},
      {"ANSI_1252", w1252},
      {"GB2312", enc(E::Gbk)},
      {"ANSI_1253", enc(E::Windows1253)},
      {"ANSI_1254", enc(E::Windows1254)},
      {"ANSI_1255", enc(E::Windows1255)},
      {"ANSI_1256", enc(E::Windows1256)},
      {"ANSI_1257", enc(E::Windows1257)},
      {"ANSI_874", enc(E::Windows874)},
      {"ANSI_932", enc(E::ShiftJis)},
      {"GB2312", enc(E::Gbk)},
      {"KOREAN", enc(E::EucKr)},
      {"BIG5", enc(E::Big5)},
      {"JOHAB", CodePage::johab()},
      {"UTF-8", w1252},
      {"ANSI_1258", enc(E::Windows1258)},
  };
  // A dropped or doubled row would shift the numbers after it, so the count is checked before the
  // loop relies on positions.
  ASSERT_EQ(table.size(), 44u);
  for (std::size_t i = 0; i < table.size(); ++i) {
    const auto number = static_cast<std::uint16_t>(i + 1);
    EXPECT_EQ(code_page_name_from_number(number), table[i].first) << number;
    EXPECT_EQ(code_page_from_number(number), table[i].second) << number;
  }
  for (const int n : {0, 45, 65535}) EXPECT_EQ(code_page_name_from_number(static_cast<std::uint16_t>(n)), "ANSI_1252");
}

// Each OEM page the numbers name has its own table: every byte from 0x80 on
// decodes, except those its published mapping leaves undefined.
TEST(CodePage, OemPagesDecodeAllButTheirUndefinedBytes) {
  struct Case {
    std::uint16_t page;
    std::vector<int> undefined;
    int sample;
    char32_t sample_char;
  };
  // The sample shows that a page has its own table where the list of undefined bytes cannot: 0x9B
  // is U+00F8 in 850 but a cent sign in 437. Page 869 uses 0x86 because its 0x80 is undefined.
  const Case cases[] = {
      {437, {}, 0x80, 0x00C7},
      {850, {}, 0x9B, 0x00F8},
      {852, {}, 0x80, 0x00C7},
      {855, {}, 0x80, 0x0452},
      {857, {0xD5, 0xE7, 0xF2}, 0x80, 0x00C7},
      {860, {}, 0x80, 0x00C7},
      {861, {}, 0x80, 0x00C7},
      {863, {}, 0x80, 0x00C7},
      {864, {0x9B, 0x9C, 0x9F, 0xA6, 0xA7, 0xFF}, 0x80, 0x00B0},
      {865, {}, 0x80, 0x00C7},
      {869, {0x80, 0x81, 0x82, 0x83, 0x84, 0x85, 0x87, 0x93, 0x94}, 0x86, 0x0386},
  };
  for (const Case& c : cases) {
    std::vector<int> failed;
    for (int b = 0x80; b < 0x100; ++b) {
      // One byte at a time is too short to be taken for a byte order mark. Failures are collected
      // in ascending order, so the expected lists must be sorted too.
      if (decode_code_page_text(CodePage::oem(c.page), bytes_of({b})).had_errors) failed.push_back(b);
    }
    EXPECT_EQ(failed, c.undefined) << c.page;
    EXPECT_EQ(decode_code_page_text(CodePage::oem(c.page), bytes_of({c.sample})).text, utf8(c.sample_char)) << c.page;
  }
}

TEST(CodePage, FromName) {
  // These names give no code page at all, which differs from an unknown or empty name: that one
  // gives Windows-1252. A caller must therefore handle the empty result separately.
  for (const char* n : {"UTF-8", "Utf8", "UNICODE", "ascii"}) EXPECT_FALSE(code_page_from_name(n)) << n;
  EXPECT_EQ(code_page_from_name(""), CodePage::windows_1252());
  EXPECT_EQ(code_page_from_name("latin1"), CodePage::windows_1252());
  EXPECT_EQ(code_page_from_name("ANSI_932"), CodePage::of(TextEncoding::ShiftJis));
  EXPECT_EQ(code_page_from_name("Dos437"), CodePage::oem(437));
  // Surrounding blanks are not trimmed: with the leading space the name is unknown and gets the
  // fallback, not Windows-1251.
  EXPECT_EQ(code_page_from_name(" ANSI_1251"), CodePage::windows_1252());
  EXPECT_EQ(code_page_from_name("DOS866"), CodePage::of(TextEncoding::Ibm866));
  EXPECT_EQ(code_page_from_name("iso_8859-15"), CodePage::of(TextEncoding::Iso8859_15));
  // The plain label lookup reports an unknown label as no result; the fallback to Windows-1252 is
  // added by code_page_from_name.
  EXPECT_FALSE(lookup_code_page_label("latin1"));
  EXPECT_FALSE(lookup_code_page_label(""));
}

TEST(CodePage, NumberFromName) {
  // 30 is the number of ANSI_1252 and serves as the answer for empty and unknown names. KOI8-R
  // gets it as well, since no DWG number stands for that page.
  EXPECT_EQ(code_page_number_from_name(""), 30);
  EXPECT_EQ(code_page_number_from_name("GB2312"), 31);
  EXPECT_EQ(code_page_number_from_name("ANSI_936"), 31);
  EXPECT_EQ(code_page_number_from_name("ansi1258"), 44);
  EXPECT_EQ(code_page_number_from_name("KOI8-R"), 30);
  EXPECT_EQ(code_page_number_from_name("unicode"), 43);
  // The name also stands at 38 in the number table; the lower number wins, as it does for GB2312
  // (31, not 39).
  EXPECT_EQ(code_page_number_from_name("ANSI_932"), 22);
  EXPECT_EQ(code_page_number_from_name("iso_8859-9"), 10);
  EXPECT_EQ(code_page_number_from_name("DOS869"), 21);
}

// Every name of the number table, written out as the table of names gives it.
TEST(CodePage, NumberFromNameWholeTable) {
  std::vector<std::pair<std::string, int>> table = {
      {"ascii", 1},     {"ansi_932", 22}, {"dos932", 22},    {"mac-roman", 23}, {"big5", 24},      {"ansi_950", 24},
      {"dos950", 24},   {"korean", 25},   {"ansi_949", 25},  {"johab", 26},     {"dos866", 27},    {"ansi_1250", 28},
      {"ansi1250", 28}, {"ansi_1251", 29}, {"ansi1251", 29}, {"ansi_1252", 30}, {"ansi1252", 30},  {"gb2312", 31},
      {"ansi_936", 31}, {"ansi_874", 37}, {"utf-8", 43},     {"utf8", 43},      {"unicode", 43},   {"ansi_1258", 44},
      {"ansi1258", 44}};
  // The regular names are computed: "iso8859-9" gives 9 + 1 = 10, "dos869" at position 10 gives 11
  // + 10 = 21, and "ansi_1257" gives 29 + 7 = 36.
  for (int d = 1; d <= 9; ++d) {
    table.emplace_back("iso8859-" + std::to_string(d), d + 1);
    table.emplace_back("iso_8859-" + std::to_string(d), d + 1);
  }
  const char* dos[] = {"dos437", "dos850", "dos852", "dos855", "dos857", "dos860",
                       "dos861", "dos863", "dos864", "dos865", "dos869"};
  for (int i = 0; i < 11; ++i) table.emplace_back(dos[i], 11 + i);
  for (int d = 3; d <= 7; ++d) {
    table.emplace_back("ansi_125" + std::to_string(d), 29 + d);
    table.emplace_back("ansi125" + std::to_string(d), 29 + d);
  }
  for (const auto& [name, number] : table) {
    EXPECT_EQ(code_page_number_from_name(name), number) << name;
    std::string upper = name;
    // The cast to unsigned char is required because std::toupper is undefined for negative values
    // other than EOF. The second lookup shows that case does not matter.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(code_page_number_from_name(upper), number) << upper;
  }
  // Near misses must not match by prefix: a further digit, an unlisted page or a trailing space
  // all lead to 30.
  for (const char* other : {"iso8859-10", "iso8859-15", "koi8-u", "ansi_1259", "dos437 "})
    EXPECT_EQ(code_page_number_from_name(other), 30) << other;
}

TEST(CodePage, DecodeByteOrderMarksAndSingleBytes) {
  const CodePage cp = CodePage::windows_1252();
  // The same letter A behind a UTF-8, a UTF-16 little-endian and a UTF-16 big-endian mark. The
  // mark overrides the page for decoding and is removed from the text, yet the result still
  // reports the page that was passed in.
  for (const std::string& in : {bytes_of({0xEF, 0xBB, 0xBF, 0x41}), bytes_of({0xFF, 0xFE, 0x41, 0x00}),
                                bytes_of({0xFE, 0xFF, 0x00, 0x41})}) {
    const DecodedText d = decode_code_page_text(cp, in);
    EXPECT_EQ(d.text, "A");
    EXPECT_FALSE(d.had_errors);
    EXPECT_EQ(d.code_page, cp);
  }
  // Only the first mark selects the encoding; the decode after it has no mark
  // handling of its own, so a second mark is text (U+FEFF).
  for (const std::string& in : {bytes_of({0xEF, 0xBB, 0xBF, 0xEF, 0xBB, 0xBF, 0x41}),
                                bytes_of({0xFF, 0xFE, 0xFF, 0xFE, 0x41, 0x00}),
                                bytes_of({0xFE, 0xFF, 0xFE, 0xFF, 0x00, 0x41})}) {
    const DecodedText d = decode_code_page_text(cp, in);
    EXPECT_EQ(d.text, utf8(0xFEFF) + "A");
    EXPECT_FALSE(d.had_errors);
  }
  // A lone 0xFF is only half of a UTF-16 mark, so it stays a Windows-1252 character. In the next
  // input 0x81 opens a Shift-JIS pair that never completes: the error is flagged, but the text
  // before it is kept.
  EXPECT_EQ(decode_code_page_text(cp, bytes_of({0xFF})).text, utf8(0xFF));
  const DecodedText bad = decode_code_page_text(CodePage::of(TextEncoding::ShiftJis), bytes_of({0x41, 0x81}));
  EXPECT_TRUE(bad.had_errors);
  EXPECT_EQ(bad.text.substr(0, 1), "A");
}

// Without mark detection the mark's bytes are ordinary text of the page, and
// the other kinds decode as usual.
TEST(CodePage, DecodeWithoutByteOrderMarks) {
  struct Case {
    CodePage code_page;
    std::string in;
    std::string text;
    bool had_errors;
  };
  // The first two rows begin with marks that decode_code_page_text would have consumed. The final
  // zero byte is built with std::string(1, '\0') because a "\0" literal would convert to an empty
  // string.
  const Case cases[] = {
      {CodePage::windows_1252(), bytes_of({0xEF, 0xBB, 0xBF, 0x41}), utf8(0xEF) + utf8(0xBB) + utf8(0xBF) + "A", false},
      {CodePage::windows_1252(), bytes_of({0xFF, 0xFE, 0x41, 0x00}), utf8(0xFF) + utf8(0xFE) + "A" + std::string(1, '\0'),
       false},
      {CodePage::of(TextEncoding::ShiftJis), bytes_of({0x41, 0x81}), "A" + utf8(0xFFFD), true},
      {CodePage::oem(864), bytes_of({0x25, 0x9B}), utf8(0x066A) + utf8(0xFFFD), true},
      {CodePage::johab(), bytes_of({0x88, 0x61}), utf8(0xAC00), false},
  };
  for (const Case& c : cases) {
    const DecodedText d = decode_code_page_text_no_bom(c.code_page, c.in);
    EXPECT_EQ(d.text, c.text);
    EXPECT_EQ(d.had_errors, c.had_errors);
    EXPECT_EQ(d.code_page, c.code_page);
  }
}

TEST(CodePage, DecodeOemAndJohab) {
  DecodedText d = decode_code_page_text(CodePage::oem(864), bytes_of({0x25, 0x9B}));
  EXPECT_EQ(d.text, utf8(0x066A) + utf8(0xFFFD));
  EXPECT_TRUE(d.had_errors);
  d = decode_code_page_text(CodePage::oem(437), bytes_of({0x80, 0xDB}));
  EXPECT_EQ(d.text, utf8(0xC7) + utf8(0x2588));
  EXPECT_FALSE(d.had_errors);
  // A Johab pair is a set top bit and three five-bit fields. 0x8861 splits into 2, 3 and 1: the
  // first initial, the first vowel and no final consonant, which compose U+AC00.
  d = decode_code_page_text(CodePage::johab(), bytes_of({0x88, 0x61}));
  EXPECT_EQ(d.text, utf8(0xAC00));
  EXPECT_FALSE(d.had_errors);
  // ASCII passes through as single bytes; the lead byte 0x88 with nothing after it becomes one
  // replacement character.
  d = decode_code_page_text(CodePage::johab(), bytes_of({0x41, 0x88}));
  EXPECT_EQ(d.text, "A" + utf8(0xFFFD));
  EXPECT_TRUE(d.had_errors);
  EXPECT_FALSE(decode_johab_pair(0xDA, 0xA1));
  // A pair that gives no character consumes its first byte only: the second
  // byte starts the next step (here a lone lead byte at the end).
  d = decode_code_page_text(CodePage::johab(), bytes_of({0xDA, 0xA1}));
  EXPECT_EQ(d.text, utf8(0xFFFD) + utf8(0xFFFD));
  EXPECT_TRUE(d.had_errors);
  EXPECT_EQ(decode_johab_pair(0x88, 0x41), U'\u3131');   // initial-only form
  EXPECT_EQ(decode_johab_pair(0xD3, 0xBD), U'\uD7A3');   // last syllable
}

TEST(CodePage, UnicodeEscapes) {
  struct Case {
    std::string in;
    std::string out;
  };
  // An escape takes exactly four characters after "\U+", so "\U+00B0C" is a degree sign and then a
  // C. Two surrogate escapes join: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. An unpaired surrogate
  // vanishes, while a malformed or short escape stays as written. A plus sign among the four
  // characters is accepted, a minus sign is not.
  const Case cases[] = {
      {"A\\U+00E9B", "A" + utf8(0xE9) + "B"},
      {"A\\U+00e9B", "A" + utf8(0xE9) + "B"},
      {"\\U+D83D\\U+DE00", utf8(0x1F600)},
      {"\\U+D83D", ""},
      {"\\U+DC00x", "x"},
      {"\\U+D83D\\U+0041", "A"},
      {"\\U+12G4", "\\U+12G4"},
      {"\\U+12", "\\U+12"},
      {"\\u+00E9", "\\u+00E9"},
      {"\\U++0E9", utf8(0xE9)},
      {"\\U+-0E9", "\\U+-0E9"},
      {"\\U+00B0C", utf8(0xB0) + "C"},
      {"plain", "plain"},
  };
  for (const Case& c : cases) EXPECT_EQ(decode_unicode_escapes(c.in), c.out) << c.in;
}

TEST(CodePage, MbcsEscapes) {
  // The digit after "\M+" selects the encoding and the next four are the two bytes in hexadecimal:
  // 1 reads 0x81 0x40 as Shift-JIS. An unknown digit, bytes that give no character or too few
  // digits leave the escape as it stands.
  EXPECT_EQ(decode_mbcs_escapes("\\M+18140"), utf8(0x3000));
  EXPECT_EQ(decode_mbcs_escapes("\\M+68140"), "\\M+68140");
  EXPECT_EQ(decode_mbcs_escapes("\\M+1FFFF"), "\\M+1FFFF");
  EXPECT_EQ(decode_mbcs_escapes("\\M+1814"), "\\M+1814");
  EXPECT_EQ(decode_mbcs_escapes("\\M+48861"), utf8(0xAC00));
  EXPECT_EQ(decode_mbcs_escapes("\\M+3B0A1"), utf8(0xAC00));  // digit 3: EUC-KR
  EXPECT_EQ(decode_text_escapes("\\M+18140\\U+0041"), utf8(0x3000) + "A");
  // Only the prefix is looked for, so an incomplete escape also counts; true does not promise that
  // decoding will change the text.
  EXPECT_TRUE(has_text_escapes("x\\M+"));
  EXPECT_FALSE(has_text_escapes("\\u+0041"));
}

// Big5 and GBK decode like the standard decoders that the viewer's tag reader
// uses too: HKSCS pairs and the GB 18030 characters decode, the bytes 0x80 and
// 0xFF of Big5 and 0xFF of GBK do not; the encoders keep to Big5 and GBK.
TEST(CodePage, EastAsianPagesDecodeLikeTheStandardDecoders) {
  struct Case {
    TextEncoding encoding;
    std::string bytes;
    std::string text;
    bool had_errors;
  };
  // GBK reaches the euro sign by two routes, 0xA2 0xE3 and the single byte 0x80, so decoding and
  // encoding again cannot restore both forms.
  const Case cases[] = {
      {TextEncoding::Big5, bytes_of({0x87, 0x40}), utf8(0x43F0), false},
      {TextEncoding::Big5, bytes_of({0x80}), utf8(0xFFFD), true},
      {TextEncoding::Big5, bytes_of({0xFF}), utf8(0xFFFD), true},
      {TextEncoding::Gbk, bytes_of({0xA2, 0xE3}), utf8(0x20AC), false},
      {TextEncoding::Gbk, bytes_of({0xA8, 0xBC}), utf8(0x1E3F), false},
      {TextEncoding::Gbk, bytes_of({0x81, 0x30, 0x81, 0x30}), utf8(0x80), false},
      {TextEncoding::Gbk, bytes_of({0x80}), utf8(0x20AC), false},
      {TextEncoding::Gbk, bytes_of({0xFF}), utf8(0xFFFD), true},
      // ASCII bytes are themselves in IBM866 as in every single-byte page.
      {TextEncoding::Ibm866, bytes_of({0x7F, 0x1C}), bytes_of({0x7F, 0x1C}), false},
  };
  for (const Case& c : cases) {
    const DecodedText d = decode_code_page_text(CodePage::of(c.encoding), c.bytes);
    EXPECT_EQ(d.text, c.text) << text_encoding_name(c.encoding);
    EXPECT_EQ(d.had_errors, c.had_errors) << text_encoding_name(c.encoding);
  }
  // Digits 2 and 5 select Big5 and GBK, and the characters match those the same bytes give in the
  // table above.
  EXPECT_EQ(decode_mbcs_escapes("\\M+28740"), utf8(0x43F0));
  EXPECT_EQ(decode_mbcs_escapes("\\M+5A2E3"), utf8(0x20AC));
  // A character outside GBK is escaped, not written as a four-byte sequence.
  EXPECT_EQ(as_string(encode_code_page_text(utf8(0x80), CodePage::of(TextEncoding::Gbk))), "\\U+0080");
}

TEST(CodePage, EncodeWritesEscapesForMissingCharacters) {
  EXPECT_EQ(as_string(encode_code_page_text(utf8(0xE9) + utf8(0x20AC), CodePage::oem(437))),
            bytes_of({0x82}) + "\\U+20AC");
  // A character beyond U+FFFF does not fit four digits and is written as its surrogate pair, the
  // form decode_unicode_escapes joins again.
  EXPECT_EQ(as_string(encode_code_page_text(utf8(0x1F600), CodePage::windows_1252())), "\\U+D83D\\U+DE00");
  EXPECT_EQ(as_string(encode_code_page_text("5%", CodePage::oem(864))), "5\\U+0025");
  EXPECT_EQ(as_string(encode_code_page_text(utf8(0x066A), CodePage::oem(864))), "%");
  // The table encoder below the escaping layer writes '?' and raises a flag; escapes come from
  // encode_code_page_text.
  const EncodedText t = encode_text_with_table(CodePage::oem(437), utf8(0x20AC));
  EXPECT_TRUE(t.had_unmappable);
  EXPECT_EQ(as_string(t.bytes), "?");
}

TEST(CodePage, WriteDxfTextLine) {
  // Without a code page the text goes out as UTF-8. An empty value still writes its line end,
  // since DXF pairs group codes and values line by line.
  DxfTextOutput out;
  write_dxf_text_line(out, utf8(0xE9));
  write_dxf_text_line(out, "");
  EXPECT_EQ(as_string(out.bytes), utf8(0xE9) + "\r\n\r\n");
  DxfTextOutput latin{CodePage::windows_1252(), {}};
  write_dxf_text_line(latin, utf8(0xE9));
  EXPECT_EQ(as_string(latin.bytes), bytes_of({0xE9, 0x0D, 0x0A}));
}

// The DXF group writer's form of the value line gives the same bytes, ASCII
// text included: under OEM 864 the byte 0x25 reads back as U+066A, so a plain
// percent sign must go out as an escape.
TEST(CodePage, WriteDxfTextLineToTextBuffer) {
  struct Case {
    std::optional<CodePage> code_page;
    std::string text;
    std::string line;
  };
  const Case cases[] = {
      {std::nullopt, "50%", "50%\r\n"},
      {CodePage::windows_1252(), "50%", "50%\r\n"},
      {CodePage::oem(437), "50%", "50%\r\n"},
      {CodePage::oem(864), "50%", "50\\U+0025\r\n"},
      {CodePage::oem(864), "%%c10", "\\U+0025\\U+0025c10\r\n"},
      {CodePage::windows_1252(), utf8(0xE9), bytes_of({0xE9}) + "\r\n"},
      {CodePage::windows_1252(), "", "\r\n"},
  };
  for (const Case& c : cases) {
    std::string out;
    write_dxf_text_line(c.code_page, out, c.text);
    EXPECT_EQ(out, c.line) << c.text;
    // Both overloads must agree, so each case is also run through the byte-vector output.
    DxfTextOutput twin{c.code_page, {}};
    write_dxf_text_line(twin, c.text);
    EXPECT_EQ(as_string(twin.bytes), c.line) << c.text;
  }
}

// Every page a DWG code-page number names: all of its decodable single bytes
// (and for the double-byte pages a sample of pairs) survive decode then encode.
TEST(CodePage, RoundTripOfEveryNamedPage) {
  for (std::uint16_t number = 1; number <= 44; ++number) {
    const CodePage cp = code_page_from_number(number);
    std::string sample;
    for (int b = 0x20; b < 0x80; ++b) sample.push_back(static_cast<char>(b));
    std::string text;
    bool single_byte = cp.kind == CodePage::Kind::Oem;
    // The encoding member is consulted only for this kind; OEM pages are already marked as
    // single-byte and Johab has its own branch below.
    if (cp.kind == CodePage::Kind::Encoding) {
      const TextEncoding e = cp.encoding;
      single_byte = !(e == TextEncoding::ShiftJis || e == TextEncoding::Big5 || e == TextEncoding::EucKr ||
                      e == TextEncoding::Gbk);
    }
    if (single_byte) {
      for (int b = 0x80; b < 0x100; ++b) {
        const DecodedText d = decode_code_page_text(cp, bytes_of({b}));
        // Undefined bytes are skipped: they decode to U+FFFD, which cannot lead back to the byte.
        // Since the rest share one sample, two bytes with the same character would also fail the
        // comparison.
        if (!d.had_errors) sample += bytes_of({b});
      }
    } else if (cp.kind == CodePage::Kind::Johab) {
      sample += bytes_of({0x88, 0x61, 0xD3, 0xBD, 0x88, 0x41, 0xD9, 0x31, 0xE0, 0x31});
    } else {
      sample += bytes_of({0xB0, 0xA1, 0xC4, 0xA1});  // valid in GBK/EUC-KR/Big5 as pairs
      // The sample is replaced, not extended: in Shift-JIS the bytes 0xB0, 0xA1 and 0xC4 are
      // single half-width katakana, so no pair would be tested.
      if (cp.encoding == TextEncoding::ShiftJis) sample = bytes_of({0x41, 0x81, 0x40, 0x82, 0xA0, 0x88, 0x9F});
    }
    // OEM 864 writes '%' as an escape: leave it out of the round trip.
    if (cp == CodePage::oem(864)) sample.erase(sample.find('%'), 1);
    // Each sample starts with an ASCII byte, so its beginning cannot pass for a byte order mark.
    const DecodedText d = decode_code_page_text(cp, sample);
    ASSERT_FALSE(d.had_errors) << number;
    text = d.text;
    const std::vector<std::uint8_t> back = encode_code_page_text(text, cp);
    EXPECT_EQ(as_string(back), sample) << "code page number " << number;
  }
}

}  // namespace
}  // namespace kestrand
