// The inline object readers: GROUP, LAYOUT, XRECORD, the dictionaries, FIELD
// and FIELDLIST, read from short DXF texts.
#include <gtest/gtest.h>

#include <chrono>

#include <fmt/format.h>

#include "io/dxf/reader/section_reader/object_field_value.h"
#include "reader_object_test_support.h"

namespace kestrand {
namespace {

using testing::object_at;
using testing::read_objects;

// Without 70 and 71 a group is named and selectable, so these two defaults are opposite truth
// values.
TEST(ReaderObjectGroup, FlagsHandlesAndOwner) {
  auto run = read_objects("0\nGROUP\n5\n1\n300\nd\n");
  const Group* group = object_at<Group>(run, 1);
  ASSERT_NE(group, nullptr);
  EXPECT_FALSE(group->unnamed);
  EXPECT_TRUE(group->selectable);

  // A 70 of 2 already counts as unnamed. A plus sign before a handle is accepted, so +1F gives 1F,
  // while -1F and XYZ are skipped without ending the list. The repeated 3 stays twice, because the
  // reader does not remove duplicates.
  run = read_objects(
      "0\nGROUP\n5\n2\n102\n{ACAD_REACTORS\n330\nA\n102\n}\n330\nB\n70\n2\n71\n0\n"
      "340\n+1F\n340\n-1F\n340\nXYZ\n340\n3\n340\n3\n");
  group = object_at<Group>(run, 2);
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->common.owner, 0xBu);
  EXPECT_TRUE(group->unnamed);
  EXPECT_FALSE(group->selectable);
  EXPECT_EQ(group->entities, (std::vector<std::uint64_t>{0x1F, 3, 3}));

