#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

#include "dxf/tag_fixture.h"
#include "vorn/io/objects_context.h"

namespace vorn::io {
namespace {

using testing::tags_of;

void collect(ObjectsContext& ctx, std::string_view type, std::string_view body) {
  auto tags = tags_of(body);
  collect_object_record(ctx, type, tags);
}

TEST(ObjectsCollector, XrecordsShareOneKeyPerHandleAndKeepTheirFirstPlace) {
  ObjectsContext ctx;
  collect(ctx, "XRECORD", "5\n1a\n1\nfirst\n");
  collect(ctx, "XRECORD", "5\n2B\n1\nother\n");
  collect(ctx, "XRECORD", "5\n1A\n1\nsecond\n");
  ASSERT_EQ(ctx.xrecord_order, (std::vector<HandleKey>{"1A", "2B"}));
  EXPECT_EQ(ctx.xrecords.at("1A").back().text(), "second");
}

TEST(ObjectsCollector, FullCollectionsAndOtherTypeNamesTakeNothing) {
  ObjectsContext ctx;
  for (std::uint64_t h = 1; h <= 1'000'000; ++h) ctx.xrecords.emplace(HandleKey(doc::Handle{h}), TagList{});
  for (int i = 0; i < 1000; ++i) ctx.scales.push_back({"S" + std::to_string(i), 1, 1});
  // A full map takes no new record and replaces none of those it holds.
  collect(ctx, "XRECORD", "5\n1A\n1\nlate\n");
  EXPECT_TRUE(ctx.xrecords.at("1A").empty());
  collect(ctx, "XRECORD", "5\nF4241\n1\nnew\n");
  EXPECT_FALSE(ctx.xrecords.contains("F4241"));
  collect(ctx, "SCALE", "5\n1\n300\nNew\n140\n1.0\n141\n2.0\n");
  EXPECT_FALSE(has_name_ignoring_case(ctx.scales, "New"));
  // Type names are compared exactly.
  ObjectsContext lower;
  collect(lower, "layout", "1\nSheet\n1001\nVORN\n1000\nPSVIEW\n1002\n{\n1010\n1\n1020\n2\n1040\n3\n1002\n}\n");
  collect(lower, "Xrecord", "5\n1\n");
  EXPECT_TRUE(lower.layout_views.empty());
  EXPECT_TRUE(lower.xrecords.empty());
}

TEST(ObjectsCollector, ScalesOfListedNamesCostOneLookupEach) {
  ObjectsContext ctx;
  char body[96];
  for (int i = 0; i < 999; ++i) {
    std::snprintf(body, sizeof body, "5\n1\n300\nS%04d\n140\n1.0\n141\n%d.0\n", i, i + 1);
    collect(ctx, "SCALE", body);
  }
  ASSERT_EQ(ctx.scales.size(), 999u);
  // Records repeating the last name, in another case: the list stays below
  // its cap, so each one is checked against it.
  const auto repeated = tags_of("5\n1\n300\ns0998\n140\n1.0\n141\n7.0\n");
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 1'000'000; ++i) collect_object_record(ctx, "SCALE", repeated);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
  ASSERT_EQ(ctx.scales.size(), 999u);
  EXPECT_EQ(ctx.scales.back(), (doc::AnnoScale{"S0998", 1, 999}));
  collect(ctx, "SCALE", "5\n1\n300\nLast\n140\n1.0\n141\n2.0\n");
  collect(ctx, "SCALE", "5\n1\n300\nOver\n140\n1.0\n141\n2.0\n");
  ASSERT_EQ(ctx.scales.size(), 1000u);
  EXPECT_EQ(ctx.scales.back().name, "Last");
}

TEST(ObjectsCollector, DictionaryEntriesUseThePendingName) {
  ObjectsContext ctx;
  collect(ctx, "DICTIONARY", "5\nC\n350\n99\n3\nA\n3\nB\n350\n2f\n360\n3c\n");
  ASSERT_EQ(ctx.dictionary_entries.size(), 1u);
  EXPECT_EQ(ctx.dictionary_entries[0], (std::pair<HandleKey, HandleKey>{"C", "2F"}));
  EXPECT_EQ(ctx.entry_names.at("2F"), "B");
  EXPECT_FALSE(ctx.entry_names.contains("99"));
  EXPECT_FALSE(ctx.entry_names.contains("3C"));  // the name was used up by 2F
  // A handle listed again under another name takes the later name.
  collect(ctx, "DICTIONARY", "5\nD\n3\nLater\n350\n2F\n");
  EXPECT_EQ(ctx.entry_names.at("2F"), "Later");
}

TEST(ObjectsCollector, FullEntryListStillNamesNewEntries) {
  ObjectsContext ctx;
  ctx.dictionary_entries.assign(1'000'000, {HandleKey("A"), HandleKey("B")});
  // The list is full: the pair is not appended, but the entry still gets its name.
  collect(ctx, "DICTIONARY", "5\nC\n3\nName\n350\n2f\n");
  EXPECT_EQ(ctx.dictionary_entries.size(), 1'000'000u);
  EXPECT_EQ(ctx.dictionary_entries.back(), (std::pair<HandleKey, HandleKey>{"A", "B"}));
  EXPECT_EQ(ctx.entry_names.at("2F"), "Name");
  // One below the cap, the last pair still fits.
  ctx.dictionary_entries.pop_back();
  collect(ctx, "DICTIONARY", "5\nD\n3\nOther\n360\n3c\n");
  EXPECT_EQ(ctx.dictionary_entries.size(), 1'000'000u);
  EXPECT_EQ(ctx.dictionary_entries.back(), (std::pair<HandleKey, HandleKey>{"D", "3C"}));
}

TEST(ObjectsCollector, ScalesSkipCaseDuplicates) {
  ObjectsContext ctx;
  collect(ctx, "SCALE", "5\n1\n300\n1:2\n140\n1.0\n141\n2.0\n");
  collect(ctx, "SCALE", "5\n2\n300\n1:2\n140\n1.0\n141\n3.0\n");
  collect(ctx, "SCALE", "5\n3\n300\nA\n140\n1.0\n141\n3.0\n");
  collect(ctx, "SCALE", "5\n4\n300\na\n140\n1.0\n141\n3.0\n");
  ASSERT_EQ(ctx.scales.size(), 2u);
  EXPECT_EQ(ctx.scales[1].name, "A");
}

TEST(ObjectsCollector, LayoutViewsAndCoordinateSystems) {
  ObjectsContext ctx;
  collect(ctx, "LAYOUT",
          "5\n10\n100\nAcDbPlotSettings\n1\nsetup\n100\nAcDbLayout\n1\nSheet\n13\n1\n23\n2\n33\n0\n"
          "16\n1\n26\n0\n36\n0\n17\n0\n27\n1\n37\n0\n345\n 2a \n1001\nVORN\n1000\nPSVIEW\n1002\n{\n"
          "1010\n5\n1020\n6\n1040\n7\n1002\n}\n");
  ASSERT_EQ(ctx.layout_views.size(), 1u);
  EXPECT_EQ(ctx.layout_views[0].layout, "Sheet");
  EXPECT_EQ(ctx.layout_views[0].size, 7.0);
  ASSERT_EQ(ctx.layout_ucs.size(), 1u);
  EXPECT_EQ(ctx.layout_ucs[0].origin, (geom::Point3{1, 2, 0}));
  EXPECT_EQ(ctx.layout_ucs[0].ucs_handle, " 2a ");
  // No AcDbLayout marker: the name comes from the whole record; no 1040, no 17.
  collect(ctx, "LAYOUT", "1\nOther\n13\n0\n16\n1\n1001\nVORN\n1000\nPSVIEW\n1002\n{\n1010\n5\n1020\n6\n1002\n}\n");
  EXPECT_EQ(ctx.layout_views.size(), 1u);
  EXPECT_EQ(ctx.layout_ucs.size(), 1u);
  collect(ctx, "layout", "1\nLower\n13\n0\n16\n1\n17\n1\n");
  EXPECT_EQ(ctx.layout_ucs.size(), 1u);
  // The x axis (16) is needed as much as the origin and the y axis.
  collect(ctx, "LAYOUT", "1\nNoX\n13\n0\n17\n1\n");
  EXPECT_EQ(ctx.layout_ucs.size(), 1u);
  // Without the marker the first group 1 of the record names it; no 345 gives no UCS handle.
  collect(ctx, "LAYOUT", "1\nWhole\n1\nLater\n13\n4\n16\n1\n17\n0\n27\n1\n");
  ASSERT_EQ(ctx.layout_ucs.size(), 2u);
  EXPECT_EQ(ctx.layout_ucs[1].layout, "Whole");
  EXPECT_EQ(ctx.layout_ucs[1].origin, (geom::Point3{4, 0, 0}));
  EXPECT_EQ(ctx.layout_ucs[1].ucs_handle, std::nullopt);
}

TEST(ObjectsCollector, WipeoutFrameAcceptsZeroToTwoOnly) {
  struct Case {
    const char* body;
    std::optional<std::int64_t> frame;
  } cases[] = {{"70\n1\n", 1}, {"70\n3\n", std::nullopt}, {"70\n-1\n", std::nullopt}, {"5\n1\n", std::nullopt}};
  for (const Case& c : cases) {
    ObjectsContext ctx;
    collect(ctx, "WIPEOUTVARIABLES", c.body);
    EXPECT_EQ(ctx.wipeout_frame, c.frame) << c.body;
  }
  // A later record with a value out of range clears what an earlier one set.
  ObjectsContext ctx;
  collect(ctx, "WIPEOUTVARIABLES", "70\n1\n");
  collect(ctx, "WIPEOUTVARIABLES", "70\n5\n");
  EXPECT_FALSE(ctx.wipeout_frame);
}

TEST(DictionaryEntryText, JoinsGroupOneAndThreePieces) {
  ObjectsContext ctx;
  collect(ctx, "DICTIONARY", "5\nA\n3\nVORN_DIMASSOC\n350\nB\n3\nTOLVERIN_UCSNAME\n350\nC\n");
  collect(ctx, "XRECORD", "5\nB\n330\nA\n100\nAcDbXrecord\n1\n1\n3\n2\n70\n5\n");
  EXPECT_EQ(dictionary_entry_text(ctx, "VORN_DIMASSOC"), "12");
  EXPECT_EQ(dictionary_entry_text(ctx, "vorn_dimassoc"), std::nullopt);
  EXPECT_EQ(own_entry_text(ctx, "UCSNAME"), std::nullopt);  // entry without an XRECORD
  EXPECT_EQ(own_entry_text(ctx, "DIMASSOC"), "12");
}

// The joined text stops growing once it is longer than the payload limit: the
// piece that crosses the limit is kept, the pieces after it are not.
TEST(DictionaryEntryText, StopsAddingPiecesPastThePayloadLimit) {
  auto piece = [](std::int32_t code, std::string_view text) {
    dxf::DxfTag tag;
    tag.code = code;
    tag.value.assign_text(text);
    return tag;
  };
  ObjectsContext ctx;
  ctx.entry_names.emplace(HandleKey("B"), "VORN_PLOTSTYLES");
  ctx.xrecords.emplace(HandleKey("B"),
                       TagList{piece(1, std::string(kPayloadTextLimit, 'a')), piece(3, "x"), piece(1, "y")});
  const std::optional<std::string> text = dictionary_entry_text(ctx, "VORN_PLOTSTYLES");
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(text->size(), kPayloadTextLimit + 1);
  EXPECT_EQ(text->back(), 'x');
}

TEST(OwnerHandle, SkipsReactorsAndStopsAtTheSubclassMarker) {
  auto a = tags_of("102\n{ACAD_REACTORS\n330\n1F\n102\n}\n330\n2a\n100\nAcDbXrecord\n");
  EXPECT_EQ(owner_handle(a), "2A");
  auto b = tags_of("100\nAcDbXrecord\n330\n2A\n");
  EXPECT_EQ(owner_handle(b), std::nullopt);
}

}  // namespace
}  // namespace vorn::io
