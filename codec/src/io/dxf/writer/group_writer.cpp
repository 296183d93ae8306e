// Shared parts of the group writers: the text escaping and real notation of
// text DXF, and the output buffer with its sink.
#include "io/dxf/writer/group_writer.h"
#include "io/dxf/writer/section_writer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace kestrand {
namespace {

// Puts strings and reals into the notation of text DXF and passes the buffered output on to the
// sink. Line breaks become paragraph marks in ordinary text but caret codes in xrecord text.
// append_text re-encodes text only when a code page is set and the text leaves ASCII, where the
// bytes would be the same. flush hands the buffer to the sink until a first error is recorded;
// after that the output is dropped.
bool is_ascii(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

}  // namespace

// -- Text helpers -------------------------------------------------------------

std::string paragraphs_for_line_breaks(std::string_view text) {
  // CRLF goes first, so that a pair gives one paragraph mark and not two.
  return replace_byte_with_paragraph(replace_byte_with_paragraph(replace_crlf(text), '\r'), '\n');
}

std::string escape_dxf_text(std::string_view text) {
  std::string caret;
  if (text.find('^') != std::string_view::npos) {
    caret.reserve(text.size() + 4);
    // A caret gets a space unless one follows: "a^b" becomes "a^ b", and "a^ b" stays.
    for (std::size_t i = 0; i < text.size(); ++i) {
      caret.push_back(text[i]);
      if (text[i] == '^' && (i + 1 >= text.size() || text[i + 1] != ' ')) caret.push_back(' ');
    }
    text = caret;
  }
  if (text.find_first_of("\r\n") == std::string_view::npos) return std::string(text);
  return paragraphs_for_line_breaks(text);
}

std::string escape_xrecord_text(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 4);
  for (std::size_t i = 0; i < text.size(); ++i) {
    switch (text[i]) {
      case '^': out += "^ "; break;
      case '\r': out += "^M"; break;
      case '\n': out += "^J"; break;
      case '\t': out += "^I"; break;
      default: out.push_back(text[i]);
    }
  }
  return out;
}

std::string format_dxf_double(double value) {
  // NaN and the infinities have no DXF notation.
  if (!std::isfinite(value)) return "0.0";
  const double magnitude = std::fabs(value);
  char buf[400];
  // 1e20 prints as 1.0000000000000000e+20 and leaves as 1.0000000000000000e20, without plus sign
  // or leading exponent zeros.
  if ((magnitude > 0.0 && magnitude < 1e-15) || magnitude >= 1e15) {
    const int n = std::snprintf(buf, sizeof buf, "%.16e", value);
    std::string text(buf, static_cast<std::size_t>(n));
    const std::size_t e = text.find('e');
    std::string mantissa = text.substr(0, e);
    std::string_view exponent = std::string_view(text).substr(e + 1);
    bool negative = false;
    if (!exponent.empty() && (exponent[0] == '+' || exponent[0] == '-')) {
      negative = exponent[0] == '-';
      exponent.remove_prefix(1);
    }
    while (exponent.size() > 1 && exponent[0] == '0') exponent.remove_prefix(1);
    return mantissa + "e" + (negative ? "-" : "") + std::string(exponent);
  }
  const auto result = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
  std::string text(buf, result.ptr);
  // to_chars gives "5" for 5.0; the suffix keeps it a real.
  if (text.find('.') == std::string::npos) text += ".0";
  return text;
}

// -- DxfGroupWriter --------------------------------------------------------------

void DxfGroupWriter::append_text(std::string_view text) {
  if (!code_page_ || is_ascii(text)) {
    out_.append(text);
    return;
  }
  const std::vector<std::uint8_t> bytes = encode_code_page_text(text, *code_page_);
  out_.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

void DxfGroupWriter::write_binary_pieces(std::int32_t code, std::span<const std::uint8_t> bytes) {
  // 300 bytes give pieces of 127, 127 and 46; no bytes give no group.
  for (std::size_t offset = 0; offset < bytes.size(); offset += 127) {
    write_binary(code, bytes.subspan(offset, std::min<std::size_t>(127, bytes.size() - offset)));
  }
}

void DxfGroupWriter::flush() {
  if (sink_ == nullptr || out_.empty()) return;
  if (!error_) {
    if (CadResult<void> written = sink_->write(out_); !written.ok()) fail(std::move(written).error());
  }
  // Cleared after a failure too, so that the buffer cannot keep growing.
  out_.clear();
}

}  // namespace kestrand