  // 70000 does not fit 16 bits and is ignored. Had it been taken as nonzero, the group would be
  // unnamed.
  run = read_objects("0\nGROUP\n5\n3\n70\n70000\n");
  EXPECT_FALSE(object_at<Group>(run, 3)->unnamed);
}

// Without an AcDbLayout part the extents keep their default of 12 by 9 while the limits stay at 0.
// The 1 stands in the plot settings part, so it names the page setup and not the layout.
TEST(ReaderObjectLayout, DefaultsWithoutLayoutPart) {
  const auto run = read_objects("0\nLAYOUT\n5\n1A\n100\nAcDbPlotSettings\n1\nSetup\n");
  const Layout* layout = object_at<Layout>(run, 0x1A);
  ASSERT_NE(layout, nullptr);
  EXPECT_EQ(layout->extents_max, (Vector3{12.0, 9.0, 0.0}));
  EXPECT_EQ(layout->limits_max.x, 0.0);
  EXPECT_EQ(layout->plot.page_setup_name, "Setup");
  EXPECT_EQ(layout->plot.plot_type, 5);
  EXPECT_EQ(layout->plot.shade_plot_custom_dpi, 300);
}

// The unreadable first 330 leaves the owner at 0, and the 2A after it is not used instead. Any 102
// ends the reactors group, whatever its text. After a marker a 5 is no longer the handle, so the
// object stays at 1A. A 330 in the layout part is the block record.
TEST(ReaderObjectLayout, PartsDecideWhatAPairSets) {
  const auto run = read_objects(
      "0\nLAYOUT\n5\n1A\n330\nxyz\n330\n2A\n102\n{ACAD_REACTORS\n330\n5\n102\nanything\n"
      "100\nAcDbPlotSettings\n5\n77\n78\n 150 \n70\n33\n100\nAcDbLayout\n5\n99\n1\nSheet\n11\n4.5\n"
      "330\n1F\n100\nAcDbPlotSettings\n73\n1.5\n75\n16\n");
  const Layout* layout = object_at<Layout>(run, 0x1A);
  ASSERT_NE(layout, nullptr);
  EXPECT_EQ(layout->common.owner, 0u);
  EXPECT_EQ(layout->common.reactors, (std::vector<std::uint64_t>{5}));
  EXPECT_EQ(layout->name, "Sheet");
  EXPECT_EQ(layout->limits_max.x, 4.5);
  EXPECT_EQ(layout->block_record, 0x1Fu);
  EXPECT_EQ(layout->plot.shade_plot_custom_dpi, 150);
  // A 73 of 1.5 is not an integer, so the rotation keeps 0. The 75 next to it is still read, which
  // shows that a second plot settings part after the layout part is used too.
  EXPECT_EQ(layout->plot.rotation, 0);
  EXPECT_EQ(layout->plot.standard_scale_type, 16);
  // Bits 1 (viewport borders) and 32 (plot styles).
  EXPECT_EQ(layout->plot.layout_flags, 33);
  // The extra pairs hold what stood in both plot settings parts, as raw text: the blanks around
  // 150 and the unreadable 1.5 survive, though the field itself got the parsed 150. The 5 of 99
  // from the layout part is not among them.
  const std::vector<std::pair<std::int32_t, std::string>> kept = {
      {5, "77"}, {78, " 150 "}, {70, "33"}, {73, "1.5"}, {75, "16"}};
  EXPECT_EQ(layout->extra_pairs, kept);
}

// Each plot-settings group of a page setup, and each layout group past the
// limits, lands in its own field, so a plot of the sheet finds its window,
// scale and paper settings where it looks for them.
TEST(ReaderObjectLayout, EveryPlotAndLayoutGroupLandsInItsField) {
  // Nearly every group has a value of its own, so two swapped fields show up as a wrong number.
  // Group 76 appears in both parts with different values: 5 is the shade plot mode, and 2 is the
  // orthographic type of the layout.
  const auto run = read_objects(
      "0\nLAYOUT\n5\n1A\n100\nAcDbPlotSettings\n40\n1\n41\n2\n42\n3\n43\n4\n44\n210\n45\n297\n"
      "46\n5\n47\n6\n48\n7\n49\n8\n140\n9\n141\n10\n142\n11\n143\n12\n147\n13\n148\n14\n149\n15\n"
      "72\n1\n73\n2\n74\n3\n75\n4\n76\n5\n77\n6\n78\n32767\n"
      "100\nAcDbLayout\n1\nSheet\n12\n1\n22\n2\n32\n3\n146\n4.5\n76\n2\n331\n2B\n");
  const Layout* layout = object_at<Layout>(run, 0x1A);
  ASSERT_NE(layout, nullptr);
  const PlotSettingsData& plot = layout->plot;
  EXPECT_EQ(plot.margins[0], 1.0);
  EXPECT_EQ(plot.margins[1], 2.0);
  EXPECT_EQ(plot.margins[2], 3.0);
  EXPECT_EQ(plot.margins[3], 4.0);
  EXPECT_EQ(plot.paper_width, 210.0);
  EXPECT_EQ(plot.paper_height, 297.0);
  EXPECT_EQ(plot.origin_x, 5.0);
  EXPECT_EQ(plot.origin_y, 6.0);
  EXPECT_EQ(plot.window[0], 7.0);
  EXPECT_EQ(plot.window[1], 8.0);
  EXPECT_EQ(plot.window[2], 9.0);
  EXPECT_EQ(plot.window[3], 10.0);
  EXPECT_EQ(plot.scale_numerator, 11.0);
  EXPECT_EQ(plot.scale_denominator, 12.0);
  EXPECT_EQ(plot.scale_factor, 13.0);
  EXPECT_EQ(plot.image_origin_x, 14.0);
  EXPECT_EQ(plot.image_origin_y, 15.0);
  EXPECT_EQ(plot.paper_units, 1);
  EXPECT_EQ(plot.rotation, 2);
  EXPECT_EQ(plot.plot_type, 3);
  EXPECT_EQ(plot.standard_scale_type, 4);
  EXPECT_EQ(plot.shade_plot_mode, 5);
  EXPECT_EQ(plot.shade_plot_resolution, 6);
  EXPECT_EQ(plot.shade_plot_custom_dpi, 32767);  // the largest 16-bit value still fits
  EXPECT_EQ(layout->insertion_base, (Vector3{1.0, 2.0, 3.0}));
  EXPECT_EQ(layout->elevation, 4.5);
  EXPECT_EQ(layout->ucs_orthographic_type, 2);
  EXPECT_EQ(layout->last_active_viewport, 0x2Bu);
}

// The layout's plot flag word keeps all sixteen bits, those past the first
// byte and the top bit too.
TEST(ReaderObjectLayout, PlotFlagsKeepEverySixteenBits) {
  // 33456 is 32768 + 688, above the largest signed 16-bit value. It is accepted as a bit pattern
  // and stored as -32080, unlike 70000 elsewhere, which needs more than 16 bits.
  const auto run = read_objects("0\nLAYOUT\n5\n1A\n100\nAcDbPlotSettings\n70\n33456\n100\nAcDbLayout\n1\nSheet\n");
  const Layout* layout = object_at<Layout>(run, 0x1A);
  ASSERT_NE(layout, nullptr);
  EXPECT_EQ(layout->plot.layout_flags, static_cast<std::int16_t>(0x82B0));
}

// The layout's own 16-bit words (70 flags, 71 tab order, 76 orthographic type)
// keep values past one byte, negative ones too.
TEST(ReaderObjectLayout, LayoutWordsKeepSixteenBits) {
  // These values would change if any step went through a single byte: 258 would become 2, 300
  // would become 44 and -200 would become 56.
  const auto run = read_objects(
      "0\nLAYOUT\n5\n1A\n100\nAcDbLayout\n1\nSheet\n70\n258\n71\n300\n76\n-200\n");
  const Layout* layout = object_at<Layout>(run, 0x1A);
  ASSERT_NE(layout, nullptr);
  EXPECT_EQ(layout->flags, 258);
  EXPECT_EQ(layout->tab_order, 300);
  EXPECT_EQ(layout->ucs_orthographic_type, -200);
}

// The first 280 after the marker is the cloning flag and the second is data. A value that does not
// parse for its code stays as text, as x under 40 and 70000 under 70 do. The second 10 has no 20
// or 30 behind it, so the 40 that follows closes it as (1, 0, 0). A closing brace without an open
// group is data as well.
TEST(ReaderObjectXRecord, EntriesKeepTypesOrTexts) {
  const auto run = read_objects(
      "0\nXRECORD\n5\n7\n102\n{ACAD_REACTORS\n330\n1\n102\n}\n330\n2\n100\nAcDbXrecord\n280\n1\n"
      "1\nabc\n40\n2.5\n40\nx\n70\n70000\n90\n7\n10\n1\n20\n2\n30\n3\n10\n1\n40\n2\n280\n4\n330\n3\n"
      "102\n}\n310\n0A1G2B\n500\nodd\n1001\nAPP\n1040\n1.5\n1070\n3\n1071\n9\n");
  const XRecord* record = object_at<XRecord>(run, 7);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->common.reactors, (std::vector<std::uint64_t>{1}));
  EXPECT_EQ(record->common.owner, 2u);
  EXPECT_EQ(record->record_flag, 1);
  // In the binary text 0A1G2B the middle pair 1G is no hexadecimal byte and is left out, while 0A
  // and 2B around it are kept.
  const std::vector<DataItem> expected = {
      {1, std::string("abc")},   {40, 2.5},
      {40, std::string("x")},    {70, std::string("70000")},
      {90, std::int32_t{7}},     {10, Vector3{1, 2, 3}},
      {10, Vector3{1, 0, 0}},    {40, 2.0},
      {280, std::uint8_t{4}},    {330, HandleValue{3}},
      {102, std::string("}")},   {310, std::vector<std::uint8_t>{0x0A, 0x2B}},
      {500, std::string("odd")}, {1001, std::string("APP")},
      {1040, 1.5},               {1070, std::int16_t{3}},
      {1071, std::int32_t{9}},
  };
  EXPECT_EQ(record->items, expected);
  // A reference is listed beside its item, with the kind at the same index in reference_kinds.
  // Only the data handle 3 appears here; the reactor 1 and the owner 2 do not.
  EXPECT_EQ(record->references, (std::vector<std::uint64_t>{3}));
  EXPECT_EQ(record->reference_kinds, (std::vector<std::uint8_t>{3}));
  EXPECT_EQ(record->binary_data, (std::vector<std::uint8_t>{0x0A, 0x2B}));
  // The 500 is kept as text, and this record does not count as having only known codes. Text that
  // fails to parse is not enough for that, as the 320 of zz in the next test shows.
  EXPECT_FALSE(record->has_only_known_codes);
}

