// ATTRIB records: the release gates of the attribute part, the multi-line
// form of AC1032 and the text value of group 1.
#include <gtest/gtest.h>

#include <functional>

#include "io/dxf/writer/section_writer.h"
#include "writer_test_support.h"

namespace kestrand {
namespace {

using writer_test::Fixture;

TEST(AttribRecord, ReleaseGatesAndMultiLineForm) {
  MText mtext = MText::make("a\r\nb\nc", {4, 5, 0});
  mtext.horizontal_width = 6.5;
  mtext.vertical_height = 7.5;
  struct Case {
    const char* what;
    DwgVersion version;
    std::function<void(Attrib&)> set;
    std::string text;                   // group 1 of the text part
    std::vector<std::string> attribute;  // from "100|AcDbAttribute" up to the embedded block
    bool embedded;
  };
  const Case cases[] = {
      {"AC1018", DwgVersion::AC1018, [](Attrib&) {}, "own",
       {"100|AcDbAttribute", "2|T", "70|0", "73|0", "74|0"}, false},
      {"AC1021", DwgVersion::AC1021, [](Attrib&) {}, "own",
       {"100|AcDbAttribute", "2|T", "70|0", "73|0", "74|0", "280|3"}, false},
      {"AC1024", DwgVersion::AC1024, [](Attrib&) {}, "own",
       {"100|AcDbAttribute", "280|0", "2|T", "70|0", "73|0", "74|0", "280|3"}, false},
      {"an MTEXT record at AC1027", DwgVersion::AC1027, [&mtext](Attrib& a) { a.embedded_mtext = mtext; }, "own",
       {"100|AcDbAttribute", "280|0", "2|T", "70|0", "73|0", "74|0", "280|3"}, false},
      {"an MTEXT record at AC1032", DwgVersion::AC1032, [&mtext](Attrib& a) { a.embedded_mtext = mtext; },
       "a\\Pb\\Pc", {"100|AcDbAttribute", "280|0", "2|T", "70|0", "73|0", "74|0", "280|3"}, true},
      {"the multi-line flag at AC1032", DwgVersion::AC1032, [](Attrib& a) { a.is_multiline = true; }, "own",
       {"100|AcDbAttribute", "280|0", "2|T", "70|0", "73|0", "74|0", "280|3"}, true},
      {"all six flags", DwgVersion::AC1018,
       [](Attrib& a) { a.invisible = a.constant = a.verify = a.preset = a.flag_bit4 = a.flag_bit7 = true; }, "own",
       {"100|AcDbAttribute", "2|T", "70|159", "73|0", "74|0"}, false},
      {"the fifth flag", DwgVersion::AC1018, [](Attrib& a) { a.flag_bit4 = true; }, "own",
       {"100|AcDbAttribute", "2|T", "70|16", "73|0", "74|0"}, false},
      {"the sixth flag", DwgVersion::AC1018, [](Attrib& a) { a.flag_bit7 = true; }, "own",
       {"100|AcDbAttribute", "2|T", "70|128", "73|0", "74|0"}, false},
  };
  for (const Case& c : cases) {
    Attrib attrib = Attrib::make("T", "own");
    attrib.common.handle = 0x60;
    attrib.lock_position = 3;
    attrib.alignment_point = {7, 8, 0};
    attrib.common.extended_data.push_record(ExtendedDataRecord("APP", {ExtendedDataItem::int16(7)}));
    c.set(attrib);
    Fixture f(c.version);
    write_attrib(f.context, attrib, 0x1F);
    std::vector<std::string> g = f.groups();
    // The extended data ends the record, after the embedded block too.
    ASSERT_GE(g.size(), 2U) << c.what;
    EXPECT_EQ(std::vector<std::string>(g.end() - 2, g.end()), (std::vector<std::string>{"1001|APP", "1070|7"}))
        << c.what;
    g.resize(g.size() - 2);
    const auto text = std::find(g.begin(), g.end(), "100|AcDbText");
    ASSERT_LT(text + 6, g.end()) << c.what;
    // The text part always writes the rotation and the normal.
    EXPECT_EQ(std::vector<std::string>(text + 5, text + 7), (std::vector<std::string>{"1|" + c.text, "50|0.0"}))
        << c.what;
    const auto attribute = std::find(g.begin(), g.end(), "100|AcDbAttribute");
    ASSERT_NE(attribute, g.end());
    EXPECT_EQ(std::vector<std::string>(attribute - 3, attribute),
              (std::vector<std::string>{"210|0.0", "220|0.0", "230|1.0"}));
    const auto block = std::find(attribute, g.end(), "101|Embedded Object");
    const auto attribute_end = block == g.end() ? g.end() : block - 5;
    EXPECT_EQ(std::vector<std::string>(attribute, attribute_end), c.attribute) << c.what;
    ASSERT_EQ(block != g.end(), c.embedded) << c.what;
    if (!c.embedded) continue;
    // The block opens with flag 2 and the second alignment point.
    EXPECT_EQ(std::vector<std::string>(block - 5, block),
              (std::vector<std::string>{"71|2", "72|0", "11|7.0", "21|8.0", "31|0.0"}));
    const std::string expected_insertion = attrib.embedded_mtext ? "10|4.0" : "10|0.0";
    EXPECT_EQ(*(block + 1), expected_insertion) << c.what;
    EXPECT_NE(std::find(block, g.end(), attrib.embedded_mtext ? "1|a\\Pb\\Pc" : "1|own"), g.end()) << c.what;
    if (attrib.embedded_mtext) {
      // The record's own widths, each under its own group.
      const auto widths = std::find(block, g.end(), "42|6.5");
      ASSERT_LT(widths + 1, g.end()) << c.what;
      EXPECT_EQ(*(widths + 1), "43|7.5") << c.what;
      continue;
    }
    // Built from the attribute: no normal, direction, widths or rotation at their defaults.
    EXPECT_EQ(std::vector<std::string>(block + 1, g.end()),
              (std::vector<std::string>{"10|0.0", "20|0.0", "30|0.0", "40|2.5", "41|10.0", "46|0.0", "71|1", "72|1",
                                        "1|own", "7|Standard", "73|1", "44|1.0"}));
  }
}

TEST(AttribRecord, TextIsOneGroupWithParagraphs) {
  // A long text with line breaks stays one group 1: it is never cut into group 3 pieces.
  const std::string head(300, 'x');
  Attrib attrib = Attrib::make("T", head + "\r\n" + "y\r" + "z\n");
  attrib.common.handle = 0x60;
  Fixture f(DwgVersion::AC1018);
  write_attrib(f.context, attrib, 0x1F);
  const std::vector<std::string> g = f.groups();
  EXPECT_EQ(std::count_if(g.begin(), g.end(), [](const std::string& s) { return s.starts_with("3|"); }), 0);
  EXPECT_NE(std::find(g.begin(), g.end(), "1|" + head + "\\Py\\Pz\\P"), g.end());
}

}  // namespace
}  // namespace kestrand
