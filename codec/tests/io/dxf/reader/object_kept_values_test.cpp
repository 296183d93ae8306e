// Class names of unmodelled type names and the typed values kept for their
// pairs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "io/dxf/reader/section_reader/object_kept_pairs.h"
#include "reader_frame_streams.h"

namespace kestrand {
namespace {

using reader_testing::pair_of;

TEST(ObjectKeptValues, ClassNamesIgnoreLetterCase) {
  struct Case {
    const char* type_name;
    const char* class_name;
  };
  const Case cases[] = {
      {"WALL", "PtDbWall"},
      {"wall", "PtDbWall"},
      {"Wall", "PtDbWall"},
      {"xrefpanelobject", "ExAcXREFPanelObject"},
      {"LsStrokePatternComponent", "AcDbLSStrokePatternComponent"},
      {"WALLS", "AcDbObject"},
      {"", "AcDbObject"},
  };
  for (const Case& c : cases) EXPECT_EQ(class_name_of_type_name(c.type_name), c.class_name) << c.type_name;
}

TEST(ObjectKeptValues, ValuesFollowTheKindOfTheirCode) {
  struct Case {
    int code;
    const char* text;
    DataItem::Value value;
  };
  const Case cases[] = {
      {40, "2.5", 2.5},
      {40, "abc", 0.0},  // a real code whose text did not type keeps 0.0, not the text
      {1004, "0A1", std::vector<std::uint8_t>{0x0A}},
      {310, " 4G41 ", std::vector<std::uint8_t>{0x41}},
      {330, "zz", HandleValue{0}},
      {330, " 1F ", HandleValue{0x1F}},
      {999, " note ", std::string(" note ")},
      {1072, "7", std::string("7")},  // a code without a value kind stays text
      {290, "1", true},
      {280, "300", std::uint8_t{44}},
      {70, "x", std::int16_t{0}},
      {90, "-5", std::int32_t{-5}},
      {160, "5000000000", std::int64_t{5000000000}},
  };
  for (const Case& c : cases) {
    const UnknownGroupValue kept = unknown_group_value_from_pair("AcDbThing", pair_of(c.code, c.text));
    EXPECT_EQ(kept.subclass, "AcDbThing") << c.code;
    EXPECT_EQ(kept.code, c.code);
    EXPECT_EQ(kept.value, c.value) << c.code << " " << c.text;
  }
}

}  // namespace
}  // namespace kestrand
