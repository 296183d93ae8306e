/*
 * Checks how named dictionary entries become header variables. with_entry builds an objects
 * context holding one entry, and an apply function finds that entry by name and writes what it
 * accepts into the header. Refused text leaves the header as it was. The last test calls the
 * integer parser directly.
 */
#include <gtest/gtest.h>

#include "dxf/driver/header_pass_p.h"
#include "dxf/tag_fixture.h"

namespace vorn::io {
namespace {

// The dictionary maps the name to handle B, and the XRECORD carries the text under that same
// handle; the two must agree for the lookup to succeed.
ObjectsContext with_entry(std::string_view name, std::string_view text) {
  ObjectsContext ctx;
  auto dict = testing::tags_of("5\nA\n3\n" + std::string(name) + "\n350\nB\n");
  collect_object_record(ctx, "DICTIONARY", dict);
  auto xrec = testing::tags_of("5\nB\n100\nAcDbXrecord\n1\n" + std::string(text) + "\n");
  collect_object_record(ctx, "XRECORD", xrec);
  return ctx;
}

TEST(HeaderValues, DimvarsAcceptOnlyKnownKeysInRange) {
  doc::HeaderVars header;
  // Spaces around key and value are ignored, so " DIMALTTZ = 15 " gives 15. The later 16 and the
  // lower-case key are refused and must not disturb it.
  apply_dimvars(with_entry("VORN_DIMVARS", "DIMTXTDIRECTION=1;DIMALTTD=4;DIMUPT=2;FOO=1; DIMALTTZ = 15 ;"
                                           "DIMALTTZ=16;DIMALTTD=-1;dimalttz=3;noequals"),
                header);
  EXPECT_EQ(header.get_int_or("DIMTXTDIRECTION", -9), 1);
  EXPECT_EQ(header.get_int_or("DIMALTTD", -9), 4);
  EXPECT_EQ(header.get_int_or("DIMALTTZ", -9), 15);
  EXPECT_EQ(header.get("DIMUPT"), nullptr);
  EXPECT_EQ(header.get("FOO"), nullptr);
  // Each key's upper bound is accepted and the next value refused.
  doc::HeaderVars bounds;
  apply_dimvars(with_entry("VORN_DIMVARS", "DIMALTTD=9;DIMALTTD=8;DIMUPT=1;DIMTXTDIRECTION=2"), bounds);
  EXPECT_EQ(bounds.get_int_or("DIMALTTD", -9), 8);
  EXPECT_EQ(bounds.get_int_or("DIMUPT", -9), 1);
  EXPECT_EQ(bounds.get("DIMTXTDIRECTION"), nullptr);
}

TEST(HeaderValues, DimassocEntry) {
  struct Case {
    const char* text;
    std::int64_t expected;
  } cases[] = {{"2", 2}, {"+1", 1}, {"3", 7}, {"-1", 7}, {"x", 7}, {" ", 7}};
  for (const Case& c : cases) {
    doc::HeaderVars header;
    // The preset 7 shows that a refused text neither overwrites nor removes an existing value.
    header.set("DIMASSOC", doc::HeaderValue::integer(7));
    apply_dimassoc_entry(with_entry("TOLVERIN_DIMASSOC", c.text), header);
    EXPECT_EQ(header.get_int_or("DIMASSOC", -9), c.expected) << c.text;
  }
}

TEST(HeaderValues, MleaderStyleKeepsItsSpaces) {
  doc::HeaderVars header;
  apply_mleader_style_entry(with_entry("VORN_MLEADERSTYLE", "  Notes "), header);
  ASSERT_NE(header.get("CMLEADERSTYLE"), nullptr);
  EXPECT_EQ(*header.get("CMLEADERSTYLE")->as_text_ptr(), "  Notes ");
  doc::HeaderVars blank;
  apply_mleader_style_entry(with_entry("VORN_MLEADERSTYLE", "   "), blank);
  EXPECT_EQ(blank.get("CMLEADERSTYLE"), nullptr);
}

TEST(HeaderValues, DecimalIntegers) {
  // The same digits fit with a minus sign but exceed INT64_MAX by one without it.
  EXPECT_EQ(read_decimal_integer(" -9223372036854775808 "), INT64_MIN);
  EXPECT_EQ(read_decimal_integer("9223372036854775808"), std::nullopt);
  EXPECT_EQ(read_decimal_integer("+"), std::nullopt);
  EXPECT_EQ(read_decimal_integer("1.0"), std::nullopt);
}

}  // namespace
}  // namespace vorn::io
