// DXF pair streams over ASCII and binary DXF held in memory, and the push-back
// wrapper that captures extended data.
#include "io/dxf/pair_stream.h"

#include "io/dxf/dxf_record_context.h"
#include "io/dxf/pair_value_typing.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "vorn/base/numbers.h"
#include "vorn/base/utf8.h"
#include "vorn/dxf/group_scan.h"

namespace kestrand {

namespace {


std::string decimal(std::int64_t value) {
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

// Code pages whose ASCII range is plain ASCII, so pure-ASCII bytes need no converter.
bool ascii_transparent(const CodePage& page) {
  if (page.kind == CodePage::Kind::Oem) return page.oem_number != 864;
  if (page.kind == CodePage::Kind::Encoding) {
    return page.encoding != TextEncoding::ShiftJis && page.encoding != TextEncoding::Utf16Le &&
           page.encoding != TextEncoding::Utf16Be;
  }
  return true;
}

std::string decode_value_bytes(std::string_view bytes, const std::optional<CodePage>& page, bool latin1_fallback) {
  // Plain ASCII (most group lines) is valid UTF-8 and reads the same in every
  // ASCII-transparent code page: checked first, before the full UTF-8 check.
  const bool ascii = vorn::is_ascii(bytes);
  if (page && !(ascii && ascii_transparent(*page))) {
    return decode_code_page_text(*page, bytes).text;
  }
  if (page || ascii || vorn::utf8_is_valid(bytes)) return std::string(bytes);
  std::string out;
  out.reserve(bytes.size() * 2);
  if (latin1_fallback) {
    append_latin1_bytes(bytes, out);
  } else {
    out = vorn::utf8_repair(bytes);
  }
  return out;
}

// ASCII bytes without a backslash (the start of a "\U+" or "\M+" escape) or
// a caret: a value no decoding step changes. One pass over the line instead
// of the separate ASCII, escape and caret searches.
bool plain_ascii_value(std::string_view bytes) {
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80 || byte == '\\' || byte == '^') return false;
  }
  return true;
}

void apply_text_escapes(std::string& text) {
  if (has_text_escapes(text)) text = decode_text_escapes(text);
}

// The text of an ASCII value line: decoded by the code page, then its text
// escapes and caret sequences.
std::string decode_value_line(std::string_view bytes, const std::optional<CodePage>& page) {
  // Most values: ASCII with no escape or caret sequence read as they stand.
  if (plain_ascii_value(bytes) && (!page || ascii_transparent(*page))) return std::string(bytes);
  std::string text = decode_value_bytes(bytes, page, true);
  apply_text_escapes(text);
  if (text.find('^') != std::string::npos) text = decode_caret_escapes(text);
  return text;
}

// What a byte means to the line scan: nothing, the end of the line, or a
// byte that makes a value need decoding (not ASCII, a backslash or a caret).
constexpr std::uint8_t kLineEnd = 2;

constexpr std::array<std::uint8_t, 256> make_line_byte_kinds() {
  std::array<std::uint8_t, 256> kinds{};
  for (std::size_t byte = 0x80; byte < 256; ++byte) kinds[byte] = 1;
  kinds['\\'] = 1;
  kinds['^'] = 1;
  kinds['\n'] = kLineEnd;
  return kinds;
}

constexpr auto kLineByteKinds = make_line_byte_kinds();

// One line of the input from the cursor: the bytes without LF and one CR, and
// whether a line was there at all. `plain` tells whether the line is ASCII
// without a backslash or a caret (see plain_ascii_value): the one pass that
// looks for the end of the line also answers that, so a value line is not
// scanned twice.
bool take_line(DxfTextCursor& cursor, std::string_view& line, bool& plain) {
  const std::size_t size = cursor.input.size();
  if (cursor.byte_counter >= size) return false;
  // The counter stands within the input here, so it is the line's start and
  // the line's end is the new counter.
  const auto start = static_cast<std::size_t>(cursor.byte_counter);
  const char* const data = cursor.input.data();
  std::uint8_t special = 0;
  std::size_t i = start;
  for (; i < size; ++i) {
    const std::uint8_t kind = kLineByteKinds[static_cast<unsigned char>(data[i])];
    if (kind == kLineEnd) break;
    special |= kind;
  }
  const std::size_t end = i < size ? i + 1 : size;
  cursor.line_counter = vorn::saturating_add(cursor.line_counter, 1);
  cursor.byte_counter = end;
  std::size_t length = i - start;
  if (length > 0 && data[start + length - 1] == '\r') --length;
  line = std::string_view(data + start, length);
  plain = special == 0;
  return true;
}

CadError short_read() { return CadError::io(std::string("failed to fill whole buffer")); }

// The pair moves once, from the stack into the result.
PairResult pop_pushed_pair(std::vector<DxfPair>& stack) {
  PairResult result{std::optional<DxfPair>()};
  result.value().emplace(std::move(stack.back()));
  stack.pop_back();
  return result;
}

// Captures a pair of a 1001-1071 run and the first handle text of the record.
void capture_xdata_pair(CapturedXdata& captured, bool& in_xdata, const DxfPair& pair) {
  if (pair.code == 1001) {
    in_xdata = true;
    captured.pairs.push_back(pair);
  } else if (pair.code < 1000 || pair.code > 1071) {
    in_xdata = false;
  } else if (in_xdata) {
    captured.pairs.push_back(pair);
  }
  if ((pair.code == 5 || pair.code == 105) && !captured.handle_text) {
    captured.handle_text = std::string(trim_white_space(pair.text));
  }
}

}  // namespace

