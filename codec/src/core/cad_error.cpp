// CadError display and debug texts.
#include "core/cad_error.h"

#include <array>
#include <charconv>

namespace kestrand {

namespace {

// Indexed by the numeric value of CadErrorKind, so the order here must follow the enumerators. A
// new kind needs its name at the matching place and a larger array size.
constexpr std::array<std::string_view, 18> kKindNames = {
    "Io",          "UnsupportedVersion", "Compression",    "Parse",         "InvalidDxfCode", "InvalidHandle",
    "ObjectNotFound", "InvalidEntityType", "ChecksumMismatch", "InvalidHeader", "InvalidFormat", "RecoveryFailed",
    "InvalidSentinel", "Decompression",   "Decryption",     "Encoding",      "NotImplemented", "Custom"};

// Quoted debug form: double quotes, with quotes, backslashes and control
// characters escaped.
std::string quoted(std::string_view text) {
  // Bytes from 0x80 up are copied unchanged, so UTF-8 text stays readable in the quoted form. The
  // two extra bytes reserved are for the quotes; escapes may still make the string grow.
  std::string out;
  out.reserve(text.size() + 2);
  out.push_back('"');
  for (const char ch : text) {
    // Plain char may be signed. Without the cast, bytes from 0x80 up could compare as negative and
    // be taken for control characters.
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20 || c == 0x7F) {
          static constexpr char kHex[] = "0123456789abcdef";
          out += "\\u{";
          if (c >= 0x10) out.push_back(kHex[c >> 4]);
          out.push_back(kHex[c & 0xF]);
          out.push_back('}');
        } else {
          out.push_back(ch);
        }
    }
  }
  out.push_back('"');
  return out;
}

std::string decimal(std::int64_t value) {
  // The longest 64-bit value takes 20 characters with its sign, so the conversion cannot run out
  // of room. std::to_chars writes no terminator, which is why the string is built from the end
  // pointer.
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

// Kept apart from decimal() so that values with the top bit set, such as large handles, do not
// print as negative.
std::string unsigned_decimal(std::uint64_t value) {
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

}  // namespace

std::string_view cad_error_kind_name(CadErrorKind kind) {
  const auto index = static_cast<std::size_t>(kind);
  // The bounds check covers a kind cast from a number outside the enumeration, which is named like
  // a custom error.
  return index < kKindNames.size() ? kKindNames[index] : std::string_view("Custom");
}

// Writes no padding, so 0 gives 0x0 and 255 gives 0xFF. std::to_chars produces lower-case digits,
// and only those are raised; the x of the prefix stays small.
std::string alternate_upper_hex(std::uint64_t value) {
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, 16);
  std::string out = "0x";
  for (const char* p = buffer; p != result.ptr; ++p) {
    const char c = *p;
    out.push_back(c >= 'a' && c <= 'f' ? static_cast<char>(c - 'a' + 'A') : c);
  }
  return out;
}

// The system's message is fetched here and stored as text, so message() does not consult the code
// again. The code itself is kept beside it.
CadError CadError::io(std::error_code code) {
  CadError e(CadErrorKind::Io, code.message());
  e.io_code_ = code;
  return e;
}

// For failures that come with a text only; unlike the overload above, it stores no error code.
CadError CadError::io(std::string message) { return {CadErrorKind::Io, std::move(message)}; }

CadError CadError::invalid_dxf_code(std::int32_t code) {
  CadError e(CadErrorKind::InvalidDxfCode, {});
  // The signed step in between extends the sign, so -5 is stored as 0xFFFFFFFFFFFFFFFB and its low
  // 32 bits still hold the original code. Both display methods read it through dxf_code().
  e.number_ = static_cast<std::uint64_t>(static_cast<std::int64_t>(code));
  return e;
}

CadError CadError::invalid_handle(std::uint64_t handle) {
  // The text stays empty because message() and debug() build their output for this kind from the
  // number.
  CadError e(CadErrorKind::InvalidHandle, {});
  e.number_ = handle;
  return e;
}

CadError CadError::object_not_found(std::uint64_t handle) {
  CadError e(CadErrorKind::ObjectNotFound, {});
  e.number_ = handle;
  return e;
}

CadError CadError::checksum_mismatch(std::uint32_t expected, std::uint32_t actual) {
  CadError e(CadErrorKind::ChecksumMismatch, {});
  e.expected_ = expected;
  e.actual_ = actual;
  return e;
}

