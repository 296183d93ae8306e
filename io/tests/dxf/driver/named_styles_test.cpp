// Multileader and table styles named by the dictionary entries that point to
// their objects.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

#include <fmt/format.h>

#include "dxf/driver/header_pass_p.h"
#include "dxf/entity_fixture.h"
#include "dxf/tag_fixture.h"

namespace vorn::io {
namespace {

// Each call files one record, given as alternating code and value lines, into ctx. Records pile up
// there, so a test gathers all of its dictionaries and objects first and runs the apply step once
// afterwards.
void collect(ObjectsContext& ctx, std::string_view type, std::string_view body) {
  const auto tags = testing::tags_of(body);
  collect_object_record(ctx, type, tags);
}

// All rows run through the same record, and only the groups at its end change. A row passes when
// the style read back equals a default style with just the listed fields altered, so a group that
// spills into another field fails as well.
TEST(NamedStyles, MultileaderStyleFieldsAndTheirDefaults) {
  using Style = doc::MleaderStyle;
  // An empty expect function means that the groups must leave every default as it was, which is
  // how values outside the accepted ones are checked.
  struct Case {
    const char* groups;
    std::function<void(Style&)> expect;  // applied to the defaults
  } cases[] = {
      // A negative size keeps the default; 0 is a value.
      {"44\n-0.5\n45\n0\n", [](Style& s) { s.text_height = 0; }},
      {"44\n0.25\n45\n0\n42\n0\n43\n1.5\n",
       [](Style& s) {
         // Code 44 fills the arrow size, 45 the text height, 42 the landing gap and 43 the dogleg
         // length. The zeros here must come through as zeros and not be taken for absent values.
         s.arrow_size = 0.25;
         s.text_height = 0;
         s.landing_gap = 0;
         s.dogleg_length = 1.5;
       }},
      {"90\n2\n", [](Style&) {}},
      {"90\n3\n", [](Style& s) { s.max_leader_points = 3; }},
      {"170\n0\n173\n0\n", [](Style& s) {
         // 170 picks the content and 173 the line type. Value 0 is a real choice for both, while
         // the later row with 170 set to 5 and 173 set to 1 ends at the defaults.
         s.content_type = doc::MleaderContent::None;
         s.leader_line_type = doc::MleaderLineType::Invisible;
       }},
      {"170\n1\n173\n2\n", [](Style& s) {
         s.content_type = doc::MleaderContent::Block;
         s.leader_line_type = doc::MleaderLineType::Spline;
       }},
      {"170\n5\n173\n1\n", [](Style&) {}},
      {"296\n1\n290\n0\n291\n0\n40\n0.5\n41\n1.5\n", [](Style& s) {
         // 290 and 291 switch landing and dogleg off with 0, and 296 switches annotative on with
         // 1. The angles from 40 and 41 are kept as the numbers stand, without conversion.
         s.annotative = true;
         s.landing_enabled = false;
         s.dogleg_enabled = false;
         s.first_segment_angle = 0.5;
         s.second_segment_angle = 1.5;
       }},
      // Text style and block by handle; an unknown text style stays "Standard".
      {"342\n 1a \n343\nb1\n", [](Style& s) {
         // The row writes the handles as " 1a " and "b1" while the maps hold 1A and B1, so the
         // look-up must ignore both surrounding spaces and letter case.
         s.text_style = "Notes";
         s.block_name = "Tag";
       }},
      {"342\n99\n343\n98\n", [](Style&) {}},
      {"342\n2B\n", [](Style&) {}},  // a style handle naming an empty name keeps "Standard"
      // The first tag of a code counts.
      {"90\n4\n90\n7\n", [](Style& s) { s.max_leader_points = 4; }},
  };
  // These maps stand for the text styles and blocks read earlier in an import. Handles 99 and 98
  // are in neither, and 2B leads to an empty name, so the rows can tell a missing entry from an
  // unusable one.
  HandleNames text_styles, blocks;
  text_styles.emplace(HandleKey("1A"), "Notes");
  text_styles.emplace(HandleKey("2B"), "");
  blocks.emplace(HandleKey("B1"), "Tag");
  for (const Case& c : cases) {
    ObjectsContext ctx;
    // The name does not come from the style record: the dictionary pairs "Leaders" (code 3) with
    // handle 2F (code 350), and the style record carries 2F as its own handle (code 5).
    collect(ctx, "DICTIONARY", "5\nA\n3\nLeaders\n350\n2F\n");
    collect(ctx, "MLEADERSTYLE", std::string("5\n2F\n100\nAcDbMLeaderStyle\n") + c.groups);
    doc::Drawing drawing = doc::Drawing::new_default();
    // Emptied so that the single style counted below can only be the one the apply step added.
    drawing.mleader_styles.clear();
    apply_mleader_styles(ctx, drawing, text_styles, blocks);
    Style expected;
    expected.name = "Leaders";
    c.expect(expected);
    ASSERT_EQ(drawing.mleader_styles.size(), 1u) << c.groups;
    EXPECT_EQ(drawing.mleader_styles[0], expected) << c.groups;
  }
}

// Two objects whose entry names differ only in case end as one style, and the later object decides
// both the fields and the spelling of the name.
TEST(NamedStyles, SameNameIgnoringCaseReplacesTheStyle) {
  ObjectsContext ctx;
  // One dictionary may name objects of different types: 30 and 31 are table styles here, and 32 is
  // a multileader style.
  collect(ctx, "DICTIONARY", "5\nA\n3\nStandard\n350\n30\n3\nSTANDARD\n350\n31\n3\nOther\n350\n32\n");
  collect(ctx, "TABLESTYLE", "5\n30\n100\nAcDbTableStyle\n");
  collect(ctx, "TABLESTYLE", "5\n31\n100\nAcDbTableStyle\n");
  collect(ctx, "DICTIONARY", "5\nC\n3\n\n350\n34\n");
  collect(ctx, "TABLESTYLE", "5\n34\n100\nAcDbTableStyle\n");  // an empty entry name: skipped
  collect(ctx, "TABLESTYLE", "5\n35\n100\nAcDbTableStyle\n");  // no entry names it
  collect(ctx, "MLEADERSTYLE", "5\n32\n100\nAcDbMLeaderStyle\n90\n5\n");
  // The clash also holds across dictionaries: "other" from this one meets "Other" from the first.
  collect(ctx, "DICTIONARY", "5\nB\n3\nother\n350\n33\n");
  collect(ctx, "MLEADERSTYLE", "5\n33\n100\nAcDbMLeaderStyle\n90\n6\n");
  doc::Drawing drawing = doc::Drawing::new_default();
  drawing.table_styles.clear();
  drawing.mleader_styles.clear();
  // Object 30 adds "Standard", 31 replaces it as "STANDARD", and 34 and 35 add nothing, which
  // leaves one style.
  apply_table_styles(ctx, drawing, ImportReferences{});
  ASSERT_EQ(drawing.table_styles.size(), 1u);
  EXPECT_EQ(drawing.table_styles[0].name, "STANDARD");
  // Object 32 gives "Other" with 5 points, then 33 takes its place as "other" with 6. The empty
  // maps are enough because neither record refers to a text style or block.
  apply_mleader_styles(ctx, drawing, {}, {});
  ASSERT_EQ(drawing.mleader_styles.size(), 1u);
  EXPECT_EQ(drawing.mleader_styles[0].name, "other");
  EXPECT_EQ(drawing.mleader_styles[0].max_leader_points, 6);
}

// Many styles, each named once and a few named again in another case: each
// style object finds its style through a look-up, not a scan of all styles,
// and the last object of a name still replaces the first style of it.
TEST(NamedStyles, ManyStylesAreFiledInLinearTime) {
  // At this size, comparing each new name with all earlier ones would take about 40,000 × 40,000 /
  // 2 = 800 million comparisons for each kind of style.
  constexpr int kCount = 40'000;
  ObjectsContext ctx;
  std::string entries = "5\nA\n";
  for (int i = 0; i < kCount; ++i)
    entries += "3\nStyle" + std::to_string(i) + "\n350\n" + fmt::format("{:X}", 0x10000 + i) + "\n";
  // FFFFF lies above the last generated handle, 0x10000 + 39,999 = 0x19C3F, so this entry adds a
  // new object and does not rename an existing one.
  entries += "3\nSTYLE7\n350\nFFFFF\n";
  collect(ctx, "DICTIONARY", entries);
  for (int i = 0; i < kCount; ++i) {
    const std::string handle = fmt::format("{:X}", 0x10000 + i);
    collect(ctx, "TABLESTYLE", "5\n" + handle + "\n100\nAcDbTableStyle\n");
    collect(ctx, "MLEADERSTYLE", "5\n" + handle + "\n100\nAcDbMLeaderStyle\n90\n4\n");
  }
  collect(ctx, "TABLESTYLE", "5\nFFFFF\n100\nAcDbTableStyle\n");
  collect(ctx, "MLEADERSTYLE", "5\nFFFFF\n100\nAcDbMLeaderStyle\n90\n9\n");
  doc::Drawing drawing = doc::Drawing::new_default();
  drawing.table_styles.clear();
  drawing.mleader_styles.clear();
  // The clock starts once all records are collected, so the limit covers the two apply steps and
  // not the building of the text.
  const auto started = std::chrono::steady_clock::now();
  apply_table_styles(ctx, drawing, ImportReferences{});
  apply_mleader_styles(ctx, drawing, {}, {});
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(8));
  // There are 40,001 objects of each kind but 40,000 styles, since STYLE7 and Style7 share one.
  ASSERT_EQ(drawing.table_styles.size(), std::size_t{kCount});
  ASSERT_EQ(drawing.mleader_styles.size(), std::size_t{kCount});
  // The replacement sits in slot 7, where Style7 was, and is not moved to the end. Slot 8 shows
  // that its neighbour is untouched.
  EXPECT_EQ(drawing.table_styles[7].name, "STYLE7");
  EXPECT_EQ(drawing.mleader_styles[7].name, "STYLE7");
  EXPECT_EQ(drawing.mleader_styles[7].max_leader_points, 9);
  EXPECT_EQ(drawing.mleader_styles[8].name, "Style8");
}

// A table first gets its style name from the entry its handle leads to, then its text height from
// the drawing's style of that name. A name that is not found falls back to "Standard", and without
// that to 0.18.
TEST(NamedStyles, TableEntitiesTakeTheirStylesNameAndTextHeight) {
  struct Case {
    const char* label;
    bool big_standard;  // the drawing's "Standard" style has text height 0.5
    const char* style_handle;
    std::string style;
    double height;
  } cases[] = {
      {"named by an entry", true, "40", "Big", 0.7},
      {"not an entry, Standard exists", true, "41", "Before", 0.5},
      {"not an entry, no Standard", false, "41", "Before", 0.18},
      // An entry with an empty name still names the style: no style has that name.
      {"an entry with an empty name", true, "42", "", 0.18},
  };
  for (const Case& c : cases) {
    ObjectsContext ctx;
    collect(ctx, "DICTIONARY", "5\nA\n3\nBig\n350\n40\n3\n\n350\n42\n");
    doc::Drawing drawing = doc::Drawing::new_default();
    drawing.table_styles.clear();
    doc::TableStyle big;
    // The entry spells the name "Big", so finding 0.7 needs a match that ignores case, while the
    // table itself keeps the spelling of the entry.
    big.name = "BIG";
    big.text_height = 0.7;
    drawing.table_styles.push_back(big);
    if (c.big_standard) {
      // The name is left at its default, which is the one the fallback looks for.
      doc::TableStyle standard;
      standard.text_height = 0.5;
      drawing.table_styles.push_back(standard);
    }
    doc::Table table;
    // An earlier name, there to show that a handle without an entry leaves it alone.
    table.style = "Before";
    drawing.model.insert(testing::entity_of(0x50, std::move(table)));
    ImportReferences refs;
    // The reference pairs the table's own handle with that of its style, so the table must already
    // be in the drawing when the step runs.
    refs.table_style_refs.emplace_back(doc::Handle{0x50}, HandleKey(c.style_handle));
    apply_table_styles(ctx, drawing, refs);
    const auto* read = drawing.model.get(doc::Handle{0x50})->get_if<doc::Table>();
    EXPECT_EQ(read->style, c.style) << c.label;
    EXPECT_EQ(read->text_height, c.height) << c.label;
  }
}

// The sets find their style by name, here "MINE" for "Mine", and swap its whole list, so "Old"
// must be gone and not merely joined by "Custom". No object records are needed for this.
TEST(NamedStyles, CellStyleSetsReplaceTheCellStylesOfTheirTableStyle) {
  doc::Drawing drawing = doc::Drawing::new_default();
  doc::TableStyle mine;
  mine.name = "Mine";
  doc::CellStyle old_cell;
  old_cell.name = "Old";
  mine.cell_styles = {old_cell};
  drawing.table_styles = {mine};
  doc::CellStyle custom;
  custom.name = "Custom";
  custom.textHeight = 0.5;
  ImportReferences refs;
  refs.cell_style_sets = {{"MINE", {custom}}, {"Nowhere", {custom}}};
  apply_table_styles(ObjectsContext{}, drawing, refs);
  ASSERT_EQ(drawing.table_styles.size(), 1u);  // a set whose style is missing adds none
  ASSERT_EQ(drawing.table_styles[0].cell_styles.size(), 1u);
  EXPECT_EQ(drawing.table_styles[0].cell_styles[0].name, "Custom");
  EXPECT_EQ(drawing.table_styles[0].cell_styles[0].textHeight, 0.5);
}

// Groups are matched by name like the styles, but only the first of several equal names is
// replaced.
TEST(NamedStyles, GroupsReplaceByNameIgnoringCaseAndKeepExistingHandles) {
  ObjectsContext ctx;
  collect(ctx, "DICTIONARY", "5\nA\n3\ndOORS\n350\n60\n3\nFresh\n350\n61\n3\n\n350\n62\n3\nFRESH\n350\n63\n");
  // Of the three members only 50 is an entity of the drawing: 51 names nothing and zz is no
  // handle, so both are dropped and the group is still kept.
  collect(ctx, "GROUP", "5\n60\n300\nAll doors\n340\n50\n340\n51\n340\nzz\n71\n0\n");
  collect(ctx, "GROUP", "5\n61\n340\n50\n");
  collect(ctx, "GROUP", "5\n62\n340\n50\n");  // an empty entry name: skipped
  // This group has no members, yet it replaces "Fresh" from object 61 completely: the member 50
  // read there must not survive.
  collect(ctx, "GROUP", "5\n63\n300\nagain\n71\n1\n");
  collect(ctx, "GROUP", "5\n64\n340\n50\n");  // no entry names it
  doc::Drawing drawing = doc::Drawing::new_default();
  drawing.model.insert(testing::entity_of(0x50, doc::Line{}));
  drawing.groups = {doc::Group{"Doors", "old", {}, true}, doc::Group{"DOORS", "second", {}, true}};
  apply_groups(ctx, drawing);
  // The order counts too: "dOORS" takes the place of "Doors", the second old group stays behind
  // it, and the new group comes last.
  const std::vector<doc::Group> expected = {
      {"dOORS", "All doors", {doc::Handle{0x50}}, false},
      {"DOORS", "second", {}, true},
      {"FRESH", "again", {}, true},
  };
  EXPECT_EQ(drawing.groups, expected);
}

// A group naming entities of many layouts: each member is found through the
// spaces' handle index, not a walk over every layout.
TEST(NamedStyles, GroupMembersInManyLayoutsAreFoundInLinearTime) {
  // With one line in each layout, a walk over the layouts for each member would visit about 20,000
  // × 10,000 = 200 million of them.
  constexpr std::uint64_t kLayouts = 20'000;
  doc::Drawing drawing = doc::Drawing::new_default();
  auto& layouts = drawing.layouts.items_mut();
  layouts.clear();
  std::string members = "5\n60\n";
  for (std::uint64_t i = 0; i < kLayouts; ++i) {
    doc::Layout layout("Sheet" + std::to_string(i), static_cast<int>(i) + 1);
    layout.store.insert(testing::entity_of(0x1000 + i, doc::Line{}));
    layouts.push_back(std::move(layout));
    // Members are listed from the highest handle down, the reverse of the layout order, so the
    // result shows whether the group's own order is kept.
    members += fmt::format("340\n{:X}\n", 0x1000 + kLayouts - 1 - i);
  }
  members += "340\nFFFFFF\n";  // names nothing: left out
  ObjectsContext ctx;
  collect(ctx, "DICTIONARY", "5\nA\n3\nEverywhere\n350\n60\n");
  collect(ctx, "GROUP", members);
  const auto started = std::chrono::steady_clock::now();
  apply_groups(ctx, drawing);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
  ASSERT_EQ(drawing.groups.size(), 1u);
  const std::vector<doc::Handle>& handles = drawing.groups[0].handles;
  // All 20,000 lines are found and FFFFFF, which lies above every handle used, is the one left
  // out.
  ASSERT_EQ(handles.size(), std::size_t{kLayouts});
  EXPECT_EQ(handles.front(), doc::Handle{0x1000 + kLayouts - 1});
  EXPECT_EQ(handles.back(), doc::Handle{0x1000});
}

}  // namespace
}  // namespace vorn::io
