// The AC1021 file structure read from hand-built files: the coded header
// block with stored metadata, the page map and section map system pages, and
// sections assembled from stored pages in entry order.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "io/dwg/dwg_file_structure.h"

namespace kestrand {
namespace {

using Bytes = std::vector<std::uint8_t>;

void put_le_u64(Bytes& out, std::size_t at, std::uint64_t value) {
  for (int i = 0; i < 8; ++i) out[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Data bytes spread over Reed-Solomon blocks of 255 bytes with `per_block`
// data bytes each: byte j of block i lies at i + j * blocks.
Bytes interleave_rs_blocks(const Bytes& data, std::size_t per_block) {
  const std::size_t blocks = std::max<std::size_t>(1, (data.size() + per_block - 1) / per_block);
  Bytes coded(blocks * 255, 0);
  for (std::size_t k = 0; k < data.size(); ++k) coded[(k / per_block) + (k % per_block) * blocks] = data[k];
  return coded;
}

// Metadata fields used by the maps.
struct MapFields {
  std::uint64_t pages_offset = 0;
  std::uint64_t pages_size = 0;
  std::uint64_t pages_factor = 1;
  std::uint64_t sections_id = 0;
  std::uint64_t sections_size = 0;
  std::uint64_t header_crc64 = 0;
};

// Further metadata words by offset.
using MetadataWords = std::vector<std::pair<std::size_t, std::uint64_t>>;

// A file with the coded header at 0x80 holding stored metadata, followed by
// `pages` (placed from 0x480 on, the base of all page offsets).
// `head` holds the CRC, key and compressed-data CRC words before the length.
Bytes ac21_file(const MapFields& fields, const Bytes& pages, const MetadataWords& more = {},
                const std::array<std::uint64_t, 3>& head = {}) {
  Bytes meta(0x110, 0);
  put_le_u64(meta, 0x18, fields.pages_factor);
  put_le_u64(meta, 0x38, fields.pages_offset);
  put_le_u64(meta, 0x50, fields.pages_size);
  put_le_u64(meta, 0x58, fields.pages_size);
  put_le_u64(meta, 0xB0, fields.sections_size);
  put_le_u64(meta, 0xC0, fields.sections_id);
  put_le_u64(meta, 0xC8, fields.sections_size);
  put_le_u64(meta, 0xD8, 1);
  put_le_u64(meta, 0x108, fields.header_crc64);
  for (const auto& [at, value] : more) put_le_u64(meta, at, value);
  Bytes data(717, 0);
  for (std::size_t i = 0; i < head.size(); ++i) put_le_u64(data, 8 * i, head[i]);
  put_le_u64(data, 0x18, static_cast<std::uint32_t>(-272));  // stored, 272 bytes
  std::copy(meta.begin(), meta.end(), data.begin() + 0x20);
  Bytes file(0x80, 0);
  file.resize(0x480, 0);
  for (std::size_t word = 0; word < 3; ++word) {
    for (std::size_t j = 0; j < 239; ++j) file[0x80 + 3 * j + word] = data[word * 239 + j];
  }
  file.insert(file.end(), pages.begin(), pages.end());
  return file;
}

Bytes page_map_data(const std::vector<std::pair<std::int64_t, std::int64_t>>& records) {
  Bytes out(records.size() * 16, 0);
  for (std::size_t i = 0; i < records.size(); ++i) {
    put_le_u64(out, 16 * i, static_cast<std::uint64_t>(records[i].first));
    put_le_u64(out, 16 * i + 8, static_cast<std::uint64_t>(records[i].second));
  }
  return out;
}

// One section description named `name` (UTF-16LE with a closing NUL) with
// the given page ids, each page stored at page id * 0x100.
Bytes section_description(std::u16string_view name, const std::vector<std::int64_t>& page_ids) {
  Bytes out(64, 0);
  put_le_u64(out, 0x00, 4 * page_ids.size());
  put_le_u64(out, 0x08, 4);
  put_le_u64(out, 0x20, 2 * (name.size() + 1));
  put_le_u64(out, 0x30, 1);
  put_le_u64(out, 0x38, page_ids.size());
  for (const char16_t unit : name) {
    out.push_back(static_cast<std::uint8_t>(unit));
    out.push_back(static_cast<std::uint8_t>(unit >> 8));
  }
  out.insert(out.end(), {0, 0});
  for (const std::int64_t id : page_ids) {
    Bytes entry(56, 0);
    put_le_u64(entry, 16, static_cast<std::uint64_t>(id));
    put_le_u64(entry, 24, 4);
    put_le_u64(entry, 32, 4);
    out.insert(out.end(), entry.begin(), entry.end());
  }
  return out;
}

// Places a system page at a page offset (relative to 0x480).
void place_system_page(Bytes& pages, std::size_t offset, const Bytes& coded) {
  if (pages.size() < offset + coded.size()) pages.resize(offset + coded.size(), 0);
  std::copy(coded.begin(), coded.end(), pages.begin() + static_cast<std::ptrdiff_t>(offset));
}

TEST(Ac21Structure, HeaderPageMapAndSectionMap) {
  // Page map at 0: itself (id -1, read under 1), the section map (id 2) at
  // 0x100, then data pages 3 and 4 at 0x200 and 0x300.
  const Bytes map = page_map_data({{0x100, -1}, {0x100, 2}, {0x100, 3}, {0x100, 4}});
  const Bytes sections = section_description(u"S", {3, 4});
  Bytes pages;
  place_system_page(pages, 0, interleave_rs_blocks(map, 239));
  place_system_page(pages, 0x100, interleave_rs_blocks(sections, 239));
  place_system_page(pages, 0x200, Bytes{1, 2, 3, 4});
  place_system_page(pages, 0x300, Bytes{5, 6, 7, 8});
  const Bytes file = ac21_file({0, map.size(), 1, 2, sections.size()}, pages);
  DwgReadOptions options;
  options.input = file;
  DwgFileStructure structure;
  const auto header = read_ac21_file_header(options, structure);
  ASSERT_TRUE(header.ok()) << header.error().text();
  EXPECT_EQ(structure.layout, 1);
  const std::map<std::int32_t, std::pair<std::int64_t, std::int64_t>> expected_map = {
      {1, {0, 0x100}}, {2, {0x100, 0x100}}, {3, {0x200, 0x100}}, {4, {0x300, 0x100}}};
  EXPECT_EQ(structure.page_map, expected_map);
  ASSERT_EQ(structure.sections.size(), 1u);
  EXPECT_EQ(structure.sections[0].name, "S");
  ASSERT_EQ(structure.sections[0].pages.size(), 2u);
  EXPECT_EQ(structure.sections[0].pages[1].page_number, 4);
  const auto section = read_section(options, "S", structure);
  ASSERT_TRUE(section.ok()) << section.error().text();
  EXPECT_EQ(*section, (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST(Ac21Structure, MapFailures) {
  const Bytes map = page_map_data({{0x100, 1}, {0x100, 2}});
  const Bytes sections = section_description(u"S", {});
  struct Case {
    const char* name;
    Bytes map_data;
    std::uint64_t factor;
    std::uint64_t sections_id;
    const char* error;
  };
  Bytes stray = map;
  stray.insert(stray.end(), 8, 0x01);
  const Case cases[] = {
      {"eight stray bytes after the records", stray, 1, 2, "failed to fill whole buffer"},
      // The rejected page names the map's own compressed size, not its rounded one.
      {"data length over the page limit", Bytes(map.begin(), map.begin() + 20), 0x10000000000ull, 2,
       "Invalid page buffer size: 26388279066624 (compressed=20, factor=1099511627776, aligned=24)"},
      {"section map id not in the page map", map, 1, 7, "Section map page ID 7 not found in page records"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes pages;
    place_system_page(pages, 0, interleave_rs_blocks(c.map_data, 239));
    place_system_page(pages, 0x100, interleave_rs_blocks(sections, 239));
    const Bytes file = ac21_file({0, c.map_data.size(), c.factor, c.sections_id, sections.size()}, pages);
    DwgReadOptions options;
    options.input = file;
    DwgFileStructure structure;
    const auto header = read_ac21_file_header(options, structure);
    ASSERT_FALSE(header.ok());
    EXPECT_EQ(header.error().text(), c.error);
  }
}

// A page map cut off by the end of the file inside a record reads on as
// zeros: the record is completed with zeros and the all-zero record after it
// ends the list, as its missing coded bytes would read, instead of failing the
// file, however many records the page declares beyond the end of the file.
TEST(Ac21Structure, PageMapCutOffInsideARecord) {
  using PageMap = std::map<std::int32_t, std::pair<std::int64_t, std::int64_t>>;
  struct Case {
    const char* name;
    std::vector<std::pair<std::int64_t, std::int64_t>>
        records;       // the section map at 0, the page map (id 1) at 0x100
    std::size_t kept;  // bytes of the page map left in the file
    PageMap expected;
  };
  std::vector<std::pair<std::int64_t, std::int64_t>> longer = {{0x100, 2}, {0x100, -1}};
  for (std::int64_t id = 3; id <= 10; ++id) longer.emplace_back(0x100, id);
  const Case cases[] = {
      // A third record whose id lies past the end; the first 40 bytes kept.
      {"three records",
       {{0x100, 2}, {0x100, -1}, {0x100, 3}},
       40,
       {{0, {0x200, 0x100}}, {1, {0x100, 0x100}}, {2, {0, 0x100}}}},
      // Six whole records and the first four bytes (the size) of the seventh.
      {"ten records",
       longer,
       100,
       {{2, {0, 0x100}},
        {1, {0x100, 0x100}},
        {3, {0x200, 0x100}},
        {4, {0x300, 0x100}},
        {5, {0x400, 0x100}},
        {6, {0x500, 0x100}},
        {0, {0x600, 0x100}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes map = page_map_data(c.records);
    const Bytes sections = section_description(u"S", {});
    Bytes pages;
    place_system_page(pages, 0, interleave_rs_blocks(sections, 239));
    place_system_page(pages, 0x100, interleave_rs_blocks(map, 239));
    Bytes file = ac21_file({0x100, map.size(), 1, 2, sections.size()}, pages);
    // One code word: data byte k is coded byte k.
    file.resize(0x480 + 0x100 + c.kept);
    DwgReadOptions options;
    options.input = file;
    DwgFileStructure structure;
    const auto header = read_ac21_file_header(options, structure);
    ASSERT_TRUE(header.ok()) << header.error().text();
    EXPECT_EQ(structure.page_map, c.expected);
    ASSERT_EQ(structure.sections.size(), 1u);
    EXPECT_EQ(structure.sections[0].name, "S");
  }
}

// Pages skipped at the start of a damaged section leave a gap longer than the
// data before it: the gap reads as zeros (within the file's own size) and the
// pages after it are kept.
TEST(Ac21Structure, FailsafeKeepsThePagesAfterSkippedLeadingPages) {
  DwgFileStructure structure;
  SectionDescriptor section;
  section.name = "S";
  section.size = 12;
  section.compression = 1;
  Bytes file(0x480, 0);
  for (const std::int64_t id : {1, 2, 3}) {
    SectionPage page;
    page.page_number = id;
    page.decompressed_size = 4;
    page.compressed_size = 4;
    section.pages.push_back(page);
    if (id != 3) continue;
    structure.page_map[static_cast<std::int32_t>(id)] = {static_cast<std::int64_t>(file.size() - 0x480), 4};
    file.insert(file.end(), 4, static_cast<std::uint8_t>(id));
  }
  structure.sections.push_back(section);
  DwgReadOptions options;
  options.failsafe = true;
  options.input = file;
  const auto result = read_section(options, "S", structure);
  ASSERT_TRUE(result.ok()) << result.error().text();
  EXPECT_EQ(*result, (Bytes{0, 0, 0, 0, 0, 0, 0, 0, 3, 3, 3, 3}));
}

TEST(Ac21Structure, MissingPageWithAndWithoutFailsafe) {
  DwgFileStructure structure;
  SectionDescriptor section;
  section.name = "S";
  section.size = 12;
  section.compression = 1;
  Bytes file(0x480, 0);
  for (const std::int64_t id : {1, 2, 3}) {
    SectionPage page;
    page.page_number = id;
    page.decompressed_size = 4;
    page.compressed_size = 4;
    section.pages.push_back(page);
    if (id == 2) continue;
    structure.page_map[static_cast<std::int32_t>(id)] = {static_cast<std::int64_t>(file.size() - 0x480), 4};
    file.insert(file.end(), 4, static_cast<std::uint8_t>(id));
  }
  structure.sections.push_back(section);

  DwgReadOptions strict;
  strict.input = file;
  const auto failed = read_section(strict, "S", structure);
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().kind(), CadErrorKind::Parse);
  EXPECT_EQ(failed.error().text(), "Page 2 not found in page map");

  DwgReadOptions options;
  options.failsafe = true;
  options.input = file;
  const auto result = read_section(options, "S", structure);
  ASSERT_TRUE(result.ok()) << result.error().text();
  EXPECT_EQ(*result, (Bytes{1, 1, 1, 1, 0, 0, 0, 0, 3, 3, 3, 3}));
  const auto has = [&](const std::string& text, std::uint8_t kind) {
    return std::any_of(options.diagnostics.entries.begin(), options.diagnostics.entries.end(),
                       [&](const Notification& n) { return n.message == text && n.kind == kind; });
  };
  EXPECT_TRUE(has("Failsafe: skipped corrupt page 2 in section 'S': page 2 not found in page map", 3));
  EXPECT_TRUE(has("Failsafe: 1 of 3 pages skipped in section 'S'", 2));
  EXPECT_TRUE(options.section_issues.entries.empty());
}

TEST(Ac21Structure, SectionMapEdgeDescriptions) {
  // A description named only by its closing NUL joins the list with an empty
  // name; one whose name runs past the end of the data ends the map there.
  const Bytes map = page_map_data({{0x100, 1}, {0x100, 2}});
  Bytes sections = section_description(u"", {});
  Bytes cut(64, 0);
  put_le_u64(cut, 0x20, 100);
  sections.insert(sections.end(), cut.begin(), cut.end());
  Bytes pages;
  place_system_page(pages, 0, interleave_rs_blocks(map, 239));
  place_system_page(pages, 0x100, interleave_rs_blocks(sections, 239));
  const Bytes file = ac21_file({0, map.size(), 1, 2, sections.size()}, pages);
  DwgReadOptions options;
  options.input = file;
  DwgFileStructure structure;
  const auto header = read_ac21_file_header(options, structure);
  ASSERT_TRUE(header.ok()) << header.error().text();
  ASSERT_EQ(structure.sections.size(), 1u);
  EXPECT_EQ(structure.sections[0].name, "");
}

// A description whose name length is 0 is read through, page entries and
// all, and left out of the list; the named one after it is kept.
TEST(Ac21Structure, UnnamedDescriptionsAreDiscarded) {
  const Bytes map = page_map_data({{0x100, 1}, {0x100, 2}});
  Bytes sections(64, 0);
  put_le_u64(sections, 0x38, 1);
  Bytes entry(56, 0);
  put_le_u64(entry, 16, 9);
  sections.insert(sections.end(), entry.begin(), entry.end());
  const Bytes named = section_description(u"S", {});
  sections.insert(sections.end(), named.begin(), named.end());
  Bytes pages;
  place_system_page(pages, 0, interleave_rs_blocks(map, 239));
  place_system_page(pages, 0x100, interleave_rs_blocks(sections, 239));
  const Bytes file = ac21_file({0, map.size(), 1, 2, sections.size()}, pages);
  DwgReadOptions options;
  options.input = file;
  DwgFileStructure structure;
  const auto header = read_ac21_file_header(options, structure);
  ASSERT_TRUE(header.ok()) << header.error().text();
  ASSERT_EQ(structure.sections.size(), 1u);
  EXPECT_EQ(structure.sections[0].name, "S");
  EXPECT_TRUE(std::any_of(
      options.diagnostics.entries.begin(), options.diagnostics.entries.end(), [](const Notification& n) {
        return n.message == "AC1021: Read 1 section descriptors from section map" && n.kind == 2;
      }));
}

// Fewer than 1024 bytes of coded header at 0x80: a short read, the cursor at
// the end of the file.
TEST(Ac21Structure, ShortHeaderBlockIsAShortRead) {
  Bytes file = ac21_file({0, 16, 1, 2, 64}, {});
  file.resize(0x80 + 1023);
  DwgReadOptions options;
  options.input = file;
  DwgFileStructure structure;
  const auto header = read_ac21_file_header(options, structure);
  ASSERT_FALSE(header.ok());
  EXPECT_EQ(header.error().kind(), CadErrorKind::Io);
  EXPECT_EQ(header.error().text(), "failed to fill whole buffer");
  EXPECT_EQ(options.cursor, file.size());
  EXPECT_NE(structure.layout, 1);
}

// Section names are UTF-16LE: units beyond ASCII become UTF-8 of two, three
// or four bytes, a surrogate pair one character, and a lone surrogate U+FFFD.
TEST(Ac21Structure, SectionNamesDecodeFromUtf16) {
  const std::u16string name = {u'A', 0x00E9, 0x20AC, 0xD83D, 0xDE00, 0xD800, u'x', 0xDC00};
  const Bytes map = page_map_data({{0x100, 1}, {0x100, 2}});
  const Bytes sections = section_description(name, {});
  Bytes pages;
  place_system_page(pages, 0, interleave_rs_blocks(map, 239));
  place_system_page(pages, 0x100, interleave_rs_blocks(sections, 239));
  const Bytes file = ac21_file({0, map.size(), 1, 2, sections.size()}, pages);
  DwgReadOptions options;
  options.input = file;
  DwgFileStructure structure;
  const auto header = read_ac21_file_header(options, structure);
  ASSERT_TRUE(header.ok()) << header.error().text();
  ASSERT_EQ(structure.sections.size(), 1u);
  EXPECT_EQ(structure.sections[0].name, "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xEF\xBF\xBDx\xEF\xBF\xBD");
}

TEST(Ac21Structure, SystemPageFarPastTheEndReadsAsZeros) {
  // A page map placed beyond 2^64 reads as zeros: an empty page map, so the
  // section map's page is the first thing missing.
  const Bytes file = ac21_file({~std::uint64_t{0} - 0x10, 32, 1, 2, 64}, {});
  DwgReadOptions options;
  options.input = file;
  DwgFileStructure structure;
  const auto header = read_ac21_file_header(options, structure);
  ASSERT_FALSE(header.ok());
  EXPECT_EQ(header.error().text(), "Section map page ID 2 not found in page records");
  EXPECT_EQ(options.cursor, file.size());
}

bool has_note(const DwgReadOptions& options, const std::string& text, std::uint8_t kind) {
  return std::any_of(options.diagnostics.entries.begin(), options.diagnostics.entries.end(),
                     [&](const Notification& n) { return n.message == text && n.kind == kind; });
}

// Every field of a description and of its page entries in its own place: all
// distinct, several past 32 bits, so that a field read from its neighbour or
// at a narrower width shows.
TEST(Ac21Structure, DescriptionAndPageEntryFieldsKeepTheirPlaces) {
  // The section map's page id needs more than its low byte.
  const Bytes map = page_map_data({{0x100, 1}, {0x100, 0x10002}});
  Bytes sections(64, 0);
  put_le_u64(sections, 0x00, 0x0000000123456789);
  put_le_u64(sections, 0x08, 0x0000000200007400);
  put_le_u64(sections, 0x10, 0x0000000300000003);
  put_le_u64(sections, 0x18, 0x4B3A291000F00D01);
  put_le_u64(sections, 0x20, 4);
  put_le_u64(sections, 0x28, 0x0000000500000055);
  put_le_u64(sections, 0x30, 0x0000000600000004);
  // A page count past the entries held: the entries end with the data.
  put_le_u64(sections, 0x38, 0x101);
  sections.insert(sections.end(), {'T', 0, 0, 0});
  const std::uint64_t entries[2][7] = {
      {0x0000001100010000, 0x0000001200007400, 0x0000001300000021, 0x0000001400005000, 0x0000001500000600,
       0x16161616A0A0A0A0, 0x17171717B0B0B0B0},
      {0x0000002100020000, 0x0000002200007401, 0x0000002300000022, 0x0000002400005001, 0x0000002500000601,
       0x26262626C0C0C0C0, 0x27272727D0D0D0D0}};
  for (const auto& entry : entries) {
    Bytes bytes(56, 0);
    for (std::size_t i = 0; i < 7; ++i) put_le_u64(bytes, 8 * i, entry[i]);
    sections.insert(sections.end(), bytes.begin(), bytes.end());
  }
  Bytes pages;
  place_system_page(pages, 0, interleave_rs_blocks(map, 239));
  place_system_page(pages, 0x100, interleave_rs_blocks(sections, 239));
  const Bytes file = ac21_file({0, map.size(), 1, 0x10002, sections.size()}, pages);
  DwgReadOptions options;
  options.input = file;
  DwgFileStructure structure;
  const auto header = read_ac21_file_header(options, structure);
  ASSERT_TRUE(header.ok()) << header.error().text();
  ASSERT_EQ(structure.sections.size(), 1u);
  const SectionDescriptor& section = structure.sections[0];
  EXPECT_EQ(section.name, "T");
  EXPECT_EQ(section.size, 0x0000000123456789u);
  EXPECT_EQ(section.page_size, 0x0000000200007400);
  EXPECT_EQ(section.encryption, 0x0000000300000003);
  EXPECT_EQ(section.hash, 0x4B3A291000F00D01);
  EXPECT_EQ(section.compression, 0x0000000600000004);
  EXPECT_EQ(section.page_count, 0x101);
  ASSERT_EQ(section.pages.size(), 2u);
  for (std::size_t p = 0; p < 2; ++p) {
    SCOPED_TRACE(p);
    const SectionPage& page = section.pages[p];
    const auto& entry = entries[p];
    EXPECT_EQ(page.offset, static_cast<std::int64_t>(entry[0]));
    EXPECT_EQ(page.size, static_cast<std::int64_t>(entry[1]));
    EXPECT_EQ(page.page_number, static_cast<std::int64_t>(entry[2]));
    EXPECT_EQ(page.decompressed_size, static_cast<std::int64_t>(entry[3]));
    EXPECT_EQ(page.compressed_size, static_cast<std::int64_t>(entry[4]));
    EXPECT_EQ(page.checksum, entry[5]);
    EXPECT_EQ(page.crc, entry[6]);
  }
  EXPECT_TRUE(has_note(options,
                       "  Section 'T' page 81604378657: CRC=0x17171717B0B0B0B0, Checksum=0x16161616A0A0A0A0, "
                       "CompSize=90194314752, DecompSize=85899366400",
                       2));
  EXPECT_TRUE(has_note(options,
                       "  Section 'T' page 150323855394: CRC=0x27272727D0D0D0D0, Checksum=0x26262626C0C0C0C0, "
                       "CompSize=158913791489, DecompSize=154618843137",
                       2));
}

TEST(Ac21Structure, HeaderNotesAndStoredMetadata) {
  const Bytes map = page_map_data({{0x100, 1}, {0x100, 2}});
  const Bytes sections = section_description(u"S", {});
  Bytes pages;
  place_system_page(pages, 0, interleave_rs_blocks(map, 239));
  place_system_page(pages, 0x100, interleave_rs_blocks(sections, 239));
  MapFields fields{0, map.size(), 1, 2, sections.size()};
  fields.header_crc64 = 0xAB;
  // The map CRCs and seeds, each a distinct value at its metadata offset.
  const MetadataWords more = {{0xF0, 0xF0F0}, {0xF8, 0xF8F8}, {0x100, 0x1001}, {0x10, 0x1010}, {0x80, 0x8080},
                              {0x20, 0x2020}, {0xD0, 0xD0D0}, {0xA8, 0xA8A8},  {0xE0, 0xE0E0}};
  // The three words before the length, each of all eight bytes and distinct.
  const Bytes file = ac21_file(fields, pages, more, {0x8877665544332211, 0x1F2E3D4C5B6A7988, 0xA1B2C3D4E5F60718});
  DwgReadOptions options;
  options.input = file;
  DwgFileStructure structure;
  ASSERT_TRUE(read_ac21_file_header(options, structure).ok());
  EXPECT_TRUE(has_note(options,
                       "AC1021 header: CRC=0x8877665544332211, UnknownKey=0x1F2E3D4C5B6A7988, "
                       "CompressedDataCRC=0xA1B2C3D4E5F60718, ComprLen=-272",
                       2));
  EXPECT_EQ(structure.ac21_crc, 0x8877665544332211u);
  EXPECT_EQ(structure.ac21_key, 0x1F2E3D4C5B6A7988u);
  EXPECT_EQ(structure.ac21_compressed_crc, 0xA1B2C3D4E5F60718u);
  EXPECT_TRUE(has_note(options, "AC1021 Header CRC-64 extracted: 0x00000000000000AB", 2));
  EXPECT_TRUE(has_note(options,
                       "AC1021 CRC Seeds: CrcSeed=0x000000000000F0F0, CrcSeedEncoded=0x000000000000F8F8, "
                       "RandomSeed=0x0000000000001001",
                       2));
  EXPECT_TRUE(
      has_note(options,
               "AC1021 Pages Map CRC: compressed=0x0000000000001010, uncompressed=0x0000000000008080, "
               "seed=0x0000000000002020",
               2));
  EXPECT_TRUE(
      has_note(options,
               "AC1021 Sections Map CRC: compressed=0x000000000000D0D0, uncompressed=0x000000000000A8A8, "
               "seed=0x000000000000E0E0",
               2));
  EXPECT_TRUE(has_note(options, "AC1021: Read 2 page records from page map", 2));
  EXPECT_TRUE(has_note(options, "AC1021: Read 1 section descriptors from section map", 2));
  // The stored metadata is the 272 bytes copied from data offset 0x20.
  ASSERT_TRUE(structure.ac21_metadata.has_value());
  EXPECT_EQ((*structure.ac21_metadata)[0x108], 0xAB);
  EXPECT_EQ((*structure.ac21_metadata)[0xC0], 2);
}

// A stored length of -300 copies only the 272 bytes the metadata holds.
TEST(Ac21Structure, StoredMetadataLongerThanItsBuffer) {
  const Bytes map = page_map_data({{0x100, 1}, {0x100, 2}});
  const Bytes sections = section_description(u"S", {});
  Bytes pages;
  place_system_page(pages, 0, interleave_rs_blocks(map, 239));
  place_system_page(pages, 0x100, interleave_rs_blocks(sections, 239));
  MapFields fields{0, map.size(), 1, 2, sections.size()};
  fields.header_crc64 = 0xAB;
  Bytes file = ac21_file(fields, pages);
  // The length's four bytes are data bytes 0x18..0x1B of code word 0.
  const auto length = static_cast<std::uint32_t>(-300);
  for (std::size_t k = 0; k < 4; ++k)
    file[0x80 + 3 * (0x18 + k)] = static_cast<std::uint8_t>(length >> (8 * k));
  DwgReadOptions options;
  options.input = file;
  DwgFileStructure structure;
  ASSERT_TRUE(read_ac21_file_header(options, structure).ok());
  EXPECT_TRUE(has_note(options,
                       "AC1021 header: CRC=0x0000000000000000, UnknownKey=0x0000000000000000, "
                       "CompressedDataCRC=0x0000000000000000, ComprLen=-300",
                       2));
  ASSERT_TRUE(structure.ac21_metadata.has_value());
  EXPECT_EQ((*structure.ac21_metadata)[0x108], 0xAB);
  EXPECT_EQ(structure.sections.size(), 1u);
}

TEST(Ac21Structure, MapSizesOutsideTheirRange) {
  const Bytes map = page_map_data({{0x100, 1}, {0x100, 2}});
  const Bytes sections = section_description(u"S", {});
  struct Case {
    std::uint64_t pages_size;
    std::uint64_t sections_id;
    std::uint64_t sections_size;
    const char* error;
    MetadataWords more = {};  // one size word set apart from its partner
  };
  const Case cases[] = {
      {0, 2, 64, "AC21 page map compressed size 0 is outside the accepted range 1..=16777216 bytes"},
      {16777217, 2, 64,
       "AC21 page map compressed size 16777217 is outside the accepted range 1..=16777216 bytes"},
      {32, 2, 0, "AC21 section map compressed size 0 is outside the accepted range 1..=16777216 bytes"},
      // The section map's page is looked up before its sizes are checked.
      {32, 7, 0, "Section map page ID 7 not found in page records"},
      // Each size is checked under its own name with its own word: the
      // compressed words are at 0x50 and 0xB0, the decompressed ones at 0x58
      // and 0xC8.
      {32, 2, 64, "AC21 page map decompressed size 0 is outside the accepted range 1..=16777216 bytes",
       {{0x58, 0}}},
      {32, 2, 64, "AC21 section map compressed size 16777217 is outside the accepted range 1..=16777216 bytes",
       {{0xB0, 16777217}}},
      {32, 2, 64, "AC21 section map decompressed size 0 is outside the accepted range 1..=16777216 bytes",
       {{0xC8, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    Bytes pages;
    place_system_page(pages, 0, interleave_rs_blocks(map, 239));
    place_system_page(pages, 0x100, interleave_rs_blocks(sections, 239));
    const Bytes file = ac21_file({0, c.pages_size, 1, c.sections_id, c.sections_size}, pages, c.more);
    DwgReadOptions options;
    options.input = file;
    DwgFileStructure structure;
    const auto header = read_ac21_file_header(options, structure);
    ASSERT_FALSE(header.ok());
    EXPECT_EQ(header.error().kind(), CadErrorKind::InvalidFormat);
    EXPECT_EQ(header.error().text(), c.error);
  }
}

// A structure with one section "S" of the given pages; each page is
// (page id, page offset, compressed size, decompressed size).
DwgFileStructure one_section(std::int64_t encoding, std::uint64_t size,
                             const std::vector<std::array<std::int64_t, 4>>& pages) {
  DwgFileStructure structure;
  SectionDescriptor section;
  section.name = "S";
  section.size = size;
  section.compression = encoding;
  for (const auto& [id, offset, compressed, decompressed] : pages) {
    SectionPage page;
    page.page_number = id;
    page.compressed_size = compressed;
    page.decompressed_size = decompressed;
    section.pages.push_back(page);
    structure.page_map[static_cast<std::int32_t>(id)] = {offset, compressed};
  }
  structure.sections.push_back(section);
  return structure;
}

TEST(Ac21Structure, DataPagesPastTheEndOfTheFile) {
  // A coded page (255 bytes, one code word) of which only four bytes are in
  // the file: the rest reads as zeros, without a diagnostic.
  Bytes file(0x480, 0);
  file.insert(file.end(), {9, 8, 7, 6});
  {
    const DwgFileStructure structure = one_section(2, 8, {{{1, 0, 8, 8}}});
    DwgReadOptions options;
    options.input = file;
    const auto section = read_section(options, "S", structure);
    ASSERT_TRUE(section.ok()) << section.error().text();
    EXPECT_EQ(*section, (Bytes{9, 8, 7, 6, 0, 0, 0, 0}));
    EXPECT_TRUE(options.diagnostics.entries.empty());
  }
  // A stored page of no bytes lying past the end takes nothing and fails
  // nothing; a stored page with bytes there is a short read.
  {
    const DwgFileStructure structure = one_section(1, 4, {{{1, 0, 4, 4}}, {{2, 0x1000, 0, 0}}});
    DwgReadOptions options;
    options.input = file;
    const auto section = read_section(options, "S", structure);
    ASSERT_TRUE(section.ok()) << section.error().text();
    EXPECT_EQ(*section, (Bytes{9, 8, 7, 6}));
  }
  {
    const DwgFileStructure structure = one_section(1, 8, {{{1, 0x1000, 4, 4}}});
    DwgReadOptions options;
    options.input = file;
    const auto section = read_section(options, "S", structure);
    ASSERT_FALSE(section.ok());
    EXPECT_EQ(section.error().message(), "IO error: failed to fill whole buffer");
    EXPECT_EQ(options.cursor, file.size());
  }
}

// A stored page cut short by the end of the file and a coded page of no
// compressed bytes end the read, or with failsafe leave zeros in their place.
TEST(Ac21Structure, ShortStoredAndEmptyCodedPagesWithAndWithoutFailsafe) {
  Bytes file(0x480, 0);
  file.insert(file.end(), {9, 8, 7, 6});
  struct Case {
    const char* name;
    std::int64_t encoding;
    std::vector<std::array<std::int64_t, 4>> pages;
    std::string error;
    Bytes failsafe_bytes;
  };
  const Case cases[] = {
      {"stored page past the end",
       1,
       {{1, 0x1000, 4, 4}, {2, 0, 4, 4}},
       "IO error: failed to fill whole buffer",
       Bytes{0, 0, 0, 0, 9, 8, 7, 6}},
      {"coded page of size 0",
       2,
       {{1, 0, 0, 4}},
       "Invalid file format: Invalid page buffer size: 0 (compressed=0, factor=1, aligned=0)",
       Bytes{0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DwgFileStructure structure = one_section(c.encoding, c.failsafe_bytes.size(), c.pages);
    DwgReadOptions strict;
    strict.input = file;
    const auto failed = read_section(strict, "S", structure);
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().message(), c.error);

    DwgReadOptions options;
    options.failsafe = true;
    options.input = file;
    const auto section = read_section(options, "S", structure);
    ASSERT_TRUE(section.ok()) << section.error().text();
    EXPECT_EQ(*section, c.failsafe_bytes);
    EXPECT_TRUE(has_note(options, "Failsafe: skipped corrupt page 1 in section 'S': " + c.error, 3));
    EXPECT_TRUE(has_note(
        options, "Failsafe: 1 of " + std::to_string(c.pages.size()) + " pages skipped in section 'S'", 2));
  }
}

// Pages that declare 4 MiB each but lie (almost) wholly past the end of the
// file add only what their bytes in the file give, not their declared sizes.
TEST(Ac21Structure, HugeDeclaredPagesPastTheEndAddOnlyTheirData) {
  constexpr std::int64_t kPage = 4 << 20;
  Bytes file(0x480, 0);
  file.insert(file.end(), {9, 8, 7, 6});
  struct Case {
    const char* name;
    std::int64_t first_offset;  // page offset of the first page
    Bytes expected;
  };
  const Case cases[] = {
      // Every page past the end: nothing in the file, nothing read.
      {"all pages past the end", 0x1000, Bytes{}},
      // Four of the first page's eight stored bytes are in the file: the page
      // is cut where the file ends, and no zeros follow for the pages past it.
      {"four bytes of the first page in the file", 0, Bytes{9, 8, 7, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::array<std::int64_t, 4>> pages = {{1, c.first_offset, 8, 8}};
    for (std::int64_t id = 2; id <= 16; ++id) pages.push_back({id, 0x1000 * id, kPage - 8, kPage});
    const DwgFileStructure structure = one_section(2, 16 * static_cast<std::uint64_t>(kPage), pages);
    DwgReadOptions options;
    options.input = file;
    const auto section = read_section(options, "S", structure);
    ASSERT_TRUE(section.ok()) << section.error().text();
    EXPECT_EQ(*section, c.expected);
    EXPECT_LE(section->capacity(), 4096u) << "the buffer was sized by the declared sizes";
  }
}

TEST(Ac21Structure, SectionAndPageSizeLimits) {
  struct Case {
    std::uint64_t size;
    std::int64_t compressed;
    std::int64_t decompressed;
    const char* error;
  };
  const Case cases[] = {
      {1073741825, 4, 4,
       "AC21 section 'S' size 1073741825 is outside the accepted range 0..=1073741824 bytes"},
      {8, 4, 4194305,
       "AC21 section 'S' page 1 decompressed size 4194305 is outside the accepted range 0..=4194304 bytes"},
      {8, 4194305, 4,
       "AC21 section 'S' page 1 compressed size 4194305 is outside the accepted range 0..=4194304 bytes"},
      // The page sizes are 64-bit fields, named as the unsigned numbers they are.
      {8, -1, 4,
       "AC21 section 'S' page 1 compressed size 18446744073709551615 is outside the accepted range "
       "0..=4194304 "
       "bytes"},
      {8, 4, -2,
       "AC21 section 'S' page 1 decompressed size 18446744073709551614 is outside the accepted range "
       "0..=4194304 "
       "bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    const DwgFileStructure structure = one_section(2, c.size, {{{1, 0, c.compressed, c.decompressed}}});
    DwgReadOptions options;
    const Bytes file(0x480, 0);
    options.input = file;
    const auto section = read_section(options, "S", structure);
    ASSERT_FALSE(section.ok());
    EXPECT_EQ(section.error().kind(), CadErrorKind::InvalidFormat);
    EXPECT_EQ(section.error().text(), c.error);
  }
  // Pages each within their limit but together past 1 GiB: 257 of 4 MiB.
  std::vector<std::array<std::int64_t, 4>> many;
  for (std::int64_t id = 1; id <= 257; ++id) many.push_back({id, 0, 4, 4194304});
  const DwgFileStructure structure = one_section(2, 8, many);
  DwgReadOptions options;
  const Bytes file(0x480, 0);
  options.input = file;
  const auto section = read_section(options, "S", structure);
  ASSERT_FALSE(section.ok());
  EXPECT_EQ(section.error().text(),
            "AC21 section 'S' page total 1077936128 is outside the accepted range 0..=1073741824 bytes");
}

}  // namespace
}  // namespace kestrand