// The extension-dictionary group gives the dictionary from its 360; a 330
// inside it and a 360 outside are data pairs with their references. 64-bit,
// handle and bool codes take their own kinds.
TEST(ReaderObjectXRecord, ExtensionDictionaryGroupAndFurtherKinds) {
  const auto run = read_objects(
      "0\nXRECORD\n5\n8\n102\n{ACAD_XDICTIONARY\n360\n4A\n330\n9\n102\n}\n330\n2\n360\n5B\n"
      "160\n-12345678901\n320\n+1f\n320\nzz\n290\n2\n");
  const XRecord* record = object_at<XRecord>(run, 8);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->common.extension_dictionary, std::optional<std::uint64_t>(0x4A));
  EXPECT_EQ(record->common.owner, 2u);
  EXPECT_EQ(record->record_flag, 0) << "no 280 pair";
  // -12345678901 is far outside 32 bits and needs the 64-bit kind. A handle may have a plus sign
  // and lower-case digits, so +1f is 1F, while zz stays text.
  const std::vector<DataItem> expected = {
      {330, HandleValue{9}},  {360, HandleValue{0x5B}},     {160, std::int64_t{-12345678901}},
      {320, HandleValue{0x1F}}, {320, std::string("zz")}, {290, true},
  };
  EXPECT_EQ(record->items, expected);
  // The 320 handle is an item but no reference: the list holds only the 330 and the 360, with
  // kinds 3 and 2.
  EXPECT_EQ(record->references, (std::vector<std::uint64_t>{9, 0x5B}));
  EXPECT_EQ(record->reference_kinds, (std::vector<std::uint8_t>{3, 2}));
  EXPECT_TRUE(record->has_only_known_codes);
}

