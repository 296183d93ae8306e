// BitWriter: the bit-level writer of DWG data for releases R13 and later. Bits
// go most significant first into a growing byte buffer through a cursor that can
// seek back, so a field reserved earlier (a size, a bit count) can be patched in
// place once its value is known. Writes never fail.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "kestrand/core/cad_color.h"
#include "kestrand/core/code_page.h"
#include "kestrand/entities/entity_common.h"
#include "kestrand/io/dwg/version_class.h"

namespace kestrand {

class BitWriter {
 public:
  explicit BitWriter(DwgVersion version = DwgVersion::AC1015, CodePage code_page = CodePage::windows_1252());
  BitWriter(DwgVersionClass version_class, DwgVersion version, CodePage code_page);

  void write_bit(bool value) {
    if (value) pending_ = static_cast<std::uint8_t>(pending_ | (0x80u >> bits_used_));
    if (++bits_used_ == 8) {
      put_byte(pending_);
      bits_used_ = 0;
      pending_ = 0;
    }
  }
  void write_2bits(std::uint8_t code);
  void write_bb(std::uint8_t code) { write_2bits(code & 3); }
  void write_raw_char(std::uint8_t value) {
    if (bits_used_ == 0) {
      put_byte(value);
      return;
    }
    put_byte(static_cast<std::uint8_t>(pending_ | (value >> bits_used_)));
    pending_ = static_cast<std::uint8_t>(value << (8 - bits_used_));
  }
  void write_raw_bytes(std::span<const std::uint8_t> bytes);
  // The first bit_count bits of bytes, most significant first; bits past the
  // end of bytes are written as 0.
  void write_bits_from_bytes(std::span<const std::uint8_t> bytes, std::uint64_t bit_count);
  void write_raw_short(std::int16_t value);
  void write_raw_long(std::int32_t value);
  void write_raw_double(double value);
  void write_2rd(double x, double y);
  void write_bit_short(std::int16_t value);
  void write_bit_long(std::int32_t value);
  void write_bit_long_long(std::uint64_t value);
  void write_bit_double(double value);
  void write_2bd(double x, double y);
  void write_bd_point(double x, double y, double z);
  void write_bit_double_with_default(double value, double default_value);
  void write_bit_extrusion(double x, double y, double z);
  void write_bit_thickness(double value);
  void write_modular_char(std::uint64_t value);
  void write_modular_short(std::uint64_t value);
  void write_reversed_modular_short(std::uint64_t value);
  void write_object_type(std::uint16_t value);
  void write_handle_reference(std::uint8_t code, std::uint64_t handle);
  void write_relative_handle(std::uint64_t reference, std::uint64_t target);
  // T (code page) before class 4, TU (UTF-16) from class 4 on; texts longer
  // than a 16-bit count can carry are cut at 32767 bytes or units.
  void write_variable_text(std::string_view text);
  void write_appinfo_string(std::string_view text);
  void write_color_by_version(CadColor color);
  void write_cmc_color(CadColor color);
  void write_color(CadColor color, CadTransparency transparency, bool book_reference);

  void flush_partial_byte();
  void seek_bit(std::uint64_t position);
  std::uint64_t bit_position() const { return cursor_ * 8 + bits_used_; }
  std::vector<std::uint8_t> to_bytes() const;
  std::vector<std::uint8_t> into_bytes() &&;

  // Empties the writer (cursor 0, no partial byte).
  void reset();

  DwgVersion version() const { return version_; }
  DwgVersionClass version_class() const { return version_class_; }
  CodePage code_page() const { return code_page_; }
  std::uint64_t cursor() const { return cursor_; }
  std::uint8_t bits_used() const { return bits_used_; }
  std::uint8_t pending_byte() const { return pending_; }
  const std::vector<std::uint8_t>& buffer() const { return bytes_; }
  // Stores the partial byte whole (its unwritten bits 0) and moves to the next
  // byte boundary.
  void store_partial_byte_whole();
  // Hands the buffer over, leaving the writer empty.
  std::vector<std::uint8_t> take_buffer();
  // Gives an empty writer a buffer handed over before, so that the next
  // record is written into its storage instead of a fresh allocation.
  void reuse_buffer(std::vector<std::uint8_t>&& storage);

 private:
  // Appending is the common case; a cursor moved back overwrites in place.
  void put_byte(std::uint8_t value) {
    if (cursor_ == bytes_.size()) {
      bytes_.push_back(value);
    } else {
      put_byte_at_cursor(value);
    }
    ++cursor_;
  }
  void put_byte_at_cursor(std::uint8_t value);
  void merge_pending_into(std::vector<std::uint8_t>& bytes, std::uint64_t cursor) const;

  std::vector<std::uint8_t> bytes_;
  CodePage code_page_;
  std::uint64_t cursor_ = 0;
  DwgVersionClass version_class_ = 2;
  DwgVersion version_ = DwgVersion::AC1015;
  std::uint8_t bits_used_ = 0;
  std::uint8_t pending_ = 0;
};

// The colour method word of R2004 and later (0xC0000000 ByLayer, 0xC8000000
// special, 0xC1000000 ByBlock, 0xC3000000 + index, 0xC2RRGGBB).
std::uint32_t dwg_color_method_word(CadColor color);

}  // namespace kestrand
