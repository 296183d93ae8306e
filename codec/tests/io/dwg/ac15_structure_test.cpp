// The file header of AC1012 to AC1015 files from hand-built bytes: locator
// records, where the object section is taken to lie, and sections extracted
// by locator, including a failsafe read of a section cut by the file's end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "io/dwg/dwg_file_structure.h"

namespace kestrand {
namespace {

using Bytes = std::vector<std::uint8_t>;

void put_le_i32(Bytes& out, std::size_t at, std::int32_t value) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) >> (8 * i));
}

struct Ac15Locator {
  std::uint8_t number;
  std::int32_t offset;
  std::int32_t size;
};

// "AC1015", the fixed fields up to 0x19, then the locator records.
Bytes ac15_header(std::int32_t declared, const std::vector<Ac15Locator>& records) {
  Bytes out(0x19, 0);
  const std::string version = "AC1015";
  std::copy(version.begin(), version.end(), out.begin());
  put_le_i32(out, 0x15, declared);
  for (const Ac15Locator& record : records) {
    const std::size_t at = out.size();
    out.resize(at + 9, 0);
    out[at] = record.number;
    put_le_i32(out, at + 1, record.offset);
    put_le_i32(out, at + 5, record.size);
  }
  return out;
}

bool has_ac15_note(const DwgReadOptions& options, const std::string& text) {
  return std::any_of(options.diagnostics.entries.begin(), options.diagnostics.entries.end(),
                     [&](const Notification& n) { return n.message == text && n.kind == 2; });
}

// Numbers outside 1..44 fall back to the Western code page; inside, the table
// repeats some names under two numbers.
TEST(Ac15Structure, CodePageNamesByNumber) {
  const std::pair<std::uint16_t, std::string> cases[] = {
      {0, "ANSI_1252"},  {45, "ANSI_1252"}, {0xFFFF, "ANSI_1252"}, {1, "ASCII"},    {11, "DOS437"},
      {22, "ANSI_932"},  {23, "MAC-ROMAN"}, {27, "DOS866"},        {30, "ANSI_1252"}, {31, "GB2312"},
      {37, "ANSI_874"},  {38, "ANSI_932"},  {40, "KOREAN"},        {43, "UTF-8"},   {44, "ANSI_1258"}};
  for (const auto& [number, name] : cases) EXPECT_EQ(code_page_name(number), name) << number;
}

// The fixed fields before the locator records, each read at its own offset
// and width: the unused bytes around them hold values of their own, and the
// address and the code page need more than their low byte.
TEST(Ac15Structure, FixedFieldsOfTheFileHeader) {
  Bytes file = ac15_header(0, {});
  for (std::size_t at = 6; at < 0x15; ++at) file[at] = static_cast<std::uint8_t>(0xA0 + at);
  file[0x0B] = 0x1F;
  put_le_i32(file, 0x0D, 0x12345678);
  file[0x13] = 0x2B;
  file[0x14] = 0x01;
  DwgReadOptions options;
  options.input = file;
  DwgFileStructure structure;
  ASSERT_TRUE(read_ac15_file_header(options, structure).ok());
  EXPECT_EQ(structure.maintenance_version, 0x1F);
  EXPECT_EQ(structure.preview_address, 0x12345678);
  EXPECT_EQ(structure.code_page, 0x012B);
  EXPECT_TRUE(structure.locators.empty());
  EXPECT_EQ(options.cursor, 0x19u);
}

// The release text names its family, with "AC" or "AD" in front; anything
// else, or a text of another length, names none.
TEST(Ac15Structure, VersionFamiliesByName) {
  const std::pair<const char*, std::optional<DwgVersionFamily>> cases[] = {
      {"AC1009", DwgVersionFamily::AC9},  {"AD1009", DwgVersionFamily::AC9},  {"AC1012", DwgVersionFamily::AC12},
      {"AC1014", DwgVersionFamily::AC12}, {"AD1014", DwgVersionFamily::AC12}, {"AC1015", DwgVersionFamily::AC15},
      {"AD1015", DwgVersionFamily::AC15}, {"AC1018", DwgVersionFamily::AC18}, {"AC1021", DwgVersionFamily::AC21},
      {"AC1024", DwgVersionFamily::AC24}, {"AC1027", DwgVersionFamily::AC24}, {"AC1032", DwgVersionFamily::AC24},
      {"AD1032", DwgVersionFamily::AC24}, {"AC1016", std::nullopt},           {"ac1015", std::nullopt},
      {"AE1015", std::nullopt},           {"AC10155", std::nullopt},          {"AC101", std::nullopt}};
  for (const auto& [name, family] : cases) EXPECT_EQ(version_family_from_name(name), family) << name;
  const std::pair<DwgVersionFamily, const char*> names[] = {
      {DwgVersionFamily::AC9, "AC9"},   {DwgVersionFamily::AC12, "AC12"}, {DwgVersionFamily::AC15, "AC15"},
      {DwgVersionFamily::AC18, "AC18"}, {DwgVersionFamily::AC21, "AC21"}, {DwgVersionFamily::AC24, "AC24"}};
  for (const auto& [family, name] : names) EXPECT_EQ(version_family_name(family), name);
}