// The cloning flag keeps 0 to 5; a byte code keeps 0 to 255 (a wider value
// stays text); the reference kind follows the range of the code: 350-359
// soft owner, 360-369 hard owner, 330-339 soft pointer, 340-349 hard pointer.
TEST(ReaderObjectXRecord, CloningBytesAndReferenceKinds) {
  const auto run = read_objects(
      "0\nXRECORD\n5\n7\n330\n2\n280\n5\n281\n255\n281\n256\n350\nA\n359\nB\n360\nC\n369\nD\n"
      "330\nE\n339\nF\n340\n10\n349\n11\n290\n-1\n");
  const XRecord* record = object_at<XRecord>(run, 7);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->record_flag, 5);
  // Two 281 pairs, eight handles and one 290 make eleven. The 280 is used up as the cloning flag,
  // so the first 281 is item 0.
  ASSERT_EQ(record->items.size(), 11u);
  EXPECT_EQ(record->items[10], (DataItem{290, true})) << "any value but 0 is true";
  EXPECT_EQ(record->items[0], (DataItem{281, std::uint8_t{255}}));
  EXPECT_EQ(record->items[1], (DataItem{281, std::string("256")}));
  // Minus zero would fit the range by value, so the sign itself is what keeps this one as text.
  const auto signed_byte = read_objects("0\nXRECORD\n5\n7\n281\n-0\n");
  EXPECT_EQ(object_at<XRecord>(signed_byte, 7)->items,
            (std::vector<DataItem>{{281, std::string("-0")}})) << "a byte takes no minus sign";
  // The handles run from A to 11 in hexadecimal, two for each kind, placed at the first and last
  // code of each range to pin both ends.
  EXPECT_EQ(record->references, (std::vector<std::uint64_t>{0xA, 0xB, 0xC, 0xD, 0xE, 0xF, 0x10, 0x11}));
  EXPECT_EQ(record->reference_kinds, (std::vector<std::uint8_t>{1, 1, 2, 2, 3, 3, 4, 4}));
}

// 6 is one past the highest cloning value, and it gives 0 instead of being cut down to 5.
TEST(ReaderObjectXRecord, CloningOutOfRangeGivesZero) {
  const auto run = read_objects("0\nXRECORD\n5\n7\n280\n6\n1\nx\n");
  EXPECT_EQ(object_at<XRecord>(run, 7)->record_flag, 0);
  EXPECT_TRUE(object_at<XRecord>(run, 7)->has_only_known_codes);
}

