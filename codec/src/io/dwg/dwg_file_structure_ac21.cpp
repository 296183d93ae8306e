// The AC1021 layout: a Reed-Solomon coded file header with compressed
// metadata, page map and section map system pages, and sections assembled
// from coded (or plain) data pages appended in entry order. Parity is not
// checked; the bytes of a page past the end of the file end its data.
#include <fmt/format.h>
#include <oneapi/tbb/task_arena.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <variant>

#include "io/dwg/decompressor_ac21.h"
#include "io/dwg/dwg_file_structure.h"
#include "io/dwg/reed_solomon.h"

namespace kestrand {

namespace {

using file_bytes::le_u64;
using file_bytes::le_i64;

constexpr std::uint64_t kPageBase = 0x480;

std::string hex16(std::uint64_t v) { return fmt::format("0x{:016X}", v); }

// Up to count bytes from the offset, as far as the file holds them. The
// bytes past the end of the file are missing rather than zero-filled here, so
// that a declared page size alone allocates nothing; the page readers treat
// them as zeros or as the end of the page's data.
std::vector<std::uint8_t> take_present(DwgReadOptions& options, std::uint64_t offset, std::uint64_t count) {
  const std::uint64_t size = options.input.size();
  if (offset >= size) {
    seek_cursor(options, size);
    return {};
  }
  const std::uint64_t present = std::min(count, size - offset);
  const auto first = options.input.begin() + static_cast<std::ptrdiff_t>(offset);
  std::vector<std::uint8_t> out(first, first + static_cast<std::ptrdiff_t>(present));
  seek_cursor(options, offset + present);
  return out;
}

// A map page's data. Where the file ends inside the page, zero bytes follow
// the data that were read (never past the page's declared length), so that a
// record cut off by the end of the file is completed with zeros as its
// missing bytes would read, rather than failing the read. With
// `fixed_records` (the page map's 16-byte records, `tail` long each) the
// zeros run through the record the data end in and one whole record more,
// which ends the map as the missing bytes would; otherwise (the section map,
// whose descriptions vary in length) `tail` zero bytes follow the data.
CadResult<std::vector<std::uint8_t>> read_ac21_system_page(DwgReadOptions& options, std::uint64_t offset,
                                                      std::uint64_t compressed, std::uint64_t uncompressed,
                                                      std::uint64_t factor, std::uint64_t tail, bool fixed_records) {
  // The layout rounds the size up to a multiple of 8 itself, so that a
  // rejected page names the map's own compressed size. Its product is exact:
  // a 32-bit product would let a huge correction factor wrap to a small page.
  const auto layout = KESTRAND_TRY(ac21_page_layout(compressed, factor, kAc21SystemBlockData));
  // An offset whose page would start past 2^64 lies past the end of the file:
  // its bytes are missing like any other bytes there.
  constexpr std::uint64_t kLast = std::numeric_limits<std::uint64_t>::max();
  const std::uint64_t start = offset > kLast - kPageBase ? kLast : offset + kPageBase;
  const auto coded = take_present(options, start, layout.coded_size);
  std::vector<std::uint8_t> data =
      read_ac21_page_bytes(coded, layout.total, layout.block_count, kAc21SystemBlockData, compressed, uncompressed);
  const std::uint64_t declared =
      compressed == uncompressed ? std::min(compressed, layout.total) : std::min<std::uint64_t>(uncompressed, 100000000);
  // A short page reads on as zeros for one more record, not for its whole declared length.
  const std::uint64_t zeros_end =
      fixed_records ? data.size() - data.size() % tail + 2 * tail : data.size() + tail;
  if (data.size() < declared) data.resize(static_cast<std::size_t>(std::min(declared, zeros_end)), 0);
  return data;
}

CadResult<void> read_ac21_page_map(DwgReadOptions& options, DwgFileStructure& structure, const Ac21Metadata& meta) {
  KESTRAND_TRY(check_size_in_range_u64("AC21 page map compressed size", meta.pages_map_size_compressed(),
                                       {1, 16777216}));
  KESTRAND_TRY(check_size_in_range_u64("AC21 page map decompressed size", meta.pages_map_size_uncompressed(),
                                       {1, 16777216}));
  const auto data = KESTRAND_TRY(read_ac21_system_page(options, meta.pages_map_offset(), meta.pages_map_size_compressed(),
                                                  meta.pages_map_size_uncompressed(),
                                                  meta.pages_map_correction_factor(), 16, true));
  std::int64_t running = 0;
  std::size_t at = 0;
  for (; at + 16 <= data.size(); at += 16) {
    const std::int64_t size = le_i64(data, at);
    const std::int64_t id = le_i64(data, at + 8);
    if (size == 0 && id == 0) break;
    const std::uint64_t magnitude = id < 0 ? 0 - static_cast<std::uint64_t>(id) : static_cast<std::uint64_t>(id);
    structure.page_map[static_cast<std::int32_t>(magnitude)] = {running, size};
    running = static_cast<std::int64_t>(static_cast<std::uint64_t>(running) + static_cast<std::uint64_t>(size));
  }
  if (at < data.size() && data.size() - at < 16) return short_file_error();
  push_notification(options.diagnostics, 2,
                    fmt::format("AC1021: Read {} page records from page map", structure.page_map.size()));
  return {};
}

CadResult<void> read_ac21_section_map(DwgReadOptions& options, DwgFileStructure& structure, const Ac21Metadata& meta) {
  const std::uint64_t id = meta.sections_map_id();
  const auto page = structure.page_map.find(static_cast<std::int32_t>(id));
  if (page == structure.page_map.end()) {
    return CadError::invalid_format(fmt::format("Section map page ID {} not found in page records", id));
  }
  KESTRAND_TRY(check_size_in_range_u64("AC21 section map compressed size", meta.sections_map_size_compressed(),
                                       {1, 16777216}));
  KESTRAND_TRY(check_size_in_range_u64("AC21 section map decompressed size", meta.sections_map_size_uncompressed(),
                                       {1, 16777216}));
  // A negative offset (left by negative page sizes) lies before the file's pages: a short read.
  if (page->second.first < 0) return short_file_error();
  const auto data = KESTRAND_TRY(read_ac21_system_page(
      options, static_cast<std::uint64_t>(page->second.first), meta.sections_map_size_compressed(),
      meta.sections_map_size_uncompressed(), meta.sections_map_correction_factor(), 64, false));
  std::size_t at = 0;
  while (data.size() - at >= 64) {
    SectionDescriptor section;
    section.size = le_u64(data, at);
    section.page_size = le_i64(data, at + 8);
    section.encryption = le_i64(data, at + 16);
    section.hash = le_i64(data, at + 24);
    const std::int64_t name_length = le_i64(data, at + 32);
    section.compression = le_i64(data, at + 48);
    section.page_count = le_i64(data, at + 56);
    at += 64;
    if (name_length > 0) {
      if (static_cast<std::uint64_t>(name_length) > data.size() - at) break;
      std::u16string units;
      for (std::size_t i = 0; i + 1 < static_cast<std::size_t>(name_length); i += 2) {
        units.push_back(static_cast<char16_t>(data[at + i] | (data[at + i + 1] << 8)));
      }
      at += static_cast<std::size_t>(name_length);
      while (!units.empty() && units.back() == 0) units.pop_back();
      for (std::size_t i = 0; i < units.size(); ++i) {
        char32_t c = units[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
          c = 0x10000 + ((c - 0xD800) << 10) + (units[++i] - 0xDC00);
        } else if (c >= 0xD800 && c <= 0xDFFF) {
          c = 0xFFFD;
        }
        if (c < 0x80) {
          section.name.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
          section.name.push_back(static_cast<char>(0xC0 | (c >> 6)));
          section.name.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
          section.name.push_back(static_cast<char>(0xE0 | (c >> 12)));
          section.name.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
          section.name.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
          section.name.push_back(static_cast<char>(0xF0 | (c >> 18)));
          section.name.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
          section.name.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
          section.name.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
      }
    }
    for (std::int64_t p = 0; p < section.page_count && data.size() - at >= 56; ++p, at += 56) {
      SectionPage entry;
      entry.page_number = le_i64(data, at + 16);
      entry.offset = le_i64(data, at);
      entry.size = le_i64(data, at + 8);
      entry.decompressed_size = le_i64(data, at + 24);
      entry.compressed_size = le_i64(data, at + 32);
      entry.checksum = le_u64(data, at + 40);
      entry.crc = le_u64(data, at + 48);
      push_notification(options.diagnostics, 2,
                        fmt::format("  Section '{}' page {}: CRC={}, Checksum={}, CompSize={}, DecompSize={}",
                                    section.name, entry.page_number, hex16(entry.crc), hex16(entry.checksum),
                                    entry.compressed_size, entry.decompressed_size));
      section.pages.push_back(entry);
    }
    if (name_length > 0) structure.sections.push_back(std::move(section));
  }
  push_notification(options.diagnostics, 2,
                    fmt::format("AC1021: Read {} section descriptors from section map", structure.sections.size()));
  return {};
}

}  // namespace

CadResult<void> read_ac21_file_header(DwgReadOptions& options, DwgFileStructure& structure) {
  seek_cursor(options, 0x80);
  const auto block = KESTRAND_TRY(take_bytes(options, 1024));
  std::vector<std::uint8_t> data;
  data.reserve(717);
  for (std::size_t word = 0; word < 3; ++word) {
    for (std::size_t j = 0; j < 239; ++j) data.push_back(block[3 * j + word]);
  }
  const std::uint64_t crc = le_u64(data, 0);
  const std::uint64_t key = le_u64(data, 8);
  const std::uint64_t compressed_crc = le_u64(data, 16);
  const auto length = static_cast<std::int32_t>(data[24] | (data[25] << 8) | (data[26] << 16) |
                                                (static_cast<std::uint32_t>(data[27]) << 24));
  structure.ac21_crc = crc;
  structure.ac21_key = key;
  structure.ac21_compressed_crc = compressed_crc;
  push_notification(options.diagnostics, 2,
                    fmt::format("AC1021 header: CRC={}, UnknownKey={}, CompressedDataCRC={}, ComprLen={}", hex16(crc),
                                hex16(key), hex16(compressed_crc), length));
  std::array<std::uint8_t, Ac21Metadata::kSize> raw{};
  const std::span<const std::uint8_t> payload = std::span(data).subspan(0x20);
  if (length < 0) {
    const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(-static_cast<std::int64_t>(length)),
                                                    std::min(raw.size(), payload.size()));
    std::copy_n(payload.begin(), count, raw.begin());
  } else {
    const auto count = static_cast<std::uint32_t>(std::min<std::size_t>(static_cast<std::size_t>(length), payload.size()));
    decompress_ac21_page(payload, 0, count, raw);
  }
  const auto meta = KESTRAND_TRY(Ac21Metadata::from_bytes(raw));
  push_notification(options.diagnostics, 2, fmt::format("AC1021 Header CRC-64 extracted: {}", hex16(meta.header_crc64())));
  push_notification(options.diagnostics, 2,
                    fmt::format("AC1021 CRC Seeds: CrcSeed={}, CrcSeedEncoded={}, RandomSeed={}",
                                hex16(meta.crc_seed()), hex16(meta.crc_seed_encoded()), hex16(meta.random_seed())));
  push_notification(options.diagnostics, 2,
                    fmt::format("AC1021 Pages Map CRC: compressed={}, uncompressed={}, seed={}",
                                hex16(meta.pages_map_crc_compressed()), hex16(meta.pages_map_crc_uncompressed()),
                                hex16(meta.pages_map_crc_seed())));
  push_notification(options.diagnostics, 2,
                    fmt::format("AC1021 Sections Map CRC: compressed={}, uncompressed={}, seed={}",
                                hex16(meta.sections_map_crc_compressed()),
                                hex16(meta.sections_map_crc_uncompressed()), hex16(meta.sections_map_crc_seed())));
  KESTRAND_TRY(read_ac21_page_map(options, structure, meta));
  KESTRAND_TRY(read_ac21_section_map(options, structure, meta));
  structure.layout = 1;
  structure.ac21_metadata = raw;
  return {};
}

CadResult<std::vector<std::uint8_t>> read_ac21_section(DwgReadOptions& options, std::string_view name,
                                                       const DwgFileStructure& structure) {
  const std::uint64_t clock = monotonic_ns();
  const bool perf = perf_enabled();
  const auto found = std::find_if(structure.sections.begin(), structure.sections.end(),
                                  [&](const SectionDescriptor& s) { return s.name == name; });
  if (found == structure.sections.end()) return CadError::parse(fmt::format("Section '{}' not found in file", name));
  const SectionDescriptor& section = *found;
  KESTRAND_TRY(check_size_in_range_u64("AC21 section '{}' size", section.size, {0, 1073741824}, name));
  std::uint64_t total = 0;
  for (const SectionPage& page : section.pages) {
    // The page sizes are 64-bit fields: checked and named as unsigned numbers,
    // the label formed only when a check fails.
    KESTRAND_TRY(check_size_in_range_u64("AC21 section '{}' page {} decompressed size",
                                         static_cast<std::uint64_t>(page.decompressed_size), {0, 4194304}, name,
                                         page.page_number));
    KESTRAND_TRY(check_size_in_range_u64("AC21 section '{}' page {} compressed size",
                                         static_cast<std::uint64_t>(page.compressed_size), {0, 4194304}, name,
                                         page.page_number));
    // Both sizes are bounded above; the sum saturates all the same.
    const auto size = static_cast<std::uint64_t>(page.decompressed_size);
    total = total > UINT64_MAX - size ? UINT64_MAX : total + size;
  }
  KESTRAND_TRY(check_size_in_range_u64("AC21 section '{}' page total", total, {0, 1073741824}, name));
  // Pages follow each other in entry order, each taking its declared size;
  // the buffer grows with what they yield instead of being reserved at the
  // declared sizes, and a page missing from the file costs nothing.
  SectionBuffer buffer(section.size, std::min<std::uint64_t>(total, options.input.size()), options.input.size());
  std::uint64_t at = 0;
  const std::size_t batch =
      std::max<std::size_t>(2, 2 * static_cast<std::size_t>(oneapi::tbb::this_task_arena::max_concurrency()));
  std::uint64_t failures = 0;
  for (std::size_t first = 0; first < section.pages.size(); first += batch) {
    const std::size_t last = std::min(section.pages.size(), first + batch);
    std::vector<Ac21Page> pending;
    pending.reserve(last - first);
    for (std::size_t i = first; i < last; ++i) {
      const SectionPage& page = section.pages[i];
      Ac21Page& slot = pending.emplace_back();
      slot.page_number = static_cast<std::uint64_t>(page.page_number);
      slot.page_size = static_cast<std::uint64_t>(page.decompressed_size);
      const auto it = structure.page_map.find(static_cast<std::int32_t>(static_cast<std::uint32_t>(page.page_number)));
      if (it == structure.page_map.end()) {
        if (!options.failsafe) return CadError::parse(fmt::format("Page {} not found in page map", page.page_number));
        slot.payload = PageFailed{fmt::format("page {} not found in page map", page.page_number)};
        continue;
      }
      const std::uint64_t offset = static_cast<std::uint64_t>(it->second.first) + kPageBase;
      if (section.compression == 1) {
        // The cursor stops at the end of the file, so a page there with bytes
        // to take is a short read while an empty page takes nothing.
        seek_cursor(options, offset);
        auto taken = take_bytes(options, static_cast<std::uint64_t>(page.decompressed_size));
        if (!taken.ok()) {
          if (!options.failsafe) return std::move(taken).error();
          slot.payload = PageFailed{taken.error().message()};
          continue;
        }
        slot.payload = PageReady{std::vector<std::uint8_t>(taken.value().begin(), taken.value().end())};
        continue;
      }
      const std::uint64_t compressed = static_cast<std::uint64_t>(page.compressed_size);
      auto layout = ac21_page_layout(compressed, 1, kAc21DataBlockData);
      if (!layout.ok()) {
        if (!options.failsafe) return std::move(layout).error();
        slot.payload = PageFailed{layout.error().message()};
        continue;
      }
      slot.payload = PageRaw{take_present(options, offset, layout.value().coded_size), layout.value().total,
                             layout.value().block_count, compressed,
                             static_cast<std::uint64_t>(page.decompressed_size)};
    }
    const std::vector<Ac21DecodedPage> decoded = decode_ac21_pages(std::move(pending), kAc21DataBlockData);
    for (std::size_t i = 0; i < decoded.size(); ++i) {
      const Ac21DecodedPage& page = decoded[i];
      if (page.failure) {
        ++failures;
        push_notification(options.diagnostics, 3,
                          fmt::format("Failsafe: skipped corrupt page {} in section '{}': {}",
                                      section.pages[first + i].page_number, name, *page.failure));
      } else {
        buffer.place(at, page.bytes);
      }
      at += page.page_size;  // each size is at most 4 MiB and their sum at most 1 GiB
    }
  }
  if (failures > 0) {
    push_notification(options.diagnostics, 2,
                      fmt::format("Failsafe: {} of {} pages skipped in section '{}'", failures, section.pages.size(),
                                  name));
  }
  std::vector<std::uint8_t> bytes = std::move(buffer).finish(at);
  if (perf) {
    std::fprintf(stderr, "[perf] dwg-section name=%.*s format=ac21 time=%.1fms bytes=%zu pages=%zu\n",
                 static_cast<int>(name.size()), name.data(), elapsed_ms(clock), bytes.size(), section.pages.size());
  }
  return bytes;
}

}  // namespace kestrand
