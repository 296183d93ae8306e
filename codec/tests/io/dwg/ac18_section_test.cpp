// Extraction of one section from masked AC1018 data pages: the size and page
// size limits, the capacity rule for declared sizes larger than the pages,
// pages past the section's end and the failsafe skip of damaged pages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "io/dwg/dwg_file_structure.h"

namespace kestrand {
namespace {

using Bytes = std::vector<std::uint8_t>;

void put_le_u32(Bytes& out, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// A file holding stored (uncompressed) data pages, with a page map and one
// section descriptor pointing at them.
struct PagedFile {
  Bytes bytes = Bytes(0x100, 0);
  DwgFileStructure structure;

  PagedFile() {
    structure.paged = true;
    structure.sections.push_back({});
    structure.sections.back().name = "S";
    structure.sections.back().compression = 1;  // stored: any type but 2
  }

  SectionDescriptor& section() { return structure.sections.back(); }

  // Appends a data page with the 32-byte masked header; `data_size` overrides
  // the size field written to the header.
  void add_page(std::int32_t number, std::uint64_t start, const Bytes& data, std::int64_t data_size = -1) {
    const std::size_t offset = bytes.size();
    bytes.resize(offset + 32 + data.size(), 0);
    const std::uint32_t mask = 0x4164536Bu ^ static_cast<std::uint32_t>(offset);
    const auto size = static_cast<std::uint32_t>(data_size < 0 ? static_cast<std::int64_t>(data.size()) : data_size);
    put_le_u32(bytes, offset + 8, size ^ mask);
    put_le_u32(bytes, offset + 16, static_cast<std::uint32_t>(start) ^ mask);
    put_le_u32(bytes, offset + 20, static_cast<std::uint32_t>(start >> 32) ^ mask);
    std::copy(data.begin(), data.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset + 32));
    structure.page_map[number] = {static_cast<std::int64_t>(offset), static_cast<std::int64_t>(32 + data.size())};
    list_page(number, start);
  }

  void list_page(std::int32_t number, std::uint64_t start) {
    SectionPage entry;
    entry.page_number = number;
    entry.offset = static_cast<std::int64_t>(start);
    entry.decompressed_size = section().page_size;
    section().pages.push_back(entry);
  }

  CadResult<Bytes> read(DwgReadOptions& options) {
    options.input = bytes;
    return read_section(options, "S", structure);
  }
};

bool has_ac18_note(const DwgReadOptions& options, const std::string& text) {
  return std::any_of(options.diagnostics.entries.begin(), options.diagnostics.entries.end(),
                     [&](const Notification& n) { return n.message == text && n.kind == 2; });
}

TEST(Ac18Section, DeclaredSizeAgainstPageCapacity) {
  // Two pages of 500 bytes hold 1000 bytes; a declared size up to twice that
  // is kept with a note, anything larger is refused.
  const std::string note =
      "AC18 section 'S' declared size {} is slightly larger than its 2 page(s) of 500 bytes; retaining the bounded "
      "section";
  for (const std::uint64_t size : {1000u, 1500u, 2000u, 2001u}) {
    SCOPED_TRACE(size);
    PagedFile file;
    file.section().size = size;
    file.section().page_size = 500;
    file.add_page(3, 0, Bytes(500, 0x11));
    file.add_page(4, 500, Bytes(500, 0x22));
    DwgReadOptions options;
    const auto result = file.read(options);
    if (size == 2001) {
      ASSERT_FALSE(result.ok());
      EXPECT_EQ(result.error().kind(), CadErrorKind::Parse);
      EXPECT_EQ(result.error().text(), "AC18 section 'S' size 2001 exceeds its 2 page(s) of 500 bytes");
      continue;
    }
    ASSERT_TRUE(result.ok()) << result.error().text();
    Bytes expected(size, 0);
    std::fill_n(expected.begin(), 500, 0x11);
    std::fill_n(expected.begin() + 500, 500, 0x22);
    EXPECT_EQ(*result, expected);
    const std::string text = fmt::format(fmt::runtime(note), size);
    EXPECT_EQ(has_ac18_note(options, text), size > 1000);
  }
}

TEST(Ac18Section, SizeLimitsNameTheOffendingValue) {
  struct Case {
    std::uint64_t size;
    std::int64_t page_size;
    const char* error;
  };
  const Case cases[] = {
      {1073741825, 4096, "AC18 section 'S' size 1073741825 is outside the accepted range 0..=1073741824 bytes"},
      {100, 4194305, "AC18 section 'S' page size 4194305 is outside the accepted range 0..=4194304 bytes"},
      // A page size stored as a negative 32-bit number is named with its sign.
      {100, -1, "AC18 section 'S' page size -1 is outside the accepted range 0..=4194304 bytes"},
      {100, 0, "AC18 section 'S' size 100 exceeds its 1 page(s) of 0 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    PagedFile file;
    file.section().size = c.size;
    file.section().page_size = c.page_size;
    file.add_page(3, 0, Bytes(16, 1));
    DwgReadOptions options;
    const auto result = file.read(options);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().text(), c.error);
  }
}

TEST(Ac18Section, PagesPastTheEndAndDamagedPages) {
  // A page starting past the section's end adds nothing and is no error.
  {
    PagedFile file;
    file.section().size = 8;
    file.section().page_size = 8;
    file.add_page(3, 0, Bytes(8, 5));
    file.add_page(4, 8, Bytes(8, 6));
    // The start is 64 bits wide: 2^32 lies past the end too.
    file.add_page(5, std::uint64_t{1} << 32, Bytes(8, 7));
    DwgReadOptions options;
    const auto result = file.read(options);
    ASSERT_TRUE(result.ok()) << result.error().text();
    EXPECT_EQ(*result, Bytes(8, 5));
  }
  // Without failsafe a damaged page ends the extraction with its error.
  struct Case {
    bool missing;
    std::int64_t data_size;
    const char* error;
    CadErrorKind kind = CadErrorKind::Parse;
  };
  const Case cases[] = {
      {true, -1, "AC18 page 9 not found in page records for section 'S'"},
      {false, 0, "invalid compressed size 0"},
      {false, 10000001, "invalid compressed size 10000001"},
      // A size within the limit is taken: here the file holds fewer bytes.
      {false, 1000001, "failed to fill whole buffer", CadErrorKind::Io},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    PagedFile file;
    file.section().size = 8;
    file.section().page_size = 8;
    if (c.missing) {
      file.list_page(9, 0);
    } else {
      file.add_page(9, 0, Bytes(8, 1), c.data_size);
    }
    DwgReadOptions options;
    const auto result = file.read(options);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().kind(), c.kind);
    EXPECT_EQ(result.error().text(), c.error);
  }
}

TEST(Ac18Section, FailsafeSkipsAPageMissingFromThePageMap) {
  PagedFile file;
  file.section().size = 16;
  file.section().page_size = 4;
  file.add_page(1, 0, Bytes(4, 1));
  file.list_page(2, 4);
  file.add_page(3, 8, Bytes(4, 3));
  file.add_page(4, 12, Bytes(4, 4));
  DwgReadOptions options;
  options.failsafe = true;
  const auto result = file.read(options);
  ASSERT_TRUE(result.ok()) << result.error().text();
  EXPECT_EQ(*result, (Bytes{1, 1, 1, 1, 0, 0, 0, 0, 3, 3, 3, 3, 4, 4, 4, 4}));
  // The skip names the page's error as the error displays itself.
  const std::string cause = "Parse error: AC18 page 2 not found in page records for section 'S'";
  EXPECT_TRUE(has_ac18_note(options, "Failsafe: skipped corrupt AC18 page 2 in section 'S': " + cause));
  EXPECT_TRUE(has_ac18_note(options, "Failsafe: 1 of 4 pages skipped in AC18 section 'S'"));
  ASSERT_EQ(options.section_issues.entries.size(), 1u);
  const ReaderDiagnostic& issue = options.section_issues.entries[0];
  EXPECT_EQ(issue.code, "section-page-skipped");
  EXPECT_EQ(issue.section, "S");
  EXPECT_FALSE(issue.offset.has_value());
  EXPECT_EQ(issue.message, "AC18 page 2 skipped while reading section 'S': " + cause);
}

// Declared sizes alone never make the section large: the buffer holds the
// pages' data at their places, and zeros only where no more of them than of
// data arrived. Each case holds one 16-byte page (listed many times, which
// passes the page-capacity check) and declares 64 MiB.
TEST(Ac18Section, HugeDeclaredSectionGrowsOnlyWithItsPages) {
  constexpr std::uint64_t kDeclared = 64u << 20;
  constexpr std::int64_t kPageSize = 4 << 20;
  struct Case {
    const char* name;
    std::uint64_t far_start;  // a second page's start in the section, or 0 for none
    bool failsafe;
    Bytes expected;
  };
  const Case cases[] = {
      {"one page listed sixteen times", 0, false, Bytes(16, 7)},
      // The second page would open a gap of almost the whole declared size.
      {"a second page near the declared end", kDeclared - 16, false, Bytes(16, 7)},
      // Under failsafe the entries missing from the page map add no zeros either.
      {"failsafe with entries missing from the page map", kDeclared - 16, true, Bytes(16, 7)},
      // A gap no longer than the data around it still reads as zeros.
      {"a second page after a short gap", 24, false,
       [] {
         Bytes out(40, 0);
         std::fill_n(out.begin(), 16, 7);
         std::fill_n(out.begin() + 24, 16, 9);
         return out;
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PagedFile file;
    file.section().size = kDeclared;
    file.section().page_size = kPageSize;
    file.add_page(3, 0, Bytes(16, 7));
    if (c.far_start != 0) file.add_page(4, c.far_start, Bytes(16, 9));
    for (int i = 0; i < 15; ++i) {
      if (c.failsafe) {
        file.list_page(100 + i, 0);
      } else {
        file.list_page(3, 0);
      }
    }
    DwgReadOptions options;
    options.failsafe = c.failsafe;
    const auto result = file.read(options);
    ASSERT_TRUE(result.ok()) << result.error().text();
    EXPECT_EQ(*result, c.expected);
    EXPECT_LE(result->capacity(), 4096u) << "the buffer was sized by the declared size";
  }
}

// Pages skipped at the start of a damaged section leave a gap longer than the
// data before it: the gap still reads as zeros, within the file's own size,
// and the pages after it keep their places.
TEST(Ac18Section, FailsafeKeepsThePagesAfterSkippedLeadingPages) {
  PagedFile file;
  file.section().size = 64;
  file.section().page_size = 16;
  file.list_page(1, 0);
  file.list_page(2, 16);
  file.add_page(3, 32, Bytes(16, 3));
  file.add_page(4, 48, Bytes(16, 4));
  DwgReadOptions options;
  options.failsafe = true;
  const auto result = file.read(options);
  ASSERT_TRUE(result.ok()) << result.error().text();
  Bytes expected(64, 0);
  std::fill_n(expected.begin() + 32, 16, 3);
  std::fill_n(expected.begin() + 48, 16, 4);
  EXPECT_EQ(*result, expected);
  EXPECT_TRUE(has_ac18_note(options, "Failsafe: 2 of 4 pages skipped in AC18 section 'S'"));
}

// The common header of the paged releases, from 0x06 to 0x80: each field at
// its own offset and width, with the unused bytes around them set, and
// values wider than a byte where the field is.
TEST(Ac18Section, CommonPagedFileHeaderFields) {
  Bytes file(0x80, 0);
  for (std::size_t at = 6; at < 0x80; ++at) file[at] = static_cast<std::uint8_t>(0x80 + at);
  file[0x0B] = 0x1F;
  put_le_u32(file, 0x0D, 0x1234A678);
  file[0x11] = 0x21;
  file[0x12] = 0x05;
  file[0x13] = 0x1E;
  file[0x14] = 0x02;
  put_le_u32(file, 0x18, 0x00030001);
  put_le_u32(file, 0x20, 0x00ABCDE0);
  put_le_u32(file, 0x24, 0x00FEDC40);
  DwgReadOptions options;
  options.input = file;
  DwgFileStructure structure;
  ASSERT_TRUE(read_paged_file_header(options, structure).ok());
  EXPECT_EQ(structure.maintenance_version, 0x1F);
  EXPECT_EQ(structure.preview_address, 0x1234A678);
  EXPECT_EQ(structure.app_version, 0x21);
  EXPECT_EQ(structure.app_maintenance_version, 0x05);
  EXPECT_EQ(structure.code_page, 0x021E);
  EXPECT_EQ(structure.security_flags, 0x00030001);
  EXPECT_EQ(structure.summary_info_address, 0x00ABCDE0);
  EXPECT_EQ(structure.vba_project_address, 0x00FEDC40);
  EXPECT_EQ(options.cursor, 0x80u);
  // One byte short of 0x80 is a short file, the cursor at its end.
  file.pop_back();
  DwgReadOptions short_options;
  short_options.input = file;
  DwgFileStructure short_structure;
  const auto failed = read_paged_file_header(short_options, short_structure);
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().text(), "failed to fill whole buffer");
  EXPECT_EQ(short_options.cursor, file.size());
}

// The inner header at 0x80, masked by the R2004 header mask, leads to the
// page map (its stored address + 0x100) and through it to the section map.
// Page map records of size 0 or less neither enter the map nor move the
// addresses; those numbered 0 or less move the addresses without entering it.
// A section description with an empty name is read, pages too, and dropped.
TEST(Ac18Section, InnerHeaderPageMapAndSectionMap) {
  Bytes file(0x400, 0);
  const auto put_i32 = [&file](std::size_t at, std::int32_t value) {
    put_le_u32(file, at, static_cast<std::uint32_t>(value));
  };
  // A stored (not compressed) system page at `at` holding `data`.
  // Any compression type but 2 means stored.
  const auto system_page = [&](std::size_t at, const Bytes& data, std::int32_t compression) {
    if (file.size() < at + 20 + data.size()) file.resize(at + 20 + data.size(), 0);
    put_i32(at + 4, static_cast<std::int32_t>(data.size()));
    put_i32(at + 8, static_cast<std::int32_t>(data.size()));
    put_i32(at + 12, compression);
    std::copy(data.begin(), data.end(), file.begin() + static_cast<std::ptrdiff_t>(at + 20));
  };

  Bytes inner(0x6C, 0);
  const char id[] = "AcFssFcAJMB";
  std::copy(id, id + 12, inner.begin());
  put_le_u32(inner, 0x54, 0x3A0);    // the page map lies at 0x4A0
  put_le_u32(inner, 0x5C, 0x10002);  // the section map is page 0x10002
  const auto mask_inner = [&file](const Bytes& plain) {
    std::uint32_t state = 1;
    for (std::size_t i = 0; i < plain.size(); ++i) {
      state = state * 0x343FDu + 0x269EC3u;
      file[0x80 + i] = static_cast<std::uint8_t>(plain[i] ^ ((state >> 16) & 0xFF));
    }
  };
  mask_inner(inner);

  // (number, size): page 1 at 0x100; a size of 0 and a negative size are
  // skipped; numbers 0 and -3 only move the address; page 2 at 0x170 and
  // page 3 at 0x1A0.
  const std::vector<std::pair<std::int32_t, std::int32_t>> records = {
      {1, 0x40}, {5, 0}, {0, 0x20}, {-3, 0x10}, {0x10002, 0x30}, {7, -4}, {3, 0x10}};
  Bytes page_map(records.size() * 8, 0);
  for (std::size_t i = 0; i < records.size(); ++i) {
    put_le_u32(page_map, 8 * i, static_cast<std::uint32_t>(records[i].first));
    put_le_u32(page_map, 8 * i + 4, static_cast<std::uint32_t>(records[i].second));
  }
  system_page(0x4A0, page_map, 0);

  Bytes section_map(20 + 96 + 16 + 96 + 32, 0);
  put_le_u32(section_map, 0, 2);
  std::size_t at = 20;
  // A description whose name is all zero bytes, with one page entry.
  put_le_u32(section_map, at + 8, 1);
  at += 96;
  put_le_u32(section_map, at, 9);
  at += 16;
  put_le_u32(section_map, at, 0x1234);  // size (low half)
  put_le_u32(section_map, at + 4, 1);   // size (high half)
  put_le_u32(section_map, at + 8, 2);   // page count
  put_le_u32(section_map, at + 12, 0x7400);
  put_le_u32(section_map, at + 20, 2);
  put_le_u32(section_map, at + 28, 1);
  const char name[] = "AcDb:Header";
  std::copy(name, name + 11, section_map.begin() + static_cast<std::ptrdiff_t>(at + 32));
  at += 96;
  put_le_u32(section_map, at, 3);
  put_le_u32(section_map, at + 4, 0x99);
  put_le_u32(section_map, at + 8, 0);
  put_le_u32(section_map, at + 16, 4);
  put_le_u32(section_map, at + 20, 0x100);
  put_le_u32(section_map, at + 24, 0x7400);
  put_le_u32(section_map, at + 28, 2);  // the start's high half
  system_page(0x170, section_map, 1);

  DwgReadOptions options;
  options.input = file;
  DwgFileStructure structure;
  const auto result = read_ac18_inner_header(options, structure);
  ASSERT_TRUE(result.ok()) << result.error().text();
  EXPECT_TRUE(structure.paged);
  using Entry = std::pair<std::int64_t, std::int64_t>;
  const std::map<std::int32_t, Entry> expected_map = {
      {1, {0x100, 0x40}}, {0x10002, {0x170, 0x30}}, {3, {0x1A0, 0x10}}};
  EXPECT_EQ(structure.page_map, expected_map);
  ASSERT_EQ(structure.sections.size(), 1u);
  const SectionDescriptor& section = structure.sections.front();
  EXPECT_EQ(section.name, "AcDb:Header");
  EXPECT_EQ(section.size, 0x100001234u);
  EXPECT_EQ(section.page_count, 2);
  EXPECT_EQ(section.page_size, 0x7400);
  EXPECT_EQ(section.compression, 2);
  EXPECT_EQ(section.encryption, 1);
  EXPECT_EQ(section.hash, 0);
  ASSERT_EQ(section.pages.size(), 2u);
  EXPECT_EQ(section.pages[1].page_number, 4);
  EXPECT_EQ(section.pages[1].compressed_size, 0x100);
  EXPECT_EQ(section.pages[1].offset, 0x200007400);
  EXPECT_EQ(section.pages[1].decompressed_size, 0x7400);
  EXPECT_EQ(section.pages[1].size, 0);
  EXPECT_EQ(section.pages[0].offset, 0);
  EXPECT_TRUE(has_ac18_note(options, "AC18 inner header: page_map_address=0x4A0, section_map_id=65538"));
  EXPECT_TRUE(has_ac18_note(options, "AC18: Read 3 page records from page map"));
  EXPECT_TRUE(has_ac18_note(options, "AC18: Read 1 section descriptors from section map"));

  // A description count past the descriptions held is a short map, whatever
  // its low byte says.
  put_le_u32(file, 0x170 + 20, 0x101);
  DwgReadOptions overcounted;
  overcounted.input = file;
  DwgFileStructure overcounted_structure;
  const auto short_map = read_ac18_inner_header(overcounted, overcounted_structure);
  ASSERT_FALSE(short_map.ok());
  EXPECT_EQ(short_map.error().text(), "failed to fill whole buffer");

  // The page map address is 64 bits wide: a high half of 1 lies past the file.
  {
    Bytes far = inner;
    put_le_u32(far, 0x58, 1);
    mask_inner(far);
    DwgReadOptions far_options;
    far_options.input = file;
    DwgFileStructure far_structure;
    const auto far_read = read_ac18_inner_header(far_options, far_structure);
    ASSERT_FALSE(far_read.ok());
    EXPECT_EQ(far_read.error().text(), "failed to fill whole buffer");
    EXPECT_TRUE(has_ac18_note(far_options, "AC18 inner header: page_map_address=0x1000004A0, section_map_id=65538"));
    mask_inner(inner);
  }

  // A section map without descriptions leaves the list empty, and no section
  // can then be extracted.
  put_le_u32(file, 0x170 + 20, 0);
  DwgReadOptions empty_map;
  empty_map.input = file;
  DwgFileStructure no_sections;
  ASSERT_TRUE(read_ac18_inner_header(empty_map, no_sections).ok());
  EXPECT_TRUE(no_sections.sections.empty());
  const auto missing = read_section(empty_map, "AcDb:Header", no_sections);
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().kind(), CadErrorKind::Parse);
  EXPECT_EQ(missing.error().text(), "Section 'AcDb:Header' not found in AC18 file");
  // Nor does one that holds nothing past its 20-byte head: it is whole, not short.
  put_i32(0x170 + 4, 20);
  put_i32(0x170 + 8, 20);
  DwgReadOptions head_only;
  head_only.input = file;
  DwgFileStructure head_only_sections;
  const auto head_read = read_ac18_inner_header(head_only, head_only_sections);
  ASSERT_TRUE(head_read.ok()) << head_read.error().text();
  EXPECT_TRUE(head_only_sections.sections.empty());
  put_i32(0x170 + 4, static_cast<std::int32_t>(section_map.size()));
  put_i32(0x170 + 8, static_cast<std::int32_t>(section_map.size()));

  // A wrong file id is refused before any map is read.
  file[0x80] ^= 0xFF;
  DwgReadOptions damaged;
  damaged.input = file;
  DwgFileStructure untouched;
  const auto refused = read_ac18_inner_header(damaged, untouched);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().kind(), CadErrorKind::InvalidFormat);
  EXPECT_EQ(refused.error().text(), "Invalid AC18 inner file header identifier");
  EXPECT_TRUE(untouched.page_map.empty());

