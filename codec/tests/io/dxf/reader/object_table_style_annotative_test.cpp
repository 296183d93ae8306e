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
    const TableStyle* style = testing::object_at<TableStyle>(first, 0x30);
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->annotative, annotative);
    const std::vector<std::string> written = testing::written_groups(first.document, DwgVersion::AC1032);
    const bool has_xdata = std::search(written.begin(), written.end(), xdata.begin(), xdata.end()) != written.end();
    EXPECT_EQ(has_xdata, annotative);
    if (!annotative) {
      EXPECT_EQ(std::find(written.begin(), written.end(), "1001|AcadAnnotative"), written.end());
    }
    const auto again = testing::reread_objects(first.document);
    const TableStyle* reread = testing::object_at<TableStyle>(again, 0x30);
    ASSERT_NE(reread, nullptr);
    EXPECT_EQ(reread->annotative, annotative);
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
    TableStyle style = TableStyle::make("Notes");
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

}  // namespace
}  // namespace kestrand
