// DXF tags: one group code and its typed value, the accessors every reader of
// the import calls on tags, and the number and trimming rules they share.
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace vorn::dxf {

// The kind of a tag's value, decided once from the group code while reading.
enum class DxfValueKind : std::uint8_t { Text = 0, Real = 1, Int = 2, Bool = 3, Hex = 4 };

// Width of the integer behind an Int group code (text DXF range, binary DXF size).
enum class DxfIntWidth : std::uint8_t { Bits16 = 2, Bits32 = 4, Bits64 = 8 };

// The value kind of a group code (codes outside every typed range are Text).
DxfValueKind dxf_value_kind(std::int32_t code);
// The integer width of an Int group code; Bits64 for codes that are not Int.
DxfIntWidth dxf_int_width(std::int32_t code);

// A typed DXF value. Only Text and Hex own heap memory; numbers are inline.
class DxfValue {
 public:
  DxfValue() noexcept = default;  // the empty Text
  DxfValue(const DxfValue& other) { assign_from(other); }
  DxfValue(DxfValue&& other) noexcept { take_from(other); }
  DxfValue& operator=(const DxfValue& other) {
    if (this != &other) assign_from(other);
    return *this;
  }
  DxfValue& operator=(DxfValue&& other) noexcept {
    if (this != &other) {
      release();
      take_from(other);
    }
    return *this;
  }
  ~DxfValue() { release(); }

  static DxfValue from_text(std::string_view text);
  // A non-finite value is stored as 0.0.
  static DxfValue from_real(double value);
  static DxfValue from_int(std::int64_t value);
  static DxfValue from_bool(bool value);
  // Hexadecimal digits of a binary chunk, two per byte.
  static DxfValue from_hex(std::string_view digits);

  // Replace the value in place (used by the readers to fill tags without moves).
  void assign_text(std::string_view text) { store_text(text, DxfValueKind::Text); }
  void assign_real(double value);  // non-finite stored as 0.0
  void assign_int(std::int64_t value) { store_number(&value, DxfValueKind::Int); }
  void assign_bool(bool value) {
    const std::int64_t number = value ? 1 : 0;
    store_number(&number, DxfValueKind::Bool);
  }
  void assign_hex(std::string_view digits) { store_text(digits, DxfValueKind::Hex); }

  DxfValueKind kind() const { return m_kind; }
  bool is_text() const { return m_kind == DxfValueKind::Text; }
  // Text or Hex: the kinds whose payload is stored text.
  bool has_stored_text() const { return m_kind == DxfValueKind::Text || m_kind == DxfValueKind::Hex; }

  // The stored text of a Text or Hex value; empty for the numeric kinds. No copy.
  std::string_view stored_text() const {
    if (!has_stored_text()) return {};
    if (m_length != kHeapText) return std::string_view(m_bytes, m_length);
    return std::string_view(heap_data(), heap_size());
  }
  // The raw payload of one kind; 0, 0.0 or false when the value is of another kind.
  double real_value() const;
  std::int64_t int_value() const;
  bool bool_value() const;

  // The value as text: stored text copied, integers in decimal, reals through
  // format_dxf_real. Never fails.
  std::string text() const;
  // The value as an integer: reals truncated and saturated, text parsed; 0 where
  // nothing sensible can be had. Never fails.
  std::int64_t as_int() const;
  // The value as a real: text parsed; 0.0 where nothing sensible can be had or the
  // result is not finite. Never fails.
  double as_real() const;

  friend bool operator==(const DxfValue& a, const DxfValue& b);

 private:
  // Text up to 22 bytes is stored inline; longer text on the heap (pointer and
  // size in the first 16 bytes, m_length = kHeapText). Numbers use the first 8.
  // This keeps a tag at 32 bytes: the tag vector is the reader's largest memory.
  static constexpr std::size_t kInlineText = 22;
  static constexpr std::uint8_t kHeapText = 0xFF;

  char* heap_data() const {
    char* data;
    std::memcpy(&data, m_bytes, sizeof data);
    return data;
  }
  std::size_t heap_size() const {
    std::size_t size;
    std::memcpy(&size, m_bytes + 8, sizeof size);
    return size;
  }
  void release() noexcept {
    if (m_length == kHeapText) delete[] heap_data();
    m_length = 0;
  }
  void take_from(DxfValue& other) noexcept {
    std::memcpy(m_bytes, other.m_bytes, sizeof m_bytes);
    m_length = other.m_length;
    m_kind = other.m_kind;
    other.m_length = 0;
    other.m_kind = DxfValueKind::Text;
  }
  void assign_from(const DxfValue& other);
  void store_text(std::string_view text, DxfValueKind kind);
  void store_number(const void* eight_bytes, DxfValueKind kind) {
    release();
    std::memcpy(m_bytes, eight_bytes, 8);
    m_kind = kind;
  }

  alignas(8) char m_bytes[kInlineText] = {};
  std::uint8_t m_length = 0;
  DxfValueKind m_kind = DxfValueKind::Text;
};

// One DXF group: a signed 32-bit group code and its value.
struct DxfTag {
  DxfValue value;
  std::int32_t code = 0;

  DxfValueKind kind() const { return value.kind(); }
  std::string text() const { return value.text(); }
  std::int64_t as_int() const { return value.as_int(); }
  double as_real() const { return value.as_real(); }
  std::string_view stored_text() const { return value.stored_text(); }

  friend bool operator==(const DxfTag&, const DxfTag&) = default;
};

// The text without leading and trailing Unicode White_Space (a view into the argument).
std::string_view trim_text(std::string_view text);
// The text without trailing Unicode White_Space (leading characters kept).
std::string_view trim_text_end(std::string_view text);

// True when the tag has group code 0, a Text or Hex value, and that text without
// trailing white space equals the keyword exactly ("SECTION", "ENDSEC", "EOF", ...).
bool is_dxf_keyword(const DxfTag& tag, std::string_view keyword);

// The text form of a real: shortest round-trip digits, positional for
// 1e-10 <= |x| < 1e16 (and zero) with ".0" added to whole numbers, else
// scientific with an upper-case E and a signed exponent of at least two digits.
// Non-finite values give "0.0".
std::string format_dxf_real(double value);

// Exact integer parse: optional '+' or '-', then ASCII digits only, within the
// signed 64-bit range. No trimming.
std::optional<std::int64_t> parse_dxf_exact_int(std::string_view text);
// Decimal number parse: optional sign, digits with an optional point, optional
// exponent; inf, infinity and nan in any case. No white space, no hexadecimal.
// The result may be non-finite.
std::optional<double> parse_dxf_decimal(std::string_view text);
// Drops the fraction toward zero and saturates to the signed 64-bit range; the
// argument must be finite.
std::int64_t truncate_saturate(double value);

}  // namespace vorn::dxf
