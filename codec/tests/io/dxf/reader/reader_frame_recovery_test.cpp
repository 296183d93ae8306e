#include <gtest/gtest.h>

#include <limits>

#include "io/dxf/reader/section_reader.h"
#include "io/dxf/reader/subclass_pairs.h"
#include "reader_frame_streams.h"

namespace kestrand {
namespace {

using reader_testing::dxf_text;
using reader_testing::TextStream;

TEST(ReaderRecovery, SkipsToTheNextRecord) {
  TextStream stream({{8, "rest"}, {10, "1"}, {0, "LINE"}, {8, "next"}});
  DxfSectionReader reader(*stream, true);
  ASSERT_TRUE(recover_read_error(reader, CadError::parse("bad value")).ok());
  EXPECT_EQ(reader.error_count, 1u);
  ASSERT_EQ(reader.recovered_errors.size(), 1u);
  EXPECT_EQ(reader.recovered_errors[0].message, "Parse error: bad value");
  EXPECT_EQ(stream.next(), (std::pair<std::int32_t, std::string>{0, "LINE"}));
}

TEST(ReaderRecovery, StopsAtTheReadLimitAndAtAStuckStream) {
  std::string text;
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
  EXPECT_EQ(stuck.recovered_errors.size(), 1u);

  reader.error_count = std::numeric_limits<std::uint64_t>::max();
  ASSERT_TRUE(recover_read_error(reader, CadError::parse("e")).ok());
  EXPECT_EQ(reader.error_count, std::numeric_limits<std::uint64_t>::max());
}

TEST(ReaderRecovery, HandleAndOwnerAndHandleRuns) {
  TextStream stream({{5, "1A"}, {330, "1F"}, {5, " 2"}, {0, "NEXT"}});
  auto result = read_handle_and_owner(*stream);
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(result.value(), (std::pair<std::uint64_t, std::uint64_t>{0x1A, 0x1F}));  // " 2" is not trimmed
  EXPECT_EQ(stream.next().second, "NEXT");

  TextStream bad_owner({{5, "1A"}, {330, "G"}});
  EXPECT_EQ(read_handle_and_owner(*bad_owner).value(), (std::pair<std::uint64_t, std::uint64_t>{0x1A, 0}));

  const std::vector<ExtendedDataItem> handles{ExtendedDataItem::handle_value(1), ExtendedDataItem::handle_value(2)};
  EXPECT_EQ(xdata_handles(handles), (std::vector<std::uint64_t>{1, 2}));
  const std::vector<ExtendedDataItem> mixed{ExtendedDataItem::handle_value(1), ExtendedDataItem::string("x")};
  EXPECT_EQ(xdata_handles(mixed), std::nullopt);
  EXPECT_EQ(xdata_handles({}), std::vector<std::uint64_t>{});
}

TEST(ReaderRecovery, ListHelpers) {
  EXPECT_EQ(split_upper_names(" a,,Bc , d ", ','), (std::vector<std::string>{"A", "BC", "D"}));
  EXPECT_EQ(texts_with_numbers({"1", " 2", "x"}, {"a", "b"}, 0, 4),
            (std::vector<std::pair<std::string, std::int32_t>>{{"a", 1}, {"b", 0}, {"", 0}, {"", 0}}));
  const auto four = entries_into_array<4>({{"a", 1}, {"b", 2}, {"c", 3}}, 2);
  EXPECT_EQ(four[1], (std::pair<std::string, std::int32_t>{"b", 2}));
  EXPECT_EQ(four[2], (std::pair<std::string, std::int32_t>{"", 0}));
}

TEST(ReaderSubclassPairs, GettersConsumeInFileOrder) {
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
  EXPECT_TRUE(pairs.has_value("AcDbX", 10));
  EXPECT_EQ(pairs.get_double("AcDbX", 10), 1.0);
  EXPECT_EQ(pairs.get_string("AcDbX", 10), " 2 ");
  EXPECT_EQ(pairs.get_double("AcDbX", 10), 3.0);
  EXPECT_EQ(pairs.get_double("AcDbX", 10), 0.0);
  EXPECT_EQ(pairs.get_double("acdbx", 10), 9.0);
  EXPECT_EQ(pairs.get_point3("AcDbX", 11), Vector3(4, 5, 0));
  EXPECT_EQ(pairs.get_int16("AcDbX", 70), 0);
  EXPECT_EQ(pairs.get_int16("AcDbX", 71), 12);
  EXPECT_EQ(pairs.get_handle("AcDbX", 5), 0u);
  EXPECT_EQ(pairs.get_string("Missing", 1), "");

  pairs.push("AcDbX", 310, "0A");
  pairs.push("AcDbX", 310, "0B");
  EXPECT_EQ(pairs.get_binary_chunks("AcDbX"), (std::vector<std::string>{"0A", "0B"}));
  EXPECT_TRUE(pairs.get_binary_chunks("AcDbX").empty());

  pairs.push("AcDbSectionSettings", 1, "SectionTypeSettings");
  pairs.push("AcDbSectionSettings", 1, "SectionTypeSettings");
  pairs.push("AcDbSectionSettings", 1, "value");
  pairs.push("AcDbSectionSettings", 1, "SectionTypeSettings");
  EXPECT_EQ(pairs.section_settings_text(1, "SectionTypeSettings"), "value");
  EXPECT_EQ(pairs.section_settings_text(1, "SectionTypeSettings"), "");
}

}  // namespace
}  // namespace kestrand
