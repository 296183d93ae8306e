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

// One row of the table below. The members from owner on have defaults, and aggregate
// initialisation fills them in declaration order, so a row that sets model_space must also spell
// out owner, exported and paper_space before it. New members belong at the end, or existing rows
// shift their values into the wrong fields.
struct CommonCase {
  const char* what;
  DwgVersion version;
  // A plain function pointer, so the lambdas in the rows cannot capture anything; values they need
  // must be literals inside the body.
  void (*change)(CadEntityCommon&);
  // Compared with the whole output of the writer, so a row lists 5|40 and its 330 group as well as
  // what follows the subclass marker.
  std::vector<std::string> expected;  // after 5|40 and 330, from 100|AcDbEntity on unless noted
  std::uint64_t owner = 0x1F;
  // An empty set switches the handle filter off, so the rows that leave it out expect their
  // handles unchanged. A row that tests filtering also lists 0x1F, or its owner would count as not
  // exported.
  std::unordered_set<std::uint64_t> exported = {};
  bool paper_space = false;
  std::uint64_t model_space = 0;
};

// Runs one row: a default record with handle 0x40 is changed by the row, the context gets the
// row's filter, space flag and model-space handle, and the groups come back as "code|value"
// strings. The context has to be filled before the write call, which takes these settings from it.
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
         // With {0x1F, 0x61, 0x70} exported, dictionary 0x70 stays as 360|70 and reactor 0x60 is
         // dropped, which leaves 330|61 alone in its block. The next two rows use the same handles
         // with an empty set and with a set that holds neither, where the 102 brackets must vanish
         // along with their contents.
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
         // The three settings come out as 62, 370 and 60 in that order. By-block is a real value
         // in both places, 0 for the colour and -2 for the line weight, whereas the by-layer
         // defaults of the plain rows write no group.
         e.color = CadColor::by_block();
         e.line_weight = LineWeight::by_block();
         e.invisible = true;
       },
       {"5|40", "330|1F", "100|AcDbEntity", "8|0", "62|0", "370|-2", "60|1"}},
      {"linetype scale and default line weight",
       DwgVersion::AC1018,
       [](CadEntityCommon& e) {
         // 1.00001 is off from 1 by 1e-5, far beyond the tolerance the 1e-13 row relies on, so
         // group 48 is written and keeps its five decimals.
         e.linetype_scale = 1.00001;
         e.line_weight = LineWeight::by_default();
       },
       {"5|40", "330|1F", "100|AcDbEntity", "8|0", "48|1.00001", "370|-3"}},
      {"line weight group from AC1015 on",
       DwgVersion::AC1015,
       [](CadEntityCommon& e) { e.line_weight = LineWeight::of(25); },
       {"5|40", "330|1F", "100|AcDbEntity", "8|0", "370|25"}},
      {"no line weight group before AC1015",
       DwgVersion::AC1014,
       [](CadEntityCommon& e) { e.line_weight = LineWeight::of(25); },
       {"5|40", "330|1F", "100|AcDbEntity", "8|0"}},
      {"transparency by block, and a line weight value",
       DwgVersion::AC1018,
       [](CadEntityCommon& e) {
         // Group 440 carries a kind in its high byte: by-block is 16777216, which is 0x01000000,
         // and a stored value starts from 33554432, which is 0x02000000. The line weight is set
         // last here yet written first, since the order of groups does not follow the order of the
         // assignments.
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
         // The full style has the larger handle, so output sorted by handle would give 50 before
         // 52 and fail. The zero in the middle slot is skipped without ending the list.
         e.set_full_visual_style(0x52);
         e.set_face_visual_style(0);
         e.set_edge_visual_style(0x50);
       },
       {"5|40", "330|1F", "100|AcDbEntity", "8|0", "348|52", "348|50"},
       0x1F,
       {0x1F, 0x50, 0x52}},
  };
  // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the text in what
  // names the row that failed.
  for (const CommonCase& c : cases) EXPECT_EQ(common_groups_of(c), c.expected) << c.what;
}

// Proxy graphics of 300 bytes: the length, then pieces of 127, 127 and 46 bytes.
TEST(CommonEntityGroups, ProxyGraphicsInPiecesOf127Bytes) {
  CadEntityCommon common;
  common.handle = 0x40;
  std::vector<std::uint8_t> bytes(300);
  // The cast wraps at 256, so byte 255 is FF and byte 256 is 00 again. Neighbouring bytes differ,
  // which makes a piece that starts one byte early or late visible.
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
  // The length is written once for the whole data, not per piece. At AC1018 it goes under 92; the
  // table above has the 160 form of AC1024.
  EXPECT_EQ(lengths, (std::vector<std::string>{"92|300"}));
  ASSERT_EQ(pieces.size(), 3u);
  // Four characters for "310|" and two hex digits per byte: 4 + 254 = 258 for a full piece and 4 +
  // 92 = 96 for the last one of 46 bytes.
  EXPECT_EQ(pieces[0].size(), 4 + 2 * 127u);
  EXPECT_EQ(pieces[1].size(), 4 + 2 * 127u);
  EXPECT_EQ(pieces[2].size(), 4 + 2 * 46u);
  // The second piece starts at byte 127, hex 7F, and goes on with 80, so nothing is lost or
  // repeated at the cut.
  EXPECT_TRUE(pieces[1].starts_with("310|7F80")) << pieces[1];
}

