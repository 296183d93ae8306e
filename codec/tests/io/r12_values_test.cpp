/*
 * Checks the value helpers for R12 records by the exact bytes or numbers they produce. The group
 * helpers look up text pairs by code and append doubles to a record buffer, which the tests decode
 * again; the string and index helpers append bytes or return an error. The last test covers arc
 * sampling and the folding of parallel group lists into columns. Several checks share one buffer,
 * so the expected list follows the order of the calls.
 */
#include "io/r12_values.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <numbers>

namespace kestrand {
namespace {

// Reads the buffer as little-endian doubles; fewer than 8 bytes left at the end are ignored.
std::vector<double> doubles(const std::vector<std::uint8_t>& bytes) {
  std::vector<double> out;
  for (std::size_t i = 0; i + 8 <= bytes.size(); i += 8) {
    std::uint64_t bits = 0;
    // Starts at the last byte, the most significant one, and shifts the others in below it.
    for (int k = 7; k >= 0; --k) bits = (bits << 8) | bytes[i + static_cast<std::size_t>(k)];
    out.push_back(std::bit_cast<double>(bits));
  }
  return out;
}

TEST(R12Values, AnglesAndPoints) {
  R12RecordBuffer buffer;
  r12_group_real(buffer, {}, 50);
  // Blanks around the number are accepted and degrees become radians; a missing or unreadable
  // value gives 0.
  r12_group_real(buffer, {{50, " 90 "}}, 50);
  r12_group_real(buffer, {{50, "abc"}}, 50);
  r12_group_real(buffer, {{50, "1e2"}}, 50);
  EXPECT_EQ(doubles(buffer.bytes), (std::vector<double>{0.0, 90 * 0.017453292519943295, 0.0, 100 * 0.017453292519943295}));
  R12RecordBuffer points;
  // With no pairs this gives 0, 0, 1: the missing third value is 1 for code 210 but 0 for code 10
  // in the next call. The last argument decides whether a third value is written at all.
  r12_group_real_or(points, {}, 210, true);
  r12_group_real_or(points, {{10, "1"}, {20, "2"}}, 10, true);
  r12_group_real_or(points, {{10, "1"}, {20, "2"}}, 10, false);
  EXPECT_EQ(doubles(points.bytes), (std::vector<double>{0, 0, 1, 1, 2, 0, 1, 2}));
}

TEST(R12Values, StringsAndTableIndexes) {
  R12RecordBuffer buffer{{}, CodePage::windows_1252()};
  ASSERT_TRUE(r12_write_string(buffer, "").ok());
  EXPECT_EQ(buffer.bytes, (std::vector<std::uint8_t>{0, 0}));
  buffer.bytes.clear();
  // 65535 is the largest length the two-byte prefix can hold, so both of its bytes are 0xFF.
  ASSERT_TRUE(r12_write_string(buffer, std::string(65535, 'a')).ok());
  EXPECT_EQ(buffer.bytes[0], 0xFF);
  EXPECT_EQ(buffer.bytes[1], 0xFF);
  buffer.bytes.clear();
  const CadResult<void> too_long = r12_write_string(buffer, std::string(65536, 'a'));
  ASSERT_FALSE(too_long.ok());
  EXPECT_EQ(too_long.error().message(), "Invalid file format: R12 string exceeds 65535 bytes");
  EXPECT_TRUE(buffer.bytes.empty());
  ASSERT_TRUE(r12_write_table_index(buffer, 255).ok());
  EXPECT_EQ(buffer.bytes, std::vector<std::uint8_t>{0xFF});
  EXPECT_EQ(r12_write_table_index(buffer, 256).error().message(),
            "Invalid file format: R12 one-byte table index exceeds 255");
}

// Lookups take the first pair of a code; words and exponents are reals.
TEST(R12Values, FirstPairOfACodeAndRealWords) {
  R12RecordBuffer buffer;
  r12_group_real_or(buffer, {{10, "4"}, {10, "5"}, {20, " -2.5e1 "}, {20, "7"}}, 10, false);
  r12_group_real_or(buffer, {{10, "INF"}, {20, "x"}}, 10, false);
  r12_group_real_or(buffer, {{210, ""}, {220, "1"}, {230, "-1"}}, 210, true);
  EXPECT_EQ(doubles(buffer.bytes),
            (std::vector<double>{4, -25, std::numeric_limits<double>::infinity(), 0, 0, 1, -1}));
}

// The length is that of the encoded bytes: characters the code page lacks
// become seven-byte escapes and count as such; a failure appends nothing.
TEST(R12Values, StringLengthIsTheEncodedLength) {
  R12RecordBuffer buffer{{}, CodePage::windows_1252()};
  // The literal is split because the hex escape would otherwise take the following "a" as another
  // digit. The escape's 7 bytes and the letter make the length 8, low byte first.
  ASSERT_TRUE(r12_write_string(buffer, "\xe4\xb8\xad" "a").ok());
  EXPECT_EQ(buffer.bytes, (std::vector<std::uint8_t>{8, 0, '\\', 'U', '+', '4', 'E', '2', 'D', 'a'}));
  // A byte already in the buffer shows that the two failing calls leave earlier content alone.
  buffer.bytes = {0x11};
  std::string wide;
  // 9362 escapes take 65534 bytes and still fit, so 9363 is the smallest count that fails,
  // although the UTF-8 input is far below the limit.
  for (int i = 0; i < 9363; ++i) wide += "\xe4\xb8\xad";  // 28089 UTF-8 bytes, 65541 encoded
  const CadResult<void> too_long = r12_write_string(buffer, wide);
  ASSERT_FALSE(too_long.ok());
  EXPECT_EQ(too_long.error().message(), "Invalid file format: R12 string exceeds 65535 bytes");
  EXPECT_FALSE(r12_write_table_index(buffer, 300).ok());
  EXPECT_EQ(buffer.bytes, std::vector<std::uint8_t>{0x11});
}

TEST(R12Values, ArcSamplesAndLookupColumns) {
  std::vector<Vector3> points;
  // Two steps from 0 to pi with both end indexes included give three points, at 0, pi/2 and pi.
  fold_arc_points(0, std::numbers::pi, 2, {}, {1, 0, 0}, {0, 1, 0}, 0, 2, points);
  ASSERT_EQ(points.size(), 3u);
  EXPECT_NEAR(points[1].y, 1, 1e-15);
  EXPECT_NEAR(points[2].x, -1, 1e-15);
  std::vector<std::pair<double, double>> flat;
  fold_arc_points_f64(0, std::numbers::pi, 2, 1, 1, 2, 0, 2, flat);
  // Centre 1 plus radius 2 at pi/2 gives y = 3.
  EXPECT_NEAR(flat[1].second, 3, 1e-15);
  // An empty range appends nothing; a range starting past 0 keeps its own t.
  std::vector<Vector3> none;
  fold_arc_points(0, 1, 4, {}, {1, 0, 0}, {0, 1, 0}, 3, 2, none);
  EXPECT_TRUE(none.empty());
  std::vector<std::pair<double, double>> tail;
  // Index 4 of 4 between 1 and 3 is 1 + (3 - 1) * 4 / 4 = 3, so the second argument is the end
  // angle and not the sweep.
  fold_arc_points_f64(1, 3, 4, 0, 0, 1, 4, 4, tail);
  ASSERT_EQ(tail.size(), 1u);
  EXPECT_DOUBLE_EQ(tail[0].first, std::cos(3.0));
  // Lists in the order 305, 304, 94, 95, 96, 282, 281.
  std::vector<LookupColumn> columns;
  // The count of 2 sets the number of columns, not the list lengths. Lists that run out leave ""
  // or 0, "x" reads as 0, and a flag is set by any nonzero number such as 2. The last value is too
  // large for 32 bits and leaves its flag false.
  fold_group_pairs({std::vector<std::string_view>{"a", "b"}, {"c"}, {" 7 "}, {"x"}, {"-3"}, {"2", "x"}, {"0", "99999999999"}},
                   2, columns);
  ASSERT_EQ(columns.size(), 2u);
  EXPECT_EQ(columns[0].text305, "a");
  EXPECT_EQ(columns[0].text304, "c");
  EXPECT_EQ(columns[0].value94, 7);
  EXPECT_EQ(columns[0].value95, 0);
  EXPECT_EQ(columns[0].value96, -3);
  EXPECT_TRUE(columns[0].flag282);
  EXPECT_FALSE(columns[0].flag281);
  EXPECT_EQ(columns[1].text305, "b");
  EXPECT_FALSE(columns[1].flag282);
  EXPECT_FALSE(columns[1].flag281);
  EXPECT_EQ(columns[1].text304, "");
  EXPECT_EQ(columns[1].value94, 0);
}

}  // namespace
}  // namespace kestrand
