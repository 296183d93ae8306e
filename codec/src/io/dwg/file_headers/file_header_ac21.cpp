/*
 * Encodes sections into pages and then closes the file around them. A data section is cut, encoded
 * in parallel and appended in order, leaving a section record and page list entries in the
 * builder. write_ac21_file_structure comes last: it writes the section map twice, then the page
 * map twice, collects their sizes, checks and positions in the metadata, and writes the coded
 * metadata block at 0x80 and again at the end. The first 0x480 bytes must be left free before the
 * first page, because the plain prefix and that 1024-byte block are written over them.
 */
#include "io/dwg/file_headers/file_header_ac21.h"

#include <fmt/format.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/task_arena.h>

#include <algorithm>
#include <bit>
#include <cstdio>

#include "core/le_bytes.h"
#include "document/section_properties.h"
#include "io/dwg/compressor_ac21/compressor_ac21.h"
#include "io/dwg/crc/ac21_checks.h"
#include "io/dwg/dwg_file_structure.h"
#include "io/dwg/version_info.h"

namespace kestrand {

namespace {

std::uint64_t round_up_32(std::uint64_t n) { return (n + 31) / 32 * 32; }

// Only the low five bits of y count, so the 64-bit value turns by at most 31 places.
std::uint64_t rotate_by(std::uint64_t v, std::uint64_t y) { return std::rotl(v, static_cast<int>(y & 31)); }

std::vector<std::uint8_t> words_to_bytes(const std::array<std::uint64_t, 8>& words) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(64);
  for (const std::uint64_t w : words) put_u64(bytes, w);
  return bytes;
}

// The position of the first page of the named section, cut to 32 bits.
std::uint32_t ac21_section_address(const Ac21FileBuilder& builder, std::string_view name) {
  // A section record holds page ids but no positions, so the position comes from the page list.
  // The first section of that name with a listed first page wins, and 0 stands for none.
  for (const Ac21SectionRecord& section : builder.sections) {
    if (section.name != name || section.pages.empty()) continue;
    const std::uint64_t id = section.pages.front().page_id;
    for (const Ac21PageListEntry& page : builder.pages) {
      if (page.page_id == id) return static_cast<std::uint32_t>(page.position);
    }
  }
  return 0;
}

void zero_fill_to(ByteCursor& output, std::uint64_t end) {
  if (end > output.position) output.write(std::vector<std::uint8_t>(static_cast<std::size_t>(end - output.position), 0));
}

std::size_t ac21_worker_count() {
  const int threads = oneapi::tbb::this_task_arena::max_concurrency();
  return threads > 0 ? static_cast<std::size_t>(threads) : 1;
}

// One pass of the header: the random fields, the check words and the coded
// block written at 0x80 and at `end`.
void write_header_pass(Ac21Metadata& metadata, ByteCursor& output, std::uint64_t end, std::uint64_t crc_seed) {
  // Restarting from seed 0 gives both passes the same random values. Each value depends on the
  // order of the draws, down to the key drawn in encode_ac21_file_header, so a draw added or moved
  // changes those that follow.
  Ac21Random generator(0);
  metadata.set_field(0xE0, generator.next_u64_with_seed(crc_seed));
  metadata.set_field(0x20, generator.next_u64_with_seed(crc_seed));
  const std::uint64_t t = generator.next_u64();
  const std::uint64_t u = generator.next_u64();
  const std::uint64_t x = generator.next_u64_with_seed(crc_seed);
  std::array<std::uint64_t, 8> w{};
  w[0] = rotate_by(t, u);
  w[1] = rotate_by(w[0], w[0]);
  w[2] = rotate_by(u, w[1]);
  w[3] = rotate_by(w[2], w[2]);
  w[4] = rotate_by(t, w[3]);
  w[5] = rotate_by(w[4], w[4]);
  w[6] = rotate_by(w[5], w[5]);
  w[7] = rotate_by(w[6], w[6]);
  // The check word l is mixed into the second chain, so it has to be finished before z; r then
  // covers z with the reflected CRC.
  const std::uint64_t l = crc64_update(u, words_to_bytes(w));
  std::array<std::uint64_t, 8> z{};
  z[0] = rotate_by(t, u);
  z[1] = rotate_by(l, z[0]);
  z[2] = rotate_by(u, z[1]);
  z[3] = rotate_by(l, z[2]);
  z[4] = rotate_by(t, z[3]);
  z[5] = rotate_by(l, z[4]);
  z[6] = rotate_by(u, z[5]);
  z[7] = rotate_by(z[6], z[6]);
  const std::uint64_t r = crc64_update_reflected(t, words_to_bytes(z));
  metadata.set_field(0xF8, generator.next_u64_with_seed(crc_seed));
  // The metadata check is taken with its own field zeroed and after the other fields are set. On
  // the second pass the field still holds the first pass's value, hence the reset.
  metadata.set_field(0x108, 0);
  metadata.set_field(0x108, metadata_crc64(metadata.to_bytes()));
  const std::vector<std::uint8_t> block = encode_ac21_file_header(metadata, generator, {l, r, t, u, x});
  output.position = 0x80;
  output.write(block);
  output.position = end;
  output.write(block);
}

}  // namespace