// Every optional group at once keeps the block's order.
TEST(CommonEntityGroups, AllOptionalGroupsInTheirOrder) {
  // The expected member stays empty because the list needs a computed colour index and is built
  // below. No exported set is given, so visual style 0x50 passes the filter.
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
        // Value 0 is written as 33554687, which is 0x020000FF, while 255 in the table gives a low
        // byte of 0: the low byte is 255 minus the stored value.
        e.transparency = CadTransparency::value(0);
        e.set_proxy_graphics(std::vector<std::uint8_t>{0xFF});
        e.set_full_visual_style(0x50);
      },
      {}};
  // The nearest index is taken from the conversion function, so this test fixes the place of group
  // 62 and not the index itself. The true colour next to it is fixed: 10 x 65536 + 20 x 256 + 30 =
  // 660510.
  const std::int16_t nearest = cad_color_to_number(CadColor::rgb(10, 20, 30));
  const std::vector<std::string> expected = {
      "5|40",  "330|1F", "100|AcDbEntity", "8|WALLS", "160|1", "310|FF", "6|DASHED",
      "62|" + std::to_string(nearest), "420|660510", "430|B$C", "48|2.0", "370|50", "60|1", "440|33554687",
      "348|50"};
  EXPECT_EQ(common_groups_of(all), expected);
}

// Extended data: nothing for an empty list, a lone 1001 for an application
// without items, and each item kind under its own group codes.
TEST(ExtendedDataGroups, EmptyListsAndEveryItemKind) {
  {
    Fixture f;
    write_xdata_records(f.context, {});
    EXPECT_TRUE(f.groups().empty());
  }
  {
    Fixture f;
    write_xdata_records(f.context, {ExtendedDataRecord("APP")});
    EXPECT_EQ(f.groups(), (std::vector<std::string>{"1001|APP"}));
  }
  using Kind = ExtendedDataItem::Kind;
  Fixture f;
  write_xdata_records(
      f.context,
      {ExtendedDataRecord("APP",
                          {ExtendedDataItem::string("s"), ExtendedDataItem::open_brace(),
                           ExtendedDataItem::layer_name("L"), ExtendedDataItem::binary({0x0A, 0xBC}),
                           ExtendedDataItem::handle_value(0x2AF), ExtendedDataItem::point_value({1, 2, 3}),
                           ExtendedDataItem::point_of(Kind::WorldPosition, {4, 5, 6}),
                           ExtendedDataItem::point_of(Kind::WorldDisplacement, {7, 8, 9}),
                           ExtendedDataItem::point_of(Kind::WorldDirection, {0, 0, 1}),
                           ExtendedDataItem::real_value(1.5), ExtendedDataItem::real_of(Kind::Distance, 2.5),
                           ExtendedDataItem::real_of(Kind::ScaleFactor, 3.5), ExtendedDataItem::int16(-7),
                           ExtendedDataItem::int32(70000), ExtendedDataItem::close_brace()}),
       ExtendedDataRecord("SECOND", {ExtendedDataItem::string("a\r\nb")})});
  // A point becomes three groups whose codes step by ten, such as 1011, 1021 and 1031. Handles and
  // binary data are hex, braces go under 1002, and a CRLF inside a string becomes one paragraph
  // mark.
  const std::vector<std::string> expected = {
      "1001|APP",    "1000|s",      "1002|{",      "1003|L",      "1004|0ABC",   "1005|2AF",
      "1010|1.0",    "1020|2.0",    "1030|3.0",    "1011|4.0",    "1021|5.0",    "1031|6.0",
      "1012|7.0",    "1022|8.0",    "1032|9.0",    "1013|0.0",    "1023|0.0",    "1033|1.0",
      "1040|1.5",    "1041|2.5",    "1042|3.5",    "1070|-7",     "1071|70000",  "1002|}",
      "1001|SECOND", "1000|a\\Pb"};
  EXPECT_EQ(f.groups(), expected);

  // Binary extended data is not cut the way proxy graphics are: 300 bytes stay in one 1004 group
  // of 600 hex digits.
  Fixture wide;
  write_xdata_records(wide.context,
                      {ExtendedDataRecord("APP", {ExtendedDataItem::binary(std::vector<std::uint8_t>(300, 0xAB))})});
  std::string hex;
  for (int i = 0; i < 300; ++i) hex += "AB";
  EXPECT_EQ(wide.groups(), (std::vector<std::string>{"1001|APP", "1004|" + hex}));
}

