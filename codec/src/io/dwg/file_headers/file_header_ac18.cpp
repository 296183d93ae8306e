/*
 * Writes the paged layout by appending to one output and recording each page as it goes out. Data
 * sections come first: a page is checksummed, gets a header masked with its file position, and is
 * recorded both in its section's descriptor and in the builder's page list. Closing the file turns
 * those records into the section map and the page map, then into the header data, and goes back to
 * fill the 0x100 bytes reserved at the start. Page ids are list positions plus one, so nothing may
 * reorder or drop entries of the builder's page list.
 */
#include "io/dwg/file_headers/file_header_ac18.h"

#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/task_arena.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>

#include "core/le_bytes.h"
#include "io/dwg/compression/ac18_page_compression.h"
#include "io/dwg/checksum/page_checksum.h"
#include "io/dwg/dwg_file_structure.h"
#include "io/dwg/version_info.h"

namespace kestrand {

namespace {

void ac18_set_u32(std::span<std::uint8_t> out, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

// The outer modulo gives 0 instead of 32 for sizes already aligned: 33 gives 31, 64 gives 0.
std::uint64_t padding_to_32(std::uint64_t size) { return (32 - size % 32) % 32; }

std::size_t worker_count() {
  const int threads = oneapi::tbb::this_task_arena::max_concurrency();
  return threads > 0 ? static_cast<std::size_t>(threads) : 1;
}

// The position of the first page's data of the named section, cut to 32 bits.
std::uint32_t section_address(const Ac18FileBuilder& builder, std::string_view name) {
  const auto it = builder.section_index.find(std::string(name));
  // Header fields take 0 for a section that was not written or has no pages, as when its data was
  // empty or a run of zeros shorter than a page.
  if (it == builder.section_index.end()) return 0;
  const Ac18SectionDescriptor& section = builder.sections[it->second];
  if (section.pages.empty()) return 0;
  return static_cast<std::uint32_t>(section.pages.front().position + 0x20);
}

}  // namespace

Ac18FileBuilder Ac18FileBuilder::make(DwgVersion release, std::uint8_t maintenance_version, ByteCursor& output) {
  // Holds the place for the header that write_ac18_section_map puts at offset 0, so the output
  // must be empty here; page positions count these bytes.
  const std::vector<std::uint8_t> room(0x100, 0);
  output.write(room);
  Ac18FileBuilder builder;
  builder.release = release;
  builder.maintenance_version = maintenance_version;
  return builder;
}

const std::array<std::uint8_t, 256>& ac18_magic_sequence() {
  // Built once, on first use. The 32-bit product wraps, and each byte comes from bits 16 to 23:
  // the first x is 0x29E2C0, giving 0x29.
  static const std::array<std::uint8_t, 256> sequence = [] {
    std::array<std::uint8_t, 256> bytes{};
    std::uint32_t x = 1;
    for (auto& byte : bytes) {
      x = x * 0x343FDu + 0x269EC3u;
      byte = static_cast<std::uint8_t>((x >> 16) & 0xFF);
    }
    return bytes;
  }();
  return sequence;
}

// Called twice per page: first with header_checksum still 0 to get the bytes to be checked, then
// with the result filled in. The fields must add up to 32 bytes, as the masking loop covers
// exactly that many.
void write_ac18_page_header(std::vector<std::uint8_t>& buffer, const Ac18SectionDescriptor& descriptor,
                            const Ac18PageRecord& page, std::uint32_t page_type) {
  put_u32(buffer, page_type);
  put_u32(buffer, descriptor.section_id);
  put_u32(buffer, static_cast<std::uint32_t>(page.compressed_size));
  put_u32(buffer, static_cast<std::uint32_t>(page.header_size));
  put_u64(buffer, page.start);
  put_u32(buffer, page.header_checksum);
  put_u32(buffer, page.data_checksum);
}

CadResult<void> write_ac18_data_section(Ac18FileBuilder& builder, ByteCursor& output, std::string_view name,
                                        std::span<const std::uint8_t> data, bool compressed, std::uint64_t page_size) {
  const bool perf = perf_enabled();
  const std::uint64_t clock = perf ? monotonic_ns() : 0;
  Ac18SectionDescriptor descriptor;
  descriptor.name = std::string(name);
  descriptor.data_size = data.size();
  descriptor.page_size = page_size;
  descriptor.compression = compressed ? 2 : 1;
  descriptor.section_id = builder.next_section_id++;

  // Whole pages, then a shorter last page unless it holds zero bytes only.
  std::uint64_t page_total = data.size() / page_size;
  const std::uint64_t remainder = data.size() % page_size;
  if (remainder != 0) {
    // Only the short tail is tested; a whole page of zeros is still written. With 0x7400-byte
    // pages, 30000 bytes whose last 304 are zero give one page, while data_size stays 30000.
    const auto tail = data.subspan(static_cast<std::size_t>(page_total * page_size));
    if (std::any_of(tail.begin(), tail.end(), [](std::uint8_t b) { return b != 0; })) ++page_total;
  }

  const std::size_t batch = 2 * worker_count();
  const auto& magic = ac18_magic_sequence();
  std::vector<Ac18PageInput> inputs;
  for (std::uint64_t first = 0; first < page_total; first += batch) {
    const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(batch, page_total - first));
    inputs.clear();
    for (std::size_t i = 0; i < count; ++i) {
      const std::uint64_t start = (first + i) * page_size;
      const std::uint64_t length = std::min<std::uint64_t>(page_size, data.size() - start);
      inputs.push_back({start, length, data.subspan(static_cast<std::size_t>(start), static_cast<std::size_t>(length))});
    }
    const std::vector<Ac18CompressedPage> prepared = compress_ac18_pages(page_size, compressed, inputs);
    for (std::size_t i = 0; i < count; ++i) {
      const std::vector<std::uint8_t>& stored = prepared[i].bytes;
      const std::uint64_t position = output.position;
      const std::uint64_t pad = padding_to_32(stored.size());
      Ac18PageRecord record;
      record.start = prepared[i].offset;
      record.compressed_size = stored.size();
      record.data_size = prepared[i].data_size;
      record.position = position;
      record.header_size = 32 + stored.size() + pad;
      record.compression = 2;
      // Ids start at 1 and run on across sections; the two map pages later take the next two.
      record.page_id = static_cast<std::uint32_t>(builder.pages.size() + 1);
      record.data_checksum = page_checksum(0, stored);
      std::vector<std::uint8_t> header;
      header.reserve(32);
      write_ac18_page_header(header, descriptor, record, kAc18DataPageType);
      // Seeding with the data checksum ties the header to its page's bytes, so the order of the
      // two checksums matters.
      record.header_checksum = page_checksum(record.data_checksum, header);
      header.clear();
      write_ac18_page_header(header, descriptor, record, kAc18DataPageType);
      // All eight header words are XORed with a mask tied to the page's place: at 0x100 it is
      // 0x4164526B. A page moved after this point would no longer unmask.
      const std::uint32_t mask = 0x4164536Bu ^ static_cast<std::uint32_t>(position);
      for (std::size_t word = 0; word < 32; word += 4) {
        ac18_set_u32(header, word, file_bytes::le_u32(header, word) ^ mask);
      }
      output.write(header);
      output.write(stored);
      // Pages stored without compression must already be a multiple of 32 bytes long. If one is
      // not, the error comes after its header and data have gone out, and the section is not
      // entered in the builder.
      if (compressed) {
        output.write(std::span(magic).first(static_cast<std::size_t>(pad)));
      } else if (pad != 0) {
        return CadError::invalid_format("Uncompressed page has non-zero compression padding");
      }
      record.size_on_disk = output.position - position;
      ++descriptor.page_count;
      descriptor.pages.push_back(record);
      builder.pages.push_back(record);
    }
  }

