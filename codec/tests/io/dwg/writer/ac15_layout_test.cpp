// The AC1012 to AC1015 file layout: the file header with its locators, CRC and
// sentinel, the order of the sections, and the offsets the handle map and the
// preview carry.
#include <gtest/gtest.h>

#include <vector>

#include "document/cad_document.h"
#include "io/dwg/dwg_crc.h"
#include "io/dwg/dwg_reader.h"
#include "io/dwg/file_headers/ac15_layout.h"

namespace kestrand {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The 16 bytes that close the file header. They sit straight after the two CRC bytes, so their
// place depends on the number of locators: 81 to 96 with six, 72 to 87 with five.
const Bytes kSentinel = {0x95, 0xA0, 0x4E, 0x28, 0x99, 0x82, 0x1A, 0xE5,
                         0x5E, 0x41, 0xE0, 0x5F, 0x9D, 0x3A, 0x4D, 0x00};
const Bytes kHeaderStart = {0xCF, 0x7B, 0x1F, 0x23, 0xFD, 0xDE, 0x38, 0xA9,
                            0x5F, 0x7C, 0x68, 0xB8, 0x4E, 0x6D, 0x33, 0x5F};

// Little-endian read without a bounds check, so four bytes must exist from `at`. The top byte is
// widened before its shift because a value of 0x80 or more shifted by 24 would not fit a signed
// int.
std::uint32_t u32_at(const Bytes& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t{b[at + 3]} << 24);
}

// One locator as stored: a number byte, then offset and size as four bytes each, 9 bytes without
// padding. The struct may be padded in memory, so records are decoded field by field.
struct Locator {
  std::uint8_t number;
  std::uint32_t offset;
  std::uint32_t size;
};

// The count stands at 0x15 and the records follow from 0x19 in steps of 9. The result keeps table
// order, so an index equals a section number only where the numbers run from 0, as the AC1015 test
// checks.
std::vector<Locator> locators_of(const Bytes& file) {
  std::vector<Locator> out;
  const std::uint32_t count = u32_at(file, 0x15);
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::size_t at = 0x19 + 9 * i;
    out.push_back({file[at], u32_at(file, at + 1), u32_at(file, at + 5)});
  }
  return out;
}

// A failed layout is reported without stopping the test, and whatever the buffer holds is
// returned. The version comes from the document, so it must be set before the call.
Bytes write_file(const CadDocument& document) {
  ByteCursor buffer;
  auto result = layout_sections_early(buffer, document, document.version);
  EXPECT_TRUE(result.ok()) << (result.ok() ? "" : result.error().message());
  return buffer.bytes;
}

TEST(Ac15Layout, FileHeaderOfAc1015) {
  CadDocument document = new_document();
  document.version = DwgVersion::AC1015;
  document.maintenance_version = 0;
  const Bytes file = write_file(document);
  // Stops the test on a short file, since the checks below index up to byte 96.
  ASSERT_GT(file.size(), 97u);
  EXPECT_EQ(std::string(file.begin(), file.begin() + 6), "AC1015");
  EXPECT_EQ(Bytes(file.begin() + 6, file.begin() + 11), Bytes(5, 0));
  EXPECT_EQ(file[0x0B], 15);  // maintenance 0 is written as 15 here
  EXPECT_EQ(file[0x0C], 1);
  EXPECT_EQ(file[0x11], 0x1B);
  EXPECT_EQ(file[0x12], 0x19);
  EXPECT_EQ(file[0x13] | (file[0x14] << 8), 30);
  const std::vector<Locator> locators = locators_of(file);
  ASSERT_EQ(locators.size(), 6u);
  for (std::uint8_t i = 0; i < 6; ++i) EXPECT_EQ(locators[i].number, i);
  // The CRC covers everything before itself: 0x19 + 6 * 9 = 79 = 0x4F bytes. It is stored low byte
  // first at 0x4F, which puts the sentinel at 0x51 and the first section at 97.
  const std::uint16_t crc = dwg_crc16(std::span(file).subspan(0, 0x4F), 0xC0C1);
  EXPECT_EQ(file[0x4F] | (file[0x50] << 8), crc);
  EXPECT_EQ(Bytes(file.begin() + 0x51, file.begin() + 97), kSentinel);

  // Header, Classes, ObjFreeSpace (53), Template (4), AuxHeader (123), then
  // the objects, the handle map and the preview last.
  const Locator header = locators[0];
  // File order differs from number order: sections 3, 4 and 5 come right after the classes, while
  // the handle map, number 2, comes after the objects.
  const Locator classes = locators[1];
  EXPECT_EQ(header.offset, 97u);
  EXPECT_EQ(Bytes(file.begin() + 97, file.begin() + 113), kHeaderStart);
  EXPECT_EQ(classes.offset, header.offset + header.size);
  EXPECT_EQ(locators[3].offset, classes.offset + classes.size);
  EXPECT_EQ(locators[3].size, 53u);
  EXPECT_EQ(locators[4].offset, locators[3].offset + 53);
  EXPECT_EQ(locators[4].size, 4u);
  EXPECT_EQ(locators[5].offset, locators[4].offset + 4);
  EXPECT_EQ(locators[5].size, 123u);
  const std::uint32_t objects = locators[5].offset + 123;
  // The objects have no locator, so only a lower bound is known for the handle map that follows
  // them.
  EXPECT_GE(locators[2].offset, objects);
  const std::uint32_t preview = u32_at(file, 0x0D);
  EXPECT_EQ(preview, locators[2].offset + locators[2].size);
  EXPECT_EQ(file.size(), preview + 37u);  // no preview: the 37-byte empty block
  EXPECT_EQ(file[classes.offset], 0x8D);  // the classes sentinel

  // ObjFreeSpace counts the objects: as many as the handle map lists.
  DwgReadOptions options;
  options.input = file;
  const auto read = read_dwg_file_entry(options);
  ASSERT_TRUE(read.ok()) << read.error().message();
  // Without a listed object the count comparison below could pass as 0 against 0.
  ASSERT_GT(read.value().report.records_listed, 0u);
  EXPECT_EQ(u32_at(file, locators[3].offset + 4), read.value().report.records_listed);
}

