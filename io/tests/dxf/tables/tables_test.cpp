/*
 * Runs DXF table records, written as text, through read_tables and checks what ends up in the
 * drawing, in the reference maps and in the extras. TablesFixture holds all three and keeps them
 * between reads, so a second read on one fixture acts as a later TABLES section of the same file.
 * Tests that loop over cases build a new fixture for each case, which keeps entries of one case
 * from replacing those of the next. The array parameter test calls its reader directly, without
 * the fixture.
 */
#include "dxf/tables/tables_p.h"

#include <gtest/gtest.h>

#include <cmath>

#include "dxf/tag_fixture.h"

namespace vorn::io {
namespace {

// The drawing is not empty at the start: it already has layers "0" and "Defpoints", a Continuous
// linetype and a Standard text style. Tests therefore compare with a size taken before the read,
// or expect these entries to be replaced or kept.
struct TablesFixture {
  doc::Drawing drawing = doc::Drawing::new_default();
  ImportReferences refs;
  TableExtras extras;

  // Adds to whatever earlier calls left in the drawing, refs and extras; nothing is reset here.
  void read(std::string_view text) {
    const auto tags = testing::tags_of(text);
    read_tables(tags, drawing, refs, &extras);
  }
  // Compares names exactly, although the reader matches them ignoring case, so a test can tell
  // which spelling survived. Gives null when there is no such layer; look the layer up again after
  // another read, since the pointer leads into the drawing's own list.
  const doc::Layer* layer(std::string_view name) const {
    for (const auto& l : drawing.layers) {
      if (l.name == name) return &l;
    }
    return nullptr;
  }
  // Exact in case as well: a null result for "continuous" shows that the file's spelling did not
  // replace "Continuous".
  const doc::Linetype* linetype(std::string_view name) const {
    for (const auto& l : drawing.linetypes) {
      if (l.name == name) return &l;
    }
    return nullptr;
  }
  // Does not check the position, so a test should assert the size of the list first.
  const doc::TextStyle& style(std::size_t i) const { return drawing.text_styles[i]; }
};

TEST(Tables, HandleMapsAndFileOrder) {
  TablesFixture f;
  // The LAYER records stand inside a TABLE and the others follow without one; both kinds are read.
  f.read(
      "0\nTABLE\n2\nLAYER\n0\nLAYER\n5\n01A\n2\nWalls\n0\nLAYER\n2\nNoHandle\n0\nENDTAB\n"
      "0\nLTYPE\n5\n14\n2\nBYLAYER\n0\nLTYPE\n2\nbyblock\n0\nLTYPE\n5\n16\n2\nDashed\n"
      "0\nBLOCK_RECORD\n5\n1F\n2\nDoor\n70\n300\n280\n0\n"
      "0\nBLOCK_RECORD\n5\n20\n2\nWindow\n70\n5\n0\nBLOCK_RECORD\n5\n21\n2\nBelow\n70\n-1\n"
      "0\nSTYLE\n5\n30\n2\nNotes\n3\nromans.shx\n0\nSTYLE\n2\nNoHandle\n3\nx.shx\n0\nSTYLE\n5\n31\n2\nBare\n");
  // Handle keys lose their leading zeros: the file's 01A is found as 1A.
  EXPECT_EQ(f.refs.layer_names_by_handle.at("1A"), "Walls");
  // Styles with a handle and a name list their primary font file, in file order.
  EXPECT_EQ(f.extras.style_fonts, (std::vector<std::pair<std::string, std::string>>{{"Notes", "romans.shx"},
                                                                                     {"Bare", ""}}));
  EXPECT_EQ(f.refs.style_names_by_handle.at("30"), "Notes");
  // A layer without a handle is listed in file order but has no handle entry.
  EXPECT_EQ(f.refs.layer_names_by_handle.size(), 1u);
  EXPECT_EQ(f.refs.layer_names, (std::vector<std::string>{"Walls", "NoHandle"}));
  // ByLayer and ByBlock, in any case, are not listed among the linetypes.
  EXPECT_EQ(f.refs.linetype_names, (std::vector<std::string>{"Dashed"}));
  // The names left out of linetype_names still get a handle entry, so a reference by handle to
  // ByLayer can be resolved.
  EXPECT_EQ(f.refs.linetype_names_by_handle.at("14"), "BYLAYER");
  EXPECT_EQ(f.refs.block_names_by_handle.at("1F"), "Door");
  // Block record flags are keyed by the name in capitals, "Door" becoming "DOOR". Its units of 300
  // do not fit 0 to 255, and its group 280 of 0 turns exploding off.
  const auto flags = f.extras.block_record_flags.at("DOOR");
  EXPECT_EQ(flags.units, 0);
  EXPECT_FALSE(flags.explodable);
  // Without group 280 a block stays explodable.
  const auto window = f.extras.block_record_flags.at("WINDOW");
  EXPECT_EQ(window.units, 5);
  EXPECT_TRUE(window.explodable);
  // Units outside 0 to 255 read as 0.
  EXPECT_EQ(f.extras.block_record_flags.at("BELOW").units, 0);
}

// A second TABLES section finds the entries of the first by name: a layer of
// the same name (in another case) replaces it in place, new names are added,
// and the handle maps keep growing.
TEST(Tables, SecondSectionAddsToAndReplacesTheFirst) {
  TablesFixture f;
  f.read("0\nLAYER\n5\n10\n2\nWalls\n62\n1\n0\nLAYER\n5\n11\n2\nRoof\n");
  f.read("0\nLAYER\n5\n12\n2\nWALLS\n62\n2\n0\nLAYER\n5\n13\n2\nDoors\n");
  std::vector<std::string> names;
  for (const auto& l : f.drawing.layers) names.push_back(l.name);
  // The two default layers come first, and "WALLS" stands where "Walls" stood, before "Roof",
  // rather than at the end.
  EXPECT_EQ(names, (std::vector<std::string>{"0", "Defpoints", "WALLS", "Roof", "Doors"}));
  EXPECT_EQ(f.layer("WALLS")->color, doc::Color::index(2));
  // Handle 10 keeps the spelling of its own record, even though the drawing now has this layer as
  // "WALLS".
  EXPECT_EQ(f.refs.layer_names_by_handle.at("10"), "Walls");
  EXPECT_EQ(f.refs.layer_names_by_handle.at("12"), "WALLS");
  // This list follows the records read, not the layers of the drawing, so both spellings appear in
  // it.
  EXPECT_EQ(f.refs.layer_names, (std::vector<std::string>{"Walls", "Roof", "WALLS", "Doors"}));
}

TEST(Tables, ArrayListJoinedFromSeveralStrings) {
  const auto tags = testing::tags_of(
      "0\nBLOCK_RECORD\n5\n20\n2\n*U1\n1001\nVORN\n1000\nARRAY\n1002\n{\n1000\n{\"kind\":\n1070\n1\n1000\n\"rect\"}\n"
      "1002\n}\n");
  // The subspan drops the leading group 0 tag. The strings between the braces are joined without a
  // separator, and the 1070 number between them is passed over.
  EXPECT_EQ(read_array_params_text(std::span(tags).subspan(1)), "{\"kind\":\"rect\"}");
}

// The sign of group 62 switches the layer on or off, and its size is the colour, held within 1 to
// 255: 0 becomes 1 and 300 becomes 255. Group 420 replaces the colour but not the sign's meaning,
// so -3 with 420 of 255 is a blue layer that is off. A missing group 62 gives colour 7, unlike an
// unparsable one, which counts as 0 and so gives 1.
TEST(Layers, ColourAndOnFromGroup62) {
  struct Case {
    const char* tags;
    doc::Color color;
    bool on;
  } cases[] = {{"62\n-5\n", doc::Color::index(5), false},
               {"62\n0\n", doc::Color::index(1), true},
               {"62\n300\n", doc::Color::index(255), true},
               {"62\n3\n420\n16711680\n", doc::Color::true_color(255, 0, 0), true},
               {"62\n-3\n420\n255\n", doc::Color::true_color(0, 0, 255), false},
               {"62\nabc\n", doc::Color::index(1), true},  // unparsable: 0
               {"", doc::Color::index(7), true}};
  for (const auto& c : cases) {
    TablesFixture f;
    f.read(std::string("0\nLAYER\n2\nL\n") + c.tags);
    // Stops the test here if the layer is missing, as the lines below go through the pointer.
    ASSERT_NE(f.layer("L"), nullptr);
    EXPECT_EQ(f.layer("L")->color, c.color) << c.tags;
    EXPECT_EQ(f.layer("L")->on, c.on) << c.tags;
  }
}

// Lineweights -1, -2 and -3 have their own meanings, 211 is taken as a value, and 212 falls back
// to ByLayer.
TEST(Layers, LineweightPlotFlagsAndStyle) {
  struct Case {
    const char* value;
    doc::Lineweight expected;
  } cases[] = {{"-1", doc::Lineweight::by_layer()},       {"-2", doc::Lineweight::by_block()},
               {"-3", doc::Lineweight::default_weight()}, {"211", doc::Lineweight::value(211)},
               {"212", doc::Lineweight::by_layer()}};
  for (const auto& c : cases) {
    TablesFixture f;
    f.read(std::string("0\nLAYER\n2\nL\n370\n") + c.value + "\n");
    EXPECT_EQ(f.layer("L")->lineweight, c.expected) << c.value;
  }
  TablesFixture f;
  // The plot style names must be in refs before the read, because layers look up their group 390
  // handle while they are read. The key is in capitals and the file's "f" still finds it; the
  // unknown handle 99 gives "Normal".
  f.refs.plot_style_names = {{"F", "Heavy"}};
  // Flags 7 is 1 + 2 + 4: frozen, frozen in new viewports and locked.
  f.read("0\nLAYER\n2\nA\n290\n0\n70\n7\n390\nf\n0\nLAYER\n2\nB\n390\n99\n");
  EXPECT_FALSE(f.layer("A")->plot);
  EXPECT_TRUE(f.layer("A")->frozen);
  EXPECT_TRUE(f.layer("A")->vp_freeze_new);
  EXPECT_TRUE(f.layer("A")->locked);
  EXPECT_EQ(f.layer("A")->plot_style, "Heavy");
  EXPECT_EQ(f.layer("B")->plot_style, "Normal");
  EXPECT_TRUE(f.layer("B")->plot);
}

// Each bit of group 70 alone sets its own flag and no other.
TEST(Layers, EachFlagBitAlone) {
  struct Case {
    const char* flags;
    bool frozen, vp_freeze_new, locked;
  } cases[] = {{"1", true, false, false}, {"2", false, true, false}, {"4", false, false, true}, {"0", false, false, false}};
  for (const auto& c : cases) {
    TablesFixture f;
    f.read(std::string("0\nLAYER\n2\nL\n70\n") + c.flags + "\n");
    ASSERT_NE(f.layer("L"), nullptr);
    EXPECT_EQ(f.layer("L")->frozen, c.frozen) << c.flags;
    EXPECT_EQ(f.layer("L")->vp_freeze_new, c.vp_freeze_new) << c.flags;
    EXPECT_EQ(f.layer("L")->locked, c.locked) << c.flags;
  }
}

// The top byte of the value is the type, which must be 2, and the low byte is the opacity.
// 33554559 is 0x0200007F: 127 of 255 is opaque, which leaves 50 percent transparency. 33554687 has
// 255 and gives 0. An opacity of 0 or 20 would give 100 or 92, and both are cut to 90.
TEST(Layers, TransparencyAndDescription) {
  struct Case {
    const char* value;
    std::uint8_t expected;
  } cases[] = {{"33554559", 50}, {"33554687", 0}, {"33554432", 90}, {"33554452", 90},
               {"16777343", 0}, {"127", 0}};  // type 1 or 0: the default
  for (const auto& c : cases) {
    TablesFixture f;
    f.read(std::string("0\nLAYER\n2\nL\n1001\nAcCmTransparency\n1071\n") + c.value + "\n");
    EXPECT_EQ(f.layer("L")->transparency, c.expected) << c.value;
  }
  TablesFixture f;
  f.read(
      "0\nLAYER\n2\nA\n1001\nAcAecLayerStandard\n1000\nstd\n1000\nOuter walls\n"
      "0\nLAYER\n2\nB\n1001\nAcAecLayerStandard\n1000\nstd\n");
  // The description is the second string under AcAecLayerStandard; with just the first one it
  // stays empty.
  EXPECT_EQ(f.layer("A")->description, "Outer walls");
  EXPECT_EQ(f.layer("B")->description, "");
}

// The linetype is the first group 6, "Continuous" without one; a record
// without a name, or with an empty one, adds no layer.
TEST(Layers, LinetypeAndRecordsPassedOver) {
  TablesFixture f;
  const std::size_t before = f.drawing.layers.size();
  f.read("0\nLAYER\n2\nA\n6\nDASHED\n6\nHIDDEN\n0\nLAYER\n2\nB\n0\nLAYER\n62\n3\n0\nLAYER\n2\n\n62\n4\n");
  // Of the four records, the one without group 2 and the one with an empty name are passed over.
  EXPECT_EQ(f.drawing.layers.size(), before + 2);
  EXPECT_EQ(f.layer("A")->linetype, "DASHED");
  EXPECT_EQ(f.layer("B")->linetype, "Continuous");
  EXPECT_EQ(f.layer("B")->lineweight, doc::Lineweight::default_weight());
}

TEST(Layers, SameNameReplacesInPlace) {
  TablesFixture f;
  const std::size_t before = f.drawing.layers.size();
  f.read("0\nLAYER\n2\nwalls\n62\n1\n0\nLAYER\n2\nWALLS\n62\n2\n0\nLAYER\n2\n0\n62\n3\n");
  // Three records add one layer: "walls" and "WALLS" share an entry, and "0" recolours the default
  // layer at its place in front.
  EXPECT_EQ(f.drawing.layers.size(), before + 1);
  EXPECT_EQ(f.drawing.layers[0].name, "0");
  EXPECT_EQ(f.drawing.layers[0].color, doc::Color::index(3));
  ASSERT_NE(f.layer("WALLS"), nullptr);
  EXPECT_EQ(f.layer("WALLS")->color, doc::Color::index(2));
}

// The two spellings are put in directly, because reading them as records would merge them into
// one. A record that matches both must replace the later entry and leave the earlier one as it
// was, for layers and text styles alike.
TEST(Layers, ADrawingHoldingTwoCasesOfANameHasTheLaterOneReplaced) {
  TablesFixture f;
  f.drawing.layers.push_back(doc::Layer::named("Walls"));
  f.drawing.layers.push_back(doc::Layer::named("WALLS"));
  for (const char* name : {"Notes", "NOTES"}) {
    doc::TextStyle style;
    style.name = name;
    f.drawing.text_styles.push_back(style);
  }
  const std::size_t layers = f.drawing.layers.size(), styles = f.drawing.text_styles.size();
  f.read("0\nLAYER\n2\nwalls\n62\n5\n0\nSTYLE\n2\nnotes\n40\n2.5\n");
  ASSERT_EQ(f.drawing.layers.size(), layers);
  EXPECT_EQ(f.drawing.layers[layers - 1].name, "walls");
  EXPECT_EQ(f.drawing.layers[layers - 2].name, "Walls");
  ASSERT_EQ(f.drawing.text_styles.size(), styles);
  EXPECT_EQ(f.drawing.text_styles[styles - 1].name, "notes");
  EXPECT_EQ(f.drawing.text_styles[styles - 2].name, "Notes");
}

TEST(Linetypes, DashesTextAndShapeElements) {
  TablesFixture f;
  f.read(
      "0\nSTYLE\n5\n11\n2\nStandard\n"
      "0\nLTYPE\n2\nDASHED\n3\n__ __\n49\n0.5\n74\n0\n46\n9\n49\n-0.25\n"
      "0\nLTYPE\n2\nGAS\n49\n0.5\n74\n2\n75\n0\n340\n 11 \n46\n0.1\n50\n0\n44\n-0.1\n45\n-0.05\n9\nGAS\n"
      "0\nLTYPE\n2\nSHAPE\n49\n0.5\n74\n4\n75\n132\n9\nignored\n340\n99\n50\n90\n");
  const doc::Linetype* dashed = f.linetype("DASHED");
  ASSERT_NE(dashed, nullptr);
  ASSERT_EQ(dashed->pattern.size(), 2u);
  // Group 74 of 0 makes a plain dash, so the 9 in its group 46 is not taken as a scale.
  EXPECT_EQ(dashed->pattern[0].scale, 1.0);
  EXPECT_EQ(dashed->description, "__ __");
  const auto& gas = f.linetype("GAS")->pattern.at(0);
  EXPECT_EQ(gas.text, "GAS");
  // The handle " 11 " is trimmed and then resolved to the name of the style read above.
  EXPECT_EQ(gas.style, "Standard");
  EXPECT_EQ(gas.scale, 0.1);
  EXPECT_EQ(gas.offset_x, -0.1);
  EXPECT_EQ(gas.offset_y, -0.05);
  const auto& shape = f.linetype("SHAPE")->pattern.at(0);
  EXPECT_EQ(shape.shape, 132);
  // Type 4 is a shape, so the string in group 9 is not stored as text. Handle 99 belongs to no
  // style, and the element's style stays empty.
  EXPECT_FALSE(shape.text);
  EXPECT_FALSE(shape.style);
  EXPECT_EQ(shape.rotation, 90.0);  // element rotations stay in degrees
}

// Bit 0 of group 74 makes the rotation absolute; a shape number past 255 is
// kept whole.
TEST(Linetypes, AbsoluteRotationAndWideShapeNumbers) {
  TablesFixture f;
  f.read(
      "0\nLTYPE\n2\nABS\n49\n0.5\n74\n5\n75\n40000\n49\n-0.25\n74\n4\n75\n300\n"
      "0\nLTYPE\n2\nREL\n49\n0.5\n74\n2\n9\nT\n");
  const auto& abs = f.linetype("ABS")->pattern;
  ASSERT_EQ(abs.size(), 2u);
  // Type 5 is 4 + 1, a shape with absolute rotation; the second element, of type 4, is a shape
  // without it.
  EXPECT_TRUE(abs[0].rotation_absolute);
  EXPECT_EQ(abs[0].shape, 40000);
  EXPECT_FALSE(abs[1].rotation_absolute);
  EXPECT_EQ(abs[1].shape, 300);
  const auto& rel = f.linetype("REL")->pattern.at(0);
  EXPECT_FALSE(rel.rotation_absolute);
  EXPECT_EQ(rel.text, "T");
  // A number in 0..65535 is the shape; one outside it gives shape 0.
  TablesFixture edge;
  edge.read("0\nLTYPE\n2\nEDGE\n49\n0.5\n74\n4\n75\n65535\n49\n-0.25\n74\n4\n75\n65536\n49\n0.5\n74\n4\n75\n-1\n");
  const auto& edges = edge.linetype("EDGE")->pattern;
  // An element whose shape number is out of range stays in the pattern, so the dash lengths around
  // it keep their places.
  ASSERT_EQ(edges.size(), 3u);
  EXPECT_EQ(edges[0].shape, 65535);
  EXPECT_EQ(edges[1].shape, 0);
  EXPECT_EQ(edges[2].shape, 0);
}

// Linetypes go the other way from layers: the entry already present wins, whether it came from the
// default drawing or from an earlier record, and the later definition is dropped.
TEST(Linetypes, FirstDefinitionWinsAndLongPatternsAreCut) {
  TablesFixture f;
  std::string text = "0\nLTYPE\n2\ncontinuous\n49\n1\n0\nLTYPE\n2\nLONG\n";
  for (int i = 0; i < 300; ++i) text += "49\n0.1\n";
  text += "0\nLTYPE\n2\nlong\n49\n1\n";
  f.read(text);
  // The record "continuous" carries a dash, so an empty pattern shows that nothing of it was
  // taken.
  EXPECT_TRUE(f.linetype("Continuous")->pattern.empty());
  EXPECT_EQ(f.linetype("continuous"), nullptr);
  EXPECT_EQ(f.linetype("LONG")->pattern.size(), 256u);
  EXPECT_EQ(f.linetype("long"), nullptr);
  // A pattern keeps 256 elements at most. LONG had 300 and is counted here once, as one linetype
  // cut.
  EXPECT_EQ(f.refs.cut_linetypes, 1u);
}

// The font file of group 3 is the starting point, and a non-blank string in the "ACAD" data goes
// before it. Failing that, the program's own FONT string may replace the file name. C and D differ
// in that string alone: "Liberation Sans Bold" replaces ARIALBD.TTF, while "Liberation Sans" does
// not. A FONT marker followed by a number or a blank string, as in E and I, leaves the file name.
TEST(TextStyles, FontSources) {
  TablesFixture f;
  f.read(
      "0\nSTYLE\n2\nA\n3\n\n1001\nACAD\n1000\n  Liberation Sans  \n"
      "0\nSTYLE\n2\nB\n3\ntxt\n1001\nVORN\n1000\nFONT\n1000\nLiberation Serif\n"
      "0\nSTYLE\n2\nC\n3\nC:\\Fonts\\ARIALBD.TTF\n1001\nVORN\n1000\nFONT\n1000\nLiberation Sans Bold\n"
      "0\nSTYLE\n2\nD\n3\nC:\\Fonts\\ARIALBD.TTF\n1001\nVORN\n1000\nFONT\n1000\nLiberation Sans\n"
      "0\nSTYLE\n2\nE\n3\ntxt\n1001\nVORN\n1000\nFONT\n1070\n1\n"
      "0\nSTYLE\n2\nF\n3\n TXT.SHX \n1001\nVORN\n1000\nFONT\n1000\nDejaVu Sans\n"
      // A family name from the "ACAD" data settles the font: the own value is not read.
      "0\nSTYLE\n2\nG\n3\n \n1001\nACAD\n1000\n txt \n1001\nVORN\n1000\nFONT\n1000\nLiberation Serif\n"
      // An empty "ACAD" string leaves the own value in play.
      "0\nSTYLE\n2\nH\n3\n\n1001\nACAD\n1000\n \n1001\nVORN\n1000\nFONT\n1000\nLiberation Serif\n"
      "0\nSTYLE\n2\nI\n3\ntxt\n1001\nVORN\n1000\nFONT\n1000\n  \n");
  auto font = [&](std::string_view name) {
    for (const auto& s : f.drawing.text_styles) {
      if (s.name == name) return s.font;
    }
    // The "?" keeps a missing style apart from one with an empty font, which is the result
    // expected for H.
    return std::string("?");
  };
  EXPECT_EQ(font("A"), "Liberation Sans");
  EXPECT_EQ(font("B"), "Liberation Serif");
  EXPECT_EQ(font("C"), "Liberation Sans Bold");
  EXPECT_EQ(font("D"), "C:\\Fonts\\ARIALBD.TTF");
  EXPECT_EQ(font("E"), "txt");
  EXPECT_EQ(font("F"), "DejaVu Sans");
  EXPECT_EQ(font("G"), "txt");
  EXPECT_EQ(font("H"), "");
  EXPECT_EQ(font("I"), "txt");
}

TEST(TextStyles, BigFontHeightAndRecordsPassedOver) {
  TablesFixture f;
  const std::size_t before = f.drawing.text_styles.size();
  f.read(
      "0\nSTYLE\n2\nNotes\n3\nromans.shx\n4\nbigfont.shx\n40\n2.5\n40\n9\n41\n0.8\n"
      "0\nSTYLE\n2\n\n3\nnameless.shx\n"
      "0\nSTYLE\n3\nunnamed.shx\n");
  // The record with an empty name and the one without a name add nothing, so the new style sits at
  // index "before".
  ASSERT_EQ(f.drawing.text_styles.size(), before + 1);
  const doc::TextStyle& notes = f.style(before);
  EXPECT_EQ(notes.name, "Notes");
  EXPECT_EQ(notes.font, "romans.shx");
  EXPECT_EQ(notes.big_font, "bigfont.shx");
  // Group 40 occurs twice, and the first value counts.
  EXPECT_EQ(notes.height, 2.5);
  EXPECT_EQ(notes.width_factor, 0.8);
  EXPECT_EQ(notes.oblique_angle, 0.0);
  EXPECT_FALSE(notes.backward || notes.upside_down || notes.vertical || notes.annotative);
}

TEST(TextStyles, NumbersFlagsAndAnnotative) {
  TablesFixture f;
  f.read(
      "0\nSTYLE\n2\nSTANDARD\n41\nxyz\n50\n15\n71\n6\n70\n4\n"
      "1001\nAcadAnnotative\n1000\nAnnotativeData\n1002\n{\n1070\n1\n1070\n1\n1002\n}\n"
      "0\nSTYLE\n2\nOther\n1001\nAcadAnnotative\n1000\nAnnotativeData\n1002\n{\n1070\n1\n1070\n0\n1002\n}\n");
  // "STANDARD" matches the default style in another case and replaces it at index 0.
  const auto& standard = f.drawing.text_styles[0];
  EXPECT_EQ(standard.name, "STANDARD");
  // An unparsable width reads as 0, while a missing group 41 gives 1.0, as the other style shows
  // below.
  EXPECT_EQ(standard.width_factor, 0.0);
  // Text style angles are stored in radians: 15 degrees is 15 x pi / 180, or about 0.2618.
  // Linetype element rotations, by contrast, stay in degrees.
  EXPECT_NEAR(standard.oblique_angle, 0.2617993877991494, 1e-15);
  EXPECT_TRUE(standard.backward);
  EXPECT_TRUE(standard.upside_down);
  EXPECT_TRUE(standard.vertical);
  // The second 1070 number decides: 1 then 1 is annotative, while the 1 then 0 of the other style
  // is not.
  EXPECT_TRUE(standard.annotative);
  const auto& other = f.drawing.text_styles[f.drawing.text_styles.size() - 1];
  EXPECT_EQ(other.width_factor, 1.0);
  EXPECT_FALSE(other.annotative);
}

// Bits 2 and 4 of group 71 each set one mirror flag alone.
TEST(TextStyles, EachGenerationBitAlone) {
  struct Case {
    const char* generation;
    bool backward, upside_down;
  } cases[] = {{"2", true, false}, {"4", false, true}, {"0", false, false}};
  for (const auto& c : cases) {
    TablesFixture f;
    f.read(std::string("0\nSTYLE\n2\nG\n71\n") + c.generation + "\n70\n0\n");
    const auto& style = f.drawing.text_styles[f.drawing.text_styles.size() - 1];
    // Makes sure that the last style is the one just read before its flags are checked.
    ASSERT_EQ(style.name, "G");
    EXPECT_EQ(style.backward, c.backward) << c.generation;
    EXPECT_EQ(style.upside_down, c.upside_down) << c.generation;
    EXPECT_FALSE(style.vertical) << c.generation;
  }
}

}  // namespace
}  // namespace vorn::io

