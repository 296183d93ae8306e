// The R2004 paged file structure as written: the page checksum against zlib's
// Adler-32, the page cutting rules, the scrambled page headers, the two maps
// and the masked file-header data, read back field by field.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "io/dwg/checksum/page_checksum.h"
#include "io/dwg/decompressor_ac18.h"
#include "io/dwg/dwg_writer/layout_late.h"
#include "io/dwg/file_headers/file_header_ac18.h"
#include "vorn/testing/sample_drawings.h"

namespace kestrand {
namespace {

using Bytes = std::vector<std::uint8_t>;

std::uint32_t ac18_u32(const Bytes& b, std::size_t at) {
  return std::uint32_t{b[at]} | (std::uint32_t{b[at + 1]} << 8) | (std::uint32_t{b[at + 2]} << 16) |
         (std::uint32_t{b[at + 3]} << 24);
}

std::uint64_t ac18_u64(const Bytes& b, std::size_t at) {
  return std::uint64_t{ac18_u32(b, at)} | (std::uint64_t{ac18_u32(b, at + 4)} << 32);
}

// The 32 header bytes of the data page at the position, unscrambled.
Bytes ac18_page_header_words(const Bytes& file, std::uint64_t position) {
  Bytes header(file.begin() + static_cast<std::ptrdiff_t>(position),
               file.begin() + static_cast<std::ptrdiff_t>(position + 32));
  const std::uint32_t mask = 0x4164536Bu ^ static_cast<std::uint32_t>(position);
  for (std::size_t at = 0; at < 32; at += 4) {
    const std::uint32_t word = ac18_u32(header, at) ^ mask;
    for (int i = 0; i < 4; ++i) header[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(word >> (8 * i));
  }
  return header;
}

TEST(Ac18FileStructure, PageChecksumIsAdlerSumWithSeed) {
  // With seed 1 the sums are Adler-32's; long runs of 0xFF cross the 5552-byte
  // reduction boundary several times.
  for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{5552}, std::size_t{5553},
                                 std::size_t{20000}}) {
    SCOPED_TRACE(size);
    Bytes data(size, 0xFF);
    for (std::size_t i = 0; i < size; i += 7) data[i] = static_cast<std::uint8_t>(i);
    EXPECT_EQ(page_checksum(1, data), static_cast<std::uint32_t>(adler32(1L, data.data(), static_cast<uInt>(size))));
  }
  // Continuing over a second buffer equals one pass over both.
  const Bytes first(3000, 0xA5), second(4000, 0x5A);
  Bytes both = first;
  both.insert(both.end(), second.begin(), second.end());
  EXPECT_EQ(page_checksum(page_checksum(0, first), second), page_checksum(0, both));
  EXPECT_EQ(page_checksum(0, Bytes{1, 2, 3}), (std::uint32_t{1 + 3 + 6} << 16) | 6u);
}

struct CuttingCase {
  const char* label;
  Bytes data;
  bool compressed;
  std::uint32_t pages;
};

TEST(Ac18FileStructure, SectionsAreCutIntoPages) {
  constexpr std::uint64_t kPage = 0x100;
  Bytes zero_tail(kPage + 100, 0x33);
  std::fill(zero_tail.begin() + kPage, zero_tail.end(), 0);
  Bytes one_in_tail = zero_tail;
  one_in_tail[kPage + 50] = 9;
  const std::vector<CuttingCase> cases = {
      {"empty", {}, true, 0},
      {"two whole pages", Bytes(2 * kPage, 0x41), true, 2},
      {"zero remainder", zero_tail, true, 1},
      {"remainder with a byte set", one_in_tail, true, 2},
      {"stored", Bytes(3 * kPage, 0x42), false, 3},
  };
  for (const CuttingCase& c : cases) {
    SCOPED_TRACE(c.label);
    ByteCursor out;
    Ac18FileBuilder builder = Ac18FileBuilder::make(DwgVersion::AC1018, 0, out);
    ASSERT_TRUE(write_ac18_data_section(builder, out, "AcDb:Test", c.data, c.compressed, kPage).ok());
    ASSERT_EQ(builder.sections.size(), 1u);
    const Ac18SectionDescriptor& section = builder.sections.front();
    EXPECT_EQ(section.page_count, c.pages);
    EXPECT_EQ(section.data_size, c.data.size());
    EXPECT_EQ(section.compression, c.compressed ? 2u : 1u);
    ASSERT_EQ(section.pages.size(), c.pages);
    // Every page decodes to its slice of the section followed by zeros.
    for (std::uint32_t p = 0; p < c.pages; ++p) {
      const Ac18PageRecord& page = section.pages[p];
      EXPECT_EQ(page.position % 32, 0u);
      EXPECT_EQ(page.page_id, p + 1);
      const Bytes header = ac18_page_header_words(out.bytes, page.position);
      EXPECT_EQ(ac18_u32(header, 0), kAc18DataPageType);
      EXPECT_EQ(ac18_u32(header, 8), page.compressed_size);
      EXPECT_EQ(ac18_u64(header, 16), p * kPage);
      const std::span<const std::uint8_t> stored(out.bytes.data() + page.position + 32, page.compressed_size);
      EXPECT_EQ(ac18_u32(header, 28), page_checksum(0, stored));
      Bytes expected(kPage, 0);
      std::copy(c.data.begin() + p * kPage, c.data.begin() + std::min<std::size_t>(c.data.size(), (p + 1) * kPage),
                expected.begin());
      const Bytes decoded = c.compressed ? decompress_ac18(stored, kPage) : Bytes(stored.begin(), stored.end());
      EXPECT_EQ(decoded, expected);
      // A compressed page is padded to 32 bytes with the magic sequence.
      const std::size_t pad = (32 - page.compressed_size % 32) % 32;
      const auto padding = out.bytes.begin() + static_cast<std::ptrdiff_t>(page.position + 32 + page.compressed_size);
      EXPECT_TRUE(std::equal(padding, padding + static_cast<std::ptrdiff_t>(pad), ac18_magic_sequence().begin()));
    }
  }
  // A stored page that is not a whole number of 32-byte units is refused.
  ByteCursor out;
  Ac18FileBuilder builder = Ac18FileBuilder::make(DwgVersion::AC1018, 0, out);
  const auto refused = write_ac18_data_section(builder, out, "AcDb:Odd", Bytes(40, 1), false, 40);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().message(), "Invalid file format: Uncompressed page has non-zero compression padding");
}

