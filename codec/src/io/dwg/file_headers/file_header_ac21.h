// The file structure of AC1021 (R2007): a 0x80-byte prefix, the 0x400-byte
// coded file header, the data pages of every section, two copies of the
// section map page, two copies of the page map page and the file header again.
// Map and metadata fields are 64-bit; page positions follow from the page
// sizes, counted from 0x480.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/cad_error.h"
#include "document/dwg_version.h"
#include "io/dwg/file_headers/ac21_page_encoding.h"
#include "io/dwg/file_headers/ac21_random.h"
#include "io/dwg/file_headers/byte_cursor.h"
#include "io/dwg/reed_solomon.h"

namespace kestrand {

inline constexpr std::uint64_t kAc21PageBase = 0x480;

struct Ac21PageEntry {
  std::uint64_t offset = 0;  // page index × page size
  std::uint64_t size = 0;    // the section's page size
  std::uint64_t page_id = 0;
  std::uint64_t uncompressed_size = 0;
  std::uint64_t stored_size = 0;
  std::uint64_t checksum = 0;
  std::uint64_t crc = 0;
};

struct Ac21SectionRecord {
  std::string name;
  std::vector<Ac21PageEntry> pages;
  std::uint64_t encoding = 1;  // 4 compressed and interleaved, 1 readable with parity after it
  std::uint64_t encryption = 0;
  std::uint64_t page_size = 0;
  std::uint64_t data_size = 0;
  std::uint32_t hash = 0;
};

struct Ac21PageListEntry {
  std::uint64_t page_id = 0;
  std::uint64_t size = 0;  // on disk
  std::uint64_t position = 0;
};

struct Ac21FileBuilder {
  std::vector<Ac21SectionRecord> sections;
  std::vector<Ac21PageListEntry> pages;  // data pages and the two section map copies
  std::uint64_t crc_seed = 0;
  std::uint64_t next_page_id = 1;
  bool store_uncompressed = false;
  DwgVersion release = DwgVersion::AC1021;
};

// What a coded system page gave, for the metadata.
struct Ac21SystemPageResult {
  std::uint64_t page_id = 0;
  std::uint64_t position = 0;
  Ac21EncodedSystemPage page;
};

// Fails with "Unknown AC21 section: {name}" for a name without a hash.
CadResult<void> write_ac21_data_section(Ac21FileBuilder& builder, ByteCursor& output, std::string_view name,
                                        std::span<const std::uint8_t> data);
// The sections in the fixed order of the map (unknown names last, in writing order).
std::vector<std::uint8_t> build_ac21_section_map(const Ac21FileBuilder& builder);
Ac21SystemPageResult write_ac21_section_map_page(Ac21FileBuilder& builder, ByteCursor& output,
                                                 std::span<const std::uint8_t> payload);
std::vector<std::uint8_t> build_ac21_page_map(const Ac21FileBuilder& builder, std::uint64_t first_id,
                                              std::uint64_t second_id, std::uint64_t page_size);
Ac21SystemPageResult write_ac21_page_map_page(Ac21FileBuilder& builder, ByteCursor& output,
                                              std::span<const std::uint8_t> payload, std::uint64_t position,
                                              std::uint64_t page_id, std::uint64_t page_size);
// The page size of a map page for a payload of the given length.
std::uint64_t ac21_system_page_size(std::uint64_t payload_length);
// The page map's page size for a page list of that many entries.
std::uint64_t ac21_page_map_page_size(std::uint64_t entries);
void write_ac21_header_prefix(const Ac21FileBuilder& builder, ByteCursor& output);
// The 1024 bytes of the coded file header.
std::vector<std::uint8_t> encode_ac21_file_header(const Ac21Metadata& metadata, Ac21Random& generator,
                                                  const std::array<std::uint64_t, 5>& trailer);
// Called once after the last section: the maps, both header copies and the prefix.
CadResult<void> write_ac21_file_structure(Ac21FileBuilder& builder, ByteCursor& output);

}  // namespace kestrand
