// The common entity groups, case by case: the owner fallback, the filtered
// extension dictionary and reactors, the paper-space flag, the linetype
// names left out, the colour, colour-name, line-weight, invisibility,
// transparency and visual-style groups with their release gates.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "io/dxf/writer/section_writer.h"
#include "writer_test_support.h"

namespace kestrand {
namespace {

using writer_test::Fixture;

struct CommonCase {
  const char* what;
  DwgVersion version;
  void (*change)(CadEntityCommon&);
  std::vector<std::string> expected;  // after 5|40 and 330, from 100|AcDbEntity on unless noted
  std::uint64_t owner = 0x1F;
  std::unordered_set<std::uint64_t> exported = {};
  bool paper_space = false;
  std::uint64_t model_space = 0;
};

std::vector<std::string> common_groups_of(const CommonCase& c) {
  CadEntityCommon common;
  common.handle = 0x40;
  c.change(common);
  Fixture f(c.version);
  f.context.exported_handles = c.exported;
  f.context.paper_space = c.paper_space;
  f.context.model_space_record = c.model_space;
  write_common_entity_groups(f.context, common, c.owner);
  return f.groups();
}

TEST(CommonEntityGroups, EachGroupByItsConditionAndRelease) {
  const auto plain = [](CadEntityCommon&) {};
  const std::vector<CommonCase> cases = {
      {"owner 0 is written as 0", DwgVersion::AC1018, plain, {"5|40", "330|0", "100|AcDbEntity", "8|0"}, 0},
      {"owner not exported falls back to model space",
       DwgVersion::AC1018,
       plain,
       {"5|40", "330|1A", "100|AcDbEntity", "8|0"},
       0x99,
       {0x1A},
       false,
       0x1A},
      {"owner not exported, no model space: kept",
       DwgVersion::AC1018,
       plain,
       {"5|40", "330|99", "100|AcDbEntity", "8|0"},
       0x99,
       {0x1A}},
      {"dictionary before reactors, both filtered",
       DwgVersion::AC1018,
       [](CadEntityCommon& e) {
         e.extension_dictionary = std::optional<std::uint64_t>(0x70);
         e.reactors = {0x60, 0x61};
       },
       {"5|40", "330|1F", "102|{ACAD_XDICTIONARY", "360|70", "102|}", "102|{ACAD_REACTORS", "330|61", "102|}",
        "100|AcDbEntity", "8|0"},
       0x1F,
       {0x1F, 0x61, 0x70}},
      {"nothing exported: every handle as stored",
       DwgVersion::AC1018,
       [](CadEntityCommon& e) {
         e.extension_dictionary = std::optional<std::uint64_t>(0x70);
         e.reactors = {0x60, 0x61};
       },
       {"5|40", "330|1F", "102|{ACAD_XDICTIONARY", "360|70", "102|}", "102|{ACAD_REACTORS", "330|60", "330|61",
        "102|}", "100|AcDbEntity", "8|0"}},
      {"dictionary and only reactor not exported: no blocks",
       DwgVersion::AC1018,
       [](CadEntityCommon& e) {
         e.extension_dictionary = std::optional<std::uint64_t>(0x70);
         e.reactors = {0x60};
       },
       {"5|40", "330|1F", "100|AcDbEntity", "8|0"},
       0x1F,
       {0x1F}},
      {"paper space", DwgVersion::AC1018, plain, {"5|40", "330|1F", "100|AcDbEntity", "67|1", "8|0"}, 0x1F, {}, true},
      {"linetype ByLayer left out",
       DwgVersion::AC1018,
       [](CadEntityCommon& e) { e.linetype = SharedName(std::string_view("ByLayer")); },
       {"5|40", "330|1F", "100|AcDbEntity", "8|0"}},
      {"linetype BYLAYER written (exact compare)",
       DwgVersion::AC1018,
       [](CadEntityCommon& e) { e.linetype = SharedName(std::string_view("BYLAYER")); },
       {"5|40", "330|1F", "100|AcDbEntity", "8|0", "6|BYLAYER"}},
      {"colour name with a ByLayer colour",
       DwgVersion::AC1018,
       [](CadEntityCommon& e) { e.set_color_name(std::string("BOOK$RED")); },
       {"5|40", "330|1F", "100|AcDbEntity", "8|0", "430|BOOK$RED"}},
      {"colour name before AC1018",
       DwgVersion::AC1015,
       [](CadEntityCommon& e) { e.set_color_name(std::string("BOOK$RED")); },
       {"5|40", "330|1F", "100|AcDbEntity", "8|0"}},
      {"by-block colour, line weight by block, invisible",
       DwgVersion::AC1018,
       [](CadEntityCommon& e) {
         e.color = CadColor::by_block();
         e.line_weight = LineWeight::by_block();
         e.invisible = true;
       },
       {"5|40", "330|1F", "100|AcDbEntity", "8|0", "62|0", "370|-2", "60|1"}},
      {"linetype scale and default line weight",
       DwgVersion::AC1018,
       [](CadEntityCommon& e) {
         e.linetype_scale = 1.00001;
         e.line_weight = LineWeight::by_default();
       },
       {"5|40", "330|1F", "100|AcDbEntity", "8|0", "48|1.00001", "370|-3"}},
      {"transparency by block, and a line weight value",
       DwgVersion::AC1018,
       [](CadEntityCommon& e) {
         e.transparency = CadTransparency::by_block();
         e.line_weight = LineWeight::of(25);
       },
       {"5|40", "330|1F", "100|AcDbEntity", "8|0", "370|25", "440|16777216"}},
      {"fully opaque transparency value",
       DwgVersion::AC1018,
       [](CadEntityCommon& e) { e.transparency = CadTransparency::value(255); },
       {"5|40", "330|1F", "100|AcDbEntity", "8|0", "440|33554432"}},
      {"transparency before AC1018",
       DwgVersion::AC1015,
       [](CadEntityCommon& e) { e.transparency = CadTransparency::value(10); },
       {"5|40", "330|1F", "100|AcDbEntity", "8|0"}},
      {"proxy graphics length as 160 from AC1024",
       DwgVersion::AC1024,
       [](CadEntityCommon& e) { e.set_proxy_graphics(std::vector<std::uint8_t>{0x01, 0xAB}); },
       {"5|40", "330|1F", "100|AcDbEntity", "8|0", "160|2", "310|01AB"}},
      {"empty proxy graphics write only the length",
       DwgVersion::AC1021,
       [](CadEntityCommon& e) { e.set_proxy_graphics(std::vector<std::uint8_t>{}); },
       {"5|40", "330|1F", "100|AcDbEntity", "8|0", "92|0"}},
      {"linetype scale within 1e-12 of 1",
       DwgVersion::AC1018,
       [](CadEntityCommon& e) { e.linetype_scale = 1.0 + 1e-13; },
       {"5|40", "330|1F", "100|AcDbEntity", "8|0"}},
      {"true colour before AC1018: only the nearest index",
       DwgVersion::AC1015,
       [](CadEntityCommon& e) { e.color = CadColor::rgb(10, 20, 30); },
       {"5|40", "330|1F", "100|AcDbEntity", "8|0",
        "62|" + std::to_string(cad_color_to_number(CadColor::rgb(10, 20, 30)))}},
      {"visual styles before AC1024",
       DwgVersion::AC1021,
       [](CadEntityCommon& e) {
         e.set_full_visual_style(0x50);
         e.set_face_visual_style(0x51);
         e.set_edge_visual_style(0x52);
       },
       {"5|40", "330|1F", "100|AcDbEntity", "8|0"}},
      {"visual styles in slot order, filtered and zero dropped",
       DwgVersion::AC1024,
       [](CadEntityCommon& e) {
         e.set_full_visual_style(0x52);
         e.set_face_visual_style(0);
         e.set_edge_visual_style(0x50);
       },
       {"5|40", "330|1F", "100|AcDbEntity", "8|0", "348|52", "348|50"},
       0x1F,
       {0x1F, 0x50, 0x52}},
  };
  for (const CommonCase& c : cases) EXPECT_EQ(common_groups_of(c), c.expected) << c.what;
}

// Proxy graphics of 300 bytes: the length, then pieces of 127, 127 and 46 bytes.
TEST(CommonEntityGroups, ProxyGraphicsInPiecesOf127Bytes) {
  CadEntityCommon common;
  common.handle = 0x40;
  std::vector<std::uint8_t> bytes(300);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i);
  common.set_proxy_graphics(bytes);
  Fixture f(DwgVersion::AC1018);
  write_common_entity_groups(f.context, common, 0x1F);
  std::vector<std::string> pieces;
  std::vector<std::string> lengths;
  for (const std::string& g : f.groups()) {
    if (g.starts_with("92|")) lengths.push_back(g);
    if (g.starts_with("310|")) pieces.push_back(g);
  }
  EXPECT_EQ(lengths, (std::vector<std::string>{"92|300"}));
  ASSERT_EQ(pieces.size(), 3u);
  EXPECT_EQ(pieces[0].size(), 4 + 2 * 127u);
  EXPECT_EQ(pieces[1].size(), 4 + 2 * 127u);
  EXPECT_EQ(pieces[2].size(), 4 + 2 * 46u);
  EXPECT_TRUE(pieces[1].starts_with("310|7F80")) << pieces[1];
}

// Every optional group at once keeps the block's order.
TEST(CommonEntityGroups, AllOptionalGroupsInTheirOrder) {
  const CommonCase all = {
      "all",
      DwgVersion::AC1024,
      [](CadEntityCommon& e) {
        e.layer = SharedName(std::string_view("WALLS"));
        e.linetype = SharedName(std::string_view("DASHED"));
        e.color = CadColor::rgb(10, 20, 30);
        e.set_color_name(std::string("B$C"));
        e.linetype_scale = 2.0;
        e.line_weight = LineWeight::of(50);
        e.invisible = true;
        e.transparency = CadTransparency::value(0);
        e.set_proxy_graphics(std::vector<std::uint8_t>{0xFF});
        e.set_full_visual_style(0x50);
      },
      {}};
  const std::int16_t nearest = cad_color_to_number(CadColor::rgb(10, 20, 30));
  const std::vector<std::string> expected = {
      "5|40",  "330|1F", "100|AcDbEntity", "8|WALLS", "160|1", "310|FF", "6|DASHED",
      "62|" + std::to_string(nearest), "420|660510", "430|B$C", "48|2.0", "370|50", "60|1", "440|33554687",
      "348|50"};
  EXPECT_EQ(common_groups_of(all), expected);
}

}  // namespace
}  // namespace kestrand
