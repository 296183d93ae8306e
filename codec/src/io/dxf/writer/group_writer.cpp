#include "io/dxf/writer/group_writer.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "io/dxf/dxf_pair.h"

namespace kestrand {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

bool is_ascii(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// Upper-case hexadecimal without leading zeros ("0" for 0) into buf; returns the length.
std::size_t format_handle(char* buf, std::uint64_t handle) {
  char tmp[16];
  std::size_t n = 0;
  do {
    tmp[n++] = kHexDigits[handle & 0xF];
    handle >>= 4;
  } while (handle != 0);
  for (std::size_t i = 0; i < n; ++i) buf[i] = tmp[n - 1 - i];
  return n;
}

std::optional<std::int64_t> parse_integer_text(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::size_t i = 0;
  bool negative = false;
  if (text[0] == '+' || text[0] == '-') {
    negative = text[0] == '-';
    i = 1;
  }
  if (i == text.size()) return std::nullopt;
  std::uint64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return std::nullopt;
    const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
    if (magnitude > (UINT64_MAX - digit) / 10) return std::nullopt;
    magnitude = magnitude * 10 + digit;
  }
  if (negative) {
    if (magnitude > static_cast<std::uint64_t>(INT64_MAX) + 1) return std::nullopt;
    return static_cast<std::int64_t>(0 - magnitude);
  }
  if (magnitude > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
  return static_cast<std::int64_t>(magnitude);
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

// -- Text helpers -------------------------------------------------------------

std::string paragraphs_for_line_breaks(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r') {
      out += "\\P";
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if (c == '\n') {
      out += "\\P";
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::string escape_dxf_text(std::string_view text) {
  std::string caret;
  if (text.find('^') != std::string_view::npos) {
    caret.reserve(text.size() + 4);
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
  if (!std::isfinite(value)) return "0.0";
  const double magnitude = std::fabs(value);
  char buf[400];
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
  if (text.find('.') == std::string::npos) text += ".0";
  return text;
}

// -- GroupWriter --------------------------------------------------------------

void GroupWriter::append_text(std::string_view text) {
  if (!code_page_ || is_ascii(text)) {
    out_.append(text);
    return;
  }
  const std::vector<std::uint8_t> bytes = encode_code_page_text(text, *code_page_);
  out_.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

void GroupWriter::write_binary_pieces(std::int32_t code, std::span<const std::uint8_t> bytes) {
  for (std::size_t offset = 0; offset < bytes.size(); offset += 127) {
    write_binary(code, bytes.subspan(offset, std::min<std::size_t>(127, bytes.size() - offset)));
  }
}

// -- TextWriter -----------------------------------------------------------------

void GroupWriter::flush() {
  if (sink_ == nullptr || out_.empty()) return;
  if (!error_) {
    if (CadResult<void> written = sink_->write(out_); !written.ok()) fail(std::move(written).error());
  }
  out_.clear();
}

void TextWriter::code_line(std::int32_t code) {
  flush_full_chunk();
  char buf[16];
  const auto result = std::to_chars(buf, buf + sizeof buf, code);
  const std::size_t length = static_cast<std::size_t>(result.ptr - buf);
  if (length < 3) out_.append(3 - length, ' ');
  out_.append(buf, length);
  out_.append("\r\n", 2);
}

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
  if (text.find_first_of("^\r\n") == std::string_view::npos) {
    append_text(text);
  } else {
    append_text(escape_dxf_text(text));
  }
  out_.append("\r\n", 2);
}

void TextWriter::write_xrecord_string(std::int32_t code, std::string_view text) {
  code_line(code);
  if (text.find_first_of("^\r\n\t") == std::string_view::npos) {
    append_text(text);
  } else {
    append_text(escape_xrecord_text(text));
  }
  out_.append("\r\n", 2);
}

void TextWriter::write_i16(std::int32_t code, std::int64_t value) {
  code_line(code);
  right_aligned(static_cast<std::int16_t>(static_cast<std::uint16_t>(value & 0xFFFF)));
}

void TextWriter::write_i32(std::int32_t code, std::int64_t value) {
  code_line(code);
  right_aligned(static_cast<std::int32_t>(static_cast<std::uint32_t>(value & 0xFFFFFFFF)));
}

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
  if (std::isfinite(value) && (magnitude == 0.0 || (magnitude >= 1e-15 && magnitude < 1e15))) {
    char buf[400];
    const auto result = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    const std::string_view text(buf, static_cast<std::size_t>(result.ptr - buf));
    out_.append(text);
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

void TextWriter::write_binary(std::int32_t code, std::span<const std::uint8_t> bytes) {
  code_line(code);
  const std::size_t start = out_.size();
  out_.resize(start + bytes.size() * 2);
  char* p = out_.data() + start;
  for (std::uint8_t b : bytes) {
    *p++ = kHexDigits[b >> 4];
    *p++ = kHexDigits[b & 0xF];
  }
  out_.append("\r\n", 2);
}

// -- BinaryWriter ---------------------------------------------------------------

template <typename T>
void BinaryWriter::little_endian(T value) {
  using U = std::make_unsigned_t<T>;
  U bits = static_cast<U>(value);
  char buf[sizeof(T)];
  for (std::size_t i = 0; i < sizeof(T); ++i) {
    buf[i] = static_cast<char>(bits & 0xFF);
    bits = static_cast<U>(bits >> 8);
  }
  out_.append(buf, sizeof(T));
}

void BinaryWriter::code(std::int32_t code) {
  flush_full_chunk();
  little_endian<std::int16_t>(static_cast<std::int16_t>(code));
}

void BinaryWriter::write_int_value(std::int32_t group, std::int64_t value) {
  switch (group_value_kind(group)) {
    case GroupValueKind::Bool:
      code(group);
      out_.push_back(static_cast<char>(value & 0xFF));
      return;
    case GroupValueKind::Int8:
    case GroupValueKind::Int16:
      code(group);
      little_endian<std::int16_t>(static_cast<std::int16_t>(value));
      return;
    case GroupValueKind::Int32:
      code(group);
      little_endian<std::int32_t>(static_cast<std::int32_t>(value));
      return;
    case GroupValueKind::Int64:
      code(group);
      little_endian<std::int64_t>(value);
      return;
    case GroupValueKind::Double:
      write_double(group, static_cast<double>(value));
      return;
    default:
      fail(CadError::invalid_dxf_code(group));
  }
}

void BinaryWriter::write_bool(std::int32_t group, bool value) {
  if (group_value_kind(group) == GroupValueKind::Bool) {
    code(group);
    out_.push_back(value ? 1 : 0);
    return;
  }
  write_int_value(group, value ? 1 : 0);
}

void BinaryWriter::write_double(std::int32_t group, double value) {
  code(group);
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  little_endian<std::uint64_t>(bits);
}

void BinaryWriter::write_handle(std::int32_t group, std::uint64_t handle) {
  code(group);
  char buf[16];
  out_.append(buf, format_handle(buf, handle));
  out_.push_back('\0');
}

void BinaryWriter::write_binary(std::int32_t group, std::span<const std::uint8_t> bytes) {
  std::size_t offset = 0;
  do {
    const std::size_t n = std::min<std::size_t>(255, bytes.size() - offset);
    code(group);
    out_.push_back(static_cast<char>(n));
    out_.append(reinterpret_cast<const char*>(bytes.data() + offset), n);
    offset += n;
  } while (offset < bytes.size());
}

std::optional<CadError> BinaryWriter::try_write_text_value(std::int32_t group, std::string_view text,
                                                           bool paragraphs) {
  const GroupValueKind kind = group_value_kind(group);
  if (kind == GroupValueKind::Unknown) return CadError::invalid_dxf_code(group);
  if (kind == GroupValueKind::String || kind == GroupValueKind::Handle) {
    std::string converted;
    if (paragraphs && text.find_first_of("\r\n") != std::string_view::npos) {
      converted = paragraphs_for_line_breaks(text);
      text = converted;
    }
    code(group);
    if (text.find('\0') != std::string_view::npos) {
      std::string without_nul;
      for (char c : text) {
        if (c != '\0') without_nul.push_back(c);
      }
      append_text(without_nul);
    } else {
      append_text(text);
    }
    out_.push_back('\0');
    return std::nullopt;
  }
  const std::string_view trimmed = trim_white_space(text);
  const auto invalid = [group] { return CadError::parse("Invalid text value for binary DXF group " + std::to_string(group)); };
  switch (kind) {
    case GroupValueKind::Bool: {
      const auto number = parse_integer_text(trimmed);
      if (!number) return invalid();
      code(group);
      out_.push_back(*number != 0 ? 1 : 0);
      return std::nullopt;
    }
    case GroupValueKind::Int8:
    case GroupValueKind::Int16: {
      const auto number = parse_integer_text(trimmed);
      if (!number || *number < INT16_MIN || *number > INT16_MAX) return invalid();
      code(group);
      little_endian<std::int16_t>(static_cast<std::int16_t>(*number));
      return std::nullopt;
    }
    case GroupValueKind::Int32: {
      const auto number = parse_integer_text(trimmed);
      if (!number || *number < INT32_MIN || *number > INT32_MAX) return invalid();
      code(group);
      little_endian<std::int32_t>(static_cast<std::int32_t>(*number));
      return std::nullopt;
    }
    case GroupValueKind::Int64: {
      const auto number = parse_integer_text(trimmed);
      if (!number) return invalid();
      code(group);
      little_endian<std::int64_t>(*number);
      return std::nullopt;
    }
    case GroupValueKind::Double: {
      const auto number = parse_double_value(trimmed);
      if (!number) return invalid();
      write_double(group, *number);
      return std::nullopt;
    }
    case GroupValueKind::Binary: {
      if (trimmed.size() % 2 != 0) return invalid();
      std::vector<std::uint8_t> bytes(trimmed.size() / 2);
      for (std::size_t i = 0; i < bytes.size(); ++i) {
        const int high = hex_value(trimmed[2 * i]);
        const int low = hex_value(trimmed[2 * i + 1]);
        if (high < 0 || low < 0) return invalid();
        bytes[i] = static_cast<std::uint8_t>(high * 16 + low);
      }
      write_binary(group, bytes);
      return std::nullopt;
    }
    default:
      return CadError::invalid_dxf_code(group);
  }
}

void BinaryWriter::write_retained(std::int32_t group, std::string_view text) { write_text_value(group, text, true); }

}  // namespace kestrand
