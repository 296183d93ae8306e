// Single-token accessors, the placement transform and the reference points of
// ACIS payloads, and the rewriting of the codec's own SAB.
#include <gtest/gtest.h>

#include <bit>
#include <limits>
#include <string>

#include "support/acis_model.h"
#include "support/acis_sab.h"
#include "support/acis_sat.h"

namespace kestrand {
namespace {

// Gives the lowest `size` bytes of v, least significant first: (0xFFFE, 2) yields FE FF. Higher
// bytes are dropped without notice, and size must not exceed 8, because a shift by 64 or more bits
// is undefined.
std::vector<std::uint8_t> le_bytes(std::uint64_t v, std::size_t size) {
  std::vector<std::uint8_t> out;
  for (std::size_t i = 0; i < size; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  return out;
}

// Runs each token through three accessors, where an empty optional means that the token has no
// such reading. A real has an integer reading only when it is integral and its magnitude is at
// most 2^63, so 2.5 and 1e19 keep just their number.
TEST(AcisTokens, IntegerNumericAndTextAccessors) {
  struct Case {
    const char* what;
    AcisToken token;
    std::optional<std::int64_t> integer;
    std::optional<double> number;
    std::optional<std::string> text;
  };
  // Raw payloads are little-endian and signed, so FF in type 2 reads as -1 and FE FF in type 3 as
  // -2. Text types carry a length prefix: one byte in type 7, two in type 8. The sub-type marks
  // have empty payloads and still read as braces, while a counted string gives no text here
  // although a keyword does.
  const Case cases[] = {
      {"integral real", AcisToken::real_value(3.0), 3, 3.0, std::nullopt},
      {"fractional real", AcisToken::real_value(2.5), std::nullopt, 2.5, std::nullopt},
      {"huge real", AcisToken::real_value(1e19), std::nullopt, 1e19, std::nullopt},
      // Magnitude 2^63 is still integral: the positive end saturates, the negative one fits exactly.
      {"real 2^63", AcisToken::real_value(9223372036854775808.0), std::numeric_limits<std::int64_t>::max(),
       9223372036854775808.0, std::nullopt},
      {"real -2^63", AcisToken::real_value(-9223372036854775808.0), std::numeric_limits<std::int64_t>::min(),
       -9223372036854775808.0, std::nullopt},
      {"integer", AcisToken::integer_value(-7), -7, -7.0, std::nullopt},
      {"signed char", AcisToken::raw(2, {0xFF}), -1, -1.0, std::nullopt},
      {"short", AcisToken::raw(3, le_bytes(0xFFFE, 2)), -2, -2.0, std::nullopt},
      {"long of 3 bytes", AcisToken::raw(4, {1, 2, 3}), std::nullopt, std::nullopt, std::nullopt},
      // Every numeric type needs its exact byte length.
      {"char of 2 bytes", AcisToken::raw(2, {1, 2}), std::nullopt, std::nullopt, std::nullopt},
      {"short of 1 byte", AcisToken::raw(3, {1}), std::nullopt, std::nullopt, std::nullopt},
      {"float of 8 bytes", AcisToken::raw(5, le_bytes(std::bit_cast<std::uint64_t>(4.0), 8)), std::nullopt,
       std::nullopt, std::nullopt},
      {"double of 4 bytes", AcisToken::raw(6, le_bytes(std::bit_cast<std::uint32_t>(4.0f), 4)), std::nullopt,
       std::nullopt, std::nullopt},
      {"64-bit of 4 bytes", AcisToken::raw(23, le_bytes(5, 4)), std::nullopt, std::nullopt, std::nullopt},
      {"float 2.0", AcisToken::raw(5, le_bytes(std::bit_cast<std::uint32_t>(2.0f), 4)), 2, 2.0, std::nullopt},
      {"enumeration", AcisToken::raw(21, le_bytes(5, 4)), 5, 5.0, std::nullopt},
      {"double 4.0", AcisToken::raw(6, le_bytes(std::bit_cast<std::uint64_t>(4.0), 8)), 4, 4.0, std::nullopt},
      {"float 0.5", AcisToken::raw(5, le_bytes(std::bit_cast<std::uint32_t>(0.5f), 4)), std::nullopt, 0.5,
       std::nullopt},
      {"64-bit", AcisToken::raw(23, le_bytes(1ull << 40, 8)), std::int64_t{1} << 40, 1099511627776.0, std::nullopt},
      {"string type 7", AcisToken::raw(7, {3, 'a', 'b', 'c'}), std::nullopt, std::nullopt, "abc"},
      {"string type 8", AcisToken::raw(8, {2, 0, 'h', 'i'}), std::nullopt, std::nullopt, "hi"},
      {"bad UTF-8", AcisToken::raw(13, {1, 0xFF}), std::nullopt, std::nullopt, std::nullopt},
      {"sub-type start", AcisToken::raw(15, {}), std::nullopt, std::nullopt, "{"},
      {"sub-type end", AcisToken::raw(16, {}), std::nullopt, std::nullopt, "}"},
      {"counted string", AcisToken::counted_string("abc"), std::nullopt, std::nullopt, std::nullopt},
      {"keyword", AcisToken::keyword("forward"), std::nullopt, std::nullopt, "forward"},
      {"pointer", AcisToken::pointer(4), std::nullopt, std::nullopt, std::nullopt},
      {"position", AcisToken::position(1, 2, 3), std::nullopt, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sab_value_as_integer(c.token), c.integer) << c.what;
    EXPECT_EQ(sab_value_is_numeric(c.token), c.number) << c.what;
    // The view is copied into a string so that it can be compared with the expected optional; the
    // token it came from lives on in the table.
    const std::optional<std::string_view> text = sab_value_as_str(c.token);
    EXPECT_EQ(text ? std::optional<std::string>(std::string(*text)) : std::nullopt, c.text) << c.what;
  }
}

// Builds a model with the transform as its second record. The body has no tokens, so nothing
// points at the transform and the reader must find it without following a reference.
AcisModel model_with_transform(std::vector<AcisToken> tokens) {
  AcisModel model;
  AcisRecord body;
  body.type_name = "body";
  AcisRecord transform;
  transform.type_name = "transform";
  transform.tokens = std::move(tokens);
  model.records = {body, transform};
  return model;
}

// The leading null pointer stands where a record's attribute pointer would be and must not count
// as a number. The reals then run 1, 2, 3 and so on, so each value tells its own place in the
// transform.
std::vector<AcisToken> reals(int count) {
  std::vector<AcisToken> out{AcisToken::pointer(-1)};
  for (int i = 1; i <= count; ++i) out.push_back(AcisToken::real_value(i));
  return out;
}

TEST(AcisTokens, LogicalValuesAndOneLetterFlags) {
  struct Case {
    const char* what;
    AcisToken token;
    bool logical;
  };
  // What counts is a payload of exactly one byte after the prefix, holding T, F or I. The prefix
  // takes one byte in types 7, 13 and 14, two in type 8 and four in types 9 and 18. Its value is
  // not read: {9, 'T'} passes, whereas {'I', 'I'} in type 8 is all prefix and leaves no letter.
  const Case cases[] = {
      {"word T", AcisToken::word("T"), true},
      {"word t", AcisToken::word("t"), false},
      {"word TF", AcisToken::word("TF"), false},
      {"enumeration word F", AcisToken::keyword("F"), true},
      {"enumeration word I", AcisToken::keyword("I"), true},
      {"true", AcisToken::logical(true), true},
      {"false", AcisToken::logical(false), true},
      {"SAB 1-byte text I", AcisToken::raw(7, {1, 'I'}), true},
      {"SAB 2-byte text F", AcisToken::raw(8, {1, 0, 'F'}), true},
      {"SAB 4-byte text T", AcisToken::raw(9, {1, 0, 0, 0, 'T'}), true},
      {"SAB identifier T", AcisToken::raw(13, {1, 'T'}), true},
      {"SAB sub-identifier I", AcisToken::raw(14, {1, 'I'}), true},
      {"SAB long text F", AcisToken::raw(18, {1, 0, 0, 0, 'F'}), true},
      {"SAB text length not consulted", AcisToken::raw(7, {9, 'T'}), true},
      {"SAB 2-byte text whose prefix ends in I", AcisToken::raw(8, {'I', 'I'}), false},
      {"SAB text of two letters", AcisToken::raw(7, {2, 'T', 'F'}), false},
      {"SAB opening bracket", AcisToken::raw(15, {}), false},
      {"SAB closing bracket", AcisToken::raw(16, {}), false},
      {"SAB byte-sized number", AcisToken::raw(2, {'T'}), false},
      {"SAB true", AcisToken::raw(11, {}), false},
      {"integer 1", AcisToken::integer_value(1), false},
      {"counted string F", AcisToken::counted_string("F"), false},
      {"pointer", AcisToken::pointer(0), false},
      {"real", AcisToken::real_value(1.0), false},
      {"position", AcisToken::position(0, 0, 0), false},
      {"terminator", AcisToken::terminator(), false},
  };
  for (const Case& c : cases) EXPECT_EQ(acis_token_is_logical(c.token), c.logical) << c.what;
}

// Anything short of thirteen numbers yields the identity, the same result as a model with no
// records, so a caller can't tell the two apart. In the last case ten numbers precede the x; if
// reading went on after it, 11, 12 and 13 would complete the set.
TEST(AcisTransformRecord, NeedsThirteenNumbersInAnyTokenForm) {
  const AcisTransform identity;
  EXPECT_EQ(read_acis_transform(model_with_transform(reals(12))), identity);
  EXPECT_EQ(read_acis_transform(AcisModel{}), identity);

  // Numbers 1 to 9 fill the matrix, 10 to 12 the translation and 13 the scale; the fourteenth is
  // ignored.
  const AcisTransform fourteen = read_acis_transform(model_with_transform(reals(14)));
  EXPECT_EQ(fourteen.a, (std::array<double, 9>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(fourteen.translation, Vector3(10, 11, 12));
  EXPECT_EQ(fourteen.scale, 13.0);

  // The same thirteen numbers in one counted string, and split over a
  // position, a two-double value and a 1-byte-prefixed string.
  const AcisTransform text = read_acis_transform(
      model_with_transform({AcisToken::counted_string("1 2 3\t4 5 6\n7 8 9 10 11 12 13 14")}));
  EXPECT_EQ(text, fourteen);
  // Sixteen bytes holding 4.0 and 5.0, so one token supplies two numbers. Together with the
  // position's three and the string's eight that makes thirteen.
  std::vector<std::uint8_t> two = le_bytes(std::bit_cast<std::uint64_t>(4.0), 8);
  const std::vector<std::uint8_t> five = le_bytes(std::bit_cast<std::uint64_t>(5.0), 8);
  two.insert(two.end(), five.begin(), five.end());
  const std::string rest = "6 7 8 9 10 11 12 13";
  // The prefix is a single byte, so the text may not be longer than 255 characters; here it has
  // 19.
  std::vector<std::uint8_t> str{static_cast<std::uint8_t>(rest.size())};
  str.insert(str.end(), rest.begin(), rest.end());
  EXPECT_EQ(read_acis_transform(model_with_transform(
                {AcisToken::position(1, 2, 3), AcisToken::raw(22, two), AcisToken::raw(7, str)})),
            fourteen);
  // Reading stops at the first piece of text that is not a number.
  EXPECT_EQ(read_acis_transform(model_with_transform(
                {AcisToken::counted_string("1 2 3 4 5 6 7 8 9 10 x 11 12 13"), AcisToken::real_value(99)})),
            identity);
}

TEST(AcisReferencePoints, PlacementAndVertexCentre) {
  // One point at (1, 2, 3) under A = identity, t = (10, 0, 0), s = 2, in SAT
  // form with pointer, -1, -1, pointer before its reals.
  AcisData data;
  // Each @ number is the length of the string after it (24 for the date line) and must be changed
  // along with the text. Records count from 0, so the body's $2 names the transform. Its integer
  // -1 is not part of the matrix, which starts at the 1 that follows.
  data.sat_text =
      "700 0 1 0\n@8 kestrand @8 ACIS 7.0 @24 Thu Jan 01 00:00:00 2023\n1 1e-06 1e-10\n"
      "body $-1 -1 $-1 $-1 $-1 $2 #\n"
      "point $-1 -1 -1 $-1 1 2 3 #\n"
      "transform $-1 -1 1 0 0 0 1 0 0 0 1 10 0 0 2 no_rotate no_reflect no_shear #\n";
  // The point is scaled, then moved: 2 * (1, 2, 3) + (10, 0, 0) = (12, 4, 6). The unchecked call
  // below returns the translation alone.
  EXPECT_EQ(load_acis_model_checked(data), Vector3(12, 4, 6));
  EXPECT_EQ(load_acis_model(data), Vector3(10, 0, 0));

  // Two points: the centre of their box.
  data.sat_text =
      "700 0 1 0\n@8 kestrand @8 ACIS 7.0 @24 Thu Jan 01 00:00:00 2023\n1 1e-06 1e-10\n"
      "point $-1 -1 $-1 0 0 0 #\npoint $-1 -1 $-1 4 -2 8 #\n";
  // Without a transform the coordinates count as they are: the box from (0, -2, 0) to (4, 0, 8)
  // has its centre at (2, -1, 4).
  EXPECT_EQ(load_acis_model_checked(data), Vector3(2, -1, 4));
  EXPECT_FALSE(load_acis_model(data));  // no transform record

  // The binary flag picks the SAB form, which is empty here.
  data.is_binary = true;
  // sat_text still holds the two valid points, so an empty result shows that the text is not used
  // as a fallback.
  EXPECT_FALSE(load_acis_model_checked(data));
  EXPECT_FALSE(parse_acis_data_for_transform(data));
  data.is_binary = false;
  data.sat_text = "not acis";
  EXPECT_FALSE(load_acis_model_checked(data));
}

TEST(AcisOwnSab, OnlyTheCodecsOwnBytesAreRewritten) {
  AcisModel model;
  AcisRecord body;
  body.type_name = "body";
  body.tokens = {AcisToken::pointer(-1), AcisToken::integer_value(-1), AcisToken::pointer(-1)};
  model.records = {body};
  model.header.body_count = 1;
  // Reference bytes for the checks below, which rely on the writer giving the same output for the
  // same model.
  const std::vector<std::uint8_t> own = write_sab(model);
  ASSERT_GT(own.size(), 41u);
  // Byte 31 is the tag of a text with a one-byte length, and byte 32 is that length, 8, as in
  // "kestrand". The letters therefore fill bytes 33 to 40.
  ASSERT_EQ(own[31], 7);
  ASSERT_EQ(own[32], 8);

  AcisData data;
  data.sab_data = own;
  // The expected side dereferences the parse result, so the writer's output has to be readable by
  // parse_sab.
  EXPECT_EQ(normalize_own_sab(data), write_sab(parse_sab(own)->model));
  // The own bytes are written anew: a byte after the end marker, which the
  // reader never gets to, is gone from the rewritten copy.
  data.sab_data.push_back(0xEE);
  EXPECT_EQ(normalize_own_sab(data), own);

  // The first name has the right length but a different last letter; the second begins with the
  // whole own name and is one longer. Comparing only the length or only the first eight letters
  // would accept one of them.
  for (const std::string product : {"kestrane", "kestrand9"}) {
    AcisModel foreign = model;
    foreign.header.product_id = product;
    data.sab_data = write_sab(foreign);
    data.sab_data.push_back(0xEE);  // would not survive a rewrite
    EXPECT_EQ(normalize_own_sab(data), data.sab_data) << product;
  }
  // Keeps bytes 0 to 39 and so cuts off the last letter of the product name. Input too short to be
  // recognised comes back unchanged.
  data.sab_data.assign(own.begin(), own.begin() + 40);
  EXPECT_EQ(normalize_own_sab(data), data.sab_data);
}

}  // namespace
}  // namespace kestrand
