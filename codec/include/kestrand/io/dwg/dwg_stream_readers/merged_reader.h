// MergedReader: reads one DWG record whose data lies in up to three bit streams
// over the same bytes: the main stream (fixed fields), the text stream (strings,
// AC1021 and later) and the handle stream (handle references). Texts go to the
// text stream when there is one, handle references to the handle stream when
// there is one, everything else to the main stream. Counts read from a record
// are checked against the bits left before anything is allocated.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kestrand/io/dwg/dwg_stream_readers/bit_reader.h"

namespace kestrand {

// The kind a reference code is kept as in proxy and XRECORD data: 1 soft owner,
// 2 hard owner, 3 soft pointer, 4 hard pointer (codes 2 to 5), 0 otherwise.
constexpr std::uint8_t reference_kind(std::uint8_t code) {
  return code >= 2 && code <= 5 ? static_cast<std::uint8_t>(code - 1) : 0;
}

class MergedReader {
 public:
  MergedReader() = default;
  // A reader over a whole byte list (the header section): the bytes are kept as
  // the record bytes, the main stream starts at bit 0, no text or handle stream.
  MergedReader(std::vector<std::uint8_t> bytes, DwgVersion version, CodePage code_page);
  // A reader over streams another reader has prepared (the record split).
  MergedReader(BitReader main, std::optional<BitReader> text, std::optional<BitReader> handle);

  BitReader& main() { return main_; }
  const BitReader& main() const { return main_; }
  BitReader* text() { return text_ ? &*text_ : nullptr; }
  BitReader* handle() { return handle_ ? &*handle_ : nullptr; }
  // The stream texts are read from: the text stream when there is one.
  BitReader& text_source() { return text_ ? *text_ : main_; }
  // The stream handle references are read from.
  BitReader& handle_source() { return handle_ ? *handle_ : main_; }

  // Main-stream primitives.
  bool read_bit() { return main_.read_bit(); }
  std::uint8_t read_2bits() { return main_.read_2bits(); }
  std::uint8_t read_raw_char() { return main_.read_raw_char(); }
  std::int16_t read_raw_short() { return main_.read_raw_short(); }
  std::int32_t read_raw_long() { return main_.read_raw_long(); }
  double read_raw_double() { return main_.read_raw_double(); }
  std::int16_t read_bit_short() { return main_.read_bit_short(); }
  std::int32_t read_bit_long() { return main_.read_bit_long(); }
  std::uint64_t read_bit_long_long() { return main_.read_bit_long_long(); }
  double read_bit_double() { return main_.read_bit_double(); }
  double read_bit_double_with_default(double d) { return main_.read_bit_double_with_default(d); }
  std::array<double, 2> read_2bd() { return main_.read_2bd(); }
  std::array<double, 2> read_2rd() { return main_.read_2rd(); }
  std::array<double, 3> read_3bd() { return main_.read_3bd(); }
  std::array<double, 3> read_bit_extrusion() { return main_.read_bit_extrusion(); }
  double read_bit_thickness() { return main_.read_bit_thickness(); }
  std::uint16_t read_object_type() { return main_.read_object_type(); }
  std::vector<std::uint8_t> read_bytes(std::uint64_t n) { return main_.read_bytes(n); }
  EncColor read_enc_color() { return main_.read_enc_color(); }
  void seek_main_bits(std::int64_t position) { main_.seek_bits(position); }

  // T or TU from the text stream when there is one, else from the main stream.
  std::string read_text() { return text_source().read_variable_text(); }

  // A handle reference resolved against the owner handle, from the handle
  // stream or else the main stream.
  std::uint64_t read_handle_reference() { return read_handle_in(handle_source(), owner_handle); }
  std::uint64_t read_handle_reference_relative(std::uint64_t reference) {
    return read_handle_in(handle_source(), reference);
  }
  std::uint64_t read_handle_from_main() { return read_handle_in(main_, owner_handle); }
  // One H from the given stream: codes 0-5 absolute, 6 r+1, 8 r-1, 10 r+v,
  // 12 r-v, anything else 0 (arithmetic modulo 2^64).
  static std::uint64_t read_handle_in(BitReader& stream, std::uint64_t reference);
  // The same, also giving the reference code read (0 when nothing was read).
  static std::uint64_t read_handle_in(BitReader& stream, std::uint64_t reference, std::uint8_t& code);

  // A handle reference with the code it was stored with: 2 soft owner,
  // 3 hard owner, 4 soft pointer, 5 hard pointer, 6 to 12 relative.
  struct CodedHandle {
    std::uint64_t value = 0;
    std::uint8_t code = 0;
  };
  CodedHandle read_coded_handle_reference() {
    CodedHandle out;
    out.value = read_handle_in(handle_source(), owner_handle, out.code);
    return out;
  }

  // The AC1018 colour form whatever the version; names dropped.
  CadColor read_color();
  NamedColor read_color_with_names();
  CadColor read_color_without_names() { return read_color_with_names().color; }

  std::uint64_t main_bits_remaining() const;
  std::uint64_t main_bytes_remaining() const { return main_bits_remaining() / 8; }
  std::uint64_t handle_bits_remaining() const;
  // The count, or 0 (recording why) when the record's bits cannot hold it.
  std::int32_t checked_array_count(std::int32_t count);
  std::int32_t read_checked_count() { return checked_array_count(read_bit_long()); }
  // The count, or 0 (recording why) when the main data cannot hold count items
  // of bits_per_item bits each.
  std::int64_t checked_count_per_item(std::int64_t count, std::int64_t bits_per_item);

  void set_handle_stream_start(std::int64_t position);
  void attach_streams(std::int64_t main_data_bits);

  bool any_failed() const;
  std::optional<CadError> first_stream_error() const;
  std::vector<std::uint8_t> copy_record_bytes() const;

  std::uint64_t handle_stream_size = 0;
  std::uint64_t owner_handle = 0;
  std::int64_t handle_stream_start = 0;
  std::int64_t main_data_end = 0;

  DwgVersion version() const { return main_.version(); }
  const std::optional<std::vector<std::uint8_t>>& record_bytes() const { return record_bytes_; }

 private:
  std::optional<std::vector<std::uint8_t>> record_bytes_;
  BitReader main_;
  std::optional<BitReader> text_;
  std::optional<BitReader> handle_;
};

}  // namespace kestrand
