// The text_writer module: ASCII DXF groups, a right-aligned code line and a
// value line per group, each ended by CR LF.
#include <charconv>
#include <cmath>

#include "io/dxf/writer/group_writer.h"
#include "io/dxf/writer/group_writer_p.h"

namespace kestrand {

// Builds ASCII groups in out_: the write methods start with code_line and then append a value line
// in the form their type calls for. Integers pass through right_aligned or write_i64, and text
// goes through write_dxf_text_line with code_page_. flush_full_chunk is called only here, before a
// group's code is appended, so the value code can work on out_ without a flush in between. Codes
// are padded to three columns: 0 becomes two spaces and a 0, while 1071 stays unpadded.
void TextWriter::code_line(std::int32_t code) {
  flush_full_chunk();
  char buf[16];
  const auto result = std::to_chars(buf, buf + sizeof buf, code);
  const std::size_t length = static_cast<std::size_t>(result.ptr - buf);
  if (length < 3) out_.append(3 - length, ' ');
  out_.append(buf, length);
  out_.append("\r\n", 2);
}

// Pads to six columns, so 7 gets five leading spaces; longer numbers are written whole, never cut.
void TextWriter::right_aligned(std::int64_t value) {
  char buf[24];
  const auto result = std::to_chars(buf, buf + sizeof buf, value);
  const std::size_t length = static_cast<std::size_t>(result.ptr - buf);
  if (length < 6) out_.append(6 - length, ' ');
  out_.append(buf, length);
  out_.append("\r\n", 2);
}

void TextWriter::write_string(std::int32_t code, std::string_view text) {
  code_line(code);
  // The escaped copy is built only when a caret or line break is present, since a raw line break
  // would end the value line early.
  if (text.find_first_of("^\r\n") == std::string_view::npos) {
    write_dxf_text_line(code_page_, out_, text);
  } else {
    write_dxf_text_line(code_page_, out_, escape_dxf_text(text));
  }
}

// The escaped string of XRECORD text items: caret control encoding.
void TextWriter::write_xrecord_string(std::int32_t code, std::string_view text) {
  code_line(code);
  // Unlike write_string, a tab also sends the text through escaping here.
  if (text.find_first_of("^\r\n\t") == std::string_view::npos) {
    write_dxf_text_line(code_page_, out_, text);
  } else {
    write_dxf_text_line(code_page_, out_, escape_xrecord_text(text));
  }
}

void TextWriter::write_i16(std::int32_t code, std::int64_t value) {
  code_line(code);
  // Keeps the low 16 bits and reads them as signed, so 65535 is written as -1 and 70000 as 4464.
  right_aligned(static_cast<std::int16_t>(static_cast<std::uint16_t>(value & 0xFFFF)));
}

void TextWriter::write_i32(std::int32_t code, std::int64_t value) {
  code_line(code);
  right_aligned(static_cast<std::int32_t>(static_cast<std::uint32_t>(value & 0xFFFFFFFF)));
}

// No padding here, unlike the 16-bit and 32-bit forms; write_byte shares this left-aligned layout.
void TextWriter::write_i64(std::int32_t code, std::int64_t value) {
  code_line(code);
  char buf[24];
  const auto result = std::to_chars(buf, buf + sizeof buf, value);
  out_.append(buf, result.ptr);
  out_.append("\r\n", 2);
}

void TextWriter::write_byte(std::int32_t code, std::uint8_t value) { write_i64(code, value); }

void TextWriter::write_bool(std::int32_t code, bool value) {
  code_line(code);
  out_.append(value ? "     1\r\n" : "     0\r\n", 8);
}

void TextWriter::write_double(std::int32_t code, double value) {
  code_line(code);
  // The common case (a finite value in positional range) is formatted in place.
  const double magnitude = std::fabs(value);
  // Zero needs its own test because it lies below the 1e-15 bound; very small, very large and
  // non-finite values go to format_dxf_double.
  if (std::isfinite(value) && (magnitude == 0.0 || (magnitude >= 1e-15 && magnitude < 1e15))) {
    char buf[400];
    const auto result = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    const std::string_view text(buf, static_cast<std::size_t>(result.ptr - buf));
    out_.append(text);
    // The shortest fixed form of 3.0 is "3", so ".0" is added to keep the value recognisable as a
    // real; 0.25 is left alone.
    if (text.find('.') == std::string_view::npos) out_.append(".0", 2);
  } else {
    out_.append(format_dxf_double(value));
  }
  out_.append("\r\n", 2);
}

void TextWriter::write_handle(std::int32_t code, std::uint64_t handle) {
  code_line(code);
  char buf[16];
  out_.append(buf, format_handle(buf, handle));
  out_.append("\r\n", 2);
}

// A raw byte string: every byte as two upper-case hexadecimal digits, on one line.
void TextWriter::write_binary(std::int32_t code, std::span<const std::uint8_t> bytes) {
  code_line(code);
  const std::size_t start = out_.size();
  out_.resize(start + bytes.size() * 2);
  // The pointer is taken after the resize, which may move the storage. The byte 0x3F fills two
  // places as "3F", and an empty span leaves an empty value line.
  char* p = out_.data() + start;
  for (std::uint8_t b : bytes) {
    *p++ = kHexDigits[b >> 4];
    *p++ = kHexDigits[b & 0xF];
  }
  out_.append("\r\n", 2);
}

void TextWriter::write_eof() {
  code_line(0);
  write_dxf_text_line(code_page_, out_, "EOF");
}

}  // namespace kestrand
