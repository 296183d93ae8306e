#include "vorn/dxf/reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "test_support.h"
#include "vorn/dxf/sections.h"

namespace vorn::dxf {
namespace {

using namespace vorn::dxf::testing;

const std::vector<DxfTag> kFourTags = {text(0, "SECTION"), text(2, "HEADER"), text(0, "ENDSEC"), text(0, "EOF")};

TEST(ReadDxfTags, EmptyInputsAreNotDxf) {
  EXPECT_EQ(read_error(""), "not a DXF file");
  EXPECT_EQ(read_error("\n\n  \r\n\t\n"), "not a DXF file");
  EXPECT_EQ(read_error("\xEF\xBB\xBF"), "not a DXF file");
  EXPECT_EQ(read_error(kBinaryDxfSentinel), "not a DXF file");
}

TEST(ReadDxfTags, LineEndingsBomAndBlankLinesGiveTheSameTags) {
  const char* files[] = {
      "0\nSECTION\n2\nHEADER\n0\nENDSEC\n0\nEOF\n",
      "0\r\nSECTION\r\n2\r\nHEADER\r\n0\r\nENDSEC\r\n0\r\nEOF\r\n",
      "0\rSECTION\r2\rHEADER\r0\rENDSEC\r0\rEOF\r",
      "\xEF\xBB\xBF" "0\nSECTION\n2\nHEADER\n0\nENDSEC\n0\nEOF",
      "\n0\nSECTION\n\n  \n2\nHEADER\n\n0\nENDSEC\n\t\n0\nEOF\n",
      "  0\nSECTION\n  2\nHEADER\n  0\nENDSEC\n  0\nEOF\nanything \x01\xFF after the end\n",
  };
  for (const char* file : files) EXPECT_EQ(read_ok(file), kFourTags) << file;
}

TEST(ReadDxfTags, ErrorsNameTheFault) {
  EXPECT_EQ(read_error("0\nSECTION\n2"), "unexpected end of file");
  EXPECT_EQ(read_error("0\nSECTION\n2\nHEADER\n0\nENDSEC\nabc\nx\n"), "line 7: bad group code `abc`");
  const std::string long_code(50, 'x');
  EXPECT_EQ(read_error("0\nA\n" + long_code + "\nB\n"), "line 3: bad group code `" + std::string(40, 'x') + "`");
  EXPECT_EQ(read_error("2147483648\nA\n"), "line 1: bad group code `2147483648`");
  EXPECT_EQ(read_error("1.0\nA\n"), "line 1: bad group code `1.0`");
  EXPECT_EQ(read_error("\n\n -\nA\n"), "line 3: bad group code `-`");
  // A code line with no value line is a missing value even before any tag.
  EXPECT_EQ(read_error("0"), "unexpected end of file");
  EXPECT_EQ(read_error("\n 70 \n"), "unexpected end of file");
}

TEST(DxfError, DisplayTexts) {
  EXPECT_EQ(DxfError::out_of_memory(123456789).fmt(),
            "not enough memory to read this drawing's 123456789 DXF group codes");
  EXPECT_EQ(DxfError::unexpected_eof().to_error().message, "unexpected end of file");
  // The code line is cut after 40 characters, not bytes.
  std::string code;
  for (int i = 0; i < 45; ++i) code += "\xC3\xA9";
  std::string expected;
  for (int i = 0; i < 40; ++i) expected += "\xC3\xA9";
  EXPECT_EQ(read_error(code + "\nA\n"), "line 1: bad group code `" + expected + "`");
}

TEST(ReadDxfTags, FileWithoutEofReturnsItsTags) {
  EXPECT_EQ(read_ok("0\nSECTION\n2\nHEADER\n"), (std::vector<DxfTag>{text(0, "SECTION"), text(2, "HEADER")}));
}

TEST(ReadDxfTags, CodesInSignedThirtyTwoBitRange) {
  const auto tags = read_ok("-2147483648\nA\n+999\nB\n-5\nC\n");
  ASSERT_EQ(tags.size(), 3u);
  EXPECT_EQ(tags[0], text(-2147483648, "A"));
  EXPECT_EQ(tags[1], text(999, "B"));
  EXPECT_EQ(tags[2], text(-5, "C"));
}

TEST(ReadDxfTags, TypesValuesByCode) {
  struct Case {
    const char* file;
    DxfTag expected;
  };
  const Case cases[] = {
      {" 10 \n 1.5 \n", real(10, 1.5)},
      // ASCII padding and Unicode white space (no-break space, ideographic space) around numbers.
      {"\t10\v\n\t1.5\xC2\xA0\n", real(10, 1.5)},
      {"\xE3\x80\x80 70\n\xC2\xA0 7\t\n", integer(70, 7)},
      {"\f\n70\n8\n", integer(70, 8)},
      {"1\n Hello \n", text(1, " Hello ")},
      {"10\nabc\n", real(10, 0.0)},
      {"10\n1e999\n", real(10, 0.0)},
      {"10\nnan\n", real(10, 0.0)},
      {"10\n+2.5E2\n", real(10, 250.0)},
      {"70\n70000\n", integer(70, 70000)},
      {"70\n70000.0\n", integer(70, 65535)},
      {"70\n-1e9\n", integer(70, -32768)},
      {"70\nx\n", integer(70, 0)},
      // Non-finite numbers give 0, whatever the width.
      {"70\ninf\n", integer(70, 0)},
      {"90\n-Infinity\n", integer(90, 0)},
      {"160\nnan\n", integer(160, 0)},
      {"70\n\n", integer(70, 0)},
      {"70\n 7 \n", integer(70, 7)},
      // Signed integers of the short path and the long one (more than 18 characters).
      {"62\n-7\n", integer(62, -7)},
      {"90\n+12\n", integer(90, 12)},
      {"70\n-\n", integer(70, 0)},
      {"70\n+\n", integer(70, 0)},
      {"160\n-12345678901234567\n", integer(160, -12345678901234567LL)},
      {"160\n999999999999999999\n", integer(160, 999999999999999999LL)},
      {"160\n-1234567890123456789\n", integer(160, -1234567890123456789LL)},
      {"90\n4294967295.0\n", integer(90, 4294967295LL)},
      {"90\n5e9\n", integer(90, 4294967295LL)},
      {"90\n-5e9\n", integer(90, -2147483648LL)},
      {"160\n99999999999999999999\n", integer(160, 9223372036854775807LL)},
      {"160\n-9223372036854775808\n", integer(160, std::numeric_limits<std::int64_t>::min())},
      // A '+' is part of the exact form also past 18 characters.
      {"160\n+1234567890123456789\n", integer(160, 1234567890123456789LL)},
      // One past the 64-bit range, with 19 characters: 2^63 saturates to the largest value.
      {"160\n9223372036854775808\n", integer(160, 9223372036854775807LL)},
      {"160\n9999999999999999999\n", integer(160, 9223372036854775807LL)},
      {"290\n1\n", boolean(290, true)},
      {"290\n+1\n", boolean(290, true)},
      {"290\n-9223372036854775808\n", boolean(290, true)},
      {"290\n-3\n", boolean(290, true)},
      {"290\n0\n", boolean(290, false)},
      {"290\n1.0\n", boolean(290, false)},
      {"290\nyes\n", boolean(290, false)},
      {"290\n\n", boolean(290, false)},
      {"310\n0a1B2\n", hex(310, "0a1B20")},
      {"1004\n zz 0F \n", hex(1004, "0F")},
      {"999\n  keep spaces  \n", text(999, "  keep spaces  ")},
  };
  for (const auto& c : cases) {
    const auto tags = read_ok(c.file);
    ASSERT_EQ(tags.size(), 1u) << c.file;
    EXPECT_EQ(tags[0], c.expected) << c.file;
  }
}

TEST(ReadDxfTags, EofNeedsExactTextWithOnlyTrailingSpace) {
  EXPECT_EQ(read_ok("0\nEOF  \n0\nMORE\n").size(), 1u);
  EXPECT_EQ(read_ok("0\n EOF\n0\nMORE\n").size(), 2u);
  EXPECT_EQ(read_ok("0\neof\n0\nMORE\n").size(), 2u);
  EXPECT_EQ(read_ok("1\nEOF\n0\nMORE\n").size(), 2u);
  EXPECT_EQ(read_ok("0\nEOF\xC2\xA0\t\n0\nMORE\n").size(), 1u);
  EXPECT_EQ(read_ok("0\nEOFS\n0\nMORE\n").size(), 2u);
  EXPECT_EQ(read_ok("0\nEO\n0\nMORE\n").size(), 2u);
}

TEST(ReadDxfTags, TagLimitRefusesBeforeDecoding) {
  const std::string file = "0\nSECTION\n2\nHEADER\n0\nENDSEC\n0\nEOF\n";
  EXPECT_EQ(read_error(file, 3),
            "drawing too large: 4 DXF group codes, more than the 3 Tolverin reads (set TOLVERIN_MAX_DXF_TAGS to read "
            "more)");
  EXPECT_EQ(read_ok(file, 4).size(), 4u);
  // Over the limit even though a bad code would stop the tokenizer: the estimate decides first.
  EXPECT_EQ(read_error("x\n1\n2\n3\n", 1).substr(0, 19), "drawing too large: ");
}

TEST(ReadDxfTags, TokenizerChecksTheLimitOnTagsItReads) {
  // The estimate takes a vertical tab for a code line, so the pairing differs
  // from the tokenizer's, which skips it as white space.
  EXPECT_EQ(count_dxf_pairs("\v\n1\nA\n1\nB\n"), 2u);
  auto result = tokenize_text_dxf("\v\n1\nA\n1\nB\n1\nC\n", 2, 2);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), DxfError::too_many_tags(3, 2));
}

