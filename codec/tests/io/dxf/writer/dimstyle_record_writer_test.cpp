// DIMSTYLE records: the groups written only away from their defaults, the
// jog angle limited in degrees, the fill groups after 148, and the groups
// each release adds or drops.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "io/dxf/writer/section_writer.h"
#include "writer_test_support.h"

namespace kestrand {
namespace {

// The groups of the one DIMSTYLE record of a document holding `style`.
std::vector<std::string> dimstyle_record_groups(const DimStyleRecord& style, DwgVersion version) {
  CadDocument doc;
  doc.dim_styles.insert(style);
  TextWriter writer;
  SectionWriterContext context(writer, 0x100, 0x200);
  // The release has to be set before writing, since the writer decides from it which groups to put
  // out.
  context.version = version;
  EXPECT_TRUE(write_tables_section(context, doc).ok());
  const std::vector<std::string> groups = writer_test::groups_of(writer.output());
  // The record begins with "0|DIMSTYLE", while the table is named by "2|DIMSTYLE", so the code in
  // the search string keeps the table head from matching.
  const auto from = std::find(groups.begin(), groups.end(), "0|DIMSTYLE");
  // Returning early also protects the next search, which starts one past `from` and would be out
  // of range at the end.
  if (from == groups.end()) return {};
  // The record has no closing group of its own. It runs up to the next group of code 0, whatever
  // that starts.
  const auto to = std::find_if(from + 1, groups.end(), [](const std::string& g) { return g.starts_with("0|"); });
  return {from, to};
}

bool dimstyle_has_code(const std::vector<std::string>& groups, int code) {
  // The bar is part of the prefix so that a code matches as a whole: "4|" does not match "40|1.0".
  const std::string prefix = std::to_string(code) + "|";
  return std::any_of(groups.begin(), groups.end(), [&](const std::string& g) { return g.starts_with(prefix); });
}

TEST(DimensionStyleRecords, OptionalGroupsAndReleaseGates) {
  struct Case {
    const char* what;
    void (*change)(DimStyleRecord&);
    DwgVersion version;
    std::vector<std::string> present;  // in this order, not necessarily adjacent
    // Codes rather than full groups, so a case fails whatever value an unwanted group carries.
    std::vector<int> absent;
  };
  // The jog angle is limited after conversion to degrees: 0 becomes 5, 1.5 rad is about 85.94 and
  // stays, and 3 rad is about 171.9 and becomes 90. Because each list is an ordered selection,
  // neighbours such as 48 and 140 pin where a group belongs without listing the whole record.
  const Case cases[] = {
      {"defaults", [](DimStyleRecord&) {}, DwgVersion::AC1024, {"40|1.0", "289|3"}, {3, 49, 50, 69, 90, 148, 290, 295}},
      {"jog angle 0 is limited to 5 degrees", [](DimStyleRecord& d) { d.dimjogang = 0.0; }, DwgVersion::AC1024,
       {"48|0.0", "50|5.0", "140|0.18"}, {}},
      {"jog angle 1.5 rad in degrees", [](DimStyleRecord& d) { d.dimjogang = 1.5; }, DwgVersion::AC1024,
       {"50|85.94366926962348"}, {}},
      {"jog angle 3 rad is limited to 90 degrees", [](DimStyleRecord& d) { d.dimjogang = 3.0; }, DwgVersion::AC1024,
       {"50|90.0"}, {}},
      {"fixed extension length, rounding, arc symbol",
       [](DimStyleRecord& d) {
         // These three are absent from a default record and return at separate places: 49 after
         // 48, 148 after 147, and 90 between 79 and 170.
         d.dimfxl = 2.0;
         d.dimaltrnd = 0.5;
         d.dimarcsym = 2;
       },
       DwgVersion::AC1024, {"48|0.0", "49|2.0", "147|0.625", "148|0.5", "71|0", "79|0", "90|2", "170|0"}, {}},
      {"text fill from AC1021, after 148",
       [](DimStyleRecord& d) {
         // The fill colour is written in a second group 70, after 69. The first 70 holds the
         // record's flags, so the two are told apart by position, and the expected order covers
         // both.
         d.dimtfill = 2;
         d.dimtfillclr = 5;
       },
       DwgVersion::AC1021, {"70|0", "147|0.625", "69|2", "70|5", "71|0"}, {}},
      {"text fill before AC1021",
       [](DimStyleRecord& d) {
         // Only 69 is checked as absent, because code 70 is still there for the flags and cannot
         // show whether the fill colour was left out.
         d.dimtfill = 2;
         d.dimtfillclr = 5;
       },
       DwgVersion::AC1018, {}, {69}},
      {"flags of AC1021 and AC1024 at AC1024",
       [](DimStyleRecord& d) {
         d.dimfxlon = true;
         d.dimtxtdirection = true;
       },
       DwgVersion::AC1024, {"289|3", "290|1", "295|1"}, {}},
      {"text direction before AC1024",
       [](DimStyleRecord& d) {
         // The two flags have different gates: at AC1021 the fixed extension switch (290) is
         // written, but the text direction (295) has to wait for AC1024.
         d.dimfxlon = true;
         d.dimtxtdirection = true;
       },
       DwgVersion::AC1021, {"290|1"}, {295}},
      {"handles from AC1021",
       [](DimStyleRecord& d) {
         // Handles come out in hexadecimal, and those left unset (343, 344 and 346) give no group.
         // The line weights 371 and 372 are written even at their default of -2.
         d.dimtxsty = 0x11;
         d.dimldrblk = 0x12;
         d.dimblk = 0x13;
         d.dimltype = 0x15;
         d.dimltex2 = 0x17;
       },
       DwgVersion::AC1021, {"340|11", "341|12", "342|13", "345|15", "347|17", "371|-2", "372|-2"}, {343, 344, 346}},
      {"handles and weights before AC1015",
       [](DimStyleRecord& d) {
         // Before AC1015 the text style handle in 340 is kept, but the leader block, line type and
         // line weight groups are dropped. 270 and 287 are present here, and 289 is not.
         d.dimtxsty = 0x11;
         d.dimldrblk = 0x12;
         d.dimltype = 0x15;
       },
       DwgVersion::AC1014, {"270|2", "288|0", "287|0", "340|11"}, {289, 341, 345, 371, 372}},
      {"line types before AC1021", [](DimStyleRecord& d) { d.dimltype = 0x15; }, DwgVersion::AC1018, {"371|-2"},
       {270, 287, 345}},
  };
  for (const Case& c : cases) {
    DimStyleRecord style;
    style.name = "Standard";
    style.handle = 0x27;
    c.change(style);
    const std::vector<std::string> g = dimstyle_record_groups(style, c.version);
    auto at = g.begin();
    for (const std::string& want : c.present) {
      // The search goes on from the last match, which enforces the listed order while allowing
      // other groups in between.
      at = std::find(at, g.end(), want);
      EXPECT_NE(at, g.end()) << c.what << ": " << want;
      // After a miss there is no position left to search from, and going on would report the later
      // groups as missing too.
      if (at == g.end()) break;
    }
    for (int code : c.absent) EXPECT_FALSE(dimstyle_has_code(g, code)) << c.what << ": " << code;
  }
}

// The DIMSTYLE table header gains its own subclass and a second count from
// AC1015 on; the record carries its handle in 105, its owner, both markers,
// the name and flags, the unit texts unless DIMPOST is the bare "<>", and the
// arrow block names only before AC1015.
TEST(DimensionStyleRecords, TableHeadRecordHeadAndTexts) {
  const auto head_groups = [](const DimStyleRecord& style, DwgVersion version) {
    CadDocument doc;
    doc.dim_styles.insert(style);
    TextWriter writer;
    SectionWriterContext context(writer, 0x100, 0x200);
    context.version = version;
    EXPECT_TRUE(write_tables_section(context, doc).ok());
    const std::vector<std::string> groups = writer_test::groups_of(writer.output());
    const auto table = std::find(groups.begin(), groups.end(), "2|DIMSTYLE");
    const auto record = std::find(groups.begin(), groups.end(), "0|DIMSTYLE");
    if (table == groups.end() || record == groups.end()) return std::vector<std::string>{};
    // The head ends at the first "40|1.0", the scale group, so the styles passed in have to keep
    // their default scale. The slice starts one group before the table name, to take in the group
    // that opens the table.
    const auto scale = std::find(record, groups.end(), "40|1.0");
    return std::vector<std::string>(table - 1, scale);
  };
  DimStyleRecord style;
  style.name = "Arch";
  style.handle = 0x27;
  // The bare "<>" leaves out group 3 in the first half of the test, while the alternate text in 4
  // is still written.
  style.dimpost = "<>";
  style.dimapost = "[]";
  // With the first and second arrow names set but not the one in between, the old release writes 5
  // and 7 and no 6.
  style.dimblk_name = "_DOT";
  style.dimblk2_name = "_OPEN";
  const std::vector<std::string> r14 = head_groups(style, DwgVersion::AC1014);
  const auto r14_record = std::find(r14.begin(), r14.end(), "0|DIMSTYLE");
  ASSERT_NE(r14_record, r14.end());
  // The search stops at the record, so finding nothing returns `r14_record`: the old table head
  // must not have the subclass marker.
  EXPECT_EQ(std::find(r14.begin(), r14_record, "100|AcDbDimStyleTable"), r14_record);
  // The owner in 330 is taken from the output itself: r14[2] is the table's handle group, and
  // substr(2) removes its code and bar. The test thus holds whatever handle the table was given.
  EXPECT_EQ(std::vector<std::string>(r14_record, r14.end()),
            (std::vector<std::string>{"0|DIMSTYLE", "105|27", "330|" + r14[2].substr(2),
                                      "100|AcDbSymbolTableRecord", "100|AcDbDimStyleTableRecord", "2|Arch",
                                      "70|0", "4|[]", "5|_DOT", "7|_OPEN"}));

  style.dimpost = "<> mm";
  const std::vector<std::string> r2000 = head_groups(style, DwgVersion::AC1015);
  const auto r2000_record = std::find(r2000.begin(), r2000.end(), "0|DIMSTYLE");
  ASSERT_NE(r2000_record, r2000.end());
  const auto subclass = std::find(r2000.begin(), r2000_record, "100|AcDbDimStyleTable");
  ASSERT_NE(subclass, r2000_record);
  // The table holds one record, so both counts are 1: the first in 70 just before the subclass
  // marker, the second in 71 just after it.
  EXPECT_EQ(*(subclass - 1), "70|1");
  EXPECT_EQ(*(subclass + 1), "71|1");
  // Skips the five groups before the name: the type, 105, 330 and the two markers. The arrow names
  // are still set on the style, so their absence here shows that the release alone drops them.
  EXPECT_EQ(std::vector<std::string>(r2000_record + 5, r2000.end()),
            (std::vector<std::string>{"2|Arch", "70|0", "3|<> mm", "4|[]"}));
}

// Every group of a record whose fields all differ, for AC1024, against the
// written order of the record: a field under another code, two groups
// swapped or a gate misplaced shows.
TEST(DimensionStyleRecords, EveryGroupInItsPlace) {
  DimStyleRecord d;
  d.name = "S";
  d.handle = 0x27;
  // Sets bit 64 of the record's flags, which gives "70|64" in the expected list.
  d.referenced = true;
  d.dimpost = "x<>";
  d.dimapost = "[]";
  d.dimblk_name = "_DOT";  // a name only before AC1015
  d.dimscale = 1.5;
  d.dimasz = 2.5;
  d.dimexo = 3.5;
  d.dimdli = 4.5;
  d.dimexe = 5.5;
  d.dimrnd = 6.5;
  d.dimdle = 7.5;
  d.dimtp = 8.5;
  d.dimtm = 9.5;
  d.dimfxl = 10.5;
  // Lies within the 5 to 90 degree limits, so it is converted but not cut: 85.94366926962348.
  d.dimjogang = 1.5;
  d.dimtxt = 11.5;
  d.dimcen = 12.5;
  d.dimtsz = 13.5;
  d.dimaltf = 14.5;
  d.dimlfac = 15.5;
  d.dimtvp = 16.5;
  d.dimtfac = 17.5;
  d.dimgap = 18.5;
  d.dimaltrnd = 19.5;
  d.dimtfill = 2;
  d.dimtfillclr = 5;
  d.dimtol = true;
  d.dimtih = true;
  d.dimse1 = true;
  d.dimtad = 21;
  d.dimzin = 22;
  d.dimazin = 23;
  d.dimarcsym = 2;
  d.dimalt = true;
  d.dimaltd = 24;
  d.dimtofl = true;
  d.dimsah = false;
  d.dimtix = true;
  d.dimclrd = 25;
  d.dimclre = 26;
  d.dimclrt = 27;
  d.dimadec = 28;
  // A value that would stand out if the group leaked into this release. The expected list goes
  // from 179 straight to 271, with no 270.
  d.dimunit = 99;  // only before AC1015
  d.dimdec = 29;
  d.dimtdec = 30;
  d.dimaltu = 31;
  d.dimalttd = 32;
  d.dimaunit = 33;
  d.dimfrac = 34;
  d.dimlunit = 35;
  d.dimdsep = 36;
  d.dimtmove = 37;
  d.dimjust = 38;
  d.dimsd1 = true;
  d.dimtolj = 39;
  d.dimtzin = 40;
  d.dimaltz = 41;
  d.dimalttz = 42;
  d.dimupt = true;
  d.dimfit = 98;  // only before AC1015
  d.dimatfit = 43;
  d.dimfxlon = true;
  d.dimtxtdirection = true;
  // Eight handles in a row, 0x11 to 0x18, which must land in 340 to 347 in this order.
  d.dimtxsty = 0x11;
  d.dimldrblk = 0x12;
  d.dimblk = 0x13;
  d.dimblk1 = 0x14;
  d.dimblk2 = 0x15;
  d.dimltype = 0x16;
  d.dimltex1 = 0x17;
  d.dimltex2 = 0x18;
  d.dimlwd = 50;
  d.dimlwe = 53;
  CadDocument doc;
  // Gives the table a known handle, so the record's owner group can be written out in full as
  // "330|A".
  doc.dim_styles.handle = 0xA;
  doc.dim_styles.insert(d);
  TextWriter writer;
  SectionWriterContext context(writer, 0x100, 0x200);
  context.version = DwgVersion::AC1024;
  ASSERT_TRUE(write_tables_section(context, doc).ok());
  const std::vector<std::string> groups = writer_test::groups_of(writer.output());
  const auto from = std::find(groups.begin(), groups.end(), "0|DIMSTYLE");
  ASSERT_NE(from, groups.end());
  const auto to = std::find_if(from + 1, groups.end(), [](const std::string& g) { return g.starts_with("0|"); });
  EXPECT_EQ(std::vector<std::string>(from, to),
            (std::vector<std::string>{
                "0|DIMSTYLE", "105|27", "330|A", "100|AcDbSymbolTableRecord", "100|AcDbDimStyleTableRecord", "2|S",
                "70|64", "3|x<>", "4|[]", "40|1.5", "41|2.5", "42|3.5", "43|4.5", "44|5.5", "45|6.5", "46|7.5",
                "47|8.5", "48|9.5", "49|10.5", "50|85.94366926962348", "140|11.5", "141|12.5", "142|13.5",
                "143|14.5", "144|15.5", "145|16.5", "146|17.5", "147|18.5", "148|19.5", "69|2", "70|5", "71|1",
                "72|0", "73|1", "74|0", "75|1", "76|0", "77|21", "78|22", "79|23", "90|2", "170|1", "171|24",
                "172|1", "173|0", "174|1", "175|0", "176|25", "177|26", "178|27", "179|28", "271|29", "272|30",
                "273|31", "274|32", "275|33", "276|34", "277|35", "278|36", "279|37", "280|38", "281|1", "282|0",
                "283|39", "284|40", "285|41", "286|42", "288|1", "289|43", "290|1", "295|1", "340|11", "341|12",
                "342|13", "343|14", "344|15", "345|16", "346|17", "347|18", "371|50", "372|53"}));
}

// Each on/off variable alone turns on its own group and no other, so that two
// of them swapped between groups shows.
TEST(DimensionStyleRecords, EachSwitchUnderItsOwnGroup) {
  // A pointer to member lets one loop set any of the switches on any record, so a new switch needs
  // just one more row in the table.
  struct Case {
    bool DimStyleRecord::*flag;
    const char* code;
  };
  const Case cases[] = {
      {&DimStyleRecord::dimtol, "71"},  {&DimStyleRecord::dimlim, "72"},   {&DimStyleRecord::dimtih, "73"},
      {&DimStyleRecord::dimtoh, "74"},  {&DimStyleRecord::dimse1, "75"},   {&DimStyleRecord::dimse2, "76"},
      {&DimStyleRecord::dimalt, "170"}, {&DimStyleRecord::dimtofl, "172"}, {&DimStyleRecord::dimsah, "173"},
      {&DimStyleRecord::dimtix, "174"}, {&DimStyleRecord::dimsoxd, "175"}, {&DimStyleRecord::dimsd1, "281"},
      {&DimStyleRecord::dimsd2, "282"}, {&DimStyleRecord::dimupt, "288"},  {&DimStyleRecord::dimfxlon, "290"},
      {&DimStyleRecord::dimtxtdirection, "295"},
  };
  const auto switches_of = [&cases](const DimStyleRecord& d) {
    CadDocument doc;
    doc.dim_styles.insert(d);
    TextWriter writer;
    SectionWriterContext context(writer, 0x100, 0x200);
    context.version = DwgVersion::AC1024;
    EXPECT_TRUE(write_tables_section(context, doc).ok());
    const std::vector<std::string> groups = writer_test::groups_of(writer.output());
    const auto from = std::find(groups.begin(), groups.end(), "0|DIMSTYLE");
    std::vector<std::string> on;
    const auto to = std::find_if(from + 1, groups.end(), [](const std::string& g) { return g.starts_with("0|"); });
    for (auto g = from; g != to; ++g) {
      for (const Case& c : cases) {
        // Compares the whole group, not just the code, so that a switch written as 0 is not taken
        // as on.
        if (*g == std::string(c.code) + "|1") on.push_back(c.code);
      }
    }
    return on;
  };
  DimStyleRecord off;
  off.name = "S";
  off.handle = 0x27;
  // Clears all listed switches first, so the result does not depend on which of them are on by
  // default.
  for (const Case& c : cases) off.*c.flag = false;
  // Checks the baseline: with all of them off, no listed code may hold 1. Without this, a group
  // stuck at 1 would be harder to tell from a swap in the loop below.
  EXPECT_EQ(switches_of(off), std::vector<std::string>{});
  for (const Case& c : cases) {
    // Copies the cleared style each time, so exactly one switch is on. If two were exchanged, the
    // list would hold the other one's code.
    DimStyleRecord one = off;
    one.*c.flag = true;
    EXPECT_EQ(switches_of(one), std::vector<std::string>{c.code}) << c.code;
  }
}

}  // namespace
}  // namespace kestrand
