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

// Feeds hand-written pairs to the multileader reader and to its context reader, and checks which
// field each value reaches. With read_leader a whole entity is read; read_context starts inside
// the context, so its pairs leave out the opening 300 and end with the 301 that closes it. The
// same group code means different things in the entity, the context, a root and a line, and the
// markers 300 to 305 move between these levels. Many tests therefore reuse codes across levels.
// Where a value has to prove its field, it differs from the default and from its neighbours.
MultiLeader read_leader(const std::vector<GroupPair>& pairs) {
  PairSource source(pairs);
  return reader_test::read_ok(read_multileader_entity(source.stream()));
}

// The context starts from a new multileader, so groups that a test leaves out keep the defaults a
// real read would give them. EXPECT lets the function return its result after a failed read, in
// which case the context may be only partly filled.
MultiLeaderContext read_context(const std::vector<GroupPair>& pairs) {
  PairSource source(pairs);
  MultiLeaderContext context = new_multileader().context;
  EXPECT_TRUE(read_mleader_context_data(source.stream(), context).ok());
  return context;
}

TEST(EntityMultiLeaderReader, BlockAttributes) {
  // The first 44 comes before any attribute is open, and the attribute ends up with the 3.5 that
  // follows its 330. Under AcDbMLeader a 330 starts a new attribute, so 1B and 1C make two more
  // that have no other groups.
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

// Each 345 is the handle of the arrowhead override its preceding 94 opened,
// so with several overrides every one keeps its own handle.
TEST(EntityMultiLeaderReader, EachArrowheadHandleBelongsToTheLatestOverride) {
  const MultiLeader m = read_leader({{94, "1"}, {345, "2A"}, {94, "2"}, {345, "2B"}, {94, "3"}, {94, "4"}, {345, "2C"}});
  // There are four 94 groups but three 345 groups. Pairing them by count would give 2C to the
  // third override, but it belongs to the fourth, whose 94 came last before it.
  ASSERT_EQ(m.arrowhead_overrides.size(), 4u);
  EXPECT_EQ(m.arrowhead_overrides[0].index, 1);
  EXPECT_EQ(m.arrowhead_overrides[0].handle, 0x2Au);
  EXPECT_EQ(m.arrowhead_overrides[1].index, 2);
  EXPECT_EQ(m.arrowhead_overrides[1].handle, 0x2Bu);
  EXPECT_EQ(m.arrowhead_overrides[2].index, 3);
  EXPECT_FALSE(m.arrowhead_overrides[2].handle) << "a 94 without its 345 has no handle";
  EXPECT_EQ(m.arrowhead_overrides[3].index, 4);
  EXPECT_EQ(m.arrowhead_overrides[3].handle, 0x2Cu);
}

TEST(EntityMultiLeaderReader, EntityGroups) {
  // Most of these values are awkward on purpose: handles of zero, handles with a leading blank,
  // numbers outside their range, a point without Y and a context marker that is cut short.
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
  // The 342 of 0 leaves this handle unset, while the 340 of 0 below is stored as the handle 0. The
  // two groups follow different rules for zero, so they can't share one conversion.
  EXPECT_FALSE(m.arrowhead_handle);
  EXPECT_EQ(m.style_handle, 0u) << "340 keeps the handle 0";
  EXPECT_FALSE(m.text_style_handle) << "343 is not trimmed";
  // Attachment values run from 0 to 10, and anything else becomes 2. The 11 falls just outside,
  // while the 95 of 9 on the next line is kept.
  EXPECT_EQ(m.text_left_attachment, 2);
  EXPECT_EQ(m.text_right_attachment, 9);
  // Line type 5 is not a known value and gives 1.
  EXPECT_EQ(m.leader_line_type, 1);
  EXPECT_EQ(m.leader_line_color, CadColor::by_block());
  EXPECT_FALSE(m.landing_enabled);
  // An X without a Y doesn't count as a point, so the default scale of 1 on all three axes stays.
  EXPECT_EQ(m.block_scale, (Vector3{1.0, 1.0, 1.0})) << "10 alone is no point";
  EXPECT_EQ(m.text_attachment_point, 3);
  EXPECT_EQ(m.text_bottom_attachment, 7);
  EXPECT_EQ(m.scale_factor, 4.0) << "the entity's own 45, not the context's scale";
  EXPECT_EQ(m.context.roots.size(), 0u) << "an 11-character CONTEXT_DAT opens no context";

  // With X and Y present the point counts, and the missing Z becomes 0 and not the default scale
  // of 1.
  const MultiLeader scaled = read_leader({{10, "2.0"}, {20, "3.0"}});
  EXPECT_EQ(scaled.block_scale, (Vector3{2.0, 3.0, 0.0}));
}

// Each of the switches 290 to 295 lands in its own field and no other.
TEST(EntityMultiLeaderReader, SwitchGroupsEachSetTheirOwnField) {
  // The members are listed in the order of their group codes, so entry i belongs to code 290 + i.
  // Changing the order of the list would make the test check the wrong pairs.
  constexpr bool MultiLeader::*kSwitches[] = {&MultiLeader::landing_enabled,          &MultiLeader::dogleg_enabled,
                                             &MultiLeader::text_frame,               &MultiLeader::annotative_scale_enabled,
                                             &MultiLeader::text_direction_negative,  &MultiLeader::extend_leader_to_text};
  for (int on = 0; on < 6; ++on) {
    SCOPED_TRACE(290 + on);
    std::vector<GroupPair> pairs;
    // All six codes are written in each pass, the inactive ones as 0. Leaving them out would keep
    // the fields that are on by default, such as landing_enabled, and those would then look
    // wrongly set.
    for (int code = 0; code < 6; ++code) pairs.push_back({290 + code, code == on ? "1" : "0"});
    const MultiLeader m = read_leader(pairs);
    for (int field = 0; field < 6; ++field) EXPECT_EQ(m.*kSwitches[field], field == on) << "field " << field;
  }
}

// Every entity-level group at once, each with a value of its own that differs
// from the field's default, so a group read into a neighbouring field shows.
TEST(EntityMultiLeaderReader, EveryEntityGroupLandsInItsField) {
  // The markers separate the common data from the leader's own groups. Handles are hexadecimal and
  // weights are decimal, so the 330 of 50 is 0x50 while the 370 of 50 is weight 50.
  const MultiLeader m = read_leader({{100, "AcDbEntity"},
                                     {8, "Notes"},
                                     {62, "3"},
                                     {370, "50"},
                                     {100, "AcDbMLeader"},
                                     {270, "5"},
                                     {340, "4A"},
                                     {90, "123456"},
                                     {170, "2"},
                                     {91, "-1040121341"},  // 0xC2010203
                                     {341, "4B"},
                                     {171, "35"},
                                     {290, "0"},
                                     {291, "0"},
                                     {41, "1.25"},
                                     {342, "4C"},
                                     {42, "0.625"},
                                     {172, "1"},
                                     {343, "4D"},
                                     {173, "3"},
                                     {95, "4"},
                                     {174, "2"},
                                     {175, "1"},
                                     {92, "-1039923962"},  // 0xC2040506
                                     {292, "1"},
                                     {344, "4E"},
                                     {93, "-1039726583"},  // 0xC2070809
                                     {10, "1.5"},
                                     {20, "2.5"},
                                     {30, "3.5"},
                                     {43, "0.375"},
                                     {176, "1"},
                                     {293, "1"},
                                     {94, "6"},
                                     {345, "4F"},
                                     {94, "0"},
                                     {330, "50"},
                                     {177, "7"},
                                     {44, "8.5"},
                                     {302, "Tag"},
                                     {294, "1"},
                                     {178, "11"},
                                     {179, "3"},
                                     {45, "2.75"},
                                     {271, "1"},
                                     {272, "5"},
                                     {273, "6"},
                                     {295, "1"}});
  EXPECT_EQ(m.common.layer.view(), "Notes");
  EXPECT_EQ(m.common.color, CadColor::index(3));
  EXPECT_EQ(m.common.line_weight, LineWeight::of(50));
  EXPECT_EQ(m.version, 5);
  EXPECT_EQ(m.style_handle, 0x4Au);
  EXPECT_EQ(m.property_override_flags, 123456);
  EXPECT_EQ(m.leader_line_type, 2);
  // The 32-bit number carries its kind in the top byte and then red, green and blue. In 0xC2010203
  // the C2 marks a true colour, and the rest gives 1, 2 and 3. The file writes it as a signed
  // number, hence the minus sign.
  EXPECT_EQ(m.leader_line_color, CadColor::rgb(1, 2, 3));
  EXPECT_EQ(m.leader_linetype_handle, 0x4Bu);
  EXPECT_EQ(m.leader_line_weight, LineWeight::of(35));
  EXPECT_FALSE(m.landing_enabled);
  EXPECT_FALSE(m.dogleg_enabled);
  EXPECT_EQ(m.dogleg_length, 1.25);
  EXPECT_EQ(m.arrowhead_handle, 0x4Cu);
  EXPECT_EQ(m.arrowhead_size, 0.625);
  EXPECT_EQ(m.content_type, 1);
  EXPECT_EQ(m.text_style_handle, 0x4Du);
  EXPECT_EQ(m.text_left_attachment, 3);
  EXPECT_EQ(m.text_right_attachment, 4);
  EXPECT_EQ(m.text_angle_type, 2);
  EXPECT_EQ(m.text_alignment_type, 1);
  EXPECT_EQ(m.text_color, CadColor::rgb(4, 5, 6));
  EXPECT_TRUE(m.text_frame);
  EXPECT_EQ(m.block_handle, 0x4Eu);
  EXPECT_EQ(m.block_color, CadColor::rgb(7, 8, 9));
  EXPECT_EQ(m.block_scale, (Vector3{1.5, 2.5, 3.5}));
  EXPECT_EQ(m.block_rotation, 0.375);
  EXPECT_EQ(m.block_connection_type, 1);
  EXPECT_TRUE(m.annotative_scale_enabled);
  ASSERT_EQ(m.arrowhead_overrides.size(), 2u);
  EXPECT_EQ(m.arrowhead_overrides[0].index, 6);
  EXPECT_EQ(m.arrowhead_overrides[0].handle, 0x4Fu);
  EXPECT_EQ(m.arrowhead_overrides[1].index, 0);
  // The second 94 is followed by the 330 of an attribute and not by a 345, so its override stays
  // without a handle.
  EXPECT_FALSE(m.arrowhead_overrides[1].handle);
  ASSERT_EQ(m.block_attributes.size(), 1u);
  EXPECT_EQ(m.block_attributes[0].attdef_handle, 0x50u);
  EXPECT_EQ(m.block_attributes[0].index, 7);
  EXPECT_EQ(m.block_attributes[0].width, 8.5);
  EXPECT_EQ(m.block_attributes[0].text, "Tag");
  EXPECT_TRUE(m.text_direction_negative);
  EXPECT_EQ(m.text_align_in_ipe, 11);
  EXPECT_EQ(m.text_attachment_point, 3);
  EXPECT_EQ(m.scale_factor, 2.75);
  EXPECT_EQ(m.text_attachment_direction, 1);
  EXPECT_EQ(m.text_bottom_attachment, 5);
  EXPECT_EQ(m.text_top_attachment, 6);
  EXPECT_TRUE(m.extend_leader_to_text);
}

// The value rules of the entity's and the context's enumerated groups: each
// kept value, and what any other value gives.
TEST(EntityMultiLeaderReader, EnumeratedGroupsFollowTheirRules) {
  // One row is a group code, the text written for it and the value expected in its field.
  struct Case {
    int code;
    const char* value;
    int expected;
  };
  // Maps a group code to the field it should fill. The fallback of -1 is expected by no row, so a
  // code that is added to the table but not here fails.
  const auto field_of = [](const MultiLeader& m, int code) -> int {
    switch (code) {
      case 170: return m.leader_line_type;
      case 172: return m.content_type;
      case 173: return m.text_left_attachment;
      case 95: return m.text_right_attachment;
      case 174: return m.text_angle_type;
      case 175: return m.text_alignment_type;
      case 176: return m.block_connection_type;
      case 179: return m.text_attachment_point;
      case 271: return m.text_attachment_direction;
      case 272: return m.text_bottom_attachment;
      case 273: return m.text_top_attachment;
      default: return -1;
    }
  };
  // Each code has its own fallback for an unknown value: 170 and 174 give 1, 172, 175, 176 and 271
  // give 0, and 179 gives 2. The attachments 173, 95, 272 and 273 keep 0 to 10 and otherwise give
  // 2, so both 11 and -1 end as 2.
  const Case entity_cases[] = {
      {170, "0", 0}, {170, "2", 2}, {170, "7", 1}, {172, "1", 1}, {172, "2", 2}, {172, "0", 0}, {172, "7", 0},
      {173, "0", 0}, {173, "10", 10}, {173, "11", 2}, {173, "-1", 2}, {95, "10", 10}, {95, "11", 2},
      {174, "0", 0}, {174, "2", 2}, {174, "7", 1}, {175, "2", 2}, {175, "1", 1}, {175, "7", 0},
      {176, "1", 1}, {176, "3", 0}, {179, "1", 1}, {179, "3", 3}, {179, "7", 2}, {271, "1", 1},
      {271, "2", 0}, {272, "0", 0}, {272, "11", 2}, {273, "10", 10}, {273, "-1", 2},
  };
  for (const Case& c : entity_cases) {
    // A new leader is read for each row, so no value from an earlier row can stand in for one that
    // was not read.
    const MultiLeader m = read_leader({{c.code, c.value}});
    EXPECT_EQ(field_of(m, c.code), c.expected) << c.code << " = " << c.value;
  }

  // A second map is needed because the codes change meaning inside the context: 170 is the line
  // spacing style here and the leader line type in the entity, and 173 is the column type and not
  // an attachment.
  const auto context_field_of = [](const MultiLeaderContext& m, int code) -> int {
    switch (code) {
      case 170: return m.line_spacing_style;
      case 171: return m.text_attachment;
      case 172: return m.flow_direction;
      case 173: return m.column_type;
      case 174: return m.text_left_attachment;
      case 175: return m.text_right_attachment;
      case 176: return m.text_align_type;
      case 177: return m.block_attachment;
      default: return -1;
    }
  };
  // The fallbacks differ from the entity's as well. An unknown 170 or 172 gives 1, 171 gives 2,
  // and 176 and 177 give 0. The attachments 174 and 175 keep the range 0 to 10 with 2 for the
  // rest, so 11 and -2 both end as 2.
  const Case context_cases[] = {
      {170, "2", 2}, {170, "1", 1}, {170, "3", 1}, {171, "1", 1}, {171, "3", 3}, {171, "0", 2},
      {172, "5", 5}, {172, "3", 3}, {172, "2", 1}, {173, "4", 4}, {174, "0", 0}, {174, "11", 2},
      {175, "10", 10}, {175, "-2", 2}, {176, "2", 2}, {176, "1", 1}, {176, "3", 0}, {177, "1", 1},
      {177, "2", 0},
  };
  for (const Case& c : context_cases) {
    // The closing 301 ends the context in the regular way, so the row checks the value and not how
    // the reader behaves at the end of the stream.
    const MultiLeaderContext m = read_context({{c.code, c.value}, {301, "}"}});
    EXPECT_EQ(context_field_of(m, c.code), c.expected) << "context " << c.code << " = " << c.value;
  }
}

TEST(EntityMultiLeaderReader, ProxyGraphics) {
  // Under AcDbEntity the 92 is the byte count of the proxy graphics. It says 2 while the 310 holds
  // three bytes, so C3 is cut off. After the AcDbMLeader marker the same 92 is the text colour.
  const MultiLeader m = read_leader({{100, "AcDbEntity"}, {92, "2"}, {310, "A1B2C3"}, {100, "AcDbMLeader"},
                                     {92, "-1040187392"}});  // 0xC2000000 | 0: true colour black
  ASSERT_TRUE(m.common.proxy_graphics());
  EXPECT_EQ(*m.common.proxy_graphics(), (std::vector<std::uint8_t>{0xA1, 0xB2}));
  EXPECT_EQ(m.text_color, CadColor::rgb(0, 0, 0));
}

TEST(EntityMultiLeaderReader, ContextWithRootAndLine) {
  // The first 301 stands inside the root and must not close the context, since the lines that
  // follow still belong to that root. In the first line the 20 of 9.0 comes before any 10 and is
  // dropped, so the vertices are (0, 0) and (5, 5). Then 305 closes a line, 303 the root and the
  // last 301 the context.
  const MultiLeader m = read_leader({{300, "CONTEXT_DATA{"},
                                     {40, "2.0"},
                                     {10, "7.0"},
                                     {20, "8.0"},
                                     {90, "-1040154624"},  // 0xC2 then 0, 128, 0
                                     {91, "3254812672"},   // the same colour written unsigned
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
                                     {340, "4D"},
                                     {370, "25"}});
  const MultiLeaderContext& c = m.context;
  EXPECT_EQ(c.content_scale, 2.0);
  EXPECT_EQ(c.content_base_point, (Vector3{7.0, 8.0, 0.0}));
  // The 90 gives -1040154624, which is 0xC2008000 as a signed number; the 91 gives the same bits
  // unsigned as 3254812672. Both have to end as green 128, so the reader must take numbers above
  // the signed 32-bit range too.
  EXPECT_EQ(c.text_color, CadColor::rgb(0, 128, 0));
  ASSERT_EQ(c.roots.size(), 1u);
  EXPECT_EQ(c.roots[0].connection_point, (Vector3{1.0, 2.0, 0.0}));
  // The root has no 40, so the dogleg keeps its default length. The 40 of 2.0 came before the root
  // opened and belongs to the context's scale.
  EXPECT_EQ(c.roots[0].dogleg_length, 0.36);
  ASSERT_EQ(c.roots[0].lines.size(), 2u);
  EXPECT_EQ(c.roots[0].lines[0].vertices, (std::vector<Vector3>{{0, 0, 0}, {5, 5, 0}}));
  // Neither line has a 91, so the reader numbers them by their position in the root, from 0.
  EXPECT_EQ(c.roots[0].lines[0].line_index, 0);
  EXPECT_EQ(c.roots[0].lines[1].line_index, 1);
  EXPECT_EQ(m.style_handle, 0x4Du) << "the entity goes on after the context";
  EXPECT_EQ(c.background_color, CadColor::rgb(0, 128, 0));
  EXPECT_EQ(m.common.line_weight, LineWeight::of(25)) << "370 is the last entity group taken";
  // What a root and a line hold when the file gives none of their groups.
  EXPECT_TRUE(c.roots[0].has_dogleg_vector);
  EXPECT_EQ(c.roots[0].dogleg_direction, (Vector3{1.0, 0.0, 0.0}));
  const MultiLeaderLine& bare = c.roots[0].lines[1];
  EXPECT_EQ(bare.leader_type, 1);
  EXPECT_EQ(bare.line_color, CadColor::by_block());
  EXPECT_EQ(bare.arrow_size, 0.18);
  EXPECT_EQ(bare.line_weight, LineWeight::by_layer());
}

// Every group of the context, a root and a line at once, each with a value of
// its own that differs from the field's default and from its neighbours.
TEST(EntityMultiLeaderReader, EveryContextGroupLandsInItsField) {
  // This part stays at context level. Codes such as 10, 40, 90, 290 and 340 come again in the tail
  // at deeper levels with other values, so a value stored at the wrong level shows as well.
  std::vector<GroupPair> pairs = {{40, "1.5"},    {10, "1.0"},   {20, "2.0"},   {30, "3.0"},   {41, "0.25"},
                                  {140, "0.375"}, {145, "0.125"}, {174, "4"},    {175, "5"},    {176, "1"},
                                  {177, "1"},     {290, "1"},    {304, "Note"}, {11, "0.0"},   {21, "0.6"},
                                  {31, "0.8"},    {340, "A1"},   {12, "4.0"},   {22, "5.0"},   {32, "6.0"},
                                  {13, "0.0"},    {23, "1.0"},   {33, "0.0"},   {42, "0.5"},   {43, "7.5"},
                                  {44, "8.5"},    {45, "1.75"},  {170, "2"},    {90, "-1040121341"},
                                  {171, "3"},     {172, "5"},    {91, "-1039923962"},           {141, "2.25"},
                                  {92, "77"},     {291, "1"},    {292, "1"},    {173, "2"},    {293, "1"},
                                  {142, "9.5"},   {143, "0.75"}, {294, "1"},    {144, "3.25"}, {144, "4.25"},
                                  {295, "0"},     {296, "1"},    {341, "B2"},   {14, "0.0"},   {24, "-1.0"},
                                  {34, "0.0"},    {15, "7.0"},   {25, "8.0"},   {35, "9.0"},   {16, "2.0"},
                                  {26, "3.0"},    {36, "4.0"},   {46, "0.625"}, {93, "-1039726583"}};
  // The sixteen 47 groups fill the block transform in order, and cell i must hold 20 + i, so a
  // swap or a shift of cells shows.
  for (int i = 0; i < 16; ++i) pairs.push_back({47, std::to_string(i + 20) + ".0"});
  // The context goes on up to the 302; from there the pairs belong to the root, and from the 304
  // to the line. The tail has to close them from the inside out, with 305, 303 and 301.
  const std::vector<GroupPair> tail = {
      {110, "11.0"}, {120, "12.0"}, {130, "13.0"}, {111, "0.0"}, {121, "0.0"}, {131, "1.0"}, {112, "1.0"},
      {122, "0.0"},  {132, "0.0"},  {297, "1"},    {302, "LEADER{"}, {290, "0"}, {291, "1"}, {10, "21.0"},
      {20, "22.0"},  {30, "23.0"},  {11, "0.0"},   {21, "1.0"},  {31, "0.0"},  {90, "8"},  {40, "2.5"},
      {271, "1"},    {12, "31.0"},  {22, "32.0"},  {13, "33.0"}, {23, "34.0"}, {304, "LEADER_LINE{"},
      {10, "41.0"},  {20, "42.0"},  {30, "43.0"},  {90, "6"},    {11, "51.0"}, {21, "52.0"}, {12, "53.0"},
      {22, "54.0"},  {91, "9"},     {170, "0"},    {171, "25"},  {92, "-1039529204"},        {40, "0.875"},
      {340, "C3"},   {341, "D4"},   {93, "12"},    {305, "}"},   {303, "}"},   {301, "}"}};
  pairs.insert(pairs.end(), tail.begin(), tail.end());
  const MultiLeaderContext c = read_context(pairs);
  EXPECT_EQ(c.content_scale, 1.5);
  EXPECT_EQ(c.content_base_point, (Vector3{1.0, 2.0, 3.0}));
  EXPECT_EQ(c.text_height, 0.25);
  EXPECT_EQ(c.arrowhead_size, 0.375);
  EXPECT_EQ(c.landing_gap, 0.125);
  EXPECT_EQ(c.text_left_attachment, 4);
  EXPECT_EQ(c.text_right_attachment, 5);
  EXPECT_EQ(c.text_align_type, 1);
  EXPECT_EQ(c.block_attachment, 1);
  EXPECT_TRUE(c.has_text);
  // At context level a 304 is the text of the leader. The same code opens a line once a root is
  // open.
  EXPECT_EQ(c.text, "Note");
  EXPECT_EQ(c.text_normal, (Vector3{0.0, 0.6, 0.8}));
  EXPECT_EQ(c.text_style_handle, 0xA1u);
  EXPECT_EQ(c.text_location, (Vector3{4.0, 5.0, 6.0}));
  EXPECT_EQ(c.text_direction, (Vector3{0.0, 1.0, 0.0}));
  EXPECT_EQ(c.text_rotation, 0.5);
  EXPECT_EQ(c.text_width, 7.5);
  EXPECT_EQ(c.text_defined_height, 8.5);
  EXPECT_EQ(c.line_spacing_factor, 1.75);
  EXPECT_EQ(c.line_spacing_style, 2);
  EXPECT_EQ(c.text_color, CadColor::rgb(1, 2, 3));
  EXPECT_EQ(c.text_attachment, 3);
  EXPECT_EQ(c.flow_direction, 5);
  EXPECT_EQ(c.background_color, CadColor::rgb(4, 5, 6));
  EXPECT_EQ(c.background_scale, 2.25);
  EXPECT_EQ(c.background_transparency, 77);
  EXPECT_TRUE(c.background_color_on);
  EXPECT_TRUE(c.background_fill_on);
  EXPECT_EQ(c.column_type, 2);
  EXPECT_TRUE(c.column_auto_height);
  EXPECT_EQ(c.column_width, 9.5);
  EXPECT_EQ(c.column_gutter, 0.75);
  EXPECT_TRUE(c.column_flow_reversed);
  // A repeated 144 adds a column size and doesn't replace the one before.
  EXPECT_EQ(c.column_sizes, (std::vector<double>{3.25, 4.25}));
  EXPECT_FALSE(c.word_break);
  EXPECT_TRUE(c.has_block);
  EXPECT_EQ(c.block_handle, 0xB2u);
  EXPECT_EQ(c.block_normal, (Vector3{0.0, -1.0, 0.0}));
  EXPECT_EQ(c.block_location, (Vector3{7.0, 8.0, 9.0}));
  EXPECT_EQ(c.block_scale, (Vector3{2.0, 3.0, 4.0}));
  EXPECT_EQ(c.block_rotation, 0.625);
  EXPECT_EQ(c.block_color, CadColor::rgb(7, 8, 9));
  // The transform is optional, so it has to be asserted before the loop dereferences it.
  ASSERT_TRUE(c.block_transform);
  for (std::size_t i = 0; i < 16; ++i) EXPECT_EQ((*c.block_transform)[i], 20.0 + static_cast<double>(i)) << i;
  EXPECT_EQ(c.plane_origin, (Vector3{11.0, 12.0, 13.0}));
  EXPECT_EQ(c.plane_x_axis, (Vector3{0.0, 0.0, 1.0}));
  EXPECT_EQ(c.plane_y_axis, (Vector3{1.0, 0.0, 0.0}));
  EXPECT_TRUE(c.plane_normal_reversed);

  ASSERT_EQ(c.roots.size(), 1u);
  const MultiLeaderRoot& root = c.roots[0];
  // The root's 290 is 0 while the context's 290 was 1, and has_text above is still true. This
  // shows that the two levels don't write to each other's switch.
  EXPECT_FALSE(root.has_last_line_point);
  EXPECT_TRUE(root.has_dogleg_vector);
  EXPECT_EQ(root.connection_point, (Vector3{21.0, 22.0, 23.0}));
  EXPECT_EQ(root.dogleg_direction, (Vector3{0.0, 1.0, 0.0}));
  EXPECT_EQ(root.branch_index, 8);
  EXPECT_EQ(root.dogleg_length, 2.5);
  EXPECT_EQ(root.attachment_direction, 1);
  // In a root a break starts with 12 and 22 and ends with 13 and 23. In a line it starts with 11
  // and 21 and ends with 12 and 22, so code 12 changes its role between the levels.
  ASSERT_EQ(root.breaks.size(), 1u);
  EXPECT_EQ(root.breaks[0].start, (Vector3{31.0, 32.0, 0.0}));
  EXPECT_EQ(root.breaks[0].end, (Vector3{33.0, 34.0, 0.0}));

  ASSERT_EQ(root.lines.size(), 1u);
  const MultiLeaderLine& line = root.lines[0];
  EXPECT_EQ(line.vertices, (std::vector<Vector3>{{41.0, 42.0, 43.0}}));
  // A group is a segment number and the number of breaks in it. The 90 of 6 opens the group, and
  // the one complete pair of points after it makes the count 1.
  EXPECT_EQ(line.break_groups, (std::vector<std::pair<std::int32_t, std::uint32_t>>{{6, 1}}));
  ASSERT_EQ(line.breaks.size(), 1u);
  EXPECT_EQ(line.breaks[0].start, (Vector3{51.0, 52.0, 0.0}));
  EXPECT_EQ(line.breaks[0].end, (Vector3{53.0, 54.0, 0.0}));
  EXPECT_EQ(line.break_segment, 6);
  // The 91 sets the index to 9 although this is the first line of its root, so an index in the
  // file takes the place of counting.
  EXPECT_EQ(line.line_index, 9);
  EXPECT_EQ(line.leader_type, 0);
  EXPECT_EQ(line.line_weight, LineWeight::of(25));
  // The number is 0xC20A0B0C, which gives 10, 11 and 12 after the colour marker.
  EXPECT_EQ(line.line_color, CadColor::rgb(10, 11, 12));
  EXPECT_EQ(line.arrow_size, 0.875);
  EXPECT_EQ(line.arrowhead_handle, 0xC3u);
  EXPECT_EQ(line.linetype_handle, 0xD4u);
  EXPECT_EQ(line.override_flags, 12);
}

// Each of the context switches 290 to 297 lands in its own field and no other.
TEST(EntityMultiLeaderReader, ContextSwitchGroupsEachSetTheirOwnField) {
  // The order follows the codes 290 to 297, since the loops use the position in this list as the
  // offset from 290.
  constexpr bool MultiLeaderContext::*kSwitches[] = {
      &MultiLeaderContext::has_text,           &MultiLeaderContext::background_color_on,
      &MultiLeaderContext::background_fill_on, &MultiLeaderContext::column_auto_height,
      &MultiLeaderContext::column_flow_reversed, &MultiLeaderContext::word_break,
      &MultiLeaderContext::has_block,          &MultiLeaderContext::plane_normal_reversed};
  for (int on = 0; on < 8; ++on) {
    SCOPED_TRACE(290 + on);
    std::vector<GroupPair> pairs;
    // The inactive switches are written as 0 and not left out, so that the result does not depend
    // on their defaults.
    for (int code = 0; code < 8; ++code) pairs.push_back({290 + code, code == on ? "1" : "0"});
    pairs.push_back({301, "}"});
    const MultiLeaderContext c = read_context(pairs);
    for (int field = 0; field < 8; ++field) EXPECT_EQ(c.*kSwitches[field], field == on) << "field " << field;
  }
}

// The two switches of a leader root, both on by default, each cleared alone.
TEST(EntityMultiLeaderReader, RootSwitchGroupsEachSetTheirOwnField) {
  for (const int off : {290, 291}) {
    SCOPED_TRACE(off);
    const MultiLeaderContext c = read_context({{302, "LEADER{"},
                                               {290, off == 290 ? "0" : "1"},
                                               {291, off == 291 ? "0" : "1"},
                                               {303, "}"},
                                               {301, "}"}});
    ASSERT_EQ(c.roots.size(), 1u);
    // In the pass that clears 290 this must be false and the next one true, and the other way
    // round for 291. Crossed fields would fail both checks in both passes.
    EXPECT_EQ(c.roots[0].has_last_line_point, off != 290);
    EXPECT_EQ(c.roots[0].has_dogleg_vector, off != 291);
  }
}

// A leader line's own overrides: the flags decide whether its arrow size and
// arrowhead replace the context's when the leader is drawn.
TEST(EntityMultiLeaderReader, LeaderLineOverrides) {
  // The line gives its own 91, so the index is 3 although it is the first line of the root. The
  // flags of 48 are 16 + 32, two bits set, and the number is kept whole.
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
  // The groups are pairs of a segment number and a break count, and breaks is the total for the
  // line. In every row the counts add up to that total.
  struct Case {
    const char* name;
    std::vector<GroupPair> pairs;
    std::vector<std::pair<std::int32_t, std::uint32_t>> groups;
    std::size_t breaks;
  };
  // Without a 90 the breaks go to group 0, so the first row gives one group with two breaks. In
  // the second row each 90 opens a group, which gives (3, 1) and (4, 1). In the third row the end
  // has no Y: the break is not stored, but its group stays with a count of 0.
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
    // The rows hold just the groups of a line, so the markers of the root and the line go in front
    // and the closing ones behind, innermost first.
    pairs.insert(pairs.end(), c.pairs.begin(), c.pairs.end());
    pairs.insert(pairs.end(), {{305, "}"}, {303, "}"}, {301, "}"}});
    const MultiLeaderContext context = read_context(pairs);
    ASSERT_EQ(context.roots.size(), 1u) << c.name;
    ASSERT_EQ(context.roots[0].lines.size(), 1u) << c.name;
    const MultiLeaderLine& line = context.roots[0].lines[0];
    EXPECT_EQ(line.break_groups, c.groups) << c.name;
    EXPECT_EQ(line.breaks.size(), c.breaks) << c.name;
    // With several groups, the single segment field holds the number of the first one: 3 in the
    // second row, not 4. Taking front() relies on every row naming at least one group.
    EXPECT_EQ(line.break_segment, c.groups.front().first) << c.name;
  }
}

