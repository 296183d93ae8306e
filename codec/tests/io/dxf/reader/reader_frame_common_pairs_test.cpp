/*
 * Feeds short lists of group pairs to read_common_entity_pair and checks which fields of
 * CadEntityCommon they set, which pairs are left to the entity's own reader and where the stream
 * stands afterwards. read_common runs the pair loop and gathers the common data, the unhandled
 * codes and the error text in one CommonRead, so a test compares a single result. The reader gets
 * the stream as well as the pair, because a 102 group or an extended-data run makes it read on
 * past the pair it was given.
 */
#include "io/dxf/reader/section_reader/common_pairs.h"

#include <gtest/gtest.h>

#include "reader_frame_streams.h"

namespace kestrand {
namespace {

using reader_testing::GroupLine;
using reader_testing::TextStream;

// Reads the stream as an entity reader does: every pair goes to the common
// reader, and the ones it does not handle are listed. Stops at a 0 pair, which
// is left for the caller.
struct CommonRead {
  CadEntityCommon common;
  std::vector<std::int32_t> unhandled;
  std::string error;
};

CommonRead read_common(TextStream& stream) {
  CommonRead out;
  while (true) {
    PairResult r = stream->next_group_pair();
    if (!r.ok()) {
      out.error = r.error().message();
      return out;
    }
    // The end of the stream is a normal end of the record, so error stays empty.
    if (!r.value()) return out;
    const DxfPair pair = std::move(*r.value());
    if (pair.code == 0) {
      // The 0 pair opens the next record; without the push back the caller would miss that
      // record's type.
      stream->push_back(pair);
      return out;
    }
    CadResult<bool> handled = read_common_entity_pair(*stream, pair, out.common);
    if (!handled.ok()) {
      out.error = handled.error().message();
      return out;
    }
    // False means that the pair is not a common one. A common pair with a bad value still counts
    // as handled and is not listed.
    if (!handled.value()) out.unhandled.push_back(pair.code);
  }
}

CommonRead read_common(std::initializer_list<GroupLine> groups) {
  TextStream stream(groups);
  return read_common(stream);
}

TEST(ReaderCommonPairs, SimpleGroups) {
  const CommonRead r = read_common({{5, " 2F "}, {6, " DASHED"}, {8, "Walls "}, {48, "0.5"}, {60, "1"},
                                    {330, "1F"}, {370, "-3"}, {430, "RAL 9010"}, {440, "33554687"}, {10, "1.0"}});
  EXPECT_EQ(r.error, "");
  EXPECT_EQ(r.common.handle, 0x2Fu);
  // Names keep their blanks, while the handle text " 2F " above is read trimmed.
  EXPECT_EQ(r.common.linetype.view(), " DASHED");
  EXPECT_EQ(r.common.layer.view(), "Walls ");
  EXPECT_EQ(r.common.linetype_scale, 0.5);
  EXPECT_TRUE(r.common.invisible);
  EXPECT_EQ(r.common.owner_handle, 0x1Fu);
  EXPECT_EQ(r.common.line_weight, LineWeight::by_default());
  EXPECT_EQ(r.common.color_name(), std::optional<std::string>("RAL 9010"));
  EXPECT_EQ(r.common.transparency, CadTransparency::value(0));  // 0x020000FF
  EXPECT_EQ(r.unhandled, (std::vector<std::int32_t>{10}));
}

TEST(ReaderCommonPairs, ValuesThatDoNotConvertKeepTheField) {
  const CommonRead r = read_common({{5, "1A"}, {5, "zz"}, {48, "x"}, {330, "2B"}, {330, "-"}, {370, "-5"},
                                    {420, "4294967296"}, {62, "100000"}});
  EXPECT_EQ(r.common.handle, 0x1Au);
  EXPECT_EQ(r.common.linetype_scale, 1.0);
  EXPECT_EQ(r.common.owner_handle, 0x2Bu);
  // -5 converts and is kept as a plain number; it is not one of the named weights -1, -2 and -3.
  EXPECT_EQ(r.common.line_weight, LineWeight::of(-5));
  // 4294967296 is one past 32 bits and 100000 does not fit 16 bits, so neither pair replaces the
  // default colour.
  EXPECT_EQ(r.common.color, CadColor::by_layer());
  EXPECT_TRUE(r.unhandled.empty());
}

TEST(ReaderCommonPairs, IndexAndTrueColourLastOneWins) {
  EXPECT_EQ(read_common({{62, "5"}, {420, "16711680"}}).common.color, CadColor::rgb(255, 0, 0));
  EXPECT_EQ(read_common({{420, "16711680"}, {62, "5"}}).common.color, CadColor::index(5));
  // The sign of an index is dropped: -3 gives colour 3.
  EXPECT_EQ(read_common({{62, "-3"}}).common.color, CadColor::index(3));
  EXPECT_EQ(read_common({{62, "0"}}).common.color, CadColor::by_block());
}

TEST(ReaderCommonPairs, PaperSpaceMarkerIsOnlySet) {
  EXPECT_EQ(read_common({{67, "1"}, {67, "0"}}).common.entity_mode, std::optional<std::uint8_t>(1));
  // Neither 0 nor 2 sets the mode, so it stays without a value.
  EXPECT_EQ(read_common({{67, "0"}, {67, "2"}}).common.entity_mode, std::nullopt);
}

TEST(ReaderCommonPairs, VisualStyleSlotsFillInOrder) {
  // The bad text "zz" uses up no slot, so A2 lands in the second one. A4 comes when the three
  // slots are full and displaces none of them.
  const CommonRead r = read_common({{348, "A1"}, {348, "zz"}, {348, "A2"}, {348, "A3"}, {348, "A4"}});
  EXPECT_EQ(r.common.full_visual_style(), std::optional<std::uint64_t>(0xA1));
  EXPECT_EQ(r.common.face_visual_style(), std::optional<std::uint64_t>(0xA2));
  EXPECT_EQ(r.common.edge_visual_style(), std::optional<std::uint64_t>(0xA3));
}

TEST(ReaderCommonPairs, ReactorGroups) {
  CommonRead r = read_common({{102, "{ACAD_REACTORS"}, {330, "1A"}, {330, "zz"}, {5, "77"}, {330, "+2B"},
                              {102, "}"}, {8, "L"}});
  EXPECT_EQ(r.common.reactors.vector(), (std::vector<std::uint64_t>{0x1A, 0x2B}));
  EXPECT_EQ(r.common.handle, 0u);  // the 5 inside the group is dropped
  EXPECT_EQ(r.common.layer.view(), "L");

  // A second reactor group replaces the list of the first instead of adding to it.
  r = read_common({{102, "{ACAD_REACTORS"}, {330, "1"}, {102, "}"}, {102, "{ACAD_REACTORS"}, {330, "2"}, {102, "}"}});
  EXPECT_EQ(r.common.reactors.vector(), (std::vector<std::uint64_t>{2}));

  // A stream that ends inside the group ends it without an error.
  r = read_common({{102, "{ACAD_REACTORS"}});
  EXPECT_EQ(r.error, "");
  EXPECT_TRUE(r.common.reactors.empty());
}

TEST(ReaderCommonPairs, ExtensionDictionaryGroups) {
  CommonRead r = read_common({{102, "{ACAD_XDICTIONARY"}, {360, "3C"}, {360, "q"}, {102, "}"}});
  EXPECT_EQ(r.common.extension_dictionary, std::optional<std::uint64_t>(0x3C));

  // An empty later group clears the handle that the earlier one gave.
  r = read_common({{102, "{ACAD_XDICTIONARY"}, {360, "3C"}, {102, "}"}, {102, "{ACAD_XDICTIONARY"}, {102, "}"}});
  EXPECT_FALSE(r.common.extension_dictionary.has_value());

  // Another letter case is an unknown group, skipped to its "}".
  r = read_common({{102, "{acad_xdictionary"}, {360, "3C"}, {8, "skipped"}, {102, "}"}, {6, "after"}});
  EXPECT_FALSE(r.common.extension_dictionary.has_value());
  EXPECT_EQ(r.common.layer.view(), "0");
  EXPECT_EQ(r.common.linetype.view(), "after");
}

TEST(ReaderCommonPairs, UnknownGroupEndsAtItsFirstClosingBrace) {
  // Braces are not counted: the first "}" closes APP although INNER was opened inside it.
  // "between" is therefore read as a layer again, and the second "}" and "stray" are taken without
  // effect, so 10 is the one code left over.
  const CommonRead r = read_common({{102, "{APP"}, {102, "{INNER"}, {8, "inner"}, {102, "}"}, {8, "between"},
                                    {10, "1"}, {102, "}"}, {102, "stray"}, {6, "CONT"}});
  EXPECT_EQ(r.common.layer.view(), "between");
  EXPECT_EQ(r.common.linetype.view(), "CONT");
  EXPECT_EQ(r.unhandled, (std::vector<std::int32_t>{10}));
}

TEST(ReaderCommonPairs, ExtendedDataRunLeavesTheNextRecordForTheCaller) {
  TextStream stream({{8, "L"}, {1001, "APP"}, {1000, "x"}, {1070, "3"}, {1001, "B"}, {0, "LINE"}, {8, "next"}});
  const CommonRead r = read_common(stream);
  EXPECT_EQ(r.error, "");
  ASSERT_EQ(r.common.extended_data.size(), 2u);
  EXPECT_EQ(r.common.extended_data.records[0].application, "APP");
  EXPECT_EQ(r.common.extended_data.records[0].items,
            (std::vector<ExtendedDataItem>{ExtendedDataItem::string("x"), ExtendedDataItem::int16(3)}));
  EXPECT_TRUE(r.common.extended_data.records[1].items.empty());
  // The run is read up to the 0 pair, which must come back whole, with its code and its text.
  EXPECT_EQ(stream.next(), (std::pair<std::int32_t, std::string>{0, "LINE"}));
}

TEST(ReaderCommonPairs, StreamErrorsStopTheRecord) {
  // The value line of a pair inside the reactor group is missing.
  TextStream stream(std::string("102\n{ACAD_REACTORS\n330\n"));
  const CommonRead r = read_common(stream);
  EXPECT_EQ(r.error, "Parse error: Unexpected EOF after code 330 at line 3");
}

}  // namespace
}  // namespace kestrand
