// The AC1021 file structure as written: map page sizes, the section map order,
// the two copies of each map, and the coded file header (its metadata, its
// end copy and its code words).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "document/cad_document.h"
#include "io/dwg/crc/ac21_checks.h"
#include "io/dwg/dwg_file_structure.h"
#include "io/dwg/dwg_writer.h"
#include "io/dwg/file_headers/ac21_random.h"
#include "io/dwg/file_headers/file_header_ac21.h"
#include "io/dwg/reed_solomon.h"
#include "io/dwg/writer/reed_solomon_syndromes.h"
#include "vorn/base/file.h"
#include "vorn/testing/sample_drawings.h"

namespace kestrand {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(Ac21FileStructure, MapPageSizes) {
  EXPECT_EQ(ac21_page_map_page_size(26), 1024u);
  EXPECT_EQ(ac21_page_map_page_size(27), 1280u);
  EXPECT_EQ(ac21_system_page_size(100), 1024u);
  EXPECT_EQ(ac21_system_page_size(1000), 2304u);  // (2 × 1008 + 238) / 239 × 255 = 2295, rounded up to 32
  // 3696 is a multiple of 16: (7392 + 238) / 239 = 31 blocks, 7905 bytes, rounded up to 7936; one byte
  // more rounds up to 3712: (7424 + 238) / 239 = 32 blocks, 8160 bytes, already a multiple of 32.
  EXPECT_EQ(ac21_system_page_size(3696), 7936u);
  EXPECT_EQ(ac21_system_page_size(3697), 8160u);
  EXPECT_EQ(ac21_system_page_size(3712), 8160u);
}

TEST(Ac21FileStructure, UnknownSectionIsRefused) {
  Ac21FileBuilder builder;
  ByteCursor out;
  const auto refused = write_ac21_data_section(builder, out, "AcDb:Nonsense", Bytes(10, 1));
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().message(), "Invalid file format: Unknown AC21 section: AcDb:Nonsense");
  EXPECT_TRUE(out.bytes.empty());
  // An empty section has a record with no pages.
  ASSERT_TRUE(write_ac21_data_section(builder, out, "AcDb:FileDepList", {}).ok());
  ASSERT_EQ(builder.sections.size(), 1u);
  EXPECT_TRUE(builder.sections[0].pages.empty());
  EXPECT_TRUE(out.bytes.empty());
}

// A section without a fixed page size takes 0xF800; the preview's page grows
// to hold its data, rounded up to 32 bytes, and never shrinks below 0x400;
// the data is split into pages of the section's page size.
TEST(Ac21FileStructure, SectionPageSizesAsWritten) {
  struct Case {
    const char* name;
    std::size_t data_size;
    std::uint64_t encoding, page_size;
  };
  const Case cases[] = {
      {"AcDb:VBAProject", 40, 1, 0xF800},
      {"AcDb:Preview", 100, 1, 0x400},
      {"AcDb:Preview", 2000, 1, 2016},
      {"AcDb:Header", 40, 4, 0x800},
      // More data than one page: split at the section's own page size.
      {"AcDb:Header", 0x900, 4, 0x800},
      // A preview beyond 0xF800 bytes still fits its one page.
      {"AcDb:Preview", 0x10010, 1, 0x10020},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Ac21FileBuilder builder;
    ByteCursor out;
    ASSERT_TRUE(write_ac21_data_section(builder, out, c.name, Bytes(c.data_size, 7)).ok());
    ASSERT_EQ(builder.sections.size(), 1u);
    const Ac21SectionRecord& section = builder.sections[0];
    EXPECT_EQ(section.encoding, c.encoding);
    EXPECT_EQ(section.page_size, c.page_size);
    EXPECT_EQ(section.data_size, c.data_size);
    EXPECT_EQ(section.pages.size(), (c.data_size + c.page_size - 1) / c.page_size);
  }
}

