// Style objects: VISUALSTYLE in both layouts, MLEADERSTYLE, MLINESTYLE,
// TABLESTYLE, and the small DICTIONARYVAR, SORTENTSTABLE and WIPEOUTVARIABLES.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <chrono>
#include <cmath>
#include <string>

#include "reader_object_test_support.h"

namespace kestrand {
namespace {

using testing::object_at;
using testing::read_objects;

TEST(ReaderObjectVisualStyle, OlderLayoutFillsTheTwentyFourSettings) {
  const auto run = read_objects(
      "0\nVISUALSTYLE\n5\n1\n2\nFlat\n70\n3\n71\n1\n40\n0.5\n64\n5\n421\n16711680\n63\nabc\n290\n1\n");
  const VisualStyle* style = object_at<VisualStyle>(run, 1);
  ASSERT_NE(style, nullptr);
  ASSERT_EQ(style->properties.size(), 24u);
  EXPECT_EQ(style->style_type, 3);
  EXPECT_EQ(style->value_71, 1);
  EXPECT_EQ(style->properties[0].value, VisualStyleProperty::Value{0.5});
  EXPECT_EQ(style->properties[3].value, VisualStyleProperty::Value{CadColor::rgb(255, 0, 0)});
  EXPECT_EQ(style->properties[2].value, VisualStyleProperty::Value{CadColor::by_layer()});
  EXPECT_EQ(style->properties[17].value, VisualStyleProperty::Value{true});
  EXPECT_EQ(style->value_177, 2);
}

TEST(ReaderObjectVisualStyle, SettingsBeforeTheTypeAreIgnored) {
  const auto defaults = read_objects("0\nVISUALSTYLE\n5\n1\n70\n3\n");
  const auto early = read_objects("0\nVISUALSTYLE\n5\n1\n40\n0.5\n421\n255\n70\n3\n");
  EXPECT_EQ(object_at<VisualStyle>(early, 1)->properties, object_at<VisualStyle>(defaults, 1)->properties);
}

TEST(ReaderObjectVisualStyle, NewerLayoutKeepsTheListUpToTheCount) {
  const auto run = read_objects(
      "0\nVISUALSTYLE\n5\n1\n70\n1\n71\n7\n177\n3\n70\n3\n90\n2\n176\n1\n40\n1.5\n40\n2.5\n176\n0\n"
      "1\ntext\n176\n2\n62\n5\n176\n1\n290\n1\n");
  const VisualStyle* style = object_at<VisualStyle>(run, 1);
  ASSERT_NE(style, nullptr);
  ASSERT_EQ(style->properties.size(), 3u);
  EXPECT_EQ(style->properties[0].value, VisualStyleProperty::Value{std::int32_t{2}});
  EXPECT_EQ(style->properties[1].value, VisualStyleProperty::Value{2.5});
  EXPECT_EQ(style->properties[1].flag, 0);
  EXPECT_EQ(style->properties[2].value, VisualStyleProperty::Value{std::string("text")});
  // Entry 0 (an Int) overrides the 71 pair.
  EXPECT_EQ(style->value_71, 2);
  EXPECT_EQ(style->value_177, 3);
}

// The 71, 72 and 73 pairs set their own values; in the newer layout the
// integer entries 0, 1, 2, 3, 7 and 8 of the list give 71, 72, 73, 90, 74 and
// 91 again.
TEST(ReaderObjectVisualStyle, ValuesOfTheirGroupsAndListEntries) {
  const auto older = read_objects("0\nVISUALSTYLE\n5\n1\n70\n3\n71\n1\n72\n2\n73\n3\n74\n4\n91\n5\n");
  const VisualStyle* plain = object_at<VisualStyle>(older, 1);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->value_71, 1);
  EXPECT_EQ(plain->value_72, 2);
  EXPECT_EQ(plain->value_73, 3);
  EXPECT_EQ(plain->value_74, 4);
  EXPECT_EQ(plain->value_91, 5);

