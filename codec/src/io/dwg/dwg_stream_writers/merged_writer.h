// MergedWriter: one DWG record being built in three bit streams (main data,
// strings, handle references), joined into the record's data bytes when the
// record is finished. From R2007 on strings have a stream of their own between
// the main data and the handles; before, they go to the main stream.
// HeaderStreamWriter: the stream the header variables are written into (one
// BitWriter up to R2004, a MergedWriter from R2007 on).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "io/dwg/dwg_stream_writers/bit_writer.h"

namespace kestrand {

class MergedWriter {
 public:
  static constexpr std::uint64_t kNone = ~std::uint64_t{0};

  MergedWriter(DwgVersionClass version_class, DwgVersion version, CodePage code_page);

  BitWriter main;
  BitWriter text;
  BitWriter handles;
  std::uint64_t size_field_position = kNone;
  std::uint64_t handle_stream_start = kNone;
  bool merged = false;
  bool size_field_reserved = false;

  // Strings go to the text stream when merged, else to the main stream.
  BitWriter& strings() { return merged ? text : main; }
  void write_text(std::string_view value) { strings().write_variable_text(value); }
  void write_text_bit(bool value) { strings().write_bit(value); }
  // Writes a 32-bit zero at the main stream's position and notes it as the
  // size field to patch when the record is finished.
  void reserve_size_field();
  // A CMC colour with its optional names (names in the string stream).
  void write_named_color(CadColor color, const std::optional<std::string>& name,
                         const std::optional<std::string>& book);
  // The record's data bytes; sets handle_stream_start. The writer must be
  // reset before it is used again.
  std::vector<std::uint8_t> into_record_bytes();
  void reset();
};

class HeaderStreamWriter {
 public:
  HeaderStreamWriter(DwgVersion version, CodePage code_page);

  bool is_merged() const { return std::holds_alternative<MergedWriter>(writer_); }
  // Numbers go to main; strings to text when merged; handles to handles when merged.
  BitWriter& main();
  BitWriter& text();
  BitWriter& handles();
  std::vector<std::uint8_t> into_bytes() &&;

 private:
  std::variant<BitWriter, MergedWriter> writer_;
};

inline void header_write_raw_char(HeaderStreamWriter& writer, std::uint8_t value) {
  writer.main().write_raw_char(value);
}
inline void header_write_bit(HeaderStreamWriter& writer, bool value) { writer.main().write_bit(value); }

}  // namespace kestrand
