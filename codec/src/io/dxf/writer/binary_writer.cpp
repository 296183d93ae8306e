// The binary_writer module: binary DXF groups, a two-byte code and a value in
// the width of the code's value kind.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "io/dxf/dxf_pair.h"
#include "io/dxf/writer/group_writer.h"
#include "io/dxf/writer/group_writer_p.h"

namespace kestrand {
namespace {

// Parses a whole string as a signed decimal, with no blanks, fraction or trailing characters
// allowed; callers trim first. The digits gather in an unsigned magnitude and the sign is applied
// last, because the smallest 64-bit value has a magnitude one larger than INT64_MAX. Empty text, a
// lone sign and overflow give nullopt.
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
    // Tested before multiplying, since unsigned overflow would wrap unnoticed. With magnitude
    // 1844674407370955161 a digit 5 still fits and gives UINT64_MAX, while a digit 6 is rejected.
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

// Emits the low byte first by shifting, so the result does not depend on the host's byte order.
// The shifts work on the unsigned counterpart, which keeps the bit pattern of negatives: int16 -2
// becomes FE FF.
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

// Starts a group. The flush comes before the code bytes, so it falls between two groups and not
// between a code and its value.
void BinaryWriter::code(std::int32_t code) {
  flush_full_chunk();
  little_endian<std::int16_t>(static_cast<std::int16_t>(code));
}

// The width follows the group's value kind, not the argument's type: one byte for Bool, two for
// Int8 as well as Int16. The casts keep the low bits only, so the caller passes a value that fits
// the kind.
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
      // Reported before any code bytes go out, so no code is left without a value.
      fail(CadError::invalid_dxf_code(group));
  }
}

void BinaryWriter::write_group_value(std::int32_t group, bool value) {
  if (group_value_kind(group) == GroupValueKind::Bool) {
    code(group);
    out_.push_back(value ? 1 : 0);
    return;
  }
  // A flag under a numeric group takes that group's width: under an Int16 code, true becomes 01 00
  // instead of a single byte.
  write_int_value(group, value ? 1 : 0);
}

void BinaryWriter::write_double(std::int32_t group, double value) {
  code(group);
  std::uint64_t bits = 0;
  // Copies the bit pattern without conversion, so every double keeps its exact bits; 1.0 ends in
  // F0 3F.
  std::memcpy(&bits, &value, sizeof bits);
  little_endian<std::uint64_t>(bits);
}

void BinaryWriter::write_handle(std::int32_t group, std::uint64_t handle) {
  code(group);
  // Sixteen characters hold the hex digits of any 64-bit handle. The NUL is pushed separately, as
  // handles are stored as terminated text even in binary DXF.
  char buf[16];
  out_.append(buf, format_handle(buf, handle));
  out_.push_back('\0');
}

void BinaryWriter::write_binary(std::int32_t group, std::span<const std::uint8_t> bytes) {
  std::size_t offset = 0;
  // The length byte holds at most 255, so longer data repeats the group: 600 bytes become chunks
  // of 255, 255 and 90. Testing at the end makes empty input still write one group of length 0.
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
    // Declared outside the branch because `text` may become a view into it and is read further
    // down.
    std::string converted;
    if (paragraphs && text.find_first_of("\r\n") != std::string_view::npos) {
      converted = paragraphs_for_line_breaks(text);
      text = converted;
    }
    code(group);
    // NUL bytes are dropped from XRECORD text too: one would end the value early.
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
  // Only the parsed kinds are trimmed; strings and handles above keep their blanks. Each case
  // below parses and checks its value completely before writing the code, so a rejected text adds
  // nothing to the output.
  const std::string_view trimmed = trim_white_space(text);
  const auto invalid = [group] { return CadError::parse("Invalid text value for binary DXF group " + std::to_string(group)); };
  switch (kind) {
    case GroupValueKind::Bool: {
      const auto number = parse_integer_text(trimmed);
      if (!number) return invalid();
      code(group);
      // Any nonzero integer counts as true, so "-3" writes 1, but words such as "true" do not
      // parse.
      out_.push_back(*number != 0 ? 1 : 0);
      return std::nullopt;
    }
    case GroupValueKind::Int8:
    case GroupValueKind::Int16: {
      const auto number = parse_integer_text(trimmed);
      // Out-of-range text is refused, not narrowed: 40000 would otherwise turn into -25536.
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
      // Two hex digits make one byte, in either case: "0aFF" gives 10 and 255. The bytes are
      // collected first, so a bad digit near the end is found before a chunk has been written.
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

void BinaryWriter::write_retained(std::int32_t group, std::string_view text) { write_text_value(group, text); }

}  // namespace kestrand