TEST(Ac15Structure, ObjectSectionIsDerivedFromTheLocators) {
  struct Case {
    const char* name;
    std::int32_t declared;
    std::vector<Ac15Locator> records;
    std::optional<std::pair<std::int64_t, std::int64_t>> objects;
    const char* note;
  };
  const Case cases[] = {
      {"classes end before the handles",
       3,
       {{0, 0x61, 0x100}, {1, 0xF00, 0x100}, {2, 0x5000, 0x80}},
       std::pair<std::int64_t, std::int64_t>{0x1000, 0x4000},
       "AC15 file header: 3 locator records, objects at offset 4096, size 16384"},
      {"aux header end when the classes do not end before the handles",
       3,
       {{1, 0x6000, 0x100}, {2, 0x5000, 0x80}, {5, 0x200, 0x100}},
       std::pair<std::int64_t, std::int64_t>{0x300, 0x4D00},
       "AC15 file header: 3 locator records, objects at offset 768, size 19712"},
      {"0x61 plus the listed sections' sizes",
       3,
       {{0, 0x61, 0x10}, {1, 0x6000, 0x20}, {2, 0x5000, 0x80}},
       std::pair<std::int64_t, std::int64_t>{0x91, 0x5000 - 0x91},
       "AC15 file header: 3 locator records, objects at offset 145, size 20335"},
      // Offsets and sizes need all 32 bits of their fields.
      {"offsets and sizes past 16 bits",
       3,
       {{0, 0x61, 0x12345}, {1, 0x123A6, 0x234567}, {2, 0x1234567, 0x90}},
       std::pair<std::int64_t, std::int64_t>{0x24690D, 0x1234567 - 0x24690D},
       "AC15 file header: 3 locator records, objects at offset 2386189, size 16702554"},
      // An aux header ending at 0 leaves the sum: every listed section's size
      // counts there (the aux header's too), the handle map's does not.
      {"the sum covers every listed section but the handles",
       6,
       {{0, 0x61, 0x10}, {1, 0x60000, 0x20}, {2, 0x50000, 0x80}, {3, 0x70, 0x300}, {4, 0x400, 0x4000}, {5, -0x40, 0x40}},
       std::pair<std::int64_t, std::int64_t>{0x43D1, 0x50000 - 0x43D1},
       "AC15 file header: 6 locator records, objects at offset 17361, size 310319"},
      // Classes ending right where the handles start do not end before them.
      {"classes end at the handles' start",
       3,
       {{1, 0x4F00, 0x100}, {2, 0x5000, 0x80}, {5, 0x200, 0x100}},
       std::pair<std::int64_t, std::int64_t>{0x300, 0x4D00},
       "AC15 file header: 3 locator records, objects at offset 768, size 19712"},
      {"no handle map locator", 1, {{1, 0x100, 0x20}}, std::nullopt,
       "AC15 file header: 1 locator records, objects at offset 129, size -129"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes file = ac15_header(c.declared, c.records);
    DwgReadOptions options;
    options.input = file;
    DwgFileStructure structure;
    const auto result = read_ac15_file_header(options, structure);
    ASSERT_TRUE(result.ok()) << result.error().text();
    const auto found = structure.locators.find("AcDb:AcDbObjects");
    if (c.objects) {
      ASSERT_NE(found, structure.locators.end());
      EXPECT_EQ(found->second, *c.objects);
      EXPECT_EQ(structure.objects_base, c.objects->first);
    } else {
      EXPECT_EQ(found, structure.locators.end());
      EXPECT_EQ(structure.objects_base, 0);
    }
    EXPECT_TRUE(has_ac15_note(options, c.note));
  }
}

TEST(Ac15Structure, AtMostSixRecordsAreRead) {
  std::vector<Ac15Locator> records;
  for (std::uint8_t n = 0; n < 6; ++n) records.push_back({n, 0x100 * (n + 1), 0x10});
  // A declared count of 9 reads six records, so the file needs no more bytes.
  const Bytes file = ac15_header(9, records);
  DwgReadOptions options;
  options.input = file;
  DwgFileStructure structure;
  ASSERT_TRUE(read_ac15_file_header(options, structure).ok());
  EXPECT_EQ(structure.locators.at("AcDb:AuxHeader"), (std::pair<std::int64_t, std::int64_t>{0x600, 0x10}));
  // Each record number names its section; a number past 5 names "Unknown".
  const char* const names[] = {"AcDb:Header",       "AcDb:Classes", "AcDb:Handles",
                               "AcDb:ObjFreeSpace", "AcDb:Template", "AcDb:AuxHeader"};
  for (std::size_t n = 0; n < 6; ++n) {
    EXPECT_EQ(structure.locators.at(names[n]), (std::pair<std::int64_t, std::int64_t>{0x100 * (n + 1), 0x10}))
        << names[n];
  }
  DwgReadOptions unknown_options;
  const Bytes unknown_file = ac15_header(1, {{7, 0x300, 0x20}});
  unknown_options.input = unknown_file;
  DwgFileStructure unknown;
  ASSERT_TRUE(read_ac15_file_header(unknown_options, unknown).ok());
  EXPECT_EQ(unknown.locators.at("Unknown"), (std::pair<std::int64_t, std::int64_t>{0x300, 0x20}));
  EXPECT_TRUE(has_ac15_note(options, "AC15 file header: 9 locator records, objects at offset 528, size 240"));
  // One record byte short of the declared records is a short file.
  Bytes cut = ac15_header(2, {{0, 0x61, 0x10}, {1, 0x80, 0x10}});
  cut.pop_back();
  DwgReadOptions short_options;
  short_options.input = cut;
  DwgFileStructure short_structure;
  const auto failed = read_ac15_file_header(short_options, short_structure);
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().text(), "failed to fill whole buffer");
  EXPECT_EQ(short_options.cursor, cut.size());
}

