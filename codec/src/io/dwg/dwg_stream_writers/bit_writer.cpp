/*
 * Packs numbers, handles, texts and colours into a byte vector, filling each byte from its top bit
 * down. A partly filled byte is kept outside the vector: pending_ holds its bits left-aligned with
 * the unused low bits zero, bits_used_ says how many are taken (0 to 7), and cursor_ is the index
 * of the byte they belong to. The typed writers mostly emit a short code and then a payload,
 * through the bit and raw writers, and several pick their layout by version_class_. While
 * bits_used_ is not zero, bytes_ alone is incomplete.
 */
#include "io/dwg/dwg_stream_writers/bit_writer.h"

#include <algorithm>
#include <bit>
#include <string>

#include "vorn/base/utf8.h"

namespace kestrand {

namespace {

// Zero needs no bytes at all, which lets callers store it as a bare count: 0 gives 0, 0xFF gives 1
// and 0x1FF gives 2.
unsigned significant_bytes(std::uint64_t value) {
  unsigned n = 0;
  while (value != 0) {
    ++n;
    value >>= 8;
  }
  return n;
}

}  // namespace

BitWriter::BitWriter(DwgVersion version, CodePage code_page)
    : BitWriter(dwg_version_class(version), version, code_page) {}

BitWriter::BitWriter(DwgVersionClass version_class, DwgVersion version, CodePage code_page)
    : code_page_(code_page), version_class_(version_class), version_(version) {
  // No mark position is kept beside the cursor: nothing would read one.
  bytes_.reserve(4096);
}

// clear() keeps the allocation, so a writer that is reset and filled again does not have to grow
// its buffer from nothing.
void BitWriter::reset() {
  bytes_.clear();
  cursor_ = 0;
  bits_used_ = 0;
  pending_ = 0;
}

// Leaves cursor_ where it is. The cursor may stand past the end of the data, in which case the gap
// is filled with zeros before the byte is appended.
void BitWriter::put_byte_at_cursor(std::uint8_t value) {
  if (cursor_ < bytes_.size()) {
    bytes_[cursor_] = value;
  } else {
    bytes_.resize(cursor_, 0);
    bytes_.push_back(value);
  }
}

void BitWriter::write_2bits(std::uint8_t code) {
  code &= 3;
  // Up to five used bits leave room for both new ones, e.g. with 4 used the code is shifted left
  // by 2. With 6 or 7 used the two bits go singly, since at 7 they fall into different bytes.
  if (bits_used_ <= 5) {
    pending_ = static_cast<std::uint8_t>(pending_ | (code << (6 - bits_used_)));
    bits_used_ = static_cast<std::uint8_t>(bits_used_ + 2);
    if (bits_used_ == 8) {
      put_byte(pending_);
      bits_used_ = 0;
      pending_ = 0;
    }
    return;
  }
  write_bit((code & 2) != 0);
  write_bit((code & 1) != 0);
}

// Takes a bulk path when appending at the end of the buffer. With data already at the cursor it
// goes byte by byte instead, as the bytes there must be replaced and not pushed along.
void BitWriter::write_raw_bytes(std::span<const std::uint8_t> bytes) {
  if (cursor_ == bytes_.size()) {
    if (bits_used_ == 0) {
      bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
      cursor_ += bytes.size();
      return;
    }
    // Each output byte is the pending bits and the top of the next input
    // byte; the rest of that byte becomes the pending bits.
    const std::size_t at = bytes_.size();
    bytes_.resize(at + bytes.size());
    std::uint8_t* out = bytes_.data() + at;
    // With 3 bits pending as 0xA0, an input byte 0xFF gives the output 0xA0 | 0x1F = 0xBF and
    // leaves 0xE0 pending.
    const unsigned shift = bits_used_;
    std::uint8_t pending = pending_;
    for (const std::uint8_t b : bytes) {
      *out++ = static_cast<std::uint8_t>(pending | (b >> shift));
      pending = static_cast<std::uint8_t>(b << (8 - shift));
    }
    // bits_used_ stays as it was: whole bytes went in, so the same number of bits is left over.
    pending_ = pending;
    cursor_ += bytes.size();
    return;
  }
  for (const std::uint8_t b : bytes) write_raw_char(b);
}

// Takes the bits of each byte from the top down. A bit_count beyond the input is padded with zero
// bits; the size test must come first, as it guards the index.
void BitWriter::write_bits_from_bytes(std::span<const std::uint8_t> bytes, std::uint64_t bit_count) {
  for (std::uint64_t i = 0; i < bit_count; ++i) {
    write_bit(i / 8 < bytes.size() && (bytes[i / 8] & (0x80u >> (i % 8))) != 0);
  }
}

// The raw numbers are stored low byte first and need no byte alignment, because write_raw_bytes
// shifts them behind pending bits.
void BitWriter::write_raw_short(std::int16_t value) {
  const auto v = static_cast<std::uint16_t>(value);
  const std::uint8_t b[2] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)};
  write_raw_bytes(b);
}

