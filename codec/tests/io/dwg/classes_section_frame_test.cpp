// The classes-section frame with its CRC, and the whole written section read
// back by the classes reader for every release family.
#include "io/dwg/dwg_stream_writers/classes_section_frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "io/dwg/classes_reader.h"
#include "io/dwg/dwg_crc.h"
#include "io/dwg/dwg_writer/class_list.h"

namespace kestrand {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(ClassesSectionFrame, WorkedExamples) {
  const Bytes abc{'a', 'b', 'c'};
  const Bytes r2004 = frame_classes_section(DwgVersion::AC1018, 0, abc);
  ASSERT_EQ(r2004.size(), 49u);
  EXPECT_EQ((Bytes(r2004.begin() + 16, r2004.begin() + 25)), (Bytes{3, 0, 0, 0, 'a', 'b', 'c', 0xCA, 0x5B}));
  EXPECT_EQ((Bytes(r2004.end() - 8, r2004.end())), Bytes(8, 0));
  const Bytes start{0x8D, 0xA1, 0xC4, 0xB8, 0xC4, 0xA9, 0xF8, 0xC5, 0xC0, 0xDC, 0xF4, 0x5F, 0xE7, 0xCF, 0xB6, 0x8A};
  const Bytes end{0x72, 0x5E, 0x3B, 0x47, 0x3B, 0x56, 0x07, 0x3A, 0x3F, 0x23, 0x0B, 0xA0, 0x18, 0x30, 0x49, 0x75};
  EXPECT_EQ((Bytes(r2004.begin(), r2004.begin() + 16)), start);
  EXPECT_EQ((Bytes(r2004.begin() + 25, r2004.begin() + 41)), end);

  const Bytes r2018 = frame_classes_section(DwgVersion::AC1032, 0, abc);
  EXPECT_EQ((Bytes(r2018.begin() + 16, r2018.begin() + 29)),
            (Bytes{3, 0, 0, 0, 0, 0, 0, 0, 'a', 'b', 'c', 0xCA, 0x10}));

  const Bytes empty = frame_classes_section(DwgVersion::AC1015, 0, {});
  ASSERT_EQ(empty.size(), 38u);
  EXPECT_EQ(empty[20], 0x3D);
  EXPECT_EQ(empty[21], 0xC0);
  EXPECT_EQ((Bytes(empty.end() - 16, empty.end())), end);
  EXPECT_EQ(dwg_crc16(Bytes{0, 0, 0, 0}, 0xC0C1), 0xC03D);

  EXPECT_EQ(frame_classes_section(DwgVersion::AC1024, 3, abc).size(), 49u);
  EXPECT_EQ(frame_classes_section(DwgVersion::AC1024, 4, abc).size(), 53u);
}

std::uint32_t class_section_word(const Bytes& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) value |= static_cast<std::uint32_t>(bytes[at + i]) << (8 * i);
  return value;
}

std::vector<DxfClass> two_written_classes() {
  DxfClass layout = DxfClass::make("LAYOUT", "AcDbLayout");
  layout.class_number = 500;
  layout.proxy_flags = 0x0481;
  layout.instance_count = 3;
  layout.dwg_version = 27;
  layout.maintenance_version = 45;
  layout.extra_word_1 = 7;
  layout.extra_word_2 = 9;
  DxfClass wipeout = DxfClass::make("WIPEOUT", "AcDbWipeout");
  wipeout.class_number = 501;
  wipeout.was_a_proxy = true;
  wipeout.item_class_id = 0x1F2;
  wipeout.instance_count = 70000;  // more than a BS holds: the words are BL
  return {layout, wipeout};
}

// Where the class data begins: after the start sentinel, the size word and,
// for the late releases, the further zero word.
std::size_t class_data_start(DwgVersion version, std::uint8_t maintenance) {
  const bool further = version == DwgVersion::AC1032 ||
                       ((version == DwgVersion::AC1024 || version == DwgVersion::AC1027) && maintenance > 3);
  return further ? 24 : 20;
}