namespace vorn::io {
namespace {

TEST(NamedViews, CentreSizeAndReplacement) {
  TablesFixture f;
  f.read(
      "0\nVIEW\n2\nTop\n40\n10\n41\n20\n10\n5\n20\n5\n12\n100\n22\n0\n50\n0\n"
      "1001\nVORN\n1000\nLAYERSTATE\n1000\nPlan\n"
      "0\nVIEW\n2\nFlat\n40\n0\n41\n20\n0\nVIEW\n2\nNarrow\n40\n1\n41\n-1\n"
      "0\nVIEW\n2\nTurned\n40\n1\n41\n1\n50\n450\n70\n20\n"
      "1001\nVORN\n1000\nLAYERSTATE\n1070\n1\n");
  // "Flat" has a height of 0 and "Narrow" a negative width, so two of the four views are kept.
  ASSERT_EQ(f.drawing.views.size(), 2u);
  // With no twist the centre is the sum of the two points: 100 + 5 = 105 across and 0 + 5 = 5 up.
  EXPECT_EQ(f.drawing.views[0].center_x, 105.0);
  EXPECT_EQ(f.drawing.views[0].center_y, 5.0);
  EXPECT_EQ(f.drawing.views[0].layer_state, "Plan");
  EXPECT_EQ(f.drawing.views[0].height, 10.0);
  EXPECT_EQ(f.drawing.views[0].width, 20.0);
  EXPECT_EQ(f.drawing.views[0].twist, 0.0);
  EXPECT_FALSE(f.drawing.views[0].layout);  // no LAYOUT key and no paper-space flag
  // The LAYERSTATE marker is followed by a number instead of a string, so no state name is taken.
  EXPECT_FALSE(f.drawing.views[1].layer_state);
  // The file gives degrees; 450 is reduced by a full turn to 90, stored as pi / 2.
  EXPECT_NEAR(f.drawing.views[1].twist, 1.5707963267948966, 1e-12);
  EXPECT_EQ(f.drawing.views[0].flags, 0u);
  EXPECT_EQ(f.drawing.views[1].flags, 20u);  // group 70 as read
  f.read("0\nVIEW\n2\nTOP\n40\n3\n41\n4\n");
  // "TOP" replaces "Top" at its place, so the count stays at two.
  ASSERT_EQ(f.drawing.views.size(), 2u);
  EXPECT_EQ(f.drawing.views[0].name, "TOP");
}

TEST(NamedUcs, ReplacedByNameIgnoringCase) {
  TablesFixture f;
  const std::size_t before = f.drawing.ucs_table.size();
  f.read("0\nUCS\n2\nFront\n11\n1\n22\n0\n32\n1\n");
  ASSERT_EQ(f.drawing.ucs_table.size(), before + 1);
  // The origin has no groups in this record and reads as zero.
  EXPECT_EQ(f.drawing.ucs_table.back(),
            (doc::NamedUcs{"Front", {0, 0, 0}, {1, 0, 0}, {0, 0, 1}}));
  // An axis group left out reads as 0: the axes are stored as read.
  f.read("0\nUCS\n2\nFRONT\n10\n7\n0\nUCS\n10\n1\n");
  ASSERT_EQ(f.drawing.ucs_table.size(), before + 1);
  // The new record replaces the old one whole: the X axis of "Front" is not carried over. The
  // second record has no name and adds no entry.
  EXPECT_EQ(f.drawing.ucs_table.back().x_axis, (geom::Point3{0, 0, 0}));
  EXPECT_EQ(f.drawing.ucs_table.back().name, "FRONT");
  EXPECT_EQ(f.drawing.ucs_table.back().origin.x, 7.0);
}

// A later TABLES section finds the UCSs, views and viewport configurations of
// an earlier one by name, ASCII case ignored, as it finds its own.
TEST(NamedUcs, LaterTablesSectionsFindEarlierEntries) {
  TablesFixture f;
  const std::size_t ucs_before = f.drawing.ucs_table.size();
  // The groups of one viewport tile, shared by the two VPORT records so that both are usable.
  const std::string tile = "10\n0\n20\n0\n11\n1\n21\n1\n40\n1\n";
  f.read("0\nUCS\n2\nFront\n10\n1\n0\nVIEW\n2\nTop\n40\n1\n41\n1\n0\nVPORT\n2\nQuad\n" + tile);
  f.read("0\nUCS\n2\nFRONT\n10\n7\n0\nUCS\n2\nSide\n0\nVIEW\n2\ntop\n40\n2\n41\n2\n0\nVPORT\n2\nQUAD\n" + tile +
         "0\nUCS\n2\nside\n10\n3\n");
  // Four UCS records leave two entries: "FRONT" matches one from the earlier section, and "side"
  // matches "Side" from its own.
  ASSERT_EQ(f.drawing.ucs_table.size(), ucs_before + 2);
  EXPECT_EQ(f.drawing.ucs_table[ucs_before].name, "FRONT");
  EXPECT_EQ(f.drawing.ucs_table[ucs_before].origin.x, 7.0);
  EXPECT_EQ(f.drawing.ucs_table[ucs_before + 1].name, "side");
  EXPECT_EQ(f.drawing.ucs_table[ucs_before + 1].origin.x, 3.0);
  ASSERT_EQ(f.drawing.views.size(), 1u);
  EXPECT_EQ(f.drawing.views[0].name, "top");
  EXPECT_EQ(f.drawing.views[0].height, 2.0);
  ASSERT_EQ(f.drawing.viewport_configs.size(), 1u);
  // Viewport configurations are not replaced. A record of the same name adds a tile to the
  // existing configuration, which keeps its first spelling, so "Quad" ends with two tiles.
  EXPECT_EQ(f.drawing.viewport_configs[0].name, "Quad");
  EXPECT_EQ(f.drawing.viewport_configs[0].tiles.size(), 2u);
}

}  // namespace
}  // namespace vorn::io