TEST(Ac15Structure, SectionsByLocator) {
  // A 200-byte file whose header section of 100 bytes starts 60 bytes before its end.
  Bytes file(200, 0);
  for (std::size_t i = 140; i < 200; ++i) file[i] = static_cast<std::uint8_t>(i);
  DwgFileStructure structure;
  structure.locators["AcDb:Header"] = {140, 100};
  structure.locators["AcDb:Classes"] = {-1, 10};
  structure.locators["AcDb:Template"] = {10, 0};
  struct Case {
    const char* name;
    const char* error;
  };
  const Case cases[] = {
      {"AcDb:Handles", "Section 'AcDb:Handles' not found in AC15 locator records"},
      {"AcDb:Classes", "Section 'AcDb:Classes' has invalid locator offset/size (-1, 10)"},
      {"AcDb:Template", "Section 'AcDb:Template' has invalid locator offset/size (10, 0)"},
      {"AcDb:Header", "Section 'AcDb:Header' size 100 runs past the end of the file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DwgReadOptions options;
    options.input = file;
    const auto result = read_section(options, c.name, structure);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().kind(), CadErrorKind::Parse);
    EXPECT_EQ(result.error().text(), c.error);
  }
  DwgReadOptions options;
  options.input = file;
  options.failsafe = true;
  const auto result = read_section(options, "AcDb:Header", structure);
  ASSERT_TRUE(result.ok()) << result.error().text();
  EXPECT_EQ(*result, Bytes(file.begin() + 140, file.end()));
  const std::string cause = "unexpected end of file after 60 of 100 bytes";
  EXPECT_TRUE(has_ac15_note(options, "Failsafe: truncated AC15 section 'AcDb:Header' at byte 200: " + cause));
  ASSERT_EQ(options.section_issues.entries.size(), 1u);
  const ReaderDiagnostic& issue = options.section_issues.entries[0];
  EXPECT_EQ(issue.code, "section-read-truncated");
  EXPECT_EQ(issue.kind, 6);
  EXPECT_EQ(issue.offset, 200u);
  EXPECT_EQ(issue.location_kind, "file-byte");
  EXPECT_EQ(issue.message, "AC15 section read stopped after 60 of 100 bytes: " + cause);
}

}  // namespace
}  // namespace kestrand
