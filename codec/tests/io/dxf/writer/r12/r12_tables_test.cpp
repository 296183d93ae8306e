// The TABLES section of release 12 output.
#include <gtest/gtest.h>

#include <algorithm>
#include <numbers>
#include <string>
#include <vector>

#include "io/dxf/writer/r12/r12_test_support.h"

namespace kestrand {
namespace {

using r12_test::has_group;

// The groups of the TABLES section.
std::vector<std::string> r12_table_groups(const CadDocument& document) {
  // Names are registered in the context before the section is written. Each group comes back as
  // one string of code, bar and value, such as "70|0", and the tests compare those strings.
  TextWriter writer;
  R12WriterContext context(writer, document);
  register_r12_names(context);
  EXPECT_TRUE(write_r12_tables_section(context).ok());
  return writer_test::groups_of(writer.output());
}

// The groups of the first record of that type whose group 2 is `name`.
std::vector<std::string> r12_table_record(const std::vector<std::string>& groups, const std::string& type,
                                const std::string& name) {
  // The name has to follow the record's opening group directly, and case counts. The loop stops
  // one short of the end so that `groups[i + 1]` exists.
  for (std::size_t i = 0; i + 1 < groups.size(); ++i) {
    if (groups[i] != "0|" + type || groups[i + 1] != "2|" + name) continue;
    // The record runs up to the next group of code 0, which is left out. For type TABLE that
    // leaves the head alone, such as "0|TABLE", "2|LTYPE", "70|2", so `back()` on it is the
    // table's record count.
    std::size_t end = i + 1;
    while (end < groups.size() && !groups[end].starts_with("0|")) ++end;
    return std::vector<std::string>(groups.begin() + static_cast<std::ptrdiff_t>(i),
                                    groups.begin() + static_cast<std::ptrdiff_t>(end));
  }
  // No match gives an empty list, so a caller checks for that or compares the whole record before
  // relying on its contents.
  return {};
}

TEST(R12DxfTables, EmptyDocumentGetsTheDefaultRecords) {
  CadDocument document;
  const std::vector<std::string> groups = r12_table_groups(document);
  // With no viewport and no extents in the document, the view is centred on the origin with a
  // height of 100.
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
  // The default dimension style is a bare name with its flags; the dimension variables are written
  // for styles that the document holds.
  EXPECT_EQ(r12_table_record(groups, "DIMSTYLE", "STANDARD"), (std::vector<std::string>{"0|DIMSTYLE", "2|STANDARD", "70|0"}));
  // These six tables each get one default record. VIEW and UCS have none to add, so they are
  // written with a count of 0.
  for (const char* name : {"VPORT", "LTYPE", "LAYER", "STYLE", "APPID", "DIMSTYLE"}) {
    EXPECT_EQ(r12_table_record(groups, "TABLE", name).back(), "70|1") << name;
  }
  EXPECT_EQ(r12_table_record(groups, "TABLE", "VIEW").back(), "70|0");
  EXPECT_EQ(r12_table_record(groups, "TABLE", "UCS").back(), "70|0");
  EXPECT_EQ(groups.back(), "0|ENDSEC");
}

// The frame of the section: the eight tables in their order, each closed by
// ENDTAB before the next opens, the default records of an empty document
// inside them.
TEST(R12DxfTables, EveryTableIsClosedInItsOrder) {
  CadDocument document;
  const std::vector<std::string> groups = r12_table_groups(document);
  std::vector<std::string> frame;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    if (!groups[i].starts_with("0|")) continue;
    std::string entry = groups[i].substr(2);
    // A table's head is joined with its name, so "0|TABLE" followed by "2|VPORT" becomes "TABLE
    // 2|VPORT". Without the name, tables in the wrong order would be harder to tell apart.
    if (entry == "TABLE" && i + 1 < groups.size()) entry += " " + groups[i + 1];
    frame.push_back(entry);
  }
  const std::vector<std::string> expected = {
      "SECTION",      "TABLE 2|VPORT", "VPORT",  "ENDTAB",        "TABLE 2|LTYPE",    "LTYPE",    "ENDTAB",
      "TABLE 2|LAYER", "LAYER",        "ENDTAB", "TABLE 2|STYLE", "STYLE",            "ENDTAB",   "TABLE 2|VIEW",
      "ENDTAB",       "TABLE 2|UCS",   "ENDTAB", "TABLE 2|APPID", "APPID",            "ENDTAB",   "TABLE 2|DIMSTYLE",
      "DIMSTYLE",     "ENDTAB",        "ENDSEC"};
  // Comparing the whole list catches a missing ENDTAB, a table out of place and an extra default
  // record alike.
  EXPECT_EQ(frame, expected);
}

TEST(R12DxfTables, LinetypesAndLayers) {
  CadDocument document;
  // ByLayer and ByBlock get no record in the table, and Continuous takes the place of the default
  // one. With Long that makes the count of 2 checked below.
  for (const char* name : {"ByLayer", "ByBlock", "Continuous"}) {
    LineTypeRecord linetype;
    linetype.name = name;
    (void)document.line_types.add(linetype);
  }
  LineTypeRecord long_one;
  long_one.name = "Long";
  // Fifteen elements, three more than the twelve that are written. Even positions are dashes of
  // 1.0 and odd ones gaps of 0.5, so the first twelve are six of each.
  for (int i = 0; i < 15; ++i) {
    LineTypeElement element;
    element.length = i % 2 == 0 ? 1.0 : -0.5;
    long_one.elements.push_back(element);
  }
  (void)document.line_types.add(long_one);
  LayerRecord hidden = LayerRecord::named("Hidden Lines");
  // A layer cannot take its linetype from a layer, so ByLayer comes out as CONTINUOUS.
  hidden.line_type = "ByLayer";
  (void)document.layers.add(hidden);
  LayerRecord red = LayerRecord::named("Red");
  // Group 62 holds a colour index, so this near red is written as index 1.
  red.color = CadColor::rgb(250, 2, 3);
  // The linetype is found whatever the case of the name, and the layer is written with the
  // spelling of the linetype's own record, "Long".
  red.line_type = "LONG";
  (void)document.layers.add(red);
  // The copy keeps the colour, so being switched off shows as the sign: 62 goes from 1 to -1.
  // Frozen adds 1 and locked adds 4, which gives 70 the value 5.
  LayerRecord off = red;
  off.name = "Red off";
  off.off = true;
  off.frozen = true;
  off.locked = true;
  // A linetype the document does not have falls back to CONTINUOUS, so the layer does not refer to
  // a missing record.
  off.line_type = "Not a linetype";
  (void)document.layers.add(off);
  const std::vector<std::string> groups = r12_table_groups(document);
  EXPECT_EQ(r12_table_record(groups, "TABLE", "LTYPE").back(), "70|2");
  EXPECT_FALSE(r12_table_record(groups, "LTYPE", "CONTINUOUS").empty());
  const std::vector<std::string> long_record = r12_table_record(groups, "LTYPE", "Long");
  EXPECT_TRUE(has_group(long_record, "73|12"));
  EXPECT_TRUE(has_group(long_record, "40|9.0")) << "six dashes of 1 and six gaps of 0.5";
  EXPECT_EQ(std::count_if(long_record.begin(), long_record.end(), [](const std::string& g) { return g.starts_with("49|"); }), 12);
  // The three layers added above and layer 0, which the writer supplies because the document has
  // none here.
  EXPECT_EQ(r12_table_record(groups, "TABLE", "LAYER").back(), "70|4");
  EXPECT_EQ(r12_table_record(groups, "LAYER", "Hidden_Lines").back(), "6|CONTINUOUS");
  EXPECT_EQ(r12_table_record(groups, "LAYER", "Red"), (std::vector<std::string>{"0|LAYER", "2|Red", "70|0", "62|1", "6|Long"}));
  EXPECT_EQ(r12_table_record(groups, "LAYER", "Red_off"),
            (std::vector<std::string>{"0|LAYER", "2|Red_off", "70|5", "62|-1", "6|CONTINUOUS"}));
}

// A drawing that has layer 0 gets no second one: the table counts its own
// layers; a layer colour of index 0 is written as 7.
TEST(R12DxfTables, OwnLayerZeroIsNotAddedAgain) {
  CadDocument document;
  LayerRecord zero = LayerRecord::named("0");
  zero.color = CadColor::index(0);
  (void)document.layers.add(zero);
  (void)document.layers.add(LayerRecord::named("A"));
  const std::vector<std::string> groups = r12_table_groups(document);
  EXPECT_EQ(r12_table_record(groups, "TABLE", "LAYER").back(), "70|2");
  // Counted over the whole section, so a second layer 0 anywhere in the table would show.
  EXPECT_EQ(std::count(groups.begin(), groups.end(), "2|0"), 1);
  EXPECT_EQ(r12_table_record(groups, "LAYER", "0"), (std::vector<std::string>{"0|LAYER", "2|0", "70|0", "62|7", "6|CONTINUOUS"}));
}

TEST(R12DxfTables, StylesAndViewports) {
  CadDocument document;
  TextStyleRecord arial;
  arial.name = "Arial text";
  // No font file is set, so the family name goes out in group 3.
  arial.font_family = "Arial";
  // A width factor of 0 is replaced by 1.0.
  arial.width_factor = 0.0;
  (void)document.text_styles.add(arial);
  TextStyleRecord unnamed;
  (void)document.text_styles.add(unnamed);
  VPortRecord first = VPortRecord::named("*Active");
  first.view_height = 42.0;
  // A zoom of 0 percent is raised to 1.
  first.circle_zoom_percent = 0;
  (void)document.vports.add(first);
  // Its name differs from the first one's in case alone. The height of 42 found below shows that
  // the document's first viewport comes first under *ACTIVE.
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
  // These extents have no height, since both corners have y = 5, so the view keeps its default
  // height of 100.
  flat.header.extmin = {0, 5, 0};
  flat.header.extmax = {10, 5, 0};
  EXPECT_TRUE(has_group(r12_table_record(r12_table_groups(flat), "VPORT", "*ACTIVE"), "40|100.0"));
  // Now the box is 10 by 10, from (0, 5) to (10, 15). The view is centred on (5, 10), and its
  // height of 11.0 is the box's 10 and a tenth more.
  flat.header.extmax = {10, 15, 0};
  const std::vector<std::string> fitted = r12_table_record(r12_table_groups(flat), "VPORT", "*ACTIVE");
  EXPECT_TRUE(has_group(fitted, "12|5.0"));
  EXPECT_TRUE(has_group(fitted, "22|10.0"));
  EXPECT_TRUE(has_group(fitted, "40|11.0"));
}

TEST(R12DxfTables, DimensionStyleSwitchesAreWrittenOneByOne) {
  // Each yes/no setting set alone: its own group says 1, every other says 0.
  using Flag = bool DimStyleRecord::*;
  // Pairs a group code with a pointer to the member it should carry, so that one loop can set and
  // check each setting in turn.
  struct Switch {
    int code;
    Flag flag;
  };
  // Code 171 is absent because it carries `dimaltd`, which is a number and not a switch.
  const Switch switches[] = {{71, &DimStyleRecord::dimtol},   {72, &DimStyleRecord::dimlim},
                             {73, &DimStyleRecord::dimtih},   {74, &DimStyleRecord::dimtoh},
                             {75, &DimStyleRecord::dimse1},   {76, &DimStyleRecord::dimse2},
                             {170, &DimStyleRecord::dimalt},  {172, &DimStyleRecord::dimtofl},
                             {173, &DimStyleRecord::dimsah},  {174, &DimStyleRecord::dimtix},
                             {175, &DimStyleRecord::dimsoxd}};
  for (const Switch& on : switches) {
    DimStyleRecord style = DimStyleRecord::named("FLAGS");
    // Clearing the listed settings first makes the result independent of the record's defaults,
    // some of which may be on.
    for (const Switch& s : switches) style.*s.flag = false;
    style.*on.flag = true;
    CadDocument document;
    ASSERT_TRUE(document.dim_styles.add(style).ok());
    const std::vector<std::string> record = r12_table_record(r12_table_groups(document), "DIMSTYLE", "FLAGS");
    ASSERT_FALSE(record.empty());
    for (const Switch& s : switches) {
      // Looking for the zeros as well as the single 1 catches two settings that share a code or
      // have theirs swapped.
      const std::string group = std::to_string(s.code) + (s.code == on.code ? "|1" : "|0");
      EXPECT_TRUE(has_group(record, group)) << "set: " << on.code << ", looking for " << group;
    }
  }
}

// The active viewport's values, each distinct, land under their own groups in
// the listed order; the angles go out in degrees.
TEST(R12DxfTables, ActiveViewportWritesEveryValueUnderItsGroup) {
  CadDocument document;
  VPortRecord v = VPortRecord::named("*Active");
  v.lower_left = {0.25, 0.125};
  v.upper_right = {0.75, 0.875};
  v.view_center = {12.5, 13.5};
  v.snap_base = {2.5, 3.5};
  v.snap_spacing = {0.375, 0.625};
  v.grid_spacing = {20.0, 30.0};
  v.view_direction = {1.5, 2.5, 3.5};
  v.view_target = {4.5, 5.5, 6.5};
  v.view_height = 420.5;
  v.aspect_ratio = 1.75;
  v.lens_length = 35.5;
  v.front_clip = 7.25;
  v.back_clip = -8.75;
  // Stored in radians: pi / 4 is written as 45.0 in group 50, and the twist of pi / 8 as 22.5 in
  // group 51.
  v.snap_rotation = std::numbers::pi / 4;
  v.view_twist = std::numbers::pi / 8;
  v.circle_zoom_percent = 1000;
  v.fast_zoom = false;
  v.snap_on = true;
  v.grid_on = false;
  v.snap_style = true;
  v.snap_isopair = 2;
  (void)document.vports.add(v);
  const std::vector<std::string> expected = {
      "0|VPORT", "2|*ACTIVE", "70|0",   "10|0.25", "20|0.125", "11|0.75", "21|0.875", "12|12.5", "22|13.5",
      "13|2.5",  "23|3.5",    "14|0.375", "24|0.625", "15|20.0", "25|30.0", "16|1.5", "26|2.5",  "36|3.5",
      "17|4.5",  "27|5.5",    "37|6.5", "40|420.5", "41|1.75", "42|35.5", "43|7.25", "44|-8.75", "50|45.0",
      "51|22.5", "71|0",      "72|1000", "73|0",   "74|3",     "75|1",    "76|0",    "77|1",    "78|2"};
  // The name is stored as "*Active" and written in capitals, so the record is looked up as
  // *ACTIVE.
  EXPECT_EQ(r12_table_record(r12_table_groups(document), "VPORT", "*ACTIVE"), expected);
  // The other switches set, the first ones clear.
  document = CadDocument();
  v.fast_zoom = true;
  v.snap_on = false;
  v.grid_on = true;
  v.snap_style = false;
  // Values that make no usable view are replaced: a height of 0 and an aspect ratio of -1 each
  // become 1.0, and a lens length of 0 becomes 50.0. This height differs from the 100 used when
  // the document has no viewport at all.
  v.view_height = 0.0;
  v.aspect_ratio = -1.0;
  v.lens_length = 0.0;
  (void)document.vports.add(v);
  const std::vector<std::string> other = r12_table_record(r12_table_groups(document), "VPORT", "*ACTIVE");
  for (const char* group : {"73|1", "75|0", "76|1", "77|0", "40|1.0", "41|1.0", "42|50.0"}) {
    EXPECT_TRUE(has_group(other, group)) << group;
  }
}

// A text style's values, each distinct, under their groups; the flag bits of
// 70 and 71 one at a time.
TEST(R12DxfTables, TextStyleValuesAndFlagBits) {
  TextStyleRecord style;
  style.name = "Notes";
  // With both a font file and a family set, group 3 carries the file.
  style.font_file = "romans.shx";
  style.font_family = "Arial";
  style.big_font_file = "bigfont.shx";
  style.fixed_height = 3.5;
  style.width_factor = 0.75;
  // pi / 16 radians is 11.25 degrees, the value expected in group 50.
  style.oblique_angle = std::numbers::pi / 16;
  style.last_height = 4.25;
  CadDocument document;
  (void)document.text_styles.add(style);
  EXPECT_EQ(r12_table_record(r12_table_groups(document), "STYLE", "Notes"),
            (std::vector<std::string>{"0|STYLE", "2|Notes", "70|0", "40|3.5", "41|0.75", "50|11.25", "71|0",
                                      "42|4.25", "3|romans.shx", "4|bigfont.shx"}));
  using Flag = bool TextStyleRecord::*;
  struct Case {
    Flag flag;
    const char* group;
  };
  // The first two flags go into 70 and the last two into 71. The style above has none of them set
  // and writes 0 in both groups, so each value here comes from the one flag.
  const Case cases[] = {{&TextStyleRecord::shape_file, "70|1"},
                        {&TextStyleRecord::vertical, "70|4"},
                        {&TextStyleRecord::backwards, "71|2"},
                        {&TextStyleRecord::upside_down, "71|4"}};
  for (const Case& c : cases) {
    TextStyleRecord flagged = style;
    flagged.*c.flag = true;
    // Set to 0 in each case so that the replacement height is checked along with the flag.
    flagged.last_height = 0.0;
    CadDocument one;
    (void)one.text_styles.add(flagged);
    const std::vector<std::string> record = r12_table_record(r12_table_groups(one), "STYLE", "Notes");
    EXPECT_TRUE(has_group(record, c.group)) << c.group;
    EXPECT_TRUE(has_group(record, "42|2.5")) << "a last height of 0 gives 2.5";
  }
}

// Frozen and locked are bits 1 and 4 of 70, each on its own.
TEST(R12DxfTables, LayerFlagBitsOneByOne) {
  struct Case {
    bool frozen;
    bool locked;
    const char* group;
  };
  for (const Case& c : {Case{true, false, "70|1"}, Case{false, true, "70|4"}}) {
    LayerRecord layer = LayerRecord::named("L");
    layer.frozen = c.frozen;
    layer.locked = c.locked;
    // An index such as 200 passes through to 62 unchanged, and stays positive because the layer is
    // on.
    layer.color = CadColor::index(200);
    CadDocument document;
    (void)document.layers.add(layer);
    // `c.group + 3` steps over the "70|" at the start of the literal, leaving the digit to be
    // joined on again.
    EXPECT_EQ(r12_table_record(r12_table_groups(document), "LAYER", "L"),
              (std::vector<std::string>{"0|LAYER", "2|L", "70|" + std::string(c.group + 3), "62|200", "6|CONTINUOUS"}))
        << c.group;
  }
}

// A linetype's description and its signed element lengths in stored order;
// a stored positive pattern length is written as it is.
TEST(R12DxfTables, LinetypeElementsInOrder) {
  LineTypeRecord dash_dot;
  dash_dot.name = "DashDot";
  dash_dot.description = "Dash dot __ . __";
  dash_dot.pattern_length = 7.5;
  // The sign tells a dash from a gap, and 0 is a dot. The signs have to survive in the 49 groups,
  // because the lengths alone would not say which is which.
  for (const double length : {2.5, -1.25, 0.0, -3.75}) {
    LineTypeElement element;
    element.length = length;
    dash_dot.elements.push_back(element);
  }
  CadDocument document;
  (void)document.line_types.add(dash_dot);
  // Group 73 is the number of 49 groups that follow, here 4, and the description goes into group
  // 3.
  EXPECT_EQ(r12_table_record(r12_table_groups(document), "LTYPE", "DashDot"),
            (std::vector<std::string>{"0|LTYPE", "2|DashDot", "70|0", "3|Dash dot __ . __", "72|65", "73|4", "40|7.5",
                                      "49|2.5", "49|-1.25", "49|0.0", "49|-3.75"}));
}

// Every dimension variable R12 keeps, each distinct, under its group in the
// listed order.
TEST(R12DxfTables, DimensionStyleValuesUnderTheirGroups) {
  DimStyleRecord d = DimStyleRecord::named("ISO");
  d.dimpost = "<> mm";
  d.dimapost = "[] in";
  d.dimscale = 2.5;
  // The real values are nearly all sums of powers of two, so they have short exact decimal forms
  // and can be compared as text.
  d.dimasz = 0.25;
  d.dimexo = 0.375;
  d.dimdli = 3.5;
  d.dimexe = 1.125;
  d.dimrnd = 0.0625;
  d.dimdle = 0.75;
  d.dimtp = 0.03125;
  d.dimtm = 0.015625;
  d.dimtxt = 2.75;
  d.dimcen = -0.875;
  d.dimtsz = 0.1875;
  d.dimaltf = 25.4;
  d.dimlfac = 4.5;
  d.dimtvp = 0.3125;
  d.dimtfac = 0.6875;
  d.dimgap = 0.4375;
  // The switches alternate between true and false in the order of their groups, so swapping two
  // neighbours would change the record.
  d.dimtol = true;
  d.dimlim = false;
  d.dimtih = true;
  d.dimtoh = false;
  d.dimse1 = true;
  d.dimse2 = false;
  d.dimtad = 3;
  d.dimzin = 12;
  d.dimalt = true;
  d.dimaltd = 5;
  d.dimtofl = false;
  d.dimsah = true;
  d.dimtix = false;
  d.dimsoxd = true;
  // A colour of 300 is written as it stands; the three colour numbers are not limited or replaced
  // on the way out.
  d.dimclrd = 300;
  d.dimclre = 6;
  d.dimclrt = 140;
  CadDocument document;
  (void)document.dim_styles.add(d);
  const std::vector<std::string> expected = {
      "0|DIMSTYLE", "2|ISO",      "70|0",      "3|<> mm",    "4|[] in",    "40|2.5",    "41|0.25",
      "42|0.375",   "43|3.5",     "44|1.125",  "45|0.0625",  "46|0.75",    "47|0.03125", "48|0.015625",
      "140|2.75",   "141|-0.875", "142|0.1875", "143|25.4",  "144|4.5",    "145|0.3125", "146|0.6875",
      "147|0.4375", "71|1",       "72|0",      "73|1",       "74|0",       "75|1",      "76|0",
      "77|3",       "78|12",      "170|1",     "171|5",      "172|0",      "173|1",     "174|0",
      "175|1",      "176|300",    "177|6",     "178|140"};
  // The full list is compared, so a variable that is missing, added or out of order fails here.
  EXPECT_EQ(r12_table_record(r12_table_groups(document), "DIMSTYLE", "ISO"), expected);
  // The defaults that stand in for values R12 cannot take.
  d.dimscale = 0.0;
  // A length factor of 0 is replaced by 1.0, as are the scale of 0 and the text factor of -1 set
  // beside it.
  d.dimlfac = 0.0;
  d.dimtfac = -1.0;
  // A fresh document is needed because the earlier ISO style would otherwise be in the table too,
  // and the lookup returns the first match.
  document = CadDocument();
  (void)document.dim_styles.add(d);
  const std::vector<std::string> fallback = r12_table_record(r12_table_groups(document), "DIMSTYLE", "ISO");
  for (const char* group : {"40|1.0", "144|1.0", "146|1.0"}) EXPECT_TRUE(has_group(fallback, group)) << group;
}

}  // namespace
}  // namespace kestrand
