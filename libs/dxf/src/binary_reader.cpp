// Binary DXF into tags: group codes of one or two bytes, little-endian values,
// and strings decoded by the code page the file's header declares.
#include <cmath>
#include <cstring>
#include <new>
#include <stdexcept>

#include "text_p.h"
#include "vorn/dxf/codepage.h"
#include "vorn/dxf/group_scan.h"
#include "vorn/dxf/reader.h"

namespace vorn::dxf {

namespace {

// Turns the bytes of a binary DXF into a tag vector. A pass works out the width of the group codes
// from the first bytes, then reads code and value in turn until the group 0 "EOF" or the end of
// the data. Strings go through a decoding state that learns the code page and version from the
// header as they pass by, so tags must be read in file order. When the first pass leaves both
// mixture flags set, its result is dropped and the bytes are read again with a forced state.
enum class HeaderState : std::uint8_t { Idle, AfterCodePageName, AfterVersionName };

// String-decoding state of one pass over a binary file.
struct BinaryTextState {
  std::optional<DxfCodePage> code_page;
  bool utf8_text = false;
  // Set for the second pass: strings in a double-byte code page are then decoded without the UTF-8
  // test, and neither of the flags below is raised.
  bool forced = false;
  bool seen_utf8 = false;
  bool seen_non_utf8 = false;
  HeaderState header_state = HeaderState::Idle;
};

// Bytes that are not valid UTF-8 are read as Windows-1252; that fallback sits in
// detail::append_decoded under the UTF-8 code page.
std::string utf8_or_windows1252(std::string_view bytes) {
  return decode_with_dxf_code_page(bytes, DxfCodePage::utf8());
}

// Decodes with the state as it stands, then updates it. A $DWGCODEPAGE or $ACADVER value therefore
// affects the strings after it, not itself. `code` decides whether the string can be a header name
// or value.
std::string decode_binary_string(std::string_view bytes, std::int32_t code, BinaryTextState& state) {
  std::string text;
  if (state.utf8_text || !state.code_page) {
    text = utf8_or_windows1252(bytes);
  } else if (state.code_page->is_double_byte() && !state.forced) {
    // ASCII says nothing about the encoding, so it raises neither flag; otherwise a file with
    // plain names and one kind of non-ASCII text would look mixed.
    if (is_ascii(bytes)) {
      text = std::string(bytes);
    } else if (utf8_is_valid(bytes)) {
      text = std::string(bytes);
      state.seen_utf8 = true;
    } else {
      state.seen_non_utf8 = true;
      text = decode_with_dxf_code_page(bytes, *state.code_page);
    }
  } else {
    text = decode_with_dxf_code_page(bytes, *state.code_page);
  }

  // The state is reset on each string, so a value counts when it is the very next string after its
  // name. After "$ACADVER", a group 1 string is the version; any other string in between cancels
  // the wait.
  const HeaderState previous = state.header_state;
  state.header_state = HeaderState::Idle;
  if (code == 9) {
    const std::string_view name = trim_text(text);
    if (name == "$DWGCODEPAGE")
      state.header_state = HeaderState::AfterCodePageName;
    else if (name == "$ACADVER")
      state.header_state = HeaderState::AfterVersionName;
  } else if (code == 3 && previous == HeaderState::AfterCodePageName) {
    state.code_page = dxf_code_page_from_name(text);
    if (!state.code_page) warn_unknown_code_page(text);
  } else if (code == 1 && previous == HeaderState::AfterVersionName) {
    // Stays set for the rest of the pass and outranks the code page, whichever of the two header
    // variables comes first.
    if (is_acad_version_utf8(text)) state.utf8_text = true;
  }
  return text;
}

class BinaryCursor {
 public:
  explicit BinaryCursor(std::string_view bytes) : m_bytes(bytes) {}

  bool at_end() const { return m_pos >= m_bytes.size(); }
  // The subtraction is unsigned and relies on m_pos never passing the end. The readers below check
  // nothing, so a caller asks has() or at_end() first.
  bool has(std::size_t count) const { return m_bytes.size() - m_pos >= count; }

  std::uint8_t u8() { return static_cast<std::uint8_t>(m_bytes[m_pos++]); }
  std::int16_t i16() {
    std::int16_t value;
    // memcpy because values follow strings of any length, so the position need not be aligned for
    // the type.
    std::memcpy(&value, m_bytes.data() + m_pos, 2);
    m_pos += 2;
    return value;
  }
  std::int32_t i32() {
    std::int32_t value;
    std::memcpy(&value, m_bytes.data() + m_pos, 4);
    m_pos += 4;
    return value;
  }
  std::int64_t i64() {
    std::int64_t value;
    std::memcpy(&value, m_bytes.data() + m_pos, 8);
    m_pos += 8;
    return value;
  }
  double f64() {
    double value;
    std::memcpy(&value, m_bytes.data() + m_pos, 8);
    m_pos += 8;
    return value;
  }
  std::string_view take(std::size_t count) {
    // A view into the input, not a copy; the input must outlive it.
    const std::string_view fragment = m_bytes.substr(m_pos, count);
    m_pos += count;
    return fragment;
  }
  // The bytes up to the next NUL, which is consumed; nothing when there is none.
  std::optional<std::string_view> c_string() {
    const void* nul = std::memchr(m_bytes.data() + m_pos, 0, m_bytes.size() - m_pos);
    if (!nul) return std::nullopt;
    const auto length = static_cast<std::size_t>(static_cast<const char*>(nul) - (m_bytes.data() + m_pos));
    const std::string_view fragment = m_bytes.substr(m_pos, length);
    m_pos += length + 1;
    return fragment;
  }

