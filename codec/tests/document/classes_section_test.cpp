#include "document/classes_section.h"

#include <gtest/gtest.h>

#include <string>

#include "io/dwg/classes_reader.h"
#include "io/dwg/dwg_writer/class_list.h"

using namespace kestrand;

namespace {

// Records the operations as text, so the layout of each release can be read.
struct LogWriter {
  std::vector<std::string>* log;
  void arm_size_placeholder() { log->push_back("size"); }
  void write_bit_short(uint16_t v) { log->push_back("BS" + std::to_string(v)); }
  void write_bit_long(uint32_t v) { log->push_back("BL" + std::to_string(v)); }
  void write_raw_char(uint8_t v) { log->push_back("RC" + std::to_string(v)); }
  void write_bit(bool v) { log->push_back(v ? "B1" : "B0"); }
  void write_variable_text(std::string_view v) { log->push_back("T" + std::string(v)); }
  std::vector<uint8_t> into_record_bytes() { return {static_cast<uint8_t>(log->size())}; }
};

std::vector<std::string> run(DwgVersion version, const std::vector<DxfClass>& classes, uint8_t* class_seen = nullptr) {
  std::vector<std::string> log;
  write_dwg_classes_with(
      version, classes, 0,
      [&](uint8_t version_class, DwgVersion) {
        if (class_seen) *class_seen = version_class;
        return LogWriter{&log};
      },
      [](DwgVersion, uint8_t, std::vector<uint8_t> data) { return data; });
  return log;
}

}  // namespace

TEST(ClassesSection, LayoutsPerRelease) {
  EXPECT_TRUE(run(DwgVersion::AC1015, {}).empty());
  EXPECT_EQ(run(DwgVersion::AC1018, {}), (std::vector<std::string>{"BS0", "RC0", "RC0", "B1"}));
  EXPECT_EQ(run(DwgVersion::AC1021, {}).front(), "size");

  DxfClass a = DxfClass::make("LAYOUT", "AcDbLayout");
  a.class_number = 500;
  a.instance_count = 2;
  DxfClass b = DxfClass::make("X", "AcDbX");
  b.class_number = static_cast<int16_t>(0x8001);
  auto r2000 = run(DwgVersion::AC1015, {a});
  EXPECT_EQ(r2000, (std::vector<std::string>{"BS500", "BS0", "TObjectDBX Classes", "TAcDbLayout", "TLAYOUT", "B0",
                                             "BS499"}));
  auto r2004 = run(DwgVersion::AC1018, {a, b});
  EXPECT_EQ(r2004[0], "BS500");  // 0x8001 counts as negative
  EXPECT_EQ(r2004[11], "BL2");
  EXPECT_EQ(r2004.size(), 4u + 2 * 12);
  uint8_t version_class = 0;
  run(DwgVersion::Unknown, {}, &version_class);
  EXPECT_EQ(version_class, 2);
  run(DwgVersion::AC1032, {}, &version_class);
  EXPECT_EQ(version_class, 5);
}

