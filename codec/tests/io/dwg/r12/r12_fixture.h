// Hand-built AC1009 drawings for the reader tests: entity records framed and
// sealed by hand, table records, and a whole file with its header block,
// section sentinels and tables laid out byte by byte. Every byte is written
// here from the file layout, independently of the reader.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace kestrand::r12fixture {

using Bytes = std::vector<std::uint8_t>;

// Bitwise CRC that takes the low bit first, starting from 0xC0C1 instead of zero. An empty range
// therefore returns 0xC0C1. The bytes of a jump to 0x40001000 give 0xDA8D.
inline std::uint16_t crc16(const std::uint8_t* data, std::size_t size) {
  unsigned crc = 0xC0C1;
  for (std::size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0xA001u : crc >> 1;
  }
  return static_cast<std::uint16_t>(crc);
}

inline void u8(Bytes& out, std::uint8_t v) { out.push_back(v); }
// Words go out low byte first on any host, because the bytes are split off by shifting and not
// copied from memory.
inline void u16(Bytes& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
// The cast keeps the two's complement bits, so -2 is stored as FE FF.
inline void i16(Bytes& out, std::int16_t v) { u16(out, static_cast<std::uint16_t>(v)); }
inline void u32(Bytes& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
// Writes the bit pattern of the double, low byte first, so the value survives exactly, without
// rounding through text.
inline void f64(Bytes& out, double v) {
  const auto bits = std::bit_cast<std::uint64_t>(v);
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
}
inline void reals(Bytes& out, std::initializer_list<double> values) {
  for (const double v : values) f64(out, v);
}
// The length word counts the bytes of the view, including NULs inside it. A caller who wants
// stored NULs must pass an explicit size, because a view built from a plain literal stops at the
// first one.
inline void text(Bytes& out, std::string_view value) {
  u16(out, static_cast<std::uint16_t>(value.size()));
  out.insert(out.end(), value.begin(), value.end());
}
// The field always ends up `width` bytes long: a shorter value is padded with zeros, and a longer
// one is cut, since the resize is measured from where the field began.
inline void fixed(Bytes& out, std::string_view value, std::size_t width) {
  out.insert(out.end(), value.begin(), value.end());
  out.resize(out.size() + width - value.size(), 0);
}
// The put functions overwrite bytes that already exist and never grow the buffer, so the range
// must be within it. A CRC covering the changed bytes has to be computed again afterwards.
inline void put16(Bytes& out, std::size_t at, std::uint16_t v) {
  out[at] = static_cast<std::uint8_t>(v);
  out[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
inline void put32(Bytes& out, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
inline void put_f64(Bytes& out, std::size_t at, double v) {
  const auto bits = std::bit_cast<std::uint64_t>(v);
  for (int i = 0; i < 8; ++i) out[at + i] = static_cast<std::uint8_t>(bits >> (8 * i));
}
// The checksum is taken before it is appended, so it covers what the record holds at this point.
// Call this last; bytes added later would lie behind the CRC.
inline void seal(Bytes& record) {
  const std::uint16_t crc = crc16(record.data(), record.size());
  u16(record, crc);
}

// An entity record: the header, then `body` (common fields and type fields),
// with its length and CRC filled in.
inline Bytes entity(std::uint8_t type, std::uint8_t flags, std::int16_t layer, std::uint16_t options,
                    const Bytes& body) {
  Bytes out;
  u8(out, type);
  u8(out, flags);
  // The stored length includes the 8 header bytes and the 2 of the CRC that seal() adds: a body of
  // 48 gives 58. The field has 16 bits, so a body may have at most 65525 bytes.
  u16(out, static_cast<std::uint16_t>(8 + body.size() + 2));
  i16(out, layer);
  u16(out, options);
  out.insert(out.end(), body.begin(), body.end());
  seal(out);
  return out;
}

// The 58-byte LINE of layer 0 from (1, 2, 3) to (4, 5, 6).
inline Bytes line_record() {
  Bytes body;
  reals(body, {1, 2, 3, 4, 5, 6});
  return entity(1, 0, 0, 0, body);
}

// Does not go through entity(), because a JUMP has no layer or options: the target takes their
// place in bytes 4 to 7.
inline Bytes jump_record(std::uint32_t target) {
  Bytes out;
  u8(out, 18);
  u8(out, 0);
  u16(out, 10);
  u32(out, target);
  seal(out);
  return out;
}

// The body is a single address word, which the reader hands back as the slot's sequence_owner.
inline Bytes seqend_record(std::uint32_t owner) {
  Bytes body;
  u32(body, owner);
  return entity(17, 0, 0, 0, body);
}

// Flag bit 7 makes the reader report 66=1, the sign that further records belong to this one. With
// options at 0, the body can stay empty.
inline Bytes polyline_record() { return entity(19, 0x80, 0, 0, {}); }
inline Bytes vertex_record(double x, double y) {
  Bytes body;
  reals(body, {x, y});
  return entity(20, 0, 0, 0, body);
}

// Option bit 2 announces the name. Bit 1, for the external file path that would come before it,
// stays clear, so the name directly follows the base point.
inline Bytes block_record(std::string_view name) {
  Bytes body;
  reals(body, {0, 0});
  text(body, name);
  return entity(12, 0, 0, 0x0004, body);
}
inline Bytes endblk_record() { return entity(13, 0, 0, 0, {}); }

// INSERT of block `index` at (0, 0); `attributes` sets flag bit 7 (group 66).
inline Bytes insert_record(std::int16_t index, bool attributes) {
  Bytes body;
  i16(body, index);
  reals(body, {0, 0});
  return entity(14, attributes ? 0x80 : 0, 0, 0, body);
}

// The three reals are the position and the height. The value is always "v", followed by the tag
// and a zero flags byte; no option bits are set, so nothing more is stored.
inline Bytes attrib_record(std::string_view tag) {
  Bytes body;
  reals(body, {0, 0, 1});
  text(body, "v");
  text(body, tag);
  u8(body, 0);
  return entity(16, 0, 0, 0, body);
}

// Table records as stored: flags, 32-byte name, the kept word, fields, CRC.
inline Bytes table_head(std::string_view name, std::uint8_t flags = 0) {
  Bytes out;
  u8(out, flags);
  fixed(out, name, 32);
  i16(out, -1);
  return out;
}
// Comes to 41 bytes with its CRC. Only the name and the linetype reference vary, so the size is
// the same for each layer, as build() needs.
inline Bytes layer_table_record(std::string_view name, std::int16_t linetype = 32767) {
  Bytes out = table_head(name);
  i16(out, 7);
  i16(out, linetype);
  seal(out);
  return out;
}
// The twelve zero reals fill a block that is always present, which keeps the record at 191 bytes
// whatever the pattern.
inline Bytes ltype_table_record(std::string_view name) {
  Bytes out = table_head(name);
  fixed(out, "Solid line", 48);
  u8(out, 65);
  u8(out, 0);
  f64(out, 0);
  for (int i = 0; i < 12; ++i) f64(out, 0);
  seal(out);
  return out;
}
inline Bytes style_table_record(std::string_view name) {
  Bytes out = table_head(name);
  reals(out, {0, 1, 0});
  u8(out, 0);
  f64(out, 0.2);
  fixed(out, "txt", 64);
  fixed(out, "", 64);
  seal(out);
  return out;
}
// `address_word` is written unchanged, so the caller must supply any high bits it wants along with
// the address.
inline Bytes block_table_record(std::string_view name, std::uint32_t address_word, std::int16_t index) {
  Bytes out = table_head(name);
  u32(out, address_word);
  i16(out, index);
  i16(out, 0);
  seal(out);
  return out;
}

inline const std::array<std::uint8_t, 16> kEntitySentinel = {0xC4, 0x6E, 0x68, 0x54, 0xF8, 0x6E, 0x33, 0x30,
                                                             0x63, 0x3E, 0xC1, 0x85, 0x2A, 0xDC, 0x94, 0x01};
inline const std::array<std::uint8_t, 16> kBlockSentinel = {0x72, 0x2B, 0x7D, 0xEC, 0x3E, 0x8C, 0x88, 0x6C,
                                                            0x7A, 0x72, 0x0A, 0xFD, 0xC8, 0x6C, 0x84, 0x26};
inline const std::array<std::uint8_t, 16> kExtraSentinel = {0xD5, 0xF9, 0xD3, 0xBB, 0x0A, 0xA9, 0x69, 0xA6,
                                                            0xCD, 0x1C, 0x87, 0xC7, 0xEE, 0x80, 0x4B, 0x17};
// Begin sentinels of the tables, in header order.
inline const std::array<std::array<std::uint8_t, 16>, 10> kTableSentinels = {{
    {0xDB, 0xEF, 0xB3, 0xF0, 0xC7, 0x3E, 0x6D, 0xA6, 0xC9, 0xB6, 0x24, 0x5C, 0x4C, 0x6F, 0x32, 0xCB},
    {0x0E, 0xC4, 0x64, 0x6F, 0xBB, 0x1D, 0xD3, 0x8B, 0x00, 0x49, 0xC2, 0xEF, 0x18, 0xEA, 0x6F, 0xFB},
    {0xE2, 0x3E, 0xC1, 0x82, 0x43, 0x9F, 0x61, 0x77, 0x50, 0xAB, 0xC7, 0x66, 0x96, 0x00, 0x06, 0x18},
    {0xAC, 0x90, 0x1A, 0xCA, 0x1C, 0xBD, 0x95, 0x15, 0x16, 0x16, 0x4C, 0x14, 0xCE, 0x18, 0x88, 0xAF},
    {0xC1, 0x3C, 0xAA, 0x56, 0x68, 0xF4, 0xB4, 0x1E, 0x4B, 0x74, 0xF4, 0x08, 0x42, 0x4D, 0xBF, 0xA5},
    {0x60, 0x4A, 0xFA, 0x3D, 0x84, 0x90, 0xCC, 0x5B, 0xEF, 0xE7, 0xD6, 0xA5, 0x7F, 0x1E, 0x61, 0xCD},
    {0xF6, 0xED, 0x44, 0x61, 0x2A, 0xDC, 0xE4, 0x7B, 0x4E, 0xB9, 0x2B, 0xBB, 0x66, 0x60, 0x63, 0x8D},
    {0xE1, 0x25, 0xC2, 0x50, 0x36, 0x68, 0x6C, 0x0C, 0x3B, 0xD3, 0x5D, 0x56, 0xC1, 0x79, 0x1C, 0x3A},
    {0xB4, 0x18, 0x3E, 0x42, 0xC9, 0x9F, 0xFF, 0xE5, 0xB6, 0xE2, 0xCB, 0xB3, 0x75, 0xC3, 0xC3, 0xB0},
    {0xE0, 0xCA, 0x36, 0x7C, 0xCE, 0xE7, 0x58, 0x6F, 0x2B, 0x7D, 0x74, 0x55, 0x05, 0xF1, 0x44, 0x7F},
}};
inline const std::array<std::uint8_t, 16> kVxEndSentinel = {0x1F, 0x35, 0xC9, 0x83, 0x11, 0x8A, 0x79, 0x0D,
                                                            0x48, 0x28, 0x8B, 0xAA, 0xFA, 0x0E, 0xBB, 0x80};

// The end marker of a section is the complement of its begin marker, so one array serves for both:
// C4 becomes 3B. The operator widens the byte to int, and the cast brings it back to 8 bits.
inline void sentinel(Bytes& out, const std::array<std::uint8_t, 16>& bytes, bool complement) {
  for (const std::uint8_t b : bytes) out.push_back(complement ? static_cast<std::uint8_t>(~b) : b);
}

// What goes into a hand-built file.
struct FileContents {
  // 204 selects a header block of 1723 bytes in build(); any other count gives 1725.
  std::uint16_t variable_count = 205;
  std::vector<Bytes> entities{line_record()};
  std::vector<Bytes> blocks;
  std::vector<Bytes> extra;
  // Table records, in header order; the record size comes from the first.
  std::array<std::vector<Bytes>, 10> tables{};
  std::uint16_t code_page = 30;

  // Entity records refer to layers and linetypes by index, so even the default file has entry 0 in
  // both tables. The other eight start out empty.
  FileContents() {
    tables[1] = {layer_table_record("0")};
    tables[3] = {ltype_table_record("CONTINUOUS")};
  }
};

// Start addresses point at the first byte after a begin sentinel. The entity section is closed by
// an end address, the other two are described by sizes, and those sizes are plain, without the
// high bits that build() adds to the words in the header.
struct File {
  Bytes bytes;
  std::size_t header_length = 0;
  std::uint32_t entity_start = 0;
  std::uint32_t entity_end = 0;
  std::uint32_t block_start = 0;
  std::uint32_t block_size = 0;
  std::uint32_t extra_start = 0;
  std::uint32_t extra_size = 0;
  std::array<std::uint32_t, 10> table_starts{};

  // Re-seals the header block after a change to it.
  void reseal() {
    // The CRC directly follows the header block and is not part of it, so header_length is both
    // the number of bytes covered and the position of the checksum.
    const std::uint16_t crc = crc16(bytes.data(), header_length);
    put16(bytes, header_length, crc);
  }
};

// Each locator takes 10 bytes: record size, record count, a zero word and the start address. The
// first five are adjacent, the rest scattered among the variables; the last ends at 1705, within
// the header of either length.
inline constexpr std::size_t kLocatorOffsets[10] = {44, 54, 64, 74, 84, 1007, 1280, 1298, 1314, 1695};

// Header block, CRC, the three sections with their sentinels, the tables
// with theirs (VX closed by its own end sentinel).
inline File build(const FileContents& contents) {
  File file;
  const std::size_t h = contents.variable_count == 204 ? 1723 : 1725;
  file.header_length = h;
  Bytes& out = file.bytes;
  out.assign(h, 0);
  std::memcpy(out.data(), "AC1009", 6);
  out[12] = 1;
  put16(out, 13, 3);
  put16(out, 15, 5);
  put16(out, 17, contents.variable_count);
  put16(out, 1017, contents.code_page);
  // A few header variables with values of their own.
  put_f64(out, 306, 2.5);  // $LTSCALE
  std::memcpy(out.data() + 404, "acad", 4);  // MENU
  put16(out, 795, 256);  // $CECOLOR ByLayer
  // Room for the CRC must exist before anything is appended, since every later address counts it.
  // By default the entities start at 1725 + 2 + 16 = 1743.
  out.resize(h + 2);  // CRC, filled at the end
  sentinel(out, kEntitySentinel, false);
  file.entity_start = static_cast<std::uint32_t>(out.size());
  for (const Bytes& record : contents.entities) out.insert(out.end(), record.begin(), record.end());
  // Taken before the end sentinel is written, so the address is one past the last record; with the
  // single default LINE it is 1743 + 58 = 1801.
  file.entity_end = static_cast<std::uint32_t>(out.size());
  sentinel(out, kEntitySentinel, true);
  sentinel(out, kBlockSentinel, false);
  file.block_start = static_cast<std::uint32_t>(out.size());
  for (const Bytes& record : contents.blocks) out.insert(out.end(), record.begin(), record.end());
  file.block_size = static_cast<std::uint32_t>(out.size()) - file.block_start;
  sentinel(out, kBlockSentinel, true);
  sentinel(out, kExtraSentinel, false);
  file.extra_start = static_cast<std::uint32_t>(out.size());
  for (const Bytes& record : contents.extra) out.insert(out.end(), record.begin(), record.end());
  file.extra_size = static_cast<std::uint32_t>(out.size()) - file.extra_start;
  sentinel(out, kExtraSentinel, true);
  for (std::size_t t = 0; t < 10; ++t) {
    sentinel(out, kTableSentinels[t], false);
    file.table_starts[t] = static_cast<std::uint32_t>(out.size());
    for (const Bytes& record : contents.tables[t]) out.insert(out.end(), record.begin(), record.end());
    if (t == 9) {
      sentinel(out, kVxEndSentinel, false);
    } else {
      sentinel(out, kTableSentinels[t], true);
    }
  }
  out.resize(out.size() + 170, 0);  // the trailer, which the reader does not read
  put32(out, 20, file.entity_start);
  put32(out, 24, file.entity_end);
  put32(out, 28, file.block_start);
  // The size words carry a high bit on top of the size, 0x40000000 here and 0x80000000 for the
  // extra section, so even an empty section does not store zero.
  put32(out, 32, file.block_size | 0x40000000u);
  put32(out, 36, file.extra_start);
  put32(out, 40, file.extra_size | 0x80000000u);
  for (std::size_t t = 0; t < 10; ++t) {
    const std::size_t at = kLocatorOffsets[t];
    const auto& records = contents.tables[t];
    // One size stands for the whole table, so the records of a table must all be as long as its
    // first. An empty table stores 0 for size and count but still has a start address and both
    // sentinels.
    put16(out, at, records.empty() ? 0 : static_cast<std::uint16_t>(records.front().size()));
    put16(out, at + 2, static_cast<std::uint16_t>(records.size()));
    put16(out, at + 4, 0);
    put32(out, at + 6, file.table_starts[t]);
  }
  // Must come last: the locators and section addresses lie under the header checksum.
  file.reseal();
  return file;
}

}  // namespace kestrand::r12fixture