void BitWriter::write_raw_long(std::int32_t value) {
  const auto v = static_cast<std::uint32_t>(value);
  const std::uint8_t b[4] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                             static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
  write_raw_bytes(b);
}

void BitWriter::write_raw_double(double value) {
  const auto v = std::bit_cast<std::uint64_t>(value);
  std::uint8_t b[8];
  for (int i = 0; i < 8; ++i) b[i] = static_cast<std::uint8_t>(v >> (8 * i));
  write_raw_bytes(b);
}

void BitWriter::write_2rd(double x, double y) {
  write_raw_double(x);
  write_raw_double(y);
}

void BitWriter::write_bit_short(std::int16_t value) {
  // Comparing as unsigned keeps negative values out of the one-byte form: -1 becomes 0xFFFF and is
  // written in full, while 255 takes code 1 and one byte.
  const auto v = static_cast<std::uint16_t>(value);
  if (v == 0) {
    write_2bits(2);
  } else if (v == 256) {
    write_2bits(3);
  } else if (v <= 255) {
    write_2bits(1);
    write_raw_char(static_cast<std::uint8_t>(v));
  } else {
    write_2bits(0);
    write_raw_short(value);
  }
}

// Same scheme as write_bit_short, but without a code for 256, so 256 costs the full four bytes
// here.
void BitWriter::write_bit_long(std::int32_t value) {
  const auto v = static_cast<std::uint32_t>(value);
  if (v == 0) {
    write_2bits(2);
  } else if (v <= 255) {
    write_2bits(1);
    write_raw_char(static_cast<std::uint8_t>(v));
  } else {
    write_2bits(0);
    write_raw_long(value);
  }
}

void BitWriter::write_bit_long_long(std::uint64_t value) {
  // The count has three bits, so at most seven bytes follow; a value needing
  // eight keeps its low seven rather than desynchronising the stream.
  const unsigned n = std::min(significant_bytes(value), 7u);
  write_bit((n & 4) != 0);
  write_bit((n & 2) != 0);
  write_bit((n & 1) != 0);
  for (unsigned i = 0; i < n; ++i) write_raw_char(static_cast<std::uint8_t>(value >> (8 * i)));
}

// The comparison is by value, so -0.0 also takes the short code for zero. A NaN equals neither
// constant and is written in full.
void BitWriter::write_bit_double(double value) {
  if (value == 0.0) {
    write_2bits(2);
  } else if (value == 1.0) {
    write_2bits(1);
  } else {
    write_2bits(0);
    write_raw_double(value);
  }
}

void BitWriter::write_2bd(double x, double y) {
  write_bit_double(x);
  write_bit_double(y);
}

void BitWriter::write_bd_point(double x, double y, double z) {
  write_bit_double(x);
  write_bit_double(y);
  write_bit_double(z);
}