CadResult<void> write_ac21_data_section(Ac21FileBuilder& builder, ByteCursor& output, std::string_view name,
                                        std::span<const std::uint8_t> data) {
  const bool perf = perf_enabled();
  const std::uint64_t clock = perf ? monotonic_ns() : 0;
  const auto hash = ac21_section_hash(name);
  if (!hash) return CadError::invalid_format(fmt::format("Unknown AC21 section: {}", name));
  Ac21SectionRecord section;
  section.name = std::string(name);
  section.hash = *hash;
  section.encoding = ac21_section_encoding(name).value_or(1);
  section.page_size = ac21_section_page_size(name).value_or(0xF800);
  // The preview is kept in one page.
  if (name == "AcDb:Preview") section.page_size = std::max<std::uint64_t>(section.page_size, round_up_32(data.size()));
  section.data_size = data.size();

  const std::uint64_t page_size = section.page_size;
  // Rounds up, so empty data gives a section without pages, and 0x1F001 bytes at 0xF800 a page
  // give three. A zero-filled tail is written like other data.
  const std::uint64_t page_total = (data.size() + page_size - 1) / page_size;
  const std::size_t batch = 2 * ac21_worker_count();
  std::vector<Ac21EncodedPage> encoded;
  for (std::uint64_t first = 0; first < page_total; first += batch) {
    const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(batch, page_total - first));
    encoded.assign(count, {});
    // Each task writes only its own slot of a vector already at full size and touches neither the
    // output nor the ids, so the results do not depend on scheduling.
    oneapi::tbb::parallel_for(std::size_t{0}, count, [&](std::size_t i) {
      const std::uint64_t start = (first + i) * page_size;
      const std::uint64_t length = std::min<std::uint64_t>(page_size, data.size() - start);
      encoded[i] = encode_ac21_page_chunk(data.subspan(static_cast<std::size_t>(start), static_cast<std::size_t>(length)),
                                          section.encoding, builder.store_uncompressed);
    });
    for (std::size_t i = 0; i < count; ++i) {
      const Ac21EncodedPage& page = encoded[i];
      // Ids and positions are given out in this sequential loop, so they follow the order of the
      // data however the tasks finished.
      const std::uint64_t id = builder.next_page_id++;
      const std::uint64_t position = output.position;
      output.write(page.bytes);
      // Zeros bring the page to a multiple of 32 bytes. The page list holds that rounded size,
      // while the section's entry keeps the encoder's original and stored sizes.
      zero_fill_to(output, position + round_up_32(page.bytes.size()));
      builder.pages.push_back({id, round_up_32(page.bytes.size()), position});
      section.pages.push_back({(first + i) * page_size, page_size, id, page.original_size, page.stored_size,
                               page.checksum, page.crc});
    }
  }
  const std::size_t page_count = section.pages.size();
  const std::uint64_t encoding = section.encoding;
  builder.sections.push_back(std::move(section));
  if (perf) {
    std::fprintf(stderr, "[perf] dwg-write-section name=%.*s format=ac21 time=%.1fms bytes=%zu pages=%zu encoding=%llu\n",
                 static_cast<int>(name.size()), name.data(), elapsed_ms(clock), data.size(), page_count,
                 static_cast<unsigned long long>(encoding));
  }
  return {};
}