  const std::uint64_t page_count = descriptor.page_count;
  // A second section of the same name takes over the first one's slot, yet the earlier pages stay
  // in the file and in the page list, so ids still match list positions.
  if (const auto it = builder.section_index.find(descriptor.name); it != builder.section_index.end()) {
    builder.sections[it->second] = std::move(descriptor);
  } else {
    builder.section_index.emplace(descriptor.name, builder.sections.size());
    builder.sections.push_back(std::move(descriptor));
  }
  if (perf) {
    std::fprintf(stderr, "[perf] dwg-write-section name=%.*s format=ac18 time=%.1fms bytes=%zu pages=%llu compressed=%s\n",
                 static_cast<int>(name.size()), name.data(), elapsed_ms(clock), data.size(),
                 static_cast<unsigned long long>(page_count), compressed ? "true" : "false");
  }
  return {};
}

void write_ac18_system_page(Ac18FileBuilder& builder, ByteCursor& output, std::uint32_t page_type,
                            std::span<const std::uint8_t> payload) {
  const std::vector<std::uint8_t> stored =
      compress_lz77(*builder.system_table, payload, 0, static_cast<std::uint32_t>(payload.size()));
  std::vector<std::uint8_t> header;
  header.reserve(20 + stored.size());
  put_u32(header, page_type);
  put_u32(header, static_cast<std::uint32_t>(payload.size()));
  put_u32(header, static_cast<std::uint32_t>(stored.size()));
  put_u32(header, 2);
  put_u32(header, 0);
  // The 20 header bytes are summed with a zero checksum field, that result seeds the sum over the
  // stored bytes, and the final value goes into the field at offset 16.
  const std::uint32_t checksum = page_checksum(page_checksum(0, header), stored);
  ac18_set_u32(header, 16, checksum);
  header.insert(header.end(), stored.begin(), stored.end());
  output.write(header);
}

std::array<std::uint8_t, 108> write_ac18_file_header_data(const Ac18FileBuilder& builder) {
  std::vector<std::uint8_t> data;
  data.reserve(108);
  const char id[12] = {'A', 'c', 'F', 's', 's', 'F', 'c', 'A', 'J', 'M', 'B', '\0'};
  data.insert(data.end(), std::begin(id), std::end(id));
  const std::uint32_t n = builder.data_page_count;
  // The two map offsets derived below count from the end of the 0x100-byte header, with 0 for
  // anything before it: a page map at 0x5100 is written as 0x5000.
  const std::uint64_t map_end = builder.page_map_position + builder.page_map_size;
  put_u32(data, 0);
  put_u32(data, 0x6C);
  put_u32(data, 4);
  for (int i = 0; i < 3; ++i) put_u32(data, 0);
  put_u32(data, 1);
  // n + 1 is the section map's id and n + 2 the page map's, which is also the highest id.
  put_u32(data, n + 2);
  put_u64(data, map_end >= 0x100 ? map_end - 0x100 : 0);
  put_u64(data, builder.file_length);
  put_u32(data, 0);
  put_u32(data, n + 2);
  put_u32(data, 0x20);
  put_u32(data, 0x80);
  put_u32(data, 0x40);
  put_u32(data, n + 2);
  put_u64(data, builder.page_map_position >= 0x100 ? builder.page_map_position - 0x100 : 0);
  put_u32(data, n + 1);
  put_u32(data, n + 2);
  put_u32(data, 0);
  put_u32(data, 0);
  std::array<std::uint8_t, 108> bytes{};
  std::copy(data.begin(), data.end(), bytes.begin());
  // The CRC covers all 108 bytes while its own field at 0x68 is still zero.
  const auto crc = static_cast<std::uint32_t>(crc32(0L, bytes.data(), static_cast<uInt>(bytes.size())));
  ac18_set_u32(bytes, 0x68, crc);
  return bytes;
}

CadResult<void> write_ac18_section_map(Ac18FileBuilder& builder, ByteCursor& output) {
  const auto& magic = ac18_magic_sequence();
  const auto n = static_cast<std::uint32_t>(builder.pages.size());

  std::vector<std::uint8_t> section_map;
  const auto section_count = static_cast<std::uint32_t>(builder.sections.size());
  put_u32(section_map, section_count);
  put_u32(section_map, 2);
  put_u32(section_map, 0x7400);
  put_u32(section_map, 0);
  put_u32(section_map, section_count);
  for (const Ac18SectionDescriptor& section : builder.sections) {
    put_u64(section_map, section.data_size);
    put_u32(section_map, section.page_count);
    put_u32(section_map, static_cast<std::uint32_t>(section.page_size));
    put_u32(section_map, 1);
    put_u32(section_map, section.compression);
    put_u32(section_map, section.section_id);
    put_u32(section_map, section.encrypted);
    std::array<std::uint8_t, 64> name{};
    // Names longer than 64 bytes are cut and shorter ones filled with zeros; one of exactly 64 has
    // no terminator.
    std::copy_n(section.name.begin(), std::min<std::size_t>(64, section.name.size()), name.begin());
    section_map.insert(section_map.end(), name.begin(), name.end());
    for (const Ac18PageRecord& page : section.pages) {
      put_u32(section_map, page.page_id);
      put_u32(section_map, static_cast<std::uint32_t>(page.compressed_size));
      put_u64(section_map, page.start);
    }
  }
  const std::uint64_t section_map_position = output.position;
  write_ac18_system_page(builder, output, kAc18SectionMapType, section_map);
  output.write(std::span(magic).first(static_cast<std::size_t>(padding_to_32(output.position - section_map_position))));
  Ac18PageRecord section_record;
  section_record.position = section_map_position;
  section_record.size_on_disk = output.position - section_map_position;
  section_record.page_id = n + 1;
  builder.pages.push_back(section_record);

  Ac18PageRecord map_record;
  map_record.position = output.position;
  map_record.page_id = n + 2;
  // The map lists itself, so its size is worked out from the entry count, 8 bytes each, before the
  // map is built: three data pages give 40 bytes, rounded to 64.
  map_record.size_on_disk = (8 * (std::uint64_t{n} + 2) + 31) / 32 * 32;
  builder.pages.push_back(map_record);
  std::vector<std::uint8_t> page_map;
  page_map.reserve(8 * builder.pages.size());
  for (const Ac18PageRecord& page : builder.pages) {
    put_u32(page_map, page.page_id);
    put_u32(page_map, static_cast<std::uint32_t>(page.size_on_disk));
  }
  write_ac18_system_page(builder, output, kAc18PageMapType, page_map);

  // write_ac18_file_header_data reads these four values, so they must be set before the call
  // below.
  builder.data_page_count = n;
  builder.page_map_position = map_record.position;
  builder.page_map_size = map_record.size_on_disk;
  builder.file_length = output.position;

  std::array<std::uint8_t, 108> header_data = write_ac18_file_header_data(builder);
  for (std::size_t i = 0; i < header_data.size(); ++i) header_data[i] ^= magic[i];

  std::vector<std::uint8_t> header;
  header.reserve(0x100);
  const std::string_view release = dwg_version_name(builder.release);
  header.insert(header.end(), release.begin(), release.end());
  header.insert(header.end(), 5, 0);
  header.push_back(builder.maintenance_version);
  header.push_back(0x03);
  put_u32(header, section_address(builder, "AcDb:Preview"));
  header.push_back(0x21);
  header.push_back(builder.maintenance_version);
  put_u16(header, builder.code_page);
  header.insert(header.end(), 3, 0);
  put_u32(header, 0);
  put_u32(header, 0);
  put_u32(header, section_address(builder, "AcDb:SummaryInfo"));
  put_u32(header, 0);
  put_u32(header, 0x80);
  put_u32(header, section_address(builder, "AcDb:AppInfo"));
  header.insert(header.end(), 80, 0);
  header.insert(header.end(), header_data.begin(), header_data.end());
  // With a six-character release name the plain fields end at 0x80 and the masked data at 0xEC, so
  // these 20 bytes complete the 0x100 reserved; a longer header would overwrite the first page.
  header.insert(header.end(), magic.begin() + 236, magic.end());

  const std::uint64_t end = output.position;
  output.position = 0;
  output.write(header);
  output.position = end;
  return {};
}

}  // namespace kestrand
