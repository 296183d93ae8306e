// The paged file structure of AC1018, AC1024, AC1027 and AC1032: a 0x100-byte
// file header, the data pages of every section in the order the sections are
// written (LZ77-compressed or stored, each behind a 32-byte scrambled header),
// then the section map page and the page map page.
#pragma once

#include <array>
#include <memory>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/cad_error.h"
#include "document/dwg_version.h"
#include "io/dwg/compression/lz77_compressor.h"
#include "io/dwg/file_headers/byte_cursor.h"

namespace kestrand {

inline constexpr std::uint32_t kAc18DataPageType = 0x4163043B;
inline constexpr std::uint32_t kAc18SectionMapType = 0x4163003B;
inline constexpr std::uint32_t kAc18PageMapType = 0x41630E3B;

struct Ac18PageRecord {
  std::uint64_t start = 0;            // offset of the page's data in its section
  std::uint64_t compressed_size = 0;  // stored bytes without padding
  std::uint64_t data_size = 0;        // the page's own bytes before padding to the page size
  std::uint64_t position = 0;         // file position of the page
  std::uint64_t size_on_disk = 0;     // header, stored bytes and padding
  std::uint64_t header_size = 0;
  std::uint32_t compression = 2;
  std::uint32_t page_id = 0;
  std::uint32_t header_checksum = 0;
  std::uint32_t data_checksum = 0;
};

struct Ac18SectionDescriptor {
  std::string name;
  std::vector<Ac18PageRecord> pages;
  std::uint64_t data_size = 0;
  std::uint64_t page_size = 0;
  std::uint32_t page_type = kAc18DataPageType;
  std::uint32_t compression = 2;  // 1 stored, 2 compressed
  std::uint32_t section_id = 0;
  std::uint32_t encrypted = 0;
  std::uint32_t page_count = 0;
};

struct Ac18FileBuilder {
  // Sections in the order they were written, found by exact name.
  std::vector<Ac18SectionDescriptor> sections;
  std::unordered_map<std::string, std::size_t> section_index;
  std::vector<Ac18PageRecord> pages;  // every page in file order
  std::unique_ptr<Lz77Table> system_table = std::make_unique<Lz77Table>();  // for the two maps
  std::uint32_t next_section_id = 0;
  std::uint16_t code_page = 30;
  DwgVersion release = DwgVersion::AC1018;
  std::uint8_t maintenance_version = 0;
  // Recorded while the maps are written, for the file-header data.
  std::uint32_t data_page_count = 0;
  std::uint64_t page_map_position = 0;
  std::uint64_t page_map_size = 0;
  std::uint64_t file_length = 0;

  // Writes the 256 zero bytes the file header takes at the output's position.
  static Ac18FileBuilder make(DwgVersion release, std::uint8_t maintenance_version, ByteCursor& output);
};

// The 256 bytes used as padding of compressed pages and as the mask of the
// file-header data.
const std::array<std::uint8_t, 256>& ac18_magic_sequence();

// Cuts the data into pages of page_size bytes (a trailing remainder of zero
// bytes only is left to the reader's zero fill), compresses them in parallel
// batches when asked and writes them in page order. page_size must not be 0.
CadResult<void> write_ac18_data_section(Ac18FileBuilder& builder, ByteCursor& output, std::string_view name,
                                        std::span<const std::uint8_t> data, bool compressed, std::uint64_t page_size);
// Called once after the last section: the section map page, the page map page,
// then the file header at offset 0; leaves the position at the end.
CadResult<void> write_ac18_section_map(Ac18FileBuilder& builder, ByteCursor& output);
// A compressed system page at the output's position with the record's type.
void write_ac18_system_page(Ac18FileBuilder& builder, ByteCursor& output, std::uint32_t page_type,
                            std::span<const std::uint8_t> payload);
// The 108 bytes of file-header data with their CRC-32, before masking.
std::array<std::uint8_t, 108> write_ac18_file_header_data(const Ac18FileBuilder& builder);
// Appends the 32 unscrambled header bytes of a data page.
void write_ac18_page_header(std::vector<std::uint8_t>& buffer, const Ac18SectionDescriptor& descriptor,
                            const Ac18PageRecord& page, std::uint32_t page_type);

}  // namespace kestrand