// The section as the DWG writer produces it, read back by the section reader and
// checked where the layout is fixed: the framing's size words and the size in
// bits that starts the data from AC1021 on. The reader takes the names from the
// string data from AC1021 on and from the main data before.
TEST(ClassesSection, WrittenSectionsReadBackInEveryLayout) {
  using Bytes = std::vector<uint8_t>;
  const auto size_word = [](const Bytes& b, size_t at) {
    return uint32_t{b[at]} | uint32_t{b[at + 1]} << 8 | uint32_t{b[at + 2]} << 16 | uint32_t{b[at + 3]} << 24;
  };
  const CodePage code_page = CodePage::windows_1252();

  // An empty list before AC1018: no data, the CRC over the size word only.
  const Bytes empty = write_dwg_classes(DwgVersion::AC1015, {}, 0, code_page);
  ASSERT_EQ(empty.size(), 38u);
  EXPECT_EQ(size_word(empty, 16), 0u);
  // From AC1018 on the header alone: BS 0 (2 bits), RC 0, RC 0, B 1 in 3 bytes.
  const Bytes empty_2004 = write_dwg_classes(DwgVersion::AC1018, {}, 0, code_page);
  EXPECT_EQ(size_word(empty_2004, 16), 3u);

  DxfClass layout = DxfClass::make("LAYOUT", "AcDbLayout");
  layout.class_number = 500;
  layout.proxy_flags = 0x481;
  layout.instance_count = 3;
  layout.dwg_version = 27;
  layout.maintenance_version = 45;
  layout.extra_word_1 = 7;
  layout.extra_word_2 = 0x12345678;
  DxfClass table = DxfClass::make("ACAD_TABLE", "AcDbTable");
  table.class_number = 501;
  table.item_class_id = 0x1F2;
  table.was_a_proxy = true;
  table.application_name.clear();
  const std::vector<DxfClass> classes{layout, table};

  struct Case {
    DwgVersion version;
    uint8_t maintenance;
    bool long_form;   // instance count and version words written
    bool split;       // names in the string data, size in bits first
    size_t data_at;   // first data byte after the size word(s)
  };
  const Case cases[] = {
      {DwgVersion::AC1015, 0, false, false, 20}, {DwgVersion::AC1018, 0, true, false, 20},
      {DwgVersion::AC1021, 0, true, true, 20},   {DwgVersion::AC1024, 3, true, true, 20},
      {DwgVersion::AC1024, 4, true, true, 24},   {DwgVersion::AC1032, 0, true, true, 24},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("version " + std::to_string(static_cast<int>(c.version)) + " maintenance " +
                 std::to_string(c.maintenance));
    const Bytes section = write_dwg_classes(c.version, classes, c.maintenance, code_page);
    const uint32_t data_size = size_word(section, 16);
    ASSERT_EQ(section.size(), c.data_at + data_size + 18 + (c.long_form ? 8 : 0));
    if (c.data_at == 24) {
      EXPECT_EQ(size_word(section, 20), 0u);
    }
    const Bytes data(section.begin() + static_cast<std::ptrdiff_t>(c.data_at),
                     section.begin() + static_cast<std::ptrdiff_t>(c.data_at + data_size));
    if (c.split) {
      // The size in bits covers the main data, the strings and their size
      // field and flag: no more than the data holds, within its last byte.
      const uint32_t bits = size_word(data, 0);
      EXPECT_LE(bits, data_size * 8);
      EXPECT_GT(bits + 8, data_size * 8);
      // The record's last bit says that string data are present.
      ASSERT_GT(bits, 0u);
      EXPECT_NE(data[(bits - 1) / 8] & (0x80 >> ((bits - 1) % 8)), 0) << "no string data";
    }

    auto read = read_dwg_classes_section(section, c.version, c.maintenance, code_page);
    ASSERT_TRUE(read.ok()) << read.error().message();
    ASSERT_EQ(read.value().classes.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
      const DxfClass& got = read.value().classes[i];
      const DxfClass& want = classes[i];
      EXPECT_EQ(got.class_number, want.class_number);
      EXPECT_EQ(got.proxy_flags, want.proxy_flags);
      EXPECT_EQ(got.cpp_class_name, want.cpp_class_name);
      EXPECT_EQ(got.dxf_name, want.dxf_name);
      EXPECT_EQ(got.was_a_proxy, want.was_a_proxy);
      EXPECT_EQ(got.item_class_id, want.item_class_id);
      EXPECT_EQ(got.instance_count, c.long_form ? want.instance_count : 0);
      EXPECT_EQ(got.dwg_version, c.long_form ? want.dwg_version : 0);
      EXPECT_EQ(got.maintenance_version, c.long_form ? want.maintenance_version : 0);
      EXPECT_EQ(got.extra_word_1, c.long_form ? want.extra_word_1 : 0);
      EXPECT_EQ(got.extra_word_2, c.long_form ? want.extra_word_2 : 0);
    }
    EXPECT_EQ(read.value().classes[0].application_name, "ObjectDBX Classes");
  }
}