  std::string text = "0\nVISUALSTYLE\n5\n1\n70\n1\n177\n3\n70\n9\n";
  for (int i = 0; i < 9; ++i) text += "90\n" + std::to_string(11 + i) + "\n176\n1\n";
  const auto newer = read_objects(text);
  const VisualStyle* listed = object_at<VisualStyle>(newer, 1);
  ASSERT_NE(listed, nullptr);
  ASSERT_EQ(listed->properties.size(), 9u);
  EXPECT_EQ(listed->value_71, 11);
  EXPECT_EQ(listed->value_72, 12);
  EXPECT_EQ(listed->value_73, 13);
  EXPECT_EQ(listed->bits_90, 14u);
  EXPECT_EQ(listed->value_74, 18);
  EXPECT_EQ(listed->value_91, 19);
}

// Older-layout settings: each group fills its own slot with the kind of its
// slot and operation 1; a real in the integer slot of group 44 is truncated
// toward zero and clamped to 32 bits; a true colour replaces the colour slot
// stored last, and no other slot.
TEST(ReaderObjectVisualStyle, OlderLayoutSlotKindsAndTrueColours) {
  using Value = VisualStyleProperty::Value;
  struct Case {
    const char* pairs;
    std::vector<std::pair<std::size_t, Value>> slots;
  };
  const Case cases[] = {
      {"44\n3e10\n", {{21, std::int32_t{2147483647}}}},
      {"44\n-3e10\n", {{21, std::int32_t{-2147483647 - 1}}}},
      {"44\n2.7\n", {{21, std::int32_t{2}}}},
      {"44\n-2.7\n", {{21, std::int32_t{-2}}}},
      {"44\nabc\n", {{21, std::int32_t{0}}}},
      {"76\n3\n", {{10, std::int16_t{3}}}},
      {"174\n4\n175\n5\n", {{18, std::int16_t{4}}, {19, std::int16_t{5}}}},
      {"63\n70000\n", {{2, CadColor::by_layer()}}},
      {"65\n1\n420\n255\n", {{4, CadColor::rgb(0, 0, 255)}}},
      {"66\n1\n427\n65280\n", {{8, CadColor::rgb(0, 255, 0)}}},
      {"64\n5\n40\n0.5\n421\n16711680\n", {{3, CadColor::rgb(255, 0, 0)}, {0, 0.5}}},
      // A later 70 pair without a 177 pair opens no property list.
      {"70\n9\n40\n0.5\n290\n1\n", {{0, 0.5}, {17, true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pairs);
    const auto run = read_objects(std::string("0\nVISUALSTYLE\n5\n1\n70\n3\n") + c.pairs);
    const VisualStyle* style = object_at<VisualStyle>(run, 1);
    ASSERT_NE(style, nullptr);
    ASSERT_EQ(style->properties.size(), 24u);
    for (const auto& [slot, value] : c.slots) {
      EXPECT_EQ(style->properties[slot], (VisualStyleProperty{value, 1})) << "slot " << slot;
    }
  }

  // An unusable 74 stores 0; 90 and 291 set their own fields.
  const auto run = read_objects("0\nVISUALSTYLE\n5\n1\n70\n3\n74\n4\n74\nx\n90\n6\n291\n1\n");
  const VisualStyle* style = object_at<VisualStyle>(run, 1);
  ASSERT_NE(style, nullptr);
  EXPECT_EQ(style->value_74, 0);
  EXPECT_EQ(style->bits_90, 6u);
  EXPECT_EQ(style->flag_291, 1);
}

// Newer layout: which pairs become the pending value before and inside the
// property list, and what the count and the 176 pairs then keep.
TEST(ReaderObjectVisualStyle, NewerLayoutPendingValues) {
  using Value = VisualStyleProperty::Value;
  struct Case {
    const char* pairs;  // after the type, the 177 pair
    std::vector<VisualStyleProperty> properties;
    std::uint32_t bits_90;
  };
  const Case cases[] = {
      // Before the count: 45 is no setting; 420, 63-67 and 175 are.
      {"45\n1.5\n176\n1\n420\n255\n176\n2\n67\n3\n176\n1\n175\n4\n176\n1\n70\n9\n",
       {{Value{CadColor::rgb(0, 0, 255)}, 2}, {Value{CadColor::index(3)}, 1}, {Value{std::int32_t{4}}, 1}},
       0},
      // The header groups 71-74 give their value as an Int.
      {"71\n7\n176\n1\n74\n9\n176\n0\n", {{Value{std::int32_t{7}}, 1}, {Value{std::int32_t{9}}, 0}}, 0},
      // Inside the list: unusable values take their fallbacks, and a 63 pair
      // is no list value.
      {"70\n4\n62\nabc\n176\n1\n90\nx\n176\n1\n420\nabc\n176\n1\n63\n3\n176\n1\n",
       {{Value{CadColor::by_layer()}, 1}, {Value{std::int32_t{0}}, 1}, {Value{CadColor::rgb(0, 0, 0)}, 1}},
       0},
      // A 176 pair takes the pending value once; a 90 in the list is no
      // face modifier.
      {"70\n1\n90\n2\n176\n1\n176\n0\n", {{Value{std::int32_t{2}}, 1}}, 0},
      {"70\n-1\n90\n2\n176\n1\n", {}, 0},
      // Without the count the list is kept whole, and a 90 before it is
      // both the face modifier and a value.
      {"90\n2\n176\n1\n", {{Value{std::int32_t{2}}, 1}}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pairs);
    const auto run = read_objects(std::string("0\nVISUALSTYLE\n5\n1\n70\n1\n177\n3\n") + c.pairs);
    const VisualStyle* style = object_at<VisualStyle>(run, 1);
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->properties, c.properties);
    EXPECT_EQ(style->bits_90, c.bits_90);
  }
}

TEST(ReaderObjectMLeaderStyle, DefaultsAndNormalisedValues) {
  auto run = read_objects("0\nMLEADERSTYLE\n5\nA\n330\nB\n");
  const MLeaderStyle* style = object_at<MLeaderStyle>(run, 0xA);
  ASSERT_NE(style, nullptr);
  EXPECT_EQ(style->name, "Standard");
  EXPECT_EQ(style->common.owner, 0xBu);
  EXPECT_EQ(style->leader_type, 1);
  EXPECT_EQ(style->text_alignment, 0);
  EXPECT_EQ(style->text_right_attachment, 1);
  EXPECT_EQ(style->arrow_size, 0.18);

  run = read_objects(
      "0\nMLEADERSTYLE\n5\nA\n3\nDesc\n170\n7\n174\n11\n176\n5\n173\n3\n92\n65535\n290\n0\n291\nx\n44\nx\n"
      "341\nzz\n300\nDefault\n");
  style = object_at<MLeaderStyle>(run, 0xA);
  EXPECT_EQ(style->name, "Desc");
  EXPECT_EQ(style->content_type, 2);
  EXPECT_EQ(style->text_left_attachment, 1);
  EXPECT_EQ(style->text_alignment, 0);
  EXPECT_EQ(style->leader_type, 1);
  EXPECT_EQ(style->leader_line_weight, LineWeight::by_layer());
  EXPECT_FALSE(style->landing_enabled);
  EXPECT_TRUE(style->dogleg_enabled);
  EXPECT_EQ(style->arrow_size, 0.18);
  EXPECT_FALSE(style->arrow_head.has_value());
  EXPECT_EQ(style->default_text, "Default");
  EXPECT_EQ(style->default_text_alt, "Default");

  run = read_objects("0\nMLEADERSTYLE\n5\nA\n92\n25\n304\nAlt\n300\nMain\n");
  style = object_at<MLeaderStyle>(run, 0xA);
  EXPECT_EQ(style->leader_line_weight, LineWeight::of(25));
  EXPECT_EQ(style->default_text_alt, "Alt");
  EXPECT_EQ(style->default_text, "Main");
}

// Every group the reader takes, each with a value of its own, so that a group
// read into its neighbour's field shows.
TEST(ReaderObjectMLeaderStyle, EachGroupSetsItsOwnField) {
  const auto run = read_objects(
      "0\nMLEADERSTYLE\n5\nA\n330\nB\n3\nNamed\n42\n0.125\n43\n0.375\n44\n0.625\n45\n0.875\n142\n2.5\n"
      "91\n5\n93\n6\n92\n30\n170\n1\n173\n2\n174\n3\n175\n0\n176\n2\n178\n4\n290\n0\n291\n0\n292\n1\n296\n1\n"
      "300\nMain\n340\n11\n341\n12\n342\n13\n343\n14\n");
  const MLeaderStyle* style = object_at<MLeaderStyle>(run, 0xA);
  ASSERT_NE(style, nullptr);
  EXPECT_EQ(style->name, "Named");
  EXPECT_EQ(style->landing_gap, 0.125);
  EXPECT_EQ(style->dogleg_length, 0.375);
  EXPECT_EQ(style->arrow_size, 0.625);
  EXPECT_EQ(style->text_height, 0.875);
  EXPECT_EQ(style->scale, 2.5);
  EXPECT_EQ(style->leader_line_color, CadColor::index(5));
  EXPECT_EQ(style->text_color, CadColor::index(6));
  EXPECT_EQ(style->leader_line_weight, LineWeight::of(30));
  EXPECT_EQ(style->content_type, 1);
  EXPECT_EQ(style->leader_type, 2);
  EXPECT_EQ(style->text_left_attachment, 3);
  EXPECT_EQ(style->text_angle_type, 0);
  EXPECT_EQ(style->text_alignment, 2);
  EXPECT_EQ(style->text_right_attachment, 4);
  EXPECT_FALSE(style->landing_enabled);
  EXPECT_FALSE(style->dogleg_enabled);
  EXPECT_TRUE(style->frame_text);
  EXPECT_TRUE(style->annotative);
  EXPECT_EQ(style->default_text, "Main");
  EXPECT_EQ(style->leader_line_type, std::optional<std::uint64_t>(0x11));
  EXPECT_EQ(style->arrow_head, std::optional<std::uint64_t>(0x12));
  EXPECT_EQ(style->text_style, std::optional<std::uint64_t>(0x13));
  EXPECT_EQ(style->block_content, std::optional<std::uint64_t>(0x14));

  // The highest value each normalised group keeps as read.
  const auto top = read_objects("0\nMLEADERSTYLE\n5\nA\n170\n3\n174\n10\n178\n10\n");
  const MLeaderStyle* highest = object_at<MLeaderStyle>(top, 0xA);
  ASSERT_NE(highest, nullptr);
  EXPECT_EQ(highest->content_type, 3);
  EXPECT_EQ(highest->text_left_attachment, 10);
  EXPECT_EQ(highest->text_right_attachment, 10);
  EXPECT_TRUE(highest->landing_enabled) << "the default";
  EXPECT_TRUE(highest->dogleg_enabled) << "the default";
  EXPECT_FALSE(highest->frame_text) << "the default";
  EXPECT_EQ(highest->scale, 1.0) << "the default";
}

TEST(ReaderObjectMLineStyle, ElementsTakeTheirColoursAndLinetypes) {
  const auto run = read_objects(
      "0\nMLINESTYLE\n5\n1\n2\nS\n6\nLOST\n62\n1\n71\n3\n49\n0.5\n62\n2\n6\nDASHED\n49\nx\n62\n3\n49\n-0.5\n");
  const MLineStyle* style = object_at<MLineStyle>(run, 1);
  ASSERT_NE(style, nullptr);
  EXPECT_EQ(style->fill_color, CadColor::index(1));
  ASSERT_EQ(style->elements.size(), 2u);
  EXPECT_EQ(style->elements[0].offset, 0.5);
  EXPECT_EQ(style->elements[0].line_type, "DASHED");
  EXPECT_EQ(style->elements[0].color, CadColor::index(3));
  EXPECT_EQ(style->elements[1].offset, -0.5);
  EXPECT_EQ(style->elements[1].line_type, "BYLAYER");
  EXPECT_EQ(style->elements[1].color, CadColor::by_layer());
  EXPECT_DOUBLE_EQ(style->start_angle, M_PI / 2);

  const auto angles = read_objects("0\nMLINESTYLE\n5\n2\n3\nAbout\n51\n45\n52\n135\n");
  const MLineStyle* angled = object_at<MLineStyle>(angles, 2);
  ASSERT_NE(angled, nullptr);
  EXPECT_EQ(angled->description, "About");
  EXPECT_DOUBLE_EQ(angled->start_angle, M_PI / 4);
  EXPECT_DOUBLE_EQ(angled->end_angle, 3 * M_PI / 4);
}

TEST(ReaderObjectSortEnts, EntriesHandleOwnerAndRawPairs) {
  const auto run = read_objects(
      "0\nSORTENTSTABLE\n5\nA\n102\n{ACAD_REACTORS\n330\nC\n102\n}\n330\nC\n100\nAcDbSortentsTable\n330\n1F\n"
      "331\n2A\n5\n40\n331\n2B\n5\n41\n331\n2A\n5\n42\n");
  const SortEntsTable* table = object_at<SortEntsTable>(run, 0xA);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->common.owner, 0xCu);
  EXPECT_EQ(table->block_record, 0x1Fu);
  const std::vector<std::pair<std::uint64_t, std::uint64_t>> entries = {{0x2A, 0x42}, {0x2B, 0x41}};
  EXPECT_EQ(table->entries, entries);
  ASSERT_TRUE(table->dxf_pairs.has_value());
  EXPECT_EQ(table->dxf_pairs->size(), 13u);
}

TEST(ReaderObjectSortEnts, LargeTableFillsInLinearTime) {
  // 200,000 entities, then every tenth listed again: a repeated entity gets
  // the later sort handle and keeps its first position.
  constexpr std::uint64_t count = 200'000;
  constexpr std::uint64_t step = 10;
  std::string text = "0\nSORTENTSTABLE\n5\nA\n330\nC\n100\nAcDbSortentsTable\n330\n1F\n";
  text.reserve(text.size() + (count + count / step) * 24);
  for (std::uint64_t i = 0; i < count; ++i) text += fmt::format("331\n{:X}\n5\n{:X}\n", 0x100000 + i, 0x400000 + i);
  for (std::uint64_t i = 0; i < count; i += step) {
    text += fmt::format("331\n{:X}\n5\n{:X}\n", 0x100000 + i, 0x800000 + i);
  }
  const auto start = std::chrono::steady_clock::now();
  const auto run = read_objects(text);
  const auto elapsed = std::chrono::steady_clock::now() - start;
  ASSERT_EQ(run.error, "");
  const SortEntsTable* table = object_at<SortEntsTable>(run, 0xA);
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(table->entries.size(), count);
  for (std::uint64_t i = 0; i < count; ++i) {
    const std::pair<std::uint64_t, std::uint64_t> expected{0x100000 + i, (i % step == 0 ? 0x800000 : 0x400000) + i};
    ASSERT_EQ(table->entries[i], expected) << i;
  }
  // A generous bound: a scan of the pairs per entry takes minutes here.
  EXPECT_LT(elapsed, std::chrono::seconds(10));
}

TEST(ReaderObjectSmall, DictionaryVarAndWipeoutVariables) {
  auto run = read_objects("0\nDICTIONARYVAR\n5\n3\n280\n0\n1\nSTANDARD\n330\n2");
  const DictionaryVariable* variable = object_at<DictionaryVariable>(run, 3);
  ASSERT_NE(variable, nullptr);
  EXPECT_EQ(variable->value, "STANDARD");
  EXPECT_EQ(variable->common.owner, 2u);
  EXPECT_EQ(object_at<DictionaryVariable>(read_objects("0\nDICTIONARYVAR\n5\n3\n280\n2\n"), 3)->schema, 2);

  run = read_objects("0\nWIPEOUTVARIABLES\n5\n4\n0\nWIPEOUTVARIABLES\n5\n5\n70\n0\n");
  EXPECT_EQ(object_at<WipeoutVariables>(run, 4)->display_frame, 1);
  EXPECT_EQ(object_at<WipeoutVariables>(run, 5)->display_frame, 0);
}

TEST(ReaderObjectTableStyle, FlagsCellStylesAndRawPairs) {
  const auto run = read_objects(
      "0\nTABLESTYLE\n5\n9\n280\n1\n140\n0.3\n3\nDesc\n280\n1\n71\n2\n7\nA\n170\n12\n62\n300\n420\n16744448\n"
      "289\n0\n7\nB\n7\nC\n7\nD\n62\n257\n");
  const CadTableStyle* style = object_at<CadTableStyle>(run, 9);
  ASSERT_NE(style, nullptr);
  EXPECT_EQ(style->version, 1);
  EXPECT_EQ(style->name, "Desc");
  EXPECT_TRUE(style->suppress_title);
  EXPECT_TRUE(style->suppress_header);
  EXPECT_EQ(style->flags, 3);
  ASSERT_EQ(style->cell_styles.size(), 3u);
  EXPECT_EQ(style->cell_styles[0].text_style_name, "A");
  EXPECT_EQ(style->cell_styles[0].alignment, 5);
  EXPECT_EQ(style->cell_styles[0].text_color, CadColor::rgb(255, 128, 0));
  EXPECT_FALSE(style->cell_styles[0].borders[5].visible);
  // The second block is the title (model slot 2), the third the header (slot 1).
  EXPECT_EQ(style->cell_styles[2].text_style_name, "B");
  EXPECT_EQ(style->cell_styles[1].text_style_name, "C");
  EXPECT_EQ(style->cell_styles[1].text_color, CadColor::index(1));
  ASSERT_TRUE(style->raw_pairs.has_value());
  EXPECT_EQ(style->raw_pairs->size(), 15u);
  EXPECT_EQ((*style->raw_pairs)[2], (std::pair<std::int32_t, std::string>{140, "0.3"}));

  // 256 itself is ByLayer; only a number above it is cut to its low byte.
  const auto by_layer = read_objects("0\nTABLESTYLE\n5\n9\n7\nA\n62\n256\n63\n256\n");
  const CadTableStyle* plain = object_at<CadTableStyle>(by_layer, 9);
  ASSERT_NE(plain, nullptr);
  ASSERT_FALSE(plain->cell_styles.empty());
  EXPECT_EQ(plain->cell_styles[0].text_color, CadColor::by_layer());
  EXPECT_EQ(plain->cell_styles[0].fill_color, CadColor::by_layer());
}

// The groups of one cell style and of the style, each alone after the 7
// pair that opens the first cell style.
TEST(ReaderObjectTableStyle, CellStyleGroupsAlone) {
  const auto read = [](const std::string& pairs) {
    return read_objects("0\nTABLESTYLE\n5\n9\n7\nA\n" + pairs);
  };
  const auto first_cell = [](const testing::ObjectReadRun& run) -> const CellStyle& {
    return object_at<CadTableStyle>(run, 9)->cell_styles[0];
  };
  {
    const auto run = read("62\n400\n");  // 400 is 0x190: its low byte is 144
    EXPECT_EQ(first_cell(run).text_color, CadColor::index(144));
  }
  {
    const auto run = read("64\n257\n");
    EXPECT_EQ(first_cell(run).borders[0].color.kind, CadColor::Kind::Special) << "border colours keep 257";
  }
  {
    const auto run = read("170\n9\n283\n2\n");
    EXPECT_EQ(first_cell(run).alignment, 9);
    EXPECT_TRUE(first_cell(run).fill_on);
  }
  {
    const auto run = read("421\n255\n427\n65280\n");
    EXPECT_EQ(first_cell(run).fill_color, CadColor::rgb(0, 0, 255));
    EXPECT_EQ(first_cell(run).text_color, CadColor::by_block());
    EXPECT_EQ(first_cell(run).borders[5].color, CadColor::rgb(0, 255, 0));
  }
  {
    const auto run = read("40\n0.5\n41\n0.75\n70\n2\n");
    const CadTableStyle* style = object_at<CadTableStyle>(run, 9);
    EXPECT_EQ(style->horizontal_margin, 0.5);
    EXPECT_EQ(style->vertical_margin, 0.75);
    EXPECT_EQ(style->flow_direction, 0) << "only 1 is upward";
  }
  {
    // A fourth 7 pair opens nothing: the groups after it stay with the third.
    const auto run = read("7\nB\n7\nC\n7\nD\n140\n0.5\n");
    const CellStyle& third = object_at<CadTableStyle>(run, 9)->cell_styles[1];
    EXPECT_EQ(third.text_style_name, "C");
    EXPECT_EQ(third.text_height, 0.5);
  }
}

}  // namespace
}  // namespace kestrand
