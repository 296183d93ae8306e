/*
 * Feeds short DXF table texts through read_tables and checks the dimension styles that end up in
 * the drawing. Each fixture starts from the default drawing, which already holds Standard, so the
 * tests cover both added and replaced styles. A style's values come from its record's own groups
 * and from lists in its extended data, and handles to other tables are resolved on the way. Fields
 * that a record leaves out or gets wrong are compared with doc::DimStyle::standard().
 */
#include <gtest/gtest.h>

#include "dxf/tables/tables_p.h"
#include "dxf/tag_fixture.h"

namespace vorn::io {
namespace {

struct DimStyleFixture {
  doc::Drawing drawing = doc::Drawing::new_default();
  ImportReferences refs;

  // Reads add up: a second call works on the same drawing and references, so styles from the first
  // call stay.
  void read(std::string_view text) { read_tables(testing::tags_of(text), drawing, refs); }
  // The name must match exactly, case included, which lets a test tell "Anno" from "ANNO". The
  // pointer leads into drawing.dim_styles, so fetch it again after another read.
  const doc::DimStyle* style(std::string_view name) const {
    for (const auto& s : drawing.dim_styles) {
      if (s.name == name) return &s;
    }
    return nullptr;
  }
};

// Handle 2F names the text style and 1A the block record; the DIMSTYLE under test refers to them
// in groups 340 and 342.
constexpr const char* kStyleAndBlock =
    "0\nSTYLE\n5\n2F\n2\nRomans\n3\nromans.shx\n"
    "0\nBLOCK_RECORD\n5\n1A\n2\n_ArchTick\n";

TEST(DimStyles, RecordGroupsResolveHandlesWhateverTheTableOrder) {
  DimStyleFixture f;
  // The DIMSTYLE comes before the STYLE and BLOCK_RECORD it refers to.
  f.read(std::string("0\nDIMSTYLE\n105\n30\n2\nArch\n70\n0\n41\n0.25\n176\n1\n340\n2F\n342\n1A\n343\n99\n") +
         kStyleAndBlock);
  const doc::DimStyle* s = f.style("Arch");
  ASSERT_NE(s, nullptr);
  EXPECT_DOUBLE_EQ(s->arrowSize, 0.25);
  EXPECT_EQ(s->dimLineColor, doc::Color::index(1));
  EXPECT_EQ(s->textStyle, "Romans");
  EXPECT_EQ(s->arrowBlock, "_ArchTick");
  EXPECT_EQ(s->arrowBlock1, "");  // an unknown handle keeps the standard value
  // The first group 70 is the entry's flags, not DIMTFILLCLR.
  EXPECT_EQ(s->textFillColor, doc::DimStyle::standard().textFillColor);
  EXPECT_FALSE(s->annotative);
}

TEST(DimStyles, SecondGroup70IsTheFillColour) {
  struct Case {
    const char* groups;
    doc::Color fill;
  } cases[] = {
      {"70\n0\n70\n3\n", doc::Color::index(3)},
      // Entry flags that would read as a colour are still only the flags.
      {"70\n5\n", doc::DimStyle::standard().textFillColor},
      {"70\n5\n70\n2\n", doc::Color::index(2)},
  };
  for (const Case& c : cases) {
    DimStyleFixture f;
    // The record has no handle group 105 and must still be stored.
    f.read(std::string("0\nDIMSTYLE\n2\nFill\n") + c.groups);
    ASSERT_NE(f.style("Fill"), nullptr) << c.groups;
    EXPECT_EQ(f.style("Fill")->textFillColor, c.fill) << c.groups;
  }
}

TEST(DimStyles, PrecedenceOfTheFourSources) {
  struct Case {
    const char* xdata;
    double arrow;
  };
  // The arrow size shows which source won: 0.25 from the record's group 41, 0.3 from DSTYLE, 0.4
  // or 0.5 from DIMVARS. In the third case both lists are present and DIMVARS wins.
  const Case cases[] = {
      {"", 0.25},
      {"1001\nACAD\n1000\nDSTYLE\n1002\n{\n1070\n41\n1040\n0.3\n1002\n}\n", 0.3},
      {"1001\nACAD\n1000\nDSTYLE\n1002\n{\n1070\n41\n1040\n0.3\n1002\n}\n"
       "1001\nVORN\n1000\nDIMVARS\n1002\n{\n1070\n41\n1040\n0.4\n1002\n}\n",
       0.4},
      {"1001\nTOLVERIN\n1000\nDIMVARS\n1002\n{\n1070\n41\n1040\n0.5\n1002\n}\n", 0.5},
  };
  for (const Case& c : cases) {
    DimStyleFixture f;
    // Extended data never count as the record's own groups, even code 1040.
    f.read(std::string("0\nDIMSTYLE\n2\nP\n70\n0\n41\n0.25\n") + c.xdata);
    ASSERT_NE(f.style("P"), nullptr) << c.xdata;
    EXPECT_DOUBLE_EQ(f.style("P")->arrowSize, c.arrow) << c.xdata;
  }

  DimStyleFixture colours;
  // Three sources compete for one colour: index 2 in the record, index 1 in DSTYLE and a true
  // colour. 16711680 is 0xFF0000, hence red 255 and no green or blue.
  colours.read(
      "0\nDIMSTYLE\n2\nC\n176\n2\n1001\nACAD\n1000\nDSTYLE\n1002\n{\n1070\n176\n1070\n1\n1002\n}\n"
      "1001\nVORN\n1000\nTRUECOLORS\n1002\n{\n1000\nDIMCLRD\n1071\n16711680\n1002\n}\n");
  EXPECT_EQ(colours.style("C")->dimLineColor, doc::Color::true_color(255, 0, 0));

  // The true colour outranks the program's own list as well.
  DimStyleFixture own;
  // Both lists stand under a single 1001, so reading must go on after the first closing brace. 255
  // is 0x0000FF, pure blue.
  own.read(
      "0\nDIMSTYLE\n2\nC\n1001\nVORN\n1000\nDIMVARS\n1002\n{\n1070\n176\n1070\n3\n1002\n}\n"
      "1000\nTRUECOLORS\n1002\n{\n1000\nDIMCLRD\n1071\n255\n1002\n}\n");
  EXPECT_EQ(own.style("C")->dimLineColor, doc::Color::true_color(0, 0, 255));
}

TEST(DimStyles, ReplacementAndAnnotative) {
  DimStyleFixture f;
  const std::size_t before = f.drawing.dim_styles.size();
  ASSERT_TRUE(f.drawing.dim_styles.find_index("Standard"));
  // The index is taken before reading because a replaced style must keep its place in the table.
  const std::size_t standard_at = *f.drawing.dim_styles.find_index("Standard");
  f.read(
      "0\nDIMSTYLE\n2\nStandard\n140\n2.5\n"
      "0\nDIMSTYLE\n2\nAnno\n1001\nAcadAnnotative\n1000\nAnnotativeData\n1002\n{\n1070\n1\n1070\n1\n1002\n}\n"
      "0\nDIMSTYLE\n2\nANNO\n41\n1\n1001\nAcadAnnotative\n1000\nAnnotativeData\n1002\n{\n1070\n1\n1002\n}\n"
      "0\nDIMSTYLE\n2\n\n"
      "0\nDIMSTYLE\n41\n1\n");
  // Five records add one style: Standard is replaced, Anno and ANNO share an entry, and the empty
  // and missing names are dropped.
  EXPECT_EQ(f.drawing.dim_styles.size(), before + 1);
  EXPECT_DOUBLE_EQ(f.drawing.dim_styles[standard_at].textHeight, 2.5);
  EXPECT_EQ(f.drawing.dim_styles[standard_at].name, "Standard");
  // The second record of the name replaces the first, name and all.
  ASSERT_EQ(f.style("Anno"), nullptr);
  const doc::DimStyle* anno = f.style("ANNO");
  ASSERT_NE(anno, nullptr);
  // The second record's list has just one 1070, so there is no second value to switch the flag on,
  // and the first record's flag does not carry over.
  EXPECT_FALSE(anno->annotative);
  EXPECT_DOUBLE_EQ(anno->arrowSize, 1.0);

  DimStyleFixture g;
  g.read("0\nDIMSTYLE\n2\nAnno\n1001\nAcadAnnotative\n1000\nAnnotativeData\n1002\n{\n1070\n1\n1070\n1\n1002\n}\n");
  EXPECT_TRUE(g.style("Anno")->annotative);
  // Any value but 0 in the second 1070 makes the style annotative.
  g.read("0\nDIMSTYLE\n2\nTwo\n1001\nAcadAnnotative\n1000\nAnnotativeData\n1002\n{\n1070\n1\n1070\n2\n1002\n}\n"
         "0\nDIMSTYLE\n2\nZero\n1001\nAcadAnnotative\n1000\nAnnotativeData\n1002\n{\n1070\n1\n1070\n0\n1002\n}\n");
  EXPECT_TRUE(g.style("Two")->annotative);
  EXPECT_FALSE(g.style("Zero")->annotative);
}

TEST(DimStyles, RefusedValuesKeepTheStandard) {
  DimStyleFixture f;
  // Refused here are a negative text height, 40 decimals and character code 10 as separator. Group
  // 50 is an angle in radians, so pi/2 comes out as 90 degrees.
  f.read("0\nDIMSTYLE\n2\nBad\n140\n-1\n271\n40\n278\n10\n50\n1.5707963267948966\n");
  const doc::DimStyle* s = f.style("Bad");
  ASSERT_NE(s, nullptr);
  const doc::DimStyle standard = doc::DimStyle::standard();
  EXPECT_DOUBLE_EQ(s->textHeight, standard.textHeight);
  EXPECT_EQ(s->decimals, standard.decimals);
  EXPECT_EQ(s->decimalSeparator, standard.decimalSeparator);
  EXPECT_DOUBLE_EQ(s->jogAngle, 90.0);
}

}  // namespace
}  // namespace vorn::io
