// LTYPE records of the TABLES section: the record's groups in order, the
// table flags it keeps, the dash elements and the text style an embedded
// element falls back to.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "io/dxf/writer/section_writer.h"
#include "writer_test_support.h"

namespace kestrand {
namespace {

using writer_test::groups_of;

// The groups of every LTYPE record, one list per record, in output order.
std::vector<std::vector<std::string>> linetype_records_of(const CadDocument& doc) {
  TextWriter writer;
  SectionWriterContext context(writer, 0x100, 0x200);
  context.version = DwgVersion::AC1024;
  EXPECT_TRUE(write_tables_section(context, doc).ok());
  std::vector<std::vector<std::string>> records;
  bool inside = false;
  for (const std::string& group : groups_of(writer.output())) {
    if (group.starts_with("0|")) inside = group == "0|LTYPE";
    if (group == "0|LTYPE") records.emplace_back();
    if (inside) records.back().push_back(group);
  }
  return records;
}

LineTypeRecord ltype_test_record(std::string name, std::uint64_t handle, std::uint8_t flags) {
  LineTypeRecord r;
  r.name = std::move(name);
  r.handle = handle;
  r.flags = flags;
  return r;
}

TextStyleRecord ltype_test_style(std::string name, std::uint64_t handle) {
  TextStyleRecord s;
  s.name = std::move(name);
  s.handle = handle;
  return s;
}

TEST(LinetypeRecords, GroupsInOrderWithTheirDashElements) {
  CadDocument doc;
  doc.line_types.handle = 0x5;
  doc.text_styles.insert(ltype_test_style("Notes", 0x41));
  LineTypeRecord gas = ltype_test_record("GAS_LINE", 0x20, 0);
  gas.pattern_length = 0.75;
  gas.description = "Gas line";
  LineTypeElement dash;
  dash.length = 0.5;
  dash.raw_flags = 0x08;  // a plain dash writes 74 as 0, whatever it kept
  LineTypeElement text;
  text.length = -0.25;
  text.shape_or_text = std::string("GAS");
  text.raw_flags = 0x0A;  // 8 is carried, the text bit 2 is recomputed
  text.offset_x = 0.1;
  text.offset_y = -0.05;
  LineTypeElement shape;
  shape.length = -0.125;
  shape.shape_or_text = LineTypeElement::Shape{132};
  shape.style_handle = 0x33;
  shape.absolute_rotation = true;
  shape.raw_flags = 0x84;
  shape.scale = 2.0;
  shape.rotation = M_PI / 2;
  shape.offset_x = 0.3;
  shape.offset_y = 0.4;
  LineTypeElement empty_text;
  empty_text.shape_or_text = std::string();
  empty_text.style_handle = 0x34;
  gas.elements = {dash, text, shape, empty_text};
  doc.line_types.insert(gas);

  const std::vector<std::vector<std::string>> records = linetype_records_of(doc);
  ASSERT_EQ(records.size(), 1u);
  const std::vector<std::string> expected = {
      "0|LTYPE",   "5|20",     "330|5",   "100|AcDbSymbolTableRecord", "100|AcDbLinetypeTableRecord",
      "2|GAS_LINE", "70|0",    "3|Gas line", "72|65",   "73|4",   "40|0.75",
      "49|0.5",    "74|0",                                                      // plain dash
      "49|-0.25",  "74|10",    "75|0",    "340|41",  "46|1.0", "50|0.0", "44|0.1", "45|-0.05", "9|GAS",  // text
      "49|-0.125", "74|133",   "75|132",  "340|33",  "46|2.0", "50|90.0", "44|0.3", "45|0.4",   // shape
      "49|0.0",    "74|2",     "75|0",    "340|34",  "46|1.0", "50|0.0", "44|0.0", "45|0.0",    // empty text
  };
  EXPECT_EQ(records[0], expected);
}

// Group 70 of a linetype carries only the externally-dependent bit: the
// resolved and referenced bits and the low bits are not written.
TEST(LinetypeRecords, FlagsKeepOnlyTheExternallyDependentBit) {
  const std::pair<std::uint8_t, const char*> cases[] = {
      {0, "70|0"}, {16, "70|16"}, {16 + 32 + 64, "70|16"}, {1 + 16, "70|16"}, {32 + 64, "70|0"}, {1, "70|0"},
  };
  for (const auto& [flags, expected] : cases) {
    CadDocument doc;
    doc.line_types.insert(ltype_test_record("DOTTED", 0x21, flags));
    const auto records = linetype_records_of(doc);
    ASSERT_EQ(records.size(), 1u);
    ASSERT_GE(records[0].size(), 7u);
    EXPECT_EQ(records[0][6], expected) << int{flags};
  }
}

// An embedded element without a text style of its own takes "Standard" (any
// letter case) when it has a handle, else the first style that has one, else 0.
TEST(LinetypeRecords, ElementWithoutStyleFallsBackToAStyleWithAHandle) {
  struct Case {
    const char* what;
    std::vector<TextStyleRecord> styles;
    const char* group_340;
  };
  const Case cases[] = {
      {"Standard exists", {ltype_test_style("Notes", 0x41), ltype_test_style("STANDARD", 0x40)}, "340|40"},
      {"Standard without handle", {ltype_test_style("Standard", 0), ltype_test_style("Notes", 0x41)}, "340|41"},
      {"first style without handle", {ltype_test_style("Alpha", 0), ltype_test_style("Beta", 0x42)}, "340|42"},
      {"no style has a handle", {ltype_test_style("Alpha", 0), ltype_test_style("Beta", 0)}, "340|0"},
      {"no styles", {}, "340|0"},
  };
  for (const Case& c : cases) {
    CadDocument doc;
    for (const TextStyleRecord& style : c.styles) doc.text_styles.insert(style);
    LineTypeRecord r = ltype_test_record("SHAPES", 0x22, 0);
    LineTypeElement element;
    element.shape_or_text = LineTypeElement::Shape{7};
    r.elements = {element};
    doc.line_types.insert(r);
    const auto records = linetype_records_of(doc);
    ASSERT_EQ(records.size(), 1u) << c.what;
    const std::vector<std::string>& g = records[0];
    const auto at = std::find_if(g.begin(), g.end(), [](const std::string& s) { return s.starts_with("340|"); });
    ASSERT_NE(at, g.end()) << c.what;
    EXPECT_EQ(*at, c.group_340) << c.what;
  }
}

// The fallback style is looked for once per document: many text styles
// without handles and many linetypes of embedded elements without a style
// write in linear time (about 0.35 s here; a search per element took 16 s).
TEST(LinetypeRecords, StyleFallbackIsFoundOncePerDocument) {
  constexpr int kStyles = 60000;
  constexpr int kLinetypes = 6000;
  constexpr int kElements = 10;
  CadDocument doc;
  for (int i = 0; i < kStyles; ++i) doc.text_styles.insert(ltype_test_style("S" + std::to_string(i), 0));
  doc.text_styles.insert(ltype_test_style("LAST", 0x77));
  for (int i = 0; i < kLinetypes; ++i) {
    LineTypeRecord r = ltype_test_record("L" + std::to_string(i), 0x1000 + static_cast<std::uint64_t>(i), 0);
    LineTypeElement element;
    element.shape_or_text = LineTypeElement::Shape{3};
    r.elements.assign(kElements, element);
    doc.line_types.insert(r);
  }
  TextWriter writer;
  SectionWriterContext context(writer, 0x100000, 0x200000);
  context.version = DwgVersion::AC1024;
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(write_tables_section(context, doc).ok());
  const auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_LT(elapsed, std::chrono::milliseconds(3000));
  const std::vector<std::string> groups = groups_of(writer.output());
  EXPECT_EQ(std::count(groups.begin(), groups.end(), "340|77"), kLinetypes * kElements);
}

}  // namespace
}  // namespace kestrand