TEST(EntityMultiLeaderReader, ContextMarkersAndLimits) {
  std::vector<GroupPair> pairs;
  // Writes 17 values, 0 to 16, for a matrix of 16 cells. Cell 15 must keep 15 and not be
  // overwritten by the value that is too many.
  for (int i = 0; i < 17; ++i) pairs.push_back({47, std::to_string(i) + ".0"});
  // The 303 and 305 come while no root or line is open, and they close nothing. LEADERX then opens
  // the root, and the two LEADER{ markers inside it are passed over without adding a level. The 10
  // and 20 therefore still reach that root, and one 303 is enough to close it.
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
  // None of the three open levels has its closing marker. The 0 pair has to end the line, the root
  // and the context together, with what they have gathered so far kept in the result.
  PairSource source(reader_test::dxf_text({{300, "CONTEXT_DATA{"},
                                           {302, "LEADER{"},
                                           {304, "LEADER_LINE{"},
                                           {10, "1"},
                                           {0, "LINE"}}));
  const MultiLeader m = reader_test::read_ok(read_multileader_entity(source.stream()));
  ASSERT_EQ(m.context.roots.size(), 1u);
  ASSERT_EQ(m.context.roots[0].lines.size(), 1u);
  // The vertex has an X but no Y when the record ends, and it still counts as one vertex.
  EXPECT_EQ(m.context.roots[0].lines[0].vertices.size(), 1u);
  // The pair that ended the levels must still be in the stream, since it is the head of the next
  // entity.
  const std::optional<DxfPair> next = source.next();
  ASSERT_TRUE(next);
  EXPECT_EQ(next->text, "LINE");

  // Here the broken pair comes while a root is open inside the context. The error has to pass up
  // through both levels to the entity reader and must not be taken for a normal end.
  PairSource broken(reader_test::dxf_text({{300, "CONTEXT_DATA{"}, {302, "LEADER{"}}) + reader_test::kBrokenPair);
  EXPECT_FALSE(read_multileader_entity(broken.stream()).ok());
}

}  // namespace
}  // namespace kestrand