// One locator fewer moves everything after the table up by 9 bytes: the CRC to 70, the sentinel to
// 72 and the first section to 88 instead of 97.
TEST(Ac15Layout, Ac1014HasFiveLocatorsAndNoAuxiliaryHeader) {
  CadDocument document = new_document();
  document.version = DwgVersion::AC1014;
  const Bytes file = write_file(document);
  const std::vector<Locator> locators = locators_of(file);
  ASSERT_EQ(locators.size(), 5u);
  EXPECT_EQ(locators[0].offset, 88u);
  EXPECT_EQ(Bytes(file.begin() + 0x19 + 45 + 2, file.begin() + 88), kSentinel);
  // Header, Classes, objects, Handles, ObjFreeSpace, Template, Preview.
  EXPECT_EQ(locators[3].offset, locators[2].offset + locators[2].size);
  EXPECT_EQ(locators[4].offset, locators[3].offset + 53);
  EXPECT_EQ(u32_at(file, 0x0D), locators[4].offset + 4);
}

TEST(Ac15Layout, MeasurementAndMaintenance) {
  CadDocument document = new_document();
  document.version = DwgVersion::AC1015;
  document.maintenance_version = 6;
  document.header.measurement = 1;
  const Bytes file = write_file(document);
  // A nonzero maintenance version is written unchanged; the AC1015 header test shows 0 becoming
  // 15.
  EXPECT_EQ(file[0x0B], 6);
  const Locator template_section = locators_of(file)[4];
  EXPECT_EQ(Bytes(file.begin() + template_section.offset, file.begin() + template_section.offset + 4),
            (Bytes{0, 0, 1, 0}));

  document.header.measurement = 2;
  ByteCursor buffer;
  // A fresh cursor, so its emptiness shows that the value is refused before the first byte is
  // written.
  const auto refused = layout_sections_early(buffer, document, document.version);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().text(), "Invalid MEASUREMENT value: 2");
  EXPECT_TRUE(buffer.bytes.empty());
}

TEST(Ac15Layout, SectionTableInsertAndByteCursor) {
  SectionTable table = build_section_table(DwgVersion::AC1012);
  section_table_insert(table, "AcDb:AuxHeader", Bytes{1, 2, 3});
  // An AC1012 table has no such entry, so the insert must neither add one nor fill another. The
  // loop has to run before the inserts below, which do fill an entry.
  for (const SectionEntry& entry : table.entries) EXPECT_FALSE(entry.data.has_value()) << entry.name;
  section_table_insert(table, "AcDb:Template", Bytes{1, 2, 3});
  section_table_insert(table, "AcDb:Template", Bytes{4});
  EXPECT_EQ(table.entries[table.index.at("AcDb:Template")].size, 1u);

  // Writing past the end fills the gap with zeros (bytes 0 to 2). Writing inside the data
  // overwrites in place and keeps the length, so the 9 replaces only byte 1.
  ByteCursor cursor;
  cursor.position = 3;
  cursor.write(Bytes{7, 8});
  cursor.position = 1;
  cursor.write(Bytes{9});
  EXPECT_EQ(cursor.bytes, (Bytes{0, 9, 0, 7, 8}));
}

}  // namespace
}  // namespace kestrand