TEST(DwgClassesWriter, SectionsReadBackForEveryRelease) {
  struct Case {
    DwgVersion version;
    std::uint8_t maintenance;
    bool long_form;
  };
  const std::vector<DxfClass> classes = two_written_classes();
  for (const Case& c : {Case{DwgVersion::AC1012, 0, false}, Case{DwgVersion::AC1015, 0, false},
                        Case{DwgVersion::AC1018, 0, true}, Case{DwgVersion::AC1021, 0, true},
                        Case{DwgVersion::AC1024, 3, true}, Case{DwgVersion::AC1024, 4, true},
                        Case{DwgVersion::AC1032, 0, true}}) {
    SCOPED_TRACE(static_cast<int>(c.version) * 100 + c.maintenance);
    const Bytes section = write_dwg_classes(c.version, classes, c.maintenance, CodePage::windows_1252());
    auto read = read_dwg_classes_section(section, c.version, c.maintenance, CodePage::windows_1252());
    ASSERT_TRUE(read.ok());
    const ClassCollection& back = read.value();
    ASSERT_EQ(back.classes.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
      const DxfClass& a = classes[i];
      const DxfClass& b = back.classes[i];
      EXPECT_EQ(b.class_number, a.class_number);
      EXPECT_EQ(b.proxy_flags, a.proxy_flags);
      EXPECT_EQ(b.application_name, a.application_name);
      EXPECT_EQ(b.cpp_class_name, a.cpp_class_name);
      EXPECT_EQ(b.dxf_name, a.dxf_name);
      EXPECT_EQ(b.was_a_proxy, a.was_a_proxy);
      EXPECT_EQ(b.item_class_id, a.item_class_id);
      EXPECT_EQ(b.instance_count, c.long_form ? a.instance_count : 0);
      EXPECT_EQ(b.dwg_version, c.long_form ? a.dwg_version : 0);
      EXPECT_EQ(b.maintenance_version, c.long_form ? a.maintenance_version : 0);
      EXPECT_EQ(b.extra_word_1, c.long_form ? a.extra_word_1 : 0);
      EXPECT_EQ(b.extra_word_2, c.long_form ? a.extra_word_2 : 0);
    }
    const std::size_t start = class_data_start(c.version, c.maintenance);
    const std::uint32_t data_size = class_section_word(section, 16);
    ASSERT_EQ(section.size(), start + data_size + 2 + 16 + (c.long_form ? 8 : 0));
    // The CRC covers the size word(s) and the data.
    const Bytes covered(section.begin() + 16, section.begin() + static_cast<std::ptrdiff_t>(start + data_size));
    const std::uint16_t crc = dwg_crc16(covered, 0xC0C1);
    EXPECT_EQ(section[start + data_size], crc & 0xFF);
    EXPECT_EQ(section[start + data_size + 1], crc >> 8);

    // From AC1021 on the reader takes the names from the string data, which
    // it finds through the record's size in bits in the first four bytes.
    const Bytes data(section.begin() + static_cast<std::ptrdiff_t>(start),
                     section.begin() + static_cast<std::ptrdiff_t>(start + data_size));
    const bool late = c.version >= DwgVersion::AC1021;
    if (late) {
      const std::uint32_t bits = class_section_word(data, 0);
      EXPECT_GT(bits, 32u);
      EXPECT_LE(bits, 8 * data.size());
      EXPECT_GT(bits + 8, 8 * data.size());
      // The record's last bit says that string data are present.
      EXPECT_NE(data[(bits - 1) / 8] & (0x80 >> ((bits - 1) % 8)), 0) << "no string data";
    }
  }
}

TEST(DwgClassesWriter, EmptyListsAndTheLargestClassNumber) {
  // Before AC1018 an empty list has no data at all: size 0 and the CRC of
  // the size word.
  const Bytes empty = write_dwg_classes(DwgVersion::AC1015, {}, 0, CodePage::windows_1252());
  EXPECT_EQ(empty, frame_classes_section(DwgVersion::AC1015, 0, {}));
  // From AC1018 on the header alone: BS 0 (two bits 10), RC 0, RC 0, B 1.
  const Bytes header_only = write_dwg_classes(DwgVersion::AC1018, {}, 0, CodePage::windows_1252());
  EXPECT_EQ(header_only, frame_classes_section(DwgVersion::AC1018, 0, Bytes{0x80, 0x00, 0x20}));
  // An unknown release takes the plain layout of class 2 and its frame.
  EXPECT_EQ(write_dwg_classes(DwgVersion::Unknown, {}, 0, CodePage::windows_1252()),
            frame_classes_section(DwgVersion::Unknown, 0, {}));

  std::vector<DxfClass> classes = two_written_classes();
  classes[1].class_number = static_cast<std::int16_t>(0x8001);  // negative as a signed number
  const Bytes section = write_dwg_classes(DwgVersion::AC1018, classes, 0, CodePage::windows_1252());
  // BS 500 is the code 00 and the 16 bits of 500 (F4 01): 00111101 00000000 01...
  EXPECT_EQ(section[20], 0x3D);
  EXPECT_EQ(section[21], 0x00);
  EXPECT_EQ(section[22] >> 6, 0x01);
}

}  // namespace
}  // namespace kestrand