// The tokenizer skips a byte-order mark of its own text, so a file whose
// mark is written twice reads like one with a single mark.
TEST(ReadDxfTags, TokenizerSkipsAByteOrderMark) {
  auto tags = tokenize_text_dxf("\xEF\xBB\xBF" "0\nA\n0\nEOF\n", 1000, 2);
  ASSERT_TRUE(tags.ok()) << tags.error().fmt();
  EXPECT_EQ(*tags, (std::vector<DxfTag>{text(0, "A"), text(0, "EOF")}));
  EXPECT_EQ(read_ok("\xEF\xBB\xBF\xEF\xBB\xBF" "0\nA\n0\nEOF\n"), *tags);
}

TEST(ReadDxfTags, TokenizerGrowsPastAnEstimateThatIsTooSmall) {
  std::string file;
  for (int i = 0; i < 100; ++i) file += "1\nvalue\n";
  auto result = tokenize_text_dxf(file, 1000, 1);
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(result->size(), 100u);
  EXPECT_EQ(result->back(), text(1, "value"));
}

TEST(ReadDxfTags, TokenizerIntoAUsedBufferGivesOnlyTheNewTags) {
  // A buffer holding tags (one with heap text) from an earlier piece.
  auto first = tokenize_text_dxf("1\n" + std::string(40, 'x') + "\n70\n3\n0\nLINE\n", 1000, 3);
  ASSERT_TRUE(first.ok());
  std::vector<DxfTag> buffer = std::move(first).value();
  const std::size_t capacity = buffer.capacity();
  auto second = tokenize_text_dxf("10\n1.5\n", 1000, 1, std::move(buffer));
  ASSERT_TRUE(second.ok());
  EXPECT_EQ(*second, (std::vector<DxfTag>{real(10, 1.5)}));
  EXPECT_GE(second->capacity(), capacity);
  EXPECT_EQ(tokenize_text_dxf("10\n1.5\n", 1000, 1).value(), *second);
}