void append_latin1_bytes(std::string_view bytes, std::string& text) {
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x80) {
      text.push_back(c);
    } else {
      text.push_back(static_cast<char>(0xC0 | (b >> 6)));
      text.push_back(static_cast<char>(0x80 | (b & 0x3F)));
    }
  }
}

std::string decode_caret_escapes(std::string_view text) {
  std::string out(text);
  if (out.find('^') == std::string::npos) return out;
  constexpr std::pair<std::string_view, char> kReplacements[] = {{"^J", '\n'}, {"^M", '\r'}, {"^I", '\t'}, {"^ ", '^'}};
  for (const auto& [sequence, replacement] : kReplacements) {
    if (out.find(sequence) == std::string::npos) continue;
    std::string next;
    next.reserve(out.size());
    for (std::size_t i = 0; i < out.size();) {
      if (out.compare(i, 2, sequence) == 0) {
        next.push_back(replacement);
        i += 2;
      } else {
        next.push_back(out[i]);
        ++i;
      }
    }
    out = std::move(next);
  }
  return out;
}

std::string format_binary_double(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  const std::string_view scientific(buffer, static_cast<std::size_t>(result.ptr - buffer));
  // scientific is "[-]d[.ddd]e(+|-)XX": split into sign, digits and exponent.
  std::string out;
  std::size_t i = 0;
  if (scientific[0] == '-') {
    out.push_back('-');
    i = 1;
  }
  const std::size_t e_pos = scientific.find('e');
  std::string digits;
  for (std::size_t k = i; k < e_pos; ++k) {
    if (scientific[k] != '.') digits.push_back(scientific[k]);
  }
  int exponent = 0;
  std::string_view exponent_text = scientific.substr(e_pos + 1);
  if (!exponent_text.empty() && exponent_text.front() == '+') exponent_text.remove_prefix(1);
  std::from_chars(exponent_text.data(), exponent_text.data() + exponent_text.size(), exponent);
  if (value == 0.0) exponent = 0;
  const int count = static_cast<int>(digits.size());
  if (exponent >= -5 && exponent <= 15) {
    if (exponent >= 0) {
      if (count <= exponent + 1) {
        out += digits;
        out.append(static_cast<std::size_t>(exponent + 1 - count), '0');
        out += ".0";
      } else {
        out.append(digits, 0, static_cast<std::size_t>(exponent + 1));
        out.push_back('.');
        out.append(digits, static_cast<std::size_t>(exponent + 1));
      }
    } else {
      out += "0.";
      out.append(static_cast<std::size_t>(-exponent - 1), '0');
      out += digits;
    }
    return out;
  }
  out.push_back(digits[0]);
  if (count > 1) {
    out.push_back('.');
    out.append(digits, 1);
  }
  out.push_back('e');
  out += decimal(exponent);
  return out;
}

// ---------------------------------------------------------------------------
// ASCII DXF

PairResult read_dxf_line(DxfTextCursor& cursor) {
  // Every path returns this one result, so it is built where the caller
  // receives it: the pair is made inside it (an empty optional moves for
  // free) and is neither copied nor moved on the way out.
  PairResult result{std::optional<DxfPair>()};
  // Until the pair is complete, a failure is placed at the line about to be read.
  const std::uint64_t pair_start = cursor.byte_counter;
  cursor.position.byte_offset = pair_start;
  cursor.position.line = vorn::saturating_add(cursor.line_counter, 1);

  std::string_view code_line;
  bool plain_code = false;
  if (!take_line(cursor, code_line, plain_code)) return result;
  const std::uint64_t code_line_number = cursor.line_counter;
  if (!plain_code && !vorn::is_ascii(code_line) && !vorn::utf8_is_valid(code_line)) {
    result = CadError::parse("Invalid UTF-8 in code at line " + std::to_string(code_line_number));
    return result;
  }
  // Code lines read as the viewer's tokenizer reads them.
  const auto code = vorn::dxf::parse_dxf_group_code(code_line);
  if (!code) {
    result = CadError::parse("Invalid DXF code at line " + std::to_string(code_line_number) + ": '" +
                             std::string(code_line) + "'");
    return result;
  }

  std::string_view value_line;
  bool plain_value = false;
  if (!take_line(cursor, value_line, plain_value)) {
    result = CadError::parse("Unexpected EOF after code " + decimal(*code) + " at line " +
                             std::to_string(code_line_number));
    return result;
  }
  DxfPair& pair = result.value().emplace();
  if (plain_value && (!cursor.code_page || ascii_transparent(*cursor.code_page))) {
    pair.text.append(value_line);  // into the empty text: no replace bookkeeping
  } else {
    pair.text = decode_value_line(value_line, cursor.code_page);
  }
  pair.value = type_group_value(*code, pair.text);
  pair.checked_code = listed_group_code(*code);
  pair.code = *code;
  track_record_context(cursor, pair, pair_start);
  return result;
}

