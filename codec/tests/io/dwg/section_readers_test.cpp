// The header-section reader constructors and the first-error note.
#include "io/dwg/section_readers.h"

#include <gtest/gtest.h>

#include <vector>

namespace kestrand {
namespace {

TEST(SectionReaders, HeaderReaderConstructors) {
  const std::vector<std::uint8_t> bytes{0xA5, 0x0F, 0xFF};
  BitReader reader = make_bit_reader(bytes, CodePage::windows_1252(), 2, DwgVersion::AC1015);
  EXPECT_EQ(reader.bits_remaining(), 24u);
  EXPECT_EQ(reader.version_class(), 2);
  EXPECT_EQ(reader.version(), DwgVersion::AC1015);
  EXPECT_EQ(reader.read_raw_char(), 0xA5);
  EXPECT_FALSE(reader.failed());

  // From AC1021 on the main stream starts at the bit offset; one stream only.
  MergedReader merged = make_merged_reader(bytes, DwgVersion::AC1024, 8, CodePage::windows_1252());
  EXPECT_EQ(merged.main().version_class(), 5);
  EXPECT_EQ(merged.main().bit_position(), 8);
  EXPECT_EQ(merged.read_raw_char(), 0x0F);
  EXPECT_EQ(merged.text(), nullptr);
  EXPECT_EQ(merged.handle(), nullptr);

  MergedReader empty = make_merged_reader({}, DwgVersion::AC1032, 0, CodePage::windows_1252());
  EXPECT_EQ(empty.main().bits_remaining(), 0u);
}

// An end limit set behind the cursor (an R13/R14 record's handle stream
// starting before the data already read) leaves no bits: the next read fails
// as truncated instead of running on into the handle data.
TEST(SectionReaders, EndLimitBehindTheCursorLeavesNoBits) {
  const std::vector<std::uint8_t> bytes{0xA5, 0x0F, 0xFF};
  BitReader reader = make_bit_reader(bytes, CodePage::windows_1252(), 1, DwgVersion::AC1014);
  EXPECT_EQ(reader.read_raw_char(), 0xA5);
  reader.set_end_limit(4);
  EXPECT_EQ(reader.bits_remaining(), 0u);
  EXPECT_FALSE(reader.failed());
  reader.read_raw_char();
  EXPECT_TRUE(reader.failed());
}

TEST(SectionReaders, NoteFirstErrorKeepsTheFirst) {
  const std::vector<std::uint8_t> bytes{0x00};
  BitReader reader = make_bit_reader(bytes, CodePage::windows_1252(), 2, DwgVersion::AC1015);
  note_first_error(reader, "first");
  note_first_error(reader, "second");
  EXPECT_TRUE(reader.failed());
  EXPECT_EQ(reader.first_error_message(), "first");
}

}  // namespace
}  // namespace kestrand