TEST(Ac21FileStructure, WrittenFile) {
  CadDocument document = new_document();
  document.version = DwgVersion::AC1021;
  auto written = write_dwg_file(document);
  ASSERT_TRUE(written.ok()) << written.error().message();
  const Bytes& file = written.value();
  const std::size_t n = file.size();
  EXPECT_EQ(std::string(file.begin(), file.begin() + 6), "AC1021");
  EXPECT_EQ(file[0x0B], 0x19);
  EXPECT_EQ(file[0x13], 30);
  // The file header block stands at 0x80 and again at the end.
  ASSERT_GT(n, 0x480u + 0x400u);
  const Bytes head(file.begin() + 0x80, file.begin() + 0x480);
  EXPECT_EQ(head, Bytes(file.end() - 0x400, file.end()));
  EXPECT_TRUE(testing_rs::code_words_are_clean(Bytes(head.begin(), head.begin() + 765), 3, 239, 0x169));

  DwgReadOptions options;
  options.input = file;
  DwgFileStructure structure;
  ASSERT_TRUE(read_ac21_file_header(options, structure).ok());
  ASSERT_TRUE(structure.ac21_metadata.has_value());
  const auto metadata = Ac21Metadata::from_bytes(*structure.ac21_metadata);
  ASSERT_TRUE(metadata.ok());
  const Ac21Metadata& meta = metadata.value();
  EXPECT_EQ(meta.file_size(), n);
  EXPECT_EQ(meta.header2_offset(), n - 0x400 - 0x480);
  EXPECT_EQ(meta.header_size(), 0x70u);
  EXPECT_EQ(meta.pages_map2_id(), meta.pages_map_id() + 1);

  // The map lists FileDepList first and Header last.
  ASSERT_FALSE(structure.sections.empty());
  EXPECT_EQ(structure.sections.front().name, "AcDb:FileDepList");
  EXPECT_EQ(structure.sections.back().name, "AcDb:Header");
  EXPECT_EQ(meta.sections_amount(), structure.sections.size() + 1);

  // Both copies of each map hold the same bytes, and their code words are clean.
  const auto section_map = structure.page_map.at(static_cast<std::int32_t>(meta.sections_map_id()));
  const auto section_map2 = structure.page_map.at(static_cast<std::int32_t>(meta.sections_map2_id()));
  const auto at = [&](std::int64_t offset, std::int64_t size) {
    return Bytes(file.begin() + 0x480 + offset, file.begin() + 0x480 + offset + size);
  };
  EXPECT_EQ(at(section_map.first, section_map.second), at(section_map2.first, section_map2.second));
  const Bytes page_map = at(static_cast<std::int64_t>(meta.pages_map_offset()), 1024);
  EXPECT_EQ(page_map, at(static_cast<std::int64_t>(meta.pages_map2_offset()), 1024));
  const std::uint64_t repeated =
      meta.pages_map_correction_factor() * ((meta.pages_map_size_compressed() + 7) / 8 * 8);
  const std::size_t blocks = static_cast<std::size_t>((repeated + 238) / 239);
  ASSERT_LE(blocks * 255, page_map.size());
  EXPECT_TRUE(testing_rs::code_words_are_clean(Bytes(page_map.begin(), page_map.begin() + blocks * 255),
                                               blocks, 239, 0x169));
}

std::uint64_t le_u64_at(const Bytes& data, std::size_t at) {
  std::uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | data[at + static_cast<std::size_t>(i)];
  return v;
}

// The stored bytes and the payload of a map page copy at a page offset, from
// its Reed-Solomon blocks of 239 data bytes.
std::pair<Bytes, Bytes> map_page_bytes(const Bytes& file, std::int64_t offset, std::uint64_t stored,
                                       std::uint64_t size, std::uint64_t factor) {
  const auto layout = ac21_page_layout(stored, factor, 239);
  if (!layout.ok()) return {};
  const auto from = file.begin() + 0x480 + offset;
  const Bytes coded(from, from + static_cast<std::ptrdiff_t>(layout->coded_size));
  return {read_ac21_page_data(coded, layout->total, layout->block_count, 239, stored, stored),
          read_ac21_page_data(coded, layout->total, layout->block_count, 239, stored, size)};
}