// Stores only the part of the value whose bytes differ from the default, so a reader must hold the
// same default to rebuild it. For 1.03125 (0x3FF08000...) against 1.0 (0x3FF00000...) the top two
// bytes agree and byte 5 differs, which gives code 2 and six bytes.
void BitWriter::write_bit_double_with_default(double value, double default_value) {
  if (value == default_value) {
    write_2bits(0);
    return;
  }
  const auto v = std::bit_cast<std::uint64_t>(value);
  const auto d = std::bit_cast<std::uint64_t>(default_value);
  auto byte = [](std::uint64_t bits, int i) { return static_cast<std::uint8_t>(bits >> (8 * i)); };
  if (byte(v, 7) != byte(d, 7) || byte(v, 6) != byte(d, 6)) {
    write_2bits(3);
    write_raw_double(value);
  } else if (byte(v, 5) != byte(d, 5) || byte(v, 4) != byte(d, 4)) {
    write_2bits(2);
    // Bytes 4 and 5 come before bytes 0 to 3 in this form; plain ascending order would give a
    // different value when read.
    const std::uint8_t b[6] = {byte(v, 4), byte(v, 5), byte(v, 0), byte(v, 1), byte(v, 2), byte(v, 3)};
    write_raw_bytes(b);
  } else {
    write_2bits(1);
    const std::uint8_t b[4] = {byte(v, 0), byte(v, 1), byte(v, 2), byte(v, 3)};
    write_raw_bytes(b);
  }
}

// From version class 2 on, one bit stands for the direction (0, 0, 1); any other vector costs a
// zero bit more than the plain point.
void BitWriter::write_bit_extrusion(double x, double y, double z) {
  if (version_class_ <= 1) {
    write_bd_point(x, y, z);
    return;
  }
  if (x == 0.0 && y == 0.0 && z == 1.0) {
    write_bit(true);
    return;
  }
  write_bit(false);
  write_bd_point(x, y, z);
}

void BitWriter::write_bit_thickness(double value) {
  if (version_class_ <= 1) {
    write_bit_double(value);
    return;
  }
  if (value == 0.0) {
    write_bit(true);
    return;
  }
  write_bit(false);
  write_bit_double(value);
}

// Seven bits a byte, lowest group first, with 0x80 set while more follow. 300 becomes 0xAC 0x02,
// and 0 still writes one byte because the test comes after the loop body.
void BitWriter::write_modular_char(std::uint64_t value) {
  do {
    std::uint8_t byte = value & 0x7F;
    value >>= 7;
    if (value != 0) byte |= 0x80;
    write_raw_char(byte);
  } while (value != 0);
}

// The same idea with 15 bits a word: 0x12345 becomes the words 0xA345 and 0x0002.
void BitWriter::write_modular_short(std::uint64_t value) {
  do {
    std::uint16_t word = value & 0x7FFF;
    value >>= 15;
    if (value != 0) word |= 0x8000;
    write_raw_short(static_cast<std::int16_t>(word));
  } while (value != 0);
}

// Highest group first, and the 0x8000 flag sits on every word except the first: 0x12345 becomes
// 0x0002 and then 0xA345.
void BitWriter::write_reversed_modular_short(std::uint64_t value) {
  auto word = [this](std::uint64_t w) { write_raw_short(static_cast<std::int16_t>(static_cast<std::uint16_t>(w))); };
  if (value < 0x8000) {
    word(value);
  } else if (value < 0x40000000) {
    word(value >> 15);
    word((value & 0x7FFF) | 0x8000);
  } else {
    word(value >> 30);
    word(((value >> 15) & 0x7FFF) | 0x8000);
    word((value & 0x7FFF) | 0x8000);
  }
}

void BitWriter::write_object_type(std::uint16_t value) {
  if (version_class_ < 5) {
    write_bit_short(static_cast<std::int16_t>(value));
  } else if (value <= 255) {
    // From class 5 on, types up to 255 and the band 496 to 751 fit one byte. Type 500 is written
    // as code 1 and byte 4; type 300 lies between the bands and takes a full short.
    write_2bits(0);
    write_raw_char(static_cast<std::uint8_t>(value));
  } else if (value >= 496 && value <= 751) {
    write_2bits(1);
    write_raw_char(static_cast<std::uint8_t>(value - 496));
  } else {
    write_2bits(2);
    write_raw_short(static_cast<std::int16_t>(value));
  }
}