// A name waits for its handle. B replaces the waiting A, and C is dropped with its unreadable
// handle, so the 20 that follows has no name and adds nothing. A 350 normally does not own its
// target, but acad_field is hard-owned by its name alone.
TEST(ReaderObjectDictionary, EntriesAndHardOwnedNames) {
  const auto run = read_objects(
      "0\nDICTIONARY\n5\nC\n102\n{ACAD_REACTORS\n330\n1\n102\n}\n330\n1\n100\nAcDbDictionary\n"
      "3\nA\n3\nB\n350\n1F\n3\nC\n350\nnothex\n350\n20\n3\nacad_field\n350\n21\n3\nName\n360\n22\n3\nNAME\n360\n23\n");
  const Dictionary* d = object_at<Dictionary>(run, 0xC);
  ASSERT_NE(d, nullptr);
  // Name and NAME stay as two separate entries. The list of hard-owned names ignores case, so it
  // keeps just the later spelling.
  const std::vector<DictionaryEntry> entries = {{"B", 0x1F}, {"acad_field", 0x21}, {"Name", 0x22}, {"NAME", 0x23}};
  EXPECT_EQ(d->entries, entries);
  EXPECT_EQ(d->hard_owned_names, (std::vector<std::string>{"acad_field", "NAME"}));
  EXPECT_EQ(d->cloning, 1);
  EXPECT_EQ(d->common.reactors, (std::vector<std::uint64_t>{1}));

  // Blanks around a group's name do not hide it.
  const auto padded = read_objects(
      "0\nDICTIONARY\n5\nD\n102\n{ACAD_REACTORS  \n330\n2\n102\n}\n330\n1\n100\nAcDbDictionary\n3\nA\n350\n1F\n");
  const Dictionary* p = object_at<Dictionary>(padded, 0xD);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->common.reactors, (std::vector<std::uint64_t>{2}));
  EXPECT_EQ(p->common.owner, 1u);
  EXPECT_EQ(p->entries, (std::vector<DictionaryEntry>{{"A", 0x1F}}));

  // Another application group is passed over whole, its entries and owner too.
  const auto other = read_objects(
      "0\nDICTIONARY\n5\nE\n330\n1\n102\n{APP\n330\n9\n3\nX\n350\nA\n102\n}\n3\nY\n350\nB\n");
  const Dictionary* o = object_at<Dictionary>(other, 0xE);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->common.owner, 1u);
  EXPECT_EQ(o->entries, (std::vector<DictionaryEntry>{{"Y", 0xB}}));
}

// The flag works from its place in the file onwards: EARLY comes before the 280 and is not marked,
// LATE comes after it and is, even with a soft 350. An unreadable 280 at the end leaves the flag
// at 1.
TEST(ReaderObjectDictionary, HardOwnerFlagMarksLaterEntries) {
  auto run = read_objects("0\nDICTIONARY\n5\nC\n3\nEARLY\n350\n1\n280\n1\n281\n2\n3\nLATE\n350\n2\n280\nx\n");
  const Dictionary* d = object_at<Dictionary>(run, 0xC);
  EXPECT_EQ(d->hard_owned_names, (std::vector<std::string>{"LATE"}));
  EXPECT_EQ(d->hard_owner, 1);
  EXPECT_EQ(d->cloning, 2);

  // In this kind of dictionary an unreadable 280 sets the flag back to 0, unlike in the plain one.
  // The first 340 is the default entry. The 340 of 1 does not use up the waiting name A, which
  // takes the 350 of 2, and B0 does not replace the default.
  run = read_objects("0\nACDBDICTIONARYWDFLT\n5\nD\n280\n1\n280\nx\n340\nA0\n3\nA\n340\n1\n350\n2\n340\nB0\n");
  const DictionaryWithDefault* w = object_at<DictionaryWithDefault>(run, 0xD);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->hard_owner, 0);
  EXPECT_EQ(w->default_entry, 0xA0u);
  EXPECT_EQ(w->entries, (std::vector<DictionaryEntry>{{"A", 2}}));
  run = read_objects("0\nACDBDICTIONARYWDFLT\n5\nD\n280\n1\n281\n3\n");
  w = object_at<DictionaryWithDefault>(run, 0xD);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->hard_owner, 1);
  EXPECT_EQ(w->cloning, 3);

  // Any value other than 0 sets the flag, in both kinds; 0 clears it.
  const struct {
    const char* value;
    int hard_owner;
  } values[] = {{"2", 1}, {"-1", 1}, {"255", 1}, {"0", 0}};
  for (const auto& c : values) {
    SCOPED_TRACE(c.value);
    // The flag is first set to 1 so that the row with 0 proves a real clearing and not just the
    // default.
    run = read_objects(std::string("0\nACDBDICTIONARYWDFLT\n5\nD\n280\n1\n280\n") + c.value + "\n");
    w = object_at<DictionaryWithDefault>(run, 0xD);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->hard_owner, c.hard_owner);
    // The entry stands after the flag, since only later entries are marked. With 0 the list of
    // hard-owned names must stay empty.
    run = read_objects(std::string("0\nDICTIONARY\n5\nC\n280\n") + c.value + "\n3\nLATE\n350\n2\n");
    const Dictionary* later = object_at<Dictionary>(run, 0xC);
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(later->hard_owner, c.hard_owner);
    EXPECT_EQ(later->hard_owned_names, c.hard_owner ? std::vector<std::string>{"LATE"} : std::vector<std::string>{});
  }
}

