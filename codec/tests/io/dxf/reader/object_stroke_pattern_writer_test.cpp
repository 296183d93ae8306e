// The stroke pattern of a line-style component is written with its header
// values, the stroke count and, per stroke, its five flags, three reals and
// two integers in that order; a pattern without strokes ends with 93 0.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "object_round_trip_support.h"

namespace kestrand {
namespace {

// The written groups from the pattern's first flag (290) on.
std::vector<std::string> stroke_pattern_groups(const std::string& body) {
  const std::vector<std::string> groups = testing::round_trip_groups(
      "0\nLSSTROKEPATTERNCOMPONENT\n5\n1F\n330\n2\n100\nAcDbLSStrokePatternComponent\n" + body);
  const auto start = std::find(groups.begin(), groups.end(), "290|1");
  if (start == groups.end()) return {};
  return std::vector<std::string>(start, groups.end());
}

TEST(StrokePatternWriter, StrokesInFlagRealIntegerOrder) {
  struct Case {
    std::string body;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"290\n1\n291\n0\n92\n7\n41\n0.5\n42\n1.5\n281\n3\n93\n0\n",
       {"290|1", "291|0", "92|7", "41|0.5", "42|1.5", "281|3", "93|0"}},
      {"290\n1\n291\n1\n92\n2\n41\n1\n42\n2\n281\n1\n93\n2\n"
       "292\n1\n293\n0\n294\n1\n295\n0\n296\n1\n43\n1.25\n44\n2.25\n45\n3.25\n94\n4\n95\n5\n"
       "292\n0\n293\n1\n294\n0\n295\n1\n296\n0\n43\n6.5\n44\n7.5\n45\n8.5\n94\n9\n95\n10\n",
       {"290|1", "291|1", "92|2",  "41|1",   "42|2",   "281|1",  "93|2",  "292|1", "293|0", "294|1", "295|0",
        "296|1", "43|1.25", "44|2.25", "45|3.25", "94|4", "95|5", "292|0", "293|1", "294|0", "295|1", "296|0",
        "43|6.5", "44|7.5", "45|8.5", "94|9",  "95|10"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> written = stroke_pattern_groups(c.body);
    // Only the pattern: the groups after it belong to the object's tail.
    if (written.size() > c.expected.size()) written.resize(c.expected.size());
    EXPECT_EQ(written, c.expected) << c.body;
  }
}

}  // namespace
}  // namespace kestrand
