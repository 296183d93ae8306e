#include "vorn/io/text_keys.h"

namespace vorn::io {

std::string handle_key(std::string_view text) {
  std::string_view t = trim_unicode_space(text);
  while (t.size() > 1 && t.front() == '0') t.remove_prefix(1);
  return ascii_uppercase(t);
}

HandleKey::HandleKey(std::string_view text) {
  if (const std::optional<std::uint64_t> value = doc::parse_hex_handle(text)) {
    m_value = *value;
    m_is_handle = true;
    return;
  }
  std::string other = handle_key(text);
  if (!other.empty()) m_other = std::make_shared<const std::string>(std::move(other));
}

std::string HandleKey::text() const { return m_is_handle ? doc::hex_text(doc::Handle{m_value}) : std::string(other_text()); }

}  // namespace vorn::io