// The prefix and the metadata of the file we write, against their tables:
// fixed words, page ids and offsets of the second copies, counts, the map
// CRCs (of the stored bytes and of the payload), the repeat counts, and the
// addresses of the sections the prefix names.
TEST(Ac21FileStructure, WrittenPrefixAndMetadataFields) {
  CadDocument document = new_document();
  document.version = DwgVersion::AC1021;
  auto written = write_dwg_file(document);
  ASSERT_TRUE(written.ok()) << written.error().message();
  const Bytes& file = written.value();
  DwgReadOptions options;
  options.input = file;
  DwgFileStructure structure;
  ASSERT_TRUE(read_ac21_file_header(options, structure).ok());
  const auto metadata = Ac21Metadata::from_bytes(*structure.ac21_metadata);
  ASSERT_TRUE(metadata.ok());
  const Ac21Metadata& meta = metadata.value();

  const std::pair<std::size_t, std::uint64_t> fixed[] = {{0x00, 0x70}, {0x70, 0x20}, {0x78, 0x40},
                                                         {0x88, 0xF800}, {0x90, 4}, {0x98, 1},
                                                         {0xE8, 0x60100}, {0xF0, 0}, {0x100, 0}};
  for (const auto& [at, value] : fixed) EXPECT_EQ(meta.field(at), value) << at;
  // The random words drawn with the seed 0 have its ten bit places clear.
  const std::uint64_t seed_bits = (1ull << 5) | (1ull << 11) | (1ull << 17) | (1ull << 23) | (1ull << 29) |
                                  (1ull << 35) | (1ull << 41) | (1ull << 47) | (1ull << 53) | (1ull << 59);
  for (const std::size_t at : {0x20, 0xE0, 0xF8}) {
    EXPECT_EQ(meta.field(at) & seed_bits, 0u) << at;
    EXPECT_NE(meta.field(at), 0u) << at;
  }
  // The 219 bytes between the code words and the trailer are the generator's
  // filler, which starts at its first saved word on every call.
  Bytes filler(219);
  Ac21Random(0).fill_bytes(filler);
  EXPECT_EQ(Bytes(file.begin() + 0x80 + 765, file.begin() + 0x80 + 984), filler);
  // The trailer's x is a seeded draw too.
  EXPECT_EQ(le_u64_at(file, 0x80 + 984 + 32) & seed_bits, 0u);

  // Page ids: the page map copies are the last two, h and h + 1.
  ASSERT_FALSE(structure.page_map.empty());
  const std::int32_t last_id = structure.page_map.rbegin()->first;
  EXPECT_EQ(meta.pages_amount(), structure.page_map.size());
  EXPECT_EQ(meta.pages_max_id(), static_cast<std::uint64_t>(last_id));
  EXPECT_EQ(meta.pages_map_id(), static_cast<std::uint64_t>(last_id - 1));
  EXPECT_EQ(meta.pages_map_offset(), static_cast<std::uint64_t>(structure.page_map.at(last_id - 1).first));
  EXPECT_EQ(meta.pages_map2_offset(), static_cast<std::uint64_t>(structure.page_map.at(last_id).first));
  EXPECT_EQ(meta.sections_map_id(), static_cast<std::uint64_t>(last_id - 3));
  EXPECT_EQ(meta.sections_map2_id(), static_cast<std::uint64_t>(last_id - 2));

  const auto [page_map_stored, page_map_payload] =
      map_page_bytes(file, static_cast<std::int64_t>(meta.pages_map_offset()), meta.pages_map_size_compressed(),
                     meta.pages_map_size_uncompressed(), meta.pages_map_correction_factor());
  ASSERT_EQ(page_map_payload.size(), meta.pages_map_size_uncompressed());
  EXPECT_EQ(meta.pages_map_crc_compressed(), ac21_page_crc(page_map_stored, 0));
  EXPECT_EQ(meta.pages_map_crc_uncompressed(), ac21_page_crc(page_map_payload, 0));
  // Fewer than 27 pages: page map pages of 1024 bytes, repeated to fill them.
  const std::uint64_t page_map_h = (meta.pages_map_size_compressed() + 7) / 8 * 8;
  EXPECT_EQ(meta.pages_map_correction_factor(), std::max<std::uint64_t>(2, (1024 / 255 * 239) / page_map_h));

  const auto section_map = structure.page_map.at(static_cast<std::int32_t>(meta.sections_map_id()));
  const auto [section_map_stored, section_map_payload] =
      map_page_bytes(file, section_map.first, meta.sections_map_size_compressed(),
                     meta.sections_map_size_uncompressed(), meta.sections_map_correction_factor());
  ASSERT_EQ(section_map_payload.size(), meta.sections_map_size_uncompressed());
  EXPECT_EQ(meta.sections_map_crc_compressed(), ac21_page_crc(section_map_stored, 0));
  EXPECT_EQ(meta.sections_map_crc_uncompressed(), ac21_page_crc(section_map_payload, 0));
  const std::uint64_t section_map_h = (meta.sections_map_size_compressed() + 7) / 8 * 8;
  EXPECT_EQ(meta.sections_map_correction_factor(),
            std::max<std::uint64_t>(
                2, (ac21_system_page_size(meta.sections_map_size_uncompressed()) / 255 * 239) / section_map_h));

  // The prefix.
  const std::pair<std::size_t, std::uint8_t> bytes[] = {{0x0B, 0x19}, {0x0C, 0x03}, {0x11, 0x1B},
                                                        {0x12, 0x19}, {0x13, 30},   {0x14, 0}};
  for (const auto& [at, value] : bytes) EXPECT_EQ(file[at], value) << at;
  const auto u32_at = [&](std::size_t at) { return static_cast<std::uint32_t>(le_u64_at(file, at) & 0xFFFFFFFFu); };
  EXPECT_EQ(u32_at(0x28), 0x80u);
  const auto address = [&](std::string_view name) -> std::uint32_t {
    for (const SectionDescriptor& section : structure.sections) {
      if (section.name != name || section.pages.empty()) continue;
      return static_cast<std::uint32_t>(
          0x480 + structure.page_map.at(static_cast<std::int32_t>(section.pages.front().page_number)).first);
    }
    return 0;
  };
  const std::pair<std::size_t, std::string_view> addresses[] = {
      {0x0D, "AcDb:Preview"}, {0x20, "AcDb:SummaryInfo"}, {0x24, "AcDb:VBAProject"}, {0x2C, "AcDb:AppInfo"}};
  for (const auto& [at, name] : addresses) EXPECT_EQ(u32_at(at), address(name)) << name;
  EXPECT_NE(address("AcDb:SummaryInfo"), 0u);
  EXPECT_NE(address("AcDb:AppInfo"), 0u);
  EXPECT_NE(address("AcDb:SummaryInfo"), address("AcDb:AppInfo"));

  // Every page entry: its place in the section and the section's page size;
  // no section is encrypted.
  for (const SectionDescriptor& section : structure.sections) {
    SCOPED_TRACE(section.name);
    EXPECT_EQ(section.encryption, 0);
    for (std::size_t p = 0; p < section.pages.size(); ++p) {
      EXPECT_EQ(section.pages[p].size, section.page_size);
      EXPECT_EQ(section.pages[p].offset, static_cast<std::int64_t>(p) * section.page_size);
    }
  }
}