TEST(Ac18FileStructure, HeaderChecksumCoversTheHeaderWithZeroChecksum) {
  ByteCursor out;
  Ac18FileBuilder builder = Ac18FileBuilder::make(DwgVersion::AC1018, 0, out);
  ASSERT_TRUE(write_ac18_data_section(builder, out, "AcDb:One", Bytes(64, 7), true, 0x7400).ok());
  const Ac18PageRecord& page = builder.pages.front();
  EXPECT_EQ(page.position, 0x100u);
  // The first page's words are XORed with 0x4164536B ^ 0x100.
  EXPECT_EQ(ac18_u32(out.bytes, 0x100), kAc18DataPageType ^ 0x4164536Bu ^ 0x100u);
  Bytes header = ac18_page_header_words(out.bytes, 0x100);
  const std::uint32_t stored_checksum = ac18_u32(header, 24);
  std::fill(header.begin() + 24, header.begin() + 28, 0);
  EXPECT_EQ(stored_checksum, page_checksum(ac18_u32(header, 28), header));
  EXPECT_EQ(ac18_u32(header, 12), 32 + page.compressed_size + (32 - page.compressed_size % 32) % 32);
}

// Writes three small sections and the maps, then checks the file header data,
// the section map and the page map as a reader takes them.
TEST(Ac18FileStructure, MapsAndFileHeader) {
  ByteCursor out;
  Ac18FileBuilder builder = Ac18FileBuilder::make(DwgVersion::AC1024, 30, out);
  builder.code_page = 0x011D;  // a high byte of its own
  Bytes big(0x7400 + 10, 0);
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<std::uint8_t>(i * 31 % 251);
  ASSERT_TRUE(write_ac18_data_section(builder, out, "AcDb:Big", big, true, 0x7400).ok());
  ASSERT_TRUE(write_ac18_data_section(builder, out, "AcDb:SummaryInfo", Bytes(0x100, 3), false, 0x100).ok());
  ASSERT_TRUE(write_ac18_data_section(builder, out, "AcDb:AppInfo", Bytes(0x80, 4), false, 0x80).ok());
  const std::uint64_t section_map_at = out.position;
  ASSERT_TRUE(write_ac18_section_map(builder, out).ok());
  const Bytes& file = out.bytes;
  EXPECT_EQ(out.position, file.size());
  EXPECT_EQ(std::string(file.begin(), file.begin() + 6), "AC1024");
  EXPECT_EQ(file[0x0B], 30);
  EXPECT_EQ(file[0x0C], 3);
  EXPECT_EQ(ac18_u32(file, 0x0D), 0u);  // no preview section
  EXPECT_EQ(file[0x11], 0x21);
  EXPECT_EQ(file[0x13], 29);
  EXPECT_EQ(file[0x14], 1);
  EXPECT_EQ(file[0x12], 30);
  for (const std::size_t at : {0x06, 0x07, 0x08, 0x09, 0x0A, 0x15, 0x16, 0x17}) EXPECT_EQ(file[at], 0) << at;
  for (const std::size_t at : {0x18, 0x1C, 0x24}) EXPECT_EQ(ac18_u32(file, at), 0u) << at;
  EXPECT_TRUE(std::all_of(file.begin() + 0x30, file.begin() + 0x80, [](std::uint8_t b) { return b == 0; }));
  EXPECT_EQ(ac18_u32(file, 0x20), builder.sections[1].pages[0].position + 0x20);
  EXPECT_EQ(ac18_u32(file, 0x28), 0x80u);
  EXPECT_EQ(ac18_u32(file, 0x2C), builder.sections[2].pages[0].position + 0x20);

  // Unmask the header data and check its fields and CRC-32.
  const auto& magic = ac18_magic_sequence();
  Bytes data(file.begin() + 0x80, file.begin() + 0x80 + 108);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] ^= magic[i];
  EXPECT_EQ(std::string(data.begin(), data.begin() + 11), "AcFssFcAJMB");
  const std::uint32_t n = 4;  // two pages of AcDb:Big and one each of the others
  for (const std::size_t at : {0x28, 0x40, 0x50, 0x60}) EXPECT_EQ(ac18_u32(data, at), n + 2) << at;
  EXPECT_EQ(ac18_u32(data, 0x5C), n + 1);
  // The constant words of the header data.
  const std::pair<std::size_t, std::uint32_t> constants[] = {{0x0C, 0},    {0x10, 0x6C}, {0x14, 4},    {0x18, 0},
                                                             {0x1C, 0},    {0x20, 0},    {0x24, 1},    {0x3C, 0},
                                                             {0x44, 0x20}, {0x48, 0x80}, {0x4C, 0x40}, {0x64, 0}};
  for (const auto& [at, value] : constants) EXPECT_EQ(ac18_u32(data, at), value) << at;
  const std::uint64_t page_map_at = ac18_u64(data, 0x54) + 0x100;
  EXPECT_EQ(ac18_u64(data, 0x34), file.size());
  EXPECT_EQ(ac18_u64(data, 0x2C), page_map_at + 64 - 0x100);  // 8 × 6 bytes rounded up to 64
  const std::uint32_t crc = ac18_u32(data, 0x68);
  std::fill(data.begin() + 0x68, data.end(), 0);
  EXPECT_EQ(crc, static_cast<std::uint32_t>(crc32(0L, data.data(), 108)));
  EXPECT_TRUE(std::equal(file.begin() + 0xEC, file.begin() + 0x100, magic.begin() + 236));

  // The section map: a system page at the position after the data pages.
  EXPECT_EQ(section_map_at % 32, 0u);
  EXPECT_EQ(ac18_u32(file, section_map_at), kAc18SectionMapType);
  const std::uint32_t map_size = ac18_u32(file, section_map_at + 4);
  const std::uint32_t map_stored = ac18_u32(file, section_map_at + 8);
  const std::span<const std::uint8_t> stored(file.data() + section_map_at + 20, map_stored);
  Bytes head(file.begin() + static_cast<std::ptrdiff_t>(section_map_at),
             file.begin() + static_cast<std::ptrdiff_t>(section_map_at + 20));
  std::fill(head.begin() + 16, head.end(), 0);
  EXPECT_EQ(ac18_u32(file, section_map_at + 16), page_checksum(page_checksum(0, head), stored));
  EXPECT_EQ(ac18_u32(file, section_map_at + 12), 2u);  // compressed
  const Bytes map = decompress_ac18(stored, map_size);
  EXPECT_EQ(map.size(), map_size);  // the size field is the payload's
  EXPECT_EQ(ac18_u32(map, 0), 3u);
  EXPECT_EQ(ac18_u32(map, 4), 2u);
  EXPECT_EQ(ac18_u32(map, 12), 0u);
  EXPECT_EQ(ac18_u32(map, 16), 3u);
  // Each description: data size, page count, page size, 1, compression,
  // section id, encrypted, name; then its pages' id, compressed size and start.
  {
    struct Described {
      const char* name;
      std::uint64_t size;
      std::uint32_t pages;
      std::uint32_t page_size;
      std::uint32_t compression;
    };
    const Described described[] = {{"AcDb:Big", big.size(), 2, 0x7400, 2},
                                   {"AcDb:SummaryInfo", 0x100, 1, 0x100, 1},
                                   {"AcDb:AppInfo", 0x80, 1, 0x80, 1}};
    std::size_t at = 20;
    std::uint32_t page_id = 1;
    for (std::uint32_t id = 0; id < 3; ++id) {
      const Described& d = described[id];
      SCOPED_TRACE(d.name);
      ASSERT_LE(at + 96 + 16 * d.pages, map.size());
      EXPECT_EQ(ac18_u64(map, at), d.size);
      EXPECT_EQ(ac18_u32(map, at + 8), d.pages);
      EXPECT_EQ(ac18_u32(map, at + 12), d.page_size);
      EXPECT_EQ(ac18_u32(map, at + 16), 1u);
      EXPECT_EQ(ac18_u32(map, at + 20), d.compression);
      EXPECT_EQ(ac18_u32(map, at + 24), id);
      EXPECT_EQ(ac18_u32(map, at + 28), 0u);
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(map.data()) + at + 32), d.name);
      at += 96;
      const Ac18SectionDescriptor& section = builder.sections[id];
      for (std::uint32_t p = 0; p < d.pages; ++p, at += 16, ++page_id) {
        EXPECT_EQ(ac18_u32(map, at), page_id);
        EXPECT_EQ(ac18_u32(map, at + 4), section.pages[p].compressed_size);
        EXPECT_EQ(ac18_u64(map, at + 8), std::uint64_t{p} * d.page_size);
        // The page's own header names its section.
        EXPECT_EQ(ac18_u32(ac18_page_header_words(file, section.pages[p].position), 4), id);
      }
    }
    EXPECT_EQ(at, map.size());
  }
  EXPECT_EQ(ac18_u32(map, 8), 0x7400u);
  EXPECT_EQ(ac18_u64(map, 20), big.size());
  EXPECT_EQ(ac18_u32(map, 28), 2u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(map.data()) + 52), "AcDb:Big");
  EXPECT_EQ(ac18_u64(map, 116 + 16 + 8), 0x7400u);  // start of the second page

  // The page map: every page's id and size on disk, running from 0x100.
  EXPECT_EQ(ac18_u32(file, page_map_at), kAc18PageMapType);
  const Bytes pages = decompress_ac18(std::span(file.data() + page_map_at + 20, ac18_u32(file, page_map_at + 8)),
                                      ac18_u32(file, page_map_at + 4));
  ASSERT_EQ(pages.size(), 8u * (n + 2));
  EXPECT_EQ(ac18_u32(file, page_map_at + 4), 8u * (n + 2));
  EXPECT_EQ(ac18_u32(file, page_map_at + 12), 2u);
  std::uint64_t running = 0x100;
  for (std::uint32_t i = 0; i < n + 2; ++i) {
    EXPECT_EQ(ac18_u32(pages, 8 * i), i + 1);
    EXPECT_EQ(running % 32, 0u);
    if (i + 1 == n + 1) {
      EXPECT_EQ(running, section_map_at);
    }
    if (i + 1 == n + 2) {
      EXPECT_EQ(running, page_map_at);
    }
    running += ac18_u32(pages, 8 * i + 4);
  }
}