  // The decompressed size in a map's page header must lie in 1..=16777216; a
  // negative one is named with its sign.
  file[0x80] ^= 0xFF;
  struct MapCase {
    std::size_t header;  // where the system page's header lies
    std::int32_t decompressed;
    const char* error;
  };
  const MapCase map_cases[] = {
      {0x4A0, 0, "AC18 page map decompressed size 0 is outside the accepted range 1..=16777216 bytes"},
      {0x4A0, 16777217, "AC18 page map decompressed size 16777217 is outside the accepted range 1..=16777216 bytes"},
      {0x170, -1, "AC18 section map decompressed size -1 is outside the accepted range 1..=16777216 bytes"},
  };
  // The compressed size must lie in 1..=10000000; one within it but longer
  // than the file is a short read.
  struct CompressedCase {
    std::size_t header;
    std::uint32_t compressed;
    const char* error;
  };
  const CompressedCase compressed_cases[] = {
      {0x4A0, 0, "Invalid AC18 page map compressed size: 0"},
      {0x170, 10000001, "Invalid AC18 section map compressed size: 10000001"},
      {0x4A0, 1000001, "failed to fill whole buffer"},
  };
  for (const CompressedCase& c : compressed_cases) {
    SCOPED_TRACE(c.error);
    Bytes bad = file;
    put_le_u32(bad, c.header + 8, c.compressed);
    DwgReadOptions bad_options;
    bad_options.input = bad;
    DwgFileStructure bad_structure;
    const auto failed = read_ac18_inner_header(bad_options, bad_structure);
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().text(), c.error);
  }
  for (const MapCase& c : map_cases) {
    SCOPED_TRACE(c.error);
    Bytes bad = file;
    put_le_u32(bad, c.header + 4, static_cast<std::uint32_t>(c.decompressed));
    DwgReadOptions bad_options;
    bad_options.input = bad;
    DwgFileStructure bad_structure;
    const auto failed = read_ac18_inner_header(bad_options, bad_structure);
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().kind(), CadErrorKind::InvalidFormat);
    EXPECT_EQ(failed.error().text(), c.error);
  }
}

}  // namespace
}  // namespace kestrand
