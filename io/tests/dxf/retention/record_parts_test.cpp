#include <gtest/gtest.h>

#include "retention_fixture.h"

namespace vorn::io::testing {
namespace {

using Groups = std::vector<doc::RawGroup>;

RecordExtras extras_of(std::string_view type, std::string_view text, bool entity_like = true,
                       bool skip_properties = false, const std::unordered_set<HandleKey>& retained = {}) {
  const auto tags = tags_of(text);
  return collect_record_extras(type, tags, entity_like, skip_properties, retained);
}

TEST(RecordParts, LinksOnlyToRetainedNonZeroHandles) {
  const std::string text =
      "5\n30\n102\n{ACAD_REACTORS\n330\n40\n330\n41\n330\n0\n330\n40\n102\n}\n102\n{ACAD_XDICTIONARY\n360\n42\n102\n}\n";
  const RecordExtras kept = extras_of("LINE", text, true, false, {"40", "42", "0"});
  EXPECT_EQ(kept.extension_dictionary, std::optional<std::uint64_t>(0x42));
  EXPECT_EQ(kept.reactors, (std::vector<std::uint64_t>{0x40, 0x40}));
  const RecordExtras none = extras_of("LINE", text, true, false, {"41"});
  EXPECT_FALSE(none.extension_dictionary);
  EXPECT_EQ(none.reactors, (std::vector<std::uint64_t>{0x41}));
  EXPECT_TRUE(extras_of("LINE", text).empty());
}

TEST(RecordParts, ExtendedDataGroupsCarriedOver) {
  struct Case {
    std::string_view type;
    std::string_view xdata;
    std::size_t carried;  // tags carried over
  };
  const Case cases[] = {
      {"DIMENSION", "1001\nACAD\n1000\nDSTYLE\n1002\n{\n1002\n}\n1001\nOTHER\n1000\nx\n", 2},
      {"LINE", "1001\nACAD\n1000\nDSTYLE\n1002\n{\n1002\n}\n1001\nOTHER\n1000\nx\n", 6},
      {"DIMSTYLE", "1001\n acad \n1000\nx\n", 0},
      {"LINE", "1001\nvorn\n1000\nx\n1001\nacadannotative\n1000\nx\n1001\nTOLVERIN\n1001\nAcCmTransparency\n1071\n1\n", 0},
      {"LINE", "1001\nAcAecLayerStandard\n1000\nx\n1001\n \n1000\nx\n", 0},
      {"LINE", "1001\nX\n1002\n{\n1000\na\n1002\n}\n", 4},
      {"LINE", "1001\nX\n1002\n}\n1002\n{\n", 0},
      {"LINE", "1001\nX\n1002\n{\n", 0},
      {"LINE", "1001\nX\n1000\na\n10\n1.0\n", 0},
      {"LINE", "1001\nX\n", 1},
  };
  for (const Case& c : cases) {
    const RecordExtras e = extras_of(c.type, "5\n30\n" + std::string(c.xdata));
    EXPECT_EQ(e.xdata.size(), c.carried) << c.type << " " << c.xdata;
  }
  const RecordExtras kept = extras_of("LINE", "1001\nX\n1002\n{\n1000\n a \n1002\n}\n");
  EXPECT_EQ(kept.xdata, (Groups{{"X", 1001}, {"{", 1002}, {" a ", 1000}, {"}", 1002}}));
}

TEST(RecordParts, ExtendedDataStopsAtItsTagLimitGroupByGroup) {
  std::string text = "1001\nBIG\n";
  for (int i = 0; i < 16379; ++i) text += "1070\n1\n";  // 16,380 tags with the 1001
  text += "1001\nFIVE\n1000\na\n1000\nb\n1000\nc\n1000\nd\n1001\nFOUR\n1000\na\n1000\nb\n1000\nc\n";
  const RecordExtras e = extras_of("LINE", text);
  ASSERT_EQ(e.xdata.size(), 16384u);
  EXPECT_EQ(e.xdata[16380].text, "FOUR");
}

TEST(RecordParts, PropertiesColourBookAndBackground) {
  const RecordExtras line = extras_of(
      "LINE", "100\nAcDbEntity\n8\n0\n347\nA0\n430\nRAL$1000\n420\n123\n284\n1\n100\nAcDbLine\n347\nA1\n");
  EXPECT_EQ(line.extra_properties, (Groups{{"A0", 347}, {"1", 284}}));
  EXPECT_EQ(line.color_book, (std::optional<std::pair<std::string, std::string>>{{"123", "RAL$1000"}}));

  EXPECT_FALSE(extras_of("LINE", "100\nAcDbEntity\n430\nRAL$1000\n").color_book);
  EXPECT_FALSE(extras_of("LINE", "100\nAcDbEntity\n430\n  \n420\n1\n").color_book);
  EXPECT_TRUE(extras_of("LINE", "100\nAcDbEntity\n347\nA0\n", true, true).empty());  // unmodelled entity

  const RecordExtras layer = extras_of("LAYER", "2\nL\n347\nA0\n420\n5\n430\nBOOK$C\n1001\nX\n", false);
  EXPECT_EQ(layer.extra_properties, (Groups{{"A0", 347}}));
  EXPECT_TRUE(layer.color_book);
  EXPECT_EQ(layer.xdata, (Groups{{"X", 1001}}));
  EXPECT_TRUE(extras_of("STYLE", "2\nS\n347\nA0\n", false).empty());
  EXPECT_EQ(extras_of("BLOCK", "100\nAcDbEntity\n347\nA0\n100\nAcDbBlockBegin\n").extra_properties,
            (Groups{{"A0", 347}}));

  // The AcDbEntity marker is looked for in the whole record; its range still
  // ends at the next group 100 or the first tag of code 1000 or more.
  EXPECT_EQ(extras_of("LINE", "1001\nAPP\n1000\nx\n100\nAcDbEntity\n347\nA1\n100\nAcDbLine\n284\n1\n")
                .extra_properties,
            (Groups{{"A1", 347}}));
  EXPECT_TRUE(extras_of("LINE", "8\n0\n347\nA0\n").extra_properties.empty());  // no marker, no range
  // Both ranges end at the first tag of code 1000 or more: a stray 347 after
  // it is no property (and makes its extended-data group ill-formed).
  const RecordExtras stray = extras_of("LINE", "100\nAcDbEntity\n8\n0\n1001\nAPP\n347\nA0\n420\n5\n430\nB$C\n");
  EXPECT_TRUE(stray.extra_properties.empty() && !stray.color_book && stray.xdata.empty());
  EXPECT_TRUE(extras_of("LAYER", "2\nL\n1001\nX\n347\nA0\n", false).empty());

  const RecordExtras mtext =
      extras_of("MTEXT", "100\nAcDbEntity\n284\n2\n100\nAcDbMText\n90\n1\n63\n3\n45\n1.5\n441\n0\n347\nA9\n");
  EXPECT_EQ(mtext.extra_properties, (Groups{{"2", 284}, {"1", 90}, {"3", 63}, {"1.5", 45}, {"0", 441}}));
}

// The import lets an entity record's tags go before the retention runs unless
// they hold one of the groups the extras are made of: 102 (reactors and the
// extension dictionary), 1001, 284, 347, 420 together with 430, and for MTEXT
// its background groups 45, 63, 90 and 441. A record let go must be one whose
// extras are empty; one kept must have some extras once its links are retained.
TEST(RecordParts, RecordsThatMayCarryExtras) {
  struct Case {
    std::string_view type;
    std::string_view text;
    bool may_carry;
  };
  const Case cases[] = {
      {"LINE", "5\n30\n102\n{ACAD_REACTORS\n330\n40\n102\n}\n", true},
      {"LINE", "5\n30\n102\n{ACAD_XDICTIONARY\n360\n42\n102\n}\n", true},
      {"LINE", "5\n30\n1001\nX\n", true},
      {"LINE", "100\nAcDbEntity\n284\n1\n", true},
      {"LINE", "100\nAcDbEntity\n347\nA0\n", true},
      {"LINE", "100\nAcDbEntity\n420\n123\n430\nRAL$1000\n", true},
      {"LINE", "100\nAcDbEntity\n420\n123\n", false},
      {"LINE", "100\nAcDbEntity\n430\nRAL$1000\n", false},
      {"MTEXT", "100\nAcDbEntity\n100\nAcDbMText\n90\n1\n", true},
      {"MTEXT", "100\nAcDbEntity\n100\nAcDbMText\n63\n3\n", true},
      {"MTEXT", "100\nAcDbEntity\n100\nAcDbMText\n45\n1.5\n", true},
      {"MTEXT", "100\nAcDbEntity\n100\nAcDbMText\n441\n0\n", true},
      {"LINE", "100\nAcDbEntity\n90\n1\n63\n3\n45\n1.5\n441\n0\n", false},
      {"LINE", "5\n30\n100\nAcDbEntity\n8\n0\n62\n1\n10\n1.0\n", false},
  };
  for (const Case& c : cases) {
    const auto tags = tags_of(c.text);
    EXPECT_EQ(record_may_carry_extras(c.type, tags), c.may_carry) << c.type << " " << c.text;
    EXPECT_EQ(extras_of(c.type, c.text, true, false, {"40", "42"}).empty(), !c.may_carry) << c.type << " " << c.text;
  }
}

}  // namespace
}  // namespace vorn::io::testing
