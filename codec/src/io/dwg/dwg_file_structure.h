// The file structure of one DWG read: where the sections of the file lie, for
// each layout of the releases (locator records before AC1018, masked and
// compressed pages from AC1018 on, Reed-Solomon coded pages for AC1021), and
// the extraction of one section's bytes by name.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "core/cad_error.h"
#include "io/dwg/dwg_reader.h"
#include "io/dwg/r12/table_locators.h"

namespace kestrand {

// Little-endian integers of the file structures (callers have checked the range).
namespace file_bytes {
inline std::uint32_t le_u32(std::span<const std::uint8_t> b, std::size_t at) {
  return std::uint32_t{b[at]} | (std::uint32_t{b[at + 1]} << 8) | (std::uint32_t{b[at + 2]} << 16) |
         (std::uint32_t{b[at + 3]} << 24);
}
inline std::int32_t le_i32(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::int32_t>(le_u32(b, at));
}
inline std::uint64_t le_u64(std::span<const std::uint8_t> b, std::size_t at) {
  return std::uint64_t{le_u32(b, at)} | (std::uint64_t{le_u32(b, at + 4)} << 32);
}
inline std::int64_t le_i64(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::int64_t>(le_u64(b, at));
}
}  // namespace file_bytes

enum class DwgVersionFamily : std::uint8_t { AC9, AC12, AC15, AC18, AC21, AC24 };

std::string_view version_family_name(DwgVersionFamily family);
// "AC1009" -> AC9 ... "AC1032" -> AC24, also with the prefix "AD".
std::optional<DwgVersionFamily> version_family_from_name(std::string_view name);

struct SectionPage {
  std::int64_t page_number = 0;
  std::int64_t offset = 0;
  std::int64_t size = 0;
  std::int64_t decompressed_size = 0;
  std::int64_t compressed_size = 0;
  std::uint64_t checksum = 0;
  std::uint64_t crc = 0;
};

struct SectionDescriptor {
  std::string name;
  std::vector<SectionPage> pages;
  std::uint64_t size = 0;
  std::int64_t page_size = 0;
  std::int64_t encryption = 0;
  std::int64_t hash = 0;
  std::int64_t compression = 0;
  std::int64_t page_count = 0;
};

struct DwgFileStructure {
  std::uint8_t layout = 0;
  std::optional<std::uint64_t> ac21_crc;
  std::optional<std::uint64_t> ac21_key;
  std::optional<std::uint64_t> ac21_compressed_crc;
  std::string version_text;
  std::vector<SectionDescriptor> sections;
  std::map<std::int32_t, std::pair<std::int64_t, std::int64_t>> page_map;
  std::map<std::string, std::pair<std::int64_t, std::int64_t>> locators;
  std::int64_t objects_base = 0;
  std::int32_t preview_address = 0;
  std::int32_t security_flags = 0;
  std::int32_t summary_info_address = 0;
  std::int32_t vba_project_address = 0;
  std::uint16_t code_page = 0;
  bool paged = false;
  DwgVersionFamily family = DwgVersionFamily::AC15;
  std::uint8_t maintenance_version = 0;
  std::uint8_t app_version = 0;
  std::uint8_t app_maintenance_version = 0;
  std::optional<std::array<std::uint8_t, 0x110>> ac21_metadata;
  // AC1009 only: the ten symbol tables by name, from the header's table
  // descriptors; empty when the header could not be read.
  R12SectionMap r12_tables;
};

// `read_dwg_file` with the file structure of the read left in `structure`
// (reset first), for a caller that looks at where the file's parts lie.
CadResult<DwgReadResult> read_dwg_file(DwgReadOptions& options, const EntityHook& entity_hook,
                                       DwgFileStructure& structure);

// The $DWGCODEPAGE text for a DWG code-page number ("ANSI_1252" for unknown ones).
std::string code_page_name(std::uint16_t number);

// An inclusive range of accepted byte counts.
struct SizeRange {
  std::uint64_t min = 0;
  std::uint64_t max = 0;
};

// The failure of a size check: "{label} {value} is outside the accepted
// range {min}..={max} bytes".
CadError size_out_of_range(std::string_view label, std::string_view value, SizeRange range);

// The size when it lies in the range, else the error above. The label is
// formatted from its pattern and values only on failure.
template <class... Args>
CadResult<std::uint64_t> check_size_in_range_u64(fmt::format_string<Args...> label, std::uint64_t value,
                                                 SizeRange range, Args&&... args) {
  if (value >= range.min && value <= range.max) return value;
  return size_out_of_range(fmt::format(label, std::forward<Args>(args)...), fmt::format("{}", value), range);
}

// As above for a size stored as a signed 32-bit number: negative sizes fail
// whatever the range, and are reported with their sign.
CadResult<std::uint64_t> check_size_in_range_i32(std::string_view label, std::int32_t value, SizeRange range);

// File headers, one per layout; each fills the structure from the cursor on.
CadResult<void> read_ac15_file_header(DwgReadOptions& options, DwgFileStructure& structure);
CadResult<void> read_paged_file_header(DwgReadOptions& options, DwgFileStructure& structure);
CadResult<void> read_ac18_inner_header(DwgReadOptions& options, DwgFileStructure& structure);
CadResult<void> read_ac21_file_header(DwgReadOptions& options, DwgFileStructure& structure);

// One section's bytes by name, in the layout the structure was read with.
CadResult<std::vector<std::uint8_t>> read_section(DwgReadOptions& options, std::string_view name,
                                                  const DwgFileStructure& structure);
CadResult<std::vector<std::uint8_t>> read_ac15_section(DwgReadOptions& options, std::string_view name,
                                                       const DwgFileStructure& structure);
CadResult<std::vector<std::uint8_t>> read_ac18_section(DwgReadOptions& options, std::string_view name,
                                                       const DwgFileStructure& structure);
CadResult<std::vector<std::uint8_t>> read_ac21_section(DwgReadOptions& options, std::string_view name,
                                                       const DwgFileStructure& structure);

// The bytes of one paged section as its pages arrive: each page's bytes go
// to their place in the section, cut at the declared size. The bytes between
// pages that no page filled read as zeros, but never more zeros than the data
// bytes the pages brought plus the size of the file itself, so that declared
// sizes and page offsets alone cannot make the section large: a page whose
// gap would break that is left out, as is one starting at or past the
// declared end.
class SectionBuffer {
 public:
  // `reserve` is a first capacity, taken from what the file can hold;
  // `allowance` is the file's size.
  SectionBuffer(std::uint64_t declared_size, std::uint64_t reserve, std::uint64_t allowance);
  void place(std::uint64_t offset, std::span<const std::uint8_t> page);
  // The section, zero-filled up to `length` (at most the declared size) when
  // those zeros stay within the same bound.
  std::vector<std::uint8_t> finish(std::uint64_t length) &&;

 private:
  void grow_to(std::uint64_t size);

  std::vector<std::uint8_t> bytes_;
  std::uint64_t declared_ = 0;
  std::uint64_t data_ = 0;   // bytes that pages added to the end
  std::uint64_t zeros_ = 0;  // bytes added as fill before a page or at the end
  std::uint64_t allowance_ = 0;  // zeros allowed beyond the data
};

// Page and truncation issues of the section readers (stage 6, file-byte
// positions) go to the options' section-issue list.
void record_section_issue(DwgReadOptions& options, std::string code, std::string_view section,
                          std::optional<std::uint64_t> position, std::string message);

// Fixed-layout reads at the options' cursor; a short read moves the cursor to
// the end and fails with Io "failed to fill whole buffer".
CadError short_file_error();
CadResult<std::span<const std::uint8_t>> take_bytes(DwgReadOptions& options, std::uint64_t count);
void seek_cursor(DwgReadOptions& options, std::uint64_t position);

// Whether PERF is present in the environment (any value) and the elapsed
// milliseconds of a monotonic clock start.
bool perf_enabled();
double elapsed_ms(std::uint64_t start_ns);
std::uint64_t monotonic_ns();

}  // namespace kestrand