namespace vorn::io {
namespace {

TEST(ActiveViewport, ViewAndDraftingSettingsFromTheFirstActiveRecord) {
  TablesFixture f;
  f.read(
      "0\nVPORT\n2\n*ACTIVE\n10\n0\n20\n0\n11\n1\n21\n1\n12\n3\n22\n-5\n17\n100\n27\n200\n40\n10\n51\n90\n"
      "14\n0.5\n24\n0\n15\n0\n25\n0\n74\n7\n50\n15\n"
      "0\nVPORT\n2\n*Active\n12\n0\n22\n0\n40\n99\n74\n1\n");
  const doc::HeaderValue* centre = f.drawing.header.get("VIEWCTR");
  ASSERT_TRUE(centre && centre->as_point_ptr());
  // The view centre (3, -5) is turned back by the twist of 90 degrees to (-5, -3) and then added
  // to the target (100, 200), which gives (95, 197).
  EXPECT_NEAR(centre->as_point_ptr()->x, 95.0, 1e-9);
  EXPECT_NEAR(centre->as_point_ptr()->y, 197.0, 1e-9);
  // The second active record holds 99 here, so 10 shows that the first one was used.
  EXPECT_EQ(f.drawing.header.get_real_or("VIEWSIZE", 0), 10.0);
  // The snap spacing of 0.5 by 0 is not taken over. The test passes if SNAPUNIT is absent, is no
  // point, or has another X.
  EXPECT_FALSE(f.drawing.header.get("SNAPUNIT") && f.drawing.header.get("SNAPUNIT")->as_point_ptr() &&
               f.drawing.header.get("SNAPUNIT")->as_point_ptr()->x == 0.5);
  EXPECT_TRUE(f.drawing.header.get("GRIDUNIT"));
  // Group 74 is 7 in the first record, and UCSICON comes out as 3.
  EXPECT_EQ(f.drawing.header.get_int_or("UCSICON", -1), 3);
  // The snap angle stays in degrees, unlike the twist of a named view.
  EXPECT_EQ(f.drawing.header.get_real_or("SNAPANG", 0), 15.0);
}

}  // namespace
}  // namespace vorn::io