std::vector<std::uint8_t> build_ac21_section_map(const Ac21FileBuilder& builder) {
  static constexpr std::string_view kMapOrder[] = {
      "AcDb:Security",    "AcDb:FileDepList", "AcDb:VBAProject",  "AcDb:AppInfo", "AcDb:Preview",
      "AcDb:SummaryInfo", "AcDb:RevHistory",  "AcDb:AcDbObjects", "AcDb:ObjFreeSpace", "AcDb:Template",
      "AcDb:Handles",     "AcDb:Classes",     "AcDb:AuxHeader",   "AcDb:Header"};
  auto rank = [](const std::string& name) {
    // A name not in the list ranks 14, past the listed ones; the stable sort keeps such sections
    // in the order they were written.
    const auto it = std::find(std::begin(kMapOrder), std::end(kMapOrder), name);
    return static_cast<std::size_t>(it - std::begin(kMapOrder));
  };
  std::vector<const Ac21SectionRecord*> ordered;
  for (const Ac21SectionRecord& section : builder.sections) ordered.push_back(&section);
  std::stable_sort(ordered.begin(), ordered.end(),
                   [&](const Ac21SectionRecord* a, const Ac21SectionRecord* b) { return rank(a->name) < rank(b->name); });
  std::vector<std::uint8_t> map;
  for (const Ac21SectionRecord* section : ordered) {
    put_u64(map, section->data_size);
    put_u64(map, section->page_size);
    put_u64(map, section->encryption);
    put_u64(map, section->hash);
    // Length in bytes with the two-byte terminator: the 11 characters of AcDb:Header give 24. An
    // empty name has length 0 and no terminator.
    put_u64(map, section->name.empty() ? 0 : 2 * section->name.size() + 2);
    put_u64(map, 0);
    put_u64(map, section->encoding);
    put_u64(map, section->pages.size());
    if (!section->name.empty()) {
      // Section names are ASCII: one UTF-16 unit per byte.
      for (const char c : section->name) {
        map.push_back(static_cast<std::uint8_t>(c));
        map.push_back(0);
      }
      map.push_back(0);
      map.push_back(0);
    }
    for (const Ac21PageEntry& page : section->pages) {
      for (const std::uint64_t v : {page.offset, page.size, page.page_id, page.uncompressed_size, page.stored_size,
                                    page.checksum, page.crc}) {
        put_u64(map, v);
      }
    }
  }
  return map;
}

std::uint64_t ac21_system_page_size(std::uint64_t payload_length) {
  // The payload is rounded up to 16 bytes, doubled and split into 239-byte blocks that grow to
  // 255. For 1000 bytes: 1008, 2016, nine blocks, 2295, and 2304 after rounding to 32.
  const std::uint64_t size = (2 * ((payload_length + 15) / 16 * 16) + 238) / 239 * 255;
  return size < 1024 ? 1024 : round_up_32(size);
}

std::uint64_t ac21_page_map_page_size(std::uint64_t entries) {
  // The same formula for a map of 16 * entries + 48 bytes, the length build_ac21_page_map
  // produces; entries leaves out the two page maps. Up to 26 entries, four blocks of 255 bytes are
  // enough; 27 need five, giving 1280.
  if (entries < 27) return 1024;
  return round_up_32((32 * entries + 334) / 239 * 255);
}

Ac21SystemPageResult write_ac21_page_map_page(Ac21FileBuilder& builder, ByteCursor& output,
                                              std::span<const std::uint8_t> payload, std::uint64_t position,
                                              std::uint64_t page_id, std::uint64_t page_size) {
  Ac21SystemPageResult result{page_id, position, encode_ac21_system_page(builder.crc_seed, payload, page_size)};
  output.position = position;
  output.write(result.page.bytes);
  // Fills up to page_size, or to the rounded encoded length if that is greater, so the output
  // position afterwards is where the next page starts.
  zero_fill_to(output, position + std::max(page_size, round_up_32(result.page.bytes.size())));
  return result;
}

Ac21SystemPageResult write_ac21_section_map_page(Ac21FileBuilder& builder, ByteCursor& output,
                                                 std::span<const std::uint8_t> payload) {
  const std::uint64_t id = builder.next_page_id++;
  const std::uint64_t page_size = ac21_system_page_size(payload.size());
  const std::uint64_t position = output.position;
  Ac21SystemPageResult result = write_ac21_page_map_page(builder, output, payload, position, id, page_size);
  builder.pages.push_back({id, output.position - position, position});
  return result;
}