// The file header's Preview, SummaryInfo and AppInfo addresses point at the
// data of their section's first page, wherever the section lies.
TEST(Ac18FileStructure, HeaderAddressesPointAtTheirSectionsData) {
  ByteCursor out;
  Ac18FileBuilder builder = Ac18FileBuilder::make(DwgVersion::AC1018, 0, out);
  ASSERT_TRUE(write_ac18_data_section(builder, out, "AcDb:Filler", Bytes(0x200, 5), false, 0x100).ok());
  ASSERT_TRUE(write_ac18_data_section(builder, out, "AcDb:AppInfo", Bytes(0x40, 6), false, 0x40).ok());
  ASSERT_TRUE(write_ac18_data_section(builder, out, "AcDb:Preview", Bytes(0x60, 7), false, 0x20).ok());
  ASSERT_TRUE(write_ac18_data_section(builder, out, "AcDb:SummaryInfo", Bytes(0x20, 8), false, 0x20).ok());
  ASSERT_TRUE(write_ac18_section_map(builder, out).ok());
  const std::pair<std::size_t, std::size_t> fields[] = {{0x0D, 2}, {0x20, 3}, {0x2C, 1}};
  for (const auto& [at, section] : fields) {
    SCOPED_TRACE(at);
    const std::uint64_t position = builder.sections[section].pages.front().position;
    EXPECT_EQ(ac18_u32(out.bytes, at), position + 0x20);
    EXPECT_EQ(out.bytes[position + 0x20], 6 + section - 1);
  }
}

