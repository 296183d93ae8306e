// The release 12 DXF writer's driver and HEADER section: variable order,
// defaults for values release 12 cannot take, output names and the ray length.
#include <gtest/gtest.h>

#include <algorithm>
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

// Writes documents as release 12 DXF text and compares the result group by group, each group being
// one string of the form code|value. The header tests set fields of the document's header, write
// it through write_r12_dxf and look at the values under each variable name. Later tests go through
// write_dxf_document, which picks the writer from the version and the binary flag, and hand it
// sinks that fail, to see that the sink's error comes back as the result.
std::vector<std::string> r12_header_groups(const CadDocument& document) {
  TextWriter writer;
  // A function that returns a value cannot use the ASSERT macros, so after a failed write the
  // caller still gets whatever groups were produced.
  EXPECT_TRUE(write_r12_dxf(document, writer).ok());
  return groups_of(writer.output());
}

// The value group after "9|name" in the HEADER section, or "" when absent.
std::string header_value(const std::vector<std::string>& groups, const std::string& name) {
  // The bound i + 1 keeps the value lookup in range, for an empty list as well. Just the first
  // group of a variable is returned, so for a point such as $INSBASE it would be x alone.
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
  // Zero, a negative height and NaN are of no use as scale or text size, so 1.0, 2.5 and 1.0 are
  // expected in their place.
  document.header.dimscale = std::numeric_limits<double>::quiet_NaN();
  // Units and precision are clamped to the nearest allowed value and not reset to a default: 7
  // becomes 5, -3 becomes 0 and 9 becomes 4, while 3 is in range and stays.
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
  // The loop runs over the whole output, so a group 9 in a later section would also make the list
  // differ.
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
  // The layer exists, so its filtered name is written; the text style and the second layer name
  // below have no record and fall back to STANDARD and 0.
  EXPECT_EQ(header_value(r12_header_groups(document), "$CLAYER"), "8|Walls_1");
  EXPECT_EQ(header_value(r12_header_groups(document), "$TEXTSTYLE"), "7|STANDARD");
  document.header.clayer = "Not a layer";
  EXPECT_EQ(header_value(r12_header_groups(document), "$CLAYER"), "8|0");
}

TEST(R12DxfHeader, UnboundedLengthFollowsTheExtents) {
  // This box has a diagonal of 5 and still gives 1000, not 2 * 5 + 1000 = 1010; the larger one
  // below, with a diagonal of 2000, gives 5000. A minimum above the maximum (5 against 3) or a NaN
  // corner yields the fixed 1000000.
  EXPECT_EQ(r12_unbounded_length({0, 0, 0}, {3, 4, 0}), 1000.0);
  EXPECT_EQ(r12_unbounded_length({-1000, 0, 0}, {1000, 0, 0}), 2.0 * 2000.0 + 1000.0);
  EXPECT_EQ(r12_unbounded_length({5, 0, 0}, {3, 4, 0}), 1000000.0);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(r12_unbounded_length({nan, 0, 0}, {3, 4, 0}), 1000000.0);
}

TEST(R12DxfHeader, BinaryR12IsRefusedAndTextGoesToTheR12Writer) {
  CadDocument document;
  // The last member asks for binary output, which for release 12 must end in an error and not in a
  // silent switch to text.
  auto binary = write_dxf_document({&document, static_cast<std::uint8_t>(DwgVersion::AC1009), true});
  ASSERT_FALSE(binary.ok());
  EXPECT_EQ(binary.error().kind(), CadErrorKind::UnsupportedVersion);
  auto text = write_dxf_document({&document, static_cast<std::uint8_t>(DwgVersion::AC1009), false});
  ASSERT_TRUE(text.ok());
  EXPECT_NE(text->bytes.find("AC1009"), std::string::npos);
  EXPECT_TRUE(text->bytes.ends_with("  0\r\nEOF\r\n"));
}

