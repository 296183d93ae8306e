// The shared text encodings and Johab: the WHATWG decoders' results where the
// ICU converters could differ, strict pair decoding, the encoders' sets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vorn/base/johab.h"
#include "vorn/base/text_encoding.h"
#include "vorn/base/utf8.h"

namespace vorn {
namespace {

std::string utf8_of(std::u32string_view text) {
  std::string out;
  for (const char32_t c : text) utf8_append(out, c);
  return out;
}

TEST(TextEncoding, DecodersFollowTheStandardDecoders) {
  struct Case {
    TextEncoding encoding;
    std::string bytes;
    std::u32string expected;
    bool replaced;
  };
  const Case cases[] = {
      {TextEncoding::Windows1252, "a\xFF", U"a\u00FF", false},
      // ASCII bytes are themselves in every single-byte page, IBM866 too.
      {TextEncoding::Ibm866, "\x7F\x1C\x86", U"\u007F\u001C\u0416", false},
      // KOI8-U has the Ukrainian letters where KOI8-R has box drawing.
      {TextEncoding::Koi8U, "\xA4\xAD", U"\u0454\u0491", false},
      {TextEncoding::Koi8R, "\xA4", U"\u2553", false},
      {TextEncoding::ShiftJis, "\x82\xA0", U"\u3042", false},
      // Big5 includes the HKSCS extension; 0x80 and 0xFF are no characters.
      {TextEncoding::Big5, "\x87\x40", U"\u43F0", false},
      {TextEncoding::Big5, "\xA4\x40", U"\u4E00", false},
      {TextEncoding::Big5, "\x80", U"\uFFFD", true},
      // GBK decodes as GB 18030: four-byte sequences, the euro sign at 0x80 and
      // at A2E3, the standard characters where the Windows page had private use.
      {TextEncoding::Gbk, "\x81\x30\x81\x30", U"\u0080", false},
      {TextEncoding::Gbk, "\x80" "A", U"\u20ACA", false},
      {TextEncoding::Gbk, "\xA2\xE3", U"\u20AC", false},
      {TextEncoding::Gbk, "\xA8\xBC", U"\u1E3F", false},
      {TextEncoding::Gbk, "\xFF", U"\uFFFD", true},
      // Four-byte sequences past the BMP: the first, the last low surrogate
      // of the first high one, the last character.
      {TextEncoding::Gbk, "\x90\x30\x81\x30" "\x90\x30\xE7\x33" "\xE3\x32\x9A\x35", U"\U00010000\U000103FF\U0010FFFF",
       false},
      {TextEncoding::EucKr, "\xB0\xA1\xA4", U"\uAC00\uFFFD", true},
      {TextEncoding::Utf16Le, std::string("A\0\x3D\xD8\x00\xDE", 6), U"A\U0001F600", false},
      // Bytes a single-byte page leaves undefined are U+FFFD and noted; the C1
      // controls of windows-1252 and ISO 8859 are themselves.
      {TextEncoding::Windows874, "\xA1\xDB\xDE\xFC\xFF", U"\u0E01\uFFFD\uFFFD\uFFFD\uFFFD", true},
      {TextEncoding::Iso8859_3, "\xA5", U"\uFFFD", true},
      // macintosh has a private-use character of its own: the Apple logo.
      {TextEncoding::Macintosh, "\xF0", U"\uF8FF", false},
      {TextEncoding::Windows1252, "\x81\x8D\x9D", U"\u0081\u008D\u009D", false},
      {TextEncoding::Iso8859_2, "\x80\x9F\xA1", U"\u0080\u009F\u0104", false},
  };
  for (const Case& c : cases) {
    std::string out = "<";
    EXPECT_EQ(decode_encoded_text(c.encoding, c.bytes, out), c.replaced) << text_encoding_name(c.encoding);
    EXPECT_EQ(out, "<" + utf8_of(c.expected)) << text_encoding_name(c.encoding);
  }
}

TEST(TextEncoding, PairsDecodeToExactlyOneCharacter) {
  EXPECT_EQ(decode_encoded_pair(TextEncoding::ShiftJis, 0x82, 0xA0), U'\u3042');
  EXPECT_EQ(decode_encoded_pair(TextEncoding::EucKr, 0xA4, 0xA1), U'\u3131');
  EXPECT_EQ(decode_encoded_pair(TextEncoding::Big5, 0x87, 0x40), U'\u43F0');
  EXPECT_EQ(decode_encoded_pair(TextEncoding::Big5, 0x87, 0x45), U'\U00027267');  // a surrogate pair
  EXPECT_EQ(decode_encoded_pair(TextEncoding::Gbk, 0x41, 0x41), std::nullopt);  // two characters
  EXPECT_EQ(decode_encoded_pair(TextEncoding::Gbk, 0x81, 0x20), std::nullopt);  // malformed
}

// Texts longer than one round of the converter's buffer come out whole, in
// both directions.
TEST(TextEncoding, LongTextsConvertWhole) {
  constexpr std::size_t kCount = 40000;
  std::string bytes;
  std::string expected;
  for (std::size_t i = 0; i < kCount; ++i) {
    bytes += "\x82\xA0" "a";
    expected += utf8_of(U"\u3042a");
  }
  bytes += "\x82";  // an unfinished pair at the very end
  std::string out;
  EXPECT_TRUE(decode_encoded_text(TextEncoding::ShiftJis, bytes, out));
  EXPECT_EQ(out, expected + utf8_of(U"\uFFFD"));

  const std::u16string units(kCount, u'\u4F60');
  std::vector<std::uint8_t> encoded;
  EXPECT_FALSE(encode_encoded_text(TextEncoding::Gbk, units, encoded));
  ASSERT_EQ(encoded.size(), 2 * kCount);
  for (std::size_t i = 0; i < kCount; ++i) {
    ASSERT_EQ(encoded[2 * i], 0xC4) << i;
    ASSERT_EQ(encoded[2 * i + 1], 0xE3) << i;
  }
}

// A pair that ends in an unfinished lead byte is no character, and the lead
// byte is not carried into the next text decoded with that encoding.
TEST(TextEncoding, AnUnfinishedPairLeavesNothingBehind) {
  for (const TextEncoding encoding : {TextEncoding::Big5, TextEncoding::EucKr, TextEncoding::Gbk}) {
    SCOPED_TRACE(text_encoding_name(encoding));
    EXPECT_EQ(decode_encoded_pair(encoding, 0x41, 0xD8), std::nullopt);
    std::string out;
    EXPECT_FALSE(decode_encoded_text(encoding, "AB", out));
    EXPECT_EQ(out, "AB");
  }
}

TEST(TextEncoding, EncodersStayWithinTheirSets) {
  struct Case {
    TextEncoding encoding;
    std::u16string units;
    std::vector<std::uint8_t> bytes;
    bool unmappable;
  };
  const Case cases[] = {
      {TextEncoding::Windows1252, u"A\u00E9\u20AC", {0x41, 0xE9, 0x80}, false},
      {TextEncoding::Ibm866, u"\u007F\u001C\u0416", {0x7F, 0x1C, 0x86}, false},
      {TextEncoding::Gbk, u"\u20AC\u4F60", {0x80, 0xC4, 0xE3}, false},
      // No four-byte sequences: a character outside GBK is left out.
      {TextEncoding::Gbk, u"a\u0080b", {0x61, 0x62}, true},
      {TextEncoding::Big5, u"\u4E00", {0xA4, 0x40}, false},
      {TextEncoding::Utf8, u"\u00E9", {0xC3, 0xA9}, false},
      // A surrogate pair is one character; a lone surrogate is U+FFFD.
      {TextEncoding::Utf8, u"\U0001F600b", {0xF0, 0x9F, 0x98, 0x80, 0x62}, false},
      {TextEncoding::Utf8, u"a\U0001F600", {0x61, 0xF0, 0x9F, 0x98, 0x80}, false},
      {TextEncoding::Utf8, std::u16string{0xD83D, u'b', 0xDE00}, {0xEF, 0xBF, 0xBD, 0x62, 0xEF, 0xBF, 0xBD}, false},
      // The first and the last pair of the surrogate ranges: U+10000 and U+10FFFF.
      {TextEncoding::Utf8, std::u16string{0xD800, 0xDC00}, {0xF0, 0x90, 0x80, 0x80}, false},
      {TextEncoding::Utf8, std::u16string{0xDBFF, 0xDFFF}, {0xF4, 0x8F, 0xBF, 0xBF}, false},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> out;
    EXPECT_EQ(encode_encoded_text(c.encoding, c.units, out), c.unmappable) << text_encoding_name(c.encoding);
    EXPECT_EQ(out, c.bytes) << text_encoding_name(c.encoding);
  }
}

TEST(Johab, PairsOfBothAreas) {
  struct Case {
    std::uint8_t lead;
    std::uint8_t trail;
    std::optional<char32_t> expected;
  };
  const Case cases[] = {
      {0x88, 0x61, U'\uAC00'},   {0x84, 0x41, U'\u3164'},   {0x88, 0x41, U'\u3131'},
      {0x84, 0x42, U'\u3131'},   {0xD3, 0xBD, U'\uD7A3'},   {0xD9, 0x31, U'\u3000'},
      {0xD8, 0x31, std::nullopt}, {0x88, 0x20, std::nullopt}, {0xFF, 0xA1, std::nullopt},
      // The KS X 1001 jamo row has no symbol-area code: Johab writes those
      // letters in the Hangul area.
      {0xDA, 0xA1, std::nullopt}, {0xDA, 0xD3, std::nullopt},
      // The first and last hanja pairs; the first medial vowels of the third
      // and fourth field runs.
      {0xE0, 0x31, U'\u4F3D'},   {0xF9, 0xFE, U'\u8A70'},   {0x86, 0x41, U'\u315A'},
      {0x8A, 0x41, U'\uAD34'},   {0x87, 0x41, U'\u3160'},
      // Medial field 10 is the sixth vowel; final fields 17, 19 and 29 are the
      // finals 16, 17 and 27 (18 is a gap).
      {0x89, 0x41, U'\uAC8C'},   {0x88, 0x71, U'\uAC10'},   {0x88, 0x73, U'\uAC11'},
      {0x88, 0x7D, U'\uAC1B'},
      // Field values outside the tables, each with a trail in the Hangul trail
      // range: medial 30 and 31, final 0 and 18.
      {0x8B, 0xC1, std::nullopt}, {0x8B, 0xE1, std::nullopt}, {0x88, 0x60, std::nullopt},
      {0x88, 0x72, std::nullopt},
      // A symbol trail in the gap between its two runs; leads just outside the
      // symbol and hanja runs.
      {0xD9, 0x90, std::nullopt}, {0xDF, 0x31, std::nullopt}, {0xFA, 0x31, std::nullopt},
      {0xD4, 0x41, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(decode_johab_pair(c.lead, c.trail), c.expected) << int(c.lead) << ' ' << int(c.trail);
}

// A symbol or hanja pair reads as the KS X 1001 pair it stands for: first
// byte 2 x lead - 0x91 (or - 0x76 from lead 0xE0), the trail minus 0x10 or
// 0x22 by its run, or the next first byte and trail - 0x80 from trail 0xA1;
// then both high bits set.
TEST(Johab, SymbolPairsAreTheirKsX1001Pairs) {
  struct Case {
    std::uint8_t lead, trail, row, cell;
  };
  const Case cases[] = {
      {0xD9, 0x31, 0xA1, 0xA1}, {0xD9, 0x7E, 0xA1, 0xEE}, {0xD9, 0x91, 0xA1, 0xEF}, {0xD9, 0xA0, 0xA1, 0xFE},
      {0xD9, 0xA1, 0xA2, 0xA1}, {0xDA, 0xFE, 0xA4, 0xFE}, {0xDE, 0x91, 0xAB, 0xEF}, {0xDE, 0xF1, 0xAC, 0xF1},
      {0xE0, 0x31, 0xCA, 0xA1}, {0xE0, 0xA0, 0xCA, 0xFE}, {0xF9, 0xFE, 0xFD, 0xFE},
  };
  for (const Case& c : cases) {
    const std::optional<char32_t> expected = decode_encoded_pair(TextEncoding::EucKr, c.row, c.cell);
    ASSERT_TRUE(expected.has_value()) << int(c.row) << ' ' << int(c.cell);
    EXPECT_EQ(decode_johab_pair(c.lead, c.trail), expected) << int(c.lead) << ' ' << int(c.trail);
  }
}

// Every modern syllable, every compatibility letter and every character of
// the KS X 1001 symbol and hanja rows has a Johab pair that reads back as it.
TEST(Johab, EveryCharacterOfTheSetRoundTrips) {
  for (char32_t c = 0xAC00; c <= 0xD7A3; ++c) {
    const auto pair = encode_johab_char(c);
    ASSERT_TRUE(pair) << std::hex << static_cast<unsigned>(c);
    ASSERT_EQ(decode_johab_pair(pair->first, pair->second), c) << std::hex << static_cast<unsigned>(c);
  }
  for (char32_t c = 0x3131; c <= 0x3163; ++c) {
    const auto pair = encode_johab_char(c);
    ASSERT_TRUE(pair) << std::hex << static_cast<unsigned>(c);
    EXPECT_EQ(decode_johab_pair(pair->first, pair->second), c) << std::hex << static_cast<unsigned>(c);
  }
  std::size_t symbols = 0;
  for (int row = 0xA1; row <= 0xFD; ++row) {
    if (row > 0xAC && row < 0xCA) continue;
    for (int cell = 0xA1; cell <= 0xFE; ++cell) {
      const auto c = decode_encoded_pair(TextEncoding::EucKr, static_cast<std::uint8_t>(row), static_cast<std::uint8_t>(cell));
      if (!c || (*c >= 0x3131 && *c <= 0x3163)) continue;
      const auto pair = encode_johab_char(*c);
      ASSERT_TRUE(pair) << std::hex << row << ' ' << cell;
      EXPECT_EQ(decode_johab_pair(pair->first, pair->second), c) << std::hex << row << ' ' << cell;
      ++symbols;
    }
  }
  EXPECT_GT(symbols, 5000u);
}

TEST(Johab, EncodingGivesBackTheDecodedCharacter) {
  for (const char32_t c : {U'\uAC00', U'\uD7A3', U'\u3131', U'\u314F', U'\u3164', U'\u3000'}) {
    const auto pair = encode_johab_char(c);
    ASSERT_TRUE(pair) << std::hex << static_cast<unsigned>(c);
    EXPECT_EQ(decode_johab_pair(pair->first, pair->second), c);
  }
  EXPECT_EQ(encode_johab_char(U'\uAC00'), std::make_pair(std::uint8_t{0x88}, std::uint8_t{0x61}));
  // Compatibility letters that are only final consonants: no initial, the
  // medial fill, the final field.
  EXPECT_EQ(encode_johab_char(U'\u3133'), std::make_pair(std::uint8_t{0x84}, std::uint8_t{0x44}));
  EXPECT_EQ(encode_johab_char(U'\u3140'), std::make_pair(std::uint8_t{0x84}, std::uint8_t{0x50}));
  EXPECT_EQ(encode_johab_char(U'\u3144'), std::make_pair(std::uint8_t{0x84}, std::uint8_t{0x54}));
  EXPECT_EQ(encode_johab_char(U'\u8A70'), std::make_pair(std::uint8_t{0xF9}, std::uint8_t{0xFE}));
  EXPECT_EQ(encode_johab_char(U'\U0001F600'), std::nullopt);
}

TEST(Johab, TextDecodersResynchroniseAsAsked) {
  // DA A1 does not decode; A1 41 does (a syllable), so the two ways part.
  const std::string bytes = "\x88\x61\xDA\xA1" "A\x88";
  std::string one_byte;
  EXPECT_TRUE(decode_johab_text(bytes, one_byte, JohabResync::OneByte));
  EXPECT_EQ(one_byte, utf8_of(U"\uAC00\uFFFD\uBA54\uFFFD"));
  std::string whole_pair;
  EXPECT_TRUE(decode_johab_text(bytes, whole_pair, JohabResync::WholePair));
  EXPECT_EQ(whole_pair, utf8_of(U"\uAC00\uFFFDA\uFFFD"));
  // Whole pairs are taken only after a possible lead byte (0x84-0xD3,
  // 0xD8-0xDE, 0xE0-0xF9) with a trail of that lead's range.
  struct Case {
    std::string bytes;
    std::u32string one_byte, whole_pair;
  };
  const Case cases[] = {
      {"\xD8\x31", U"\uFFFD1", U"\uFFFD"},
      {"\xD8\xA1", U"\uFFFD\uFFFD", U"\uFFFD"},
      {"\xD4\x41", U"\uFFFDA", U"\uFFFDA"},
      {"\xDF\x31", U"\uFFFD1", U"\uFFFD1"},
      {"\x88\x40", U"\uFFFD@", U"\uFFFD@"},
      {"\x88\xFF" "A", U"\uFFFD\uFFFDA", U"\uFFFD\uFFFDA"},
      {"\xE0\x30", U"\uFFFD0", U"\uFFFD0"},
      {"\xF9\x90" "A", U"\uFFFD\u3134", U"\uFFFD\u3134"},
  };
  for (const Case& c : cases) {
    std::string one, whole;
    EXPECT_TRUE(decode_johab_text(c.bytes, one, JohabResync::OneByte));
    EXPECT_TRUE(decode_johab_text(c.bytes, whole, JohabResync::WholePair));
    EXPECT_EQ(one, utf8_of(c.one_byte)) << c.bytes;
    EXPECT_EQ(whole, utf8_of(c.whole_pair)) << c.bytes;
  }
  // A Hangul lead before a byte outside its trail range costs one byte only,
  // either way.
  for (const JohabResync resync : {JohabResync::OneByte, JohabResync::WholePair}) {
    std::string out;
    EXPECT_TRUE(decode_johab_text("\x88\x20\x88\x7F\x88\x80", out, resync));
    EXPECT_EQ(out, utf8_of(U"\uFFFD \uFFFD\u007F\uFFFD\uFFFD"));
  }
}

}  // namespace
}  // namespace vorn
