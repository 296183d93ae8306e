// DXF pair streams: the interface every codec DXF reader pulls group pairs
// through, with readers of ASCII DXF (DxfTextReader) and binary DXF
// (BinaryPairReader), and PushBackPairReader, which wraps either to give
// unlimited push-back and to capture the extended-data pairs of a record.
//
// The readers work on the whole input held in memory by the caller: a reader
// keeps a view of it, so the bytes must outlive the reader. Bad input gives
// CadError values (Parse for malformed text, Io for a binary value cut short);
// after an error the reader can be read on.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kestrand/core/cad_error.h"
#include "kestrand/core/code_page.h"
#include "kestrand/document/notifications.h"
#include "kestrand/io/dxf/dxf_pair.h"

namespace kestrand {

// A pair, or none at the end of the stream, or an error.
using PairResult = CadResult<std::optional<DxfPair>>;

// Byte offset and line of the current pair's group code, the handle of the
// current record (its last 5 or 105 pair; only 105 in a DIMSTYLE) and the text
// of the last 0 pair. It is the position read diagnostics are placed at
// (make_reader_diagnostic).
using ReaderPosition = DxfReaderPosition;

// Extended-data pairs captured by PushBackPairReader: the trimmed text of the
// first 5 or 105 pair since capture began, and the 1001-1071 runs.
struct CapturedXdata {
  std::optional<std::string> handle_text;
  std::vector<DxfPair> pairs;
};

inline constexpr std::string_view kBinaryDxfSentinel{"AutoCAD Binary DXF\r\n\x1a\0", 22};

class DxfPairStream {
 public:
  virtual ~DxfPairStream() = default;

  virtual PairResult next_group_pair() = 0;
  // The code of the next pair without consuming it; none at the end.
  virtual CadResult<std::optional<std::int32_t>> peek_code() = 0;
  virtual void push_back(DxfPair pair) = 0;
  // Back to the first pair of the input.
  virtual CadResult<void> rewind() = 0;
  // Decodes later string values with this page; none means UTF-8.
  virtual void set_code_page(std::optional<CodePage> page) = 0;
  virtual ReaderPosition position() const = 0;
  virtual void set_xdata_capture(bool on) = 0;
  // Hands over what was captured and starts empty.
  virtual CapturedXdata take_captured_xdata() = 0;
};

// The state of one ASCII pair read over an in-memory text: what DxfTextReader
// holds besides its push-back slot. read_dxf_line reads one pair with it.
struct DxfTextCursor {
  std::string_view input;
  std::uint64_t byte_counter = 0;  // bytes consumed, saturating
  std::uint64_t line_counter = 0;  // lines consumed, saturating
  std::optional<CodePage> code_page;
  ReaderPosition position;

  explicit DxfTextCursor(std::string_view text = {}) : input(text) {}
};

// Appends the bytes to the text as the characters U+0000 to U+00FF (ISO 8859-1):
// how a value line that is not UTF-8 reads when no code page is set.
void append_latin1_bytes(std::string_view bytes, std::string& text);

// Reads the next code line and value line: the pair, none at the end of the
// input, or Parse errors "Invalid UTF-8 in code at line {}", "Invalid DXF code
// at line {}: '{}'" and "Unexpected EOF after code {} at line {}".
PairResult read_dxf_line(DxfTextCursor& cursor);

// Caret sequences of ASCII DXF values: "^J" LF, "^M" CR, "^I" TAB, then "^ " "^".
std::string decode_caret_escapes(std::string_view text);

// The shortest text reading back to the same double: plain notation for
// decimal exponents -5..15 (integral values end in ".0"), else "1.5e-7" style;
// "inf", "-inf", "NaN".
std::string format_binary_double(double value);

class DxfTextReader final : public DxfPairStream {
 public:
  explicit DxfTextReader(std::string_view input) : cursor_(input) {}

  PairResult next_group_pair() override;
  CadResult<std::optional<std::int32_t>> peek_code() override;
  // One level only: a second push-back replaces the first.
  void push_back(DxfPair pair) override { pushed_ = std::move(pair); }
  CadResult<void> rewind() override;
  void set_code_page(std::optional<CodePage> page) override { cursor_.code_page = page; }
  ReaderPosition position() const override { return cursor_.position; }
  // These readers do not capture extended data; wrap one in PushBackPairReader.
  void set_xdata_capture(bool) override {}
  CapturedXdata take_captured_xdata() override { return {}; }

 private:
  DxfTextCursor cursor_;
  std::optional<DxfPair> pushed_;
};

class BinaryPairReader final : public DxfPairStream {
 public:
  // Checks the sentinel ("Invalid binary DXF sentinel"; a short input is an
  // I/O error) and picks one-byte group codes when the two bytes after it are 0
  // and a printable character.
  static CadResult<BinaryPairReader> create(std::string_view input);

  PairResult next_group_pair() override;
  CadResult<std::optional<std::int32_t>> peek_code() override;
  void push_back(DxfPair pair) override { pushed_ = std::move(pair); }
  CadResult<void> rewind() override;
  void set_code_page(std::optional<CodePage> page) override { code_page_ = page; }
  ReaderPosition position() const override { return position_; }
  void set_xdata_capture(bool) override {}
  CapturedXdata take_captured_xdata() override { return {}; }

  bool one_byte_codes() const { return one_byte_codes_; }

 private:
  BinaryPairReader(std::string_view input, bool one_byte_codes) : input_(input), one_byte_codes_(one_byte_codes) {}
  PairResult read_pair();

  std::string_view input_;
  std::size_t offset_ = kBinaryDxfSentinel.size();
  bool one_byte_codes_ = false;
  std::optional<CodePage> code_page_;
  ReaderPosition position_;
  std::optional<DxfPair> pushed_;
};

class PushBackPairReader final : public DxfPairStream {
 public:
  explicit PushBackPairReader(std::unique_ptr<DxfPairStream> inner) : inner_(std::move(inner)) {}

  PairResult next_group_pair() override;
  CadResult<std::optional<std::int32_t>> peek_code() override;
  // Unbounded; pairs come back last in, first out.
  void push_back(DxfPair pair) override { stack_.push_back(std::move(pair)); }
  CadResult<void> rewind() override;
  void set_code_page(std::optional<CodePage> page) override { inner_->set_code_page(page); }
  ReaderPosition position() const override { return inner_->position(); }
  void set_xdata_capture(bool on) override;
  CapturedXdata take_captured_xdata() override;

 private:
  std::vector<DxfPair> stack_;
  CapturedXdata captured_;
  std::unique_ptr<DxfPairStream> inner_;
  bool capture_ = false;
  bool in_xdata_ = false;
};

// The stream a DXF input is read through: BinaryPairReader when it begins
// with "AutoCAD Binary DXF", else DxfTextReader, wrapped in PushBackPairReader.
CadResult<std::unique_ptr<DxfPairStream>> open_dxf_pair_stream(std::string_view input);

}  // namespace kestrand