TEST(ReadDxfTags, ResolvesUnicodeEscapes) {
  struct Case {
    const char* value;
    const char* expected;
  };
  const Case cases[] = {
      {"A\\U+00e9B", "A\xC3\xA9" "B"},
      {"\\U+D83D\\U+DE00", "\xF0\x9F\x98\x80"},
      {"\\U+D83Dx", "\\U+D83Dx"},
      {"\\U+DE00", "\\U+DE00"},
      {"\\\\U+0041", "\\A"},
      {"\\u+0041", "\\u+0041"},
      {"\\U+00G1", "\\U+00G1"},
      {"\\U+004", "\\U+004"},
      {"\\M+18260", "\xEF\xBC\xA1"},  // Shift_JIS 82 60: U+FF21
      {"\\M+6ABCD", "\\M+6ABCD"},
      {"\\M+5C4E3", "\xE4\xBD\xA0"},  // GBK C4 E3: U+4F60
      // The ends of the surrogate range stay text alone; the characters around it decode.
      {"\\U+D800", "\\U+D800"},
      {"\\U+DFFF", "\\U+DFFF"},
      {"\\U+D7FF", "\xED\x9F\xBF"},
      {"\\U+E000", "\xEE\x80\x80"},
      {"\\U+D800\\U+DC00", "\xF0\x90\x80\x80"},  // U+10000
      {"\\U+DBFF\\U+DFFF", "\xF4\x8F\xBF\xBF"},  // U+10FFFF
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decode_tag_escapes(c.value), c.expected) << c.value;
  }
  EXPECT_EQ(decode_tag_escapes("\\M+182A0"), "\xE3\x81\x82");  // U+3042
  EXPECT_EQ(decode_tag_escapes("\\M+48861"), "\xEA\xB0\x80");  // Johab U+AC00
  // A value read from a file has its escapes decoded, a "\M+" one after other text too.
  const auto tags = read_ok("1\nA\\U+00e9B\n1\nA\\M+18260B\n");
  ASSERT_EQ(tags.size(), 2u);
  EXPECT_EQ(tags[0], text(1, "A\xC3\xA9" "B"));
  EXPECT_EQ(tags[1], text(1, "A\xEF\xBC\xA1" "B"));
  const struct {
    const char* text;
    bool escapes;
  } probes[] = {{"\\U+", true}, {"ab\\M+", true}, {"\\M", false}, {"\\X+0041", false},
                {"M+\\U", false}, {"\\u+0041", false}, {"x\\ \\M+1", true}, {"\\\\U+", true},
                {"", false}};
  for (const auto& p : probes) EXPECT_EQ(has_tag_escapes(p.text), p.escapes) << p.text;
}

