// The AC1021 file structure as written: map page sizes, the section map order,
// the two copies of each map, and the coded file header (its metadata, its
// end copy and its code words).
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "document/cad_document.h"
#include "io/dwg/crc/ac21_checks.h"
#include "io/dwg/dwg_file_structure.h"
#include "io/dwg/dwg_writer.h"
#include "io/dwg/file_headers/file_header_ac21.h"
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