std::vector<std::uint8_t> build_ac21_page_map(const Ac21FileBuilder& builder, std::uint64_t first_id,
                                              std::uint64_t second_id, std::uint64_t page_size) {
  std::vector<std::uint8_t> map;
  map.reserve(16 * builder.pages.size() + 48);
  for (const Ac21PageListEntry& page : builder.pages) {
    put_u64(map, page.size);
    put_u64(map, page.page_id);
  }
  // The page maps are not in builder.pages but must list themselves too, so their ids and common
  // size are passed in before either is written. Sixteen zero bytes close the map.
  put_u64(map, page_size);
  put_u64(map, first_id);
  put_u64(map, page_size);
  put_u64(map, second_id);
  map.resize(map.size() + 16, 0);
  return map;
}

void write_ac21_header_prefix(const Ac21FileBuilder& builder, ByteCursor& output) {
  // With a six-character release name the fields come to 0x80 bytes, ending where the coded header
  // block begins. Addresses are 0 for absent sections and need the page list complete.
  std::vector<std::uint8_t> prefix;
  prefix.reserve(0x80);
  const std::string_view release = dwg_version_name(builder.release);
  prefix.insert(prefix.end(), release.begin(), release.end());
  prefix.insert(prefix.end(), 5, 0);
  prefix.push_back(0x19);
  prefix.push_back(0x03);
  put_u32(prefix, ac21_section_address(builder, "AcDb:Preview"));
  prefix.push_back(0x1B);
  prefix.push_back(0x19);
  prefix.push_back(30);
  prefix.push_back(0);
  prefix.insert(prefix.end(), 3, 0);
  put_u32(prefix, 0);
  put_u32(prefix, 0);
  put_u32(prefix, ac21_section_address(builder, "AcDb:SummaryInfo"));
  put_u32(prefix, ac21_section_address(builder, "AcDb:VBAProject"));
  put_u32(prefix, 0x80);
  put_u32(prefix, ac21_section_address(builder, "AcDb:AppInfo"));
  prefix.insert(prefix.end(), 80, 0);
  const std::uint64_t end = output.position;
  output.position = 0;
  output.write(prefix);
  output.position = end;
}

std::vector<std::uint8_t> encode_ac21_file_header(const Ac21Metadata& metadata, Ac21Random& generator,
                                                  const std::array<std::uint64_t, 5>& trailer) {
  const std::vector<std::uint8_t> raw = metadata.to_bytes();
  const std::vector<std::uint8_t> compressed = compress_ac21(raw);
  // Compression is used only when it saves bytes; otherwise the raw form goes in and the negative
  // length -0x110 marks it.
  const bool use_compressed = compressed.size() < raw.size();
  const std::vector<std::uint8_t>& stored = use_compressed ? compressed : raw;
  const std::int32_t length = use_compressed ? static_cast<std::int32_t>(compressed.size()) : -0x110;

  const std::uint64_t key = generator.next_u64();
  std::vector<std::uint8_t> key_bytes;
  put_u64(key_bytes, key);
  put_u64(key_bytes, rotate_by(key, key));
  const std::uint64_t key_crc = crc64_update(~0x4211F0F5FFA5216Cull, key_bytes);
  const std::uint64_t n = static_cast<std::uint32_t>(stored.size());
  const std::uint64_t init_b = n * 0xFFFCBBF8560397F6ull + 0xFFD960BEE1D87185ull;
  const std::uint64_t data_crc = crc64_update(~init_b, stored);

  std::vector<std::uint8_t> block;
  put_u64(block, key_crc);
  put_u64(block, key);
  put_u64(block, data_crc);
  put_u32(block, static_cast<std::uint32_t>(length));
  put_u32(block, 0);
  block.insert(block.end(), stored.begin(), stored.end());
  // A block is 32 bytes of head plus the stored bytes, filled to a multiple of 8: 201 stored bytes
  // make 233, then 240. The data CRC above leaves this filler out.
  if (block.size() % 8 != 0) {
    const std::size_t at = block.size();
    block.resize((at + 7) / 8 * 8);
    generator.fill_bytes(std::span(block).subspan(at));
  }
  std::vector<std::uint8_t> buffer(717);
  // The block is repeated as often as it fits in 717 bytes, which is three times 239: a 240-byte
  // block goes in twice and leaves 237 bytes for filler.
  const std::size_t copies = buffer.size() / block.size();
  for (std::size_t i = 0; i < copies; ++i) std::copy(block.begin(), block.end(), buffer.begin() + i * block.size());
  // The fills in this function stay under 512 bytes, so each starts again from the same saved
  // words and draws nothing from the state.
  generator.fill_bytes(std::span(buffer).subspan(copies * block.size()));

  std::vector<std::uint8_t> out(1024);
  // Three 239-byte blocks become 765 bytes; 219 filler bytes then reach offset 984, and the five
  // trailer words take the last 40 of the 1024.
  reed_solomon_interleave(buffer, std::span(out).first(765), 3, 239, 0x169);
  generator.fill_bytes(std::span(out).subspan(765, 219));
  std::vector<std::uint8_t> tail;
  for (const std::uint64_t v : trailer) put_u64(tail, v);
  std::copy(tail.begin(), tail.end(), out.begin() + 984);
  return out;
}