TEST(DxfTagLimit, ParsesTheEnvironmentVariable) {
  struct Case {
    const char* value;
    std::uint64_t expected;
  };
  const Case cases[] = {
      {"2_000_000", 2'000'000}, {" 7 ", 7},          {"0", kDefaultDxfTagLimit},
      {"-5", kDefaultDxfTagLimit}, {"1e6", kDefaultDxfTagLimit}, {"+12", 12},
      {"+", kDefaultDxfTagLimit}, {"", kDefaultDxfTagLimit},     {"99999999999999999999", kDefaultDxfTagLimit},
      {"\xFF", kDefaultDxfTagLimit},
  };
  for (const auto& c : cases) {
    ::setenv("TOLVERIN_MAX_DXF_TAGS", c.value, 1);
    EXPECT_EQ(dxf_tag_limit_from_env(), c.expected) << c.value;
  }
  ::unsetenv("TOLVERIN_MAX_DXF_TAGS");
  EXPECT_EQ(dxf_tag_limit_from_env(), kDefaultDxfTagLimit);
}

TEST(CountDxfPairs, StopsAtEofAndSkipsBlankCodeLines) {
  EXPECT_EQ(count_dxf_pairs(""), 0u);
  EXPECT_EQ(count_dxf_pairs("0\n"), 0u);
  EXPECT_EQ(count_dxf_pairs("0\nA\n\n\n1\n\n"), 2u);
  EXPECT_EQ(count_dxf_pairs(" 0 \n EOF \n1\nA\n"), 1u);
  // "EOF" as the value of a code other than 0 is a value like any other, also
  // where a part of the text starts on that value line.
  for (std::size_t part = 1; part <= 12; ++part) EXPECT_EQ(count_dxf_pairs("1\nEOF\n0\nEOF\n", part), 2u) << part;
}

}  // namespace
}  // namespace vorn::dxf

