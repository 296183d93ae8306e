// Table styles from TABLESTYLE objects and the table payloads of the
// program's own extended data, read from small DXF records.
#include "dxf/tables/table_reads_p.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "dxf/tag_fixture.h"
#include "vorn/base/file.h"
#include "vorn/dxf/reader.h"
#include "vorn/testing/sample_drawings.h"

namespace vorn::io {
namespace {

using testing::tags_of;

std::vector<dxf::DxfTag> with_own_data(std::string_view body, std::string_view application = "VORN") {
  std::string text = "0\nACAD_TABLE\n";
  text += "1001\n";
  text += application;
  text += "\n";
  text += body;
  return tags_of(text);
}

dxf::DxfTag text_tag(std::int32_t code, std::string_view text) { return {dxf::DxfValue::from_text(text), code}; }

// --- Payload texts -------------------------------------------------------------------

TEST(TablePayloadText, MarkersAndApplications) {
  struct Case {
    const char* record;
    const char* marker;
    std::optional<std::string> expected;
  } cases[] = {
      // The run ends at the next marker; strings of other codes are passed over.
      {"0\nX\n1001\nVORN\n1000\nCELLSTYLES\n1000\n{\"v\"\n1070\n5\n1000\n:1}\n1000\nTABLEX\n1000\n{}\n",
       "CELLSTYLES", std::string("{\"v\":1}")},
      {"0\nX\n1001\nVORN\n1000\nCELLSTYLES\n1000\na\n1000\nTABLEX\n1000\n{}\n1000\nTABLECELLS\n", "TABLEX",
       std::string("{}")},
      // Blanks around the marker are trimmed; its case is not ignored.
      {"0\nX\n1001\nVORN\n1000\n TABLEX \n1000\n {} \n", "TABLEX", std::string(" {} ")},
      {"0\nX\n1001\nVORN\n1000\ntablex\n1000\n{}\n", "TABLEX", std::nullopt},
      // An empty run is a text.
      {"0\nX\n1001\nVORN\n1000\nTABLEX\n", "TABLEX", std::string()},
      // Present but empty VORN data: the legacy application is read.
      {"0\nX\n1001\nVORN\n1001\nTOLVERIN\n1000\nTABLEX\n1000\nold\n", "TABLEX", std::string("old")},
      // VORN data without the marker do not fall back.
      {"0\nX\n1001\nVORN\n1000\nOTHER\n1001\nTOLVERIN\n1000\nTABLEX\n1000\nold\n", "TABLEX", std::nullopt},
      // Another application's data are not the program's.
      {"0\nX\n1001\nACAD\n1000\nTABLEX\n1000\n{}\n", "TABLEX", std::nullopt},
  };
  for (const Case& c : cases) {
    const auto tags = tags_of(c.record);
    EXPECT_EQ(table_payload_text(tags, c.marker), c.expected) << c.record;
  }
}

TEST(TablePayloadText, EightMebibytesAtMost) {
  std::vector<dxf::DxfTag> tags = {text_tag(0, "ACAD_TABLE"), text_tag(1001, "VORN"), text_tag(1000, "TABLEX")};
  const std::string part(kMaxTablePayloadBytes / 8, 'x');
  for (int i = 0; i < 8; ++i) tags.push_back(text_tag(1000, part));
  auto text = table_payload_text(tags, "TABLEX");
  ASSERT_TRUE(text);
  EXPECT_EQ(text->size(), kMaxTablePayloadBytes);

  tags.push_back(text_tag(1000, "y"));
  EXPECT_FALSE(table_payload_text(tags, "TABLEX"));
}

// --- TABLESTYLE objects -----------------------------------------------------------------

constexpr std::string_view kStyleHead = "0\nTABLESTYLE\n5\n2A\n100\nAcDbTableStyle\n3\nMine\n";

doc::TableStyle style_of(std::string_view body) {
  std::string text(kStyleHead);
  text += body;
  const auto tags = tags_of(text);
  return read_table_style("Mine", tags);
}

TEST(TableStyleObject, HeadWithoutCellGroups) {
  const doc::TableStyle s = style_of("40\n-1\n280\n1\n41\n0.5\n");
  EXPECT_EQ(s.name, "Mine");
  EXPECT_TRUE(s.cell_styles.empty());
  EXPECT_EQ(s.text_height, 0.18);
  EXPECT_EQ(s.cell_margin, 0.06);
  EXPECT_FALSE(s.show_title);
  EXPECT_TRUE(s.show_header);

  EXPECT_EQ(style_of("40\n0.1\n281\n0\n").cell_margin, 0.1);
  // A margin of zero is a margin, not a missing one.
  EXPECT_EQ(style_of("40\n0\n").cell_margin, 0.0);
  EXPECT_TRUE(style_of("280\n0\n").show_title);
  EXPECT_TRUE(style_of("281\n0\n").show_header);
  EXPECT_FALSE(style_of("281\n2\n").show_header);
}

TEST(TableStyleObject, CellGroupsMatchingTheirDefaultsAreNotStored) {
  // Data at 0.25 sets the style's height; Title (the second group) at
  // 1.4 x 0.25 and Header (the third) at 0.25 equal their defaults.
  const doc::TableStyle s = style_of("7\nStandard\n140\n0.25\n7\nStandard\n140\n0.35\n7\nStandard\n140\n0.25\n");
  EXPECT_EQ(s.text_height, 0.25);
  EXPECT_TRUE(s.cell_styles.empty());
}

TEST(TableStyleObject, CellGroupValues) {
  // Data: text style, alignment, colours, fill, borders; Title (the second
  // group): a fill switched off; Header (the third): only a vertical margin
  // from the head.
  const doc::TableStyle s = style_of(
      "41\n0\n"
      "7\n Romans \n140\n0.2\n170\n3\n62\n5\n283\n1\n274\n-3\n275\n25\n276\n212\n277\n70000\n284\n0\n64\n256\n"
      "7\nStandard\n283\n0\n63\n3\n170\n10\n"
      "7\n\n170\n0\n"
      "7\nIgnored\n140\n9\n");
  EXPECT_EQ(s.text_height, 0.2);
  ASSERT_EQ(s.cell_styles.size(), 3u);

  const doc::CellStyle& data = s.cell_styles[0];
  EXPECT_EQ(data.name, "Data");
  EXPECT_EQ(data.textStyle, "Romans");
  EXPECT_EQ(data.textHeight, 0.2);
  EXPECT_EQ(data.align, 3);
  EXPECT_EQ(data.textColor, doc::Color::index(5));
  EXPECT_EQ(data.fill, doc::Color::index(7));
  EXPECT_EQ(data.marginH, 0.06);
  EXPECT_EQ(data.marginV, 0.0);
  EXPECT_EQ(data.borders.top.lineweight, doc::Lineweight::default_weight());
  EXPECT_EQ(data.borders.insideH.lineweight, doc::Lineweight::value(25));
  EXPECT_EQ(data.borders.bottom.lineweight, doc::Lineweight::by_layer());
  EXPECT_EQ(data.borders.left.lineweight, doc::Lineweight::by_block());
  EXPECT_FALSE(data.borders.top.visible);
  EXPECT_TRUE(data.borders.insideH.visible);
  EXPECT_EQ(data.borders.top.color, doc::Color::by_layer());

  const doc::CellStyle& title = s.cell_styles[1];
  EXPECT_EQ(title.name, "Title");
  EXPECT_EQ(title.textStyle, "Standard");
  EXPECT_FALSE(title.fill);
  EXPECT_DOUBLE_EQ(title.textHeight, 0.28);
  EXPECT_EQ(title.align, 5);
  EXPECT_TRUE(title.merge);
  EXPECT_EQ(title.marginV, 0.0);

  const doc::CellStyle& header = s.cell_styles[2];
  EXPECT_EQ(header.name, "Header");
  EXPECT_FALSE(header.fill);
  EXPECT_EQ(header.align, 5);
  EXPECT_FALSE(header.merge);
  EXPECT_EQ(header.marginV, 0.0);
}

TEST(TableStyleObject, ColourAndLineweightGroups) {
  struct ColorCase {
    const char* value;
    doc::Color expected;
  } colors[] = {{"0", doc::Color::by_block()},  {"7", doc::Color::index(7)},    {"256", doc::Color::by_layer()},
                {"-5", doc::Color::by_layer()}, {"70000", doc::Color::by_layer()}};
  for (const ColorCase& c : colors) {
    const doc::TableStyle s = style_of(std::string("7\nOther\n62\n") + c.value + "\n");
    ASSERT_EQ(s.cell_styles.size(), 1u) << c.value;
    EXPECT_EQ(s.cell_styles[0].textColor, c.expected) << c.value;
  }
  struct WeightCase {
    const char* value;
    doc::Lineweight expected;
  } weights[] = {{"-3", doc::Lineweight::default_weight()}, {"-2", doc::Lineweight::by_block()},
                 {"-1", doc::Lineweight::by_layer()},       {"25", doc::Lineweight::value(25)},
                 {"211", doc::Lineweight::value(211)},      {"212", doc::Lineweight::by_layer()},
                 {"70000", doc::Lineweight::by_block()}};
  for (const WeightCase& c : weights) {
    const doc::TableStyle s = style_of(std::string("7\nOther\n279\n") + c.value + "\n");
    ASSERT_EQ(s.cell_styles.size(), 1u) << c.value;
    EXPECT_EQ(s.cell_styles[0].borders.right.lineweight, c.expected) << c.value;
  }
}

// Group 277 is the left border and 279 the right one; 170 takes 9, the last
// alignment; a fourth group 7 ends the third cell group, so what follows it
// is read by no group.
TEST(TableStyleObject, SideBordersLastAlignmentAndFourthGroup) {
  const doc::TableStyle s = style_of("7\nOther\n170\n9\n277\n25\n279\n30\n");
  ASSERT_EQ(s.cell_styles.size(), 1u);
  EXPECT_EQ(s.cell_styles[0].align, 9);
  EXPECT_EQ(s.cell_styles[0].borders.left.lineweight, doc::Lineweight::value(25));
  EXPECT_EQ(s.cell_styles[0].borders.right.lineweight, doc::Lineweight::value(30));

  const doc::TableStyle four = style_of("7\nStandard\n7\nStandard\n7\nStandard\n7\nIgnored\n62\n3\n");
  EXPECT_TRUE(four.cell_styles.empty());
}

// Without the subclass marker the whole record is the body.
TEST(TableStyleObject, RecordWithoutMarker) {
  const auto tags = tags_of("0\nTABLESTYLE\n5\n2A\n40\n0.1\n280\n1\n");
  const doc::TableStyle s = read_table_style("Mine", tags);
  EXPECT_EQ(s.cell_margin, 0.1);
  EXPECT_FALSE(s.show_title);
}

// Any fill flag but 0 turns the fill on, in the colour of group 63.
TEST(TableStyleObject, FillFlagOtherThanOne) {
  const doc::TableStyle s = style_of("7\nOther\n283\n2\n63\n3\n");
  ASSERT_EQ(s.cell_styles.size(), 1u);
  EXPECT_EQ(s.cell_styles[0].fill, doc::Color::index(3));
}

TEST(TableStyleObject, CellStylesPayloadReplacesTheGroups) {
  const std::string groups = "7\nOther\n";
  // Version 1 with no styles empties the list.
  EXPECT_TRUE(style_of(groups + "1001\nVORN\n1000\nCELLSTYLES\n1000\n{\"v\": 1, \"styles\": []}\n").cell_styles.empty());
  // Another version is ignored.
  EXPECT_EQ(style_of(groups + "1001\nVORN\n1000\nCELLSTYLES\n1000\n{\"v\": 2, \"styles\": []}\n").cell_styles.size(),
            1u);
  // A blank name is dropped but counts towards the first 64.
  std::string payload = "{\"v\": 1, \"styles\": [{\"name\": \" \"}";
  for (int i = 1; i < 70; ++i) payload += ",{\"name\": \"S" + std::to_string(i) + "\", \"align\": 1}";
  payload += "]}";
  const doc::TableStyle s = style_of(groups + "1001\nVORN\n1000\nCELLSTYLES\n1000\n" + payload + "\n");
  ASSERT_EQ(s.cell_styles.size(), 63u);
  EXPECT_EQ(s.cell_styles.front().name, "S1");
  EXPECT_EQ(s.cell_styles.back().name, "S63");
}

TEST(TableStyleObject, SampleDrawingStyle) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  auto bytes = read_file_bounded(vorn::testdata::find_sample(root, "example_2000.dxf"), 64u << 20);
  ASSERT_TRUE(bytes.ok()) << bytes.error().message;
  auto tags = dxf::read_dxf_tags(std::string_view(bytes.value()), 50'000'000);
  ASSERT_TRUE(tags.ok());
  const auto starts = dxf::record_starts(tags.value());
  const auto records = dxf::split_records(tags.value(), starts);
  auto object = std::find_if(records.begin(), records.end(), [](const auto& r) { return r.type_name == "TABLESTYLE"; });
  ASSERT_NE(object, records.end());
  const doc::TableStyle s = read_table_style("Standard", object->tags);
  EXPECT_EQ(s.cell_margin, 1.5);
  EXPECT_EQ(s.text_height, 4.5);
  EXPECT_TRUE(s.show_title);
  EXPECT_TRUE(s.show_header);
  // The file's second group is the title, with the taller text (the DWG
  // beside it holds 6.0 for the title row); the third, the header, equals the
  // built-in header and is not stored.
  ASSERT_EQ(s.cell_styles.size(), 2u);
  EXPECT_EQ(s.cell_styles[0].name, "Data");
  EXPECT_EQ(s.cell_styles[0].align, 2);
  EXPECT_EQ(s.cell_styles[0].marginV, 1.5);
  EXPECT_EQ(s.cell_styles[1].name, "Title");
  EXPECT_EQ(s.cell_styles[1].textHeight, 6.0);
  EXPECT_TRUE(s.cell_styles[1].merge);
  EXPECT_EQ(doc::TableStyle::cell_style(s, "Header").textHeight, 4.5);
}

// --- TABLEX -----------------------------------------------------------------------------

doc::Table three_by_two() {
  doc::Table t;
  t.rows.assign(3, std::vector<doc::TableCell>(2));
  t.rows[0][0].alignment = 2;
  t.rows[0][0].text_height = 0.5;
  t.breaks = doc::TableBreak{};
  t.link = doc::DataLink{"old.xlsx", 1};
  return t;
}

void apply_extra(doc::Table& table, std::string_view json) {
  std::string body = "1000\nTABLEX\n1000\n";
  body += json;
  body += "\n";
  read_table_extra(with_own_data(body), table);
}

TEST(TableExtraApplied, RowsCellsAndOverrides) {
  doc::Table t = three_by_two();
  const std::string long_name(300, 'n');
  const std::string long_text(1025, 't');
  apply_extra(t, std::string(R"({"v": 1, "rows": ["A", ")") + long_name + R"(", "C", "D"], )" +
                     R"("cells": [[0, 1, "Header", "second"], [5, 0, "Lost", null], [1, 1, "X", ")" + long_text +
                     R"("]], "aligns": [[0, 0, 0], [1, 0, 9], [0, 1, 10]], "heights": [[0, 0, -1], [1, 0, 2], [0, 1, 0]]})");
  EXPECT_EQ(t.row_styles, (std::vector<std::string>{"A", std::string(255, 'n'), "C"}));
  EXPECT_EQ(t.rows[0][1].style, "Header");
  EXPECT_EQ(t.rows[0][1].format, "second");
  EXPECT_EQ(t.rows[1][1].style, "X");
  EXPECT_FALSE(t.rows[1][1].format);
  // A second text of exactly 1024 characters is kept.
  doc::Table u = three_by_two();
  apply_extra(u, R"({"v": 1, "cells": [[2, 1, "Y", ")" + std::string(1024, 't') + R"("]]})");
  EXPECT_EQ(u.rows[2][1].format, std::string(1024, 't'));
  // A cell style name keeps its first 255 characters.
  apply_extra(u, R"({"v": 1, "cells": [[0, 0, ")" + std::string(300, 's') + R"(", null]]})");
  EXPECT_EQ(u.rows[0][0].style, std::string(255, 's'));
  EXPECT_FALSE(t.rows[0][0].alignment);
  EXPECT_FALSE(t.rows[0][0].text_height);
  EXPECT_EQ(t.rows[1][0].alignment, 9);
  EXPECT_EQ(t.rows[1][0].text_height, 2.0);
  // Alignments stop at 9 and a height must be above 0.
  EXPECT_FALSE(t.rows[0][1].alignment);
  EXPECT_FALSE(t.rows[0][1].text_height);
  // Members left out of the payload clear the break settings and the link.
  EXPECT_FALSE(t.breaks);
  EXPECT_FALSE(t.link);
}