// The first byte holds the code in its high half and the byte count in its low half, then the
// handle follows high byte first. Code 5 with handle 0x1A2 gives 0x52 0x01 0xA2; a zero handle
// gives the first byte alone.
void BitWriter::write_handle_reference(std::uint8_t code, std::uint64_t handle) {
  const unsigned n = significant_bytes(handle);
  write_raw_char(static_cast<std::uint8_t>((code << 4) | n));
  for (unsigned i = n; i > 0; --i) write_raw_char(static_cast<std::uint8_t>(handle >> (8 * (i - 1))));
}

// Neighbouring handles take a single byte. Otherwise the distance follows, with 0xA0 for a target
// above and 0xC0 for one below: from 0x100 to 0x90 is 0xC1 0x70. Equal handles give a bare 0xA0.
void BitWriter::write_relative_handle(std::uint64_t reference, std::uint64_t target) {
  if (target == reference + 1) {
    write_raw_char(0x60);
    return;
  }
  if (reference == target + 1) {
    write_raw_char(0x80);
    return;
  }
  const bool below = target < reference;
  const std::uint64_t distance = below ? reference - target : target - reference;
  const unsigned n = significant_bytes(distance);
  write_raw_char(static_cast<std::uint8_t>((below ? 0xC0 : 0xA0) | n));
  for (unsigned i = n; i > 0; --i) write_raw_char(static_cast<std::uint8_t>(distance >> (8 * (i - 1))));
}

void BitWriter::write_variable_text(std::string_view text) {
  if (text.empty()) {
    write_bit_short(0);
    return;
  }
  // The count is in bytes of the code page before class 4 and in UTF-16 units after. It is capped
  // at 32767, the largest value a signed short holds, and the text is cut to match it.
  if (version_class_ < 4) {
    std::vector<std::uint8_t> bytes = encode_code_page_text(text, code_page_);
    if (bytes.size() > 32767) bytes.resize(32767);
    write_bit_short(static_cast<std::int16_t>(bytes.size()));
    write_raw_bytes(bytes);
    return;
  }
  std::u16string units = vorn::utf8_to_u16(text);
  if (units.size() > 32767) units.resize(32767);
  write_bit_short(static_cast<std::int16_t>(units.size()));
  for (const char16_t unit : units) write_raw_short(static_cast<std::int16_t>(unit));
}

void BitWriter::write_appinfo_string(std::string_view text) {
  std::u16string units = vorn::utf8_to_u16(text);
  // The stored count includes the terminating zero, so the cap of 0xFFFE keeps units plus one
  // within 16 bits. An empty text is written as count 1 and a zero unit.
  if (units.size() > 0xFFFE) units.resize(0xFFFE);
  write_raw_short(static_cast<std::int16_t>(units.size() + 1));
  for (const char16_t unit : units) write_raw_short(static_cast<std::int16_t>(unit));
  write_raw_short(0);
}

// The top byte names the kind and the low bytes carry its value: index 7 gives 0xC3000007 and RGB
// 0x112233 gives 0xC2112233. A kind outside the enumeration is treated as ByLayer.
std::uint32_t dwg_color_method_word(CadColor color) {
  switch (color.kind) {
    case CadColor::Kind::ByLayer: return 0xC0000000u;
    case CadColor::Kind::Special: return 0xC8000000u;
    case CadColor::Kind::ByBlock: return 0xC1000000u;
    case CadColor::Kind::Index: return 0xC3000000u + color.index_value();
    case CadColor::Kind::Rgb: return 0xC2000000u | color.rgb24();
  }
  return 0xC0000000u;
}

void BitWriter::write_color_by_version(CadColor color) {
  if (version_class_ <= 2) {
    write_bit_short(cad_color_to_number(color));
  } else {
    write_cmc_color(color);
  }
}

void BitWriter::write_cmc_color(CadColor color) {
  write_bit_short(0);
  write_bit_long(static_cast<std::int32_t>(dwg_color_method_word(color)));
  write_raw_char(0);
}