PairResult DxfTextReader::next_group_pair() {
  if (pushed_) {
    std::optional<DxfPair> pair = std::move(pushed_);
    pushed_.reset();
    return pair;
  }
  return read_dxf_line(cursor_);
}

CadResult<std::optional<std::int32_t>> DxfTextReader::peek_code() {
  if (!pushed_) {
    PairResult result = read_dxf_line(cursor_);
    if (!result.ok()) return std::move(result).error();
    if (!result.value()) return std::optional<std::int32_t>();
    pushed_ = std::move(*result.value());
  }
  return std::optional<std::int32_t>(pushed_->code);
}

CadResult<void> DxfTextReader::rewind() {
  cursor_.byte_counter = 0;
  cursor_.line_counter = 0;
  cursor_.position = ReaderPosition{};
  pushed_.reset();
  return {};
}

// ---------------------------------------------------------------------------
// Binary DXF

CadResult<BinaryPairReader> BinaryPairReader::create(std::string_view input) {
  if (input.size() < kBinaryDxfSentinel.size()) return short_read();
  if (input.substr(0, kBinaryDxfSentinel.size()) != kBinaryDxfSentinel) {
    return CadError::parse("Invalid binary DXF sentinel");
  }
  if (input.size() < kBinaryDxfSentinel.size() + 2) return short_read();
  const auto first = static_cast<unsigned char>(input[kBinaryDxfSentinel.size()]);
  const auto second = static_cast<unsigned char>(input[kBinaryDxfSentinel.size() + 1]);
  return BinaryPairReader(input, first == 0 && second >= 32 && second <= 126);
}

CadResult<void> BinaryPairReader::rewind() {
  pushed_.reset();
  position_ = ReaderPosition{};
  offset_ = kBinaryDxfSentinel.size();
  if (input_.size() < kBinaryDxfSentinel.size()) return short_read();
  if (input_.substr(0, kBinaryDxfSentinel.size()) != kBinaryDxfSentinel) {
    return CadError::parse("Invalid binary DXF sentinel");
  }
  if (input_.size() < kBinaryDxfSentinel.size() + 2) return short_read();
  return {};
}