// The extended-object header: reactors before the extension dictionary, both
// written as stored, and the subclass marker only when given.
TEST(ExtendedObjectHeader, GroupOrderAndOptionalBlocks) {
  ObjectCommonRx common;
  common.handle = 0x5A;
  common.owner = 0x0C;
  {
    Fixture f;
    // The exported set lacks the owner and, in the second half, the reactors and the dictionary.
    // They are expected all the same, because this header function receives the writer and not the
    // context that holds the filter.
    f.context.exported_handles = {0x5A};
    write_extended_object_header(f.writer, common, "THING", "");
    EXPECT_EQ(f.groups(), (std::vector<std::string>{"0|THING", "5|5A", "330|C"}));
  }
  // Descending order on purpose: a header that sorted its reactors would write 330|20 first.
  common.reactors = {0x21, 0x20};
  common.extension_dictionary = 0x30;
  Fixture f;
  f.context.exported_handles = {0x5A};
  write_extended_object_header(f.writer, common, "THING", "AcDbThing");
  EXPECT_EQ(f.groups(), (std::vector<std::string>{"0|THING", "5|5A", "102|{ACAD_REACTORS", "330|21", "330|20",
                                                  "102|}", "102|{ACAD_XDICTIONARY", "360|30", "102|}", "330|C",
                                                  "100|AcDbThing"}));
}

// Line-break helpers against the text group writer, and the export filter of
// an empty exported set.
TEST(SectionWriterContext, LineBreakHelpersAndInitialState) {
  const std::string text = "a\r\nb";
  // This helper replaces the two bytes of a CRLF one by one and so gives two paragraph marks. The
  // text group writer tested a few lines below gives a single mark for the pair, so the helpers
  // are not interchangeable.
  EXPECT_EQ(replace_line_breaks(text), "a\\P\\Pb");
  EXPECT_EQ(replace_crlf("a\r\nb\rc\nd"), "a\\Pb\rc\nd");
  EXPECT_EQ(replace_byte_with_paragraph("a\rb\r", '\r'), "a\\Pb\\P");
  Fixture f;
  f.writer.write_string(1, "a\r\nb\rc\nd");
  EXPECT_EQ(f.groups(), (std::vector<std::string>{"1|a\\Pb\\Pc\\Pd"}));

  TextWriter writer;
  SectionWriterContext context(writer, 0x10, 0x20);
  EXPECT_EQ(context.next_handle, 0x10u);
  EXPECT_EQ(context.handle_limit, 0x20u);
  EXPECT_FALSE(context.loft_appid_handle.has_value());
  EXPECT_EQ(context.source_version, 255);
  EXPECT_EQ(context.source_maintenance_version, 0);
  EXPECT_FALSE(context.paper_space);
  EXPECT_EQ(context.version, DwgVersion::AC1024);
  // The bitwise OR of the five handles is 0 exactly when each of them is 0, so one check covers
  // them.
  EXPECT_EQ(context.bylayer_linetype | context.byblock_linetype | context.model_space_record |
                context.root_dictionary | context.normal_plot_style,
            0u);
  // An empty set lets any handle through. Adding the first handle turns the set into a strict
  // filter, and 0x1234 no longer passes.
  EXPECT_TRUE(context.passes_export_filter(0x1234));
  context.exported_handles = {0x1};
  EXPECT_FALSE(context.passes_export_filter(0x1234));
  EXPECT_TRUE(context.passes_export_filter(0x1));
}

// A record's reactors: the non-zero handles of its list, in order, that are
// written; all of them while no handle set is given; none without a list.
TEST(SectionWriterContext, ReactorHandlesOfARecord) {
  TextWriter writer;
  SectionWriterContext context(writer, 0x10, 0x20);
  const std::unordered_map<std::uint64_t, std::vector<std::uint64_t>> lists = {{0x5, {0x7, 0, 0x9, 0x8}}};
  EXPECT_EQ(collect_reactor_handles(0x5, lists, context), (std::vector<std::uint64_t>{0x7, 0x9, 0x8}));
  EXPECT_TRUE(collect_reactor_handles(0x6, lists, context).empty());
  // The set is unordered, and the result follows the stored list: 0x9 drops out and 0x7 stays
  // ahead of 0x8.
  context.exported_handles = {0x8, 0x7};
  EXPECT_EQ(collect_reactor_handles(0x5, lists, context), (std::vector<std::uint64_t>{0x7, 0x8}));
}

}  // namespace
}  // namespace kestrand
