// The multileader context block: the block transform (group 47) and the
// breaks of each leader line, from a DWG record through the decoder to the
// written groups.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "io/dwg/object_decoders.h"
#include "writer_test_support.h"

namespace kestrand {
namespace {

using writer_test::Fixture;

// The groups of the first LEADER_LINE block, without its opening group.
std::vector<std::string> leader_line_groups(const std::vector<std::string>& groups) {
  std::vector<std::string> out;
  bool inside = false;
  for (const std::string& g : groups) {
    if (g == "304|LEADER_LINE{") {
      inside = true;
      continue;
    }
    if (inside && g == "305|}") break;
    if (inside) out.push_back(g);
  }
  return out;
}

std::vector<std::string> values_of(const std::vector<std::string>& groups, const std::string& code) {
  std::vector<std::string> out;
  for (const std::string& g : groups) {
    if (g.starts_with(code + "|")) out.push_back(g.substr(code.size() + 1));
  }
  return out;
}

MLeaderBreakPair pair_at(double x) { return {x, 0.0, 0.0, x + 1.0, 0.0, 0.0}; }

// A read context whose line has break groups of segments 2 (one pair) and
// 5 (two pairs) and whose block has a transform of its own.
MultiLeaderContext decoded_context() {
  MLeaderContextData record;
  record.has_block = true;
  record.block.transform = {2, 0, 0, 10, 0, 2, 0, 20, 0, 0, 1, 0, 0, 0, 0, 1};
  MLeaderRoot root;
  MLeaderLine line;
  line.vertices = {Vector3{0, 0, 0}, Vector3{10, 0, 0}};
  line.breaks = {{2, {pair_at(1)}}, {5, {pair_at(3), pair_at(6)}}};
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
    MultiLeaderContext context;
    MultiLeaderRoot root;
    MultiLeaderLine line;
    line.breaks = c.breaks;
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

// Colours go out as raw 32-bit values: the method in the top byte, written
// as a signed number.
TEST(MleaderContextWriter, RawColourValues) {
  const struct {
    CadColor color;
    const char* value;
  } cases[] = {
      {CadColor::by_layer(), "-1073741824"},       // 0xC0000000
      {CadColor::by_block(), "-1056964608"},       // 0xC1000000
      {CadColor::special(), "-939524096"},         // 0xC8000000
      {CadColor::index(5), "-1023410171"},         // 0xC3000005
      {CadColor::rgb(1, 2, 3), "-1040121341"},     // 0xC2010203
      {CadColor::rgb(255, 255, 255), "-1023410177"},  // 0xC2FFFFFF
  };
  for (const auto& c : cases) {
    Fixture f(DwgVersion::AC1027);
    write_raw_color(f.writer, 92, c.color);
    EXPECT_EQ(f.groups(), (std::vector<std::string>{std::string("92|") + c.value})) << c.value;
  }
}

// The text content in its order, the word-break flag only from AC1027 on, a
// long label as one group, and a leader line's default line weight and
// by-block colour.
TEST(MleaderContextWriter, TextContentLineWeightAndColourOfALine) {
  MultiLeaderContext context;
  context.has_text = true;
  context.text = std::string(300, 'x');
  context.text_style_handle = 0x2A;
  context.column_sizes = {1.5, 2.5};
  MultiLeaderRoot root;
  MultiLeaderLine line;
  line.line_weight = LineWeight::by_default();
  line.line_color = CadColor::by_block();
  root.lines.push_back(line);
  context.roots.push_back(root);

  const auto codes_between = [](const std::vector<std::string>& groups, const std::string& from,
                                const std::string& to) {
    std::vector<std::string> out;
    bool inside = false;
    for (const std::string& g : groups) {
      const std::string code = g.substr(0, g.find('|'));
      if (code == from) inside = true;
      if (inside) out.push_back(code);
      if (inside && code == to) break;
    }
    return out;
  };
  Fixture f27(DwgVersion::AC1027);
  write_mleader_context_block(f27.writer, DwgVersion::AC1027, context, 9, 9, false);
  const std::vector<std::string> groups = f27.groups();
  EXPECT_EQ(codes_between(groups, "290", "296"),
            (std::vector<std::string>{"290", "304", "11",  "21",  "31",  "340", "12",  "22",  "32",  "13",  "23",
                                      "33",  "42",  "43",  "44",  "45",  "170", "90",  "171", "172", "91",  "141",
                                      "92",  "291", "292", "173", "293", "142", "143", "294", "144", "144", "295",
                                      "296"}));
  EXPECT_EQ(std::count(groups.begin(), groups.end(), "304|" + std::string(300, 'x')), 1);
  const std::vector<std::string> leader_line = leader_line_groups(groups);
  EXPECT_EQ(values_of(leader_line, "171"), (std::vector<std::string>{"-3"}));
  EXPECT_EQ(values_of(leader_line, "92"), (std::vector<std::string>{"-1056964608"}));

  Fixture f24(DwgVersion::AC1024);
  write_mleader_context_block(f24.writer, DwgVersion::AC1024, context, 9, 9, false);
  EXPECT_EQ(values_of(f24.groups(), "295"), std::vector<std::string>{});
}

}  // namespace
}  // namespace kestrand
