/*
 * Checks how extended data is gathered from a pair stream into records, and which pair or error
 * ends the gathering. Literal (code, value) lines go through a TextStream into read_xdata, and the
 * cases compare the records, their items and the pair handed back in the run's next field. The
 * last case does the same for skip_group_block, judging it by what the stream gives afterwards.
 * Reading consumes the stream, so a new one is built for each text.
 */
#include "io/dxf/reader/section_reader/xdata_reader.h"

#include <gtest/gtest.h>

#include "reader_frame_streams.h"

namespace kestrand {
namespace {

using reader_testing::GroupLine;
using reader_testing::TextStream;
using Item = ExtendedDataItem;

// A failed read is recorded as a test failure and becomes an empty run, so callers must check the
// record count before they index.
XdataRun run_of(TextStream& stream) {
  CadResult<XdataRun> run = read_xdata(*stream);
  EXPECT_TRUE(run.ok()) << (run.ok() ? "" : run.error().message());
  return run.ok() ? std::move(run).value() : XdataRun{};
}

// The items of a single record named APP followed by the given pairs.
std::vector<Item> items_of(std::initializer_list<GroupLine> groups) {
  std::string text = reader_testing::dxf_text({{1001, "APP"}});
  text += reader_testing::dxf_text(groups);
  TextStream stream(std::move(text));
  XdataRun run = run_of(stream);
  // Without this guard records[0] could be out of range. ADD_FAILURE is used because an ASSERT
  // macro cannot return from a function that has a result.
  if (run.data.size() != 1) {
    ADD_FAILURE() << "records: " << run.data.size();
    return {};
  }
  return run.data.records[0].items;
}

TEST(ReaderXdata, RecordsStayApartAndTheEndingPairIsReturned) {
  // Neighbouring records with the same name are not merged, and the 0 pair that ends the run must
  // come back or the next entity would lose its start.
  TextStream stream({{1001, "ACAD"}, {1000, "x"}, {1001, "ACAD"}, {1000, "y"}, {0, "LINE"}});
  XdataRun run = run_of(stream);
  ASSERT_EQ(run.data.size(), 2u);
  EXPECT_EQ(run.data.records[0], ExtendedDataRecord("ACAD", {Item::string("x")}));
  EXPECT_EQ(run.data.records[1], ExtendedDataRecord("ACAD", {Item::string("y")}));
  ASSERT_TRUE(run.next.has_value());
  EXPECT_EQ(run.next->code, 0);
  EXPECT_EQ(run.next->text, "LINE");

  // A name without items still makes a record, and the spaces around the name are kept.
  TextStream empty_record({{1001, " App "}, {100, "AcDbLine"}});
  run = run_of(empty_record);
  ASSERT_EQ(run.data.size(), 1u);
  EXPECT_EQ(run.data.records[0].application, " App ");
  EXPECT_TRUE(run.data.records[0].items.empty());
  ASSERT_TRUE(run.next.has_value());
  EXPECT_EQ(run.next->code, 100);

  TextStream to_end({{1001, "A"}, {1000, "v"}});
  run = run_of(to_end);
  EXPECT_EQ(run.data.size(), 1u);
  EXPECT_FALSE(run.next.has_value());
}

TEST(ReaderXdata, ItemsBeforeAnyApplicationAreDropped) {
  // The x and y read before the first name are lost as well: the 1030 under A finds nothing to
  // complete and adds no point.
  TextStream stream({{1000, "lost"}, {1010, "1"}, {1020, "2"}, {1001, "A"}, {1030, "3"}, {1000, "kept"}});
  XdataRun run = run_of(stream);
  ASSERT_EQ(run.data.size(), 1u);
  EXPECT_EQ(run.data.records[0].items, (std::vector<Item>{Item::string("kept")}));
}

TEST(ReaderXdata, PointsAreAssembledAtTheirZCode) {
  struct Case {
    const char* name;
    std::initializer_list<GroupLine> groups;
    std::vector<Item> items;
  };
  // The z code decides both the place and the kind of the point, so 1040 comes out ahead of the
  // point it interrupts. A 1030 after 1011 and 1021 gives a plain point with z 0. A second 1010
  // discards the y already read, so the 1030 after it adds nothing.
  const Case cases[] = {
      {"full point", {{1010, "1"}, {1020, "2"}, {1030, "3"}}, {Item::point_value({1, 2, 3})}},
      {"z no number", {{1010, "1"}, {1020, "2"}, {1030, "z"}}, {Item::point_value({1, 2, 0})}},
      {"no x", {{1020, "5"}, {1030, "6"}}, {}},
      {"item in between", {{1010, "1"}, {1020, "2"}, {1040, "7.5"}, {1030, "3"}},
       {Item::real_value(7.5), Item::point_value({1, 2, 3})}},
      {"z of another kind", {{1011, "1"}, {1021, "2"}, {1030, "3"}}, {Item::point_value({1, 2, 0})}},
      {"open at the end", {{1010, "1"}, {1020, "2"}}, {}},
      {"x restarts", {{1010, "1"}, {1020, "2"}, {1010, "4"}, {1030, "3"}}, {}},
      {"world kinds",
       {{1011, "1"}, {1021, "2"}, {1031, "3"}, {1012, "4"}, {1022, "5"}, {1032, "6"}, {1013, "7"}, {1023, "8"},
        {1033, "9"}},
       {Item::point_of(Item::Kind::WorldPosition, {1, 2, 3}), Item::point_of(Item::Kind::WorldDisplacement, {4, 5, 6}),
        Item::point_of(Item::Kind::WorldDirection, {7, 8, 9})}},
  };
  for (const Case& c : cases) EXPECT_EQ(items_of(c.groups), c.items) << c.name;
}

TEST(ReaderXdata, PointSurvivesANewApplication) {
  // Unlike items before the first name, a half-read point outlives a change of record: x and y
  // come from A, yet the point lands in B.
  TextStream stream({{1001, "A"}, {1010, "1"}, {1020, "2"}, {1001, "B"}, {1030, "3"}});
  XdataRun run = run_of(stream);
  ASSERT_EQ(run.data.size(), 2u);
  EXPECT_TRUE(run.data.records[0].items.empty());
  EXPECT_EQ(run.data.records[1].items, (std::vector<Item>{Item::point_value({1, 2, 3})}));
}

TEST(ReaderXdata, ScalarItems) {
  struct Case {
    GroupLine group;
    std::vector<Item> items;
  };
  // Values that do not fit are dropped, not clamped: 40000 is too large for 1070 but fits 1071.
  // Binary text is taken two characters at a time, so 0A1 gives 0A and 01, and 0G is dropped while
  // 12 stays. The last literal is split because a hex escape would otherwise swallow the 41.
  const Case cases[] = {
      {{1005, "+1A"}, {Item::handle_value(0x1A)}},
      {{1005, "00000000000000001A"}, {Item::handle_value(0x1A)}},
      {{1005, ""}, {}},
      {{1005, "-1A"}, {}},
      {{1070, "40000"}, {}},
      {{1070, "-7"}, {Item::int16(-7)}},
      {{1071, "40000"}, {Item::int32(40000)}},
      {{1071, "1.5"}, {}},
      {{1040, "abc"}, {}},
      {{1041, "2"}, {Item::real_of(Item::Kind::Distance, 2)}},
      {{1042, "3"}, {Item::real_of(Item::Kind::ScaleFactor, 3)}},
      {{1002, "{"}, {Item::open_brace()}},
      {{1003, " Layer "}, {Item::layer_name(" Layer ")}},
      {{1004, ""}, {Item::binary({})}},
      {{1004, "0A1"}, {Item::binary({0x0A, 0x01})}},
      {{1004, "0G12"}, {Item::binary({0x12})}},
      {{1004, "+F"}, {Item::binary({0x0F})}},
      {{1004, "\xC3\xA9" "41"}, {Item::binary({0x41})}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(items_of({c.group}), c.items) << c.group.code << " " << c.group.value;
  }
}

TEST(ReaderXdata, StreamErrorDropsTheRun) {
  // The text ends after a code with no value line, so the item x read before it is lost with the
  // run.
  TextStream stream(std::string("1001\nA\n1000\nx\n1000\n"));
  CadResult<XdataRun> run = read_xdata(*stream);
  ASSERT_FALSE(run.ok());
  EXPECT_EQ(run.error().kind(), CadErrorKind::Parse);
}

TEST(ReaderXdata, SkipGroupBlockStopsAtTheFirstClosingBrace) {
  // The 102 "}" pair must still be unread after the skip, with the layer pair behind it.
  TextStream stream({{102, "{B"}, {1, "x"}, {102, " } "}, {102, "}"}, {8, "L"}});
  ASSERT_TRUE(skip_group_block(*stream).ok());
  EXPECT_EQ(stream.next(), (std::pair<std::int32_t, std::string>{102, "}"}));

  // A value that merely starts with a brace closes nothing, and running into the end of the stream
  // is still a success.
  TextStream no_close({{102, "}x"}, {1, "y"}});
  ASSERT_TRUE(skip_group_block(*no_close).ok());
  EXPECT_EQ(no_close.next().first, -1);
}

}  // namespace
}  // namespace kestrand