CadResult<void> write_ac21_file_structure(Ac21FileBuilder& builder, ByteCursor& output) {
  builder.crc_seed = 0;
  const std::vector<std::uint8_t> section_map = build_ac21_section_map(builder);
  const Ac21SystemPageResult first_section_map = write_ac21_section_map_page(builder, output, section_map);
  const Ac21SystemPageResult second_section_map = write_ac21_section_map_page(builder, output, section_map);

  // Both ids are reserved now because each copy of the page map lists the two of them. The section
  // maps are already in builder.pages, so the size below counts them.
  const std::uint64_t h = builder.next_page_id;
  builder.next_page_id += 2;
  const std::uint64_t page_map_size = ac21_page_map_page_size(builder.pages.size());
  const std::vector<std::uint8_t> page_map = build_ac21_page_map(builder, h, h + 1, page_map_size);
  const Ac21SystemPageResult first_page_map =
      write_ac21_page_map_page(builder, output, page_map, output.position, h, page_map_size);
  const Ac21SystemPageResult second_page_map =
      write_ac21_page_map_page(builder, output, page_map, output.position, h + 1, page_map_size);

  Ac21Metadata metadata;
  metadata.set_field(0x00, 0x70);
  metadata.set_field(0x08, 0);
  metadata.set_field(0x10, first_page_map.page.stored_crc);
  metadata.set_field(0x18, first_page_map.page.repeat_count);
  metadata.set_field(0x28, second_page_map.position - kAc21PageBase);
  metadata.set_field(0x30, h + 1);
  metadata.set_field(0x38, first_page_map.position - kAc21PageBase);
  metadata.set_field(0x40, h);
  metadata.set_field(0x48, 0);
  metadata.set_field(0x50, first_page_map.page.stored_size);
  metadata.set_field(0x58, first_page_map.page.uncompressed_size);
  // The two page maps are not in builder.pages, hence the 2; the field after it takes the highest
  // id, h + 1.
  metadata.set_field(0x60, builder.pages.size() + 2);
  metadata.set_field(0x68, builder.next_page_id - 1);
  metadata.set_field(0x70, 0x20);
  metadata.set_field(0x78, 0x40);
  metadata.set_field(0x80, first_page_map.page.uncompressed_crc);
  metadata.set_field(0x88, 0xF800);
  metadata.set_field(0x90, 4);
  metadata.set_field(0x98, 1);
  metadata.set_field(0xA0, builder.sections.size() + 1);
  metadata.set_field(0xA8, first_section_map.page.uncompressed_crc);
  metadata.set_field(0xB0, first_section_map.page.stored_size);
  metadata.set_field(0xB8, second_section_map.page_id);
  metadata.set_field(0xC0, first_section_map.page_id);
  metadata.set_field(0xC8, first_section_map.page.uncompressed_size);
  metadata.set_field(0xD0, first_section_map.page.stored_crc);
  metadata.set_field(0xD8, first_section_map.page.repeat_count);
  metadata.set_field(0xE8, 0x60100);
  metadata.set_field(0xF0, builder.crc_seed);
  metadata.set_field(0x100, 0);

  const std::uint64_t end = output.position;
  write_header_pass(metadata, output, end, builder.crc_seed);
  // The second header copy adds 0x400 bytes after end, which gives the file length. The second
  // pass writes over the same ranges at 0x80 and end, so only its blocks remain.
  metadata.set_field(0x08, end + 0x400);
  metadata.set_field(0x48, end - kAc21PageBase);
  write_header_pass(metadata, output, end, builder.crc_seed);
  write_ac21_header_prefix(builder, output);
  output.position = output.bytes.size();
  return {};
}

}  // namespace kestrand