PairResult BinaryPairReader::read_pair() {
  position_.byte_offset = offset_;
  position_.line.reset();
  const std::size_t left = input_.size() - std::min(offset_, input_.size());
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(input_[offset_ + k]); };
  const auto read_le = [&](std::size_t width) {
    std::uint64_t value = 0;
    for (std::size_t k = 0; k < width; ++k) value |= static_cast<std::uint64_t>(byte(k)) << (8 * k);
    offset_ += width;
    return value;
  };

  std::int32_t code = 0;
  if (one_byte_codes_) {
    if (left < 1) return std::optional<DxfPair>();
    const unsigned char first = byte(0);
    ++offset_;
    if (first == 255) {
      // Data that ends inside the escaped code ends the stream, as it does
      // inside a two-byte code.
      if (left < 3) {
        offset_ = input_.size();
        return std::optional<DxfPair>();
      }
      code = static_cast<std::int16_t>(read_le(2));
    } else {
      code = first;
    }
  } else {
    if (left < 2) return std::optional<DxfPair>();
    code = static_cast<std::int16_t>(read_le(2));
  }

  const std::size_t remaining = input_.size() - offset_;
  const GroupValueKind kind = group_value_kind(code);
  const auto need = [&](std::size_t width) { return remaining >= width; };
  DxfPair pair;
  switch (kind) {
    case GroupValueKind::Bool: {
      if (!need(1)) break;
      const bool on = read_le(1) != 0;
      pair = make_pair(code, on ? "1" : "0", PairValue::from_bool(on));
      track_record_pair(position_, pair);
      return std::optional<DxfPair>(std::move(pair));
    }
    case GroupValueKind::Int8:
    case GroupValueKind::Int16:
    case GroupValueKind::Int32:
    case GroupValueKind::Int64: {
      const std::size_t width = kind == GroupValueKind::Int32 ? 4 : kind == GroupValueKind::Int64 ? 8 : 2;
      if (!need(width)) break;
      const std::uint64_t raw = read_le(width);
      std::int64_t value = 0;
      if (width == 2) value = static_cast<std::int16_t>(raw);
      if (width == 4) value = static_cast<std::int32_t>(raw);
      if (width == 8) value = static_cast<std::int64_t>(raw);
      pair = make_pair(code, decimal(value), PairValue::from_int(value));
      track_record_pair(position_, pair);
      return std::optional<DxfPair>(std::move(pair));
    }
    case GroupValueKind::Double: {
      if (!need(8)) break;
      const std::uint64_t raw = read_le(8);
      double value = 0;
      std::memcpy(&value, &raw, sizeof value);
      pair = make_pair(code, format_binary_double(value), PairValue::from_double(value));
      track_record_pair(position_, pair);
      return std::optional<DxfPair>(std::move(pair));
    }
    case GroupValueKind::Binary: {
      if (!need(1)) break;
      const std::size_t length = static_cast<std::size_t>(read_le(1));
      if (remaining - 1 < length) break;
      std::string text;
      vorn::dxf::append_dxf_hex(text, input_.substr(offset_, length));
      offset_ += length;
      pair = parse_group_value(code, std::move(text));
      track_record_pair(position_, pair);
      return std::optional<DxfPair>(std::move(pair));
    }
    case GroupValueKind::Unknown:
    case GroupValueKind::String:
    case GroupValueKind::Handle: {
      // A text value ends with its NUL byte; without one it is cut short.
      const std::size_t nul = input_.find('\0', offset_);
      if (nul == std::string_view::npos) break;
      std::string text = decode_value_bytes(input_.substr(offset_, nul - offset_), code_page_, false);
      offset_ = nul + 1;
      apply_text_escapes(text);
      pair = parse_group_value(code, std::move(text));
      track_record_pair(position_, pair);
      return std::optional<DxfPair>(std::move(pair));
    }
  }
  // A value cut short by the end of the input.
  offset_ = input_.size();
  return short_read();
}

PairResult BinaryPairReader::next_group_pair() {
  if (pushed_) {
    std::optional<DxfPair> pair = std::move(pushed_);
    pushed_.reset();
    return pair;
  }
  return read_pair();
}

CadResult<std::optional<std::int32_t>> BinaryPairReader::peek_code() {
  if (!pushed_) {
    PairResult result = read_pair();
    if (!result.ok()) return std::move(result).error();
    if (!result.value()) return std::optional<std::int32_t>();
    pushed_ = std::move(*result.value());
  }
  return std::optional<std::int32_t>(pushed_->code);
}

// ---------------------------------------------------------------------------
// Push-back and capture

PairResult PushBackPairReader::next_group_pair() {
  // One named result returned on every path, so it is handed out without a move.
  const bool from_inner = stack_.empty();
  PairResult result = from_inner ? inner_->next_group_pair() : pop_pushed_pair(stack_);
  if (from_inner && capture_ && result.ok() && result.value()) {
    capture_xdata_pair(captured_, in_xdata_, *result.value());
  }
  return result;
}

CadResult<std::optional<std::int32_t>> PushBackPairReader::peek_code() {
  if (!stack_.empty()) return std::optional<std::int32_t>(stack_.back().code);
  return inner_->peek_code();
}

CadResult<void> PushBackPairReader::rewind() {
  stack_.clear();
  return inner_->rewind();
}

void PushBackPairReader::set_xdata_capture(bool on) {
  capture_ = on;
  in_xdata_ = false;
  captured_ = CapturedXdata{};
}

CapturedXdata PushBackPairReader::take_captured_xdata() {
  CapturedXdata out = std::move(captured_);
  captured_ = CapturedXdata{};
  return out;
}

CadResult<std::unique_ptr<DxfPairStream>> open_dxf_pair_stream(std::string_view input) {
  // The whole text is in memory, so the readers take it directly, without a read buffer between.
  std::unique_ptr<DxfPairStream> inner;
  if (input.substr(0, 18) == kBinaryDxfSentinel.substr(0, 18)) {
    auto binary = KESTRAND_TRY(BinaryPairReader::create(input));
    inner = std::make_unique<BinaryPairReader>(std::move(binary));
  } else {
    inner = std::make_unique<DxfTextReader>(input);
  }
  return std::unique_ptr<DxfPairStream>(std::make_unique<PushBackPairReader>(std::move(inner)));
}

}  // namespace kestrand
