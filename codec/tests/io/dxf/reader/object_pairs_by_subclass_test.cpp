// The look-ups of a record collected by subclass marker: each takes the last
// value of its code under the marker, with the defaults of a missing or
// unparsable text.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "io/dxf/reader/section_reader/object_pairs_by_subclass.h"

namespace kestrand {
namespace {

// Adds the pairs in list order under one marker. The order counts, as the last pair of a code
// wins.
PairsBySubclass collected_under(std::string_view marker, const std::vector<std::pair<int, std::string>>& pairs) {
  PairsBySubclass out;
  for (const auto& [code, text] : pairs) out.add(std::string(marker), code, text);
  return out;
}

TEST(ObjectPairsBySubclass, SixteenBitValuesKeepTheirWholeRange) {
  struct Case {
    const char* text;
    std::optional<std::int16_t> value;
  };
  // 32767 and -32768 are the ends of the range; one step beyond either gives no value instead of
  // wrapping round.
  for (const Case& c : {Case{"32767", 32767}, Case{"-32768", -32768}, Case{"300", 300}, Case{"32768", std::nullopt},
                        Case{"-32769", std::nullopt}}) {
    EXPECT_EQ(collected_int16(c.text), c.value) << c.text;
  }
}

TEST(ObjectPairsBySubclass, LastValueLookUps) {
  const PairsBySubclass pairs = collected_under(
      "M", {{90, "1"}, {90, " 42 "}, {91, "2147483648"}, {92, "+"}, {93, "-7"}, {300, " keep "}, {300, " last "},
            {95, " 9 "}, {330, " 1F "}, {331, "XYZ"}, {40, " nan "}, {41, "2.5e1"}});
  struct IntCase {
    int code;
    std::int32_t value;
  };
  // 90 takes its second value, 42. 2147483648 is one past the largest 32-bit value, 92 has a sign
  // without digits and 94 is absent, so these give 0.
  for (const IntCase& c : {IntCase{90, 42}, IntCase{91, 0}, IntCase{92, 0}, IntCase{93, -7}, IntCase{94, 0}}) {
    EXPECT_EQ(pairs.last_int32("M", c.code), c.value) << c.code;
  }
  EXPECT_EQ(pairs.last_int32("m", 90), 0) << "markers compare exactly";
  EXPECT_EQ(pairs.last_string("M", 300), " last ") << "text codes stay as read";
  EXPECT_EQ(pairs.last_string("M", 95), "9") << "other codes are trimmed as values gives them";
  EXPECT_EQ(pairs.values("M", 90), (std::vector<std::string_view>{"1", "42"}));
  EXPECT_EQ(pairs.last_handle("M", 330), 0x1Fu);
  EXPECT_EQ(pairs.last_handle("M", 331), 0u);
  // A NaN is unequal to itself, so equality could not check it.
  EXPECT_TRUE(std::isnan(pairs.last_double("M", 40)));
  EXPECT_EQ(pairs.last_double("M", 41), 25.0);
  EXPECT_EQ(pairs.last_double("M", 42), 0.0);
}

TEST(ObjectPairsBySubclass, VectorFallsBackOnlyWhenTheCodeIsAbsent) {
  // The 141 is present but unparsable, so y becomes 0 and the 150 is not consulted; 142 is absent,
  // so z takes 160.
  const PairsBySubclass bad_141 = collected_under("M", {{140, "1"}, {141, "x"}, {150, "2.5"}, {160, "3"}});
  EXPECT_EQ(bad_141.vector_140("M"), (Vector3{1.0, 0.0, 3.0}));
  // Here 141 is absent and y takes 150, while 142 wins over 160.
  const PairsBySubclass fallback = collected_under("M", {{150, "2.5"}, {142, "4"}, {160, "3"}});
  EXPECT_EQ(fallback.vector_140("M"), (Vector3{0.0, 2.5, 4.0}));
}

}  // namespace
}  // namespace kestrand
