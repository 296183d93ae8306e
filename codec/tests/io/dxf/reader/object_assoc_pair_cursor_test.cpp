// The pair cursor's typed reads and the indexed look-ups over pairs collected
// by subclass marker: misses exhaust the cursor, parse failures still move it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "io/dxf/reader/section_reader/object_pairs_by_subclass.h"

namespace kestrand {
namespace {

using CursorPairs = std::vector<std::pair<int, std::string>>;

// Files every pair under the one marker in list order, so repeats of a code keep their sequence.
// The cursor steps and the nth look-ups both depend on that order.
PairsBySubclass cursor_pairs_under(std::string_view marker, const CursorPairs& pairs) {
  PairsBySubclass out;
  for (const auto& [code, text] : pairs) out.add(std::string(marker), code, text);
  return out;
}

std::string point_text(const Vector3& p) {
  return std::to_string(p.x) + "," + std::to_string(p.y) + "," + std::to_string(p.z);
}

// One pair list read by several steps that share a single cursor, so each expected text depends on
// where the steps before it left the cursor. Steps and expected texts must be equal in number.
struct CursorCase {
  const char* what;
  CursorPairs pairs;
  // Each step reads once and renders what it read.
  std::vector<std::function<std::string(PairCursor&)>> steps;
  std::vector<std::string> expected;
};

// Returns a step that holds its own copy of the code, so it can be stored in a table and run
// later.
auto int_at(int code) {
  return [code](PairCursor& c) { return std::to_string(c.read_int32(code)); };
}
auto double_at(int code) {
  return [code](PairCursor& c) { return std::to_string(c.read_double(code)); };
}

// In the first case the 40 holding "x" gives 0 but is used up, so the next read of 90 finds 7 and
// not the 3 again. In the second, asking for an absent 70 runs to the end, so the 40 that was
// there can no longer be read.
TEST(ObjectAssocPairCursor, ReadsFollowFileOrderAndMissesExhaust) {
  const std::vector<CursorCase> cases = {
      {"a failed parse moves past its pair",
       {{90, "3"}, {40, "x"}, {90, "7"}},
       {int_at(90), double_at(40), int_at(90)},
       {"3", "0.000000", "7"}},
      {"a miss exhausts the cursor",
       {{90, "1"}, {40, "2.5"}},
       {int_at(70), double_at(40)},
       {"0", "0.000000"}},
      {"point parts are searched one after another",
       {{10, "1"}, {30, "3"}, {20, "2"}},
       {[](PairCursor& c) { return point_text(c.read_point(10)); }},
       {"1.000000,2.000000,0.000000"}},
      {"a run stops at the first other code and leaves the cursor there",
       {{301, "a"}, {301, "b"}, {40, "1"}, {301, "c"}},
       {[](PairCursor& c) {
          // Joins the run with a mark after each text: "a" and "b" give "a;b;". The "c" behind the
          // 40 is not part of the run, and the next step still reads that 40 as 1.
          std::string out;
          for (const std::string& text : c.read_string_run(301)) out += text + ";";
          return out;
        },
        double_at(40)},
       {"a;b;", "1.000000"}},
      {"integer texts: sign, blanks around, no fractions",
       {{90, "+5"}, {90, "-"}, {90, " 12 "}, {90, "1.0"}, {90, "0x10"}, {90, "99999999999"}, {90, "-7"}},
       {int_at(90), int_at(90), int_at(90), int_at(90), int_at(90), int_at(90), int_at(90)},
       {"5", "0", "12", "0", "0", "0", "-7"}},
      {"64-bit integers, handles and texts",
       {{160, "99999999999"}, {330, " 2F "}, {330, "zz"}, {1, " text "}},
       {[](PairCursor& c) { return std::to_string(c.read_int(160)); },
        [](PairCursor& c) { return std::to_string(c.read_handle(330)); },
        [](PairCursor& c) { return std::to_string(c.read_handle(330)); },
        [](PairCursor& c) { return "[" + c.read_string(1) + "]"; }},
       {"99999999999", "47", "0", "[ text ]"}},
  };
  for (const CursorCase& test : cases) {
    const PairsBySubclass pairs = cursor_pairs_under("M", test.pairs);
    PairCursor cursor = PairCursor::for_subclass(pairs, "M");
    // Stops here on unequal lengths, because the loop below indexes the expected texts by step
    // number.
    ASSERT_EQ(test.steps.size(), test.expected.size()) << test.what;
    for (std::size_t i = 0; i < test.steps.size(); ++i) {
      EXPECT_EQ(test.steps[i](cursor), test.expected[i]) << test.what << ", step " << i;
    }
  }
}

TEST(ObjectAssocPairCursor, AbsentMarkerAndIndexedLookUps) {
  const PairsBySubclass pairs =
      cursor_pairs_under("AcDbThing", {{90, "4"}, {90, " 8 "}, {1, " name "}, {40, "2.5"}, {20, "3"}, {330, "1F"}});
  // Markers are compared with their letter case: "acdbthing" does not find "AcDbThing", so the
  // cursor has no pairs and each read gives its zero or empty value.
  PairCursor absent = PairCursor::for_subclass(pairs, "acdbthing");
  EXPECT_EQ(absent.read_int32(90), 0);
  EXPECT_EQ(absent.read_double(40), 0.0);
  EXPECT_EQ(absent.read_string(1), "");
  EXPECT_EQ(absent.read_handle(330), 0u);

  // The index counts from 0 over the pairs of that code alone. The 90 pairs are 4 and " 8 ", so
  // index 1 parses to 8 without its blanks, and index 2 is past the end and gives 0.
  EXPECT_EQ(pairs.nth_int("AcDbThing", 90, 0), 4);
  EXPECT_EQ(pairs.nth_int("AcDbThing", 90, 1), 8);
  EXPECT_EQ(pairs.nth_int("AcDbThing", 90, 2), 0);
  EXPECT_EQ(pairs.nth_string("AcDbThing", 1, 0), " name ");
  EXPECT_EQ(pairs.nth_handle("AcDbThing", 330, 0), 0x1Fu);
  // The three coordinate lists are indexed independently.
  const Vector3 point = pairs.nth_point3("AcDbThing", 20, 0);
  // Base code 20 takes x from 20, y from 30 and z from 40. No 30 is present, so y is 0, while the
  // 40 still gives z as 2.5.
  EXPECT_EQ(point_text(point), "3.000000,0.000000,2.500000");
  EXPECT_EQ(pairs.nth_double("AcDbThing", 40, 0), 2.5);
  EXPECT_EQ(pairs.nth_double("AcDbOther", 40, 0), 0.0);
}

}  // namespace
}  // namespace kestrand
