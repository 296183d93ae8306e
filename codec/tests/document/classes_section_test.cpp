/*
 * Runs write_dwg_classes_with with a writer that logs its calls as text, so the order and kind of
 * the fields can be compared release by release. The version class handed to the writer factory is
 * captured as well.
 */
#include "document/classes_section.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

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

// Returns the log once the call has ended; class_seen, when given, receives the version class even
// if nothing is written.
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
  // An empty list still writes a header of four fields here, where AC1015 writes nothing.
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
  // Places 0 to 3 are the header and 4 to 10 the seven fields AC1015 also writes for a class, so
  // the instance count stands at 11. Four more fields make it 12 per class.
  EXPECT_EQ(r2004[11], "BL2");
  EXPECT_EQ(r2004.size(), 4u + 2 * 12);
  uint8_t version_class = 0;
  // An unknown release gets the version class of AC1015.
  run(DwgVersion::Unknown, {}, &version_class);
  EXPECT_EQ(version_class, 2);
  // The writer's version class of each release: 0 AC1009, 1 AC1012 and
  // AC1014, 2 AC1015, 3 AC1018, 4 AC1021, 5 AC1024 and later.
  const std::pair<DwgVersion, uint8_t> classes_of[] = {
      {DwgVersion::AC1009, 0}, {DwgVersion::AC1012, 1}, {DwgVersion::AC1014, 1}, {DwgVersion::AC1015, 2},
      {DwgVersion::AC1018, 3}, {DwgVersion::AC1021, 4}, {DwgVersion::AC1024, 5}, {DwgVersion::AC1027, 5},
      {DwgVersion::AC1032, 5}};
  for (const auto& [version, expected] : classes_of) {
    // 0xFF is no expected class, so a call that never asks for a writer would fail the check.
    version_class = 0xFF;
    run(version, {}, &version_class);
    EXPECT_EQ(version_class, expected) << static_cast<int>(version);
  }
}
