#include "dxf/entities/entity_reader_p.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include <fmt/format.h>

#include "entity_fixture.h"
#include "vorn/geom/curves.h"

namespace vorn::io {
namespace {

using testing::read_first;
using testing::RecordFixture;

constexpr double kReaderPi = std::numbers::pi;

TEST(CommonProperties, ColourNumbers) {
  struct Case {
    const char* value;
    doc::Color expected;
  } cases[] = {{"-5", doc::Color::by_layer()},
               {"256", doc::Color::by_layer()},
               {"257", doc::Color::by_layer()},
               {"65536", doc::Color::by_block()},  // the low 16 bits count
               {"0", doc::Color::by_block()},
               {"7", doc::Color::index(7)},
               {"255", doc::Color::index(255)}};
  for (const auto& c : cases) {
    RecordFixture f(std::string("0\nLINE\n62\n") + c.value + "\n");
    EXPECT_EQ(common_properties(f.record()).color, c.expected) << c.value;
  }
}

// The first tag of each code counts.
TEST(CommonProperties, FirstLayerAndLinetype) {
  RecordFixture f("0\nLINE\n8\nFirst\n6\nDASHED\n8\nSecond\n6\nHIDDEN\n");
  const auto c = common_properties(f.record());
  EXPECT_EQ(c.layer, "First");
  EXPECT_EQ(c.linetype, "DASHED");
}

TEST(CommonProperties, TrueColourWinsOverIndex) {
  RecordFixture f("0\nLINE\n62\n1\n420\n16711680\n");
  EXPECT_EQ(common_properties(f.record()).color, doc::Color::true_color(255, 0, 0));
  // Also when the 62 comes after the 420.
  RecordFixture g("0\nLINE\n420\n1193046\n62\n1\n");
  EXPECT_EQ(common_properties(g.record()).color, doc::Color::true_color(0x12, 0x34, 0x56));
  // Without a 420 the first 62 counts, as for every other code.
  RecordFixture h("0\nLINE\n62\n1\n62\n2\n");
  EXPECT_EQ(common_properties(h.record()).color, doc::Color::index(1));
}

TEST(CommonProperties, LineweightAndTransparency) {
  RecordFixture f("0\nLINE\n370\n300\n440\n33554432\n");
  const auto c = common_properties(f.record());
  EXPECT_EQ(c.lineweight, doc::Lineweight::by_layer());
  EXPECT_EQ(c.transparency, doc::Transparency::percentage(90));
  RecordFixture g("0\nLINE\n370\n-3\n440\n33554687\n");
  const auto d = common_properties(g.record());
  EXPECT_EQ(d.lineweight, doc::Lineweight::default_weight());
  EXPECT_EQ(d.transparency, doc::Transparency::percentage(0));
  // The group's number, cut to 16 bits, is kept as the width whatever the kind.
  const std::pair<const char*, std::int16_t> widths[] = {{"300", 300}, {"-3", -3}, {"-1", -1}, {"65747", 211}};
  for (const auto& [text, width] : widths) {
    RecordFixture w(std::string("0\nLINE\n370\n") + text + "\n");
    EXPECT_EQ(common_properties(w.record()).lineweight.width, width) << text;
  }
}

// Lineweight, linetype scale, transparency kind, visibility and extrusion
// from their groups; unreadable or missing values take the defaults.
TEST(CommonProperties, ValuesAndDefaults) {
  struct Case {
    const char* groups;
    doc::Lineweight weight;
    double scale;
    doc::Transparency transparency;
    bool visible;
    geom::Point3 extrusion;
  } cases[] = {
      {"370\n-3\n", doc::Lineweight::default_weight(), 1.0, doc::Transparency::by_layer(), true, {0, 0, 1}},
      {"370\n-2\n48\n0\n", doc::Lineweight::by_block(), 1.0, doc::Transparency::by_layer(), true, {0, 0, 1}},
      {"370\n-1\n48\n-2\n", doc::Lineweight::by_layer(), 1.0, doc::Transparency::by_layer(), true, {0, 0, 1}},
      {"370\n0\n48\n2.5\n", doc::Lineweight::value(0), 2.5, doc::Transparency::by_layer(), true, {0, 0, 1}},
      {"370\n211\n440\n16777216\n", doc::Lineweight::value(211), 1.0, doc::Transparency::by_block(), true,
       {0, 0, 1}},
      // Alpha 28: 100 - floor((2800 + 127) / 255) = 89, under the cap of 90.
      {"440\n33554460\n", doc::Lineweight::by_layer(), 1.0, doc::Transparency::percentage(89), true, {0, 0, 1}},
      {"370\n212\n60\n1\n", doc::Lineweight::by_layer(), 1.0, doc::Transparency::by_layer(), false, {0, 0, 1}},
      {"48\nabc\n60\n0\n210\n0.5\n", doc::Lineweight::by_layer(), 1.0, doc::Transparency::by_layer(), true,
       {0.5, 0, 1}},
      {"230\n-1\n", doc::Lineweight::by_layer(), 1.0, doc::Transparency::by_layer(), true, {0, 0, -1}},
      {"230\n1e999\n", doc::Lineweight::by_layer(), 1.0, doc::Transparency::by_layer(), true, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    RecordFixture f(std::string("0\nLINE\n") + c.groups);
    const auto got = common_properties(f.record());
    EXPECT_EQ(got.lineweight, c.weight) << c.groups;
    EXPECT_EQ(got.linetype_scale, c.scale) << c.groups;
    EXPECT_EQ(got.transparency, c.transparency) << c.groups;
    EXPECT_EQ(got.visible, c.visible) << c.groups;
    EXPECT_EQ(got.extrusion(), c.extrusion) << c.groups;
  }
}

TEST(CommonProperties, ColourAfterSubclassMarkerIsNotRead) {
  RecordFixture f("0\nLINE\n100\nAcDbEntity\n8\nWalls\n100\nAcDbLine\n62\n3\n");
  const auto c = common_properties(f.record());
  EXPECT_EQ(c.layer, "Walls");
  EXPECT_EQ(c.color, doc::Color::by_layer());
}

// The entity part starts at the record's first group: writers put the layer
// before the "AcDbEntity" marker too.
TEST(CommonProperties, GroupsBeforeTheMarkerAreRead) {
  RecordFixture f("0\nLINE\n8\nFirst\n100\nAcDbEntity\n6\nDASHED\n100\nAcDbLine\n62\n3\n");
  const auto c = common_properties(f.record());
  EXPECT_EQ(c.layer, "First");
  EXPECT_EQ(c.linetype, "DASHED");
  EXPECT_EQ(c.color, doc::Color::by_layer());
}

TEST(CommonProperties, WithoutMarkersReadsUpToFirst101) {
  RecordFixture f("0\nLINE\n8\nA\n62\n4\n6\nDASHED\n101\nEmbedded Object\n8\nB\n");
  const auto c = common_properties(f.record());
  EXPECT_EQ(c.layer, "A");
  EXPECT_EQ(c.linetype, "DASHED");
  EXPECT_EQ(c.color, doc::Color::index(4));
}

// Tags inside 102 groups neither end the entity part nor count as its
// "AcDbEntity" marker; a group opened by "{" is closed by the next 102 tag,
// whatever its text.
TEST(CommonProperties, ApplicationGroupsDoNotEndTheEntityPart) {
  struct Case {
    const char* groups;
    doc::Color expected;
  } cases[] = {
      // A 100 and a 101 inside a group are passed over: 62 is still in the part.
      {"100\nAcDbEntity\n102\n{APP\n100\nAcDbInside\n101\nx\n102\n}\n62\n3\n100\nAcDbLine\n62\n4\n",
       doc::Color::index(3)},
      // A marker inside a group is no marker: the part runs to the first 101.
      {"102\n{APP\n100\nAcDbEntity\n102\n}\n100\nAcDbLine\n62\n5\n", doc::Color::index(5)},
      // The second "{" tag closes the first group, so the subclass marker
      // after it ends the part and its 62 is not the colour.
      {"100\nAcDbEntity\n102\n{A\n102\n{B\n100\nAcDbLine\n62\n6\n", doc::Color::by_layer()},
  };
  for (const Case& c : cases) {
    RecordFixture f(std::string("0\nLINE\n") + c.groups);
    EXPECT_EQ(common_properties(f.record()).color, c.expected) << c.groups;
  }
}

TEST(ReadEntity, PaperviewViewportYieldsNothing) {
  EXPECT_FALSE(read_first("0\nVIEWPORT\n1001\nVORN\n1000\nPAPERVIEW\n"));
  // Only the first 1000 string of the own data counts.
  const auto later = read_first("0\nVIEWPORT\n1001\nVORN\n1000\nVPFROZEN\n1000\npaperview\n");
  ASSERT_TRUE(later);
  EXPECT_TRUE(kind_is<doc::Viewport>(later->kind));
}

TEST(ReadEntity, UnknownTypesKeepEveryTag) {
  for (const char* type : {"ACAD_PROXY_ENTITY", "3DSOLID", "line"}) {
    const auto e = read_first(std::string("0\n") + type + "\n8\nL\n1\nbody\n");
    ASSERT_TRUE(e);
    const auto* u = kind_get_if<doc::Unsupported>(e->kind);
    ASSERT_NE(u, nullptr) << type;
    EXPECT_EQ(u->type_name, type);
    ASSERT_EQ(u->groups.size(), 2u);
    EXPECT_EQ(u->groups[1], (doc::RawGroup{"body", 1}));
  }
}

// Each type name goes to its own reader; names that differ by case, by a
// letter or fall between two known names are kept unmodelled.
TEST(ReadEntity, TypeNamesPickTheirReader) {
  struct Case {
    const char* type;
    doc::EntityType expected;
  } cases[] = {
      {"LINE", doc::EntityType::Line},           {"POINT", doc::EntityType::Point},
      {"CIRCLE", doc::EntityType::Circle},       {"ARC", doc::EntityType::Arc},
      {"ELLIPSE", doc::EntityType::Ellipse},     {"RAY", doc::EntityType::Ray},
      {"XLINE", doc::EntityType::XLine},         {"SOLID", doc::EntityType::Solid},
      {"TRACE", doc::EntityType::Trace},         {"3DFACE", doc::EntityType::Face3d},
      {"WIPEOUT", doc::EntityType::Wipeout},     {"LEADER", doc::EntityType::Leader},
      {"TOLERANCE", doc::EntityType::Tolerance}, {"LWPOLYLINE", doc::EntityType::LwPolyline},
      {"MULTILEADER", doc::EntityType::MultiLeader}, {"MLEADER", doc::EntityType::MultiLeader},
      {"VIEWPORT", doc::EntityType::Viewport},   {"MLINE", doc::EntityType::MLine},
      {"IMAGE", doc::EntityType::Image},         {"SPLINE", doc::EntityType::Spline},
      {"HELIX", doc::EntityType::Helix},         {"TEXT", doc::EntityType::Text},
      {"MTEXT", doc::EntityType::MText},         {"INSERT", doc::EntityType::Insert},
      {"DIMENSION", doc::EntityType::Dimension}, {"ACAD_TABLE", doc::EntityType::Table},
      {"PDFUNDERLAY", doc::EntityType::Underlay}, {"ATTDEF", doc::EntityType::AttDef},
      {"Line", doc::EntityType::Unsupported},    {"LIN", doc::EntityType::Unsupported},
      {"LINES", doc::EntityType::Unsupported},   {"MLEADERS", doc::EntityType::Unsupported},
      {"0", doc::EntityType::Unsupported},       {"ZZZ", doc::EntityType::Unsupported},
      {"POLYLINE", doc::EntityType::Unsupported}, {"VERTEX", doc::EntityType::Unsupported},
  };
  for (const Case& c : cases) {
    const auto e = read_first(std::string("0\n") + c.type + "\n8\nL\n10\n1\n20\n2\n");
    ASSERT_TRUE(e) << c.type;
    EXPECT_EQ(static_cast<doc::EntityType>(e->kind.index()), c.expected) << c.type;
    EXPECT_EQ(e->common.layer, "L") << c.type;
  }
  // Hatches take their own reader: one without boundary paths is rejected.
  EXPECT_FALSE(read_first("0\nHATCH\n8\nL\n91\n1\n92\n2\n"));
}

TEST(PlotStyle, ByBlockAndUnknownHandles) {
  const HandleNames names{{"1A", "Thick"}};
  RecordFixture a("0\nLINE\n100\nAcDbEntity\n380\n1\n100\nAcDbLine\n");
  EXPECT_EQ(resolve_entity_plot_style(a.record(), names), "ByBlock");
  RecordFixture b("0\nLINE\n100\nAcDbEntity\n380\n1\n390\nFF\n");
  EXPECT_EQ(resolve_entity_plot_style(b.record(), names), std::nullopt);
  RecordFixture c("0\nLINE\n100\nAcDbEntity\n390\n01a\n");
  EXPECT_EQ(resolve_entity_plot_style(c.record(), names), "Thick");
  // The first 380 counts; a 380 after the next subclass marker does not.
  RecordFixture d("0\nLINE\n100\nAcDbEntity\n380\n1\n380\n0\n");
  EXPECT_EQ(resolve_entity_plot_style(d.record(), names), "ByBlock");
  RecordFixture e("0\nLINE\n100\nAcDbEntity\n100\nAcDbLine\n380\n1\n");
  EXPECT_EQ(resolve_entity_plot_style(e.record(), names), std::nullopt);
  RecordFixture g("0\nLINE\n380\n1\n");
  EXPECT_EQ(resolve_entity_plot_style(g.record(), names), std::nullopt);
  // Only the value 1 means ByBlock.
  RecordFixture h("0\nLINE\n100\nAcDbEntity\n380\n2\n");
  EXPECT_EQ(resolve_entity_plot_style(h.record(), names), std::nullopt);
}

TEST(PlotStyle, NamesFromThePlotStyleDictionary) {
  // A long name is cut to 255 characters, not bytes: "é" takes two bytes.
  std::string long_name;
  for (int i = 0; i < 300; ++i) long_name += "\xC3\xA9";
  RecordFixture f(
      "0\nSECTION\n2\nOBJECTS\n0\nDICTIONARY\n5\nC\n3\nACAD_PLOTSTYLENAME\n350\n0E\n"
      "0\nACDBDICTIONARYWDFLT\n5\nE\n3\nNormal\n350\nF\n3\n \n350\n10\n3\n" + long_name +
      "\n350\n11\n0\nENDSEC\n0\nEOF\n");
  const auto sections = dxf::index_sections(f.tags);
  const auto names = read_plot_style_names(sections);
  EXPECT_EQ(names.at("F"), "Normal");
  EXPECT_EQ(names.count("10"), 0u);
  EXPECT_EQ(names.at("11"), long_name.substr(0, 510));
}

// The entry is found in the first DICTIONARY only, by its name with ASCII case
// ignored; the styles come from the ACDBDICTIONARYWDFLT whose handle it names.
TEST(PlotStyle, WhichDictionariesGiveTheNames) {
  struct Case {
    const char* label;
    const char* objects;  // the records of the OBJECTS section
    std::vector<std::pair<std::string, std::string>> expected;
  } cases[] = {
      {"entry name in lower case",
       "0\nDICTIONARY\n5\nC\n3\nacad_plotstylename\n350\nE\n0\nACDBDICTIONARYWDFLT\n5\nE\n3\nNormal\n350\nF\n",
       {{"F", "Normal"}}},
      {"a later dictionary is not the root",
       "0\nDICTIONARY\n5\nC\n3\nACAD_GROUP\n350\nD\n0\nDICTIONARY\n5\nD\n3\nACAD_PLOTSTYLENAME\n350\nE\n"
       "0\nACDBDICTIONARYWDFLT\n5\nE\n3\nNormal\n350\nF\n",
       {}},
      {"the dictionary with default of another handle is passed over",
       "0\nDICTIONARY\n5\nC\n3\nACAD_PLOTSTYLENAME\n350\nE\n0\nACDBDICTIONARYWDFLT\n5\n9\n3\nOther\n350\n1A\n"
       "0\nACDBDICTIONARYWDFLT\n5\ne\n3\nNormal\n350\nF\n",
       {{"F", "Normal"}}},
      {"the first entry of the name counts",
       "0\nDICTIONARY\n5\nC\n3\nACAD_PLOTSTYLENAME\n350\nE\n3\nACAD_PLOTSTYLENAME\n350\n9\n"
       "0\nACDBDICTIONARYWDFLT\n5\n9\n3\nOther\n350\n1A\n0\nACDBDICTIONARYWDFLT\n5\nE\n3\nNormal\n350\nF\n",
       {{"F", "Normal"}}},
  };
  for (const Case& c : cases) {
    RecordFixture f(std::string("0\nSECTION\n2\nOBJECTS\n") + c.objects + "0\nENDSEC\n0\nEOF\n");
    const auto names = read_plot_style_names(dxf::index_sections(f.tags));
    std::vector<std::pair<std::string, std::string>> got;
    for (const auto& [handle, name] : names) got.emplace_back(handle.text(), name);
    EXPECT_EQ(got, c.expected) << c.label;
  }
}

// At most the first 100,000 entries of the dictionary are read.
TEST(PlotStyle, AtMostTheFirst100000Entries) {
  std::string text = "0\nSECTION\n2\nOBJECTS\n0\nDICTIONARY\n5\nC\n3\nACAD_PLOTSTYLENAME\n350\nE\n"
                     "0\nACDBDICTIONARYWDFLT\n5\nE\n";
  for (int i = 1; i <= 100'001; ++i) text += fmt::format("3\nS{}\n350\n{:X}\n", i, 0x100000 + i);
  text += "0\nENDSEC\n0\nEOF\n";
  RecordFixture f(text);
  const auto names = read_plot_style_names(dxf::index_sections(f.tags));
  EXPECT_EQ(names.size(), 100'000u);
  EXPECT_EQ(names.at(fmt::format("{:X}", 0x100000 + 100'000)), "S100000");
  EXPECT_EQ(names.count(fmt::format("{:X}", 0x100000 + 100'001)), 0u);
}

TEST(BasicKinds, LineAndPoint) {
  auto e = read_first("0\nLINE\n10\n1\n20\n2\n30\n3\n");
  const auto& line = kind_get<doc::Line>(e->kind);
  EXPECT_EQ(line.start, (geom::Point3{1, 2, 3}));
  EXPECT_EQ(line.end, (geom::Point3{0, 0, 0}));
  e = read_first("0\nPOINT\n10\n4\n50\n90\n");
  EXPECT_DOUBLE_EQ(kind_get<doc::Point>(e->kind).x_axis_angle, kReaderPi / 2);
}

TEST(BasicKinds, CircleRadiusAndMirroredCentre) {
  auto e = read_first("0\nCIRCLE\n10\n1\n20\n2\n40\n-2.5\n");
  EXPECT_EQ(kind_get<doc::Circle>(e->kind).radius, 2.5);
  e = read_first("0\nCIRCLE\n10\n1\n20\n2\n230\n-1\n");
  const auto& c = kind_get<doc::Circle>(e->kind);
  EXPECT_EQ(c.radius, 1.0);
  EXPECT_DOUBLE_EQ(c.center.x, -1.0);
  EXPECT_DOUBLE_EQ(c.center.y, 2.0);
}

TEST(BasicKinds, ArcAngles) {
  auto e = read_first("0\nARC\n40\n1\n50\n0\n51\n90\n230\n-1\n");
  const auto& a = kind_get<doc::Arc>(e->kind);
  EXPECT_NEAR(a.start_angle, kReaderPi / 2, 1e-12);
  EXPECT_NEAR(a.end_angle, kReaderPi, 1e-12);
  e = read_first("0\nARC\n40\n1\n50\n370\n");
  EXPECT_NEAR(kind_get<doc::Arc>(e->kind).start_angle, 6.4577182323790190, 1e-12);
  EXPECT_NEAR(kind_get<doc::Arc>(e->kind).end_angle, 2 * kReaderPi, 1e-12);
  // Without a 40 the radius is 1.
  EXPECT_EQ(kind_get<doc::Arc>(read_first("0\nARC\n50\n0\n51\n90\n")->kind).radius, 1.0);
}

TEST(BasicKinds, EllipseRatioAndMirroredParameters) {
  EXPECT_EQ(kind_get<doc::Ellipse>(read_first("0\nELLIPSE\n40\n0\n")->kind).ratio, 1e-9);
  EXPECT_EQ(kind_get<doc::Ellipse>(read_first("0\nELLIPSE\n11\n1\n40\n1.5\n")->kind).ratio, 1.0 / 1.5);
  auto full = kind_get<doc::Ellipse>(read_first("0\nELLIPSE\n41\n0\n42\n6.283185307179586\n230\n-1\n")->kind);
  EXPECT_EQ(full.start_param, 0.0);
  EXPECT_EQ(full.end_param, 2 * kReaderPi);
  auto part = kind_get<doc::Ellipse>(read_first("0\nELLIPSE\n41\n0\n42\n1.5707963267948966\n230\n-1\n")->kind);
  EXPECT_NEAR(part.start_param, 3 * kReaderPi / 2, 1e-12);
  EXPECT_NEAR(part.end_param, 0.0, 1e-12);
}

// An ellipse whose ratio is above 1 becomes the same curve with its axes
// swapped: each case gives the valid ellipse by hand, and the read ellipse must
// tessellate to that ellipse's points and start and end where the file's own
// parametrisation does.
TEST(BasicKinds, EllipseWithRatioAboveOneKeepsItsShape) {
  constexpr double kPi = kReaderPi;
  // An ellipse by centre (1, 2), major axis, ratio and parameters.
  struct Curve {
    geom::Vec2 major;
    double ratio, start, end;
  };
  struct Case {
    const char* groups;  // after the centre
    Curve file;          // as the file's curve runs counter-clockwise
    Curve valid;
  };
  const Case cases[] = {
      {"11\n3\n21\n0\n40\n1.99\n",
       {{3, 0}, 1.99, 0.0, 2 * kPi},
       {{0, 5.97}, 1 / 1.99, 3 * kPi / 2, 7 * kPi / 2}},
      {"11\n0\n21\n1\n40\n4.0\n41\n0.5\n42\n2.0\n",
       {{0, 1}, 4.0, 0.5, 2.0},
       {{-4, 0}, 0.25, 0.5 - kPi / 2 + 2 * kPi, 2.0 - kPi / 2 + 2 * kPi}},
      {"11\n2\n21\n2\n40\n4.0\n41\n2.0\n42\n4.0\n",
       {{2, 2}, 4.0, 2.0, 4.0},
       {{-8, 8}, 0.25, 2.0 - kPi / 2, 4.0 - kPi / 2}},
      // Mirrored parameters first (start 2π − 2, end 2π − 1), then the swap.
      {"11\n1\n21\n0\n40\n1.99\n41\n1.0\n42\n2.0\n230\n-1\n",
       {{1, 0}, 1.99, 2 * kPi - 2.0, 2 * kPi - 1.0},
       {{0, 1.99}, 1 / 1.99, 3 * kPi / 2 - 2.0, 3 * kPi / 2 - 1.0}},
  };
  for (const Case& c : cases) {
    const std::string record = std::string("0\nELLIPSE\n10\n1\n20\n2\n") + c.groups;
    const auto e = kind_get<doc::Ellipse>(read_first(record)->kind);
    EXPECT_NEAR(e.major_axis.x, c.valid.major.x, 1e-12) << c.groups;
    EXPECT_NEAR(e.major_axis.y, c.valid.major.y, 1e-12) << c.groups;
    EXPECT_NEAR(e.ratio, c.valid.ratio, 1e-15) << c.groups;
    EXPECT_NEAR(e.start_param, c.valid.start, 1e-12) << c.groups;
    EXPECT_NEAR(e.end_param, c.valid.end, 1e-12) << c.groups;

    const geom::Ellipse2 read{
        {e.center.x, e.center.y}, {e.major_axis.x, e.major_axis.y}, e.ratio, e.start_param, e.end_param};
    const geom::Ellipse2 valid{{1, 2}, c.valid.major, c.valid.ratio, c.valid.start, c.valid.end};
    const auto got = geom::ellipse_arc_to_points(read, 0.001);
    const auto want = geom::ellipse_arc_to_points(valid, 0.001);
    ASSERT_EQ(got.size(), want.size()) << c.groups;
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(got[i].x, want[i].x, 1e-9) << c.groups << " point " << i;
      EXPECT_NEAR(got[i].y, want[i].y, 1e-9) << c.groups << " point " << i;
    }
    // The file's parametrisation, with its minor axis ratio × (z × major).
    const geom::Vec2 m = c.file.major, n{-c.file.ratio * m.y, c.file.ratio * m.x};
    auto on_file_curve = [&](double t) {
      return geom::Vec2{1 + std::cos(t) * m.x + std::sin(t) * n.x, 2 + std::cos(t) * m.y + std::sin(t) * n.y};
    };
    EXPECT_NEAR(got.front().x, on_file_curve(c.file.start).x, 1e-9) << c.groups;
    EXPECT_NEAR(got.front().y, on_file_curve(c.file.start).y, 1e-9) << c.groups;
    EXPECT_NEAR(got.back().x, on_file_curve(c.file.end).x, 1e-9) << c.groups;
    EXPECT_NEAR(got.back().y, on_file_curve(c.file.end).y, 1e-9) << c.groups;
  }
}

// Only CIRCLE and ARC centres are mapped from the entity's coordinate system;
// the other simple kinds keep world coordinates under a mirrored extrusion.
// A group given twice counts by its first tag.
TEST(BasicKinds, WorldCoordinatesAndFirstTags) {
  const char* mirrored = "210\n0\n220\n0\n230\n-1\n";
  auto e = read_first(std::string("0\nLINE\n10\n1\n20\n2\n11\n3\n21\n4\n10\n9\n") + mirrored);
  EXPECT_EQ(kind_get<doc::Line>(e->kind), (doc::Line{{1, 2, 0}, {3, 4, 0}}));
  e = read_first(std::string("0\nPOINT\n10\n1\n20\n2\n50\n180\n50\n90\n") + mirrored);
  EXPECT_EQ(kind_get<doc::Point>(e->kind).position, (geom::Point3{1, 2, 0}));
  EXPECT_DOUBLE_EQ(kind_get<doc::Point>(e->kind).x_axis_angle, kReaderPi);
  e = read_first(std::string("0\nELLIPSE\n10\n1\n20\n2\n11\n3\n21\n0\n40\n0.5\n40\n0.25\n") + mirrored);
  const auto& ellipse = kind_get<doc::Ellipse>(e->kind);
  EXPECT_EQ(ellipse.center, (geom::Point3{1, 2, 0}));
  EXPECT_EQ(ellipse.major_axis, (geom::Point3{3, 0, 0}));
  EXPECT_EQ(ellipse.ratio, 0.5);
  e = read_first(std::string("0\nRAY\n10\n1\n20\n2\n11\n0\n21\n5\n") + mirrored);
  EXPECT_EQ(kind_get<doc::Ray>(e->kind).base, (geom::Point3{1, 2, 0}));
  EXPECT_EQ(kind_get<doc::Ray>(e->kind).direction, (geom::Point3{0, 5, 0}));
  e = read_first("0\nCIRCLE\n10\n1\n20\n2\n40\n3\n40\n7\n");
  EXPECT_EQ(kind_get<doc::Circle>(e->kind).radius, 3.0);
  // A mirrored arc without 51 ends at 2π before mirroring: start π − 2π, reduced to π.
  e = read_first("0\nARC\n40\n1\n50\n0\n230\n-1\n");
  EXPECT_NEAR(kind_get<doc::Arc>(e->kind).start_angle, kReaderPi, 1e-12);
  EXPECT_NEAR(kind_get<doc::Arc>(e->kind).end_angle, kReaderPi, 1e-12);
}

TEST(BasicKinds, RayAndXlineKeepTheirDirection) {
  const auto e = read_first("0\nXLINE\n10\n1\n11\n3\n21\n4\n");
  EXPECT_EQ(kind_get<doc::XLine>(e->kind).direction, (geom::Point3{3, 4, 0}));
}

// A SOLID without group 13 repeats its third corner; a 3DFACE without it has
// its fourth corner at the origin.
TEST(PlanarFills, MissingFourthCorner) {
  const auto s = kind_get<doc::Solid>(read_first("0\nSOLID\n10\n0\n11\n1\n12\n2\n22\n5\n")->kind);
  EXPECT_EQ(s.corners[3], s.corners[2]);
  const auto f = kind_get<doc::Face3d>(read_first("0\n3DFACE\n10\n0\n11\n1\n12\n2\n22\n5\n70\n5\n")->kind);
  EXPECT_EQ(f.corners[2], (geom::Point3{2, 5, 0}));
  EXPECT_EQ(f.corners[3], (geom::Point3{0, 0, 0}));
  EXPECT_EQ(f.invisible_edges, 5);
  const auto full = kind_get<doc::Face3d>(
      read_first("0\n3DFACE\n10\n0\n11\n1\n12\n2\n13\n3\n23\n4\n33\n1\n70\n261\n")->kind);
  EXPECT_EQ(full.corners[3], (geom::Point3{3, 4, 1}));
  EXPECT_EQ(full.invisible_edges, 5);  // the low byte of 261
  // The fourth edge's bit (8) is kept like the others.
  const auto fourth = kind_get<doc::Face3d>(read_first("0\n3DFACE\n70\n12\n")->kind);
  EXPECT_EQ(fourth.invisible_edges, 12);
}

TEST(PlanarFills, MirroredSolidCorner) {
  const auto s = kind_get<doc::Solid>(read_first("0\nSOLID\n10\n1\n230\n-1\n")->kind);
  EXPECT_DOUBLE_EQ(s.corners[0].x, -1.0);
  EXPECT_EQ(kind_get<doc::Trace>(read_first("0\nTRACE\n10\n1\n")->kind).corners[0].x, 1.0);
  // A TRACE is read like a SOLID: OCS corners, a missing fourth repeating the third.
  const auto t = kind_get<doc::Trace>(read_first("0\nTRACE\n10\n1\n11\n2\n12\n3\n22\n4\n230\n-1\n")->kind);
  EXPECT_DOUBLE_EQ(t.corners[0].x, -1.0);
  EXPECT_DOUBLE_EQ(t.corners[1].x, -2.0);
  EXPECT_EQ(t.corners[3], t.corners[2]);
  EXPECT_DOUBLE_EQ(t.corners[3].y, 4.0);
}

TEST(PlanarFills, WipeoutOutlineFromPixelSpace) {
  const auto w = kind_get<doc::Wipeout>(
      read_first("0\nWIPEOUT\n10\n10\n20\n20\n11\n1\n21\n0\n12\n0\n22\n1\n14\n-0.5\n24\n-0.5\n")->kind);
  ASSERT_EQ(w.outline.size(), 1u);
  EXPECT_EQ(w.outline[0], (geom::Vec2{10, 21}));
  // Slanted pixel vectors: P + (x + 0.5)U + (0.5 - y)V for every 14/24 pair in
  // order; the vertex count 91 is not read.
  const auto slanted = kind_get<doc::Wipeout>(
      read_first("0\nWIPEOUT\n10\n10\n20\n20\n11\n2\n21\n1\n12\n-1\n22\n3\n91\n5\n"
                 "14\n1.5\n24\n2\n14\n-0.5\n24\n0.5\n")
          ->kind);
  EXPECT_EQ(slanted.outline, (std::vector<geom::Vec2>{{15.5, 17.5}, {10, 20}}));
  EXPECT_TRUE(kind_get<doc::Wipeout>(read_first("0\nWIPEOUT\n10\n1\n91\n4\n")->kind).outline.empty());
}

TEST(Leaders, VerticesArrowheadAndStyle) {
  const auto l = kind_get<doc::Leader>(read_first("0\nLEADER\n10\n1\n20\n2\n10\n3\n30\n7\n20\n4\n71\n0\n")->kind);
  ASSERT_EQ(l.vertices.size(), 2u);
  EXPECT_EQ(l.vertices[1], (geom::Point3{3, 4, 7}));
  EXPECT_FALSE(l.arrowhead);
  EXPECT_EQ(l.style, "Standard");
  // The first 20 after a vertex's 10 is its y.
  const auto twice = kind_get<doc::Leader>(read_first("0\nLEADER\n10\n1\n20\n2\n20\n9\n")->kind);
  ASSERT_EQ(twice.vertices.size(), 1u);
  EXPECT_EQ(twice.vertices[0].y, 2.0);
}

// The arrowhead is on unless the first 71 says 0; the spline path only with a
// non-zero 72; the style from group 3.
TEST(Leaders, ArrowheadSplineAndStyleFlags) {
  struct Case {
    const char* tags;
    bool arrowhead;
    bool spline;
    const char* style;
  } cases[] = {
      {"", true, false, "Standard"},
      {"71\n1\n72\n1\n3\nArch\n", true, true, "Arch"},
      {"71\n0\n71\n1\n72\n0\n", false, false, "Standard"},
  };
  for (const Case& c : cases) {
    const auto l = kind_get<doc::Leader>(read_first(std::string("0\nLEADER\n10\n1\n20\n2\n") + c.tags)->kind);
    EXPECT_EQ(l.arrowhead, c.arrowhead) << c.tags;
    EXPECT_EQ(l.spline_path, c.spline) << c.tags;
    EXPECT_EQ(l.style, c.style) << c.tags;
  }
}

TEST(Tolerances, DirectionFallbackAndTextCut) {
  auto t = kind_get<doc::Tolerance>(read_first("0\nTOLERANCE\n11\n0.000000000001\n21\n0\n")->kind);
  EXPECT_EQ(t.direction, (geom::Point3{1, 0, 0}));
  t = kind_get<doc::Tolerance>(read_first("0\nTOLERANCE\n11\n2\n1\n" + std::string(5000, 'x') + "\n")->kind);
  EXPECT_EQ(t.direction, (geom::Point3{2, 0, 0}));
  EXPECT_EQ(t.text.size(), 4096u);
}

TEST(LwPolylines, VerticesAndFlags) {
  auto e = read_first("0\nLWPOLYLINE\n20\n9\n10\n1\n20\n2\n42\n1\n10\n3\n70\n129\n");
  const auto& p = kind_get<doc::LwPolyline>(e->kind);
  ASSERT_EQ(p.vertices.size(), 2u);
  EXPECT_EQ(p.vertices[0].bulge, 1.0);
  EXPECT_EQ(p.vertices[1].y, 0.0);
  EXPECT_TRUE(p.closed);
  EXPECT_TRUE(p.linetype_generation);
}

TEST(LwPolylines, FlagsFromTheLowByteOfGroup70) {
  const struct {
    const char* value;
    bool closed, linetype_generation;
  } cases[] = {{"129", true, true}, {"128", false, true}, {"1", true, false}, {"385", true, true}, {"256", false, false}};
  for (const auto& c : cases) {
    auto e = read_first(std::string("0\nLWPOLYLINE\n10\n1\n20\n2\n70\n") + c.value + "\n70\n0\n");
    const auto& p = kind_get<doc::LwPolyline>(e->kind);
    EXPECT_EQ(p.closed, c.closed) << c.value;
    EXPECT_EQ(p.linetype_generation, c.linetype_generation) << c.value;
  }
}

TEST(LwPolylines, WidthsElevationAndUpwardExtrusionAsRead) {
  auto e = read_first(
      "0\nLWPOLYLINE\n40\n9\n10\n1\n20\n2\n40\n0.5\n41\n0.7\n42\n0.5\n10\n3\n43\n0.25\n43\n8\n38\n3\n"
      "38\n9\n39\n2\n230\n1\n");
  const auto& p = kind_get<doc::LwPolyline>(e->kind);
  ASSERT_EQ(p.vertices.size(), 2u);
  EXPECT_EQ(p.vertices[0], (doc::LwVertex{1, 2, 0.5, 0.5, 0.7}));
  EXPECT_EQ(p.vertices[1], (doc::LwVertex{3, 0, 0, 0, 0}));
  EXPECT_EQ(p.constant_width, 0.25);
  EXPECT_EQ(p.elevation, 3.0);
  EXPECT_EQ(e->common.thickness(), 2.0);
  EXPECT_EQ(e->common.extrusion(), (geom::Point3{0, 0, 1}));
}

TEST(LwPolylines, TiltedExtrusionTakesTheMeanWorldZ) {
  // OCS of (0, 0.6, 0.8): X axis (-1, 0, 0), Y axis (0, -0.8, 0.6).
  auto e = read_first(
      "0\nLWPOLYLINE\n38\n5\n39\n2\n10\n1\n20\n2\n40\n0.5\n41\n0.7\n10\n3\n20\n4\n220\n0.6\n230\n0.8\n");
  const auto& p = kind_get<doc::LwPolyline>(e->kind);
  ASSERT_EQ(p.vertices.size(), 2u);
  EXPECT_NEAR(p.vertices[0].x, -1.0, 1e-12);
  EXPECT_NEAR(p.vertices[0].y, 1.4, 1e-12);
  EXPECT_EQ(p.vertices[0].start_width, 0.5);
  EXPECT_EQ(p.vertices[0].end_width, 0.7);
  EXPECT_NEAR(p.vertices[1].x, -3.0, 1e-12);
  EXPECT_NEAR(p.vertices[1].y, -0.2, 1e-12);
  EXPECT_NEAR(p.elevation, (5.2 + 6.4) / 2, 1e-12);
  EXPECT_EQ(e->common.thickness(), 2.0);  // upward: the thickness keeps its sign
  EXPECT_EQ(e->common.extrusion(), (geom::Point3{0, 0, 1}));
}

// A normal only 0.001 off +Z still moves a vertex 1000 away by 5e-4, more than
// 1e-9 of its size: the outline goes to world coordinates.
TEST(LwPolylines, SlightlyTiltedExtrusionGoesToWorld) {
  const auto e = read_first("0\nLWPOLYLINE\n90\n2\n10\n0\n20\n0\n10\n1000\n20\n0\n210\n0.001\n230\n1\n");
  ASSERT_TRUE(e);
  EXPECT_EQ(e->common.extrusion(), (geom::Point3{0, 0, 1}));
}

TEST(LwPolylines, DownwardExtrusionMirrors) {
  auto e = read_first("0\nLWPOLYLINE\n10\n1\n20\n2\n42\n0.5\n230\n-1\n");
  const auto& p = kind_get<doc::LwPolyline>(e->kind);
  EXPECT_EQ(p.vertices[0].x, -1.0);
  EXPECT_EQ(p.vertices[0].bulge, -0.5);
  EXPECT_EQ(e->common.extrusion().z, -1.0);
}

TEST(LwPolylines, TiltedExtrusionGoesToWorld) {
  auto e = read_first("0\nLWPOLYLINE\n39\n2\n10\n1\n20\n0\n42\n1\n10\n3\n20\n0\n220\n0.6\n230\n-0.8\n");
  const auto& p = kind_get<doc::LwPolyline>(e->kind);
  EXPECT_GT(p.vertices.size(), 2u);
  for (const auto& v : p.vertices) EXPECT_EQ(v.bulge, 0.0);
  EXPECT_EQ(e->common.extrusion(), (geom::Point3{0, 0, 1}));
  EXPECT_EQ(e->common.thickness(), -2.0);
}

TEST(LwPolylines, OwnRegionData) {
  EXPECT_FALSE(read_first("0\nLWPOLYLINE\n10\n1\n1001\nVORN\n1000\nREGION\n1000\nREGIONPART\n"));
  const auto e = read_first("0\nLWPOLYLINE\n10\n1\n1001\nVORN\n1000\nREGION\n");
  EXPECT_TRUE(kind_is<doc::Region>(e->kind));
}

}  // namespace
}  // namespace vorn::io
