// The release 12 DXF writer's driver and HEADER section: variable order,
// defaults for values release 12 cannot take, output names and the ray length.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "io/dxf/writer/document_writer.h"
#include "io/dxf/writer/r12/r12_writer_p.h"
#include "io/dxf/writer/writer_test_support.h"

namespace kestrand {
namespace {

using writer_test::groups_of;

std::vector<std::string> r12_header_groups(const CadDocument& document) {
  TextWriter writer;
  EXPECT_TRUE(write_r12_dxf(document, writer).ok());
  return groups_of(writer.output());
}

// The value group after "9|name" in the HEADER section, or "" when absent.
std::string header_value(const std::vector<std::string>& groups, const std::string& name) {
  for (std::size_t i = 0; i + 1 < groups.size(); ++i) {
    if (groups[i] == "9|" + name) return groups[i + 1];
  }
  return "";
}

TEST(R12DxfHeader, WritesTheVariablesInOrderWithTheirDefaults) {
  CadDocument document;
  document.header.dwgcodepage = "";
  document.header.ltscale = 0.0;
  document.header.textsize = -1.0;
  document.header.dimscale = std::numeric_limits<double>::quiet_NaN();
  document.header.lunits = 7;
  document.header.luprec = -3;
  document.header.aunits = 9;
  document.header.auprec = 3;
  document.header.angbase = std::numbers::pi / 2;
  const std::vector<std::string> groups = r12_header_groups(document);
  ASSERT_GE(groups.size(), 6u);
  EXPECT_EQ(groups[0], "0|SECTION");
  EXPECT_EQ(groups[1], "2|HEADER");
  EXPECT_EQ(groups[2], "9|$ACADVER");
  EXPECT_EQ(groups[3], "1|AC1009");
  EXPECT_EQ(groups[4], "9|$INSBASE") << "no $DWGCODEPAGE without code-page text";
  std::vector<std::string> names;
  for (const std::string& g : groups) {
    if (g.starts_with("9|")) names.push_back(g.substr(2));
  }
  const std::vector<std::string> expected = {
      "$ACADVER", "$INSBASE",  "$EXTMIN",  "$EXTMAX",  "$LIMMIN",  "$LIMMAX", "$ORTHOMODE", "$FILLMODE",
      "$LTSCALE", "$TEXTSIZE", "$CLAYER",  "$TEXTSTYLE", "$DIMSTYLE", "$DIMSCALE", "$LUNITS", "$LUPREC",
      "$AUNITS",  "$AUPREC",   "$ANGBASE", "$ANGDIR",  "$PDMODE",  "$PDSIZE", "$HANDLING"};
  EXPECT_EQ(names, expected);
  EXPECT_EQ(header_value(groups, "$LTSCALE"), "40|1.0");
  EXPECT_EQ(header_value(groups, "$TEXTSIZE"), "40|2.5");
  EXPECT_EQ(header_value(groups, "$DIMSCALE"), "40|1.0");
  EXPECT_EQ(header_value(groups, "$LUNITS"), "70|5");
  EXPECT_EQ(header_value(groups, "$LUPREC"), "70|0");
  EXPECT_EQ(header_value(groups, "$AUNITS"), "70|4");
  EXPECT_EQ(header_value(groups, "$AUPREC"), "70|3");
  EXPECT_EQ(header_value(groups, "$ANGBASE"), "50|90.0");
  EXPECT_EQ(header_value(groups, "$HANDLING"), "70|0");
  ASSERT_GE(groups.size(), 2u);
  EXPECT_EQ(groups.back(), "0|EOF");
}

TEST(R12DxfHeader, CodePageAndLowUnitsClamp) {
  CadDocument document;
  document.header.dwgcodepage = "ANSI_1251";
  document.header.lunits = 0;
  const std::vector<std::string> groups = r12_header_groups(document);
  ASSERT_GE(groups.size(), 6u);
  EXPECT_EQ(groups[4], "9|$DWGCODEPAGE");
  EXPECT_EQ(groups[5], "3|ANSI_1251");
  EXPECT_EQ(header_value(groups, "$LUNITS"), "70|1");
}

TEST(R12DxfHeader, CurrentNamesUseTheOutputNames) {
  CadDocument document;
  (void)document.layers.add(LayerRecord::named("Walls 1"));
  document.header.clayer = "Walls 1";
  document.header.textstyle = "Missing";
  EXPECT_EQ(header_value(r12_header_groups(document), "$CLAYER"), "8|Walls_1");
  EXPECT_EQ(header_value(r12_header_groups(document), "$TEXTSTYLE"), "7|STANDARD");
  document.header.clayer = "Not a layer";
  EXPECT_EQ(header_value(r12_header_groups(document), "$CLAYER"), "8|0");
}

TEST(R12DxfHeader, UnboundedLengthFollowsTheExtents) {
  EXPECT_EQ(r12_unbounded_length({0, 0, 0}, {3, 4, 0}), 1000.0);
  EXPECT_EQ(r12_unbounded_length({-1000, 0, 0}, {1000, 0, 0}), 2.0 * 2000.0 + 1000.0);
  EXPECT_EQ(r12_unbounded_length({5, 0, 0}, {3, 4, 0}), 1000000.0);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(r12_unbounded_length({nan, 0, 0}, {3, 4, 0}), 1000000.0);
}

TEST(R12DxfHeader, BinaryR12IsRefusedAndTextGoesToTheR12Writer) {
  CadDocument document;
  auto binary = write_dxf_document({&document, static_cast<std::uint8_t>(DwgVersion::AC1009), true});
  ASSERT_FALSE(binary.ok());
  EXPECT_EQ(binary.error().kind(), CadErrorKind::UnsupportedVersion);
  auto text = write_dxf_document({&document, static_cast<std::uint8_t>(DwgVersion::AC1009), false});
  ASSERT_TRUE(text.ok());
  EXPECT_NE(text->bytes.find("AC1009"), std::string::npos);
  EXPECT_TRUE(text->bytes.ends_with("  0\r\nEOF\r\n"));
}

// A sink that takes the first chunk and refuses the rest.
class R12RefusingSink : public DxfOutputSink {
 public:
  CadResult<void> write(std::string_view bytes) override {
    if (taken_ > 0) return CadError::io(std::string("DXF size limit reached"));
    taken_ += bytes.size();
    return {};
  }
  bool restart() override { return false; }
  std::size_t taken_ = 0;
};

TEST(R12DxfHeader, AFailedGroupWriteEndsTheWrite) {
  CadDocument document = new_document();
  for (int i = 0; i < 30000; ++i) {
    Line line;
    line.end = {static_cast<double>(i), 1.0, 0.0};
    ASSERT_TRUE(document.add_entity(CadEntity(std::move(line))).ok());
  }
  R12RefusingSink sink;
  auto written = write_dxf_document({&document, static_cast<std::uint8_t>(DwgVersion::AC1009), false}, sink);
  ASSERT_FALSE(written.ok());
  EXPECT_EQ(written.error().message(), CadError::io(std::string("DXF size limit reached")).message());
  EXPECT_GT(sink.taken_, 0u);
}

}  // namespace
}  // namespace kestrand
