// The multileader context block: the block transform (group 47) and the
// breaks of each leader line, from a DWG record through the decoder to the
// written groups.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "io/dwg/object_decoders.h"
#include "writer_test_support.h"

namespace kestrand {
namespace {

using writer_test::Fixture;

// The groups of the first LEADER_LINE block, without its opening group.
std::vector<std::string> leader_line_groups(const std::vector<std::string>& groups) {
  // Collection stops for good at the first closing group, so later LEADER_LINE blocks are ignored.
  // Without any such block the result is empty, which is why a caller that depends on the content
  // asserts that it is not empty.
  std::vector<std::string> out;
  bool inside = false;
  for (const std::string& g : groups) {
    // The whole group is compared, not just its code, because 304 also carries the text label: a
    // context with the text "Note" writes "304|Note" well before its first leader line.
    if (g == "304|LEADER_LINE{") {
      inside = true;
      continue;
    }
    if (inside && g == "305|}") break;
    if (inside) out.push_back(g);
  }
  return out;
}

// The bar is part of the prefix, so asking for "11" takes "11|1.0" but not "110|1.0". The values
// come back in output order without code and bar ("90|2" gives "2"), and a code that does not
// occur gives an empty list.
std::vector<std::string> values_of(const std::vector<std::string>& groups, const std::string& code) {
  std::vector<std::string> out;
  for (const std::string& g : groups) {
    if (g.starts_with(code + "|")) out.push_back(g.substr(code.size() + 1));
  }
  return out;
}

// The six numbers are the start point followed by the end point: pair_at(3) runs from (3, 0, 0) to
// (4, 0, 0). The writer puts starts under 11 and ends under 12, so each pair shows up as x and x +
// 1.
MLeaderBreakPair pair_at(double x) { return {x, 0.0, 0.0, x + 1.0, 0.0, 0.0}; }

// A read context whose line has break groups of segments 2 (one pair) and
// 5 (two pairs) and whose block has a transform of its own.
MultiLeaderContext decoded_context() {
  // The record goes through copy_multileader_context instead of a MultiLeaderContext being filled
  // by hand, so the tests that use this helper cover the conversion together with the writer.
  MLeaderContextData record;
  record.has_block = true;
  // The offsets 10 and 20 sit at positions 3 and 7 of the sixteen values. A transposed matrix
  // would carry them at positions 12 and 13, so the order check on group 47 would notice it.
  record.block.transform = {2, 0, 0, 10, 0, 2, 0, 20, 0, 0, 1, 0, 0, 0, 0, 1};
  MLeaderRoot root;
  MLeaderLine line;
  line.vertices = {Vector3{0, 0, 0}, Vector3{10, 0, 0}};
  line.breaks = {{2, {pair_at(1)}}, {5, {pair_at(3), pair_at(6)}}};
  // The count, the first segment and the first pair list repeat what the break groups above
  // already say. A conversion that added them to the groups would write the pair starting at 1
  // twice, and the test expects 1.0, 3.0 and 6.0 once each.
  line.break_count = 2;
  line.first_break_segment = 2;
  line.first_break_pairs = {pair_at(1)};
  line.line_index = 7;
  root.lines.push_back(line);
  record.roots.push_back(root);
  MultiLeaderContext context;
  copy_multileader_context(record, context);
  return context;
}

TEST(MleaderContextWriter, BreakGroupsKeepTheirSegmentIndexAndPairsOnce) {
  Fixture f(DwgVersion::AC1027);
  write_mleader_context_block(f.writer, DwgVersion::AC1027, decoded_context(), 9, 9, false);
  const std::vector<std::string> line = leader_line_groups(f.groups());
  EXPECT_EQ(values_of(line, "90"), (std::vector<std::string>{"2", "5"}));
  EXPECT_EQ(values_of(line, "11"), (std::vector<std::string>{"1.0", "3.0", "6.0"}));
  EXPECT_EQ(values_of(line, "12"), (std::vector<std::string>{"2.0", "4.0", "7.0"}));
  EXPECT_EQ(values_of(line, "91"), (std::vector<std::string>{"7"}));
  // Each segment index comes before its own pairs only: one pair after 2, two after 5.
  std::vector<std::string> order;
  // Only the x groups 11 and 12 are kept next to 90. The y and z groups of the points are left
  // out, so the expected list shows just how segment indexes and pairs interleave.
  for (const std::string& g : line) {
    if (g.starts_with("90|") || g.starts_with("11|") || g.starts_with("12|")) order.push_back(g);
  }
  EXPECT_EQ(order, (std::vector<std::string>{"90|2", "11|1.0", "12|2.0", "90|5", "11|3.0", "12|4.0", "11|6.0",
                                             "12|7.0"}));
}

TEST(MleaderContextWriter, BlockTransformInStoredOrder) {
  Fixture f(DwgVersion::AC1027);
  write_mleader_context_block(f.writer, DwgVersion::AC1027, decoded_context(), 9, 9, false);
  EXPECT_EQ(values_of(f.groups(), "47"),
            (std::vector<std::string>{"2.0", "0.0", "0.0", "10.0", "0.0", "2.0", "0.0", "20.0", "0.0", "0.0", "1.0",
                                      "0.0", "0.0", "0.0", "0.0", "1.0"}));
}

// A line without break groups writes its single list under its own segment
// index; a line without breaks goes from its vertices straight to 91.
TEST(MleaderContextWriter, SingleBreakListAndNoBreaks) {
  const struct {
    const char* what;
    std::vector<PointPair> breaks;
    std::vector<std::string> expected;
  } cases[] = {
      {"one list", {PointPair{Vector3{1, 0, 0}, Vector3{2, 0, 0}}}, {"90|3", "11|1.0", "21|0.0", "31|0.0", "12|2.0", "22|0.0", "32|0.0"}},
      {"no breaks", {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The line gets no vertices, so its block begins directly with the break groups. Everything
    // before "91|4" is then exactly the break output that the case expects.
    MultiLeaderContext context;
    MultiLeaderRoot root;
    MultiLeaderLine line;
    line.breaks = c.breaks;
    // The segment index is set in both cases. With an empty break list it must not produce a 90
    // group of its own, so the second case expects nothing before 91.
    line.break_segment = 3;
    line.line_index = 4;
    root.lines.push_back(line);
    context.roots.push_back(root);
    Fixture f(DwgVersion::AC1027);
    write_mleader_context_block(f.writer, DwgVersion::AC1027, context, 9, 9, false);
    std::vector<std::string> groups = leader_line_groups(f.groups());
    ASSERT_FALSE(groups.empty());
    const auto at = std::find(groups.begin(), groups.end(), "91|4");
    ASSERT_NE(at, groups.end());
    EXPECT_EQ(std::vector<std::string>(groups.begin(), at), c.expected);
  }
}

// The text content in its fixed order, with its colours as raw colour values;
// a label longer than 250 bytes stays one 304 group; 295 only from AC1027.
TEST(MleaderContextWriter, TextContentInOrderWithRawColours) {
  MultiLeaderContext context;
  context.has_text = true;
  context.text = std::string(300, 'x');
  context.text_style_handle = 0x2C;
  context.text_color = CadColor::index(5);
  context.background_color = CadColor::rgb(1, 2, 3);
  context.column_sizes = {2.5, 3.5};
  // The text content is cut out between the has-text flag "290|1" and the has-block flag "296|0".
  // The context has no leader roots, whose blocks also use group 290, and no block, so both marks
  // are unambiguous here.
  const auto text_groups = [&context](DwgVersion version) {
    Fixture f(version);
    write_mleader_context_block(f.writer, version, context, 0, 0, false);
    const std::vector<std::string> g = f.groups();
    const auto from = std::find(g.begin(), g.end(), "290|1");
    const auto to = std::find(g.begin(), g.end(), "296|0");
    EXPECT_TRUE(from != g.end() && to != g.end());
    std::vector<std::string> codes;
    for (auto it = from + 1; it < to; ++it) codes.push_back(it->substr(0, it->find('|')));
    return std::pair{codes, std::vector<std::string>(from + 1, to)};
  };
  const auto [codes, groups] = text_groups(DwgVersion::AC1027);
  EXPECT_EQ(codes, (std::vector<std::string>{"304", "11",  "21",  "31",  "340", "12",  "22",  "32",  "13",  "23",
                                             "33",  "42",  "43",  "44",  "45",  "170", "90",  "171", "172", "91",
                                             "141", "92",  "291", "292", "173", "293", "142", "143", "294", "144",
                                             "144", "295"}));
  EXPECT_EQ(groups[0], "304|" + std::string(300, 'x'));
  // An indexed colour is the index in the low byte under the top byte 0xC3. Group 90 is a signed
  // 32-bit value, so 0xC3000005 is written as -1023410171; the cast reproduces that sign change.
  EXPECT_EQ(values_of(groups, "90"), (std::vector<std::string>{std::to_string(static_cast<std::int32_t>(0xC3000005u))}));
  EXPECT_EQ(values_of(groups, "91"), (std::vector<std::string>{std::to_string(static_cast<std::int32_t>(0xC2010203u))}));
  EXPECT_EQ(text_groups(DwgVersion::AC1024).first.back(), "144");
}

// From the has-block flag to the closing group: the block content (the
// identity transform when none was read), the plane, and a LEADER block with
// its breaks pair after pair, one LEADER_LINE and the release-gated 271 to 273.
TEST(MleaderContextWriter, BlockContentPlaneAndLeaderBlocksInOrder) {
  MultiLeaderContext context;
  context.has_block = true;
  context.block_handle = 0x2A;
  context.block_location = {5, 6, 0};
  context.block_scale = {2, 2, 1};
  context.block_rotation = 0.5;
  context.block_color = CadColor::index(3);
  context.plane_origin = {1, 2, 0};
  context.plane_normal_reversed = true;
  MultiLeaderRoot root;
  root.has_last_line_point = true;
  root.connection_point = {3, 4, 0};
  root.dogleg_direction = {1, 0, 0};
  root.branch_index = 2;
  root.breaks = {PointPair{Vector3{7, 0, 0}, Vector3{8, 0, 0}},
                 PointPair{Vector3{9, 0, 0}, Vector3{10, 0, 0}}};
  root.dogleg_length = 0.36;
  root.attachment_direction = 1;
  MultiLeaderLine line;
  line.vertices = {Vector3{3, 4, 0}};
  line.leader_type = 1;
  line.linetype_handle = 0x2B;
  line.arrow_size = 0.25;
  line.arrowhead_handle = 0x2C;
  root.lines.push_back(line);
  context.roots.push_back(root);
  // A point is spread over three codes, each 10 above the last: "110" with 1, 2, 0 gives 110|1.0,
  // 120|2.0 and 130|0.0.
  const auto xyz = [](const std::string& code, const char* x, const char* y, const char* z) {
    const int c = std::stoi(code);
    return std::vector<std::string>{code + "|" + x, std::to_string(c + 10) + "|" + y,
                                    std::to_string(c + 20) + "|" + z};
  };
  std::vector<std::string> expected = {"296|1", "341|2A"};
  const auto add = [&expected](const std::vector<std::string>& groups) {
    expected.insert(expected.end(), groups.begin(), groups.end());
  };
  // The block normal was not set above, so this is its default, the z axis. The plane axes
  // expected under 111 and 112 are defaults in the same way.
  add(xyz("14", "0.0", "0.0", "1.0"));
  add(xyz("15", "5.0", "6.0", "0.0"));
  add(xyz("16", "2.0", "2.0", "1.0"));
  add({"46|0.5", "93|" + std::to_string(static_cast<std::int32_t>(0xC3000003u))});
  // In a 4 x 4 matrix stored as one list the diagonal sits at 0, 5, 10 and 15, the multiples of 5.
  // Those are 1 and the other twelve are 0, the identity written for a context without a
  // transform.
  for (int i = 0; i < 16; ++i) expected.push_back(i % 5 == 0 ? "47|1.0" : "47|0.0");
  add(xyz("110", "1.0", "2.0", "0.0"));
  add(xyz("111", "1.0", "0.0", "0.0"));
  add(xyz("112", "0.0", "1.0", "0.0"));
  add({"297|1", "302|LEADER{", "290|1", "291|0"});
  add(xyz("10", "3.0", "4.0", "0.0"));
  add(xyz("11", "1.0", "0.0", "0.0"));
  add({"90|2"});
  add(xyz("12", "7.0", "0.0", "0.0"));
  add(xyz("13", "8.0", "0.0", "0.0"));
  add(xyz("12", "9.0", "0.0", "0.0"));
  add(xyz("13", "10.0", "0.0", "0.0"));
  add({"40|0.36", "304|LEADER_LINE{"});
  add(xyz("10", "3.0", "4.0", "0.0"));
  // The line's colour and weight were left alone, so they go out as ByLayer: -1073741824 is
  // 0xC0000000 read as signed, and the weight is -1. The line has no breaks, hence no 90 group.
  // 272 and 273 take the two numbers passed to the writer, 5 and 6.
  add({"91|0", "170|1", "92|-1073741824", "340|2B", "171|-1", "40|0.25", "341|2C", "93|0", "305|}", "271|1",
       "303|}", "272|5", "273|6", "301|}"});
  Fixture f(DwgVersion::AC1024);
  write_mleader_context_block(f.writer, DwgVersion::AC1024, context, 5, 6, false);
  const std::vector<std::string> g = f.groups();
  const auto from = std::find(g.begin(), g.end(), "296|1");
  ASSERT_NE(from, g.end());
  EXPECT_EQ(std::vector<std::string>(from, g.end()), expected);

  // AC1018 has none of 271, 272 and 273: the LEADER block closes after its line.
  Fixture old(DwgVersion::AC1018);
  write_mleader_context_block(old.writer, DwgVersion::AC1018, context, 5, 6, false);
  const std::vector<std::string> tail = old.groups();
  ASSERT_GE(tail.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(tail.end() - 3, tail.end()),
            (std::vector<std::string>{"305|}", "303|}", "301|}"}));
}

// Raw colour values by colour method, and a line weight by kind under 171.
TEST(MleaderContextWriter, LeaderLineColourAndWeight) {
  // The top byte tells the colour method: 0xC0 ByLayer, 0xC1 ByBlock, 0xC8 special, 0xC3 index,
  // 0xC2 RGB. For rgb(255, 0, 16) the value is 0xC2FF0010, which is -1023475696 as a signed
  // number.
  const struct {
    CadColor color;
    LineWeight weight;
    const char* raw;
    const char* weight_value;
  } cases[] = {
      {CadColor::by_layer(), LineWeight::by_layer(), "-1073741824", "-1"},
      {CadColor::by_block(), LineWeight::by_block(), "-1056964608", "-2"},
      {CadColor::special(), LineWeight::by_default(), "-939524096", "-3"},
      {CadColor::index(7), LineWeight::of(35), "-1023410169", "35"},
      {CadColor::rgb(255, 0, 16), LineWeight::of(0), "-1023475696", "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.raw);
    MultiLeaderContext context;
    MultiLeaderRoot root;
    MultiLeaderLine line;
    line.line_color = c.color;
    line.line_weight = c.weight;
    root.lines.push_back(line);
    context.roots.push_back(root);
    Fixture f(DwgVersion::AC1027);
    write_mleader_context_block(f.writer, DwgVersion::AC1027, context, 0, 0, false);
    const std::vector<std::string> line_groups = leader_line_groups(f.groups());
    EXPECT_EQ(values_of(line_groups, "92"), (std::vector<std::string>{c.raw}));
    EXPECT_EQ(values_of(line_groups, "171"), (std::vector<std::string>{c.weight_value}));
  }
}

// The whole block with every field holding a value no other field holds, so a
// group written from the wrong field, under the wrong code or out of order
// shows. Flags that can only be 0 or 1 alternate between neighbours.
TEST(MleaderContextWriter, EveryFieldFromItsOwnGroup) {
  // One base fills three neighbouring values, v(2.5) being 2.5, 3.5 and 4.5. The next field
  // therefore starts at 5.5; a base chosen closer would repeat a value and let two swapped fields
  // pass.
  const auto v = [](double base) { return Vector3{base, base + 1.0, base + 2.0}; };
  MultiLeaderContext m;
  m.content_scale = 1.5;
  m.content_base_point = v(2.5);
  m.text_height = 5.5;
  m.arrowhead_size = 6.5;
  m.landing_gap = 7.5;
  m.text_left_attachment = 11;
  m.text_right_attachment = 12;
  m.text_align_type = 13;
  m.block_attachment = 14;
  m.has_text = true;
  m.text = "Note";
  m.text_normal = {0.125, 0.375, 0.625};
  m.text_style_handle = 0x2C;
  m.text_location = v(8.5);
  m.text_direction = {0.25, 0.5, 0.75};
  m.text_rotation = 11.5;
  m.text_width = 12.5;
  m.text_defined_height = 13.5;
  m.line_spacing_factor = 0.875;
  m.line_spacing_style = 2;
  m.text_color = CadColor::index(5);
  m.text_attachment = 15;
  m.flow_direction = 16;
  m.background_color = CadColor::index(6);
  m.background_scale = 14.5;
  m.background_transparency = 31;
  m.background_color_on = true;
  m.background_fill_on = false;
  m.column_type = 17;
  m.column_auto_height = true;
  m.column_width = 15.5;
  m.column_gutter = 16.5;
  m.column_flow_reversed = false;
  m.column_sizes = {17.5, 18.5};
  m.word_break = true;
  m.has_block = true;
  m.block_handle = 0x2A;
  m.block_normal = {0.0625, 0.1875, 0.3125};
  m.block_location = v(19.5);
  m.block_scale = v(22.5);
  m.block_rotation = 25.5;
  m.block_color = CadColor::index(7);
  std::array<double, 16> transform{};
  for (std::size_t i = 0; i < transform.size(); ++i) transform[i] = 100.5 + static_cast<double>(i);
  m.block_transform = transform;
  m.plane_origin = v(26.5);
  m.plane_x_axis = v(29.5);
  m.plane_y_axis = v(32.5);
  m.plane_normal_reversed = true;
  MultiLeaderRoot root;
  root.has_last_line_point = false;
  root.has_dogleg_vector = true;
  root.connection_point = v(35.5);
  root.dogleg_direction = v(38.5);
  root.branch_index = 32;
  root.breaks = {PointPair{v(41.5), v(44.5)}};
  root.dogleg_length = 47.5;
  root.attachment_direction = 18;
  MultiLeaderLine line;
  line.vertices = {v(48.5)};
  line.breaks = {PointPair{v(51.5), v(54.5)}};
  line.break_segment = 34;
  line.line_index = 33;
  line.leader_type = 21;
  line.line_color = CadColor::index(8);
  line.linetype_handle = 0x2B;
  line.line_weight = LineWeight::of(35);
  line.arrow_size = 57.5;
  line.arrowhead_handle = 0x2D;
  // 0x10023 is 65536 + 35, so it is expected as 93|65571; cut to 16 bits it would read 35.
  line.override_flags = 0x10023;  // past 16 bits: 93 is a 32-bit group
  root.lines.push_back(line);
  m.roots.push_back(root);

  std::vector<std::string> expected;
  const auto add = [&expected](std::initializer_list<std::string> groups) {
    expected.insert(expected.end(), groups.begin(), groups.end());
  };
  // std::to_string prints six decimals, so trailing zeros are stripped and one is put back after a
  // bare point: "2.500000" becomes "2.5" and "3.000000" becomes "3.0". The values used here need
  // at most four decimals, so nothing is lost.
  const auto text = [](double value) {
    std::string s = std::to_string(value);
    s.erase(s.find_last_not_of('0') + 1);
    if (s.back() == '.') s += '0';
    return s;
  };
  const auto point = [&expected, &text](int code, double x, double y, double z) {
    expected.push_back(std::to_string(code) + "|" + text(x));
    expected.push_back(std::to_string(code + 10) + "|" + text(y));
    expected.push_back(std::to_string(code + 20) + "|" + text(z));
  };
  const auto at = [&point](int code, double base) { point(code, base, base + 1.0, base + 2.0); };
  const auto raw_index = [](int index) { return std::to_string(static_cast<std::int32_t>(0xC3000000u + index)); };
  add({"300|CONTEXT_DATA{", "40|1.5"});
  at(10, 2.5);
  add({"41|5.5", "140|6.5", "145|7.5", "174|11", "175|12", "176|13", "177|14", "290|1", "304|Note"});
  point(11, 0.125, 0.375, 0.625);
  add({"340|2C"});
  at(12, 8.5);
  point(13, 0.25, 0.5, 0.75);
  add({"42|11.5", "43|12.5", "44|13.5", "45|0.875", "170|2", "90|" + raw_index(5), "171|15", "172|16",
       "91|" + raw_index(6), "141|14.5", "92|31", "291|1", "292|0", "173|17", "293|1", "142|15.5", "143|16.5",
       "294|0", "144|17.5", "144|18.5", "295|1", "296|1", "341|2A"});
  point(14, 0.0625, 0.1875, 0.3125);
  at(15, 19.5);
  at(16, 22.5);
  add({"46|25.5", "93|" + raw_index(7)});
  for (double value : transform) expected.push_back("47|" + text(value));
  at(110, 26.5);
  at(111, 29.5);
  at(112, 32.5);
  add({"297|1", "302|LEADER{", "290|0", "291|1"});
  at(10, 35.5);
  at(11, 38.5);
  add({"90|32"});
  at(12, 41.5);
  at(13, 44.5);
  add({"40|47.5", "304|LEADER_LINE{"});
  at(10, 48.5);
  add({"90|34"});
  at(11, 51.5);
  at(12, 54.5);
  add({"91|33", "170|21", "92|" + raw_index(8), "340|2B", "171|35", "40|57.5", "341|2D", "93|65571", "305|}", "271|18",
       "303|}", "272|19", "273|20", "301|}"});

  // The same expected list serves both settings of the last argument: the entity form and the
  // object form must write this block identically.
  for (const bool entity_form : {false, true}) {
    Fixture f(DwgVersion::AC1027);
    write_mleader_context_block(f.writer, DwgVersion::AC1027, m, 19, 20, entity_form);
    EXPECT_EQ(f.groups(), expected) << (entity_form ? "entity" : "object");
  }
}

}  // namespace
}  // namespace kestrand