// The flag bits in the leading short announce what follows: 0x8000 alone a method word, 0x2000 a
// transparency word. They must change together with the writes below. Up to class 2 only the
// number is stored and transparency is dropped.
void BitWriter::write_color(CadColor color, CadTransparency transparency, bool book_reference) {
  const auto number = static_cast<std::uint16_t>(cad_color_to_number(color));
  if (version_class_ <= 2) {
    write_bit_short(static_cast<std::int16_t>(number));
    return;
  }
  const bool has_transparency = transparency.kind != CadTransparency::Kind::ByLayer;
  const std::uint16_t flag = has_transparency ? 0x2000 : 0;
  if (book_reference) {
    write_bit_short(static_cast<std::int16_t>(number | 0xC000 | flag));
  } else if (color.is_rgb()) {
    write_bit_short(static_cast<std::int16_t>(0x8000 | flag));
    write_bit_long(static_cast<std::int32_t>(dwg_color_method_word(color)));
  } else {
    write_bit_short(static_cast<std::int16_t>(number | flag));
  }
  if (has_transparency) {
    // The amount is stored inverted, so an amount of 55 becomes 0x020000C8.
    const std::uint32_t t = transparency.kind == CadTransparency::Kind::Value
                                ? 0x02000000u | (255u - transparency.amount)
                                : 0x01000000u;
    write_bit_long(static_cast<std::int32_t>(t));
  }
}

void BitWriter::merge_pending_into(std::vector<std::uint8_t>& bytes, std::uint64_t cursor) const {
  if (cursor < bytes.size()) {
    // Only the top bits_used_ bits are replaced: with 3 pending, keep is 0x1F and the low five
    // bits of the stored byte survive.
    const auto keep = static_cast<std::uint8_t>(0xFFu >> bits_used_);
    bytes[cursor] = static_cast<std::uint8_t>((bytes[cursor] & keep) | pending_);
  } else {
    bytes.resize(cursor, 0);
    bytes.push_back(pending_);
  }
}

// Aligns to the next byte while preserving the stored bits behind the pending ones, unlike
// store_partial_byte_whole, which skips the merge.
void BitWriter::flush_partial_byte() {
  if (bits_used_ == 0) return;
  merge_pending_into(bytes_, cursor_);
  ++cursor_;
  bits_used_ = 0;
  pending_ = 0;
}

void BitWriter::store_partial_byte_whole() {
  if (bits_used_ == 0) return;
  put_byte(pending_);
  bits_used_ = 0;
  pending_ = 0;
}

void BitWriter::seek_bit(std::uint64_t position) {
  // Pending bits belong to the old position, so they must be stored before cursor_ changes.
  if (bits_used_ != 0) merge_pending_into(bytes_, cursor_);
  cursor_ = position / 8;
  bits_used_ = static_cast<std::uint8_t>(position % 8);
  if (bytes_.size() < cursor_) bytes_.resize(cursor_, 0);
  if (bits_used_ > 0 && cursor_ < bytes_.size()) {
    // Reloads the bits ahead of the new position, so that completing this byte does not clear
    // them. Position 19 means byte 2 with 3 bits used, and the top three bits are kept.
    pending_ = static_cast<std::uint8_t>(bytes_[cursor_] & ~(0xFFu >> bits_used_));
  } else {
    pending_ = 0;
  }
}

// Merges into the copy, so writing can continue afterwards as if nothing had been read out.
std::vector<std::uint8_t> BitWriter::to_bytes() const {
  std::vector<std::uint8_t> copy = bytes_;
  if (bits_used_ != 0) merge_pending_into(copy, cursor_);
  return copy;
}

std::vector<std::uint8_t> BitWriter::into_bytes() && {
  flush_partial_byte();
  return std::move(bytes_);
}

// Takes the storage only into an untouched writer, and only if it is larger than the present
// buffer; its old contents are discarded.
void BitWriter::reuse_buffer(std::vector<std::uint8_t>&& storage) {
  if (cursor_ != 0 || bits_used_ != 0 || !bytes_.empty() || storage.capacity() <= bytes_.capacity()) return;
  storage.clear();
  bytes_ = std::move(storage);
}

// Pending bits are dropped here, not stored: a caller that needs them must flush first. The writer
// is empty and usable again afterwards.
std::vector<std::uint8_t> BitWriter::take_buffer() {
  std::vector<std::uint8_t> out = std::move(bytes_);
  bytes_ = {};
  cursor_ = 0;
  bits_used_ = 0;
  pending_ = 0;
  return out;
}

}  // namespace kestrand
