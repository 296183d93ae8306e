// AC1009 table records as stored and as group pairs.
#include <gtest/gtest.h>

#include "io/dwg/r12/tables.h"

namespace kestrand {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Doubles come out without an exponent at either extreme: 1e21 is written as 22 digits and 1e-7 as
// 0.0000001. A whole number has no decimal point, and negative zero keeps its sign.
TEST(R12Tables, PairTexts) {
  R12PairList list;
  list.push_byte(70, 0);
  list.push_byte(70, 255);
  list.push_i16(71, -32768);
  list.push_i32(90, -1);
  list.push_double(40, 100.0);
  list.push_double(40, 0.1);
  list.push_double(40, 1e21);
  list.push_double(40, 1e-7);
  list.push_double(40, -0.0);
  // This call takes no code; the pair is stored under group 6, which the last check reads back.
  list.push_linetype_name("DASHED");
  const char* expected[] = {"0", "255", "-32768", "-1", "100", "0.1", "1000000000000000000000", "0.0000001", "-0",
                            "DASHED"};
  ASSERT_EQ(list.size(), std::size(expected));
  for (std::size_t i = 0; i < list.size(); ++i) EXPECT_EQ(list[i].value, expected[i]) << i;
  EXPECT_EQ(list.back().code, 6);
}

TEST(R12Tables, StoredFieldsRead) {
  const Bytes four(4, 0);
  R12TableRecordReader short_record(four, CodePage::windows_1252());
  // A double needs eight bytes and the record has four. The failed read must leave the position at
  // 0.
  EXPECT_EQ(short_record.read_f64().error().text(), "Truncated AC1009 table record");
  EXPECT_EQ(short_record.position(), 0u);
  // A width that would carry the end position past 64 bits is refused as
  // such, not wrapped round to a small in-range field.
  EXPECT_TRUE(short_record.read_u8().ok());
  // The one-byte read above matters: from position 1 a width of 2^64 - 1 ends at 2^64, which wraps
  // to 0, while from position 0 the sum would still fit.
  EXPECT_EQ(short_record.read_fixed_string(~std::uint64_t{0}).error().text(), "AC1009 table offset overflow");
  EXPECT_EQ(short_record.position(), 1u);

  Bytes name(32, 0);
  name[0] = 'A';
  name[1] = 'B';
  name[2] = 'C';
  R12TableRecordReader reader(name, CodePage::windows_1252());
  EXPECT_EQ(reader.read_fixed_string(32).value(), "ABC");
  // A name that fills its field has no closing NUL, so the width alone ends it.
  const Bytes letters(32, 'Z');
  R12TableRecordReader full(letters, CodePage::windows_1252());
  EXPECT_EQ(full.read_fixed_string(32).value(), std::string(32, 'Z'));

  // Leading byte-order-mark bytes of a stored name are text of the code page,
  // not a switch to another encoding.
  const Bytes marked = {0xEF, 0xBB, 0xBF, 'A', 0, 0, 0, 0};
  // In Windows-1252 these three bytes are three separate characters, each two bytes long in UTF-8.
  // In UTF-8 they form one character, which stays in the text.
  R12TableRecordReader western(marked, CodePage::windows_1252());
  EXPECT_EQ(western.read_fixed_string(8).value(), "\xC3\xAF\xC2\xBB\xC2\xBF" "A");
  R12TableRecordReader unicode(marked, CodePage::of(TextEncoding::Utf8));
  EXPECT_EQ(unicode.read_fixed_string(8).value(), "\xEF\xBB\xBF" "A");
  // A \U+XXXX escape in a stored name stands for its character.
  const std::string escaped = "A\\U+00E9";
  Bytes escaped_field(escaped.begin(), escaped.end());
  escaped_field.resize(16, 0);
  R12TableRecordReader escapes(escaped_field, CodePage::windows_1252());
  EXPECT_EQ(escapes.read_fixed_string(16).value(), "A\xC3\xA9");

  // Doubles are stored low byte first, so bytes 6 and 7 hold the sign, the exponent and the top of
  // the fraction: 0x3FF0 gives 1.0, 0x7FF0 infinity.
  Bytes numbers(16, 0);
  numbers[6] = 0xF0;
  numbers[7] = 0x3F;  // 1.0 (radians)
  numbers[14] = 0xF0;
  numbers[15] = 0x7F;  // infinity
  R12TableRecordReader values(numbers, CodePage::windows_1252());
  R12PairList list;
  EXPECT_TRUE(values.push_angle_degrees(list, 50).ok());
  EXPECT_EQ(list[0].value, r12_number_text(57.29577951308232));
  // The angle used up the first eight bytes, so this run meets the infinity at once.
  EXPECT_EQ(values.push_doubles(list, 10, 2).error().text(), "Non-finite AC1009 table number");

  // A failing value stops the run; the values before it stay pushed.
  R12TableRecordReader run(numbers, CodePage::windows_1252());
  R12PairList partial;
  EXPECT_EQ(run.push_doubles(partial, 10, 2).error().text(), "Non-finite AC1009 table number");
  ASSERT_EQ(partial.size(), 1u);
  EXPECT_EQ(partial[0].code, 10);
  EXPECT_EQ(partial[0].value, "1");

  // A point: 1, 2 and 3 under the first code and every tenth after it.
  Bytes point(24, 0);
  point[6] = 0xF0;
  point[7] = 0x3F;  // 1.0
  point[15] = 0x40;  // 2.0
  point[22] = 0x08;
  point[23] = 0x40;  // 3.0
  R12TableRecordReader coordinates(point, CodePage::windows_1252());
  R12PairList pushed;
  ASSERT_TRUE(coordinates.push_doubles(pushed, 10, 3).ok());
  ASSERT_EQ(pushed.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    // The codes are 10, 20 and 30.
    EXPECT_EQ(pushed[i].code, static_cast<std::int32_t>(10 + 10 * i)) << i;
    EXPECT_EQ(pushed[i].value, std::to_string(i + 1)) << i;
  }
}

TEST(R12Tables, StoredFieldsWritten) {
  R12TableRecordWriter writer(CodePage::windows_1252());
  EXPECT_TRUE(writer.write_fixed_string("ABCD", 4).ok());
  // A refused string adds no bytes, not even the part that would fit; the check of the bytes below
  // relies on this.
  EXPECT_EQ(writer.write_fixed_string("ABCDE", 4).error().text(), "AC1009 table string exceeds 4 encoded bytes: ABCDE");
  EXPECT_EQ(writer.write_fixed_string(std::string("A\0B", 3), 8).error().text(), "Embedded NUL in AC1009 table string");
  EXPECT_EQ(writer.bytes(), (Bytes{'A', 'B', 'C', 'D'}));

  // Spaces around a number are ignored and text that is no number counts as 0, but 1e400 is beyond
  // the range of a double and is an error, not a reason to use the default.
  const R12PairList pairs = {{50, " 90 "}, {51, "x"}, {40, "1e400"}, {10, "3"}};
  R12TableRecordWriter angles(CodePage::windows_1252());
  EXPECT_TRUE(angles.write_angle_pair(pairs, 50).ok());
  EXPECT_TRUE(angles.write_angle_pair(pairs, 51).ok());
  R12TableRecordReader back(angles.bytes(), CodePage::windows_1252());
  EXPECT_EQ(back.read_f64().value(), 90 * 0.017453292519943295);
  EXPECT_EQ(back.read_f64().value(), 0.0);
  EXPECT_EQ(angles.write_double_pair(pairs, 40, 1.0).error().text(), "Non-finite AC1009 table number");

  R12TableRecordWriter point(CodePage::windows_1252());
  // Only group 10 is present, so x is 3 from the pair and y, group 20, falls back to 8; the 7 goes
  // unused.
  const double defaults[] = {7.0, 8.0};
  EXPECT_TRUE(point.write_point_pairs(pairs, 10, defaults).ok());
  R12TableRecordReader point_back(point.bytes(), CodePage::windows_1252());
  EXPECT_EQ(point_back.read_f64().value(), 3.0);
  EXPECT_EQ(point_back.read_f64().value(), 8.0);
}

// The index is both input and output: the search starts there, and a hit leaves it one past the
// pair found, here 2 for a match at index 1. It is therefore reset before each call. A flag of "0"
// with spaces around it is no match, yet "00" is, so the text decides and not its numeric value.
TEST(R12Tables, ComplexLinetypeElements) {
  std::size_t at = 0;
  EXPECT_FALSE(find_complex_linetype_element({{74, " 0 "}}, at));
  at = 0;
  EXPECT_TRUE(find_complex_linetype_element({{49, "1"}, {74, "2"}}, at));
  EXPECT_EQ(at, 2u);
  at = 0;
  EXPECT_TRUE(find_complex_linetype_element({{74, "00"}}, at));
  at = 0;
  EXPECT_FALSE(find_complex_linetype_element({{49, "1"}}, at));
}

}  // namespace
}  // namespace kestrand
