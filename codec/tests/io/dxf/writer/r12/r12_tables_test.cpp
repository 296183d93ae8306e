// The TABLES section of release 12 output.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "io/dxf/writer/r12/r12_test_support.h"

namespace kestrand {
namespace {

using r12_test::has_group;

// The groups of the TABLES section.
std::vector<std::string> r12_table_groups(const CadDocument& document) {
  TextWriter writer;
  R12WriterContext context(writer, document);
  register_r12_names(context);
  EXPECT_TRUE(write_r12_tables_section(context).ok());
  return writer_test::groups_of(writer.output());
}

// The groups of the first record of that type whose group 2 is `name`.
std::vector<std::string> r12_table_record(const std::vector<std::string>& groups, const std::string& type,
                                const std::string& name) {
  for (std::size_t i = 0; i + 1 < groups.size(); ++i) {
    if (groups[i] != "0|" + type || groups[i + 1] != "2|" + name) continue;
    std::size_t end = i + 1;
    while (end < groups.size() && !groups[end].starts_with("0|")) ++end;
    return std::vector<std::string>(groups.begin() + static_cast<std::ptrdiff_t>(i),
                                    groups.begin() + static_cast<std::ptrdiff_t>(end));
  }
  return {};
}

TEST(R12DxfTables, EmptyDocumentGetsTheDefaultRecords) {
  CadDocument document;
  const std::vector<std::string> groups = r12_table_groups(document);
  const std::vector<std::string> vport = {"0|VPORT", "2|*ACTIVE", "70|0",  "10|0.0", "20|0.0", "11|1.0",
                                          "21|1.0",  "12|0.0",    "22|0.0", "16|0.0", "26|0.0", "36|1.0",
                                          "40|100.0", "41|1.5",   "42|50.0", "71|0",  "72|100", "73|1",
                                          "74|3"};
  EXPECT_EQ(r12_table_record(groups, "VPORT", "*ACTIVE"), vport);
  EXPECT_EQ(r12_table_record(groups, "LTYPE", "CONTINUOUS"),
            (std::vector<std::string>{"0|LTYPE", "2|CONTINUOUS", "70|0", "3|Solid line", "72|65", "73|0", "40|0.0"}));
  EXPECT_EQ(r12_table_record(groups, "LAYER", "0"),
            (std::vector<std::string>{"0|LAYER", "2|0", "70|0", "62|7", "6|CONTINUOUS"}));
  EXPECT_EQ(r12_table_record(groups, "STYLE", "STANDARD"),
            (std::vector<std::string>{"0|STYLE", "2|STANDARD", "70|0", "40|0.0", "41|1.0", "50|0.0", "71|0",
                                      "42|2.5", "3|txt", "4|"}));
  EXPECT_EQ(r12_table_record(groups, "DIMSTYLE", "STANDARD"), (std::vector<std::string>{"0|DIMSTYLE", "2|STANDARD", "70|0"}));
  for (const char* name : {"VPORT", "LTYPE", "LAYER", "STYLE", "APPID", "DIMSTYLE"}) {
    EXPECT_EQ(r12_table_record(groups, "TABLE", name).back(), "70|1") << name;
  }
  EXPECT_EQ(r12_table_record(groups, "TABLE", "VIEW").back(), "70|0");
  EXPECT_EQ(r12_table_record(groups, "TABLE", "UCS").back(), "70|0");
  EXPECT_EQ(groups.back(), "0|ENDSEC");
}

TEST(R12DxfTables, LinetypesAndLayers) {
  CadDocument document;
  for (const char* name : {"ByLayer", "ByBlock", "Continuous"}) {
    LineTypeRecord linetype;
    linetype.name = name;
    (void)document.line_types.add(linetype);
  }
  LineTypeRecord long_one;
  long_one.name = "Long";
  for (int i = 0; i < 15; ++i) {
    LineTypeElement element;
    element.length = i % 2 == 0 ? 1.0 : -0.5;
    long_one.elements.push_back(element);
  }
  (void)document.line_types.add(long_one);
  LayerRecord hidden = LayerRecord::named("Hidden Lines");
  hidden.line_type = "ByLayer";
  (void)document.layers.add(hidden);
  LayerRecord red = LayerRecord::named("Red");
  red.color = CadColor::rgb(250, 2, 3);
  red.line_type = "LONG";
  (void)document.layers.add(red);
  LayerRecord off = red;
  off.name = "Red off";
  off.off = true;
  off.frozen = true;
  off.locked = true;
  off.line_type = "Not a linetype";
  (void)document.layers.add(off);
  const std::vector<std::string> groups = r12_table_groups(document);
  EXPECT_EQ(r12_table_record(groups, "TABLE", "LTYPE").back(), "70|2");
  EXPECT_FALSE(r12_table_record(groups, "LTYPE", "CONTINUOUS").empty());
  const std::vector<std::string> long_record = r12_table_record(groups, "LTYPE", "Long");
  EXPECT_TRUE(has_group(long_record, "73|12"));
  EXPECT_TRUE(has_group(long_record, "40|9.0")) << "six dashes of 1 and six gaps of 0.5";
  EXPECT_EQ(std::count_if(long_record.begin(), long_record.end(), [](const std::string& g) { return g.starts_with("49|"); }), 12);
  EXPECT_EQ(r12_table_record(groups, "TABLE", "LAYER").back(), "70|4");
  EXPECT_EQ(r12_table_record(groups, "LAYER", "Hidden_Lines").back(), "6|CONTINUOUS");
  EXPECT_EQ(r12_table_record(groups, "LAYER", "Red"), (std::vector<std::string>{"0|LAYER", "2|Red", "70|0", "62|1", "6|Long"}));
  EXPECT_EQ(r12_table_record(groups, "LAYER", "Red_off"),
            (std::vector<std::string>{"0|LAYER", "2|Red_off", "70|5", "62|-1", "6|CONTINUOUS"}));
}

TEST(R12DxfTables, StylesAndViewports) {
  CadDocument document;
  TextStyleRecord arial;
  arial.name = "Arial text";
  arial.font_family = "Arial";
  arial.width_factor = 0.0;
  (void)document.text_styles.add(arial);
  TextStyleRecord unnamed;
  (void)document.text_styles.add(unnamed);
  VPortRecord first = VPortRecord::named("*Active");
  first.view_height = 42.0;
  first.circle_zoom_percent = 0;
  (void)document.vports.add(first);
  VPortRecord second = VPortRecord::named("*ACTIVE");
  second.view_height = 7.0;
  document.vports.add_disambiguated(second);
  const std::vector<std::string> groups = r12_table_groups(document);
  EXPECT_EQ(r12_table_record(groups, "TABLE", "STYLE").back(), "70|2") << "the default and Arial; no unnamed style";
  const std::vector<std::string> style = r12_table_record(groups, "STYLE", "Arial_text");
  EXPECT_TRUE(has_group(style, "3|Arial"));
  EXPECT_TRUE(has_group(style, "41|1.0"));
  const std::vector<std::string> vport = r12_table_record(groups, "VPORT", "*ACTIVE");
  EXPECT_TRUE(has_group(vport, "40|42.0"));
  EXPECT_TRUE(has_group(vport, "72|1"));

  CadDocument flat;
  flat.header.extmin = {0, 5, 0};
  flat.header.extmax = {10, 5, 0};
  EXPECT_TRUE(has_group(r12_table_record(r12_table_groups(flat), "VPORT", "*ACTIVE"), "40|100.0"));
  flat.header.extmax = {10, 15, 0};
  const std::vector<std::string> fitted = r12_table_record(r12_table_groups(flat), "VPORT", "*ACTIVE");
  EXPECT_TRUE(has_group(fitted, "12|5.0"));
  EXPECT_TRUE(has_group(fitted, "22|10.0"));
  EXPECT_TRUE(has_group(fitted, "40|11.0"));
}

TEST(R12DxfTables, DimensionStyleSwitchesAreWrittenOneByOne) {
  // Each yes/no setting set alone: its own group says 1, every other says 0.
  using Flag = bool DimStyleRecord::*;
  struct Switch {
    int code;
    Flag flag;
  };
  const Switch switches[] = {{71, &DimStyleRecord::dimtol},   {72, &DimStyleRecord::dimlim},
                             {73, &DimStyleRecord::dimtih},   {74, &DimStyleRecord::dimtoh},
                             {75, &DimStyleRecord::dimse1},   {76, &DimStyleRecord::dimse2},
                             {170, &DimStyleRecord::dimalt},  {172, &DimStyleRecord::dimtofl},
                             {173, &DimStyleRecord::dimsah},  {174, &DimStyleRecord::dimtix},
                             {175, &DimStyleRecord::dimsoxd}};
  for (const Switch& on : switches) {
    DimStyleRecord style = DimStyleRecord::named("FLAGS");
    for (const Switch& s : switches) style.*s.flag = false;
    style.*on.flag = true;
    CadDocument document;
    ASSERT_TRUE(document.dim_styles.add(style).ok());
    const std::vector<std::string> record = r12_table_record(r12_table_groups(document), "DIMSTYLE", "FLAGS");
    ASSERT_FALSE(record.empty());
    for (const Switch& s : switches) {
      const std::string group = std::to_string(s.code) + (s.code == on.code ? "|1" : "|0");
      EXPECT_TRUE(has_group(record, group)) << "set: " << on.code << ", looking for " << group;
    }
  }
}

}  // namespace
}  // namespace kestrand
