// A table style writes its flags (71) with the suppression bits and the two
// suppression groups (280, 281) derived from both; an annotative table style
// is written with its annotative extended data after its cell styles, so it
// stays annotative when read again, and a style that is not annotative writes
// no extended data.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "object_round_trip_support.h"

namespace kestrand {
namespace {

std::string table_style_text(bool annotative) {
  std::string text =
      "0\nTABLESTYLE\n5\n30\n330\n0\n100\nAcDbTableStyle\n3\nNotes\n70\n0\n71\n0\n40\n0.06\n41\n0.06\n"
      "280\n0\n281\n0\n";
  if (annotative) text += "1001\nAcadAnnotative\n1000\nAnnotativeData\n1002\n{\n1070\n1\n1070\n1\n1002\n}\n";
  return text;
}

TEST(TableStyleAnnotativeData, WrittenAfterTheCellStylesWhenAnnotative) {
  const std::vector<std::string> xdata = {"1001|AcadAnnotative", "1000|AnnotativeData", "1002|{",
                                          "1070|1",              "1070|1",              "1002|}"};
  for (const bool annotative : {true, false}) {
    SCOPED_TRACE(annotative);
    const auto first = testing::read_objects(table_style_text(annotative));
    ASSERT_EQ(first.error, "");
    const CadTableStyle* style = testing::object_at<CadTableStyle>(first, 0x30);
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->annotative, annotative);
    const std::vector<std::string> written = testing::written_groups(first.document, DwgVersion::AC1032);
    const bool has_xdata = std::search(written.begin(), written.end(), xdata.begin(), xdata.end()) != written.end();
    EXPECT_EQ(has_xdata, annotative);
    if (!annotative) {
      EXPECT_EQ(std::find(written.begin(), written.end(), "1001|AcadAnnotative"), written.end());
    }
    const auto again = testing::reread_objects(first.document);
    const CadTableStyle* reread = testing::object_at<CadTableStyle>(again, 0x30);
    ASSERT_NE(reread, nullptr);
    EXPECT_EQ(reread->annotative, annotative);
  }
}

// Read with flags 0, the suppression groups set their own flag bits: 280
// the title's (1), 281 the header's (2).
TEST(TableStyleAnnotativeData, SuppressionGroupsReadIntoTheirOwnFlagBits) {
  struct Case {
    int title_group;
    int header_group;
    std::int16_t flags;
  };
  const Case cases[] = {{0, 0, 0}, {1, 0, 1}, {0, 1, 2}, {1, 1, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    const std::string text =
        "0\nTABLESTYLE\n5\n30\n330\n0\n100\nAcDbTableStyle\n3\nNotes\n70\n0\n71\n0\n40\n0.06\n41\n0.06\n"
        "280\n" + std::to_string(c.title_group) + "\n281\n" + std::to_string(c.header_group) + "\n";
    const auto read = testing::read_objects(text);
    ASSERT_EQ(read.error, "");
    const CadTableStyle* style = testing::object_at<CadTableStyle>(read, 0x30);
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->flags, c.flags);
    EXPECT_EQ(style->suppress_title, c.title_group != 0);
    EXPECT_EQ(style->suppress_header, c.header_group != 0);
  }
}

TEST(TableStyleAnnotativeData, FlagsAndSuppressionGroups) {
  struct Case {
    std::int16_t flags;
    bool title;
    bool header;
    std::vector<std::string> groups;
  };
  const Case cases[] = {
      {0, true, false, {"71|1", "40|0.06", "41|0.06", "280|1", "281|0"}},
      {2, false, false, {"71|2", "40|0.06", "41|0.06", "280|0", "281|1"}},
      {1, false, true, {"71|3", "40|0.06", "41|0.06", "280|1", "281|1"}},
  };
  for (const Case& c : cases) {
    CadTableStyle style = CadTableStyle::make("Notes");
    style.common.handle = 0x30;
    style.flags = c.flags;
    style.suppress_title = c.title;
    style.suppress_header = c.header;
    CadDocument document;
    document.objects.insert(0x30, CadObject(style));
    const std::vector<std::string> written = testing::written_groups(document, DwgVersion::AC1032);
    EXPECT_NE(std::search(written.begin(), written.end(), c.groups.begin(), c.groups.end()), written.end())
        << "flags " << c.flags << ", title " << c.title << ", header " << c.header;
  }
}

// The groups of the written TABLESTYLE, from its 0 group up to the next object.
std::vector<std::string> table_style_groups(const std::vector<std::string>& written) {
  const auto start = std::find(written.begin(), written.end(), "0|TABLESTYLE");
  if (start == written.end()) return {};
  const auto end = std::find_if(std::next(start), written.end(), [](const std::string& g) { return g.starts_with("0|"); });
  return std::vector<std::string>(start, end);
}

// A row cell style writes a true colour as 7, with its RGB value in a group of
// its own: a border's right after the border's colour, the text and background
// colours' after the six borders.
TEST(TableStyleCellStyles, TrueColoursWriteSevenAndTheirRgbGroups) {
  CadTableStyle style = CadTableStyle::make("Notes");
  style.common.handle = 0x30;
  ASSERT_EQ(style.cell_styles.size(), 3u);
  CellStyle& data = style.cell_styles[0];
  data.text_color = CadColor::rgb(0, 0, 255);
  data.fill_color = CadColor::rgb(1, 2, 3);
  data.borders[2].color = CadColor::rgb(0, 1, 0);
  data.borders[4].visible = false;
  CadDocument document;
  document.objects.insert(0x30, CadObject(style));
  const std::vector<std::string> written = table_style_groups(testing::written_groups(document, DwgVersion::AC1032));
  const auto text_colour = std::find(written.begin(), written.end(), "62|7");
  ASSERT_NE(text_colour, written.end());
  EXPECT_EQ(*std::next(text_colour), "63|7");
  const std::vector<std::string> borders_on = {"276|-2", "286|1", "66|7", "424|256", "277|-2", "287|1", "67|0",
                                               "278|-2", "288|0", "68|0", "279|-2", "289|1", "69|0", "420|255",
                                               "421|66051"};
  EXPECT_NE(std::search(text_colour, written.end(), borders_on.begin(), borders_on.end()), written.end())
      << ::testing::PrintToString(written);
}

// A style read from DXF is written back from the groups it was read with:
// their order and text survive, and the suppression values are derived anew.
TEST(TableStyleKeptGroups, ReadStyleWrittenBackGroupForGroup) {
  const std::string text =
      "0\nTABLESTYLE\n5\n30\n102\n{ACAD_REACTORS\n330\n2A\n102\n}\n330\n2A\n100\nAcDbTableStyle\n280\n0\n"
      "3\nNotes\n70\n0\n71\n0\n40\n0.0600\n41\n0.06\n280\n1\n281\n0\n"
      "7\nStandard\n140\n0.18\n170\n5\n62\n0\n63\n257\n283\n0\n90\n512\n91\n0\n1\n\n"
      "274\n-2\n284\n1\n64\n0\n275\n-2\n285\n1\n65\n0\n"
      "7\nStandard\n140\n0.25\n170\n2\n62\n7\n420\n255\n"
      "1001\nAcadAnnotative\n1000\nAnnotativeData\n1002\n{\n1070\n1\n1070\n1\n1002\n}\n";
  const auto read = testing::read_objects(text);
  ASSERT_EQ(read.error, "");
  const CadTableStyle* style = testing::object_at<CadTableStyle>(read, 0x30);
  ASSERT_NE(style, nullptr);
  EXPECT_TRUE(style->annotative);

  std::vector<std::string> expected = testing::normal_groups(text);
  // The title is suppressed by its 280: the derived 71 carries bit 0.
  std::replace(expected.begin(), expected.end(), std::string("71|0"), std::string("71|1"));
  EXPECT_EQ(table_style_groups(testing::written_groups(read.document, DwgVersion::AC1032)), expected);

  // Texts go out as they were read.
  writer_test::Fixture fixture(DwgVersion::AC1032);
  ASSERT_TRUE(write_objects_section(fixture.context, read.document).ok());
  EXPECT_NE(fixture.writer.output().find("\n0.0600\r\n"), std::string::npos);

  // Read again, the style keeps what it was read with.
  const auto again = testing::reread_objects(read.document);
  const CadTableStyle* reread = testing::object_at<CadTableStyle>(again, 0x30);
  ASSERT_NE(reread, nullptr);
  EXPECT_TRUE(reread->annotative);
  EXPECT_TRUE(reread->suppress_title);
  EXPECT_EQ(reread->name, "Notes");
  EXPECT_EQ(reread->version, 0);
}

TEST(TableStyleKeptGroups, SuppressionValuesDerivedAndAddedAfterTheFirstDescription) {
  using Groups = std::vector<std::pair<std::int32_t, std::string>>;
  struct Case {
    const char* what;
    Groups kept;
    std::vector<std::string> written;
  };
  const Case cases[] = {
      {"missing values follow the first 3; a 280 before it is kept",
       {{5, "30"}, {330, "0"}, {100, "AcDbTableStyle"}, {280, "4"}, {3, "Notes"}, {70, "0"}, {40, "0.06"}},
       {"0|TABLESTYLE", "5|30", "330|0", "100|AcDbTableStyle", "280|4", "3|Notes", "71|1", "280|1", "281|0", "70|0",
        "40|0.06"}},
      {"values present are replaced in place",
       {{3, "Notes"}, {71, "0"}, {280, "0"}, {281, "1"}, {3, "Second"}, {280, "0"}},
       {"0|TABLESTYLE", "3|Notes", "71|1", "280|1", "281|0", "3|Second", "280|1"}},
      {"a 280 only before the description adds one after it",
       {{280, "2"}, {3, "Notes"}, {71, "5"}},
       {"0|TABLESTYLE", "280|2", "3|Notes", "280|1", "281|0", "71|1"}},
      {"without a description nothing is added", {{5, "30"}, {71, "0"}, {280, "9"}},
       {"0|TABLESTYLE", "5|30", "71|1", "280|9"}},
      {"an empty list writes only the type", {}, {"0|TABLESTYLE"}},
  };
  for (const Case& c : cases) {
    CadTableStyle style = CadTableStyle::make("Notes");
    style.common.handle = 0x30;
    style.suppress_title = true;
    style.annotative = true;  // the list, not the flag, decides the extended data
    style.raw_pairs = c.kept;
    CadDocument document;
    document.objects.insert(0x30, CadObject(style));
    EXPECT_EQ(table_style_groups(testing::written_groups(document, DwgVersion::AC1032)), c.written) << c.what;
  }
}

}  // namespace
}  // namespace kestrand