// A long dictionary keeps its hard-owned names as a set without scanning the
// names gathered so far once per entry: a name given again in other letters
// moves to its later place with its later spelling.
TEST(ReaderObjectDictionary, ManyHardOwnedEntriesReadInLinearTime) {
  constexpr int kCount = 200'000;
  constexpr int kStep = 10;
  std::string text = "0\nDICTIONARY\n5\nC\n100\nAcDbDictionary\n";
  // 24 is the length of the longest entry, such as NAME199990 with a six-digit handle, counting
  // its line breaks. Reserving for all 220,000 entries avoids repeated growth of the text.
  text.reserve(text.size() + static_cast<std::size_t>(kCount + kCount / kStep) * 24);
  for (int i = 0; i < kCount; ++i) text += fmt::format("3\nname{}\n360\n{:X}\n", i, 0x1000 + i);
  // Every tenth name comes again in capitals with a handle of its own, which adds 20,000 entries
  // after the first 200,000.
  for (int i = 0; i < kCount; i += kStep) text += fmt::format("3\nNAME{}\n360\n{:X}\n", i, 0x100000 + i);
  // Building the text is left out of the timing, and the steady clock is not moved by changes to
  // the system time.
  const auto started = std::chrono::steady_clock::now();
  const auto run = read_objects(text);
  const auto elapsed = std::chrono::steady_clock::now() - started;
  const Dictionary* d = object_at<Dictionary>(run, 0xC);
  ASSERT_NE(d, nullptr);
  // The entries keep both spellings, 220,000 in all, while the hard-owned names end at 200,000:
  // the 180,000 names not repeated, in order, followed by the 20,000 in capitals.
  ASSERT_EQ(d->entries.size(), static_cast<std::size_t>(kCount + kCount / kStep));
  std::vector<std::string> expected;
  for (int i = 0; i < kCount; ++i) {
    if (i % kStep != 0) expected.push_back(fmt::format("name{}", i));
  }
  for (int i = 0; i < kCount; i += kStep) expected.push_back(fmt::format("NAME{}", i));
  EXPECT_EQ(d->hard_owned_names, expected);
  // A generous bound: a scan of the names per entry takes minutes here.
  EXPECT_LT(elapsed, std::chrono::seconds(20));
}

// Codes repeat with different meanings, so the reader goes by position. The first 90 is the number
// of children, the later ones are data types. The first 300 is the error message, the next one the
// value format. The 93 before the value holds its flags, and the one after ACVALUE_END counts the
// child values.
TEST(ReaderObjectField, SecondPassWalksTheLayout) {
  const auto run = read_objects(
      "0\nFIELD\n5\n40\n102\n{ACAD_REACTORS\n330\n9\n102\n}\n330\n8\n100\nAcDbField\n1\nAcVar\n2\nA\n3\nB\n"
      "90\n3\n360\n1\n360\n2\n360\n3\n360\n4\n97\n1\n331\n2A\n91\n5\n92\n0\n94\n2\n95\n1\n96\n0\n300\nbad\n"
      "93\n0\n90\n4\n1\nvalue\n94\n0\n300\n%tc1\n302\nvalue\n304\nACVALUE_END\n93\n1\n6\nKEY\n90\n2\n140\n2.5\n"
      "301\nfmt\n98\n3\n");
  const Field* field = object_at<Field>(run, 0x40);
  ASSERT_NE(field, nullptr);
  // The owner is the 330 inside the reactors group, 9, and not the 8 that follows it. The
  // evaluator and the code come after the marker, and the texts of 2 and 3 are joined to AB.
  EXPECT_EQ(field->common.owner, 9u);
  EXPECT_EQ(field->evaluator_id, "AcVar");
  EXPECT_EQ(field->field_code, "AB");
  // The 90 announced three children, so the reader stops after three although a fourth 360
  // follows.
  EXPECT_EQ(field->child_handles, (std::vector<std::uint64_t>{1, 2, 3}));
  // The fourth 360 lies where 97 is searched for; the search passes it.
  EXPECT_EQ(field->object_handles, (std::vector<std::uint64_t>{0x2A}));
  EXPECT_EQ(field->evaluation_option, 5);
  EXPECT_EQ(field->field_state, 2);
  EXPECT_EQ(field->evaluation_status, 1);
  EXPECT_EQ(field->error_message, "bad");
  EXPECT_EQ(field->value, TypedValue{std::string("value")});
  EXPECT_EQ(field->value_format, "%tc1");
  ASSERT_EQ(field->child_values.size(), 1u);
  EXPECT_EQ(field->child_values[0].first, "KEY");
  EXPECT_EQ(field->child_values[0].second, TypedValue{2.5});
  EXPECT_EQ(field->value_string, "fmt");
  EXPECT_EQ(field->value_string_length, 3);
  // Reading a field also leaves a summary in the document under the same handle, and it must agree
  // with the field on code and owner.
  const auto summary = run.document.handle_lists.find(0x40);
  ASSERT_NE(summary, run.document.handle_lists.end());
  EXPECT_EQ(summary->second.field_code, "AB");
  EXPECT_EQ(summary->second.owner, 9u);
}

