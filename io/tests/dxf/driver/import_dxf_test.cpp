#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "dxf/driver/driver_p.h"
#include "vorn/base/text.h"
#include "vorn/doc/drawing_defaults.h"
#include "vorn/io/open.h"
#include "vorn/io/text_keys.h"
#include "vorn_test_paths.h"

namespace vorn::io {
namespace {

std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

std::vector<std::uint8_t> fixture(const char* name) {
  std::ifstream in(std::string(VORN_SOURCE_DIR) + "/io/tests/fixtures/" + name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return bytes_of(ss.str());
}

OpenResult<doc::Drawing> import_text(std::string_view text) {
  auto bytes = bytes_of(text);
  return import_dxf(bytes);
}

std::vector<std::string> layer_names(const doc::Drawing& d) {
  std::vector<std::string> names;
  for (const auto& l : d.layers) names.push_back(l.name);
  return names;
}

TEST(ImportDxf, SmallFixture) {
  auto r = import_dxf(fixture("small.dxf"));
  ASSERT_TRUE(r.ok()) << r.error().display();
  const doc::Drawing& d = r.value();
  EXPECT_TRUE(d.notices.empty()) << d.notices.front();
  // Table order: the file's order first, then what the file did not list.
  auto names = layer_names(d);
  ASSERT_GE(names.size(), 3u);
  EXPECT_EQ((std::vector<std::string>(names.begin(), names.begin() + 3)),
            (std::vector<std::string>{"Walls", "0", "Doors"}));
  EXPECT_EQ(d.linetypes[0].name, "ByBlock");
  EXPECT_TRUE(equals_ignoring_ascii_case(d.linetypes[1].name, "ByLayer"));
  // The layouts are the file's, not the default drawing's.
  ASSERT_EQ(d.layouts.size(), 1u);
  EXPECT_EQ(d.layouts[0].name, "Sheet 1");
  EXPECT_EQ(d.layouts[0].page_setup.paper_name, "ISO A4 (210.00 x 297.00 MM)");
  EXPECT_EQ(d.layouts[0].page_setup.paper_units, 1);
  EXPECT_EQ(d.layouts[0].page_setup.plot_area, "layout");
  EXPECT_EQ(d.layouts[0].store.size(), 1u);  // the CIRCLE owned by *Paper_Space
  EXPECT_EQ(d.model.size(), 2u);
  EXPECT_TRUE(d.model.contains(doc::Handle{0x1F4}));
  ASSERT_TRUE(d.blocks.find("DOOR"));
  EXPECT_EQ(d.blocks.find("DOOR")->store.size(), 1u);
  EXPECT_EQ(d.header.get_int_or("DIMASSOC", -1), 1);
  EXPECT_EQ(d.header.get_int_or("INSUNITS", -1), 4);
  EXPECT_EQ(d.handle_seed, 0x20001u);  // the header seed itself is a group-5 handle
  EXPECT_TRUE(d.reserved_handles.empty());
  EXPECT_TRUE(d.layers.find("Notes"));  // a layer named only by an entity is created
}

// The seed a file ends with: its largest handle is 1F4 and its header says
// 20000; the program's stored seed, when one reads as a handle, wins over the
// header's, the VORN_ entry over the legacy one.
TEST(ImportDxf, StoredHandleSeedWinsOverTheHeaderSeed) {
  const auto file = [](std::vector<std::pair<std::string, std::string>> entries) {
    std::string text =
        "0\nSECTION\n2\nHEADER\n9\n$HANDSEED\n5\n20000\n0\nENDSEC\n"
        "0\nSECTION\n2\nENTITIES\n0\nLINE\n5\n1F4\n8\n0\n10\n0\n20\n0\n11\n1\n21\n1\n0\nENDSEC\n"
        "0\nSECTION\n2\nOBJECTS\n0\nDICTIONARY\n5\nC\n";
    char record = 'D';
    for (const auto& [name, value] : entries) text += "3\n" + name + "\n350\n" + record++ + "\n";
    record = 'D';
    for (const auto& [name, value] : entries) text += std::string("0\nXRECORD\n5\n") + record++ + "\n330\nC\n1\n" + value + "\n";
    return text + "0\nENDSEC\n0\nEOF\n";
  };
  struct Case {
    std::vector<std::pair<std::string, std::string>> entries;
    std::uint64_t seed;
  } cases[] = {
      {{}, 0x20001},
      {{{"VORN_HANDSEED", "3000"}}, 0x3000},
      {{{"TOLVERIN_HANDSEED", "3000"}}, 0x3000},
      {{{"TOLVERIN_HANDSEED", "4000"}, {"VORN_HANDSEED", "3000"}}, 0x3000},
      {{{"VORN_HANDSEED", "not hex"}}, 0x20000},  // left to the header's seed
  };
  for (const Case& c : cases) {
    auto r = import_text(file(c.entries));
    ASSERT_TRUE(r.ok()) << r.error().display();
    EXPECT_EQ(r.value().handle_seed, c.seed) << (c.entries.empty() ? "no entry" : c.entries.back().first);
  }
}

TEST(ImportDxf, RefusalsBeforeAnyPass) {
  const std::string sentinel_message =
      "binary DXF: the file must start with the 22 bytes `AutoCAD Binary DXF\\r\\n\\x1a\\0`";
  struct SentinelCase {
    std::string data;
    bool refused;  // with the binary DXF message; otherwise the tag reader reads it as text
  } sentinel_cases[] = {
      {std::string("AutoCAD Binary DXF\r\n") + std::string(10, 'x'), true},
      {"AutoCAD Binary DXF", true},
      {std::string("AutoCAD Binary DXF\r\n\x1a", 21), true},
      {std::string("AutoCAD Binary DXf\r\n\x1a\0", 22) + "0\nSECTION\n", false},
      {std::string("autoCAD Binary DXF\r\n\x1a\0", 22) + "0\nSECTION\n", false},
  };
  for (const SentinelCase& c : sentinel_cases) {
    auto r = import_text(c.data);
    ASSERT_FALSE(r.ok()) << c.data;
    EXPECT_EQ(r.error().display() == sentinel_message, c.refused) << c.data;
  }
  auto none = import_text("0\nLINE\n8\n0\n0\nEOF\n");
  ASSERT_FALSE(none.ok());
  EXPECT_EQ(none.error().display(), "no sections found");
  auto empty = import_text("");
  ASSERT_FALSE(empty.ok());
  EXPECT_FALSE(empty.error().display().empty());
}

TEST(ImportDxf, TruncationWarningAndStrayRecords) {
  auto r = import_text(
      "0\nSECTION\n2\nENTITIES\n0\nLINE\n5\n100\n0\nVERTEX\n0\nENDSEC\n0\nLINE\n0\nCIRCLE\n"
      "0\nSECTION\n2\nENTITIES\n0\nVERTEX\n0\nENDSEC\n");
  ASSERT_TRUE(r.ok());
  const doc::Drawing& d = r.value();
  ASSERT_FALSE(d.notices.empty());
  EXPECT_EQ(d.notices.back(),
            "DXF: the file ends without its EOF record, so it looks truncated; the drawing shows what could be read.");
  EXPECT_EQ(d.left_out_counts.at("(no section)"), 2u);
  EXPECT_EQ(d.left_out_counts.at("ENTITIES"), 2u);  // one stray VERTEX in each ENTITIES section
  // The user learns about the records left out, not only the tally.
  EXPECT_NE(std::find_if(d.notices.begin(), d.notices.end(),
                         [](const std::string& n) { return n.starts_with("DXF: 4 records were"); }),
            d.notices.end());
  // Only a group 0 ends the file: a last group 1 holding "EOF" is no EOF record.
  auto text_eof = import_text("0\nSECTION\n2\nHEADER\n0\nENDSEC\n1\nEOF\n");
  ASSERT_TRUE(text_eof.ok());
  EXPECT_NE(std::find(text_eof.value().notices.begin(), text_eof.value().notices.end(),
                      "DXF: the file ends without its EOF record, so it looks truncated; the drawing shows what could "
                      "be read."),
            text_eof.value().notices.end());
  auto lower = import_text("0\nSECTION\n2\nHEADER\n0\nENDSEC\n0\neof\n");
  ASSERT_TRUE(lower.ok());
  EXPECT_TRUE(lower.value().notices.empty());
  // Without $INSUNITS in the file the drawing has no units, not the imperial default.
  EXPECT_EQ(lower.value().header.get_int_or("INSUNITS", -1), 0);
}

// Every ENTITIES section is read, in file order, in text and in binary DXF;
// records between two sections are counted and read by no pass.
TEST(ImportDxf, EntitiesSectionsInFileOrder) {
  const std::pair<std::int16_t, const char*> groups[] = {
      {0, "SECTION"}, {2, "ENTITIES"}, {0, "LINE"}, {5, "200"}, {0, "ENDSEC"}, {0, "CIRCLE"}, {5, "300"},
      {0, "SECTION"}, {2, "ENTITIES"}, {0, "LINE"}, {5, "100"}, {0, "ENDSEC"}, {0, "EOF"}};
  std::string text;
  std::string binary("AutoCAD Binary DXF\r\n\x1a\0", 22);
  for (const auto& [code, value] : groups) {
    text += std::to_string(code) + "\n" + value + "\n";
    binary.push_back(static_cast<char>(code & 0xFF));
    binary.push_back(static_cast<char>(code >> 8));
    binary.append(value);
    binary.push_back('\0');
  }
  for (const std::string& data : {text, binary}) {
    auto r = import_text(data);
    ASSERT_TRUE(r.ok()) << r.error().display();
    const doc::Drawing& d = r.value();
    std::vector<std::uint64_t> handles;
    for (const doc::SharedEntity& record : d.model) handles.push_back(record->handle.value);
    EXPECT_EQ(handles, (std::vector<std::uint64_t>{0x200, 0x100}));
    EXPECT_EQ(d.left_out_counts.at("(no section)"), 1u);
  }
}

// Tags before the first group 0 of an ENTITIES section belong to no record:
// only the records the entity pass leaves out are counted.
TEST(ImportDxf, TagsBeforeTheFirstEntityRecordAreNoStrayRecord) {
  auto r = import_text("0\nSECTION\n2\nENTITIES\n5\n1A\n8\n0\n0\nLINE\n5\n100\n0\nENDSEC\n0\nEOF\n");
  ASSERT_TRUE(r.ok());
  const doc::Drawing& d = r.value();
  EXPECT_EQ(d.model.size(), 1u);
  EXPECT_EQ(d.left_out_counts.count("ENTITIES"), 0u);
  EXPECT_TRUE(d.notices.empty()) << d.notices.front();

  // The same in binary DXF (every group here holds a string).
  std::string binary("AutoCAD Binary DXF\r\n\x1a\0", 22);
  const std::pair<std::int16_t, const char*> groups[] = {{0, "SECTION"}, {2, "ENTITIES"}, {5, "1A"}, {8, "0"},
                                                         {0, "LINE"},    {5, "100"},      {0, "ENDSEC"}, {0, "EOF"}};
  for (const auto& [code, value] : groups) {
    binary.push_back(static_cast<char>(code & 0xFF));
    binary.push_back(static_cast<char>(code >> 8));
    binary.append(value);
    binary.push_back('\0');
  }
  auto b = import_text(binary);
  ASSERT_TRUE(b.ok()) << b.error().display();
  EXPECT_EQ(b.value().model.size(), 1u);
  EXPECT_EQ(b.value().left_out_counts.count("ENTITIES"), 0u);
}

// Without SCALE objects a metric drawing gets the standard 17 scales (a real
// MEASUREMENT rounds first); an imperial one keeps the default list.
TEST(ImportDxf, MetricDrawingsGetTheStandardScales) {
  auto header = [](const char* value) {
    return std::string("0\nSECTION\n2\nHEADER\n9\n$MEASUREMENT\n") + value + "\n0\nENDSEC\n0\nEOF\n";
  };
  auto metric = import_text(header("70\n1"));
  ASSERT_TRUE(metric.ok());
  EXPECT_EQ(metric.value().annotation_scales, doc::standard_scales());
  auto rounded = import_text(header("40\n1.2"));
  ASSERT_TRUE(rounded.ok());
  EXPECT_EQ(rounded.value().annotation_scales.size(), 17u);
  auto imperial = import_text(header("70\n0"));
  ASSERT_TRUE(imperial.ok());
  EXPECT_EQ(imperial.value().annotation_scales, doc::Drawing::new_default().annotation_scales);
}

// The file's SCALE objects replace the list even in a metric drawing, and the
// WIPEOUTVARIABLES frame setting becomes the header's WIPEOUTFRAME.
TEST(ImportDxf, FileScalesAndWipeoutFrameReachTheDrawing) {
  auto imported = import_text(
      "0\nSECTION\n2\nHEADER\n9\n$MEASUREMENT\n70\n1\n0\nENDSEC\n"
      "0\nSECTION\n2\nOBJECTS\n0\nSCALE\n5\nA1\n300\n1:5\n140\n1.0\n141\n5.0\n"
      "0\nWIPEOUTVARIABLES\n5\nA2\n70\n2\n0\nENDSEC\n0\nEOF\n");
  ASSERT_TRUE(imported.ok());
  const doc::Drawing& d = imported.value();
  EXPECT_EQ(d.annotation_scales, (std::vector<doc::AnnoScale>{{"1:5", 1.0, 5.0}}));
  EXPECT_EQ(d.header.get_int_or("WIPEOUTFRAME", -1), 2);
}

TEST(ImportDxf, ProxyGraphicsNotice) {
  EXPECT_FALSE(proxy_graphics_notice(0).has_value());
  EXPECT_EQ(proxy_graphics_notice(1),
            "DXF: 1 proxy record has more graphics than Vorn decodes from one file; only part of it is shown.");
  EXPECT_EQ(proxy_graphics_notice(3),
            "DXF: 3 proxy records have more graphics than Vorn decodes from one file; only part of them is shown.");
}

TEST(ImportDxf, CoarseHatchesNotice) {
  EXPECT_FALSE(coarse_hatches_notice(0).has_value());
  EXPECT_EQ(coarse_hatches_notice(1),
            "DXF: 1 hatch has more boundary curve points than Vorn reads from one file; past that, elliptic and "
            "spline edges were read coarsely.");
  EXPECT_EQ(coarse_hatches_notice(2),
            "DXF: 2 hatches have more boundary curve points than Vorn reads from one file; past that, elliptic and "
            "spline edges were read coarsely.");
}

TEST(ImportDxf, LinetypeDashWarnings) {
  auto linetype = [](const char* name) {
    std::string s = std::string("0\nLTYPE\n2\n") + name + "\n";
    for (int i = 0; i < 300; ++i) s += "49\n0.5\n";
    return s;
  };
  auto one = import_text("0\nSECTION\n2\nTABLES\n" + linetype("A") + "0\nENDSEC\n0\nEOF\n");
  ASSERT_TRUE(one.ok());
  EXPECT_EQ(one.value().notices.at(0), "DXF: 1 linetype has more than 256 dash elements; only its first 256 were read.");
  auto two = import_text("0\nSECTION\n2\nTABLES\n" + linetype("A") + linetype("B") + "0\nENDSEC\n0\nEOF\n");
  ASSERT_TRUE(two.ok());
  EXPECT_EQ(two.value().notices.at(0),
            "DXF: 2 linetypes have more than 256 dash elements; only the first 256 of each were read.");
}

// The file below has 6 tags. A valid, non-zero VORN_MAX_DXF_TAGS is the
// limit; any other value leaves it to TOLVERIN_MAX_DXF_TAGS, then to the
// default.
TEST(ImportDxf, TagLimitFromTheEnvironment) {
  struct Case {
    const char* value;
    const char* legacy;  // TOLVERIN_MAX_DXF_TAGS, unset when null
    bool refused;
  } cases[] = {{" 0_0_2 ", nullptr, true}, {"+6", nullptr, false}, {"5", nullptr, true},
               {"0", nullptr, false},      {"-5", nullptr, false}, {"abc", nullptr, false},
               {"1e6", nullptr, false},    {"+", nullptr, false},  {"18446744073709551616", nullptr, false},
               {"0", "3", true},           {"-5", "3", true},      {"abc", "3", true},
               {"1e6", "3", true},         {"\xff", "3", true},    {" 1_000 ", "3", false}};
  const std::string text = "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n0\nENDSEC\n0\nEOF\n";
  for (const Case& c : cases) {
    setenv("VORN_MAX_DXF_TAGS", c.value, 1);
    if (c.legacy) setenv("TOLVERIN_MAX_DXF_TAGS", c.legacy, 1);
    else unsetenv("TOLVERIN_MAX_DXF_TAGS");
    auto r = import_text(text);
    EXPECT_EQ(!r.ok(), c.refused) << c.value << " / " << (c.legacy ? c.legacy : "unset");
  }
  setenv("VORN_MAX_DXF_TAGS", " 1_000 ", 1);
  EXPECT_EQ(max_dxf_tags(), 1000u);
  unsetenv("VORN_MAX_DXF_TAGS");
  unsetenv("TOLVERIN_MAX_DXF_TAGS");
  EXPECT_EQ(max_dxf_tags(), 100'000'000u);
}

TEST(ImportDxf, DuplicateHandlesGetNewOnes) {
  auto r = import_text(
      "0\nSECTION\n2\nENTITIES\n0\nLINE\n5\n300\n0\nLINE\n5\n300\n0\nLINE\n0\nENDSEC\n0\nEOF\n");
  ASSERT_TRUE(r.ok());
  const doc::Drawing& d = r.value();
  EXPECT_EQ(d.model.size(), 3u);
  EXPECT_TRUE(d.model.contains(doc::Handle{0x300}));
  EXPECT_GT(d.handle_seed, 0x302u);
}

// A file of only an ENTITIES section has no LAYOUT objects: its paper-space
// records land on the sheet "Layout1" made for it, the rest in model space.
TEST(ImportDxf, EntitiesOnlyFilePutsPaperSpaceOnLayout1) {
  auto r = import_text(
      "0\nSECTION\n2\nENTITIES\n0\nLINE\n5\n40\n67\n1\n0\nLINE\n5\n41\n0\nENDSEC\n0\nEOF\n");
  ASSERT_TRUE(r.ok());
  const doc::Drawing& d = r.value();
  ASSERT_EQ(d.layouts.size(), 1u);
  EXPECT_EQ(d.layouts[0].name, "Layout1");
  EXPECT_EQ(d.layouts[0].tab_order, 1);
  EXPECT_FALSE(d.active_layout.has_value());
  EXPECT_TRUE(d.layouts[0].store.contains(doc::Handle{0x40}));
  EXPECT_EQ(d.layouts[0].store.size(), 1u);
  EXPECT_TRUE(d.model.contains(doc::Handle{0x41}));
  EXPECT_EQ(d.model.size(), 1u);
}

TEST(ImportDxf, SheetWithAPaperviewViewportKeepsItsViewportIds) {
  // Both sheets hold a viewport without an id; only the one whose sheet has no
  // paper-view viewport is numbered.
  const std::string viewport = "0\nVIEWPORT\n67\n1\n10\n0\n20\n0\n40\n10\n41\n10\n";
  auto r = import_text(
      "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nBLOCK_RECORD\n"
      "0\nBLOCK_RECORD\n5\n1A\n2\n*Paper_Space\n0\nBLOCK_RECORD\n5\n1B\n2\n*Paper_Space0\n"
      "0\nENDTAB\n0\nENDSEC\n"
      "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\n*Paper_Space0\n" + viewport +
      "0\nENDBLK\n0\nENDSEC\n"
      "0\nSECTION\n2\nENTITIES\n" + viewport +
      "0\nVIEWPORT\n67\n1\n1001\nVORN\n1000\npaperview\n0\nENDSEC\n"
      "0\nSECTION\n2\nOBJECTS\n"
      "0\nLAYOUT\n5\n30\n330\n1A\n100\nAcDbLayout\n1\nMarked\n71\n1\n"
      "0\nLAYOUT\n5\n31\n330\n1B\n100\nAcDbLayout\n1\nPlain\n71\n2\n"
      "0\nENDSEC\n0\nEOF\n");
  ASSERT_TRUE(r.ok());
  const doc::Drawing& d = r.value();
  const auto viewport_ids = [&](std::string_view name) {
    std::vector<std::uint32_t> ids;
    for (const doc::Layout& layout : d.layouts) {
      if (layout.name != name) continue;
      for (const doc::SharedEntity& e : layout.store)
        if (const auto* vp = e->get_if<doc::Viewport>()) ids.push_back(vp->id);
    }
    return ids;
  };
  EXPECT_EQ(viewport_ids("Marked"), (std::vector<std::uint32_t>{0}));
  EXPECT_EQ(viewport_ids("Plain"), (std::vector<std::uint32_t>{1}));
}

TEST(ImportDxf, GroupsNamedByDictionaryEntries) {
  auto r = import_text(
      "0\nSECTION\n2\nENTITIES\n0\nLINE\n5\n2A0\n0\nCIRCLE\n5\n2A1\n40\n1\n0\nENDSEC\n"
      "0\nSECTION\n2\nOBJECTS\n"
      "0\nDICTIONARY\n5\nC\n3\nDoors\n350\nA1\n3\nWINDOWS\n350\nA2\n3\ndoors\n350\nA3\n"
      "0\nGROUP\n5\nA1\n330\nC\n300\nfirst\n70\n0\n71\n0\n340\n2A0\n"
      "0\nGROUP\n5\nA2\n330\nC\n340\n2A1\n340\nFFF\n340\n-5\n340\n2A0\n"
      "0\nGROUP\n5\nA3\n330\nC\n300\nsecond\n71\n1\n340\n2A1\n"
      "0\nGROUP\n5\nA4\n330\nC\n340\n2A1\n"  // no dictionary entry names it
      "0\nENDSEC\n0\nEOF\n");
  ASSERT_TRUE(r.ok());
  const std::vector<doc::Group>& groups = r.value().groups;
  ASSERT_EQ(groups.size(), 2u);
  // "doors" replaces "Doors" in its place and carries its own spelling.
  EXPECT_EQ(groups[0].name, "doors");
  EXPECT_EQ(groups[0].description, "second");
  EXPECT_TRUE(groups[0].selectable);
  EXPECT_EQ(groups[0].handles, (std::vector<doc::Handle>{doc::Handle{0x2A1}}));
  // Only handles of records that exist, in tag order; selectable without 71.
  EXPECT_EQ(groups[1].name, "WINDOWS");
  EXPECT_TRUE(groups[1].selectable);
  EXPECT_EQ(groups[1].handles, (std::vector<doc::Handle>{doc::Handle{0x2A1}, doc::Handle{0x2A0}}));
}

// A DIMASSOC record in the objects section ties the dimension it names to the
// lines its point references snap to (each by the nearer end of its line).
TEST(ImportDxf, DimensionAssociationsFromTheObjectsSection) {
  auto r = import_text(
      "0\nSECTION\n2\nENTITIES\n"
      "0\nLINE\n5\n10\n8\n0\n10\n0\n20\n0\n11\n10\n21\n0\n"
      "0\nLINE\n5\n11\n8\n0\n10\n0\n20\n5\n11\n10\n21\n5\n"
      "0\nDIMENSION\n5\n20\n8\n0\n100\nAcDbDimension\n10\n-5\n20\n0\n70\n0\n"
      "0\nENDSEC\n0\nSECTION\n2\nOBJECTS\n"
      "0\nDIMASSOC\n5\n99\n330\n20\n100\nAcDbDimAssoc\n330\n20\n90\n3\n"
      "1\nAcDbOsnapPointRef\n72\n1\n331\n10\n10\n9\n20\n1\n"
      "1\nAcDbOsnapPointRef\n72\n1\n331\n11\n10\n1\n20\n5\n"
      "0\nENDSEC\n0\nEOF\n");
  ASSERT_TRUE(r.ok());
  const doc::Entity* entity = r.value().model.find(doc::Handle{0x20});
  ASSERT_NE(entity, nullptr);
  const auto* dimension = entity->get_if<doc::Dimension>();
  ASSERT_NE(dimension, nullptr);
  doc::DimAssoc end_of_first;
  end_of_first.point = "p13";
  end_of_first.handle = doc::Handle{0x10};
  end_of_first.snap = 1;
  doc::DimAssoc start_of_second;
  start_of_second.point = "p14";
  start_of_second.handle = doc::Handle{0x11};
  start_of_second.snap = 0;
  EXPECT_EQ(dimension->association, (std::vector<doc::DimAssoc>{end_of_first, start_of_second}));
}

// The layer, linetype and text-style tables follow the file's listing after
// import: ByBlock and ByLayer first among the linetypes, records the file never
// listed (the default layer Defpoints) after the listed ones.
TEST(ImportDxf, SymbolTablesFollowTheFileOrder) {
  auto r = import_text(
      "0\nSECTION\n2\nTABLES\n"
      "0\nTABLE\n2\nLTYPE\n0\nLTYPE\n2\nBYLAYER\n0\nLTYPE\n2\nDashed\n0\nLTYPE\n2\nCenter\n"
      "0\nLTYPE\n2\nContinuous\n0\nLTYPE\n2\nByBlock\n0\nENDTAB\n"
      "0\nTABLE\n2\nLAYER\n0\nLAYER\n2\nWalls\n0\nLAYER\n2\n0\n0\nLAYER\n2\nWALLS\n0\nENDTAB\n"
      "0\nTABLE\n2\nSTYLE\n0\nSTYLE\n2\nNotes\n0\nSTYLE\n2\nStandard\n0\nENDTAB\n"
      "0\nENDSEC\n0\nEOF\n");
  ASSERT_TRUE(r.ok());
  const doc::Drawing& d = r.value();
  EXPECT_EQ(layer_names(d), (std::vector<std::string>{"WALLS", "0", "Defpoints"}));
  std::vector<std::string> linetypes;
  for (const auto& l : d.linetypes) linetypes.push_back(ascii_lowercase(l.name));
  EXPECT_EQ(linetypes, (std::vector<std::string>{"byblock", "bylayer", "dashed", "center", "continuous"}));
  std::vector<std::string> styles;
  for (const auto& s : d.text_styles) styles.push_back(s.name);
  EXPECT_EQ(styles, (std::vector<std::string>{"Notes", "Standard"}));
}

TEST(ImportDxf, RegionsMultilinesAndLayerOrder) {
  auto r = import_text(
      "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n0\nLAYER\n2\nWalls\n0\nLAYER\n2\n0\n0\nENDTAB\n0\nENDSEC\n"
      "0\nSECTION\n2\nENTITIES\n"
      "0\nLWPOLYLINE\n5\n300\n90\n3\n70\n1\n10\n0\n20\n0\n10\n4\n20\n0\n10\n4\n20\n3\n"
      "1001\nVORN\n1000\nREGION\n1002\n{\n1000\nLOOP\n1010\n1\n1020\n1\n1010\n2\n1020\n1\n1002\n}\n"
      "0\nLWPOLYLINE\n5\n301\n90\n2\n10\n0\n20\n0\n10\n1\n20\n1\n1001\nVORN\n1000\nREGIONPART\n"
      "0\nMLINE\n5\n302\n100\nAcDbMline\n2\nstandard \n11\n0\n21\n0\n12\n1\n22\n0\n13\n0\n23\n1\n"
      "74\n2\n41\n0.5\n41\n0\n74\n2\n41\n-0.5\n41\n0\n11\n5\n21\n0\n"
      "0\nENDSEC\n0\nEOF\n");
  ASSERT_TRUE(r.ok());
  const doc::Drawing& d = r.value();
  EXPECT_EQ(d.layer_order, (std::vector<std::string>{"Walls", "0"}));
  const doc::SharedEntity region = d.find_object(doc::Handle{0x300});
  ASSERT_TRUE(region);
  ASSERT_TRUE(region->is<doc::Region>());
  EXPECT_EQ(region->get_if<doc::Region>()->loops.size(), 2u);
  EXPECT_FALSE(d.find_object(doc::Handle{0x301}));  // a region piece yields no entity
  const doc::SharedEntity mline = d.find_object(doc::Handle{0x302});
  ASSERT_TRUE(mline);
  ASSERT_TRUE(mline->is<doc::MLine>());
  // The table's STANDARD style has as many elements as the MLINE's own one.
  EXPECT_EQ(mline->get_if<doc::MLine>()->style, doc::MlineStyle::standard());
  EXPECT_EQ(mline->get_if<doc::MLine>()->vertices.size(), 2u);
}

TEST(ImportDxf, AlignedAndFitTextIndex) {
  auto r = import_text(
      "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nSTYLE\n0\nSTYLE\n2\nNotes\n3\nromans.shx\n0\nENDTAB\n0\nENDSEC\n"
      "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nTAG\n10\n0\n20\n0\n0\nENDBLK\n0\nENDSEC\n"
      "0\nSECTION\n2\nENTITIES\n"
      "0\nTEXT\n5\n400\n7\nNotes\n1\nfit\n10\n0\n20\n0\n40\n1\n72\n5\n11\n5\n21\n0\n"
      "0\nTEXT\n5\n401\n1\ncentred\n10\n0\n20\n0\n40\n1\n72\n1\n11\n5\n21\n0\n"
      "0\nINSERT\n5\n402\n2\nTAG\n66\n1\n10\n0\n20\n0\n"
      "0\nATTRIB\n5\n403\n1\nA\n2\nT1\n10\n0\n20\n0\n40\n1\n"
      "0\nATTRIB\n5\n404\n7\nMissing\n1\nB\n2\nT2\n10\n0\n20\n0\n40\n1\n72\n3\n11\n4\n21\n0\n"
      "0\nSEQEND\n5\n405\n"
      "0\nENDSEC\n0\nEOF\n");
  ASSERT_TRUE(r.ok());
  const doc::TextIndex& index = r.value().objects->text_index;
  ASSERT_EQ(index.size(), 2u);
  const auto& fit = index.at(doc::Handle{0x400});
  ASSERT_EQ(fit.size(), 1u);
  EXPECT_EQ(fit[0].record.text, "fit");
  EXPECT_EQ(fit[0].style.name, "Notes");
  EXPECT_EQ(fit[0].style.font, "romans.shx");
  EXPECT_FALSE(index.contains(doc::Handle{0x401}));
  const auto& attributes = index.at(doc::Handle{0x402});
  ASSERT_EQ(attributes.size(), 2u);
  EXPECT_EQ(attributes[0].record.tag, "T1");
  EXPECT_EQ(attributes[1].record.text, "B");
  EXPECT_EQ(attributes[1].style.name, "Standard");  // no such style: the built-in stand-in
  EXPECT_EQ(attributes[1].style.font, "Vorn Stroke");
}

TEST(ImportDxf, ImagesTakeTheirDefinition) {
  auto r = import_text(
      "0\nSECTION\n2\nENTITIES\n"
      "0\nIMAGE\n5\n500\n100\nAcDbRasterImage\n10\n0\n20\n0\n11\n1\n21\n0\n12\n0\n22\n1\n13\n64\n23\n32\n340\n1A0\n"
      "0\nENDSEC\n0\nSECTION\n2\nOBJECTS\n"
      "0\nDICTIONARY\n5\nD\n3\nlogo\n350\n1a0\n"
      "0\nIMAGEDEF\n5\n1A0\n100\nAcDbRasterImageDef\n1\nimages/logo.png\n10\n640\n20\n480\n11\n0.5\n21\n0.25\n281\n5\n"
      "0\nENDSEC\n0\nEOF\n");
  ASSERT_TRUE(r.ok());
  const doc::SharedEntity e = r.value().find_object(doc::Handle{0x500});
  ASSERT_TRUE(e && e->is<doc::Image>());
  const doc::Image& image = *e->get_if<doc::Image>();
  EXPECT_EQ(image.image, "images/logo.png");
  EXPECT_EQ(image.image_name, "logo");
  EXPECT_EQ(image.size, (geom::Vec2{64, 32}));  // the IMAGE's own pixel count still places it
  EXPECT_EQ(image.pixel_size, (geom::Vec2{0.5, 0.25}));
  EXPECT_EQ(image.resolution_units, 5);
}

}  // namespace
}  // namespace vorn::io
