// BitReader: reads the bit-packed data of DWG releases R13 and later (header,
// classes, object records, embedded entities, proxy data). Bits are taken most
// significant first; multi-byte raw values are little-endian, handle values
// big-endian.
//
// Reads never fail. A read that would cross the end limit records one message,
// leaves the cursor where it was and yields zero; from then on every read
// yields zero, so a decoder reads a whole record straight through and asks
// first_error() once at the end.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kestrand/core/cad_color.h"
#include "kestrand/core/cad_error.h"
#include "kestrand/core/code_page.h"
#include "kestrand/core/utf16le_text.h"
#include "kestrand/entities/entity_common.h"
#include "kestrand/io/dwg/dwg_stream_readers/first_error.h"
#include "kestrand/io/dwg/version_class.h"

namespace kestrand {

// The bytes a reader walks; readers of one record share one immutable copy.
using DwgBytes = std::shared_ptr<const std::vector<std::uint8_t>>;

inline DwgBytes make_dwg_bytes(std::vector<std::uint8_t> bytes) {
  return std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
}

// An ENC colour: the colour, its transparency and whether it refers to a
// colour-book object (whose handle the caller reads from the handle stream).
struct EncColor {
  CadColor color = CadColor::by_block();
  CadTransparency transparency = CadTransparency::by_layer();
  bool book = false;
};

// A CMC colour with the names that may follow it.
struct NamedColor {
  CadColor color;
  std::optional<std::string> name;
  std::optional<std::string> book;
};

class BitReader {
 public:
  BitReader();
  BitReader(DwgBytes data, DwgVersion version, CodePage code_page = CodePage::windows_1252());
  BitReader(DwgBytes data, DwgVersionClass version_class, DwgVersion version,
            CodePage code_page = CodePage::windows_1252());
  // A reader over its own copy of the bytes.
  static BitReader over_copy(std::span<const std::uint8_t> bytes, DwgVersion version,
                             CodePage code_page = CodePage::windows_1252());

  // Whether n bits remain before the end limit; records the truncation when not.
  bool ensure_bits(std::uint64_t n);

  bool read_bit();
  std::uint8_t read_2bits();
  std::uint8_t read_raw_char();
  std::int16_t read_raw_short();
  std::int32_t read_raw_long();
  double read_raw_double();
  // Fills the buffer; zero-filled when the run is refused.
  void read_raw_bytes(std::uint8_t* out, std::uint64_t n);
  // Empty when the run is refused.
  std::vector<std::uint8_t> read_bytes(std::uint64_t n);

  std::int16_t read_bit_short();
  std::int32_t read_bit_long();
  std::uint64_t read_bit_long_long();
  double read_bit_double();
  double read_bit_double_with_default(double default_value);
  std::array<double, 2> read_2rd();
  std::array<double, 2> read_2bd();
  std::array<double, 3> read_3bd();
  std::array<double, 3> read_bit_extrusion();
  double read_bit_thickness();
  std::uint16_t read_object_type();
  // The n value bytes of a handle reference, most significant first.
  std::uint64_t read_handle_value(std::uint64_t n);
  // T before AC1021, TU from AC1021 on (at the text cursor when one is set).
  std::string read_variable_text();
  CadColor read_cmc_color();
  NamedColor read_cmc_color_with_names();
  EncColor read_enc_color();

  std::optional<std::int16_t> try_read_bit_short();
  std::optional<std::int32_t> try_read_bit_long();
  std::optional<std::string> try_read_unicode_text();
  std::optional<std::string> try_read_variable_text();
  // One bit at the text cursor; false (and nothing read) without one.
  bool read_bit_at_saved_position();

  void seek_bits(std::int64_t position);
  std::int64_t bit_position() const {
    return bit_offset_ == 0 ? static_cast<std::int64_t>(next_ * 8)
                            : static_cast<std::int64_t>((next_ - 1) * 8 + bit_offset_);
  }
  // Bits between the cursor and the end limit (0 when negative).
  std::uint64_t bits_remaining() const {
    const std::int64_t left = end_limit_ - bit_position();
    return left > 0 ? static_cast<std::uint64_t>(left) : 0;
  }

  std::int64_t text_cursor() const { return text_cursor_; }
  void set_text_cursor(std::int64_t position) { text_cursor_ = position; }
  std::int64_t text_end() const { return text_end_; }
  void set_text_end(std::int64_t position) { text_end_ = position; }
  std::int64_t end_limit() const { return end_limit_; }
  void set_end_limit(std::int64_t limit) { end_limit_ = limit; }
  // Moves the cursor to the end of the data (nothing more can be read).
  void move_to_end() {
    next_ = length_;
    bit_offset_ = 0;
  }

  // Records the message unless one is recorded already.
  void record_error(std::string message);
  bool failed() const { return first_error_.filled(); }
  // CadError::Parse with the first recorded message, or none while healthy.
  std::optional<CadError> first_error() const;
  const std::string& first_error_message() const;

  const DwgBytes& data() const { return data_; }
  std::uint64_t byte_length() const { return length_; }
  CodePage code_page() const { return code_page_; }
  void set_code_page(CodePage code_page) { code_page_ = code_page; }
  DwgVersion version() const { return version_; }
  DwgVersionClass version_class() const { return version_class_; }

 private:
  void load_byte();
  bool take_bit();
  std::uint8_t take_byte();
  std::string read_tu_here();
  std::string read_t_here();
  template <typename Fn>
  auto at_text_cursor(Fn&& read);

  DwgBytes data_;
  const std::uint8_t* bytes_ = nullptr;
  std::uint64_t length_ = 0;
  std::uint64_t next_ = 0;
  std::int64_t text_cursor_ = -1;
  std::int64_t text_end_ = -1;
  std::int64_t end_limit_ = 0;
  FirstErrorSlot first_error_;
  CodePage code_page_ = CodePage::windows_1252();
  DwgVersionClass version_class_ = 2;
  DwgVersion version_ = DwgVersion::Unknown;
  std::uint8_t bit_offset_ = 0;
  std::uint8_t current_ = 0;
};

// Finds the text stream of a record whose presence bit lies at `presence_bit`
// (the last bit before the handle stream). Sets the reader's text cursor, text
// end and end limit; gives where the main data ends (0 on a bad size).
std::int64_t locate_text_stream(BitReader& reader, std::int64_t presence_bit);

// The colour of a signed colour number (0 ByBlock, 256 ByLayer, 257 special,
// negative numbers their absolute index, 258 and above index 7).
CadColor dwg_color_from_number(std::int16_t number);
// The colour of a 32-bit colour value (0xC0000000 ByLayer, 0xC8000000 special,
// bit 0x01000000 an index in the low byte, otherwise a true colour).
CadColor dwg_color_from_value(std::uint32_t value);

// T bytes held outside a reader: code page, then the \M+ and \U+ escapes.
std::string decode_dwg_text_bytes(CodePage code_page, std::span<const std::uint8_t> bytes);
// The \M+ and then the \U+ escapes replaced; unchanged without either.
std::string decode_dwg_text_escapes(std::string_view text);

}  // namespace kestrand