TEST(ReaderObjectField, ValueBlocksByReleaseAndPosition) {
  // One row gives the pairs of a value block and what read_field_value makes of them. A field for
  // which nothing was read is expected at 0 or empty.
  struct Case {
    const char* name;
    DwgVersion version;
    std::vector<CollectedPair> pairs;
    std::uint32_t flags;
    double number;
    Vector3 point;
    std::string value_text;
  };
  // In the first row the 93 is not taken as flags, yet the 42 is still found behind it. In the row
  // with pairs out of order the check for 11 meets the 21 and reads nothing, then the check for 21
  // succeeds, which leaves (0, 2, 0). The 2D row stops before the 31, so its z stays 0.
  const std::vector<Case> cases = {
      {"before AC1021 a 93 at the position is no flags", DwgVersion::AC1018,
       {{93, "1"}, {90, "1"}, {91, "42"}, {302, "v"}}, 0, 42.0, {}, ""},
      {"flags 1 keep no data but the closing groups", DwgVersion::AC1021,
       {{93, "1"}, {90, "1"}, {94, "4"}, {302, "v"}, {91, "42"}}, 1, 0.0, {}, "v"},
      {"a 91 that is no integer", DwgVersion::AC1021, {{90, "1"}, {91, "4.2"}}, 0, 0.0, {}, ""},
      {"a leading plus", DwgVersion::AC1021, {{90, "1"}, {91, "+5"}}, 0, 5.0, {}, ""},
      {"a point read at the position", DwgVersion::AC1021,
       {{90, "32"}, {92, "24"}, {11, "1"}, {21, "2"}, {31, "3"}}, 0, 0.0, {1, 2, 3}, ""},
      {"pairs out of order: the 11 check fails at the 21", DwgVersion::AC1021,
       {{90, "32"}, {21, "2"}, {11, "1"}}, 0, 0.0, {0, 2, 0}, ""},
      {"a 2D point reads no z", DwgVersion::AC1021,
       {{90, "16"}, {92, "16"}, {11, "1"}, {21, "2"}, {31, "3"}}, 0, 0.0, {1, 2, 0}, ""},
      {"unit type 12 keeps no value string", DwgVersion::AC1021,
       {{90, "4"}, {1, "t"}, {94, "12"}, {300, "f"}, {302, "v"}}, 0, 0.0, {}, ""},
  };
  for (const Case& c : cases) {
    // The cursor starts at the first pair and the reader is called directly, without a FIELD
    // around it, so the rows test the value block alone.
    PairCursor cursor{c.pairs, 0};
    const CellValue value = read_field_value(cursor, static_cast<std::uint8_t>(c.version));
    EXPECT_EQ(value.flags, c.flags) << c.name;
    EXPECT_EQ(value.number, c.number) << c.name;
    EXPECT_EQ(value.point, c.point) << c.name;
    EXPECT_EQ(value.value_text, c.value_text) << c.name;
  }
}

