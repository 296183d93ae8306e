// Group writers of the DXF writer: every group of a written DXF file goes
// through one of them. TextWriter produces ASCII DXF (code line, value line,
// each ended by CR LF); BinaryWriter produces binary DXF (two-byte code, value
// sized by the code's value kind). The section writers are written once over
// the DxfGroupWriter interface.
//
// A group write that fails records the first error in the writer; later writes
// still append, but the document writer checks the writer after every record and
// discards the whole output once an error is recorded, so no partial file is
// ever handed out.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kestrand/core/cad_color.h"
#include "kestrand/core/cad_error.h"
#include "kestrand/core/code_page.h"
#include "kestrand/core/vector3.h"

namespace kestrand {

// Where a streamed write puts its bytes. A failed write (for example "DXF size
// limit reached" from a sink with a byte limit) ends the document write with
// that error; the sink keeps what it took before.
class DxfOutputSink {
 public:
  virtual ~DxfOutputSink() = default;
  virtual CadResult<void> write(std::string_view bytes) = 0;
  // Drops everything written so far, for a write that has to start again;
  // false when the sink cannot.
  virtual bool restart() = 0;
};

class DxfGroupWriter {
 public:
  explicit DxfGroupWriter(std::optional<CodePage> code_page) : code_page_(code_page) {}
  virtual ~DxfGroupWriter() = default;
  DxfGroupWriter(const DxfGroupWriter&) = delete;
  DxfGroupWriter& operator=(const DxfGroupWriter&) = delete;

  // A text value; line breaks become "\P" (and, in text DXF, a caret gets a blank after it).
  virtual void write_string(std::int32_t code, std::string_view text) = 0;
  // A text value of XRECORD data: caret control encoding in text DXF, no "\P" in binary DXF.
  virtual void write_xrecord_string(std::int32_t code, std::string_view text) = 0;
  virtual void write_i16(std::int32_t code, std::int64_t value) = 0;
  virtual void write_i32(std::int32_t code, std::int64_t value) = 0;
  virtual void write_i64(std::int32_t code, std::int64_t value) = 0;
  virtual void write_byte(std::int32_t code, std::uint8_t value) = 0;
  virtual void write_bool(std::int32_t code, bool value) = 0;
  virtual void write_double(std::int32_t code, double value) = 0;
  virtual void write_handle(std::int32_t code, std::uint64_t handle) = 0;
  // Text DXF: all bytes as hexadecimal on one line; binary DXF: chunks of 255 bytes.
  virtual void write_binary(std::int32_t code, std::span<const std::uint8_t> bytes) = 0;
  // A group kept as code and text (retained groups of records the codec does not
  // model). In binary DXF the text is converted to the code's value kind; a text
  // that does not fit fails the write, since a record missing one of its groups
  // would no longer read back as written.
  virtual void write_retained(std::int32_t code, std::string_view text) = 0;
  virtual bool is_binary() const = 0;

  // A point as one group per coordinate: x under code, y under code + 10 (and z
  // under code + 20), each written by the stream's own write_double.
  void write_point2d(std::int32_t code, double x, double y) {
    write_double(code, x);
    write_double(code + 10, y);
  }
  void write_point3d(std::int32_t code, const Vector3& p) {
    write_double(code, p.x);
    write_double(code + 10, p.y);
    write_double(code + 20, p.z);
  }
  void write_point3d(std::int32_t code, double x, double y, double z) { write_point3d(code, Vector3{x, y, z}); }
  // The end-of-file record: group 0 with "EOF".
  virtual void write_eof() = 0;
  // The colour number as a 16-bit group (a true colour as its nearest index).
  void write_color(std::int32_t code, CadColor color) { write_i16(code, cad_color_to_number(color)); }
  // Byte data cut into groups of at most 127 bytes.
  void write_binary_pieces(std::int32_t code, std::span<const std::uint8_t> bytes);

  // Streams the output: the groups collect in the buffer, which goes to the sink
  // whenever it holds a chunk's worth and at `flush`.
  void stream_to(DxfOutputSink* sink) { sink_ = sink; }
  // Hands the buffered bytes to the sink (after a failure they are dropped).
  void flush();

  bool failed() const { return error_.has_value(); }
  const std::optional<CadError>& error() const { return error_; }
  std::string& output() { return out_; }
  std::string take_output() { return std::move(out_); }
  void reserve(std::size_t bytes) { out_.reserve(bytes); }

 protected:
  void fail(CadError error) {
    if (!error_) error_ = std::move(error);
  }
  // Appends the text in the output code page (UTF-8 unchanged when there is none).
  void append_text(std::string_view text);
  // Called before each group: a full chunk goes to the sink.
  void flush_full_chunk() {
    if (sink_ != nullptr && out_.size() >= kSinkChunk) flush();
  }

