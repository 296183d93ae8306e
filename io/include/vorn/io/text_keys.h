// Handle keys of the DXF import passes; the case folding they use comes from
// the base library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <unordered_map>

#include "vorn/base/text.h"
#include "vorn/doc/handle.h"

namespace vorn::io {

// The normal form of a handle text used as a map key, so that every pass
// compares handle texts the same way: a hexadecimal handle (white space
// trimmed, value within 64 bits) in upper-case hexadecimal without leading
// zeros ("01a" -> "1A", "000" -> "0"); any other text trimmed of Unicode white
// space with its ASCII letters upper-cased ("0x1a" -> "0X1A").
std::string normalize_handle_text(std::string_view text);

// A handle reference read once. A text that is a hexadecimal handle (white
// space trimmed, leading zeros allowed, value within 64 bits) is held as its
// number, so "01F" and "1F" are one key and comparing costs a number compare;
// any other text is held in its normalize_handle_text() form, so references that are not
// handles still match exactly the texts normalize_handle_text() makes equal. Built from
// text implicitly, so a key can be written as its text ("1F").
class HandleKey {
 public:
  HandleKey() = default;  // the key of an empty text
  HandleKey(std::string_view text);  // NOLINT(google-explicit-constructor)
  HandleKey(const char* text) : HandleKey(std::string_view(text)) {}  // NOLINT(google-explicit-constructor)
  HandleKey(const std::string& text) : HandleKey(std::string_view(text)) {}  // NOLINT(google-explicit-constructor)
  explicit HandleKey(doc::Handle handle) : m_value(handle.value), m_is_handle(true) {}

  // The handle's value; none when the text was not a hexadecimal handle.
  std::optional<std::uint64_t> value() const {
    return m_is_handle ? std::optional<std::uint64_t>(m_value) : std::nullopt;
  }
  // The handle when the text was a hexadecimal handle other than 0.
  std::optional<doc::Handle> nonzero_handle() const {
    return m_is_handle && m_value != 0 ? std::optional<doc::Handle>(doc::Handle{m_value}) : std::nullopt;
  }
  // The normalize_handle_text() form of the text.
  std::string text() const;

  friend bool operator==(const HandleKey& a, const HandleKey& b) {
    if (a.m_is_handle != b.m_is_handle) return false;
    return a.m_is_handle ? a.m_value == b.m_value : a.other_text() == b.other_text();
  }
  std::size_t hash() const {
    return m_is_handle ? std::hash<std::uint64_t>{}(m_value) : std::hash<std::string_view>{}(other_text());
  }
  friend std::ostream& operator<<(std::ostream& out, const HandleKey& key) { return out << key.text(); }

 private:
  std::string_view other_text() const { return m_other ? std::string_view(*m_other) : std::string_view(); }

  std::uint64_t m_value = 0;
  // The normalize_handle_text() text of a key that is not a handle; null when empty.
  std::shared_ptr<const std::string> m_other;
  bool m_is_handle = false;
};

}  // namespace vorn::io

template <>
struct std::hash<vorn::io::HandleKey> {
  std::size_t operator()(const vorn::io::HandleKey& key) const noexcept { return key.hash(); }
};

namespace vorn::io {

// Handle -> name, the form of the import's name lookups by handle.
using HandleNames = std::unordered_map<HandleKey, std::string>;

}  // namespace vorn::io