// Every HEADER value, each distinct, under its variable; the unit clamps at
// their upper ends.
TEST(R12DxfHeader, EveryVariableKeepsItsOwnValue) {
  CadDocument document;
  // The reference points into document, so the later changes through h reach the next write
  // without copying anything back.
  HeaderVariables& h = document.header;
  h.dwgcodepage = "";
  h.insbase = {1.5, 2.5, 3.5};
  h.extmin = {-4.5, -5.5, -6.5};
  h.extmax = {7.5, 8.5, 9.5};
  h.limmin = {0.25, 0.75};
  h.limmax = {420.5, 297.25};
  h.orthomode = true;
  h.fillmode = false;
  h.ltscale = 2.75;
  h.textsize = 0.375;
  h.dimscale = 4.5;
  h.lunits = 4;
  // This precision and the angular one below are above the upper limit and come out as 8, while
  // the units 4 and 3 lie in range and are kept.
  h.luprec = 11;
  h.aunits = 3;
  h.auprec = 12;
  h.angbase = std::numbers::pi / 4;
  h.angdir = 1;
  h.pdmode = 35;
  h.pdsize = -0.625;
  (void)document.dim_styles.add(DimStyleRecord::named("Iso 25"));
  h.dimstyle = "Iso 25";
  const std::vector<std::string> groups = r12_header_groups(document);
  const auto end = std::find(groups.begin(), groups.end(), "0|ENDSEC");
  const std::vector<std::string> expected = {
      "0|SECTION",   "2|HEADER",   "9|$ACADVER", "1|AC1009",     "9|$INSBASE",  "10|1.5",     "20|2.5",
      "30|3.5",      "9|$EXTMIN",  "10|-4.5",    "20|-5.5",      "30|-6.5",     "9|$EXTMAX",  "10|7.5",
      "20|8.5",      "30|9.5",     "9|$LIMMIN",  "10|0.25",      "20|0.75",     "9|$LIMMAX",  "10|420.5",
      "20|297.25",   "9|$ORTHOMODE", "70|1",     "9|$FILLMODE",  "70|0",        "9|$LTSCALE", "40|2.75",
      "9|$TEXTSIZE", "40|0.375",   "9|$CLAYER",  "8|0",          "9|$TEXTSTYLE", "7|STANDARD", "9|$DIMSTYLE",
      "2|Iso_25",    "9|$DIMSCALE", "40|4.5",    "9|$LUNITS",    "70|4",        "9|$LUPREC",  "70|8",
      "9|$AUNITS",   "70|3",       "9|$AUPREC",  "70|8",         "9|$ANGBASE",  "50|45.0",    "9|$ANGDIR",
      "70|1",        "9|$PDMODE",  "70|35",      "9|$PDSIZE",    "40|-0.625",   "9|$HANDLING", "70|0"};
  EXPECT_EQ(std::vector<std::string>(groups.begin(), end), expected);
  // Swapping the two switches shows that each follows its own field and is not a constant.
  h.orthomode = false;
  h.fillmode = true;
  const std::vector<std::string> flipped = r12_header_groups(document);
  EXPECT_EQ(header_value(flipped, "$ORTHOMODE"), "70|0");
  EXPECT_EQ(header_value(flipped, "$FILLMODE"), "70|1");
}

// A sink that takes the first chunk and refuses the rest.
class R12RefusingSink : public DxfOutputSink {
 public:
  CadResult<void> write(std::string_view bytes) override {
    // The first non-empty chunk makes taken_ positive, and from then on each write fails, so the
    // error arises between chunks and not at the start.
    if (taken_ > 0) return CadError::io(std::string("DXF size limit reached"));
    taken_ += bytes.size();
    return {};
  }
  bool restart() override { return false; }
  std::size_t taken_ = 0;
};

TEST(R12DxfHeader, AFailedGroupWriteEndsTheWrite) {
  CadDocument document = new_document();
  // The lines make the text too long for a single chunk, so the writer has to go to the sink again
  // and meets the refusal there.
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

// A small drawing reaches the sink only when the writer flushes at the end:
// a refusal of that last write is the result, not an empty success.
TEST(R12DxfHeader, ARefusedFinalFlushEndsTheWrite) {
  class ClosedSink : public DxfOutputSink {
   public:
    CadResult<void> write(std::string_view bytes) override {
      // The bytes are counted before the refusal, so offered shows that the writer did reach the
      // sink, which an earlier failure would not.
      offered += bytes.size();
      return CadError::io(std::string("disk full"));
    }
    bool restart() override { return false; }
    std::size_t offered = 0;
  };
  CadDocument document = new_document();
  ClosedSink sink;
  auto written = write_dxf_document({&document, static_cast<std::uint8_t>(DwgVersion::AC1009), false}, sink);
  ASSERT_FALSE(written.ok());
  EXPECT_EQ(written.error().message(), CadError::io(std::string("disk full")).message());
  EXPECT_GT(sink.offered, 0u);
}

}  // namespace
}  // namespace kestrand
