// The AC1012 to AC1015 file layout: a fixed file header ending in a table of
// section locators, then the sections one after the other, uncompressed.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/cad_error.h"
#include "document/cad_document.h"
#include "io/dwg/file_headers/byte_cursor.h"

namespace kestrand {

struct SectionEntry {
  std::string name;
  std::uint64_t offset = 0;
  std::uint64_t size = 0;
  bool has_locator = false;
  std::uint8_t locator_number = 0;
  std::optional<std::vector<std::uint8_t>> data;
};

// The sections in file order, found by exact name.
struct SectionTable {
  std::vector<SectionEntry> entries;
  std::unordered_map<std::string, std::size_t> index;
  DwgVersion version = DwgVersion::AC1015;
  std::uint8_t maintenance_version = 15;
  std::uint16_t code_page = 30;
};

// AC1012/AC1014: Header, Classes, AcDbObjects, Handles, ObjFreeSpace, Template,
// Preview; AC1015 adds AuxHeader and puts ObjFreeSpace, Template and AuxHeader
// before the objects.
SectionTable build_section_table(DwgVersion version);
// Gives the named entry its data and size; a name the table lacks drops the data.
void section_table_insert(SectionTable& table, std::string_view name, std::vector<std::uint8_t> data);
// 88 bytes for AC1012 and AC1014 (five locators), 97 for AC1015 (six).
std::uint64_t ac15_file_header_size(DwgVersion version);
// Places the sections after the header and writes both; a file of 4 GiB or
// more cannot be described by the header's 32-bit offsets and is refused.
CadResult<void> write_ac15_file_structure(SectionTable& table, ByteCursor& buffer);
// Encodes the records, builds every section and writes the file; `unwritten`,
// when given, receives the records left out for want of a writer.
CadResult<void> layout_sections_early(ByteCursor& buffer, const CadDocument& document, DwgVersion version,
                                      std::map<std::string, std::uint64_t>* unwritten = nullptr);

}  // namespace kestrand