 private:
  std::string_view m_bytes;
  std::size_t m_pos = 0;
};

std::string hex_of(std::string_view bytes) {
  std::string text;
  append_dxf_hex(text, bytes);
  return text;
}

// One pass; `state` carries the flags the retry rule looks at.
DxfResult<std::vector<DxfTag>> read_binary_pass(std::string_view bytes, std::uint64_t limit, BinaryTextState& state) {
  // The caller has already removed the sentinel, so byte 0 belongs to the first group code.
  if (bytes.empty()) return DxfError::not_dxf();
  const auto byte_at = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
  bool one_byte_codes = false;
  // A first group 0 takes one byte or two. Bytes 00 53 are code 0 and then text, so codes are one
  // byte wide; 00 00 is a two-byte code 0.
  if (byte_at(0) == 0 && bytes.size() >= 2 && byte_at(1) != 0) one_byte_codes = true;
  if (byte_at(0) == 255 && bytes.size() >= 3) {
    // With one-byte codes, 255 announces a two-byte code. FF E7 03 gives 0x03E7 = 999, which lies
    // in the range, so the file has one-byte codes.
    const unsigned escaped = byte_at(1) | (unsigned{byte_at(2)} << 8);
    if (escaped >= 255 && escaped <= 1071) one_byte_codes = true;
  }

  std::vector<DxfTag> tags;
  BinaryCursor cursor(bytes);
  try {
    tags.reserve(4);
    while (!cursor.at_end()) {
      std::int32_t code = 0;
      if (one_byte_codes) {
        const std::uint8_t first = cursor.u8();
        if (first == 255) {
          if (!cursor.has(2)) return DxfError::unexpected_eof();
          code = cursor.i16();
        } else {
          code = first;
        }
      } else {
        if (!cursor.has(2)) return DxfError::unexpected_eof();
        code = cursor.i16();
      }

      DxfValue value;
      switch (dxf_value_kind(code)) {
        case DxfValueKind::Real:
          if (!cursor.has(8)) return DxfError::unexpected_eof();
          value = DxfValue::from_real(cursor.f64());
          break;
        case DxfValueKind::Int:
          // The width has to match what the file stores for this code: a wrong one would leave the
          // cursor inside the value and misread every group after it.
          switch (dxf_int_width(code)) {
            case DxfIntWidth::Bits16:
              if (!cursor.has(2)) return DxfError::unexpected_eof();
              value = DxfValue::from_int(cursor.i16());
              break;
            case DxfIntWidth::Bits32:
              if (!cursor.has(4)) return DxfError::unexpected_eof();
              value = DxfValue::from_int(cursor.i32());
              break;
            case DxfIntWidth::Bits64:
              if (!cursor.has(8)) return DxfError::unexpected_eof();
              value = DxfValue::from_int(cursor.i64());
              break;
          }
          break;
        case DxfValueKind::Bool:
          if (!cursor.has(1)) return DxfError::unexpected_eof();
          value = DxfValue::from_bool(cursor.u8() != 0);
          break;
        case DxfValueKind::Hex: {
          if (!cursor.has(1)) return DxfError::unexpected_eof();
          // One length byte comes before the data, so a chunk holds at most 255 bytes; zero gives
          // an empty hex value.
          const std::size_t length = cursor.u8();
          if (!cursor.has(length)) return DxfError::unexpected_eof();
          value = DxfValue::from_hex(hex_of(cursor.take(length)));
          break;
        }
        case DxfValueKind::Text: {
          const auto bytes_of_string = cursor.c_string();
          if (!bytes_of_string) return DxfError::unexpected_eof();
          std::string text = decode_binary_string(*bytes_of_string, code, state);
          // Escapes are resolved after the code page, since a trail byte of a double-byte
          // character can equal a backslash.
          if (has_tag_escapes(text)) text = decode_tag_escapes(text);
          value = DxfValue::from_text(std::move(text));
          break;
        }
      }
      try {
        tags.push_back(DxfTag{std::move(value), code});
      } catch (const std::bad_alloc&) {
        return DxfError::out_of_memory(tags.size() + 1);
      } catch (const std::length_error&) {
        return DxfError::out_of_memory(tags.size() + 1);
      }
      // Checked after the push, so exactly `limit` tags pass and the next one fails, with a
      // reported count of limit + 1.
      if (tags.size() > limit) return DxfError::too_many_tags(tags.size(), limit);
      const DxfTag& last = tags.back();
      // Whatever follows the EOF tag is ignored. Data that ends after a whole group without an EOF
      // tag is accepted too.
      if (last.code == 0 && last.value.is_text() && trim_text_end(last.value.stored_text()) == "EOF") break;
    }
  } catch (const std::bad_alloc&) {
    return DxfError::out_of_memory(tags.size() + 1);
  } catch (const std::length_error&) {
    return DxfError::out_of_memory(tags.size() + 1);
  }
  return tags;
}

}  // namespace

DxfResult<std::vector<DxfTag>> read_binary_dxf(std::string_view bytes, std::uint64_t limit) {
  BinaryTextState first;
  auto result = read_binary_pass(bytes, limit, first);
  if (!result.ok()) return result;
  if (!first.forced && first.seen_utf8 && first.seen_non_utf8) {
    // The file mixes UTF-8 strings with strings in its code page: read every
    // string through the code page instead.
    result = DxfResult<std::vector<DxfTag>>(std::vector<DxfTag>{});
    // The first result was replaced by an empty one above, so the two tag vectors are not held at
    // the same time. A fresh state makes the second pass learn the code page from the header
    // again.
    BinaryTextState second;
    second.forced = true;
    return read_binary_pass(bytes, limit, second);
  }
  return result;
}

}  // namespace vorn::dxf