// A data type or unit type is a kind only as a single bit up to its highest
// (512 for data, 32 for units).
TEST(ReaderObjectField, DataAndUnitKindsUpToTheirHighestBit) {
  struct Case {
    std::vector<CollectedPair> pairs;
    std::uint16_t data_kind;
    std::uint8_t unit_kind;
  };
  // 512 and 32 are the highest single bits allowed. 1024 and 64 are one bit too far, while 6 is 4
  // + 2 and 3 is 2 + 1, so neither is a single bit and all four give kind 0.
  const Case cases[] = {
      {{{90, "512"}, {1, "t"}, {94, "32"}}, 512, 32},
      {{{90, "1024"}, {94, "64"}}, 0, 0},
      {{{90, "256"}, {94, "16"}}, 256, 16},
      {{{90, "6"}, {94, "3"}}, 0, 0},
  };
  for (const Case& c : cases) {
    PairCursor cursor{c.pairs, 0};
    const CellValue value = read_field_value(cursor, static_cast<std::uint8_t>(DwgVersion::AC1021));
    EXPECT_EQ(value.data_kind, c.data_kind) << c.pairs[0].text;
    EXPECT_EQ(value.unit_kind, c.unit_kind) << c.pairs[0].text;
  }
  // A FIELD whose value is a point keeps both of its coordinates.
  const auto run = read_objects(
      "0\nFIELD\n5\n44\n1\nAcVar\n2\nA\n90\n0\n97\n0\n91\n0\n92\n0\n94\n0\n95\n0\n96\n0\n300\n\n"
      "93\n0\n90\n32\n92\n24\n11\n1.5\n21\n2.5\n31\n3.5\n94\n0\n");
  const Field* field = object_at<Field>(run, 0x44);
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->value, TypedValue{(Point2Value{1.5, 2.5})});
}

// The same text is read as two releases, and the 4 becomes the format only for AC1018. The
// temporary result lives until the end of the whole statement, so the returned pointer is still
// valid when format is compared.
TEST(ReaderObjectField, FormatOnlyBeforeAc1021AndCountsCapped) {
  const std::string text = "0\nFIELD\n5\n41\n1\nE\n2\ncode\n4\nfmt\n";
  EXPECT_EQ(object_at<Field>(read_objects(text, DwgVersion::AC1018), 0x41)->format, "fmt");
  EXPECT_EQ(object_at<Field>(read_objects(text, DwgVersion::AC1021), 0x41)->format, "");

  // The count claims 30000 children and 20001 are present, so neither number limits the result.
  // The cap of 20000 does.
  std::string many = "0\nFIELD\n5\n42\n1\nE\n90\n30000\n";
  for (int i = 0; i < 20001; ++i) many += "360\n1\n";
  EXPECT_EQ(object_at<Field>(read_objects(many), 0x42)->child_handles.size(), 20000u);

  // With no reactors group the plain 330 is the owner. A field without any content is still
  // stored, with empty texts.
  const auto run = read_objects("0\nFIELD\n5\n43\n330\n7\n");
  const Field* bare = object_at<Field>(run, 0x43);
  ASSERT_NE(bare, nullptr);
  EXPECT_EQ(bare->common.owner, 7u);
  EXPECT_EQ(bare->evaluator_id, "");
}

// The first 330 is the owner, and the 90 says how many of the handles behind it belong to the
// list. With a count of 2 only A and B are kept, and C, D and E are ignored.
TEST(ReaderObjectField, FieldListKeepsCountedHandles) {
  auto run = read_objects("0\nFIELDLIST\n5\n50\n330\n1\n90\n2\n290\n1\n330\nA\n330\nB\n330\nC\n330\nD\n330\nE\n");
  const FieldList* list = object_at<FieldList>(run, 0x50);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->common.owner, 1u);
  EXPECT_TRUE(list->flag);
  EXPECT_EQ(list->field_handles, (std::vector<std::uint64_t>{0xA, 0xB}));

  // The 330 of 2 comes before the count and is not a list entry. Nothing follows the 90, so the
  // list stays empty although a count of 1 was given.
  run = read_objects("0\nFIELDLIST\n5\n51\n330\n1\n330\n2\n90\n1\n");
  EXPECT_TRUE(object_at<FieldList>(run, 0x51)->field_handles.empty());
}

}  // namespace
}  // namespace kestrand