TEST(TableExtraApplied, NamesAreCutByCharacters) {
  doc::Table t = three_by_two();
  std::string name;
  for (int i = 0; i < 300; ++i) name += "\xc3\xa9";  // é
  apply_extra(t, R"({"v": 1, "rows": [")" + name + R"("]})");
  ASSERT_EQ(t.row_styles.size(), 1u);
  EXPECT_EQ(t.row_styles[0].size(), 510u);
}

TEST(TableExtraApplied, BreaksAndLink) {
  doc::Table t = three_by_two();
  std::string heights;
  std::string offsets;
  for (int i = 0; i < 1200; ++i) {
    heights += (i ? ",1" : "1");
    offsets += (i ? ",[1, 2]" : "[1, 2]");
  }
  apply_extra(t, R"({"v": 1, "breaks": {"enabled": true, "heights": [)" + heights + R"(], "offsets": [)" + offsets +
                     R"(]}, "link": {"path": " x.csv ", "startRow": 4}})");
  ASSERT_TRUE(t.breaks);
  EXPECT_TRUE(t.breaks->enabled);
  EXPECT_EQ(t.breaks->heights.size(), 1000u);
  EXPECT_EQ(t.breaks->offsets.size(), 1000u);
  ASSERT_TRUE(t.link);
  EXPECT_EQ(t.link->path, " x.csv ");
  EXPECT_EQ(t.link->start_row, 4u);

  for (const std::string& path : {std::string("   "), std::string(4097, 'p')}) {
    doc::Table u = three_by_two();
    apply_extra(u, R"({"v": 1, "link": {"path": ")" + path + R"("}})");
    EXPECT_FALSE(u.link) << path.size();
  }
  doc::Table u = three_by_two();
  apply_extra(u, R"({"v": 1, "link": {"path": ")" + std::string(4096, 'p') + R"("}})");
  EXPECT_TRUE(u.link);
}

