/*
 * Turns handle texts into comparable keys: text that parses as a hexadecimal handle is reduced to
 * its number, other text to a trimmed, uppercased form.
 */
#include "vorn/io/text_keys.h"

namespace vorn::io {

std::string normalize_handle_text(std::string_view text) {
  if (const std::optional<std::uint64_t> value = doc::parse_hex_handle(text)) return doc::hex_text(doc::Handle{*value});
  // Leading zeros go only from hexadecimal handles: "0x1a" is another text than "x1a".
  return ascii_uppercase(trim_unicode_space(text));
}

HandleKey::HandleKey(std::string_view text) {
  if (const std::optional<std::uint64_t> value = doc::parse_hex_handle(text)) {
    m_value = *value;
    m_is_handle = true;
    return;
  }
  // The parse has just failed, so this takes the trimming branch; blank text leaves m_other unset.
  std::string other = normalize_handle_text(text);
  if (!other.empty()) m_other = std::make_shared<const std::string>(std::move(other));
}

std::string HandleKey::text() const { return m_is_handle ? doc::hex_text(doc::Handle{m_value}) : std::string(other_text()); }

}  // namespace vorn::io