  static constexpr std::size_t kSinkChunk = 1 << 20;
  DxfOutputSink* sink_ = nullptr;

  std::string out_;
  std::optional<CodePage> code_page_;
  std::optional<CadError> error_;
};

class TextWriter final : public DxfGroupWriter {
 public:
  explicit TextWriter(std::optional<CodePage> code_page = std::nullopt) : DxfGroupWriter(code_page) {}
  void write_string(std::int32_t code, std::string_view text) override;
  void write_xrecord_string(std::int32_t code, std::string_view text) override;
  void write_i16(std::int32_t code, std::int64_t value) override;
  void write_i32(std::int32_t code, std::int64_t value) override;
  void write_i64(std::int32_t code, std::int64_t value) override;
  void write_byte(std::int32_t code, std::uint8_t value) override;
  void write_bool(std::int32_t code, bool value) override;
  void write_double(std::int32_t code, double value) override;
  void write_handle(std::int32_t code, std::uint64_t handle) override;
  void write_binary(std::int32_t code, std::span<const std::uint8_t> bytes) override;
  void write_retained(std::int32_t code, std::string_view text) override { write_string(code, text); }
  bool is_binary() const override { return false; }
  void write_eof() override;

 private:
  void code_line(std::int32_t code);
  void right_aligned(std::int64_t value);
};

class BinaryWriter final : public DxfGroupWriter {
 public:
  explicit BinaryWriter(std::optional<CodePage> code_page = std::nullopt) : DxfGroupWriter(code_page) {}
  void write_string(std::int32_t code, std::string_view text) override { write_text_value(code, text); }
  void write_xrecord_string(std::int32_t code, std::string_view text) override { write_raw_text_value(code, text); }
  void write_i16(std::int32_t code, std::int64_t value) override { write_int_value(code, value); }
  void write_i32(std::int32_t code, std::int64_t value) override { write_int_value(code, value); }
  void write_i64(std::int32_t code, std::int64_t value) override { write_int_value(code, value); }
  void write_byte(std::int32_t code, std::uint8_t value) override { write_int_value(code, value); }
  void write_bool(std::int32_t code, bool value) override { write_group_value(code, value); }
  void write_double(std::int32_t code, double value) override;
  void write_handle(std::int32_t code, std::uint64_t handle) override;
  void write_binary(std::int32_t code, std::span<const std::uint8_t> bytes) override;
  void write_retained(std::int32_t code, std::string_view text) override;
  bool is_binary() const override { return true; }
  // Each coordinate as its code and the 8-byte double, bit for bit, under any code.
  void write_eof() override { write_text_value(0, "EOF"); }

  // A boolean by the code's value kind: one byte under boolean codes, 0.0 or 1.0
  // under double codes, 0 or 1 as an integer under integer codes; any other code fails.
  void write_group_value(std::int32_t code, bool value);

  // The integer in the width of the code's value kind; a code of another kind fails.
  void write_int_value(std::int32_t code, std::int64_t value);
  // Converts a text to the code's value kind; `paragraphs` turns line breaks of
  // string-typed text into "\P". Returns the error instead of recording it.
  std::optional<CadError> try_write_text_value(std::int32_t code, std::string_view text, bool paragraphs);
  // Text converted to the code's value kind; string-typed text gets "\P" for its line breaks.
  void write_text_value(std::int32_t code, std::string_view text) {
    if (auto error = try_write_text_value(code, text, true)) fail(std::move(*error));
  }
  // As write_text_value, but string-typed text keeps its line breaks (XRECORD text items).
  void write_raw_text_value(std::int32_t code, std::string_view text) {
    if (auto error = try_write_text_value(code, text, false)) fail(std::move(*error));
  }

 private:
  void code(std::int32_t code);
  template <typename T>
  void little_endian(T value);
};

// The 22-byte sentinel that opens a binary DXF file.
inline constexpr std::string_view kBinaryDxfHead{"AutoCAD Binary DXF\r\n\x1a\0", 22};

// Real notation of text DXF: "0.0" for NaN and infinities, exponent form with 17
// significant digits below 1e-15 and from 1e15 up, otherwise the shortest
// positional text that reads back as the same double, always with a point.
std::string format_dxf_double(double value);
// Text value escaping of text DXF: a blank after every caret not followed by
// one, then CR LF, CR and LF each become "\P".
std::string escape_dxf_text(std::string_view text);
// Caret control encoding of XRECORD text: "^" -> "^ ", CR -> "^M", LF -> "^J", TAB -> "^I".
std::string escape_xrecord_text(std::string_view text);
// CR LF, then CR, then LF each become "\P".
std::string paragraphs_for_line_breaks(std::string_view text);

}  // namespace kestrand