// The section map lists the sections in its fixed order whatever the order
// they were written in, unknown names last in their own order; the page map
// ends with its two copies, at the page size given, and 16 zero bytes.
TEST(Ac21FileStructure, MapPayloadOrder) {
  const char* const order[] = {"AcDb:Security",     "AcDb:FileDepList", "AcDb:VBAProject", "AcDb:AppInfo",
                               "AcDb:Preview",      "AcDb:SummaryInfo", "AcDb:RevHistory", "AcDb:AcDbObjects",
                               "AcDb:ObjFreeSpace", "AcDb:Template",    "AcDb:Handles",    "AcDb:Classes",
                               "AcDb:AuxHeader",    "AcDb:Header"};
  Ac21FileBuilder builder;
  builder.sections.push_back({});
  builder.sections.back().name = "AcDb:Zed";
  for (auto it = std::rbegin(order); it != std::rend(order); ++it) {
    builder.sections.push_back({});
    builder.sections.back().name = *it;
  }
  builder.sections.push_back({});
  builder.sections.back().name = "AcDb:Extra";
  const Bytes map = build_ac21_section_map(builder);
  std::vector<std::string> names;
  for (std::size_t at = 0; at + 64 <= map.size();) {
    const std::uint64_t length = le_u64_at(map, at + 32);
    std::string name;
    for (std::uint64_t i = 0; i + 2 < length; i += 2) name.push_back(static_cast<char>(map[at + 64 + i]));
    names.push_back(name);
    at += 64 + length;
  }
  std::vector<std::string> expected(std::begin(order), std::end(order));
  expected.push_back("AcDb:Zed");
  expected.push_back("AcDb:Extra");
  EXPECT_EQ(names, expected);

  builder.pages = {{1, 0x100, 0x480}, {2, 0x220, 0x580}};
  const Bytes pages = build_ac21_page_map(builder, 7, 8, 1280);
  ASSERT_EQ(pages.size(), 16u * 4 + 16);
  const std::uint64_t words[] = {0x100, 1, 0x220, 2, 1280, 7, 1280, 8, 0, 0};
  for (std::size_t i = 0; i < 10; ++i) EXPECT_EQ(le_u64_at(pages, 8 * i), words[i]) << i;
}

