// The file header of AC1012 to AC1015 files from hand-built bytes: locator
// records, where the object section is taken to lie, and sections extracted
// by locator, including a failsafe read of a section cut by the file's end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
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
