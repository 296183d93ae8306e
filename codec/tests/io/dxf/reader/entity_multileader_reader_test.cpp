// The MULTILEADER reader and its context data, from short hand-written DXF
// fragments.
#include <gtest/gtest.h>

#include <vector>

#include "io/dxf/reader/section_reader/entity_mleader_context.h"
#include "io/dxf/reader/section_reader/entity_readers.h"
#include "reader_entity_test_support.h"

namespace kestrand {
namespace {

using reader_test::GroupPair;
using reader_test::PairSource;

MultiLeader read_leader(const std::vector<GroupPair>& pairs) {
  PairSource source(pairs);
  return reader_test::read_ok(read_multileader_entity(source.stream()));
}

MultiLeaderContext read_context(const std::vector<GroupPair>& pairs) {
  PairSource source(pairs);
  MultiLeaderContext context = new_multileader().context;
  EXPECT_TRUE(read_mleader_context_data(source.stream(), context).ok());
  return context;
}

TEST(EntityMultiLeaderReader, BlockAttributes) {
  const MultiLeader m = read_leader({{100, "AcDbEntity"},
                                     {330, "5"},
                                     {100, "AcDbMLeader"},
                                     {44, "2.0"},
                                     {330, "1A"},
                                     {177, "2"},
                                     {44, "3.5"},
                                     {302, "Tag"},
                                     {330, "1B"},
                                     {330, "1C"}});
  EXPECT_EQ(m.common.owner_handle, 5u) << "330 under AcDbEntity is the owner";
  ASSERT_EQ(m.block_attributes.size(), 3u);
  EXPECT_EQ(m.block_attributes[0].attdef_handle, 0x1Au);
  EXPECT_EQ(m.block_attributes[0].text, "Tag");
  EXPECT_EQ(m.block_attributes[0].width, 3.5);
  EXPECT_EQ(m.block_attributes[0].index, 2);
  EXPECT_EQ(m.block_attributes[1].attdef_handle, 0x1Bu);
  EXPECT_EQ(m.block_attributes[1].text, "");
  EXPECT_EQ(m.block_attributes[2].attdef_handle, 0x1Cu) << "the open attribute is kept at the end";
}

TEST(EntityMultiLeaderReader, EntityGroups) {
  const MultiLeader m = read_leader({{345, "2E"},
                                     {94, "0"},
                                     {345, " 2F"},
                                     {342, "0"},
                                     {340, "0"},
                                     {343, " 3A"},
                                     {173, "11"},
                                     {95, "9"},
                                     {170, "5"},
                                     {91, "-1056964608"},  // 0xC1000000: ByBlock
                                     {290, "0"},
                                     {10, "2.0"},
                                     {179, "3"},
                                     {272, "7"},
                                     {45, "4.0"},
                                     {300, "CONTEXT_DAT"}});
  ASSERT_EQ(m.arrowhead_overrides.size(), 1u) << "345 before any 94 is dropped";
  EXPECT_EQ(m.arrowhead_overrides[0].index, 0);
  EXPECT_EQ(m.arrowhead_overrides[0].handle, 0x2Fu) << "345 is trimmed";
  EXPECT_FALSE(m.arrowhead_handle);
  EXPECT_EQ(m.style_handle, 0u) << "340 keeps the handle 0";
  EXPECT_FALSE(m.text_style_handle) << "343 is not trimmed";
  EXPECT_EQ(m.text_left_attachment, 2);
  EXPECT_EQ(m.text_right_attachment, 9);
  EXPECT_EQ(m.leader_line_type, 1);
  EXPECT_EQ(m.leader_line_color, CadColor::by_block());
  EXPECT_FALSE(m.landing_enabled);
  EXPECT_EQ(m.block_scale, (Vector3{1.0, 1.0, 1.0})) << "10 alone is no point";
  EXPECT_EQ(m.text_attachment_point, 3);
  EXPECT_EQ(m.text_bottom_attachment, 7);
  EXPECT_EQ(m.scale_factor, 4.0) << "the entity's own 45, not the context's scale";
  EXPECT_EQ(m.context.roots.size(), 0u) << "an 11-character CONTEXT_DAT opens no context";

  const MultiLeader scaled = read_leader({{10, "2.0"}, {20, "3.0"}});
  EXPECT_EQ(scaled.block_scale, (Vector3{2.0, 3.0, 0.0}));
}

// Each of the switches 290 to 295 lands in its own field and no other.
TEST(EntityMultiLeaderReader, SwitchGroupsEachSetTheirOwnField) {
  constexpr bool MultiLeader::*kSwitches[] = {&MultiLeader::landing_enabled,          &MultiLeader::dogleg_enabled,
                                             &MultiLeader::text_frame,               &MultiLeader::annotative_scale_enabled,
                                             &MultiLeader::text_direction_negative,  &MultiLeader::extend_leader_to_text};
  for (int on = 0; on < 6; ++on) {
    SCOPED_TRACE(290 + on);
    std::vector<GroupPair> pairs;
    for (int code = 0; code < 6; ++code) pairs.push_back({290 + code, code == on ? "1" : "0"});
    const MultiLeader m = read_leader(pairs);
    for (int field = 0; field < 6; ++field) EXPECT_EQ(m.*kSwitches[field], field == on) << "field " << field;
  }
}

TEST(EntityMultiLeaderReader, ProxyGraphics) {
  const MultiLeader m = read_leader({{100, "AcDbEntity"}, {92, "2"}, {310, "A1B2C3"}, {100, "AcDbMLeader"},
                                     {92, "-1040187392"}});  // 0xC2000000 | 0: true colour black
  ASSERT_TRUE(m.common.proxy_graphics());
  EXPECT_EQ(*m.common.proxy_graphics(), (std::vector<std::uint8_t>{0xA1, 0xB2}));
  EXPECT_EQ(m.text_color, CadColor::rgb(0, 0, 0));
}

TEST(EntityMultiLeaderReader, ContextWithRootAndLine) {
  const MultiLeader m = read_leader({{300, "CONTEXT_DATA{"},
                                     {40, "2.0"},
                                     {10, "7.0"},
                                     {20, "8.0"},
                                     {90, "-1040154624"},  // 0xC2 then 0, 128, 0
                                     {302, "LEADER{"},
                                     {10, "1.0"},
                                     {20, "2.0"},
                                     {301, "}"},
                                     {304, "LEADER_LINE{"},
                                     {20, "9.0"},
                                     {10, "0.0"},
                                     {20, "0.0"},
                                     {10, "5.0"},
                                     {20, "5.0"},
                                     {305, "}"},
                                     {304, "LEADER_LINE{"},
                                     {305, "}"},
                                     {303, "}"},
                                     {301, "}"},
                                     {340, "4D"}});
  const MultiLeaderContext& c = m.context;
  EXPECT_EQ(c.content_scale, 2.0);
  EXPECT_EQ(c.content_base_point, (Vector3{7.0, 8.0, 0.0}));
  EXPECT_EQ(c.text_color, CadColor::rgb(0, 128, 0));
  ASSERT_EQ(c.roots.size(), 1u);
  EXPECT_EQ(c.roots[0].connection_point, (Vector3{1.0, 2.0, 0.0}));
  EXPECT_EQ(c.roots[0].dogleg_length, 0.36);
  ASSERT_EQ(c.roots[0].lines.size(), 2u);
  EXPECT_EQ(c.roots[0].lines[0].vertices, (std::vector<Vector3>{{0, 0, 0}, {5, 5, 0}}));
  EXPECT_EQ(c.roots[0].lines[0].line_index, 0);
  EXPECT_EQ(c.roots[0].lines[1].line_index, 1);
  EXPECT_EQ(m.style_handle, 0x4Du) << "the entity goes on after the context";
}

// A leader line's own overrides: the flags decide whether its arrow size and
// arrowhead replace the context's when the leader is drawn.
TEST(EntityMultiLeaderReader, LeaderLineOverrides) {
  const MultiLeaderContext context = read_context({{302, "LEADER{"},
                                                   {304, "LEADER_LINE{"},
                                                   {93, "48"},
                                                   {40, "0.75"},
                                                   {91, "3"},
                                                   {170, "2"},
                                                   {305, "}"},
                                                   {303, "}"},
                                                   {301, "}"}});
  ASSERT_EQ(context.roots.size(), 1u);
  ASSERT_EQ(context.roots[0].lines.size(), 1u);
  const MultiLeaderLine& line = context.roots[0].lines[0];
  EXPECT_EQ(line.override_flags, 48u);
  EXPECT_EQ(line.arrow_size, 0.75);
  EXPECT_EQ(line.line_index, 3);
  EXPECT_EQ(line.leader_type, 2);
}

TEST(EntityMultiLeaderReader, LineBreakGroups) {
  struct Case {
    const char* name;
    std::vector<GroupPair> pairs;
    std::vector<std::pair<std::int32_t, std::uint32_t>> groups;
    std::size_t breaks;
  };
  const std::vector<Case> cases = {
      {"one group of two",
       {{11, "1"}, {21, "1"}, {12, "2"}, {22, "2"}, {11, "3"}, {21, "3"}, {12, "4"}, {22, "4"}},
       {{0, 2}},
       2},
      {"two numbered groups",
       {{90, "3"}, {11, "1"}, {21, "1"}, {12, "2"}, {22, "2"}, {90, "4"}, {11, "5"}, {21, "5"}, {12, "6"}, {22, "6"}},
       {{3, 1}, {4, 1}},
       2},
      {"an end with only X drops the break", {{11, "1"}, {21, "1"}, {12, "2"}}, {{0, 0}}, 0},
  };
  for (const Case& c : cases) {
    std::vector<GroupPair> pairs{{302, "LEADER{"}, {304, "LEADER_LINE{"}};
    pairs.insert(pairs.end(), c.pairs.begin(), c.pairs.end());
    pairs.insert(pairs.end(), {{305, "}"}, {303, "}"}, {301, "}"}});
    const MultiLeaderContext context = read_context(pairs);
    ASSERT_EQ(context.roots.size(), 1u) << c.name;
    ASSERT_EQ(context.roots[0].lines.size(), 1u) << c.name;
    const MultiLeaderLine& line = context.roots[0].lines[0];
    EXPECT_EQ(line.break_groups, c.groups) << c.name;
    EXPECT_EQ(line.breaks.size(), c.breaks) << c.name;
    EXPECT_EQ(line.break_segment, c.groups.front().first) << c.name;
  }
}

TEST(EntityMultiLeaderReader, ContextMarkersAndLimits) {
  std::vector<GroupPair> pairs;
  for (int i = 0; i < 17; ++i) pairs.push_back({47, std::to_string(i) + ".0"});
  pairs.insert(pairs.end(), {{304, "LEADER_LINE{"}, {41, "0.5"}, {303, "}"}, {305, "}"}, {302, "LEADERX"},
                             {302, "LEADER{"}, {302, "LEADER{"}, {10, "3"}, {20, "4"}, {303, "}"}, {301, "}"}});
  const MultiLeaderContext context = read_context(pairs);
  ASSERT_TRUE(context.block_transform);
  EXPECT_EQ((*context.block_transform)[15], 15.0) << "the seventeenth 47 is dropped";
  EXPECT_EQ(context.text, "LEADER_LINE{") << "a line marker at context level is the text";
  EXPECT_EQ(context.text_height, 0.5);
  ASSERT_EQ(context.roots.size(), 1u) << "LEADERX opens a root: only the word LEADER is checked";
  EXPECT_EQ(context.roots[0].connection_point, (Vector3{3.0, 4.0, 0.0})) << "a nested LEADER{ is dropped";
}

TEST(EntityMultiLeaderReader, ARecordPairClosesEveryLevel) {
  PairSource source(reader_test::dxf_text({{300, "CONTEXT_DATA{"},
                                           {302, "LEADER{"},
                                           {304, "LEADER_LINE{"},
                                           {10, "1"},
                                           {0, "LINE"}}));
  const MultiLeader m = reader_test::read_ok(read_multileader_entity(source.stream()));
  ASSERT_EQ(m.context.roots.size(), 1u);
  ASSERT_EQ(m.context.roots[0].lines.size(), 1u);
  EXPECT_EQ(m.context.roots[0].lines[0].vertices.size(), 1u);
  const std::optional<DxfPair> next = source.next();
  ASSERT_TRUE(next);
  EXPECT_EQ(next->text, "LINE");

  PairSource broken(reader_test::dxf_text({{300, "CONTEXT_DATA{"}, {302, "LEADER{"}}) + reader_test::kBrokenPair);
  EXPECT_FALSE(read_multileader_entity(broken.stream()).ok());
}

}  // namespace
}  // namespace kestrand
