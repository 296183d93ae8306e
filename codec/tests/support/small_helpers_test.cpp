// The strict integer parse, the hexadecimal byte parse, the plain INSERT, the
// four-point transform and the ACIS transform keywords.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "core/four_point_transform.h"
#include "core/record_fields.h"
#include "entities/new_insert.h"
#include "support/acis_keywords.h"
#include "support/hex_byte.h"
#include "support/strict_int.h"

namespace kestrand {
namespace {

struct IntCase {
  const char* text;
  std::variant<std::int32_t, IntParseFailure> expected;
};

TEST(SmallHelpers, ParseInt32Strict) {
  const IntCase cases[] = {
      {"12", 12},
      {" 12", IntParseFailure::InvalidDigit},
      {"12 ", IntParseFailure::InvalidDigit},
      {"+0", 0},
      {"-0", 0},
      {"-12", -12},
      {"-2147483648", std::numeric_limits<std::int32_t>::min()},
      {"2147483647", std::numeric_limits<std::int32_t>::max()},
      {"+2147483647", std::numeric_limits<std::int32_t>::max()},
      {"2147483648", IntParseFailure::PositiveOverflow},
      {"-2147483649", IntParseFailure::NegativeOverflow},
      {"99999999999999999999", IntParseFailure::PositiveOverflow},
      {"", IntParseFailure::Empty},
      {"+", IntParseFailure::InvalidDigit},
      {"-", IntParseFailure::InvalidDigit},
      {"1e3", IntParseFailure::InvalidDigit},
      {"--1", IntParseFailure::InvalidDigit},
      {"0x10", IntParseFailure::InvalidDigit},
  };
  for (const IntCase& c : cases) {
    EXPECT_EQ(parse_int32_strict(c.text), c.expected) << '"' << c.text << '"';
  }
}

struct HexCase {
  const char* text;
  std::size_t position;
  std::optional<std::uint8_t> expected;
};

TEST(SmallHelpers, HexByteAt) {
  const HexCase cases[] = {
      {"4A7", 0, 0x4A},  {"4A7", 2, 0x07},         {"4A7", 3, 0x00},         {"ff", 0, 0xFF},
      {"G1", 0, std::nullopt}, {"+F", 0, 0x0F}, {"-1", 0, std::nullopt}, {"+", 0, std::nullopt},
      {"-", 0, std::nullopt},  {"1-", 0, std::nullopt}, {"\xC3\xA9", 0, std::nullopt},
  };
  for (const HexCase& c : cases) {
    EXPECT_EQ(hex_byte_at(c.text, c.position), c.expected) << '"' << c.text << "\" at " << c.position;
  }
  // A binary item's text decoded as its reader does it: ABC gives AB, 0C.
  std::vector<std::uint8_t> bytes;
  const std::string_view text = "ABC";
  for (std::size_t i = 0; i < text.size(); i += 2) {
    if (auto b = hex_byte_at(text, i)) bytes.push_back(*b);
  }
  EXPECT_EQ(bytes, (std::vector<std::uint8_t>{0xAB, 0x0C}));
}

TEST(SmallHelpers, NewInsert) {
  const Insert insert = new_insert("B1", Vector3{1.0, 2.0, 3.0});
  EXPECT_EQ(insert.block_name, "B1");
  EXPECT_EQ(insert.insertion_point, (Vector3{1.0, 2.0, 3.0}));
  EXPECT_EQ(insert.scale_factors, (Vector3{1.0, 1.0, 1.0}));
  EXPECT_EQ(insert.rotation, 0.0);
  EXPECT_EQ(insert.normal, (Vector3{0.0, 0.0, 1.0}));
  EXPECT_EQ(insert.column_count, 1);
  EXPECT_EQ(insert.row_count, 1);
  EXPECT_EQ(insert.column_spacing, 0.0);
  EXPECT_EQ(insert.row_spacing, 0.0);
  EXPECT_TRUE(insert.attributes.empty());
  EXPECT_FALSE(insert.is_multiple());
  EXPECT_FALSE(insert.seqend_handle.has_value());
}

TEST(SmallHelpers, TransformFourPoints) {
  const std::array<Vector3, 4> points{Vector3{0, 0, 0}, Vector3{1, 0, 0}, Vector3{1, 1, 0}, Vector3{0, 1, 2}};
  EXPECT_EQ(transform_four_points(points, Matrix4::identity()), points);

  Matrix4 shift = Matrix4::translation(Vector3{10, 20, 30});
  const auto moved = transform_four_points(points, shift);
  EXPECT_EQ(moved[3], (Vector3{10, 21, 32}));

  // A fourth row that gives w = 0 leaves the divide out.
  Matrix4 flat = Matrix4::translation(Vector3{1, 1, 1});
  flat.m[15] = 0.0;
  const auto kept = transform_four_points(points, flat);
  EXPECT_EQ(kept[0], (Vector3{1, 1, 1}));
  // A real perspective divide: w = 2 everywhere.
  Matrix4 half;
  half.m[15] = 2.0;
  EXPECT_EQ(transform_four_points(points, half)[3], (Vector3{0, 0.5, 1}));
  // The last row weighs x, y and z by their own columns: w = 1 + x + 3y + 5z,
  // so (0, 1, 2) has w = 14 and (1, 1, 0) has w = 5.
  Matrix4 tilted;
  tilted.m[12] = 1.0;
  tilted.m[13] = 3.0;
  tilted.m[14] = 5.0;
  const auto divided = transform_four_points(points, tilted);
  EXPECT_EQ(divided[3], (Vector3{0, 1.0 / 14.0, 2.0 / 14.0}));
  EXPECT_EQ(divided[2], (Vector3{1.0 / 5.0, 1.0 / 5.0, 0}));
  // Only a divisor below 1e-10 counts as 1: w = 1e-8 still divides.
  Matrix4 tiny;
  tiny.m[15] = 1e-8;
  EXPECT_EQ(transform_four_points(points, tiny)[1], (Vector3{1.0 / 1e-8, 0, 0}));
}

// A list's count goes out as its size, cut to what the count field holds.
TEST(SmallHelpers, WrittenListCounts) {
  struct Case {
    std::size_t size;
    std::uint32_t limit;
    std::int32_t count;
  };
  const Case cases[] = {{0, 32767, 0},          {5, 32767, 5},          {32767, 32767, 32767},
                        {32768, 32767, 32767},  {40000, 32767, 32767},  {70000, 0x7FFFFFFF, 70000},
                        {std::size_t{1} << 33, 0x7FFFFFFF, 0x7FFFFFFF}};
  for (const Case& c : cases) EXPECT_EQ(record_fields::written_count(c.size, c.limit), c.count) << c.size;
}

TEST(SmallHelpers, AcisTransformKeywords) {
  const auto tokens = acis_transform_keywords("rotate", "no_reflect", "shear");
  ASSERT_EQ(tokens.size(), 3u);
  EXPECT_EQ(tokens[0].kind, AcisToken::Kind::Keyword);
  EXPECT_EQ(tokens[0].text, "rotate");
  EXPECT_EQ(tokens[1].text, "no_reflect");
  EXPECT_EQ(tokens[2].text, "shear");
}

}  // namespace
}  // namespace kestrand