// The check words at the head of a file header block: the key CRC is the NOT
// of the ECMA register started at 0x4211F0F5FFA5216C over the key and the key
// rotated by itself; the data CRC the same from n x 0xFFFCBBF8560397F6 +
// 0xFFD960BEE1D87185 over the n stored bytes.
void expect_header_check_words(const Bytes& file) {
  ASSERT_GE(file.size(), 0x80u + 765u);
  Bytes data;
  for (std::size_t word = 0; word < 3; ++word) {
    for (std::size_t j = 0; j < 239; ++j) data.push_back(file[0x80 + 3 * j + word]);
  }
  const std::uint64_t key = le_u64_at(data, 8);
  const std::uint64_t rotated = (key << (key & 31)) | (key >> ((64 - (key & 31)) & 63));
  Bytes key_bytes;
  for (const std::uint64_t v : {key, rotated}) {
    for (int i = 0; i < 8; ++i) key_bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  EXPECT_EQ(le_u64_at(data, 0), crc64_update(~0x4211F0F5FFA5216Cull, key_bytes));
  const auto length = static_cast<std::int32_t>(le_u64_at(data, 24) & 0xFFFFFFFFu);
  const std::uint64_t n = length < 0 ? static_cast<std::uint64_t>(-static_cast<std::int64_t>(length))
                                     : static_cast<std::uint64_t>(length);
  ASSERT_LE(32 + n, data.size());
  const Bytes stored(data.begin() + 32, data.begin() + 32 + static_cast<std::ptrdiff_t>(n));
  EXPECT_EQ(le_u64_at(data, 16), crc64_update(~(n * 0xFFFCBBF8560397F6ull + 0xFFD960BEE1D87185ull), stored));
  // The word after the length is zero, and the block (rounded up to 8 bytes)
  // fills the 717 data bytes with as many whole copies as fit.
  EXPECT_EQ(le_u64_at(data, 24) >> 32, 0u);
  const std::size_t block = (32 + static_cast<std::size_t>(n) + 7) / 8 * 8;
  const std::size_t copies = 717 / block;
  EXPECT_GE(copies, 2u);
  for (std::size_t i = 1; i < copies; ++i) {
    EXPECT_TRUE(std::equal(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(block),
                           data.begin() + static_cast<std::ptrdiff_t>(i * block)))
        << "copy " << i;
  }
}

// Runs a check on the AC1021 file we write for a new document, then on the
// 2007 sample drawing.
void expect_in_written_file_and_sample(const std::function<void(const Bytes&)>& check) {
  CadDocument document = new_document();
  document.version = DwgVersion::AC1021;
  auto written = write_dwg_file(document);
  ASSERT_TRUE(written.ok()) << written.error().message();
  {
    SCOPED_TRACE("written");
    check(written.value());
  }
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  auto sample = vorn::read_file_bounded(vorn::testdata::find_sample(root, "example_2007.dwg"), 64u << 20);
  ASSERT_TRUE(sample.ok());
  SCOPED_TRACE("example_2007.dwg");
  check(Bytes(sample->begin(), sample->end()));
}

// The rule holds in a sample drawing, and in the file header we write.
TEST(Ac21FileStructure, HeaderCheckWordsAsInTheSampleDrawing) {
  expect_in_written_file_and_sample(expect_header_check_words);
}

// The five words that close a header block, L, R, t, u and x: L is the ECMA
// CRC from u over w0..w7 and R the Jones CRC from t over z0..z7, the words
// made by rotating t, u and L by each other (by the low five bits).
void expect_trailer_check_words(const Bytes& file) {
  ASSERT_GE(file.size(), 0x80u + 1024u);
  const std::size_t at = 0x80 + 984;
  const std::uint64_t l = le_u64_at(file, at);
  const std::uint64_t r = le_u64_at(file, at + 8);
  const std::uint64_t t = le_u64_at(file, at + 16);
  const std::uint64_t u = le_u64_at(file, at + 24);
  const auto rot = [](std::uint64_t v, std::uint64_t y) {
    const unsigned k = static_cast<unsigned>(y & 31);
    return k == 0 ? v : (v << k) | (v >> (64 - k));
  };
  const auto bytes_of = [](const std::array<std::uint64_t, 8>& words) {
    Bytes out;
    for (const std::uint64_t v : words) {
      for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    return out;
  };
  std::array<std::uint64_t, 8> w{};
  w[0] = rot(t, u);
  w[1] = rot(w[0], w[0]);
  w[2] = rot(u, w[1]);
  w[3] = rot(w[2], w[2]);
  w[4] = rot(t, w[3]);
  w[5] = rot(w[4], w[4]);
  w[6] = rot(w[5], w[5]);
  w[7] = rot(w[6], w[6]);
  EXPECT_EQ(l, crc64_update(u, bytes_of(w)));
  std::array<std::uint64_t, 8> z{};
  z[0] = rot(t, u);
  z[1] = rot(l, z[0]);
  z[2] = rot(u, z[1]);
  z[3] = rot(l, z[2]);
  z[4] = rot(t, z[3]);
  z[5] = rot(l, z[4]);
  z[6] = rot(u, z[5]);
  z[7] = rot(z[6], z[6]);
  EXPECT_EQ(r, crc64_update_reflected(t, bytes_of(z)));
}

TEST(Ac21FileStructure, TrailerCheckWordsAsInTheSampleDrawing) {
  expect_in_written_file_and_sample(expect_trailer_check_words);
}

// The header CRC at 0x108 is the CRC of the metadata block with that field
// zero, in the file we write as in the sample drawing: a reader that checks it
// refuses a header whose stored CRC lost any of its bytes.
TEST(Ac21FileStructure, MetadataCrcAsInTheSampleDrawing) {
  const auto expect_metadata_crc = [](const Bytes& file) {
    DwgReadOptions options;
    options.input = file;
    DwgFileStructure structure;
    ASSERT_TRUE(read_ac21_file_header(options, structure).ok());
    ASSERT_TRUE(structure.ac21_metadata.has_value());
    const auto metadata = Ac21Metadata::from_bytes(*structure.ac21_metadata);
    ASSERT_TRUE(metadata.ok());
    const Bytes block = metadata.value().to_bytes();
    EXPECT_EQ(metadata.value().field(0x108), metadata_crc64(block));
  };
  expect_in_written_file_and_sample(expect_metadata_crc);
}

}  // namespace
}  // namespace kestrand
