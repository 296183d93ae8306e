// The paged layout of AC1018, AC1024, AC1027 and AC1032: the common paged file
// header, the masked inner header, the page map and section map system pages,
// and sections assembled from masked, LZ77-compressed data pages. Pages are
// read in order on the calling thread and decompressed in parallel batches.
#include <fmt/format.h>
#include <oneapi/tbb/task_arena.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

#include "io/dwg/decompressor_ac18.h"
#include "io/dwg/dwg_file_structure.h"
#include "io/dwg/dwg_reader_steps.h"

namespace kestrand {

namespace {

using file_bytes::le_u32;
using file_bytes::le_i32;
using file_bytes::le_u64;

// The comparison in read_ac18_inner_header covers all 12 bytes, so the closing zero has to be
// present in the unmasked header as well.
constexpr char kInnerId[12] = {'A', 'c', 'F', 's', 's', 'F', 'c', 'A', 'J', 'M', 'B', '\0'};

// A system page (page map or section map) at the offset, decompressed.
CadResult<std::vector<std::uint8_t>> read_system_page(DwgReadOptions& options, std::uint64_t offset,
                                                      std::string_view what) {
  // The requested offset itself is tested against the input size because the cursor stops at the
  // end of the file and would no longer show that the request lay beyond it.
  seek_cursor(options, offset);
  if (offset > options.input.size()) return short_file_error();
  const auto header = KESTRAND_TRY(take_bytes(options, 20));
  const std::int32_t decompressed = le_i32(header, 4);
  const std::uint32_t compressed = le_u32(header, 8);
  const std::int32_t compression = le_i32(header, 12);
  // The size is compared unsigned but reported signed, so a field of 0xFFFFFFFF fails the upper
  // limit and appears in the message as -1.
  if (compressed == 0 || compressed > 10000000) {
    return CadError::invalid_format(
        fmt::format("Invalid AC18 {} compressed size: {}", what, static_cast<std::int32_t>(compressed)));
  }
  // This check has to come before the cast to unsigned below, where a negative size would turn
  // into a huge one.
  KESTRAND_TRY(check_size_in_range_i32(what == "page map" ? "AC18 page map decompressed size"
                                                          : "AC18 section map decompressed size",
                                        decompressed, {1, 16777216}));
  const auto data = KESTRAND_TRY(take_bytes(options, compressed));
  // Only the value 2 selects decompression. Otherwise the stored bytes are returned as they are,
  // with the compressed length and not the decompressed one, so callers go by the size of the
  // returned data.
  if (compression == 2) return decompress_ac18(data, static_cast<std::uint64_t>(decompressed));
  return std::vector<std::uint8_t>(data.begin(), data.end());
}

// Page records hold no file offsets. Each offset is the sum of the sizes before it, starting at
// 0x100: records (1, 0x80) and (2, 0x40) put page 1 at 0x100 and page 2 at 0x180. The record order
// therefore matters, and the map has to be filled before a section map or data page can be
// located.
CadResult<void> read_ac18_page_map(DwgReadOptions& options, DwgFileStructure& structure, std::uint64_t address) {
  const auto data = KESTRAND_TRY(read_system_page(options, address, "page map"));
  std::int64_t running = 0x100;
  // A tail shorter than one 8-byte record is ignored.
  for (std::size_t at = 0; at + 8 <= data.size(); at += 8) {
    const std::int32_t number = le_i32(data, at);
    const std::int32_t size = le_i32(data, at + 4);
    // A record without a positive size is neither stored nor counted, so the running offset never
    // moves backwards.
    if (size <= 0) continue;
    // A record whose number is zero or negative still takes up file space: it can't be looked up,
    // but its size must be added or the pages after it would get wrong offsets. A repeated number
    // keeps the last record.
    if (number > 0) structure.page_map[number] = {running, size};
    running += size;
  }
  push_notification(options.diagnostics, 2,
                    fmt::format("AC18: Read {} page records from page map", structure.page_map.size()));
  return {};
}

// Finds its own page through the page map, then reads variable-length records: 96 fixed bytes
// followed by 16 bytes for each page of the section. An id above 0x7FFFFFFF turns negative in the
// cast and ends as "not found", since the page map holds positive numbers only.
CadResult<void> read_ac18_section_map(DwgReadOptions& options, DwgFileStructure& structure, std::uint32_t map_id) {
  const auto page = structure.page_map.find(static_cast<std::int32_t>(map_id));
  if (page == structure.page_map.end()) {
    return CadError::invalid_format(fmt::format("AC18 section map page {} not found in page records", map_id));
  }
  if (page->second.first < 0) return short_file_error();
  const auto data =
      KESTRAND_TRY(read_system_page(options, static_cast<std::uint64_t>(page->second.first), "section map"));
  // Guarantees the 20 bytes before the first record, so that `at` starts within the data and the
  // unsigned subtractions below can't wrap. A negative count runs no iteration and leaves the
  // section list as it was.
  if (data.size() < 20) return short_file_error();
  const std::int32_t count = le_i32(data, 0);
  std::size_t at = 0x14;
  for (std::int32_t i = 0; i < count; ++i) {
    if (data.size() - at < 96) return short_file_error();
    SectionDescriptor section;
    section.size = le_u64(data, at);
    const std::uint32_t page_count = le_u32(data, at + 8);
    section.page_size = le_i32(data, at + 12);
    section.compression = le_i32(data, at + 20);
    section.encryption = le_i32(data, at + 28);
    section.page_count = page_count;
    section.name = section_name_from_field(std::span(data).subspan(at + 32, 64));
    at += 96;
    // Dividing the bytes left avoids multiplying an unchecked count, and it limits the reserve
    // below to entries the map really holds. With 40 bytes left, a count of 2 passes and 3 is a
    // short file.
    if ((data.size() - at) / 16 < page_count) return short_file_error();
    section.pages.reserve(page_count);
    for (std::uint32_t p = 0; p < page_count; ++p, at += 16) {
      SectionPage entry;
      entry.page_number = le_i32(data, at);
      entry.compressed_size = le_i32(data, at + 4);
      entry.offset = static_cast<std::int64_t>(le_u64(data, at + 8));
      // Page entries carry no decompressed size of their own, so each takes the page size of its
      // section.
      entry.decompressed_size = section.page_size;
      section.pages.push_back(entry);
    }
    // An unnamed section is still parsed in full, because its page count decides where the next
    // record begins; it is only left out of the list.
    if (!section.name.empty()) structure.sections.push_back(std::move(section));
  }
  push_notification(options.diagnostics, 2,
                    fmt::format("AC18: Read {} section descriptors from section map", structure.sections.size()));
  return {};
}

// One data page as read from the file: its start in the section and its
// compressed bytes.
struct RawPage {
  // The span doesn't own its bytes; read_ac18_section copies them into an Ac18Page before the
  // batch is handed on.
  std::int64_t start = 0;
  std::span<const std::uint8_t> data;
};

// `position` stays empty when the page has no record or a negative offset. It is set before any
// later step can fail, so the caller can report where in the file a bad page lies.
CadResult<RawPage> read_data_page(DwgReadOptions& options, const DwgFileStructure& structure,
                                  const SectionPage& entry, std::string_view name,
                                  std::optional<std::uint64_t>& position) {
  const auto it = structure.page_map.find(static_cast<std::int32_t>(entry.page_number));
  if (it == structure.page_map.end()) {
    return CadError::parse(fmt::format("AC18 page {} not found in page records for section '{}'", entry.page_number, name));
  }
  const std::int64_t offset = it->second.first;
  if (offset < 0) return CadError::parse(fmt::format("AC18 page {} has a negative file offset {}", entry.page_number, offset));
  position = static_cast<std::uint64_t>(offset);
  seek_cursor(options, static_cast<std::uint64_t>(offset));
  if (static_cast<std::uint64_t>(offset) > options.input.size()) return short_file_error();
  const auto header = KESTRAND_TRY(take_bytes(options, 32));
  // The mask depends on the page's own file offset, so a header read at the wrong place unmasks to
  // unrelated values. At offset 0x100 it is 0x4164536B ^ 0x100 = 0x4164526B, and the same mask
  // serves each field.
  const std::uint32_t mask = 0x4164536Bu ^ static_cast<std::uint32_t>(offset);
  const auto size = static_cast<std::int32_t>(le_u32(header, 8) ^ mask);
  // Both halves are unmasked as 32-bit words and then widened, since shifting a 32-bit value left
  // by 32 would be undefined.
  const std::uint64_t start_low = le_u32(header, 16) ^ mask;
  const std::uint64_t start_high = le_u32(header, 20) ^ mask;
  const auto start = static_cast<std::int64_t>(start_low | (start_high << 32));
  // These limits are checked before the size is cast to unsigned and used to take bytes.
  if (size < 1 || size > 10000000) return CadError::parse(fmt::format("invalid compressed size {}", size));
  if (start < 0) return CadError::parse(fmt::format("negative destination offset {}", start));
  const auto data = KESTRAND_TRY(take_bytes(options, static_cast<std::uint64_t>(size)));
  return RawPage{start, data};
}

}  // namespace

CadResult<void> read_paged_file_header(DwgReadOptions& options, DwgFileStructure& structure) {
  seek_cursor(options, 6);
  const auto fixed = KESTRAND_TRY(take_bytes(options, 0x80 - 6));
  // Turns a file offset into an index into `fixed`, which begins at file offset 6, after the
  // version string: 0x0D becomes index 7.
  auto at = [](std::size_t offset) { return offset - 6; };
  structure.maintenance_version = fixed[at(0x0B)];
  structure.preview_address = le_i32(fixed, at(0x0D));
  structure.app_version = fixed[at(0x11)];
  structure.app_maintenance_version = fixed[at(0x12)];
  structure.code_page = static_cast<std::uint16_t>(fixed[at(0x13)] | (fixed[at(0x14)] << 8));
  structure.security_flags = le_i32(fixed, at(0x18));
  structure.summary_info_address = le_i32(fixed, at(0x20));
  structure.vba_project_address = le_i32(fixed, at(0x24));
  return {};
}

CadResult<void> read_ac18_inner_header(DwgReadOptions& options, DwgFileStructure& structure) {
  seek_cursor(options, 0x80);
  const auto masked = KESTRAND_TRY(take_bytes(options, 0x6C));
  std::array<std::uint8_t, 0x6C> header{};
  // The mask bytes come from a generator that starts at 1 and relies on unsigned 32-bit
  // wraparound. The first step gives 0x29E2C0, whose bits 16 to 23 are 0x29, so a leading 'A'
  // (0x41) is stored as 0x68. The state runs on from byte to byte, so the bytes must be unmasked
  // in order from the first.
  std::uint32_t state = 1;
  for (std::size_t i = 0; i < header.size(); ++i) {
    state = state * 0x343FDu + 0x269EC3u;
    header[i] = static_cast<std::uint8_t>(masked[i] ^ ((state >> 16) & 0xFF));
  }
  if (std::memcmp(header.data(), kInnerId, sizeof kInnerId) != 0) {
    return CadError::invalid_format("Invalid AC18 inner file header identifier");
  }
  structure.paged = true;
  // The stored address is relative to 0x100, the same base from which the page map counts its
  // offsets.
  const std::uint64_t page_map_address = le_u64(header, 0x54) + 0x100;
  const std::uint32_t section_map_id = le_u32(header, 0x5C);
  push_notification(options.diagnostics, 2,
                    fmt::format("AC18 inner header: page_map_address=0x{:X}, section_map_id={}", page_map_address,
                                section_map_id));
  // The page map must be read first, because the section map is given as a page id that is
  // resolved through it.
  KESTRAND_TRY(read_ac18_page_map(options, structure, page_map_address));
  KESTRAND_TRY(read_ac18_section_map(options, structure, section_map_id));
  return {};
}

CadResult<std::vector<std::uint8_t>> read_ac18_section(DwgReadOptions& options, std::string_view name,
                                                       const DwgFileStructure& structure) {
  const std::uint64_t clock = monotonic_ns();
  const bool perf = perf_enabled();
  std::uint64_t written = 0;
  // The work sits in a lambda so that an early error return leaves only the lambda and the timing
  // line below is still reached; `written` is then still 0.
  auto result = [&]() -> CadResult<std::vector<std::uint8_t>> {
    const auto found = std::find_if(structure.sections.begin(), structure.sections.end(),
                                    [&](const SectionDescriptor& s) { return s.name == name; });
    if (found == structure.sections.end()) {
      return CadError::parse(fmt::format("Section '{}' not found in AC18 file", name));
    }
    const SectionDescriptor& section = *found;
    const auto size_value = section.size > std::uint64_t{std::numeric_limits<std::int64_t>::max()}
                                ? std::numeric_limits<std::int64_t>::max()
                                : static_cast<std::int64_t>(section.size);
    KESTRAND_TRY(check_size_in_range_u64("AC18 section '{}' size", section.size, {0, 1073741824}, name));
    // The page size is a signed 32-bit field: a negative one is named with its
    // sign, and the label is formed only on failure so a passing check stays cheap.
    if (section.page_size < 0 || section.page_size > 4194304) {
      return size_out_of_range(fmt::format("AC18 section '{}' page size", name), fmt::format("{}", section.page_size),
                               {0, 4194304});
    }
    const auto pages = static_cast<std::int64_t>(section.pages.size());
    const std::int64_t capacity = pages * section.page_size;  // both bounded: no overflow
    if (capacity < size_value) {
      // The tolerance is half the declared size, rounded up without a sum that could overflow. For
      // a size of 1001 the pages must offer at least 501 bytes: 500 is an error, while 501 to 1000
      // gives a notification and reading goes on.
      if (capacity == 0 || capacity < size_value / 2 + size_value % 2) {
        return CadError::parse(fmt::format("AC18 section '{}' size {} exceeds its {} page(s) of {} bytes", name,
                                           size_value, pages, section.page_size));
      }
      push_notification(options.diagnostics, 2,
                        fmt::format("AC18 section '{}' declared size {} is slightly larger than its {} page(s) of {} "
                                    "bytes; retaining the bounded section",
                                    name, size_value, pages, section.page_size));
    }
    // The section grows with the pages read rather than being allocated at
    // its declared size, which a file of a few bytes could set to 1 GiB.
    SectionBuffer buffer(static_cast<std::uint64_t>(size_value), options.input.size(), options.input.size());
    // Two pages per available thread, and at least 2, so 8 threads give batches of 16. The batch
    // limits how many raw and decoded pages are held at once.
    const std::size_t batch = std::max<std::size_t>(2, 2 * static_cast<std::size_t>(
                                                               oneapi::tbb::this_task_arena::max_concurrency()));
    std::uint64_t skipped = 0;
    for (std::size_t first = 0; first < section.pages.size(); first += batch) {
      const std::size_t last = std::min(section.pages.size(), first + batch);
      std::vector<Ac18Page> raw;
      raw.reserve(last - first);
      // Reading moves the cursor in `options` and adds to its diagnostics, state that the pages
      // share, so it stays sequential; decompression works on copies.
      for (std::size_t i = first; i < last; ++i) {
        const SectionPage& entry = section.pages[i];
        std::optional<std::uint64_t> position;
        auto page = read_data_page(options, structure, entry, name, position);
        if (page.ok()) {
          raw.push_back({static_cast<std::uint64_t>(page.value().start),
                         std::vector<std::uint8_t>(page.value().data.begin(), page.value().data.end())});
          continue;
        }
        // Without failsafe the first unreadable page gives up the whole section. With it the page
        // is noted and left out of the batch, and nothing is placed for its range.
        if (!options.failsafe) return std::move(page).error();
        const std::string text = page.error().message();
        ++skipped;
        push_notification(options.diagnostics, 2,
                          fmt::format("Failsafe: skipped corrupt AC18 page {} in section '{}': {}", entry.page_number,
                                      name, text));
        record_section_issue(options, "section-page-skipped", name, position,
                             fmt::format("AC18 page {} skipped while reading section '{}': {}", entry.page_number,
                                         name, text));
      }
      const std::vector<Ac18Page> decoded =
          decompress_ac18_pages(std::move(raw), section.compression == 2, static_cast<std::uint64_t>(section.page_size));
      // Pages go to the start given in their own headers, not one after another, so a skipped page
      // doesn't shift those behind it.
      for (const Ac18Page& page : decoded) buffer.place(page.offset, page.data);
    }
    if (skipped > 0) {
      push_notification(options.diagnostics, 2,
                        fmt::format("Failsafe: {} of {} pages skipped in AC18 section '{}'", skipped,
                                    section.pages.size(), name));
    }
    // The declared size is passed on, not the sum of the pages placed.
    std::vector<std::uint8_t> bytes = std::move(buffer).finish(static_cast<std::uint64_t>(size_value));
    written = bytes.size();
    return bytes;
  }();
  if (perf) {
    // The name is a string_view and need not end in a zero byte, hence the explicit length.
    std::fprintf(stderr, "[perf] dwg-section name=%.*s format=ac18 time=%.1fms bytes=%llu\n",
                 static_cast<int>(name.size()), name.data(), elapsed_ms(clock),
                 static_cast<unsigned long long>(written));
  }
  return result;
}

}  // namespace kestrand
