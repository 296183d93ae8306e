/*
 * Checks what the reader does after a record has failed, and the helpers that collect and hand out
 * pairs. recover_read_error notes the error in the DxfSectionReader and then reads on to the next
 * 0 pair, which it leaves in the stream; it gives up at a read limit or when the stream no longer
 * moves. ScriptedStream stands in for a real stream where a test has to set the position of each
 * read by hand. The SubclassPairs tests cover a store in which reading a value also removes it, so
 * the order of the getter calls is part of what they check.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <vector>

#include "io/dxf/reader/section_reader.h"
#include "io/dxf/reader/subclass_pairs.h"
#include "reader_frame_streams.h"

namespace kestrand {
namespace {

using reader_testing::dxf_text;
using reader_testing::TextStream;

TEST(ReaderRecovery, SkipsToTheNextRecord) {
  TextStream stream({{0, "TEXT"}, {8, "rest"}, {10, "1"}, {0, "LINE"}, {8, "next"}});
  // Taking the record's 0 pair first puts the stream inside TEXT, as it is when a record reader
  // fails.
  EXPECT_EQ(stream.next().second, "TEXT");
  DxfSectionReader reader(*stream, true);
  ASSERT_TRUE(recover_read_error(reader, CadError::parse("bad value")).ok());
  EXPECT_EQ(reader.error_count, 1u);
  ASSERT_EQ(reader.recovered_errors.size(), 1u);
  EXPECT_EQ(reader.recovered_errors[0].message, "Parse error: bad value");
  // The error is placed where the stream stood when it was handed over.
  EXPECT_EQ(reader.recovered_errors[0].position.line, std::optional<std::uint64_t>(1));
  EXPECT_EQ(reader.recovered_errors[0].position.byte_offset, std::optional<std::uint64_t>(0));
  // The type is that of the last 0 pair read before the error, not of the record at which the
  // skipping ends.
  EXPECT_EQ(reader.recovered_errors[0].position.record_type, std::optional<std::string>("TEXT"));
  EXPECT_EQ(stream.next(), (std::pair<std::int32_t, std::string>{0, "LINE"}));
}

TEST(ReaderRecovery, StopsAtTheReadLimitAndAtAStuckStream) {
  std::string text;
  // Two lines for each pair and no 0 pair anywhere, so nothing but the limit can stop the
  // skipping.
  for (int i = 0; i < 5000; ++i) text += "8\nx\n";
  TextStream stream(text);
  DxfSectionReader reader(*stream, true);
  ASSERT_TRUE(recover_read_error(reader, CadError::parse("e")).ok());
  // 4096 pairs were read, so the pair read next is the 4097th, on line 8193.
  EXPECT_EQ(stream.next().first, 8);
  EXPECT_EQ(stream->position().line, std::optional<std::uint64_t>(8193));

  // A stream whose every line fails: the second failure without progress ends it.
  std::string broken;
  for (int i = 0; i < 10; ++i) broken += "bad\n";
  TextStream failing(broken);
  DxfSectionReader stuck(*failing, true);
  ASSERT_TRUE(recover_read_error(stuck, CadError::parse("e")).ok());
  // Just the error handed in is recorded; the read failures met while skipping are not added to
  // the list.
  EXPECT_EQ(stuck.recovered_errors.size(), 1u);

  // The count stops at its maximum. Without that, one more error would wrap it to 0 and the reader
  // would seem to have had none.
  reader.error_count = std::numeric_limits<std::uint64_t>::max();
  ASSERT_TRUE(recover_read_error(reader, CadError::parse("e")).ok());
  EXPECT_EQ(reader.error_count, std::numeric_limits<std::uint64_t>::max());
}

// A stream that plays a script of pairs and read errors, each at a given
// place, and counts the reads.
class ScriptedStream final : public DxfPairStream {
 public:
  // One scripted read. The offset and line are what position() reports after the step, for an
  // error as well as for a pair; code is used for pairs alone.
  struct Step {
    bool error;
    std::int32_t code;
    std::optional<std::uint64_t> offset;
    std::optional<std::uint64_t> line;
  };
  // start is the position reported before the first read, which is the place of the error that the
  // test hands in.
  ScriptedStream(ReaderPosition start, std::vector<Step> steps) : position_(std::move(start)), steps_(std::move(steps)) {}

  PairResult next_group_pair() override {
    ++reads;
    // A pushed-back pair comes out first. It uses no step and leaves the position alone, but it
    // does count as a read.
    if (pushed_) {
      std::optional<DxfPair> pair = std::move(pushed_);
      pushed_.reset();
      return pair;
    }
    // Past the script the last step repeats, so a reader that never stops is seen.
    if (steps_.empty()) return std::optional<DxfPair>();
    // next_ keeps growing past the script while the index is held at the last step.
    const Step& step = steps_[std::min(next_, steps_.size() - 1)];
    ++next_;
    // The position is set before the error is returned, so the caller sees where the failed read
    // stood.
    position_.byte_offset = step.offset;
    position_.line = step.line;
    if (step.error) return CadError::parse("scripted");
    return std::optional<DxfPair>(parse_group_value(step.code, "x"));
  }
  // This and the other stubs answer with empty values and take no step, so the script moves on
  // through next_group_pair alone.
  CadResult<std::optional<std::int32_t>> peek_code() override { return std::optional<std::int32_t>(); }
  // There is room for one pair; a second push before a read would replace the first.
  void push_back(DxfPair pair) override { pushed_ = std::move(pair); }
  CadResult<void> rewind() override { return {}; }
  void set_code_page(std::optional<CodePage>) override {}
  ReaderPosition position() const override { return position_; }
  void set_xdata_capture(bool) override {}
  CapturedXdata take_captured_xdata() override { return {}; }

  std::size_t reads = 0;
  // Left public so that a test can see whether a 0 pair was handed back at the end.
  std::optional<DxfPair> pushed_;

 private:
  ReaderPosition position_;
  std::vector<Step> steps_;
  std::size_t next_ = 0;
};

// A read error at the place of the one before (byte offset and line both
// equal) ends the recovery; errors that move on, by offset or by line, do not.
TEST(ReaderRecovery, ReadErrorsStopItOnlyWhereTheStreamStands) {
  using Step = ScriptedStream::Step;
  const auto error_at = [](std::optional<std::uint64_t> offset, std::optional<std::uint64_t> line) {
    return Step{true, 0, offset, line};
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    // The number of next_group_pair calls expected, counting the one that ends the recovery.
    std::size_t reads;
    bool record_start;  // a 0 pair ends the recovery and is pushed back
  };
  // Each read is compared with the place of the read before it, whether that gave an error or a
  // pair. In "moves twice, then stuck" the place goes from 10/5 to 11/6 and 12/7, and the second
  // 12/7 ends it after three reads. In "an error where the last pair stood" the pair moves the
  // stream to 11/6, so the first error there is already without progress. A missing line is
  // compared like a value: two errors at offset 11 without a line are at the same place.
  const Case cases[] = {
      {"stuck at once", {error_at(10, 5)}, 1, false},
      {"moves twice, then stuck", {error_at(11, 6), error_at(12, 7), error_at(12, 7)}, 3, false},
      {"lines move at one offset", {error_at(10, 6), error_at(10, 7), error_at(10, 7)}, 3, false},
      {"offsets move without lines", {error_at(11, std::nullopt), error_at(11, std::nullopt)}, 2, false},
      {"an error where the last pair stood", {Step{false, 8, 11, 6}, error_at(11, 6)}, 2, false},
      {"an error past the last pair", {Step{false, 8, 11, 6}, error_at(12, 7), Step{false, 0, 13, 8}}, 3, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReaderPosition start;
    // The first case fails at exactly this place, so its single read is enough to stop.
    start.byte_offset = 10;
    start.line = 5;
    ScriptedStream stream(start, c.steps);
    DxfSectionReader reader(stream, true);
    ASSERT_TRUE(recover_read_error(reader, CadError::parse("first")).ok());
    EXPECT_EQ(stream.reads, c.reads);
    // The scripted errors are not recorded, only the one handed in.
    EXPECT_EQ(reader.recovered_errors.size(), 1u);
    ASSERT_EQ(stream.pushed_.has_value(), c.record_start);
    if (c.record_start) {
      EXPECT_EQ(stream.pushed_->code, 0);
    }
  }
}

TEST(ReaderRecovery, HandleAndOwnerAndHandleRuns) {
  TextStream stream({{5, "1A"}, {330, "1F"}, {5, " 2"}, {0, "NEXT"}});
  auto result = read_handle_and_owner(*stream);
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(result.value(), (std::pair<std::uint64_t, std::uint64_t>{0x1A, 0x1F}));  // " 2" is not trimmed
  // The run stops before the 0 pair and leaves it for the next read.
  EXPECT_EQ(stream.next().second, "NEXT");

  // A later valid text replaces an earlier value; an invalid one keeps it.
  TextStream repeated({{5, "1A"}, {330, "1"}, {5, "2B"}, {330, "3C"}, {330, "-1"}, {5, ""}});
  EXPECT_EQ(read_handle_and_owner(*repeated).value(), (std::pair<std::uint64_t, std::uint64_t>{0x2B, 0x3C}));

  // An owner text that never converts leaves the owner at 0 and does not fail the read.
  TextStream bad_owner({{5, "1A"}, {330, "G"}});
  EXPECT_EQ(read_handle_and_owner(*bad_owner).value(), (std::pair<std::uint64_t, std::uint64_t>{0x1A, 0}));

  const std::vector<ExtendedDataItem> handles{ExtendedDataItem::handle_value(1), ExtendedDataItem::handle_value(2)};
  EXPECT_EQ(xdata_handles(handles), (std::vector<std::uint64_t>{1, 2}));
  // One item of another kind refuses the whole list, while an empty list is valid and gives an
  // empty result.
  const std::vector<ExtendedDataItem> mixed{ExtendedDataItem::handle_value(1), ExtendedDataItem::string("x")};
  EXPECT_EQ(xdata_handles(mixed), std::nullopt);
  EXPECT_EQ(xdata_handles({}), std::vector<std::uint64_t>{});
}

TEST(ReaderRecovery, ListHelpers) {
  // Names are trimmed and put in upper case, and the empty one between the two commas is dropped.
  EXPECT_EQ(split_upper_names(" a,,Bc , d ", ','), (std::vector<std::string>{"A", "BC", "D"}));
  // Texts and numbers are joined by position and filled up to four entries. " 2" is not trimmed,
  // does not convert and gives 0; "x" has no text beside it, so the third entry is plain filling.
  EXPECT_EQ(texts_with_numbers({"1", " 2", "x"}, {"a", "b"}, 0, 4),
            (std::vector<std::pair<std::string, std::int32_t>>{{"a", 1}, {"b", 0}, {"", 0}, {"", 0}}));
  // The 2 limits how many entries are copied: "c" is left out and the rest of the array stays
  // empty.
  const auto four = entries_into_array<4>({{"a", 1}, {"b", 2}, {"c", 3}}, 2);
  EXPECT_EQ(four[1], (std::pair<std::string, std::int32_t>{"b", 2}));
  EXPECT_EQ(four[2], (std::pair<std::string, std::int32_t>{"", 0}));
}

TEST(ReaderSubclassPairs, GettersConsumeInFileOrder) {
  // Values are queued by subclass name and code. The name is matched with its letter case, so the
  // pair under "acdbx" has a queue of its own.
  SubclassPairs pairs;
  pairs.push("AcDbX", 10, "1");
  pairs.push("AcDbX", 10, " 2 ");
  pairs.push("AcDbX", 10, "3");
  pairs.push("acdbx", 10, "9");
  pairs.push("AcDbX", 11, "4");
  pairs.push("AcDbX", 21, "5");
  pairs.push("AcDbX", 70, "70000");
  pairs.push("AcDbX", 71, " 12 ");
  pairs.push("AcDbX", 5, "zz");
  EXPECT_TRUE(pairs.has_value("AcDbX", 10));
  // Asking twice shows that has_value does not consume.
  EXPECT_TRUE(pairs.has_value("AcDbX", 10));
  EXPECT_EQ(pairs.get_double("AcDbX", 10), 1.0);
  // Texts come back with their blanks; the number getters trim them.
  EXPECT_EQ(pairs.get_string("AcDbX", 10), " 2 ");
  EXPECT_EQ(pairs.get_double("AcDbX", 10), 3.0);
  // The queue is used up after three reads, and a getter on an empty queue gives the zero value.
  EXPECT_EQ(pairs.get_double("AcDbX", 10), 0.0);
  EXPECT_EQ(pairs.get_double("acdbx", 10), 9.0);
  // There is no 31 pair, so Z is 0.
  EXPECT_EQ(pairs.get_point3("AcDbX", 11), Vector3(4, 5, 0));
  EXPECT_EQ(pairs.get_int16("AcDbX", 70), 0);
  EXPECT_EQ(pairs.get_int16("AcDbX", 71), 12);
  EXPECT_EQ(pairs.get_handle("AcDbX", 5), 0u);
  EXPECT_EQ(pairs.get_string("Missing", 1), "");

  pairs.push("AcDbX", 310, "0A");
  pairs.push("AcDbX", 310, "0B");
  // The chunks are taken in one call, in file order, which leaves none for the next call.
  EXPECT_EQ(pairs.get_binary_chunks("AcDbX"), (std::vector<std::string>{"0A", "0B"}));
  EXPECT_TRUE(pairs.get_binary_chunks("AcDbX").empty());

  pairs.push("AcDbSectionSettings", 1, "SectionTypeSettings");
  pairs.push("AcDbSectionSettings", 1, "SectionTypeSettings");
  pairs.push("AcDbSectionSettings", 1, "value");
  pairs.push("AcDbSectionSettings", 1, "SectionTypeSettings");
  // Values equal to the given marker are passed over: the two leading ones are dropped and "value"
  // is returned. The second call drops the last marker, finds nothing behind it and gives an empty
  // text.
  EXPECT_EQ(pairs.section_settings_text(1, "SectionTypeSettings"), "value");
  EXPECT_EQ(pairs.section_settings_text(1, "SectionTypeSettings"), "");
}

// Each integer getter takes the whole range of its width and gives 0 one past
// either end; doubles and handles are read trimmed, a bad text gives 0.
TEST(ReaderSubclassPairs, NumbersWithinTheirWidth) {
  struct IntCase {
    // Picks the getter: 16, 32 or 64 bits.
    int width;
    const char* text;
    std::int64_t value;
  };
  const IntCase ints[] = {
      {16, "32767", 32767},
      {16, "-32768", -32768},
      {16, "32768", 0},
      {16, "-32769", 0},
      {32, "2147483647", 2147483647},
      {32, " -2147483648 ", -2147483647 - 1},
      {32, "2147483648", 0},
      {64, "5000000000", 5000000000},
      {64, "-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
      {64, "9223372036854775808", 0},
      {64, "1.5", 0},
  };
  for (const IntCase& c : ints) {
    SCOPED_TRACE(c.text);
    SubclassPairs pairs;
    // The same code serves all three widths, since the range depends on the getter and not on the
    // group code.
    pairs.push("M", 90, c.text);
    const std::int64_t value = c.width == 16   ? pairs.get_int16("M", 90)
                               : c.width == 32 ? pairs.get_int32("M", 90)
                                               : pairs.get_int64("M", 90);
    EXPECT_EQ(value, c.value);
    EXPECT_FALSE(pairs.has_value("M", 90));  // consumed, good or bad
  }

  // Two values under one code show that a bad one is consumed in its turn: "x" gives 0.0 after "
  // 2.5 " has been read.
  SubclassPairs pairs;
  pairs.push("M", 40, " 2.5 ");
  pairs.push("M", 40, "x");
  pairs.push("M", 330, " 1F ");
  pairs.push("M", 330, "+1a");
  EXPECT_EQ(pairs.get_double("M", 40), 2.5);
  EXPECT_EQ(pairs.get_double("M", 40), 0.0);
  EXPECT_EQ(pairs.get_handle("M", 330), 0x1Fu);
  EXPECT_EQ(pairs.get_handle("M", 330), 0x1Au);
}

// Points take X from the code, Y from code + 10 and Z from code + 20.
TEST(ReaderSubclassPairs, PointsTakeTheirAxesFromTheirCodes) {
  // The axes are separate queues, so the pairs of one point need not stand together. For code 12
  // the queues hold X 4 and 7, Y 5 and 8, and a single Z 6.
  SubclassPairs pairs;
  for (const auto& [code, text] : std::vector<std::pair<int, const char*>>{
           {10, "1"}, {20, "2"}, {30, "3"}, {12, "4"}, {22, "5"}, {32, "6"}, {12, "7"}, {22, "8"}}) {
    pairs.push("AcDbP", code, text);
  }
  EXPECT_EQ(pairs.get_point3("AcDbP", 10), Vector3(1, 2, 3));
  // Takes 4 and 5 and leaves the 32 queue untouched, which is why the 3-D read below gets the Z of
  // the first point with the X and Y of the second.
  const Point2d flat = pairs.get_point2("AcDbP", 12);
  EXPECT_EQ(flat.x, 4.0);
  EXPECT_EQ(flat.y, 5.0);
  EXPECT_EQ(pairs.get_point3("AcDbP", 12), Vector3(7, 8, 6));  // the 32 left over by the 2-D read
  EXPECT_FALSE(pairs.has_value("AcDbP", 12));
  EXPECT_FALSE(pairs.has_value("AcDbP", 32));
}

}  // namespace
}  // namespace kestrand
