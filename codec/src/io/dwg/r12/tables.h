// Table records of AC1009 drawings as stored and as DXF group pairs: appending
// typed values to a pair list, the field readers of a stored record and the
// field writers of a record being encoded.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/cad_error.h"
#include "core/code_page.h"
#include "io/r12_values.h"

namespace kestrand {

std::string r12_number_text(double value);

class R12TableRecordReader {
 public:
  R12TableRecordReader(std::span<const std::uint8_t> bytes, CodePage code_page) : bytes_(bytes), code_page_(code_page) {}

  CadResult<std::uint8_t> read_u8();
  CadResult<std::int16_t> read_i16();
  CadResult<std::uint32_t> read_u32();
  CadResult<double> read_f64();
  CadResult<std::string> read_fixed_string(std::uint64_t width);
  // Moves past bytes whose value is not used.
  CadResult<void> skip(std::uint64_t width);
  CadResult<void> push_double(R12PairList& list, std::int32_t code);
  CadResult<void> push_angle_degrees(R12PairList& list, std::int32_t code);
  CadResult<void> push_doubles(R12PairList& list, std::int32_t first_code, std::size_t count);
  std::uint64_t position() const { return position_; }

 private:
  CadResult<std::span<const std::uint8_t>> field(std::uint64_t width);

  std::span<const std::uint8_t> bytes_;
  CodePage code_page_;
  std::uint64_t position_ = 0;
};

class R12TableRecordWriter {
 public:
  explicit R12TableRecordWriter(CodePage code_page) : code_page_(code_page) {}

  CadResult<void> write_fixed_string(std::string_view text, std::size_t width);
  CadResult<void> write_double_pair(const R12PairList& pairs, std::int32_t code, double default_value);
  CadResult<void> write_angle_pair(const R12PairList& pairs, std::int32_t code);
  CadResult<void> write_point_pairs(const R12PairList& pairs, std::int32_t first_code,
                                    std::span<const double> defaults);
  CadResult<void> write_real(double value) { return write_number(value); }
  void write_u8(std::uint8_t value) { bytes_.push_back(value); }
  void write_u16(std::uint16_t value) {
    bytes_.push_back(static_cast<std::uint8_t>(value));
    bytes_.push_back(static_cast<std::uint8_t>(value >> 8));
  }
  void write_i16(std::int16_t value) { write_u16(static_cast<std::uint16_t>(value)); }
  void write_u32(std::uint32_t value) {
    write_u16(static_cast<std::uint16_t>(value));
    write_u16(static_cast<std::uint16_t>(value >> 16));
  }
  std::vector<std::uint8_t>& mutable_bytes() { return bytes_; }
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }

 private:
  CadResult<void> write_number(double value);

  std::vector<std::uint8_t> bytes_;
  CodePage code_page_;
};

// Whether a remaining pair has group 74 with a value other than "0"; consumes
// the pairs up to the match (the index moves past it).
bool find_complex_linetype_element(const R12PairList& pairs, std::size_t& index);
CadError r12_table_offset_overflow_error();

}  // namespace kestrand