TEST(TableExtraApplied, UnusablePayloadsChangeNothing) {
  for (const char* json : {R"({"v": 2, "rows": ["A"]})", R"({"rows": ["A"]})", R"({"v": 1, "rows": [1]})"}) {
    doc::Table t = three_by_two();
    apply_extra(t, json);
    EXPECT_EQ(t, three_by_two()) << json;
  }
  doc::Table t = three_by_two();
  read_table_extra(with_own_data("1000\nTABLE\n"), t);
  EXPECT_EQ(t, three_by_two());
}

// --- TABLECELLS -------------------------------------------------------------------------

TEST(TableCellsRead, StyleNameAndFirst64) {
  std::string many = R"({"v": 1, "style": "Mine", "styles": [)";
  for (int i = 0; i < 70; ++i) many += (i ? ",{\"name\": \"C" : "{\"name\": \"C") + std::to_string(i) + "\"}";
  many += "]}";
  auto cells = read_table_cells(with_own_data("1000\nTABLECELLS\n1000\n" + many + "\n"));
  ASSERT_TRUE(cells);
  EXPECT_EQ(cells->first, "Mine");
  ASSERT_EQ(cells->second.size(), 64u);
  EXPECT_EQ(cells->second.back().name, "C63");

  for (const char* json : {R"({"v": 1, "style": " ", "styles": []})", R"({"v": 2, "style": "Mine", "styles": []})",
                           R"({"v": 1, "style": "Mine"})"}) {
    EXPECT_FALSE(read_table_cells(with_own_data(std::string("1000\nTABLECELLS\n1000\n") + json + "\n"))) << json;
  }
  EXPECT_FALSE(read_table_cells(with_own_data("1000\nTABLEX\n1000\n{}\n")));
}

}  // namespace
}  // namespace vorn::io