// Maps a kind known only at run time to the factory for that kind. The text is moved along, and
// exactly one branch consumes it.
CadError make_cad_error(CadErrorKind kind, std::string text) {
  switch (kind) {
    case CadErrorKind::Io:
      return CadError::io(std::move(text));
    case CadErrorKind::UnsupportedVersion:
      return CadError::unsupported_version(std::move(text));
    case CadErrorKind::Compression:
      return CadError::compression(std::move(text));
    case CadErrorKind::Parse:
      return CadError::parse(std::move(text));
    case CadErrorKind::InvalidDxfCode:
    case CadErrorKind::InvalidHandle:
    case CadErrorKind::ObjectNotFound:
    case CadErrorKind::ChecksumMismatch:
      // Numeric payloads come through their own factories; a text here is kept
      // as a custom message rather than lost.
      return CadError::custom(std::move(text));
    case CadErrorKind::InvalidEntityType:
      return CadError::invalid_entity_type(std::move(text));
    case CadErrorKind::InvalidHeader:
      return CadError::invalid_header(std::move(text));
    case CadErrorKind::InvalidFormat:
      return CadError::invalid_format(std::move(text));
    case CadErrorKind::RecoveryFailed:
      return CadError::recovery_failed(std::move(text));
    case CadErrorKind::InvalidSentinel:
      return CadError::invalid_sentinel(std::move(text));
    case CadErrorKind::Decompression:
      return CadError::decompression(std::move(text));
    case CadErrorKind::Decryption:
      return CadError::decryption(std::move(text));
    case CadErrorKind::Encoding:
      return CadError::encoding(std::move(text));
    case CadErrorKind::NotImplemented:
      return CadError::not_implemented(std::move(text));
    case CadErrorKind::Custom:
      return CadError::custom(std::move(text));
  }
  // Reached only by a value that matches no enumerator; the text is still kept, as a custom error.
  return CadError::custom(std::move(text));
}

// Builds the text for users: a fixed prefix for the kind, followed by the stored text or the
// formatted numbers. Handles and checksums appear in hexadecimal here, whereas debug() prints them
// in decimal.
std::string CadError::message() const {
  switch (kind_) {
    case CadErrorKind::Io:
      return "IO error: " + text_;
    case CadErrorKind::UnsupportedVersion:
      // The version is the one text shown quoted here, so an empty or odd version string remains
      // visible in the message.
      return "Unsupported CAD version: " + quoted(text_);
    case CadErrorKind::Compression:
      return "Compression error: " + text_;
    case CadErrorKind::Parse:
      return "Parse error: " + text_;
    case CadErrorKind::InvalidDxfCode:
      return "Invalid DXF code: " + decimal(dxf_code());
    case CadErrorKind::InvalidHandle:
      return "Invalid handle: " + alternate_upper_hex(number_);
    case CadErrorKind::ObjectNotFound:
      return "Object not found: handle " + alternate_upper_hex(number_);
    case CadErrorKind::InvalidEntityType:
      return "Invalid entity type: " + text_;
    case CadErrorKind::ChecksumMismatch:
      return "CRC checksum mismatch: expected " + alternate_upper_hex(expected_) + ", got " +
             alternate_upper_hex(actual_);
    case CadErrorKind::InvalidHeader:
      return "Invalid file header: " + text_;
    case CadErrorKind::InvalidFormat:
      return "Invalid file format: " + text_;
    case CadErrorKind::RecoveryFailed:
      return "Recovery failed: " + text_;
    case CadErrorKind::InvalidSentinel:
      return "Invalid sentinel: " + text_;
    case CadErrorKind::Decompression:
      return "Decompression error: " + text_;
    case CadErrorKind::Decryption:
      return "Decryption error: " + text_;
    case CadErrorKind::Encoding:
      return "Encoding error: " + text_;
    case CadErrorKind::NotImplemented:
      return "Not implemented: " + text_;
    // Custom errors carry their whole wording themselves, so no prefix is added.
    case CadErrorKind::Custom:
      return text_;
  }
  return text_;
}

// Gives the kind name followed by its payload. Handle 255 reads InvalidHandle(255) here but
// Invalid handle: 0xFF in message().
std::string CadError::debug() const {
  std::string out(cad_error_kind_name(kind_));
  switch (kind_) {
    case CadErrorKind::InvalidDxfCode:
      return out + "(" + decimal(dxf_code()) + ")";
    case CadErrorKind::InvalidHandle:
    case CadErrorKind::ObjectNotFound:
      return out + "(" + unsigned_decimal(number_) + ")";
    case CadErrorKind::ChecksumMismatch:
      // The checksums are unsigned 32-bit values when stored, so widening them to the signed
      // 64-bit parameter cannot make them negative.
      return out + " { expected: " + decimal(expected_) + ", actual: " + decimal(actual_) + " }";
    // The remaining kinds hold only text. Io is among them, so its stored error code does not
    // appear in the output.
    default:
      return out + "(" + quoted(text_) + ")";
  }
}

}  // namespace kestrand