TEST(Ac18FileStructure, TrailerMatchesSampleFile) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  const std::filesystem::path path = vorn::testdata::find_sample(root, "example_2004.dwg");
  ASSERT_TRUE(std::filesystem::exists(path));
  std::ifstream in(path, std::ios::binary);
  const Bytes sample((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GE(sample.size(), 0x100u);
  const auto& magic = ac18_magic_sequence();
  EXPECT_TRUE(std::equal(sample.begin() + 0xEC, sample.begin() + 0x100, magic.begin() + 236));
  Bytes data(sample.begin() + 0x80, sample.begin() + 0x80 + 108);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] ^= magic[i];
  EXPECT_EQ(std::string(data.begin(), data.begin() + 11), "AcFssFcAJMB");
}

TEST(Ac18FileStructure, SequenceParameters) {
  EXPECT_EQ(paged_maintenance_version(DwgVersion::AC1018), 0);
  EXPECT_EQ(paged_maintenance_version(DwgVersion::AC1024), 30);
  EXPECT_EQ(paged_maintenance_version(DwgVersion::AC1027), 29);
  EXPECT_EQ(paged_maintenance_version(DwgVersion::AC1032), 4);
  EXPECT_EQ(preview_page_size(700), 704u);
  EXPECT_EQ(preview_page_size(10), 32u);
  EXPECT_EQ(preview_page_size(0), 32u);
}

}  // namespace
}  // namespace kestrand