namespace vorn::dxf {
namespace {

// The pair estimate written the plain way, line by line, to check the fast one.
std::uint64_t reference_pair_count(std::string_view bytes) {
  std::vector<std::string_view> lines;
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    std::size_t stop = pos;
    while (stop < bytes.size() && bytes[stop] != '\n' && bytes[stop] != '\r') ++stop;
    lines.push_back(bytes.substr(pos, stop - pos));
    if (stop == bytes.size()) break;
    pos = (bytes[stop] == '\r' && stop + 1 < bytes.size() && bytes[stop + 1] == '\n') ? stop + 2 : stop + 1;
  }
  const auto trim = [](std::string_view line) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; };
    while (!line.empty() && blank(line.front())) line.remove_prefix(1);
    while (!line.empty() && blank(line.back())) line.remove_suffix(1);
    return line;
  };
  std::uint64_t count = 0;
  std::size_t i = 0;
  while (true) {
    while (i < lines.size() && trim(lines[i]).empty()) ++i;
    if (i + 1 >= lines.size()) return count;
    ++count;
    if (trim(lines[i]) == "0" && trim(lines[i + 1]) == "EOF") return count;
    i += 2;
  }
}

TEST(CountDxfPairs, AgreesWithTheLineByLineCount) {
  const char* fragments[] = {"0", "EOF", " ", "\r", "\n", "\r\n", "\t", "x", "\v", "10", "\f", "1.5"};
  std::uint64_t state = 12345;
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    const int length = static_cast<int>(state % 90);
    for (int k = 0; k < length; ++k) {
      state = state * 6364136223846793005ULL + 1442695040888963407ULL;
      text += fragments[(state >> 33) % std::size(fragments)];
    }
    state = state * 6364136223846793005ULL + 1;
    const std::uint64_t expected = reference_pair_count(text);
    ASSERT_EQ(count_dxf_pairs(text), expected) << ::testing::PrintToString(text);
    for (std::size_t part : {1, 3, 7})
      ASSERT_EQ(count_dxf_pairs(text, part), expected) << ::testing::PrintToString(text) << " in parts of " << part;
  }
}

}  // namespace
}  // namespace vorn::dxf

namespace vorn::dxf {
namespace {

// Collects what a deferring read hands over: the body groups as tags and,
// per body, the text pieces from each record's code line to the next one's.
struct CollectingSink final : DxfBodySink {
  std::vector<DxfTag> tags;
  std::vector<std::uint64_t> offsets;
  std::vector<std::uint64_t> ends;
  void batch(std::span<const DxfRawGroup> groups) override {
    for (const DxfRawGroup& group : groups) {
      tags.push_back(dxf_tag_of_line(group.code, group.value));
      if (group.code == 0) offsets.push_back(group.offset);
    }
  }
  void end_body(std::uint64_t end_offset) override { ends.push_back(end_offset); }
};

// The main tags plus the body tags are the tags of a whole read, the errors
// are the same, and each record's text piece reads back as that record.
TEST(ReadDxfTagsDeferring, GivesTheWholeReadInTwoParts) {
  const std::string records = "0\nLINE\n5\nA\n10\n1.5\n0\nTEXT\n1\n\\U+00E9t\xC3\xA9\n\n0\nCIRCLE\n40\n2\n";
  const std::string files[] = {
      "0\nSECTION\n2\nHEADER\n9\n$X\n1\nv\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" + records +
          "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" + records + "0\nENDSEC\n0\nEOF\n",
      "0\r\nSECTION\r\n2\r\nENTITIES \r\n" + records + "0\nEOF\n",
      "\xEF\xBB\xBF"
      "0\nSECTION\n2\nENTITIES\n" +
          records,
      "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nSECTION\n0\nSECTION\n2\nENTITIES\n" + records + "0\nEOF\n",
      "0\nSECTION\n2\nentities\n" + records + "0\nENDSEC\n0\nEOF\n",
      "0\nSECTION\n2\nENTITIES\n" + records + "0\nENDSEC\n0\nEOF\n0\nSECTION\n2\nENTITIES\n",
      // Bodies closed by an escaped keyword and by one with trailing blanks;
      // a keyword with leading blanks or in lower case does not close.
      "0\nSECTION\n2\nENTITIES\n" + records + "0\n\\U+0045NDSEC\n0\nSECTION\n2\nENTITIES\n0\n ENDSEC\n" +
          "0\nendsec\n0\nENDSEC \t\n0\nEOF\n",
  };
  for (const std::string& file : files) {
    const std::vector<DxfTag> whole = read_ok(file);
    CollectingSink sink;
    auto read = read_dxf_tags_deferring(file, 1'000'000, "ENTITIES", sink);
    ASSERT_TRUE(read.ok()) << file;
    EXPECT_EQ(read->tags.size() + sink.tags.size(), whole.size()) << file;
    std::vector<DxfTag> body = read->tags;
    body.insert(body.end(), sink.tags.begin(), sink.tags.end());
    std::vector<DxfTag> sorted_whole = whole;
    const auto by_text = [](const DxfTag& a, const DxfTag& b) {
      return std::pair(a.code, a.text()) < std::pair(b.code, b.text());
    };
    std::sort(body.begin(), body.end(), by_text);
    std::sort(sorted_whole.begin(), sorted_whole.end(), by_text);
    EXPECT_EQ(body, sorted_whole) << file;

    const std::string_view text = read->text.view();
    std::size_t record = 0;
    std::size_t body_end = 0;
    for (std::size_t k = 0; k < sink.tags.size(); ++k) {
      if (sink.tags[k].code != 0) continue;
      const std::uint64_t begin = sink.offsets[record];
      std::size_t next = k + 1;
      while (next < sink.tags.size() && sink.tags[next].code != 0) ++next;
      while (body_end < sink.ends.size() && sink.ends[body_end] < begin) ++body_end;
      ASSERT_LT(body_end, sink.ends.size()) << file;
      const std::uint64_t end =
          record + 1 < sink.offsets.size() && sink.offsets[record + 1] < sink.ends[body_end] ? sink.offsets[record + 1]
                                                                                            : sink.ends[body_end];
      auto piece = tokenize_text_dxf(text.substr(begin, end - begin), 1'000'000, 8);
      ASSERT_TRUE(piece.ok()) << file;
      EXPECT_EQ(*piece, std::vector<DxfTag>(sink.tags.begin() + static_cast<std::ptrdiff_t>(k),
                                            sink.tags.begin() + static_cast<std::ptrdiff_t>(next)))
          << file;
      ++record;
    }
  }
  for (const char* bad : {"0\nSECTION\n2\nENTITIES\n0\nLINE\nx\n", "0\nSECTION\n2\nENTITIES\n0\nLINE\n8"}) {
    CollectingSink sink;
    auto read = read_dxf_tags_deferring(bad, 1'000'000, "ENTITIES", sink);
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error().fmt(), read_error(bad));
  }
  CollectingSink sink;
  auto over = read_dxf_tags_deferring(files[0], 12, "ENTITIES", sink);
  ASSERT_FALSE(over.ok());
  EXPECT_EQ(over.error().fmt(), read_dxf_tags(files[0], 12).error().fmt());
}

// A file of exactly as many pairs as the limit is read; one pair more is
// refused before decoding, with the plain read's message.
TEST(ReadDxfTagsDeferring, TagLimitCountsThePairsFirst) {
  const std::string file = "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n";
  CollectingSink sink;
  auto at_limit = read_dxf_tags_deferring(file, 4, "ENTITIES", sink);
  ASSERT_TRUE(at_limit.ok()) << at_limit.error().fmt();
  EXPECT_EQ(at_limit->tags.size() + sink.tags.size(), 4u);
  CollectingSink refused_sink;
  auto over = read_dxf_tags_deferring(file, 3, "ENTITIES", refused_sink);
  ASSERT_FALSE(over.ok());
  EXPECT_EQ(over.error().fmt(), read_error(file, 3));
  EXPECT_TRUE(refused_sink.tags.empty());

  // The limit-th group may be one of a deferred body's: the file is still read.
  const std::string open_body = "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n";
  CollectingSink body_sink;
  auto body_at_limit = read_dxf_tags_deferring(open_body, 4, "ENTITIES", body_sink);
  ASSERT_TRUE(body_at_limit.ok()) << body_at_limit.error().fmt();
  EXPECT_EQ(body_sink.tags, (std::vector<DxfTag>{text(0, "LINE"), text(8, "0")}));
  CollectingSink body_refused_sink;
  auto body_over = read_dxf_tags_deferring(open_body, 3, "ENTITIES", body_refused_sink);
  ASSERT_FALSE(body_over.ok());
  EXPECT_EQ(body_over.error().fmt(), read_error(open_body, 3));
}

// The bodies handed to the sink are exactly those the section index finds
// under the deferred name in the whole read, in order, one end each; every
// other tag stays in the main vector. Keywords and names count with trailing
// blanks or written as escapes, not with leading blanks; a body may be
// closed by EOF, and nothing after that is read.
TEST(ReadDxfTagsDeferring, DefersTheBodiesTheSectionIndexFinds) {
  const std::string files[] = {
      "0\nSECTION \n2\nENTITIES\n0\nLINE\n8\n0\n0\nENDSEC\n0\nEOF\n",
      "0\nSECTION\n2\nENTITIES \t\n0\nLINE\n8\n0\n0\nENDSEC\n0\nEOF\n",
      "0\nSECTION\n2\n\\U+0045NTITIES\n0\nLINE\n8\n0\n0\n\\U+0045NDSEC\n0\nSECTION\n2\nENTITIES\n0\nCIRCLE\n"
      "0\nENDSEC\n0\nEOF\n",
      "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n0\nEOF\n0\nJUNK\nnot a code\n",
      "0\nSECTION\n2\nENTITIES\n0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n",
      "0\n SECTION\n2\nENTITIES\n0\nLINE\n0\nSECTION\n2\n ENTITIES\n0\nCIRCLE\n0\nENDSEC\n0\nEOF\n",
  };
  for (const std::string& file : files) {
    const std::vector<DxfTag> whole = read_ok(file);
    std::vector<DxfTag> bodies;
    std::vector<bool> in_body(whole.size(), false);
    std::size_t body_count = 0;
    for (const DxfSection& section : index_sections(whole)) {
      if (section.name != "ENTITIES") continue;
      ++body_count;
      bodies.insert(bodies.end(), section.tags.begin(), section.tags.end());
      const auto first = static_cast<std::size_t>(section.tags.data() - whole.data());
      for (std::size_t k = 0; k < section.tags.size(); ++k) in_body[first + k] = true;
    }
    std::vector<DxfTag> main;
    for (std::size_t k = 0; k < whole.size(); ++k)
      if (!in_body[k]) main.push_back(whole[k]);
    CollectingSink sink;
    auto read = read_dxf_tags_deferring(file, 1'000'000, "ENTITIES", sink);
    ASSERT_TRUE(read.ok()) << read.error().fmt() << "\n" << file;
    EXPECT_EQ(sink.tags, bodies) << file;
    EXPECT_EQ(sink.ends.size(), body_count) << file;
    EXPECT_EQ(read->tags, main) << file;
  }
}

// Tokenizing in parts on worker threads gives the serial read's tags, sink
// calls and errors, wherever the cuts fall: between a code line and its
// value, inside CR LF files, around a value longer than a part.
// One record of `vertices` vertices, as a huge polyline stores them.
std::string vertex_groups(int vertices) {
  std::string groups;
  for (int i = 0; i < vertices; ++i)
    groups += " 10\n" + std::to_string(i % 1000) + ".25\n 20\n" + std::to_string(i % 777) + ".5\n";
  return groups;
}

TEST(ReadDxfTagsDeferring, InPartsIsTheSerialRead) {
  const std::string one_record = vertex_groups(400);
  std::string many;
  for (int i = 0; i < 300; ++i) many += "  0\nLINE\n  5\n" + std::to_string(100 + i) + "\n 10\n1.5\n  0\nTEXT\n  1\n0\n";
  const std::string head = "0\nSECTION\n2\nHEADER\n9\n$X\n1\nv\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
  std::string blank_spaced;
  for (int i = 0; i < 500; ++i) blank_spaced += "\n 10\n1.5\n";
  const std::string whole = head + many + "0\nENDSEC\n0\nSECTION\n2\nOBJECTS\n" + many + "0\nENDSEC\n0\nEOF\n";
  std::string crlf;
  for (const char c : whole) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  const struct {
    const char* label;
    std::string file;
    std::uint64_t limit;
  } cases[] = {
      {"whole", whole, kNoLimit},
      {"CR LF", crlf, kNoLimit},
      {"with a BOM and trash after EOF", "\xEF\xBB\xBF" + whole + "0\nLINE\nx\n", kNoLimit},
      {"cut in a value", whole.substr(0, whole.size() - 700), kNoLimit},
      {"ending on a code line", head + many + "  0", kNoLimit},
      {"bad code in the body", head + many + "1x\nA\n" + many, kNoLimit},
      {"bad code after blank lines", head + "\n\n\n" + many + "\n\n 9 9\nA\n", kNoLimit},
      // Parts guessed to start in the body that has closed, some of them on
      // a blank line: their lines still count toward an error further on.
      {"bad code after the body", head + many + "0\nENDSEC\n0\nSECTION\n2\nOBJECTS\n0\nX\n" + blank_spaced + "1x\nA\n",
       kNoLimit},
      {"over the limit in the body", whole, 900},
      {"over the limit after the body", whole, 2000},
      {"a value longer than a part", head + "0\nTEXT\n1\n" + std::string(5000, 'w') + "\n" + many, kNoLimit},
      {"no groups", "\n\n  \n\n", kNoLimit},
      {"groups after EOF", "0\nA\n0\nEOF\n0\nB\n", kNoLimit},
      // Records named like a section's start inside a body, two bodies, a
      // body closed by an escaped keyword in the middle of a part.
      {"section records in a body",
       head + many + "0\nSECTION\n2\nENTITIES\n" + many + "0\n\\U+0045NDSEC\n0\nSECTION\n2\nENTITIES\n" +
           many + "0\nENDSEC\n0\nEOF\n",
       kNoLimit},
      {"unended last line", "0\r\nA\r\n0\r\nEOF", kNoLimit},
      {"bad code longer than the error shows", head + many + std::string(60, 'q') + "\nA\n" + many, kNoLimit},
      // No record starts inside the parts: cuts fall on value lines half of
      // the time.
      {"one record of many groups", head + "0\nLWPOLYLINE\n" + one_record + "0\nENDSEC\n0\nEOF\n", kNoLimit},
      {"one record of many groups cut short", head + "0\nLWPOLYLINE\n" + one_record.substr(0, 3001), kNoLimit},
      {"one record of many groups, a bad code in it",
       head + "0\nLWPOLYLINE\n" + one_record.substr(0, 2004) + "x\n" + one_record, kNoLimit},
      {"one record of many groups over the limit", head + "0\nLWPOLYLINE\n" + one_record, 500},
      {"one record of many groups ending on an unended value",
       head + "0\nLWPOLYLINE\n" + one_record.substr(0, one_record.size() - 1), kNoLimit},
      // Bodies that open and close inside parts split again.
      {"bodies of one record each",
       head + "0\nLWPOLYLINE\n" + one_record + "0\nENDSEC\n0\nSECTION\n2\nOBJECTS\n0\nX\n" +
           one_record.substr(0, 1001) + "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nLWPOLYLINE\n" + one_record +
           "0\nENDSEC\n0\nEOF\n",
       kNoLimit},
  };
  // Windows of 4 and of 16 parts: a part split again may follow another one
  // and be followed by more.
  for (const int threads : {4, 16})
    for (const auto& c : cases)
      for (const std::size_t part_bytes : {1, 13, 64, 1000})
        expect_parted_read_is_serial(c.file, part_bytes, c.limit, c.label, threads);
}

// A part that ends on a code line whose value the next part holds is split
// again from that line alone: the window's later parts are not split again.
// Before, each such cut started the whole window again, so one record of
// many groups was split about as many times over as a window has parts: a
// window of 1024 parts makes that plain.
TEST(ReadDxfTagsDeferring, InPartsOneHugeRecordTakesLinearTime) {
  const std::string head = "0\nSECTION\n2\nENTITIES\n0\nLWPOLYLINE\n";
  const std::string file = head + vertex_groups(300'000) + "0\nENDSEC\n0\nEOF\n";
  // Counts the groups only, so the time is the tokenizer's.
  struct CountingSink final : DxfBodySink {
    std::size_t groups = 0;
    void batch(std::span<const DxfRawGroup> batch) override { groups += batch.size(); }
    void end_body(std::uint64_t) override {}
  } sink;
  tbb::task_arena arena(1024);
  const auto start = std::chrono::steady_clock::now();
  auto read = arena.execute([&] { return read_dxf_tags_deferring(file, kNoLimit, "ENTITIES", sink, 0, 4096); });
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ASSERT_TRUE(read.ok()) << read.error().fmt();
  EXPECT_EQ(sink.groups, 600'001u);
  EXPECT_LT(seconds, 2.0);
}

}  // namespace
}  // namespace vorn::dxf
